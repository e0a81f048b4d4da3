// The Lagoral sanitary certificate: the large layout on the Lagoral plant's
// form, stamping the lots of every item row before it prints. Its date is the
// issue date when the company prints its certificate data, else the day of
// printing. Body of the export ex_impressao_certificado_sanitario_lagoral.
//
// Installation settings: the shipper of the inedible certificate for
// companies 2 and 6 (NF_LAGORAL_EMBARCADOR_EMPRESA_2 or
// lagoral_embarcador_empresa_2, and likewise for 6); while one is empty the
// shipper is resolved as for any other company.
#pragma once
#include "certificates/LayoutGrande.h"
#include "platform/host/CertificadoInspecao.h"

namespace nf::certificados {

const LayoutGrande& LayoutCertificadoLagoral();

// Prints on the form's RDprint1 (the caller opened the job and closes it).
void ImprimeCertificadoSanitarioLagoral(host::TF_CertificadoInspecao& form);

}  // namespace nf::certificados
