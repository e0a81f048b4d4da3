// The module's top: the load routine, which registers every unit and then
// runs the start block, and the exports a host calls.
//
// This unit's objects are linked last, so the load routine runs after every
// other unit's static initialisers; the units register nothing on their own.
#include "module/Exports.h"

#include <dlfcn.h>

#include "boletos/Registro.h"
#include "certificates/Registro.h"
#include "edoc/Registro.h"
#include "forms/Registro.h"
#include "invoices/Registro.h"
#include "module/GerenciadorBoletos.h"
#include "module/Integracoes.h"
#include "permits/Registro.h"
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
#include "tms/Registrations.h"

#define NF_EXPORT extern "C" __attribute__((visibility("default")))

// --- load routine -------------------------------------------------------------------

namespace {

// LibEntry: the units' registrations first, then the start block.
// LibUnload, when the library is unloaded, takes back what the module left
// in the platform's process-wide objects: after it the module's code is gone,
// and a later load must start afresh.
__attribute__((constructor)) void LibEntry() {
  try {
    nf::tms::RegisterSoapClients();
    nf::boletos::RegistraMapeamentosJSON();
    nf::RegistraFormularios();
    nf::edoc::RegistraGerenciador();
    nf::modulo::RegistraIntegracoes();
    nf::modulo::RegistraGerenciadorBoletos();
    nf::notas::RegistraNotasFiscais();
    nf::certificados::RegistraLayouts();
    nf::guias::RegistraLayouts();
  } catch (...) {
    // A unit that failed to register is missing when used; the module loads.
  }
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

__attribute__((destructor)) void LibUnload() {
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

#define NF_CERTIFICADO(exp, rotina)                                          \
  NF_EXPORT void exp(host::TF_CertificadoInspecao** form) {                \
    nf::ChamaRotinaCertificado(#rotina, form);                             \
  }
#define NF_AVULSO(exp, rotina)                                               \
  NF_EXPORT void exp(host::TF_CertificadoInspecaoAvulsa** form) {          \
    nf::ChamaRotinaCertificadoAvulso(#rotina, form);                       \
  }

#define NF_PRINT_EXPORTS(C, A)                                                                         \
  A(ex_impressao_certificado_sanitario_avulso_almerind, ImprimeCertificadoSanitarioAvulsoAlmerind)    \
  C(ex_impressao_certificado_sanitario_corvalho, ImprimeCertificadoSanitarioCorvalho)                 \
  C(ex_impressao_certificado_sanitario_corvalhonorte, ImprimeCertificadoSanitarioCorvalhoNorte)       \
  C(ex_impressao_certificado_sanitario_almerind, ImprimeCertificadoSanitarioAlmerind)                 \
  C(ex_impressao_certificado_sanitario_pelicor, ImprimeCertificadoSanitarioPelicor)                   \
  C(ex_impressao_certificado_sanitario_nebrasco, ImprimeCertificadoSanitarioNebrasco)                 \
  C(ex_impressao_certificado_sanitario_nebrasco_estrelo, ImprimeCertificadoSanitarioNebrascoEstrelo)  \
  C(ex_impressao_certificado_sanitario_nebrasco_cumbari, ImprimeCertificadoSanitarioNebrascoCumbari)  \
  C(ex_ImpressaoCertificadoSanitarioNebrascoPalvera, ImprimeCertificadoSanitarioNebrascoPalvera)      \
  C(ex_impressao_certificado_sanitario_tavesso, ImprimeCertificadoSanitarioTavesso)                   \
  C(ex_impressao_certificado_sanitario_tavesso_para, ImprimeCertificadoSanitarioTavessoPara)          \
  C(ex_impressao_certificado_sanitario_ambrino, ImprimeCertificadoSanitarioAmbrino)                   \
  C(ex_impressao_certificado_sanitario_lagoral, ImprimeCertificadoSanitarioLagoral)                   \
  C(ex_impressao_certificado_sanitario_ostrevo, ImprimeCertificadoSanitarioOstrevo)                   \
  C(ex_impressao_certificado_sanitario_serrito, ImprimeCertificadoSanitarioSerrito)                   \
  C(ex_impressao_certificado_sanitario_verrasco, ImprimeCertificadoSanitarioVerrasco)                 \
  C(ex_impressao_certificado_sanitario_dolvanebeef, ImprimeCertificadoSanitarioDolvane)               \
  C(ex_impressao_certificado_sanitario_fenzaro_alimentos, ImprimeCertificadoSanitarioFenzaro)         \
  A(ex_impressao_guia_transito_avulso_almerind, ImprimeGuiaTransitoAvulsoAlmerind)                    \
  C(ex_impressao_guia_transito_corvalho, ImprimeGuiaTransitoCorvalho)                                 \
  C(ex_impressao_guia_transito_corvalhonorte, ImprimeGuiaTransitoCorvalhoNorte)                       \
  C(ex_impressao_guia_transito_lumbrava, ImprimeGuiaTransitoLumbrava)                                 \
  C(ex_impressao_guia_transito_almerindbeef, ImprimeGuiaTransitoAlmerind)                             \
  C(ex_ImpressaoGuiaTransitoPelicor, ImprimeGuiaTransitoPelicor)                                      \
  C(ex_impressao_guia_transito_soderal, ImprimeGuiaTransitoSoderal)                                   \
  C(ex_impressao_guia_transito_nebrasco, ImprimeGuiaTransitoNebrasco)                                 \
  C(ex_impressao_guia_transito_nebrasco_estrelo, ImprimeGuiaTransitoNebrascoEstrelo)                  \
  C(ex_ImpressaoGuiaTransitoNebrascoPalvera, ImprimeGuiaTransitoNebrascoPalvera)                      \
  C(ex_impressao_guia_transito_ruvinel, ImprimeGuiaTransitoRuvinel)                                   \
  C(ex_impressao_guia_transito_tavesso, ImprimeGuiaTransitoTavesso)                                   \
  C(ex_impressao_guia_transito_tavesso_para, ImprimeGuiaTransitoTavessoPara)                          \
  C(ex_ImpressaoGuiaTransitoQuelmar, ImprimeGuiaTransitoQuelmar)                                      \
  C(ex_impressao_guia_transito_quelmar_morenal, ImprimeGuiaTransitoQuelmarMorenal)                    \
  C(ex_impressao_guia_transito_palvera, ImprimeGuiaTransitoPalvera)                                   \
  C(ex_impressao_guia_transito_ostrevo, ImprimeGuiaTransitoOstrevo)                                   \
  C(ex_impressao_guia_transito_verrasco, ImprimeGuiaTransitoVerrasco)                                 \
  C(ex_impressao_guia_transito_dolvanebeef, ImprimeGuiaTransitoDolvane)                               \
  C(ex_impressao_guia_transito_fenzaro_alimentos, ImprimeGuiaTransitoFenzaro)

NF_PRINT_EXPORTS(NF_CERTIFICADO, NF_AVULSO)

namespace nf {

const std::vector<ExportacaoImpressao>& ExportacoesImpressao() {
#define NF_ROW_C(exp, rotina) {#exp, #rotina, false},
#define NF_ROW_A(exp, rotina) {#exp, #rotina, true},
  static const std::vector<ExportacaoImpressao> table = {NF_PRINT_EXPORTS(NF_ROW_C, NF_ROW_A)};
#undef NF_ROW_C
#undef NF_ROW_A
  return table;
}

}  // namespace nf
