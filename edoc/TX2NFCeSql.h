// The point-of-sale tag queries of the coupon's TX2 body, as tables of named
// columns: each query's columns in the order they are written, the last one
// the row key (never written), and the FROM / WHERE text they read. The SQL
// is built once from the table, an alias per column.
#pragma once
#include <string>
#include <vector>

namespace nf::edoc::sqlnfce {

struct TColunaTag {
  const char* nome;       // the alias: the TX2 field's name
  const char* expressao;  // Oracle SQL over the query's tables and parameters
};

struct TConsultaTags {
  const char* nome;  // the form's query
  std::vector<TColunaTag> colunas;
  const char* origem;  // "FROM ... WHERE ... [ORDER BY ...]"
  // The statement: SELECT <expression> <name>, ... <origem>.
  std::string Sql() const;
};

extern const TConsultaTags Q_TagsNFCe;
extern const TConsultaTags Q_TagsNFCe_Soma_Totais;
extern const TConsultaTags Q_TagsNFCeItem;
extern const TConsultaTags Q_ParteNFCe;
extern const TConsultaTags Q_TagsNFCeExtra;

extern const char* const Q_existeCST900_NFCe;
extern const char* const Q_Parametros_NFCe_DBE;
extern const char* const Q_NFCe;

}  // namespace nf::edoc::sqlnfce
