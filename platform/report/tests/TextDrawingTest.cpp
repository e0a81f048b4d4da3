// Texts measured and drawn through the kept extents and laid-out texts: one
// text in many fonts, sizes, styles, wrap widths and alignments comes out
// as each alone would, and a text that overflows its box is cut at the box
// in PDF and raster output.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PdfProbe.h"
#include "platform/report/Render.h"

namespace {

using namespace report;

const std::string kTexto = "Pagamento após o vencimento";

TReportFont Fonte(const std::string& nome, double pontos, uint8_t estilo = 0, ui::TColor cor = ui::clBlack) {
  TReportFont f;
  f.Name = nome;
  f.Size = pontos;
  f.Style = estilo;
  f.Color = cor;
  return f;
}

TPageItem Texto(const std::string& texto, const TReportFont& f, double x, double y, double w, double h) {
  TPageItem it;
  it.kind = TPageItem::Text;
  it.text = texto;
  it.font = f;
  it.x = x;
  it.y = y;
  it.w = w;
  it.h = h;
  return it;
}

TEST(TextMeasureTest, EachFontSizeStyleAndWrapWidthMeasuresOnItsOwn) {
  const TReportFont base = Fonte("Arial", 10);
  const TTextExtent primeira = MeasureText(base, kTexto);
  const double sufixo = MeasureText(base, " 0").Width;
  enum Rel { Maior, Menor, Igual, Livre };
  struct Caso {
    const char* que;
    TReportFont fonte;
    double quebra;
    Rel largura, altura;
  };
  const Caso casos[] = {
      {"maior", Fonte("Arial", 14), 0, Maior, Maior},
      {"negrito", Fonte("Arial", 10, ui::fsBold), 0, Maior, Igual},
      {"outra família", Fonte("Courier New", 10), 0, Maior, Livre},
      {"quebrado", base, 80, Menor, Maior},
  };
  auto confere = [](Rel r, double v, double ref) {
    if (r == Maior) {
      EXPECT_GT(v, ref + 1);
    } else if (r == Menor) {
      EXPECT_LT(v, ref - 1);
    } else if (r == Igual) {
      EXPECT_NEAR(v, ref, 0.01);
    }
  };
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    TTextExtent e = MeasureText(c.fonte, kTexto, c.quebra);
    confere(c.largura, e.Width, primeira.Width);
    confere(c.altura, e.Height, primeira.Height);
    // A text not measured before, right after: nothing of the case stays.
    TTextExtent depois = MeasureText(base, kTexto + " " + std::to_string(n++ % 10));
    EXPECT_NEAR(depois.Width, primeira.Width + sufixo, 1.0);
    EXPECT_NEAR(depois.Height, primeira.Height, 0.01);
    // And a text measured before measures as it did.
    TTextExtent denovo = MeasureText(base, kTexto);
    EXPECT_EQ(denovo.Width, primeira.Width);
    EXPECT_EQ(denovo.Height, primeira.Height);
  }
  EXPECT_EQ(MeasureText(base, "").Width, 0);
  EXPECT_NEAR(MeasureText(base, "").Height, primeira.Height, 0.01);
}

// Pixels of a raster page with the unused fourth byte left out.
std::vector<unsigned char> Rgb(const TPageImage& img) {
  std::vector<unsigned char> out;
  out.reserve(static_cast<size_t>(img.Width) * img.Height * 3);
  for (int y = 0; y < img.Height; ++y) {
    const unsigned char* row = img.Data.data() + static_cast<size_t>(y) * img.Stride;
    for (int x = 0; x < img.Width; ++x) out.insert(out.end(), row + 4 * x, row + 4 * x + 3);
  }
  return out;
}

