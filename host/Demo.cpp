// The demo of nfhost: build, seed, reuse and report the embedded database,
// then drive the module as the host does.
#include "host/Demo.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "host/EmulationRuntime.h"
#include "host/ModuleSession.h"
#include "host/PrintCommand.h"
#include "host/SchemaLoader.h"
#include "platform/core/Exceptions.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/core/Variant.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"

namespace fs = std::filesystem;

namespace host {

namespace {

struct TableDef {
  std::string name;
  std::vector<std::string> columns;  // upper case
};

// Splits the body of a CREATE TABLE at top-level commas.
std::vector<std::string> SplitTopLevel(const std::string& body) {
  std::vector<std::string> out;
  std::string cur;
  int depth = 0;
  for (char c : body) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) {
      out.push_back(cur);
      cur.clear();
      continue;
    }
    cur += c;
  }
  if (!core::Trim(cur).empty()) out.push_back(cur);
  return out;
}

std::string StripComments(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "--") == 0) {
      while (i < text.size() && text[i] != '\n') ++i;
      out += '\n';
      continue;
    }
    if (text.compare(i, 2, "/*") == 0) {
      size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 1;
      out += ' ';
      continue;
    }
    out += text[i];
  }
  return out;
}

std::vector<TableDef> ReadSchemaTables() {
  std::vector<TableDef> out;
  fs::path dir = SchemaDirectory();
  std::vector<fs::path> files;
  if (fs::is_directory(dir))
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".sql") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    std::ifstream in(f);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = StripComments(ss.str());
    std::string upper = core::UpperCase(text);
    size_t pos = 0;
    while ((pos = upper.find("CREATE", pos)) != std::string::npos) {
      size_t p = pos + 6;
      auto word = [&](size_t& at) {
        while (at < upper.size() && std::isspace(static_cast<unsigned char>(upper[at]))) ++at;
        size_t b = at;
        while (at < upper.size() && !std::isspace(static_cast<unsigned char>(upper[at])) && upper[at] != '(') ++at;
        return upper.substr(b, at - b);
      };
      std::string w = word(p);
      if (w == "GLOBAL") {
        word(p);  // TEMPORARY
        w = word(p);
      }
      pos = p;
      if (w != "TABLE") continue;
      TableDef t;
      t.name = word(p);
      size_t open = upper.find('(', p);
      if (open == std::string::npos) break;
      int depth = 0;
      size_t close = open;
      for (; close < upper.size(); ++close) {
        if (upper[close] == '(') ++depth;
        if (upper[close] == ')' && --depth == 0) break;
      }
      for (const auto& item : SplitTopLevel(upper.substr(open + 1, close - open - 1))) {
        std::string trimmed = core::Trim(item);
        std::string col = trimmed.substr(0, trimmed.find_first_of(" \t\r\n"));
        if (col == "CONSTRAINT" || col == "PRIMARY" || col == "UNIQUE" || col == "FOREIGN" || col == "CHECK")
          continue;
        if (!col.empty()) t.columns.push_back(col);
      }
      out.push_back(std::move(t));
      pos = close;
    }
  }
  return out;
}

struct SeedRow {
  const char* table;
  std::vector<std::pair<std::string, core::Variant>> values;
};

