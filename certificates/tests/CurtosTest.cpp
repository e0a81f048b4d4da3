// The short certificates of Ostrevo, Dolvane and Fenzaro: golden pages, the
// validity line and where "CONTINUA..." goes, the observation's sources, the
// cut consignee, and the one stamp over the selection.
#include <gtest/gtest.h>

#include "certificates/layouts/Curtos.h"
#include "certificates/tests/CertificadoFixture.h"

namespace nftest {
namespace {

using nf::certificados::ImprimeCertificadoSanitarioDolvane;
using nf::certificados::ImprimeCertificadoSanitarioFenzaro;
using nf::certificados::ImprimeCertificadoSanitarioOstrevo;
using CurtoTest = CertificadoTest;
using Rotina = void (*)(host::TF_CertificadoInspecao&);

// Pass n as zero or more: a negative count turns into a huge size_t and the string constructor
// throws.
std::string Repete(int n, char c) { return std::string(static_cast<size_t>(n), c); }

TEST_F(CurtoTest, GoldenPages) {
  struct Caso {
    Rotina rotina;
    int itens;
    std::map<std::string, std::string> campos;
    const char* golden;
    int paginas;
  } casos[] = {
      {ImprimeCertificadoSanitarioOstrevo, 3, {{"Memo1", "MANTER CONGELADO"}}, "ostrevo_uma_pagina.txt", 1},
      {ImprimeCertificadoSanitarioOstrevo, 22, {{"Memo1", Repete(200, 'M')}}, "ostrevo_varias_paginas.txt", 2},
      {ImprimeCertificadoSanitarioDolvane, 3, {{"edObsGeral", "ABC"}, {"Memo1", "DEF"}}, "dolvane_uma_pagina.txt", 1},
      {ImprimeCertificadoSanitarioDolvane, 11, {{"edObsGeral", Repete(300, 'A')}}, "dolvane_varias_paginas.txt", 2},
      {ImprimeCertificadoSanitarioFenzaro, 2, {{"edVias", "3"}}, "fenzaro_uma_pagina.txt", 1},
      {ImprimeCertificadoSanitarioFenzaro, 11, {{"Memo1", Repete(300, 'F')}}, "fenzaro_varias_paginas.txt", 2},
  };
  // Each case gets an order of its own, and the keys follow from it. Order 6001 has product 600101
  // as its first item and lot 6001010 under that product, so no case sees the validity text or
  // stamp of another.
  int64_t pedido = 6000;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.golden);
    Pedido({++pedido, c.itens});
    // Only the first item's product gets the validity text; this update leaves the order's other
    // products as they were.
    fx->Exec("UPDATE KORVA_VEN.PRODUTO SET PRODUCAO_VALIDADE = 'FAB 01/02/2026 VAL 01/02/2027' "
             "WHERE SEQUENCIAL_PRODUTO = :P",
             {db::Bind{"P", pedido * 100 + 1}});
    NovoTrabalho();
    // The form keeps typed fields between jobs, so both observation fields must be given each
    // time. emplace leaves a value the case already has and only fills the gap: without it the
    // fourth case, which sets edObsGeral alone, would also print the "DEF" of the third.
    auto campos = c.campos;
    campos.emplace("edObsGeral", "");
    campos.emplace("Memo1", "");
    Preenche({.pedidos = {pedido}, .tipoDocumento = 0, .numeroDocumento = 90, .campos = campos});
    c.rotina(*form);
    EXPECT_TRUE(testkit::MatchesGolden(Texto(), c.golden));
    EXPECT_EQ(form->RDprint1->PageCount(), c.paginas);
    // Document type 0 shows as the prefix "G" in the stamp, followed by the document number; type
    // 2 gives "C" in the stamp test below.
    EXPECT_EQ(Carimbo(pedido * 1000 + 10), "G/90");
  }
}

