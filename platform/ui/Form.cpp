// TForm: visibility, the modal run, focus and keyboard routing.
#include "platform/ui/Form.h"

#include <algorithm>
#include <utility>

#include "platform/core/ScopeGuard.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"

namespace ui {

namespace {
// Drives a form from construction through showing, closing and release, and routes keys and focus
// to its controls. The static list built here holds each form from its constructor to its
// destructor; TApplication::Forms copies it and ForgetControl walks it. AfterConstruction must run
// before Show or ShowModal, which otherwise throw. Both go through SetVisible and then Activate,
// and both ways of closing ask CloseQuery before DoClose. Focus moves on a visible form end in
// SetActiveControl, which runs the old control's exit before the new one's enter.
std::vector<TForm*>& LiveForms() {
  static std::vector<TForm*> forms;
  return forms;
}
}  // namespace

std::vector<TForm*> TApplication::Forms() const { return LiveForms(); }

TForm::TForm(TComponent* owner) : TWinControl(owner) {
  TControl::SetVisible(false);
  LiveForms().push_back(this);
}

TForm::~TForm() {
  NotifyModelChange(*this, TModelChange::Destroyed);
  auto& f = LiveForms();
  f.erase(std::remove(f.begin(), f.end(), this), f.end());
  Application()->FormDestroyed(this);
}

void TForm::ForgetControl(TControl* c) {
  // Clears the pointer without running DoExit, because the control is already being destroyed.
  for (TForm* f : LiveForms())
    if (f->active_control_ == c) f->active_control_ = nullptr;
}

void TForm::AfterConstruction() {
  // Set before OnCreate runs, so that handler may already call Show or ShowModal.
  created_ = true;
  // Owned components finish loading first (translators apply the language).
  for (int i = 0; i < ComponentCount(); ++i) Components(i)->AfterConstruction();
  if (OnCreate) Application()->Dispatch(this, [this] { OnCreate(this); });
}

void TForm::BeforeDestruction() {
  if (OnDestroy) Application()->Dispatch(this, [this] { OnDestroy(this); });
}

void TForm::SetVisible(bool v) {
  if (v == Visible()) return;
  TControl::SetVisible(v);
  if (v) {
    DoShow();
  } else {
    // active_control_ is kept, so the next Activate can give the focus back to the same control.
    active_ = false;
    if (OnHide) OnHide(this);
  }
}

void TForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TForm::Activate() {
  active_ = true;
  if (OnActivate) OnActivate(this);
  // A remembered control gets DoEnter directly, since SetActiveControl returns early for the
  // control that is already active. Otherwise the pointer is cleared first, so SelectFirst has no
  // old control to exit.
  if (!active_control_ || !active_control_->CanFocus()) {
    active_control_ = nullptr;
    SelectFirst();
  } else {
    active_control_->DoEnter();
  }
}

void TForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

void TForm::Show() {
  if (!created_)
    throw EInvalidOperation("Form " + Name + " was not created through ui::Create or CreateForm");
  bool was = Visible();
  SetVisible(true);
  if (!was) Activate();
}

void TForm::Hide() { SetVisible(false); }

int TForm::ShowModal() {
  if (!created_)
    throw EInvalidOperation("Form " + Name + " was not created through ui::Create or CreateForm");
  if (Visible() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
  modal_ = true;
  modalResult_ = mrNone;
  {
    // Set up before the form is shown, so an exception from a handler or the host still ends the
    // run and hides the form. modal_ drops first, so OnHide sees Modal() as false.
    core::ScopeGuard endRun([this] {
      modal_ = false;
      SetVisible(false);
    });
    SetVisible(true);
    Activate();
    for (;;) {
      ModalHost().RunModal(*this);
      if (modalResult_ == mrNone)
        throw EInvalidOperation("The modal run of " + Name + " ended without a modal result");
      if (CloseModal()) break;
    }
  }
  // Read after the guard has hidden the form, so a result set in OnHide is the one returned.
  return modalResult_;
}

bool TForm::CloseQuery() {
  bool can = true;
  if (OnCloseQuery) OnCloseQuery(this, can);
  return can;
}

bool TForm::CloseModal() {
  // Starting at caNone lets a refused query and an OnClose answer of caNone share the branch that
  // resets the result and keeps the run going.
  TCloseAction action = TCloseAction::caNone;
  if (CloseQuery()) {
    action = TCloseAction::caHide;
    DoClose(action);
  }
  if (action == TCloseAction::caNone) {
    modalResult_ = mrNone;
    return false;
  }
  if (action == TCloseAction::caFree) Release();
  return true;
}

void TForm::Close() {
  // Only records the result; OnCloseQuery and OnClose run later, from CloseModal, once the modal
  // host returns.
  if (modal_) {
    modalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = TCloseAction::caHide;
  DoClose(action);
  switch (action) {
    case TCloseAction::caNone: break;
    case TCloseAction::caHide: Hide(); break;
    case TCloseAction::caMinimize: WindowState = TWindowState::wsMinimized; break;
    case TCloseAction::caFree: Hide(); Release(); break;
  }
}

void TForm::Release() { Application()->QueueRelease(this); }

bool TForm::SetActiveControl(TWinControl* c) {
  if (c == active_control_) return true;
  if (c && c->ParentForm() != this) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  if (!Visible()) {
    // A hidden form only remembers where the focus goes when it shows.
    active_control_ = c;
    return true;
  }
  if (c && !c->CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  TWinControl* old = active_control_;
  // A focus change asked for from the old control's own exit handler does
  // not run that handler again (the control is already leaving).
  if (old && old != exiting_) {
    TWinControl* antes = std::exchange(exiting_, old);
    core::ScopeGuard fim([this, antes] { exiting_ = antes; });
    if (!old->DoExit()) return false;
    // If A's exit handler moves the focus to C while B was requested, this returns false and B is
    // not entered; had the handler chosen B itself, it returns true.
    if (active_control_ != old) return active_control_ == c;  // the exit moved the focus itself
  }
  active_control_ = c;
  NotifyModelChange(*this, TModelChange::Property);
  if (c) c->DoEnter();
  return true;
}

namespace {
// A hidden or disabled control drops its whole subtree, while one that merely lacks a tab stop
// still has its children visited.
void CollectFocus(const TWinControl* parent, bool checkTabStop, std::vector<TWinControl*>& out) {
  for (TWinControl* w : parent->TabList()) {
    if (!w->Visible() || !w->Enabled()) continue;
    if (w->IsInputControl() && w->CanFocus() && (!checkTabStop || w->TabStop)) out.push_back(w);
    CollectFocus(w, checkTabStop, out);
  }
}
}  // namespace

std::vector<TWinControl*> TForm::FocusOrder(bool checkTabStop) const {
  std::vector<TWinControl*> out;
  CollectFocus(this, checkTabStop, out);
  return out;
}

void TForm::SelectNext(TWinControl* current, bool forward, bool checkTabStop) {
  auto list = FocusOrder(checkTabStop);
  if (list.empty()) return;
  auto it = std::find(list.begin(), list.end(), current);
  size_t n = list.size();
  size_t next;
  if (it == list.end()) {
    next = forward ? 0 : n - 1;
  } else {
    size_t i = static_cast<size_t>(it - list.begin());
    // Adding n before subtracting keeps the unsigned index from wrapping below zero: with n = 3,
    // going back from 0 gives (0 + 3 - 1) % 3 = 2.
    next = forward ? (i + 1) % n : (i + n - 1) % n;
  }
  SetActiveControl(list[next]);
}

void TForm::SelectFirst() {
  auto list = FocusOrder(true);
  if (!list.empty()) SetActiveControl(list.front());
}

bool TForm::IsShortCut(TShortCut sc) {
  if (sc == 0) return false;
  for (TControl* c = active_control_; c; c = c->Parent())
    if (c->PopupMenu && c->PopupMenu->IsShortCut(sc)) return true;
  if (!active_control_ && PopupMenu && PopupMenu->IsShortCut(sc)) return true;
  if (Menu && Menu->IsShortCut(sc)) return true;
  return false;
}

void TForm::KeyDown(uint16_t& key, TShiftState shift) {
  if (IsShortCut(ShortCut(key, shift))) {
    // A zero key tells the caller that the key was consumed.
    key = 0;
    return;
  }
  if (key == VK_TAB && !(shift & (ssCtrl | ssAlt))) {
    SelectNext(active_control_, !(shift & ssShift), true);
    key = 0;
    return;
  }
  if (KeyPreview && OnKeyDown) {
    OnKeyDown(this, key, shift);
    if (key == 0) return;
  }
  if (active_control_) active_control_->KeyDown(key, shift);
}

void TForm::KeyPress(char32_t& key) {
  if (KeyPreview && OnKeyPress) {
    OnKeyPress(this, key);
    if (key == 0) return;
  }
  if (active_control_) active_control_->KeyPress(key);
}

}  // namespace ui
