// The widgets in step with their controls: captions, the model's
// properties copied to each kind of widget, natural sizes, and menus.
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

// --- captions -------------------------------------------------------------------------------

QString Caption(const std::string& text) { return QString::fromStdString(text); }

// Works on code points, so an accented letter after the mark stays whole. A mark at the very end
// has nothing to underline and is dropped: "Sair &" becomes "Sair ".
QString PlainCaption(const std::string& text) {
  std::u32string in = core::ToU32(text), out;
  for (size_t i = 0; i < in.size(); ++i) {
    // Stepping over the mark here means that the next character is copied without being looked at,
    // which is what leaves one "&" of a pair.
    if (in[i] == U'&' && i + 1 < in.size()) ++i;
    else if (in[i] == U'&') continue;
    out.push_back(in[i]);
  }
  return QString::fromStdU32String(out);
}

// The first single mark decides. The loop stops one short of the end, so a trailing "&" is no
// accelerator and in[i + 1] stays in range.
char32_t Accelerator(const std::string& text) {
  std::u32string in = core::ToU32(text);
  for (size_t i = 0; i + 1 < in.size(); ++i) {
    if (in[i] != U'&') continue;
    // A pair is a literal ampersand, and both are skipped: "P&&D &Abrir" gives 'A', not '&' or
    // 'D'.
    if (in[i + 1] == U'&') {
      ++i;
      continue;
    }
    char32_t c = in[i + 1];
    // Only a to z are raised; any other character is returned as it stands in the caption.
    if (c >= U'a' && c <= U'z') c -= 32;
    return c;
  }
  return 0;
}

namespace {

// The model keeps red in the lowest byte and blue in the third: 0x0000FF is pure red, 0xFF0000
// pure blue.
QColor ToQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// With the top bit set the value stands for a system colour and its low bytes are no RGB, so
// ApplyFont and ApplyProperties ask this before they convert.
bool SystemColor(TColor c) { return (c & 0x80000000u) != 0; }

// Only the part before the bar goes to the tooltip: "Gravar|Grava o registro" gives "Gravar". With
// ShowHint off the empty result clears a tooltip set earlier.
std::string HintText(const TControl& c) {
  if (!c.ShowHint) return "";
  size_t bar = c.Hint.find('|');
  return bar == std::string::npos ? c.Hint : c.Hint.substr(0, bar);
}


// Gives the horizontal half only; edits and labels add AlignVCenter themselves, and a panel adds
// it when it paints.
Qt::Alignment ToQt(TAlignment a) {
  switch (a) {
    case TAlignment::taRightJustify: return Qt::AlignRight;
    case TAlignment::taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
  }
}

// A fingerprint to compare with Node::shape. The line break after each item keeps the lists "ab"
// and "a", "b" apart.
std::string ItemsShape(const core::TStringList& items) {
  std::string s;
  for (const std::string& i : items) s += i + '\n';
  return s;
}


}  // namespace


// --- properties ---------------------------------------------------------------------------------

namespace {

// The designed font families by their metric-compatible Liberation ones; the
// model's default family keeps the platform's font.
QString Family(const std::string& name) {
  if (name == "Courier New" || name == "Courier") return "Liberation Mono";
  if (name == "Arial") return "Liberation Sans";
  if (name == "Times New Roman") return "Liberation Serif";
  return QString::fromStdString(name);
}

// Starts from the widget's present font and changes only the family and the four style flags, so
// the size stays the widget's. The text colour goes through the palette.
void ApplyFont(QWidget* w, const TControl& c) {
  QFont f = w->font();
  if (c.Font.Name != TFont().Name) {
    f.setFamily(Family(c.Font.Name));
    f.setStyleHint(c.Font.Name.rfind("Courier", 0) == 0 ? QFont::Monospace : QFont::AnyStyle);
  }
  f.setBold(c.Font.Style & fsBold);
  f.setItalic(c.Font.Style & fsItalic);
  f.setUnderline(c.Font.Style & fsUnderline);
  f.setStrikeOut(c.Font.Style & fsStrikeOut);
  // Setting a font makes Qt measure and lay out again, so an equal one is left alone.
  if (f != w->font()) w->setFont(f);
  QPalette p = w->palette();
  // A system colour means the parent's text colour. Reading it from the parent, not from the
  // widget, lets a control drop a colour of its own that it had before.
  QPalette base = w->parentWidget() ? w->parentWidget()->palette() : QPalette();
  QColor text = SystemColor(c.Font.Color) ? base.color(QPalette::WindowText) : ToQColor(c.Font.Color);
  // Both roles are kept equal because labels draw their text with WindowText and push buttons with
  // ButtonText.
  bool change = p.color(QPalette::WindowText) != text || p.color(QPalette::ButtonText) != text;
  if (change) {
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::ButtonText, text);
    w->setPalette(p);
  }
}

