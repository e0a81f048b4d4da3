// The field exits the item editors (billing, manual, return) share, each over
// the item row being edited: nothing is written outside an edit. Each editor
// keeps its own handlers, which call these with its fields and remembered
// values.
#pragma once
#include "platform/db/Query.h"

namespace nf::notas::saidas {

// An ad rem rate's exit: when the rate in `campoAliquota` differs from
// `anterior`, `campoValor` := the rate times the quantity in
// `campoQuantidade`; a positive rate is then remembered in `anterior` and
// `lembrada`, another one puts `anterior` back to 0.
void AdRem(db::TQuery& item, const char* campoAliquota, const char* campoQuantidade, const char* campoValor,
           double& anterior, double& lembrada);

// A PIS or COFINS base or rate exit: `valor` from the base and the rate (a
// value whose condition fails is left as it was). False when the row was not
// being edited.
bool ValorPisCofins(db::TQuery& item, const char* base, const char* aliquota, const char* valor, bool saiDaBase);

// The revenue nature's exit: the typed code of the item's PIS situation
// found in the natures' table fills its id and description; an empty or
// unknown code clears all three.
void NaturezaReceita(db::TQuery& item);

}  // namespace nf::notas::saidas
