// The short transit permits (Pelicor, Ostrevo, Dolvane in its two models,
// Fenzaro): golden pages, paging and "CONTINUA...", the observation joined
// without blanks, the footer cells and the one stamp over the selection.
#include <gtest/gtest.h>

#include "certificates/tests/CertificadoFixture.h"
#include "permits/LayoutsCurtos.h"
#include "testkit/ModuleExports.h"

namespace nftest {
namespace {

using nf::guias::ImprimeGuiaTransitoDolvane;
using nf::guias::ImprimeGuiaTransitoFenzaro;
using nf::guias::ImprimeGuiaTransitoOstrevo;
using nf::guias::ImprimeGuiaTransitoPelicor;
using GuiaCurtaTest = CertificadoTest;
using Rotina = void (*)(host::TF_CertificadoInspecao&);

// Prints the short permits through the shared certificate fixture and reads back what came out. A
// test creates orders with Pedido, loads them into the form with Preenche, calls a routine on that
// form, then examines cells through Em, the whole print through Texto, lot stamps through Carimbo
// and logged statements through Sql. Orders have to exist before Preenche, which loads the
// selection. When a test prints more than once, NovoTrabalho comes first so that page 1 belongs to
// the latest print.
std::string Repete(int n, char c) { return std::string(static_cast<size_t>(n), c); }

TEST_F(GuiaCurtaTest, GoldenPages) {
  // The item counts sit on the page limits. Ten items fill Pelicor's rows 15 to 24 and stay on one
  // page, while nine plus a 195-character observation need two. Ten items also separate the
  // Dolvane models: two pages with option 0, one with option 5.
  struct Caso {
    Rotina rotina;
    int itens;
    int opcaoLayout;
    std::map<std::string, std::string> campos;
    const char* golden;
    int paginas;
  } casos[] = {
      {ImprimeGuiaTransitoPelicor, 10, 0, {{"edVias", "2"}}, "pelicor_dez_itens.txt", 1},
      {ImprimeGuiaTransitoPelicor, 9, 0, {{"edObsGeral", Repete(195, 'P')}}, "pelicor_observacao_duas_paginas.txt", 2},
      {ImprimeGuiaTransitoOstrevo, 23, 0, {{"Memo1", "MANTER CONGELADO"}}, "ostrevo_vinte_e_tres_itens.txt", 2},
      {ImprimeGuiaTransitoDolvane, 10, 0, {}, "dolvane_modelo_0.txt", 2},
      {ImprimeGuiaTransitoDolvane, 10, 5, {{"Memo1", "DEF"}}, "dolvane_modelo_5.txt", 1},
      {ImprimeGuiaTransitoFenzaro, 13, 0, {{"Memo1", Repete(300, 'F')}}, "fenzaro_varias_paginas.txt", 2},
  };
  int64_t pedido = 6000;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.golden);
    Pedido({++pedido, c.itens});
    NovoTrabalho();
    auto campos = c.campos;
    // emplace leaves an existing key alone, so a case's own observation survives and just the
    // missing field becomes blank.
    campos.emplace("edObsGeral", "");
    campos.emplace("Memo1", "");
    Preenche({.pedidos = {pedido}, .tipoDocumento = 0, .numeroDocumento = 80, .campos = campos});
    form->Opcao_Layout = c.opcaoLayout;
    c.rotina(*form);
    EXPECT_TRUE(testkit::MatchesGolden(Texto(), c.golden));
    EXPECT_EQ(form->RDprint1->PageCount(), c.paginas);
    // Lot keys are (order * 100 + item) * 10, so for order 6001 the first item's lot is 600101 *
    // 10 = 6001010, the same as 6001 * 1000 + 10.
    EXPECT_EQ(Carimbo(pedido * 1000 + 10), "G/80");
  }
}

