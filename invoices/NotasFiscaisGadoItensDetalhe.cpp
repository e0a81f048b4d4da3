// The cattle return item editor: form definition, show, lookups and the
// CFOP check.
#include "invoices/NotasFiscaisGadoItensDetalhe.h"

#include "invoices/EdicaoCampos.h"
#include "forms/PesquisaGlobal.h"
#include "forms/PesquisaGlobal5.h"
#include "invoices/NotasFiscaisDetalhe.h"
#include "invoices/NotasFiscaisItensSql.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::notas {

namespace {


// Builds one bound edit of the form. The label exists only when a caption is given, under the
// edit's name with "lbl_" in front, so edit names must be unique within the form.
ui::TDBEdit* Campo(ui::TForm& form, const std::string& name, db::TDataSource* ds, const std::string& field,
                   const std::string& legenda = "", bool somenteLeitura = false) {
  ui::TLabel* rotulo = nullptr;
  if (!legenda.empty()) {
    rotulo = ui::Place<ui::TLabel>(form, &form, "lbl_" + name);
    rotulo->SetCaption(legenda);
  }
  auto* e = ui::Place<ui::TDBEdit>(form, &form, name);
  e->SetDataSource(ds);
  e->SetDataField(field);
  // The label is created before the edit, so the link between them can only be made here.
  if (rotulo) rotulo->FocusControl = e;
  // Read-only fields also leave the tab order, so the keyboard moves only through the fields the
  // user can fill.
  if (somenteLeitura) {
    e->ReadOnly = true;
    e->TabStop = false;
  }
  return e;
}

// A CFOP refusal: error box, focus back on the code, silent stop.
[[noreturn]] void RecusaNatureza(ui::TDBEdit* edit, const char* mensagem) {
  // Never returns, and the attribute says so: after each call DBEdit2Exit can go on as if the
  // tested condition were false.
  ui::MessageDlg(mensagem, ui::TMsgDlgType::mtError, ui::mbOK);
  if (edit->CanFocus()) edit->SetFocus();
  throw core::EAbort();
}

}  // namespace

// AfterConstruction is a separate step that needs the finished object, so create the editor
// through this function; a bare new would skip it. The header editor is passed twice, as the owner
// and as the source of the data.
TF_NotasFiscaisGadoItensDetalhe* CriaNotasFiscaisGadoItensDetalhe(TF_NotasFiscaisDetalhe& cabecalho) {
  auto* f = new TF_NotasFiscaisGadoItensDetalhe(&cabecalho, cabecalho);
  f->AfterConstruction();
  return f;
}

