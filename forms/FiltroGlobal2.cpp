// The filter dialog: criterion rows to a WHERE clause with bound values.
#include "forms/FiltroGlobal2.h"

#include "forms/SqlMarcadores.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf {

// Turns the criterion rows a user enters into a WHERE clause with bound parameters and reopens the
// caller's query with it. Filtro leads the run: it offers the query's fields, shows the dialog,
// cuts the former filter from a copy of the SQL, has the new clause built and tried on a separate
// test query, and only then changes the caller's query. If the changed query fails to open, the
// former statement is put back. The column layout below is also used by the browse form, which
// keeps the criteria between runs, so both sets must keep the same columns.
std::vector<TDataSetMemoria::Coluna> ColunasCriterio() {
  return {{"CONECTOR", db::TFieldType::ftString, 2},
          {"CAMPO", db::TFieldType::ftString, 30},
          {"OPERADOR", db::TFieldType::ftString, 15},
          {"VALOR1", db::TFieldType::ftString, 40},
          {"VALOR2", db::TFieldType::ftString, 40}};
}

namespace {

// Fields of these types need values that read as dates. A type found neither here nor in
// CampoNumero has its values bound as text.
bool CampoData(db::TFieldType t) {
  using F = db::TFieldType;
  return t == F::ftDate || t == F::ftDateTime || t == F::ftTimeStamp;
}
bool CampoNumero(db::TFieldType t) {
  using F = db::TFieldType;
  return t == F::ftSmallint || t == F::ftInteger || t == F::ftWord || t == F::ftFloat ||
         t == F::ftCurrency || t == F::ftBCD || t == F::ftLargeint || t == F::ftFMTBcd ||
         t == F::ftAutoInc;
}

struct Operador {
  const char* nome;
  const char* sql;
};
// Feeds both the operator list on screen and the lookup by name. A new entry that takes anything
// other than one plain value also needs its own branch in MontaCriterios.
constexpr Operador kOperadores[] = {
    {"IGUAL", "="},          {"DIFERENTE", "<>"},  {"MAIOR", ">"},       {"MAIOR IGUAL", ">="},
    {"MENOR", "<"},          {"MENOR IGUAL", "<="}, {"ENTRE", "BETWEEN"}, {"INICIADO", "LIKE"},
    {"FINALIZADO", "LIKE"},  {"CONTENDO", "LIKE"},  {"NULO", "IS NULL"},  {"DENTRO", "IN"}};

// The match is exact, including case. An empty or unknown name gives nullptr, which makes
// MontaCriterios reject the criteria.
const char* OperadorSql(const std::string& nome) {
  for (const auto& o : kOperadores)
    if (nome == o.nome) return o.sql;
  return nullptr;
}

}  // namespace

