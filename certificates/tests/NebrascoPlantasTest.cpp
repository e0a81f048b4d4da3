// The Nebrasco plants' certificates (Estrelo, Cumbari, Palvera): golden pages,
// the switches each plant has (vehicle column, year, consignee cut, empty
// seal time, footer cells that move in some footers, statement tags) and the
// date of printing when none is typed.
#include <gtest/gtest.h>

#include "certificates/layouts/Nebrasco.h"
#include "certificates/tests/CertificadoFixture.h"

namespace nftest {
namespace {

using nf::certificados::ImprimeCertificadoSanitarioNebrascoCumbari;
using nf::certificados::ImprimeCertificadoSanitarioNebrascoEstrelo;
using nf::certificados::ImprimeCertificadoSanitarioNebrascoPalvera;
using PlantaTest = CertificadoTest;
using Rotina = void (*)(host::TF_CertificadoInspecao&);

// Prints seeded orders through the three plant routines and compares the result with golden files
// and with single cells of the page. Each test seeds with Pedido, fills the form with Preenche,
// calls a routine on the form and reads a cell with Em, given page, row and column. Where several
// cases run in one test, NovoTrabalho comes before Preenche so that the page count and the text
// belong to that case alone. Tables of cases hold the columns and rows in which the plants differ,
// so a change to one plant's layout shows up against its own line.
std::string Repete(int n, char c) { return std::string(static_cast<size_t>(n), c); }
// What an item row without an item holds: 120 times x, the full width of the item cell.
const std::string kX120 = std::string(120, 'x');

// One page each, and several pages whose observation of 1000 characters
// takes eight rows at the foot of the first page and goes on past the last
// items.
TEST_F(PlantaTest, GoldenPages) {
  struct Caso {
    Rotina rotina;
    int itens;
    int comestivel;
    int observacao;
    const char* golden;
    int paginas;
  } casos[] = {
      {ImprimeCertificadoSanitarioNebrascoEstrelo, 5, 1, 100, "estrelo_uma_pagina.txt", 1},
      {ImprimeCertificadoSanitarioNebrascoEstrelo, 13, 0, 1000, "estrelo_observacao_longa.txt", 3},
      {ImprimeCertificadoSanitarioNebrascoCumbari, 3, 0, 0, "cumbari_uma_pagina.txt", 1},
      {ImprimeCertificadoSanitarioNebrascoCumbari, 17, 1, 1000, "cumbari_observacao_longa.txt", 3},
      {ImprimeCertificadoSanitarioNebrascoPalvera, 4, 1, 130, "palvera_uma_pagina.txt", 1},
      {ImprimeCertificadoSanitarioNebrascoPalvera, 20, 0, 1000, "palvera_observacao_longa.txt", 3},
  };
  // Raised before each use, so each case prints an order of its own, starting with 6001.
  int64_t pedido = 6000;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.golden);
    // A length of 0 gives an empty observation.
    Pedido({++pedido, c.itens, Repete(c.observacao, 'O'), c.comestivel});
    NovoTrabalho();
    Preenche({.pedidos = {pedido}, .numeroDocumento = 70, .campos = {{"edVias", "3"}}});
    c.rotina(*form);
    EXPECT_TRUE(testkit::MatchesGolden(Texto(), c.golden));
    EXPECT_EQ(form->RDprint1->PageCount(), c.paginas);
  }
}

