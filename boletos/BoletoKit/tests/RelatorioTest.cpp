// The plain-text report of a collection: the file block, the title blocks
// with their optional lines, and the parties.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "boletos/BoletoKit/bkCobranca.h"
#include "platform/core/Exceptions.h"
#include "testkit/Raised.h"

namespace nf::boletos {
namespace {


// Compares the lines of Relatorio() with literal texts, column padding included. The report opens
// with a file block of nine lines, followed by one block per title, so tests of a title skip those
// nine or search for a line. Titles enter the list through Add, which copies them: a later change
// to the local title needs another Add, and fields that Assign skips are set on the list's copy.
// Linhas turns the string list into a vector, so that a failed comparison shows the texts.
std::vector<std::string> Linhas(const TbkCobranca& c) {
  core::TStringList r = c.Relatorio();
  return {r.begin(), r.end()};
}

// The line of equals signs frames the file block, and the line of hyphens closes a title's block.
const std::string kIgual(80, '=');
const std::string kTraco(80, '-');

TEST(Relatorio, EmptyCollectionGivesTheFileBlockAlone) {
  TbkCobranca c;
  c.NomeArquivo = "/tmp/CB020901.RET";
  c.NumeroArquivo = 42;
  // Half a day is noon, and unlike the dates of a title this one is printed with its time.
  c.DataArquivo = DataDe(2024, 9, 2) + 0.5;
  EXPECT_EQ(Linhas(c), (std::vector<std::string>{kIgual, "", "Nome do arquivo  : /tmp/CB020901.RET",
                                                 "Número do arquivo: 42", "Data do arquivo  : 02/09/2024 12:00:00",
                                                 "Layout do arquivo: CNAB400", "Tipo de movimento: Retorno", "",
                                                 kIgual}));
  struct {
    TLayoutArquivo layout;
    TTipoMovimento movimento;
    const char* linhaLayout;
    const char* linhaMovimento;
  } casos[] = {
      {laCNAB240, tmRemessa, "Layout do arquivo: CNAB240", "Tipo de movimento: Remessa"},
      {laOutro, tmRemessaTeste, "Layout do arquivo: Outro", "Tipo de movimento: Remessa - Teste"},
      {laCNAB400, tmRetornoTeste, "Layout do arquivo: CNAB400", "Tipo de movimento: Retorno - Teste"},
      {laCNAB400, tmOutro, "Layout do arquivo: CNAB400", "Tipo de movimento: Outro"},
  };
  for (const auto& k : casos) {
    c.LayoutArquivo = k.layout;
    c.TipoMovimento = k.movimento;
    auto l = Linhas(c);
    EXPECT_EQ(l[5], k.linhaLayout);
    EXPECT_EQ(l[6], k.linhaMovimento);
  }
}

// Unset dates, zero amounts and empty texts get no line, but the occurrence and both parties are
// always there in a title's block. A party without data still shows the label for its default type
// and the empty CPF mask.
TEST(Relatorio, TitleWithOnlyItsNumberAndValue) {
  TbkCobranca c;
  TbkTitulo t;
  t.NossoNumero = "123";
  t.ValorDocumento = 10;
  c.Titulos.Add(t);
  auto l = Linhas(c);
  // The nine lines skipped are two rules, two blanks and five lines of data.
  std::vector<std::string> bloco(l.begin() + 9, l.end());
  EXPECT_EQ(bloco, (std::vector<std::string>{
                       "",
                       "Tipo ocorrência  : Registrar o título no banco",
                       "Nosso número     : 123",
                       "Valor documento  : 10,00",
                       "CEDENTE",
                       " Nome / CPF      :  /    .   .   -  ",
                       "SACADO",
                       " Nome / CPF      :  /    .   .   -  ",
                       "",
                       kTraco,
                   }));
}

// The credit value is 100 + 1 + 1234.50 - 2.50 - 0.50 - 1 - 0.50 = 1331.00. The last 0.50 is
// ValorOutrasDespesas, which has no line of its own and shows only in this sum. The IOF of 0.25 is
// the reverse: it is printed but not deducted.
TEST(Relatorio, ReturnTitleWithEveryLine) {
  TbkCobranca c;
  TbkTitulo t;
  t.TipoOcorrencia = toRetornoLiquidado;
  t.MotivoRejeicaoComando = "A07";
  t.SeuNumero = "PED-77";
  t.NossoNumero = "12345678";
  t.Carteira = "109";
  t.NumeroDocumento = "NF 1234";
  t.DataDocumento = DataDe(2024, 8, 1);
  t.DataVencimento = DataDe(2024, 8, 30);
  t.DataOcorrencia = DataDe(2024, 8, 31);
  t.DataCredito = DataDe(2024, 9, 2);
  t.ValorDocumento = 100;
  t.ValorDespesaCobranca = 2.5;
  t.DataAbatimento = DataDe(2024, 8, 20);
  t.ValorAbatimento = 0.5;
  t.DataDesconto = DataDe(2024, 8, 25);
  t.ValorDesconto = 1;
  // DataMoraJuros stays unset, so the amount is printed as "Valor mora/juros"; with a date it
  // becomes interest per day.
  t.ValorMoraJuros = 1;
  t.ValorOutrosCreditos = 1234.5;
  t.ValorIOF = 0.25;
  t.ValorOutrasDespesas = 0.5;
  t.DataProtesto = DataDe(2024, 9, 10);
  t.DataBaixa = DataDe(2024, 10, 30);
  auto& ced = t.Cedente;
  ced.TipoInscricao = tiPessoaJuridica;
  ced.Nome = "FRIGORIFICO ALMERIND LTDA";
  ced.NumeroCPFCGC = "12345678000190";
  // The blanks around this code, the agency and the account are there to be trimmed; otherwise
  // they would stand before the hyphen of the digit.
  ced.CodigoCedente = " 12345 ";
  ced.DigitoCodigoCedente = "6";
  ced.ContaBancaria.Banco.SetCodigo("341");
  ced.ContaBancaria.CodigoAgencia = " 1234";
  ced.ContaBancaria.NumeroConta = "12345 ";
  ced.ContaBancaria.DigitoConta = "6";
  t.Carteira = "109";
  auto& sac = t.Sacado;
  // For this type the label is Inscrição and the number is printed as it stands, without a mask.
  sac.TipoInscricao = tiOutro;
  sac.Nome = "JOSE";
  sac.NumeroCPFCGC = "X-1";
  sac.Endereco.Rua = "Rua A";
  sac.Endereco.Numero = "45";
  // The empty complement still takes its place in the address, which is why two blanks follow the
  // 45.
  sac.Endereco.Complemento = "";
  sac.Endereco.Bairro = "Centro";
  sac.Endereco.Cidade = "Cuiabá";
  sac.Endereco.SetEstado("MT");
  // Stored as bare digits; the hyphen of 78005-000 is added by the report.
  sac.Endereco.SetCEP("78005000");
  t.Instrucoes.Add("Não receber após o vencimento");
  // An empty instruction keeps its line. Of the two blank lines before the closing rule, the first
  // is this one and the second ends the block.
  t.Instrucoes.Add("");
  c.Titulos.Add(t);
  // Assign leaves the printing switches behind: set on the list's copy.
  c.Titulos.Items(0).Cedente.ContaBancaria.ImprimirDigitoBoleto = 1;
  // With the switch on, NossoNumero is printed with its digit. The 4 is what modulo 10 gives for
  // agency 1234, account 12345, Carteira 109 and 12345678 joined: the sum is 86, and 4 completes
  // it to 90.
  auto l = Linhas(c);
  std::vector<std::string> bloco(l.begin() + 9, l.end());
  EXPECT_EQ(bloco, (std::vector<std::string>{
                       "",
                       "Tipo ocorrência  : O título foi liquidado",
                       "Motivo rejeição  : A07",
                       "Seu número       : PED-77",
                       "Nosso número     : 12345678-4",
                       "Carteira         : 109",
                       "Número documento : NF 1234",
                       "Data documento   : 01/08/2024",
                       "Data vencimento  : 30/08/2024",
                       "Data ocorrência  : 31/08/2024",
                       "Data crédito     : 02/09/2024",
                       "Valor documento  : 100,00",
                       "Despesa cobrança : 2,50",
                       "Abatimento até   : 20/08/2024",
                       "Valor abatimento : 0,50",
                       "Desconto até     : 25/08/2024",
                       "Vr. desconto/dia : 1,00",
                       "Valor mora/juros : 1,00",
                       "Outros acréscimos: 1.234,50",
                       "Valor IOF        : 0,25",
                       "Valor do crédito : 1.331,00",
                       "Protestar em     : 10/09/2024",
                       "Baixar em        : 30/10/2024",
                       "CEDENTE",
                       " Nome / CNPJ     : FRIGORIFICO ALMERIND LTDA / 12.345.678/0001-90",
                       " Banco/Ag./Conta : 341-7 - Banco Itaú S.A. / 1234 / 12345-6",
                       " Código cedente  : 12345-6",
                       "SACADO",
                       " Nome / Inscrição: JOSE / X-1",
                       " Endereço        : Rua A 45  - Centro - Cuiabá - MT - 78005-000",
                       "<INSTRUÇÕES>     :",
                       "Não receber após o vencimento",
                       "",
                       "",
                       kTraco,
                   }));
}

// Here the credit value is 100 - 2.50 + 1 = 98.50. The occurrence is still the default one for
// sending, so the line does not depend on a return occurrence.
TEST(Relatorio, CreditValueOfAReturn) {
  TbkCobranca c;
  TbkTitulo t;
  t.DataCredito = DataDe(2024, 9, 2);
  t.ValorDocumento = 100;
  t.ValorDespesaCobranca = 2.5;
  t.ValorMoraJuros = 1;
  // The date turns the interest into two lines, the starting day and the amount per day.
  t.DataMoraJuros = DataDe(2024, 8, 31);
  t.Sacado.TipoInscricao = tiPessoaFisica;
  t.Sacado.Nome = "MARIA";
  t.Sacado.NumeroCPFCGC = "12345678909";
  c.Titulos.Add(t);
  auto l = Linhas(c);
  EXPECT_NE(std::find(l.begin(), l.end(), "Valor do crédito : 98,50"), l.end());
  EXPECT_NE(std::find(l.begin(), l.end(), "Juros a partir de: 31/08/2024"), l.end());
  EXPECT_NE(std::find(l.begin(), l.end(), "Valor juros/dia  : 1,00"), l.end());
  // The mask follows the number: a CPF has 11 digits.
  EXPECT_NE(std::find(l.begin(), l.end(), " Nome / CPF      : MARIA / 123.456.789-09"), l.end());
  // The list holds a copy, so changing t alone would leave the report as it was.
  c.Titulos.Clear();
  t.Sacado.TipoInscricao = tiPessoaJuridica;
  t.Sacado.NumeroCPFCGC = "12345678909";
  c.Titulos.Add(t);
  l = Linhas(c);
  // Label and mask are chosen separately: the type gives CNPJ, while the 11 digits give the CPF
  // mask.
  EXPECT_NE(std::find(l.begin(), l.end(), " Nome / CNPJ     : MARIA / 123.456.789-09"), l.end());
}

// Some occurrences have no text of their own and share "Outra ocorrência não identificada". The
// accents and spelling of the texts are compared exactly.
TEST(Relatorio, OccurrenceTexts) {
  const std::pair<TTipoOcorrencia, const char*> casos[] = {
      {toRemessaAlterarNomeEnderecoSacado, "Alterar nome e endereço do sacado"},
      {toRemessaOutrasOcorrencias, "Outras ocorrências de remessa"},
      {toRemessaAlterarNumeroControle, "Outra ocorrência não identificada"},
      {toRetornoRecebimentoInstrucaoDispensarJuros, "Recebimento de instrucão para dispensar juros"},
      {toRetornoRecebimentoInstrucaoAlterarEnderecoSacado, "Recebimento instrução para alterar endereço do sacado"},
      {toRetornoDespesasSustacaoProtesto, "Despesas com sustação de protesto"},
      {toRetornoCustasCartorioDistribuidor, "Outra ocorrência não identificada"},
      {toRetornoDebitoTarifas, "Débito de tarifas"},
      {toRetornoOutrasOcorrencias, "Outra ocorrência de retorno"},
  };
  TbkCobranca c;
  for (const auto& [tipo, texto] : casos) {
    TbkTitulo t;
    t.TipoOcorrencia = tipo;
    c.Titulos.Add(t);
  }
  auto l = Linhas(c);
  std::vector<std::string> ocorrencias;
  // The prefix has 19 characters but 20 bytes, because ê takes two in UTF-8, and substr counts
  // bytes.
  for (const auto& linha : l)
    if (linha.rfind("Tipo ocorrência  : ", 0) == 0) ocorrencias.push_back(linha.substr(20));
  // The count comes first, since the loop indexes both sequences by the same number.
  ASSERT_EQ(ocorrencias.size(), std::size(casos));
  for (size_t i = 0; i < std::size(casos); ++i) EXPECT_EQ(ocorrencias[i], casos[i].second);
}

// The bank's name is looked up for the payer as well, and an unknown code raises, so one such
// title costs the whole report. An empty code does not stop it, as the title with only number and
// value shows.
TEST(Relatorio, PartyOfAnUnknownBankStopsTheReport) {
  TbkCobranca c;
  TbkTitulo t;
  t.Sacado.ContaBancaria.Banco.SetCodigo("999");
  c.Titulos.Add(t);
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { c.Relatorio(); }), "O banco 999 não está disponível");
}

}  // namespace
}  // namespace nf::boletos
