// The module's text, number and digest helpers.
#include <filesystem>

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "runtime/TextHelpers.h"
#include "testkit/Raised.h"

using namespace nf;

namespace {

// Covers the module's pure helpers for trimming and padding, month names, number parsing,
// rounding, splitting and joining, variants, SHA-1 and a base-64 style encoding. Most tests are
// tables of input and expected output, run without a database. Widths and positions count
// characters, not UTF-8 bytes, so many inputs carry accented letters. Only the number parser's
// tests alter shared state, the module's format settings, and their fixture puts it back.
TEST(TextHelpers, BlankTrimsOnlySpaces) {
  EXPECT_EQ(TrimEsquerda("    a"), "a");
  EXPECT_EQ(TrimEsquerda("\t a "), "\t a ");  // a tab is not a blank
  EXPECT_EQ(TrimDireita(" a  "), " a");
  EXPECT_EQ(TrimDireita("a\t"), "a\t");
  EXPECT_EQ(TrimAmbos("  é  "), "é");
  EXPECT_EQ(TrimAmbos("   "), "");
}

// The text is trimmed first and then padded on the left: "  12 " becomes two characters and gets
// four blanks for width 6. "São Paulo" is nine characters but ten bytes, so width 12 adds three. A
// text longer than the width is returned whole.
TEST(TextHelpers, AlinhaDireitaPadsByCharacters) {
  EXPECT_EQ(AlinhaDireita("  12 ", 6), "    12");
  EXPECT_EQ(AlinhaDireita("São Paulo", 12), "   São Paulo");  // ã counts once
  EXPECT_EQ(AlinhaDireita("1.234,500", 9), "1.234,500");
  EXPECT_EQ(AlinhaDireita("1.234.567,000", 10), "1.234.567,000");  // never cut
  EXPECT_EQ(AlinhaDireita("", 3), "   ");
  EXPECT_EQ(AlinhaDireita(core::FormatFloat(",0.000", 1234.5), 15), "      1.234,500");
}

// Zero and negative counts give an empty text instead of an error.
TEST(TextHelpers, ReplicaAndMonths) {
  EXPECT_EQ(Replica("-", 3), "---");
  EXPECT_EQ(Replica("ç", 2), "çç");
  EXPECT_EQ(Replica("=", 0), "");
  EXPECT_EQ(Replica("=", -2), "");
  EXPECT_EQ(ReplicaTexto("ab", 3), "ababab");
  EXPECT_EQ(ReplicaTexto("ab", -1), "");
  const char* meses[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                         "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(NomeMes(m), meses[m - 1]);
    EXPECT_EQ(RetornaNomeMes(m), meses[m - 1]);
  }
  // The values on both sides of 1 to 12 must raise EConvertError, with the number in the message;
  // FAIL catches a call that returns.
  for (int bad : {0, 13, -1}) {
    try {
      NomeMes(bad);
      FAIL() << bad;
    } catch (const core::EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "Mês inválido: " + std::to_string(bad));
    }
  }
}

TEST(TextHelpers, DecompoeDataHora) {
  // Date and time are added into one floating-point value, so this also shows that the 125
  // milliseconds survive the fraction of a day.
  DataHoraDecomposta d =
      DecompoeDataHora(core::EncodeDate(2024, 2, 29) + core::EncodeTime(23, 59, 58, 125));
  EXPECT_EQ(d.Ano, 2024);
  EXPECT_EQ(d.Mes, 2);
  EXPECT_EQ(d.Dia, 29);
  EXPECT_EQ(d.Hora, 23);
  EXPECT_EQ(d.Minuto, 59);
  EXPECT_EQ(d.Segundo, 58);
  EXPECT_EQ(d.Milissegundo, 125);
}

// Keeps the digits, drops leading zeros and pads with zeros to 15: 14 digits gain one zero, 11
// digits gain four. Fifteen is a minimum, so the 23-digit input comes back whole; going through a
// number type would lose digits there.
TEST(TextHelpers, SomenteNumeros15) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"12.345.678/0001-90", "012345678000190"},
      {"sem dígitos", "000000000000000"},
      {"", "000000000000000"},
      {"123.456.789-01", "000012345678901"},
      {"0000000000000000042", "000000000000042"},  // leading zeros beyond 15 go
      // Long digit strings keep every digit exactly.
      {"12345678901234567890123", "12345678901234567890123"},
  };
  for (auto& c : cases) EXPECT_EQ(SomenteNumeros15(c.in), c.out) << c.in;
}

class TextoParaValorTest : public ::testing::Test {
protected:
  // The separators are module-wide and the test below swaps them, so they are restored even when
  // an assertion fails; otherwise later tests would parse and format with the wrong ones.
  void TearDown() override {
    core::ModuleFormatSettings().DecimalSeparator = ',';
    core::ModuleFormatSettings().ThousandSeparator = '.';
  }
};

