// RowSet: typed columns of fetched rows.
#include "platform/db/RowSet.h"

#include <bit>
#include <limits>

#include "platform/db/Backend.h"

namespace db {

namespace {

// Values that fit 32 bits come back as int, others as int64: 5 is an int, 3000000000 an int64. Put
// relies on this when it picks a column's form.
core::Variant IntVariant(int64_t v) {
  if (v >= INT32_MIN && v <= INT32_MAX) return core::Variant(static_cast<int>(v));
  return core::Variant(v);
}

}  // namespace

// Parked columns are reused when their number is the same; otherwise new ones are made. Sizes
// noted by Clear after a large fill let the storage be reserved at once.
void RowSet::Reset(size_t columns) {
  if (!parked_ || columns_.size() != columns) {
    columns_.clear();
    columns_.resize(columns);
  }
  parked_ = false;
  rows_ = 0;
  reserved_ = false;
  if (columns > 0 && lastShapes_.size() >= columns) {  // calculated columns follow the data ones
    for (size_t i = 0; i < columns; ++i) {
      const Shape& shape = lastShapes_[i];
      Column& c = columns_[i];
      // One bit per cell, rounded up to whole words: 100 cells need (100 + 63) / 64 = 2 words.
      c.nulls.reserve((shape.cells + 63) / 64);
      switch (shape.form) {
        case Form::Int: case Form::Float: case Form::Date: c.words.reserve(shape.cells); break;
        case Form::Text: case Form::Bytes:
          c.ends.reserve(shape.cells);
          c.bytes.reserve(shape.bytes);
          break;
        case Form::Variant: c.variants.reserve(shape.cells); break;
        case Form::None: break;
      }
    }
    reserved_ = true;
  }
  // The sizes serve one fill only; the next Clear notes new ones if that fill is large.
  lastShapes_.clear();
}

void RowSet::Clear() {
  // A small fill's storage waits for the next fill (a repeated lookup).
  if (parked_ || columns_.empty()) return;
  lastShapes_.clear();
  // Up to kKeptRows rows the columns are emptied in place and parked. Above that their memory is
  // given back and only form, cell count and byte count are remembered.
  if (rows_ <= kKeptRows) {
    for (auto& c : columns_) Empty(c);
    parked_ = true;
  } else {
    for (const auto& c : columns_) lastShapes_.push_back({c.form, c.count, c.bytes.size()});
    std::vector<Column>().swap(columns_);
  }
  rows_ = 0;
}

void RowSet::Begin(Column& c, Form form) {
  // The cells so far were all NULL: they get their place in the new form.
  c.form = form;
  if (c.count == 0) return;  // a column without cells holds nothing in any form
  // The placeholders keep cell index and row equal; the null bits set earlier still mark them as
  // NULL. After three NULLs a text column has ends 0, 0, 0, so the fourth cell starts at byte 0.
  switch (form) {
    case Form::Int: case Form::Float: case Form::Date: c.words.assign(c.count, 0); break;
    case Form::Text: case Form::Bytes: c.ends.assign(c.count, 0); break;
    case Form::Variant: c.variants.assign(c.count, core::Variant::Null()); break;
    case Form::None: break;
  }
}

// Rebuilds each cell as the variant its old form stood for, so values already stored keep their
// type. The null bits stay valid because no cell moves. The extra place reserved is for the value
// the caller adds next.
void RowSet::ToVariants(Column& c) {
  std::vector<core::Variant> v;
  v.reserve(c.count + 1);
  for (size_t r = 0; r < c.count; ++r) {
    // Row 70 is bit 6 of word 1: 70 >> 6 is 1 and 70 & 63 is 6.
    if ((c.nulls[r >> 6] >> (r & 63)) & 1) {
      v.push_back(core::Variant::Null());
      continue;
    }
    switch (c.form) {
      case Form::Int: v.push_back(IntVariant(static_cast<int64_t>(c.words[r]))); break;
      case Form::Float: v.push_back(core::Variant(std::bit_cast<double>(c.words[r]))); break;
      case Form::Date: v.push_back(core::Variant::FromDate(std::bit_cast<double>(c.words[r]))); break;
      case Form::Text: case Form::Bytes: {
        // A cell runs from the end of the one before to its own end: with ends 3, 3, 8 cell 1 is
        // empty and cell 2 takes bytes 3 to 7.
        size_t from = r ? c.ends[r - 1] : 0;
        std::string s = c.bytes.substr(from, c.ends[r] - from);
        v.push_back(c.form == Form::Text ? core::Variant(std::move(s)) : core::Variant::FromBytes(std::move(s)));
        break;
      }
      default: v.push_back(core::Variant::Null()); break;
    }
  }
  c.words = {};
  c.ends = {};
  c.bytes = {};
  c.variants = std::move(v);
  c.form = Form::Variant;
}

void RowSet::PutNull(size_t col) {
  Column& c = columns_[col];
  Grow(c);
  // The last word must be the one of the cell being added, so Grow comes first and count goes up
  // last. Cell 64 is bit 0 of the second word.
  c.nulls.back() |= uint64_t{1} << (c.count & 63);
  // Every form but None stores a placeholder as well, or later cells would slip by one row. A
  // column still without a form keeps just the bit and the count.
  switch (c.form) {
    case Form::Int: case Form::Float: case Form::Date: c.words.push_back(0); break;
    case Form::Text: case Form::Bytes: c.ends.push_back(static_cast<uint32_t>(c.bytes.size())); break;
    case Form::Variant: c.variants.push_back(core::Variant::Null()); break;
    case Form::None: break;
  }
  ++c.count;
}

void RowSet::PutWordSlow(size_t col, Form form, uint64_t word) {
  Column& c = columns_[col];
  if (c.form != form) {
    if (c.form == Form::None) {
      Begin(c, form);
    } else {
      // A word of another kind turns the whole column into variants: when 2.5 reaches a column of
      // integers, the earlier cells stay integers and the new one is a double.
      core::Variant v = form == Form::Int     ? IntVariant(static_cast<int64_t>(word))
                        : form == Form::Float ? core::Variant(std::bit_cast<double>(word))
                                              : core::Variant::FromDate(std::bit_cast<double>(word));
      if (c.form != Form::Variant) ToVariants(c);
      Grow(c);
      c.variants.push_back(std::move(v));
      ++c.count;
      return;
    }
  }
  Grow(c);
  c.words.push_back(word);
  ++c.count;
}

void RowSet::PutSpanSlow(size_t col, Form form, std::string_view v) {
  Column& c = columns_[col];
  if (c.form == Form::None) Begin(c, form);
  // Cell ends are 32-bit, so a column whose bytes would pass 4294967295 goes over to variants, as
  // does one that mixes text with bytes or other kinds.
  if (c.form != form || c.bytes.size() + v.size() > std::numeric_limits<uint32_t>::max()) {
    if (c.form != Form::Variant) ToVariants(c);
    Grow(c);
    c.variants.push_back(form == Form::Text ? core::Variant(v) : core::Variant::FromBytes(std::string(v)));
    ++c.count;
    return;
  }
  Grow(c);
  c.bytes.append(v.data(), v.size());
  c.ends.push_back(static_cast<uint32_t>(c.bytes.size()));
  ++c.count;
}

void RowSet::Put(size_t col, const core::Variant& v) {
  switch (v.VarType()) {
    case core::varNull: return PutNull(col);
    case core::varInteger: return PutInt(col, v.AsInt64());
    case core::varInt64:
      // An int64 within the 32-bit range would come back from an Int column as an int, so it is
      // stored as a variant to keep its tag.
      if (v.AsInt64() < INT32_MIN || v.AsInt64() > INT32_MAX) return PutInt(col, v.AsInt64());
      break;
    case core::varDouble: return PutFloat(col, v.AsFloat());
    case core::varDate: return PutDate(col, v.AsFloat());
    case core::varUString: return PutText(col, v.RawText());
    case core::varBytes: return PutBytes(col, v.RawText());
    default: break;
  }
  // Any other tag (and Empty) stays as it came.
  Column& c = columns_[col];
  if (c.form == Form::None) Begin(c, Form::Variant);
  else if (c.form != Form::Variant) ToVariants(c);
  Grow(c);
  c.variants.push_back(v);
  ++c.count;
}

void RowSet::AddVariantColumns(size_t n) {
  if (parked_) {  // the parked columns are no columns of this set
    columns_.clear();
    parked_ = false;
  }
  for (size_t i = 0; i < n; ++i) {
    Column c;
    c.form = Form::Variant;
    // The new columns get a NULL cell for each row already there, so every row index is valid in
    // them. Value reads the cell from the variants without asking the null bits.
    c.count = rows_;
    c.nulls.assign((rows_ + 63) / 64, 0);
    c.variants.assign(rows_, core::Variant::Null());
    columns_.push_back(std::move(c));
  }
}

// Asks for spare capacity to be released; the values stay, but pointers and views into the cells
// may not.
void RowSet::TrimStorage() {
  for (auto& c : columns_) {
    c.nulls.shrink_to_fit();
    c.words.shrink_to_fit();
    c.ends.shrink_to_fit();
    c.bytes.shrink_to_fit();
    c.variants.shrink_to_fit();
  }
}

core::Variant RowSet::Value(size_t row, size_t col) const {
  const Column& c = columns_[col];
  if (c.form == Form::Variant) return c.variants[row];
  // Tested before the form, because a NULL cell's placeholder would otherwise read as 0 or an
  // empty text.
  if (IsNull(row, col)) return core::Variant::Null();
  switch (c.form) {
    case Form::Int: return IntVariant(Int(row, col));
    case Form::Float: return core::Variant(Float(row, col));
    case Form::Date: return core::Variant::FromDate(Float(row, col));
    case Form::Text: return core::Variant(Text(row, col));
    case Form::Bytes: return core::Variant::FromBytes(std::string(Text(row, col)));
    default: return core::Variant::Null();
  }
}

void FillRowSet(RowSet& out, const ResultRows& rows, size_t columns) {
  out.Reset(columns);
  for (const auto& row : rows) {
    for (size_t i = 0; i < columns; ++i) {
      // A row shorter than `columns` is filled up with NULL and cells beyond it are dropped, so
      // each column has its cell before EndRow.
      if (i < row.size()) out.Put(i, row[i]);
      else out.PutNull(i);
    }
    out.EndRow();
  }
}

}  // namespace db
