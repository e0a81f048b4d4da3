// The Qt table model behind a grid's widget: a virtual view of a TDBGrid's
// data or of a table view (TcxGridDBTableView) that reads each cell when
// the widget asks for it, so only the rows on screen are ever read. Rows of
// a dataset are read in place (db::TDataSet::PeekRecord): drawing never
// moves the cursor nor runs the dataset's scroll events.
//
// The model keeps the grid's shape (columns, row count, the view's order)
// from the last Refresh; the front end refreshes it when the grid's form
// syncs, and a link to the grid's data source marks the form for a sync
// whenever the dataset changes.
#pragma once
#include <QAbstractTableModel>

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/ui/Grid.h"

namespace ui::qt {

class GridModel : public QAbstractTableModel {
public:
  // `changed` runs (inside model code) when the bound dataset changes.
  GridModel(std::function<void()> changed, QObject* parent);
  ~GridModel() override;

  void Bind(TDBGrid* grid);
  void Bind(TcxGridDBTableView* view);
  TDBGrid* Grid() const { return grid_; }
  TcxGridDBTableView* View() const { return view_; }
  // A grid, view or column of the model was destroyed.
  void Forget(const TComponent* c);

  // Re-reads the shape from the model; the widget is told what changed.
  void Refresh();
  // The record of a row (the view's order) and the current row (-1 none).
  int RecordOfRow(int row) const;
  int CurrentRow() const;
  // The column of the model behind a column of the widget.
  TcxGridColumn* ViewColumn(int column) const;
  int GridColumnIndex(int column) const;  // TDBGrid: the column index
  bool IsCheckColumn(int column) const;

  // Distinct rows read since the last reset of the count (for checks that
  // only shown rows are read).
  size_t RowsRead() const { return rowsRead_.size(); }
  void ResetRowsRead() { rowsRead_.clear(); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
  class Link;
  struct Column {
    std::string field, caption;
    int width = 64;
    TAlignment alignment = TAlignment::taLeftJustify;
    TcxGridColumn* viewColumn = nullptr;
    int gridIndex = -1;
  };
  std::vector<Column> ReadColumns() const;
  int ReadRowCount() const;
  IGridData* Data() const;
  db::TDataSet* DataSet() const;
  core::Variant CellValue(int record, const std::string& field) const;
  std::string CellText(int record, const std::string& field) const;
  bool RowSelected(int record) const;

  TDBGrid* grid_ = nullptr;
  TcxGridDBTableView* view_ = nullptr;
  std::unique_ptr<Link> link_;
  std::vector<Column> columns_;
  int rows_ = 0;
  std::vector<int> order_;  // the view's order when sorted or filtered
  bool ordered_ = false;
  mutable std::unordered_set<int> rowsRead_;
};

}  // namespace ui::qt
