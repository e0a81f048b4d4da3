// The dataset layer and the Oracle dialect against plain SQLite doing the
// same work on the same data, shape by shape: a repeated single-row lookup
// by key, the same by an indexed text column, a three-table join over
// 100,000 rows, a "(+)" outer join over them, an anonymous block that
// updates the items of one customer's orders in a cursor loop, opening a
// 100,000-row dataset (time, and heap bytes held per row while it is open
// against the bytes of the row's own values), an UPDATE by key and an
// INSERT of 10,000 rows in one transaction.
//
// Levels per shape: Plain (the sqlite3 API as well as it can be used:
// every statement prepared once, stepped, every value read by its type),
// Connection (the embedded backend's Execute: dialect, caching, value
// conversion) and TQuery (the dataset on top: parameters, fields, records).
// Each level other than Plain reports "ratio": its CPU time per operation
// over the Plain one of its shape in the same run (run the whole file, or a
// filter that keeps the shape's Plain case, for the ratio to appear). On a
// shared machine run it pinned and repeated, reading the median ratios:
//   taskset -c 3 bench_db_dialect --benchmark_repetitions=5
//     --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"
#include "platform/host/SessionHandle.h"

// Heap accounting: every operator new of the process (the libraries' too)
// passes here. Each block carries its size in a header, counted as what
// glibc's malloc would use for the request without it; the benchmarks run on
// one thread.
namespace heap {
size_t current = 0, peak = 0;
constexpr size_t kHeader = 16;
size_t Usable(size_t n) {
  size_t chunk = (n + 8 + 15) & ~size_t{15};
  return (chunk < 32 ? 32 : chunk) - 8;
}
}  // namespace heap

void* operator new(size_t n) {
  char* p = static_cast<char*>(std::malloc(n + heap::kHeader));
  if (!p) throw std::bad_alloc();
  size_t used = heap::Usable(n);
  *reinterpret_cast<size_t*>(p) = used;
  heap::current += used;
  if (heap::current > heap::peak) heap::peak = heap::current;
  return p + heap::kHeader;
}
// std::free on what operator new took from std::malloc is the matching pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
  if (!p) return;
  // By address: the compiler cannot see the header before a container's array.
  char* block = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(p) - heap::kHeader);
  heap::current -= *reinterpret_cast<size_t*>(block);
  std::free(block);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

constexpr int kClientes = 1000;
constexpr int kPedidos = 100000;
constexpr int kMovimentos = 10000;

// --- ratio counters -------------------------------------------------------------------------

// CPU time of the running thread: the machine is shared, and another
// process's load should move wall time, not the comparison.
double CpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// Times the measured part of one benchmark run, pausing where the
// benchmark pauses.
class Timer {
public:
  explicit Timer(benchmark::State& state) : state_(state) {}
  void Pause() {
    spent_ += CpuNs() - since_;
    state_.PauseTiming();
  }
  void Resume() {
    state_.ResumeTiming();
    since_ = CpuNs();
  }
  void Start() { since_ = CpuNs(); }
  double NsPerOp() {
    spent_ += CpuNs() - since_;
    return spent_ / static_cast<double>(state_.iterations());
  }

private:
  benchmark::State& state_;
  double since_ = 0;
  double spent_ = 0;
};

// The Plain times per operation of each shape: the runs with the most
// iterations (the measured ones, not the library's trial runs to size
// them), one per repetition.
struct PlainRuns {
  int64_t iterations = 0;
  std::vector<double> ns;
};
std::map<std::string, PlainRuns>& PlainNs() {
  static std::map<std::string, PlainRuns> m;
  return m;
}

void Plain(benchmark::State& state, const std::string& shape, Timer& t) {
  double ns = t.NsPerOp();
  PlainRuns& runs = PlainNs()[shape];
  const int64_t n = static_cast<int64_t>(state.iterations());
  if (n > runs.iterations) {
    runs.iterations = n;
    runs.ns.clear();
  }
  if (n == runs.iterations) runs.ns.push_back(ns);
  state.counters["cpu_ns_per_op"] = ns;
}

