// TF_Preview: the module's preview window for reports. It shows the laid-out
// pages in its viewer with page moves, zoom, a go-to-page box driven by the
// keyboard, and printing. Callers create it per use, run Execute with the
// report and release it after; the report must outlive the run.
//
// InstalaPreview, called by the module's load routine, installs the window as
// the report layer's preview handler (report::SetPreviewHandler), so
// TReport::Print on the "Screen" device shows it.
#pragma once
#include <string>

#include "platform/report/Report.h"
#include "platform/report/Viewer.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/NumEdit.h"

namespace nf {

class TF_Preview : public ui::TForm {
public:
  explicit TF_Preview(ui::TComponent* owner);
  ~TF_Preview() override;
  std::string className() const override { return "TF_Preview"; }

  ui::TPanel* Panel_ToolBar;
  ui::TToolBar* ToolBar1;
  ui::TSpeedButton* B_Sair;
  ui::TSpeedButton* B_Imprime;
  ui::TSpeedButton* SpeedButton1;  // print
  ui::TSpeedButton* SpeedButton2;  // close
  ui::TSpeedButton* SpeedButton3;  // first page
  ui::TSpeedButton* SpeedButton4;  // previous page
  ui::TSpeedButton* SpeedButton5;  // next page
  ui::TSpeedButton* SpeedButton6;  // last page
  ui::TLabel* Label1;              // "Paginação"
  ui::TNumEdit* NumEdit1;
  ui::TLabel* Label2;              // "Zoom"
  ui::TComboBox* AdrockComboBox1;
  ui::TLabel* L_Status;
  report::TppViewer* ppViewer1;
  ui::TPopupMenu* PopupMenu1;
  ui::TMenuItem* Imprime1;
  ui::TMenuItem* Irparapgina1;
  ui::TMenuItem* Zoom1;
  ui::TMenuItem* Sair1;
  // All pages have been generated (the page count is known).
  bool Executed = false;

  // Shows the report modally in the viewer.
  void Execute(report::TReport& report);

  void FormShow(ui::TObject* Sender);
  void SpeedButton3Click(ui::TObject* Sender);
  void SpeedButton4Click(ui::TObject* Sender);
  void SpeedButton5Click(ui::TObject* Sender);
  void SpeedButton6Click(ui::TObject* Sender);
  void SpeedButton1Click(ui::TObject* Sender);
  void B_ImprimeClick(ui::TObject* Sender);
  void SpeedButton2Click(ui::TObject* Sender);
  void B_SairClick(ui::TObject* Sender);
  void NumEdit1Enter(ui::TObject* Sender);
  void NumEdit1Exit(ui::TObject* Sender);
  void NumEdit1KeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState Shift);
  void AdrockComboBox1Change(ui::TObject* Sender);
  void ppViewer1PageChange(ui::TObject* Sender);
  void ppViewer1StatusChange(ui::TObject* Sender);
  void Imprime1Click(ui::TObject* Sender);
  void Irparapgina1Click(ui::TObject* Sender);
  void Zoom1Click(ui::TObject* Sender);
  void Sair1Click(ui::TObject* Sender);

private:
  void GoToBoxPage();
  void Focus(ui::TWinControl* c);
};

// Installs TF_Preview as the report layer's preview handler.
void InstalaPreview();

}  // namespace nf
