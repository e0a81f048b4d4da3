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
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/db/Names.h"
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
  // Every member; the name last and without a call (a reopened query
  // compares its columns on every run).
  bool operator==(const ColumnInfo& o) const {
    return type == o.type && size == o.size && precision == o.precision && scale == o.scale &&
           required == o.required && name.size() == o.name.size() && SameBytes(name.data(), o.name.data(), name.size());
  }
};

struct Bind {
  std::string name;  // without the colon, as written in the statement
  core::Variant value;  // Null when never set
  TFieldType type = TFieldType::ftUnknown;
  TParamType direction = TParamType::ptInput;
};

// The column descriptions of a result. Every run of one prepared statement
// shares one immutable list; a writer gets a copy of its own first. Reads
// as the std::vector it holds.
class ResultColumns {
public:
  using List = std::vector<ColumnInfo>;
  using const_iterator = List::const_iterator;
  using iterator = List::iterator;

  ResultColumns() = default;
  ResultColumns(List list)
      : list_(list.empty() ? nullptr : std::make_shared<const List>(std::move(list))) {}
  ResultColumns(std::initializer_list<ColumnInfo> list) : ResultColumns(List(list)) {}
  explicit ResultColumns(std::shared_ptr<const List> shared) : list_(std::move(shared)) {}

  operator const List&() const { return get(); }
  const List& get() const { return list_ ? *list_ : Empty(); }
  size_t size() const { return get().size(); }
  bool empty() const { return get().empty(); }
  const ColumnInfo& operator[](size_t i) const { return get()[i]; }
  const ColumnInfo& at(size_t i) const { return get().at(i); }
  const ColumnInfo& front() const { return get().front(); }
  const ColumnInfo& back() const { return get().back(); }
  const_iterator begin() const { return get().begin(); }
  const_iterator end() const { return get().end(); }

  ColumnInfo& operator[](size_t i) { return Own()[i]; }
  ColumnInfo& at(size_t i) { return Own().at(i); }
  iterator begin() { return Own().begin(); }
  iterator end() { return Own().end(); }
  void push_back(ColumnInfo c) { Own().push_back(std::move(c)); }
  void clear() { list_.reset(); }

  // The very list `o` holds (not only equal columns): a statement run
  // again hands out its one list, so a caller can tell it at once.
  bool SameList(const ResultColumns& o) const { return list_ && list_ == o.list_; }

  friend bool operator==(const ResultColumns& a, const ResultColumns& b) { return a.get() == b.get(); }
  friend bool operator==(const ResultColumns& a, const List& b) { return a.get() == b; }

private:
  static const List& Empty() {
    static const List empty;
    return empty;
  }
  // Copy on write: the list may be a prepared statement's.
  List& Own() {
    if (!list_ || list_.use_count() > 1) list_ = std::make_shared<const List>(get());
    return const_cast<List&>(*list_);
  }
  std::shared_ptr<const List> list_;
};

// Storage for the large blocks of results: a block a result let go is kept
// (per thread, up to a bound) for the next result that needs one of its
// size, so that a statement run again and again with many rows does not
// have the memory mapped, cleared by the kernel and returned on every run.
namespace spare_blocks {
// A block smaller than this is left to malloc, which keeps such blocks in
// its own free lists; larger ones it maps or trims away when freed.
inline constexpr size_t kLargeCells = 256 * 1024 / sizeof(core::Variant);
// A block of at least `cells` cells, empty.
std::vector<core::Variant> Take(size_t cells);
// Takes `block` (destroying its cells, leaving it without storage) when it
// is large and there is room; otherwise leaves it as it is.
void Give(std::vector<core::Variant>& block) noexcept;
}  // namespace spare_blocks

