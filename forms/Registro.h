// The forms unit's part of the module's load: the search dialogs' creators,
// the report preview and the browse base's conference listing.
#pragma once

namespace nf {

// Called once by the module's load routine, before the start block.
void RegistraFormularios();
// Called by the module's unload routine: takes back what RegistraFormularios
// put into the platform layers, whose code would otherwise outlive it.
void RetiraFormularios();

}  // namespace nf
