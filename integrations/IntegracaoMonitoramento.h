// The trip send to the monitoring SOAP service (layout "R" of the sales
// parameters): a load list becomes one Viagem (its deliveries, their
// invoices and the invoices' items, from four queries), sent through
// ImportarViagem; the outcome and the XML copies of the request and the
// reply go to the load-list row (KORVA_VEN.ROMANEIO). A cancelled invoice's
// trip is cancelled through CancelarViagem.
//
// States of ROMANEIO.STATUS_MONITORAMENTO written here:
//   P -> A   [send accepted: Id > 0; date, user and protocol stored]
//   P -> P   [send refused: Id <= 0; date, user and protocol cleared]
//   A -> C   [cancel accepted: Id > 0; date and user of the cancellation]
//   (a refused cancel, a fault or an HTTP error leaves the row as it was)
//
// Everything runs on the caller's thread and on the shared session; the
// row updates commit nothing. The service's password goes into the
// envelope on the wire only: the copies hold an empty "Senha", and no
// row, message or log line carries it. The module's decimal separator is
// never touched: the trip's numbers are written with a point explicitly.
#pragma once
#include <string>

#include "integrations/WSIntegracaoRavex.h"
#include "platform/ui/Controls.h"

namespace nf::integracoes {

// The operations; their names are also the operation elements of the copies.
enum class TServico { ImportarViagem = 0, CancelarViagem = 1 };
const char* NomeServico(TServico s);

// Codigo > 0: accepted, Mensagem = Id + " - " + the service's text.
// Otherwise Codigo is -1 or the service's refusal and Mensagem says why
// (empty when the company does not use the SOAP trip send).
void EnviarViagemMonitoramento(std::string& XmlEnvio, std::string& XmlRetorno, int& Codigo, double CodigoEmpresa,
                               double SequencialRomaneio, bool Gravar, std::string& Mensagem);
void CancelarViagemMonitoramento(int IdViagem, const std::string& Identificador, const std::string& Cnpj,
                                 double CodigoEmpresa, std::string& XmlRetorno, int& Codigo, bool Gravar,
                                 std::string& Mensagem);

// Fills `viagem` from the load list's four queries; always false.
bool MontaViagem(ravex::Viagem& viagem, double SequencialRomaneio);

// One XML copy: the request (`retorno` false: Login and an empty Senha) or
// the reply of `servico`. `senha` is taken and never written. A path whose
// folder exists also gets the text ("XMLEnvioViagem.xml" in a folder).
void GravaXMLEnvioViagem(const soap::TRemotable& objeto, const std::string& login, const std::string& senha,
                         const std::string& caminho, TServico servico, bool retorno, const std::string& ns,
                         std::string& xml);

void GravaEnvioMonitoramento(const std::string& XmlEnvio, const std::string& XmlRetorno, int Codigo,
                             double SequencialRomaneio);
void GravaCancelamentoMonitoramento(int Codigo, double SequencialRomaneio);

void ExibirLogMonitoramento(ui::TRichEdit& log, const std::string& texto, ui::TColor cor);

}  // namespace nf::integracoes
