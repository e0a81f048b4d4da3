// The embedded backend's Connection: one SQLite connection per session, the
// Oracle dialect translated in front of it (platform/db/oracle/).
//
// Costs: a statement text is translated once per session and per
// combination of its binds' types (which decide Oracle's conversions), and
// its prepared SQLite statements are kept and reused, so a repeated
// statement pays for binding, stepping and value conversion only. DDL
// empties both caches (translations depend on the catalog's column types).
//
// Transactions:
//   autocommit --StartTransaction [BEGIN]--> explicit
//   explicit --Commit [COMMIT] / Rollback [ROLLBACK]--> autocommit
// A single SQLite statement is atomic on its own (a failed one leaves the
// transaction as it was); steps that run several statements (anonymous
// blocks, DDL with more than one step) run under a savepoint, so a failure
// undoes exactly that statement, in or out of an explicit transaction.
//
// COMMIT or ROLLBACK inside an anonymous block ends the session's whole
// work, as on the host's database (the client's pending work included), but
// not the client's transaction: in explicit mode a new SQLite transaction
// begins at once, so InTransaction() stays true and the client's later
// Commit or Rollback covers exactly the work done after the block's COMMIT.
// The savepoints of the statements still running are set again, so a later
// failure in the block undoes only what followed its COMMIT.
//
// Database links: the far end of link L is a LinkedSession on the same
// SQLite connection whose statements resolve names to "SCHEMA.NAME@L"
// (scope_ holds L while it runs). Its work shares the local transaction.
//
// The statement log keeps what the client sent: statements that blocks and
// host objects run on the session's behalf are not logged.
#include "platform/db/sqlite/EmbeddedConnection.h"

