// The cancellation dialog: its definition, the panels the motive opens, the
// checks of the reception and the destination order, the transfers it drives
// and the hand-over to the manager.
#include "edoc/eDocCancelamento.h"

#include <set>

#include "edoc/Aviso.h"
#include "edoc/ExportacaoProdutosExpedidos.h"
#include "edoc/eDoc.h"
#include "forms/PesquisaGlobal5.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Owned.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Globals.h"
#include "runtime/Library.h"

namespace nf::edoc {

// Runs the dialog that collects why the selected invoices are being cancelled and, when a sale
// will be billed again, moves the shipped boxes to another order. FormShow counts the documents
// with reader items and, together with the company parameters, picks between two ways of working:
// edits for one document, or a grid over the manager's own Q_NFeSelecionada for several.
// configurarPorMotivo runs before configurarTransferencia, which reads the panel visibility the
// former leaves behind. Transfers are remembered in transferidos_ so that closing unconfirmed can
// undo them. SpeedButton3Click makes the closing checks, lifts the filter and gives the result to
// F_eDoc->dadosCancelamento before it closes the form.
TF_eDocCancelamento* F_eDocCancelamento = nullptr;

namespace {

using consulta::Prepara;
using consulta::Numero;

void Informa(const std::string& texto) { ui::MessageDlg(texto, ui::TMsgDlgType::mtInformation, ui::mbOK); }

// The edit's whole number; 0 when it is not one.
int NumeroDoTexto(const std::string& texto) {
  std::string t = core::Trim(texto);
  // Nine digits at most, so the largest value, 999999999, fits an int and std::stoi cannot fail on
  // range. A ten-digit number gives 0 just as "12a" or "-5" does, and the checks take 0 as nothing
  // informed.
  if (t.empty() || t.size() > 9) return 0;
  for (char c : t)
    if (c < '0' || c > '9') return 0;
  return std::stoi(t);
}

// What the user typed in the memo (its lines, without a final line break).
std::string TextoDigitado(const ui::TMemo& memo) {
  std::string t = memo.Text();
  // Takes off a single trailing break: "abc\r\n" becomes "abc". Breaks between lines stay and go
  // to the manager with the text.
  if (t.size() >= 2 && t.compare(t.size() - 2, 2, "\r\n") == 0) t.resize(t.size() - 2);
  return t;
}

// Ends open on purpose: both places that show it append the quoted name of the control to click.
const char* const kRestaramItens =
    "Não é possível prosseguir com o Cancelamento porque restaram itens da expedição pra serem transferidos para o "
    "Pedido de Destino! Por favor, clique novamente em ";

// The destination's load list and shipped boxes (ValidaPedidoDestino, ValidaPedido).
const char* const kSqlPedidoDestino =
    "SELECT (SELECT COUNT(*)\n"
    "          FROM KORVA_VEN.PEDIDO P, KORVA_VEN.ROMANEIO R\n"
    "         WHERE R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
    "           AND P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
    "           AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "           AND P.SITUACAO = 'A') TOTAL,\n"
    "       (SELECT NVL(MAX(R.EXPEDIDO), 0)\n"
    "          FROM KORVA_VEN.PEDIDO P, KORVA_VEN.ROMANEIO R\n"
    "         WHERE R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
    "           AND P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
    "           AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "           AND P.SITUACAO = 'A') EXPEDIDO,\n"
    "       (SELECT COUNT(*)\n"
    "          FROM KORVA_VEN.PEDIDO P, KORVA_VEN.PEDIDO O, KORVA_VEN.ITEM_PEDIDO I,\n"
    "               KORVA_VEN.ITEM_PEDIDO_LOTE L\n"
    "         WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
    "           AND O.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
    "           AND O.SEQUENCIAL_PEDIDO <> P.SEQUENCIAL_PEDIDO\n"
    "           AND I.SEQUENCIAL_PEDIDO = O.SEQUENCIAL_PEDIDO\n"
    "           AND L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO) EXPEDIDO_PEDIDO,\n"
    "       (SELECT COUNT(*)\n"
    "          FROM KORVA_VEN.ITEM_PEDIDO I, KORVA_VEN.ITEM_PEDIDO_LOTE L\n"
    "         WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
    "           AND L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO) EXPEDIDO_PEDIDO_ATUAL\n"
    "  FROM DUAL";

// The members stand in the order of the columns of kSqlPedidoDestino; LerSituacaoPedido fills them
// by position, so a member moved here must be moved there too.
struct SituacaoPedido {
  int64_t total = 0, expedido = 0, expedidoPedido = 0, expedidoPedidoAtual = 0;
};

// Reads the four figures in one round trip. total counts the order when it is of the company, in
// situation 'A' and on a load list; expedido is that list's shipped flag. expedidoPedido counts
// the lots of the other orders on the same load list, expedidoPedidoAtual the lots of the order
// itself, and these two look at neither company nor situation. Selecting from DUAL yields exactly
// one row, so an unknown order comes back as zeros and not as an empty result.
SituacaoPedido LerSituacaoPedido(double pedido, const core::Variant& empresa) {
  db::TQuery q;
  Prepara(q, "Q_ValidaPedidoDestino", kSqlPedidoDestino);
  q.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(pedido);
  q.ParamByName("CODIGO_EMPRESA").SetValue(empresa);
  q.Open();
  auto n = [&q](const char* c) { return q.FieldByName(c).IsNull() ? 0 : q.FieldByName(c).AsInteger(); };
  return {n("TOTAL"), n("EXPEDIDO"), n("EXPEDIDO_PEDIDO"), n("EXPEDIDO_PEDIDO_ATUAL")};
}


}  // namespace

// --- definition ------------------------------------------------------------------------------------

