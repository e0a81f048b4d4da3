// The band report: page flow, events, groups, stretching text, sub-reports,
// barcodes and pictures, read back from real PDF and PNG files; printing and
// the preview hook.
#include <gtest/gtest.h>

#include <cairo.h>

#include <map>
#include <memory>

#include "PdfProbe.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/office/Files.h"
#include "platform/office/Shell.h"
#include "platform/report/Barcode.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "platform/report/Viewer.h"
#include "platform/ui/Application.h"
#include "testkit/Raised.h"
#include "testkit/ScriptedUi.h"

namespace {

using namespace report;

// Rows in memory as report data.
class Rows : public TReportData {
public:
  // Each row must hold at least as many values as there are field names, in the same order: Value
  // finds the name's position and indexes the row with it unchecked. Both vectors are taken by
  // value and moved in, so the object owns its data.
  Rows(std::vector<std::string> fields, std::vector<std::vector<core::Variant>> rows)
      : fields_(std::move(fields)), rows_(std::move(rows)) {}
  void First() override { i_ = 0; }
  void Next() override { ++i_; }
  bool Eof() const override { return i_ >= rows_.size(); }
  // The name is matched exactly, case included, and the first match wins. An unknown name raises
  // EReportError even when there are no rows, while a known name with the cursor past the last row
  // makes at() throw std::out_of_range, so callers check Eof first.
  core::Variant Value(const std::string& f) const override {
    for (size_t k = 0; k < fields_.size(); ++k)
      if (fields_[k] == f) return rows_.at(i_)[k];
    throw EReportError("Campo '" + f + "' não encontrado");
  }
  std::string DisplayText(const std::string& f) const override { return core::VarToStr(Value(f)); }
  // The answer comes from the value in the current row and not from a column type, so it needs a
  // row under the cursor and can differ from row to row.
  bool IsNumeric(const std::string& f) const override { return Value(f).IsNumeric(); }

private:
  std::vector<std::string> fields_;
  std::vector<std::vector<core::Variant>> rows_;
  // Starts at the first row, so values can be read even before First is called. The event handlers
  // in the tests read through the same cursor, and therefore see the row the report has reached.
  size_t i_ = 0;
};

// Gives n rows counted from 1, such as "Linha 3" with N = 3, and no rows for n = 0. The caller
// keeps the result in a local variable because reports take the address of their data, and that
// variable must live as long as the report is prepared or printed.
Rows Numbered(int n) {
  std::vector<std::vector<core::Variant>> r;
  for (int i = 1; i <= n; ++i) r.push_back({"Linha " + std::to_string(i), i});
  return Rows({"NOME", "N"}, r);
}

// Fixture for the report tests. The temp base, report printer, preview handler and command runner
// are set through free functions and outlast one test object, so TearDown puts them back and each
// test starts from the same state.
class ReportTest : public testkit::UiTest {
protected:
  void SetUp() override {
    testkit::UiTest::SetUp();
    office::SetTempBase(scratch.Dir());
  }
  // The hooks are cleared before the base class tears down. A preview handler left behind would
  // hold references to a finished test's locals, and would also break the test that expects Print
  // to fail while no handler is installed.
  void TearDown() override {
    office::SetTempBase("");
    SetReportPrinter(nullptr);
    SetPreviewHandler(nullptr);
    office::SetCommandRunner(nullptr);
    testkit::UiTest::TearDown();
  }

  // A list report: title, page header, detail with the name, footer with
  // the page number and "n de m".
  TReport* ListReport(TReportData* data) {
    // The report is created under the Application and so is not tied to the test's scope, while
    // data is only pointed to. Nothing may prepare or print the report once the caller's rows are
    // gone.
    auto* r = ui::Create<TReport>(ui::Application());
    r->Name = "Lista";
    r->SetData(data);
    TBand* title = r->AddBand(TBandType::btTitle, "Titulo", 30);
    title->Add<TRLabel>("LTitulo")->Caption = "Relação de Teste";
    TBand* header = r->AddBand(TBandType::btPageHeader, "Cabecalho", 40);
    header->Add<TRLabel>("LCab")->Caption = "Cabeçalho";
    // The heights here are what the page arithmetic of the tests rests on: header 40 and footer 30
    // on each page, title 30 on the first one, and 20 for each row. Changing one of them moves the
    // page breaks.
    TBand* detail = r->AddBand(TBandType::btDetail, "Detalhe", 20);
    auto* t = detail->Add<TRDBText>("TNome");
    t->DataField = "NOME";
    t->Width = 200;
    t->Height = 18;
    TBand* footer = r->AddBand(TBandType::btPageFooter, "Rodape", 30);
    auto* pg = footer->Add<TRSysData>("Pag");
    pg->Data = TSysDataKind::sdPageOfCount;
    // The text is a prefix to the page numbers, and its trailing space separates the two: on the
    // first of three pages the element prints "Página 1 de 3".
    pg->Text = "Página ";
    pg->Left = 500;
    return r;
  }