// The rows of a result, their cells in a few blocks of whole rows (a row
// takes no storage of its own; block k holds 2^k rows, so a large result is
// never moved as it grows). Reads as a vector of rows: rows[i][j], size(),
// empty(), range-for, front(); a row reads as a vector of Variants.
class ResultRows {
public:
  // One row: a view of its cells, valid while the rows are not changed.
  template <class V>
  class RowView {
  public:
    RowView() = default;
    RowView(V* cells, size_t n) : cells_(cells), n_(n) {}
    V& operator[](size_t j) const { return cells_[j]; }
    V& at(size_t j) const {
      if (j >= n_) throw std::out_of_range("row cell");
      return cells_[j];
    }
    size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    V* begin() const { return cells_; }
    V* end() const { return cells_ + n_; }
    V& front() const { return cells_[0]; }
    V& back() const { return cells_[n_ - 1]; }
    operator std::vector<core::Variant>() const { return std::vector<core::Variant>(cells_, cells_ + n_); }
    operator RowView<const V>() const { return {cells_, n_}; }
    friend bool operator==(const RowView& a, const std::vector<core::Variant>& b) {
      if (a.n_ != b.size()) return false;
      for (size_t j = 0; j < a.n_; ++j)
        if (!(a.cells_[j] == b[j])) return false;
      return true;
    }

  private:
    V* cells_ = nullptr;
    size_t n_ = 0;
  };
  using Row = RowView<core::Variant>;
  using ConstRow = RowView<const core::Variant>;

  // Walks the rows; what it points at is a view of the current row.
  template <class Rows, class View>
  class Iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = View;
    using difference_type = std::ptrdiff_t;
    using pointer = const View*;
    using reference = const View&;
    Iterator() = default;
    Iterator(Rows* rows, size_t i) : rows_(rows), i_(i) {}
    const View& operator*() {
      row_ = (*rows_)[i_];
      return row_;
    }
    const View* operator->() { return &**this; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator was = *this;
      ++i_;
      return was;
    }
    bool operator==(const Iterator& o) const { return i_ == o.i_; }

  private:
    Rows* rows_ = nullptr;
    size_t i_ = 0;
    View row_;
  };
  using iterator = Iterator<ResultRows, Row>;
  using const_iterator = Iterator<const ResultRows, ConstRow>;

  ResultRows() = default;
  ResultRows(const std::vector<std::vector<core::Variant>>& rows) { assign(rows); }
  ResultRows(std::initializer_list<std::vector<core::Variant>> rows) {
    for (const auto& row : rows) push_back(row);
  }
  ResultRows(const ResultRows&) = default;
  ResultRows(ResultRows&&) noexcept = default;
  ResultRows& operator=(const ResultRows&) = default;
  ResultRows& operator=(ResultRows&& o) noexcept {
    if (this != &o) {
      GiveBlocks();
      head_ = std::move(o.head_);
      more_ = std::move(o.more_);
      ends_ = std::move(o.ends_);
      width_ = o.width_;
      count_ = o.count_;
      block_ = o.block_;
      headRows_ = o.headRows_;
      o.ends_.clear();
      o.width_ = o.count_ = o.block_ = 0;
      o.headRows_ = 1;
    }
    return *this;
  }
  ~ResultRows() { GiveBlocks(); }

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  Row operator[](size_t i) { return {const_cast<core::Variant*>(Cells(i)), Length(i)}; }
  ConstRow operator[](size_t i) const { return {Cells(i), Length(i)}; }
  Row at(size_t i) {
    if (i >= count_) throw std::out_of_range("result row");
    return (*this)[i];
  }
  ConstRow at(size_t i) const {
    if (i >= count_) throw std::out_of_range("result row");
    return (*this)[i];
  }
  Row front() { return (*this)[0]; }
  ConstRow front() const { return (*this)[0]; }
  Row back() { return (*this)[count_ - 1]; }
  ConstRow back() const { return (*this)[count_ - 1]; }
  iterator begin() { return {this, 0}; }
  iterator end() { return {this, count_}; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, count_}; }

  void clear() { Reset(0, 0); }
  void push_back(const std::vector<core::Variant>& row) {
    Open(row.size());
    for (const auto& v : row) Add(core::Variant(v));
    EndRow();
  }
  void push_back(std::vector<core::Variant>&& row) {
    Open(row.size());
    for (auto& v : row) Add(std::move(v));
    EndRow();
  }
  void assign(const std::vector<std::vector<core::Variant>>& rows) {
    clear();
    for (const auto& row : rows) push_back(row);
  }

  // --- filling a row at a time, `width` cells each: Add each cell, then
  // EndRow. The first `first` rows get their room at once. ---
  void Reset(size_t width, size_t first) {
    GiveBlocks();
    ends_.clear();
    width_ = width;
    count_ = 0;
    block_ = 0;
    headRows_ = first ? first : 1;
    // A small head (a lookup's) is reserved in place: no spare would be kept for it.
    const size_t cells = width * headRows_;
    if (head_.capacity() >= cells) return;
    if (cells < spare_blocks::kLargeCells) head_.reserve(cells);
    else head_ = spare_blocks::Take(cells);
  }
  void Add(core::Variant&& v) { Emplace(std::move(v)); }
  // A cell made in place from what makes a Variant (a text, a number).
  template <class T>
  void Emplace(T&& value) {
    if (block_ == 0) {
      head_.emplace_back(std::forward<T>(value));
      return;
    }
    if (more_.size() < block_) more_.push_back(spare_blocks::Take(width_ * BlockRows(block_)));
    more_[block_ - 1].emplace_back(std::forward<T>(value));
  }
  void EndRow() {
    ++count_;
    if (!ends_.empty()) ends_.push_back(head_.size());
    else if (count_ == BlockStart(block_ + 1)) ++block_;  // the block is made by the next Add
  }

