// Emulation of the host database's item-entry package functions that the
// entry DIFAL of a returned item calls (listed in EmulationDifalEntrada.cpp).
// Registered by RegisterDifalEntradaObjects (idempotent).
#pragma once

namespace host::emulation {

void RegisterDifalEntradaObjects();

}  // namespace host::emulation
