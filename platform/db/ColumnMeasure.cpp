/*
 * Works out a result column's type and size in one pass over its values, then gives a column still
 * at ftUnknown its default. The RowSet overload picks the measuring step by the column's storage
 * form, so that a Variant is read just for columns stored as such.
 */
#include "platform/db/ColumnMeasure.h"

#include <algorithm>

#include "platform/core/Text.h"

namespace db {

namespace {

void MeasureText(ColumnInfo& info, std::string_view text) {
  info.type = TFieldType::ftString;
  info.size = std::max(info.size, static_cast<int>(core::Length(text)));
}

// A number takes the type only while it is still unknown, so in a mixed column text or bytes win
// over it in either order: 5 and then "ab" ends as ftString of size 2.
void MeasureNumber(ColumnInfo& info) {
  if (info.type == TFieldType::ftUnknown) info.type = TFieldType::ftFloat;
}

void MeasureValue(ColumnInfo& info, const core::Variant& v) {
  if (v.IsNull()) return;
  if (v.IsText()) MeasureText(info, v.RawText());
  else if (v.VarType() == core::varBytes) info.type = TFieldType::ftBlob;
  else MeasureNumber(info);
}

void Finish(ColumnInfo& info) {
  if (info.type != TFieldType::ftUnknown) return;
  info.type = TFieldType::ftString;
  info.size = 1;
}

}  // namespace

void MeasureColumn(ColumnInfo& info, const ResultRows& rows, size_t col) {
  for (const auto& row : rows) MeasureValue(info, row[col]);
  Finish(info);
}

void MeasureColumn(ColumnInfo& info, const RowSet& rows, size_t col) {
  for (size_t r = 0; r < rows.RowCount(); ++r) {
    switch (rows.FormOf(col)) {
      case RowSet::Form::None: break;
      case RowSet::Form::Text:
        if (!rows.IsNull(r, col)) MeasureText(info, rows.Text(r, col));
        break;
      case RowSet::Form::Bytes:
        if (!rows.IsNull(r, col)) info.type = TFieldType::ftBlob;
        break;
      case RowSet::Form::Variant: MeasureValue(info, rows.VariantAt(r, col)); break;
      default:
        if (!rows.IsNull(r, col)) MeasureNumber(info);
        break;
    }
  }
  Finish(info);
}

}  // namespace db
