// The browse base: form definition, rights, buttons, filter, listing and
// title-click sort.
#include "forms/EntryGrid5.h"

#include "runtime/BaseForms.h"
#include "forms/DetailGrid5.h"
#include "forms/SqlMarcadores.h"
#include "platform/core/Exceptions.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Application.h"
#include "platform/ui/Owned.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf {

namespace {

// Gives browse lists their common behaviour: a toolbar and menu, rights-dependent buttons,
// filtering, printing and title-click sorting around one query. Showing the form loads the user's
// rights and then opens the query; the query's open, post and delete events recompute the button
// states from those rights and from whether there are rows. Menu items click their toolbar
// buttons, so both follow one path. The filter dialog is built anew for each run, while its
// criteria stay with the form between runs. Printing goes through one replaceable function, kept
// in a static that the forms share.
ExibeListagem& Listagem() {
  static ExibeListagem l;
  return l;
}

}  // namespace

// Hands back the earlier function so that a caller can reinstall it later. The slot is assigned
// straight after the move because a moved-from std::function has unspecified content.
ExibeListagem SetExibeListagem(ExibeListagem exibe) {
  ExibeListagem anterior = std::move(Listagem());
  Listagem() = std::move(exibe);
  return anterior;
}

// Builds the parents before the controls placed in them, and the events last, when the components
// they use exist. B_Novo gets no click handler here; the descendant binds one, and Novo1 reaches
// it through the button.
TF_EntryGrid5::TF_EntryGrid5(ui::TComponent* owner)
    : ui::TForm(owner), DS_MainTable(&MainTable), Q_Criterio_Filtro2(ColunasCriterio()) {
  Name = "F_EntryGrid5";
  SetCaption("EntryGrid5");
  Position = ui::TPosition::poScreenCenter;
  KeyPreview = true;
  UPD_MainTable.Name = "UPD_MainTable";
  consulta::Prepara(MainTable, "MainTable");
  // Changes to rows wait in the cache until they are applied through UPD_MainTable, which lets an
  // editor save or delete inside one transaction.
  MainTable.CachedUpdates = true;
  MainTable.SetUpdateObject(&UPD_MainTable);
  DS_MainTable.Name = "DS_MainTable";
  Q_Criterio_Filtro2.Name = "Q_Criterio_Filtro2";

  Template_Panel1 = new ui::TPanel(this);
  Template_Panel1->Name = "Template_Panel1";
  Template_Panel1->Align = ui::TAlign::alTop;
  Template_Panel1->SetParent(this);
  Panel_ToolBar = new ui::TPanel(this);
  Panel_ToolBar->Name = "Panel_ToolBar";
  Panel_ToolBar->SetParent(Template_Panel1);
  ToolBar1 = new ui::TToolBar(this);
  ToolBar1->Name = "ToolBar1";
  ToolBar1->SetParent(Panel_ToolBar);
  auto divisor = [this](const std::string& name) {
    auto* d = new ui::TToolButton(this);
    d->Name = name;
    d->Style = ui::TToolButtonStyle::tbsDivider;
    d->SetParent(ToolBar1);
    return d;
  };
  B_Novo = NewToolButton(*this, *ToolBar1, "B_Novo", "&Novo", "Cria um novo registro");
  B_Altera = NewToolButton(*this, *ToolBar1, "B_Altera", "&Altera", "Altera o registro corrente");
  B_Exclui = NewToolButton(*this, *ToolBar1, "B_Exclui", "&Exclui", "Exclui o registro corrente");
  ToolButton1 = divisor("ToolButton1");
  B_Localiza = NewToolButton(*this, *ToolBar1, "B_Localiza", "&Localiza", "Localiza um registro");
  B_Pesquisa_Principal = NewToolButton(*this, *ToolBar1, "B_Pesquisa_Principal", "&Pesquisa", "");
  // Starts hidden and gets no click handler in this constructor, so a descendant that shows it has
  // to bind one.
  B_Pesquisa_Principal->SetVisible(false);
  B_Filtro = NewToolButton(*this, *ToolBar1, "B_Filtro", "&Filtro", "Filtra os dados");
  B_Print = NewToolButton(*this, *ToolBar1, "B_Print", "&Imprime", "Imprime relatório de conferência");
  ToolButton2 = divisor("ToolButton2");
  B_Sair = NewToolButton(*this, *ToolBar1, "B_Sair", "&Sair", "Fechar a janela");

  PopupMenu1 = new ui::TPopupMenu(this);
  PopupMenu1->Name = "PopupMenu1";
  Novo1 = PopupMenu1->AddItem("Novo1", "&Novo", "Insert");
  Altera1 = PopupMenu1->AddItem("Altera1", "&Altera", "Alt+Enter");
  Exclui1 = PopupMenu1->AddItem("Exclui1", "&Exclui", "Ctrl+Delete");
  N1 = PopupMenu1->AddItem("N1", "-");
  Filtro1 = PopupMenu1->AddItem("Filtro1", "&Filtro", "Ctrl+F");
  Imprime1 = PopupMenu1->AddItem("Imprime1", "&Imprime", "Ctrl+P");
  N2 = PopupMenu1->AddItem("N2", "-");
  Sair1 = PopupMenu1->AddItem("Sair1", "&Sair", "Alt+F4");
  PopupMenu = PopupMenu1;

  siLang_F_EntryGrid5 = new ui::TsiLang(this);
  siLang_F_EntryGrid5->Name = "siLang_F_EntryGrid5";
  auto& t = *siLang_F_EntryGrid5;
  // A button and its menu item share one caption, given in Portuguese, Spanish and English. The
  // names must stay equal to the Name values set above.
  for (const char* c : {"B_Novo", "Novo1"}) t.Add(c, "Caption", "&Novo", "&Nuevo", "&New");
  for (const char* c : {"B_Altera", "Altera1"}) t.Add(c, "Caption", "&Altera", "&Edita", "&Edit");
  for (const char* c : {"B_Exclui", "Exclui1"}) t.Add(c, "Caption", "&Exclui", "&Borra", "&Delete");
  t.Add("B_Localiza", "Caption", "&Localiza", "En&contra", "&Find");
  t.Add("B_Pesquisa_Principal", "Caption", "&Pesquisa", "", "");
  for (const char* c : {"B_Filtro", "Filtro1"}) t.Add(c, "Caption", "&Filtro", "&Filtro", "&Filter");
  for (const char* c : {"B_Print", "Imprime1"}) t.Add(c, "Caption", "&Imprime", "&Imprime", "&Print");
  for (const char* c : {"B_Sair", "Sair1"}) t.Add(c, "Caption", "&Sair", "&Salir", "E&xit");
  t.AddString("IDS_0", "Listagem ", "Listado", "Report");

  MainTable.AfterOpen = [this](db::TDataSet& d) { MainTableAfterOpen(d); };
  MainTable.AfterPost = [this](db::TDataSet& d) { MainTableAfterPost(d); };
  MainTable.AfterDelete = [this](db::TDataSet& d) { MainTableAfterDelete(d); };
  // The lambdas call virtual methods, so after construction a descendant's override runs without
  // binding the event again.
  OnCreate = [this](ui::TObject* s) { FormCreate(s); };
  OnShow = [this](ui::TObject* s) { FormShow(s); };
  OnClose = [this](ui::TObject* s, ui::TCloseAction& a) { FormClose(s, a); };
  OnDestroy = [this](ui::TObject* s) { FormDestroy(s); };
  OnKeyPress = [this](ui::TObject* s, char32_t& k) { FormKeyPress(s, k); };
  B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
  B_Localiza->OnClick = [this](ui::TObject* s) { B_LocalizaClick(s); };
  B_Filtro->OnClick = [this](ui::TObject* s) { B_FiltroClick(s); };
  B_Print->OnClick = [this](ui::TObject* s) { B_PrintClick(s); };
  B_Altera->OnClick = [this](ui::TObject* s) { B_AlteraClick(s); };
  B_Exclui->OnClick = [this](ui::TObject* s) { B_ExcluiClick(s); };
  Novo1->OnClick = [this](ui::TObject* s) { Novo1Click(s); };
  Altera1->OnClick = [this](ui::TObject* s) { Altera1Click(s); };
  Exclui1->OnClick = [this](ui::TObject* s) { Exclui1Click(s); };
  Filtro1->OnClick = [this](ui::TObject* s) { Filtro1Click(s); };
  Imprime1->OnClick = [this](ui::TObject* s) { Imprime1Click(s); };
  Sair1->OnClick = [this](ui::TObject* s) { Sair1Click(s); };
}

