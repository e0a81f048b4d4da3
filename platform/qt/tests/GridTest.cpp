// Grids on screen: the widget reads only the rows it shows, a dataset's rows
// are read in place (no cursor move, no scroll events), clicks move the
// model's current record, titles reach the model, check columns toggle, and
// the report viewer draws its page.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <memory>

#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/report/Viewer.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataAware.h"
#include "platform/ui/Grid.h"
#include "platform/qt/FrontEnd.h"
#include "platform/qt/GridModel.h"
#include "testkit/DbFixture.h"
#include "testkit/QtScreen.h"

using namespace ui;
using ui::qt::GridModel;
using ui::qt::TQtFrontEnd;

namespace {

class GridScreenTest : public ::testing::Test {
protected:
  void SetUp() override {
    testkit::OffscreenApp();
    fe = std::make_unique<TQtFrontEnd>();
    f = Create<TForm>(Application());
    f->Name = "F_Grade";
    f->SetCaption("Grade");
    f->Width = 500;
    f->Height = 300;
  }
  void TearDown() override {
    Application()->Reset();
    QApplication::processEvents();
    fe.reset();
  }
  template <class G>
  G* NewGrid(const std::string& name) {
    auto* g = new G(f);
    g->Name = name;
    g->SetParent(f);
    g->Align = TAlign::alClient;
    return g;
  }
  QTableView* Table(TControl& grid) { return qobject_cast<QTableView*>(fe->Widget(grid)); }
  GridModel* Model(TControl& grid) { return dynamic_cast<GridModel*>(Table(grid)->model()); }
  void ShowAndPaint() {
    f->Show();
    fe->Sync();
    QApplication::processEvents();
    fe->Grab(*f);  // paints every visible cell
  }
  std::string Cell(TControl& grid, int row, int column) {
    return Table(grid)->model()->index(row, column).data().toString().toStdString();
  }
  std::unique_ptr<TQtFrontEnd> fe;
  TForm* f = nullptr;
};

}  // namespace

TEST_F(GridScreenTest, AGridOverADatasetShowsItsRowsReadingOnlyThoseOnScreen) {
  testkit::DbFixture fx({.schemas = {"KORVA"}});
  fx.Exec("CREATE TABLE KORVA.CORTE (ID NUMBER(9) PRIMARY KEY, NOME VARCHAR2(30), PRECO NUMBER(12,2))");
  std::vector<testkit::Row> rows;
  for (int i = 1; i <= 3000; ++i)
    rows.push_back({{"ID", i}, {"NOME", "Corte " + std::to_string(i)}, {"PRECO", i * 1.5}});
  fx.Seed("KORVA.CORTE", rows);
  db::TQuery q;
  q.Name = "Q_Corte";
  q.SetDatabaseName("Data_Base");
  q.SQL.Add("SELECT ID, NOME, PRECO FROM KORVA.CORTE ORDER BY ID");
  q.CachedUpdates = true;
  q.Open();
  db::TDataSource ds(&q);
  auto* grid = NewGrid<TDBGrid>("Grade");
  grid->SetDataSource(&ds);
  grid->AddColumn("ID", "Código", 60);
  grid->AddColumn("NOME", "Nome", 160);
  std::string titulo;
  grid->OnTitleClick = [&](TColumn& c) { titulo = c.FieldName; };
  int scrolls = 0;
  q.AfterScroll = [&](db::TDataSet&) { ++scrolls; };

  ShowAndPaint();
  QTableView* t = Table(*grid);
  EXPECT_EQ(3000, t->model()->rowCount());
  EXPECT_EQ("Código", t->model()->headerData(0, Qt::Horizontal).toString().toStdString());
  EXPECT_EQ(160, t->horizontalHeader()->sectionSize(1));
  EXPECT_EQ("Corte 1", Cell(*grid, 0, 1));
  EXPECT_LT(Model(*grid)->RowsRead(), 40u);
  EXPECT_EQ(0, scrolls);  // drawing never moved the cursor
  EXPECT_EQ(1, q.RecNo());

  // The model moves to the end: the widget follows and reads only the end.
  Model(*grid)->ResetRowsRead();
  q.Last();
  QApplication::processEvents();
  fe->Grab(*f);
  EXPECT_EQ(2999, t->currentIndex().row());
  EXPECT_EQ("Corte 3000", Cell(*grid, 2999, 1));
  EXPECT_LT(Model(*grid)->RowsRead(), 40u);
  EXPECT_TRUE(q.Eof());  // still as Last left it after drawing

  // A click on a row moves the dataset; a title click reaches the model.
  const QModelIndex ix = t->model()->index(2995, 1);
  QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(ix).center());
  EXPECT_EQ(2996, q.RecNo());
  EXPECT_EQ(1, grid->SelectedIndex());
  EXPECT_EQ(f->ActiveControl(), grid);
  QTest::mouseClick(t->horizontalHeader()->viewport(), Qt::LeftButton, {},
                    QPoint(t->horizontalHeader()->sectionViewportPosition(0) + 5, 5));
  EXPECT_EQ("ID", titulo);

  // Rows posted by the model appear; an edited row shows its edit buffer.
  q.Edit();
  q.FieldByName("NOME").SetAsString("Picanha");
  QApplication::processEvents();
  EXPECT_EQ("Picanha", Cell(*grid, 2995, 1));
  EXPECT_EQ("Corte 2995", Cell(*grid, 2994, 1));
  q.Cancel();
  grid->SetDataSource(nullptr);
}

