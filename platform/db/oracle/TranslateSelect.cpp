// This file holds the translation of queries: the select list (stars
// expanded where the columns are known, headings as Oracle reports them),
// FROM lists with DUAL, derived tables and ANSI joins, Oracle's "(+)" outer
// joins rewritten as LEFT JOINs, ROWNUM conditions (a LIMIT, or a derived
// table that takes the first rows before grouping and ordering), GROUP BY
// and HAVING, UNION/MINUS/INTERSECT, ORDER BY with Oracle's NULL order, and
// FOR UPDATE.
#include "platform/db/oracle/TranslatorParser.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace db::oracle::translator {

namespace {

// Words that end an expression or a clause, never an alias.
bool IsReserved(const std::string& w) {
  // Words are compared exactly, so the caller has to pass them in upper case. Without this list,
  // "FROM EMP WHERE" would read WHERE as the alias of EMP.
  static const char* kWords[] = {
      "FROM", "WHERE", "GROUP", "HAVING", "ORDER", "UNION", "MINUS", "INTERSECT", "FOR",
      "CONNECT", "START", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "NATURAL", "JOIN", "ON",
      "USING", "AND", "OR", "NOT", "SET", "VALUES", "INTO", "WHEN", "THEN", "ELSE", "END",
      "AS", "IS", "IN", "LIKE", "BETWEEN", "SELECT", "RETURNING", "OUTER", "WITH", "NULLS",
      "ASC", "DESC", "BY", "ESCAPE", "OVER", "PARTITION", "LOOP", "EXCEPTION"};
  for (const char* k : kWords)
    if (w == k) return true;
  return false;
}

}  // namespace

// Expects to stand on ORDER. Each key gets an explicit NULLS clause, because SQLite sorts NULL low
// where Oracle sorts it high: "ORDER BY A DESC, B" yields A DESC NULLS FIRST, B NULLS LAST. ASC is
// accepted but not written out.
std::string Parser::OrderBy(const Scope& s) {
  ExpectWord("ORDER");
  ExpectWord("BY");
  std::string out = "ORDER BY ";
  for (bool first = true;; first = false) {
    Expr e = Expression(s);
    bool desc = false;
    if (AcceptWord("DESC")) desc = true;
    else AcceptWord("ASC");
    std::string nulls = desc ? " NULLS FIRST" : " NULLS LAST";  // Oracle: NULL sorts high
    if (AcceptWord("NULLS")) {
      if (AcceptWord("FIRST")) nulls = " NULLS FIRST";
      else { ExpectWord("LAST"); nulls = " NULLS LAST"; }
    }
    out += (first ? "" : ", ") + e.sql + (desc ? " DESC" : "") + nulls;
    if (!AcceptOp(",")) break;
  }
  return out;
}

// The alias of the table of the select being joined that holds a column
// ("" when it is a column of an enclosing query).
std::string Parser::OwnerAlias(const std::string& qualifier, const std::string& column) const {
  // outerScope_ is set only while SelectBlock reads a WHERE clause that has "(+)" marks; at other
  // times no owner is reported.
  if (!outerScope_) return "";
  for (const auto& t : outerScope_->tables) {
    if (!qualifier.empty()) {
      // A qualifier is matched without regard to case, but the alias is returned as the scope
      // spells it, since OuterJoinedFrom later compares aliases exactly.
      if (strcasecmp(t.alias.c_str(), qualifier.c_str()) == 0) return t.alias;
      continue;
    }
    // Without a qualifier, the first table in FROM order that lists the column wins. A table whose
    // columns are unknown cannot match here.
    for (const auto& c : t.columns)
      if (c.name == column) return t.alias;
  }
  return "";
}

// Needs at least one name part. DUAL and SYS.DUAL pass, while DUAL under a schema not listed here
// goes to ResolveTable like an ordinary table.
bool Parser::IsDual(const std::vector<std::string>& parts) const {
  return parts.back() == "DUAL" && (parts.size() == 1 || parts[0] == "SYS" || parts[0] == "KORVA" ||
                                    parts[0] == "PUBLIC");
}

std::string Parser::OptionalAlias() {
  // A quoted name is taken without the reserved-word check, so "ORDER" in quotes can be an alias.
  if (Cur().kind == Tok::QuotedIdent) return t_[p_++].text;
  // AS is consumed only when a name follows it; otherwise the position stays put and the result is
  // empty.
  if (AtWord("AS") && (Peek().kind == Tok::Ident || Peek().kind == Tok::QuotedIdent)) {
    ++p_;
    return t_[p_++].text;
  }
  if (Cur().kind == Tok::Ident && !IsReserved(Cur().text)) return t_[p_++].text;
  return "";
}

