// The title's printed outputs: the layout chosen by bank, preview, print
// and the PDF file in the private temporary folder.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "boletos/BoletoKit/bkBoleto.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/office/Files.h"
#include "platform/report/Printers.h"
#include "platform/report/Render.h"

namespace nf::boletos {

// Bank 399 leaves the standard layout only for unregistered collection. With CobrancaRegistrada
// different from 0 it fails the later tests too and ends in Padrao, as does a bank not named here.
TTipoLayoutBoleto LayoutDoTitulo(const TbkTitulo& t) {
  const std::string& codigo = t.Cedente.ContaBancaria.Banco.Codigo();
  if (codigo == "399" && t.CobrancaRegistrada == 0) return TTipoLayoutBoleto::SemRegistro;
  if (codigo == "104") return TTipoLayoutBoleto::Caixa;
  if (codigo == "021") return TTipoLayoutBoleto::Banestes;
  return TTipoLayoutBoleto::Padrao;
}

// Builds a new form on each call and hands its ownership to the caller, so the form lives as long
// as the output that uses it.
ui::Owned<TBoletoForm> LayoutPreenchido(TbkTitulo& titulo) {
  ui::Owned<TBoletoForm> f = CriarLayout(LayoutDoTitulo(titulo));
  PreencherLayout(titulo, *f);
  return f;
}

// ---------------------------------------------------------------- printers

namespace {

// CUPS can list one queue several times, once per saved instance. Keeping the entries without an
// instance gives each queue one name.
std::vector<std::string> ImpressorasCups() {
  std::vector<std::string> nomes;
  for (const auto& dest : report::PrinterDestinations())
    if (dest.instance.empty()) nomes.push_back(dest.name);
  return nomes;
}

// The list source is a local static, built on the first call, so it is ready however early
// SetListaImpressoras runs.
ListaImpressoras& Lista() {
  static ListaImpressoras l = ImpressorasCups;
  return l;
}

// PrinterIndex is a position in the list as read now. A negative index, or index 2 with two
// printers, gives an empty name.
std::string NomeDaImpressora(const TBoletoForm& f) {
  if (f.PrinterIndex < 0) return "";
  std::vector<std::string> nomes = ImpressorasDoSistema();
  return static_cast<size_t>(f.PrinterIndex) < nomes.size() ? nomes[f.PrinterIndex] : "";
}

void Imprimir(TBoletoForm& f) {
  report::TReport& r = f.Report();
  r.ShowPrintDialog = false;
  r.PrinterName = NomeDaImpressora(f);
  r.PrintToPrinter();
}

// Only letters, digits, "-" and "_" reach a file name.
std::string ParaNomeDeArquivo(const std::string& s) {
  std::string r;
  // The unsigned char matters because isalnum is undefined for negative values. Each rejected byte
  // becomes one underscore, so "12/3" gives "12_3".
  for (unsigned char c : s) r += std::isalnum(c) || c == '-' || c == '_' ? static_cast<char>(c) : '_';
  return r;
}

}  // namespace

// An empty function restores the CUPS list, so Lista() never holds something that cannot be
// called.
void SetListaImpressoras(ListaImpressoras lista) { Lista() = lista ? lista : ImpressorasCups; }
std::vector<std::string> ImpressorasDoSistema() { return Lista()(); }

// The first name containing "PDF" in either case wins. With no match the form keeps the index it
// had.
void SelecionarImpressoraPDF(TBoletoForm& f) {
  std::vector<std::string> nomes = ImpressorasDoSistema();
  for (size_t i = 0; i < nomes.size(); ++i)
    if (core::UpperCase(nomes[i]).find("PDF") != std::string::npos) {
      if (f.PrinterIndex != static_cast<int>(i)) f.PrinterIndex = static_cast<int>(i);
      return;
    }
}

// The digits of date and time keep names of the same title apart. Separators are dropped, so
// 08:05:09 contributes 080509.
std::string NomeArquivoPDF(const TbkTitulo& t, core::TDateTime agora) {
  std::string momento = core::FormatDateTime("dd/mm/yyyy", agora) + " " +
                        core::FormatDateTime(core::ModuleFormatSettings().LongTimeFormat, agora);
  std::string digitos;
  for (char c : momento)
    if (c >= '0' && c <= '9') digitos += c;
  return "Tit" + ParaNomeDeArquivo(t.NossoNumero) + ParaNomeDeArquivo(t.NumeroDocumento) + digitos + ".pdf";
}

// ---------------------------------------------------------------- the title's outputs

void TbkTitulo::Visualizar() {
  ui::Owned<TBoletoForm> f = LayoutPreenchido(*this);
  f->Report().PreviewReport();
}

void TbkTitulo::Imprimir() {
  ui::Owned<TBoletoForm> f = LayoutPreenchido(*this);
  // The qualified name is required: inside the class, plain Imprimir finds this member, which
  // takes no argument.
  nf::boletos::Imprimir(*f);
}

std::string TbkTitulo::GerarPDF(const std::string& Operacao, const std::string& OrigemGeracao,
                                core::TStringList& MensagemInstrucao) {
  const std::string nome = NomeArquivoPDF(*this, core::Now());
  ui::Owned<TBoletoForm> f = LayoutPreenchido(*this);
  // Cleared first, so the caller receives only this title's instructions, read from the form after
  // it was filled.
  MensagemInstrucao.Clear();
  MensagemInstrucao.AddStrings(f->Memo("txtInstrucoes").Lines);
  // This choice affects the printing below, not the file, which RenderPdf writes straight from the
  // prepared pages.
  if (OrigemGeracao != "A") SelecionarImpressoraPDF(*f);
  const report::TPreparedReport& paginas = f->Report().Prepare();
  // Created exclusively in the user's private folder, then written.
  const std::string caminho = office::CreateTempFile(nome);
  report::RenderPdf(paginas, caminho);
  // Only the first letter counts and case matters. An empty or different operation just writes the
  // file.
  const char op = Operacao.empty() ? '\0' : Operacao[0];
  if (op == 'I') nf::boletos::Imprimir(*f);
  else if (op == 'V') f->Report().PreviewReport();
  return caminho;
}

// ---------------------------------------------------------------- pictures

void TbkImagem::SalvarPNG(const std::string& caminho) const {
  report::TPageImage img;
  img.Width = Largura;
  img.Height = Altura;
  img.Stride = Largura * 4;
  // Every byte starts at 0xFF, an opaque white page. Black pixels clear three of their four bytes
  // and leave the last at 0xFF.
  img.Data.assign(static_cast<size_t>(img.Stride) * static_cast<size_t>(Altura), 0xFF);
  for (int y = 0; y < Altura; ++y)
    for (int x = 0; x < Largura; ++x)
      if (Pixel(x, y)) std::fill_n(img.Data.begin() + y * img.Stride + x * 4, 3, 0);
  report::WritePng(img, caminho);
}

// Takes the standard layout whatever the bank, which keeps the fixed coordinates in
// ImagemFichaCompensacao meaningful.
std::unique_ptr<TbkImagem> TbkTitulo::ImagemBoleto() {
  ui::Owned<TBoletoForm> f = CriarLayout(TTipoLayoutBoleto::Padrao);
  PreencherLayout(*this, *f);
  const report::TPreparedReport& paginas = f->Report().Prepare();
  if (paginas.Pages.empty()) throw core::EInternalError("O boleto não gerou nenhuma página");
  // The page at 96 dpi, the layout's own unit, one pixel per unit.
  const report::TPageImage pagina = report::RenderImage(paginas.Pages.front(), 1.0);
  auto imagem = std::make_unique<TbkImagem>();
  imagem->Largura = pagina.Width;
  imagem->Altura = pagina.Height;
  imagem->Preto.resize(static_cast<size_t>(pagina.Width) * static_cast<size_t>(pagina.Height));
  for (int y = 0; y < pagina.Height; ++y) {
    const unsigned char* linha = pagina.Data.data() + static_cast<size_t>(y) * static_cast<size_t>(pagina.Stride);
    for (int x = 0; x < pagina.Width; ++x) {
      uint32_t p;
      std::memcpy(&p, linha + x * 4, 4);
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      // Weighted grey in integers, black below 128. Pure red gives 76 and turns black, pure green
      // gives 149 and turns white.
      imagem->Preto[static_cast<size_t>(y) * pagina.Width + x] = (r * 299 + g * 587 + b * 114) / 1000 < 128;
    }
  }
  return imagem;
}

std::unique_ptr<TbkImagem> TbkTitulo::ImagemFichaCompensacao() {
  std::unique_ptr<TbkImagem> s = ImagemBoleto();
  const int W = s->Largura, H = s->Altura;
  auto r = std::make_unique<TbkImagem>();
  r->Largura = W;
  // One row more than the source has: a page of 1123 rows gives 404 from 403. A page of 719 rows
  // or fewer gives an empty picture, and the loop that divides by Altura never runs.
  r->Altura = std::max(0, H - 719);
  r->Preto.resize(static_cast<size_t>(r->Largura) * static_cast<size_t>(r->Altura));
  // The source rectangle (35, 720)-(762, H) stretched over the whole result.
  const int x0 = 35, y0 = 720, sw = 762 - 35, sh = std::max(0, H - 720);
  for (int y = 0; y < r->Altura; ++y) {
    const int sy = y0 + static_cast<int>(static_cast<int64_t>(y) * sh / r->Altura);
    for (int x = 0; x < W; ++x) {
      const int sx = x0 + static_cast<int>(static_cast<int64_t>(x) * sw / W);
      // Source points beyond the page stay white, so a page narrower than 762 is not read out of
      // bounds.
      r->Preto[static_cast<size_t>(y) * W + x] = sx < W && sy < H && s->Pixel(sx, sy);
    }
  }
  return r;
}

}  // namespace nf::boletos