// What the host would have in a fresh installation, enough for the module's
// start-up reads: the site configuration, the installation name, one company,
// the session user as an employee, and the session rows the host leaves
// for DBSync.
std::vector<SeedRow> SeedRows() {
  return {
      {"KORVA.CONFIG_KORVA",
       {{"ATIVA_LOG_AUDITORIA", 1}, {"CALCULO_FATURAMENTO", "METODO_B"}, {"METODO_PIS_COFINS", 1},
        {"CODIGO_PAIS_EMPRESA", 1058}, {"IMPRIME_DUPLICATA", 0}}},
      {"KORVA.PARAMETERS", {{"NAME", "Tramonta Demonstração"}}},
      {"KORVA_FIS.EMPRESA",
       {{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", "Frigorífico Demonstração Ltda"}, {"RAMO_ATIVIDADE", "FRIG"}}},
      {"KORVA_RH.FUNCIONARIO", {{"USERNAME", kDemoUser}, {"CTE_PERMITIR_FATURAR", 1}}},
      {"KORVA.KORVA_SESSION", {{"NAME", "*BDE*LANGUAGE"}, {"C_VALUE", "1"}, {"N_VALUE", 1}}},
      {"KORVA.KORVA_SESSION", {{"NAME", "*BDE*DEFAULT COMPANY"}, {"C_VALUE", "1"}, {"N_VALUE", 2}}},
  };
}

void Seed(db::Connection& session, const std::vector<TableDef>& tables, std::vector<std::string>& notes) {
  session.StartTransaction();
  core::ScopeGuard desfaz([&session] { session.Rollback(); });
  for (const SeedRow& row : SeedRows()) {
    const TableDef* def = nullptr;
    for (const auto& t : tables)
      if (t.name == row.table) def = &t;
    if (!def) {
      notes.push_back(std::string(row.table) + ": not seeded (no schema file creates it yet)");
      continue;
    }
    std::string cols, vals;
    std::vector<db::Bind> binds;
    for (const auto& [name, value] : row.values) {
      if (std::find(def->columns.begin(), def->columns.end(), name) == def->columns.end()) {
        notes.push_back(std::string(row.table) + "." + name + ": not seeded (no such column)");
        continue;
      }
      std::string p = "P" + std::to_string(binds.size() + 1);
      cols += (cols.empty() ? "" : ", ") + name;
      vals += (vals.empty() ? ":" : ", :") + p;
      db::Bind b;
      b.name = p;
      b.value = value;
      binds.push_back(std::move(b));
    }
    if (binds.empty()) continue;
    try {
      session.Execute("INSERT INTO " + std::string(row.table) + " (" + cols + ") VALUES (" + vals + ")", binds);
    } catch (const core::Exception& e) {
      throw core::Exception("Seeding " + std::string(row.table) + " failed: " + e.Message());
    }
  }
  session.Commit();
  desfaz.dismiss();
}

std::shared_ptr<db::Connection> OpenFile(const fs::path& path) {
  db::sqlite::EmbeddedOptions o;
  o.path = path.string();
  o.userName = kDemoUser;
  return db::sqlite::OpenEmbedded(o);
}

}  // namespace

std::string DefaultDataDirectory() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return (fs::path(xdg) / "notasfiscais").string();
  const char* home = std::getenv("HOME");
  if (home && *home) return (fs::path(home) / ".local" / "share" / "notasfiscais").string();
  throw core::Exception("Neither XDG_DATA_HOME nor HOME is set: give the data folder with --data DIR");
}

std::vector<std::string> SchemaTables() {
  std::vector<std::string> out;
  for (const auto& t : ReadSchemaTables()) out.push_back(t.name);
  return out;
}

DemoReport OpenDemoDatabase(const std::string& dataDir, bool countRows) {
  DemoReport report;
  fs::path dir(dataDir);
  if (!fs::exists(dir)) {
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
  }
  fs::path path = dir / "host.db";
  report.path = path.string();
  report.sessionUser = kDemoUser;
  std::vector<TableDef> tables = ReadSchemaTables();
  RegisterHostObjects();
  if (!fs::exists(path)) {
    fs::path building = dir / "host.db.new";
    fs::remove(building);
    {
      core::ScopeGuard removeOnFailure([&building] {
        std::error_code ec;
        fs::remove(building, ec);
      });
      auto session = OpenFile(building);
      LoadSchemas(*session, {});
      Seed(*session, tables, report.notes);
      removeOnFailure.dismiss();
    }
    fs::rename(building, path);
    report.created = true;
  }
  if (!countRows) return report;
  auto session = OpenFile(path);
  for (const auto& t : tables) {
    db::StatementResult r = session->Execute("SELECT COUNT(*) N FROM " + t.name);
    int64_t n = r.rows.empty() || r.rows[0].empty() ? 0 : r.rows[0][0].AsInt64();
    report.tables.emplace_back(t.name, n);
  }
  return report;
}

DemoReport ReadHostDatabase(db::Connection& session, const HostDatabase& database) {
  DemoReport report;
  report.path = database.Description();
  report.hostDatabase = true;
  report.sessionUser = session.UserName();
  for (const auto& t : ReadSchemaTables()) {
    try {
      db::StatementResult r = session.Execute("SELECT COUNT(*) N FROM " + t.name);
      int64_t n = r.rows.empty() || r.rows[0].empty() ? 0 : r.rows[0][0].AsInt64();
      report.tables.emplace_back(t.name, n);
    } catch (const core::Exception& e) {
      report.notes.push_back(t.name + ": not read (" + e.Message() + ")");
    }
  }
  return report;
}

void PrintDemoReport(const DemoReport& report, std::ostream& out) {
  out << "Database: " << report.path
      << (report.hostDatabase ? " (the host's database: nothing created)"
          : report.created    ? " (created and seeded)"
                              : " (reused)")
      << "\n";
  out << "Session user: " << report.sessionUser << "\n";
  size_t width = 5;
  for (const auto& [name, rows] : report.tables) width = std::max(width, name.size());
  out << std::left << std::setw(static_cast<int>(width)) << "Table" << "  Rows\n";
  for (const auto& [name, rows] : report.tables)
    out << std::left << std::setw(static_cast<int>(width)) << name << "  " << rows << "\n";
  for (const auto& n : report.notes) out << "Note: " << n << "\n";
}

int DemoCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const std::string& modulePath) {
  std::string dataDir, database;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--data" && i + 1 < args.size()) {
      dataDir = args[++i];
    } else if (args[i].rfind("--data=", 0) == 0) {
      dataDir = args[i].substr(7);
    } else if (args[i] == "--database" && i + 1 < args.size()) {
      database = args[++i];
    } else if (args[i].rfind("--database=", 0) == 0) {
      database = args[i].substr(11);
    } else {
      err << "usage: nfhost demo [--data DIR] [--database embedded|odbc:CONNECTION]\n";
      return 2;
    }
  }
  try {
    HostDatabase chosen = ChosenHostDatabase(database);
    if (chosen.backend == Backend::Odbc) {
      auto session = OpenHostOdbc(chosen);
      PrintDemoReport(ReadHostDatabase(*session, chosen), out);
      if (!modulePath.empty()) {
        out << "\n";
        ModuleRoadOptions road{"", modulePath};
        road.session = session;
        road.backend = Backend::Odbc;
        road.serverName = chosen.ServerName();
        road.afterBrowser = ImprimeDemonstracao;
        RunModuleRoad(road, out);
      }
      return 0;
    }
    if (dataDir.empty()) dataDir = DefaultDataDirectory();
    DemoReport report = OpenDemoDatabase(dataDir);
    PrintDemoReport(report, out);
    if (!modulePath.empty()) {
      out << "\n";
      ModuleRoadOptions road{report.path, modulePath};
      road.afterBrowser = ImprimeDemonstracao;
      RunModuleRoad(road, out);
    }
    return 0;
  } catch (const std::exception& e) {
    err << "nfhost demo: " << e.what() << "\n";
    return 1;
  }
}

