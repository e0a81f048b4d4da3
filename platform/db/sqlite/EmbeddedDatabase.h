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
std::shared_ptr<Connection> OpenEmbedded(const EmbeddedOptions& options);

}  // namespace db::sqlite
