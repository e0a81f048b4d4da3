// The virtual table model of grids and table views.
#include "platform/qt/GridModel.h"

#include <QBrush>
#include <QColor>

#include "platform/core/Exceptions.h"

namespace ui::qt {

// Hears the grid's data source: any change of the dataset marks the form.
class GridModel::Link : public db::TDataLink {
public:
  explicit Link(std::function<void()> changed) : changed_(std::move(changed)) {}

protected:
  // The notices all run the one callback and read nothing from the dataset. Scrolling counts as
  // well, since CurrentRow takes its answer from the dataset's record number.
  void ActiveChanged() override { changed_(); }
  void EditingChanged() override { changed_(); }
  void DataSetChanged() override { changed_(); }
  void DataSetScrolled() override { changed_(); }
  void RecordChanged(db::TField*) override { changed_(); }

private:
  std::function<void()> changed_;
};

GridModel::GridModel(std::function<void()> changed, QObject* parent)
    : QAbstractTableModel(parent), link_(std::make_unique<Link>(std::move(changed))) {}

// Defined here, where Link is complete; in the header unique_ptr could not delete it.
GridModel::~GridModel() = default;

// Grid and view exclude each other: each Bind clears the other pointer, because the readers below
// test one and then the other.
void GridModel::Bind(TDBGrid* grid) {
  grid_ = grid;
  view_ = nullptr;
  Refresh();
}

void GridModel::Bind(TcxGridDBTableView* view) {
  view_ = view;
  grid_ = nullptr;
  Refresh();
}

// Also catches a single column destroyed while its view lives on, since data() follows the stored
// viewColumn pointers. In that case view_ stays, and the next Refresh rebuilds the columns and
// attaches the link again.
void GridModel::Forget(const TComponent* c) {
  bool gone = c == grid_ || c == view_;
  for (const Column& col : columns_)
    if (col.viewColumn == c) gone = true;
  if (!gone) return;
  if (c == grid_) grid_ = nullptr;
  if (c == view_) view_ = nullptr;
  // Nothing of the old shape may be read again.
  beginResetModel();
  columns_.clear();
  rows_ = 0;
  order_.clear();
  ordered_ = false;
  link_->SetDataSource(nullptr);
  endResetModel();
}

IGridData* GridModel::Data() const {
  if (grid_) return grid_->Data();
  if (view_) return view_->Data();
  return nullptr;
}

// A closed dataset counts as none, so callers ask for record counts, numbers and fields on an open
// one only.
db::TDataSet* GridModel::DataSet() const {
  db::TDataSet* ds = link_->DataSet();
  return ds && ds->Active() ? ds : nullptr;
}

// Hidden grid columns are skipped, so gridIndex keeps the grid's own number: with the second of
// three hidden, widget columns 0 and 1 carry gridIndex 0 and 2. If reading throws, the columns
// gathered so far are returned.
std::vector<GridModel::Column> GridModel::ReadColumns() const {
  std::vector<Column> out;
  try {
    if (grid_) {
      for (int i = 0; i < grid_->ColumnCount(); ++i) {
        TColumn c = grid_->Column(i);
        if (!c.Visible) continue;
        out.push_back({c.FieldName, c.Title.Caption.empty() ? c.FieldName : c.Title.Caption, c.Width,
                       c.Alignment, nullptr, i});
      }
    } else if (view_) {
      // A check column's box is its own title: no field name cut to fit.
      for (TcxGridColumn* c : view_->VisibleColumns())
        out.push_back({c->FieldName, c->Caption.empty() && !c->IsCheck ? c->FieldName : c->Caption, c->Width,
                       TAlignment::taLeftJustify, c, -1});
    }
  } catch (const core::Exception&) {
    // a grid without data has no columns to show
  }
  return out;
}

int GridModel::ReadRowCount() const {
  if (db::TDataSet* ds = DataSet()) return ds->RecordCount();
  if (link_->DataSource()) return 0;  // bound to a closed dataset
  IGridData* d = Data();
  return d ? d->RecordCount() : 0;
}

// Reads the new shape into locals first and compares it with the stored one, so that the members
// change only between beginResetModel and endResetModel when the shape differs. A reset makes Qt
// views drop their selection and current cell, so an unchanged shape only announces new data.
void GridModel::Refresh() {
  db::TDataSource* source = grid_ ? grid_->DataSource() : view_ ? view_->DataSource() : nullptr;
  // Must come before ReadRowCount, which finds the dataset through the link.
  if (link_->DataSource() != source) link_->SetDataSource(source);

  std::vector<Column> columns = ReadColumns();
  int rows = ReadRowCount();
  // A sorted or filtered view has an order of its own; any other shows the
  // records as they come.
  bool ordered = false;
  std::vector<int> order;
  if (view_) {
    ordered = static_cast<bool>(view_->Filter);
    for (int i = 0; i < view_->ColumnCount() && !ordered; ++i)
      if (view_->Columns(i)->SortOrder() != TcxSortOrder::soNone) ordered = true;
    // The order replaces the row count too: if a filter leaves records 4 and 1, order is {4, 1},
    // rows is 2 and row 0 shows record 4. Whenever ordered_ is set, order_ therefore has exactly
    // rows_ entries.
    if (ordered) {
      order = view_->ViewOrder();
      rows = static_cast<int>(order.size());
    }
  }
  bool sameShape = rows == rows_ && columns.size() == columns_.size();
  for (size_t i = 0; sameShape && i < columns.size(); ++i)
    sameShape = columns[i].field == columns_[i].field && columns[i].caption == columns_[i].caption &&
                columns[i].viewColumn == columns_[i].viewColumn;
  if (!sameShape) {
    beginResetModel();
    columns_ = std::move(columns);
    rows_ = rows;
    order_ = std::move(order);
    ordered_ = ordered;
    endResetModel();
    return;
  }
  columns_ = std::move(columns);  // widths may differ
  order_ = std::move(order);
  ordered_ = ordered;
  // An empty table has no last cell to build an index from, so nothing is announced.
  if (rows_ > 0 && !columns_.empty())
    emit dataChanged(index(0, 0), index(rows_ - 1, static_cast<int>(columns_.size()) - 1));
}

int GridModel::RecordOfRow(int row) const {
  if (row < 0 || row >= rows_) return -1;
  return ordered_ ? order_[static_cast<size_t>(row)] : row;
}

// The view's focused index already counts rows in its own order, while RecNo counts from 1: RecNo
// 3 is row 2. Data may have grown since the last Refresh, so a row beyond rows_ gives -1.
int GridModel::CurrentRow() const {
  if (view_) return view_->FocusedRowIndex() < rows_ ? view_->FocusedRowIndex() : -1;
  if (db::TDataSet* ds = DataSet()) {
    int r = ds->RecNo() - 1;
    return r < rows_ ? r : -1;
  }
  IGridData* d = Data();
  int r = d ? d->CurrentRecord() : -1;
  return r < rows_ ? r : -1;
}

TcxGridColumn* GridModel::ViewColumn(int column) const {
  return column >= 0 && column < static_cast<int>(columns_.size()) ? columns_[column].viewColumn : nullptr;
}

int GridModel::GridColumnIndex(int column) const {
  return column >= 0 && column < static_cast<int>(columns_.size()) ? columns_[column].gridIndex : -1;
}

bool GridModel::IsCheckColumn(int column) const {
  TcxGridColumn* c = ViewColumn(column);
  return c && c->IsCheck;
}

// The field is read inside the callback, while the dataset presents the peeked record; outside it
// the same call would give the current record.
core::Variant GridModel::CellValue(int record, const std::string& field) const {
  if (db::TDataSet* ds = DataSet()) {
    core::Variant v;
    ds->PeekRecord(record, [&] { v = ds->FieldByName(field).Value(); });
    return v;
  }
  IGridData* d = Data();
  return d ? d->Value(record, field) : core::Variant::Null();
}

std::string GridModel::CellText(int record, const std::string& field) const {
  if (db::TDataSet* ds = DataSet()) {
    std::string t;
    ds->PeekRecord(record, [&] { t = ds->FieldByName(field).DisplayText(); });
    return t;
  }
  IGridData* d = Data();
  return d ? d->DisplayText(record, field) : std::string();
}

// Takes a record number, not a row; data() has translated it with RecordOfRow.
bool GridModel::RowSelected(int record) const {
  if (grid_) return grid_->RowSelected(record);
  if (view_) return view_->SelectedRecords().count(record) > 0;
  return false;
}

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int GridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_ || index.column() >= static_cast<int>(columns_.size()))
    return {};
  const Column& col = columns_[static_cast<size_t>(index.column())];
  const int record = RecordOfRow(index.row());
  if (record < 0) return {};
  try {
    switch (role) {
      case Qt::DisplayRole: {
        // Stores records in a set, so repainting a row does not raise the count.
        rowsRead_.insert(record);
        if (col.viewColumn && col.viewColumn->IsCheck) return {};
        return QString::fromStdString(CellText(record, col.field));
      }
      case Qt::CheckStateRole: {
        // An empty result means no check box at all; returning Unchecked here would draw one in
        // ordinary columns.
        if (!col.viewColumn || !col.viewColumn->IsCheck) return {};
        rowsRead_.insert(record);
        // Only a value equal to ValueChecked ticks the box; whatever else the field holds shows as
        // unchecked.
        return CellValue(record, col.field) == col.viewColumn->ValueChecked ? Qt::Checked : Qt::Unchecked;
      }
      case Qt::TextAlignmentRole:
        if (col.alignment == TAlignment::taRightJustify) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (col.alignment == TAlignment::taCenter) return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
      case Qt::ForegroundRole: {
        if (view_ && col.viewColumn && view_->OnCustomDrawCell) {
          TColor c = view_->CellCanvas(record, col.viewColumn->Index()).Font.Color;
          if (c & 0xFF000000) return {};
          // Red sits in the lowest byte: 0x0080FF gives red 255, green 128, blue 0.
          return QBrush(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        }
        if (!grid_ || col.gridIndex < 0) return {};
        TColor c = grid_->CellCanvas(record, col.gridIndex).Font.Color;
        if (c & 0xFF000000) return {};  // a system colour: the style's own
        return QBrush(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
      }
      case Qt::BackgroundRole: {
        // A brush set by the view's draw handler wins over the selection colour, unless it is
        // clWindow or a system colour. In a TDBGrid the selection comes first and hides the
        // column's colour.
        if (view_ && col.viewColumn && view_->OnCustomDrawCell) {
          TColor c = view_->CellCanvas(record, col.viewColumn->Index()).Brush;
          if (!(c & 0xFF000000) && c != clWindow) return QBrush(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        }
        if (RowSelected(record)) return QBrush(QColor(0xC0, 0xD8, 0xF0));
        if (!grid_ || col.gridIndex < 0) return {};
        TColor c = grid_->Column(col.gridIndex).Color;
        if (c & 0xFF000000) return {};
        return QBrush(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
      }
      default: return {};
    }
  } catch (const core::Exception& e) {
    // A cell that cannot be read shows why instead of taking the window down.
    return role == Qt::DisplayRole ? QVariant(QString::fromStdString(e.Message())) : QVariant();
  }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns_.size())) return {};
  if (role == Qt::DisplayRole) return QString::fromStdString(columns_[static_cast<size_t>(section)].caption);
  return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // The flag makes the box respond to the user, but the class does not override setData, so Qt's
  // own toggle stores nothing in the model.
  if (IsCheckColumn(index.column())) f |= Qt::ItemIsUserCheckable;
  return f;
}

}  // namespace ui::qt