// Appends what it reads to s.tables in FROM order and returns the SQL text. A parenthesised join
// can append several tables, so callers compare the table count before and after instead of
// assuming one.
std::string Parser::TableRef(Scope& s, const Scope* outer) {
  if (AcceptOp("(")) {
    if (AtWord("SELECT") || AtWord("WITH")) {
      Scope inner;
      inner.parent = outer;
      // The subquery gets the enclosing query's scope, not s, so it cannot see the other tables of
      // the FROM list it stands in.
      auto q = Query(outer);
      ExpectOp(")");
      // The name stays empty for a subquery. SelectBlock relies on that to know that there is no
      // rowid to carry along.
      ScopeTable st;
      st.alias = OptionalAlias();
      for (auto& c : q.columns) st.columns.push_back({c.name, c.type, false});
      std::string sql = "(" + q.sql + ")";
      if (!st.alias.empty()) sql += " AS " + QuoteIdent(st.alias);
      s.tables.push_back(std::move(st));
      return sql;
    }
    // Anything but a query after the parenthesis is a nested FROM list. Doubled parentheses around
    // a subquery also come through here and reach the branch above on the second call.
    std::string inner = FromList(s, outer);
    ExpectOp(")");
    return "(" + inner + ")";
  }
  std::vector<std::string> parts{Name()};
  while (AcceptOp(".")) parts.push_back(Name());
  std::string link = OptionalLink();
  CheckNotSpecial();
  ScopeTable st;
  std::string sqlName;
  if (IsDual(parts)) {
    st.name = "DUAL";
    sqlName = QuoteIdent("DUAL");
    // Giving DUAL its one column lets "SELECT * FROM DUAL" expand to DUMMY like any table with
    // known columns.
    st.columns.push_back({"DUMMY", ParseDeclaredType("VARCHAR2(1)"), false});
  } else {
    const TableDef* t = ResolveTable(parts, link);
    st.name = t->name;
    st.columns = t->columns;
    sqlName = QuoteIdent(t->name);
  }
  st.alias = OptionalAlias();
  // Without an alias the last name part serves, so a table written as SCOTT.EMP can be qualified
  // as EMP even though the stored table name differs from it.
  if (st.alias.empty()) st.alias = parts.back();
  std::string sql = sqlName + " AS " + QuoteIdent(st.alias);
  s.tables.push_back(std::move(st));
  return sql;
}

// Reads comma-separated items, each with the joins attached to it. An item covers the half-open
// range [firstTable, endTable) of s.tables: "A, B JOIN C ON ..., D" gives A [0,1), B JOIN C [1,3)
// and D [3,4). Callers that don't need the items pass null, and a local list takes their place.
std::string Parser::FromList(Scope& s, const Scope* outer, std::vector<FromItem>* items) {
  std::vector<FromItem> local;
  if (!items) items = &local;
  auto begin = [&]() {
    FromItem it;
    it.firstTable = s.tables.size();
    it.sql = TableRef(s, outer);
    it.endTable = s.tables.size();
    items->push_back(std::move(it));
  };
  begin();
  std::string sql = items->back().sql;
  for (;;) {
    if (AcceptOp(",")) {
      begin();
      sql += ", " + items->back().sql;
      continue;
    }
    std::string join;
    if (AtWord("JOIN")) join = "JOIN";
    else if (AtWord("INNER") && Peek().IsWord("JOIN")) { ++p_; join = "JOIN"; }
    else if ((AtWord("LEFT") || AtWord("RIGHT") || AtWord("FULL"))) {
      join = Cur().text + " JOIN";
      ++p_;
      AcceptWord("OUTER");
      if (!AtWord("JOIN")) Fail(905, "ORA-00905: missing keyword");
    } else if (AtWord("CROSS") && Peek().IsWord("JOIN")) { ++p_; join = "CROSS JOIN"; }
    else if (AtWord("NATURAL")) Unsupported("NATURAL JOIN");
    if (join.empty()) break;
    // Each branch that set a join type has left the position on the word JOIN itself.
    ++p_;  // JOIN
    std::string part = " " + join + " " + TableRef(s, outer);
    // The condition is read after TableRef has added the joined table to the scope; read earlier,
    // its columns could not be resolved.
    if (AcceptWord("ON")) {
      part += " ON " + Expression(s).sql;
    } else if (AcceptWord("USING")) {
      ExpectOp("(");
      std::string cols;
      for (;;) {
        cols += (cols.empty() ? "" : ", ") + QuoteIdent(Name());
        if (!AcceptOp(",")) break;
      }
      ExpectOp(")");
      part += " USING (" + cols + ")";
    }
    sql += part;
    // The item keeps its own copy of the text because OuterJoinedFrom may put the items in another
    // order, while sql holds the list as written.
    items->back().sql += part;
    items->back().endTable = s.tables.size();
    // Marks the item as an ANSI join, which OuterJoinedFrom refuses to mix with "(+)".
    items->back().ansi = true;
  }
  return sql;
}

