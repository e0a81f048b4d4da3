// Itaú CNAB400 remittance and return (banks 341 and 653), through the
// collection frame and real files. Expected lines are built from the
// positions of the bank's manual, apart from the layout tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Fixture.h"
#include "boletos/BoletoKit/bkArquivoCNAB.h"
#include "boletos/BoletoKit/bkBancos.h"
#include "boletos/BoletoKit/bkCobranca.h"
#include "boletos/BoletoKit/bkLeiautesCNAB.h"
#include "platform/core/Exceptions.h"
#include "testkit/Raised.h"

namespace nf::boletos {
namespace {

namespace fs = std::filesystem;
using teste::Linha;
using teste::NovoTitulo;

// Builds the title the remittance tests start from, by overriding parts of the shared NovoTitulo.
// The account becomes the five digits 12345 with digit 6, because the seven-digit account of the
// shared title does not fit columns 33 to 37 of Itaú's header. What is not set here still shows up
// in the expected lines: agency 1234, own number 12345678 and the due date 2024-08-30 come from
// NovoTitulo, so a change there breaks these tests too. The caller owns the result and may adjust
// it before adding it to a collection.
std::unique_ptr<TbkTitulo> TituloItau(const char* banco = "341") {
  auto t = NovoTitulo(banco);
  auto& conta = t->Cedente.ContaBancaria;
  conta.NumeroConta = "12345";
  conta.DigitoConta = "6";
  // Accents and mixed case, here and in the payer's data, exercise the conversion to plain
  // capitals: the remittance must carry FRIGORIFICO ALMERIND LTDA and JOSE DA CONCEICAO.
  t->Cedente.Nome = "Frigorífico Almerind Ltda";
  t->Cedente.TipoInscricao = tiPessoaJuridica;
  t->Cedente.NumeroCPFCGC = "12345678000190";
  t->SeuNumero = "PED-77";
  t->Carteira = "109";
  t->NumeroDocumento = "NF 1234";
  t->EspecieDocumento = edDuplicataMercantil;
  t->AceiteDocumento = adSim;
  t->DataDocumento = DataDe(2024, 8, 1);
  // Amounts go out as 13 digits whose last two are cents: 1234.56 becomes 0000000123456, and the
  // 0.41 of interest below becomes 0000000000041.
  t->ValorDocumento = 1234.56;
  t->ValorMoraJuros = 0.41;
  t->DataDesconto = DataDe(2024, 8, 25);
  t->ValorDesconto = 10;
  t->ValorAbatimento = 5.5;
  auto& s = t->Sacado;
  s.NumeroCPFCGC = "12345678909";
  s.Nome = "José da Conceição";
  s.Endereco.Rua = "Rua das Acácias";
  s.Endereco.Numero = "45";
  s.Endereco.Complemento = "Apto 3";
  // Seventeen characters for the twelve columns 315 to 326: text that is too long is cut, here to
  // JARDIM PAULI, whereas a number that is too long is refused.
  s.Endereco.Bairro = "Jardim Paulistano";
  // Five digits for an eight-digit field, filled with zeros on the right: 01452000.
  s.Endereco.SetCEP("01452");
  s.Endereco.Cidade = "São Paulo";
  s.Endereco.SetEstado("SP");
  return t;
}

// Gives each test its own temporary directory and its own collection frame. GoogleTest builds a
// new fixture object per test, so titles cannot leak from one test to the next, but loops inside a
// single test share cobranca_ and have to clear it themselves when they need a fresh file.
class ArquivosItau : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the six trailing X in the string's own buffer, so modelo has to be writable
    // and holds the real path only after the call succeeds. A failure here is fatal, and
    // GoogleTest then skips the test body.
    std::string modelo = (fs::temp_directory_path() / "itauXXXXXX").string();
    ASSERT_NE(mkdtemp(modelo.data()), nullptr);
    pasta_ = modelo;
    // GerarRemessa writes to this path and LerRetorno reads from it, so a test that does both
    // would overwrite its own remittance.
    cobranca_.NomeArquivo = (pasta_ / "arquivo.txt").string();
    // Reaches columns 95 to 100 of the remittance header as 050924, day first and with a two-digit
    // year.
    cobranca_.DataArquivo = DataDe(2024, 9, 5);
  }
  void TearDown() override { fs::remove_all(pasta_); }

