// The Corvalho certificates: golden pages, the paging of the short page
// (full pages, closing rule, observation pieces), the plant whose sender is
// another company's, and the North plant's orders from the grid, its own
// item query and one certificate per invoice, each with its own footer.
#include <gtest/gtest.h>

#include "certificates/LayoutCarga.h"
#include "certificates/layouts/Corvalho.h"
#include "certificates/tests/CargaFixture.h"

namespace nftest {
namespace {

using nf::certificados::ImprimeCertificadoSanitarioCorvalho;
using nf::certificados::ImprimeCertificadoSanitarioCorvalhoNorte;

std::string Repete(int n, char c) { return std::string(static_cast<size_t>(n), c); }

using CorvalhoTest = CargaTest;

TEST_F(CorvalhoTest, GoldenPages) {
  struct Caso {
    int itens;
    std::map<std::string, std::string> campos;
    const char* golden;
    int paginas;
  } casos[] = {
      {5, {{"Memo1", Repete(200, 'C')}, {"edVias", "3"}, {"AdrockDateTimeEdit3", "06:45"}}, "corvalho_cinco_itens.txt", 1},
      {13, {}, "corvalho_treze_itens.txt", 2},
  };
  int64_t pedido = 6000;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.golden);
    Pedido({++pedido, c.itens});
    NovoTrabalho2();
    Preenche({.pedidos = {pedido}, .campos = Limpos(c.campos)});
    ImprimeCertificadoSanitarioCorvalho(*form);
    EXPECT_TRUE(testkit::MatchesGolden(Texto2(), c.golden));
    EXPECT_EQ(form->RDprint2->PageCount(), c.paginas);
  }
  // Only the second printer; no products check, no stamp.
  EXPECT_TRUE(form->RDprint1->Writes().empty());
  EXPECT_TRUE(Sql("COMESTIVEL").empty());
  EXPECT_EQ(Carimbados(), 0);
}

TEST_F(CorvalhoTest, FullPagesClosingRuleAndObservationPieces) {
  const std::string peca = Repete(126, 'M');
  struct Caso {
    const char* nome;
    int itens;
    std::string memo;
    int paginas;
    // Page and line of "CONTINUA..." (0: none), lines of the last page from
    // the line after the last item on.
    int linhaContinua;
    std::vector<std::string> depoisDosItens;
  } casos[] = {
      {"twelve items, no memo", 12, "", 1, 0, {""}},
      // The page is closed before the observation; no rule on the new page.
      {"twelve items and a memo", 12, "MEMO", 2, 22, {"MEMO", ""}},
      {"four items, 200 characters", 4, Repete(200, 'M'), 1, 0, {Repete(73, '*'), peca, Repete(74, 'M'), ""}},
      {"a one-character memo prints no piece", 4, "M", 1, 0, {Repete(73, '*'), ""}},
      {"three pieces at most", 4, Repete(400, 'M'), 1, 0, {Repete(73, '*'), peca, peca, peca, ""}},
  };
  int64_t pedido = 6000;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Pedido({++pedido, c.itens});
    NovoTrabalho2();
    Preenche({.pedidos = {pedido}, .campos = {{"Memo1", c.memo}}});
    ImprimeCertificadoSanitarioCorvalho(*form);
    ASSERT_EQ(form->RDprint2->PageCount(), c.paginas);
    EXPECT_EQ(Em2(1, 22, 124), c.linhaContinua == 22 ? "CONTINUA..." : "");
    const int ultima = c.paginas;
    const int primeira = c.paginas == 1 ? 11 + c.itens : 11;
    for (size_t i = 0; i < c.depoisDosItens.size(); ++i)
      EXPECT_EQ(Em2(ultima, primeira + static_cast<int>(i), 9), c.depoisDosItens[i]) << i;
    EXPECT_NE(Em2(ultima, 24, 22), "");
  }
}

