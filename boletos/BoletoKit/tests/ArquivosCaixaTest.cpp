// Caixa (bank 104) CNAB240 and CNAB400 remittance and return, through the
// collection frame and real files. Expected lines are built from the
// positions of the bank's manuals, apart from the layout tables.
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

// Agency 01234-5, account 000006789012-3: branch-account digit 8.
std::unique_ptr<TbkTitulo> TituloCaixa() {
  // Fields not set below come from NovoTitulo. The expected lines show them: nosso número
  // 12345678, due date 30/08/2024 and cedente code 7654321. Changing the fixture therefore changes
  // the lines these tests expect.
  auto t = NovoTitulo("104");
  t->Cedente.Nome = "Frigorífico Almerind Ltda";
  t->Cedente.TipoInscricao = tiPessoaJuridica;
  t->Cedente.NumeroCPFCGC = "12345678000190";
  t->SeuNumero = "4455";
  t->EspecieDocumento = edDuplicataMercantil;
  t->DataDocumento = DataDe(2024, 8, 1);
  t->ValorDocumento = 1234.56;
  auto& s = t->Sacado;
  s.TipoInscricao = tiPessoaFisica;
  s.NumeroCPFCGC = "12345678909";
  s.Nome = "José da Conceição";
  s.Endereco.Rua = "Rua das Acácias";
  s.Endereco.Numero = "45";
  s.Endereco.Complemento = "Apto 3";
  s.Endereco.Bairro = "Jardim Paulistano";
  // Five digits on purpose: both layouts must write the CEP in eight, so 01452 is expected as
  // 01452000.
  s.Endereco.SetCEP("01452");
  s.Endereco.Cidade = "São Paulo";
  s.Endereco.SetEstado("SP");
  return t;
}

// Gives each test its own folder and its own collection, since gtest builds a new fixture object
// per test. Files and titles left by one test cannot reach another.
class ArquivosCaixa : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp overwrites the XXXXXX in place, so it needs a writable buffer, and modelo holds the
    // real folder name only after the call.
    std::string modelo = (fs::temp_directory_path() / "caixaXXXXXX").string();
    ASSERT_NE(mkdtemp(modelo.data()), nullptr);
    pasta_ = modelo;
    cobranca_.NomeArquivo = (pasta_ / "arquivo.txt").string();
    // Dates count in days, so the time is a fraction of one: 08:30:15 is 30615 seconds over 86400.
    // The CNAB240 file header must give it back as 083015.
    cobranca_.DataArquivo = DataDe(2024, 9, 5) + (8 * 3600 + 30 * 60 + 15) / 86400.0;
    cobranca_.NumeroArquivo = 17;
  }
  void TearDown() override { fs::remove_all(pasta_); }

  // Generates the file and returns its lines as read back from disk, so the tests compare what was
  // really written. The check is EXPECT_TRUE because the ASSERT macros of gtest return without a
  // value and do not compile in a function that returns one.
  std::vector<std::string> Remessa() {
    EXPECT_TRUE(cobranca_.GerarRemessa());
    std::ifstream f(cobranca_.NomeArquivo, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    core::TStringList l = cnab::LinhasDoArquivo(ss.str());
    return {l.begin(), l.end()};
  }
  // Writes the lines as a bank file, in ANSI with CR LF ends. The conversion matters for accented
  // names: in UTF-8 an accented letter takes two bytes and would push every later field of its
  // line out of its column.
  void GravarRetorno(const std::vector<std::string>& linhas) {
    std::string bytes;
    for (const auto& l : linhas) bytes += cnab::ParaAnsi(l) + "\r\n";
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // test asks LerRetorno to open it.
    std::ofstream(cobranca_.NomeArquivo, std::ios::binary) << bytes;
  }

  fs::path pasta_;
  TbkCobranca cobranca_;
};

// ------------------------------------------------------------ CNAB240 remittance

