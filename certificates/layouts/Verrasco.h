// The Verrasco sanitary certificate: item lines, a closing rule and up to
// three observation pieces, with the host form's Verrasco certificate footer
// at the end of every page; every column moves ten to the left under
// METODO_C. Body of the export ex_impressao_certificado_sanitario_verrasco.
#pragma once
#include "certificates/LayoutVerrasco.h"
#include "platform/host/CertificadoInspecao.h"

namespace nf::certificados {

const LayoutVerrasco& LayoutCertificadoVerrasco();

// Prints on the form's RDprint1 (the caller opened the job and closes it).
void ImprimeCertificadoSanitarioVerrasco(host::TF_CertificadoInspecao& form);

}  // namespace nf::certificados
