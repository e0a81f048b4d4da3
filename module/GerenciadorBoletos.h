// The boleto form's view of the manager form (boletos/GerenciadorEDocBoleto.h),
// answered by the live F_eDoc.
#pragma once

namespace nf::modulo {

// Installs it in the bank-slip unit; called by the load routine.
void RegistraGerenciadorBoletos();

}  // namespace nf::modulo
