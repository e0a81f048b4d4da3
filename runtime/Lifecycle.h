// What stands behind the module's exports (module/Exports.h): the registry
// of the print routines that the 38 print exports hand the host's certificate
// form to, the invoice browser's creator and the workstation clock of the
// browser's clock check. Subsystems fill the registries from their
// registration routine, which the load routine calls; the exports read them.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// Print routines: each takes the host's variable holding its certificate
// form. The certificate and permit units register theirs by routine name.
using RotinaCertificado = void (*)(host::TF_CertificadoInspecao*& form);
using RotinaCertificadoAvulso = void (*)(host::TF_CertificadoInspecaoAvulsa*& form);
void RegistraRotinaImpressao(const std::string& rotina, RotinaCertificado fn);
void RegistraRotinaImpressaoAvulsa(const std::string& rotina, RotinaCertificadoAvulso fn);
// The registered routine, or nullptr when none is.
RotinaCertificado RotinaImpressao(const std::string& rotina);
RotinaCertificadoAvulso RotinaImpressaoAvulsa(const std::string& rotina);

// Calls the routine behind an export (what each export does). A routine not
// registered raises core::ENotAvailable naming it; a null variable address
// raises core::Exception.
void ChamaRotinaCertificado(const char* rotina, host::TF_CertificadoInspecao** form);
void ChamaRotinaCertificadoAvulso(const char* rotina, host::TF_CertificadoInspecaoAvulsa** form);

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