TF_eDocCancelamento::TF_eDocCancelamento(ui::TComponent* owner) : TF_Single_Form5(owner) {
  Name = "F_eDocCancelamento";
  SetCaption("Cancelamento");
  B_Sair->SetCaption("&OK");
  B_Sair->Hint = "Confirma os dados";
  SpeedButton3 = NewToolButton(*this, *ToolBar1, "SpeedButton3", "&Sair", "Fecha a tela");

  // The form owns the panel whatever its parent is; pai only decides where it is shown, which lets
  // pnlRealizouTransferencia sit inside pnlPedidoDestino.
  auto painel = [this](ui::TWinControl* pai, const char* nome, const char* legenda) {
    auto* p = ui::Place<ui::TPanel>(*this, pai, nome);
    p->SetCaption(legenda);
    return p;
  };
  grpJustificativa = ui::Place<ui::TGroupBox>(*this, this, "grpJustificativa");
  grpJustificativa->SetCaption("Justificativa");
  MemoJustificativaCancelamento = ui::Place<ui::TMemo>(*this, grpJustificativa, "MemoJustificativaCancelamento");

  pnlMotivoCancelamento = painel(this, "pnlMotivoCancelamento", "Motivo");
  rdbDesistenciaVenda = ui::Place<ui::TRadioButton>(*this, pnlMotivoCancelamento, "rdbDesistenciaVenda");
  rdbDesistenciaVenda->SetCaption("Desistência da Venda");
  rdbNovoFaturamento = ui::Place<ui::TRadioButton>(*this, pnlMotivoCancelamento, "rdbNovoFaturamento");
  rdbNovoFaturamento->SetCaption("Novo Faturamento");

  pnlRecepcaoFisica = painel(this, "pnlRecepcaoFisica", "Recepção Física");
  edtRecepcaoFisica = ui::Place<ui::TEdit>(*this, pnlRecepcaoFisica, "edtRecepcaoFisica");
  spBtnPesquisaRecepFisica = ui::Place<ui::TSpeedButton>(*this, pnlRecepcaoFisica, "spBtnPesquisaRecepFisica");

  pnlPedidoDestino = painel(this, "pnlPedidoDestino", "Pedido Destino");
  edtPedidoDestino = ui::Place<ui::TEdit>(*this, pnlPedidoDestino, "edtPedidoDestino");
  spBtnPesquisaPedidoDestino = ui::Place<ui::TSpeedButton>(*this, pnlPedidoDestino, "spBtnPesquisaPedidoDestino");
  btnTranferenciaExpedicao = ui::Place<ui::TSpeedButton>(*this, pnlPedidoDestino, "btnTranferenciaExpedicao");
  btnTranferenciaExpedicao->SetCaption("Transferir Expedição");
  btnTranferenciaExpedicao->Hint = "Transferir Expedição do Pedido Origem para o Pedido Destino";
  pnlRealizouTransferencia = painel(pnlPedidoDestino, "pnlRealizouTransferencia", "");
  ckbRealizaTransferencia = ui::Place<ui::TCheckBox>(*this, pnlRealizouTransferencia, "ckbRealizaTransferencia");
  ckbRealizaTransferencia->SetCaption("Realizou Transferência dos Produtos Expedidos");

  pnlDocumentosItensLeitor = painel(this, "pnlDocumentosItensLeitor", "");
  grpBoxVariasNotasSelecionadas =
      ui::Place<ui::TGroupBox>(*this, pnlDocumentosItensLeitor, "grpBoxVariasNotasSelecionadas");
  grpBoxVariasNotasSelecionadas->SetCaption(" Documentos com Leitor ");
  cxGrid2 = ui::Place<ui::TcxGrid>(*this, grpBoxVariasNotasSelecionadas, "cxGrid2");
  // The view has no parent control; it reaches the screen by being the grid's ActiveView.
  cxGrid2Level1NotasFat = ui::Place<ui::TcxGridDBTableView>(*this, nullptr, "cxGrid2Level1NotasFat");
  cxGrid2->ActiveView = cxGrid2Level1NotasFat;
  cxGrid2Level1NotasFatDocumento =
      cxGrid2Level1NotasFat->CreateColumn("cxGrid2Level1NotasFatDocumento", "NUMERO_DOCUMENTO", "Documento");
  cxGrid2Level1NotasFatRecepcaoFisica = cxGrid2Level1NotasFat->CreateColumn(
      "cxGrid2Level1NotasFatRecepcaoFisica", "ID_RECEPCAO_PRODUTO", "Recepção Física");
  cxGrid2Level1NotasFatPedidoDestino = cxGrid2Level1NotasFat->CreateColumn(
      "cxGrid2Level1NotasFatPedidoDestino", "SEQUENCIAL_PEDIDO_DESTINO", "Pedido Destino");
  cxGrid2Level1NotasFatTransferenciaExpedicao = cxGrid2Level1NotasFat->CreateColumn(
      "cxGrid2Level1NotasFatTransferenciaExpedicao", "FINALIZADA_TRANFERENCIA_PEDIDO", "Transferência Expedição");
  cxGrid2Level1NotasFatTransferenciaExpedicao->IsCheck = true;
  // Bound to no field: the column carries the transfer button, and the outcome is shown by the
  // FINALIZADA_TRANFERENCIA_PEDIDO column beside it.
  cxGrid2Level1NotasFatbotaoTranferenciaExpedicao = cxGrid2Level1NotasFat->CreateColumn(
      "cxGrid2Level1NotasFatbotaoTranferenciaExpedicao", "", "");

  dtsDocumentosComLeitor.Name = "dtsDocumentosComLeitor";
  // The rows belong to the manager, so without F_eDoc the dialog can still be built, with an
  // unbound grid. Selecao throws in that state.
  if (F_eDoc) {
    dtsDocumentosComLeitor.SetDataSet(&F_eDoc->Q_NFeSelecionada);
    cxGrid2Level1NotasFat->SetDataSource(&dtsDocumentosComLeitor);
  }

  // The two buttons are crossed with the handler names: B_Sair carries the OK caption and runs
  // SpeedButton3Click, which confirms, while SpeedButton3 is the way out and runs B_SairClick.
  // Follow this wiring, not the names, when changing either handler.
  B_Sair->OnClick = [this](ui::TObject* s) { SpeedButton3Click(s); };
  SpeedButton3->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
  OnClose = [this](ui::TObject* s, ui::TCloseAction& a) { FormClose(s, a); };
  rdbDesistenciaVenda->OnClick = [this](ui::TObject* s) { rdbDesistenciaVendaClick(s); };
  rdbNovoFaturamento->OnClick = [this](ui::TObject* s) { rdbNovoFaturamentoClick(s); };
  edtRecepcaoFisica->OnExit = [this](ui::TObject* s) { edtRecepcaoFisicaExit(s); };
  edtRecepcaoFisica->OnKeyDown = [this](ui::TObject* s, uint16_t& k, ui::TShiftState sh) {
    edtRecepcaoFisicaKeyDown(s, k, sh);
  };
  edtPedidoDestino->OnExit = [this](ui::TObject* s) { edtPedidoDestinoExit(s); };
  edtPedidoDestino->OnKeyDown = [this](ui::TObject* s, uint16_t& k, ui::TShiftState sh) {
    edtPedidoDestinoKeyDown(s, k, sh);
  };
  spBtnPesquisaRecepFisica->OnClick = [this](ui::TObject* s) { spBtnPesquisaRecepFisicaClick(s); };
  spBtnPesquisaPedidoDestino->OnClick = [this](ui::TObject* s) { spBtnPesquisaPedidoDestinoClick(s); };
  btnTranferenciaExpedicao->OnClick = [this](ui::TObject* s) { btnTranferenciaExpedicaoClick(s); };
  // Assigned after the data set is attached above, so that attaching cannot reach the reception
  // check while the form is still being built.
  dtsDocumentosComLeitor.OnDataChange = [this](db::TDataSource& d, db::TField* f) {
    dtsDocumentosComLeitorDataChange(d, f);
  };
}

// Takes the handler off before detaching, so a change signalled by the detaching itself does not
// start ValidarRecepcaoFisica on a form being destroyed. The data set is the manager's and is only
// let go here, not closed.
TF_eDocCancelamento::~TF_eDocCancelamento() {
  dtsDocumentosComLeitor.OnDataChange = nullptr;
  cxGrid2Level1NotasFat->SetDataSource(nullptr);
  dtsDocumentosComLeitor.SetDataSet(nullptr);
  // Cleared only when it points to this instance, so destroying one dialog does not drop the
  // pointer to another.
  if (F_eDocCancelamento == this) F_eDocCancelamento = nullptr;
}

