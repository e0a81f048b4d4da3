// The transit-permit layouts this build carries, registered by export routine
// name in the module's print-routine registry.
#pragma once

namespace nf::guias {

// Called once by the module's load routine, before the start block.
void RegistraLayouts();

}  // namespace nf::guias
