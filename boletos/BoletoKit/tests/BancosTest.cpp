// The 28 bank rules: names, own-number check digits, barcode free fields,
// printed slip fields and the collection-file answers, all through the
// registry by bank code.
#include <gtest/gtest.h>

#include <functional>

#include "Fixture.h"
#include "boletos/BoletoKit/bkBancos.h"
#include "boletos/BoletoKit/bkCobranca.h"
#include "platform/core/Exceptions.h"
#include "testkit/Raised.h"

namespace nf::boletos {
namespace {

using teste::NovoTitulo;
using teste::RelogioFixo;
using Ajuste = std::function<void(TbkTitulo&)>;

// For rows that test the shared title unchanged; the loops call ajuste without checking it, so an
// empty std::function would throw.
Ajuste Nada() { return [](TbkTitulo&) {}; }
// The lambda keeps the pointer, not a copy of the text. That holds for the string literals used in
// the tables; a temporary string's c_str() would dangle by the time the row runs.
Ajuste Nosso(const char* nn) { return [nn](TbkTitulo& t) { t.NossoNumero = nn; }; }
// Sets the correspondent bank, which for 237 and 399 changes the digit, the free field or both.
Ajuste Correspondente(const char* c) {
  return [c](TbkTitulo& t) { t.Cedente.ContaBancaria.BancoCorrespondente = c; };
}

// One row: a change to the shared title and the two values it must produce. The digit is text
// because it is not always a single figure: 021 gives two, such as 90, and a remainder of 1 gives
// the letter P at 094, 237, 329 and 457. The free field is 25 characters long.
struct CasoBanco {
  const char* banco;
  const char* caso;
  Ajuste ajuste;
  const char* digito;
  const char* campoLivre;
};

// Fixture: agency 1234-5, post 07, account 6789012-3, beneficiary 7654321-8,
// agreement 1234567, wallet 12, own number 12345678, due 2024-08-30.
TEST(RegrasBancos, CheckDigitAndFreeFieldPerBank) {
  // Bank 237 with correspondent 422 puts the current year into its own number, so the clock is
  // held in 2024 for as long as this object lives.
  RelogioFixo relogio(DataDe(2024, 5, 10));
  // The free fields can be read in pieces. For 237, 1234120001234567867890120 is agency 1234,
  // wallet 12, own number 00012345678, account 6789012 and a closing 0; with correspondent 422 the
  // own number becomes 24123456789, led by the year. For 001 the length of the agreement picks the
  // layout: with six digits the own number takes 11 places, followed by agency, beneficiary and
  // wallet, and with seven it takes 17. For 756 the last three places are the instalment, filled
  // with zeros on the right: "1" gives 100, "001" gives 001 and none gives 000.
  const CasoBanco casos[] = {
      {"001", "convênio de 7 posições", Nada(), "9", "0000000000000001234567812"},
      {"001", "convênio de 6 posições",
       [](TbkTitulo& t) { t.Cedente.CodigoConvenio = "123456"; }, "9", "0001234567812340765432112"},
      {"004", "", Nada(), "7", "1234678901232345678712000"},
      {"021", "", Nada(), "90", "1234567800067890123402105"},
      // D1 9 leaves the remainder 1: it moves to 0 and the remainder is taken again.
      {"021", "D1 ajustado", Nosso("5"), "15", "0000000500067890123402106"},
      {"033", "nosso número longo", Nada(), "9", "9765432100001234567890012"},
      {"033", "nosso número de 7", Nosso("1234567"), "9", "9765432100000123456790012"},
      {"094", "", Nada(), "8", "0000076543210012345678123"},
      {"094", "resto 1", Nosso("2"), "P", "0000076543210000000002123"},
      {"104", "", Nada(), "9", "6543218000000000123456787"},
      {"104", "cedente de 7 posições",
       [](TbkTitulo& t) { t.Cedente.Cedente7posicoes = true; t.Cedente.DigitoCodigoCedente = "4"; }, "9",
       "7654321000000000123456780"},
      {"212", "", Nada(), "3", "1234012123456700123456783"},
      {"224", "", Nada(), "3", "1234012123456700123456783"},
      {"246", "", Nada(), "3", "1234012123456700123456783"},
      {"604", "", Nada(), "3", "1234012123456700123456783"},
      {"643", "", Nada(), "3", "1234012123456700123456783"},
      {"707", "", Nada(), "3", "1234012123456700123456783"},
      {"237", "", Nada(), "0", "1234120001234567867890120"},
      {"237", "resto 1", Nosso("9"), "P", "1234120000000000967890120"},
      {"237", "correspondente 320", Correspondente("320"), "6", "1234120001234567867890120"},
      {"237", "correspondente 422", Correspondente("422"), "9", "1234122412345678967890120"},
      {"237", "correspondente 229", Correspondente("229"), "0", "1234120001234567876543210"},
      {"237", "correspondente 707", Correspondente("707"), "0", "1234120001234567876543210"},
      {"275", "", Nada(), "1", "1234678901230000012345678"},
      {"356", "", Nada(), "1", "1234678901210000012345678"},
      {"329", "", Nada(), "0", "1234120001234567867890120"},
      {"329", "resto 1", Nosso("9"), "P", "1234120000000000967890120"},
      {"457", "", Nada(), "0", "1234120001234567867890120"},
      {"457", "resto 1", Nosso("9"), "P", "1234120000000000967890120"},
      {"341", "", Nada(), "0", "0121234567801234890125000"},
      {"347", "", Nada(), "9", "1234765432160000012345678"},
      {"399", "registrada, dígito 5",
       [](TbkTitulo& t) { t.Cedente.ContaBancaria.DigitoConta = "5"; }, "5", "0012345678512348901205001"},
      {"399", "registrada, correspondente 637",
       [](TbkTitulo& t) {
         t.Cedente.ContaBancaria.DigitoConta = "5";
         t.Cedente.ContaBancaria.BancoCorrespondente = "637";
       },
       "5", "0012345678512347890125001"},
      {"399", "sem registro", [](TbkTitulo& t) { t.CobrancaRegistrada = 0; }, "9", "7654321000000001234523542"},
      {"399", "sem registro, nosso número curto",
       [](TbkTitulo& t) { t.CobrancaRegistrada = 0; t.NossoNumero = "123"; }, "6", "7654321000000000000023542"},
      {"409", "", Nada(), "9", "0424083012345001234567892"},
      {"422", "", Nada(), "9", "7012340678901281234567892"},
      {"422", "resto 0", Nosso("14"), "1", "7012340678901280000001412"},
      {"422", "resto 1", Nosso("6"), "0", "7012340678901280000000602"},
      {"453", "", Nada(), "7", "0234112233445623456787000"},
      {"479", "", Nada(), "9", "0076543210000001234567898"},
      {"653", "", Nada(), "2", "3000012345678998877660000"},
      {"745", "", [](TbkTitulo& t) { t.Cedente.CodigoConvenio = " 123456789 "; }, "9",
       "3012123456789000123456789"},
      {"748", "", Nada(), "3", "1212345678312340754321106"},
      {"748", "cedente vazio", [](TbkTitulo& t) { t.Cedente.CodigoCedente = ""; }, "6",
       "1212345678612340789012100"},
      {"748", "cedente zerado", [](TbkTitulo& t) { t.Cedente.CodigoCedente = "000"; }, "6",
       "1212345678612340789012100"},
      {"748", "sem registro", [](TbkTitulo& t) { t.CobrancaRegistrada = 0; }, "3", "3212345678312340754321100"},
      {"756", "parcela 1", Nada(), "0", "2123412654321823456780100"},
      {"756", "parcela 001", [](TbkTitulo& t) { t.Parcela = "001"; }, "0", "2123412654321823456780001"},
      {"756", "sem parcela", [](TbkTitulo& t) { t.Parcela = ""; }, "0", "2123412654321823456780000"},
  };
  for (const auto& c : casos) {
    auto t = NovoTitulo(c.banco);
    // The change has to come before the digit and the free field are asked for, since both are
    // worked out from the title's current data.
    c.ajuste(*t);
    const TbkRegraBanco* regra = EncontrarRegraBanco(c.banco);
    // Fatal, because the rule is dereferenced just below; a missing bank ends the test instead of
    // crashing it.
    ASSERT_NE(regra, nullptr) << c.banco;
    EXPECT_EQ(t->DigitoNossoNumero(), c.digito) << c.banco << " " << c.caso;
    // The digit is asked of the title and the free field of the rule, so the row covers both the
    // title's own lookup and the registry's.
    EXPECT_EQ(regra->GetCampoLivreCodigoBarra(*t), c.campoLivre) << c.banco << " " << c.caso;
    // The free field lands at positions 20-44 of the title's barcode.
    EXPECT_EQ(t->CodigoBarra()->Codigo.substr(19), c.campoLivre) << c.banco << " " << c.caso;
  }
}

// The year in the own number comes from the clock, not from the title: the same title gives a
// different digit on each side of New Year. In the free field only the pair 24 turns into 25; the
// 9 after 12345678 stays, and it is the separate digit that moves from 9 to 4. A slip reprinted in
// another year would therefore not match the first one.
TEST(RegrasBancos, Bank237Correspondent422FollowsTheYear) {
  auto t = NovoTitulo("237");
  t->Cedente.ContaBancaria.BancoCorrespondente = "422";
  {
    // The fraction is part of a day, so 0.99 is about 23:45 on 31 December, which must still count
    // as 2024. The inner block ends this clock before the next one is set.
    RelogioFixo relogio(DataDe(2024, 12, 31) + 0.99);
    EXPECT_EQ(t->DigitoNossoNumero(), "9");
    EXPECT_EQ(EncontrarRegraBanco("237")->GetCampoLivreCodigoBarra(*t), "1234122412345678967890120");
  }
  {
    RelogioFixo relogio(DataDe(2025, 1, 1));
    EXPECT_EQ(t->DigitoNossoNumero(), "4");
    EXPECT_EQ(EncontrarRegraBanco("237")->GetCampoLivreCodigoBarra(*t), "1234122512345678967890120");
  }
}

// These twelve banks include the wallet in the sum for the own-number digit, so a letter in it
// cannot be turned into a number. The conversion error must reach the caller as EConvertError, not
// end in a wrong digit on a slip.
TEST(RegrasBancos, LetterInTheWalletFailsEveryDigitOverIt) {
  for (const char* banco : {"094", "212", "224", "237", "246", "329", "341", "347", "457", "604", "643", "707"}) {
    auto t = NovoTitulo(banco);
    t->Carteira = "1A";
    EXPECT_EQ(testkit::Raised<core::EConvertError>([&] { t->DigitoNossoNumero(); }), "'A' is not a valid integer value")
        << banco;
  }
  // 748 carries the wallet in the field its own closing digit covers.
  auto t = NovoTitulo("748");
  t->Carteira = "A";
  // The digit of 748 does not use the wallet and still comes out; only the free field, checked
  // next, fails.
  EXPECT_EQ(t->DigitoNossoNumero(), "3");
  EXPECT_EQ(testkit::Raised<core::EConvertError>([&] { EncontrarRegraBanco("748")->GetCampoLivreCodigoBarra(*t); }),
            "'A' is not a valid integer value");
}

// Fixes the exact name of each bank, including capitals and the leading blank of 212, since these
// names also appear in error messages. A new bank needs a row here at its place by code, because
// the list is compared with the registry in order.
TEST(RegrasBancos, NamesOfTheRegisteredBanks) {
  const std::pair<const char*, const char*> nomes[] = {
      {"001", "Banco do Brasil SA"}, {"004", "BANCO DO NORDESTE"}, {"021", "BANESTES"},
      {"033", "Santander"}, {"094", "Banco FINAXIS"}, {"104", "Caixa Econ. Federal"},
      {"212", " Banco Original S/A"}, {"224", "BANCO FIBRA"}, {"237", "BRADESCO S.A."},
      {"246", "ABC do Brasil"}, {"275", "Banco Real S.A."}, {"329", "QI SCD"},
      {"341", "Banco Itaú S.A."}, {"347", "SUDAMERIS"}, {"356", "Banco Real ABN AMRO"},
      {"399", "HSBC"}, {"409", "UNIBANCO"}, {"422", "Banco Safra"}, {"453", "BANCO RURAL"},
      {"457", "UY3"}, {"479", "Bank Boston"}, {"604", "BANCO INDUSTRIAL DO BRASIL"},
      {"643", "Banco Pine S/A"}, {"653", "Banco Indusval S. A. - Voiter"}, {"707", "DAYCOVAL"},
      {"745", "CITIBANK"}, {"748", "SICREDI"}, {"756", "SICOOB"},
  };
  std::vector<std::string> codigos;
  for (const auto& [codigo, nome] : nomes) {
    TbkBanco banco;
    // The name is looked up through TbkBanco by its code, the way other code reaches it, and not
    // through the rule itself.
    banco.SetCodigo(codigo);
    EXPECT_EQ(banco.Nome(), nome);
    // Class names follow the code, so 341 must answer TbkBanco341. A rule registered under another
    // bank's code would be caught here.
    EXPECT_EQ(EncontrarRegraBanco(codigo)->ClassName(), std::string("TbkBanco") + codigo);
    codigos.emplace_back(codigo);
  }
  // Compares content and order at once: a bank missing from the registry, one too many or one out
  // of ascending order fails.
  EXPECT_EQ(CodigosBancosRegistrados(), codigos);
}

// An unknown code is a null pointer from EncontrarRegraBanco, which the caller has to check, but
// an exception from the objects built on top of it.
TEST(RegrasBancos, RegistryRefusesUnknownBanks) {
  EXPECT_EQ(EncontrarRegraBanco("999"), nullptr);
  // Codes must match in full: 34 is the start of 341 and still finds nothing.
  EXPECT_EQ(EncontrarRegraBanco("34"), nullptr);
  EXPECT_EQ(EncontrarRegraBanco("ABC"), nullptr);
  TbkBanco banco;
  banco.SetCodigo("999");
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { banco.Nome(); }), "O banco 999 não está disponível");
  // An empty code is reported as 000, so the message still shows three digits.
  banco.SetCodigo("");
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { banco.Nome(); }), "O banco 000 não está disponível");
  // Creating a title for an unknown bank works; the refusal comes only when something needs the
  // bank's rule, and with a different text than the one from Nome.
  auto t = NovoTitulo("999");
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { t->DigitoNossoNumero(); }),
            "Os boletos para o banco 999 não estão disponíveis");
}

