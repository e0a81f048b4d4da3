// The Corvalho and Almerind transit permits and the manual Almerind permit:
// golden pages (multi-invoice and multi-page runs included), the load-list
// query and the key list they leave behind, the observation under and after
// the items, the fixed sender's plant and the typed texts, each invoice's
// own footer, and the memo the Almerind permit rewrites.
#include <gtest/gtest.h>

#include "certificates/LayoutCarga.h"
#include "certificates/tests/CargaFixture.h"
#include "permits/Almerind.h"
#include "permits/Corvalho.h"
#include "runtime/TextHelpers.h"
#include "testkit/ModuleExports.h"

namespace nftest {
namespace {

using nf::certificados::ConsultaCarga;
using nf::certificados::LinhasConsultaCarga;
using nf::guias::ImprimeGuiaTransitoAlmerind;
using nf::guias::ImprimeGuiaTransitoAvulsoAlmerind;
using nf::guias::ImprimeGuiaTransitoCorvalho;

std::string Repete(int n, char c) { return std::string(static_cast<size_t>(n), c); }
const std::string kRegra = Repete(126, '*');
const std::string kX = Repete(126, 'X');

std::string TextoConsulta(ConsultaCarga consulta) {
  std::string t;
  for (const auto& l : LinhasConsultaCarga(consulta)) t += l + "\r\n";
  return t;
}

using GuiaCargaTest = CargaTest;

// --- Corvalho ------------------------------------------------------------------------

TEST_F(GuiaCargaTest, CorvalhoGoldenPagesAndItsItemQuery) {
  struct Caso {
    std::vector<NotaCarga> notas;
    std::map<std::string, std::string> campos;
    const char* golden;
    int paginas;
  } casos[] = {
      {{{.pedido = 5001, .itens = 5}},
       {{"Memo1", Repete(100, 'O')}, {"edVias", "3"}, {"edit_data_emissao", "10/01/2026"}},
       "guia_corvalho_cinco_itens.txt",
       1},
      // Two orders, two invoices and a product printed with its certificate
      // composition: the text, twice the quantity, half the weight.
      {{{.pedido = 5002, .itens = 9}, {.pedido = 5003, .itens = 7, .cliente = 11}},
       {},
       "guia_corvalho_dezesseis_itens.txt",
       2},
  };
  fx->Exec("INSERT INTO KORVA_VEN.COMPOSICAO_CERTIFICADO (SEQUENCIAL_PRODUTO, DESCRICAO, QUANTIDADE, PERCENTUAL) "
           "VALUES (500302, 'CORTE COMPOSTO', 2, 50)");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.golden);
    std::vector<int64_t> pedidos;
    for (const auto& n : c.notas) {
      Nota(n);
      pedidos.push_back(n.pedido);
    }
    NovoTrabalho2();
    Preenche({.pedidos = pedidos, .campos = Limpos(c.campos)});
    ImprimeGuiaTransitoCorvalho(*form);
    EXPECT_TRUE(testkit::MatchesGolden(Texto2(), c.golden));
    EXPECT_EQ(form->RDprint2->PageCount(), c.paginas);
  }
  EXPECT_EQ(form->Q_RelatorioFrig->SQL.Text(), TextoConsulta(ConsultaCarga::Guia));
  EXPECT_TRUE(form->Q_RelatorioFrig->Active());
  EXPECT_EQ(Chave0(), (std::vector<int64_t>{5002, 5003}));
  EXPECT_TRUE(form->RDprint1->Writes().empty());
  EXPECT_EQ(Carimbados(), 0);
}

