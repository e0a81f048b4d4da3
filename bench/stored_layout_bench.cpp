// A pre-printed invoice's report: loading its stored layout (the text the
// layout table keeps) and preparing its page, beside building the same
// report in code and preparing it, in one run. "stored_over_code" is their
// ratio: what reading the layout text costs on top of the layout work that
// both share; "ms_code" and "ms_stored" are the mean times per report.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/report/StoredLayout.h"
#include "platform/ui/Application.h"

namespace {

using namespace report;

// An invoice of 30 items in memory.
class Rows : public TReportData {
public:
  // Both lists are taken by value and moved in. `f` names the columns in the order of the values
  // in a row: `Value` uses the index of a name as the index into the row.
  Rows(std::vector<std::string> f, std::vector<std::vector<core::Variant>> r) : f_(std::move(f)), r_(std::move(r)) {}
  void First() override { i_ = 0; }
  void Next() override { ++i_; }
  // With no rows this is true from the start, so a loop over the data ends before reading a value.
  bool Eof() const override { return i_ >= r_.size(); }
  // Looks the name up by a linear search and returns that cell of the current row. An unknown name
  // throws `EReportError`; a known name read past the last row makes `r_.at` throw
  // `std::out_of_range`.
  core::Variant Value(const std::string& f) const override {
    for (size_t k = 0; k < f_.size(); ++k)
      if (f_[k] == f) return r_.at(i_)[k];
    throw EReportError("Campo '" + f + "' não encontrado");
  }
  std::string DisplayText(const std::string& f) const override { return core::VarToStr(Value(f)); }
  bool IsNumeric(const std::string& f) const override { return Value(f).IsNumeric(); }

private:
  std::vector<std::string> f_;
  std::vector<std::vector<core::Variant>> r_;
  size_t i_ = 0;
};

// The invoice side is a single row, so the outer detail band has one record to print.
Rows Nota() {
  return Rows({"NOME_DESTINATARIO", "VALOR_TOTAL", "VALOR_TOTAL_EXTENSO"},
              {{"Supermercado Bom Preço Ltda", 1234.5, "MIL DOSCIENTOS TREINTA Y CUATRO CON 50/100 GUARANIES"}});
}
// Thirty rows, with amounts from 10.5 to 315.
Rows Itens() {
  std::vector<std::vector<core::Variant>> r;
  for (int i = 1; i <= 30; ++i) r.push_back({"CARNE BOVINA " + std::to_string(i), i * 10.5});
  return Rows({"XPROD_I04", "VPROD_I11"}, r);
}

// Builds an outer report over `nota` holding a subreport over `itens`. The reports get plain
// pointers to both, so the rows must outlive them. The caller frees the outer report, which has no
// owner; the inner one is created under it.
TReport* EmCodigo(TReportData* nota, TReportData* itens) {
  auto* r = ui::Create<TReport>(nullptr);
  r->Page.PaperWidth = r->Page.PaperHeight = Mm(180);
  r->SetData(nota);
  TBand* titulo = r->AddBand(TBandType::btTitle, "Titulo", 40);
  titulo->Add<TRLabel>("LTitulo")->Caption = "FACTURA";
  TBand* detalhe = r->AddBand(TBandType::btDetail, "Detalhe", 60);
  for (const char* campo : {"NOME_DESTINATARIO", "VALOR_TOTAL", "VALOR_TOTAL_EXTENSO"}) {
    auto* t = detalhe->Add<TRDBText>(campo);
    t->DataField = campo;
    t->Width = 500;
    t->Height = 16;
  }
  auto* sub = detalhe->Add<TRSubReport>("Itens");
  auto* ri = ui::Create<TReport>(r);
  ri->SetData(itens);
  TBand* item = ri->AddBand(TBandType::btDetail, "Item", 16);
  auto* p = item->Add<TRDBText>("Produto");
  p->DataField = "XPROD_I04";
  p->Width = 300;
  p->Height = 16;
  auto* v = item->Add<TRDBText>("Valor");
  v->DataField = "VPROD_I11";
  v->DisplayFormat = "#,##0.00";
  v->Left = 320;
  v->Width = 100;
  v->Height = 16;
  sub->Report = ri;
  return r;
}

void BM_LayoutArmazenado(benchmark::State& state) {
  Rows nota = Nota(), itens = Itens();
  // `SaveLayout` and `LoadLayout` get the same table, so the names in the text lead back to the
  // same rows.
  TPipelines pipelines{{"RBpp_NotaFiscal", &nota}, {"RBpp_ItemNota", &itens}};
  std::string texto;
  {
    // The text is saved once, outside the timed loop, from the very report the coded half builds,
    // so both halves lay out the same thing.
    TReport* r = EmCodigo(&nota, &itens);
    texto = SaveLayout(*r, pipelines);
    r->Free();
  }
  double msCodigo = 0, msArmazenado = 0;
  int64_t n = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    TReport* a = EmCodigo(&nota, &itens);
    benchmark::DoNotOptimize(a->Prepare().PageCount());
    // Freeing falls inside the timed span on both sides, so teardown weighs on each.
    a->Free();
    auto t1 = std::chrono::steady_clock::now();
    TReport* b = LoadLayout(nullptr, texto, pipelines);
    benchmark::DoNotOptimize(b->Prepare().PageCount());
    b->Free();
    auto t2 = std::chrono::steady_clock::now();
    msCodigo += std::chrono::duration<double, std::milli>(t1 - t0).count();
    msArmazenado += std::chrono::duration<double, std::milli>(t2 - t1).count();
    ++n;
  }
  state.counters["ms_code"] = msCodigo / n;
  state.counters["ms_stored"] = msArmazenado / n;
  // The sums cover the same iterations, so the ratio needs no division by `n`: 2 ms in code
  // against 3 ms stored gives 1.5.
  state.counters["stored_over_code"] = msArmazenado / msCodigo;
}
BENCHMARK(BM_LayoutArmazenado)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
