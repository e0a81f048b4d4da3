// Emulation of the host database's functions that the bank-slip form reads
// (listed in EmulationBoletos.cpp). Registered by RegisterBoletosObjects
// (idempotent).
#pragma once

#include <string>

namespace host::emulation {

void RegisterBoletosObjects();

// The value in words, in Portuguese, with "real"/"reais" and
// "centavo"/"centavos" (KORVA.EXTENSO); "" for a value of 0 or below.
std::string ValorPorExtenso(double valor);

}  // namespace host::emulation
