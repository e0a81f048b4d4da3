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
// conversion; the text held in a string, as a client holds it) and TQuery
// (the dataset on top: parameters, fields, records).
// Each level other than Plain reports "ratio": its CPU time per operation
// over the Plain one's, both measured in the same benchmark run, in turns
// (a stretch of the level's operations, then as many Plain ones), so that
// both meet the same machine. On a shared machine run it pinned and
// repeated, and read the medians:
//   taskset -c 3 bench_db_dialect --benchmark_repetitions=5
//     --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"
#include "platform/db/SessionHandle.h"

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
  void Start() {
    since_ = CpuNs();
    running_ = true;
  }
  void Pause() {
    spent_ += CpuNs() - since_;
    running_ = false;
    state_.PauseTiming();
  }
  void Resume() {
    state_.ResumeTiming();
    Start();
  }
  double Spent() const { return spent_ + (running_ ? CpuNs() - since_ : 0); }
  double NsPerOp() const { return Spent() / static_cast<double>(state_.iterations()); }

private:
  benchmark::State& state_;
  double since_ = 0;
  double spent_ = 0;
  bool running_ = false;
};

// A shape's Plain operation (and what undoes it, untimed), one per call.
struct PlainOp {
  std::function<void()> run;
  std::function<void()> undo;  // may be empty
};

// Runs a shape's Plain operation in turns with a level's: after every
// `every` operations of the level, as many Plain ones, each side timed
// apart. Ratio: the level's time per operation over the Plain one's.
class Turns {
public:
  Turns(benchmark::State& state, Timer& t, PlainOp plain, int every)
      : state_(state), t_(t), plain_(std::move(plain)), every_(every) {}
  // After each operation of the level.
  void Done() {
    if (++pending_ == every_) Turn(true);
  }
  // The counters, once the level's loop is over.
  void Report() {
    const double ns = t_.NsPerOp();
    if (levelOps_ == 0) Turn(false);  // a run shorter than a turn: one turn of its length
    state_.counters["cpu_ns_per_op"] = ns;
    if (plainNs_ > 0) state_.counters["ratio"] = (levelNs_ / levelOps_) / (plainNs_ / plainOps_);
  }

private:
  // Inside the loop the benchmark's own clock stops for the Plain turn.
  void Turn(bool inLoop) {
    if (pending_ == 0) return;
    const double spent = t_.Spent();
    levelNs_ += spent - mark_;
    levelOps_ += pending_;
    if (inLoop) t_.Pause();
    if (plain_.undo) {
      for (int i = 0; i < pending_; ++i) {
        double from = CpuNs();
        plain_.run();
        plainNs_ += CpuNs() - from;
        plain_.undo();
      }
    } else {
      double from = CpuNs();
      for (int i = 0; i < pending_; ++i) plain_.run();
      plainNs_ += CpuNs() - from;
    }
    plainOps_ += pending_;
    pending_ = 0;
    if (!inLoop) return;
    t_.Resume();
    mark_ = t_.Spent();
  }

  benchmark::State& state_;
  Timer& t_;
  PlainOp plain_;
  int every_;
  int pending_ = 0;
  double mark_ = 0;
  double levelNs_ = 0, plainNs_ = 0;
  double levelOps_ = 0, plainOps_ = 0;
};

