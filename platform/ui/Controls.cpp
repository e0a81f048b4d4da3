// Behaviour of the standard controls.
#include "platform/ui/Controls.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

namespace ui {

// --- pictures and buttons ----------------------------------------------------

void TImage::LoadFromFile(const std::string& path) {
  // Opens the file before touching any field, so a failed open raises with the previous picture
  // still in place. Binary mode keeps the encoded bytes exactly as stored. An empty file yields
  // empty PictureData, so Empty() is true although PictureFile names the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw core::EInOutError("Cannot open file \"" + path + "\"");
  std::ostringstream s;
  s << in.rdbuf();
  PictureData = s.str();
  PictureFile = path;
  NotifyModelChange(*this, TModelChange::Property);
}

void TSpeedButton::Click() {
  if (Enabled()) TControl::Click();
}

void TToolButton::Click() {
  if (Enabled()) TControl::Click();
}

void TButton::Click() {
  if (!Enabled()) return;
  TControl::Click();
  // ModalResult is read only after the click handler has run, so a handler can set it to 0 to keep
  // the form from receiving a result, or choose another value.
  if (ModalResult != 0)
    if (TForm* f = ParentForm()) f->SetModalResult(ModalResult);
}

// --- edits ------------------------------------------------------------------------

void TCustomEdit::SetText(const std::string& t) {
  // Case folding comes before the comparison: with ecUpperCase and "ABC" in the edit, setting
  // "abc" moves the caret to 3 but does not run Change. Text and caret are both stored before
  // Change, so a handler sees the finished state.
  std::string v = t;
  if (CharCase == TEditCharCase::ecUpperCase) v = core::UpperCase(v);
  if (CharCase == TEditCharCase::ecLowerCase) v = core::LowerCase(v);
  bool changed = v != text_;
  text_ = v;
  selStart_ = static_cast<int>(core::Length(text_));
  selLength_ = 0;
  NotifyModelChange(*this, TModelChange::Property);
  if (changed) Change();
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

// Both selection setters keep 0 <= selStart_ and selStart_ + selLength_ <= the text length in code
// points. Moving the start drops the selection, so set the start first and the length second: in a
// text of 5, start 3 and length 10 leave 2 selected.
void TCustomEdit::SetSelStart(int s) {
  int n = static_cast<int>(core::Length(text_));
  selStart_ = std::clamp(s, 0, n);
  selLength_ = 0;
  NotifyModelChange(*this, TModelChange::Property);
}

void TCustomEdit::SetSelLength(int l) {
  int n = static_cast<int>(core::Length(text_));
  selLength_ = std::clamp(l, 0, n - selStart_);
  NotifyModelChange(*this, TModelChange::Property);
}

void TCustomEdit::SelectAll() {
  selStart_ = 0;
  selLength_ = static_cast<int>(core::Length(text_));
  NotifyModelChange(*this, TModelChange::Property);
}

// core::Copy counts from 1 while selStart_ counts from 0, hence the + 1.
std::string TCustomEdit::SelText() const { return core::Copy(text_, selStart_ + 1, selLength_); }

// The one routine through which typing, deleting and pasting change the text; deleting is
// replacing with "". It does not test ReadOnly, so a caller acting for the user must do that
// first, as the key and clipboard methods here do.
void TCustomEdit::SetSelText(const std::string& t) {
  // The selection counts code points, so the replacement is done on UTF-32; the same indexes
  // applied to the encoded string could split a character.
  std::u32string u = core::ToU32(text_);
  std::u32string ins = core::ToU32(t);
  if (MaxLength > 0) {
    // Room is what the limit leaves once the selection is gone: MaxLength 5, text "abcd" with 2
    // selected leaves 2 characters and room for 3. SetText does not apply the limit, so the text
    // can already exceed it; room is then 0, and the selection is removed with nothing inserted.
    long room = MaxLength - static_cast<long>(u.size() - selLength_);
    if (room < 0) room = 0;
    if (static_cast<long>(ins.size()) > room) ins.resize(room);
  }
  u.replace(selStart_, selLength_, ins);
  std::string v = core::FromU32(u);
  if (CharCase == TEditCharCase::ecUpperCase) v = core::UpperCase(v);
  if (CharCase == TEditCharCase::ecLowerCase) v = core::LowerCase(v);
  bool changed = v != text_;
  text_ = v;
  selStart_ += static_cast<int>(ins.size());
  selLength_ = 0;
  NotifyModelChange(*this, TModelChange::Property);
  if (changed) Change();
}

void TCustomEdit::CopyToClipboard() const {
  // With nothing selected the clipboard keeps its old content instead of being emptied.
  if (selLength_ > 0) Application()->ClipboardText = SelText();
}

void TCustomEdit::CutToClipboard() {
  if (ReadOnly || selLength_ == 0) return;
  // Must precede the deletion, which clears the selection that SelText reads.
  CopyToClipboard();
  SetSelText("");
}

void TCustomEdit::PasteFromClipboard() {
  if (!ReadOnly) SetSelText(Application()->ClipboardText);
}

void TCustomEdit::KeyDown(uint16_t& key, TShiftState shift) {
  // The base handling comes first and gets key by reference, so the switch acts on whatever value
  // it leaves there. The length is taken afterwards for the same reason: a handler may have
  // changed the text.
  TWinControl::KeyDown(key, shift);
  int n = static_cast<int>(core::Length(text_));
  switch (key) {
    case VK_LEFT: SetSelStart(selStart_ - 1); break;
    // With a selection the caret goes to its end, otherwise one forward: start 2 with 3 selected
    // gives 5, start 2 with none gives 3. SetSelStart clamps at both ends, so the arrow keys need
    // no bounds test here.
    case VK_RIGHT: SetSelStart(selStart_ + selLength_ + (selLength_ ? 0 : 1)); break;
    case VK_HOME: SetSelStart(0); break;
    case VK_END: SetSelStart(n); break;
    case VK_DELETE:
      if (!ReadOnly) {
        // Without a selection, the character after the caret is selected so that the same
        // replacement deletes it. At the end of the text there is none to select and nothing is
        // removed.
        if (selLength_ == 0 && selStart_ < n) selLength_ = 1;
        SetSelText("");
      }
      break;
    default: return;
  }
}

void TCustomEdit::KeyPress(char32_t& key) {
  TWinControl::KeyPress(key);
  // A key of 0 after the base call means the character has been consumed and must not be typed.
  if (key != 0) TypeKey(key);
}

void TCustomEdit::TypeKey(char32_t key) {
  // Copying is handled ahead of the ReadOnly test because it leaves the text alone; everything
  // below it can edit.
  if (key == 3) { CopyToClipboard(); return; }
  if (ReadOnly) return;
  if (key == 22) { PasteFromClipboard(); return; }
  if (key == 24) { CutToClipboard(); return; }
  if (key == 8) {
    if (selLength_ == 0) {
      if (selStart_ == 0) return;
      // Turns the caret into a selection of the character before it: caret 3 becomes start 2,
      // length 1. SetSelText then deletes it and leaves the caret at 2.
      --selStart_;
      selLength_ = 1;
    }
    SetSelText("");
    return;
  }
  // Remaining control codes are dropped here, so they never enter the text.
  if (key < 32) return;
  SetSelText(core::FromU32(std::u32string(1, key)));
}

bool TCustomEdit::SetTextProperty(const std::string& prop, const std::string& value) {
  if (core::SameText(prop, "Text")) { SetText(value); return true; }
  return TControl::SetTextProperty(prop, value);
}

bool TCustomEdit::GetTextProperty(const std::string& prop, std::string& value) const {
  if (core::SameText(prop, "Text")) { value = text_; return true; }
  return TControl::GetTextProperty(prop, value);
}

std::string TMaskEdit::EditText() const {
  return EditMask.empty() ? Text() : core::FormatMaskText(EditMask, Text());
}

// A result of 0 covers both blank and unreadable text; DoExit is where the two are told apart.
// SetDate writes 0 back as empty text, which keeps the pair consistent.
core::TDateTime TDateEdit::Date() const {
  std::string t = core::Trim(Text());
  if (t.empty()) return 0;
  core::TDateTime d = 0;
  if (!core::TryStrToDate(t, d)) return 0;
  return d;
}

void TDateEdit::SetDate(core::TDateTime d) { SetText(d == 0 ? std::string() : core::DateToStr(d)); }

bool TDateEdit::DoExit() {
  std::string t = core::Trim(Text());
  core::TDateTime d = 0;
  // Blank text passes. For a bad date the exception leaves before TWinControl::DoExit, so the base
  // exit handling does not run.
  if (!t.empty() && !core::TryStrToDate(t, d))
    throw core::EConvertError("'" + t + "' is not a valid date");
  return TWinControl::DoExit();
}

// --- memo and rich edit -----------------------------------------------------------

void TMemo::SetText(const std::string& t) {
  Lines.SetText(t);
  NotifyModelChange(*this, TModelChange::Property);
  if (OnChange) OnChange(this);
}

namespace {

// Where each display line of one logical line starts (code points) and how
// long it is: broken after the last blank that fits in `columns`, a longer
// word cut; blanks at a break belong to neither line.
std::vector<std::pair<size_t, size_t>> WrapLine(const std::u32string& line, size_t columns) {
  // `columns` must be at least 1: with 0 a word would advance by nothing and the loop would not
  // end. Both callers check this. An empty line still yields one piece, (0, 0), so it takes up a
  // display line.
  std::vector<std::pair<size_t, size_t>> out;
  size_t start = 0;
  if (line.empty()) out.emplace_back(0, 0);
  while (start < line.size()) {
    std::u32string_view rest(line.data() + start, line.size() - start);
    if (rest.size() <= columns) {
      out.emplace_back(start, rest.size());
      break;
    }
    // The search includes index `columns` itself, so a word that exactly fills the width stays
    // whole: "abcd ef" at 4 finds the blank at 4 and gives (0, 4) and (5, 2). A blank found only
    // at 0 would leave an empty piece, so the text is cut at the full width instead.
    size_t cut = rest.rfind(U' ', columns);
    size_t take = (cut == std::u32string_view::npos || cut == 0) ? columns : cut;
    size_t length = take;
    while (length > 0 && rest[length - 1] == U' ') --length;
    out.emplace_back(start, length);
    start += take;
    while (start < line.size() && line[start] == U' ') ++start;
  }
  return out;
}

}  // namespace

std::vector<std::string> TMemo::DisplayLines() const { return DisplayLines(WordWrap ? WrapColumns : 0); }

std::vector<std::string> TMemo::DisplayLines(int columns) const {
  std::vector<std::string> out;
  for (const std::string& line : Lines) {
    if (columns <= 0) {
      out.push_back(line);
      continue;
    }
    std::u32string text = core::ToU32(line);
    for (const auto& [start, length] : WrapLine(text, static_cast<size_t>(columns)))
      out.push_back(core::FromU32(text.substr(start, length)));
  }
  return out;
}

void TMemo::KeepDisplayLines(int count) {
  if (count < 0) count = 0;
  // Returning here leaves the text as it is and does not run OnChange, which SetText at the end
  // would do.
  if (static_cast<int>(DisplayLines().size()) <= count) return;
  core::TStringList kept;
  int shown = 0;
  for (const std::string& line : Lines) {
    if (shown >= count) break;
    size_t pieces = 1;
    std::u32string text;
    std::vector<std::pair<size_t, size_t>> wrap;
    // This must be the same condition DisplayLines() uses, or the count of pieces would differ
    // from what is shown. Without wrapping, each logical line counts as one piece.
    if (WordWrap && WrapColumns > 0) {
      text = core::ToU32(line);
      wrap = WrapLine(text, static_cast<size_t>(WrapColumns));
      pieces = wrap.size();
    }
    if (shown + static_cast<int>(pieces) <= count) {
      kept.Add(line);
      shown += static_cast<int>(pieces);
    } else {
      // Reached only for a wrapped line, since a single piece always fits while shown < count;
      // `text` and `wrap` are therefore filled. Example: "aaa bbb ccc" at 4 columns starts pieces
      // at 0, 4 and 8; with count 2 and shown 0 the cut is at 8, keeping "aaa bbb " with its
      // trailing blank.
      kept.Add(core::FromU32(text.substr(0, wrap[static_cast<size_t>(count - shown)].first)));
      shown = count;
    }
  }
  SetText(kept.Text());
}

void TMemo::KeyPress(char32_t& key) {
  TWinControl::KeyPress(key);
  if (key == 0 || ReadOnly) return;
  if (key == 13) {
    if (WantReturns) Lines.Add("");
  } else if (key == 8) {
    if (Lines.Count() == 0) return;
    int last = Lines.Count() - 1;
    std::string l = Lines[last];
    // Backspace on an empty last line removes the line itself, so the next one shortens the line
    // above.
    if (l.empty()) Lines.Delete(last);
    else Lines.Put(last, core::Copy(l, 1, static_cast<long>(core::Length(l)) - 1));
  } else if (key >= 32) {
    if (Lines.Count() == 0) Lines.Add("");
    int last = Lines.Count() - 1;
    Lines.Put(last, Lines[last] + core::FromU32(std::u32string(1, key)));
  } else {
    return;
  }
  NotifyModelChange(*this, TModelChange::Property);
  if (OnChange) OnChange(this);
}

bool TMemo::SetTextProperty(const std::string& prop, const std::string& value) {
  if (core::SameText(prop, "Text")) { SetText(value); return true; }
  return TControl::SetTextProperty(prop, value);
}

void TRichEdit::AddLine(const std::string& text, TColor color, bool bold) {
  lines_.push_back({text, color, bold});
  NotifyModelChange(*this, TModelChange::Property);
}

std::string TRichEdit::Text() const {
  std::string out;
  // The last line gets its "\r\n" too: lines "a" and "b" give "a\r\nb\r\n".
  for (const Line& l : lines_) out += l.Text + "\r\n";
  return out;
}

// --- check box, radio group, combos --------------------------------------------------

void TCheckBox::SetState(TCheckBoxState s) {
  // An unchanged state ends here, so a handler that sets the same state again does not start
  // another round.
  if (s == state_) return;
  state_ = s;
  NotifyModelChange(*this, TModelChange::Property);
  // The base Click is named explicitly: this class's own Click would toggle the state again and
  // come back here.
  TControl::Click();
}

void TCheckBox::SetChecked(bool c) {
  SetState(c ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked);
}

void TCheckBox::Click() {
  if (!Enabled()) return;
  // The cycle is unchecked, checked, grayed, unchecked; without AllowGrayed the grayed step is
  // skipped. SetState itself accepts cbGrayed regardless of that flag.
  if (state_ == TCheckBoxState::cbUnchecked) SetState(TCheckBoxState::cbChecked);
  else if (state_ == TCheckBoxState::cbChecked && AllowGrayed) SetState(TCheckBoxState::cbGrayed);
  else SetState(TCheckBoxState::cbUnchecked);
}

void TCheckBox::KeyPress(char32_t& key) {
  TWinControl::KeyPress(key);
  if (key == U' ') Click();
}

void TRadioGroup::SetItemIndex(int i) {
  if (i < -1 || i >= Items.Count())
    throw core::EListError("List index out of bounds (" + std::to_string(i) + ")");
  if (i == itemIndex_) return;
  itemIndex_ = i;
  NotifyModelChange(*this, TModelChange::Property);
  TControl::Click();
}

void TRadioGroup::KeyDown(uint16_t& key, TShiftState shift) {
  TWinControl::KeyDown(key, shift);
  if (key == VK_DOWN || key == VK_RIGHT) {
    // The selection stops at either end without wrapping round. With nothing chosen (-1), down or
    // right picks item 0, while up or left does nothing.
    if (itemIndex_ + 1 < Items.Count()) SetItemIndex(itemIndex_ + 1);
  } else if (key == VK_UP || key == VK_LEFT) {
    if (itemIndex_ > 0) SetItemIndex(itemIndex_ - 1);
  }
}

void TComboBox::SetItemIndex(int i) {
  if (i < -1 || i >= Items.Count())
    throw core::EListError("List index out of bounds (" + std::to_string(i) + ")");
  // There is no early return for an unchanged index, so the text is copied again from the item,
  // picking up an edit made to Items since.
  itemIndex_ = i;
  text_ = i >= 0 ? Items[i] : std::string();
  NotifyModelChange(*this, TModelChange::Property);
}

void TComboBox::Select(int i) {
  // SetItemIndex runs no handler itself; a user's pick runs both from here, after index and text
  // are in place. An index out of range raises before either runs.
  SetItemIndex(i);
  if (OnChange) OnChange(this);
  if (OnSelect) OnSelect(this);
}

void TComboBox::SetText(const std::string& t) {
  int i = -1;
  // The match is exact, and the first of several equal items wins.
  for (int k = 0; k < Items.Count(); ++k)
    if (Items[k] == t) { i = k; break; }
  if (Style == TComboBoxStyle::csDropDownList) {
    itemIndex_ = i;
    text_ = i >= 0 ? t : std::string();
  } else {
    itemIndex_ = i;
    text_ = t;
  }
  NotifyModelChange(*this, TModelChange::Property);
}

void TComboBox::KeyDown(uint16_t& key, TShiftState shift) {
  TWinControl::KeyDown(key, shift);
  if (key == VK_DOWN && itemIndex_ + 1 < Items.Count()) Select(itemIndex_ + 1);
  else if (key == VK_UP && itemIndex_ > 0) Select(itemIndex_ - 1);
}

bool TComboBox::SetTextProperty(const std::string& prop, const std::string& value) {
  if (core::SameText(prop, "Text")) { SetText(value); return true; }
  return TControl::SetTextProperty(prop, value);
}

void TLookupComboBox::ClearItems() {
  keys_.clear();
  texts_.clear();
  // Goes with emptying the lists: KeyValue and Text use index_ without checking it against the
  // size. The field is set directly, so OnChange does not run.
  index_ = -1;
  NotifyModelChange(*this, TModelChange::Property);
}

void TLookupComboBox::AddItem(const core::Variant& key, const std::string& text) {
  // Keys and texts are parallel lists where one index means one item, so both must grow together.
  keys_.push_back(key);
  texts_.push_back(text);
  NotifyModelChange(*this, TModelChange::Property);
}

core::Variant TLookupComboBox::KeyValue() const {
  return index_ >= 0 ? keys_[index_] : core::Variant::Null();
}

void TLookupComboBox::SetKeyValue(const core::Variant& key) {
  // A null or empty key chooses nothing, even if an item carries such a key. With duplicate keys
  // the first item is taken. OnChange runs through SetItemIndex, and only if the index really
  // changes.
  int found = -1;
  if (!key.IsNullOrEmpty())
    for (size_t i = 0; i < keys_.size(); ++i)
      if (keys_[i] == key) { found = static_cast<int>(i); break; }
  SetItemIndex(found);
}

void TLookupComboBox::SetItemIndex(int i) {
  if (i < -1 || i >= ItemCount())
    throw core::EListError("List index out of bounds (" + std::to_string(i) + ")");
  if (i == index_) return;
  index_ = i;
  NotifyModelChange(*this, TModelChange::Property);
  if (OnChange) OnChange(this);
}

// --- pages ------------------------------------------------------------------------------

TTabSheet::~TTabSheet() {
  // Takes the sheet out of the control's list, which holds plain pointers and would otherwise keep
  // one to a destroyed sheet.
  if (pageControl_) pageControl_->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* pc) {
  if (pageControl_ == pc) return;
  // Leaving the old control comes before the assignment, because RemovePage resets pageControl_ to
  // null and would wipe out the new value.
  if (pageControl_) pageControl_->RemovePage(this);
  pageControl_ = pc;
  if (pc) {
    SetParent(pc);
    pc->AddPage(this);
  }
}

int TTabSheet::PageIndex() const {
  if (!pageControl_) return -1;
  for (int i = 0; i < pageControl_->PageCount(); ++i)
    if (pageControl_->Pages(i) == this) return i;
  return -1;
}

TPageControl::~TPageControl() {
  // Detaches the sheets first, so a sheet destroyed later does not call RemovePage on a control
  // that is gone.
  for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
  pages_.clear();
  active_ = nullptr;
}

void TPageControl::AddPage(TTabSheet* p) {
  pages_.push_back(p);
  // The first page becomes active without running OnChanging, OnShow or OnChange; later ones are
  // added hidden.
  if (!active_) {
    active_ = p;
  } else {
    p->SetVisible(false);
  }
}

void TPageControl::RemovePage(TTabSheet* p) {
  pages_.erase(std::remove(pages_.begin(), pages_.end(), p), pages_.end());
  p->pageControl_ = nullptr;
  if (active_ == p) active_ = pages_.empty() ? nullptr : pages_.front();
}

void TPageControl::SetActivePage(TTabSheet* page) {
  if (page == active_) return;
  if (page && page->pageControl_ != this)
    throw EInvalidOperation("Tab sheet " + page->Name + " is not a page of " + Name);
  // Starts true so that a control without OnChanging allows the switch. A refusal returns before
  // anything has changed.
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  if (!allow) return;
  // OnHide runs while active_ is still the old page; OnShow and the final OnChange already see the
  // new one. A null page is accepted and leaves no page active.
  if (active_) {
    active_->SetVisible(false);
    if (active_->OnHide) active_->OnHide(active_);
  }
  active_ = page;
  NotifyModelChange(*this, TModelChange::Property);
  if (page) {
    page->SetVisible(true);
    if (page->OnShow) page->OnShow(page);
  }
  // The focus leaves a control of a page that is no longer showing.
  if (TForm* f = ParentForm())
    if (f->ActiveControl() && !f->ActiveControl()->Showing()) f->SetActiveControl(this);
  if (OnChange) OnChange(this);
}

int TPageControl::ActivePageIndex() const { return active_ ? active_->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int i) {
  // An index out of range deactivates the current page instead of raising, unlike the item setters
  // of the lists above; OnChanging may still refuse.
  if (i < 0 || i >= PageCount()) {
    SetActivePage(nullptr);
    return;
  }
  SetActivePage(pages_[i]);
}

}  // namespace ui
