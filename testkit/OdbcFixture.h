// The ODBC side of the tests: Debian's SQLite ODBC driver registered in an
// odbcinst.ini of the test process's own (ODBCSYSINI points at a private
// folder, so the machine's ODBC set-up is neither read nor changed), and
// connection strings for SQLite database files through it.
#pragma once
#include <string>

namespace testkit {

// The driver's name in the private odbcinst.ini ("NF SQLite3"). The first
// call writes the file and sets ODBCSYSINI for the process; it must come
// before any other ODBC call of the process.
const std::string& SqliteOdbcDriver();

// "DRIVER={NF SQLite3};Database=<path>" (registering the driver first).
std::string SqliteOdbcConnectionString(const std::string& path);

// A fresh database file name in the temporary folder (not created).
std::string TempDatabaseFile(const std::string& stem);

}  // namespace testkit