TEST_F(CurtoTest, OstrevoPrintsTheValidityUnderItsItemAndTheObservationAfterTheItems) {
  // Item n has quantity n and weighs 100.5 times n, so the three items add up to 100.5 * 6 = 603,
  // the page weight expected further down.
  Pedido({5001, 3});
  // The blanks around the text are deliberate: the expected line starts at column 7 with "FAB", so
  // the layout has to trim it.
  fx->Exec("UPDATE KORVA_VEN.PRODUTO SET PRODUCAO_VALIDADE = '  FAB 01/02/2026 VAL 01/02/2027 ' "
           "WHERE SEQUENCIAL_PRODUTO = 500101");
  fx->Exec("UPDATE KORVA_VEN.PRODUTO SET PRODUCAO_VALIDADE = :V WHERE SEQUENCIAL_PRODUTO = 500103",
           {db::Bind{"V", Repete(160, 'V')}});
  // The memo holds a backslash and the letter n, two characters and not a line break; the printed
  // observation must show one blank in their place.
  Preenche({.campos = {{"Memo1", "MANTER\\nCONGELADO"}, {"edit_data_emissao", "10/01/2026"}}});
  ImprimeCertificadoSanitarioOstrevo(*form);
  ASSERT_EQ(form->RDprint1->PageCount(), 1);
  EXPECT_EQ(Em(1, 15, 7), Campos(7, {{7, "PRODUTO 01"}, {93, "        100,500"}, {113, "        1,00"}, {130, "CAIXAS"}}));
  std::string validade = "FAB 01/02/2026 VAL 01/02/2027";
  // The text is 29 characters long, so 121 asterisks follow to reach the width of 150.
  EXPECT_EQ(Em(1, 16, 7), validade + Repete(150 - static_cast<int>(validade.size()), '*'));
  EXPECT_EQ(Em(1, 17, 7).substr(0, 10), "PRODUTO 02");
  EXPECT_EQ(Em(1, 18, 7).substr(0, 10), "PRODUTO 03");
  EXPECT_EQ(Em(1, 19, 7), Repete(160, 'V'));  // 150 characters or more: no rule character
  std::string obs = "OBS: MANTER CONGELADO";
  EXPECT_EQ(Em(1, 20, 7), obs + Repete(150 - static_cast<int>(obs.size()), '*'));
  // The rows left under the observation, 21 to 36, are filled with full rules; the first and the
  // last of them are checked.
  EXPECT_EQ(Em(1, 21, 7), Repete(150, '*'));
  EXPECT_EQ(Em(1, 36, 7), Repete(150, '*'));
  // The page weight only; the city of the item row; a four-digit year.
  EXPECT_EQ(Em(1, 38, 93), Campos(93, {{93, "        603,000"}, {130, "0 GRAUS"}}));
  EXPECT_EQ(Em(1, 51, 67), Campos(67, {{67, "            CAMPO GRANDE"}, {115, "10"}, {124, "Janeiro"}, {152, "2026"}}));
  EXPECT_EQ(Texto().find("CONTINUA..."), std::string::npos);

  // Without CheckBox1 no validity line.
  NovoTrabalho();
  Preenche({.campos = {{"CheckBox1", "0"}}});
  ImprimeCertificadoSanitarioOstrevo(*form);
  EXPECT_EQ(Em(1, 16, 7).substr(0, 10), "PRODUTO 02");
}

// "CONTINUA..." beside the last line printed for an item when the items
// close the page, on row 37 when the observation does.
TEST_F(CurtoTest, OstrevoContinuationRow) {
  // The item area is rows 15 to 36, 22 rows. Eleven items with a validity line each take all 22,
  // so the twelfth goes to page 2; without validity lines it is the 23rd item that does. With
  // exactly 22 items and an observation, only the observation is left over, and the mark moves
  // down to row 37.
  struct Caso {
    int itens;
    bool validade;
    const char* observacao;
    int linha;
  } casos[] = {
      {12, true, "", 36},    // eleven items with their validity lines fill the area
      {23, false, "", 36},   // the 23rd item
      {22, false, "OBS", 37},
  };
  int64_t pedido = 6000;
  for (const auto& c : casos) {
    SCOPED_TRACE(++pedido);
    Pedido({pedido, c.itens});
    // Product keys are the order times 100 plus the item, so for order 6001 this reaches 600101 to
    // 600112. The orders of later cases are not inserted yet and stay without a validity.
    if (c.validade)
      fx->Exec("UPDATE KORVA_VEN.PRODUTO SET PRODUCAO_VALIDADE = 'VAL' WHERE SEQUENCIAL_PRODUTO > :P",
               {db::Bind{"P", pedido * 100}});
    NovoTrabalho();
    Preenche({.pedidos = {pedido}, .campos = {{"Memo1", c.observacao}}});
    ImprimeCertificadoSanitarioOstrevo(*form);
    ASSERT_EQ(form->RDprint1->PageCount(), 2);
    // Over the validity line's rule where there is one.
    EXPECT_EQ(Em(1, c.linha, 135).substr(0, 11), "CONTINUA...");
    // A form feed parts the pages in the text, so this looks for the mark from page 2 on. It
    // depends on the page count asserted above: with no form feed the search would find nothing
    // and pass.
    EXPECT_EQ(Texto().find("CONTINUA...", Texto().find('\f')), std::string::npos);
  }
}

