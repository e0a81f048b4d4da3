// TDataSet, TDataSource and TDataLink. See DataSet.h for the states; the
// filter expressions are in DataSetFilter.cpp, the cached updates in
// DataSetUpdates.cpp, the view (filters, keys, bookmarks) in DataSetView.cpp.
#include "platform/db/DataSet.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/db/Names.h"

namespace db {

namespace {

// The listeners as they were when an event started (a handler may attach or
// detach others); held without an allocation for the usual few.
template <class T>
class Snapshot {
public:
  // Up to kInline pointers are copied into the object itself, a longer list into heap_; n_ alone
  // tells begin() which of the two is in use. The listeners are not owned.
  explicit Snapshot(const std::vector<T*>& v) : n_(v.size()) {
    if (n_ <= kInline) std::copy(v.begin(), v.end(), inline_);
    else heap_ = v;
  }
  T* const* begin() const { return n_ <= kInline ? inline_ : heap_.data(); }
  T* const* end() const { return begin() + n_; }

private:
  static constexpr size_t kInline = 8;
  size_t n_;
  T* inline_[kInline];
  std::vector<T*> heap_;
};

}  // namespace

// The name is looked up by the enum's numeric value, so the order of this array has to follow the
// order of TDataSetState.
std::string DataSetStateName(TDataSetState s) {
  static const char* names[] = {"dsInactive", "dsBrowse", "dsEdit", "dsInsert", "dsSetKey",
                                "dsCalcFields", "dsFilter", "dsNewValue", "dsOldValue",
                                "dsCurValue", "dsBlockRead", "dsInternalCalc", "dsOpening"};
  return names[static_cast<int>(s)];
}

// --- TDataSource -------------------------------------------------------------------

TDataSource::~TDataSource() {
  // Detaching first runs Notify while the links are still attached, so they hear that the source
  // went inactive before their pointers to it are cleared.
  SetDataSet(nullptr);
  for (TDataLink* l : links_) l->dataSource_ = nullptr;
}

// Leaves the old dataset's list before joining the new one, so a source is registered with one
// dataset at a time. The closing Notify works out from State() what the switch means for the
// links.
void TDataSource::SetDataSet(TDataSet* ds) {
  if (ds == dataSet_) return;
  if (dataSet_) {
    auto& v = dataSet_->sources_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  dataSet_ = ds;
  if (dataSet_) dataSet_->sources_.push_back(this);
  Notify(Event::ActiveChanged, nullptr);
}

// A disabled source reports dsInactive whatever its dataset does, which also makes Notify hold
// back data events for it.
TDataSetState TDataSource::State() const {
  return dataSet_ && Enabled ? dataSet_->State() : TDataSetState::dsInactive;
}

void TDataSource::Edit() {
  if (AutoEdit && dataSet_ && dataSet_->State() == TDataSetState::dsBrowse) dataSet_->Edit();
}

// Works in two steps: first it compares the present state with lastState_ and reports a change of
// activity or editing, then it passes on the event itself. Going from dsBrowse to dsEdit gives
// EditingChanged; from dsInactive to dsBrowse gives ActiveChanged and an OnDataChange without a
// field.
void TDataSource::Notify(Event e, TField* field) {
  TDataSetState st = State();
  Snapshot<TDataLink> links(links_);
  if (st != lastState_) {
    bool wasActive = lastState_ != TDataSetState::dsInactive;
    bool wasEditing = lastState_ == TDataSetState::dsEdit || lastState_ == TDataSetState::dsInsert;
    // Stored before any listener runs, so a Notify started from inside a handler compares with the
    // new state and does not report the same change twice.
    lastState_ = st;
    bool isActive = st != TDataSetState::dsInactive;
    bool isEditing = st == TDataSetState::dsEdit || st == TDataSetState::dsInsert;
    for (TDataLink* l : links) {
      if (wasActive != isActive) l->ActiveChanged();
      else if (wasEditing != isEditing) l->EditingChanged();
    }
    if (OnStateChange) OnStateChange(*this);
    if (wasActive != isActive && isActive && OnDataChange) OnDataChange(*this, nullptr);
  }
  // The loss of activity was reported above; an inactive source has no record to tell about, so
  // the event stops here.
  if (st == TDataSetState::dsInactive) return;
  switch (e) {
    // Both are covered by the state comparison above, so nothing is left to send.
    case Event::ActiveChanged:
    case Event::StateChanged:
      break;
    case Event::DataSetChanged:
      for (TDataLink* l : links) l->DataSetChanged();
      if (OnDataChange) OnDataChange(*this, nullptr);
      break;
    case Event::Scrolled:
      for (TDataLink* l : links) l->DataSetScrolled();
      if (OnDataChange) OnDataChange(*this, nullptr);
      break;
    case Event::RecordChanged:
      for (TDataLink* l : links) l->RecordChanged(field);
      if (OnDataChange) OnDataChange(*this, field);
      break;
    case Event::UpdateData:
      for (TDataLink* l : links) l->UpdateData();
      if (OnUpdateData) OnUpdateData(*this);
      break;
  }
}

// --- TDataLink ----------------------------------------------------------------------

TDataLink::~TDataLink() { SetDataSource(nullptr); }

void TDataLink::SetDataSource(TDataSource* ds) {
  if (ds == dataSource_) return;
  if (dataSource_) {
    auto& v = dataSource_->links_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  dataSource_ = ds;
  if (dataSource_) dataSource_->links_.push_back(this);
}

bool TDataLink::Active() const {
  return dataSource_ && dataSource_->State() != TDataSetState::dsInactive;
}

bool TDataLink::Editing() const {
  if (!dataSource_) return false;
  TDataSetState s = dataSource_->State();
  return s == TDataSetState::dsEdit || s == TDataSetState::dsInsert;
}

// The result tells whether the dataset is now being edited. It is false when there is no source,
// or when the source declined because AutoEdit is off or its dataset is not browsing.
bool TDataLink::Edit() {
  if (dataSource_ && !Editing()) dataSource_->Edit();
  return Editing();
}

// --- TDataSet ----------------------------------------------------------------------------

TDataSet::TDataSet() = default;

// The sources outlive the dataset, so their back pointers are cleared. This is done directly,
// without a Notify that would ask a half-destroyed dataset for its state.
TDataSet::~TDataSet() {
  for (TDataSource* s : sources_) s->dataSet_ = nullptr;
}

// Always throws; a dataset named Orders puts "Orders: " before the message. FieldByName relies on
// this and has no return after its call.
void TDataSet::Error(const std::string& message) const {
  throw core::EDatabaseError(Name.empty() ? message : Name + ": " + message);
}

void TDataSet::InternalError(const std::string& message) const {
  throw core::EInternalError(Name.empty() ? message : Name + ": " + message);
}

void TDataSet::CheckActive() const {
  if (!Active()) InternalError("Cannot perform this operation on a closed dataset");
}

void TDataSet::CheckInactive() const {
  if (Active()) InternalError("Cannot perform this operation on an open dataset");
}

TField& TDataSet::FieldByName(std::string_view name) const {
  if (TField* f = fields_.FindField(name)) return *f;
  Error("Field '" + std::string(name) + "' not found");
}

void TDataSet::GetFieldNames(std::vector<std::string>& out) const {
  out.clear();
  for (const auto& f : fields_) out.push_back(f->FieldName());
}

void TDataSet::GetFieldNames(core::TStringList& out) const {
  out.Clear();
  for (const auto& f : fields_) out.Add(f->FieldName());
}

// Allowed only while closed, because Open makes the fields and the extra Variant columns from
// calcDefs_ and the two have to agree.
void TDataSet::AddCalculatedField(const std::string& name, TFieldType type, int size) {
  CheckInactive();
  calcDefs_.push_back({name, type, size});
}

// --- rows ------------------------------------------------------------------------------------

std::vector<TDataSet::Row>& TDataSet::RowList::Edit() {
  // In identity form the list stands for rows 0 to n_ - 1 without storing them. The first edit
  // writes them out, so n_ = 3 becomes {0, 1, 2}, and from then on list_ holds the rows.
  if (identity_) {
    list_.resize(n_);
    for (size_t i = 0; i < n_; ++i) list_[i] = static_cast<Row>(i);
    identity_ = false;
  }
  return list_;
}

// Adding the row that comes next in the sequence keeps the compact form: with n_ = 3, row 3 just
// raises n_ to 4. Any other row forces the list to be written out.
void TDataSet::RowList::Append(Row r) {
  if (identity_ && r == n_) ++n_;
  else Edit().push_back(r);
}

const core::Variant& TDataSet::RecordValues::operator[](size_t i) const {
  if (loose_) return (*loose_)[i];
  return ds_->Cell(row_, i);
}

// The record copies no values; it refers to this dataset and the row, and each value is looked up
// through Cell when it is read.
TDataSet::Record TDataSet::RecordOf(Row r) const {
  Record rec;
  rec.values.ds_ = this;
  rec.values.row_ = r;
  return rec;
}

// A fetched row is looked up in the map only if its bit is set, which keeps reads of unchanged
// rows cheap. Row 70 is bit 6 of word 1. Rows from fetched_ on were inserted and have no bit, so
// they go straight to the map.
const TDataSet::Change* TDataSet::ChangeOf(Row r) const {
  if (r < fetched_ && (changedBits_.empty() || !((changedBits_[r >> 6] >> (r & 63)) & 1))) return nullptr;
  auto it = changes_.find(r);
  return it == changes_.end() ? nullptr : &it->second;
}

TDataSet::Change* TDataSet::ChangeOf(Row r) { return const_cast<Change*>(std::as_const(*this).ChangeOf(r)); }

TDataSet::Change& TDataSet::MakeChange(Row r) {
  if (Change* c = ChangeOf(r)) return *c;
  // The values are copied before changes_[r] creates the entry; ChangeOf could otherwise find the
  // new, still empty entry and RowValues would return nothing.
  std::vector<core::Variant> values = RowValues(r);
  Change& c = changes_[r];
  c.values = std::move(values);
  if (r < fetched_) {
    // One bit per fetched row, rounded up to whole words: 65 rows take 2. The words are allocated
    // at the first change, so a dataset that is just read has none.
    if (changedBits_.empty()) changedBits_.assign((fetched_ + 63) / 64, 0);
    changedBits_[r >> 6] |= uint64_t{1} << (r & 63);
  }
  return c;
}

// Looks at the changed values first, then at the fetched rows. For columns not stored as Variants
// the reference points into a cache of one value per column, so it holds only until another row of
// that column is read; copy the value to keep it longer.
const core::Variant& TDataSet::Cell(Row r, size_t col) const {
  static const core::Variant kNull = core::Variant::Null();
  if (const Change* c = ChangeOf(r)) return col < c->values.size() ? c->values[col] : kNull;
  if (r >= fetched_ || col >= rows_.ColumnCount()) return kNull;
  if (rows_.FormOf(col) == RowSet::Form::Variant) return rows_.VariantAt(r, col);
  // cacheRow_ holds the row number plus one, so 0 means nothing is cached and row 0 is stored as
  // 1.
  if (cacheRow_[col] != r + 1) {
    cache_[col] = rows_.Value(r, col);
    cacheRow_[col] = r + 1;
  }
  return cache_[col];
}

std::vector<core::Variant> TDataSet::RowValues(Row r) const {
  if (const Change* c = ChangeOf(r)) return c->values;
  std::vector<core::Variant> out;
  out.reserve(rows_.ColumnCount());
  for (size_t i = 0; i < rows_.ColumnCount(); ++i) out.push_back(r < fetched_ ? rows_.Value(r, i) : core::Variant::Null());
  return out;
}

TUpdateStatus TDataSet::StatusOf(Row r) const {
  const Change* c = ChangeOf(r);
  return c ? c->status : TUpdateStatus::usUnmodified;
}

// Fetches the rows, makes or takes back the fields, then computes calculated values and builds the
// view. Events to listeners come after the cursor is set. Opening an open dataset does nothing.
void TDataSet::Open() {
  if (Active()) return;
  Fire(BeforeOpen);
  ReleaseRecords();
  holdsRecords_ = true;
  {
    // A fetch that throws may have filled part of rows_. The guard empties it, and the dataset is
    // still closed because state_ is set further down.
    core::UndoGuard dropRows([this] { rows_.Clear(); });
    InternalFetch(rows_, columns_);
    dropRows.dismiss();
  }
  if (!TakeClosedFields()) {
    DropFields();
    fields_.items_.reserve(columns_.size() + calcDefs_.size());
    int i = 0;
    for (const auto& c : std::as_const(columns_)) MakeField(i++, c.name, c.type, c.size, TFieldKind::fkData);
    for (const auto& c : calcDefs_) MakeField(i++, c.name, c.type, c.size, TFieldKind::fkCalculated);
  }
  // Remembers the list these fields were made for, so the next TakeClosedFields can recognize it
  // without comparing column by column.
  if (!fieldsColumns_.SameList(columns_)) fieldsColumns_ = columns_;
  const size_t width = fields_.items_.size();
  rows_.Trim();
  // Calculated columns are added behind the fetched ones, in the order the fields were made, so a
  // field's index is also its column number in rows_.
  if (!calcDefs_.empty()) rows_.AddVariantColumns(calcDefs_.size());
  fetched_ = nextRow_ = static_cast<Row>(rows_.RowCount());
  idBase_ = nextId_;
  records_.Identity(fetched_);
  // The cache's Variants stay from open to open: cacheRow_ tells none is current.
  if (cache_.size() != width) cache_.assign(width, core::Variant());
  cacheRow_.assign(width, 0);
  state_ = TDataSetState::dsBrowse;
  modified_ = false;
  // From here on a failing filter or OnCalcFields handler has to undo the open. The guard returns
  // to the closed state without events, as no listener has been told of the open yet.
  core::UndoGuard closeOnFailure([this] {
    state_ = TDataSetState::dsInactive;
    ReleaseRecords();
    view_.Identity(0);
    DropFields();
  });
  if (!filter_.empty() || filterTree_) CompileFilter();  // without a filter it only drops the tree
  if (OnCalcFields && !calcDefs_.empty())
    for (size_t k = 0; k < records_.size(); ++k) CalcRecord(records_[k]);
  RebuildView(kNoRow);
  closeOnFailure.dismiss();
  // The cursor is an index into the view, not a row number; -1 stands for no record.
  cur_ = view_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = view_.empty();
  DataEvent(TDataSource::Event::ActiveChanged);
  Fire(AfterOpen);
  if (!IsEmpty()) Fire(AfterScroll);
}

void TDataSet::InternalFetch(RowSet& rows, ResultColumns& columns) {
  StatementResult r = InternalOpen();
  // The columns are moved out first because their count is the width passed to FillRowSet.
  columns = std::move(r.columns);
  FillRowSet(rows, r.rows, columns.size());
}

void TDataSet::Close() {
  if (!Active()) return;
  Fire(BeforeClose);
  InternalClose();
  state_ = TDataSetState::dsInactive;
  ReleaseRecords();
  view_.Identity(0);
  cur_ = -1;
  bof_ = eof_ = true;
  buffer_.clear();
  modified_ = false;
  // Sent while fields_ is still filled, so listeners that react to the close can still reach their
  // fields; these are set aside afterwards.
  DataEvent(TDataSource::Event::ActiveChanged);
  // Kept in their order for a reopen of the same statement (TakeClosedFields).
  for (auto& f : closedFields_) spareFields_.push_back(std::move(f));
  closedFields_.clear();
  for (auto& f : fields_.items_)
    if (f->OnChange) f->OnChange = nullptr;  // let go of what the handler holds now, as deleting would
  closedFields_.swap(fields_.items_);
  Fire(AfterClose);
}

void TDataSet::ReleaseRecords() {
  if (!holdsRecords_) return;  // Open after Close: nothing came since
  holdsRecords_ = false;
  // The next open's bookmarks follow this one's: an old bookmark finds nothing.
  nextId_ = std::max(nextId_, idBase_ + static_cast<int64_t>(nextRow_));
  // With idBase_ at 100 and 5 rows numbered in this open, the next base is 105. The max keeps
  // nextId_ from going back.
  idBase_ = nextId_;
  rows_.Clear();
  if (!changes_.empty()) changes_.clear();  // clearing walks every bucket
  changedBits_.clear();
  records_.Identity(0);
  fetched_ = nextRow_ = 0;
  cacheRow_.clear();
}

// Takes a spare field if there is one and has Reinit give it the new definition; a TField is
// allocated only when none is left. Fields are appended, so the calls have to come in index order.
TField& TDataSet::MakeField(int index, const std::string& name, TFieldType type, int size, TFieldKind kind) {
  if (spareFields_.empty()) {
    fields_.items_.push_back(std::make_unique<TField>(*this, index, name, type, size, kind));
    return *fields_.items_.back();
  }
  fields_.items_.push_back(std::move(spareFields_.back()));
  spareFields_.pop_back();
  TField& f = *fields_.items_.back();
  f.Reinit(index, name, type, size, kind);
  return f;
}

// An open that fetched the columns the last one had (a lookup run again
// with other parameters) takes back the fields Close kept, each at its own
// column and built afresh in place; otherwise they become spare.
bool TDataSet::TakeClosedFields() {
  // Read only: a write would give this dataset a copy of the list.
  const ResultColumns& columns = columns_;
  const size_t data = columns.size(), n = data + calcDefs_.size();
  // Requires fields_ to be empty, since the swap below would otherwise put live fields into
  // closedFields_. A result without any columns never counts as the same.
  bool same = fields_.items_.empty() && n > 0 && closedFields_.size() == n;
  // Made for this very list (only Reinit changes a field's name, type, size
  // or kind): nothing to compare.
  const bool known = same && columns.SameList(fieldsColumns_);
  // Fields are compared by position, data columns first and calculated ones after them, so the
  // same columns in another order do not match.
  for (size_t i = 0; same && !known && i < n; ++i) {
    const TField& f = *closedFields_[i];
    const bool calc = i >= data;
    const std::string& name = calc ? calcDefs_[i - data].name : columns[i].name;
    const TFieldType type = calc ? calcDefs_[i - data].type : columns[i].type;
    const int size = calc ? calcDefs_[i - data].size : columns[i].size;
    same = f.FieldKind() == (calc ? TFieldKind::fkCalculated : TFieldKind::fkData) && f.DataType() == type &&
           f.Size() == size && f.FieldName().size() == name.size() &&
           SameBytes(f.FieldName().data(), name.data(), name.size());
  }
  if (!same) {
    for (auto& f : closedFields_) spareFields_.push_back(std::move(f));
    closedFields_.clear();
    return false;
  }
  fields_.items_.swap(closedFields_);
  for (size_t i = 0; i < n; ++i) fields_.items_[i]->Renew(static_cast<int>(i));
  return true;
}

// The fields are not destroyed but moved to spareFields_, where MakeField picks them up again.
void TDataSet::DropFields() {
  for (auto& f : fields_.items_) {
    f->OnChange = nullptr;  // let go of what the handler holds now, as deleting would
    spareFields_.push_back(std::move(f));
  }
  fields_.items_.clear();
}

// The source of a value is chosen in a fixed order: a probed list of values, a probed row, the
// edit buffer, then the current row. Probes come first so that a calculation or PeekRecord during
// an edit reads its own record and not the buffer. An index out of range reads as Null.
const core::Variant& TDataSet::FieldData(int index) const {
  static const core::Variant kNull = core::Variant::Null();
  if (index < 0) return kNull;
  const size_t i = static_cast<size_t>(index);
  if (probeValues_) return i < probeValues_->size() ? (*probeValues_)[i] : kNull;
  if (probeRow_ != kNoRow) return i < rows_.ColumnCount() ? Cell(probeRow_, i) : kNull;
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return i < buffer_.size() ? buffer_[i] : kNull;
  Row r = Current();
  if (r == kNoRow || i >= rows_.ColumnCount()) return kNull;
  return Cell(r, i);
}

core::Variant TDataSet::FieldOldData(int index) const {
  const bool probing = probeValues_ || probeRow_ != kNoRow;
  // A new record has no earlier values, but a probe looks at some other record, which may have
  // them.
  if (state_ == TDataSetState::dsInsert && !probing) return core::Variant::Null();
  if (index < 0) return core::Variant::Null();
  const size_t i = static_cast<size_t>(index);
  if (probeValues_) return i < probeValues_->size() ? (*probeValues_)[i] : core::Variant::Null();
  Row r = probeRow_ != kNoRow ? probeRow_ : Current();
  if (r == kNoRow) return core::Variant::Null();
  // old is filled only for changes that keep their original values. Without it the stored values
  // are the old ones, and during an edit they still differ from buffer_.
  if (const Change* c = ChangeOf(r); c && !c->old.empty()) return i < c->old.size() ? c->old[i] : core::Variant::Null();
  return i < rows_.ColumnCount() ? Cell(r, i) : core::Variant::Null();
}

// Has two uses: inside OnCalcFields it writes a calculated value to the probed record, with no
// events; otherwise it writes to the edit buffer and tells the listeners.
void TDataSet::SetFieldData(TField& field, const core::Variant& v) {
  if (state_ == TDataSetState::dsCalcFields && (probeValues_ || probeRow_ != kNoRow)) {
    if (!field.Calculated()) InternalError("Dataset not in edit or insert mode");
    const size_t i = static_cast<size_t>(field.Index());
    // Follows the same order as FieldData, so a handler reads back what it has just set.
    if (probeValues_) (*probeValues_)[i] = v;
    else if (Change* c = ChangeOf(probeRow_)) c->values[i] = v;
    else rows_.VariantAt(probeRow_, i) = v;
    return;
  }
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
    InternalError("Dataset not in edit or insert mode");
  if (field.ReadOnly && !field.Calculated()) Error("Field '" + field.FieldName() + "' cannot be modified");
  buffer_[static_cast<size_t>(field.Index())] = v;
  modified_ = true;
  field.modified_ = true;
  // Setting a calculated field must not start a recalculation, which would reset that very value
  // to Null. The work is done on a copy, so a handler that throws leaves buffer_ with the new
  // value and the former calculated ones.
  if (OnCalcFields && !calcDefs_.empty() && !field.Calculated()) {
    std::vector<core::Variant> values = buffer_;
    CalcValues(values);
    buffer_ = std::move(values);
  }
  // Called after the recalculation, so the handler sees calculated values that match the new one.
  if (field.OnChange) field.OnChange(field);
  DataEvent(TDataSource::Event::RecordChanged, &field);
}

// Calculated values start Null and are what OnCalcFields sets, reading the
// record through the fields.
void TDataSet::CalcRecord(Row r) {
  if (!OnCalcFields || calcDefs_.empty()) return;
  // Calculated fields are the last ones: with 5 fields, 2 of them calculated, they start at index
  // 3.
  const size_t first = fields_.items_.size() - calcDefs_.size();
  if (Change* c = ChangeOf(r)) {
    for (size_t i = first; i < c->values.size(); ++i) c->values[i] = core::Variant::Null();
  } else {
    for (size_t i = first; i < rows_.ColumnCount(); ++i) rows_.VariantAt(r, i) = core::Variant::Null();
  }
  TDataSetState saved = state_;
  Row savedRow = probeRow_;
  std::vector<core::Variant>* savedValues = probeValues_;
  // This state with a probe set is what lets SetFieldData accept writes outside an edit. The
  // former state and probes are saved because a calculation can start during an edit or another
  // probe.
  state_ = TDataSetState::dsCalcFields;
  probeRow_ = r;
  // Must be cleared, since FieldData prefers probeValues_ to probeRow_ and would read the wrong
  // record.
  probeValues_ = nullptr;
  core::ScopeGuard restore([&] {
    state_ = saved;
    probeRow_ = savedRow;
    probeValues_ = savedValues;
  });
  OnCalcFields(*this);
}

// Does what CalcRecord does, but for a list of values not stored as a row, such as the copy of the
// edit buffer made by SetFieldData.
void TDataSet::CalcValues(std::vector<core::Variant>& values) {
  if (!OnCalcFields || calcDefs_.empty()) return;
  const size_t first = fields_.items_.size() - calcDefs_.size();
  for (size_t i = first; i < values.size(); ++i) values[i] = core::Variant::Null();
  TDataSetState saved = state_;
  Row savedRow = probeRow_;
  std::vector<core::Variant>* savedValues = probeValues_;
  state_ = TDataSetState::dsCalcFields;
  probeRow_ = kNoRow;
  probeValues_ = &values;
  core::ScopeGuard restore([&] {
    state_ = saved;
    probeRow_ = savedRow;
    probeValues_ = savedValues;
  });
  OnCalcFields(*this);
}

void TDataSet::SetState(TDataSetState s) {
  if (state_ == s) return;
  state_ = s;
  DataEvent(TDataSource::Event::StateChanged);
}

// While controls are disabled an event is not queued, just noted; EnableControls later sends a
// single DataSetChanged in place of all that were held back.
void TDataSet::NotifySources(TDataSource::Event e, TField* field) {
  if (disableCount_ > 0) {
    pendingChange_ = true;
    return;
  }
  if (sources_.empty()) return;
  // The temporary snapshot lives as long as the loop, so a handler may attach or detach sources
  // without upsetting the iteration.
  for (TDataSource* s : Snapshot<TDataSource>(sources_)) s->Notify(e, field);
}

void TDataSet::DisableControls() { ++disableCount_; }

// The calls nest: after two DisableControls only the second EnableControls sends the held event.
// An extra call is ignored, so the count cannot go below zero.
void TDataSet::EnableControls() {
  if (disableCount_ == 0) return;
  if (--disableCount_ == 0 && pendingChange_) {
    pendingChange_ = false;
    DataEvent(TDataSource::Event::DataSetChanged);
  }
}

// --- navigation -----------------------------------------------------------------------------

bool TDataSet::IsEmpty() const {
  // During an insert the new record exists in the buffer although the view does not list it yet.
  if (state_ == TDataSetState::dsInsert) return false;
  return view_.empty();
}

int TDataSet::RecordCount() const {
  CheckActive();
  return static_cast<int>(view_.size());
}

int TDataSet::RecNo() const {
  if (state_ == TDataSetState::dsInsert || cur_ < 0) return 0;
  return cur_ + 1;
}

// Callers set bof_ and eof_ beforehand, because the handlers called from here may ask for them.
void TDataSet::ScrollTo(int viewIndex) {
  cur_ = viewIndex;
  DataEvent(TDataSource::Event::Scrolled);
  Fire(AfterScroll);
}

void TDataSet::SetRecNo(int recNo) {
  CheckActive();
  // Ends a pending edit before the view is measured, since posting a new record makes the view
  // longer.
  CheckBrowseMode();
  if (view_.empty()) return;
  // RecNo counts from 1 and is limited to the view: with 10 records, 0 leads to index 0 and 99 to
  // index 9.
  int target = std::clamp(recNo - 1, 0, static_cast<int>(view_.size()) - 1);
  Fire(BeforeScroll);
  bof_ = eof_ = false;
  ScrollTo(target);
}

// Lets read() see another record through the fields without moving the cursor or sending events,
// by setting probeRow_ for the length of the call.
void TDataSet::PeekRecord(int index, const std::function<void()>& read) {
  CheckActive();
  if (index < 0 || index >= static_cast<int>(view_.size()))
    Error("Record index out of range (" + std::to_string(index) + ")");
  const bool probing = probeValues_ || probeRow_ != kNoRow;
  // The record being edited is read without a probe, so that FieldData returns the values in the
  // buffer and not the stored ones.
  if (index == cur_ && state_ == TDataSetState::dsEdit && !probing) {
    read();
    return;
  }
  Row savedRow = probeRow_;
  std::vector<core::Variant>* savedValues = probeValues_;
  probeRow_ = view_[static_cast<size_t>(index)];
  probeValues_ = nullptr;
  core::ScopeGuard restore([&] {
    probeRow_ = savedRow;
    probeValues_ = savedValues;
  });
  read();
}

void TDataSet::First() {
  CheckActive();
  CheckBrowseMode();
  Fire(BeforeScroll);
  bof_ = true;
  eof_ = view_.empty();
  ScrollTo(view_.empty() ? -1 : 0);
}

void TDataSet::Last() {
  CheckActive();
  CheckBrowseMode();
  Fire(BeforeScroll);
  eof_ = true;
  bof_ = view_.empty();
  ScrollTo(static_cast<int>(view_.size()) - 1);
}

// Returns how far the cursor really moved. With 10 records and the cursor at 7, MoveBy(5) stops at
// 9, sets eof_ and returns 2. Reaching the last record exactly leaves eof_ false; only a step
// beyond it sets the flag, so a loop until the end still visits that record.
int TDataSet::MoveBy(int distance) {
  CheckActive();
  CheckBrowseMode();
  if (distance == 0 || view_.empty()) {
    if (view_.empty()) bof_ = eof_ = true;
    return 0;
  }
  if ((distance > 0 && eof_) || (distance < 0 && bof_)) return 0;
  Fire(BeforeScroll);
  bof_ = eof_ = false;
  int target = cur_ + distance;
  const int last = static_cast<int>(view_.size()) - 1;
  if (target > last) { target = last; eof_ = true; }
  if (target < 0) { target = 0; bof_ = true; }
  int moved = target - cur_;
  ScrollTo(target);
  return moved;
}

// --- editing ----------------------------------------------------------------------------------

void TDataSet::ResetEditFlags() {
  modified_ = false;
  for (auto& f : fields_.items_) f->modified_ = false;
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
  // Listeners write pending input into the fields here. It has to come before modified_ is tested,
  // or an edit made only in a control would be cancelled instead of posted.
  DataEvent(TDataSource::Event::UpdateData);
  if (modified_) Post();
  else Cancel();
}

void TDataSet::Edit() {
  CheckActive();
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
  if (view_.empty()) {
    Insert();
    return;
  }
  if (!CanModify()) Error("Cannot modify a read-only dataset");
  Fire(BeforeEdit);
  // The edit works on a copy of the row, so Cancel just has to drop the buffer.
  buffer_ = RowValues(Current());
  ResetEditFlags();
  SetState(TDataSetState::dsEdit);
  Fire(AfterEdit);
}

void TDataSet::BeginInsert(bool append) {
  CheckActive();
  CheckBrowseMode();
  if (!CanModify()) Error("Cannot modify a read-only dataset");
  Fire(BeforeInsert);
  Fire(BeforeScroll);
  buffer_.assign(fields_.items_.size(), core::Variant::Null());
  // -1 means at the end; otherwise the new record goes before the current one. cur_ itself is not
  // moved, so Cancel finds the old position again.
  insertAt_ = append || cur_ < 0 ? -1 : cur_;
  bof_ = eof_ = false;
  ResetEditFlags();
  SetState(TDataSetState::dsInsert);
  if (OnNewRecord) {
    core::ScopeGuard cancelOnFailure([this] { Cancel(); });
    OnNewRecord(*this);
    cancelOnFailure.dismiss();
  }
  // Defaults set by OnNewRecord do not count as changes, so CheckBrowseMode cancels a new record
  // nobody has touched.
  modified_ = false;
  DataEvent(TDataSource::Event::DataSetChanged);
  Fire(AfterInsert);
  Fire(AfterScroll);
}

void TDataSet::Insert() { BeginInsert(false); }
void TDataSet::Append() { BeginInsert(true); }

// Checks the required fields, hands the record to ApplyRecord unless updates are cached, and only
// then changes the stored rows. An exception up to that point leaves the dataset in its edit or
// insert state with the buffer intact.
void TDataSet::Post() {
  CheckActive();
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
  DataEvent(TDataSource::Event::UpdateData);
  Fire(BeforePost);
  for (const auto& f : fields_.items_)
    if (f->Required && !f->ReadOnly && !f->Calculated() &&
        buffer_[static_cast<size_t>(f->Index())].IsNullOrEmpty())
      Error("Field '" + f->FieldName() + "' must have a value");
  if (state_ == TDataSetState::dsEdit) {
    Row r = Current();
    if (!CachedUpdates) {
      const Change* c = ChangeOf(r);
      if (c) {
        // Passes the new values together with the earlier ones: the kept originals if there are
        // any, else the values stored now.
        ApplyRecord(TUpdateKind::ukModify, buffer_, c->old.empty() ? c->values : c->old);
      } else {
        std::vector<core::Variant> fetched = RowValues(r);
        ApplyRecord(TUpdateKind::ukModify, buffer_, fetched);
      }
      Change& ch = MakeChange(r);
      ch.values = buffer_;
      ch.old.clear();
    } else {
      Change& ch = MakeChange(r);
      // Only the first cached edit keeps the originals: a value going from 1 to 2 and then to 3
      // ends with 1 in old and 3 in values. An inserted record stays usInserted.
      if (ch.status == TUpdateStatus::usUnmodified) {
        if (ch.old.empty()) ch.old = ch.values;
        ch.status = TUpdateStatus::usModified;
      }
      ch.values = buffer_;
    }
  } else {
    Change ch;
    ch.values = buffer_;
    ch.old.assign(buffer_.size(), core::Variant::Null());
    if (!CachedUpdates) {
      ApplyRecord(TUpdateKind::ukInsert, ch.values, ch.old);
      ch.old.clear();
    } else {
      ch.status = TUpdateStatus::usInserted;
    }
    // New rows are numbered after the fetched ones: with 3 fetched rows the first insert becomes
    // row 3. The number is taken after ApplyRecord, so a failed insert uses none.
    Row rec = nextRow_++;
    changes_[rec] = std::move(ch);
    if (insertAt_ >= 0 && insertAt_ < static_cast<int>(view_.size())) {
      Row before = view_[static_cast<size_t>(insertAt_)];
      auto& all = records_.Edit();
      // records_ also lists rows the view leaves out, so the place is found by the row number
      // there, while the view can use its own index.
      all.insert(std::find(all.begin(), all.end(), before), rec);
      auto& visible = view_.Edit();
      visible.insert(visible.begin() + insertAt_, rec);
      cur_ = insertAt_;
    } else {
      records_.Append(rec);
      view_.Append(rec);
      cur_ = static_cast<int>(view_.size()) - 1;
    }
  }
  ResetEditFlags();
  SetState(TDataSetState::dsBrowse);
  DataEvent(TDataSource::Event::DataSetChanged);
  Fire(AfterPost);
}

void TDataSet::Cancel() {
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
  bool wasInsert = state_ == TDataSetState::dsInsert;
  Fire(BeforeCancel);
  buffer_.clear();
  ResetEditFlags();
  // BeginInsert cleared both flags, so they are set again from the cursor, which still stands
  // where the insert began.
  if (wasInsert) {
    bof_ = cur_ <= 0;
    eof_ = view_.empty();
  }
  SetState(TDataSetState::dsBrowse);
  DataEvent(TDataSource::Event::DataSetChanged);
  Fire(AfterCancel);
  if (wasInsert) Fire(AfterScroll);
}

// Takes the row out of both lists and forgets its change. The fetched data stay in rows_, so other
// row numbers keep their meaning.
void TDataSet::RemoveRecord(Row r) {
  auto& visible = view_.Edit();
  visible.erase(std::remove(visible.begin(), visible.end(), r), visible.end());
  auto& all = records_.Edit();
  all.erase(std::remove(all.begin(), all.end(), r), all.end());
  changes_.erase(r);
  // Cleared along with the map entry, so that a set bit goes on meaning that an entry exists.
  if (r < fetched_ && !changedBits_.empty()) changedBits_[r >> 6] &= ~(uint64_t{1} << (r & 63));
}

void TDataSet::Delete() {
  CheckActive();
  if (state_ == TDataSetState::dsInsert) {
    Cancel();
    return;
  }
  if (view_.empty()) Error("Cannot perform this operation on an empty dataset");
  if (!CanModify()) Error("Cannot modify a read-only dataset");
  Fire(BeforeDelete);
  Fire(BeforeScroll);
  Row r = Current();
  if (!CachedUpdates) {
    std::vector<core::Variant> values = RowValues(r);
    const Change* c = ChangeOf(r);
    // The record is passed with its original values where an earlier cached edit kept them. This
    // comes before RemoveRecord, which erases the entry c points to and must not run if the delete
    // fails.
    ApplyRecord(TUpdateKind::ukDelete, values, c && !c->old.empty() ? c->old : values);
    RemoveRecord(r);
  } else if (StatusOf(r) == TUpdateStatus::usInserted) {
    // A cached insert has not been applied yet, so it is dropped without leaving a deletion
    // behind.
    RemoveRecord(r);
  } else {
    // The record stays in records_ marked as deleted, with its originals in old, and leaves the
    // view only if its status is not to be shown.
    Change& ch = MakeChange(r);
    if (ch.old.empty()) ch.old = ch.values;
    ch.status = TUpdateStatus::usDeleted;
    if (!VisibleStatus(r)) {
      auto& visible = view_.Edit();
      visible.erase(visible.begin() + cur_);
    }
  }
  buffer_.clear();
  ResetEditFlags();
  const int n = static_cast<int>(view_.size());
  // The cursor keeps its index and so lands on the following record. Deleting index 4 of 5 leaves
  // n = 4, so eof_ is set and the cursor steps back to 3.
  eof_ = cur_ >= n;
  if (cur_ >= n) cur_ = n - 1;
  bof_ = n == 0;
  if (n == 0) eof_ = true;
  state_ = TDataSetState::dsBrowse;  // an edit in progress is dropped with its record
  // Sent directly, because SetState sends nothing when the state was dsBrowse already.
  DataEvent(TDataSource::Event::StateChanged);
  DataEvent(TDataSource::Event::DataSetChanged);
  Fire(AfterDelete);
  Fire(AfterScroll);
}

}  // namespace db
