// The transit-permit layouts' registration at module load.
#include "permits/Registro.h"

#include "permits/LayoutsGrandes.h"
#include "runtime/Lifecycle.h"

namespace nf::guias {

void RegistraLayouts() {
  RegistraRotinaImpressao("ImprimeGuiaTransitoNebrasco", &ImprimeGuiaTransitoNebrasco);
  RegistraRotinaImpressao("ImprimeGuiaTransitoNebrascoEstrelo", &ImprimeGuiaTransitoNebrascoEstrelo);
  RegistraRotinaImpressao("ImprimeGuiaTransitoNebrascoPalvera", &ImprimeGuiaTransitoNebrascoPalvera);
  RegistraRotinaImpressao("ImprimeGuiaTransitoLumbrava", &ImprimeGuiaTransitoLumbrava);
}

}  // namespace nf::guias
