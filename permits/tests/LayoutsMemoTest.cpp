// The memo-line transit permits: golden pages, the memo's lines with their
// label and page breaks, what each run leaves in the memo (also when it
// fails), the billing date, the transfer edits, the lot stamp and the sums
// handed to the form, and the footers the company's parameters and the
// billing method choose.
#include <gtest/gtest.h>

#include "certificates/tests/CertificadoFixture.h"
#include "permits/LayoutsMemo.h"
#include "runtime/TextHelpers.h"
#include "testkit/Raised.h"
#include "testkit/ModuleExports.h"

namespace nftest {
namespace {

using namespace nf::guias;
using Rotina = void (*)(host::TF_CertificadoInspecao&);

std::string Repete(int n, char c) { return std::string(static_cast<size_t>(n), c); }

class LayoutsMemoTest : public CertificadoTest {
protected:
  void SetUp() override {
    CertificadoTest::SetUp();
    fx->Exec("UPDATE KORVA_FIS.EMPRESA SET NOME_FANTASIA = 'NEBRASCO', ESTABELECIMENTO_ORIGEM = 'FRIGORIFICO CENTRAL'");
    fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET DATA_FATURAMENTO = TO_DATE('15/03/2026','DD/MM/YYYY')");
  }
  std::string Em2(int pagina, int linha, int coluna) const {
    auto l = form->RDprint2->PageLines(pagina);
    if (linha < 1 || linha > static_cast<int>(l.size())) return "";
    return core::TrimRight(core::Copy(l[linha - 1], coluna, 1000));
  }
  void NovosTrabalhos() {
    NovoTrabalho();
    form->RDprint2->Abortar();
    form->RDprint2->Abrir();
  }
  static size_t Ocorrencias(const std::string& texto, const std::string& trecho) {
    size_t n = 0;
    for (size_t at = texto.find(trecho); at != std::string::npos; at = texto.find(trecho, at + 1)) ++n;
    return n;
  }
};

TEST_F(LayoutsMemoTest, GoldenPages) {
  struct Caso {
    Rotina rotina;
    int itens;
    std::map<std::string, std::string> campos;
    const char* golden;
    int paginas;
    bool rdprint2;
  } casos[] = {
      {ImprimeGuiaTransitoCorvalhoNorte, 5, {{"Memo1", "MANTER SOB REFRIGERACAO"}}, "corvalho_norte_cinco_itens.txt",
       2, true},
      {ImprimeGuiaTransitoCorvalhoNorte, 13, {}, "corvalho_norte_treze_itens.txt", 2, true},
      {ImprimeGuiaTransitoSoderal, 3, {{"Memo1", "CARGA PALETIZADA"}, {"edVias", "2"}}, "soderal_tres_itens.txt", 1,
       true},
      {ImprimeGuiaTransitoSoderal, 20, {}, "soderal_vinte_itens.txt", 2, true},
      {ImprimeGuiaTransitoRuvinel, 3, {{"edVias", "3"}}, "ruvinel_tres_itens.txt", 1, true},
      {ImprimeGuiaTransitoRuvinel, 2, {{"Memo1", "L01\\nL02\\nL03\\nL04\\nL05\\nL06\\nL07\\nL08\\nL09\\nL10\\nL11\\nL12"}},
       "ruvinel_memo_doze_linhas.txt", 2, true},
      {ImprimeGuiaTransitoTavesso, 11, {{"Memo1", "CARGA PALETIZADA"}}, "tavesso_guia_onze_itens.txt", 2, true},
      {ImprimeGuiaTransitoTavessoPara, 15, {}, "tavesso_para_guia_quinze_itens.txt", 2, true},
      {ImprimeGuiaTransitoQuelmar, 13, {}, "quelmar_treze_itens.txt", 2, false},
      {ImprimeGuiaTransitoQuelmar, 2, {{"Memo1", "PRIMEIRA\\nSEGUNDA\\nTERCEIRA"}}, "quelmar_memo_tres_linhas.txt", 1,
       false},
      {ImprimeGuiaTransitoQuelmarMorenal, 2, {{"Memo1", "PRIMEIRA\\nSEGUNDA\\nTERCEIRA"}, {"edVias", "2"}},
       "quelmar_morenal_memo_tres_linhas.txt", 1, false},
      {ImprimeGuiaTransitoPalvera, 3, {}, "palvera_guia_tres_itens.txt", 1, false},
      {ImprimeGuiaTransitoPalvera, 20, {{"Memo1", "CARGA PALETIZADA"}}, "palvera_guia_vinte_itens.txt", 3, false},
  };
  int64_t pedido = 6000;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.golden);
    Pedido({++pedido, c.itens, "TRANSPORTE REFRIGERADO"});
    NovosTrabalhos();
    auto campos = c.campos;
    campos.emplace("Memo1", "");
    Preenche({.pedidos = {pedido}, .tipoDocumento = 0, .numeroDocumento = 7, .campos = campos});
    c.rotina(*form);
    print::TRDprint& p = c.rdprint2 ? *form->RDprint2 : *form->RDprint1;
    EXPECT_TRUE(testkit::MatchesGolden(p.Text(), c.golden));
    EXPECT_EQ(p.PageCount(), c.paginas);
    print::TRDprint& outra = c.rdprint2 ? *form->RDprint1 : *form->RDprint2;
    EXPECT_TRUE(outra.Writes().empty());
  }
}

