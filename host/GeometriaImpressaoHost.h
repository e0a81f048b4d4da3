// The page geometry "nfhost print" sets before it calls a print export: the
// layouts' table (platform/host/GeometriaImpressao.h), as the module's
// print-parameter window sets it.
#pragma once
#include <string>
#include <vector>

#include "platform/db/Backend.h"
#include "platform/print/RDprint.h"

namespace host {

// The edible answer of the orders under key 0 of KORVA.CLAUSULA_IN, as the
// layouts' own first query gives it (COMESTIVEL of the first row); 0 when
// the orders have no product row (the layout then shows its own message).
int ComestivelDosPedidos(db::Connection& session);

// Every component takes the window's design page, then the start of the
// export's type and the row of its name; the edible answer is asked only
// for the rows that want it.
void AplicaGeometriaImpressao(db::Connection& session, const std::vector<print::TRDprint*>& componentes,
                              const std::string& exportacao);

}  // namespace host
