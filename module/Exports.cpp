// The module's top: the load routine, which registers every unit and then
// runs the start block, and the exports a host calls.
//
// This unit's objects are linked last, so the load routine runs after every
// other unit's static initialisers; the units register nothing on their own.
#include "module/Exports.h"

#include <dlfcn.h>
#include <link.h>

#include <iostream>

#include "boletos/Registro.h"
#include "certificates/layouts/Almerind.h"
#include "certificates/layouts/Corvalho.h"
#include "certificates/layouts/Curtos.h"
#include "certificates/layouts/Lagoral.h"
#include "certificates/layouts/Nebrasco.h"
#include "certificates/layouts/Pelicor.h"
#include "certificates/layouts/Serrito.h"
#include "certificates/layouts/Simples.h"
#include "certificates/layouts/Verrasco.h"
#include "edoc/Registro.h"
#include "forms/Registro.h"
#include "invoices/Registro.h"
#include "module/Certificados.h"
#include "module/GerenciadorBoletos.h"
#include "module/Integracoes.h"
#include "module/ServicosBoletos.h"
#include "permits/Almerind.h"
#include "permits/Corvalho.h"
#include "permits/LayoutsCurtos.h"
#include "permits/LayoutsGrandes.h"
#include "permits/LayoutsMemo.h"
#include "permits/Verrasco.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/StringList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Translation.h"
#include "runtime/DataModule.h"
#include "runtime/Erro.h"
#include "runtime/Globals.h"
#include "runtime/Library.h"
#include "runtime/Lifecycle.h"
#include "runtime/Steps.h"
#include "tms/Registrations.h"

#define NF_EXPORT extern "C" __attribute__((visibility("default")))

// --- load routine -------------------------------------------------------------------

namespace {

// LibEntry: the units' registrations first, then the start block. Each
// registration runs on its own guard: one that throws is written to standard
// error and leaves the others registered (the unit that failed is missing
// when used; the module loads).
// LibUnload, when the library is unloaded, takes back what the module left
// in the platform's process-wide objects: after it the module's code is gone,
// and a later load must start afresh.
__attribute__((constructor)) void LibEntry() {
  // In here rather than at namespace scope: this unit's static objects need
  // not be made before its constructor runs.
  const nf::NamedStep registrations[] = {
      {"nf::tms::RegisterSoapClients", [] { nf::tms::RegisterSoapClients(); }},
      {"nf::boletos::RegistraMapeamentosJSON", &nf::boletos::RegistraMapeamentosJSON},
      {"nf::RegistraFormularios", &nf::RegistraFormularios},
      {"nf::edoc::RegistraGerenciador", &nf::edoc::RegistraGerenciador},
      {"nf::modulo::RegistraIntegracoes", &nf::modulo::RegistraIntegracoes},
      {"nf::modulo::RegistraGerenciadorBoletos", &nf::modulo::RegistraGerenciadorBoletos},
      {"nf::modulo::RegistraServicosBoletos", &nf::modulo::RegistraServicosBoletos},
      {"nf::notas::RegistraNotasFiscais", &nf::notas::RegistraNotasFiscais},
      // The manager's "Certificados" window and its lookup of print exports.
      {"nf::modulo::RegistraCertificados", &nf::modulo::RegistraCertificados},
  };
  nf::RunSteps(registrations, std::cerr, "module load: registration");
  nf::CriaObjetosGlobais();
}

// Errors no screen handles go to the error window (installed by DBSync).
void TrataExcecao(ui::TObject* sender, const core::Exception& e) {
  if (nf::F_Erro)
    nf::F_Erro->Translate(sender, e);
  else
    ui::Application()->ShowException(e);
}

// An object whose class is this library's (its virtual table lies in it).
bool DesteModulo(const ui::TComponent* c) {
  Dl_info self{}, info{};
  if (!dladdr(reinterpret_cast<void*>(&TrataExcecao), &self)) return false;
  const void* vtable = *reinterpret_cast<const void* const*>(c);
  return dladdr(vtable, &info) && info.dli_fbase == self.dli_fbase;
}

// Whether this code is part of the program itself (a test that links the
// module's objects) rather than a library the program loaded.
bool InMainProgram() {
  Dl_info self{};
  if (!dladdr(reinterpret_cast<void*>(&TrataExcecao), &self)) return false;
  const void* mainBase = nullptr;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        *static_cast<const void**>(out) = reinterpret_cast<const void*>(info->dlpi_addr);
        return 1;  // the first one is the program
      },
      &mainBase);
  return self.dli_fbase == mainBase;
}

