// The traceability documents of one order of 3,000 boxes cut from 300
// carcasses (30 deboning tables of 10 carcasses), built from the embedded
// database and stored (CriaRomaneioSafeTrace, GravaXMLSafeTrace), against a
// plain pair doing the same reads and writes by hand: the same rows read
// with SQLite's own calls from plain tables, and the same elements written
// by the XML writer alone.
//
// Counters (ratios, not absolute goals):
//   ms_modulo   milliseconds of the module's build and store
//   ms_par      milliseconds of the plain pair
//   razao       ms_modulo / ms_par, both measured in the same run
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "host/SchemaLoader.h"
#include "integrations/IntegracaoSafeTrace.h"
#include "platform/db/Database.h"
#include "platform/db/SessionHandle.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"

namespace {

using Relogio = std::chrono::steady_clock;
constexpr int kCaixas = 3000;
constexpr int kCarcacas = 300;
// Carcasses per deboning table, giving 300 / 10 = 30 tables. Boxes are also dealt out in runs of
// this size.
constexpr int kPorTabela = 10;

struct Banco {
  std::shared_ptr<db::Connection> sessao;
  std::shared_ptr<host::SessionHandle> handle;
  std::unique_ptr<db::TDatabase> database;
  // A second, separate in-memory database for the plain pair, opened by Plano() and closed by the
  // destructor.
  sqlite3* plano = nullptr;

  Banco() {
    db::sqlite::EmbeddedOptions o;
    o.path = ":memory:";
    sessao = db::sqlite::OpenEmbedded(o);
    host::RegisterHostObjects();
    host::LoadSchemas(*sessao, {});
    handle = std::make_shared<host::SessionHandle>();
    handle->connection = sessao;
    database = std::make_unique<db::TDatabase>("Data_Base");
    database->SetHandle(handle);

    Exec("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, CIDADE, SIF) VALUES "
         "(1, 'Frigorífico Modelo', '12.345.678/0001-99', 'MT', 'Cuiabá', 1234)");
    Exec("INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, INTEGRA_SAFE_TRACE, DESTINATARIO_SAFE_TRACE) VALUES "
         "(1, 1, 'qualidade@frigorifico.com.br')");
    Exec("INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, CGC, ATIVO_SAFE_TRACE) VALUES (10, '00.111.222/0001-33', 1)");
    Exec("INSERT INTO KORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, DESCRICAO, CODIGO_BARRAS) VALUES "
         "(300, 'Contrafilé bovino resfriado', '7891234500017')");
    // Shipment number 500 is what the benchmark passes to CriaRomaneioSafeTrace, and this order is
    // the one tied to it.
    Exec("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_ROMANEIO) "
         "VALUES (7001, 1, 10, 500)");
    Exec("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO, NUMERO_NOTA, "
         "SITUACAO) VALUES (1, 1, 7001, 1001, 'I')");
    Exec("INSERT INTO KORVA_PEC.QUALIDADE_CARCACA (ID_QUALIDADE_CARCACA, DESCRICAO) VALUES (3, 'Mediana')");
    Exec("INSERT INTO KORVA_PCP.FAMILIA (ID_FAMILIA, DESCRICAO) VALUES (5, 'Traseiro')");
    Exec("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (140, 'João da Silva', '012.345.678-90')");
    Exec("INSERT INTO KORVA_VEN.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, DESCRICAO, ID_ENTIDADE) VALUES "
         "(130, 'Fazenda Boa Vista', 140)");
    Exec("INSERT INTO KORVA_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, ID_PROPRIEDADE_RURAL) VALUES (120, 130)");
    // End of the chain that every carcass shares: slaughter lot 110 points to purchase order 120,
    // that to rural property 130, and that to entity 140.
    Exec("INSERT INTO KORVA_PEC.LOTE_ABATE (ID_LOTE_ABATE, DATA_ABATE, NUMERO_LOTE, ID_ORDEM_COMPRA_GADO) VALUES "
         "(110, SYSDATE - 10, 12, 120)");
    // One transaction spans the bulk rows, so the thousands of inserts below do not each commit on
    // their own.
    sessao->StartTransaction();
    // Tables get the ids 1000 to 1029, and each production order takes the id of its table, so one
    // number serves for both in the loops below.
    for (int t = 0; t < kCarcacas / kPorTabela; ++t) {
      std::string tabela = std::to_string(1000 + t);
      Exec("INSERT INTO KORVA_PCP.TABELA_PCP (ID_TABELA_PCP, DATA_CRIACAO) VALUES (" + tabela + ", SYSDATE - 5)");
      Exec("INSERT INTO KORVA_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO, ID_TABELA_PCP) VALUES (" + tabela + ", " +
           tabela + ")");
    }
    // Whole-number division puts ten carcasses in a row on one table: c = 0 to 9 go to 1000, c =
    // 299 goes to 1029. The carcass number c + 1 serves as the id of the slaughter record,
    // weighing, quarter and deboning rows alike.
    for (int c = 0; c < kCarcacas; ++c) {
      std::string n = std::to_string(c + 1), tabela = std::to_string(1000 + c / kPorTabela);
      Exec("INSERT INTO KORVA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, CODIGO_EMPRESA, SEQUENCIAL_ABATE, "
           "SEXO, QTDE_DENTES, ID_QUALIDADE_CARCACA) VALUES (" + n + ", 110, 1, " + n + ", 'M', 4, 3)");
      Exec("INSERT INTO KORVA_PEC.CARCACA_PESAGEM (ID_CARCACA_PESAGEM, ID_REGISTRO_ABATE, PESO_BANDA1, PESO_BANDA2) "
           "VALUES (" + n + ", " + n + ", 130.25, 128.5)");
      Exec("INSERT INTO KORVA_PCP.QUARTEIO (ID_QUARTEIO, ID_REGISTRO_ABATE, ID_FAMILIA, LADO) VALUES (" + n + ", " +
           n + ", 5, '1')");
      // Carcass lots start at 100000 because the boxes below put their own rows in this same table
      // under ids 1 to 3000.
      Exec("INSERT INTO KORVA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_QUARTEIO, CODIGO_SIF) VALUES (" +
           std::to_string(100000 + c) + ", " + n + ", '1234')");
      Exec("INSERT INTO KORVA_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_ORDEM_PRODUCAO, ID_LOTE_ENTRADA) VALUES (" +
           n + ", " + tabela + ", " + std::to_string(100000 + c) + ")");
    }
    // Runs of ten boxes go round the 30 production orders: b = 0 to 9 use 1000, b = 299 uses 1029
    // and b = 300 is back at 1000. Each order ends up with 100 boxes, and through it a box is
    // linked to ten carcasses rather than one.
    for (int b = 0; b < kCaixas; ++b) {
      std::string n = std::to_string(b + 1), ordem = std::to_string(1000 + (b / kPorTabela) % (kCarcacas / kPorTabela));
      Exec("INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) VALUES (" +
           n + ", 7001, 300)");
      Exec("INSERT INTO KORVA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA, PESO) "
           "VALUES (" + n + ", " + n + ", " + std::to_string(900000 + b) + ", 18.5)");
      // A box's lot carries the order item and the production order, where a carcass's lot carries
      // the quarter; the production order is the link between the two kinds of row.
      Exec("INSERT INTO KORVA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_PEDIDO_LOTE, ID_ORDEM_PRODUCAO, CODIGO_SIF, "
           "DATA_PRODUCAO, DATA_ABATE, PALETE_EXPEDICAO) VALUES (" + n + ", " + n + ", " + ordem +
           ", '1234', SYSDATE - 5, SYSDATE - 10, 'P-1')");
    }
    sessao->Commit();
    Plano();
  }
  // The plain connection can be closed here because ParSimples finalizes its statements; SQLite
  // refuses to close a connection that still has open ones. Closing a null pointer does nothing.
  ~Banco() {
    database.reset();
    sqlite3_close(plano);
  }
  void Exec(const std::string& sql) { sessao->Execute(sql); }

