// A document template of 200 copies: filling each copy's placeholders
// (read the text entry, find the placeholders in the text, write the
// archive again) beside copying the template 200 times unchanged, in one
// run. "fill_over_copy" is their ratio: what the filling costs on top of
// writing the copies, which both do; "ms_copy" and "ms_fill" are the mean
// times of the 200 copies.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/office/Files.h"
#include "platform/office/Templates.h"

namespace {

// A two-page contract: 60 paragraphs, each with two placeholders, one of
// them split over runs as a word processor leaves it.
std::string Documento() {
  std::string corpo;
  for (int i = 0; i < 60; ++i)
    corpo += "<w:p><w:r><w:t xml:space=\"preserve\">Cláusula " + std::to_string(i) +
             ": o CONTRATANTE &lt;&lt;CLI</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>ENTE&gt;&gt;, inscrito sob "
             "&lt;&lt;CNPJ&gt;&gt;, declara conhecer as condições do transporte.</w:t></w:r></w:p>";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document><w:body>" + corpo + "</w:body></w:document>";
}

void BM_ModeloDocumento(benchmark::State& state) {
  char modelo[] = "/tmp/nf-bench-modelo-XXXXXX";
  const std::string pasta = mkdtemp(modelo);
  const std::string arquivo = pasta + "/contrato.docx";
  office::WriteZip(arquivo, {{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", Documento()},
                             {"word/styles.xml", std::string(20000, ' ')}});
  constexpr int kCopias = 200;
  double msCopia = 0, msPreenche = 0;
  int64_t n = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kCopias; ++i)
      office::CopyFile(arquivo, pasta + "/copia" + std::to_string(i) + ".docx", false);
    auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < kCopias; ++i)
      office::FillTemplate(arquivo, pasta + "/contrato" + std::to_string(i) + ".docx",
                           {{"CLIENTE", "Supermercado Bom Preço Ltda " + std::to_string(i)},
                            {"CNPJ", "11.222.333/0001-44"}});
    auto t2 = std::chrono::steady_clock::now();
    msCopia += std::chrono::duration<double, std::milli>(t1 - t0).count();
    msPreenche += std::chrono::duration<double, std::milli>(t2 - t1).count();
    ++n;
  }
  state.counters["ms_copy"] = msCopia / n;
  state.counters["ms_fill"] = msPreenche / n;
  state.counters["fill_over_copy"] = msPreenche / msCopia;
  std::error_code ec;
  std::filesystem::remove_all(pasta, ec);
}
BENCHMARK(BM_ModeloDocumento)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