TEST_F(TextoParaValorTest, CommaDecimalOnly) {
  EXPECT_DOUBLE_EQ(TextoParaValor("12,5", -1), 12.5);
  EXPECT_DOUBLE_EQ(TextoParaValor("1.234,56", -1), 1234.56);
  EXPECT_DOUBLE_EQ(TextoParaValor(" 7 ", -1), 7);
  EXPECT_DOUBLE_EQ(TextoParaValor("-0,5", -1), -0.5);
  EXPECT_DOUBLE_EQ(TextoParaValor("abc", -1), -1);
  EXPECT_DOUBLE_EQ(TextoParaValor("", 3), 3);
  // A second decimal comma makes the text invalid, and the caller's default comes back instead of
  // the part read so far.
  EXPECT_DOUBLE_EQ(TextoParaValor("1,2,3", 3), 3);
  // With a point as the decimal separator even the plain "12" yields the default, so the result
  // depends on the settings and not only on the text.
  core::ModuleFormatSettings().DecimalSeparator = '.';
  core::ModuleFormatSettings().ThousandSeparator = ',';
  EXPECT_DOUBLE_EQ(TextoParaValor("12,5", -1), -1);
  EXPECT_DOUBLE_EQ(TextoParaValor("12", -1), -1);
}

// The blanks missing to reach the width go into the existing gaps: "um dois" has 7 characters, so
// width 10 adds three to its single gap. One extra blank goes to the first gap. A text longer than
// the width is cut to it.
TEST(TextHelpers, JustificaTexto) {
  struct {
    const char* in;
    int width;
    const char* out;
  } cases[] = {
      {"abcdef", 3, "abc"},
      {"abc", 3, "abc"},
      {"abc", 6, "abc"},                 // no blank: unchanged
      {"a b c", 9, "a  b    c"},         // one extra in the first gap, three in the second
      {"a b c", 6, "a  b c"},
      {"a b c", 7, "a  b  c"},
      {"um dois", 10, "um    dois"},
      {"ação é boa", 12, "ação  é  boa"},  // widths count characters
      {"", 0, ""},
  };
  for (auto& c : cases) EXPECT_EQ(JustificaTexto(c.in, c.width), c.out) << c.in << " / " << c.width;
}

TEST(TextHelpers, ArredondaTiesToEven) {
  struct {
    int casas;
    double valor, esperado;
  } cases[] = {
      {2, 0.125, 0.12}, {0, 2.5, 2},  {0, 3.5, 4},      {2, 1.005, 1.0},  // 100.49999... below the tie
      {2, 2.345, 2.35}, {0, -2.5, -2}, {3, 1.23456, 1.235}, {2, 10, 10},
      // The product in extended precision: just below a tie rounds down, just
      // above rounds up, where double arithmetic would land on the tie itself.
      {1, 0.35, 0.3},   {2, 0.005, 0.01},  {1, -0.35, -0.3}, {2, -0.005, -0.01},
      {1, 0.45, 0.5},   {1, 0.25, 0.2},    {2, 0.015, 0.01}, {2, 0.025, 0.03},
  };
  for (auto& c : cases) EXPECT_DOUBLE_EQ(Arredonda(c.casas, c.valor), c.esperado) << c.casas << " " << c.valor;
  // More places than the value can be scaled by: the value comes back unchanged.
  EXPECT_DOUBLE_EQ(Arredonda(255, 1.5), 1.5);
  // Scaling 1e5 by 20 places would give 1e25, far beyond a 64-bit integer.
  EXPECT_DOUBLE_EQ(Arredonda(20, 1e5), 1e5);
}

TEST(TextHelpers, ReplaceJoinSplitRemove) {
  EXPECT_EQ(SubstituiTexto("a-b-c", "-", "--"), "a--b--c");  // no re-scan of the new text
  // Matching runs from the left without overlap: the first two letters become "b" and the last "a"
  // remains.
  EXPECT_EQ(SubstituiTexto("aaa", "aa", "b"), "ba");
  EXPECT_EQ(SubstituiTexto("abc", "", "x"), "abc");
  EXPECT_EQ(SubstituiTexto("Abc", "a", "x"), "Abc");
  // Each line is trimmed and joined with one blank. The empty line still counts, which gives the
  // two blanks before "linha 3".
  EXPECT_EQ(JuntaLinhas("  linha 1 \r\n\tlinha 2\n\nlinha 3\r"), "linha 1 linha 2  linha 3");
  EXPECT_EQ(JuntaLinhas(""), "");
  // Every character of the second argument separates, line breaks are dropped, and a separator at
  // the end yields a final empty piece. An empty input yields no pieces at all.
  EXPECT_EQ(DivideTexto("a;b\r\n,c;", ";,"), (std::vector<std::string>{"a", "b", "c", ""}));
  EXPECT_EQ(DivideTexto("", ";"), std::vector<std::string>{});
  EXPECT_EQ(DivideTexto("\r\n", ";"), std::vector<std::string>{});
  EXPECT_EQ(DivideTexto("sem separador", ";"), std::vector<std::string>{"sem separador"});
  // Positions start at 1 and count characters, so 5 and 2 remove "çã".
  EXPECT_EQ(RemoveTrecho("Atenção", 5, 2), "Ateno");
  EXPECT_EQ(RemoveTrecho("abc", 1, 1), "bc");
  EXPECT_EQ(RemoveTrecho("abc", 5, 1), "abc");
}