TEST_F(LayoutsMemoTest, EveryLayoutIsReachedByItsExport) {
  const char* exportacoes[] = {"ex_impressao_guia_transito_corvalhonorte", "ex_impressao_guia_transito_soderal",
                           "ex_impressao_guia_transito_ruvinel",       "ex_impressao_guia_transito_tavesso",
                           "ex_impressao_guia_transito_tavesso_para",   "ex_ImpressaoGuiaTransitoQuelmar",
                           "ex_impressao_guia_transito_quelmar_morenal", "ex_impressao_guia_transito_palvera"};
  Pedido({5001, 1});
  for (const char* exportacao : exportacoes) {
    SCOPED_TRACE(exportacao);
    NovosTrabalhos();
    Preenche();
    host::TF_CertificadoInspecao* variavel = form;
    testkit::modulo::Imprime(exportacao, &variavel);
    EXPECT_EQ(Ocorrencias(Texto() + form->RDprint2->Text(), "PRODUTO 01"), 1u);
  }
  host::TF_CertificadoInspecao* nenhum = nullptr;
  EXPECT_EQ(testkit::Raised([&] { testkit::modulo::Imprime("ex_impressao_guia_transito_palvera", &nenhum); }),
            "O formulário do certificado não foi informado.");
}

// A run that fails after extending the memo gives it back as the layout
// would at its end, so the next print carries the order's observation once.
TEST_F(LayoutsMemoTest, AFailedPrintLeavesNothingInTheMemo) {
  struct Caso {
    Rotina rotina;
    const char* nome;
    std::vector<std::string> depois;
  } casos[] = {
      {ImprimeGuiaTransitoCorvalhoNorte, "CorvalhoNorte", {"LINHA UM", "LINHA DOIS"}},
      {ImprimeGuiaTransitoSoderal, "Soderal", {"LINHA UM", "LINHA DOIS"}},
      {ImprimeGuiaTransitoRuvinel, "Ruvinel", {"LINHA UM", "LINHA DOIS"}},
      {ImprimeGuiaTransitoTavesso, "Tavesso", {"LINHA UM", "LINHA DOIS"}},
      {ImprimeGuiaTransitoTavessoPara, "TavessoPara", {"LINHA UM", "LINHA DOIS"}},
      {ImprimeGuiaTransitoPalvera, "Palvera", {"LINHA UM LINHA DOIS"}},
  };
  Pedido({5001, 1, "OBSERVACAO DO PEDIDO"});
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    NovosTrabalhos();
    Preenche({.campos = {{"Memo1", "LINHA UM\\nLINHA DOIS"}}});
    // Every footer reads the seal number: the first footer fails.
    TrocaNosItens("N.NUMERO_LACRE,", "N.NUMERO_LACRE LACRE,");
    EXPECT_EQ(testkit::Raised([&] { c.rotina(*form); }), "Q_RelatorioFrig: Field 'NUMERO_LACRE' not found");
    std::vector<std::string> memo;
    for (int i = 0; i < form->Memo1->Lines.Count(); ++i) memo.push_back(form->Memo1->Lines[i]);
    EXPECT_EQ(memo, c.depois);

    TrocaNosItens("N.NUMERO_LACRE LACRE,", "N.NUMERO_LACRE,");
    NovosTrabalhos();
    c.rotina(*form);
    std::string texto = Texto() + form->RDprint2->Text();
    if (c.rotina != ImprimeGuiaTransitoCorvalhoNorte) {
      EXPECT_EQ(Ocorrencias(texto, "PEDIDO"), 1u);
    }
    EXPECT_EQ(Ocorrencias(texto, "DOIS"), 1u);
  }
}

