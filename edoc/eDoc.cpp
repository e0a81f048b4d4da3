// The manager form's frame: its definition, the entry points and the pages
// they show, start-up and shut-down, and the company of an operation.
#include "edoc/eDoc.h"

#include "edoc/ManagerEDoc.h"
#include "edoc/RotinasManager.h"
#include "edoc/TX2MDFeSql.h"
#include "edoc/TX2NFeSql.h"
#include "edoc/eDocSql.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

// Builds the document manager's form and runs it one document kind at a time. An entry point
// leaves one tab visible, opens that page's query, points the parameters and the manager client at
// the row's company, and then shows the form modally; a query without rows gives a warning
// instead. The company is always taken from the current row, so a page's query has to be open
// before any parameters are read. Tab changes made by the user repeat the button layout and client
// set-up for the new page. The load-list page can reveal a trip page and a manifest page as its
// rows are scrolled.
TF_eDoc* F_eDoc = nullptr;

namespace {

using consulta::Prepara;

// A placed control with its caption.
template <class T>
T* ComLegenda(T* c, const std::string& caption) {
  // Hands back the same pointer it was given, so a control can be placed, captioned and stored in
  // its member within one expression.
  c->SetCaption(caption);
  return c;
}

// A data field with its label before it ("Label" in place of "DBText").
ui::TDBText* Campo(ui::TForm& form, ui::TWinControl* parent, db::TDataSource& ds, const std::string& name,
                   const std::string& field, const std::string& rotulo) {
  // The label's name is derived from the field's by swapping its first six characters, so
  // "DBTextTipo" gets a label called "LabelTipo". Names passed in must therefore start with a
  // six-letter prefix such as "DBText"; any other start would lose part of its own name.
  std::string nomeRotulo = name;
  nomeRotulo.replace(0, 6, "Label");
  ComLegenda(ui::Place<ui::TLabel>(form, parent, nomeRotulo), rotulo);
  auto* t = ui::Place<ui::TDBText>(form, parent, name);
  t->SetDataSource(&ds);
  t->SetDataField(field);
  return t;
}

// Active is tested first, so a query that was never opened counts as having no row and IsEmpty is
// not asked of it. The page code relies on this test before it reads a field.
bool TemLinha(const db::TDataSet& q) { return q.Active() && !q.IsEmpty(); }

const std::string kSemDocumentos = "Nenhum documento eletrônico (Próprio) a ser gerenciado";

}  // namespace

// Never returns: it raises ENotAvailable with the step's name in the text, so nothing placed after
// a call to it runs.
void TF_eDoc::PassoIndisponivel(const std::string& passo) {
  throw core::ENotAvailable("O passo " + passo + " do gerenciador eDoc não está disponível nesta versão do módulo.");
}

// The record is a function-local static: it is created on the first call and the same one is
// returned from then on, whichever form asks. Values written to it stay until something overwrites
// them, even after the form is destroyed.
TF_eDoc::TDadosCancelamento& TF_eDoc::DadosCancelamento() {
  static TDadosCancelamento dados;
  return dados;
}

// --- definition -------------------------------------------------------------------------

