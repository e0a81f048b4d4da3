// Which database nfhost drives the module on: the embedded demo database in
// the data folder (the default), or the host's real database through an ODBC
// data source. Chosen with "--database", else with the setting NF_DATABASE
// (database= in notasfiscais.conf):
//   embedded
//   odbc:DSN=KORVA;UID=NFUSER;PWD=...        (double quotes around the string allowed)
//   odbc:DRIVER={Oracle 21 ODBC driver};DBQ=KORVAPRD;UID=NFUSER;PWD=...
// On the host's database nfhost creates nothing: no schema, no seed rows;
// it reads, and writes only what a host writes for the module (the session
// rows DBSync reads and deletes, the orders put under a key for a print).
#pragma once
#include <memory>
#include <string>

#include "platform/db/Backend.h"
#include "platform/db/SessionHandle.h"

namespace host {

struct HostDatabase {
  Backend backend = Backend::Embedded;
  std::string connectionString;  // Odbc: the ODBC connection string
  // For messages, the password masked: "ODBC data source "DSN=KORVA;PWD=********"".
  std::string Description() const;
  // The server the session rows name ("*BDE*SERVER NAME"): the data source's
  // DSN, else its DBQ; "" when it names neither.
  std::string ServerName() const;
};

// Reads a setting. Raises core::EConvertError
// "Invalid database setting "X": use embedded or odbc:"DSN=..."".
HostDatabase ParseHostDatabase(const std::string& text);

// `option` (the command line's) when not empty, else the configured setting,
// else the embedded database.
HostDatabase ChosenHostDatabase(const std::string& option);

// Opens the host's session on the ODBC data source and makes the same data
// source, completed from a database's parameter lines, the road of the
// module's own connections (db::SetDefaultConnectionFactory). Raises what
// the connection raises.
std::shared_ptr<db::Connection> OpenHostOdbc(const HostDatabase& database);

}  // namespace host
