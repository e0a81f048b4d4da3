// A scripted Connection for dataset tests that need no SQL engine: replies
// are looked up by the exact statement text, every call is logged, and a
// statement can be made to fail.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/db/Backend.h"

namespace dbtest {

struct Col {
  std::string name;
  db::TFieldType type;
  int size = 0;
};

inline db::StatementResult Rows(std::vector<Col> cols, std::vector<std::vector<core::Variant>> rows) {
  db::StatementResult r;
  for (auto& c : cols) {
    db::ColumnInfo ci;
    ci.name = c.name;
    ci.type = c.type;
    ci.size = c.size;
    r.columns.push_back(ci);
  }
  r.rows = std::move(rows);
  return r;
}

class FakeConnection : public db::Connection {
public:
  std::map<std::string, db::StatementResult> replies;
  std::map<std::string, std::string> failures;  // statement -> ORA message
  // Writes output binds; runs before the reply lookup when set.
  std::function<void(const std::string&, std::vector<db::Bind>&)> onExecute;
  std::vector<db::LogEntry> log;
  int64_t dmlRows = 1;
  bool inTransaction = false;

  using db::Connection::Execute;
  db::StatementResult Execute(const std::string& sql, std::vector<db::Bind>& binds) override {
    log.push_back({sql, binds});
    if (onExecute) onExecute(sql, binds);
    auto f = failures.find(sql);
    if (f != failures.end()) throw db::EOracleError(1, f->second);
    auto it = replies.find(sql);
    if (it != replies.end()) return it->second;
    db::StatementResult r;
    r.rowsAffected = dmlRows;
    return r;
  }
  void StartTransaction() override { inTransaction = true; }
  void Commit() override { inTransaction = false; }
  void Rollback() override { inTransaction = false; }
  bool InTransaction() const override { return inTransaction; }
  std::string UserName() const override { return "KORVA"; }
  const std::vector<db::LogEntry>& StatementLog() const override { return log; }
  void ClearStatementLog() override { log.clear(); }
};

}  // namespace dbtest
#pragma GCC visibility pop
