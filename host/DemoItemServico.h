// The manual item step of the demo's road: invoice 998, a manual invoice in
// issue with one manual item, is opened from the browser ("#5", "&Altera"),
// its item from the manual tab's "&Modifica" in the manual item editor, and
// saved there ("&Grava") and in the header editor. The item's save copies
// its NF-e ICMS rate into ICMS and its PIS situation into COFINS, which the
// seed leaves apart so that the save shows.
#pragma once
#include <string>
#include <vector>

#include "platform/db/Backend.h"

namespace host {

inline constexpr int kNotaAvulsaDemonstracao = 9;     // SEQUENCIAL_NOTA_SAIDA of invoice 998
inline constexpr int kItemAvulsoDemonstracao = 909;  // its manual item (SEQUENCIAL_ITEM_NOTA_SERVICO)

// The step's answers added to the demo's: the browser opens invoice 998
// before it closes, and the manual item editor saves.
void AcrescentaItemServico(std::vector<std::string>& respostas);

// Every run starts from the same manual invoice: dated today (the browser
// lists today's invoices), its item with the ICMS and COFINS the save
// rewrites put back as seeded.
void PreparaItemServico(db::Connection& session);

}  // namespace host
