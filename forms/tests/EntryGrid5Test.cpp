// The browse base and its filter dialog driven as a user drives them:
// buttons by rights and rows, filters rewritten behind the WHERE marker with
// bound values, the listing and the title-click sorts.
#include <gtest/gtest.h>

#include "forms/DetailGrid5.h"
#include "forms/EntryGrid5.h"
#include "forms/tests/FormsTestSupport.h"
#include "platform/ui/DataAware.h"
#include "testkit/GridReader.h"

using namespace ui;
using testkit::UiDriver;

namespace {

class TF_ListaItens : public nf::TF_EntryGrid5 {
public:
  explicit TF_ListaItens(TComponent* owner) : nf::TF_EntryGrid5(owner) {
    Name = "F_ListaItens";
    SetCaption("Itens");
    // The filter writes its WHERE between the two markers and a sort rewrites from the ORDER BY
    // marker down, so neither disturbs the other. Wrapping the inner SELECT as X lets the
    // conditions follow a finished query.
    MainTable.SQL.SetText(
        "SELECT * FROM (SELECT ID, NOME, VALOR, DATA FROM KORVA.ITEM_TESTE) X\n"
        "/* Clausula WHERE */\n/* Clausula ORDER BY */\nORDER BY \"ID\"");
    DBGrid1 = new TDBGrid(this);
    DBGrid1->Name = "DBGrid1";
    DBGrid1->SetParent(this);
    DBGrid1->SetDataSource(&DS_MainTable);
    Grid = DBGrid1;
  }
  TDBGrid* DBGrid1;
};

void Escolhe(TForm& f, const std::string& combo, const std::string& texto) {
  auto& c = UiDriver::Find<TComboBox>(f, combo);
  int i = c.Items.IndexOf(texto);
  // A text missing from the combo ends the helper before Select. ASSERT leaves this function only,
  // so the calling step goes on with the combo unchanged.
  ASSERT_GE(i, 0) << texto;
  UiDriver::Focus(c);
  c.Select(i);
}

void Digita(TForm& f, const std::string& nome, const std::string& texto) {
  auto& e = UiDriver::Find<TDBEdit>(f, nome);
  UiDriver::Focus(e);
  e.SelectAll();
  UiDriver::Type(f, texto);
}

// One criterion row typed into the dialog: a new row, then its boxes.
void NovoCriterio(TForm& f, const std::string& campo, const std::string& operador,
                  const std::string& valor1, const std::string& valor2 = "",
                  const std::string& conector = "") {
  EXPECT_TRUE(UiDriver::Click(f, "nbInsert"));
  if (!conector.empty()) Escolhe(f, "DBComboBox3", conector);
  Escolhe(f, "DBComboBox1", campo);
  // The operator is chosen before the values because it governs their boxes: DBEdit2 takes text
  // for "ENTRE" but is read-only for "IGUAL", and choosing "NULO" clears both values.
  Escolhe(f, "DBComboBox2", operador);
  if (!valor1.empty()) Digita(f, "DBEdit1", valor1);
  if (!valor2.empty()) Digita(f, "DBEdit2", valor2);
}

// Fixture with the list already on screen over the three items. The list is not modal, so tests
// click it directly, whereas the filter dialog runs inside the click and needs its step queued
// beforehand.
class EntryGrid5 : public formstest::FormsDbTest {
protected:
  void SetUp() override {
    FormsDbTest::SetUp();
    SemeiaItens();
    // One date among three rows lets "IGUAL" find row 2 alone and "NULO" find rows 1 and 3.
    fx->Exec("UPDATE KORVA.ITEM_TESTE SET DATA = TO_DATE('15/03/2026','DD/MM/YYYY') WHERE ID = 2");
    Direitos(0, 0, 0);
    // The flag is global and may still be true from an earlier form. Clearing it before the list
    // is created lets the first test prove that this list set it.
    nf::GridEntradaCriado = false;
    lista = Create<TF_ListaItens>(Application());
    lista->Show();
  }
  std::vector<std::string> Nomes() {
    return testkit::GridReader(*lista->DBGrid1).Column("NOME");
  }
  // Runs the filter dialog with one scripted step.
  void Filtra(std::function<int(TForm&)> passo) {
    host->Expect("F_FiltroGlobal2", std::move(passo));
    EXPECT_TRUE(UiDriver::Click(*lista, "B_Filtro"));
  }
  TF_ListaItens* lista = nullptr;
};

TEST_F(EntryGrid5, CreatingABrowseFormSwitchesTheAuditLogOn) {
  EXPECT_TRUE(nf::GridEntradaCriado);
  EXPECT_EQ("EntryGrid5", nf::TF_EntryGrid5(nullptr).Caption());
}

TEST_F(EntryGrid5, ButtonsFollowRightsAndRows) {
  // B_Novo depends on the insert right alone; change, delete and print need a row, and delete
  // needs its right as well. So with an empty table and nothing denied, B_Novo is the one button
  // of the four left on.
  struct Caso {
    int noInsert, noDelete;
    bool vazia;
    bool novo, altera, exclui, imprime;
  };
  const Caso casos[] = {{0, 0, false, true, true, true, true},
                        {0, 1, false, true, true, false, true},
                        {1, 0, false, false, true, true, true},
                        {0, 0, true, true, false, false, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.noInsert) + std::to_string(c.noDelete) + std::to_string(c.vazia));
    Direitos(c.noInsert, 0, c.noDelete);
    // The rows are not seeded again, so the empty case has to stay last in the table.
    if (c.vazia) fx->Exec("DELETE FROM KORVA.ITEM_TESTE");
    auto* f = Create<TF_ListaItens>(Application());
    f->Show();
    EXPECT_EQ(c.novo, f->B_Novo->Enabled());
    EXPECT_EQ(c.altera, f->B_Altera->Enabled());
    EXPECT_EQ(c.exclui, f->B_Exclui->Enabled());
    EXPECT_EQ(c.imprime, f->B_Print->Enabled());
    EXPECT_EQ(c.novo, f->Novo1->Enabled);
    EXPECT_EQ(c.altera, f->Altera1->Enabled);
    EXPECT_EQ(c.exclui, f->Exclui1->Enabled);
    EXPECT_EQ(c.imprime, f->Imprime1->Enabled);
    f->Free();
  }
}