// The 1000 characters need nine rows of 120: eight full ones and one of 40. Page 1 shows eight,
// but page 2 starts the text again: 3 rows there (360) and 6 on page 3 (640) make up the 1000.
TEST_F(PlantaTest, EstreloObservationOfEightRowsGoesOnEightRowsAPage) {
  Pedido({5001, 13, Repete(1000, 'L'), 0});
  Preenche();
  ImprimeCertificadoSanitarioNebrascoEstrelo(*form);
  ASSERT_EQ(form->RDprint1->PageCount(), 3);
  // Page 1: four items, then eight rows of the observation (rows 21 to 28).
  EXPECT_EQ(Em(1, 20, 8).substr(0, 10), "PRODUTO 04");
  EXPECT_EQ(Em(1, 21, 8), Repete(120, 'L'));
  // The last row of the item area; the ninth row of the text has no place on this page.
  EXPECT_EQ(Em(1, 28, 8), Repete(120, 'L'));
  // Page 2: items 5 to 13, then the observation read again from row 26 on.
  EXPECT_EQ(Em(2, 25, 8).substr(0, 10), "PRODUTO 13");
  EXPECT_EQ(Em(2, 26, 8), Repete(120, 'L'));
  EXPECT_EQ(Em(2, 28, 8), Repete(120, 'L'));
  // Page 3: filler rows down to row 20, the rest of the text from row 21,
  // empty observation rows after it.
  EXPECT_EQ(Em(3, 17, 8), kX120);
  EXPECT_EQ(Em(3, 20, 8), kX120);
  EXPECT_EQ(Em(3, 21, 8), Repete(120, 'L'));
  // The rest after five full rows on this page: 640 - 5 * 120 = 40.
  EXPECT_EQ(Em(3, 26, 8), Repete(40, 'L'));
  EXPECT_EQ(Em(3, 27, 8), "");
  // Totals belong to the page, and page 3 has no items, so both are zero.
  EXPECT_EQ(Em(3, 29, 85), Campos(85, {{85, "          0,000"}, {106, "      0,00"}}));
}

TEST_F(PlantaTest, VehicleCellReadsEachPlantsColumn) {
  struct Caso {
    Rotina rotina;
    int linha, coluna;
    const char* veiculo;
  } casos[] = {
      {ImprimeCertificadoSanitarioNebrascoEstrelo, 39, 34, "ROD: ABC1D23"},
      {ImprimeCertificadoSanitarioNebrascoCumbari, 46, 34, "ROD: RBX1/TRL2"},
      {ImprimeCertificadoSanitarioNebrascoPalvera, 43, 36, "ROD: RBX1/TRL2"},
  };
  Pedido({5001, 1});
  for (const auto& c : casos) {
    SCOPED_TRACE(c.veiculo);
    NovoTrabalho();
    Preenche();
    // Only the column read as PLACAS is changed. A plant that prints ABC1D23 therefore reads the
    // vehicle from elsewhere, and one that prints RBX1/TRL2 reads PLACAS.
    TrocaNosItens("N.PLACA_VEICULO PLACAS", "'RBX1/TRL2' PLACAS");
    c.rotina(*form);
    // Compares just the start of the cell, as long as the expected text, because more may follow
    // it on the row.
    EXPECT_EQ(Em(1, c.linha, c.coluna).substr(0, std::string(c.veiculo).size()), c.veiculo);
  }
}

TEST_F(PlantaTest, DateOfPrintingUnlessADateIsTyped) {
  // The cases without a typed date expect 2 March 2026, which is the day the fixture must report
  // as today. A typed date is read day first, so 10/01/2025 is 10 January. Cumbari prints two
  // digits of the year, and Palvera starts the month at column 115 instead of 117.
  struct Caso {
    Rotina rotina;
    const char* data;  // typed; "" none
    int linha;
    std::string esperado;
  } casos[] = {
      {ImprimeCertificadoSanitarioNebrascoEstrelo, "", 47, Campos(101, {{101, "02"}, {117, "Março"}, {150, "2026"}})},
      {ImprimeCertificadoSanitarioNebrascoCumbari, "", 53, Campos(101, {{101, "02"}, {117, "Março"}, {150, "26"}})},
      {ImprimeCertificadoSanitarioNebrascoPalvera, "", 50, Campos(101, {{101, "02"}, {115, "Março"}, {150, "2026"}})},
      {ImprimeCertificadoSanitarioNebrascoEstrelo, "10/01/2025", 47,
       Campos(101, {{101, "10"}, {117, "Janeiro"}, {150, "2025"}})},
      {ImprimeCertificadoSanitarioNebrascoCumbari, "10/01/2025", 53,
       Campos(101, {{101, "10"}, {117, "Janeiro"}, {150, "25"}})},
      {ImprimeCertificadoSanitarioNebrascoPalvera, "10/01/2025", 50,
       Campos(101, {{101, "10"}, {115, "Janeiro"}, {150, "2025"}})},
  };
  Pedido({5001, 1});
  for (const auto& c : casos) {
    SCOPED_TRACE(c.esperado);
    NovoTrabalho();
    Preenche({.campos = {{"edit_data_emissao", c.data}}});
    c.rotina(*form);
    EXPECT_EQ(Em(1, c.linha, 101), c.esperado);
  }
}

