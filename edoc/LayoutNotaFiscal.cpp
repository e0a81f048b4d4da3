// The invoice layouts' list, editor and report generator window, and the
// pre-printed invoice's paper form (see LayoutNotaFiscal.h).
#include "edoc/LayoutNotaFiscal.h"

#include "edoc/eDocImpressaoNota.h"
#include "platform/core/Text.h"
#include "platform/db/Database.h"
#include "platform/office/Files.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Owned.h"
#include "runtime/BaseForms.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

// The retained total wraps each rate in NVL because null plus a number is null in Oracle: a null
// VALOR_RETIDO_5 with VALOR_RETIDO_10 of 30 gives TOTAL_RETIDO 30, and the amount in words is made
// from the same sum. The (+) keeps a certificate whose CODIGO_INDICE has no INDICE row, with CIFRA
// null. The parameter and supplier joins are inner, so a certificate lacking either is not
// returned.
constexpr const char* kSqlComprovanteRetencao =
    "SELECT C.NUMERO_COMPROVANTE, C.DATA_PAGAMENTO, F.NOME NOME_FORNECEDOR, F.CGC RUC_FORNECEDOR,\n"
    "       TRUNC(C.DATA_CRIACAO) DATA_COMPROVANTE,\n"
    "       KORVA_FIS.PKG_COMPROVANTE_RETENCAO_IVA.RETORNA_TITULOS_COMPROVANTE(C.ID_COMPROVANTE_RETENCAO_IVA) TITULOS,\n"
    "       C.VALOR_TRANSACAO, C.VALOR_IMPOSTO_INCLUIDO, C.VALOR_TOTAL, C.VALOR_RETIDO_5, C.VALOR_RETIDO_10,\n"
    "       NVL(C.VALOR_RETIDO_5, 0) + NVL(C.VALOR_RETIDO_10, 0) TOTAL_RETIDO,\n"
    "       KORVA.EXTENSO_ESPANHOL(NVL(C.VALOR_RETIDO_5, 0) + NVL(C.VALOR_RETIDO_10, 0), C.CODIGO_INDICE)"
    " TOTAL_RETIDO_EXTENSO,\n"
    "       C.ID_LAYOUT_NOTA_FISCAL, P.PERCENTUAL_RETENCAO_5, P.PERCENTUAL_RETENCAO_10, I.CIFRA\n"
    "  FROM KORVA_FIS.COMPROVANTE_RETENCAO_IVA C, KORVA_FIS.PARAMETRO_RETENCAO_IVA P, KORVA_MAT.FORNECEDOR F,\n"
    "       KORVA_FIN.INDICE I\n"
    " WHERE C.ID_RELACIONAMENTO_RETENCAO_IVA = :ID_RELACIONAMENTO_RETENCAO_IVA\n"
    "   AND P.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
    "   AND F.CODIGO_FORNECEDOR = C.CODIGO_FORNECEDOR\n"
    "   AND I.CODIGO_INDICE(+) = C.CODIGO_INDICE";

// Places a control of type T on the parent and sets its position. An empty legenda skips
// SetCaption, which is how the edit and data-bound controls are placed; size is left to the
// caller.
template <class T>
T* Coloca(ui::TForm& f, ui::TWinControl* pai, const std::string& nome, const std::string& legenda, int x, int y) {
  T* c = ui::Place<T>(f, pai, nome);
  if (!legenda.empty()) c->SetCaption(legenda);
  c->Left = x;
  c->Top = y;
  return c;
}

}  // namespace

// --- the report generator ---------------------------------------------------------------------