// Against the median of the shape's Plain runs: with --benchmark_repetitions
// the machine's noise moves both sides less than one run against one.
void Layer(benchmark::State& state, const std::string& shape, Timer& t) {
  double ns = t.NsPerOp();
  state.counters["cpu_ns_per_op"] = ns;
  auto it = PlainNs().find(shape);
  if (it == PlainNs().end() || it->second.ns.empty()) return;
  std::vector<double> v = it->second.ns;
  std::sort(v.begin(), v.end());
  double plain = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  if (plain > 0) state.counters["ratio"] = ns / plain;
}

// --- the data -------------------------------------------------------------------------------

struct Data {
  sqlite3* plain = nullptr;
  std::shared_ptr<db::Connection> session;
  std::shared_ptr<host::SessionHandle> handle;
  std::unique_ptr<db::TDatabase> database;

  Data() {
    // No mutex, as the embedded backend opens its connections.
    if (sqlite3_open_v2(":memory:", &plain, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
      throw std::runtime_error("sqlite3_open");
    Plain("CREATE TABLE B_CLIENTE (ID INTEGER PRIMARY KEY, NOME TEXT, UF TEXT)");
    Plain("CREATE TABLE B_PEDIDO (ID INTEGER PRIMARY KEY, CLIENTE_ID INTEGER, VALOR REAL)");
    Plain("CREATE TABLE B_ITEM (ID INTEGER PRIMARY KEY, PEDIDO_ID INTEGER, QTD REAL)");
    Plain("CREATE TABLE B_MOV (ID INTEGER PRIMARY KEY, PEDIDO_ID INTEGER, VALOR REAL, OBS TEXT)");
    Plain("CREATE INDEX B_ITEM_PEDIDO ON B_ITEM (PEDIDO_ID)");
    Plain("CREATE INDEX B_PEDIDO_CLIENTE ON B_PEDIDO (CLIENTE_ID)");
    Plain("CREATE INDEX B_CLIENTE_NOME ON B_CLIENTE (NOME)");

    db::sqlite::EmbeddedOptions o;
    o.path = ":memory:";
    session = db::sqlite::OpenEmbedded(o);
    Oracle("CREATE TABLE KORVA.B_CLIENTE (ID NUMBER(9) PRIMARY KEY, NOME VARCHAR2(40), UF VARCHAR2(2))");
    Oracle("CREATE TABLE KORVA.B_PEDIDO (ID NUMBER(9) PRIMARY KEY, CLIENTE_ID NUMBER(9), VALOR NUMBER(15,2))");
    Oracle("CREATE TABLE KORVA.B_ITEM (ID NUMBER(9) PRIMARY KEY, PEDIDO_ID NUMBER(9), QTD NUMBER(15,3))");
    Oracle("CREATE TABLE KORVA.B_MOV (ID NUMBER(9) PRIMARY KEY, PEDIDO_ID NUMBER(9), VALOR NUMBER(15,2), "
           "OBS VARCHAR2(40))");
    Oracle("CREATE INDEX KORVA.B_ITEM_PEDIDO ON KORVA.B_ITEM (PEDIDO_ID)");
    Oracle("CREATE INDEX KORVA.B_PEDIDO_CLIENTE ON KORVA.B_PEDIDO (CLIENTE_ID)");
    Oracle("CREATE INDEX KORVA.B_CLIENTE_NOME ON KORVA.B_CLIENTE (NOME)");

    Plain("BEGIN");
    session->StartTransaction();
    for (int i = 1; i <= kClientes; ++i) {
      std::string nome = "Cliente " + std::to_string(i);
      std::string uf = i % 2 ? "SP" : "MG";
      PlainInsert("INSERT INTO B_CLIENTE VALUES (?, ?, ?)", i, nome, 0, uf);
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
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(plain, sql, -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(plain));
    return st;
  }
  void Oracle(const std::string& sql) { session->Execute(sql); }
  // Rows of (int, text or number, text) shapes, bound by position.
  void PlainInsert(const char* sql, int a, const std::string& b, int bi, const std::string& c, double cd = 0) {
    sqlite3_stmt* st = Prepare(sql);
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

// Reads every column of the current row by its type, as a client keeping the
// row would; the texts as they stand in SQLite's buffer.
double ReadRow(sqlite3_stmt* st) {
  double sum = 0;
  int n = sqlite3_column_count(st);
  for (int i = 0; i < n; ++i) {
    switch (sqlite3_column_type(st, i)) {
      case SQLITE_INTEGER: sum += static_cast<double>(sqlite3_column_int64(st, i)); break;
      case SQLITE_FLOAT: sum += sqlite3_column_double(st, i); break;
      case SQLITE_TEXT:
        benchmark::DoNotOptimize(sqlite3_column_text(st, i));
        sum += sqlite3_column_bytes(st, i);
        break;
      default: break;
    }
  }
  return sum;
}

db::Bind NamedBind(const char* name) {
  db::Bind b;
  b.name = name;
  return b;
}

// --- single-row lookup by key -----------------------------------------------------------------

void BM_Lookup_Plain(benchmark::State& state) {
  Data& d = Shared();
  sqlite3_stmt* st = d.Prepare("SELECT NOME, UF FROM B_CLIENTE WHERE ID = ?");
  int k = 0;
  Timer t(state);
  t.Start();
  for (auto _ : state) {
    sqlite3_reset(st);
    sqlite3_bind_int(st, 1, 1 + (k++ % kClientes));
    if (sqlite3_step(st) == SQLITE_ROW) {
      std::string nome(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                       static_cast<size_t>(sqlite3_column_bytes(st, 0)));
      benchmark::DoNotOptimize(nome);
      benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
    }
  }
  Plain(state, "lookup", t);
  sqlite3_finalize(st);
}
BENCHMARK(BM_Lookup_Plain);

void BM_Lookup_Connection(benchmark::State& state) {
  Data& d = Shared();
  std::vector<db::Bind> binds{NamedBind("id")};
  binds[0].type = db::TFieldType::ftInteger;
  int k = 0;
  Timer t(state);
  t.Start();
  for (auto _ : state) {
    binds[0].value = 1 + (k++ % kClientes);
    db::StatementResult r = d.session->Execute("select nome, uf from korva.b_cliente where id = :id", binds);
    std::string nome = r.rows[0][0].AsString();
    benchmark::DoNotOptimize(nome);
  }
  Layer(state, "lookup", t);
  d.session->ClearStatementLog();
}
BENCHMARK(BM_Lookup_Connection);

void BM_Lookup_TQuery(benchmark::State& state) {
  Data& d = Shared();
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL.Add("select nome, uf from korva.b_cliente where id = :id");
  int k = 0;
  Timer t(state);
  t.Start();
  for (auto _ : state) {
    q.Close();
    q.ParamByName("id").SetAsInteger(1 + (k++ % kClientes));
    q.Open();
    std::string nome = q.FieldByName("NOME").AsString();
    benchmark::DoNotOptimize(nome);
  }
  Layer(state, "lookup", t);
  d.session->ClearStatementLog();
}
BENCHMARK(BM_Lookup_TQuery);

// --- single-row lookup by an indexed text column ------------------------------------------------

void BM_LookupText_Plain(benchmark::State& state) {
  Data& d = Shared();
  sqlite3_stmt* st = d.Prepare("SELECT ID, UF FROM B_CLIENTE WHERE NOME = ?");
  std::vector<std::string> nomes;
  for (int i = 1; i <= kClientes; ++i) nomes.push_back("Cliente " + std::to_string(i));
  int k = 0;
  Timer t(state);
  t.Start();
  for (auto _ : state) {
    const std::string& nome = nomes[static_cast<size_t>(k++ % kClientes)];
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, nome.data(), static_cast<int>(nome.size()), SQLITE_STATIC);
    if (sqlite3_step(st) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
      benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
    }
  }
  Plain(state, "lookup_text", t);
  sqlite3_finalize(st);
}
BENCHMARK(BM_LookupText_Plain);

void BM_LookupText_Connection(benchmark::State& state) {
  Data& d = Shared();
  std::vector<std::string> nomes;
  for (int i = 1; i <= kClientes; ++i) nomes.push_back("Cliente " + std::to_string(i));
  std::vector<db::Bind> binds{NamedBind("NOME")};
  int k = 0;
  Timer t(state);
  t.Start();
  for (auto _ : state) {
    binds[0].value = nomes[static_cast<size_t>(k++ % kClientes)];
    db::StatementResult r = d.session->Execute("SELECT ID, UF FROM KORVA.B_CLIENTE WHERE NOME = :NOME", binds);
    benchmark::DoNotOptimize(r.rows[0][0].AsInt64());
  }
  Layer(state, "lookup_text", t);
  d.session->ClearStatementLog();
}
BENCHMARK(BM_LookupText_Connection);

void BM_LookupText_TQuery(benchmark::State& state) {
  Data& d = Shared();
  std::vector<std::string> nomes;
  for (int i = 1; i <= kClientes; ++i) nomes.push_back("Cliente " + std::to_string(i));
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL.Add("SELECT ID, UF FROM KORVA.B_CLIENTE WHERE NOME = :NOME");
  int k = 0;
  Timer t(state);
  t.Start();
  for (auto _ : state) {
    q.Close();
    q.ParamByName("NOME").SetAsString(nomes[static_cast<size_t>(k++ % kClientes)]);
    q.Open();
    benchmark::DoNotOptimize(q.FieldByName("ID").AsInteger());
  }
  Layer(state, "lookup_text", t);
  d.session->ClearStatementLog();
}
BENCHMARK(BM_LookupText_TQuery);

// --- three-table join ---------------------------------------------------------------------------

const char* kJoinPlain =
    "SELECT C.NOME, C.UF, P.ID, P.VALOR, I.QTD FROM B_CLIENTE C, B_PEDIDO P, B_ITEM I "
    "WHERE P.CLIENTE_ID = C.ID AND I.PEDIDO_ID = P.ID";
const char* kJoinOracle =
    "SELECT C.NOME, C.UF, P.ID, P.VALOR, I.QTD FROM KORVA.B_CLIENTE C, KORVA.B_PEDIDO P, KORVA.B_ITEM I "
    "WHERE P.CLIENTE_ID = C.ID AND I.PEDIDO_ID = P.ID";

void BM_Join_Plain(benchmark::State& state) {
  Data& d = Shared();
  sqlite3_stmt* st = d.Prepare(kJoinPlain);
  Timer t(state);
  t.Start();
  for (auto _ : state) {
    sqlite3_reset(st);
    double sum = 0;
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      sum += ReadRow(st);
      ++rows;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["rows"] = rows;
  }
  Plain(state, "join", t);
  sqlite3_finalize(st);
}
BENCHMARK(BM_Join_Plain)->Unit(benchmark::kMillisecond);

void BM_Join_Connection(benchmark::State& state) {
  Data& d = Shared();
  Timer t(state);
  t.Start();
  for (auto _ : state) {
    db::StatementResult r = d.session->Execute(kJoinOracle);
    double sum = 0;
    for (const auto& row : r.rows) sum += row[3].AsFloat() * row[4].AsFloat();
    benchmark::DoNotOptimize(sum);
    state.counters["rows"] = static_cast<double>(r.rows.size());
  }
  Layer(state, "join", t);
  d.session->ClearStatementLog();
}
BENCHMARK(BM_Join_Connection)->Unit(benchmark::kMillisecond);

void BM_Join_TQuery(benchmark::State& state) {
  Data& d = Shared();
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL.Add(kJoinOracle);
  Timer t(state);
  t.Start();
  for (auto _ : state) {
    q.Close();
    q.Open();
    double sum = 0;
    db::TField& valor = q.FieldByName("VALOR");
    db::TField& qtd = q.FieldByName("QTD");
    for (; !q.Eof(); q.Next()) sum += valor.AsFloat() * qtd.AsFloat();
    benchmark::DoNotOptimize(sum);
    state.counters["rows"] = q.RecordCount();
  }
  Layer(state, "join", t);
  d.session->ClearStatementLog();
}
BENCHMARK(BM_Join_TQuery)->Unit(benchmark::kMillisecond);

// --- outer join ("(+)" against a hand-written LEFT JOIN) ----------------------------------------

const char* kOuterOracle =
    "SELECT P.ID, P.VALOR, I.QTD FROM KORVA.B_PEDIDO P, KORVA.B_ITEM I "
    "WHERE I.PEDIDO_ID(+) = P.ID AND I.QTD(+) > 1";

void BM_OuterJoin_Plain(benchmark::State& state) {
  Data& d = Shared();
  sqlite3_stmt* st = d.Prepare(
      "SELECT P.ID, P.VALOR, I.QTD FROM B_PEDIDO P LEFT JOIN B_ITEM I ON I.PEDIDO_ID = P.ID AND I.QTD > 1");
  Timer t(state);
  t.Start();
  for (auto _ : state) {
    sqlite3_reset(st);
    double sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) sum += ReadRow(st);
    benchmark::DoNotOptimize(sum);
  }
  Plain(state, "outer_join", t);
  sqlite3_finalize(st);
}
BENCHMARK(BM_OuterJoin_Plain)->Unit(benchmark::kMillisecond);

void BM_OuterJoin_Connection(benchmark::State& state) {
  Data& d = Shared();
  Timer t(state);
  t.Start();
  for (auto _ : state) {
    db::StatementResult r = d.session->Execute(kOuterOracle);
    double sum = 0;
    for (const auto& row : r.rows) sum += row[1].AsFloat() * (row[2].IsNull() ? 0 : row[2].AsFloat());
    benchmark::DoNotOptimize(sum);
  }
  Layer(state, "outer_join", t);
  d.session->ClearStatementLog();
}
BENCHMARK(BM_OuterJoin_Connection)->Unit(benchmark::kMillisecond);

void BM_OuterJoin_TQuery(benchmark::State& state) {
  Data& d = Shared();
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL.Add(kOuterOracle);
  Timer t(state);
  t.Start();
  for (auto _ : state) {
    q.Close();
    q.Open();
    double sum = 0;
    db::TField& valor = q.FieldByName("VALOR");
    db::TField& qtd = q.FieldByName("QTD");
    for (; !q.Eof(); q.Next()) sum += valor.AsFloat() * qtd.AsFloat();
    benchmark::DoNotOptimize(sum);
  }
  Layer(state, "outer_join", t);
  d.session->ClearStatementLog();
}
BENCHMARK(BM_OuterJoin_TQuery)->Unit(benchmark::kMillisecond);

// --- anonymous block: a cursor loop updating 100 rows -----------------------------------------------

void BM_BlockLoop_Plain(benchmark::State& state) {
  Data& d = Shared();
  sqlite3_stmt* sel = d.Prepare("SELECT ID FROM B_PEDIDO WHERE CLIENTE_ID = ?");
  sqlite3_stmt* upd = d.Prepare("UPDATE B_ITEM SET QTD = ? WHERE PEDIDO_ID = ?");
  sqlite3_stmt* begin = d.Prepare("SAVEPOINT B");
  sqlite3_stmt* release = d.Prepare("RELEASE B");
  int k = 0;
  Timer t(state);
  t.Start();
  for (auto _ : state) {
    sqlite3_step(begin);
    sqlite3_reset(begin);
    sqlite3_reset(sel);
    sqlite3_bind_int(sel, 1, 1 + (k++ % kClientes));
    while (sqlite3_step(sel) == SQLITE_ROW) {
      sqlite3_reset(upd);
      sqlite3_bind_double(upd, 1, 3.5);
      sqlite3_bind_int64(upd, 2, sqlite3_column_int64(sel, 0));
      sqlite3_step(upd);
    }
    sqlite3_reset(sel);
    sqlite3_step(release);
    sqlite3_reset(release);
  }
  Plain(state, "block_loop", t);
  for (sqlite3_stmt* s : {sel, upd, begin, release}) sqlite3_finalize(s);
}
BENCHMARK(BM_BlockLoop_Plain)->Unit(benchmark::kMicrosecond);

void BM_BlockLoop_Connection(benchmark::State& state) {
  Data& d = Shared();
  std::vector<db::Bind> binds{NamedBind("C"), NamedBind("Q")};
  binds[1].value = 3.5;
  int k = 0;
  Timer t(state);
  t.Start();
  for (auto _ : state) {
    binds[0].value = 1 + (k++ % kClientes);
    d.session->Execute(
        "BEGIN FOR R IN (SELECT ID FROM KORVA.B_PEDIDO WHERE CLIENTE_ID = :C) LOOP "
        "UPDATE KORVA.B_ITEM SET QTD = :Q WHERE PEDIDO_ID = R.ID; END LOOP; END;",
        binds);
  }
  Layer(state, "block_loop", t);
  d.session->ClearStatementLog();
}
BENCHMARK(BM_BlockLoop_Connection)->Unit(benchmark::kMicrosecond);

// --- opening a 100,000-row dataset ------------------------------------------------------------------

// The bytes of the rows' own values (8 for a number, the length of a
// text), per row, from the Plain run.
double dataBytesPerRow = 0;

void BM_Open100k_Plain(benchmark::State& state) {
  Data& d = Shared();
  sqlite3_stmt* st = d.Prepare("SELECT ID, CLIENTE_ID, VALOR FROM B_PEDIDO");
  Timer t(state);
  t.Start();
  for (auto _ : state) {
    sqlite3_reset(st);
    int rows = 0;
    double sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      sum += ReadRow(st);
      ++rows;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["rows"] = rows;
  }
  Plain(state, "open_100k", t);
  // The values' own bytes, counted once outside the timing.
  sqlite3_reset(st);
  double bytes = 0, rows = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++rows;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      int type = sqlite3_column_type(st, i);
      if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) bytes += 8;
      else if (type != SQLITE_NULL) bytes += sqlite3_column_bytes(st, i);
    }
  }
  dataBytesPerRow = bytes / rows;
  state.counters["data_bytes_per_row"] = dataBytesPerRow;
  sqlite3_finalize(st);
}
BENCHMARK(BM_Open100k_Plain)->Unit(benchmark::kMillisecond);

