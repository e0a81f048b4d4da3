// The parser of PL/SQL anonymous blocks behind Parse() (Plsql.h), private to
// platform/db/oracle: it reads a whole block into the tree of PlsqlProgram.h
// before anything runs, and checks every embedded statement and expression
// with the translator.
//
// Inside an embedded statement a name that is a column of one of the
// statement's tables stays a column, as Oracle resolves it; any other name of
// a variable in scope becomes its bind. A loop record's fields are slots of
// their own, found when the body names them (REG.ID_LOTE_ENTRADA).
//
// The members live in one file per part:
//   PlsqlParser.cpp       the entry point, blocks, declarations and statements
//   PlsqlExpressions.cpp  token ranges, the SQL text of embedded statements, expressions
#pragma once
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/db/oracle/Lexer.h"
#include "platform/db/oracle/Plsql.h"
#include "platform/db/oracle/PlsqlProgram.h"
#include "platform/db/oracle/Translator.h"

namespace db::oracle::plsql::parsing {

[[noreturn]] inline void Unsupported(const std::string& what) {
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

inline const Predefined* FindException(const std::string& name) {
  for (const auto& e : kExceptions)
    if (name == e.name) return &e;
  return nullptr;
}

class Parser {
public:
  Parser(const std::string& text, Catalog& catalog);
  std::shared_ptr<Program> Run();

private:
  enum class Want { Value, Condition, Boolean };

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

  Block BlockBody();
  SqlType TypeSpec(bool& boolean);
  void Declaration(Block& b);

  // ---- statements ----

  bool AtListEnd() const;
  std::vector<Stmt> Statements();
  Stmt Statement();
  Stmt CursorStatement();
  Stmt If();
  Stmt LoopStmt();
  Stmt SqlStatement();
  Stmt SelectInto();
  Target TargetRef();
  Stmt AssignmentOrCall();

  // "(a, b, ...)" of a call; `targets` gets, per argument, the variable or
  // bind it names (empty when it is an expression).
  std::vector<Expr> CallArguments(std::vector<Target>* targets);

  // ---- token ranges ----

  // The end of an expression: the first of the words or operators at
  // parenthesis depth 0 (or ";" / end of text).
  size_t ExpressionEnd(std::initializer_list<const char*> words, std::initializer_list<const char*> ops) const;
  size_t StatementEnd() const { return ExpressionEnd({}, {";"}); }

  size_t MatchingParen(size_t open) const;

  // Whether tokens [from, to) are a condition: TRUE, FALSE, a BOOLEAN
  // variable, or a comparison, AND, OR, NOT, IS, LIKE, IN or BETWEEN outside
  // parentheses and CASE (a parenthesised condition too).
  bool IsCondition(size_t from, size_t to) const;

  // An assignment's value must be of the target's kind: a condition only to
  // a BOOLEAN, anything else only to the others (NULL fits both).
  void CheckAssignable(size_t from, size_t to, bool boolean) const;

  int FieldSlot(const VarInfo& rec, const std::string& field);

  // The column headings of a query (empty when a star leaves them open).
  std::vector<std::string> QueryColumns(const std::string& sql);

  // Columns of the tables a statement names (FROM, JOIN, INTO, UPDATE and
  // comma-joined lists): such a name means the column, not a variable.
  std::set<std::string> StatementColumns(size_t from, size_t to);

  // The text of tokens [from, to) with PL/SQL names made binds. In
  // `sqlMode` (an embedded statement) names of the statement's columns stay.
  std::string Rewrite(size_t from, size_t to, bool sqlMode);
  std::string SqlText(size_t from, size_t to) { return Rewrite(from, to, true); }

  Expr MakeExpr(size_t from, size_t to, Want want);
};

}  // namespace db::oracle::plsql::parsing
