// Emulation of the host database's objects that the document manager's
// queries call: KORVA.SO_NUMERO (the digits of a text). Registered by
// RegisterEdocObjects (idempotent).
#pragma once

namespace host::emulation {

void RegisterEdocObjects();

}  // namespace host::emulation