  // Reads back what GerarRemessa left on disk, so the tests check the written file and not a list
  // in memory. The result is indexed from 0: the header is element 0 and the first detail is
  // element 1.
  std::vector<std::string> LinhasGravadas() const {
    // Binary mode keeps the line ends as they were written, leaving the splitting to
    // LinhasDoArquivo.
    std::ifstream f(cobranca_.NomeArquivo, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    core::TStringList l = cnab::LinhasDoArquivo(ss.str());
    return {l.begin(), l.end()};
  }
  // Writes the lines as the bank sends them and reads them through the frame.
  void LerRetorno(const std::vector<std::string>& linhas) {
    std::string bytes;
    // The layout counts one column per character, while an accented letter takes two bytes in
    // UTF-8. Without the conversion the Ã of a name would push the columns after it to the right.
    for (const auto& l : linhas) bytes += cnab::ParaAnsi(l) + "\r\n";
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before LerRetorno opens it; a named stream would still hold unwritten data at that
    // point.
    std::ofstream(cobranca_.NomeArquivo, std::ios::binary) << bytes;
    // A fatal assertion in a helper leaves only the helper, and the calling test runs on. That is
    // why callers assert the number of titles before they index into them.
    ASSERT_TRUE(cobranca_.LerRetorno());
  }

  // Removed with its contents in TearDown, so nothing a test writes under it outlives the test.
  fs::path pasta_;
  // Titles added here accumulate until Clear or a new reading of a return.
  TbkCobranca cobranca_;
};

// ------------------------------------------------------------ remittance

TEST_F(ArquivosItau, RemittanceOfOneTitle) {
  // Both names are 15 characters long, the width of columns 80 to 94, right before the file date
  // at 95.
  struct {
    const char* banco;
    const char* nomeBanco;
  } casos[] = {{"341", "BANCO ITAU S.A."}, {"653", "BANCO INDUSVAL "}};
  // The two banks share one layout: the expected lines differ only in the bank code, at 77 of the
  // header and 140 of the detail, and in the bank name.
  for (const auto& c : casos) {
    // Without this the second pass would write two details and four lines, failing the count
    // below.
    cobranca_.Titulos.Clear();
    cobranca_.Titulos.Add(*TituloItau(c.banco));
    ASSERT_TRUE(cobranca_.GerarRemessa());
    auto linhas = LinhasGravadas();
    ASSERT_EQ(linhas.size(), 3u) << c.banco;
    // Positions in Linha count from 1, as in the manual, and columns not listed are expected to be
    // blank. A stray character anywhere in the 400 columns therefore fails the comparison.
    EXPECT_EQ(linhas[0], Linha(400, {{1, "01REMESSA01"}, {12, "COBRANCA"}, {27, "1234"}, {31, "00"},
                                     {33, "12345"}, {38, "6"}, {47, "FRIGORIFICO ALMERIND LTDA"}, {77, c.banco},
                                     {80, c.nomeBanco}, {95, "050924"}, {395, "000001"}}))
        << c.banco;
    // The eleven-digit CPF is filled with zeros on the left to 14 digits, and street, number and
    // complement are joined with blanks into one field. The sequence number counts lines of the
    // file, not titles, so the first detail is 000002.
    EXPECT_EQ(linhas[1],
              Linha(400, {{1, "1"}, {2, "02"}, {4, "12345678000190"}, {18, "1234"}, {22, "00"}, {24, "12345"},
                          {29, "6"}, {38, "PED-77"}, {63, "12345678"}, {71, "0000000000000"}, {84, "109"},
                          {108, "I"}, {109, "01"}, {111, "NF 1234"}, {121, "300824"}, {127, "0000000123456"},
                          {140, c.banco}, {143, "00000"}, {148, "01"}, {150, "A"}, {151, "010824"},
                          {161, "0000000000041"}, {174, "250824"}, {180, "0000000001000"}, {193, "0000000000000"},
                          {206, "0000000000550"}, {219, "01"}, {221, "00012345678909"}, {235, "JOSE DA CONCEICAO"},
                          {275, "RUA DAS ACACIAS 45 APTO 3"}, {315, "JARDIM PAULI"}, {327, "01452000"},
                          {335, "SAO PAULO"}, {350, "SP"}, {395, "000002"}}))
        << c.banco;
    // The trailer carries only its record type and its own line number; there are no totals to
    // keep in step with the details.
    EXPECT_EQ(linhas[2], Linha(400, {{1, "9"}, {395, "000003"}})) << c.banco;
  }
}

// Checks how occurrence and species turn into codes, one title per row, in a single file. The
// species mapping loses information: a mercantile duplicate and its "Indicacao" variant both give
// 01, and a promissory note and its rural variant both give 02. Reading a code back can therefore
// yield only one of each pair.
TEST_F(ArquivosItau, DetailCodesFollowTheTitle) {
  struct {
    TTipoOcorrencia ocorrencia;
    TEspecieDocumento especie;
    const char* codigos;  // occurrence at 109-110, species at 148-149
  } casos[] = {
      {toRemessaRegistrar, edDuplicataMercantialIndicacao, "01 01"},
      {toRemessaBaixar, edNotaPromissoria, "02 02"},
      {toRemessaConcederAbatimento, edNotaPromissoriaRural, "04 02"},
      {toRemessaCancelarAbatimento, edNotaSeguro, "05 03"},
      {toRemessaAlterarVencimento, edMensalidadeEscolar, "06 04"},
      {toRemessaAlterarNumeroControle, edRecibo, "08 05"},
      {toRemessaProtestar, edContrato, "09 06"},
      {toRemessaCancelarInstrucaoProtesto, edCosseguros, "18 07"},
      {toRemessaDispensarJuros, edDuplicataServico, "47 08"},
      {toRemessaRegistrar, edDuplicataServicoIndicacao, "01 08"},
      {toRemessaRegistrar, edLetraCambio, "01 09"},
      {toRemessaRegistrar, edNotaDebito, "01 13"},
      {toRemessaRegistrar, edFatura, "01 99"},
  };
  // Titles go in table order, and the file keeps that order, so the row with index i is found on
  // line i + 1, after the header.
  for (const auto& c : casos) {
    auto t = TituloItau();
    t->TipoOcorrencia = c.ocorrencia;
    t->EspecieDocumento = c.especie;
    cobranca_.Titulos.Add(*t);
  }
  // An unset discount date is six zeros; a one-letter state is right-aligned.
  auto t = TituloItau();
  // Zero stands for "no date" in a title's date fields.
  t->DataDesconto = 0;
  t->AceiteDocumento = adNao;
  t->Sacado.Endereco.SetEstado("S");
  cobranca_.Titulos.Add(*t);
  ASSERT_TRUE(cobranca_.GerarRemessa());
  auto linhas = LinhasGravadas();
  // Thirteen rows plus the extra title, the header and the trailer make 16 lines.
  ASSERT_EQ(linhas.size(), std::size(casos) + 3);
  // substr counts from 0, so column 109 is read at 108 and column 148 at 147.
  for (size_t i = 0; i < std::size(casos); ++i)
    EXPECT_EQ(linhas[i + 1].substr(108, 2) + " " + linhas[i + 1].substr(147, 2), casos[i].codigos) << i;
  // The last line is the trailer, so the extra title sits just before it.
  const std::string& ultima = linhas[linhas.size() - 2];
  EXPECT_EQ(ultima.substr(173, 6), "000000");
  EXPECT_EQ(ultima.substr(149, 1), "N");
  EXPECT_EQ(ultima.substr(349, 2), " S");
  EXPECT_EQ(ultima.substr(394, 6), "000015");
  EXPECT_EQ(linhas.back(), Linha(400, {{1, "9"}, {395, "000016"}}));
}

TEST_F(ArquivosItau, RemittanceRefusalsWriteNoFile) {
  struct {
    const char* caso;
    // Applied to the second title only, before it is added, because Titulos.Add receives the title
    // as it stands then.
    std::function<void(TbkTitulo&)> ajuste;
    const char* mensagem;
  } casos[] = {
      {"outro banco", [](TbkTitulo& t) { t.Cedente.ContaBancaria.Banco.SetCodigo("104"); },
       "Titulo não pertence ao banco 341 - Banco Itaú S.A."},
      {"ocorrência", [](TbkTitulo& t) { t.TipoOcorrencia = toRemessaConcederDesconto; },
       "Ocorrência inválida em remessa - Nosso número: 12345678 / Seu número: PED-77"},
      {"nosso número longo", [](TbkTitulo& t) { t.NossoNumero = "123456789"; },
       "O campo nosso_numero (posições 63 a 70 do registro detalhe) não comporta o valor 123456789"},
      {"valor grande", [](TbkTitulo& t) { t.ValorDocumento = 100000000000.0; },
       "O campo valor_titulo (posições 127 a 139 do registro detalhe) não comporta o valor 100.000.000.000,00"},
      {"nosso número com letra", [](TbkTitulo& t) { t.NossoNumero = "X123"; },
       "O campo nosso_numero (posições 63 a 70 do registro detalhe) aceita somente dígitos, não o valor X123"},
      {"CPF com letra", [](TbkTitulo& t) { t.Sacado.NumeroCPFCGC = "123.456.789-0X"; },
       "O campo numero_inscricao_sacado (posições 221 a 234 do registro detalhe) aceita somente dígitos, não o "
       "valor 1234567890X"},
  };
  for (const auto& c : casos) {
    cobranca_.Titulos.Clear();
    cobranca_.Titulos.Add(*TituloItau());
    auto t = TituloItau();
    c.ajuste(*t);
    cobranca_.Titulos.Add(*t);
    // Raised hands back the text of the exception, so the comparison covers both that the call
    // failed and exactly what the user is told.
    EXPECT_EQ(testkit::Raised<core::Exception>([&] { cobranca_.GerarRemessa(); }), c.mensagem) << c.caso;
    // The path is the same for each row, so a file left behind by an earlier refusal would show up
    // here as well.
    EXPECT_FALSE(fs::exists(cobranca_.NomeArquivo)) << c.caso;
  }
  // The header takes the account of the first title: a seven-digit account
  // does not fit Itaú's five.
  cobranca_.Titulos.Clear();
  cobranca_.Titulos.Add(*NovoTitulo("341"));
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { cobranca_.GerarRemessa(); }),
            "O campo conta (posições 33 a 37 do registro header) não comporta o valor 6789012");
}

