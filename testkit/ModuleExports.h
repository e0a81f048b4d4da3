// The module's exports as a host finds them: by name, with dlsym, in the
// module library (NF_MODULE_PATH), or in the program itself when it links
// the module's objects (the module is then the program's one copy). Tests of the subsystems call the exports
// through these, as a host does, instead of seeing the module's top.
//
// The library stays loaded for the rest of the test program once any of
// these is first called. A missing export fails the calling test with its
// name.
#pragma once
#include "platform/db/SessionHandle.h"

namespace host {
class TF_CertificadoInspecao;
class TF_CertificadoInspecaoAvulsa;
}  // namespace host

namespace testkit::modulo {

void DBSync(void* applicationHandle, host::SessionHandle* session);
void LibExit();
void Ex_F_NotasFiscais(void* ignored, bool modal);

// Calls the print export `exportacao` with the address of the host's
// variable holding its form, as a host does.
void Imprime(const char* exportacao, host::TF_CertificadoInspecao** form);
void Imprime(const char* exportacao, host::TF_CertificadoInspecaoAvulsa** form);

// The address of the export `name`; throws std::runtime_error naming it when
// the module has no such export.
void* Export(const char* name);

}  // namespace testkit::modulo
