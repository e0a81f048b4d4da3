// Number and date formatting against the original runtime's results, for the
// masks and format strings the module uses.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "testkit/Raised.h"

using namespace core;

namespace {

// Checks number and date text in both directions: values to text through masks, and typed text
// back to values. Most tests walk a table of inputs and expected results and print the input on
// failure, while the float masks run as a parameterized suite with one test per row. Calls that
// pass no settings use the module's own, with a decimal comma, a dot for thousands and the day
// before the month; peer formats pass DotFormatSettings explicitly. Parsing tests also check that
// a refused text leaves the output variable as it was. Tests that parse dates fix the clock first,
// because a date without a full year is completed from it.
struct FloatCase {
  // Masks are written with "." for the decimal place and "," for grouping whatever the settings;
  // the settings only choose the characters printed, so ",0.00" gives "1.000,00" here.
  const char* mask;
  double value;
  const char* expected;
};

// Holds no state; it only ties FloatCase to the suite as its parameter type.
class FormatFloatTest : public ::testing::TestWithParam<FloatCase> {};

// The suite's tests are told apart only by row index, so the message carries the mask and the
// value to identify the failing row.
TEST_P(FormatFloatTest, MatchesOriginal) {
  const FloatCase& c = GetParam();
  EXPECT_EQ(FormatFloat(c.mask, c.value), c.expected) << "mask \"" << c.mask << "\" value " << c.value;
}

// Halves round away from zero, so 2.5 gives "3" and -0.5 gives "-1". A comma anywhere in the mask
// turns grouping on, even after a literal as in "Total:,0". Digits beyond the placeholders are
// never cut: they go before the first one, so "000-0" turns 12345 into "1234-5". The section is
// picked after rounding: -0.001 under "0.00;(0.00)" becomes zero and prints "0,00" without
// brackets. An empty negative section falls back to the first one with a minus sign, so "0;;zero"
// prints -3 as "-3".
const FloatCase kFloatCases[] = {
    // Weights and quantities of the printed permits and certificates.
    {",0.000", 1234567.8915, "1.234.567,892"},
    {",0.000", 0, "0,000"},
    {",0.000", 0.0005, "0,001"},
    {",0.000", -1234.5, "-1.234,500"},
    {",0.00", 999.995, "1.000,00"},
    {",0.00", 1.005, "1,01"},  // rounded on the 15-digit text, not the binary value
    {",0.00", 2.675, "2,68"},
    {",0.0000", 0.00005, "0,0001"},
    {",0.00000000", 1.23456789, "1,23456789"},
    {",0", 1234.5, "1.235"},
    {",0", -0.5, "-1"},
    // Copies, counters and codes.
    {"00", 3, "03"},
    {"00", 12, "12"},
    {"00", 123, "123"},
    {"000", 7, "007"},
    {"00000", 42, "00042"},
    {"000000000", 123456, "000123456"},
    {"00000000000", 1234.4, "00000001234"},
    {"000000000000000", 12345678000190.0, "012345678000190"},
    {"0", 2.5, "3"},
    {"0", -2.5, "-3"},
    {"0", 0.4, "0"},
    {"#0", 0, "0"},
    {"000-0", 12345, "1234-5"},
    // Money.
    {"#,0.00", 1234567.891, "1.234.567,89"},
    {"#,0.000", 0.1, "0,100"},
    {"#,0", 1000000, "1.000.000"},
    {"#,##0.00", 0, "0,00"},
    {"#,##0.00", 12.3, "12,30"},
    {"##,###,##0.00", 123456789.126, "123.456.789,13"},
    {"##,###,##0.0", 5, "5,0"},
    {"##,###,##0.000", 1.0005, "1,001"},
    {"##,###,##0.00000000", 0.123456789, "0,12345679"},
    {"###,###,##0.00", 1e12, "1.000.000.000.000,00"},
    {"####0.00", 123456.789, "123456,79"},
    {"##0.00", 5.5, "5,50"},
    {"##0.0000", 1.23456, "1,2346"},
    {"#0.00", 0.015, "0,02"},
    {"0.00", -1.005, "-1,01"},
    {"0.0", 0.05, "0,1"},
    {"0.0000", 3, "3,0000"},
    {"R$ #,##0.00", 1500.5, "R$ 1.500,50"},
    {"Total:,0", 1234, "Total:1.234"},
    // Optional places.
    {"#.##", 0, ""},
    {"#.##", 0.5, ",5"},
    {"0.##", 5, "5"},
    {"0.0#", 1.25, "1,25"},
    {"0.0#", 1.2, "1,2"},
    // Sections: a value that rounds to zero is zero, never "-0".
    {"0.00;(0.00)", -1.5, "(1,50)"},
    {"0.00;(0.00)", -0.001, "0,00"},
    {"0.00", -0.001, "0,00"},
    {"0;-0;zero", 0, "zero"},
    {"0;-0;\"zero\"", 0.2, "zero"},
    {"0;;zero", -3, "-3"},
    // Quoted literals and exponents.
    {"\"Nº \"000", 7, "Nº 007"},
    {"'(' 0 ')'", 7, "( 7 )"},
    {"0.00E+00", 1234.5, "1,23E+03"},
    {"0.00E+00", 0.000123, "1,23E-04"},
    {"0.0E-0", 1234.5, "1,2E3"},
    {"\\0", 5, "\\5"},  // a backslash is an ordinary character
    {",0.00", 1e20, "1E20"},  // more than 18 integer digits: general format
    {",0", 123456789012345678.0, "123.456.789.012.346.000"},  // 15 significant digits
};

// Without this line the rows would never run as tests. The length comes from the array, so adding
// a row is enough; a row put in the middle shifts the index of the tests after it.
INSTANTIATE_TEST_SUITE_P(Masks, FormatFloatTest, ::testing::ValuesIn(kFloatCases));

// The same kind of mask with the two separators swapped by the settings. The second mask has no
// comma, so it prints no thousand separator under these settings either.
TEST(FormatFloat, DotSettingsForPeers) {
  EXPECT_EQ(FormatFloat("#,0.00", 1234.5, DotFormatSettings()), "1,234.50");
  EXPECT_EQ(FormatFloat("0.00", 1234.5, DotFormatSettings()), "1234.50");
}

// Fifteen significant digits hide binary noise: 0.1 + 0.2 is stored as slightly more than 0.3 but
// prints "0,3". An integer part of 15 digits is still written out, while 1e15 needs 16 and
// switches to an exponent. On the small side 0.0001 stays plain and 0.00001 becomes "1E-5".
// Negative zero loses its sign.
TEST(FloatToStr, GeneralFormatFifteenDigits) {
  struct {
    double v;
    const char* s;
  } cases[] = {{0, "0"},
               {1.5, "1,5"},
               {-2.25, "-2,25"},
               {0.1, "0,1"},
               {0.1 + 0.2, "0,3"},
               {100, "100"},
               {123456789012345.0, "123456789012345"},
               {1e15, "1E15"},
               {1e20, "1E20"},
               {1.5e-7, "1,5E-7"},
               {0.0001, "0,0001"},
               {0.00001, "1E-5"},
               {1.0 / 3.0, "0,333333333333333"},
               {-0.0, "0"}};
  for (auto& c : cases) EXPECT_EQ(FloatToStr(c.v), c.s) << c.v;
}

// Half a cent rounds up to "0,01", and a mask without a negative section gets a plain leading
// minus.
TEST(FormatCurr, MoneyMasks) {
  EXPECT_EQ(FormatCurr("R$ #,##0.00", 1234.5), "R$ 1.234,50");
  EXPECT_EQ(FormatCurr("#,##0.00", 0.005), "0,01");
  EXPECT_EQ(FormatCurr("#,##0.00", -2.5), "-2,50");
}

// FloatToStrFixed does not group the thousands and FloatToStrNumber does; the second argument of
// both is the number of decimal places.
TEST(FloatToStr, FixedAndNumber) {
  EXPECT_EQ(FloatToStrFixed(1234.567, 2), "1234,57");
  // Rounding leaves nothing but zeros, so the minus sign is dropped as well.
  EXPECT_EQ(FloatToStrFixed(-0.004, 2), "0,00");
  // With no decimal places the separator disappears too.
  EXPECT_EQ(FloatToStrFixed(3, 0), "3");
  EXPECT_EQ(FloatToStrNumber(1234567.891, 2), "1.234.567,89");
  EXPECT_EQ(FloatToStrNumber(-1234.5, 1), "-1.234,5");
}

// The date is a whole number of days and the time a fraction of one, so the sum is a single
// moment. Month, minute and second have one digit and the hour is past noon, so padded, unpadded
// and 12-hour forms all give different texts.
class DateFormatTest : public ::testing::Test {
protected:
  // Thursday 29 February 2024, 13:05:09.045
  TDateTime t = EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 45);
};

