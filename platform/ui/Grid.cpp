// Data grid and table views.
#include "platform/ui/Grid.h"

#include <algorithm>

#include "platform/core/Text.h"

namespace ui {

// --- TMemoryGridData ---------------------------------------------------------

void TMemoryGridData::AddRow(std::vector<core::Variant> values) {
  // Pads a short row with default values and drops extras, so an index from FieldIndex is valid in
  // every row. With three fields, a row of two values gains one.
  values.resize(fields_.size());
  rows_.push_back(std::move(values));
  // Only the first row added to empty data becomes current; later rows leave the position alone.
  if (current_ < 0) current_ = 0;
}

int TMemoryGridData::FieldIndex(const std::string& field) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (core::SameText(fields_[i], field)) return static_cast<int>(i);
  // Throwing instead of returning -1 lets Value and SetValue use the result as an index directly.
  throw EComponentError("Field '" + field + "' not found");
}

core::Variant TMemoryGridData::Value(int record, const std::string& field) const {
  return rows_.at(record)[FieldIndex(field)];
}

void TMemoryGridData::SetValue(int record, const std::string& field, const core::Variant& v) {
  rows_.at(record)[FieldIndex(field)] = v;
}

std::string TMemoryGridData::DisplayText(int record, const std::string& field) const {
  core::Variant v = Value(record, field);
  // Scans the map rather than looking the key up, because field names are matched with SameText,
  // not by exact key.
  for (auto& [name, fmt] : Formatters)
    if (core::SameText(name, field)) return fmt(v);
  return core::VarToStr(v);
}

// --- TDBGrid -------------------------------------------------------------------------

TColumn& TDBGrid::AddColumn(const std::string& fieldName, const std::string& caption, int width) {
  TColumn c;
  c.FieldName = fieldName;
  c.Title.Caption = caption.empty() ? fieldName : caption;
  c.Width = width;
  c.Index = static_cast<int>(columns_.size());
  columns_.push_back(c);
  NotifyModelChange(*this, TModelChange::Property);
  // The reference points into the vector, so it holds only until another AddColumn makes the
  // vector reallocate.
  return columns_.back();
}

int TDBGrid::ColumnCount() const {
  if (!columns_.empty()) return static_cast<int>(columns_.size());
  return data_ ? static_cast<int>(data_->FieldNames().size()) : 0;
}

TColumn TDBGrid::Column(int i) const {
  if (!columns_.empty()) return columns_.at(i);
  // Without explicit columns, one is built from the field on each call; changing the returned copy
  // does not affect the grid.
  TColumn c;
  if (!data_) throw EComponentError("Grid " + Name + " has no data");
  c.FieldName = data_->FieldNames().at(i);
  c.Title.Caption = c.FieldName;
  c.Index = i;
  return c;
}

void TDBGrid::SetSelectedIndex(int i) {
  int n = ColumnCount();
  // With four columns, 9 becomes 3 and -2 becomes 0. Zero columns are handled apart, since clamp
  // needs a low bound no greater than the high one.
  selectedIndex_ = n == 0 ? 0 : std::clamp(i, 0, n - 1);
  NotifyModelChange(*this, TModelChange::Property);
}

void TDBGrid::SelectRow(int record, bool select) {
  auto it = std::find(selected_.begin(), selected_.end(), record);
  if (select && it == selected_.end()) selected_.push_back(record);
  if (!select && it != selected_.end()) selected_.erase(it);
  NotifyModelChange(*this, TModelChange::Property);
}

bool TDBGrid::RowSelected(int record) const {
  return std::find(selected_.begin(), selected_.end(), record) != selected_.end();
}

std::string TDBGrid::CellText(int record, int column) const {
  if (!data_) throw EComponentError("Grid " + Name + " has no data");
  return data_->DisplayText(record, Column(column).FieldName);
}

void TDBGrid::KeyDown(uint16_t& key, TShiftState shift) {
  // The base sees the key first and takes it by reference, so the switch acts on whatever value it
  // leaves there.
  TWinControl::KeyDown(key, shift);
  int n = ColumnCount();
  switch (key) {
    case VK_RIGHT: if (selectedIndex_ + 1 < n) ++selectedIndex_; break;
    case VK_LEFT: if (selectedIndex_ > 0) --selectedIndex_; break;
    case VK_DOWN:
      if (data_ && data_->CurrentRecord() + 1 < data_->RecordCount())
        data_->SetCurrentRecord(data_->CurrentRecord() + 1);
      break;
    case VK_UP:
      if (data_ && data_->CurrentRecord() > 0) data_->SetCurrentRecord(data_->CurrentRecord() - 1);
      break;
    // Other keys leave without a notification; an arrow key notifies even when it is already at
    // the edge.
    default: return;
  }
  NotifyModelChange(*this, TModelChange::Property);
}

// --- table views ----------------------------------------------------------------------

TcxGridColumn::~TcxGridColumn() {
  // Unlinks the column from the view's column list, sort list and focus, so the view keeps no
  // pointer to it. A view destroyed first has already set view_ to null.
  if (view_) {
    auto& c = view_->columns_;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
    auto& s = view_->sortedBy_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    if (view_->FocusedColumn == this) view_->FocusedColumn = nullptr;
  }
}