// Palvera's item area ends on row 23: items and memo lines go on to a new
// page there instead of running into the footer from row 27.
TEST_F(LayoutsMemoTest, PalveraBreaksThePageWhereItsItemAreaEnds) {
  Pedido({5001, 8});
  Preenche({.campos = {{"Memo1", "PRIMEIRA\\nSEGUNDA"}}});
  ImprimeGuiaTransitoPalvera(*form);
  ASSERT_EQ(form->RDprint1->PageCount(), 2);
  EXPECT_EQ(Em(1, 22, 7).substr(0, 10), "PRODUTO 08");
  EXPECT_EQ(Em(1, 23, 6), Repete(73, '*'));
  EXPECT_EQ(Em(1, 24, 1), "");
  EXPECT_EQ(Em(1, 27, 80).substr(0, 15), "      3.618,000");  // the caller's totals
  EXPECT_EQ(Em(2, 15, 6), "OBS : PRIMEIRA");
  EXPECT_EQ(Em(2, 16, 12), "SEGUNDA");
  for (int linha = 24; linha <= 26; ++linha) EXPECT_EQ(Em(2, linha, 1), "") << linha;

  NovoTrabalho();
  Preenche({.campos = {{"Memo1", ""}}});
  ImprimeGuiaTransitoPalvera(*form);
  ASSERT_EQ(form->RDprint1->PageCount(), 1);
  EXPECT_EQ(Em(1, 23, 6), Repete(73, '*'));  // below nine items the rule closes the area
}

// The memo ends up as each layout gives it back.
TEST_F(LayoutsMemoTest, WhatEachRunLeavesInTheMemo) {
  struct Caso {
    Rotina rotina;
    const char* memo;
    std::string depois;
  } casos[] = {
      {ImprimeGuiaTransitoSoderal, "  ANTES  ", "ANTES"},
      {ImprimeGuiaTransitoRuvinel, "  ANTES  ", "  ANTES  "},
      {ImprimeGuiaTransitoTavesso, "  ANTES  ", "  ANTES  "},
      {ImprimeGuiaTransitoTavessoPara, "  ANTES  ", "ANTES"},
      {ImprimeGuiaTransitoPalvera, " UM \\n DOIS ", "UM DOIS"},
      {ImprimeGuiaTransitoQuelmar, " UM \\n DOIS ", " UM \r\n DOIS "},
      {ImprimeGuiaTransitoQuelmarMorenal, " UM \\n DOIS ", " UM \r\n DOIS "},
  };
  Pedido({5001, 1, "OBSERVACAO DO PEDIDO"});
  for (const auto& c : casos) {
    SCOPED_TRACE(c.memo);
    NovosTrabalhos();
    Preenche({.campos = {{"Memo1", c.memo}}});
    c.rotina(*form);
    std::string texto = form->Memo1->Text();
    EXPECT_EQ(texto.substr(0, texto.size() - 2), c.depois);
  }
}