TEST_F(ArquivosCaixa, Cnab240RemittanceOfTwoTitles) {
  cobranca_.LayoutArquivo = laCNAB240;
  cobranca_.Titulos.Add(*TituloCaixa());
  auto b = TituloCaixa();
  b->NossoNumero = "87654321";
  b->SeuNumero = "4456";
  b->TipoOcorrencia = toRemessaBaixar;
  cobranca_.Titulos.Add(*b);
  auto linhas = Remessa();
  // One file header, one lot header, segments P and Q for each of the two titles, the lot trailer
  // and the file trailer: 2 + 2 * 2 + 2 = 8.
  ASSERT_EQ(linhas.size(), 8u);
  // Each pair is a 1-based start position and the text placed there. Names are expected in
  // capitals without accents, and the 8 at position 72 is the joint digit of agency and account,
  // after the account's own digit 3.
  EXPECT_EQ(linhas[0],
            Linha(240, {{1, "10400000"}, {18, "2"}, {19, "12345678000190"}, {33, "0000000007654321"},
                        {53, "01234"}, {58, "5"}, {59, "000006789012"}, {71, "3"}, {72, "8"},
                        {73, "FRIGORIFICO ALMERIND LTDA"}, {103, "CAIXA ECONOMICA FEDERAL"}, {143, "1"},
                        {144, "05092024"}, {152, "083015"}, {158, "000017"}, {164, "030"}, {167, "00000"}}));
  // The lot header gives the CNPJ 15 digits where the file header gives it 14, so the fields after
  // it sit one position further right: the agency starts at 54 here and at 53 there. The file
  // number 17 is repeated in eight digits.
  EXPECT_EQ(linhas[1],
            Linha(240, {{1, "10400011R0100020"}, {18, "2"}, {19, "012345678000190"}, {34, "0000000007654321"},
                        {54, "01234"}, {59, "5"}, {60, "000006789012"}, {72, "3"}, {73, "8"},
                        {74, "FRIGORIFICO ALMERIND LTDA"}, {184, "00000017"}, {192, "05092024"}}));
  // SeuNumero appears twice: at 63 filled with zeros to 11 digits, and at 196 as it was typed. The
  // amount 1234.56 is written in cents, as 123456 with zeros on the left.
  EXPECT_EQ(linhas[2],
            Linha(240, {{1, "1040001300001P"}, {16, "01"}, {18, "01234"}, {23, "5"}, {24, "000006789012"},
                        {36, "3"}, {37, "8"}, {47, "00012345678"}, {58, "111"}, {61, "22"}, {63, "00000004455"},
                        {78, "30082024"}, {86, "000000000123456"}, {101, "00000"}, {107, "02"}, {109, "N"},
                        {110, "01082024"}, {118, "4"}, {119, std::string(23, '0')}, {142, "0"},
                        {143, std::string(23, '0')}, {166, std::string(30, '0')}, {196, "4455"}, {221, "300"},
                        {224, "2000"}, {228, "09"}}));
  // Street, number and complement share one field. The district has 15 positions, 114 to 128, so
  // "Jardim Paulistano" loses its last two letters.
  EXPECT_EQ(linhas[3],
            Linha(240, {{1, "1040001300002Q"}, {16, "01"}, {18, "1"}, {19, "000012345678909"},
                        {34, "JOSE DA CONCEICAO"}, {74, "RUA DAS ACACIAS 45 APTO 3"}, {114, "JARDIM PAULISTA"},
                        {129, "01452000"}, {137, "SAO PAULO"}, {152, "SP"}, {154, "0"},
                        {155, std::string(15, '0')}}));
  // The sequence within the lot runs on across titles: the first title used 00001 and 00002, so
  // this segment P is 00003. The write-off request shows as occurrence 02 at positions 16 and 17.
  EXPECT_EQ(linhas[4].substr(0, 17), "1040001300003P 02");
  EXPECT_EQ(linhas[4].substr(46, 11), "00087654321");
  EXPECT_EQ(linhas[5].substr(0, 17), "1040001300004Q 02");
  // The count covers the lot's own header and trailer as well as the segments: 1 + 4 + 1 = 6.
  EXPECT_EQ(linhas[6], Linha(240, {{1, "10400015"}, {18, "000006"}, {24, std::string(23, '0')},
                                   {70, std::string(23, '0')}}));
  // One lot, and 8 lines in the whole file, counting this one.
  EXPECT_EQ(linhas[7], Linha(240, {{1, "10499999"}, {18, "000001"}, {24, "000008"}}));
}

