// This file holds the interpreter of PL/SQL anonymous blocks (see Plsql.h):
// it walks the tree of PlsqlProgram.h, running every statement and
// expression through the session's Engine with the block's slots bound.
//
// Control flow: Exec returns how a statement list ended (normally, by EXIT,
// or by RETURN); PL/SQL exceptions are EOracleError travelling as C++
// exceptions, caught by the handlers of the block they leave.
#include "platform/db/oracle/Plsql.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/core/Text.h"
#include "platform/db/oracle/Functions.h"
#include "platform/db/oracle/PlsqlProgram.h"

namespace db::oracle::plsql {

namespace {

// A user-defined exception on its way out.
class UserException : public EOracleError {
public:
  // The base carries code 6510 and its text, so a caller outside the block sees an ordinary
  // EOracleError, while the block's handlers compare the id.
  explicit UserException(int id) : EOracleError(6510, "ORA-06510: PL/SQL: unhandled user-defined exception"), id_(id) {}
  int Id() const { return id_; }
private:
  // Negative, as the Raise statement tells declared exceptions from database codes by the sign.
  int id_;
};

// Exit is used up by the nearest loop, also through nested blocks; Return passes through loops and
// blocks up to RunAll.
enum class Flow { Normal, Exit, Return };

// Runs one block once. Variables, record fields, cursor attributes and SQLCODE live in numbered
// slots, which sit behind the caller's binds in binds_, so each SQL statement gets both in a
// single list. RunBlock sets up declarations, RunBody adds exception handling, and Exec and
// ExecOne walk the statements, reading through Eval and writing mostly through Store. The program
// tree is only read; what changes during a run is held here.
class Interpreter {
public:
  // Works on a copy of the caller's binds, which stay untouched until RunAll copies results back.
  Interpreter(const Program& p, Engine& e, std::vector<Bind>& callerBinds)
      : p_(p), e_(e), caller_(callerBinds), nls_(e.Settings()) {
    binds_ = callerBinds;
    // Without the colon, :ID and ID are the same name to BindValue.
    for (auto& b : binds_)
      if (!b.name.empty() && b.name[0] == ':') b.name.erase(0, 1);
    base_ = binds_.size();
    for (size_t i = 0; i < p.slots.size(); ++i) {
      Bind b;
      // Slot order must match p.slots, because both Slot and the generated bind names go by this
      // index.
      b.name = SlotBindName(static_cast<int>(i));
      b.value = core::Variant::Null();
      binds_.push_back(std::move(b));
    }
    Slot(kSqlCode) = 0;
    Slot(kSqlErrm) = "ORA-0000: normal, successful completion";
    cursors_.resize(p.cursors.size());
    // Only %ISOPEN starts as false; the other three attributes are NULL until the cursor is
    // opened.
    for (size_t c = 0; c < p.cursors.size(); ++c) Slot(p.cursors[c].attrSlot + 3) = false;
  }

  // An exception leaving the root block skips the copying, so the caller's binds then keep their
  // old values.
  void RunAll() {
    RunBlock(p_.root);
    // OUT and IN OUT binds take what the block gave them.
    for (size_t i = 0; i < base_; ++i) {
      Bind& c = caller_[i];
      if (c.direction == TParamType::ptOutput || c.direction == TParamType::ptInputOutput ||
          c.direction == TParamType::ptResult)
        c.value = binds_[i].value;
    }
  }

private:
  const Program& p_;
  Engine& e_;
  std::vector<Bind>& caller_;
  std::vector<Bind> binds_;
  size_t base_ = 0;
  const Nls& nls_;

  // With two caller binds, slot 5 is binds_[7]. Nothing in this class grows the vector after the
  // constructor, so references into it stay valid.
  core::Variant& Slot(int slot) { return binds_[base_ + static_cast<size_t>(slot)].value; }

  // Searches the caller's part alone, in any letter case, and gives nullptr when the name is not
  // there.
  core::Variant* BindValue(const std::string& name) {
    for (size_t i = 0; i < base_; ++i)
      if (strcasecmp(binds_[i].name.c_str(), name.c_str()) == 0) return &binds_[i].value;
    return nullptr;
  }

