// The record editor base driven as a user drives it: saves and deletes in
// one transaction, rollbacks that leave the row being edited, rights, the
// close question and the translated texts.
#include <gtest/gtest.h>

#include "forms/DetailGrid5.h"
#include "forms/tests/FormsTestSupport.h"
#include "platform/ui/DataAware.h"
#include "testkit/Raised.h"

using namespace ui;
using testkit::UiDriver;

namespace {

// An editor as the module writes them: a data-aware edit and a grid over
// the caller's query.
class TF_EditorItem : public nf::TF_DetailGrid5 {
public:
  // The tests look controls up by the names set here, and host->Expect waits for the form name, so
  // a renamed control breaks the scripts at run time and not at compile time.
  explicit TF_EditorItem(TComponent* owner) : nf::TF_DetailGrid5(owner) {
    Name = "F_EditorItem";
    E_Id = new TDBEdit(this);
    E_Id->Name = "E_Id";
    E_Id->SetParent(this);
    E_Nome = new TDBEdit(this);
    E_Nome->Name = "E_Nome";
    E_Nome->SetParent(this);
    DBGrid1 = new TDBGrid(this);
    DBGrid1->Name = "DBGrid1";
    DBGrid1->SetParent(this);
    E_Id->SetDataField("ID");
    E_Nome->SetDataField("NOME");
  }
  // The edits and the grid share DS, so this one link moves them together. They work on the
  // caller's query itself, which is why a test can check itens.q while the editor is showing.
  void Liga(db::TQuery& q) {
    DS.SetDataSet(&q);
    E_Id->SetDataSource(&DS);
    E_Nome->SetDataSource(&DS);
    DBGrid1->SetDataSource(&DS);
  }
  db::TDataSource DS;
  TDBEdit* E_Id;
  TDBEdit* E_Nome;
  TDBGrid* DBGrid1;
};

// Replaces the edit's text as a user does: select all, then type.
void Digita(TForm& f, const std::string& nome, const std::string& texto) {
  auto& e = UiDriver::Find<TDBEdit>(f, nome);
  // Type receives the form and not the edit, so the keys go to whatever control has the focus.
  UiDriver::Focus(e);
  e.SelectAll();
  UiDriver::Type(f, texto);
}

// Fixture with three seeded rows, no right denied and the cached-updates query open on row 1. The
// editor exists but is not shown: a test first queues its dialog answers and form steps, then
// calls a method of the editor that uses them up.
class DetailGrid5 : public formstest::FormsDbTest {
protected:
  void SetUp() override {
    FormsDbTest::SetUp();
    SemeiaItens();
    Direitos(0, 0, 0);
    itens.q.Open();
    editor = Create<TF_EditorItem>(Application());
    editor->Liga(itens.q);
    // The handler gets 0 for a save and 1 for a delete, so commits tells which operation ran and
    // how often. Tests of a failing commit replace it with one that throws.
    editor->OnCommit = [this](int k) { commits.push_back(k); };
  }
  // Reads the stored row by SQL and not from the dataset, so an edit still held in the cached
  // updates does not show here. ItensComitados is the check for what was committed.
  std::string NomeNoBanco(int id) {
    return core::VarToStr(fx->Scalar("SELECT NOME FROM KORVA.ITEM_TESTE WHERE ID = " + std::to_string(id)));
  }
  formstest::ConsultaItens itens;
  TF_EditorItem* editor = nullptr;
  std::vector<int> commits;
};

TEST_F(DetailGrid5, NewRowIsSavedAppliedAndCommittedOnce) {
  // The step is queued before NovoRegistro because the form is shown inside that call. Returning
  // mrNone adds no result of its own; the successful B_Grava closes the editor, so one step is
  // enough.
  host->Expect("F_EditorItem", [](TForm& f) {
    Digita(f, "E_Id", "10");
    Digita(f, "E_Nome", "Fraldinha");
    EXPECT_TRUE(UiDriver::Click(f, "B_Grava"));
    return mrNone;
  });
  editor->NovoRegistro(itens.q);
  EXPECT_EQ(std::vector<int>{0}, commits);
  EXPECT_EQ("Fraldinha", NomeNoBanco(10));
  EXPECT_EQ(4, ItensComitados());  // visible from another session: committed
  EXPECT_FALSE(fx->Database().InTransaction());
  EXPECT_FALSE(itens.q.UpdatesPending());
  EXPECT_EQ(db::TDataSetState::dsBrowse, itens.q.State());
}

TEST_F(DetailGrid5, FailedSaveRollsBackAndKeepsTheRowInEdit) {
  // The handler throws after the UPDATE was applied and before the commit, the point where the
  // database work must be undone while the typed text stays in the dataset.
  editor->OnCommit = [](int) { throw core::EDatabaseError("ORA-20001: Estoque fechado"); };
  dialogs->Expect("ORA-20001: Estoque fechado", TMsgDlgType::mtError);
  host->Expect("F_EditorItem", [&](TForm& f) {
    Digita(f, "E_Nome", "Maminha");
    EXPECT_TRUE(UiDriver::Click(f, "B_Grava"));
    // The applied update was rolled back; the editor stays on the row.
    EXPECT_EQ("Alcatra", NomeNoBanco(1));
    EXPECT_FALSE(fx->Database().InTransaction());
    EXPECT_EQ(db::TDataSetState::dsEdit, itens.q.State());
    EXPECT_EQ("Maminha", itens.q.FieldByName("NOME").AsString());
    EXPECT_EQ(mrNone, f.ModalResult());
    // Leaving asks whether to save: Cancel stays, a second try answers No.
    EXPECT_TRUE(UiDriver::Click(f, "B_Sair"));
    return mrNone;
  });
  // Answers are used in the order they are queued: the error box for B_Grava, then Cancel for
  // B_Sair, then No for Escape. Cancel keeps the editor open, hence the second form step below.
  dialogs->Expect("Dados alterados. Deseja gravar o registro?", TMsgDlgType::mtConfirmation, mrCancel);
  dialogs->Expect("Dados alterados. Deseja gravar o registro?", TMsgDlgType::mtConfirmation, mrNo);
  host->Expect("F_EditorItem", [](TForm& f) {
    UiDriver::ShortCut(f, "Escape");
    return mrNone;
  });
  editor->AlteraRegistro(itens.q);
  EXPECT_EQ("Alcatra", itens.q.FieldByName("NOME").AsString());
  EXPECT_FALSE(itens.q.UpdatesPending());
  EXPECT_EQ("Alcatra", NomeNoBanco(1));
}

TEST_F(DetailGrid5, DeleteFollowsTheQuestionOrTheCallersAnswer) {
  // With pergunta false, retorno decides, and 0 counts as a no. With pergunta true the user's
  // answer decides: in the last case the caller passes mrYes, the user answers No, and the row
  // stays.
  struct Caso {
    bool pergunta;
    int retorno;
    int respostaDoUsuario;  // 0: no box
    bool exclui;
  };
  const Caso casos[] = {{false, mrYes, 0, true},  {false, mrNo, 0, false}, {false, 0, 0, false},
                        {true, 0, mrYes, true},   {true, mrYes, mrNo, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.pergunta) + "/" + std::to_string(c.retorno));
    // An earlier case may have deleted a row, so the three rows are set up anew. Emptying the
    // table first keeps the seeding of IDs 1 to 3 from hitting the primary key.
    itens.q.Close();
    fx->Exec("DELETE FROM KORVA.ITEM_TESTE");
    SemeiaItens();
    itens.q.Open();
    commits.clear();
    if (c.respostaDoUsuario)
      dialogs->Expect("Deseja excluir registro?", TMsgDlgType::mtConfirmation, c.respostaDoUsuario);
    editor->ExcluiRegistro(itens.q, c.pergunta, c.retorno);
    EXPECT_EQ(c.exclui ? 2 : 3, ItensComitados());
    EXPECT_EQ(c.exclui ? 2 : 3, itens.q.RecordCount());
    EXPECT_EQ(c.exclui ? std::vector<int>{1} : std::vector<int>{}, commits);
    EXPECT_FALSE(itens.q.UpdatesPending());
  }
  EXPECT_TRUE(host->Shown().empty());
}

