// The simple certificates (Tavesso, Tavesso Para, Ambrino): golden pages, the
// closing rule, the observation pieces (a piece is printed whenever the text
// reaches into it), the footers that differ by how the page was closed, and
// Ambrino's billing date, bound and never silently replaced.
#include <gtest/gtest.h>

#include "certificates/layouts/Simples.h"
#include "certificates/tests/CertificadoFixture.h"
#include "testkit/Raised.h"

namespace nftest {
namespace {

using nf::certificados::ImprimeCertificadoSanitarioAmbrino;
using nf::certificados::ImprimeCertificadoSanitarioTavesso;
using nf::certificados::ImprimeCertificadoSanitarioTavessoPara;
using Rotina = void (*)(host::TF_CertificadoInspecao&);

std::string Repete(int n, char c) { return std::string(static_cast<size_t>(n), c); }

class SimplesTest : public CertificadoTest {
protected:
  void SetUp() override {
    CertificadoTest::SetUp();
    fx->Exec("UPDATE KORVA_FIS.EMPRESA SET NOME_FANTASIA = 'NEBRASCO'");
    fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET DATA_FATURAMENTO = TO_DATE('15/03/2026','DD/MM/YYYY')");
    form->RDprint2->TamanhoQteLinhas = 44;
    form->RDprint2->TamanhoQteColunas = 136;
  }
  // The Para plant prints on RDprint2.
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
};

TEST_F(SimplesTest, GoldenPages) {
  struct Caso {
    Rotina rotina;
    int itens;
    std::map<std::string, std::string> campos;
    const char* golden;
    int paginas;
    bool rdprint2;
  } casos[] = {
      {ImprimeCertificadoSanitarioTavesso, 4, {{"edVias", "2"}}, "tavesso_quatro_itens.txt", 1, false},
      {ImprimeCertificadoSanitarioTavesso, 11, {{"Memo1", Repete(300, 'T')}}, "tavesso_onze_itens.txt", 2, false},
      {ImprimeCertificadoSanitarioTavessoPara, 3, {}, "tavesso_para_tres_itens.txt", 1, true},
      {ImprimeCertificadoSanitarioTavessoPara, 14, {{"Memo1", Repete(300, 'P')}}, "tavesso_para_quatorze_itens.txt", 2,
       true},
      {ImprimeCertificadoSanitarioAmbrino, 5, {{"edit_data_emissao", "10/01/2026"}}, "ambrino_cinco_itens.txt", 1, false},
      {ImprimeCertificadoSanitarioAmbrino, 10, {{"Memo1", Repete(100, 'A')}}, "ambrino_dez_itens.txt", 2, false},
  };
  int64_t pedido = 6000;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.golden);
    Pedido({++pedido, c.itens});
    NovosTrabalhos();
    auto campos = c.campos;
    campos.emplace("Memo1", "");
    campos.emplace("edit_data_emissao", "");
    Preenche({.pedidos = {pedido}, .campos = campos});
    c.rotina(*form);
    print::TRDprint& p = c.rdprint2 ? *form->RDprint2 : *form->RDprint1;
    EXPECT_TRUE(testkit::MatchesGolden(p.Text(), c.golden));
    EXPECT_EQ(p.PageCount(), c.paginas);
  }
  // None of them checks products or stamps lots.
  EXPECT_TRUE(Sql("COMESTIVEL").empty());
  EXPECT_EQ(Carimbados(), 0);
}

TEST_F(SimplesTest, TavessoClosingRuleObservationAndTemperatureLine) {
  struct Caso {
    int itens;
    const char* memo;
    int paginas;
    int linhaRegra;  // 0: none
    int linhaTemperatura;
  } casos[] = {
      {4, "", 1, 19, 20},
      {10, "", 1, 0, 25},  // full page, empty memo: no rule, the temperature on the footer's first row
      {1, "X", 1, 16, 18}, // a one-character observation is printed
  };
  int64_t pedido = 6000;
  for (const auto& c : casos) {
    SCOPED_TRACE(++pedido);
    Pedido({pedido, c.itens});
    NovosTrabalhos();
    Preenche({.pedidos = {pedido}, .campos = {{"Memo1", c.memo}}});
    ImprimeCertificadoSanitarioTavesso(*form);
    ASSERT_EQ(form->RDprint1->PageCount(), c.paginas);
    if (c.linhaRegra) {
      EXPECT_EQ(Em(1, c.linhaRegra, 6), Repete(73, '*'));
    }
    if (*c.memo) {
      EXPECT_EQ(Em(1, c.linhaRegra + 1, 6), c.memo);
    }
    EXPECT_EQ(Em(1, c.linhaTemperatura, 6).substr(0, 14), "Temp.: 0 GRAUS");
  }
}

