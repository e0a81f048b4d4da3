// The bank-slip unit's part of the module's load: the JSON field-mapping
// lists of the boleto-registration documents.
#pragma once

namespace nf::boletos {

// Called once by the module's load routine, before the start block; calling
// it again changes nothing.
void RegistraMapeamentosJSON();

}  // namespace nf::boletos
