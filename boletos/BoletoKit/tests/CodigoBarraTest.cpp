// The 44-digit barcode number of a title, its digitable line and its bars.
#include <gtest/gtest.h>

#include <algorithm>

#include "Fixture.h"
#include "boletos/BoletoKit/bkCobranca.h"
#include "boletos/BoletoKit/bkDigitos.h"
#include "platform/core/Exceptions.h"
#include "testkit/Raised.h"

namespace nf::boletos {
namespace {

using teste::NovoTitulo;

// Holds the digits, lines and bars of a barcode to literal texts, so a layout change shows as a
// differing character. Title cases start from the shared fixture, change a few fields and call
// CodigoBarra(), whose result carries Codigo; LinhaDigitavel(), SequenciaBarras() and Imagem() are
// all derived from that field. The number is built from the bank, the due-date factor, the value
// in cents and the 25-digit free field, with a check digit over the other 43 digits. A part that
// does not fit raises an exception, while drawing the bars reports bad content in its result
// instead.
TEST(CodigoBarra, WorkedExampleOfTheLayout) {
  std::string codigo = MontarCodigoBarra("341", FatorVencimentoCodigoBarra(DataDe(2024, 8, 30)), "0000012345",
                                         "1090000012300041234567000");
  EXPECT_EQ(codigo, "34191982400000123451090000012300041234567000");
  EXPECT_EQ(LinhaDigitavelDe(codigo), "34191.09008 00012.300042 12345.670009 1 98240000012345");
}

TEST(CodigoBarra, TitleOfBank341DigitByDigit) {
  auto t = NovoTitulo("341");
  auto cb = t->CodigoBarra();
  const std::string& c = cb->Codigo;
  ASSERT_EQ(c, "34196982400000123450121234567801234890125000");
  EXPECT_EQ(c.substr(0, 3), "341");                        // bank
  EXPECT_EQ(c[3], '9');                                    // currency
  EXPECT_EQ(c[4], '6');                                    // general check digit
  EXPECT_EQ(c.substr(5, 4), "9824");                       // due-date factor
  EXPECT_EQ(c.substr(9, 10), "0000012345");                // value in cents
  // Traced to the fixture: Carteira 12 widened to 012, NossoNumero 12345678, a digit 0, agency
  // 1234, the last five account digits 89012, a digit 5 and 000, so 3+8+1+4+5+1+3 = 25.
  EXPECT_EQ(c.substr(19), "0121234567801234890125000");    // the bank's free field
  // The general check digit is modulo 11 of the other 43 digits.
  EXPECT_EQ(DigitoModulo11(c.substr(0, 4) + c.substr(5), 9, false), "6");

  // The 54 characters are fields of 11, 12 and 12, the general digit and a tail of 14, with four
  // blanks between. Hence the indexes below: 10, 23 and 36 close the fields, 38 is the general
  // digit and 40 starts the tail.
  std::string linha = cb->LinhaDigitavel();
  ASSERT_EQ(linha, "34190.12129 34567.801237 48901.250000 6 98240000012345");
  ASSERT_EQ(linha.size(), 54u);
  // Each of the first three fields closes with its own modulo-10 digit.
  EXPECT_EQ(linha[10], DigitoModulo10(c.substr(0, 4) + c.substr(19, 5))[0]);
  // The closing digits are not part of the 44-digit code. For the first field, 341901212, weights
  // alternating 2 and 1 from the right sum to 31, and 9 completes that to 40.
  EXPECT_EQ(linha[23], DigitoModulo10(c.substr(24, 10))[0]);
  EXPECT_EQ(linha[36], DigitoModulo10(c.substr(34, 10))[0]);
  EXPECT_EQ(linha[38], c[4]);
  EXPECT_EQ(linha.substr(40), c.substr(5, 14));
}

// The value field has ten digits: 99999999.99 is 9999999999 cents and fills it, 0.01 leaves nine
// leading zeros. 31/12/2025 is 10312 days after 07/10/1997 and folds to 10312 - 9000 = 1312.
TEST(CodigoBarra, OtherBanksAndLimits) {
  struct {
    const char* banco;
    core::TDateTime vencimento;
    double valor;
    const char* codigo;
    const char* linha;
  } casos[] = {
      {"021", DataDe(2024, 8, 30), 123.45, "02195982400000123451234567800067890123402105",
       "02191.23452 67800.067893 01234.021051 5 98240000012345"},
      // The largest value that fits, on the day the factor first restarts.
      {"001", DataDe(2025, 2, 22), 99999999.99, "00199100099999999990000000000000001234567812",
       "00190.00009 00000.000000 12345.678127 9 10009999999999"},
      {"237", DataDe(2025, 12, 31), 0.01, "23794131200000000011234120001234567867890120",
       "23791.23413 20001.234564 78678.901204 4 13120000000001"},
  };
  for (const auto& caso : casos) {
    auto t = NovoTitulo(caso.banco);
    t->DataVencimento = caso.vencimento;
    t->ValorDocumento = caso.valor;
    auto cb = t->CodigoBarra();
    EXPECT_EQ(cb->Codigo, caso.codigo) << caso.banco;
    EXPECT_EQ(cb->LinhaDigitavel(), caso.linha) << caso.banco;
  }
}

// The weighted sum of these 43 digits is 342, which leaves remainder 1 modulo 11; 11 - 1 = 10 is
// no single digit, so the plain routine returns 0. Only the barcode turns that 0 into 1, so the
// replacement must stay out of DigitoModulo11.
TEST(CodigoBarra, GeneralCheckDigitZeroBecomesOne) {
  EXPECT_EQ(DigitoModulo11("3419982400000123450000000000000000000000005", 9, false), "0");
  EXPECT_EQ(MontarCodigoBarra("341", "9824", "0000012345", "0000000000000000000000005"),
            "34191982400000123450000000000000000000000005");
}

// CodigoBarra() also writes to the title: for bank 021 it stores the free field in ChaveASBACE.
// The second call shows that the key is cleared for another bank, so a stale one cannot survive a
// change of bank.
TEST(CodigoBarra, ChaveAsbaceOnlyForBank021) {
  auto t = NovoTitulo("021");
  t->CodigoBarra();
  EXPECT_EQ(t->ChaveASBACE, "1234567800067890123402105");
  t->Cedente.ContaBancaria.Banco.SetCodigo("341");
  t->CodigoBarra();
  EXPECT_EQ(t->ChaveASBACE, "");
}

TEST(CodigoBarra, ValueIsRoundedToCents) {
  auto t = NovoTitulo("341");
  t->ValorDocumento = Currency::FromRaw(12345);  // 1,2345 -> 123 cents
  EXPECT_EQ(t->CodigoBarra()->Codigo.substr(9, 10), "0000000123");
  t->ValorDocumento = Currency::FromRaw(12350);  // tie: to the even cent
  EXPECT_EQ(t->CodigoBarra()->Codigo.substr(9, 10), "0000000124");
  // This tie tells the rounding rule: 122.5 cents goes down to 122, where rounding halves up would
  // give 123. The 123.5 above gives 124 under either rule.
  t->ValorDocumento = Currency::FromRaw(12250);
  EXPECT_EQ(t->CodigoBarra()->Codigo.substr(9, 10), "0000000122");
}

TEST(CodigoBarra, RefusesWhatTheBarcodeCannotHold) {
  auto t = NovoTitulo("341");
  // Zero stands for a date that was not set. Each case that follows takes a new title, so that
  // only one field at a time can cause the refusal.
  t->DataVencimento = 0;
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { t->CodigoBarra(); }),
            "O título não tem data de vencimento: o código de barras não pode ser gerado.");