  // The plain pair's tables: the rows the documents carry, ready to read.
  void Plano() {
    sqlite3_open(":memory:", &plano);
    // One wide table per kind of row, with the values already joined, so the plain pair needs no
    // joins. The index serves the lookup of entries by table number.
    sqlite3_exec(plano,
                 "CREATE TABLE caixa (id INTEGER PRIMARY KEY, pedido TEXT, produto INTEGER, nome TEXT, peso REAL, "
                 "caixa TEXT, producao TEXT, abate TEXT, sif TEXT, nota TEXT, palete TEXT, cnpj TEXT, tabela INTEGER);"
                 "CREATE TABLE entrada (tabela INTEGER, pesagem INTEGER, abate TEXT, lote INTEGER, sequencial INTEGER, "
                 "sexo TEXT, lado TEXT, dentes INTEGER, acabamento TEXT, peso REAL, desossa TEXT, quarto TEXT, "
                 "frigorifico TEXT, propriedade TEXT);"
                 "CREATE INDEX entrada_tabela ON entrada (tabela);",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(plano, "BEGIN", nullptr, nullptr, nullptr);
    // Repeats the box numbers and the table formula of the constructor. The two have to change
    // together, or the two sides of the ratio would no longer cover the same rows.
    for (int b = 0; b < kCaixas; ++b) {
      std::string sql = "INSERT INTO caixa VALUES (" + std::to_string(b + 1) +
                        ", '7001', 7891234500017, 'Contrafilé bovino resfriado', 18.5, '" +
                        std::to_string(900000 + b) + "', '2026-12-10 06:30:00', '2026-12-08', '1234', '1001', 'P-1', "
                        "'00.111.222/0001-33', " + std::to_string(1000 + (b / kPorTabela) % (kCarcacas / kPorTabela)) + ")";
      sqlite3_exec(plano, sql.c_str(), nullptr, nullptr, nullptr);
    }
    // One row per carcass, with the same table numbers as in the host's database, 1000 to 1029.
    for (int c = 0; c < kCarcacas; ++c) {
      std::string sql = "INSERT INTO entrada VALUES (" + std::to_string(1000 + c / kPorTabela) + ", " +
                        std::to_string(c + 1) + ", '2026-12-08 07:15:00', 12, " + std::to_string(c + 1) +
                        ", 'M', '1', 4, 'Mediana', 130.25, '2026-12-13 05:00:00', 'Traseiro', 'Frigorífico Modelo', "
                        "'Fazenda Boa Vista')";
      sqlite3_exec(plano, sql.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec(plano, "COMMIT", nullptr, nullptr, nullptr);
  }
};

// Built on first use and kept until the process ends, so both databases are filled once, outside
// the measured loop.
Banco& Dados() {
  static Banco banco;
  return banco;
}

// The plain pair: every box and every entry of the order's tables read,
// each column written as one element.
size_t ParSimples(sqlite3* plano) {
  pugi::xml_document doc;
  pugi::xml_node pedido = doc.append_child("pedido");
  pugi::xml_node caixas = pedido.append_child("caixas"), entradas = pedido.append_child("entradas");
  // Writes one row: each column becomes an element named after it, with NULL as empty text. SQLite
  // converts numbers to text here, and its pointer lasts only until the next step, which is enough
  // because pugixml copies the string.
  auto escreve = [](sqlite3_stmt* s, pugi::xml_node no) {
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
      const unsigned char* v = sqlite3_column_text(s, i);
      no.append_child(sqlite3_column_name(s, i)).text().set(v ? reinterpret_cast<const char*>(v) : "");
    }
  };
  sqlite3_stmt* s = nullptr;
  // Box numbers are stored as text, but all have six digits, 900000 to 902999, so text order is
  // also numeric order.
  sqlite3_prepare_v2(plano, "SELECT * FROM caixa ORDER BY caixa", -1, &s, nullptr);
  while (sqlite3_step(s) == SQLITE_ROW) escreve(s, caixas.append_child("caixa"));
  // Has to come before s is reused for the second query, or the first statement would leak and
  // keep the connection from closing.
  sqlite3_finalize(s);
  // The boxes use all 30 tables, so all 300 entries come back. DISTINCT does its work but drops
  // nothing, since the weighing number differs in every row. The order is by table, then weighing.
  sqlite3_prepare_v2(plano, "SELECT DISTINCT * FROM entrada WHERE tabela IN (SELECT tabela FROM caixa) ORDER BY 1, 2",
                     -1, &s, nullptr);
  while (sqlite3_step(s) == SQLITE_ROW) escreve(s, entradas.append_child("entrada"));
  sqlite3_finalize(s);
  // Counts the bytes and discards them, so the document is fully serialized without the cost of an
  // output buffer or file.
  struct Texto : pugi::xml_writer {
    size_t n = 0;
    void write(const void*, size_t size) override { n += size; }
  } saida;
  doc.save(saida, "", pugi::format_raw);
  // The size depends on the whole output, which gives the caller a value to hand to DoNotOptimize.
  return saida.n;
}

void BM_SafeTrace_3000CaixasDe300Carcacas(benchmark::State& state) {
  Banco& b = Dados();
  double modulo = 0, par = 0;
  size_t caixas = 0, entradas = 0;
  for (auto _ : state) {
    auto inicio = Relogio::now();
    // The same shipment number goes to the build and to the store, and both calls are inside the
    // module's time.
    auto r = nf::integracoes::CriaRomaneioSafeTrace(0, 500);
    nf::integracoes::GravaXMLSafeTrace(*r, 500);
    modulo += std::chrono::duration<double>(Relogio::now() - inicio).count();
    // Read after the module's clock has stopped. Each iteration overwrites the sizes, so the
    // counters show the last one, not an average.
    caixas = r->pedidos().at(0)->caixas().size();
    entradas = r->pedidos().at(0)->entradas().size();
    // The plain pair runs right after the module in every iteration, so both sums cover the same
    // number of runs under similar machine conditions.
    inicio = Relogio::now();
    benchmark::DoNotOptimize(ParSimples(b.plano));
    par += std::chrono::duration<double>(Relogio::now() - inicio).count();
    // Done outside both timed stretches; it keeps the session's statement log from piling up over
    // the iterations.
    b.sessao->ClearStatementLog();
  }
  // The library chooses how many iterations to run here, so the sums are divided by the actual
  // count to give means per run.
  const double n = static_cast<double>(state.iterations());
  state.counters["ms_modulo"] = benchmark::Counter(modulo * 1000 / n);
  state.counters["ms_par"] = benchmark::Counter(par * 1000 / n);
  // Both sums cover the same iterations, so the count cancels out and the totals can be divided
  // directly: 900 ms against 300 ms gives 3.
  state.counters["razao"] = benchmark::Counter(par > 0 ? modulo / par : 0);
  state.counters["caixas"] = benchmark::Counter(static_cast<double>(caixas));
  state.counters["entradas"] = benchmark::Counter(static_cast<double>(entradas));
}
BENCHMARK(BM_SafeTrace_3000CaixasDe300Carcacas)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