// Rows 12 to 26 hold items; an observation of r rows follows the item that
// leaves exactly r rows, and after the items it fills the rest of the area
// (a memo of one character only under an item).
TEST_F(GuiaCargaTest, CorvalhoObservationUnderTheItemsAndAfterThem) {
  const std::string obs = "Obs:" + Repete(100, 'O') + Repete(22, 'X');
  struct Caso {
    const char* nome;
    int itens;
    std::string memo;
    int paginas;
    int desde;  // the first row read back, on the last page
    std::vector<std::string> linhas;
  } casos[] = {
      {"thirteen items: the observation on rows 25 and 26", 13, Repete(100, 'O'), 1, 25, {kRegra, obs}},
      {"fourteen: printed under item 13, again after item 14", 14, Repete(100, 'O'), 2, 12,
       {"PRODUTO 14", kRegra, obs, kX}},
      {"one character under item 13", 13, "C", 1, 25, {kRegra, "Obs:C" + Repete(121, 'X')}},
      {"one character is not printed after the items", 3, "C", 1, 15, {"", ""}},
      {"no memo: the rule of 74", 3, "", 1, 15, {Repete(74, '*'), ""}},
      // Seventeen rows: after the items only, cut at row 26.
      {"longer than the area", 1, Repete(2000, 'L'), 1, 13, {kRegra, "Obs:" + Repete(122, 'L')}},
  };
  int64_t pedido = 6000;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Nota({.pedido = ++pedido, .itens = c.itens});
    NovoTrabalho2();
    Preenche({.pedidos = {pedido}, .campos = {{"Memo1", c.memo}}});
    ImprimeGuiaTransitoCorvalho(*form);
    ASSERT_EQ(form->RDprint2->PageCount(), c.paginas);
    for (size_t i = 0; i < c.linhas.size(); ++i) {
      std::string linha = Em2(c.paginas, c.desde + static_cast<int>(i), 5);
      EXPECT_EQ(c.linhas[i].rfind("PRODUTO", 0) == 0 ? linha.substr(0, 10) : linha, c.linhas[i]) << i;
    }
    EXPECT_EQ(Em2(c.paginas, 27, 18).substr(0, 4), core::IntToStr(3000 + pedido % 1000));
  }
  // The long memo reaches row 26 and no further.
  EXPECT_EQ(Em2(1, 26, 5), Repete(126, 'L'));
  EXPECT_EQ(Em2(1, 27, 5).find('L'), std::string::npos);
}

// The plant that ships as "PONTALVA": company 3's name and the fixed
// shipper fill only what the user left empty; elsewhere a typed text counts
// when it is not blank and prints as typed; the transfer switch prints its
// four edits, even empty.
TEST_F(GuiaCargaTest, CorvalhoSenderShipperConsigneeAndTransferTexts) {
  struct Caso {
    const char* nome;
    bool pontalva;
    std::map<std::string, std::string> campos;
    std::string linha29, linha31, linha32;  // from column 28
  } casos[] = {
      {"nothing typed", false, {},
       Campos(28, {{28, "CAMPO GRANDE - MS"}, {84, "NEBRASCO ALIMENTOS S/A"}}),
       Campos(28, {{28, "CARIMBO OFICIAL"}, {84, "MERCADO SUL"}}),
       Campos(28, {{35, "FRIGORIFICO NEBRASCO - S.I.F 1234"}, {86, "NEBRASCO ALIMENTOS S/A"}})},
      {"typed, blanks ignored", false,
       {{"edit_remetente", "REMETENTE"}, {"edit_embarcador", "   "}, {"edit_consignatario", " CLIENTE"}},
       Campos(28, {{28, "CAMPO GRANDE - MS"}, {84, "REMETENTE"}}),
       Campos(28, {{28, "CARIMBO OFICIAL"}, {84, " CLIENTE"}}),
       Campos(28, {{35, "FRIGORIFICO NEBRASCO - S.I.F 1234"}, {86, "NEBRASCO ALIMENTOS S/A"}})},
      {"the plant", true, {},
       Campos(28, {{28, "CAMPO GRANDE - MS"}, {84, "FRIGORIFICO CORVALHO MATRIZ LTDA"}}),
       Campos(28, {{28, "CARIMBO OFICIAL"}, {84, "MERCADO SUL"}}),
       Campos(28, {{35, "FRIGORIFICO NEBRASCO - S.I.F 1234"}, {86, "FRIGORIFICO CORVALHO LTDA"}})},
      {"the plant with a typed sender", true, {{"edit_remetente", "REMETENTE DIGITADO"}},
       Campos(28, {{28, "CAMPO GRANDE - MS"}, {84, "REMETENTE DIGITADO"}}),
       Campos(28, {{28, "CARIMBO OFICIAL"}, {84, "MERCADO SUL"}}),
       Campos(28, {{35, "FRIGORIFICO NEBRASCO - S.I.F 1234"}, {86, "FRIGORIFICO CORVALHO LTDA"}})},
      {"the plant with a typed shipper", true, {{"edit_embarcador", "EMBARCADOR DIGITADO"}},
       Campos(28, {{28, "CAMPO GRANDE - MS"}, {84, "FRIGORIFICO CORVALHO MATRIZ LTDA"}}),
       Campos(28, {{28, "CARIMBO OFICIAL"}, {84, "MERCADO SUL"}}),
       Campos(28, {{35, "FRIGORIFICO NEBRASCO - S.I.F 1234"}, {86, "EMBARCADOR DIGITADO"}})},
      {"the transfer switch, its edits empty", true, {{"CheckBox2", "1"}, {"edit_remetente", "DIGITADO"}},
       "", Campos(28, {{28, "CARIMBO OFICIAL"}, {84, "MERCADO SUL"}}), ""},
  };
  Nota({.pedido = 5001, .itens = 1});
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    fx->Exec("UPDATE KORVA_FIS.EMPRESA SET RAZAO_SOCIAL = :R WHERE CODIGO_EMPRESA = 1",
             {db::Bind{"R", std::string(c.pontalva ? "PONTALVA" : "NEBRASCO ALIMENTOS S/A")}});
    NovoTrabalho2();
    Preenche({.campos = Limpos(c.campos)});
    ImprimeGuiaTransitoCorvalho(*form);
    EXPECT_EQ(Em2(1, 29, 28), c.linha29);
    EXPECT_EQ(Em2(1, 31, 28), c.linha31);
    EXPECT_EQ(Em2(1, 32, 28), c.linha32);
  }
}

