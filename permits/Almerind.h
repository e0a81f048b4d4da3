// The Almerind transit permits on the long page: the permit of the orders
// selected in the host's orders grid (key 0 of the key list refilled), one
// per invoice, on the second printer (RDprint2) from the load-list query it
// puts into the item dataset; and the manual permit, from the host's manual
// certificate form (its RDprint1 and the product lines the user typed). No
// products check, no lot stamp. Bodies of the exports
// ex_impressao_guia_transito_almerindbeef and
// ex_impressao_guia_transito_avulso_almerind.
//
// The permit's run: orders -> query -> header values from the first row ->
// items (a new invoice closes the page with the finished invoice's own short
// footer, rows 24 to 34; a full page is closed before an item with the page
// footer, rows 27 to 39) -> closing rule of "*" -> the memo rewritten with a
// filler of " X" and cut to ten lines -> one observation row per memo line
// ("OBS:" on the first and at the top of a page; five pieces of 126 at
// most), a new page when the observation reaches row 24 -> last page
// footer.
//
// The manual permit's run: items (a full page is closed before an item) ->
// closing rule of "*" -> "OBS:" and the memo in rows of 126, the last filled
// with "X", then rows of "X" down to row 25, new pages while text is left ->
// last footer.
#pragma once
#include "platform/host/CertificadoInspecao.h"

namespace nf::guias {

void ImprimeGuiaTransitoAlmerind(host::TF_CertificadoInspecao& form);
void ImprimeGuiaTransitoAvulsoAlmerind(host::TF_CertificadoInspecaoAvulsa& form);

}  // namespace nf::guias