TEST(TextDrawingTest, OneTextInManyFontsAndWrapsDrawsEachAsAlone) {
  struct Caso {
    const char* que;
    TReportFont fonte;
    double quebra;  // 0: one line in a wide box
    ui::TAlignment alinhamento;
  };
  using A = ui::TAlignment;
  const Caso casos[] = {
      {"base", Fonte("Arial", 10), 0, A::taLeftJustify},
      {"maior", Fonte("Arial", 16), 0, A::taLeftJustify},
      {"negrito", Fonte("Arial", 10, ui::fsBold), 0, A::taLeftJustify},
      {"itálico", Fonte("Arial", 10, ui::fsItalic), 0, A::taLeftJustify},
      {"sublinhado", Fonte("Arial", 10, ui::fsUnderline), 0, A::taLeftJustify},
      {"riscado", Fonte("Arial", 10, ui::fsStrikeOut), 0, A::taLeftJustify},
      {"outra família", Fonte("Courier New", 10), 0, A::taLeftJustify},
      {"vermelho", Fonte("Arial", 10, 0, ui::clRed), 0, A::taLeftJustify},
      {"à direita", Fonte("Arial", 10), 0, A::taRightJustify},
      {"quebrado à esquerda", Fonte("Arial", 10), 90, A::taLeftJustify},
      {"quebrado ao centro", Fonte("Arial", 10), 90, A::taCenter},
      {"quebrado à direita", Fonte("Arial", 10), 90, A::taRightJustify},
  };
  constexpr int kLinha = 50;  // whole pixels apart: the same drawing repeats exactly
  const int n = static_cast<int>(std::size(casos));
  auto item = [&](int i) {
    const Caso& c = casos[i];
    TPageItem it = Texto(kTexto, c.fonte, 20, 20 + i * kLinha, c.quebra > 0 ? c.quebra : 340, kLinha - 2);
    it.wordWrap = c.quebra > 0;
    it.align = c.alinhamento;
    return it;
  };
  TPreparedPage todos;
  todos.Width = 400;
  todos.Height = 40 + n * kLinha;
  for (int i = 0; i < n; ++i) todos.Items.push_back(item(i));
  const std::vector<unsigned char> juntos = Rgb(RenderImage(todos, 1));

  std::vector<std::vector<unsigned char>> sozinhos;
  for (int i = 0; i < n; ++i) {
    TPreparedPage p = todos;
    p.Items = {item(i)};
    sozinhos.push_back(Rgb(RenderImage(p, 1)));
  }
  // The boxes do not overlap: each pixel of the page is the one its own
  // text draws alone.
  std::vector<unsigned char> composta(juntos.size(), 255);
  for (const auto& s : sozinhos)
    for (size_t k = 0; k < s.size(); ++k) composta[k] = std::min(composta[k], s[k]);
  EXPECT_TRUE(juntos == composta);

  // And every case draws differently from every other, in its own row.
  const size_t linha = static_cast<size_t>(todos.Width) * 3 * kLinha;
  auto faixa = [&](int i) {
    auto ini = sozinhos[i].begin() + static_cast<std::ptrdiff_t>((20 + i * kLinha) * todos.Width * 3);
    return std::vector<unsigned char>(ini, ini + static_cast<std::ptrdiff_t>(linha));
  };
  for (int i = 0; i < n; ++i) {
    std::vector<unsigned char> a = faixa(i);
    EXPECT_TRUE(std::any_of(a.begin(), a.end(), [](unsigned char v) { return v < 128; })) << casos[i].que;
    for (int j = i + 1; j < n; ++j) EXPECT_FALSE(a == faixa(j)) << casos[i].que << " / " << casos[j].que;
  }
}

// Pixels darker than `limite` outside every box (grown by a pixel) and
// boxes with nothing dark inside.
struct Tinta {
  int fora = 0;
  std::vector<int> dentro;
};
template <class Pixel>
Tinta Conferir(int largura, int altura, Pixel pixel, const std::vector<TPageItem>& caixas) {
  Tinta t;
  t.dentro.assign(caixas.size(), 0);
  for (int y = 0; y < altura; ++y)
    for (int x = 0; x < largura; ++x) {
      if (pixel(x, y) >= 200) continue;
      bool dentro = false;
      for (size_t i = 0; i < caixas.size(); ++i) {
        const TPageItem& c = caixas[i];
        if (x >= c.x - 1 && x < c.x + c.w + 1 && y >= c.y - 1 && y < c.y + c.h + 1) {
          dentro = true;
          ++t.dentro[i];
        }
      }
      if (!dentro) ++t.fora;
    }
  return t;
}

TEST(TextDrawingTest, TextOverflowingItsBoxIsCutAtTheBoxInPdfAndRaster) {
  TPreparedPage p;
  p.Width = 300;
  p.Height = 200;
  // Too long for its width, too tall for its height, and one that fits.
  p.Items.push_back(Texto("Texto comprido demais para a caixa", Fonte("Arial", 10), 20, 20, 60, 20));
  p.Items.push_back(Texto("Alto", Fonte("Arial", 24), 20, 60, 200, 10));
  p.Items.push_back(Texto("Cabe", Fonte("Arial", 10), 20, 100, 200, 20));
  const TPageItem semRecorte = [&] {
    TPageItem it = p.Items[0];
    it.clip = false;
    return it;
  }();

  TPageImage img = RenderImage(p, 1);
  Tinta raster = Conferir(img.Width, img.Height, [&](int x, int y) {
    return static_cast<int>(img.Data[static_cast<size_t>(y) * img.Stride + 4 * x + 1]);
  }, p.Items);
  EXPECT_EQ(raster.fora, 0);
  for (int d : raster.dentro) EXPECT_GT(d, 0);

  probe::Scratch scratch;
  TPreparedReport r;
  r.Pages.push_back(p);
  const std::string pdf = scratch.Path("recorte.pdf");
  RenderPdf(r, pdf);
  probe::GrayPage g = probe::PdfGray(pdf, 1, 96, scratch.Path("recorte"));
  ASSERT_EQ(g.width, 300);
  Tinta vetor = Conferir(g.width, g.height, [&](int x, int y) { return static_cast<int>(g.At(x, y)); }, p.Items);
  EXPECT_EQ(vetor.fora, 0);
  for (int d : vetor.dentro) EXPECT_GT(d, 0);

  // The same text without its clip does show past the box: the check sees it.
  r.Pages[0].Items = {semRecorte};
  RenderPdf(r, pdf);
  g = probe::PdfGray(pdf, 1, 96, scratch.Path("sem"));
  EXPECT_GT(Conferir(g.width, g.height, [&](int x, int y) { return static_cast<int>(g.At(x, y)); },
                     std::vector<TPageItem>{semRecorte})
                .fora,
            0);
}

}  // namespace
