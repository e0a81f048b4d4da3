// Barcode numbers and digitable lines of 1,000,000 titles spread over every
// registered bank, on one core. Goal: at least 1,000,000 titles per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "boletos/BoletoKit/bkBancos.h"
#include "boletos/BoletoKit/bkCobranca.h"
#include "boletos/BoletoKit/bkDigitos.h"

namespace {

using namespace nf::boletos;

constexpr int kTitulos = 1000000;
constexpr int kPorBanco = 32;

// Builds kPorBanco titles for each registered bank code, with branch, account, due date and amount
// varying by i. For i = 31 the due date is 31 * 17 = 527 days after 1 January 2025 and the amount
// is 3836.95.
std::vector<std::unique_ptr<TbkTitulo>> Carteira() {
  std::vector<std::unique_ptr<TbkTitulo>> r;
  for (const std::string& banco : CodigosBancosRegistrados()) {
    for (int i = 0; i < kPorBanco; ++i) {
      auto t = std::make_unique<TbkTitulo>();
      auto& conta = t->Cedente.ContaBancaria;
      conta.Banco.SetCodigo(banco);
      conta.CodigoAgencia = std::to_string(1000 + i);
      conta.DigitoAgencia = "5";
      conta.PostoAgencia = "07";
      conta.NumeroConta = std::to_string(6789012 + i);
      conta.DigitoConta = "3";
      conta.TipoContrato = "11";
      conta.NumeroContrato = "2233445";
      conta.DigitoContrato = "6";
      t->Cedente.CodigoCedente = "7654321";
      t->Cedente.DigitoCodigoCedente = "8";
      // Odd i gives a seven-digit number and even i a six-digit one, so each bank is run with both
      // lengths.
      t->Cedente.CodigoConvenio = i % 2 ? "1234567" : "123456";
      t->Cedente.CodigoEmpresaBanco = "99887766";
      t->Carteira = "109";
      t->Parcela = "1";
      t->DataJuliana = "2354";
      t->DataVencimento = DataDe(2025, 1, 1) + i * 17;
      t->ValorDocumento = 10.0 + i * 123.45;
      r.push_back(std::move(t));
    }
  }
  return r;
}

void BM_CodigoBarraELinhaDigitavel(benchmark::State& state) {
  auto titulos = Carteira();
  const size_t n = titulos.size();
  for (auto _ : state) {
    for (int i = 0; i < kTitulos; ++i) {
      TbkTitulo& t = *titulos[i % n];
      // A title comes round again after n steps and gets a new number each time. The numbers run
      // from 100000 to 1099999, growing from six to seven digits at i = 900000.
      t.NossoNumero = std::to_string(100000 + i);
      auto cb = t.CodigoBarra();
      std::string linha = cb->LinhaDigitavel();
      benchmark::DoNotOptimize(linha);
    }
  }
  // One iteration is kTitulos titles, so the reported items per second can be read directly
  // against the goal.
  state.SetItemsProcessed(state.iterations() * kTitulos);
}
BENCHMARK(BM_CodigoBarraELinhaDigitavel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
