// The adapter between the manager's bank-slip interface and the PlugBoleto
// client.
#include "module/ServicosBoletos.h"

#include <memory>

#include "boletos/PlugBoleto.h"
#include "edoc/ServicosBoletos.h"
#include "edoc/eDoc.h"

namespace nf::modulo {

namespace {

class ServicosBoletos : public edoc::IServicosBoletos {
public:
  std::unique_ptr<edoc::IImpressaoBoleto> CriarImpressaoBoleto() override {
    return edoc::ServicosBoletosIndisponiveis().CriarImpressaoBoleto();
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
