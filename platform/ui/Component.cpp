// Ownership, parenting, focus and shortcut texts of the component model.
#include "platform/ui/Component.h"

#include <algorithm>

#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/ui/Form.h"

namespace ui {

// --- model observers ------------------------------------------------------------

namespace {
// The list is built on first use, so an observer may register during static initialisation of
// another file. It holds plain pointers and owns none of them.
std::vector<IModelObserver*>& Observers() {
  static std::vector<IModelObserver*> observers;
  return observers;
}
}  // namespace

// Duplicates are kept: an observer added twice is told twice, and a single RemoveModelObserver
// drops both entries.
void AddModelObserver(IModelObserver* o) { Observers().push_back(o); }

void RemoveModelObserver(IModelObserver* o) {
  auto& v = Observers();
  v.erase(std::remove(v.begin(), v.end(), o), v.end());
}

// Walks a snapshot but checks each observer against the live list, so one removed by an earlier
// observer is not called, and one added during the walk first hears the next change.
void NotifyModelChange(TComponent& c, TModelChange what) {
  auto& v = Observers();
  if (v.empty()) return;
  // An observer may leave while being told.
  for (IModelObserver* o : std::vector<IModelObserver*>(v))
    if (std::find(v.begin(), v.end(), o) != v.end()) o->ModelChanged(c, what);
}

// --- TComponent -----------------------------------------------------------------

TComponent::TComponent(TComponent* owner) { SetOwner(owner); }

// For a control this sends a second Destroyed notice. ~TControl sent the first; by now only the
// TComponent part is left, and a cast to TControl fails.
TComponent::~TComponent() {
  NotifyModelChange(*this, TModelChange::Destroyed);
  destroying_ = true;
  // Last created first, as the original frees owned components.
  while (!components_.empty()) {
    TComponent* c = components_.back();
    // The child is unlinked from both sides before it is deleted, so its destructor finds no owner
    // and does not edit this list. The loop reads back() afresh each time, so a child that frees a
    // sibling in BeforeDestruction does no harm to the walk.
    components_.pop_back();
    c->owner_ = nullptr;
    c->BeforeDestruction();
    delete c;
  }
  if (owner_) owner_->RemoveComponent(this);
}

// The component goes to the end of the new owner's list, so it counts as the last created there
// and is freed first, whatever its real age.
void TComponent::SetOwner(TComponent* owner) {
  if (owner_ == owner) return;
  if (owner_) owner_->RemoveComponent(this);
  owner_ = owner;
  if (owner_) owner_->components_.push_back(this);
}

void TComponent::RemoveComponent(TComponent* c) {
  auto it = std::find(components_.begin(), components_.end(), c);
  if (it != components_.end()) components_.erase(it);
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  // Unnamed components have an empty Name, so an empty search would otherwise match the first of
  // them. The search covers directly owned components only, and the earliest wins when names
  // repeat.
  if (name.empty()) return nullptr;
  for (TComponent* c : components_)
    if (core::SameText(c->Name, name)) return c;
  return nullptr;
}

void TComponent::Free() {
  // Must come before delete: inside a destructor a virtual call no longer reaches the derived
  // class's override. The object is gone when Free returns.
  BeforeDestruction();
  delete this;
}

bool TComponent::SetTextProperty(const std::string&, const std::string&) { return false; }
bool TComponent::GetTextProperty(const std::string&, std::string&) const { return false; }

// --- TControl ---------------------------------------------------------------------

TControl::TControl(TComponent* owner) : TComponent(owner) {}

TControl::~TControl() {
  NotifyModelChange(*this, TModelChange::Destroyed);
  TForm::ForgetControl(this);
  // Leaves the parent's list, with a Structure notice to that parent. When the parent itself is
  // deleting this control, parent_ is already null and this does nothing.
  SetParent(nullptr);
}

void TControl::SetParent(TWinControl* p) {
  // Setting the same parent again changes nothing, so the control keeps its place among its
  // siblings and its tab order.
  if (parent_ == p) return;
  if (TWinControl* old = parent_) {
    old->RemoveControl(this);
    NotifyModelChange(*old, TModelChange::Structure);
  }
  parent_ = nullptr;
  if (p) {
    p->InsertControl(this);
    NotifyModelChange(*p, TModelChange::Structure);
  }
}

// The walk starts at the control itself, so a form returns itself, and a control in nested forms
// gets the innermost one.
TForm* TControl::ParentForm() const {
  const TControl* c = this;
  while (c) {
    if (auto* f = dynamic_cast<const TForm*>(c)) return const_cast<TForm*>(f);
    c = c->Parent();
  }
  return nullptr;
}

// Only Visible counts here: a disabled control still shows. CanFocus tests Enabled as well.
bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible()) return false;
  return true;
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