void TcxGridColumn::SetSortOrder(TcxSortOrder s) {
  sort_ = s;
  if (!view_) return;
  // The column is removed and then appended, so setting an order again makes it the last sort key:
  // with A, B sorted, changing A gives B, A.
  auto& by = view_->sortedBy_;
  by.erase(std::remove(by.begin(), by.end(), this), by.end());
  if (s != TcxSortOrder::soNone) by.push_back(this);
  NotifyModelChange(*view_, TModelChange::Property);
}

int TcxGridColumn::Index() const {
  if (!view_) return -1;
  for (int i = 0; i < view_->ColumnCount(); ++i)
    if (view_->Columns(i) == this) return i;
  return -1;
}

TcxGridDBTableView::~TcxGridDBTableView() {
  for (TcxGridColumn* c : columns_) c->view_ = nullptr;
}

void TcxGridDBTableView::SetData(IGridData* d) {
  data_ = d;
  // Selected entries are record numbers of the previous data and mean nothing in the new one.
  selected_.clear();
  focusedRow_ = d && d->RecordCount() > 0 ? 0 : -1;
  NotifyModelChange(*this, TModelChange::Property);
}

TcxGridColumn* TcxGridDBTableView::CreateColumn(const std::string& name, const std::string& fieldName,
                                                const std::string& caption) {
  auto* c = new TcxGridColumn(Owner() ? Owner() : this);
  c->Name = name;
  c->FieldName = fieldName;
  c->Caption = caption;
  c->view_ = this;
  columns_.push_back(c);
  NotifyModelChange(*this, TModelChange::Property);
  return c;
}

TcxGridColumn* TcxGridDBTableView::GetColumnByFieldName(const std::string& field) const {
  for (TcxGridColumn* c : columns_)
    if (core::SameText(c->FieldName, field)) return c;
  return nullptr;
}

std::vector<TcxGridColumn*> TcxGridDBTableView::VisibleColumns() const {
  std::vector<TcxGridColumn*> out;
  for (TcxGridColumn* c : columns_)
    if (c->Visible) out.push_back(c);
  return out;
}

// Rebuilt on every call: positions are view rows and values are record numbers. If the filter
// passes records 0, 2 and 3 and nothing is sorted, view row 1 is record 2.
std::vector<int> TcxGridDBTableView::ViewOrder() const {
  std::vector<int> out;
  if (!data_) return out;
  for (int r = 0; r < data_->RecordCount(); ++r)
    if (!Filter || Filter(r)) out.push_back(r);
  if (!sortedBy_.empty()) {
    std::stable_sort(out.begin(), out.end(), [this](int a, int b) {
      // The first sorted column that differs decides; later ones only break ties. When all are
      // equal the answer is false, and the stable sort keeps record order.
      for (TcxGridColumn* c : sortedBy_) {
        int cmp = core::Variant::Compare(data_->Value(a, c->FieldName), data_->Value(b, c->FieldName));
        if (cmp != 0) return c->SortOrder() == TcxSortOrder::soDescending ? cmp > 0 : cmp < 0;
      }
      return false;
    });
  }
  return out;
}

int TcxGridDBTableView::RecordOfRow(int viewRow) const { return ViewOrder().at(viewRow); }

std::string TcxGridDBTableView::DisplayText(int viewRow, const TcxGridColumn& column) const {
  if (!data_) throw EComponentError("View " + Name + " has no data");
  int rec = RecordOfRow(viewRow);
  if (column.IsCheck) {
    core::Variant v = data_->Value(rec, column.FieldName);
    return core::VarToStr(v == column.ValueChecked ? column.ValueChecked : column.ValueUnchecked);
  }
  return data_->DisplayText(rec, column.FieldName);
}

void TcxGridDBTableView::SetFocusedRowIndex(int row) {
  int n = ViewRowCount();
  // -1 is accepted and means no focused row; it leaves the data's current record where it was.
  if (row < -1 || row >= n) throw EComponentError("Row " + std::to_string(row) + " is out of the view");
  focusedRow_ = row;
  NotifyModelChange(*this, TModelChange::Property);
  if (row >= 0 && data_) data_->SetCurrentRecord(RecordOfRow(row));
}

void TcxGridDBTableView::SelectRow(int viewRow, bool select) {
  // The selection stores record numbers, so it stays with the same records when sorting or
  // filtering changes. An invalid row throws here, before the selection is touched.
  int rec = RecordOfRow(viewRow);
  if (!MultiSelect && select) selected_.clear();
  if (select) selected_.insert(rec);
  else selected_.erase(rec);
  NotifyModelChange(*this, TModelChange::Property);
}

void TcxGridDBTableView::SelectAll() {
  // Adds to the existing selection, so records already selected but now filtered out stay
  // selected.
  for (int r : ViewOrder()) selected_.insert(r);
  NotifyModelChange(*this, TModelChange::Property);
}

void TcxGridDBTableView::ToggleCheck(int viewRow, TcxGridColumn& column) {
  if (!column.IsCheck) throw EComponentError("Column " + column.Name + " is not a check column");
  if (!column.Editing) return;
  int rec = RecordOfRow(viewRow);
  // Any value other than ValueChecked counts as unchecked. With the defaults 1 and 0, a field
  // holding 1 becomes 0, while 0 or 5 becomes 1.
  bool checked = data_->Value(rec, column.FieldName) == column.ValueChecked;
  data_->SetValue(rec, column.FieldName, checked ? column.ValueUnchecked : column.ValueChecked);
  NotifyModelChange(*this, TModelChange::Property);
  // Runs after the write, so the handler reads the new value from the data.
  if (OnCheckChanged) OnCheckChanged(this);
}

}  // namespace ui
