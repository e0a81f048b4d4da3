// The Pelicor sanitary certificate: the short layout with an edible page (ten
// item rows from row 15) and an inedible page (twelve from row 12), both with
// their footer on rows 25 to 35, stamping the lots of the whole selection
// once. Body of the export ex_impressao_certificado_sanitario_pelicor.
#pragma once
#include "certificates/LayoutCurto.h"
#include "platform/host/CertificadoInspecao.h"

namespace nf::certificados {

const LayoutCurto& LayoutCertificadoPelicor();

// Prints on the form's RDprint1 (the caller opened the job and closes it).
void ImprimeCertificadoSanitarioPelicor(host::TF_CertificadoInspecao& form);

}  // namespace nf::certificados
