// The front end's widget kinds, shared by their building (ControlKinds.cpp)
// and their properties (Widgets.cpp): the widgets of its own, and how a
// user's act on a widget reaches its control.
#pragma once
#include <QFrame>
#include <QPainter>
#include <QTabBar>
#include <QTableView>
#include <QWidget>

#include <algorithm>

#include "platform/qt/Internal.h"
#include "platform/report/Render.h"
#include "platform/report/Viewer.h"

namespace ui::qt {

// The control behind a connection, when it is still on a form this front end
// shows; the widget may outlive it until the event loop deletes it.
template <class T>
T* Live(FrontEndState* s, TForm* form, T* c) {
  FormView* v = s->ViewOf(form);
  return v && v->NodeOf(c) ? c : nullptr;
}

// A click as a user gives it: a windowed control takes the focus first.
inline void DeliverClick(FrontEndState* s, TForm* form, TControl* c) {
  if (!Live(s, form, c)) return;
  s->fe.Deliver(c, [c] {
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->CanFocus() && !w->Focused())
      if (TForm* f = w->ParentForm(); f && !f->SetActiveControl(w)) return;
    c->Click();
  });
}

// Runs `act` on the control as a user's act after focusing it.
template <class T, class F>
void DeliverOn(FrontEndState* s, TForm* form, T* c, F act) {
  if (!Live(s, form, c)) return;
  s->fe.Deliver(c, [c, act] {
    if (auto* w = dynamic_cast<TWinControl*>(static_cast<TControl*>(c)); w && w->CanFocus() && !w->Focused())
      if (TForm* f = w->ParentForm(); f && !f->SetActiveControl(w)) return;
    act(*c);
  });
}

// A panel: an optional bevel and its caption drawn in the middle.
class PanelWidget : public QFrame {
public:
  explicit PanelWidget(QWidget* parent) : QFrame(parent) {}
  QString caption;
  Qt::Alignment alignment = Qt::AlignCenter;

protected:
  void paintEvent(QPaintEvent* e) override {
    QFrame::paintEvent(e);
    if (caption.isEmpty()) return;
    QPainter p(this);
    p.drawText(contentsRect().adjusted(4, 0, -4, 0), static_cast<int>(alignment | Qt::AlignVCenter | Qt::TextShowMnemonic),
               caption);
  }
};

// A page control: the tab bar on top; the pages are child widgets below it.
class PagesWidget : public QWidget {
public:
  explicit PagesWidget(QWidget* parent) : QWidget(parent), bar(new QTabBar(this)) {
    bar->setExpanding(false);
    bar->setDrawBase(true);
  }
  QTabBar* bar;

protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    bar->setGeometry(0, 0, width(), bar->sizeHint().height());
  }
};

// The report viewer: the current page at the viewer's zoom, scrolled as the
// model says. Its size is the viewer's visible area, so the model's Width
// and Height follow the widget.
class PageWidget : public QWidget {
public:
  PageWidget(QWidget* parent, report::TppViewer* viewer) : QWidget(parent), viewer_(viewer) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(p);
  }
  void Forget() { viewer_ = nullptr; }
  void Refresh() {
    if (!viewer_) return;
    update();
  }

protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    if (viewer_ && width() > 0 && height() > 0) {
      viewer_->Width = width();
      viewer_->Height = height();
    }
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (!viewer_ || !viewer_->Report() || viewer_->AbsolutePageNo() < 1) return;
    int page = viewer_->AbsolutePageNo();
    double scale = viewer_->Scale();
    if (page != page_ || scale != scale_ || viewer_->Report() != report_ || image_.isNull()) {
      const report::TPreparedReport& prepared = viewer_->Report()->Prepared();
      if (page > prepared.PageCount()) return;
      report::TPageImage img = report::RenderImage(prepared.Pages[static_cast<size_t>(page - 1)], scale);
      image_ = QImage(img.Data.data(), img.Width, img.Height, img.Stride, QImage::Format_RGB32).copy();
      page_ = page;
      scale_ = scale;
      report_ = viewer_->Report();
    }
    int x = std::max(0, (width() - image_.width()) / 2);
    p.drawImage(QPoint(x, -static_cast<int>(viewer_->ScrollTop())), image_);
  }

private:
  report::TppViewer* viewer_;
  const report::TReport* report_ = nullptr;
  QImage image_;
  int page_ = 0;
  double scale_ = 0;
};

// A table view that asks only for the rows it shows.
QTableView* NewTable(QWidget* parent);

}  // namespace ui::qt
