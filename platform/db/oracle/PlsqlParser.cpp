// This file holds the parser of PL/SQL anonymous blocks (see Plsql.h): it
// reads a whole block into the tree of PlsqlProgram.h before anything runs,
// and checks every embedded statement and expression with the translator.
//
// Inside an embedded statement a name that is a column of one of the
// statement's tables stays a column, as Oracle resolves it; any other name of
// a variable in scope becomes its bind. A loop record's fields are slots of
// their own, found when the body names them (REG.ID_LOTE_ENTRADA).
#include "platform/db/oracle/Plsql.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "platform/core/Text.h"
#include "platform/db/oracle/Lexer.h"
#include "platform/db/oracle/PlsqlProgram.h"
#include "platform/db/oracle/Translator.h"

namespace db::oracle::plsql {

namespace {

[[noreturn]] void Unsupported(const std::string& what) {
  throw EOracleError(0, "Oracle construct not supported by the embedded database: " + what);
}

enum class VarKind { Scalar, Boolean, Record, Cursor, Exception };

struct VarInfo {
  VarKind kind = VarKind::Scalar;
  int slot = -1;
  bool constant = false;
  std::shared_ptr<std::map<std::string, int>> fields;  // Record
  std::vector<std::string> columns;                    // Record: the cursor's columns when known
  std::string cursorSql;                               // Cursor
  std::vector<std::string> cursorColumns;
  int cursorId = -1;
  int exceptionId = 0;                                 // Exception (negative)
};

const Predefined* FindException(const std::string& name) {
  for (const auto& e : kExceptions)
    if (name == e.name) return &e;
  return nullptr;
}

class Parser {
public:
  Parser(const std::string& text, Catalog& catalog) : text_(text), t_(Tokenize(text)), catalog_(catalog) {
    // Each parenthesis' partner, found once: conditions peel their outer
    // parentheses level by level, and a search per level would make deep
    // nesting quadratic before it is refused.
    partner_.assign(t_.size(), kNoPartner);
    std::vector<size_t> open;
    for (size_t i = 0; i < t_.size(); ++i) {
      if (t_[i].Is("(")) {
        open.push_back(i);
      } else if (t_[i].Is(")") && !open.empty()) {
        partner_[open.back()] = i;
        open.pop_back();
      }
    }
  }

  std::shared_ptr<Program> Run() {
    program_ = std::make_shared<Program>();
    const char* pseudo[] = {"SQL%ROWCOUNT", "SQL%FOUND", "SQL%NOTFOUND", "SQLCODE", "SQLERRM"};
    for (const char* n : pseudo) {
      SlotInfo s;
      s.name = n;
      program_->slots.push_back(s);
    }
    program_->slots[kFound].boolean = program_->slots[kNotFound].boolean = true;
    program_->root = BlockBody();
    AcceptOp(";");
    if (Cur().kind != Tok::End) Encountered();
    for (const Token& k : t_) {
      if (k.kind != Tok::Bind) continue;
      std::string name = core::UpperCase(k.text);
      if (std::find(program_->binds.begin(), program_->binds.end(), name) == program_->binds.end())
        program_->binds.push_back(std::move(name));
    }
    return program_;
  }

private:
  const std::string& text_;
  std::vector<Token> t_;
  static constexpr size_t kNoPartner = SIZE_MAX;
  std::vector<size_t> partner_;  // of each "(" its ")", kNoPartner for the rest
  size_t p_ = 0;
  Catalog& catalog_;
  std::shared_ptr<Program> program_;
  std::vector<std::map<std::string, VarInfo>> scopes_;
  int handlerDepth_ = 0;
  int loopDepth_ = 0;
  int depth_ = 0;  // statement lists open (see kMaxNesting)
  int nextException_ = -1;

  const Token& Cur() const { return t_[p_]; }
  const Token& Peek(size_t k = 1) const { return t_[std::min(p_ + k, t_.size() - 1)]; }
  bool AtWord(const char* w) const { return Cur().IsWord(w); }
  bool AtOp(const char* o) const { return Cur().Is(o); }
  bool AcceptWord(const char* w) {
    if (!AtWord(w)) return false;
    ++p_;
    return true;
  }
  bool AcceptOp(const char* o) {
    if (!AtOp(o)) return false;
    ++p_;
    return true;
  }
  [[noreturn]] void Encountered() {
    std::string sym = Cur().kind == Tok::End ? "end-of-file" : Cur().raw;
    Pls("PLS-00103: Encountered the symbol \"" + sym + "\"");
  }
  void ExpectWord(const char* w) {
    if (!AcceptWord(w)) Encountered();
  }
  void ExpectOp(const char* o) {
    if (!AcceptOp(o)) Encountered();
  }
  std::string Name() {
    if (Cur().kind != Tok::Ident && Cur().kind != Tok::QuotedIdent) Encountered();
    return t_[p_++].text;
  }

  const VarInfo* Find(const std::string& name) const {
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
      auto f = it->find(name);
      if (f != it->end()) return &f->second;
    }
    return nullptr;
  }

