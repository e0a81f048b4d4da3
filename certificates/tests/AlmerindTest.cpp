// The Almerind certificates: golden pages of the per-invoice certificate and
// of the manual one, the observation block and its "X" lines, the typed
// texts and the fixed sender's plant, the print date, each invoice's own
// footer and observation, and a block longer than the item area.
#include <gtest/gtest.h>

#include "certificates/LayoutCarga.h"
#include "certificates/layouts/Almerind.h"
#include "certificates/tests/CargaFixture.h"
#include "testkit/ModuleExports.h"

namespace nftest {
namespace {

using nf::certificados::ImprimeCertificadoSanitarioAlmerind;
using nf::certificados::ImprimeCertificadoSanitarioAvulsoAlmerind;

std::string Repete(int n, char c) { return std::string(static_cast<size_t>(n), c); }
const std::string kRegra = Repete(126, '*');
const std::string kX = Repete(126, 'X');

using AlmerindTest = CargaTest;

TEST_F(AlmerindTest, GoldenPages) {
  struct Caso {
    std::vector<NotaCarga> notas;
    std::map<std::string, std::string> campos;
    const char* golden;
    int paginas;
  } casos[] = {
      // The first invoice's block after its last item; the second has no
      // observation: the closing rule under its items.
      {{{.pedido = 5001, .itens = 3, .observacao = "MANTER CONGELADO"},
        {.pedido = 5002, .itens = 2, .cliente = 11, .romaneio = 2}},
       {{"edVias", "3"}, {"AdrockDateTimeEdit3", "06:45"}},
       "almerind_duas_notas.txt",
       2},
      // A block of three lines: nine items and the block a page, then the
      // last two items, the block and "X" lines.
      {{{.pedido = 5003, .itens = 20}}, {{"Memo1", Repete(200, 'O')}}, "almerind_vinte_itens.txt", 3},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.golden);
    std::vector<int64_t> pedidos;
    for (const auto& n : c.notas) {
      Nota(n);
      pedidos.push_back(n.pedido);
    }
    NovoTrabalho2();
    Preenche({.pedidos = pedidos, .campos = Limpos(c.campos)});
    form->QuantidadeItens = 1;
    ImprimeCertificadoSanitarioAlmerind(*form);
    EXPECT_TRUE(testkit::MatchesGolden(Texto2(), c.golden));
    EXPECT_EQ(form->RDprint2->PageCount(), c.paginas);
  }
  // The orders are the host's: the key list is left as the host filled it.
  EXPECT_EQ(Chave0(), (std::vector<int64_t>{5003}));
  EXPECT_EQ(form->Q_RelatorioFrig->SQL.Count(),
            static_cast<int>(
                nf::certificados::LinhasConsultaCarga(nf::certificados::ConsultaCarga::PorNotaObservacao).size()));
  EXPECT_NE(form->Q_RelatorioFrig->SQL.Text().find("COUNT(1) OVER (PARTITION BY NOTAS) QTDE_ITEM_NOTA"),
            std::string::npos);
}

TEST_F(AlmerindTest, ObservationBlockOrClosingRuleAfterTheInvoicesLastItem) {
  struct Caso {
    const char* nome;
    std::string memo, observacao;
    std::vector<std::string> linhas;  // lines 15 to 23 of the page (four items on 11 to 14)
  } casos[] = {
      {"no observation: the rule", "", "", {kRegra, "", "", "", "", "", "", "", ""}},
      {"an order observation of 10: 140 characters, two lines, then X",
       "",
       "ABCDEFGHIJ",
       {kRegra, "Obs:ABCDEFGHIJ" + Repete(112, 'X'), kX, kX, kX, kX, kX, kX, ""}},
      {"memo and order observation", "MEMO", "PEDIDO", {kRegra, "Obs:MEMO   PEDIDO" + Repete(109, 'X'), kX, kX, kX, kX, kX, kX, ""}},
  };
  int64_t pedido = 6000;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Nota({.pedido = ++pedido, .itens = 4, .observacao = c.observacao});
    NovoTrabalho2();
    Preenche({.pedidos = {pedido}, .campos = {{"Memo1", c.memo}}});
    ImprimeCertificadoSanitarioAlmerind(*form);
    ASSERT_EQ(form->RDprint2->PageCount(), 1);
    EXPECT_EQ(Em2(1, 14, 9).substr(0, 10), "PRODUTO 04");
    for (size_t i = 0; i < c.linhas.size(); ++i) EXPECT_EQ(Em2(1, 15 + static_cast<int>(i), 9), c.linhas[i]) << i;
  }
}

