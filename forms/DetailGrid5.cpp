// The record editor base: form definition, entry operations, save and
// delete transactions, read-only mode, close question.
#include "forms/DetailGrid5.h"

#include "runtime/BaseForms.h"
#include "forms/SqlMarcadores.h"
#include "platform/core/Exceptions.h"
#include "platform/core/ScopeGuard.h"
#include "platform/db/Database.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataAware.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf {

// Base of a modal editor for one row of a caller's query. An entry method stores the query in
// MainTable, then inserts, edits or only shows the row, or deletes it without opening the form.
// Saves and deletes apply cached updates inside a database transaction, and OnCommit is called
// before the commit with 0 for a save and 1 for a delete. The rights flags mean "forbidden" when
// true; a missing update right makes FormActivate lock the controls and keep their state in
// SavedObjects.
DireitosUsuario LeDireitosUsuario() {
  db::TQuery q;
  consulta::Prepara(q, "Q_Direitos");
  q.SQL.Add(
      "SELECT NVL(korva.pkg_korva.get_NO_INSERT,0) NO_INSERT, "
      "NVL(korva.pkg_korva.get_NO_UPDATE,0) NO_UPDATE, "
      "NVL(korva.pkg_korva.get_NO_DELETE,0) NO_DELETE from DUAL");
  q.Open();
  DireitosUsuario d;
  // NVL turns a null into 0, and only exactly 1 forbids the action, so null and 0 both leave it
  // allowed.
  d.NO_Insert = q.FieldByName("NO_INSERT").AsInteger() == 1;
  d.NO_Update = q.FieldByName("NO_UPDATE").AsInteger() == 1;
  d.NO_Delete = q.FieldByName("NO_DELETE").AsInteger() == 1;
  q.Close();
  return d;
}

namespace {

// A query may carry its database object or only a name; the name is looked up when the object is
// null.
db::TDatabase& BancoDe(db::TQuery& q) {
  return q.Database() ? *q.Database() : db::DatabaseByName(q.DatabaseName());
}

bool EmEdicao(const db::TDataSet& ds) {
  return ds.State() == db::TDataSetState::dsEdit || ds.State() == db::TDataSetState::dsInsert;
}

}  // namespace

