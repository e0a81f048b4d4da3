// The expedition file of one invoice in format F (fixed text): 2,000
// shipped records, 10 fields, written by the manager form on the embedded
// database, against as many plain prepared SQLite statements as the file
// ran (one sqlite3 statement prepared once, each run bound, stepped, its
// text read, reset).
//
// Counters (ratios, not absolute goals):
//   ratio            CPU time of the file over that of the plain statements,
//                    both measured in the same iteration
//   comandos         database statements the file ran (the data query, the
//                    masks and one conversion per rendered value)
//   us_por_registro  microseconds of the file per record
// Run it pinned and repeated on a shared machine:
//   taskset -c 3 bench_expedicao_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <time.h>

#include <memory>
#include <string>
#include <vector>

#include "edoc/eDoc.h"
#include "edoc/eDocExpedicaoSql.h"
#include "host/SchemaLoader.h"
#include "platform/db/Database.h"
#include "platform/db/SessionHandle.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"
#include "platform/office/Files.h"
#include "platform/ui/Application.h"

namespace {

constexpr int kRegistros = 2000;

double CpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// The session as the module sees it, counting the statements it runs.
class SessaoContada : public db::Connection {
public:
  explicit SessaoContada(std::shared_ptr<db::Connection> real) : real_(std::move(real)) {}
  using db::Connection::Execute;
  db::StatementResult Execute(const std::string& sql, std::vector<db::Bind>& binds) override {
    ++comandos;
    return real_->Execute(sql, binds);
  }
  void Fetch(const std::string& sql, std::vector<db::Bind>& binds, db::RowSet& rows,
             db::ResultColumns& columns) override {
    ++comandos;
    real_->Fetch(sql, binds, rows, columns);
  }
  int64_t ExecuteRowsAffected(const std::string& sql, std::vector<db::Bind>& binds) override {
    ++comandos;
    return real_->ExecuteRowsAffected(sql, binds);
  }
  void StartTransaction() override { real_->StartTransaction(); }
  void Commit() override { real_->Commit(); }
  void Rollback() override { real_->Rollback(); }
  bool InTransaction() const override { return real_->InTransaction(); }
  std::string UserName() const override { return real_->UserName(); }
  const std::vector<db::LogEntry>& StatementLog() const override { return real_->StatementLog(); }
  void ClearStatementLog() override { real_->ClearStatementLog(); }
  long comandos = 0;

private:
  std::shared_ptr<db::Connection> real_;
};

// The host's database with one invoice of 2,000 boxes, a 10-field layout of
// format F, and the manager form.
struct Banco {
  std::shared_ptr<db::Connection> sessao;
  std::shared_ptr<SessaoContada> contada;
  std::shared_ptr<host::SessionHandle> handle;
  std::unique_ptr<db::TDatabase> database;
  nf::edoc::TF_eDoc* form = nullptr;
  sqlite3* plano = nullptr;
  sqlite3_stmt* comando = nullptr;

  Banco() {
    db::sqlite::EmbeddedOptions o;
    o.path = ":memory:";
    sessao = db::sqlite::OpenEmbedded(o);
    host::RegisterHostObjects();
    host::LoadSchemas(*sessao, {"KORVA", "KORVA_FIS", "KORVA_FIN", "KORVA_FRO", "KORVA_MAT", "KORVA_NFE",
                                "KORVA_NFE_SITUACAO", "KORVA_PCP", "KORVA_PDV", "KORVA_PEC", "KORVA_RH", "KORVA_VEN", "KORVA_VEN_ENTIDADE",
                                "KORVA_VEN_PEDIDOS", "KORVA_VEN_ROMANEIO", "KORVA_VEN_SAIDAS",
                                "KORVA_VEN_TRANSFERENCIA", "KORVA_NOTIFICACAO", "KORVA_VEN_VENDA_EXPEDICAO",
                                "KORVA_VEN_VENDA_EXPEDICAO_VISOES"});
    handle = std::make_shared<host::SessionHandle>();
    contada = std::make_shared<SessaoContada>(sessao);
    handle->connection = contada;
    database = std::make_unique<db::TDatabase>("Data_Base");
    database->SetHandle(handle);

    Exec("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SEQUENCIAL_NOTA) "
         "VALUES (1, 1, 1001, 501)");
    Exec("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO) "
         "VALUES (501, 1, 900)");
    Exec("INSERT INTO KORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, DESCRICAO) VALUES (1, 'CARNE BOVINA, COXÃO')");
    Exec("INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) "
         "VALUES (9000, 900, 1)");
    sessao->StartTransaction();
    for (int i = 1; i <= kRegistros; ++i)
      Exec("INSERT INTO KORVA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA, PESO, "
           "PESO_EMBALAGEM, QUANTIDADE, DATA_PRODUCAO, DATA_MOVIMENTACAO) VALUES (" +
           std::to_string(i) + ", 9000, " + std::to_string(100000 + i) + ", " + std::to_string(10 + i % 7) +
           ".125, 0.35, 1, SYSDATE - 1, SYSDATE)");
    sessao->Commit();
    Exec("INSERT INTO KORVA_VEN.LAYOUT_ARQUIVO_EXP_REC (ID_LAYOUT_ARQUIVO_EXP_REC, FORMATO) VALUES (1, 'F')");
    const char* campos[10][2] = {{"NUMERO_CAIXA", "000000"},     {"PESO_LIQUIDO", "9990,000"},
                                 {"PESO_BRUTO", "9990,00"},      {"QUANTIDADE", "0000"},
                                 {"TEXTO_FIXO_1", "LOJA"},       {"ZEROS_1", "0000"},
                                 {"DATA_PRODUCAO", "yyyymmdd"},  {"HORA_EXPEDICAO", "HH24:MI"},
                                 {"DESCRICAO_PRODUTO", "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"},
                                 {"NUMERO_NOTA", "99999999"}};
    for (int i = 0; i < 10; ++i)
      Exec("INSERT INTO KORVA_VEN.LAYOUT_EXP_REC_CAMPOS (ID_LAYOUT_EXP_REC_CAMPOS, ID_LAYOUT_ARQUIVO_EXP_REC, CAMPO, "
           "FORMATO, ORDEM) VALUES (" +
           std::to_string(i + 1) + ", 1, '" + campos[i][0] + "', '" + campos[i][1] + "', " + std::to_string(i + 1) +
           ")");

    sqlite3_open(":memory:", &plano);
    sqlite3_prepare_v2(plano, "SELECT ?1", -1, &comando, nullptr);
  }
  ~Banco() {
    if (form) form->Free();
    database.reset();
    sqlite3_finalize(comando);
    sqlite3_close(plano);
  }