void BM_Open100k_TQuery(benchmark::State& state) {
  Data& d = Shared();
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL.Add("select id, cliente_id, valor from korva.b_pedido");
  double heldPerRow = 0, peakPerRow = 0;
  Timer t(state);
  t.Start();
  for (auto _ : state) {
    t.Pause();
    q.Close();
    size_t before = heap::current;
    heap::peak = before;
    t.Resume();
    q.Open();
    t.Pause();
    size_t held = heap::current - before;
    size_t peak = heap::peak - before;
    heldPerRow = static_cast<double>(held) / q.RecordCount();
    peakPerRow = static_cast<double>(peak) / q.RecordCount();
    state.counters["rows"] = q.RecordCount();
    t.Resume();
  }
  Layer(state, "open_100k", t);
  state.counters["held_bytes_per_row"] = heldPerRow;
  state.counters["peak_bytes_per_row"] = peakPerRow;
  if (dataBytesPerRow > 0) state.counters["held_over_data"] = heldPerRow / dataBytesPerRow;
  d.session->ClearStatementLog();
}
BENCHMARK(BM_Open100k_TQuery)->Unit(benchmark::kMillisecond);

// --- UPDATE by key ------------------------------------------------------------------------------------

void BM_UpdateByKey_Plain(benchmark::State& state) {
  Data& d = Shared();
  sqlite3_stmt* st = d.Prepare("UPDATE B_PEDIDO SET VALOR = ? WHERE ID = ?");
  int k = 0;
  Timer t(state);
  t.Start();
  for (auto _ : state) {
    int id = 1 + (k++ % kPedidos);
    sqlite3_reset(st);
    sqlite3_bind_double(st, 1, (id % 1000) * 1.25);
    sqlite3_bind_int(st, 2, id);
    sqlite3_step(st);
    benchmark::DoNotOptimize(sqlite3_changes(d.plain));
  }
  Plain(state, "update_by_key", t);
  sqlite3_finalize(st);
}
BENCHMARK(BM_UpdateByKey_Plain);