// Letters work in either case, and "m" depends on what came before it: in "ddmmyyyyhhmmss" the
// first "mm" is the month 02 and the second, following the hour, is the minute 05. The "T" of the
// ISO form has to be quoted because a bare t is the short time. "zzz" pads the milliseconds to
// "045" and "zz" gives "45".
TEST_F(DateFormatTest, Specifiers) {
  struct {
    const char* mask;
    const char* expected;
  } cases[] = {
      {"dd/mm/yyyy", "29/02/2024"},
      {"DD/MM/YYYY", "29/02/2024"},
      {"DD", "29"},
      {"YY", "24"},
      {"YYYY", "2024"},
      {"yyyy-mm-dd", "2024-02-29"},
      {"dd-mm-yyyy", "29-02-2024"},
      {"hh:nn:ss", "13:05:09"},
      {"hh:nn:ss.zzz", "13:05:09.045"},
      {"ddmmyyyyhhmmss", "29022024130509"},
      {"yyyymmddhhmmss", "20240229130509"},
      {"hh:mm", "13:05"},          // m after h is the minute
      {"d/m/yy h:n:s", "29/2/24 13:5:9"},
      {"mmm", "fev"},
      {"mmmm", "fevereiro"},
      {"MMMM", "fevereiro"},
      {"ddd", "qui"},
      {"dddd", "quinta-feira"},
      {"ddddd", "29/02/2024"},
      {"dddddd", "quinta-feira, 29 de fevereiro de 2024"},
      {"c", "29/02/2024 13:05:09"},
      {"t", "13:05"},
      {"tt", "13:05:09"},
      {"hh:nn am/pm", "01:05 pm"},
      {"h:nn AM/PM", "1:05 PM"},
      {"h a/p", "1 p"},
      {"yyyy-mm-dd\"T\"hh:nn:ss", "2024-02-29T13:05:09"},
      {"'Data:' dd", "Data: 29"},
      {"hhh:nnn zz", "13:05 45"},  // a run of one letter is one specifier
  };
  for (auto& c : cases) EXPECT_EQ(FormatDateTime(c.mask, t), c.expected) << c.mask;
}

