// The four search dialogs driven as a user drives them: the wrapped SELECT
// text, word searches with bound values, the single-row choice, the result
// column, Null on cancel, title-click sorts and the module-wide instances.
#include <gtest/gtest.h>

#include "forms/PesquisaGlobal.h"
#include "forms/tests/FormsTestSupport.h"
#include "runtime/Globals.h"
#include "testkit/GridReader.h"
#include "testkit/Raised.h"

using namespace ui;
using testkit::UiDriver;

namespace {

// Field numbers passed to the dialogs count from 1 in this list: 1 is ID, 2 is NOME and 3 is
// VALOR. The ids used below are Alcatra 1, Picanha 2 and Cupim d'Oeste 3.
const char* kItens = "SELECT ID, NOME, VALOR FROM KORVA.ITEM_TESTE";

// Chooses by text, so the order of the combo's items does not matter. The ASSERT needs a void
// function and leaves just this helper; the calling script carries on.
void Escolhe(TForm& f, const std::string& combo, const std::string& texto) {
  auto& c = UiDriver::Find<TComboBox>(f, combo);
  int i = c.Items.IndexOf(texto);
  ASSERT_GE(i, 0) << texto;
  UiDriver::Focus(c);
  c.Select(i);
}

// Types into the word-search box and presses Enter there.
void Procura(TForm& f, const std::string& texto) {
  auto& e = UiDriver::Find<TEdit>(f, "Word_Search");
  UiDriver::Focus(e);
  // Typing replaces the selection, so text from an earlier search does not stay in front of the
  // new one.
  e.SelectAll();
  UiDriver::Type(f, texto);
  UiDriver::Enter(f);
}

// Returns the names in the order shown, which lets one comparison check both the filter and the
// sort.
std::vector<std::string> Nomes(TForm& f) {
  return testkit::GridReader(UiDriver::Find<TDBGrid>(f, "DBGrid1")).Column("NOME");
}

// Seeds the items and installs the dialogs before each test, since the accessors such as
// nf::PesquisaGlobal5() hand out shared instances.
class Pesquisa : public formstest::FormsDbTest {
protected:
  void SetUp() override {
    FormsDbTest::SetUp();
    SemeiaItens();
    nf::InstalaPesquisas();  // the previous test's reset freed them
  }
};

TEST_F(Pesquisa, OpenWrapsTheTextAndReturnsTheResultColumnOfTheChosenRow) {
  host->Expect("F_PesquisaGlobal5", [](TForm& f) {
    auto& d = static_cast<nf::TF_PesquisaGlobal5&>(f);
    // The caller's text sits untouched inside the outer SELECT. The two comment lines mark the
    // places where a search puts its WHERE and a sort its ORDER BY. The order passed as "  NOME "
    // arrives trimmed and quoted.
    EXPECT_EQ(
        "SELECT * FROM (\r\n"
        "SELECT ID, NOME, VALOR FROM KORVA.ITEM_TESTE\r\n"
        ")\r\n"
        "/* Clausula WHERE */\r\n"
        "/* Clausula ORDER BY */\r\n"
        "ORDER BY \"NOME\"\r\n",
        d.Query.SQL.Text());
    EXPECT_EQ((std::vector<std::string>{"Alcatra", "Cupim d'Oeste", "Picanha"}), Nomes(f));
    EXPECT_EQ("Pesquisa ", f.Caption());
    EXPECT_EQ(d.DBGrid1, f.ActiveControl());  // no word search: the grid
    EXPECT_FALSE(d.Panel1->Visible());
    EXPECT_FALSE(d.B_Localizar->Visible());
    EXPECT_FALSE(d.Localizar1->Enabled);
    EXPECT_EQ(0, f.Tag);
    // Moves from Alcatra to the second row by name, so the result 2 (NOME) gives "Cupim d'Oeste".
    UiDriver::Key(f, VK_DOWN);
    UiDriver::Enter(f);  // Enter on the grid is OK
    return mrNone;
  });
  core::Variant v = nf::PesquisaGlobal5().Open(kItens, 2, 1, 1, nf::pgSingle, "  NOME ");
  EXPECT_EQ("Cupim d'Oeste", core::VarToStr(v));
  EXPECT_FALSE(nf::PesquisaGlobal5().Query.Active());
}

TEST_F(Pesquisa, CancelReturnsNullEvenWithARowHighlighted) {
  // One row for each dialog: how it is opened and how it is cancelled, by button or by Esc. The
  // shared script below moves the highlight first, so a Null result cannot come from an empty
  // choice.
  struct Caso {
    const char* form;
    std::function<core::Variant()> abre;
    std::function<void(TForm&)> cancela;
  };
  auto botao = [](TForm& f) { EXPECT_TRUE(UiDriver::Click(f, "B_Cancela")); };
  auto esc = [](TForm& f) { UiDriver::ShortCut(f, "Esc"); };
  const Caso casos[] = {
      {"F_PesquisaGlobal5", [] { return nf::PesquisaGlobal5().Open(kItens, 1, 2, 1, nf::pgWordSearch, ""); }, botao},
      {"F_PesquisaGlobal2", [] { return nf::PesquisaGlobal2().Open(kItens, 1, 2, 1, nf::pgSingle); }, esc},
      {"F_PesquisaGlobal",
       [] {
         // The older dialog takes its SQL and options from its members before Open, not as
         // arguments.
         auto& d = nf::PesquisaGlobal();
         d.Query.SQL.SetText(kItens);
         d.ResultField = 1;
         d.WordSearch = false;
         return d.Open();
       },
       botao},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.form);
    host->Expect(c.form, [&](TForm& f) {
      auto& g = UiDriver::Find<TDBGrid>(f, "DBGrid1");
      UiDriver::Focus(g);
      UiDriver::Key(f, VK_DOWN);
      // Records count from 0, so 1 is the second row.
      EXPECT_EQ(1, g.Data()->CurrentRecord());
      c.cancela(f);
      return mrNone;
    });
    EXPECT_TRUE(c.abre().IsNull());
  }
}

