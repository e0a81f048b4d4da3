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
#include "platform/db/odbc/OdbcDatabase.h"

#include <sql.h>
#include <sqlext.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/core/DateTime.h"
#include "platform/core/Text.h"
#include "platform/db/ColumnMeasure.h"
#include "platform/db/HostObjects.h"
#include "platform/db/Names.h"
#include "platform/db/StatementLog.h"
#include "platform/db/odbc/DialectFunctions.h"
#include "platform/db/odbc/OdbcText.h"
#include "platform/db/oracle/Plsql.h"
#include "platform/db/oracle/Translator.h"
#include "platform/db/sqlite/SqliteErrors.h"

namespace db::odbc {

namespace {

using oracle::SqlKind;

// Pieces in which long values travel, both ways.
constexpr size_t kPiece = 64 * 1024;
// Texts longer than this (bytes) go as a CLOB parameter, binary values
// longer than kLongBytes as a BLOB: Oracle's VARCHAR2 and RAW limits in SQL.
constexpr size_t kLongText = 4000;
constexpr size_t kLongBytes = 2000;
// Room for an OUT text or binary value: PL/SQL's VARCHAR2 and RAW limit.
constexpr size_t kOutBytes = 32767;

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool Ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// An ODBC handle, freed with its owner.
class Handle {
public:
  Handle() = default;
  Handle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
    if (!Ok(SQLAllocHandle(type, parent, &h_))) {
      h_ = SQL_NULL_HANDLE;
      throw core::EDatabaseError("ODBC: cannot allocate a handle (is unixODBC installed?)");
    }
  }
  ~Handle() {
    if (h_ != SQL_NULL_HANDLE) SQLFreeHandle(type_, h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  SQLHANDLE get() const { return h_; }
  SQLSMALLINT type() const { return type_; }

private:
  SQLSMALLINT type_ = 0;
  SQLHANDLE h_ = SQL_NULL_HANDLE;
};

struct Diagnostic {
  std::string state;
  SQLINTEGER native = 0;
  std::string text;
};

std::vector<Diagnostic> Diagnostics(SQLSMALLINT type, SQLHANDLE h) {
  std::vector<Diagnostic> out;
  for (SQLSMALLINT i = 1;; ++i) {
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    std::vector<SQLCHAR> text(1024);
    SQLRETURN rc = SQLGetDiagRec(type, h, i, state, &native, text.data(), static_cast<SQLSMALLINT>(text.size()), &len);
    if (rc == SQL_SUCCESS_WITH_INFO && len >= static_cast<SQLSMALLINT>(text.size())) {
      text.resize(static_cast<size_t>(len) + 1);
      rc = SQLGetDiagRec(type, h, i, state, &native, text.data(), static_cast<SQLSMALLINT>(text.size()), &len);
    }
    if (!Ok(rc)) break;
    out.push_back({reinterpret_cast<char*>(state), native, reinterpret_cast<char*>(text.data())});
  }
  return out;
}

// SQLite's own message inside the SQLite driver's diagnostic:
// "[SQLite]no such table: X (1)" -> "no such table: X".
std::string SqliteMessage(const Diagnostic& d) {
  std::string t = d.text;
  while (!t.empty() && t.front() == '[') {
    size_t close = t.find(']');
    if (close == std::string::npos) break;
    t.erase(0, close + 1);
  }
  std::string tail = " (" + std::to_string(d.native) + ")";
  if (t.size() > tail.size() && t.compare(t.size() - tail.size(), tail.size(), tail) == 0)
    t.erase(t.size() - tail.size());
  return t;
}

void FromTimestamp(const SQL_TIMESTAMP_STRUCT& ts, core::Variant& out) {
  core::TDateTime date = 0, time = 0;
  if (!core::TryEncodeDate(ts.year, ts.month, ts.day, date) ||
      !core::TryEncodeTime(ts.hour, ts.minute, ts.second, static_cast<int>(ts.fraction / 1000000), time))
    throw core::EDatabaseError("The database returned an invalid date (" + std::to_string(ts.year) + "-" +
                               std::to_string(ts.month) + "-" + std::to_string(ts.day) + ")");
  // Before 1899-12-30 the time counts away from zero, as TDateTime does.
  out = core::Variant::FromDate(date >= 0 ? date + time : date - time);
}

// DATE keeps seconds: the time is rounded to the nearest one.
SQL_TIMESTAMP_STRUCT ToTimestamp(core::TDateTime value) {
  double day = std::trunc(value);
  long long seconds = std::llround(std::fabs(value - day) * 86400.0);
  if (seconds >= 86400) {
    seconds -= 86400;
    day += 1;
  }
  core::DateParts d = core::DecodeDate(day);
  SQL_TIMESTAMP_STRUCT ts{};
  ts.year = static_cast<SQLSMALLINT>(d.year);
  ts.month = static_cast<SQLUSMALLINT>(d.month);
  ts.day = static_cast<SQLUSMALLINT>(d.day);
  ts.hour = static_cast<SQLUSMALLINT>(seconds / 3600);
  ts.minute = static_cast<SQLUSMALLINT>(seconds / 60 % 60);
  ts.second = static_cast<SQLUSMALLINT>(seconds % 60);
  return ts;
}

bool IsBinaryType(SQLSMALLINT t) { return t == SQL_BINARY || t == SQL_VARBINARY || t == SQL_LONGVARBINARY; }
bool IsNumberType(SQLSMALLINT t) {
  return t == SQL_DECIMAL || t == SQL_NUMERIC || t == SQL_INTEGER || t == SQL_SMALLINT || t == SQL_TINYINT ||
         t == SQL_BIGINT || t == SQL_FLOAT || t == SQL_REAL || t == SQL_DOUBLE || t == SQL_BIT;
}
bool IsDateType(SQLSMALLINT t) {
  return t == SQL_TYPE_DATE || t == SQL_TYPE_TIMESTAMP || t == SQL_TYPE_TIME || t == SQL_DATE || t == SQL_TIMESTAMP ||
         t == SQL_TIME;
}

// The dataset layer's type of a column the database describes.
void DescribeNative(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits, ColumnInfo& info) {
  switch (sqlType) {
    case SQL_CHAR: case SQL_VARCHAR: case SQL_WCHAR: case SQL_WVARCHAR:
      info.type = TFieldType::ftString;
      info.size = static_cast<int>(size);
      return;
    case SQL_LONGVARCHAR: case SQL_WLONGVARCHAR:
      info.type = TFieldType::ftMemo;
      return;
    case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY:
      info.type = TFieldType::ftBlob;
      return;
    case SQL_DECIMAL: case SQL_NUMERIC:
      info.precision = static_cast<int>(size);
      info.scale = digits < 0 ? 0 : digits;
      // NUMBER(p) up to 9 digits is an integer field, as on the embedded database.
      info.type = digits == 0 && size > 0 && size <= 9 ? TFieldType::ftInteger : TFieldType::ftFloat;
      return;
    case SQL_INTEGER: case SQL_SMALLINT: case SQL_TINYINT:
      info.type = TFieldType::ftInteger;
      return;
    case SQL_BIGINT:
      info.type = TFieldType::ftLargeint;
      return;
    case SQL_FLOAT: case SQL_REAL: case SQL_DOUBLE:
      info.type = TFieldType::ftFloat;
      return;
    case SQL_BIT:
      info.type = TFieldType::ftBoolean;
      return;
    default:
      if (IsDateType(sqlType)) {
        info.type = TFieldType::ftDateTime;
        return;
      }
      info.type = TFieldType::ftString;
      info.size = static_cast<int>(size);
      return;
  }
}

// What an ODBC parameter reads from or writes to, kept until the statement
// has run.
struct ParamBuffer {
  SQLBIGINT i = 0;
  double d = 0;
  SQL_TIMESTAMP_STRUCT ts{};
  std::string text;        // bytes sent or room for an OUT value
  const std::string* stream = nullptr;  // sent in pieces at execution
  SQLLEN ind = 0;
  SQLSMALLINT cType = SQL_C_CHAR;
};

class OdbcConnection;

// The dialect interpreter's view of the test road.
class BlockEngine : public oracle::plsql::Engine {
public:
  explicit BlockEngine(OdbcConnection& c) : c_(c) {}
  StatementResult RunSql(const std::string& sql, std::vector<Bind>& binds) override;
  void CallProcedure(const std::string& name, const std::string& link, std::vector<core::Variant>& args) override;
  void CommitWork() override;
  void RollbackWork() override;
  const oracle::Nls& Settings() const override;

private:
  OdbcConnection& c_;
};

class OdbcConnection final : public Connection, public oracle::Catalog {
public:
  explicit OdbcConnection(const OdbcOptions& o) : translate_(o.translateDialect), log_(o.statementLog) {
    std::vector<Attribute> attrs = ParseConnectionString(o.connectionString);
    if (const Attribute* pwd = FindAttribute(attrs, "PWD")) password_ = pwd->value;
    else if (const Attribute* pw = FindAttribute(attrs, "PASSWORD")) password_ = pw->value;
    const Attribute* driver = FindAttribute(attrs, "DRIVER");
    if (!FindAttribute(attrs, "DSN") && !driver && !FindAttribute(attrs, "FILEDSN"))
      throw core::EDatabaseError("The ODBC connection string names no data source (DSN=) nor driver (DRIVER=): \"" +
                                 MaskPassword(o.connectionString) + "\"");
    env_ = std::make_unique<Handle>(SQL_HANDLE_ENV, static_cast<SQLHANDLE>(nullptr));
    SQLSetEnvAttr(env_->get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (driver && driver->value.find('/') == std::string::npos) CheckDriverRegistered(driver->value);
    dbc_ = std::make_unique<Handle>(SQL_HANDLE_DBC, env_->get());

    std::string connect = o.connectionString;
    if (translate_) {
      ctx_.user = Upper(o.userName.empty() ? "KORVA" : o.userName);
      ctx_.callHost = [this](const std::string& name, std::vector<core::Variant>& args) {
        if (name.find('@') != std::string::npos)
          throw EOracleError(2019, "ORA-02019: connection description for remote database not found");
        const HostFunction* f = HostObjects::Instance().FindFunction(name);
        if (!f) throw EOracleError(904, "ORA-00904: \"" + name + "\": invalid identifier");
        HostCall call{args, *this};
        return (*f)(call);
      };
      attrs.erase(std::remove_if(attrs.begin(), attrs.end(), [](const Attribute& a) { return SameName(a.key, "LoadExt"); }),
                  attrs.end());
      attrs.push_back({"LoadExt", DialectExtensionPath()});
      connect = JoinConnectionString(attrs);
    }
    SQLRETURN rc;
    {
      DialectFunctionsScope scope(translate_ ? &ctx_ : nullptr);
      rc = SQLDriverConnect(dbc_->get(), nullptr, reinterpret_cast<SQLCHAR*>(connect.data()),
                            static_cast<SQLSMALLINT>(connect.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
      if (Ok(rc) && translate_ && !scope.Loaded()) {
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
      StatementResult r = RunOdbc({"SELECT USER FROM DUAL", {}}, none, nullptr);
      if (!r.rows.empty() && !r.rows[0].empty()) user_ = Upper(r.rows[0][0].AsString());
    }
  }

  ~OdbcConnection() override {
    HostObjects::Instance().ForgetSession(*this);
    if (connected_) {
      if (inTransaction_) SQLEndTran(SQL_HANDLE_DBC, dbc_->get(), SQL_ROLLBACK);
      SQLDisconnect(dbc_->get());
    }
  }

  // ---- Connection ----
  using Connection::Execute;
  StatementResult Execute(const std::string& sql, std::vector<Bind>& binds) override {
    if (depth_ == 0) log_.Append(sql, binds);
    ++depth_;
    struct Depth {
      int& d;
      ~Depth() { --d; }
    } depth{depth_};
    if (translate_) return RunTranslated(sql, binds);
    if (int end = TransactionEnd(sql); end != 0 && inTransaction_) {
      end > 0 ? Commit() : Rollback();
      return {};
    }
    return RunOdbc(PrepareNamed(sql, binds), binds, nullptr);
  }

  void StartTransaction() override {
    if (inTransaction_) throw core::EDatabaseError("A transaction is already active");
    Check(SQLSetConnectAttr(dbc_->get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
          *dbc_);
    inTransaction_ = true;
  }

  void Commit() override { EndTransaction(SQL_COMMIT); }
  void Rollback() override { EndTransaction(SQL_ROLLBACK); }
  bool InTransaction() const override { return inTransaction_; }
  std::string UserName() const override { return user_; }
  const std::vector<LogEntry>& StatementLog() const override { return log_.Entries(); }
  void ClearStatementLog() override { log_.Clear(); }

  // ---- Catalog (the test road) ----
  const oracle::TableDef* FindTable(const std::string& name) override {
    if (!catalogLoaded_) LoadCatalog();
    const oracle::TableDef* t = Lookup(name);
    if (!t) {
      LoadCatalog();  // another session may have created it
      t = Lookup(name);
    }
    return t;
  }
  bool IsHostFunction(const std::string& n) const override { return HostObjects::Instance().FindFunction(n) != nullptr; }
  bool IsHostProcedure(const std::string& n) const override { return HostObjects::Instance().FindProcedure(n) != nullptr; }
  std::string DefaultSchema() const override { return ctx_.user; }
  bool LinkExists(const std::string&) override { return false; }

  // ---- The test road's block engine ----
  StatementResult RunNested(const std::string& sql, std::vector<Bind>& binds) { return RunTranslated(sql, binds); }
  const oracle::Nls& SessionNls() const { return ctx_.nls; }

  void CallProcedure(const std::string& name, const std::string& link, std::vector<core::Variant>& args) {
    if (!link.empty())
      throw EOracleError(2019, "ORA-02019: connection description for remote database not found");
    const HostProcedure* proc = HostObjects::Instance().FindProcedure(name);
    if (!proc) throw EOracleError(6550, "ORA-06550: PLS-00201: identifier '" + name + "' must be declared");
    HostCall call{args, *this};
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
  void EndWork(bool commit) {
    if (inTransaction_) {
      Check(SQLEndTran(SQL_HANDLE_DBC, dbc_->get(), commit ? SQL_COMMIT : SQL_ROLLBACK), *dbc_);
    } else {
      ExecRaw(commit ? "COMMIT" : "ROLLBACK");
    }
    for (const auto& sp : savepoints_) ExecRaw("SAVEPOINT " + sp);
  }

private:
  // 1 for a COMMIT statement, -1 for ROLLBACK, 0 for anything else.
  static int TransactionEnd(const std::string& sql) {
    std::string t = Upper(core::Trim(sql));
    while (!t.empty() && (t.back() == ';' || std::isspace(static_cast<unsigned char>(t.back())))) t.pop_back();
    if (t == "COMMIT" || t == "COMMIT WORK") return 1;
    if (t == "ROLLBACK" || t == "ROLLBACK WORK") return -1;
    return 0;
  }

  void EndTransaction(SQLSMALLINT how) {
    if (!inTransaction_) return;
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_->get(), how);
    std::vector<Diagnostic> failure;
    if (!Ok(rc)) {
      failure = Diagnostics(SQL_HANDLE_DBC, dbc_->get());
      // A failed commit leaves nothing pending: turning autocommit back on
      // must not commit a part of it.
      SQLEndTran(SQL_HANDLE_DBC, dbc_->get(), SQL_ROLLBACK);
    }
    inTransaction_ = false;
    SQLRETURN on =
        SQLSetConnectAttr(dbc_->get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    if (!failure.empty()) Raise(failure);
    Check(on, *dbc_);
  }

  void CheckDriverRegistered(const std::string& name) {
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

  [[noreturn]] void RaiseConnect(const std::string& connectionString) {
    std::vector<Diagnostic> d = Diagnostics(SQL_HANDLE_DBC, dbc_->get());
    std::string text;
    for (const auto& x : d) text += (text.empty() ? "" : "\n") + x.text;
    int code = OraCodeIn(text);
    if (code != 0) throw EOracleError(code, Mask(OracleText(text)));
    throw EOracleError(0, Mask("Cannot connect to the ODBC data source \"" + MaskPassword(connectionString) +
                               "\": " + (text.empty() ? "no reason given" : OracleText(text))));
  }

  // The password never leaves in a message, whatever the driver put there.
  std::string Mask(const std::string& text) const {
    return password_.empty() ? text : core::StringReplace(text, password_, "********");
  }

  [[noreturn]] void Raise(const std::vector<Diagnostic>& d) {
    if (translate_ && !d.empty()) {
      int rc = d.front().native == 0 ? 1 : static_cast<int>(d.front().native);
      throw sqlite::OracleErrorOf(SqliteMessage(d.front()), rc);
    }
    std::string text;
    for (const auto& x : d) text += (text.empty() ? "" : "\n") + x.text;
    if (text.empty()) text = "ODBC: the driver reported a failure without a message";
    throw EOracleError(OraCodeIn(text), Mask(OracleText(text)));
  }

  void Check(SQLRETURN rc, const Handle& h) {
    if (!Ok(rc) && rc != SQL_NO_DATA) Raise(Diagnostics(h.type(), h.get()));
  }

  // ---- Running one ODBC statement ----

  // The backend stores a value exactly or refuses it.
  [[noreturn]] static void Unstorable(const Bind& bind, const std::string& what) {
    throw core::EDatabaseError("The value of the parameter '" + bind.name + "' " + what +
                               ", which the database cannot store");
  }

  void BindIn(SQLHSTMT s, SQLUSMALLINT n, const Bind* bind, ParamBuffer& p) {
    const core::Variant* v = bind ? &bind->value : nullptr;
    ValueClass cls = bind ? ClassOf(*bind) : ValueClass::Text;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN size = 1;
    SQLSMALLINT digits = 0;
    SQLPOINTER data = p.text.data();
    SQLLEN capacity = 0;
    auto null = [&] {
      p.ind = SQL_NULL_DATA;
      switch (cls) {
        case ValueClass::Integer: p.cType = SQL_C_SBIGINT; sqlType = SQL_BIGINT; data = &p.i; break;
        case ValueClass::Float: p.cType = SQL_C_DOUBLE; sqlType = SQL_DOUBLE; data = &p.d; break;
        case ValueClass::Date:
          if (translate_) {
            p.cType = SQL_C_DOUBLE; sqlType = SQL_DOUBLE; data = &p.d;
          } else {
            p.cType = SQL_C_TYPE_TIMESTAMP; sqlType = SQL_TYPE_TIMESTAMP; size = 19; data = &p.ts;
          }
          break;
        case ValueClass::Blob: p.cType = SQL_C_BINARY; sqlType = SQL_VARBINARY; break;
        default: p.cType = SQL_C_CHAR; sqlType = SQL_VARCHAR; break;
      }
    };
    auto stream = [&](const std::string& bytes, bool binary) {
      p.stream = &bytes;
      p.cType = binary ? SQL_C_BINARY : SQL_C_CHAR;
      sqlType = binary ? SQL_LONGVARBINARY : SQL_LONGVARCHAR;
      size = bytes.size();
      p.ind = SQL_LEN_DATA_AT_EXEC(static_cast<SQLLEN>(bytes.size()));
      data = reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(n));  // the token SQLParamData gives back
    };
    if (!v || v->IsNullOrEmpty()) {
      null();
    } else {
      switch (v->VarType()) {
        case core::varBoolean: case core::varSmallint: case core::varInteger: case core::varShortInt:
        case core::varByte: case core::varWord: case core::varLongWord: case core::varInt64:
          p.i = v->AsInt64();
          p.cType = SQL_C_SBIGINT; sqlType = SQL_BIGINT; data = &p.i;
          break;
        case core::varDouble: case core::varSingle: case core::varCurrency:
          p.d = v->AsFloat();
          if (std::isnan(p.d)) Unstorable(*bind, "is not a number (NaN)");  // a driver would store NULL
          p.cType = SQL_C_DOUBLE; sqlType = SQL_DOUBLE; data = &p.d;
          break;
        case core::varDate:
          if (translate_) {
            p.d = v->AsFloat();
            p.cType = SQL_C_DOUBLE; sqlType = SQL_DOUBLE; data = &p.d;
          } else {
            p.ts = ToTimestamp(v->AsFloat());
            p.cType = SQL_C_TYPE_TIMESTAMP; sqlType = SQL_TYPE_TIMESTAMP; size = 19; data = &p.ts;
          }
          break;
        case core::varBytes: {
          const std::string& bytes = v->RawText();
          if (bytes.empty()) {
            null();
          } else if (cls == ValueClass::Blob || bytes.size() > kLongBytes) {
            stream(bytes, true);
          } else {
            p.cType = SQL_C_BINARY; sqlType = SQL_VARBINARY; size = bytes.size();
            data = const_cast<char*>(bytes.data());
            p.ind = static_cast<SQLLEN>(bytes.size());
          }
          break;
        }
        default: {
          const std::string& text = v->RawText();
          // A driver ends a text at its first NUL.
          if (text.find('\0') != std::string::npos) Unstorable(*bind, "holds a NUL character");
          std::string decimal;
          if (text.empty()) {  // Oracle: '' is NULL
            null();
          } else if (!translate_ && (cls == ValueClass::Integer || cls == ValueClass::Float) &&
                     IsDecimalText(text, decimal)) {
            // A NUMBER beyond 64 bits travels as its exact digits.
            p.text = decimal;
            size_t point = decimal.find('.');
            digits = point == std::string::npos ? 0 : static_cast<SQLSMALLINT>(decimal.size() - point - 1);
            p.cType = SQL_C_CHAR; sqlType = SQL_DECIMAL;
            size = std::max<SQLULEN>(1, decimal.size());
            data = p.text.data();
            p.ind = static_cast<SQLLEN>(p.text.size());
          } else if (cls == ValueClass::Clob || cls == ValueClass::Blob || text.size() > kLongText) {
            stream(text, cls == ValueClass::Blob);
          } else {
            p.cType = SQL_C_CHAR; sqlType = SQL_VARCHAR; size = text.size();
            data = const_cast<char*>(text.data());
            p.ind = static_cast<SQLLEN>(text.size());
          }
          break;
        }
      }
    }
    SQLRETURN rc = SQLBindParameter(s, n, SQL_PARAM_INPUT, p.cType, sqlType, size, digits, data, capacity, &p.ind);
    if (!Ok(rc)) Raise(Diagnostics(SQL_HANDLE_STMT, s));
  }

  // An OUT or IN OUT parameter: room for the value, typed from the bind.
  void BindOut(SQLHSTMT s, SQLUSMALLINT n, const Bind& bind, SlotUse use, ParamBuffer& p) {
    ValueClass cls = ClassOf(bind);
    bool in = use == SlotUse::InOut && !bind.value.IsNullOrEmpty();
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN size = 0;
    SQLPOINTER data = nullptr;
    SQLLEN capacity = 0;
    p.ind = SQL_NULL_DATA;
    switch (cls) {
      case ValueClass::Integer:
        p.cType = SQL_C_SBIGINT; sqlType = SQL_BIGINT; data = &p.i;
        if (in) { p.i = bind.value.AsInt64(); p.ind = 0; }
        break;
      case ValueClass::Float:
        p.cType = SQL_C_DOUBLE; sqlType = SQL_DOUBLE; data = &p.d;
        if (in) { p.d = bind.value.AsFloat(); p.ind = 0; }
        if (in && std::isnan(p.d)) Unstorable(bind, "is not a number (NaN)");
        break;
      case ValueClass::Date:
        p.cType = SQL_C_TYPE_TIMESTAMP; sqlType = SQL_TYPE_TIMESTAMP; size = 19; data = &p.ts;
        if (in) { p.ts = ToTimestamp(bind.value.AsDateTime()); p.ind = 0; }
        break;
      default: {
        bool binary = cls == ValueClass::Blob;
        p.cType = binary ? SQL_C_BINARY : SQL_C_CHAR;
        sqlType = binary ? SQL_VARBINARY : (cls == ValueClass::Clob ? SQL_LONGVARCHAR : SQL_VARCHAR);
        std::string value = in ? (binary ? bind.value.RawText() : bind.value.AsString()) : std::string();
        if (!binary && value.find('\0') != std::string::npos) Unstorable(bind, "holds a NUL character");
        if (value.size() > kOutBytes)
          throw core::EDatabaseError("The value of the IN OUT parameter '" + bind.name + "' is longer than " +
                                     std::to_string(kOutBytes) + " bytes");
        p.text.assign(kOutBytes + 1, '\0');
        std::memcpy(p.text.data(), value.data(), value.size());
        if (in && !value.empty()) p.ind = static_cast<SQLLEN>(value.size());
        size = kOutBytes;
        data = p.text.data();
        capacity = static_cast<SQLLEN>(binary ? kOutBytes : kOutBytes + 1);
        break;
      }
    }
    SQLSMALLINT io = use == SlotUse::InOut ? SQL_PARAM_INPUT_OUTPUT : SQL_PARAM_OUTPUT;
    SQLRETURN rc = SQLBindParameter(s, n, io, p.cType, sqlType, size, 0, data, capacity, &p.ind);
    if (!Ok(rc)) Raise(Diagnostics(SQL_HANDLE_STMT, s));
  }

  core::Variant ReadOut(const Bind& bind, const ParamBuffer& p) {
    if (p.ind == SQL_NULL_DATA) return core::Variant::Null();
    switch (p.cType) {
      case SQL_C_SBIGINT:
        if (p.i >= INT32_MIN && p.i <= INT32_MAX) return core::Variant(static_cast<int>(p.i));
        return core::Variant(static_cast<int64_t>(p.i));
      case SQL_C_DOUBLE: return core::Variant(p.d);
      case SQL_C_TYPE_TIMESTAMP: {
        core::Variant v;
        FromTimestamp(p.ts, v);
        return v;
      }
      default: {
        if (p.ind == SQL_NO_TOTAL || p.ind > static_cast<SQLLEN>(kOutBytes))
          throw core::EDatabaseError("The value of the OUT parameter '" + bind.name + "' is longer than " +
                                     std::to_string(kOutBytes) + " bytes");
        std::string value(p.text.data(), static_cast<size_t>(p.ind));
        return p.cType == SQL_C_BINARY ? core::Variant::FromBytes(std::move(value)) : core::Variant(std::move(value));
      }
    }
  }

  // Reads a long value in pieces; false for NULL.
  bool GetPieces(SQLHSTMT s, SQLUSMALLINT col, SQLSMALLINT cType, std::string& out) {
    out.clear();
    piece_.resize(kPiece);
    const size_t room = cType == SQL_C_CHAR ? kPiece - 1 : kPiece;
    for (;;) {
      SQLLEN ind = 0;
      SQLRETURN rc = SQLGetData(s, col, cType, piece_.data(), static_cast<SQLLEN>(piece_.size()), &ind);
      if (rc == SQL_NO_DATA) break;
      if (!Ok(rc)) Raise(Diagnostics(SQL_HANDLE_STMT, s));
      if (ind == SQL_NULL_DATA) return false;
      bool more = ind == SQL_NO_TOTAL || ind > static_cast<SQLLEN>(room);
      out.append(piece_.data(), more ? room : static_cast<size_t>(ind));
      if (!more) break;
    }
    return true;
  }

  struct Column {
    ColumnInfo info;
    SQLSMALLINT sqlType = 0;
    SqlKind kind = SqlKind::Unknown;  // the test road: the dialect's type
    bool measured = false;            // the test road: typed from the values read
  };

  core::Variant ReadNative(SQLHSTMT s, SQLUSMALLINT col, const Column& c) {
    std::string text;
    if (IsDateType(c.sqlType)) {
      SQL_TIMESTAMP_STRUCT ts{};
      SQLLEN ind = 0;
      SQLRETURN rc = SQLGetData(s, col, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind);
      if (!Ok(rc)) Raise(Diagnostics(SQL_HANDLE_STMT, s));
      if (ind == SQL_NULL_DATA) return core::Variant::Null();
      core::Variant v;
      FromTimestamp(ts, v);
      return v;
    }
    if (IsBinaryType(c.sqlType)) {
      if (!GetPieces(s, col, SQL_C_BINARY, text)) return core::Variant::Null();
      return core::Variant::FromBytes(std::move(text));
    }
    if (!GetPieces(s, col, SQL_C_CHAR, text)) return core::Variant::Null();
    if (IsNumberType(c.sqlType)) return NumberFromText(text, c.info.type);
    return core::Variant(std::move(text));
  }

  // The test road reads values as the embedded database gives them for the
  // dialect's type of the column.
  core::Variant ReadTranslated(SQLHSTMT s, SQLUSMALLINT col, const Column& c) {
    std::string text;
    if (c.kind == SqlKind::Blob || (c.kind == SqlKind::Unknown && IsBinaryType(c.sqlType))) {
      if (!GetPieces(s, col, SQL_C_BINARY, text)) return core::Variant::Null();
      return core::Variant::FromBytes(std::move(text));
    }
    if (!GetPieces(s, col, SQL_C_CHAR, text)) return core::Variant::Null();
    std::string plain;
    switch (c.kind) {
      case SqlKind::Date: {
        core::Variant n = NumberFromText(text, TFieldType::ftFloat);
        if (n.IsNumeric()) return core::Variant::FromDate(n.AsFloat());
        double d = 0;
        if (oracle::ImplicitDate(text, ctx_.nls, d)) return core::Variant::FromDate(d);
        return core::Variant(std::move(text));
      }
      case SqlKind::Integer:
        return NumberFromText(text, TFieldType::ftInteger);
      case SqlKind::Number: {
        core::Variant n = NumberFromText(text, TFieldType::ftFloat);
        return n.IsNumeric() ? core::Variant(n.AsFloat()) : n;
      }
      case SqlKind::Unknown:
        if (IsNumberType(c.sqlType)) return NumberFromText(text, TFieldType::ftInteger);
        return core::Variant(std::move(text));
      default:
        return core::Variant(std::move(text));
    }
  }

  std::string ColumnText(SQLHSTMT s, SQLUSMALLINT col, SQLUSMALLINT field) {
    SQLCHAR buf[512] = {0};
    SQLSMALLINT len = 0;
    if (!Ok(SQLColAttribute(s, col, field, buf, sizeof buf, &len, nullptr))) return "";
    return reinterpret_cast<char*>(buf);
  }

  std::vector<Column> Describe(SQLHSTMT s, SQLSMALLINT count, const oracle::Translation* tr) {
    std::vector<Column> cols(static_cast<size_t>(count));
    for (SQLSMALLINT i = 1; i <= count; ++i) {
      Column& c = cols[static_cast<size_t>(i - 1)];
      SQLCHAR name[512] = {0};
      SQLSMALLINT nameLen = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
      SQLULEN size = 0;
      if (!Ok(SQLDescribeCol(s, static_cast<SQLUSMALLINT>(i), name, sizeof name, &nameLen, &c.sqlType, &size, &digits,
                             &nullable)))
        Raise(Diagnostics(SQL_HANDLE_STMT, s));
      c.info.name = reinterpret_cast<char*>(name);
      if (!translate_) {
        DescribeNative(c.sqlType, size, digits, c.info);
        c.info.required = nullable == SQL_NO_NULLS;
        continue;
      }
      // The test road: the dialect's type, as the embedded database finds it.
      oracle::SqlType t;
      if (tr && !tr->hasStar && tr->columns.size() == static_cast<size_t>(count))
        t = tr->columns[static_cast<size_t>(i - 1)].type;
      std::string table = ColumnText(s, static_cast<SQLUSMALLINT>(i), SQL_DESC_BASE_TABLE_NAME);
      std::string origin = ColumnText(s, static_cast<SQLUSMALLINT>(i), SQL_DESC_BASE_COLUMN_NAME);
      if (!table.empty() && !origin.empty()) {
        if (const oracle::TableDef* def = Lookup(table)) {
          if (const oracle::ColumnDef* col = def->Find(origin)) {
            if (t.kind == SqlKind::Unknown) t = col->type;
            c.info.required = col->notNull;
          }
        }
      }
      c.kind = t.kind;
      c.info.type = oracle::FieldTypeOf(t);
      c.info.size = t.kind == SqlKind::Text ? t.size : 0;
      c.info.precision = t.precision;
      c.info.scale = t.scale < 0 ? 0 : t.scale;
      c.measured = t.kind == SqlKind::Unknown || (t.kind == SqlKind::Text && t.size == 0);
    }
    return cols;
  }

  StatementResult RunOdbc(const OdbcStatement& st, std::vector<Bind>& binds, const oracle::Translation* tr) {
    Handle stmt(SQL_HANDLE_STMT, dbc_->get());
    SQLHSTMT s = stmt.get();
    if (!Ok(SQLPrepare(s, reinterpret_cast<SQLCHAR*>(const_cast<char*>(st.text.c_str())),
                       static_cast<SQLINTEGER>(st.text.size()))))
      Raise(Diagnostics(SQL_HANDLE_STMT, s));
    std::vector<ParamBuffer> params(st.slots.size());
    for (size_t k = 0; k < st.slots.size(); ++k) {
      const Slot& slot = st.slots[k];
      const Bind* bind = slot.bind >= 0 ? &binds[static_cast<size_t>(slot.bind)] : nullptr;
      auto n = static_cast<SQLUSMALLINT>(k + 1);
      if (bind && slot.use != SlotUse::In) BindOut(s, n, *bind, slot.use, params[k]);
      else BindIn(s, n, bind, params[k]);
    }
    SQLRETURN rc = SQLExecute(s);
    while (rc == SQL_NEED_DATA) {
      SQLPOINTER token = nullptr;
      rc = SQLParamData(s, &token);
      if (rc != SQL_NEED_DATA) break;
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
      if (slot.bind < 0 || slot.use == SlotUse::In) continue;
      Bind& b = binds[static_cast<size_t>(slot.bind)];
      b.value = ReadOut(b, params[k]);
    }

    StatementResult result;
    SQLSMALLINT count = 0;
    if (!Ok(SQLNumResultCols(s, &count))) Raise(Diagnostics(SQL_HANDLE_STMT, s));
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
    for (const Column& c : cols) result.columns.push_back(c.info);
    if (translate_) Measure(cols, result);
    return result;
  }

  // Expressions the dialect could not type take the type of what they hold,
  // as on the embedded database.
  static void Measure(const std::vector<Column>& cols, StatementResult& r) {
    for (size_t i = 0; i < cols.size(); ++i)
      if (cols[i].measured) MeasureColumn(r.columns[i], r.rows, i);
  }


  // A statement of the backend's own (savepoints, the catalog), not logged.
  StatementResult ExecRaw(const std::string& sql, std::vector<Bind> binds = {}) {
    std::vector<std::string> names;
    for (const auto& b : binds) names.push_back(b.name);
    return RunOdbc(PrepareNumbered(sql, names, binds), binds, nullptr);
  }

  // ---- The test road ----

  std::shared_ptr<const oracle::Translation> Translated(const std::string& sql) {
    auto it = translations_.find(sql);
    if (it != translations_.end()) return it->second;
    auto tr = std::make_shared<const oracle::Translation>(oracle::Translate(sql, *this));
    if (translations_.size() > 2000) translations_.clear();
    translations_[sql] = tr;
    return tr;
  }

  // Values go in with their checks in the SQL text (Step::checkedSql): this
  // road checks no bound value before binding.
  StatementResult RunStep(const oracle::Translation& tr, size_t step, std::vector<Bind>& binds) {
    const oracle::Step& s = tr.steps[step];
    return RunOdbc(PrepareNumbered(s.checkedSql.empty() ? s.sql : s.checkedSql, tr.bindNames, binds), binds, &tr);
  }

  // Runs `body` under a savepoint: a failure undoes exactly what it did.
  template <typename F>
  void UnderSavepoint(F&& body) {
    std::string name = "nf_sp" + std::to_string(savepoints_.size() + 1);
    ExecRaw("SAVEPOINT " + name);
    savepoints_.push_back(name);
    try {
      body();
    } catch (...) {
      savepoints_.pop_back();
      try {
        ExecRaw("ROLLBACK TO " + name);
        ExecRaw("RELEASE " + name);
      } catch (...) {
        // The statement's own error says more than the undo's.
      }
      throw;
    }
    savepoints_.pop_back();
    ExecRaw("RELEASE " + name);
  }

  StatementResult RunTranslated(const std::string& sql, std::vector<Bind>& binds) {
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
        oracle::Nls nls = ctx_.nls;
        for (const auto& [name, value] : tr->settings) oracle::SetSessionParameter(nls, name, value);
        ctx_.nls = nls;
        return result;
      }
      case oracle::StatementKind::Query:
        for (int64_t id : tr->stateIds) ctx_.rowStates.erase(id);
        return RunStep(*tr, 0, binds);
      case oracle::StatementKind::Dml:
        for (int64_t id : tr->stateIds) ctx_.rowStates.erase(id);
        return RunStep(*tr, 0, binds);
      case oracle::StatementKind::Block: {
        BlockEngine engine(*this);
        UnderSavepoint([&] { oracle::plsql::Run(*tr->program, engine, binds); });
        return result;
      }
      case oracle::StatementKind::Ddl:
        break;
    }
    if (inTransaction_) Commit();  // Oracle commits before DDL
    try {
      UnderSavepoint([&] {
        for (size_t i = 0; i < tr->steps.size(); ++i) RunStep(*tr, i, binds);
      });
    } catch (...) {
      InvalidateCatalog();
      throw;
    }
    InvalidateCatalog();
    return result;
  }

  void InvalidateCatalog() {
    translations_.clear();
    catalogLoaded_ = false;
  }

  const oracle::TableDef* Lookup(const std::string& name) const { return oracle::LookupTable(tables_, name); }

  void LoadCatalog() {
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
          if ((c.type.kind == SqlKind::Unknown || integerDeclared[it->first].count(i)) &&
              core::SameText(c.name, row[1].AsString()))
            c.type = oracle::ParseDeclaredType(row[2].AsString());
        }
      }
    }
    catalogLoaded_ = true;
  }

  bool translate_ = false;
  std::unique_ptr<Handle> env_;
  std::unique_ptr<Handle> dbc_;
  bool connected_ = false;
  bool inTransaction_ = false;
  std::string user_;
  std::string password_;
  StatementLogBuffer log_;
  int depth_ = 0;
  std::vector<char> piece_;
  // The test road.
  oracle::SessionContext ctx_;
  bool catalogLoaded_ = false;
  oracle::TableMap tables_;  // by upper-case name
  std::unordered_map<std::string, std::shared_ptr<const oracle::Translation>> translations_;
  std::vector<std::string> savepoints_;  // open savepoints, outermost first
};

StatementResult BlockEngine::RunSql(const std::string& sql, std::vector<Bind>& binds) { return c_.RunNested(sql, binds); }
void BlockEngine::CallProcedure(const std::string& name, const std::string& link, std::vector<core::Variant>& args) {
  c_.CallProcedure(name, link, args);
}
void BlockEngine::CommitWork() { c_.EndWork(true); }
void BlockEngine::RollbackWork() { c_.EndWork(false); }
const oracle::Nls& BlockEngine::Settings() const { return c_.SessionNls(); }

}  // namespace

std::shared_ptr<Connection> OpenOdbc(const OdbcOptions& options) { return std::make_shared<OdbcConnection>(options); }

std::string MaskPassword(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t key = 0;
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
    if (i < text.size() && text[i] == '{') {
      size_t close = text.find('}', i);
      i = close == std::string::npos ? text.size() : close + 1;
    }
    while (i < text.size() && text[i] != ';' && text[i] != '"') ++i;
  }
  return out;
}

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