// A CPF and a postal code given with their punctuation go out as digits.
TEST_F(ArquivosItau, PunctuatedTaxNumbersAndPostalCodesAreWrittenAsDigits) {
  auto t = TituloItau();
  t->Sacado.NumeroCPFCGC = "123.456.789-09";
  t->Sacado.Endereco.SetCEP("74000-123");
  t->Cedente.NumeroCPFCGC = "12.345.678/0001-90";
  cobranca_.Titulos.Add(*t);
  ASSERT_TRUE(cobranca_.GerarRemessa());
  auto linhas = LinhasGravadas();
  ASSERT_EQ(linhas.size(), 3u);
  // Reads the line through the layout table, by field name, unlike the tests above that compare
  // fixed columns.
  cnab::TRegistro r(cnab::kItauRemessaDetalhe, linhas[1]);
  EXPECT_EQ(r.Texto("numero_inscricao_sacado"), "00012345678909");
  EXPECT_EQ(r.Texto("cep"), "74000123");
  EXPECT_EQ(r.Texto("numero_inscricao"), "12345678000190");
}

// Round trip: what GerarRemessa wrote is read by the same layout tables and compared with the
// titles still in the collection. An error in a table's positions would cancel out here, which is
// why the fixed-column tests are needed as well.
TEST_F(ArquivosItau, RemittanceReadBackByItsOwnLayout) {
  auto a = TituloItau();
  auto b = TituloItau();
  b->NossoNumero = "87654321";
  // Seven cents leave twelve leading zeros in the amount field, 0000000000007, and must come back
  // as exactly 0.07.
  b->ValorDocumento = 0.07;
  // Written as 020131. The two-digit year 31 has to be read as 2031, while the return header
  // further down has 99 read as 1999, so the century changes somewhere between the two.
  b->DataVencimento = DataDe(2031, 1, 2);
  b->Sacado.Nome = "Maria";
  cobranca_.Titulos.Add(*a);
  cobranca_.Titulos.Add(*b);
  ASSERT_TRUE(cobranca_.GerarRemessa());
  auto linhas = LinhasGravadas();
  ASSERT_EQ(linhas.size(), 4u);
  EXPECT_EQ(cnab::TRegistro(cnab::kItauRemessaHeader, linhas[0]).Data("data_geracao"), DataDe(2024, 9, 5));
  for (int i = 0; i < 2; ++i) {
    const TbkTitulo& t = cobranca_.Titulos.Items(i);
    // Index i is the title and i + 1 its line, since the header comes first; the sequence number
    // counts from 1 and is therefore i + 2.
    cnab::TRegistro r(cnab::kItauRemessaDetalhe, linhas[i + 1]);
    EXPECT_EQ(r.Texto("nosso_numero"), t.NossoNumero);
    EXPECT_EQ(r.Valor("valor_titulo"), t.ValorDocumento);
    EXPECT_EQ(r.Data("vencimento"), t.DataVencimento);
    EXPECT_EQ(r.Valor("abatimento"), t.ValorAbatimento);
    EXPECT_EQ(r.Inteiro("sequencial"), i + 2);
    // The field is padded with blanks, so it is compared trimmed; the own number fills its eight
    // columns and needs no trimming.
    EXPECT_EQ(r.Aparado("uso_empresa"), t.SeuNumero);
  }
  EXPECT_EQ(cnab::TRegistro(cnab::kItauRemessaDetalhe, linhas[2]).Aparado("nome_sacado"), "MARIA");
  EXPECT_EQ(cnab::TRegistro(cnab::kItauRemessaTrailer, linhas[3]).Inteiro("sequencial"), 4);
}

