// nfhost's choice of database.
#include "host/HostDatabase.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"
#include "platform/core/Text.h"
#include "platform/db/Database.h"
#include "platform/db/odbc/OdbcDatabase.h"
#include "platform/db/odbc/OdbcText.h"

namespace host {

// Turns the database setting into a HostDatabase value and, for ODBC, into an open session.
// ChosenHostDatabase picks the text and ParseHostDatabase decodes it; OpenHostOdbc then uses the
// connection string twice, for the session it returns and for the default connection factory.
std::string HostDatabase::Description() const {
  if (backend == Backend::Embedded) return "embedded database";
  return "ODBC data source \"" + db::odbc::MaskPassword(connectionString) + "\"";
}

std::string HostDatabase::ServerName() const {
  std::vector<db::odbc::Attribute> attrs = db::odbc::ParseConnectionString(connectionString);
  if (const auto* dsn = db::odbc::FindAttribute(attrs, "DSN")) return dsn->value;
  if (const auto* dbq = db::odbc::FindAttribute(attrs, "DBQ")) return dbq->value;
  return "";
}

HostDatabase ParseHostDatabase(const std::string& text) {
  std::string t = core::Trim(text);
  HostDatabase d;
  if (t == "embedded") return d;
  if (t.rfind("odbc:", 0) == 0) {
    std::string cs = core::Trim(t.substr(5));
    // The size test keeps a lone quote from counting as both ends. odbc:"DSN=KORVA" leaves
    // DSN=KORVA; odbc:"" leaves nothing and falls through to the error.
    if (cs.size() >= 2 && cs.front() == '"' && cs.back() == '"') cs = cs.substr(1, cs.size() - 2);
    if (!cs.empty()) {
      d.backend = Backend::Odbc;
      d.connectionString = cs;
      return d;
    }
  }
  throw core::EConvertError("Invalid database setting \"" + db::odbc::MaskPassword(t) +
                            "\": use embedded or odbc:\"DSN=...\"");
}

HostDatabase ChosenHostDatabase(const std::string& option) {
  if (!option.empty()) return ParseHostDatabase(option);
  std::string configured = core::Setting("NF_DATABASE", "database");
  if (configured.empty()) return {};
  return ParseHostDatabase(configured);
}

std::shared_ptr<db::Connection> OpenHostOdbc(const HostDatabase& database) {
  db::odbc::OdbcOptions o;
  o.connectionString = database.connectionString;
  auto session = db::odbc::OpenOdbc(o);
  std::string dataSource = database.connectionString;
  // Set only after the host's own session has opened, so a failed open leaves the default factory
  // as it was. The string is captured by value because the factory outlives this call; d.Params is
  // read at each connection.
  db::SetDefaultConnectionFactory([dataSource](db::TDatabase& d) {
    db::odbc::OdbcOptions own;
    own.connectionString = db::odbc::ConnectionString(dataSource, d.Params);
    return db::odbc::OpenOdbc(own);
  });
  return session;
}

}  // namespace host