TEST_F(GuiaCargaTest, CorvalhoEmptyQueryPrintsTheObservationAndAnEmptyFooter) {
  Nota({.pedido = 5001, .itens = 2, .situacao = "C"});  // a cancelled invoice
  Preenche({.campos = {{"Memo1", "MEMO"}}});
  form->ChecouDiversos = true;
  form->ImprimeDiversos = true;
  ImprimeGuiaTransitoCorvalho(*form);
  ASSERT_EQ(form->RDprint2->PageCount(), 1);
  EXPECT_EQ(Em2(1, 12, 5), kRegra);
  EXPECT_EQ(Em2(1, 13, 5), "Obs:MEMO" + Repete(118, 'X'));
  EXPECT_EQ(Em2(1, 26, 5), kX);
  EXPECT_EQ(Em2(1, 27, 18), Campos(18, {{58, "0"}, {76, "          0,000"}, {96, "     0,00"}, {122, "0 GRAUS"}}));
  EXPECT_EQ(Em2(1, 32, 35), "S.I.F");
  // "DIVERSOS" two columns right of the destination's column.
  EXPECT_EQ(Em2(1, 34, 84), "  DIVERSOS");
  EXPECT_EQ(Em2(1, 35, 35), Campos(35, {{35, "00:00:00"}, {84, " / S.I.F"}}));
}

// --- Almerind -------------------------------------------------------------------------

TEST_F(GuiaCargaTest, AlmerindThreeInvoicesGoldenPagesKeyListAndItemQuery) {
  Nota({.pedido = 5001, .itens = 2});
  Nota({.pedido = 5002, .itens = 3, .cliente = 11, .romaneio = 2});
  Nota({.pedido = 5003, .itens = 1});
  PreencheSelecao({5001, 5002, 5003}, {5002, 5003, 5001},
                  {{"Memo1", "MANTER CONGELADO"}, {"edVias", "2"}, {"AdrockDateTimeEdit3", "06:45"}});
  form->Memo1->WrapColumns = 60;
  ImprimeGuiaTransitoAlmerind(*form);
  EXPECT_TRUE(testkit::MatchesGolden(Texto2(), "guia_almerind_tres_notas.txt"));
  ASSERT_EQ(form->RDprint2->PageCount(), 3);
  EXPECT_EQ(Chave0(), (std::vector<int64_t>{5002, 5003, 5001}));
  EXPECT_EQ(form->Q_RelatorioFrig->SQL.Text(), TextoConsulta(ConsultaCarga::PorNota));
  // The memo keeps its rewrite: the text, the filler, ten lines.
  EXPECT_EQ(form->Memo1->Text().rfind("MANTER CONGELADO X X X", 0), 0u);
  EXPECT_EQ(form->Memo1->DisplayLines().size(), 10u);
}

