// The embedded session's catalog: the tables and columns the translator
// sees, the session's copies of global temporary tables, database links and
// sequences.
#include "platform/db/sqlite/EmbeddedConnection.h"

namespace db::sqlite::embedded {

// ---- Catalog ----
const oracle::TableDef* EmbeddedConnection::FindTable(const std::string& name) {
  if (!catalogLoaded_) LoadCatalog();
  const oracle::TableDef* t = Lookup(name);
  if (!t) {
    LoadCatalog();  // another session may have created it
    t = Lookup(name);
  }
  return t;
}

bool EmbeddedConnection::LinkExists(const std::string& link) {
  if (links_.count(link)) return true;
  if (!catalogLoaded_) LoadCatalog();
  std::string suffix = "@" + link;
  for (const auto& [name, t] : tables_)
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      return true;
  return false;
}

// Translated, cached and compiled: a block's statements fail on an
// unknown name before the block runs.
oracle::Translation EmbeddedConnection::CheckStatement(const std::string& sql) {
  Entry& e = EntryFor(sql);
  if (!e.untyped) {
    auto c = std::make_unique<Cached>();
    c->tr = oracle::Translate(sql, *this);
    ++counters.translations;
    c->stmts.resize(c->tr.steps.size());
    e.untyped = std::move(c);
  }
  Cached* c = e.untyped.get();
  for (size_t i = 0; i < c->tr.steps.size(); ++i) {
    if (c->stmts[i]) continue;
    c->stmts[i] = Counted(c->tr.steps[i].sql);
  }
  return c->tr;
}

bool EmbeddedConnection::HasColumn(const std::string& table, const std::string& column) {
  Statement s;
  s.Prepare(db_, "SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2");
  sqlite3_bind_text(s.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(s.get(), 2, column.c_str(), -1, SQLITE_TRANSIENT);
  return sqlite3_step(s.get()) == SQLITE_ROW;
}

// Global temporary tables: the definition lives in the database file (the
// catalog reads it there) and in "ORA$TEMPORARY_TABLES"; each session
// reads and writes a TEMP table of the same name, its own, which SQLite
// finds before the shared one. Made at open and after DDL (and when the
// catalog finds one this session does not have yet).
void EmbeddedConnection::EnsureTemporaryTables() {
  std::vector<std::pair<std::string, std::string>> todo;
  {
    Statement s;
    s.Prepare(db_, "SELECT NAME, DELETE_ROWS, DDL FROM \"ORA$TEMPORARY_TABLES\"");
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
      std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
      std::string ddl = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 2));
      if (sqlite3_column_int(s.get(), 1)) deleteRows_.insert(name);
      else deleteRows_.erase(name);
      if (temporaries_[name] != ddl) todo.emplace_back(name, ddl);
    }
  }
  for (const auto& [name, ddl] : todo) {
    Exec(ddl);
    temporaries_[name] = ddl;
  }
}

