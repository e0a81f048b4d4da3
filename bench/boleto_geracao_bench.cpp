// The boleto form's generation run over 200 receivables of one invoice on
// the embedded database (Faturamento 1: stored, not printed; every slip
// drawn anew), against a plain pair: the same titles laid out by the boleto
// component's GerarPDF and each file stored as one blob insert on plain
// SQLite.
//
// Counters (ratios, not absolute goals):
//   ms_boleto       milliseconds per slip of the module's run
//   ms_boleto_par   milliseconds per slip of the plain pair
//   razao           ms_boleto / ms_boleto_par, both measured in the same run
// Aim: razao at most 1.5.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "boletos/BoletoKit/bkCobranca.h"
#include "boletos/EdocImpressaoBoleto.h"
#include "host/SchemaLoader.h"
#include "platform/core/DateTime.h"
#include "platform/db/Database.h"
#include "platform/db/SessionHandle.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"
#include "platform/office/Files.h"
#include "platform/ui/Application.h"
#include "platform/ui/Owned.h"

namespace {

using namespace nf::boletos;
using Relogio = std::chrono::steady_clock;
constexpr int kTitulos = 200;

// Holds both sides of the comparison: the embedded database the form works on and the plain SQLite
// one that ParSimples fills. Both live in memory, so neither side pays for a database file.
struct Banco {
  std::shared_ptr<db::Connection> sessao;
  std::shared_ptr<host::SessionHandle> handle;
  std::unique_ptr<db::TDatabase> database;
  sqlite3* plano = nullptr;

