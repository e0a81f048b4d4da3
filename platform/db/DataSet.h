// TDataSet: the in-memory record set behind TQuery, with the original's
// navigation, editing states, events, cached updates, filters, Locate,
// bookmarks and data sources. TDataSource and TDataLink connect it to
// data-aware controls and to detail queries.
//
// Dataset states
//
//            Open                Edit / Insert / Append
//   INACTIVE -----> BROWSE  ------------------------------>  EDIT / INSERT
//       ^             |  ^   <-- Post (record kept) ----------    |
//       |   Close     |  |   <-- Cancel (record dropped) ---------+
//       +-------------+  |
//                        +-- navigation, Locate, GotoBookmark (an open edit
//                            is posted first when modified, else cancelled)
//
// Edit on an empty dataset inserts. Delete removes the current record (in
// insert state it cancels). Next at the last record sets Eof and keeps the
// last record current; Prior at the first sets Bof; Last sets Eof and First
// sets Bof, as the original does.
//
// Cached updates (per record; only while CachedUpdates is true)
//
//   UNMODIFIED --Post(edit)--> MODIFIED --Delete--> DELETED (hidden)
//   (new)      --Post(insert)--> INSERTED --Delete--> gone
//   ApplyUpdates: runs the update statement of every record that is not
//       UNMODIFIED, in record order; the states stay as they are (a failure
//       leaves them all pending, so a rollback and a second ApplyUpdates run
//       every statement again).
//   CommitUpdates: MODIFIED, INSERTED -> UNMODIFIED; DELETED records go.
//   CancelUpdates: MODIFIED, DELETED -> UNMODIFIED with the fetched values;
//       INSERTED records go.
// Without cached updates, Post and Delete run the update statement at once.
//
// Pointers: a TDataSource and a TDataLink keep raw pointers to each other and
// to the dataset; whichever is destroyed first detaches itself.
//
// Errors: what the data, the input or the database can cause is an
// EDatabaseError prefixed with the dataset's Name; a use that only a fault of
// the program can bring about (any operation on a closed dataset, a field
// written outside edit or insert state, a key list of the wrong length) is a
// core::EInternalError.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/StringList.h"
#include "platform/core/Variant.h"
#include "platform/db/Backend.h"
#include "platform/db/Fields.h"
#include "platform/db/RowSet.h"

namespace db {

enum class TDataSetState {
  dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue,
  dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening
};
std::string DataSetStateName(TDataSetState s);  // "dsBrowse"...

enum class TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
enum class TUpdateKind { ukModify, ukInsert, ukDelete };

// Locate options.
enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;
// Filter options.
enum TFilterOption { foCaseInsensitive = 1, foNoPartialCompare = 2 };
// How deep a filter's parentheses and NOTs may nest.
inline constexpr int kMaxFilterNesting = 100;
using TFilterOptions = int;
// UpdateRecordTypes: which cached records are visible.
enum TUpdateRecordType { rtModified = 1, rtInserted = 2, rtDeleted = 4, rtUnmodified = 8 };
using TUpdateRecordTypes = int;

// A record's identity within one open dataset; 0 is no bookmark.
struct TBookmark {
  int64_t id = 0;
  bool operator==(const TBookmark&) const = default;
  explicit operator bool() const { return id != 0; }
};

class TDataSet;
class TDataLink;

class TDataSource {
public:
  TDataSource() = default;
  explicit TDataSource(TDataSet* dataSet) { SetDataSet(dataSet); }
  ~TDataSource();
  TDataSource(const TDataSource&) = delete;
  TDataSource& operator=(const TDataSource&) = delete;

  std::string Name;
  std::string ClassName() const { return "TDataSource"; }
  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* ds);  // the dataset must outlive the link or detach
  TDataSetState State() const;
  bool Enabled = true;
  bool AutoEdit = true;

