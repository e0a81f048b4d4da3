// The browser's list: the two branches and their joins, the status filter
// through key 0, the period, the company, the derived columns and the
// display settings.
#include <algorithm>

#include <gtest/gtest.h>

#include "invoices/tests/NotasFiscaisFixture.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"
#include "runtime/Library.h"

namespace notastest {
namespace {

using testkit::UiDriver;

using Textos = std::vector<std::string>;

class ListaTest : public NotasTest {};

TEST_F(ListaTest, OrdinaryAndReturnInvoicesOneRowPerEntryRecordNewestFirst) {
  SeedNota(10, {{"DATA_EMISSAO", Dia(1)}, {"ORIGEM", "M"}});
  SeedNota(11, {{"ORIGEM", "F"}});
  SeedNota(12, {{"CODIGO_FORNECEDOR", 7001}});
  SeedDevolucao(1, 12, 2);
  SeedNota(13);
  SeedDevolucao(2, 13, 0);  // a return without entry records: still one row
  SeedNota(14, {{"CODIGO_CLIENTE", 9999}});  // no such customer
  SeedNota(15, {{"CODIGO_INDICE", core::Variant::Null()}});
  SeedNota(16, {{"CODIGO_EMPRESA", 2}});
  SeedNota(17, {{"DATA_EMISSAO", Dia(3)}});
  SeedNota(18, {{"CODIGO_CLIENTE", core::Variant::Null()}});
  SeedDevolucao(3, 18, 1);  // a return needs no customer
  auto& f = Abre();
  f.AdrockDateTimeEdit1->SetDate(core::EncodeDate(2026, 3, 1));
  Lista(f, "G");
  EXPECT_EQ(Coluna(f, "Documento"), (Textos{"18", "13", "12", "12", "11", "10"}));
  EXPECT_EQ(Coluna(f, "Razão Social "),
            (Textos{"", "Supermercado Bom Preço Ltda", "Pecuária Boa Vista", "Pecuária Boa Vista",
                    "Supermercado Bom Preço Ltda", "Supermercado Bom Preço Ltda"}));
  EXPECT_EQ(Coluna(f, "Destinatário"), (Textos{"", "3001", "7001", "7001", "3001", "3001"}));
  std::vector<std::string> origens, devolucoes, entradas;
  for (f.MainTable.First(); !f.MainTable.Eof(); f.MainTable.Next()) {
    origens.push_back(f.MainTable.FieldByName("DESC_ORIGEM").AsString() + "/" +
                      f.MainTable.FieldByName("ORIGEM").AsString());
    devolucoes.push_back(f.MainTable.FieldByName("ID_NOTA_DEVOLUCAO").AsString() + "/" +
                         f.MainTable.FieldByName("RAZAO_SOCIAL_FORNECEDOR").AsString());
    entradas.push_back(f.MainTable.FieldByName("DATA_ENTRADA").DisplayText());
  }
  EXPECT_EQ(origens, (Textos{"Devolução/D", "Devolução/D", "Devolução/D", "Devolução/D", "Faturamento/F",
                             "Avulsa/M"}));
  EXPECT_EQ(devolucoes, (Textos{"3/Pecuária Boa Vista", "2/Pecuária Boa Vista", "1/Pecuária Boa Vista",
                                "1/Pecuária Boa Vista", "0/", "0/"}));
  EXPECT_EQ(entradas, (Textos{"01/03/2026", "", "01/03/2026", "02/03/2026", "", ""}));
}

// Key 0 of the key list holds the ticked letters; the list keeps the rows
// whose status letter is among them, and rows without a status (D, P) never.
TEST_F(ListaTest, OnlyTheTickedStatusesAreListedThroughKeyZero) {
  SeedNota(1, {{"SITUACAO", "G"}});
  SeedNota(2, {{"SITUACAO", "I"}});
  SeedNota(3, {{"SITUACAO", "C"}});
  SeedNota(4, {{"SITUACAO", "R"}});
  SeedNota(5, {{"SITUACAO", core::Variant::Null()}});
  fx->Seed("KORVA_MAT.NOTA_SAIDA_DIVERGENCIA", {{{"SEQUENCIAL_NOTA_SAIDA", 5}, {"DESCRICAO", "CFOP"}}});
  SeedNota(6, {{"SITUACAO", core::Variant::Null()}});
  struct Caso {
    std::string marcadas;
    Textos chave0;
    Textos documentos;
  } casos[] = {
      {"GICR", {"G", "I", "C", "R"}, {"4", "3", "2", "1"}},
      {"G", {"G"}, {"1"}},
      {"IR", {"I", "R"}, {"4", "2"}},
      {"C", {"C"}, {"3"}},
  };
  auto& f = Abre();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.marcadas);
    Lista(f, c.marcadas);
    EXPECT_EQ(Coluna(f, "Documento"), c.documentos);
    Textos chave0;
    auto r = fx->Session().Execute("SELECT CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0 ORDER BY CARACTER");
    for (const auto& linha : r.rows) chave0.push_back(linha[0].AsString());
    Textos esperado = c.chave0;
    std::sort(esperado.begin(), esperado.end());
    EXPECT_EQ(chave0, esperado);
  }
  // The D and P rows are computed but never reach the filter.
  EXPECT_EQ(fx->Scalar("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CARACTER IN ('D', 'P')").AsInteger(), 0);
}