// The one place that insists on the manager. Code that must also work without it, such as
// removerFiltro and desfazerTransferencias, tests F_eDoc before reaching this call, because
// closing the form would otherwise end in the exception.
db::TQuery& TF_eDocCancelamento::Selecao() const {
  if (!F_eDoc) throw core::EInternalError("TF_eDocCancelamento sem o gerenciador F_eDoc");
  return F_eDoc->Q_NFeSelecionada;
}

void TF_eDocCancelamento::FormCreate(ui::TObject* Sender) {
  TF_Single_Form5::FormCreate(Sender);
  // While this is false, FormClose treats closing as giving up and takes the transferred boxes
  // back. SpeedButton3Click sets it after every check has passed.
  vConfirma = false;
}

void TF_eDocCancelamento::validaReimpressao(const std::string&) {}

void TF_eDocCancelamento::validaJustificativa(const std::string& justificativa) {
  if (core::Length(justificativa) < 15) {
    ui::MessageDlg("A justificativa deve conter mais de 15 caracteres!", ui::TMsgDlgType::mtError, ui::mbOK);
    // Abort unwinds the calling click handler as well, so nothing after the check runs: no filter
    // is lifted and no data reaches the manager.
    core::Abort();
  }
}

// --- opening and the motive -------------------------------------------------------------------------

void TF_eDocCancelamento::FormShow(ui::TObject* Sender) {
  TF_Single_Form5::FormShow(Sender);
  // 0 means no destination accepted yet, so the first order typed has no earlier one to take boxes
  // back from.
  oldPedido = 0;
  newPedido = 0;
  edtRecepcaoFisica->Clear();
  edtPedidoDestino->Clear();
  ckbRealizaTransferencia->SetChecked(false);
  db::TQuery& sel = Selecao();
  vExistePedidoItensLeitor = false;
  vQtdNfeSelecComLeitor = 0;
  if (sel.Active()) {
    // Walking and posting rows can raise data-change events; the flag keeps
    // dtsDocumentosComLeitorDataChange from checking receptions meanwhile. The guard lowers it
    // when the block ends, also when a row fails to post.
    validando_ = true;
    core::ScopeGuard fim([this] { validando_ = false; });
    for (sel.First(); !sel.Eof(); sel.Next())
      if (Numero(sel, "QTD_ITENS_LEITOR") > 0) vExistePedidoItensLeitor = true;
    // Drops the reception and destination left in the rows by an earlier opening, then counts the
    // rows with reader items. That count chooses between the single edits (1) and the grid (2 or
    // more).
    for (sel.First(); !sel.Eof(); sel.Next()) {
      sel.Edit();
      sel.FieldByName("ID_RECEPCAO_PRODUTO").Clear();
      sel.FieldByName("SEQUENCIAL_PEDIDO_DESTINO").Clear();
      sel.Post();
      if (Numero(sel, "QTD_ITENS_LEITOR") > 0) ++vQtdNfeSelecComLeitor;
    }
    sel.First();
  }
  for (ui::TControl* p : {pnlRecepcaoFisica, pnlPedidoDestino, pnlMotivoCancelamento, pnlDocumentosItensLeitor})
    p->SetVisible(false);
  vVariosDocumentosComLeitor = false;
  vNotaFaturamento = false;
  if (sel.Active()) {
    db::TQuery parametros;
    Prepara(parametros, "Q_ParametrosCancelamento",
            "SELECT NVL(EXIGE_RECEPCAO_CANCELAMENTO, 0) EXIGE_RECEPCAO_CANCELAMENTO,\n"
            "       NVL(REALIZA_RECEPCAO_AUTO, 0) REALIZA_RECEPCAO_AUTO\n"
            "  FROM KORVA_VEN.PARAMETROS\n"
            " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
    // The first row's company stands for the whole selection. An empty selection binds null, which
    // matches no row in SQL, and the two flags below then end up false.
    parametros.ParamByName("CODIGO_EMPRESA").SetValue(sel.IsEmpty() ? core::Variant::Null()
                                                                    : sel.FieldByName("CODIGO_EMPRESA").Value());
    parametros.Open();
    vNotaFaturamento = F_eDoc->abaRomaneioVisivel();
    vExigeRecepcaoFisicaDesistencia =
        !parametros.IsEmpty() && parametros.FieldByName("EXIGE_RECEPCAO_CANCELAMENTO").AsInteger() == 1;
    vRecepcaoAutomatica = !parametros.IsEmpty() && parametros.FieldByName("REALIZA_RECEPCAO_AUTO").AsInteger() == 1;
    if (vNotaFaturamento) {
      // What counts is the number of documents with reader items, not the size of the selection.
      // With three invoices of which one has such items, the single edits are used; with two,
      // vQtdNfeSelecComLeitor is 2 and the grid takes over.
      const bool umComLeitor = vExistePedidoItensLeitor && vQtdNfeSelecComLeitor == 1;
      const bool recepcao = vExigeRecepcaoFisicaDesistencia && umComLeitor;
      pnlRecepcaoFisica->SetVisible(recepcao);
      pnlRecepcaoFisica->SetEnabled(recepcao);
      edtRecepcaoFisica->SetEnabled(recepcao);
      spBtnPesquisaRecepFisica->SetEnabled(edtRecepcaoFisica->Enabled());
      pnlPedidoDestino->SetVisible(umComLeitor);
      pnlMotivoCancelamento->SetVisible(vExistePedidoItensLeitor);
      pnlDocumentosItensLeitor->SetVisible(vExigeRecepcaoFisicaDesistencia && vQtdNfeSelecComLeitor > 1);
      // Kept from here on as the answer to where a number is read: the reception and destination
      // checks take it from the current row when this is true and from the edit otherwise. The
      // motive handlers do not update it.
      vVariosDocumentosComLeitor = pnlDocumentosItensLeitor->Visible();
    }
  }
  configurarPorMotivo();
  // Set after the counting, so that the grid, the closing checks and the undo walk just the
  // documents with reader items. It sits on the manager's own query and has to be lifted with
  // removerFiltro before the manager uses the selection again.
  sel.SetFilter("qtd_itens_leitor >= 1");
  sel.SetFiltered(true);
  configurarTransferencia();
}

// Adapts the panels to the motive. It starts by closing all four controls, so each branch opens
// just what its motive needs and nothing stays enabled from the motive chosen before. For
// documents without a billing note or without reader items it stops there.
void TF_eDocCancelamento::configurarPorMotivo() {
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{edtRecepcaoFisica, edtPedidoDestino,
                                                              spBtnPesquisaRecepFisica, spBtnPesquisaPedidoDestino})
    c->SetEnabled(false);
  if (!vNotaFaturamento || !vExistePedidoItensLeitor) return;
  const bool desistencia = rdbDesistenciaVenda->Checked();
  const bool novo = rdbNovoFaturamento->Checked();
  if (vQtdNfeSelecComLeitor == 1) {
    if (desistencia) {
      // The number of the other motive is wiped so that it cannot linger unseen. The boxes
      // themselves are not moved here; rdbDesistenciaVendaClick takes them back before calling
      // this.
      if (!edtPedidoDestino->Text().empty()) {
        edtPedidoDestino->Clear();
        ckbRealizaTransferencia->SetChecked(false);
      }
      pnlRecepcaoFisica->SetVisible(true);
      // The panel appears for a sale given up in either case, but its edit and search open only
      // when the company demands a reception.
      if (vExigeRecepcaoFisicaDesistencia) {
        edtRecepcaoFisica->SetEnabled(true);
        spBtnPesquisaRecepFisica->SetEnabled(true);
      }
    } else if (novo) {
      if (!edtRecepcaoFisica->Text().empty()) edtRecepcaoFisica->Clear();
      edtPedidoDestino->SetEnabled(true);
      spBtnPesquisaPedidoDestino->SetEnabled(true);
    }
    return;
  }
  // Reached with at least two documents with reader items, since there is at least one and the
  // count is not 1. A new billing therefore always asks for the grid, and a sale given up asks for
  // it when a reception is required or automatic.
  bool varios = false;
  if (desistencia)
    varios = vQtdNfeSelecComLeitor > 1 && (vExigeRecepcaoFisicaDesistencia || vRecepcaoAutomatica);
  else if (novo)
    varios = vQtdNfeSelecComLeitor > 1;
  pnlDocumentosItensLeitor->SetVisible(varios);
  cxGrid2Level1NotasFatRecepcaoFisica->Visible = desistencia;
  // With automatic reception the grid's reception search does nothing, as its handler returns on
  // this flag.
  vRecepcaoEditavelGrade = !vRecepcaoAutomatica;
  cxGrid2Level1NotasFatPedidoDestino->Visible = novo;
  // Has the last word over the value set from varios. With automatic reception the panel follows
  // the group box whatever the motive; with reception neither automatic nor required, just a new
  // billing shows it; with reception required and not automatic, the value from varios stands.
  if (vRecepcaoAutomatica)
    pnlDocumentosItensLeitor->SetVisible(grpBoxVariasNotasSelecionadas->Visible());
  else if (!vExigeRecepcaoFisicaDesistencia)
    pnlDocumentosItensLeitor->SetVisible(novo && grpBoxVariasNotasSelecionadas->Visible());
}

