// Drives forms as a user does: clicks, typing and keys go through the
// application's dispatch (so failures reach OnException or the error box, and
// the silent abort is swallowed), and the message loop runs after each
// action. Controls are found by name on a form (failing the test when
// absent).
#pragma once
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

namespace testkit {

class UiDriver {
public:
  // The named component of the form (its own components and the form
  // itself); fails the test and raises when absent or of another class.
  template <class T>
  static T& Find(ui::TForm& form, const std::string& name) {
    ui::TComponent* c = form.FindComponent(name);
    T* t = dynamic_cast<T*>(c);
    if (!t) {
      ADD_FAILURE() << "No " << name << " of the expected class on " << form.Name;
      throw core::Exception("No component " + name + " on " + form.Name);
    }
    return *t;
  }

  // A click: a windowed control takes the focus first (as the mouse gives
  // it). Returns false, doing nothing, when the control is hidden or
  // disabled, since a user cannot click it.
  static bool Click(ui::TControl& control);
  static bool Click(ui::TForm& form, const std::string& name);
  // Clicks a menu item (enabled and visible only).
  static bool ClickMenu(ui::TForm& form, const std::string& itemName);
  // Posts a click to run from the message loop (for re-entrancy tests: a
  // handler that processes messages sees it).
  static void PostClick(ui::TControl& control);

  // Focus as the mouse gives it; false when the control keeps it elsewhere.
  static bool Focus(ui::TWinControl& control);
  // Focuses the control and types each character as a key press.
  static void Type(ui::TWinControl& control, const std::string& text);
  // Types into the focused control.
  static void Type(ui::TForm& form, const std::string& text);
  // A key with its character: Enter gives 13, Escape 27, Backspace 8.
  static void Key(ui::TForm& form, uint16_t key, ui::TShiftState shift = 0);
  static void Enter(ui::TForm& form) { Key(form, ui::VK_RETURN); }
  // "Ctrl+S", "Escape", "Alt+Enter"...
  static void ShortCut(ui::TForm& form, const std::string& text);
};

}  // namespace testkit
