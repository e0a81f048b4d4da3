// The layouts of pre-printed invoices: the list "Layout Nota Fiscal"
// (TF_LayoutNotaFiscal, a browse list of KORVA_FIS.LAYOUT_NOTA_FISCAL), its
// record editor "Detalhes Layout Nota Fiscal" (TF_LayoutNotaFiscalDetalhe),
// the report generator window "Gerador de Relatórios" (TF_GeradorRelatorios:
// import, export and preview of a stored layout over the invoice data) and
// the paper form of the pre-printed invoice on the print layer.
//
// Nothing in the module opens the list; the host's menus do.
//
// The editor's designer run:
//   B_AbrirArquivo --row saved, LoadReport (pipelines rebuilt from the
//   manager's queries, the row's layout loaded)--> designer shown
//   designer --Sair, unchanged--> closed
//   designer --Sair, changed: "Deseja salvar as alterações?"
//        Yes: LAYOUT written in one transaction (ppQ_ReportsAfterPost
//             commits) --> closed
//        No:  closed, nothing written
//        Cancel: stays open
// No transaction is open on the shared session while the designer shows.
#pragma once
#include <memory>
#include <string>

#include "forms/DetailGrid5.h"
#include "forms/EntryGrid5.h"
#include "platform/db/Query.h"
#include "platform/report/StoredLayout.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataAware.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"

namespace nf::edoc {

class TF_LayoutNotaFiscalDetalhe;

// The stand-in of the report designer: the layout is kept as its stored
// text (Layout); "&Importar" replaces it with a file's (checked against the
// pipelines first, so a bad file changes nothing), "&Exportar" writes it to
// a file, "&Visualizar" previews it over the invoice typed in EditNota.
class TF_GeradorRelatorios : public ui::TForm {
public:
  // `pipelines` and `antesDaVisualizacao` (opens the data for an invoice id)
  // must outlive the window.
  TF_GeradorRelatorios(ui::TComponent* owner, const report::TPipelines& pipelines,
                       std::function<void(int)> antesDaVisualizacao);
  std::string className() const override { return "TF_GeradorRelatorios"; }

  ui::TPanel* Panel_ToolBar;
  ui::TSpeedButton *B_Importar, *B_Exportar, *B_Visualizar, *B_Sair;
  ui::TLabel* LabelNota;  // "Nota"
  ui::TEdit* EditNota;
  ui::TMemo* MemoLayout;  // the text, read-only

  std::string Layout;  // "" : a new layout (nothing drawn yet)
  bool Modified = false;
  void SetLayout(const std::string& texto, bool alterado);

  void B_ImportarClick(ui::TObject* Sender);
  void B_ExportarClick(ui::TObject* Sender);
  void B_VisualizarClick(ui::TObject* Sender);

private:
  const report::TPipelines& pipelines_;
  std::function<void(int)> antesDaVisualizacao_;
};

class TF_LayoutNotaFiscalDetalhe : public TF_DetailGrid5 {
public:
  explicit TF_LayoutNotaFiscalDetalhe(ui::TComponent* owner);
  ~TF_LayoutNotaFiscalDetalhe() override;
  std::string className() const override { return "TF_LayoutNotaFiscalDetalhe"; }

  // The list's data source (set by the list).
  db::TDataSource* DS_Principal = nullptr;

  ui::TLabel* LabelCodigo;  // "Código"
  ui::TDBText* DBTextCodigo;
  ui::TLabel* LabelDescricao;  // "Descrição"
  ui::TDBEdit* DBEditDescricao;
  ui::TGroupBox* GroupBoxLayout;  // "Layout"
  ui::TSpeedButton* B_AbrirArquivo;

  // The designer's data (the first two prepared as the manager prepares its
  // own) and the layout row.
  db::TQuery Q_NotaFiscal, Q_ItemNota, Q_Imprime_Comprovante_Retencao;
  db::TDataSource DS_NotaFiscal, DS_ItemNota, DS_Imprime_Comprovante_Retencao;
  db::TUpdateSQL UPD_ppQ_Reports;
  db::TQuery ppQ_Reports;
  report::TPipelines Pipelines;
  // The layout as the designer left it, loaded (owned by the editor).
  report::TReport* CurrentReport = nullptr;
  TF_GeradorRelatorios* RB_Designer = nullptr;

  void B_AbrirArquivoClick(ui::TObject* Sender);
  void DesignReport();
  void LoadReport();
  void NewReport();
  void AtualizaQuerysReport();
  void DestroiFonteDados();
  void DesignerClose(ui::TObject* Sender, bool& CanClose);
  void ppQ_ReportsAfterPost(db::TDataSet& DataSet);

private:
  std::unique_ptr<report::TDataSetReportData> rbNota_, rbItem_, rbComprovante_;
};

class TF_LayoutNotaFiscal : public TF_EntryGrid5 {
public:
  explicit TF_LayoutNotaFiscal(ui::TComponent* owner);
  std::string className() const override { return "TF_LayoutNotaFiscal"; }

  ui::TDBGrid* DBGrid1;
  TF_LayoutNotaFiscalDetalhe* F_LayoutNotaFiscalDetalhe = nullptr;

  void FormCreate(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override;
  void FormDestroy(ui::TObject* Sender) override;
  void B_NovoClick(ui::TObject* Sender);
  void B_AlteraClick(ui::TObject* Sender) override;
  void B_ExcluiClick(ui::TObject* Sender) override;
  void MainTableAfterInsert(db::TDataSet& DataSet);

  // The paper form `FormName` of ax x ay centimetres defined on the print
  // layer (a second call with the name replaces its size) and selected for
  // the printer; nothing when no printer is installed. Uses no state of the
  // list.
  static void SetCustomForm(const std::string& FormName, double ax, double ay);
  // Selects a form defined before; "OpenPrinter() failed." without a
  // printer, "Falha no WinSpool.SetPrinter()." for a form never defined.
  static void SetFormToPrinter(const std::string& FormName);
};

}  // namespace nf::edoc
