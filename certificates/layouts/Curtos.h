// The short sanitary certificates of Ostrevo, Dolvane and Fenzaro: the short
// layout, one stamp over the whole selection, the observation after the
// items and rules of "*" down to the end of the item area. Bodies of the
// exports ex_impressao_certificado_sanitario_ostrevo,
// ex_impressao_certificado_sanitario_dolvanebeef and
// ex_impressao_certificado_sanitario_fenzaro_alimentos.
#pragma once
#include "certificates/LayoutCurto.h"
#include "platform/host/CertificadoInspecao.h"

namespace nf::certificados {

// Ostrevo: no products check; a validity line under each item whose product
// has one (CheckBox1 checked).
const LayoutCurto& LayoutCertificadoOstrevo();
const LayoutCurto& LayoutCertificadoDolvane();
const LayoutCurto& LayoutCertificadoFenzaro();

// Each prints on the form's RDprint1 (the caller opened the job and closes it).
void ImprimeCertificadoSanitarioOstrevo(host::TF_CertificadoInspecao& form);
void ImprimeCertificadoSanitarioDolvane(host::TF_CertificadoInspecao& form);
void ImprimeCertificadoSanitarioFenzaro(host::TF_CertificadoInspecao& form);

}  // namespace nf::certificados