// Midnight is hour 12 on the 12-hour clock. In the last case the time lies well under a
// millisecond before midnight, and the carry has to reach the date as well, turning day 02 into
// 03.
TEST_F(DateFormatTest, ShortFormsAndMidnight) {
  EXPECT_EQ(DateToStr(t), "29/02/2024");
  EXPECT_EQ(TimeToStr(t), "13:05:09");
  EXPECT_EQ(DateTimeToStr(t), "29/02/2024 13:05:09");
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 1, 2)), "02/01/2024");  // no time at midnight
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 1, 2) + EncodeTime(0, 0, 1, 0)), "02/01/2024 00:00:01");
  EXPECT_EQ(FormatDateTime("hh:nn am/pm", EncodeDate(2024, 1, 2)), "12:00 am");
  // 23:59:59.9996 rounds to the next day, never to "24:00".
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss.zzz", EncodeDate(2024, 1, 2) + 0.99999999999),
            "03/01/2024 00:00:00.000");
}

struct MaskCase {
  // Up to three fields split by semicolons: the mask itself, then 0 when the value holds no
  // literals, then the blank character.
  const char* mask;
  const char* value;
  const char* expected;
};

// A leading "!" fills the places from the right, so ten digits in an eleven-place mask leave the
// gap in front: " 23.456.789-01". Without it they fill from the left, and "8701" gives "8701 -
// ", with spaces for the unused places even though the mask names "_" as its blank. A backslash
// makes the next character a literal here, unlike in FormatFloat.
TEST(FormatMaskText, MasksOfTheModule) {
  const MaskCase cases[] = {
      {"00.000.000/0000-00;0;_", "12345678000190", "12.345.678/0001-90"},
      {"99999-999;0;_", "87010000", "87010-000"},
      {"99999-999;0;_", "8701", "8701 -   "},
      {"00000-000;0; ", "87010000", "87010-000"},
      {"!(99) 9999-9999;0;_", "4432221111", "(44) 3222-1111"},
      {"!000\\.000\\.000\\-00;0; ", "12345678901", "123.456.789-01"},
      {"!000\\.000\\.000\\-00;0; ", "2345678901", " 23.456.789-01"},
      {"!00\\.000\\.000\\/0000\\-00;0; ", "12345678000190", "12.345.678/0001-90"},
      {"!##\\.###\\.###\\/####\\-##;0; ", "12345678000190", "12.345.678/0001-90"},
      {"!###\\.###\\.###\\.###\\-##;0; ", "12345678901234", "123.456.789.012-34"},
      // Literals saved in the value (";1" or no mask fields).
      {"99999-999;1;_", "87010-000", "87010-000"},
      {"99999-999", "87010000", "87010-000"},
      {"00/00/0000;1;_", "01/02/2024", "01/02/2024"},
      // Longer values keep their extra characters.
      {"00-00;0;_", "123456", "12-3456"},
      {"", "abc", "abc"},
  };
  for (auto& c : cases) EXPECT_EQ(FormatMaskText(c.mask, c.value), c.expected) << c.mask;
}

