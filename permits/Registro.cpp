// The transit-permit layouts' registration at module load.
#include "permits/Registro.h"

#include "permits/Almerind.h"
#include "permits/Corvalho.h"
#include "permits/LayoutsCurtos.h"
#include "permits/LayoutsGrandes.h"
#include "permits/LayoutsMemo.h"
#include "permits/Verrasco.h"
#include "runtime/Lifecycle.h"

namespace nf::guias {

// Each line ties a routine name to the function that prints it. The name is a plain string, so the
// compiler cannot notice a misspelling or a name paired with the wrong function; only the address
// is type-checked. A new permit needs its header included above and a line here, since a layout
// that is merely compiled in is not entered in the registry.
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
  RegistraRotinaImpressao("ImprimeGuiaTransitoCorvalhoNorte", &ImprimeGuiaTransitoCorvalhoNorte);
  RegistraRotinaImpressao("ImprimeGuiaTransitoSoderal", &ImprimeGuiaTransitoSoderal);
  RegistraRotinaImpressao("ImprimeGuiaTransitoRuvinel", &ImprimeGuiaTransitoRuvinel);
  RegistraRotinaImpressao("ImprimeGuiaTransitoTavesso", &ImprimeGuiaTransitoTavesso);
  RegistraRotinaImpressao("ImprimeGuiaTransitoTavessoPara", &ImprimeGuiaTransitoTavessoPara);
  RegistraRotinaImpressao("ImprimeGuiaTransitoQuelmar", &ImprimeGuiaTransitoQuelmar);
  RegistraRotinaImpressao("ImprimeGuiaTransitoQuelmarMorenal", &ImprimeGuiaTransitoQuelmarMorenal);
  RegistraRotinaImpressao("ImprimeGuiaTransitoPalvera", &ImprimeGuiaTransitoPalvera);
  RegistraRotinaImpressao("ImprimeGuiaTransitoCorvalho", &ImprimeGuiaTransitoCorvalho);
  // The routine name need not resemble the export's: ex_impressao_guia_transito_almerindbeef
  // reaches this entry.
  RegistraRotinaImpressao("ImprimeGuiaTransitoAlmerind", &ImprimeGuiaTransitoAlmerind);
  // The manual permit prints from TF_CertificadoInspecaoAvulsa, not from TF_CertificadoInspecao,
  // so its function has a different type and goes through the separate registration call.
  RegistraRotinaImpressaoAvulsa("ImprimeGuiaTransitoAvulsoAlmerind", &ImprimeGuiaTransitoAvulsoAlmerind);
}

}  // namespace nf::guias