// ------------------------------------------------------------ return

std::string HeaderRetorno(const char* banco = "341") {
  // Agency and account are left blank here, so the account data the tests find in a title can only
  // come from the detail. The bank name stays Itaú's even for 653, because the reader is expected
  // to go by the code at 77.
  return Linha(400, {{1, "02RETORNO01COBRANCA"}, {47, "FRIGORIFICO ALMERIND LTDA     "}, {77, banco},
                     {80, "BANCO ITAU SA"}, {95, "311299"}, {109, "00042"}});
}

// A detail with the given occurrence code and whatever else the case sets.
std::string DetalheRetorno(const char* ocorrencia,
                           std::initializer_list<std::pair<int, std::string>> outros = {}) {
  // The amount at 280 is padded with blanks instead of zeros and must still be read as 2.00. The
  // wallet sits at 83 in a return, one column before its place in the remittance.
  std::string l = Linha(400, {{1, "1"}, {2, "02"}, {4, "12345678000190"}, {18, "1234"}, {24, "12345"},
                              {29, "6"}, {38, "PED-77"}, {63, "12345678"}, {83, "109"}, {109, ocorrencia},
                              {153, "0000000123456"}, {174, "01"}, {176, "0000000000250"},
                              {215, "0000000000003"}, {228, "0000000000550"}, {241, "0000000001000"},
                              {267, "0000000000100"}, {280, "          200"}, {296, "020924"},
                              {325, "JOSÉ DA CONCEIÇÃO"}});
  // Positions count characters, so the overlay works on UTF-32, where one element is one column
  // whatever the accents.
  std::u32string u = core::ToU32(l);
  for (const auto& [inicio, texto] : outros) {
    std::u32string t = core::ToU32(texto);
    // Replaces as many columns as the text is long, so the line keeps its width and a short text
    // leaves the rest of the field's default in place.
    u.replace(static_cast<size_t>(inicio - 1), t.size(), t);
  }
  return core::FromU32(u);
}