private:
  // Block 0 holds headRows_ rows, block k > 0 headRows_ * 2^(k-1) more.
  size_t BlockStart(size_t k) const { return k == 0 ? 0 : headRows_ << (k - 1); }
  size_t BlockRows(size_t k) const { return k == 0 ? headRows_ : headRows_ << (k - 1); }
  const core::Variant* Cells(size_t i) const {
    if (!ends_.empty()) return head_.data() + (i ? ends_[i - 1] : 0);
    if (i < headRows_ || width_ == 0) return head_.data() + i * width_;
    const size_t q = i / headRows_;  // 2^(k-1) <= q < 2^k
    const size_t k = static_cast<size_t>(std::bit_width(q));
    return more_[k - 1].data() + (i - BlockStart(k)) * width_;
  }
  // Hands the blocks to the spares; the head block keeps its room (cleared)
  // unless it is one of the large ones.
  void GiveBlocks() noexcept {
    for (auto& b : more_) spare_blocks::Give(b);
    more_.clear();
    if (head_.capacity() >= spare_blocks::kLargeCells) spare_blocks::Give(head_);
    head_.clear();
  }
  size_t Length(size_t i) const { return ends_.empty() ? width_ : ends_[i] - (i ? ends_[i - 1] : 0); }
  // A row of another width than the others: every cell goes to one block,
  // and where each row ends is kept.
  void Open(size_t width) {
    if (count_ == 0 && ends_.empty()) {
      if (width != width_ || block_ != 0) Reset(width, 1);
      return;
    }
    if (width == width_ || !ends_.empty()) return;
    for (auto& b : more_) {
      for (auto& v : b) head_.push_back(std::move(v));
      spare_blocks::Give(b);
    }
    more_.clear();
    block_ = 0;
    for (size_t i = 1; i <= count_; ++i) ends_.push_back(i * width_);
  }

  std::vector<core::Variant> head_;
  std::vector<std::vector<core::Variant>> more_;
  std::vector<size_t> ends_;  // empty while every row has width_ cells
  size_t width_ = 0;
  size_t count_ = 0;
  size_t block_ = 0;     // the block the next row goes to
  size_t headRows_ = 1;
};

struct StatementResult {
  ResultColumns columns;   // empty for statements without rows
  ResultRows rows;
  int64_t rowsAffected = 0;  // INSERT/UPDATE/DELETE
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
  virtual void Fetch(const std::string& sql, std::vector<Bind>& binds, RowSet& rows, ResultColumns& columns) {
    StatementResult r = Execute(sql, binds);
    columns = std::move(r.columns);
    FillRowSet(rows, r.rows, columns.size());
  }
  // Runs one statement as Execute does, its rows (a query's) dropped, and
  // gives the rows it changed (Execute's rowsAffected). The base goes
  // through Execute; a backend that can makes no result for it.
  virtual int64_t ExecuteRowsAffected(const std::string& sql, std::vector<Bind>& binds) {
    return Execute(sql, binds).rowsAffected;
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
#pragma GCC visibility pop
