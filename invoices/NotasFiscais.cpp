// The invoice browser: form definition, the list and its filter, the row
// colours and the buttons that lead to the other windows.
#include "invoices/NotasFiscais.h"

#include "edoc/ConsultarEventosNFe.h"
#include "edoc/eDoc.h"
#include "invoices/HistoricoAlteracaoNFSaida.h"
#include "invoices/NotasFiscaisSql.h"
#include "invoices/Vizinhos.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Owned.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::notas {

namespace {

// Every T passed here has to offer SetCaption, Left and Top. The date edits and the lookup combo
// go through the same helper, which is why they are given an empty caption. Width and height are
// left as ui::Place made them, so a caller that needs another size sets it afterwards.
template <class T>
T* Coloca(ui::TForm& form, ui::TWinControl* parent, const std::string& name, const std::string& caption,
          int left, int top) {
  auto* c = ui::Place<T>(form, parent, name);
  c->SetCaption(caption);
  c->Left = left;
  c->Top = top;
  return c;
}

// The list's columns as the grid shows them.
struct ColunaLista {
  // The constructor binds the grid column to this field name and also compares it with "CCE" to
  // pick the coloured column, so renaming that entry would lose the colour.
  const char* campo;
  const char* titulo;
  int largura;
};
// The constructor adds the columns in array order, so the order here is the order on screen.
const ColunaLista kColunas[] = {
    {"MODELO_DOCUMENTO", "Mod.", 35},
    {"ESPECIE", "Esp.", 35},
    {"SERIE", "Série", 35},
    {"NOTA_SAIDA", "Documento", 70},
    {"DESC_SITUACAO", "Situação", 90},
    {"DESC_FORMA_EMISSAO", "Modo", 70},
    {"SEQUENCIAL_CATEGORIA_PEDIDO", "Categoria", 60},
    {"CODIGO_CLIENTE_FORNECEDOR", "Destinatário", 75},
    {"NOME_CLIENTE_FORNECEDOR", "Razão Social ", 220},
    {"DATA_EMISSAO", "Emissão", 75},
    {"DATA_SAIDA", "Saída", 75},
    {"VALOR_TOTAL", "Valor Total", 90},
    {"CCE", "CCe", 35},
    {"CRIACAO", "Criação", 150},
};

// Pale yellow (blue CC, green FD, red FB) behind the correction-letter count.
constexpr ui::TColor kCorCCe = 13434363;

// Display settings the list gets after each opening.
const char* const kValores[] = {"TOTAL_PRODUTOS", "DESCONTO", "VALOR_TOTAL", "VALOR_IPI",
                                "ALIQUOTA_FRETE", "VALOR_ICMS_FRETE", "DESPESAS_ACESSORIAS"};
const char* const kPesos[] = {"PESO_LIQUIDO", "PESO_BRUTO", "FRETE"};
// The nines add up to 44 digits (2+4+14+2+3+9+9+1), the length of an NF-e access key. In the VCL
// mask syntax the part after the first semicolon, 0, keeps the separators out of the value, and
// the last part is the blank character.
const char* const kMascaraChave = "99-9999-99.999.999/9999-99-99-999-999999999-999999999-9;0;_";

}  // namespace

// --- definition ------------------------------------------------------------------------------

