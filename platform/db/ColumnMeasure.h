// The type of a result column that the dialect could not tell (an
// expression over a derived table, a host function's value), taken from the
// values the column holds, as both backends that translate the dialect
// report it: text as wide as its longest value, bytes, else a number; a
// column holding only NULLs is a one-character text.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <cstddef>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/db/Backend.h"
#include "platform/db/RowSet.h"

namespace db {

// Sets `info`'s type (and size) from column `col` of `rows`.
void MeasureColumn(ColumnInfo& info, const ResultRows& rows, size_t col);
void MeasureColumn(ColumnInfo& info, const RowSet& rows, size_t col);

}  // namespace db
#pragma GCC visibility pop
