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
#include "platform/db/sqlite/EmbeddedDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "platform/core/Text.h"
#include "platform/db/ColumnMeasure.h"
#include "platform/db/HostObjects.h"
#include "platform/db/Names.h"
#include "platform/db/StatementLog.h"
#include "platform/db/oracle/Functions.h"
#include "platform/db/oracle/Plsql.h"
#include "platform/db/oracle/Translator.h"
#include "platform/db/sqlite/SqliteErrors.h"

namespace db::sqlite {

namespace {

using oracle::SqlKind;
using oracle::SqlType;
// The caller's bind of each of a statement's binds, by position; nullptr for
// a parameter never set (it binds NULL).
using BoundValues = std::vector<const Bind*>;

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

constexpr int kBusyTimeoutMs = 5000;

// Turns SQLite's wording into the Oracle error the module would see.
[[noreturn]] void RaiseSqlite(sqlite3* db, int rc) { throw OracleErrorOf(sqlite3_errmsg(db), rc); }

class Statement;

// The full-scan steps of a session's statements (EmbeddedCounters), read
// from SQLite when they are asked for rather than after every run, which
// then pays nothing for them.
struct ScanBook {
  Statement* first = nullptr;  // the statements counted, a list through them
  int64_t taken = 0;           // steps read so far (finalized statements' too)
  int64_t Total();
};

class Statement {
public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() {
    if (book_) {
      book_->taken += TakeScans();
      (prev_ ? prev_->next_ : book_->first) = next_;
      if (next_) next_->prev_ = prev_;
    }
    if (stmt_) sqlite3_finalize(stmt_);
  }
  // Counts this statement's full-scan steps in `book` from now on.
  void Track(ScanBook& book) {
    book_ = &book;
    next_ = book.first;
    if (next_) next_->prev_ = this;
    book.first = this;
  }
  // The steps since the last call. SQLite counts them in 32 unsigned bits:
  // Reset takes them every kRunsBetweenTakes runs, so that only runs of
  // over 2^32 / kRunsBetweenTakes steps each could wrap the count.
  int64_t TakeScans() {
    return stmt_ ? static_cast<uint32_t>(sqlite3_stmt_status(stmt_, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1)) : 0;
  }
  Statement* NextTracked() const { return next_; }
  void Prepare(sqlite3* db, const std::string& sql) {
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_, &tail);
    if (rc != SQLITE_OK) RaiseSqlite(db, rc);
    params_ = sqlite3_bind_parameter_count(stmt_);
  }
  sqlite3_stmt* get() const { return stmt_; }
  int Params() const { return params_; }
  // The statement ready to bind: reset unless it was left so (a run
  // resets it as it ends, so a repeated statement is not reset twice).
  sqlite3_stmt* Use() {
    if (!ready_) sqlite3_reset(stmt_);
    ready_ = false;
    return stmt_;
  }
  void Reset() {
    sqlite3_reset(stmt_);
    ready_ = true;
    if (book_ && ++runs_ % kRunsBetweenTakes == 0) book_->taken += TakeScans();
  }
private:
  sqlite3_stmt* stmt_ = nullptr;
  int params_ = 0;
  bool ready_ = true;  // reset since it last ran
  static constexpr uint32_t kRunsBetweenTakes = 256;
  ScanBook* book_ = nullptr;
  Statement* prev_ = nullptr;
  Statement* next_ = nullptr;
  uint32_t runs_ = 0;
};

int64_t ScanBook::Total() {
  for (Statement* s = first; s; s = s->NextTracked()) taken += s->TakeScans();
  return taken;
}

// How a number bound into a NUMBER column is checked without IntoNumber in
// the common cases: a whole number against the column's bound
// (oracle::WholeLimit); a floating one that already has at most the
// column's decimals (its value times 10^scale is a whole number below 1e15
// that divided back gives the value: what IntoNumber leaves unrounded)
// against 10^(precision - scale).
struct NumberPlan {
  uint64_t wholeLimit = 0;  // 0: IntoNumber decides
  bool decimals = false;    // the floating case applies
  double factor = 1;        // 10^scale
  double bound = 0;         // 10^(precision - scale)
  static NumberPlan Of(const oracle::BindCheck& check) {
    NumberPlan p;
    const int precision = check.column.precision, scale = check.key ? 0 : check.column.scale;
    p.wholeLimit = oracle::WholeLimit(precision, scale, check.key);
    if (!check.key && scale >= 0 && scale <= 15 && precision - scale >= 0 && precision - scale <= 18) {
      p.decimals = true;
      for (int k = 0; k < scale; ++k) p.factor *= 10;
      p.bound = 1;
      for (int k = 0; k < precision - scale; ++k) p.bound *= 10;
    }
    return p;
  }
};

struct Cached {
  oracle::Translation tr;
  std::vector<uint8_t> seek;  // by bind position: compared with a NUMBER column (Translation::seekBinds)
  std::vector<NumberPlan> numberPlans;  // by bind check
  std::vector<uint8_t> checkedBinds;  // by bind position: one of the bind checks
  size_t uncheckedBinds = 0;          // positions checkedBinds does not mark
  std::vector<std::unique_ptr<Statement>> stmts;  // one per Sql step, prepared on first use
  std::unique_ptr<Statement> checked;  // DML: Step::checkedSql, prepared on first use
  bool busy = false;
  bool haveColumns = false;
  ResultColumns columns;  // shared by the results of every run
  std::vector<SqlType> types;
  std::vector<bool> measured;  // columns whose type or size is read from the values
  bool anyMeasured = false;
};

// What decides the type a caller's bind gives its statement (see TypedFor):
// binds of the same shapes bring the same types.
// The caller's spelling of the name is kept too: the same spelling again is
// the same bind without a comparison that ignores case.
struct BindShape {
  core::VarTypeTag tag = core::varEmpty;
  TFieldType type = TFieldType::ftUnknown;
  bool empty = true;     // RawText()
  bool textless = true;  // Textless(tag): `empty` needs no look
  std::string name;      // as the caller wrote it
  static BindShape Of(const Bind& b) {
    const core::VarTypeTag t = b.value.VarType();
    return {t, b.type, b.value.RawText().empty(), Textless(t), b.name};
  }
  [[gnu::always_inline]] bool Is(const Bind& b) const {
    if (b.value.VarType() != tag || b.type != type) return false;
    if (!textless && b.value.RawText().empty() != empty) return false;
    return Spelled(b.name, name);
  }
  // The same name spelled the same way.
  [[gnu::always_inline]] static bool Spelled(const std::string& a, const std::string& b) {
    return a.size() == b.size() && SameBytes(a.data(), b.data(), a.size());
  }
  // Kinds whose RawText() is always empty.
  static bool Textless(core::VarTypeTag t) {
    switch (t) {
      case core::varEmpty: case core::varNull: case core::varSmallint: case core::varInteger:
      case core::varSingle: case core::varDouble: case core::varCurrency: case core::varDate:
      case core::varBoolean: case core::varShortInt: case core::varByte: case core::varWord:
      case core::varLongWord: case core::varInt64:
        return true;
      default:
        return false;
    }
  }
};

// One statement text of a session: its translation for each combination
// of its binds' types (see TypedFor), and the one without bind types that
// a block's check compiles.
struct Entry {
  bool known = false;  // translated once: kind and bindNames hold
  oracle::StatementKind kind = oracle::StatementKind::Query;
  std::vector<std::string> bindNames;
  std::unordered_map<std::string, std::unique_ptr<Cached>> typed;
  std::unique_ptr<Cached> untyped;
  // The translation the last run took and its signature: a statement run
  // again with binds of the same types finds it without a look-up.
  Cached* last = nullptr;
  std::string lastSignature;
  // The last run's binds, for SameAsLast to find `last` at once when they
  // come again: the shape of each of the statement's binds (when the
  // caller gave them in the statement's order), or else every name the
  // caller gave, as spelled (which of them a name finds depends on them
  // all), and for each of the statement's binds the position of the
  // caller's bind it took (kNowhere: none) and its shape.
  static constexpr uint32_t kNowhere = UINT32_MAX;
  bool haveLast = false;
  bool lastInOrder = false;
  std::vector<BindShape> lastShapes;
  std::vector<uint32_t> lastAt;
  std::vector<std::string> lastNames;
  std::optional<LoggedText> logged;  // the text as the statement log keeps it, for every run
};

class EmbeddedConnection;

// The far end of a database link (see the file comment).
class LinkedSession : public Connection {
public:
  LinkedSession(EmbeddedConnection& local, std::string link, const StatementLogOptions& log)
      : local_(local), link_(std::move(link)), log_(log) {}
  StatementResult Execute(const std::string& sql, std::vector<Bind>& binds) override;
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override;
  std::string UserName() const override;
  const std::vector<LogEntry>& StatementLog() const override { return log_.Entries(); }
  void ClearStatementLog() override { log_.Clear(); }
  EmbeddedConnection& Local() const { return local_; }

private:
  EmbeddedConnection& local_;
  std::string link_;
  StatementLogBuffer log_;
};

class EmbeddedConnection : public Connection, public oracle::Catalog {
public:
  explicit EmbeddedConnection(const EmbeddedOptions& o) : logOptions_(o.statementLog), log_(o.statementLog) {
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

  ~EmbeddedConnection() override {
    HostObjects::Instance().ForgetSession(*this);
    for (auto& [name, link] : links_) HostObjects::Instance().ForgetSession(*link);
    links_.clear();
    lastEntry_ = nullptr;
    cache_.clear();
    control_.clear();
    nextval_.reset();
    if (db_) sqlite3_close_v2(db_);
  }

  // ---- Catalog ----
  const oracle::TableDef* FindTable(const std::string& name) override {
    if (!catalogLoaded_) LoadCatalog();
    const oracle::TableDef* t = Lookup(name);
    if (!t) {
      LoadCatalog();  // another session may have created it
      t = Lookup(name);
    }
    return t;
  }
  bool IsHostFunction(const std::string& n) const override { return HostObjects::Instance().FindFunction(n) != nullptr; }
  bool IsHostProcedure(const std::string& n) const override { return HostObjects::Instance().FindProcedure(n) != nullptr; }
  std::string DefaultSchema() const override { return ctx_.user; }
  std::string LinkScope() const override { return scope_; }
  bool LinkExists(const std::string& link) override {
    if (links_.count(link)) return true;
    if (!catalogLoaded_) LoadCatalog();
    std::string suffix = "@" + link;
    for (const auto& [name, t] : tables_)
      if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        return true;
    return false;
  }

  // Translated, cached and compiled: a block's statements fail on an
  // unknown name before the block runs.
  oracle::Translation CheckStatement(const std::string& sql) override {
    Entry& e = EntryFor(sql);
    if (!e.untyped) {
      auto c = std::make_unique<Cached>();
      c->tr = oracle::Translate(sql, *this);
      ++counters.translations;
      c->stmts.resize(c->tr.steps.size());
      e.untyped = std::move(c);
    }
    Cached* c = e.untyped.get();
    for (size_t i = 0; i < c->tr.steps.size(); ++i) {
      if (c->stmts[i]) continue;
      c->stmts[i] = Counted(c->tr.steps[i].sql);
    }
    return c->tr;
  }

  // The session at the far end of `link` (upper case), created on first use.
  LinkedSession& Link(const std::string& link) {
    auto it = links_.find(link);
    if (it != links_.end()) return *it->second;
    if (!LinkExists(link)) throw EOracleError(2019, "ORA-02019: connection description for remote database not found");
    return *links_.emplace(link, std::make_unique<LinkedSession>(*this, link, logOptions_)).first->second;
  }
  LinkedSession& DeclareLink(const std::string& link) {
    auto it = links_.find(link);
    if (it != links_.end()) return *it->second;
    return *links_.emplace(link, std::make_unique<LinkedSession>(*this, link, logOptions_)).first->second;
  }
  Connection& CurrentSession() { return scope_.empty() ? static_cast<Connection&>(*this) : Link(scope_); }

  // A statement of the far end of `link`.
  StatementResult RunAt(const std::string& link, const std::string& sql, std::vector<Bind>& binds) {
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
  StatementResult Execute(const std::string& sql, std::vector<Bind>& binds) override {
    StatementResult result;
    Top(sql, binds, [&] { result.rowsAffected = RunInto(sql, binds, &result); });
    return result;
  }
  int64_t ExecuteRowsAffected(const std::string& sql, std::vector<Bind>& binds) override {
    int64_t changed = 0;
    Top(sql, binds, [&] { changed = RunInto(sql, binds, nullptr); });
    return changed;
  }
  // A statement run again hands out the list of columns it gave the last
  // time (ResultColumns::SameList).
  void Fetch(const std::string& sql, std::vector<Bind>& binds, RowSet& rows, ResultColumns& columns) override {
    rows.Clear();
    try {
      Top(sql, binds, [&] { RunInto(sql, binds, nullptr, &rows, &columns); });
    } catch (...) {
      columns.clear();
      throw;
    }
  }

  // A statement the client sent: logged, and outside a transaction a unit
  // of its own.
  template <class F>
  void Top(const std::string& sql, std::vector<Bind>& binds, F&& run) {
    if (depth_ == 0 && log_.Enabled()) {
      Entry& e = EntryFor(sql);
      if (!e.logged) e.logged = MaskedText(sql);
      log_.Append(*e.logged, binds);
    }
    ++depth_;
    struct Depth {
      int& d;
      ~Depth() { --d; }
    } depth{depth_};
    // Outside a transaction each statement commits: the rows of the
    // session's ON COMMIT DELETE ROWS tables go with it.
    struct Autocommit {
      EmbeddedConnection* c;
      ~Autocommit() {
        if (c->depth_ == 1 && !c->inTransaction_ && !c->deleteRows_.empty()) {
          try {
            c->DeleteTransactionRows();
          } catch (const std::exception&) {
          }
        }
      }
    } autocommit{this};
    try {
      run();
    } catch (const EOracleError& e) {
      // Some failures (disk full, I/O) make SQLite drop the whole transaction;
      // say so rather than let a later Commit look like it kept the work.
      if (inTransaction_ && sqlite3_get_autocommit(db_)) {
        inTransaction_ = false;
        throw EOracleError(e.Code(), e.Message() + " (the transaction was rolled back)");
      }
      throw;
    }
  }

  StatementResult Run(const std::string& sql, std::vector<Bind>& binds) {
    StatementResult result;
    result.rowsAffected = RunInto(sql, binds, &result);
    return result;
  }
  // Runs one statement; a query's rows go to `rows` and `columns` when given,
  // else to `result` when given (a fetch gives none: it would only be made
  // and dropped). Gives the rows a DML changed (else 0), the callers'
  // rowsAffected.
  int64_t RunInto(const std::string& sql, std::vector<Bind>& binds, StatementResult* result, RowSet* rows = nullptr,
                  ResultColumns* columns = nullptr) {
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

  // COMMIT and ROLLBACK inside a block (see the file comment).
  void CommitWork() {
    ResetAll();
    Exec("COMMIT");
    DeleteTransactionRows();
    Reopen();
  }
  void RollbackWork() {
    ResetAll();
    Exec("ROLLBACK");
    DeleteTransactionRows();
    Reopen();
  }

  void CallProcedure(const std::string& name, const std::string& link, std::vector<core::Variant>& args) {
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

  void StartTransaction() override {
    if (inTransaction_) throw core::EDatabaseError("A transaction is already active");
    Exec("BEGIN");
    inTransaction_ = true;
  }
  // Called while a block runs (by a host object), they end the work as the
  // block's own COMMIT and ROLLBACK do, and the block's savepoints go on.
  void Commit() override {
    if (!inTransaction_) return;
    Exec("COMMIT");
    inTransaction_ = false;
    DeleteTransactionRows();
    Reopen();
  }
  void Rollback() override {
    if (!inTransaction_) return;
    ResetAll();
    Exec("ROLLBACK");
    inTransaction_ = false;
    DeleteTransactionRows();
    Reopen();
  }
  bool InTransaction() const override { return inTransaction_; }
  std::string UserName() const override { return ctx_.user; }
  const std::vector<LogEntry>& StatementLog() const override { return log_.Entries(); }
  void ClearStatementLog() override { log_.Clear(); }

  // Its fullScanSteps stays 0: CountersOf reads them from scans_.
  EmbeddedCounters counters;
  // Before the caches, so it outlives their statements.
  mutable ScanBook scans_;

private:
  class BlockEngine : public oracle::plsql::Engine {
  public:
    explicit BlockEngine(EmbeddedConnection& c) : c_(c) {}
    StatementResult RunSql(const std::string& sql, std::vector<Bind>& binds) override { return c_.Run(sql, binds); }
    void CallProcedure(const std::string& name, const std::string& link, std::vector<core::Variant>& args) override {
      c_.CallProcedure(name, link, args);
    }
    void CommitWork() override { c_.CommitWork(); }
    void RollbackWork() override { c_.RollbackWork(); }
    const oracle::Nls& Settings() const override { return c_.ctx_.nls; }
  private:
    EmbeddedConnection& c_;
  };

  sqlite3* db_ = nullptr;
  std::string scope_;  // the link whose far end is running a statement ("" for the local side)
  int depth_ = 0;      // Execute calls in progress (nested ones are not logged)
  int runDepth_ = 0;   // Run calls in progress
  std::string signature_;  // TypedFor's, kept for its storage
  std::vector<std::unique_ptr<BoundValues>> scratch_;  // Run's bind lists, one per nesting level
  std::vector<std::string> savepoints_;  // open savepoints, outermost first
  std::map<std::string, std::unique_ptr<LinkedSession>> links_;
  oracle::SessionContext ctx_;
  StatementLogOptions logOptions_;
  StatementLogBuffer log_;
  bool inTransaction_ = false;
  int savepointDepth_ = 0;
  bool catalogLoaded_ = false;
  oracle::TableMap tables_;  // by upper-case name
  std::unordered_map<std::string, std::unique_ptr<Entry>> cache_;
  std::unordered_map<std::string, std::unique_ptr<Statement>> control_;  // see Control
  // The local entry EntryFor found last, and its key in cache_.
  Entry* lastEntry_ = nullptr;
  const std::string* lastKey_ = nullptr;
  std::unique_ptr<Statement> nextval_;
  std::map<std::string, std::string> temporaries_;  // global temporary table -> the DDL of this session's copy
  std::set<std::string> deleteRows_;                 // those that are ON COMMIT DELETE ROWS

  class Savepoint {
  public:
    explicit Savepoint(EmbeddedConnection& c) : c_(c), name_("ora_sp" + std::to_string(++c.savepointDepth_)) {
      c_.Control("SAVEPOINT " + name_);
      c_.savepoints_.push_back(name_);
    }
    ~Savepoint() {
      if (open_) Undo();
      --c_.savepointDepth_;
    }
    void Release() {
      Close();
      c_.Control("RELEASE " + name_);
    }
    void Undo() {
      if (!open_) return;
      Close();
      c_.ResetAll();
      sqlite3_exec(c_.db_, ("ROLLBACK TO " + name_ + "; RELEASE " + name_).c_str(), nullptr, nullptr, nullptr);
    }
  private:
    void Close() {
      open_ = false;
      if (!c_.savepoints_.empty() && c_.savepoints_.back() == name_) c_.savepoints_.pop_back();
    }
    EmbeddedConnection& c_;
    std::string name_;
    bool open_ = true;
  };

  // After a COMMIT or ROLLBACK inside a block: the client's transaction and
  // the savepoints of the statements still running begin again.
  void Reopen() {
    if (inTransaction_) Exec("BEGIN");
    for (const auto& sp : savepoints_) Exec("SAVEPOINT " + sp);
  }

  // A statement of transaction control run often (a block's savepoint),
  // prepared once.
  void Control(const std::string& sql) {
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

  void Exec(const std::string& sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
      std::string msg = err ? err : "";
      sqlite3_free(err);
      RaiseSqlite(db_, rc);
    }
  }

  // Statements still stepping would hold back a ROLLBACK.
  static void Reset(Cached* c) {
    if (!c || c->busy) return;
    for (auto& s : c->stmts)
      if (s) s->Reset();
    if (c->checked) c->checked->Reset();
  }
  void ResetAll() {
    for (auto& [k, e] : cache_) {
      Reset(e->untyped.get());
      for (auto& [sig, c] : e->typed) Reset(c.get());
    }
  }

  static bool Busy(const Entry& e) {
    if (e.untyped && e.untyped->busy) return true;
    for (const auto& [k, c] : e.typed)
      if (c->busy) return true;
    return false;
  }

  void InvalidateCaches() {
    lastEntry_ = nullptr;
    // Entries in use further up the stack stay alive until they finish.
    for (auto it = cache_.begin(); it != cache_.end();) {
      if (Busy(*it->second)) ++it;
      else it = cache_.erase(it);
    }
    catalogLoaded_ = false;
  }

  bool HasColumn(const std::string& table, const std::string& column) {
    Statement s;
    s.Prepare(db_, "SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2");
    sqlite3_bind_text(s.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s.get(), 2, column.c_str(), -1, SQLITE_TRANSIENT);
    return sqlite3_step(s.get()) == SQLITE_ROW;
  }

  // Global temporary tables: the definition lives in the database file (the
  // catalog reads it there) and in "ORA$TEMPORARY_TABLES"; each session
  // reads and writes a TEMP table of the same name, its own, which SQLite
  // finds before the shared one. Made at open and after DDL (and when the
  // catalog finds one this session does not have yet).
  void EnsureTemporaryTables() {
    std::vector<std::pair<std::string, std::string>> todo;
    {
      Statement s;
      s.Prepare(db_, "SELECT NAME, DELETE_ROWS, DDL FROM \"ORA$TEMPORARY_TABLES\"");
      while (sqlite3_step(s.get()) == SQLITE_ROW) {
        std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        std::string ddl = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 2));
        if (sqlite3_column_int(s.get(), 1)) deleteRows_.insert(name);
        else deleteRows_.erase(name);
        if (temporaries_[name] != ddl) todo.emplace_back(name, ddl);
      }
    }
    for (const auto& [name, ddl] : todo) {
      Exec(ddl);
      temporaries_[name] = ddl;
    }
  }

  // ON COMMIT DELETE ROWS: the session's rows end with its transaction.
  void DeleteTransactionRows() {
    for (const auto& name : deleteRows_) Exec("DELETE FROM temp." + oracle::QuoteIdent(name));
  }

  const oracle::TableDef* Lookup(const std::string& name) const { return oracle::LookupTable(tables_, name); }

  void LoadCatalog() {
    tables_.clear();
    std::vector<std::string> names;
    {
      Statement s;
      s.Prepare(db_, "SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name LIKE '%.%'");
      while (sqlite3_step(s.get()) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
    }
    std::map<std::string, std::set<size_t>> integerDeclared;  // columns SQLite calls INTEGER
    for (const auto& n : names) {
      oracle::TableDef t;
      t.name = n;
      Statement s;
      s.Prepare(db_, "SELECT name, type, \"notnull\" FROM pragma_table_info(?1)");
      sqlite3_bind_text(s.get(), 1, n.c_str(), -1, SQLITE_TRANSIENT);
      while (sqlite3_step(s.get()) == SQLITE_ROW) {
        oracle::ColumnDef c;
        c.name = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        const unsigned char* type = sqlite3_column_text(s.get(), 1);
        c.type = oracle::ParseDeclaredType(type ? reinterpret_cast<const char*>(type) : "");
        if (type && strcasecmp(reinterpret_cast<const char*>(type), "INTEGER") == 0)
          integerDeclared[Upper(n)].insert(t.columns.size());
        c.notNull = sqlite3_column_int(s.get(), 2) != 0;
        t.columns.push_back(std::move(c));
      }
      tables_[Upper(n)] = std::move(t);
    }
    // Rowid keys: SQLite knows them as INTEGER.
    Statement k;
    k.Prepare(db_, (std::string("SELECT TABLE_NAME, COLUMN_NAME, DECLARED_TYPE FROM \"") + oracle::kKeyColumnsTable +
                    "\"").c_str());
    while (sqlite3_step(k.get()) == SQLITE_ROW) {
      auto it = tables_.find(Upper(reinterpret_cast<const char*>(sqlite3_column_text(k.get(), 0))));
      if (it == tables_.end()) continue;
      for (auto& c : it->second.columns)
        if (strcasecmp(c.name.c_str(), reinterpret_cast<const char*>(sqlite3_column_text(k.get(), 1))) == 0) {
          c.type = oracle::ParseDeclaredType(reinterpret_cast<const char*>(sqlite3_column_text(k.get(), 2)));
          c.rowidKey = true;
        }
    }
    // A view's column SQLite cannot type, or types INTEGER from a rowid key
    // beneath it, takes the Oracle type the view's query gave it.
    Statement v;
    v.Prepare(db_, "SELECT VIEW_NAME, COLUMN_NAME, DECLARED_TYPE FROM \"ORA$VIEW_COLUMNS\"");
    while (sqlite3_step(v.get()) == SQLITE_ROW) {
      auto it = tables_.find(Upper(reinterpret_cast<const char*>(sqlite3_column_text(v.get(), 0))));
      if (it == tables_.end()) continue;
      for (size_t i = 0; i < it->second.columns.size(); ++i) {
        auto& c = it->second.columns[i];
        if ((c.type.kind == SqlKind::Unknown || integerDeclared[it->first].count(i)) &&
            strcasecmp(c.name.c_str(), reinterpret_cast<const char*>(sqlite3_column_text(v.get(), 1))) == 0)
          c.type = oracle::ParseDeclaredType(reinterpret_cast<const char*>(sqlite3_column_text(v.get(), 2)));
      }
    }
    Statement g;
    g.Prepare(db_, "SELECT NAME FROM \"ORA$TEMPORARY_TABLES\"");
    bool missing = false;
    while (sqlite3_step(g.get()) == SQLITE_ROW) {
      std::string name = reinterpret_cast<const char*>(sqlite3_column_text(g.get(), 0));
      auto it = tables_.find(Upper(name));
      if (it != tables_.end()) it->second.temporary = true;
      missing = missing || !temporaries_.count(name);
    }
    catalogLoaded_ = true;
    if (missing) EnsureTemporaryTables();
  }

  // The translation to run for the types the statement's binds hold now:
  // a query or DML is translated once per combination of its binds' types
  // (a number bound against a VARCHAR2 column converts the column, as on
  // Oracle); other statements once. The first run translates with the
  // types of all the caller's binds, before the statement's own are known.
  Cached* TypedFor(Entry& e, const std::string& text, const std::vector<Bind>& binds,
                   std::vector<const Bind*>& found) {
    if (!e.known) {
      oracle::BindTypes all;
      for (const auto& b : binds) all.push_back({BindKey(b.name), KindOf(b), Whole(b)});
      auto c = std::make_unique<Cached>();
      c->tr = oracle::Translate(text, *this, &all);
      ++counters.translations;
      c->stmts.resize(c->tr.steps.size());
      e.known = true;
      e.kind = c->tr.kind;
      e.bindNames = c->tr.bindNames;
      BindsOf(e.bindNames, binds, found);
      Plan(*c);
      Cached* raw = c.get();
      e.lastSignature = Signature(e, found);
      e.last = raw;
      e.typed[e.lastSignature] = std::move(c);
      RememberShapes(e, binds, found);
      return raw;
    }
    if (e.last && SameAsLast(e, binds, found)) return e.last;
    BindsOf(e.bindNames, binds, found);
    if (e.last && SignatureIs(e, found, e.lastSignature)) {
      RememberShapes(e, binds, found);
      return e.last;
    }
    Signature(e, found, signature_);
    std::string signature = signature_;
    auto it = e.typed.find(signature);
    if (it != e.typed.end()) {
      e.last = it->second.get();
      e.lastSignature = signature;
      RememberShapes(e, binds, found);
      return e.last;
    }
    oracle::BindTypes types;
    for (size_t i = 0; i < found.size(); ++i)
      types.push_back({e.bindNames[i], found[i] ? KindOf(*found[i]) : SqlKind::Unknown, found[i] && Whole(*found[i])});
    auto c = std::make_unique<Cached>();
    c->tr = oracle::Translate(text, *this, &types);
    ++counters.translations;
    c->stmts.resize(c->tr.steps.size());
    Plan(*c);
    Cached* raw = c.get();
    e.typed[signature] = std::move(c);
    e.last = raw;
    e.lastSignature = signature;
    RememberShapes(e, binds, found);
    return raw;
  }
  static void RememberShapes(Entry& e, const std::vector<Bind>& binds, const BoundValues& found) {
    e.haveLast = false;
    e.lastShapes.clear();
    e.lastAt.clear();
    e.lastNames.clear();
    bool inOrder = found.size() <= binds.size();
    for (size_t i = 0; inOrder && i < found.size(); ++i) inOrder = found[i] == &binds[i];
    if (inOrder) {
      for (size_t i = 0; i < found.size(); ++i) e.lastShapes.push_back(BindShape::Of(binds[i]));
    } else {
      // A block's statements get all the block's binds: a few dozen at most.
      if (binds.size() > 256) return;
      for (const auto& b : binds) e.lastNames.push_back(b.name);
      for (const Bind* b : found) {
        e.lastAt.push_back(b ? static_cast<uint32_t>(b - binds.data()) : Entry::kNowhere);
        e.lastShapes.push_back(b ? BindShape::Of(*b) : BindShape());
      }
    }
    e.lastInOrder = inOrder;
    e.haveLast = true;
  }

  // The types of the binds as one text (a character per bind), into `out`.
  static char TypeChar(const Bind* b) {
    if (!b) return '0';
    return Whole(*b) ? 'w' : static_cast<char>('0' + static_cast<int>(KindOf(*b)));
  }
  // The statement run again with binds named as in its last run and of the
  // same shapes (the common case: a loop): `found` filled as BindsOf would,
  // in one pass.
  static bool SameAsLast(const Entry& e, const std::vector<Bind>& binds, BoundValues& found) {
    const size_t n = e.bindNames.size();
    if (!e.haveLast || e.lastShapes.size() != n) return false;
    if (e.lastInOrder) {
      if (n > binds.size()) return false;
      found.resize(n);
      for (size_t i = 0; i < n; ++i) {
        if (!e.lastShapes[i].Is(binds[i])) return false;
        found[i] = &binds[i];
      }
      return true;
    }
    if (binds.size() != e.lastNames.size()) return false;
    for (size_t j = 0; j < binds.size(); ++j)
      if (!BindShape::Spelled(binds[j].name, e.lastNames[j])) return false;
    for (size_t i = 0; i < n; ++i)
      if (e.lastAt[i] != Entry::kNowhere && !e.lastShapes[i].Is(binds[e.lastAt[i]])) return false;
    found.resize(n);
    for (size_t i = 0; i < n; ++i) found[i] = e.lastAt[i] == Entry::kNowhere ? nullptr : &binds[e.lastAt[i]];
    return true;
  }
  static bool Typed(const Entry& e) {
    return e.kind == oracle::StatementKind::Query || e.kind == oracle::StatementKind::Dml;
  }
  static void Signature(const Entry& e, const std::vector<const Bind*>& found, std::string& out) {
    out.clear();
    if (!Typed(e)) return;
    out.resize(found.size());
    for (size_t i = 0; i < found.size(); ++i) out[i] = TypeChar(found[i]);
  }
  // Signature(e, found) == `signature`, without writing it.
  static bool SignatureIs(const Entry& e, const std::vector<const Bind*>& found, const std::string& signature) {
    if (!Typed(e)) return signature.empty();
    if (signature.size() != found.size()) return false;
    for (size_t i = 0; i < found.size(); ++i)
      if (signature[i] != TypeChar(found[i])) return false;
    return true;
  }
  static std::string Signature(const Entry& e, const std::vector<const Bind*>& found) {
    std::string out;
    Signature(e, found, out);
    return out;
  }

  static std::string BindKey(const std::string& name) {
    return Upper(!name.empty() && name[0] == ':' ? name.substr(1) : name);
  }

  // The type a bound value gives its bind (Unknown: it binds NULL); a
  // number bound as a date parameter is a date.
  static SqlKind KindOf(const Bind& b) {
    const core::Variant* p = &b.value;
    bool date = b.type == TFieldType::ftDate || b.type == TFieldType::ftDateTime ||
                b.type == TFieldType::ftTime || b.type == TFieldType::ftTimeStamp;
    switch (p->VarType()) {
      case core::varEmpty:
      case core::varNull: return SqlKind::Unknown;
      case core::varDate: return SqlKind::Date;
      case core::varBytes: return p->RawText().empty() ? SqlKind::Unknown : SqlKind::Blob;
      default:
        if (p->IsNumeric()) return date ? SqlKind::Date : SqlKind::Number;
        return p->RawText().empty() ? SqlKind::Unknown : SqlKind::Text;
    }
  }

  // An integer value bound as a number (see oracle::BindType::whole).
  static bool Whole(const Bind& b) {
    switch (b.value.VarType()) {
      case core::varSmallint: case core::varInteger: case core::varShortInt: case core::varByte:
      case core::varWord: case core::varLongWord: case core::varInt64:
        return KindOf(b) == SqlKind::Number;
      default:
        return false;
    }
  }

  // FOR UPDATE inside a transaction takes the database's write lock for the
  // rest of the transaction: coarser than Oracle's row locks, it keeps
  // another session from changing the rows until Commit or Rollback. NOWAIT
  // fails at once and WAIT n after n seconds when another session holds it.
  void LockForUpdate(const oracle::Translation& tr) {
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

  // The translations of one statement text of the session.
  Entry& EntryFor(const std::string& text) {
    if (scope_.empty()) {
      // The statement run last, run again (a loop), is found without hashing.
      if (lastEntry_ && lastKey_->size() == text.size() && std::memcmp(lastKey_->data(), text.data(), text.size()) == 0)
        return *lastEntry_;
      auto it = cache_.find(text);
      if (it != cache_.end()) {
        lastKey_ = &it->first;
        lastEntry_ = it->second.get();
        return *lastEntry_;
      }
    }
    // The far end of a link reads the same text with other tables.
    std::string key = scope_.empty() ? text : "@" + scope_ + "\n" + text;
    auto it = cache_.find(key);
    if (it != cache_.end()) return *it->second;
    if (cache_.size() > 2000) InvalidateCaches();
    return *(cache_[key] = std::make_unique<Entry>());
  }

  // The caller's bind of each of the statement's binds, by position;
  // nullptr for a parameter never set (it binds NULL). Points into `binds`.
  // The statement's names are distinct, so while the caller's binds come in
  // the statement's order each is the one at its own position.
  static void BindsOf(const std::vector<std::string>& names, const std::vector<Bind>& binds, BoundValues& out) {
    out.assign(names.size(), nullptr);
    bool inOrder = true;
    for (size_t i = 0; i < names.size(); ++i) {
      if (inOrder && i < binds.size() && SameBind(binds[i].name, names[i])) {
        out[i] = &binds[i];
        continue;
      }
      inOrder = false;
      for (const auto& b : binds) {
        if (SameBind(b.name, names[i])) {
          out[i] = &b;
          break;
        }
      }
    }
  }
  // A caller's bind name (":" before it or not) against a statement's.
  static bool SameBind(const std::string& bind, const std::string& name) {
    const char* bn = bind.data();
    size_t n = bind.size();
    if (n && *bn == ':') ++bn, --n;
    if (n != name.size()) return false;
    for (size_t i = 0; i < n; ++i) {
      unsigned char a = static_cast<unsigned char>(bn[i]), b = static_cast<unsigned char>(name[i]);
      if (a == b) continue;
      if (a >= 'a' && a <= 'z') a = static_cast<unsigned char>(a - 32);
      if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 32);
      if (a != b) return false;
    }
    return true;
  }

  // What binding a translation needs beyond the translation itself.
  static void Plan(Cached& c) {
    c.seek = SeekOf(c.tr);
    c.numberPlans.clear();
    c.checkedBinds.assign(c.tr.bindNames.size(), 0);
    for (const auto& check : c.tr.bindChecks) {
      c.numberPlans.push_back(NumberPlan::Of(check));
      if (check.bind >= 1 && static_cast<size_t>(check.bind) <= c.checkedBinds.size())
        c.checkedBinds[static_cast<size_t>(check.bind) - 1] = 1;
    }
    c.uncheckedBinds = static_cast<size_t>(std::count(c.checkedBinds.begin(), c.checkedBinds.end(), 0));
  }
  static std::vector<uint8_t> SeekOf(const oracle::Translation& tr) {
    std::vector<uint8_t> seek(tr.bindNames.size(), 0);
    for (int k : tr.seekBinds)
      if (k >= 1 && static_cast<size_t>(k) <= seek.size()) seek[static_cast<size_t>(k) - 1] = 1;
    return seek;
  }

  // Text and blob values are bound without a copy: they live in the
  // caller's binds for the whole run of the statement.
  static void BindOne(sqlite3_stmt* s, int i, const core::Variant* p) {
    if (!p) {
      sqlite3_bind_null(s, i);
      return;
    }
    const core::Variant& v = *p;
    switch (v.VarType()) {
      case core::varEmpty:
      case core::varNull:
        sqlite3_bind_null(s, i);
        return;
      case core::varBoolean:
        sqlite3_bind_int(s, i, v.AsBoolean() ? 1 : 0);
        return;
      case core::varSmallint: case core::varInteger: case core::varShortInt: case core::varByte:
      case core::varWord: case core::varLongWord: case core::varInt64:
        sqlite3_bind_int64(s, i, v.AsInt64());
        return;
      case core::varDouble: case core::varSingle: case core::varCurrency: case core::varDate:
        sqlite3_bind_double(s, i, v.AsFloat());
        return;
      case core::varBytes:
        if (v.RawText().empty()) sqlite3_bind_null(s, i);
        else sqlite3_bind_blob(s, i, v.RawText().data(), static_cast<int>(v.RawText().size()), SQLITE_STATIC);
        return;
      default: {
        const std::string& text = v.RawText();
        if (text.empty()) sqlite3_bind_null(s, i);  // Oracle: '' is NULL
        else sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        return;
      }
    }
  }

  // SQLite numbers "?N" parameters by N, so parameter k is bind k.
  void BindAll(Statement& st, const BoundValues& values, const std::vector<uint8_t>& seek) {
    BindRest(st.Use(), st.Params(), values, seek, nullptr);
  }
  // Binds the parameters `done` does not mark (all when it is null).
  static void BindRest(sqlite3_stmt* s, int n, const BoundValues& values, const std::vector<uint8_t>& seek,
                       const std::vector<uint8_t>* done) {
    for (int k = 1; k <= n; ++k) {
      const size_t i = static_cast<size_t>(k) - 1;
      if (done && i < done->size() && (*done)[i]) continue;
      const Bind* b = i < values.size() ? values[i] : nullptr;
      // A whole number held as a floating one, compared with a NUMBER
      // column: its integer form, so an index or the rowid is sought by
      // integer (the comparison means the same either way).
      if (b && i < seek.size() && seek[i]) {
        core::VarTypeTag t = b->value.VarType();
        if (t == core::varDouble || t == core::varSingle || t == core::varCurrency) {
          double d = b->value.AsFloat();
          if (d == std::floor(d) && std::fabs(d) < 9.0e15) {
            sqlite3_bind_int64(s, k, static_cast<sqlite3_int64>(d));
            continue;
          }
        }
      }
      BindOne(s, k, b ? &b->value : nullptr);
    }
  }

  // A statement of a translation, prepared: counted in the counters and
  // its full-scan steps in scans_.
  std::unique_ptr<Statement> Counted(const std::string& sql) {
    auto st = std::make_unique<Statement>();
    st->Prepare(db_, sql);
    st->Track(scans_);
    ++counters.prepares;
    return st;
  }
  // Step i of `c`, prepared on first use.
  Statement& Prepared(Cached& c, size_t i) {
    if (!c.stmts[i]) {
      c.stmts[i] = Counted(c.tr.steps[i].sql);
    }
    return *c.stmts[i];
  }
  // Step i of `c` with the binds bound.
  Statement& Bound(Cached& c, size_t i, const BoundValues& values) {
    Statement& st = Prepared(c, i);
    BindAll(st, values, c.seek);
    return st;
  }
  sqlite3_stmt* StepStatement(Cached& c, size_t i, const BoundValues& values) { return Bound(c, i, values).get(); }
  // A query's statement stepped to its end, ready for its next run.
  void Ended(Cached& c) { c.stmts[0]->Reset(); }

  int64_t RunStep(Cached& c, size_t i, const BoundValues& values) { return Complete(Bound(c, i, values)); }

  // Steps a bound statement to its end; the rows it changed.
  int64_t Complete(Statement& st) {
    sqlite3_stmt* s = st.get();
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE) {
      st.Reset();
      RaiseSqlite(db_, rc);
    }
    int64_t changes = sqlite3_changes64(db_);
    st.Reset();
    return changes;
  }

  // DML whose binds go into columns as they stand (oracle::BindCheck): each
  // such value is converted, checked and bound here as the column keeps it.
  // When one does not fit, the text that checks every value in SQL runs
  // instead, and raises Oracle's error at the row that takes it.
  int64_t RunDml(Cached& c, const BoundValues& values) {
    if (c.tr.bindChecks.empty()) return RunStep(c, 0, values);
    Statement& st = Prepared(c, 0);
    sqlite3_stmt* s = st.Use();
    for (size_t k = 0; k < c.tr.bindChecks.size(); ++k) {
      const oracle::BindCheck& check = c.tr.bindChecks[k];
      const size_t i = static_cast<size_t>(check.bind) - 1;
      static constexpr NumberPlan kNone{};
      const NumberPlan& plan = k < c.numberPlans.size() ? c.numberPlans[k] : kNone;
      if (i >= values.size() || !values[i] || !BindFitted(s, *values[i], check, plan)) return RunChecked(c, values);
    }
    // Every value went in through its check (an INSERT of plain values): nothing is left to bind.
    if (c.uncheckedBinds > 0 || static_cast<size_t>(st.Params()) > c.checkedBinds.size())
      BindRest(s, st.Params(), values, c.seek, &c.checkedBinds);
    return Complete(st);
  }
  int64_t RunChecked(Cached& c, const BoundValues& values) {
    if (!c.checked) {
      c.checked = Counted(c.tr.steps[0].checkedSql);
    }
    BindAll(*c.checked, values, c.seek);
    return Complete(*c.checked);
  }

  // Whether a bound value fits its column; when it does it is bound, a
  // number in the form the column stores.
  static bool BindFitted(sqlite3_stmt* s, const Bind& b, const oracle::BindCheck& check, const NumberPlan& plan) {
    const core::Variant& v = b.value;
    oracle::BoundNumber n;
    switch (v.VarType()) {
      case core::varBoolean:
        n = {true, v.AsBoolean() ? 1 : 0, 0};
        break;
      case core::varSmallint: case core::varInteger: case core::varShortInt: case core::varByte:
      case core::varWord: case core::varLongWord: case core::varInt64:
        n = {true, v.AsInt64(), 0};
        // Stored as it is when below the column's bound (IntoNumber's answer).
        if (plan.wholeLimit != 0 && check.column.kind != SqlKind::Text) {
          if (oracle::Magnitude(n.i) >= plan.wholeLimit) return false;
          sqlite3_bind_int64(s, check.bind, n.i);
          return true;
        }
        break;
      case core::varDouble: case core::varSingle: case core::varCurrency: case core::varDate:
        n = {false, 0, v.AsFloat()};
        if (plan.decimals && check.column.kind != SqlKind::Text) {
          const double y = n.d * plan.factor;
          if (std::fabs(y) < 1e15) {
            const auto whole = static_cast<int64_t>(y);
            if (static_cast<double>(whole) == y && static_cast<double>(whole) / plan.factor == n.d) {
              if (!(std::fabs(n.d) < plan.bound)) return false;
              // Whole (below 1e15, so exactly converted): stored as an integer.
              const auto integral = static_cast<int64_t>(n.d);
              if (static_cast<double>(integral) == n.d) sqlite3_bind_int64(s, check.bind, integral);
              else sqlite3_bind_double(s, check.bind, n.d);
              return true;
            }
          }
        }
        break;
      case core::varEmpty: case core::varNull: case core::varBytes:
        return false;
      default: {
        if (check.column.kind != SqlKind::Text) return false;
        const std::string& text = v.RawText();
        if (text.size() > static_cast<size_t>(check.column.size) && !oracle::TextFits(text, check.column.size))
          return false;
        BindOne(s, check.bind, &v);
        return true;
      }
    }
    if (check.column.kind == SqlKind::Text) return false;
    if (!oracle::IntoNumber(n, check.column.precision, check.key ? 0 : check.column.scale, check.key)) return false;
    if (n.integer) sqlite3_bind_int64(s, check.bind, n.i);
    else sqlite3_bind_double(s, check.bind, n.d);
    return true;
  }

  void Describe(Cached& c, sqlite3_stmt* s) {
    int n = sqlite3_column_count(s);
    std::vector<ColumnInfo> columns;
    c.types.clear();
    c.measured.clear();
    c.anyMeasured = false;
    for (int i = 0; i < n; ++i) {
      ColumnInfo info;
      info.name = sqlite3_column_name(s, i);
      SqlType t;
      if (!c.tr.hasStar && c.tr.columns.size() == static_cast<size_t>(n)) t = c.tr.columns[static_cast<size_t>(i)].type;
      const char* table = sqlite3_column_table_name(s, i);
      const char* origin = sqlite3_column_origin_name(s, i);
      if (table && origin) {
        if (const oracle::TableDef* def = Lookup(table)) {
          if (const oracle::ColumnDef* col = def->Find(origin)) {
            if (t.kind == SqlKind::Unknown) t = col->type;
            info.required = col->notNull;
          }
        }
      }
      if (t.kind == SqlKind::Unknown) {
        const char* decl = sqlite3_column_decltype(s, i);
        if (decl) t = oracle::ParseDeclaredType(decl);
      }
      info.type = oracle::FieldTypeOf(t);
      info.size = t.kind == SqlKind::Text ? t.size : 0;
      info.precision = t.precision;
      info.scale = t.scale < 0 ? 0 : t.scale;
      columns.push_back(info);
      c.types.push_back(t);
      bool measure = t.kind == SqlKind::Unknown || (t.kind == SqlKind::Text && t.size == 0);
      c.measured.push_back(measure);
      c.anyMeasured = c.anyMeasured || measure;
    }
    c.columns = std::move(columns);
    c.haveColumns = true;
  }

  // A cell read through its value (sqlite3_column_value, `type` its
  // type): the connection is opened without mutexes (one thread at a time),
  // so this reads as the sqlite3_column_* calls would, without their checks
  // on every call.
  core::Variant Value(sqlite3_value* cell, int type, SqlKind kind) {
    if (type == SQLITE_NULL) return core::Variant::Null();
    switch (kind) {
      case SqlKind::Date:
        if (type == SQLITE_TEXT) {
          double d = 0;
          const unsigned char* p = sqlite3_value_text(cell);
          std::string text(p ? reinterpret_cast<const char*>(p) : "");
          if (oracle::ImplicitDate(text, ctx_.nls, d)) return core::Variant::FromDate(d);
          return core::Variant(std::move(text));
        }
        return core::Variant::FromDate(sqlite3_value_double(cell));
      case SqlKind::Integer:
        if (type == SQLITE_TEXT) break;
        return IntegerOf(cell);
      case SqlKind::Number:
        if (type == SQLITE_TEXT) break;
        return core::Variant(NumberOf(cell));
      default:
        break;
    }
    switch (type) {
      case SQLITE_INTEGER: return IntegerOf(cell);
      case SQLITE_FLOAT: return core::Variant(NumberOf(cell));
      case SQLITE_BLOB: {
        const char* p = static_cast<const char*>(sqlite3_value_blob(cell));
        return core::Variant::FromBytes(std::string(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(cell))));
      }
      default:
        return core::Variant(TextOf(cell));
    }
  }
  // Value(s, i, kind) as a cell of `rows`; a text made in place.
  void AddValue(ResultRows& rows, sqlite3_stmt* s, int i, SqlKind kind) {
    sqlite3_value* cell = sqlite3_column_value(s, i);
    const int type = sqlite3_value_type(cell);
    if (type == SQLITE_TEXT && kind != SqlKind::Date) return rows.Emplace(TextOf(cell));
    rows.Add(Value(cell, type, kind));
  }
  static std::string_view TextOf(sqlite3_value* cell) {
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(cell));
    if (!p) return {};
    return std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(cell)));
  }
  // A number as it leaves for the caller: arithmetic past NUMBER's range
  // overflows there as in the host's database, never reaching it as an
  // infinity.
  static double NumberOf(sqlite3_value* cell) {
    double d = sqlite3_value_double(cell);
    if (std::isinf(d)) throw EOracleError(1426, "ORA-01426: numeric overflow");
    return d;
  }
  static core::Variant IntegerOf(sqlite3_value* cell) {
    sqlite3_int64 v = sqlite3_value_int64(cell);
    if (v >= INT32_MIN && v <= INT32_MAX) return core::Variant(static_cast<int>(v));
    return core::Variant(static_cast<int64_t>(v));
  }

  void RunQuery(Cached& c, const BoundValues& values, StatementResult& r) {
    sqlite3_stmt* s = StepStatement(c, 0, values);
    if (!c.haveColumns) Describe(c, s);
    r.columns = c.columns;
    int n = static_cast<int>(c.columns.size());
    r.rows.Reset(static_cast<size_t>(n), 1);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      for (int i = 0; i < n; ++i) AddValue(r.rows, s, i, c.types[static_cast<size_t>(i)].kind);
      r.rows.EndRow();
    }
    if (rc != SQLITE_DONE) {
      sqlite3_reset(s);
      RaiseSqlite(db_, rc);
    }
    Ended(c);
    // Expressions we could not type take the type of what they hold.
    for (size_t i = 0; c.anyMeasured && i < c.columns.size(); ++i)
      if (c.measured[i]) MeasureColumn(r.columns[i], r.rows, i);
  }

  // One value as Value gives it, into its typed form (read through its
  // value once, as Value reads it).
  void Put(RowSet& rows, sqlite3_stmt* s, int i, SqlKind kind) {
    const size_t col = static_cast<size_t>(i);
    sqlite3_value* cell = sqlite3_column_value(s, i);
    int type = sqlite3_value_type(cell);
    if (type == SQLITE_NULL) return rows.PutNull(col);
    switch (kind) {
      case SqlKind::Date:
        if (type == SQLITE_TEXT) {
          double d = 0;
          std::string text(TextOf(cell));
          if (oracle::ImplicitDate(text, ctx_.nls, d)) return rows.PutDate(col, d);
          return rows.PutText(col, text);
        }
        return rows.PutDate(col, sqlite3_value_double(cell));
      case SqlKind::Integer:
        if (type == SQLITE_TEXT) break;
        return rows.PutInt(col, sqlite3_value_int64(cell));
      case SqlKind::Number:
        if (type == SQLITE_TEXT) break;
        return rows.PutFloat(col, NumberOf(cell));
      default:
        break;
    }
    switch (type) {
      case SQLITE_INTEGER: return rows.PutInt(col, sqlite3_value_int64(cell));
      case SQLITE_FLOAT: return rows.PutFloat(col, NumberOf(cell));
      case SQLITE_BLOB: {
        const char* p = static_cast<const char*>(sqlite3_value_blob(cell));
        return rows.PutBytes(col, std::string_view(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(cell))));
      }
      default:
        return rows.PutText(col, TextOf(cell));
    }
  }

  // RunQuery with the rows kept typed (see Connection::Fetch).
  void RunQueryInto(Cached& c, const BoundValues& values, RowSet& rows, ResultColumns& columns) {
    sqlite3_stmt* s = StepStatement(c, 0, values);
    if (!c.haveColumns) Describe(c, s);
    if (!columns.SameList(c.columns)) columns = c.columns;
    const int n = static_cast<int>(c.columns.size());
    rows.Reset(static_cast<size_t>(n));
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      for (int i = 0; i < n; ++i) Put(rows, s, i, c.types[static_cast<size_t>(i)].kind);
      rows.EndRow();
    }
    if (rc != SQLITE_DONE) {
      sqlite3_reset(s);
      RaiseSqlite(db_, rc);
    }
    Ended(c);
    // Expressions we could not type take the type of what they hold.
    for (size_t i = 0; c.anyMeasured && i < c.columns.size(); ++i)
      if (c.measured[i]) MeasureColumn(columns[i], rows, i);
  }

  // The sequence's next value, kept as the session's CURRVAL. Raises
  // ORA-02289 for an unknown sequence, ORA-08004 past its bounds.
  double TakeNextVal(const std::string& sequence) {
    std::string name = Upper(sequence);
    if (!nextval_) {
      nextval_ = std::make_unique<Statement>();
      nextval_->Prepare(db_,
                        "UPDATE \"ORA$SEQUENCES\" SET LAST_VALUE = LAST_VALUE + INCREMENT_BY "
                        "WHERE NAME = ?1 AND LAST_VALUE + INCREMENT_BY BETWEEN MIN_VALUE AND MAX_VALUE "
                        "RETURNING LAST_VALUE");
    }
    sqlite3_stmt* s = nextval_->get();
    sqlite3_reset(s);
    sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) {
      std::string msg = rc == SQLITE_DONE ? "ORA-02289: sequence does not exist" : sqlite3_errmsg(db_);
      sqlite3_reset(s);
      if (rc == SQLITE_DONE) {
        Statement bounds;
        bounds.Prepare(db_, "SELECT INCREMENT_BY FROM \"ORA$SEQUENCES\" WHERE NAME = ?1");
        sqlite3_bind_text(bounds.get(), 1, name.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(bounds.get()) == SQLITE_ROW) {
          std::string shortName = name.substr(name.find('.') + 1);
          msg = "ORA-08004: sequence " + shortName.substr(0, shortName.find('@')) + ".NEXTVAL " +
                (sqlite3_column_int64(bounds.get(), 0) > 0 ? "exceeds MAXVALUE" : "goes below MINVALUE") +
                " and cannot be instantiated";
        }
      }
      throw OracleErrorOf(msg, rc);
    }
    sqlite3_int64 v = sqlite3_column_int64(s, 0);
    while (sqlite3_step(s) == SQLITE_ROW) {}
    sqlite3_reset(s);
    ctx_.currval[name] = static_cast<double>(v);
    return static_cast<double>(v);
  }

  static void NextVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* self = static_cast<EmbeddedConnection*>(sqlite3_user_data(ctx));
    try {
      double v = self->TakeNextVal(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
      sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
    } catch (const std::exception& e) {
      sqlite3_result_error(ctx, e.what(), -1);
    }
  }

  static void CurrVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* self = static_cast<EmbeddedConnection*>(sqlite3_user_data(ctx));
    std::string name = Upper(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    auto it = self->ctx_.currval.find(name);
    if (it == self->ctx_.currval.end()) {
      std::string msg = "ORA-08002: sequence " + name + ".CURRVAL is not yet defined in this session";
      sqlite3_result_error(ctx, msg.c_str(), -1);
      return;
    }
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(it->second));
  }
};

}  // namespace

StatementResult LinkedSession::Execute(const std::string& sql, std::vector<Bind>& binds) {
  log_.Append(sql, binds);
  return local_.RunAt(link_, sql, binds);
}
void LinkedSession::StartTransaction() { local_.StartTransaction(); }
void LinkedSession::Commit() { local_.Commit(); }
void LinkedSession::Rollback() { local_.Rollback(); }
bool LinkedSession::InTransaction() const { return local_.InTransaction(); }
std::string LinkedSession::UserName() const { return local_.UserName(); }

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
