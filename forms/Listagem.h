// The run-time listings: TF_Relatorio_Default5, the base report with the
// company logo, a title and a footer with the print date and the page
// number (A4 portrait, 10 mm margins, Arial), and TF_Listagem5, which turns
// the columns of a browse grid into a printed column listing.
//
// The report (QuickRep) and its bands and elements are components of the
// form and live as long as it. CriaRelatorio keeps a pointer to the grid's
// dataset (or its rows), which must outlive the listing's printing.
//
// InstalaListagem, called by the module's load routine, installs the listing
// as the browse base's conference listing (SetExibeListagem): build it from
// the grid, title it, preview it, free it.
#pragma once
#include <memory>
#include <string>

#include "platform/report/Report.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"

namespace nf {

class TF_Relatorio_Default5 : public ui::TForm {
public:
  explicit TF_Relatorio_Default5(ui::TComponent* owner);
  ~TF_Relatorio_Default5() override;
  std::string className() const override { return "TF_Relatorio_Default5"; }

  report::TReport* QuickRep;
  report::TBand* QRBand2;  // page header
  report::TRImage* QRImage1;
  report::TRLabel* QRLabel1;  // the title
  report::TRShape* QRShape2;
  report::TBand* QRBand4;  // page footer
  report::TRLabel* QRLabel4;
  report::TRLabel* QRLabel5;
  report::TRSysData* QRSysData1;
  report::TRLabel* QRLabel6;
  report::TRSysData* QRSysData2;
  report::TRShape* ShapeRodape;

  // Load the company logo once (QRImage1's tag marks it); failures leave
  // the logo area empty.
  void QuickRepBeforePrint(report::TReport& Sender);
  void QRBand2BeforePrint(report::TBand& Sender, bool& PrintBand);

  // Shows the report in the preview window.
  void Preview();

private:
  void CarregaLogotipo();
};

class TF_Listagem5 : public TF_Relatorio_Default5 {
public:
  explicit TF_Listagem5(ui::TComponent* owner);
  ~TF_Listagem5() override;
  std::string className() const override { return "TF_Listagem5"; }

  report::TBand* ColumnHeaderBand1;
  report::TBand* DetailBand1;

  // One column per grid column (for the banded view, per visible column);
  // columns that do not fit even on a landscape page are left out. Nothing
  // is added when the grid has no data.
  void CriaRelatorio(ui::TDBGrid& grid);
  void CriaRelatorio(ui::TcxGridDBTableView& view);
  void CriaRelatorio(ui::TcxGridDBBandedTableView& view);

  // The number of columns printed.
  int ColunasImpressas() const { return colunas_; }

private:
  bool LigaDados(ui::IGridData* rows, db::TDataSource* source);
  void AdicionaColuna(const std::string& caption, const std::string& field, int width, bool devExpress);
  bool Numerico(const std::string& field, bool devExpress) const;
  std::unique_ptr<report::TReportData> rows_;
  double proximaEsquerda_ = 0;
  int colunas_ = 0;
};

// Installs TF_Listagem5 as the browse base's conference listing.
void InstalaListagem();

}  // namespace nf