TF_GeradorRelatorios::TF_GeradorRelatorios(ui::TComponent* owner, const report::TPipelines& pipelines,
                                           std::function<void(int)> antesDaVisualizacao)
    : ui::TForm(owner), pipelines_(pipelines), antesDaVisualizacao_(std::move(antesDaVisualizacao)) {
  Name = "RB_Designer";
  SetCaption("Gerador de Relatórios");
  Position = ui::TPosition::poScreenCenter;
  WindowState = ui::TWindowState::wsMaximized;
  Panel_ToolBar = ui::Place<ui::TPanel>(*this, this, "Panel_ToolBar");
  Panel_ToolBar->Align = ui::TAlign::alTop;
  B_Importar = Coloca<ui::TSpeedButton>(*this, Panel_ToolBar, "B_Importar", "&Importar", 4, 4);
  B_Exportar = Coloca<ui::TSpeedButton>(*this, Panel_ToolBar, "B_Exportar", "&Exportar", 84, 4);
  LabelNota = Coloca<ui::TLabel>(*this, Panel_ToolBar, "LabelNota", "Nota", 170, 8);
  EditNota = Coloca<ui::TEdit>(*this, Panel_ToolBar, "EditNota", "", 200, 4);
  B_Visualizar = Coloca<ui::TSpeedButton>(*this, Panel_ToolBar, "B_Visualizar", "&Visualizar", 300, 4);
  B_Sair = Coloca<ui::TSpeedButton>(*this, Panel_ToolBar, "B_Sair", "&Sair", 380, 4);
  MemoLayout = ui::Place<ui::TMemo>(*this, this, "MemoLayout");
  MemoLayout->Align = ui::TAlign::alClient;
  // Read-only so that the memo cannot drift from Layout: both change together in SetLayout, and
  // Layout is what gets exported, previewed and saved.
  MemoLayout->ReadOnly = true;
  B_Importar->OnClick = [this](ui::TObject* s) { B_ImportarClick(s); };
  B_Exportar->OnClick = [this](ui::TObject* s) { B_ExportarClick(s); };
  B_Visualizar->OnClick = [this](ui::TObject* s) { B_VisualizarClick(s); };
  B_Sair->OnClick = [this](ui::TObject*) { Close(); };
}

// Sets the stored text and its display together. alterado can only raise Modified, it never lowers
// it: loading the row's text passes false, an import passes true, and the flag is cleared by the
// editor's DesignerClose once the save has succeeded.
void TF_GeradorRelatorios::SetLayout(const std::string& texto, bool alterado) {
  Layout = texto;
  MemoLayout->Lines.SetText(texto);
  if (alterado) Modified = true;
}

void TF_GeradorRelatorios::B_ImportarClick(ui::TObject*) {
  auto dialogo = ui::CreateOwned<ui::TOpenDialog>(this);
  dialogo->Title = "Importar Layout";
  dialogo->Filter = "Layouts (*.json)|*.json";
  dialogo->DefaultExt = "json";
  // A cancelled dialog leaves Layout and Modified as they were.
  if (!dialogo->Execute()) return;
  std::string texto = office::ReadFile(dialogo->FileName);
  // Checked before it replaces anything: a bad file raises its message.
  ui::Owned<report::TReport> verificado(report::LoadLayout(nullptr, texto, pipelines_));
  // Marked as changed even when the file holds the same text, so closing the window will ask
  // whether to save.
  SetLayout(texto, true);
}

void TF_GeradorRelatorios::B_ExportarClick(ui::TObject*) {
  if (Layout.empty()) {
    ui::MessageDlg("Não há layout para exportar.", ui::TMsgDlgType::mtWarning, ui::mbOK);
    return;
  }
  auto dialogo = ui::CreateOwned<ui::TSaveDialog>(this);
  dialogo->Title = "Exportar Layout";
  dialogo->Filter = "Layouts (*.json)|*.json";
  dialogo->DefaultExt = "json";
  if (!dialogo->Execute()) return;
  // Writes the text held in the window, which may be an import not yet saved to the database;
  // Modified stays as it is, since a file copy does not replace that save.
  office::WriteFile(dialogo->FileName, Layout);
}

void TF_GeradorRelatorios::B_VisualizarClick(ui::TObject*) {
  if (Layout.empty()) {
    ui::MessageDlg("Não há layout para visualizar.", ui::TMsgDlgType::mtWarning, ui::mbOK);
    return;
  }
  std::string nota = core::Trim(EditNota->Text());
  // Digits only, so a sign, an inner blank or a decimal point is refused. The limit of nine
  // characters keeps std::stoi within a 32-bit int: 999999999 fits, while ten digits could
  // overflow and throw. Leading zeros count towards the limit, so "0000000012" is refused although
  // its value is 12.
  if (nota.empty() || nota.find_first_not_of("0123456789") != std::string::npos || nota.size() > 9) {
    ui::MessageDlg("Informe o número interno (ID) da nota a visualizar.", ui::TMsgDlgType::mtWarning, ui::mbOK);
    return;
  }
  // The invoice's rows are opened before the layout is loaded and previewed, because the report
  // reads them through pipelines_. The callback reopens the editor's own queries, so the pipelines
  // themselves need no rebuilding.
  if (antesDaVisualizacao_) antesDaVisualizacao_(std::stoi(nota));
  // Loaded afresh for each preview with no owner; the Owned handle frees the report when the
  // method ends, also when the preview raises.
  ui::Owned<report::TReport> relatorio(report::LoadLayout(nullptr, Layout, pipelines_));
  relatorio->Name = "CurrentReport";
  relatorio->PreviewReport();
}

