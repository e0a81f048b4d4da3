// The narrow backend interface under the dataset classes.
//
// A Connection runs one statement at a time, in the host database's own
// dialect (Oracle): the text exactly as the module wrote it, with named binds
// (":name"; a repeated name is one bind). A backend either runs a statement
// with the meaning the host database gives it, or raises EDatabaseError naming
// what it cannot do; it never silently does something else.
//
// Transactions: outside StartTransaction each statement takes effect on its
// own. A connection that keeps a statement log appends every statement and
// its binds to it before it runs, whether it then succeeds or not; one that
// keeps none (a production session) returns an empty log.
#pragma once
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"
#include "platform/db/FieldTypes.h"
#include "platform/db/RowSet.h"

namespace db {

// An error the database reported; Code is the ORA number when there is one
// (0 otherwise). Message() is the database's text, e.g.
// "ORA-01403: no data found".
class EOracleError : public core::EDatabaseError {
public:
  EOracleError(int code, const std::string& message)
      : core::EDatabaseError(message), code_(code) {}
  int Code() const { return code_; }
  std::string ClassName() const override { return "EDBEngineError"; }
private:
  int code_;
};

struct ColumnInfo {
  std::string name;  // as the database reports it (unquoted aliases upper case)
  TFieldType type = TFieldType::ftUnknown;
  int size = 0;       // characters for text columns
  int precision = 0;  // NUMBER(p,s)
  int scale = 0;
  bool required = false;
  bool operator==(const ColumnInfo&) const = default;
};

struct Bind {
  std::string name;  // without the colon, as written in the statement
  core::Variant value;  // Null when never set
  TFieldType type = TFieldType::ftUnknown;
  TParamType direction = TParamType::ptInput;
};

struct StatementResult {
  std::vector<ColumnInfo> columns;        // empty for statements without rows
  std::vector<std::vector<core::Variant>> rows;
  int64_t rowsAffected = 0;               // INSERT/UPDATE/DELETE
};

// A logged statement text, shared by the entries of all the runs of that
// statement: a log keeps a reference per run, not a copy of the text. Reads
// as the std::string it holds (comparisons, find, +, printing, conversion).
class LoggedText {
public:
  using size_type = std::string::size_type;
  static constexpr size_type npos = std::string::npos;

  LoggedText() : text_(Empty()) {}
  LoggedText(std::string text) : text_(std::make_shared<const std::string>(std::move(text))) {}
  LoggedText(const char* text) : LoggedText(std::string(text)) {}
  operator const std::string&() const { return *text_; }
  operator std::string_view() const { return *text_; }
  const std::string& str() const { return *text_; }

  size_type size() const { return text_->size(); }
  size_type length() const { return text_->size(); }
  bool empty() const { return text_->empty(); }
  const char* c_str() const { return text_->c_str(); }
  const char* data() const { return text_->data(); }
  char operator[](size_type i) const { return (*text_)[i]; }
  std::string::const_iterator begin() const { return text_->begin(); }
  std::string::const_iterator end() const { return text_->end(); }
  size_type find(std::string_view s, size_type pos = 0) const { return text_->find(s, pos); }
  size_type find(char c, size_type pos = 0) const { return text_->find(c, pos); }
  size_type rfind(std::string_view s, size_type pos = npos) const { return text_->rfind(s, pos); }
  size_type rfind(char c, size_type pos = npos) const { return text_->rfind(c, pos); }
  std::string substr(size_type pos = 0, size_type n = npos) const { return text_->substr(pos, n); }
  int compare(std::string_view s) const { return text_->compare(s); }
  bool starts_with(std::string_view s) const { return text_->starts_with(s); }
  bool ends_with(std::string_view s) const { return text_->ends_with(s); }

  friend bool operator==(const LoggedText& a, const LoggedText& b) { return *a.text_ == *b.text_; }
  friend bool operator==(const LoggedText& a, const std::string& b) { return *a.text_ == b; }
  friend bool operator==(const LoggedText& a, const char* b) { return *a.text_ == b; }
  friend bool operator==(const LoggedText& a, std::string_view b) { return *a.text_ == b; }
  friend std::string operator+(const LoggedText& a, std::string_view b) { return *a.text_ + std::string(b); }
  friend std::string operator+(const LoggedText& a, const char* b) { return *a.text_ + b; }
  friend std::string operator+(const LoggedText& a, const std::string& b) { return *a.text_ + b; }
  friend std::string operator+(const std::string& a, const LoggedText& b) { return a + *b.text_; }
  friend std::string operator+(const char* a, const LoggedText& b) { return a + *b.text_; }
  friend std::ostream& operator<<(std::ostream& out, const LoggedText& t) { return out << *t.text_; }

private:
  static const std::shared_ptr<const std::string>& Empty() {
    static const auto empty = std::make_shared<const std::string>();
    return empty;
  }
  std::shared_ptr<const std::string> text_;
};

struct LogEntry {
  LoggedText sql;            // the text as the module sent it
  std::vector<Bind> binds;   // the values bound for the run
};

class Connection {
public:
  virtual ~Connection() = default;

  // Runs one statement (a query, DML, DDL or an anonymous block). Output and
  // in-out binds get their new values written back into `binds`.
  virtual StatementResult Execute(const std::string& sql, std::vector<Bind>& binds) = 0;
  // A statement without binds. A backend class that is called through its own
  // type needs `using Connection::Execute;` for this one to be found there.
  StatementResult Execute(const std::string& sql) {
    std::vector<Bind> none;
    return Execute(sql, none);
  }
  // Runs one statement as Execute does and gives its rows in `rows` (one
  // column per entry of `columns`, which it fills; both empty for a
  // statement without rows). The values read back from `rows` as Execute
  // would give them. The base goes through Execute; a backend that can puts
  // each value into `rows` in its typed form, without a Variant.
  virtual void Fetch(const std::string& sql, std::vector<Bind>& binds, RowSet& rows,
                     std::vector<ColumnInfo>& columns) {
    StatementResult r = Execute(sql, binds);
    columns = std::move(r.columns);
    FillRowSet(rows, r.rows, columns.size());
  }

  virtual void StartTransaction() = 0;  // raises when one is already active
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual bool InTransaction() const = 0;

  // The session user (Oracle's USER), upper case.
  virtual std::string UserName() const = 0;

  virtual const std::vector<LogEntry>& StatementLog() const = 0;
  virtual void ClearStatementLog() = 0;
};

}  // namespace db