// The edit's transfer controls and the grid's transfer columns exclude each other, and both are
// hidden unless the motive is a new billing. verificarTransferenciaConcluida relies on this: a
// visible pnlRealizouTransferencia tells it that the check box holds the answer.
void TF_eDocCancelamento::configurarTransferencia() {
  const bool novo = rdbNovoFaturamento->Checked();
  const bool varios = pnlDocumentosItensLeitor->Visible();
  btnTranferenciaExpedicao->SetVisible(!varios && novo);
  pnlRealizouTransferencia->SetVisible(!varios && novo);
  cxGrid2Level1NotasFatTransferenciaExpedicao->Visible = varios && novo;
  cxGrid2Level1NotasFatbotaoTranferenciaExpedicao->Visible = varios && novo;
}

void TF_eDocCancelamento::rdbDesistenciaVendaClick(ui::TObject*) {
  if (!rdbDesistenciaVenda->Checked()) return;
  // Has to come before configurarPorMotivo: the undo of the single destination requires
  // edtPedidoDestino to be enabled, and configurarPorMotivo disables it. If the boxes cannot go
  // back, the motive returns to new billing, since they still sit in the destination order.
  if (!desfazerTransferencias()) {
    rdbNovoFaturamento->SetChecked(true);
    core::Abort();
  }
  configurarPorMotivo();
  configurarTransferencia();
}

void TF_eDocCancelamento::rdbNovoFaturamentoClick(ui::TObject*) {
  if (!rdbNovoFaturamento->Checked()) return;
  configurarPorMotivo();
  configurarTransferencia();
}

// --- reading the controls and handing over -------------------------------------------------------------

void TF_eDocCancelamento::lerControles() {
  // No motive chosen also reads as "N", so the confirmation tests the two radio buttons itself.
  // The number that does not belong to the motive is sent as 0 whatever its edit holds.
  vMotivoCancelamento = rdbDesistenciaVenda->Checked() ? "D" : "N";
  vRecepcaoFisica = rdbDesistenciaVenda->Checked() ? NumeroDoTexto(edtRecepcaoFisica->Text()) : 0;
  vPedidoDestino = rdbNovoFaturamento->Checked() ? NumeroDoTexto(edtPedidoDestino->Text()) : 0;
}

// May be called repeatedly: confirming and leaving both call it, and FormClose calls it again for
// a window closed by other means. It tests F_eDoc itself because Selecao would throw without the
// manager.
void TF_eDocCancelamento::removerFiltro() {
  if (!F_eDoc) return;
  db::TQuery& sel = F_eDoc->Q_NFeSelecionada;
  sel.SetFiltered(false);
  sel.SetFilter("");
}

// Tells whether all boxes have moved, from the check box for one document or from each row's
// FINALIZADA_TRANFERENCIA_PEDIDO for several. An unfinished row ends the walk at once and stays
// the current one, so the user finds it selected.
bool TF_eDocCancelamento::verificarTransferenciaConcluida() {
  if (pnlRealizouTransferencia->Visible()) return ckbRealizaTransferencia->Checked();
  // Only a new billing moves boxes: a sale given up has nothing to transfer.
  if (!pnlDocumentosItensLeitor->Visible() || !rdbNovoFaturamento->Checked()) return true;
  db::TQuery& sel = Selecao();
  validando_ = true;
  core::ScopeGuard fim([this] { validando_ = false; });
  for (sel.First(); !sel.Eof(); sel.Next())
    if (Numero(sel, "FINALIZADA_TRANFERENCIA_PEDIDO") != 1) return false;
  return true;
}

