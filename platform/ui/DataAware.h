// Data-aware controls bound to a field of a db::TDataSource: edit, memo,
// check box, label (TDBText) and lookup combo, and the grid adapter that
// lets TDBGrid and table views read a dataset.
//
// A control shows its field's text whenever the record or the field changes.
// Typing into it first puts the dataset into edit state (refused, with the
// text left as it was, when the data source cannot edit); the typed text
// reaches the field when the control loses the focus or when the dataset
// posts (the data source's update-data notice). The controls keep raw
// pointers to their data source; a data source freed first detaches itself.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <memory>
#include <string>

#include "platform/db/DataSet.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"

namespace ui {

// The link of one control to one field.
class TFieldDataLink : public db::TDataLink {
public:
  std::string FieldName;
  // The bound field, or nullptr while the dataset is closed or has no such
  // field.
  db::TField* Field() const;
  std::function<void()> OnDataChange;  // record moved or field changed
  std::function<void()> OnUpdateData;  // a post is coming: push pending text
  std::function<void()> OnActiveChange;

protected:
  void ActiveChanged() override { if (OnActiveChange) OnActiveChange(); if (OnDataChange) OnDataChange(); }
  void RecordChanged(db::TField* field) override;
  void UpdateData() override { if (OnUpdateData) OnUpdateData(); }
};

class TDBEdit : public TCustomEdit {
public:
  explicit TDBEdit(TComponent* owner);
  std::string className() const override { return "TDBEdit"; }
  db::TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(db::TDataSource* ds);
  const std::string& DataField() const { return link_.FieldName; }
  void SetDataField(const std::string& f);
  db::TField* Field() const { return link_.Field(); }
  // Writes the typed text to the field when it was changed by the user.
  void UpdateRecord();

  void KeyPress(char32_t& key) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  bool DoExit() override;
  void DoEnter() override;

private:
  void Load(bool forTyping);
  TFieldDataLink link_;
  bool userModified_ = false;
  bool loading_ = false;
};

class TDBMemo : public TMemo {
public:
  explicit TDBMemo(TComponent* owner);
  std::string className() const override { return "TDBMemo"; }
  db::TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(db::TDataSource* ds);
  std::string DataField;
  void SetDataField(const std::string& f);
  void UpdateRecord();
  void KeyPress(char32_t& key) override;
  bool DoExit() override;

private:
  void Load();
  TFieldDataLink link_;
  bool userModified_ = false;
};

// Checked when the field's text equals ValueChecked (case-insensitive).
class TDBCheckBox : public TCheckBox {
public:
  explicit TDBCheckBox(TComponent* owner);
  std::string className() const override { return "TDBCheckBox"; }
  db::TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(db::TDataSource* ds);
  void SetDataField(const std::string& f);
  std::string ValueChecked = "True";
  std::string ValueUnchecked = "False";
  bool ReadOnly = false;
  // A user's click writes the other value to the field.
  void Click() override;

private:
  void Load();
  TFieldDataLink link_;
};

// A label showing the field's display text.
class TDBText : public TLabel {
public:
  explicit TDBText(TComponent* owner);
  std::string className() const override { return "TDBText"; }
  void SetDataSource(db::TDataSource* ds);
  void SetDataField(const std::string& f);

private:
  TFieldDataLink link_;
};

// A combo that writes the KeyField value of the chosen ListSource row into
// DataField, and shows that row's ListField.
class TDBLookupComboBox : public TWinControl {
public:
  explicit TDBLookupComboBox(TComponent* owner);
  std::string className() const override { return "TDBLookupComboBox"; }
  void SetDataSource(db::TDataSource* ds);
  void SetDataField(const std::string& f);
  db::TDataSource* ListSource = nullptr;
  std::string KeyField, ListField;
  core::Variant KeyValue() const { return keyValue_; }
  // Chooses the list row with that key: writes the data field (when bound),
  // moves the list dataset to that row (when it has one) and runs OnClick.
  void SetKeyValue(const core::Variant& key);
  // The ListField of the row whose key is KeyValue ("" when none).
  std::string Text() const;
  TNotifyEvent OnCloseUp;

private:
  void Load();
  TFieldDataLink link_;
  core::Variant keyValue_ = core::Variant::Null();
};

// IGridData over a dataset: records are the dataset's visible records in
// order. Reading another record moves the cursor with controls disabled and
// moves it back; that is refused (EComponentError) while the dataset is being
// edited. The dataset must outlive the adapter.
class TDataSetGridData : public IGridData {
public:
  explicit TDataSetGridData(db::TDataSource* source) : source_(source) {}
  int RecordCount() const override;
  std::vector<std::string> FieldNames() const override;
  core::Variant Value(int record, const std::string& field) const override;
  std::string DisplayText(int record, const std::string& field) const override;
  void SetValue(int record, const std::string& field, const core::Variant& v) override;
  int CurrentRecord() const override;
  void SetCurrentRecord(int record) override;

private:
  template <class F>
  auto AtRecord(int record, F&& f) const;
  db::TDataSet& DataSet() const;
  db::TDataSource* source_;
};


}  // namespace ui
#pragma GCC visibility pop
