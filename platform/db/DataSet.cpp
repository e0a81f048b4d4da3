// TDataSet, TDataSource and TDataLink. See DataSet.h for the states; the
// filter expressions are in DataSetFilter.cpp.
#include "platform/db/DataSet.h"

#include <algorithm>
#include <memory>

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"

namespace db {

namespace {

// The listeners as they were when an event started (a handler may attach or
// detach others); held without an allocation for the usual few.
template <class T>
class Snapshot {
public:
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

std::string DataSetStateName(TDataSetState s) {
  static const char* names[] = {"dsInactive", "dsBrowse", "dsEdit", "dsInsert", "dsSetKey",
                                "dsCalcFields", "dsFilter", "dsNewValue", "dsOldValue",
                                "dsCurValue", "dsBlockRead", "dsInternalCalc", "dsOpening"};
  return names[static_cast<int>(s)];
}

// --- TDataSource -------------------------------------------------------------------

TDataSource::~TDataSource() {
  SetDataSet(nullptr);
  for (TDataLink* l : links_) l->dataSource_ = nullptr;
}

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

TDataSetState TDataSource::State() const {
  return dataSet_ && Enabled ? dataSet_->State() : TDataSetState::dsInactive;
}

void TDataSource::Edit() {
  if (AutoEdit && dataSet_ && dataSet_->State() == TDataSetState::dsBrowse) dataSet_->Edit();
}

void TDataSource::Notify(Event e, TField* field) {
  TDataSetState st = State();
  Snapshot<TDataLink> links(links_);
  if (st != lastState_) {
    bool wasActive = lastState_ != TDataSetState::dsInactive;
    bool wasEditing = lastState_ == TDataSetState::dsEdit || lastState_ == TDataSetState::dsInsert;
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
  if (st == TDataSetState::dsInactive) return;
  switch (e) {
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

bool TDataLink::Edit() {
  if (dataSource_ && !Editing()) dataSource_->Edit();
  return Editing();
}

// --- TDataSet ----------------------------------------------------------------------------

TDataSet::TDataSet() = default;

TDataSet::~TDataSet() {
  for (TDataSource* s : sources_) s->dataSet_ = nullptr;
}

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

TField& TDataSet::FieldByName(const std::string& name) const {
  if (TField* f = fields_.FindField(name)) return *f;
  Error("Field '" + name + "' not found");
}

void TDataSet::GetFieldNames(std::vector<std::string>& out) const {
  out.clear();
  for (const auto& f : fields_) out.push_back(f->FieldName());
}

void TDataSet::GetFieldNames(core::TStringList& out) const {
  out.Clear();
  for (const auto& f : fields_) out.Add(f->FieldName());
}

void TDataSet::AddCalculatedField(const std::string& name, TFieldType type, int size) {
  CheckInactive();
  calcDefs_.push_back({name, type, size});
}

void TDataSet::Open() {
  if (Active()) return;
  Fire(BeforeOpen);
  StatementResult result = InternalOpen();
  DropFields();
  fields_.items_.reserve(result.columns.size() + calcDefs_.size());
  int i = 0;
  for (const auto& c : result.columns) MakeField(i++, c.name, c.type, c.size, TFieldKind::fkData);
  for (const auto& c : calcDefs_) MakeField(i++, c.name, c.type, c.size, TFieldKind::fkCalculated);
  const size_t width = fields_.items_.size();
  ReleaseRecords();
  const size_t n = result.rows.size();
  if (n > blockSize_ - blockUsed_) {
    blocks_.clear();
    blocks_.push_back(std::make_unique<Record[]>(n));
    blockSize_ = n;
    blockUsed_ = 0;
  }
  records_.reserve(n);
  for (auto& row : result.rows) {
    Record* r = NewRecord();
    r->values = std::move(row);
    if (r->values.size() != width) r->values.resize(width, core::Variant::Null());
    r->id = nextId_++;
    records_.push_back(r);
  }
  state_ = TDataSetState::dsBrowse;
  modified_ = false;
  core::ScopeGuard closeOnFailure([this] {
    state_ = TDataSetState::dsInactive;
    ReleaseRecords();
    view_.clear();
    DropFields();
  });
  CompileFilter();
  if (OnCalcFields && !calcDefs_.empty())
    for (auto& r : records_) CalcRecord(*r);
  RebuildView(nullptr);
  closeOnFailure.dismiss();
  cur_ = view_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = view_.empty();
  DataEvent(TDataSource::Event::ActiveChanged);
  Fire(AfterOpen);
  if (!IsEmpty()) Fire(AfterScroll);
}

void TDataSet::Close() {
  if (!Active()) return;
  Fire(BeforeClose);
  InternalClose();
  state_ = TDataSetState::dsInactive;
  ReleaseRecords();
  view_.clear();
  cur_ = -1;
  bof_ = eof_ = true;
  buffer_.clear();
  modified_ = false;
  DataEvent(TDataSource::Event::ActiveChanged);
  DropFields();
  Fire(AfterClose);
}

TDataSet::Record* TDataSet::NewRecord() {
  if (!freeRecords_.empty()) {
    Record* r = freeRecords_.back();
    freeRecords_.pop_back();
    return r;
  }
  if (blocks_.empty() || blockUsed_ == blockSize_) {
    blockSize_ = 16;  // records added by hand come a few at a time
    blocks_.push_back(std::make_unique<Record[]>(blockSize_));
    blockUsed_ = 0;
  }
  return &blocks_.back()[blockUsed_++];
}

void TDataSet::FreeRecord(Record* r) {
  *r = Record{};
  freeRecords_.push_back(r);
}

void TDataSet::ReleaseRecords() {
  records_.clear();
  freeRecords_.clear();
  // One small block stays for the next open (a repeated lookup of a row or
  // two); its records are emptied now, as deleting them would.
  constexpr size_t kKeptBlock = 64;
  if (blocks_.size() == 1 && blockSize_ <= kKeptBlock) {
    for (size_t i = 0; i < blockUsed_; ++i) blocks_[0][i] = Record{};
    blockUsed_ = 0;
    return;
  }
  blocks_.clear();
  blockUsed_ = blockSize_ = 0;
}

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

void TDataSet::DropFields() {
  for (auto& f : fields_.items_) {
    f->OnChange = nullptr;  // let go of what the handler holds now, as deleting would
    spareFields_.push_back(std::move(f));
  }
  fields_.items_.clear();
}

TDataSet::Record* TDataSet::Current() const {
  if (cur_ < 0 || cur_ >= static_cast<int>(view_.size())) return nullptr;
  return view_[static_cast<size_t>(cur_)];
}

const core::Variant& TDataSet::FieldData(int index) const {
  static const core::Variant kNull = core::Variant::Null();
  const std::vector<core::Variant>* values = nullptr;
  if (probe_) values = &probe_->values;
  else if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) values = &buffer_;
  else if (Record* r = Current()) values = &r->values;
  if (!values || index < 0 || index >= static_cast<int>(values->size())) return kNull;
  return (*values)[static_cast<size_t>(index)];
}

core::Variant TDataSet::FieldOldData(int index) const {
  if (state_ == TDataSetState::dsInsert && !probe_) return core::Variant::Null();
  const Record* r = probe_ ? probe_ : Current();
  if (!r) return core::Variant::Null();
  const auto& src = r->old.empty() ? r->values : r->old;
  if (index < 0 || index >= static_cast<int>(src.size())) return core::Variant::Null();
  return src[static_cast<size_t>(index)];
}

void TDataSet::SetFieldData(TField& field, const core::Variant& v) {
  if (state_ == TDataSetState::dsCalcFields && probe_) {
    if (!field.Calculated()) InternalError("Dataset not in edit or insert mode");
    const_cast<Record*>(probe_)->values[static_cast<size_t>(field.Index())] = v;
    return;
  }
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
    InternalError("Dataset not in edit or insert mode");
  if (field.ReadOnly && !field.Calculated()) Error("Field '" + field.FieldName() + "' cannot be modified");
  buffer_[static_cast<size_t>(field.Index())] = v;
  modified_ = true;
  field.modified_ = true;
  if (OnCalcFields && !calcDefs_.empty() && !field.Calculated()) {
    Record tmp;
    tmp.values = buffer_;
    CalcRecord(tmp);
    buffer_ = std::move(tmp.values);
  }
  if (field.OnChange) field.OnChange(field);
  DataEvent(TDataSource::Event::RecordChanged, &field);
}

void TDataSet::CalcRecord(Record& r) {
  if (!OnCalcFields || calcDefs_.empty()) return;
  const size_t first = fields_.items_.size() - calcDefs_.size();
  for (size_t i = first; i < r.values.size(); ++i) r.values[i] = core::Variant::Null();
  TDataSetState saved = state_;
  const Record* savedProbe = probe_;
  state_ = TDataSetState::dsCalcFields;
  probe_ = &r;
  core::ScopeGuard restore([&] {
    state_ = saved;
    probe_ = savedProbe;
  });
  OnCalcFields(*this);
}

void TDataSet::SetState(TDataSetState s) {
  if (state_ == s) return;
  state_ = s;
  DataEvent(TDataSource::Event::StateChanged);
}

void TDataSet::DataEvent(TDataSource::Event e, TField* field) {
  if (disableCount_ > 0) {
    pendingChange_ = true;
    return;
  }
  for (TDataSource* s : Snapshot<TDataSource>(sources_)) s->Notify(e, field);
}

void TDataSet::DisableControls() { ++disableCount_; }

void TDataSet::EnableControls() {
  if (disableCount_ == 0) return;
  if (--disableCount_ == 0 && pendingChange_) {
    pendingChange_ = false;
    DataEvent(TDataSource::Event::DataSetChanged);
  }
}

// --- navigation -----------------------------------------------------------------------------

bool TDataSet::IsEmpty() const {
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

void TDataSet::ScrollTo(int viewIndex) {
  cur_ = viewIndex;
  DataEvent(TDataSource::Event::Scrolled);
  Fire(AfterScroll);
}

void TDataSet::SetRecNo(int recNo) {
  CheckActive();
  CheckBrowseMode();
  if (view_.empty()) return;
  int target = std::clamp(recNo - 1, 0, static_cast<int>(view_.size()) - 1);
  Fire(BeforeScroll);
  bof_ = eof_ = false;
  ScrollTo(target);
}

void TDataSet::PeekRecord(int index, const std::function<void()>& read) {
  CheckActive();
  if (index < 0 || index >= static_cast<int>(view_.size()))
    Error("Record index out of range (" + std::to_string(index) + ")");
  if (index == cur_ && state_ == TDataSetState::dsEdit && !probe_) {
    read();
    return;
  }
  const Record* saved = probe_;
  probe_ = view_[static_cast<size_t>(index)];
  try {
    read();
  } catch (...) {
    probe_ = saved;
    throw;
  }
  probe_ = saved;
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
  buffer_ = Current()->values;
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
  insertAt_ = append || cur_ < 0 ? -1 : cur_;
  bof_ = eof_ = false;
  ResetEditFlags();
  SetState(TDataSetState::dsInsert);
  if (OnNewRecord) {
    core::ScopeGuard cancelOnFailure([this] { Cancel(); });
    OnNewRecord(*this);
    cancelOnFailure.dismiss();
  }
  modified_ = false;
  DataEvent(TDataSource::Event::DataSetChanged);
  Fire(AfterInsert);
  Fire(AfterScroll);
}

void TDataSet::Insert() { BeginInsert(false); }
void TDataSet::Append() { BeginInsert(true); }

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
    Record* r = Current();
    if (!CachedUpdates) {
      ApplyRecord(TUpdateKind::ukModify, buffer_, r->old.empty() ? r->values : r->old);
      r->values = buffer_;
      r->old.clear();
    } else {
      if (r->status == TUpdateStatus::usUnmodified) {
        if (r->old.empty()) r->old = r->values;
        r->status = TUpdateStatus::usModified;
      }
      r->values = buffer_;
    }
  } else {
    Record* rec = NewRecord();
    core::ScopeGuard freeOnFailure([&] { FreeRecord(rec); });
    rec->values = buffer_;
    rec->old.assign(buffer_.size(), core::Variant::Null());
    rec->id = nextId_++;
    if (!CachedUpdates) {
      ApplyRecord(TUpdateKind::ukInsert, rec->values, rec->old);
      rec->old.clear();
    } else {
      rec->status = TUpdateStatus::usInserted;
    }
    freeOnFailure.dismiss();
    if (insertAt_ >= 0 && insertAt_ < static_cast<int>(view_.size())) {
      Record* before = view_[static_cast<size_t>(insertAt_)];
      records_.insert(std::find(records_.begin(), records_.end(), before), rec);
      view_.insert(view_.begin() + insertAt_, rec);
      cur_ = insertAt_;
    } else {
      records_.push_back(rec);
      view_.push_back(rec);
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
  if (wasInsert) {
    bof_ = cur_ <= 0;
    eof_ = view_.empty();
  }
  SetState(TDataSetState::dsBrowse);
  DataEvent(TDataSource::Event::DataSetChanged);
  Fire(AfterCancel);
  if (wasInsert) Fire(AfterScroll);
}

void TDataSet::RemoveRecord(Record* r) {
  view_.erase(std::remove(view_.begin(), view_.end(), r), view_.end());
  records_.erase(std::remove(records_.begin(), records_.end(), r), records_.end());
  FreeRecord(r);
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
  Record* r = Current();
  if (!CachedUpdates) {
    ApplyRecord(TUpdateKind::ukDelete, r->values, r->old.empty() ? r->values : r->old);
    RemoveRecord(r);
  } else if (r->status == TUpdateStatus::usInserted) {
    RemoveRecord(r);
  } else {
    if (r->old.empty()) r->old = r->values;
    r->status = TUpdateStatus::usDeleted;
    if (!VisibleStatus(*r)) view_.erase(view_.begin() + cur_);
  }
  buffer_.clear();
  ResetEditFlags();
  const int n = static_cast<int>(view_.size());
  eof_ = cur_ >= n;
  if (cur_ >= n) cur_ = n - 1;
  bof_ = n == 0;
  if (n == 0) eof_ = true;
  state_ = TDataSetState::dsBrowse;  // an edit in progress is dropped with its record
  DataEvent(TDataSource::Event::StateChanged);
  DataEvent(TDataSource::Event::DataSetChanged);
  Fire(AfterDelete);
  Fire(AfterScroll);
}

TUpdateStatus TDataSet::UpdateStatus() const {
  if (state_ == TDataSetState::dsInsert) return TUpdateStatus::usInserted;
  Record* r = Current();
  return r ? r->status : TUpdateStatus::usUnmodified;
}

void TDataSet::ApplyRecord(TUpdateKind, const std::vector<core::Variant>&,
                           const std::vector<core::Variant>&) {
  Error("Cannot modify a read-only dataset");
}

// --- cached updates -------------------------------------------------------------------------------

bool TDataSet::UpdatesPending() const {
  for (const auto& r : records_)
    if (r->status != TUpdateStatus::usUnmodified) return true;
  return false;
}

void TDataSet::ApplyUpdates() {
  CheckActive();
  if (!CachedUpdates) InternalError("Not in cached update mode");
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) Post();
  for (const auto& r : records_) {
    switch (r->status) {
      case TUpdateStatus::usUnmodified:
        break;
      case TUpdateStatus::usModified:
        ApplyRecord(TUpdateKind::ukModify, r->values, r->old);
        break;
      case TUpdateStatus::usInserted:
        ApplyRecord(TUpdateKind::ukInsert, r->values, r->old);
        break;
      case TUpdateStatus::usDeleted:
        ApplyRecord(TUpdateKind::ukDelete, r->values, r->old);
        break;
    }
  }
}

void TDataSet::CommitUpdates() {
  CheckActive();
  Record* keep = Current();
  std::vector<Record*> gone;
  for (auto& r : records_) {
    if (r->status == TUpdateStatus::usDeleted) gone.push_back(r);
    r->old.clear();
    if (r->status != TUpdateStatus::usDeleted) r->status = TUpdateStatus::usUnmodified;
  }
  for (Record* r : gone) RemoveRecord(r);
  RebuildView(keep);
  DataEvent(TDataSource::Event::DataSetChanged);
}

void TDataSet::CancelUpdates() {
  CheckActive();
  Cancel();
  Record* keep = Current();
  std::vector<Record*> gone;
  for (auto& r : records_) {
    if (r->status == TUpdateStatus::usInserted) {
      gone.push_back(r);
      continue;
    }
    if (r->status != TUpdateStatus::usUnmodified) {
      if (!r->old.empty()) r->values = r->old;
      r->old.clear();
      r->status = TUpdateStatus::usUnmodified;
      CalcRecord(*r);
    }
  }
  for (Record* r : gone) {
    if (r == keep) keep = nullptr;
    RemoveRecord(r);
  }
  RebuildView(keep);
  DataEvent(TDataSource::Event::DataSetChanged);
}

void TDataSet::RevertRecord() {
  CheckActive();
  Cancel();
  Record* r = Current();
  if (!r || r->status == TUpdateStatus::usUnmodified) return;
  if (r->status == TUpdateStatus::usInserted) {
    RemoveRecord(r);
    RebuildView(nullptr);
  } else {
    if (!r->old.empty()) r->values = r->old;
    r->old.clear();
    r->status = TUpdateStatus::usUnmodified;
    CalcRecord(*r);
  }
  DataEvent(TDataSource::Event::DataSetChanged);
}

// --- view, filters ------------------------------------------------------------------------------------

bool TDataSet::VisibleStatus(const Record& r) const {
  int bit = rtUnmodified;
  switch (r.status) {
    case TUpdateStatus::usUnmodified: bit = rtUnmodified; break;
    case TUpdateStatus::usModified: bit = rtModified; break;
    case TUpdateStatus::usInserted: bit = rtInserted; break;
    case TUpdateStatus::usDeleted: bit = rtDeleted; break;
  }
  return (UpdateRecordTypes & bit) != 0;
}

bool TDataSet::Accepts(Record& r) {
  if (!filtered_) return true;
  if (filterTree_ && !EvalFilter(*filterTree_, r)) return false;
  if (!OnFilterRecord) return true;
  TDataSetState saved = state_;
  const Record* savedProbe = probe_;
  state_ = TDataSetState::dsFilter;
  probe_ = &r;
  bool accept = true;
  {
    core::ScopeGuard restore([&] {
      state_ = saved;
      probe_ = savedProbe;
    });
    OnFilterRecord(*this, accept);
  }
  return accept;
}

void TDataSet::RebuildView(const Record* keep) {
  int oldCur = cur_;
  view_.clear();
  view_.reserve(records_.size());
  for (auto& r : records_)
    if (VisibleStatus(*r) && Accepts(*r)) view_.push_back(r);
  int idx = keep ? ViewIndexOf(keep) : -1;
  if (idx < 0) idx = std::min(oldCur, static_cast<int>(view_.size()) - 1);
  if (idx < 0 && !view_.empty()) idx = 0;
  cur_ = idx;
  if (view_.empty()) bof_ = eof_ = true;
}

int TDataSet::ViewIndexOf(const Record* r) const {
  for (size_t i = 0; i < view_.size(); ++i)
    if (view_[i] == r) return static_cast<int>(i);
  return -1;
}

void TDataSet::Refilter() {
  if (!Active()) return;
  CheckBrowseMode();
  RebuildView(nullptr);
  First();
}

void TDataSet::SetFilter(const std::string& f) {
  filter_ = f;
  if (!Active()) return;
  CheckBrowseMode();
  CompileFilter();
  if (filtered_) Refilter();
}

void TDataSet::SetFiltered(bool f) {
  if (filtered_ == f) return;
  filtered_ = f;
  if (!Active()) return;
  CheckBrowseMode();
  CompileFilter();
  Refilter();
}

void TDataSet::SetFilterOptions(TFilterOptions o) {
  filterOptions_ = o;
  if (Active() && filtered_) Refilter();
}

// --- Locate, Lookup, bookmarks -----------------------------------------------------------------------------

std::vector<int> TDataSet::KeyIndexes(const std::string& keyFields) const {
  std::vector<int> idx;
  for (const auto& name : core::SplitString(keyFields, ";")) {
    std::string n = core::Trim(name);
    if (!n.empty()) idx.push_back(FieldByName(n).Index());
  }
  return idx;
}

bool TDataSet::MatchKeys(const Record& r, const std::vector<int>& idx,
                         const std::vector<core::Variant>& values, TLocateOptions options) const {
  for (size_t k = 0; k < idx.size(); ++k) {
    const core::Variant& fv = r.values[static_cast<size_t>(idx[k])];
    const core::Variant& want = values[k];
    if (fv.IsNullOrEmpty() || want.IsNullOrEmpty()) {
      if (fv.IsNullOrEmpty() && want.IsNullOrEmpty()) continue;
      return false;
    }
    const TField& f = fields_[idx[k]];
    if (fv.IsText()) {
      std::string a = fv.AsString();
      std::string b = want.AsString();
      if (options & loCaseInsensitive) {
        a = core::UpperCase(a);
        b = core::UpperCase(b);
      }
      if (options & loPartialKey) {
        if (a.compare(0, b.size(), b) != 0) return false;
      } else if (a != b) {
        return false;
      }
      continue;
    }
    if (core::Variant::Compare(fv, f.Coerce(want)) != 0) return false;
  }
  return true;
}

bool TDataSet::Locate(const std::string& keyFields, const std::vector<core::Variant>& keyValues,
                      TLocateOptions options) {
  CheckActive();
  CheckBrowseMode();
  std::vector<int> idx = KeyIndexes(keyFields);
  if (idx.size() != keyValues.size()) InternalError("Locate: the number of key values does not match the key fields");
  Fire(BeforeScroll);
  for (size_t i = 0; i < view_.size(); ++i) {
    if (MatchKeys(*view_[i], idx, keyValues, options)) {
      bof_ = eof_ = false;
      ScrollTo(static_cast<int>(i));
      return true;
    }
  }
  return false;
}

core::Variant TDataSet::Lookup(const std::string& keyFields, const std::vector<core::Variant>& keyValues,
                               const std::string& resultField) {
  CheckActive();
  CheckBrowseMode();
  std::vector<int> idx = KeyIndexes(keyFields);
  if (idx.size() != keyValues.size()) InternalError("Lookup: the number of key values does not match the key fields");
  int result = FieldByName(resultField).Index();
  for (Record* r : view_)
    if (MatchKeys(*r, idx, keyValues, 0)) return r->values[static_cast<size_t>(result)];
  return core::Variant::Null();
}

TBookmark TDataSet::GetBookmark() const {
  Record* r = Current();
  if (!r || state_ == TDataSetState::dsInsert) return {};
  return {r->id};
}

bool TDataSet::BookmarkValid(const TBookmark& b) const {
  if (!b) return false;
  for (Record* r : view_)
    if (r->id == b.id) return true;
  return false;
}

void TDataSet::GotoBookmark(const TBookmark& b) {
  CheckActive();
  CheckBrowseMode();
  for (size_t i = 0; i < view_.size(); ++i) {
    if (view_[i]->id == b.id && b) {
      Fire(BeforeScroll);
      bof_ = eof_ = false;
      ScrollTo(static_cast<int>(i));
      return;
    }
  }
  Error("Record not found");
}

}  // namespace db