TEST_F(EntryGrid5, ButtonsADescendantHidStayAsTheyAre) {
  lista->B_Exclui->SetVisible(false);
  lista->B_Exclui->SetEnabled(false);
  // Rights and rows would both allow deleting here, so B_Exclui stays off just because the
  // recalculation leaves a hidden button alone.
  lista->Ativa_Desativa_Botoes();
  EXPECT_FALSE(lista->B_Exclui->Enabled());
  EXPECT_FALSE(lista->B_Pesquisa_Principal->Visible());
}

TEST_F(EntryGrid5, FilterWritesBoundCriteriaBehindTheWhereMarker) {
  Filtra([](TForm& f) {
    // The navigator inserts before the current row, as the original.
    NovoCriterio(f, "VALOR", "MENOR IGUAL", "20", "", "OU");
    NovoCriterio(f, "NOME", "INICIADO", "P");
    EXPECT_TRUE(UiDriver::Click(f, "B_OK"));
    return mrNone;
  });
  // NOME was typed last but comes first, because its row was inserted before VALOR. The "OU" of
  // the VALOR row becomes the OR in front of its own condition, and the first condition carries no
  // connector. Parameters are numbered in the order of the text.
  EXPECT_EQ(
      "SELECT * FROM (SELECT ID, NOME, VALOR, DATA FROM KORVA.ITEM_TESTE) X\r\n"
      "/* Clausula WHERE */\r\n"
      "WHERE \r\n"
      "  \"NOME\" LIKE :FILTRO_1\r\n"
      "OR  \"VALOR\" <= :FILTRO_2\r\n"
      "/* Clausula ORDER BY */\r\n"
      "ORDER BY \"ID\"\r\n",
      lista->MainTable.SQL.Text());
  EXPECT_EQ((std::vector<std::string>{"Alcatra", "Picanha", "Cupim d'Oeste"}), Nomes());
  // "INICIADO" puts its % into the bound value and not into the SQL text.
  EXPECT_EQ("P%", lista->MainTable.ParamByName("FILTRO_1").AsString());
  EXPECT_EQ(2, lista->Q_Criterio_Filtro2.RecordCount());
  // The dialog is gone after OK, while its two criteria stay in the list's Q_Criterio_Filtro2,
  // from which the next run starts.
  EXPECT_EQ(nullptr, lista->F_FiltroGlobal2);
}

