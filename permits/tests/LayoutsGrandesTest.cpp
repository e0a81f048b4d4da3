// The four large transit permits: pages against golden text, the observation
// at the foot of the item area, paging with per-page totals, the empty check
// and the lot stamp.
#include <gtest/gtest.h>

#include "certificates/tests/CertificadoFixture.h"
#include "permits/LayoutsGrandes.h"
#include "platform/core/Text.h"
#include "testkit/Raised.h"
#include "testkit/ModuleExports.h"

namespace nftest {
namespace {

using nf::guias::ImprimeGuiaTransitoLumbrava;
using nf::guias::ImprimeGuiaTransitoNebrasco;
using nf::guias::ImprimeGuiaTransitoNebrascoEstrelo;
using nf::guias::ImprimeGuiaTransitoNebrascoPalvera;

using GuiaTest = CertificadoTest;

// Checks the large permits by printing known orders and reading the pages, stamps and statements
// back. Pedido creates an order with its item count, observation and edible flag, Preenche loads
// the selection into the form, and the routine then prints, stamps lots or aborts. Em reads a row
// from a column onwards, so an exact match also proves that nothing follows the expected text.
// Most expectations come from the size of the item area, whose free rows are filled with x lines
// and whose foot holds the observation.
std::string Repete(int n, char c = 'A') { return std::string(static_cast<size_t>(n), c); }
const std::string kX120 = std::string(120, 'x');

TEST_F(GuiaTest, NebrascoFiveItemsNoObservationOnePageWithFillerAndFooter) {
  Pedido({5001, 5});
  Preenche({.tipoDocumento = 0, .numeroDocumento = 77});
  ImprimeGuiaTransitoNebrasco(*form);
  EXPECT_TRUE(testkit::MatchesGolden(Texto(), "nebrasco_cinco_itens.txt"));
  EXPECT_EQ(form->RDprint1->PageCount(), 1);
  // Item 1 weighs 100.5 and has quantity 1; these base figures are multiplied by the item number,
  // which is what the totals in later tests build on.
  EXPECT_EQ(Em(1, 17, 8), Campos(8, {{8, "PRODUTO 01"}, {80, "        100,500"}, {103, "      1,00"}, {122, "CAIXAS"}}));
  // The item area is rows 17 to 34, 18 rows. Five items end on row 21, so filler runs from 22 to
  // 34 and row 35 stays empty for an edible product.
  EXPECT_EQ(Em(1, 22, 8), kX120);
  EXPECT_EQ(Em(1, 34, 8), kX120);
  EXPECT_EQ(Em(1, 35, 1), "");
}

TEST_F(GuiaTest, NebrascoStampsOnlyTheFirstLinesLotsOfTheCompanysSif) {
  // Two orders with several items each are selected, so a stamp that reached beyond the first
  // product of the first order would show up in the counts below.
  Pedido({5001, 3});
  Pedido({5002, 2});
  Preenche({.tipoDocumento = 0, .numeroDocumento = 77});
  ImprimeGuiaTransitoNebrasco(*form);
  EXPECT_EQ(Carimbo(500101 * 10), "G/77");
  EXPECT_EQ(Carimbo(500101 * 10 + 1), "");  // another plant's SIF
  EXPECT_EQ(Carimbo(500102 * 10), "");
  EXPECT_EQ(Carimbo(500201 * 10), "");
  EXPECT_EQ(Carimbados(), 1);
  auto blocos = Sql("UPDATE KORVA_PCP.LOTE_ENTRADA");
  ASSERT_EQ(blocos.size(), 1u);
  // The whole block is compared, line breaks included. The join on E.SIF is what keeps out the
  // first item's other lot, and the two binds on order and product limit it to one line.
  EXPECT_EQ(blocos[0],
            "BEGIN\nFOR REG IN (SELECT LE.ID_LOTE_ENTRADA\nFROM KORVA_FIS.EMPRESA E,\nKORVA_VEN.PEDIDO P,\n"
            "KORVA_VEN.ITEM_PEDIDO IP,\nKORVA_VEN.ITEM_PEDIDO_LOTE IPL,\nKORVA_PCP.LOTE_ENTRADA LE\n"
            "WHERE E.CODIGO_EMPRESA = P.CODIGO_EMPRESA\nAND P.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO\n"
            "AND IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO\n"
            "AND IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE\nAND TO_CHAR(E.SIF) = LE.CODIGO_SIF\n"
            "AND IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\nAND IP.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO)\nLOOP\n"
            "UPDATE KORVA_PCP.LOTE_ENTRADA\nSET TIPO_DOCUMENTO = :TIPO_DOCUMENTO,\nNUMERO_DOCUMENTO = :NUMERO_DOCUMENTO\n"
            "WHERE ID_LOTE_ENTRADA = REG.ID_LOTE_ENTRADA;\nEND LOOP;\nEND;");
}

TEST_F(GuiaTest, DocumentTypeGivesTheStampLetter) {
  // Type 0 gives G, and both other tested types give C. The same order is stamped again in each
  // case, so the new value has to replace the previous one.
  struct Caso {
    int tipo;
    const char* carimbo;
  } casos[] = {{0, "G/5"}, {1, "C/5"}, {2, "C/5"}};
  Pedido({5001, 1});
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tipo);
    Preenche({.tipoDocumento = c.tipo, .numeroDocumento = 5});
    ImprimeGuiaTransitoNebrasco(*form);
    EXPECT_EQ(Carimbo(500101 * 10), c.carimbo);
  }
}

