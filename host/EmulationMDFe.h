// Emulation of the host database's objects that the manifest's (MDF-e)
// road of the document manager calls (listed in EmulationMDFe.cpp).
// Registered by RegisterMDFeObjects (idempotent).
#pragma once

namespace host::emulation {

void RegisterMDFeObjects();

}  // namespace host::emulation