TEST_F(ListaTest, WithNoBoxTickedTheListIsEmptyAndItsButtonsDisabled) {
  SeedNota(1);
  auto& f = Abre();
  // The first list, at show, has no box ticked.
  EXPECT_TRUE(f.MainTable.Active());
  EXPECT_TRUE(f.MainTable.IsEmpty());
  EXPECT_FALSE(f.B_Altera->Enabled());
  EXPECT_FALSE(f.Altera1->Enabled);
  EXPECT_FALSE(f.btnCartaCorrecao->Enabled());
  EXPECT_TRUE(f.Btn_Edoc->Enabled());
  EXPECT_TRUE(f.btnEventos->Enabled());
  Lista(f, "G");
  EXPECT_TRUE(f.B_Altera->Enabled());
  EXPECT_TRUE(f.btnCartaCorrecao->Enabled());
  Lista(f, "");
  EXPECT_TRUE(f.MainTable.IsEmpty());
  EXPECT_FALSE(f.B_Altera->Enabled());
  EXPECT_FALSE(f.btnCartaCorrecao->Enabled());
  EXPECT_EQ(fx->Scalar("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0").AsInteger(), 0);
}

// Both ends of the period are included; an end before the start lists
// nothing. The period moves only with "Localiza" or when the end date is
// left.
TEST_F(ListaTest, PeriodBoundsAreInclusiveAndTheEndDateRunsTheList) {
  for (int dia = 1; dia <= 4; ++dia) SeedNota(dia, {{"DATA_EMISSAO", Dia(dia)}});
  struct Caso {
    int inicio, fim;
    Textos documentos;
  } casos[] = {{2, 2, {"2"}}, {1, 3, {"3", "2", "1"}}, {3, 2, {}}, {4, 9, {"4"}}};
  auto& f = Abre();
  Lista(f, "G");
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.inicio) + "-" + std::to_string(c.fim));
    f.AdrockDateTimeEdit1->SetDate(core::EncodeDate(2026, 3, c.inicio));
    UiDriver::Focus(*f.AdrockDateTimeEdit2);
    f.AdrockDateTimeEdit2->SetDate(core::EncodeDate(2026, 3, c.fim));
    UiDriver::Focus(*f.combo_empresas);  // leaving the end date runs the list
    EXPECT_EQ(Coluna(f, "Documento"), c.documentos);
  }
  // Changing the start date or a box runs nothing by itself.
  f.AdrockDateTimeEdit1->SetDate(core::EncodeDate(2026, 3, 1));
  UiDriver::Click(*f.CkbEmitidas);
  EXPECT_EQ(Coluna(f, "Documento"), (Textos{"4"}));
}

