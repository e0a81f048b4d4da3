// The manager's progress log, its row of operation buttons, the selection of
// rows in the page grids, the checks that refuse a selection and the
// facades that send a button to the operation of the active page.
#include <functional>

#include "edoc/Aviso.h"
#include "edoc/ServicosCertificados.h"
#include "edoc/TiposDocumento.h"
#include "edoc/eDocInutilizacaoCTe.h"
#include "edoc/eDoc.h"
#include "edoc/eDocInutilizacao.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Owned.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

using consulta::Texto;

// Runs the manager window around the document operations: it logs progress, enables buttons, marks
// grid rows and routes each button to the operation for the current page. Marking writes SEL into
// a page's query through its grid view; selecionarNFe() turns the marks, or the current row, into
// key lists and reopens Q_NFeSelecionada, which checks and operations then walk. That query is
// shared, so each new selection replaces the last. A configured company country code of 5860 adds
// a message box to log lines and disables the status update; an absent code counts as another
// country.
bool Pais5860() {
  core::Variant pais = RetornaConfiguracao("CODIGO_PAIS_EMPRESA");
  return !pais.IsNullOrEmpty() && pais.AsInteger() == 5860;
}

}  // namespace

// --- progress log --------------------------------------------------------------------------

void TF_eDoc::exibirLog(const std::string& texto, ui::TColor cor) {
  RichProgresso->SelColor = cor;
  // Any color but black is also written in bold.
  RichProgresso->SelBold = cor != ui::clBlack;
  RichProgresso->AddLine(texto, RichProgresso->SelColor, RichProgresso->SelBold);
  // Focus is requested only when the control can take it, as the log may be hidden by
  // exibirFalhaComunicacao.
  if (RichProgresso->CanFocus()) RichProgresso->SetFocus();
  // Empty lines never open the box, so the spacer line from exibirErroLog does not cause a second
  // message.
  if (!texto.empty() && Pais5860())
    ui::MessageDlg("Ocorreu um erro ao tentar executar o processo solicitado. Segue abaixo o erro retornado.\r" +
                       texto,
                   ui::TMsgDlgType::mtWarning, ui::mbOK);
  // Lets the window repaint during a long operation. Pending clicks are handled here too, so
  // button handlers can run before this call returns.
  ui::Application()->ProcessMessages();
}

void TF_eDoc::exibirErroLog(const std::string& mensagem) {
  exibirLog("", ui::clRed);
  exibirLog(mensagem, ui::clRed);
}

// The situation picks color and wording: green lines omit the return code, red and black ones show
// it. "P" with "EPEC" is green, while "P" with a form outside the contingency list is red. The
// contingency case must be tested first, since the second branch takes every remaining "P".
void TF_eDoc::exibirRetornoDocumento(const TRetornoManager& r, const std::string& rotulo) {
  const std::string& s = r.situacao;
  const std::string& forma = r.descricaoFormaEmissao;
  std::string verde = rotulo + ": " + r.numero_documento + " : " + r.descricaoRetorno;
  std::string codigo = rotulo + ": " + r.numero_documento + " : Código " + core::Trim(r.codigoRetorno) + "  " +
                       r.descricaoRetorno;
  bool contingencia = forma == "FS-DA" || forma == "DPEC" || forma == "SCAN" || forma == "EPEC";
  if ((s == "P" && contingencia) || s == "C" || s == "A")
    exibirLog(verde, ui::clGreen);
  else if (s == "P" || s == "D" || s == "G")
    exibirLog(codigo, ui::clRed);
  else
    exibirLog(codigo, ui::clBlack);
}

// --- buttons ---------------------------------------------------------------------------------

void TF_eDoc::habilitarBotoes(bool habilitar, bool manterExtras) {
  for (ui::TControl* b : {btnEnvia, btnResolve, btnCancela, btnImprime, btnPreview, btnReenvia, btnExporta,
                          btnInutiliza, btnEncerra, btnAtualizaStatus, btnObservacoes, btnDocumentos,
                          btnTermoCompromisso, btnObservacoesCompraGado, btnComprovante})
    b->SetEnabled(habilitar);
  // Runs after the general loop and overrides it, so these five stay enabled even when habilitar
  // is false.
  if (manterExtras)
    for (ui::TControl* b : {btnObservacoes, btnObservacoesCompraGado, btnDocumentos, btnTermoCompromisso,
                            btnComprovante})
      b->SetEnabled(true);
}