TEST_F(ArquivosCaixa, Cnab240SegmentPFields) {
  // Each case changes one thing in a standard title and names the slice of segment P that must
  // show it. Day counts start at the due date, 30/08/2024: a protest on 04/09 gives code 1 and 05
  // days, a write-off on 08/12 gives code 1 and 100 days. A protest on the due date itself is 0
  // days and must read 300, the same as a title with no protest date.
  struct {
    const char* caso;
    std::function<void(TbkTitulo&)> ajuste;
    int inicio;  // 1-based position in segment P
    const char* esperado;
  } casos[] = {
      {"sem juros", [](TbkTitulo&) {}, 118, "4" "00000000" "000000000000000"},
      {"juros sem data", [](TbkTitulo& t) { t.ValorMoraJuros = 1.5; }, 118, "1" "00000000" "000000000000150"},
      {"juros com data",
       [](TbkTitulo& t) {
         // Interest of 1.50 goes out as 150 cents. With a date it stands between the code and the
         // amount; the case above, without one, keeps code 1 and expects eight zeros there.
         t.ValorMoraJuros = 1.5;
         t.DataMoraJuros = DataDe(2024, 8, 31);
       },
       118, "1" "31082024" "000000000000150"},
      {"desconto com data",
       [](TbkTitulo& t) {
         t.ValorDesconto = 7;
         t.DataDesconto = DataDe(2024, 8, 20);
       },
       142, "1" "20082024" "000000000000700"},
      {"protesto", [](TbkTitulo& t) { t.DataProtesto = DataDe(2024, 9, 4); }, 221, "105"},
      {"protesto no vencimento", [](TbkTitulo& t) { t.DataProtesto = t.DataVencimento; }, 221, "300"},
      {"baixa", [](TbkTitulo& t) { t.DataBaixa = DataDe(2024, 12, 8); }, 224, "1100"},
      {"banco reemite", [](TbkTitulo& t) { t.EmissaoBoleto = ebBancoReemite; }, 61, "41"},
      {"banco emite", [](TbkTitulo& t) { t.EmissaoBoleto = ebBancoEmite; }, 61, "11"},
      {"banco não reemite", [](TbkTitulo& t) { t.EmissaoBoleto = ebBancoNaoReemite; }, 61, "52"},
      {"aceite", [](TbkTitulo& t) { t.AceiteDocumento = adSim; }, 109, "A"},
      {"recibo", [](TbkTitulo& t) { t.EspecieDocumento = edRecibo; }, 107, "17"},
      {"consórcio", [](TbkTitulo& t) { t.EspecieDocumento = edParcelaConsorcio; }, 107, "22"},
      {"warrant", [](TbkTitulo& t) { t.EspecieDocumento = edWarrant; }, 107, "99"},
      {"dispensar juros", [](TbkTitulo& t) { t.TipoOcorrencia = toRemessaDispensarJuros; }, 16, "31"},
      {"alterar sacado", [](TbkTitulo& t) { t.TipoOcorrencia = toRemessaAlterarNomeEnderecoSacado; }, 16, "31"},
      {"cancelar protesto", [](TbkTitulo& t) { t.TipoOcorrencia = toRemessaCancelarInstrucaoProtesto; }, 16,
       "10"},
  };
  cobranca_.LayoutArquivo = laCNAB240;
  for (const auto& c : casos) {
    // A new title per case keeps one adjustment from showing up in the next case. All the titles
    // then go out in a single remittance.
    auto t = TituloCaixa();
    c.ajuste(*t);
    cobranca_.Titulos.Add(*t);
  }
  auto linhas = Remessa();
  // Two segments per title, plus the two headers and two trailers. The index arithmetic below
  // relies on this, so a wrong count must stop the test here.
  ASSERT_EQ(linhas.size(), 2 * std::size(casos) + 4);
  for (size_t i = 0; i < std::size(casos); ++i) {
    const auto& c = casos[i];
    // Title i has its segment P at index 2 + 2 * i, after the two headers: the case at index 4 is
    // at line index 10. Positions in the table start at 1 and substr at 0, hence the minus one;
    // the length compared is that of the expected text.
    EXPECT_EQ(linhas[2 + 2 * i].substr(c.inicio - 1, std::string(c.esperado).size()), c.esperado) << c.caso;
  }
}

TEST_F(ArquivosCaixa, Cnab240TestRemittanceAndRefusals) {
  cobranca_.LayoutArquivo = laCNAB240;
  cobranca_.TipoMovimento = tmRemessaTeste;
  cobranca_.Titulos.Add(*TituloCaixa());
  // Offset 191 is position 192, and the 13 characters of the mark are filled with blanks to 20.
  // This call also leaves a file on disk, which the loop below has to remove before it can check
  // that none is written.
  EXPECT_EQ(Remessa()[0].substr(191, 20), "REMESSA-TESTE       ");

  // The messages are compared whole, so the field names and positions in them are part of what is
  // tested. The long nosso número has 17 digits for the 11 positions from 47 to 57; it must be
  // refused and not cut.
  struct {
    const char* caso;
    std::function<void(TbkTitulo&)> ajuste;
    const char* mensagem;
  } casos[] = {
      {"outro banco", [](TbkTitulo& t) { t.Cedente.ContaBancaria.Banco.SetCodigo("341"); },
       "O título (Nosso Número: 12345678) não pertence ao banco 104 (Caixa Econ. Federal)"},
      {"ocorrência", [](TbkTitulo& t) { t.TipoOcorrencia = toRemessaAlterarNumeroControle; },
       "Ocorrência inválida em remessa - Nosso número: 12345678 / Seu número: 4455"},
      // A protest 100 days after the due date would read as 0 days in two digits.
      {"protesto distante", [](TbkTitulo& t) { t.DataProtesto = t.DataVencimento + 100; },
       "O campo dias_protesto (posições 222 a 223 do registro segmento P) não comporta o valor 100"},
      {"nosso número de 17 posições", [](TbkTitulo& t) { t.NossoNumero = "14000000012345678"; },
       "O campo nosso_numero (posições 47 a 57 do registro segmento P) não comporta o valor 14000000012345678"},
  };
  for (const auto& c : casos) {
    // Without this, the file left by the test remittance above would make the check for no file
    // fail.
    fs::remove(cobranca_.NomeArquivo);
    cobranca_.Titulos.Clear();
    // A good title goes first, so the refusal of the second one also shows that no partial file
    // with the first is left behind.
    cobranca_.Titulos.Add(*TituloCaixa());
    auto t = TituloCaixa();
    c.ajuste(*t);
    cobranca_.Titulos.Add(*t);
    EXPECT_EQ(testkit::Raised<core::Exception>([&] { cobranca_.GerarRemessa(); }), c.mensagem) << c.caso;
    EXPECT_FALSE(fs::exists(cobranca_.NomeArquivo)) << c.caso;
  }
  // Another layout writes nothing.
  cobranca_.LayoutArquivo = laOutro;
  cobranca_.Titulos.Clear();
  cobranca_.Titulos.Add(*TituloCaixa());
  // An unsupported layout is reported by a false result, not by an exception as in the cases
  // above.
  EXPECT_FALSE(cobranca_.GerarRemessa());
  EXPECT_FALSE(fs::exists(cobranca_.NomeArquivo));
}

// ------------------------------------------------------------ CNAB400 remittance