TEST_F(Pesquisa, AWordSearchFindingOneRowChoosesItOnlyInPesquisaGlobal5) {
  // A quote in the typed text is a value like any other.
  host->Expect("F_PesquisaGlobal5", [](TForm& f) {
    auto& d = static_cast<nf::TF_PesquisaGlobal5&>(f);
    EXPECT_EQ(d.Word_Search, f.ActiveControl());
    EXPECT_EQ("NOME", d.ComboBox1->Text());
    // The third number of Open picks the match mode, and its meaning differs: 3 gives "Contendo"
    // here and 1 gives "Iniciado" in the ROWID test, while PesquisaGlobal2 shows "Contendo" for 1.
    EXPECT_EQ("Contendo", d.ComboBox2->Text());
    EXPECT_EQ(1, f.Tag);
    // The text is trimmed, put in capitals and wrapped, so " d'oe " is bound as "%D'OE%". One row
    // matches and the dialog closes itself with mrOk.
    Procura(f, " d'oe ");
    EXPECT_EQ(mrOk, f.ModalResult());
    EXPECT_NE(std::string::npos,
              d.Query.SQL.Text().find("/* Clausula WHERE */\r\nWHERE Upper(\"NOME\") LIKE :PESQUISA\r\n"
                                      "/* Clausula ORDER BY */\r\n"))
        << d.Query.SQL.Text();
    EXPECT_EQ("%D'OE%", d.Query.ParamByName("PESQUISA").AsString());
    return mrNone;
  });
  EXPECT_EQ(3, nf::PesquisaGlobal5().Open(kItens, 1, 2, 3, nf::pgWordSearch, "").AsInteger());

  host->Expect("F_PesquisaGlobal2", [](TForm& f) {
    auto& d = static_cast<nf::TF_PesquisaGlobal2&>(f);
    EXPECT_EQ("Contendo", d.ComboBox2->Text());
    Procura(f, "d'oe");
    // The same single hit leaves PesquisaGlobal2 open. It takes a second Enter, now on the grid,
    // to choose the row.
    EXPECT_EQ(mrNone, f.ModalResult());
    EXPECT_EQ(std::vector<std::string>{"Cupim d'Oeste"}, Nomes(f));
    EXPECT_EQ(d.DBGrid1, f.ActiveControl());  // Enter in the box leaves for the grid
    UiDriver::Enter(f);
    return mrNone;
  });
  EXPECT_EQ("Cupim d'Oeste", core::VarToStr(nf::PesquisaGlobal2().Open(kItens, 2, 2, 1, nf::pgWordSearch)));
}

