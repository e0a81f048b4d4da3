// The parser behind Translate(), private to platform/db/oracle: a
// recursive-descent parser over the tokens that emits SQLite text as it goes
// and infers the Oracle type of every expression (dates are REAL day numbers
// underneath, so the type is what tells a date from a number).
//
// Runtime semantics that SQLite lacks (Oracle's NULL-skipping ||, implicit
// conversions into typed columns, TO_CHAR/TO_DATE models...) are SQLite
// functions named ora_* (platform/db/oracle/Functions.h).
//
// The members live in one file per part of the grammar:
//   Translator.cpp         the entry point, statement dispatch, names, links, binds
//   TranslateExpr.cpp      expressions: operators, comparisons, CASE, columns, literals
//   TranslateBuiltins.cpp  calls of Oracle's built-in functions and host functions
//   TranslateSelect.cpp    SELECT: FROM lists, joins, (+) outer joins, ROWNUM, subqueries
//   TranslateDml.cpp       INSERT, UPDATE, DELETE
//   TranslateDdl.cpp       CREATE, ALTER, DROP, TRUNCATE, sequences
//
// Implicit conversions follow Oracle's rules on the types the parser infers
// (the schema's, the literals', the binds' from their values): a text meeting
// a number becomes a number, a text meeting a date a date; a date meeting a
// number is ORA-00932. Where a type is only known from the value (a host
// function's result, an untyped derived column) the conversion is left to
// ora_num/ora_cmp at run time.
//
// A Parser reads one statement once; it keeps references to the catalog and
// to the caller's bind list, which must outlive it.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Backend.h"
#include "platform/db/oracle/Lexer.h"
#include "platform/db/oracle/Translator.h"