// The short footer that ends an invoice carries that invoice's own number,
// totals, consignee, vehicle, destination and seal; the page footer of the
// last one its own.
TEST_F(GuiaCargaTest, AlmerindInvoiceFooterPrintsTheFinishedInvoicesOwnData) {
  Nota({.pedido = 5001, .itens = 2});
  Nota({.pedido = 5002, .itens = 1, .cliente = 11, .romaneio = 2});
  PreencheSelecao({5001, 5002}, {5001, 5002});
  form->QuantidadeItens = 1;
  ImprimeGuiaTransitoAlmerind(*form);
  ASSERT_EQ(form->RDprint2->PageCount(), 2);
  EXPECT_EQ(Em2(1, 24, 22), Campos(22, {{22, "3001"}, {52, "0"}, {76, "        301,500"}, {97, "      3,00"},
                                        {116, "0 GRAUS"}}));
  EXPECT_EQ(Em2(1, 27, 86), "MERCADO SUL");
  EXPECT_EQ(Em2(1, 29, 29), Campos(29, {{29, "CARRETA FRIGORIFICA PLACA: ABC1D23"}, {86, "SANTOS - SP"}}));
  EXPECT_EQ(Em2(1, 30, 86), "LAC-77");
  EXPECT_EQ(Em2(1, 34, 76), Campos(76, {{76, "02"}, {86, "Março"}, {126, "26"}}));
  // The last invoice's page footer.
  EXPECT_EQ(Em2(2, 27, 18), Campos(18, {{18, "3002"}, {58, "0"}, {76, "        100,500"}, {96, "     1,00"},
                                        {122, "0 GRAUS"}}));
  EXPECT_EQ(Em2(2, 31, 28), Campos(28, {{28, "CARIMBO OFICIAL"}, {84, "ATACADO NORTE"}}));
  EXPECT_EQ(Em2(2, 34, 33), Campos(33, {{33, "TRUCK BAU PLACA: XYZ9K87"}, {84, "BELEM - PA"}}));
  EXPECT_EQ(Em2(2, 35, 84), "LAC-88 / S.I.F 4321");
  EXPECT_EQ(Em2(2, 39, 72), Campos(72, {{98, "02"}, {110, "Março"}, {128, "2026"}}));
}

// One observation row per memo line: five pieces of 126 of the rewritten
// text, the other lines' rows left empty; "OBS:" again at the top of a new
// page, which starts at row 24 or when the area is already past it.
TEST_F(GuiaCargaTest, AlmerindObservationRowsAndTheirPageBreak) {
  const std::string texto = "MANTER CONGELADO" + nf::ReplicaTexto(" X", 2016);
  struct Caso {
    const char* nome;
    int itens;
    int paginas;
    int primeiraLinha;  // of the observation, on page `paginaObservacao`
    int paginaObservacao;
  } casos[] = {
      {"five items: rows 18 to 23, then 12 to 15", 5, 2, 18, 1},
      // Fourteen items and the rule reach row 26: the observation starts a
      // page rather than run into the footer.
      {"fourteen items", 14, 2, 12, 2},
  };
  int64_t pedido = 6000;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Nota({.pedido = ++pedido, .itens = c.itens});
    NovoTrabalho2();
    PreencheSelecao({pedido}, {pedido}, {{"Memo1", "MANTER CONGELADO"}});
    form->Memo1->WrapColumns = 100;
    ImprimeGuiaTransitoAlmerind(*form);
    ASSERT_EQ(form->RDprint2->PageCount(), c.paginas);
    const int p = c.paginaObservacao, l = c.primeiraLinha;
    EXPECT_EQ(Em2(p, l, 5), Campos(5, {{5, "OBS:"}, {9, core::Copy(texto, 1, 126)}}));
    for (int i = 1; i < 5; ++i) EXPECT_EQ(Em2(p, l + i, 9), core::Trim(core::Copy(texto, 126 * i + 1, 126)));
    EXPECT_EQ(Em2(p, l + 5, 1), "");
    EXPECT_EQ(Em2(2, 12, 5).substr(0, 4), "OBS:");
  }
  // Fourteen items: nothing of the observation on page 1's footer rows.
  EXPECT_EQ(Em2(1, 26, 5), Repete(74, '*'));
  EXPECT_EQ(Em2(1, 27, 1).find("OBS:"), std::string::npos);
  EXPECT_EQ(Em2(1, 28, 1), "");
}

TEST_F(GuiaCargaTest, AlmerindWithoutMemoOrSelection) {
  Nota({.pedido = 5001, .itens = 2});
  PreencheSelecao({5001}, {5001});
  ImprimeGuiaTransitoAlmerind(*form);
  EXPECT_EQ(Em2(1, 14, 5), Repete(74, '*'));
  EXPECT_EQ(Texto2().find("OBS:"), std::string::npos);
  EXPECT_EQ(form->Memo1->Text(), "");

  NovoTrabalho2();
  PreencheSelecao({5001}, {});
  ImprimeGuiaTransitoAlmerind(*form);
  EXPECT_TRUE(Chave0().empty());
  ASSERT_EQ(form->RDprint2->PageCount(), 1);
  EXPECT_EQ(Em2(1, 12, 1), "");
  EXPECT_EQ(Em2(1, 27, 18), Campos(18, {{58, "0"}, {76, "          0,000"}, {96, "     0,00"}, {122, "0 GRAUS"}}));
}

// --- the manual permit ---------------------------------------------------------------