  t = NovoTitulo("341");
  // This is 10000000000 cents, eleven digits for a field of ten; one cent less still fits.
  t->ValorDocumento = 100000000.00;
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { t->CodigoBarra(); }),
            "O valor do documento (100.000.000,00) excede o limite do código de barras (99.999.999,99).");

  t = NovoTitulo("341");
  t->ValorDocumento = -5.5;
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { t->CodigoBarra(); }),
            "O valor do documento (-5,50) é negativo: o código de barras não pode ser gerado.");

  // HSBC with correspondent 637 and an empty account digit yields a 23-digit
  // free field; the barcode is refused instead of coming out two digits short.
  t = NovoTitulo("399");
  t->Cedente.ContaBancaria.BancoCorrespondente = "637";
  t->Cedente.ContaBancaria.DigitoConta = "";
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { t->CodigoBarra(); }),
            "O campo livre do código de barras tem 23 caracteres; são esperados 25.");
}

TEST(CodigoBarra, UnknownBankAndBank229) {
  auto t = NovoTitulo("999");
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { t->CodigoBarra(); }),
            "Os boletos para o banco 999 não estão disponíveis");
  // An empty bank code appears in the message as 000.
  t->Cedente.ContaBancaria.Banco.SetCodigo("");
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { t->CodigoBarra(); }),
            "Os boletos para o banco 000 não estão disponíveis");
  // Bank 229 is treated as 237 before the lookup fails, so both the barcode and the check digit of
  // NossoNumero name 237 in their message.
  t->Cedente.ContaBancaria.Banco.SetCodigo("229");
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { t->CodigoBarra(); }),
            "Os boletos para o banco 237 não estão disponíveis");
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { t->CalcularDigitoNossoNumero(); }),
            "Os boletos para o banco 237 não estão disponíveis");
}