// Whether "(+)" stands in the WHERE clause starting here (subqueries
// included).
bool Parser::WhereHasOuterMark() const {
  // Looks ahead without moving the position. The mark is a single token, so it does not disturb
  // the parenthesis count, and a closing parenthesis at depth 0 ends the enclosing subquery and
  // thus the search.
  int depth = 0;
  for (size_t i = p_; i < t_.size(); ++i) {
    const Token& k = t_[i];
    if (k.kind == Tok::End || (depth == 0 && k.Is(";"))) break;
    if (k.Is("(")) ++depth;
    else if (k.Is(")")) { if (depth == 0) break; --depth; }
    else if (depth == 0 && k.kind == Tok::Ident &&
             (k.text == "GROUP" || k.text == "HAVING" || k.text == "ORDER" || k.text == "UNION" ||
              k.text == "MINUS" || k.text == "INTERSECT" || k.text == "FOR" || k.text == "CONNECT"))
      break;
    else if (k.Is("(+)")) return true;
  }
  return false;
}

// Oracle's "(+)" joins as LEFT JOINs: each table a condition marks is
// joined with all the conditions that mark it as its ON clause, after the
// tables those conditions name.
std::string Parser::OuterJoinedFrom(const std::vector<FromItem>& items, const Scope& scope,
                                    const std::vector<std::pair<std::string, std::vector<std::string>>>& onConds) {
  for (const auto& it : items)
    if (it.ansi) Fail(25156, "ORA-25156: old style outer join (+) cannot be used with ANSI joins");
  // Maps an alias to the FROM item holding it, or to items.size() when none does, as for a table
  // of an enclosing query.
  auto itemOf = [&](const std::string& alias) -> size_t {
    for (size_t i = 0; i < items.size(); ++i)
      for (size_t t = items[i].firstTable; t < items[i].endTable; ++t)
        if (scope.tables[t].alias == alias) return i;
    return items.size();
  };
  std::vector<std::string> on(items.size());
  std::vector<std::vector<size_t>> deps(items.size());
  std::vector<bool> outerItem(items.size(), false);
  for (const auto& [cond, refs] : onConds) {
    // The marked table must belong to this FROM list, since target is used as an index right away.
    size_t target = itemOf(refs[0]);  // refs[0]: the marked table
    outerItem[target] = true;
    // Conditions for the same table are collected: "A.ID = B.ID(+) AND B.KIND(+) = 1" gives B one
    // ON clause with both parts.
    on[target] += (on[target].empty() ? "" : " AND ") + cond;
    for (size_t r = 1; r < refs.size(); ++r) {
      size_t d = itemOf(refs[r]);
      // References within the same item and to enclosing queries are no dependencies; an item
      // waiting for itself would never become ready.
      if (d != target && d < items.size()) deps[target].push_back(d);
    }
  }
  std::string sql;
  std::vector<bool> done(items.size(), false);
  // Passes over the items until all are written, each one only after those it depends on. For
  // "FROM B, A WHERE A.ID = B.ID(+)" the first pass skips B and writes A, and the second adds LEFT
  // JOIN B.
  for (size_t emitted = 0; emitted < items.size();) {
    bool progress = false;
    for (size_t i = 0; i < items.size(); ++i) {
      if (done[i]) continue;
      bool ready = true;
      for (size_t d : deps[i]) ready = ready && done[d];
      if (!ready) continue;
      if (sql.empty()) {
        if (outerItem[i]) continue;  // the first table is an inner one
        sql = items[i].sql;
      } else if (outerItem[i]) {
        sql += " LEFT JOIN " + items[i].sql + " ON " + on[i];
      } else {
        sql += ", " + items[i].sql;
      }
      done[i] = true;
      ++emitted;
      progress = true;
    }
    // A whole pass without output means that the remaining items wait for each other, or that no
    // unmarked item exists to start from. Stopping here also keeps the loop from running forever.
    if (!progress) Fail(1416, "ORA-01416: two tables cannot be outer-joined to each other");
  }
  return sql;
}

