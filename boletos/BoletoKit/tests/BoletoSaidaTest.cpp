// The printed slip as a PDF read back: page size, the text of the fields and
// the digitable line, the bars decoded to the title's barcode; the file's
// name and place; print and preview after the PDF; the PDF printer choice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Fixture.h"
#include "boletos/BoletoKit/bkBoleto.h"
#include "boletos/BoletoKit/bkCobranca.h"
#include "platform/core/Exceptions.h"
#include "platform/office/Files.h"
#include "platform/report/Report.h"
#include "platform/report/tests/PdfProbe.h"
#include "testkit/Raised.h"

namespace nf::boletos {
namespace {

namespace fs = std::filesystem;
using teste::NovoTitulo;
using teste::RelogioFixo;

// A title of the bank, filled as the bank-slip form fills it.
std::unique_ptr<TbkTitulo> TituloImpresso(const char* banco) {
  // The name, document and instruction set here are what the tests look for afterwards, in the PDF
  // text, the file name and the message list.
  auto t = NovoTitulo(banco);
  t->Cedente.Nome = "Frigorífico Almerind Ltda";
  t->Cedente.NumeroCPFCGC = "12345678000190";
  t->Sacado.Nome = "José da Conceição";
  t->Sacado.NumeroCPFCGC = "12345678909";
  t->Sacado.Endereco.Rua = "Rua das Acácias";
  t->Sacado.Endereco.Numero = "45";
  t->Sacado.Endereco.Bairro = "Jardim Paulistano";
  t->Sacado.Endereco.Cidade = "São Paulo";
  t->Sacado.Endereco.SetEstado("SP");
  t->Sacado.Endereco.SetCEP("01452000");
  t->NumeroDocumento = "NF-1234";
  t->DataDocumento = DataDe(2024, 8, 1);
  t->Instrucoes.Add("Não receber após 30 dias do vencimento");
  return t;
}

// Replaces the temp folder, printer list, report printer and preview handler with test ones. They
// are set through free functions and outlast a fixture object, so TearDown has to put them back.
class Saida : public ::testing::Test {
protected:
  void SetUp() override {
    office::SetTempBase(scratch_.Dir());
    // The PDF printer is second and its name has capitals, so taking the first entry would give
    // the wrong one.
    SetListaImpressoras([] { return std::vector<std::string>{"Laser Expedição", "Cups-PDF"}; });
    report::SetReportPrinter(impressora_);
    // The handler captures this, so it must be removed before the fixture is destroyed.
    report::SetPreviewHandler([this](report::TReport& r) { vistos_.push_back(r.Title); });
  }
  void TearDown() override {
    office::SetTempBase("");
    SetListaImpressoras(nullptr);
    report::SetReportPrinter(nullptr);
    report::SetPreviewHandler(nullptr);
  }

  // Records print jobs instead of sending them. The printer names pile up in order, while texto
  // holds only the last job, read from the PDF during the call.
  struct Impressora : report::IReportPrinter {
    void PrintPdf(const std::string& pdf, const std::string& printer, int copies, const std::string&) override {
      impressoras.push_back(printer);
      texto = probe::PdfText(pdf);
      (void)copies;
    }
    std::vector<std::string> impressoras;
    std::string texto;
  };

  // The barcode the page's bars carry, read by zbar from a 300 dpi picture.
  std::string BarrasLidas(const std::string& pdf) {
    // The path has no extension because pdftoppm with -singlefile adds ".png" itself; zbarimg
    // below is given the full name.
    std::string png = scratch_.Path("pagina");
    probe::Capture({"pdftoppm", "-r", "300", "-f", "1", "-l", "1", "-png", "-singlefile", pdf, png});
    // Switches all symbologies off and then only Interleaved 2 of 5 on, the one boletos use, so
    // bars of another kind would give an empty result.
    std::string lido = probe::Capture({"zbarimg", "--quiet", "--raw", "-Sdisable", "-Si25.enable", png + ".png"});
    while (!lido.empty() && (lido.back() == '\n' || lido.back() == '\r')) lido.pop_back();
    return lido;
  }