TEST_F(GuiaTest, NoEdibleProductShowsTheMessageAndPrintsAndStampsNothing) {
  Pedido({5001, 2, "", -1});
  Preenche({.numeroDocumento = 9});
  Pedido({5002, 1});  // another order that has products, not selected
  // The expected dialog is registered before the call, because the routine shows it and then
  // aborts by raising EAbort.
  dialogs->Expect("Não há produtos para imprimir!", ui::TMsgDlgType::mtError);
  EXPECT_EQ(testkit::Raised<core::EAbort>([&] { ImprimeGuiaTransitoNebrasco(*form); }), "Operation aborted");
  EXPECT_TRUE(form->RDprint1->Writes().empty());
  EXPECT_EQ(Carimbados(), 0);
  // Not one statement naming the lot table was sent, which is stronger than finding no stamped
  // lot.
  EXPECT_TRUE(Sql("LOTE_ENTRADA").empty());
}

TEST_F(GuiaTest, EmptyItemDatasetChecksOrderZeroAndStops) {
  Pedido({5001, 1});
  // Order 4242 does not exist, so the form's dataset is empty although the database does hold a
  // printable order.
  Preenche({.pedidos = {4242}});
  ASSERT_TRUE(form->Q_RelatorioFrig->IsEmpty());
  dialogs->Expect("Não há produtos para imprimir!", ui::TMsgDlgType::mtError);
  EXPECT_EQ(testkit::Raised<core::EAbort>([&] { ImprimeGuiaTransitoNebrascoEstrelo(*form); }), "Operation aborted");
  ASSERT_EQ(fx->StatementLog().size(), 1u);
  // With no current row the order number reads as 0. The check still runs with that value, finds
  // nothing and is the single statement in the log.
  EXPECT_EQ(fx->StatementLog()[0].binds.at(0).value.AsInt64(), 0);
  EXPECT_TRUE(form->RDprint1->Writes().empty());
}

TEST_F(GuiaTest, ObservationOf130CharactersTakesTheLastTwoRowsOfTheArea) {
  Pedido({5001, 5, Repete(130)});
  Preenche();
  ImprimeGuiaTransitoNebrasco(*form);
  EXPECT_EQ(Em(1, 32, 8), kX120);
  // Lines are 120 characters wide, so 130 splits into 120 and 10. The block is set against the
  // foot of the area, on rows 33 and 34, and filler ends on row 32.
  EXPECT_EQ(Em(1, 33, 8), Repete(120));
  EXPECT_EQ(Em(1, 34, 8), Repete(10));
  EXPECT_EQ(form->RDprint1->PageCount(), 1);
}