void TF_eDoc::exibirFalhaComunicacao(bool visivel, const std::string& texto) {
  // Up to 99 characters are shown large and bold; from 100 on, the small plain font leaves room
  // for the text.
  if (core::Length(texto) > 99) {
    MemoMensagemFalhaComunicacao->SetText(texto);
    MemoMensagemFalhaComunicacao->Font.Size = 8;
    MemoMensagemFalhaComunicacao->Font.Style = 0;
  } else {
    // The two leading line breaks push a short message down from the top of the memo.
    MemoMensagemFalhaComunicacao->SetText("\r\n\r\n" + texto);
    MemoMensagemFalhaComunicacao->Font.Size = 12;
    MemoMensagemFalhaComunicacao->Font.Style = ui::fsBold;
  }
  pnlStatusComunicacaoManager->SetVisible(visivel);
  // While the failure panel is visible, all operation buttons are off except the extras; hiding it
  // turns everything on again.
  habilitarBotoes(!visivel, visivel);
  GroupBoxProgresso->SetVisible(!visivel);
  GroupBoxEdoc->SetVisible(!visivel);
}

// --- selection --------------------------------------------------------------------------------

void TF_eDoc::MarcaVisao(db::TQuery& q, ui::TcxGridDBTableView& visao, const std::string& campoChave,
                         const std::string& colunaChave, int valor, bool reabre) {
  // Shared by marking and inverting: valor 1 or 0 is stored as given, and a negative valor flips
  // each row's SEL. Reopening first rereads the rows, which discards the position in the query.
  if (reabre) {
    q.Close();
    q.Open();
  }
  q.First();
  // Groups are expanded before the rows are counted, so that rows inside collapsed groups are
  // reached as well.
  visao.Expand(true);
  ui::TcxGridColumn* coluna = visao.GetColumnByFieldName(colunaChave);
  int linhas = visao.ViewRowCount();
  for (int i = 0; i < linhas; ++i) {
    std::string chave = visao.DisplayText(i, *coluna);
    // The loop follows the view, not the query, so records the view does not list keep their mark.
    // A row whose displayed key finds no record is skipped rather than changing whichever record
    // is current.
    if (!q.Locate(campoChave, core::Variant(chave))) continue;
    q.Edit();
    int v = valor;
    if (valor < 0) v = q.FieldByName("SEL").AsInteger() == 1 ? 0 : 1;
    q.FieldByName("SEL").SetAsInteger(v);
    q.Post();
  }
}

void TF_eDoc::InverteVisao(db::TQuery& q, ui::TcxGridDBTableView& visao, const std::string& campoChave,
                           const std::string& colunaChave) {
  // -1 asks for the flip, and false avoids the reopen because inversion needs the marks as they
  // stand.
  MarcaVisao(q, visao, campoChave, colunaChave, -1, false);
}

void TF_eDoc::marcarOrdemCompra(int valor) {
  MarcaVisao(Q_OrdemCompra, *DBTVOrdemCompra, "NUMERO_DOCUMENTO", "NUMERO_DOCUMENTO", valor, true);
}
void TF_eDoc::marcarCTe(int valor) {
  MarcaVisao(Q_Cte, *cxGridDBTCTeAvulso, "NUMERO_DOCUMENTO", "NUMERO_DOCUMENTO", valor, true);
}
void TF_eDoc::marcarViagem(int valor) {
  MarcaVisao(Q_Viagem, *cxGridDBTViagem, "NUMERO_DOCUMENTO", "NUMERO_DOCUMENTO", valor, true);
}