  std::function<void(TDataSource&, TField*)> OnDataChange;  // field: nullptr for record moves
  std::function<void(TDataSource&)> OnStateChange;
  std::function<void(TDataSource&)> OnUpdateData;  // before a post: push pending edits

  // Puts the dataset in edit state when AutoEdit allows.
  void Edit();

private:
  friend class TDataSet;
  friend class TDataLink;
  enum class Event { ActiveChanged, StateChanged, DataSetChanged, Scrolled, RecordChanged, UpdateData };
  void Notify(Event e, TField* field);
  TDataSet* dataSet_ = nullptr;
  std::vector<TDataLink*> links_;
  TDataSetState lastState_ = TDataSetState::dsInactive;
};

// The listener of a data source. Data-aware controls and detail queries derive
// from it and override the hooks they need.
class TDataLink {
public:
  TDataLink() = default;
  virtual ~TDataLink();
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;

  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* ds);
  TDataSet* DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }
  bool Active() const;
  bool Editing() const;
  // Puts the dataset in edit state (through the data source's AutoEdit);
  // true when it is in edit or insert state afterwards.
  bool Edit();

protected:
  friend class TDataSource;
  virtual void ActiveChanged() {}
  virtual void EditingChanged() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled() { DataSetChanged(); }
  virtual void RecordChanged(TField* field) {}
  virtual void UpdateData() {}

private:
  TDataSource* dataSource_ = nullptr;
};

class TDataSet {
public:
  TDataSet();
  virtual ~TDataSet();
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  std::string Name;  // prefixes error messages ("Q_NFe: Field 'X' not found")
  virtual std::string ClassName() const { return "TDataSet"; }

  // --- opening -------------------------------------------------------------
  void Open();
  void Close();
  bool Active() const { return state_ != TDataSetState::dsInactive; }
  void SetActive(bool a) { a ? Open() : Close(); }
  TDataSetState State() const { return state_; }

  // --- fields ----------------------------------------------------------------
  TFields& Fields() { return fields_; }
  int FieldCount() const { return fields_.Count(); }
  TField* FindField(std::string_view name) const { return fields_.FindField(name); }
  // Raises EDatabaseError "Field 'X' not found" (prefixed with Name).
  TField& FieldByName(std::string_view name) const;
  TField& FieldByNumber(int fieldNo) const { return fields_[fieldNo - 1]; }
  void GetFieldNames(std::vector<std::string>& out) const;
  void GetFieldNames(core::TStringList& out) const;
  core::Variant FieldValue(std::string_view name) const { return FieldByName(name).Value(); }
  // A calculated field, filled by OnCalcFields; declare before Open.
  void AddCalculatedField(const std::string& name, TFieldType type, int size = 0);

  // --- navigation --------------------------------------------------------------
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  int MoveBy(int distance);  // the distance moved
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  bool IsEmpty() const;
  int RecordCount() const;  // visible records (after filters)
  int RecNo() const;        // 1-based; 0 when empty or in insert state
  void SetRecNo(int recNo);
  // Runs `read` while the fields read visible record `index` (0-based)
  // instead of the current one: the cursor, Bof/Eof and the state stay as
  // they are and no event runs. The current record in edit state reads its
  // edit buffer. For screens that draw rows without visiting them. Raises
  // EDatabaseError "Record index out of range (n)".
  void PeekRecord(int index, const std::function<void()>& read);

  // --- editing -----------------------------------------------------------------
  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  void Delete();
  bool Modified() const { return modified_; }
  virtual bool CanModify() const { return true; }
  void CheckBrowseMode();  // posts a modified edit, cancels an untouched one
  TUpdateStatus UpdateStatus() const;

  // --- cached updates ------------------------------------------------------------
  bool CachedUpdates = false;
  TUpdateRecordTypes UpdateRecordTypes = rtModified | rtInserted | rtUnmodified;
  bool UpdatesPending() const;
  void ApplyUpdates();
  void CommitUpdates();
  void CancelUpdates();
  void RevertRecord();  // the current record's cached change only