void BM_UpdateByKey_Connection(benchmark::State& state) {
  Data& d = Shared();
  std::vector<db::Bind> binds{NamedBind("VALOR"), NamedBind("ID")};
  int k = 0;
  Timer t(state);
  t.Start();
  for (auto _ : state) {
    int id = 1 + (k++ % kPedidos);
    binds[0].value = (id % 1000) * 1.25;
    binds[1].value = id;
    db::StatementResult r = d.session->Execute("UPDATE KORVA.B_PEDIDO SET VALOR = :VALOR WHERE ID = :ID", binds);
    benchmark::DoNotOptimize(r.rowsAffected);
  }
  Layer(state, "update_by_key", t);
  d.session->ClearStatementLog();
}
BENCHMARK(BM_UpdateByKey_Connection);

void BM_UpdateByKey_TQuery(benchmark::State& state) {
  Data& d = Shared();
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL.Add("UPDATE KORVA.B_PEDIDO SET VALOR = :VALOR WHERE ID = :ID");
  int k = 0;
  Timer t(state);
  t.Start();
  for (auto _ : state) {
    int id = 1 + (k++ % kPedidos);
    q.ParamByName("VALOR").SetAsFloat((id % 1000) * 1.25);
    q.ParamByName("ID").SetAsInteger(id);
    q.ExecSQL();
    benchmark::DoNotOptimize(q.RowsAffected());
  }
  Layer(state, "update_by_key", t);
  d.session->ClearStatementLog();
}
BENCHMARK(BM_UpdateByKey_TQuery);