TF_NotasFiscais::TF_NotasFiscais(ui::TComponent* owner) : TF_EntryGrid5(owner), DS_Empresa(&Q_Empresa) {
  Name = "F_NotasFiscais";
  SetCaption("Notas Fiscais");
  Width = 1000;
  Height = 600;
  // Setting the text opens nothing. The company, the dates and the status letters are filled in by
  // MainTableBeforeOpen at each opening.
  MainTable.SQL.SetText(sql::MainTable);
  UPD_MainTable.ModifySQL.SetText(sql::ModifyMainTable);
  consulta::Prepara(Q_Empresa, "Q_Empresa", sql::Q_Empresa);
  DS_Empresa.Name = "DS_Empresa";
  SP_DESCRICAO_SITUACAO_TELAS.Name = "SP_DESCRICAO_SITUACAO_TELAS";
  SP_DESCRICAO_SITUACAO_TELAS.DatabaseName = kDataBase;
  SP_DESCRICAO_SITUACAO_TELAS.StoredProcName = "KORVA_NFE.DESCRICAO_SITUACAO_TELAS";
  // SITUACAO travels both ways: a key goes in and the caption comes back in the same parameter.
  // The key therefore has to be written again before each call.
  SP_DESCRICAO_SITUACAO_TELAS.Params().CreateParam(db::TFieldType::ftString, "SITUACAO",
                                                   db::TParamType::ptInputOutput);
  SP_DESCRICAO_SITUACAO_TELAS.Params().CreateParam(db::TFieldType::ftString, "COR_LABEL", db::TParamType::ptOutput);

  // The base's buttons and menu entries this browser does not use.
  for (ui::TSpeedButton* b : {B_Novo, B_Exclui, B_Print}) b->SetVisible(false);
  for (ui::TMenuItem* m : {Novo1, Exclui1, Imprime1}) m->Visible = false;
  Btn_Edoc = NewToolButton(*this, *ToolBar1, "Btn_Edoc", "e&Doc", "Abrir gerenciador eDoc");
  btnCartaCorrecao =
      NewToolButton(*this, *ToolBar1, "btnCartaCorrecao", "&Carta Correção", "Impressão da Carta de Correção");
  btnHistorico =
      NewToolButton(*this, *ToolBar1, "btnHistorico", "&Histórico", "Histórico de Alterações na Nota Fiscal");
  btnEventos = NewToolButton(*this, *ToolBar1, "btnEventos", "E&ventos", "Histórico de Alterações na Nota Fiscal");
  // Both buttons wait for a list: MainTableAfterOpen enables the correction letter and
  // MainTableAfterScroll decides on the history.
  btnCartaCorrecao->SetEnabled(false);
  btnHistorico->SetEnabled(false);

  PanelFiltro = ui::Place<ui::TPanel>(*this, this, "PanelFiltro");
  PanelFiltro->Align = ui::TAlign::alTop;
  PanelFiltro->Height = 70;
  lblEmpresa = Coloca<ui::TLabel>(*this, PanelFiltro, "lblEmpresa", "Empresa", 8, 8);
  combo_empresas = Coloca<ui::TDBLookupComboBox>(*this, PanelFiltro, "combo_empresas", "", 8, 24);
  combo_empresas->Width = 330;
  combo_empresas->KeyField = "CODIGO_EMPRESA";
  combo_empresas->ListField = "RAZAO_SOCIAL";
  combo_empresas->ListSource = &DS_Empresa;
  lblPeriodo = Coloca<ui::TLabel>(*this, PanelFiltro, "lblPeriodo", "Período", 350, 8);
  AdrockDateTimeEdit1 = Coloca<ui::TDateEdit>(*this, PanelFiltro, "AdrockDateTimeEdit1", "", 350, 24);
  lblA = Coloca<ui::TLabel>(*this, PanelFiltro, "lblA", "a", 445, 28);
  AdrockDateTimeEdit2 = Coloca<ui::TDateEdit>(*this, PanelFiltro, "AdrockDateTimeEdit2", "", 460, 24);
  for (ui::TDateEdit* d : {AdrockDateTimeEdit1, AdrockDateTimeEdit2}) d->Width = 85;
  lblSituacao = Coloca<ui::TLabel>(*this, PanelFiltro, "lblSituacao", "Situação", 560, 8);
  // The starred captions of the four boxes are placeholders; FormShow replaces them with the texts
  // and colours from the database.
  CkbEmEmissao = Coloca<ui::TCheckBox>(*this, PanelFiltro, "CkbEmEmissao", "* Em Emissão", 560, 24);
  CkbEmitidas = Coloca<ui::TCheckBox>(*this, PanelFiltro, "CkbEmitidas", "* Emitida", 660, 24);
  CkbCanceladas = Coloca<ui::TCheckBox>(*this, PanelFiltro, "CkbCanceladas", "* Cancelada", 560, 44);
  CkbDenegadas = Coloca<ui::TCheckBox>(*this, PanelFiltro, "CkbDenegadas", "* Denegada", 660, 44);
  lblObservacao = Coloca<ui::TLabel>(*this, PanelFiltro, "lblObservacao",
                                     "* Essas descrições e cores são preenchidas em tempo de execução padronizando  a "
                                     "descrição de todas as telas que possuem esses filtros",
                                     8, 52);
  lblObservacao->Font.Color = ui::clRed;
  lblObservacao->SetVisible(false);

  DBGrid1 = ui::Place<ui::TDBGrid>(*this, this, "DBGrid1");
  DBGrid1->Align = ui::TAlign::alClient;
  DBGrid1->ReadOnly = true;
  DBGrid1->SetDataSource(&DS_MainTable);
  for (const ColunaLista& c : kColunas) {
    ui::TColumn& coluna = DBGrid1->AddColumn(c.campo, c.titulo, c.largura);
    coluna.Title.Alignment = ui::TAlignment::taCenter;
    if (std::string(c.campo) == "CCE") coluna.Color = kCorCCe;
  }
  Grid = DBGrid1;

  // MainTable is a member of the base class, and these handlers capture this object, so the
  // destructor has to detach them. MainTableAfterOpen is an override of a base method and is not
  // assigned here.
  MainTable.BeforeOpen = [this](db::TDataSet& d) { MainTableBeforeOpen(d); };
  MainTable.AfterScroll = [this](db::TDataSet& d) { MainTableAfterScroll(d); };
  DBGrid1->OnDrawColumnCell = [this](ui::TObject* s, int col, ui::TColumn& c, ui::TGridDrawState st) {
    DBGrid1DrawColumnCell(s, col, c, st);
  };
  DBGrid1->OnDblClick = [this](ui::TObject* s) { DBGrid1DblClick(s); };
  DBGrid1->OnTitleClick = [this](ui::TColumn& c) { CliqueTitulo(*DBGrid1, c); };
  AdrockDateTimeEdit2->OnExit = [this](ui::TObject* s) { AdrockDateTimeEdit2Exit(s); };
  Btn_Edoc->OnClick = [this](ui::TObject* s) { Btn_EdocClick(s); };
  btnCartaCorrecao->OnClick = [this](ui::TObject* s) { btnCartaCorrecaoClick(s); };
  btnHistorico->OnClick = [this](ui::TObject* s) { btnHistoricoClick(s); };
  btnEventos->OnClick = [this](ui::TObject* s) { btnEventosClick(s); };
}

