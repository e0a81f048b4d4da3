// The front end: form views, the sync from the model, user input to the
// model, and the layout of aligned, placed and flowing controls.
#include "platform/qt/FrontEnd.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/report/Viewer.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataAware.h"
#include "platform/ui/Menus.h"
#include "platform/ui/RadioButton.h"
#include "platform/qt/GridModel.h"
#include "platform/qt/Internal.h"

namespace ui::qt {

namespace {
TQtFrontEnd* g_instance = nullptr;

constexpr int kMargin = 6;    // around flowing controls
constexpr int kSpacing = 6;   // between flowing rows
constexpr int kLabelGap = 8;  // between a label and its control

// A caption: a label that is not a data field's text (which is a value,
// shown beside its own caption).
bool IsLabel(const TControl* c) { return dynamic_cast<const TLabel*>(c) && !dynamic_cast<const TDBText*>(c); }
// Buttons flowing one after another share rows, wrapping at the width.
bool IsButton(const TControl* c) {
  return dynamic_cast<const TButton*>(c) || dynamic_cast<const TSpeedButton*>(c) ||
         dynamic_cast<const TToolButton*>(c);
}
}  // namespace

// --- FormWindow -------------------------------------------------------------------------

FormWindow::FormWindow(FormView* view) : QWidget(nullptr, Qt::Window), view_(view) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  setAcceptDrops(false);
}

void FormWindow::closeEvent(QCloseEvent* e) {
  // The form decides: its close may be refused, and a modal run ends through
  // its modal result.
  e->ignore();
  if (!view_) return;
  TForm* f = &view_->Form();
  view_->State().fe.Deliver(f, [f] { f->Close(); });
}

void FormWindow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (view_) view_->Relayout();
}

// --- FormView ---------------------------------------------------------------------------

FormView::FormView(FrontEndState& state, TForm& form) : state_(state), form_(form) {
  window_ = new FormWindow(this);
  window_->setObjectName(QString::fromStdString(form.Name));
  scroll_ = new QScrollArea(window_);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(false);
  client_ = new QWidget;
  scroll_->setWidget(client_);
  client_->setObjectName("client");
  byWidget_[window_] = &form_;
  byWidget_[client_] = &form_;
}

FormView::~FormView() {
  if (window_) {
    window_->Detach();
    window_->hide();
    window_->deleteLater();
  }
}

Node* FormView::NodeOf(const TComponent* c) {
  auto it = nodes_.find(c);
  return it == nodes_.end() ? nullptr : &it->second;
}

const Node* FormView::NodeOf(const TComponent* c) const {
  auto it = nodes_.find(c);
  return it == nodes_.end() ? nullptr : &it->second;
}

TControl* FormView::ControlAt(const QObject* w) const {
  for (const QObject* o = w; o; o = o->parent()) {
    auto it = byWidget_.find(o);
    if (it != byWidget_.end()) return it->second;
    if (o == window_) break;
  }
  return nullptr;
}

void FormView::Forget(const TComponent* c) {
  for (auto& [k, n] : nodes_)
    if (n.grid) n.grid->Forget(c);
  auto it = nodes_.find(c);
  if (it == nodes_.end()) return;
  Node& n = it->second;
  for (auto b = byWidget_.begin(); b != byWidget_.end();)
    b = b->second == n.control ? byWidget_.erase(b) : std::next(b);
  if (n.widget) {
    // Deleted from the event loop: the widget may be inside its own event.
    n.widget->hide();
    n.widget->deleteLater();
  }
  nodes_.erase(it);
  dirty = true;
}

void FormView::Sync() {
  dirty = false;
  if (!window_) return;
  const QString title = QString::fromStdString(form_.Caption());
  if (window_->windowTitle() != title) window_->setWindowTitle(title);
  window_->setEnabled(form_.Enabled());
  SyncMenuBar();
  SyncChildren(form_, client_);
  Relayout();
  // The focus follows the model's active control.
  if (TWinControl* a = form_.ActiveControl())
    if (Node* n = NodeOf(a); n && n->widget && window_->isActiveWindow() && !n->widget->hasFocus())
      n->widget->setFocus(Qt::OtherFocusReason);
}

