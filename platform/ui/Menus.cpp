// Menu items, their tree and shortcut lookup.
#include "platform/ui/Menus.h"

#include <algorithm>

#include "platform/core/Text.h"

namespace ui {

// Keeps menu items in a tree of plain pointers that owns nothing, and finds and clicks an item by
// its shortcut. IsShortCut searches each top-level branch with FindShortCut and passes the first
// match to Click. Parent and child point at each other, so freeing an item unlinks it on both
// sides and leaves its children as roots of their own.
TMenuItem::~TMenuItem() {
  if (parent_) parent_->Remove(this);
  for (TMenuItem* i : items_) i->parent_ = nullptr;
}

void TMenuItem::Add(TMenuItem* item) {
  // An item sits in one list at a time; adding it again under the same parent moves it to the end.
  if (item->parent_) item->parent_->Remove(item);
  item->parent_ = this;
  items_.push_back(item);
}

void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it != items_.end()) {
    items_.erase(it);
    item->parent_ = nullptr;
  }
}

void TMenuItem::Click() {
  if (Enabled && OnClick) OnClick(this);
}

TMenuItem* TMenuItem::FindShortCut(TShortCut sc) {
  // A disabled or hidden item takes its whole branch out of the search.
  if (!Enabled || !Visible) return nullptr;
  // 0 means no shortcut, so it must not match a search for 0.
  if (ShortCut != 0 && ShortCut == sc) return this;
  for (TMenuItem* i : items_)
    if (TMenuItem* f = i->FindShortCut(sc)) return f;
  return nullptr;
}

bool TMenuItem::SetTextProperty(const std::string& prop, const std::string& value) {
  if (core::SameText(prop, "Caption")) { Caption = value; return true; }
  if (core::SameText(prop, "Hint")) { Hint = value; return true; }
  return false;
}

bool TMenuItem::GetTextProperty(const std::string& prop, std::string& value) const {
  if (core::SameText(prop, "Caption")) { value = Caption; return true; }
  if (core::SameText(prop, "Hint")) { value = Hint; return true; }
  return false;
}

TMenu::TMenu(TComponent* owner) : TComponent(owner), root_(new TMenuItem(this)) {}

TMenuItem* TMenu::AddItem(const std::string& name, const std::string& caption,
                          const std::string& shortCut) {
  auto* item = new TMenuItem(Owner() ? Owner() : this);
  item->Name = name;
  item->Caption = caption;
  item->ShortCut = TextToShortCut(shortCut);
  root_->Add(item);
  return item;
}

bool TMenu::IsShortCut(TShortCut sc) {
  TMenuItem* item = nullptr;
  // Starts below the root, whose own state and shortcut do not count.
  for (int i = 0; i < root_->Count() && !item; ++i) item = root_->Items(i)->FindShortCut(sc);
  if (!item) return false;
  item->Click();
  return true;
}

}  // namespace ui
