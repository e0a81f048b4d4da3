// The older search dialog and the installation of the four module-wide
// search dialogs.
#include "forms/PesquisaGlobal.h"

#include "runtime/BaseForms.h"
#include "forms/SqlMarcadores.h"
#include "platform/core/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Globals.h"
#include "runtime/Library.h"

namespace nf {

namespace {

// Position of the first `palavra` in `texto`, ignoring letter case; npos
// when absent.
size_t AchaPalavra(const std::string& texto, const std::string& palavra) {
  // Callers cut the original text at the offset found in the upper-cased copy, which relies on
  // upper-casing leaving every position unchanged.
  return core::UpperCase(texto).find(core::UpperCase(palavra));
}

}  // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal(ui::TComponent* owner) : ui::TForm(owner), DataSource1(&Query) {
  Name = "F_PesquisaGlobal";
  SetCaption("Pesquisa");
  Position = ui::TPosition::poScreenCenter;
  KeyPreview = true;
  consulta::Prepara(Query, "Query");
  DataSource1.Name = "DataSource1";

  Panel_ToolBar = ui::Place<ui::TPanel>(*this, this, "Panel_ToolBar");
  Panel_ToolBar->Align = ui::TAlign::alTop;
  ToolBar1 = ui::Place<ui::TToolBar>(*this, Panel_ToolBar, "ToolBar1");
  B_OK = NewToolButton(*this, *ToolBar1, "B_OK", "&OK", "");
  B_Cancela = NewToolButton(*this, *ToolBar1, "B_Cancela", "&Cancela", "");

  Panel1 = ui::Place<ui::TPanel>(*this, this, "Panel1");
  Panel1->Align = ui::TAlign::alTop;
  Label1 = ui::Place<ui::TLabel>(*this, Panel1, "Label1");
  Label1->SetCaption("Modo de Pesquisa:");
  RB_Conteudo = ui::Place<TRadioButton>(*this, Panel1, "RB_Conteudo");
  RB_Conteudo->SetCaption("Conteúdo");
  RB_Conteudo->Hint = "Considera o conteúdo do campo para executar a pesquisa";
  RB_Iniciado = ui::Place<TRadioButton>(*this, Panel1, "RB_Iniciado");
  RB_Iniciado->SetCaption("Iniciado por");
  RB_Iniciado->Hint = "Considera o início do campo para executar a pesquisa";
  RB_Finalizado = ui::Place<TRadioButton>(*this, Panel1, "RB_Finalizado");
  RB_Finalizado->SetCaption("Finalizado por");
  RB_Finalizado->Hint = "Considera o final do campo para executar a pesquisa";
  // One mode must start checked, since AtribuiPalavra reads the buttons on the first FormShow,
  // before the user can choose.
  RB_Conteudo->SetChecked(true);
  Word_Search = ui::Place<ui::TEdit>(*this, Panel1, "Word_Search");
  B_Pesquisar = NewToolButton(*this, *Panel1, "B_Pesquisar", "&Pesquisar", "");

  DBGrid1 = ui::Place<ui::TDBGrid>(*this, this, "DBGrid1");
  DBGrid1->Align = ui::TAlign::alClient;
  DBGrid1->ReadOnly = true;
  DBGrid1->SetDataSource(&DataSource1);

  PopupMenu1 = new ui::TPopupMenu(this);
  PopupMenu1->Name = "PopupMenu1";
  Pesquisar1 = PopupMenu1->AddItem("Pesquisar1", "&Pesquisar", "F3");
  OK1 = PopupMenu1->AddItem("OK1", "OK", "Enter");
  Cancela1 = PopupMenu1->AddItem("Cancela1", "Cancela", "Esc");
  PopupMenu2 = new ui::TPopupMenu(this);
  PopupMenu2->Name = "PopupMenu2";
  // Enter has two meanings by menu: in the edit it searches, in the grid it is OK1 and accepts the
  // row.
  Localizar1 = PopupMenu2->AddItem("Localizar1", "&Localizar", "Enter");
  DBGrid1->PopupMenu = PopupMenu1;
  Word_Search->PopupMenu = PopupMenu2;
  PopupMenu = PopupMenu1;