  // Holds the files a test writes and also serves as the temp base. As a member it is destroyed
  // after TearDown, when the temp base no longer points into it.
  probe::Scratch scratch;
};

// Traces the page breaks with 120 rows of 20 units. The first page has 1047 - 70 - 30 = 947 units,
// room for 47 rows; the second has 977, room for 48; the remaining 25 rows go to the third. The
// total in "1 de 3" has to be right on the first page already, although it depends on the last
// one.
TEST_F(ReportTest, DetailRowsFlowOverPagesWithHeadersFootersAndPageCounts) {
  Rows data = Numbered(120);
  TReport* r = ListReport(&data);
  std::string pdf = scratch.Path("lista.pdf");
  r->ExportPdf(pdf);

  // 1047 units of content less 70 of header and footer: 48 rows a page, 47
  // on the first one under the title.
  ASSERT_EQ(probe::PdfPages(pdf), 3);
  EXPECT_EQ(probe::PdfPageSize(pdf), "595.276 x 841.89 pts (A4)");
  std::string p1 = probe::PdfText(pdf, 1), p2 = probe::PdfText(pdf, 2), p3 = probe::PdfText(pdf, 3);
  EXPECT_NE(p1.find("Relação de Teste"), std::string::npos);
  EXPECT_NE(p1.find("Linha 47\n"), std::string::npos);
  EXPECT_EQ(p1.find("Linha 48\n"), std::string::npos);
  EXPECT_NE(p2.find("Linha 48\n"), std::string::npos);
  EXPECT_EQ(p2.find("Relação de Teste"), std::string::npos);
  EXPECT_NE(p2.find("Cabeçalho"), std::string::npos);
  EXPECT_NE(p1.find("Página 1 de 3"), std::string::npos);
  EXPECT_NE(p3.find("Página 3 de 3"), std::string::npos);
  EXPECT_NE(p3.find("Linha 120\n"), std::string::npos);
  // Arial prints with its metric twin.
  EXPECT_NE(probe::PdfFonts(pdf).find("LiberationSans"), std::string::npos);
}

TEST_F(ReportTest, BeforePrintHidesABandOrChangesItsText) {
  Rows data = Numbered(6);
  TReport* r = ListReport(&data);
  TBand* detail = r->FindBand(TBandType::btDetail);
  auto* mark = detail->Add<TRLabel>("Marca");
  mark->Left = 300;
  int seen = 0;
  // The handler reads N from the data itself, so it relies on the cursor being on the row about to
  // print. With rows 1 to 6 it lets 2, 4 and 6 through.
  detail->BeforePrint = [&](TBand&, bool& print) {
    int n = data.Value("N").AsInteger();
    print = n % 2 == 0;
    // The same label object serves each row, so the caption is set on both branches. Without the
    // empty one, "quatro" set at row 4 would still be there at row 6.
    mark->Caption = n == 4 ? "quatro" : "";
  };
  // Counting only when printed is true gives 3 for the six rows, whether or not the event also
  // comes for a hidden band.
  detail->AfterPrint = [&](TBand&, bool printed) { seen += printed ? 1 : 0; };
  std::string pdf = scratch.Path("eventos.pdf");
  r->ExportPdf(pdf);
  std::string text = probe::PdfText(pdf);
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(text.find("Linha 1\n"), std::string::npos);
  EXPECT_NE(text.find("Linha 2\n"), std::string::npos);
  EXPECT_NE(text.find("quatro"), std::string::npos);
  EXPECT_EQ(text.find("Linha 5\n"), std::string::npos);
}

TEST_F(ReportTest, GroupsBreakOnTheFieldAndFootersCloseEachGroup) {
  Rows data({"UF", "CIDADE", "VALOR"}, {{"PR", "Curitiba", 10.0},
                                        {"PR", "Londrina", 5.5},
                                        {"SC", "Joinville", 2.0}});
  auto* r = ui::Create<TReport>(ui::Application());
  r->SetData(&data);
  TBand* gh = r->AddBand(TBandType::btGroupHeader, "GH", 20);
  gh->GroupField = "UF";
  auto* uf = gh->Add<TRDBText>("TUF");
  uf->DataField = "UF";
  uf->AutoSize = true;
  TBand* d = r->AddBand(TBandType::btDetail, "D", 20);
  auto* cidade = d->Add<TRDBText>("TCidade");
  cidade->DataField = "CIDADE";
  cidade->AutoSize = true;
  auto* valor = d->Add<TRDBText>("TValor");
  valor->DataField = "VALOR";
  valor->DisplayFormat = "#,##0.00";
  valor->Left = 300;
  valor->Width = 100;
  valor->Alignment = ui::TAlignment::taRightJustify;
  TBand* gf = r->AddBand(TBandType::btGroupFooter, "GF", 20);
  auto* total = gf->Add<TRLabel>("Total");
  double soma = 0;
  // The sum is taken after each detail row, while the cursor is still on it. For PR that is 10.0 +
  // 5.5 = 15.5 by the time the footer runs.
  d->AfterPrint = [&](TBand&, bool) { soma += data.Value("VALOR").AsFloat(); };
  // The footer uses the running sum and not the data, so it does not matter which row the cursor
  // is on when the group closes. Resetting soma here is what separates the groups: without it SC
  // would show 17,50 and not 2,00.
  gf->BeforePrint = [&](TBand&, bool&) {
    total->Caption = "Total " + core::FormatFloat("#,##0.00", soma);
    soma = 0;
  };
  const TPreparedReport& p = r->Prepare();
  ASSERT_EQ(p.PageCount(), 1);
  // The whole page is compared in one string, which fixes the order too: header, its rows, its
  // footer, then the next group. Within a row the city comes before the value, and the last group
  // gets its footer although no further break follows it.
  EXPECT_EQ(p.Pages[0].Text(), "PR\nCuritiba\n10,00\nLondrina\n5,50\nTotal 15,50\nSC\nJoinville\n2,00\nTotal 2,00\n");
}

TEST_F(ReportTest, StretchingMemoGrowsItsBandAndPushesTheNextOne) {
  auto* r = ui::Create<TReport>(ui::Application());
  TBand* title = r->AddBand(TBandType::btTitle, "T", 20);
  auto* memo = title->Add<TRMemo>("Memo");
  memo->Width = 120;
  memo->Height = 16;
  memo->Stretch = true;
  memo->Lines.Add("uma descrição longa que não cabe numa linha só e precisa quebrar em várias linhas");
  TBand* summary = r->AddBand(TBandType::btSummary, "S", 20);
  summary->Add<TRLabel>("Fim")->Caption = "Fim";
  const TPreparedPage& page = r->Prepare().Pages.at(0);
  const TPageItem* m = nullptr;
  const TPageItem* fim = nullptr;
  // The prepared items carry the name of the element they came from, which is how they are found
  // here. The pointers refer into page.Items and are good only while those prepared pages stay as
  // they are.
  for (auto& it : page.Items) {
    if (it.element == "Memo") m = &it;
    if (it.element == "Fim") fim = &it;
  }
  ASSERT_TRUE(m && fim);
  // Dividing by the height of one measured line turns the memo's height into a line count, so the
  // check does not depend on the font's size. The declared height of 16 would not reach the four
  // lines asked for.
  double lines = m->h / MeasureText(memo->Font, "X").Height;
  EXPECT_GE(lines, 4.0);
  // Both elements sit at the top of their bands, so the summary text starting where the memo ends
  // shows that the title band grew from 20 units to the memo's full height and that the next band
  // moved down with it.
  EXPECT_NEAR(fim->y, m->y + m->h, 0.01);
}

TEST_F(ReportTest, AutoSizedRightAlignedTextKeepsItsRightEdge) {
  auto* r = ui::Create<TReport>(ui::Application());
  TBand* b = r->AddBand(TBandType::btTitle, "T", 20);
  auto* l = b->Add<TRLabel>("L");
  l->Caption = "Título do Relatório";
  l->Left = 100;
  l->Width = 500;
  l->Alignment = ui::TAlignment::taRightJustify;
  const TPageItem& it = r->Prepare().Pages.at(0).Items.at(0);
  double w = MeasureText(l->Font, l->Caption).Width;
  EXPECT_NEAR(it.w, w, 0.01);
  // The right edge is Left + Width = 100 + 500 = 600 from the left margin. Auto-sizing shrinks the
  // item to the text's width w, and x has to move to margin + 600 - w so that this edge stays in
  // place.
  EXPECT_NEAR(it.x + it.w, r->Page.LeftMargin + 600, 0.01);
  // Real metrics: a wide text measures wider than a narrow one of the same length.
  EXPECT_GT(MeasureText(l->Font, "WWWW").Width, 2 * MeasureText(l->Font, "iiii").Width);
}

TEST_F(ReportTest, SubReportsPrintInsideTheFlowAndSubDetailsWithoutDataPrintOnce) {
  Rows itens({"ITEM"}, {{"Parafuso"}, {"Porca"}});
  auto* child = ui::Create<TReport>(ui::Application());
  child->SetData(&itens);
  child->AddBand(TBandType::btTitle, "CT", 20)->Add<TRLabel>("CTit")->Caption = "Itens:";
  auto* it = child->AddBand(TBandType::btDetail, "CD", 20)->Add<TRDBText>("CItem");
  it->DataField = "ITEM";
  it->AutoSize = true;

  auto* r = ui::Create<TReport>(ui::Application());
  TBand* title = r->AddBand(TBandType::btTitle, "T", 20);
  title->Add<TRLabel>("A")->Caption = "Entrega";
  // The child report runs with its own data and bands at this point of the parent's title band.
  // Its title and both of its rows come out before the parent goes on to the next band, as the
  // expected text shows.
  title->Add<TRSubReport>("Sub")->Report = child;
  r->AddBand(TBandType::btSubDetail, "SD", 20)->Add<TRLabel>("R")->Caption = "Recibo";
  r->AddBand(TBandType::btSummary, "S", 20)->Add<TRLabel>("C")->Caption = "Compensação";
  EXPECT_EQ(r->Prepare().Pages.at(0).Text(), "Entrega\nItens:\nParafuso\nPorca\nRecibo\nCompensação\n");
}

// The bars come as a flat list of pairs, start and width, each a fraction of the whole symbol's
// width. That is why the count is halved, the loop steps by two and a start plus its width may not
// pass 1, apart from rounding.
TEST_F(ReportTest, BarcodesEncodeThroughZintOrDrawTheCallersBars) {
  auto bars = EncodeBars(TBarcodeType::bcInterleaved2of5, "0123456789");
  // Start (2 bars), 5 pairs of digits with 5 bars each, stop (2 bars).
  EXPECT_EQ(bars.size() / 2, 2u + 25u + 2u);
  for (size_t i = 0; i + 1 < bars.size(); i += 2) {
    EXPECT_GE(bars[i], 0.0);
    EXPECT_LE(bars[i] + bars[i + 1], 1.0 + 1e-9);
  }
  EXPECT_FALSE(EncodeBars(TBarcodeType::bcCode128, "NF-e 123").empty());
  try {
    EncodeBars(TBarcodeType::bcInterleaved2of5, "12A4");
    FAIL() << "letters in Interleaved 2 of 5";
  } catch (const EReportError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Código de barras inválido: ", 0), 0u) << e.what();
  }
  // The widths alternate between bar and space, beginning with a bar. They add up to 6, so the
  // bars are 1/6 wide at 0 and 3/6 wide at 2/6; the spaces only move the position, and the last
  // one yields no pair.
  EXPECT_EQ(BarsFromWidths({1, 1, 3, 1}), (std::vector<double>{0, 1.0 / 6, 2.0 / 6, 3.0 / 6}));

  auto* r = ui::Create<TReport>(ui::Application());
  TBand* b = r->AddBand(TBandType::btTitle, "T", 60);
  auto* bc = b->Add<TRBarcode>("Barras");
  bc->Symbology = TBarcodeType::bcInterleaved2of5;
  bc->Data = "12A4";
  bc->Width = 300;
  bc->Height = 50;
  // The bad data is accepted when it is set and refused while the pages are prepared, before any
  // file is written. The encoder's own text follows the report's prefix in the message.
  EXPECT_EQ(testkit::Raised<EReportError>([&] { r->Prepare(); }),
            "Código de barras inválido: Error 310: Invalid character in data (digits only)");
  bc->Data = "34191090080000000000000000000000000000000000";
  const TPageItem& item = r->Prepare().Pages.at(0).Items.at(0);
  EXPECT_EQ(item.kind, TPageItem::Bars);
  std::string png = scratch.Path("barras.png");
  r->ExportPng(1, png);
  EXPECT_EQ(probe::PngSize(png), (std::pair<int, int>{794, 1123}));
  r->ExportPng(1, png, 192);
  // A4 is 210 x 297 mm, which at 96 dots an inch is 793.7 x 1122.5 pixels, rounded to 794 x 1123.
  // At 192 the exact size is scaled first and rounded afterwards, so the width is 1587 and not
  // twice 794.
  EXPECT_EQ(probe::PngSize(png), (std::pair<int, int>{1587, 2245}));
}

// Builds the picture in memory, so the tests need no image file. Width and height differ on
// purpose for the check: a decoder that swaps them gives 3 x 4 and is noticed.
std::string TinyPng() {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 3);
  std::string out;
  cairo_surface_write_to_png_stream(
      s,
      [](void* c, const unsigned char* d, unsigned int n) {
        // Cairo may deliver the PNG in several pieces, so each one is appended to the string
        // passed as closure.
        static_cast<std::string*>(c)->append(reinterpret_cast<const char*>(d), n);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  cairo_surface_destroy(s);
  return out;
}

std::string TinyBmp() {
  // 2 x 2, 24 bits, rows padded to 8 bytes, bottom-up.
  std::string b = "BM";
  // Writes the lowest byte first by shifting, as the BMP format asks, and so gives the same bytes
  // whatever the host's byte order.
  auto le32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF); };
  auto le16 = [&](uint16_t v) { b += static_cast<char>(v & 0xFF); b += static_cast<char>(v >> 8); };
  // The file header gives the total size, 54 + 16 = 70 bytes, and the offset of the pixels: 14
  // bytes of file header plus 40 of info header. The pixels are two rows of 8 bytes, and a change
  // of size has to be carried into these numbers.
  le32(54 + 16); le32(0); le32(54);
  le32(40); le32(2); le32(2); le16(1); le16(24); le32(0); le32(16); le32(2835); le32(2835); le32(0); le32(0);
  // The length 8 is passed because the row contains zero bytes. Built from the bare literal, the
  // string would end at the first of them and the row would be empty.
  for (int row = 0; row < 2; ++row) b += std::string("\x00\x00\xff\xff\xff\xff\x00\x00", 8);
  return b;
}

