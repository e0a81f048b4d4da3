// The database fixture of the tests.
#include "testkit/DbFixture.h"

#include <unistd.h>

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>

#include "host/SchemaLoader.h"
#include "platform/core/Exceptions.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"

namespace testkit {

namespace {

std::string TempDatabasePath() {
  static std::atomic<int> counter{0};
  std::filesystem::path dir = std::filesystem::temp_directory_path();
  return (dir / ("nf-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".db")).string();
}

// A raw SQLite connection, closed with its holder.
struct RawDb {
  explicit RawDb(const std::string& name) {
    if (sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr) !=
        SQLITE_OK) {
      std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
      sqlite3_close(db);
      throw core::EDatabaseError("Cannot open the test database " + name + ": " + msg);
    }
  }
  ~RawDb() { sqlite3_close(db); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;
  sqlite3* db = nullptr;
};

// An in-memory database that more than one connection of the process can
// open by name (it lasts while one of them is open).
std::string SharedMemoryName(const std::string& tag) {
  static std::atomic<int> counter{0};
  return "file:nf-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
         "?mode=memory&cache=shared";
}

// The host's schemas, loaded once per test process for each set a fixture
// asks for: running their DDL through the dialect is most of a fixture's
// cost, copying the result is not. The template's raw connection keeps it
// alive until the process ends.
struct SchemaTemplate {
  std::string name;
  std::unique_ptr<RawDb> keeper;
};

const SchemaTemplate& TemplateFor(const DbFixtureOptions& options) {
  static std::mutex lock;
  static std::map<std::string, SchemaTemplate> templates;
  std::string key = options.userName + "|";
  if (options.loadAllSchemas) key += "*";
  else
    for (const auto& s : options.schemas) key += s + ",";
  std::lock_guard<std::mutex> hold(lock);
  auto it = templates.find(key);
  if (it != templates.end()) return it->second;
  SchemaTemplate t;
  t.name = SharedMemoryName("template");
  t.keeper = std::make_unique<RawDb>(t.name);
  {
    db::sqlite::EmbeddedOptions eo;
    eo.path = t.name;
    eo.userName = options.userName;
    eo.statementLog.enabled = false;
    auto session = db::sqlite::OpenEmbedded(eo);
    if (options.loadAllSchemas) host::LoadSchemas(*session, {});
    else host::LoadSchemas(*session, options.schemas);
  }
  return templates.emplace(key, std::move(t)).first->second;
}

// Copies the whole of database `from` over database `into`.
void CopyDatabase(sqlite3* from, sqlite3* into) {
  sqlite3_backup* b = sqlite3_backup_init(into, "main", from, "main");
  if (!b) throw core::EDatabaseError(std::string("Cannot copy the schema template: ") + sqlite3_errmsg(into));
  const int step = sqlite3_backup_step(b, -1);
  const int rc = sqlite3_backup_finish(b);
  if (step != SQLITE_DONE || rc != SQLITE_OK)
    throw core::EDatabaseError(std::string("Cannot copy the schema template: ") + sqlite3_errmsg(into));
}

}  // namespace

DbFixture::DbFixture(const DbFixtureOptions& options) : options_(options) {
  path_ = options.useFile ? TempDatabasePath() : std::string();
  if (!path_.empty()) std::filesystem::remove(path_);
  host::RegisterHostObjects();
  db::sqlite::EmbeddedOptions eo;
  eo.path = path_.empty() ? ":memory:" : path_;
  eo.userName = options.userName;
  eo.statementLog.enabled = true;  // tests read what the module sent
  if (options.loadAllSchemas || !options.schemas.empty()) {
    // The test's database starts as a copy of the loaded schemas; the
    // session opens on it afterwards, so it finds them as on a database
    // file made earlier (its temporary tables included).
    const SchemaTemplate& t = TemplateFor(options);
    if (path_.empty()) eo.path = SharedMemoryName("test");
    RawDb copy(eo.path);
    CopyDatabase(t.keeper->db, copy.db);
    session_ = db::sqlite::OpenEmbedded(eo);
  } else {
    session_ = db::sqlite::OpenEmbedded(eo);
  }
  handle_ = std::make_shared<host::SessionHandle>();
  handle_->connection = session_;
  database_ = std::make_unique<db::TDatabase>("Data_Base");
  database_->Name = "Database1";
  database_->DriverName = "ORACLE";
  database_->SetHandle(handle_);
  ClearLog();
}

DbFixture::~DbFixture() {
  database_.reset();
  handle_.reset();
  session_.reset();
  if (!path_.empty()) {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
}

std::shared_ptr<db::Connection> DbFixture::OpenSecondSession() {
  if (path_.empty()) throw core::EDatabaseError("A second session needs a database file (useFile)");
  db::sqlite::EmbeddedOptions eo;
  eo.path = path_;
  eo.userName = options_.userName;
  eo.statementLog.enabled = true;
  return db::sqlite::OpenEmbedded(eo);
}

void DbFixture::Seed(const std::string& table, const std::vector<Row>& rows) {
  KeepTestLog();
  for (const Row& row : rows) {
    std::string cols, vals;
    std::vector<db::Bind> binds;
    int i = 0;
    for (const auto& [name, value] : row) {
      if (i) {
        cols += ", ";
        vals += ", ";
      }
      std::string p = "P" + std::to_string(++i);
      cols += name;
      vals += ":" + p;
      db::Bind b;
      b.name = p;
      b.value = value.IsEmpty() ? core::Variant::Null() : value;
      binds.push_back(std::move(b));
    }
    session_->Execute("INSERT INTO " + table + " (" + cols + ") VALUES (" + vals + ")", binds);
  }
  session_->ClearStatementLog();
}

void DbFixture::ExecAll(const std::vector<std::string>& statements) {
  KeepTestLog();
  for (const auto& s : statements) {
    session_->Execute(s);
  }
  session_->ClearStatementLog();
}

void DbFixture::Exec(const std::string& statement, std::vector<db::Bind> binds) {
  KeepTestLog();
  session_->Execute(statement, binds);
  session_->ClearStatementLog();
}

core::Variant DbFixture::Scalar(const std::string& sql, std::vector<db::Bind> binds) {
  KeepTestLog();
  db::StatementResult r = session_->Execute(sql, binds);
  session_->ClearStatementLog();
  if (r.rows.empty() || r.rows[0].empty()) return core::Variant::Null();
  return r.rows[0][0];
}

void DbFixture::KeepTestLog() {
  const auto& current = session_->StatementLog();
  kept_.insert(kept_.end(), current.begin(), current.end());
  session_->ClearStatementLog();
}

std::vector<db::LogEntry> DbFixture::StatementLog() const {
  std::vector<db::LogEntry> out = kept_;
  const auto& current = session_->StatementLog();
  out.insert(out.end(), current.begin(), current.end());
  return out;
}

void DbFixture::ClearLog() {
  kept_.clear();
  session_->ClearStatementLog();
}

int64_t DbFixture::Count(const std::string& table) {
  return Scalar("SELECT COUNT(*) FROM " + table).AsInt64();
}

std::vector<std::string> DbFixture::LoggedSql() const {
  std::vector<std::string> out;
  for (const auto& e : StatementLog()) out.push_back(e.sql);
  return out;
}

}  // namespace testkit
