// The Verrasco transit permit: item lines, a closing rule and the lines of
// the observation memo, with the host form's permit footer at the end of
// every page (the certificate-data footer when the company prints its data
// and adds no freight to the invoice). Body of the export
// ex_impressao_guia_transito_verrasco.
#pragma once
#include "certificates/LayoutVerrasco.h"
#include "platform/host/CertificadoInspecao.h"

namespace nf::guias {

const certificados::LayoutVerrasco& LayoutGuiaVerrasco();

// Prints on the form's RDprint1 (the caller opened the job and closes it).
void ImprimeGuiaTransitoVerrasco(host::TF_CertificadoInspecao& form);

}  // namespace nf::guias
