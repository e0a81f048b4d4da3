// Fetched rows held by typed column: every value reads back as the Variant it
// was given as, a column keeps the compact form while its values agree, and
// storage kept from a previous fill shows nothing of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/Backend.h"
#include "platform/db/RowSet.h"

namespace {

using core::Variant;
using Form = db::RowSet::Form;

TEST(RowSet, EveryValueReadsBackAsItWasGivenAndAgreeingColumnsStayTyped) {
  const Variant null = Variant::Null();
  const struct {
    const char* name;
    std::vector<Variant> column;  // top to bottom
    Form form;
  } cases[] = {
      {"whole numbers after NULLs", {null, null, Variant(7), Variant(-3)}, Form::Int},
      {"whole numbers past 32 bits", {Variant(int64_t{5000000000}), Variant(int64_t{-5000000000})}, Form::Int},
      {"floating numbers", {Variant(1.25), null, Variant(-0.5)}, Form::Float},
      {"dates", {Variant::FromDate(46000.5), Variant::FromDate(1.0)}, Form::Date},
      {"texts", {Variant(std::string("Picanha")), Variant(std::string("ação")), null}, Form::Text},
      {"bytes", {Variant::FromBytes(std::string("\0\1\2", 3)), Variant::FromBytes("x")}, Form::Bytes},
      {"only NULLs", {null, null}, Form::None},
      // Another form, or a tag the typed forms would not give back, keeps
      // the whole column as Variants.
      {"a number then a text", {Variant(1), Variant(std::string("um")), Variant(2)}, Form::Variant},
      {"a text then a number", {Variant(std::string("um")), Variant(1.5)}, Form::Variant},
      {"a small 64-bit integer", {Variant(int64_t{12}), Variant(13)}, Form::Variant},
      {"booleans", {Variant(true), null}, Form::Variant},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<Variant>> rows;
    for (const auto& v : c.column) rows.push_back({v, Variant(static_cast<int>(rows.size()))});
    db::RowSet set;
    db::FillRowSet(set, rows, 2);
    ASSERT_EQ(set.RowCount(), c.column.size());
    EXPECT_EQ(set.FormOf(0), c.form);
    EXPECT_EQ(set.FormOf(1), Form::Int);
    for (size_t r = 0; r < c.column.size(); ++r) {
      const Variant got = set.Value(r, 0);
      EXPECT_EQ(got.VarType(), c.column[r].VarType()) << "row " << r;
      EXPECT_EQ(got.DebugString(), c.column[r].DebugString()) << "row " << r;
      EXPECT_EQ(set.Value(r, 1).AsInt64(), static_cast<int64_t>(r));
    }
  }
}

TEST(RowSet, AFillAfterAClearShowsNothingOfThePreviousOne) {
  db::RowSet set;
  db::FillRowSet(set, {{Variant(std::string("Alcatra")), Variant(1)}, {Variant(std::string("Maminha")), Variant(2)}}, 2);
  set.Clear();
  // The same columns again (the storage of the small fill is reused), one row
  // whose first cell is NULL and whose second is a text.
  set.Reset(2);
  set.PutNull(0);
  set.PutText(1, "Costela");
  set.EndRow();
  ASSERT_EQ(set.RowCount(), 1u);
  EXPECT_TRUE(set.IsNull(0, 0));
  EXPECT_TRUE(set.Value(0, 0).IsNull());
  EXPECT_EQ(set.FormOf(1), Form::Text);
  EXPECT_EQ(set.Text(0, 1), "Costela");
  EXPECT_EQ(set.Value(0, 1).VarType(), core::varUString);
}

// A cleared set has no columns, whatever way it is filled next: a Reset to
// another count, calculated columns added at once, or nothing.
TEST(RowSet, AClearedSetHasNoColumnsTillItIsFilledAgain) {
  auto filled = [] {
    db::RowSet set;
    db::FillRowSet(set, {{Variant(std::string("Alcatra")), Variant(1), Variant(2.5)}}, 3);
    set.Clear();
    return set;
  };
  {
    db::RowSet set = filled();
    EXPECT_EQ(set.ColumnCount(), 0u);
    EXPECT_EQ(set.RowCount(), 0u);
  }
  for (size_t n : {1u, 3u, 4u}) {
    SCOPED_TRACE(n);
    db::RowSet set = filled();
    set.Reset(n);
    ASSERT_EQ(set.ColumnCount(), n);
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(set.FormOf(i), Form::None) << "column " << i;
    for (size_t i = 0; i < n; ++i) set.PutInt(i, static_cast<int64_t>(i) + 10);
    set.EndRow();
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(set.Value(0, i).AsInt64(), static_cast<int64_t>(i) + 10);
  }
  {
    db::RowSet set = filled();
    set.AddVariantColumns(2);
    ASSERT_EQ(set.ColumnCount(), 2u);
    EXPECT_EQ(set.FormOf(0), Form::Variant);
  }
}

// A large fill leaves the next one the room its columns took; the next
// fill may be of another statement, with other forms and fewer rows.
TEST(RowSet, AFillAfterALargeOneOfAnotherShapeReadsItsOwnValues) {
  db::RowSet set;
  set.Reset(2);
  for (int i = 0; i < 1000; ++i) {
    set.PutInt(0, i);
    set.PutText(1, "Picanha " + std::to_string(i));
    set.EndRow();
  }
  set.Trim();
  set.Clear();
  set.Reset(2);
  set.PutText(0, "Fraldinha");
  set.PutNull(1);
  set.EndRow();
  set.PutText(0, "Cupim");
  set.PutFloat(1, 2.5);
  set.EndRow();
  set.Trim();
  ASSERT_EQ(set.RowCount(), 2u);
  EXPECT_EQ(set.FormOf(0), Form::Text);
  EXPECT_EQ(set.Text(1, 0), "Cupim");
  EXPECT_EQ(set.FormOf(1), Form::Float);
  EXPECT_TRUE(set.IsNull(0, 1));
  EXPECT_EQ(set.Float(1, 1), 2.5);
  set.Clear();
  set.Reset(3);  // more columns than the large fill had
  for (size_t c = 0; c < 3; ++c) set.PutInt(c, static_cast<int64_t>(c));
  set.EndRow();
  EXPECT_EQ(set.Int(0, 2), 2);
}

}  // namespace
