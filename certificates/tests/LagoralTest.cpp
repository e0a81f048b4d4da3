// The Lagoral sanitary certificate: golden pages of both geometries, the date
// chosen by the company's print parameter, the fixed shipper of the inedible
// certificate of companies 2 and 6, and the lots stamped row by row.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "certificates/layouts/Lagoral.h"
#include "certificates/tests/CertificadoFixture.h"

namespace nftest {
namespace {

using nf::certificados::ImprimeCertificadoSanitarioLagoral;
using LagoralTest = CertificadoTest;

std::string Repete(int n, char c) { return std::string(static_cast<size_t>(n), c); }
// One filler row; an observation is cut into pieces of the same 120 characters.
const std::string kX120 = std::string(120, 'x');

TEST_F(LagoralTest, FiveEdibleItemsAndNoObservationFillOnePage) {
  // Items start on row 18 and the area ends on row 33. Five items take rows 18 to 22 and filler
  // the other eleven. The weights add up to 100.5 * 15 = 1507.5.
  Pedido({5001, 5});
  Preenche({.campos = {{"edVias", "2"}, {"edGrau1", "-12"}, {"AdrockDateTimeEdit3", "06:10"}}});
  ImprimeCertificadoSanitarioLagoral(*form);
  EXPECT_TRUE(testkit::MatchesGolden(Texto(), "lagoral_cinco_itens.txt"));
  ASSERT_EQ(form->RDprint1->PageCount(), 1);
  EXPECT_EQ(Em(1, 18, 12),
            Campos(12, {{12, "PRODUTO 01"}, {84, "        100,500"}, {107, "      1,00"}, {126, "CAIXAS"}}));
  EXPECT_EQ(Em(1, 22, 12).substr(0, 10), "PRODUTO 05");
  EXPECT_EQ(Em(1, 23, 12), kX120);
  EXPECT_EQ(Em(1, 33, 12), kX120);
  EXPECT_EQ(Em(1, 34, 1), "");
  EXPECT_EQ(Em(1, 35, 84), Campos(84, {{84, "      1.507,500"}, {107, "     15,00"}, {126, "-12 GRAUS"}}));
}

// 130 characters take two rows: page 1 holds 14 items and the observation,
// page 2 the other six, filler rows and the observation read again.
TEST_F(LagoralTest, TwentyItemsWithATwoRowObservationTakeTwoPages) {
  // The two observation rows are taken off the 16 rows of the area, which leaves 14 for items on
  // each page. Page 2 has its six items on rows 18 to 23 and eight filler rows, 24 to 31, so the
  // observation again ends on row 33.
  Pedido({5001, 20, Repete(130, 'O')});
  Preenche();
  ImprimeCertificadoSanitarioLagoral(*form);
  EXPECT_TRUE(testkit::MatchesGolden(Texto(), "lagoral_vinte_itens.txt"));
  ASSERT_EQ(form->RDprint1->PageCount(), 2);
  EXPECT_EQ(Em(1, 31, 12).substr(0, 10), "PRODUTO 14");
  EXPECT_EQ(Em(1, 32, 12), Repete(120, 'O'));
  EXPECT_EQ(Em(1, 33, 12), Repete(10, 'O'));
  EXPECT_EQ(Em(2, 23, 12).substr(0, 10), "PRODUTO 20");
  EXPECT_EQ(Em(2, 24, 12), kX120);
  EXPECT_EQ(Em(2, 31, 12), kX120);
  EXPECT_EQ(Em(2, 32, 12), Repete(120, 'O'));
  EXPECT_EQ(Em(2, 33, 12), Repete(10, 'O'));
}

TEST_F(LagoralTest, InedibleObservationLongerThanEightRowsGoesOnANewPage) {
  // The 0 makes the product inedible, which selects the shorter area of 14 rows, 18 to 31. The
  // 1000 characters make eight full rows and one of 40, and that ninth row is what needs the
  // second page.
  Pedido({5001, 3, Repete(1000, 'L'), 0});
  Preenche();
  ImprimeCertificadoSanitarioLagoral(*form);
  EXPECT_TRUE(testkit::MatchesGolden(Texto(), "lagoral_observacao_longa.txt"));
  ASSERT_EQ(form->RDprint1->PageCount(), 2);
  // N = 14: filler rows 21 to 23, eight observation rows 24 to 31.
  EXPECT_EQ(Em(1, 20, 12).substr(0, 10), "PRODUTO 03");
  EXPECT_EQ(Em(1, 23, 12), kX120);
  EXPECT_EQ(Em(1, 24, 12), Repete(120, 'L'));
  EXPECT_EQ(Em(1, 31, 12), Repete(120, 'L'));
  EXPECT_EQ(Em(2, 23, 12), kX120);
  EXPECT_EQ(Em(2, 24, 12), Repete(40, 'L'));
  EXPECT_EQ(Em(2, 25, 12), "");
  // Totals are kept per page: no item is printed on page 2, so they are zero there. On the
  // inedible page they stand on row 34, one above the edible one's.
  EXPECT_EQ(Em(2, 34, 82), Campos(82, {{82, "          0,000"}, {104, "      0,00"}}));
}

TEST_F(LagoralTest, DateIsTheIssueDateOnlyWhenTheCompanyPrintsItsData) {
  struct Caso {
    int dados;
    const char* digitada;
    std::string esperado;
  } casos[] = {
      {0, "", Campos(96, {{96, "02"}, {112, "Março"}, {146, "2026"}})},
      {0, "10/01/2026", Campos(96, {{96, "02"}, {112, "Março"}, {146, "2026"}})},
      {1, "", Campos(96, {{96, "25"}, {112, "Fevereiro"}, {146, "2026"}})},
      {1, "10/01/2026", Campos(96, {{96, "10"}, {112, "Janeiro"}, {146, "2026"}})},
  };
  // With the parameter at 0 the page shows 2 March whatever is typed. At 1 a typed date wins, and
  // 25 February is used when the field is blank.
  Pedido({5001, 1});
  for (const auto& c : casos) {
    SCOPED_TRACE(c.esperado);
    fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET IMPRIME_DADOS_CERTIFICADO = :D", {db::Bind{"D", c.dados}});
    NovoTrabalho();
    // The date is passed even when empty, since the form would otherwise carry the 10/01/2026 of
    // the second case into the third.
    Preenche({.campos = {{"edit_data_emissao", c.digitada}}});
    ImprimeCertificadoSanitarioLagoral(*form);
    EXPECT_EQ(Em(1, 49, 96), c.esperado);
  }
}

// A settings folder in the temporary directory that lives as long as the object. The process id in
// its name keeps test processes running side by side out of each other's files.
class PastaAjustes {
public:
  PastaAjustes() : dir_(std::filesystem::temp_directory_path() / ("nf-lagoral-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(dir_ / "notasfiscais");
  }
  ~PastaAjustes() { std::filesystem::remove_all(dir_); }
  // The stream is a temporary, closed at the end of the statement, so the text is in the file
  // before the caller goes on. A second call replaces the content.
  void Escreve(const std::string& texto) { std::ofstream(dir_ / "notasfiscais" / "notasfiscais.conf") << texto; }
  std::string Dir() const { return dir_.string(); }

private:
  std::filesystem::path dir_;
};

// Inedible certificates of companies 2 and 6 print the setting's shipper,
// also over a typed shipper; the transfer switch still wins.
TEST_F(LagoralTest, FixedShipperOfCompanies2And6OnTheInedibleCertificate) {
  // Declared before the variable that points to it, and so destroyed after it: the folder exists
  // for as long as the variable names it.
  PastaAjustes pasta;
  pasta.Escreve("lagoral_embarcador_empresa_6 = FRIGORIFICO SEIS LTDA\n");
  Ambiente config("XDG_CONFIG_HOME", pasta.Dir().c_str());
  // The two shippers come from different sources on purpose: company 2's from the environment,
  // company 6's from the file, with its variable given as null.
  Ambiente dois("NF_LAGORAL_EMBARCADOR_EMPRESA_2", "FRIGORIFICO DOIS LTDA");
  Ambiente seis("NF_LAGORAL_EMBARCADOR_EMPRESA_6", nullptr);
  for (int e : {2, 6, 7}) {
    fx->Exec("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CIDADE, UF, SIF) "
             "VALUES (:E, :R, 'LAGES', 'SC', 1234)",
             {db::Bind{"E", e}, db::Bind{"R", "EMPRESA " + std::to_string(e) + " S/A"}});
  }
  // The fourth value is the edible flag and the last one the company. Order 5202 is company 2's
  // edible product and company 7 has no fixed shipper, so both must print the company's own name.
  Pedido({5201, 1, "", 0, 10, 2});
  Pedido({5202, 1, "", 1, 10, 2});
  Pedido({5601, 1, "", 0, 10, 6});
  Pedido({5701, 1, "", 0, 10, 7});
  struct Caso {
    int empresa;
    int64_t pedido;
    std::map<std::string, std::string> campos;
    int linha;  // 41 edible, 40 inedible
    const char* esperado;
  } casos[] = {
      {2, 5201, {{"edit_embarcador", "EMBARCADOR DIGITADO"}}, 40, "FRIGORIFICO DOIS LTDA"},
      {2, 5201, {{"CheckBox2", "1"}, {"edtEmbarcador", "EMBARCADOR T"}}, 40, "EMBARCADOR T"},
      {2, 5202, {}, 41, "EMPRESA 2 S/A"},
      {6, 5601, {}, 40, "FRIGORIFICO SEIS LTDA"},
      {7, 5701, {}, 40, "EMPRESA 7 S/A"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.esperado);
    NovoTrabalho();
    // The form keeps what an earlier case typed.
    auto campos = c.campos;
    // emplace keeps what the case sets and clears the rest. Without this the switch turned on by
    // the second case would print "EMBARCADOR T" in the later ones.
    campos.emplace("CheckBox2", "0");
    campos.emplace("edit_embarcador", "");
    Preenche({.empresa = c.empresa, .pedidos = {c.pedido}, .campos = campos});
    ImprimeCertificadoSanitarioLagoral(*form);
    EXPECT_EQ(Em(1, c.linha, 110), c.esperado);
  }
  // An empty setting leaves the shipper as resolved.
  Ambiente semDois("NF_LAGORAL_EMBARCADOR_EMPRESA_2", nullptr);
  // The file has no line for company 2, so nothing is set for it now. The result also requires the
  // setting to be read at each print, as earlier prints in this test already used the old value.
  NovoTrabalho();
  Preenche({.empresa = 2, .pedidos = {5201}, .campos = {{"CheckBox2", "0"}}});
  ImprimeCertificadoSanitarioLagoral(*form);
  EXPECT_EQ(Em(1, 40, 110), "EMPRESA 2 S/A");
}

TEST_F(LagoralTest, EveryItemStampsItsOwnOrderAndProduct) {
  Pedido({5001, 1});
  Pedido({5002, 2, "", 1, 11});
  Preenche({.tipoDocumento = 2, .numeroDocumento = 55});
  ImprimeCertificadoSanitarioLagoral(*form);
  auto blocos = Sql("FOR REG IN");
  // Three items over two orders give three blocks, one for each printed row.
  ASSERT_EQ(blocos.size(), 3u);
  EXPECT_NE(blocos[0].find("\nFOR REG IN (SELECT /*PRG# 8159*/ LE.ID_LOTE_ENTRADA\n"), std::string::npos);
  EXPECT_NE(blocos[0].find("\nUPDATE KORVA_PCP.LOTE_ENTRADA\n"), std::string::npos);
  for (int64_t lote : {500101 * 10, 500201 * 10, 500202 * 10}) EXPECT_EQ(Carimbo(lote), "C/55");
  // The total shows that no lot beyond the three checked above was touched.
  EXPECT_EQ(Carimbados(), 3);
}

TEST_F(LagoralTest, NoProductShowsTheMessageAndStampsNothing) {
  Pedido({5001, 2, "", -1});
  Preenche();
  dialogs->Expect("Não há produtos para imprimir!", ui::TMsgDlgType::mtError);
  EXPECT_THROW(ImprimeCertificadoSanitarioLagoral(*form), core::EAbort);
  // The stop has to come before the first write, so that no part of a page is left in the printer.
  EXPECT_TRUE(form->RDprint1->Writes().empty());
  EXPECT_EQ(Carimbados(), 0);
}

}  // namespace
}  // namespace nftest
