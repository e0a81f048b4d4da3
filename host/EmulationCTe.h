// Emulation of the host database's objects that the CT-e road of the
// document manager calls (listed in EmulationCTe.cpp). Registered by
// RegisterCTeObjects (idempotent).
#pragma once

namespace host::emulation {

void RegisterCTeObjects();

}  // namespace host::emulation