TEST_F(GridScreenTest, ATableViewShowsItsOrderAndTogglesItsCheckColumn) {
  TMemoryGridData data({"SEL", "NOME"});
  for (const char* n : {"Bruno", "Ana", "Carla"}) data.AddRow({0, n});
  auto* grid = NewGrid<TcxGrid>("cxGrid1");
  auto* view = Create<TcxGridDBTableView>(f);
  view->Name = "cxGrid1DBTableView1";
  view->SetData(&data);
  TcxGridColumn* sel = view->CreateColumn("ColSel", "SEL", "");
  sel->IsCheck = true;
  TcxGridColumn* nome = view->CreateColumn("ColNome", "NOME", "Nome");
  grid->ActiveView = view;
  int marcados = 0;
  view->OnCheckChanged = [&](TObject*) { ++marcados; };
  ShowAndPaint();
  EXPECT_EQ("Bruno", Cell(*grid, 0, 1));
  // The check column has no title: not its field's name cut to the box.
  EXPECT_EQ("", Table(*grid)->model()->headerData(0, Qt::Horizontal).toString().toStdString());

  nome->SetSortOrder(TcxSortOrder::soAscending);
  QApplication::processEvents();
  EXPECT_EQ("Ana", Cell(*grid, 0, 1));
  EXPECT_EQ("Carla", Cell(*grid, 2, 1));

  QTableView* t = Table(*grid);
  QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(2, 0)).center());
  EXPECT_EQ(1, marcados);
  EXPECT_EQ(core::Variant(1), data.Value(2, "SEL"));  // Carla, the third row of the view
  EXPECT_EQ(Qt::Checked, t->model()->index(2, 0).data(Qt::CheckStateRole).toInt());
  EXPECT_EQ(2, view->FocusedRowIndex());
  view->SetData(nullptr);
}

TEST_F(GridScreenTest, TheViewerDrawsItsPageAndScrollsInTheModel) {
  auto* r = Create<report::TReport>(Application());
  r->AddBand(report::TBandType::btTitle, "Titulo", 900)->Add<report::TRLabel>("L")->Caption = "Relação";
  auto* viewer = new report::TppViewer(f);
  viewer->Name = "ppViewer1";
  viewer->SetParent(f);
  viewer->Align = TAlign::alClient;
  viewer->SetReport(r);
  ShowAndPaint();
  QWidget* w = fe->Widget(*viewer);
  EXPECT_EQ(w->width(), viewer->Width);  // the model's visible area follows the widget
  QImage page = w->grab().toImage();
  int dark = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (qGray(page.pixel(x, y)) < 180) ++dark;
  EXPECT_GT(dark, 20);  // the title's text is drawn

  QWheelEvent down(QPointF(10, 10), w->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &down);
  EXPECT_GT(viewer->ScrollTop(), 0);
  viewer->SetReport(nullptr);
}

