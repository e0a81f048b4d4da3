// The control kinds: which widget renders each kind of control, and how
// the widget's signals reach the model.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

#include "platform/core/Text.h"
#include "platform/report/Render.h"
#include "platform/report/Viewer.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataAware.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Menus.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/RadioButton.h"
#include "platform/qt/GridModel.h"
#include "platform/qt/Internal.h"
#include "platform/qt/WidgetKinds.h"


namespace ui::qt {

namespace {

// The rows' header: one fixed width and one fixed height for every row, so
// there is nothing to measure. (Qt's own measures up to 200 of its sections
// each time the view lays out, a good part of a grid's cost.)
class RowHeader : public QHeaderView {
public:
  explicit RowHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}
  QSize sizeHint() const override { return {width(), defaultSectionSize()}; }
};

// A cell of text: its background, then its text in one line, in the
// colours and alignment the grid gives it, cut at the cell's edge as a data
// grid cuts it. (The style's own item painting lays each text out three
// times over, to place it and to shorten it with "…": most of what a grid
// costs on screen.) A check box and the cell with the focus frame are
// painted by the style.
class CellDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if ((option.state & QStyle::State_HasFocus) || index.data(Qt::CheckStateRole).isValid()) {
      QStyledItemDelegate::paint(p, option, index);
      return;
    }
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Normal
                                                                                : QPalette::Inactive;
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) {
      p->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    } else if (const QVariant back = index.data(Qt::BackgroundRole); back.canConvert<QBrush>()) {
      p->fillRect(option.rect, back.value<QBrush>());
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty()) return;
    const int margin = option.widget ? option.widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1 : 3;
    const QRect room = option.rect.adjusted(margin, 0, -margin, 0);
    QColor ink = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    if (!selected)
      if (const QVariant fore = index.data(Qt::ForegroundRole); fore.canConvert<QBrush>()) ink = fore.value<QBrush>().color();
    const QVariant align = index.data(Qt::TextAlignmentRole);
    const int flags = (align.isValid() ? align.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter)) | Qt::TextSingleLine;
    // In the view's own font, which the painter already has.
    const QPen pen = p->pen();
    p->setPen(ink);
    p->drawText(room, flags, text);
    p->setPen(pen);
  }
};

}  // namespace

QTableView* NewTable(QWidget* parent) {
  auto* t = new QTableView(parent);
  t->setVerticalHeader(new RowHeader(t));
  t->setItemDelegate(new CellDelegate(t));
  t->setSelectionBehavior(QAbstractItemView::SelectItems);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setWordWrap(false);
  // Fixed row heights: the view asks only for the rows it shows.
  t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
  t->verticalHeader()->setFixedWidth(14);
  t->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  t->horizontalHeader()->setHighlightSections(false);
  return t;
}

bool FlowsHorizontally(const Node& node) { return node.kind == Kind::ToolBar; }

// --- building ---------------------------------------------------------------------------------
//
// The control kinds: each row recognises its controls and builds their
// widget. Rows are tried in order, so a kind comes before the kinds it
// derives from (an edit before any windowed control).