TEST_F(ArquivosCaixa, Cnab400Remittance) {
  cobranca_.LayoutArquivo = laCNAB400;
  auto t = TituloCaixa();
  // The two instructions share the 30 positions from 77 to 106, joined by two blanks: 16
  // characters, 2 blanks and the 12 of "O VENCIMENTO" fill them exactly, so the text from the
  // comma on is dropped.
  t->Instrucoes.Add("Não receber após");
  t->Instrucoes.Add("o vencimento, juros de mora");
  // With no account digit, the expected records have no text right after the account number, and
  // the fields that follow must keep their positions.
  t->Cedente.ContaBancaria.DigitoConta = "";
  cobranca_.Titulos.Add(*t);
  auto linhas = Remessa();
  // This layout has one detail line per title, with no lots or segments: header, detail and
  // trailer.
  ASSERT_EQ(linhas.size(), 3u);
  // Fields are narrower than in CNAB240: the agency 01234 is written in four digits, the account
  // in 11, the date with a two-digit year and the file number in five digits.
  EXPECT_EQ(linhas[0], Linha(400, {{1, "01REMESSA01"}, {12, "COBRANCA"}, {27, "1234"}, {31, "00006789012"},
                                   {47, "FRIGORIFICO ALMERIND LTDA"}, {77, "104"}, {80, "C ECON FEDERAL"},
                                   {95, "050924"}, {390, "00017"}, {395, "000001"}}));
  // The district has 12 positions here, 315 to 326, against 15 in CNAB240, so it is cut to "JARDIM
  // PAULI". Nosso número takes ten digits at 63, followed by its check digit 9 at 73.
  EXPECT_EQ(linhas[1],
            Linha(400, {{1, "1"}, {2, "02"}, {4, "12345678000190"}, {18, "1234"}, {22, "00006789012"},
                        {36, "00"}, {38, "4455"}, {63, "0012345678"}, {73, "9"},
                        {77, "NAO RECEBER APOS  O VENCIMENTO"}, {107, "12"}, {109, "01"}, {111, "4455"},
                        {121, "300824"}, {127, "0000000123456"}, {140, "104"}, {143, "00000"}, {148, "09"},
                        {150, "N"}, {151, "010824"}, {161, std::string(58, '0')}, {219, "01"},
                        {221, "00012345678909"}, {235, "JOSE DA CONCEICAO"}, {275, "RUA DAS ACACIAS 45 APTO 3"},
                        {315, "JARDIM PAULI"}, {327, "01452000"}, {335, "SAO PAULO"}, {350, "SP"},
                        {352, std::string(16, '0')}, {390, "00001"}, {395, "000002"}}));
  EXPECT_EQ(linhas[2], Linha(400, {{1, "9"}, {395, "000003"}}));

  // The title of the other bank joins the valid one already in the list. The wording of this
  // refusal differs from the CNAB240 one, and gives no nosso número.
  cobranca_.Titulos.Add(*NovoTitulo("341"));
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { cobranca_.GerarRemessa(); }), "Titulo não pertence ao banco 104 - Caixa Econ. Federal");
}

// ------------------------------------------------------------ CNAB240 return

std::string HeaderArquivo240(const char* banco = "104", const char* tipo = "0", const char* retorno = "2") {
  // The three parameters are the fields the refusal tests spoil: the bank, the record type at
  // position 8 and the mark at 143, which is 2 for a return and 1 for a remittance.
  return Linha(240, {{1, banco}, {4, "0000"}, {8, tipo}, {18, "2"}, {19, "12345678000190"},
                     {33, "0000000007654321"}, {53, "01234"}, {58, "5"}, {59, "000006789012"}, {71, "3"},
                     {73, "FRIGORIFICO ALMERIND LTDA"}, {143, retorno}});
}
// The file number 42 and the date 02/09/2024 stand in this record and not in the file header built
// above, so the values the tests read back can come only from the lot header. The service starts
// with T in a return and with R in a remittance.
std::string HeaderLote240(const char* servico = "T01") {
  return Linha(240, {{1, "1040001"}, {8, "1"}, {9, servico}, {184, "00000042"}, {192, "02092024"}});
}
std::string SegmentoT(const char* ocorrencia, const char* nosso = "0012345678") {
  // Amounts are in cents: 250 at position 199 is a fee of 2.50. The sequence number is the same in
  // each segment T built here, so a file of many titles repeats it and must still be read.
  return Linha(240, {{1, "1040001300001"}, {14, "T"}, {16, ocorrencia}, {47, nosso}, {59, "00000004455"},
                     {74, "30082024"}, {82, "000000000123456"}, {133, "1"}, {134, "000012345678909"},
                     {149, "JOSÉ DA CONCEIÇÃO"}, {199, "000000000000250"}, {214, "A1B2C3D4E5"}});
}
std::string SegmentoU(const char* credito = "02092024") {
  // Every amount differs from the others, so a swap of two fields would show. Those at 108 and 123
  // are filled with blanks on the left instead of zeros, and must still read as 1.20 and 2.00.
  return Linha(240, {{1, "1040001300002"}, {14, "U"}, {18, "000000000000100"}, {33, "000000000001000"},
                     {48, "000000000000550"}, {63, "000000000000003"}, {108, "            120"},
                     {123, "            200"}, {146, credito}});
}
std::string TrailerLote240() { return Linha(240, {{1, "10400015"}}); }
std::string TrailerArquivo240() { return Linha(240, {{1, "10499999"}}); }