TF_FiltroGlobal2::TF_FiltroGlobal2(ui::TComponent* owner)
    : TFilter(owner), Q_Criterio(ColunasCriterio()), DS_Criterio(&Q_Criterio) {
  Name = "F_FiltroGlobal2";
  SetCaption("Filtro");
  BorderStyle = ui::TFormBorderStyle::bsSingle;
  Position = ui::TPosition::poScreenCenter;
  Q_Criterio.Name = "Q_Criterio";
  DS_Criterio.Name = "DS_Criterio";
  consulta::Prepara(QryTeste, "QryTeste");

  Label1 = ui::Place<ui::TLabel>(*this, this, "Label1");
  Label1->SetCaption("Critério de Seleção");
  Label2 = ui::Place<ui::TLabel>(*this, this, "Label2");
  Label2->SetCaption("Campo");
  Label3 = ui::Place<ui::TLabel>(*this, this, "Label3");
  Label3->SetCaption("Operador");
  Label4 = ui::Place<ui::TLabel>(*this, this, "Label4");
  Label4->SetCaption("Valor");

  DBCtrlGrid1 = ui::Place<TDBCtrlGrid>(*this, this, "DBCtrlGrid1");
  DBCtrlGrid1->DataSource = &DS_Criterio;
  DBComboBox3 = ui::Place<TDBComboBox>(*this, DBCtrlGrid1, "DBComboBox3");
  DBComboBox3->Style = ui::TComboBoxStyle::csDropDownList;
  // MontaCriterios compares these exact texts, so changing them here alone would make every second
  // or later row invalid.
  DBComboBox3->Items.Add("E");
  DBComboBox3->Items.Add("OU");
  DBComboBox3->SetDataField("CONECTOR");
  DBComboBox1 = ui::Place<TDBComboBox>(*this, DBCtrlGrid1, "DBComboBox1");
  DBComboBox1->Style = ui::TComboBoxStyle::csDropDownList;
  DBComboBox1->SetDataField("CAMPO");
  DBComboBox2 = ui::Place<TDBComboBox>(*this, DBCtrlGrid1, "DBComboBox2");
  DBComboBox2->Style = ui::TComboBoxStyle::csDropDownList;
  // Sorting changes the positions, so the code works with the operator's text and not with its
  // index.
  DBComboBox2->Items.SetSorted(true);
  for (const auto& o : kOperadores) DBComboBox2->Items.Add(o.nome);
  DBComboBox2->SetDataField("OPERADOR");
  DBEdit1 = ui::Place<ui::TDBEdit>(*this, DBCtrlGrid1, "DBEdit1");
  DBEdit1->SetDataField("VALOR1");
  DBEdit2 = ui::Place<ui::TDBEdit>(*this, DBCtrlGrid1, "DBEdit2");
  DBEdit2->SetDataField("VALOR2");
  for (TDBComboBox* c : {DBComboBox3, DBComboBox1, DBComboBox2}) c->SetDataSource(&DS_Criterio);
  DBEdit1->SetDataSource(&DS_Criterio);
  DBEdit2->SetDataSource(&DS_Criterio);
  DBNavigator1 = ui::Place<TDBNavigator>(*this, this, "DBNavigator1");
  DBNavigator1->DataSource = &DS_Criterio;

  Q_Criterio.AfterInsert = [this](db::TDataSet& d) { Q_CriterioAfterInsert(d); };
  DBComboBox2->OnValueChange = [this](ui::TObject* s) { DBComboBox2Change(s); };
  DBEdit1->OnClick = [this](ui::TObject* s) { DBEdit1Click(s); };
  DBEdit2->OnClick = [this](ui::TObject* s) { DBEdit2Click(s); };
  // Entering the field by keyboard must refresh its read-only state just as a click does.
  DBEdit2->OnEnter = [this](ui::TObject* s) { DBEdit2Click(s); };
  B_OK->OnClick = [this](ui::TObject* s) { B_OK1Click(s); };
  B_Cancela->OnClick = [this](ui::TObject* s) { B_Cancela1Click(s); };
}

// Focus leaves the active control before the dialog ends, giving a data control its exit handling
// first. Filtro then posts the row still being edited.
void TF_FiltroGlobal2::B_OK1Click(ui::TObject*) {
  SetActiveControl(nullptr);
  SetModalResult(ui::mrOk);
}

void TF_FiltroGlobal2::B_Cancela1Click(ui::TObject*) {
  SetActiveControl(nullptr);
  SetModalResult(ui::mrCancel);
}

void TF_FiltroGlobal2::Q_CriterioAfterInsert(db::TDataSet& d) {
  d.FieldByName("CONECTOR").SetAsString("E");
  // A new row is complete enough to need only a value. The connector is filled even in the first
  // row, where MontaCriterios ignores it.
  d.FieldByName("OPERADOR").SetAsString("IGUAL");
  if (DBComboBox1->ItemIndex() < 0) d.FieldByName("CAMPO").SetAsString(CampoDefault);
}

