// TNumEdit: key filter, sign toggle, decimal handling and range check.
#include "platform/ui/NumEdit.h"

#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/ui/Application.h"

namespace ui {

// Keeps a number as edit text and filters the typing so that the text stays readable as a number.
// The text is the sole store: Value parses it on each call, and SetValue, DoEnter and SetDecimals
// write it back in fixed notation. KeyPress either changes the text itself and clears the key, or
// passes the key on to TypeKey. DoExit checks the range before the base class sees the exit.
TNumEdit::TNumEdit(TComponent* owner) : TCustomEdit(owner) {
  Alignment = TAlignment::taRightJustify;
  TCustomEdit::SetText(Fixed(0));
}

std::string TNumEdit::Fixed(long double v) const {
  return core::FloatToStrFixed(static_cast<double>(v), decimals_);
}

void TNumEdit::SetDecimals(int d) {
  long double v = Value();
  // Held to 0..255; SetValue then rewrites the text with the new count.
  decimals_ = d < 0 ? 0 : (d > 255 ? 255 : d);
  SetValue(v);
}

long double TNumEdit::Value() const {
  const std::string& t = Text();
  if (!Name.empty() && t == Name) return 0;
  const char sep = core::ModuleFormatSettings().DecimalSeparator;
  std::string num = "0";
  bool haveSep = false;
  // With "," as separator, "-1.234,5" collects "01234,5" and gives -1234.5. The leading "0" lets
  // an empty text read as 0.
  for (char c : t) {
    if (c >= '0' && c <= '9') num += c;
    else if (c == sep && !haveSep) { num += c; haveSep = true; }
  }
  long double v = core::StrToFloat(num);
  return (!t.empty() && t[0] == '-') ? -v : v;
}

void TNumEdit::SetValue(long double v) {
  TCustomEdit::SetText(Fixed(v));
  if (Focused()) SelectAll();
}

std::string TNumEdit::DisplayText() const {
  if (Focused()) return Text();
  double v = static_cast<double>(Value());
  return ShowSeparator ? core::FloatToStrNumber(v, decimals_) : core::FloatToStrFixed(v, decimals_);
}

void TNumEdit::DoEnter() {
  TCustomEdit::SetText(Fixed(Value()));
  SelectAll();
  TCustomEdit::DoEnter();
}

bool TNumEdit::DoExit() {
  // One limit other than 0 switches on both: with MaxValue 100 and MinValue 0, -1 is refused.
  if (MaxValue != 0 || MinValue != 0) {
    long double v = Value();
    if (v < MinValue || v > MaxValue) {
      if (OnOutOfRange) OnOutOfRange(this);
      else Application()->Beep();
      SelectAll();
      return false;
    }
  }
  return TCustomEdit::DoExit();
}

void TNumEdit::Click() {
  // Once the box has the focus a click leaves the selection alone, so the caret can be placed.
  if (!Focused() && CanFocus()) {
    SetFocus();
    SelectAll();
  }
  TControl::Click();
}

bool TNumEdit::AllSelected() const {
  return SelStart() == 0 && SelLength() == static_cast<int>(core::Length(Text())) && SelLength() > 0;
}

void TNumEdit::Refuse(char32_t& key) {
  Application()->Beep();
  key = 0;
}

void TNumEdit::KeyPress(char32_t& key) {
  TWinControl::KeyPress(key);  // the user's OnKeyPress first
  // The handler swallowed the key by setting it to 0.
  if (key == 0) return;
  const char32_t sep = static_cast<unsigned char>(core::ModuleFormatSettings().DecimalSeparator);
  // Either key gives the module's separator, whatever the keyboard sends.
  if (key == U',' || key == U'.') key = sep;

  const bool digit = key >= U'0' && key <= U'9';
  const bool accepted = digit || key == sep || key == U'-' || key == 8 || key == 3 || key == 22 || key == 24;
  const std::u32string text = core::ToU32(Text());
  const bool negative = !text.empty() && text[0] == U'-';
  if (!accepted) return Refuse(key);
  // Nothing may land before the minus sign.
  if (key != U'-' && negative && SelStart() == 0 && SelLength() == 0) return Refuse(key);
  if (key == sep && decimals_ == 0) return Refuse(key);

  if (key == U'-') {
    // With everything selected the minus replaces the text and starts a new negative number.
    if (AllSelected()) {
      TypeKey(key);
      return;
    }
    int caret = SelStart();
    if (negative) {
      TCustomEdit::SetText(core::FromU32(text.substr(1)));
      // The caret moves with the digits: removing the sign shifts it one left, adding it one
      // right.
      SetSelStart(caret > 0 ? caret - 1 : 0);
    } else if (Value() != 0) {
      TCustomEdit::SetText("-" + core::FromU32(text));
      SetSelStart(caret + 1);
    }
    key = 0;
    return;
  }

  const size_t sepPos = text.find(sep);
  if (key == sep) {
    // A second separator is not inserted; the caret jumps behind the one already there.
    if (sepPos != std::u32string::npos && !AllSelected()) {
      SetSelStart(static_cast<int>(sepPos) + 1);
      key = 0;
      return;
    }
    if (!AllSelected()) {
      int caret = SelStart();
      // Digits behind the new separator become decimals, so the surplus is cut: "123456" with the
      // caret at 1 and 2 decimals becomes "123", then "1,23".
      if (static_cast<int>(text.size()) - caret > decimals_) {
        TCustomEdit::SetText(core::FromU32(text.substr(0, caret + decimals_)));
        SetSelStart(caret);
      }
    }
    TypeKey(key);
    return;
  }

  // A full decimal part: a new digit replaces the last one, or is refused at
  // the end. Keys that add no character (backspace, copy, cut) make no room:
  // dropping a digit for them would lose what the user typed.
  const bool adds = digit || key == 22;
  if (adds && sepPos != std::u32string::npos && SelLength() == 0 &&
      SelStart() > static_cast<int>(sepPos) &&
      static_cast<int>(text.size() - sepPos - 1) >= decimals_) {
    int caret = SelStart();
    if (caret < static_cast<int>(text.size())) {
      // With 2 decimals, typing 9 at caret 3 in "12,34" first gives "12,3", then "12,93".
      TCustomEdit::SetText(core::FromU32(text.substr(0, text.size() - 1)));
      SetSelStart(caret);
    } else {
      return Refuse(key);
    }
  }
  TypeKey(key);
}

}  // namespace ui
