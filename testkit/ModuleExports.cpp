// The module's exports found by name in the module library.
#include "testkit/ModuleExports.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace testkit::modulo {

namespace {
// The program itself when it links the module's objects (one copy of the
// module, the one its C++ classes are), else the module library.
void* Library() {
  static void* handle = [] {
    void* self = dlopen(nullptr, RTLD_NOW);
    if (self && dlsym(self, "DBSync")) return self;
    void* h = dlopen(NF_MODULE_PATH, RTLD_NOW);
    if (!h) throw std::runtime_error(std::string("cannot load the module: ") + dlerror());
    return h;
  }();
  return handle;
}
}  // namespace

void* Export(const char* name) {
  void* p = dlsym(Library(), name);
  if (!p) throw std::runtime_error(std::string("the module has no export ") + name);
  return p;
}

void DBSync(void* applicationHandle, host::SessionHandle* session) {
  reinterpret_cast<void (*)(void*, host::SessionHandle*)>(Export("DBSync"))(applicationHandle, session);
}

void LibExit() { reinterpret_cast<void (*)()>(Export("LibExit"))(); }

void Ex_F_NotasFiscais(void* ignored, bool modal) {
  reinterpret_cast<void (*)(void*, bool)>(Export("Ex_F_NotasFiscais"))(ignored, modal);
}

void Imprime(const char* exportacao, host::TF_CertificadoInspecao** form) {
  reinterpret_cast<void (*)(host::TF_CertificadoInspecao**)>(Export(exportacao))(form);
}

void Imprime(const char* exportacao, host::TF_CertificadoInspecaoAvulsa** form) {
  reinterpret_cast<void (*)(host::TF_CertificadoInspecaoAvulsa**)>(Export(exportacao))(form);
}

}  // namespace testkit::modulo
