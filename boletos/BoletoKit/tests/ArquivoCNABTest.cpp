// The record engine of the collection files: how each format is written and
// read, the refusal of values that do not fit, and the files' code page.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "boletos/BoletoKit/bkArquivoCNAB.h"
#include "boletos/BoletoKit/bkDigitos.h"
#include "platform/core/Exceptions.h"
#include "testkit/Raised.h"

namespace nf::boletos::cnab {
namespace {

using F = TFormato;

// One field for each format under test, laid end to end with positions counted from 1 and both
// ends included, so "numero" at 3 to 6 holds four characters. Tipo, zeros and brancos fill
// themselves; the other eight need a value, which Bons supplies.
constexpr TCampo kCampos[] = {
    {.campo = "tipo", .inicio = 1, .fim = 2, .formato = F::Constante, .constante = "A"},
    {.campo = "numero", .inicio = 3, .fim = 6, .formato = F::Numero},
    {.campo = "valor", .inicio = 7, .fim = 12, .formato = F::Valor},
    {.campo = "nome", .inicio = 13, .fim = 17, .formato = F::Texto},
    {.campo = "uf", .inicio = 18, .fim = 20, .formato = F::TextoDireita},
    {.campo = "cep", .inicio = 21, .fim = 28, .formato = F::NumeroDireita},
    {.campo = "data", .inicio = 29, .fim = 34, .formato = F::DDMMAA},
    {.campo = "data8", .inicio = 35, .fim = 42, .formato = F::DDMMAAAA},
    {.campo = "hora", .inicio = 43, .fim = 48, .formato = F::HHMMSS},
    {.campo = "zeros", .inicio = 49, .fim = 50, .formato = F::Zeros},
    {.campo = "brancos", .inicio = 51, .fim = 52, .formato = F::Brancos},
};
const TLeiaute kTeste{"teste", 52, kCampos};

// Built anew on each call, so a test can spoil one field without affecting another test. The time
// is a fraction of a day: 14*3600 + 5*60 + 9 = 50709 seconds over 86400 gives 14:05:09.
TValores Bons() {
  TValores v;
  v.Texto("numero", "0012")
      .Dinheiro("valor", 12.34)
      .Texto("nome", "joão da silva")
      .Texto("uf", "S")
      .Texto("cep", "01452")
      .Data("data", DataDe(2024, 8, 30))
      .Data("data8", DataDe(1999, 12, 31))
      .Data("hora", DataDe(2024, 8, 30) + (14 * 3600 + 5 * 60 + 9) / 86400.0);
  return v;
}

TEST(ArquivoCNAB, EachFormatWritesItsField) {
  // Numbers are padded with zeros on the left, 12.34 becomes 1234 cents, and the name is
  // upper-cased, stripped of accents and cut to "JOAO ". Uf is set to the right behind blanks,
  // while cep goes to the left and is filled with zeros: 01452 becomes 01452000.
  EXPECT_EQ(Escrever(kTeste, Bons()), "A 0012001234JOAO   S014520003008243112199914050900  ");
  TValores zerados;
  for (const char* c : {"numero", "valor", "nome", "uf", "cep", "data", "data8", "hora"}) zerados.Zerado(c);
  // A zeroed field takes the filler of its format: 4 + 6 zeros for numero and valor, 5 + 3 blanks
  // for nome and uf, then 8 + 6 + 8 + 6 zeros up to hora and the 2 of the zeros field.
  EXPECT_EQ(Escrever(kTeste, zerados), "A " + std::string(10, '0') + std::string(8, ' ') + std::string(30, '0') + "  ");
}

// A number cut to fit would be a different number, so it is refused. Valor has six places for
// cents, at most 9999.99; 10000 needs eight-hundredths of no less than seven digits, 1000000, and
// a negative amount has no place for its sign.
TEST(ArquivoCNAB, NumbersAndAmountsThatDoNotFitAreRefusedNamingTheField) {
  struct {
    const char* caso;
    std::function<void(TValores&)> valor;
    const char* mensagem;
  } casos[] = {
      {"número longo", [](TValores& v) { v.Texto("numero", "0012345"); },
       "O campo numero (posições 3 a 6 do registro teste) não comporta o valor 0012345"},
      {"cep longo", [](TValores& v) { v.Texto("cep", "123456789"); },
       "O campo cep (posições 21 a 28 do registro teste) não comporta o valor 123456789"},
      {"valor grande", [](TValores& v) { v.Dinheiro("valor", 10000); },
       "O campo valor (posições 7 a 12 do registro teste) não comporta o valor 10.000,00"},
      {"valor negativo", [](TValores& v) { v.Dinheiro("valor", -1.5); },
       "O campo valor (posições 7 a 12 do registro teste) não comporta o valor -1,50"},
  };
  for (const auto& c : casos) {
    TValores v = Bons();
    c.valor(v);
    EXPECT_EQ(testkit::Raised<core::Exception>([&] { Escrever(kTeste, v); }), c.mensagem) << c.caso;
  }
  // A text is cut to its field, as the banks expect of names.
  EXPECT_EQ(Escrever(kTeste, Bons().Texto("nome", "ABCDEFGH")).substr(12, 5), "ABCDE");
}

TEST(ArquivoCNAB, TablesMustCoverTheRecord) {
  // Position 3 belongs to no field here, and kCurto below stops at 2 of 5. Both are mistakes in
  // the table rather than in the data, and raise EInternalError.
  constexpr TCampo kBuraco[] = {
      {.campo = "a", .inicio = 1, .fim = 2, .formato = F::Brancos},
      {.campo = "b", .inicio = 4, .fim = 5, .formato = F::Brancos},
  };
  EXPECT_THROW(Escrever(TLeiaute{"buraco", 5, kBuraco}, TValores()), core::EInternalError);
  constexpr TCampo kCurto[] = {{.campo = "a", .inicio = 1, .fim = 2, .formato = F::Brancos}};
  EXPECT_THROW(Escrever(TLeiaute{"curto", 5, kCurto}, TValores()), core::EInternalError);
  EXPECT_THROW(Escrever(kTeste, TValores()), core::EInternalError);  // fields without values
}

// Reads a written record back through the same table. Texto keeps the full width of the field with
// its filler, Aparado trims it, and a name that is not in the table raises instead of giving an
// empty result.
TEST(ArquivoCNAB, FieldsReadBack) {
  TRegistro r(kTeste, Escrever(kTeste, Bons()));
  EXPECT_EQ(r.Texto("nome"), "JOAO ");
  EXPECT_EQ(r.Aparado("uf"), "S");
  EXPECT_EQ(r.Inteiro("numero"), 12);
  EXPECT_EQ(r.Valor("valor"), Currency(12.34));
  EXPECT_EQ(r.Data("data"), DataDe(2024, 8, 30));
  EXPECT_EQ(r.Data("data8"), DataDe(1999, 12, 31));
  EXPECT_THROW(r.Texto("outro"), core::EInternalError);

  // A field cut by the end of its line would read as another value: it is
  // refused, naming the line and the field, whatever is read of it.
  TRegistro curto(kTeste, "A 0012001234JOAO   S0145200030082", 7);
  // The line has 33 characters, so data, at 29 to 34, has five of its six digits and data8 starts
  // past the end. The 7 given to TRegistro is the line number quoted in the message.
  const std::string cortado = "O campo data (posições 29 a 34 do registro teste) passa do fim da linha 7 do retorno";
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { curto.Data("data"); }), cortado);
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { curto.Texto("data"); }), cortado);
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { curto.Data("data8"); }),
            "O campo data8 (posições 35 a 42 do registro teste) passa do fim da linha 7 do retorno");
  EXPECT_EQ(curto.Texto("cep"), "01452000");  // the fields inside it are read
}

