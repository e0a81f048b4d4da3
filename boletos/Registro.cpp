/*
 * Passes the module's load-time call on to the builder of the mapping lists.
 */
#include "boletos/Registro.h"

#include "boletos/DeDadosParaJSON.h"

namespace nf::boletos {

void RegistraMapeamentosJSON() { CriaMapeamentosJSON(); }

}  // namespace nf::boletos