namespace db::sqlite {

namespace embedded {

EmbeddedConnection::EmbeddedConnection(const EmbeddedOptions& o) : logOptions_(o.statementLog), log_(o.statementLog) {
  int rc = sqlite3_open_v2(o.path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    throw EOracleError(12154, "ORA-12154: could not open the database \"" + o.path + "\": " + msg);
  }
  sqlite3_extended_result_codes(db_, 0);
  // A double-quoted name that matches nothing must fail, not become a string.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  ctx_.user = Upper(o.userName);
  ctx_.callHost = [this](const std::string& name, std::vector<core::Variant>& args) {
    size_t at = name.find('@');
    std::string fn = name.substr(0, at);
    Connection& target = at == std::string::npos ? CurrentSession() : Link(name.substr(at + 1));
    const HostFunction* f = HostObjects::Instance().FindFunction(fn);
    if (!f) throw EOracleError(904, "ORA-00904: \"" + fn + "\": invalid identifier");
    HostCall call{args, target};
    return (*f)(call);
  };
  ctx_.nextval = [this](const std::string& name) { return TakeNextVal(name); };
  oracle::RegisterFunctions(db_, &ctx_);
  sqlite3_create_function_v2(db_, "ora_nextval", 1, SQLITE_UTF8, this, &NextVal, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db_, "ora_currval", 1, SQLITE_UTF8, this, &CurrVal, nullptr, nullptr, nullptr);
  Exec("PRAGMA case_sensitive_like = ON");  // Oracle's LIKE tells case apart
  if (o.path != ":memory:" && !o.path.empty()) Exec("PRAGMA journal_mode = WAL");
  Exec("CREATE TABLE IF NOT EXISTS \"DUAL\" (\"DUMMY\" VARCHAR2(1))");
  Exec("INSERT INTO \"DUAL\" SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM \"DUAL\")");
  Exec("CREATE TABLE IF NOT EXISTS \"ORA$SEQUENCES\" (NAME TEXT PRIMARY KEY, LAST_VALUE INTEGER NOT NULL, "
       "INCREMENT_BY INTEGER NOT NULL, MIN_VALUE NUMERIC NOT NULL DEFAULT -999999999999999999999999999, "
       "MAX_VALUE NUMERIC NOT NULL DEFAULT 9999999999999999999999999999)");
  // Files made before sequences kept their bounds.
  if (!HasColumn("ORA$SEQUENCES", "MAX_VALUE")) {
    Exec("ALTER TABLE \"ORA$SEQUENCES\" ADD COLUMN MIN_VALUE NUMERIC NOT NULL DEFAULT -999999999999999999999999999");
    Exec("ALTER TABLE \"ORA$SEQUENCES\" ADD COLUMN MAX_VALUE NUMERIC NOT NULL DEFAULT 9999999999999999999999999999");
  }
  Exec("CREATE TABLE IF NOT EXISTS \"ORA$VIEW_COLUMNS\" (VIEW_NAME TEXT NOT NULL, COLUMN_NAME TEXT NOT NULL, "
       "DECLARED_TYPE TEXT NOT NULL)");
  Exec("CREATE TABLE IF NOT EXISTS \"ORA$TEMPORARY_TABLES\" (NAME TEXT PRIMARY KEY, DELETE_ROWS INTEGER NOT NULL, "
       "DDL TEXT NOT NULL)");
  Exec(oracle::kKeyColumnsDdl);
  EnsureTemporaryTables();
}

EmbeddedConnection::~EmbeddedConnection() {
  HostObjects::Instance().ForgetSession(*this);
  for (auto& [name, link] : links_) HostObjects::Instance().ForgetSession(*link);
  links_.clear();
  lastEntry_ = nullptr;
  cache_.clear();
  control_.clear();
  nextval_.reset();
  if (db_) sqlite3_close_v2(db_);
}

// The session at the far end of `link` (upper case), created on first use.
LinkedSession& EmbeddedConnection::Link(const std::string& link) {
  auto it = links_.find(link);
  if (it != links_.end()) return *it->second;
  if (!LinkExists(link)) throw EOracleError(2019, "ORA-02019: connection description for remote database not found");
  return *links_.emplace(link, std::make_unique<LinkedSession>(*this, link, logOptions_)).first->second;
}

LinkedSession& EmbeddedConnection::DeclareLink(const std::string& link) {
  auto it = links_.find(link);
  if (it != links_.end()) return *it->second;
  return *links_.emplace(link, std::make_unique<LinkedSession>(*this, link, logOptions_)).first->second;
}

// A statement of the far end of `link`.
StatementResult EmbeddedConnection::RunAt(const std::string& link, const std::string& sql, std::vector<Bind>& binds) {
  std::string saved = scope_;
  scope_ = link;
  ++depth_;
  struct Restore {
    EmbeddedConnection* c;
    std::string scope;
    ~Restore() { c->scope_ = scope; --c->depth_; }
  } restore{this, saved};
  return Run(sql, binds);
}

// ---- Connection ----
StatementResult EmbeddedConnection::Execute(const std::string& sql, std::vector<Bind>& binds) {
  StatementResult result;
  Top(sql, binds, [&] { result.rowsAffected = RunInto(sql, binds, &result); });
  return result;
}

int64_t EmbeddedConnection::ExecuteRowsAffected(const std::string& sql, std::vector<Bind>& binds) {
  int64_t changed = 0;
  Top(sql, binds, [&] { changed = RunInto(sql, binds, nullptr); });
  return changed;
}

// A statement run again hands out the list of columns it gave the last
// time (ResultColumns::SameList).
void EmbeddedConnection::Fetch(const std::string& sql, std::vector<Bind>& binds, RowSet& rows, ResultColumns& columns) {
  rows.Clear();
  try {
    Top(sql, binds, [&] { RunInto(sql, binds, nullptr, &rows, &columns); });
  } catch (...) {
    columns.clear();
    throw;
  }
}

StatementResult EmbeddedConnection::Run(const std::string& sql, std::vector<Bind>& binds) {
  StatementResult result;
  result.rowsAffected = RunInto(sql, binds, &result);
  return result;
}

// Runs one statement; a query's rows go to `rows` and `columns` when given,
// else to `result` when given (a fetch gives none: it would only be made
// and dropped). Gives the rows a DML changed (else 0), the callers'
// rowsAffected.
int64_t EmbeddedConnection::RunInto(const std::string& sql, std::vector<Bind>& binds, StatementResult* result, RowSet* rows,
                ResultColumns* columns) {
  // The caller's bind of each of the statement's binds, in a list of this
  // nesting level's own (a block or a host object runs statements inside).
  if (static_cast<size_t>(runDepth_) == scratch_.size()) scratch_.push_back(std::make_unique<BoundValues>());
  BoundValues& values = *scratch_[static_cast<size_t>(runDepth_)];
  ++runDepth_;
  struct Level {
    int& d;
    ~Level() { --d; }
  } level{runDepth_};
  Cached* c = TypedFor(EntryFor(sql), sql, binds, values);
  std::unique_ptr<Cached> temp;
  if (c->busy) {  // the same text re-entered from a host object: use a private copy
    temp = std::make_unique<Cached>();
    temp->tr = c->tr;
    temp->stmts.resize(temp->tr.steps.size());
    Plan(*temp);
    c = temp.get();
  }
  c->busy = true;
  struct Release { Cached* c; ~Release() { c->busy = false; } } release{c};
  if (columns && c->tr.kind != oracle::StatementKind::Query) columns->clear();  // no rows
  for (int64_t id : c->tr.stateIds) ctx_.rowStates.erase(id);
  switch (c->tr.kind) {
    case oracle::StatementKind::Session: {
      oracle::Nls nls = ctx_.nls;
      for (const auto& [name, value] : c->tr.settings) oracle::SetSessionParameter(nls, name, value);
      ctx_.nls = nls;
      return 0;
    }
    case oracle::StatementKind::Commit:
      if (inTransaction_) Commit();
      return 0;
    case oracle::StatementKind::Rollback:
      if (inTransaction_) Rollback();
      return 0;
    case oracle::StatementKind::NoOp:
      return 0;
    case oracle::StatementKind::Query:
      if (c->tr.lock != oracle::LockWait::None) LockForUpdate(c->tr);
      if (rows) {
        RunQueryInto(*c, values, *rows, *columns);
      } else if (result) {
        RunQuery(*c, values, *result);
      } else {
        StatementResult dropped;
        RunQuery(*c, values, dropped);
      }
      return 0;
    case oracle::StatementKind::Dml:
      return RunDml(*c, values);
    case oracle::StatementKind::Block: {
      Savepoint sp(*this);
      BlockEngine engine(*this);
      try {
        oracle::plsql::Run(*c->tr.program, engine, binds);
        sp.Release();
      } catch (...) {
        sp.Undo();
        throw;
      }
      return 0;
    }
    case oracle::StatementKind::Ddl:
      break;
  }
  if (inTransaction_) Commit();  // Oracle commits before DDL
  Savepoint sp(*this);
  try {
    for (size_t i = 0; i < c->tr.steps.size(); ++i) RunStep(*c, i, values);
    sp.Release();
  } catch (...) {
    sp.Undo();
    InvalidateCaches();
    throw;
  }
  InvalidateCaches();
  EnsureTemporaryTables();
  return 0;
}

// FOR UPDATE inside a transaction takes the database's write lock for the
// rest of the transaction: coarser than Oracle's row locks, it keeps
// another session from changing the rows until Commit or Rollback. NOWAIT
// fails at once and WAIT n after n seconds when another session holds it.
void EmbeddedConnection::LockForUpdate(const oracle::Translation& tr) {
  if (!inTransaction_) return;
  int wait = tr.lock == oracle::LockWait::NoWait ? 0
           : tr.lock == oracle::LockWait::Seconds ? tr.lockSeconds * 1000 : kBusyTimeoutMs;
  sqlite3_busy_timeout(db_, wait);
  char* err = nullptr;
  int rc = sqlite3_exec(db_, "DELETE FROM \"DUAL\" WHERE 0", nullptr, nullptr, &err);
  sqlite3_free(err);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
    if (tr.lock == oracle::LockWait::Seconds)
      throw EOracleError(30006, "ORA-30006: resource busy; acquire with WAIT timeout expired");
    throw EOracleError(54, "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired");
  }
  if (rc != SQLITE_OK) RaiseSqlite(db_, rc);
}

StatementResult LinkedSession::Execute(const std::string& sql, std::vector<Bind>& binds) {
  log_.Append(sql, binds);
  return local_.RunAt(link_, sql, binds);
}
void LinkedSession::StartTransaction() { local_.StartTransaction(); }
void LinkedSession::Commit() { local_.Commit(); }
void LinkedSession::Rollback() { local_.Rollback(); }
bool LinkedSession::InTransaction() const { return local_.InTransaction(); }
std::string LinkedSession::UserName() const { return local_.UserName(); }

}  // namespace embedded

using embedded::EmbeddedConnection;
using embedded::LinkedSession;
using embedded::Upper;

std::shared_ptr<Connection> OpenEmbedded(const EmbeddedOptions& options) {
  return std::make_shared<EmbeddedConnection>(options);
}

Connection& RemoteSession(Connection& local, const std::string& link) {
  auto* e = dynamic_cast<EmbeddedConnection*>(&local);
  if (!e) {
    if (auto* l = dynamic_cast<LinkedSession*>(&local)) e = &l->Local();
  }
  if (!e) throw core::EDatabaseError("Not an embedded database session");
  return e->DeclareLink(Upper(link));
}

EmbeddedCounters CountersOf(const Connection& session) {
  auto* e = dynamic_cast<const EmbeddedConnection*>(&session);
  if (!e) throw core::EDatabaseError("Not an embedded database session");
  EmbeddedCounters c = e->counters;
  c.fullScanSteps = e->scans_.Total();
  return c;
}

}  // namespace db::sqlite
