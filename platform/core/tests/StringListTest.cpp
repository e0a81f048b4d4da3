// TStringList: line text, delimited text, name=value lines, sorting.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/core/Exceptions.h"
#include "platform/core/StringList.h"
#include "testkit/Raised.h"

using namespace core;

namespace {

// Exercises the list of lines through its text forms, its name=value view, its ordering and its
// files. This helper copies the lines into a vector, so that a whole list is compared at once and
// a mismatch prints its contents. Several tests write a list out and read it back, since both
// directions must agree on line breaks, quoting and empty items. Errors are matched by type and
// exact message, and the line count is checked after several of them to show that the failed call
// changed nothing.
std::vector<std::string> Items(const TStringList& l) { return {l.begin(), l.end()}; }

// CR LF, a lone LF and a lone CR each end one line, so the CR LF pair must not count twice. Text
// ends every line with CR LF, the last one included, which is why reading a final break must add
// no line.
TEST(StringList, TextWritesCrLfAndReadsAnyBreak) {
  TStringList l;
  l.SetText("a\r\nb\nc\rd\r\n\r\ne");
  EXPECT_EQ(Items(l), (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
  EXPECT_EQ(l.Text(), "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n");
  l.SetText("x\r\n");
  EXPECT_EQ(l.Count(), 1);  // a final break adds no empty line
  l.SetText("");
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(l.Text(), "");
}

// An item is quoted when it holds a space, a comma or a quote, and inner quotes are doubled. The
// empty last item shows only as the trailing comma.
TEST(StringList, CommaTextQuotesLikeTheOriginal) {
  TStringList l;
  l.Add("simples");
  l.Add("com espaço");
  l.Add("a,b");
  l.Add("diz \"oi\"");
  l.Add("");
  EXPECT_EQ(l.CommaText(), "simples,\"com espaço\",\"a,b\",\"diz \"\"oi\"\"\",");
  TStringList r;
  r.SetCommaText(l.CommaText());
  EXPECT_EQ(Items(r), Items(l));

  // A single empty line would otherwise give an empty text, with nothing to show that there is a
  // line.
  TStringList one;
  one.Add("");
  EXPECT_EQ(one.CommaText(), "\"\"");

  // When reading, unquoted spaces separate items just as commas do, and those around a comma are
  // skipped; the trailing comma adds an empty item.
  r.SetCommaText("a b, c ,\"d e\",");
  EXPECT_EQ(Items(r), (std::vector<std::string>{"a", "b", "c", "d e", ""}));
}

// In strict mode only the delimiter splits, so "a b" stays whole and is written back without
// quotes.
TEST(StringList, DelimitedTextStrictAndOtherDelimiter) {
  TStringList l;
  l.Delimiter = ';';
  l.StrictDelimiter = true;
  l.SetDelimitedText("a b;c;;d");
  EXPECT_EQ(Items(l), (std::vector<std::string>{"a b", "c", "", "d"}));
  EXPECT_EQ(l.DelimitedText(), "a b;c;;d");
  // CommaText keeps its own rules whatever the delimiter settings.
  EXPECT_EQ(l.CommaText(), "\"a b\",c,,d");
}

// Names are found without regard to case. A line without "=" has neither a name nor a value, yet
// keeps its place in the list.
TEST(StringList, NamesAndValues) {
  TStringList l("DOCUMENTO=CCE\r\nchavenota=123\r\nsem separador\r\nlote=0");
  EXPECT_EQ(l.Values("CHAVENOTA"), "123");
  EXPECT_EQ(l.Values("ausente"), "");
  EXPECT_EQ(l.Names(0), "DOCUMENTO");
  EXPECT_EQ(l.Names(2), "");
  EXPECT_EQ(l.ValueFromIndex(2), "");
  EXPECT_EQ(l.IndexOfName("Lote"), 3);
  l.SetValue("lote", "7");
  EXPECT_EQ(l[3], "lote=7");
  // The name ends at the first "=", so the value may contain more of them.
  l.SetValue("novo", "x=y");
  EXPECT_EQ(l.Values("novo"), "x=y");
  // Setting an empty value removes the line: four lines, one added and one removed, leave four.
  l.SetValue("DOCUMENTO", "");
  EXPECT_EQ(l.IndexOfName("DOCUMENTO"), -1);
  EXPECT_EQ(l.Count(), 4);
}

TEST(StringList, IndexOfIgnoresCaseUnlessAsked) {
  TStringList l;
  l.Add("Ação");
  l.Add("b");
  EXPECT_EQ(l.IndexOf("AÇÃO"), 0);
  EXPECT_EQ(l.IndexOf("c"), -1);
  l.CaseSensitive = true;
  EXPECT_EQ(l.IndexOf("AÇÃO"), -1);
  EXPECT_EQ(l.IndexOf("Ação"), 0);
}

// The order ignores case, so "B" equals "b". When duplicates are accepted it goes in before its
// equal, at index 1; when they are ignored, Add returns the index of the line already there, also
// 1.
TEST(StringList, SortedDuplicatesModes) {
  struct {
    TStringList::Duplicates mode;
    std::vector<std::string> expected;
  } cases[] = {
      {TStringList::dupAccept, {"a", "B", "b", "c"}},
      {TStringList::dupIgnore, {"a", "b", "c"}},
  };
  for (auto& c : cases) {
    TStringList l;
    l.DuplicatesMode = c.mode;
    l.SetSorted(true);
    l.Add("c");
    l.Add("b");
    l.Add("a");
    int at = l.Add("B");
    EXPECT_EQ(Items(l), c.expected);
    EXPECT_EQ(at, 1);
  }
  TStringList e;
  e.DuplicatesMode = TStringList::dupError;
  e.SetSorted(true);
  e.Add("x");
  try {
    e.Add("X");
    FAIL();
  } catch (const EListError& ex) {
    EXPECT_STREQ(ex.what(), "String list does not allow duplicates");
  }
  EXPECT_EQ(e.Count(), 1);
  // Inserting at a chosen place could break the order, so it is refused whatever the text is.
  EXPECT_EQ(testkit::Raised<EListError>([&] { e.Insert(0, "a"); }), "Operation not allowed on sorted list");
}

TEST(StringList, SortKeepsObjectsAndPutsAccentsBesideTheirLetter) {
  int one = 1, two = 2, three = 3;
  TStringList l;
  l.AddObject("Évora", &one);
  l.AddObject("Zebra", &two);
  l.AddObject("abacate", &three);
  l.Sort();
  EXPECT_EQ(Items(l), (std::vector<std::string>{"abacate", "Évora", "Zebra"}));
  EXPECT_EQ(l.Objects(1), &one);
  EXPECT_EQ(l.Objects(2), &two);
  // The callback gets two indexes into the list, not the lines. Sizes are cast to int before
  // subtracting, because an unsigned difference would wrap where a negative one is needed. Longest
  // goes first: 7 bytes for "abacate", 6 for "Évora", 5 for "Zebra".
  l.CustomSort([](const TStringList& s, int a, int b) {
    return static_cast<int>(s[b].size()) - static_cast<int>(s[a].size());
  });
  EXPECT_EQ(l[0], "abacate");
}

TEST(StringList, BoundsErrors) {
  TStringList l;
  l.Add("a");
  try {
    (void)l[1];
    FAIL();
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (1)");
  }
  EXPECT_EQ(testkit::Raised<EListError>([&] { l.Delete(-1); }), "List index out of bounds (-1)");
  EXPECT_EQ(testkit::Raised<EListError>([&] { l.Put(5, "x"); }), "List index out of bounds (5)");
  EXPECT_EQ(l.Count(), 1);
}

// The byte order mark is dropped on loading and not written back, and the lone LF becomes CR LF on
// saving.
TEST(StringList, FilesSkipBomAndReportMissing) {
  std::string path = ::testing::TempDir() + "stringlist_test.txt";
  {
    // Binary mode keeps the line breaks as written, and the block closes the file before it is
    // loaded.
    std::ofstream f(path, std::ios::binary);
    f << "\xEF\xBB\xBFlinha 1\r\nlinha ç\n";
  }
  TStringList l;
  l.LoadFromFile(path);
  EXPECT_EQ(Items(l), (std::vector<std::string>{"linha 1", "linha ç"}));
  l.SaveToFile(path);
  std::ifstream in(path, std::ios::binary);
  std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(back, "linha 1\r\nlinha ç\r\n");
  std::remove(path.c_str());
  try {
    l.LoadFromFile(path);
    FAIL();
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + path + "\". No such file or directory");
  }
  EXPECT_EQ(l.Count(), 2);  // a failed load keeps the lines
}

}  // namespace