// Drops values the new operator does not use. Changing ENTRE with 10 and 20 to MAIOR keeps 10 and
// clears 20; changing to NULO clears both. Without a row, or one being inserted, there is nothing
// to edit.
void TF_FiltroGlobal2::DBComboBox2Change(ui::TObject*) {
  std::string op = DBComboBox2->Text();
  if (!Q_Criterio.Active() || (Q_Criterio.IsEmpty() && Q_Criterio.State() != db::TDataSetState::dsInsert))
    return;
  Q_Criterio.Edit();
  if (op == "NULO") Q_Criterio.FieldByName("VALOR1").Clear();
  if (op != "ENTRE") Q_Criterio.FieldByName("VALOR2").Clear();
}

void TF_FiltroGlobal2::DBEdit1Click(ui::TObject*) {
  DBEdit1->ReadOnly = DBComboBox2->Text() == "NULO";
}

// A second value has meaning only for ENTRE, the sole operator that reads VALOR2.
void TF_FiltroGlobal2::DBEdit2Click(ui::TObject*) {
  DBEdit2->ReadOnly = DBComboBox2->Text() != "ENTRE";
}

// Adds one SQL line per criterion and returns false for an unknown operator, field or connector.
// No rows is valid and adds no lines, which removes the filter. Example: NOME INICIADO AB, then OU
// CODIGO ENTRE 10 and 20, gives NOME LIKE :FILTRO_1 and OR CODIGO BETWEEN :FILTRO_2 AND :FILTRO_3,
// with the names written as CampoEntreAspas returns them.
bool TF_FiltroGlobal2::MontaCriterios(db::TQuery& Q, const std::vector<std::string>& nomesProprios,
                                      std::vector<std::string>& linhas,
                                      std::vector<Parametro>& parametros) {
  int seq = 0;
  // Names the statement keeps (outside the dropped filter) are not reused.
  auto NomeUsado = [&](const std::string& nome) {
    for (const auto& n : nomesProprios)
      if (core::SameText(n, nome)) return true;
    return false;
  };
  auto novoParametro = [&](const core::Variant& valor, db::TFieldType tipo) {
    std::string nome;
    // If the kept statement already uses filtro_1, the first new name is FILTRO_2; the comparison
    // ignores case.
    do {
      nome = "FILTRO_" + std::to_string(++seq);
    } while (NomeUsado(nome));
    parametros.push_back({nome, valor, tipo});
    return ":" + nome;
  };
  // Fixes day, month, year order for typed dates, whatever the module's own date settings are.
  core::FormatSettings dma = core::ModuleFormatSettings();
  dma.ShortDateFormat = "dd/mm/yyyy";
  dma.DateSeparator = '/';

  bool primeira = true;
  Q_Criterio.First();
  while (!Q_Criterio.Eof()) {
    std::string conector = Q_Criterio.FieldByName("CONECTOR").AsString();
    std::string campo = core::Trim(Q_Criterio.FieldByName("CAMPO").AsString());
    std::string operador = Q_Criterio.FieldByName("OPERADOR").AsString();
    const char* sql = OperadorSql(operador);
    db::TField* campoQ = Q.FindField(campo);
    if (!sql || !campoQ) return false;
    std::string con;
    // The first row follows WHERE directly, so its connector is neither used nor checked.
    if (!primeira) {
      if (conector == "E") con = "AND";
      else if (conector == "OU") con = "OR";
      else return false;
    }
    db::TFieldType tipo = campoQ->DataType();
    std::string v1 = core::Trim(Q_Criterio.FieldByName("VALOR1").AsString());
    std::string v2 = core::Trim(Q_Criterio.FieldByName("VALOR2").AsString());
    // One value typed after the field: text stays text, a date must read as
    // dd/mm/yyyy, a number is bound as a number when it reads as one.
    auto valor = [&](const std::string& texto) {
      if (CampoData(tipo)) {
        core::TDateTime d;
        if (!core::TryStrToDate(texto, d, dma)) {
          ui::MessageDlg(kDataInvalida, ui::TMsgDlgType::mtError, ui::mbOK);
          // The user has already seen the message, so the abort ends Filtro silently. The caller's
          // query has not been touched yet.
          core::Abort();
        }
        return novoParametro(core::Variant::FromDate(d), db::TFieldType::ftDateTime);
      }
      // A text that does not read as a number is bound as a string even on a numeric field, and
      // TestaCriterio shows whether the database accepts it.
      double n;
      if (CampoNumero(tipo) && core::TryStrToFloat(texto, n))
        return novoParametro(n, db::TFieldType::ftFloat);
      return novoParametro(texto, db::TFieldType::ftString);
    };
    // Pattern operators compare text, except on a date field, whose value
    // must still read as a date.
    auto padrao = [&](const std::string& t) {
      return CampoData(tipo) ? valor(t) : novoParametro(t, db::TFieldType::ftString);
    };
    std::string v;
    // On a text field AB becomes AB% for INICIADO, %AB for FINALIZADO and %AB% for CONTENDO. The
    // wildcards travel in the bound value, not in the SQL text.
    if (operador == "INICIADO") v = padrao(v1 + "%");
    else if (operador == "FINALIZADO") v = padrao("%" + v1);
    else if (operador == "CONTENDO") v = padrao("%" + v1 + "%");
    else if (operador == "NULO") v = "";
    else if (operador == "ENTRE") {
      // Done in its own statement so that the lower bound takes the first parameter number; the
      // operand order within one expression is not fixed.
      std::string a = valor(v1);
      v = a + " AND " + valor(v2);
    } else if (operador == "DENTRO") {
      std::string lista;
      // Each item gets its own parameter: 3, 5, 8 becomes (:FILTRO_1, :FILTRO_2, :FILTRO_3). A
      // comma always separates, so 1,5 means the two items 1 and 5.
      for (const std::string& item : core::SplitString(v1, ",")) {
        if (!lista.empty()) lista += ", ";
        lista += valor(core::Trim(item));
      }
      v = "(" + lista + ")";
    } else {
      v = valor(v1);
    }
    if (primeira) {
      // The marker line lets the next run find this filter and cut it off. It is written only once
      // a first row has proved valid.
      linhas.push_back(kClausulaWhere);
      linhas.push_back("WHERE ");
    }
    linhas.push_back(con + "  " + CampoEntreAspas(campoQ->FieldName()) + " " + sql +
                     (v.empty() ? "" : " " + v));
    primeira = false;
    Q_Criterio.Next();
  }
  return true;
}