// Pressing "Localiza" while the end date has the focus leaves the date
// (whose exit runs the list) and runs the list; it ends.
TEST_F(ListaTest, LocalizaFromTheEndDateRunsTheListAndEnds) {
  SeedNota(1);
  auto& f = Abre();
  UiDriver::Click(*f.CkbEmEmissao);
  UiDriver::Focus(*f.AdrockDateTimeEdit2);
  fx->ClearLog();
  ASSERT_TRUE(UiDriver::Click(*f.B_Localiza));
  EXPECT_EQ(f.ActiveControl(), nullptr);
  EXPECT_EQ(Coluna(f, "Documento"), (Textos{"1"}));
  int listas = 0;
  for (const auto& s : fx->LoggedSql()) listas += s.rfind("SELECT /*PRG #6751*/ *", 0) == 0;
  EXPECT_EQ(listas, 2);
}

TEST_F(ListaTest, CompaniesOfTheUserWithTheSessionsChosenAndItsInvoicesListed) {
  SeedNota(1);
  SeedNota(2, {{"CODIGO_EMPRESA", 2}});
  auto& f = Abre();
  EXPECT_EQ(f.Q_Empresa.FieldByName("CODIGO_EMPRESA").AsInteger(), 1);
  EXPECT_EQ(f.combo_empresas->Text(), "( 01) Frigorífico Modelo");
  Lista(f, "G");
  EXPECT_EQ(Coluna(f, "Documento"), (Textos{"1"}));
  std::vector<std::string> empresas;
  for (f.Q_Empresa.First(); !f.Q_Empresa.Eof(); f.Q_Empresa.Next())
    empresas.push_back(f.Q_Empresa.FieldByName("RAZAO_SOCIAL").AsString() + "|" +
                       f.Q_Empresa.FieldByName("CIDADE").AsString());
  EXPECT_EQ(empresas, (Textos{"( 01) Frigorífico Modelo|Campinas - SP", "( 02) Abatedouro Norte|Belém - PA"}));
  f.combo_empresas->SetKeyValue(1);
  f.combo_empresas->SetKeyValue(2);
  Lista(f, "G");
  EXPECT_EQ(Coluna(f, "Documento"), (Textos{"2"}));
}

TEST_F(ListaTest, ASessionCompanyOutsideTheUsersShowsNothingAndListsTheFirstCompany) {
  fx->Exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(3); END;");
  SeedNota(1, {{"CODIGO_EMPRESA", 2}});
  SeedNota(2, {{"CODIGO_EMPRESA", 3}});
  auto& f = Abre();
  EXPECT_EQ(f.combo_empresas->Text(), "");
  Lista(f, "G");
  // Q_Empresa's order puts "( 01)" first.
  EXPECT_EQ(f.MainTable.ParamByName("EMPRESA").AsInteger(), 1);
  EXPECT_TRUE(f.MainTable.IsEmpty());
  fx->Exec("DELETE FROM KORVA.EMPRESAS_PERMITIDAS WHERE CODIGO_EMPRESA = 1");
  f.Q_Empresa.Close();
  f.Q_Empresa.Open();
  Lista(f, "G");
  EXPECT_EQ(Coluna(f, "Documento"), (Textos{"1"}));
}

// The list reaches its rows through the company and issue-date index: the
// invoices of other companies and other days are never stepped through.
TEST_F(ListaTest, TheListReadsNoInvoiceOutsideTheCompanyAndPeriod) {
  fx->Session().StartTransaction();
  for (int i = 1; i <= 2000; ++i) {
    SeedNota(100 + i, {{"CODIGO_EMPRESA", i % 2 ? 1 : 2}, {"DATA_EMISSAO", Dia(i % 2 ? 3 : 2)},
                       {"ID_NOTA_FISCAL", 100 + i}});
  }
  for (int i = 1; i <= 5; ++i) SeedNota(i, {{"ID_NOTA_FISCAL", i}});
  fx->Session().Commit();
  auto& f = Abre();
  int64_t antes = db::sqlite::CountersOf(fx->Session()).fullScanSteps;
  Lista(f, "GICR");
  int64_t varridas = db::sqlite::CountersOf(fx->Session()).fullScanSteps - antes;
  EXPECT_EQ(f.MainTable.RecordCount(), 5);
  EXPECT_LT(varridas, 20) << "rows stepped through in full scans";
}

}  // namespace
}  // namespace notastest