// Finds the FROM of the current select list at parenthesis depth 0.
size_t Parser::FindFrom() const {
  // Counting parentheses skips the FROM of a scalar subquery or of EXTRACT(YEAR FROM D) within the
  // select list.
  int depth = 0;
  for (size_t i = p_; i < t_.size(); ++i) {
    const Token& k = t_[i];
    if (k.kind == Tok::End) break;
    if (k.Is("(")) ++depth;
    else if (k.Is(")")) { if (depth == 0) break; --depth; }
    else if (depth == 0 && k.IsWord("FROM")) return i;
    else if (depth == 0 && k.Is(";")) break;
  }
  // The tokens ran out inside an open parenthesis, which gets a more exact error than a missing
  // FROM.
  if (depth > 0) Fail(907, "ORA-00907: missing right parenthesis");
  Fail(923, "ORA-00923: FROM keyword not found where expected");
}

namespace {

bool EndsConjunct(const Token& k) {
  static const char* kWords[] = {"AND", "OR", "GROUP", "ORDER", "UNION", "MINUS", "INTERSECT",
                                 "FOR", "HAVING", "CONNECT", "START"};
  if (k.kind == Tok::End || k.Is(")") || k.Is(";")) return true;
  for (const char* w : kWords)
    if (k.IsWord(w)) return true;
  return false;
}

// Mirrors an operator when its operands change sides: "5 > ROWNUM" becomes ROWNUM < 5. Equality is
// symmetric, and the remaining case is "<>", because opAt has already folded "!=" and "^=" into
// it.
const char* Flipped(const std::string& op) {
  if (op == "<") return ">";
  if (op == ">") return "<";
  if (op == "<=") return ">=";
  if (op == ">=") return "<=";
  return op == "=" ? "=" : "<>";
}

}  // namespace

// A ROWNUM condition in a WHERE conjunct ("ROWNUM <= 10", "ROWNUM = 1",
// "5 > ROWNUM", "ROWNUM BETWEEN 1 AND :N"): consumes it and adds its
// (operator, value) pairs to `limits` for ora_rownum_limit; false, with
// nothing consumed, when the conjunct is something else.
bool Parser::RownumCondition(const Scope& s, std::vector<std::string>& limits) {
  static const char* kOps[] = {"<=", ">=", "<>", "!=", "^=", "=", "<", ">"};
  auto opAt = [&](const Token& k) -> std::string {
    for (const char* o : kOps)
      if (k.Is(o)) return std::strcmp(o, "!=") == 0 || std::strcmp(o, "^=") == 0 ? "<>" : o;
    return "";
  };
  // Each entry holds two arguments as text, so "ROWNUM >= 2 AND ROWNUM <= 10" ends up as two
  // entries and four arguments in one call.
  auto add = [&](const std::string& op, const std::string& value) {
    limits.push_back(SqlString(op) + ", " + value);
  };
  // BETWEEN is handled first because its AND belongs to the condition; the caller's loop would
  // otherwise take it for the start of the next conjunct.
  if (AtWord("ROWNUM") && Peek().IsWord("BETWEEN")) {
    p_ += 2;
    Expr low = Additive(s);
    ExpectWord("AND");
    Expr high = Additive(s);
    add(">=", AsNumber(low));
    add("<=", AsNumber(high));
    return true;
  }
  if (AtWord("ROWNUM")) {
    std::string op = opAt(Peek());
    if (op.empty()) return false;
    size_t save = p_;
    p_ += 2;
    Expr v = Additive(s);
    // Only a comparison that fills the whole conjunct can become a limit. Otherwise the position
    // goes back, and the caller parses the conjunct as an ordinary condition.
    if (!EndsConjunct(Cur())) {
      p_ = save;
      return false;
    }
    add(op, AsNumber(v));
    return true;
  }
  // "value op ROWNUM": the operator at depth 0 right before a ROWNUM that
  // ends the conjunct.
  int depth = 0;
  for (size_t i = p_; i < t_.size(); ++i) {
    const Token& k = t_[i];
    // Tested before the depth changes, so a closing parenthesis of the enclosing query ends the
    // search. The End token stops it too, which keeps the look at the following token within the
    // list.
    if (depth == 0 && EndsConjunct(k)) return false;
    if (k.Is("(")) ++depth;
    else if (k.Is(")")) --depth;
    else if (depth == 0 && k.IsWord("ROWNUM") && i > p_ && EndsConjunct(t_[i + 1])) {
      std::string op = opAt(t_[i - 1]);
      if (op.empty()) return false;
      Expr v = Additive(s);
      // The value has to end exactly at the operator. In "5 > ROWNUM" ROWNUM is two tokens after
      // the start, so the position must be one token after it once the value is read.
      if (p_ != i - 1) Fail(933, "ORA-00933: SQL command not properly ended");
      p_ = i + 1;
      add(Flipped(op), AsNumber(v));
      return true;
    }
  }
  return false;
}