TEST_F(CurtoTest, OstrevoOriginFromTheDatasetOnlyUnderMetodoC) {
  Pedido({5001, 1});
  Preenche();
  ImprimeCertificadoSanitarioOstrevo(*form);
  // Reading from column 1 shows that the origin's place at column 35 is blank, not just that the
  // sender is there.
  EXPECT_EQ(Em(1, 43, 1), Campos(1, {{95, "NEBRASCO ALIMENTOS S/A"}}));
  UsaMetodoC();
  NovoTrabalho();
  Preenche();
  ImprimeCertificadoSanitarioOstrevo(*form);
  EXPECT_EQ(Em(1, 43, 35), Campos(35, {{35, "NEBRASCO - S.I.F 1234"}, {95, "NEBRASCO ALIMENTOS S/A"}}));
}

TEST_F(CurtoTest, DolvaneBreaksAfterTenItemsAndChecksItsProducts) {
  // Ten items fill rows 14 to 23, so the eleventh starts again at row 14 of page 2.
  Pedido({5001, 11});
  Preenche({.campos = {{"edit_data_emissao", "10/01/2026"}, {"AdrockDateTimeEdit3", "05:30"}}});
  ImprimeCertificadoSanitarioDolvane(*form);
  ASSERT_EQ(form->RDprint1->PageCount(), 2);
  EXPECT_EQ(Em(1, 23, 5).substr(0, 10), "PRODUTO 10");
  // 100.5 * 55 = 5527.5; quantity 55 with three decimals.
  EXPECT_EQ(Em(1, 24, 20), Campos(20, {{20, "3001"}, {54, "0"}, {78, "      5.527,500"}, {95, "   55,000"},
                                       {111, "0 GRAUS"}}));
  // Here the mark stands on row 25, below the totals of row 24.
  EXPECT_EQ(Em(1, 25, 125), "CONTINUA...");
  EXPECT_EQ(Em(1, 29, 25), Campos(25, {{25, "RODOVIARIO - ABC1D23"}, {92, "SANTOS - SP"}}));
  EXPECT_EQ(Em(1, 30, 29), Campos(29, {{29, "05:30:00"}, {93, "LAC-77"}}));
  EXPECT_EQ(Em(1, 33, 95), Campos(95, {{95, "10"}, {105, "Janeiro"}, {134, "26"}}));
  EXPECT_EQ(Em(2, 14, 5).substr(0, 10), "PRODUTO 11");
  EXPECT_EQ(Em(2, 15, 5), Repete(132, '*'));
  EXPECT_EQ(Em(2, 25, 125), "");
  // The check must run once for the job, although two pages are printed. Its text is compared in
  // full, down to the blank before the first line break.
  auto check = Sql("COMESTIVEL");
  ASSERT_EQ(check.size(), 1u);
  EXPECT_EQ(check[0],
            "SELECT /*PRG#8936*/ DISTINCT NVL(PROD.COMESTIVEL, 0) COMESTIVEL \n"
            "  FROM KORVA_MAT.NOTA_SAIDA         NOTA,\n"
            "       KORVA_VEN.ITEM_SAIDA_PRODUTO ITEM,\n"
            "       KORVA_VEN.PRODUTO            PROD\n"
            " WHERE NOTA.SEQUENCIAL_NOTA_SAIDA = ITEM.SEQUENCIAL_NOTA_SAIDA\n"
            "   AND ITEM.SEQUENCIAL_PRODUTO = PROD.SEQUENCIAL_PRODUTO\n"
            "   AND NOTA.SEQUENCIAL_PEDIDO in (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE=0)");
}