// A Plain benchmark: the operation alone.
void RunPlain(benchmark::State& state, const PlainOp& op) {
  Timer t(state);
  t.Start();
  for (auto _ : state) {
    op.run();
    if (op.undo) {
      t.Pause();
      op.undo();
      t.Resume();
    }
  }
  state.counters["cpu_ns_per_op"] = t.NsPerOp();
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

  // The block loop's quantity: each run writes one its rows do not hold
  // yet, on both databases. SQLite rewrites a row that keeps its value at
  // about half the cost, so a level whose rows the Plain benchmark had not
  // written before would meet dearer writes than its Plain turns.
  double plainQtd = 2.5, sessionQtd = 2.5;  // as the rows were inserted
  static double NewQtd(double& last) { return last += 1; }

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

// A statement of the plain database, finalized with its owner.
class Stmt {
public:
  Stmt(Data& d, const char* sql) : st_(d.Prepare(sql)) {}
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt() { sqlite3_finalize(st_); }
  operator sqlite3_stmt*() const { return st_; }

private:
  sqlite3_stmt* st_;
};

std::vector<std::string> ClientNames() {
  std::vector<std::string> nomes;
  for (int i = 1; i <= kClientes; ++i) nomes.push_back("Cliente " + std::to_string(i));
  return nomes;
}

// --- the shapes' Plain operations -------------------------------------------------------------

// Every Plain operation keeps its own statements and its own turn of keys,
// and steps its statement to the end, as a level must to give all the rows
// (the text column's index is not unique: the step after the row reads on
// in the index).
struct Lookup {
  Stmt st;
  int k = 0;
  explicit Lookup(Data& d) : st(d, "SELECT NOME, UF FROM B_CLIENTE WHERE ID = ?") {}
  PlainOp Op() {
    return {[this] {
      sqlite3_reset(st);
      sqlite3_bind_int(st, 1, 1 + (k++ % kClientes));
      while (sqlite3_step(st) == SQLITE_ROW) {
        std::string nome(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                         static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        benchmark::DoNotOptimize(nome);
        benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
      }
    }, {}};
  }
};

struct LookupText {
  Stmt st;
  std::vector<std::string> nomes = ClientNames();
  int k = 0;
  explicit LookupText(Data& d) : st(d, "SELECT ID, UF FROM B_CLIENTE WHERE NOME = ?") {}
  PlainOp Op() {
    return {[this] {
      const std::string& nome = nomes[static_cast<size_t>(k++ % kClientes)];
      sqlite3_reset(st);
      sqlite3_bind_text(st, 1, nome.data(), static_cast<int>(nome.size()), SQLITE_STATIC);
      while (sqlite3_step(st) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
        benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
      }
    }, {}};
  }
};

// A query read to its end, every value by its type.
struct Scan {
  Stmt st;
  int rows = 0;
  Scan(Data& d, const char* sql) : st(d, sql) {}
  PlainOp Op() {
    return {[this] {
      sqlite3_reset(st);
      double sum = 0;
      rows = 0;
      while (sqlite3_step(st) == SQLITE_ROW) {
        sum += ReadRow(st);
        ++rows;
      }
      benchmark::DoNotOptimize(sum);
    }, {}};
  }
};

struct BlockLoop {
  Data& d;
  Stmt sel, upd, begin, release;
  int k = 0;
  explicit BlockLoop(Data& data)
      : d(data),
        sel(data, "SELECT ID FROM B_PEDIDO WHERE CLIENTE_ID = ?"),
        upd(d, "UPDATE B_ITEM SET QTD = ? WHERE PEDIDO_ID = ?"),
        begin(d, "SAVEPOINT B"),
        release(d, "RELEASE B") {}
  PlainOp Op() {
    return {[this] {
      sqlite3_step(begin);
      sqlite3_reset(begin);
      sqlite3_reset(sel);
      sqlite3_bind_int(sel, 1, 1 + (k++ % kClientes));
      const double qtd = d.NewQtd(d.plainQtd);
      while (sqlite3_step(sel) == SQLITE_ROW) {
        sqlite3_reset(upd);
        sqlite3_bind_double(upd, 1, qtd);
        sqlite3_bind_int64(upd, 2, sqlite3_column_int64(sel, 0));
        sqlite3_step(upd);
      }
      sqlite3_reset(sel);
      sqlite3_step(release);
      sqlite3_reset(release);
    }, {}};
  }
};

struct UpdateByKey {
  Data& d;
  Stmt st;
  int k = 0;
  explicit UpdateByKey(Data& data) : d(data), st(data, "UPDATE B_PEDIDO SET VALOR = ? WHERE ID = ?") {}
  PlainOp Op() {
    return {[this] {
      int id = 1 + (k++ % kPedidos);
      sqlite3_reset(st);
      sqlite3_bind_double(st, 1, (id % 1000) * 1.25);
      sqlite3_bind_int(st, 2, id);
      sqlite3_step(st);
      benchmark::DoNotOptimize(sqlite3_changes(d.plain));
    }, {}};
  }
};

struct Insert10k {
  Data& d;
  Stmt st, begin, commit;
  std::string obs = "Movimento do pedido";
  explicit Insert10k(Data& data)
      : d(data),
        st(data, "INSERT INTO B_MOV (ID, PEDIDO_ID, VALOR, OBS) VALUES (?, ?, ?, ?)"),
        begin(data, "BEGIN"),
        commit(data, "COMMIT") {}
  PlainOp Op() {
    return {[this] {
      sqlite3_step(begin);
      sqlite3_reset(begin);
      for (int i = 1; i <= kMovimentos; ++i) Row(i);
      sqlite3_reset(st);
      sqlite3_step(commit);
      sqlite3_reset(commit);
    }, [this] { d.Plain("DELETE FROM B_MOV"); }};
  }
  void Row(int i) {
    sqlite3_reset(st);
    sqlite3_bind_int(st, 1, i);
    sqlite3_bind_int(st, 2, 1 + i % kPedidos);
    sqlite3_bind_double(st, 3, (i % 1000) * 1.25);
    sqlite3_bind_text(st, 4, obs.data(), static_cast<int>(obs.size()), SQLITE_STATIC);
    sqlite3_step(st);
  }
};

// --- the levels' operations ------------------------------------------------------------------

// Each shape's operation at the Connection and the TQuery level: the k-th
// of a run (an INSERT's: row k), for its benchmark and for --count alike.
// The Connection levels hold their statement texts in a string made once,
// as a caller's TQuery does.
const char* kLookupOracle = "select nome, uf from korva.b_cliente where id = :id";
const char* kLookupTextOracle = "SELECT ID, UF FROM KORVA.B_CLIENTE WHERE NOME = :NOME";
const char* kUpdateOracle = "UPDATE KORVA.B_PEDIDO SET VALOR = :VALOR WHERE ID = :ID";
const char* kInsertOracle =
    "INSERT INTO KORVA.B_MOV (ID, PEDIDO_ID, VALOR, OBS) VALUES (:ID, :PEDIDO_ID, :VALOR, :OBS)";

// A query of the shared database.
struct Query {
  db::TQuery q;
  explicit Query(const char* sql) {
    Shared();
    q.SetDatabaseName("Data_Base");
    q.SQL.Add(sql);
  }
};

struct LookupConnection {
  std::vector<db::Bind> binds{db::Bind{"id", {}}};
  const std::string sql = kLookupOracle;
  LookupConnection() { binds[0].type = db::TFieldType::ftInteger; }
  void operator()(int k) {
    binds[0].value = 1 + k % kClientes;
    db::StatementResult r = Shared().session->Execute(sql, binds);
    std::string nome = r.rows[0][0].AsString();
    benchmark::DoNotOptimize(nome);
  }
};

struct LookupTQuery : Query {
  LookupTQuery() : Query(kLookupOracle) {}
  void operator()(int k) {
    q.Close();
    q.ParamByName("id").SetAsInteger(1 + k % kClientes);
    q.Open();
    std::string nome = q.FieldByName("NOME").AsString();
    benchmark::DoNotOptimize(nome);
  }
};

struct LookupTextConnection {
  std::vector<std::string> nomes = ClientNames();
  std::vector<db::Bind> binds{db::Bind{"NOME", {}}};
  const std::string sql = kLookupTextOracle;
  void operator()(int k) {
    binds[0].value = nomes[static_cast<size_t>(k % kClientes)];
    db::StatementResult r = Shared().session->Execute(sql, binds);
    benchmark::DoNotOptimize(r.rows[0][0].AsInt64());
  }
};

struct LookupTextTQuery : Query {
  std::vector<std::string> nomes = ClientNames();
  LookupTextTQuery() : Query(kLookupTextOracle) {}
  void operator()(int k) {
    q.Close();
    q.ParamByName("NOME").SetAsString(nomes[static_cast<size_t>(k % kClientes)]);
    q.Open();
    benchmark::DoNotOptimize(q.FieldByName("ID").AsInteger());
  }
};

struct UpdateConnection {
  std::vector<db::Bind> binds{db::Bind{"VALOR", {}}, db::Bind{"ID", {}}};
  const std::string sql = kUpdateOracle;
  void operator()(int k) {
    const int id = 1 + k % kPedidos;
    binds[0].value = (id % 1000) * 1.25;
    binds[1].value = id;
    db::StatementResult r = Shared().session->Execute(sql, binds);
    benchmark::DoNotOptimize(r.rowsAffected);
  }
};

struct UpdateTQuery : Query {
  UpdateTQuery() : Query(kUpdateOracle) {}
  void operator()(int k) {
    const int id = 1 + k % kPedidos;
    q.ParamByName("VALOR").SetAsFloat((id % 1000) * 1.25);
    q.ParamByName("ID").SetAsInteger(id);
    q.ExecSQL();
    benchmark::DoNotOptimize(q.RowsAffected());
  }
};

struct InsertConnection {
  std::vector<db::Bind> binds{db::Bind{"ID", {}}, db::Bind{"PEDIDO_ID", {}}, db::Bind{"VALOR", {}}, db::Bind{"OBS", {}}};
  const std::string sql = kInsertOracle;
  InsertConnection() { binds[3].value = "Movimento do pedido"; }
  void operator()(int i) {
    binds[0].value = i;
    binds[1].value = 1 + i % kPedidos;
    binds[2].value = (i % 1000) * 1.25;
    Shared().session->Execute(sql, binds);
  }
};

struct InsertTQuery : Query {
  InsertTQuery() : Query(kInsertOracle) {}
  void operator()(int i) {
    q.ParamByName("ID").SetAsInteger(i);
    q.ParamByName("PEDIDO_ID").SetAsInteger(1 + i % kPedidos);
    q.ParamByName("VALOR").SetAsFloat((i % 1000) * 1.25);
    q.ParamByName("OBS").SetAsString("Movimento do pedido");
    q.ExecSQL();
  }
};

// --- a level run against its Plain pair ------------------------------------------------------

// Runs `op` (one operation of a level, given the timer to pause around
// untimed work) in turns with `plain`, `every` operations of the level a
// turn, and reports the counters.
template <class Op>
void RunLevel(benchmark::State& state, PlainOp plain, int every, Op&& op) {
  Timer t(state);
  Turns turns(state, t, std::move(plain), every);
  t.Start();
  for (auto _ : state) {
    op(t);
    turns.Done();
  }
  turns.Report();
  Shared().session->ClearStatementLog();
}

// A level's operations (`Level`, the k-th for k from 0) in turns with the
// Plain ones of `Plain`, `every` of the level a turn.
template <class Plain, class Level>
void RunOps(benchmark::State& state, int every) {
  Plain plain(Shared());
  Level op;
  int k = 0;
  RunLevel(state, plain.Op(), every, [&](Timer&) { op(k++); });
}

// A query's rows read by TQuery to the end, summing VALOR * QTD.
void ScanTQuery(benchmark::State& state, const char* plainSql, const char* oracleSql) {
  Scan plain(Shared(), plainSql);
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL.Add(oracleSql);
  RunLevel(state, plain.Op(), 1, [&](Timer&) {
    q.Close();
    q.Open();
    double sum = 0;
    db::TField& valor = q.FieldByName("VALOR");
    db::TField& qtd = q.FieldByName("QTD");
    for (; !q.Eof(); q.Next()) sum += valor.AsFloat() * qtd.AsFloat();
    benchmark::DoNotOptimize(sum);
    state.counters["rows"] = q.RecordCount();
  });
}

// The same through Execute: the product of the columns `valor` and `qtd`
// (NULL as 0).
void ScanConnection(benchmark::State& state, const char* plainSql, const char* oracleSql, size_t valor, size_t qtd) {
  Scan plain(Shared(), plainSql);
  RunLevel(state, plain.Op(), 1, [&](Timer&) {
    db::StatementResult r = Shared().session->Execute(oracleSql);
    double sum = 0;
    for (const auto& row : r.rows) sum += row[valor].AsFloat() * (row[qtd].IsNull() ? 0 : row[qtd].AsFloat());
    benchmark::DoNotOptimize(sum);
    state.counters["rows"] = static_cast<double>(r.rows.size());
  });
}

// --- single-row lookup by key -----------------------------------------------------------------

void BM_Lookup_Plain(benchmark::State& state) {
  Lookup plain(Shared());
  RunPlain(state, plain.Op());
}
BENCHMARK(BM_Lookup_Plain);

void BM_Lookup_Connection(benchmark::State& state) { RunOps<Lookup, LookupConnection>(state, 100); }
BENCHMARK(BM_Lookup_Connection);

void BM_Lookup_TQuery(benchmark::State& state) { RunOps<Lookup, LookupTQuery>(state, 100); }
BENCHMARK(BM_Lookup_TQuery);

// --- single-row lookup by an indexed text column ------------------------------------------------

void BM_LookupText_Plain(benchmark::State& state) {
  LookupText plain(Shared());
  RunPlain(state, plain.Op());
}
BENCHMARK(BM_LookupText_Plain);

void BM_LookupText_Connection(benchmark::State& state) {
  RunOps<LookupText, LookupTextConnection>(state, 100);
}
BENCHMARK(BM_LookupText_Connection);

void BM_LookupText_TQuery(benchmark::State& state) { RunOps<LookupText, LookupTextTQuery>(state, 100); }
BENCHMARK(BM_LookupText_TQuery);

// --- three-table join ---------------------------------------------------------------------------

const char* kJoinPlain =
    "SELECT C.NOME, C.UF, P.ID, P.VALOR, I.QTD FROM B_CLIENTE C, B_PEDIDO P, B_ITEM I "
    "WHERE P.CLIENTE_ID = C.ID AND I.PEDIDO_ID = P.ID";
const char* kJoinOracle =
    "SELECT C.NOME, C.UF, P.ID, P.VALOR, I.QTD FROM KORVA.B_CLIENTE C, KORVA.B_PEDIDO P, KORVA.B_ITEM I "
    "WHERE P.CLIENTE_ID = C.ID AND I.PEDIDO_ID = P.ID";

void BM_Join_Plain(benchmark::State& state) {
  Scan plain(Shared(), kJoinPlain);
  RunPlain(state, plain.Op());
  state.counters["rows"] = plain.rows;
}
BENCHMARK(BM_Join_Plain)->Unit(benchmark::kMillisecond);

void BM_Join_Connection(benchmark::State& state) { ScanConnection(state, kJoinPlain, kJoinOracle, 3, 4); }
BENCHMARK(BM_Join_Connection)->Unit(benchmark::kMillisecond);

void BM_Join_TQuery(benchmark::State& state) { ScanTQuery(state, kJoinPlain, kJoinOracle); }
BENCHMARK(BM_Join_TQuery)->Unit(benchmark::kMillisecond);

// --- outer join ("(+)" against a hand-written LEFT JOIN) ----------------------------------------

const char* kOuterPlain =
    "SELECT P.ID, P.VALOR, I.QTD FROM B_PEDIDO P LEFT JOIN B_ITEM I ON I.PEDIDO_ID = P.ID AND I.QTD > 1";
const char* kOuterOracle =
    "SELECT P.ID, P.VALOR, I.QTD FROM KORVA.B_PEDIDO P, KORVA.B_ITEM I "
    "WHERE I.PEDIDO_ID(+) = P.ID AND I.QTD(+) > 1";

void BM_OuterJoin_Plain(benchmark::State& state) {
  Scan plain(Shared(), kOuterPlain);
  RunPlain(state, plain.Op());
}
BENCHMARK(BM_OuterJoin_Plain)->Unit(benchmark::kMillisecond);

void BM_OuterJoin_Connection(benchmark::State& state) { ScanConnection(state, kOuterPlain, kOuterOracle, 1, 2); }
BENCHMARK(BM_OuterJoin_Connection)->Unit(benchmark::kMillisecond);

void BM_OuterJoin_TQuery(benchmark::State& state) { ScanTQuery(state, kOuterPlain, kOuterOracle); }
BENCHMARK(BM_OuterJoin_TQuery)->Unit(benchmark::kMillisecond);

// --- anonymous block: a cursor loop updating 100 rows -----------------------------------------------

void BM_BlockLoop_Plain(benchmark::State& state) {
  BlockLoop plain(Shared());
  RunPlain(state, plain.Op());
}
BENCHMARK(BM_BlockLoop_Plain)->Unit(benchmark::kMicrosecond);

void BM_BlockLoop_Connection(benchmark::State& state) {
  BlockLoop plain(Shared());
  std::vector<db::Bind> binds{db::Bind{"C", {}}, db::Bind{"Q", {}}};
  const std::string sql =
      "BEGIN FOR R IN (SELECT ID FROM KORVA.B_PEDIDO WHERE CLIENTE_ID = :C) LOOP "
      "UPDATE KORVA.B_ITEM SET QTD = :Q WHERE PEDIDO_ID = R.ID; END LOOP; END;";
  int k = 0;
  RunLevel(state, plain.Op(), 10, [&](Timer&) {
    binds[0].value = 1 + (k++ % kClientes);
    binds[1].value = Shared().NewQtd(Shared().sessionQtd);
    Shared().session->Execute(sql, binds);
  });
}
BENCHMARK(BM_BlockLoop_Connection)->Unit(benchmark::kMicrosecond);

// --- opening a 100,000-row dataset ------------------------------------------------------------------

const char* kOpenPlain = "SELECT ID, CLIENTE_ID, VALOR FROM B_PEDIDO";

// The bytes of the rows' own values (8 for a number, the length of a
// text), per row.
double DataBytesPerRow(Data& d) {
  Stmt st(d, kOpenPlain);
  double bytes = 0, rows = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++rows;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      int type = sqlite3_column_type(st, i);
      if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) bytes += 8;
      else if (type != SQLITE_NULL) bytes += sqlite3_column_bytes(st, i);
    }
  }
  return bytes / rows;
}