TEST_F(PlantaTest, CumbariCutsTheConsigneeTo36CharactersButNotDiversos) {
  const std::string longo = "DISTRIBUIDORA DE CARNES DO EXTREMO SUL DO BRASIL L";  // 50
  fx->Exec("INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, NOME, UF, CIDADE) VALUES (12, :N, 'RS', 'PELOTAS')",
           {db::Bind{"N", longo}});
  // The two orders have different customers, 12 and 11, so that selecting both gives DIVERSOS.
  Pedido({5001, 1, "", 1, 12});
  Pedido({5002, 1, "", 1, 11});
  struct Caso {
    std::vector<int64_t> pedidos;
    const char* digitado;
    std::string esperado;
  } casos[] = {
      {{5001}, "", longo.substr(0, 36)},
      {{5002}, "CONSIGNATARIO INFORMADO PELO USUARIO COM NOME LONGO", "CONSIGNATARIO INFORMADO PELO USUARIO"},
      {{5001, 5002}, "", "DIVERSOS"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.esperado);
    NovoTrabalho();
    Preenche({.pedidos = c.pedidos, .campos = {{"edit_consignatario", c.digitado}}});
    ImprimeCertificadoSanitarioNebrascoCumbari(*form);
    EXPECT_EQ(Em(1, 42, 112), c.esperado);
  }
}

TEST_F(PlantaTest, CumbariPrintsXsForAnEmptySealTimeOnEveryFooter) {
  // Seventeen items are enough to spill onto a second page, which gives two footers to check.
  Pedido({5001, 17});
  // A time of 00:00 counts as not filled in.
  Preenche({.campos = {{"AdrockDateTimeEdit3", "00:00"}}});
  ImprimeCertificadoSanitarioNebrascoCumbari(*form);
  ASSERT_EQ(form->RDprint1->PageCount(), 2);
  for (int p = 1; p <= 2; ++p) EXPECT_EQ(Em(p, 48, 49).substr(0, 6), "XXXXXX") << "page " << p;
}

// Pages closed by items (1), by the observation (2) and the last page (3):
// the cells that move three columns right in some of them.
TEST_F(PlantaTest, CumbariFooterCellsThatDependOnHowThePageWasClosed) {
  // Each array holds the expected start column on pages 1, 2 and 3. With an edible product and no
  // typed destination, destination and seal move to 115 on the last page; a typed destination
  // stays at 112 while the seal still moves. With an inedible product the seal moves on page 1 and
  // the consignee on page 3.
  struct Caso {
    int comestivel;
    const char* destinoDigitado;
    int destino[3], lacre[3], consignatario[3];
  } casos[] = {
      {1, "", {112, 112, 115}, {112, 112, 115}, {112, 112, 112}},
      {1, "DESTINO D", {112, 112, 112}, {112, 112, 115}, {112, 112, 112}},
      {0, "", {112, 112, 112}, {115, 112, 112}, {112, 112, 115}},
  };
  int64_t pedido = 6000;
  for (const auto& c : casos) {
    SCOPED_TRACE(++pedido);
    // N = 16, b = 1: 15 items on page 1, 16 on page 2, the observation on page 3.
    Pedido({pedido, 31, Repete(100, 'O'), c.comestivel});
    NovoTrabalho();
    Preenche({.pedidos = {pedido}, .campos = {{"edit_destino", c.destinoDigitado}}});
    ImprimeCertificadoSanitarioNebrascoCumbari(*form);
    ASSERT_EQ(form->RDprint1->PageCount(), 3);
    // A typed destination replaces the customer's city and state.
    std::string destino = *c.destinoDigitado ? c.destinoDigitado : "SANTOS - SP";
    for (int p = 0; p < 3; ++p) {
      EXPECT_EQ(Em(p + 1, 46, c.destino[p]).substr(0, destino.size()), destino) << "page " << p + 1;
      EXPECT_EQ(Em(p + 1, 48, c.lacre[p]), "LAC-77") << "page " << p + 1;
      EXPECT_EQ(Em(p + 1, 42, c.consignatario[p]), "MERCADO SUL") << "page " << p + 1;
    }
  }
}