TF_DetailGrid5::TF_DetailGrid5(ui::TComponent* owner) : ui::TForm(owner), SavedObjects(513) {
  Name = "F_DetailGrid5";
  SetCaption("F_DetailGrid5");
  BorderStyle = ui::TFormBorderStyle::bsSingle;
  BorderIcons = ui::biSystemMenu | ui::biMinimize;
  Position = ui::TPosition::poScreenCenter;
  KeyPreview = true;

  Panel_ToolBar = new ui::TPanel(this);
  Panel_ToolBar->Name = "Panel_ToolBar";
  Panel_ToolBar->Align = ui::TAlign::alTop;
  Panel_ToolBar->SetParent(this);
  ToolBar1 = new ui::TToolBar(this);
  ToolBar1->Name = "ToolBar1";
  ToolBar1->SetParent(Panel_ToolBar);
  B_Novo = NewToolButton(*this, *ToolBar1, "B_Novo", "&Novo", "Gravar e inserir um registro");
  B_Grava = NewToolButton(*this, *ToolBar1, "B_Grava", "&Grava", "Gravar e fechar a tela");
  ToolButton1 = new ui::TToolButton(this);
  ToolButton1->Name = "ToolButton1";
  ToolButton1->Style = ui::TToolButtonStyle::tbsSeparator;
  ToolButton1->SetParent(ToolBar1);
  B_Sair = NewToolButton(*this, *ToolBar1, "B_Sair", "&Sair", "Fechar a janela");

  PopupMenu1 = new ui::TPopupMenu(this);
  PopupMenu1->Name = "PopupMenu1";
  Novo1 = PopupMenu1->AddItem("Novo1", "&Novo", "Insert");
  Grava1 = PopupMenu1->AddItem("Grava1", "&Grava", "Ctrl+S");
  N1 = PopupMenu1->AddItem("N1", "-");
  Sair1 = PopupMenu1->AddItem("Sair1", "&Sair", "Escape");
  PopupMenu = PopupMenu1;
  PopupMenu2 = new ui::TPopupMenu(this);
  PopupMenu2->Name = "PopupMenu2";
  Adiciona1 = PopupMenu2->AddItem("Adiciona1", "&Adiciona", "Insert");
  Modifica1 = PopupMenu2->AddItem("Modifica1", "&Modifica", "Enter");
  Exclui1 = PopupMenu2->AddItem("Exclui1", "&Exclui", "Ctrl+Delete");

  siLang_F_DetailGrid5 = new ui::TsiLang(this);
  siLang_F_DetailGrid5->Name = "siLang_F_DetailGrid5";
  auto& t = *siLang_F_DetailGrid5;
  for (const char* c : {"B_Novo", "Novo1"}) t.Add(c, "Caption", "&Novo", "&Nuevo", "&New");
  for (const char* c : {"B_Sair", "Sair1"}) t.Add(c, "Caption", "&Sair", "&Salir", "E&xit");
  for (const char* c : {"B_Grava", "Grava1"}) t.Add(c, "Caption", "&Grava", "", "");
  t.Add("Adiciona1", "Caption", "&Adiciona", "&Añade", "&Adds");
  t.Add("Modifica1", "Caption", "&Modifica", "", "");
  t.Add("Exclui1", "Caption", "&Exclui", "&Borra", "&Delete");
  t.AddString("IDS_0", "Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?");
  t.AddString("IDS_1", "Dados alterados. Deseja gravar o registro?", "Desea gravar el registro?",
              "Do you save record?");

  OnCreate = [this](ui::TObject* s) { FormCreate(s); };
  OnShow = [this](ui::TObject* s) { FormShow(s); };
  OnActivate = [this](ui::TObject* s) { FormActivate(s); };
  OnClose = [this](ui::TObject* s, ui::TCloseAction& a) { FormClose(s, a); };
  OnKeyPress = [this](ui::TObject* s, char32_t& k) { FormKeyPress(s, k); };
  B_Novo->OnClick = [this](ui::TObject* s) { B_NovoClick(s); };
  B_Grava->OnClick = [this](ui::TObject* s) { B_GravaClick(s); };
  B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
  Novo1->OnClick = [this](ui::TObject* s) { Novo1Click(s); };
  Grava1->OnClick = [this](ui::TObject* s) { Grava1Click(s); };
  Sair1->OnClick = [this](ui::TObject* s) { Sair1Click(s); };
}

// --- rights and read-only mode -------------------------------------------------------

void TF_DetailGrid5::LeDireitos() {
  DireitosUsuario d = LeDireitosUsuario();
  NO_Insert = d.NO_Insert;
  NO_Update = d.NO_Update;
  NO_Delete = d.NO_Delete;
}

// SavedObjectsCount, not the container's size, marks the slots in use. The container starts with
// 513 and grows by one when the count reaches its size.
void TF_DetailGrid5::SalvaObjeto(const TSavedObject& o) {
  if (SavedObjectsCount >= static_cast<int>(SavedObjects.size())) SavedObjects.resize(SavedObjectsCount + 1);
  SavedObjects[SavedObjectsCount++] = o;
}