TEST_F(ArquivosCaixa, Cnab240ReturnIntoTitles) {
  GravarRetorno({HeaderArquivo240(), HeaderLote240(), SegmentoT("06"), SegmentoU(), TrailerLote240(),
                 TrailerArquivo240()});
  ASSERT_TRUE(cobranca_.LerRetorno());
  // The test sets no layout before reading; LerRetorno has to leave the one it read.
  EXPECT_EQ(cobranca_.LayoutArquivo, laCNAB240);
  EXPECT_EQ(cobranca_.NumeroArquivo, 42);
  EXPECT_EQ(cobranca_.DataArquivo, DataDe(2024, 9, 2));
  ASSERT_EQ(cobranca_.Titulos.Count(), 1);
  const TbkTitulo& t = cobranca_.Titulos.Items(0);
  const TbkContaBancaria& c = t.Cedente.ContaBancaria;
  // The cedente's data come from the file header and must be present in the title, although the
  // segments built here carry none of them.
  EXPECT_EQ(c.Banco.Codigo(), "104");
  EXPECT_EQ(t.Cedente.TipoInscricao, tiPessoaJuridica);
  EXPECT_EQ(t.Cedente.NumeroCPFCGC, "12345678000190");
  EXPECT_EQ(t.Cedente.CodigoCedente, "0000000007654321");
  EXPECT_EQ(c.CodigoAgencia + "-" + c.DigitoAgencia + " " + c.NumeroConta + "-" + c.DigitoConta,
            "01234-5 000006789012-3");
  EXPECT_EQ(t.Cedente.Nome, "FRIGORIFICO ALMERIND LTDA");
  EXPECT_EQ(t.TipoOcorrencia, toRetornoLiquidado);
  // Numbers come back with the zeros of their fields. A title sent as 12345678 with SeuNumero 4455
  // returns as 0012345678 and 00000004455, so code that matches returns to its own titles has to
  // allow for the zeros.
  EXPECT_EQ(t.NossoNumero, "0012345678");
  EXPECT_EQ(t.SeuNumero, "00000004455");
  EXPECT_EQ(t.DataVencimento, DataDe(2024, 8, 30));
  EXPECT_EQ(t.ValorDocumento, Currency(1234.56));
  EXPECT_EQ(t.Sacado.TipoInscricao, tiPessoaFisica);
  EXPECT_EQ(t.Sacado.NumeroCPFCGC, "000012345678909");
  // The accents must survive the conversion to ANSI when the file is written and back when it is
  // read.
  EXPECT_EQ(t.Sacado.Nome, "JOSÉ DA CONCEIÇÃO");
  EXPECT_EQ(t.ValorDespesaCobranca, Currency(2.5));
  EXPECT_EQ(t.MotivoRejeicaoComando, "A1B2C3D4E5");
  EXPECT_EQ(t.ValorMoraJuros, Currency(1));
  EXPECT_EQ(t.ValorDesconto, Currency(10));
  EXPECT_EQ(t.ValorAbatimento, Currency(5.5));
  EXPECT_EQ(t.ValorIOF, Currency(0.03));
  EXPECT_EQ(t.ValorOutrasDespesas, Currency(1.2));
  EXPECT_EQ(t.ValorOutrosCreditos, Currency(2));
  EXPECT_EQ(t.DataCredito, DataDe(2024, 9, 2));
}

TEST_F(ArquivosCaixa, Cnab240ReturnOccurrenceCodes) {
  // Several codes may lead to one occurrence, as 06 and 17 do for a paid title. The last two rows,
  // 01 and 99, must give toRetornoOutrasOcorrencias and not an error.
  const std::pair<const char*, TTipoOcorrencia> casos[] = {
      {"02", toRetornoRegistroConfirmado},
      {"03", toRetornoRegistroRecusado},
      {"30", toRetornoRegistroRecusado},
      {"06", toRetornoLiquidado},
      {"17", toRetornoLiquidado},
      {"09", toRetornoBaixado},
      {"12", toRetornoRecebimentoInstrucaoConcederAbatimento},
      {"13", toRetornoRecebimentoInstrucaoCancelarAbatimento},
      {"14", toRetornoRecebimentoInstrucaoAlterarVencimento},
      {"19", toRetornoRecebimentoInstrucaoProtestar},
      {"20", toRetornoRecebimentoInstrucaoSustarProtesto},
      {"23", toRetornoEncaminhadoACartorio},
      {"24", toRetornoRetiradoDeCartorio},
      {"25", toRetornoProtestado},
      {"26", toRetornoComandoRecusado},
      {"27", toRetornoRecebimentoInstrucaoAlterarDados},
      {"28", toRetornoDebitoTarifas},
      {"36", toRetornoRecebimentoInstrucaoConcederDesconto},
      {"37", toRetornoRecebimentoInstrucaoCancelarDesconto},
      {"43", toRetornoProtestoOuSustacaoEstornado},
      {"44", toRetornoBaixaOuLiquidacaoEstornada},
      {"45", toRetornoDadosAlterados},
      {"01", toRetornoOutrasOcorrencias},
      {"99", toRetornoOutrasOcorrencias},
  };
  std::vector<std::string> linhas{HeaderArquivo240(), HeaderLote240()};
  // Each code gets a full T and U pair, in table order, so title i of the return answers to row i.
  for (const auto& [codigo, tipo] : casos) {
    linhas.push_back(SegmentoT(codigo));
    linhas.push_back(SegmentoU());
  }
  linhas.push_back(TrailerLote240());
  linhas.push_back(TrailerArquivo240());
  GravarRetorno(linhas);
  ASSERT_TRUE(cobranca_.LerRetorno());
  ASSERT_EQ(cobranca_.Titulos.Count(), static_cast<int>(std::size(casos)));
  for (size_t i = 0; i < std::size(casos); ++i)
    EXPECT_EQ(cobranca_.Titulos.Items(static_cast<int>(i)).TipoOcorrencia, casos[i].second) << casos[i].first;
}

