// TF_NotasFiscais ("Notas Fiscais"): the outgoing-invoice browser that
// Ex_F_NotasFiscais opens. It lists the invoices of one company (among the
// companies the user may work for) issued in a period and in the ticked
// statuses, and leads to the header editor, the document manager, the
// correction letters, the NF-e events and the change history. It never
// creates or deletes an invoice.
//
// The list (MainTable, cached updates through UPD_MainTable's modify
// statement) is run again by "&Localiza" and by leaving the end date; with
// no status ticked it is empty. Moving onto an invoice whose history rows
// appeared after the list was read enables "&Histórico" without changing
// the row, so that a save writes only the invoice the user edited.
//
// Status letters of the list (SITUACAO_NOTA) and their boxes:
//   G in issue   CkbEmEmissao    caption and colour of key E
//   I issued     CkbEmitidas                          key A
//   C cancelled  CkbCanceladas                        key C
//   R denied     CkbDenegadas                         key R
// (KORVA_NFE.DESCRICAO_SITUACAO_TELAS gives the captions and colours at
// show); D and P rows are never listed.
#pragma once
#include <string>

#include "forms/DetailGrid5.h"
#include "forms/EntryGrid5.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataAware.h"
#include "platform/ui/Grid.h"

namespace nf::notas {

class TF_NotasFiscais : public TF_EntryGrid5 {
public:
  explicit TF_NotasFiscais(ui::TComponent* owner);
  ~TF_NotasFiscais() override;
  std::string className() const override { return "TF_NotasFiscais"; }

  // --- data (sources after their queries) -----------------------------------------
  db::TQuery Q_Empresa;
  db::TDataSource DS_Empresa;
  db::TStoredProc SP_DESCRICAO_SITUACAO_TELAS;

  // --- filter panel -------------------------------------------------------------------
  ui::TPanel* PanelFiltro;
  ui::TLabel *lblEmpresa, *lblPeriodo, *lblA, *lblSituacao, *lblObservacao;
  ui::TDBLookupComboBox* combo_empresas;
  ui::TDateEdit *AdrockDateTimeEdit1, *AdrockDateTimeEdit2;
  ui::TCheckBox *CkbEmEmissao, *CkbEmitidas, *CkbCanceladas, *CkbDenegadas;

  // --- list and toolbar -----------------------------------------------------------------
  ui::TDBGrid* DBGrid1;
  ui::TSpeedButton *Btn_Edoc, *btnCartaCorrecao, *btnHistorico, *btnEventos;

  // The header editor, created at show and owned by the browser; nullptr
  // while this version has none.
  TF_DetailGrid5* F_NotasFiscaisDetalhe = nullptr;

  // --- handlers ------------------------------------------------------------------------
  void FormShow(ui::TObject* Sender) override;
  void FormDestroy(ui::TObject* Sender) override;
  void MainTableBeforeOpen(db::TDataSet& DataSet);
  void MainTableAfterOpen(db::TDataSet& DataSet) override;
  void MainTableAfterScroll(db::TDataSet& DataSet);
  void DBGrid1DrawColumnCell(ui::TObject* Sender, int DataCol, ui::TColumn& Column, ui::TGridDrawState State);
  void DBGrid1DblClick(ui::TObject* Sender);
  void B_AlteraClick(ui::TObject* Sender) override;
  void B_LocalizaClick(ui::TObject* Sender) override;
  void AdrockDateTimeEdit2Exit(ui::TObject* Sender);
  void Btn_EdocClick(ui::TObject* Sender);
  void btnCartaCorrecaoClick(ui::TObject* Sender);
  void btnHistoricoClick(ui::TObject* Sender);
  void btnEventosClick(ui::TObject* Sender);
};

}  // namespace nf::notas
