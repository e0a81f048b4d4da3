// The forms unit's registration at module load.
#include "forms/Registro.h"

#include "forms/Listagem.h"
#include "forms/PesquisaGlobal.h"
#include "forms/Preview.h"

namespace nf {

void RegistraFormularios() {
  InstalaPesquisas();
  InstalaPreview();
  InstalaListagem();
}

}  // namespace nf
