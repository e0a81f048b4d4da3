// TRadioButton: a radio button on its own (not in a radio group). Checking
// one unchecks the other radio buttons of the same parent.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <string>

#include "platform/ui/Component.h"

namespace ui {

class TRadioButton : public TWinControl {
public:
  explicit TRadioButton(TComponent* owner) : TWinControl(owner) {}
  std::string className() const override { return "TRadioButton"; }
  bool Checked() const { return checked_; }
  // A change runs OnClick.
  void SetChecked(bool c);
  // A user's click checks it.
  void Click() override;

private:
  bool checked_ = false;
};

}  // namespace ui
#pragma GCC visibility pop