void BM_Open100k_Plain(benchmark::State& state) {
  Data& d = Shared();
  Scan plain(d, kOpenPlain);
  RunPlain(state, plain.Op());
  state.counters["rows"] = plain.rows;
  state.counters["data_bytes_per_row"] = DataBytesPerRow(d);
}
BENCHMARK(BM_Open100k_Plain)->Unit(benchmark::kMillisecond);

void BM_Open100k_TQuery(benchmark::State& state) {
  Data& d = Shared();
  Scan plain(d, kOpenPlain);
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL.Add("select id, cliente_id, valor from korva.b_pedido");
  double heldPerRow = 0, peakPerRow = 0;
  RunLevel(state, plain.Op(), 1, [&](Timer& t) {
    t.Pause();
    q.Close();
    size_t before = heap::current;
    heap::peak = before;
    t.Resume();
    q.Open();
    t.Pause();
    heldPerRow = static_cast<double>(heap::current - before) / q.RecordCount();
    peakPerRow = static_cast<double>(heap::peak - before) / q.RecordCount();
    state.counters["rows"] = q.RecordCount();
    t.Resume();
  });
  state.counters["held_bytes_per_row"] = heldPerRow;
  state.counters["peak_bytes_per_row"] = peakPerRow;
  state.counters["held_over_data"] = heldPerRow / DataBytesPerRow(d);
}
BENCHMARK(BM_Open100k_TQuery)->Unit(benchmark::kMillisecond);