TEST_F(AlmerindTest, TypedTextsAndTheFixedSendersPlant) {
  struct Caso {
    const char* nome;
    bool pontalva;
    std::map<std::string, std::string> campos;
    const char* remetente;
    const char* consignatario;
    const char* embarcador;
  } casos[] = {
      {"nothing typed", false, {}, "NEBRASCO ALIMENTOS S/A", "MERCADO SUL", "NEBRASCO ALIMENTOS S/A"},
      {"blanks count as empty", false,
       {{"edit_consignatario", "   "}, {"edit_remetente", "  "}, {"edit_embarcador", " "}},
       "NEBRASCO ALIMENTOS S/A", "MERCADO SUL", "NEBRASCO ALIMENTOS S/A"},
      {"typed texts as typed", false,
       {{"edit_consignatario", " CLIENTE "}, {"edit_remetente", "REMETENTE"}, {"edit_embarcador", "EMBARCADOR"}},
       "REMETENTE", " CLIENTE", "EMBARCADOR"},
      {"the plant's sender and shipper", true, {}, "FRIGORIFICO CORVALHO MATRIZ LTDA", "MERCADO SUL",
       "FRIGORIFICO CORVALHO LTDA"},
      // The plant's texts fill only what the user left empty.
      {"a typed sender is kept", true, {{"edit_remetente", "REMETENTE DIGITADO"}}, "REMETENTE DIGITADO",
       "MERCADO SUL", "FRIGORIFICO CORVALHO LTDA"},
      {"a typed shipper is kept", true, {{"edit_embarcador", "EMBARCADOR DIGITADO"}},
       "FRIGORIFICO CORVALHO MATRIZ LTDA", "MERCADO SUL", "EMBARCADOR DIGITADO"},
  };
  Nota({.pedido = 5001, .itens = 1});
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    fx->Exec("UPDATE KORVA_FIS.EMPRESA SET RAZAO_SOCIAL = :R WHERE CODIGO_EMPRESA = 1",
             {db::Bind{"R", std::string(c.pontalva ? "PONTALVA" : "NEBRASCO ALIMENTOS S/A")}});
    NovoTrabalho2();
    Preenche({.campos = Limpos(c.campos)});
    ImprimeCertificadoSanitarioAlmerind(*form);
    EXPECT_EQ(Em2(1, 26, 86), c.remetente);
    EXPECT_EQ(Em2(1, 27, 86), c.consignatario);
    EXPECT_EQ(Em2(1, 28, 86), c.embarcador);
  }
}

TEST_F(AlmerindTest, PrintDateIsTheTypedDateElseTheServers) {
  Nota({.pedido = 5001, .itens = 1});
  struct Caso {
    const char* data;
    std::string linha34;
    bool servidor;
  } casos[] = {
      {"", Campos(76, {{76, "02"}, {86, "Março"}, {126, "26"}}), true},
      {"10/01/2026", Campos(76, {{76, "10"}, {86, "Janeiro"}, {126, "26"}}), false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.data);
    NovoTrabalho2();
    Preenche({.campos = {{"edit_data_emissao", c.data}}});
    ImprimeCertificadoSanitarioAlmerind(*form);
    EXPECT_EQ(Em2(1, 34, 76), c.linha34);
    EXPECT_EQ(Sql("SYSDATE").size(), c.servidor ? 1u : 0u);
  }
}

// Two invoices of different orders, customers and load lists: the first
// invoice's footer and block are its own, not the second's.
TEST_F(AlmerindTest, EachInvoiceKeepsItsOwnFooterAndObservation) {
  Nota({.pedido = 5001, .itens = 2, .observacao = "OBS UM"});
  Nota({.pedido = 5002, .itens = 1, .cliente = 11, .observacao = "OBS DOIS MAIS LONGA", .romaneio = 2});
  Preenche({.pedidos = {5001, 5002}});
  form->QuantidadeItens = 1;
  ImprimeCertificadoSanitarioAlmerind(*form);
  ASSERT_EQ(form->RDprint2->PageCount(), 2);
  EXPECT_EQ(Em2(1, 14, 9), "Obs:OBS UM" + Repete(116, 'X'));
  EXPECT_EQ(Em2(2, 13, 9), "Obs:OBS DOIS MAIS LONGA" + Repete(103, 'X'));
  EXPECT_EQ(Em2(1, 24, 22), Campos(22, {{22, "3001"}, {52, "0"}, {76, "        301,500"}, {97, "      3,00"},
                                        {116, "0 GRAUS"}}));
  EXPECT_EQ(Em2(1, 27, 86), "MERCADO SUL");
  EXPECT_EQ(Em2(1, 29, 29), Campos(29, {{29, "CARRETA FRIGORIFICA PLACA: ABC1D23"}, {86, "SANTOS - SP"}}));
  EXPECT_EQ(Em2(1, 30, 86), "LAC-77");
  EXPECT_EQ(Em2(2, 24, 22), Campos(22, {{22, "3002"}, {52, "0"}, {76, "        100,500"}, {97, "      1,00"},
                                        {116, "0 GRAUS"}}));
  EXPECT_EQ(Em2(2, 27, 86), "ATACADO NORTE");
  EXPECT_EQ(Em2(2, 29, 29), Campos(29, {{29, "TRUCK BAU PLACA: XYZ9K87"}, {86, "BELEM - PA"}}));
  EXPECT_EQ(Em2(2, 30, 86), "LAC-88");
}

