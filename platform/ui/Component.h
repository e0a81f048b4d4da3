// The headless component model: TObject, TComponent (owner and owned
// components), TControl (position, caption, font, parent) and TWinControl
// (controls that take the focus and hold child controls).
//
// Ownership: an owner frees the components it owns (last created first) when
// it is freed; a windowed parent frees its child controls. A component freed
// on its own leaves its owner's and its parent's lists. Free() runs the
// component's BeforeDestruction (a form's OnDestroy) before any destructor;
// a plain delete skips it. A component made for one use is held by a
// ui::Owned (platform/ui/Owned.h), which frees it however the scope ends.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Exceptions.h"

namespace ui {

using core::Exception;
// Misuse of the model by the program ("Cannot focus a disabled or invisible
// window"): an internal error, never the user's doing.
NF_EXCEPTION_CLASS(EInvalidOperation, core::EInternalError)
NF_EXCEPTION_CLASS(EComponentError, Exception)

class TComponent;
class TControl;
class TWinControl;
class TForm;

// What a front end hears of the model (platform/qt renders it on screen).
// Setters notify Property; parenting notifies Structure on both parents;
// a component notifies Destroyed as its destruction begins, after which the
// observer must not touch it. Observers run inside model code: they note
// the change and act later, never calling back into the model from the
// notice. Plain data members (geometry, Hint, ReadOnly...) have no setter
// and are read again whenever a front end syncs.
enum class TModelChange { Property, Structure, Destroyed };
class IModelObserver {
public:
  virtual ~IModelObserver() = default;
  virtual void ModelChanged(TComponent& c, TModelChange what) = 0;
};
// The observer must stay alive until removed.
void AddModelObserver(IModelObserver* o);
void RemoveModelObserver(IModelObserver* o);
void NotifyModelChange(TComponent& c, TModelChange what);

class TObject {
public:
  virtual ~TObject() = default;
  // The original class name ("TSpeedButton"); the module compares it.
  virtual std::string className() const { return "TObject"; }
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Key codes of the original platform.
enum : uint16_t {
  VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
  VK_MENU = 0x12, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22,
  VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27,
  VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_F1 = 0x70, VK_F2 = 0x71,
  VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74, VK_F12 = 0x7B
};

// Shift state as a bit set.
enum TShiftFlag : uint8_t { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = uint8_t;

// A shortcut is a key code with the modifier bits of the original.
using TShortCut = uint16_t;
enum : TShortCut { scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000 };
inline TShortCut ShortCut(uint16_t key, TShiftState shift) {
  return static_cast<TShortCut>(key | ((shift & ssShift) ? scShift : 0) |
                                ((shift & ssCtrl) ? scCtrl : 0) | ((shift & ssAlt) ? scAlt : 0));
}
// "Ctrl+S", "Escape", "Alt+Enter", "Ins", "Ctrl+Del", "F4"...; 0 for an
// unknown text.
TShortCut TextToShortCut(const std::string& text);
std::string ShortCutToText(TShortCut sc);

using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
// Key presses carry one character (a code point); 0 means swallowed.
using TKeyPressEvent = std::function<void(TObject* Sender, char32_t& Key)>;

// Colours as 0x00BBGGRR, as the original.
using TColor = uint32_t;
enum : TColor {
  clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clNavy = 0x800000,
  clRed = 0x0000FF, clBlue = 0xFF0000, clWhite = 0xFFFFFF, clGray = 0x808080,
  clWindowText = 0x80000008, clBtnFace = 0x8000000F, clWindow = 0x80000005,
  clGrayText = 0x80000011
};

// A colour as the original's string-to-colour conversion reads it: a colour
// name ("clRed", "clBtnFace"...; any letter case) or an integer ("255",
// "$0000FF"). Raises core::EConvertError "'<text>' is not a valid integer
// value" for anything else.
TColor StringToColor(const std::string& text);

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
struct TFont {
  std::string Name = "MS Sans Serif";
  int Size = 8;
  TColor Color = clWindowText;
  uint8_t Style = 0;  // TFontStyle bits
  bool Bold() const { return Style & fsBold; }
};

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TComponent : public TObject {
public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  std::string className() const override { return "TComponent"; }

  std::string Name;
  int Tag = 0;
  TComponent* Owner() const { return owner_; }
  // Owned components in creation order.
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int i) const { return components_.at(i); }
  // The owned component of that name (case-insensitive), or nullptr.
  TComponent* FindComponent(const std::string& name) const;
  // Moves this component to another owner (nullptr: no owner).
  void SetOwner(TComponent* owner);

