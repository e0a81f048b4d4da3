// The Pelicor sanitary certificate: golden pages of both pages, the
// observation after the items in pieces filled with "*", "CONTINUA..." on
// pages that go on, the footer's cells and the one stamp over the selection.
#include <gtest/gtest.h>

#include "certificates/layouts/Pelicor.h"
#include "certificates/tests/CertificadoFixture.h"

namespace nftest {
namespace {

using nf::certificados::ImprimeCertificadoSanitarioPelicor;
using PelicorTest = CertificadoTest;

std::string Repete(int n, char c) { return std::string(static_cast<size_t>(n), c); }
const std::string kRegra = std::string(132, '*');

TEST_F(PelicorTest, EdiblePageJoinsTheObservationSourcesAndFillsTheAreaWithRules) {
  Pedido({5001, 3, "CONSERVAR RESFRIADO"});
  Preenche({.tipoDocumento = 0,
            .numeroDocumento = 41,
            .campos = {{"edObsGeral", "MANTER CONGELADO"},
                       {"Memo1", "LOTE A\\nLOTE B"},
                       {"edVias", "2"},
                       {"AdrockDateTimeEdit3", "07:45"}}});
  ImprimeCertificadoSanitarioPelicor(*form);
  EXPECT_TRUE(testkit::MatchesGolden(Texto(), "pelicor_comestivel.txt"));
  ASSERT_EQ(form->RDprint1->PageCount(), 1);
  EXPECT_EQ(Em(1, 15, 4), Campos(4, {{4, "PRODUTO 01"}, {72, "        100,500"}, {92, "     1,00"}, {109, "CAIXAS"}}));
  // The three sources with nothing between them, their lines joined.
  std::string obs = "OBS: MANTER CONGELADOLOTE A LOTE BCONSERVAR RESFRIADO";
  EXPECT_EQ(Em(1, 18, 4), obs + Repete(132 - static_cast<int>(obs.size()), '*'));
  EXPECT_EQ(Em(1, 19, 4), kRegra);
  EXPECT_EQ(Em(1, 24, 4), kRegra);
  // The page quantity with three decimals; the city with its comma, then
  // today's date with a two-digit year.
  EXPECT_EQ(Em(1, 25, 22), Campos(22, {{22, "3001"}, {55, "0"}, {72, "        603,000"}, {92, "    6,000"},
                                       {109, "0 GRAUS"}}));
  EXPECT_EQ(Em(1, 35, 62), Campos(62, {{62, "            CAMPO GRANDE - MS,"}, {94, "02"}, {107, "Março"},
                                       {130, "26"}}));
  EXPECT_EQ(Texto().find("CONTINUA..."), std::string::npos);
  // One stamp over the whole selection, of the company's SIF only.
  EXPECT_EQ(Sql("UPDATE KORVA_PCP.LOTE_ENTRADA").size(), 1u);
  EXPECT_EQ(Carimbo(500101 * 10), "G/41");
  EXPECT_EQ(Carimbo(500103 * 10), "G/41");
  EXPECT_EQ(Carimbo(500101 * 10 + 1), "");
}

// Eleven items and 205 characters: the first piece fills the last row, the
// full page closes with "CONTINUA...", the rest goes on page 2.
TEST_F(PelicorTest, InedibleObservationThatOverflowsTheAreaGoesOnANewPage) {
  Pedido({5001, 11, "", 0});
  Preenche({.campos = {{"edObsGeral", Repete(200, 'A')}}});
  ImprimeCertificadoSanitarioPelicor(*form);
  EXPECT_TRUE(testkit::MatchesGolden(Texto(), "pelicor_nao_comestivel_duas_paginas.txt"));
  ASSERT_EQ(form->RDprint1->PageCount(), 2);
  EXPECT_EQ(Em(1, 12, 4).substr(0, 10), "PRODUTO 01");
  EXPECT_EQ(Em(1, 22, 4).substr(0, 10), "PRODUTO 11");
  EXPECT_EQ(Em(1, 23, 4), "OBS: " + Repete(127, 'A'));
  // 100.5 * (1 + ... + 11) = 6633
  EXPECT_EQ(Em(1, 25, 22), Campos(22, {{22, "3001"}, {55, "0"}, {76, "      6.633,000"}, {96, "   66,000"},
                                       {113, "0 GRAUS"}, {124, "CONTINUA..."}}));
  EXPECT_EQ(Em(2, 12, 4), Repete(73, 'A') + Repete(59, '*'));
  EXPECT_EQ(Em(2, 13, 4), kRegra);
  EXPECT_EQ(Em(2, 23, 4), kRegra);
  EXPECT_EQ(Em(2, 24, 1), "");
  EXPECT_EQ(Em(2, 25, 76), Campos(76, {{76, "          0,000"}, {96, "    0,000"}, {113, "0 GRAUS"}}));
  // The inedible page has no shipment data on the left, no copies, no city.
  EXPECT_EQ(Em(2, 27, 1), Campos(1, {{89, "NEBRASCO ALIMENTOS S/A"}}));
  EXPECT_EQ(Em(2, 35, 1), Campos(1, {{75, "02"}, {103, "Março"}, {121, "26"}}));
}

TEST_F(PelicorTest, LongObservationEndsAfterItsLastPiece) {
  Pedido({5001, 2});
  Preenche({.campos = {{"Memo1", Repete(1500, 'L')}}});
  ImprimeCertificadoSanitarioPelicor(*form);
  EXPECT_TRUE(testkit::MatchesGolden(Texto(), "pelicor_observacao_longa.txt"));
  // "OBS: " and 1500 characters: twelve pieces, eight on page 1, four on page 2.
  ASSERT_EQ(form->RDprint1->PageCount(), 2);
  EXPECT_EQ(Em(1, 17, 4), "OBS: " + Repete(127, 'L'));
  EXPECT_EQ(Em(1, 24, 4), Repete(132, 'L'));
  EXPECT_EQ(Em(1, 25, 124), "CONTINUA...");
  EXPECT_EQ(Em(2, 18, 4), Repete(53, 'L') + Repete(79, '*'));
  EXPECT_EQ(Em(2, 19, 4), kRegra);
  EXPECT_EQ(Em(2, 25, 124), "");
}

TEST_F(PelicorTest, ExactlyTenEdibleItemsFillThePageWithoutRulesOrContinuation) {
  Pedido({5001, 10});
  Preenche();
  ImprimeCertificadoSanitarioPelicor(*form);
  ASSERT_EQ(form->RDprint1->PageCount(), 1);
  EXPECT_EQ(Em(1, 24, 4).substr(0, 10), "PRODUTO 10");
  EXPECT_EQ(Texto().find("CONTINUA..."), std::string::npos);
  EXPECT_EQ(Texto().find("****"), std::string::npos);
}

TEST_F(PelicorTest, FooterCellsFollowTheOverridesTheTransferSwitchAndDiversos) {
  Pedido({5001, 1});
  Pedido({5002, 1, "", 1, 11});
  Preenche({.campos = {{"CheckBox2", "1"},
                       {"edtPontoEmbarque", "PORTO"},
                       {"edtMarca", "MARCA T"},
                       {"edtRemetente", "REMETENTE T"},
                       {"edtEmbarcador", "EMBARCADOR T"},
                       {"edit_notas", "NF 1 A 2"},
                       {"edit_destino", "DESTINO D"},
                       {"edVias", "0"},
                       {"AdrockDateTimeEdit3", "00:00"}}});
  ImprimeCertificadoSanitarioPelicor(*form);
  EXPECT_EQ(Em(1, 25, 22).substr(0, 8), "NF 1 A 2");
  EXPECT_EQ(Em(1, 27, 33), Campos(33, {{33, "PORTO"}, {89, "REMETENTE T"}}));
  // Two customers and two destinations: "DIVERSOS" for the consignee; the
  // typed destination wins.
  EXPECT_EQ(Em(1, 28, 33), Campos(33, {{33, "MARCA T"}, {89, "DIVERSOS"}}));
  // The switch on with an empty origin edit prints the empty text.
  EXPECT_EQ(Em(1, 29, 33), Campos(33, {{89, "EMBARCADOR T"}}));
  EXPECT_EQ(Em(1, 30, 33), Campos(33, {{33, "RODOVIARIO - ABC1D23"}, {89, "DESTINO D"}}));
  // No seal time; copies printed even at 0.
  EXPECT_EQ(Em(1, 31, 1), Campos(1, {{89, "LAC-77"}}));
  EXPECT_EQ(Em(1, 33, 71), "00");
}

TEST_F(PelicorTest, OriginFallsBackToBrandAndSifAndEveryFooterReopensTheSifList) {
  Pedido({5001, 11});
  Preenche({.campos = {{"AdrockDateTimeEdit3", "18:05"}}});
  ImprimeCertificadoSanitarioPelicor(*form);
  ASSERT_EQ(form->RDprint1->PageCount(), 2);
  for (int p = 1; p <= 2; ++p) {
    EXPECT_EQ(Em(p, 29, 33), Campos(33, {{33, "NEBRASCO - S.I.F 1234"}, {89, "NEBRASCO ALIMENTOS S/A"}}));
    EXPECT_EQ(Em(p, 31, 33), Campos(33, {{33, "18:05:00"}, {89, "LAC-77"}}));
  }
  EXPECT_EQ(Sql("CODIGO_SIF SIF").size(), 2u);
}

TEST_F(PelicorTest, HandsTheHeaderValuesAndPageSumsToTheForm) {
  Pedido({5001, 12});
  Preenche({.campos = {{"edit_consignatario", "OUTRO CLIENTE"}}});
  ImprimeCertificadoSanitarioPelicor(*form);
  EXPECT_EQ(form->ConsignatarioImpresso, "MERCADO SUL");
  EXPECT_EQ(form->DestinoImpresso, "SANTOS - SP");
  // Page 2 holds items 11 and 12.
  EXPECT_DOUBLE_EQ(form->Total_Formulario_Qtde, 23);
  EXPECT_DOUBLE_EQ(form->Total_Formulario_Peso, 100.5 * 23);
  EXPECT_TRUE(form->ChecouDiversos);
  EXPECT_EQ(Em(1, 28, 89), "OUTRO CLIENTE");
}

TEST_F(PelicorTest, NoProductShowsTheMessageAndPrintsAndStampsNothing) {
  Pedido({5001, 2, "", -1});
  Preenche();
  dialogs->Expect("Não há produtos para imprimir!", ui::TMsgDlgType::mtError);
  EXPECT_THROW(ImprimeCertificadoSanitarioPelicor(*form), core::EAbort);
  EXPECT_TRUE(form->RDprint1->Writes().empty());
  EXPECT_EQ(Carimbados(), 0);
  auto check = Sql("COMESTIVEL");
  ASSERT_EQ(check.size(), 1u);
  EXPECT_EQ(check[0],
            "SELECT /*PRG#8641*/ DISTINCT NVL(PROD.COMESTIVEL,0) COMESTIVEL\nFROM KORVA_MAT.NOTA_SAIDA NOTA\n"
            ", KORVA_VEN.ITEM_SAIDA_PRODUTO ITEM\n, KORVA_VEN.PRODUTO PROD\n"
            "WHERE NOTA.SEQUENCIAL_NOTA_SAIDA = ITEM.SEQUENCIAL_NOTA_SAIDA\n"
            "AND ITEM.SEQUENCIAL_PRODUTO = PROD.SEQUENCIAL_PRODUTO\n"
            "AND NOTA.SEQUENCIAL_PEDIDO in (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE=0)");
}

// The selection has products but its invoices are not printable: no item,
// no stamp, one page of rules and the footer.
TEST_F(PelicorTest, EmptyItemDatasetPrintsRulesAndTheFooterWithoutStamping) {
  Pedido({5001, 2});
  fx->Exec("UPDATE KORVA_MAT.NOTA_SAIDA SET STATUS = 'C'");
  Preenche({.campos = {{"edSerie", "7"}}});
  ASSERT_TRUE(form->Q_RelatorioFrig->IsEmpty());
  ImprimeCertificadoSanitarioPelicor(*form);
  ASSERT_EQ(form->RDprint1->PageCount(), 1);
  EXPECT_EQ(Em(1, 15, 4), kRegra);
  EXPECT_EQ(Em(1, 24, 4), kRegra);
  EXPECT_EQ(Em(1, 25, 22), Campos(22, {{55, "7"}, {72, "          0,000"}, {92, "    0,000"}, {109, "0 GRAUS"}}));
  EXPECT_TRUE(Sql("UPDATE KORVA_PCP.LOTE_ENTRADA").empty());
}

}  // namespace
}  // namespace nftest