// Slot 0 holds the form's own OnShow, so controls start at index 1. The class names tested must
// match those FormActivate saves. With the count back at 0, a repeated call restores nothing.
void TF_DetailGrid5::DesfazSomenteLeitura() {
  if (SavedObjectsCount > 0 && SavedObjects[0].OnShow) OnShow = SavedObjects[0].OnShow;
  for (int i = 1; i < SavedObjectsCount; ++i) {
    const TSavedObject& o = SavedObjects[i];
    if (o.SavedClass == "TSpeedButton") {
      if (auto* b = dynamic_cast<ui::TSpeedButton*>(o.SavedObject)) b->SetEnabled(o.Enabled);
    } else if (o.SavedClass == "TMenuItem") {
      if (auto* m = dynamic_cast<ui::TMenuItem*>(o.SavedObject)) m->Enabled = o.Enabled;
    } else if (o.SavedClass == "TDBGrid") {
      if (auto* g = dynamic_cast<ui::TDBGrid*>(o.SavedObject)) g->ReadOnly = o.ReadOnly;
    }
  }
  SavedObjectsCount = 0;
  SaveObjectsNow = false;
}

// Locks the form once per request: AlteraRegistro sets SaveObjectsNow and the last line here
// clears it, so later activations return at once.
void TF_DetailGrid5::FormActivate(ui::TObject*) {
  if (!SaveObjectsNow) return;
  TSavedObject show;
  show.SavedObject = this;
  show.SavedClass = className();
  show.OnShow = OnShow;
  // The handler stays in slot 0, from where DesfazSomenteLeitura or AlteraRegistro puts it back.
  OnShow = nullptr;
  SavedObjectsCount = 0;
  SalvaObjeto(show);
  for (int i = 0; i < ComponentCount(); ++i) {
    ui::TComponent* c = Components(i);
    std::string cls = c->className();
    TSavedObject o;
    o.SavedObject = c;
    o.SavedClass = cls;
    // B_Sair and Sair1 stay enabled so the user can still leave a locked form.
    if (cls == "TSpeedButton" && c != B_Sair) {
      auto* b = static_cast<ui::TSpeedButton*>(c);
      o.Enabled = b->Enabled();
      SalvaObjeto(o);
      b->SetEnabled(false);
    } else if (cls == "TMenuItem" && c != Sair1) {
      auto* m = static_cast<ui::TMenuItem*>(c);
      o.Enabled = m->Enabled;
      SalvaObjeto(o);
      m->Enabled = false;
    } else if (cls == "TDBGrid") {
      auto* g = static_cast<ui::TDBGrid*>(c);
      o.ReadOnly = g->ReadOnly;
      SalvaObjeto(o);
      g->ReadOnly = true;
    }
  }
  SaveObjectsNow = false;
}

// --- entry operations -------------------------------------------------------------------

void TF_DetailGrid5::CancelaPendente() {
  if (MainTable && MainTable->Active() && EmEdicao(*MainTable)) MainTable->Cancel();
}

// Undoes a lock left by an earlier AlteraRegistro before the form is used for input. Without the
// insert right, Abort leaves by exception, so no row is started.
void TF_DetailGrid5::NovoRegistro(db::TQuery& query) {
  MainTable = &query;
  LeDireitos();
  DesfazSomenteLeitura();
  if (NO_Insert) {
    ui::MessageDlg(kSemDireitoIncluir, ui::TMsgDlgType::mtWarning, ui::mbOK);
    core::Abort();
  }
  Novo();
  core::ScopeGuard cancela([this] { CancelaPendente(); });
  ShowModal();
}

// A missing update right does not refuse the call. The row still enters edit state, FormActivate
// locks the controls, FormClose skips its question and the guard cancels the edit.
void TF_DetailGrid5::AlteraRegistro(db::TQuery& query) {
  MainTable = &query;
  LeDireitos();
  if (!OnShow && SavedObjectsCount > 0 && SavedObjects[0].OnShow) OnShow = SavedObjects[0].OnShow;
  SaveObjectsNow = NO_Update;
  Altera();
  core::ScopeGuard cancela([this] { CancelaPendente(); });
  ShowModal();
}

