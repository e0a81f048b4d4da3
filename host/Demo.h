// The demo of nfhost: the embedded database in a folder of the user's,
// created and seeded on first use and reused afterwards, and a report of
// what it holds.
//
// The database is built in "host.db.new" and renamed to "host.db" only when
// every schema file loaded and every seed row went in, so a failed first run
// leaves no half-built database behind to be reused.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace host {

// $XDG_DATA_HOME/notasfiscais, else ~/.local/share/notasfiscais.
// Raises core::Exception when neither variable is set.
std::string DefaultDataDirectory();

// The tables the schema files create, qualified ("KORVA.CONFIG_KORVA"), in
// file and statement order.
std::vector<std::string> SchemaTables();

struct DemoReport {
  std::string path;      // the database file
  bool created = false;  // false when an existing database was reused
  std::string sessionUser;
  std::vector<std::pair<std::string, int64_t>> tables;  // name, rows
  std::vector<std::string> notes;                       // seed rows left out, and why
};

// The demo's session user (Oracle's USER).
inline constexpr const char* kDemoUser = "DEMO";

// Opens the database in `dataDir` (created with its parents, private to the
// user), building and seeding it when missing, and reads what it holds.
DemoReport RunDemo(const std::string& dataDir);
void PrintDemoReport(const DemoReport& report, std::ostream& out);

// "nfhost demo [--data DIR]": returns the process exit code.
int DemoCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace host
