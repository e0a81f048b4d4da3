// The certificate layouts' registration at module load.
#include "certificates/Registro.h"

#include "certificates/layouts/Almerind.h"
#include "certificates/layouts/Corvalho.h"
#include "certificates/layouts/Curtos.h"
#include "certificates/layouts/Lagoral.h"
#include "certificates/layouts/Nebrasco.h"
#include "certificates/layouts/Pelicor.h"
#include "certificates/layouts/Serrito.h"
#include "certificates/layouts/Simples.h"
#include "certificates/layouts/Verrasco.h"
#include "runtime/Lifecycle.h"

namespace nf::certificados {

// Builds the table that lets a print routine be found by name: each entry pairs a text name with
// the address of the function spelled the same way. Seventeen entries go through
// RegistraRotinaImpressao and one through RegistraRotinaImpressaoAvulsa. Nothing is printed here;
// only the addresses are handed over, so the call must come before a layout is asked for by name.
// The text is not tied to the function by the compiler, so renaming a function leaves its old name
// in the string, and a misspelt string still builds.
void RegistraLayouts() {
  RegistraRotinaImpressao("ImprimeCertificadoSanitarioPelicor", &ImprimeCertificadoSanitarioPelicor);
  RegistraRotinaImpressao("ImprimeCertificadoSanitarioNebrasco", &ImprimeCertificadoSanitarioNebrasco);
  RegistraRotinaImpressao("ImprimeCertificadoSanitarioNebrascoEstrelo", &ImprimeCertificadoSanitarioNebrascoEstrelo);
  RegistraRotinaImpressao("ImprimeCertificadoSanitarioNebrascoCumbari", &ImprimeCertificadoSanitarioNebrascoCumbari);
  RegistraRotinaImpressao("ImprimeCertificadoSanitarioNebrascoPalvera", &ImprimeCertificadoSanitarioNebrascoPalvera);
  RegistraRotinaImpressao("ImprimeCertificadoSanitarioLagoral", &ImprimeCertificadoSanitarioLagoral);
  RegistraRotinaImpressao("ImprimeCertificadoSanitarioSerrito", &ImprimeCertificadoSanitarioSerrito);
  RegistraRotinaImpressao("ImprimeCertificadoSanitarioOstrevo", &ImprimeCertificadoSanitarioOstrevo);
  RegistraRotinaImpressao("ImprimeCertificadoSanitarioDolvane", &ImprimeCertificadoSanitarioDolvane);
  RegistraRotinaImpressao("ImprimeCertificadoSanitarioFenzaro", &ImprimeCertificadoSanitarioFenzaro);
  RegistraRotinaImpressao("ImprimeCertificadoSanitarioTavesso", &ImprimeCertificadoSanitarioTavesso);
  RegistraRotinaImpressao("ImprimeCertificadoSanitarioTavessoPara", &ImprimeCertificadoSanitarioTavessoPara);
  RegistraRotinaImpressao("ImprimeCertificadoSanitarioAmbrino", &ImprimeCertificadoSanitarioAmbrino);
  RegistraRotinaImpressao("ImprimeCertificadoSanitarioVerrasco", &ImprimeCertificadoSanitarioVerrasco);
  RegistraRotinaImpressao("ImprimeCertificadoSanitarioCorvalho", &ImprimeCertificadoSanitarioCorvalho);
  RegistraRotinaImpressao("ImprimeCertificadoSanitarioCorvalhoNorte", &ImprimeCertificadoSanitarioCorvalhoNorte);
  RegistraRotinaImpressao("ImprimeCertificadoSanitarioAlmerind", &ImprimeCertificadoSanitarioAlmerind);
  // The only entry that goes to the second registrar. A new layout needs both its header included
  // above and a line here, placed with the registrar that accepts its signature.
  RegistraRotinaImpressaoAvulsa("ImprimeCertificadoSanitarioAvulsoAlmerind", &ImprimeCertificadoSanitarioAvulsoAlmerind);
}

}  // namespace nf::certificados
