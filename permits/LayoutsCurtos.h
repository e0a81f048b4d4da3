// The short transit permits (Pelicor, Ostrevo, Dolvane, Fenzaro): the short
// layout of the certificates, one stamp over the whole selection, the
// observation after the items and rules of "*" down to the end of the item
// area. Bodies of ex_ImpressaoGuiaTransitoPelicor,
// ex_impressao_guia_transito_ostrevo, ex_impressao_guia_transito_dolvanebeef
// and ex_impressao_guia_transito_fenzaro_alimentos.
#pragma once
#include "certificates/LayoutCurto.h"
#include "platform/host/CertificadoInspecao.h"

namespace nf::guias {

const certificados::LayoutCurto& LayoutGuiaPelicor();
// The Ostrevo certificate's layout, stamping without a tag, "CONTINUA..." on
// the row under the item area.
const certificados::LayoutCurto& LayoutGuiaOstrevo();
// Two printed models: the form's Opcao_Layout 0, and any other value.
const certificados::LayoutCurto& LayoutGuiaDolvane(int opcaoLayout);
const certificados::LayoutCurto& LayoutGuiaFenzaro();

// Each prints on the form's RDprint1 (the caller opened the job and closes it).
void ImprimeGuiaTransitoPelicor(host::TF_CertificadoInspecao& form);
void ImprimeGuiaTransitoOstrevo(host::TF_CertificadoInspecao& form);
void ImprimeGuiaTransitoDolvane(host::TF_CertificadoInspecao& form);
void ImprimeGuiaTransitoFenzaro(host::TF_CertificadoInspecao& form);

}  // namespace nf::guias