// Thirteen items: the thirteenth opens page 2 under the first page's footer
// with its totals; page 2's totals hold item 13 alone.
TEST_F(CorvalhoTest, ThirteenItemsCloseTheFirstPageWithItsOwnTotals) {
  Pedido({5001, 13});
  Preenche();
  ImprimeCertificadoSanitarioCorvalho(*form);
  ASSERT_EQ(form->RDprint2->PageCount(), 2);
  EXPECT_EQ(Em2(1, 22, 124), "CONTINUA...");
  EXPECT_EQ(Em2(1, 24, 22), Campos(22, {{22, "3001"}, {52, "0"}, {76, "      7.839,000"}, {97, "     78,00"},
                                        {116, "0 GRAUS"}}));
  EXPECT_EQ(Em2(2, 11, 9),
            Campos(9, {{9, "PRODUTO 13"}, {76, "      1.306,500"}, {97, "     13,00"}, {110, "CAIXAS"}}));
  EXPECT_EQ(Em2(2, 12, 9), Repete(73, '*'));
  EXPECT_EQ(Em2(2, 24, 76), Campos(76, {{76, "      1.306,500"}, {97, "     13,00"}, {116, "0 GRAUS"}}));
}

// The sender and shipper: the company's name, or for the plant that ships as
// "PONTALVA" company 3's name and the fixed shipper; the transfer switch
// prints its two edits in every case, even empty.
TEST_F(CorvalhoTest, SenderAndShipperOfThePontalvaPlantAndTheTransferSwitch) {
  fx->Exec("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (4, 'OUTRA')");
  struct Caso {
    bool pontalva;
    std::map<std::string, std::string> campos;
    const char* remetente;
    const char* embarcador;
  } casos[] = {
      {false, {}, "NEBRASCO ALIMENTOS S/A", "NEBRASCO ALIMENTOS S/A"},
      {true, {}, "FRIGORIFICO CORVALHO MATRIZ LTDA", "FRIGORIFICO CORVALHO LTDA"},
      {true,
       {{"CheckBox2", "1"}, {"edtRemetente", "REMETENTE DA TRANSFERENCIA"}, {"edtEmbarcador", "EMBARCADOR T"}},
       "REMETENTE DA TRANSFERENCIA",
       "EMBARCADOR T"},
      {false, {{"CheckBox2", "1"}}, "", ""},
      // This layout reads no typed sender or shipper.
      {false, {{"edit_remetente", "DIGITADO"}, {"edit_embarcador", "DIGITADO"}}, "NEBRASCO ALIMENTOS S/A",
       "NEBRASCO ALIMENTOS S/A"},
  };
  Pedido({5001, 1});
  for (const auto& c : casos) {
    SCOPED_TRACE(c.remetente);
    NovoTrabalho2();
    Preenche({.campos = Limpos(c.campos)});
    if (c.pontalva) TrocaNosItens("E.RAZAO_SOCIAL REMETENTE", "'PONTALVA' REMETENTE");
    ImprimeCertificadoSanitarioCorvalho(*form);
    EXPECT_EQ(Em2(1, 26, 86), c.remetente);
    EXPECT_EQ(Em2(1, 27, 86), "MERCADO SUL");
    EXPECT_EQ(Em2(1, 28, 86), c.embarcador);
  }
}

TEST_F(CorvalhoTest, DiversosReplacesConsigneeAndDestination) {
  Pedido({5001, 2});
  Preenche();
  form->ChecouDiversos = true;
  form->ImprimeDiversos = true;
  ImprimeCertificadoSanitarioCorvalho(*form);
  EXPECT_EQ(Em2(1, 27, 86), "DIVERSOS");
  EXPECT_EQ(Em2(1, 29, 29), Campos(29, {{29, "CARRETA PLACA: ABC1D23"}, {86, "DIVERSOS"}}));
}

// --- North ---------------------------------------------------------------------------

TEST_F(CorvalhoTest, NorthTwoInvoicesGoldenPagesKeyListAndItemQuery) {
  Nota({.pedido = 5001, .itens = 2});
  Nota({.pedido = 5002, .itens = 2, .cliente = 11, .romaneio = 2});
  Nota({.pedido = 5003, .nota = 3002, .itens = 1, .cliente = 11, .romaneio = 2});
  PreencheSelecao({5001, 5002, 5003}, {5003, 5001, 5002}, {{"Memo1", "MANTER CONGELADO"}, {"edVias", "2"}});
  form->QuantidadeItens = 1;  // one consignee: no "DIVERSOS"
  ImprimeCertificadoSanitarioCorvalhoNorte(*form);
  EXPECT_TRUE(testkit::MatchesGolden(Texto2(), "corvalho_norte_duas_notas.txt"));
  ASSERT_EQ(form->RDprint2->PageCount(), 2);
  EXPECT_EQ(Chave0(), (std::vector<int64_t>{5003, 5001, 5002}));
  EXPECT_EQ(form->Q_RelatorioFrig->SQL.Text(),
            [] {
              std::string t;
              for (const auto& l : nf::certificados::LinhasConsultaCarga(nf::certificados::ConsultaCarga::PorNota))
                t += l + "\r\n";
              return t;
            }());
  EXPECT_TRUE(form->Q_RelatorioFrig->Eof());
}