TEST_F(ArquivosItau, ReturnDetailIntoATitle) {
  // A value the reader has to change, so that the check for laCNAB400 below proves it was set by
  // the reading.
  cobranca_.LayoutArquivo = laOutro;
  // The single detail feeds the title below. The account number and digit fill both the bank
  // account and the beneficiary code, and amounts are taken in cents: 0000000000250 gives 2.50.
  // The beneficiary's name is trimmed, while SeuNumero and the payer's name keep their trailing
  // blanks, so code that compares them has to allow for the padding.
  LerRetorno({HeaderRetorno(), DetalheRetorno("06"), Linha(400, {{1, "9"}})});
  EXPECT_EQ(cobranca_.LayoutArquivo, laCNAB400);
  EXPECT_EQ(cobranca_.TipoMovimento, tmRetorno);
  EXPECT_EQ(cobranca_.DataArquivo, DataDe(1999, 12, 31));
  EXPECT_EQ(cobranca_.NumeroArquivo, 42);
  ASSERT_EQ(cobranca_.Titulos.Count(), 1);
  const TbkTitulo& t = cobranca_.Titulos.Items(0);
  EXPECT_EQ(t.Cedente.ContaBancaria.Banco.Codigo(), "341");
  EXPECT_EQ(t.Cedente.Nome, "FRIGORIFICO ALMERIND LTDA");
  EXPECT_EQ(t.Cedente.TipoInscricao, tiPessoaJuridica);
  EXPECT_EQ(t.Cedente.NumeroCPFCGC, "12345678000190");
  EXPECT_EQ(t.Cedente.ContaBancaria.CodigoAgencia, "1234");
  EXPECT_EQ(t.Cedente.ContaBancaria.NumeroConta, "12345");
  EXPECT_EQ(t.Cedente.CodigoCedente, "12345");
  EXPECT_EQ(t.Cedente.ContaBancaria.DigitoConta, "6");
  EXPECT_EQ(t.Cedente.DigitoCodigoCedente, "6");
  EXPECT_EQ(t.SeuNumero, "PED-77                   ");
  EXPECT_EQ(t.NossoNumero, "12345678");
  EXPECT_EQ(t.Carteira, "109");
  EXPECT_EQ(t.TipoOcorrencia, toRetornoLiquidado);
  EXPECT_EQ(t.ValorDocumento, Currency(1234.56));
  EXPECT_EQ(t.EspecieDocumento, edDuplicataMercantil);
  EXPECT_EQ(t.ValorDespesaCobranca, Currency(2.5));
  EXPECT_EQ(t.ValorIOF, Currency(0.03));
  EXPECT_EQ(t.ValorAbatimento, Currency(5.5));
  EXPECT_EQ(t.ValorDesconto, Currency(10));
  EXPECT_EQ(t.ValorMoraJuros, Currency(1));
  EXPECT_EQ(t.ValorOutrosCreditos, Currency(2));
  EXPECT_EQ(t.DataCredito, DataDe(2024, 9, 2));
  EXPECT_EQ(t.Sacado.Nome, "JOSÉ DA CONCEIÇÃO             ");
  EXPECT_EQ(t.Sacado.TipoInscricao, tiOutro);
}