// Amounts are read as exact decimals: through a double the cents of the
// larger ones would be lost.
TEST(ArquivoCNAB, AmountsAreReadExactly) {
  constexpr TCampo kLongo[] = {{.campo = "valor", .inicio = 1, .fim = 15, .formato = F::Valor}};
  const TLeiaute kValor{"valor", 15, kLongo};
  // The field holds cents and Raw() counts ten-thousandths, so the digits are multiplied by 100.
  // The result is above 2^53, where a double no longer holds every whole number.
  EXPECT_EQ(TRegistro(kValor, "579478667388498").Valor("valor").Raw(), 57947866738849800);
  EXPECT_EQ(TRegistro(kValor, "000000000000001").Valor("valor"), Currency(0.01));
  EXPECT_EQ(TRegistro(kValor, "            120").Valor("valor", true), Currency(1.2));
}

// A number field takes digits only; the tax numbers and postal codes drop
// their usual punctuation first.
TEST(ArquivoCNAB, NumberFieldsTakeDigitsOnly) {
  constexpr TCampo kInscricao[] = {
      {.campo = "numero", .inicio = 1, .fim = 6, .formato = F::Numero},
      {.campo = "inscricao", .inicio = 7, .fim = 20, .formato = F::Numero, .pontuado = true},
      {.campo = "cep", .inicio = 21, .fim = 28, .formato = F::NumeroDireita, .pontuado = true},
  };
  const TLeiaute kPessoa{"pessoa", 28, kInscricao};
  auto valores = [](const char* numero, const char* inscricao, const char* cep) {
    return TValores().Texto("numero", numero).Texto("inscricao", inscricao).Texto("cep", cep);
  };
  // Punctuation goes before padding: the 11 digits of the CPF get three zeros on the left to fill
  // 14 places, and 74000-12 becomes 7400012, then takes one zero on the right.
  EXPECT_EQ(Escrever(kPessoa, valores("123", "123.456.789-09", "74000-12")), "0001230001234567890974000120");
  EXPECT_EQ(Escrever(kPessoa, valores("1", "12.345.678/0001-90", "")), "0000011234567800019000000000");
  // The message for inscricao quotes 1234567890X, so the check runs on the text already stripped
  // of punctuation. A minus sign is not a digit, so -5 is refused even when set as a number.
  struct {
    const char* caso;
    TValores valores;
    const char* mensagem;
  } casos[] = {
      {"letra", valores("X123", "1", "1"),
       "O campo numero (posições 1 a 6 do registro pessoa) aceita somente dígitos, não o valor X123"},
      {"pontuação fora de inscrição", valores("1-2", "1", "1"),
       "O campo numero (posições 1 a 6 do registro pessoa) aceita somente dígitos, não o valor 1-2"},
      {"letra na inscrição", valores("1", "123.456.789-0X", "1"),
       "O campo inscricao (posições 7 a 20 do registro pessoa) aceita somente dígitos, não o valor 1234567890X"},
      {"negativo", TValores().Numero("numero", -5).Texto("inscricao", "1").Texto("cep", "1"),
       "O campo numero (posições 1 a 6 do registro pessoa) aceita somente dígitos, não o valor -5"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(testkit::Raised<core::Exception>([&] { Escrever(kPessoa, c.valores); }), c.mensagem) << c.caso;
}

// Return files are read a line at a time; blank lines are passed over and
// the last line is known before it is read.
TEST(ArquivoCNAB, ReturnLinesOneAtATime) {
  core::TStringList l;
  for (const char* s : {"um", "", "dois", "  ", "tres", ""}) l.Add(s);
  TLinhasDaLista linhas(l);
  std::vector<std::string> lidas;
  while (linhas.Proxima()) lidas.push_back(std::to_string(linhas.Numero()) + linhas.Linha() + (linhas.Ultima() ? "!" : ""));
  EXPECT_EQ(lidas, (std::vector<std::string>{"1um", "3dois", "5tres!"}));
}

// Two-digit years turn at 70: 70 is read as 1970 and 69 as 2069. Blanks and zeros both mean no
// date and give 0, but a day that does not exist or a letter raises.
TEST(ArquivoCNAB, DatesRead) {
  struct {
    const char* texto;
    core::TDateTime data;
    const char* erro;
  } casos[] = {
      {"311299", DataDe(1999, 12, 31), nullptr},
      {"010170", DataDe(1970, 1, 1), nullptr},
      {"010169", DataDe(2069, 1, 1), nullptr},
      {"      ", 0, nullptr},  // a write-off without a credit date
      {"000000", 0, nullptr},
      {"310299", 0, "Invalid argument to date encode"},
      {"AB0199", 0, "'AB' is not a valid integer value"},
  };
  for (const auto& c : casos) {
    TRegistro r(kTeste, std::string(28, ' ') + c.texto);
    if (c.erro) EXPECT_EQ(testkit::Raised<core::Exception>([&] { r.Data("data"); }), c.erro) << c.texto;
    else EXPECT_EQ(r.Data("data"), c.data) << c.texto;
  }
}

TEST(ArquivoCNAB, FilesAreInTheWindowsCodePage) {
  EXPECT_EQ(ParaAnsi("José € “x” →"), "Jos\xE9 \x80 \x93x\x94 ?");
  EXPECT_EQ(DeAnsi("Jos\xE9 \x80 \x93x\x94"), "José € “x”");
  // Byte-order marks select the encoding; CR, LF and CR LF end lines.
  std::string utf16("\xFF\xFE" "a\0\xE7\0\r\0\n\0b\0\r\0c\0", 16);
  // The length 16 is given above because the zero bytes of UTF-16 would end a plain C string: 2
  // bytes of mark and seven characters of 2. CR LF counts as one line end and the lone CR as
  // another, giving three lines.
  core::TStringList u = LinhasDoArquivo(utf16);
  ASSERT_EQ(u.Count(), 3);
  EXPECT_EQ(u[0], "aç");
  EXPECT_EQ(u[2], "c");
  core::TStringList a = LinhasDoArquivo("um\xE9\rdois\nt\xEAs");
  ASSERT_EQ(a.Count(), 3);
  EXPECT_EQ(a[0], "umé");
  EXPECT_EQ(a[2], "tês");
  // The UTF-8 mark is dropped from the first line, and the final CR LF does not add an empty one.
  core::TStringList b = LinhasDoArquivo("\xEF\xBB\xBF" "é\r\n");
  ASSERT_EQ(b.Count(), 1);
  EXPECT_EQ(b[0], "é");
}

}  // namespace
}  // namespace nf::boletos::cnab
