// The manager unit's part of the module's load: the provider through which
// the shared manager routines reach the live manager form (F_eDoc).
#pragma once

namespace nf::edoc {

// Called once by the module's load routine, before the start block.
void RegistraGerenciador();

}  // namespace nf::edoc