// Several bank codes share one occurrence: 06 and 08 both mean settled, 16 and 17 both mean a
// refused command. Codes outside the known ones, here 07, 47 and 57, become
// toRetornoOutrasOcorrencias instead of stopping the file.
TEST_F(ArquivosItau, ReturnOccurrenceCodes) {
  const std::pair<const char*, TTipoOcorrencia> casos[] = {
      {"02", toRetornoRegistroConfirmado},
      {"03", toRetornoRegistroRecusado},
      {"06", toRetornoLiquidado},
      {"08", toRetornoLiquidado},
      {"09", toRetornoBaixado},
      {"11", toRetornoTituloEmSer},
      {"12", toRetornoAbatimentoConcedido},
      {"13", toRetornoAbatimentoCancelado},
      {"14", toRetornoVencimentoAlterado},
      {"16", toRetornoComandoRecusado},
      {"17", toRetornoComandoRecusado},
      {"19", toRetornoRecebimentoInstrucaoProtestar},
      {"20", toRetornoRecebimentoInstrucaoSustarProtesto},
      {"23", toRetornoEncaminhadoACartorio},
      {"26", toRetornoDebitoTarifas},
      {"30", toRetornoDebitoTarifas},
      {"32", toRetornoProtestado},
      // The costs of protest, of its suspension and of the registry office.
      {"33", toRetornoDespesasProtesto},
      {"34", toRetornoDespesasSustacaoProtesto},
      {"35", toRetornoCustasCartorioDistribuidor},
      {"36", toRetornoDebitoTarifas},
      {"44", toRetornoDebitoTarifas},
      {"45", toRetornoDespesasProtesto},
      {"46", toRetornoDespesasSustacaoProtesto},
      {"48", toRetornoDebitoTarifas},
      {"51", toRetornoDebitoTarifas},
      {"56", toRetornoDebitoTarifas},
      {"07", toRetornoOutrasOcorrencias},
      {"47", toRetornoOutrasOcorrencias},
      {"57", toRetornoOutrasOcorrencias},
  };
  std::vector<std::string> linhas{HeaderRetorno()};
  // One detail per row in table order, so title i belongs to row i.
  for (const auto& [codigo, tipo] : casos) linhas.push_back(DetalheRetorno(codigo));
  linhas.push_back(Linha(400, {{1, "9"}}));
  LerRetorno(linhas);
  ASSERT_EQ(cobranca_.Titulos.Count(), static_cast<int>(std::size(casos)));
  for (size_t i = 0; i < std::size(casos); ++i)
    EXPECT_EQ(cobranca_.Titulos.Items(static_cast<int>(i)).TipoOcorrencia, casos[i].second) << casos[i].first;
}

