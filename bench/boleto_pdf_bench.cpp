// 1,000 slips of mixed banks from titles to PDF: all in one file, and one
// file per slip. The same run draws the same text, rules and bars with cairo
// alone (its own text calls, no layout engine) and reports the module's
// cost per slip and bytes per slip as ratios to that plain cost.
//
// Counters: ms_boleto and kb_boleto (the module), ms_boleto_cairo and
// kb_boleto_cairo (plain cairo), razao_ms and razao_bytes (module / plain).
// Aims: razao_ms at most 1.5; kb_boleto under 60.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "boletos/BoletoKit/bkBoleto.h"
#include "boletos/BoletoKit/bkCobranca.h"
#include "boletos/BoletoKit/bkDigitos.h"
#include "platform/core/DateTime.h"
#include "platform/office/Files.h"
#include "platform/report/Render.h"

namespace {

using namespace nf::boletos;
namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

constexpr int kBoletos = 1000;

// Banks of every layout: the CAIXA, 021 and unregistered 399 layouts and
// the default one with and without a logo.
const char* const kBancos[] = {"341", "104", "237", "033", "021", "399", "748", "001", "756", "422"};

std::vector<std::unique_ptr<TbkTitulo>> Titulos() {
  std::vector<std::unique_ptr<TbkTitulo>> r;
  for (int i = 0; i < kBoletos; ++i) {
    auto t = std::make_unique<TbkTitulo>();
    const char* banco = kBancos[i % std::size(kBancos)];
    auto& conta = t->Cedente.ContaBancaria;
    conta.Banco.SetCodigo(banco);
    conta.CodigoAgencia = std::to_string(1000 + i % 97);
    conta.DigitoAgencia = "5";
    conta.PostoAgencia = "07";
    conta.NumeroConta = std::to_string(67890 + i);
    conta.DigitoConta = "3";
    conta.TipoContrato = "11";
    conta.NumeroContrato = "2233445";
    conta.DigitoContrato = "6";
    t->CobrancaRegistrada = (i / std::size(kBancos)) % 2 == 0 && std::string(banco) == "399" ? 0 : 1;
    t->Cedente.Nome = "Frigorífico Almerind Ltda";
    t->Cedente.NumeroCPFCGC = "12345678000190";
    t->Cedente.CodigoCedente = "7654321";
    t->Cedente.DigitoCodigoCedente = "8";
    t->Cedente.CodigoConvenio = "1234567";
    t->Carteira = "12";
    t->NossoNumero = std::to_string(1000000 + i);
    t->NumeroDocumento = "NF-" + std::to_string(50000 + i);
    t->DataJuliana = "2354";
    t->DataDocumento = DataDe(2024, 8, 1);
    t->DataVencimento = DataDe(2024, 9, 1) + i % 60;
    t->ValorDocumento = 100.0 + i * 7.31;
    t->Sacado.Nome = "Cliente " + std::to_string(i) + " Comércio de Carnes Ltda";
    t->Sacado.TipoInscricao = tiPessoaJuridica;
    t->Sacado.NumeroCPFCGC = "98765432000155";
    t->Sacado.Endereco.Rua = "Rua das Acácias";
    t->Sacado.Endereco.Numero = std::to_string(i);
    t->Sacado.Endereco.Bairro = "Centro";
    t->Sacado.Endereco.Cidade = "Cuiabá";
    t->Sacado.Endereco.SetEstado("MT");
    t->Sacado.Endereco.SetCEP("78005000");
    t->Instrucoes.Add("Não receber após 30 dias do vencimento");
    t->Instrucoes.Add("Multa de 2% após o vencimento");
    r.push_back(std::move(t));
  }
  return r;
}

// ------------------------------------------------------------ plain cairo

constexpr double kPtPorPx = 72.0 / 96.0;

void Pintar(cairo_t* cr, const report::TPreparedPage& p) {
  cairo_save(cr);
  cairo_scale(cr, kPtPorPx, kPtPorPx);
  cairo_set_line_width(cr, 1);
  for (const report::TPageItem& it : p.Items) {
    switch (it.kind) {
      case report::TPageItem::Text: {
        if (it.text.empty()) break;
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                               (it.font.Style & ui::fsBold) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, it.font.Size * 96.0 / 72.0);
        cairo_move_to(cr, it.x, it.y + it.font.Size * 96.0 / 72.0);
        size_t ini = 0;
        for (;;) {  // memo lines one under the other
          size_t fim = it.text.find("\r\n", ini);
          std::string linha = it.text.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini);
          cairo_show_text(cr, linha.c_str());
          if (fim == std::string::npos) break;
          ini = fim + 2;
          double x, y;
          cairo_get_current_point(cr, &x, &y);
          cairo_move_to(cr, it.x, y + it.font.Size * 1.4);
        }
        break;
      }
      case report::TPageItem::Line:
        cairo_move_to(cr, it.x, it.y);
        cairo_line_to(cr, it.x + it.w, it.y + it.h);
        cairo_stroke(cr);
        break;
      case report::TPageItem::Rect:
        cairo_rectangle(cr, it.x, it.y, it.w, it.h);
        if (!it.transparent) cairo_fill(cr);
        else cairo_stroke(cr);
        break;
      case report::TPageItem::Bars:
        for (size_t i = 0; i + 1 < it.bars.size(); i += 2)
          cairo_rectangle(cr, it.x + it.bars[i] * it.w, it.y, it.bars[i + 1] * it.w, it.h);
        cairo_fill(cr);
        break;
      case report::TPageItem::Image:
        break;
    }
  }
  cairo_restore(cr);
  cairo_show_page(cr);
}

