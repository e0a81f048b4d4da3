// The browse grid on screen over 100,000 rows: opening the dataset alone,
// then opening it and showing it in a grid window scrolled to the last row
// (Qt's offscreen platform, every visible cell painted). The grid reads only
// the rows it shows and paints once per show, so the second costs little
// more than the first: "grid_over_open" is their ratio, "rows_read" the rows
// the grid read, "paints" how often the table painted in one show.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QTableView>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/Grid.h"
#include "platform/qt/FrontEnd.h"
#include "platform/qt/GridModel.h"

namespace {

constexpr int kRows = 100000;

struct Data {
  std::shared_ptr<db::Connection> session;
  std::shared_ptr<host::SessionHandle> handle;
  std::unique_ptr<db::TDatabase> database;
  Data() {
    db::sqlite::EmbeddedOptions o;
    o.path = ":memory:";
    session = db::sqlite::OpenEmbedded(o);
    std::vector<db::Bind> none;
    session->Execute("CREATE TABLE KORVA.B_NOTA (ID NUMBER(9) PRIMARY KEY, CLIENTE VARCHAR2(40), VALOR NUMBER(15,2))",
                     none);
    session->StartTransaction();
    for (int i = 1; i <= kRows; ++i) {
      std::vector<db::Bind> b(3);
      b[0].name = "A";
      b[0].value = i;
      b[1].name = "B";
      b[1].value = "Cliente " + std::to_string(i % 1000);
      b[2].name = "C";
      b[2].value = (i % 1000) * 1.25;
      session->Execute("INSERT INTO KORVA.B_NOTA VALUES (:A, :B, :C)", b);
      if (i % 10000 == 0) session->ClearStatementLog();
    }
    session->Commit();
    session->ClearStatementLog();
    handle = std::make_shared<host::SessionHandle>();
    handle->connection = session;
    database = std::make_unique<db::TDatabase>("Data_Base");
    database->SetHandle(handle);
  }
};

Data& Shared() {
  static Data data;
  return data;
}

QApplication& App() {
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Counts the paints of the widget it watches.
class Paints : public QObject {
public:
  int count = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++count;
    return false;
  }
};

void Open(db::TQuery& q) {
  q.SetDatabaseName("Data_Base");
  q.SQL.Add("SELECT ID, CLIENTE, VALOR FROM KORVA.B_NOTA ORDER BY ID");
  q.Open();
}

// Each iteration opens the dataset alone, then opens it again and shows it in
// the grid window scrolled to the end; the counters are their mean times and
// the ratio.
void BM_GridOverOpenRatio(benchmark::State& state) {
  Shared();
  App();
  ui::qt::TQtFrontEnd fe;
  double open = 0, grid = 0;
  int n = 0;
  size_t rowsRead = 0;
  int paints = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    {
      db::TQuery q;
      Open(q);
      benchmark::DoNotOptimize(q.RecordCount());
    }
    auto t1 = std::chrono::steady_clock::now();
    {
      db::TQuery q;
      Open(q);
      db::TDataSource ds(&q);
      auto* f = ui::Create<ui::TForm>(ui::Application());
      f->Width = 800;
      f->Height = 600;
      auto* g = new ui::TDBGrid(f);
      g->SetParent(f);
      g->Align = ui::TAlign::alClient;
      g->SetDataSource(&ds);
      Paints counter;
      fe.Window(*f);
      qobject_cast<QTableView*>(fe.Widget(*g))->viewport()->installEventFilter(&counter);
      f->Show();
      fe.Sync();
      qobject_cast<QTableView*>(fe.Widget(*g))->scrollToBottom();
      q.Last();
      fe.Sync();
      benchmark::DoNotOptimize(fe.Grab(*f));
      rowsRead = static_cast<ui::qt::GridModel*>(qobject_cast<QTableView*>(fe.Widget(*g))->model())->RowsRead();
      paints = counter.count;
      qobject_cast<QTableView*>(fe.Widget(*g))->viewport()->removeEventFilter(&counter);
      g->SetDataSource(nullptr);
      f->Free();
      QApplication::processEvents();
    }
    auto t2 = std::chrono::steady_clock::now();
    open += std::chrono::duration<double>(t1 - t0).count();
    grid += std::chrono::duration<double>(t2 - t1).count();
    ++n;
  }
  state.counters["open_ms"] = n ? open / n * 1000 : 0;
  state.counters["grid_ms"] = n ? grid / n * 1000 : 0;
  state.counters["grid_over_open"] = open > 0 ? grid / open : 0;
  state.counters["rows_read"] = static_cast<double>(rowsRead);
  state.counters["paints"] = paints;
}
BENCHMARK(BM_GridOverOpenRatio)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
