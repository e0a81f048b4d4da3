// Emulation of the host database's objects that the trip page and the
// freight letters call (listed in EmulationViagem.cpp). Registered by
// RegisterViagemObjects (idempotent).
#pragma once

namespace host::emulation {

void RegisterViagemObjects();

}  // namespace host::emulation