// The edits are bound to the header editor's own data source, so they show and change its current
// row, not a copy. The control pointers have no value until the assignments below, so the handler
// tables must come after all of them.
TF_NotasFiscaisGadoItensDetalhe::TF_NotasFiscaisGadoItensDetalhe(ui::TComponent* owner,
                                                                 TF_NotasFiscaisDetalhe& cabecalho)
    : TF_DetailGrid5(owner), cabecalho_(cabecalho), ds_(&cabecalho.DS_Item_Gado) {
  Name = "F_NotasFiscaisGadoItensDetalhe";
  SetCaption("Detalhes Item");
  // Prepared once here; UfCliente only changes the parameter and reopens it.
  consulta::Prepara(Q_UF, "Q_UF", sql::Q_UF);
  B_Novo->SetVisible(false);
  Novo1->Visible = false;

  DBEdit4 = Campo(*this, "DBEdit4", ds_, "DESCRICAO", "Descrição");
  DBEdit11 = Campo(*this, "DBEdit11", ds_, "CODIGO_UNIDADE_MEDIDA", "Unidade Medida");
  b_unidade = ui::Place<ui::TSpeedButton>(*this, this, "b_unidade");
  edtUnidade = Campo(*this, "edtUnidade", ds_, "UNIDADE_MEDIDA", "", true);
  DBEdit5 = Campo(*this, "DBEdit5", ds_, "QUANTIDADE", "Quantidade");
  DBEdit3 = Campo(*this, "DBEdit3", ds_, "VALOR_UNITARIO", "Valor Unitário");
  edtValorTotal = Campo(*this, "edtValorTotal", ds_, "VALOR_TOTAL", "Valor Total", true);
  edtNotaEntrada = Campo(*this, "edtNotaEntrada", ds_, "NOTA_ENTRADA", "Nota Entrada", true);
  DBEdit25 = Campo(*this, "DBEdit25", ds_, "SITUACAO_TRIBUTARIA_ICMS", "Situação Tributária ICMS");
  b_situacao_ICMS = ui::Place<ui::TSpeedButton>(*this, this, "b_situacao_ICMS");
  edtDescricaoIcms = Campo(*this, "edtDescricaoIcms", ds_, "DESCRICAO_SITUACAO_ICMS", "", true);
  DBEdit1 = Campo(*this, "DBEdit1", ds_, "SITUACAO_TRIBUTARIA_IPI", "Situação Tributária IPI");
  b_situacao_IPI = ui::Place<ui::TSpeedButton>(*this, this, "b_situacao_IPI");
  edtDescricaoIpi = Campo(*this, "edtDescricaoIpi", ds_, "DESCRICAO_SITUACAO_IPI", "", true);
  DBEdit2 = Campo(*this, "DBEdit2", ds_, "CODIGO_NATUREZA_OPERACAO", "Código Natureza Operação");
  SpeedButton1 = ui::Place<ui::TSpeedButton>(*this, this, "SpeedButton1");
  edtDescricaoNatureza = Campo(*this, "edtDescricaoNatureza", ds_, "DESCRICAO_NATUREZA_OPERACAO", "", true);
  FirstTabField = DBEdit4;

  using F = TF_NotasFiscaisGadoItensDetalhe;
  // Lists the edits whose change has consequences for other fields. Quantity and unit value share
  // TotalExit because either one alters the total. The description has no dependent field and
  // needs no entry.
  const std::pair<ui::TDBEdit*, void (F::*)(ui::TObject*)> saidas[] = {
      {DBEdit11, &F::DBEdit11Exit}, {DBEdit5, &F::TotalExit},   {DBEdit3, &F::TotalExit},
      {DBEdit25, &F::DBEdit25Exit}, {DBEdit1, &F::DBEdit1Exit}, {DBEdit2, &F::DBEdit2Exit},
  };
  for (const auto& [edit, saida] : saidas) {
    // The handlers outlive the loop, so they capture their own copies of the edit and the method
    // pointer.
    ui::TDBEdit* e = edit;
    auto h = saida;
    // Entering records the field's value and leaving calls the exit method only if it differs. The
    // exit methods therefore do not test for a change themselves.
    e->OnEnter = [this, e](ui::TObject*) { Lembra(e); };
    e->OnExit = [this, e, h](ui::TObject* s) {
      if (Mudou(e)) (this->*h)(s);
    };
  }
  const std::pair<ui::TSpeedButton*, void (F::*)(ui::TObject*)> botoes[] = {
      {b_unidade, &F::b_unidadeClick},
      {b_situacao_ICMS, &F::b_situacao_ICMSClick},
      {b_situacao_IPI, &F::b_situacao_IPIClick},
      {SpeedButton1, &F::SpeedButton1Click},
  };
  for (const auto& [botao, clique] : botoes) {
    auto h = clique;
    botao->OnClick = [this, h](ui::TObject* s) { (this->*h)(s); };
  }
  for (auto [edit, botao] : {std::pair{DBEdit11, b_unidade}, std::pair{DBEdit25, b_situacao_ICMS},
                             std::pair{DBEdit1, b_situacao_IPI}}) {
    ui::TSpeedButton* b = botao;
    edit->OnKeyDown = [b](ui::TObject*, uint16_t& key, ui::TShiftState) {
      if (key == kF3) b->Click();
    };
  }
}

void TF_NotasFiscaisGadoItensDetalhe::FormShow(ui::TObject* Sender) {
  // Values remembered in an earlier showing belong to another moment or row and would spoil the
  // change test. They are dropped before the base show, so anything recorded during it survives.
  aoEntrar_.clear();
  TF_DetailGrid5::FormShow(Sender);
  // Asked at each showing, and both states are set explicitly, so the result of an earlier showing
  // does not linger in the two edits.
  bool autorizado = cabecalho_.Usuario_Autorizado_Alterar_Notas();
  for (ui::TDBEdit* e : {DBEdit5, DBEdit3}) {
    e->SetEnabled(autorizado);
    e->ReadOnly = !autorizado;
    e->Color = autorizado ? ui::clWhite : kClMenu;
  }
}

