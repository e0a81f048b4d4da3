// Radio buttons: one checked per parent.
#include "platform/ui/RadioButton.h"

namespace ui {

// Checking a button clears its siblings under the same parent, then runs its own OnClick; setting
// the state it already has does nothing.
void TRadioButton::SetChecked(bool c) {
  if (c == checked_) return;
  checked_ = c;
  if (c && Parent())
    for (int i = 0; i < Parent()->ControlCount(); ++i)
      if (auto* other = dynamic_cast<TRadioButton*>(Parent()->Controls(i)); other && other != this) {
        // Written directly, so the sibling's OnClick does not run.
        other->checked_ = false;
        NotifyModelChange(*other, TModelChange::Property);
      }
  NotifyModelChange(*this, TModelChange::Property);
  if (OnClick) OnClick(this);
}

void TRadioButton::Click() { SetChecked(true); }

}  // namespace ui