  // --- searching, filters, bookmarks ------------------------------------------------
  // keyFields separated by ";"; one value per key field. Moves to the first
  // matching record and returns true; false leaves the cursor where it was.
  bool Locate(const std::string& keyFields, const std::vector<core::Variant>& keyValues,
              TLocateOptions options = 0);
  bool Locate(const std::string& keyFields, const core::Variant& keyValue,
              TLocateOptions options = 0) {
    return Locate(keyFields, std::vector<core::Variant>{keyValue}, options);
  }
  // The result field of the first match without moving; Null when none.
  core::Variant Lookup(const std::string& keyFields, const std::vector<core::Variant>& keyValues,
                       const std::string& resultField);
  core::Variant Lookup(const std::string& keyFields, const core::Variant& keyValue,
                       const std::string& resultField) {
    return Lookup(keyFields, std::vector<core::Variant>{keyValue}, resultField);
  }

  // Filter expressions: comparisons (= <> < > <= >=) of a field with a
  // quoted text, a number or NULL, joined by AND, OR, NOT and parentheses;
  // a text ending in "*" matches as a prefix unless foNoPartialCompare.
  // Parentheses and NOT nest at most kMaxFilterNesting levels ("Invalid
  // filter expression: nested deeper than 100 levels"); AND and OR chains
  // have no length limit.
  const std::string& Filter() const { return filter_; }
  void SetFilter(const std::string& f);
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool f);
  TFilterOptions FilterOptions() const { return filterOptions_; }
  void SetFilterOptions(TFilterOptions o);
  std::function<void(TDataSet&, bool& accept)> OnFilterRecord;
  // Re-reads the filters (after OnFilterRecord's conditions changed).
  void Refilter();

  TBookmark GetBookmark() const;
  TBookmark Bookmark() const { return GetBookmark(); }
  // Raises EDatabaseError "Record not found" when the record is gone or hidden.
  void GotoBookmark(const TBookmark& b);
  void SetBookmark(const TBookmark& b) { GotoBookmark(b); }
  bool BookmarkValid(const TBookmark& b) const;
  void FreeBookmark(TBookmark& b) { b = TBookmark{}; }

  // --- data-aware controls ----------------------------------------------------------
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }

  // --- events ---------------------------------------------------------------------------
  using Event = std::function<void(TDataSet&)>;
  Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  Event BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  Event BeforePost, AfterPost, BeforeCancel, AfterCancel;
  Event BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  Event OnNewRecord, OnCalcFields;

  // --- for fields ---------------------------------------------------------------------
  const core::Variant& FieldData(int index) const;
  core::Variant FieldOldData(int index) const;
  void SetFieldData(TField& field, const core::Variant& v);
  // The current value of field `index` as fetched, when the dataset holds it
  // typed (a row not edited since it was fetched): its form and value. Other
  // means "read FieldData".
  struct CellView {
    enum Kind { Other, Null, Int, Float, Date, Text } kind = Other;
    int64_t i = 0;
    double d = 0;
    std::string_view text;
  };
  // Inline: fields read every cell of a scan through it.
  CellView PeekCell(int index) const {
    CellView v;
    if (probeValues_ || index < 0) return v;
    Row r = probeRow_;
    if (r == kNoRow) {
      if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return v;
      r = Current();
    }
    const size_t col = static_cast<size_t>(index);
    if (r >= fetched_ || col >= columns_.size()) return v;
    if (!changedBits_.empty() && ((changedBits_[r >> 6] >> (r & 63)) & 1) && ChangeOf(r)) return v;
    const RowSet::Form form = rows_.FormOf(col);
    switch (form) {
      case RowSet::Form::None: v.kind = CellView::Null; return v;
      case RowSet::Form::Int: case RowSet::Form::Float: case RowSet::Form::Date: case RowSet::Form::Text: break;
      default: return v;
    }
    if (rows_.IsNull(r, col)) {
      v.kind = CellView::Null;
      return v;
    }
    switch (form) {
      case RowSet::Form::Int: v.kind = CellView::Int; v.i = rows_.Int(r, col); break;
      case RowSet::Form::Float: v.kind = CellView::Float; v.d = rows_.Float(r, col); break;
      case RowSet::Form::Date: v.kind = CellView::Date; v.d = rows_.Float(r, col); break;
      default: v.kind = CellView::Text; v.text = rows_.Text(r, col); break;
    }
    return v;
  }
  [[noreturn]] void Error(const std::string& message) const;  // EDatabaseError, Name-prefixed
  [[noreturn]] void InternalError(const std::string& message) const;  // core::EInternalError, Name-prefixed

