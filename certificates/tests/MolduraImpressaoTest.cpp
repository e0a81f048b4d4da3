// The print frame: number formats, the edible check over the selection, and
// the lot stamp over the selection, in the host's transaction.
#include <gtest/gtest.h>

#include "certificates/MolduraImpressao.h"
#include "certificates/RotinasFormulario.h"
#include "certificates/tests/CertificadoFixture.h"

namespace nftest {
namespace {

using namespace nf::certificados;
using MolduraTest = CertificadoTest;

// Pins the pieces the certificate layouts share: the text of a cell, the lot stamp and the small
// queries a layout branches on. The format cases need no database, while the stamp and edible
// cases seed orders with Pedido, fill the form with Preenche and then call one routine. Results
// are read back as a lot's stamp through Carimbo or as logged statement text through Sql, so both
// the effect and the SQL are held.
TEST(Formatos, WeightsAndQuantitiesRightAlignedWithoutCutting) {
  // The width is a minimum that includes the padding: 1.234,500 has 9 characters, so FormataPeso
  // puts 6 blanks before it to reach 15. FormataQuantidade takes its width from the caller and
  // rounds to two decimals, so 1234.567 becomes 1.234,57.
  struct Caso {
    std::string texto, esperado;
  } casos[] = {
      {FormataPeso(1234.5), "      1.234,500"},
      {FormataPeso(0), "          0,000"},
      {FormataPeso(1234567890123.5), "1.234.567.890.123,500"},  // longer than 15: whole
      {FormataQuantidade(12, 9), "    12,00"},
      {FormataQuantidade(1234.567, 10), "  1.234,57"},
      {FormataVias(3), "03"},
  };
  for (const auto& c : casos) EXPECT_EQ(c.texto, c.esperado);
}

TEST_F(MolduraTest, SelectionStampMarksEveryOrderUnderKeyZeroOfTheCompanysSifOnly) {
  Pedido({5001, 2});
  Pedido({5002, 1});
  Pedido({5003, 1});
  Preenche({.pedidos = {5001, 5002}});
  CarimbaLotes(EscopoCarimbo::Selecao, {"/*PRG# 9999*/", ""}, "C", 15);
  // Order 5001 has products 500101 and 500102; a product's lots are its number times 10 and that
  // plus 1, the second with another SIF.
  EXPECT_EQ(Carimbo(500101 * 10), "C/15");
  EXPECT_EQ(Carimbo(500102 * 10), "C/15");
  EXPECT_EQ(Carimbo(500201 * 10), "C/15");
  EXPECT_EQ(Carimbo(500101 * 10 + 1), "");
  EXPECT_EQ(Carimbo(500301 * 10), "");  // not selected
  // Both orders go through one block that reads the selection from clausula_in, not one block for
  // each order.
  auto bloco = Sql("LOTE_ENTRADA LE");
  ASSERT_EQ(bloco.size(), 1u);
  EXPECT_NE(bloco[0].find("FOR REG IN (SELECT /*PRG# 9999*/ LE.ID_LOTE_ENTRADA\n"), std::string::npos);
  EXPECT_NE(bloco[0].find("\nAND IP.SEQUENCIAL_PEDIDO IN (select numero from korva.clausula_in where chave = 0))\nLOOP\n"),
            std::string::npos);
}

TEST_F(MolduraTest, StampCommitsNothingOfItsOwn) {
  Pedido({5001, 1});
  Preenche();
  db::TDatabase& banco = nf::DataModule_Library->Database1;
  // The test plays the host and opens the transaction itself. A commit inside CarimbaLotes would
  // let G/3 survive the Rollback.
  banco.StartTransaction();
  CarimbaLotes(EscopoCarimbo::PedidoProduto, {}, "G", 3, 5001, 500101);
  EXPECT_EQ(Carimbo(500101 * 10), "G/3");
  banco.Rollback();
  EXPECT_EQ(Carimbo(500101 * 10), "");
}

TEST_F(MolduraTest, EdibleCheckOverTheSelectionDecidesByTheFirstRow) {
  struct Caso {
    int comestivel;
    bool esperado;
  } casos[] = {{1, true}, {0, false}};
  for (const auto& c : casos) {
    // Order 5001 is seeded again in each round, so the rows of the round before must go first.
    fx->Exec("DELETE KORVA_VEN.PRODUTO");
    fx->Exec("DELETE KORVA_VEN.ITEM_SAIDA_PRODUTO");
    fx->Exec("DELETE KORVA_MAT.NOTA_SAIDA");
    fx->Exec("DELETE KORVA_VEN.PEDIDO");
    fx->Exec("DELETE KORVA_VEN.ITEM_PEDIDO");
    fx->Exec("DELETE KORVA_VEN.ITEM_PEDIDO_LOTE");
    fx->Exec("DELETE KORVA_PCP.LOTE_ENTRADA");
    Pedido({5001, 1, "", c.comestivel});
    Preenche();
    EXPECT_EQ(VerificaComestivel(*form, LinhasVerificacaoComestivel(EstiloComestivel::Simples,
                                                                    EscopoComestivel::Selecao, "/*PRG#8641*/")),
              c.esperado);
  }
  auto sql = Sql("COMESTIVEL");
  ASSERT_EQ(sql.size(), 1u);
  // Compared whole, so the tag's place and the line breaks count too. NVL makes a null COMESTIVEL
  // read as 0.
  EXPECT_EQ(sql[0],
            "SELECT /*PRG#8641*/ DISTINCT NVL(PROD.COMESTIVEL,0) COMESTIVEL\nFROM KORVA_MAT.NOTA_SAIDA NOTA\n"
            ", KORVA_VEN.ITEM_SAIDA_PRODUTO ITEM\n, KORVA_VEN.PRODUTO PROD\n"
            "WHERE NOTA.SEQUENCIAL_NOTA_SAIDA = ITEM.SEQUENCIAL_NOTA_SAIDA\n"
            "AND ITEM.SEQUENCIAL_PRODUTO = PROD.SEQUENCIAL_PRODUTO\n"
            "AND NOTA.SEQUENCIAL_PEDIDO in (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE=0)");
}

TEST_F(MolduraTest, BillingMethodIsNotCWithoutAConfigurationRowOrWithAnotherMethod) {
  EXPECT_FALSE(MetodoC());
  fx->Exec("INSERT INTO KORVA.CONFIG_KORVA (CALCULO_FATURAMENTO) VALUES (1)");
  EXPECT_FALSE(MetodoC());
}

}  // namespace
}  // namespace nftest