// Ten items and a memo: the full page closes before the rule; page 2 starts
// with the observation, and only the last footer carries totals.
TEST_F(SimplesTest, TavessoTotalsOnlyOnTheLastFooterAndTheTransferLoadingPointOnlyWhereItemsClose) {
  Pedido({5001, 11, "DO PEDIDO"});
  Preenche({.campos = {{"Memo1", "MEMO"},
                       {"CheckBox2", "1"},
                       {"edtPontoEmbarque", "PORTO DE EMBARQUE DA TRANSFERENCIA"},
                       {"edtMarca", "MARCA T"}}});
  ImprimeCertificadoSanitarioTavesso(*form);
  ASSERT_EQ(form->RDprint1->PageCount(), 2);
  EXPECT_EQ(Em(1, 24, 124), "CONTINUA...");
  EXPECT_EQ(Em(1, 25, 22), Campos(22, {{22, "3001"}, {52, "0"}}));
  EXPECT_EQ(Em(1, 28, 28), Campos(28, {{28, "MARCA T"}, {90, "MERCADO SUL"}}));
  EXPECT_EQ(Em(1, 35, 54), Campos(54, {{54, "PORTO DE EMBARQUE DA "}, {92, "25"}, {102, "Fevereiro"}, {132, "26"}}));
  EXPECT_EQ(Em(2, 15, 6).substr(0, 10), "PRODUTO 11");
  EXPECT_EQ(Em(2, 16, 6), Repete(73, '*'));
  // The memo's line break goes through RemoveChar as blanks.
  EXPECT_EQ(Em(2, 17, 6), "MEMO   DO PEDIDO");
  EXPECT_EQ(Em(2, 18, 6), "Temp.: 0 GRAUS");
  EXPECT_EQ(Em(2, 25, 22), Campos(22, {{22, "3001"}, {52, "0"}, {68, "      1.105,500"}, {92, "     11,00"}}));
  EXPECT_EQ(Em(2, 35, 54).substr(0, 17), "CAMPO GRANDE - MS");
}

TEST_F(SimplesTest, TavessoHeaderTextsCarryTheCompanysSif) {
  Pedido({5001, 1});
  Preenche({.campos = {{"edit_embarcador", "EMBARCADOR DIGITADO"}, {"edit_consignatario", "  CLIENTE  "},
                       {"AdrockDateTimeEdit3", "06:00"}}});
  ImprimeCertificadoSanitarioTavesso(*form);
  EXPECT_EQ(Em(1, 27, 90), "1234 - NEBRASCO ALIMENTOS S/A");
  EXPECT_EQ(Em(1, 28, 28), Campos(28, {{28, "NEBRASCO - S.I.F.: 1234"}, {90, "CLIENTE"}}));
  EXPECT_EQ(Em(1, 29, 90), "1234 - EMBARCADOR DIGITADO");
  EXPECT_EQ(Em(1, 30, 52), Campos(52, {{52, "ABC1D23"}, {90, "SANTOS - SP"}}));
  EXPECT_EQ(Em(1, 31, 35), Campos(35, {{35, "06:00:00"}, {90, "LAC-77"}}));
}

TEST_F(SimplesTest, TavessoParaPiecesReachEveryCharacter) {
  struct Caso {
    int comprimento;
    std::vector<std::string> pecas;  // rows 17 on: the pieces, then the temperature
  } casos[] = {
      {1, {"P", "Temp.: 0 GRAUS"}},
      {253, {Repete(126, 'P'), Repete(126, 'P'), "P", "0 GRAUS", "Temp.: 0 GRAUS"}},
      {400, {Repete(126, 'P'), Repete(126, 'P'), Repete(126, 'P'), "0 GRAUS", "Temp.: 0 GRAUS"}},
  };
  int64_t pedido = 6000;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.comprimento);
    Pedido({++pedido, 1});
    NovosTrabalhos();
    Preenche({.pedidos = {pedido}, .campos = {{"Memo1", Repete(c.comprimento, 'P')}}});
    ImprimeCertificadoSanitarioTavessoPara(*form);
    EXPECT_EQ(Em2(1, 15, 4).substr(0, 10), "PRODUTO 01");
    EXPECT_EQ(Em2(1, 16, 4), Repete(73, '*'));
    for (size_t i = 0; i < c.pecas.size(); ++i) EXPECT_EQ(Em2(1, 17 + static_cast<int>(i), 4), c.pecas[i]);
    EXPECT_EQ(Em2(1, 17 + static_cast<int>(c.pecas.size()), 4), "");
  }
  EXPECT_TRUE(form->RDprint1->Writes().empty());
  EXPECT_EQ(form->RDprint2->FonteTamanhoPadrao, print::S17cpp);
}

