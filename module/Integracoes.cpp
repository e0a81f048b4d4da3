// The adapter between the manager's integration interface and the
// integrations unit.
#include "module/Integracoes.h"

#include <memory>

#include "edoc/ServicosIntegracoes.h"
#include "edoc/eDoc.h"
#include "integrations/CieloCheckout.h"
#include "integrations/IntegracaoMonitoramento.h"
#include "integrations/IntegracaoMonitoramentoViagens.h"
#include "integrations/IntegracaoSafeTrace.h"
#include "integrations/Reclassificacao.h"

namespace nf::modulo {

namespace {

// One TCieloCheckout for the manager step's run.
class CieloCheckout : public edoc::ICieloCheckout {
public:
  std::string CapturarTransacao(const std::string& idPedido, std::string& json) override {
    return checkout_.CapturarTransacao(idPedido, json);
  }
  std::string ConsultarPagamentoCheckoutOrderNumber(const std::string& idPedido, std::string& json) override {
    return checkout_.ConsultarPagamentoCheckoutOrderNumber(idPedido, json);
  }

private:
  integracoes::TCieloCheckout checkout_;
};

// TF_IntegracaoMonitoramentoViagens for one load list of the manager's
// send; its lines go to the manager's log while the manager is visible.
class MonitoramentoViagens : public edoc::IMonitoramentoViagens {
public:
  MonitoramentoViagens() : tela_(std::make_unique<integracoes::TF_IntegracaoMonitoramentoViagens>(nullptr)) {
    integracoes::F_IntegracaoMonitoramentoViagens = tela_.get();
    tela_->EscreveGerenciador = [](const std::string& texto, ui::TColor cor) {
      if (!edoc::F_eDoc || !edoc::F_eDoc->Visible()) return false;
      edoc::F_eDoc->exibirLog(texto, cor);
      return true;
    };
  }
  void SetCodigoEmpresa(int empresa) override { tela_->vCodigoEmpresa = empresa; }
  void SetSequencialRomaneio(double romaneio) override { tela_->vSequencialRomaneio = romaneio; }
  void FormShow() override { tela_->FormShow(nullptr); }
  void btn_EnviaClick() override { tela_->btn_EnviaClick(nullptr); }
  bool ViagemFaturada() const override { return tela_->vViagemFaturada; }
  std::string Retorno() const override { return tela_->memoRetorno->Text(); }

private:
  std::unique_ptr<integracoes::TF_IntegracaoMonitoramentoViagens> tela_;
};

class Integracoes : public edoc::IServicosIntegracoes {
public:
  std::unique_ptr<edoc::ICieloCheckout> CriarCieloCheckout() override { return std::make_unique<CieloCheckout>(); }
  // The manager owns the handle, which owns the form: the form is the
  // manager's for as long as the manager lives.
  std::unique_ptr<edoc::IMonitoramentoViagens> CriarMonitoramentoViagens(ui::TComponent*) override {
    return std::make_unique<MonitoramentoViagens>();
  }
  // The SOAP trip send and its cancellation (layout "R"): the manager's log
  // flag is the store flag.
  edoc::TResultadoViagem EnviarViagemMonitoramento(bool gravaLog, double romaneio, int empresa) override {
    edoc::TResultadoViagem r;
    integracoes::EnviarViagemMonitoramento(r.envelope, r.retorno, r.codigo, empresa, romaneio, gravaLog, r.mensagem);
    return r;
  }
  edoc::TResultadoViagem CancelarViagemMonitoramento(int protocolo, const std::string& romaneio,
                                                     const std::string& vazio, bool gravaLog, int empresa) override {
    edoc::TResultadoViagem r;
    integracoes::CancelarViagemMonitoramento(protocolo, romaneio, vazio, empresa, r.retorno, r.codigo, gravaLog,
                                             r.mensagem);
    return r;
  }
  void ExibirLogMonitoramento(ui::TRichEdit& log, const std::string& texto, ui::TColor cor) override {
    integracoes::ExibirLogMonitoramento(log, texto, cor);
  }
  // The traceability send: the manager's log flag is the store flag, and
  // the document text it passes stays empty.
  std::string EnviarSafeTrace(bool gravaLog, double romaneio, int empresa) override {
    std::string xmlRemessa;
    integracoes::EnviarSafeTrace(xmlRemessa, gravaLog, empresa, romaneio);
    return xmlRemessa;
  }
  void ExibirLogSafeTrace(ui::TRichEdit& log, const std::string& texto, ui::TColor cor) override {
    integracoes::ExibirLogSafeTrace(log, texto, cor);
  }
  // A TReclassificacao for this one post.
  std::string Post_Reclassificacao(const std::string& idReclassificacao, const std::string& operacao,
                                   const std::string& tipoReclassificacao, const std::string& modoRetorno) override {
    integracoes::TReclassificacao reclassificacao;
    return reclassificacao.Post_Reclassificacao(idReclassificacao, operacao, tipoReclassificacao, modoRetorno);
  }

};

}  // namespace

void RegistraIntegracoes() {
  edoc::SetServicosIntegracoes(std::make_shared<Integracoes>());
  integracoes::safetrace::RegistraLeitorCarnesWS();  // registered, never called
  integracoes::ravex::RegistraSiviraFullWebService();
}

}  // namespace nf::modulo