// --- UPDATE by key ------------------------------------------------------------------------------------

void BM_UpdateByKey_Plain(benchmark::State& state) {
  UpdateByKey plain(Shared());
  RunPlain(state, plain.Op());
}
BENCHMARK(BM_UpdateByKey_Plain);

void BM_UpdateByKey_Connection(benchmark::State& state) {
  RunOps<UpdateByKey, UpdateConnection>(state, 100);
}
BENCHMARK(BM_UpdateByKey_Connection);

void BM_UpdateByKey_TQuery(benchmark::State& state) { RunOps<UpdateByKey, UpdateTQuery>(state, 100); }
BENCHMARK(BM_UpdateByKey_TQuery);

// --- INSERT of 10,000 rows in one transaction -----------------------------------------------------------

void BM_Insert10k_Plain(benchmark::State& state) {
  Insert10k plain(Shared());
  RunPlain(state, plain.Op());
}
BENCHMARK(BM_Insert10k_Plain)->Unit(benchmark::kMillisecond);

// One transaction of `row(i)` for each row, through the dataset layer's
// database or the session itself; the rows deleted untimed.
template <class Row>
void InsertRows(benchmark::State& state, bool dataset, Row&& row) {
  Data& d = Shared();
  Insert10k plain(d);
  RunLevel(state, plain.Op(), 1, [&](Timer& t) {
    if (dataset) d.database->StartTransaction();
    else d.session->StartTransaction();
    for (int i = 1; i <= kMovimentos; ++i) row(i);
    if (dataset) d.database->Commit();
    else d.session->Commit();
    t.Pause();
    d.session->Execute("DELETE FROM KORVA.B_MOV");
    d.session->ClearStatementLog();
    t.Resume();
  });
}