  // Constants, slots and caller binds are read directly; only the Sql kind goes to the engine,
  // where the first column of the first row is the value.
  core::Variant Eval(const Expr& x) {
    switch (x.kind) {
      case Expr::Const: return x.value;
      case Expr::Slot: return Slot(x.slot);
      case Expr::UserBind: {
        core::Variant* v = BindValue(x.bind);
        return v ? *v : core::Variant::Null();
      }
      case Expr::Sql: {
        // A conversion that fails in a PL/SQL expression is PL/SQL's
        // VALUE_ERROR, not SQL's INVALID_NUMBER.
        StatementResult r;
        try {
          r = e_.RunSql(x.sql, binds_);
        } catch (const EOracleError& e) {
          if (e.Code() == 1722) ValueError(": character to number conversion error");
          throw;
        }
        if (r.rows.empty() || r.rows[0].empty()) return core::Variant::Null();
        return r.rows[0][0];
      }
    }
    return core::Variant::Null();
  }

  // NULL counts as false: IF takes its ELSE, WHILE stops and EXIT WHEN stays in the loop.
  bool Cond(const Expr& x) {
    core::Variant v = Eval(x);
    if (v.IsNullOrEmpty()) return false;
    return v.AsFloat() != 0;
  }

  // Marked noreturn because Coerce relies on it: the paths that call it there leave without a
  // value.
  [[noreturn]] static void ValueError(const std::string& detail) {
    throw EOracleError(6502, "ORA-06502: PL/SQL: numeric or value error" + detail);
  }

  // Turns a value into what the variable's declared type holds, or raises. NULL is settled first,
  // then booleans, then the SQL types, so the later branches see a value that is neither null nor
  // empty.
  core::Variant Coerce(const SlotInfo& s, core::Variant v) {
    if (v.IsNullOrEmpty()) {
      if (s.notNull) ValueError("");
      return core::Variant::Null();
    }
    if (s.boolean) return core::Variant(v.AsFloat() != 0);
    switch (s.type.kind) {
      case SqlKind::Text:
      case SqlKind::Clob: {
        // Dates and numbers become text by the session's NLS settings; with a decimal comma, 0.5
        // reads ",5". Booleans are tested before IsNumeric so that they raise instead of turning
        // into a number's text.
        std::string text;
        if (v.IsText()) text = v.RawText();
        else if (v.IsDate()) text = FormatDate(v.AsFloat(), nls_.dateFormat, nls_);
        else if (v.VarType() == core::varBoolean) ValueError("");
        else if (v.IsNumeric()) text = NumberText(v.AsFloat(), nls_);
        else text = v.AsString();
        if (s.type.kind == SqlKind::Text && s.type.size > 0 && static_cast<int>(core::Length(text)) > s.type.size)
          ValueError(": character string buffer too small");
        // CHAR(n) holds its value blank-padded to n.
        if (s.type.fixed && static_cast<int>(core::Length(text)) < s.type.size)
          text.append(static_cast<size_t>(s.type.size) - core::Length(text), ' ');
        return core::Variant(text);
      }
      case SqlKind::Number:
      case SqlKind::Integer: {
        double d;
        if (v.IsText()) {
          // Whatever ParseNumber refuses becomes ORA-06502 here, so a handler for VALUE_ERROR sees
          // it.
          try {
            d = ParseNumber(v.RawText(), "", nls_);
          } catch (const EOracleError&) {
            ValueError(": character to number conversion error");
          }
        } else if (v.IsNumeric() && v.VarType() != core::varBoolean) {
          d = v.AsFloat();
        } else {
          ValueError("");
        }
        // NUMBER(p,s) rounds to its scale and holds at most p - s digits
        // before the point.
        if (s.type.scale != kNoScale) d = RoundNumber(d, s.type.scale);
        if (s.type.precision > 0 && std::fabs(d) >= std::pow(10.0, s.type.precision - s.type.scale))
          ValueError(": number precision too large");
        if (d == std::floor(d) && std::fabs(d) < 2e9) return core::Variant(static_cast<int>(d));
        return core::Variant(d);
      }
      case SqlKind::Date: {
        // Only dates and text are accepted. Text that matches no date form raises ORA-01861, not
        // ORA-06502 as other values do.
        if (v.IsDate()) return v;
        if (v.IsText()) {
          double d = 0;
          if (!ImplicitDate(v.RawText(), nls_, d))
            throw EOracleError(1861, "ORA-01861: literal does not match format string");
          return core::Variant::FromDate(d);
        }
        ValueError("");
      }
      default:
        return v;
    }
  }

