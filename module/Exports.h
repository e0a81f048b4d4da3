// The module's entry points as the host sees them (extern "C", exact names).
//
// Host contract: load the module (the load routine registers every unit, then
// runs the start block), call DBSync with its session handle before any
// export that touches the database, call the other exports any number of
// times, call LibExit before unloading. The session handle stays the host's:
// it must stay alive until LibExit or the next DBSync. Failures reach the host
// as C++ exceptions (core::Exception), as the original raised them to its
// host. Hosts find the exports with dlsym; this header is for the module's
// own tests and tools.
#pragma once
#include <vector>

#include "platform/db/SessionHandle.h"

namespace host {
class TF_CertificadoInspecao;
class TF_CertificadoInspecaoAvulsa;
}  // namespace host

extern "C" {
// `applicationHandle` is not used; `session` is the host's session handle.
void DBSync(void* applicationHandle, host::SessionHandle* session);
void LibExit();
// `ignored` is not used; `modal` true shows the browser modally.
void Ex_F_NotasFiscais(void* ignored, bool modal);
}

namespace nf {

struct ExportacaoImpressao {
  const char* exportacao;  // the export's exact name
  const char* rotina;      // the print routine it calls
  bool avulsa;             // takes the manual-certificate form
};
// The 38 print exports, certificates first, in the order of the export table.
const std::vector<ExportacaoImpressao>& ExportacoesImpressao();

}  // namespace nf
