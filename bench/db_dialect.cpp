// The dataset layer and the Oracle dialect against plain SQLite on the same
// data: a repeated single-row lookup by parameter, a three-table join over
// 100,000 rows, a "(+)" outer join over them, an anonymous block that
// updates the items of one customer's orders in a cursor loop, and opening a
// 100,000-row dataset (time, and heap bytes held per row while it is open).
//
// Three levels per case: Plain (sqlite3 API, prepared once), Connection (the
// embedded backend's Execute: dialect, caching, value conversion) and TQuery
// (the dataset on top: parameters, fields, records).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/db/Query.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"

// Heap accounting for the peak: every operator new of the process (the
// libraries' too) passes here.
namespace heap {
std::atomic<size_t> current{0}, peak{0};
void Add(void* p) {
  if (!p) return;
  size_t now = current += malloc_usable_size(p);
  size_t seen = peak.load();
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
}
void Sub(void* p) {
  if (p) current -= malloc_usable_size(p);
}
}  // namespace heap

void* operator new(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  heap::Add(p);
  return p;
}
void operator delete(void* p) noexcept {
  heap::Sub(p);
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  heap::Sub(p);
  std::free(p);
}

namespace {

constexpr int kClientes = 1000;
constexpr int kPedidos = 100000;

struct Data {
  sqlite3* plain = nullptr;
  std::shared_ptr<db::Connection> session;
  std::shared_ptr<host::SessionHandle> handle;
  std::unique_ptr<db::TDatabase> database;

  Data() {
    if (sqlite3_open(":memory:", &plain) != SQLITE_OK) throw std::runtime_error("sqlite3_open");
    Plain("CREATE TABLE B_CLIENTE (ID INTEGER PRIMARY KEY, NOME TEXT, UF TEXT)");
    // The dialect's tables keep NUMBER keys in an index beside the rowid; this
    // copy has the same shape, to tell that cost from the layer's own.
    Plain("CREATE TABLE B_CLIENTE_NUM (ID NUMERIC PRIMARY KEY, NOME TEXT, UF TEXT)");
    Plain("CREATE TABLE B_PEDIDO (ID INTEGER PRIMARY KEY, CLIENTE_ID INTEGER, VALOR REAL)");
    Plain("CREATE TABLE B_ITEM (ID INTEGER PRIMARY KEY, PEDIDO_ID INTEGER, QTD REAL)");
    Plain("CREATE INDEX B_ITEM_PEDIDO ON B_ITEM (PEDIDO_ID)");
    Plain("CREATE INDEX B_PEDIDO_CLIENTE ON B_PEDIDO (CLIENTE_ID)");

    db::sqlite::EmbeddedOptions o;
    o.path = ":memory:";
    session = db::sqlite::OpenEmbedded(o);
    Oracle("CREATE TABLE KORVA.B_CLIENTE (ID NUMBER(9) PRIMARY KEY, NOME VARCHAR2(40), UF VARCHAR2(2))");
    Oracle("CREATE TABLE KORVA.B_PEDIDO (ID NUMBER(9) PRIMARY KEY, CLIENTE_ID NUMBER(9), VALOR NUMBER(15,2))");
    Oracle("CREATE TABLE KORVA.B_ITEM (ID NUMBER(9) PRIMARY KEY, PEDIDO_ID NUMBER(9), QTD NUMBER(15,3))");
    Oracle("CREATE INDEX KORVA.B_ITEM_PEDIDO ON KORVA.B_ITEM (PEDIDO_ID)");
    Oracle("CREATE INDEX KORVA.B_PEDIDO_CLIENTE ON KORVA.B_PEDIDO (CLIENTE_ID)");

    Plain("BEGIN");
    session->StartTransaction();
    for (int i = 1; i <= kClientes; ++i) {
      std::string nome = "Cliente " + std::to_string(i);
      std::string uf = i % 2 ? "SP" : "MG";
      PlainInsert("INSERT INTO B_CLIENTE VALUES (?, ?, ?)", i, nome, 0, uf);
      PlainInsert("INSERT INTO B_CLIENTE_NUM VALUES (?, ?, ?)", i, nome, 0, uf);
      Insert("INSERT INTO KORVA.B_CLIENTE VALUES (:A, :B, :C)", i, nome, 0, uf);
    }
    for (int i = 1; i <= kPedidos; ++i) {
      double valor = (i % 1000) * 1.25;
      PlainInsert("INSERT INTO B_PEDIDO VALUES (?, ?, ?)", i, {}, 1 + i % kClientes, {}, valor);
      Insert("INSERT INTO KORVA.B_PEDIDO VALUES (:A, :B, :C)", i, {}, 1 + i % kClientes, {}, valor);
      PlainInsert("INSERT INTO B_ITEM VALUES (?, ?, ?)", i, {}, i, {}, 2.5);
      Insert("INSERT INTO KORVA.B_ITEM VALUES (:A, :B, :C)", i, {}, i, {}, 2.5);
    }
    Plain("COMMIT");
    session->Commit();
    session->ClearStatementLog();

    handle = std::make_shared<host::SessionHandle>();
    handle->connection = session;
    database = std::make_unique<db::TDatabase>("Data_Base");
    database->SetHandle(handle);
  }

