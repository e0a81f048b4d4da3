// TForm: a window of the model, its focus, its keyboard routing and its
// modal run.
//
// Modal run (ShowModal):
//   hidden --ShowModal--> showing (OnShow, OnActivate, focus)
//   showing --modal host returns with ModalResult != 0--> closing
//   closing --OnCloseQuery refuses or OnClose answers caNone--> showing
//           (ModalResult back to 0; the modal host is asked again)
//   closing --otherwise--> hidden; ShowModal returns the result
//           (caFree also releases the form: it is freed by the next
//           TApplication::ProcessMessages after ShowModal returned)
// The modal host (platform/ui/Dialogs.h) is what lets the user act on the
// form; ShowModal is a call with a result, never a nested event loop.
//
// Keys (KeyDown / KeyPress, as a driver or a front end delivers them):
//   KeyDown: menu shortcuts (the active control's pop-up menu, its parents',
//   the form's pop-up menu, the main menu), then Tab moves the focus, then
//   the form's OnKeyDown when KeyPreview, then the active control.
//   KeyPress: the form's OnKeyPress when KeyPreview, then the active control.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <functional>
#include <string>

#include "platform/ui/Component.h"

namespace ui {

class TMainMenu;
class TPopupMenu;

enum TModalResult : int {
  mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
  mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10
};
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TPosition { poDesigned, poDefault, poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TBorderIcon : uint8_t { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TForm : public TWinControl {
public:
  explicit TForm(TComponent* owner);
  ~TForm() override;
  std::string className() const override { return "TForm"; }

  TFormBorderStyle BorderStyle = TFormBorderStyle::bsSizeable;
  uint8_t BorderIcons = biSystemMenu | biMinimize | biMaximize;
  TPosition Position = TPosition::poDesigned;
  TWindowState WindowState = TWindowState::wsNormal;
  bool KeyPreview = false;
  TMainMenu* Menu = nullptr;

  TNotifyEvent OnCreate, OnShow, OnHide, OnActivate, OnDeactivate, OnDestroy, OnResize;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  // OnKeyDown and OnKeyPress are the TWinControl members; with KeyPreview
  // the form sees keys before its controls.

  int ModalResult() const { return modalResult_; }
  void SetModalResult(int r) { modalResult_ = r; }
  bool Modal() const { return modal_; }
  bool Active() const { return active_; }

  // Shows modally through the modal host and returns the modal result.
  // Raises EInvalidOperation "Cannot make a visible window modal" when the
  // form is already showing.
  int ShowModal();
  void Show();
  void Hide();
  // Modal: ModalResult := mrCancel (the run ends). Otherwise OnCloseQuery,
  // OnClose (default caHide) and the action.
  void Close();
  // Frees the form later (TApplication::ProcessMessages), never inside the
  // handler that asked for it.
  void Release();
  bool CloseQuery();

  // Focus. ActiveControl is the control with the focus, or nullptr.
  TWinControl* ActiveControl() const { return active_control_; }
  // Moves the focus; nullptr clears it (the control's exit runs, which posts
  // a pending data-aware edit). Returns false when the current control keeps
  // the focus (its exit check failed).
  bool SetActiveControl(TWinControl* c);
  bool FocusControl(TWinControl* c) { return SetActiveControl(c); }
  // Every focusable input control in tab order, depth first.
  std::vector<TWinControl*> FocusOrder(bool checkTabStop = true) const;
  // Moves to the next (or previous) control in tab order, wrapping.
  void SelectNext(TWinControl* current, bool forward = true, bool checkTabStop = true);
  void SelectFirst();

  // Keyboard entry points; see the file comment.
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  // A menu shortcut of the active control's or the form's menus.
  bool IsShortCut(TShortCut sc);

  void AfterConstruction() override;
  void BeforeDestruction() override;
  bool IsInputControl() const override { return false; }
  bool CanFocus() const override { return false; }
  void SetVisible(bool v) override;

  // Called by every control's destructor: forgets it as the active control
  // of whichever live form holds it.
  static void ForgetControl(TControl* c);
  bool Created() const { return created_; }

protected:
  virtual void DoShow();
  virtual void DoClose(TCloseAction& action);
  virtual void Activate();

private:
  bool CloseModal();
  TWinControl* active_control_ = nullptr;
  TWinControl* exiting_ = nullptr;  // the control whose exit handler runs
  int modalResult_ = 0;
  bool modal_ = false;
  bool active_ = false;
  bool created_ = false;
};

}  // namespace ui
#pragma GCC visibility pop
