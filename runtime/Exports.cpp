// The module's exports, its load routine and the invoice browser's start.
#include <map>
#include <mutex>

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
#include "runtime/NotasFiscaisBasico.h"
#include "tms/Registrations.h"

// Gives the host its C entry points and keeps the registries that connect them to code supplied by
// other units. LibEntry runs when the library is loaded and builds the shared objects; DBSync then
// attaches the host's session to the module's database and installs the exception handler, and
// LibExit releases the objects. A print export looks up its routine by name in a map guarded by a
// mutex and throws if none is registered. Ex_F_NotasFiscais creates the browser form, through a
// replaceable creator if one is set, and leaves showing it to ExibeNotasFiscais.
#define NF_EXPORT extern "C" __attribute__((visibility("default")))

namespace nf {

namespace {

// A failure at load time cannot be thrown to the host from the load routine, so CriaObjetosGlobais
// stores its text. The exports that call this first turn the stored text into an exception; an
// empty text means the load succeeded.
void CheckLoaded() {
  if (!FalhaCarga().empty()) throw core::Exception(FalhaCarga());
}

// --- print routines ------------------------------------------------------------

struct Rotinas {
  // One mutex guards both maps, so registering and looking up take the same lock.
  std::mutex mutex;
  std::map<std::string, RotinaCertificado> certificado;
  std::map<std::string, RotinaCertificadoAvulso> avulso;
};
Rotinas& GetRotinas() {
  // Built on the first call, so a registration made from another unit's static initializer finds
  // the maps ready whatever the order of initialization.
  static Rotinas r;
  return r;
}

[[noreturn]] void Indisponivel(const char* rotina) {
  throw core::ENotAvailable(std::string("O layout de impressão ") + rotina +
                            " ainda não está disponível nesta versão do módulo.");
}

// --- invoice browser and clock -----------------------------------------------------

CriadorNotasFiscais& Criador() {
  // Empty until SetCriadorNotasFiscais fills it; while it is empty, Ex_F_NotasFiscais creates
  // runtime::TF_NotasFiscais itself.
  static CriadorNotasFiscais c;
  return c;
}
std::shared_ptr<core::Clock>& RelogioLocal() {
  static std::shared_ptr<core::Clock> c;
  return c;
}

}  // namespace

void RegistraRotinaImpressao(const std::string& rotina, RotinaCertificado fn) {
  auto& r = GetRotinas();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Registering the same name again replaces the earlier routine.
  r.certificado[rotina] = fn;
}

void RegistraRotinaImpressaoAvulsa(const std::string& rotina, RotinaCertificadoAvulso fn) {
  auto& r = GetRotinas();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.avulso[rotina] = fn;
}

// Returns null for a name that was not registered. The routine is copied out under the lock and
// called after it is released, so a long print run does not block other lookups.
RotinaCertificado RotinaImpressao(const std::string& rotina) {
  auto& r = GetRotinas();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.certificado.find(rotina);
  return it != r.certificado.end() ? it->second : nullptr;
}

RotinaCertificadoAvulso RotinaImpressaoAvulsa(const std::string& rotina) {
  auto& r = GetRotinas();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.avulso.find(rotina);
  return it != r.avulso.end() ? it->second : nullptr;
}

// The checks go from general to particular: a failed load, then a missing layout, then a missing
// form argument. Only the outer pointer is tested; the routine receives whatever *form holds.
void ChamaRotinaCertificado(const char* rotina, host::TF_CertificadoInspecao** form) {
  CheckLoaded();
  RotinaCertificado fn = RotinaImpressao(rotina);
  if (!fn) Indisponivel(rotina);
  if (!form) throw core::Exception("O formulário do certificado não foi informado.");
  fn(*form);
}

void ChamaRotinaCertificadoAvulso(const char* rotina, host::TF_CertificadoInspecaoAvulsa** form) {
  CheckLoaded();
  RotinaCertificadoAvulso fn = RotinaImpressaoAvulsa(rotina);
  if (!fn) Indisponivel(rotina);
  if (!form) throw core::Exception("O formulário do certificado não foi informado.");
  fn(*form);
}

void SetCriadorNotasFiscais(CriadorNotasFiscais criador) { Criador() = std::move(criador); }

void SetRelogioLocal(std::shared_ptr<core::Clock> relogio) { RelogioLocal() = std::move(relogio); }

core::TDateTime AgoraLocal() {
  auto& c = RelogioLocal();
  // Without a clock set through SetRelogioLocal the system time is used.
  return c ? c->Now() : core::Now();
}

// A modeless form is shown and stays alive after the return, so its release is left to others. A
// modal form is freed here on each path: after closing, after the clock warning and after an
// exception.
void ExibeNotasFiscais(ui::TForm* form, bool modal) {
  if (!form) return;
  if (!modal) {
    form->Show();
    return;
  }
  auto libera = [form]() {
    // The global is cleared before the form is freed, and only if it still points to this form, so
    // a newer browser keeps its entry.
    if (F_NotasFiscais == form) F_NotasFiscais = nullptr;
    form->Free();
  };
  try {
    core::TDateTime servidor = RetornaDataServidor();
    core::TDateTime local = AgoraLocal();
    // The local time must lie within the tolerance on both sides of the server's. For a server
    // time of 12:00 and a tolerance t, the times from 12:00 - t to 12:00 + t pass, both ends
    // included. Outside that range the warning takes the place of the form.
    if (servidor - kToleranciaRelogio > local || servidor + kToleranciaRelogio < local)
      ui::MessageDlg("Data/hora do servidor é muito diferente do computador local.", ui::TMsgDlgType::mtWarning,
                     ui::mbOK);
    else
      form->ShowModal();
  } catch (...) {
    libera();
    throw;
  }
  libera();
}

}  // namespace nf

