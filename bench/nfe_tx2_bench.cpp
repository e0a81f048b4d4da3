// The TX2 text of NF-e documents built by the manager form on the embedded
// database: one invoice of 990 items, a batch of 50 invoices of 20 items
// each (the batch envelope and every document's text), and a point-of-sale
// coupon of 990 items (its NFC-e body) beside the invoice.
//
// Counters (ratios, not absolute goals):
//   us_por_item      microseconds of the build per item
//   fracao_banco     share of the build spent inside database calls
//                    (statement translation, SQLite, the host's emulated
//                    objects, value conversion)
//   comandos_item    database calls per item
//   razao_nota       (the coupon) its time per item over the 990-item
//                    invoice's, both built in each iteration
// The rest of the time is the form's own work: parameters, datasets,
// fields and the text lines.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "edoc/TX2.h"
#include "edoc/eDoc.h"
#include "host/SchemaLoader.h"
#include "platform/host/GlobalLibrary.h"
#include "platform/db/Database.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"
#include "platform/db/SessionHandle.h"
#include "platform/ui/Application.h"

namespace {

using Relogio = std::chrono::steady_clock;

// The session as the module sees it, with the time spent in each call.
class SessaoCronometrada : public db::Connection {
public:
  explicit SessaoCronometrada(std::shared_ptr<db::Connection> real) : real_(std::move(real)) {}
  using db::Connection::Execute;
  // The one override that measures: the wall time of the forwarded call goes into segundos and one
  // is added to comandos. Both additions come after the call, so a call that throws leaves the
  // totals as they were.
  db::StatementResult Execute(const std::string& sql, std::vector<db::Bind>& binds) override {
    auto inicio = Relogio::now();
    db::StatementResult r = real_->Execute(sql, binds);
    segundos += std::chrono::duration<double>(Relogio::now() - inicio).count();
    ++comandos;
    return r;
  }
  // Transaction control is forwarded without the clock, so any time it takes is missing from
  // fracao_banco and counts as the form's own work.
  void StartTransaction() override { real_->StartTransaction(); }
  void Commit() override { real_->Commit(); }
  void Rollback() override { real_->Rollback(); }
  bool InTransaction() const override { return real_->InTransaction(); }
  std::string UserName() const override { return real_->UserName(); }
  const std::vector<db::LogEntry>& StatementLog() const override { return real_->StatementLog(); }
  void ClearStatementLog() override { real_->ClearStatementLog(); }
  // The benchmarks call this before they take the start time, so emptying the real connection's
  // statement log is not part of the measured build.
  void Zera() {
    segundos = 0;
    comandos = 0;
    real_->ClearStatementLog();
  }
  // Totals since the last Zera. The benchmarks read them right after a build and add them to sums
  // of their own.
  double segundos = 0;
  long comandos = 0;

private:
  // Shared with Banco::sessao: a statement sent through sessao reaches the same database but
  // bypasses the two counters.
  std::shared_ptr<db::Connection> real_;
};

// The host's database with the invoices to build, and the manager form.
struct Banco {
  std::shared_ptr<db::Connection> sessao;
  std::shared_ptr<SessaoCronometrada> cronometrada;
  std::shared_ptr<host::SessionHandle> handle;
  std::unique_ptr<db::TDatabase> database;
  host::TGlobal_Library biblioteca;
  // Null until Form() is first called; ~Banco frees it.
  nf::edoc::TF_eDoc* form = nullptr;