void FormView::SyncChildren(TWinControl& parent, QWidget* client) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* c = parent.Controls(i);
    Node* n = NodeOf(c);
    if (!n) {
      Node fresh;
      fresh.control = c;
      n = &nodes_.emplace(c, std::move(fresh)).first->second;
      CreateWidget(*this, *n, client);
      n->widget->setObjectName(QString::fromStdString(c->Name));
      byWidget_[n->widget] = c;
    } else if (n->widget && n->widget->parentWidget() != client) {
      n->widget->setParent(client);  // the control moved to another parent
    }
    ApplyProperties(*this, *n);
    if (n->client)
      if (auto* w = dynamic_cast<TWinControl*>(c)) SyncChildren(*w, n->client);
  }
  // Widgets of controls that left this parent without being freed.
  for (QObject* o : client->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    auto it = byWidget_.find(w);
    if (!w || it == byWidget_.end() || it->second == &form_) continue;
    if (it->second->Parent() != &parent) {
      if (Node* n = NodeOf(it->second); n && n->widget == w) w->hide();
    }
  }
}

void FormView::SyncMenuBar() {
  TMainMenu* menu = form_.Menu;
  std::string shape;
  if (menu)
    for (int i = 0; i < menu->Items().Count(); ++i) {
      TMenuItem* it = menu->Items().Items(i);
      shape += it->Caption + (it->Enabled ? "1" : "0") + (it->Visible ? "1" : "0") + "\n";
    }
  if (shape == menuShape_ && (menuBar_ != nullptr) == (menu != nullptr)) return;
  menuShape_ = shape;
  if (!menu) {
    if (menuBar_) menuBar_->deleteLater();
    menuBar_ = nullptr;
    return;
  }
  if (!menuBar_) menuBar_ = new QMenuBar(window_);
  menuBar_->clear();
  for (int i = 0; i < menu->Items().Count(); ++i) {
    TMenuItem* it = menu->Items().Items(i);
    if (!it->Visible) continue;
    QMenu* sub = menuBar_->addMenu(Caption(it->Caption));
    sub->setEnabled(it->Enabled);
    TMenuItem* item = it;
    FrontEndState* st = &state_;
    QObject::connect(sub, &QMenu::aboutToShow, sub, [st, sub, item, this] {
      // The item may be gone since the bar was built.
      if (!form_.Menu || !form_.Menu->Items().Count()) return;
      for (int k = 0; k < form_.Menu->Items().Count(); ++k)
        if (form_.Menu->Items().Items(k) == item) {
          FillMenu(*st, *sub, *item);
          return;
        }
    });
  }
}

// --- layout -----------------------------------------------------------------------------

namespace {

// The area inside a container where its children go.
QRect ClientArea(const Node* n, QWidget* client) {
  QRect r = client->rect();
  if (!n) return r;
  switch (n->kind) {
    case Kind::GroupBox: {
      int top = client->fontMetrics().height() + 4;
      return r.adjusted(6, top, -6, -6);
    }
    case Kind::Panel: return r.adjusted(1, 1, -1, -1);
    case Kind::PageControl: {
      auto* bar = n->widget ? n->widget->findChild<QTabBar*>() : nullptr;
      int top = bar ? bar->sizeHint().height() : 0;
      return r.adjusted(0, top, 0, 0);
    }
    default: return r;
  }
}

QSize Insets(const Node* n, QWidget* w) {
  if (!n) return {0, 0};
  switch (n->kind) {
    case Kind::GroupBox: return {12, w->fontMetrics().height() + 10};
    case Kind::Panel: return {2, 2};
    case Kind::PageControl: {
      auto* bar = n->widget ? n->widget->findChild<QTabBar*>() : nullptr;
      return {4, (bar ? bar->sizeHint().height() : 24) + 4};
    }
    default: return {0, 0};
  }
}

bool Placed(const TControl& c) { return c.Align == TAlign::alNone && (c.Left != 0 || c.Top != 0); }

}  // namespace

