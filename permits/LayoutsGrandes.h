// The four large transit permits (Nebrasco, Nebrasco Estrelo, Nebrasco
// Palvera, Lumbrava): the large layout of the certificate frame with each
// plant's numbers, stamping the lots of the first row's order and product once
// before the first item. Bodies of ex_impressao_guia_transito_nebrasco,
// ex_impressao_guia_transito_nebrasco_estrelo,
// ex_ImpressaoGuiaTransitoNebrascoPalvera and ex_impressao_guia_transito_lumbrava.
#pragma once
#include "certificates/LayoutGrande.h"
#include "platform/host/CertificadoInspecao.h"

namespace nf::guias {

const certificados::LayoutGrande& LayoutGuiaNebrasco();
const certificados::LayoutGrande& LayoutGuiaNebrascoEstrelo();
const certificados::LayoutGrande& LayoutGuiaNebrascoPalvera();
const certificados::LayoutGrande& LayoutGuiaLumbrava();

// Each prints on the form's RDprint1 (the caller opened the job and closes it).
void ImprimeGuiaTransitoNebrasco(host::TF_CertificadoInspecao& form);
void ImprimeGuiaTransitoNebrascoEstrelo(host::TF_CertificadoInspecao& form);
void ImprimeGuiaTransitoNebrascoPalvera(host::TF_CertificadoInspecao& form);
// Sets RDprint1 to 48 lines, 136 columns, eight lines per inch and S17cpp
// first; the values stay set.
void ImprimeGuiaTransitoLumbrava(host::TF_CertificadoInspecao& form);

}  // namespace nf::guias
