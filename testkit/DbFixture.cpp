// The database fixture of the tests.
#include "testkit/DbFixture.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>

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

}  // namespace

DbFixture::DbFixture(const DbFixtureOptions& options) : options_(options) {
  path_ = options.useFile ? TempDatabasePath() : std::string();
  if (!path_.empty()) std::filesystem::remove(path_);
  db::sqlite::EmbeddedOptions eo;
  eo.path = path_.empty() ? ":memory:" : path_;
  eo.userName = options.userName;
  eo.statementLog.enabled = true;  // tests read what the module sent
  session_ = db::sqlite::OpenEmbedded(eo);
  host::RegisterHostObjects();
  if (options.loadAllSchemas) host::LoadSchemas(*session_, {});
  else if (!options.schemas.empty()) host::LoadSchemas(*session_, options.schemas);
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