std::vector<FlowRow> FormView::FlowRows(const std::vector<TControl*>& flow, int width, int& labelW) {
  // A caption pairs with the field after it, not with a button.
  auto pairs = [&](size_t i) { return IsLabel(flow[i]) && i + 1 < flow.size() && !IsLabel(flow[i + 1]) && !IsButton(flow[i + 1]); };
  labelW = 0;
  for (size_t i = 0; i + 1 < flow.size(); ++i)
    if (pairs(i)) labelW = std::max(labelW, NaturalSize(*flow[i]).width());
  std::vector<FlowRow> rows;
  for (size_t i = 0; i < flow.size(); ++i) {
    FlowRow row;
    QSize a = NaturalSize(*flow[i]);
    row.items.push_back(flow[i]);
    if (pairs(i)) {
      QSize b = NaturalSize(*flow[++i]);
      row.items.push_back(flow[i]);
      row.labelled = true;
      row.size = QSize(labelW + kLabelGap + b.width(), std::max(a.height(), b.height()));
      // Uncaptioned pieces of the same field (a code's name, its search
      // button) go on with it while they fit.
      auto piece = [&](TControl* c) {
        const Node* n = NodeOf(c);
        return !IsLabel(c) && c->Caption().empty() && !(n && n->client);
      };
      while (i + 1 < flow.size() && piece(flow[i + 1]) && !pairs(i + 1)) {
        QSize k = NaturalSize(*flow[i + 1]);
        if (k.height() > 2 * row.size.height() || row.size.width() + kSpacing + k.width() > width) break;
        row.items.push_back(flow[++i]);
        row.size = QSize(row.size.width() + kSpacing + k.width(), std::max(row.size.height(), k.height()));
      }
    } else if (IsButton(flow[i])) {
      row.size = a;
      while (i + 1 < flow.size() && IsButton(flow[i + 1])) {
        QSize b = NaturalSize(*flow[i + 1]);
        if (b.isEmpty()) {
          row.items.push_back(flow[++i]);
          continue;
        }
        if (row.size.width() > 0 && row.size.width() + kSpacing + b.width() > width) break;
        row.items.push_back(flow[++i]);
        row.size = QSize(row.size.width() + (row.size.width() ? kSpacing : 0) + b.width(),
                         std::max(row.size.height(), b.height()));
      }
    } else {
      row.size = a;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

int FormView::FlowWidth(const Node* n) const {
  // What the flow has across: a docked container as last laid out; one that
  // sizes itself to what it holds, the window's width.
  const bool docked = n && n->control && n->control->Align != TAlign::alNone;
  QWidget* client = docked ? n->client.data() : client_.data();
  int w = client && client->width() > 40 ? client->width() : (form_.Width > 0 ? form_.Width : 760);
  return std::max(80, w - 2 * kMargin - (n ? Insets(n, n->widget).width() : 0));
}

QSize FormView::NaturalSize(TControl& c) {
  Node* n = NodeOf(&c);
  QSize s(0, 0);
  if (n && n->widget) s = WidgetNaturalSize(*this, *n);
  auto* w = dynamic_cast<TWinControl*>(&c);
  const bool holds = n && n->client && w && n->kind != Kind::ScrollBox;
  if (c.Width > 0) s.setWidth(c.Width);
  if (c.Height > 0) s.setHeight(c.Height);
  // A panel, group or page control never cuts what it holds (a scroll box
  // scrolls it instead).
  if (holds) s = s.expandedTo(ContentSize(*w, n));
  return s;
}

QSize FormView::ContentSize(TWinControl& w, const Node* n) {
  // A container is as large as what it holds.
  QSize content(0, 0);
  const bool horizontal = n && FlowsHorizontally(*n);
  int flowW = 0, flowH = 0, tbH = 0, tbW = 0, lrW = 0, lrH = 0, cw = 0, ch = 0, pw = 0, ph = 0;
  int labelW = 0;
  std::vector<TControl*> flow;
  for (int i = 0; i < w.ControlCount(); ++i) {
    TControl* k = w.Controls(i);
    if (!k->Visible()) continue;
    QSize ks = NaturalSize(*k);
    switch (k->Align) {
      case TAlign::alTop:
      case TAlign::alBottom: tbH += ks.height(); tbW = std::max(tbW, ks.width()); break;
      case TAlign::alLeft:
      case TAlign::alRight: lrW += ks.width(); lrH = std::max(lrH, ks.height()); break;
      case TAlign::alClient: cw = ks.width(); ch = ks.height(); break;
      case TAlign::alNone:
        if (Placed(*k)) {
          pw = std::max(pw, k->Left + ks.width());
          ph = std::max(ph, k->Top + ks.height());
        } else {
          flow.push_back(k);
        }
        break;
    }
  }
  if (horizontal) {
    for (TControl* k : flow) {
      QSize ks = NaturalSize(*k);
      if (ks.isEmpty()) continue;
      flowW += ks.width() + 2;
      flowH = std::max(flowH, ks.height() + 4);
    }
    if (flowW) flowW += 2;
  } else if (n && n->kind == Kind::PageControl) {
    // The pages lie on top of each other: the largest one counts.
    for (TControl* k : flow) {
      QSize ks = NaturalSize(*k);
      flowW = std::max(flowW, ks.width());
      flowH = std::max(flowH, ks.height());
    }
  } else {
    int rows = 0;
    for (const FlowRow& row : FlowRows(flow, FlowWidth(n), labelW)) {
      if (row.size.height() <= 0) continue;
      flowW = std::max(flowW, row.size.width());
      flowH += row.size.height() + (rows++ ? kSpacing : 0);
    }
    if (rows) {
      flowW += 2 * kMargin;
      flowH += 2 * kMargin;
    }
  }
  int midW = std::max(flowW, cw), midH = flowH + ch;
  content.setWidth(std::max({tbW, lrW + midW, pw}));
  content.setHeight(std::max(tbH + std::max(lrH, midH), ph));
  if (n && (content.width() > 0 || content.height() > 0)) content += Insets(n, n->widget);
  return content;
}

QSize FormView::WindowSize() {
  // The designed size, grown to what the form holds.
  QSize s = ContentSize(form_, nullptr);
  if (form_.Width > 0) s.setWidth(std::max(form_.Width, s.width()));
  if (form_.Height > 0) s.setHeight(std::max(form_.Height, s.height()));
  bool wantsRoom = false;
  for (int i = 0; i < form_.ControlCount(); ++i)
    if (form_.Controls(i)->Align == TAlign::alClient && form_.Controls(i)->Visible()) wantsRoom = true;
  if (form_.Width <= 0) s.setWidth(std::max(s.width(), wantsRoom ? 720 : 360));
  if (form_.Height <= 0) s.setHeight(std::max(s.height(), wantsRoom ? 460 : 120));
  if (menuBar_) s.rheight() += menuBar_->sizeHint().height();
  // What does not fit on the screen scrolls (the offscreen platform's
  // made-up screen bounds nothing).
  if (QScreen* screen = QGuiApplication::primaryScreen(); screen && QGuiApplication::platformName() != "offscreen")
    s = s.boundedTo(screen->availableGeometry().size() * 0.9);
  else
    s = s.boundedTo(QSize(1280, 900));
  return s;
}

void FormView::Relayout() {
  if (!window_) return;
  int top = 0;
  if (menuBar_) {
    top = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, window_->width(), top);
  }
  scroll_->setGeometry(0, top, window_->width(), window_->height() - top);
  // The client fills the window, or scrolls when the form holds more.
  const QSize need = ContentSize(form_, nullptr);
  QSize room = scroll_->size();
  if (need.height() > room.height()) room.rwidth() -= scroll_->verticalScrollBar()->sizeHint().width();
  if (need.width() > room.width()) room.rheight() -= scroll_->horizontalScrollBar()->sizeHint().height();
  const QSize size = need.expandedTo(room);
  if (client_->size() != size) client_->resize(size);
  LayoutTree(form_, client_);
}

void FormView::LayoutTree(TWinControl& parent, QWidget* client) {
  const Node* pn = NodeOf(&parent);
  QRect area = ClientArea(pn, client);
  const QPoint origin = area.topLeft();
  std::vector<TControl*> flow;
  auto place = [&](TControl* c, const QRect& r) {
    Node* n = NodeOf(c);
    if (n && n->widget && n->widget->geometry() != r) n->widget->setGeometry(r);
  };
  if (pn && (pn->kind == Kind::PageControl)) {
    // Every page fills the page control; only the active one shows.
    for (int i = 0; i < parent.ControlCount(); ++i) place(parent.Controls(i), area);
  } else {
    static const TAlign order[] = {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight};
    for (TAlign a : order)
      for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl* c = parent.Controls(i);
        if (c->Align != a || !c->Visible()) continue;
        QSize s = NaturalSize(*c);
        switch (a) {
          case TAlign::alTop:
            place(c, QRect(area.left(), area.top(), area.width(), s.height()));
            area.setTop(area.top() + s.height());
            break;
          case TAlign::alBottom:
            place(c, QRect(area.left(), area.bottom() + 1 - s.height(), area.width(), s.height()));
            area.setBottom(area.bottom() - s.height());
            break;
          case TAlign::alLeft:
            place(c, QRect(area.left(), area.top(), s.width(), area.height()));
            area.setLeft(area.left() + s.width());
            break;
          case TAlign::alRight:
            place(c, QRect(area.right() + 1 - s.width(), area.top(), s.width(), area.height()));
            area.setRight(area.right() - s.width());
            break;
          default: break;
        }
      }
    for (int i = 0; i < parent.ControlCount(); ++i) {
      TControl* c = parent.Controls(i);
      if (c->Align != TAlign::alNone || !c->Visible()) continue;
      if (Placed(*c)) {
        QSize s = NaturalSize(*c);
        place(c, QRect(origin + QPoint(c->Left, c->Top), s));
      } else {
        flow.push_back(c);
      }
    }
    if (pn && FlowsHorizontally(*pn)) {
      int x = area.left() + 2;
      for (TControl* c : flow) {
        QSize s = NaturalSize(*c);
        place(c, QRect(x, area.top() + 2, s.width(), s.height()));
        if (!s.isEmpty()) x += s.width() + 2;
      }
    } else if (!flow.empty()) {
      int y = area.top() + kMargin;
      const int x = area.left() + kMargin;
      const int fullW = std::max(0, area.width() - 2 * kMargin);
      int labelW = 0;
      bool any = false;
      for (const FlowRow& row : FlowRows(flow, fullW, labelW)) {
        TControl* a = row.items[0];
        QSize as = NaturalSize(*a);
        if (dynamic_cast<TBevel*>(a) && a->Width <= 0) as.setWidth(fullW);
        if (row.labelled) {
          int h = row.size.height();
          place(a, QRect(x, y + (h - as.height()) / 2, as.width(), as.height()));
          int bx = x + labelW + kLabelGap;
          for (size_t k = 1; k < row.items.size(); ++k) {
            QSize bs = NaturalSize(*row.items[k]);
            place(row.items[k], QRect(bx, y + (h - bs.height()) / 2, bs.width(), bs.height()));
            if (!bs.isEmpty()) bx += bs.width() + kSpacing;
          }
        } else {
          int bx = x;
          for (TControl* k : row.items) {
            QSize ks = k == a ? as : NaturalSize(*k);
            place(k, QRect(bx, y, ks.width(), ks.height()));
            if (!ks.isEmpty()) bx += ks.width() + kSpacing;
          }
        }
        if (row.size.height() > 0) {
          y += row.size.height() + kSpacing;
          any = true;
        }
      }
      if (any) area.setTop(y - kSpacing + kMargin);
    }
    for (int i = 0; i < parent.ControlCount(); ++i) {
      TControl* c = parent.Controls(i);
      if (c->Align == TAlign::alClient && c->Visible()) place(c, area);
    }
  }
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* c = parent.Controls(i);
    auto* w = dynamic_cast<TWinControl*>(c);
    Node* n = NodeOf(c);
    if (!w || !n || !n->client || !c->Visible()) continue;
    if (n->kind == Kind::ScrollBox) {
      auto* area2 = qobject_cast<QScrollArea*>(n->widget.data());
      QSize need = NaturalSize(*c);
      if (area2) n->client->resize(need.expandedTo(area2->viewport()->size()));
    }
    LayoutTree(*w, n->client);
  }
}