TEST_F(EntryGrid5, FilteringTwiceKeepsOnlyTheSecondAndCancelKeepsTheFirst) {
  Filtra([](TForm& f) {
    NovoCriterio(f, "NOME", "IGUAL", "Alcatra");
    UiDriver::Click(f, "B_OK");
    return mrNone;
  });
  EXPECT_EQ(std::vector<std::string>{"Alcatra"}, Nomes());
  // The second run starts from the first criterion; the user replaces it.
  Filtra([](TForm& f) {
    auto& campo = UiDriver::Find<TComboBox>(f, "DBComboBox1");
    EXPECT_EQ("NOME", campo.Text());
    EXPECT_EQ("Alcatra", UiDriver::Find<TDBEdit>(f, "DBEdit1").Text());
    EXPECT_TRUE(UiDriver::Click(f, "nbDelete"));
    NovoCriterio(f, "VALOR", "MAIOR", "15");
    UiDriver::Click(f, "B_OK");
    return mrNone;
  });
  EXPECT_EQ((std::vector<std::string>{"Picanha", "Cupim d'Oeste"}), Nomes());
  std::string sql = lista->MainTable.SQL.Text();
  // The quoted name is searched for because the inner SELECT keeps a bare NOME. Not finding it
  // shows that the second filter replaced the first one's lines instead of adding to them.
  EXPECT_EQ(std::string::npos, sql.find("\"NOME\"")) << sql;
  EXPECT_EQ(1, lista->Q_Criterio_Filtro2.RecordCount());
  // Cancel leaves list and criteria as they were.
  Filtra([](TForm& f) {
    // This removes a row from the dialog's own criteria, which reach the list with OK; after
    // Cancel the list still counts one.
    EXPECT_TRUE(UiDriver::Click(f, "nbDelete"));
    UiDriver::Click(f, "B_Cancela");
    return mrNone;
  });
  EXPECT_EQ(sql, lista->MainTable.SQL.Text());
  EXPECT_EQ((std::vector<std::string>{"Picanha", "Cupim d'Oeste"}), Nomes());
  EXPECT_EQ(1, lista->Q_Criterio_Filtro2.RecordCount());
  // An OK without criteria removes the filter.
  Filtra([](TForm& f) {
    EXPECT_TRUE(UiDriver::Click(f, "nbDelete"));
    UiDriver::Click(f, "B_OK");
    return mrNone;
  });
  EXPECT_EQ(3, static_cast<int>(Nomes().size()));
  EXPECT_EQ(0, lista->Q_Criterio_Filtro2.RecordCount());
}

