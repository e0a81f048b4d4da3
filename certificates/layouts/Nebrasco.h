// The Nebrasco sanitary certificate: the large layout with its edible and
// inedible geometries, stamping the lots of every item row before it prints.
// Body of the export ex_impressao_certificado_sanitario_nebrasco.
#pragma once
#include "certificates/LayoutGrande.h"
#include "platform/host/CertificadoInspecao.h"

namespace nf::certificados {

const LayoutGrande& LayoutCertificadoNebrasco();

// Prints on the form's RDprint1 (the caller opened the job and closes it).
void ImprimeCertificadoSanitarioNebrasco(host::TF_CertificadoInspecao*& form);

}  // namespace nf::certificados