TEST_F(ReportTest, PicturesDecodeAndEmbedAndAnEmptyOrBrokenOneLeavesItsAreaEmpty) {
  int w = 0, h = 0;
  ASSERT_TRUE(PictureSize(TinyPng(), w, h));
  // Packs both sizes into one number, so 43 stands for 4 wide and 3 high, and swapped values would
  // give 34.
  EXPECT_EQ(w * 10 + h, 43);
  ASSERT_TRUE(PictureSize(TinyBmp(), w, h));
  EXPECT_EQ(w * 10 + h, 22);
  EXPECT_FALSE(PictureSize("não é imagem", w, h));

  auto* r = ui::Create<TReport>(ui::Application());
  TBand* b = r->AddBand(TBandType::btTitle, "T", 60);
  auto* logo = b->Add<TRImage>("Logo");
  logo->Width = 100;
  logo->Height = 40;
  logo->Stretch = true;
  auto* bmp = b->Add<TRImage>("Bmp");
  bmp->Left = 200;
  bmp->Width = 20;
  bmp->Height = 20;
  bmp->PictureData = TinyBmp();
  auto* broken = b->Add<TRImage>("Quebrada");
  broken->Left = 300;
  broken->Width = 20;
  broken->Height = 20;
  broken->PictureData = "lixo";
  std::string pdf = scratch.Path("logo.pdf");
  r->ExportPdf(pdf);
  EXPECT_EQ(probe::PdfImageCount(pdf), 1);  // the empty logo and the broken picture draw nothing
  logo->PictureData = TinyPng();
  // Exporting the same report a second time must take up the picture set in between and not reuse
  // the pages of the first export: the count goes from 1 to 2.
  r->ExportPdf(pdf);
  EXPECT_EQ(probe::PdfImageCount(pdf), 2);
}

