// The simple sanitary certificates: Tavesso (RDprint1), Tavesso's Para plant
// (RDprint2) and Ambrino (RDprint1 set to 44 lines of 94 columns at 10
// characters per inch). No products check, no lot stamp. Bodies of the
// exports ex_impressao_certificado_sanitario_tavesso,
// ex_impressao_certificado_sanitario_tavesso_para and
// ex_impressao_certificado_sanitario_ambrino.
#pragma once
#include "certificates/LayoutSimples.h"
#include "platform/host/CertificadoInspecao.h"

namespace nf::certificados {

// Tavesso: the totals on the last page's footer only; the observation
// however long, then a temperature line.
const LayoutSimples& LayoutCertificadoTavesso();
// Para: the totals on every footer; at most three pieces, the third
// followed by the temperature, then a temperature line.
const LayoutSimples& LayoutCertificadoTavessoPara();
// Ambrino: no totals; at most three pieces; without a typed date, the
// company's billing date.
const LayoutSimples& LayoutCertificadoAmbrino();

// Each prints on its print component (the caller opened the job and closes
// it); the page properties each sets stay set.
void ImprimeCertificadoSanitarioTavesso(host::TF_CertificadoInspecao& form);
void ImprimeCertificadoSanitarioTavessoPara(host::TF_CertificadoInspecao& form);
void ImprimeCertificadoSanitarioAmbrino(host::TF_CertificadoInspecao& form);

}  // namespace nf::certificados
