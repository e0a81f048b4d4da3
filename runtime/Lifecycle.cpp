// The module's registries that the subsystems fill and the exports read: the
// print routines behind the 38 print exports, the invoice browser's creator,
// the workstation clock of the browser's clock check.
#include "runtime/Lifecycle.h"

#include <map>
#include <mutex>

#include "platform/core/Exceptions.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Owned.h"
#include "runtime/Globals.h"
#include "runtime/Library.h"

namespace nf {

void CheckLoaded() {
  if (!FalhaCarga().empty()) throw core::Exception(FalhaCarga());
}

namespace {

// --- print routines ------------------------------------------------------------

struct Rotinas {
  std::mutex mutex;
  std::map<std::string, RotinaCertificado> certificado;
  std::map<std::string, RotinaCertificadoAvulso> avulso;
};
Rotinas& GetRotinas() {
  static Rotinas r;
  return r;
}

[[noreturn]] void Indisponivel(const char* rotina) {
  throw core::ENotAvailable(std::string("O layout de impressão ") + rotina +
                            " ainda não está disponível nesta versão do módulo.");
}

// --- invoice browser and clock -----------------------------------------------------

CriadorNotasFiscais& Criador() {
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
  r.certificado[rotina] = fn;
}

void RegistraRotinaImpressaoAvulsa(const std::string& rotina, RotinaCertificadoAvulso fn) {
  auto& r = GetRotinas();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.avulso[rotina] = fn;
}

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

const CriadorNotasFiscais& CriadorNotasFiscaisInstalado() { return Criador(); }

void SetRelogioLocal(std::shared_ptr<core::Clock> relogio) { RelogioLocal() = std::move(relogio); }

core::TDateTime AgoraLocal() {
  auto& c = RelogioLocal();
  return c ? c->Now() : core::Now();
}

void ExibeNotasFiscais(ui::TForm* form, bool modal) {
  if (!form) return;
  if (!modal) {
    form->Show();
    return;
  }
  // However the run ends: the variable cleared, then the form freed.
  ui::Owned<ui::TForm> dono(form);
  core::ScopeGuard esquece([form] {
    if (F_NotasFiscais == form) F_NotasFiscais = nullptr;
  });
  core::TDateTime servidor = RetornaDataServidor();
  core::TDateTime local = AgoraLocal();
  if (servidor - kToleranciaRelogio > local || servidor + kToleranciaRelogio < local)
    ui::MessageDlg("Data/hora do servidor é muito diferente do computador local.", ui::TMsgDlgType::mtWarning,
                   ui::mbOK);
  else
    form->ShowModal();
}

}  // namespace nf