TEST_F(DetailGrid5, FailedDeleteRollsBackAndRestoresTheRow) {
  editor->OnCommit = [](int) { throw core::EDatabaseError("ORA-02292: integrity constraint violated"); };
  // No editor is open here to stay on the row, so unlike a failed save the error is not shown in a
  // box: it reaches the caller, and the rollback has brought the row back.
  EXPECT_EQ(testkit::Raised<core::EDatabaseError>([&] { editor->ExcluiRegistro(itens.q, false, mrYes); }),
            "ORA-02292: integrity constraint violated");
  EXPECT_EQ(3, ItensComitados());
  EXPECT_EQ(3, fx->Count("KORVA.ITEM_TESTE"));
  EXPECT_EQ(3, itens.q.RecordCount());
  EXPECT_FALSE(itens.q.UpdatesPending());
  EXPECT_FALSE(fx->Database().InTransaction());
}

TEST_F(DetailGrid5, UserWithoutUpdateRightSeesOnlySairAndIsNotAskedOnClose) {
  // The editor was built in SetUp with no right denied, so this also shows that the rights are
  // looked up when a row is opened and not when the form is created.
  Direitos(0, 1, 0);
  host->Expect("F_EditorItem", [](TForm& f) {
    for (const char* b : {"B_Novo", "B_Grava"}) EXPECT_FALSE(UiDriver::Find<TSpeedButton>(f, b).Enabled()) << b;
    for (const char* m : {"Novo1", "Grava1", "Adiciona1", "Modifica1", "Exclui1"})
      EXPECT_FALSE(UiDriver::Find<TMenuItem>(f, m).Enabled) << m;
    EXPECT_TRUE(UiDriver::Find<TSpeedButton>(f, "B_Sair").Enabled());
    EXPECT_TRUE(UiDriver::Find<TMenuItem>(f, "Sair1").Enabled);
    EXPECT_TRUE(UiDriver::Find<TDBGrid>(f, "DBGrid1").ReadOnly);
    // A change typed anyway is not offered for saving.
    Digita(f, "E_Nome", "X");
    // No answer is queued for this click: a close question here would find none.
    EXPECT_TRUE(UiDriver::Click(f, "B_Sair"));
    return mrNone;
  });
  editor->AlteraRegistro(itens.q);
  EXPECT_TRUE(editor->NO_Update);
  EXPECT_FALSE(editor->OnShow);  // removed while read-only
  EXPECT_EQ("Alcatra", NomeNoBanco(1));

  // The same editor for a new row, with the right back: everything enabled.
  Direitos(0, 0, 0);
  host->Expect("F_EditorItem", [](TForm& f) {
    for (const char* b : {"B_Novo", "B_Grava", "B_Sair"}) EXPECT_TRUE(UiDriver::Find<TSpeedButton>(f, b).Enabled()) << b;
    for (const char* m : {"Novo1", "Grava1", "Sair1", "Exclui1"}) EXPECT_TRUE(UiDriver::Find<TMenuItem>(f, m).Enabled) << m;
    EXPECT_FALSE(UiDriver::Find<TDBGrid>(f, "DBGrid1").ReadOnly);
    return mrCancel;
  });
  editor->NovoRegistro(itens.q);
  EXPECT_TRUE(editor->OnShow);
  EXPECT_EQ(0, editor->SavedObjectsCount);
  EXPECT_EQ(3, itens.q.RecordCount());  // the untouched new row was cancelled
}

