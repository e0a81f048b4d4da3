// The plain window templates every screen derives from: the toolbar windows
// TF_Global_Form5 / TF_Single_Form5 and the older TF_Global_Form /
// TF_Single_Form, and the parameter dialogs TFilter and TFilter5.
//
// A descendant adds its components in its constructor (owned by the form,
// parented where they sit), sets Name and Caption, and either overrides the
// handlers below (calling the base one first, as the originals call their
// inherited handler) or rebinds the form's events. Forms are created through
// ui::Create or TApplication::CreateForm so that OnCreate runs.
#pragma once
#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"

namespace nf {

// Enter as Tab, shared by every base form's FormKeyPress: Enter in a data
// grid moves its selected column one to the right (from the last back to the
// first) and is not swallowed; in a memo it keeps its effect when
// `exceptMemo`; otherwise it is swallowed and the focus moves to the next
// control. With `needActive` nothing happens without an active control, and
// with `ignoreFailure` a failed focus move is ignored.
void EnterAsTab(ui::TForm& form, char32_t& key, bool exceptMemo, bool needActive = false,
                bool ignoreFailure = false);

// A toolbar button of the bases: navy, bold, flat, with caption and hint.
ui::TSpeedButton* NewToolButton(ui::TForm& form, ui::TWinControl& bar, const std::string& name,
                                const std::string& caption, const std::string& hint);

class TF_Global_Form5 : public ui::TForm {
public:
  explicit TF_Global_Form5(ui::TComponent* owner);
  std::string className() const override { return "TF_Global_Form5"; }

  ui::TPanel* Panel_ToolBar;
  ui::TBevel* Bevel_Panel;
  ui::TPanel* Panel_TopToolBar;
  ui::TToolBar* ToolBar1;
  ui::TPanel* Panel_Separator;
};

class TF_Single_Form5 : public TF_Global_Form5 {
public:
  explicit TF_Single_Form5(ui::TComponent* owner);
  std::string className() const override { return "TF_Single_Form5"; }

  ui::TSpeedButton* B_Sair;
  ui::TPopupMenu* PopupMenu3;
  ui::TMenuItem* Sair1;

  // Processes pending messages so the screen paints while a descendant's
  // creation goes on.
  virtual void FormCreate(ui::TObject* Sender);
  virtual void FormShow(ui::TObject* Sender) {}
  virtual void FormDestroy(ui::TObject* Sender) {}
  virtual void B_SairClick(ui::TObject* Sender);
  virtual void Sair1Click(ui::TObject* Sender);
  // Enter as Tab; Enter in a memo keeps its effect.
  virtual void FormKeyPress(ui::TObject* Sender, char32_t& Key);
};

class TF_Global_Form : public ui::TForm {
public:
  explicit TF_Global_Form(ui::TComponent* owner);
  std::string className() const override { return "TF_Global_Form"; }

  ui::TPanel* Panel_ToolBar;
  ui::TBevel* Bevel_Panel;
  ui::TPanel* Panel_TopToolBar;
  ui::TToolBar* ToolBar1;

  virtual void B_SairClick(ui::TObject* Sender);
};

class TF_Single_Form : public TF_Global_Form {
public:
  explicit TF_Single_Form(ui::TComponent* owner);
  std::string className() const override { return "TF_Single_Form"; }

  ui::TSpeedButton* B_Sair;
  ui::TPopupMenu* PopupMenu3;
  ui::TMenuItem* Sair1;

  virtual void FormCreate(ui::TObject* Sender);
  virtual void FormShow(ui::TObject* Sender) {}
  virtual void FormDestroy(ui::TObject* Sender) {}
  // The base class's close, then its own.
  void B_SairClick(ui::TObject* Sender) override;
  virtual void Sair1Click(ui::TObject* Sender);
  // Enter as Tab, in memos too.
  virtual void FormKeyPress(ui::TObject* Sender, char32_t& Key);
};

// OK and Cancela both close the dialog: a modal run ends with mrCancel
// either way; descendants that must know which was pressed keep it
// themselves.
class TFilter : public ui::TForm {
public:
  explicit TFilter(ui::TComponent* owner);
  std::string className() const override { return "TFilter"; }

  ui::TPanel* Panel_ToolBar;
  ui::TToolBar* ToolBar1;
  ui::TSpeedButton* B_OK;
  ui::TSpeedButton* B_Cancela;

  virtual void B_OKClick(ui::TObject* Sender);
  virtual void B_CancelaClick(ui::TObject* Sender);
  virtual void FormKeyPress(ui::TObject* Sender, char32_t& Key);
};

// OK ends the run with mrOk, Cancela with mrCancel; both first clear the
// active control (posting a pending edit).
class TFilter5 : public ui::TForm {
public:
  explicit TFilter5(ui::TComponent* owner);
  std::string className() const override { return "TFilter5"; }

  ui::TPanel* Panel_ToolBar;
  ui::TToolBar* ToolBar1;
  ui::TSpeedButton* SpeedButton2;  // "&OK"
  ui::TSpeedButton* SpeedButton1;  // "&Cancela"

  virtual void SpeedButton2Click(ui::TObject* Sender);
  virtual void SpeedButton1Click(ui::TObject* Sender);
  virtual void FormKeyPress(ui::TObject* Sender, char32_t& Key);
};

}  // namespace nf