void TF_eDocCancelamento::SpeedButton3Click(ui::TObject*) {
  validaJustificativa(TextoDigitado(*MemoJustificativaCancelamento));
  // Motive, numbers and transfers are demanded for billing notes alone; for other documents the
  // justification is enough.
  if (vNotaFaturamento) {
    const bool desistencia = rdbDesistenciaVenda->Checked();
    const bool novo = rdbNovoFaturamento->Checked();
    if (!desistencia && !novo) {
      Aviso("ATENÇÃO! Informe o Motivo do Cancelamento. Por favor verifique!");
      core::Abort();
    }
    db::TQuery& sel = Selecao();
    if (pnlDocumentosItensLeitor->Visible()) {
      // Walks the filtered rows, so documents without reader items are asked for nothing. A
      // missing number returns with the cursor left on the row the message names. validando_ stays
      // down here, so row-change events from this walk are not held back from the reception check.
      for (sel.First(); !sel.Eof(); sel.Next()) {
        const std::string numero = sel.FieldByName("NUMERO_DOCUMENTO").AsString();
        if (desistencia && vExigeRecepcaoFisicaDesistencia && Numero(sel, "ID_RECEPCAO_PRODUTO") <= 0) {
          Aviso("ATENÇÃO!\rPara o motivo \"Desistência da Venda\" é obrigatório informar uma Recepção Física "
                "encerrada para Documento Nº " + numero + ",\r e a mesma se encontra sem preenchimento! Por favor, "
                "verifique!");
          return;
        }
        if (novo && Numero(sel, "SEQUENCIAL_PEDIDO_DESTINO") <= 0) {
          Aviso("ATENÇÃO!\rPara o motivo \"Novo Faturamento\" é obrigatório informar um Pedido de Destino para "
                "Documento Nº " + numero + ",\r e o mesmo se encontra sem preenchimento! Por favor, verifique!");
          return;
        }
      }
    } else {
      // A reception is asked for only when there are reader items and the company demands it,
      // whereas a new billing needs its destination order in any case.
      if (desistencia && vExistePedidoItensLeitor && vExigeRecepcaoFisicaDesistencia &&
          core::Trim(edtRecepcaoFisica->Text()).empty()) {
        Aviso("ATENÇÃO! Para o motivo \"Desistência da Venda\" é obrigatório informar uma Recepção Física encerrada "
              "e a mesma se encontra sem preenchimento! Por favor, verifique!");
        if (edtRecepcaoFisica->CanFocus()) edtRecepcaoFisica->SetFocus();
        core::Abort();
      }
      if (novo && core::Trim(edtPedidoDestino->Text()).empty()) {
        Aviso("ATENÇÃO! Para o motivo \"Novo Faturamento\" é obrigatório informar uma Pedido de Destino e o mesmo se "
              "encontra sem preenchimento! Por favor, verifique!");
        if (edtPedidoDestino->CanFocus()) edtPedidoDestino->SetFocus();
        core::Abort();
      }
    }
    // Comes after the tests for missing numbers, so the user hears about an absent destination
    // before hearing about boxes not yet transferred to it.
    if (!verificarTransferenciaConcluida()) {
      Aviso(std::string("ATENÇÃO!\r") + kRestaramItens + "\"Transferência Expedição.");
      return;
    }
  }
  // Lifted before the hand-over so that dadosCancelamento works on the whole selection, including
  // the documents without reader items.
  removerFiltro();
  const db::TQuery& vendas = F_eDoc->Q_ParametrosVendas;
  // The test for Active comes before IsEmpty and the field, so a parameter query that is not open
  // leaves imprime as it was.
  if (vendas.Active() && !vendas.IsEmpty() && Numero(vendas, "UTILIZA_NFE") == 1) imprime = 0;
  lerControles();
  F_eDoc->dadosCancelamento(TextoDigitado(*MemoJustificativaCancelamento), vMotivoCancelamento, imprime, vRecepcaoFisica,
                            vPedidoDestino, true);
  // Must be set before Close, because FormClose would otherwise undo the very transfers just
  // confirmed.
  vConfirma = true;
  Close();
}

// Tells the manager the dialog was left without confirming: the last argument is false and imprime
// goes as 0. The boxes are not touched here; Close leads to FormClose, which takes them back.
void TF_eDocCancelamento::B_SairClick(ui::TObject*) {
  lerControles();
  F_eDoc->dadosCancelamento(TextoDigitado(*MemoJustificativaCancelamento), vMotivoCancelamento, 0, vRecepcaoFisica,
                            vPedidoDestino, false);
  removerFiltro();
  Close();
}

void TF_eDocCancelamento::FormClose(ui::TObject*, ui::TCloseAction& Action) {
  // Keeps the dialog open when the undo fails, so the user is not left with boxes in the
  // destination order of a cancellation that was not confirmed.
  if (!vConfirma && !desfazerTransferencias()) {
    Action = ui::TCloseAction::caNone;
    return;
  }
  removerFiltro();
}

// --- transfers ------------------------------------------------------------------------------------------

bool TF_eDocCancelamento::desfazerTransferenciaPedido(double origem, double destino) {
  if (!vNotaFaturamento || vConfirma || origem <= 0 || destino <= 0) return true;
  // Only boxes this dialog moved go back: an order typed but never
  // transferred to may hold shipped boxes of its own.
  if (!transferidos_.count({origem, destino})) return true;
  bool ok = false;
  {
    auto f = ui::CreateOwned<TF_ExportacaoProdutosExpedidos>(ui::Application());
    // The export form takes the destination first and the origin second, the reverse of the pair
    // kept here: {10, 20} is undone with (20, 10).
    ok = f->DesfazerTransferenciaPedidoOrigemDestino(destino, origem);
  }
  // Forgotten only on success, so a failed undo can be tried again at the next close or change of
  // destination, and a finished one is not repeated.
  if (ok) transferidos_.erase({origem, destino});
  return ok;
}

bool TF_eDocCancelamento::transferir(double origem, double destino) {
  auto f = ui::CreateOwned<TF_ExportacaoProdutosExpedidos>(ui::Application());
  // Recorded before the transfer runs, so a transfer that stops halfway or throws is still known
  // to the undo. Repeating it for the same pair adds nothing, as the entry is already there.
  transferidos_.insert({origem, destino});
  f->SetarPedidoOrigemDestino(destino, origem);
  return f->vFinalizadaTransferencia;
}

bool TF_eDocCancelamento::desfazerTransferencias(double destinoUnico) {
  // F_eDoc is tested first because Selecao throws without it. With no manager or no open selection
  // there is nothing to undo, and the form may close.
  if (!F_eDoc || !Selecao().Active()) return true;
  db::TQuery& sel = Selecao();
  bool ok = true;
  lerControles();
  // The destination the boxes went to is the last one accepted (oldPedido),
  // whatever the edit holds now.
  double destino = destinoUnico > 0 ? destinoUnico : oldPedido;
  // The edit is enabled just for a new billing of a single document, so this is skipped when the
  // grid is in use. The current row then supplies the order of origin.
  if (edtPedidoDestino->Enabled() && destino > 0 && !sel.IsEmpty())
    ok = desfazerTransferenciaPedido(Numero(sel, "SEQUENCIAL_PEDIDO"), destino);
  if (pnlDocumentosItensLeitor->Visible()) {
    validando_ = true;
    core::ScopeGuard fim([this] { validando_ = false; });
    // Stops at the first row whose undo fails and leaves its finished mark alone, so the grid goes
    // on showing where the boxes are.
    for (sel.First(); ok && !sel.Eof(); sel.Next()) {
      double destinoLinha = rdbNovoFaturamento->Checked() ? Numero(sel, "SEQUENCIAL_PEDIDO_DESTINO") : 0;
      if (destinoLinha <= 0) continue;
      ok = desfazerTransferenciaPedido(Numero(sel, "SEQUENCIAL_PEDIDO"), destinoLinha);
      if (ok) {
        // Lowers the finished mark once the boxes are back, so verificarTransferenciaConcluida
        // demands a new transfer for this document.
        sel.Edit();
        sel.FieldByName("FINALIZADA_TRANFERENCIA_PEDIDO").SetAsInteger(0);
        sel.Post();
      }
    }
  }
  return ok;
}

