// The preview window: its form definition, page moves, zoom and keys.
#include "forms/Preview.h"

#include <cmath>

#include "runtime/BaseForms.h"
#include "platform/ui/Application.h"
#include "platform/ui/Owned.h"

namespace nf {

// Shows a report in a modal window built around one viewer. The installed handler creates a window
// for the report and calls Execute, which gives the viewer its zoom and report before the modal
// loop starts. Buttons and menu items act on the viewer, and its page and status events write the
// result back to the page box and the status line. The page box also takes the keys for scrolling
// and paging. Executed lets the full page generation be asked for once per showing, when the box
// is first entered.
void InstalaPreview() {
  report::SetPreviewHandler([](report::TReport& r) {
    auto f = ui::CreateOwned<TF_Preview>(ui::Application());
    f->Execute(r);
  });
}

TF_Preview::TF_Preview(ui::TComponent* owner) : ui::TForm(owner) {
  Name = "F_Preview";
  SetCaption("Visualização");
  WindowState = ui::TWindowState::wsMaximized;
  KeyPreview = true;

  Panel_ToolBar = ui::Place<ui::TPanel>(*this, this, "Panel_ToolBar");
  Panel_ToolBar->Align = ui::TAlign::alTop;
  ToolBar1 = ui::Place<ui::TToolBar>(*this, Panel_ToolBar, "ToolBar1");
  B_Sair = NewToolButton(*this, *ToolBar1, "B_Sair", "&Sair", "Fechar a janela");
  B_Imprime = NewToolButton(*this, *ToolBar1, "B_Imprime", "&Imprime", "Imprimir o relatório");
  SpeedButton1 = NewToolButton(*this, *ToolBar1, "SpeedButton1", "", "Imprimir o relatório");
  SpeedButton2 = NewToolButton(*this, *ToolBar1, "SpeedButton2", "", "Fechar a janela");
  SpeedButton3 = NewToolButton(*this, *ToolBar1, "SpeedButton3", "", "Primeira página");
  SpeedButton4 = NewToolButton(*this, *ToolBar1, "SpeedButton4", "", "Página anterior");
  SpeedButton5 = NewToolButton(*this, *ToolBar1, "SpeedButton5", "", "Próxima página");
  SpeedButton6 = NewToolButton(*this, *ToolBar1, "SpeedButton6", "", "Última página");
  Label1 = ui::Place<ui::TLabel>(*this, Panel_ToolBar, "Label1");
  Label1->SetCaption("Paginação");
  NumEdit1 = ui::Place<ui::TNumEdit>(*this, Panel_ToolBar, "NumEdit1");
  NumEdit1->SetDecimals(0);
  NumEdit1->Hint = "Ir para a página ...";
  Label1->FocusControl = NumEdit1;
  Label2 = ui::Place<ui::TLabel>(*this, Panel_ToolBar, "Label2");
  Label2->SetCaption("Zoom");
  AdrockComboBox1 = ui::Place<ui::TComboBox>(*this, Panel_ToolBar, "AdrockComboBox1");
  AdrockComboBox1->Style = ui::TComboBoxStyle::csDropDownList;
  // AdrockComboBox1Change compares these texts, so renaming one of the first three means changing
  // it there, and the first one also in FormShow. A further percentage such as 200% needs no more
  // code.
  for (const char* z : {"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%", "50%", "75%",
                        "100%", "150%"})
    AdrockComboBox1->Items.Add(z);
  Label2->FocusControl = AdrockComboBox1;
  L_Status = ui::Place<ui::TLabel>(*this, this, "L_Status");
  L_Status->Align = ui::TAlign::alBottom;
  ppViewer1 = ui::Place<report::TppViewer>(*this, this, "ppViewer1");
  ppViewer1->Align = ui::TAlign::alClient;

  PopupMenu1 = ui::Place<ui::TPopupMenu>(*this, nullptr, "PopupMenu1");
  Imprime1 = PopupMenu1->AddItem("Imprime1", "Imprime", "Ctrl+P");
  Irparapgina1 = PopupMenu1->AddItem("Irparapgina1", "Ir para página ...", "Ctrl+G");
  Zoom1 = PopupMenu1->AddItem("Zoom1", "Zoom", "Ctrl+Z");
  Sair1 = PopupMenu1->AddItem("Sair1", "Sair", "Escape");
  PopupMenu = PopupMenu1;

  OnShow = [this](ui::TObject* s) { FormShow(s); };
  SpeedButton1->OnClick = [this](ui::TObject* s) { SpeedButton1Click(s); };
  B_Imprime->OnClick = [this](ui::TObject* s) { B_ImprimeClick(s); };
  SpeedButton2->OnClick = [this](ui::TObject* s) { SpeedButton2Click(s); };
  B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
  SpeedButton3->OnClick = [this](ui::TObject* s) { SpeedButton3Click(s); };
  SpeedButton4->OnClick = [this](ui::TObject* s) { SpeedButton4Click(s); };
  SpeedButton5->OnClick = [this](ui::TObject* s) { SpeedButton5Click(s); };
  SpeedButton6->OnClick = [this](ui::TObject* s) { SpeedButton6Click(s); };
  NumEdit1->OnEnter = [this](ui::TObject* s) { NumEdit1Enter(s); };
  NumEdit1->OnExit = [this](ui::TObject* s) { NumEdit1Exit(s); };
  NumEdit1->OnKeyDown = [this](ui::TObject* s, uint16_t& k, ui::TShiftState sh) { NumEdit1KeyDown(s, k, sh); };
  AdrockComboBox1->OnChange = [this](ui::TObject* s) { AdrockComboBox1Change(s); };
  ppViewer1->OnPageChange = [this](ui::TObject* s) { ppViewer1PageChange(s); };
  ppViewer1->OnStatusChange = [this](ui::TObject* s) { ppViewer1StatusChange(s); };
  Imprime1->OnClick = [this](ui::TObject* s) { Imprime1Click(s); };
  Irparapgina1->OnClick = [this](ui::TObject* s) { Irparapgina1Click(s); };
  Zoom1->OnClick = [this](ui::TObject* s) { Zoom1Click(s); };
  Sair1->OnClick = [this](ui::TObject* s) { Sair1Click(s); };
}

// The handlers go first, so that no event from SetReport(nullptr) can write to the window's
// controls during destruction.
TF_Preview::~TF_Preview() {
  // The report belongs to the caller; the viewer only forgets it.
  ppViewer1->OnPageChange = nullptr;
  ppViewer1->OnStatusChange = nullptr;
  ppViewer1->SetReport(nullptr);
}

void TF_Preview::Execute(report::TReport& report) {
  // Page width is also the entry FormShow selects in the zoom box, so the two must be changed
  // together.
  ppViewer1->SetZoomSetting(report::TZoomSetting::zsPageWidth);
  ppViewer1->SetReport(&report);
  ShowModal();
}

void TF_Preview::FormShow(ui::TObject*) {
  // Cleared at each showing, so that entering the page box prepares the report now in the viewer.
  Executed = false;
  AdrockComboBox1->SetItemIndex(AdrockComboBox1->Items.IndexOf("Largura da Página"));
}

void TF_Preview::SpeedButton3Click(ui::TObject*) { ppViewer1->FirstPage(); }
void TF_Preview::SpeedButton4Click(ui::TObject*) { ppViewer1->PriorPage(); }
void TF_Preview::SpeedButton5Click(ui::TObject*) { ppViewer1->NextPage(); }
void TF_Preview::SpeedButton6Click(ui::TObject*) { ppViewer1->LastPage(); }
void TF_Preview::SpeedButton1Click(ui::TObject*) { ppViewer1->Print(); }
void TF_Preview::B_ImprimeClick(ui::TObject*) { ppViewer1->Print(); }
void TF_Preview::SpeedButton2Click(ui::TObject*) { Close(); }
void TF_Preview::B_SairClick(ui::TObject*) { Close(); }

void TF_Preview::NumEdit1Enter(ui::TObject*) {
  if (Executed) return;
  // The page count is known once every page exists.
  if (ppViewer1->Report()) ppViewer1->Report()->Prepared();
  Executed = true;
}

// Rounds to the nearest page, halves away from zero, so 2.5 goes to 3. With no pages it leaves the
// box alone. The explicit call at the end matters when the viewer stays on its page: typing 99 on
// the last page of 12 may raise no page event, and the box would keep 99.
void TF_Preview::GoToBoxPage() {
  long double v = NumEdit1->Value();
  if (ppViewer1->PageCount() == 0) return;
  ppViewer1->GotoPage(static_cast<int>(std::llround(static_cast<double>(v))));
  // The viewer keeps to existing pages; the box shows where it went.
  ppViewer1PageChange(ppViewer1);
}

void TF_Preview::NumEdit1Exit(ui::TObject*) { GoToBoxPage(); }

// Lets the viewer be driven while focus stays in the box. Handled keys end with Key = 0, which
// marks them as consumed; the default case returns earlier, so digits and editing keys still reach
// the edit.
void TF_Preview::NumEdit1KeyDown(ui::TObject*, uint16_t& Key, ui::TShiftState Shift) {
  report::TppViewer& v = *ppViewer1;
  const bool ctrl = Shift & ui::ssCtrl;
  switch (Key) {
    case ui::VK_RETURN:
      GoToBoxPage();
      break;
    case ui::VK_PRIOR:
      // At the top of page 3 this shows the bottom of page 2, so reading upwards goes on without a
      // gap. On page 1, or below the top of a page, it scrolls instead.
      if (v.AtTop() && v.AbsolutePageNo() > 1) {
        v.PriorPage();
        v.ScrollToBottom();
      } else {
        v.ScrollBy(-10);
      }
      break;
    case ui::VK_NEXT:
      if (v.AtBottom() && v.AbsolutePageNo() < v.PageCount()) v.NextPage();
      else v.ScrollBy(10);
      break;
    case ui::VK_HOME:
      // Ctrl moves through the report, the plain key within the current page.
      if (ctrl) v.FirstPage();
      else v.ScrollToTop();
      break;
    case ui::VK_END:
      if (ctrl) v.LastPage();
      else v.ScrollToBottom();
      break;
    case ui::VK_UP:
      v.ScrollBy(-1);
      break;
    case ui::VK_DOWN:
      v.ScrollBy(1);
      break;
    default:
      return;
  }
  Key = 0;
}

// The three named entries are tried first; other text ending in % is read by atoi, which stops at
// the sign, so "75%" gives 75. The emptiness test must precede back(), which is undefined on an
// empty string.
void TF_Preview::AdrockComboBox1Change(ui::TObject*) {
  const std::string z = AdrockComboBox1->Text();
  if (z == "Largura da Página") {
    ppViewer1->SetZoomSetting(report::TZoomSetting::zsPageWidth);
  } else if (z == "Página Inteira") {
    ppViewer1->SetZoomSetting(report::TZoomSetting::zsWholePage);
  } else if (z == "Tamanho Normal") {
    ppViewer1->SetZoomSetting(report::TZoomSetting::zs100Percent);
  } else if (!z.empty() && z.back() == '%') {
    ppViewer1->SetZoomPercentage(std::atoi(z.c_str()));
  }
  // The paging keys are handled by the page box, so focus returns there after a zoom is picked.
  Focus(NumEdit1);
}

void TF_Preview::ppViewer1PageChange(ui::TObject*) { NumEdit1->SetValue(ppViewer1->AbsolutePageNo()); }
void TF_Preview::ppViewer1StatusChange(ui::TObject*) { L_Status->SetCaption(ppViewer1->Status()); }
// The menu item goes through the button's click, so both share one handler.
void TF_Preview::Imprime1Click(ui::TObject*) { B_Imprime->Click(); }
void TF_Preview::Irparapgina1Click(ui::TObject*) { Focus(NumEdit1); }
void TF_Preview::Zoom1Click(ui::TObject*) { Focus(AdrockComboBox1); }
void TF_Preview::Sair1Click(ui::TObject*) { B_Sair->Click(); }

void TF_Preview::Focus(ui::TWinControl* c) {
  if (c->CanFocus()) SetActiveControl(c);
}

}  // namespace nf
