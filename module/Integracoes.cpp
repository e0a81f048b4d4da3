// The adapter between the manager's integration interface and the
// integrations unit.
#include "module/Integracoes.h"

#include <memory>

#include "edoc/ServicosIntegracoes.h"
#include "integrations/CieloCheckout.h"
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

class Integracoes : public edoc::IServicosIntegracoes {
public:
  std::unique_ptr<edoc::ICieloCheckout> CriarCieloCheckout() override { return std::make_unique<CieloCheckout>(); }
  std::unique_ptr<edoc::IMonitoramentoViagens> CriarMonitoramentoViagens(ui::TComponent* owner) override {
    return Outros().CriarMonitoramentoViagens(owner);
  }
  edoc::TResultadoViagem EnviarViagemMonitoramento(bool gravaLog, double romaneio, int empresa) override {
    return Outros().EnviarViagemMonitoramento(gravaLog, romaneio, empresa);
  }
  edoc::TResultadoViagem CancelarViagemMonitoramento(int protocolo, const std::string& romaneio,
                                                     const std::string& vazio, bool gravaLog, int empresa) override {
    return Outros().CancelarViagemMonitoramento(protocolo, romaneio, vazio, gravaLog, empresa);
  }
  void ExibirLogMonitoramento(ui::TRichEdit& log, const std::string& texto, ui::TColor cor) override {
    Outros().ExibirLogMonitoramento(log, texto, cor);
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

private:
  // Trip monitoring is not in the module yet.
  static edoc::IServicosIntegracoes& Outros() { return edoc::ServicosIntegracoesIndisponiveis(); }
};

}  // namespace

void RegistraIntegracoes() {
  edoc::SetServicosIntegracoes(std::make_shared<Integracoes>());
  integracoes::safetrace::RegistraLeitorCarnesWS();  // registered, never called
}

}  // namespace nf::modulo