  int NewSlot(const std::string& name, const SqlType& type, bool boolean) {
    SlotInfo s;
    s.name = name;
    s.type = type;
    s.boolean = boolean;
    program_->slots.push_back(s);
    return static_cast<int>(program_->slots.size()) - 1;
  }

  // ---- blocks ----

  Block BlockBody() {
    scopes_.emplace_back();
    Block b;
    if (AcceptWord("DECLARE")) {
      while (!AtWord("BEGIN")) {
        if (Cur().kind == Tok::End) Encountered();
        Declaration(b);
      }
    }
    ExpectWord("BEGIN");
    b.body = Statements();
    if (b.body.empty()) Encountered();
    if (AcceptWord("EXCEPTION")) {
      while (AcceptWord("WHEN")) {
        Handler h;
        for (;;) {
          std::string n = Name();
          if (n == "OTHERS") {
            h.others = true;
          } else if (const Predefined* e = FindException(n)) {
            h.codes.push_back(e->code);
          } else if (const VarInfo* v = Find(n); v && v->kind == VarKind::Exception) {
            h.codes.push_back(v->exceptionId);
          } else {
            Pls("PLS-00201: identifier '" + n + "' must be declared");
          }
          if (!AcceptWord("OR")) break;
        }
        ExpectWord("THEN");
        ++handlerDepth_;
        h.body = Statements();
        --handlerDepth_;
        if (h.body.empty()) Encountered();
        b.handlers.push_back(std::move(h));
      }
      if (b.handlers.empty()) Encountered();
    }
    ExpectWord("END");
    if (Cur().kind == Tok::Ident && !AtWord("END")) ++p_;  // the block's label after END
    scopes_.pop_back();
    return b;
  }

  SqlType TypeSpec(bool& boolean) {
    boolean = false;
    std::vector<std::string> parts{Name()};
    while (AcceptOp(".")) parts.push_back(Name());
    if (AcceptOp("%")) {
      std::string attr = Name();
      if (attr == "ROWTYPE") Unsupported("%ROWTYPE");
      if (attr != "TYPE") Encountered();
      if (parts.size() == 1) {
        const VarInfo* v = Find(parts[0]);
        if (!v || (v->kind != VarKind::Scalar && v->kind != VarKind::Boolean))
          Pls("PLS-00201: identifier '" + parts[0] + "' must be declared");
        boolean = v->kind == VarKind::Boolean;
        return program_->slots[static_cast<size_t>(v->slot)].type;
      }
      std::string column = parts.back();
      std::string table;
      for (size_t i = 0; i + 1 < parts.size(); ++i) table += (table.empty() ? "" : ".") + parts[i];
      const TableDef* t = catalog_.FindTable(parts.size() == 2 ? catalog_.DefaultSchema() + "." + table : table);
      if (!t && parts.size() == 2) t = catalog_.FindTable(table);
      const ColumnDef* c = t ? t->Find(column) : nullptr;
      if (!c) Pls("PLS-00201: identifier '" + table + "." + column + "' must be declared");
      return c->type;
    }
    if (parts.size() != 1) Pls("PLS-00201: identifier '" + parts.back() + "' must be declared");
    std::string word = parts[0];
    if (word == "BOOLEAN") {
      boolean = true;
      return {};
    }
    std::string declared = word;
    if (AcceptOp("(")) {
      declared += "(";
      for (;;) {
        if (AcceptOp("-")) declared += "-";
        if (Cur().kind != Tok::Number && !AtOp("*")) Encountered();
        declared += Cur().text;
        ++p_;
        if (AcceptWord("BYTE") || AcceptWord("CHAR")) {}
        if (!AcceptOp(",")) break;
        declared += ",";
      }
      ExpectOp(")");
      declared += ")";
    }
    if (word == "PLS_INTEGER" || word == "BINARY_INTEGER" || word == "NATURAL" || word == "POSITIVE")
      declared = "INTEGER";
    SqlType t = ParseDeclaredType(declared);
    if (t.kind == SqlKind::Unknown) Pls("PLS-00201: identifier '" + word + "' must be declared");
    if (word == "NUMBER" && declared.find('(') != std::string::npos && t.scale == kNoScale) t.scale = 0;
    return t;
  }