// --- the editor ----------------------------------------------------------------------------

TF_LayoutNotaFiscalDetalhe::TF_LayoutNotaFiscalDetalhe(ui::TComponent* owner) : TF_DetailGrid5(owner) {
  Name = "F_LayoutNotaFiscalDetalhe";
  SetCaption("Detalhes Layout Nota Fiscal");
  Width = 500;
  Height = 220;
  LabelCodigo = Coloca<ui::TLabel>(*this, this, "LabelCodigo", "Código", 8, 40);
  DBTextCodigo = Coloca<ui::TDBText>(*this, this, "DBTextCodigo", "", 8, 56);
  DBTextCodigo->SetDataField("ID_LAYOUT_NOTA_FISCAL");
  LabelDescricao = Coloca<ui::TLabel>(*this, this, "LabelDescricao", "Descrição", 90, 40);
  DBEditDescricao = Coloca<ui::TDBEdit>(*this, this, "DBEditDescricao", "", 90, 56);
  DBEditDescricao->Width = 390;
  DBEditDescricao->CharCase = ui::TEditCharCase::ecUpperCase;
  DBEditDescricao->SetDataField("DESCRICAO");
  GroupBoxLayout = Coloca<ui::TGroupBox>(*this, this, "GroupBoxLayout", "Layout", 8, 90);
  B_AbrirArquivo = Coloca<ui::TSpeedButton>(*this, GroupBoxLayout, "B_AbrirArquivo", "A&brir Arquivo", 8, 20);
  B_AbrirArquivo->OnClick = [this](ui::TObject* s) { B_AbrirArquivoClick(s); };
  FirstTabField = DBEditDescricao;

  Q_NotaFiscal.Name = "Q_NotaFiscal";
  Q_ItemNota.Name = "Q_ItemNota";
  consulta::Prepara(Q_Imprime_Comprovante_Retencao, "Q_Imprime_Comprovante_Retencao", kSqlComprovanteRetencao);
  // Keeps the items on the current invoice: each scroll closes the item query, gives it the new id
  // and opens it again. With no invoice the id is 0 rather than a leftover value, so the items of
  // the previous invoice do not stay behind.
  Q_NotaFiscal.AfterScroll = [this](db::TDataSet&) {
    Q_ItemNota.Close();
    Q_ItemNota.ParamByName("id_nota_fiscal").SetValue(Q_NotaFiscal.IsEmpty()
                                                          ? core::Variant(0)
                                                          : Q_NotaFiscal.FieldByName("ID_NOTA_FISCAL").Value());
    Q_ItemNota.Open();
  };
  DS_NotaFiscal.Name = "DS_NotaFiscal";
  DS_ItemNota.Name = "DS_ItemNota";
  DS_Imprime_Comprovante_Retencao.Name = "DS_Imprime_Comprovante_Retencao";
  DS_NotaFiscal.SetDataSet(&Q_NotaFiscal);
  DS_ItemNota.SetDataSet(&Q_ItemNota);
  DS_Imprime_Comprovante_Retencao.SetDataSet(&Q_Imprime_Comprovante_Retencao);

  // The layout row by the edited row's id: the original looked it up by its
  // description and so loaded and saved the first of two rows that shared
  // one.
  UPD_ppQ_Reports.Name = "UPD_ppQ_Reports";
  // Writes LAYOUT alone, so saving a design cannot overwrite a description edited through the
  // list. The OLD_ prefix binds the id as it was before the edit.
  UPD_ppQ_Reports.ModifySQL.SetText(
      "UPDATE KORVA_FIS.LAYOUT_NOTA_FISCAL\n"
      "   SET LAYOUT = :LAYOUT\n"
      " WHERE ID_LAYOUT_NOTA_FISCAL = :OLD_ID_LAYOUT_NOTA_FISCAL");
  consulta::Prepara(ppQ_Reports, "ppQ_Reports",
                    "SELECT ID_LAYOUT_NOTA_FISCAL, DESCRICAO, LAYOUT\n"
                    "  FROM KORVA_FIS.LAYOUT_NOTA_FISCAL\n"
                    " WHERE ID_LAYOUT_NOTA_FISCAL = :ID_LAYOUT_NOTA_FISCAL");
  // With cached updates a Post only records the change locally. The UPDATE above is sent by
  // ApplyUpdates in ppQ_ReportsAfterPost, which is why that handler must stay attached for a save
  // to reach the database.
  ppQ_Reports.CachedUpdates = true;
  ppQ_Reports.SetUpdateObject(&UPD_ppQ_Reports);
  ppQ_Reports.AfterPost = [this](db::TDataSet& d) { ppQ_ReportsAfterPost(d); };
}

