// The meat-traceability send (SafeTrace): for each order of a load list,
// the boxes shipped and the carcasses they came from are gathered from the
// slaughter, deboning and expedition tables, written as one document per
// order and per load list, stored in KORVA_VEN.SAFETRACE and
// SAFETRACE_PEDIDO, and handed to the outside traceability library, one
// call per stored document. A failed send marks the load list pending ("P")
// and queues an e-mail notice.
//
// States of KORVA_VEN.SAFETRACE.SITUACAO for a load list:
//   (none) -> E   [GravaXMLSafeTrace: first document stored]
//   E/P    -> E   [GravaEnvioSafeTrace: an order's documents reached the library]
//   E/P    -> P   [AtualizaSituacaoSafeTrace: a failure; notice queued]
//
// Everything runs on the caller's thread and on the shared session, except
// the read of the stored documents, which uses a connection of its own.
// The service's password goes to the library only: never into a document,
// a row, a notice or a raised message.
#pragma once
#include <memory>
#include <string>

#include "integrations/WSIntegracaoSafeTrace.h"
#include "platform/ui/Controls.h"

namespace nf::integracoes {

// The outside library's one call: the service address, the document, the
// user and the password as zero-terminated Latin-1 texts in; the service's
// reply out (a reply holding "FALHA" in any case is a failure).
class IDLLSafeTrace {
public:
  virtual ~IDLLSafeTrace() = default;
  virtual std::string envioXML(const std::string& url, const std::string& xml, const std::string& usuario,
                               const std::string& senha) = 0;
};

// The library file's folder: the setting NF_SAFETRACE_PASTA (file key
// safetrace_pasta), else the running program's folder.
std::string PastaDLLSafeTrace();
// The library file in that folder ("DLLSafeTrace.dll").
std::string CaminhoDLLSafeTrace();

// Loads the library from CaminhoDLLSafeTrace() (by absolute path, never by
// the system's search path) and checks its entry envioXML; the result
// releases it when freed. Raises "DLLSafeTrace não localizada na raiz da
// aplicação! Por favor verifique." when the file is not there, the system's
// load error when it cannot be loaded, and "Falha na comunicação com o
// WebService Safe Trace " + the system's message when the entry is missing.
std::unique_ptr<IDLLSafeTrace> CarregaDLLSafeTrace();

// One call of the library, loaded and released around it; texts in UTF-8
// (sent as Latin-1) and the reply copied before the release.
std::string EnvioXMLDLL(const std::string& url, const std::string& xml, const std::string& usuario,
                        const std::string& senha);

// The entry point. Does nothing unless the company's INTEGRA_SAFE_TRACE is
// 1. Raises the four parameter messages before anything is built, then, on
// the first failing order, "Falha no envio do XML. Erro: " + the cause
// after marking the load list "P" and queueing the notice. xmlRemessa is
// left as it came.
void EnviarSafeTrace(std::string& xmlRemessa, bool gravar, double codigoEmpresa, double sequencialRomaneio);

// One order's data (all orders of the load list when sequencialPedido is
// 0). Raises the database's or the conversion's message.
std::unique_ptr<safetrace::romaneio> CriaRomaneioSafeTrace(double sequencialPedido, double sequencialRomaneio);
void MontaRomaneioSafeTrace(safetrace::romaneio& romaneio, double sequencialPedido, double sequencialRomaneio);

// The document text of a romaneio ("pedidos" element) or of a pedido
// ("pedido" element), after the XML declaration. With a path whose folder
// exists the text is also saved there (a folder path gets
// "XMLEnvioSafeTrace.xml").
std::string GeraXMLSafeTrace(const safetrace::romaneio& objeto, const std::string& caminho = "");
std::string GeraXMLSafeTrace(const safetrace::pedido& objeto, const std::string& caminho = "");

// Stores the load list's document and each order's, updating the rows that
// exist; no transaction or commit of its own.
void GravaXMLSafeTrace(const safetrace::romaneio& romaneio, double sequencialRomaneio);

// What EnviaXMLSafeTrace sent: the replies joined by ", " and how many
// documents reached the library.
struct TEnvioSafeTrace {
  std::string resposta;
  int documentos = 0;
};
TEnvioSafeTrace EnviaXMLSafeTrace(const std::string& url, const std::string& usuario, const std::string& senha,
                                  double sequencialRomaneio, double sequencialPedido);

void GravaEnvioSafeTrace(const std::string& situacao, double sequencialRomaneio);
void AtualizaSituacaoSafeTrace(const std::string& situacao, double sequencialRomaneio);
void NotificaFalhaSafeTrace(const std::string& destinatario, const std::string& resposta, double sequencialRomaneio,
                            double idAutoTexto, double codigoEmpresa);

// The manager's log line: colour, bold unless black, appended, focus, repaint,
// pending messages.
void ExibirLogSafeTrace(ui::TRichEdit& log, const std::string& texto, ui::TColor cor);

}  // namespace nf::integracoes