  void Declaration(Block& b) {
    if (AtWord("CURSOR")) {
      ++p_;
      std::string name = Name();
      if (AtOp("(")) Unsupported("cursor parameters");
      ExpectWord("IS");
      size_t from = p_;
      size_t to = StatementEnd();
      VarInfo v;
      v.kind = VarKind::Cursor;
      v.cursorSql = SqlText(from, to);
      v.cursorColumns = QueryColumns(v.cursorSql);
      CursorDef def;
      def.sql = v.cursorSql;
      def.attrSlot = NewSlot(name + "%FOUND", {}, true);
      NewSlot(name + "%NOTFOUND", {}, true);
      NewSlot(name + "%ROWCOUNT", ParseDeclaredType("INTEGER"), false);
      NewSlot(name + "%ISOPEN", {}, true);
      v.cursorId = static_cast<int>(program_->cursors.size());
      program_->cursors.push_back(def);
      b.cursors.push_back(v.cursorId);
      p_ = to;
      ExpectOp(";");
      scopes_.back()[name] = std::move(v);
      return;
    }
    if (AtWord("PRAGMA")) Unsupported("PRAGMA " + Peek().text);
    if (AtWord("TYPE") || AtWord("SUBTYPE")) Unsupported("PL/SQL type declarations");
    if (AtWord("PROCEDURE") || AtWord("FUNCTION")) Unsupported("local " + Cur().text);
    std::string name = Name();
    if (scopes_.back().count(name)) Pls("PLS-00371: at most one declaration for '" + name + "' is permitted");
    if (AcceptWord("EXCEPTION")) {
      VarInfo v;
      v.kind = VarKind::Exception;
      v.exceptionId = nextException_--;
      ExpectOp(";");
      scopes_.back()[name] = v;
      return;
    }
    bool constant = AcceptWord("CONSTANT");
    bool boolean = false;
    SqlType type = TypeSpec(boolean);
    bool notNull = false;
    if (AcceptWord("NOT")) {
      ExpectWord("NULL");
      notNull = true;
    }
    Decl d;
    d.slot = NewSlot(name, type, boolean);
    program_->slots[static_cast<size_t>(d.slot)].notNull = notNull;
    if (AcceptOp(":=") || AcceptWord("DEFAULT")) {
      size_t from = p_;
      size_t to = ExpressionEnd({}, {";"});
      CheckAssignable(from, to, boolean);
      d.init = MakeExpr(from, to, boolean ? Want::Boolean : Want::Value);
      d.hasInit = true;
      p_ = to;
    } else if (constant || notNull) {
      Pls("PLS-00322: declaration of a constant '" + name + "' must contain an initialization assignment");
    }
    ExpectOp(";");
    VarInfo v;
    v.kind = boolean ? VarKind::Boolean : VarKind::Scalar;
    v.slot = d.slot;
    v.constant = constant;
    // The variable is visible from here on (its own default cannot see it).
    scopes_.back()[name] = v;
    b.decls.push_back(std::move(d));
  }

  // ---- statements ----

  bool AtListEnd() const {
    return AtWord("END") || AtWord("ELSE") || AtWord("ELSIF") || AtWord("EXCEPTION") || AtWord("WHEN") ||
           Cur().kind == Tok::End;
  }

  std::vector<Stmt> Statements() {
    // Each nested block, branch, loop or handler is one level deeper.
    if (++depth_ > kMaxNesting) Unsupported("nesting deeper than " + std::to_string(kMaxNesting) + " levels");
    struct Level {
      int& d;
      ~Level() { --d; }
    } level{depth_};
    std::vector<Stmt> out;
    while (!AtListEnd()) out.push_back(Statement());
    return out;
  }