TEST_F(Pesquisa, MatchModesAndLetterCases) {
  struct Caso {
    std::string modo, radio, texto;
    std::vector<std::string> nomes;
  };
  // In the first case "a" finds Alcatra and Picanha, as Cupim d'Oeste has no such letter. For ">"
  // both sides are in capitals: PICANHA and CUPIM come after "C", ALCATRA does not. RB_Identico
  // keeps the case, so "picanha" finds nothing. The last text is compared as a plain value, so it
  // differs from all three names.
  const Caso casos[] = {
      {"Contendo", "RB_Maiusculas", "a", {"Alcatra", "Picanha"}},
      {"Iniciado", "RB_Minusculas", "PI", {"Picanha"}},
      {"Finalizado", "RB_Maiusculas", "STE", {"Cupim d'Oeste"}},
      {"=", "RB_Identico", "picanha", {}},
      {"=", "RB_Identico", "Picanha", {"Picanha"}},
      {">", "RB_Maiusculas", "c", {"Picanha", "Cupim d'Oeste"}},
      {"<>", "RB_Identico", "' OR '1'='1", {"Alcatra", "Picanha", "Cupim d'Oeste"}},
  };
  host->Expect("F_PesquisaGlobal2", [&](TForm& f) {
    auto& d = static_cast<nf::TF_PesquisaGlobal2&>(f);
    // The cases run in one open dialog, so each search also has to replace the condition left by
    // the one before.
    for (const Caso& c : casos) {
      SCOPED_TRACE(c.modo + " " + c.texto);
      Escolhe(f, "ComboBox2", c.modo);
      UiDriver::Click(f, c.radio);
      UiDriver::Find<TEdit>(f, "Word_Search").SetText(c.texto);
      EXPECT_TRUE(UiDriver::Click(f, "B_Localizar"));
      EXPECT_EQ(c.nomes, Nomes(f));
      EXPECT_EQ(std::string::npos, d.Query.SQL.Text().find("1'='1"));
    }
    UiDriver::Find<TEdit>(f, "Word_Search").SetText("");
    EXPECT_FALSE(UiDriver::Click(f, "B_Localizar"));  // nothing typed: disabled
    EXPECT_EQ("&Pesquisar", d.B_Localizar->Caption());
    return mrCancel;
  });
  // The inner ORDER BY ID fixes the row order that the expected lists rely on.
  nf::PesquisaGlobal2().Open(kItens + std::string(" ORDER BY ID"), 1, 2, 1, nf::pgWordSearch);
}

TEST_F(Pesquisa, RowidIsNeverShownAndOnlyPesquisaGlobal5DropsItFromTheFields) {
  // The alias makes an ordinary column look like a ROWID, in field position 1.
  const std::string sql = "SELECT ID ROWID, NOME FROM KORVA.ITEM_TESTE";
  host->Expect("F_PesquisaGlobal5", [](TForm& f) {
    auto& d = static_cast<nf::TF_PesquisaGlobal5&>(f);
    EXPECT_EQ((std::vector<std::string>{"NOME"}), testkit::GridReader(*d.DBGrid1).Captions());
    EXPECT_EQ((std::vector<std::string>{"NOME"}), std::vector<std::string>(d.ComboBox1->Items.begin(), d.ComboBox1->Items.end()));
    // Field 2 is looked up while ROWID still counts, which gives NOME. After the removal one field
    // would be left and 2 would point at nothing.
    EXPECT_EQ("NOME", d.ComboBox1->Text());  // chosen before ROWID went
    EXPECT_EQ("Iniciado", d.ComboBox2->Text());
    return mrCancel;
  });
  nf::PesquisaGlobal5().Open(sql, 1, 2, 1, nf::pgWordSearch, "");
  host->Expect("F_PesquisaGlobal2", [](TForm& f) {
    auto& d = static_cast<nf::TF_PesquisaGlobal2&>(f);
    EXPECT_EQ((std::vector<std::string>{"NOME"}), testkit::GridReader(*d.DBGrid1).Captions());
    EXPECT_EQ((std::vector<std::string>{"ROWID", "NOME"}),
              std::vector<std::string>(d.ComboBox1->Items.begin(), d.ComboBox1->Items.end()));
    return mrCancel;
  });
  nf::PesquisaGlobal2().Open(sql, 1, 1, 1, nf::pgWordSearch);
}

TEST_F(Pesquisa, TitleClickSortsAndKeepsTheSearch) {
  host->Expect("F_PesquisaGlobal5", [](TForm& f) {
    auto& d = static_cast<nf::TF_PesquisaGlobal5&>(f);
    Escolhe(f, "ComboBox1", "VALOR");
    Escolhe(f, "ComboBox2", ">=");
    // With this choice the column is compared without Upper, so VALOR is compared as it is.
    UiDriver::Click(f, "RB_Identico");
    Procura(f, "20");
    EXPECT_EQ((std::vector<std::string>{"Picanha", "Cupim d'Oeste"}), Nomes(f));
    // Columns count from 0 here, so 1 is NOME. The rows start in ID order, Picanha then Cupim
    // d'Oeste; the click swaps them and the condition on VALOR stays.
    d.CliqueTitulo(d.DBGrid1->Column(1));
    EXPECT_EQ((std::vector<std::string>{"Cupim d'Oeste", "Picanha"}), Nomes(f));
    std::string sql = d.Query.SQL.Text();
    EXPECT_NE(std::string::npos, sql.find("WHERE \"VALOR\" >= :PESQUISA\r\n/* Clausula ORDER BY */\r\nORDER BY \"NOME\"\r\n"))
        << sql;
    EXPECT_EQ(crDefault, Screen()->Cursor);
    return mrCancel;
  });
  nf::PesquisaGlobal5().Open(kItens, 1, 1, 1, nf::pgWordSearch, "ID");
}