TEST_F(PlantaTest, PalveraPrintsBothVariantsAlike) {
  Pedido({5001, 2, "OBS", 1});
  Pedido({5002, 2, "OBS", 0});
  Preenche({.pedidos = {5001}});
  ImprimeCertificadoSanitarioNebrascoPalvera(*form);
  // Kept before NovoTrabalho, since the second print is compared with this text.
  std::string comestivel = Texto();
  NovoTrabalho();
  Preenche({.pedidos = {5002}});
  ImprimeCertificadoSanitarioNebrascoPalvera(*form);
  // The order's own invoice number is the only difference.
  EXPECT_EQ(core::StringReplace(Texto(), "3002", "3001", true), comestivel);
  // Read from the second print, the inedible one: its items start on row 16 as well.
  EXPECT_EQ(Em(1, 16, 8).substr(0, 10), "PRODUTO 01");
}

// The select and update texts are matched between line breaks, as whole lines. A tag added to the
// UPDATE of Estrelo or Cumbari would therefore fail, just as a missing one would for Palvera.
TEST_F(PlantaTest, EveryItemStampsItsLotsWithThePlantsTags) {
  struct Caso {
    Rotina rotina;
    const char* select;
    const char* update;
  } casos[] = {
      {ImprimeCertificadoSanitarioNebrascoEstrelo, "FOR REG IN (SELECT /*PRG# 6111*/ LE.ID_LOTE_ENTRADA",
       "UPDATE KORVA_PCP.LOTE_ENTRADA"},
      {ImprimeCertificadoSanitarioNebrascoCumbari, "FOR REG IN (SELECT /*PRG# 6111*/ LE.ID_LOTE_ENTRADA",
       "UPDATE KORVA_PCP.LOTE_ENTRADA"},
      {ImprimeCertificadoSanitarioNebrascoPalvera, "FOR REG IN (SELECT /*PRG# 8274*/ LE.ID_LOTE_ENTRADA",
       "UPDATE /*PRG# 8274*/ KORVA_PCP.LOTE_ENTRADA"},
  };
  Pedido({5001, 3});
  // The same order is printed by all three plants, so each print gets a new number; otherwise a
  // stamp left by the plant before would pass as this one's.
  int numero = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.select);
    NovoTrabalho();
    Preenche({.tipoDocumento = 0, .numeroDocumento = ++numero});
    c.rotina(*form);
    auto blocos = Sql("FOR REG IN");
    // One block for each of the three items, not one for the order.
    ASSERT_EQ(blocos.size(), 3u);
    for (const auto& b : blocos) {
      EXPECT_NE(b.find(std::string("\n") + c.select + "\n"), std::string::npos) << b;
      EXPECT_NE(b.find(std::string("\n") + c.update + "\n"), std::string::npos) << b;
    }
    for (int64_t lote : {500101 * 10, 500102 * 10, 500103 * 10})
      EXPECT_EQ(Carimbo(lote), "G/" + std::to_string(numero));
    // The lot with the other SIF is left alone whichever plant prints.
    EXPECT_EQ(Carimbo(500101 * 10 + 1), "");
  }
}

}  // namespace
}  // namespace nftest