// The derived part is destroyed before the base, which holds MainTable. A handler still attached
// at that point could be called on an object whose members are already gone.
TF_NotasFiscais::~TF_NotasFiscais() {
  MainTable.BeforeOpen = nullptr;
  MainTable.AfterScroll = nullptr;
}

// --- showing and closing --------------------------------------------------------------------------

void TF_NotasFiscais::FormShow(ui::TObject* Sender) {
  struct Caixa {
    ui::TCheckBox* caixa;
    const char* chave;
  };
  // These are the procedure's keys, not the list's status letters. CkbEmitidas, for example, asks
  // for key "A" here but filters on "I" in MainTableBeforeOpen, so the two tables must not be
  // merged.
  const Caixa caixas[] = {{CkbEmEmissao, "E"}, {CkbEmitidas, "A"}, {CkbCanceladas, "C"}, {CkbDenegadas, "R"}};
  for (const Caixa& c : caixas) {
    SP_DESCRICAO_SITUACAO_TELAS.ParamByName("SITUACAO").SetAsString(c.chave);
    // Drops the colour left by the previous box's call before the procedure runs again.
    SP_DESCRICAO_SITUACAO_TELAS.ParamByName("COR_LABEL").Clear();
    SP_DESCRICAO_SITUACAO_TELAS.ExecProc();
    c.caixa->SetCaption(SP_DESCRICAO_SITUACAO_TELAS.ParamByName("SITUACAO").AsString());
    // This font colour is more than decoration of the box: DBGrid1DrawColumnCell takes the text
    // colour of the invoices from it.
    c.caixa->Font.Color = ui::StringToColor(SP_DESCRICAO_SITUACAO_TELAS.ParamByName("COR_LABEL").AsString());
  }
  // The company list has to be open before the key is set, because MainTableBeforeOpen takes the
  // company from the current row of Q_Empresa and not from the combo.
  Q_Empresa.Close();
  Q_Empresa.Open();
  combo_empresas->SetKeyValue(RetornaEmpresa());
  core::TDateTime hoje = core::Date();
  // Company and dates are set ahead of the base's FormShow, so that an opening of the list from
  // there on finds a complete filter.
  AdrockDateTimeEdit1->SetDate(hoje);
  AdrockDateTimeEdit2->SetDate(hoje);
  TF_EntryGrid5::FormShow(Sender);
  // Owned by the browser, so that it can never outlive it.
  if (!F_NotasFiscaisDetalhe) F_NotasFiscaisDetalhe = CriaEditorNota(this);
}

// FreeAndNil leaves nullptr in the member, the value FormShow and B_AlteraClick test for, so no
// stale pointer to the editor remains.
void TF_NotasFiscais::FormDestroy(ui::TObject* Sender) {
  TF_EntryGrid5::FormDestroy(Sender);
  ui::FreeAndNil(F_NotasFiscaisDetalhe);
}

// --- the list --------------------------------------------------------------------------------------