TF_EntryGrid5::~TF_EntryGrid5() {
  // The events point into this form; the query may close after they go.
  MainTable.AfterOpen = nullptr;
  MainTable.AfterPost = nullptr;
  MainTable.AfterDelete = nullptr;
}

// Needs the rights flags loaded first. For example, with three rows and NO_Delete set, change and
// print are enabled and delete is not; with an empty list and no denied rights, only B_Novo is
// enabled among these four when all are visible.
void TF_EntryGrid5::Ativa_Desativa_Botoes() {
  B_Novo->SetEnabled(!NO_Insert);
  bool linhas = MainTable.Active() && !MainTable.IsEmpty();
  // NO_Update plays no part here: a user without that right may still open the editor, which turns
  // read-only by itself.
  if (B_Altera->Visible()) B_Altera->SetEnabled(linhas);
  if (B_Print->Visible()) B_Print->SetEnabled(linhas);
  if (B_Exclui->Visible()) B_Exclui->SetEnabled(linhas && !NO_Delete);
  // Copied after the buttons are settled, so a menu item cannot offer what its button refuses.
  Novo1->Enabled = B_Novo->Enabled();
  Altera1->Enabled = B_Altera->Enabled();
  Exclui1->Enabled = B_Exclui->Enabled();
  Imprime1->Enabled = B_Print->Enabled();
}

