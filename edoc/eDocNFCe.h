// What the point of sale's files of the manager share: the host's
// point-of-sale connection and a query set up on it.
#pragma once
#include <string>

#include "platform/db/Query.h"

namespace nf::edoc {

// Global_Library's DBXConnection, registered and open; raises the host
// layer's "A conexão DBXConnection do Global_Library não está disponível..."
// otherwise (the module never creates it).
db::TDatabase& ConexaoPDV();
// `q` named and set up with `sql` on that connection.
void PreparaPDV(db::TQuery& q, const char* nome, const std::string& sql);

// The coupon's cancellation columns (state, key, number, dates, motive) of
// coupon `idCupom` in `q` ("Q_Cancelamento_NFCe"), open; the NFC-e and the
// CF-e cancellations read the same.
void abrirCancelamentoCupom(db::TQuery& q, double idCupom);

// The authority's XML out of the manager's reply: the CDATA opening marker
// removed where it stands, then the first "\\linedelimiter]]>" and the first
// "]]>".
std::string limparXMLRetorno(const std::string& xml);
// The accented letters of `value` (and "º", "ª") as plain ones: "á" "a",
// "Ç" "C", "Ë" "e", "º" ".".
std::string ReplaceCaracteres(const std::string& value);

}  // namespace nf::edoc
