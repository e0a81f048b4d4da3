// Emulation of the host database's order-package routines that the card
// checkout calls (listed in EmulationCheckout.cpp). Registered by
// RegisterCheckoutObjects (idempotent).
#pragma once

namespace host::emulation {

void RegisterCheckoutObjects();

}  // namespace host::emulation