void TF_eDocCancelamento::btnTranferenciaExpedicaoClick(ui::TObject*) {
  lerControles();
  db::TQuery& sel = Selecao();
  if (vPedidoDestino >= 1 && sel.Active() && !sel.IsEmpty())
    ckbRealizaTransferencia->SetChecked(transferir(Numero(sel, "SEQUENCIAL_PEDIDO"), vPedidoDestino));
  // From now on this is the order the boxes went to, and the one a later change of destination or
  // an unconfirmed close takes them back from.
  oldPedido = vPedidoDestino;
  if (ckbRealizaTransferencia->Checked())
    Informa("Transferência Concluída");
  else
    Aviso(std::string(kRestaramItens) + "\"Transferência Expedição\"");
}

void TF_eDocCancelamento::cxGrid2Level1NotasFatbotaoTranferenciaExpedicaoPropertiesButtonClick(ui::TObject*) {
  db::TQuery& sel = Selecao();
  if (!sel.Active() || sel.IsEmpty()) return;
  double destino = rdbNovoFaturamento->Checked() ? Numero(sel, "SEQUENCIAL_PEDIDO_DESTINO") : 0;
  if (destino < 1) return;
  const bool finalizada = transferir(Numero(sel, "SEQUENCIAL_PEDIDO"), destino);
  if (finalizada) Informa("Transferência Concluída");
  // The row is put in edit after the transfer has run, so it is not held in edit while the other
  // form works. A partial transfer writes 0 and can be repeated with the same button.
  sel.Edit();
  sel.FieldByName("FINALIZADA_TRANFERENCIA_PEDIDO").SetAsInteger(finalizada ? 1 : 0);
  sel.Post();
}

// --- reception and destination checks ----------------------------------------------------------------------

void TF_eDocCancelamento::ValidarRecepcaoFisica() {
  db::TQuery& sel = Selecao();
  double recepcao = 0;
  if (!vVariosDocumentosComLeitor && !core::Trim(edtRecepcaoFisica->Text()).empty())
    recepcao = NumeroDoTexto(edtRecepcaoFisica->Text());
  else if (sel.Active() && !sel.IsEmpty())
    recepcao = Numero(sel, "ID_RECEPCAO_PRODUTO");
  if (recepcao == 0) return;
  db::TQuery q;
  Prepara(q, "Q_ValidaRecepcaoFisica",
          "SELECT COUNT(*) QTDE\n"
          "  FROM KORVA_VEN.RECEPCAO_PRODUTO R\n"
          " WHERE R.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO\n"
          "   AND R.TIPO_RECEPCAO = 'N'\n"
          "   AND R.DATA_ENCERRAMENTO IS NOT NULL\n"
          "   AND R.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
          "   AND R.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA\n"
          "   AND EXISTS (SELECT 1 FROM KORVA_VEN.ITEM_RECEPCAO_PRODUTO IR\n"
          "                WHERE IR.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO)\n"
          "   AND EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_SAIDA NS, KORVA_VEN.ITEM_PEDIDO IP\n"
          "                WHERE NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA\n"
          "                  AND IP.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO\n"
          "                  AND IP.MODO_EMBARQUE = 'L')");
  q.ParamByName("ID_RECEPCAO_PRODUTO").SetAsFloat(recepcao);
  q.ParamByName("CODIGO_EMPRESA").SetValue(sel.FieldByName("CODIGO_EMPRESA").Value());
  q.ParamByName("SEQUENCIAL_NOTA").SetValue(sel.FieldByName("SEQUENCIAL_NOTA").Value());
  q.Open();
  // A COUNT without grouping returns one row even when nothing matches, so the field can be read
  // without testing for an empty result.
  if (q.FieldByName("QTDE").AsInteger() > 0) return;
  const std::string texto = "não será possível cancelar a Nota porque a Recepção Física informada não foi Encerrado! "
                            "Por favor, verifique!";
  if (vVariosDocumentosComLeitor)
    Aviso("Documento Nº " + sel.FieldByName("NUMERO_DOCUMENTO").AsString() + ", " + texto);
  else
    Aviso("Não é possível cancelar a Nota porque a Recepção Física informada não foi Encerrado! Por favor, verifique!");
  core::Abort();
}

// Empties the destination where it was entered: the edit when it is enabled and filled, otherwise
// the current row of the selection. Clearing the edit also unticks the transfer, which referred to
// that number.
void TF_eDocCancelamento::limparDestino() {
  if (edtPedidoDestino->Enabled() && !edtPedidoDestino->Text().empty()) {
    edtPedidoDestino->Clear();
    ckbRealizaTransferencia->SetChecked(false);
    return;
  }
  db::TQuery& sel = Selecao();
  if (!sel.Active() || sel.IsEmpty()) return;
  sel.Edit();
  sel.FieldByName("SEQUENCIAL_PEDIDO_DESTINO").Clear();
  sel.Post();
}

// Checks that the destination can receive the boxes and aborts with a message when it cannot.
// Missing destinations pass, as they are asked for at confirmation. The refusals over shipped
// boxes also empty the destination through limparDestino; the others leave the number for the user
// to correct.
void TF_eDocCancelamento::ValidaPedidoDestino() {
  db::TQuery& sel = Selecao();
  double pedido = 0;
  if (!vVariosDocumentosComLeitor && !core::Trim(edtPedidoDestino->Text()).empty())
    pedido = NumeroDoTexto(edtPedidoDestino->Text());
  else if (sel.Active() && !sel.IsEmpty())
    pedido = Numero(sel, "SEQUENCIAL_PEDIDO_DESTINO");
  if (pedido == 0) return;
  const bool novo = rdbNovoFaturamento->Checked();
  // After a finished transfer the destination holds the invoice's own boxes, and the tests below
  // would refuse it for being shipped. The next test does the same for a row of the grid.
  if (novo && pnlRealizouTransferencia->Visible() && ckbRealizaTransferencia->Checked()) return;
  if (novo && pnlDocumentosItensLeitor->Visible() && !sel.IsEmpty() &&
      Numero(sel, "FINALIZADA_TRANFERENCIA_PEDIDO") > 0)
    return;
  SituacaoPedido s = LerSituacaoPedido(pedido, sel.FieldByName("CODIGO_EMPRESA").Value());
  // Zero covers several cases at once: no such order, an order of another company, one without a
  // load list, or one whose situation is not 'A'.
  if (s.total == 0) {
    Aviso("Não é possível cancelar a Nota porque o Pedido informado não é valido, não possui Romaneio ou não está na "
          "situação de Aprovado! Por favor, verifique!");
    core::Abort();
  }
  // The load list's shipped flag alone is not enough to refuse: with expedido 1 and no lots in any
  // of its orders, both this test and the next pass. This one looks at the other orders of the
  // list, the next at the destination itself.
  if (s.expedido == 1 && s.expedidoPedido > 0) {
    Aviso("Não é possível cancelar a Nota porque o Pedido informado possui Romaneio Expedido! Por favor, verifique!");
    limparDestino();
    core::Abort();
  }
  if (s.expedido == 1 && s.expedidoPedidoAtual > 0) {
    Aviso("Não é possível cancelar a Nota porque o Pedido informado possui expedição! Por favor, verifique!");
    limparDestino();
    core::Abort();
  }
  // Matches a product from either side of GRUPO_PRODUTO, as the product of a row or as the one it
  // replaces. One such item is enough to refuse the order.
  if (consulta::Existe("Q_ItensPedidoDestino",
                       "SELECT I.SEQUENCIAL_ITEM_PEDIDO\n"
                       "  FROM KORVA_VEN.ITEM_PEDIDO I\n"
                       " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
                       "   AND EXISTS (SELECT 1 FROM KORVA_VEN.GRUPO_PRODUTO G\n"
                       "                WHERE G.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
                       "                   OR G.PRODUTO_SUBSTITUIDO = I.SEQUENCIAL_PRODUTO)",
                       [pedido](db::TQuery& q) { q.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(pedido); })) {
    Aviso("O Pedido de Destino informado possui itens de Composição ou Similares e será obrigado a fazer a "
          "transferência de produtos Expedidos manualmente! ");
    core::Abort();
  }
  db::TQuery composto;
  Prepara(composto, "Q_ComposicaoPedidoDestino",
          "SELECT NVL(P.ROMANEIO_COMPOSICAO, 0) ROMANEIO_COMPOSICAO,\n"
          "       NVL(KORVA_MAT.COMPOSICAO_VIRTUAL(P.CODIGO_MATERIAL), 0) COMPOSICAO_VIRTUAL\n"
          "  FROM KORVA_VEN.ITEM_PEDIDO I, KORVA_VEN.PRODUTO P\n"
          " WHERE P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
          "   AND I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
          " ORDER BY I.SEQUENCIAL_ITEM_PEDIDO");
  composto.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(pedido);
  composto.Open();
  if (!composto.IsEmpty() && (composto.FieldByName("ROMANEIO_COMPOSICAO").AsInteger() == 1 ||
                              composto.FieldByName("COMPOSICAO_VIRTUAL").AsInteger() == 1)) {
    Aviso("O Pedido de Destino informado possui itens de Composição ou Similares e será obrigado a fazer a "
          "transferência de produtos Expedidos manualmente!");
    core::Abort();
  }
}