// Comparing first spares a relayout and repaint on every sync that brings nothing new.
template <class W>
void SetText(W* w, const QString& t) {
  if (w->text() != t) w->setText(t);
}

// Copies text, then flags, then caret. The caret must come last, because setText moves it to the
// end and drops the selection.
void ApplyEdit(Node& n, TCustomEdit& e) {
  auto* w = static_cast<QLineEdit*>(n.widget.data());
  const bool focused = e.Focused();
  QString text;
  // A number edit shows its display text. A mask edit shows its masked text only while it lacks
  // the focus; with the focus it falls through to the plain Text().
  if (auto* num = dynamic_cast<TNumEdit*>(&e)) text = QString::fromStdString(num->DisplayText());
  else if (auto* mask = dynamic_cast<TMaskEdit*>(&e); mask && !focused) text = QString::fromStdString(mask->EditText());
  else text = QString::fromStdString(e.Text());
  if (w->text() != text) w->setText(text);
  if (w->isReadOnly() != e.ReadOnly) w->setReadOnly(e.ReadOnly);
  // Any non-empty PasswordChar hides the text; the character drawn is the one of Qt's style, not
  // the model's.
  QLineEdit::EchoMode echo = e.PasswordChar.empty() ? QLineEdit::Normal : QLineEdit::Password;
  if (w->echoMode() != echo) w->setEchoMode(echo);
  Qt::Alignment a = ToQt(e.Alignment) | Qt::AlignVCenter;
  if (w->alignment() != a) w->setAlignment(a);
  // Only the focused edit follows the model's caret. Without a model selection, setCursorPosition
  // also clears one that the widget still has.
  if (focused) {
    if (e.SelLength() > 0) w->setSelection(e.SelStart(), e.SelLength());
    else if (w->cursorPosition() != e.SelStart() || w->hasSelectedText()) w->setCursorPosition(e.SelStart());
  }
}