TF_eDoc::TF_eDoc(ui::TComponent* owner)
    : TF_Single_Form5(owner),
      DS_NFe(&Q_NFe),
      DS_NotasDestinadas(&Q_NotasDestinadas),
      DS_Romaneio(&Q_Romaneio),
      DS_OrdemCompra(&Q_OrdemCompra),
      DS_Cte(&Q_Cte),
      DS_Viagem(&Q_Viagem),
      DS_NFSe(&Q_NFSe),
      DS_MDFe(&Q_MDFe) {
  Name = "F_eDoc";
  SetCaption("Gerenciador e-Doc");
  // Each query gets its name and SQL here and is opened later by the page that needs it, once its
  // parameters are bound. Two of them also lend their text to another query: Q_ViagemCteNfe to
  // Q_Viagem and Q_MDFeRomaneioViagem to Q_MDFe.
  Prepara(Q_NFe, "Q_NFe", sql::Q_NFe);
  Prepara(Q_NotasDestinadas, "Q_NotasDestinadas", sql::Q_NotasDestinadas);
  Prepara(Q_Romaneio, "Q_Romaneio", sql::Q_Romaneio);
  Prepara(Q_OrdemCompra, "Q_OrdemCompra", sql::Q_OrdemCompra);
  Prepara(Q_Cte, "Q_Cte", sql::Q_Cte);
  Prepara(Q_Viagem, "Q_Viagem", sql::Q_Viagem);
  Prepara(Q_ViagemCteNfe, "Q_ViagemCteNfe", sql::Q_ViagemCteNfe);
  Prepara(Q_NFSe, "Q_NFSe", sql::Q_NFSe);
  Prepara(Q_MDFe, "Q_MDFe", sqlmdfe::Q_MDFe);  // MDF-e: the grid of key list 16
  Prepara(Q_MDFeRomaneioViagem, "Q_MDFeRomaneioViagem", sql::Q_MDFeRomaneioViagem);
  Prepara(Q_ParametrosVendas, "Q_ParametrosVendas", sql::Q_ParametrosVendas);
  Prepara(Q_VerificaFat_NFe_CTe, "Q_VerificaFat_NFe_CTe", sql::Q_VerificaFat_NFe_CTe);
  Prepara(Q_NFeSelecionada, "Q_NFeSelecionada", sql::Q_NFeSelecionada);
  Prepara(Q_UsuarioPreferencias, "Q_UsuarioPreferencias", sql::Q_UsuarioPreferencias);
  Prepara(Q_VerificaControle, "Q_VerificaControle", sql::Q_VerificaControle);
  Prepara(Q_cancelamento, "Q_cancelamento", sql::Q_cancelamento);
  Prepara(Q_MDFeDocumentos, "Q_MDFeDocumentos", sql::Q_MDFeDocumentos);
  Prepara(Q_email, "Q_email", sql::Q_email);
  Prepara(Q_TagsNFe, "Q_TagsNFe", sqlnfe::Q_TagsNFe().c_str());
  Prepara(Q_TagsNFeRefComplementoEntrada, "Q_TagsNFeRefComplementoEntrada", sqlnfe::Q_TagsNFeRefComplementoEntrada);
  Prepara(Q_nfRef_Exportacao_indireta, "Q_nfRef_Exportacao_indireta", sqlnfe::Q_nfRef_Exportacao_indireta);
  Prepara(Q_TagsNFeRefDevolucao, "Q_TagsNFeRefDevolucao", sqlnfe::Q_TagsNFeRefDevolucao);
  Prepara(Q_TagsNFeRefEntradaDocumentos, "Q_TagsNFeRefEntradaDocumentos", sqlnfe::Q_TagsNFeRefEntradaDocumentos);
  Prepara(Q_TagsNFeRefSaidaDocumentos, "Q_TagsNFeRefSaidaDocumentos", sqlnfe::Q_TagsNFeRefSaidaDocumentos);
  Prepara(Q_TagsNFeRefECF, "Q_TagsNFeRefECF", sqlnfe::Q_TagsNFeRefECF);
  Prepara(Q_TagsNFeRefCupom, "Q_TagsNFeRefCupom", sqlnfe::Q_TagsNFeRefCupom);
  Prepara(Q_TagsNFeRefNotasProdutor, "Q_TagsNFeRefNotasProdutor", sqlnfe::Q_TagsNFeRefNotasProdutor);
  Prepara(Q_TagsNFeRefDevolucaoExportIndireta, "Q_TagsNFeRefDevolucaoExportIndireta",
          sqlnfe::Q_TagsNFeRefDevolucaoExportIndireta);
  Prepara(Q_TagsNFeFatura, "Q_TagsNFeFatura", sqlnfe::Q_TagsNFeFatura);
  Prepara(Q_TagsNFeDuplicatas, "Q_TagsNFeDuplicatas", sqlnfe::Q_TagsNFeDuplicatas);
  Prepara(Q_TagsNFeExportacao, "Q_TagsNFeExportacao", sqlnfe::Q_TagsNFeExportacao);
  Prepara(Q_ObsCont, "Q_ObsCont", sqlnfe::Q_ObsCont);
  Prepara(Q_TagsNFeAutorizaXML, "Q_TagsNFeAutorizaXML", sqlnfe::Q_TagsNFeAutorizaXML);
  Prepara(Q_TagsNFeItem, "Q_TagsNFeItem", sqlnfe::Q_TagsNFeItem().c_str());
  Prepara(Q_TagsNFeItemDI, "Q_TagsNFeItemDI", sqlnfe::Q_TagsNFeItemDI);
  Prepara(Q_TagsNFeItemDIAdicoes, "Q_TagsNFeItemDIAdicoes", sqlnfe::Q_TagsNFeItemDIAdicoes);
  Prepara(Q_TagsNFeItemExportacao, "Q_TagsNFeItemExportacao", sqlnfe::Q_TagsNFeItemExportacao);
  Prepara(Q_DetExportIndireta, "Q_DetExportIndireta", sqlnfe::Q_DetExportIndireta);
  Prepara(Q_buscaDrawBack, "Q_buscaDrawBack", sqlnfe::Q_buscaDrawBack);
  Prepara(Q_TagsNFeItemIndicadorOrigemCombustivel, "Q_TagsNFeItemIndicadorOrigemCombustivel",
          sqlnfe::Q_TagsNFeItemIndicadorOrigemCombustivel);
  Prepara(Q_TagsNFePagamentoCartao, "Q_TagsNFePagamentoCartao", sqlnfe::Q_TagsNFePagamentoCartao);
  Prepara(Q_ParteNFe, "Q_ParteNFe", sqlnfe::Q_ParteNFe);
  Prepara(Q_Parte_YB, "Q_Parte_YB", sqlnfe::Q_Parte_YB);
  // Q_UsuarioPreferencias caches its edits and sends them through these two statements. The update
  // finds its row by the OLD_ value of the key, which is the value from before the edit, so the
  // parameter names must keep matching the query's columns.
  UPD_UsuarioPreferencias.Name = "UPD_UsuarioPreferencias";
  UPD_UsuarioPreferencias.InsertSQL.SetText(
      "INSERT INTO KORVA.USUARIO_PREFERENCIAS\n"
      "  (ID_USUARIO_PREFERENCIAS, UTILIZA_IMPRESSAO_EDOC, IMPRESSORA, ID_ENTIDADE)\n"
      "VALUES\n"
      "  (:ID_USUARIO_PREFERENCIAS, :UTILIZA_IMPRESSAO_EDOC, :IMPRESSORA, :ID_ENTIDADE)");
  UPD_UsuarioPreferencias.ModifySQL.SetText(
      "UPDATE KORVA.USUARIO_PREFERENCIAS\n"
      "   SET UTILIZA_IMPRESSAO_EDOC = :UTILIZA_IMPRESSAO_EDOC,\n"
      "       IMPRESSORA = :IMPRESSORA,\n"
      "       ID_ENTIDADE = :ID_ENTIDADE\n"
      " WHERE ID_USUARIO_PREFERENCIAS = :OLD_ID_USUARIO_PREFERENCIAS");
  Q_UsuarioPreferencias.CachedUpdates = true;
  Q_UsuarioPreferencias.SetUpdateObject(&UPD_UsuarioPreferencias);
  // The check columns write SEL into the page queries; their rows are never
  // written back.
  for (db::TQuery* q : {&Q_NFe, &Q_NotasDestinadas, &Q_Romaneio, &Q_OrdemCompra, &Q_Cte, &Q_Viagem, &Q_NFSe,
                        &Q_MDFe, &Q_NFeSelecionada})
    q->CachedUpdates = true;
  DS_NFe.Name = "DS_NFe";
  DS_NotasDestinadas.Name = "DS_NotasDestinadas";
  DS_Romaneio.Name = "DS_Romaneio";
  DS_OrdemCompra.Name = "DS_OrdemCompra";
  DS_Cte.Name = "DS_Cte";
  DS_Viagem.Name = "DS_Viagem";
  DS_NFSe.Name = "DS_NFSe";
  DS_MDFe.Name = "DS_MDFe";
  // The controls have to exist before the event assignments further down, since those dereference
  // the button, combo and timer pointers filled in here.
  CriaComponentes();
  PreparaConsultasPosEmissao();
  PreparaObservacoes();
  // The expedition file's and the carrier e-mail's queries.
  PreparaConsultasExpedicao();
  // The trip page's buttons, the letters' queries and the load-list export.
  CriaComponentesViagem();
  CriaBotoesAverbacao();  // cargo-insurance registration (eDocAverbacao.cpp), beside the trip page's buttons
  CriaBotoesMDFe();  // the manifest page's closing, driver and observation buttons (eDocMDFeDocumentos.cpp)

  // The invoice and purchase-order queries share one handler, which only sets the format of the
  // total. The NFS-e query gets its own handler later, in gerenciarNFSe, just before it is opened.
  Q_NFe.AfterOpen = [this](db::TDataSet& d) { Q_NFeAfterOpen(d); };
  Q_OrdemCompra.AfterOpen = [this](db::TDataSet& d) { Q_NFeAfterOpen(d); };
  Q_Cte.AfterOpen = [this](db::TDataSet& d) { Q_CteAfterOpen(d); };
  Q_MDFe.AfterOpen = [this](db::TDataSet& d) { Q_MDFeAfterOpen(d); };  // MDF-e
  Q_Romaneio.AfterScroll = [this](db::TDataSet& d) { Q_RomaneioAfterScroll(d); };
  Q_UsuarioPreferencias.AfterInsert = [this](db::TDataSet& d) { Q_UsuarioPreferenciasAfterInsert(d); };
  Q_UsuarioPreferencias.AfterPost = [this](db::TDataSet& d) { Q_UsuarioPreferenciasAfterPost(d); };
  OnClose = [this](ui::TObject* s, ui::TCloseAction& a) { FormClose(s, a); };
  // guardaPagina_ is raised while AtivaPagina switches tabs from code. Without the check, opening
  // a page would run ajustarPaginaAtiva, with its set-up of the client and the modes, before the
  // entry point had opened that page's query.
  PageControl1->OnChange = [this](ui::TObject* s) {
    if (!guardaPagina_) PageControl1Change(s);
  };
  CopiarChaveAcesso1->OnClick = [this](ui::TObject* s) { CopiarChaveAcesso1Click(s); };
  b_SelecionarTodos->OnClick = [this](ui::TObject* s) { b_SelecionarTodosClick(s); };
  b_DesmarcarTodos->OnClick = [this](ui::TObject* s) { b_DesmarcarTodosClick(s); };
  b_InverterSelecao->OnClick = [this](ui::TObject* s) { b_InverterSelecaoClick(s); };
  btnEnvia->OnClick = [this](ui::TObject* s) { btnEnviaClick(s); };
  btnResolve->OnClick = [this](ui::TObject* s) { btnResolveClick(s); };
  btnCancela->OnClick = [this](ui::TObject* s) { btnCancelaClick(s); };
  btnExporta->OnClick = [this](ui::TObject* s) { btnExportaClick(s); };
  btnReenvia->OnClick = [this](ui::TObject* s) { btnReenviaClick(s); };
  btnInutiliza->OnClick = [this](ui::TObject* s) { btnInutilizaClick(s); };
  btnImprime->OnClick = [this](ui::TObject* s) { btnImprimeClick(s); };
  btnPreview->OnClick = [this](ui::TObject* s) { btnPreviewClick(s); };
  btnComprovante->OnClick = [this](ui::TObject* s) { btnComprovanteClick(s); };
  btnAtualizaStatus->OnClick = [this](ui::TObject* s) { btnAtualizaStatusClick(s); };
  btnObservacoesCompraGado->OnClick = [this](ui::TObject* s) { btnObservacoesCompraGadoClick(s); };
  BtnCertificados->OnClick = [this](ui::TObject* s) { BtnCertificadosClick(s); };
  btnDesfazer->OnClick = [this](ui::TObject* s) { btnDesfazerClick(s); };
  btnTermoCompromisso->OnClick = [this](ui::TObject* s) { btnTermoCompromissoClick(s); };  // commitment term
  btnDocumentos->OnClick = [this](ui::TObject* s) { btnDocumentosClick(s); };  // documents (eDocDocumentos.cpp)
  comboModo->OnSelect = [this](ui::TObject* s) { comboModoCloseUp(s); };
  comboModo->OnChange = [this](ui::TObject* s) { comboModoChange(s); };
  TimerAtualizaStatus->OnTimer = [this](ui::TObject* s) { TimerAtualizaStatusTimer(s); };
  TimerStandBy->OnTimer = [this](ui::TObject* s) { TimerStandByTimer(s); };
  btnContingencia->OnClick = [this](ui::TObject* s) { btnContingenciaClick(s); };
  CheckUtilizaImpressaoEdoc->OnClick = [this](ui::TObject* s) { CheckUtilizaImpressaoEdocClick(s); };
  ComboBoxImpressoras->OnSelect = [this](ui::TObject* s) { ComboBoxImpressorasCloseUp(s); };
  // The CT-e page and the trip page both list CT-es, so a tick in either grid goes to the same
  // handler.
  cxGridDBTCTeAvulso->OnCheckChanged = [this](ui::TObject* s) { marcacaoCTeAlterada(s); };
  cxGridDBTViagem->OnCheckChanged = [this](ui::TObject* s) { marcacaoCTeAlterada(s); };
}

