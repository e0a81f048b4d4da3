// The embedded session's transactions and savepoints, and what an anonymous
// block calls back: COMMIT and ROLLBACK inside it, host procedures (see the
// file comment of EmbeddedDatabase.cpp).
#include "platform/db/sqlite/EmbeddedConnection.h"

namespace db::sqlite::embedded {

// COMMIT and ROLLBACK inside a block (see the file comment).
void EmbeddedConnection::CommitWork() {
  ResetAll();
  Exec("COMMIT");
  DeleteTransactionRows();
  Reopen();
}

void EmbeddedConnection::RollbackWork() {
  ResetAll();
  Exec("ROLLBACK");
  DeleteTransactionRows();
  Reopen();
}

void EmbeddedConnection::CallProcedure(const std::string& name, const std::string& link, std::vector<core::Variant>& args) {
  Connection& target = link.empty() ? CurrentSession() : Link(link);
  const HostProcedure* proc = HostObjects::Instance().FindProcedure(name);
  if (!proc) throw EOracleError(6550, "ORA-06550: PLS-00201: identifier '" + name + "' must be declared");
  HostCall call{args, target};
  try {
    (*proc)(call);
  } catch (const EOracleError&) {
    throw;
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // What a package raises reaches the client as a database error.
    throw EOracleError(0, e.what());
  }
}

void EmbeddedConnection::StartTransaction() {
  if (inTransaction_) throw core::EDatabaseError("A transaction is already active");
  Exec("BEGIN");
  inTransaction_ = true;
}

// Called while a block runs (by a host object), they end the work as the
// block's own COMMIT and ROLLBACK do, and the block's savepoints go on.
void EmbeddedConnection::Commit() {
  if (!inTransaction_) return;
  Exec("COMMIT");
  inTransaction_ = false;
  DeleteTransactionRows();
  Reopen();
}

void EmbeddedConnection::Rollback() {
  if (!inTransaction_) return;
  ResetAll();
  Exec("ROLLBACK");
  inTransaction_ = false;
  DeleteTransactionRows();
  Reopen();
}

// After a COMMIT or ROLLBACK inside a block: the client's transaction and
// the savepoints of the statements still running begin again.
void EmbeddedConnection::Reopen() {
  if (inTransaction_) Exec("BEGIN");
  for (const auto& sp : savepoints_) Exec("SAVEPOINT " + sp);
}

// A statement of transaction control run often (a block's savepoint),
// prepared once.
void EmbeddedConnection::Control(const std::string& sql) {
  std::unique_ptr<Statement>& s = control_[sql];
  if (!s) {
    auto fresh = std::make_unique<Statement>();
    fresh->Prepare(db_, sql);
    s = std::move(fresh);
  }
  int rc = sqlite3_step(s->get());
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
    EOracleError e = OracleErrorOf(sqlite3_errmsg(db_), rc);
    sqlite3_reset(s->get());
    throw e;
  }
  sqlite3_reset(s->get());
}

void EmbeddedConnection::Exec(const std::string& sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string msg = err ? err : "";
    sqlite3_free(err);
    RaiseSqlite(db_, rc);
  }
}

// ON COMMIT DELETE ROWS: the session's rows end with its transaction.
void EmbeddedConnection::DeleteTransactionRows() {
  for (const auto& name : deleteRows_) Exec("DELETE FROM temp." + oracle::QuoteIdent(name));
}

}  // namespace db::sqlite::embedded