  void Plain(const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(plain, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
      std::string m = msg ? msg : "?";
      sqlite3_free(msg);
      throw std::runtime_error(m);
    }
  }
  void Oracle(const std::string& sql) { session->Execute(sql); }
  // Rows of (int, text or number, text) shapes, bound by position.
  void PlainInsert(const char* sql, int a, const std::string& b, int bi, const std::string& c, double cd = 0) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(plain, sql, -1, &st, nullptr);
    sqlite3_bind_int(st, 1, a);
    if (!b.empty()) sqlite3_bind_text(st, 2, b.c_str(), -1, SQLITE_TRANSIENT);
    else sqlite3_bind_int(st, 2, bi);
    if (!c.empty()) sqlite3_bind_text(st, 3, c.c_str(), -1, SQLITE_TRANSIENT);
    else sqlite3_bind_double(st, 3, cd);
    sqlite3_step(st);
    sqlite3_finalize(st);
  }
  void Insert(const char* sql, int a, const std::string& b, int bi, const std::string& c, double cd = 0) {
    std::vector<db::Bind> binds(3);
    binds[0].name = "A";
    binds[0].value = a;
    binds[1].name = "B";
    binds[1].value = b.empty() ? core::Variant(bi) : core::Variant(b);
    binds[2].name = "C";
    binds[2].value = c.empty() ? core::Variant(cd) : core::Variant(c);
    session->Execute(sql, binds);
    if (a % 10000 == 0) session->ClearStatementLog();
  }
};

Data& Shared() {
  static Data data;
  return data;
}

const char* kJoinPlain =
    "SELECT C.NOME, C.UF, P.ID, P.VALOR, I.QTD FROM B_CLIENTE C, B_PEDIDO P, B_ITEM I "
    "WHERE P.CLIENTE_ID = C.ID AND I.PEDIDO_ID = P.ID";
const char* kJoinOracle =
    "SELECT C.NOME, C.UF, P.ID, P.VALOR, I.QTD FROM KORVA.B_CLIENTE C, KORVA.B_PEDIDO P, KORVA.B_ITEM I "
    "WHERE P.CLIENTE_ID = C.ID AND I.PEDIDO_ID = P.ID";

// --- single-row lookup --------------------------------------------------------------------

