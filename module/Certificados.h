// The manager's certificate service as the module has it: the print-parameter
// window of certificates/, which reaches the layouts only through the
// module's own table of print exports.
#pragma once

namespace nf::modulo {

// Installs the service in the manager (edoc::SetServicosCertificados) and
// the window's export lookup; called by the load routine.
void RegistraCertificados();

}  // namespace nf::modulo
