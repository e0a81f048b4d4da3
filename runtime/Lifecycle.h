// What stands behind the module's exports (module/Exports.h): the check of
// the certificate form that the 38 print exports hand their layout routines,
// the invoice browser's creator and the workstation clock of the browser's
// clock check. The invoice unit installs its creator from its registration
// routine, which the load routine calls; the exports read it.
#pragma once
#include <functional>
#include <memory>

#include "platform/core/DateTime.h"
#include "platform/db/SessionHandle.h"
#include "platform/ui/Form.h"

namespace host {
// The host's certificate forms (declared with the host's other objects).
class TF_CertificadoInspecao;
class TF_CertificadoInspecaoAvulsa;
}  // namespace host

namespace nf {

// Raises the start block's failure (FalhaCarga) when the start block failed;
// every export that needs the module's objects calls it first.
void CheckLoaded();

// The host's certificate form behind a print export's argument, the address
// of the host's variable holding it: each export hands its layout routine
// this form. Raises the start block's failure first (CheckLoaded), then
// core::Exception "O formulário do certificado não foi informado." when the
// address or the variable is null.
host::TF_CertificadoInspecao& FormularioImpressao(host::TF_CertificadoInspecao** form);
host::TF_CertificadoInspecaoAvulsa& FormularioImpressao(host::TF_CertificadoInspecaoAvulsa** form);

// Creates an outgoing-invoice browser owned by `owner` into `ref` (before
// its OnCreate runs). The invoice unit installs its own at load; while none
// is installed (nullptr), Ex_F_NotasFiscais raises core::ENotAvailable "O
// navegador de notas fiscais não está disponível nesta versão do módulo.".
using CriadorNotasFiscais = std::function<void(ui::TComponent* owner, ui::TForm*& ref)>;
void SetCriadorNotasFiscais(CriadorNotasFiscais criador);
// The installed creator; empty when none is.
const CriadorNotasFiscais& CriadorNotasFiscaisInstalado();

// The workstation's clock, compared with the database server's (SYSDATE) by
// the modal browser's clock check; nullptr restores the process clock.
void SetRelogioLocal(std::shared_ptr<core::Clock> relogio);
core::TDateTime AgoraLocal();

// Shows the browser: modal after the clock check (then frees it and clears
// F_NotasFiscais, also when showing fails), or modeless without the check.
void ExibeNotasFiscais(ui::TForm* form, bool modal);

// The clock check's tolerance: 3 hours.
inline constexpr double kToleranciaRelogio = 0.125;

}  // namespace nf