TF_eDoc::~TF_eDoc() {
  // The events point into this form; the queries close after they go.
  for (db::TQuery* q : {&Q_NFe, &Q_OrdemCompra, &Q_Romaneio, &Q_UsuarioPreferencias, &Q_Viagem}) {
    // All four events are cleared on each of these queries, including those never assigned, so the
    // loop needs no knowledge of which query uses which. After this, closing them cannot call back
    // into a half-destroyed form.
    q->AfterOpen = nullptr;
    q->AfterScroll = nullptr;
    q->AfterInsert = nullptr;
    q->AfterPost = nullptr;
  }
  // The global is cleared only when it still points at this form, so destroying one instance
  // leaves the pointer to another one alone.
  if (F_eDoc == this) F_eDoc = nullptr;
}

// Builds the part the grid pages have in common: a grid filling the page, its view, and the check,
// number, series and state columns. The grid and the view come back through the reference
// parameters so the caller can append its own columns. Column names are the view's name plus a
// suffix, for example "DBTVRomaneioSEL".
void TF_eDoc::CriaGrade(ui::TTabSheet* pagina, db::TDataSource& fonte, const std::string& grade,
                        const std::string& visao, ui::TcxGrid*& g, ui::TcxGridDBTableView*& v,
                        const std::string& colunaNumero) {
  g = ui::Place<ui::TcxGrid>(*this, pagina, grade);
  g->Align = ui::TAlign::alClient;
  // The view is placed without a parent because it is not a control on the page; it reaches the
  // grid through ActiveView.
  v = ui::Place<ui::TcxGridDBTableView>(*this, nullptr, visao);
  v->SetDataSource(&fonte);
  g->ActiveView = v;
  // The check column is bound to SEL, so ticking a row edits the page's query. That is why the
  // constructor turns on CachedUpdates for these queries.
  auto* sel = v->CreateColumn(visao + "SEL", "SEL", "");
  sel->IsCheck = true;
  sel->Width = 20;
  // The number's column is a parameter because the kinds differ: the manifest grid passes
  // "NUMERO_MDFE" and the others pass "NUMERO_DOCUMENTO". Series and state must be called SERIE
  // and SITUACAO in every query shown this way.
  v->CreateColumn(visao + "Documento", colunaNumero, "Documento");
  v->CreateColumn(visao + "Serie", "SERIE", "Série");
  v->CreateColumn(visao + "Situacao", "SITUACAO", "Situação");
}