// --- the module's road -------------------------------------------------------


namespace {

void ExecRoad(db::Connection& s, const std::string& sql, std::vector<db::Bind> binds) { s.Execute(sql, binds); }

db::Bind Value(const char* name, core::Variant v) {
  db::Bind b;
  b.name = name;
  b.value = std::move(v);
  return b;
}

}  // namespace

void RunModuleRoad(const ModuleRoadOptions& options, std::ostream& out) {
  RegisterHostObjects();
  emulation::RegisterRuntimeObjects();
  std::shared_ptr<db::Connection> session = options.session;
  if (!session) {
    db::sqlite::EmbeddedOptions eo;
    eo.path = options.databasePath;
    eo.userName = kDemoUser;
    session = db::sqlite::OpenEmbedded(eo);
  }

  // The host's own session: its company, and the parameter lines it leaves
  // for the module (read and deleted by DBSync).
  ExecRoad(*session, "BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:E); END;", {Value("E", options.company)});
  const std::pair<const char*, std::string> rows[] = {
      {"*BDE*SERVER NAME", options.serverName.empty() ? options.databasePath : options.serverName},
      {"*BDE*USER NAME", session->UserName()},
      {"*BDE*DEFAULT COMPANY", std::to_string(options.company)},
      {"*BDE*LANGUAGE", std::to_string(options.language)},
  };
  int order = 0;
  for (const auto& [name, value] : rows)
    ExecRoad(*session, "INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:N, :V, :O)",
         {Value("N", name), Value("V", value), Value("O", ++order)});
  out << "Session rows written: " << order << "\n";

  ModuleSession module(options.modulePath, session, &out, options.backend);
  db::StatementResult left = session->Execute("SELECT COUNT(*) FROM KORVA.KORVA_SESSION WHERE NAME LIKE '*BDE*%'");
  out << "   session rows left: " << left.rows[0][0].AsString() << "\n";
  auto exNotas = module.Export<void (*)(void*, bool)>("Ex_F_NotasFiscais");
  module.Step("Ex_F_NotasFiscais (modal)", [&] { exNotas(nullptr, true); });
  if (options.afterBrowser) options.afterBrowser(module, out);
}

}  // namespace host