void BM_Insert10k_Connection(benchmark::State& state) {
  InsertConnection row;
  InsertRows(state, false, row);
}
BENCHMARK(BM_Insert10k_Connection)->Unit(benchmark::kMillisecond);

void BM_Insert10k_TQuery(benchmark::State& state) {
  InsertTQuery row;
  InsertRows(state, true, row);
}
BENCHMARK(BM_Insert10k_TQuery)->Unit(benchmark::kMillisecond);

// --- instruction counts ---------------------------------------------------------------------------

// A Plain shape's operation as a level's.
template <class Shape>
struct PlainLevel {
  Shape shape{Shared()};
  PlainOp op = shape.Op();
  void operator()(int) { op.run(); }
};

struct InsertPlain {
  Insert10k rows{Shared()};
  void operator()(int i) { rows.Row(i); }
};

// Operations 1 to n, kept a function of its own so that callgrind can
// count it alone (--toggle-collect='*CountLoop*').
template <class Op>
[[gnu::noinline]] void CountLoop(Op& op, int n) {
  for (int k = 1; k <= n; ++k) op(k);
}

// Operations 1 to n of one level; a shape that writes rows (`rows`) writes
// them in one transaction, rolled back at the end.
template <class Plain, class Connection, class TQuery>
int CountShape(const std::string& level, int n, bool rows) {
  Data& d = Shared();
  auto repeat = [&](auto&& op, auto&& begin, auto&& end) {
    if (rows) begin();
    CountLoop(op, n);
    if (rows) end();
    return 0;
  };
  if (level == "plain")
    return repeat(Plain(), [&] { d.Plain("BEGIN"); }, [&] { d.Plain("ROLLBACK"); });
  if (level == "connection")
    return repeat(Connection(), [&] { d.session->StartTransaction(); }, [&] { d.session->Rollback(); });
  if (level == "tquery")
    return repeat(TQuery(), [&] { d.database->StartTransaction(); }, [&] { d.database->Rollback(); });
  return 2;
}