// N - b + 1 items: the first page closes with its own totals and the
// observation; the second holds one item, filler lines and the observation.
TEST_F(GuiaTest, NebrascoInedibleSeventeenItemsTwoPagesWithPerPageTotals) {
  // Seventeen items would fit the 18 rows by themselves, but the observation starts on row 33 and
  // leaves 16 for items. The last argument, 0, marks the products as inedible.
  Pedido({5001, 17, Repete(100, 'O'), 0});
  Preenche({.campos = {{"edVias", "3"}, {"AdrockDateTimeEdit3", "07:45"}, {"edGrau1", "-18"}}});
  ImprimeGuiaTransitoNebrasco(*form);
  EXPECT_TRUE(testkit::MatchesGolden(Texto(), "nebrasco_nao_comestivel_duas_paginas.txt"));
  ASSERT_EQ(form->RDprint1->PageCount(), 2);
  EXPECT_EQ(Em(1, 33, 8), Repete(100, 'O'));
  // 16 items: 100.5 * (1 + ... + 16) = 13668; quantity 136.
  EXPECT_EQ(Em(1, 35, 80), Campos(80, {{80, "     13.668,000"}, {103, "    136,00"}, {122, "-18 GRAUS"}}));
  EXPECT_EQ(Em(2, 17, 8).substr(0, 10), "PRODUTO 17");
  EXPECT_EQ(Em(2, 32, 8), kX120);
  EXPECT_EQ(Em(2, 33, 8), Repete(100, 'O'));
  // Totals start again on each page: item 17 alone gives 100.5 * 17 = 1708.5 and a quantity of 17,
  // not the sum for the order.
  EXPECT_EQ(Em(2, 35, 80), Campos(80, {{80, "      1.708,500"}, {103, "     17,00"}, {122, "-18 GRAUS"}}));
}

TEST_F(GuiaTest, TwoFullPagesWithoutObservationLeaveNoEmptyThirdPage) {
  // Exactly 2 * 18 items. The last one fills the final row of page 2, and a break made on a full
  // area without checking for further items would add a blank page.
  Pedido({5001, 36});
  Preenche();
  ImprimeGuiaTransitoNebrasco(*form);
  EXPECT_EQ(form->RDprint1->PageCount(), 2);
  EXPECT_EQ(Em(2, 34, 8).substr(0, 10), "PRODUTO 36");
}

// The mended observation loop: text found only on the second reading, and
// text longer than eight lines, both end and both stay in the item area.
TEST_F(GuiaTest, ObservationFoundOnlyOnTheLastRowIsPrintedAtTheFootOfTheLastPage) {
  Pedido({5001, 2});
  // The text belongs to the second order, so the first rows read give no observation. Its 200
  // characters make lines of 120 and 80 at the foot.
  Pedido({5002, 2, Repete(200, 'Z')});
  Preenche();
  ImprimeGuiaTransitoNebrasco(*form);
  ASSERT_EQ(form->RDprint1->PageCount(), 1);
  EXPECT_EQ(Em(1, 32, 8), kX120);
  EXPECT_EQ(Em(1, 33, 8), Repete(120, 'Z'));
  EXPECT_EQ(Em(1, 34, 8), Repete(80, 'Z'));
  EXPECT_EQ(Em(1, 35, 1), "");
}

TEST_F(GuiaTest, ObservationLongerThanEightLinesContinuesOnNewPages) {
  // 1000 characters are eight full lines (960) and a rest of 40, one line more than a page takes.
  Pedido({5001, 3, Repete(1000, 'L')});
  Preenche();
  ImprimeGuiaTransitoNebrasco(*form);
  // Eight lines at the foot of page 1 (rows 27 to 34), the rest on page 2.
  ASSERT_EQ(form->RDprint1->PageCount(), 2);
  EXPECT_EQ(Em(1, 26, 8), kX120);
  EXPECT_EQ(Em(1, 27, 8), Repete(120, 'L'));
  EXPECT_EQ(Em(1, 34, 8), Repete(120, 'L'));
  EXPECT_EQ(Em(2, 26, 8), kX120);
  // The rest starts on row 27 again, under filler, instead of moving down to the last row. The
  // block keeps its eight-line position on the continued page.
  EXPECT_EQ(Em(2, 27, 8), Repete(40, 'L'));
  EXPECT_EQ(Em(2, 28, 8), "");
  for (int p = 1; p <= 2; ++p) EXPECT_NE(Em(p, 36, 30), "") << "footer of page " << p;
}