TEST_F(DetailGrid5, RightsThatDenyInsertOrDeleteRefuseTheAction) {
  // The arguments deny insert, update and delete in that order, 1 meaning denied. Rows may be
  // changed here, but neither added nor deleted.
  Direitos(1, 0, 1);
  dialogs->Expect(nf::kSemDireitoIncluir, TMsgDlgType::mtWarning);
  EXPECT_EQ(testkit::Raised<core::EAbort>([&] { editor->NovoRegistro(itens.q); }), "Operation aborted");
  EXPECT_EQ(db::TDataSetState::dsBrowse, itens.q.State());
  dialogs->Expect(nf::kSemDireitoExcluir, TMsgDlgType::mtWarning);
  // The caller's mrYes answers the question but does not replace the right, so the row is kept.
  EXPECT_EQ(testkit::Raised<core::EAbort>([&] { editor->ExcluiRegistro(itens.q, false, mrYes); }), "Operation aborted");
  EXPECT_EQ(3, ItensComitados());
  EXPECT_TRUE(host->Shown().empty());
  // Changing a row is allowed, but "&Novo" inside the editor is not.
  dialogs->Expect(nf::kSemDireitoIncluir, TMsgDlgType::mtWarning);
  dialogs->Expect("Dados alterados. Deseja gravar o registro?", TMsgDlgType::mtConfirmation, mrNo);
  host->Expect("F_EditorItem", [this](TForm& f) {
    Digita(f, "E_Nome", "Aba");
    EXPECT_TRUE(UiDriver::Click(f, "B_Novo"));
    EXPECT_EQ(db::TDataSetState::dsEdit, itens.q.State());  // nothing saved, no row started
    EXPECT_TRUE(UiDriver::Click(f, "B_Sair"));
    return mrNone;
  });
  editor->AlteraRegistro(itens.q);
  EXPECT_EQ(3, ItensComitados());
  EXPECT_EQ("Alcatra", NomeNoBanco(1));
}

