// The manager's integration services as the module has them: the
// reclassification webhook of integrations/, the other services through
// the manager's placeholders.
#pragma once

namespace nf::modulo {

// Installs them in the manager (edoc::SetServicosIntegracoes); called by
// the load routine.
void RegistraIntegracoes();

}  // namespace nf::modulo