// Reads no rights and starts no edit. Save and new are disabled on both toolbar and menu, and the
// guard gives each its former state, even if ShowModal throws.
void TF_DetailGrid5::ConsultaRegistro(db::TQuery& query) {
  MainTable = &query;
  bool grava = B_Grava->Enabled(), novo = B_Novo->Enabled();
  bool grava1 = Grava1->Enabled, novo1 = Novo1->Enabled;
  B_Grava->SetEnabled(false);
  B_Novo->SetEnabled(false);
  Grava1->Enabled = false;
  Novo1->Enabled = false;
  core::ScopeGuard restaura([&] {
    B_Grava->SetEnabled(grava);
    B_Novo->SetEnabled(novo);
    Grava1->Enabled = grava1;
    Novo1->Enabled = novo1;
  });
  ShowModal();
}

void TF_DetailGrid5::ExcluiRegistro(db::TQuery& query, bool pergunta, int retorno) {
  MainTable = &query;
  LeDireitos();
  if (NO_Delete) {
    ui::MessageDlg(kSemDireitoExcluir, ui::TMsgDlgType::mtWarning, ui::mbOK);
    core::Abort();
  }
  // With pergunta false, retorno stands in for the answer: mrYes deletes without asking, any other
  // value returns before a transaction starts.
  int resposta = pergunta ? ui::MessageDlg(siLang_F_DetailGrid5->GetText("IDS_0"),
                                           ui::TMsgDlgType::mtConfirmation, ui::mbYesNo)
                          : retorno;
  if (resposta != ui::mrYes) return;
  db::TDatabase& banco = BancoDe(query);
  // A transaction that is already open is used as it is, and the Commit or Rollback below ends it
  // along with any earlier work in it.
  if (!banco.InTransaction()) banco.StartTransaction();
  core::ScopeGuard desfazSeFalhar([&] {
    if (banco.InTransaction()) banco.Rollback();
    Cancela();
  });
  MainTable->Delete();
  MainTable->ApplyUpdates();
  // Called while the transaction is open, so an exception here also rolls back the delete.
  if (OnCommit) OnCommit(1);
  if (banco.InTransaction()) banco.Commit();
  desfazSeFalhar.dismiss();
  // Drops the cached changes only after the database has committed; the guard is already
  // dismissed, so a failure here cannot trigger the undo.
  MainTable->CommitUpdates();
}

// --- operations ------------------------------------------------------------------------------

void TF_DetailGrid5::Novo() { MainTable->Insert(); }
void TF_DetailGrid5::Altera() { MainTable->Edit(); }
void TF_DetailGrid5::Cancela() { MainTable->CancelUpdates(); }

// Post puts the edited row in the cache and ApplyUpdates sends it to the database. The order
// matters: unposted edits would not be sent. An exception leaves this method after the undo, so
// callers skip whatever follows the save.
void TF_DetailGrid5::Grava() {
  db::TDatabase& banco = BancoDe(*MainTable);
  if (!banco.InTransaction()) banco.StartTransaction();
  // On failure the row goes back to editing; the save's own failure is the
  // one reported, whatever the undo meets (see core::ScopeGuard).
  core::ScopeGuard desfazSeFalhar([&] {
    if (banco.InTransaction()) banco.Rollback();
    Altera();
  });
  MainTable->Post();
  MainTable->ApplyUpdates();
  if (OnCommit) OnCommit(0);
  if (banco.InTransaction()) banco.Commit();
  desfazSeFalhar.dismiss();
  MainTable->CommitUpdates();
}

// Makes the focused TDBEdit finish its input before a save, since a toolbar click need not move
// the focus. OnExit is detached while the focus leaves, so the handler does not run twice; the
// guard returns handler and focus, and then the handler runs once. If it throws, the caller's save
// is not reached.
void TF_DetailGrid5::ExecutaOnExit() {
  auto* edit = dynamic_cast<ui::TDBEdit*>(ActiveControl());
  if (!edit) return;
  ui::TNotifyEvent saida = edit->OnExit;
  edit->OnExit = nullptr;
  {
    core::ScopeGuard devolve([&] {
      edit->OnExit = saida;
      if (edit->CanFocus()) SetActiveControl(edit);
    });
    SetActiveControl(nullptr);
  }
  if (saida) saida(edit);
}