TEST_F(DetailGrid5, CloseQuestionCancelKeepsTheEditorOpenAndYesSaves) {
  dialogs->Expect("Dados alterados. Deseja gravar o registro?", TMsgDlgType::mtConfirmation, mrCancel);
  host->Expect("F_EditorItem", [](TForm& f) {
    Digita(f, "E_Nome", "Contra");
    EXPECT_TRUE(UiDriver::Click(f, "B_Sair"));
    return mrNone;
  });
  // Cancel left "Contra" pending, so the second exit asks again without further typing. The single
  // 0 in commits shows that the first attempt stored nothing.
  dialogs->Expect("Dados alterados. Deseja gravar o registro?", TMsgDlgType::mtConfirmation, mrYes);
  host->Expect("F_EditorItem", [](TForm& f) {
    EXPECT_TRUE(UiDriver::Click(f, "B_Sair"));
    return mrNone;
  });
  editor->AlteraRegistro(itens.q);
  EXPECT_EQ((std::vector<std::string>{"F_EditorItem", "F_EditorItem"}), host->Shown());
  EXPECT_EQ("Contra", NomeNoBanco(1));
  EXPECT_EQ(std::vector<int>{0}, commits);
}

TEST_F(DetailGrid5, NovoSavesFirstAndStartsNoRowWhenTheSaveFails) {
  int shows = 0;
  auto show = editor->OnShow;
  // The wrapper still calls the editor's own handler, since replacing it outright would drop what
  // the form does on show. The count is 2 after the first B_Novo: one for opening the form, one
  // for the row begun after saving row 10.
  editor->OnShow = [&, show](TObject* s) { ++shows; show(s); };
  // The first "&Novo" saves row 10 and starts another; the second fails
  // (duplicate key) and leaves the row being edited.
  dialogs->Expect("ORA-00001: unique constraint (KORVA.ITEM_TESTE.ID) violated", TMsgDlgType::mtError);
  host->Expect("F_EditorItem", [&](TForm& f) {
    Digita(f, "E_Id", "10");
    Digita(f, "E_Nome", "Acém");
    EXPECT_TRUE(UiDriver::Click(f, "B_Novo"));
    EXPECT_EQ(db::TDataSetState::dsInsert, itens.q.State());
    EXPECT_EQ(2, shows);
    Digita(f, "E_Id", "10");
    Digita(f, "E_Nome", "Acém 2");
    EXPECT_TRUE(UiDriver::Click(f, "B_Novo"));
    EXPECT_EQ(2, shows);
    // The row began as an insert but is in dsEdit after the failed save, with its typed values
    // kept.
    EXPECT_EQ(db::TDataSetState::dsEdit, itens.q.State());
    EXPECT_EQ("Acém 2", itens.q.FieldByName("NOME").AsString());
    EXPECT_TRUE(UiDriver::Click(f, "B_Sair"));
    return mrNone;
  });
  dialogs->Expect("Dados alterados. Deseja gravar o registro?", TMsgDlgType::mtConfirmation, mrNo);
  editor->NovoRegistro(itens.q);
  EXPECT_EQ("Acém", NomeNoBanco(10));
  EXPECT_EQ(4, ItensComitados());
}