TEST_F(GuiaTest, EstreloThirteenItemsBreaksAfterTwelveAndReadsThePlate) {
  Pedido({5001, 13});
  Preenche({.campos = {{"edit_consignatario", "CLIENTE INFORMADO"}, {"CheckBox2", "1"},
                       {"edtPontoEmbarque", "PORTO"}}});
  ImprimeGuiaTransitoNebrascoEstrelo(*form);
  EXPECT_TRUE(testkit::MatchesGolden(Texto(), "estrelo_treze_itens.txt"));
  ASSERT_EQ(form->RDprint1->PageCount(), 2);
  // The area here is rows 17 to 28, twelve items against Nebrasco's eighteen, so product 13 opens
  // page 2 and filler covers rows 18 to 28.
  EXPECT_EQ(Em(1, 28, 8).substr(0, 10), "PRODUTO 12");
  EXPECT_EQ(Em(2, 17, 8).substr(0, 10), "PRODUTO 13");
  EXPECT_EQ(Em(2, 18, 8), kX120);
  EXPECT_EQ(Em(2, 28, 8), kX120);
  EXPECT_EQ(Em(1, 39, 34).substr(0, 12), "ROD: ABC1D23");
}

TEST_F(GuiaTest, PalveraTagsItsStatementsAndStartsOnRow16) {
  Pedido({5001, 1});
  Preenche({.numeroDocumento = 12});
  ImprimeGuiaTransitoNebrascoPalvera(*form);
  EXPECT_EQ(Em(1, 16, 8).substr(0, 10), "PRODUTO 01");
  auto check = Sql("COMESTIVEL");
  ASSERT_EQ(check.size(), 1u);
  // The blank after "PRG#" and the missing blank before the 0 in NVL are part of the expected
  // text, since the comparison is character by character.
  EXPECT_EQ(check[0].substr(0, check[0].find('\n')), "SELECT /*PRG# 8273*/ DISTINCT NVL(PROD.COMESTIVEL,0) COMESTIVEL ");
  auto bloco = Sql("LOTE_ENTRADA LE");
  ASSERT_EQ(bloco.size(), 1u);
  // Both the inner SELECT and the UPDATE carry the tag, so the two are looked for separately in
  // the same block.
  EXPECT_NE(bloco[0].find("FOR REG IN (SELECT /*PRG# 8273*/ LE.ID_LOTE_ENTRADA\n"), std::string::npos);
  EXPECT_NE(bloco[0].find("\nUPDATE /*PRG# 8273*/ KORVA_PCP.LOTE_ENTRADA\n"), std::string::npos);
  EXPECT_EQ(Carimbo(500101 * 10), "C/12");
}

TEST_F(GuiaTest, YearMovesToColumn148OnTheLastEdiblePageWhenTheCompanyPrintsItsData) {
  struct Caso {
    int dados;
    int coluna;
  } casos[] = {{0, 150}, {1, 148}};
  Pedido({5001, 1});
  for (const auto& c : casos) {
    SCOPED_TRACE(c.dados);
    fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET IMPRIME_DADOS_CERTIFICADO = :D", {db::Bind{"D", c.dados}});
    // The previous case's print is dropped and a new one opened, otherwise page 1 would still be
    // the earlier result.
    form->RDprint1->Abortar();
    form->RDprint1->Abrir();
    Preenche();
    ImprimeGuiaTransitoNebrasco(*form);
    // The exact match pins the column: a year printed at 148 but read from 150 would give "26".
    EXPECT_EQ(Em(1, 51, c.coluna), "2026");
  }
}

