// The production backend: the host's real database (Oracle) through unixODBC
// and the ODBC driver the site installed, behind the same Connection as the
// embedded database.
//
// Statements go to the database as the module wrote them; only the named
// binds (":name") become ODBC parameter markers. Values travel with the
// dataset layer's types: whole numbers as 64-bit integers, other numbers as
// doubles, a NUMBER that does not fit a 64-bit integer as its exact decimal
// text, DATE with its time (to the second), CLOB and BLOB values streamed in
// pieces, '' and unset binds as NULL. OUT and IN OUT binds of anonymous
// blocks come back into the caller's binds.
//
// Transactions: the connection runs in autocommit, so outside
// StartTransaction each statement takes effect on its own; StartTransaction
// turns autocommit off until Commit or Rollback.
//
// Errors the database reports raise EOracleError with the ORA number found
// in the driver's diagnostics (0 when there is none) and the text from
// "ORA-" on. The password of the connection string is never logged nor put
// in a message.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <memory>
#include <string>

#include "platform/core/StringList.h"
#include "platform/db/Backend.h"
#include "platform/db/StatementLog.h"

namespace db::odbc {

struct OdbcOptions {
  // An ODBC connection string naming a data source ("DSN=KORVA;UID=...") or
  // a driver registered with odbcinst ("DRIVER={Oracle 21 ODBC driver};
  // DBQ=...").
  std::string connectionString;
  // The session user (Oracle's USER); empty: asked of the database once at
  // connect ("SELECT USER FROM DUAL").
  std::string userName{};
  // The backend's test road: each statement first goes through the embedded
  // dialect translator (platform/db/oracle/), anonymous blocks run in its
  // interpreter, and the dialect's functions are loaded into the database.
  // Only for an SQLite database behind the SQLite ODBC driver
  // (libsqlite3odbc), never for the host's database. The session user is
  // then `userName`, "KORVA" when empty.
  bool translateDialect = false;
  // The statement log (platform/db/StatementLog.h): off unless asked for.
  StatementLogOptions statementLog = StatementLogFromSettings();
};

// Connects. Raises EOracleError with the driver's message (the password
// masked) when the connection fails, and core::EDatabaseError naming the
// driver when the connection string names a driver that odbcinst does not
// know.
std::shared_ptr<Connection> OpenOdbc(const OdbcOptions& options);

// The connection string for a connection of the module's own: the data
// source the host was set up with (`dataSource`, a connection string as in
// OdbcOptions), completed from a TDatabase's parameter lines where it says
// nothing: "SERVER NAME" gives DBQ (only beside DRIVER=; a DSN names its own
// server), "USER NAME" gives UID, "PASSWORD" gives PWD. What the data source
// sets wins. Other lines (the BDE driver's options, "DEFAULT COMPANY") have no
// ODBC counterpart and are left out. Values holding ';' are braced; raises
// core::EDatabaseError for a value an ODBC connection string cannot carry.
std::string ConnectionString(const std::string& dataSource, const core::TStringList& params);

// `text` with the value of every PWD= attribute as "********" (for messages
// and logs that show a connection string).
std::string MaskPassword(const std::string& text);

}  // namespace db::odbc
#pragma GCC visibility pop
