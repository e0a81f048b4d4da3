// The Nebrasco sanitary certificate: golden pages of both geometries, the
// observation at the foot of the item area, pages with their own totals, the
// empty check and the lots stamped row by row.
#include <gtest/gtest.h>

#include "certificates/layouts/Nebrasco.h"
#include "certificates/tests/CertificadoFixture.h"
#include "testkit/Raised.h"

namespace nftest {
namespace {

using nf::certificados::ImprimeCertificadoSanitarioNebrasco;
using NebrascoTest = CertificadoTest;

// Prints seeded orders through the Nebrasco certificate and checks how items, filler rows,
// observation and totals share the pages. Pedido seeds an order, Preenche fills the form, the
// routine prints, and Em reads back a cell by page, row and column. The same run is also checked
// for its effect on the database, through the stamps that Carimbo and Carimbados read and the
// blocks that Sql finds in the log.
std::string Repete(int n, char c) { return std::string(static_cast<size_t>(n), c); }
// The expected content of an item row that has no item.
const std::string kX120 = std::string(120, 'x');

TEST_F(NebrascoTest, SeventeenItemsAndAShortObservationFillOnePage) {
  // Seventeen items take rows 16 to 32, which leaves row 33 for the observation.
  Pedido({5001, 17, Repete(100, 'O')});
  Preenche({.numeroDocumento = 400, .campos = {{"edVias", "2"}, {"edit_notas", "NF 3001"}}});
  ImprimeCertificadoSanitarioNebrasco(*form);
  EXPECT_TRUE(testkit::MatchesGolden(Texto(), "nebrasco_dezessete_itens.txt"));
  ASSERT_EQ(form->RDprint1->PageCount(), 1);
  EXPECT_EQ(Em(1, 16, 8).substr(0, 10), "PRODUTO 01");
  EXPECT_EQ(Em(1, 32, 8).substr(0, 10), "PRODUTO 17");
  EXPECT_EQ(Em(1, 33, 8), Repete(100, 'O'));
  // The invoice's issue date when no date is typed.
  EXPECT_EQ(Em(1, 50, 101), Campos(101, {{101, "25"}, {115, "Fevereiro"}, {150, "2026"}}));
}

TEST_F(NebrascoTest, EighteenItemsGoOnASecondPageWithItsOwnTotals) {
  Pedido({5001, 18, Repete(100, 'O')});
  Preenche();
  ImprimeCertificadoSanitarioNebrasco(*form);
  EXPECT_TRUE(testkit::MatchesGolden(Texto(), "nebrasco_dezoito_itens.txt"));
  ASSERT_EQ(form->RDprint1->PageCount(), 2);
  // 100.5 * (1 + ... + 17) = 15376.5
  EXPECT_EQ(Em(1, 35, 80), Campos(80, {{80, "     15.376,500"}, {103, "    153,00"}}));
  EXPECT_EQ(Em(2, 16, 8).substr(0, 10), "PRODUTO 18");
  EXPECT_EQ(Em(2, 17, 8), kX120);
  EXPECT_EQ(Em(2, 32, 8), kX120);
  EXPECT_EQ(Em(2, 33, 8), Repete(100, 'O'));
  // Item 18 alone: 18 * 100.5 = 1809 in weight and 18 in quantity. A running total would show
  // 17.185,500 instead.
  EXPECT_EQ(Em(2, 35, 80), Campos(80, {{80, "      1.809,000"}, {103, "     18,00"}}));
}

TEST_F(NebrascoTest, ThirtyFiveItemsCloseAFullSecondPageAndPrintTheObservationOnAThird) {
  // 35 is 17 on page 1 plus 18 on page 2. There the last item takes row 33, the observation's row,
  // so the observation needs a third page with filler rows and zero totals.
  Pedido({5001, 35, Repete(100, 'O')});
  Preenche();
  ImprimeCertificadoSanitarioNebrasco(*form);
  ASSERT_EQ(form->RDprint1->PageCount(), 3);
  EXPECT_EQ(Em(2, 33, 8).substr(0, 10), "PRODUTO 35");
  EXPECT_EQ(Em(3, 16, 8), kX120);
  EXPECT_EQ(Em(3, 32, 8), kX120);
  EXPECT_EQ(Em(3, 33, 8), Repete(100, 'O'));
  EXPECT_EQ(Em(3, 35, 80), Campos(80, {{80, "          0,000"}, {103, "      0,00"}}));
}

TEST_F(NebrascoTest, InedibleGeometryStartsOnRow19) {
  // Fourteen items fill rows 19 to 32, the same last item row as in the edible geometry.
  Pedido({5001, 14, "", 0});
  Preenche({.campos = {{"edit_data_emissao", "10/01/2026"}, {"CheckBox2", "1"}, {"edtRemetente", "REMETENTE T"},
                       {"edtEstabelecimentoOrigem", "FRIGORIFICO ORIGEM"}}});
  ImprimeCertificadoSanitarioNebrasco(*form);
  EXPECT_TRUE(testkit::MatchesGolden(Texto(), "nebrasco_nao_comestivel.txt"));
  ASSERT_EQ(form->RDprint1->PageCount(), 1);
  EXPECT_EQ(Em(1, 19, 8).substr(0, 10), "PRODUTO 01");
  EXPECT_EQ(Em(1, 32, 8).substr(0, 10), "PRODUTO 14");
  // The typed date wins over the invoice's issue date, and in this geometry it stands on row 49
  // instead of 50.
  EXPECT_EQ(Em(1, 49, 101), Campos(101, {{101, "10"}, {115, "Janeiro"}, {150, "2026"}}));
}

TEST_F(NebrascoTest, NoProductRowShowsTheMessageAndStampsNothing) {
  Pedido({5001, 3, "", -1});
  Preenche();
  // Announced before the call, because the message appears while the routine runs, ahead of the
  // abort.
  dialogs->Expect("Não há produtos para imprimir!", ui::TMsgDlgType::mtError);
  EXPECT_EQ(testkit::Raised<core::EAbort>([&] { ImprimeCertificadoSanitarioNebrasco(*form); }), "Operation aborted");
  EXPECT_TRUE(form->RDprint1->Writes().empty());
  EXPECT_EQ(Carimbados(), 0);
}

TEST_F(NebrascoTest, EveryPrintedRowStampsItsOwnOrderAndProduct) {
  Pedido({5001, 1});
  Pedido({5002, 2, "", 1, 11});
  Preenche({.tipoDocumento = 2, .numeroDocumento = 88});
  ImprimeCertificadoSanitarioNebrasco(*form);
  auto blocos = Sql("UPDATE KORVA_PCP.LOTE_ENTRADA");
  // One printed row of order 5001 and two of 5002 give three blocks.
  ASSERT_EQ(blocos.size(), 3u);
  // Cut at the first FROM, so that only the head of the block with its tag is compared.
  EXPECT_EQ(blocos[0].substr(0, blocos[0].find("\nFROM")),
            "BEGIN\nFOR REG IN (SELECT /*PRG# 6111*/ LE.ID_LOTE_ENTRADA");
  EXPECT_EQ(Carimbo(500101 * 10), "C/88");
  EXPECT_EQ(Carimbo(500201 * 10), "C/88");
  EXPECT_EQ(Carimbo(500202 * 10), "C/88");
  EXPECT_EQ(Carimbo(500101 * 10 + 1), "");  // another plant's SIF
  // The total shows that no lot beyond the three above was stamped.
  EXPECT_EQ(Carimbados(), 3);
  // Two customers and two destinations over two orders: "DIVERSOS".
  EXPECT_TRUE(form->ImprimeDiversos);
  EXPECT_EQ(Em(1, 39, 106), "DIVERSOS");
  EXPECT_EQ(Em(1, 43, 106), "DIVERSOS");
}

}  // namespace
}  // namespace nftest
