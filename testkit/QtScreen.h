// Qt on its offscreen platform for the tests that drive the Qt front end:
// one QApplication per test program, answers to the Qt boxes and dialogs the
// model opens, and the check that a form's window mirrors the model (a
// widget per control, named like it, showing and enabled as it is, with its
// caption). Header only: just the tests that include it link Qt.
#pragma once
#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/qt/FrontEnd.h"

namespace testkit {

// The process's QApplication on the offscreen platform.
inline QApplication& OffscreenApp() {
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "nf-tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Runs `act` on the next modal box or dialog as soon as it is up (polled
// from the event loop; gives up after `tries` polls of 10 ms).
inline void WhenDialogOpens(std::function<void(QWidget& dialog)> act, int tries = 500) {
  QTimer::singleShot(10, qApp, [act, tries] {
    if (QWidget* w = QApplication::activeModalWidget(); w && w->inherits("QDialog")) {
      act(*w);
      return;
    }
    if (tries > 0) WhenDialogOpens(act, tries - 1);
  });
}

// Fails the running test on a box or dialog nobody answers within a second,
// and closes it so that the test goes on instead of waiting forever. Lives
// while the returned guard does.
class UnansweredDialogs {
public:
  UnansweredDialogs() : timer_(new QTimer) {
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w || !w->inherits("QDialog")) {
        seen_ = nullptr;
        polls_ = 0;
        return;
      }
      if (w != seen_) {
        seen_ = w;
        polls_ = 0;
        return;
      }
      if (++polls_ < 20) return;
      QString text;
      for (QLabel* l : w->findChildren<QLabel*>()) text += l->text() + " ";
      ADD_FAILURE() << "Unanswered " << w->metaObject()->className() << ": " << text.toStdString();
      QMetaObject::invokeMethod(w, "reject");
      seen_ = nullptr;
    });
    timer_->start(50);
  }

private:
  std::unique_ptr<QTimer> timer_;
  QWidget* seen_ = nullptr;
  int polls_ = 0;
};

// The button of a box or dialog whose text (without "&") is `text`.
inline QAbstractButton* ButtonOf(QWidget& dialog, const QString& text) {
  for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
    if (b->text().remove('&') == text) return b;
  return nullptr;
}

// Where a form's window differs from the model, one line each.
inline std::vector<std::string> MirrorDifferences(ui::qt::TQtFrontEnd& fe, ui::TForm& form) {
  std::vector<std::string> out;
  QWidget* window = fe.Window(form);
  if (window->windowTitle().toStdString() != form.Caption())
    out.push_back(form.Name + ": title " + window->windowTitle().toStdString());
  std::function<void(ui::TWinControl&)> walk = [&](ui::TWinControl& parent) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
      ui::TControl* c = parent.Controls(i);
      QWidget* w = fe.Widget(*c);
      if (!w) {
        out.push_back(c->Name + ": no widget");
        continue;
      }
      if (w->objectName().toStdString() != c->Name) out.push_back(c->Name + ": named " + w->objectName().toStdString());
      if (w->isVisibleTo(window) != c->Showing()) out.push_back(c->Name + ": shown " + std::to_string(w->isVisibleTo(window)));
      bool enabled = true;
      for (ui::TControl* k = c; k; k = k->Parent()) enabled = enabled && k->Enabled();
      if (w->isEnabled() != enabled) out.push_back(c->Name + ": enabled " + std::to_string(w->isEnabled()));
      std::string shown;
      bool hasText = true;
      if (auto* b = qobject_cast<QAbstractButton*>(w)) shown = b->text().toStdString();
      else if (auto* g = qobject_cast<QGroupBox*>(w)) shown = g->title().toStdString();
      else if (auto* l = qobject_cast<QLabel*>(w); l && !dynamic_cast<ui::TImage*>(c)) shown = l->text().toStdString();
      else hasText = false;
      if (hasText) {
        std::string want = c->Caption();
        // Labels without a focus control and group titles show no accelerator mark.
        if (qobject_cast<QGroupBox*>(w) || (qobject_cast<QLabel*>(w) && !static_cast<QLabel*>(w)->buddy())) {
          std::string plain;
          for (size_t k = 0; k < want.size(); ++k) {
            if (want[k] == '&' && k + 1 < want.size()) ++k;
            else if (want[k] == '&') continue;
            plain += want[k];
          }
          want = plain;
        }
        if (shown != want) out.push_back(c->Name + ": caption \"" + shown + "\" instead of \"" + want + "\"");
      }
      if (auto* w2 = dynamic_cast<ui::TWinControl*>(c)) walk(*w2);
    }
  };
  walk(form);
  return out;
}

}  // namespace testkit