TEST_F(LayoutsMemoTest, CorvalhoNorteFillsTheMemoAndKeepsItsFirstEightLines) {
  Pedido({5001, 12, "NAO USADA"});
  Preenche({.campos = {{"Memo1", "L1\\nL2\\nL3\\nL4\\nL5\\nL6\\nL7\\nL8\\nL9\\nL10"}}});
  ImprimeGuiaTransitoCorvalhoNorte(*form);
  // Twelve items fill the page: no rule; the memo's lines open page 2.
  ASSERT_EQ(form->RDprint2->PageCount(), 2);
  EXPECT_EQ(Em2(1, 22, 9).substr(0, 10), "PRODUTO 12");
  EXPECT_EQ(Ocorrencias(form->RDprint2->Text(), "****"), 0u);
  EXPECT_EQ(Em2(2, 11, 5), "OBS: L1");
  EXPECT_EQ(Em2(2, 12, 5), "     L2");
  EXPECT_EQ(Em2(2, 18, 9), " L8");
  EXPECT_EQ(Em2(2, 19, 1), "");
  EXPECT_EQ(Ocorrencias(form->RDprint2->Text(), "NAO USADA"), 0u);
  // The form keeps the eight lines it printed.
  EXPECT_EQ(form->Memo1->Lines.Count(), 8);
  EXPECT_EQ(form->Memo1->Lines[7], "L8");

  // An empty memo: the label and eight rows of filler, justified to 74; a
  // second print does not grow it.
  for (int vez = 1; vez <= 2; ++vez) {
    SCOPED_TRACE(vez);
    NovosTrabalhos();
    if (vez == 1) Preenche({.campos = {{"Memo1", ""}}});
    ImprimeGuiaTransitoCorvalhoNorte(*form);
    ASSERT_EQ(form->RDprint2->PageCount(), 2);
    EXPECT_EQ(Em2(2, 11, 5).substr(0, 5), "OBS: ");
    for (int i = 0; i < 8; ++i) {
      std::string linha = Em2(2, 11 + i, 10);
      EXPECT_EQ(linha.size(), 74u) << i;
      EXPECT_EQ(linha.find_first_not_of(" X"), std::string::npos) << i;
    }
    EXPECT_EQ(Em2(2, 19, 1), "");
    EXPECT_EQ(form->Memo1->Lines.Count(), 8);
  }
}

// Quelmar, Quelmar Morenal and Palvera stamp the lots of the company's SIF of
// every selected order, with the document type's letter, and hand the form
// the header values and the last item page's sums; without items they stamp
// nothing.
TEST_F(LayoutsMemoTest, QuelmarFamilyStampsTheSelectionAndHandsTheFormItsSums) {
  struct Caso {
    Rotina rotina;
    int tipo;
    const char* letra;
    std::string consignatario;
    double peso, quantidade;  // of the last item page
  } casos[] = {
      {ImprimeGuiaTransitoQuelmar, 0, "G", "MERCADO SUL", 301.5, 3},
      {ImprimeGuiaTransitoQuelmarMorenal, 2, "C", " DIGITADO ", 301.5, 3},
      {ImprimeGuiaTransitoPalvera, 1, "C", "DIGITADO", 3618, 36},  // nine items a page
  };
  Pedido({5001, 12});
  Pedido({5002, 2, "", 1, 11});
  int numero = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.letra + c.consignatario);
    fx->Exec("UPDATE KORVA_PCP.LOTE_ENTRADA SET TIPO_DOCUMENTO = NULL, NUMERO_DOCUMENTO = NULL");
    NovoTrabalho();
    Preenche({.tipoDocumento = c.tipo,
              .numeroDocumento = ++numero,
              .campos = {{"edit_consignatario", " DIGITADO "}, {"Memo1", ""}}});
    c.rotina(*form);
    const std::string carimbo = c.letra + ("/" + std::to_string(numero));
    EXPECT_EQ(Carimbo(500101 * 10), carimbo);
    EXPECT_EQ(Carimbo(500112 * 10), carimbo);
    EXPECT_EQ(Carimbo(500202 * 10), carimbo);
    EXPECT_EQ(Carimbo(500101 * 10 + 1), "");  // another plant's lot
    auto blocos = Sql("FOR REG IN");
    ASSERT_EQ(blocos.size(), 1u);
    EXPECT_NE(blocos[0].find("\nFOR REG IN (SELECT LE.ID_LOTE_ENTRADA\n"), std::string::npos);
    EXPECT_NE(blocos[0].find("\nAND IP.SEQUENCIAL_PEDIDO IN (select numero from korva.clausula_in where chave = 0))\n"),
              std::string::npos);
    EXPECT_EQ(form->Primeiro_Consignatario, c.consignatario);
    EXPECT_EQ(form->Primeiro_Destino, "SANTOS - SP");
    EXPECT_DOUBLE_EQ(form->Soma_Peso, c.peso);
    EXPECT_DOUBLE_EQ(form->Soma_Quantidade, c.quantidade);
  }

  // No item: no stamp; the memo's lines from the first item row.
  Pedido({5003, 0});
  for (const auto& c : casos) {
    SCOPED_TRACE(c.letra + c.consignatario);
    NovoTrabalho();
    Preenche({.pedidos = {5003}, .campos = {{"Memo1", "SEM ITENS"}}});
    c.rotina(*form);
    EXPECT_TRUE(Sql("FOR REG IN").empty());
    EXPECT_EQ(Em(1, c.rotina == ImprimeGuiaTransitoPalvera ? 15 : 11, 6), "OBS : SEM ITENS");
    EXPECT_EQ(Ocorrencias(Texto(), "*****"), 0u);
  }
}

