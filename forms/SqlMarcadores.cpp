// Marker lines and the title-click sort.
#include "forms/SqlMarcadores.h"

#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"

namespace nf {

// Re-sorts a query by editing its text in whole lines found through markers, without parsing the
// SQL. UltimaLinhaCom searches from the end, so a marker text inside an earlier line is passed
// over, and gives -1 when there is none. OrdenaPorCampo cuts the text at the ORDER BY marker,
// appends the new order and reopens the query. CampoEntreAspas doubles inner quotes, so A"B
// becomes "A""B" and stays one identifier.
std::string CampoEntreAspas(const std::string& campo) {
  return "\"" + core::StringReplace(campo, "\"", "\"\"") + "\"";
}

int UltimaLinhaCom(const core::TStringList& linhas, const std::string& texto) {
  for (int i = linhas.Count() - 1; i >= 0; --i)
    if (linhas[i].find(texto) != std::string::npos) return i;
  return -1;
}

void OrdenaPorCampo(db::TQuery& query, const std::string& campo, MarcadorWhere regra,
                    const std::string& direcao) {
  int anterior = ui::Screen()->Cursor;
  ui::Screen()->Cursor = ui::crHourGlass;
  core::ScopeGuard restauraCursor([anterior] { ui::Screen()->Cursor = anterior; });
  core::TStringList linhas = query.SQL.Lines();
  int order = UltimaLinhaCom(linhas, kClausulaOrderBy);
  bool semWhere = regra == MarcadorWhere::SeFaltarOrderBy
                      ? order < 0
                      : UltimaLinhaCom(linhas, kClausulaWhere) < 0;
  // Removes the marker and all lines after it, so an earlier ORDER BY goes too, while a search's
  // WHERE line before it stays.
  if (order >= 0)
    while (linhas.Count() > order) linhas.Delete(linhas.Count() - 1);
  if (semWhere) linhas.Add(kClausulaWhere);
  linhas.Add(kClausulaOrderBy);
  linhas.Add("ORDER BY " + CampoEntreAspas(campo) + (direcao.empty() ? "" : " " + direcao));
  query.Close();
  query.SQL.Assign(linhas);
  query.Open();
}

}  // namespace nf