std::vector<LinhaAvulsa> ProdutosAvulsos(int n) {
  std::vector<LinhaAvulsa> l;
  for (int i = 1; i <= n; ++i) l.push_back({"PRODUTO AVULSO " + core::FormatFloat("00", i), 50.25 * i, 2.0 * i});
  return l;
}

const std::map<std::string, std::string> kCamposAvulsa = {
    {"Edit2", "MERCADO SUL"},        {"Edit3", "PLACA: ABC1D23"},      {"Edit4", "SANTOS - SP"},
    {"Edit5", "18:30"},              {"Edit6", "LAC-77"},              {"Edit7", "3"},
    {"Edit8", "4501"},               {"Edit12", "CAMPO GRANDE - MS"},  {"Edit13", "ALMERIND ALIMENTOS"},
    {"Edit14", "S.I.F. 4321"},       {"Edit15", "ALMERIND EMBARQUES"},
};

TEST_F(GuiaCargaTest, ManualGoldenPages) {
  struct Caso {
    int itens;
    std::string memo;
    const char* golden;
    int paginas;
  } casos[] = {
      {3, "TRANSPORTAR SOB REFRIGERACAO\r\nNAO EMPILHAR", "guia_almerind_avulso_tres_itens.txt", 1},
      // Sixteen items, then an observation of sixteen rows over two pages.
      {16, Repete(2000, 'O'), "guia_almerind_avulso_dezesseis_itens.txt", 3},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.golden);
    auto campos = kCamposAvulsa;
    campos["Memo1"] = c.memo;
    Avulsa(ProdutosAvulsos(c.itens), campos);
    ImprimeGuiaTransitoAvulsoAlmerind(*avulsa);
    EXPECT_TRUE(testkit::MatchesGolden(avulsa->RDprint1->Text(), c.golden));
    EXPECT_EQ(avulsa->RDprint1->PageCount(), c.paginas);
  }
  EXPECT_TRUE(fx->LoggedSql().empty());
}

TEST_F(GuiaCargaTest, ManualItemAreaAndObservationRows) {
  struct Caso {
    const char* nome;
    int itens;
    std::string memo;
    int paginas;
    int desde;  // on the last page
    std::vector<std::string> linhas;
  } casos[] = {
      {"no items: fourteen X rows", 0, "", 1, 12,
       {kX, kX, kX, kX, kX, kX, kX, kX, kX, kX, kX, kX, kX, kX, ""}},
      // The footer and a page break first; no rule on the empty page.
      {"fifteen items and a memo", 15, "MEMO", 2, 12, {"OBS:MEMO" + Repete(118, 'X'), kX}},
      {"fifteen items, no memo", 15, "", 1, 26, {"PRODUTO AVULSO 15"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    auto campos = kCamposAvulsa;
    campos["Memo1"] = c.memo;
    Avulsa(ProdutosAvulsos(c.itens), campos);
    ImprimeGuiaTransitoAvulsoAlmerind(*avulsa);
    ASSERT_EQ(avulsa->RDprint1->PageCount(), c.paginas);
    for (size_t i = 0; i < c.linhas.size(); ++i) {
      std::string linha = EmAvulsa(c.paginas, c.desde + static_cast<int>(i), 5);
      EXPECT_EQ(c.linhas[i].rfind("PRODUTO", 0) == 0 ? linha.substr(0, 17) : linha, c.linhas[i]) << i;
    }
    // Seal time and copies as typed.
    EXPECT_EQ(EmAvulsa(c.paginas, 35, 35), Campos(35, {{35, "18:30"}, {84, "LAC-77 / S.I.F. 4321"}}));
    EXPECT_EQ(EmAvulsa(c.paginas, 37, 74), "3");
  }
}

TEST_F(GuiaCargaTest, EveryPermitIsReachedByItsExport) {
  Nota({.pedido = 5001, .itens = 1});
  for (const char* exportacao : {"ex_impressao_guia_transito_corvalho", "ex_impressao_guia_transito_almerindbeef"}) {
    SCOPED_TRACE(exportacao);
    NovoTrabalho2();
    PreencheSelecao({5001}, {5001});
    host::TF_CertificadoInspecao* variavel = form;
    testkit::modulo::Imprime(exportacao, &variavel);
    EXPECT_NE(Texto2().find("PRODUTO 01"), std::string::npos);
  }
  Avulsa(ProdutosAvulsos(1));
  host::TF_CertificadoInspecaoAvulsa* variavel = avulsa;
  testkit::modulo::Imprime("ex_impressao_guia_transito_avulso_almerind", &variavel);
  EXPECT_NE(avulsa->RDprint1->Text().find("PRODUTO AVULSO 01"), std::string::npos);
}

}  // namespace
}  // namespace nftest