  probe::Scratch scratch_;
  std::shared_ptr<Impressora> impressora_ = std::make_shared<Impressora>();
  std::vector<std::string> vistos_;
};

TEST_F(Saida, PdfOfEachLayoutReadsBack) {
  // Dates count in days, so the time is added as a fraction: 14:05:09 is 50709 seconds, divided by
  // 86400.
  RelogioFixo relogio(DataDe(2024, 8, 30) + (14 * 3600 + 5 * 60 + 9) / 86400.0);
  struct {
    const char* banco;
    int registrada;
    const char* esperados[4];
  } casos[] = {
      {"341", 1, {"Itaú", "Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)",
                  "341-7", "012/12345678-0"}},
      {"104", 1, {"SAC CAIXA: 0800 726 0101", "104-0", "Instruções (Texto de Responsabilidade do Beneficiário)",
                  "1234/654321-8"}},
      {"021", 1, {"CHAVE ASBACE:", "021-3", "1234/00007654321-8", "12345678-90"}},
      {"399", 0, {"CNR - COBRANÇA NÃO REGISTRADA", "Local de Pagamento (Pagar preferencialmente em agência do HSBC)",
                  "CNPJ: 12345678000190", "REAL"}},
  };
  for (const auto& c : casos) {
    auto t = TituloImpresso(c.banco);
    t->CobrancaRegistrada = c.registrada;
    core::TStringList mensagens;
    // Put in beforehand to show that GerarPDF replaces the list: afterwards it must hold just the
    // title's one instruction.
    mensagens.Add("antiga");
    std::string pdf = t->GerarPDF("X", "", mensagens);
    ASSERT_TRUE(fs::exists(pdf)) << c.banco;
    // parent_path drops the trailing slash that PrivateTempFolder returns, so it is added back
    // before comparing.
    EXPECT_EQ(fs::path(pdf).parent_path().string() + "/", office::PrivateTempFolder()) << c.banco;
    EXPECT_EQ(probe::PdfPageSize(pdf), "595.276 x 841.89 pts (A4)") << c.banco;
    EXPECT_EQ(probe::PdfPages(pdf), 1) << c.banco;
    std::string texto = probe::PdfText(pdf);
    auto cb = t->CodigoBarra();
    EXPECT_NE(texto.find(cb->LinhaDigitavel()), std::string::npos) << c.banco;
    EXPECT_NE(texto.find("JOSÉ DA CONCEIÇÃO"), std::string::npos) << c.banco;
    EXPECT_NE(texto.find("123,45"), std::string::npos) << c.banco;
    EXPECT_NE(texto.find("30/08/2024"), std::string::npos) << c.banco;
    for (const char* e : c.esperados) EXPECT_NE(texto.find(e), std::string::npos) << c.banco << ": " << e;
    // A full round trip: the bars are drawn, rendered to a picture, decoded and compared with the
    // title's code. A wrong bar width or quiet zone shows up here even when the printed text is
    // right.
    EXPECT_EQ(BarrasLidas(pdf), cb->Codigo) << c.banco;
    ASSERT_EQ(mensagens.Count(), 1) << c.banco;
    EXPECT_EQ(mensagens[0], "Não receber após 30 dias do vencimento");
  }
  // Action "X" only writes the file, so after all four layouts nothing may have been printed or
  // previewed.
  EXPECT_TRUE(impressora_->impressoras.empty());
  EXPECT_TRUE(vistos_.empty());
}

TEST_F(Saida, FileNameIsSanitisedAndCreatedExclusively) {
  RelogioFixo relogio(DataDe(2024, 8, 30) + (14 * 3600 + 5 * 60 + 9) / 86400.0);
  auto t = TituloImpresso("341");
  t->NossoNumero = "123";
  t->NumeroDocumento = "45";
  // The name is "Tit", the own number 123, the document number 45, then day, month, year and time:
  // 30082024 and 140509.
  EXPECT_EQ(NomeArquivoPDF(*t, core::Now()), "Tit1234530082024140509.pdf");
  // Dots, slashes and spaces become underscores, so "../../x 1" turns into "______x_1" and cannot
  // lead out of the folder.
  t->NumeroDocumento = "../../x 1";
  EXPECT_EQ(NomeArquivoPDF(*t, core::Now()), "Tit123______x_130082024140509.pdf");

  // A link planted under the slip's name is replaced, its target untouched.
  std::string alvo = scratch_.Path("alvo.txt");
  std::ofstream(alvo) << "intocado";
  const std::string pasta = office::PrivateTempFolder();
  // The link must carry exactly the name GerarPDF will choose. That works because the fixed clock
  // gives both the same timestamp.
  ASSERT_EQ(symlink(alvo.c_str(), (pasta + "Tit123______x_130082024140509.pdf").c_str()), 0);
  core::TStringList mensagens;
  std::string pdf = t->GerarPDF("X", "A", mensagens);
  EXPECT_EQ(pdf, pasta + "Tit123______x_130082024140509.pdf");
  EXPECT_FALSE(fs::is_symlink(pdf));
  // Had the PDF been written through the link, this file would hold it instead of the original
  // text.
  EXPECT_EQ(probe::Slurp(alvo), "intocado");
  EXPECT_EQ(probe::PdfPages(pdf), 1);
}

TEST_F(Saida, PrintAndPreviewAfterThePdf) {
  auto t = TituloImpresso("237");
  t->ImprimeFichaRegistro = tSim;
  t->ImprimeComprovanteEntrega = aSim;
  core::TStringList mensagens;
  // The long form "Imprimir" and the short "I" used below both print. "B" picks the PDF printer
  // from the list, hence "Cups-PDF".
  std::string pdf = t->GerarPDF("Imprimir", "B", mensagens);
  // Four sections do not fit one page.
  EXPECT_EQ(probe::PdfPages(pdf), 2);
  ASSERT_EQ(impressora_->impressoras.size(), 1u);
  EXPECT_EQ(impressora_->impressoras[0], "Cups-PDF");
  EXPECT_NE(impressora_->texto.find("Comprovante de Entrega"), std::string::npos);
  EXPECT_NE(impressora_->texto.find("Ficha de Registro"), std::string::npos);
  // "A" keeps the layout's own printer (the default one).
  t->GerarPDF("I", "A", mensagens);
  ASSERT_EQ(impressora_->impressoras.size(), 2u);
  // An empty printer name stands for the default printer.
  EXPECT_EQ(impressora_->impressoras[1], "");
  t->GerarPDF("V", "A", mensagens);
  ASSERT_EQ(vistos_.size(), 1u);
  EXPECT_EQ(vistos_[0], " Cobrança - NF-1234  BRADESCO S.A. - Sacado: José da Conceição");
  // The direct calls add one preview and one print job to the counts so far, giving two and three.
  t->Visualizar();
  t->Imprimir();
  EXPECT_EQ(vistos_.size(), 2u);
  EXPECT_EQ(impressora_->impressoras.size(), 3u);
}

TEST_F(Saida, PdfPrinterIsTheFirstNamedPdf) {
  SetListaImpressoras([] { return std::vector<std::string>{"pdf-writer", "Laser"}; });
  auto f = CriarLayout(TTipoLayoutBoleto::Padrao);
  // Starts on the other printer, so the index has to move to 0 to pass. The lowercase "pdf-writer"
  // shows that the match ignores case.
  f->PrinterIndex = 1;
  SelecionarImpressoraPDF(*f);
  EXPECT_EQ(f->PrinterIndex, 0);
  SetListaImpressoras([] { return std::vector<std::string>{"Laser", "Matricial"}; });
  // With no PDF printer in the list, the index stays at 0 and nothing is raised.
  SelecionarImpressoraPDF(*f);
  EXPECT_EQ(f->PrinterIndex, 0);
}

TEST_F(Saida, RefusedTitleWritesNoFile) {
  auto t = TituloImpresso("341");
  t->NossoNumero = "000";
  core::TStringList mensagens;
  mensagens.Add("antiga");
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { t->GerarPDF("X", "", mensagens); }),
            "Nosso Número em branco ou Inválido (000)!");
  EXPECT_EQ(mensagens.Count(), 1);
  // The number is checked before a file is created, so a refused title leaves no empty or partial
  // PDF behind.
  EXPECT_TRUE(fs::is_empty(office::PrivateTempFolder()));
}

}  // namespace
}  // namespace nf::boletos
