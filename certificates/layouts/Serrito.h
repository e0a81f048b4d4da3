// The Serrito sanitary certificate: the large layout of the transit permits on
// the Serrito plant's form, which sets its own page (57 lines of 155 columns,
// eight lines per inch, S20cpp) once the edible check has passed and stamps
// the lots of every item row before it prints. Body of the export
// ex_impressao_certificado_sanitario_serrito.
//
// Installation setting: the plant's sender text (NF_SERRITO_REMETENTE or
// serrito_remetente); while it is empty the sender is resolved as in the
// other large layouts.
#pragma once
#include "certificates/LayoutGrande.h"
#include "platform/host/CertificadoInspecao.h"

namespace nf::certificados {

const LayoutGrande& LayoutCertificadoSerrito();

// Prints on the form's RDprint1 (the caller opened the job and closes it);
// the page properties stay set.
void ImprimeCertificadoSanitarioSerrito(host::TF_CertificadoInspecao& form);

}  // namespace nf::certificados