  // Runs BeforeDestruction, then deletes. Safe on nullptr through FreeAndNil.
  void Free();
  virtual void BeforeDestruction() {}
  // Completes construction once the object is fully built (see Create).
  virtual void AfterConstruction() {}
  bool Destroying() const { return destroying_; }

  // Text properties by name, for translators: "Caption", "Hint", "Text".
  // Returns false when this component has no such property.
  virtual bool SetTextProperty(const std::string& prop, const std::string& value);
  virtual bool GetTextProperty(const std::string& prop, std::string& value) const;

private:
  void RemoveComponent(TComponent* c);
  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  bool destroying_ = false;
};

template <class T>
void FreeAndNil(T*& p) {
  T* q = p;
  p = nullptr;
  if (q) q->Free();
}

// Creates a component and completes its construction (a form's OnCreate
// runs here). Every component of the model is created through this or
// TApplication::CreateForm.
template <class T, class... A>
T* Create(TComponent* owner, A&&... args);

class TControl : public TComponent {
public:
  explicit TControl(TComponent* owner);
  ~TControl() override;
  std::string className() const override { return "TControl"; }

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* p);
  // The form this control sits on (through its parents), or nullptr.
  TForm* ParentForm() const;

  const std::string& Caption() const { return caption_; }
  virtual void SetCaption(const std::string& c) {
    caption_ = c;
    NotifyModelChange(*this, TModelChange::Property);
  }
  std::string Hint;
  bool ShowHint = true;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool e) {
    enabled_ = e;
    NotifyModelChange(*this, TModelChange::Property);
  }
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool v) {
    visible_ = v;
    NotifyModelChange(*this, TModelChange::Property);
  }
  int Left = 0, Top = 0, Width = 0, Height = 0;
  TAlign Align = TAlign::alNone;
  TFont Font;
  TColor Color = clBtnFace;
  bool ParentFont = true;
  class TPopupMenu* PopupMenu = nullptr;

  // Visible and enabled up through its parents.
  bool Showing() const;

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  // Runs OnClick (the behaviour of a user's click, without the dispatch;
  // UI drivers route clicks through TApplication::Dispatch).
  virtual void Click();

  bool SetTextProperty(const std::string& prop, const std::string& value) override;
  bool GetTextProperty(const std::string& prop, std::string& value) const override;

private:
  friend class TWinControl;
  TWinControl* parent_ = nullptr;
  std::string caption_;
  bool enabled_ = true;
  bool visible_ = true;
};

class TWinControl : public TControl {
public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;
  std::string className() const override { return "TWinControl"; }

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int i) const { return controls_.at(i); }

  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int t);
  bool TabStop = true;

  // Whether the control can take the focus now: showing, enabled and
  // windowed; containers (panels, tool bars) never take it.
  virtual bool CanFocus() const;
  bool Focused() const;
  // Raises EInvalidOperation "Cannot focus a disabled or invisible window"
  // when it cannot take the focus.
  void SetFocus();

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;

  // Focus hooks. DoExit returns false to keep the focus (a failed check).
  virtual void DoEnter();
  virtual bool DoExit();
  // Key handling of the control itself, after the form's preview.
  virtual void KeyDown(uint16_t& key, TShiftState shift);
  virtual void KeyPress(char32_t& key);
  // Whether this control takes the focus as a container (false) or as an
  // input control (true).
  virtual bool IsInputControl() const { return true; }

  // Child controls in tab order (stable for equal tab orders).
  std::vector<TWinControl*> TabList() const;

private:
  friend class TControl;
  void InsertControl(TControl* c);
  void RemoveControl(TControl* c);
  std::vector<TControl*> controls_;
  int tabOrder_ = 0;
};

template <class T, class... A>
T* Create(TComponent* owner, A&&... args) {
  T* c = new T(owner, std::forward<A>(args)...);
  c->AfterConstruction();
  return c;
}

// Creates a component of a form that is being built, in the form's
// constructor: owned by `owner` (which frees it), named, and, when it is a
// control, placed on `parent` (nullptr: none). Its construction is completed
// by the form's own AfterConstruction, as the form's other components are,
// so Place does not complete it.
template <class T>
T* Place(TComponent& owner, TWinControl* parent, const std::string& name) {
  T* c = new T(&owner);
  c->Name = name;
  if constexpr (std::is_base_of_v<TControl, T>) c->SetParent(parent);
  return c;
}
}  // namespace ui
#pragma GCC visibility pop