// The letter gets through the assembly of the free field and fails only when the modulo-11 routine
// reads it as a digit. The error is therefore the conversion error, which names the character but
// not the field it came from.
TEST(CodigoBarra, LetterInTheFreeFieldFailsTheCheckDigit) {
  auto t = NovoTitulo("001");
  t->Carteira = "1A";  // carried, not checked, by 001's free field
  try {
    t->CodigoBarra();
    FAIL();
  } catch (const core::EConvertError& e) {
    EXPECT_STREQ(e.what(), "'A' is not a valid integer value");
  }
}

// Codigo is a public field and can hold text of any length. The line is cut from it by fixed
// positions, so the length has to be checked before the cutting.
TEST(LinhaDigitavel, RefusesACodeOfTheWrongLength) {
  TbkCobCodBar cb;
  cb.Codigo = "3419";
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { cb.LinhaDigitavel(); }),
            "Código de barras inválido (3419): são esperados 44 dígitos.");
}

TEST(Barras, InterleavedTwoOfFive) {
  TbkCobCodBar cb;
  // In the sequence 1 is a wide element and 0 a narrow one, beginning with a bar and alternating
  // with spaces. Without digits only the start 0000 and the stop 100 remain: six elements of one
  // column and one of three make the width of 9.
  EXPECT_EQ(cb.SequenciaBarras(), "0000100");
  auto vazio = cb.Imagem();
  EXPECT_EQ(vazio->Largura, 9);
  EXPECT_EQ(vazio->Altura, 50);
  // Four narrow elements, a wide bar, a narrow space and a narrow bar.
  EXPECT_EQ(vazio->Colunas, (std::vector<bool>{true, false, true, false, true, true, true, false, true}));

  // Taken in turn from 10001 and 01001, the elements pair up as 10 01 00 00 11.
  cb.Codigo = "12";  // 1 "10001" gives the bars, 2 "01001" the spaces
  EXPECT_EQ(cb.SequenciaBarras(), "0000" "1001000011" "100");
  // The pair becomes 07: 00110 for the bars and 00011 for the spaces give 00 00 10 11 01.
  cb.Codigo = "7";  // odd length: a 0 goes in front
  EXPECT_EQ(cb.SequenciaBarras(), "0000" "0000101101" "100");

  cb.Codigo = "34191982400000123451090000012300041234567000";
  std::string seq = cb.SequenciaBarras();
  EXPECT_EQ(seq.size(), 4u + 44 * 5 + 3);
  auto img = cb.Imagem();
  // Two of a digit's five elements are wide and the stop adds one, so 44 digits give 89 wide
  // elements among 227. The width is 138 + 3 * 89 = 405 columns.
  size_t largos = std::count(seq.begin(), seq.end(), '1');
  EXPECT_EQ(img->Largura, static_cast<int>(seq.size() - largos + 3 * largos));

  // A character that is not a digit raises nothing here: the sequence itself becomes the text
  // Erro, and the picture has no width and carries that text. Callers must look at the result.
  cb.Codigo = "12X4";
  EXPECT_EQ(cb.SequenciaBarras(), "Erro");
  auto erro = cb.Imagem();
  EXPECT_EQ(erro->Largura, 0);
  EXPECT_EQ(erro->Texto, "Erro");
}

}  // namespace
}  // namespace nf::boletos
