// The standard controls of the model: labels, buttons, tool bars, panels,
// edits (plain, masked, date), memos, rich edit, check boxes, radio groups,
// combo boxes and lookup combos, page controls, images.
//
// Text positions (SelStart, SelLength) count code points. Edits change their
// text only through the user's keys (KeyPress) or SetText; both run OnChange
// when the text changes.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <string>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/core/StringList.h"
#include "platform/core/Variant.h"
#include "platform/ui/Component.h"

namespace ui {

class TLabel : public TControl {
public:
  explicit TLabel(TComponent* owner) : TControl(owner) {}
  std::string className() const override { return "TLabel"; }
  TWinControl* FocusControl = nullptr;
  TAlignment Alignment = TAlignment::taLeftJustify;
  bool AutoSize = true;
  bool Transparent = false;
  bool WordWrap = false;
};

class TBevel : public TControl {
public:
  explicit TBevel(TComponent* owner) : TControl(owner) {}
  std::string className() const override { return "TBevel"; }
};

class TImage : public TControl {
public:
  explicit TImage(TComponent* owner) : TControl(owner) {}
  std::string className() const override { return "TImage"; }
  // The picture's encoded bytes (BMP, PNG or JPEG) and where it came from;
  // empty when no picture is loaded.
  std::string PictureData;
  std::string PictureFile;
  bool Stretch = false;
  bool Proportional = false;
  bool Center = false;
  // Raises EInOutError when the file cannot be read.
  void LoadFromFile(const std::string& path);
  void Clear() {
    PictureData.clear();
    PictureFile.clear();
    NotifyModelChange(*this, TModelChange::Property);
  }
  bool Empty() const { return PictureData.empty(); }
};

// A flat graphic button (no focus).
class TSpeedButton : public TControl {
public:
  explicit TSpeedButton(TComponent* owner) : TControl(owner) {}
  std::string className() const override { return "TSpeedButton"; }
  bool Flat = false;
  bool Down = false;
  int GroupIndex = 0;
  bool AllowAllUp = false;
  // A click is ignored while disabled, as the original.
  void Click() override;
};

class TButton : public TWinControl {
public:
  explicit TButton(TComponent* owner) : TWinControl(owner) {}
  std::string className() const override { return "TButton"; }
  int ModalResult = 0;  // set on the parent form after the click handler
  bool Default = false;
  bool Cancel = false;
  void Click() override;
};

class TBitBtn : public TButton {
public:
  explicit TBitBtn(TComponent* owner) : TButton(owner) {}
  std::string className() const override { return "TBitBtn"; }
};

class TPanel : public TWinControl {
public:
  explicit TPanel(TComponent* owner) : TWinControl(owner) { TabStop = false; }
  std::string className() const override { return "TPanel"; }
  bool IsInputControl() const override { return false; }
  TAlignment Alignment = TAlignment::taCenter;
  int BevelOuter = 1;
};

class TGroupBox : public TWinControl {
public:
  explicit TGroupBox(TComponent* owner) : TWinControl(owner) { TabStop = false; }
  std::string className() const override { return "TGroupBox"; }
  bool IsInputControl() const override { return false; }
};

class TScrollBox : public TWinControl {
public:
  explicit TScrollBox(TComponent* owner) : TWinControl(owner) { TabStop = false; }
  std::string className() const override { return "TScrollBox"; }
  bool IsInputControl() const override { return false; }
};

class TToolBar : public TWinControl {
public:
  explicit TToolBar(TComponent* owner) : TWinControl(owner) { TabStop = false; }
  std::string className() const override { return "TToolBar"; }
  bool IsInputControl() const override { return false; }
  bool Flat = true;
  bool ShowCaptions = true;
  int ButtonWidth = 0, ButtonHeight = 0;
};

enum class TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

class TToolButton : public TControl {
public:
  explicit TToolButton(TComponent* owner) : TControl(owner) {}
  std::string className() const override { return "TToolButton"; }
  TToolButtonStyle Style = TToolButtonStyle::tbsButton;
  bool Down = false;
  void Click() override;
};

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

class TCustomEdit : public TWinControl {
public:
  explicit TCustomEdit(TComponent* owner) : TWinControl(owner) { Color = clWindow; }
  std::string className() const override { return "TCustomEdit"; }

  const std::string& Text() const { return text_; }
  // Sets the text; the caret goes to the end with nothing selected.
  virtual void SetText(const std::string& t);
  bool ReadOnly = false;
  int MaxLength = 0;  // 0: no limit (code points)
  TEditCharCase CharCase = TEditCharCase::ecNormal;
  std::string PasswordChar;
  TAlignment Alignment = TAlignment::taLeftJustify;
  TNotifyEvent OnChange;

