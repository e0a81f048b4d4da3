// The certificate layouts' registration at module load.
#include "certificates/Registro.h"

#include "certificates/layouts/Nebrasco.h"
#include "runtime/Lifecycle.h"

namespace nf::certificados {

void RegistraLayouts() {
  RegistraRotinaImpressao("ImprimeCertificadoSanitarioNebrasco", &ImprimeCertificadoSanitarioNebrasco);
}

}  // namespace nf::certificados
