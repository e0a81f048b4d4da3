// Grids: the data grid TDBGrid (columns, selected column, selected rows) and
// the grid control TcxGrid with its table views (columns, check column, sort
// and filter that make the view order, selected rows, focused row).
//
// Grids read their rows through IGridData: records numbered from 0, values
// by field name. TMemoryGridData holds rows in memory; data-aware grids use
// the dataset adapter in platform/ui/DataAware.h. A grid keeps a pointer to
// its data; the data must outlive the grid or be detached (SetData(nullptr)).
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/ui/Component.h"

namespace db {
class TDataSource;
}

namespace ui {

class IGridData {
public:
  virtual ~IGridData() = default;
  virtual int RecordCount() const = 0;
  virtual std::vector<std::string> FieldNames() const = 0;
  // Raises EComponentError "Field '<name>' not found" for an unknown field.
  virtual core::Variant Value(int record, const std::string& field) const = 0;
  // The text a cell shows (the field's display text); default VarToStr.
  virtual std::string DisplayText(int record, const std::string& field) const {
    return core::VarToStr(Value(record, field));
  }
  virtual void SetValue(int record, const std::string& field, const core::Variant& v) = 0;
  // The dataset's current record (-1 when empty).
  virtual int CurrentRecord() const = 0;
  virtual void SetCurrentRecord(int record) = 0;
};

class TMemoryGridData : public IGridData {
public:
  explicit TMemoryGridData(std::vector<std::string> fields) : fields_(std::move(fields)) {}
  void AddRow(std::vector<core::Variant> values);
  void Clear() { rows_.clear(); current_ = -1; }
  int RecordCount() const override { return static_cast<int>(rows_.size()); }
  std::vector<std::string> FieldNames() const override { return fields_; }
  core::Variant Value(int record, const std::string& field) const override;
  void SetValue(int record, const std::string& field, const core::Variant& v) override;
  int CurrentRecord() const override { return current_; }
  void SetCurrentRecord(int record) override { current_ = record; }
  // Per-field display formatting (FormatFloat mask for numbers); optional.
  std::map<std::string, std::function<std::string(const core::Variant&)>> Formatters;
  std::string DisplayText(int record, const std::string& field) const override;

private:
  int FieldIndex(const std::string& field) const;
  std::vector<std::string> fields_;
  std::vector<std::vector<core::Variant>> rows_;
  int current_ = -1;
};

struct TColumnTitle {
  std::string Caption;
  TAlignment Alignment = TAlignment::taLeftJustify;
};

class TColumn {
public:
  std::string FieldName;
  TColumnTitle Title;
  int Width = 64;
  bool Visible = true;
  bool ReadOnly = false;
  TAlignment Alignment = TAlignment::taLeftJustify;
  TColor Color = clWindow;  // the cells' background
  int Index = 0;
};

// How a cell is being drawn: gdSelected for the grid's current cell (the
// current record under the selected column), gdFocused when the grid also
// has the focus.
enum TGridDrawStateBit : uint8_t { gdSelected = 1, gdFocused = 2 };
using TGridDrawState = uint8_t;
using TDrawColumnCellEvent =
    std::function<void(TObject* Sender, int DataCol, TColumn& Column, TGridDrawState State)>;

// What a cell is drawn with.
struct TGridCanvas {
  TFont Font;
  TColor Brush = clWindow;
};

// A data grid: columns over IGridData, the selected column and the selected
// rows (record numbers).
class TDBGrid : public TWinControl {
public:
  explicit TDBGrid(TComponent* owner) : TWinControl(owner) { Color = clWindow; }
  std::string className() const override { return "TDBGrid"; }

  IGridData* Data() const { return data_; }
  void SetData(IGridData* d) {
    data_ = d;
    selected_.clear();
    NotifyModelChange(*this, TModelChange::Property);
  }
  // Binds the grid to a dataset through its data source (nullptr unbinds);
  // the grid reads it through an adapter it owns.
  db::TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(db::TDataSource* ds);
  // Columns; with none, one column per field of the data.
  TColumn& AddColumn(const std::string& fieldName, const std::string& caption = "", int width = 64);
  int ColumnCount() const;
  TColumn Column(int i) const;

  int SelectedIndex() const { return selectedIndex_; }
  void SetSelectedIndex(int i);
  bool ReadOnly = false;
  bool MultiSelect = false;

  // Selected rows (record numbers), in the order selected.
  const std::vector<int>& SelectedRows() const { return selected_; }
  int SelectedRowCount() const { return static_cast<int>(selected_.size()); }
  void SelectRow(int record, bool select = true);
  bool RowSelected(int record) const;
  void ClearSelection() {
    selected_.clear();
    NotifyModelChange(*this, TModelChange::Property);
  }

  std::string CellText(int record, int column) const;
  std::function<void(TColumn& Column)> OnTitleClick;