TEST_F(DetailGrid5, ConsultaDisablesSavingAndGivesTheStatesBack) {
  editor->B_Novo->SetEnabled(false);  // a descendant's own choice survives
  host->Expect("F_EditorItem", [](TForm& f) {
    EXPECT_FALSE(UiDriver::Find<TSpeedButton>(f, "B_Grava").Enabled());
    EXPECT_FALSE(UiDriver::Find<TMenuItem>(f, "Grava1").Enabled);
    EXPECT_FALSE(UiDriver::Find<TMenuItem>(f, "Novo1").Enabled);
    return mrCancel;
  });
  editor->ConsultaRegistro(itens.q);
  // The states from before the call come back, instead of everything being enabled: B_Novo was off
  // and stays off, while its menu item Novo1 was on and is on again.
  EXPECT_TRUE(editor->B_Grava->Enabled());
  EXPECT_TRUE(editor->Grava1->Enabled);
  EXPECT_FALSE(editor->B_Novo->Enabled());
  EXPECT_TRUE(editor->Novo1->Enabled);
}

TEST_F(DetailGrid5, TextsFollowTheLanguage) {
  ModuleLangDispatcher().SetActiveLanguage(3);
  EXPECT_EQ("&New", editor->B_Novo->Caption());
  EXPECT_EQ("E&xit", editor->Sair1->Caption);
  EXPECT_EQ("&Grava", editor->B_Grava->Caption());  // no English text of its own
  EXPECT_EQ("&Adds", editor->Adiciona1->Caption);
  EXPECT_EQ("Gravar e inserir um registro", editor->B_Novo->Hint);  // hints stay Portuguese
  dialogs->Expect("Do you delete record?", TMsgDlgType::mtConfirmation, mrNo);
  editor->ExcluiRegistro(itens.q, true, 0);
  ModuleLangDispatcher().SetActiveLanguage(2);
  EXPECT_EQ("&Nuevo", editor->Novo1->Caption);
  EXPECT_EQ("&Borra", editor->Exclui1->Caption);
}

TEST_F(DetailGrid5, TitleClickSortsTheGridsQueryAscending) {
  const std::string base = "SELECT ID, NOME, VALOR FROM KORVA.ITEM_TESTE\r\n";
  struct Caso {
    std::string antes, depois;
  };
  const Caso casos[] = {
      // no ORDER BY marker yet: a WHERE marker is added before it
      {base, base + "/* Clausula WHERE */\r\n/* Clausula ORDER BY */\r\nORDER BY \"NOME\"\r\n"},
      // a previous sort is replaced
      {base + "/* Clausula WHERE */\r\n/* Clausula ORDER BY */\r\nORDER BY \"ID\"\r\n",
       base + "/* Clausula WHERE */\r\n/* Clausula ORDER BY */\r\nORDER BY \"NOME\"\r\n"}};
  for (const Caso& c : casos) {
    itens.q.Close();
    itens.q.SQL.SetText(c.antes);
    itens.q.Open();
    editor->CliqueTitulo(*editor->DBGrid1, editor->DBGrid1->Column(1));
    EXPECT_EQ(c.depois, itens.q.SQL.Text());
    EXPECT_TRUE(itens.q.Active());
    EXPECT_EQ("Alcatra", itens.q.FieldByName("NOME").AsString());
    // This is the check that proves the sort: by ID the last row would be "Cupim d'Oeste", by name
    // it is "Picanha". The first row is "Alcatra" in both orders.
    itens.q.Last();
    EXPECT_EQ("Picanha", itens.q.FieldByName("NOME").AsString());
  }
  EXPECT_EQ(crDefault, Screen()->Cursor);
}

TEST_F(DetailGrid5, EnterInTheLastGridColumnGoesBackToTheFirst) {
  host->Expect("F_EditorItem", [](TForm& f) {
    auto& g = UiDriver::Find<TDBGrid>(f, "DBGrid1");
    UiDriver::Focus(g);
    // Of the three columns the last has index 2. Enter must wrap to 0 and leave the focus in the
    // grid, not move on to another control.
    g.SetSelectedIndex(g.ColumnCount() - 1);
    UiDriver::Enter(f);
    EXPECT_EQ(0, g.SelectedIndex());
    EXPECT_EQ(&g, f.ActiveControl());
    return mrCancel;
  });
  editor->ConsultaRegistro(itens.q);
}

}  // namespace
