// The invoice browser's list opened on the embedded database: 100,000
// outgoing invoices of company 1 over 100 days (1,000 a day, each with its
// NF-e), 20,000 of company 2 on the same days; the period of the list is 10
// days, so 10,000 invoices of company 1 are in it (every status box ticked).
//
// Counters per opening of the list ("&Localiza"):
//   linhas_lista     rows the list holds (the period's invoices)
//   linhas_varridas  rows the database stepped through in full scans of a
//                    table or index; the list reaches its invoices through
//                    the company and issue-date index, so the invoices
//                    outside the company and period are never read and this
//                    stays 0
//   ms_por_mil       milliseconds per 1,000 rows of the list
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/SchemaLoader.h"
#include "invoices/NotasFiscais.h"
#include "platform/db/Database.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"
#include "platform/db/SessionHandle.h"
#include "platform/ui/Application.h"

namespace {

constexpr int kDias = 100;
constexpr int kPorDia = 1000;
constexpr int kOutraEmpresaPorDia = 200;
constexpr int kDiasPeriodo = 10;

struct Banco {
  std::shared_ptr<db::Connection> sessao;
  std::shared_ptr<host::SessionHandle> handle;
  std::unique_ptr<db::TDatabase> database;
  nf::notas::TF_NotasFiscais* form = nullptr;
  core::TDateTime primeiroDia = core::EncodeDate(2026, 1, 1);

  Banco() {
    db::sqlite::EmbeddedOptions o;
    o.path = ":memory:";
    sessao = db::sqlite::OpenEmbedded(o);
    host::RegisterHostObjects();
    host::LoadSchemas(*sessao, {});
    Exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
    Exec("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, UF, CIDADE) VALUES "
         "(1, 'Frigorífico Modelo', 'SP', 'Campinas')");
    Exec("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, UF, CIDADE) VALUES "
         "(2, 'Abatedouro Norte', 'PA', 'Belém')");
    Exec("INSERT INTO KORVA.EMPRESAS_PERMITIDAS (CODIGO_EMPRESA) VALUES (1)");
    Exec("INSERT INTO KORVA.EMPRESAS_PERMITIDAS (CODIGO_EMPRESA) VALUES (2)");
    Exec("INSERT INTO KORVA_FIN.INDICE (CODIGO_INDICE, DESCRICAO) VALUES (1, 'Real')");
    for (int c = 1; c <= 50; ++c)
      Exec("INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, NOME, UF) VALUES (" + std::to_string(c) +
           ", 'Cliente " + std::to_string(c) + "', 'SP')");
    sessao->StartTransaction();
    int sequencial = 0;
    const char* situacoes[] = {"G", "I", "C", "R"};
    const char* estados[] = {"D", "A", "C", "G"};
    for (int dia = 0; dia < kDias; ++dia) {
      for (int n = 0; n < kPorDia + kOutraEmpresaPorDia; ++n) {
        ++sequencial;
        int empresa = n < kPorDia ? 1 : 2;
        int s = sequencial % 4;
        std::vector<db::Bind> nf{db::Bind{"I", sequencial}, db::Bind{"E", empresa}, db::Bind{"S", estados[s]},
                                 db::Bind{"U", "FATURAMENTO"},
                                 db::Bind{"D", core::Variant::FromDate(primeiroDia + dia + 0.4)}};
        sessao->Execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO, FORMA_EMISSAO, "
                        "USUARIO_CRIACAO, DATA_CRIACAO, EMITENTE) VALUES (:I, :E, :S, 1, :U, :D, 0)",
                        nf);
        std::vector<db::Bind> ns{db::Bind{"Q", sequencial},
                                 db::Bind{"E", empresa},
                                 db::Bind{"N", sequencial},
                                 db::Bind{"D", core::Variant::FromDate(primeiroDia + dia)},
                                 db::Bind{"S", situacoes[s]},
                                 db::Bind{"C", 1 + sequencial % 50},
                                 db::Bind{"V", 100.0 + sequencial % 1000}};
        sessao->Execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, "
                        "ESPECIE, DATA_EMISSAO, DATA_SAIDA, SITUACAO, CODIGO_CLIENTE, CODIGO_INDICE, VALOR_TOTAL, "
                        "ID_NOTA_FISCAL) VALUES (:Q, :E, :N, '1', 'NFE', :D, :D, :S, :C, 1, :V, :Q)",
                        ns);
      }
    }
    sessao->Commit();
    handle = std::make_shared<host::SessionHandle>();
    handle->connection = sessao;
    database = std::make_unique<db::TDatabase>("Data_Base");
    database->SetHandle(handle);

    form = ui::Create<nf::notas::TF_NotasFiscais>(ui::Application());
    form->Show();
    for (ui::TCheckBox* c : {form->CkbEmEmissao, form->CkbEmitidas, form->CkbCanceladas, form->CkbDenegadas})
      c->SetChecked(true);
    // The last ten days of the hundred.
    form->AdrockDateTimeEdit1->SetDate(primeiroDia + kDias - kDiasPeriodo);
    form->AdrockDateTimeEdit2->SetDate(primeiroDia + kDias - 1);
  }
  ~Banco() {
    if (form) form->Free();
    database.reset();
  }

  void Exec(const std::string& sql) { sessao->Execute(sql); }
};

Banco& Dados() {
  static Banco banco;
  return banco;
}

void BM_NotasFiscais_AbrirLista(benchmark::State& state) {
  Banco& b = Dados();
  int64_t linhas = 0, varridas = 0;
  double segundos = 0;
  for (auto _ : state) {
    int64_t antes = db::sqlite::CountersOf(*b.sessao).fullScanSteps;
    auto inicio = std::chrono::steady_clock::now();
    b.form->B_LocalizaClick(nullptr);
    segundos += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    varridas += db::sqlite::CountersOf(*b.sessao).fullScanSteps - antes;
    linhas += b.form->MainTable.RecordCount();
  }
  if (linhas != static_cast<int64_t>(state.iterations()) * kPorDia * kDiasPeriodo)
    state.SkipWithError("the list does not hold the period's invoices");
  state.counters["linhas_lista"] = static_cast<double>(linhas) / static_cast<double>(state.iterations());
  state.counters["linhas_varridas"] = static_cast<double>(varridas) / static_cast<double>(state.iterations());
  state.counters["ms_por_mil"] = segundos * 1000.0 / (static_cast<double>(linhas) / 1000.0);
}
BENCHMARK(BM_NotasFiscais_AbrirLista)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
