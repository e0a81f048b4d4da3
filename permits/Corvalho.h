// The Corvalho transit permit, on the long page of the second printer
// (RDprint2): one permit for every selected order, from the load-list query
// it puts into the host's item dataset (one line per product, order and
// issue date). No products check, no lot stamp. Body of the export
// ex_impressao_guia_transito_corvalho.
//
// The run: query -> header values from the first row -> items (a full page
// is closed before an item: footer, Novapagina); right after the item that
// leaves exactly the observation's rows free, the observation (a rule of 126
// "*", "Obs:" and the memo, in rows of 126, the last filled with "X") ->
// [closing rule of "*" without a memo] -> the observation again, then rows
// of "X", while the item area has room -> last footer. No Novapagina after
// the last footer.
#pragma once
#include "platform/host/CertificadoInspecao.h"

namespace nf::guias {

void ImprimeGuiaTransitoCorvalho(host::TF_CertificadoInspecao& form);

}  // namespace nf::guias
