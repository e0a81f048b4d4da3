// TListView: a list of items in report style. Each item has a caption (the
// first column) and the texts of the further columns (SubItems); Columns
// holds the header captions (none: no header). Items and ItemIndex are
// plain members the owner sets; a front end reads them when it syncs.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <string>
#include <vector>

#include "platform/ui/Component.h"

namespace ui {

class TListView : public TWinControl {
public:
  explicit TListView(TComponent* owner) : TWinControl(owner) { Color = clWindow; }
  std::string className() const override { return "TListView"; }
  struct Item {
    std::string Caption;
    std::vector<std::string> SubItems;
  };
  std::vector<std::string> Columns;
  std::vector<Item> Items;
  int ItemIndex = -1;  // the selected item; -1 none
};

}  // namespace ui
#pragma GCC visibility pop
