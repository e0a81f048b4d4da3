// The marker comment lines behind which the browse lists, editors and search
// dialogs write their WHERE and ORDER BY clauses, and the title-click sort
// that rewrites what follows the ORDER BY marker.
//
// Only field names of the dataset itself ever reach the SQL text, always
// between double quotes (an inner double quote doubled); values are bound.
#pragma once
#include <string>

#include "platform/core/StringList.h"

namespace db {
class TQuery;
class TSQLStrings;
}  // namespace db

namespace nf {

inline constexpr const char* kClausulaWhere = "/* Clausula WHERE */";
inline constexpr const char* kClausulaOrderBy = "/* Clausula ORDER BY */";

// "NOME" for NOME; a double quote inside is doubled.
std::string CampoEntreAspas(const std::string& campo);

// Index of the last line holding `texto`; -1 when none does.
int UltimaLinhaCom(const core::TStringList& linhas, const std::string& texto);

// How the title-click sort treats a text without the ORDER BY marker.
enum class MarcadorWhere {
  SeFaltarOrderBy,  // editor: add the WHERE marker when the ORDER BY one is missing
  SeFaltarWhere     // browse: add it when the text has no WHERE marker
};

// Rewrites the ORDER BY part of the query's SQL (the last ORDER BY marker
// and every line after it) as "ORDER BY <field>" plus `direcao` when given,
// and reopens the query. The hour-glass cursor shows meanwhile and the
// previous cursor comes back also after a failure, which reaches the caller.
void OrdenaPorCampo(db::TQuery& query, const std::string& campo, MarcadorWhere regra,
                    const std::string& direcao = "");

}  // namespace nf
