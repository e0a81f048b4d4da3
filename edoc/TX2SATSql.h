// The CF-e SAT coupon's queries: the coupon with its PDV's SAT manager and
// its client's address, the PDV's SAT manager alone, and the three tag
// queries of the CF-e text as tables of named columns, each ending with the
// column FIM, where the tag writer stops (columns after it only order rows).
#pragma once

#include "edoc/TX2NFCeSql.h"

namespace nf::edoc::sqlsat {

using sqlnfce::TColunaTag;
using sqlnfce::TConsultaTags;

// The header (parameter :ID_CUPOM).
extern const TConsultaTags Q_TagsSAT;
// The items, in the order they were inserted (parameter :ID_CUPOM).
extern const TConsultaTags Q_TagsSatItem;
// The payments: approved card receipts, typed receipts, then cash with the
// change (parameter :ID_CUPOM).
extern const TConsultaTags Q_TagsRecebCupom;

// The coupon, its PDV's SAT manager and the client's address (parameter
// :ID_CUPOM); the same text on both connections.
extern const char* const Q_PDV_CUPOM;
// The PDV's SAT manager, printer and print form (parameter :SEQUENCIAL_PDV).
extern const char* const Q_PARAMETRO_PDV;

}  // namespace nf::edoc::sqlsat
