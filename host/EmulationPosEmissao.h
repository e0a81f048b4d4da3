// Emulation of the host database's packages that the work after an issue
// calls (listed in EmulationPosEmissao.cpp). Registered by
// RegisterPosEmissaoObjects (idempotent).
#pragma once

namespace host::emulation {

void RegisterPosEmissaoObjects();

}  // namespace host::emulation
