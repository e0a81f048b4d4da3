// Emulation of the host database's objects that the invoice cancellation and
// the shipped-products transfer call (listed in EmulationCancelamento.cpp).
// Registered by RegisterCancelamentoObjects (idempotent); the procedures
// work on whichever side of a database link calls them.
#pragma once

namespace host::emulation {

void RegisterCancelamentoObjects();

}  // namespace host::emulation