bool TControl::SetTextProperty(const std::string& prop, const std::string& value) {
  // Goes through the virtual SetCaption, so overrides run and observers are told; Hint is a plain
  // field and changes without a notice.
  if (core::SameText(prop, "Caption")) { SetCaption(value); return true; }
  if (core::SameText(prop, "Hint")) { Hint = value; return true; }
  return false;
}

bool TControl::GetTextProperty(const std::string& prop, std::string& value) const {
  if (core::SameText(prop, "Caption")) { value = Caption(); return true; }
  if (core::SameText(prop, "Hint")) { value = Hint; return true; }
  return false;
}

// --- TWinControl ------------------------------------------------------------------

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

// Runs before ~TComponent. A child that this control both parents and owns is deleted here and
// leaves components_ through its own destructor, so the owner's loop does not meet it again.
TWinControl::~TWinControl() {
  // A parent frees its child controls (they leave their owners' lists).
  while (!controls_.empty()) {
    TControl* c = controls_.back();
    controls_.pop_back();
    c->parent_ = nullptr;
    c->BeforeDestruction();
    delete c;
  }
}

void TWinControl::InsertControl(TControl* c) {
  c->parent_ = this;
  if (auto* w = dynamic_cast<TWinControl*>(c)) {
    // The new tab order is the number of windowed siblings already present: after an edit and a
    // label, a second edit gets 1. Removing a control does not renumber the rest, so ties can
    // arise; TabList keeps those in insertion order.
    int n = 0;
    for (TControl* o : controls_)
      if (dynamic_cast<TWinControl*>(o)) ++n;
    w->tabOrder_ = n;
  }
  controls_.push_back(c);
}

void TWinControl::RemoveControl(TControl* c) {
  auto it = std::find(controls_.begin(), controls_.end(), c);
  if (it != controls_.end()) controls_.erase(it);
}

void TWinControl::SetTabOrder(int t) { tabOrder_ = t; }

// Lists direct children only, including hidden or disabled ones and those with TabStop off; the
// caller must filter them.
std::vector<TWinControl*> TWinControl::TabList() const {
  std::vector<TWinControl*> out;
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c)) out.push_back(w);
  std::stable_sort(out.begin(), out.end(),
                   [](TWinControl* a, TWinControl* b) { return a->tabOrder_ < b->tabOrder_; });
  return out;
}

bool TWinControl::CanFocus() const {
  if (!IsInputControl()) return false;
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return ParentForm() != nullptr;
}

bool TWinControl::Focused() const {
  TForm* f = ParentForm();
  return f && f->ActiveControl() == this;
}

