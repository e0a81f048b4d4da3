// The search dialogs over a caller's SELECT text: form definition, Open,
// word search and title-click sort.
#include "forms/PesquisaGlobal5.h"

#include "runtime/BaseForms.h"
#include "forms/SqlMarcadores.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/ui/Application.h"
#include "runtime/Library.h"

namespace nf {

// --- the grid without its ROWID column ---------------------------------------------------

// The grid shows the dataset's fields except one named ROWID, which the
// callers select only to identify rows.
class TPesquisaPorPalavra::GradeSemRowid : public ui::TDataSetGridData {
public:
  using ui::TDataSetGridData::TDataSetGridData;
  // Filters the names the base class supplies; the qualified call keeps this override from calling
  // itself. Only the grid's view shrinks: Query still holds ROWID, and a resultField position
  // still counts it.
  std::vector<std::string> FieldNames() const override {
    std::vector<std::string> nomes;
    for (auto& n : ui::TDataSetGridData::FieldNames())
      if (core::UpperCase(n) != "ROWID") nomes.push_back(n);
    return nomes;
  }
};

namespace {

TRadioButton* Radio(ui::TForm& f, ui::TWinControl* parent, const std::string& name, const std::string& caption) {
  auto* r = ui::Place<TRadioButton>(f, parent, name);
  r->SetCaption(caption);
  return r;
}

constexpr const char* kParametroPesquisa = "PESQUISA";

}  // namespace

// --- TPesquisaPorPalavra ----------------------------------------------------------------

TPesquisaPorPalavra::TPesquisaPorPalavra(ui::TComponent* owner, const Perfil& perfil, const std::string& banco)
    : ui::TForm(owner), DataSource1(&Query), perfil_(perfil) {
  SetCaption("Pesquisa ");
  Position = ui::TPosition::poScreenCenter;
  KeyPreview = true;
  Query.Name = "Query";
  Query.SetDatabaseName(banco);
  DataSource1.Name = "DataSource1";

  Panel_ToolBar = ui::Place<ui::TPanel>(*this, this, "Panel_ToolBar");
  Panel_ToolBar->Align = ui::TAlign::alTop;
  ToolBar1 = ui::Place<ui::TToolBar>(*this, Panel_ToolBar, "ToolBar1");
  B_OK = NewToolButton(*this, *ToolBar1, "B_OK", "&OK", "");
  B_Cancela = NewToolButton(*this, *ToolBar1, "B_Cancela", "&Cancela", "");
  B_Localizar = NewToolButton(*this, *ToolBar1, "B_Localizar", perfil.botao, perfil.dicaBotao);
  B_Localizar->SetEnabled(false);

  Panel1 = ui::Place<ui::TPanel>(*this, this, "Panel1");
  Panel1->Align = ui::TAlign::alTop;
  Word_Search = ui::Place<ui::TEdit>(*this, Panel1, "Word_Search");
  ComboBox1 = ui::Place<ui::TComboBox>(*this, Panel1, "ComboBox1");
  ComboBox1->Style = ui::TComboBoxStyle::csDropDownList;
  ComboBox2 = ui::Place<ui::TComboBox>(*this, Panel1, "ComboBox2");
  ComboBox2->Style = ui::TComboBoxStyle::csDropDownList;
  for (const char* m : perfil.modos) ComboBox2->Items.Add(m);
  RB_Maiusculas = Radio(*this, Panel1, "RB_Maiusculas", "&Maiúsculas");
  RB_Minusculas = Radio(*this, Panel1, "RB_Minusculas", "Mi&núsculas");
  RB_Identico = Radio(*this, Panel1, "RB_Identico", "&Idêntico");
  RB_Maiusculas->SetChecked(true);

  DBGrid1 = ui::Place<ui::TDBGrid>(*this, this, "DBGrid1");
  DBGrid1->Align = ui::TAlign::alClient;
  DBGrid1->ReadOnly = true;
  grade_ = std::make_unique<GradeSemRowid>(&DataSource1);
  DBGrid1->SetData(grade_.get());

  PopupMenu1 = new ui::TPopupMenu(this);
  PopupMenu1->Name = "PopupMenu1";
  Localizar1 = PopupMenu1->AddItem("Localizar1", perfil.menuLocalizar, "F3");
  OK1 = PopupMenu1->AddItem("OK1", "OK", "Enter");
  Cancela1 = PopupMenu1->AddItem("Cancela1", "Cancela", "Esc");
  PopupMenu2 = new ui::TPopupMenu(this);
  PopupMenu2->Name = "PopupMenu2";
  // Enter also stands on OK1, but this menu belongs to the edit: there Enter searches, while under
  // the menu of the form and grid it accepts the row.
  Localizar2 = PopupMenu2->AddItem("Localizar2", "Localizar", "Enter");
  DBGrid1->PopupMenu = PopupMenu1;
  Word_Search->PopupMenu = PopupMenu2;
  PopupMenu = PopupMenu1;

  auto fecha = [this](int resultado) {
    return [this, resultado](ui::TObject*) { SetModalResult(resultado); };
  };
  B_OK->OnClick = fecha(ui::mrOk);
  OK1->OnClick = fecha(ui::mrOk);
  DBGrid1->OnDblClick = fecha(ui::mrOk);
  B_Cancela->OnClick = fecha(ui::mrCancel);
  Cancela1->OnClick = fecha(ui::mrCancel);
  B_Localizar->OnClick = [this](ui::TObject*) { Localizar(); };
  Localizar1->OnClick = [this](ui::TObject*) { Localizar(); };
  Localizar2->OnClick = [this](ui::TObject*) {
    Localizar();
    // A search that found a single row may already have closed the dialog through B_OK, so focus
    // moves to the grid only while no result is set.
    if (ModalResult() == ui::mrNone && DBGrid1->CanFocus()) SetActiveControl(DBGrid1);
  };
  Word_Search->OnChange = [this](ui::TObject*) { B_Localizar->SetEnabled(!Word_Search->Text().empty()); };
  DBGrid1->OnTitleClick = [this](ui::TColumn& c) { CliqueTitulo(c); };
  Query.AfterOpen = [this](db::TDataSet&) { QueryAfterOpen(); };
  OnShow = [this](ui::TObject* s) { FormShow(s); };
}

// Both hooks reach into members that die before the TForm base does. AfterOpen captures this, and
// the grid, a control placed on the form, was handed a raw pointer to grade_, which is the first
// member destroyed.
TPesquisaPorPalavra::~TPesquisaPorPalavra() {
  Query.AfterOpen = nullptr;
  DBGrid1->SetData(nullptr);
}

void TPesquisaPorPalavra::QueryAfterOpen() {
  // The grid reads the fields afresh; keep the selected column in range.
  DBGrid1->SetSelectedIndex(DBGrid1->SelectedIndex());
}

// Tries PESQUISA, then PESQUISA1, PESQUISA2 and so on until no parameter in the text has that
// name, ignoring case. A caller's :pesquisa therefore makes the search use :PESQUISA1. Localizar
// must remove its old WHERE line before calling this, or its own earlier parameter would count as
// taken.
std::string TPesquisaPorPalavra::NomeParametro(const core::TStringList& linhas) const {
  // The caller's text may use parameters of its own; ours must not clash.
  std::vector<std::string> usados = db::ParseSQLParams(linhas.Text()).names;
  auto usado = [&](const std::string& n) {
    for (const auto& u : usados)
      if (core::SameText(u, n)) return true;
    return false;
  };
  std::string nome = kParametroPesquisa;
  for (int i = 1; usado(nome); ++i) nome = kParametroPesquisa + std::to_string(i);
  return nome;
}

core::Variant TPesquisaPorPalavra::Executa(const std::string& SQL, int resultField, int defaultField,
                                           int defaultOperator, pgStyle style,
                                           const std::string& orderField,
                                           const std::vector<std::pair<std::string, core::Variant>>* parametros) {
  ResultField = resultField;
  Query.Close();
  core::TStringList linhas;
  // The closing parenthesis gets a line of its own, so a -- comment ending the caller's text
  // cannot swallow it. Both markers are written even without a search or an order, because
  // Localizar and OrdenaPorCampo find their places by them.
  linhas.Add("SELECT * FROM (");
  linhas.Add(SQL);
  linhas.Add(")");
  linhas.Add(kClausulaWhere);
  linhas.Add(kClausulaOrderBy);
  // The whole trimmed text becomes one quoted identifier, so this takes a single column name, not
  // a list or a direction: " NOME " gives ORDER BY "NOME". Standing after the marker, the line is
  // dropped by the first title click.
  if (!orderField.empty()) linhas.Add("ORDER BY " + CampoEntreAspas(core::Trim(orderField)));
  Query.SQL.Assign(linhas);
  if (parametros)
    for (const auto& [nome, valor] : *parametros)
      if (db::TParam* p = Query.Params().FindParam(nome)) p->SetValue(valor);
  Query.Open();

  // Closes the query on each way out, exceptions included. The return expression is evaluated
  // before this destructor runs, so the chosen value is read from an open query.
  struct Fecha {
    db::TQuery& q;
    ~Fecha() { q.Close(); }
  } fecha{Query};

  WordSearch = style == pgWordSearch;
  B_Localizar->SetVisible(WordSearch);
  Panel1->SetVisible(WordSearch);
  Localizar1->Enabled = WordSearch;
  Tag = WordSearch ? 1 : 0;
  if (WordSearch) {
    std::vector<std::string> campos;
    Query.GetFieldNames(campos);
    ComboBox1->Items.Clear();
    for (const auto& c : campos) ComboBox1->Items.Add(c);
    // Anything outside the list becomes -1, no selection: a default of 0 arrives here as -1, and a
    // default of 4 for a three-item list arrives as 3.
    auto escolhe = [](ui::TComboBox& box, int i) { box.SetItemIndex(i >= 0 && i < box.Items.Count() ? i : -1); };
    escolhe(*ComboBox1, defaultField - 1);
    // defaultField counts ROWID, so the choice is made before the removal and then found again by
    // name. With ROWID, NOME, CIDADE and defaultField 2, index 1 is NOME; after the deletion NOME
    // is at 0. If ROWID itself was the default, nothing stays selected.
    if (perfil_.tiraRowidDosCampos) {
      std::string escolhido = ComboBox1->Text();
      for (int i = ComboBox1->Items.Count() - 1; i >= 0; --i)
        if (core::UpperCase(ComboBox1->Items[i]) == "ROWID") {
          ComboBox1->Items.Delete(i);
          break;
        }
      escolhe(*ComboBox1, ComboBox1->Items.IndexOf(escolhido));
    }
    escolhe(*ComboBox2, defaultOperator - 1);
    // The edit can still hold the text of an earlier Open, in which case no change event would
    // enable the button.
    B_Localizar->SetEnabled(!Word_Search->Text().empty());
  }

  if (ShowModal() != ui::mrOk) return core::Variant::Null();
  // ResultField counts from 1, Fields() from 0.
  return Query.Fields()[ResultField - 1].Value();
}

void TPesquisaPorPalavra::FormShow(ui::TObject*) {
  if (WordSearch && Word_Search->CanFocus()) {
    SetActiveControl(Word_Search);
    Word_Search->SelectAll();
  } else if (DBGrid1->CanFocus()) {
    SetActiveControl(DBGrid1);
  }
}

// Replaces the WHERE part between the markers and reopens the query, leaving the caller's SELECT
// and the current order as they are. Field, mode and parameter name are settled before
// Query.Close(), so a missing mode throws while the old rows are still open.
void TPesquisaPorPalavra::Localizar() {
  int anterior = ui::Screen()->Cursor;
  ui::Screen()->Cursor = ui::crHourGlass;
  {
    core::ScopeGuard restauraCursor([anterior] { ui::Screen()->Cursor = anterior; });
    // Only a field of the query itself may name the column.
    std::string campo = Query.FieldByName(ComboBox1->Text()).FieldName();
    core::TStringList linhas = Query.SQL.Lines();
    int where = UltimaLinhaCom(linhas, kClausulaWhere);
    int order = UltimaLinhaCom(linhas, kClausulaOrderBy);
    int lugar = where >= 0 ? where : (order >= 0 ? order : linhas.Count());
    int fim = order > lugar ? order : (where >= 0 ? where + 1 : lugar);
    for (int i = fim - 1; i >= lugar; --i) linhas.Delete(i);

    std::string texto = core::Trim(Word_Search->Text());
    std::string coluna = CampoEntreAspas(campo);
    if (RB_Maiusculas->Checked()) {
      coluna = "Upper(" + coluna + ")";
      texto = core::UpperCase(texto);
    } else if (RB_Minusculas->Checked()) {
      coluna = "Lower(" + coluna + ")";
      texto = core::LowerCase(texto);
    }
    std::string modo = ComboBox2->Text();
    std::string operador = "LIKE";
    // The three named modes use LIKE with a wildcard: for "ana" under RB_Maiusculas, Contendo
    // binds %ANA%, Iniciado ANA% and Finalizado %ANA. The comparison operators are copied into the
    // SQL text, so the fixed list is what keeps other text out of it.
    if (modo == "Contendo") texto = "%" + texto + "%";
    else if (modo == "Iniciado") texto += "%";
    else if (modo == "Finalizado") texto = "%" + texto;
    else if (modo == "=" || modo == "<" || modo == "<=" || modo == ">" || modo == ">=" || modo == "<>")
      operador = modo;
    else
      throw core::Exception("Selecione o modo da pesquisa.");

    std::string nome = NomeParametro(linhas);
    Query.Close();
    linhas.Insert(lugar, kClausulaWhere);
    linhas.Insert(lugar + 1, "WHERE " + coluna + " " + operador + " :" + nome);
    Query.SQL.Assign(linhas);
    Query.ParamByName(nome).SetAsString(texto);
    Query.Open();
  }

  int linhasAchadas = Query.RecordCount();
  // Clicking B_OK sets mrOk, so Executa returns the value from this one row. When no row is found
  // the dialog just stays open for another search.
  if (linhasAchadas == 1 && perfil_.escolheLinhaUnica) {
    Query.First();
    B_OK->Click();
  } else if (linhasAchadas >= 2) {
    Query.First();
  }
}

// Executa writes both markers, so the rule given here adds no second WHERE marker, and a search's
// condition survives the sort.
void TPesquisaPorPalavra::CliqueTitulo(const ui::TColumn& column) {
  OrdenaPorCampo(Query, column.FieldName, MarcadorWhere::SeFaltarOrderBy);
}

// --- the three dialogs ------------------------------------------------------------------

namespace {

// Functions, not globals: the dialogs may be created while the module loads.
std::vector<const char*> Modos5() { return {"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}; }
// The order matters because defaultOperator is a position: 1 means Contendo here but Iniciado in
// Modos5. The texts must match those Localizar compares.
std::vector<const char*> Modos2() { return {"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"}; }

}  // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(ui::TComponent* owner) : TF_PesquisaGlobal5(owner, kDataBase) {}

TF_PesquisaGlobal5::TF_PesquisaGlobal5(ui::TComponent* owner, const std::string& banco)
    : TPesquisaPorPalavra(owner, {Modos5(), true, true, "&Localizar", "Localiza um registro", "&Localizar"}, banco) {
  Name = "F_PesquisaGlobal5";
}

core::Variant TF_PesquisaGlobal5::Open(const std::string& SQL, int resultField, int defaultField,
                                       int defaultOperator, pgStyle style, const std::string& orderField) {
  return Executa(SQL, resultField, defaultField, defaultOperator, style, orderField);
}

core::Variant TF_PesquisaGlobal5::Open(const std::string& SQL, int resultField, int defaultField,
                                       int defaultOperator, pgStyle style, const std::string& orderField,
                                       const std::vector<std::pair<std::string, core::Variant>>& parametros) {
  return Executa(SQL, resultField, defaultField, defaultOperator, style, orderField, &parametros);
}

// The host's point-of-sale connection, as the data module names it.
TF_PesquisaGlobalXE::TF_PesquisaGlobalXE(ui::TComponent* owner) : TF_PesquisaGlobal5(owner, "DBXConnection") {
  Name = "F_PesquisaGlobalXE";
}

TF_PesquisaGlobal2::TF_PesquisaGlobal2(ui::TComponent* owner)
    : TPesquisaPorPalavra(owner, {Modos2(), false, false, "&Pesquisar", "", "&Pesquisar"}, kDataBase) {
  Name = "F_PesquisaGlobal2";
}

core::Variant TF_PesquisaGlobal2::Open(const std::string& SQL, int resultField, int defaultField,
                                       int defaultOperator, pgStyle style) {
  return Executa(SQL, resultField, defaultField, defaultOperator, style, "");
}

// Unlike the base rule, this one ignores WordSearch and asks only whether the edit can take focus;
// the edit's text is not selected.
void TF_PesquisaGlobal2::FormShow(ui::TObject*) {
  if (Word_Search->CanFocus()) SetActiveControl(Word_Search);
  else if (DBGrid1->CanFocus()) SetActiveControl(DBGrid1);
}

}  // namespace nf
