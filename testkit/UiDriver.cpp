// User actions through the application's dispatch.
#include "testkit/UiDriver.h"

#include <gtest/gtest.h>

#include "platform/core/Text.h"
#include "platform/ui/Menus.h"

namespace testkit {

namespace {
// Performs clicks, typing, keys and focus changes on forms as a user would. Each action is
// dispatched with its sender and followed by a run of the message loop, so work it posts is
// handled before the call returns. Typing into a control first moves the focus there, and a
// shortcut is split into a key and shift state. A posted click is the exception: it is only
// queued.
void Run(ui::TObject* sender, const std::function<void()>& f) {
  ui::Application()->Dispatch(sender, f);
  ui::Application()->ProcessMessages();
}
}  // namespace

bool UiDriver::Click(ui::TControl& control) {
  if (!control.Showing() || !control.Enabled()) return false;
  // A control can be enabled while its container is not; a button on a disabled panel must refuse
  // the click.
  for (ui::TControl* p = control.Parent(); p; p = p->Parent())
    if (!p->Enabled()) return false;
  Run(&control, [&control] {
    if (auto* w = dynamic_cast<ui::TWinControl*>(&control); w && w->CanFocus() && !w->Focused())
      if (!w->ParentForm()->SetActiveControl(w)) return;
    control.Click();
  });
  return true;
}

bool UiDriver::Click(ui::TForm& form, const std::string& name) {
  return Click(Find<ui::TControl>(form, name));
}

bool UiDriver::ClickMenu(ui::TForm& form, const std::string& itemName) {
  auto& item = Find<ui::TMenuItem>(form, itemName);
  if (!item.Enabled || !item.Visible) return false;
  Run(&item, [&item] { item.Click(); });
  return true;
}

void UiDriver::PostClick(ui::TControl& control) {
  ui::TControl* c = &control;
  // The state is tested when the action runs, since it may have changed by then. Only a pointer is
  // kept, so the control must still exist.
  ui::Application()->PostAction([c] {
    if (c->Showing() && c->Enabled()) c->Click();
  });
}

bool UiDriver::Focus(ui::TWinControl& control) {
  bool ok = false;
  Run(&control, [&] { ok = control.ParentForm()->SetActiveControl(&control); });
  return ok;
}

void UiDriver::Type(ui::TWinControl& control, const std::string& text) {
  if (!control.Focused() && !Focus(control)) {
    ADD_FAILURE() << "Cannot type into " << control.Name << ": the focus stays elsewhere";
    return;
  }
  Type(*control.ParentForm(), text);
}

void UiDriver::Type(ui::TForm& form, const std::string& text) {
  for (char32_t ch : core::ToU32(text)) {
    Run(&form, [&form, ch] {
      char32_t k = ch;
      form.KeyPress(k);
    });
  }
}

void UiDriver::Key(ui::TForm& form, uint16_t key, ui::TShiftState shift) {
  Run(&form, [&form, key, shift] {
    uint16_t k = key;
    form.KeyDown(k, shift);
    // A handler that sets k to 0 has consumed the key, so no character follows. Ctrl and Alt
    // suppress it too: Ctrl+Enter gives KeyDown but no 13.
    if (k == 0 || (shift & (ui::ssCtrl | ui::ssAlt))) return;
    char32_t ch = 0;
    if (key == ui::VK_RETURN) ch = 13;
    else if (key == ui::VK_ESCAPE) ch = 27;
    else if (key == ui::VK_BACK) ch = 8;
    if (ch) form.KeyPress(ch);
  });
}

void UiDriver::ShortCut(ui::TForm& form, const std::string& text) {
  ui::TShortCut sc = ui::TextToShortCut(text);
  if (sc == 0) {
    ADD_FAILURE() << "Unknown shortcut " << text;
    return;
  }
  ui::TShiftState shift = 0;
  if (sc & ui::scShift) shift |= ui::ssShift;
  if (sc & ui::scCtrl) shift |= ui::ssCtrl;
  if (sc & ui::scAlt) shift |= ui::ssAlt;
  Key(form, sc & 0x0FFF, shift);
}

}  // namespace testkit
