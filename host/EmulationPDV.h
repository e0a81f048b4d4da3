// Emulation of the host database's point-of-sale functions that the NFC-e
// queries and blocks call (listed in EmulationPDV.cpp). Registered by
// RegisterPDVObjects (idempotent).
#pragma once

namespace host::emulation {

void RegisterPDVObjects();

}  // namespace host::emulation