// --- the front end's state --------------------------------------------------------------

FormView& FrontEndState::EnsureView(TForm& f) {
  if (FormView* v = ViewOf(&f)) return *v;
  auto view = std::make_unique<FormView>(*this, f);
  FormView& ref = *view;
  views[&f] = std::move(view);
  ref.Sync();
  return ref;
}

FormView* FrontEndState::ViewOfWidget(const QObject* w) const {
  auto* widget = qobject_cast<const QWidget*>(w);
  if (!widget) return nullptr;
  auto* win = dynamic_cast<const FormWindow*>(widget->window());
  return win ? win->View() : nullptr;
}

void FrontEndState::ScheduleSync() {
  if (syncPending) return;
  syncPending = true;
  QTimer::singleShot(0, qApp, [fe = &fe] {
    if (TQtFrontEnd::Instance() != fe) return;
    fe->State().syncPending = false;
    fe->State().SyncDirty();
  });
}

namespace {
void PlaceWindow(FormView& v) {
  TForm& f = v.Form();
  FormWindow* w = v.Window();
  QSize s = v.WindowSize();
  w->resize(s);
  if (f.BorderStyle == TFormBorderStyle::bsSingle || f.BorderStyle == TFormBorderStyle::bsDialog ||
      f.BorderStyle == TFormBorderStyle::bsToolWindow)
    w->setFixedSize(s);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (f.Position == TPosition::poDesigned && (f.Left || f.Top)) {
    w->move(f.Left, f.Top);
  } else if (screen) {
    QRect g = screen->availableGeometry();
    w->move(g.center() - QPoint(s.width() / 2, s.height() / 2));
  }
  v.placed = true;
}
}  // namespace