// Tries the statement on QryTeste, so an SQL error shows up while the caller's query is still open
// and unchanged.
bool TF_FiltroGlobal2::TestaCriterio(const core::TStringList& texto, bool comCriterios,
                                     const std::vector<Parametro>& proprios,
                                     const std::vector<Parametro>& criterios) {
  try {
    QryTeste.Close();
    core::TStringList t = texto;
    // Without criteria the text has no WHERE line yet, so the added condition must bring its own.
    t.Add(comCriterios ? "AND 1 = 0" : "WHERE 1 = 0");
    QryTeste.SQL.Assign(t);
    // The order counts: the query's own list may still hold FILTRO_1 from the former filter, and
    // the new FILTRO_1 must overwrite it. Names no longer in the text are skipped.
    for (const std::vector<Parametro>* lista : std::initializer_list<const std::vector<Parametro>*>{&proprios, &criterios})
      for (const auto& p : *lista)
        if (db::TParam* qp = QryTeste.Params().FindParam(p.nome)) {
          qp->SetValue(p.valor);
          qp->SetDataType(p.tipo);
        }
    QryTeste.Open();
    QryTeste.Close();
    return true;
  } catch (const core::EAbort&) {
    // Must come before the general handler, because EAbort is itself an Exception and would
    // otherwise be reported as a bad criterion.
    throw;
  } catch (const core::Exception&) {
    QryTeste.Close();
    return false;
  }
}

