// The Oracle built-in functions and implicit conversions of the dialect, as
// SQLite functions named ora_* (the translator emits calls to them), and the
// format-model engines behind TO_CHAR, TO_DATE and TO_NUMBER.
//
// Errors are raised inside SQLite with the Oracle text ("ORA-01722: invalid
// number"); the connection turns a message that starts with "ORA-" back into
// EOracleError with that code.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Variant.h"

struct sqlite3;

namespace db::oracle {

// The session's NLS settings. The host's sessions are Brazilian: ","
// decimal, "." group, dates as DD/MM/YYYY, Portuguese month and day names.
struct Nls {
  char decimal = ',';
  char group = '.';
  std::string dateFormat = "DD/MM/YYYY";
};

// What the functions of one SQLite connection need from the session that
// owns it. Lives as long as the connection.
struct SessionContext {
  std::string user;
  Nls nls;
  std::map<std::string, double> currval;  // sequence -> last NEXTVAL of this session
  // Calls a registered host function; raises when it fails.
  std::function<core::Variant(const std::string&, std::vector<core::Variant>&)> callHost;
};

void RegisterFunctions(sqlite3* db, SessionContext* ctx);

// Format engines (raise EOracleError with the Oracle message on a bad model
// or a text that does not match it).
std::string FormatDate(double dt, const std::string& model);
double ParseDate(const std::string& text, const std::string& model);
std::string FormatNumber(double value, const std::string& model, const Nls& nls);
double ParseNumber(const std::string& text, const std::string& model, const Nls& nls);
// TO_CHAR(n) without a model: Oracle's shortest text ("0,5" reads ",5").
std::string NumberText(double value, const Nls& nls);
// The implicit text -> date conversion (NLS format, then the full
// date-and-time forms the module writes).
bool ImplicitDate(const std::string& text, const Nls& nls, double& out);

}  // namespace db::oracle
