// UTF-8 text routines: positions and lengths count characters.
#include <gtest/gtest.h>

#include "platform/core/Text.h"

using namespace core;

namespace {

// Checks the text routines on Portuguese text, where a letter may take two bytes in UTF-8, so that
// a byte-based result would differ from the expected one. Positions start at 1 and count
// characters, and 0 from Pos means not found. Out-of-range positions and lengths give a defined
// result instead of an error. Separate cases cover case folding, trimming, replacing, splitting
// and the conversions to and from Latin-1 and UTF-32.
TEST(Text, LengthCountsCodePoints) {
  EXPECT_EQ(Length(""), 0u);
  EXPECT_EQ(Length("abc"), 3u);
  EXPECT_EQ(Length("Março"), 5u);
  EXPECT_EQ(Length("ÇÃO€😀"), 5u);
  EXPECT_EQ(Length("\xE9t\xE9"), 3u);  // stray Latin-1 bytes count one each
}

TEST(Text, CopyPosDeleteInsert) {
  EXPECT_EQ(Copy("Atenção", 5, 3), "ção");
  EXPECT_EQ(Copy("Atenção", 0, 2), "At");      // index below 1 starts at 1
  EXPECT_EQ(Copy("Atenção", 6, 100), "ão");
  EXPECT_EQ(Copy("Atenção", 8, 1), "");
  EXPECT_EQ(Copy("Atenção", 2, 0), "");
  EXPECT_EQ(Pos("ção", "Atenção"), 5);
  EXPECT_EQ(Pos("x", "Atenção"), 0);
  EXPECT_EQ(Pos("", "abc"), 0);
  EXPECT_EQ(Pos("a", "banana", 3), 4);
  EXPECT_EQ(Pos("a", "banana", 7), 0);
  EXPECT_EQ(Delete("Atenção", 5, 2), "Ateno");
  EXPECT_EQ(Delete("Atenção", 6, 1), "Atenço");
  // Unlike Copy, which moves an index below 1 up to 1, Delete does nothing with it.
  EXPECT_EQ(Delete("abc", 0, 2), "abc");
  EXPECT_EQ(Delete("abc", 4, 1), "abc");
  EXPECT_EQ(Delete("abc", 2, 100), "a");
  EXPECT_EQ(Insert("ç", "Aão", 2), "Ação");
  EXPECT_EQ(Insert("xy", "abc", 10), "abcxy");
  EXPECT_EQ(StringOfChar("é", 3), "ééé");
  EXPECT_EQ(StringOfChar("-", 0), "");
}

// The capital of ÿ lies outside Latin-1, so a plain offset between cases does not work for every
// letter.
TEST(Text, CaseOfPortugueseLetters) {
  EXPECT_EQ(UpperCase("ação é ótima, ü ñ ÿ"), "AÇÃO É ÓTIMA, Ü Ñ Ÿ");
  EXPECT_EQ(LowerCase("AÇÃO É ÓTIMA"), "ação é ótima");
  EXPECT_EQ(UpperCase("x÷ß€"), "X÷ß€");  // no case: unchanged
  EXPECT_TRUE(SameText("São Paulo", "SÃO PAULO"));
  EXPECT_FALSE(SameText("Sao", "São"));
  EXPECT_TRUE(StartsText("nfe", "NFe 123"));
  EXPECT_TRUE(ContainsText("Exception: falha", "EXCEPTION"));
}

TEST(Text, TrimRemovesSpacesAndControls) {
  EXPECT_EQ(Trim(" \t\r\n ab c \x01\n"), "ab c");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a \t"), "  a");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim("é "), "é");  // multi-byte letters are never cut
}

TEST(Text, ReplaceQuoteSplit) {
  EXPECT_EQ(StringReplace("a.b.c", ".", ""), "abc");
  // The fourth argument says whether all matches are replaced, and the fifth whether case is
  // ignored.
  EXPECT_EQ(StringReplace("a.b.c", ".", "-", false), "a-b.c");
  EXPECT_EQ(StringReplace("São são SÃO", "são", "X", true, true), "X X X");
  EXPECT_EQ(StringReplace("abc", "", "X"), "abc");
  EXPECT_EQ(StringReplace("ÿa ŸA", "ÿa", "-", true, true), "- -");
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  // Each character of the second argument is a separator by itself, and two in a row enclose an
  // empty part.
  EXPECT_EQ(SplitString("a;b,,c", ";,"), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(SplitString("", ";"), (std::vector<std::string>{""}));
}

// The euro sign has no place in Latin-1 and turns into "?", so only text within that set survives
// the trip.
TEST(Text, Latin1RoundTrip) {
  EXPECT_EQ(ToLatin1("Ação€"), "A\xE7\xE3o?");
  EXPECT_EQ(FromLatin1("A\xE7\xE3o"), "Ação");
  EXPECT_EQ(FromU32(ToU32("Ação 😀")), "Ação 😀");
}

}  // namespace