  void Exec(const std::string& sql) { sessao->Execute(sql); }

  nf::edoc::TF_eDoc& Form() {
    if (!form) form = ui::Create<nf::edoc::TF_eDoc>(ui::Application());
    return *form;
  }

  // The data query as the manager builds it from the layout's fields.
  void Dados(db::TQuery& dados) {
    db::TQuery campos;
    campos.SetDatabaseName("Data_Base");
    campos.SQL.SetText(nf::edoc::sql::Q_LayoutArquivoCampos);
    campos.ParamByName("ID_LAYOUT_ARQUIVO_EXP_REC").SetAsFloat(1);
    campos.Open();
    dados.SetDatabaseName("Data_Base");
    dados.SQL.Add("SELECT");
    for (int n = 0; !campos.Eof(); campos.Next(), ++n)
      dados.SQL.Add(std::string(n == 0 ? "  TMP." : " ,TMP.") + campos.FieldByName("CAMPO").AsString() + " AS \"" +
                    campos.FieldByName("DESCRICAO").AsString() + "\"");
    for (const char* l : nf::edoc::sql::kFimDadosExpedicao) dados.SQL.Add(l);
    dados.ParamByName("ID_NOTA_FISCAL").SetAsFloat(1);
  }

  // `n` plain statements: bound, stepped, the text read, reset.
  size_t Plano(long n) {
    size_t bytes = 0;
    for (long i = 0; i < n; ++i) {
      sqlite3_bind_double(comando, 1, 10.125 + static_cast<double>(i % 7));
      sqlite3_step(comando);
      const unsigned char* t = sqlite3_column_text(comando, 0);
      bytes += t ? std::char_traits<char>::length(reinterpret_cast<const char*>(t)) : 0;
      sqlite3_reset(comando);
    }
    return bytes;
  }
};

void BM_ArquivoExpedicaoFormatoF(benchmark::State& state) {
  static Banco b;
  nf::edoc::TF_eDoc& f = b.Form();
  std::string arquivo = office::CreateTempFile("EXPEDICAO_NF_BENCH.txt");
  double arquivoNs = 0, planoNs = 0;
  long comandos = 0;
  for (auto _ : state) {
    db::TQuery dados;
    b.Dados(dados);
    b.contada->comandos = 0;
    b.sessao->ClearStatementLog();
    double inicio = CpuNs();
    dados.Open();
    f.formatarCampoLayout(dados, "F", 1, arquivo);
    arquivoNs += CpuNs() - inicio;
    long n = b.contada->comandos;
    comandos += n;
    inicio = CpuNs();
    benchmark::DoNotOptimize(b.Plano(n));
    planoNs += CpuNs() - inicio;
  }
  std::remove(arquivo.c_str());
  double iteracoes = static_cast<double>(state.iterations());
  state.counters["ratio"] = planoNs > 0 ? arquivoNs / planoNs : 0;
  state.counters["comandos"] = static_cast<double>(comandos) / iteracoes;
  state.counters["us_por_registro"] = arquivoNs / 1e3 / iteracoes / kRegistros;
}
BENCHMARK(BM_ArquivoExpedicaoFormatoF)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