void TF_NotasFiscais::MainTableBeforeOpen(db::TDataSet&) {
  // With the company query closed or empty there is no current row to read; the value is then Null
  // and EMPRESA is sent as a null parameter.
  core::Variant empresa =
      Q_Empresa.Active() && !Q_Empresa.IsEmpty() ? Q_Empresa.FieldByName("CODIGO_EMPRESA").Value() : core::Variant::Null();
  // The type is set explicitly because a cleared parameter holds no value that could give it one.
  MainTable.ParamByName("EMPRESA").SetDataType(db::TFieldType::ftFloat);
  if (empresa.IsNull())
    MainTable.ParamByName("EMPRESA").Clear();
  else
    MainTable.ParamByName("EMPRESA").SetAsFloat(empresa.AsFloat());
  MainTable.ParamByName("DATA_INICIAL").SetAsDate(AdrockDateTimeEdit1->Date());
  MainTable.ParamByName("DATA_FINAL").SetAsDate(AdrockDateTimeEdit2->Date());
  // The letters of the previous opening have to go first, otherwise a box unticked since then
  // would still count.
  LimpaClausulaIn(0);
  // With "Emitida" and "Cancelada" ticked, "I" and "C" go into clause 0. With no box ticked
  // nothing is inserted and the list comes out empty.
  const std::pair<ui::TCheckBox*, const char*> letras[] = {
      {CkbEmEmissao, "G"}, {CkbEmitidas, "I"}, {CkbCanceladas, "C"}, {CkbDenegadas, "R"}};
  for (const auto& [caixa, letra] : letras)
    if (caixa->Checked()) InsereClausulaIn(0, core::Variant(std::string(letra)));
}

// FindField gives nullptr for a column the query does not return, so such a name is skipped, where
// FieldByName would raise an error.
void TF_NotasFiscais::MainTableAfterOpen(db::TDataSet& DataSet) {
  TF_EntryGrid5::MainTableAfterOpen(DataSet);
  for (const char* campo : kValores)
    if (db::TField* f = MainTable.FindField(campo)) f->DisplayFormat = "##,###,##0.00";
  for (const char* campo : kPesos)
    if (db::TField* f = MainTable.FindField(campo)) f->DisplayFormat = "##,###,##0.000";
  if (db::TField* f = MainTable.FindField("CHAVE_ACESSO_NFE")) f->EditMask = kMascaraChave;
  btnCartaCorrecao->SetEnabled(!MainTable.IsEmpty());
}

// Runs one count query for each move between invoices, on a local query that ends with the method.
// B_AlteraClick also calls it directly. If the list read HISTORICO as 0 and the count now gives 2,
// the button is enabled.
void TF_NotasFiscais::MainTableAfterScroll(db::TDataSet&) {
  db::TQuery conta;
  consulta::Prepara(conta, "Q_ContaHistorico", sql::ContaHistorico);
  conta.ParamByName("sequencial").SetAsFloat(MainTable.FieldByName("SEQUENCIAL_NOTA_SAIDA").AsFloat());
  conta.Open();
  // History written after the list was read enables the button without
  // touching the row: a changed row would be written back by the next save
  // of another invoice.
  btnHistorico->SetEnabled(conta.FieldByName("QTDE").AsInteger() != 0 ||
                           MainTable.FieldByName("HISTORICO").AsInteger() == 1);
}

void TF_NotasFiscais::DBGrid1DrawColumnCell(ui::TObject*, int DataCol, ui::TColumn& Column,
                                            ui::TGridDrawState State) {
  // White text is for the selected cell of a focused grid. Once the focus goes elsewhere, the
  // selected row is drawn in its status colour again.
  if ((State & ui::gdSelected) && DBGrid1->Focused()) {
    DBGrid1->Canvas.Font.Color = ui::clWhite;
  } else {
    std::string situacao = MainTable.FieldByName("SITUACAO_NOTA").AsString();
    // "I", "G" and "R" have their own box; any other value, "C" included, falls through to the
    // colour of CkbCanceladas.
    ui::TCheckBox* caixa = situacao == "I"   ? CkbEmitidas
                           : situacao == "G" ? CkbEmEmissao
                           : situacao == "R" ? CkbDenegadas
                                             : CkbCanceladas;
    DBGrid1->Canvas.Font.Color = caixa->Font.Color;
  }
  // Draws the cell with the font colour chosen above, so it has to come last.
  DBGrid1->DefaultDrawColumnCell(DataCol, Column, State);
}

void TF_NotasFiscais::DBGrid1DblClick(ui::TObject*) { B_Altera->Click(); }