  // Builds a click handler that ends the modal loop with the given result; resultado is captured
  // by value because the handlers outlive the constructor.
  auto fecha = [this](int resultado) {
    return [this, resultado](ui::TObject*) { SetModalResult(resultado); };
  };
  B_OK->OnClick = fecha(ui::mrOk);
  OK1->OnClick = fecha(ui::mrOk);
  DBGrid1->OnDblClick = fecha(ui::mrOk);
  B_Cancela->OnClick = fecha(ui::mrCancel);
  Cancela1->OnClick = fecha(ui::mrCancel);
  B_Pesquisar->OnClick = [this](ui::TObject*) { Pesquisar(); };
  Pesquisar1->OnClick = [this](ui::TObject*) { Pesquisar(); };
  Localizar1->OnClick = [this](ui::TObject*) {
    Pesquisar();
    // Moving the focus to the grid brings its own menu into play, so a second Enter accepts the
    // current row.
    if (DBGrid1->CanFocus()) SetActiveControl(DBGrid1);
  };
  DBGrid1->OnTitleClick = [this](ui::TColumn& c) { CliqueTitulo(c); };
  OnShow = [this](ui::TObject* s) { FormShow(s); };
}

// The grid goes with the form's children, after the data source it reads.
TF_PesquisaGlobal::~TF_PesquisaGlobal() { DBGrid1->SetDataSource(nullptr); }

// Typing " nota " gives "%NOTA%" for Conteúdo, "NOTA%" for Iniciado por and "%NOTA" for Finalizado
// por. An empty edit gives "%%" in the first mode and "%" in the other two.
void TF_PesquisaGlobal::AtribuiPalavra() {
  std::string t = core::UpperCase(core::Trim(Word_Search->Text()));
  if (RB_Iniciado->Checked()) t += "%";
  else if (RB_Finalizado->Checked()) t = "%" + t;
  else t = "%" + t + "%";
  Query.ParamByName("WordSearch").SetAsString(t);
}

void TF_PesquisaGlobal::FormShow(ui::TObject*) {
  // Without WordSearch the statement need not contain the parameter that Pesquisar sets, so F3 is
  // disabled and the panel with the edit and its button is hidden.
  Pesquisar1->Enabled = WordSearch;
  Word_Search->Clear();
  Panel1->SetVisible(WordSearch);
  if (WordSearch) {
    if (Word_Search->CanFocus()) SetActiveControl(Word_Search);
    // The edit has just been cleared, so the first opening runs with wildcards alone; the
    // parameter must be set before Query.Open.
    AtribuiPalavra();
  }
  Query.Close();
  Query.Open();
}

void TF_PesquisaGlobal::Pesquisar() {
  AtribuiPalavra();
  Query.Close();
  Query.Open();
}

core::Variant TF_PesquisaGlobal::Open() {
  // The guard closes the query on every way out, exceptions included, but only after the return
  // value has been read from the current row.
  struct Fecha {
    db::TQuery& q;
    ~Fecha() { q.Close(); }
  } fecha{Query};
  // Cancelling returns before Results is cleared, so the values of an earlier OK stay there.
  if (ShowModal() != ui::mrOk) return core::Variant::Null();
  Results.clear();
  for (int i = 0; i < Query.FieldCount(); ++i) Results.push_back(Query.Fields()[i].Value());
  // ResultField counts from 1 and Fields from 0: ResultField 1 reads Fields()[0].
  return Query.Fields()[ResultField - 1].Value();
}

core::Variant TF_PesquisaGlobal::GetResults(int index) const {
  // Results is empty until the first OK, so until then every index raises.
  if (index < 1 || index > static_cast<int>(Results.size()))
    throw core::EListError("List index out of bounds (" + std::to_string(index) + ")");
  return Results[index - 1];
}

