// The text printer: pages as written (overprint included), the job contract,
// ESC/P output and the lp sink.
#include <filesystem>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/core/Text.h"
#include "platform/print/RDprint.h"
#include "testkit/RecordingPrinter.h"
#include "testkit/ScriptedUi.h"

using namespace print;

namespace {

// A certificate-like page: a header, item lines, a footer block that
// overprints a pre-filled rule, and a page break with "CONTINUA...".
void PrintSample(TRDprint& p) {
  // Sets the geometry, opens the job and leaves it open: the calling test closes it.
  p.TamanhoQteLinhas = 12;
  p.TamanhoQteColunas = 40;
  p.Abrir();
  p.ImpF(1, 10, "CERTIFICADO SANITÁRIO", negrito);
  p.ImpF(3, 1, "PRODUTO", comp17);
  p.ImpF(3, 25, "PESO", comp17);
  p.ImpF(5, 1, "Carne bovina resfriada", comp17);
  // The product name above fills columns 1 to 22 and this text starts at 22, so its first blank
  // replaces the final "a".
  p.ImpF(5, 22, "      1.234,500", comp17);
  p.ImpF(10, 1, "****************************************", comp17);
  // Seven characters from column 15 cover 15 to 21, leaving 14 asterisks before them and 19 after.
  p.ImpF(10, 15, " TOTAL ", expandido);  // overprints the rule
  p.ImpF(11, 31, "CONTINUA...", normal);
  p.Novapagina();
  p.ImpF(1, 10, "CERTIFICADO SANITÁRIO", negrito);
  p.ImpF(5, 1, "Miúdos congelados", comp17);
  // The letters equal those already there, so the text stays the same and only the fonts of the
  // first six cells change.
  p.ImpF(5, 1, "Miúdos", comp17 | negrito);  // a shorter later write replaces only its cells
  p.Imp(12, 1, "São Paulo, 02 de Março de 2026");
}

TEST(RDprint, OverprintedPagesMatchTheGoldenText) {
  // Must exist before Fechar: the component has no sink of its own, so its job goes to the
  // process-wide one.
  testkit::RecordingPrinter::Installed rec;
  TRDprint p(nullptr);
  PrintSample(p);
  p.Fechar();
  ASSERT_EQ(1u, rec->Jobs.size());
  const auto& job = rec->Jobs[0];
  EXPECT_EQ(2, job.Pages);
  // Both indexes count from 0: this is page 1, row 10.
  EXPECT_EQ("************** TOTAL *******************", job.PageLines[0][9]);
  EXPECT_EQ("Carne bovina resfriad      1.234,500", job.PageLines[0][4]);  // blanks overprint too
  EXPECT_EQ("                              CONTINUA...", job.PageLines[0][10]);
  EXPECT_EQ("Miúdos congelados", job.PageLines[1][4]);
  EXPECT_EQ(12u, job.PageLines[1].size());
  EXPECT_TRUE(testkit::MatchesGolden(job.Text, "certificate_two_pages.txt"));
}

// Golden files are found beside the test's source, not in the current folder.
TEST(RDprint, GoldenFilesAreFoundFromAnyFolder) {
  testkit::RecordingPrinter::Installed rec;
  TRDprint p(nullptr);
  PrintSample(p);
  p.Fechar();
  ASSERT_EQ(1u, rec->Jobs.size());
  // The current folder belongs to the whole process. The results are kept in variables so that it
  // is restored before any expectation is checked.
  const auto antes = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  auto igual = testkit::MatchesGolden(rec->Jobs[0].Text, "certificate_two_pages.txt");
  // A name that climbs out of the source tree must be refused, with a message that says why.
  auto fora = testkit::MatchesGolden(rec->Jobs[0].Text, "../../../../outside.txt");
  std::filesystem::current_path(antes);
  EXPECT_TRUE(igual);
  EXPECT_FALSE(fora);
  EXPECT_NE(std::string(fora.message()).find("is outside the source tree"), std::string::npos) << fora.message();
}

TEST(RDprint, TextBeyondTheGeometryWidensThePageInsteadOfBeingLost) {
  TRDprint p(nullptr);
  p.TamanhoQteLinhas = 3;
  p.TamanhoQteColunas = 10;
  p.Abrir();
  // Eleven characters from column 8 end at column 18 of a page set to 10 columns.
  p.ImpF(2, 8, "CONTINUA...", comp17);
  // Row 5 of a three-line page lengthens the grid to five lines, with row 4 left blank.
  p.ImpF(5, 1, "X", normal);
  auto lines = p.PageLines(1);
  ASSERT_EQ(5u, lines.size());
  EXPECT_EQ("       CONTINUA...", lines[1]);
  EXPECT_EQ("X", lines[4]);
  p.Abortar();
}

TEST(RDprint, TheCallerOpensAndClosesTheJob) {
  testkit::RecordingPrinter::Installed rec;
  TRDprint p(nullptr);
  struct Case {
    std::function<void()> act;
    const char* message;
  };
  // A job used wrongly is a fault of the caller, reported as an internal error.
  const Case cases[] = {
      {[&] { p.ImpF(1, 1, "x", normal); }, "Erro interno do programa: No print job is open"},
      {[&] { p.Novapagina(); }, "Erro interno do programa: No print job is open"},
      {[&] { p.Fechar(); }, "Erro interno do programa: No print job is open"},
      {[&] { p.Abrir(); p.Abrir(); }, "Erro interno do programa: Print job already open"},
      {[&] { p.ImpF(0, 3, "x", normal); }, "Invalid print position: row 0, column 3"},
  };
  // The cases share one component and depend on their order. The first three need a closed job;
  // the fourth opens it and fails on the second Abrir, which leaves it open for the fifth to reach
  // the position check.
  for (const Case& c : cases) {
    try {
      c.act();
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const core::EInternalError& e) {
      EXPECT_EQ(c.message, e.Message());
    } catch (const EPrintError& e) {
      EXPECT_EQ(c.message, e.Message());
    }
  }
  // The job opened by the fourth case is still usable: a rejected call neither closes it nor
  // records a write.
  p.ImpF(1, 1, "x", normal);
  EXPECT_TRUE(rec->Jobs.empty());  // nothing is sent before Fechar
  p.Fechar();
  EXPECT_EQ(1u, rec->Jobs.size());
  EXPECT_FALSE(p.Aberto());
}

TEST(RDprint, PreviewOptionSendsThePagesToThePreviewNotThePrinter) {
  testkit::RecordingPrinter::Installed rec;
  TRDprint p(nullptr);
  p.OpcoesPreview.Preview = true;
  int newPages = 0;
  // Keeps the page number passed in, not a count of calls. Abrir starts page 1 without calling the
  // handler, so a single Novapagina gives 2.
  p.OnNewPage = [&](ui::TObject*, int pagina) { newPages = pagina; };
  p.Abrir();
  p.Imp(1, 1, "A");
  p.Novapagina();
  p.Imp(1, 1, "B");
  p.Fechar();
  ASSERT_EQ(1u, rec->Jobs.size());
  EXPECT_TRUE(rec->Jobs[0].Preview);
  // The preview path hands over the job itself and encodes no ESC/P.
  EXPECT_TRUE(rec->Jobs[0].Bytes.empty());
  EXPECT_EQ(2, newPages);
}

// Installs no recorder, so it relies on the preview slot holding its default placeholder.
TEST(RDprint, WithoutAPreviewServiceThePreviewSaysSo) {
  TRDprint p(nullptr);
  p.OpcoesPreview.Preview = true;
  p.Titulo = "Guia";
  p.Abrir();
  try {
    p.Fechar();
    FAIL();
  } catch (const core::ENotAvailable& e) {
    EXPECT_EQ("No preview is available for the print job \"Guia\"", e.Message());
  }
  EXPECT_FALSE(p.Aberto());
}

TEST(RDprint, EscPSetsSpacingPositionsRunsAndFontsPerCell) {
  TRDprint p(nullptr);
  p.TamanhoQteLinhas = 2;
  p.TamanhoQteColunas = 20;
  p.TamanhoQteLPP = Oito;
  p.FonteTamanhoPadrao = S10cpp;
  p.Abrir();
  p.ImpF(1, 3, "AB", negrito);
  // Replaces the "B" at column 4 in another font, so the row splits into two runs: column 3 at 2 *
  // 6 = 12 and column 4 at 3 * 6 = 18 (0x12).
  p.ImpF(1, 4, "ç", comp17);
  // Kept as a separate string because a hex escape takes in every hex digit after it: an "E" or
  // "C" typed straight after \x1b would become part of the number. The pieces holding zero bytes
  // carry an explicit length, or they would end at the first zero.
  const std::string E = "\x1b";
  std::string expected = E + "@" + E + "0"                       // reset, 8 lines per inch
                         + E + "C\x02"                            // 2 lines a page
                         + E + "(t" + std::string("\x03\x00\x01\x03\x00", 5) + E + "t\x01"  // PC 850 in table 1
                         + E + "$" + std::string("\x0c\x00", 2)  // column 3 = 12/60 inch
                         + E + "P\x12" + E + "W" + std::string(1, '\0') + E + "E" + E + "5" + E + "-" +
                         std::string(1, '\0') + "A" + E + "$" + std::string("\x12\x00", 2) + E + "P\x0f" +
                         E + "W" + std::string(1, '\0') + E + "F" + E + "5" + E + "-" + std::string(1, '\0') +
                         "\x87" + "\r\n\r\f" + E + "@";
  // EscP needs no closed job and sends nothing, so the bytes can be checked while the job is open.
  EXPECT_EQ(expected, p.EscP());
  p.Abortar();
}

// Each page is as long as the layout says and ends with one form feed, so a
// printer set to other forms still feeds one form per page.
TEST(RDprint, EscPSetsThePageLengthAndFeedsOneFormPerPage) {
  TRDprint p(nullptr);
  p.TamanhoQteLinhas = 44;
  p.Abrir();
  // Column 1 matters for the counts below: its position bytes are zero, whereas column 3 would
  // give 12, the same byte as a form feed.
  p.ImpF(1, 1, "A", normal);
  p.Novapagina();
  p.ImpF(44, 1, "B", normal);
  // Taken before Abortar, which clears the writes.
  const std::string bytes = p.EscP();
  p.Abortar();
  EXPECT_NE(std::string::npos, bytes.find(std::string("\x1b" "C") + static_cast<char>(44)));
  // The page length has to be set before the first text is positioned.
  EXPECT_LT(bytes.find("\x1b" "C"), bytes.find("\x1b" "$"));
  EXPECT_EQ(2, std::count(bytes.begin(), bytes.end(), '\f'));
  // 43 line feeds a page: the 44th line is the form feed's.
  EXPECT_EQ(86, std::count(bytes.begin(), bytes.end(), '\n'));
  EXPECT_NE(std::string::npos, bytes.find("B\r\f"));
}

// The Portuguese letters go out in code page 850, the table the job selects;
// a letter the table lacks goes out as its plain letter, never a stray byte.
TEST(RDprint, EscPWritesTextInTheSelectedCharacterTable) {
  const struct {
    const char* utf8;
    std::string pc850;
  } casos[] = {
      {"ç", "\x87"},          {"Ç", "\x80"},          {"ã", "\xc6"},  {"Ã", "\xc7"},  {"õ", "\xe4"},
      {"Õ", "\xe5"},          {"é", "\x82"},          {"É", "\x90"},  {"ê", "\x88"},  {"á", "\xa0"},
      {"Á", "\xb5"},          {"â", "\x83"},          {"à", "\x85"},  {"í", "\xa1"},  {"ó", "\xa2"},
      {"ô", "\x93"},          {"Ô", "\xe2"},          {"ú", "\xa3"},          {"ü", "\x81"},  {"º", "\xa7"},  {"ª", "\xa6"},
      {"°", "\xf8"},          {"Ł", "L"},              {"ő", "o"},      {"–", "-"},      {"“x”", "\"x\""},
      {"€", "EUR"},            {"中", "?"},             {"SÃO", "S\xc7O"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(c.pc850, EncodePc850(core::ToU32(c.utf8)));
    TRDprint p(nullptr);
    // With a one-line page no line feed follows the text, so the encoded bytes stand directly
    // before the closing "\r\f".
    p.TamanhoQteLinhas = 1;
    p.Abrir();
    p.ImpF(1, 1, c.utf8, normal);
    const std::string bytes = p.EscP();
    p.Abortar();
    EXPECT_NE(std::string::npos, bytes.find(c.pc850 + "\r\f"));
  }
}

class RDprintUi : public testkit::UiTest {};

TEST_F(RDprintUi, SetupChoosesThePrinterThroughThePrinterDialog) {
  TRDprint p(nullptr);
  p.Impressora = "epson";
  // The empty name plays a cancelled dialog: Setup returns false and the printer stays as it was.
  dialogs->ExpectPrinter("");
  EXPECT_FALSE(p.Setup());
  EXPECT_EQ("epson", p.Impressora);
  dialogs->ExpectPrinter("hp-expedicao");
  EXPECT_TRUE(p.Setup());
  EXPECT_EQ("hp-expedicao", p.Impressora);
}

class LpSink : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this must be a writable array and not a string
    // literal.
    char tmpl[] = "/tmp/nf-lp-XXXXXX";
    dir = mkdtemp(tmpl);
    script = dir + "/lp";
    std::ofstream s(script);
    s << "#!/bin/sh\n"
         "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << dir << "/args\n"
         "cat > " << dir << "/stdin\n"
         "exit ${LP_EXIT:-0}\n";
    s.close();
    // Without the execute permission the spawn itself would fail. The stream is closed first so
    // that the whole script is in the file.
    chmod(script.c_str(), 0700);
  }
  void TearDown() override {
    // The variable belongs to the process, so if left set it would make the script fail in later
    // tests too.
    unsetenv("LP_EXIT");
    std::system(("rm -rf " + dir).c_str());
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir, script;
};

TEST_F(LpSink, StartsLpWithAnArgumentVectorAndFeedsTheJobOnStandardInput) {
  CupsLpSink sink(script);
  TRDprint p(nullptr);
  p.Sink = std::make_shared<CupsLpSink>(script);
  p.Impressora = "epson; rm -rf ~";  // stays one argument
  p.Titulo = "Guia de Trânsito";
  p.TamanhoQteLinhas = 1;
  p.Abrir();
  p.Imp(1, 1, "OK");
  p.Fechar();
  // The files can be read at once because Send waits for the child to exit.
  EXPECT_EQ("-d\nepson; rm -rf ~\n-o\nraw\n-t\nGuia de Trânsito\n", Read("args"));
  // Fechar keeps the writes, so the same bytes can be built again and compared with what the
  // script received.
  EXPECT_EQ(p.EscP(), Read("stdin"));
}

TEST_F(LpSink, AFailingLpIsReported) {
  // Reaches the script because Send passes the process environment on to the child.
  setenv("LP_EXIT", "3", 1);
  TRDprint p(nullptr);
  p.Sink = std::make_shared<CupsLpSink>(script);
  p.Abrir();
  try {
    p.Fechar();
    FAIL();
  } catch (const EPrintError& e) {
    EXPECT_EQ("lp failed: exit status 3", e.Message());
  }
  TRDprint q(nullptr);
  // Here no child ever starts, so the error carries the system's reason instead of an exit status.
  q.Sink = std::make_shared<CupsLpSink>(dir + "/missing-lp");
  q.Abrir();
  try {
    q.Fechar();
    FAIL();
  } catch (const EPrintError& e) {
    EXPECT_EQ("lp failed: cannot start " + dir + "/missing-lp: No such file or directory", e.Message());
  }
}

}  // namespace