__attribute__((destructor)) void LibUnload() {
  // Linked into a program, this runs after the program's exit has already
  // destroyed the platform's objects; the process ends anyway.
  if (InMainProgram()) return;
  try {
    // A host that skipped LibExit; then modeless invoice browsers, which
    // live until the module unloads.
    nf::LiberaObjetosGlobais();
    ui::TApplication* app = ui::Application();
    for (int i = app->ComponentCount() - 1; i >= 0; --i) {
      if (i >= app->ComponentCount()) continue;
      ui::TComponent* c = app->Components(i);
      if (DesteModulo(c)) c->Free();
    }
    using Handler = void (*)(ui::TObject*, const core::Exception&);
    if (const Handler* h = app->OnException.target<Handler>(); h && *h == &TrataExcecao) app->OnException = nullptr;
    nf::RetiraFormularios();
  } catch (...) {
    // Nowhere to report it while the library goes.
  }
}

// The session handle as the database keeps it: shared, never owned.
std::shared_ptr<host::SessionHandle> Borrow(host::SessionHandle* h) {
  return std::shared_ptr<host::SessionHandle>(std::shared_ptr<host::SessionHandle>(), h);
}

}  // namespace

// --- lifecycle exports ------------------------------------------------------------------

NF_EXPORT void DBSync(void* /*applicationHandle*/, host::SessionHandle* session) {
  nf::CheckLoaded();
  ui::Application()->CreateHandle();
  ui::Application()->OnException = &TrataExcecao;
  if (!nf::DataModule_Library)
    throw core::Exception("O módulo Notas Fiscais já foi finalizado (LibExit); carregue-o novamente.");
  db::TDatabase& db = nf::DataModule_Library->Database1;
  db.CloseDataSets();
  db.Close();
  auto handle = Borrow(session);
  db.SetHandle(handle);
  std::string parametros = nf::DataModule_Library->LerParametrosSessaoBDE();
  db.SetHandle(nullptr);
  db.Params.SetText(parametros);
  db.SetHandle(handle);
  int idioma = core::StrToIntDef(db.Params.Values("LANGUAGE"), 1);
  // The dispatcher knows three languages; any other number would fail here,
  // after the session rows are gone: Portuguese instead.
  if (idioma < 1 || idioma > 3) idioma = 1;
  nf::DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(idioma);
}

NF_EXPORT void LibExit() {
  nf::LiberaObjetosGlobais();
  // The grid library needs no shut-down call in this build.
}

NF_EXPORT void Ex_F_NotasFiscais(void* /*ignored*/, bool modal) {
  nf::CheckLoaded();
  const auto& criador = nf::CriadorNotasFiscaisInstalado();
  if (!criador)
    throw core::ENotAvailable("O navegador de notas fiscais não está disponível nesta versão do módulo.");
  criador(ui::Application(), nf::F_NotasFiscais);
  if (nf::F_NotasFiscais) nf::ClearOnDestroy(*nf::F_NotasFiscais, nf::F_NotasFiscais);
  nf::ExibeNotasFiscais(nf::F_NotasFiscais, modal);
}

// --- print exports ------------------------------------------------------------------

// Each print export hands the host's form, checked once, to its layout
// routine (nf::<ns>::<rotina>).
#define NF_CERTIFICADO(exp, ns, rotina)                                      \
  NF_EXPORT void exp(host::TF_CertificadoInspecao** form) {                \
    nf::ns::rotina(nf::FormularioImpressao(form));                         \
  }
#define NF_AVULSO(exp, ns, rotina)                                           \
  NF_EXPORT void exp(host::TF_CertificadoInspecaoAvulsa** form) {          \
    nf::ns::rotina(nf::FormularioImpressao(form));                         \
  }

NF_PRINT_EXPORTS(NF_CERTIFICADO, NF_AVULSO)