protected:
  // Fetches the rows; columns describe the data fields.
  virtual StatementResult InternalOpen() = 0;
  // Fetches the rows into `rows` (one column per entry of `columns`, which
  // it fills). The base asks InternalOpen; a dataset with a typed route to
  // its rows fetches them without a Variant per value.
  virtual void InternalFetch(RowSet& rows, ResultColumns& columns);
  virtual void InternalClose() {}
  // Writes one record's change to the database (Post without cached updates,
  // and ApplyUpdates); `values` and `oldValues` are in field order. The base
  // refuses ("Cannot modify a read-only dataset").
  virtual void ApplyRecord(TUpdateKind kind, const std::vector<core::Variant>& values,
                           const std::vector<core::Variant>& oldValues);
  void CheckActive() const;
  void CheckInactive() const;

private:
  friend class TDataSource;
  // Rows are numbered in the order they came to this open: the fetched ones
  // first (held typed in rows_), then the ones Post inserts. A row edited or
  // inserted has its values in a Change; the others read rows_. Numbers are
  // never reused within one open, so a row's bookmark is idBase_ + number.
  using Row = uint32_t;
  static constexpr Row kNoRow = UINT32_MAX;
  struct Change {
    std::vector<core::Variant> values;
    std::vector<core::Variant> old;  // as fetched or last committed, when it differs; empty otherwise
    TUpdateStatus status = TUpdateStatus::usUnmodified;
  };
  // One record as filters, Locate and calculations read it: values[i] is
  // field i of a row, or of a loose list of values (a record being edited).
  class RecordValues {
  public:
    const core::Variant& operator[](size_t i) const;
  private:
    friend class TDataSet;
    const TDataSet* ds_ = nullptr;
    Row row_ = kNoRow;
    const std::vector<core::Variant>* loose_ = nullptr;
  };
  struct Record {
    RecordValues values;
  };
  // A list of rows that is 0, 1, ... n-1 until it changes, kept without a
  // number per row until then.
  class RowList {
  public:
    void Identity(size_t n) {
      if (list_.capacity() != 0) std::vector<Row>().swap(list_);  // a list made by Edit goes
      n_ = n;
      identity_ = true;
    }
    size_t size() const { return identity_ ? n_ : list_.size(); }
    bool empty() const { return size() == 0; }
    Row operator[](size_t i) const { return identity_ ? static_cast<Row>(i) : list_[i]; }
    bool IsIdentity() const { return identity_; }
    std::vector<Row>& Edit();  // the list itself, made when still implicit
    void Append(Row r);
  private:
    std::vector<Row> list_;
    size_t n_ = 0;
    bool identity_ = true;
  };
  struct FilterNode;  // a compiled Filter (DataSetFilter.cpp)
  struct CalcFieldDef { std::string name; TFieldType type; int size; };

  bool Accepts(Row r);
  bool VisibleStatus(Row r) const;
  TUpdateStatus StatusOf(Row r) const;
  void RebuildView(Row keep);
  int ViewIndexOf(Row r) const;
  Row Current() const {
    if (cur_ < 0 || cur_ >= static_cast<int>(view_.size())) return kNoRow;
    return view_[static_cast<size_t>(cur_)];
  }
  Change* ChangeOf(Row r);
  const Change* ChangeOf(Row r) const;
  Change& MakeChange(Row r);  // the row's Change, made from its fetched values when it has none
  const core::Variant& Cell(Row r, size_t col) const;
  std::vector<core::Variant> RowValues(Row r) const;
  Record RecordOf(Row r) const;
  void CalcRecord(Row r);
  void CalcValues(std::vector<core::Variant>& values);
  void SetState(TDataSetState s);
  // A dataset no control shows (most queries) has nothing to tell.
  void DataEvent(TDataSource::Event e, TField* field = nullptr) {
    if (disableCount_ <= 0 && sources_.empty()) return;
    NotifySources(e, field);
  }
  void NotifySources(TDataSource::Event e, TField* field);
  void Fire(const Event& e) { if (e) e(*this); }
  void ScrollTo(int viewIndex);
  void BeginInsert(bool append);
  void ResetEditFlags();
  void RemoveRecord(Row r);
  void CompileFilter();
  void ReleaseRecords();
  TField& MakeField(int index, const std::string& name, TFieldType type, int size, TFieldKind kind);
  void DropFields();
  bool TakeClosedFields();
  bool EvalFilter(const FilterNode& node, const Record& r) const;
  bool MatchKeys(Row r, const std::vector<int>& idx, const std::vector<core::Variant>& v,
                 TLocateOptions options) const;
  std::vector<int> KeyIndexes(const std::string& keyFields) const;

  TDataSetState state_ = TDataSetState::dsInactive;
  TFields fields_;
  std::vector<CalcFieldDef> calcDefs_;
  RowSet rows_;           // the fetched rows: data fields, then calculated ones
  ResultColumns columns_;  // of the last fetch
  // The column list closedFields_ were made for, calculated ones aside
  // (empty: unknown): a fetch that hands out that list again takes them
  // back without comparing each one.
  ResultColumns fieldsColumns_;
  // Whether anything below may hold records: false from ReleaseRecords to
  // the next Open's fetch.
  bool holdsRecords_ = false;
  Row fetched_ = 0;       // rows in rows_
  Row nextRow_ = 0;       // the number the next inserted row takes
  std::unordered_map<Row, Change> changes_;
  std::vector<uint64_t> changedBits_;  // fetched rows with a Change, one bit each (empty: none)
  RowList records_;       // every row, in dataset order
  RowList view_;          // the visible ones
  // Field values of fetched rows read as Variants: field i of row
  // cacheRow_[i] - 1, so that FieldData can hand out a reference.
  mutable std::vector<core::Variant> cache_;
  mutable std::vector<Row> cacheRow_;
  // Field objects of the last open, kept for the next one (each is built
  // afresh in place, so nothing set on a field survives a reopen).
  std::vector<std::unique_ptr<TField>> spareFields_;
  // The fields as the last Close left them, in their order: an Open that
  // fetches the same columns takes them back, each at its own column.
  std::vector<std::unique_ptr<TField>> closedFields_;
  int cur_ = -1;  // index into view_
  bool bof_ = true, eof_ = true;
  std::vector<core::Variant> buffer_;  // edit/insert buffer
  int insertAt_ = -1;                  // view index the new record goes before; -1 appends
  bool modified_ = false;
  // The record a filter, a calculation or PeekRecord reads: a row, or loose
  // values (a calculation of the edit buffer); none when both are unset.
  Row probeRow_ = kNoRow;
  std::vector<core::Variant>* probeValues_ = nullptr;
  int64_t nextId_ = 1;   // the first bookmark of the next open
  int64_t idBase_ = 1;   // the bookmark of row 0 of this open
  std::string filter_;
  bool filtered_ = false;
  TFilterOptions filterOptions_ = 0;
  std::shared_ptr<FilterNode> filterTree_;
  int disableCount_ = 0;
  bool pendingChange_ = false;
  std::vector<TDataSource*> sources_;
};

}  // namespace db
#pragma GCC visibility pop
