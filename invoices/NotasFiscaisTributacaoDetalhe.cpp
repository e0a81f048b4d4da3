// The tax-line editor: form definition, enabled states by kind and tax,
// the amount computed from the rate, and the CFOP and tax searches.
#include "invoices/NotasFiscaisTributacaoDetalhe.h"

#include "invoices/EdicaoCampos.h"
#include "forms/PesquisaGlobal.h"
#include "forms/PesquisaGlobal5.h"
#include "invoices/NotasFiscaisDetalhe.h"
#include "invoices/NotasFiscaisItensSql.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "runtime/Library.h"

namespace nf::notas {

namespace {


// Edits one tax line directly on the current row of the header editor's Q_Tributacao_Saida. The
// row drives the radio group through tipoLink_ and MostraTipo; a click goes the other way through
// AdrockDBRadioGroup2Click, which stores the kind's code and zeroes rate and amount for Isentas
// and Outras. The CFOP and tax edits remember their value on entry, and their lookups run on exit
// only if it changed. FormShow has to set the group before HabilitaDesabilita reads it. The items
// below are positions in kTiposTributacao, so both must keep the same order.
enum Item { kTributado = 0, kIsentas = 1, kOutras = 2, kSubstituicao = 3 };

// Builds an edit bound to one field, with a label named "lbl_" plus the edit's name only when a
// caption is given. A read-only edit also leaves the tab order, so Tab passes over the looked-up
// names.
ui::TDBEdit* Campo(ui::TForm& form, const std::string& name, db::TDataSource* ds, const std::string& field,
                   const std::string& legenda = "", bool somenteLeitura = false) {
  if (!legenda.empty()) {
    auto* rotulo = ui::Place<ui::TLabel>(form, &form, "lbl_" + name);
    rotulo->SetCaption(legenda);
  }
  auto* e = ui::Place<ui::TDBEdit>(form, &form, name);
  e->SetDataSource(ds);
  e->SetDataField(field);
  if (somenteLeitura) {
    e->ReadOnly = true;
    e->TabStop = false;
  }
  return e;
}

// The colour follows the enabled state, so both must be changed together through here.
void Habilita(ui::TDBEdit* e, bool habilita, ui::TColor corDesabilitado = kClMenu) {
  e->SetEnabled(habilita);
  e->Color = habilita ? ui::clWindow : corDesabilitado;
}

}  // namespace

TF_NotasFiscaisTributacaoDetalhe* CriaNotasFiscaisTributacaoDetalhe(TF_NotasFiscaisDetalhe& cabecalho) {
  auto* f = new TF_NotasFiscaisTributacaoDetalhe(&cabecalho, cabecalho);
  // Called once the constructor has finished, so it finds every control and handler in place.
  f->AfterConstruction();
  return f;
}

TF_NotasFiscaisTributacaoDetalhe::TF_NotasFiscaisTributacaoDetalhe(ui::TComponent* owner,
                                                                   TF_NotasFiscaisDetalhe& cabecalho)
    : TF_DetailGrid5(owner), cabecalho_(cabecalho) {
  Name = "F_NotasFiscaisTributacaoDetalhe";
  SetCaption("Detalhe Tributação de Impostos");
  B_Novo->SetVisible(false);
  Novo1->Visible = false;
  db::TDataSource* ds = &cabecalho.DS_Tributacao_Saida;

  DBEdit1 = Campo(*this, "DBEdit1", ds, "CODIGO_NATUREZA_OPERACAO", "Natureza Operação");
  btnNatureza = ui::Place<ui::TSpeedButton>(*this, this, "btnNatureza");
  edtNome = Campo(*this, "edtNome", ds, "NOME", "", true);
  DBEdit3 = Campo(*this, "DBEdit3", ds, "CODIGO_TIPO_IMPOSTO", "Imposto");
  b_imposto = ui::Place<ui::TSpeedButton>(*this, this, "b_imposto");
  edtDescricaoImposto = Campo(*this, "edtDescricaoImposto", ds, "DESCRICAO_TIPO_IMPOSTO", "", true);
  AdrockDBRadioGroup2 = ui::Place<ui::TRadioGroup>(*this, this, "AdrockDBRadioGroup2");
  AdrockDBRadioGroup2->SetCaption("Tipo");
  // Items are added in array order, which makes the item index usable as an index into
  // kTiposTributacao: item 3 stands for code 5, not 3.
  for (const TipoTributacao& t : kTiposTributacao) AdrockDBRadioGroup2->Items.Add(t.legenda);
  // Placed apart from Campo because its caption changes with the taxation kind and the pointer has
  // to be kept.
  Label4 = ui::Place<ui::TLabel>(*this, this, "Label4");
  Label4->SetCaption("Base Cálculo");
  DBEdit4 = Campo(*this, "DBEdit4", ds, "BASE_CALCULO");
  Label4->FocusControl = DBEdit4;
  DBEdit5 = Campo(*this, "DBEdit5", ds, "ALIQUOTA", "Alíquota");
  DBEdit6 = Campo(*this, "DBEdit6", ds, "IMPOSTO_DEBITADO", "Valor");
  DBEdit7 = Campo(*this, "DBEdit7", ds, "ALIQUOTA_ICMS_CORRESP", "Alíquota Correspondente");
  Habilita(DBEdit7, false);
  ui::Place<ui::TLabel>(*this, this, "lbl_DBMemo1")->SetCaption("Observações");
  DBMemo1 = ui::Place<ui::TDBMemo>(*this, this, "DBMemo1");
  DBMemo1->SetDataSource(ds);
  DBMemo1->SetDataField("OBSERVACOES");

  // The field name and handler are set before the source, so a data change raised while attaching
  // already finds both. MostraTipo uses the radio group, which therefore has to exist by now.
  tipoLink_.FieldName = "CODIGO_TIPO_TRIBUTACAO";
  tipoLink_.OnDataChange = [this] { MostraTipo(); };
  tipoLink_.SetDataSource(ds);

  using F = TF_NotasFiscaisTributacaoDetalhe;
  // Each exit handler is wrapped so that it runs only when the value differs from the one
  // remembered on entry; merely tabbing through neither queries the database nor puts the row into
  // edit. The lambdas outlive the loop, so they hold copies of the pointers.
  for (auto [edit, saida] : {std::pair{DBEdit1, &F::DBEdit1Exit}, std::pair{DBEdit3, &F::DBEdit3Exit}}) {
    ui::TDBEdit* e = edit;
    auto h = saida;
    e->OnEnter = [this, e](ui::TObject*) { Lembra(e); };
    e->OnExit = [this, e, h](ui::TObject* s) {
      if (Mudou(e)) (this->*h)(s);
    };
  }
  DBEdit1->OnKeyDown = [this](ui::TObject*, uint16_t& key, ui::TShiftState) {
    if (key == kF3) btnNatureza->Click();
  };
  // F3 works as the search button does, and so has no effect while that button is disabled.
  DBEdit3->OnKeyDown = [this](ui::TObject*, uint16_t& key, ui::TShiftState) {
    if (key == kF3 && b_imposto->Enabled()) b_imposto->Click();
  };
  btnNatureza->OnClick = [this](ui::TObject* s) { btnNaturezaClick(s); };
  b_imposto->OnClick = [this](ui::TObject* s) { b_impostoClick(s); };
  AdrockDBRadioGroup2->OnClick = [this](ui::TObject* s) { AdrockDBRadioGroup2Click(s); };
  DBEdit5->OnChange = [this](ui::TObject* s) { DBEdit5Change(s); };
}

// --- the radio group and its field ------------------------------------------------------------------

void TF_NotasFiscaisTributacaoDetalhe::MostraTipo() {
  // -1 selects nothing; it stays for a null kind or a code that is not in the table, such as 4.
  int item = -1;
  if (db::TField* f = tipoLink_.Field(); f && !f->IsNull())
    for (int i = 0; i < static_cast<int>(std::size(kTiposTributacao)); ++i)
      if (kTiposTributacao[i].codigo == f->AsInteger()) item = i;
  // Following the row is not a choice: no click handler.
  ui::TNotifyEvent clique = AdrockDBRadioGroup2->OnClick;
  // The handler is taken off while the index is set and put back by the guard on leaving, even by
  // an exception. Left in place, it could put the row into edit just because the user moved to it.
  AdrockDBRadioGroup2->OnClick = nullptr;
  core::ScopeGuard devolve([&] { AdrockDBRadioGroup2->OnClick = clique; });
  AdrockDBRadioGroup2->SetItemIndex(item);
}

// Unlike MostraTipo, this leaves the click handler attached, so the choice also reaches the row.
void TF_NotasFiscaisTributacaoDetalhe::EscolheItem(int item) { AdrockDBRadioGroup2->SetItemIndex(item); }

// --- enabled states ----------------------------------------------------------------------------------------

void TF_NotasFiscaisTributacaoDetalhe::HabilitaDesabilita() {
  db::TQuery& t = cabecalho_.Q_Tributacao_Saida;
  int item = AdrockDBRadioGroup2->ItemIndex();
  switch (item) {
    case kTributado:
      Label4->SetCaption("Base Cálculo");
      Habilita(DBEdit5, true);
      Habilita(DBEdit6, true);
      break;
    case kIsentas:
    case kOutras:
      Label4->SetCaption(item == kIsentas ? "Valor Isentas" : "Valor Outras");
      Habilita(DBEdit5, false);
      Habilita(DBEdit6, false);
      break;
    case kSubstituicao:
      Label4->SetCaption("Base Cálculo");
      Habilita(DBEdit6, true);
      Habilita(DBEdit5, false, kClInactiveBorder);
      break;
    default:
      break;
  }
  const db::TField& imposto = t.FieldByName("CODIGO_TIPO_IMPOSTO");
  // For taxes 1 and 2 the corresponding rate is open only with Isentas or Outras: tax 1 with item
  // 1 enables it, tax 1 with item 0 disables it.
  if (!imposto.IsNull() && (imposto.AsInteger() == 1 || imposto.AsInteger() == 2)) {
    Habilita(DBEdit7, false);
    if (item == kIsentas || item == kOutras) Habilita(DBEdit7, true);
  }
  SubstituicaoHabilitada = imposto.IsNull() || imposto.AsInteger() == 1;
  // A kind the tax does not allow is replaced through the click handler: changing the tax to 2 on
  // a line of kind 5 selects Tributado and stores code 1.
  if (!SubstituicaoHabilitada && AdrockDBRadioGroup2->ItemIndex() == kSubstituicao) EscolheItem(kTributado);
}

void TF_NotasFiscaisTributacaoDetalhe::AdrockDBRadioGroup2Click(ui::TObject*) {
  db::TQuery& t = cabecalho_.Q_Tributacao_Saida;
  int item = AdrockDBRadioGroup2->ItemIndex();
  // The group has already moved to the clicked item here, so it is set back from the row before
  // anything is written.
  if (item == kSubstituicao && !SubstituicaoHabilitada) {
    // A disabled item cannot be chosen: the row's kind stays.
    MostraTipo();
    return;
  }
  if (item >= 0 && t.Active()) {
    // A field can be assigned only while the row is being edited or inserted. The comparison below
    // then skips the assignment when the same kind is chosen again.
    if (!Editando(t)) t.Edit();
    if (t.FieldByName("CODIGO_TIPO_TRIBUTACAO").AsInteger() != kTiposTributacao[item].codigo ||
        t.FieldByName("CODIGO_TIPO_TRIBUTACAO").IsNull())
      t.FieldByName("CODIGO_TIPO_TRIBUTACAO").SetAsInteger(kTiposTributacao[item].codigo);
  }
  // Reads the tax from the edit's text, so a code typed but not yet stored in the field counts
  // too; HabilitaDesabilita reads the field instead.
  bool correspondente = (DBEdit3->Text() == "1" || DBEdit3->Text() == "2") && (item == kIsentas || item == kOutras);
  Habilita(DBEdit7, correspondente);
  // A corresponding rate must not stay stored on a line where its edit is closed.
  if (!correspondente && Editando(t) && !t.FieldByName("ALIQUOTA_ICMS_CORRESP").IsNull())
    t.FieldByName("ALIQUOTA_ICMS_CORRESP").Clear();
  switch (item) {
    case kTributado:
      Label4->SetCaption("Base Cálculo");
      Habilita(DBEdit6, true);
      Habilita(DBEdit5, true);
      break;
    case kIsentas:
    case kOutras:
      Label4->SetCaption(item == kIsentas ? "Valor Isentas" : "Valor Outras");
      // These kinds carry no tax: rate and amount are zeroed in the row before their edits are
      // closed, as the user could not clear them afterwards.
      t.FieldByName("IMPOSTO_DEBITADO").SetAsFloat(0);
      t.FieldByName("ALIQUOTA").SetAsFloat(0);
      Habilita(DBEdit6, false);
      Habilita(DBEdit5, false);
      break;
    case kSubstituicao:
      Label4->SetCaption("Base Cálculo");
      Habilita(DBEdit5, false);
      Habilita(DBEdit6, true);
      break;
    default:
      break;
  }
}

// --- the amount -----------------------------------------------------------------------------------------------

void TF_NotasFiscaisTributacaoDetalhe::DBEdit5Change(ui::TObject*) {
  db::TQuery& t = cabecalho_.Q_Tributacao_Saida;
  // Only a line being altered: a new one keeps the amount as typed.
  if (!t.Active() || t.State() != db::TDataSetState::dsEdit) return;
  // Only kind 1 computes an amount from the rate; for every other kind a change of rate sets it to
  // zero.
  if (t.FieldByName("CODIGO_TIPO_TRIBUTACAO").AsInteger() != 1) {
    t.FieldByName("IMPOSTO_DEBITADO").SetAsFloat(0);
    return;
  }
  // The rate as typed so far; the field receives it only when the edit is left.
  double aliquota = 0;
  // Text that is not a number, such as an emptied edit, falls back to the rate stored in the row.
  if (!core::TryStrToFloat(DBEdit5->Text(), aliquota)) aliquota = t.FieldByName("ALIQUOTA").AsFloat();
  // The rate is a percentage: 18 on a base of 1000 gives 18 / 100 * 1000 = 180.
  t.FieldByName("IMPOSTO_DEBITADO").SetAsFloat(aliquota / 100 * t.FieldByName("BASE_CALCULO").AsFloat());
}

// --- show and save ---------------------------------------------------------------------------------------------

void TF_NotasFiscaisTributacaoDetalhe::FormShow(ui::TObject* Sender) {
  // Values remembered from an earlier showing belong to another visit and would distort the change
  // test.
  aoEntrar_.clear();
  FirstTabField = DBEdit1;
  MostraTipo();
  TF_DetailGrid5::FormShow(Sender);
  HabilitaDesabilita();
}

void TF_NotasFiscaisTributacaoDetalhe::B_GravaClick(ui::TObject* Sender) {
  // Taking the focus away makes the active edit hand over its text and run its exit handler, so
  // the test below sees the last typed value. The flag is set before the base class saves, while
  // the changes are still pending.
  SetActiveControl(nullptr);
  db::TQuery& t = cabecalho_.Q_Tributacao_Saida;
  if (t.UpdatesPending() || RegistroAlterado(&t)) cabecalho_.alterou_tributacao = true;
  TF_DetailGrid5::B_GravaClick(Sender);
}

// --- searches and lookups ----------------------------------------------------------------------------------------

void TF_NotasFiscaisTributacaoDetalhe::Lembra(const ui::TDBEdit* edit) { aoEntrar_.Lembra(MainTable, edit); }

bool TF_NotasFiscaisTributacaoDetalhe::Mudou(const ui::TDBEdit* edit) { return aoEntrar_.Mudou(*MainTable, edit); }

void TF_NotasFiscaisTributacaoDetalhe::Escolhe(ui::TDBEdit* edit, const core::Variant& valor) { aoEntrar_.Escolhe(*MainTable, edit, valor); }

// Fetches the name of the typed CFOP and puts it in the row for edtNome to show.
void TF_NotasFiscaisTributacaoDetalhe::DBEdit1Exit(ui::TObject*) {
  db::TQuery& t = *MainTable;
  const db::TField& codigo = t.FieldByName("CODIGO_NATUREZA_OPERACAO");
  if (codigo.IsNull()) return;
  core::Variant nome = RetornaValorCampo("korva_mat.natureza_operacao", "nome", "codigo_natureza_operacao", "",
                                         codigo.Value());
  if (!Editando(t)) t.Edit();
  t.FieldByName("NOME").SetValue(nome);
}

void TF_NotasFiscaisTributacaoDetalhe::btnNaturezaClick(ui::TObject*) {
  // Focusing the edit first runs its OnEnter, so the old value is remembered before the search
  // replaces it.
  if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
  db::TQuery& nota = *cabecalho_.MainTable;
  std::string cliente = nota.FieldByName("ESTADO_CLIENTE").AsString();
  const char* tipo = "FE";
  const char* titulo = "Descrição";
  // The customer's state picks the operations offered: company SP with customer SP gives "DE",
  // customer RJ gives "FE", and customer EX gives "EI". The equality test comes first and is the
  // only case that changes the title.
  if (nota.FieldByName("UF_EMPRESA").AsString() == cliente) {
    tipo = "DE";
    titulo = "Nome";
  } else if (cliente == "EX") {
    tipo = "EI";
  }
  Escolhe(DBEdit1, PesquisaGlobal5().Open(sql::PesquisaNaturezaSaida("", tipo, titulo), 2, 2, 1, pgWordSearch, ""));
}

void TF_NotasFiscaisTributacaoDetalhe::DBEdit3Exit(ui::TObject*) {
  db::TQuery& t = *MainTable;
  const db::TField& codigo = t.FieldByName("CODIGO_TIPO_IMPOSTO");
  // A null tax is looked up as code 0, so the description is refreshed even after the code was
  // erased.
  core::Variant descricao = RetornaValorCampo("KORVA_FIS.Tipo_Imposto", "Descricao", "Codigo_Tipo_Imposto", "",
                                              codigo.IsNull() ? core::Variant(0) : codigo.Value());
  if (!Editando(t)) t.Edit();
  t.FieldByName("DESCRICAO_TIPO_IMPOSTO").SetValue(descricao);
  // The tax decides whether DBEdit7 and Substituição Tributária are available, so the states are
  // derived again once it changes.
  HabilitaDesabilita();
}

void TF_NotasFiscaisTributacaoDetalhe::b_impostoClick(ui::TObject*) {
  if (DBEdit3->CanFocus()) DBEdit3->SetFocus();
  // The company's code is a number read from the invoice row.
  std::string texto = std::string(sql::PesquisaTipoImposto) +
                      std::to_string(static_cast<long long>(
                          cabecalho_.MainTable->FieldByName("CODIGO_EMPRESA").AsInteger()));
  core::Variant v = PesquisaGlobal5().Open(texto, 1, 1, 1, pgSingle, "");
  // Null means that nothing was chosen; the line keeps its tax.
  if (v.IsNull()) return;
  Escolhe(DBEdit3, core::Variant(v.AsFloat()));
}

}  // namespace nf::notas