// Splits the current SQL into base, condition and order, then rebuilds it with the clicked column
// as the order. The sort direction is kept only in the SQL text, as a marker comment.
void TF_PesquisaGlobal::CliqueTitulo(const ui::TColumn& column) {
  std::string antigo = Query.SQL.Text();
  size_t where = AchaPalavra(antigo, "where");
  size_t order = AchaPalavra(antigo, "order by");
  // npos is the largest size_t, so min picks whichever keyword is present and gives npos only when
  // both are absent.
  size_t fimBase = std::min(where, order);
  std::string base = antigo.substr(0, fimBase == std::string::npos ? antigo.size() : fimBase);
  std::string condicao;
  // 5 is the length of "where". In "select A from T where A > 1 order by A", where is 16 and order
  // 28, so 7 characters from 21 give " A > 1 ".
  if (where != std::string::npos)
    condicao = antigo.substr(where + 5, order == std::string::npos || order < where ? std::string::npos
                                                                                    : order - where - 5);
  std::string ordemAntiga = order == std::string::npos ? "" : core::Trim(antigo.substr(order + 8));

  std::string campo = CampoEntreAspas(column.FieldName);
  // The marker must match the text written below exactly, or a second click would sort ascending
  // again instead of turning to DESC.
  bool jaAscendente = core::ContainsText(ordemAntiga, campo) && core::ContainsText(ordemAntiga, "/* ORDER ASC */");
  std::string novo = core::TrimRight(base);
  if (!core::Trim(condicao).empty()) novo += " where " + core::Trim(condicao);
  if (ordemAntiga != campo)
    novo += " order by " + campo + (jaAscendente ? " DESC /* ORDER DESC */" : " ASC /* ORDER ASC */");

  int anterior = ui::Screen()->Cursor;
  ui::Screen()->Cursor = ui::crHourGlass;
  // Copied before the SQL changes and put back by aplica before Open, so sorting keeps the search
  // word in force.
  db::TParams valores = Query.Params();
  auto aplica = [&](const std::string& texto) {
    Query.Close();
    Query.SQL.SetText(texto);
    Query.Params().AssignValues(valores);
    Query.Open();
  };
  try {
    aplica(novo);
  } catch (const core::Exception&) {
    // The cursor is restored before the message, as Abort leaves the method without reaching the
    // last line.
    ui::Screen()->Cursor = anterior;
    ui::MessageDlg("Erro no filtro!", ui::TMsgDlgType::mtError, ui::mbOK);
    aplica(antigo);
    core::Abort();
  }
  ui::Screen()->Cursor = anterior;
}

// --- the module-wide instances ------------------------------------------------------------

namespace {

template <class T>
PesquisaGlobalCreator Criador() {
  return [](ui::TComponent* owner, ui::TForm*& ref) {
    T* f = new T(owner);
    // ref is set before AfterConstruction, so code run from there can already reach the form
    // through it.
    ref = f;
    f->AfterConstruction();
  };
}

template <class T>
T& Instancia(int slot) {
  ui::TForm& f = nf::PesquisaGlobal(slot);
  // The slots hold plain TForm references, so the cast checks that the form really is a T before
  // it is handed out.
  T* t = dynamic_cast<T*>(&f);
  if (!t) throw core::ENotAvailable("A pesquisa " + f.Name + " não está disponível nesta versão do módulo.");
  return *t;
}

}  // namespace

void InstalaPesquisas() {
  // The argument order must match the slot numbers 0 to 3 used by the accessors below, otherwise
  // their casts fail.
  InstalaPesquisasGlobais(Criador<TF_PesquisaGlobal>(), Criador<TF_PesquisaGlobal2>(),
                          Criador<TF_PesquisaGlobal5>(), Criador<TF_PesquisaGlobalXE>());
}

TF_PesquisaGlobal& PesquisaGlobal() { return Instancia<TF_PesquisaGlobal>(0); }
TF_PesquisaGlobal2& PesquisaGlobal2() { return Instancia<TF_PesquisaGlobal2>(1); }
TF_PesquisaGlobal5& PesquisaGlobal5() { return Instancia<TF_PesquisaGlobal5>(2); }
TF_PesquisaGlobalXE& PesquisaGlobalXE() { return Instancia<TF_PesquisaGlobalXE>(3); }

}  // namespace nf