void TF_NotasFiscaisGadoItensDetalhe::Lembra(const ui::TDBEdit* edit) { aoEntrar_.Lembra(MainTable, edit); }

bool TF_NotasFiscaisGadoItensDetalhe::Mudou(const ui::TDBEdit* edit) { return aoEntrar_.Mudou(*MainTable, edit); }

void TF_NotasFiscaisGadoItensDetalhe::Escolhe(ui::TDBEdit* edit, const core::Variant& valor) { aoEntrar_.Escolhe(*MainTable, edit, valor); }

void TF_NotasFiscaisGadoItensDetalhe::DBEdit11Exit(ui::TObject*) {
  db::TQuery& q = *MainTable;
  core::Variant d = RetornaValorCampo("Korva_Mat.Unidade_Medida", "descricao", "codigo_unidade_medida", "",
                                      q.FieldByName("CODIGO_UNIDADE_MEDIDA").Value());
  // Unlike the other exit methods, this one puts the row into edit state when needed instead of
  // giving up.
  if (!Editando(q)) q.Edit();
  q.FieldByName("UNIDADE_MEDIDA").SetValue(d);
}

void TF_NotasFiscaisGadoItensDetalhe::b_unidadeClick(ui::TObject*) {
  // Focusing first lets the edit's entry handler record the old unit before Escolhe brings in the
  // chosen one; the same order is kept in the other searches of this form.
  if (DBEdit11->CanFocus()) DBEdit11->SetFocus();
  Escolhe(DBEdit11, PesquisaGlobal5().Open(sql::PesquisaUnidadeMedida, 2, 2, 1, pgSingle, ""));
}

void TF_NotasFiscaisGadoItensDetalhe::TotalExit(ui::TObject*) {
  db::TQuery& q = *MainTable;
  if (!Editando(q)) return;
  // Plain product with no rounding here: a quantity of 12 at 150.50 stores 1806.00.
  q.FieldByName("VALOR_TOTAL")
      .SetAsFloat(q.FieldByName("QUANTIDADE").AsFloat() * q.FieldByName("VALOR_UNITARIO").AsFloat());
}

void TF_NotasFiscaisGadoItensDetalhe::DBEdit25Exit(ui::TObject*) {
  db::TQuery& q = *MainTable;
  // The description is a copy kept in the row, so it can only be refreshed while the row is being
  // edited.
  if (!Editando(q)) return;
  q.FieldByName("DESCRICAO_SITUACAO_ICMS")
      .SetValue(RetornaValorCampo("KORVA_FIS.Situacao_Tributaria", "Descricao", "Codigo_Situacao_Tributaria", "",
                                  q.FieldByName("SITUACAO_TRIBUTARIA_ICMS").Value()));
}

void TF_NotasFiscaisGadoItensDetalhe::b_situacao_ICMSClick(ui::TObject*) {
  if (DBEdit25->CanFocus()) DBEdit25->SetFocus();
  Escolhe(DBEdit25, PesquisaGlobal5().Open(sql::PesquisaSituacaoIcms, 2, 2, 1, pgWordSearch, ""));
}

void TF_NotasFiscaisGadoItensDetalhe::DBEdit1Exit(ui::TObject*) {
  db::TQuery& q = *MainTable;
  if (!Editando(q)) return;
  q.FieldByName("DESCRICAO_SITUACAO_IPI")
      .SetValue(RetornaValorCampo("KORVA_FIS.Situacao_Tributaria_IPI", "Descricao", "Codigo_Situacao_IPI", "",
                                  q.FieldByName("SITUACAO_TRIBUTARIA_IPI").Value()));
}

void TF_NotasFiscaisGadoItensDetalhe::b_situacao_IPIClick(ui::TObject*) {
  if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
  Escolhe(DBEdit1, PesquisaGlobal5().Open(sql::PesquisaSituacaoIpi, 2, 2, 1, pgWordSearch, ""));
}