TF_LayoutNotaFiscalDetalhe::~TF_LayoutNotaFiscalDetalhe() {
  // The handlers capture this and are detached before the members go. Q_ItemNota is declared after
  // Q_NotaFiscal and so destroyed before it; a late scroll of Q_NotaFiscal would otherwise reach a
  // query that no longer exists.
  Q_NotaFiscal.AfterScroll = nullptr;
  ppQ_Reports.AfterPost = nullptr;
  // Freed here, while the pipelines and queries it reads still exist.
  if (CurrentReport) ui::FreeAndNil(CurrentReport);
}

void TF_LayoutNotaFiscalDetalhe::B_AbrirArquivoClick(ui::TObject*) {
  // A row being typed is saved first, since LoadReport looks the layout up in the database by id
  // and a new row would not be found there.
  if (MainTable && (MainTable->State() == db::TDataSetState::dsEdit ||
                    MainTable->State() == db::TDataSetState::dsInsert)) {
    // Moves the text still in the edit box into the field; a speed button does not take the focus,
    // so the box has not done it by itself.
    DBEditDescricao->UpdateRecord();
    Grava();
    // Grava has ended the edit, so the row is put back into edit state for the user to go on
    // typing after the designer closes.
    MainTable->Edit();
  }
  // A description of blanks alone counts as empty after Trim. This check also guarantees
  // LoadReport and DesignerClose a MainTable that is open and has a row.
  if (!MainTable || !MainTable->Active() || MainTable->IsEmpty() ||
      core::Trim(consulta::Texto(*MainTable, "DESCRICAO")).empty()) {
    ui::MessageDlg("É necessário preencher o campo Descrição! Por favor, verifique!", ui::TMsgDlgType::mtError,
                   ui::mbOK);
    return;
  }
  DesignReport();
}

void TF_LayoutNotaFiscalDetalhe::NewReport() {
  if (CurrentReport) ui::FreeAndNil(CurrentReport);
}

// Taken down in order of dependence: first the report, then the map entries, which are raw
// pointers, and last the adapters they point to. Resetting the adapters first would leave dangling
// pointers in Pipelines.
void TF_LayoutNotaFiscalDetalhe::DestroiFonteDados() {
  if (CurrentReport) ui::FreeAndNil(CurrentReport);  // it reads the pipelines
  for (const char* nome : {kPipelineNotaFiscal, kPipelineItemNota, kPipelineComprovanteRetencao})
    Pipelines.erase(nome);
  rbNota_.reset();
  rbItem_.reset();
  rbComprovante_.reset();
}