// The filter is read in MainTableBeforeOpen only, so the list has to be closed and opened again
// for a new company, period or status to count.
void TF_NotasFiscais::B_LocalizaClick(ui::TObject* Sender) {
  TF_EntryGrid5::B_LocalizaClick(Sender);
  MainTable.Close();
  MainTable.Open();
}

// Runs the search on each exit, even with an unchanged date. The start date and the boxes have no
// such handler and wait for the button.
void TF_NotasFiscais::AdrockDateTimeEdit2Exit(ui::TObject*) { B_Localiza->Click(); }

// --- the other windows ------------------------------------------------------------------------------

void TF_NotasFiscais::B_AlteraClick(ui::TObject* Sender) {
  TF_EntryGrid5::B_AlteraClick(Sender);
  // The next line uses the pointer, so this call must not return.
  if (!F_NotasFiscaisDetalhe) EditorNotaIndisponivel();
  F_NotasFiscaisDetalhe->AlteraRegistro(MainTable);
  // Editing does not move the cursor, so AfterScroll would not fire by itself. The direct call
  // lets history rows written by the edit enable the button at once.
  MainTableAfterScroll(MainTable);
}

void TF_NotasFiscais::Btn_EdocClick(ui::TObject*) {
  // The order matters: the field may be read only after the list is known to be open and to have a
  // row. A null ID_NOTA_FISCAL means an invoice without an NF-e.
  if (!MainTable.Active() || MainTable.IsEmpty() || MainTable.FieldByName("ID_NOTA_FISCAL").IsNull()) {
    ui::MessageDlg("Nenhum Documento Selecionado ou Documento Não Possui Uma NFe Correspondente!",
                   ui::TMsgDlgType::mtInformation, ui::mbOK);
    // EAbort ends the click silently by VCL convention; the user has already seen the message.
    throw core::EAbort();
  }
  auto id = static_cast<int32_t>(MainTable.FieldByName("ID_NOTA_FISCAL").AsInteger());
  {
    // CreateForm puts the new window into the global F_eDoc, and Owned takes it from there. The
    // inner block releases the window before the list is read again.
    ui::Application()->CreateForm(edoc::F_eDoc);
    ui::Owned<edoc::TF_eDoc> gerenciador(edoc::F_eDoc, ui::ReleaseLater);
    edoc::TNFe nfe;
    gerenciador->gerenciarNFe(id, nfe);
  }
  // Reads the list again so that changes made in the manager show up; an invoice whose status is
  // no longer ticked drops out.
  MainTable.Close();
  MainTable.Open();
}

void TF_NotasFiscais::btnCartaCorrecaoClick(ui::TObject*) {
  // Handed to the manager call below, which can update it; it stays 0 otherwise.
  int16_t qtdeCCe = 0;
  GerenciaCartaCorrecao(static_cast<int32_t>(MainTable.FieldByName("ID_NOTA_FISCAL").AsInteger()), qtdeCCe);
  try {
    // Writes the count into the current row instead of running the list again, so the user stays
    // on the same invoice.
    MainTable.Edit();
    MainTable.FieldByName("CCE").SetAsInteger(qtdeCCe);
    MainTable.Post();
  } catch (const core::EAbort&) {
    // This handler has to stand before the one for std::exception, so that a silent abort passes
    // through and is not shown as an update problem.
    throw;
  } catch (const std::exception& e) {
    // A failure here concerns the count in the list only, after the correction letter window has
    // done its work. It is reported as a warning and not passed on.
    ui::Application()->MessageBox("Problemas ao atualizar a quantidade de CCe´s!\r" + std::string(e.what()),
                                  "Atenção", ui::MB_OK | ui::MB_ICONWARNING);
  }
}

void TF_NotasFiscais::btnHistoricoClick(ui::TObject*) {
  auto historico = ui::CreateOwned<TF_HistoricoAlteracaoNFSaida>(ui::Application());
  // The window needs the invoice before ShowModal. It is owned by the local variable and goes away
  // when the method returns.
  historico->SetSequencialNota(MainTable.FieldByName("SEQUENCIAL_NOTA_SAIDA").AsFloat());
  historico->ShowModal();
}

void TF_NotasFiscais::btnEventosClick(ui::TObject*) {
  double id = MainTable.FieldByName("ID_NOTA_FISCAL").AsFloat();
  ui::Application()->CreateForm(edoc::F_Consultar_Eventos_NFe);
  // The window frees itself when it closes; released here once more when it
  // did not get that far (release happens once either way).
  ui::Owned<edoc::TF_Consultar_Eventos_NFe> eventos(edoc::F_Consultar_Eventos_NFe, ui::ReleaseLater);
  eventos->ConsultaEventosNFe(id);
}

}  // namespace nf::notas