// A grid without a source, or one whose dataset is not a TQuery, is left unsorted without any
// message, since there is no SQL to reorder.
void TF_EntryGrid5::CliqueTitulo(ui::TDBGrid& grid, const ui::TColumn& column) {
  db::TDataSource* ds = grid.DataSource();
  auto* q = ds ? dynamic_cast<db::TQuery*>(ds->DataSet()) : nullptr;
  if (!q) return;
  OrdenaPorCampo(*q, column.FieldName, MarcadorWhere::SeFaltarWhere);
}

// The column argument is ignored; the view's focused column decides. The lookup by name uses this
// form's own component, and a failed lookup ends the call quietly.
void TF_EntryGrid5::CliqueTituloCxGrid(ui::TcxGridDBTableView& view, ui::TcxGridColumn&) {
  auto* v = dynamic_cast<ui::TcxGridDBTableView*>(FindComponent(view.Name));
  if (!v || !v->FocusedColumn) return;
  db::TDataSource* ds = v->DataSource();
  auto* q = ds ? dynamic_cast<db::TQuery*>(ds->DataSet()) : nullptr;
  if (!q) return;
  // A column shown ascending gives DESC; one shown descending or not sorted gives ASC.
  std::string direcao = v->FocusedColumn->SortOrder() == ui::TcxSortOrder::soAscending ? "DESC" : "ASC";
  OrdenaPorCampo(*q, v->FocusedColumn->FieldName, MarcadorWhere::SeFaltarWhere, direcao);
}

// --- handlers -----------------------------------------------------------------------------

void TF_EntryGrid5::FormCreate(ui::TObject*) { GridEntradaCriado = true; }