TEST_F(CurtoTest, DolvaneAndFenzaroJoinTheObservationSourcesWithBlanks) {
  struct Caso {
    Rotina rotina;
    int linha, coluna;
  } casos[] = {
      {ImprimeCertificadoSanitarioDolvane, 15, 5},
      {ImprimeCertificadoSanitarioFenzaro, 13, 7},
  };
  // "GHI" comes from the order itself and is the third source, after the two typed fields. The 16
  // characters compared below are exactly "OBS: ABC DEF GHI"; what follows them on the row is left
  // out.
  Pedido({5001, 1, "GHI"});
  for (const auto& c : casos) {
    NovoTrabalho();
    Preenche({.campos = {{"edObsGeral", "ABC"}, {"Memo1", "DEF"}}});
    c.rotina(*form);
    EXPECT_EQ(Em(1, c.linha, c.coluna).substr(0, 16), "OBS: ABC DEF GHI");
  }
}

TEST_F(CurtoTest, FenzaroCutsTheConsigneeTo34OnThePageAndOnTheForm) {
  Pedido({5001, 1});
  Preenche({.campos = {{"edit_consignatario", "CONSIGNATARIO INFORMADO PELO USUARIO COM NOME LONGO"}}});
  ImprimeCertificadoSanitarioFenzaro(*form);
  EXPECT_EQ(Em(1, 27, 89), "CONSIGNATARIO INFORMADO PELO USUAR");
  // The routine writes the cut name back to the form, so whatever reads this field after printing
  // gets the 34 characters too.
  EXPECT_EQ(form->Primeiro_Consignatario, "CONSIGNATARIO INFORMADO PELO USUAR");
}

TEST_F(CurtoTest, ProductsCheckStopsDolvaneAndFenzaroButOstrevoHasNone) {
  // With -1 as the fourth value the order counts as having no product to print, although it does
  // have an item.
  Pedido({5001, 1, "", -1});
  for (Rotina r : {ImprimeCertificadoSanitarioDolvane, ImprimeCertificadoSanitarioFenzaro}) {
    NovoTrabalho();
    Preenche();
    // The dialog must be announced before the routine runs, because the message appears during the
    // call and EAbort then ends it.
    dialogs->Expect("Não há produtos para imprimir!", ui::TMsgDlgType::mtError);
    EXPECT_THROW(r(*form), core::EAbort);
    EXPECT_TRUE(form->RDprint1->Writes().empty());
  }
  // A new job comes first, so that the check statements of the two runs above are not taken for
  // Ostrevo's. Having no check, Ostrevo goes on and prints a page without items.
  NovoTrabalho();
  Preenche();
  ImprimeCertificadoSanitarioOstrevo(*form);
  EXPECT_TRUE(Sql("COMESTIVEL").empty());
  EXPECT_EQ(form->RDprint1->PageCount(), 1);
  EXPECT_EQ(Carimbados(), 0);  // the item dataset is empty
}

TEST_F(CurtoTest, OneStampOverTheWholeSelection) {
  struct Caso {
    Rotina rotina;
    const char* select;
  } casos[] = {
      {ImprimeCertificadoSanitarioOstrevo, "FOR REG IN (SELECT /*PRG# 6111*/ LE.ID_LOTE_ENTRADA"},
      {ImprimeCertificadoSanitarioDolvane, "FOR REG IN (SELECT LE.ID_LOTE_ENTRADA"},
      {ImprimeCertificadoSanitarioFenzaro, "FOR REG IN (SELECT LE.ID_LOTE_ENTRADA"},
  };
  Pedido({5001, 2});
  Pedido({5002, 1});
  // The number rises with each layout, giving C/1, C/2 and C/3 on the same three lots. A stamp
  // left by the layout before can therefore not satisfy the next case.
  int numero = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.select);
    NovoTrabalho();
    Preenche({.tipoDocumento = 2, .numeroDocumento = ++numero});
    c.rotina(*form);
    auto blocos = Sql("FOR REG IN");
    ASSERT_EQ(blocos.size(), 1u);
    // The line breaks on both sides make the select match as a whole line, which tells Ostrevo's
    // tagged text from the plain one of the other two.
    EXPECT_NE(blocos[0].find(std::string("\n") + c.select + "\n"), std::string::npos);
    EXPECT_NE(blocos[0].find("chave = 0))"), std::string::npos);
    // A lot key is the product key times 10: 5001010 and 5001020 for the first order, 5002010 for
    // the second. One block has to reach both orders.
    for (int64_t lote : {500101 * 10, 500102 * 10, 500201 * 10})
      EXPECT_EQ(Carimbo(lote), "C/" + std::to_string(numero));
    EXPECT_EQ(Carimbo(500101 * 10 + 1), "");
  }
}

}  // namespace
}  // namespace nftest