// --- INSERT of 10,000 rows in one transaction -----------------------------------------------------------

void BM_Insert10k_Plain(benchmark::State& state) {
  Data& d = Shared();
  sqlite3_stmt* st = d.Prepare("INSERT INTO B_MOV (ID, PEDIDO_ID, VALOR, OBS) VALUES (?, ?, ?, ?)");
  sqlite3_stmt* begin = d.Prepare("BEGIN");
  sqlite3_stmt* commit = d.Prepare("COMMIT");
  std::string obs = "Movimento do pedido";
  Timer t(state);
  t.Start();
  for (auto _ : state) {
    sqlite3_step(begin);
    sqlite3_reset(begin);
    for (int i = 1; i <= kMovimentos; ++i) {
      sqlite3_reset(st);
      sqlite3_bind_int(st, 1, i);
      sqlite3_bind_int(st, 2, 1 + i % kPedidos);
      sqlite3_bind_double(st, 3, (i % 1000) * 1.25);
      sqlite3_bind_text(st, 4, obs.data(), static_cast<int>(obs.size()), SQLITE_STATIC);
      sqlite3_step(st);
    }
    sqlite3_reset(st);
    sqlite3_step(commit);
    sqlite3_reset(commit);
    t.Pause();
    d.Plain("DELETE FROM B_MOV");
    t.Resume();
  }
  Plain(state, "insert_10k", t);
  for (sqlite3_stmt* s : {st, begin, commit}) sqlite3_finalize(s);
}
BENCHMARK(BM_Insert10k_Plain)->Unit(benchmark::kMillisecond);