// A blank species and 99 both become edOutros, so a return without the field is still read. The
// occurrence stays at 02 and only columns 174 and 175 change between rows.
TEST_F(ArquivosItau, ReturnSpecies) {
  const std::pair<const char*, TEspecieDocumento> casos[] = {
      {"  ", edOutros},         {"01", edDuplicataMercantil}, {"02", edNotaPromissoria},
      {"03", edNotaSeguro},     {"04", edMensalidadeEscolar}, {"05", edRecibo},
      {"06", edContrato},       {"07", edCosseguros},         {"08", edDuplicataServico},
      {"09", edLetraCambio},    {"13", edNotaDebito},         {"99", edOutros},
  };
  std::vector<std::string> linhas{HeaderRetorno()};
  for (const auto& [codigo, especie] : casos) linhas.push_back(DetalheRetorno("02", {{174, codigo}}));
  linhas.push_back(Linha(400, {{1, "9"}}));
  LerRetorno(linhas);
  ASSERT_EQ(cobranca_.Titulos.Count(), static_cast<int>(std::size(casos)));
  for (size_t i = 0; i < std::size(casos); ++i)
    EXPECT_EQ(cobranca_.Titulos.Items(static_cast<int>(i)).EspecieDocumento, casos[i].second) << casos[i].first;
}

