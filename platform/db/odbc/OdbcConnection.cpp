// The ODBC backend's Connection (see OdbcDatabase.h).
//
// One statement is one ODBC statement handle: prepared, its parameters bound
// (values straight from the caller's binds; large texts and LOBs as
// data-at-execution, sent in pieces), executed, its rows read whole with
// SQLGetData (long values in pieces), its OUT parameters copied back, freed.
//
// Transactions:
//   autocommit --StartTransaction [AUTOCOMMIT_OFF]--> explicit
//   explicit --Commit [SQLEndTran COMMIT, AUTOCOMMIT_ON] / Rollback [ROLLBACK, ...]--> autocommit
// A COMMIT or ROLLBACK sent as a statement inside an explicit transaction
// ends it the same way, so that the client's state follows the database's.
//
// The test road (translateDialect) runs each statement's translation instead:
// its SQLite steps through the driver, blocks in the dialect's interpreter
// with their statements sent back through here (not logged, as on the
// embedded database), the catalog read from the SQLite database. Steps of
// more than one statement run under a savepoint, as on the embedded
// database, so that a failure undoes exactly that statement.
#include "platform/db/odbc/OdbcSession.h"

namespace db::odbc {

namespace detail {

// Carries statements to an ODBC data source and keeps the client's view of transactions in step
// with the driver's. Execute is the way in: it logs the outermost call, then goes to RunOdbc
// directly or, with translate_ set, through RunTranslated, whose steps and blocks end in RunOdbc
// as well. inTransaction_ mirrors the driver's autocommit setting, and savepoints_ names the
// savepoints still open. The cached translations depend on the catalog in tables_, so
// InvalidateCatalog drops both together.
OdbcConnection::OdbcConnection(const OdbcOptions& o) : translate_(o.translateDialect), log_(o.statementLog) {
  std::vector<Attribute> attrs = ParseConnectionString(o.connectionString);
  // Kept so that Mask can cut the password out of driver messages, including those of a failed
  // connect. PWD wins when both keys are present.
  if (const Attribute* pwd = FindAttribute(attrs, "PWD")) password_ = pwd->value;
  else if (const Attribute* pw = FindAttribute(attrs, "PASSWORD")) password_ = pw->value;
  const Attribute* driver = FindAttribute(attrs, "DRIVER");
  if (!FindAttribute(attrs, "DSN") && !driver && !FindAttribute(attrs, "FILEDSN"))
    throw core::EDatabaseError("The ODBC connection string names no data source (DSN=) nor driver (DRIVER=): \"" +
                               MaskPassword(o.connectionString) + "\"");
  env_ = std::make_unique<Handle>(SQL_HANDLE_ENV, static_cast<SQLHANDLE>(nullptr));
  // ODBC wants the version declared on the environment before a connection handle is allocated
  // from it.
  SQLSetEnvAttr(env_->get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  // A driver value with a slash is a library path, which the list of registered names would not
  // contain.
  if (driver && driver->value.find('/') == std::string::npos) CheckDriverRegistered(driver->value);
  dbc_ = std::make_unique<Handle>(SQL_HANDLE_DBC, env_->get());

  std::string connect = o.connectionString;
  if (translate_) {
    ctx_.user = Upper(o.userName.empty() ? "KORVA" : o.userName);
    // The lambda holds this and lives in ctx_, so it is valid just as long as the connection
    // object stays where it is.
    ctx_.callHost = [this](const std::string& name, std::vector<core::Variant>& args) {
      if (name.find('@') != std::string::npos)
        throw EOracleError(2019, "ORA-02019: connection description for remote database not found");
      const HostFunction* f = HostObjects::Instance().FindFunction(name);
      if (!f) throw EOracleError(904, "ORA-00904: \"" + name + "\": invalid identifier");
      HostCall call{args, *this};
      return (*f)(call);
    };
    // A LoadExt given by the caller is dropped, so that the one attribute left names this library.
    attrs.erase(std::remove_if(attrs.begin(), attrs.end(), [](const Attribute& a) { return SameName(a.key, "LoadExt"); }),
                attrs.end());
    attrs.push_back({"LoadExt", DialectExtensionPath()});
    connect = JoinConnectionString(attrs);
  }
  SQLRETURN rc;
  {
    // The entry point finds ctx_ through this scope, on this thread, and only during the connect.
    // On the native road the scope holds null and the entry point refuses to register anything.
    DialectFunctionsScope scope(translate_ ? &ctx_ : nullptr);
    rc = SQLDriverConnect(dbc_->get(), nullptr, reinterpret_cast<SQLCHAR*>(connect.data()),
                          static_cast<SQLSMALLINT>(connect.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (Ok(rc) && translate_ && !scope.Loaded()) {
      // Disconnected by hand, since a constructor that throws never reaches the class's
      // destructor.
      SQLDisconnect(dbc_->get());
      throw core::EDatabaseError("The ODBC driver did not load the dialect's functions (the test road needs the "
                                 "SQLite ODBC driver, libsqlite3odbc)");
    }
  }
  if (!Ok(rc)) RaiseConnect(o.connectionString);
  connected_ = true;
  if (translate_) {
    user_ = ctx_.user;
  } else if (!o.userName.empty()) {
    user_ = Upper(o.userName);
  } else {
    std::vector<Bind> none;
    // Without a user name in the options the database is asked who is logged in. Going straight to
    // RunOdbc keeps this query out of the statement log.
    StatementResult r = RunOdbc({"SELECT USER FROM DUAL", {}}, none, nullptr);
    if (!r.rows.empty() && !r.rows[0].empty()) user_ = Upper(r.rows[0][0].AsString());
  }
}

OdbcConnection::~OdbcConnection() {
  HostObjects::Instance().ForgetSession(*this);
  if (connected_) {
    // ODBC refuses to disconnect while a transaction is open, so pending work is rolled back
    // first.
    if (inTransaction_) SQLEndTran(SQL_HANDLE_DBC, dbc_->get(), SQL_ROLLBACK);
    SQLDisconnect(dbc_->get());
  }
}

StatementResult OdbcConnection::Execute(const std::string& sql, std::vector<Bind>& binds) {
  // Logged before running, so a statement that fails is in the log too. Statements that a running
  // one sends through here find depth_ above 0 and are not logged.
  if (depth_ == 0) log_.Append(sql, binds);
  ++depth_;
  // Lowers depth_ on every way out, exceptions included; a count left raised would silence the log
  // for the rest of the session.
  struct Depth {
    int& d;
    ~Depth() { --d; }
  } depth{depth_};
  if (translate_) return RunTranslated(sql, binds);
  // Outside an explicit transaction a COMMIT or ROLLBACK is sent to the database like any other
  // statement.
  if (int end = TransactionEnd(sql); end != 0 && inTransaction_) {
    end > 0 ? Commit() : Rollback();
    return {};
  }
  return RunOdbc(PrepareNamed(sql, binds), binds, nullptr);
}

// ODBC has no begin call: with autocommit off, the next statement opens the transaction. The flag
// is set only after the driver accepted the change.
void OdbcConnection::StartTransaction() {
  if (inTransaction_) throw core::EDatabaseError("A transaction is already active");
  Check(SQLSetConnectAttr(dbc_->get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
        *dbc_);
  inTransaction_ = true;
}

// ---- Catalog (the test road) ----
const oracle::TableDef* OdbcConnection::FindTable(const std::string& name) {
  // A name missing from the catalog costs a full reload on each lookup, as misses are not
  // remembered.
  if (!catalogLoaded_) LoadCatalog();
  const oracle::TableDef* t = Lookup(name);
  if (!t) {
    LoadCatalog();  // another session may have created it
    t = Lookup(name);
  }
  return t;
}

void OdbcConnection::CallProcedure(const std::string& name, const std::string& link, std::vector<core::Variant>& args) {
  if (!link.empty())
    throw EOracleError(2019, "ORA-02019: connection description for remote database not found");
  const HostProcedure* proc = HostObjects::Instance().FindProcedure(name);
  if (!proc) throw EOracleError(6550, "ORA-06550: PLS-00201: identifier '" + name + "' must be declared");
  HostCall call{args, *this};
  // Oracle errors and aborts pass through with their own type. Other standard exceptions become an
  // EOracleError with code 0, so that the caller meets a database error.
  try {
    (*proc)(call);
  } catch (const EOracleError&) {
    throw;
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    throw EOracleError(0, e.what());
  }
}

// COMMIT and ROLLBACK inside a block end the session's whole work; the
// client's transaction and the savepoints of the statements still running
// begin again.
void OdbcConnection::EndWork(bool commit) {
  // With autocommit off, SQLEndTran ends the work and the next statement opens a new transaction,
  // so inTransaction_ rightly stays true. Otherwise the transaction was begun by a savepoint in
  // SQL, and SQL has to end it.
  if (inTransaction_) {
    Check(SQLEndTran(SQL_HANDLE_DBC, dbc_->get(), commit ? SQL_COMMIT : SQL_ROLLBACK), *dbc_);
  } else {
    ExecRaw(commit ? "COMMIT" : "ROLLBACK");
  }
  // Ending the transaction removed these savepoints, while the statements that opened them still
  // expect to find them by name.
  for (const auto& sp : savepoints_) ExecRaw("SAVEPOINT " + sp);
}

// 1 for a COMMIT statement, -1 for ROLLBACK, 0 for anything else.
int OdbcConnection::TransactionEnd(const std::string& sql) {
  // The whole text must match: " commit work ; " gives 1, while "ROLLBACK TO A" gives 0 and runs
  // as an ordinary statement.
  std::string t = Upper(core::Trim(sql));
  while (!t.empty() && (t.back() == ';' || std::isspace(static_cast<unsigned char>(t.back())))) t.pop_back();
  if (t == "COMMIT" || t == "COMMIT WORK") return 1;
  if (t == "ROLLBACK" || t == "ROLLBACK WORK") return -1;
  return 0;
}

// The connection is back in autocommit mode as far as the client can tell, whether or not the
// commit succeeded. Does nothing without an explicit transaction.
void OdbcConnection::EndTransaction(SQLSMALLINT how) {
  if (!inTransaction_) return;
  SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_->get(), how);
  std::vector<Diagnostic> failure;
  if (!Ok(rc)) {
    // Read before the next call on this handle, which would replace the diagnostics.
    failure = Diagnostics(SQL_HANDLE_DBC, dbc_->get());
    // A failed commit leaves nothing pending: turning autocommit back on
    // must not commit a part of it.
    SQLEndTran(SQL_HANDLE_DBC, dbc_->get(), SQL_ROLLBACK);
  }
  inTransaction_ = false;
  SQLRETURN on =
      SQLSetConnectAttr(dbc_->get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  // The failed commit or rollback is reported ahead of any trouble in restoring autocommit, as it
  // is what the client has to know.
  if (!failure.empty()) Raise(failure);
  Check(on, *dbc_);
}

// Walks the driver manager's list and compares names without regard to case, so that a missing
// driver is reported by name before a connect is tried. The first call that does not succeed ends
// the walk.
void OdbcConnection::CheckDriverRegistered(const std::string& name) {
  std::vector<std::string> names;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  for (;;) {
    SQLCHAR desc[512];
    SQLCHAR attrs[2048];
    SQLSMALLINT descLen = 0, attrsLen = 0;
    SQLRETURN rc = SQLDrivers(env_->get(), direction, desc, sizeof desc, &descLen, attrs, sizeof attrs, &attrsLen);
    if (!Ok(rc)) break;
    names.emplace_back(reinterpret_cast<char*>(desc));
    direction = SQL_FETCH_NEXT;
  }
  for (const auto& n : names)
    if (core::SameText(n, name)) return;
  throw core::EDatabaseError("The ODBC driver \"" + name +
                             "\" is not registered with odbcinst (\"odbcinst -q -d\" lists the registered drivers)");
}

// Always throws. When the driver's text holds an Oracle code, the error carries that code and
// text; otherwise it has code 0 and quotes the connection string with its password masked.
void OdbcConnection::RaiseConnect(const std::string& connectionString) {
  std::vector<Diagnostic> d = Diagnostics(SQL_HANDLE_DBC, dbc_->get());
  std::string text;
  for (const auto& x : d) text += (text.empty() ? "" : "\n") + x.text;
  int code = OraCodeIn(text);
  if (code != 0) throw EOracleError(code, Mask(OracleText(text)));
  throw EOracleError(0, Mask("Cannot connect to the ODBC data source \"" + MaskPassword(connectionString) +
                             "\": " + (text.empty() ? "no reason given" : OracleText(text))));
}

// The password never leaves in a message, whatever the driver put there.
std::string OdbcConnection::Mask(const std::string& text) const {
  return password_.empty() ? text : core::StringReplace(text, password_, "********");
}

void OdbcConnection::Raise(const std::vector<Diagnostic>& d) {
  if (translate_ && !d.empty()) {
    // SQLite's code 0 means success, so a diagnostic without a native code is passed on as 1,
    // SQLite's general error.
    int rc = d.front().native == 0 ? 1 : static_cast<int>(d.front().native);
    throw sqlite::OracleErrorOf(SqliteMessage(d.front()), rc);
  }
  std::string text;
  for (const auto& x : d) text += (text.empty() ? "" : "\n") + x.text;
  if (text.empty()) text = "ODBC: the driver reported a failure without a message";
  throw EOracleError(OraCodeIn(text), Mask(OracleText(text)));
}

void OdbcConnection::Check(SQLRETURN rc, const Handle& h) {
  // SQL_NO_DATA is no failure: ODBC 3 returns it, for example, for an UPDATE or DELETE that
  // touches no row.
  if (!Ok(rc) && rc != SQL_NO_DATA) Raise(Diagnostics(h.type(), h.get()));
}

// The common end of both roads: prepare, bind, execute, send long values, copy OUT values back,
// then read the rows. tr is null for native statements and for the backend's own; Describe takes
// it for the column types.
StatementResult OdbcConnection::RunOdbc(const OdbcStatement& st, std::vector<Bind>& binds, const oracle::Translation* tr) {
  Handle stmt(SQL_HANDLE_STMT, dbc_->get());
  SQLHSTMT s = stmt.get();
  if (!Ok(SQLPrepare(s, reinterpret_cast<SQLCHAR*>(const_cast<char*>(st.text.c_str())),
                     static_cast<SQLINTEGER>(st.text.size()))))
    Raise(Diagnostics(SQL_HANDLE_STMT, s));
  // Sized once, before binding: the driver keeps the addresses of these buffers until execution,
  // so the vector must not grow in between.
  std::vector<ParamBuffer> params(st.slots.size());
  for (size_t k = 0; k < st.slots.size(); ++k) {
    const Slot& slot = st.slots[k];
    // A negative slot.bind means that no bind belongs to the slot, and BindIn is then given null.
    // ODBC counts parameters from 1, hence k + 1.
    const Bind* bind = slot.bind >= 0 ? &binds[static_cast<size_t>(slot.bind)] : nullptr;
    auto n = static_cast<SQLUSMALLINT>(k + 1);
    if (bind && slot.use != SlotUse::In) BindOut(s, n, *bind, slot.use, params[k]);
    else BindIn(s, n, bind, params[k]);
  }
  SQLRETURN rc = SQLExecute(s);
  // Each SQLParamData call names the next parameter that waits for its data. After the last one it
  // returns the outcome of the execution itself, which is why rc is overwritten here and tested
  // after the loop.
  while (rc == SQL_NEED_DATA) {
    SQLPOINTER token = nullptr;
    rc = SQLParamData(s, &token);
    if (rc != SQL_NEED_DATA) break;
    // The token is the parameter's number counted from 1, not an address: token 1 stands for
    // params[0].
    const ParamBuffer& p = params[reinterpret_cast<uintptr_t>(token) - 1];
    const std::string& bytes = *p.stream;
    for (size_t at = 0; at < bytes.size(); at += kPiece) {
      size_t n = std::min(kPiece, bytes.size() - at);
      if (!Ok(SQLPutData(s, const_cast<char*>(bytes.data() + at), static_cast<SQLLEN>(n))))
        Raise(Diagnostics(SQL_HANDLE_STMT, s));
    }
  }
  if (!Ok(rc) && rc != SQL_NO_DATA) Raise(Diagnostics(SQL_HANDLE_STMT, s));

  for (size_t k = 0; k < st.slots.size(); ++k) {
    const Slot& slot = st.slots[k];
    // Input slots keep the caller's value; only binds that can bring something back are written.
    if (slot.bind < 0 || slot.use == SlotUse::In) continue;
    Bind& b = binds[static_cast<size_t>(slot.bind)];
    b.value = ReadOut(b, params[k]);
  }

  StatementResult result;
  SQLSMALLINT count = 0;
  if (!Ok(SQLNumResultCols(s, &count))) Raise(Diagnostics(SQL_HANDLE_STMT, s));
  // No result columns means that the statement was not a query. Drivers may report -1 for an
  // unknown row count, so only a positive one is taken over.
  if (count <= 0) {
    SQLLEN n = 0;
    if (rc != SQL_NO_DATA && Ok(SQLRowCount(s, &n)) && n > 0) result.rowsAffected = n;
    return result;
  }
  std::vector<Column> cols = Describe(s, count, tr);
  for (;;) {
    SQLRETURN f = SQLFetch(s);
    if (f == SQL_NO_DATA) break;
    if (!Ok(f)) Raise(Diagnostics(SQL_HANDLE_STMT, s));
    std::vector<core::Variant> row;
    row.reserve(cols.size());
    for (size_t i = 0; i < cols.size(); ++i) {
      auto col = static_cast<SQLUSMALLINT>(i + 1);
      row.push_back(translate_ ? ReadTranslated(s, col, cols[i]) : ReadNative(s, col, cols[i]));
    }
    result.rows.push_back(std::move(row));
  }
  // The column descriptions go in before Measure, which rewrites entries of result.columns from
  // the rows already fetched.
  for (const Column& c : cols) result.columns.push_back(c.info);
  if (translate_) Measure(cols, result);
  return result;
}

// Expressions the dialect could not type take the type of what they hold,
// as on the embedded database.
void OdbcConnection::Measure(const std::vector<Column>& cols, StatementResult& r) {
  for (size_t i = 0; i < cols.size(); ++i)
    if (cols[i].measured) MeasureColumn(r.columns[i], r.rows, i);
}

// A statement of the backend's own (savepoints, the catalog), not logged.
StatementResult OdbcConnection::ExecRaw(const std::string& sql, std::vector<Bind> binds) {
  // The names are listed in the order of the binds, so ?1 in the text is the first bind, ?2 the
  // second.
  std::vector<std::string> names;
  for (const auto& b : binds) names.push_back(b.name);
  return RunOdbc(PrepareNumbered(sql, names, binds), binds, nullptr);
}

// Returns shared ownership because the cache can be emptied while a translation is still running,
// as DDL does through InvalidateCatalog. The cache is cleared whole when a new text finds more
// than 2000 entries in it.
std::shared_ptr<const oracle::Translation> OdbcConnection::Translated(const std::string& sql) {
  auto it = translations_.find(sql);
  if (it != translations_.end()) return it->second;
  auto tr = std::make_shared<const oracle::Translation>(oracle::Translate(sql, *this));
  if (translations_.size() > 2000) translations_.clear();
  translations_[sql] = tr;
  return tr;
}

// Values go in with their checks in the SQL text (Step::checkedSql): this
// road checks no bound value before binding.
StatementResult OdbcConnection::RunStep(const oracle::Translation& tr, size_t step, std::vector<Bind>& binds) {
  const oracle::Step& s = tr.steps[step];
  return RunOdbc(PrepareNumbered(s.checkedSql.empty() ? s.sql : s.checkedSql, tr.bindNames, binds), binds, &tr);
}

// Runs a statement by the kind its translation gave it. The local tr keeps the translation alive
// to the end, even if a nested statement empties the cache.
StatementResult OdbcConnection::RunTranslated(const std::string& sql, std::vector<Bind>& binds) {
  std::shared_ptr<const oracle::Translation> tr = Translated(sql);
  StatementResult result;
  switch (tr->kind) {
    case oracle::StatementKind::Commit:
      if (inTransaction_) Commit();
      return result;
    case oracle::StatementKind::Rollback:
      if (inTransaction_) Rollback();
      return result;
    case oracle::StatementKind::NoOp:
      return result;
    case oracle::StatementKind::Session: {
      // Settings are applied to a copy and stored together, so that one refused value leaves the
      // session's settings as they were.
      oracle::Nls nls = ctx_.nls;
      for (const auto& [name, value] : tr->settings) oracle::SetSessionParameter(nls, name, value);
      ctx_.nls = nls;
      return result;
    }
    case oracle::StatementKind::Query:
      // The translation is cached and its ids return on every run, so state left under them by an
      // earlier run is removed first.
      for (int64_t id : tr->stateIds) ctx_.rowStates.erase(id);
      return RunStep(*tr, 0, binds);
    case oracle::StatementKind::Dml:
      for (int64_t id : tr->stateIds) ctx_.rowStates.erase(id);
      return RunStep(*tr, 0, binds);
    case oracle::StatementKind::Block: {
      BlockEngine engine(*this);
      // A failing block is undone as one statement, while earlier work of the client's transaction
      // stays.
      UnderSavepoint([&] { oracle::plsql::Run(*tr->program, engine, binds); });
      return result;
    }
    case oracle::StatementKind::Ddl:
      break;
  }
  if (inTransaction_) Commit();  // Oracle commits before DDL
  try {
    // Opened after the commit above, which would otherwise have removed the savepoint. All steps
    // of the DDL succeed or are undone together.
    UnderSavepoint([&] {
      for (size_t i = 0; i < tr->steps.size(); ++i) RunStep(*tr, i, binds);
    });
  } catch (...) {
    // Dropped after a failure as well, so that nothing read or translated before the attempt is
    // relied on later.
    InvalidateCatalog();
    throw;
  }
  InvalidateCatalog();
  return result;
}

void OdbcConnection::InvalidateCatalog() {
  // Translations were made against the catalog as it stood, so they cannot outlive it.
  translations_.clear();
  catalogLoaded_ = false;
}

// Rebuilds tables_ in three passes: the columns as SQLite declares them, then the rowid keys, then
// the view columns. The later passes correct types set by the first, so their order matters. Only
// names containing a dot are taken, and tables_ is keyed by the name in upper case.
void OdbcConnection::LoadCatalog() {
  tables_.clear();
  StatementResult names =
      ExecRaw("SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name LIKE '%.%'");
  std::map<std::string, std::set<size_t>> integerDeclared;  // columns SQLite calls INTEGER
  for (const auto& row : names.rows) {
    oracle::TableDef t;
    t.name = row[0].AsString();
    Bind b;
    b.name = "T";
    b.value = t.name;
    StatementResult cols = ExecRaw("SELECT name, type, \"notnull\" FROM pragma_table_info(?1)", {b});
    for (const auto& c : cols.rows) {
      oracle::ColumnDef def;
      def.name = c[0].AsString();
      def.type = oracle::ParseDeclaredType(c[1].IsNull() ? "" : c[1].AsString());
      if (!c[1].IsNull() && core::SameText(c[1].AsString(), "INTEGER"))
        integerDeclared[Upper(t.name)].insert(t.columns.size());
      def.notNull = !c[2].IsNull() && c[2].AsString() != "0";
      t.columns.push_back(std::move(def));
    }
    tables_[Upper(t.name)] = std::move(t);
  }
  // The side tables are looked for first, because selecting from one that does not exist would
  // fail the whole load.
  auto exists = [&](const char* table) {
    Bind b;
    b.name = "T";
    b.value = table;
    StatementResult has = ExecRaw("SELECT count(*) FROM sqlite_master WHERE name = ?1", {b});
    return !has.rows.empty() && has.rows[0][0].AsString() != "0";
  };
  // Rowid keys: SQLite knows them as INTEGER.
  if (exists(oracle::kKeyColumnsTable)) {
    StatementResult k = ExecRaw(std::string("SELECT TABLE_NAME, COLUMN_NAME, DECLARED_TYPE FROM \"") +
                                oracle::kKeyColumnsTable + "\"");
    for (const auto& row : k.rows) {
      auto it = tables_.find(Upper(row[0].AsString()));
      // Rows about a table that is not in the catalog are passed over.
      if (it == tables_.end()) continue;
      for (auto& c : it->second.columns)
        if (core::SameText(c.name, row[1].AsString())) {
          c.type = oracle::ParseDeclaredType(row[2].AsString());
          c.rowidKey = true;
        }
    }
  }
  // A view's column SQLite cannot type, or types INTEGER from a rowid key
  // beneath it, takes the Oracle type the view's query gave it.
  if (exists("ORA$VIEW_COLUMNS")) {
    StatementResult v = ExecRaw("SELECT VIEW_NAME, COLUMN_NAME, DECLARED_TYPE FROM \"ORA$VIEW_COLUMNS\"");
    for (const auto& row : v.rows) {
      auto it = tables_.find(Upper(row[0].AsString()));
      if (it == tables_.end()) continue;
      for (size_t i = 0; i < it->second.columns.size(); ++i) {
        auto& c = it->second.columns[i];
        // A view column that SQLite gave some other type keeps it. The index recorded in the first
        // pass tells a declared INTEGER apart after parsing.
        if ((c.type.kind == SqlKind::Unknown || integerDeclared[it->first].count(i)) &&
            core::SameText(c.name, row[1].AsString()))
          c.type = oracle::ParseDeclaredType(row[2].AsString());
      }
    }
  }
  // Set last, so that a first load that throws partway is tried again at the next lookup.
  catalogLoaded_ = true;
}

// The interpreter's link to the session: whatever a block does to the database goes back through
// the connection that runs it.
StatementResult BlockEngine::RunSql(const std::string& sql, std::vector<Bind>& binds) { return c_.RunNested(sql, binds); }
void BlockEngine::CallProcedure(const std::string& name, const std::string& link, std::vector<core::Variant>& args) {
  c_.CallProcedure(name, link, args);
}
// EndWork rather than Commit, since the client's explicit transaction has to remain open after a
// block commits.
void BlockEngine::CommitWork() { c_.EndWork(true); }
void BlockEngine::RollbackWork() { c_.EndWork(false); }
const oracle::Nls& BlockEngine::Settings() const { return c_.SessionNls(); }

}  // namespace detail

using detail::OdbcConnection;

std::shared_ptr<Connection> OpenOdbc(const OdbcOptions& options) { return std::make_shared<OdbcConnection>(options); }

// Copies the text and replaces each password value. "UID=a;PWD=b;DBQ=c" becomes
// "UID=a;PWD=********;DBQ=c".
std::string MaskPassword(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t key = 0;
    // A key counts only at the start or after a separator, so the tail of a longer key such as
    // "XPWD=" is not taken for one.
    if (i == 0 || text[i - 1] == ';' || text[i - 1] == ' ' || text[i - 1] == '"') {
      for (const char* k : {"PWD=", "PASSWORD="})
        if (strncasecmp(text.c_str() + i, k, std::strlen(k)) == 0) key = std::strlen(k);
    }
    if (key == 0) {
      out += text[i++];
      continue;
    }
    out += text.substr(i, key) + "********";
    i += key;
    // A value in braces may contain semicolons, so it is skipped up to the closing brace; without
    // one, the rest of the text is dropped.
    if (i < text.size() && text[i] == '{') {
      size_t close = text.find('}', i);
      i = close == std::string::npos ? text.size() : close + 1;
    }
    while (i < text.size() && text[i] != ';' && text[i] != '"') ++i;
  }
  return out;
}

// Attributes already in dataSource win and params only fill the gaps: "DSN=X;UID=a" with USER
// NAME=b and PASSWORD=c keeps UID=a and gains PWD=c. Parameters that are absent or empty add
// nothing.
std::string ConnectionString(const std::string& dataSource, const core::TStringList& params) {
  std::vector<Attribute> attrs = ParseConnectionString(dataSource);
  bool hasDsn = FindAttribute(attrs, "DSN") || FindAttribute(attrs, "FILEDSN");
  struct From {
    const char* param;
    const char* key;
  };
  static const From kFrom[] = {{"SERVER NAME", "DBQ"}, {"USER NAME", "UID"}, {"PASSWORD", "PWD"}};
  for (const From& f : kFrom) {
    if (hasDsn && std::strcmp(f.key, "DBQ") == 0) continue;  // the data source names its server
    if (FindAttribute(attrs, f.key)) continue;
    int i = params.IndexOfName(f.param);
    if (i < 0) continue;
    std::string value = params.ValueFromIndex(i);
    if (value.empty()) continue;
    attrs.push_back({f.key, value});
  }
  return JoinConnectionString(attrs);
}

}  // namespace db::odbc
