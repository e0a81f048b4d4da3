// RowSet: the rows a query returned, held column by column in the form the
// values take (whole numbers, floating numbers, dates, texts, bytes), so that
// a fetched value costs about its own bytes instead of a Variant per cell. A
// backend fills it a row at a time; a dataset reads it by (row, column).
//
// A column takes the form of its first value that is not NULL; a later value
// of another form turns that column into Variants (a value of a type the
// backend could not tell), keeping every value as it was given. Reading a
// cell back as a Variant gives exactly the Variant the value was given as:
// a whole number inside the 32-bit range reads as varInteger, outside it as
// varInt64 (the backends' own rule), so values of any other tag are kept as
// Variants from the start (Put).
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Variant.h"

namespace db {

class ResultRows;

class RowSet {
public:
  enum class Form : uint8_t { None, Int, Float, Date, Text, Bytes, Variant };

  // No rows, `columns` columns without a form. The storage of a small
  // previous fill with as many columns is kept for this one; after a large
  // one, each column takes at once the room its column held there.
  void Reset(size_t columns);
  // No rows and no columns; the storage of a small fill stays for the next.
  void Clear();
  size_t ColumnCount() const { return parked_ ? 0 : columns_.size(); }
  size_t RowCount() const { return rows_; }

  // --- filling: each row puts every column once, in column order, then
  // ends with EndRow. ---
  void PutNull(size_t col);
  // A value of the column's form goes in here; the rest (a column's first
  // value, another form) through the slow path.
  [[gnu::always_inline]] void PutInt(size_t col, int64_t v) { PutWord(col, Form::Int, static_cast<uint64_t>(v)); }
  [[gnu::always_inline]] void PutFloat(size_t col, double v) { PutWord(col, Form::Float, std::bit_cast<uint64_t>(v)); }
  [[gnu::always_inline]] void PutDate(size_t col, double v) { PutWord(col, Form::Date, std::bit_cast<uint64_t>(v)); }
  [[gnu::always_inline]] void PutText(size_t col, std::string_view v) { PutSpan(col, Form::Text, v); }
  [[gnu::always_inline]] void PutBytes(size_t col, std::string_view v) { PutSpan(col, Form::Bytes, v); }
  // Any value, in the typed form when reading it back gives the same Variant.
  void Put(size_t col, const core::Variant& v);
  void EndRow() { ++rows_; }
  // Adds `n` columns of Variants, every row Null in them (calculated values).
  void AddVariantColumns(size_t n);
  // Gives back the spare capacity the filling left (once the rows are all in).
  void Trim() {
    if (rows_ <= kKeptRows && !reserved_) return;  // a small fill keeps its room for the next
    TrimStorage();
  }

  // --- reading ---
  Form FormOf(size_t col) const { return columns_[col].form; }
  bool IsNull(size_t row, size_t col) const {
    const Column& c = columns_[col];
    return (c.nulls[row >> 6] >> (row & 63)) & 1;
  }
  // The cell of a column of that form (not NULL).
  int64_t Int(size_t row, size_t col) const { return static_cast<int64_t>(columns_[col].words[row]); }
  double Float(size_t row, size_t col) const {  // Float and Date
    return std::bit_cast<double>(columns_[col].words[row]);
  }
  std::string_view Text(size_t row, size_t col) const {  // Text and Bytes
    const Column& c = columns_[col];
    const size_t from = row ? c.ends[row - 1] : 0;
    return std::string_view(c.bytes.data() + from, c.ends[row] - from);
  }
  const core::Variant& VariantAt(size_t row, size_t col) const { return columns_[col].variants[row]; }
  core::Variant& VariantAt(size_t row, size_t col) { return columns_[col].variants[row]; }
  // The cell as the Variant it was given as (Null for NULL).
  core::Variant Value(size_t row, size_t col) const;

private:
  struct Column {
    Form form = Form::None;
    size_t count = 0;               // cells put
    std::vector<uint64_t> nulls;    // one bit per row
    std::vector<uint64_t> words;    // Int, Float, Date: the value's 8 bytes
    std::vector<uint32_t> ends;     // Text, Bytes: where each cell's bytes end in `bytes`
    std::string bytes;
    std::vector<core::Variant> variants;
  };
  // Room for one more cell: its null bit cleared.
  [[gnu::always_inline]] static void Grow(Column& c) {
    if ((c.count & 63) == 0) c.nulls.push_back(0);
  }
  // No cells and no form, its room kept. A column's cells are in its
  // form's storage only (Begin, ToVariants).
  static void Empty(Column& c) {
    c.nulls.clear();
    switch (c.form) {
      case Form::Int: case Form::Float: case Form::Date: c.words.clear(); break;
      case Form::Text: case Form::Bytes:
        c.ends.clear();
        c.bytes.clear();
        break;
      case Form::Variant: c.variants.clear(); break;
      case Form::None: break;
    }
    c.form = Form::None;
    c.count = 0;
  }
  void Begin(Column& c, Form form);
  void ToVariants(Column& c);
  [[gnu::always_inline]] void PutWord(size_t col, Form form, uint64_t word) {
    Column& c = columns_[col];
    if (c.form == Form::None && c.count == 0) c.form = form;  // a first cell: nothing to move
    if (c.form != form) return PutWordSlow(col, form, word);
    Grow(c);
    c.words.push_back(word);
    ++c.count;
  }
  [[gnu::always_inline]] void PutSpan(size_t col, Form form, std::string_view v) {
    Column& c = columns_[col];
    if (c.form == Form::None && c.count == 0) c.form = form;
    if (c.form != form || c.bytes.size() + v.size() > UINT32_MAX) return PutSpanSlow(col, form, v);
    Grow(c);
    c.bytes.append(v.data(), v.size());
    c.ends.push_back(static_cast<uint32_t>(c.bytes.size()));
    ++c.count;
  }
  // Rows of a fill whose storage stays for the next one (a repeated lookup).
  static constexpr size_t kKeptRows = 256;
  void TrimStorage();
  void PutWordSlow(size_t col, Form form, uint64_t word);
  void PutSpanSlow(size_t col, Form form, std::string_view v);

  std::vector<Column> columns_;
  size_t rows_ = 0;
  // Cleared after a small fill: columns_ holds that fill's columns, emptied
  // with their room kept, for the next Reset to as many columns.
  bool parked_ = false;
  // What the columns of the last large fill held: the next fill (most often
  // the same statement again) takes as much room at once, instead of
  // growing to it and trimming.
  struct Shape {
    Form form;
    size_t cells;
    size_t bytes;
  };
  std::vector<Shape> lastShapes_;
  bool reserved_ = false;  // this fill's room came from lastShapes_
};

// The rows of a statement result, as the StatementResult's Variants give them
// (a backend without a typed route, a dataset filled by hand).
void FillRowSet(RowSet& out, const ResultRows& rows, size_t columns);

}  // namespace db
#pragma GCC visibility pop
