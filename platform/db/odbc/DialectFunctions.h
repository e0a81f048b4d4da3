// The test road of the ODBC backend (OdbcOptions::translateDialect) runs the
// embedded dialect's SQLite text on an SQLite database behind the SQLite ODBC
// driver. That text calls the dialect's functions (ora_*), which live in this
// library: the driver loads this library as an SQLite extension at connect
// ("LoadExt="), and its entry point registers them for the connection being
// opened on this thread.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <string>

#include "platform/db/oracle/Functions.h"

namespace db::odbc {

// The file of this library, for the driver's LoadExt attribute.
std::string DialectExtensionPath();

// While alive, an SQLite database that the driver opens on this thread and
// loads the extension into gets the dialect's functions bound to `context`
// (which must outlive that database).
class DialectFunctionsScope {
public:
  explicit DialectFunctionsScope(oracle::SessionContext* context);
  ~DialectFunctionsScope();
  DialectFunctionsScope(const DialectFunctionsScope&) = delete;
  DialectFunctionsScope& operator=(const DialectFunctionsScope&) = delete;
  // True once the entry point ran for this scope.
  bool Loaded() const;
};

}  // namespace db::odbc
#pragma GCC visibility pop
