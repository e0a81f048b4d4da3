// The embedded backend's session, as the files of its jobs share it:
// EmbeddedDatabase.cpp (the session, its statements run and logged, links),
// EmbeddedStatements.cpp (the statement cache, bind shapes, binding and
// reading values), EmbeddedBlocks.cpp (transactions, savepoints and what
// blocks call) and EmbeddedCatalog.cpp (tables, temporary tables,
// sequences). Only these files include it.
#pragma once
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

namespace db::sqlite::embedded {

using oracle::SqlKind;
using oracle::SqlType;
// The caller's bind of each of a statement's binds, by position; nullptr for
// a parameter never set (it binds NULL).
using BoundValues = std::vector<const Bind*>;

inline std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

constexpr int kBusyTimeoutMs = 5000;

// Turns SQLite's wording into the Oracle error the module would see.
[[noreturn]] inline void RaiseSqlite(sqlite3* db, int rc) { throw OracleErrorOf(sqlite3_errmsg(db), rc); }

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
  explicit EmbeddedConnection(const EmbeddedOptions& o);

  ~EmbeddedConnection() override;

  const oracle::TableDef* FindTable(const std::string& name) override;
  bool IsHostFunction(const std::string& n) const override { return HostObjects::Instance().FindFunction(n) != nullptr; }
  bool IsHostProcedure(const std::string& n) const override { return HostObjects::Instance().FindProcedure(n) != nullptr; }
  std::string DefaultSchema() const override { return ctx_.user; }
  std::string LinkScope() const override { return scope_; }
  bool LinkExists(const std::string& link) override;

  oracle::Translation CheckStatement(const std::string& sql) override;

  LinkedSession& Link(const std::string& link);
  LinkedSession& DeclareLink(const std::string& link);
  Connection& CurrentSession() { return scope_.empty() ? static_cast<Connection&>(*this) : Link(scope_); }

  StatementResult RunAt(const std::string& link, const std::string& sql, std::vector<Bind>& binds);

  StatementResult Execute(const std::string& sql, std::vector<Bind>& binds) override;
  int64_t ExecuteRowsAffected(const std::string& sql, std::vector<Bind>& binds) override;
  void Fetch(const std::string& sql, std::vector<Bind>& binds, RowSet& rows, ResultColumns& columns) override;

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

  StatementResult Run(const std::string& sql, std::vector<Bind>& binds);
  int64_t RunInto(const std::string& sql, std::vector<Bind>& binds, StatementResult* result, RowSet* rows = nullptr,
                  ResultColumns* columns = nullptr);

  void CommitWork();
  void RollbackWork();

  void CallProcedure(const std::string& name, const std::string& link, std::vector<core::Variant>& args);

  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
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

  void Reopen();

  void Control(const std::string& sql);

  void Exec(const std::string& sql);

  static void Reset(Cached* c);
  void ResetAll();

  static bool Busy(const Entry& e);

  void InvalidateCaches();

  bool HasColumn(const std::string& table, const std::string& column);

  void EnsureTemporaryTables();

  void DeleteTransactionRows();

  const oracle::TableDef* Lookup(const std::string& name) const { return oracle::LookupTable(tables_, name); }

  void LoadCatalog();

  Cached* TypedFor(Entry& e, const std::string& text, const std::vector<Bind>& binds,
                   std::vector<const Bind*>& found);
  static void RememberShapes(Entry& e, const std::vector<Bind>& binds, const BoundValues& found);

  static char TypeChar(const Bind* b);
  static bool SameAsLast(const Entry& e, const std::vector<Bind>& binds, BoundValues& found);
  static bool Typed(const Entry& e);
  static void Signature(const Entry& e, const std::vector<const Bind*>& found, std::string& out);
  static bool SignatureIs(const Entry& e, const std::vector<const Bind*>& found, const std::string& signature);
  static std::string Signature(const Entry& e, const std::vector<const Bind*>& found);

  static std::string BindKey(const std::string& name);

  static SqlKind KindOf(const Bind& b);

  static bool Whole(const Bind& b);

  void LockForUpdate(const oracle::Translation& tr);

  Entry& EntryFor(const std::string& text);

  static void BindsOf(const std::vector<std::string>& names, const std::vector<Bind>& binds, BoundValues& out);
  static bool SameBind(const std::string& bind, const std::string& name);

  static void Plan(Cached& c);
  static std::vector<uint8_t> SeekOf(const oracle::Translation& tr);

  static void BindOne(sqlite3_stmt* s, int i, const core::Variant* p);

  void BindAll(Statement& st, const BoundValues& values, const std::vector<uint8_t>& seek);
  static void BindRest(sqlite3_stmt* s, int n, const BoundValues& values, const std::vector<uint8_t>& seek,
                       const std::vector<uint8_t>* done);

  std::unique_ptr<Statement> Counted(const std::string& sql);
  Statement& Prepared(Cached& c, size_t i);
  Statement& Bound(Cached& c, size_t i, const BoundValues& values);
  sqlite3_stmt* StepStatement(Cached& c, size_t i, const BoundValues& values) { return Bound(c, i, values).get(); }
  // A query's statement stepped to its end, ready for its next run.
  void Ended(Cached& c) { c.stmts[0]->Reset(); }

  int64_t RunStep(Cached& c, size_t i, const BoundValues& values) { return Complete(Bound(c, i, values)); }

  int64_t Complete(Statement& st);

  int64_t RunDml(Cached& c, const BoundValues& values);
  int64_t RunChecked(Cached& c, const BoundValues& values);

  static bool BindFitted(sqlite3_stmt* s, const Bind& b, const oracle::BindCheck& check, const NumberPlan& plan);

  void Describe(Cached& c, sqlite3_stmt* s);

  core::Variant Value(sqlite3_value* cell, int type, SqlKind kind);
  void AddValue(ResultRows& rows, sqlite3_stmt* s, int i, SqlKind kind);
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

  void RunQuery(Cached& c, const BoundValues& values, StatementResult& r);

  void Put(RowSet& rows, sqlite3_stmt* s, int i, SqlKind kind);

  void RunQueryInto(Cached& c, const BoundValues& values, RowSet& rows, ResultColumns& columns);

  double TakeNextVal(const std::string& sequence);

  static void NextVal(sqlite3_context* ctx, int, sqlite3_value** argv);

  static void CurrVal(sqlite3_context* ctx, int, sqlite3_value** argv);
};

}  // namespace db::sqlite::embedded
