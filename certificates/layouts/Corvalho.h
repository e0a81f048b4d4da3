// The Corvalho sanitary certificates, on the short page of the second
// printer (RDprint2): the Corvalho plant's, one certificate for everything
// the host selected, printed from the host's item dataset; and the North
// plant's, one certificate per invoice, from the load-list query it puts
// into the item dataset over the orders selected in the host's orders grid
// (key 0 of the key list refilled). No products check, no lot stamp. Bodies
// of the exports ex_impressao_certificado_sanitario_corvalho and
// ex_impressao_certificado_sanitario_corvalhonorte.
//
// The run: [orders and query] -> header values from the first row -> items
// ([North: a new invoice closes the page with the finished invoice's own
// footer]; a full page is closed before an item) -> closing rule of "*" ->
// up to three observation pieces of 126 characters (a full page is closed
// before a piece) -> last footer. Closing a full page: footer, "CONTINUA..."
// beside the last item line, Novapagina. No Novapagina after the last footer.
#pragma once
#include "platform/host/CertificadoInspecao.h"

namespace nf::certificados {

void ImprimeCertificadoSanitarioCorvalho(host::TF_CertificadoInspecao& form);
void ImprimeCertificadoSanitarioCorvalhoNorte(host::TF_CertificadoInspecao& form);

}  // namespace nf::certificados