// Creates the form's controls from the outside in: a container is placed before whatever stands
// inside it, because its pointer is handed over as the parent. Moving a child above its panel,
// group or tab would pass a pointer that is not set yet.
void TF_eDoc::CriaComponentes() {
  Width = 800;
  Height = 605;

  // Pages.
  PageControl1 = ui::Place<ui::TPageControl>(*this, this, "PageControl1");
  PageControl1->Top = 40;
  PageControl1->Height = 250;
  PageControl1->Align = ui::TAlign::alTop;
  // A tab is created without a parent and only then joined to the page control, which also becomes
  // its parent. MostraSomente finds the tabs through the page control, so a tab left out of it
  // would escape the showing and hiding.
  auto pagina = [this](const std::string& name, const std::string& caption) {
    auto* t = ComLegenda(ui::Place<ui::TTabSheet>(*this, nullptr, name), caption);
    t->SetPageControl(PageControl1);
    t->SetParent(PageControl1);
    return t;
  };
  TabSheetNFe = pagina("TabSheetNFe", "NFe");
  TabSheetCTe = pagina("TabSheetCTe", "CTe");
  TabSheetNFSe = pagina("TabSheetNFSe", "NFSe");
  TabSheetRomaneio = pagina("TabSheetRomaneio", "Romaneio");
  TabSheetOrdemCompra = pagina("TabSheetOrdemCompra", "Ordem de Compra");
  TabSheetViagem = pagina("TabSheetViagem", "Viagem");
  TabSheetMDFe = pagina("TabSheetMDFe", "MDFe");
  TabSheetDFe = pagina("TabSheetDFe", " DFe ");

  DBTextIdNota = Campo(*this, TabSheetNFe, DS_NFe, "DBTextIdNota", "ID_NOTA_FISCAL", "Id");
  DBTextTipo = Campo(*this, TabSheetNFe, DS_NFe, "DBTextTipo", "TIPO", "Tipo");
  DBTextDocumento = Campo(*this, TabSheetNFe, DS_NFe, "DBTextDocumento", "NUMERO_DOCUMENTO", "Documento");
  DBTextEntidade = Campo(*this, TabSheetNFe, DS_NFe, "DBTextEntidade", "NOME_DEST", "Entidade");
  DBTextEmpresa = Campo(*this, TabSheetNFe, DS_NFe, "DBTextEmpresa", "RAZAO_SOCIAL", "Empresa");
  DBTextEmissao = Campo(*this, TabSheetNFe, DS_NFe, "DBTextEmissao", "DATA_EMISSAO", "Emissão");
  DBTextValor = Campo(*this, TabSheetNFe, DS_NFe, "DBTextValor", "VALOR_TOTAL", "Valor");
  DBTextChaveAcesso = Campo(*this, TabSheetNFe, DS_NFe, "DBTextChaveAcesso", "CHAVE_ACESSO", "Chave de acesso");
  DBTextSituacao = Campo(*this, TabSheetNFe, DS_NFe, "DBTextSituacao", "SITUACAO_NOTA", "Situação");
  DBTextModo = Campo(*this, TabSheetNFe, DS_NFe, "DBTextModo", "MODO", "Modo");
  DBTextProtocolo = Campo(*this, TabSheetNFe, DS_NFe, "DBTextProtocolo", "PROTOCOLO", "Protocolo");
  DBTextCriacao = Campo(*this, TabSheetNFe, DS_NFe, "DBTextCriacao", "USUARIO_CRIACAO", "Criação");
  // The group comes before the two fields inside it. It hangs on the NF-e tab and gerenciarNFe
  // shows it only when the row's SITUACAO is "C".
  GroupCancelamento = ComLegenda(ui::Place<ui::TGroupBox>(*this, TabSheetNFe, "GroupCancelamento"), "Cancelamento");
  DBTextProtocoloCancelamento =
      Campo(*this, GroupCancelamento, DS_NFe, "DBTextProtocoloCancelamento", "PROTOCOLO_CANCELAMENTO", "Protocolo");
  DBTextUsuarioCancelamento =
      Campo(*this, GroupCancelamento, DS_NFe, "DBTextUsuarioCancelamento", "USUARIO_CANCELAMENTO", "Usuário");
  PopupMenuChave = ui::Place<ui::TPopupMenu>(*this, nullptr, "PopupMenuChave");
  CopiarChaveAcesso1 = PopupMenuChave->AddItem("CopiarChaveAcesso1", "Copiar Chave Acesso");
  DBTextChaveAcesso->PopupMenu = PopupMenuChave;

  DBTextDFeDocumento = Campo(*this, TabSheetDFe, DS_NotasDestinadas, "DBTextDFeDocumento", "NUMERO_DOCUMENTO", "Documento");
  DBTextDFeEmitente = Campo(*this, TabSheetDFe, DS_NotasDestinadas, "DBTextDFeEmitente", "NOME_EMITENTE", "Emitente");
  DBTextDFeSituacao = Campo(*this, TabSheetDFe, DS_NotasDestinadas, "DBTextDFeSituacao", "SITUACAO_NOTA", "Situação");
  DBTextDFeModo = Campo(*this, TabSheetDFe, DS_NotasDestinadas, "DBTextDFeModo", "MODO", "Modo");
  DBTextDFeChave = Campo(*this, TabSheetDFe, DS_NotasDestinadas, "DBTextDFeChave", "CHAVE_ACESSO", "Chave de acesso");

  CriaGrade(TabSheetRomaneio, DS_Romaneio, "cxGridRomaneio", "DBTVRomaneio", cxGridRomaneio, DBTVRomaneio,
            "NUMERO_DOCUMENTO");
  DBTVRomaneio->CreateColumn("DBTVRomaneioIdNotaFiscal", "ID_NOTA_FISCAL", "ID");
  DBTVRomaneio->CreateColumn("DBTVRomaneioReentrega", "REENTREGA", "Reentrega");
  CriaGrade(TabSheetOrdemCompra, DS_OrdemCompra, "cxGridOrdemCompra", "DBTVOrdemCompra", cxGridOrdemCompra,
            DBTVOrdemCompra, "NUMERO_DOCUMENTO");
  // This column's pointer is kept, unlike those of the other extra columns, because
  // gerenciarOrdemCompra hides it each time the page opens.
  DBTVOrdemCompraIdNotaFiscal = DBTVOrdemCompra->CreateColumn("DBTVOrdemCompraIdNotaFiscal", "ID_NOTA_FISCAL", "ID");
  CriaGrade(TabSheetCTe, DS_Cte, "cxGridCte", "cxGridDBTCTeAvulso", cxGridCte, cxGridDBTCTeAvulso,
            "NUMERO_DOCUMENTO");
  cxGridDBTCTeAvulso->CreateColumn("cxGridDBTCTeAvulsoIdCte", "ID_CTE", "CTe");
  CriaGrade(TabSheetViagem, DS_Viagem, "cxGridViagem", "cxGridDBTViagem", cxGridViagem, cxGridDBTViagem,
            "NUMERO_DOCUMENTO");
  cxGridDBTViagem->CreateColumn("cxGridDBTViagemIdCte", "ID_CTE", "CTe");
  CriaGrade(TabSheetNFSe, DS_NFSe, "cxGridNFSe", "cxGridNFSeDBTb", cxGridNFSe, cxGridNFSeDBTb, "NUMERO_DOCUMENTO");
  {
    // The NFS-e grid's own columns, after the check, number, series and state.
    const struct {
      const char* nome;
      const char* campo;
      const char* legenda;
    } colunas[] = {{"Mod", "MODELO", "Mod"},
                   {"Esp", "ESPECIE", "Esp"},
                   {"SituacaoNota", "SITUACAO_NOTA", "Situação"},
                   {"Modo", "MODO", "Modo"},
                   {"Destinatario", "CODIGO_ENTIDADE", "Destinatário"},
                   {"RazaoSocial", "NOME_DEST", "Razão Social"},
                   {"Emissao", "DATA_EMISSAO", "Emissão"},
                   {"ValorTotal", "VALOR_TOTAL", "Valor Total"},
                   {"UsuarioCriacao", "CRIACAO", "Usuário Criação"},
                   {"Id", "ID_NOTA_FISCAL", "ID"},
                   {"ChaveAcesso", "CHAVE_ACESSO", "Chave Acesso"}};
    for (const auto& c : colunas)
      cxGridNFSeDBTb->CreateColumn(std::string("cxGridNFSeDBTb") + c.nome, c.campo, c.legenda);
  }
  CriaGrade(TabSheetMDFe, DS_MDFe, "cxGridMDFe", "cxGridDBTVMDFe", cxGridMDFe, cxGridDBTVMDFe, "NUMERO_MDFE");

  // Selection buttons.
  Panel4 = ui::Place<ui::TPanel>(*this, this, "Panel4");
  b_SelecionarTodos = ComLegenda(ui::Place<ui::TSpeedButton>(*this, Panel4, "b_SelecionarTodos"), "Selecionar Todos");
  b_DesmarcarTodos = ComLegenda(ui::Place<ui::TSpeedButton>(*this, Panel4, "b_DesmarcarTodos"), "Desmarcar Todos");
  b_InverterSelecao = ComLegenda(ui::Place<ui::TSpeedButton>(*this, Panel4, "b_InverterSelecao"), "Inverter Seleção");

  // Operations.
  Panel1 = ui::Place<ui::TPanel>(*this, this, "Panel1");
  Panel1->Height = 90;
  lblOperacoes = ComLegenda(ui::Place<ui::TLabel>(*this, Panel1, "lblOperacoes"), "Operações");
  lblExtras = ComLegenda(ui::Place<ui::TLabel>(*this, Panel1, "lblExtras"), "Extras");
  lblImpressao = ComLegenda(ui::Place<ui::TLabel>(*this, Panel1, "lblImpressao"), "DANFE");
  // These buttons are all children of Panel1, which gerenciarNFe relies on: for an imported
  // document it walks the panel's controls and hides every speed button but three. A button added
  // through this helper is hidden there too unless it is named in that test.
  auto botao = [this](const std::string& name, const std::string& caption) {
    return ComLegenda(ui::Place<ui::TSpeedButton>(*this, Panel1, name), caption);
  };
  btnEnvia = botao("btnEnvia", "Envia");
  btnResolve = botao("btnResolve", "Resolve");
  btnCancela = botao("btnCancela", "Cancela");
  btnImprime = botao("btnImprime", "Imprime");
  btnPreview = botao("btnPreview", "Preview");
  btnReenvia = botao("btnReenvia", "Reenvia Email");
  btnExporta = botao("btnExporta", "Exporta XML");
  btnInutiliza = botao("btnInutiliza", "Inutiliza");
  btnEncerra = botao("btnEncerra", "Encerra");
  // Starts hidden because it belongs to the manifest page; ajustarPaginaAtiva shows it there and
  // hides it again on the trip and load-list pages.
  btnEncerra->SetVisible(false);
  btnObservacoes = botao("btnObservacoes", "Observações");
  btnDocumentos = botao("btnDocumentos", "Documentos");
  btnTermoCompromisso = botao("btnTermoCompromisso", "Termo Compromisso");
  btnObservacoesCompraGado = botao("btnObservacoesCompraGado", "Observações");
  btnComprovante = botao("btnComprovante", "Comprovantes");
  BtnCertificados = botao("BtnCertificados", "Certificados");
  btnDesfazer = botao("btnDesfazer", "Desfazer Faturamento");
  BtnMonitoramento = botao("BtnMonitoramento", "Monitoramento");
  BtnMonitoramento->SetVisible(false);
  btnInserirCondutor = botao("btnInserirCondutor", "Inserir Condutor");
  btnInserirCondutor->SetVisible(false);
  btnExportaRomaneioExcel = botao("btnExportaRomaneioExcel", "Exportar para Excel");

  // Certificate expiry.
  pnlVerificaCertificado = ui::Place<ui::TPanel>(*this, this, "pnlVerificaCertificado");
  lblInfoCertificado = ui::Place<ui::TLabel>(*this, pnlVerificaCertificado, "lblInfoCertificado");
  lblInfoDataCertificado = ui::Place<ui::TLabel>(*this, pnlVerificaCertificado, "lblInfoDataCertificado");

  // Pre-printed forms and the printer preference.
  Pnl_Impressao = ui::Place<ui::TPanel>(*this, this, "Pnl_Impressao");
  // Starts hidden: the entry points swap this panel with Panel1 according to whether the company's
  // sales parameters have UTILIZA_NFE equal to 1.
  Pnl_Impressao->SetVisible(false);
  CriaPainelImpressao();  // its buttons and queries (eDocImpressaoNota.cpp)
  CheckUtilizaImpressaoEdoc = ComLegenda(ui::Place<ui::TCheckBox>(*this, Panel1, "CheckUtilizaImpressaoEdoc"), "Utilizar Gerenciador eDoc");
  ComboBoxImpressoras = ui::Place<ui::TComboBox>(*this, Panel1, "ComboBoxImpressoras");
  ComboBoxImpressoras->Style = ui::TComboBoxStyle::csDropDownList;
  // Added first, so the manager's default printer takes index 0 of the list.
  ComboBoxImpressoras->Items.Add("Impressora Padrão eDoc");

  // The document manager's state, or the communication failure.
  pnlGerenciador = ui::Place<ui::TPanel>(*this, this, "pnlGerenciador");
  GroupBoxEdoc = ComLegenda(ui::Place<ui::TGroupBox>(*this, pnlGerenciador, "GroupBoxEdoc"), "Gerenciador e-Doc");
  lblAmbiente = ui::Place<ui::TLabel>(*this, GroupBoxEdoc, "lblAmbiente");
  lblScan = ui::Place<ui::TLabel>(*this, GroupBoxEdoc, "lblScan");
  lblSefaz = ui::Place<ui::TLabel>(*this, GroupBoxEdoc, "lblSefaz");
  comboModo = ui::Place<ui::TComboBox>(*this, GroupBoxEdoc, "comboModo");
  comboModo->Style = ui::TComboBoxStyle::csDropDownList;
  btnAtualizaStatus = ComLegenda(ui::Place<ui::TSpeedButton>(*this, GroupBoxEdoc, "btnAtualizaStatus"), "Atualiza");
  btnAtualizaStatus->Hint = "Consulta e Atualiza Status Serviço";
  GroupBoxMotivoContingencia =
      ComLegenda(ui::Place<ui::TGroupBox>(*this, GroupBoxEdoc, "GroupBoxMotivoContingencia"), "Motivo Contingência");
  GroupBoxMotivoContingencia->SetVisible(false);
  ComboBoxMotivoContingencia = ui::Place<ui::TComboBox>(*this, GroupBoxMotivoContingencia, "ComboBoxMotivoContingencia");
  pnlStatusComunicacaoManager = ui::Place<ui::TPanel>(*this, pnlGerenciador, "pnlStatusComunicacaoManager");
  pnlStatusComunicacaoManager->Align = ui::TAlign::alClient;
  pnlStatusComunicacaoManager->SetVisible(false);
  MemoMensagemFalhaComunicacao =
      ui::Place<ui::TMemo>(*this, pnlStatusComunicacaoManager, "MemoMensagemFalhaComunicacao");
  MemoMensagemFalhaComunicacao->ReadOnly = true;
  MemoMensagemFalhaComunicacao->ScrollBars = ui::TScrollStyle::ssVertical;
  MemoMensagemFalhaComunicacao->Color = ui::clBtnFace;

  // Progress.
  GroupBoxProgresso = ComLegenda(ui::Place<ui::TGroupBox>(*this, this, "GroupBoxProgresso"), "Progresso");
  RichProgresso = ui::Place<ui::TRichEdit>(*this, GroupBoxProgresso, "RichProgresso");
  RichProgresso->Align = ui::TAlign::alClient;

  // EPEC alert.
  pnlAlerta = ui::Place<ui::TPanel>(*this, this, "pnlAlerta");
  btnContingencia = ui::Place<ui::TSpeedButton>(*this, pnlAlerta, "btnContingencia");
  btnContingencia->Hint = "Visualizar e Transmitir Documentos EPEC não Autorizados";
  lblTextoDocumentosPendentes = ui::Place<ui::TLabel>(*this, pnlAlerta, "lblTextoDocumentosPendentes");

  // Both timers are created stopped, so neither fires until something enables it. The intervals
  // are in milliseconds: 180000 is three minutes between status updates and 60000 is one minute.
  TimerAtualizaStatus = ui::Place<ui::TTimer>(*this, nullptr, "TimerAtualizaStatus");
  TimerAtualizaStatus->SetEnabled(false);
  TimerAtualizaStatus->SetInterval(180000);
  TimerStandBy = ui::Place<ui::TTimer>(*this, nullptr, "TimerStandBy");
  TimerStandBy->SetEnabled(false);
  TimerStandBy->SetInterval(60000);
}