// `--count=SHAPE:LEVEL:N` runs N operations of one shape (lookup,
// lookuptext, update, insert: one row) at one level (plain, connection,
// tquery) and nothing else, untimed. Under valgrind's callgrind the
// difference between two runs of other N gives the instructions of one
// operation, a figure the machine's load does not move
// (scripts/count-instructions runs the pair).
int Count(const std::string& shape, const std::string& level, int n) {
  if (shape == "lookup") return CountShape<PlainLevel<Lookup>, LookupConnection, LookupTQuery>(level, n, false);
  if (shape == "lookuptext")
    return CountShape<PlainLevel<LookupText>, LookupTextConnection, LookupTextTQuery>(level, n, false);
  if (shape == "update") return CountShape<PlainLevel<UpdateByKey>, UpdateConnection, UpdateTQuery>(level, n, false);
  if (shape == "insert") return CountShape<InsertPlain, InsertConnection, InsertTQuery>(level, n, true);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string flag = "--count=";
  if (argc == 2 && std::string(argv[1]).rfind(flag, 0) == 0) {
    // SHAPE:LEVEL:N
    const std::string spec = std::string(argv[1]).substr(flag.size());
    const size_t a = spec.find(':'), b = spec.find(':', a == std::string::npos ? a : a + 1);
    int rc = 2;
    if (a != std::string::npos && b != std::string::npos)
      rc = Count(spec.substr(0, a), spec.substr(a + 1, b - a - 1), std::atoi(spec.c_str() + b + 1));
    if (rc == 2)
      std::fprintf(stderr, "bench_db_dialect: --count=SHAPE:LEVEL:N, SHAPE lookup, lookuptext, update or insert, "
                           "LEVEL plain, connection or tquery\n");
    return rc;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