namespace {

struct Build {
  FrontEndState* s;
  TForm* form;
  TControl* c;
  Node& node;
  QWidget* parent;
};

template <class T>
bool Is(const TControl* c) {
  return dynamic_cast<const T*>(c) != nullptr;
}

// The grids mark their form for a sync whenever their dataset changes.
GridModel* NewGridModel(Build& b, QTableView* t) {
  FrontEndState* s = b.s;
  TForm* form = b.form;
  auto* model = new GridModel([s, form] {
    if (FormView* v = s->ViewOf(form)) v->dirty = true;
    s->ScheduleSync();
  }, t);
  b.node.grid = model;
  return model;
}

QWidget* BuildViewer(Build& b) { return new PageWidget(b.parent, static_cast<report::TppViewer*>(b.c)); }

QWidget* BuildEdit(Build& b) {
  auto* e = new QLineEdit(b.parent);
  e->setContextMenuPolicy(Qt::NoContextMenu);
  e->setDragEnabled(false);
  e->setAcceptDrops(false);
  e->setAttribute(Qt::WA_InputMethodEnabled, false);
  e->setFocusPolicy(Qt::ClickFocus);
  return e;
}

QWidget* BuildMemo(Build& b) {
  auto* m = new QPlainTextEdit(b.parent);
  m->setContextMenuPolicy(Qt::NoContextMenu);
  m->setAcceptDrops(false);
  m->setTabChangesFocus(true);
  m->setFocusPolicy(Qt::ClickFocus);
  return m;
}

QWidget* BuildRichEdit(Build& b) {
  auto* r = new QTextEdit(b.parent);
  r->setReadOnly(true);
  r->setContextMenuPolicy(Qt::NoContextMenu);
  r->setFocusPolicy(Qt::ClickFocus);
  return r;
}

QWidget* BuildCheckBox(Build& b) {
  auto* w = new QCheckBox(b.parent);
  w->setFocusPolicy(Qt::ClickFocus);
  QObject::connect(w, &QCheckBox::clicked, w, [s = b.s, form = b.form, c = b.c] { DeliverClick(s, form, c); });
  return w;
}

QWidget* BuildRadioButton(Build& b) {
  auto* w = new QRadioButton(b.parent);
  w->setAutoExclusive(false);
  w->setFocusPolicy(Qt::ClickFocus);
  QObject::connect(w, &QRadioButton::clicked, w, [s = b.s, form = b.form, c = b.c] { DeliverClick(s, form, c); });
  return w;
}

QWidget* BuildRadioGroup(Build& b) {
  auto* g = new QGroupBox(b.parent);
  new QGridLayout(g);
  return g;
}

QWidget* BuildComboBox(Build& b) {
  auto* w = new QComboBox(b.parent);
  w->setFocusPolicy(Qt::ClickFocus);
  auto* combo = static_cast<TComboBox*>(b.c);
  QObject::connect(w, qOverload<int>(&QComboBox::activated), w, [s = b.s, form = b.form, combo](int i) {
    DeliverOn(s, form, combo, [i](TComboBox& k) {
      if (i < k.Items.Count()) k.Select(i);
    });
  });
  return w;
}

QWidget* BuildLookupCombo(Build& b) {
  auto* w = new QComboBox(b.parent);
  w->setFocusPolicy(Qt::ClickFocus);
  auto* lookup = static_cast<TLookupComboBox*>(b.c);
  QObject::connect(w, qOverload<int>(&QComboBox::activated), w, [s = b.s, form = b.form, lookup](int i) {
    DeliverOn(s, form, lookup, [i](TLookupComboBox& k) {
      if (i < k.ItemCount()) k.SetItemIndex(i);
    });
  });
  return w;
}

QWidget* BuildDBLookupCombo(Build& b) {
  auto* w = new QComboBox(b.parent);
  w->setFocusPolicy(Qt::ClickFocus);
  auto* dbl = static_cast<TDBLookupComboBox*>(b.c);
  QObject::connect(w, qOverload<int>(&QComboBox::activated), w, [s = b.s, form = b.form, dbl](int i) {
    DeliverOn(s, form, dbl, [i](TDBLookupComboBox& k) {
      db::TDataSet* list = k.ListSource ? k.ListSource->DataSet() : nullptr;
      if (!list || !list->Active() || i >= list->RecordCount()) return;
      core::Variant key;
      list->PeekRecord(i, [&] { key = list->FieldByName(k.KeyField).Value(); });
      k.SetKeyValue(key);
    });
  });
  return w;
}

QWidget* BuildGrid(Build& b) {
  QTableView* t = NewTable(b.parent);
  GridModel* model = NewGridModel(b, t);
  auto* grid = static_cast<TDBGrid*>(b.c);
  model->Bind(grid);
  t->setModel(model);
  FrontEndState* s = b.s;
  TForm* form = b.form;
  QObject::connect(t, &QTableView::clicked, t, [s, form, grid, model](const QModelIndex& ix) {
    const bool ctrl = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
    DeliverOn(s, form, grid, [ix, model, ctrl](TDBGrid& g) {
      int record = model->RecordOfRow(ix.row());
      if (record < 0 || !g.Data()) return;
      g.Data()->SetCurrentRecord(record);
      if (int col = model->GridColumnIndex(ix.column()); col >= 0) g.SetSelectedIndex(col);
      if (g.MultiSelect && ctrl) g.SelectRow(record, !g.RowSelected(record));
    });
  });
  QObject::connect(t, &QTableView::doubleClicked, t, [s, form, grid](const QModelIndex&) {
    DeliverOn(s, form, grid, [](TDBGrid& g) {
      if (g.OnDblClick) g.OnDblClick(&g);
    });
  });
  QObject::connect(t->horizontalHeader(), &QHeaderView::sectionClicked, t, [s, form, grid, model](int section) {
    DeliverOn(s, form, grid, [section, model](TDBGrid& g) {
      int col = model->GridColumnIndex(section);
      if (col < 0 || !g.OnTitleClick) return;
      TColumn column = g.Column(col);
      g.OnTitleClick(column);
    });
  });
  return t;
}

QWidget* BuildCxGrid(Build& b) {
  QTableView* t = NewTable(b.parent);
  GridModel* model = NewGridModel(b, t);
  auto* cx = static_cast<TcxGrid*>(b.c);
  if (cx->ActiveView) model->Bind(cx->ActiveView);
  t->setModel(model);
  FrontEndState* s = b.s;
  TForm* form = b.form;
  QObject::connect(t, &QTableView::clicked, t, [s, form, cx, model](const QModelIndex& ix) {
    const bool ctrl = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
    DeliverOn(s, form, cx, [ix, model, ctrl](TcxGrid& g) {
      TcxGridDBTableView* v = model->View();
      if (!v || v != g.ActiveView || ix.row() >= v->ViewRowCount()) return;
      TcxGridColumn* col = model->ViewColumn(ix.column());
      if (col) v->FocusedColumn = col;
      v->SetFocusedRowIndex(ix.row());
      if (col && col->IsCheck) v->ToggleCheck(ix.row(), *col);
      if (v->MultiSelect && ctrl) {
        int record = v->RecordOfRow(ix.row());
        v->SelectRow(ix.row(), v->SelectedRecords().count(record) == 0);
      }
    });
  });
  QObject::connect(t, &QTableView::doubleClicked, t, [s, form, cx](const QModelIndex&) {
    DeliverOn(s, form, cx, [](TcxGrid& g) {
      if (g.OnDblClick) g.OnDblClick(&g);
    });
  });
  QObject::connect(t->horizontalHeader(), &QHeaderView::sectionClicked, t, [s, form, cx, model](int section) {
    DeliverOn(s, form, cx, [section, model](TcxGrid& g) {
      TcxGridDBTableView* v = model->View();
      TcxGridColumn* col = model->ViewColumn(section);
      if (!v || !col || v != g.ActiveView || !v->OnColumnHeaderClick) return;
      v->FocusedColumn = col;
      v->OnColumnHeaderClick(*col);
    });
  });
  return t;
}

QWidget* BuildListView(Build& b) {
  auto* t = new QTreeWidget(b.parent);
  t->setRootIsDecorated(false);
  t->setFocusPolicy(Qt::ClickFocus);
  auto* lv = static_cast<TListView*>(b.c);
  QObject::connect(t, &QTreeWidget::itemClicked, t, [s = b.s, form = b.form, lv, t](QTreeWidgetItem* item, int) {
    int i = t->indexOfTopLevelItem(item);
    DeliverOn(s, form, lv, [i](TListView& l) {
      l.ItemIndex = i;
      l.Click();
    });
  });
  return t;
}

QWidget* BuildPageControl(Build& b) { return b.node.client = new PagesWidget(b.parent); }
QWidget* BuildTabSheet(Build& b) { return b.node.client = new QWidget(b.parent); }
QWidget* BuildToolBar(Build& b) { return b.node.client = new QFrame(b.parent); }
QWidget* BuildGroupBox(Build& b) { return b.node.client = new QGroupBox(b.parent); }
QWidget* BuildPanel(Build& b) { return b.node.client = new PanelWidget(b.parent); }

QWidget* BuildScrollBox(Build& b) {
  auto* a = new QScrollArea(b.parent);
  auto* inner = new QWidget(a);
  a->setWidget(inner);
  a->setWidgetResizable(false);
  b.node.client = inner;
  return a;
}

QWidget* BuildButton(Build& b) {
  auto* p = new QPushButton(b.parent);
  p->setFocusPolicy(Qt::ClickFocus);
  p->setAutoDefault(false);
  QObject::connect(p, &QPushButton::clicked, p, [s = b.s, form = b.form, c = b.c] { DeliverClick(s, form, c); });
  return p;
}

QWidget* BuildSpeedButton(Build& b) {
  auto* t = new QToolButton(b.parent);
  t->setToolButtonStyle(Qt::ToolButtonTextOnly);
  t->setFocusPolicy(Qt::NoFocus);
  QObject::connect(t, &QToolButton::clicked, t, [s = b.s, form = b.form, c = b.c] { DeliverClick(s, form, c); });
  return t;
}

QWidget* BuildToolButton(Build& b) {
  auto* tb = static_cast<TToolButton*>(b.c);
  if (tb->Style == TToolButtonStyle::tbsSeparator || tb->Style == TToolButtonStyle::tbsDivider) {
    auto* f = new QFrame(b.parent);
    f->setFrameShape(QFrame::VLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
  }
  auto* t = new QToolButton(b.parent);
  t->setToolButtonStyle(Qt::ToolButtonTextOnly);
  t->setAutoRaise(true);
  t->setFocusPolicy(Qt::NoFocus);
  QObject::connect(t, &QToolButton::clicked, t, [s = b.s, form = b.form, c = b.c] { DeliverClick(s, form, c); });
  return t;
}

QWidget* BuildLabel(Build& b) { return new QLabel(b.parent); }

QWidget* BuildBevel(Build& b) {
  auto* f = new QFrame(b.parent);
  f->setFrameShape(QFrame::HLine);
  f->setFrameShadow(QFrame::Sunken);
  return f;
}

QWidget* BuildImage(Build& b) {
  auto* l = new QLabel(b.parent);
  l->setAlignment(Qt::AlignCenter);
  return l;
}

bool Any(const TControl*) { return true; }

struct ControlKind {
  Kind kind;
  bool (*is)(const TControl*);
  QWidget* (*build)(Build&);
};

const ControlKind kControlKinds[] = {
    {Kind::Viewer, Is<report::TppViewer>, BuildViewer},
    {Kind::Edit, Is<TCustomEdit>, BuildEdit},
    {Kind::Memo, Is<TMemo>, BuildMemo},
    {Kind::RichEdit, Is<TRichEdit>, BuildRichEdit},
    {Kind::CheckBox, Is<TCheckBox>, BuildCheckBox},
    {Kind::RadioButton, Is<TRadioButton>, BuildRadioButton},
    {Kind::RadioGroup, Is<TRadioGroup>, BuildRadioGroup},
    {Kind::ComboBox, Is<TComboBox>, BuildComboBox},
    {Kind::LookupCombo, Is<TLookupComboBox>, BuildLookupCombo},
    {Kind::DBLookupCombo, Is<TDBLookupComboBox>, BuildDBLookupCombo},
    {Kind::Grid, Is<TDBGrid>, BuildGrid},
    {Kind::CxGrid, Is<TcxGrid>, BuildCxGrid},
    {Kind::ListView, Is<TListView>, BuildListView},
    {Kind::PageControl, Is<TPageControl>, BuildPageControl},
    {Kind::TabSheet, Is<TTabSheet>, BuildTabSheet},
    {Kind::ToolBar, Is<TToolBar>, BuildToolBar},
    {Kind::GroupBox, Is<TGroupBox>, BuildGroupBox},
    {Kind::ScrollBox, Is<TScrollBox>, BuildScrollBox},
    {Kind::Panel, Is<TPanel>, BuildPanel},
    {Kind::Button, Is<TButton>, BuildButton},
    {Kind::SpeedButton, Is<TSpeedButton>, BuildSpeedButton},
    {Kind::ToolButton, Is<TToolButton>, BuildToolButton},
    {Kind::Label, Is<TLabel>, BuildLabel},
    {Kind::Bevel, Is<TBevel>, BuildBevel},
    {Kind::Image, Is<TImage>, BuildImage},
    // A windowed control of a kind this front end does not know: its
    // children still show.
    {Kind::Container, Is<TWinControl>, BuildPanel},
    {Kind::Generic, Any, BuildLabel},
};

}  // namespace

void CreateWidget(FormView& view, Node& node, QWidget* parent) {
  Build b{&view.State(), &view.Form(), node.control, node, parent};
  for (const ControlKind& k : kControlKinds)
    if (k.is(node.control)) {
      node.kind = k.kind;
      node.widget = k.build(b);
      return;
    }
}

}  // namespace ui::qt