// One item more than the ten rows hold, which forces the break and shows what differs between a
// continued page and the last one.
TEST_F(GuiaCurtaTest, PelicorElevenItemsContinueOnAPageWithRules) {
  Pedido({5001, 11});
  Preenche({.campos = {{"edVias", "0"}, {"edit_consignatario", "OUTRO CLIENTE"}}});
  ImprimeGuiaTransitoPelicor(*form);
  ASSERT_EQ(form->RDprint1->PageCount(), 2);
  EXPECT_EQ(Em(1, 15, 5), Campos(5, {{5, "PRODUTO 01"}, {77, "        100,500"}, {97, "     1,00"}, {114, "CAIXAS"}}));
  EXPECT_EQ(Em(1, 24, 5).substr(0, 10), "PRODUTO 10");
  // The totals cover page 1 alone: item n weighs 100.5 * n, so ten items give 100.5 * 55 = 5527.5
  // and a quantity of 55. Item 11 is left out.
  EXPECT_EQ(Em(1, 26, 20), Campos(20, {{20, "3001"}, {53, "0"}, {77, "      5.527,500"}, {97, "   55,000"},
                                       {114, "0 GRAUS"}, {125, "CONTINUA..."}}));
  EXPECT_EQ(Em(1, 29, 90), "OUTRO CLIENTE");
  EXPECT_EQ(Em(1, 34, 70), "00");
  EXPECT_EQ(Em(1, 36, 95), Campos(95, {{95, "02"}, {108, "Março"}, {131, "26"}}));
  EXPECT_EQ(Em(2, 15, 5).substr(0, 10), "PRODUTO 11");
  // Rows 16 to 24 are free after the single item, and the first and last of them stand for the
  // whole run of 132-character rules.
  EXPECT_EQ(Em(2, 16, 5), Repete(132, '*'));
  EXPECT_EQ(Em(2, 24, 5), Repete(132, '*'));
  EXPECT_EQ(Em(2, 26, 125), "");
  // The form keeps the first row's consignee, not the override.
  EXPECT_EQ(form->Primeiro_Consignatario, "MERCADO SUL");
}

TEST_F(GuiaCurtaTest, PelicorObservationPieceFillsTheLastRowThenGoesOn) {
  Pedido({5001, 9});
  Preenche({.campos = {{"edObsGeral", Repete(195, 'P')}}});
  ImprimeGuiaTransitoPelicor(*form);
  ASSERT_EQ(form->RDprint1->PageCount(), 2);
  // The row holds 132 characters and the "OBS: " prefix uses 5, so 127 of the 195 letters fit
  // here. The other 68 open page 2, padded with 64 asterisks to reach 132 again.
  EXPECT_EQ(Em(1, 24, 5), "OBS: " + Repete(127, 'P'));
  EXPECT_EQ(Em(1, 26, 125), "CONTINUA...");
  EXPECT_EQ(Em(2, 15, 5), Repete(68, 'P') + Repete(64, '*'));
  EXPECT_EQ(Em(2, 16, 5), Repete(132, '*'));
  auto check = Sql("COMESTIVEL");
  ASSERT_EQ(check.size(), 1u);
  // Cutting at the first line break pins the tag and the exact blanks of the opening line, while
  // the rest of the query may change.
  EXPECT_EQ(check[0].substr(0, check[0].find('\n')), "SELECT /*PRG#8637*/ DISTINCT NVL(PROD.COMESTIVEL, 0) COMESTIVEL ");
}

TEST_F(GuiaCurtaTest, ObservationSourcesJoinWithoutBlanks) {
  struct Caso {
    Rotina rotina;
    int linha, coluna;
  } casos[] = {
      {ImprimeGuiaTransitoPelicor, 16, 5},
      {ImprimeGuiaTransitoDolvane, 16, 8},
      {ImprimeGuiaTransitoFenzaro, 13, 13},
  };
  Pedido({5001, 1});
  for (const auto& c : casos) {
    NovoTrabalho();
    Preenche({.campos = {{"edObsGeral", "ABC"}, {"Memo1", "DEF"}}});
    c.rotina(*form);
    // Twelve characters are the prefix (5), both sources (6) and one asterisk. The asterisk proves
    // that the rule starts right after the text, with no blank between or behind the sources.
    EXPECT_EQ(Em(1, c.linha, c.coluna).substr(0, 12), "OBS: ABCDEF*");
  }
}

TEST_F(GuiaCurtaTest, DolvaneModelsFollowOpcaoLayoutAndFenzaroIgnoresIt) {
  Pedido({5001, 10});
  Preenche();
  form->Opcao_Layout = 0;
  ImprimeGuiaTransitoDolvane(*form);
  ASSERT_EQ(form->RDprint1->PageCount(), 2);
  // Option 0 has nine item rows, 15 to 23, so the tenth product moves to page 2.
  EXPECT_EQ(Em(1, 23, 8).substr(0, 10), "PRODUTO 09");
  EXPECT_EQ(Em(1, 26, 125), "CONTINUA...");
  EXPECT_EQ(Em(1, 30, 30), Campos(30, {{30, "RODOVIARIO"}, {55, "NEBRASCO ALIMENTOS S/A"}, {90, "SANTOS - SP"}}));
  EXPECT_EQ(Em(1, 35, 50), Campos(50, {{50, "           CAMPO GRANDE,"}, {95, "02"}, {108, "Março"}, {134, "26"}}));
  EXPECT_EQ(Em(2, 15, 8).substr(0, 10), "PRODUTO 10");
  EXPECT_EQ(Em(2, 16, 8), Repete(128, '*'));
  EXPECT_EQ(Em(2, 23, 8), Repete(128, '*'));

  NovoTrabalho();
  Preenche();
  form->Opcao_Layout = 5;
  ImprimeGuiaTransitoDolvane(*form);
  ASSERT_EQ(form->RDprint1->PageCount(), 1);
  // Option 5 starts one row lower and reaches row 27, so the same ten items leave two rows for
  // rules and need no second page.
  EXPECT_EQ(Em(1, 16, 8).substr(0, 10), "PRODUTO 01");
  EXPECT_EQ(Em(1, 25, 8).substr(0, 10), "PRODUTO 10");
  EXPECT_EQ(Em(1, 26, 8), Repete(128, '*'));
  EXPECT_EQ(Em(1, 27, 8), Repete(128, '*'));
  EXPECT_EQ(Em(1, 37, 28), Campos(28, {{28, "RODOVIARIO - ABC1D23"}, {97, "SANTOS - SP"}}));

  std::string textos[2];
  for (int opcao : {0, 7}) {
    NovoTrabalho();
    Preenche();
    form->Opcao_Layout = opcao;
    ImprimeGuiaTransitoFenzaro(*form);
    // Each print is kept whole, so the comparison below covers every page and not just a few
    // cells.
    textos[opcao ? 1 : 0] = Texto();
  }
  EXPECT_EQ(textos[0], textos[1]);
}

