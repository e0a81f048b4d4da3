// The embedded backend: SQLite underneath, speaking the host database's
// Oracle dialect above (see platform/db/oracle/ for the translator and the
// PL/SQL interpreter).
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <memory>
#include <string>

#include "platform/db/Backend.h"
#include "platform/db/StatementLog.h"

namespace db::sqlite {

struct EmbeddedOptions {
  std::string path;              // database file; ":memory:" for a private in-memory one
  std::string userName = "KORVA";  // the session user (Oracle's USER)
  StatementLogOptions statementLog = StatementLogFromSettings();
};

// Opens (creating when missing) an embedded database. Each call gives a new
// session; sessions on one file share its data.
//
// Language settings. A new session starts with the Brazilian settings the
// host's sessions work with: NLS_NUMERIC_CHARACTERS ',.', NLS_DATE_FORMAT
// 'DD/MM/YYYY', NLS_DATE_LANGUAGE 'BRAZILIAN PORTUGUESE', NLS_CURRENCY 'R$'
// (text sorts and compares in binary order, as NLS_SORT and NLS_COMP BINARY
// do); ALTER SESSION SET changes them for the session, and the emulated
// KORVA.SET_NLS_PARAMETERS sets these same values again. Why: the
// module hands numbers and dates to the database as text in its own pt-BR
// formatting and lets the database convert them ("1234,5" and "17/12/2026"
// into the key-list table), on the shared session and on the sessions it
// opens and prepares with KORVA.SET_NLS_PARAMETERS alike; that only works
// with ',' as the decimal character and day-first dates. Where the module
// wants '.' as the decimal character from the database (the traceability
// weights formatted as "9G990D000"), its statement says so with the NLS
// argument of TO_CHAR (NLS_NUMERIC_CHARACTERS = '.,').
//
// An anonymous block runs as one statement: when an exception leaves it,
// nothing it did stays, except what a COMMIT inside it committed. A COMMIT
// (or ROLLBACK) inside a block ends the session's whole work, the client's
// pending work included, as on the host's database; the client's
// transaction stays open (InTransaction() is still true) and its later
// Commit or Rollback covers the work done after the block's COMMIT.
// Raises EOracleError (ORA-12154) when the file cannot be opened.
std::shared_ptr<Connection> OpenEmbedded(const EmbeddedOptions& options);

// The far end of the database link `link` ("MASTER") of an embedded
// session: a session that reads and writes the link's side of the database
// (tables, views and sequences stored as "SCHEMA.NAME@MASTER", which
// "X@MASTER" names from the local side), in the local session's
// transaction, with package state of its own. Load schemas into it to create
// that side (host::LoadSchemas); a link is known once the remote session
// exists. The result lives as long as `local`.
// Raises core::EDatabaseError for a session of another backend.
Connection& RemoteSession(Connection& local, const std::string& link);

// Work counters of an embedded session (for tests and benchmarks): how many
// statement texts were translated and how many SQLite statements prepared,
// and how many rows the statements stepped through in full scans of a table
// or an index (rows found through an index search are not counted, so a
// statement that reads only what its index range holds adds nothing here).
// Raises core::EDatabaseError for a session of another backend.
struct EmbeddedCounters {
  int64_t translations = 0;
  int64_t prepares = 0;
  int64_t fullScanSteps = 0;
};
EmbeddedCounters CountersOf(const Connection& session);

}  // namespace db::sqlite
#pragma GCC visibility pop