namespace db::oracle::translator {

[[noreturn]] inline void Fail(int code, const std::string& message) { throw EOracleError(code, message); }
[[noreturn]] inline void Unsupported(const std::string& what) {
  throw EOracleError(0, "Oracle construct not supported by the embedded database: " + what);
}

inline std::string SqlString(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

inline SqlType Kind(SqlKind k) {
  SqlType t;
  t.kind = k;
  return t;
}
inline bool IsNumeric(SqlKind k) { return k == SqlKind::Number || k == SqlKind::Integer; }

struct Expr {
  std::string sql;
  SqlType type;
  bool isBind = false;
  bool isText = false;  // a string literal
  std::string text;     // its value
  bool isNull = false;  // the NULL literal (or ''), or a bind that holds NULL
  bool whole = false;   // a bind that holds a whole number (BindType::whole)
  std::string column;   // a plain column reference: its name
};

// The type families Oracle converts between. None: a NULL, which meets
// anything; Unknown: a type only the value will tell.
enum class Fam { None, Number, Text, Date, Lob, Unknown };

struct ScopeTable {
  std::string alias;  // upper case (or as quoted)
  std::string name;   // "SCHEMA.TABLE", empty for a derived table
  std::vector<ColumnDef> columns;
  // When the block reads its rows from a derived table (ROWNUM before
  // grouping or ordering): that table's alias; a column C of this table is
  // then its column "ALIAS.C".
  std::string derived;
};

struct Scope {
  std::vector<ScopeTable> tables;
  const Scope* parent = nullptr;
};

class Parser {
public:
  Parser(std::vector<Token> tokens, Catalog& catalog, std::vector<std::string>& binds, const BindTypes* bindTypes)
      : t_(std::move(tokens)), catalog_(catalog), binds_(binds), bindTypes_(bindTypes) {}

  // Translator.cpp: the whole statement. Raises EOracleError.
  Translation Run();
  // Binds compared with a NUMBER column (Translation::seekBinds).
  const std::vector<int>& SeekBinds() const { return seekBinds_; }

  struct QueryOut {
    std::string sql;
    std::vector<ResultColumn> columns;
    bool hasStar = false;
  };
  // TranslateSelect.cpp: a query (with UNION/MINUS/INTERSECT, ORDER BY and
  // FOR UPDATE); `outer` is the scope of the enclosing query, if any.
  QueryOut Query(const Scope* outer);

  static Fam FamilyOf(const Expr& e);
  // ORA-00932: inconsistent datatypes.
  [[noreturn]] static void Inconsistent(Fam expected, Fam got);

private:
  std::vector<Token> t_;
  size_t p_ = 0;
  Catalog& catalog_;
  std::vector<std::string>& binds_;
  const BindTypes* bindTypes_;  // nullptr: binds typed by their context only
  // While the WHERE clause of a comma-joined select is read: the tables a
  // "(+)" marks in the current condition, and the tables it names.
  std::vector<std::string>* outerMarks_ = nullptr;
  std::vector<std::string>* outerRefs_ = nullptr;
  const Scope* outerScope_ = nullptr;
  // Sequences: where NEXTVAL/CURRVAL may stand (a top-level select list,
  // VALUES, SET), and every reference, written into the SQL as a marker
  // that FinishSequences replaces once the whole statement is read.
  bool seqAllowed_ = false;
  bool topSelect_ = false;  // the next SelectBlock is a top-level one
  struct SequenceRef {
    std::string name;
    bool next;
  };
  std::vector<SequenceRef> sequences_;
  bool rownumAllowed_ = false;  // ROWNUM as a value (a select list)
  int derivedCount_ = 0;
  int depth_ = 0;  // levels of nesting open (Nesting)
  LockWait lock_ = LockWait::None;
  int lockSeconds_ = 0;
  std::vector<int> seekBinds_;
  void NoteSeek(const Expr& column, const Expr& value);
  // Binds going as they stand into a column (see BindCheck): each written
  // into the SQL as a marker that FinishBindChecks replaces with the bare
  // bind where the bind appears once in the statement (bindUses_, by
  // position), with `checked` otherwise and in Step::checkedSql.
  struct BindCandidate {
    int bind;
    SqlType column;
    bool key;
    std::string checked;
  };
  std::vector<BindCandidate> candidates_;
  std::vector<int> bindUses_;
  void FinishBindChecks(Translation& tr) const;

  // ---- tokens, names, links, binds (Translator.cpp) ----
  const Token& Cur() const { return t_[p_]; }
  const Token& Peek(size_t k = 1) const { return t_[std::min(p_ + k, t_.size() - 1)]; }
  bool AtWord(const char* w) const { return Cur().IsWord(w); }
  bool AtOp(const char* o) const { return Cur().Is(o); }
  bool AcceptWord(const char* w) {
    if (AtWord(w)) { ++p_; return true; }
    return false;
  }
  bool AcceptOp(const char* o) {
    if (AtOp(o)) { ++p_; return true; }
    return false;
  }
  void ExpectOp(const char* o);
  void ExpectWord(const char* w);
  bool AtName() const { return Cur().kind == Tok::Ident || Cur().kind == Tok::QuotedIdent; }
  std::string Name();
  void CheckNotSpecial();
  std::string OptionalLink();
  std::string LinkSuffix(const std::string& link) const;
  std::string BindRef(const std::string& name);
  Translation AlterSession();
  const TableDef* ResolveTable(const std::vector<std::string>& parts, const std::string& link = "");
  void ExpectEnd();

  void FinishSequences(Translation& tr) const;

  // One level of nesting for the life of the object (see kMaxNesting).
  class Nesting {
  public:
    explicit Nesting(Parser& p) : p_(p) {
      if (++p_.depth_ > kMaxNesting) {
        --p_.depth_;
        Unsupported("nesting deeper than " + std::to_string(kMaxNesting) + " levels");
      }
    }
    ~Nesting() { --p_.depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

  private:
    Parser& p_;
  };

  // ---- expressions (TranslateExpr.cpp) ----
  Expr Expression(const Scope& s) {
    Nesting level(*this);
    return OrExpr(s);
  }
  Expr OrExpr(const Scope& s);
  Expr AndExpr(const Scope& s);
  Expr NotExpr(const Scope& s);
  static std::string AsNumber(const Expr& e);
  static std::string AsText(const Expr& e);
  static std::string AsDate(const Expr& e);
  static std::string ConvertTo(const Expr& e, Fam to);
  static Fam CommonFamily(const std::vector<const Expr*>& values);
  struct Sides {
    std::string left, right;
    bool runtime;  // compare with ora_cmp
  };
  static Sides CompareSides(const Expr& l, const Expr& r);
  static Sides TextSides(const Expr& l, const Expr& r);
  static std::string CompareSql(const Expr& l, const std::string& op, const Expr& r);
  Expr Comparison(const Scope& s);
  static std::string ConcatPart(const Expr& e);
  Expr Additive(const Scope& s);
  Expr Multiplicative(const Scope& s);
  Expr Unary(const Scope& s);
  std::string Label(size_t from, size_t to) const;
  Expr Primary(const Scope& s);
  Expr Case(const Scope& s);
  SqlType ColumnType(const Scope& s, const std::string& qualifier, const std::string& column) const;
  const ScopeTable* OwnerTable(const Scope& s, const std::string& qualifier, const std::string& column) const;
  void RefuseNearMiss(const Scope& s, const std::string& qualifier, const std::string& column) const;
  static std::string DerivedColumn(const ScopeTable& t, const std::string& column);
  Expr NameOrCall(const Scope& s);

  // ---- function calls (TranslateBuiltins.cpp) ----
  std::string QualifiedFunctionName(const std::vector<std::string>& parts) const;
  std::vector<Expr> Arguments(const Scope& s);
  Expr BuiltinCall(const Scope& s, const std::string& name);

  // ---- queries (TranslateSelect.cpp) ----
  // One element of a comma-separated FROM list (with the ANSI joins that
  // follow it) and the scope tables it brought in.
  struct FromItem {
    std::string sql;
    size_t firstTable = 0, endTable = 0;
    bool ansi = false;
  };
  struct Block {
    std::string sql;
    std::vector<ResultColumn> columns;
    bool hasStar = false;
    std::string limit;       // LIMIT from ROWNUM conditions, when not in a derived table
    bool sequence = false;   // the select list takes a sequence value
    Scope scope;
  };
  std::string OrderBy(const Scope& s);
  std::string OwnerAlias(const std::string& qualifier, const std::string& column) const;
  bool IsDual(const std::vector<std::string>& parts) const;
  std::string OptionalAlias();
  std::string TableRef(Scope& s, const Scope* outer);
  std::string FromList(Scope& s, const Scope* outer, std::vector<FromItem>* items = nullptr);
  bool WhereHasOuterMark() const;
  std::string OuterJoinedFrom(const std::vector<FromItem>& items, const Scope& scope,
                              const std::vector<std::pair<std::string, std::vector<std::string>>>& onConds);
  size_t FindFrom() const;
  bool RownumCondition(const Scope& s, std::vector<std::string>& limits);
  bool WhereHasRownum() const;
  bool TailHasWord(std::initializer_list<const char*> words) const;
  bool ListHasAggregate(size_t from, size_t to) const;
  static void ExpandStar(Block& b, const ScopeTable& t);
  void SelectBlock(Block& b, const Scope* outer, bool inCompound = false);

  // ---- DML (TranslateDml.cpp) ----
  struct Target {
    const TableDef* table;
    std::string sql;
    Scope scope;
  };
  // A value going into column `c` of `table` (written by an UPDATE when
  // `update`), converted to the column's type and checked against its size
  // (ORA-12899, ORA-01438) where it may not fit.
  std::string Into(const Expr& e, const ColumnDef* c, const TableDef* table, bool update = false);
  // `value` checked against the size of column `c` of `table`; as it is for
  // a column without one.
  static std::string Fit(const std::string& value, const ColumnDef& c, const TableDef& table);
  static bool LiteralFits(const Expr& e, const SqlType& column);
  static bool HasSize(const ColumnDef& c);  // a VARCHAR2(n) or NUMBER(p,s) column, not a rowid key
  Target DmlTarget(bool allowAlias);
  std::string ColumnName();
  std::string Insert();
  std::string Update();
  std::string Delete();
  std::string Dml();

  // ---- DDL (TranslateDdl.cpp) ----
  std::string QualifiedName();
  std::string ColumnTypeText();
  void SkipParenthesized();
  std::string ColumnList(std::vector<std::string>* names = nullptr);
  void SkipStorage();
  static bool RowidKeyType(const std::string& declared);
  std::string CreateTable(const std::string& name, std::string* onCommit, std::string* keyColumn,
                          std::string* keyType);
  std::string SequenceInsert(const std::string& name);
  static std::string TypeText(const SqlType& t);
  Translation Ddl();
};

}  // namespace db::oracle::translator
#pragma GCC visibility pop