  // Drawing a cell: Canvas starts with the grid's font and the column's
  // colour, then OnDrawColumnCell may change it, with the grid's dataset
  // reading the cell's record (the cursor does not move). CellCanvas gives
  // what the cell is drawn with (for a front end, and for tests).
  TDrawColumnCellEvent OnDrawColumnCell;
  TGridCanvas Canvas;
  TGridCanvas CellCanvas(int record, int column);
  // The grid's own drawing of the cell, which handlers call last; the model
  // has nothing more to do.
  void DefaultDrawColumnCell(int /*DataCol*/, TColumn& /*Column*/, TGridDrawState /*State*/) {}
  // Enter and the arrows move the selected column; up/down the record.
  void KeyDown(uint16_t& key, TShiftState shift) override;

private:
  IGridData* data_ = nullptr;
  db::TDataSource* dataSource_ = nullptr;
  std::vector<TColumn> columns_;
  int selectedIndex_ = 0;
  std::vector<int> selected_;
};

enum class TcxSortOrder { soNone, soAscending, soDescending };

class TcxGridDBTableView;

// A column of a table view. A check column shows ValueChecked or
// ValueUnchecked as its cell text and toggles its field on a click.
class TcxGridColumn : public TComponent {
public:
  explicit TcxGridColumn(TComponent* owner) : TComponent(owner) {}
  ~TcxGridColumn() override;
  std::string className() const override { return "TcxGridDBColumn"; }
  std::string Caption;
  std::string FieldName;
  bool Visible = true;
  int Width = 64;
  bool IsCheck = false;
  // Options.Editing: false keeps the user's clicks from changing the cells.
  bool Editing = true;
  core::Variant ValueChecked = 1;
  core::Variant ValueUnchecked = 0;
  TcxSortOrder SortOrder() const { return sort_; }
  void SetSortOrder(TcxSortOrder s);
  TcxGridDBTableView* GridView() const { return view_; }
  int Index() const;

private:
  friend class TcxGridDBTableView;
  TcxGridDBTableView* view_ = nullptr;
  TcxSortOrder sort_ = TcxSortOrder::soNone;
};

class TcxGridDBTableView : public TComponent {
public:
  explicit TcxGridDBTableView(TComponent* owner) : TComponent(owner) {}
  ~TcxGridDBTableView() override;
  std::string className() const override { return "TcxGridDBTableView"; }

  IGridData* Data() const { return data_; }
  void SetData(IGridData* d);
  // The data controller's data source (see TDBGrid::SetDataSource).
  db::TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(db::TDataSource* ds);

  TcxGridColumn* CreateColumn(const std::string& name, const std::string& fieldName,
                              const std::string& caption);
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  TcxGridColumn* Columns(int i) const { return columns_.at(i); }
  TcxGridColumn* GetColumnByFieldName(const std::string& field) const;
  std::vector<TcxGridColumn*> VisibleColumns() const;

  // Records that pass the filter, in the order of the sorted columns
  // (stable; ties keep the data's order).
  std::function<bool(int record)> Filter;
  std::vector<int> ViewOrder() const;
  int ViewRowCount() const { return static_cast<int>(ViewOrder().size()); }
  int RecordOfRow(int viewRow) const;
  std::string DisplayText(int viewRow, const TcxGridColumn& column) const;

  // Focused view row (-1 none); focusing moves the data's current record.
  int FocusedRowIndex() const { return focusedRow_; }
  void SetFocusedRowIndex(int row);
  TcxGridColumn* FocusedColumn = nullptr;

  bool MultiSelect = false;
  const std::set<int>& SelectedRecords() const { return selected_; }
  int SelectedRowCount() const { return static_cast<int>(selected_.size()); }
  void SelectRow(int viewRow, bool select = true);
  void SelectAll();
  void ClearSelection() {
    selected_.clear();
    NotifyModelChange(*this, TModelChange::Property);
  }

  // A user's click into a check cell: toggles the field between the two
  // values and runs OnCheckChanged; nothing when the column takes no edits.
  void ToggleCheck(int viewRow, TcxGridColumn& column);
  TNotifyEvent OnCheckChanged;
  std::function<void(TcxGridColumn& Column)> OnColumnHeaderClick;
  void Expand(bool) {}  // grouping is not modelled; kept for callers

  // Drawing a cell: the canvas starts with the view's default font and the
  // window colour, then OnCustomDrawCell may change it, with the view's
  // dataset reading the cell's record (the cursor does not move); `selected`
  // is the focused row's. ADone true would mean the handler drew the cell
  // itself. CellCanvas gives what the cell is drawn with (for a front end,
  // and for tests).
  std::function<void(TcxGridDBTableView& Sender, TGridCanvas& ACanvas, int record, TcxGridColumn& Column,
                     bool selected, bool& ADone)>
      OnCustomDrawCell;
  TGridCanvas CellCanvas(int record, int column);

private:
  friend class TcxGridColumn;
  IGridData* data_ = nullptr;
  db::TDataSource* dataSource_ = nullptr;
  std::vector<TcxGridColumn*> columns_;
  std::vector<TcxGridColumn*> sortedBy_;
  int focusedRow_ = -1;
  std::set<int> selected_;  // record numbers
};

class TcxGridDBBandedTableView : public TcxGridDBTableView {
public:
  explicit TcxGridDBBandedTableView(TComponent* owner) : TcxGridDBTableView(owner) {}
  std::string className() const override { return "TcxGridDBBandedTableView"; }
};

// The grid control that shows one view.
class TcxGrid : public TWinControl {
public:
  explicit TcxGrid(TComponent* owner) : TWinControl(owner) {}
  std::string className() const override { return "TcxGrid"; }
  TcxGridDBTableView* ActiveView = nullptr;
};

}  // namespace ui
#pragma GCC visibility pop
