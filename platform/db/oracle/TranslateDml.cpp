// This file holds the translation of INSERT (VALUES or a query), UPDATE
// (column lists set from a subquery included) and DELETE (with or without
// FROM): values going into a column take the column's Oracle type (and
// scale), from VALUES and from a query alike; a rowid key (a NUMBER primary
// key held as SQLite's rowid) always gets a value, refusing NULL and values
// beyond its precision as Oracle does. MERGE, multitable INSERT and
// RETURNING INTO are refused by name.
#include "platform/db/oracle/TranslatorParser.h"

#include <algorithm>

namespace db::oracle::translator {

std::string Parser::Into(const Expr& e, const ColumnDef* c, const TableDef* table, bool update) {
  if (c && c->rowidKey && table) {
    // NULL is refused (the rowid would take a value of its own), values are
    // rounded and checked against the precision before SQLite sees them.
    if (FamilyOf(e) == Fam::Date) Inconsistent(Fam::Number, Fam::Date);
    std::string schema = table->name.substr(0, table->name.find('.'));
    std::string shortName = table->name.substr(table->name.find('.') + 1);
    return "ora_key_in(" + e.sql + ", " + std::to_string(c->type.precision) + ", " + SqlString(schema) + ", " +
           SqlString(shortName) + ", " + SqlString(c->name) + ", " + (update ? "1" : "0") + ")";
  }
  if (!c || e.isNull) return e.sql;
  Fam f = FamilyOf(e);
  switch (c->type.kind) {
    case SqlKind::Date:
      return f == Fam::Date ? e.sql : AsDate(e);
    case SqlKind::Number:
    case SqlKind::Integer:
      if (f == Fam::Date) Inconsistent(Fam::Number, Fam::Date);
      // A bound whole number needs no rounding at any scale but a negative one.
      if (e.isBind && e.whole && (c->type.scale == kNoScale || c->type.scale >= 0)) return e.sql;
      return "ora_num_in(" + e.sql + "," + std::to_string(c->type.scale) + ")";
    case SqlKind::Text:
    case SqlKind::Clob: {
      std::string text = f == Fam::Date ? "ora_date_text(" + e.sql + ")" : f == Fam::Text ? e.sql : "ora_text_in(" + e.sql + ")";
      // CHAR(n) keeps its values blank-padded to n.
      if (c->type.fixed && c->type.size > 1) return "ora_char_in(" + text + ", " + std::to_string(c->type.size) + ")";
      return text;
    }
    default: return e.sql;
  }
}

Parser::Target Parser::DmlTarget(bool allowAlias) {
  std::vector<std::string> parts{Name()};
  while (AcceptOp(".")) parts.push_back(Name());
  std::string link = OptionalLink();
  CheckNotSpecial();
  Target t;
  t.table = ResolveTable(parts, link);
  ScopeTable st;
  st.name = t.table->name;
  st.columns = t.table->columns;
  if (allowAlias) st.alias = OptionalAlias();
  if (st.alias.empty()) st.alias = parts.back();
  t.sql = QuoteIdent(t.table->name) + " AS " + QuoteIdent(st.alias);
  t.scope.tables.push_back(std::move(st));
  return t;
}

std::string Parser::ColumnName() {
  std::string n = Name();
  while (AcceptOp(".")) n = Name();  // alias.column: SQLite wants the bare name
  return n;
}

std::string Parser::Insert() {
  if (AtWord("ALL") || AtWord("FIRST")) Unsupported("INSERT " + Cur().text + " (multitable insert)");
  ExpectWord("INTO");
  Target t = DmlTarget(true);
  std::vector<const ColumnDef*> cols;
  std::string colSql;
  if (AtOp("(") && !(Peek().IsWord("SELECT"))) {
    ++p_;
    for (;;) {
      std::string n = ColumnName();
      const ColumnDef* c = t.table->Find(n);
      if (!c) Fail(904, "ORA-00904: \"" + n + "\": invalid identifier");
      cols.push_back(c);
      colSql += (colSql.empty() ? "" : ", ") + QuoteIdent(c->name);
      if (!AcceptOp(",")) break;
    }
    ExpectOp(")");
  } else {
    for (const auto& c : t.table->columns) cols.push_back(&c);
  }
  // A rowid key left out of the column list would take a value of its own:
  // it gets NULL, which its conversion refuses as Oracle does.
  const ColumnDef* missingKey = nullptr;
  if (!colSql.empty()) {
    for (const auto& c : t.table->columns)
      if (c.rowidKey && std::find(cols.begin(), cols.end(), &c) == cols.end()) missingKey = &c;
    if (missingKey) colSql += ", " + QuoteIdent(missingKey->name);
  }
  Expr null;
  null.sql = "NULL";
  null.isNull = true;
  std::string keyNull = missingKey ? ", " + Into(null, missingKey, t.table) : "";
  bool keyed = false;
  for (const auto& c : t.table->columns) keyed = keyed || c.rowidKey;
  std::string target = QuoteIdent(t.table->name) + (colSql.empty() ? "" : " (" + colSql + ")");
  if (AcceptWord("VALUES")) {
    ExpectOp("(");
    std::string vals;
    size_t i = 0;
    Scope empty;
    seqAllowed_ = true;
    for (;;) {
      Expr e = Expression(empty);
      if (i >= cols.size()) Fail(913, "ORA-00913: too many values");
      vals += (i ? ", " : "") + Into(e, cols[i], t.table);
      ++i;
      if (!AcceptOp(",")) break;
    }
    seqAllowed_ = false;
    ExpectOp(")");
    if (i < cols.size()) Fail(947, "ORA-00947: not enough values");
    if (AtWord("RETURNING")) Unsupported("RETURNING INTO");
    return "INSERT INTO " + target + " VALUES (" + vals + keyNull + ")";
  }
  bool paren = AcceptOp("(");
  topSelect_ = true;
  auto q = Query(nullptr);
  if (paren) ExpectOp(")");
  if (q.hasStar) {
    if (keyed) Unsupported("INSERT of a query whose columns are not known into a table with a NUMBER primary key");
    return "INSERT INTO " + target + " " + q.sql;
  }
  if (q.columns.size() > cols.size()) Fail(913, "ORA-00913: too many values");
  if (q.columns.size() < cols.size()) Fail(947, "ORA-00947: not enough values");
  // The rows take the columns' types (and scales) as VALUES do, read
  // through a derived table by the query's headings.
  std::string values;
  for (size_t i = 0; i < cols.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (q.columns[j].name != q.columns[i].name) continue;
      if (keyed) Unsupported("INSERT of a query with repeated column names into a table with a NUMBER primary key");
      return "INSERT INTO " + target + " " + q.sql;
    }
    Expr e;
    e.sql = QuoteIdent("$INS") + "." + QuoteIdent(q.columns[i].name);
    e.type = q.columns[i].type;
    values += (i ? ", " : "") + Into(e, cols[i], t.table);
  }
  return "INSERT INTO " + target + " SELECT " + values + keyNull + " FROM (" + q.sql + ") AS " + QuoteIdent("$INS");
}