// --- start-up and shut-down ---------------------------------------------------------------

void TF_eDoc::FormCreate(ui::TObject* Sender) {
  // The base form's creation runs first, and the members below then start from a known state. The
  // DFe tab stays hidden until gerenciarNFe finds an imported document.
  TF_Single_Form5::FormCreate(Sender);
  FSemControle = false;
  vParametroDataFaturamento = 0;
  vDataFaturamento.clear();
  V_ValidaSigSifApuracaoFechamentoAbate = false;
  V_ExistGuiaRecolhimento = false;
  TabSheetDFe->TabVisible = false;
}

// True only for the incoming-note identifier with a Q_NotasDestinadas row whose IMPORTADA is 1; a
// null or any other value is false. The conditions are tested left to right, so the fields are not
// touched while that query is closed or empty.
bool TF_eDoc::ImportadoDFe() {
  return vIdentificador == kIdentificadorNotaEntrada && TemLinha(Q_NotasDestinadas) &&
         !Q_NotasDestinadas.FieldByName("IMPORTADA").IsNull() &&
         Q_NotasDestinadas.FieldByName("IMPORTADA").AsInteger() == 1;
}

// Runs inside ShowModal, after the entry point has opened its query and chosen the tab, so it can
// decide by the active page and the current row. An imported document stops early: it has no use
// for the emission mode, the contingency indicators or the mode list.
void TF_eDoc::FormShow(ui::TObject* Sender) {
  TF_Single_Form5::FormShow(Sender);
  pnlAlerta->SetVisible(false);
  pnlAlerta->SetEnabled(false);
  bool importado = ImportadoDFe();
  carregarPreferenciasImpressao();
  lerModoManager();
  if (importado) {
    GroupBoxEdoc->SetVisible(false);
    return;
  }
  ui::TTabSheet* ativa = PageControl1->ActivePage();
  // The certificates button needs the NF-e tab active and a row with both ORIGEM and SITUACAO
  // equal to "A". TemLinha stands before the field reads so that the other pages, where Q_NFe may
  // be closed, do not reach them.
  BtnCertificados->SetVisible(ativa == TabSheetNFe && TemLinha(Q_NFe) &&
                              Q_NFe.FieldByName("ORIGEM").AsString() == "A" &&
                              Q_NFe.FieldByName("SITUACAO").AsString() == "A");
  btnDocumentos->SetVisible(ativa == TabSheetNFe || ativa == TabSheetRomaneio || ativa == TabSheetViagem ||
                            ativa == TabSheetCTe || ativa == TabSheetNFSe);
  btnTermoCompromisso->SetVisible(ativa == TabSheetRomaneio);
  carregarPreferenciasImpressao();
  btnImprimeNota->SetEnabled(true);
  // The flag comes from abrirParametrosVendas, so an entry point has to call that before ShowModal
  // for the button to follow the current company.
  BtnMonitoramento->SetVisible(utilizaSistemaMonitoramento);
  try {
    HabilitarControleContingenciaEPEC(true);
  } catch (const core::EAbort&) {
    // A missing EPEC interval was reported; the rest of the show is skipped
    // and the form opens as it stands.
    return;
  }
  // obterFormaEmissaoNFe fills the record and TrataIndicadoresContingencia then reads it, so the
  // two calls cannot be swapped.
  TFormaEmissao forma;
  obterFormaEmissaoNFe(forma);
  TrataIndicadoresContingencia(forma);
  vPermiteContigenciaFSDA = permiteContingenciaFSDA(EmpresaDocumentoCorrente());
  // Without FS-DA the list is drawn by the form: the marked item in gray.
  comboModo->Style = vPermiteContigenciaFSDA ? ui::TComboBoxStyle::csDropDownList
                                             : ui::TComboBoxStyle::csOwnerDrawFixed;
  // The argument is a position in comboModo, counted from zero, so 1 is the second entry. It
  // depends on the order in which the modes are loaded into the list.
  if (!vPermiteContigenciaFSDA) desabilitarItemModo(1);
}

// Saves the printing preferences on the way out and empties the log, so a form that is shown again
// does not start with the previous session's lines.
void TF_eDoc::FormClose(ui::TObject*, ui::TCloseAction&) {
  gravarPreferenciasImpressao();
  RichProgresso->Clear();
}

// --- the company of an operation -------------------------------------------------------------

db::TQuery* TF_eDoc::documentoCorrente() {
  // The first query in this list that holds a row wins, whichever tab is active. On the load-list
  // page, where the trip and the manifest may be open as well, Q_Romaneio stands before both and
  // so supplies the company.
  for (db::TQuery* q : {&Q_NFe, &Q_Romaneio, &Q_OrdemCompra, &Q_Cte, &Q_Viagem, &Q_NFSe, &Q_MDFe})
    if (TemLinha(*q)) return q;
  // The received notes are tried last and only under the incoming-note identifier, the same
  // condition under which gerenciarNFe opens them.
  if (TemLinha(Q_NotasDestinadas) && vIdentificador == kIdentificadorNotaEntrada) return &Q_NotasDestinadas;
  return nullptr;
}

core::Variant TF_eDoc::EmpresaDocumentoCorrente() {
  db::TQuery* q = documentoCorrente();
  // With no document open the result is a null Variant, not an error. Callers that bind it to a
  // company parameter then bind null.
  if (!q) return core::Variant::Null();
  return q->FieldByName("CODIGO_EMPRESA").Value();
}

// Reads the company's parameters on first use and serves the stored copy afterwards. The copy does
// not notice a change of document, so code that moves to another company must set
// ParametrosAbertos to false or call setarParametrosEDoc, which always reads again.
const TParametrosEDoc& TF_eDoc::ParametrosEmpresa() {
  if (!ParametrosAbertos) {
    Parametros = LerParametrosEDoc(EmpresaDocumentoCorrente());
    ParametrosAbertos = true;
  }
  return Parametros;
}

bool TF_eDoc::setarParametrosEDoc(const core::Variant& cnpj) {
  // Q_Parametros reopens for the current document's company whatever the
  // checks then say.
  Parametros = LerParametrosEDoc(EmpresaDocumentoCorrente());
  ParametrosAbertos = true;
  // The stored parameters are already renewed at this point, so they match the current document
  // even when the client's own checks return false. The result is passed straight to the caller.
  return Cliente.setarParametrosEDoc(EmpresaDocumentoCorrente(), cnpj, Caption());
}

// Reopens the sales parameters for the current document's company and derives two flags from them.
// The document's query must already be open, because the company is taken from its row.
void TF_eDoc::abrirParametrosVendas() {
  Q_ParametrosVendas.Close();
  Q_ParametrosVendas.ParamByName("CODIGO_EMPRESA").SetValue(EmpresaDocumentoCorrente());
  Q_ParametrosVendas.Open();
  // A missing row and a null column both read as 0, so a company without sales parameters gets
  // both flags off and not an exception. Only the exact value 1 turns a flag on.
  auto inteiro = [this](const char* campo) {
    if (Q_ParametrosVendas.IsEmpty()) return 0;
    const db::TField& f = Q_ParametrosVendas.FieldByName(campo);
    return f.IsNull() ? 0 : static_cast<int>(f.AsInteger());
  };
  utilizaSistemaMonitoramento = inteiro("UTILIZA_MONITORAMENTO_VIAGEM") == 1;
  utilizaIntegracaoSafeTrace = inteiro("INTEGRA_SAFE_TRACE") == 1;
}

