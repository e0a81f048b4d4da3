// The demo of nfhost: the embedded database in a folder of the user's,
// created and seeded on first use and reused afterwards, and a report of
// what it holds.
//
// The database is built in "host.db.new" and renamed to "host.db" only when
// every schema file loaded and every seed row went in, so a failed first run
// leaves no half-built database behind to be reused.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/HostDatabase.h"

namespace host {

class ModuleSession;

// A file-system failure as nfhost tells it: the file, what failed and what
// to do.
std::string ErroDeArquivo(const std::filesystem::filesystem_error& e);

// 32 hexadecimal digits from the system's random source: the secrets a demo
// run makes for its local peers and keeps nowhere afterwards.
std::string SenhaDaExecucao();

// $XDG_DATA_HOME/notasfiscais, else ~/.local/share/notasfiscais.
// Raises core::Exception when neither variable is set.
std::string DefaultDataDirectory();

// The tables the schema files create, qualified ("KORVA.CONFIG_KORVA"), in
// file and statement order.
std::vector<std::string> SchemaTables();

struct DemoReport {
  std::string path;      // the database file; the data source on the host's database
  bool created = false;  // false when an existing database was reused
  bool hostDatabase = false;  // the host's own database, read only
  std::string sessionUser;
  std::vector<std::pair<std::string, int64_t>> tables;  // name, rows
  std::vector<std::string> notes;                       // seed rows left out, tables not read, and why
};

// The demo's session user (Oracle's USER).
inline constexpr const char* kDemoUser = "DEMO";

// Opens the database in `dataDir` (created with its parents, private to the
// user), building and seeding it when missing, and with `countRows` reads
// what it holds (the rows of every table).
DemoReport OpenDemoDatabase(const std::string& dataDir, bool countRows = true);
// The same report of the host's own database (`database` names it), read
// only: a table that cannot be read is a note.
DemoReport ReadHostDatabase(db::Connection& session, const HostDatabase& database);
// The report: the database and its session user, the tables and their rows
// (with `verbose`; else one line of totals), and the notes.
void PrintDemoReport(const DemoReport& report, std::ostream& out);  // verbose
void PrintDemoReport(const DemoReport& report, std::ostream& out, bool verbose);

// The module's road as a host drives it, on the database file `databasePath`:
// writes the session rows the module reads at DBSync, runs a ModuleSession
// (dlopen, DBSync with the host's session) traced to `out`, opens the invoice
// browser modally through Ex_F_NotasFiscais, and ends it (LibExit, unload).
// Each step is written to `out`; what an export raises is written too and
// the road goes on to LibExit. The dialog service and the modal host are the
// caller's (nfhost installs its console ones). Raises core::Exception when
// the module cannot be loaded or lacks an export.
struct ModuleRoadOptions {
  std::string databasePath;
  std::string modulePath;
  int company = 1;
  int language = 1;
  // The host's session and the backend that serves it; empty: the embedded
  // database at databasePath.
  std::shared_ptr<db::Connection> session{};
  Backend backend = Backend::Embedded;
  // The server the session rows name; databasePath when empty.
  std::string serverName{};
  // Runs after the invoice browser and before LibExit, on the running module
  // (the demo's print step); nothing when empty.
  std::function<void(ModuleSession& module, std::ostream& out)> afterBrowser{};
};
void RunModuleRoad(const ModuleRoadOptions& options, std::ostream& out);

// The demo's invoices: four outgoing invoices of company 1 with their NF-e
// (1001 in issue, its NF-e in typing; 1002 issued and authorised, with a
// change-history row and a correction letter; 1003 cancelled; 1000 in
// typing, charged by a boleto registered at PlugBoleto).
inline constexpr int kItemDemonstracao = 901;  // 1001's billing item, whose DIFAL the road computes
inline constexpr int kNotaDemonstracao = 1;  // the invoice the road sends (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL)
// The second invoice the road sends (number 1000, in typing): its receivable
// is charged by a boleto that the road registers at the demo's local
// PlugBoleto service.
inline constexpr int kNotaBoletoDemonstracao = 4;
inline constexpr int kTituloBoletoDemonstracao = 4001;

// The local document manager of the demo's road: a real HTTP server on
// 127.0.0.1 (the testkit's) that authorises what it receives, started with a
// password made for the run. Starting it points the demo company's manager
// settings (both the manager's and the events query's) at it, dates the
// demo's invoices today and puts the first one back in typing, so that every
// run can send it again. Lives as long as the object; the database file must
// be the embedded demo database. When the object goes, the password is
// cleared from the company's settings: the database keeps none.
// An outside document manager for the demo's road: its http:// address and
// the credentials of the demo company's group there.
struct OutsideManager {
  std::string url, grupo, usuario, senha;
};

class DemoDocumentManager {
public:
  explicit DemoDocumentManager(const std::string& databasePath);
  // The demo's road on the outside manager `outside`: no local one is
  // started; the company's settings are pointed at it with its credentials.
  // Raises core::Exception for an address that is not http://HOST[:PORT] or
  // missing credentials.
  DemoDocumentManager(const std::string& databasePath, const OutsideManager& outside);
  ~DemoDocumentManager();
  DemoDocumentManager(const DemoDocumentManager&) = delete;
  DemoDocumentManager& operator=(const DemoDocumentManager&) = delete;
  std::string BaseUrl() const;
  // The local manager leaves the demo's invoice in processing when it is
  // sent ("Lote em processamento"), so that the road's resolve authorises
  // it; nothing with an outside manager.
  void SendLeavesInProcessing();

private:
  struct Server;
  std::unique_ptr<Server> server_;
};

// What the demo's invoice became: its NF-e state and description, protocol
// and authorisation time, one line.
void PrintDemoInvoice(db::Connection& session, std::ostream& out);
// The DIFAL columns of the invoice's billing item as the road saved them.
void PrintDemoDifal(db::Connection& session, std::ostream& out);
// The boleto of the second invoice: its bank number, PlugBoleto id and slip
// row, one line.
void PrintDemoBoletos(db::Connection& session, std::ostream& out);

// The demo's own answers ("TEXT=BUTTON", nfhost's console answers), which
// walk the road when no person is at a terminal: in the browser tick "Em
// Emissão", "Emitida" and "Cancelada", run the list, pick the invoice in
// issue, compute and save its billing item's DIFAL in the item editor,
// open the manager for it and, in the manager, send it; then the same send
// for the invoice charged by a registered boleto. With `resolve` (the console
// demo on its local manager) each send is also resolved, which captures the
// first invoice's card sale.
std::vector<std::string> DemoAnswers(bool resolve = false);
// Whether `nfhost demo OPTIONS` walks its local manager (no --manager and no
// edoc_url setting).
bool DemoUsesLocalManager(const std::vector<std::string>& options);

// "nfhost demo [--data DIR] [--database SETTING] [--manager URL
// [--manager-group G] [--manager-user U] [--manager-password P]]
// [--verbose]": returns the process exit code. The outside manager and its
// credentials may also come from the settings edoc_url, edoc_grupo,
// edoc_usuario and edoc_senha (NF_EDOC_URL...). With a module path the demo then drives the module's road on the
// demo database, or on the host's database that the setting names
// (host/HostDatabase.h).
int DemoCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const std::string& modulePath = "");

}  // namespace host