TEST_F(GuiaCurtaTest, FenzaroFooterCutsTheTypedConsigneeAndPrintsEitherBrandInOneColumn) {
  Pedido({5001, 1});
  Preenche({.campos = {{"edit_consignatario", "CONSIGNATARIO INFORMADO PELO USUARIO COM NOME LONGO"}}});
  ImprimeGuiaTransitoFenzaro(*form);
  // The consignee cell takes 34 characters, which ends the typed name in the middle of "USUARIO".
  EXPECT_EQ(Em(1, 26, 34), Campos(34, {{34, "NEBRASCO"}, {104, "CONSIGNATARIO INFORMADO PELO USUAR"}}));
  // The header keeps the override whole.
  EXPECT_EQ(form->Primeiro_Consignatario, "CONSIGNATARIO INFORMADO PELO USUARIO COM NOME LONGO");
  NovoTrabalho();
  Preenche({.campos = {{"CheckBox2", "1"}, {"edtMarca", "MARCA T"}}});
  ImprimeGuiaTransitoFenzaro(*form);
  // The typed brand lands in column 34, where "NEBRASCO" stood before. Comparing 7 characters
  // leaves the other cells of the row out of it.
  EXPECT_EQ(Em(1, 26, 34).substr(0, 7), "MARCA T");
}

TEST_F(GuiaCurtaTest, OstrevoContinuesOnRow37WithoutTaggingItsStamp) {
  Pedido({5001, 23});
  Pedido({5002, 1});
  Preenche({.tipoDocumento = 1, .numeroDocumento = 4});
  ImprimeGuiaTransitoOstrevo(*form);
  ASSERT_EQ(form->RDprint1->PageCount(), 2);
  // Page 1 takes 22 items, so the notice on row 37 comes with product 23 opening page 2.
  EXPECT_EQ(Em(1, 37, 135), "CONTINUA...");
  EXPECT_EQ(Em(2, 15, 7).substr(0, 10), "PRODUTO 23");
  auto blocos = Sql("FOR REG IN");
  ASSERT_EQ(blocos.size(), 1u);
  // The line break straight after the column name, and nothing between SELECT and LE, is what
  // shows that the statement has no tag.
  EXPECT_NE(blocos[0].find("\nFOR REG IN (SELECT LE.ID_LOTE_ENTRADA\n"), std::string::npos);
  // The last item of the first order and the item of the second are both stamped by the single
  // block, so it covers the whole selection and not one product.
  EXPECT_EQ(Carimbo(500123 * 10), "C/4");
  EXPECT_EQ(Carimbo(500201 * 10), "C/4");
  EXPECT_TRUE(Sql("COMESTIVEL").empty());
}

TEST_F(GuiaCurtaTest, ExportsReachTheRoutines) {
  const char* exportacoes[] = {"ex_ImpressaoGuiaTransitoPelicor", "ex_impressao_guia_transito_ostrevo", "ex_impressao_guia_transito_dolvanebeef",
                           "ex_impressao_guia_transito_fenzaro_alimentos", "ex_impressao_guia_transito_verrasco"};
  Pedido({5001, 1});
  for (const char* exportacao : exportacoes) {
    SCOPED_TRACE(exportacao);
    NovoTrabalho();
    Preenche({.tipoDocumento = 0, .numeroDocumento = 31});
    // The export receives the address of a form pointer, so a local variable is needed to have
    // something to point at.
    host::TF_CertificadoInspecao* variavel = form;
    testkit::modulo::Imprime(exportacao, &variavel);
    EXPECT_NE(Texto().find("PRODUTO 01"), std::string::npos);
    EXPECT_EQ(Carimbo(500101 * 10), "G/31");
  }
}

}  // namespace
}  // namespace nftest
