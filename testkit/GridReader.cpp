// Grid contents as displayed.
#include "testkit/GridReader.h"

#include "platform/core/Exceptions.h"

namespace testkit {

// Copies a grid's visible text into captions and rows, both in the same column order, so an index
// found among the captions also picks the cell in each row. The lookups by caption read only these
// copies, so changes made to the grid afterwards do not show.
GridReader::GridReader(const ui::TDBGrid& grid) {
  std::vector<int> cols;
  for (int c = 0; c < grid.ColumnCount(); ++c) {
    ui::TColumn col = grid.Column(c);
    if (!col.Visible) continue;
    captions_.push_back(col.Title.Caption);
    cols.push_back(c);
  }
  // A grid without data still reports its captions, with zero rows.
  if (!grid.Data()) return;
  for (int r = 0; r < grid.Data()->RecordCount(); ++r) {
    std::vector<std::string> row;
    // Uses the grid's own column numbers: with column 1 of three hidden, cols is {0, 2} and row[1]
    // holds column 2.
    for (int c : cols) row.push_back(grid.CellText(r, c));
    rows_.push_back(row);
  }
}

GridReader::GridReader(const ui::TcxGridDBTableView& view) {
  auto cols = view.VisibleColumns();
  for (auto* c : cols) captions_.push_back(c->Caption);
  for (int r = 0; r < view.ViewRowCount(); ++r) {
    std::vector<std::string> row;
    for (auto* c : cols) row.push_back(view.DisplayText(r, *c));
    rows_.push_back(row);
  }
}

int GridReader::ColumnIndex(const std::string& caption) const {
  // The match is exact, and the first of duplicate captions wins.
  for (size_t i = 0; i < captions_.size(); ++i)
    if (captions_[i] == caption) return static_cast<int>(i);
  throw core::Exception("No grid column \"" + caption + "\"");
}

const std::string& GridReader::Cell(int row, const std::string& caption) const {
  return rows_.at(row).at(ColumnIndex(caption));
}

std::vector<std::string> GridReader::Column(const std::string& caption) const {
  // Looked up before the loop, so an unknown caption raises even with no rows.
  int c = ColumnIndex(caption);
  std::vector<std::string> out;
  for (auto& r : rows_) out.push_back(r[c]);
  return out;
}

}  // namespace testkit
