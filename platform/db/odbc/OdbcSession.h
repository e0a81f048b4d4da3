// The ODBC backend's session, as its two files share it: OdbcConnection.cpp
// (statements, transactions, the test road's translations and catalog) and
// OdbcValues.cpp (binding the caller's values, reading the rows' and OUT
// parameters' values). Only these files include it.
#pragma once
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

namespace db::odbc::detail {

using oracle::SqlKind;

// Pieces in which long values travel, both ways.
constexpr size_t kPiece = 64 * 1024;
// Texts longer than this (bytes) go as a CLOB parameter, binary values
// longer than kLongBytes as a BLOB: Oracle's VARCHAR2 and RAW limits in SQL.
constexpr size_t kLongText = 4000;
constexpr size_t kLongBytes = 2000;
// Room for an OUT text or binary value: PL/SQL's VARCHAR2 and RAW limit.
constexpr size_t kOutBytes = 32767;

inline std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

inline bool Ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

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

inline std::vector<Diagnostic> Diagnostics(SQLSMALLINT type, SQLHANDLE h) {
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
inline std::string SqliteMessage(const Diagnostic& d) {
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

inline void FromTimestamp(const SQL_TIMESTAMP_STRUCT& ts, core::Variant& out) {
  core::TDateTime date = 0, time = 0;
  if (!core::TryEncodeDate(ts.year, ts.month, ts.day, date) ||
      !core::TryEncodeTime(ts.hour, ts.minute, ts.second, static_cast<int>(ts.fraction / 1000000), time))
    throw core::EDatabaseError("The database returned an invalid date (" + std::to_string(ts.year) + "-" +
                               std::to_string(ts.month) + "-" + std::to_string(ts.day) + ")");
  // Before 1899-12-30 the time counts away from zero, as TDateTime does.
  out = core::Variant::FromDate(date >= 0 ? date + time : date - time);
}

// DATE keeps seconds: the time is rounded to the nearest one.
inline SQL_TIMESTAMP_STRUCT ToTimestamp(core::TDateTime value) {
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

inline bool IsBinaryType(SQLSMALLINT t) { return t == SQL_BINARY || t == SQL_VARBINARY || t == SQL_LONGVARBINARY; }
inline bool IsNumberType(SQLSMALLINT t) {
  return t == SQL_DECIMAL || t == SQL_NUMERIC || t == SQL_INTEGER || t == SQL_SMALLINT || t == SQL_TINYINT ||
         t == SQL_BIGINT || t == SQL_FLOAT || t == SQL_REAL || t == SQL_DOUBLE || t == SQL_BIT;
}
inline bool IsDateType(SQLSMALLINT t) {
  return t == SQL_TYPE_DATE || t == SQL_TYPE_TIMESTAMP || t == SQL_TYPE_TIME || t == SQL_DATE || t == SQL_TIMESTAMP ||
         t == SQL_TIME;
}

// The dataset layer's type of a column the database describes.
inline void DescribeNative(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits, ColumnInfo& info) {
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
  explicit OdbcConnection(const OdbcOptions& o);

  ~OdbcConnection() override;

  // ---- Connection ----
  using Connection::Execute;
  StatementResult Execute(const std::string& sql, std::vector<Bind>& binds) override;

  void StartTransaction() override;

  void Commit() override { EndTransaction(SQL_COMMIT); }
  void Rollback() override { EndTransaction(SQL_ROLLBACK); }
  bool InTransaction() const override { return inTransaction_; }
  std::string UserName() const override { return user_; }
  const std::vector<LogEntry>& StatementLog() const override { return log_.Entries(); }
  void ClearStatementLog() override { log_.Clear(); }

  const oracle::TableDef* FindTable(const std::string& name) override;
  bool IsHostFunction(const std::string& n) const override { return HostObjects::Instance().FindFunction(n) != nullptr; }
  bool IsHostProcedure(const std::string& n) const override { return HostObjects::Instance().FindProcedure(n) != nullptr; }
  std::string DefaultSchema() const override { return ctx_.user; }
  bool LinkExists(const std::string&) override { return false; }

  // ---- The test road's block engine ----
  StatementResult RunNested(const std::string& sql, std::vector<Bind>& binds) { return RunTranslated(sql, binds); }
  const oracle::Nls& SessionNls() const { return ctx_.nls; }

  void CallProcedure(const std::string& name, const std::string& link, std::vector<core::Variant>& args);

  void EndWork(bool commit);

private:
  static int TransactionEnd(const std::string& sql);

  void EndTransaction(SQLSMALLINT how);

  void CheckDriverRegistered(const std::string& name);

  [[noreturn]] void RaiseConnect(const std::string& connectionString);

  std::string Mask(const std::string& text) const;

  [[noreturn]] void Raise(const std::vector<Diagnostic>& d);

  void Check(SQLRETURN rc, const Handle& h);

  // ---- Running one ODBC statement ----

  [[noreturn]] static void Unstorable(const Bind& bind, const std::string& what);

  void BindIn(SQLHSTMT s, SQLUSMALLINT n, const Bind* bind, ParamBuffer& p);

  void BindOut(SQLHSTMT s, SQLUSMALLINT n, const Bind& bind, SlotUse use, ParamBuffer& p);

  core::Variant ReadOut(const Bind& bind, const ParamBuffer& p);

  bool GetPieces(SQLHSTMT s, SQLUSMALLINT col, SQLSMALLINT cType, std::string& out);

  struct Column {
    ColumnInfo info;
    SQLSMALLINT sqlType = 0;
    SqlKind kind = SqlKind::Unknown;  // the test road: the dialect's type
    bool measured = false;            // the test road: typed from the values read
  };

  core::Variant ReadNative(SQLHSTMT s, SQLUSMALLINT col, const Column& c);

  core::Variant ReadTranslated(SQLHSTMT s, SQLUSMALLINT col, const Column& c);

  std::string ColumnText(SQLHSTMT s, SQLUSMALLINT col, SQLUSMALLINT field);

  std::vector<Column> Describe(SQLHSTMT s, SQLSMALLINT count, const oracle::Translation* tr);

  StatementResult RunOdbc(const OdbcStatement& st, std::vector<Bind>& binds, const oracle::Translation* tr);

  static void Measure(const std::vector<Column>& cols, StatementResult& r);

  StatementResult ExecRaw(const std::string& sql, std::vector<Bind> binds = {});

  // ---- The test road ----

  std::shared_ptr<const oracle::Translation> Translated(const std::string& sql);

  StatementResult RunStep(const oracle::Translation& tr, size_t step, std::vector<Bind>& binds);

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

  StatementResult RunTranslated(const std::string& sql, std::vector<Bind>& binds);

  void InvalidateCatalog();

  const oracle::TableDef* Lookup(const std::string& name) const { return oracle::LookupTable(tables_, name); }

  void LoadCatalog();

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

}  // namespace db::odbc::detail