TEST_F(EntryGrid5, CriterionValuesNeverBecomeSqlText) {
  struct Caso {
    std::string campo, operador, valor1, valor2;
    std::vector<std::string> nomes;
  };
  // The expected names show how values are read: "1, 3" is a list of two IDs, "10,5" has a decimal
  // comma and so leaves out Alcatra at 10.5, and "ENTRE" includes its upper bound, as Picanha at
  // 30 shows. The text with quotes and OR finds nothing because it is compared as a plain value.
  const Caso casos[] = {
      {"NOME", "CONTENDO", "d'Oe", "", {"Cupim d'Oeste"}},
      {"NOME", "FINALIZADO", "' OR '1'='1", "", {}},
      {"ID", "DENTRO", "1, 3", "", {"Alcatra", "Cupim d'Oeste"}},
      {"VALOR", "ENTRE", "15", "30", {"Picanha", "Cupim d'Oeste"}},
      {"DATA", "IGUAL", "15/03/2026", "", {"Picanha"}},
      {"DATA", "NULO", "", "", {"Alcatra", "Cupim d'Oeste"}},
      {"VALOR", "DIFERENTE", "10,5", "", {"Picanha", "Cupim d'Oeste"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.campo + " " + c.operador + " " + c.valor1);
    Filtra([&](TForm& f) {
      // The dialog opens with the criteria of the case before, so they are deleted first; the cast
      // gives access to its dataset to see when none is left.
      auto& ds = static_cast<nf::TF_FiltroGlobal2&>(f).Q_Criterio;
      while (!ds.IsEmpty()) UiDriver::Click(f, "nbDelete");
      NovoCriterio(f, c.campo, c.operador, c.valor1, c.valor2);
      UiDriver::Click(f, "B_OK");
      return mrNone;
    });
    EXPECT_EQ(c.nomes, Nomes());
    // "Oe" occurs in the first case's typed value and nowhere in the fixed text of the statement,
    // so finding it would mean that a value was written into the SQL.
    EXPECT_EQ(std::string::npos, lista->MainTable.SQL.Text().find("Oe")) << lista->MainTable.SQL.Text();
  }
}

TEST_F(EntryGrid5, InvalidCriteriaAndBadDatesLeaveTheListAsItWas) {
  std::string antes = lista->MainTable.SQL.Text();
  // A list written with an ORDER BY of its own and no markers: the WHERE
  // lands after it and the test run refuses the statement.
  auto* semMarcas = Create<TF_ListaItens>(Application());
  semMarcas->MainTable.SQL.SetText("SELECT ID, NOME FROM KORVA.ITEM_TESTE ORDER BY ID");
  semMarcas->Show();
  dialogs->Expect("Erro no Critério de Seleção!", TMsgDlgType::mtError);
  host->Expect("F_FiltroGlobal2", [](TForm& f) {
    NovoCriterio(f, "ID", "IGUAL", "1");
    UiDriver::Click(f, "B_OK");
    return mrNone;
  });
  EXPECT_TRUE(UiDriver::Click(*semMarcas, "B_Filtro"));
  // The earlier statement is put back and reopened after the failed run. The line break at the end
  // comes from Text(), which closes each line with one.
  EXPECT_EQ("SELECT ID, NOME FROM KORVA.ITEM_TESTE ORDER BY ID\r\n", semMarcas->MainTable.SQL.Text());
  EXPECT_EQ(3, semMarcas->MainTable.RecordCount());
  dialogs->Expect("Data Inválida!\n\rFormato válido : DD/MM/AAAA", TMsgDlgType::mtError);
  Filtra([](TForm& f) {
    NovoCriterio(f, "DATA", "MAIOR", "2026-03-15");
    UiDriver::Click(f, "B_OK");
    return mrNone;
  });
  EXPECT_EQ(antes, lista->MainTable.SQL.Text());
  EXPECT_EQ(3, static_cast<int>(Nomes().size()));
  EXPECT_EQ(0, lista->Q_Criterio_Filtro2.RecordCount());  // neither run was kept
  EXPECT_EQ(crDefault, Screen()->Cursor);
}

TEST_F(EntryGrid5, NewCriterionRowsStartWithTheDialogsDefaults) {
  Filtra([](TForm& f) {
    EXPECT_EQ("Filtro", f.Caption());
    EXPECT_TRUE(UiDriver::Click(f, "nbInsert"));
    auto& dlg = static_cast<nf::TF_FiltroGlobal2&>(f);
    EXPECT_EQ("ID", dlg.CampoDefault);
    EXPECT_EQ("E", dlg.Q_Criterio.FieldByName("CONECTOR").AsString());
    EXPECT_EQ("IGUAL", dlg.Q_Criterio.FieldByName("OPERADOR").AsString());
    EXPECT_EQ("ID", dlg.Q_Criterio.FieldByName("CAMPO").AsString());
    EXPECT_EQ((std::vector<std::string>{"CONTENDO", "DENTRO", "DIFERENTE", "ENTRE", "FINALIZADO", "IGUAL",
                                        "INICIADO", "MAIOR", "MAIOR IGUAL", "MENOR", "MENOR IGUAL", "NULO"}),
              std::vector<std::string>(dlg.DBComboBox2->Items.begin(), dlg.DBComboBox2->Items.end()));
    // The second value is typed only for "ENTRE"; "NULO" takes none.
    Digita(f, "DBEdit1", "5");
    EXPECT_TRUE(UiDriver::Focus(*dlg.DBEdit2));
    EXPECT_TRUE(dlg.DBEdit2->ReadOnly);
    Escolhe(f, "DBComboBox2", "ENTRE");
    // The boxes are entered again after the operator changed, as a user would do, before ReadOnly
    // is checked: DBEdit2 refused input under "IGUAL" and now takes the 9.
    EXPECT_TRUE(UiDriver::Focus(*dlg.DBEdit1));
    EXPECT_TRUE(UiDriver::Focus(*dlg.DBEdit2));
    EXPECT_FALSE(dlg.DBEdit2->ReadOnly);
    UiDriver::Type(f, "9");
    EXPECT_TRUE(UiDriver::Focus(*dlg.DBEdit1));
    Escolhe(f, "DBComboBox2", "NULO");
    // The 5 and the 9 typed before are gone, so no leftover value stays in a criterion that uses
    // none.
    EXPECT_TRUE(dlg.Q_Criterio.FieldByName("VALOR1").IsNull());
    EXPECT_TRUE(dlg.Q_Criterio.FieldByName("VALOR2").IsNull());
    UiDriver::Click(*dlg.DBEdit1);
    EXPECT_TRUE(dlg.DBEdit1->ReadOnly);
    UiDriver::Click(f, "B_Cancela");
    return mrNone;
  });
}

TEST_F(EntryGrid5, PrintPreviewsTheGridWithTheTranslatedTitle) {
  // The listing routine is global. The call returns the one installed until now, kept here for the
  // end of the test; with none installed, printing shows the error box.
  auto instalada = nf::SetExibeListagem(nullptr);
  dialogs->Expect("A listagem de conferência não está disponível nesta versão do módulo.",
                  TMsgDlgType::mtError);
  EXPECT_TRUE(UiDriver::Click(*lista, "B_Print"));
  std::vector<std::string> titulos;
  nf::SetExibeListagem([&](TForm&, const nf::FonteListagem& fonte, const std::string& titulo) {
    EXPECT_EQ(fonte.Grid, lista->DBGrid1);
    titulos.push_back(titulo);
  });
  UiDriver::ShortCut(*lista, "Ctrl+P");
  ModuleLangDispatcher().SetActiveLanguage(2);
  EXPECT_EQ("&Imprime", lista->B_Print->Caption());
  EXPECT_EQ("En&contra", lista->B_Localiza->Caption());
  UiDriver::Click(*lista, "B_Print");
  // The test's routine holds a reference to titulos, so it must be taken out before that vector
  // goes out of scope.
  nf::SetExibeListagem(instalada);
  EXPECT_EQ((std::vector<std::string>{"Listagem Itens", "ListadoItens"}), titulos);
}

TEST_F(EntryGrid5, TitleClicksSortTheList) {
  lista->CliqueTitulo(*lista->DBGrid1, lista->DBGrid1->Column(1));
  EXPECT_EQ((std::vector<std::string>{"Alcatra", "Cupim d'Oeste", "Picanha"}), Nomes());
  EXPECT_NE(std::string::npos, lista->MainTable.SQL.Text().find("/* Clausula ORDER BY */\r\nORDER BY \"NOME\"\r\n"));

  // A table view sorts by its focused column, against the sort it shows.
  auto* view = new TcxGridDBTableView(lista);
  view->Name = "cxGridTV1";
  view->SetDataSource(&lista->DS_MainTable);
  auto* valor = view->CreateColumn("cxGridTV1VALOR", "VALOR", "Valor");
  view->FocusedColumn = valor;
  lista->CliqueTituloCxGrid(*view, *valor);
  EXPECT_NE(std::string::npos, lista->MainTable.SQL.Text().find("ORDER BY \"VALOR\" ASC"));
  // The direction comes from the sort the column shows: with none the click wrote ASC, with
  // ascending it writes DESC. The test sets that order by hand before the second click, which
  // gives 30, 20 and 10.5.
  valor->SetSortOrder(TcxSortOrder::soAscending);
  lista->CliqueTituloCxGrid(*view, *valor);
  EXPECT_NE(std::string::npos, lista->MainTable.SQL.Text().find("ORDER BY \"VALOR\" DESC"));
  EXPECT_EQ((std::vector<std::string>{"Picanha", "Cupim d'Oeste", "Alcatra"}), Nomes());
}

TEST_F(EntryGrid5, EnterInTheGridWrapsToTheFirstColumn) {
  UiDriver::Focus(*lista->DBGrid1);
  // Index 3 is DATA, the last of the four columns, so Enter has no next column to go to.
  lista->DBGrid1->SetSelectedIndex(3);
  UiDriver::Enter(*lista);
  EXPECT_EQ(0, lista->DBGrid1->SelectedIndex());
}

}  // namespace

