// A radio group bound to a field of a data source: item i stands for the
// field value Values[i]. The group shows the item of the field's value (none
// for a value no item has, or null); choosing an item writes its value into
// the field, putting the dataset in edit state through the data source.
// The group keeps a raw pointer to its data source (see ui::TDBEdit).
#pragma once
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/DataAware.h"

namespace nf::notas {

class TDBRadioGroup : public ui::TRadioGroup {
public:
  explicit TDBRadioGroup(ui::TComponent* owner);
  std::string className() const override { return "TDBRadioGroup"; }
  void SetDataSource(db::TDataSource* ds);
  void SetDataField(const std::string& f);
  const std::string& DataField() const { return link_.FieldName; }
  // Adds an item with the field value it stands for.
  void AddItem(const std::string& caption, const std::string& value);
  std::vector<std::string> Values;

private:
  void Load();
  void Store();
  ui::TFieldDataLink link_;
  bool loading_ = false;
};

}  // namespace nf::notas