// Builds the buttons again only when the items or the column count change; otherwise just the
// check marks are brought in line.
void ApplyRadioGroup(FormView& view, Node& n, TRadioGroup& g) {
  auto* box = static_cast<QGroupBox*>(n.widget.data());
  if (box->title() != PlainCaption(g.Caption())) box->setTitle(PlainCaption(g.Caption()));
  const std::string shape = ItemsShape(g.Items) + std::to_string(g.Columns);
  auto* grid = static_cast<QGridLayout*>(box->layout());
  if (shape != n.shape) {
    n.shape = shape;
    // takeAt gives up the layout item but not its widget, so both are deleted here. The click
    // connection goes with its button.
    while (QLayoutItem* item = grid->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    // Zero or negative columns count as one, which also keeps the division below valid. Rows are
    // rounded up: 5 items in 2 columns make (5 + 1) / 2 = 3 rows.
    const int columns = std::max(1, g.Columns);
    const int rows = (g.Items.Count() + columns - 1) / columns;
    FrontEndState* s = &view.State();
    TForm* form = &view.Form();
    TRadioGroup* group = &g;
    for (int i = 0; i < g.Items.Count(); ++i) {
      auto* b = new QRadioButton(Caption(g.Items[i]), box);
      // Only ItemIndex decides which button is checked. An auto-exclusive button refuses to be
      // unchecked while it is the checked one, so an ItemIndex of -1 could not be shown.
      b->setAutoExclusive(false);
      // The focus belongs to the group as a whole; DeliverOn gives it to the group's control
      // before the pick.
      b->setFocusPolicy(Qt::NoFocus);
      b->setObjectName(QString::fromStdString(g.Name + "_" + std::to_string(i)));
      // Items run down each column before the next one starts: with 3 rows, item 4 goes to row 1
      // of column 1, counting from 0.
      grid->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
      // The lambda keeps the index, not the item, and checks it again on delivery, since focusing
      // the group may run model code that shortens the list.
      QObject::connect(b, &QRadioButton::clicked, b, [s, form, group, i] {
        DeliverOn(s, form, group, [i](TRadioGroup& k) {
          if (i < k.Items.Count()) k.SetItemIndex(i);
        });
      });
    }
  }
  // A click has already toggled the button on Qt's side, so each one is compared with ItemIndex
  // here. setChecked does not emit clicked, so this never comes back as a pick.
  for (int i = 0; i < grid->count(); ++i)
    if (auto* b = qobject_cast<QRadioButton*>(grid->itemAt(i)->widget()))
      if (b->isChecked() != (i == g.ItemIndex())) b->setChecked(i == g.ItemIndex());
}

// Shared by the three combo kinds. An index of -1 shows no item; `text` matters only when
// `editable` is set, for a value that is not in the list.
void ApplyCombo(Node& n, const std::vector<std::string>& items, int index, bool editable, const std::string& text) {
  auto* b = static_cast<QComboBox*>(n.widget.data());
  std::string shape;
  for (const auto& i : items) shape += i + '\n';
  if (shape != n.shape) {
    n.shape = shape;
    // Clearing and filling move Qt's current index, as the first item added becomes current. The
    // signals are held back, and the right index is set further down.
    QSignalBlocker block(b);
    b->clear();
    for (const auto& i : items) b->addItem(QString::fromStdString(i));
  }
  QSignalBlocker block(b);
  if (b->isEditable() != editable) {
    b->setEditable(editable);
    // Qt makes a new line edit each time the combo turns editable, so these settings have to be
    // made again. The edit is there to show a text, not to type one.
    if (editable && b->lineEdit()) {
      b->lineEdit()->setReadOnly(true);
      b->lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    }
  }
  if (b->currentIndex() != index) b->setCurrentIndex(index);
  // Must follow setCurrentIndex, which rewrites the edit's text from the chosen item, or empties
  // it for -1.
  if (editable && b->currentText() != QString::fromStdString(text)) b->setEditText(QString::fromStdString(text));
}

// The rows whose values size the columns (at most a screenful).
constexpr int kFittedRows = 12;

// Refreshes the model first, because the row count, titles and values read below come from it.
// Then it sets the column widths and at last the current cell.
void ApplyGrid(Node& n) {
  auto* t = static_cast<QTableView*>(n.widget.data());
  GridModel* m = n.grid;
  m->Refresh();
  // Column widths: the designed one, widened to the title and to the widest
  // value of the first rows, so that neither is cut. Measured again when
  // the columns or the number of rows change.
  std::string shape = std::to_string(m->rowCount()) + '\n';
  for (int i = 0; i < m->columnCount(); ++i)
    shape += m->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString().toStdString() + '\t';
  if (shape != n.shape) {
    n.shape = shape;
    // One entry per model column, kept in the node so that later syncs can use the widths without
    // measuring again.
    n.fit.assign(static_cast<size_t>(m->columnCount()), 0);
    const QFontMetrics title(t->horizontalHeader()->font()), cell(t->font());
    const int rows = std::min(m->rowCount(), kFittedRows);
    for (int i = 0; i < m->columnCount(); ++i) {
      // The added pixels leave room around the text: a title 90 wide asks for 106, a value 90 wide
      // for 102, so this column gets 106.
      int w = title.horizontalAdvance(m->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString()) + 16;
      for (int r = 0; r < rows; ++r)
        w = std::max(w, cell.horizontalAdvance(m->index(r, i).data(Qt::DisplayRole).toString()) + 12);
      n.fit[static_cast<size_t>(i)] = w;
    }
  }
  // The designed width is a lower bound: 50 designed and 80 measured give 80, while 120 designed
  // stays 120. Check columns keep the designed width, as their values are not read as text.
  for (int i = 0; i < m->columnCount(); ++i) {
    int width = 64;
    if (TDBGrid* g = m->Grid()) {
      // A negative index means that this model column has no column in the grid; it keeps the 64
      // set above.
      if (int k = m->GridColumnIndex(i); k >= 0) width = g->Column(k).Width;
    } else if (TcxGridColumn* col = m->ViewColumn(i)) {
      width = col->Width;
    }
    if (static_cast<size_t>(i) < n.fit.size() && !m->IsCheckColumn(i)) width = std::max(width, n.fit[static_cast<size_t>(i)]);
    if (t->horizontalHeader()->sectionSize(i) != width) t->horizontalHeader()->resizeSection(i, width);
  }
  int row = m->CurrentRow();
  // Stays 0 when no column matches the selected one, so a current row still gets a current cell.
  int column = 0;
  if (TDBGrid* g = m->Grid()) {
    for (int i = 0; i < m->columnCount(); ++i)
      if (m->GridColumnIndex(i) == g->SelectedIndex()) column = i;
  } else if (TcxGridDBTableView* v = m->View()) {
    for (int i = 0; i < m->columnCount(); ++i)
      if (m->ViewColumn(i) == v->FocusedColumn) column = i;
  }
  // Without a current row or any column the index is invalid, and the branch below clears the
  // view.
  QModelIndex want = row >= 0 && m->columnCount() > 0 ? m->index(row, column) : QModelIndex();
  if (t->currentIndex() != want) {
    // Held back so that the move does not come back as the user's. The view listens to the same
    // signals, so it does not hear of the change either: hence the explicit scrollTo here and the
    // repaint at the end.
    QSignalBlocker block(t->selectionModel());
    if (want.isValid()) {
      t->selectionModel()->setCurrentIndex(want, QItemSelectionModel::ClearAndSelect);
      t->scrollTo(want);
    } else {
      // Clearing the current index leaves the selected row highlighted, so the selection is
      // cleared as well.
      t->selectionModel()->clearCurrentIndex();
      t->clearSelection();
    }
  }
  t->viewport()->update();
}

// The headers and all cell texts make up the shape; the rows are built anew only when one of them
// differs.
void ApplyListView(Node& n, TListView& lv) {
  auto* t = static_cast<QTreeWidget*>(n.widget.data());
  std::string shape;
  // At least one column, and enough for the longest row: two headers and an item with three
  // subitems make four columns.
  size_t columns = std::max<size_t>(1, lv.Columns.size());
  for (const auto& c : lv.Columns) shape += c + '\t';
  shape += '\n';
  for (const auto& i : lv.Items) {
    shape += i.Caption;
    for (const auto& sub : i.SubItems) shape += '\t' + sub;
    shape += '\n';
    columns = std::max(columns, 1 + i.SubItems.size());
  }
  if (shape != n.shape) {
    n.shape = shape;
    // Clearing the tree changes its current item, which must not be heard as a choice of the user.
    QSignalBlocker block(t);
    t->clear();
    t->setColumnCount(static_cast<int>(columns));
    QStringList headers;
    for (const auto& c : lv.Columns) headers << QString::fromStdString(c);
    t->setHeaderLabels(headers);
    t->setHeaderHidden(lv.Columns.empty());
    for (const auto& i : lv.Items) {
      QStringList cells;
      cells << QString::fromStdString(i.Caption);
      for (const auto& sub : i.SubItems) cells << QString::fromStdString(sub);
      t->addTopLevelItem(new QTreeWidgetItem(cells));
    }
    if (!t->header()->isHidden()) return;
    for (int k = 0; k < t->columnCount(); ++k) t->resizeColumnToContents(k);
  }
  QSignalBlocker block(t);
  // An ItemIndex of -1 or past the last row stands for no selection.
  QTreeWidgetItem* want = lv.ItemIndex >= 0 && lv.ItemIndex < t->topLevelItemCount() ? t->topLevelItem(lv.ItemIndex) : nullptr;
  if (t->currentItem() != want) {
    t->setCurrentItem(want);
    if (!want) t->clearSelection();
  }
}

// Tab i is always page i. A hidden page keeps its tab, only made invisible; leaving it out would
// shift the tabs after it away from ActivePageIndex.
void ApplyPages(Node& n, TPageControl& pc) {
  auto* p = static_cast<PagesWidget*>(n.widget.data());
  std::string shape;
  for (int i = 0; i < pc.PageCount(); ++i) shape += pc.Pages(i)->Caption() + (pc.Pages(i)->TabVisible ? "1" : "0") + '\n';
  // Removing, adding and choosing tabs all make the bar emit currentChanged, so it is silenced for
  // the whole function.
  QSignalBlocker block(p->bar);
  if (shape != n.shape) {
    n.shape = shape;
    while (p->bar->count()) p->bar->removeTab(0);
    for (int i = 0; i < pc.PageCount(); ++i) {
      p->bar->addTab(Caption(pc.Pages(i)->Caption()));
      p->bar->setTabVisible(i, pc.Pages(i)->TabVisible);
    }
  }
  // With no active page (-1) the bar keeps the tab it has.
  if (p->bar->currentIndex() != pc.ActivePageIndex() && pc.ActivePageIndex() >= 0)
    p->bar->setCurrentIndex(pc.ActivePageIndex());
}

// Any change to a line's text, colour or weight replaces the whole document; with none the widget
// is left untouched.
void ApplyRichEdit(Node& n, TRichEdit& r) {
  auto* t = static_cast<QTextEdit*>(n.widget.data());
  std::string shape;
  // The \x01 parts the text from the colour number; without it "Item 1" in colour 2 and "Item " in
  // colour 12 would look the same.
  for (const auto& l : r.Lines()) shape += l.Text + '\x01' + std::to_string(l.Color) + (l.Bold ? "b" : "") + '\n';
  if (shape == n.shape) return;
  n.shape = shape;
  QString html;
  for (const auto& l : r.Lines()) {
    // Escaped so that "<" or "&" in a line shows as typed and does not act as markup.
    QString line = QString::fromStdString(l.Text).toHtmlEscaped();
    // A block with nothing in it may take no height; the no-break space keeps the blank line.
    if (line.isEmpty()) line = "&nbsp;";
    if (l.Bold) line = "<b>" + line + "</b>";
    // name() writes the colour as #rrggbb, so the model's 0x0000FF becomes #ff0000.
    html += "<div style=\"color:" + ToQColor(l.Color).name() + "\">" + line + "</div>";
  }
  t->setHtml(html);
}

// The label's size is part of the shape because a stretched picture is scaled to it: after a
// resize the picture is decoded and scaled again from the original bytes, not from the scaled
// copy.
void ApplyImage(Node& n, TImage& img) {
  auto* l = static_cast<QLabel*>(n.widget.data());
  std::string shape = img.PictureFile + ':' + std::to_string(img.PictureData.size()) + (img.Stretch ? "s" : "") +
                      (img.Proportional ? "p" : "") + std::to_string(l->width()) + 'x' + std::to_string(l->height());
  if (shape == n.shape) return;
  n.shape = shape;
  // Stays null for an empty image or for bytes Qt cannot read, and setting it then clears the
  // label.
  QPixmap pix;
  if (!img.Empty())
    pix.loadFromData(reinterpret_cast<const uchar*>(img.PictureData.data()), static_cast<uint>(img.PictureData.size()));
  // Scaling waits until the label has a size, as scaling to nothing gives a null picture. In a
  // 100x100 label a 200x100 picture becomes 100x50 when proportional, otherwise 100x100.
  if (!pix.isNull() && img.Stretch && l->width() > 0 && l->height() > 0)
    pix = pix.scaled(l->size(), img.Proportional ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  l->setPixmap(pix);
}

}  // namespace

// First what controls have in common (visibility, enabling, hint, font, colour), then what each
// kind adds. The casts below rely on n.kind matching the classes of both the control and the
// widget.
void ApplyProperties(FormView& view, Node& n) {
  TControl* c = n.control;
  QWidget* w = n.widget;
  if (!w) return;
  // isVisible() would be false under any hidden ancestor, for example on a page not shown;
  // isVisibleTo asks only for the widget's own state.
  if (w->isVisibleTo(w->parentWidget()) != c->Visible()) w->setVisible(c->Visible());
  // isEnabled() is also false when only the parent is disabled, so a difference from the model
  // means something only under an enabled parent.
  if (w->isEnabled() != c->Enabled() && (!w->parentWidget() || w->parentWidget()->isEnabled()))
    w->setEnabled(c->Enabled());
  else if (!c->Enabled() && w->isEnabled())
    w->setEnabled(false);
  const QString tip = QString::fromStdString(HintText(*c));
  if (w->toolTip() != tip) w->setToolTip(tip);
  ApplyFont(w, *c);
  // System colours leave the palette as it is. Edits and memos paint their background with Base,
  // the other kinds with Window, which a child widget fills only with autoFillBackground on.
  if (!SystemColor(c->Color) &&
      (n.kind == Kind::Panel || n.kind == Kind::Container || n.kind == Kind::Label || n.kind == Kind::Edit ||
       n.kind == Kind::Memo)) {
    QPalette p = w->palette();
    QPalette::ColorRole role = n.kind == Kind::Edit || n.kind == Kind::Memo ? QPalette::Base : QPalette::Window;
    if (p.color(role) != ToQColor(c->Color)) {
      p.setColor(role, ToQColor(c->Color));
      w->setPalette(p);
      w->setAutoFillBackground(true);
    }
  }

  switch (n.kind) {
    case Kind::Label: {
      auto* l = static_cast<QLabel*>(w);
      auto* label = static_cast<TLabel*>(c);
      // QLabel reads "&" as an accelerator only when it has a buddy. Without one the mark would
      // show as a character, so the plain caption is used.
      Node* buddy = label->FocusControl ? view.NodeOf(label->FocusControl) : nullptr;
      SetText(l, buddy ? Caption(c->Caption()) : PlainCaption(c->Caption()));
      if (buddy && l->buddy() != buddy->widget) l->setBuddy(buddy->widget);
      Qt::Alignment a = ToQt(label->Alignment) | Qt::AlignVCenter;
      if (l->alignment() != a) l->setAlignment(a);
      if (l->wordWrap() != label->WordWrap) l->setWordWrap(label->WordWrap);
      break;
    }
    case Kind::Generic: SetText(static_cast<QLabel*>(w), PlainCaption(c->Caption())); break;
    case Kind::Button: {
      auto* b = static_cast<QPushButton*>(w);
      SetText(b, Caption(c->Caption()));
      b->setDefault(static_cast<TButton*>(c)->Default);
      break;
    }
    case Kind::SpeedButton: {
      auto* b = static_cast<QToolButton*>(w);
      auto* sb = static_cast<TSpeedButton*>(c);
      SetText(b, Caption(c->Caption()));
      if (b->autoRaise() != sb->Flat) b->setAutoRaise(sb->Flat);
      // Group 0 is a plain push button; any other group has a down state. Checkable is set first
      // because setChecked does nothing on a button that is not checkable.
      bool checkable = sb->GroupIndex != 0;
      if (b->isCheckable() != checkable) b->setCheckable(checkable);
      if (checkable && b->isChecked() != sb->Down) b->setChecked(sb->Down);
      break;
    }
    case Kind::ToolButton:
      // Not each tool button is rendered by a QToolButton; any other widget has no caption or
      // state to copy.
      if (auto* b = qobject_cast<QToolButton*>(w)) {
        SetText(b, Caption(c->Caption()));
        auto* tb = static_cast<TToolButton*>(c);
        bool checkable = tb->Style == TToolButtonStyle::tbsCheck;
        if (b->isCheckable() != checkable) b->setCheckable(checkable);
        if (checkable && b->isChecked() != tb->Down) b->setChecked(tb->Down);
      }
      break;
    case Kind::Edit: ApplyEdit(n, *static_cast<TCustomEdit*>(c)); break;
    case Kind::Memo: {
      auto* m = static_cast<QPlainTextEdit*>(w);
      auto* memo = static_cast<TMemo*>(c);
      QString text;
      for (int i = 0; i < memo->Lines.Count(); ++i) text += (i ? "\n" : "") + QString::fromStdString(memo->Lines[i]);
      // Compared with what was last set: the widget's own text may differ in
      // line breaks.
      if (const std::string now = text.toStdString(); now != n.shape) {
        // Has to be read before the shape is overwritten; it tells below whether the new text
        // continues the old one.
        const QString old = QString::fromStdString(n.shape);
        n.shape = now;
        m->setPlainText(text);
        // Typing goes on at the end; a memo given a new text starts at its top.
        const bool typed = memo->Focused() && !old.isEmpty() && (text.startsWith(old) || old.startsWith(text));
        // "Ola" turning into "Ola a" in a focused memo counts as typing, as does the reverse;
        // "Ola" turning into "Sim" does not. setPlainText has put the cursor at the start, so it
        // must be moved either way.
        m->moveCursor(typed ? QTextCursor::End : QTextCursor::Start);
        if (!typed) {
          m->horizontalScrollBar()->setValue(0);
          m->verticalScrollBar()->setValue(0);
        }
      }
      if (m->isReadOnly() != memo->ReadOnly) m->setReadOnly(memo->ReadOnly);
      auto wrap = memo->WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap;
      if (m->lineWrapMode() != wrap) m->setLineWrapMode(wrap);
      break;
    }
    case Kind::RichEdit: ApplyRichEdit(n, *static_cast<TRichEdit*>(c)); break;
    case Kind::CheckBox: {
      auto* b = static_cast<QCheckBox*>(w);
      auto* cb = static_cast<TCheckBox*>(c);
      SetText(b, Caption(c->Caption()));
      if (b->isTristate() != cb->AllowGrayed) b->setTristate(cb->AllowGrayed);
      Qt::CheckState st = cb->State() == TCheckBoxState::cbChecked   ? Qt::Checked
                          : cb->State() == TCheckBoxState::cbGrayed ? Qt::PartiallyChecked
                                                                    : Qt::Unchecked;
      if (b->checkState() != st) b->setCheckState(st);
      break;
    }
    case Kind::RadioButton: {
      auto* b = static_cast<QRadioButton*>(w);
      SetText(b, Caption(c->Caption()));
      bool on = static_cast<TRadioButton*>(c)->Checked();
      if (b->isChecked() != on) b->setChecked(on);
      break;
    }
    case Kind::RadioGroup: ApplyRadioGroup(view, n, *static_cast<TRadioGroup*>(c)); break;
    case Kind::ComboBox: {
      auto* combo = static_cast<TComboBox*>(c);
      std::vector<std::string> items(combo->Items.begin(), combo->Items.end());
      // The combo turns editable only while it holds a text that is no item of its list, in a
      // style that allows this. Once an item is chosen it is a plain list again.
      bool editable = combo->Style != TComboBoxStyle::csDropDownList && combo->ItemIndex() < 0 && !combo->Text().empty();
      ApplyCombo(n, items, combo->ItemIndex(), editable, combo->Text());
      break;
    }
    case Kind::LookupCombo: {
      auto* combo = static_cast<TLookupComboBox*>(c);
      std::vector<std::string> items;
      for (int i = 0; i < combo->ItemCount(); ++i) items.push_back(combo->ItemText(i));
      ApplyCombo(n, items, combo->ItemIndex(), false, "");
      break;
    }
    case Kind::DBLookupCombo: {
      auto* combo = static_cast<TDBLookupComboBox*>(c);
      std::vector<std::string> items;
      // Stays -1 when the list is closed, the key is null or empty, or no record has the key.
      int index = -1;
      db::TDataSet* list = combo->ListSource ? combo->ListSource->DataSet() : nullptr;
      if (list && list->Active()) {
        // Read once before the loop and compared with each record's key field. The loop runs on
        // after a match, so of several records with the same key the last is shown.
        const core::Variant key = combo->KeyValue();
        for (int i = 0; i < list->RecordCount(); ++i)
          list->PeekRecord(i, [&] {
            items.push_back(list->FieldByName(combo->ListField).DisplayText());
            if (!key.IsNullOrEmpty() && list->FieldByName(combo->KeyField).Value() == key) index = i;
          });
      }
      ApplyCombo(n, items, index, false, "");
      break;
    }
    case Kind::Grid:
    case Kind::CxGrid:
      // The active view can be exchanged at run time, so the grid model has to follow before
      // ApplyGrid reads rows and columns from it.
      if (n.kind == Kind::CxGrid) {
        auto* cx = static_cast<TcxGrid*>(c);
        if (n.grid->View() != cx->ActiveView) {
          if (cx->ActiveView) n.grid->Bind(cx->ActiveView);
          else n.grid->Forget(n.grid->View());
        }
      }
      ApplyGrid(n);
      break;
    case Kind::ListView: ApplyListView(n, *static_cast<TListView*>(c)); break;
    case Kind::PageControl: ApplyPages(n, *static_cast<TPageControl*>(c)); break;
    case Kind::GroupBox: {
      auto* g = static_cast<QGroupBox*>(w);
      if (g->title() != PlainCaption(c->Caption())) g->setTitle(PlainCaption(c->Caption()));
      break;
    }
    // Both kinds use a PanelWidget, but only a real TPanel brings an alignment and a bevel; other
    // containers are centred and frameless.
    case Kind::Panel:
    case Kind::Container: {
      auto* p = static_cast<PanelWidget*>(w);
      QString caption = Caption(c->Caption());
      Qt::Alignment a = Qt::AlignHCenter;
      QFrame::Shape shape = QFrame::NoFrame;
      if (auto* panel = dynamic_cast<TPanel*>(c)) {
        a = ToQt(panel->Alignment);
        if (panel->BevelOuter != 0) shape = QFrame::StyledPanel;
      }
      if (p->frameShape() != shape) {
        p->setFrameShape(shape);
        p->setFrameShadow(QFrame::Raised);
      }
      if (p->caption != caption || p->alignment != a) {
        p->caption = caption;
        p->alignment = a;
        // The caption and alignment are plain fields that Qt does not watch, so the repaint has to
        // be asked for.
        p->update();
      }
      break;
    }
    case Kind::ToolBar: break;
    case Kind::Image: ApplyImage(n, *static_cast<TImage*>(c)); break;
    // Only asks for a repaint; PageWidget renders the page anew when its number, scale or report
    // has changed, and otherwise draws its stored image.
    case Kind::Viewer: static_cast<PageWidget*>(w)->Refresh(); break;
    default: break;
  }
}

// Reads what the widget shows now, so the properties must have been applied before. An invalid
// hint of -1 is raised to 0.
QSize WidgetNaturalSize(FormView& view, Node& n) {
  QWidget* w = n.widget;
  QSize hint = w->sizeHint().expandedTo(QSize(0, 0));
  switch (n.kind) {
    case Kind::Edit: {
      // The least width: 100 for numbers and dates, 160 for other edits. With the limit of 420, a
      // text 200 wide gives 216, one of 50 gives 160 and one of 600 gives 420.
      int width = dynamic_cast<TNumEdit*>(n.control) || dynamic_cast<TDateEdit*>(n.control) ? 100 : 160;
      // Wide enough for what it shows (a name, a key), up to a limit.
      const int text = w->fontMetrics().horizontalAdvance(static_cast<QLineEdit*>(w)->text()) + 16;
      return {std::clamp(text, width, 420), hint.height()};
    }
    case Kind::ComboBox:
    case Kind::LookupCombo:
    case Kind::DBLookupCombo: return {std::max(150, hint.width()), hint.height()};
    case Kind::Memo:
    case Kind::RichEdit: return {240, 90};
    case Kind::Grid:
    case Kind::CxGrid: return {420, 180};
    case Kind::ListView: return {260, 100};
    // PageWidget writes its own size back to the viewer, so the model's size is used here; at
    // least 1, as an empty page area could not be shown.
    case Kind::Viewer: return {std::max(1, n.control->Width), std::max(1, n.control->Height)};
    case Kind::SpeedButton:
    case Kind::ToolButton: {
      // A tool button rendered by a bare frame has no caption to measure and takes a fixed narrow
      // size.
      if (qobject_cast<QFrame*>(w) && !qobject_cast<QToolButton*>(w)) return {8, 22};
      return {std::max(23, hint.width()), std::max(22, hint.height())};
    }
    case Kind::Button: return {std::max(75, hint.width()), std::max(25, hint.height())};
    case Kind::Bevel: return {0, 2};
    case Kind::Panel:
    case Kind::Container: {
      auto* p = static_cast<PanelWidget*>(w);
      // Without a caption the panel asks for nothing itself. With one 60 by 16 it asks for 76 by
      // 28.
      if (p->caption.isEmpty()) return {0, 0};
      QSize t = p->fontMetrics().size(Qt::TextShowMnemonic, p->caption);
      return {t.width() + 16, t.height() + 12};
    }
    case Kind::ToolBar: return {0, 0};
    // Only the title's width matters here; the height is left at 0.
    case Kind::GroupBox: return {QFontMetrics(w->font()).horizontalAdvance(PlainCaption(n.control->Caption())) + 24, 0};
    case Kind::TabSheet:
    case Kind::PageControl:
    case Kind::ScrollBox: return {0, 0};
    case Kind::Image: {
      auto* l = static_cast<QLabel*>(w);
      return l->pixmap().isNull() ? QSize(0, 0) : l->pixmap().size();
    }
    default: return hint;
  }
  (void)view;
}

// --- menus ------------------------------------------------------------------------------------------

namespace {
// The items and popup menus that can still be used from a menu on screen. Only the presence of a
// key counts, not its bool. A key may point to freed memory if ForgetMenuItem is not called when
// its component goes.
std::unordered_map<const TComponent*, bool>& OpenMenuItems() {
  static std::unordered_map<const TComponent*, bool> items;
  return items;
}
}  // namespace

// Once the key is gone, the triggered handler in FillMenu and the check in PopupMenu both stop
// before they touch the component.
void ForgetMenuItem(const TComponent* c) { OpenMenuItems().erase(c); }

// Builds from scratch, calling itself for submenus, so the menu shows the model's items as they
// are at this moment.
void FillMenu(FrontEndState& state, QMenu& menu, TMenuItem& root) {
  menu.clear();
  FrontEndState* s = &state;
  for (int i = 0; i < root.Count(); ++i) {
    TMenuItem* item = root.Items(i);
    if (!item->Visible) continue;
    if (item->IsLine()) {
      menu.addSeparator();
      continue;
    }
    // Registered before its action exists, so that the handler finds it. Hidden items and
    // separators offer nothing to pick and are not entered.
    OpenMenuItems()[item] = true;
    QString text = Caption(item->Caption);
    // Qt shows what follows the tab in the shortcut column; as mere text it binds no key.
    if (item->ShortCut) text += "\t" + QString::fromStdString(ShortCutToText(item->ShortCut));
    if (item->Count() > 0) {
      QMenu* sub = menu.addMenu(text);
      sub->setEnabled(item->Enabled);
      FillMenu(state, *sub, *item);
      continue;
    }
    QAction* a = menu.addAction(text);
    a->setEnabled(item->Enabled);
    // Only a checked item is checkable: setChecked needs it, and an unchecked item gets no tick
    // from Qt when picked, as the model decides on that.
    a->setCheckable(item->Checked);
    a->setChecked(item->Checked);
    if (!item->Hint.empty()) a->setToolTip(QString::fromStdString(item->Hint));
    QObject::connect(a, &QAction::triggered, &menu, [s, item] {
      if (!OpenMenuItems().count(item)) return;  // freed while the menu was open
      s->fe.Deliver(item, [item] { item->Click(); });
    });
  }
}

// The order matters: the menu is registered, then OnPopup is delivered, and only then is the Qt
// menu filled, so that items the handler adds, hides or disables show correctly.
void PopupMenu(FrontEndState& state, TPopupMenu& menu, TComponent* popupComponent, const QPoint& at) {
  TPopupMenu* m = &menu;
  OpenMenuItems()[m] = true;
  state.fe.Deliver(m, [m, popupComponent] {
    m->PopupComponent = popupComponent;
    if (m->OnPopup) m->OnPopup(m);
  });
  // The OnPopup handler may free the menu itself; its key is then gone and m must not be used.
  if (!OpenMenuItems().count(m)) return;
  QMenu qm;
  FillMenu(state, qm, m->Items());
  // Runs until the menu closes. A pick is delivered from inside this call, while its item is still
  // registered.
  qm.exec(at);
  OpenMenuItems().clear();
}

}  // namespace ui::qt