// Columns are as wide as their titles and the widest value of the first
// rows, whatever width the design left them: a date, a number or a title
// is never cut.
TEST_F(GridScreenTest, EachCellShowsItsTextInItsOwnColourWithinItsBounds) {
  TMemoryGridData data({"SEL", "NOME"});
  data.AddRow({0, "Ana"});
  data.AddRow({1, "Bruno"});
  auto* grid = NewGrid<TcxGrid>("cxGrid1");
  auto* view = Create<TcxGridDBTableView>(f);
  view->SetData(&data);
  view->CreateColumn("ColSel", "SEL", "")->IsCheck = true;
  view->CreateColumn("ColNome", "NOME", "Nome");
  grid->ActiveView = view;
  ShowAndPaint();
  QTableView* t = Table(*grid);
  const QImage img = t->viewport()->grab().toImage();
  const QColor base = t->palette().color(QPalette::Base), text = t->palette().color(QPalette::Text);
  // Ink of the text colour inside a cell's bounds, and nothing of it in the
  // empty strip right of the last column.
  auto ink = [&](const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (QColor c = img.pixelColor(x, y); c != base && qAbs(c.lightness() - text.lightness()) < 90) ++n;
    return n;
  };
  const QRect second = t->visualRect(t->model()->index(1, 1));
  EXPECT_GT(ink(second.adjusted(1, 1, -1, -1)), 0) << "Bruno not painted";
  const int right = second.right() + 2;
  EXPECT_EQ(0, ink(QRect(right, 0, img.width() - right, t->visualRect(t->model()->index(1, 1)).bottom())));
  // The check column's box, painted by the style.
  EXPECT_GT(ink(t->visualRect(t->model()->index(1, 0)).adjusted(1, 1, -1, -1)), 0);
  view->SetData(nullptr);
}

TEST_F(GridScreenTest, ColumnsFitTheirTitlesAndTheirFirstValues) {
  testkit::DbFixture fx({.schemas = {"KORVA"}});
  fx.Exec("CREATE TABLE KORVA.NOTA (NOTA NUMBER(9), EMISSAO DATE, VALOR NUMBER(15,2))");
  fx.Exec("INSERT INTO KORVA.NOTA VALUES (1001, DATE '2026-12-19', 1500.5)");
  fx.Exec("INSERT INTO KORVA.NOTA VALUES (1002, DATE '2026-12-20', 1234567.89)");
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL.Add("SELECT NOTA, EMISSAO, VALOR FROM KORVA.NOTA ORDER BY NOTA");
  q.Open();
  q.FieldByName("VALOR").DisplayFormat = "##,###,##0.00";
  db::TDataSource ds(&q);
  auto* grid = NewGrid<TDBGrid>("Grade");
  grid->SetDataSource(&ds);
  grid->AddColumn("NOTA", "Documento", 30);
  grid->AddColumn("EMISSAO", "Emissão", 40);
  grid->AddColumn("VALOR", "Valor Total", 20);
  grid->AddColumn("NOTA", "Larga", 200);  // a designed width that is wide enough stays
  ShowAndPaint();
  QTableView* t = Table(*grid);
  const QFontMetrics title(t->horizontalHeader()->font()), cell(t->font());
  for (int c = 0; c < 3; ++c) {
    const QString caption = t->model()->headerData(c, Qt::Horizontal).toString();
    SCOPED_TRACE(caption.toStdString());
    EXPECT_GE(t->horizontalHeader()->sectionSize(c), title.horizontalAdvance(caption) + 8);
    for (int r = 0; r < 2; ++r)
      EXPECT_GE(t->horizontalHeader()->sectionSize(c), cell.horizontalAdvance(t->model()->index(r, c).data().toString()) + 6);
  }
  EXPECT_EQ("1.234.567,89", Cell(*grid, 1, 2));
  EXPECT_EQ(200, t->horizontalHeader()->sectionSize(3));
}