// The order matters: opening MainTable fires the event that sets the buttons, and that event reads
// the flags stored just before.
void TF_EntryGrid5::FormShow(ui::TObject*) {
  if (!Q_Criterio_Filtro2.Active()) Q_Criterio_Filtro2.Open();
  // Lets waiting messages be handled before the database reads below hold up the thread.
  ui::Application()->ProcessMessages();
  DireitosUsuario d = LeDireitosUsuario();
  NO_Insert = d.NO_Insert;
  NO_Update = d.NO_Update;
  NO_Delete = d.NO_Delete;
  MainTable.Open();
  // Covers a query that was already open, for which Open would bring no AfterOpen event.
  Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::FormClose(ui::TObject*, ui::TCloseAction&) { Q_Criterio_Filtro2.Close(); }
// The list query stays open when the form closes and ends only with the form; the criteria are
// closed earlier, in FormClose.
void TF_EntryGrid5::FormDestroy(ui::TObject*) { MainTable.Close(); }
void TF_EntryGrid5::FormKeyPress(ui::TObject*, char32_t& Key) { EnterAsTab(*this, Key, false); }

void TF_EntryGrid5::MainTableAfterOpen(db::TDataSet&) { Ativa_Desativa_Botoes(); }
void TF_EntryGrid5::MainTableAfterPost(db::TDataSet&) { Ativa_Desativa_Botoes(); }
void TF_EntryGrid5::MainTableAfterDelete(db::TDataSet&) { Ativa_Desativa_Botoes(); }

void TF_EntryGrid5::B_SairClick(ui::TObject*) { Close(); }
void TF_EntryGrid5::B_LocalizaClick(ui::TObject*) { SetActiveControl(nullptr); }

void TF_EntryGrid5::B_FiltroClick(ui::TObject*) {
  // However the filter ends: the variable cleared, then the dialog released.
  ui::Owned<TF_FiltroGlobal2> dialogo(ui::Create<TF_FiltroGlobal2>(this), ui::ReleaseLater);
  F_FiltroGlobal2 = dialogo.get();
  core::ScopeGuard esquece([this] { F_FiltroGlobal2 = nullptr; });
  // FormClose closes this set, so it may need reopening before its rows can be copied.
  if (!Q_Criterio_Filtro2.Active()) Q_Criterio_Filtro2.Open();
  // Both sets are built from ColunasCriterio, so their columns match. The dialog therefore starts
  // with the criteria of the last filter that succeeded.
  CopiaRegistros(dialogo->Q_Criterio, Q_Criterio_Filtro2);
  dialogo->Filtro(MainTable);
  // OK is true only after the filtered query has opened. A cancelled or rejected filter leaves the
  // stored criteria in step with the list still shown.
  if (dialogo->OK) CopiaRegistros(Q_Criterio_Filtro2, dialogo->Q_Criterio);
}

void TF_EntryGrid5::B_PrintClick(ui::TObject*) {
  FonteListagem fonte;
  // The first grid that is set wins, in the order Grid, cxGridTV, cxGridBandTV. A form with none
  // of them prints nothing and raises no error.
  if (Grid) fonte.Grid = Grid;
  else if (cxGridTV) fonte.View = cxGridTV;
  else if (cxGridBandTV) fonte.View = cxGridBandTV;
  else return;
  std::string titulo = siLang_F_EntryGrid5->GetText("IDS_0") + Caption();
  // Checked at each click, so a listing installed after the form was created is still used.
  if (!Listagem())
    throw core::ENotAvailable("A listagem de conferência não está disponível nesta versão do módulo.");
  Listagem()(*this, fonte, titulo);
}

// Each menu item clicks its button instead of calling the handler, so whatever a descendant binds
// to the button serves the menu too.
void TF_EntryGrid5::Novo1Click(ui::TObject*) { B_Novo->Click(); }
void TF_EntryGrid5::Altera1Click(ui::TObject*) { B_Altera->Click(); }
void TF_EntryGrid5::Exclui1Click(ui::TObject*) { B_Exclui->Click(); }
void TF_EntryGrid5::Filtro1Click(ui::TObject*) { B_Filtro->Click(); }
void TF_EntryGrid5::Imprime1Click(ui::TObject*) { B_Print->Click(); }
void TF_EntryGrid5::Sair1Click(ui::TObject*) { B_Sair->Click(); }

}  // namespace nf