// --- pages ---------------------------------------------------------------------------------

void TF_eDoc::AtivaPagina(ui::TTabSheet* pagina) {
  // The flag is lowered by a scope guard, so it drops even if SetActivePage throws. If it stayed
  // up, later tab changes by the user would be ignored.
  guardaPagina_ = true;
  core::ScopeGuard volta([this] { guardaPagina_ = false; });
  PageControl1->SetActivePage(pagina);
}

// Leaves a single tab visible and makes it active. Entry points call it before they open any
// query, because habilitaEdoc_Nfe_Cte and verificarMDFeViagem may then reveal further tabs; called
// after them it would hide those again.
void TF_eDoc::MostraSomente(ui::TTabSheet* pagina) {
  for (int i = 0; i < PageControl1->PageCount(); ++i) {
    ui::TTabSheet* t = PageControl1->Pages(i);
    t->TabVisible = t == pagina;
  }
  AtivaPagina(pagina);
  MostraObservacoesDaPagina(pagina);
}

// The load-list and purchase-order pages each have their "Observações" button;
// both stand on the shared bar, so only the active page's one shows (the trip
// and MDF-e pages carry their own on the page).
void TF_eDoc::MostraObservacoesDaPagina(ui::TTabSheet* pagina) {
  btnObservacoes->SetVisible(pagina == TabSheetRomaneio);
  btnObservacoesCompraGado->SetVisible(pagina == TabSheetOrdemCompra);
}

void TF_eDoc::PaginaSemDocumentos(const std::string& mensagem) {
  ui::MessageDlg(mensagem, ui::TMsgDlgType::mtWarning, ui::mbOK);
}

// Common set-up of a page that talks to the manager. The client parameters come first, since that
// call also renews the stored company parameters from which the contingency motives are taken at
// the end. A kind other than "nfe" and "cte", such as "nfse", loads no emission modes here but
// still has its certificate's expiry checked.
void TF_eDoc::PreparaPaginaComManager(const std::string& tipo, const core::Variant& cnpj) {
  setarParametrosEDoc(cnpj);
  if (tipo == "nfe") carregarModosNFe();
  if (tipo == "cte") carregarModosCTe();
  VerificaVencimentoCertificado(tipo);
  carregarMotivosContingencia(ParametrosEmpresa().edoc_motivos_contingencia);
}

bool TF_eDoc::abaMDFeVisivel() const {
  return PageControl1->ActivePage() == TabSheetMDFe && Visible();
}

// The two pages differ on purpose of the test: the CT-e tab counts as soon as it is active, even
// before the form is on screen, while the trip tab also needs the form to be visible.
bool TF_eDoc::abaCTeVisivel() const {
  ui::TTabSheet* a = PageControl1->ActivePage();
  return a == TabSheetCTe || (a == TabSheetViagem && Visible());
}

bool TF_eDoc::abaNFSeVisivel() const { return PageControl1->ActivePage() == TabSheetNFSe && Visible(); }

// --- entry points ------------------------------------------------------------------------------

void TF_eDoc::gerenciarNFe(int32_t id_nota_fiscal, TNFe& nfe) {
  // The result is cleared before anything else, so a caller whose document is not found gets an
  // empty record and not what it passed in.
  nfe = TNFe();
  MostraSomente(TabSheetNFe);
  btnExportaRomaneioExcel->SetVisible(false);
  Panel4->SetVisible(false);
  btnComprovante->SetVisible(true);

  Q_NFe.Close();
  Q_NFe.ParamByName("id_nota_fiscal").SetAsInteger(id_nota_fiscal);
  Q_NFe.Open();
  if (vIdentificador == kIdentificadorNotaEntrada) {
    Q_NotasDestinadas.Close();
    Q_NotasDestinadas.ParamByName("id_nota_fiscal").SetAsInteger(id_nota_fiscal);
    Q_NotasDestinadas.Open();
  }
  // The stored parameters may belong to the company of an earlier document, so they are dropped
  // and read again now that Q_NFe stands on the new row.
  ParametrosAbertos = false;
  ParametrosEmpresa();
  abrirParametrosVendas();
  // Used by both branches below. No parameter row, a null or any value other than 1 all mean that
  // the company does not use NF-e.
  auto utilizaNFe = [this] {
    return !Q_ParametrosVendas.IsEmpty() && !Q_ParametrosVendas.FieldByName("UTILIZA_NFE").IsNull() &&
           Q_ParametrosVendas.FieldByName("UTILIZA_NFE").AsInteger() == 1;
  };

  bool mostrou = false;
  // The imported document is tested first, so it gets the DFe page even when Q_NFe also returned a
  // row for the same id.
  if (ImportadoDFe()) {
    TabSheetNFe->TabVisible = false;
    TabSheetDFe->TabVisible = true;
    AtivaPagina(TabSheetDFe);
    comboModo->SetEnabled(false);
    Panel1->SetVisible(true);
    pnlVerificaCertificado->SetVisible(false);
    Pnl_Impressao->SetVisible(false);
    GroupCancelamento->SetVisible(false);
    GroupBoxEdoc->SetVisible(false);
    lblOperacoes->SetVisible(false);
    lblExtras->SetVisible(false);
    // Goes through everything on the panel and touches only the speed buttons; the cast gives null
    // for labels, the check box and the combo, which are left as they are. Print, preview and
    // export are the three that stay.
    for (int i = 0; i < Panel1->ControlCount(); ++i) {
      auto* b = dynamic_cast<ui::TSpeedButton*>(Panel1->Controls(i));
      if (b) b->SetVisible(b == btnImprime || b == btnPreview || b == btnExporta);
    }
    std::string especie = core::UpperCase(Q_NotasDestinadas.FieldByName("ESPECIE").AsString());
    if (especie == "NFE") {
      lblImpressao->SetCaption("DANFE");
      TabSheetDFe->SetCaption(" NFe ");
    } else if (especie == "CTE") {
      lblImpressao->SetCaption("DACTE");
      TabSheetDFe->SetCaption(" CTe ");
    }
    // The three remaining buttons are moved to the left edge, 79 apart: 11, 90 and 169.
    lblImpressao->Left = 14;
    btnImprime->Left = 11;
    btnPreview->Left = 90;
    btnExporta->Left = 169;
    btnExporta->Width = 75;
    if (utilizaNFe()) {
      setarParametrosEDoc(core::Variant::Null());
      Pnl_Impressao->SetVisible(false);
      Height = 531;
    }
    GroupBoxEdoc->SetVisible(false);
    ShowModal();
    mostrou = true;
  } else if (TemLinha(Q_NFe)) {
    GroupCancelamento->SetVisible(Q_NFe.FieldByName("SITUACAO").AsString() == "C");
    if (!utilizaNFe()) {
      Panel1->SetVisible(false);
      pnlVerificaCertificado->SetVisible(false);
      Pnl_Impressao->SetVisible(true);
      // The panel that was hidden gives its height back to the form: with the 90 set in
      // CriaComponentes the result is 607 - 90 = 517.
      Height = 607 - Panel1->Height;
      BtnCancelaFormulario->SetEnabled(false);
    } else {
      PreparaPaginaComManager("nfe", core::Variant::Null());
      pnlVerificaCertificado->SetVisible(true);
      Panel1->SetVisible(true);
      Pnl_Impressao->SetVisible(false);
      Height = 605;
    }
    V_ExistGuiaRecolhimento = false;
    // For notes with ORIGEM "FE" the cattle purchase order is found through the settlement tied to
    // the note, and its first row is used to look for a collection guide. A note without a
    // settlement leaves the flag false.
    if (Q_NFe.FieldByName("ORIGEM").AsString() == "FE") {
      db::TQuery q;
      consulta::Prepara(q, "Q_OrdemCompraNota",
          "SELECT A.ID_ORDEM_COMPRA_GADO\n"
          "  FROM KORVA_PEC.ACERTO_NOTA_FISCAL AN, KORVA_PEC.ACERTO A\n"
          " WHERE A.ID_ACERTO = AN.ID_ACERTO\n"
          "   AND AN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA");
      q.ParamByName("SEQUENCIAL_NOTA").SetValue(Q_NFe.FieldByName("SEQUENCIAL_NOTA").Value());
      q.Open();
      if (!q.IsEmpty())
        V_ExistGuiaRecolhimento =
            existeGuiaRecolhimento(q.FieldByName("ID_ORDEM_COMPRA_GADO").Value(), EmpresaDocumentoCorrente());
    }
    ShowModal();
    mostrou = true;
  }
  if (mostrou) {
    if (TemLinha(Q_NFe)) {
      // Read after the modal form has closed, so the caller receives the state the row holds by
      // then and not the one it had on opening. An imported document with no Q_NFe row leaves the
      // record empty.
      nfe.id_nota = static_cast<int32_t>(Q_NFe.FieldByName("ID_NOTA_FISCAL").AsInteger());
      nfe.situacao = Q_NFe.FieldByName("SITUACAO").AsString();
      nfe.descricao_situacao = Q_NFe.FieldByName("SITUACAO_NOTA").AsString();
    }
  } else {
    PaginaSemDocumentos(kSemDocumentos);
  }
  V_ExistGuiaRecolhimento = false;
}

