// Parse() and the parser's blocks, declarations and statements
// (PlsqlParser.h).
#include "platform/db/oracle/PlsqlParser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "platform/core/Text.h"

namespace db::oracle::plsql {

namespace parsing {

// Holds a reference to the caller's text, so that string must outlive the parser. Tokenizing comes
// first because every later step works on token indexes, with p_ as the position of the next token
// to read.
Parser::Parser(const std::string& text, Catalog& catalog) : text_(text), t_(Tokenize(text)), catalog_(catalog) {
  // Each parenthesis' partner, found once: conditions peel their outer
  // parentheses level by level, and a search per level would make deep
  // nesting quadratic before it is refused.
  partner_.assign(t_.size(), kNoPartner);
  // A stack of the "(" not closed yet: a ")" pairs with the newest one. For "( ( ) )" at tokens 0
  // to 3, token 1 gets partner 2 and token 0 gets 3. Unbalanced ones keep kNoPartner.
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

// Builds the program in one forward pass. Any failure leaves by exception, so a half-built program
// is not returned.
std::shared_ptr<Program> Parser::Run() {
  program_ = std::make_shared<Program>();
  // These take slots 0 to 4 in this order, ahead of every declared variable. kFound and kNotFound
  // index into the same order, so a new entry or a reordering has to be matched there.
  const char* pseudo[] = {"SQL%ROWCOUNT", "SQL%FOUND", "SQL%NOTFOUND", "SQLCODE", "SQLERRM"};
  for (const char* n : pseudo) {
    SlotInfo s;
    s.name = n;
    program_->slots.push_back(s);
  }
  program_->slots[kFound].boolean = program_->slots[kNotFound].boolean = true;
  program_->root = BlockBody();
  AcceptOp(";");
  // One block with an optional ";" is the whole input; any token after that is an error.
  if (Cur().kind != Tok::End) Encountered();
  // Binds are collected from the raw tokens, so those inside embedded SQL count too. They are
  // listed in order of first appearance and in upper case, as Statement() and TargetRef() store
  // them: a bind written as x and later as X gives a single X.
  for (const Token& k : t_) {
    if (k.kind != Tok::Bind) continue;
    std::string name = core::UpperCase(k.text);
    if (std::find(program_->binds.begin(), program_->binds.end(), name) == program_->binds.end())
      program_->binds.push_back(std::move(name));
  }
  return program_;
}

Block Parser::BlockBody() {
  // The scope is opened even without DECLARE, so that the pop at the end balances. Names declared
  // here hide outer ones until then, because Find() searches from the innermost scope outwards.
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
  // An empty body is an error, as in PL/SQL, where a block that does nothing still needs NULL;.
  if (b.body.empty()) Encountered();
  if (AcceptWord("EXCEPTION")) {
    while (AcceptWord("WHEN")) {
      // One handler can name several exceptions joined by OR; their codes gather in one list,
      // while OTHERS sets a flag instead.
      Handler h;
      for (;;) {
        std::string n = Name();
        if (n == "OTHERS") {
          // Predefined exceptions are looked up before the scopes, in the same order as RAISE
          // uses, so that raising and catching a name agree on its code.
          h.others = true;
        } else if (const Predefined* e = FindException(n)) {
          h.codes.push_back(e->code);
        } else if (const VarInfo* v = Find(n); v && v->kind == VarKind::Exception) {
          // A declared exception goes into the same list under its negative id from Declaration().
          h.codes.push_back(v->exceptionId);
        } else {
          Pls("PLS-00201: identifier '" + n + "' must be declared");
        }
        if (!AcceptWord("OR")) break;
      }
      ExpectWord("THEN");
      // While this is above zero a bare RAISE is accepted, also in blocks and loops nested inside
      // the handler. The handler's statements stop at the next WHEN or at END, since AtListEnd()
      // knows both.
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

// Reads a type in one of three forms: a variable's %TYPE, a column's %TYPE, or a type written out.
// BOOLEAN has no SqlType of its own, so it is reported through the flag and the returned type is
// left at its default.
SqlType Parser::TypeSpec(bool& boolean) {
  boolean = false;
  std::vector<std::string> parts{Name()};
  while (AcceptOp(".")) parts.push_back(Name());
  if (AcceptOp("%")) {
    std::string attr = Name();
    if (attr == "ROWTYPE") Unsupported("%ROWTYPE");
    if (attr != "TYPE") Encountered();
    // A single name before %TYPE is a variable and hands on its slot's type and its BOOLEAN flag;
    // a dotted name is a column.
    if (parts.size() == 1) {
      const VarInfo* v = Find(parts[0]);
      if (!v || (v->kind != VarKind::Scalar && v->kind != VarKind::Boolean))
        Pls("PLS-00201: identifier '" + parts[0] + "' must be declared");
      boolean = v->kind == VarKind::Boolean;
      return program_->slots[static_cast<size_t>(v->slot)].type;
    }
    std::string column = parts.back();
    std::string table;
    // All parts but the last form the table name: S.T.C gives table S.T and column C.
    for (size_t i = 0; i + 1 < parts.size(); ++i) table += (table.empty() ? "" : ".") + parts[i];
    // T.C is tried in the default schema first and then under the bare table name; a name that
    // carries its schema is looked up as written.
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
  // The type is put together again as compact text for ParseDeclaredType().
  std::string declared = word;
  if (AcceptOp("(")) {
    declared += "(";
    for (;;) {
      if (AcceptOp("-")) declared += "-";
      if (Cur().kind != Tok::Number && !AtOp("*")) Encountered();
      declared += Cur().text;
      ++p_;
      // The length unit is read and dropped, so VARCHAR2(20 BYTE) becomes VARCHAR2(20).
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
  // NUMBER(10) means whole numbers, so a missing scale becomes 0. Plain NUMBER has no parenthesis
  // and keeps kNoScale, which leaves its decimals open.
  if (word == "NUMBER" && declared.find('(') != std::string::npos && t.scale == kNoScale) t.scale = 0;
  return t;
}

// Reads one declaration through its ";" and enters the name in the innermost scope. Constructs
// that are not supported are refused by their first word, before that word could be taken for a
// variable's name.
void Parser::Declaration(Block& b) {
  if (AtWord("CURSOR")) {
    ++p_;
    std::string name = Name();
    if (AtOp("(")) Unsupported("cursor parameters");
    ExpectWord("IS");
    size_t from = p_;
    size_t to = StatementEnd();
    VarInfo v;
    v.kind = VarKind::Cursor;
    // The query is rewritten here, against the names in scope at this point, so variables declared
    // further down are not made binds in it.
    v.cursorSql = SqlText(from, to);
    v.cursorColumns = QueryColumns(v.cursorSql);
    CursorDef def;
    def.sql = v.cursorSql;
    // The cursor keeps just the first of its four attribute slots. The others must follow directly
    // and in this order: %NOTFOUND at attrSlot + 1, %ROWCOUNT at + 2 and %ISOPEN at + 3. No other
    // slot may be created in between.
    def.attrSlot = NewSlot(name + "%FOUND", {}, true);
    NewSlot(name + "%NOTFOUND", {}, true);
    NewSlot(name + "%ROWCOUNT", ParseDeclaredType("INTEGER"), false);
    NewSlot(name + "%ISOPEN", {}, true);
    // The id is the index the definition is about to get, so it has to be taken before the push.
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
  // Only the innermost scope is checked, because a nested block may declare a name again and hide
  // the outer one.
  if (scopes_.back().count(name)) Pls("PLS-00371: at most one declaration for '" + name + "' is permitted");
  if (AcceptWord("EXCEPTION")) {
    VarInfo v;
    v.kind = VarKind::Exception;
    // Ids run -1, -2, -3 over the whole program, so two exceptions of the same name in different
    // blocks stay distinct.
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
  // Every variable gets a fresh slot, so one that hides an outer variable does not overwrite it:
  // an outer X in slot 5 and an inner X in slot 6 live side by side.
  d.slot = NewSlot(name, type, boolean);
  program_->slots[static_cast<size_t>(d.slot)].notNull = notNull;
  if (AcceptOp(":=") || AcceptWord("DEFAULT")) {
    size_t from = p_;
    size_t to = ExpressionEnd({}, {";"});
    // Checked before the expression is built, so a condition given to a non-BOOLEAN is reported as
    // a type mismatch.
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

// Lists every word that can close a statement list, whatever construct opened it. The caller then
// expects its own closing word, so a WHEN that ends an IF body fails there.
bool Parser::AtListEnd() const {
  return AtWord("END") || AtWord("ELSE") || AtWord("ELSIF") || AtWord("EXCEPTION") || AtWord("WHEN") ||
         Cur().kind == Tok::End;
}

std::vector<Stmt> Parser::Statements() {
  // Each nested block, branch, loop or handler is one level deeper.
  if (++depth_ > kMaxNesting) Unsupported("nesting deeper than " + std::to_string(kMaxNesting) + " levels");
  // Takes the level back on return and on exceptions alike. The outermost body is level 1 and an
  // IF inside it level 2; the limit also bounds how deep the parser itself recurses.
  struct Level {
    int& d;
    ~Level() { --d; }
  } level{depth_};
  std::vector<Stmt> out;
  while (!AtListEnd()) out.push_back(Statement());
  return out;
}

// Reads one statement, chosen by its first word, and leaves p_ just after its ";". The branches
// that call a helper do not consume that word, since the helpers read it again.
Stmt Parser::Statement() {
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
  // A quoted name leaves w empty, so "IF" in double quotes is not taken for the keyword and goes
  // on to AssignmentOrCall().
  const std::string w = Cur().kind == Tok::Ident ? Cur().text : std::string();
  // Both tokens are checked and skipped together; the statement keeps its default kind.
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
    // The count covers loops around enclosing blocks too, so an EXIT in a block nested in a loop
    // is valid.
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
      // Without a name there must be a current exception to raise again, which exists only inside
      // a handler.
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
    // No target list is passed, as these arguments are only read. Two or three are accepted, and
    // the first two are kept in the statement.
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

// Handles OPEN, FETCH and CLOSE alike; the cursor's index travels in s.code, which RAISE uses for
// the exception code.
Stmt Parser::CursorStatement() {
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
    // The count is compared only when the columns are known: a two-column cursor fetched into
    // three targets fails here, while one that selects a star is let through.
    if (!v->cursorColumns.empty() && v->cursorColumns.size() != s.targets.size())
      Pls("PLS-00394: wrong number of values in the INTO list of a FETCH statement");
  }
  ExpectOp(";");
  return s;
}

// IF and every ELSIF add a condition and body to s.branches, in source order; the ELSE part goes
// to s.body, which stays empty without one.
Stmt Parser::If() {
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

// All four loop forms set up their header and then share the parsing of the body. The scope opened
// here holds the loop's index or record, which is therefore gone after END LOOP.
Stmt Parser::LoopStmt() {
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
    // Only a query directly after the parenthesis makes this a cursor loop; a range may also begin
    // with "(", as in (A + 1)..10.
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
      // The statement and the record share one map. The fields found while the body is parsed go
      // in through the record and so reach the statement; a copy taken here would stay empty.
      s.fields = rec.fields;
      p_ = to + 1;
      scopes_.back()[index] = rec;
    } else if (Cur().kind == Tok::Ident && Find(Cur().text) && Find(Cur().text)->kind == VarKind::Cursor) {
      const VarInfo* c = Find(Cur().text);
      ++p_;
      if (AtOp("(")) Unsupported("cursor parameters");
      s.kind = Stmt::ForCursor;
      // The loop takes over the declared cursor's query text and columns and does not refer to its
      // cursorId.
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
      // ExpressionEnd() can also stop at ";" or at the end of the text, so the ".." has to be
      // confirmed before it is stepped over.
      if (!t_[to].Is("..")) Encountered();
      s.expr = MakeExpr(from, to, Want::Value);
      p_ = to + 1;
      from = p_;
      to = ExpressionEnd({"LOOP"}, {";"});
      s.expr2 = MakeExpr(from, to, Want::Value);
      p_ = to;
      VarInfo v;
      v.kind = VarKind::Scalar;
      // Marked constant so that TargetRef() refuses an assignment to the index in the body. The
      // name is entered after both bounds are built, so in FOR I IN I..10 the lower bound is an
      // outer I.
      v.constant = true;
      v.slot = NewSlot(index, ParseDeclaredType("INTEGER"), false);
      s.target.slot = v.slot;
      scopes_.back()[index] = v;
    }
  } else {
    ExpectWord("LOOP");
    // Steps back onto LOOP, so that the shared ExpectWord below reads it for every loop form.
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

// Takes everything up to the ";" as one SQL statement and has the catalog check it during parsing,
// so a bad statement is reported before any part of the block has run.
Stmt Parser::SqlStatement() {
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

// Splits the statement in two: the INTO list becomes targets, and the rest is joined again into a
// plain query.
Stmt Parser::SelectInto() {
  Stmt s;
  s.kind = Stmt::SelectInto;
  size_t from = p_;
  size_t to = StatementEnd();
  // The INTO list at the top level, between the select list and FROM.
  size_t into = 0, intoEnd = 0;
  int depth = 0;
  // Parentheses are counted so that a subquery's own FROM is passed over. In SELECT A, B INTO X, Y
  // FROM T, counted from the SELECT, into is 4 and intoEnd 8. Zero can stand for "not found"
  // because the statement's first token is SELECT or WITH.
  for (size_t i = from; i < to; ++i) {
    if (t_[i].Is("(")) ++depth;
    else if (t_[i].Is(")")) --depth;
    else if (depth == 0 && t_[i].IsWord("INTO") && !into) into = i;
    else if (depth == 0 && t_[i].IsWord("FROM") && into && !intoEnd) intoEnd = i;
  }
  if (!into) Pls("PLS-00428: an INTO clause is expected in this SELECT statement");
  // Without a FROM the target list runs to the end of the statement.
  if (!intoEnd) intoEnd = to;
  p_ = into + 1;
  for (;;) {
    s.targets.push_back(TargetRef());
    if (!AcceptOp(",")) break;
  }
  // The targets must fill the range exactly; a leftover token before FROM is an error.
  if (p_ != intoEnd) Encountered();
  s.sql = SqlText(from, into) + " " + SqlText(intoEnd, to);
  std::vector<std::string> cols = QueryColumns(s.sql);
  // Two columns for three targets give ORA-00947, three columns for two give ORA-00913. A query
  // whose columns are unknown is not checked.
  if (!cols.empty() && cols.size() < s.targets.size()) throw EOracleError(947, "ORA-00947: not enough values");
  if (!cols.empty() && cols.size() > s.targets.size()) throw EOracleError(913, "ORA-00913: too many values");
  p_ = to;
  ExpectOp(";");
  return s;
}

// Reads one place that can receive a value: a bind by name, or a variable or record field by slot.
// Cursors, exceptions and constants are refused.
Target Parser::TargetRef() {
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

// Reads the dotted name first, because only the token after it tells an assignment from a call.
Stmt Parser::AssignmentOrCall() {
  size_t start = p_;
  std::vector<std::string> parts{Name()};
  while (AtOp(".") && (Peek().kind == Tok::Ident || Peek().kind == Tok::QuotedIdent)) {
    ++p_;
    parts.push_back(Name());
  }
  if (AtOp(":=")) {
    // Goes back to the start of the name, as TargetRef() reads it again and resolves it.
    p_ = start;
    Stmt s;
    s.kind = Stmt::Assign;
    if (parts.size() > 1 && !(Find(parts[0]) && Find(parts[0])->kind == VarKind::Record))
      Unsupported("assignment to package variable " + parts[0] + "." + parts[1]);
    s.target = TargetRef();
    ExpectOp(":=");
    size_t from = p_;
    size_t to = ExpressionEnd({}, {";"});
    // The target's slot decides whether the value must be a condition, so the target has to be
    // resolved before the expression is built.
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
  // The name is tried as written and then with the default schema in front: P is looked up as P
  // and, with default schema S, as S.P. A call to a plain variable is a syntax error instead of an
  // undeclared name.
  if (catalog_.IsHostProcedure(name)) s.procedure = name;
  else if (catalog_.IsHostProcedure(catalog_.DefaultSchema() + "." + name)) s.procedure = catalog_.DefaultSchema() + "." + name;
  else if (parts.size() == 1 && Find(parts[0])) Encountered();
  else Pls("PLS-00201: identifier '" + name + "' must be declared");
  if (AtOp("(")) s.args = CallArguments(&s.argTargets);
  ExpectOp(";");
  return s;
}

// Splits the list at commas outside nested parentheses, so F(A, B), C is two arguments. When
// targets is given it gets one entry per argument, keeping the two lists parallel.
std::vector<Expr> Parser::CallArguments(std::vector<Target>* targets) {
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
      // Pseudo slots such as SQLCODE lie below kPseudoCount and are left without a target, because
      // a call must not write to them.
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

}  // namespace parsing

// The parser lives only for this call, so its reference to the text ends here; the caller gets the
// finished program as read-only.
std::shared_ptr<const Program> Parse(const std::string& text, Catalog& catalog) {
  parsing::Parser parser(text, catalog);
  return parser.Run();
}

}  // namespace db::oracle::plsql
