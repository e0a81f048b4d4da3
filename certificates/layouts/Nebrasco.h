// The Nebrasco sanitary certificates: the large layout with its edible and
// inedible geometries, stamping the lots of every item row before it prints,
// and its three plants (Estrelo, Cumbari, Palvera) on their own forms. Bodies
// of the exports ex_impressao_certificado_sanitario_nebrasco,
// ex_impressao_certificado_sanitario_nebrasco_estrelo,
// ex_impressao_certificado_sanitario_nebrasco_cumbari and
// ex_ImpressaoCertificadoSanitarioNebrascoPalvera.
#pragma once
#include "certificates/LayoutGrande.h"
#include "platform/host/CertificadoInspecao.h"

namespace nf::certificados {

const LayoutGrande& LayoutCertificadoNebrasco();
const LayoutGrande& LayoutCertificadoNebrascoEstrelo();
const LayoutGrande& LayoutCertificadoNebrascoCumbari();
const LayoutGrande& LayoutCertificadoNebrascoPalvera();

// Each prints on the form's RDprint1 (the caller opened the job and closes it).
void ImprimeCertificadoSanitarioNebrasco(host::TF_CertificadoInspecao& form);
void ImprimeCertificadoSanitarioNebrascoEstrelo(host::TF_CertificadoInspecao& form);
void ImprimeCertificadoSanitarioNebrascoCumbari(host::TF_CertificadoInspecao& form);
void ImprimeCertificadoSanitarioNebrascoPalvera(host::TF_CertificadoInspecao& form);

}  // namespace nf::certificados