// Answers with false instead of aborting, so that edtPedidoDestinoExit can fall back on the
// destination accepted before.
bool TF_eDocCancelamento::ValidaPedido(double vOrigem, double vDestino, double vOldDestino) {
  if (vDestino == vOrigem) {
    Aviso("O Pedido de Destino informado não pode ser o mesmo que o Pedido Origem! ");
    return false;
  }
  // An unchanged destination is not tested, since the lots in it may be those this dialog moved
  // there. Lots in a new one refuse it here even when its load list is not flagged as shipped,
  // which ValidaPedidoDestino lets through.
  if (vDestino != vOldDestino &&
      LerSituacaoPedido(vDestino, Selecao().FieldByName("CODIGO_EMPRESA").Value()).expedidoPedidoAtual > 0) {
    Aviso("Não é possível cancelar a Nota porque o Pedido informado já esta expedido! Por favor, verifique!");
    return false;
  }
  return true;
}

// --- single-document edits --------------------------------------------------------------------------------

void TF_eDocCancelamento::edtRecepcaoFisicaExit(ui::TObject*) { ValidarRecepcaoFisica(); }

// Accepts a new destination in steps. With oldPedido 500 and 700 typed, ValidaPedido passes 700,
// the boxes are taken back from 500, the tick is removed and oldPedido becomes 700. An emptied
// edit reads as 0 and also takes the boxes back. When ValidaPedidoDestino aborts, oldPedido is
// untouched and still names the order holding the boxes.
void TF_eDocCancelamento::edtPedidoDestinoExit(ui::TObject*) {
  ValidaPedidoDestino();
  db::TQuery& sel = Selecao();
  newPedido = NumeroDoTexto(edtPedidoDestino->Text());
  if (newPedido > 0 && !ValidaPedido(Numero(sel, "SEQUENCIAL_PEDIDO"), newPedido, oldPedido)) newPedido = oldPedido;
  // A new destination first takes the boxes back from the earlier one.
  if (oldPedido > 0 && oldPedido != newPedido) {
    if (!desfazerTransferencias(oldPedido)) {
      // The format "0" writes the order without decimals, as "500", which NumeroDoTexto can read
      // again; a decimal separator would make it 0.
      edtPedidoDestino->SetText(core::FormatFloat("0", oldPedido));
      newPedido = oldPedido;
    } else {
      // The boxes are back in the invoice's order: nothing is transferred.
      ckbRealizaTransferencia->SetChecked(false);
    }
  }
  oldPedido = newPedido;
}

void TF_eDocCancelamento::edtRecepcaoFisicaKeyDown(ui::TObject*, uint16_t& Key, ui::TShiftState) {
  // F3 stands for the search button and obeys its enabled state, so the key opens nothing that the
  // motive has closed.
  if (Key == ui::VK_F3 && spBtnPesquisaRecepFisica->Enabled()) spBtnPesquisaRecepFisica->Click();
}

void TF_eDocCancelamento::edtPedidoDestinoKeyDown(ui::TObject*, uint16_t& Key, ui::TShiftState) {
  if (Key == ui::VK_F3 && spBtnPesquisaPedidoDestino->Enabled()) spBtnPesquisaPedidoDestino->Click();
}

namespace {

// The searches' texts; the company and the outgoing note are numbers of the
// selection's row, so nothing typed reaches them.
std::string SqlPesquisaRecepcao(int64_t empresa, int64_t nota) {
  return "SELECT R.ID_RECEPCAO_PRODUTO \"Nº Recepção Física\", R.DATA_RECEPCAO \"Data Recepção\"\n"
         "  FROM KORVA_VEN.RECEPCAO_PRODUTO R\n"
         " WHERE R.TIPO_RECEPCAO = 'N'\n"
         "   AND R.DATA_ENCERRAMENTO IS NOT NULL\n"
         "   AND R.CODIGO_EMPRESA = " + std::to_string(empresa) + "\n"
         "   AND R.SEQUENCIAL_NOTA_SAIDA = " + std::to_string(nota) + "\n"
         "   AND EXISTS (SELECT 1 FROM KORVA_VEN.ITEM_RECEPCAO_PRODUTO IR\n"
         "                WHERE IR.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO)\n"
         "   AND EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_SAIDA NS, KORVA_VEN.ITEM_PEDIDO IP\n"
         "                WHERE NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA\n"
         "                  AND IP.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO\n"
         "                  AND IP.MODO_EMBARQUE = 'L')\n"
         " ORDER BY R.DATA_RECEPCAO DESC";
}

// Offers orders in situation 'A' with a load list and no lots of their own. It does not look at
// the other orders on the load list, at product groups or at the order of origin, so a picked
// order still has to go through the checks of edtPedidoDestinoExit.
std::string SqlPesquisaPedidoDestino(int64_t empresa) {
  return "SELECT P.SEQUENCIAL_PEDIDO \"Nº Pedido Destino\", E.NOME \"Cliente\", E.NOME_FANTASIA \"Nome Fantasia\",\n"
         "       P.DATA_EMISSAO \"Data Emissao\"\n"
         "  FROM KORVA_VEN.PEDIDO P, KORVA_VEN.ROMANEIO R, KORVA_VEN.ENTIDADE E\n"
         " WHERE R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
         "   AND E.CODIGO_ENTIDADE = P.CODIGO_CLIENTE\n"
         "   AND P.SITUACAO = 'A'\n"
         "   AND P.CODIGO_EMPRESA = " + std::to_string(empresa) + "\n"
         "   AND NOT EXISTS (SELECT 1 FROM KORVA_VEN.ITEM_PEDIDO I, KORVA_VEN.ITEM_PEDIDO_LOTE L\n"
         "                    WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
         "                      AND L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO)\n"
         " ORDER BY P.DATA_EMISSAO DESC";
}

core::Variant Pesquisa(const std::string& sql) {
  // Casting the address yields null for another kind of search form, where a reference cast would
  // throw std::bad_cast; the user gets the module's own message instead.
  auto* pesquisa = dynamic_cast<TF_PesquisaGlobal5*>(&PesquisaGlobal(2));
  if (!pesquisa) throw core::ENotAvailable("A pesquisa F_PesquisaGlobal5 não está disponível nesta versão do módulo.");
  return pesquisa->Open(sql, 1, 1, 1, pgWordSearch, "");
}

// Whole numbers, so the keys joined into the search texts appear as plain digits.
int64_t InteiroLinha(const db::TDataSet& q, const char* campo) {
  return static_cast<int64_t>(Numero(q, campo));
}

}  // namespace