  // A variable's slot gets the value converted to its type; a caller's bind takes it unchanged.
  void Store(const Target& t, core::Variant v) {
    if (t.slot >= 0) {
      Slot(t.slot) = Coerce(p_.slots[static_cast<size_t>(t.slot)], std::move(v));
      return;
    }
    core::Variant* b = BindValue(t.bind);
    if (!b) throw EOracleError(1008, "ORA-01008: not all variables bound");  // Run checked them all
    *b = std::move(v);
  }

  // Sets SQL%ROWCOUNT, SQL%FOUND and SQL%NOTFOUND together, so they agree.
  void SetRowCount(int64_t n) {
    Slot(kRowCount) = static_cast<int>(n);
    Slot(kFound) = n > 0;
    Slot(kNotFound) = n == 0;
  }

  // Declarations run before RunBody's try, so an initializer that fails goes to the handlers of
  // the enclosing block, not to this block's own. The cursor guard is already in place by then.
  Flow RunBlock(const Block& b) {
    // The block's cursors close when it ends, however it ends.
    struct CloseCursors {
      Interpreter* self;
      const Block& b;
      ~CloseCursors() {
        // Passes false because the cursor may never have been opened, or was closed by the block
        // itself.
        for (int c : b.cursors) self->CloseCursor(c, false);
      }
    } close{this, b};
    // Runs in order, so an initializer can read variables declared before it. Each entry sets them
    // anew, so a block inside a loop starts fresh on every pass.
    for (const auto& d : b.decls) {
      if (d.hasInit) Slot(d.slot) = Coerce(p_.slots[static_cast<size_t>(d.slot)], Eval(d.init));
      else Slot(d.slot) = core::Variant::Null();
    }
    Flow f = Flow::Normal;
    RunBody(b, f);
    return f;
  }

  // Hands the outcome back through `f`. The handler's body runs outside the try, so an exception
  // it raises goes to the enclosing block and not to a sibling handler.
  void RunBody(const Block& b, Flow& f) {
    try {
      f = Exec(b.body);
    } catch (const EOracleError& err) {
      const Handler* h = Match(b, err);
      if (!h) throw;
      // Kept so that, once a nested handler ends, the outer handler sees its own SQLCODE and
      // SQLERRM again.
      core::Variant savedCode = Slot(kSqlCode), savedErrm = Slot(kSqlErrm);
      auto* user = dynamic_cast<const UserException*>(&err);
      if (user) {
        Slot(kSqlCode) = 1;
        Slot(kSqlErrm) = "User-Defined Exception";
      } else {
        // SQLCODE is 100 for no data found and otherwise the negated code: 1422 gives -1422. An
        // error without a code gives 1.
        Slot(kSqlCode) = err.Code() == 1403 ? 100 : err.Code() == 0 ? 1 : -err.Code();
        std::string m = err.Message();
        Slot(kSqlErrm) = m.substr(0, m.find('\n'));
      }
      // The copy is built as the same kind it was, because a plain EOracleError would lose the id
      // that Reraise needs.
      current_.push_back(user ? std::unique_ptr<EOracleError>(new UserException(user->Id()))
                              : std::make_unique<EOracleError>(err.Code(), err.Message()));
      // A destructor does this so that it also happens when the handler's body raises.
      struct Pop {
        Interpreter* self;
        core::Variant code, errm;
        ~Pop() {
          self->current_.pop_back();
          self->Slot(kSqlCode) = code;
          self->Slot(kSqlErrm) = errm;
        }
      } pop{this, savedCode, savedErrm};
      f = Exec(h->body);
    }
  }