  // The schemas have to be loaded before the first INSERT, which needs their tables. All rows go
  // in here, once, and the benchmarks reach this through Dados() before their loops, so the
  // filling is never timed.
  Banco() {
    db::sqlite::EmbeddedOptions o;
    o.path = ":memory:";
    sessao = db::sqlite::OpenEmbedded(o);
    host::RegisterHostObjects();
    // Every schema: the coupon's tables lean on several of them.
    host::LoadSchemas(*sessao, {});
    cronometrada = std::make_shared<SessaoCronometrada>(sessao);
    handle = std::make_shared<host::SessionHandle>();
    // The database object works through the timed wrapper rather than through sessao; this is what
    // makes its statements show up in fracao_banco and comandos_item.
    handle->connection = cronometrada;
    database = std::make_unique<db::TDatabase>("Data_Base");
    database->SetHandle(handle);

    Exec("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, CIDADE, CODIGO_MUNICIPIO, "
         "LOGRADOURO, NUMERO, BAIRRO, CEP, INSCRICAO_ESTADUAL, REGIME_TRIBUTARIO, TIPO_PESSOA) VALUES "
         "(1, 'Frigorífico Modelo', '12.345.678/0001-99', 'SP', 'Campinas', '3509502', 'Rod. SP-101', 'km 12', "
         "'Distrito Industrial', '13050-000', '244123456110', 3, 'J')");
    Exec("INSERT INTO KORVA_NFE.PARAMETROS (CODIGO_EMPRESA, VERSAO_XML, IDENTIFICACAO_AMBIENTE_NFE) VALUES "
         "(1, '4.00', 1)");
    Exec("INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE) VALUES (1, 1)");
    Exec("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, CPF_CNPJ, INDICADOR_IE, "
         "INSCRICAO_ESTADUAL, LOGRADOURO, NUMERO, BAIRRO, CODIGO_MUNICIPIO, MUNICIPIO, UF, CEP) VALUES "
         "(300, 3001, 'Supermercado Bom Preço', '11.222.333/0001-44', 1, '110042490114', 'Av. Paulista', '1000', "
         "'Bela Vista', '3550308', 'São Paulo', 'SP', '01310-100')");
    // Invoice 1 is the large one; the loop below adds 100 to 149 for the batch. The benchmarks
    // repeat these ids and item counts as literals, so a change here has to be made there as well.
    Nota(1, 990);
    for (int n = 0; n < 50; ++n) Nota(100 + n, 20);
    // The point of sale: the same session serves as the host's second
    // connection (an in-memory database has no file to open twice).
    biblioteca.DBXConnection.ConnectionFactoryHook = [this](db::TDatabase&) { return cronometrada; };
    // The hook above has to be set before this call, as it supplies the connection. It captures
    // this, which stays valid because the only Banco is the static in Dados() and never moves.
    biblioteca.DBXConnection.Open();
    Exec("INSERT INTO KORVA_PDV.EMPRESA (CODIGO_EMPRESA, CGC, RAZAO_SOCIAL, CODIGO_UF, CODIGO_MUNICIPIO, UF, "
         "REGIME_TRIBUTARIO) VALUES (1, '12.345.678/0001-99', 'Frigorífico Modelo', '35', '3509502', 'SP', 3)");
    Exec("INSERT INTO KORVA_PDV.PARAMETROS (CODIGO_EMPRESA, VERSAO_XML_NFCE, VERSAO_XML, "
         "IDENTIFICACAO_AMBIENTE_NFCE) VALUES (1, '4.00', '4.00', 1)");
    Exec("INSERT INTO KORVA_PDV.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO) VALUES (1, '65')");
    Exec("INSERT INTO KORVA_PDV.NATUREZA_OPERACAO (ID_NATUREZA_OPERACAO, CODIGO, DESCRICAO) VALUES (1, '5102', "
         "'Venda')");
    Exec("INSERT INTO KORVA_PDV.CUPOM (ID_CUPOM, ID_MODELO_DOCUMENTO_EFD, SITUACAO, CODIGO_EMPRESA, NUMERO_CUPOM, "
         "SERIE, CHAVE_ACESSO, TIPO_EMISSAO_NFCE, DATA_EMISSAO) VALUES (1, 1, 'D', 1, 501, '1', "
         "'35260312345678000199650010000005011000000017', 1, SYSDATE)");
    // The amounts of a row agree with each other: 10.5 x 14.93 = 156.765, stored as 156.77, and
    // 18% of that is 28.22.
    for (int i = 1; i <= 990; ++i)
      Exec("INSERT INTO KORVA_PDV.CUPOM_ITEM (ID_CUPOM_ITEM, ID_CUPOM, ID_NATUREZA_OPERACAO, CODIGO_PRODUTO, "
           "DESCRICAO, EAN, NCM, CFOP, UNIDADE, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, ORIGEM, ICMS_CST, "
           "VALOR_BASE_ICMS, ALIQUOTA_ICMS, VALOR_ICMS, PIS_CST, COFINS_CST) VALUES (" +
           std::to_string(i) + ", 1, 1, 'PRD-" + std::to_string(i) +
           "', 'CARNE BOVINA CONGELADA', '7891234567895', '02023000', '5102', 'KG', 10.5, 14.93, 156.77, 0, '00', "
           "156.77, 18, 28.22, '01', '01')");
    // The payment equals the sum of the items, 990 x 156.77 = 155202.30, so it has to follow any
    // change to their count or value.
    Exec("INSERT INTO KORVA_PDV.CUPOM_PAGAMENTO (ID_CUPOM_PAGAMENTO, ID_CUPOM, VALOR) VALUES (1, 1, 155202.30)");
  }
  // The form goes first, while the database object and the connections still exist, then the
  // database object; the other members follow in reverse order of declaration. The test covers a
  // run in which no benchmark asked for the form.
  ~Banco() {
    if (form) form->Free();
    database.reset();
  }