  int SelStart() const { return selStart_; }
  int SelLength() const { return selLength_; }
  void SetSelStart(int s);
  void SetSelLength(int l);
  void SelectAll();
  std::string SelText() const;
  // Replaces the selection (or inserts at the caret) and moves the caret
  // after the inserted text.
  void SetSelText(const std::string& t);
  void Clear() { SetText(""); }
  void CopyToClipboard() const;
  void CutToClipboard();
  void PasteFromClipboard();

  // Typing: printable characters replace the selection; backspace (8)
  // deletes the selection or the character before the caret; Ctrl+C (3),
  // Ctrl+V (22) and Ctrl+X (24) use the application's clipboard. Read-only
  // edits only copy.
  void KeyPress(char32_t& key) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;

  bool SetTextProperty(const std::string& prop, const std::string& value) override;
  bool GetTextProperty(const std::string& prop, std::string& value) const override;

protected:
  // The edit's own handling of a typed character, after OnKeyPress.
  void TypeKey(char32_t key);
  virtual void Change();

private:
  std::string text_;
  int selStart_ = 0;
  int selLength_ = 0;
};

class TEdit : public TCustomEdit {
public:
  explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
  std::string className() const override { return "TEdit"; }
};

// An edit with an edit mask ("00.000.000/0000-00;0;_"): Text is what the
// user typed; EditText is it formatted by the mask.
class TMaskEdit : public TCustomEdit {
public:
  explicit TMaskEdit(TComponent* owner) : TCustomEdit(owner) {}
  std::string className() const override { return "TMaskEdit"; }
  std::string EditMask;
  std::string EditText() const;
};

// A date edit: Date is 0 when the text is empty; text that is not a valid
// date is refused on exit with "'<text>' is not a valid date".
class TDateEdit : public TCustomEdit {
public:
  explicit TDateEdit(TComponent* owner) : TCustomEdit(owner) {}
  std::string className() const override { return "TDateEdit"; }
  core::TDateTime Date() const;
  void SetDate(core::TDateTime d);
  bool DoExit() override;
};

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TWinControl {
public:
  explicit TMemo(TComponent* owner) : TWinControl(owner) { Color = clWindow; }
  std::string className() const override { return "TMemo"; }
  core::TStringList Lines;
  bool WordWrap = true;
  bool ReadOnly = false;
  bool WantReturns = true;
  int MaxLength = 0;
  TScrollStyle ScrollBars = TScrollStyle::ssNone;
  // Characters per line when WordWrap is set (the width of the control in
  // its font); 0 means no wrapping.
  int WrapColumns = 0;
  TNotifyEvent OnChange;
  std::string Text() const { return Lines.Text(); }
  void SetText(const std::string& t);
  void Clear() { SetText(""); }
  // The lines as the control shows them: each line broken at blanks to
  // WrapColumns when WordWrap is set (a word longer than the line is cut).
  std::vector<std::string> DisplayLines() const;
  // The same, broken to `columns` instead (0 or less: not broken).
  std::vector<std::string> DisplayLines(int columns) const;
  // Deletes the display lines from number `count` + 1 on, as deleting a
  // wrapped memo's lines one by one from the last does: the text is cut
  // where display line `count` + 1 starts. Nothing happens when the memo
  // has no more than `count` display lines.
  void KeepDisplayLines(int count);
  // Typing appends to the last line; Enter (13) starts a new line when
  // WantReturns.
  void KeyPress(char32_t& key) override;
  bool SetTextProperty(const std::string& prop, const std::string& value) override;
};

// A rich edit whose lines each carry a colour and a bold flag.
class TRichEdit : public TWinControl {
public:
  explicit TRichEdit(TComponent* owner) : TWinControl(owner) { Color = clWindow; }
  std::string className() const override { return "TRichEdit"; }
  struct Line {
    std::string Text;
    TColor Color = clBlack;
    bool Bold = false;
  };
  const std::vector<Line>& Lines() const { return lines_; }
  int LineCount() const { return static_cast<int>(lines_.size()); }
  void AddLine(const std::string& text, TColor color = clBlack, bool bold = false);
  void Clear() {
    lines_.clear();
    ++clears_;
    NotifyModelChange(*this, TModelChange::Property);
  }
  // How often the lines were cleared: one who shows them as they come starts
  // again when it moves, even if the new text is already longer than the old.
  int Clears() const { return clears_; }
  std::string Text() const;  // lines joined with "\r\n"
  bool ReadOnly = true;
  // Where the next added line's attributes come from (SelAttributes).
  TColor SelColor = clBlack;
  bool SelBold = false;

private:
  std::vector<Line> lines_;
  int clears_ = 0;
};

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TWinControl {
public:
  explicit TCheckBox(TComponent* owner) : TWinControl(owner) {}
  std::string className() const override { return "TCheckBox"; }
  bool Checked() const { return state_ == TCheckBoxState::cbChecked; }
  // Changing the state runs OnClick, as the original.
  void SetChecked(bool c);
  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState s);
  bool AllowGrayed = false;
  // A user's click toggles the state.
  void Click() override;
  void KeyPress(char32_t& key) override;  // space toggles

private:
  TCheckBoxState state_ = TCheckBoxState::cbUnchecked;
};