  Stmt Statement() {
    Stmt s;
    if (AtOp("<<")) Unsupported("PL/SQL labels");
    if (AtOp("<") && Peek().Is("<")) Unsupported("PL/SQL labels");
    if (Cur().kind == Tok::Bind) {
      s.kind = Stmt::Assign;
      s.target.bind = core::UpperCase(Cur().text);
      ++p_;
      ExpectOp(":=");
      size_t from = p_;
      size_t to = ExpressionEnd({}, {";"});
      CheckAssignable(from, to, false);  // binds are never BOOLEAN
      s.expr = MakeExpr(from, to, Want::Value);
      p_ = to;
      ExpectOp(";");
      return s;
    }
    if (Cur().kind != Tok::Ident && Cur().kind != Tok::QuotedIdent) Encountered();
    const std::string w = Cur().kind == Tok::Ident ? Cur().text : std::string();
    if (w == "NULL" && Peek().Is(";")) {
      p_ += 2;
      return s;
    }
    if (w == "BEGIN" || w == "DECLARE") {
      s.kind = Stmt::Nested;
      s.block = std::make_shared<Block>(BlockBody());
      ExpectOp(";");
      return s;
    }
    if (w == "IF") return If();
    if (w == "LOOP" || w == "WHILE" || w == "FOR") return LoopStmt();
    if (w == "EXIT" || w == "CONTINUE") {
      if (w == "CONTINUE") Unsupported("PL/SQL CONTINUE statement");
      ++p_;
      if (loopDepth_ == 0) Pls("PLS-00376: illegal EXIT/CONTINUE statement; it must appear inside a loop");
      s.kind = Stmt::Exit;
      if (Cur().kind == Tok::Ident && !AtWord("WHEN")) Unsupported("EXIT with a loop label");
      if (AcceptWord("WHEN")) {
        size_t from = p_;
        size_t to = ExpressionEnd({}, {";"});
        s.expr = MakeExpr(from, to, Want::Condition);
        s.hasCondition = true;
        p_ = to;
      }
      ExpectOp(";");
      return s;
    }
    if (w == "COMMIT" || w == "ROLLBACK") {
      ++p_;
      AcceptWord("WORK");
      if (w == "ROLLBACK" && AtWord("TO")) Unsupported("ROLLBACK TO SAVEPOINT");
      s.kind = w == "COMMIT" ? Stmt::Commit : Stmt::Rollback;
      ExpectOp(";");
      return s;
    }
    if (w == "RAISE") {
      ++p_;
      if (AcceptOp(";")) {
        if (handlerDepth_ == 0)
          Pls("PLS-00367: a RAISE statement with no exception name must be inside an exception handler");
        s.kind = Stmt::Reraise;
        return s;
      }
      std::string n = Name();
      s.kind = Stmt::Raise;
      if (const Predefined* e = FindException(n)) s.code = e->code;
      else if (const VarInfo* v = Find(n); v && v->kind == VarKind::Exception) s.code = v->exceptionId;
      else Pls("PLS-00201: identifier '" + n + "' must be declared");
      ExpectOp(";");
      return s;
    }
    if (w == "RAISE_APPLICATION_ERROR") {
      ++p_;
      auto args = CallArguments(nullptr);
      if (args.size() < 2 || args.size() > 3)
        Pls("PLS-00306: wrong number or types of arguments in call to 'RAISE_APPLICATION_ERROR'");
      s.kind = Stmt::RaiseApp;
      s.expr = args[0];
      s.expr2 = args[1];
      ExpectOp(";");
      return s;
    }
    if (w == "RETURN") {
      ++p_;
      if (!AtOp(";")) Pls("PLS-00372: In a procedure, RETURN statement cannot contain an expression");
      ++p_;
      s.kind = Stmt::Return;
      return s;
    }
    if (w == "INSERT" || w == "UPDATE" || w == "DELETE" || w == "MERGE" || w == "LOCK") return SqlStatement();
    if (w == "SELECT" || w == "WITH") return SelectInto();
    if (w == "CASE") Unsupported("PL/SQL CASE statement");
    if (w == "GOTO") Unsupported("PL/SQL GOTO statement");
    if (w == "EXECUTE") Unsupported("EXECUTE IMMEDIATE");
    if (w == "OPEN" || w == "FETCH" || w == "CLOSE") return CursorStatement();
    if (w == "SAVEPOINT") Unsupported("SAVEPOINT");
    if (w == "FORALL" || w == "PIPE") Unsupported("PL/SQL " + w + " statement");
    return AssignmentOrCall();
  }

  Stmt CursorStatement() {
    Stmt s;
    std::string w = Name();
    s.kind = w == "OPEN" ? Stmt::Open : w == "FETCH" ? Stmt::Fetch : Stmt::Close;
    std::string n = Name();
    const VarInfo* v = Find(n);
    if (!v || v->kind != VarKind::Cursor) Pls("PLS-00201: identifier '" + n + "' must be declared");
    s.code = v->cursorId;
    if (s.kind == Stmt::Open && AtOp("(")) Unsupported("cursor parameters");
    if (s.kind == Stmt::Fetch) {
      if (AtWord("BULK")) Unsupported("BULK COLLECT");
      ExpectWord("INTO");
      for (;;) {
        s.targets.push_back(TargetRef());
        if (!AcceptOp(",")) break;
      }
      if (!v->cursorColumns.empty() && v->cursorColumns.size() != s.targets.size())
        Pls("PLS-00394: wrong number of values in the INTO list of a FETCH statement");
    }
    ExpectOp(";");
    return s;
  }

  Stmt If() {
    Stmt s;
    s.kind = Stmt::If;
    ExpectWord("IF");
    for (;;) {
      size_t from = p_;
      size_t to = ExpressionEnd({"THEN"}, {";"});
      Expr cond = MakeExpr(from, to, Want::Condition);
      p_ = to;
      ExpectWord("THEN");
      std::vector<Stmt> body = Statements();
      if (body.empty()) Encountered();
      s.branches.emplace_back(std::move(cond), std::move(body));
      if (!AcceptWord("ELSIF")) break;
    }
    if (AcceptWord("ELSE")) {
      s.body = Statements();
      if (s.body.empty()) Encountered();
    }
    ExpectWord("END");
    ExpectWord("IF");
    ExpectOp(";");
    return s;
  }

