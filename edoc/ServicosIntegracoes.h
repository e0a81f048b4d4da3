// What the manager uses of the external integrations: the card checkout,
// the trip monitoring over REST and over SOAP, the traceability send and the
// reclassification webhook. The module's top installs the real services
// (SetServicosIntegracoes) as they exist; every placeholder writes in the
// manager's progress log, in red, that the step is not available, and
// answers as a failure would (a result text other than "OK", code -1, a trip
// not accepted, a raised core::ENotAvailable where the caller would take a
// plain return for success). Nothing is sent anywhere.
//
// ExibirLogMonitoramento and ExibirLogSafeTrace are log writers whose whole
// behaviour is known (the line in its colour, bold unless black, the focus,
// pending messages); the defaults do exactly that.
#pragma once
#include <memory>
#include <string>

#include "platform/ui/Component.h"
#include "platform/ui/Controls.h"

namespace nf::edoc {

// TCieloCheckout: created for one run of a manager step and freed at its
// end (the handle's destruction).
class ICieloCheckout {
public:
  virtual ~ICieloCheckout() = default;
  // "OK" on success, otherwise the failure text; the reply JSON in `json`.
  virtual std::string CapturarTransacao(const std::string& idPedido, std::string& json) = 0;
  virtual std::string ConsultarPagamentoCheckoutOrderNumber(const std::string& idPedido, std::string& json) = 0;
};

// TF_IntegracaoMonitoramentoViagens as the manager drives it: created with
// the manager as owner, never shown.
class IMonitoramentoViagens {
public:
  virtual ~IMonitoramentoViagens() = default;
  virtual void SetCodigoEmpresa(int empresa) = 0;               // vCodigoEmpresa
  virtual void SetSequencialRomaneio(double romaneio) = 0;      // vSequencialRomaneio
  virtual void FormShow() = 0;
  virtual void btn_EnviaClick() = 0;
  virtual bool ViagemFaturada() const = 0;                      // vViagemFaturada
  virtual std::string Retorno() const = 0;                      // memoRetorno's text
};

// Outcome of the SOAP trip calls.
struct TResultadoViagem {
  std::string envelope;  // EnviarViagemMonitoramento only
  std::string retorno;   // the service's reply (or the cancel's text)
  int codigo = -1;       // 0 or less: failure
  std::string mensagem;
};

class IServicosIntegracoes {
public:
  virtual ~IServicosIntegracoes() = default;
  virtual std::unique_ptr<ICieloCheckout> CriarCieloCheckout() = 0;
  virtual std::unique_ptr<IMonitoramentoViagens> CriarMonitoramentoViagens(ui::TComponent* owner) = 0;
  virtual TResultadoViagem EnviarViagemMonitoramento(bool gravaLog, double romaneio, int empresa) = 0;
  virtual TResultadoViagem CancelarViagemMonitoramento(int protocolo, const std::string& romaneio,
                                                       const std::string& vazio, bool gravaLog, int empresa) = 0;
  virtual void ExibirLogMonitoramento(ui::TRichEdit& log, const std::string& texto, ui::TColor cor) = 0;
  // Returns the text it produced; raises on missing configuration or failure.
  virtual std::string EnviarSafeTrace(bool gravaLog, double romaneio, int empresa) = 0;
  virtual void ExibirLogSafeTrace(ui::TRichEdit& log, const std::string& texto, ui::TColor cor) = 0;
  // TReclassificacao.Post_Reclassificacao on an object of its own; the
  // result text ("OK" when done).
  virtual std::string Post_Reclassificacao(const std::string& idReclassificacao, const std::string& operacao,
                                           const std::string& tipoReclassificacao, const std::string& modoRetorno) = 0;
};

IServicosIntegracoes& ServicosIntegracoes();
// Returns the services it replaces (as SetServicosBoletos).
std::shared_ptr<IServicosIntegracoes> SetServicosIntegracoes(std::shared_ptr<IServicosIntegracoes> servicos);
// The placeholders themselves, whatever is installed: an installer that
// brings only some of the services answers the others through them.
IServicosIntegracoes& ServicosIntegracoesIndisponiveis();

// The log writer both defaults use: the line in `cor`, bold unless black,
// the focus when the control can take it, then pending messages.
void EscreveLinhaLog(ui::TRichEdit& log, const std::string& texto, ui::TColor cor);

}  // namespace nf::edoc
