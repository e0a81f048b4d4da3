// The embedded backend: SQLite underneath, speaking the host database's
// Oracle dialect above (see platform/db/oracle/ for the translator).
#pragma once
#include <memory>
#include <string>

#include "platform/db/Backend.h"

namespace db::sqlite {

struct EmbeddedOptions {
  std::string path;              // database file; ":memory:" for a private in-memory one
  std::string userName = "KORVA";  // the session user (Oracle's USER)
};

// Opens (creating when missing) an embedded database. Each call gives a new
// session; sessions on one file share its data.
// Raises EOracleError (ORA-12154) when the file cannot be opened.
std::shared_ptr<Connection> OpenEmbedded(const EmbeddedOptions& options);

// Work counters of an embedded session (for tests and benchmarks): how many
// statement texts were translated and how many SQLite statements prepared.
// Raises core::EDatabaseError for a session of another backend.
struct EmbeddedCounters {
  int64_t translations = 0;
  int64_t prepares = 0;
};
EmbeddedCounters CountersOf(const Connection& session);

}  // namespace db::sqlite
