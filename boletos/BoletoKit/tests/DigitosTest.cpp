// Field widening, check-digit routines and the due-date factor.
#include <cmath>

#include <gtest/gtest.h>

#include "boletos/BoletoKit/bkCobranca.h"
#include "boletos/BoletoKit/bkDigitos.h"
#include "platform/core/Exceptions.h"
#include "testkit/Raised.h"

namespace nf::boletos {
namespace {

// Exercises the text, check-digit, date and money helpers that the barcode rests on, with the
// expected values written out. They work on plain values, so no title is needed. The digit
// routines return text, because a remainder may take two characters, and raise EConvertError on a
// non-digit. Both due-date functions count days from 07/10/1997 but part at day 10000, where
// FatorVencimento counts on and FatorVencimentoCodigoBarra restarts. CasoAjuste is one row of the
// widening table: text, width, whether the padding goes on the right, fill and result.
struct CasoAjuste {
  const char* texto;
  int largura;
  bool direita;
  char preenchimento;
  const char* esperado;
};

// The third column decides both the padded side and the end that survives a cut. With false the
// padding goes on the left and the last characters stay, so "ação" cut to 2 is AO; with true the
// first ones stay, so cut to 3 it is ACA. Widths count characters, not UTF-8 bytes.
TEST(AjustarTamanho, WidensFoldsAndCuts) {
  const CasoAjuste casos[] = {
      {"ação", 6, true, ' ', "ACAO  "},
      {"ação", 2, false, ' ', "AO"},
      {"ação", 3, true, ' ', "ACA"},
      {"12345", 3, false, '0', "345"},
      {"7", 4, false, '0', "0007"},
      {"7", 4, false, '-', "   7"},         // a sign as fill becomes a blank
      {"a?b", 3, true, ' ', "A B"},         // the question mark is outside the set
      {"", 3, false, '0', "000"},
      {"  12 ", 4, false, '0', "0012"},     // trimmed before widening
      {"abc", 5, true, 'x', "ABCXX"},       // the fill is upper-cased too
      {"Ñandú çÃo", 10, true, ' ', "NANDU CAO "},
      {"ÅÆ×Ø", 4, true, '0', "    "},       // no fold for these: blanks
      {"ýÿß€", 4, true, '0', "    "},
      {"R$ 1.000,00 (ok)", 16, true, ' ', "R$ 1.000,00 (OK)"},
      {"a\tb", 3, true, ' ', "A B"},        // an inner control character becomes a blank
      {"1234567890", 4, true, ' ', "1234"},  // padded on the right keeps the first characters
  };
  for (const auto& c : casos)
    EXPECT_EQ(AjustarTamanho(c.texto, c.largura, c.direita, c.preenchimento), c.esperado)
        << "'" << c.texto << "' " << c.largura;
}

TEST(DigitoModulo, KnownValues) {
  // Weights 2 and 1 alternate from the right and a two-digit product counts as the sum of its
  // digits, as 7*2 = 14 counts 5. The total is 26, and 4 completes it to 30.
  EXPECT_EQ(DigitoModulo10("0019373700"), "4");
  EXPECT_EQ(DigitoModulo10(""), "0");
  // Weights rise from 2, starting at the right: 1*2 + 4*3 + 3*4 = 26, remainder 4, digit 11 - 4 =
  // 7.
  EXPECT_EQ(DigitoModulo11("341", 9, false), "7");
  EXPECT_EQ(DigitoModulo11("001", 9, false), "9");
  // The last argument chooses between the remainder and the digit. The sum is 156 and the
  // remainder 2, so true gives 2 and false gives 11 - 2 = 9.
  EXPECT_EQ(DigitoModulo11("12345678", 9, true), "2");
  EXPECT_EQ(DigitoModulo11("12345678", 9, false), "9");
  // Remainder 10 is a two-character text with the remainder flag.
  EXPECT_EQ(DigitoModulo11("1", 9, true), "2");
  EXPECT_EQ(DigitoModulo11("5", 9, true), "10");
  // Remainders 0 and 1: 0 for the plain digit; 1 and 0 for the alternative.
  EXPECT_EQ(DigitoModulo11("0", 9, false), "0");
  EXPECT_EQ(DigitoModulo11Alternativo("0", 9, false), "1");
  EXPECT_EQ(DigitoModulo11Alternativo("6", 9, false), "0");   // 12 mod 11 = 1
  EXPECT_EQ(DigitoModulo11Alternativo("1", 9, false), "9");   // 11 - 2
  // Weights cycle back to 2 after the limit: 1*2 + 1*3 + 1*2 with limit 3.
  EXPECT_EQ(DigitoModulo11("111", 3, true), "7");
  EXPECT_EQ(DigitoModulo11Peso9("12345678"), "9");
  // These weights are counted from the left, unlike those of modulo 11: the third digit has weight
  // 9 here, while the 21st has 3. The result is the last digit of the sum.
  EXPECT_EQ(DigitoPesos1973("123"), "9");  // 1*0 + 2*1 + 3*9 = 29
  EXPECT_EQ(DigitoPesos1973("000000000000000000001"), "3");  // the 21st weight is 3
}

TEST(DigitoModulo, NonDigitsRaiseTheConversionError) {
  EXPECT_EQ(testkit::Raised<core::EConvertError>([] { DigitoModulo10("12A4"); }), "'A' is not a valid integer value");
  EXPECT_EQ(testkit::Raised<core::EConvertError>([] { DigitoModulo11("1 2", 9, false); }),
            "' ' is not a valid integer value");
  // The message must quote the whole character, although ç takes two bytes in UTF-8.
  EXPECT_EQ(testkit::Raised<core::EConvertError>([] { DigitoModulo11Alternativo("1ç", 9, false); }),
            "'ç' is not a valid integer value");
  EXPECT_EQ(testkit::Raised<core::EConvertError>([] { DigitoPesos1973("-1"); }), "'-' is not a valid integer value");
  // There are 21 weights, so a 22nd digit has none and the input is refused whole.
  EXPECT_EQ(testkit::Raised<core::Exception>([] { DigitoPesos1973("1234567890123456789012"); }),
            "DigitoPesos1973: a entrada tem mais de 21 dígitos (1234567890123456789012)");
}

TEST(RemoverZerosEsquerda, KeepsFromFirstSignificantCharacter) {
  EXPECT_EQ(RemoverZerosEsquerda("000"), "");
  EXPECT_EQ(RemoverZerosEsquerda("0A0"), "");
  // The A goes along with the zeros before it, while a leading minus stops the removal, so "-05"
  // keeps its zero.
  EXPECT_EQ(RemoverZerosEsquerda("00A1"), "1");
  EXPECT_EQ(RemoverZerosEsquerda("0012"), "12");
  EXPECT_EQ(RemoverZerosEsquerda("-05"), "-05");
  EXPECT_EQ(RemoverZerosEsquerda(""), "");
}

// Values no title can hold are refused, never converted with undefined results.
TEST(FatorVencimento, DatesAndValuesOutsideTheirTypesAreRefused) {
  // 2958466 is the day after 31/12/9999, and 1.2e19 is beyond a signed 64-bit integer in either
  // direction. NaN compares false with both bounds, so a test for "below or above" alone would let
  // it through.
  for (double d : {1.2e19, -1.2e19, 2958466.0, std::nan("")}) {
    EXPECT_EQ(testkit::Raised<core::Exception>([&] { (void)FatorVencimentoCodigoBarra(d); }),
              "A data de vencimento do título não é uma data válida.") << d;
    EXPECT_EQ(testkit::Raised<core::Exception>([&] { (void)FatorVencimento(d); }),
              "A data de vencimento do título não é uma data válida.") << d;
  }
  // The last valid day is 2922755 days after the start and still folds to four digits.
  EXPECT_EQ(FatorVencimentoCodigoBarra(DataDe(9999, 12, 31)).size(), 4u);
  EXPECT_EQ(testkit::Raised<core::Exception>([] { (void)Currency(1e300); }),
            "O valor 1e+300 está fora do intervalo do tipo moeda.");
  EXPECT_EQ(testkit::Raised<core::Exception>([] { (void)Currency(std::nan("")); }),
            "O valor nan está fora do intervalo do tipo moeda.");
  // Raw() counts ten-thousandths, so the amount is multiplied by 10000.
  EXPECT_EQ(Currency(922337203685.0).Raw(), 9223372036850000);
}

// This count is neither padded nor folded: day 10000 has five digits and the day before the start
// gives -1. It must not go into the four-digit field of the barcode.
TEST(FatorVencimento, PlainDayCount) {
  EXPECT_EQ(FatorVencimento(DataDe(2000, 7, 3)), "1000");
  EXPECT_EQ(FatorVencimento(DataDe(2025, 2, 21)), "9999");
  EXPECT_EQ(FatorVencimento(DataDe(2025, 2, 22)), "10000");
  EXPECT_EQ(FatorVencimento(DataDe(1997, 10, 6)), "-1");
  EXPECT_EQ(FatorVencimento(DataDe(2024, 8, 30) + 0.75), "9824");  // the time of day is dropped
}

// From day 1000 on, the factor is 1000 + (days - 1000) mod 9000. 14/10/2049 is day 19000, so it
// starts the second repeat at 1000. Before day 1000 the count is only padded with zeros.
TEST(FatorVencimento, BarcodeFactorRestartsAt1000) {
  struct {
    int a, m, d;
    const char* fator;
  } casos[] = {
      {1997, 10, 7, "0000"},  {2000, 7, 2, "0999"},   {2000, 7, 3, "1000"},
      {2024, 8, 30, "9824"},  {2025, 2, 21, "9999"},  {2025, 2, 22, "1000"},
      {2025, 2, 23, "1001"},  {2025, 12, 31, "1312"}, {2049, 10, 13, "9999"},
      {2049, 10, 14, "1000"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(FatorVencimentoCodigoBarra(DataDe(c.a, c.m, c.d)), c.fator) << c.a << "-" << c.m << "-" << c.d;
}

TEST(FatorVencimento, BarcodeFactorRefusesUnsetAndEarlyDates) {
  try {
    // Zero also lies before 1997, so the unset date has to be tested first to get its own message.
    FatorVencimentoCodigoBarra(0);
    FAIL();
  } catch (const core::Exception& e) {
    EXPECT_STREQ(e.what(), "O título não tem data de vencimento: o código de barras não pode ser gerado.");
  }
  try {
    FatorVencimentoCodigoBarra(DataDe(1997, 10, 6));
    FAIL();
  } catch (const core::Exception& e) {
    EXPECT_STREQ(e.what(),
                 "A data de vencimento 06/10/1997 é anterior a 07/10/1997 e não cabe no fator de "
                 "vencimento do código de barras.");
  }
}

TEST(Datas, LocalConversionsAgreeWithThePlatform) {
  // The days include both sides of the factor's restart, 45709 and 45710, its start 35710, and
  // 01/01/2000 and 01/01/2100, of which only the first falls in a leap year.
  for (core::TDateTime d : {1.0, 35710.0, 36526.0, 45709.0, 45710.0, 73051.0}) {
    int a, m, dia;
    DecomporData(d, a, m, dia);
    EXPECT_EQ(DataDe(a, m, dia), d);
    EXPECT_EQ(core::EncodeDate(a, m, dia), d);
  }
  EXPECT_EQ(DataTexto(DataDe(2024, 2, 29)), "29/02/2024");
}

}  // namespace
}  // namespace nf::boletos

namespace nf::boletos {
namespace {

// The 14 digits come without punctuation, and the dots, slash and hyphen are supplied by the mask.
TEST(FormatarMascara, UsesThePlatformEditMask) {
  EXPECT_EQ(FormatarMascara("00.000.000/0000-00;0;_", "12345678000195"), "12.345.678/0001-95");
}

}  // namespace
}  // namespace nf::boletos
