// TF_eDocCancelamento ("Cancelamento"): the modal dialog in which the user
// justifies the cancellation of the selected invoices and, when the manager
// works on load lists, says why the sale is undone: "Desistência da Venda"
// (the goods came back through a closed physical reception) or "Novo
// Faturamento" (the goods go to another order, to which the shipped boxes
// are transferred, TF_ExportacaoProdutosExpedidos).
//
// It works on the manager form's selection F_eDoc->Q_NFeSelecionada (which
// must exist while the dialog does): while it is shown the selection is
// filtered to the invoices with items loaded by reader, and its rows carry
// the dialog's reception, destination and transfer-done values (in memory
// only). The answers reach the manager only through F_eDoc->dadosCancelamento,
// once with confirmation ("&OK") or once without ("&Sair").
//
// Transfers made in the dialog survive only when it is confirmed; however
// else it closes, they are undone first, and a failed undo keeps it open.
//
// Created by the manager for one cancellation (F_eDocCancelamento is set
// while it lives), shown modally once, released by the manager.
#pragma once
#include <set>
#include <string>
#include <utility>

#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/RadioButton.h"
#include "runtime/BaseForms.h"

namespace nf::edoc {

class TF_eDocCancelamento;
extern TF_eDocCancelamento* F_eDocCancelamento;

class TF_eDocCancelamento : public TF_Single_Form5 {
public:
  explicit TF_eDocCancelamento(ui::TComponent* owner);
  ~TF_eDocCancelamento() override;
  std::string className() const override { return "TF_eDocCancelamento"; }

  // --- controls ---------------------------------------------------------------------
  ui::TGroupBox* grpJustificativa;  // "Justificativa"
  ui::TMemo* MemoJustificativaCancelamento;
  ui::TPanel* pnlMotivoCancelamento;  // "Motivo"
  ui::TRadioButton *rdbDesistenciaVenda, *rdbNovoFaturamento;
  ui::TPanel* pnlRecepcaoFisica;  // "Recepção Física"
  ui::TEdit* edtRecepcaoFisica;
  ui::TSpeedButton* spBtnPesquisaRecepFisica;
  ui::TPanel* pnlPedidoDestino;  // "Pedido Destino"
  ui::TEdit* edtPedidoDestino;
  ui::TSpeedButton *spBtnPesquisaPedidoDestino, *btnTranferenciaExpedicao;
  ui::TPanel* pnlRealizouTransferencia;
  ui::TCheckBox* ckbRealizaTransferencia;
  ui::TPanel* pnlDocumentosItensLeitor;
  ui::TGroupBox* grpBoxVariasNotasSelecionadas;  // " Documentos com Leitor "
  ui::TcxGrid* cxGrid2;
  ui::TcxGridDBTableView* cxGrid2Level1NotasFat;
  ui::TcxGridColumn *cxGrid2Level1NotasFatDocumento, *cxGrid2Level1NotasFatRecepcaoFisica,
      *cxGrid2Level1NotasFatPedidoDestino, *cxGrid2Level1NotasFatTransferenciaExpedicao,
      *cxGrid2Level1NotasFatbotaoTranferenciaExpedicao;
  // B_Sair is "&OK" (SpeedButton3Click); SpeedButton3 is "&Sair" (B_SairClick).
  ui::TSpeedButton* SpeedButton3;
  db::TDataSource dtsDocumentosComLeitor;

  // --- fields -----------------------------------------------------------------------
  std::string vMotivoCancelamento;
  int vRecepcaoFisica = 0;
  int vPedidoDestino = 0;
  int vQtdNfeSelecComLeitor = 0;
  bool vExistePedidoItensLeitor = false;
  bool vConfirma = false;
  double oldPedido = 0, newPedido = 0;
  bool vExigeRecepcaoFisicaDesistencia = false;
  bool vNotaFaturamento = false;
  bool vRecepcaoAutomatica = false;
  bool vPossuiItensLeitor = false;
  bool vVariosDocumentosComLeitor = false;
  int imprime = 0;
  // The grid's reception cells take edits and their button (receptions not
  // made automatically).
  bool vRecepcaoEditavelGrade = true;

  // --- operations ---------------------------------------------------------------------
  void validaReimpressao(const std::string& tipo);
  void validaJustificativa(const std::string& justificativa);
  void ValidarRecepcaoFisica();
  bool ValidaPedido(double vOrigem, double vDestino, double vOldDestino);
  void ValidaPedidoDestino();

  // --- handlers -------------------------------------------------------------------------
  void FormCreate(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override;
  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action);
  void SpeedButton3Click(ui::TObject* Sender);
  void B_SairClick(ui::TObject* Sender) override;
  void rdbDesistenciaVendaClick(ui::TObject* Sender);
  void rdbNovoFaturamentoClick(ui::TObject* Sender);
  void edtRecepcaoFisicaExit(ui::TObject* Sender);
  void edtRecepcaoFisicaKeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState Shift);
  void edtPedidoDestinoExit(ui::TObject* Sender);
  void edtPedidoDestinoKeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState Shift);
  void spBtnPesquisaRecepFisicaClick(ui::TObject* Sender);
  void spBtnPesquisaPedidoDestinoClick(ui::TObject* Sender);
  void btnTranferenciaExpedicaoClick(ui::TObject* Sender);
  void cxGrid2Level1NotasFatRecepcaoFisicaPropertiesButtonClick(ui::TObject* Sender);
  void cxGrid2Level1NotasFatPedidoDestinoPropertiesButtonClick(ui::TObject* Sender);
  void cxGrid2Level1NotasFatbotaoTranferenciaExpedicaoPropertiesButtonClick(ui::TObject* Sender);
  // Enter in the cell editor of the focused column, the editor holding
  // `valorEditado` (the row still holds the value before the edit).
  void cxGrid2Level1NotasFatEditKeyDown(ui::TcxGridColumn& coluna, uint16_t& Key, const core::Variant& valorEditado);
  void dtsDocumentosComLeitorDataChange(db::TDataSource& Sender, db::TField* Field);

private:
  db::TQuery& Selecao() const;
  void configurarPorMotivo();
  void configurarTransferencia();
  void lerControles();
  bool verificarTransferenciaConcluida();
  // Undoes the transfers made in the dialog; false when one failed. In
  // single-document mode `destinoUnico` (when above 0) names the destination
  // whose transfer is undone, else the last destination the edit accepted.
  bool desfazerTransferencias(double destinoUnico = 0);
  // Undoes a transfer this dialog made (any other pair: nothing to undo).
  bool desfazerTransferenciaPedido(double origem, double destino);
  // The transfer screen for one order; true when no box was left behind.
  bool transferir(double origem, double destino);
  void removerFiltro();
  void limparDestino();
  bool validando_ = false;  // a row walk of our own: no reception check per row
  std::set<std::pair<double, double>> transferidos_;  // (origin, destination) transferred here
};

}  // namespace nf::edoc