  Stmt LoopStmt() {
    Stmt s;
    scopes_.emplace_back();
    if (AcceptWord("WHILE")) {
      s.kind = Stmt::While;
      size_t from = p_;
      size_t to = ExpressionEnd({"LOOP"}, {";"});
      s.expr = MakeExpr(from, to, Want::Condition);
      p_ = to;
    } else if (AcceptWord("FOR")) {
      std::string index = Name();
      ExpectWord("IN");
      if (AtOp("(") && (Peek().IsWord("SELECT") || Peek().IsWord("WITH"))) {
        ++p_;
        size_t from = p_;
        size_t to = MatchingParen(p_ - 1);
        s.kind = Stmt::ForCursor;
        s.sql = SqlText(from, to);
        VarInfo rec;
        rec.kind = VarKind::Record;
        rec.fields = std::make_shared<std::map<std::string, int>>();
        rec.columns = QueryColumns(s.sql);
        s.fields = rec.fields;
        p_ = to + 1;
        scopes_.back()[index] = rec;
      } else if (Cur().kind == Tok::Ident && Find(Cur().text) && Find(Cur().text)->kind == VarKind::Cursor) {
        const VarInfo* c = Find(Cur().text);
        ++p_;
        if (AtOp("(")) Unsupported("cursor parameters");
        s.kind = Stmt::ForCursor;
        s.sql = c->cursorSql;
        VarInfo rec;
        rec.kind = VarKind::Record;
        rec.fields = std::make_shared<std::map<std::string, int>>();
        rec.columns = c->cursorColumns;
        s.fields = rec.fields;
        scopes_.back()[index] = rec;
      } else {
        s.kind = Stmt::ForRange;
        s.reverse = AcceptWord("REVERSE");
        size_t from = p_;
        size_t to = ExpressionEnd({}, {".."});
        if (!t_[to].Is("..")) Encountered();
        s.expr = MakeExpr(from, to, Want::Value);
        p_ = to + 1;
        from = p_;
        to = ExpressionEnd({"LOOP"}, {";"});
        s.expr2 = MakeExpr(from, to, Want::Value);
        p_ = to;
        VarInfo v;
        v.kind = VarKind::Scalar;
        v.constant = true;
        v.slot = NewSlot(index, ParseDeclaredType("INTEGER"), false);
        s.target.slot = v.slot;
        scopes_.back()[index] = v;
      }
    } else {
      ExpectWord("LOOP");
      --p_;
      s.kind = Stmt::Loop;
    }
    ExpectWord("LOOP");
    ++loopDepth_;
    s.body = Statements();
    --loopDepth_;
    if (s.body.empty()) Encountered();
    ExpectWord("END");
    ExpectWord("LOOP");
    ExpectOp(";");
    scopes_.pop_back();
    return s;
  }

  Stmt SqlStatement() {
    Stmt s;
    s.kind = Stmt::Sql;
    size_t from = p_;
    size_t to = StatementEnd();
    s.sql = SqlText(from, to);
    catalog_.CheckStatement(s.sql);
    p_ = to;
    ExpectOp(";");
    return s;
  }

  Stmt SelectInto() {
    Stmt s;
    s.kind = Stmt::SelectInto;
    size_t from = p_;
    size_t to = StatementEnd();
    // The INTO list at the top level, between the select list and FROM.
    size_t into = 0, intoEnd = 0;
    int depth = 0;
    for (size_t i = from; i < to; ++i) {
      if (t_[i].Is("(")) ++depth;
      else if (t_[i].Is(")")) --depth;
      else if (depth == 0 && t_[i].IsWord("INTO") && !into) into = i;
      else if (depth == 0 && t_[i].IsWord("FROM") && into && !intoEnd) intoEnd = i;
    }
    if (!into) Pls("PLS-00428: an INTO clause is expected in this SELECT statement");
    if (!intoEnd) intoEnd = to;
    p_ = into + 1;
    for (;;) {
      s.targets.push_back(TargetRef());
      if (!AcceptOp(",")) break;
    }
    if (p_ != intoEnd) Encountered();
    s.sql = SqlText(from, into) + " " + SqlText(intoEnd, to);
    std::vector<std::string> cols = QueryColumns(s.sql);
    if (!cols.empty() && cols.size() < s.targets.size()) throw EOracleError(947, "ORA-00947: not enough values");
    if (!cols.empty() && cols.size() > s.targets.size()) throw EOracleError(913, "ORA-00913: too many values");
    p_ = to;
    ExpectOp(";");
    return s;
  }

  Target TargetRef() {
    Target t;
    if (Cur().kind == Tok::Bind) {
      t.bind = core::UpperCase(Cur().text);
      ++p_;
      return t;
    }
    std::string n = Name();
    const VarInfo* v = Find(n);
    if (!v) Pls("PLS-00201: identifier '" + n + "' must be declared");
    if (v->kind == VarKind::Record) {
      ExpectOp(".");
      t.slot = FieldSlot(*v, Name());
      return t;
    }
    if (v->kind != VarKind::Scalar && v->kind != VarKind::Boolean)
      Pls("PLS-00201: identifier '" + n + "' must be declared");
    if (v->constant) Pls("PLS-00363: expression '" + n + "' cannot be used as an assignment target");
    t.slot = v->slot;
    return t;
  }