TEST_F(ArquivosCaixa, Cnab240ReturnPassesOverOtherSegments) {
  std::string segmentoY = Linha(240, {{1, "1040001300003"}, {14, "Y"}});
  // A segment U belongs to the T right before it. The second title is followed by a Y, so the U
  // after that must neither complete it nor make a title of its own: four T or stray U groups,
  // three titles.
  GravarRetorno({HeaderArquivo240(), HeaderLote240(),
                 SegmentoT("06", "0000000001"), SegmentoU(),
                 SegmentoT("02", "0000000002"),  // no segment U follows
                 segmentoY,
                 SegmentoU("00000000"),  // a U without its T
                 SegmentoT("09", "0000000003"), SegmentoU("        "),
                 TrailerLote240(), TrailerArquivo240()});
  ASSERT_TRUE(cobranca_.LerRetorno());
  ASSERT_EQ(cobranca_.Titulos.Count(), 3);
  const TbkTitulo& semU = cobranca_.Titulos.Items(1);
  EXPECT_EQ(semU.NossoNumero, "0000000002");
  // Nothing of the title before it: no interest, no credit date.
  EXPECT_EQ(semU.ValorMoraJuros, Currency(0));
  EXPECT_EQ(semU.ValorOutrosCreditos, Currency(0));
  EXPECT_EQ(semU.DataCredito, 0);
  // A write-off without a credit date: the title is read, with no date.
  const TbkTitulo& baixa = cobranca_.Titulos.Items(2);
  EXPECT_EQ(baixa.NossoNumero, "0000000003");
  EXPECT_EQ(baixa.TipoOcorrencia, toRetornoBaixado);
  // A credit date of blanks reads as 0, meaning no date, and the amounts of the same segment are
  // still taken, as the next check shows.
  EXPECT_EQ(baixa.DataCredito, 0);
  EXPECT_EQ(baixa.ValorMoraJuros, Currency(1));
}

TEST_F(ArquivosCaixa, Cnab240ReturnRefusals) {
  struct {
    const char* caso;
    std::vector<std::string> linhas;
    std::string mensagem;
  } casos[] = {
      {"banco", {HeaderArquivo240("341"), HeaderLote240(), TrailerArquivo240()},
       "Este não é um retorno de cobrança do banco 104 - Caixa Econ. Federal"},
      {"registro", {HeaderArquivo240("104", "1"), HeaderLote240(), TrailerArquivo240()},
       "Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240"},
      {"lote", {HeaderArquivo240(), HeaderLote240("R01"), TrailerArquivo240()},
       "Este não é um lote de retorno de cobrança"},
      {"tamanho", {HeaderArquivo240() + "X", HeaderLote240(), TrailerArquivo240()},
       "Tamanho de registro inválido: 241"},
  };
  // These cases call the bank's rule directly, with the lines already in a list, so the errors are
  // those of the bank and not the ones the collection frame raises first.
  const TbkRegraBanco& caixa = *EncontrarRegraBanco("104");
  for (const auto& c : casos) {
    core::TStringList l;
    for (const auto& s : c.linhas) l.Add(s);
    EXPECT_EQ(testkit::Raised<core::Exception>([&] { caixa.LerRetorno(cobranca_, l); }), c.mensagem) << c.caso;
  }
  core::TStringList vazio;
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { caixa.LerRetorno(cobranca_, vazio); }),
            "O retorno está vazio. Não há dados para processar");
  // The frame reads the remittance mark at 143 before the bank is asked.
  GravarRetorno({HeaderArquivo240("104", "0", "1"), HeaderLote240(), TrailerArquivo240()});
  // Here the same kind of file goes through the collection frame, whose message starts with the
  // file name, something the bank's rule is not given as such in the cases above.
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { cobranca_.LerRetorno(); }),
            cobranca_.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240");
}