// --- printing ---------------------------------------------------------------------

struct PrintedJob {
  std::string printer, title, pdfText;
  int copies = 0, pages = 0;
};

// Stands in for the real printer and keeps what each job contained. The PDF is read during the
// call, because the path need not be valid once the call has returned.
class RecordingReportPrinter : public IReportPrinter {
public:
  void PrintPdf(const std::string& pdf, const std::string& printer, int copies, const std::string& title) override {
    jobs.push_back({printer, title, probe::PdfText(pdf), copies, probe::PdfPages(pdf)});
  }
  std::vector<PrintedJob> jobs;
};

class RecordingRunner : public office::ICommandRunner {
public:
  bool Start(const std::vector<std::string>& argv) override { calls.push_back(argv); return true; }
  // Takes the last argument as the file to print and notes whether it exists while the command
  // would be running, so argv may not be empty. exitCode lets a test play a failing command.
  int Run(const std::vector<std::string>& argv) override {
    calls.push_back(argv);
    fileExisted = office::FileExists(argv.back());
    return exitCode;
  }
  std::vector<std::vector<std::string>> calls;
  int exitCode = 0;
  bool fileExisted = false;
};

TEST_F(ReportTest, PrinterDeviceAsksThePrinterDialogAndACancelPrintsNothing) {
  auto rec = std::make_shared<RecordingReportPrinter>();
  SetReportPrinter(rec);
  Rows data = Numbered(3);
  TReport* r = ListReport(&data);
  r->Title = "Relação";
  r->DeviceType = "Printer";
  // The dialog's answer is scripted before Print asks for it. An empty name plays the cancel,
  // which ends the print quietly, without a job and without an error.
  dialogs->ExpectPrinter("");
  r->Print();
  EXPECT_TRUE(rec->jobs.empty());
  dialogs->ExpectPrinter("HP_Laser");
  r->Print();
  ASSERT_EQ(rec->jobs.size(), 1u);
  EXPECT_EQ(rec->jobs[0].printer, "HP_Laser");
  EXPECT_EQ(rec->jobs[0].title, "Relação");
  EXPECT_EQ(rec->jobs[0].pages, 1);
  EXPECT_NE(rec->jobs[0].pdfText.find("Linha 3"), std::string::npos);
}