  Stmt AssignmentOrCall() {
    size_t start = p_;
    std::vector<std::string> parts{Name()};
    while (AtOp(".") && (Peek().kind == Tok::Ident || Peek().kind == Tok::QuotedIdent)) {
      ++p_;
      parts.push_back(Name());
    }
    if (AtOp(":=")) {
      p_ = start;
      Stmt s;
      s.kind = Stmt::Assign;
      if (parts.size() > 1 && !(Find(parts[0]) && Find(parts[0])->kind == VarKind::Record))
        Unsupported("assignment to package variable " + parts[0] + "." + parts[1]);
      s.target = TargetRef();
      ExpectOp(":=");
      size_t from = p_;
      size_t to = ExpressionEnd({}, {";"});
      bool boolean = s.target.slot >= 0 && program_->slots[static_cast<size_t>(s.target.slot)].boolean;
      CheckAssignable(from, to, boolean);
      s.expr = MakeExpr(from, to, boolean ? Want::Boolean : Want::Value);
      p_ = to;
      ExpectOp(";");
      return s;
    }
    Stmt s;
    s.kind = Stmt::Call;
    if (AcceptOp("@")) s.link = Name();
    std::string name;
    for (const auto& p : parts) name += (name.empty() ? "" : ".") + p;
    if (catalog_.IsHostProcedure(name)) s.procedure = name;
    else if (catalog_.IsHostProcedure(catalog_.DefaultSchema() + "." + name)) s.procedure = catalog_.DefaultSchema() + "." + name;
    else if (parts.size() == 1 && Find(parts[0])) Encountered();
    else Pls("PLS-00201: identifier '" + name + "' must be declared");
    if (AtOp("(")) s.args = CallArguments(&s.argTargets);
    ExpectOp(";");
    return s;
  }

  // "(a, b, ...)" of a call; `targets` gets, per argument, the variable or
  // bind it names (empty when it is an expression).
  std::vector<Expr> CallArguments(std::vector<Target>* targets) {
    ExpectOp("(");
    std::vector<Expr> out;
    if (AcceptOp(")")) return out;
    for (;;) {
      if ((Cur().kind == Tok::Ident) && Peek().Is("=>")) Unsupported("named argument " + Cur().text + " =>");
      size_t from = p_;
      size_t to = ExpressionEnd({}, {",", ")"});
      Expr e = MakeExpr(from, to, Want::Value);
      if (targets) {
        Target t;
        if (e.kind == Expr::Slot && e.slot >= kPseudoCount) t.slot = e.slot;
        if (e.kind == Expr::UserBind) t.bind = e.bind;
        targets->push_back(t);
      }
      out.push_back(std::move(e));
      p_ = to;
      if (AcceptOp(")")) break;
      ExpectOp(",");
    }
    return out;
  }

  // ---- token ranges ----

  // The end of an expression: the first of the words or operators at
  // parenthesis depth 0 (or ";" / end of text).
  size_t ExpressionEnd(std::initializer_list<const char*> words, std::initializer_list<const char*> ops) const {
    int depth = 0;
    for (size_t i = p_; i < t_.size(); ++i) {
      const Token& k = t_[i];
      if (k.kind == Tok::End) return i;
      if (depth == 0) {
        for (const char* o : ops)
          if (k.Is(o)) return i;
        for (const char* w : words)
          if (k.IsWord(w)) return i;
        if (k.Is(";")) return i;
      }
      if (k.Is("(")) ++depth;
      else if (k.Is(")")) {
        if (depth == 0) return i;
        --depth;
      }
    }
    return t_.size() - 1;
  }

  size_t StatementEnd() const { return ExpressionEnd({}, {";"}); }

  size_t MatchingParen(size_t open) const {
    if (open < partner_.size() && partner_[open] != kNoPartner) return partner_[open];
    throw EOracleError(907, "ORA-00907: missing right parenthesis");
  }

  // Whether tokens [from, to) are a condition: TRUE, FALSE, a BOOLEAN
  // variable, or a comparison, AND, OR, NOT, IS, LIKE, IN or BETWEEN outside
  // parentheses and CASE (a parenthesised condition too).
  bool IsCondition(size_t from, size_t to) const {
    while (to - from >= 2 && t_[from].Is("(") && MatchingParen(from) == to - 1) {
      ++from;
      --to;
    }
    if (to - from == 1) {
      const Token& k = t_[from];
      if (k.IsWord("TRUE") || k.IsWord("FALSE")) return true;
      const VarInfo* v = k.kind == Tok::Ident ? Find(k.text) : nullptr;
      return v && v->kind == VarKind::Boolean;
    }
    if (to - from == 3 && t_[from + 1].Is("%"))  // a cursor's %FOUND, %NOTFOUND, %ISOPEN
      return t_[from + 2].IsWord("FOUND") || t_[from + 2].IsWord("NOTFOUND") || t_[from + 2].IsWord("ISOPEN");
    int depth = 0;
    for (size_t i = from; i < to; ++i) {
      const Token& k = t_[i];
      if (k.Is("(") || k.IsWord("CASE")) ++depth;
      else if (k.Is(")") || k.IsWord("END")) --depth;
      else if (depth == 0) {
        for (const char* op : {"=", "<", ">", "<=", ">=", "<>", "!=", "^=", "~="})
          if (k.Is(op)) return true;
        for (const char* w : {"AND", "OR", "NOT", "IS", "LIKE", "IN", "BETWEEN"})
          if (k.IsWord(w)) return true;
      }
    }
    return false;
  }

