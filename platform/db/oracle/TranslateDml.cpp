// This file holds the translation of INSERT (VALUES or a query), UPDATE
// (column lists set from a subquery included) and DELETE (with or without
// FROM): values going into a column take the column's Oracle type (and
// scale), from VALUES and from a query alike; a rowid key (a NUMBER primary
// key held as SQLite's rowid) always gets a value, refusing NULL and values
// beyond its precision as Oracle does; every value is checked against its
// column's size (ORA-12899, ORA-01438) in the SQL around it, or, for a bind
// going in as it stands, by the connection before it binds (BindCheck). MERGE, multitable INSERT and
// RETURNING INTO are refused by name.
#include "platform/db/oracle/TranslatorParser.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/Text.h"
#include "platform/db/oracle/Functions.h"

namespace db::oracle::translator {

std::string Parser::Into(const Expr& e, const ColumnDef* c, const TableDef* table, bool update) {
  // A bind that goes as it stands: checked before binding (see BindCheck).
  auto candidate = [&](std::string checked) {
    candidates_.push_back({std::atoi(e.sql.c_str() + 1), c->type, c->rowidKey, std::move(checked)});
    return "\x02" + std::to_string(candidates_.size() - 1) + "\x02";
  };
  if (c && c->rowidKey && table) {
    // NULL is refused (the rowid would take a value of its own), values are
    // rounded and checked against the precision before SQLite sees them.
    if (FamilyOf(e) == Fam::Date) Inconsistent(Fam::Number, Fam::Date);
    std::string schema = table->name.substr(0, table->name.find('.'));
    std::string shortName = table->name.substr(table->name.find('.') + 1);
    std::string checked = "ora_key_in(" + e.sql + ", " + std::to_string(c->type.precision) + ", " + SqlString(schema) +
                          ", " + SqlString(shortName) + ", " + SqlString(c->name) + ", " + (update ? "1" : "0") + ")";
    if (e.isBind && !e.isNull && FamilyOf(e) == Fam::Number) return candidate(std::move(checked));
    return checked;
  }
  if (!c || e.isNull) return e.sql;
  Fam f = FamilyOf(e);
  std::string value;
  switch (c->type.kind) {
    case SqlKind::Date:
      return f == Fam::Date ? e.sql : AsDate(e);
    case SqlKind::Number:
    case SqlKind::Integer:
      if (f == Fam::Date) Inconsistent(Fam::Number, Fam::Date);
      // A bound whole number needs no rounding at any scale but a negative one.
      if (e.isBind && e.whole && (c->type.scale == kNoScale || c->type.scale >= 0)) value = e.sql;
      else value = "ora_num_in(" + e.sql + "," + std::to_string(c->type.scale) + ")";
      if (e.isBind && f == Fam::Number && c->type.precision > 0 && table) return candidate(Fit(value, *c, *table));
      break;
    case SqlKind::Text:
    case SqlKind::Clob:
      value = f == Fam::Date ? "ora_date_text(" + e.sql + ")" : f == Fam::Text ? e.sql : "ora_text_in(" + e.sql + ")";
      // CHAR(n) keeps its values blank-padded to n.
      if (c->type.fixed && c->type.size > 1) {
        value = "ora_char_in(" + value + ", " + std::to_string(c->type.size) + ")";
      } else if (e.isBind && f == Fam::Text && c->type.kind == SqlKind::Text && c->type.size > 0 && table) {
        return candidate(Fit(value, *c, *table));
      }
      break;
    default: return e.sql;
  }
  if (!table || LiteralFits(e, c->type)) return value;
  return Fit(value, *c, *table);
}

bool Parser::HasSize(const ColumnDef& c) {
  return !c.rowidKey && ((c.type.kind == SqlKind::Text && c.type.size > 0) || (IsNumeric(c.type.kind) && c.type.precision > 0));
}

std::string Parser::Fit(const std::string& value, const ColumnDef& c, const TableDef& table) {
  const SqlType& t = c.type;
  if (!HasSize(c)) return value;
  if (t.kind == SqlKind::Text) {
    std::string schema = table.name.substr(0, table.name.find('.'));
    std::string shortName = table.name.substr(table.name.find('.') + 1);
    return "ora_fit_text(" + value + ", " + std::to_string(t.size) + ", " + SqlString(schema) + ", " +
           SqlString(shortName) + ", " + SqlString(c.name) + ")";
  }
  return "ora_fit_num(" + value + ", " + std::to_string(t.precision) + ", " + std::to_string(t.scale) + ")";
}

// A literal whose value fits the column needs no check when it runs.
bool Parser::LiteralFits(const Expr& e, const SqlType& column) {
  if (e.isText) return column.kind == SqlKind::Text && core::Length(e.text) <= static_cast<size_t>(column.size);
  if (e.isBind || e.sql.empty() || !IsNumeric(column.kind)) return false;
  char* end = nullptr;
  double d = std::strtod(e.sql.c_str(), &end);
  if (*end != '\0' || e.sql.find_first_not_of("0123456789.eE+-") != std::string::npos) return false;
  BoundNumber v{false, 0, d};
  return IntoNumber(v, column.precision, column.scale, false);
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
  // Rows whose headings do not name each column once: converted (a key)
  // and checked against the columns' sizes by position, read through a
  // common table expression that names them.
  auto byPosition = [&] {
    bool sized = keyed;
    for (const ColumnDef* c : cols) sized = sized || HasSize(*c);
    if (!sized) return "INSERT INTO " + target + " " + q.sql;
    std::string names, values;
    for (size_t i = 0; i < cols.size(); ++i) {
      Expr e;
      e.sql = QuoteIdent(std::to_string(i + 1));
      names += (i ? ", " : "") + e.sql;
      e.sql = QuoteIdent("$INS") + "." + e.sql;
      values += (i ? ", " : "") + (cols[i]->rowidKey ? Into(e, cols[i], t.table) : Fit(e.sql, *cols[i], *t.table));
    }
    return "INSERT INTO " + target + " WITH " + QuoteIdent("$INS") + " (" + names + ") AS (" + q.sql + ") SELECT " +
           values + keyNull + " FROM " + QuoteIdent("$INS");
  };
  if (q.hasStar) return byPosition();
  if (q.columns.size() > cols.size()) Fail(913, "ORA-00913: too many values");
  if (q.columns.size() < cols.size()) Fail(947, "ORA-00947: not enough values");
  // The rows take the columns' types (and scales) as VALUES do, read
  // through a derived table by the query's headings.
  std::string values;
  for (size_t i = 0; i < cols.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (q.columns[j].name != q.columns[i].name) continue;
      return byPosition();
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
      bool keyed = false, sized = false;
      for (const ColumnDef* d : defs) {
        keyed = keyed || (d && d->rowidKey);
        sized = sized || (d && HasSize(*d));
      }
      if (keyed || sized) {
        // The key's value goes through its conversion and the others through
        // their size checks: the query's row read through a derived table by
        // its headings.
        bool named = !q.hasStar && q.columns.size() == defs.size();
        for (size_t i = 0; named && i < q.columns.size(); ++i)
          for (size_t j = 0; j < i; ++j) named = named && q.columns[j].name != q.columns[i].name;
        if (!named && keyed) Unsupported("setting a NUMBER primary key from a query whose columns are not named");
        if (!named) Unsupported("setting columns from a query whose columns are not named");
        std::string items;
        for (size_t i = 0; i < defs.size(); ++i) {
          Expr e;
          e.sql = QuoteIdent("$SET") + "." + QuoteIdent(q.columns[i].name);
          e.type = q.columns[i].type;
          std::string item = e.sql;
          if (defs[i]) item = defs[i]->rowidKey ? Into(e, defs[i], t.table, true) : Fit(e.sql, *defs[i], *t.table);
          items += (i ? ", " : "") + item;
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