// Spaces around the number are accepted, and so is a missing integer part.
TEST(StrToFloat, ModuleDecimalComma) {
  EXPECT_DOUBLE_EQ(StrToFloat("1,5"), 1.5);
  EXPECT_DOUBLE_EQ(StrToFloat("  -12,25 "), -12.25);
  EXPECT_DOUBLE_EQ(StrToFloat("+3"), 3);
  EXPECT_DOUBLE_EQ(StrToFloat(",5"), 0.5);
  EXPECT_DOUBLE_EQ(StrToFloat("1,5E3"), 1500);
  EXPECT_DOUBLE_EQ(StrToFloat("1.5", DotFormatSettings()), 1.5);
  // Any value a failed parse could not produce by itself would do; it is checked once after the
  // loop, so it covers every refused text.
  double v = 7;
  // Thousand separators are refused, so grouped output such as "1.234,56" cannot be read back by
  // this function.
  for (const char* bad : {"", " ", "abc", "1.5", "1.234,56", "1,2,3", "1e", "--1", "12abc", ","}) {
    EXPECT_FALSE(TryStrToFloat(bad, v)) << bad;
  }
  EXPECT_EQ(v, 7);  // untouched on failure
  EXPECT_DOUBLE_EQ(StrToFloatDef("x", 9.5), 9.5);
}

TEST(StrToFloat, ErrorMessage) {
  try {
    StrToFloat("abc");
    // Fails the test when nothing is raised; without it a parser that accepted the text would pass
    // unnoticed.
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
    EXPECT_EQ(e.ClassName(), "EConvertError");
  }
}

// Both "$" and "0x" introduce hexadecimal. Leading spaces are skipped, but a trailing one, as in
// "12 ", makes the text invalid.
TEST(StrToInt, ParsesAndRejects) {
  int v = 0;
  EXPECT_TRUE(TryStrToInt("42", v));
  EXPECT_EQ(v, 42);
  EXPECT_TRUE(TryStrToInt("  -7", v));
  EXPECT_EQ(v, -7);
  EXPECT_TRUE(TryStrToInt("$1F", v));
  EXPECT_EQ(v, 31);
  EXPECT_TRUE(TryStrToInt("0x10", v));
  EXPECT_EQ(v, 16);
  EXPECT_TRUE(TryStrToInt("2147483647", v));
  EXPECT_TRUE(TryStrToInt("-2147483648", v));
  EXPECT_EQ(v, INT32_MIN);
  // 2147483648 is one above the largest int, so it must be refused and not wrap to a negative
  // number.
  for (const char* bad : {"", "abc", "2147483648", "1,5", "12 ", "+", "1.0"}) EXPECT_FALSE(TryStrToInt(bad, v)) << bad;
  EXPECT_EQ(StrToIntDef("x1", -1), -1);
  int64_t big = 0;
  // The lowest 64-bit value has no positive counterpart, so a parser that reads the digits first
  // and negates afterwards needs special care here.
  EXPECT_TRUE(TryStrToInt64("-9223372036854775808", big));
  EXPECT_EQ(big, INT64_MIN);
  EXPECT_FALSE(TryStrToInt64("9223372036854775808", big));
  EXPECT_EQ(testkit::Raised<EConvertError>([] { StrToInt("abc"); }), "'abc' is not a valid integer value");
  EXPECT_EQ(IntToStr(-12), "-12");
}

