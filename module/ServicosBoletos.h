// The manager's bank-slip services as the module has them: the three
// boleto-registration calls through the PlugBoleto client of boletos/; the
// bank-slip form's generation through the manager's placeholder until the
// form's run is in the module.
#pragma once

namespace nf::modulo {

// Installs them in the manager (edoc::SetServicosBoletos); called by the
// load routine.
void RegistraServicosBoletos();

}  // namespace nf::modulo
