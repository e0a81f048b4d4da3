// Base windows and parameter dialogs: their form definitions and handlers.
#include "runtime/BaseForms.h"

#include "platform/ui/Application.h"

namespace nf {

// Builds the base windows and parameter dialogs in code and gives them shared keyboard and button
// behaviour. Constructors create the components with the form as owner; where they bind events,
// lambdas call the virtual handlers, so a descendant's override is reached without binding again.
// The FormKeyPress handlers all pass through EnterAsTab and differ only in its flags. A derived
// window relies on its base constructor having filled ToolBar1 before it adds its button.
void EnterAsTab(ui::TForm& form, char32_t& key, bool exceptMemo, bool needActive,
                bool ignoreFailure) {
  if (key != 13) return;
  ui::TWinControl* active = form.ActiveControl();
  if (auto* grid = dynamic_cast<ui::TDBGrid*>(active)) {
    int n = grid->ColumnCount();
    // With 3 columns, index 1 goes to 2 and index 2 goes to 0; a grid without columns also gets 0.
    grid->SetSelectedIndex(grid->SelectedIndex() + 1 < n ? grid->SelectedIndex() + 1 : 0);
    return;
  }
  // Returns before the key is cleared, which is what leaves Enter to the memo. Without an active
  // control both casts give null and the code goes on.
  if (exceptMemo && (dynamic_cast<ui::TMemo*>(active) || dynamic_cast<ui::TRichEdit*>(active))) return;
  if (needActive && !active) return;
  // Cleared before the focus moves, so Enter is swallowed even when SelectNext raises.
  key = 0;
  if (!ignoreFailure) {
    form.SelectNext(active, true, true);
    return;
  }
  // Only core::Exception is held back here; anything else still reaches the caller.
  try {
    form.SelectNext(active, true, true);
  } catch (const core::Exception&) {
    // the dialog stays where it is
  }
}

ui::TSpeedButton* NewToolButton(ui::TForm& form, ui::TWinControl& bar, const std::string& name,
                                const std::string& caption, const std::string& hint) {
  // The form is the owner and the bar only the parent: the button's life follows the form, its
  // place follows the bar.
  auto* b = new ui::TSpeedButton(&form);
  b->Name = name;
  b->SetCaption(caption);
  b->Hint = hint;
  b->Flat = true;
  b->Font.Color = ui::clNavy;
  b->Font.Style = ui::fsBold;
  b->SetParent(&bar);
  return b;
}

namespace {

// Toolbar panel, bevel, top panel and tool bar of the toolbar windows.
void BuildToolBar(ui::TForm& f, ui::TPanel*& panel, ui::TBevel*& bevel, ui::TPanel*& top,
                  ui::TToolBar*& bar) {
  // The pointers are references to the caller's fields, filled in here. The panel has to come
  // first because the other three are parented on it.
  panel = ui::Place<ui::TPanel>(f, &f, "Panel_ToolBar");
  panel->Align = ui::TAlign::alTop;
  bevel = ui::Place<ui::TBevel>(f, panel, "Bevel_Panel");
  top = ui::Place<ui::TPanel>(f, panel, "Panel_TopToolBar");
  bar = ui::Place<ui::TToolBar>(f, panel, "ToolBar1");
  bar->Font.Color = ui::clNavy;
  bar->Font.Style = ui::fsBold;
}
}  // namespace

// --- TF_Global_Form5 / TF_Single_Form5 ----------------------------------------

TF_Global_Form5::TF_Global_Form5(ui::TComponent* owner) : ui::TForm(owner) {
  Name = "F_Global_Form5";
  SetCaption("<Inserir um Título>");
  BorderStyle = ui::TFormBorderStyle::bsSingle;
  Position = ui::TPosition::poScreenCenter;
  BuildToolBar(*this, Panel_ToolBar, Bevel_Panel, Panel_TopToolBar, ToolBar1);
  // Needs ToolBar1, which holds no valid pointer until BuildToolBar has run.
  Panel_Separator = ui::Place<ui::TPanel>(*this, ToolBar1, "Panel_Separator");
}

TF_Single_Form5::TF_Single_Form5(ui::TComponent* owner) : TF_Global_Form5(owner) {
  // The base constructor has already set a name and border style; the values set here replace
  // them.
  Name = "F_Single_Form5";
  BorderStyle = ui::TFormBorderStyle::bsSizeable;
  BorderIcons = ui::biSystemMenu | ui::biMinimize;
  // Lets the form see a key before the focused control does; EnterAsTab depends on this to catch
  // Enter.
  KeyPreview = true;
  B_Sair = NewToolButton(*this, *ToolBar1, "B_Sair", "&Sair", "Fechar a tela");
  PopupMenu3 = new ui::TPopupMenu(this);
  PopupMenu3->Name = "PopupMenu3";
  Sair1 = PopupMenu3->AddItem("Sair1", "&Sair", "Escape");
  PopupMenu = PopupMenu3;

  // The handlers are virtual and run only when the event fires, so these bindings reach the
  // overrides of a descendant whose constructor has not yet run at this point.
  OnCreate = [this](ui::TObject* s) { FormCreate(s); };
  OnShow = [this](ui::TObject* s) { FormShow(s); };
  OnDestroy = [this](ui::TObject* s) { FormDestroy(s); };
  OnKeyPress = [this](ui::TObject* s, char32_t& k) { FormKeyPress(s, k); };
  B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
  Sair1->OnClick = [this](ui::TObject* s) { Sair1Click(s); };
}

void TF_Single_Form5::FormCreate(ui::TObject*) { ui::Application()->ProcessMessages(); }
void TF_Single_Form5::B_SairClick(ui::TObject*) { Close(); }
// Goes through the button, so a descendant that rebinds B_Sair's OnClick changes the menu item and
// its shortcut as well.
void TF_Single_Form5::Sair1Click(ui::TObject*) { B_Sair->Click(); }
void TF_Single_Form5::FormKeyPress(ui::TObject*, char32_t& Key) { EnterAsTab(*this, Key, true); }

// --- TF_Global_Form / TF_Single_Form -----------------------------------------------

TF_Global_Form::TF_Global_Form(ui::TComponent* owner) : ui::TForm(owner) {
  Name = "F_Global_Form";
  SetCaption("<Inserir um Título>");
  BorderStyle = ui::TFormBorderStyle::bsSingle;
  Position = ui::TPosition::poScreenCenter;
  BuildToolBar(*this, Panel_ToolBar, Bevel_Panel, Panel_TopToolBar, ToolBar1);
}

// Not bound to any event in this class, which has no such button; TF_Single_Form creates B_Sair
// and binds it.
void TF_Global_Form::B_SairClick(ui::TObject*) { Close(); }

TF_Single_Form::TF_Single_Form(ui::TComponent* owner) : TF_Global_Form(owner) {
  Name = "F_Single_Form";
  BorderStyle = ui::TFormBorderStyle::bsSizeable;
  BorderIcons = ui::biSystemMenu | ui::biMinimize;
  KeyPreview = true;
  B_Sair = NewToolButton(*this, *ToolBar1, "B_Sair", "&Sair", "Cerra la pantalla");
  PopupMenu3 = new ui::TPopupMenu(this);
  PopupMenu3->Name = "PopupMenu3";
  Sair1 = PopupMenu3->AddItem("Sair1", "&Salir", "Escape");
  PopupMenu = PopupMenu3;

  OnCreate = [this](ui::TObject* s) { FormCreate(s); };
  OnShow = [this](ui::TObject* s) { FormShow(s); };
  OnDestroy = [this](ui::TObject* s) { FormDestroy(s); };
  OnKeyPress = [this](ui::TObject* s, char32_t& k) { FormKeyPress(s, k); };
  B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
  Sair1->OnClick = [this](ui::TObject* s) { Sair1Click(s); };
}

void TF_Single_Form::FormCreate(ui::TObject*) { ui::Application()->ProcessMessages(); }
void TF_Single_Form::B_SairClick(ui::TObject* Sender) {
  TF_Global_Form::B_SairClick(Sender);
  Close();
}
void TF_Single_Form::Sair1Click(ui::TObject*) { B_Sair->Click(); }
void TF_Single_Form::FormKeyPress(ui::TObject*, char32_t& Key) { EnterAsTab(*this, Key, false); }

// --- TFilter / TFilter5 ----------------------------------------------------------------

TFilter::TFilter(ui::TComponent* owner) : ui::TForm(owner) {
  Name = "Filter";
  SetCaption("Filter");
  BorderStyle = ui::TFormBorderStyle::bsSingle;
  Position = ui::TPosition::poScreenCenter;
  KeyPreview = true;
  Panel_ToolBar = ui::Place<ui::TPanel>(*this, this, "Panel_ToolBar");
  ToolBar1 = ui::Place<ui::TToolBar>(*this, Panel_ToolBar, "ToolBar1");
  B_OK = NewToolButton(*this, *ToolBar1, "B_OK", "&OK", "");
  B_Cancela = NewToolButton(*this, *ToolBar1, "B_Cancela", "&Cancela", "");
  B_OK->OnClick = [this](ui::TObject* s) { B_OKClick(s); };
  B_Cancela->OnClick = [this](ui::TObject* s) { B_CancelaClick(s); };
  OnKeyPress = [this](ui::TObject* s, char32_t& k) { FormKeyPress(s, k); };
}

void TFilter::B_OKClick(ui::TObject*) { Close(); }
void TFilter::B_CancelaClick(ui::TObject*) { Close(); }
void TFilter::FormKeyPress(ui::TObject*, char32_t& Key) { EnterAsTab(*this, Key, true); }

TFilter5::TFilter5(ui::TComponent* owner) : ui::TForm(owner) {
  Name = "Filter5";
  SetCaption("Filter5");
  KeyPreview = true;
  Panel_ToolBar = ui::Place<ui::TPanel>(*this, this, "Panel_ToolBar");
  ToolBar1 = ui::Place<ui::TToolBar>(*this, Panel_ToolBar, "ToolBar1");
  // The numbers run against the order on the bar: SpeedButton2 is OK and is created first,
  // SpeedButton1 is Cancela.
  SpeedButton2 = NewToolButton(*this, *ToolBar1, "SpeedButton2", "&OK", "");
  SpeedButton1 = NewToolButton(*this, *ToolBar1, "SpeedButton1", "&Cancela", "");
  SpeedButton2->OnClick = [this](ui::TObject* s) { SpeedButton2Click(s); };
  SpeedButton1->OnClick = [this](ui::TObject* s) { SpeedButton1Click(s); };
  OnKeyPress = [this](ui::TObject* s, char32_t& k) { FormKeyPress(s, k); };
}

void TFilter5::SpeedButton2Click(ui::TObject*) {
  // Done before the result is set: if posting the pending edit raises, the result stays unset and
  // the dialog does not end with mrOk.
  SetActiveControl(nullptr);
  SetModalResult(ui::mrOk);
}

void TFilter5::SpeedButton1Click(ui::TObject*) {
  SetActiveControl(nullptr);
  SetModalResult(ui::mrCancel);
}

// Memos get no exception here, a key without an active control passes through untouched, and a
// failed focus move leaves Enter swallowed with no error shown.
void TFilter5::FormKeyPress(ui::TObject*, char32_t& Key) { EnterAsTab(*this, Key, false, true, true); }

}  // namespace nf