// A damaged file is refused, naming where, and leaves no title: a field cut
// by the end of its line, a file without its trailer or cut inside its last
// line (which would drop its last title).
TEST_F(ArquivosCaixa, Cnab240DamagedReturnsAreRefusedWhole) {
  // The cuts below count on U's columns. At 150 characters the credit date, 146 to 153, keeps five
  // of its eight digits. At 100 the line ends before that field, yet the error expected is the
  // missing trailer, because the file stops there. A trailer cut to 20 characters still begins
  // with 10499999 but must not count as one.
  const std::string u = SegmentoU();
  struct {
    const char* caso;
    std::vector<std::string> linhas;
    std::string mensagem;
  } casos[] = {
      {"segmento U cortado na data de crédito",
       {HeaderArquivo240(), HeaderLote240(), SegmentoT("06"), u.substr(0, 150), TrailerLote240(), TrailerArquivo240()},
       "O campo data_credito (posições 146 a 153 do registro segmento U) passa do fim da linha 4 do retorno"},
      {"sem trailer",
       {HeaderArquivo240(), HeaderLote240(), SegmentoT("06", "0000000001"), SegmentoU(), SegmentoT("06"), SegmentoU()},
       "O retorno está incompleto: a linha 6, a última, não é o registro trailer do arquivo"},
      {"cortado na última linha",
       {HeaderArquivo240(), HeaderLote240(), SegmentoT("06", "0000000001"), SegmentoU(), SegmentoT("06"),
        u.substr(0, 100)},
       "O retorno está incompleto: a linha 6, a última, não é o registro trailer do arquivo"},
      {"trailer cortado",
       {HeaderArquivo240(), HeaderLote240(), SegmentoT("06"), SegmentoU(), TrailerLote240(),
        TrailerArquivo240().substr(0, 20)},
       "O retorno está incompleto: a linha 6, a última, não é o registro trailer do arquivo"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    GravarRetorno(c.linhas);
    EXPECT_EQ(testkit::Raised<core::Exception>([&] { cobranca_.LerRetorno(); }), c.mensagem);
    // Several cases hold a complete first title before the damage, so a count of 0 shows that
    // titles already readable are not kept.
    EXPECT_EQ(cobranca_.Titulos.Count(), 0);
  }
  // Blank lines after the trailer end nothing.
  GravarRetorno({HeaderArquivo240(), HeaderLote240(), SegmentoT("06"), SegmentoU(), TrailerLote240(),
                 TrailerArquivo240(), "", ""});
  ASSERT_TRUE(cobranca_.LerRetorno());
  EXPECT_EQ(cobranca_.Titulos.Count(), 1);
}

// The amounts of the return are exact to the cent however large.
TEST_F(ArquivosCaixa, Cnab240ReturnAmountsAreExact) {
  std::string t = SegmentoT("06");
  // Offset 81 is position 82, the 15 digits of the amount. Byte offsets match columns here because
  // the accented name starts later, at 149.
  t.replace(81, 15, "579478667388498");
  GravarRetorno({HeaderArquivo240(), HeaderLote240(), t, SegmentoU(), TrailerLote240(), TrailerArquivo240()});
  ASSERT_TRUE(cobranca_.LerRetorno());
  // Raw counts ten-thousandths, so the cents gain two zeros. At this size neighbouring doubles are
  // 8 units apart, so a conversion through floating point could lose the exact value.
  EXPECT_EQ(cobranca_.Titulos.Items(0).ValorDocumento.Raw(), 57947866738849800);
}

// A file far larger than the titles it holds is read a line at a time.
TEST_F(ArquivosCaixa, LargeReturnsAreReadALineAtATime) {
  std::string bytes;
  for (const auto& l : {HeaderArquivo240(), HeaderLote240()}) bytes += cnab::ParaAnsi(l) + "\r\n";
  // The pair is converted once and written 20000 times below, which gives a file of more than 9 MB
  // without converting each line again.
  const std::string par = cnab::ParaAnsi(SegmentoT("06")) + "\r\n" + cnab::ParaAnsi(SegmentoU()) + "\r\n";
  {
    // The inner block closes the stream, and so flushes it, before LerRetorno opens the file.
    std::ofstream f(cobranca_.NomeArquivo, std::ios::binary);
    f << bytes;
    for (int i = 0; i < 20000; ++i) f << par;
    f << cnab::ParaAnsi(TrailerLote240()) << "\r\n" << cnab::ParaAnsi(TrailerArquivo240()) << "\r\n";
  }
  ASSERT_TRUE(cobranca_.LerRetorno());
  EXPECT_EQ(cobranca_.Titulos.Count(), 20000);
  // Checking the last title shows that the reading reached the end with its segment U still joined
  // to its T.
  EXPECT_EQ(cobranca_.Titulos.Items(19999).DataCredito, DataDe(2024, 9, 2));
}

// ------------------------------------------------------------ CNAB400 return

std::string Header400() {
  // In this layout the date and the file number are both in the file header, the date with a
  // two-digit year and the number at 390.
  return Linha(400, {{1, "02RETORNO01COBRANCA"}, {47, "FRIGORIFICO ALMERIND LTDA"}, {77, "104"},
                     {80, "C ECON FEDERAL"}, {95, "020924"}, {390, "00042"}});
}
// The bank writes the occurrence at 109-110 and the rejection reason at 80-82.
std::string Detalhe400(const char* ocorrencia, const char* motivo = "   ", const char* credito = "020924") {
  // A single line carries what CNAB240 splits between segments T and U. Amounts have 13 positions,
  // and the one at 280 is filled with blanks on the left.
  return Linha(400, {{1, "1"}, {2, "02"}, {4, "12345678000190"}, {18, "1234"}, {22, "00006789012"}, {33, "3"},
                     {38, "4455"}, {63, "0012345678"}, {80, motivo}, {107, "12"}, {109, ocorrencia},
                     {153, "0000000123456"}, {176, "0000000000250"}, {215, "0000000000003"},
                     {228, "0000000000550"}, {241, "0000000001000"}, {267, "0000000000100"},
                     {280, "          200"}, {294, credito}, {325, "JOSE DA CONCEICAO"}});
}

TEST_F(ArquivosCaixa, Cnab400ReturnIntoTitles) {
  // The first title is a refusal with its reason; the second is paid but has a credit date of
  // zeros, which must read as no date.
  GravarRetorno({Header400(), Detalhe400("99", "A07"), Detalhe400("21", "   ", "000000"),
                 Linha(400, {{1, "9"}})});
  ASSERT_TRUE(cobranca_.LerRetorno());
  EXPECT_EQ(cobranca_.LayoutArquivo, laCNAB400);
  EXPECT_EQ(cobranca_.DataArquivo, DataDe(2024, 9, 2));
  EXPECT_EQ(cobranca_.NumeroArquivo, 42);
  ASSERT_EQ(cobranca_.Titulos.Count(), 2);
  const TbkTitulo& t = cobranca_.Titulos.Items(0);
  EXPECT_EQ(t.Cedente.ContaBancaria.Banco.Codigo(), "104");
  EXPECT_EQ(t.Cedente.Nome, "FRIGORIFICO ALMERIND LTDA");
  EXPECT_EQ(t.Cedente.TipoInscricao, tiPessoaJuridica);
  EXPECT_EQ(t.Cedente.ContaBancaria.NumeroConta, "00006789012");
  EXPECT_EQ(t.Cedente.ContaBancaria.DigitoConta, "3");
  EXPECT_EQ(t.NossoNumero, "0012345678");
  EXPECT_EQ(t.Carteira, "12");
  EXPECT_EQ(t.TipoOcorrencia, toRetornoRegistroRecusado);
  EXPECT_EQ(t.MotivoRejeicaoComando, "A07");
  EXPECT_EQ(t.ValorDocumento, Currency(1234.56));
  EXPECT_EQ(t.ValorDespesaCobranca, Currency(2.5));
  EXPECT_EQ(t.ValorOutrosCreditos, Currency(2));
  EXPECT_EQ(t.DataCredito, DataDe(2024, 9, 2));
  // The payer's name keeps the blanks of its 30 positions here, 17 letters and spaces plus 13
  // blanks, while the CNAB240 return gives it without them.
  EXPECT_EQ(t.Sacado.Nome, "JOSE DA CONCEICAO             ");
  const TbkTitulo& liquidado = cobranca_.Titulos.Items(1);
  EXPECT_EQ(liquidado.TipoOcorrencia, toRetornoLiquidado);
  EXPECT_EQ(liquidado.DataCredito, 0);
}

TEST_F(ArquivosCaixa, Cnab400ReturnOccurrenceCodes) {
  // The codes do not mean the same as in CNAB240: 02 is a write-off here and a confirmed entry
  // there, and 99 is a refusal here and another occurrence there. The two tables cannot be shared.
  const std::pair<const char*, TTipoOcorrencia> casos[] = {
      {"01", toRetornoRegistroConfirmado}, {"02", toRetornoBaixado},
      {"23", toRetornoBaixado},            {"24", toRetornoBaixado},
      {"03", toRetornoAbatimentoConcedido}, {"04", toRetornoAbatimentoCancelado},
      {"05", toRetornoVencimentoAlterado}, {"06", toRetornoDadosAlterados},
      {"12", toRetornoDadosAlterados},     {"30", toRetornoDadosAlterados},
      {"20", toRetornoTituloEmSer},        {"21", toRetornoLiquidado},
      {"22", toRetornoLiquidado},          {"25", toRetornoProtestado},
      {"26", toRetornoEncaminhadoACartorio}, {"27", toRetornoProtestoSustado},
      {"28", toRetornoProtestoOuSustacaoEstornado}, {"29", toRetornoProtestoOuSustacaoEstornado},
      {"31", toRetornoDebitoTarifas},      {"32", toRetornoDebitoTarifas},
      {"33", toRetornoBaixaOuLiquidacaoEstornada}, {"99", toRetornoRegistroRecusado},
      {"13", toRetornoOutrasOcorrencias},  {"98", toRetornoOutrasOcorrencias},
  };
  std::vector<std::string> linhas{Header400()};
  // One detail per code, in table order, so title i is compared with row i.
  for (const auto& [codigo, tipo] : casos) linhas.push_back(Detalhe400(codigo));
  linhas.push_back(Linha(400, {{1, "9"}}));
  GravarRetorno(linhas);
  ASSERT_TRUE(cobranca_.LerRetorno());
  ASSERT_EQ(cobranca_.Titulos.Count(), static_cast<int>(std::size(casos)));
  for (size_t i = 0; i < std::size(casos); ++i)
    EXPECT_EQ(cobranca_.Titulos.Items(static_cast<int>(i)).TipoOcorrencia, casos[i].second) << casos[i].first;
}

}  // namespace
}  // namespace nf::boletos