TEST_F(LayoutsMemoTest, QuelmarFooterChosenByTheCompanysParameters) {
  struct Caso {
    int dados, frete;
    bool dadosCertificado;
  } casos[] = {{0, 0, false}, {1, 1, false}, {1, 0, true}};
  Pedido({5001, 13});
  for (const auto& c : casos) {
    SCOPED_TRACE(c.dados * 10 + c.frete);
    fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET IMPRIME_DADOS_CERTIFICADO = :D, SOMA_FRETE_NOTA = :F",
             {db::Bind{"D", c.dados}, db::Bind{"F", c.frete}});
    NovoTrabalho();
    Preenche();
    ImprimeGuiaTransitoQuelmar(*form);
    ASSERT_EQ(form->RDprint1->PageCount(), 2);
    for (int pagina = 1; pagina <= 2; ++pagina) {
      if (c.dadosCertificado) {
        EXPECT_EQ(Em(pagina, 26, 31).substr(0, 8), "VERRASCO");
        EXPECT_EQ(Em(pagina, 31, 96), "LAC-77 / S.I.F 1234");
      } else {
        // "S.I.F." on 45, the list's first blank over its last dot.
        EXPECT_EQ(Em(pagina, 26, 45), Campos(45, {{45, "S.I.F 1234 9999"}, {97, "NEBRASCO ALIMENTOS S/A"}}));
        EXPECT_EQ(Em(pagina, 28, 96), "LAC-77");
      }
    }
  }
}

// Under METODO_C the nested footer takes the form's sums, which a page of
// memo lines alone gets as zero, and prints the SIF list after commas, the
// order's observation in two pieces and the short date line.
TEST_F(LayoutsMemoTest, QuelmarMorenalUnderMetodoC) {
  UsaMetodoC();
  Pedido({5001, 12, Repete(100, 'O')});
  Preenche({.campos = {{"Memo1", "UMA LINHA"}, {"edVias", "2"}}});
  ImprimeGuiaTransitoQuelmarMorenal(*form);
  ASSERT_EQ(form->RDprint1->PageCount(), 2);
  EXPECT_EQ(Em(1, 24, 68), Campos(68, {{68, "      7.839,000"}, {91, "    78,00"}, {107, "0 GRAUS"}}));
  EXPECT_EQ(Em(1, 28, 22),
            Campos(22, {{22, "FRIGORIFICO CENTRAL"}, {47, ",1234,9999"}, {84, "NEBRASCO ALIMENTOS S/A"}}));
  EXPECT_EQ(Em(1, 31, 55), "02");
  EXPECT_EQ(Em(1, 32, 10), Repete(82, 'O'));
  EXPECT_EQ(Em(1, 33, 10), Repete(18, 'O'));
  EXPECT_EQ(Em(1, 34, 20), Campos(20, {{20, "            CAMPO GRANDE"}, {70, "02"}, {90, "Março"}, {115, "26"}}));
  EXPECT_EQ(Em(1, 35, 1), "");
  EXPECT_EQ(Em(2, 11, 6), "OBS : UMA LINHA");
  EXPECT_EQ(Em(2, 24, 68), Campos(68, {{68, "          0,000"}, {91, "     0,00"}, {107, "0 GRAUS"}}));
  EXPECT_DOUBLE_EQ(form->Soma_Peso, 0);
}

