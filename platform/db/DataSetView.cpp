// TDataSet's view: which records the status and the filter let through
// (the filter expressions are in DataSetFilter.cpp), key fields and
// bookmarks.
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

// Decides which records are shown and finds rows among them. RebuildView fills view_ with the rows
// of records_ that pass both VisibleStatus and Accepts, then repairs the cursor cur_. The filter
// setters lead to it through Refilter, which also goes to the first row. Locate, Lookup and the
// bookmark methods work on view_ alone, so a hidden record cannot be found or returned to.
bool TDataSet::VisibleStatus(Row r) const {
  int bit = rtUnmodified;
  switch (StatusOf(r)) {
    case TUpdateStatus::usUnmodified: bit = rtUnmodified; break;
    case TUpdateStatus::usModified: bit = rtModified; break;
    case TUpdateStatus::usInserted: bit = rtInserted; break;
    case TUpdateStatus::usDeleted: bit = rtDeleted; break;
  }
  return (UpdateRecordTypes & bit) != 0;
}

bool TDataSet::Accepts(Row r) {
  if (!filtered_) return true;
  // The expression comes first, so OnFilterRecord is asked only about records that the expression
  // lets through.
  if (filterTree_ && !EvalFilter(*filterTree_, RecordOf(r))) return false;
  if (!OnFilterRecord) return true;
  TDataSetState saved = state_;
  Row savedRow = probeRow_;
  std::vector<core::Variant>* savedValues = probeValues_;
  // While the handler runs, the dataset is in state dsFilter with probeRow_ set to the row under
  // test.
  state_ = TDataSetState::dsFilter;
  probeRow_ = r;
  probeValues_ = nullptr;
  // A handler that leaves the argument alone accepts the record.
  bool accept = true;
  {
    // Restores the state even when the handler raises; the saved values, not fixed ones, are put
    // back, so a nested call returns to the outer one's probe.
    core::ScopeGuard restore([&] {
      state_ = saved;
      probeRow_ = savedRow;
      probeValues_ = savedValues;
    });
    OnFilterRecord(*this, accept);
  }
  return accept;
}

void TDataSet::RebuildView(Row keep) {
  int oldCur = cur_;
  // Without a filter, with every row's state shown: the view is the records.
  bool all = !filtered_ && (UpdateRecordTypes & rtUnmodified) != 0;
  for (const auto& entry : changes_) {
    if (!all) break;
    all = VisibleStatus(entry.first);
  }
  if (all) {
    if (records_.IsIdentity()) view_.Identity(records_.size());  // no list to copy
    else view_ = records_;
  } else {
    // The list is completed before view_ is touched, so an exception from a filter handler leaves
    // the old view in place.
    std::vector<Row> visible;
    visible.reserve(records_.size());
    for (size_t i = 0; i < records_.size(); ++i) {
      Row r = records_[i];
      if (VisibleStatus(r) && Accepts(r)) visible.push_back(r);
    }
    view_.Identity(0);
    view_.Edit() = std::move(visible);
  }
  int idx = keep != kNoRow ? ViewIndexOf(keep) : -1;
  // When the row to keep is gone, the cursor stays at its old index or moves to the last row:
  // index 4 in a view of 3 rows becomes 2. An empty view gives -1.
  if (idx < 0) idx = std::min(oldCur, static_cast<int>(view_.size()) - 1);
  if (idx < 0 && !view_.empty()) idx = 0;
  cur_ = idx;
  if (view_.empty()) bof_ = eof_ = true;
}

int TDataSet::ViewIndexOf(Row r) const {
  // In an identity view the row number is its own index, which saves the search.
  if (view_.IsIdentity()) return r < view_.size() ? static_cast<int>(r) : -1;
  for (size_t i = 0; i < view_.size(); ++i)
    if (view_[i] == r) return static_cast<int>(i);
  return -1;
}

void TDataSet::Refilter() {
  if (!Active()) return;
  CheckBrowseMode();
  // No row is kept, since First moves the cursor anyway.
  RebuildView(kNoRow);
  First();
}

void TDataSet::SetFilter(const std::string& f) {
  filter_ = f;
  if (!Active()) return;
  CheckBrowseMode();
  // Compiled even while filtering is off, so a faulty expression is reported when it is set.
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
  // The options are read during evaluation, so the tree needs no new compile.
  filterOptions_ = o;
  if (Active() && filtered_) Refilter();
}

// --- Locate, Lookup, bookmarks -----------------------------------------------------------------------------

std::vector<int> TDataSet::KeyIndexes(const std::string& keyFields) const {
  std::vector<int> idx;
  for (const auto& name : core::SplitString(keyFields, ";")) {
    std::string n = core::Trim(name);
    // Blank pieces are skipped: "A; B;" gives two indexes.
    if (!n.empty()) idx.push_back(FieldByName(n).Index());
  }
  return idx;
}

// The caller must pass at least as many values as indexes; Locate and Lookup check this first. An
// empty key list matches any row.
bool TDataSet::MatchKeys(Row r, const std::vector<int>& idx, const std::vector<core::Variant>& values,
                         TLocateOptions options) const {
  for (size_t k = 0; k < idx.size(); ++k) {
    const core::Variant& fv = Cell(r, static_cast<size_t>(idx[k]));
    const core::Variant& want = values[k];
    if (fv.IsNullOrEmpty() || want.IsNullOrEmpty()) {
      // Two missing values count as equal, unlike in a filter comparison.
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
        // The wanted text must be a prefix of the field's: Sm finds Smith. On fields that are not
        // text, loPartialKey has no effect.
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
  // Fires before the search, so handlers run even when nothing is found.
  Fire(BeforeScroll);
  for (size_t i = 0; i < view_.size(); ++i) {
    if (MatchKeys(view_[i], idx, keyValues, options)) {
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
  for (size_t i = 0; i < view_.size(); ++i)
    if (MatchKeys(view_[i], idx, keyValues, 0)) return Cell(view_[i], static_cast<size_t>(result));
  return core::Variant::Null();
}

TBookmark TDataSet::GetBookmark() const {
  Row r = Current();
  if (r == kNoRow || state_ == TDataSetState::dsInsert) return {};
  // With idBase_ at 1000, row 5 gets the id 1005; BookmarkValid and GotoBookmark subtract the base
  // again.
  return {idBase_ + static_cast<int64_t>(r)};
}

bool TDataSet::BookmarkValid(const TBookmark& b) const {
  if (!b) return false;
  int64_t r = b.id - idBase_;
  // The range is checked on the signed value before the cast to Row, and a row outside the current
  // view counts as invalid.
  return r >= 0 && r < static_cast<int64_t>(nextRow_) && ViewIndexOf(static_cast<Row>(r)) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark& b) {
  CheckActive();
  CheckBrowseMode();
  if (BookmarkValid(b)) {
    Fire(BeforeScroll);
    bof_ = eof_ = false;
    ScrollTo(ViewIndexOf(static_cast<Row>(b.id - idBase_)));
    return;
  }
  Error("Record not found");
}

}  // namespace db