// Each invoice's footer carries the finished invoice's own number, customer,
// vehicle, destination and seal, not the next invoice's.
TEST_F(CorvalhoTest, NorthInvoiceFooterPrintsTheFinishedInvoicesOwnData) {
  Nota({.pedido = 5001, .itens = 2});
  Nota({.pedido = 5002, .itens = 1, .cliente = 11, .romaneio = 2});
  PreencheSelecao({5001, 5002}, {5001, 5002});
  form->QuantidadeItens = 1;
  ImprimeCertificadoSanitarioCorvalhoNorte(*form);
  ASSERT_EQ(form->RDprint2->PageCount(), 2);
  struct Pagina {
    const char* nota;
    const char* peso;
    const char* quantidade;
    const char* consignatario;
    const char* veiculo;
    const char* destino;
    const char* lacre;
  } paginas[] = {
      {"3001", "        301,500", "      3,00", "MERCADO SUL", "CARRETA FRIGORIFICA PLACA: ABC1D23", "SANTOS - SP",
       "LAC-77"},
      {"3002", "        100,500", "      1,00", "ATACADO NORTE", "TRUCK BAU PLACA: XYZ9K87", "BELEM - PA", "LAC-88"},
  };
  for (int p = 1; p <= 2; ++p) {
    const Pagina& e = paginas[p - 1];
    SCOPED_TRACE(e.nota);
    EXPECT_EQ(Em2(p, 24, 22), Campos(22, {{22, e.nota}, {52, "0"}, {76, e.peso}, {96, e.quantidade},
                                          {116, "0 GRAUS"}}));
    EXPECT_EQ(Em2(p, 22, 124), "");  // an invoice's page ends without "CONTINUA..."
    EXPECT_EQ(Em2(p, 26, 86), "NEBRASCO ALIMENTOS S/A");
    EXPECT_EQ(Em2(p, 27, 86), e.consignatario);
    EXPECT_EQ(Em2(p, 28, 86), "NEBRASCO ALIMENTOS S/A");
    EXPECT_EQ(Em2(p, 29, 29), Campos(29, {{29, e.veiculo}, {86, e.destino}}));
    EXPECT_EQ(Em2(p, 30, 30), Campos(30, {{30, "00:00:00"}, {86, e.lacre}}));
    EXPECT_EQ(Em2(p, 34, 76), Campos(76, {{76, "02"}, {86, "Março"}, {126, "26"}}));
  }
}

// Twelve lines of one invoice and a memo: the page closed before the
// closing rule names the company beside the origin; the others do not.
TEST_F(CorvalhoTest, NorthFullPageBeforeTheRuleNamesTheCompany) {
  Nota({.pedido = 5001, .itens = 12});
  PreencheSelecao({5001}, {5001}, {{"Memo1", "MEMO"}});
  ImprimeCertificadoSanitarioCorvalhoNorte(*form);
  ASSERT_EQ(form->RDprint2->PageCount(), 2);
  EXPECT_EQ(Em2(1, 22, 124), "CONTINUA...");
  EXPECT_EQ(Em2(1, 28, 30), Campos(30, {{30, "NEBRASCO ALIMENTOS S/A"}, {86, "NEBRASCO ALIMENTOS S/A"}}));
  EXPECT_EQ(Em2(2, 11, 9), "MEMO");
  EXPECT_EQ(Em2(2, 28, 30), Campos(30, {{86, "NEBRASCO ALIMENTOS S/A"}}));
}

TEST_F(CorvalhoTest, NorthWithNoSelectedOrderEmptiesTheKeyListAndPrintsOnlyTheFooter) {
  Nota({.pedido = 5001, .itens = 2});
  PreencheSelecao({5001}, {});
  ImprimeCertificadoSanitarioCorvalhoNorte(*form);
  EXPECT_TRUE(Chave0().empty());
  ASSERT_EQ(form->RDprint2->PageCount(), 1);
  EXPECT_EQ(Em2(1, 11, 1), "");
  EXPECT_EQ(Em2(1, 24, 22), Campos(22, {{52, "0"}, {76, "          0,000"}, {96, "      0,00"}, {116, "0 GRAUS"}}));
}

}  // namespace
}  // namespace nftest