// Whether any of the words follows at this level (up to the end of the
// statement or of the enclosing parenthesis).
bool Parser::TailHasWord(std::initializer_list<const char*> words) const {
  // Meaningful only after the WHERE clause has been read. Words inside parentheses are passed
  // over, so the ORDER BY of an analytic window does not count.
  int depth = 0;
  for (size_t i = p_; i < t_.size(); ++i) {
    const Token& k = t_[i];
    if (k.kind == Tok::End || (depth == 0 && k.Is(";"))) break;
    if (k.Is("(")) ++depth;
    else if (k.Is(")")) { if (depth == 0) break; --depth; }
    else if (depth == 0)
      for (const char* w : words)
        if (k.IsWord(w)) return true;
  }
  return false;
}

// Whether the select list [from, to) calls an aggregate or analytic function.
bool Parser::ListHasAggregate(size_t from, size_t to) const {
  // A name counts only with an opening parenthesis behind it, so a plain column called COUNT is
  // ignored. OVER catches analytic functions not listed by name, such as LAG(X) OVER (...). Nested
  // calls are found as well, since depth is not tracked.
  static const char* kNames[] = {"COUNT", "SUM", "AVG", "MIN", "MAX", "ROW_NUMBER", "RANK", "DENSE_RANK", "OVER"};
  for (size_t i = from; i < to; ++i)
    for (const char* n : kNames)
      if (t_[i].IsWord(n) && t_[i + 1].Is("(")) return true;
  return false;
}

// Whether ROWNUM stands at the top level of the WHERE clause starting here.
bool Parser::WhereHasRownum() const {
  // Unlike WhereHasOuterMark, this ignores what stands in parentheses: the ROWNUM of a subquery is
  // handled by that subquery's own SelectBlock.
  int depth = 0;
  for (size_t i = p_; i < t_.size(); ++i) {
    const Token& k = t_[i];
    if (k.kind == Tok::End || (depth == 0 && k.Is(";"))) break;
    if (k.Is("(")) ++depth;
    else if (k.Is(")")) { if (depth == 0) break; --depth; }
    else if (depth == 0 && k.kind == Tok::Ident &&
             (k.text == "GROUP" || k.text == "HAVING" || k.text == "ORDER" || k.text == "UNION" ||
              k.text == "MINUS" || k.text == "INTERSECT" || k.text == "FOR" || k.text == "CONNECT"))
      break;
    else if (depth == 0 && k.IsWord("ROWNUM")) return true;
  }
  return false;
}

// The columns a star stands for, when the table's columns are known;
// otherwise the block's column types are left to the database.
void Parser::ExpandStar(Block& b, const ScopeTable& t) {
  if (t.columns.empty()) b.hasStar = true;
  for (const auto& c : t.columns) b.columns.push_back({c.name, c.type});
}