// Banks without collection files answer in one of two ways. Those in the table raise an exception
// for both remittance and return; those in the list further down return false and raise nothing.
// Code that calls a rule directly has to deal with both, or the second kind would pass for a file
// that was written.
TEST(RegrasBancos, CollectionFilesOfBanksWithoutThem) {
  struct {
    const char* banco;
    const char* remessa;
    const char* retorno;
  } casos[] = {
      {"001", "Geração de arquivo remessa não está disponível para o banco 001 - Banco do Brasil SA",
       "Processamento de arquivo retorno não está disponível para o banco 001 - Banco do Brasil SA"},
      {"275", "Geração de arquivo remessa não está disponível para o banco 356 - Banco Real S.A.",
       "Processamento de arquivo retorno não está disponível para o banco 356 - Banco Real S.A."},
      {"347", "Geração de arquivo remessa não está disponível para o banco 347 - SUDAMERIS",
       "Processamento de arquivo remessa não está disponível para o banco 347 - SUDAMERIS"},
      {"604", "Geração de arquivo remessa não está disponível para o banco 604 - BANCO INDUSTRIAL DO BRASIL",
       "Processamento de arquivo remessa não está disponível para o banco 604 - BANCO INDUSTRIAL DO BRASIL"},
  };
  for (const auto& c : casos) {
    // Left without titles: the exception must come even for an empty collection, before any title
    // is looked at.
    TbkCobranca cobranca;
    core::TStringList linhas;
    const TbkRegraBanco* regra = EncontrarRegraBanco(c.banco);
    EXPECT_EQ(testkit::Raised<core::Exception>([&] { regra->GerarRemessa(cobranca, linhas); }), c.remessa);
    EXPECT_EQ(testkit::Raised<core::Exception>([&] { regra->LerRetorno(cobranca, linhas); }), c.retorno);
  }
  for (const char* banco : {"094", "224", "237", "329", "457", "707", "748", "756"}) {
    TbkCobranca cobranca;
    // A title is present so that the final count can show that a refused return does not empty the
    // collection.
    cobranca.Titulos.Add(*NovoTitulo(banco));
    core::TStringList linhas;
    EXPECT_FALSE(EncontrarRegraBanco(banco)->GerarRemessa(cobranca, linhas)) << banco;
    EXPECT_FALSE(EncontrarRegraBanco(banco)->LerRetorno(cobranca, linhas)) << banco;
    // Returning false also means that no line was produced, so there is no half-written file to
    // throw away.
    EXPECT_EQ(linhas.Count(), 0);
    EXPECT_EQ(cobranca.Titulos.Count(), 1);
  }
}