std::string Parser::Update() {
  Target t = DmlTarget(true);
  ExpectWord("SET");
  std::string sets;
  for (;;) {
    if (AcceptOp("(")) {
      std::string cols;
      std::vector<const ColumnDef*> defs;
      for (;;) {
        std::string n = ColumnName();
        defs.push_back(t.table->Find(n));
        cols += (cols.empty() ? "" : ", ") + QuoteIdent(n);
        if (!AcceptOp(",")) break;
      }
      ExpectOp(")");
      ExpectOp("=");
      ExpectOp("(");
      auto q = Query(&t.scope);
      ExpectOp(")");
      std::string source = q.sql;
      bool keyed = false;
      for (const ColumnDef* d : defs) keyed = keyed || (d && d->rowidKey);
      if (keyed) {
        // The key's value goes through its conversion: the query's row read
        // through a derived table by its headings.
        bool named = !q.hasStar && q.columns.size() == defs.size();
        for (size_t i = 0; named && i < q.columns.size(); ++i)
          for (size_t j = 0; j < i; ++j) named = named && q.columns[j].name != q.columns[i].name;
        if (!named) Unsupported("setting a NUMBER primary key from a query whose columns are not named");
        std::string items;
        for (size_t i = 0; i < defs.size(); ++i) {
          Expr e;
          e.sql = QuoteIdent("$SET") + "." + QuoteIdent(q.columns[i].name);
          e.type = q.columns[i].type;
          items += (i ? ", " : "") + (defs[i] && defs[i]->rowidKey ? Into(e, defs[i], t.table, true) : e.sql);
        }
        source = "SELECT " + items + " FROM (" + q.sql + ") AS " + QuoteIdent("$SET");
      }
      sets += (sets.empty() ? "" : ", ") + ("(" + cols + ") = (" + source + ")");
    } else {
      std::string n = ColumnName();
      const ColumnDef* c = t.table->Find(n);
      if (!c) Fail(904, "ORA-00904: \"" + n + "\": invalid identifier");
      ExpectOp("=");
      seqAllowed_ = true;
      Expr e = Expression(t.scope);
      seqAllowed_ = false;
      sets += (sets.empty() ? "" : ", ") + QuoteIdent(c->name) + " = " + Into(e, c, t.table, true);
    }
    if (!AcceptOp(",")) break;
  }
  std::string sql = "UPDATE " + t.sql + " SET " + sets;
  if (AcceptWord("WHERE")) sql += " WHERE " + Expression(t.scope).sql;
  if (AtWord("RETURNING")) Unsupported("RETURNING INTO");
  return sql;
}

std::string Parser::Delete() {
  AcceptWord("FROM");
  Target t = DmlTarget(true);
  std::string sql = "DELETE FROM " + t.sql;
  if (AcceptWord("WHERE")) sql += " WHERE " + Expression(t.scope).sql;
  if (AtWord("RETURNING")) Unsupported("RETURNING INTO");
  return sql;
}

std::string Parser::Dml() {
  if (AcceptWord("INSERT")) return Insert();
  if (AcceptWord("UPDATE")) return Update();
  if (AcceptWord("DELETE")) return Delete();
  if (AtWord("MERGE")) Unsupported("MERGE");
  Fail(900, "ORA-00900: invalid SQL statement");
}

}  // namespace db::oracle::translator
