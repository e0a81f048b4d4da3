// The Serrito sanitary certificate: golden pages, the page it sets once the
// edible check has passed, the date of each kind of footer, its own footer
// cells and the lots stamped row by row.
#include <gtest/gtest.h>

#include "certificates/layouts/Serrito.h"
#include "certificates/tests/CertificadoFixture.h"

namespace nftest {
namespace {

using nf::certificados::ImprimeCertificadoSanitarioSerrito;
using SerritoTest = CertificadoTest;

std::string Repete(int n, char c) { return std::string(static_cast<size_t>(n), c); }
const std::string kX120 = std::string(120, 'x');

TEST_F(SerritoTest, SixteenEdibleItemsFillOnePageOfItsOwnSize) {
  Pedido({5001, 16});
  Preenche({.campos = {{"edVias", "4"}}});
  ImprimeCertificadoSanitarioSerrito(*form);
  EXPECT_TRUE(testkit::MatchesGolden(Texto(), "serrito_dezesseis_itens.txt"));
  ASSERT_EQ(form->RDprint1->PageCount(), 1);
  EXPECT_EQ(Linhas(1).size(), 57u);
  EXPECT_EQ(Em(1, 20, 8).substr(0, 10), "PRODUTO 01");
  EXPECT_EQ(Em(1, 35, 8).substr(0, 10), "PRODUTO 16");
  EXPECT_EQ(Em(1, 36, 1), "");
  EXPECT_EQ(Em(1, 37, 30).substr(0, 4), "3001");
  EXPECT_EQ(Em(1, 47, 88), "04");
}

// Page 1 holds 15 items and the observation; page 2 the other five, filler
// rows and the observation again.
TEST_F(SerritoTest, TwentyItemsWithAnObservationTakeTwoPages) {
  Pedido({5001, 20, Repete(100, 'O')});
  Preenche();
  ImprimeCertificadoSanitarioSerrito(*form);
  EXPECT_TRUE(testkit::MatchesGolden(Texto(), "serrito_vinte_itens.txt"));
  ASSERT_EQ(form->RDprint1->PageCount(), 2);
  EXPECT_EQ(Em(1, 34, 8).substr(0, 10), "PRODUTO 15");
  EXPECT_EQ(Em(1, 35, 8), Repete(100, 'O'));
  EXPECT_EQ(Em(2, 24, 8).substr(0, 10), "PRODUTO 20");
  EXPECT_EQ(Em(2, 25, 8), kX120);
  EXPECT_EQ(Em(2, 34, 8), kX120);
  EXPECT_EQ(Em(2, 35, 8), Repete(100, 'O'));
}

TEST_F(SerritoTest, InedibleLongObservationGoesOnANewPage) {
  Pedido({5001, 3, Repete(1000, 'L'), 0});
  Preenche();
  ImprimeCertificadoSanitarioSerrito(*form);
  EXPECT_TRUE(testkit::MatchesGolden(Texto(), "serrito_observacao_longa.txt"));
  // N = 11, b = 8: rows 27 to 34 hold 960 characters, the other 40 go on.
  ASSERT_EQ(form->RDprint1->PageCount(), 2);
  EXPECT_EQ(Em(1, 26, 8).substr(0, 10), "PRODUTO 03");
  EXPECT_EQ(Em(1, 27, 8), Repete(120, 'L'));
  EXPECT_EQ(Em(1, 34, 8), Repete(120, 'L'));
  EXPECT_EQ(Em(2, 24, 8), kX120);
  EXPECT_EQ(Em(2, 26, 8), kX120);
  EXPECT_EQ(Em(2, 27, 8), Repete(40, 'L'));
}

TEST_F(SerritoTest, SetsItsPageOnlyOnceTheEdibleCheckHasPassed) {
  Pedido({5001, 1, "", -1});
  Pedido({5002, 1});
  Preenche({.pedidos = {5001}});
  dialogs->Expect("Não há produtos para imprimir!", ui::TMsgDlgType::mtError);
  EXPECT_THROW(ImprimeCertificadoSanitarioSerrito(*form), core::EAbort);
  print::TRDprint& p = *form->RDprint1;
  EXPECT_EQ(p.TamanhoQteLinhas, 44);
  EXPECT_EQ(p.TamanhoQteColunas, 136);
  EXPECT_EQ(p.TamanhoQteLPP, print::Seis);
  EXPECT_EQ(p.FonteTamanhoPadrao, print::S17cpp);
  EXPECT_EQ(Carimbados(), 0);

  NovoTrabalho();
  Preenche({.pedidos = {5002}});
  ImprimeCertificadoSanitarioSerrito(*form);
  EXPECT_EQ(p.TamanhoQteLinhas, 57);
  EXPECT_EQ(p.TamanhoQteColunas, 155);
  EXPECT_EQ(p.TamanhoQteLPP, print::Oito);
  EXPECT_EQ(p.FonteTamanhoPadrao, print::S20cpp);
}

// The footers that close a page of the edible certificate carry the day of
// printing unless the company prints its certificate data; the last footer
// and every inedible footer carry the issue date.
TEST_F(SerritoTest, DateOfEachKindOfFooter) {
  const std::string hojeComestivel = Campos(101, {{101, "02"}, {115, "Março"}, {150, "2026"}});
  const std::string emissaoComestivel = Campos(101, {{101, "25"}, {115, "Fevereiro"}, {150, "2026"}});
  const std::string emissaoNaoComestivel = Campos(86, {{86, "25"}, {105, "Fevereiro"}, {140, "2026"}});
  struct Caso {
    int comestivel, dados, itens, observacao;
    std::vector<std::string> paginas;
  } casos[] = {
      // Closed by items, then by the observation, then the last page.
      {1, 0, 31, 100, {hojeComestivel, hojeComestivel, emissaoComestivel}},
      {1, 1, 31, 100, {emissaoComestivel, emissaoComestivel, emissaoComestivel}},
      {0, 0, 12, 0, {emissaoNaoComestivel, emissaoNaoComestivel}},
  };
  int64_t pedido = 6000;
  for (const auto& c : casos) {
    SCOPED_TRACE(++pedido);
    fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET IMPRIME_DADOS_CERTIFICADO = :D", {db::Bind{"D", c.dados}});
    Pedido({pedido, c.itens, Repete(c.observacao, 'O'), c.comestivel});
    NovoTrabalho();
    Preenche({.pedidos = {pedido}});
    ImprimeCertificadoSanitarioSerrito(*form);
    ASSERT_EQ(form->RDprint1->PageCount(), static_cast<int>(c.paginas.size()));
    int coluna = c.comestivel ? 101 : 86;
    for (size_t p = 0; p < c.paginas.size(); ++p)
      EXPECT_EQ(Em(static_cast<int>(p) + 1, 53, coluna), c.paginas[p]) << "page " << p + 1;
  }
}

TEST_F(SerritoTest, SenderFromTheSettingOriginWithoutTheTypedSifVehicleFromThePlate) {
  Ambiente config("XDG_CONFIG_HOME", "/nonexistent");
  Pedido({5001, 1});
  struct Caso {
    const char* ajuste;
    std::map<std::string, std::string> campos;
    const char* remetente;
  } casos[] = {
      {"SERRITO CARNES LTDA", {{"edit_remetente", "REMETENTE DIGITADO"}}, "SERRITO CARNES LTDA"},
      {"SERRITO CARNES LTDA", {{"CheckBox2", "1"}, {"edtRemetente", "REMETENTE T"}}, "REMETENTE T"},
      {nullptr, {{"edit_remetente", "REMETENTE DIGITADO"}}, "REMETENTE DIGITADO"},
      {nullptr, {}, "NEBRASCO ALIMENTOS S/A"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.remetente);
    Ambiente remetente("NF_SERRITO_REMETENTE", c.ajuste);
    NovoTrabalho();
    // The form keeps what an earlier case typed.
    auto campos = c.campos;
    campos.emplace("CheckBox2", "0");
    campos.emplace("edit_remetente", "");
    campos["EdtSIF"] = "999";
    Preenche({.campos = campos});
    TrocaNosItens("N.PLACA_VEICULO PLACAS", "'RBX1/TRL2' PLACAS");
    ImprimeCertificadoSanitarioSerrito(*form);
    EXPECT_EQ(Em(1, 40, 106), c.remetente);
    if (!form->CheckBox2->Checked()) {
      EXPECT_EQ(Em(1, 43, 49).substr(0, 10), "SIF - 1234");
    }
    EXPECT_EQ(Em(1, 44, 36).substr(0, 12), "ROD: ABC1D23");
  }
}

TEST_F(SerritoTest, EveryItemStampsItsOwnOrderAndProductTaggedInTheSelect) {
  Pedido({5001, 1});
  Pedido({5002, 2, "", 1, 11});
  Preenche({.tipoDocumento = 0, .numeroDocumento = 61});
  ImprimeCertificadoSanitarioSerrito(*form);
  auto blocos = Sql("FOR REG IN");
  ASSERT_EQ(blocos.size(), 3u);
  EXPECT_NE(blocos[0].find("\nFOR REG IN (SELECT /*PRG# 8165*/ LE.ID_LOTE_ENTRADA\n"), std::string::npos);
  EXPECT_NE(blocos[0].find("\nUPDATE KORVA_PCP.LOTE_ENTRADA\n"), std::string::npos);
  for (int64_t lote : {500101 * 10, 500201 * 10, 500202 * 10}) EXPECT_EQ(Carimbo(lote), "G/61");
  EXPECT_EQ(Carimbados(), 3);
  auto check = Sql("COMESTIVEL");
  ASSERT_EQ(check.size(), 1u);
  EXPECT_EQ(check[0].substr(0, check[0].find('\n')), "SELECT DISTINCT NVL(PROD.COMESTIVEL,0) COMESTIVEL ");
}

}  // namespace
}  // namespace nftest