// Reads the clauses out of order: FROM, WHERE, GROUP BY and HAVING first, then back to the select
// list, which needs the tables to resolve columns and expand stars. It leaves the position after
// HAVING. A plain ROWNUM limit is not in b.sql but in b.limit, for Query to append after ORDER BY.
// inCompound is set for the second and later operands of a set operator.
void Parser::SelectBlock(Block& b, const Scope* outer, bool inCompound) {
  // A subquery keeps its joins, and its own rules for sequences and ROWNUM,
  // to itself.
  struct Isolate {
    Parser* p;
    std::vector<std::string>* m;
    std::vector<std::string>* r;
    const Scope* s;
    bool seq, rownum;
    explicit Isolate(Parser* self)
        : p(self), m(self->outerMarks_), r(self->outerRefs_), s(self->outerScope_), seq(self->seqAllowed_),
          rownum(self->rownumAllowed_) {
      p->outerMarks_ = nullptr;
      p->outerRefs_ = nullptr;
      p->outerScope_ = nullptr;
      p->seqAllowed_ = false;
      p->rownumAllowed_ = false;
    }
    // Runs on every way out, so an enclosing WHERE goes on collecting marks where it left off.
    ~Isolate() {
      p->outerMarks_ = m;
      p->outerRefs_ = r;
      p->outerScope_ = s;
      p->seqAllowed_ = seq;
      p->rownumAllowed_ = rownum;
    }
  } isolate(this);
  // Read and cleared at once, so that nested selects and later operands of a set operator see
  // false; only the outermost first block may use sequences in its list.
  bool top = topSelect_;
  topSelect_ = false;
  ExpectWord("SELECT");
  std::string distinct;
  if (AcceptWord("DISTINCT") || AcceptWord("UNIQUE")) distinct = "DISTINCT ";
  else AcceptWord("ALL");
  size_t listStart = p_;
  size_t fromPos = FindFrom();
  p_ = fromPos + 1;
  b.scope.parent = outer;
  std::vector<FromItem> items;
  std::string from = FromList(b.scope, outer, &items);
  std::string where;
  std::vector<std::string> limits;
  if (AcceptWord("WHERE")) {
    bool rownum = WhereHasRownum();
    bool outerJoin = WhereHasOuterMark();
    if (!rownum && !outerJoin) {
      where = Expression(b.scope).sql;
    } else {
      // Condition by condition: ROWNUM conditions and outer-join
      // conditions leave the WHERE clause.
      std::vector<std::pair<std::string, std::vector<std::string>>> onConds;
      auto savedMarks = outerMarks_;
      auto savedRefs = outerRefs_;
      auto savedScope = outerScope_;
      std::vector<std::string> marks, refs;
      if (outerJoin) {
        outerMarks_ = &marks;
        outerRefs_ = &refs;
        outerScope_ = &b.scope;
      }
      // Declared after marks and refs, so it is destroyed before them and the parser is never left
      // pointing at dead vectors.
      struct Restore {
        Parser* p;
        std::vector<std::string>* m;
        std::vector<std::string>* r;
        const Scope* s;
        ~Restore() { p->outerMarks_ = m; p->outerRefs_ = r; p->outerScope_ = s; }
      } restore{this, savedMarks, savedRefs, savedScope};
      for (;;) {
        marks.clear();
        refs.clear();
        if (!RownumCondition(b.scope, limits)) {
          // NotExpr reads a single operand of AND, which lets this loop see each AND itself and
          // sort the conditions one by one.
          std::string c = NotExpr(b.scope).sql;
          std::vector<std::string> marked;
          // Repeated marks of one table count once, so "B.X(+) = B.Y(+)" is accepted.
          for (const auto& m : marks)
            if (std::find(marked.begin(), marked.end(), m) == marked.end()) marked.push_back(m);
          if (marked.size() > 1) Fail(1468, "ORA-01468: a predicate may reference only one outer-joined table");
          if (marked.empty()) {
            where += (where.empty() ? "" : " AND ") + c;
          } else {
            // The marked table goes first because OuterJoinedFrom takes refs[0] as the table to
            // join and the rest as its dependencies.
            std::vector<std::string> r{marked[0]};
            for (const auto& x : refs)
              if (std::find(r.begin(), r.end(), x) == r.end()) r.push_back(x);
            onConds.emplace_back(c, std::move(r));
          }
        }
        if (!AcceptWord("AND")) break;
      }
      // An OR left over at this level joins conditions that have already been taken apart as if by
      // AND, so the split would change the meaning.
      if (AtWord("OR")) {
        if (outerJoin) Fail(1719, "ORA-01719: outer join operator (+) not allowed in operand of OR or IN");
        Unsupported("ROWNUM inside an OR condition");
      }
      if (!onConds.empty()) from = OuterJoinedFrom(items, b.scope, onConds);
    }
  }
  if (AtWord("CONNECT") || AtWord("START")) Unsupported("CONNECT BY (hierarchical query)");
  std::string limit;
  for (const auto& l : limits) limit += (limit.empty() ? "" : ", ") + l;
  // All ROWNUM conditions go into one call, which yields a single row count for LIMIT: BETWEEN 1
  // AND 10 passes the pairs for ">=" with 1 and "<=" with 10.
  if (!limit.empty()) limit = "ora_rownum_limit(" + limit + ")";
  // ROWNUM counts the rows the WHERE clause lets through, before grouping,
  // DISTINCT, analytic functions, ordering and set operators: with any of
  // those the block reads its rows from a derived table that takes the
  // first rows, and its other clauses name that table's columns.
  bool derived = !limit.empty() &&
                 (!distinct.empty() || inCompound || ListHasAggregate(listStart, fromPos) ||
                  TailHasWord({"GROUP", "HAVING", "ORDER", "UNION", "MINUS", "INTERSECT"}));
  // For "SELECT DEPT, COUNT(*) FROM EMP WHERE ROWNUM <= 10 GROUP BY DEPT" the inner table $R1
  // takes at most ten rows of EMP and names its column "EMP.DEPT"; grouping then works on those
  // rows only.
  if (derived) {
    // The counter belongs to the parser, so nested derived tables get different names.
    std::string alias = "$R" + std::to_string(++derivedCount_);
    std::string columns;
    for (auto& t : b.scope.tables) {
      if (t.columns.empty() || t.alias.empty())
        Unsupported("ROWNUM with grouping or ordering over a subquery whose columns are not named");
      // The alias becomes part of the column name, so two joined tables that both have an ID stay
      // apart.
      for (const auto& c : t.columns)
        columns += (columns.empty() ? "" : ", ") + QuoteIdent(t.alias) + "." + QuoteIdent(c.name) + " AS " +
                   QuoteIdent(t.alias + "." + c.name);
      if (!t.name.empty())
        columns += ", " + QuoteIdent(t.alias) + ".rowid AS " + QuoteIdent(t.alias + ".ROWID");
      // Set only now, after WHERE was translated with the original aliases. The clauses read from
      // here on, ORDER BY in Query included, have to find the table's columns in the derived one.
      t.derived = alias;
    }
    // OFFSET 0 keeps SQLite from flattening the table into the outer query,
    // where LIMIT would count the sorted rows.
    from = "(SELECT " + columns + " FROM " + from + (where.empty() ? "" : " WHERE " + where) + " LIMIT " + limit +
           " OFFSET 0) AS " + QuoteIdent(alias);
    where.clear();
  } else {
    b.limit = limit;
  }
  std::string tail = where.empty() ? "" : " WHERE " + where;
  bool grouped = false;
  if (AcceptWord("GROUP")) {
    ExpectWord("BY");
    grouped = true;
    tail += " GROUP BY ";
    for (bool first = true;; first = false) {
      tail += (first ? "" : ", ") + Expression(b.scope).sql;
      if (!AcceptOp(",")) break;
    }
  }
  if (AcceptWord("HAVING")) tail += " HAVING " + Expression(b.scope).sql;
  // Remembers where the tail ends before going back to the select list; the position returns here
  // once the list is done.
  size_t end = p_;
  p_ = listStart;
  std::string list;
  size_t sequencesBefore = sequences_.size();
  seqAllowed_ = top;
  rownumAllowed_ = true;
  // The columns a star stands for, read from the derived table.
  auto starOf = [&](const ScopeTable& t) {
    // Gives the columns their plain names back, so that "EMP.DEPT" is reported as DEPT.
    std::string out;
    for (const auto& c : t.columns)
      out += (out.empty() ? "" : ", ") + DerivedColumn(t, c.name) + " AS " + QuoteIdent(c.name);
    return out;
  };
  for (;;) {
    std::string item;
    if (AtOp("*")) {
      ++p_;
      item = "*";
      for (const auto& t : b.scope.tables) ExpandStar(b, t);
      if (derived) {
        item.clear();
        for (const auto& t : b.scope.tables) item += (item.empty() ? "" : ", ") + starOf(t);
      }
    } else if (AtName() && Peek().Is(".") && Peek(2).Is("*")) {
      std::string q = Cur().text;
      p_ += 3;
      item = QuoteIdent(q) + ".*";
      const ScopeTable* found = nullptr;
      for (const auto& t : b.scope.tables)
        if (strcasecmp(t.alias.c_str(), q.c_str()) == 0) found = &t;
      if (found) ExpandStar(b, *found);
      else b.hasStar = true;
      if (found && derived) item = starOf(*found);
    } else if (AtName() && Peek().Is(".") && Peek(2).kind != Tok::End && Peek(3).Is(".") && Peek(4).Is("*")) {
      // A star with a schema is matched by the table's full name and written with its alias, the
      // only name the translated FROM gives it.
      std::string table = Cur().text + "." + Peek(2).text;
      std::string q = Peek(2).text;
      const ScopeTable* found = nullptr;
      for (const auto& t : b.scope.tables)
        if (t.name == table) { q = t.alias; found = &t; }
      p_ += 5;
      item = QuoteIdent(q) + ".*";
      if (found) ExpandStar(b, *found);
      else b.hasStar = true;
      if (found && derived) item = starOf(*found);
    } else {
      size_t from = p_;
      Expr e = Expression(b.scope);
      size_t to = p_;
      std::string alias = OptionalAlias();
      // The heading is the alias, else the column's own name, else a label made from the
      // expression's tokens. The end of that range is taken before the alias is consumed.
      std::string label = !alias.empty() ? alias : (!e.column.empty() ? e.column : Label(from, to));
      item = e.sql + " AS " + QuoteIdent(label);
      b.columns.push_back({label, e.type});
    }
    list += (list.empty() ? "" : ", ") + item;
    if (!AcceptOp(",")) break;
  }
  seqAllowed_ = false;
  rownumAllowed_ = false;
  // The list must end exactly at the FROM found earlier. In "SELECT A B C FROM T", B is the alias
  // of A and the stray C is caught here.
  if (p_ != fromPos) Fail(923, "ORA-00923: FROM keyword not found where expected");
  // Only the select list is measured: the count was taken after the other clauses had been read.
  b.sequence = sequences_.size() > sequencesBefore;
  if (b.sequence && (!distinct.empty() || grouped)) Fail(2287, "ORA-02287: sequence number not allowed here");
  p_ = end;
  b.sql = "SELECT " + distinct + list + " FROM " + from + tail;
}