  void Exec(const std::string& sql) { sessao->Execute(sql); }

  // The access key is put together by the database from 25 fixed digits, the document number
  // padded to 9, a 1, the id padded to 8 and a 0, 44 digits in all. For id 100 the variable parts
  // are 000001100 and 00000100, so keys differ between invoices.
  void Nota(int id, int itens) {
    Exec("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, ESPECIE, "
         "TIPO_DOCUMENTO, SITUACAO, FORMA_EMISSAO, ORIGEM, CHAVE_ACESSO, NATUREZA_OPERACAO, FINALIDADE_EMISSAO, "
         "DATA_EMISSAO, DATA_SAIDA_ENTRADA, ID_ENTIDADE_DEST, MODALIDADE_FRETE, VALOR_PRODUTOS, VALOR_TOTAL, "
         "VALOR_BASE_ICMS, VALOR_ICMS, FORMA_PGTO_SEFAZ) VALUES (" +
         std::to_string(id) + ", 1, " + std::to_string(1000 + id) +
         ", '1', 'NFE', 1, 'D', 1, 'F', '3526031234567800019955001' || LPAD(" + std::to_string(1000 + id) +
         ", 9, '0') || '1' || LPAD(" + std::to_string(id) +
         ", 8, '0') || '0', 'VENDA', 1, SYSDATE, SYSDATE, 300, 9, 1000, 1000, 1000, 120, '15')");
    // Item ids are id * 10000 + i: invoice 1 takes 10001 to 10990 and invoice 100 starts at
    // 1000001. The ranges stay apart as long as an invoice has fewer than 10000 items.
    for (int i = 1; i <= itens; ++i)
      Exec("INSERT INTO KORVA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CST_ICMS, CPROD_I02, "
           "CEAN_I03, CEANTRIB_I12, XPROD_I04, NCM_I05, CFOP_I08, UCOM_I09, QCOM_I10, VUNCOM_I10A, VPROD_I11, "
           "UTRIB_I13, QTRIB_I14, VUNTRIB_I14A, ORIG_N11, CST_N12, MODBC_N13, VBC_N15, PICMS_N16, VICMS_N17, "
           "CST_Q06, CST_S06) VALUES (" +
           std::to_string(id * 10000 + i) + ", " + std::to_string(id) + ", " + std::to_string(i) +
           ", '000', 'PRD-" + std::to_string(i) +
           "', '7891234567895', '7891234567895', 'CARNE BOVINA CONGELADA', '02023000', '5101', 'KG', 10.5, "
           "14.93, 156.77, 'KG', 10.5, 14.93, '0', '00', '3', 156.77, 12, 18.81, '01', '01')");
  }

