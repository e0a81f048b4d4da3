// The host's database session handle: what a host creates and hands to the
// module's DBSync in place of the original's BDE handle. The host owns it; a
// TDatabase that attaches keeps a shared reference while attached.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <memory>
#include <string>

#include "platform/db/Backend.h"

namespace host {

// Which backend serves a session: the embedded database (the stand-in for the
// host's database that the tests and the demo use) or the host's real
// database through ODBC.
enum class Backend { Embedded, Odbc };

struct SessionHandle {
  std::shared_ptr<db::Connection> connection;
  // The database session that owns the handle; a TDatabase of another session
  // refuses it with "Database handle owned by a different session".
  std::string sessionName = "Default";
  Backend backend = Backend::Embedded;
};

}  // namespace host
#pragma GCC visibility pop