void ShowWindow(FormView& v) {
  v.Sync();
  FormWindow* w = v.Window();
  if (!v.placed) PlaceWindow(v);
  // Painted once, from the event loop, when shown and laid out: not also
  // on the expose that showing gives at once on some platforms. The hold
  // ends whatever happens on the way: a window left holding it would stay
  // unpainted (black) while its buttons still answer.
  w->setUpdatesEnabled(false);
  core::ScopeGuard paint([w = QPointer<FormWindow>(w)] {
    if (w) w->setUpdatesEnabled(true);
  });
  if (v.Form().WindowState == TWindowState::wsMaximized) w->showMaximized();
  else w->show();
  if (QGuiApplication::platformName() != "offscreen") w->raise();  // it has no stacking
  w->activateWindow();
  v.Relayout();
}

void FrontEndState::SyncDirty() {
  // Forms shown or hidden since the last sync.
  if (formsChanged) {
    formsChanged = false;
    for (TForm* f : Application()->Forms()) {
      FormView* v = ViewOf(f);
      if (f->Visible() && !v && f->Created()) v = &EnsureView(*f);
      if (v) v->dirty = true;
    }
  }
  std::vector<FormView*> todo;
  for (auto& [f, v] : views)
    if (v->dirty) todo.push_back(v.get());
  for (FormView* v : todo) {
    // A sync may run model code that frees forms; skip views gone since.
    bool alive = false;
    for (auto& [f, w] : views)
      if (w.get() == v) alive = true;
    if (!alive) continue;
    v->Sync();
    FormWindow* w = v->Window();
    if (!w) continue;
    if (v->Form().Visible() && !w->isVisible()) {
      ShowWindow(*v);
    } else if (!v->Form().Visible() && w->isVisible()) {
      w->hide();
    }
  }
}