// A block of fourteen lines after two items: ten lines on page 1, whose
// footer stays clear, and the rest on page 2 followed by "X" lines.
TEST_F(AlmerindTest, ABlockLongerThanTheItemAreaGoesOnOnANewPage) {
  Nota({.pedido = 5001, .itens = 2});
  Preenche({.campos = {{"Memo1", Repete(1600, 'L')}}});
  ImprimeCertificadoSanitarioAlmerind(*form);
  ASSERT_EQ(form->RDprint2->PageCount(), 2);
  EXPECT_EQ(Em2(1, 13, 9), kRegra);
  EXPECT_EQ(Em2(1, 14, 9), "Obs:" + Repete(122, 'L'));
  EXPECT_EQ(Em2(1, 22, 9), Repete(126, 'L'));
  EXPECT_EQ(Em2(1, 23, 124), "CONTINUA...");
  EXPECT_EQ(Em2(1, 24, 22), Campos(22, {{22, "3001"}, {52, "0"}, {76, "        301,500"}, {97, "      3,00"},
                                        {116, "0 GRAUS"}}));
  // 130 + 1600 characters: 13 full lines and 92.
  EXPECT_EQ(Em2(2, 13, 9), Repete(126, 'L'));
  EXPECT_EQ(Em2(2, 14, 9), Repete(92, 'L') + Repete(34, 'X'));
  EXPECT_EQ(Em2(2, 15, 9), kX);
  EXPECT_EQ(Em2(2, 22, 9), kX);
  EXPECT_EQ(Em2(2, 23, 9), "");
  EXPECT_EQ(Em2(2, 24, 76), Campos(76, {{76, "          0,000"}, {97, "      0,00"}, {116, "0 GRAUS"}}));
}

// --- the manual certificate -----------------------------------------------------------

std::vector<LinhaAvulsa> ProdutosAvulsos(int n) {
  std::vector<LinhaAvulsa> l;
  for (int i = 1; i <= n; ++i) l.push_back({"PRODUTO AVULSO " + core::FormatFloat("00", i), 50.25 * i, 2.0 * i});
  return l;
}

const std::map<std::string, std::string> kCamposAvulsa = {
    {"Edit2", "MERCADO SUL"},       {"Edit3", "PLACA: ABC1D23"}, {"Edit4", "SANTOS - SP"},
    {"Edit5", "18:30:00"},          {"Edit6", "LAC-77"},         {"Edit8", "4501"},
    {"Edit12", "CAMPO GRANDE - MS"}, {"Edit13", "ALMERIND ALIMENTOS"}, {"Edit14", "S.I.F. 4321"},
    {"Edit15", "ALMERIND EMBARQUES"},
};

TEST_F(AlmerindTest, ManualGoldenPages) {
  struct Caso {
    int itens;
    std::string memo;
    const char* golden;
    int paginas;
  } casos[] = {
      {3, Repete(300, 'O'), "almerind_avulso_tres_itens.txt", 1},
      {13, Repete(200, 'O'), "almerind_avulso_treze_itens.txt", 2},
      // Twelve items, then an observation of sixteen lines over two pages.
      {12, Repete(2000, 'O'), "almerind_avulso_observacao_longa.txt", 3},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.golden);
    auto campos = kCamposAvulsa;
    campos["Memo1"] = c.memo;
    Avulsa(ProdutosAvulsos(c.itens), campos);
    ImprimeCertificadoSanitarioAvulsoAlmerind(*avulsa);
    EXPECT_TRUE(testkit::MatchesGolden(avulsa->RDprint1->Text(), c.golden));
    EXPECT_EQ(avulsa->RDprint1->PageCount(), c.paginas);
    EXPECT_TRUE(avulsa->Q_Certificado_Avulsa->Eof());
  }
  EXPECT_TRUE(fx->LoggedSql().empty());
}

