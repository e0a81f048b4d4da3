// Variant conversions and comparison rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Variant.h"
#include "testkit/Raised.h"

using namespace core;

namespace {

// Pins how a Variant converts, compares and is copied. Null and empty are different states: both
// read as empty text, but an empty value also reads as zero, while asking Null for a number or a
// boolean raises. Failed conversions raise EVariantTypeCastError naming the source and target
// types, and the exact wording is checked. Text becomes a number or a date by the module's own
// formats, with some extra tolerance for a decimal point. The last test puts each kind of value
// over each other kind.
TEST(Variant, NullAndEmpty) {
  Variant n = Variant::Null(), e;
  EXPECT_EQ(n.AsString(), "");
  EXPECT_EQ(VarToStr(n), "");
  EXPECT_EQ(e.AsString(), "");
  EXPECT_EQ(e.AsFloat(), 0.0);
  EXPECT_EQ(testkit::Raised<EVariantTypeCastError>([&] { n.AsFloat(); }),
            "Could not convert variant of type (Null) into type (Double)");
  // Null names Int64 here even though AsInteger was asked; a number too large for an int names
  // Integer instead.
  EXPECT_EQ(testkit::Raised<EVariantTypeCastError>([&] { n.AsInteger(); }),
            "Could not convert variant of type (Null) into type (Int64)");
  EXPECT_EQ(testkit::Raised<EVariantTypeCastError>([&] { n.AsBoolean(); }),
            "Could not convert variant of type (Null) into type (Boolean)");
  EXPECT_EQ(VarTypeName(n.VarType()), "Null");
}

// More lenient than StrToFloat, which refuses "1.5". With both a dot and a comma present, as in
// "1.234,5", the text is refused here too.
TEST(Variant, TextToNumber) {
  EXPECT_DOUBLE_EQ(Variant("1,5").AsFloat(), 1.5);
  EXPECT_DOUBLE_EQ(Variant("1.5").AsFloat(), 1.5);  // "." when no "," is present
  EXPECT_EQ(Variant("42").AsInteger(), 42);
  EXPECT_EQ(Variant(" 7 ").AsFloat(), 7);
  EXPECT_EQ(testkit::Raised<EVariantTypeCastError>([] { Variant("abc").AsFloat(); }),
            "Could not convert variant of type (UnicodeString) into type (Double)");
  EXPECT_EQ(testkit::Raised<EVariantTypeCastError>([] { Variant("1.234,5").AsFloat(); }),
            "Could not convert variant of type (UnicodeString) into type (Double)");
  EXPECT_TRUE(Variant("true").AsBoolean());
  EXPECT_FALSE(Variant("0").AsBoolean());
  // Text holding a number is true when that number is not zero.
  EXPECT_TRUE(Variant("2,5").AsBoolean());
}

TEST(Variant, NumberToText) {
  EXPECT_EQ(Variant(1.5).AsString(), "1,5");
  EXPECT_EQ(Variant(12).AsString(), "12");
  EXPECT_EQ(Variant(int64_t{-3}).AsString(), "-3");
  EXPECT_EQ(Variant(true).AsString(), "True");
  EXPECT_EQ(Variant::FromDate(EncodeDate(2024, 2, 29)).AsString(), "29/02/2024");
  // A half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, whereas FormatFloat prints
  // 2.5 as "3".
  EXPECT_EQ(Variant(2.5).AsInteger(), 2);  // banker's rounding
  EXPECT_EQ(Variant(3.5).AsInteger(), 4);
  // True has all bits set as an integer, so code must test for non-zero and not for 1.
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  EXPECT_EQ(testkit::Raised<EVariantTypeCastError>([] { Variant(1e300).AsInt64(); }),
            "Could not convert variant of type (Double) into type (Int64)");
  EXPECT_EQ(testkit::Raised<EVariantTypeCastError>([] { Variant(3e9).AsInteger(); }),
            "Could not convert variant of type (Double) into type (Integer)");
}

// Null equals only Null, while an empty value equals both "" and 0. Text is compared with a number
// by its numeric value, and text that is not a number is simply unequal and raises nothing. Two
// texts must match in case.
TEST(Variant, Equality) {
  EXPECT_TRUE(Variant::Null() == Variant::Null());
  EXPECT_FALSE(Variant::Null() == Variant(0));
  EXPECT_FALSE(Variant::Null() == Variant(""));
  EXPECT_TRUE(Variant(1) == Variant(1.0));
  EXPECT_TRUE(Variant("1,5") == Variant(1.5));
  EXPECT_FALSE(Variant("abc") == Variant(1));
  EXPECT_TRUE(Variant("abc") == Variant("abc"));
  EXPECT_FALSE(Variant("abc") == Variant("ABC"));
  EXPECT_TRUE(Variant() == Variant());
  EXPECT_TRUE(Variant() == Variant(""));
  EXPECT_TRUE(Variant() == Variant(0));
  EXPECT_FALSE(Variant() == Variant("x"));
  EXPECT_FALSE(Variant() == Variant::Null());
}

// The sign of the result gives the order. 2 comes before 10 because numbers are compared as
// numbers; as text "10" would come first. The third argument ignores case.
TEST(Variant, CompareOrdersNullFirst) {
  EXPECT_LT(Variant::Compare(Variant::Null(), Variant(0)), 0);
  EXPECT_LT(Variant::Compare(Variant(2), Variant(10)), 0);
  EXPECT_EQ(Variant::Compare(Variant("abc"), Variant("ABC"), true), 0);
  EXPECT_NE(Variant::Compare(Variant("abc"), Variant("ABC")), 0);
}

TEST(Variant, DatesFromText) {
  EXPECT_EQ(Variant("29/02/2024 10:00").AsDateTime(), EncodeDate(2024, 2, 29) + EncodeTime(10, 0, 0, 0));
  EXPECT_EQ(testkit::Raised<EVariantTypeCastError>([] { Variant("x").AsDateTime(); }),
            "Could not convert variant of type (UnicodeString) into type (Date)");
}

// A value holds a number or a text in the same room: copies, moves and
// assignments between the kinds keep each value whole, and a number has no
// text of its own.
TEST(Variant, CopiesAndAssignmentsAcrossKinds) {
  const std::string longText(40, 'x');  // beyond a string's own buffer
  // One value for each kind, plus a short and a long text, which a string stores differently. The
  // bytes are given with their length so that the zero in the middle is kept.
  const std::vector<Variant> values = {Variant(),          Variant::Null(),     Variant(7),
                                       Variant(int64_t{1} << 40), Variant(2.5), Variant::FromDate(45000.25),
                                       Variant(true),      Variant("curto"),    Variant(longText),
                                       Variant::FromBytes(std::string("a\0b", 3))};
  for (const Variant& from : values) {
    // Ten values over ten targets make 100 pairs, including each kind over itself. A number put
    // over a text has to release that text, and a text put over a number has to create one.
    for (const Variant& to : values) {
      SCOPED_TRACE(from.DebugString() + " over " + to.DebugString());
      Variant copied = to;
      copied = from;
      EXPECT_EQ(copied.VarType(), from.VarType());
      EXPECT_EQ(copied.RawText(), from.RawText());
      EXPECT_EQ(copied.DebugString(), from.DebugString());
      // The source is only moved from and never read again; the checks look at the target.
      Variant source = from, moved = to;
      moved = std::move(source);
      EXPECT_EQ(moved.VarType(), from.VarType());
      EXPECT_EQ(moved.RawText(), from.RawText());
      EXPECT_EQ(moved.DebugString(), from.DebugString());
      Variant built(std::move(moved));
      EXPECT_EQ(built.DebugString(), from.DebugString());
    }
    // Self-assignment by copy and then by move, through references to the same object: releasing
    // the old content before reading the new would lose the value.
    Variant self = from;
    const Variant& alias = self;
    self = alias;
    Variant& same = self;
    self = std::move(same);
    EXPECT_EQ(self.DebugString(), from.DebugString());
  }
  EXPECT_EQ(Variant(12).RawText(), "");
  EXPECT_EQ(Variant::FromDate(1.5).AsFloat(), 1.5);
  EXPECT_EQ(Variant(true).AsInteger(), -1);
}

}  // namespace
