// The Verrasco transit permit: golden pages, the closing rule, the memo's
// lines with their label, and the footer routine the company's parameters
// choose.
#include <gtest/gtest.h>

#include "certificates/tests/CertificadoFixture.h"
#include "permits/Verrasco.h"

namespace nftest {
namespace {

using nf::guias::ImprimeGuiaTransitoVerrasco;
using VerrascoGuiaTest = CertificadoTest;

TEST_F(VerrascoGuiaTest, FiveItemsAndTheRuleOnOnePage) {
  Pedido({5001, 5});
  Preenche({.numeroDocumento = 3, .campos = {{"edit_consignatario", "  CLIENTE DIGITADO"}}});
  ImprimeGuiaTransitoVerrasco(*form);
  EXPECT_TRUE(testkit::MatchesGolden(Texto(), "verrasco_cinco_itens.txt"));
  ASSERT_EQ(form->RDprint1->PageCount(), 1);
  EXPECT_EQ(Em(1, 13, 10), Campos(10, {{10, "PRODUTO 01"}, {71, "        100,500"}, {92, "     1,00"}, {108, "CAIXAS"}}));
  EXPECT_EQ(Em(1, 18, 8), std::string(73, '*'));
  EXPECT_EQ(form->Primeiro_Consignatario, "  CLIENTE DIGITADO");
  auto blocos = Sql("FOR REG IN");
  ASSERT_EQ(blocos.size(), 1u);
  EXPECT_NE(blocos[0].find("\nFOR REG IN (SELECT LE.ID_LOTE_ENTRADA\n"), std::string::npos);
  EXPECT_EQ(Carimbo(500105 * 10), "C/3");
}

// Nine items fill the area: the memo's lines go on a new page, without a
// rule, the label beside the first.
TEST_F(VerrascoGuiaTest, MemoLinesOnANewPageWithTheLabelOnItsFirstRow) {
  Pedido({5001, 9});
  Preenche({.campos = {{"Memo1", "PRIMEIRA LINHA\\nSEGUNDA LINHA"}}});
  ImprimeGuiaTransitoVerrasco(*form);
  EXPECT_TRUE(testkit::MatchesGolden(Texto(), "verrasco_memo_duas_paginas.txt"));
  ASSERT_EQ(form->RDprint1->PageCount(), 2);
  EXPECT_EQ(Em(1, 21, 10).substr(0, 10), "PRODUTO 09");
  EXPECT_EQ(Texto().find("CONTINUA"), std::string::npos);
  EXPECT_EQ(Em(2, 13, 6), "OBS : PRIMEIRA LINHA");
  EXPECT_EQ(Em(2, 14, 6), "      SEGUNDA LINHA");
  EXPECT_EQ(Texto().find("****"), std::string::npos);
}

TEST_F(VerrascoGuiaTest, MemoLinesGoingOnRepeatTheLabel) {
  Pedido({5001, 5});
  Preenche({.campos = {{"Memo1", "L1\\nL2\\nL3\\nL4\\nL5"}}});
  ImprimeGuiaTransitoVerrasco(*form);
  ASSERT_EQ(form->RDprint1->PageCount(), 2);
  EXPECT_EQ(Em(1, 18, 8), std::string(73, '*'));
  EXPECT_EQ(Em(1, 19, 6), "OBS : L1");
  EXPECT_EQ(Em(1, 21, 6), "      L3");
  EXPECT_EQ(Em(2, 13, 6), "OBS : L4");
  EXPECT_EQ(Em(2, 14, 6), "      L5");
}

TEST_F(VerrascoGuiaTest, CompanyParametersChooseTheFooterRoutine) {
  struct Caso {
    int dados, frete;
    bool dadosCertificado;
  } casos[] = {{0, 0, false}, {1, 1, false}, {1, 0, true}};
  Pedido({5001, 1});
  for (const auto& c : casos) {
    SCOPED_TRACE(c.dados * 10 + c.frete);
    fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET IMPRIME_DADOS_CERTIFICADO = :D, SOMA_FRETE_NOTA = :F",
             {db::Bind{"D", c.dados}, db::Bind{"F", c.frete}});
    NovoTrabalho();
    Preenche();
    ImprimeGuiaTransitoVerrasco(*form);
    if (c.dadosCertificado) {
      // The certificate-data footer: the fixed brand and the seal with the SIF.
      EXPECT_EQ(Em(1, 26, 31).substr(0, 8), "VERRASCO");
      EXPECT_EQ(Em(1, 31, 96), "LAC-77 / S.I.F 1234");
    } else {
      EXPECT_EQ(Em(1, 27, 28).substr(0, 8), "NEBRASCO");
      EXPECT_EQ(Em(1, 30, 96), "LAC-77");
    }
  }
}

}  // namespace
}  // namespace nftest
