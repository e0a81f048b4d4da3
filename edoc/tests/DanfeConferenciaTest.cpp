// Band events of the conference DANFE report.
#include <gtest/gtest.h>

#include "edoc/tests/EdocFixture.h"
#include "edoc/DanfeConferencia.h"

namespace edoctest {
namespace {

namespace e = nf::edoc;

// Calls the band events directly instead of printing a report: one test hands image controls to
// RelatorioBeforePrint, the other passes pairs of queries to the group-header and item handlers.
// Both seed the database of the inherited `fx` first. The band handlers work from the current row
// of the query that drives them, so the test positions that query and then reads the dependent
// one.
class DanfeConferenciaTest : public EdocTest {};

TEST_F(DanfeConferenciaTest, LogoIsLoadedOnceAndOnlyWhenVisible) {
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "logo";
  fx->Exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
  fx->Seed("KORVA_FIS.EMPRESA", {{{"CODIGO_EMPRESA", 1}, {"LOGOTIPO", core::Variant::FromBytes(png)}}});
  report::TRImage oculto(nullptr), logo(nullptr);
  oculto.Visible = false;
  e::RelatorioBeforePrint(oculto);
  EXPECT_TRUE(oculto.Empty());
  // Tag tells whether a load was attempted: a hidden image keeps 0, so skipping it does not use up
  // its one try.
  EXPECT_EQ(oculto.Tag, 0);

  e::RelatorioBeforePrint(logo);
  EXPECT_EQ(logo.PictureData, png);
  EXPECT_EQ(logo.Tag, 1);
  // Later pages keep what the first loaded, even when the company's logo changed.
  fx->Exec("UPDATE KORVA_FIS.EMPRESA SET LOGOTIPO = NULL");
  // Cleared after the UPDATE, so the empty log below proves the handler ran no SQL at all once Tag
  // was 1.
  fx->ClearLog();
  e::RelatorioBeforePrint(logo);
  EXPECT_EQ(logo.PictureData, png);
  EXPECT_TRUE(fx->LoggedSql().empty());

  // No readable logo: nothing raised, the image stays empty and is not tried again.
  report::TRImage semLogo(nullptr);
  e::RelatorioBeforePrint(semLogo);
  EXPECT_TRUE(semLogo.Empty());
  EXPECT_EQ(semLogo.Tag, 1);
}

TEST_F(DanfeConferenciaTest, ItemsAndInstalmentsFollowTheInvoiceBeingPrinted) {
  fx->Exec("CREATE TABLE KORVA_NFE.FATURA_TESTE (ID_NOTA_FISCAL NUMBER(12), NDUP VARCHAR2(10), VDUP NUMBER(15,2))");
  fx->Seed("KORVA_NFE.NOTA_FISCAL", {{{"ID_NOTA_FISCAL", 10}}, {{"ID_NOTA_FISCAL", 20}}});
  // Instalment 20/2 has value 0: the instalment query filters it out, while the item query, which
  // has no such filter, counts it and gives 2 for invoice 20.
  fx->Seed("KORVA_NFE.FATURA_TESTE", {{{"ID_NOTA_FISCAL", 10}, {"NDUP", "10/1"}, {"VDUP", 5}},
                                      {{"ID_NOTA_FISCAL", 20}, {"NDUP", "20/1"}, {"VDUP", 7}},
                                      {{"ID_NOTA_FISCAL", 20}, {"NDUP", "20/2"}, {"VDUP", 0}}});
  db::TQuery conferencia, fatura;
  conferencia.SetDatabaseName("Data_Base");
  conferencia.SQL.SetText("SELECT ID_NOTA_FISCAL FROM KORVA_NFE.NOTA_FISCAL ORDER BY ID_NOTA_FISCAL");
  fatura.SetDatabaseName("Data_Base");
  fatura.SQL.SetText(
      "SELECT NDUP, VDUP FROM KORVA_NFE.FATURA_TESTE WHERE ID_NOTA_FISCAL = :id_nota_fiscal AND VDUP > 0");
  conferencia.Open();
  std::vector<std::string> vistas;
  for (; !conferencia.Eof(); conferencia.Next()) {
    // The loop below never opens `fatura`, so the handler has to bind the current invoice and
    // leave the query open on its first row, again for each invoice.
    e::ppGroupHeaderBand2BeforePrint(conferencia, fatura);
    for (; !fatura.Eof(); fatura.Next()) vistas.push_back(fatura.FieldByName("NDUP").AsString());
  }
  EXPECT_EQ(vistas, (std::vector<std::string>{"10/1", "20/1"}));

  // The item band does the same with its own query.
  db::TQuery itens;
  itens.SetDatabaseName("Data_Base");
  itens.SQL.SetText("SELECT COUNT(*) N FROM KORVA_NFE.FATURA_TESTE WHERE ID_NOTA_FISCAL = :id_nota_fiscal");
  // The loop above left `conferencia` at its end; the handler needs a current row.
  conferencia.First();
  e::ppDetailBand2BeforePrint(conferencia, itens);
  EXPECT_EQ(itens.FieldByName("N").AsInteger(), 1);
  conferencia.Next();
  e::ppDetailBand2BeforePrint(conferencia, itens);
  EXPECT_EQ(itens.FieldByName("N").AsInteger(), 2);
}

}  // namespace
}  // namespace edoctest