TEST_F(ReportTest, DefaultPrinterRunsLpWithAnArgumentVectorAndRemovesItsFile) {
  auto runner = std::make_shared<RecordingRunner>();
  office::SetCommandRunner(runner);
  Rows data = Numbered(1);
  TReport* r = ListReport(&data);
  // The title and printer name contain spaces, a semicolon and a leading dash. Each has to arrive
  // unchanged as a single argument, and the "--" keeps the file path from being read as an option.
  r->Title = "Lista; rm -rf ~";
  r->ShowPrintDialog = false;
  r->PrinterName = "-o evil";
  r->Copies = 2;
  r->PrintToPrinter();
  ASSERT_EQ(runner->calls.size(), 1u);
  const auto& a = runner->calls[0];
  ASSERT_EQ(a.size(), 9u);
  EXPECT_EQ((std::vector<std::string>(a.begin(), a.end() - 1)),
            (std::vector<std::string>{"lp", "-d", "-o evil", "-n", "2", "-t", "Lista; rm -rf ~", "--"}));
  // Only the start of the path is compared, since the rest of the file name is not fixed. The file
  // has to exist while the command runs and be gone when PrintToPrinter returns.
  EXPECT_EQ(a.back().rfind(office::PrivateTempFolder() + "relatorio-", 0), 0u);
  EXPECT_TRUE(runner->fileExisted);
  EXPECT_FALSE(office::FileExists(a.back()));
  runner->exitCode = 1;
  try {
    r->PrintToPrinter();
    FAIL();
  } catch (const EReportError& e) {
    EXPECT_STREQ(e.what(), "lp failed: exit status 1");
  }
}

