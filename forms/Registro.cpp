// The forms unit's registration at module load.
#include "forms/Registro.h"

#include "forms/Listagem.h"
#include "forms/PesquisaGlobal.h"
#include "forms/Preview.h"
#include "platform/report/Report.h"

namespace nf {

void RegistraFormularios() {
  InstalaPesquisas();
  InstalaPreview();
  InstalaListagem();
}

void RetiraFormularios() { report::SetPreviewHandler(nullptr); }

}  // namespace nf