  Banco() {
    db::sqlite::EmbeddedOptions o;
    o.path = ":memory:";
    sessao = db::sqlite::OpenEmbedded(o);
    host::RegisterHostObjects();
    host::LoadSchemas(*sessao, {});
    handle = std::make_shared<host::SessionHandle>();
    // The handle carries the same connection as sessao, so rows inserted directly through sessao
    // are in the database that the TDatabase works on.
    handle->connection = sessao;
    database = std::make_unique<db::TDatabase>("Data_Base");
    database->SetHandle(handle);

    // These rows hang together by key. The titles inserted below name client 100, collection kind
    // 7, bank 237, account 2000, order 800 and invoice 900, so a number changed here must change
    // there too.
    for (const char* sql : {
             "INSERT INTO KORVA.CONFIG_KORVA (CALCULO_FATURAMENTO, CALCULO_MORA) VALUES ('METODO_A', 'METODO_C')",
             "INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, ENDERECO, BAIRRO, CIDADE, UF, CEP) "
             "VALUES (1, 'Frigorífico Modelo', '12.345.678/0001-90', 'Rua A, 10', 'Centro', 'Goiânia', 'GO', "
             "'74000-000')",
             "INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, NOME, RAZAO_SOCIAL, TIPO_PESSOA, CGC, ENDERECO, NUMERO, "
             "BAIRRO, CEP, CIDADE, UF) VALUES (100, 'Açougue Boi Gordo', 'Boi Gordo Ltda', 'J', '11.222.333/0001-81', "
             "'Av. Brasil', '500', 'Setor Sul', '74100-000', 'Goiânia', 'GO')",
             "INSERT INTO KORVA_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('74100-000', 1)",
             "INSERT INTO KORVA_FIN.CIDADE (CODIGO_CIDADE, NOME, UF) VALUES (1, 'Goiânia', 'GO')",
             "INSERT INTO KORVA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO, CARTEIRA, MULTA, "
             "PERCENTUAL_MORA_DIARIA, COBRANCA_REGISTRADA) VALUES (7, 'Boleto', 'CO', '17', 2, 0.33, 1)",
             "INSERT INTO KORVA_FIN.PARAMETROS (CODIGO_EMPRESA, SEQ_CONTA_CORRENTE_DEFAULT) VALUES (1, 2000)",
             "INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, DESCONTO_ABATIMENTO_BOLETO) VALUES (1, 1)",
             "INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO, NOTA_SAIDA, "
             "CODIGO_CLIENTE, VALOR_TOTAL) VALUES (900, 1, 800, 4711, 100, 200000)",
             "INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, NUMERO_PEDIDO) VALUES (800, 1, 321)",
             "INSERT INTO KORVA_FIN.BANCO (CODIGO_BANCO, NOME, SEQUENCIAL_CONTA_CORRENTE, LOCAL_PAGAMENTO, "
             "NUMERO_DOCUMENTO_BOLETO) VALUES (237, 'Bradesco', 2000, 'PAGÁVEL EM QUALQUER BANCO', 'T')",
             "INSERT INTO KORVA_FIN.CARTEIRA (CODIGO_BANCO, CARTEIRA, ESPECIE_BOLETO) VALUES (237, '17', 'DM')",
             "INSERT INTO KORVA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA) "
             "VALUES (2000, 237, '1234', '5')",
             "INSERT INTO KORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, CODIGO_EMPRESA, "
             "NUMERO_CONTA, DIGITO_CONTA, CODIGO_CEDENTE, DIGITO_CEDENTE, NUMERO_BOLETO) "
             "VALUES (2000, 2000, 1, '67890', '1', '1234567', '9', 41)",
             "INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (9, 900)",
         })
      sessao->Execute(sql);
    // One transaction covers the two inserts of each of the 200 titles, instead of a commit per
    // row.
    sessao->StartTransaction();
    for (int i = 0; i < kTitulos; ++i) {
      // Keys run from 5000 to 5199; ParSimples stores the same numbers in its titulo column.
      const std::string t = std::to_string(5000 + i);
      // Title i is numbered 4711/(i + 1), is worth 100 + 7i and falls due in 30 + i % 60 days. The
      // last one, i = 199, is 4711/200, worth 1493 and due in 49 days. ParSimples repeats these
      // formulas, so change both together.
      sessao->Execute(
          "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
          "CODIGO_CLIENTE, ID_ESPECIE_COBRANCA, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, NUMERO_TITULO, VALOR, "
          "DESCONTO, MULTA, MORA_DIARIA, DATA_EMISSAO, DATA_VENCIMENTO) VALUES (" + t +
          ", 1, 1, 100, 7, 237, 2000, '4711/" + std::to_string(i + 1) + "', " + std::to_string(100 + i * 7) +
          ", 5, 2, 1, SYSDATE, SYSDATE + " + std::to_string(30 + i % 60) + ")");
      sessao->Execute("INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, "
                      "SEQUENCIAL_PEDIDO, SEQUENCIAL_NOTA_SAIDA) VALUES (" + t + ", 800, 900)");
    }
    sessao->Commit();
    sqlite3_open(":memory:", &plano);
    sqlite3_exec(plano, "CREATE TABLE boleto (id INTEGER PRIMARY KEY, titulo INTEGER, nome TEXT, pdf BLOB)",
                 nullptr, nullptr, nullptr);
  }
  // The TDatabase goes first, while the handle and session it was given still exist; those two are
  // released by their shared pointers after this body. The plain connection is a raw pointer and
  // has to be closed by hand.
  ~Banco() {
    database.reset();
    sqlite3_close(plano);
  }
};

// The database is built on the first call and then kept until the process ends, so a repeated
// benchmark run works on the rows left by the one before.
Banco& Dados() {
  static Banco banco;
  return banco;
}

// Reads the whole file in binary mode, so no byte of the PDF is translated. A file that cannot be
// opened gives an empty string.
std::string Le(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The plain pair: each title laid out by the component and stored as one
// blob on plain SQLite.
void ParSimples(sqlite3* plano) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(plano, "INSERT INTO boleto (titulo, nome, pdf) VALUES (?, ?, ?)", -1, &s, nullptr);
  for (int i = 0; i < kTitulos; ++i) {
    TbkTitulo t;
    auto& conta = t.Cedente.ContaBancaria;
    // Bank, account, payee and payer repeat by hand the rows inserted in Banco, so that both sides
    // lay out slips with like contents.
    conta.Banco.SetCodigo("237");
    conta.CodigoAgencia = "1234";
    conta.DigitoAgencia = "5";
    conta.NumeroConta = "67890";
    conta.DigitoConta = "1";
    t.Cedente.Nome = "Frigorífico Modelo";
    t.Cedente.NumeroCPFCGC = "12.345.678/0001-90";
    t.Cedente.CodigoCedente = "1234567";
    t.Cedente.DigitoCodigoCedente = "9";
    t.Carteira = "17";
    // Numbering starts one above the NUMERO_BOLETO of 41 stored with the account: 42 for the first
    // title, 241 for the last.
    t.NossoNumero = std::to_string(42 + i);
    t.NumeroDocumento = "4711/" + std::to_string(i + 1);
    t.DataDocumento = core::Date();
    t.DataVencimento = core::Date() + 30 + i % 60;
    t.ValorDocumento = 100 + i * 7;
    t.Sacado.Nome = "Boi Gordo Ltda";
    t.Sacado.TipoInscricao = tiPessoaJuridica;
    t.Sacado.NumeroCPFCGC = "11.222.333/0001-81";
    t.Sacado.Endereco.Rua = "Av. Brasil, 500";
    t.Sacado.Endereco.Bairro = "Setor Sul";
    t.Sacado.Endereco.Cidade = "Goiânia";
    t.Sacado.Endereco.SetEstado("GO");
    t.Sacado.Endereco.SetCEP("74100000");
    t.Instrucoes.Add("Multa de 2% após o vencimento");
    core::TStringList linhas;
    const std::string arquivo = t.GerarPDF("X", "A", linhas);
    // The component leaves a file, so reading it back is part of the pair's measured cost.
    const std::string pdf = Le(arquivo);
    sqlite3_bind_int(s, 1, 5000 + i);
    // Bindings outlive sqlite3_reset, while arquivo and pdf end with each pass. SQLITE_TRANSIENT
    // makes SQLite take its own copies, so no binding is left pointing at freed memory.
    sqlite3_bind_text(s, 2, arquivo.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(s, 3, pdf.data(), static_cast<int>(pdf.size()), SQLITE_TRANSIENT);
    sqlite3_step(s);
    // A stepped statement must be reset before it accepts new bindings; without this the next
    // title's binds would be refused.
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
}

// Times the module and the plain pair one after the other within each iteration and sums them
// apart, so both meet similar machine conditions and the ratio stays meaningful.
void BM_GeracaoBoletos_200Titulos(benchmark::State& state) {
  // Fetched before the loop, so building the database falls outside the timing.
  Banco& b = Dados();
  double modulo = 0, par = 0;
  for (auto _ : state) {
    auto inicio = Relogio::now();
    {
      // The form leaves scope before the clock is read, so whatever its release costs is counted
      // in modulo.
      auto f = ui::CreateOwned<TF_eDocImpressaoBoleto>(ui::Application());
      f->Faturamento = 1;
      benchmark::DoNotOptimize(f->GerarBoleto("A", "I", 0, core::Date(), "", true, false, false));
    }
    modulo += std::chrono::duration<double>(Relogio::now() - inicio).count();
    inicio = Relogio::now();
    ParSimples(b.plano);
    par += std::chrono::duration<double>(Relogio::now() - inicio).count();
    // Clearing comes after both clocks are read, so it weighs on neither sum, and the log does not
    // carry over into the next iteration.
    b.sessao->ClearStatementLog();
  }
  // Slips drawn per side: two iterations of 200 make 400. A modulo of 2 seconds would then give 2
  // * 1000 / 400 = 5 ms per slip.
  const double n = static_cast<double>(state.iterations()) * kTitulos;
  state.counters["ms_boleto"] = benchmark::Counter(modulo * 1000 / n);
  state.counters["ms_boleto_par"] = benchmark::Counter(par * 1000 / n);
  state.counters["razao"] = benchmark::Counter(par > 0 ? modulo / par : 0);
  // Shows how many slip rows the table holds at the end, as a check that the run really stored
  // them. It is a plain total, not divided by the iterations.
  state.counters["linhas"] = benchmark::Counter(static_cast<double>(
      b.sessao->Execute("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO").rows[0][0].AsInteger()));
}
BENCHMARK(BM_GeracaoBoletos_200Titulos)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