void BM_Insert10k_Connection(benchmark::State& state) {
  Data& d = Shared();
  std::vector<db::Bind> binds{NamedBind("ID"), NamedBind("PEDIDO_ID"), NamedBind("VALOR"), NamedBind("OBS")};
  binds[3].value = "Movimento do pedido";
  Timer t(state);
  t.Start();
  for (auto _ : state) {
    d.session->StartTransaction();
    for (int i = 1; i <= kMovimentos; ++i) {
      binds[0].value = i;
      binds[1].value = 1 + i % kPedidos;
      binds[2].value = (i % 1000) * 1.25;
      d.session->Execute("INSERT INTO KORVA.B_MOV (ID, PEDIDO_ID, VALOR, OBS) VALUES (:ID, :PEDIDO_ID, :VALOR, :OBS)",
                         binds);
    }
    d.session->Commit();
    t.Pause();
    d.session->Execute("DELETE FROM KORVA.B_MOV");
    d.session->ClearStatementLog();
    t.Resume();
  }
  Layer(state, "insert_10k", t);
}
BENCHMARK(BM_Insert10k_Connection)->Unit(benchmark::kMillisecond);

void BM_Insert10k_TQuery(benchmark::State& state) {
  Data& d = Shared();
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL.Add("INSERT INTO KORVA.B_MOV (ID, PEDIDO_ID, VALOR, OBS) VALUES (:ID, :PEDIDO_ID, :VALOR, :OBS)");
  Timer t(state);
  t.Start();
  for (auto _ : state) {
    d.database->StartTransaction();
    for (int i = 1; i <= kMovimentos; ++i) {
      q.ParamByName("ID").SetAsInteger(i);
      q.ParamByName("PEDIDO_ID").SetAsInteger(1 + i % kPedidos);
      q.ParamByName("VALOR").SetAsFloat((i % 1000) * 1.25);
      q.ParamByName("OBS").SetAsString("Movimento do pedido");
      q.ExecSQL();
    }
    d.database->Commit();
    t.Pause();
    d.session->Execute("DELETE FROM KORVA.B_MOV");
    d.session->ClearStatementLog();
    t.Resume();
  }
  Layer(state, "insert_10k", t);
}
BENCHMARK(BM_Insert10k_TQuery)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