class TRadioGroup : public TWinControl {
public:
  explicit TRadioGroup(TComponent* owner) : TWinControl(owner) {}
  std::string className() const override { return "TRadioGroup"; }
  core::TStringList Items;
  int Columns = 1;
  int ItemIndex() const { return itemIndex_; }
  // -1 clears; out of range raises EListError "List index out of bounds (n)".
  // A change runs OnClick.
  void SetItemIndex(int i);
  void KeyDown(uint16_t& key, TShiftState shift) override;  // arrows move

private:
  int itemIndex_ = -1;
};

enum class TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed };

class TComboBox : public TWinControl {
public:
  explicit TComboBox(TComponent* owner) : TWinControl(owner) { Color = clWindow; }
  std::string className() const override { return "TComboBox"; }
  core::TStringList Items;
  TComboBoxStyle Style = TComboBoxStyle::csDropDown;
  int DropDownCount = 8;
  int ItemIndex() const { return itemIndex_; }
  // Selects the item (its text becomes Text) and runs OnChange; -1 clears.
  void SetItemIndex(int i);
  std::string Text() const { return text_; }
  // In a drop-down list only an item's text is taken (else -1 and ""); in
  // the other styles any text, and the index of the item that matches.
  void SetText(const std::string& t);
  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  // Picks an item as the user does: the index, then OnChange and OnSelect.
  void Select(int i);
  void KeyDown(uint16_t& key, TShiftState shift) override;  // up/down move
  bool SetTextProperty(const std::string& prop, const std::string& value) override;

private:
  int itemIndex_ = -1;
  std::string text_;
};

// A combo whose items carry key values: KeyValue is the key of the chosen
// item (Null when none).
class TLookupComboBox : public TWinControl {
public:
  explicit TLookupComboBox(TComponent* owner) : TWinControl(owner) { Color = clWindow; }
  std::string className() const override { return "TLookupComboBox"; }
  void ClearItems();
  void AddItem(const core::Variant& key, const std::string& text);
  int ItemCount() const { return static_cast<int>(keys_.size()); }
  std::string ItemText(int i) const { return texts_.at(i); }
  core::Variant KeyValue() const;
  // A key that no item has leaves nothing chosen.
  void SetKeyValue(const core::Variant& key);
  int ItemIndex() const { return index_; }
  void SetItemIndex(int i);
  std::string Text() const { return index_ >= 0 ? texts_[index_] : std::string(); }
  TNotifyEvent OnChange;

private:
  std::vector<core::Variant> keys_;
  std::vector<std::string> texts_;
  int index_ = -1;
};

class TPageControl;

class TTabSheet : public TWinControl {
public:
  explicit TTabSheet(TComponent* owner) : TWinControl(owner) { TabStop = false; }
  ~TTabSheet() override;
  std::string className() const override { return "TTabSheet"; }
  bool IsInputControl() const override { return false; }
  TPageControl* PageControl() const { return pageControl_; }
  void SetPageControl(TPageControl* pc);
  bool TabVisible = true;
  int PageIndex() const;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;

private:
  friend class TPageControl;
  TPageControl* pageControl_ = nullptr;
};

// Pages: only the active page is visible; its controls take the focus.
class TPageControl : public TWinControl {
public:
  explicit TPageControl(TComponent* owner) : TWinControl(owner) {}
  ~TPageControl() override;
  std::string className() const override { return "TPageControl"; }
  bool IsInputControl() const override { return true; }
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTabSheet* Pages(int i) const { return pages_.at(i); }
  TTabSheet* ActivePage() const { return active_; }
  // Runs OnChanging (which may refuse), hides the old page, shows the new,
  // then OnChange.
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const;
  void SetActivePageIndex(int i);
  TNotifyEvent OnChange;
  std::function<void(TObject* Sender, bool& AllowChange)> OnChanging;

private:
  friend class TTabSheet;
  void AddPage(TTabSheet* p);
  void RemovePage(TTabSheet* p);
  std::vector<TTabSheet*> pages_;
  TTabSheet* active_ = nullptr;
};

}  // namespace ui
#pragma GCC visibility pop
