// TF_ExportacaoProdutosExpedidos ("Exportação de Produtos Expedidos"): moves
// shipped boxes (rows of KORVA_VEN.ITEM_PEDIDO_LOTE, one per box label) from
// the items of one sales order (origin) to the matching items of another
// (destination), and back. Either order may live in the local database
// ("LOCAL") or behind the database link MASTER ("REMOTO"); a box that
// changes database is copied (with a new id on its new side) and deleted
// inside the replication bracket of KORVA.PKG_RPL on both sides.
//
// A transfer is one transaction of the shared session (the remote work joins
// it): every box move, the quantity updates and the label-control rows of
// KORVA_VEN.CONTROLE_ETIQUETA commit together or not at all. A move back
// between the same two orders removes the box's control row instead of
// writing one, so A -> B -> A leaves none.
//
// Roads:
//   interactive     the user moves boxes with > >> < << (the cancellation
//                   road shows it with both orders fixed: without composite
//                   or similar products everything moves at show time)
//   undo            DesfazerTransferenciaPedidoOrigemDestino moves every box
//                   of the destination back, without showing the screen
// vFinalizadaTransferencia is computed when the screen closes (cancellation
// road): no box left in the origin order.
//
// The opener creates the form, calls one entry and releases it.
#pragma once
#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/NumEdit.h"
#include "runtime/BaseForms.h"

namespace nf::edoc {

class TF_ExportacaoProdutosExpedidos : public TF_Single_Form {
public:
  explicit TF_ExportacaoProdutosExpedidos(ui::TComponent* owner);
  ~TF_ExportacaoProdutosExpedidos() override;
  std::string className() const override { return "TF_ExportacaoProdutosExpedidos"; }

  // --- fields --------------------------------------------------------------------------
  double pedidoOrigemAntigo = 0, pedidoDestinoAntigo = 0;
  double nSeqItemPedidoOrigem = 0, nSeqItemPedidoDestino = 0;
  double nTodos = 0;  // 0 selected boxes, 1 all origin -> destination, 2 all back
  std::string link_PedidoOrigem, link_PedidoDestino;  // "LOCAL" or "REMOTO"
  bool vSimilarComposicao = true;
  bool vDesfazerTransferenciaPedido = false;
  bool executandoDevolucao = false;
  bool executandoCancelamentoNFe = false;
  bool vFinalizadaTransferencia = false;

  // --- data ----------------------------------------------------------------------------
  db::TQuery Q_Origem, Q_Destino, Q_Item_Pedido_Destino, Q_Verifica_Composto, Q_Verifica_Similar, Q_Controle,
      Query2, Query3;
  db::TDataSource DS_Origem, DS_Destino;

  // --- controls ----------------------------------------------------------------------------
  ui::TPanel *pnlOrigem, *pnlDestino, *pnlBotoes;
  ui::TNumEdit *nedtPedOrigem, *nedtPedDestino, *Edt_ItemOrigem, *Edt_ItemDestino;
  ui::TSpeedButton *btnPsqPedOrigem, *btnPsqPedDestino, *b_item_origem, *b_item_destino;
  ui::TLabel *lblPedidoOrigem, *lblPedidoDestino, *lb_ItemOrigem, *Lb_ItemDestino;
  ui::TcxGrid *cxGridOrigem, *cxGridDestino;
  ui::TcxGridDBTableView *cxGridOrigemDBTableView, *cxGridDestinoDBTableView;
  ui::TSpeedButton *btnOrigemDestino, *btnOrigemDestinoTodos, *btnDestinoOrigem, *btnDestinoOrigemTodos;

  // --- entries -------------------------------------------------------------------------------
  // The cancellation road: both orders fixed, the screen shown modally.
  // Nothing happens when either number is 0.
  void SetarPedidoOrigemDestino(double ADestino, double AOrigem);
  // Moves every box of ADestino back to AOrigem without showing the screen;
  // false when boxes must still be moved by hand (composite or similar
  // products with boxes left in the destination). True at once when either
  // number is 0.
  bool DesfazerTransferenciaPedidoOrigemDestino(double ADestino, double AOrigem);

  // One transfer (see the file comment); a rule violation shows its box and
  // aborts silently; a database error rolls the whole transfer back and is
  // raised again with its message.
  void transferirCaixas(ui::TcxGridDBTableView& origem, ui::TcxGridDBTableView& destino, bool todos,
                        const std::string& localOrigem, const std::string& localDestino, double itemDestino,
                        double pedidoDestino, double pedidoOrigem);
  // Deletes the box's control row between the two orders (either way);
  // true when there was one.
  bool desfazerControleEtiqueta(double caixa, double pedidoA, double pedidoB);
  void atualizarBotoesTransferencia();

  // --- handlers --------------------------------------------------------------------------------
  void FormCreate(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override;
  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action);
  void nedtPedOrigemExit(ui::TObject* Sender);
  void nedtPedDestinoExit(ui::TObject* Sender);
  void Edt_ItemOrigemExit(ui::TObject* Sender);
  void Edt_ItemDestinoExit(ui::TObject* Sender);
  void nedtPedOrigemKeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState Shift);
  void nedtPedDestinoKeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState Shift);
  void Edt_ItemOrigemKeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState Shift);
  void Edt_ItemDestinoKeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState Shift);
  void btnPsqPedOrigemClick(ui::TObject* Sender);
  void btnPsqPedDestinoClick(ui::TObject* Sender);
  void b_item_origemClick(ui::TObject* Sender);
  void b_item_destinoClick(ui::TObject* Sender);
  void btnOrigemDestinoClick(ui::TObject* Sender);
  void btnOrigemDestinoTodosClick(ui::TObject* Sender);
  void btnDestinoOrigemClick(ui::TObject* Sender);
  void btnDestinoOrigemTodosClick(ui::TObject* Sender);
  void Q_OrigemAfterOpen(db::TDataSet& DataSet);
  void Q_DestinoAfterOpen(db::TDataSet& DataSet);
  void Q_OrigemAfterScroll(db::TDataSet& DataSet);
  void Q_DestinoAfterScroll(db::TDataSet& DataSet);

private:
  // The order's client name and company, locally then through the link;
  // false when neither has it. `lugar` takes "LOCAL" or "REMOTO".
  bool localizarPedido(double pedido, const std::string& condicao, std::string& cliente, std::string& lugar);
  bool localizarItem(double pedido, double produto, bool destino, std::string& descricao, double& item);
  bool primeiroItemComposto(double pedido, const std::string& lugar);
  bool possuiSimilar(double pedido, const std::string& lugar);
  void abrirLista(db::TQuery& lista, const std::string& lugar, double pedido, double produto);
  void reabrirLista(db::TQuery& lista);
  bool pedidoFaturadoLocal(double pedido);
  bool destinoPossuiCaixa(double pedido);
  std::string textoMovimento(const std::string& localOrigem, const std::string& localDestino) const;
  void pesquisar(ui::TNumEdit& edit, const std::string& sql, void (TF_ExportacaoProdutosExpedidos::*saida)(ui::TObject*));
  static int64_t Inteiro(const ui::TNumEdit& edit);
};

}  // namespace nf::edoc