void TF_FiltroGlobal2::Filtro(db::TQuery& Q) {
  std::vector<std::string> campos;
  Q.GetFieldNames(campos);
  DBComboBox1->Items.Clear();
  for (const auto& c : campos) DBComboBox1->Items.Add(c);
  CampoDefault = campos.empty() ? std::string() : campos.front();
  ParametersValues.clear();
  std::vector<Parametro> proprios;
  // Values and types are saved now because replacing the SQL later rebuilds the parameters. They
  // include those of the former filter, which a rollback needs.
  for (int i = 0; i < Q.ParamCount(); ++i) {
    const db::TParam& p = Q.Params()[i];
    ParametersValues.push_back(p.Value());
    proprios.push_back({p.Name(), p.Value(), p.DataType()});
  }
  core::TStringList linhas = Q.SQL.Lines();
  // Empties ParametersValues on every way out, including cancel and exceptions.
  struct Limpa {
    std::vector<core::Variant>& v;
    ~Limpa() { v.clear(); }
  } limpa{ParametersValues};

  if (!Q_Criterio.Active()) Q_Criterio.Open();
  Q_Criterio.First();
  // Reset before the dialog so that each early exit below reports failure.
  OK = false;
  if (ShowModal() != ui::mrOk) return;
  // Posts a row still in edit or insert state, so that the walk over the criteria sees it.
  Q_Criterio.CheckBrowseMode();

  // The ORDER BY part goes aside and comes back at the end; the previous
  // filter (the WHERE marker and what follows) is dropped.
  int where = UltimaLinhaCom(linhas, kClausulaWhere);
  int order = UltimaLinhaCom(linhas, kClausulaOrderBy);
  core::TStringList ordem;
  if (order >= 0) {
    for (int i = order; i < linhas.Count(); ++i) ordem.Add(linhas[i]);
    while (linhas.Count() > order) linhas.Delete(linhas.Count() - 1);
  }
  if (where >= 0)
    while (linhas.Count() > where) linhas.Delete(linhas.Count() - 1);

  // Only names in the statement without its former filter are reserved, so repeated filtering can
  // start again at FILTRO_1.
  core::TStringList mantido = linhas;
  mantido.AddStrings(ordem);
  std::vector<std::string> nomesProprios = db::ParseSQLParams(mantido.Text()).names;
  std::vector<std::string> novas;
  std::vector<Parametro> criterios;
  bool valido = MontaCriterios(Q, nomesProprios, novas, criterios);
  for (const auto& l : novas) linhas.Add(l);
  // Tested before the ORDER BY lines return, since the test condition has to follow the criteria
  // directly.
  if (valido) valido = TestaCriterio(linhas, !novas.empty(), proprios, criterios);
  if (!valido) {
    ui::MessageDlg(kErroCriterio, ui::TMsgDlgType::mtError, ui::mbOK);
    return;
  }

  core::TStringList antigo = Q.SQL.Lines();
  linhas.AddStrings(ordem);
  // Used for both the new statement and the rollback. The rollback passes no extra list because
  // proprios already holds every value of the former statement.
  auto aplica = [&](const core::TStringList& texto, const std::vector<Parametro>& extra) {
    Q.Close();
    Q.SQL.Assign(texto);
    for (const std::vector<Parametro>* lista : std::initializer_list<const std::vector<Parametro>*>{&proprios, &extra})
      for (const auto& p : *lista)
        if (db::TParam* qp = Q.Params().FindParam(p.nome)) {
          qp->SetValue(p.valor);
          qp->SetDataType(p.tipo);
        }
    Q.Open();
  };
  // The list goes back to what it showed before a failed filter.
  core::ScopeGuard voltaSeFalhar([&] { aplica(antigo, {}); });
  aplica(linhas, criterios);
  // The new statement is open by now; without this call the guard would put the former one back on
  // return.
  voltaSeFalhar.dismiss();
  OK = true;
}

}  // namespace nf