  // An assignment's value must be of the target's kind: a condition only to
  // a BOOLEAN, anything else only to the others (NULL fits both).
  void CheckAssignable(size_t from, size_t to, bool boolean) const {
    if (to - from == 1 && t_[from].IsWord("NULL")) return;
    if (IsCondition(from, to) != boolean) Pls("PLS-00382: expression is of wrong type");
  }

  int FieldSlot(const VarInfo& rec, const std::string& field) {
    auto it = rec.fields->find(field);
    if (it != rec.fields->end()) return it->second;
    if (!rec.columns.empty()) {
      bool known = false;
      for (const auto& c : rec.columns) known = known || strcasecmp(c.c_str(), field.c_str()) == 0;
      if (!known) Pls("PLS-00302: component '" + field + "' must be declared");
    }
    int slot = NewSlot(field, {}, false);
    (*rec.fields)[field] = slot;
    return slot;
  }

  // The column headings of a query (empty when a star leaves them open).
  std::vector<std::string> QueryColumns(const std::string& sql) {
    Translation tr = catalog_.CheckStatement(sql);
    if (tr.kind != StatementKind::Query) Pls("PLS-00103: Encountered the symbol \"" + sql.substr(0, sql.find(' ')) + "\"");
    std::vector<std::string> out;
    for (const auto& c : tr.columns) out.push_back(c.name);
    return out;
  }

  // Columns of the tables a statement names (FROM, JOIN, INTO, UPDATE and
  // comma-joined lists): such a name means the column, not a variable.
  std::set<std::string> StatementColumns(size_t from, size_t to) {
    std::set<std::string> cols;
    std::vector<bool> inFrom(1, false);
    for (size_t i = from; i < to; ++i) {
      const Token& k = t_[i];
      if (k.Is("(")) { inFrom.push_back(false); continue; }
      if (k.Is(")")) { if (inFrom.size() > 1) inFrom.pop_back(); continue; }
      bool tablePos = false;
      if (i > from) {
        const Token& prev = t_[i - 1];
        tablePos = prev.IsWord("FROM") || prev.IsWord("JOIN") || prev.IsWord("UPDATE") || prev.IsWord("INTO") ||
                   (prev.Is(",") && inFrom.back()) || (prev.IsWord("DELETE") && !k.IsWord("FROM"));
      } else {
        tablePos = false;
      }
      if (k.kind == Tok::Ident) {
        if (k.text == "FROM" || k.text == "JOIN") inFrom.back() = true;
        else if (k.text == "WHERE" || k.text == "GROUP" || k.text == "ORDER" || k.text == "SET" ||
                 k.text == "VALUES" || k.text == "HAVING" || k.text == "ON" || k.text == "CONNECT")
          inFrom.back() = false;
      }
      if (!tablePos || (k.kind != Tok::Ident && k.kind != Tok::QuotedIdent)) continue;
      std::string name = k.text;
      size_t j = i + 1;
      if (t_[j].Is(".") && (t_[j + 1].kind == Tok::Ident || t_[j + 1].kind == Tok::QuotedIdent)) {
        name += "." + t_[j + 1].text;
        j += 2;
      }
      std::string link;
      if (t_[j].Is("@") && t_[j + 1].kind == Tok::Ident) link = "@" + t_[j + 1].text;
      const TableDef* t = nullptr;
      if (name.find('.') == std::string::npos) {
        if (name == "DUAL") continue;
        t = catalog_.FindTable(catalog_.DefaultSchema() + "." + name + link);
      } else {
        t = catalog_.FindTable(name + link);
      }
      if (t)
        for (const auto& c : t->columns) cols.insert(core::UpperCase(c.name));
    }
    return cols;
  }

  enum class Want { Value, Condition, Boolean };