// One row: a change to the shared title and the five texts expected on the printed slip.
struct CasoImpresso {
  const char* banco;
  const char* caso;
  Ajuste ajuste;
  const char* agenciaCedente;
  const char* nossoNumero;
  const char* carteira;
  const char* especie;
  const char* usoBanco;
};

// The five printed fields, prepared as the layout fillers do: the beneficiary
// text, the own number (with "-" and the digit when asked), the wallet, and an
// empty species and bank-use field.
TEST(RegrasBancos, PrintedFields) {
  // The printed own number of 237 with correspondent 422, 12/24123456789-9, contains the year, so
  // the clock is fixed here too.
  RelogioFixo relogio(DataDe(2024, 5, 10));
  // Banks differ in whether they need help with the digit: 001 and 756 print it only when
  // ImprimirDigitoBoleto is 1, while 341 prints 012/12345678-0 without it. Widths differ as well:
  // wallet 12 stays 12 at 001, becomes 012 at 341 and keeps a trailing blank at 479. Bank-use text
  // is filled with zeros to ten places at 453, so 12 gives 0000000012, and to seven at 329, but
  // 457 passes " 55 " through untouched.
  const CasoImpresso casos[] = {
      {"001", "sem dígito", Nada(), "1234-5/07654321-8", "00000000012345678", "12", "DM", ""},
      {"001", "com dígito", [](TbkTitulo& t) { t.Cedente.ContaBancaria.ImprimirDigitoBoleto = 1; },
       "1234-5/07654321-8", "00000000012345678-9", "12", "DM", ""},
      {"453", "", [](TbkTitulo& t) { t.Cedente.ContaBancaria.UsoBanco = "12"; }, "1234 00.6789012-3",
       "2345678-7", "CV", "DM", "0000000012"},
      {"479", "", Nosso("123"), "1234/7654321", "           123-6", "12 ", "DM", ""},
      {"409", "", [](TbkTitulo& t) { t.Cedente.ContaBancaria.CodigoAgencia = "12"; }, "  12-5/654321-8",
       "1/00123456789/2", "12 ", "DM", ""},
      {"643", "", Nada(), "1234/7654321", "1234/012/00123456783", "012", "DM", ""},
      {"224", "", Nada(), "1234/0076543218", "1234/012/0012345678-3", "012", "DM", ""},
      {"748", "", Nada(), "1234.07.54321", "12/345678-3", "012", "DM", ""},
      {"237", "correspondente 422", Correspondente("422"), "1234-5/7654321-8", "12/24123456789-9", "12", "DM",
       "CIP130"},
      {"237", "regra padrão",
       [](TbkTitulo& t) {
         t.Cedente.ContaBancaria.NossoNumeroRegraPadrao = 1;
         t.Cedente.ContaBancaria.UsoBanco = " 55 ";
       },
       "1234-5/7654321-8", "012/1234/2345678-0", "012", "DM", "0000055"},
      {"237", "sem correspondente", Nada(), "1234-5/7654321-8", "12/00012345678-0", "12", "DM", ""},
      {"399", "sem registro", [](TbkTitulo& t) { t.CobrancaRegistrada = 0; }, "1234/7654321", "12345678", "12", "",
       ""},
      {"399", "registrada", Nada(), "1234/89012-03", "0012345678-5", "12", "", ""},
      {"756", "sem dígito", Nada(), "1234/6543218", "2345678", "2", "DM", ""},
      {"756", "com dígito", [](TbkTitulo& t) { t.Cedente.ContaBancaria.ImprimirDigitoBoleto = 1; },
       "1234/6543218", "2345678-0", "2", "DM", ""},
      {"745", "recibo", [](TbkTitulo& t) { t.Cedente.CodigoConvenio = " 123456789 "; }, "1234/123456789",
       "0012345678-9", "12", "", ""},
      {"745", "duplicata", [](TbkTitulo& t) { t.EspecieDocumento = edDuplicataMercantil; }, "1234/001234567",
       "0012345678-9", "12", "DM", ""},
      {"347", "", [](TbkTitulo& t) { t.Cedente.ContaBancaria.ImprimirDigitoBoleto = 1; },
       "1234.7654321.6", "0000012345678", "12", "05", ""},
      {"356", "", Nada(), "1234/6789012-3", "2345678", "12", "DM", ""},
      {"653", "", Nada(), "1234/007654321-8", "12345678", "012", "DM", ""},
      {"104", "", [](TbkTitulo& t) { t.EspecieDocumento = edDuplicataMercantialIndicacao; }, "1234/654321-8",
       "00000000012345678-9", "12", "DMI", ""},
      {"275", "", Nada(), "1234/6789012-3", "000000012345678-1", "2", "", ""},
      {"004", "", Nada(), "1234-5/7654321-8", "2345678-7", "12", "DM", ""},
      {"021", "", Nada(), "1234/00007654321-8", "12345678-90", "12", "DM", ""},
      {"033", "", Nada(), "1234/7654321", "000012345678-9", "012", "DM", ""},
      {"094", "", Nada(), "1234-5/7654321-8", "0012345678-8", "12", "DM", ""},
      {"212", "", Nada(), "01234/076543218", "12345/012/0012345678-3", "012", "DM", ""},
      {"246", "", Nada(), "01234/076543218", "12345/012/0012345678-3", "012", "DM", ""},
      {"329", "", [](TbkTitulo& t) { t.Cedente.ContaBancaria.UsoBanco = "99"; }, "1234/7654321-8",
       "00012345678-0", "012", "DM", "0000099"},
      {"341", "", Nada(), "1234/54321-8", "012/12345678-0", "012", "DM", ""},
      {"422", "", Nada(), "01234/07654321-8", "12345678-9", "12", "DM", ""},
      {"457", "", [](TbkTitulo& t) { t.Cedente.ContaBancaria.UsoBanco = " 55 "; }, "1234-5/7654321-8",
       "12/00012345678-0", "12", "DM", " 55 "},
      {"604", "", Nada(), "12345/076543218", "12345/012/0012345678-3", "012", "DM", ""},
      {"707", "", Nada(), "1234-5/7654321-8", "12345/012/0012345678-3", "012", "DM", ""},
  };
  for (const auto& c : casos) {
    // A new title per row, so that a flag set by one row, such as ImprimirDigitoBoleto, does not
    // reach the next.
    auto t = NovoTitulo(c.banco);
    c.ajuste(*t);
    // Taken after the change has been applied, and by reference, so the texts built below use the
    // adjusted account.
    const auto& conta = t->Cedente.ContaBancaria;
    std::string ag = conta.CodigoAgencia + "/" + t->Cedente.CodigoCedente;
    // The rule may receive the number with its digit already attached: at 756 it gets 12345678-0
    // and must give 2345678-0, shortening the number without losing the suffix.
    std::string nn = conta.ImprimirDigitoBoleto == 1 ? t->NossoNumero + "-" + t->DigitoNossoNumero() : t->NossoNumero;
    std::string cart = t->Carteira, esp, uso;
    // The five texts are passed by reference and rewritten in place, so they have to hold their
    // starting values before the call. The assertion is fatal because unformatted texts would only
    // add misleading failures.
    ASSERT_TRUE(FormatarBoletoSeDisponivel(*t, ag, nn, cart, esp, uso));
    EXPECT_EQ(ag, c.agenciaCedente) << c.banco << " " << c.caso;
    EXPECT_EQ(nn, c.nossoNumero) << c.banco << " " << c.caso;
    EXPECT_EQ(cart, c.carteira) << c.banco << " " << c.caso;
    EXPECT_EQ(esp, c.especie) << c.banco << " " << c.caso;
    EXPECT_EQ(uso, c.usoBanco) << c.banco << " " << c.caso;
  }
  // No rule: nothing is touched and nothing is said.
  auto t = NovoTitulo("999");
  // Short markers in place of real texts: joined afterwards they must still read "anc", which
  // shows that none of the three was changed.
  std::string ag = "a", nn = "n", cart = "c", esp, uso;
  EXPECT_FALSE(FormatarBoletoSeDisponivel(*t, ag, nn, cart, esp, uso));
  EXPECT_EQ(ag + nn + cart, "anc");
}

}  // namespace
}  // namespace nf::boletos