TEST(TextHelpers, IifVariantAndNvl) {
  using core::Variant;
  EXPECT_EQ(IifVariant(Variant(true), Variant("s"), Variant("n")).AsString(), "s");
  EXPECT_EQ(IifVariant(Variant(0), Variant("s"), Variant("n")).AsString(), "n");
  EXPECT_EQ(IifVariant(Variant("1"), Variant(1), Variant(2)).AsInteger(), 1);
  try {
    // Null is neither true nor false here: it raises instead of choosing the second value.
    IifVariant(Variant::Null(), Variant(1), Variant(2));
    FAIL();
  } catch (const core::EVariantTypeCastError& e) {
    EXPECT_STREQ(e.what(), "Could not convert variant of type (Null) into type (Boolean)");
  }
  EXPECT_EQ(testkit::Raised<core::EVariantTypeCastError>([] { IifVariant(Variant("talvez"), Variant(1), Variant(2)); }),
            "Could not convert variant of type (UnicodeString) into type (Boolean)");
  EXPECT_EQ(Nvl(Variant::Null(), Variant(5)).AsInteger(), 5);
  // Zero is a value, so the replacement is not used.
  EXPECT_EQ(Nvl(Variant(0), Variant(5)).AsInteger(), 0);
  EXPECT_TRUE(Nvl(Variant(), Variant(5)).IsEmpty());  // Empty is not Null
}

// The long input has 56 bytes; the padding byte and the 8-byte length bring it to 65, one more
// than a 64-byte block holds.
TEST(TextHelpers, Sha1) {
  struct {
    const char* in;
    const char* hex;
  } cases[] = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",  // spans two blocks
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
  };
  for (auto& c : cases) EXPECT_EQ(Sha1Hex(CalculaSha1(c.in)), c.hex) << c.in;
  // A Latin-1 letter hashes as its one-byte code (ç = 0xE7), not its UTF-8 bytes.
  EXPECT_EQ(Sha1Hex(CalculaSha1("ç")), "132ccf0bbeffce4af8e88c1c38cb67d38432976f");
  try {
    // The euro sign lies above 255 and has no one-byte code, so it is refused rather than cut down
    // to a wrong byte.
    CalculaSha1("€");
    FAIL();
  } catch (const core::EConvertError& e) {
    EXPECT_STREQ(e.what(), "CalculaSha1: o texto tem um caractere com código acima de 255");
  }
}

// The alphabet runs 0-9, A-Z, a-z, with "/" as 63. For "M" the bits 010011 are 19, which is J, and
// the rest filled with zeros is 16, which is G. Standard Base64 decoders use another order and
// will not read this output.
TEST(TextHelpers, Radix64DigitsFirstNoPadding) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"M", "JG"},      // 010011 01(0000)
      {"Ma", "JM4"},    // 010011 010110 0001(00)
      {"Man", "JM5k"},  // 010011 010110 000101 101110
      {"\xC3\xBF", "/m"},  // ÿ = 0xFF: 111111 11(0000)
  };
  for (auto& c : cases) EXPECT_EQ(Radix64Codifica(c.in), c.out) << c.in;
  // Four bytes are 32 bits, which need six characters; with padding there would be eight.
  EXPECT_EQ(Radix64Codifica("abcd").size(), 6u);
  EXPECT_EQ(testkit::Raised<core::EConvertError>([] { Radix64Codifica("😀"); }),
            "Radix64Codifica: o texto tem um caractere com código acima de 255");
}

// The full path of the file that holds the module's code. A host loads it
// as libnotasfiscais.so; this test program links the module's objects, so
// here it is the program itself.
TEST(TextHelpers, CaminhoModuloIsTheModuleLibrary) {
  std::string caminho = CaminhoModulo();
  // canonical resolves the link under /proc to the real file, so the helper must return a resolved
  // path too.
  EXPECT_EQ(caminho, std::filesystem::canonical("/proc/self/exe").string());
  EXPECT_EQ(caminho.front(), '/');
}

}  // namespace