// Fixes today at 15 June 2026, so the results for missing and two-digit years do not change with
// the day the tests run.
class StrToDateTest : public ::testing::Test {
protected:
  void SetUp() override { SetClock(std::make_shared<FixedClock>(EncodeDate(2026, 6, 15))); }
  // The clock is set outside the fixture object, so it has to be dropped here or later tests would
  // still see 2026.
  void TearDown() override { SetClock(nullptr); }
};

// With the clock in 2026, year 75 becomes 2075 and 80 becomes 1980, so the two-digit window breaks
// somewhere between them.
TEST_F(StrToDateTest, ShortDateFormat) {
  EXPECT_EQ(StrToDate("29/02/2024"), EncodeDate(2024, 2, 29));
  EXPECT_EQ(StrToDate(" 1/2/2024 "), EncodeDate(2024, 2, 1));
  EXPECT_EQ(StrToDate("05/03"), EncodeDate(2026, 3, 5));       // current year
  EXPECT_EQ(StrToDate("05/03/26"), EncodeDate(2026, 3, 5));    // two-digit year window
  EXPECT_EQ(StrToDate("05/03/80"), EncodeDate(1980, 3, 5));
  EXPECT_EQ(StrToDate("05/03/75"), EncodeDate(2075, 3, 5));
  TDateTime d = 1;
  // Day and month are never swapped to rescue a text: "12/13/2024" fails because there is no month
  // 13. 29 February is refused in 2023, which is not a leap year.
  for (const char* bad : {"", "x", "31/02/2024", "2024-02-29", "29/02/2023", "1/2/3/4", "12/13/2024"})
    EXPECT_FALSE(TryStrToDate(bad, d)) << bad;
  EXPECT_EQ(d, 1);
  try {
    StrToDate("x");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'x' is not a valid date");
  }
}

// The comparison is exact, so parsing must give the very double that EncodeDate plus EncodeTime
// gives. A time alone has no day part, and an hour without minutes, as in "29/02/2024 13", is
// refused.
TEST_F(StrToDateTest, DateAndTime) {
  EXPECT_EQ(StrToDateTime("29/02/2024 13:05"), EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 0, 0));
  EXPECT_EQ(StrToDateTime("29/02/2024 13:05:09"), EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 0));
  EXPECT_EQ(StrToDateTime("29/02/2024"), EncodeDate(2024, 2, 29));
  EXPECT_EQ(StrToDateTime("13:05"), EncodeTime(13, 5, 0, 0));
  EXPECT_EQ(StrToDateTime("29/02/2024 1:05 PM"), EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 0, 0));
  TDateTime d;
  for (const char* bad : {"29/02/2024 25:00", "29/02/2024 10:61", "29/02/2024 x", "29/02/2024 13"})
    EXPECT_FALSE(TryStrToDateTime(bad, d)) << bad;
  try {
    StrToDateTime("amanhã");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'amanhã' is not a valid date and time");
  }
}

// The tests above that pass no settings depend on these three values.
TEST(ModuleFormatSettings, PtBrDefaults) {
  const FormatSettings& fs = ModuleFormatSettings();
  EXPECT_EQ(fs.DecimalSeparator, ',');
  EXPECT_EQ(fs.ThousandSeparator, '.');
  EXPECT_EQ(fs.ShortDateFormat, "dd/mm/yyyy");
}

}  // namespace