void EmbeddedConnection::LoadCatalog() {
  tables_.clear();
  std::vector<std::string> names;
  {
    Statement s;
    s.Prepare(db_, "SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name LIKE '%.%'");
    while (sqlite3_step(s.get()) == SQLITE_ROW)
      names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
  }
  std::map<std::string, std::set<size_t>> integerDeclared;  // columns SQLite calls INTEGER
  for (const auto& n : names) {
    oracle::TableDef t;
    t.name = n;
    Statement s;
    s.Prepare(db_, "SELECT name, type, \"notnull\" FROM pragma_table_info(?1)");
    sqlite3_bind_text(s.get(), 1, n.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
      oracle::ColumnDef c;
      c.name = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
      const unsigned char* type = sqlite3_column_text(s.get(), 1);
      c.type = oracle::ParseDeclaredType(type ? reinterpret_cast<const char*>(type) : "");
      if (type && strcasecmp(reinterpret_cast<const char*>(type), "INTEGER") == 0)
        integerDeclared[Upper(n)].insert(t.columns.size());
      c.notNull = sqlite3_column_int(s.get(), 2) != 0;
      t.columns.push_back(std::move(c));
    }
    tables_[Upper(n)] = std::move(t);
  }
  // Rowid keys: SQLite knows them as INTEGER.
  Statement k;
  k.Prepare(db_, (std::string("SELECT TABLE_NAME, COLUMN_NAME, DECLARED_TYPE FROM \"") + oracle::kKeyColumnsTable +
                  "\"").c_str());
  while (sqlite3_step(k.get()) == SQLITE_ROW) {
    auto it = tables_.find(Upper(reinterpret_cast<const char*>(sqlite3_column_text(k.get(), 0))));
    if (it == tables_.end()) continue;
    for (auto& c : it->second.columns)
      if (strcasecmp(c.name.c_str(), reinterpret_cast<const char*>(sqlite3_column_text(k.get(), 1))) == 0) {
        c.type = oracle::ParseDeclaredType(reinterpret_cast<const char*>(sqlite3_column_text(k.get(), 2)));
        c.rowidKey = true;
      }
  }
  // A view's column SQLite cannot type, or types INTEGER from a rowid key
  // beneath it, takes the Oracle type the view's query gave it.
  Statement v;
  v.Prepare(db_, "SELECT VIEW_NAME, COLUMN_NAME, DECLARED_TYPE FROM \"ORA$VIEW_COLUMNS\"");
  while (sqlite3_step(v.get()) == SQLITE_ROW) {
    auto it = tables_.find(Upper(reinterpret_cast<const char*>(sqlite3_column_text(v.get(), 0))));
    if (it == tables_.end()) continue;
    for (size_t i = 0; i < it->second.columns.size(); ++i) {
      auto& c = it->second.columns[i];
      if ((c.type.kind == SqlKind::Unknown || integerDeclared[it->first].count(i)) &&
          strcasecmp(c.name.c_str(), reinterpret_cast<const char*>(sqlite3_column_text(v.get(), 1))) == 0)
        c.type = oracle::ParseDeclaredType(reinterpret_cast<const char*>(sqlite3_column_text(v.get(), 2)));
    }
  }
  Statement g;
  g.Prepare(db_, "SELECT NAME FROM \"ORA$TEMPORARY_TABLES\"");
  bool missing = false;
  while (sqlite3_step(g.get()) == SQLITE_ROW) {
    std::string name = reinterpret_cast<const char*>(sqlite3_column_text(g.get(), 0));
    auto it = tables_.find(Upper(name));
    if (it != tables_.end()) it->second.temporary = true;
    missing = missing || !temporaries_.count(name);
  }
  catalogLoaded_ = true;
  if (missing) EnsureTemporaryTables();
}

// The sequence's next value, kept as the session's CURRVAL. Raises
// ORA-02289 for an unknown sequence, ORA-08004 past its bounds.
double EmbeddedConnection::TakeNextVal(const std::string& sequence) {
  std::string name = Upper(sequence);
  if (!nextval_) {
    nextval_ = std::make_unique<Statement>();
    nextval_->Prepare(db_,
                      "UPDATE \"ORA$SEQUENCES\" SET LAST_VALUE = LAST_VALUE + INCREMENT_BY "
                      "WHERE NAME = ?1 AND LAST_VALUE + INCREMENT_BY BETWEEN MIN_VALUE AND MAX_VALUE "
                      "RETURNING LAST_VALUE");
  }
  sqlite3_stmt* s = nextval_->get();
  sqlite3_reset(s);
  sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
  int rc = sqlite3_step(s);
  if (rc != SQLITE_ROW) {
    std::string msg = rc == SQLITE_DONE ? "ORA-02289: sequence does not exist" : sqlite3_errmsg(db_);
    sqlite3_reset(s);
    if (rc == SQLITE_DONE) {
      Statement bounds;
      bounds.Prepare(db_, "SELECT INCREMENT_BY FROM \"ORA$SEQUENCES\" WHERE NAME = ?1");
      sqlite3_bind_text(bounds.get(), 1, name.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(bounds.get()) == SQLITE_ROW) {
        std::string shortName = name.substr(name.find('.') + 1);
        msg = "ORA-08004: sequence " + shortName.substr(0, shortName.find('@')) + ".NEXTVAL " +
              (sqlite3_column_int64(bounds.get(), 0) > 0 ? "exceeds MAXVALUE" : "goes below MINVALUE") +
              " and cannot be instantiated";
      }
    }
    throw OracleErrorOf(msg, rc);
  }
  sqlite3_int64 v = sqlite3_column_int64(s, 0);
  while (sqlite3_step(s) == SQLITE_ROW) {}
  sqlite3_reset(s);
  ctx_.currval[name] = static_cast<double>(v);
  return static_cast<double>(v);
}

void EmbeddedConnection::NextVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* self = static_cast<EmbeddedConnection*>(sqlite3_user_data(ctx));
  try {
    double v = self->TakeNextVal(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

void EmbeddedConnection::CurrVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* self = static_cast<EmbeddedConnection*>(sqlite3_user_data(ctx));
  std::string name = Upper(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
  auto it = self->ctx_.currval.find(name);
  if (it == self->ctx_.currval.end()) {
    std::string msg = "ORA-08002: sequence " + name + ".CURRVAL is not yet defined in this session";
    sqlite3_result_error(ctx, msg.c_str(), -1);
    return;
  }
  sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(it->second));
}

}  // namespace db::sqlite::embedded