// Reads one or more blocks and joins them in the order written. Column names, types and the star
// flag come from the first block, which also names the result of a set operation.
Parser::QueryOut Parser::Query(const Scope* outer) {
  Nesting level(*this);
  if (AtWord("WITH")) Unsupported("WITH (subquery factoring)");
  QueryOut out;
  Block first;
  SelectBlock(first, outer);
  out.sql = first.sql;
  out.columns = first.columns;
  out.hasStar = first.hasStar;
  bool sequence = first.sequence;
  bool compound = false;
  for (;;) {
    std::string op;
    if (AtWord("UNION")) {
      ++p_;
      op = AcceptWord("ALL") ? " UNION ALL " : " UNION ";
    } else if (AcceptWord("MINUS")) {
      op = " EXCEPT ";
    } else if (AcceptWord("INTERSECT")) {
      op = " INTERSECT ";
    } else {
      break;
    }
    compound = true;
    // The parentheses around an operand are checked but not written out, and they may hold only a
    // single select block.
    bool paren = AcceptOp("(");
    Block next;
    // Passing true makes a ROWNUM limit of this operand go into its own derived table. next.limit
    // therefore stays empty, and only the first block's limit is appended below.
    SelectBlock(next, outer, true);
    if (paren) ExpectOp(")");
    sequence = sequence || next.sequence;
    out.sql += op + next.sql;
  }
  if (sequence && (compound || AtWord("ORDER"))) Fail(2287, "ORA-02287: sequence number not allowed here");
  // After a set operator the tables of the operands are out of reach, so ORDER BY is read against
  // an empty scope.
  if (AtWord("ORDER")) out.sql += " " + OrderBy(compound ? Scope() : first.scope);
  // Without grouping or ordering (SelectBlock), ROWNUM is the LIMIT.
  if (!first.limit.empty()) out.sql += " LIMIT " + first.limit;
  // FOR UPDATE adds nothing to the SQL text; it is only recorded in lock_ and lockSeconds_.
  if (AcceptWord("FOR")) {
    ExpectWord("UPDATE");
    if (AcceptWord("OF")) {
      // The columns after OF are checked for syntax and then dropped, so they do not narrow the
      // lock.
      for (;;) {
        Name();
        while (AcceptOp(".")) Name();
        if (!AcceptOp(",")) break;
      }
    }
    // Waiting without a time limit is the default, as in Oracle, unless NOWAIT or WAIT follows.
    lock_ = LockWait::Wait;
    if (AcceptWord("NOWAIT")) {
      lock_ = LockWait::NoWait;
    } else if (AcceptWord("WAIT")) {
      if (Cur().kind != Tok::Number) Fail(30005, "ORA-30005: missing or invalid WAIT interval");
      lock_ = LockWait::Seconds;
      lockSeconds_ = std::atoi(Cur().text.c_str());
      ++p_;
    } else if (AtWord("SKIP")) {
      Unsupported("FOR UPDATE SKIP LOCKED");
    }
  }
  return out;
}

}  // namespace db::oracle::translator
