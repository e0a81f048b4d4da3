// The print parameter bases TF_Print_Form5 and TF_Print_Form, the consult
// base TF_Consult_Form5 and the export dialog TF_RelatorioExportar.
//
// Button protocol of both print bases. A descendant binds B_Visualiza and
// B_Imprime (OnClick, or by overriding B_VisualizaClick / B_ImprimeClick)
// in its constructor; when the form's creation completes (OnCreate) the
// base keeps those handlers in EventoVisualizaFilho / EventoImprimeFilho
// and puts its guard in front of them:
//   idle    --click--> running (BotaoClicado; the descendant's handler runs)
//   running --click--> running (the click is refused with a silent abort)
//   running --handler ends, also by a failure--> idle
// So the descendant never sees a second click while the first still prints.
//
// Exports. The spreadsheet exports write XLSX files: a path that ends in
// ".xls" (or in nothing the format knows) is written as ".xlsx", so the
// name always tells what the file holds. A cell is a number only when its
// field is numeric, a date only when its field is a date: codes with leading
// zeros, tax numbers and access keys kept in text fields stay text.
//
// Forms created here for one use (the preview, the export dialog and the
// print form it uses) are freed before the routine returns, also after a
// failure.
#pragma once
#include <functional>
#include <string>

#include "runtime/BaseForms.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Translation.h"

namespace nf {

// The name a spreadsheet export writes: `caminho` with the extension
// ".xlsx" (".xls" in any letter case is replaced, any other is kept and
// ".xlsx" appended after it).
std::string NomePlanilha(const std::string& caminho);

class TF_Print_Form5 : public ui::TForm {
public:
  explicit TF_Print_Form5(ui::TComponent* owner);
  std::string className() const override { return "TF_Print_Form5"; }

  ui::TPanel* Panel_ToolBar;
  ui::TToolBar* ToolBar1;
  ui::TSpeedButton* B_Visualiza;
  ui::TSpeedButton* B_Imprime;
  ui::TSpeedButton* B_Exportar;
  ui::TSpeedButton* B_Envia;
  ui::TToolButton* ToolButton6;
  ui::TSpeedButton* B_Sair;
  ui::TPrintDialog* PrintDialog1;
  ui::TsiLang* siLang_F_Print_Form5;

  ui::TNotifyEvent EventoVisualizaFilho;
  ui::TNotifyEvent EventoImprimeFilho;
  // True exactly while a descendant's preview or print handler runs.
  bool BotaoClicado = false;

  virtual void FormCreate(ui::TObject* Sender);
  virtual void FormShow(ui::TObject* Sender) {}
  virtual void FormKeyPress(ui::TObject* Sender, char32_t& Key);
  virtual void B_VisualizaClick(ui::TObject* Sender) {}
  virtual void B_ImprimeClick(ui::TObject* Sender) {}
  void B_ConfiguraClick(ui::TObject* Sender);
  void B_SairClick(ui::TObject* Sender);
  void ToolButton6Click(ui::TObject* Sender);

  // Shows the report in the preview window (created and freed here).
  void Preview(ui::TObject* Sender, report::TReport& Report);
  // The export of the query's rows through the spreadsheet writer: titles in
  // the first row, widths after the texts; 0 columns means every field.
  // Asks before replacing an existing file. Failures reach the caller.
  void exportar_excel(db::TDataSet& Query, const std::string& Caminho, int NumeroColunas);
  // The quick spreadsheet export (sheet "Relatório"); any failure ends in
  // the one message of the form. Offers to open the file.
  void exportar_excel2(db::TDataSet& Query, const std::string& Caminho);
  // Writes the report as a PDF, asking before replacing an existing file.
  void exportar_pdf(report::TReport& Report, const std::string& Caminho);
  // The export dialog over the query and the report.
  void exportar_relatorio(db::TDataSet& Query, report::TReport& Report, int NumeroColunas);

private:
  void ExecutaVisualiza(ui::TObject* Sender);
  void ExecutaImprime(ui::TObject* Sender);
  void Executa(const ui::TNotifyEvent& evento, ui::TObject* Sender);
  void AbrePlanilha(const std::string& Caminho);
};

class TF_Print_Form : public ui::TForm {
public:
  explicit TF_Print_Form(ui::TComponent* owner);
  std::string className() const override { return "TF_Print_Form"; }

  ui::TPanel* Panel_ToolBar;
  ui::TToolBar* ToolBar1;
  ui::TSpeedButton* B_Visualiza;
  ui::TSpeedButton* B_Imprime;
  ui::TSpeedButton* B_Sair;
  ui::TPrintDialog* PrintDialog1;
  ui::TPopupMenu* PopupMenu1;
  ui::TMenuItem* Visualiza1;
  ui::TMenuItem* Imprime1;
  ui::TMenuItem* Sair1;

  ui::TNotifyEvent EventoVisualizaFilho;
  ui::TNotifyEvent EventoImprimeFilho;
  bool BotaoClicado = false;

  virtual void FormCreate(ui::TObject* Sender);
  virtual void FormShow(ui::TObject* Sender);
  virtual void FormKeyPress(ui::TObject* Sender, char32_t& Key);
  virtual void B_VisualizaClick(ui::TObject* Sender) {}
  virtual void B_ImprimeClick(ui::TObject* Sender) {}
  void B_ConfiguraClick(ui::TObject* Sender);
  void B_SairClick(ui::TObject* Sender);

private:
  void Executa(const ui::TNotifyEvent& evento, ui::TObject* Sender);
};

class TF_Consult_Form5 : public TF_Single_Form5 {
public:
  explicit TF_Consult_Form5(ui::TComponent* owner);
  std::string className() const override { return "TF_Consult_Form5"; }

  ui::TSpeedButton* B_Localiza;
  ui::TSpeedButton* b_detalhe;
  ui::TSpeedButton* b_imprime;
  ui::TSpeedButton* b_grafico;

  // Clears the active control; descendants search after calling it.
  virtual void B_LocalizaClick(ui::TObject* Sender);
  // Sorts the grid's query by the column's field and reopens it (a grid
  // without a query is left alone).
  void CliqueTitulo(ui::TDBGrid& Grid, const ui::TColumn& Column);
};

class TF_RelatorioExportar : public TF_Consult_Form5 {
public:
  explicit TF_RelatorioExportar(ui::TComponent* owner);
  std::string className() const override { return "TF_RelatorioExportar"; }

  ui::TLabel* Label1;  // "Caminho"
  ui::TEdit* caminho;
  ui::TSpeedButton* b_arquivo;
  ui::TLabel* Label2;  // "Formato"
  ui::TComboBox* cxComboFormaExportar;
  ui::TSaveDialog* SaveDialog1;
  TF_Print_Form5* F_Print_Form5 = nullptr;

  // What is exported (not owned; they must outlive the dialog).
  db::TDataSet* Q_Registro = nullptr;
  report::TReport* ppRelatorio = nullptr;
  int NumeroTotalColunas = 0;

  void FormCreate(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override;
  void FormDestroy(ui::TObject* Sender) override;
  void b_arquivoClick(ui::TObject* Sender);
  void B_LocalizaClick(ui::TObject* Sender) override;
};

}  // namespace nf