// Closes the three queries, prepares and reopens them, then wraps each in a new adapter registered
// under its pipeline name. Any previous report must be gone by now, because assigning the new
// adapters destroys the old ones; LoadReport sees to that through DestroiFonteDados.
void TF_LayoutNotaFiscalDetalhe::AtualizaQuerysReport() {
  Q_NotaFiscal.Close();
  Q_ItemNota.Close();
  Q_Imprime_Comprovante_Retencao.Close();
  // The manager's own statements and parameter types, every time.
  PreparaQ_NotaFiscal(Q_NotaFiscal);
  PreparaQ_ItemNota(Q_ItemNota);
  // No invoice is chosen yet; the id arrives from the preview callback in DesignReport.
  Q_NotaFiscal.ParamByName("id_nota_fiscal").Clear();
  // Only the type is set, as no value is assigned in this editor. Should it be bound as null, the
  // equality in the statement matches no row, and the pipeline offers its fields without data.
  Q_Imprime_Comprovante_Retencao.ParamByName("ID_RELACIONAMENTO_RETENCAO_IVA").SetDataType(db::TFieldType::ftFloat);
  Q_NotaFiscal.Open();
  // Opening Q_NotaFiscal may already have opened the items through AfterScroll; this covers the
  // case where no scroll was raised.
  if (!Q_ItemNota.Active()) Q_ItemNota.Open();
  Q_Imprime_Comprovante_Retencao.Open();
  rbNota_ = std::make_unique<report::TDataSetReportData>(Q_NotaFiscal);
  rbItem_ = std::make_unique<report::TDataSetReportData>(Q_ItemNota);
  rbComprovante_ = std::make_unique<report::TDataSetReportData>(Q_Imprime_Comprovante_Retencao);
  Pipelines[kPipelineNotaFiscal] = rbNota_.get();
  Pipelines[kPipelineItemNota] = rbItem_.get();
  Pipelines[kPipelineComprovanteRetencao] = rbComprovante_.get();
}

// Rebuilds the data before loading the layout, because LoadLayout resolves the text against
// Pipelines. Relies on MainTable standing on a saved row, which B_AbrirArquivoClick checks
// beforehand.
void TF_LayoutNotaFiscalDetalhe::LoadReport() {
  NewReport();
  DestroiFonteDados();
  AtualizaQuerysReport();
  ppQ_Reports.Close();
  ppQ_Reports.ParamByName("ID_LAYOUT_NOTA_FISCAL").SetValue(MainTable->FieldByName("ID_LAYOUT_NOTA_FISCAL").Value());
  ppQ_Reports.Open();
  // A missing row or a null LAYOUT leaves CurrentReport null, the state of a layout with nothing
  // stored yet.
  if (!ppQ_Reports.IsEmpty() && !ppQ_Reports.FieldByName("LAYOUT").IsNull()) {
    CurrentReport = report::LoadLayout(this, ppQ_Reports.FieldByName("LAYOUT").AsString(), Pipelines);
    CurrentReport->Name = "CurrentReport";
  }
}

// Runs one modal design session. The designer works on a copy of the text, and writing it back is
// left to DesignerClose, called through OnCloseQuery while the window is still alive.
void TF_LayoutNotaFiscalDetalhe::DesignReport() {
  LoadReport();
  // Run by the preview button with the typed id. Reopening Q_NotaFiscal brings the items along
  // through its AfterScroll.
  auto designer = ui::CreateOwned<TF_GeradorRelatorios>(this, Pipelines, [this](int id) {
    Q_NotaFiscal.Close();
    Q_NotaFiscal.ParamByName("id_nota_fiscal").SetAsInteger(id);
    Q_NotaFiscal.Open();
    if (!Q_ItemNota.Active()) Q_ItemNota.Open();
  });
  RB_Designer = designer.get();
  // With nothing stored, Layout stays "" and the designer's export and preview answer with a
  // warning until a file is imported.
  if (!ppQ_Reports.IsEmpty() && !ppQ_Reports.FieldByName("LAYOUT").IsNull())
    designer->SetLayout(ppQ_Reports.FieldByName("LAYOUT").AsString(), false);
  designer->OnCloseQuery = [this](ui::TObject* s, bool& pode) { DesignerClose(s, pode); };
  // The original held a transaction on the host's shared session for as long
  // as the user designed; here the transaction covers the save alone.
  try {
    designer->ShowModal();
  } catch (...) {
    // The pointer is borrowed from the local handle, which destroys the window on leaving this
    // method, so it is cleared on the failing path as well as the normal one.
    RB_Designer = nullptr;
    throw;
  }
  RB_Designer = nullptr;
}