void FrontEndState::EndFinishedModalRuns() {
  for (ModalRun* r : modalRuns)
    if (r->formGone || r->form->ModalResult() != mrNone) r->loop->quit();
}

void FrontEndState::PullClipboard() {
  QClipboard* cb = QGuiApplication::clipboard();
  if (!cb) return;
  std::string system = cb->text().toStdString();
  if (system != clipboard) {
    clipboard = system;
    Application()->ClipboardText = system;
  }
}

void FrontEndState::PushClipboard() {
  QClipboard* cb = QGuiApplication::clipboard();
  if (!cb || Application()->ClipboardText == clipboard) return;
  clipboard = Application()->ClipboardText;
  cb->setText(QString::fromStdString(clipboard));
}


// --- TQtFrontEnd --------------------------------------------------------------------------------

TQtFrontEnd::TQtFrontEnd() : state_(std::make_unique<FrontEndState>(*this)) {
  if (!qApp) throw core::Exception("The Qt front end needs a QApplication");
  if (g_instance) throw core::Exception("A Qt front end is already running");
  g_instance = this;
  AddModelObserver(this);
  state_->filter = NewInputFilter(*state_);
  qApp->installEventFilter(state_->filter.get());
  // The model's message loop (posted actions, deferred releases, timers)
  // runs while the event loop waits.
  auto* ticker = new QTimer(qApp);
  ticker->setInterval(50);
  QObject::connect(ticker, &QTimer::timeout, qApp, [this] {
    Application()->ProcessMessages();
    state_->SyncDirty();
    state_->EndFinishedModalRuns();
  });
  ticker->start();
  state_->ticker = ticker;
  InstallServices(*state_);
  state_->ScheduleSync();
}

