// 1,000 slips of mixed banks from titles to PDF: all in one file, and one
// file per slip. The same run draws the same laid-out pages with cairo alone
// (its own text calls, no layout engine; see Pintor) and reports the
// module's cost per slip and bytes per slip as ratios to that plain cost.
//
// Counters: ms_boleto and kb_boleto (the module), ms_boleto_cairo and
// kb_boleto_cairo (plain cairo), razao_ms and razao_bytes (module / plain).
// Aims: razao_ms at most 1.5; kb_boleto under 60.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <unistd.h>

#include <algorithm>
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

// Also the divisor for every per-slip counter in Contadores, so both sides must process exactly
// this many slips.
constexpr int kBoletos = 1000;

// Banks of every layout: the CAIXA, 021 and unregistered 399 layouts and
// the default one with and without a logo.
const char* const kBancos[] = {"341", "104", "237", "033", "021", "399", "748", "001", "756", "422"};

// Builds the same titles on every call, from i alone, so runs can be compared with each other.
std::vector<std::unique_ptr<TbkTitulo>> Titulos() {
  std::vector<std::unique_ptr<TbkTitulo>> r;
  for (int i = 0; i < kBoletos; ++i) {
    auto t = std::make_unique<TbkTitulo>();
    // The ten banks take turns, 100 titles each, so neighbouring slips come from different banks
    // instead of arriving in blocks of one layout.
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
    // The conditional applies to the whole && expression: the result is 0 only for bank 399 in
    // even groups of ten. Title 5 gets 0 and title 15 gets 1, so 50 of the 100 titles of that bank
    // are unregistered and every other title is registered.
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
//
// The same page items drawn with cairo alone, as a careful cairo program
// would draw them: one font face per family and style, font and colour set
// only when they change, each text line turned into glyphs once and measured
// from them (to align it, to break memos into lines and to tell whether it
// needs its clip), opaque text boxes filled, pens, colours and dashes as the
// items give them. Left out because the slips have none: shaping (kerning,
// ligatures), justified memos, underline and strike-out, pictures (the
// banks' logos are text on boxes).

constexpr double kPtPorPx = 72.0 / 96.0;

// Draws prepared pages on a cairo context that it borrows and does not destroy. It owns the font
// faces it creates, which is why it cannot be copied: two copies would release the same faces. The
// current font, size and colour are remembered so that unchanged ones are not set again.
class Pintor {
public:
  explicit Pintor(cairo_t* cr) : cr_(cr) {}
  ~Pintor() {
    for (auto& f : faces_) cairo_font_face_destroy(f.face);
  }
  Pintor(const Pintor&) = delete;
  Pintor& operator=(const Pintor&) = delete;

  void Pagina(const report::TPreparedPage& p) {
    cairo_save(cr_);
    // Items are measured in pixels at 96 per inch and the PDF surface in points at 72 per inch.
    // The factor is 0.75, so x = 96 lands at 72 points, one inch in.
    cairo_scale(cr_, kPtPorPx, kPtPorPx);
    // The cairo_restore that ends each page brings back the earlier font and colour, so the
    // remembered ones no longer hold. Clearing them makes the first item of the page set its own.
    fonte_ = nullptr;
    tamanho_ = 0;
    // Cor turns any value with the top bit set into black before comparing, so no requested colour
    // can match this marker.
    cor_ = ~0u;
    for (const report::TPageItem& it : p.Items) {
      switch (it.kind) {
        case report::TPageItem::Text:
          Texto(it);
          break;
        case report::TPageItem::Line:
          Caneta(it);
          cairo_move_to(cr_, it.x, it.y);
          // For a line, w and h are the offsets to its end point, not a box size.
          cairo_line_to(cr_, it.x + it.w, it.y + it.h);
          cairo_stroke(cr_);
          break;
        case report::TPageItem::Rect:
          cairo_rectangle(cr_, it.x, it.y, it.w, it.h);
          if (!it.transparent) {
            Cor(it.fill);
            // The path is kept after filling because the outline stroked below uses the same
            // rectangle.
            cairo_fill_preserve(cr_);
          }
          Caneta(it);
          cairo_stroke(cr_);
          break;
        case report::TPageItem::Bars:
          Cor(ui::clBlack);
          // The list holds pairs of start and width as fractions of the item's width. With w =
          // 400, the pair 0.5, 0.01 is a bar 4 wide starting at 200. An unpaired last value is
          // ignored, and all bars go into one path that is filled once.
          for (size_t i = 0; i + 1 < it.bars.size(); i += 2)
            cairo_rectangle(cr_, it.x + it.bars[i] * it.w, it.y, it.bars[i + 1] * it.w, it.h);
          cairo_fill(cr_);
          break;
        case report::TPageItem::Image:
          break;
      }
    }
    cairo_restore(cr_);
    // Emits the page and leaves an empty one for the next call, which is how several slips end up
    // in one file.
    cairo_show_page(cr_);
  }

private:
  struct Face {
    std::string nome;
    uint8_t estilo;
    cairo_font_face_t* face;
  };
  // One line of text with its glyphs and clusters. Both arrays are allocated by cairo and released
  // at the end of Texto; the struct itself frees nothing.
  struct Linha {
    std::string texto;
    cairo_glyph_t* glifos = nullptr;
    int nGlifos = 0;
    cairo_text_cluster_t* grupos = nullptr;
    int nGrupos = 0;
    cairo_text_cluster_flags_t flags{};
    cairo_text_extents_t ext{};
  };

  void Cor(ui::TColor c) {
    // Replaced before the comparison, so such a colour and plain black count as the same one.
    if (c & 0x80000000u) c = ui::clBlack;
    if (c == cor_) return;
    cor_ = c;
    // Red sits in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue.
    cairo_set_source_rgb(cr_, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
  }

  void Caneta(const report::TPageItem& it) {
    Cor(it.stroke);
    cairo_set_line_width(cr_, it.penWidth);
    double d[] = {it.penWidth * 2, it.penWidth * 2};
    // Dashes and gaps are both two pen widths long. A count of 0 turns dashing off, which a solid
    // line needs after a dotted one.
    cairo_set_dash(cr_, d, it.dotted ? 2 : 0, 0);
  }

  void Fonte(const report::TReportFont& f) {
    // Other style bits are dropped, so they do not create a second face that would look the same.
    const uint8_t estilo = f.Style & (ui::fsBold | ui::fsItalic);
    cairo_font_face_t* face = nullptr;
    for (const Face& k : faces_)
      if (k.estilo == estilo && k.nome == f.Name) face = k.face;
    if (!face) {
      // The slips print in Arial, drawn with its metric twin as the module does.
      std::string familia = f.Name == "Arial" ? "Liberation Sans" : f.Name;
      face = cairo_toy_font_face_create(familia.c_str(),
                                        (estilo & ui::fsItalic) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                        (estilo & ui::fsBold) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
      // Stored under the requested name, not the substituted family, because the search above
      // compares with f.Name. Stored as "Liberation Sans", Arial would never be found and would
      // gain a new face at each font change.
      faces_.push_back(Face{f.Name, estilo, face});
    }
    // Points to pixels: 9 points become 12 pixels, which the page's 0.75 scale turns back into 9
    // points on paper.
    const double tamanho = f.Size * 96.0 / 72.0;
    // Comparing pointers is enough, since each name and style has a single face. On this early
    // return metricas_ still belongs to the font in use.
    if (face == fonte_ && tamanho == tamanho_) return;
    fonte_ = face;
    tamanho_ = tamanho;
    cairo_set_font_face(cr_, face);
    cairo_set_font_size(cr_, tamanho);
    cairo_font_extents(cr_, &metricas_);
  }

  // Measures the advance, not the ink, so spaces have a width too.
  double Largura(cairo_scaled_font_t* sf, const std::string& s) {
    cairo_text_extents_t e;
    cairo_scaled_font_text_extents(sf, s.c_str(), &e);
    return e.x_advance;
  }

  // Memo paragraphs broken at spaces to fit the box, words measured once.
  void Quebrar(cairo_scaled_font_t* sf, const std::string& paragrafo, double largura,
               std::vector<std::string>& linhas) {
    const double espaco = Largura(sf, " ");
    std::string linha;
    double usada = 0;
    size_t ini = 0;
    // The test is <= so that an empty paragraph still makes one pass and comes out as one blank
    // line, keeping its height in the memo.
    while (ini <= paragrafo.size()) {
      size_t fim = paragrafo.find(' ', ini);
      if (fim == std::string::npos) fim = paragrafo.size();
      std::string palavra = paragrafo.substr(ini, fim - ini);
      double w = Largura(sf, palavra);
      // A word moves to a new line when it would overrun the box: with 60 used, a space of 3 and a
      // word of 40, 103 does not fit in 100. A word wider than the box stays whole on its own
      // line, because an empty line is never broken.
      if (!linha.empty() && usada + espaco + w > largura) {
        linhas.push_back(linha);
        linha.clear();
        usada = 0;
      }
      // No space is written at the start of a line, so leading spaces vanish, while repeated
      // spaces inside a line are kept through the empty words between them.
      if (!linha.empty()) {
        linha += ' ';
        usada += espaco;
      }
      linha += palavra;
      usada += w;
      ini = fim + 1;
    }
    linhas.push_back(linha);
  }

  // Paints the box, splits the text into lines, turns each line into glyphs at the origin, then
  // shifts them into place. Placing has to wait because alignment depends on the measured widths.
  void Texto(const report::TPageItem& it) {
    // An empty text is skipped only when transparent; an opaque one must still cover what lies
    // under its box.
    if (it.text.empty() && it.transparent) return;
    if (!it.transparent && it.w > 0 && it.h > 0) {
      Cor(it.fill);
      cairo_rectangle(cr_, it.x, it.y, it.w, it.h);
      cairo_fill(cr_);
    }
    if (it.text.empty()) return;
    Fonte(it.font);
    // Belongs to the context, so it is not released here. It has to be fetched after Fonte, or the
    // text would be measured with the previous item's font.
    cairo_scaled_font_t* sf = cairo_get_scaled_font(cr_);
    std::vector<std::string> textos;
    size_t ini = 0;
    for (;;) {
      size_t fim = it.text.find_first_of("\r\n", ini);
      std::string paragrafo = it.text.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini);
      if (it.wordWrap && it.w > 0) Quebrar(sf, paragrafo, it.w, textos);
      else textos.push_back(paragrafo);
      if (fim == std::string::npos) break;
      // A CR LF pair counts as one break and a lone CR or LF as another: in "a\r\nb" the break is
      // found at 1 and the next paragraph starts at 3. A break at the very end adds an empty last
      // line.
      ini = fim + (it.text.compare(fim, 2, "\r\n") == 0 ? 2 : 1);
    }
    linhas_.resize(textos.size());
    double maisLarga = 0;
    for (size_t i = 0; i < textos.size(); ++i) {
      Linha& l = linhas_[i];
      l.texto = std::move(textos[i]);
      cairo_scaled_font_text_to_glyphs(sf, 0, 0, l.texto.c_str(), static_cast<int>(l.texto.size()), &l.glifos,
                                       &l.nGlifos, &l.grupos, &l.nGrupos, &l.flags);
      cairo_scaled_font_glyph_extents(sf, l.glifos, l.nGlifos, &l.ext);
      // An unwrapped text is aligned as a block, so all its lines share the start computed from
      // the widest one.
      maisLarga = std::max(maisLarga, l.ext.x_advance);
    }
    // Lines placed as the module places them: wrapped lines aligned in the
    // box, an unwrapped text aligned as a block; then the ink decides the clip.
    auto inicio = [&](double largura) {
      // For a box at x = 10, 100 wide, and a text of 60, the start is 50 when right-aligned, 30
      // when centred and 10 otherwise.
      if (it.align == ui::TAlignment::taRightJustify) return it.x + it.w - largura;
      if (it.align == ui::TAlignment::taCenter) return it.x + (it.w - largura) / 2;
      return it.x;
    };
    bool vaza = false;
    for (size_t i = 0; i < linhas_.size(); ++i) {
      Linha& l = linhas_[i];
      const double x = inicio(it.wordWrap ? l.ext.x_advance : maisLarga);
      // Glyphs stand on the baseline, so the first line lies one ascent below the top of the box
      // and each further line one font height lower.
      const double y = it.y + metricas_.ascent + i * metricas_.height;
      for (int g = 0; g < l.nGlifos; ++g) {
        l.glifos[g].x += x;
        l.glifos[g].y += y;
      }
      // The extents were taken at the origin, so x and y are added to compare the ink with the
      // box. Lines without ink, such as blank ones, cannot spill.
      if (l.nGlifos > 0 && l.ext.width > 0)
        vaza = vaza || x + l.ext.x_bearing < it.x || y + l.ext.y_bearing < it.y ||
               x + l.ext.x_bearing + l.ext.width > it.x + it.w || y + l.ext.y_bearing + l.ext.height > it.y + it.h;
    }
    // Set after the box fill, which changed the colour, and before cairo_save, so that the restore
    // below does not put the context out of step with cor_.
    Cor(it.font.Color);
    const bool recorta = it.clip && vaza && it.w > 0 && it.h > 0;
    if (recorta) {
      cairo_save(cr_);
      cairo_rectangle(cr_, it.x, it.y, it.w, it.h);
      cairo_clip(cr_);
    }
    for (Linha& l : linhas_) {
      // Passing the text and clusters along with the glyphs lets the PDF map what is drawn back to
      // characters.
      cairo_show_text_glyphs(cr_, l.texto.c_str(), static_cast<int>(l.texto.size()), l.glifos, l.nGlifos, l.grupos,
                             l.nGrupos, l.flags);
      cairo_glyph_free(l.glifos);
      cairo_text_cluster_free(l.grupos);
      // Clears the freed pointers and counts. linhas_ is reused by the next text, and cairo would
      // take a leftover pointer and count as a buffer it may write to.
      l = Linha{};
    }
    if (recorta) cairo_restore(cr_);
  }

  cairo_t* cr_;
  std::vector<Face> faces_;
  std::vector<Linha> linhas_;
  // Points to a face owned by faces_, never to one of its own.
  cairo_font_face_t* fonte_ = nullptr;
  double tamanho_ = 0;
  cairo_font_extents_t metricas_{};
  ui::TColor cor_ = ~0u;
};

// Totals of a whole run, not per slip; Contadores does the division.
struct Medida {
  double ms = 0;
  double bytes = 0;
  double msLayout = 0, msPreparar = 0;  // the module's own steps, one file
};

// Draws the given pages with Pintor, into one PDF or one per report, and returns the time and
// total size. Only one file is open at a time, each with its own painter, so fonts are set up anew
// for every file.
Medida CairoPuro(const std::vector<report::TPreparedReport>& boletos, const fs::path& pasta, bool umArquivo) {
  Medida m;
  auto ini = Relogio::now();
  cairo_surface_t* s = nullptr;
  cairo_t* cr = nullptr;
  std::unique_ptr<Pintor> pintor;
  std::vector<fs::path> arquivos;
  auto abrir = [&](const fs::path& p) {
    s = cairo_pdf_surface_create(p.c_str(), 595.276, 841.89);
    cr = cairo_create(s);
    pintor = std::make_unique<Pintor>(cr);
    arquivos.push_back(p);
  };
  auto fechar = [&] {
    // The painter goes before the context it draws on. Letting go of both the context and the
    // surface finishes the PDF, so the file is complete only after this.
    pintor.reset();
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  };
  if (umArquivo) abrir(pasta / "cairo.pdf");
  for (size_t i = 0; i < boletos.size(); ++i) {
    if (!umArquivo) abrir(pasta / ("cairo" + std::to_string(i) + ".pdf"));
    for (const auto& pagina : boletos[i].Pages) pintor->Pagina(pagina);
    if (!umArquivo) fechar();
  }
  if (umArquivo) fechar();
  // Read after the last file is closed, because finishing a PDF is part of its cost; the sizes are
  // looked up outside the clock.
  m.ms = std::chrono::duration<double, std::milli>(Relogio::now() - ini).count();
  for (const auto& a : arquivos) m.bytes += static_cast<double>(fs::file_size(a));
  return m;
}

// ------------------------------------------------------------ the module

// The pages drawn are left in `todas` for the plain run, after the clock stops.
Medida ModuloUmArquivo(std::vector<std::unique_ptr<TbkTitulo>>& titulos, const fs::path& pasta,
                       report::TPreparedReport& todas) {
  Medida m;
  auto ini = Relogio::now();
  todas.Pages.clear();
  for (auto& t : titulos) {
    auto a = Relogio::now();
    ui::Owned<TBoletoForm> f = LayoutPreenchido(*t);
    auto b = Relogio::now();
    // p is only a reference and f ends with this pass, so the pages are copied into todas below.
    // That copying counts in ms but in neither msLayout nor msPreparar.
    const report::TPreparedReport& p = f->Report().Prepare();
    m.msLayout += std::chrono::duration<double, std::milli>(b - a).count();
    m.msPreparar += std::chrono::duration<double, std::milli>(Relogio::now() - b).count();
    for (const auto& pagina : p.Pages) todas.Pages.push_back(pagina);
  }
  fs::path arquivo = pasta / "boletos.pdf";
  report::RenderPdf(todas, arquivo.string());
  m.ms = std::chrono::duration<double, std::milli>(Relogio::now() - ini).count();
  m.bytes = static_cast<double>(fs::file_size(arquivo));
  return m;
}

// Runs the whole path of GerarPDF for each title. The step times stay at 0, so Contadores leaves
// out their two counters.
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

// Turns run totals into per-slip figures: 2000 ms over 1000 slips is 2 ms. The ratios use the
// totals directly, since the divisor cancels out.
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

// A working folder named after the process id, so runs side by side do not share files. It is
// removed with all its contents when the benchmark function ends.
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
    std::vector<report::TPreparedReport> paginas(1);
    // Fills paginas[0] with the pages the module has just drawn, so it must run before CairoPuro,
    // which redraws those same pages.
    Medida modulo = ModuloUmArquivo(titulos, pasta.p, paginas[0]);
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
    // Prepared outside both clocks, for the plain side alone; GerarPDF is timed from the titles
    // on. The report is copied while the temporary form still exists.
    for (auto& t : titulos) paginas.push_back(LayoutPreenchido(*t)->Report().Prepare());
    Medida modulo = ModuloUmPorBoleto(titulos);
    Medida cairo = CairoPuro(paginas, pasta.p, false);
    Contadores(state, modulo, cairo);
  }
  // This setting outlives the function but the folder does not, so it is replaced before Pasta's
  // destructor deletes the folder.
  office::SetTempBase("");
}
BENCHMARK(BM_BoletosUmPdfPorBoleto)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
