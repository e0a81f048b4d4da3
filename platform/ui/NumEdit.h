// TNumEdit: the numeric input box. With the focus it holds the plain number
// for typing ("1234,50"); without it, DisplayText is the number with
// Decimals decimals and, when ShowSeparator, thousands separators
// ("1.234,50"), in the module's format settings. Keys are filtered so that
// only a well-formed number can be typed; "-" toggles the sign; leaving the
// box checks MinValue..MaxValue (both 0: no range) and keeps the focus when
// the check fails. A refused key beeps (TApplication::Beep) and is dropped.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include "platform/ui/Controls.h"

namespace ui {

class TNumEdit : public TCustomEdit {
public:
  explicit TNumEdit(TComponent* owner);
  std::string className() const override { return "TNumEdit"; }

  int Decimals() const { return decimals_; }
  void SetDecimals(int d);
  bool ShowSeparator = true;
  long double MaxValue = 0;
  long double MinValue = 0;
  TNotifyEvent OnOutOfRange;

  // Read from the text: a text equal to the control's name is 0; otherwise
  // "0", every digit and the first decimal separator, negative when the
  // text begins with "-".
  long double Value() const;
  // The text becomes the number in fixed notation; all selected when
  // focused.
  void SetValue(long double v);
  // What the box shows: the text while focused, else the formatted number.
  std::string DisplayText() const;

  void DoEnter() override;
  bool DoExit() override;
  void KeyPress(char32_t& key) override;
  // The first click into an unfocused box focuses it and selects all.
  void Click() override;

private:
  std::string Fixed(long double v) const;
  bool AllSelected() const;
  void Refuse(char32_t& key);
  int decimals_ = 2;
};

}  // namespace ui
#pragma GCC visibility pop
