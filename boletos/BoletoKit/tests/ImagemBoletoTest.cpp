// The slip's pictures: the whole first page of the default layout and its
// compensation part, black and white, with the bars read back by zbar to
// the title's barcode.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "boletos/BoletoKit/bkCobranca.h"
#include "platform/report/tests/PdfProbe.h"

namespace nf::boletos {
namespace {

using teste::NovoTitulo;

// The interleaved 2 of 5 bars of the picture, as zbar reads them.
std::string BarrasLidas(const TbkImagem& imagem, const std::string& png) {
  imagem.SalvarPNG(png);
  std::string lido = probe::Capture({"zbarimg", "--quiet", "--raw", "-Sdisable", "-Si25.enable", png});
  while (!lido.empty() && (lido.back() == '\n' || lido.back() == '\r')) lido.pop_back();
  return lido;
}

int Pretos(const TbkImagem& imagem) {
  int n = 0;
  for (bool p : imagem.Preto) n += p;
  return n;
}

TEST(ImagemBoleto, TheSlipAndItsCompensationPartCarryTheTitlesBars) {
  probe::Scratch pasta;
  // Bank 104 has a layout of its own; the pictures always use the default one.
  for (const char* banco : {"341", "104"}) {
    SCOPED_TRACE(banco);
    auto t = NovoTitulo(banco);
    t->Sacado.Nome = "José da Conceição";
    const std::string codigo = t->CodigoBarra()->Codigo;

    std::unique_ptr<TbkImagem> boleto = t->ImagemBoleto();
    EXPECT_EQ(boleto->Largura, 794);
    EXPECT_EQ(boleto->Altura, 1123);
    EXPECT_EQ(boleto->Preto.size(), 794u * 1123u);
    EXPECT_GT(Pretos(*boleto), 1000);
    EXPECT_EQ(BarrasLidas(*boleto, pasta.Path(std::string("boleto") + banco + ".png")), codigo);
    EXPECT_EQ(probe::PngSize(pasta.Path(std::string("boleto") + banco + ".png")), std::make_pair(794, 1123));

    std::unique_ptr<TbkImagem> ficha = t->ImagemFichaCompensacao();
    EXPECT_EQ(ficha->Largura, 794);
    EXPECT_EQ(ficha->Altura, 1123 - 719);
    // Stretched 727 columns to 794, whole columns repeated: the bars'
    // widths no longer keep their ratio, so the part is read with each
    // column taken once, and that is the page's part exactly.
    TbkImagem parte;
    parte.Largura = 727;
    parte.Altura = ficha->Altura;
    for (int y = 0; y < parte.Altura; ++y)
      for (int sx = 0; sx < 727; ++sx) {
        const int x = (sx * 794 + 726) / 727;
        ASSERT_EQ(x * 727 / 794, sx);
        parte.Preto.push_back(ficha->Pixel(x, y));
        ASSERT_EQ(ficha->Pixel(x, y), boleto->Pixel(35 + sx, 720 + y * 403 / 404)) << sx << "," << y;
      }
    EXPECT_EQ(BarrasLidas(parte, pasta.Path(std::string("ficha") + banco + ".png")), codigo);
  }
}

}  // namespace
}  // namespace nf::boletos