TQtFrontEnd::~TQtFrontEnd() {
  RemoveServices();
  for (ModalRun* r : state_->modalRuns) {
    r->formGone = true;
    r->loop->quit();
  }
  if (state_->ticker) delete state_->ticker.data();
  qApp->removeEventFilter(state_->filter.get());
  RemoveModelObserver(this);
  state_->views.clear();
  g_instance = nullptr;
}

TQtFrontEnd* TQtFrontEnd::Instance() { return g_instance; }

QWidget* TQtFrontEnd::Window(TForm& form) { return state_->EnsureView(form).Window(); }

QWidget* TQtFrontEnd::Widget(const TComponent& c) const {
  if (auto* f = dynamic_cast<const TForm*>(&c))
    if (FormView* v = state_->ViewOf(f)) return v->Window();
  for (auto& [f, v] : state_->views)
    if (const Node* n = v->NodeOf(&c)) return n->widget;
  return nullptr;
}

TComponent* TQtFrontEnd::Control(const QWidget* w) const {
  for (auto& [f, v] : state_->views) {
    if (w == v->Window()) return &v->Form();
    if (TControl* c = v->ControlAt(w); c && v->NodeOf(c) && v->NodeOf(c)->widget == w) return c;
  }
  return nullptr;
}

void TQtFrontEnd::Sync() {
  state_->formsChanged = true;
  for (auto& [f, v] : state_->views) v->dirty = true;
  state_->SyncDirty();
}

QImage TQtFrontEnd::Grab(TForm& form) {
  FormView& v = state_->EnsureView(form);
  v.Sync();
  if (!v.placed) {
    v.Window()->resize(v.WindowSize());
    v.placed = true;
  }
  v.Relayout();
  return v.Window()->grab().toImage();
}

void TQtFrontEnd::SavePng(TForm& form, const std::string& path) {
  if (!Grab(form).save(QString::fromStdString(path), "PNG"))
    throw core::Exception("Não foi possível gravar o arquivo " + path);
}

void TQtFrontEnd::Deliver(TObject* sender, const std::function<void()>& action) {
  state_->PullClipboard();
  Application()->Dispatch(sender, action);
  Application()->ProcessMessages();
  state_->PushClipboard();
  state_->SyncDirty();
  state_->EndFinishedModalRuns();
}

int TQtFrontEnd::ModalDepth() const { return static_cast<int>(state_->modalRuns.size()); }

void TQtFrontEnd::ModelChanged(TComponent& c, TModelChange what) {
  if (what == TModelChange::Destroyed) {
    ForgetMenuItem(&c);
    // Only addresses are compared: the component is being destroyed.
    for (auto it = state_->views.begin(); it != state_->views.end(); ++it) {
      if (static_cast<const void*>(it->first) != static_cast<const void*>(&c)) continue;
      for (ModalRun* r : state_->modalRuns)
        if (static_cast<const void*>(r->form) == static_cast<const void*>(&c)) {
          r->formGone = true;
          r->loop->quit();
        }
      state_->views.erase(it);
      return;
    }
    for (auto& [form, v] : state_->views) v->Forget(&c);
    return;
  }
  // Find the form the component sits on without calling into it: the views
  // know their nodes.
  bool known = false;
  for (auto& [form, v] : state_->views)
    if (static_cast<const void*>(form) == static_cast<const void*>(&c) || v->NodeOf(&c)) {
      v->dirty = true;
      known = true;
    }
  if (!known) {
    // A form showing for the first time, a control not rendered yet, a view
    // or column of a grid: sync whatever may hold it.
    state_->formsChanged = true;
    for (auto& [form, v] : state_->views) v->dirty = true;
  }
  state_->ScheduleSync();
}

}  // namespace ui::qt
