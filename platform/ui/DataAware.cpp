// Data-aware controls and the dataset grid adapter.
#include "platform/ui/DataAware.h"

#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/ui/Application.h"

namespace ui {

// Binds edit, memo, check box, label and lookup controls to one dataset field each, and lets grids
// read a whole dataset. A notice from the data source reaches a control through its link's
// OnDataChange, which reloads what it shows. In the other direction the control has the link put
// the dataset into edit state first; edit and memo then hold typed text behind userModified_ until
// UpdateRecord writes it, while check box and lookup write at once. The grid adapter turns 0-based
// record numbers into the dataset's 1-based RecNo.
db::TField* TFieldDataLink::Field() const {
  db::TDataSet* ds = DataSet();
  if (!ds || !ds->Active() || FieldName.empty()) return nullptr;
  return ds->FindField(FieldName);
}

// A null field stands for the whole record; a named one concerns only the control bound to it, so
// a change to one field leaves unsaved text in the other boxes alone.
void TFieldDataLink::RecordChanged(db::TField* field) {
  if (field && !core::SameText(field->FieldName(), FieldName)) return;
  if (OnDataChange) OnDataChange();
}

// --- TDBEdit ---------------------------------------------------------------------

TDBEdit::TDBEdit(TComponent* owner) : TCustomEdit(owner) {
  link_.OnDataChange = [this] { Load(Focused()); };
  link_.OnUpdateData = [this] { UpdateRecord(); };
}

void TDBEdit::SetDataSource(db::TDataSource* ds) {
  link_.SetDataSource(ds);
  Load(Focused());
}

void TDBEdit::SetDataField(const std::string& f) {
  link_.FieldName = f;
  Load(Focused());
}

void TDBEdit::Load(bool forTyping) {
  // SetAsString in UpdateRecord can send a change notice back here; dropping it keeps the user's
  // text from being replaced in mid-write.
  if (loading_) return;
  loading_ = true;
  db::TField* f = Field();
  std::string t;
  // Focused, the box holds the value for typing; otherwise its display text.
  if (f) t = forTyping ? f->AsString() : f->DisplayText();
  SetText(t);
  userModified_ = false;
  loading_ = false;
}

void TDBEdit::UpdateRecord() {
  if (!userModified_) return;
  db::TField* f = Field();
  // Cleared before the write and set again by keepText if SetAsString throws, so a refused value
  // is tried again at the next exit or post. Without a field or edit state the mark is dropped and
  // nothing is written.
  userModified_ = false;
  if (f && link_.Editing()) {
    loading_ = true;
    core::ScopeGuard keepText([this] { userModified_ = true; });  // the text stays for the user to correct
    // Must also run on an exception: with loading_ left true, Load would do nothing from then on.
    core::ScopeGuard doneLoading([this] { loading_ = false; });
    f->SetAsString(Text());
    keepText.dismiss();
  }
}

void TDBEdit::KeyPress(char32_t& key) {
  TWinControl::KeyPress(key);
  // Enter (13) and Escape (27) add no text and Ctrl+C (3) only copies, so none of them may put the
  // dataset into edit state.
  if (key == 0 || key == 13 || key == 27 || key == 3) {
    if (key == 3) TypeKey(key);
    return;
  }
  db::TField* f = Field();
  if (ReadOnly || !f || f->ReadOnly || !link_.Edit()) {
    Application()->Beep();
    key = 0;
    return;
  }
  // Taken after Edit(), whose notices may reload the box. Only a key that alters the text marks
  // it, so Backspace in an empty box leaves nothing to write.
  std::string before = Text();
  TypeKey(key);
  if (Text() != before) userModified_ = true;
}

void TDBEdit::KeyDown(uint16_t& key, TShiftState shift) {
  // Delete arrives as a key code and not as a character, so it needs its own way into edit state;
  // when that is refused the base class never sees the key.
  if (key == VK_DELETE) {
    db::TField* f = Field();
    if (ReadOnly || !f || f->ReadOnly || !link_.Edit()) return;
    std::string before = Text();
    TCustomEdit::KeyDown(key, shift);
    if (Text() != before) userModified_ = true;
    return;
  }
  TCustomEdit::KeyDown(key, shift);
}

void TDBEdit::DoEnter() {
  TCustomEdit::DoEnter();
  // Swaps display text for the typing value, but not over text a refused write left behind.
  if (!userModified_) Load(true);
}

bool TDBEdit::DoExit() {
  UpdateRecord();  // a refused value raises and keeps the focus here
  if (!TCustomEdit::DoExit()) return false;
  if (!userModified_) Load(false);
  return true;
}

// --- TDBMemo ------------------------------------------------------------------------

TDBMemo::TDBMemo(TComponent* owner) : TMemo(owner) {
  link_.OnDataChange = [this] { Load(); };
  link_.OnUpdateData = [this] { UpdateRecord(); };
}

void TDBMemo::SetDataSource(db::TDataSource* ds) {
  link_.SetDataSource(ds);
  Load();
}

void TDBMemo::SetDataField(const std::string& f) {
  DataField = f;
  link_.FieldName = f;
  Load();
}

void TDBMemo::Load() {
  db::TField* f = link_.Field();
  Lines.SetText(f ? f->AsString() : std::string());
  userModified_ = false;
}

void TDBMemo::UpdateRecord() {
  if (!userModified_) return;
  userModified_ = false;
  db::TField* f = link_.Field();
  if (f && link_.Editing()) {
    // Only one break is cut: "a\r\nb\r\n" (6 bytes) is stored as "a\r\nb" (4), and a blank last
    // line keeps its own.
    std::string t = Lines.Text();
    // The stored text has no line break after its last line.
    if (t.size() >= 2 && t.compare(t.size() - 2, 2, "\r\n") == 0) t.resize(t.size() - 2);
    f->SetAsString(t);
  }
}

void TDBMemo::KeyPress(char32_t& key) {
  db::TField* f = link_.Field();
  if (key >= 32 || key == 8 || key == 13) {
    if (ReadOnly || !f || f->ReadOnly || !link_.Edit()) {
      Application()->Beep();
      key = 0;
      return;
    }
  }
  int before = Lines.Count();
  std::string text = Lines.Text();
  TMemo::KeyPress(key);
  if (Lines.Text() != text || Lines.Count() != before) userModified_ = true;
}

bool TDBMemo::DoExit() {
  UpdateRecord();
  return TMemo::DoExit();
}

// --- TDBCheckBox ---------------------------------------------------------------------

TDBCheckBox::TDBCheckBox(TComponent* owner) : TCheckBox(owner) {
  link_.OnDataChange = [this] { Load(); };
}

void TDBCheckBox::SetDataSource(db::TDataSource* ds) {
  link_.SetDataSource(ds);
  Load();
}

void TDBCheckBox::SetDataField(const std::string& f) {
  link_.FieldName = f;
  Load();
}

void TDBCheckBox::Load() {
  db::TField* f = link_.Field();
  bool checked = f && !f->IsNull() && core::SameText(f->AsString(), ValueChecked);
  // Showing the field is not a user's click: no OnClick.
  auto keep = OnClick;
  OnClick = nullptr;
  SetChecked(checked);
  OnClick = keep;
}

// Writes the opposite of the state shown and does not set the tick itself; that follows when the
// field's change notice runs Load. OnClick comes after the write, so a handler reads the new
// value.
void TDBCheckBox::Click() {
  if (!Enabled()) return;
  db::TField* f = link_.Field();
  if (ReadOnly || !f || f->ReadOnly || !link_.Edit()) {
    Application()->Beep();
    return;
  }
  f->SetAsString(Checked() ? ValueUnchecked : ValueChecked);
  if (OnClick) OnClick(this);
}

// --- TDBText -----------------------------------------------------------------------------

TDBText::TDBText(TComponent* owner) : TLabel(owner) {
  link_.OnDataChange = [this] {
    db::TField* f = link_.Field();
    SetCaption(f ? f->DisplayText() : std::string());
  };
}

void TDBText::SetDataSource(db::TDataSource* ds) {
  link_.SetDataSource(ds);
  link_.OnDataChange();
}

void TDBText::SetDataField(const std::string& f) {
  link_.FieldName = f;
  link_.OnDataChange();
}

// --- TDBLookupComboBox ------------------------------------------------------------------

TDBLookupComboBox::TDBLookupComboBox(TComponent* owner) : TWinControl(owner) {
  Color = clWindow;
  link_.OnDataChange = [this] { Load(); };
}

void TDBLookupComboBox::SetDataSource(db::TDataSource* ds) {
  link_.SetDataSource(ds);
  Load();
}

void TDBLookupComboBox::SetDataField(const std::string& f) {
  link_.FieldName = f;
  Load();
}

void TDBLookupComboBox::Load() {
  db::TField* f = link_.Field();
  keyValue_ = f ? f->Value() : core::Variant::Null();
}

void TDBLookupComboBox::SetKeyValue(const core::Variant& key) {
  if (db::TField* f = link_.Field()) {
    // Thrown before anything is stored, so a refused choice leaves the key and the list's cursor
    // as they were.
    if (!link_.Edit()) throw EComponentError("Cannot modify a read-only dataset");
    f->SetValue(key);
  }
  // Comes after SetValue, whose notice may have run Load. Without a bound field this is the only
  // copy of the choice.
  keyValue_ = key;
  // As the original: the list's cursor goes to the chosen row (it stays
  // where it was when no row has the key).
  db::TDataSet* lista = ListSource ? ListSource->DataSet() : nullptr;
  if (lista && lista->Active() && !KeyField.empty() && !key.IsNullOrEmpty()) lista->Locate(KeyField, key);
  if (OnClick) OnClick(this);
}

std::string TDBLookupComboBox::Text() const {
  if (!ListSource || !ListSource->DataSet() || keyValue_.IsNullOrEmpty()) return "";
  return core::VarToStr(ListSource->DataSet()->Lookup(KeyField, keyValue_, ListField));
}

// --- grid adapter ----------------------------------------------------------------------------

db::TDataSet& TDataSetGridData::DataSet() const {
  if (!source_ || !source_->DataSet()) throw EComponentError("The grid's data source has no dataset");
  return *source_->DataSet();
}

int TDataSetGridData::RecordCount() const {
  if (!source_ || !source_->DataSet() || !source_->DataSet()->Active()) return 0;
  return source_->DataSet()->RecordCount();
}

std::vector<std::string> TDataSetGridData::FieldNames() const {
  std::vector<std::string> out;
  if (source_ && source_->DataSet() && source_->DataSet()->Active()) source_->DataSet()->GetFieldNames(out);
  return out;
}

template <class F>
auto TDataSetGridData::AtRecord(int record, F&& f) const {
  db::TDataSet& ds = DataSet();
  int cur = ds.RecNo() - 1;
  // The current record is read in place, which also works during an edit.
  if (record == cur) return f(ds);
  if (ds.State() == db::TDataSetState::dsEdit || ds.State() == db::TDataSetState::dsInsert)
    throw EComponentError("Cannot read another record while the dataset is being edited");
  ds.DisableControls();
  // Also runs when f throws. The cursor goes back before EnableControls, so bound controls wake on
  // the record they were showing: reading record 4 from RecNo 2 goes to RecNo 5 and back to 2.
  core::ScopeGuard restore([&] {
    if (cur >= 0) ds.SetRecNo(cur + 1);
    ds.EnableControls();
  });
  ds.SetRecNo(record + 1);
  // The result is returned by value and built before restore moves the cursor back.
  return f(ds);
}

core::Variant TDataSetGridData::Value(int record, const std::string& field) const {
  return AtRecord(record, [&](db::TDataSet& ds) { return ds.FieldByName(field).Value(); });
}

std::string TDataSetGridData::DisplayText(int record, const std::string& field) const {
  return AtRecord(record, [&](db::TDataSet& ds) { return ds.FieldByName(field).DisplayText(); });
}

void TDataSetGridData::SetValue(int record, const std::string& field, const core::Variant& v) {
  db::TDataSet& ds = DataSet();
  ds.SetRecNo(record + 1);
  ds.Edit();
  ds.FieldByName(field).SetValue(v);
  ds.Post();
}

int TDataSetGridData::CurrentRecord() const {
  // Asked first because DataSet() throws when nothing is bound, whereas RecordCount() gives 0 for
  // that and for a closed dataset.
  if (RecordCount() == 0) return -1;
  return DataSet().RecNo() - 1;
}

void TDataSetGridData::SetCurrentRecord(int record) { DataSet().SetRecNo(record + 1); }

namespace {
// Owns a grid's dataset adapter; a component of the grid, freed with it.
class TGridDataHolder : public TComponent {
public:
  TGridDataHolder(TComponent* owner, db::TDataSource* s) : TComponent(owner), data(s) {}
  TDataSetGridData data;
};

void Rebind(TComponent& grid, db::TDataSource* ds, const std::function<void(IGridData*)>& set) {
  // Counts down because freeing a holder shortens the component list. The grid is given nullptr
  // before its adapter is freed, so it is not left pointing at a dead one.
  for (int i = grid.ComponentCount() - 1; i >= 0; --i)
    if (dynamic_cast<TGridDataHolder*>(grid.Components(i))) {
      set(nullptr);
      delete grid.Components(i);
    }
  if (ds) set(&(new TGridDataHolder(&grid, ds))->data);
}
}  // namespace

TGridCanvas TDBGrid::CellCanvas(int record, int column) {
  TColumn c = Column(column);
  // Reset for each cell, since an OnDrawColumnCell handler may have changed the font or brush for
  // the one before.
  Canvas.Font = Font;
  Canvas.Brush = c.Color;
  if (!OnDrawColumnCell) return Canvas;
  TGridDrawState state = 0;
  if (data_ && record == data_->CurrentRecord() && column == selectedIndex_) {
    state |= gdSelected;
    if (Focused()) state |= gdFocused;
  }
  db::TDataSet* ds = dataSource_ ? dataSource_->DataSet() : nullptr;
  if (ds && ds->Active())
    ds->PeekRecord(record, [&] { OnDrawColumnCell(this, column, c, state); });
  else
    OnDrawColumnCell(this, column, c, state);
  return Canvas;
}

void TDBGrid::SetDataSource(db::TDataSource* ds) {
  dataSource_ = ds;
  Rebind(*this, ds, [this](IGridData* d) { SetData(d); });
}

TGridCanvas TcxGridDBTableView::CellCanvas(int record, int column) {
  TGridCanvas canvas;
  if (!OnCustomDrawCell) return canvas;
  TcxGridColumn* col = Columns(column);
  // The whole row counts as selected here, whereas TDBGrid marks a single cell.
  const bool selected = data_ && record == data_->CurrentRecord();
  bool done = false;
  db::TDataSet* ds = dataSource_ ? dataSource_->DataSet() : nullptr;
  if (ds && ds->Active())
    ds->PeekRecord(record, [&] { OnCustomDrawCell(*this, canvas, record, *col, selected, done); });
  else
    OnCustomDrawCell(*this, canvas, record, *col, selected, done);
  return canvas;
}

void TcxGridDBTableView::SetDataSource(db::TDataSource* ds) {
  dataSource_ = ds;
  Rebind(*this, ds, [this](IGridData* d) { SetData(d); });
}

}  // namespace ui