struct Medida {
  double ms = 0;
  double bytes = 0;
  double msLayout = 0, msPreparar = 0;  // the module's own steps, one file
};

Medida CairoPuro(const std::vector<report::TPreparedReport>& boletos, const fs::path& pasta, bool umArquivo) {
  Medida m;
  auto ini = Relogio::now();
  cairo_surface_t* s = nullptr;
  cairo_t* cr = nullptr;
  auto abrir = [&](const fs::path& p) {
    s = cairo_pdf_surface_create(p.c_str(), 595.276, 841.89);
    cr = cairo_create(s);
  };
  auto fechar = [&](const fs::path& p) {
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    m.bytes += static_cast<double>(fs::file_size(p));
  };
  if (umArquivo) abrir(pasta / "cairo.pdf");
  for (size_t i = 0; i < boletos.size(); ++i) {
    fs::path p = pasta / ("cairo" + std::to_string(i) + ".pdf");
    if (!umArquivo) abrir(p);
    for (const auto& pagina : boletos[i].Pages) Pintar(cr, pagina);
    if (!umArquivo) fechar(p);
  }
  if (umArquivo) fechar(pasta / "cairo.pdf");
  m.ms = std::chrono::duration<double, std::milli>(Relogio::now() - ini).count();
  return m;
}

// ------------------------------------------------------------ the module

Medida ModuloUmArquivo(std::vector<std::unique_ptr<TbkTitulo>>& titulos, const fs::path& pasta,
                       std::vector<report::TPreparedReport>* paginas) {
  Medida m;
  auto ini = Relogio::now();
  report::TPreparedReport todas;
  for (auto& t : titulos) {
    auto a = Relogio::now();
    ui::Owned<TBoletoForm> f = LayoutPreenchido(*t);
    auto b = Relogio::now();
    const report::TPreparedReport& p = f->Report().Prepare();
    m.msLayout += std::chrono::duration<double, std::milli>(b - a).count();
    m.msPreparar += std::chrono::duration<double, std::milli>(Relogio::now() - b).count();
    if (paginas) paginas->push_back(p);
    for (const auto& pagina : p.Pages) todas.Pages.push_back(pagina);
  }
  fs::path arquivo = pasta / "boletos.pdf";
  report::RenderPdf(todas, arquivo.string());
  m.ms = std::chrono::duration<double, std::milli>(Relogio::now() - ini).count();
  m.bytes = static_cast<double>(fs::file_size(arquivo));
  return m;
}

Medida ModuloUmPorBoleto(std::vector<std::unique_ptr<TbkTitulo>>& titulos) {
  Medida m;
  auto ini = Relogio::now();
  std::vector<std::string> arquivos;
  core::TStringList mensagens;
  for (auto& t : titulos) arquivos.push_back(t->GerarPDF("X", "A", mensagens));
  m.ms = std::chrono::duration<double, std::milli>(Relogio::now() - ini).count();
  for (const auto& a : arquivos) m.bytes += static_cast<double>(fs::file_size(a));
  return m;
}

void Contadores(benchmark::State& state, const Medida& modulo, const Medida& cairo) {
  state.counters["ms_boleto"] = modulo.ms / kBoletos;
  state.counters["kb_boleto"] = modulo.bytes / 1024.0 / kBoletos;
  state.counters["ms_boleto_cairo"] = cairo.ms / kBoletos;
  state.counters["kb_boleto_cairo"] = cairo.bytes / 1024.0 / kBoletos;
  state.counters["razao_ms"] = modulo.ms / cairo.ms;
  state.counters["razao_bytes"] = modulo.bytes / cairo.bytes;
  if (modulo.msLayout > 0) {
    state.counters["ms_leiaute"] = modulo.msLayout / kBoletos;
    state.counters["ms_preparo"] = modulo.msPreparar / kBoletos;
  }
}

struct Pasta {
  fs::path p;
  Pasta() {
    p = fs::temp_directory_path() / ("boleto-bench-" + std::to_string(getpid()));
    fs::create_directories(p);
  }
  ~Pasta() { fs::remove_all(p); }
};

void BM_BoletosUmPdf(benchmark::State& state) {
  auto titulos = Titulos();
  Pasta pasta;
  for (auto _ : state) {
    std::vector<report::TPreparedReport> paginas;
    Medida modulo = ModuloUmArquivo(titulos, pasta.p, &paginas);
    Medida cairo = CairoPuro(paginas, pasta.p, true);
    Contadores(state, modulo, cairo);
  }
}
BENCHMARK(BM_BoletosUmPdf)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BoletosUmPdfPorBoleto(benchmark::State& state) {
  auto titulos = Titulos();
  Pasta pasta;
  office::SetTempBase(pasta.p.string());
  for (auto _ : state) {
    std::vector<report::TPreparedReport> paginas;
    for (auto& t : titulos) paginas.push_back(LayoutPreenchido(*t)->Report().Prepare());
    Medida modulo = ModuloUmPorBoleto(titulos);
    Medida cairo = CairoPuro(paginas, pasta.p, false);
    Contadores(state, modulo, cairo);
  }
  office::SetTempBase("");
}
BENCHMARK(BM_BoletosUmPdfPorBoleto)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