// Eleven items, the rule on row 26 and two pieces on rows 27 and 28: the
// page closed before the third piece names the company as shipper.
TEST_F(SimplesTest, TavessoParaFooterBeforeTheThirdPieceNamesTheCompany) {
  Pedido({5001, 11});
  Preenche({.campos = {{"Memo1", Repete(300, 'P')}, {"edit_embarcador", "EMBARCADOR DIGITADO"}}});
  ImprimeCertificadoSanitarioTavessoPara(*form);
  ASSERT_EQ(form->RDprint2->PageCount(), 2);
  EXPECT_EQ(Em2(1, 26, 4), Repete(73, '*'));
  EXPECT_EQ(Em2(1, 28, 4), Repete(126, 'P'));
  EXPECT_EQ(Em2(1, 25, 122), "CONTINUA...");
  EXPECT_EQ(Em2(1, 30, 66), Campos(66, {{66, "      6.633,000"}, {85, "     66,00"}}));
  EXPECT_EQ(Em2(1, 34, 88), "1234 - NEBRASCO ALIMENTOS S/A");
  EXPECT_EQ(Em2(2, 15, 4), Repete(48, 'P'));
  EXPECT_EQ(Em2(2, 16, 4), "0 GRAUS");
  EXPECT_EQ(Em2(2, 30, 66), Campos(66, {{66, "          0,000"}, {85, "      0,00"}}));
  EXPECT_EQ(Em2(2, 34, 88), "1234 - EMBARCADOR DIGITADO");
}

TEST_F(SimplesTest, AmbrinoSetsItsPageAndPrintsThreePiecesOf86) {
  Pedido({5001, 1});
  Pedido({5002, 2, "", 1, 11});
  Preenche({.campos = {{"Memo1", Repete(173, 'A')}, {"edVias", "3"}, {"edit_data_emissao", "10/01/2026"}}});
  ImprimeCertificadoSanitarioAmbrino(*form);
  print::TRDprint& p = *form->RDprint1;
  EXPECT_EQ(p.TamanhoQteLinhas, 44);
  EXPECT_EQ(p.TamanhoQteColunas, 94);
  EXPECT_EQ(p.FonteTamanhoPadrao, print::S10cpp);
  EXPECT_EQ(Em(1, 12, 4), Campos(4, {{4, "PRODUTO 01"}, {55, "   100,500"}, {66, "   1,00"}, {78, "CAIXAS"}}));
  EXPECT_EQ(Em(1, 15, 3), Repete(90, '*'));
  EXPECT_EQ(Em(1, 16, 4), Repete(86, 'A'));
  EXPECT_EQ(Em(1, 17, 4), Repete(86, 'A'));
  EXPECT_EQ(Em(1, 18, 4), "A");  // the 173rd character
  // Two customers and destinations: "DIVERSOS" in both cells.
  EXPECT_EQ(Em(1, 26, 56), "DIVERSOS");
  EXPECT_EQ(Em(1, 27, 17), "AMBRINO - SIF 1234");
  EXPECT_EQ(Em(1, 28, 23), Campos(23, {{23, "AMBRINO"}, {56, "NEBRASCO ALIMENTOS S/A"}}));
  EXPECT_EQ(Em(1, 29, 53), "DIVERSOS");
  EXPECT_EQ(Em(1, 32, 55), "3");
  EXPECT_EQ(Em(1, 34, 47), Campos(47, {{47, "CAMPO GRANDE - MS"}, {66, "10"}, {71, "Janeiro"}, {89, "26"}}));
}

TEST_F(SimplesTest, AmbrinoContinuesUnderTheLastItem) {
  Pedido({5001, 10});
  Preenche({.campos = {{"Memo1", Repete(100, 'A')}}});
  ImprimeCertificadoSanitarioAmbrino(*form);
  ASSERT_EQ(form->RDprint1->PageCount(), 2);
  EXPECT_EQ(Em(1, 21, 4).substr(0, 10), "PRODUTO 10");
  EXPECT_EQ(Em(1, 22, 4), "CONTINUA...");
  EXPECT_EQ(Em(2, 12, 4), Repete(86, 'A'));
  EXPECT_EQ(Em(2, 13, 4), Repete(14, 'A'));
}

// Without a typed date the company's billing date, its code bound.
TEST_F(SimplesTest, AmbrinoBillingDateIsBoundAndAFailedLookupIsReported) {
  Pedido({5001, 1});
  Preenche();
  ImprimeCertificadoSanitarioAmbrino(*form);
  EXPECT_EQ(Em(1, 34, 66), Campos(66, {{66, "15"}, {71, "Março"}, {89, "26"}}));
  auto data = Sql("data_faturamento");
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0], "SELECT Korva_ven.pkg_nota_saida.data_faturamento(:CODIGO_EMPRESA) Data_Faturamento \n  FROM dual ");

  // No billing date: reported, nothing printed.
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET DATA_FATURAMENTO = NULL");
  NovosTrabalhos();
  Preenche();
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { ImprimeCertificadoSanitarioAmbrino(*form); }),
            "A empresa 1 não tem data de faturamento.");
  EXPECT_TRUE(form->RDprint1->Writes().empty());

  // The lookup fails: reported with the database's message.
  fx->Exec("DROP TABLE KORVA_VEN.PARAMETROS");
  std::string erro = testkit::Raised(
      [&] { fx->Scalar("SELECT Korva_ven.pkg_nota_saida.data_faturamento(1) Data_Faturamento FROM dual"); });
  ASSERT_NE(erro, "");
  NovosTrabalhos();
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { ImprimeCertificadoSanitarioAmbrino(*form); }),
            "Não foi possível obter a data de faturamento da empresa 1: " + erro);
  EXPECT_TRUE(form->RDprint1->Writes().empty());
}

}  // namespace
}  // namespace nftest
