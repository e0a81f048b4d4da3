// The transit-permit layouts' registration at module load.
#include "permits/Registro.h"

#include "permits/LayoutsCurtos.h"
#include "permits/LayoutsGrandes.h"
#include "permits/Verrasco.h"
#include "runtime/Lifecycle.h"

namespace nf::guias {

void RegistraLayouts() {
  RegistraRotinaImpressao("ImprimeGuiaTransitoNebrasco", &ImprimeGuiaTransitoNebrasco);
  RegistraRotinaImpressao("ImprimeGuiaTransitoNebrascoEstrelo", &ImprimeGuiaTransitoNebrascoEstrelo);
  RegistraRotinaImpressao("ImprimeGuiaTransitoNebrascoPalvera", &ImprimeGuiaTransitoNebrascoPalvera);
  RegistraRotinaImpressao("ImprimeGuiaTransitoLumbrava", &ImprimeGuiaTransitoLumbrava);
  RegistraRotinaImpressao("ImprimeGuiaTransitoPelicor", &ImprimeGuiaTransitoPelicor);
  RegistraRotinaImpressao("ImprimeGuiaTransitoOstrevo", &ImprimeGuiaTransitoOstrevo);
  RegistraRotinaImpressao("ImprimeGuiaTransitoDolvane", &ImprimeGuiaTransitoDolvane);
  RegistraRotinaImpressao("ImprimeGuiaTransitoFenzaro", &ImprimeGuiaTransitoFenzaro);
  RegistraRotinaImpressao("ImprimeGuiaTransitoVerrasco", &ImprimeGuiaTransitoVerrasco);
}

}  // namespace nf::guias