void TF_eDoc::gerenciarOrdemCompra(int32_t id_ordem_compra) {
  MostraSomente(TabSheetOrdemCompra);
  btnExportaRomaneioExcel->SetVisible(false);
  btnComprovante->SetVisible(false);
  DBTVOrdemCompraIdNotaFiscal->Visible = false;
  Q_OrdemCompra.Close();
  Q_OrdemCompra.ParamByName("id_ordem_compra_gado").SetAsInteger(id_ordem_compra);
  Q_OrdemCompra.Open();
  V_ValidaSigSifApuracaoFechamentoAbate = false;
  V_ExistGuiaRecolhimento = false;
  Panel4->SetVisible(true);
  if (TemLinha(Q_OrdemCompra)) {
    PreparaPaginaComManager("nfe", core::Variant::Null());
    // Both flags are worked out before ShowModal so that they hold while the page is in use, and
    // both are set back to false once it closes.
    V_ValidaSigSifApuracaoFechamentoAbate = existeApuracaoSigSifFechada(core::Variant(id_ordem_compra));
    V_ExistGuiaRecolhimento = existeGuiaRecolhimento(core::Variant(id_ordem_compra),
                                                     Q_OrdemCompra.FieldByName("CODIGO_EMPRESA").Value());
    ShowModal();
    Q_OrdemCompra.Edit();
    carregarModosNFe();
  } else {
    PaginaSemDocumentos(kSemDocumentos);
  }
  V_ValidaSigSifApuracaoFechamentoAbate = false;
  V_ExistGuiaRecolhimento = false;
}

void TF_eDoc::gerenciarRomaneio() {
  // Set up before anything else so that LimpaClausulaIn(14) runs on every way out: the early
  // return for an empty list, the normal end and an exception. It must not run sooner, because the
  // page is still in use until ShowModal returns.
  core::ScopeGuard limpa([] { LimpaClausulaIn(14); });
  MostraSomente(TabSheetRomaneio);
  btnExportaRomaneioExcel->SetVisible(true);
  btnComprovante->SetVisible(true);
  Q_Romaneio.Close();
  Q_Romaneio.Open();
  Panel4->SetVisible(true);
  ParametrosAbertos = false;
  abrirParametrosVendas();
  if (!TemLinha(Q_Romaneio)) {
    PaginaSemDocumentos(kSemDocumentos);
    return;
  }
  bool utilizaNFe = !Q_ParametrosVendas.IsEmpty() && !Q_ParametrosVendas.FieldByName("UTILIZA_NFE").IsNull() &&
                    Q_ParametrosVendas.FieldByName("UTILIZA_NFE").AsInteger() == 1;
  if (!utilizaNFe) {
    Panel1->SetVisible(false);
    pnlVerificaCertificado->SetVisible(false);
    Pnl_Impressao->SetVisible(true);
    Height = 607 - Panel1->Height;
    BtnCancelaFormulario->SetEnabled(false);
  } else {
    pnlVerificaCertificado->SetVisible(true);
    PreparaPaginaComManager("nfe", core::Variant::Null());
    Panel1->SetVisible(true);
    Pnl_Impressao->SetVisible(false);
    Height = 600;
  }
  Q_Romaneio.First();
  int romaneio = static_cast<int>(Q_Romaneio.FieldByName("SEQUENCIAL_ROMANEIO").AsInteger());
  // Storing the number before the lookups lets Q_RomaneioAfterScroll recognise rows of this same
  // load list and skip them.
  v_sequencial_romaneio_selecionado = romaneio;
  verificarViagemRomaneio(romaneio);
  habilitaEdocViagem(romaneio);
  ShowModal();
  Q_Romaneio.Edit();
  carregarModosNFe();
}

void TF_eDoc::verificarViagemRomaneio(int sequencial_romaneio) {
  Q_VerificaFat_NFe_CTe.Close();
  Q_VerificaFat_NFe_CTe.ParamByName("sequencial_romaneio").SetAsInteger(sequencial_romaneio);
  Q_VerificaFat_NFe_CTe.Open();
  if (Q_VerificaFat_NFe_CTe.IsEmpty()) return;
  // Reached only when the load list has a trip. The list's number is stored along with the trip's,
  // and ajustarPaginaAtiva later uses it to reopen the trip's rows when the user returns to that
  // tab.
  v_id_viagem_romaneio = static_cast<int>(Q_VerificaFat_NFe_CTe.FieldByName("ID_CTE_VIAGEM").AsInteger());
  v_sequencial_romaneio_viagem = sequencial_romaneio;
  habilitaEdoc_Nfe_Cte(sequencial_romaneio);
}

void TF_eDoc::habilitaEdoc_Nfe_Cte(int sequencial_romaneio) {
  Q_Viagem.Close();
  // The grid stays bound to Q_Viagem, so the load-list version of the statement is copied into it
  // in place of switching queries. The parameter is bound after the copy because
  // sequencial_romaneio belongs to the new text.
  Q_Viagem.SQL.Assign(Q_ViagemCteNfe.SQL);
  Q_Viagem.ParamByName("sequencial_romaneio").SetAsInteger(sequencial_romaneio);
  Q_Viagem.Open();
  if (TemLinha(Q_Viagem)) TabSheetViagem->TabVisible = true;
}

// A trip id of 0 is passed because only the load list is known here; the lookup then goes by the
// load list's number.
void TF_eDoc::habilitaEdocViagem(int sequencial_romaneio) { verificarMDFeViagem(sequencial_romaneio, 0); }

void TF_eDoc::verificarMDFeViagem(int sequencial_romaneio, int id_cte_viagem) {
  Q_MDFeRomaneioViagem.Close();
  Q_MDFeRomaneioViagem.ParamByName("sequencial_romaneio").SetAsInteger(sequencial_romaneio);
  Q_MDFeRomaneioViagem.ParamByName("id_cte_viagem").SetAsInteger(id_cte_viagem);
  // Opened first as a probe: when it finds nothing, Q_MDFe keeps its own SQL and the manifest tab
  // is not revealed. When it finds rows, the same statement and the same two values are moved into
  // Q_MDFe, the query the grid is bound to.
  Q_MDFeRomaneioViagem.Open();
  if (Q_MDFeRomaneioViagem.IsEmpty()) return;
  Q_MDFe.Close();
  Q_MDFe.SQL.Assign(Q_MDFeRomaneioViagem.SQL);
  Q_MDFe.ParamByName("sequencial_romaneio").SetAsInteger(sequencial_romaneio);
  Q_MDFe.ParamByName("id_cte_viagem").SetAsInteger(id_cte_viagem);
  Q_MDFe.Open();
  if (TemLinha(Q_MDFe)) TabSheetMDFe->TabVisible = true;
}

// The two tables are not joined to each other, so the count is the matching parameter rows times
// the order's guides. One parameter row and three guides give 3, hence true; with
// INFORMAR_GUIA_RECOLHIMENTO off it is 0 times 3, hence false. COUNT without grouping returns one
// row, so QTDE can be read without an IsEmpty check.
bool TF_eDoc::existeGuiaRecolhimento(const core::Variant& idOrdemCompra, const core::Variant& empresa) {
  db::TQuery q;
  consulta::Prepara(q, "Q_GuiaRecolhimento",
      "SELECT COUNT(*) QTDE\n"
      "  FROM KORVA_PEC.PARAMETRO_ORDEM_COMPRA_GADO P, KORVA_PEC.ORDEM_COMPRA_GUIA_REC_ICMS G\n"
      " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
      "   AND P.INFORMAR_GUIA_RECOLHIMENTO = 1\n"
      "   AND G.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO");
  q.ParamByName("CODIGO_EMPRESA").SetValue(empresa);
  q.ParamByName("ID_ORDEM_COMPRA_GADO").SetValue(idOrdemCompra);
  q.Open();
  return q.FieldByName("QTDE").AsInteger() > 0;
}

// The pages of CT-es (their own, a trip's): one page shown, the DACTE's
// print buttons.
void TF_eDoc::MostraPaginaDACTE(ui::TTabSheet* pagina) {
  MostraSomente(pagina);
  for (ui::TControl* c : {static_cast<ui::TControl*>(btnExportaRomaneioExcel), static_cast<ui::TControl*>(BtnCertificados),
                          static_cast<ui::TControl*>(btnTermoCompromisso), static_cast<ui::TControl*>(btnComprovante)})
    c->SetVisible(false);
  Panel4->SetVisible(true);
  btnDocumentos->SetVisible(true);
  lblImpressao->SetCaption("DACTE");
}

