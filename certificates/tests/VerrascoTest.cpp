// The Verrasco sanitary certificate: golden pages, "FINALIZADO   " and
// "CONTINUA..." beside the last item, the closing rule, the three pieces,
// the shift under METODO_C, and the page sums the form's footer reads.
#include <gtest/gtest.h>

#include "certificates/layouts/Verrasco.h"
#include "certificates/tests/CertificadoFixture.h"

namespace nftest {
namespace {

using nf::certificados::ImprimeCertificadoSanitarioVerrasco;
using VerrascoCertificadoTest = CertificadoTest;

std::string Repete(int n, char c) { return std::string(static_cast<size_t>(n), c); }

TEST_F(VerrascoCertificadoTest, NineItemsAndNoObservationOnOnePage) {
  Pedido({5001, 9});
  Preenche({.tipoDocumento = 0, .numeroDocumento = 12, .campos = {{"edVias", "2"}}});
  ImprimeCertificadoSanitarioVerrasco(*form);
  EXPECT_TRUE(testkit::MatchesGolden(Texto(), "verrasco_nove_itens.txt"));
  ASSERT_EQ(form->RDprint1->PageCount(), 1);
  EXPECT_EQ(Em(1, 12, 20), Campos(20, {{20, "PRODUTO 01"}, {98, "        100,500"}, {117, "        1,00"}, {137, "CAIXAS"}}));
  EXPECT_EQ(Em(1, 21, 15), Repete(89, '*'));
  EXPECT_EQ(Texto().find("FINALIZADO"), std::string::npos);
  // One stamp over the selection, tagged.
  auto blocos = Sql("FOR REG IN");
  ASSERT_EQ(blocos.size(), 1u);
  EXPECT_NE(blocos[0].find("\nFOR REG IN (SELECT /*PRG# 6111*/ LE.ID_LOTE_ENTRADA\n"), std::string::npos);
  EXPECT_EQ(Carimbo(500109 * 10), "G/12");
}

// Pages of 10, 10 and 5 items; "FINALIZADO   " beside the 25th; a text of
// 253 characters gives three pieces, the third of one character.
TEST_F(VerrascoCertificadoTest, TwentyFiveItemsTakeThreePages) {
  Pedido({5001, 25});
  Preenche({.campos = {{"Memo1", Repete(253, 'V')}}});
  ImprimeCertificadoSanitarioVerrasco(*form);
  EXPECT_TRUE(testkit::MatchesGolden(Texto(), "verrasco_vinte_e_cinco_itens.txt"));
  ASSERT_EQ(form->RDprint1->PageCount(), 3);
  for (int p = 1; p <= 2; ++p) EXPECT_EQ(Em(p, 21, 140), "CONTINUA...") << "page " << p;
  EXPECT_EQ(Em(3, 16, 20).substr(0, 10), "PRODUTO 25");
  EXPECT_EQ(Em(3, 16, 140), "FINALIZADO");
  EXPECT_EQ(Em(3, 17, 15), Repete(89, '*'));
  EXPECT_EQ(Em(3, 18, 15), Repete(126, 'V'));
  EXPECT_EQ(Em(3, 19, 15), Repete(126, 'V'));
  EXPECT_EQ(Em(3, 20, 15), "V");
  EXPECT_EQ(Em(3, 21, 15), "");
}

TEST_F(VerrascoCertificadoTest, TenItemsCloseThePageBeforeTheObservationAndDropTextPast378) {
  struct Caso {
    const char* memo;
    int paginas;
  } casos[] = {{"", 1}, {"X", 2}};
  int64_t pedido = 6000;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.memo);
    Pedido({++pedido, 10});
    NovoTrabalho();
    Preenche({.pedidos = {pedido}, .campos = {{"Memo1", c.memo}}});
    ImprimeCertificadoSanitarioVerrasco(*form);
    ASSERT_EQ(form->RDprint1->PageCount(), c.paginas);
    if (c.paginas == 1) {
      EXPECT_EQ(Em(1, 21, 140), "FINALIZADO");
      EXPECT_EQ(Texto().find("****"), std::string::npos);
    } else {
      EXPECT_EQ(Em(1, 21, 140), "CONTINUA...");
      // No rule on a page that has nothing on it.
      EXPECT_EQ(Em(2, 12, 15), "X");
    }
  }
  Pedido({++pedido, 1});
  NovoTrabalho();
  Preenche({.pedidos = {pedido}, .campos = {{"Memo1", Repete(400, 'L')}}});
  ImprimeCertificadoSanitarioVerrasco(*form);
  EXPECT_EQ(Em(1, 14, 15), Repete(126, 'L'));
  EXPECT_EQ(Em(1, 16, 15), Repete(126, 'L'));
  EXPECT_EQ(Em(1, 17, 15), "");
}

// Under METODO_C every column moves ten to the left and the footer prints
// the page sums the body handed over: a page without items shows 0.
TEST_F(VerrascoCertificadoTest, MetodoCShiftsTheColumnsAndAPageWithoutItemsHasNoTotals) {
  UsaMetodoC();
  Pedido({5001, 10});
  Preenche({.campos = {{"Memo1", "OBSERVACAO"}}});
  ImprimeCertificadoSanitarioVerrasco(*form);
  ASSERT_EQ(form->RDprint1->PageCount(), 2);
  EXPECT_EQ(Em(1, 12, 10).substr(0, 10), "PRODUTO 01");
  EXPECT_EQ(Em(1, 21, 130), "CONTINUA...");
  EXPECT_EQ(Em(1, 22, 80), Campos(80, {{80, "Totais"}, {88, "      5.527,500"}, {107, "       55,00"}}));
  EXPECT_EQ(Em(2, 12, 5), "OBSERVACAO");
  EXPECT_EQ(Em(2, 22, 80), Campos(80, {{80, "Totais"}, {88, "          0,000"}, {107, "        0,00"}}));
  EXPECT_DOUBLE_EQ(form->Soma_Peso, 0);
  EXPECT_EQ(form->Primeiro_Consignatario, "MERCADO SUL");
  EXPECT_EQ(form->Primeiro_Destino, "SANTOS - SP");
}

}  // namespace
}  // namespace nftest