TEST_F(AlmerindTest, ManualItemAreaRuleAndFillLines) {
  struct Caso {
    const char* nome;
    int itens;
    std::string memo;
    int desde;                        // the first line read back
    std::vector<std::string> linhas;  // from column 9
    bool observacaoImpressa;
  } casos[] = {
      {"no items: no rule, twelve X lines", 0, "", 11, {kX, kX, kX, kX, kX, kX, kX, kX, kX, kX, kX, kX, ""}, false},
      // The rule fills the page: the observation is not printed.
      {"eleven items", 11, "OBSERVACAO", 22, {Repete(73, '*'), ""}, false},
      {"one character and 125 X", 1, "A", 12, {Repete(73, '*'), "A" + Repete(125, 'X'), kX}, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    auto campos = kCamposAvulsa;
    campos["Memo1"] = c.memo;
    Avulsa(ProdutosAvulsos(c.itens), campos);
    ImprimeCertificadoSanitarioAvulsoAlmerind(*avulsa);
    ASSERT_EQ(avulsa->RDprint1->PageCount(), 1);
    for (size_t i = 0; i < c.linhas.size(); ++i)
      EXPECT_EQ(EmAvulsa(1, c.desde + static_cast<int>(i), 9), c.linhas[i]) << i;
    if (!c.memo.empty()) {
      EXPECT_EQ(avulsa->RDprint1->Text().find(c.memo + "X") != std::string::npos, c.observacaoImpressa);
    }
  }
}

// Twelve items: the page closes with "CONTINUA..." beside the twelfth item
// and the destination beside the date; thirteen: the items close it without
// either.
TEST_F(AlmerindTest, ManualFooterOfAPageFullOfItems) {
  const std::string data = Campos(76, {{76, "02"}, {86, "Março"}, {126, "26"}});
  struct Caso {
    int itens;
    const char* continua;
    std::string linha34;
  } casos[] = {
      // The month is printed over the destination.
      {12, "CONTINUA...", Campos(76, {{76, "02"}, {84, "SANTOS - SP"}, {86, "Março"}, {126, "26"}})},
      {13, "", data},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.itens);
    Avulsa(ProdutosAvulsos(c.itens), kCamposAvulsa);
    ImprimeCertificadoSanitarioAvulsoAlmerind(*avulsa);
    ASSERT_EQ(avulsa->RDprint1->PageCount(), 2);
    EXPECT_EQ(EmAvulsa(1, 22, 124), c.continua);
    EXPECT_EQ(EmAvulsa(1, 34, 76), c.linha34);
    EXPECT_EQ(EmAvulsa(2, 34, 76), data);
  }
}

// A page of observation lines alone that the observation fills: its
// "CONTINUA..." goes under the item area, not over the last observation
// line (nor on the line of an item of an earlier page).
TEST_F(AlmerindTest, ManualContinuationOfAnObservationPageLeavesTheTextWhole) {
  Avulsa(ProdutosAvulsos(12), {{"Memo1", Repete(2000, 'O')}});
  ImprimeCertificadoSanitarioAvulsoAlmerind(*avulsa);
  ASSERT_EQ(avulsa->RDprint1->PageCount(), 3);
  EXPECT_EQ(EmAvulsa(1, 22, 124), "CONTINUA...");
  EXPECT_EQ(EmAvulsa(2, 22, 9), Repete(126, 'O'));
  EXPECT_EQ(EmAvulsa(2, 23, 124), "CONTINUA...");
  EXPECT_EQ(EmAvulsa(3, 23, 124), "");
}

TEST_F(AlmerindTest, EveryLayoutIsReachedByItsExport) {
  Nota({.pedido = 5001, .itens = 1});
  for (const char* exportacao : {"ex_impressao_certificado_sanitario_corvalho", "ex_impressao_certificado_sanitario_corvalhonorte",
                             "ex_impressao_certificado_sanitario_almerind"}) {
    SCOPED_TRACE(exportacao);
    NovoTrabalho2();
    PreencheSelecao({5001}, {5001});
    host::TF_CertificadoInspecao* variavel = form;
    testkit::modulo::Imprime(exportacao, &variavel);
    EXPECT_NE(Texto2().find("PRODUTO 01"), std::string::npos);
  }
  Avulsa(ProdutosAvulsos(1));
  host::TF_CertificadoInspecaoAvulsa* variavel = avulsa;
  testkit::modulo::Imprime("ex_impressao_certificado_sanitario_avulso_almerind", &variavel);
  EXPECT_NE(avulsa->RDprint1->Text().find("PRODUTO AVULSO 01"), std::string::npos);
}

}  // namespace
}  // namespace nftest