// Pages closed by items, by the observation and the last page: the footers
// that differ by the kind of break.
TEST_F(GuiaTest, FootersThatDependOnHowThePageWasClosed) {
  // For Estrelo, 23 items are a full page of 12 and 11 more. Those 11 and the observation do not
  // fit together on page 2, so a third page follows and all three kinds of page appear in one
  // print. The probe then moves with the kind: by column for inedible Estrelo, by row for edible
  // Palvera.
  struct Caso {
    void (*rotina)(host::TF_CertificadoInspecao&);
    int itens, comestivel;
    // Row and column of the probe cell on pages 1 (items), 2 (observation), 3 (last).
    int linhas[3], colunas[3];
    const char* texto;
  } casos[] = {
      {ImprimeGuiaTransitoNebrascoEstrelo, 23, 0, {39, 39, 39}, {37, 34, 37}, "ROD: ABC1D23"},
      {ImprimeGuiaTransitoNebrascoEstrelo, 23, 1, {39, 39, 39}, {34, 34, 34}, "ROD: ABC1D23"},
      {ImprimeGuiaTransitoNebrascoPalvera, 35, 1, {50, 51, 50}, {101, 101, 101}, "02"},
      {ImprimeGuiaTransitoNebrascoPalvera, 35, 0, {50, 50, 50}, {101, 101, 101}, "02"},
  };
  int64_t pedido = 6000;
  for (const auto& c : casos) {
    SCOPED_TRACE(pedido);
    // A new order per case keeps the items, the observation and the edible flag of one case out of
    // the next, and Preenche selects that order alone.
    Pedido({++pedido, c.itens, Repete(100, 'O'), c.comestivel});
    form->RDprint1->Abortar();
    form->RDprint1->Abrir();
    Preenche({.pedidos = {pedido}});
    c.rotina(*form);
    ASSERT_EQ(form->RDprint1->PageCount(), 3);
    for (int p = 0; p < 3; ++p)
      EXPECT_EQ(Em(p + 1, c.linhas[p], c.colunas[p]).substr(0, std::string(c.texto).size()), c.texto) << "page " << p + 1;
  }
}

TEST_F(GuiaTest, LumbravaSetsItsPageShiftsColumnsAndUses131CharacterLines) {
  Pedido({5001, 2, Repete(132, 'W')});
  Preenche();
  ImprimeGuiaTransitoLumbrava(*form);
  // The routine itself changes these printer settings, so they are read after the call.
  EXPECT_EQ(form->RDprint1->TamanhoQteLinhas, 48);
  EXPECT_EQ(form->RDprint1->TamanhoQteColunas, 136);
  EXPECT_EQ(form->RDprint1->TamanhoQteLPP, print::Oito);
  EXPECT_EQ(form->RDprint1->FonteTamanhoPadrao, print::S17cpp);
  EXPECT_TRUE(testkit::MatchesGolden(Texto(), "lumbrava_observacao_132.txt"));
  EXPECT_EQ(Em(1, 17, 1).substr(0, 10), "PRODUTO 01");
  // Lines are 131 wide and start in column 1, so the shared 120-character filler does not apply.
  // The 132 letters make one full line and a single W on row 30.
  EXPECT_EQ(Em(1, 28, 1), std::string(131, 'x'));
  EXPECT_EQ(Em(1, 29, 1), Repete(131, 'W'));
  EXPECT_EQ(Em(1, 30, 1), "W");
  // The invoice's issue date, not today's.
  EXPECT_EQ(Em(1, 49, 73), Campos(73, {{73, "25"}, {83, "Fevereiro"}, {123, "2026"}}));
}

TEST_F(GuiaTest, ExportsReachTheRoutines) {
  Pedido({5001, 1});
  Preenche({.tipoDocumento = 0, .numeroDocumento = 31});
  host::TF_CertificadoInspecao* variavel = form;
  // The call goes through the export's name and the address of a form pointer. The printed item
  // and the stamp together show that the routine ran to its end.
  testkit::modulo::Imprime("ex_impressao_guia_transito_nebrasco", &variavel);
  EXPECT_EQ(Em(1, 17, 8).substr(0, 10), "PRODUTO 01");
  EXPECT_EQ(Carimbo(500101 * 10), "G/31");
}

}  // namespace
}  // namespace nftest
