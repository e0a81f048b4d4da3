// Emulation of the host database's objects that the document manager's
// queries and blocks call (listed in EmulationEdoc.cpp). Registered by
// RegisterEdocObjects (idempotent).
#pragma once

namespace host::emulation {

void RegisterEdocObjects();

}  // namespace host::emulation