TEST_F(ReportTest, DevicesPreviewThroughTheInstalledHandlerAndRefuseUnknownOnes) {
  Rows data = Numbered(1);
  TReport* r = ListReport(&data);
  // The report's device is left at its default, which is the preview. With no handler installed
  // this is an error and not a silent return.
  try {
    r->Print();
    FAIL();
  } catch (const core::ENotAvailable& e) {
    EXPECT_STREQ(e.what(), "A visualização de relatórios não está disponível.");
  }
  TReport* shown = nullptr;
  SetPreviewHandler([&](TReport& rep) { shown = &rep; });
  r->Print();
  EXPECT_EQ(shown, r);
  r->DeviceType = "PDFFile";
  r->TextFileName = scratch.Path("saida.pdf");
  r->Print();
  EXPECT_EQ(probe::PdfPages(r->TextFileName), 1);
  r->DeviceType = "Fax";
  try {
    r->Print();
    FAIL();
  } catch (const EReportError& e) {
    EXPECT_STREQ(e.what(), "Dispositivo de impressão desconhecido: Fax");
  }
}

TEST_F(ReportTest, ViewerMovesBetweenPagesZoomsAndScrolls) {
  Rows data = Numbered(120);
  TReport* r = ListReport(&data);
  auto* v = ui::Create<TppViewer>(ui::Application());
  v->Width = 400;
  v->Height = 300;
  std::vector<int> changes;
  // The handler is set before SetReport so that the first page is recorded too. The calls then
  // give 1 from SetReport, 2, 3, and 1 from GotoPage(-4), which is clamped; the moves that end on
  // the same page add nothing.
  v->OnPageChange = [&](ui::TObject*) { changes.push_back(v->AbsolutePageNo()); };
  v->SetReport(r);
  EXPECT_EQ(v->PageCount(), 3);
  EXPECT_EQ(v->Status(), "Página 1 de 3");
  v->NextPage();
  v->LastPage();
  v->NextPage();  // stays on the last page
  v->GotoPage(99);
  v->GotoPage(-4);
  v->PriorPage();
  EXPECT_EQ(changes, (std::vector<int>{1, 2, 3, 1}));
  EXPECT_NEAR(v->Scale(), 400 / r->Page.PageWidth(), 1e-9);
  v->SetZoomSetting(TZoomSetting::zsWholePage);
  // With a 400 x 300 view, the height limits an upright A4 page, so the scale is the smaller of
  // the two ratios. The page then fits whole, which is why the view counts as being at the bottom
  // without scrolling.
  EXPECT_NEAR(v->Scale(), 300 / r->Page.PageHeight(), 1e-9);
  EXPECT_TRUE(v->AtBottom());
  v->SetZoomPercentage(150);
  EXPECT_DOUBLE_EQ(v->Scale(), 1.5);
  v->ScrollBy(10);
  // At 150 percent the page is taller than the view, so scrolling has room: 10 steps move 200,
  // that is 20 for each step. The lowest position is the scaled page height less the 300 of the
  // view.
  EXPECT_DOUBLE_EQ(v->ScrollTop(), 200);
  v->ScrollToBottom();
  EXPECT_TRUE(v->AtBottom());
  EXPECT_NEAR(v->ScrollTop(), r->Page.PageHeight() * 1.5 - 300, 1e-9);
  v->NextPage();
  EXPECT_TRUE(v->AtTop());
  // Detaches the viewer before the local rows go out of scope, since viewer and report were both
  // created under the Application and are not tied to this test's body.
  v->SetReport(nullptr);
}

}  // namespace

namespace {

// Fixed-size texts are drawn without being measured first: drawing alone
// loads the fonts it needs.
TEST_F(ReportTest, FixedSizeTextsDrawWithoutMeasuring) {
  auto* r = ui::Create<TReport>(ui::Application());
  // The report has no data at all, and its detail band is still expected to print once.
  TBand* b = r->AddBand(TBandType::btDetail, "Detalhe", 20);
  auto* l = b->Add<TRLabel>("Fixo");
  l->AutoSize = false;
  l->Caption = "Sem medida";
  l->Width = 200;
  l->Height = 18;
  const std::string pdf = scratch.Path("fixo.pdf"), png = scratch.Path("fixo.png");
  r->ExportPdf(pdf);
  r->ExportPng(1, png);
  EXPECT_NE(probe::PdfText(pdf).find("Sem medida"), std::string::npos);
  EXPECT_EQ(probe::PngSize(png).first, 794);
  r->Free();
}

}  // namespace