  // The text of tokens [from, to) with PL/SQL names made binds. In
  // `sqlMode` (an embedded statement) names of the statement's columns stay.
  std::string Rewrite(size_t from, size_t to, bool sqlMode) {
    std::set<std::string> columns;
    if (sqlMode) columns = StatementColumns(from, to);
    // An INSERT's VALUES list sees no columns: its names are variables.
    size_t valuesEnd = 0;
    std::string out;
    for (size_t i = from; i < to; ++i) {
      const Token& k = t_[i];
      if (sqlMode && k.IsWord("VALUES") && t_[i + 1].Is("(")) valuesEnd = MatchingParen(i + 1);
      if (valuesEnd && i > valuesEnd) valuesEnd = 0;
      if (i > from && k.spaceBefore) out += ' ';
      bool afterDot = i > from && t_[i - 1].Is(".");
      if (k.kind == Tok::Ident && !afterDot) {
        if (k.text == "SQL" && t_[i + 1].Is("%") && t_[i + 2].kind == Tok::Ident) {
          const std::string& a = t_[i + 2].text;
          int slot = a == "ROWCOUNT" ? kRowCount : a == "FOUND" ? kFound : a == "NOTFOUND" ? kNotFound : -1;
          if (slot < 0) Unsupported("SQL%" + a);
          out += SlotBind(slot);
          i += 2;
          continue;
        }
        const VarInfo* v = Find(k.text);
        if (v) {
          switch (v->kind) {
            case VarKind::Record:
              if (!t_[i + 1].Is(".") || t_[i + 2].kind == Tok::End) Unsupported("record " + k.text + " used as a whole");
              out += SlotBind(FieldSlot(*v, t_[i + 2].text));
              i += 2;
              continue;
            case VarKind::Scalar:
            case VarKind::Boolean:
              if (sqlMode && ((!valuesEnd && columns.count(k.text)) || t_[i + 1].Is("."))) break;
              if (t_[i + 1].Is("%")) Unsupported(k.text + "%" + t_[i + 2].text);
              out += SlotBind(v->slot);
              continue;
            case VarKind::Cursor:
              if (t_[i + 1].Is("%") && t_[i + 2].kind == Tok::Ident) {
                const std::string& a = t_[i + 2].text;
                int idx = a == "FOUND" ? 0 : a == "NOTFOUND" ? 1 : a == "ROWCOUNT" ? 2 : a == "ISOPEN" ? 3 : -1;
                if (idx < 0) Unsupported("cursor attribute %" + a);
                out += SlotBind(program_->cursors[static_cast<size_t>(v->cursorId)].attrSlot + idx);
                i += 2;
                continue;
              }
              Pls("PLS-00321: expression '" + k.text + "' is inappropriate as the left hand side of an assignment statement");
            case VarKind::Exception:
              Pls("PLS-00320: the declaration of the type of this expression is incomplete or malformed");
          }
        } else if ((k.text == "SQLCODE" || k.text == "SQLERRM") && !t_[i + 1].Is("(") &&
                   !(sqlMode && columns.count(k.text))) {
          if (sqlMode) Pls("PLS-00231: function '" + k.text + "' may not be used in SQL");
          out += SlotBind(k.text == "SQLCODE" ? kSqlCode : kSqlErrm);
          continue;
        } else if (!sqlMode && (k.text == "TRUE" || k.text == "FALSE")) {
          out += k.text == "TRUE" ? "1" : "0";
          continue;
        }
      }
      out += k.raw;
    }
    return out;
  }

  std::string SqlText(size_t from, size_t to) { return Rewrite(from, to, true); }

  Expr MakeExpr(size_t from, size_t to, Want want) {
    if (from >= to) Encountered();
    Expr e;
    if (to - from == 1 || (to - from == 3 && t_[from + 1].Is(".")) || (to - from == 3 && t_[from + 1].Is("%"))) {
      const Token& k = t_[from];
      if (to - from == 1) {
        if (k.kind == Tok::Number && want == Want::Value) {
          e.value = std::strtod(k.text.c_str(), nullptr);
          double v = e.value.AsFloat();
          if (v == std::floor(v) && std::fabs(v) < 2e9) e.value = static_cast<int>(v);
          return e;
        }
        if (k.kind == Tok::String && want == Want::Value) {
          e.value = k.text.empty() ? core::Variant::Null() : core::Variant(k.text);
          return e;
        }
        if (k.IsWord("NULL")) return e;
        if (want != Want::Value && (k.IsWord("TRUE") || k.IsWord("FALSE"))) {
          e.value = k.IsWord("TRUE");
          return e;
        }
        if (k.kind == Tok::Bind && want == Want::Value) {
          e.kind = Expr::UserBind;
          e.bind = core::UpperCase(k.text);
          return e;
        }
      }
      if (k.kind == Tok::Ident) {
        std::string one = Rewrite(from, to, false);
        if (one.rfind(":\"PL$", 0) == 0 && one.back() == '"' && one.find(' ') == std::string::npos) {
          int slot = std::atoi(one.c_str() + 5);
          bool boolean = program_->slots[static_cast<size_t>(slot)].boolean;
          if ((want == Want::Value && !boolean) || (want != Want::Value && boolean)) {
            e.kind = Expr::Slot;
            e.slot = slot;
            return e;
          }
        }
      }
    }
    std::string text = Rewrite(from, to, false);
    e.kind = Expr::Sql;
    if (want == Want::Value) e.sql = "SELECT " + text + " FROM DUAL";
    else if (want == Want::Condition) e.sql = "SELECT CASE WHEN " + text + " THEN 1 ELSE 0 END FROM DUAL";
    else e.sql = "SELECT CASE WHEN " + text + " THEN 1 WHEN NOT (" + text + ") THEN 0 END FROM DUAL";
    catalog_.CheckStatement(e.sql);
    return e;
  }
};

}  // namespace

std::shared_ptr<const Program> Parse(const std::string& text, Catalog& catalog) {
  Parser parser(text, catalog);
  return parser.Run();
}

}  // namespace db::oracle::plsql
