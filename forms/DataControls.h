// Data-aware pieces the filter dialog needs beyond the platform's: a
// fixed-list combo bound to a field, the navigator (insert and delete only)
// and the control grid that shows the current criterion row.
//
// The controls keep raw pointers to their data source; the data source must
// outlive them or be detached first.
#pragma once
#include <string>

#include "platform/db/DataSet.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataAware.h"

namespace nf {

// Shows its field's text; picking an item writes it to the field (the
// dataset goes into edit state first) and then runs OnValueChange.
class TDBComboBox : public ui::TComboBox {
public:
  explicit TDBComboBox(ui::TComponent* owner);
  std::string className() const override { return "TDBComboBox"; }
  void SetDataSource(db::TDataSource* ds);
  void SetDataField(const std::string& f);
  db::TField* Field() const { return link_.Field(); }
  ui::TNotifyEvent OnValueChange;

private:
  void Load();
  void Store();
  ui::TFieldDataLink link_;
  bool loading_ = false;
};

// The navigator with its insert and delete buttons (deleting asks nothing).
class TDBNavigator : public ui::TPanel {
public:
  explicit TDBNavigator(ui::TComponent* owner);
  std::string className() const override { return "TDBNavigator"; }
  db::TDataSource* DataSource = nullptr;
  ui::TSpeedButton* BtnInsert;
  ui::TSpeedButton* BtnDelete;
};

// A panel of per-row controls over a data source; the controls show the
// current row. RowCount is how many rows the original paints at once.
class TDBCtrlGrid : public ui::TPanel {
public:
  explicit TDBCtrlGrid(ui::TComponent* owner) : ui::TPanel(owner) {}
  std::string className() const override { return "TDBCtrlGrid"; }
  db::TDataSource* DataSource = nullptr;
  int RowCount = 8;
};

}  // namespace nf