  std::vector<std::unique_ptr<EOracleError>> current_;  // the exceptions being handled, innermost last

  // OPEN reads the whole result into `rows`. `next` is the row to hand out and also the number
  // fetched so far, which %ROWCOUNT shows.
  struct CursorState {
    bool open = false;
    ResultRows rows;
    size_t next = 0;
  };
  std::vector<CursorState> cursors_;

  // A NULL `found` makes both %FOUND and %NOTFOUND NULL, the state before the first fetch. Slot a
  // + 1 is set first, because `found` is moved away on the next line.
  void SetCursorAttrs(int cursor, core::Variant found, int rowCount, bool open) {
    int a = p_.cursors[static_cast<size_t>(cursor)].attrSlot;
    Slot(a + 1) = found.IsNull() ? core::Variant::Null() : core::Variant(!found.AsBoolean());
    Slot(a) = std::move(found);
    Slot(a + 2) = rowCount;
    Slot(a + 3) = open;
  }

  // The CLOSE statement insists on an open cursor; the end of a block does not. Closing drops the
  // rows and resets the attributes.
  void CloseCursor(int cursor, bool mustBeOpen) {
    CursorState& c = cursors_[static_cast<size_t>(cursor)];
    if (!c.open) {
      if (mustBeOpen) throw EOracleError(1001, "ORA-01001: invalid cursor");
      return;
    }
    c = CursorState();
    SetCursorAttrs(cursor, core::Variant::Null(), 0, false);
  }

  // The first handler that fits wins, in written order. A declared exception is compared by id and
  // a database error by code, so the shared 6510 does not make declared exceptions match each
  // other.
  static const Handler* Match(const Block& b, const EOracleError& err) {
    auto* user = dynamic_cast<const UserException*>(&err);
    for (const auto& h : b.handlers) {
      for (int c : h.codes)
        if (user ? c == user->Id() : c == err.Code()) return &h;
      if (h.others) return &h;
    }
    return nullptr;
  }

  // Stops at the first statement that ends in EXIT or RETURN and passes that on.
  Flow Exec(const std::vector<Stmt>& list) {
    for (const auto& s : list) {
      Flow f = ExecOne(s);
      if (f != Flow::Normal) return f;
    }
    return Flow::Normal;
  }