  // Creates the form on the first call and returns the same one afterwards. The benchmarks call it
  // before their loops, which keeps creation and parameter setup out of the measured time.
  nf::edoc::TF_eDoc& Form() {
    if (!form) {
      form = ui::Create<nf::edoc::TF_eDoc>(ui::Application());
      form->lblAmbiente->SetCaption("Produção");
      // The parameter has to be set before Open, which runs the query with it.
      form->Q_NFe.ParamByName("id_nota_fiscal").SetAsInteger(1);
      form->Q_NFe.Open();
      form->setarParametrosEDocNFCe(1, nf::edoc::tcDBE, 0, nf::edoc::oePDV);
    }
    return *form;
  }
};

// Built on the first call and shared by the three benchmarks, so the rows are inserted once per
// process, whichever benchmark runs first.
Banco& Dados() {
  static Banco banco;
  return banco;
}

// Takes sums over all iterations, so the iteration count cancels out: 3 iterations of 990 items in
// 0.297 s give 0.297 * 1e6 / 2970 = 100 us per item. itens must not be zero.
void Contadores(benchmark::State& state, double segundos, double banco, long comandos, long itens) {
  state.counters["us_por_item"] = benchmark::Counter(segundos * 1e6 / itens);
  state.counters["fracao_banco"] = benchmark::Counter(segundos > 0 ? banco / segundos : 0);
  // The cast keeps the fraction; two longs would divide to a whole number.
  state.counters["comandos_item"] = benchmark::Counter(static_cast<double>(comandos) / itens);
}

void BM_TX2_NotaDe990Itens(benchmark::State& state) {
  Banco& b = Dados();
  nf::edoc::TF_eDoc& f = b.Form();
  double total = 0, banco = 0;
  long comandos = 0, itens = 0;
  for (auto _ : state) {
    b.cronometrada->Zera();
    auto inicio = Relogio::now();
    nf::edoc::TNFe nfe;
    nfe.id_nota = 1;
    f.montarTX2NFe(nfe);
    // Uses the result, so the compiler cannot treat the build as dead code.
    benchmark::DoNotOptimize(nfe.NFe.Count());
    // The clock is read before nfe is destroyed at the end of the loop body, so total leaves out
    // its release, while the library's own time for the iteration includes it.
    total += std::chrono::duration<double>(Relogio::now() - inicio).count();
    banco += b.cronometrada->segundos;
    comandos += b.cronometrada->comandos;
    itens += 990;
  }
  Contadores(state, total, banco, comandos, itens);
}
// A fixed count of three replaces the library's search for a suitable number of iterations.
BENCHMARK(BM_TX2_NotaDe990Itens)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TX2_LoteDe50Notas(benchmark::State& state) {
  Banco& b = Dados();
  nf::edoc::TF_eDoc& f = b.Form();
  double total = 0, banco = 0;
  long comandos = 0, itens = 0;
  for (auto _ : state) {
    b.cronometrada->Zera();
    auto inicio = Relogio::now();
    // Sized once and never grown, because textos keeps pointers into its elements; a reallocation
    // would leave them dangling.
    std::vector<nf::edoc::TNFe> notas(50);
    std::vector<const core::TStringList*> textos;
    for (int n = 0; n < 50; ++n) {
      notas[n].id_nota = 100 + n;
      f.montarTX2NFe(notas[n]);
      textos.push_back(&notas[n].NFe);
    }
    // Envelope and final text are built inside the timed stretch, so their cost is spread over the
    // batch's items too.
    core::TStringList lote = nf::edoc::montarLoteTX2(textos);
    std::string texto = nf::edoc::TextoTX2(lote);
    benchmark::DoNotOptimize(texto.size());
    total += std::chrono::duration<double>(Relogio::now() - inicio).count();
    banco += b.cronometrada->segundos;
    comandos += b.cronometrada->comandos;
    // 50 invoices of 20 items, 1000 per iteration.
    itens += 50 * 20;
  }
  Contadores(state, total, banco, comandos, itens);
}
BENCHMARK(BM_TX2_LoteDe50Notas)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TX2_CupomDe990Itens(benchmark::State& state) {
  Banco& b = Dados();
  nf::edoc::TF_eDoc& f = b.Form();
  double cupom = 0, nota = 0, banco = 0;
  long comandos = 0, itens = 0;
  for (auto _ : state) {
    b.cronometrada->Zera();
    auto inicio = Relogio::now();
    nf::edoc::TNFCe nfce;
    nfce.id_NFCe = 1;
    f.montarTX2NFCe(nfce, nullptr);
    benchmark::DoNotOptimize(nfce.NFCe.Count());
    cupom += std::chrono::duration<double>(Relogio::now() - inicio).count();
    // Read before the invoice below is built, so the database share and the call count cover the
    // coupon alone. The invoice's calls still reach the wrapper, but the next Zera discards them.
    banco += b.cronometrada->segundos;
    comandos += b.cronometrada->comandos;
    itens += 990;
    // The plain pair: the invoice of as many items, in the same run.
    inicio = Relogio::now();
    nf::edoc::TNFe nfe;
    nfe.id_nota = 1;
    f.montarTX2NFe(nfe);
    benchmark::DoNotOptimize(nfe.NFe.Count());
    nota += std::chrono::duration<double>(Relogio::now() - inicio).count();
  }
  Contadores(state, cupom, banco, comandos, itens);
  // Both documents have 990 items, so the ratio of the total times is also the ratio per item: 0.6
  // s against 0.5 s gives 1.2. The equal counts are what make this shortcut valid.
  state.counters["razao_nota"] = benchmark::Counter(nota > 0 ? cupom / nota : 0);
}
BENCHMARK(BM_TX2_CupomDe990Itens)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
