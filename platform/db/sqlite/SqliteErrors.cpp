// SQLite's error wording as Oracle's.
#include "platform/db/sqlite/SqliteErrors.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace db::sqlite {

namespace {

// Turns an SQLite failure into an EOracleError by trying message patterns from top to bottom, so
// the first match decides. Constraint and column messages carry names over into the Oracle text,
// and the result code counts only for busy or locked, after the wordings above it have failed to
// match. Upper folds the column name that goes into ORA-00904.
std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

EOracleError OracleErrorOf(const std::string& msg, int rc) {
  // atoi stops at the colon, so "ORA-01722: invalid number" gives code 1722.
  if (msg.rfind("ORA-", 0) == 0) return EOracleError(std::atoi(msg.c_str() + 4), msg);
  // Returns what follows the prefix, or an empty string when msg does not start with it; the
  // callers below read empty as no match.
  auto after = [&](const char* prefix) -> std::string {
    size_t n = std::strlen(prefix);
    return msg.rfind(prefix, 0) == 0 ? msg.substr(n) : std::string();
  };
  std::string rest;
  if (!(rest = after("UNIQUE constraint failed: ")).empty() ||
      !(rest = after("PRIMARY KEY constraint failed: ")).empty()) {
    // A duplicate key in this table means a sequence name is taken, hence a name clash instead of
    // ORA-00001.
    if (rest.rfind("ORA$SEQUENCES.", 0) == 0)
      return EOracleError(955, "ORA-00955: name is already used by an existing object");
    // "SCHEMA.TABLE.COLUMN[, ...]" -> the constraint as Oracle names it.
    std::string first = rest.substr(0, rest.find(','));
    return EOracleError(1, "ORA-00001: unique constraint (" + first + ") violated");
  }
  if (!(rest = after("NOT NULL constraint failed: ")).empty()) {
    // For S.T.C the first and last dots cut out the three parts, giving "S"."T"."C".
    size_t dot2 = rest.rfind('.');
    size_t dot1 = rest.find('.');
    std::string quoted = "\"" + rest.substr(0, dot1) + "\".\"" + rest.substr(dot1 + 1, dot2 - dot1 - 1) + "\".\"" +
                         rest.substr(dot2 + 1) + "\"";
    return EOracleError(1400, "ORA-01400: cannot insert NULL into (" + quoted + ")");
  }
  if (!(rest = after("CHECK constraint failed: ")).empty())
    return EOracleError(2290, "ORA-02290: check constraint (" + rest + ") violated");
  if (msg.rfind("no such table", 0) == 0 || msg.rfind("no such view", 0) == 0)
    return EOracleError(942, "ORA-00942: table or view does not exist");
  if (!(rest = after("no such column: ")).empty()) {
    // Drops any qualifier: t.nome becomes NOME.
    std::string col = rest.substr(rest.rfind('.') == std::string::npos ? 0 : rest.rfind('.') + 1);
    return EOracleError(904, "ORA-00904: \"" + Upper(col) + "\": invalid identifier");
  }
  if (msg.rfind("ambiguous column name", 0) == 0)
    return EOracleError(918, "ORA-00918: column ambiguously defined");
  if (msg.find("already exists") != std::string::npos)
    return EOracleError(955, "ORA-00955: name is already used by an existing object");
  if (msg.rfind("no such index", 0) == 0) return EOracleError(1418, "ORA-01418: specified index does not exist");
  if (msg.rfind("misuse of aggregate", 0) == 0 || msg.find("GROUP BY") != std::string::npos)
    return EOracleError(979, "ORA-00979: not a GROUP BY expression");
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
    return EOracleError(54, "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired");
  if (msg.find("syntax error") != std::string::npos)
    return EOracleError(900, "ORA-00900: invalid SQL statement (" + msg + ")");
  return EOracleError(0, msg);
}

}  // namespace db::sqlite