void TF_eDocCancelamento::spBtnPesquisaRecepFisicaClick(ui::TObject*) {
  if (edtRecepcaoFisica->CanFocus()) edtRecepcaoFisica->SetFocus();
  db::TQuery& sel = Selecao();
  if (sel.IsEmpty()) return;
  core::Variant v = Pesquisa(SqlPesquisaRecepcao(InteiroLinha(sel, "CODIGO_EMPRESA"), InteiroLinha(sel, "SEQUENCIAL_NOTA")));
  // A search closed without a choice leaves the edit as it was.
  if (v.IsNullOrEmpty()) return;
  edtRecepcaoFisica->SetText(v.AsString());
  // Runs the exit check by hand: text set from code does not make the edit lose the focus, so the
  // chosen number would otherwise wait unchecked until the user left it.
  edtRecepcaoFisicaExit(edtRecepcaoFisica);
}

void TF_eDocCancelamento::spBtnPesquisaPedidoDestinoClick(ui::TObject*) {
  if (edtPedidoDestino->CanFocus()) edtPedidoDestino->SetFocus();
  db::TQuery& sel = Selecao();
  if (sel.IsEmpty()) return;
  core::Variant v = Pesquisa(SqlPesquisaPedidoDestino(InteiroLinha(sel, "CODIGO_EMPRESA")));
  if (v.IsNullOrEmpty()) return;
  edtPedidoDestino->SetText(v.AsString());
  // Goes through the same path as a typed order, including taking the boxes back from the earlier
  // destination and recording the new one in oldPedido.
  edtPedidoDestinoExit(edtPedidoDestino);
}

// --- several-documents grid --------------------------------------------------------------------------------

void TF_eDocCancelamento::cxGrid2Level1NotasFatRecepcaoFisicaPropertiesButtonClick(ui::TObject*) {
  db::TQuery& sel = Selecao();
  // Nothing is searched when reception is automatic, or when the filter leaves no row to receive
  // the number.
  if (!vRecepcaoEditavelGrade || sel.IsEmpty()) return;
  core::Variant v = Pesquisa(SqlPesquisaRecepcao(InteiroLinha(sel, "CODIGO_EMPRESA"), InteiroLinha(sel, "SEQUENCIAL_NOTA")));
  if (v.IsNullOrEmpty()) return;
  sel.Edit();
  sel.FieldByName("ID_RECEPCAO_PRODUTO").SetValue(v);
  sel.Post();
}

void TF_eDocCancelamento::cxGrid2Level1NotasFatPedidoDestinoPropertiesButtonClick(ui::TObject*) {
  db::TQuery& sel = Selecao();
  if (sel.IsEmpty()) return;
  core::Variant v = Pesquisa(SqlPesquisaPedidoDestino(InteiroLinha(sel, "CODIGO_EMPRESA")));
  if (v.IsNullOrEmpty()) return;
  sel.Edit();
  sel.FieldByName("SEQUENCIAL_PEDIDO_DESTINO").SetValue(v);
  sel.Post();
}

// Enter in the motive's own column stores the value and moves to the same column of the next row;
// other columns are left to the grid. If the check at the end aborts, the cursor stays on the row
// with the refused destination.
void TF_eDocCancelamento::cxGrid2Level1NotasFatEditKeyDown(ui::TcxGridColumn& coluna, uint16_t& Key,
                                                           const core::Variant& valorEditado) {
  if (Key != ui::VK_RETURN) return;
  db::TQuery& sel = Selecao();
  ui::TcxGridColumn* doMotivo = rdbDesistenciaVenda->Checked() ? cxGrid2Level1NotasFatRecepcaoFisica
                                                              : cxGrid2Level1NotasFatPedidoDestino;
  if (&coluna != doMotivo || sel.IsEmpty()) return;
  const char* campo = &coluna == cxGrid2Level1NotasFatRecepcaoFisica ? "ID_RECEPCAO_PRODUTO" : "SEQUENCIAL_PEDIDO_DESTINO";
  double anterior = Numero(sel, campo);
  double novo = valorEditado.IsNullOrEmpty() ? 0 : valorEditado.AsFloat();
  bool mantemAnterior = false;
  // The boxes leave the earlier destination before the new number replaces it, because the row is
  // the only record of which order that was. With 500 stored and 700 typed, a failed undo keeps
  // 500 and its finished mark; a successful one stores 700 with the mark at 0. An emptied cell
  // counts as 0 and triggers the undo too.
  if (&coluna == cxGrid2Level1NotasFatPedidoDestino && anterior > 0 && anterior != novo)
    mantemAnterior = !desfazerTransferenciaPedido(Numero(sel, "SEQUENCIAL_PEDIDO"), anterior);
  sel.Edit();
  sel.FieldByName(campo).SetValue(mantemAnterior ? core::Variant(anterior) : valorEditado);
  if (&coluna == cxGrid2Level1NotasFatPedidoDestino && !mantemAnterior && anterior != novo)
    sel.FieldByName("FINALIZADA_TRANFERENCIA_PEDIDO").SetAsInteger(0);
  sel.Post();
  // Needs the value already posted and the cursor still on this row, as it reads the destination
  // from the current record.
  if (&coluna == cxGrid2Level1NotasFatPedidoDestino) ValidaPedidoDestino();
  sel.Next();
  cxGrid2Level1NotasFat->FocusedColumn = &coluna;
  // Consumes the Enter, so the grid does not act on it a second time after the move made here.
  Key = 0;
}

void TF_eDocCancelamento::dtsDocumentosComLeitorDataChange(db::TDataSource&, db::TField* Field) {
  // A null Field announces a change of record; edits of one field are ignored. Rows walked by code
  // under validando_, other motives and a dialog not yet on screen are skipped too, so the check
  // runs as the user moves between documents of a sale given up.
  if (Field || validando_ || !rdbDesistenciaVenda->Checked() || !Visible()) return;
  ValidarRecepcaoFisica();
}

}  // namespace nf::edoc