TEST_F(Pesquisa, OlderDialogSearchesThroughItsParameterAndSortsBothWays) {
  auto& d = nf::PesquisaGlobal();
  // The caller's own SQL holds the condition, and the dialog just fills :WordSearch. With nothing
  // typed the value is "%%", so all three rows show on opening.
  d.Query.SQL.SetText("SELECT ID, NOME FROM KORVA.ITEM_TESTE WHERE UPPER(NOME) LIKE :WordSearch");
  d.ResultField = 1;
  d.WordSearch = true;
  host->Expect("F_PesquisaGlobal", [&](TForm& f) {
    EXPECT_EQ("%%", d.Query.ParamByName("WordSearch").AsString());
    EXPECT_EQ(3, d.Query.RecordCount());
    EXPECT_TRUE(d.Pesquisar1->Enabled);
    UiDriver::Click(f, "RB_Iniciado");
    Procura(f, " cu");
    EXPECT_EQ("CU%", d.Query.ParamByName("WordSearch").AsString());
    EXPECT_EQ(std::vector<std::string>{"Cupim d'Oeste"}, Nomes(f));
    // Sorting keeps the parameter; a second click on the column reverses.
    UiDriver::Click(f, "RB_Conteudo");
    Procura(f, "a");
    d.CliqueTitulo(d.DBGrid1->Column(1));
    // The sort rebuilds the text with the condition kept, and the closing comment states the
    // direction. The next click on the same column turns both to DESC.
    EXPECT_EQ(
        "SELECT ID, NOME FROM KORVA.ITEM_TESTE where UPPER(NOME) LIKE :WordSearch order by \"NOME\" ASC /* ORDER ASC */\r\n",
        d.Query.SQL.Text());
    EXPECT_EQ((std::vector<std::string>{"Alcatra", "Picanha"}), Nomes(f));
    d.CliqueTitulo(d.DBGrid1->Column(1));
    EXPECT_NE(std::string::npos, d.Query.SQL.Text().find("order by \"NOME\" DESC /* ORDER DESC */"));
    EXPECT_EQ((std::vector<std::string>{"Picanha", "Alcatra"}), Nomes(f));
    // A column the database refuses: the old text comes back.
    std::string antes = d.Query.SQL.Text();
    dialogs->Expect("Erro no filtro!", TMsgDlgType::mtError);
    // A column made by hand stands for a sort the database rejects. The handler shows the message
    // and raises EAbort, and the query is open again with its former text, so the dialog can still
    // be used.
    TColumn errada;
    errada.FieldName = "NAO_EXISTE";
    EXPECT_EQ(testkit::Raised<core::EAbort>([&] { d.CliqueTitulo(errada); }), "Operation aborted");
    EXPECT_EQ(antes, d.Query.SQL.Text());
    EXPECT_TRUE(d.Query.Active());
    UiDriver::Focus(*d.DBGrid1);
    // The order is now descending, Picanha then Alcatra, so one step down reaches Alcatra with ID
    // 1.
    UiDriver::Key(f, VK_DOWN);
    EXPECT_TRUE(UiDriver::Click(f, "B_OK"));
    return mrNone;
  });
  EXPECT_EQ(1, d.Open().AsInteger());
  // GetResults still answers for the chosen row after Open has returned, here with field 2, NOME.
  EXPECT_EQ("Alcatra", core::VarToStr(d.GetResults(2)));
  EXPECT_FALSE(d.Query.Active());
}

TEST_F(Pesquisa, TheModuleWideDialogsComeFromTheRuntimesSlots) {
  EXPECT_EQ(&nf::PesquisaGlobal5(), nf::F_PesquisaGlobal5);
  EXPECT_EQ("TF_PesquisaGlobalXE", nf::PesquisaGlobalXE().className());
  EXPECT_EQ("DBXConnection", nf::PesquisaGlobalXE().Query.DatabaseName());
  EXPECT_EQ("Data_Base", nf::PesquisaGlobal2().Query.DatabaseName());
  // Freeing the form also empties its slot, so the accessor raises ENotAvailable with the dialog's
  // name instead of handing out a dead object.
  nf::F_PesquisaGlobal2->Free();
  try {
    nf::PesquisaGlobal2();
    ADD_FAILURE() << "no error";
  } catch (const core::ENotAvailable& e) {
    EXPECT_STREQ("A pesquisa F_PesquisaGlobal2 não está disponível nesta versão do módulo.", e.what());
  }
  // Installing again brings the freed dialog back while the other dialogs are still in place.
  nf::InstalaPesquisas();
  EXPECT_EQ("F_PesquisaGlobal2", nf::PesquisaGlobal2().Name);
}

}  // namespace