// The invoice's stored state, read again for the row's invoice.
std::string TF_NotasFiscaisGadoItensDetalhe::UfCliente() {
  // The query is closed before its parameter changes, so that Open runs it again for the current
  // invoice. With no row the result is an empty string, which differs from a filled UF_EMPRESA,
  // and the CFOP check then expects type "FE".
  Q_UF.Close();
  Q_UF.ParamByName("sequencial_nota_saida")
      .SetAsFloat(cabecalho_.MainTable->FieldByName("SEQUENCIAL_NOTA_SAIDA").AsFloat());
  Q_UF.Open();
  return Q_UF.IsEmpty() ? std::string() : Q_UF.FieldByName("UF_CLIENTE_FORNECEDOR").AsString();
}

void TF_NotasFiscaisGadoItensDetalhe::DBEdit2Exit(ui::TObject*) {
  db::TQuery& q = *MainTable;
  // An empty code is left alone: it is neither refused nor looked up.
  if (!Editando(q) || q.FieldByName("CODIGO_NATUREZA_OPERACAO").AsString().empty()) return;
  std::string c = UfCliente();
  db::TQuery n;
  consulta::Prepara(n, "Q_Natureza", sql::NaturezaSaida);
  n.ParamByName("CODIGO_NATUREZA_OPERACAO").SetAsString(q.FieldByName("CODIGO_NATUREZA_OPERACAO").AsString());
  n.Open();
  // The code must exist whatever valida_cfop says; only the comparison of states below depends on
  // that setting.
  if (n.IsEmpty()) RecusaNatureza(DBEdit2, "Natureza de Operação inexistente !");
  if (cabecalho_.valida_cfop == 1) {
    std::string e = cabecalho_.MainTable->FieldByName("UF_EMPRESA").AsString();
    std::string tipo = n.FieldByName("TIPO_NATUREZA").AsString();
    // With the company in SP, a client in SP needs "DE", a client marked EX needs "EI" and a
    // client in RJ needs "FE". For EX the first test fails because the states differ, the second
    // decides, and the third excludes EX so that an accepted "EI" is not refused there.
    if (e == c && tipo != "DE")
      RecusaNatureza(DBEdit2, "Não pode utilizar esta Natureza de Operação, pois não é de Dentro do Estado!");
    if (c == "EX" && tipo != "EI")
      RecusaNatureza(DBEdit2, "Não pode utilizar esta Natureza de Operação, pois não é Exportação/Importação !");
    if (e != c && tipo != "FE" && c != "EX")
      RecusaNatureza(DBEdit2, "Não pode utilizar esta Natureza de Operação, pois não é Fora do Estado!");
  }
  // Reached only after all checks have passed, so a refused code does not bring its name into the
  // row.
  q.FieldByName("DESCRICAO_NATUREZA_OPERACAO").SetValue(n.FieldByName("NOME").Value());
}

void TF_NotasFiscaisGadoItensDetalhe::SpeedButton1Click(ui::TObject*) {
  if (DBEdit2->CanFocus()) DBEdit2->SetFocus();
  std::string c = UfCliente();
  // Stays null when valida_cfop is not 1, so no type is asked for, just as DBEdit2Exit then
  // compares none.
  const char* tipo = nullptr;
  const char* titulo = "Nome";
  if (cabecalho_.valida_cfop == 1) {
    std::string e = cabecalho_.MainTable->FieldByName("UF_EMPRESA").AsString();
    if (e == c) {
      tipo = "DE";
    } else {
      // Chooses the type by the same rule DBEdit2Exit enforces: equal states give "DE", EX gives
      // "EI", anything else "FE". Change both together, or the search will offer codes that the
      // exit refuses.
      tipo = c == "EX" ? "EI" : "FE";
      titulo = "Descrição";
    }
  }
  Escolhe(DBEdit2,
          PesquisaGlobal5().Open(sql::PesquisaNaturezaSaida("/*PRG #6754*/", tipo, titulo), 2, 1, 1, pgWordSearch, ""));
}

}  // namespace nf::notas