  Flow ExecOne(const Stmt& s) {
    switch (s.kind) {
      case Stmt::Null:
        return Flow::Normal;
      case Stmt::Assign:
        Store(s.target, Eval(s.expr));
        return Flow::Normal;
      case Stmt::If:
        // Conditions after the first true one are not evaluated. With none true, the ELSE body
        // runs; an empty list simply ends normally.
        for (const auto& [cond, body] : s.branches)
          if (Cond(cond)) return Exec(body);
        return Exec(s.body);
      case Stmt::Loop:
        for (;;) {
          Flow f = Exec(s.body);
          if (f == Flow::Exit) return Flow::Normal;
          if (f == Flow::Return) return f;
        }
      case Stmt::While:
        while (Cond(s.expr)) {
          Flow f = Exec(s.body);
          if (f == Flow::Exit) return Flow::Normal;
          if (f == Flow::Return) return f;
        }
        return Flow::Normal;
      case Stmt::ForRange: {
        // The bounds are evaluated once, so changes the body makes to variables in them do not
        // alter the loop.
        core::Variant lo = Eval(s.expr), hi = Eval(s.expr2);
        if (lo.IsNullOrEmpty() || hi.IsNullOrEmpty()) ValueError(": NULL index table key value");
        auto a = static_cast<int64_t>(std::llround(lo.AsFloat())), b = static_cast<int64_t>(std::llround(hi.AsFloat()));
        // REVERSE over 1..3 runs 3, 2, 1; a low bound above the high one gives no pass either way.
        // The counter is separate from the slot, so assigning to the loop variable does not change
        // the number of passes.
        for (int64_t i = s.reverse ? b : a; s.reverse ? i >= a : i <= b; i += s.reverse ? -1 : 1) {
          Slot(s.target.slot) = static_cast<int>(i);
          Flow f = Exec(s.body);
          if (f == Flow::Exit) return Flow::Normal;
          if (f == Flow::Return) return f;
        }
        return Flow::Normal;
      }
      case Stmt::ForCursor: {
        // The cursor's rows are read first: the loop body may change the
        // tables it reads, or commit.
        StatementResult r = e_.RunSql(s.sql, binds_);
        // Pairs each field's slot with its column once, before the first row, so a missing column
        // raises even for an empty result.
        std::vector<std::pair<int, size_t>> map;
        for (const auto& [field, slot] : *s.fields) {
          // The column count stands for "not found". The search does not stop at a match, so the
          // last of several columns with the same name is used.
          size_t col = r.columns.size();
          for (size_t c = 0; c < r.columns.size(); ++c)
            if (strcasecmp(r.columns[c].name.c_str(), field.c_str()) == 0) col = c;
          if (col == r.columns.size()) Pls("PLS-00302: component '" + field + "' must be declared");
          map.emplace_back(slot, col);
        }
        for (const auto& row : r.rows) {
          // Values go in as fetched, without the conversion Store would do.
          for (const auto& [slot, col] : map) Slot(slot) = row[col];
          Flow f = Exec(s.body);
          if (f == Flow::Exit) return Flow::Normal;
          if (f == Flow::Return) return f;
        }
        return Flow::Normal;
      }
      case Stmt::Exit:
        if (!s.hasCondition || Cond(s.expr)) return Flow::Exit;
        return Flow::Normal;
      case Stmt::Sql: {
        StatementResult r = e_.RunSql(s.sql, binds_);
        SetRowCount(r.rowsAffected);
        return Flow::Normal;
      }
      case Stmt::SelectInto: {
        // The row count is set before either exception is raised, so a handler can read it: 0 for
        // no row, the full number for too many.
        StatementResult r = e_.RunSql(s.sql, binds_);
        if (r.rows.empty()) {
          SetRowCount(0);
          throw EOracleError(1403, "ORA-01403: no data found");
        }
        if (r.rows.size() > 1) {
          SetRowCount(static_cast<int64_t>(r.rows.size()));
          throw EOracleError(1422, "ORA-01422: exact fetch returns more than requested number of rows");
        }
        // Both checks come before the first Store, so a wrong number of targets leaves the
        // variables unchanged.
        if (r.rows[0].size() < s.targets.size()) throw EOracleError(947, "ORA-00947: not enough values");
        if (r.rows[0].size() > s.targets.size()) throw EOracleError(913, "ORA-00913: too many values");
        for (size_t i = 0; i < s.targets.size(); ++i) Store(s.targets[i], r.rows[0][i]);
        SetRowCount(1);
        return Flow::Normal;
      }
      case Stmt::Call: {
        std::vector<core::Variant> args;
        args.reserve(s.args.size());
        for (const auto& a : s.args) args.push_back(Eval(a));
        // The copy shows what the procedure changed. An argument that comes back with the same
        // type and value is not written, which spares its variable a conversion.
        std::vector<core::Variant> before = args;
        e_.CallProcedure(s.procedure, s.link, args);
        for (size_t i = 0; i < s.argTargets.size() && i < args.size(); ++i) {
          const Target& t = s.argTargets[i];
          // Neither slot nor bind name: the argument has nowhere to take a value back.
          if (t.slot < 0 && t.bind.empty()) continue;
          if (args[i].VarType() == before[i].VarType() && args[i] == before[i]) continue;
          Store(t, args[i]);
        }
        return Flow::Normal;
      }
      case Stmt::Commit:
        e_.CommitWork();
        return Flow::Normal;
      case Stmt::Rollback:
        e_.RollbackWork();
        return Flow::Normal;
      case Stmt::Raise:
        // Negative codes are exceptions the block declared. Others are database codes, whose text
        // comes from kExceptions when listed there.
        if (s.code < 0) throw UserException(s.code);
        for (const auto& e : kExceptions)
          if (e.code == s.code) throw EOracleError(e.code, e.message);
        throw EOracleError(s.code, "ORA-" + std::to_string(s.code));
      case Stmt::Reraise: {
        // Needs a handler to be running, since current_ holds entries only during that time. The
        // innermost exception is raised afresh as the same kind.
        const EOracleError& cur = *current_.back();
        if (auto* u = dynamic_cast<const UserException*>(&cur)) throw UserException(u->Id());
        throw EOracleError(cur.Code(), cur.Message());
      }
      case Stmt::RaiseApp: {
        core::Variant code = Eval(s.expr);
        core::Variant msg = Eval(s.expr2);
        // A NULL number counts as 0, which is out of range and so raises ORA-21000.
        double c = code.IsNullOrEmpty() ? 0 : code.AsFloat();
        if (c > -20000 || c < -20999) {
          char buf[32];
          std::snprintf(buf, sizeof buf, "%.0f", c);
          throw EOracleError(21000, std::string("ORA-21000: error number argument to raise_application_error of ") +
                                        buf + " is out of range");
        }
        // Stored positive like other codes: -20001 becomes 20001 with the text ORA-20001, and
        // RunBody turns the sign back for SQLCODE.
        int n = static_cast<int>(-c);
        std::string text = msg.IsNullOrEmpty() ? "" : msg.IsText() ? msg.RawText() : msg.AsString();
        throw EOracleError(n, "ORA-" + std::to_string(n) + ": " + text);
      }
      case Stmt::Nested:
        return RunBlock(*s.block);
      case Stmt::Return:
        return Flow::Return;
      case Stmt::Open: {
        CursorState& c = cursors_[static_cast<size_t>(s.code)];
        if (c.open) throw EOracleError(6511, "ORA-06511: PL/SQL: cursor already open");
        // The query sees the variables as they are now; later changes to them do not affect the
        // rows. The cursor is marked open only afterwards, so a query that fails leaves it closed.
        StatementResult r = e_.RunSql(p_.cursors[static_cast<size_t>(s.code)].sql, binds_);
        c.rows = std::move(r.rows);
        c.next = 0;
        c.open = true;
        SetCursorAttrs(s.code, core::Variant::Null(), 0, true);
        return Flow::Normal;
      }
      case Stmt::Fetch: {
        CursorState& c = cursors_[static_cast<size_t>(s.code)];
        if (!c.open) throw EOracleError(1001, "ORA-01001: invalid cursor");
        // Past the last row there is no exception: the targets keep their values, %FOUND turns
        // false and %ROWCOUNT stays.
        if (c.next >= c.rows.size()) {
          SetCursorAttrs(s.code, false, static_cast<int>(c.next), true);
          return Flow::Normal;
        }
        const auto& row = c.rows[c.next++];
        for (size_t i = 0; i < s.targets.size() && i < row.size(); ++i) Store(s.targets[i], row[i]);
        SetCursorAttrs(s.code, true, static_cast<int>(c.next), true);
        return Flow::Normal;
      }
      case Stmt::Close:
        CloseCursor(s.code, true);
        return Flow::Normal;
    }
    return Flow::Normal;
  }
};

}  // namespace

void Run(const Program& program, Engine& engine, std::vector<Bind>& binds) {
  // Every bind the block names must be passed, as on the host's database,
  // before anything of the block runs.
  for (const auto& name : program.binds) {
    bool passed = false;
    for (const auto& b : binds) {
      const char* n = b.name.c_str();
      if (*n == ':') ++n;
      if (strcasecmp(n, name.c_str()) == 0) {
        passed = true;
        break;
      }
    }
    if (!passed) throw EOracleError(1008, "ORA-01008: not all variables bound");
  }
  // A new interpreter per run keeps the state apart, so one parsed program can be run again.
  Interpreter in(program, engine, binds);
  in.RunAll();
}

}  // namespace db::oracle::plsql
