// TDataSet's cached updates: the status of a record, applying, committing
// and cancelling the changes kept, and reverting one record.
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

// Reports and settles the changes held in changes_, where each entry has a status, the new values
// and the old ones. ApplyUpdates hands every pending change to ApplyRecord but leaves the entries
// as they are; CommitUpdates then makes the new values the unmodified state. CancelUpdates and
// RevertRecord go the other way and put the old values back. A caller therefore applies first and
// commits once that has succeeded, and until the commit the changes can still be cancelled.
TUpdateStatus TDataSet::UpdateStatus() const {
  if (state_ == TDataSetState::dsInsert) return TUpdateStatus::usInserted;
  Row r = Current();
  return r == kNoRow ? TUpdateStatus::usUnmodified : StatusOf(r);
}

void TDataSet::ApplyRecord(TUpdateKind, const std::vector<core::Variant>&,
                           const std::vector<core::Variant>&) {
  Error("Cannot modify a read-only dataset");
}

// --- cached updates -------------------------------------------------------------------------------

bool TDataSet::UpdatesPending() const {
  // An entry may stay in changes_ with status usUnmodified, so a non-empty map alone does not mean
  // that updates are pending.
  for (const auto& [r, c] : changes_)
    if (c.status != TUpdateStatus::usUnmodified) return true;
  return false;
}

void TDataSet::ApplyUpdates() {
  CheckActive();
  if (!CachedUpdates) InternalError("Not in cached update mode");
  // Posts an open edit first, so that it is sent along with the rest.
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) Post();
  // Goes by record order, not by kind of change. If ApplyRecord raises, the changes before it have
  // already been sent and still count as pending, so another call sends them again.
  for (size_t i = 0; i < records_.size(); ++i) {
    const Change* c = ChangeOf(records_[i]);
    if (!c) continue;
    switch (c->status) {
      case TUpdateStatus::usUnmodified:
        break;
      case TUpdateStatus::usModified:
        ApplyRecord(TUpdateKind::ukModify, c->values, c->old);
        break;
      case TUpdateStatus::usInserted:
        ApplyRecord(TUpdateKind::ukInsert, c->values, c->old);
        break;
      case TUpdateStatus::usDeleted:
        ApplyRecord(TUpdateKind::ukDelete, c->values, c->old);
        break;
    }
  }
}

void TDataSet::CommitUpdates() {
  CheckActive();
  Row keep = Current();
  std::vector<Row> gone;
  for (auto& [r, c] : changes_) {
    if (c.status == TUpdateStatus::usDeleted) gone.push_back(r);
    c.old.clear();
    if (c.status != TUpdateStatus::usDeleted) c.status = TUpdateStatus::usUnmodified;
  }
  // Removal waits until the loop over changes_ has ended, so RemoveRecord never runs in the middle
  // of that iteration.
  for (Row r : gone) RemoveRecord(r);
  RebuildView(keep);
  DataEvent(TDataSource::Event::DataSetChanged);
}

void TDataSet::CancelUpdates() {
  CheckActive();
  Cancel();
  Row keep = Current();
  std::vector<Row> gone;
  for (size_t i = 0; i < records_.size(); ++i) {
    Row r = records_[i];
    Change* c = ChangeOf(r);
    if (!c) continue;
    // An inserted record has no earlier state to return to, so it is removed; a modified or
    // deleted one becomes unmodified again.
    if (c->status == TUpdateStatus::usInserted) {
      gone.push_back(r);
      continue;
    }
    if (c->status != TUpdateStatus::usUnmodified) {
      // An empty old list means no earlier values were saved, and the present ones stay.
      if (!c->old.empty()) c->values = c->old;
      c->old.clear();
      c->status = TUpdateStatus::usUnmodified;
      CalcRecord(r);
    }
  }
  for (Row r : gone) {
    // The current row may be among those removed; RebuildView then picks a position from the old
    // index.
    if (r == keep) keep = kNoRow;
    RemoveRecord(r);
  }
  RebuildView(keep);
  DataEvent(TDataSource::Event::DataSetChanged);
}

void TDataSet::RevertRecord() {
  CheckActive();
  Cancel();
  Row r = Current();
  Change* c = r == kNoRow ? nullptr : ChangeOf(r);
  // Any open edit has been cancelled by now; a record without a kept change ends here, with no
  // event sent.
  if (!c || c->status == TUpdateStatus::usUnmodified) return;
  if (c->status == TUpdateStatus::usInserted) {
    RemoveRecord(r);
    RebuildView(kNoRow);
  } else {
    if (!c->old.empty()) c->values = c->old;
    c->old.clear();
    c->status = TUpdateStatus::usUnmodified;
    CalcRecord(r);
  }
  DataEvent(TDataSource::Event::DataSetChanged);
}

}  // namespace db
