// The invoice unit's part of the module's load: its browser becomes the one
// Ex_F_NotasFiscais opens.
#pragma once

namespace nf::notas {

// Called once by the module's load routine, before the start block.
void RegistraNotasFiscais();

}  // namespace nf::notas