TEST_F(LayoutsMemoTest, BillingDateIsBoundAndAFailedLookupIsReported) {
  Pedido({5001, 1, "DO PEDIDO"});
  // Soderal: the billing date when none is typed.
  Preenche();
  ImprimeGuiaTransitoSoderal(*form);
  EXPECT_EQ(Em2(1, 54, 97), Campos(97, {{97, "15"}, {107, "Março"}, {127, "2026"}}));
  auto data = Sql("data_faturamento");
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0], "SELECT Korva_ven.pkg_nota_saida.data_faturamento(:CODIGO_EMPRESA) Data_Faturamento \n  FROM dual ");
  // A typed date needs no lookup.
  NovosTrabalhos();
  Preenche({.campos = {{"edit_data_emissao", "10/01/2026"}}});
  ImprimeGuiaTransitoSoderal(*form);
  EXPECT_EQ(Em2(1, 54, 97), Campos(97, {{97, "10"}, {107, "Janeiro"}, {127, "2026"}}));
  EXPECT_TRUE(Sql("data_faturamento").empty());
  // Ruvinel: the invoice's issue date once the lookup answers, whatever the
  // billing date is.
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET DATA_FATURAMENTO = NULL");
  NovosTrabalhos();
  Preenche({.campos = {{"edit_data_emissao", ""}}});
  ImprimeGuiaTransitoRuvinel(*form);
  EXPECT_EQ(Em2(1, 35, 88), Campos(88, {{88, "25"}, {99, "Fevereiro"}, {126, "26"}}));
  ASSERT_EQ(Sql("data_faturamento").size(), 1u);
  // Soderal with no billing date: reported, nothing printed.
  NovosTrabalhos();
  Preenche({.campos = {{"Memo1", "MEMO"}}});
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { ImprimeGuiaTransitoSoderal(*form); }),
            "A empresa 1 não tem data de faturamento.");
  EXPECT_TRUE(form->RDprint2->Writes().empty());
  EXPECT_EQ(form->Memo1->Text(), "MEMO\r\n");

  // The lookup fails: both report the database's message, print nothing and
  // give the memo back.
  fx->Exec("DROP TABLE KORVA_VEN.PARAMETROS");
  std::string erro = testkit::Raised(
      [&] { fx->Scalar("SELECT Korva_ven.pkg_nota_saida.data_faturamento(1) Data_Faturamento FROM dual"); });
  ASSERT_NE(erro, "");
  for (Rotina rotina : {ImprimeGuiaTransitoSoderal, ImprimeGuiaTransitoRuvinel}) {
    NovosTrabalhos();
    EXPECT_EQ(testkit::Raised<core::Exception>([&] { rotina(*form); }),
              "Não foi possível obter a data de faturamento da empresa 1: " + erro);
    EXPECT_TRUE(form->RDprint2->Writes().empty());
    EXPECT_EQ(form->Memo1->Text(), "MEMO\r\n");
  }
}

// Ruvinel takes a transfer edit only when it holds a text; Tavesso whenever
// the switch is on. The plant's SIF comes from the installation's settings.
TEST_F(LayoutsMemoTest, TransferEditsAndThePlantsSif) {
  Pedido({5001, 1});
  Preenche({.campos = {{"CheckBox2", "1"},
                       {"edtPontoEmbarque", "PORTO SECO DO NORTE DE MINAS"},
                       {"edtEstabelecimentoOrigem", "ORIGEM T"},
                       {"edtEmbarcador", "EMBARCADOR T"}}});
  {
    Ambiente sif("NF_RUVINEL_SIF", nullptr);
    ImprimeGuiaTransitoRuvinel(*form);
  }
  EXPECT_EQ(Em2(1, 27, 31), Campos(31, {{31, "PORTO SECO DO NORTE D"}, {90, "NEBRASCO ALIMENTOS S/A"}}));
  EXPECT_EQ(Em2(1, 28, 25), Campos(25, {{25, "RUVINEL - S.I.F.: 1234"}, {90, "MERCADO SUL"}}));
  EXPECT_EQ(Em2(1, 29, 35), Campos(35, {{35, "ORIGEM T"}, {90, "EMBARCADOR T"}}));

  NovosTrabalhos();
  ImprimeGuiaTransitoTavesso(*form);
  EXPECT_EQ(Em2(1, 27, 80), "");
  EXPECT_EQ(Em2(1, 28, 25), Campos(25, {{90, "MERCADO SUL"}}));
  EXPECT_EQ(Em2(1, 29, 35), Campos(35, {{35, "ORIGEM T"}, {90, "EMBARCADOR T"}}));
  EXPECT_EQ(Em2(1, 35, 54).substr(0, 22), "PORTO SECO DO NORTE D ");

  Ambiente ruvinel("NF_RUVINEL_SIF", "4321");
  Ambiente soderal("NF_SODERAL_SIF", "8765");
  NovosTrabalhos();
  ImprimeGuiaTransitoRuvinel(*form);
  EXPECT_EQ(Em2(1, 28, 25).substr(0, 22), "RUVINEL - S.I.F.: 4321");
  NovosTrabalhos();
  ImprimeGuiaTransitoSoderal(*form);
  EXPECT_EQ(Em2(1, 46, 33).substr(0, 12), "S.I.F.: 8765");
}

