// This file holds the translation of DDL: CREATE TABLE (CHECK constraints,
// defaults in the column's type and size; foreign keys refused; a single
// NUMBER(p) primary key as SQLite's rowid, its type kept in
// kKeyColumnsTable; no CHECK for the columns' sizes: the DML checks each
// value on its way in), global temporary tables (registered in
// "ORA$TEMPORARY_TABLES" for the sessions' own copies), CREATE INDEX,
// CREATE VIEW (with the Oracle types of its columns kept aside), sequences
// as rows of "ORA$SEQUENCES" with their bounds, ALTER TABLE ADD, DROP and
// TRUNCATE.
#include "platform/db/oracle/TranslatorParser.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "platform/core/Text.h"

namespace db::oracle::translator {

// The name of a schema object a DDL statement creates or drops (on the
// session's side of a link).
std::string Parser::QualifiedName() {
  std::string n = Name();
  if (AcceptOp(".")) n += "." + Name();
  else n = catalog_.DefaultSchema() + "." + n;
  if (AtOp("@")) Unsupported("DDL through a database link");
  return n + LinkSuffix("");
}

// The SQLite declared type of an Oracle column type (kept readable so that
// ParseDeclaredType gets the Oracle type back; the words give the right
// SQLite affinity).
std::string Parser::ColumnTypeText() {
  std::string word = Name();
  if (word == "DOUBLE" && AtWord("PRECISION")) ++p_;
  if (word == "LONG" && AtWord("RAW")) { ++p_; word = "BLOB"; }
  std::vector<std::string> args;  // "*" for Oracle's greatest precision
  if (AcceptOp("(")) {
    for (;;) {
      bool minus = AcceptOp("-");
      if (Cur().kind == Tok::Number) args.push_back((minus ? "-" : "") + Cur().text);
      else if (AtOp("*") && !minus && args.empty()) args.push_back("*");
      else Fail(902, "ORA-00902: invalid datatype");
      ++p_;
      if (AcceptWord("BYTE") || AcceptWord("CHAR")) {}
      if (AcceptOp(",")) continue;
      break;
    }
    ExpectOp(")");
  }
  if (word == "VARCHAR" || word == "NVARCHAR2") word = "VARCHAR2";
  if (word == "LONG") return "LONG TEXT";
  if (word == "RAW") return "RAW BLOB";
  if (word == "TIMESTAMP") return "DATE";
  SqlType t = ParseDeclaredType(word);
  if (t.kind == SqlKind::Unknown) Fail(902, "ORA-00902: invalid datatype");
  if (word == "NUMBER" && !args.empty()) {
    // NUMBER(p), NUMBER(p,s), NUMBER(*,s) (precision 38), NUMBER(*) (NUMBER);
    // s may be negative (rounding left of the point).
    if (args.size() > 2) Fail(907, "ORA-00907: missing right parenthesis");
    if (args[0] == "*" && args.size() == 1) return "NUMBER";
    int precision = args[0] == "*" ? 38 : std::atoi(args[0].c_str());
    int scale = args.size() > 1 ? std::atoi(args[1].c_str()) : 0;
    if (precision < 1 || precision > 38) Fail(1727, "ORA-01727: numeric precision specifier is out of range (1 to 38)");
    if (scale < -84 || scale > 127) Fail(1728, "ORA-01728: numeric scale specifier is out of range (-84 to 127)");
    return "NUMBER(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
  }
  std::string list;
  for (const auto& a : args) {
    if (a == "*" || a[0] == '-') Fail(902, "ORA-00902: invalid datatype");
    list += (list.empty() ? "" : ",") + a;
  }
  return word + (list.empty() ? "" : "(" + list + ")");
}

void Parser::SkipParenthesized() {
  ExpectOp("(");
  int depth = 1;
  while (depth > 0) {
    if (Cur().kind == Tok::End) Fail(907, "ORA-00907: missing right parenthesis");
    if (AtOp("(")) ++depth;
    if (AtOp(")")) --depth;
    ++p_;
  }
}

std::string Parser::ColumnList(std::vector<std::string>* names) {
  ExpectOp("(");
  std::string cols;
  for (;;) {
    std::string n = Name();
    if (names) names->push_back(n);
    cols += (cols.empty() ? "" : ", ") + QuoteIdent(n);
    AcceptWord("ASC");
    AcceptWord("DESC");
    if (!AcceptOp(",")) break;
  }
  ExpectOp(")");
  return cols;
}

// Storage clauses after a table or index definition mean nothing here.
void Parser::SkipStorage() {
  while (Cur().kind != Tok::End && !AtOp(";")) {
    if (AtOp("(")) SkipParenthesized();
    else ++p_;
  }
}

// Whether a primary key column of this declared type can be SQLite's rowid:
// an integral NUMBER whose values all fit a 64-bit integer.
bool Parser::RowidKeyType(const std::string& declared) {
  SqlType t = ParseDeclaredType(declared);
  return declared.rfind("NUMBER(", 0) == 0 && t.scale == 0 && t.precision >= 1 && t.precision <= 18;
}

// The body of CREATE TABLE. A CHECK becomes the same check on the embedded
// table, named "SCHEMA.NAME" for Oracle's message (ORA-02290); referential
// constraints are refused by name. A single-column NUMBER(p) primary key
// without a default becomes the rowid (kKeyColumnsTable); `keyColumn` gets
// its name and `keyType` its Oracle type then.
std::string Parser::CreateTable(const std::string& name, std::string* onCommit, std::string* keyColumn,
                                std::string* keyType) {
  ExpectOp("(");
  std::string schema = name.substr(0, name.find('.'));
  struct ColumnText {
    std::string name, type, constraints;
    bool primaryKey = false, hasDefault = false;
  };
  std::vector<ColumnText> columns;
  std::vector<std::string> tableConstraints;
  std::vector<std::string> tableKey;  // the columns of a PRIMARY KEY table constraint
  ScopeTable self;
  self.alias = name.substr(name.find('.') + 1);
  self.name = name;
  TableDef owner;  // for the messages of a default's size check
  owner.name = name;
  auto check = [&](const std::string& constraintName) {
    ExpectOp("(");
    Scope scope;
    scope.tables.push_back(self);
    std::string cond = Expression(scope).sql;
    ExpectOp(")");
    // An unnamed one gets a name of Oracle's pattern.
    static std::atomic<int> unnamed{0};
    std::string label = constraintName.empty() ? "SYS_C" + std::to_string(1000000 + ++unnamed).substr(1) : constraintName;
    return "CONSTRAINT " + QuoteIdent(schema + "." + label) + " CHECK (" + cond + ")";
  };
  for (;;) {
    std::string constraintName;
    if (AcceptWord("CONSTRAINT")) constraintName = Name();
    if (AtWord("PRIMARY") || AtWord("UNIQUE") || AtWord("FOREIGN") || AtWord("CHECK")) {
      if (AcceptWord("PRIMARY")) {
        ExpectWord("KEY");
        tableConstraints.push_back("PRIMARY KEY (" + ColumnList(&tableKey) + ")");
      } else if (AcceptWord("UNIQUE")) {
        tableConstraints.push_back("UNIQUE (" + ColumnList() + ")");
      } else if (AtWord("FOREIGN")) {
        Unsupported("FOREIGN KEY constraint");
      } else {
        ++p_;
        tableConstraints.push_back(check(constraintName));
      }
    } else {
      ColumnText c;
      c.name = Name();
      c.type = ColumnTypeText();
      ColumnDef column{c.name, ParseDeclaredType(c.type), false};
      self.columns.push_back(column);
      for (;;) {
        if (AcceptWord("DEFAULT")) {
          Scope none;
          Expr e = Expression(none);
          c.hasDefault = true;
          if (!e.isNull) c.constraints += " DEFAULT (" + Into(e, &column, &owner) + ")";
        } else if (AcceptWord("NOT")) {
          ExpectWord("NULL");
          c.constraints += " NOT NULL";
        } else if (AcceptWord("NULL")) {
        } else if (AcceptWord("PRIMARY")) {
          ExpectWord("KEY");
          c.constraints += " PRIMARY KEY";
          c.primaryKey = true;
        } else if (AcceptWord("UNIQUE")) {
          c.constraints += " UNIQUE";
        } else if (AcceptWord("CONSTRAINT")) {
          constraintName = Name();
        } else if (AtWord("REFERENCES")) {
          Unsupported("FOREIGN KEY constraint");
        } else if (AcceptWord("CHECK")) {
          c.constraints += " " + check(constraintName);
        } else {
          break;
        }
      }
      columns.push_back(std::move(c));
    }
    if (!AcceptOp(",")) break;
  }
  ExpectOp(")");
  if (onCommit) {
    // A global temporary table keeps its rows for the session, or, by
    // default, for the transaction.
    *onCommit = "DELETE";
    if (AcceptWord("ON")) {
      ExpectWord("COMMIT");
      if (AcceptWord("PRESERVE")) *onCommit = "PRESERVE";
      else ExpectWord("DELETE");
      ExpectWord("ROWS");
    }
  }
  SkipStorage();
  // The one primary key column, when there is exactly one.
  ColumnText* key = nullptr;
  int inlineKeys = 0;
  for (auto& c : columns)
    if (c.primaryKey) {
      key = &c;
      ++inlineKeys;
    }
  if (inlineKeys > 1 || (inlineKeys == 1 && !tableKey.empty())) key = nullptr;
  if (inlineKeys == 0 && tableKey.size() == 1)
    for (auto& c : columns)
      if (strcasecmp(c.name.c_str(), tableKey[0].c_str()) == 0) key = &c;
  std::string defs;
  for (auto& c : columns) {
    bool rowid = &c == key && !c.hasDefault && RowidKeyType(c.type);
    if (rowid && keyColumn && keyType) {
      *keyColumn = c.name;
      *keyType = c.type;
    }
    // SQLite makes a primary key column declared exactly "INTEGER" its rowid.
    std::string def = QuoteIdent(c.name) + " " + (rowid ? "INTEGER" : c.type) + c.constraints;
    defs += (defs.empty() ? "" : ", ") + def;
  }
  for (auto& c : tableConstraints) defs += ", " + c;
  return QuoteIdent(name) + " (" + defs + ")";
}

std::string Parser::SequenceInsert(const std::string& name) {
  // Oracle's defaults: an ascending sequence runs from 1 up to 10^28 - 1, a
  // descending one from -1 down to -(10^27 - 1); it starts at its first
  // value.
  long long inc = 1;
  bool haveStart = false, haveMin = false, haveMax = false;
  double start = 0, minValue = 0, maxValue = 0;
  auto number = [&]() -> long long {
    bool neg = AcceptOp("-");
    if (Cur().kind != Tok::Number) Fail(933, "ORA-00933: SQL command not properly ended");
    long long v = std::atoll(Cur().text.c_str());
    ++p_;
    return neg ? -v : v;
  };
  while (Cur().kind != Tok::End && !AtOp(";")) {
    if (AcceptWord("START")) { ExpectWord("WITH"); start = static_cast<double>(number()); haveStart = true; }
    else if (AcceptWord("INCREMENT")) { ExpectWord("BY"); inc = number(); }
    else if (AcceptWord("MINVALUE")) { minValue = static_cast<double>(number()); haveMin = true; }
    else if (AcceptWord("MAXVALUE")) { maxValue = static_cast<double>(number()); haveMax = true; }
    else if (AcceptWord("CACHE")) number();
    else if (AcceptWord("NOMINVALUE")) haveMin = false;
    else if (AcceptWord("NOMAXVALUE")) haveMax = false;
    else if (AcceptWord("NOCACHE") || AcceptWord("NOCYCLE") || AcceptWord("ORDER") || AcceptWord("NOORDER")) {}
    else if (AtWord("CYCLE")) Unsupported("CYCLE sequence");
    else Fail(933, "ORA-00933: SQL command not properly ended");
  }
  if (inc == 0) Fail(4002, "ORA-04002: INCREMENT must be a non-zero integer");
  if (!haveMin) minValue = inc > 0 ? 1 : -999999999999999999999999999.0;
  if (!haveMax) maxValue = inc > 0 ? 9999999999999999999999999999.0 : -1;
  if (minValue >= maxValue) Fail(4004, "ORA-04004: MINVALUE must be less than MAXVALUE");
  if (!haveStart) start = inc > 0 ? minValue : maxValue;
  if (start < minValue) Fail(4006, "ORA-04006: START WITH cannot be less than MINVALUE");
  if (start > maxValue) Fail(4008, "ORA-04008: START WITH cannot be more than MAXVALUE");
  char bounds[96];
  std::snprintf(bounds, sizeof bounds, "%.17g, %.17g", minValue, maxValue);
  return "INSERT INTO \"ORA$SEQUENCES\" (NAME, LAST_VALUE, INCREMENT_BY, MIN_VALUE, MAX_VALUE) VALUES (" +
         SqlString(name) + ", " + std::to_string(static_cast<long long>(start) - inc) + ", " + std::to_string(inc) +
         ", " + bounds + ")";
}

std::string Parser::TypeText(const SqlType& t) {
  switch (t.kind) {
    case SqlKind::Integer: return "NUMBER(" + std::to_string(t.precision > 0 ? t.precision : 9) + ",0)";
    case SqlKind::Number:
      if (t.precision > 0)
        return "NUMBER(" + std::to_string(t.precision) + "," + std::to_string(t.scale == kNoScale ? 0 : t.scale) + ")";
      return "NUMBER";
    case SqlKind::Text: return "VARCHAR2(" + std::to_string(t.size > 0 ? t.size : 4000) + ")";
    case SqlKind::Date: return "DATE";
    case SqlKind::Clob: return "CLOB";
    case SqlKind::Blob: return "BLOB";
    default: return "";
  }
}

Translation Parser::Ddl() {
  Translation tr;
  tr.kind = StatementKind::Ddl;
  auto step = [&](std::string sql) {
    Step s;
    s.sql = std::move(sql);
    s.changesCatalog = true;
    tr.steps.push_back(std::move(s));
  };
  if (AcceptWord("CREATE")) {
    bool orReplace = false;
    if (AcceptWord("OR")) { ExpectWord("REPLACE"); orReplace = true; }
    bool temporary = false;
    if (AcceptWord("GLOBAL")) { ExpectWord("TEMPORARY"); temporary = true; }
    if (AcceptWord("TABLE")) {
      std::string name = QualifiedName();
      if (AcceptWord("AS")) Unsupported("CREATE TABLE AS SELECT");
      std::string onCommit, keyColumn, keyType;
      std::string body = CreateTable(name, temporary ? &onCommit : nullptr, &keyColumn, &keyType);
      step("CREATE TABLE " + body);
      if (!keyColumn.empty()) {
        step(kKeyColumnsDdl);
        step(std::string("INSERT OR REPLACE INTO \"") + kKeyColumnsTable + "\" VALUES (" + SqlString(name) + ", " +
             SqlString(keyColumn) + ", " + SqlString(keyType) + ")");
      }
      if (temporary) {
        // The definition is shared; each session reads and writes a copy of
        // its own (see the connection).
        step("INSERT INTO \"ORA$TEMPORARY_TABLES\" (NAME, DELETE_ROWS, DDL) VALUES (" + SqlString(name) + ", " +
             (onCommit == "DELETE" ? "1" : "0") + ", " + SqlString("CREATE TEMP TABLE IF NOT EXISTS " + body) + ")");
      }
    } else if (AcceptWord("SEQUENCE")) {
      step(SequenceInsert(QualifiedName()));
    } else if (AtWord("UNIQUE") || AtWord("INDEX")) {
      bool unique = AcceptWord("UNIQUE");
      ExpectWord("INDEX");
      std::string idx = QualifiedName();
      ExpectWord("ON");
      std::string table = QualifiedName();
      std::string cols = ColumnList();
      SkipStorage();
      std::string sql = std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + QuoteIdent(idx) + " ON " +
                        QuoteIdent(table) + " (" + cols + ")";
      step(sql);
      // Each session's copy of a global temporary table gets the index too.
      const TableDef* t = catalog_.FindTable(table);
      if (t && t->temporary)
        step("UPDATE \"ORA$TEMPORARY_TABLES\" SET DDL = DDL || " +
             SqlString("; " + core::StringReplace(sql, "INDEX ", "INDEX IF NOT EXISTS ", false)) + " WHERE NAME = " + SqlString(table));
    } else if (AcceptWord("VIEW") || (AcceptWord("FORCE") && AcceptWord("VIEW"))) {
      std::string name = QualifiedName();
      std::vector<std::string> names;
      std::string cols;
      if (AcceptOp("(")) {
        for (;;) {
          names.push_back(Name());
          cols += (cols.empty() ? "" : ", ") + QuoteIdent(names.back());
          if (!AcceptOp(",")) break;
        }
        ExpectOp(")");
        cols = " (" + cols + ")";
      }
      ExpectWord("AS");
      auto q = Query(nullptr);
      if (AcceptWord("WITH")) { ExpectWord("READ"); ExpectWord("ONLY"); }
      if (orReplace) step("DROP VIEW IF EXISTS " + QuoteIdent(name));
      step("CREATE VIEW " + QuoteIdent(name) + cols + " AS " + q.sql);
      // SQLite keeps no type for a view's computed columns: record the
      // Oracle types we inferred, so that a date stays a date.
      step("DELETE FROM \"ORA$VIEW_COLUMNS\" WHERE VIEW_NAME = " + SqlString(name));
      if (!q.hasStar) {
        for (size_t i = 0; i < q.columns.size(); ++i) {
          std::string type = TypeText(q.columns[i].type);
          if (type.empty()) continue;
          std::string col = i < names.size() ? names[i] : q.columns[i].name;
          step("INSERT INTO \"ORA$VIEW_COLUMNS\" VALUES (" + SqlString(name) + ", " + SqlString(col) + ", " +
               SqlString(type) + ")");
        }
      }
    } else {
      Unsupported("CREATE " + Cur().text);
    }
  } else if (AcceptWord("DROP")) {
    if (AcceptWord("TABLE")) {
      std::string name = QualifiedName();
      AcceptWord("CASCADE");
      AcceptWord("CONSTRAINTS");
      AcceptWord("PURGE");
      // A global temporary table: the session's copy, the definition and
      // its entry.
      step("DROP TABLE IF EXISTS temp." + QuoteIdent(name));
      step("DROP TABLE main." + QuoteIdent(name));
      step("DELETE FROM \"ORA$TEMPORARY_TABLES\" WHERE NAME = " + SqlString(name));
      step(kKeyColumnsDdl);
      step(std::string("DELETE FROM \"") + kKeyColumnsTable + "\" WHERE TABLE_NAME = " + SqlString(name));
    } else if (AcceptWord("VIEW")) {
      std::string name = QualifiedName();
      step("DROP VIEW " + QuoteIdent(name));
      step("DELETE FROM \"ORA$VIEW_COLUMNS\" WHERE VIEW_NAME = " + SqlString(name));
    } else if (AcceptWord("INDEX")) {
      step("DROP INDEX " + QuoteIdent(QualifiedName()));
    } else if (AcceptWord("SEQUENCE")) {
      step("DELETE FROM \"ORA$SEQUENCES\" WHERE NAME = " + SqlString(QualifiedName()));
    } else {
      Unsupported("DROP " + Cur().text);
    }
  } else if (AcceptWord("TRUNCATE")) {
    ExpectWord("TABLE");
    std::vector<std::string> parts{Name()};
    while (AcceptOp(".")) parts.push_back(Name());
    step("DELETE FROM " + QuoteIdent(ResolveTable(parts)->name));
  } else if (AcceptWord("ALTER")) {
    ExpectWord("TABLE");
    std::string name = QualifiedName();
    const TableDef* t = catalog_.FindTable(name);
    if (t && t->temporary) Unsupported("ALTER TABLE of a global temporary table");
    TableDef owner;  // for the messages of a default's size check
    owner.name = name;
    if (!AcceptWord("ADD")) Unsupported("ALTER TABLE " + Cur().text);
    bool paren = AcceptOp("(");
    for (;;) {
      std::string col = Name();
      std::string type = ColumnTypeText();
      std::string def = QuoteIdent(col) + " " + type;
      ColumnDef column{col, ParseDeclaredType(type), false};
      if (AcceptWord("DEFAULT")) {
        Scope none;
        Expr e = Expression(none);
        if (!e.isNull) def += " DEFAULT (" + Into(e, &column, &owner) + ")";
      }
      if (AcceptWord("NOT")) { ExpectWord("NULL"); def += " NOT NULL"; }
      step("ALTER TABLE main." + QuoteIdent(name) + " ADD COLUMN " + def);
      if (!paren || !AcceptOp(",")) break;
    }
    if (paren) ExpectOp(")");
  } else {
    Unsupported(Cur().text);
  }
  return tr;
}

}  // namespace db::oracle::translator