void BM_Lookup_Plain(benchmark::State& state) {
  Data& d = Shared();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(d.plain, "SELECT NOME, UF FROM B_CLIENTE WHERE ID = ?", -1, &st, nullptr);
  int k = 0;
  for (auto _ : state) {
    sqlite3_reset(st);
    sqlite3_bind_int(st, 1, 1 + (k++ % kClientes));
    if (sqlite3_step(st) == SQLITE_ROW) {
      std::string nome(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      benchmark::DoNotOptimize(nome);
    }
  }
  sqlite3_finalize(st);
}
BENCHMARK(BM_Lookup_Plain)->Iterations(10000);

void BM_Lookup_PlainNumericKey(benchmark::State& state) {
  Data& d = Shared();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(d.plain, "SELECT NOME, UF FROM B_CLIENTE_NUM WHERE ID = ?", -1, &st, nullptr);
  int k = 0;
  for (auto _ : state) {
    sqlite3_reset(st);
    sqlite3_bind_int(st, 1, 1 + (k++ % kClientes));
    if (sqlite3_step(st) == SQLITE_ROW) {
      std::string nome(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      benchmark::DoNotOptimize(nome);
    }
  }
  sqlite3_finalize(st);
}
BENCHMARK(BM_Lookup_PlainNumericKey)->Iterations(10000);

void BM_Lookup_Connection(benchmark::State& state) {
  Data& d = Shared();
  std::vector<db::Bind> binds(1);
  binds[0].name = "id";
  binds[0].type = db::TFieldType::ftInteger;
  int k = 0;
  for (auto _ : state) {
    binds[0].value = 1 + (k++ % kClientes);
    db::StatementResult r = d.session->Execute("select nome, uf from korva.b_cliente where id = :id", binds);
    std::string nome = r.rows[0][0].AsString();
    benchmark::DoNotOptimize(nome);
    if (k % 1000 == 0) d.session->ClearStatementLog();
  }
}
BENCHMARK(BM_Lookup_Connection)->Iterations(10000);

void BM_Lookup_TQuery(benchmark::State& state) {
  Data& d = Shared();
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL.Add("select nome, uf from korva.b_cliente where id = :id");
  int k = 0;
  for (auto _ : state) {
    q.Close();
    q.ParamByName("id").SetAsInteger(1 + (k++ % kClientes));
    q.Open();
    std::string nome = q.FieldByName("NOME").AsString();
    benchmark::DoNotOptimize(nome);
    if (k % 1000 == 0) d.session->ClearStatementLog();
  }
}
BENCHMARK(BM_Lookup_TQuery)->Iterations(10000);

// --- three-table join ---------------------------------------------------------------------------

void BM_Join_Plain(benchmark::State& state) {
  Data& d = Shared();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(d.plain, kJoinPlain, -1, &st, nullptr);
  for (auto _ : state) {
    sqlite3_reset(st);
    double sum = 0;
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      sum += sqlite3_column_double(st, 3) * sqlite3_column_double(st, 4);
      ++rows;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["rows"] = rows;
  }
  sqlite3_finalize(st);
}
BENCHMARK(BM_Join_Plain)->Unit(benchmark::kMillisecond);

void BM_Join_Connection(benchmark::State& state) {
  Data& d = Shared();
  for (auto _ : state) {
    db::StatementResult r = d.session->Execute(kJoinOracle);
    double sum = 0;
    for (const auto& row : r.rows) sum += row[3].AsFloat() * row[4].AsFloat();
    benchmark::DoNotOptimize(sum);
    state.counters["rows"] = static_cast<double>(r.rows.size());
    d.session->ClearStatementLog();
  }
}
BENCHMARK(BM_Join_Connection)->Unit(benchmark::kMillisecond);

void BM_Join_TQuery(benchmark::State& state) {
  Data& d = Shared();
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL.Add(kJoinOracle);
  for (auto _ : state) {
    q.Close();
    q.Open();
    double sum = 0;
    db::TField& valor = q.FieldByName("VALOR");
    db::TField& qtd = q.FieldByName("QTD");
    for (; !q.Eof(); q.Next()) sum += valor.AsFloat() * qtd.AsFloat();
    benchmark::DoNotOptimize(sum);
    state.counters["rows"] = q.RecordCount();
    d.session->ClearStatementLog();
  }
}
BENCHMARK(BM_Join_TQuery)->Unit(benchmark::kMillisecond);

// --- outer join ("(+)" against a hand-written LEFT JOIN) ----------------------------------------

void BM_OuterJoin_Plain(benchmark::State& state) {
  Data& d = Shared();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(d.plain,
                     "SELECT P.ID, P.VALOR, I.QTD FROM B_PEDIDO P LEFT JOIN B_ITEM I ON I.PEDIDO_ID = P.ID "
                     "AND I.QTD > 1",
                     -1, &st, nullptr);
  for (auto _ : state) {
    sqlite3_reset(st);
    double sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) sum += sqlite3_column_double(st, 1) * sqlite3_column_double(st, 2);
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(st);
}
BENCHMARK(BM_OuterJoin_Plain)->Unit(benchmark::kMillisecond);

void BM_OuterJoin_Connection(benchmark::State& state) {
  Data& d = Shared();
  for (auto _ : state) {
    db::StatementResult r = d.session->Execute(
        "SELECT P.ID, P.VALOR, I.QTD FROM KORVA.B_PEDIDO P, KORVA.B_ITEM I "
        "WHERE I.PEDIDO_ID(+) = P.ID AND I.QTD(+) > 1");
    double sum = 0;
    for (const auto& row : r.rows) sum += row[1].AsFloat() * (row[2].IsNull() ? 0 : row[2].AsFloat());
    benchmark::DoNotOptimize(sum);
    d.session->ClearStatementLog();
  }
}
BENCHMARK(BM_OuterJoin_Connection)->Unit(benchmark::kMillisecond);

// --- anonymous block: a cursor loop updating 100 rows -----------------------------------------------

void BM_BlockLoop_Plain(benchmark::State& state) {
  Data& d = Shared();
  sqlite3_stmt* sel = nullptr;
  sqlite3_stmt* upd = nullptr;
  sqlite3_prepare_v2(d.plain, "SELECT ID FROM B_PEDIDO WHERE CLIENTE_ID = ?", -1, &sel, nullptr);
  sqlite3_prepare_v2(d.plain, "UPDATE B_ITEM SET QTD = ? WHERE PEDIDO_ID = ?", -1, &upd, nullptr);
  int k = 0;
  for (auto _ : state) {
    d.Plain("SAVEPOINT B");
    sqlite3_reset(sel);
    sqlite3_bind_int(sel, 1, 1 + (k++ % kClientes));
    while (sqlite3_step(sel) == SQLITE_ROW) {
      sqlite3_reset(upd);
      sqlite3_bind_double(upd, 1, 3.5);
      sqlite3_bind_int(upd, 2, sqlite3_column_int(sel, 0));
      sqlite3_step(upd);
    }
    d.Plain("RELEASE B");
  }
  sqlite3_finalize(sel);
  sqlite3_finalize(upd);
}
BENCHMARK(BM_BlockLoop_Plain)->Unit(benchmark::kMicrosecond);

void BM_BlockLoop_Connection(benchmark::State& state) {
  Data& d = Shared();
  std::vector<db::Bind> binds(2);
  binds[0].name = "C";
  binds[1].name = "Q";
  binds[1].value = 3.5;
  int k = 0;
  for (auto _ : state) {
    binds[0].value = 1 + (k++ % kClientes);
    d.session->Execute(
        "BEGIN FOR R IN (SELECT ID FROM KORVA.B_PEDIDO WHERE CLIENTE_ID = :C) LOOP "
        "UPDATE KORVA.B_ITEM SET QTD = :Q WHERE PEDIDO_ID = R.ID; END LOOP; END;",
        binds);
    if (k % 1000 == 0) d.session->ClearStatementLog();
  }
}
BENCHMARK(BM_BlockLoop_Connection)->Unit(benchmark::kMicrosecond);

// --- opening a 100,000-row dataset ------------------------------------------------------------------

void BM_Open100k_Plain(benchmark::State& state) {
  Data& d = Shared();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(d.plain, "SELECT ID, CLIENTE_ID, VALOR FROM B_PEDIDO", -1, &st, nullptr);
  for (auto _ : state) {
    sqlite3_reset(st);
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_double(st, 2));
      ++rows;
    }
    state.counters["rows"] = rows;
  }
  sqlite3_finalize(st);
}
BENCHMARK(BM_Open100k_Plain)->Unit(benchmark::kMillisecond);

void BM_Open100k_TQuery(benchmark::State& state) {
  Data& d = Shared();
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL.Add("select id, cliente_id, valor from korva.b_pedido");
  double heldPerRow = 0, peakPerRow = 0;
  for (auto _ : state) {
    q.Close();
    size_t before = heap::current.load();
    heap::peak = before;
    q.Open();
    size_t held = heap::current.load() - before;
    size_t peak = heap::peak.load() - before;
    heldPerRow = static_cast<double>(held) / q.RecordCount();
    peakPerRow = static_cast<double>(peak) / q.RecordCount();
    state.counters["rows"] = q.RecordCount();
    d.session->ClearStatementLog();
  }
  state.counters["held_bytes_per_row"] = heldPerRow;
  state.counters["peak_bytes_per_row"] = peakPerRow;
}
BENCHMARK(BM_Open100k_TQuery)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