void TWinControl::SetFocus() {
  TForm* f = ParentForm();
  if (!f || !CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  f->FocusControl(this);
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

bool TWinControl::DoExit() {
  if (OnExit) OnExit(this);
  return true;
}

void TWinControl::KeyDown(uint16_t& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(char32_t& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

// --- shortcut texts -----------------------------------------------------------------

namespace {
struct KeyName {
  uint16_t key;
  const char* name;
};
const KeyName kKeyNames[] = {
    {VK_BACK, "BkSp"},   {VK_TAB, "Tab"},     {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},
    {VK_SPACE, "Space"}, {VK_PRIOR, "PgUp"},  {VK_NEXT, "PgDn"},    {VK_END, "End"},
    {VK_HOME, "Home"},   {VK_LEFT, "Left"},   {VK_UP, "Up"},        {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"},   {VK_INSERT, "Ins"},  {VK_DELETE, "Del"},
};
}  // namespace

// Modifiers may come in any order. "Ctrl+Shift+S" gives 0x4000 | 0x2000 | 0x53 = 0x6053, which
// ShortCutToText writes as "Shift+Ctrl+S". A modifier with no key after it gives 0.
TShortCut TextToShortCut(const std::string& text) {
  std::string rest = text;
  TShortCut mods = 0;
  for (;;) {
    if (core::StartsText("Ctrl+", rest)) { mods |= scCtrl; rest = rest.substr(5); }
    else if (core::StartsText("Shift+", rest)) { mods |= scShift; rest = rest.substr(6); }
    else if (core::StartsText("Alt+", rest)) { mods |= scAlt; rest = rest.substr(4); }
    else break;
  }
  // Long spellings accepted on input only; the table holds the short names that ShortCutToText
  // writes.
  if (core::SameText(rest, "Escape")) return mods | VK_ESCAPE;
  if (core::SameText(rest, "Insert")) return mods | VK_INSERT;
  if (core::SameText(rest, "Delete")) return mods | VK_DELETE;
  for (const KeyName& k : kKeyNames)
    if (core::SameText(rest, k.name)) return mods | k.key;
  if (rest.size() == 1) {
    char c = rest[0];
    // A letter's key code is its upper-case character, so "s" and "S" both give 0x53.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return mods | static_cast<uint16_t>(c);
  }
  if (rest.size() >= 2 && (rest[0] == 'F' || rest[0] == 'f')) {
    int n = 0;
    // Stopping once n passes 12 keeps a long run of digits from overflowing. "F12" gives 12 and
    // VK_F1 + 11 = 0x7B; "F13" is refused, and so is "F1x", whose stray character resets n to 0.
    for (size_t i = 1; i < rest.size() && n <= 12; ++i) {
      if (rest[i] < '0' || rest[i] > '9') { n = 0; break; }
      n = n * 10 + (rest[i] - '0');
    }
    if (n >= 1 && n <= 12) return mods | static_cast<uint16_t>(VK_F1 + n - 1);
  }
  return 0;
}

std::string ShortCutToText(TShortCut sc) {
  if (sc == 0) return "";
  std::string out;
  if (sc & scShift) out += "Shift+";
  if (sc & scCtrl) out += "Ctrl+";
  if (sc & scAlt) out += "Alt+";
  // Strips the modifier bits: 0x6053 leaves 0x53, "S".
  uint16_t key = sc & 0x0FFF;
  for (const KeyName& k : kKeyNames)
    if (k.key == key) return out + k.name;
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return out + static_cast<char>(key);
  if (key >= VK_F1 && key <= VK_F12) return out + "F" + std::to_string(key - VK_F1 + 1);
  // A key without a name is written as its decimal code, such as "#186". TextToShortCut does not
  // read this form back: it returns 0.
  return out + "#" + std::to_string(key);
}

// --- colours ------------------------------------------------------------------------

namespace {

// The original's colour names: the standard colours, then the system ones
// (0x80000000 plus the system colour's index).
const std::pair<const char*, TColor> kCores[] = {
    {"clBlack", 0x000000},        {"clMaroon", 0x000080},         {"clGreen", 0x008000},
    {"clOlive", 0x008080},        {"clNavy", 0x800000},           {"clPurple", 0x800080},
    {"clTeal", 0x808000},         {"clGray", 0x808080},           {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},          {"clLime", 0x00FF00},           {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},         {"clFuchsia", 0xFF00FF},        {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},        {"clMoneyGreen", 0xC0DCC0},     {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},        {"clMedGray", 0xA4A0A0},        {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},    {"clScrollBar", 0x80000000},    {"clBackground", 0x80000001},
    {"clActiveCaption", 0x80000002}, {"clInactiveCaption", 0x80000003}, {"clMenu", 0x80000004},
    {"clWindow", 0x80000005},     {"clWindowFrame", 0x80000006},  {"clMenuText", 0x80000007},
    {"clWindowText", 0x80000008}, {"clCaptionText", 0x80000009},  {"clActiveBorder", 0x8000000A},
    {"clInactiveBorder", 0x8000000B}, {"clAppWorkSpace", 0x8000000C}, {"clHighlight", 0x8000000D},
    {"clHighlightText", 0x8000000E}, {"clBtnFace", 0x8000000F},   {"clBtnShadow", 0x80000010},
    {"clGrayText", 0x80000011},   {"clBtnText", 0x80000012},      {"clInactiveCaptionText", 0x80000013},
    {"clBtnHighlight", 0x80000014}, {"cl3DDkShadow", 0x80000015}, {"cl3DLight", 0x80000016},
    {"clInfoText", 0x80000017},   {"clInfoBk", 0x80000018},       {"clHotLight", 0x8000001A},
    {"clGradientActiveCaption", 0x8000001B}, {"clGradientInactiveCaption", 0x8000001C},
    {"clMenuHighlight", 0x8000001D}, {"clMenuBar", 0x8000001E},
};

}  // namespace

TColor StringToColor(const std::string& text) {
  for (const auto& [nome, cor] : kCores)
    if (core::SameText(nome, text)) return cor;
  // The cast keeps the low 32 bits, so a result of -2147483643 becomes 0x80000005, the same value
  // as clWindow.
  return static_cast<TColor>(core::StrToInt(text));
}

}  // namespace ui
