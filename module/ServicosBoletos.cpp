// The adapter between the manager's bank-slip interface, the bank-slip form
// and the PlugBoleto client.
#include "module/ServicosBoletos.h"

#include <memory>

#include "boletos/EdocImpressaoBoleto.h"
#include "boletos/PlugBoleto.h"
#include "edoc/ServicosBoletos.h"
#include "edoc/eDoc.h"
#include "platform/ui/Application.h"
#include "platform/ui/Owned.h"

namespace nf::modulo {

namespace {

// The bank-slip form for one run of the manager: created with the
// application as owner, never shown, released with the handle.
class ImpressaoBoleto : public edoc::IImpressaoBoleto {
public:
  ImpressaoBoleto() : tela_(ui::CreateOwned<boletos::TF_eDocImpressaoBoleto>(ui::Application())) {}
  ~ImpressaoBoleto() noexcept override {
    try {
      tela_.reset();
    } catch (const std::exception&) {
      // The manager releases the form also after a failed run; a failing
      // release has nothing left to undo.
    }
  }
  void SetEmpresa(double empresa) override { tela_->Empresa = empresa; }
  void SetEnviaBoletoApenasSeNaoExistir(bool apenasSeNaoExistir) override {
    tela_->SetEnviaBoletoApenasSeNaoExistir(apenasSeNaoExistir ? 1 : 0);
  }
  bool GerenciarGeracaoBoleto(edoc::TOperacaoBoleto operacao, bool enviar, bool somenteLinhaDigitavel) override {
    return tela_->GerenciarGeracaoBoleto(Operacao(operacao), enviar, somenteLinhaDigitavel);
  }
  // The documents button's duplicatas (key 8), previewed only when there is one.
  bool VisualizarDuplicata() override {
    tela_->Q_Duplicata.Close();
    tela_->Q_Duplicata.Open();
    if (tela_->Q_Duplicata.IsEmpty()) return false;
    tela_->VisualizarDuplicata();
    return true;
  }

private:
  static boletos::TOperacaoBoleto Operacao(edoc::TOperacaoBoleto operacao) {
    switch (operacao) {
      case edoc::TOperacaoBoleto::opEnviar: return boletos::TOperacaoBoleto::opEnviar;
      case edoc::TOperacaoBoleto::opReenviar: return boletos::TOperacaoBoleto::opReenviar;
      case edoc::TOperacaoBoleto::opVisualizar: break;
    }
    return boletos::TOperacaoBoleto::opVisualizar;
  }
  ui::Owned<boletos::TF_eDocImpressaoBoleto> tela_;
};

class ServicosBoletos : public edoc::IServicosBoletos {
public:
  std::unique_ptr<edoc::IImpressaoBoleto> CriarImpressaoBoleto() override {
    return std::make_unique<ImpressaoBoleto>();
  }
  void IncluirBoletosPlugBoleto(db::TDataSet& boletos, db::TDataSet& observacaoBancos,
                                ui::TRichEdit& progresso) override {
    boletos::IncluirBoletosPlugBoleto(edoc::F_eDoc, boletos, observacaoBancos, &progresso);
  }
  // The manager passes the context before the justification; the client
  // takes them the other way round.
  void BaixarBoletoPlugBoleto(db::TDataSet& titulos, const std::string& origem, const std::string& contexto,
                              const std::string& justificativa) override {
    boletos::BaixarBoletoPlugBoleto(edoc::F_eDoc, titulos, origem, justificativa, contexto);
  }
  // The manager gives no log: the batch's line then goes nowhere.
  void SolicitarImpressaoBoletosPlugBoleto(db::TDataSet& titulos, const std::string& acao, const std::string& pasta,
                                           const std::string& log) override {
    ui::TRichEdit* progresso = log.empty() || !edoc::F_eDoc ? nullptr : edoc::F_eDoc->RichProgresso;
    boletos::SolicitarImpressaoBoletosPlugBoleto(edoc::F_eDoc, titulos, acao, pasta, progresso);
  }
};

}  // namespace

void RegistraServicosBoletos() { edoc::SetServicosBoletos(std::make_shared<ServicosBoletos>()); }

}  // namespace nf::modulo
