// SQLite's error wording as the Oracle error the module would see
// ("no such table: X" -> "ORA-00942: table or view does not exist"). Shared
// by the embedded backend and by the ODBC backend when it runs the embedded
// dialect on an SQLite database.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <string>

#include "platform/db/Backend.h"

namespace db::sqlite {

// `message` is SQLite's text (sqlite3_errmsg); `resultCode` its primary
// result code (SQLITE_BUSY and SQLITE_LOCKED become ORA-00054). A message
// that already is an Oracle one ("ORA-01722: invalid number", raised by the
// dialect's functions) keeps its text and code. Anything unmapped keeps
// SQLite's text with code 0.
EOracleError OracleErrorOf(const std::string& message, int resultCode);

}  // namespace db::sqlite
#pragma GCC visibility pop