// Decides whether the designer may close. Unchanged text and the answer No return with CanClose
// untouched; Cancel and a failed save set it to false, so an imported text is not lost with the
// window.
void TF_LayoutNotaFiscalDetalhe::DesignerClose(ui::TObject*, bool& CanClose) {
  if (!RB_Designer || !RB_Designer->Modified) return;
  int r = ui::MessageDlg("Deseja salvar as alterações?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNoCancel);
  if (r == ui::mrCancel) {
    CanClose = false;
    return;
  }
  if (r != ui::mrYes) return;
  db::TDatabase& banco = db::DatabaseByName(ppQ_Reports.DatabaseName());
  try {
    // A transaction already open on this database is joined rather than nested, so the commit
    // after the post, or the rollback below, ends that one too.
    if (!banco.InTransaction()) banco.StartTransaction();
    // Raised inside the try so that it takes the same path as a database error: rollback, and the
    // window stays open.
    if (ppQ_Reports.IsEmpty())
      throw core::Exception("O layout " + consulta::Texto(*MainTable, "DESCRICAO") + " não foi encontrado.");
    ppQ_Reports.Edit();
    ppQ_Reports.FieldByName("LAYOUT").SetAsString(RB_Designer->Layout);
    ppQ_Reports.Post();  // applies and commits (ppQ_ReportsAfterPost)
  } catch (...) {
    // Undone from the inside out: the row still in edit, then the change waiting in the cache,
    // then the transaction. Without CancelUpdates the failed change would remain pending and be
    // sent with the next ApplyUpdates.
    if (ppQ_Reports.State() == db::TDataSetState::dsEdit) ppQ_Reports.Cancel();
    if (ppQ_Reports.CachedUpdates) ppQ_Reports.CancelUpdates();
    if (banco.InTransaction()) banco.Rollback();
    CanClose = false;
    throw;
  }
  // Reached only after the commit. After a failure the flag stays true, so the next attempt to
  // close asks again.
  RB_Designer->Modified = false;
  if (CurrentReport) ui::FreeAndNil(CurrentReport);
  // Reloaded from the text just saved, so that CurrentReport matches the database and not the
  // layout read when the session began.
  CurrentReport = report::LoadLayout(this, RB_Designer->Layout, Pipelines);
  CurrentReport->Name = "CurrentReport";
}

void TF_LayoutNotaFiscalDetalhe::ppQ_ReportsAfterPost(db::TDataSet&) {
  db::TDatabase& banco = db::DatabaseByName(ppQ_Reports.DatabaseName());
  // The order matters: the statement is sent, the transaction committed, and only then is the
  // cache cleared. If either of the first two raises, the change is still pending and
  // DesignerClose discards it in its catch block.
  ppQ_Reports.ApplyUpdates();
  if (banco.InTransaction()) banco.Commit();
  ppQ_Reports.CommitUpdates();
}

// --- the list --------------------------------------------------------------------------------

TF_LayoutNotaFiscal::TF_LayoutNotaFiscal(ui::TComponent* owner) : TF_EntryGrid5(owner) {
  Name = "F_LayoutNotaFiscal";
  SetCaption("Layout Nota Fiscal");
  Width = 600;
  Height = 400;
  MainTable.SQL.SetText("SELECT * FROM KORVA_FIS.LAYOUT_NOTA_FISCAL");
  // LAYOUT is absent from this statement and from the insert: the list maintains id and
  // description only. A new row therefore gets no layout from here, and the editor's ppQ_Reports
  // fills it in later.
  UPD_MainTable.ModifySQL.SetText(
      "UPDATE KORVA_FIS.LAYOUT_NOTA_FISCAL\n"
      "   SET DESCRICAO = :DESCRICAO\n"
      " WHERE ID_LAYOUT_NOTA_FISCAL = :OLD_ID_LAYOUT_NOTA_FISCAL");
  UPD_MainTable.InsertSQL.SetText(
      "INSERT INTO KORVA_FIS.LAYOUT_NOTA_FISCAL\n"
      "  (ID_LAYOUT_NOTA_FISCAL, DESCRICAO)\n"
      "VALUES\n"
      "  (:ID_LAYOUT_NOTA_FISCAL, :DESCRICAO)");
  UPD_MainTable.DeleteSQL.SetText(
      "DELETE FROM KORVA_FIS.LAYOUT_NOTA_FISCAL\n"
      " WHERE ID_LAYOUT_NOTA_FISCAL = :OLD_ID_LAYOUT_NOTA_FISCAL");
  MainTable.AfterInsert = [this](db::TDataSet& d) { MainTableAfterInsert(d); };
  DBGrid1 = ui::Place<ui::TDBGrid>(*this, this, "DBGrid1");
  DBGrid1->Align = ui::TAlign::alClient;
  DBGrid1->ReadOnly = true;
  DBGrid1->SetDataSource(&DS_MainTable);
  DBGrid1->AddColumn("ID_LAYOUT_NOTA_FISCAL", "Código", 60);
  DBGrid1->AddColumn("DESCRICAO", "Descrição", 400);
  Grid = DBGrid1;
  // A double click takes the same path as the change button, including its check for an empty
  // list.
  DBGrid1->OnDblClick = [this](ui::TObject* s) { B_AlteraClick(s); };
  DBGrid1->OnTitleClick = [this](ui::TColumn& c) { CliqueTitulo(*DBGrid1, c); };
  B_Novo->OnClick = [this](ui::TObject* s) { B_NovoClick(s); };
}

void TF_LayoutNotaFiscal::FormCreate(ui::TObject* Sender) {
  TF_EntryGrid5::FormCreate(Sender);
  // Created once with the list and reused for each record. Its controls are bound to the list's
  // data source, so they follow the row selected in the grid.
  F_LayoutNotaFiscalDetalhe = ui::Create<TF_LayoutNotaFiscalDetalhe>(this);
  F_LayoutNotaFiscalDetalhe->DS_Principal = &DS_MainTable;
  F_LayoutNotaFiscalDetalhe->DBTextCodigo->SetDataSource(&DS_MainTable);
  F_LayoutNotaFiscalDetalhe->DBEditDescricao->SetDataSource(&DS_MainTable);
}

void TF_LayoutNotaFiscal::FormShow(ui::TObject* Sender) {
  TF_EntryGrid5::FormShow(Sender);
  // Closed and opened again so that each showing reads the rows anew.
  MainTable.Close();
  MainTable.Open();
}

void TF_LayoutNotaFiscal::FormDestroy(ui::TObject* Sender) {
  TF_EntryGrid5::FormDestroy(Sender);
  // Detached because the handler captures this form.
  MainTable.AfterInsert = nullptr;
  if (F_LayoutNotaFiscalDetalhe) ui::FreeAndNil(F_LayoutNotaFiscalDetalhe);
}

void TF_LayoutNotaFiscal::B_NovoClick(ui::TObject*) { F_LayoutNotaFiscalDetalhe->NovoRegistro(MainTable); }

void TF_LayoutNotaFiscal::B_AlteraClick(ui::TObject* Sender) {
  TF_EntryGrid5::B_AlteraClick(Sender);
  // Without an open table and a current row there is nothing to hand to the editor.
  if (!MainTable.Active() || MainTable.IsEmpty()) return;
  F_LayoutNotaFiscalDetalhe->AlteraRegistro(MainTable);
}

void TF_LayoutNotaFiscal::B_ExcluiClick(ui::TObject* Sender) {
  TF_EntryGrid5::B_ExcluiClick(Sender);
  if (!MainTable.Active() || MainTable.IsEmpty()) return;
  F_LayoutNotaFiscalDetalhe->ExcluiRegistro(MainTable, true, 0);
}

void TF_LayoutNotaFiscal::MainTableAfterInsert(db::TDataSet&) {
  // The id is filled in at insertion, before the row is posted, so the INSERT has its key and the
  // editor can find the saved row by it.
  MainTable.FieldByName("ID_LAYOUT_NOTA_FISCAL").SetAsFloat(ProximoValorSequencia("KORVA_FIS.SQ_LAYOUT_NOTA_FISCAL"));
}

// --- the paper form ----------------------------------------------------------------------------

void TF_LayoutNotaFiscal::SetCustomForm(const std::string& FormName, double ax, double ay) {
  if (!report::ReportPrinter().HasPrinter()) return;
  // Centimetres become millimetres: 21 by 29.7 is defined as 210 by 297. The form must be defined
  // before it can be selected by name.
  report::DefinePaperForm(FormName, ax * 10, ay * 10);
  report::SelectPaperForm(FormName);
}

void TF_LayoutNotaFiscal::SetFormToPrinter(const std::string& FormName) {
  // Unlike SetCustomForm, which returns quietly, a missing printer is an error here. It is tested
  // before the form, so with both missing this is the message raised.
  if (!report::ReportPrinter().HasPrinter()) throw core::Exception("OpenPrinter() failed.");
  if (!report::FindPaperForm(FormName)) throw core::Exception("Falha no WinSpool.SetPrinter().");
  report::SelectPaperForm(FormName);
}

}  // namespace nf::edoc