TEST_F(ArquivosItau, WriteOffWithoutCreditDateDoesNotStopTheFile) {
  // A credit date of blanks or of zeros counts as no date. The record of type 4 between the
  // details is passed over, giving three titles from four middle lines.
  LerRetorno({HeaderRetorno(), DetalheRetorno("09", {{296, "      "}}), DetalheRetorno("09", {{296, "000000"}}),
              Linha(400, {{1, "4"}}), DetalheRetorno("06"), Linha(400, {{1, "9"}})});
  ASSERT_EQ(cobranca_.Titulos.Count(), 3);
  EXPECT_EQ(cobranca_.Titulos.Items(0).DataCredito, 0);
  EXPECT_EQ(cobranca_.Titulos.Items(1).DataCredito, 0);
  EXPECT_EQ(cobranca_.Titulos.Items(2).DataCredito, DataDe(2024, 9, 2));

  // An impossible date still stops the file, and nothing of it is kept.
  std::string bytes;
  // The file is written by hand because the LerRetorno helper asserts success. 310224 is 31
  // February 2024, placed after a good detail to show that this one is dropped too, along with the
  // three titles of the first reading.
  for (const auto& l : {HeaderRetorno(), DetalheRetorno("06"), DetalheRetorno("06", {{296, "310224"}}),
                        Linha(400, {{1, "9"}})})
    bytes += l + "\r\n";
  std::ofstream(cobranca_.NomeArquivo, std::ios::binary) << bytes;
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { cobranca_.LerRetorno(); }), "Invalid argument to date encode");
  EXPECT_EQ(cobranca_.Titulos.Count(), 0);
}

// A detail cut inside its credit date is refused with the module's error
// (it once escaped as an out-of-range exception); a file whose trailer is
// missing is refused instead of losing its last title.
TEST_F(ArquivosItau, DamagedReturnsAreRefusedWhole) {
  // The rule is called directly with a list of lines, without the frame and without a file.
  const TbkRegraBanco& itau = *EncontrarRegraBanco("341");
  // Cutting at 298 leaves three of the six date columns. The accented name starts only at 325, so
  // bytes and columns still agree at the cut. Line numbers in the messages count from 1 and
  // include the header.
  struct {
    const char* caso;
    std::vector<std::string> linhas;
    std::string mensagem;
  } casos[] = {
      {"data cortada", {HeaderRetorno(), DetalheRetorno("06"), DetalheRetorno("06").substr(0, 298), Linha(400, {{1, "9"}})},
       "O campo data_credito (posições 296 a 301 do registro detalhe) passa do fim da linha 3 do retorno"},
      {"sem trailer", {HeaderRetorno(), DetalheRetorno("06"), DetalheRetorno("02")},
       "O retorno está incompleto: a linha 3, a última, não é o registro trailer do arquivo"},
      {"só o header", {HeaderRetorno()},
       "O retorno está incompleto: a linha 1, a última, não é o registro trailer do arquivo"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    core::TStringList l;
    for (const auto& s : c.linhas) l.Add(s);
    EXPECT_EQ(testkit::Raised<core::Exception>([&] { itau.LerRetorno(cobranca_, l); }), c.mensagem);
    // A good detail came before the fault in two of the rows, and it must not remain in the
    // collection.
    EXPECT_EQ(cobranca_.Titulos.Count(), 0);
  }
}

// The header is checked in stages: an empty list, a file that is not a return, then a return of
// another bank. The second message starts with the frame's file name although the rule got its
// lines from memory, so NomeArquivo has to be set for the text to make sense.
TEST_F(ArquivosItau, ReturnHeaderRefusals) {
  const TbkRegraBanco& itau = *EncontrarRegraBanco("341");
  core::TStringList vazio;
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { itau.LerRetorno(cobranca_, vazio); }),
            "O retorno está vazio. Não há dados para processar");
  core::TStringList remessa;
  remessa.Add(Linha(400, {{1, "01REMESSA01COBRANCA"}, {77, "341"}}));
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { itau.LerRetorno(cobranca_, remessa); }),
            cobranca_.NomeArquivo + " não é um arquivo de retorno de cobrança");
  core::TStringList outro;
  outro.Add(HeaderRetorno("653"));
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { itau.LerRetorno(cobranca_, outro); }),
            "Este não é um retorno de cobrança do banco 341 - Banco Itaú S.A.");
  // 653 reads its own file with the same layout.
  LerRetorno({HeaderRetorno("653"), DetalheRetorno("02"), Linha(400, {{1, "9"}})});
  ASSERT_EQ(cobranca_.Titulos.Count(), 1);
  EXPECT_EQ(cobranca_.Titulos.Items(0).Cedente.ContaBancaria.Banco.Codigo(), "653");
}

}  // namespace
}  // namespace nf::boletos
