// The host's certificate window on screen: every field shows its caption,
// the orders grid its titles, and the window holds everything it shows.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QTableView>

#include <functional>
#include <map>
#include <memory>

#include "platform/host/CertificadoInspecao.h"
#include "platform/qt/FrontEnd.h"
#include "platform/ui/Application.h"
#include "testkit/QtScreen.h"

namespace {

// Walks the control tree depth first, calling f on a control before its children; the parent
// passed in is not itself visited.
template <class F>
void Cada(ui::TWinControl& parent, const F& f) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    f(*parent.Controls(i));
    if (auto* w = dynamic_cast<ui::TWinControl*>(parent.Controls(i))) Cada(*w, f);
  }
}

TEST(CertificadoJanela, EveryFieldHasItsCaptionAndTheWindowHoldsThemAll) {
  testkit::OffscreenApp();
  auto fe = std::make_unique<ui::qt::TQtFrontEnd>();
  // One front end serves both forms in turn, each freed before the next is created.
  for (bool avulsa : {false, true}) {
    ui::TForm* form = avulsa ? static_cast<ui::TForm*>(ui::Create<host::TF_CertificadoInspecaoAvulsa>(ui::Application()))
                             : ui::Create<host::TF_CertificadoInspecao>(ui::Application());
    SCOPED_TRACE(form->Name);
    form->Show();
    // Positions are read only after Sync and a turn of Qt's event loop, so that pending layout
    // events are done.
    fe->Sync();
    QApplication::processEvents();
    QWidget* win = fe->Window(*form);
    std::map<const ui::TControl*, const ui::TLabel*> rotulos;
    // A full pass of its own, because a label may come after its field in the tree.
    Cada(*form, [&](ui::TControl& c) {
      if (auto* l = dynamic_cast<ui::TLabel*>(&c); l && l->FocusControl) rotulos[l->FocusControl] = l;
    });
    int campos = 0;
    Cada(*form, [&](ui::TControl& c) {
      QWidget* w = fe->Widget(c);
      // ASSERT leaves only the lambda, so the walk goes on with the next control.
      ASSERT_TRUE(w) << c.Name;
      // A nested widget's position is relative to its parent: (10, 5) in a panel at (0, 100)
      // becomes (10, 105) in the window.
      const QRect em = QRect(w->mapTo(win, QPoint(0, 0)), w->size());
      EXPECT_TRUE(win->rect().contains(em)) << c.Name << " lies outside the window";
      if (!dynamic_cast<ui::TCustomEdit*>(&c) && !dynamic_cast<ui::TMemo*>(&c)) return;
      ++campos;
      auto it = rotulos.find(&c);
      ASSERT_NE(it, rotulos.end()) << c.Name << " has no label";
      EXPECT_FALSE(it->second->Caption().empty()) << c.Name;
      // right() is x + width - 1: a label at 10, 80 wide, ends at 89, so its field must start at
      // 90 or later.
      EXPECT_LT(fe->Widget(*it->second)->geometry().right(), w->geometry().left()) << c.Name;
    });
    // Keeps the test from passing on a form where the walk found no fields.
    EXPECT_GE(campos, 15);
    if (auto* grade = qobject_cast<QTableView*>(fe->Widget(*form->FindComponent(avulsa ? "Edit1" : "DBGrid2")))) {
      EXPECT_EQ("Pedido", grade->model()->headerData(0, Qt::Horizontal).toString().toStdString());
      EXPECT_EQ("Observação do certificado", grade->model()->headerData(1, Qt::Horizontal).toString().toStdString());
    } else {
      // Having no table view is accepted only for the manual form.
      EXPECT_TRUE(avulsa);
    }
    form->Free();
  }
  ui::Application()->Reset();
  QApplication::processEvents();
}

}  // namespace
