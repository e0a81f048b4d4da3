// The manager's bank-slip services as the module has them: the bank-slip
// form's generation run and the three boleto-registration calls through the
// PlugBoleto client, both of boletos/.
#pragma once

namespace nf::modulo {

// Installs them in the manager (edoc::SetServicosBoletos); called by the
// load routine.
void RegistraServicosBoletos();

}  // namespace nf::modulo