void TF_eDoc::gerenciarCTe() {
  MostraPaginaDACTE(TabSheetCTe);
  Q_Cte.Close();
  Q_Cte.Open();
  if (!TemLinha(Q_Cte)) {
    PaginaSemDocumentos(kSemDocumentos);
    return;
  }
  ParametrosAbertos = false;
  // The client is set up with the CNPJ of the query's current row, whereas the NF-e pages pass
  // null at this point.
  PreparaPaginaComManager("cte", Q_Cte.FieldByName("CNPJ").Value());
  ShowModal();
}

void TF_eDoc::gerenciarNFSe(int32_t id_nota_fiscal) {
  MostraSomente(TabSheetNFSe);
  btnExportaRomaneioExcel->SetVisible(false);  // NFS-e
  btnComprovante->SetVisible(false);           // NFS-e
  // Assigned before the Open below so that the handler already runs for this opening.
  Q_NFSe.AfterOpen = [this](db::TDataSet& d) { Q_NFSeAfterOpen(d); };  // NFS-e
  Q_NFSe.Close();
  Q_NFSe.ParamByName("id_nota_fiscal").SetAsInteger(id_nota_fiscal);
  Q_NFSe.Open();
  Panel4->SetVisible(true);  // NFS-e
  if (!TemLinha(Q_NFSe)) {
    PaginaSemDocumentos(kSemDocumentos);
    return;
  }
  ParametrosAbertos = false;
  PreparaPaginaComManager("nfse", core::Variant::Null());
  // NFS-e: a company without NF-e use gets the pre-printed forms' panel.
  abrirParametrosVendas();
  const bool utilizaNFe = !Q_ParametrosVendas.IsEmpty() && !Q_ParametrosVendas.FieldByName("UTILIZA_NFE").IsNull() &&
                          Q_ParametrosVendas.FieldByName("UTILIZA_NFE").AsInteger() == 1;
  // Exactly one of the two panels is shown. The height follows the choice: 600 with the operations
  // panel, or 607 less that panel's height, which is 517 for the 90 it is created with.
  Panel1->SetVisible(utilizaNFe);
  Pnl_Impressao->SetVisible(!utilizaNFe);
  Height = utilizaNFe ? 600 : 607 - Panel1->Height;
  if (!utilizaNFe) BtnCancelaFormulario->SetEnabled(false);
  ShowModal();
}

// --- page changes ---------------------------------------------------------------------------

void TF_eDoc::PageControl1Change(ui::TObject*) { ajustarPaginaAtiva(); }

// Adapts the shared button bar and the manager client after the user changes tabs. The trip,
// load-list and manifest pages may be open together, so each branch sets what another may have
// changed, including captions and positions. The remaining tabs only have their observation
// buttons adjusted.
void TF_eDoc::ajustarPaginaAtiva() {
  ui::TTabSheet* a = PageControl1->ActivePage();
  MostraObservacoesDaPagina(a);
  if (a == TabSheetViagem) {
    // A value other than 0 means the trip was reached from a load list, so its rows are read
    // again. If there are none, the return below leaves the buttons and the client as the previous
    // page set them.
    if (v_sequencial_romaneio_viagem != 0) habilitaEdoc_Nfe_Cte(v_sequencial_romaneio_viagem);
    if (!TemLinha(Q_Viagem)) return;
    for (ui::TControl* c : {static_cast<ui::TControl*>(btnComprovante), static_cast<ui::TControl*>(btnTermoCompromisso),
                            static_cast<ui::TControl*>(btnEncerra), static_cast<ui::TControl*>(BtnCertificados)})
      c->SetVisible(false);
    for (ui::TControl* c : {static_cast<ui::TControl*>(btnDocumentos), static_cast<ui::TControl*>(btnPreview),
                            static_cast<ui::TControl*>(btnExporta), static_cast<ui::TControl*>(btnInutiliza)})
      c->SetVisible(true);
    lblImpressao->SetCaption("DACTE");
    lblImpressao->Left = 273;
    btnImprime->Left = 274;
    // The CT-e client goes by the CNPJ of the trip's row, and the load-list branch sets it back to
    // null. Both branches also reload the modes, as comboModo is shared by the pages.
    setarParametrosEDoc(Q_Viagem.FieldByName("CNPJ").Value());
    carregarModosCTe();
  } else if (a == TabSheetRomaneio) {
    for (ui::TControl* c : {static_cast<ui::TControl*>(btnComprovante), static_cast<ui::TControl*>(btnDocumentos),
                            static_cast<ui::TControl*>(btnTermoCompromisso), static_cast<ui::TControl*>(btnPreview),
                            static_cast<ui::TControl*>(btnExporta), static_cast<ui::TControl*>(btnInutiliza)})
      c->SetVisible(true);
    btnEncerra->SetVisible(false);
    BtnCertificados->SetVisible(false);
    lblImpressao->SetCaption("DANFE");
    lblImpressao->Left = 273;
    btnImprime->Left = 274;
    setarParametrosEDoc(core::Variant::Null());
    carregarModosNFe();
  } else if (a == TabSheetMDFe) {
    // Reopens with the SQL and parameter values Q_MDFe already has, so after verificarMDFeViagem
    // it lists the same load list's manifests with their present state.
    Q_MDFe.Close();
    Q_MDFe.Open();
    for (ui::TControl* c :
         {static_cast<ui::TControl*>(btnInserirCondutor), static_cast<ui::TControl*>(btnComprovante),
          static_cast<ui::TControl*>(btnDocumentos), static_cast<ui::TControl*>(btnTermoCompromisso),
          static_cast<ui::TControl*>(btnPreview), static_cast<ui::TControl*>(btnInutiliza),
          static_cast<ui::TControl*>(BtnCertificados)})
      c->SetVisible(false);
    btnEncerra->SetVisible(true);
    btnExporta->SetVisible(true);
    mostrarInserirCondutor();  // offered again when an authorised manifest is listed
    lblImpressao->SetCaption("DAMDFE");
    lblImpressao->Left = 350;
    btnImprime->Left = 351;
    // Without a manifest there is no issuer CNPJ to give the client, so the client, the motives
    // and the mode list are left untouched.
    if (TemLinha(Q_MDFe)) {
      setarParametrosEDoc(Q_MDFe.FieldByName("EMITENTE_CNPJ").Value());
      carregarMotivosContingencia(ParametrosEmpresa().edoc_motivos_contingencia);
      montarListaModoMDFe();
    }
  }
}

void TF_eDoc::Q_NFeAfterOpen(db::TDataSet& DataSet) {
  // FindField gives null when the column is absent, so a query without VALOR_TOTAL passes through
  // unharmed. The format groups thousands and keeps two decimals: 1234.5 is shown with a thousands
  // separator and ends in 50.
  if (db::TField* f = DataSet.FindField("VALOR_TOTAL")) f->DisplayFormat = "#,0.00";
  // The label read the value before the format was set.
  if (&DataSet == &Q_NFe) DBTextValor->SetDataField("VALOR_TOTAL");
}

void TF_eDoc::Q_CteAfterOpen(db::TDataSet& DataSet) {
  // Unlike the handler above, this one uses FieldByName, so the three columns are required in
  // Q_Cte's SQL.
  for (const char* campo : {"VALOR_PREST_SERVICO_TOTAL", "VALOR_PRESTACAO_SERVICO_TOTAL", "VALOR_TOTAL_CARGA"})
    DataSet.FieldByName(campo).DisplayFormat = "#,0.00";
}

void TF_eDoc::Q_RomaneioAfterScroll(db::TDataSet& DataSet) {
  // Ticking a row puts the query in edit state, and the trip lookups must not start in the middle
  // of that; only plain browsing over existing rows goes on.
  if (DataSet.IsEmpty() || DataSet.State() != db::TDataSetState::dsBrowse) return;
  int romaneio = static_cast<int>(DataSet.FieldByName("SEQUENCIAL_ROMANEIO").AsInteger());
  // Several rows can belong to one load list. Moving among them stops here, and the trip and
  // manifest queries run again only when the number changes, for example from a row of list 10 to
  // a row of list 11.
  if (romaneio == v_sequencial_romaneio_selecionado) return;
  v_sequencial_romaneio_selecionado = romaneio;
  verificarViagemRomaneio(romaneio);
  habilitaEdocViagem(romaneio);
}

void TF_eDoc::CopiarChaveAcesso1Click(ui::TObject*) {
  ui::Application()->ClipboardText = Q_NFe.FieldByName("CHAVE_ACESSO").AsString();
}

}  // namespace nf::edoc