// Sorts only when the grid's dataset is a TQuery; with no source or another dataset type the click
// does nothing.
void TF_DetailGrid5::CliqueTitulo(ui::TDBGrid& grid, const ui::TColumn& column) {
  db::TDataSource* ds = grid.DataSource();
  auto* q = ds ? dynamic_cast<db::TQuery*>(ds->DataSet()) : nullptr;
  if (!q) return;
  OrdenaPorCampo(*q, column.FieldName, MarcadorWhere::SeFaltarOrderBy);
}

// --- handlers ---------------------------------------------------------------------------------

void TF_DetailGrid5::FormCreate(ui::TObject*) {
  OnCommit = [](int) {};
  OnCancel = []() {};
  FirstTabField = ActiveControl();
}

void TF_DetailGrid5::FormShow(ui::TObject*) {
  if (FirstTabField && FirstTabField->CanFocus()) SetActiveControl(FirstTabField);
}

// The focused edit is finished first, so that its text counts in the change tests. The question
// appears only with cached updates on an active query, when updates are pending or
// RegistroAlterado reports a change. Yes saves, No discards, and any other answer keeps the form
// open.
void TF_DetailGrid5::FormClose(ui::TObject*, ui::TCloseAction& Action) {
  if (!MainTable || NO_Update) return;
  if (MainTable->Active() && EmEdicao(*MainTable)) ExecutaOnExit();
  if (!MainTable->CachedUpdates || !MainTable->Active()) return;
  if (!MainTable->UpdatesPending() && !RegistroAlterado(MainTable)) return;
  int resposta = ui::MessageDlg(siLang_F_DetailGrid5->GetText("IDS_1"),
                                ui::TMsgDlgType::mtConfirmation, ui::mbYesNoCancel);
  if (resposta == ui::mrYes) {
    try {
      Grava();
    } catch (const core::EAbort&) {
      Action = ui::TCloseAction::caNone;
    } catch (const core::Exception& e) {
      Action = ui::TCloseAction::caNone;
      ui::Application()->HandleException(this, e);
    }
  } else if (resposta == ui::mrNo) {
    Cancela();
  } else {
    Action = ui::TCloseAction::caNone;
  }
}

void TF_DetailGrid5::FormKeyPress(ui::TObject*, char32_t& Key) { EnterAsTab(*this, Key, true); }

void TF_DetailGrid5::B_NovoClick(ui::TObject*) {
  // "&Novo" starts a row as NovoRegistro does: the same right applies.
  if (NO_Insert) {
    ui::MessageDlg(kSemDireitoIncluir, ui::TMsgDlgType::mtWarning, ui::mbOK);
    core::Abort();
  }
  // Saves the current row before starting the next; if either step throws, Novo is not reached.
  ExecutaOnExit();
  Grava();
  Novo();
  // The form is already visible, so OnShow is called by hand; with FormShow as handler, the focus
  // returns to the first field.
  if (OnShow) OnShow(this);
}

// Close is reached only after a successful save; a failure leaves the form open.
void TF_DetailGrid5::B_GravaClick(ui::TObject*) {
  ExecutaOnExit();
  Grava();
  Close();
}

void TF_DetailGrid5::B_SairClick(ui::TObject*) { Close(); }
// The menu items go through the buttons, so a handler replaced on a button serves its menu item
// too.
void TF_DetailGrid5::Novo1Click(ui::TObject*) { B_Novo->Click(); }
void TF_DetailGrid5::Grava1Click(ui::TObject*) { B_Grava->Click(); }
void TF_DetailGrid5::Sair1Click(ui::TObject*) { B_Sair->Click(); }

}  // namespace nf
