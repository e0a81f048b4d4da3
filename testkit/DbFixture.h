// The database fixture of the tests: a fresh embedded database per test with
// the host's schemas a test names, the host's emulated objects registered,
// rows seeded in one call, the host session handle and a TDatabase
// "Data_Base" attached to it, and the statement log.
//
// Ownership: DbFixture owns the session, the handle and the TDatabase; they
// live until the fixture is destroyed (a temporary database file is removed
// then). Seeding goes through the same Oracle dialect as the module and is
// cleared from the statement log, so a test's log starts with its own
// statements.
//
// The schemas are loaded once per test process for each set of schemas (and
// session user) that fixtures ask for, into a template database; each
// fixture's database starts as a copy of it (SQLite's backup), so a test
// pays for a copy, not for running the schema files again.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Variant.h"
#include "platform/db/Backend.h"
#include "platform/db/Database.h"
#include "platform/db/SessionHandle.h"

namespace testkit {

// One row to seed: column name and value, in column order.
using Row = std::vector<std::pair<std::string, core::Variant>>;

struct DbFixtureOptions {
  std::vector<std::string> schemas;  // e.g. {"KORVA", "KORVA_NFE"}; empty loads none
  bool loadAllSchemas = false;       // every schema file instead
  bool useFile = false;              // a temporary file instead of ":memory:"
  std::string userName = "KORVA";    // the session user
};

class DbFixture {
public:
  explicit DbFixture(const DbFixtureOptions& options = {});
  ~DbFixture();
  DbFixture(const DbFixture&) = delete;
  DbFixture& operator=(const DbFixture&) = delete;

  db::Connection& Session() { return *session_; }
  std::shared_ptr<db::Connection> SharedSession() { return session_; }
  std::shared_ptr<host::SessionHandle> Handle() { return handle_; }
  db::TDatabase& Database() { return *database_; }
  // The database file ("" for an in-memory database).
  const std::string& Path() const { return path_; }
  // Another session on the same file (useFile only).
  std::shared_ptr<db::Connection> OpenSecondSession();

  // INSERT INTO table (columns) VALUES (...) per row, values bound.
  void Seed(const std::string& table, const std::vector<Row>& rows);
  // Runs statements as written (DDL, INSERT lists).
  void ExecAll(const std::vector<std::string>& statements);
  void Exec(const std::string& statement, std::vector<db::Bind> binds = {});
  // The first column of the first row; Null when there is no row.
  core::Variant Scalar(const std::string& sql, std::vector<db::Bind> binds = {});
  int64_t Count(const std::string& table);

  // The statements the test ran through the session (the fixture's own
  // seeding and reads are left out), oldest first.
  std::vector<db::LogEntry> StatementLog() const;
  std::vector<std::string> LoggedSql() const;
  void ClearLog();

private:
  void KeepTestLog();  // moves the session's entries aside before the fixture runs its own
  std::vector<db::LogEntry> kept_;
  std::string path_;
  std::shared_ptr<db::Connection> session_;
  std::shared_ptr<host::SessionHandle> handle_;
  std::unique_ptr<db::TDatabase> database_;
  DbFixtureOptions options_;
};

// A GoogleTest fixture with a DbFixture per test; override Options().
class DbTest : public ::testing::Test {
protected:
  virtual DbFixtureOptions Options() const { return {}; }
  void SetUp() override { fx = std::make_unique<DbFixture>(Options()); }
  void TearDown() override { fx.reset(); }
  std::unique_ptr<DbFixture> fx;
};

}  // namespace testkit