namespace {

// A list whose buttons open its editor, as the module's browse screens do.
class TF_EditorDaLista : public nf::TF_DetailGrid5 {
public:
  // The edits are bound to the list's own data source, so the editor works on the row selected in
  // the list and nothing has to be copied between the two.
  TF_EditorDaLista(TComponent* owner, db::TDataSource& ds) : nf::TF_DetailGrid5(owner) {
    Name = "F_EditorDaLista";
    for (const char* campo : {"ID", "NOME"}) {
      auto* e = new TDBEdit(this);
      e->Name = std::string("E_") + campo;
      e->SetParent(this);
      e->SetDataField(campo);
      e->SetDataSource(&ds);
    }
  }
};

class TF_ListaComEditor : public TF_ListaItens {
public:
  explicit TF_ListaComEditor(TComponent* owner) : TF_ListaItens(owner) {
    Name = "F_ListaComEditor";
    // The statements write ID and NOME, the two fields the editor offers. :OLD_ID is the key from
    // before the edit, so the row is still found if ID itself was changed.
    UPD_MainTable.InsertSQL.Add("INSERT INTO KORVA.ITEM_TESTE (ID, NOME) VALUES (:ID, :NOME)");
    UPD_MainTable.ModifySQL.Add("UPDATE KORVA.ITEM_TESTE SET NOME = :NOME WHERE ID = :OLD_ID");
    UPD_MainTable.DeleteSQL.Add("DELETE FROM KORVA.ITEM_TESTE WHERE ID = :OLD_ID");
    editor = Create<TF_EditorDaLista>(this, DS_MainTable);
    // New is attached by assigning OnClick, change and delete by overriding the click methods, so
    // the test below covers both ways.
    B_Novo->OnClick = [this](TObject*) { editor->NovoRegistro(MainTable); };
  }
  void B_AlteraClick(TObject*) override { editor->AlteraRegistro(MainTable); }
  // pergunta is true, so the user's answer decides and the 0 has no effect.
  void B_ExcluiClick(TObject*) override { editor->ExcluiRegistro(MainTable, true, 0); }
  TF_EditorDaLista* editor;
};

TEST_F(EntryGrid5, TheListsButtonsRunItsEditorAndFollowWhatItSavesAndDeletes) {
  // Starting without rows takes the buttons through both changes: off at first, on after the first
  // save, off again once the last row is deleted.
  fx->Exec("DELETE FROM KORVA.ITEM_TESTE");
  auto* f = Create<TF_ListaComEditor>(Application());
  f->Show();
  EXPECT_FALSE(f->B_Altera->Enabled());
  EXPECT_FALSE(f->B_Exclui->Enabled());
  host->Expect("F_EditorDaLista", [](TForm& e) {
    Digita(e, "E_ID", "7");
    Digita(e, "E_NOME", "Costela");
    EXPECT_TRUE(UiDriver::Click(e, "B_Grava"));
    return mrNone;
  });
  EXPECT_TRUE(UiDriver::ClickMenu(*f, "Novo1"));
  EXPECT_EQ(std::vector<std::string>{"Costela"}, testkit::GridReader(*f->DBGrid1).Column("NOME"));
  EXPECT_EQ(1, ItensComitados());
  EXPECT_TRUE(f->B_Altera->Enabled());
  EXPECT_TRUE(f->Exclui1->Enabled);

  // A change the database refuses leaves the editor open on the row; the
  // user gives up and the list shows what is stored.
  f->editor->OnCommit = [](int) { throw core::EDatabaseError("ORA-20001: Item bloqueado"); };
  dialogs->Expect("ORA-20001: Item bloqueado", TMsgDlgType::mtError);
  dialogs->Expect("Dados alterados. Deseja gravar o registro?", TMsgDlgType::mtConfirmation, mrNo);
  host->Expect("F_EditorDaLista", [&](TForm& e) {
    Digita(e, "E_NOME", "Costela Minga");
    EXPECT_TRUE(UiDriver::Click(e, "B_Grava"));
    EXPECT_EQ(db::TDataSetState::dsEdit, f->MainTable.State());
    EXPECT_TRUE(UiDriver::Click(e, "B_Sair"));
    return mrNone;
  });
  EXPECT_TRUE(UiDriver::Click(*f, "B_Altera"));
  EXPECT_EQ(std::vector<std::string>{"Costela"}, testkit::GridReader(*f->DBGrid1).Column("NOME"));

  // The throwing handler would make the delete fail and roll back too, so it is replaced first.
  f->editor->OnCommit = [](int) {};
  dialogs->Expect("Deseja excluir registro?", TMsgDlgType::mtConfirmation, mrYes);
  EXPECT_TRUE(UiDriver::Click(*f, "B_Exclui"));
  EXPECT_EQ(0, ItensComitados());
  EXPECT_FALSE(f->B_Altera->Enabled());
  EXPECT_FALSE(f->Exclui1->Enabled);
}

}  // namespace
