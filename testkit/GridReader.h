// Reads what a grid shows: column captions, rows in display order and the
// displayed text of each cell.
#pragma once
#include <string>
#include <vector>

#include "platform/ui/Grid.h"

namespace testkit {

class GridReader {
public:
  explicit GridReader(const ui::TDBGrid& grid);
  // Visible columns of the view only; rows in view order.
  explicit GridReader(const ui::TcxGridDBTableView& view);

  const std::vector<std::string>& Captions() const { return captions_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  int ColumnCount() const { return static_cast<int>(captions_.size()); }
  const std::string& Cell(int row, int column) const { return rows_.at(row).at(column); }
  // The cell under the column of that caption; raises when there is none.
  const std::string& Cell(int row, const std::string& caption) const;
  const std::vector<std::vector<std::string>>& Rows() const { return rows_; }
  // One column's cells, top to bottom.
  std::vector<std::string> Column(const std::string& caption) const;

private:
  int ColumnIndex(const std::string& caption) const;
  std::vector<std::string> captions_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace testkit
