// The Almerind sanitary certificates on the short page: the certificate of
// the orders the host selected, one per invoice, on the second printer
// (RDprint2) from the load-list query it puts into the item dataset; and the
// manual certificate, from the host's manual certificate form (its RDprint1
// and the product lines the user typed). No products check, no lot stamp.
// Bodies of the exports ex_impressao_certificado_sanitario_almerind and
// ex_impressao_certificado_sanitario_avulso_almerind.
//
// The certificate's run: query -> header values from the first row -> items
// (a new invoice closes the page with the finished invoice's own footer; a
// full page is closed before an item with "CONTINUA...") -> after an item
// whose observation block fills the rest of the item area, or after the
// invoice's last item, the block: a rule of 126 "*", "Obs:" and the text
// (the memo and the order's certificate observation) in lines of 126, the
// last filled with "X", then lines of "X" down to the end of the item area
// (a block longer than the area goes on on a new page) -> [closing rule of
// "*" when there is no observation] -> last footer. Each invoice's block
// carries its own order's observation and is sized by it.
//
// The manual certificate's run: items (a full page is closed before an
// item) -> [a full page closed with "CONTINUA..."] -> closing rule of "*" ->
// the observation in lines of 126 filled with "X" and lines of "X" to the
// end of the item area, new pages while text is left -> last footer.
#pragma once
#include "platform/host/CertificadoInspecao.h"

namespace nf::certificados {

void ImprimeCertificadoSanitarioAlmerind(host::TF_CertificadoInspecao& form);
void ImprimeCertificadoSanitarioAvulsoAlmerind(host::TF_CertificadoInspecaoAvulsa& form);

}  // namespace nf::certificados
