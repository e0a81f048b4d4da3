// What the exports read: the print exports' form check, the invoice
// browser's creator, the workstation clock of the browser's clock check.
#include "runtime/Lifecycle.h"

#include "platform/core/Exceptions.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Owned.h"
#include "runtime/Globals.h"
#include "runtime/Library.h"

namespace nf {

// Guards the exports and runs the invoice browser. The print overloads of FormularioImpressao
// share one template that checks the load result before it touches the host's form pointer. The
// browser's creator and the workstation clock live in replaceable slots, which the setters fill
// and the readers consult on each call.
void CheckLoaded() {
  if (!FalhaCarga().empty()) throw core::Exception(FalhaCarga());
}

namespace {

template <class Form>
Form& Formulario(Form** form) {
  CheckLoaded();
  if (!form || !*form) throw core::Exception("O formulário do certificado não foi informado.");
  return **form;
}

// --- invoice browser and clock -----------------------------------------------------

CriadorNotasFiscais& Criador() {
  // Built on first use, so a creator can be installed during load regardless of the order in which
  // units are initialized.
  static CriadorNotasFiscais c;
  return c;
}
std::shared_ptr<core::Clock>& RelogioLocal() {
  static std::shared_ptr<core::Clock> c;
  return c;
}

}  // namespace

host::TF_CertificadoInspecao& FormularioImpressao(host::TF_CertificadoInspecao** form) { return Formulario(form); }

host::TF_CertificadoInspecaoAvulsa& FormularioImpressao(host::TF_CertificadoInspecaoAvulsa** form) {
  return Formulario(form);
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
    // Another browser may have taken the variable meanwhile; only this form's own entry is
    // cleared.
    if (F_NotasFiscais == form) F_NotasFiscais = nullptr;
  });
  core::TDateTime servidor = RetornaDataServidor();
  core::TDateTime local = AgoraLocal();
  // With the server at 12:00, a local clock at 15:01 or 08:59 brings the warning instead of the
  // window, and the form is freed all the same.
  if (servidor - kToleranciaRelogio > local || servidor + kToleranciaRelogio < local)
    ui::MessageDlg("Data/hora do servidor é muito diferente do computador local.", ui::TMsgDlgType::mtWarning,
                   ui::mbOK);
  else
    form->ShowModal();
}

}  // namespace nf