TEST_F(LayoutsMemoTest, SoderalSetsItsPageAndDecidesDiversosAfreshNextTime) {
  Pedido({5001, 1});
  Pedido({5002, 1, "", 1, 11});
  fx->Exec("UPDATE KORVA_FIS.EMPRESA SET CIDADE = 'SAO JOSE DO RIO PRETO DO SUL'");
  fx->Exec("UPDATE KORVA_MAT.NOTA_SAIDA SET NUMERO_LACRE = NULL");
  Preenche();
  ImprimeGuiaTransitoSoderal(*form);
  print::TRDprint& p = *form->RDprint2;
  EXPECT_EQ(p.TamanhoQteLinhas, 68);
  EXPECT_EQ(p.TamanhoQteLPP, print::Oito);
  EXPECT_EQ(p.FonteTamanhoPadrao, print::S17cpp);
  EXPECT_EQ(Em2(1, 19, 4), Campos(4, {{4, "PRODUTO 01"}, {73, "        100,500"}, {95, "     1,00"}, {115, "CAIXAS"}}));
  EXPECT_EQ(Em2(1, 21, 2), Repete(78, '*'));
  EXPECT_EQ(Em2(1, 44, 88), "DIVERSOS");
  EXPECT_EQ(Em2(1, 48, 84), "DIVERSOS");
  EXPECT_EQ(Em2(1, 50, 1), "");  // no seal time, no seal number
  EXPECT_EQ(Em2(1, 54, 66), Campos(66, {{66, "SAO JOSE DO RIO PRET"}, {97, "15"}, {107, "Março"}, {127, "2026"}}));
  EXPECT_FALSE(form->ImprimeDiversos);
  EXPECT_FALSE(form->ChecouDiversos);
}

// The memo's lines as its control breaks them; a control without a width of
// its own breaks them to the printed width.
TEST_F(LayoutsMemoTest, MemoLinesBreakAtTheControlsWidthElseAtThePrintedOne) {
  std::string palavras;
  for (int i = 1; i <= 20; ++i) palavras += (i > 1 ? " PALAVRA" : "PALAVRA") + core::FormatFloat("00", i);
  Pedido({5001, 1});
  Preenche({.campos = {{"Memo1", palavras}}});
  ImprimeGuiaTransitoTavesso(*form);
  EXPECT_EQ(Em2(1, 16, 6), Repete(74, '*'));
  const std::string sete = palavras.substr(0, 7 * 10 - 1);
  EXPECT_EQ(Em2(1, 17, 6), Campos(6, {{6, "OBS:"}, {13, nf::JustificaTexto(sete, 72)}}));
  EXPECT_EQ(Em2(1, 19, 13), nf::JustificaTexto(palavras.substr(140), 72));
  EXPECT_EQ(Em2(1, 20, 1), "");

  form->Memo1->WrapColumns = 40;
  NovosTrabalhos();
  ImprimeGuiaTransitoTavesso(*form);
  EXPECT_EQ(Em2(1, 17, 13), nf::JustificaTexto(palavras.substr(0, 4 * 10 - 1), 72));
  EXPECT_EQ(Em2(1, 21, 13), nf::JustificaTexto(palavras.substr(160), 72));
  EXPECT_EQ(Em2(1, 22, 1), "");

  // Quelmar prints the control's lines whole.
  form->Memo1->WrapColumns = 0;
  NovoTrabalho();
  ImprimeGuiaTransitoQuelmar(*form);
  EXPECT_EQ(Em(1, 13, 6), "OBS : " + palavras);
}

}  // namespace
}  // namespace nftest
