// Menus: TMenuItem (caption, shortcut, click), TPopupMenu and TMainMenu.
// Items are components of the form; the item tree is kept apart from
// ownership, as the original does.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <string>
#include <vector>

#include "platform/ui/Component.h"

namespace ui {

class TMenuItem : public TComponent {
public:
  explicit TMenuItem(TComponent* owner) : TComponent(owner) {}
  ~TMenuItem() override;
  std::string className() const override { return "TMenuItem"; }

  std::string Caption;  // "-" is a separator
  std::string Hint;
  TShortCut ShortCut = 0;
  bool Enabled = true;
  bool Visible = true;
  bool Checked = false;
  TNotifyEvent OnClick;

  void Add(TMenuItem* item);
  void Remove(TMenuItem* item);
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int i) const { return items_.at(i); }
  TMenuItem* ParentItem() const { return parent_; }
  bool IsLine() const { return Caption == "-"; }

  // Runs OnClick when enabled.
  virtual void Click();
  // The enabled, visible item (itself or below) with that shortcut, or nullptr.
  TMenuItem* FindShortCut(TShortCut sc);

  bool SetTextProperty(const std::string& prop, const std::string& value) override;
  bool GetTextProperty(const std::string& prop, std::string& value) const override;

private:
  std::vector<TMenuItem*> items_;
  TMenuItem* parent_ = nullptr;
};

class TMenu : public TComponent {
public:
  explicit TMenu(TComponent* owner);
  std::string className() const override { return "TMenu"; }
  // The root item; it holds the top-level items.
  TMenuItem& Items() { return *root_; }
  // Convenience: a new item owned by this menu's owner, added at the top
  // level ("-" gives a separator).
  TMenuItem* AddItem(const std::string& name, const std::string& caption,
                     const std::string& shortCut = "");
  // Clicks the item with that shortcut; false when none takes it.
  bool IsShortCut(TShortCut sc);

private:
  TMenuItem* root_;
};

class TPopupMenu : public TMenu {
public:
  explicit TPopupMenu(TComponent* owner) : TMenu(owner) {}
  std::string className() const override { return "TPopupMenu"; }
  TNotifyEvent OnPopup;
  TComponent* PopupComponent = nullptr;
};

class TMainMenu : public TMenu {
public:
  explicit TMainMenu(TComponent* owner) : TMenu(owner) {}
  std::string className() const override { return "TMainMenu"; }
};

}  // namespace ui
#pragma GCC visibility pop