// --- load routine -------------------------------------------------------------------

namespace {

// LibEntry: the units' registrations first, then the start block.
__attribute__((constructor)) void LibEntry() {
  // This runs inside the library's load, where an exception that escapes would end the process, so
  // a registration failure is swallowed and the start block still runs.
  try {
    nf::tms::RegisterSoapClients();
  } catch (...) {
    // Registration failures surface when a client is used; the module loads.
  }
  nf::CriaObjetosGlobais();
}

// The session handle as the database keeps it: shared, never owned.
std::shared_ptr<host::SessionHandle> Borrow(host::SessionHandle* h) {
  // The aliasing constructor joins an empty owner to the raw pointer: get() returns h, but no
  // count is kept and nothing is deleted. The host therefore has to keep the session alive for as
  // long as the database holds it.
  return std::shared_ptr<host::SessionHandle>(std::shared_ptr<host::SessionHandle>(), h);
}

}  // namespace

// --- lifecycle exports ------------------------------------------------------------------

NF_EXPORT void DBSync(void* /*applicationHandle*/, host::SessionHandle* session) {
  nf::CheckLoaded();
  ui::Application()->CreateHandle();
  // F_Erro is read when a failure occurs and not captured here, so after LibExit has set it to
  // null the handler falls back to the application's own message.
  ui::Application()->OnException = [](ui::TObject* sender, const core::Exception& e) {
    if (nf::F_Erro)
      nf::F_Erro->Translate(sender, e);
    else
      ui::Application()->ShowException(e);
  };
  if (!nf::DataModule_Library)
    throw core::Exception("O módulo Notas Fiscais já foi finalizado (LibExit); carregue-o novamente.");
  db::TDatabase& db = nf::DataModule_Library->Database1;
  // A repeated call may find the database in use, so its data sets and connection are closed
  // before the handle changes.
  db.CloseDataSets();
  db.Close();
  auto handle = Borrow(session);
  // The handle goes in first so that the parameters can be read over the host's session. It is
  // taken off while Params is replaced, and then the same handle is put back.
  db.SetHandle(handle);
  std::string parametros = nf::DataModule_Library->LerParametrosSessaoBDE();
  db.SetHandle(nullptr);
  db.Params.SetText(parametros);
  db.SetHandle(handle);
  // A missing or non-numeric LANGUAGE gives 1. A value of "2" stays 2, while "7" parses as 7 and
  // is brought back to 1 by the range test below.
  int idioma = core::StrToIntDef(db.Params.Values("LANGUAGE"), 1);
  // The dispatcher knows three languages; any other number would fail here,
  // after the session rows are gone: Portuguese instead.
  if (idioma < 1 || idioma > 3) idioma = 1;
  nf::DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(idioma);
}

// Once this has run, DataModule_Library is null, and a later DBSync stops with the message that
// the module was finished.
NF_EXPORT void LibExit() {
  nf::LiberaObjetosGlobais();
  // The grid library needs no shut-down call in this build.
}

NF_EXPORT void Ex_F_NotasFiscais(void* /*ignored*/, bool modal) {
  nf::CheckLoaded();
  auto& criador = nf::Criador();
  if (criador) {
    criador(ui::Application(), nf::F_NotasFiscais);
  } else {
    // CreateForm needs a pointer of the concrete class, while the global is a plain ui::TForm
    // pointer, hence the local variable.
    nf::runtime::TF_NotasFiscais* f = nullptr;
    ui::Application()->CreateForm(f);
    nf::F_NotasFiscais = f;
  }
  // Covers a form destroyed by someone else, such as a modeless one: the global goes back to null
  // with it. The test is needed because a creator may leave the variable null.
  if (nf::F_NotasFiscais) nf::ClearOnDestroy(*nf::F_NotasFiscais, nf::F_NotasFiscais);
  nf::ExibeNotasFiscais(nf::F_NotasFiscais, modal);
}

// --- print exports ------------------------------------------------------------------

#define NF_CERTIFICADO(exp, rotina)                                          \
  NF_EXPORT void exp(host::TF_CertificadoInspecao** form) {                \
    nf::ChamaRotinaCertificado(#rotina, form);                             \
  }
// The first argument becomes the exported symbol, the second is turned into a string and serves as
// the registry key. That key must match the name given to RegistraRotinaImpressaoAvulsa letter for
// letter.
#define NF_AVULSO(exp, rotina)                                               \
  NF_EXPORT void exp(host::TF_CertificadoInspecaoAvulsa** form) {          \
    nf::ChamaRotinaCertificadoAvulso(#rotina, form);                       \
  }

// The single list behind both the exported functions and the table of ExportacoesImpressao: C
// marks an ordinary certificate form, A an "avulso" one. A new row reaches both uses at once.
// Symbol and routine are spelled out separately because one cannot be derived from the other.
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
  // Expands the same list into rows of symbol, routine name and avulso flag. The table is built on
  // the first call and lives until the program ends, so the returned reference stays valid.
  static const std::vector<ExportacaoImpressao> table = {NF_PRINT_EXPORTS(NF_ROW_C, NF_ROW_A)};
#undef NF_ROW_C
#undef NF_ROW_A
  return table;
}

}  // namespace nf
