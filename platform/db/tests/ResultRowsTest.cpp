// A statement result's rows and columns: cells read back where they were
// put across the storage blocks, rows of unequal width keep their own
// width, a result taking over the storage an earlier one let go reads only
// its own cells, and a result's columns shared with other runs change only for the
// result that writes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/Backend.h"

namespace {

using core::Variant;

std::vector<std::vector<Variant>> Read(const db::ResultRows& rows) {
  std::vector<std::vector<Variant>> out;
  for (const auto& row : rows) out.push_back(row);
  return out;
}

TEST(ResultRows, FilledRowsReadBackByIndexAndInOrderAcrossBlocks) {
  for (size_t first : {1, 4}) {
    SCOPED_TRACE(first);
    db::ResultRows rows;
    rows.Reset(3, first);
    std::vector<std::vector<Variant>> expected;
    for (int i = 0; i < 70; ++i) {
      std::vector<Variant> row{i, "linha " + std::to_string(i), i % 5 ? Variant(i * 0.5) : Variant::Null()};
      for (const Variant& v : row) rows.Add(Variant(v));
      rows.EndRow();
      expected.push_back(row);
    }
    ASSERT_EQ(rows.size(), 70u);
    EXPECT_EQ(Read(rows), expected);
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(rows[i][1].AsString(), "linha " + std::to_string(i));
      EXPECT_EQ(rows[i].size(), 3u);
    }
    EXPECT_EQ(rows.back()[0].AsInteger(), 69);
    db::ResultRows copy = rows;
    copy[69][0] = 7;
    EXPECT_EQ(rows[69][0].AsInteger(), 69);
    EXPECT_EQ(copy[69][0].AsInteger(), 7);
  }
}

TEST(ResultRows, RowsOfUnequalWidthKeepTheirOwnCells) {
  const std::vector<std::vector<Variant>> given = {{1, "a"}, {2, "b"}, {3, "c"}, {}, {4, "d", 5}, {6, "e"}};
  db::ResultRows rows;
  for (const auto& row : given) rows.push_back(row);
  EXPECT_EQ(Read(rows), given);
  EXPECT_TRUE(rows[3].empty());
  EXPECT_EQ(rows[4].at(2).AsInteger(), 5);
  EXPECT_THROW(rows[4].at(3), std::out_of_range);
  EXPECT_THROW(rows.at(6), std::out_of_range);

  rows = std::vector<std::vector<Variant>>{{"x"}};
  EXPECT_EQ(Read(rows), (std::vector<std::vector<Variant>>{{"x"}}));
}

// Large results run one after another take over the storage the earlier
// ones let go: each reads back only its own cells, whatever the width and
// however the earlier one ended (destroyed, refilled, moved over).
TEST(ResultRows, ALargeResultAfterAnotherReadsOnlyItsOwnCells) {
  auto fill = [](db::ResultRows& rows, size_t width, int count, int seed) {
    rows.Reset(width, 1);
    for (int i = 0; i < count; ++i) {
      for (size_t j = 0; j < width; ++j)
        rows.Add(j % 2 ? Variant("c" + std::to_string(seed + i)) : Variant(seed + i));
      rows.EndRow();
    }
  };
  // The first `count` rows: every 997th, and the last.
  auto check = [](const db::ResultRows& rows, size_t width, int count, int seed) {
    ASSERT_GE(rows.size(), static_cast<size_t>(count));
    auto row = [&](int i) {
      SCOPED_TRACE(i);
      const auto cells = rows[static_cast<size_t>(i)];
      ASSERT_EQ(cells.size(), width);
      EXPECT_EQ(cells[0].AsInteger(), seed + i);
      EXPECT_EQ(cells[1].AsString(), "c" + std::to_string(seed + i));
      EXPECT_EQ(cells[width - 1].IsText(), (width - 1) % 2 == 1);
    };
    for (int i = 0; i < count; i += 997) row(i);
    row(count - 1);
  };
  constexpr int kRows = 40000;
  {
    db::ResultRows first;
    fill(first, 5, kRows, 0);
    check(first, 5, kRows, 0);
  }
  db::ResultRows second;
  fill(second, 5, kRows, 100000);
  check(second, 5, kRows, 100000);
  fill(second, 3, kRows / 2, 200000);  // refilled narrower
  check(second, 3, kRows / 2, 200000);

  db::ResultRows third;
  fill(third, 5, kRows, 300000);
  third = std::move(second);
  check(third, 3, kRows / 2, 200000);
  EXPECT_TRUE(second.empty());
  fill(second, 5, kRows, 400000);
  check(second, 5, kRows, 400000);

  // A row of another width after the large blocks are made.
  second.push_back({Variant("x")});
  EXPECT_EQ(second.size(), static_cast<size_t>(kRows) + 1);
  EXPECT_EQ(second.back().size(), 1u);
  check(second, 5, kRows, 400000);
  EXPECT_EQ(second.back()[0].AsString(), "x");
}

TEST(ResultColumns, AWriterChangesOnlyItsOwnCopy) {
  db::ResultColumns shared(std::vector<db::ColumnInfo>{{.name = "ID"}, {.name = "NOME"}});
  db::ResultColumns result = shared;
  result[1].name = "DESCRICAO";
  result.push_back({.name = "UF"});
  EXPECT_EQ(shared.size(), 2u);
  EXPECT_EQ(shared[1].name, "NOME");
  ASSERT_EQ(result.size(), 3u);
  EXPECT_EQ(result[1].name, "DESCRICAO");
  EXPECT_EQ(result[2].name, "UF");
}

}  // namespace