void TF_eDoc::marcarRomaneio(int valor) {
  Q_Romaneio.DisableControls();
  // Restores the controls on every exit, including an exception while reopening or posting.
  core::ScopeGuard religa([this] { Q_Romaneio.EnableControls(); });
  Q_Romaneio.Close();
  Q_Romaneio.Open();
  Q_Romaneio.First();
  DBTVRomaneio->Expand(true);
  bool apenas50 = false;
  // The question appears only when marking more than 50 rows; clearing always covers the whole
  // view.
  if (valor == 1 && DBTVRomaneio->ViewRowCount() > 50)
    apenas50 = ui::Application()->MessageBox("Deseja selecionar apenas as 50 primeiras NFe´s ?", "Atenção",
                                             ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES;
  if (apenas50) {
    // Earlier marks are cleared across the entire query first, otherwise rows beyond the fiftieth
    // could stay selected.
    for (Q_Romaneio.First(); !Q_Romaneio.Eof(); Q_Romaneio.Next()) {
      Q_Romaneio.Edit();
      Q_Romaneio.FieldByName("SEL").SetAsInteger(0);
      Q_Romaneio.Post();
    }
  }
  ui::TcxGridColumn* coluna = DBTVRomaneio->GetColumnByFieldName("ID_NOTA_FISCAL");
  int linhas = DBTVRomaneio->ViewRowCount();
  // With 120 rows and a Yes, linhas becomes 50 and rows 0 to 49 in the view's order are marked.
  // With a No, all 120 are.
  if (apenas50 && linhas > 50) linhas = 50;
  for (int i = 0; i < linhas; ++i) {
    std::string id = DBTVRomaneio->DisplayText(i, *coluna);
    if (!Q_Romaneio.Locate("ID_NOTA_FISCAL", core::Variant(id))) continue;
    Q_Romaneio.Edit();
    Q_Romaneio.FieldByName("SEL").SetAsInteger(valor);
    Q_Romaneio.Post();
  }
}

void TF_eDoc::inverterOrdemCompra() {
  InverteVisao(Q_OrdemCompra, *DBTVOrdemCompra, "NUMERO_DOCUMENTO", "NUMERO_DOCUMENTO");
}
void TF_eDoc::inverterRomaneio() { InverteVisao(Q_Romaneio, *DBTVRomaneio, "ID_NOTA_FISCAL", "ID_NOTA_FISCAL"); }
void TF_eDoc::inverterViagem() {
  InverteVisao(Q_Viagem, *cxGridDBTViagem, "NUMERO_DOCUMENTO", "NUMERO_DOCUMENTO");
}
void TF_eDoc::inverterCTe() {
  InverteVisao(Q_Cte, *cxGridDBTCTeAvulso, "NUMERO_DOCUMENTO", "NUMERO_DOCUMENTO");
}

void TF_eDoc::b_SelecionarTodosClick(ui::TObject*) {
  // Goes by the active page, whereas selecionarNFe() goes by which tab is visible. A page not
  // listed here does nothing.
  ui::TTabSheet* a = PageControl1->ActivePage();
  if (a == TabSheetOrdemCompra) marcarOrdemCompra(1);
  else if (a == TabSheetRomaneio) marcarRomaneio(1);
  else if (a == TabSheetViagem) marcarViagem(1);
  else if (a == TabSheetCTe) marcarCTe(1);
  else if (a == TabSheetMDFe) PassoIndisponivel("marcarMDFe");
}

void TF_eDoc::b_DesmarcarTodosClick(ui::TObject*) {
  ui::TTabSheet* a = PageControl1->ActivePage();
  if (a == TabSheetOrdemCompra) marcarOrdemCompra(0);
  else if (a == TabSheetRomaneio) marcarRomaneio(0);
  else if (a == TabSheetViagem) marcarViagem(0);
  else if (a == TabSheetCTe) marcarCTe(0);
  else if (a == TabSheetMDFe) PassoIndisponivel("marcarMDFe");
}

void TF_eDoc::b_InverterSelecaoClick(ui::TObject*) {
  ui::TTabSheet* a = PageControl1->ActivePage();
  if (a == TabSheetOrdemCompra) inverterOrdemCompra();
  else if (a == TabSheetRomaneio) inverterRomaneio();
  else if (a == TabSheetViagem) inverterViagem();
  else if (a == TabSheetCTe) inverterCTe();
  else if (a == TabSheetMDFe) PassoIndisponivel("inverterMDFe");
}

// Rebuilds the invoice selection from the first visible tab in the order tested below. Invoice
// pages contribute their current row, purchase orders and romaneios their marked rows. With none
// of these tabs visible the lists stay empty. The returned reference is a member query, so a later
// call closes and reopens what an earlier caller holds.
db::TQuery& TF_eDoc::selecionarNFe() {
  // Both lists are emptied first, so keys from the previous selection cannot leak into this one.
  LimpaClausulaIn(1);
  LimpaClausulaIn(10);
  auto marcados = [](ui::TcxGridDBTableView& visao, const std::function<void(int registro)>& fn) {
    ui::TcxGridColumn* sel = visao.GetColumnByFieldName("SEL");
    int linhas = visao.ViewRowCount();
    for (int i = 0; i < linhas; ++i)
      if (visao.DisplayText(i, *sel) == "1") fn(visao.RecordOfRow(i));
  };
  if (TabSheetNFe->TabVisible) {
    if (!Q_NFe.IsEmpty()) InsereClausulaIn(1, Q_NFe.FieldByName("ID_NOTA_FISCAL").Value());
  } else if (TabSheetNFSe->TabVisible) {
    if (!Q_NFSe.IsEmpty()) {
      InsereClausulaIn(1, Q_NFSe.FieldByName("ID_NOTA_FISCAL").Value());
      const core::Variant titulo = Q_NFSe.FieldByName("SEQUENCIAL_TITULO_RECEBER").Value();
      // List 10 receives a title only when the service invoice has one; the invoice key goes into
      // list 1 either way.
      if (!titulo.IsNull()) InsereClausulaIn(10, titulo);
    }
  } else if (TabSheetOrdemCompra->TabVisible) {
    marcados(*DBTVOrdemCompra, [this](int registro) {
      InsereClausulaIn(1, DBTVOrdemCompra->Data()->Value(registro, "ID_NOTA_FISCAL"));
    });
  } else if (TabSheetRomaneio->TabVisible) {
    // The counter restarts with each romaneio selection, and other pages leave it untouched.
    V_QtdeReentradaSelecionado = 0;
    marcados(*DBTVRomaneio, [this](int registro) {
      InsereClausulaIn(1, DBTVRomaneio->Data()->Value(registro, "ID_NOTA_FISCAL"));
      if (DBTVRomaneio->Data()->DisplayText(registro, "REENTREGA") == "Sim") ++V_QtdeReentradaSelecionado;
    });
  }
  // Closing first forces the query to run again with the lists just filled.
  Q_NFeSelecionada.Close();
  Q_NFeSelecionada.Open();
  return Q_NFeSelecionada;
}

// Walks from the current row, so the cursor must be at the first row, as it is after
// selecionarNFe(); it is left at the end. Every refused number is gathered before the single
// message, for example "101,105".
void TF_eDoc::verificaSelecaoAutorizada(db::TDataSet& selecao) {
  std::string recusadas;
  bool algum = false;
  for (; !selecao.Eof(); selecao.Next()) {
    algum = true;
    std::string s = Texto(selecao, "SITUACAO");
    const db::TField& forma = selecao.FieldByName("FORMA_EMISSAO");
    // "D" or "P" passes unless FORMA_EMISSAO is exactly 1; a null form passes too. Thus "P" with
    // form 1 is refused, and "P" with form 2 is accepted.
    bool contingencia = (s == "D" || s == "P") && !(!forma.IsNull() && forma.AsInteger() == 1);
    if (s != "A" && !contingencia) {
      if (!recusadas.empty()) recusadas += ",";
      recusadas += Texto(selecao, "NUMERO_DOCUMENTO");
    }
  }
  if (!recusadas.empty()) {
    Aviso("Não é permitido a impressão dos Documentos da(s) nota(s) " + recusadas +
          " pois somente é permitido a impressão de Documentos de notas fiscais Autorizadas ou Emitidas em "
          "Contingência! ");
    core::Abort();
  }
  if (!algum) {
    Aviso("Atenção! Selecione uma nota para prosseguir! ");
    core::Abort();
  }
}

// --- dispatch facades ---------------------------------------------------------------------------

void TF_eDoc::enviarFacade() {
  const TTipoDocumento& tipo = tipoDaAba("enviarMDFe", "enviarNFSe");
  // tipo.selecionar is a pointer to a member function, called on this manager; the selection is
  // therefore rebuilt on every click before sending starts.
  enviarDocumentos(tipo, (this->*tipo.selecionar)());
}

void TF_eDoc::resolverFacade() {
  const TTipoDocumento& tipo = tipoDaAba("resolverMDFe", "resolverNFSe");
  resolverDocumentos(tipo, (this->*tipo.selecionar)());
}

void TF_eDoc::consultarFacade(const std::string& chave, TRetornoManager& retorno, double id) {
  consultarDocumento(tipoDaAba("consultarMDFe", nullptr), chave, id, retorno);
}

void TF_eDoc::atualizarStatusFacade() {
  if (Pais5860()) return;
  try {
    if (abaMDFeVisivel()) PassoIndisponivel("atualizarStatusMDFe");
    if (abaCTeVisivel())
      atualizarStatusCTe();
    else if (abaNFSeVisivel())
      validarStatusNFSe();  // NFS-e: fixed, no request
    else
      atualizarStatusNFe();
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    exibirErroLog(e.what());
  }
}

void TF_eDoc::dadosCancelamento(const std::string& justificativa, const std::string& motivo, int reimprime,
                                int id_recepcao_produto, int sequencial_pedido_destino, bool cancelamento_nota) {
  // Fills the object that DadosCancelamento() hands out by reference. All six values are
  // overwritten together, so none of them survives from an earlier cancellation.
  TDadosCancelamento& d = DadosCancelamento();
  d.justificativa = justificativa;
  d.motivo = motivo;
  d.reimprime = reimprime;
  d.id_recepcao_produto = id_recepcao_produto;
  d.sequencial_pedido_destino = sequencial_pedido_destino;
  d.cancelamento_nota = cancelamento_nota;
}

void TF_eDoc::inutilizarFacade() {
  if (abaMDFeVisivel()) {
    Aviso("Falta Desenvolver!");
    return;
  }
  if (abaCTeVisivel()) {
    auto janela = ui::CreateOwned<TF_Inutilizacao_CTe>(this);
    janela->ShowModal();
    return;
  }
  auto janela = ui::CreateOwned<TF_Inutilizacao_eDoc>(this);
  // The kind is 1 for service invoices and 0 otherwise. It has to be set before ShowModal, which
  // does not return until the window closes.
  TF_Inutilizacao_eDoc::setarTipoInutilizacao(abaNFSeVisivel() ? 1 : 0);
  janela->ShowModal();
}

// --- button handlers -----------------------------------------------------------------------------

void TF_eDoc::btnCancelaClick(ui::TObject*) {
  // Billing dates are validated only when the parameter is 1, and before the control check;
  // cancellation starts only after both.
  if (vParametroDataFaturamento == 1) validarDatasFaturamento();
  if (FSemControle) {
    Aviso("Atenção! \"Não poder ser efetuado o Cancelamento do Documento Fiscal\"! Processo sem Controle.");
    core::Abort();
  }
  cancelarFacade();
}

void TF_eDoc::btnExportaClick(ui::TObject*) { exportarXmlFacade(); }
void TF_eDoc::btnInutilizaClick(ui::TObject*) {
  // Clears the log before the window opens, so that what follows is not mixed with earlier
  // operations.
  RichProgresso->Clear();
  inutilizarFacade();
}
void TF_eDoc::btnImprimeClick(ui::TObject*) { imprimeFacade(); }
void TF_eDoc::btnPreviewClick(ui::TObject*) { previewFacade(); }
void TF_eDoc::btnAtualizaStatusClick(ui::TObject*) { atualizarStatusFacade(); }
void TF_eDoc::btnObservacoesCompraGadoClick(ui::TObject*) { observacoes(); }

void TF_eDoc::BtnCertificadosClick(ui::TObject*) {
  db::TQuery& selecao = selecionarNFe();
  // Aborts on an empty or refused selection, so no window opens unless every selected invoice
  // qualifies. It also leaves the cursor at the end, which is why the loop below begins with
  // First().
  verificaSelecaoAutorizada(selecao);
  // Each window prints the selected row's own invoice.
  for (selecao.First(); !selecao.Eof(); selecao.Next())
    ServicosCertificados().ExibirParametrosImpressao(selecao.FieldByName("CODIGO_EMPRESA").AsInteger(),
                                                     selecao.FieldByName("SEQUENCIAL_NOTA").AsFloat(),
                                                     selecao.FieldByName("NUMERO_DOCUMENTO").AsFloat());
}

}  // namespace nf::edoc
