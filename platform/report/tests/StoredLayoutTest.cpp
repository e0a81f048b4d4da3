// Stored layouts: a report built in code with every element kind, written,
// read back and written again gives the same text and the same pages (read
// from real PDFs); layouts that cannot print fail at load with their
// message; the paper form reaches lp as a custom media size.
#include <gtest/gtest.h>

#include <cairo.h>

#include <nlohmann/json.hpp>

#include "PdfProbe.h"
#include "platform/office/Files.h"
#include "platform/office/Shell.h"
#include "platform/report/StoredLayout.h"
#include "platform/ui/Application.h"
#include "testkit/Raised.h"
#include "testkit/ScriptedUi.h"

namespace {

using namespace report;

// Rows in memory with a cursor, as report data. Value throws EReportError for an unknown field and
// std::out_of_range when the cursor is past the last row; DisplayText and IsNumeric go through it
// and so need a current row as well.
class Rows : public TReportData {
public:
  Rows(std::vector<std::string> fields, std::vector<std::vector<core::Variant>> rows)
      : fields_(std::move(fields)), rows_(std::move(rows)) {}
  void First() override { i_ = 0; }
  void Next() override { ++i_; }
  bool Eof() const override { return i_ >= rows_.size(); }
  core::Variant Value(const std::string& f) const override {
    for (size_t k = 0; k < fields_.size(); ++k)
      if (fields_[k] == f) return rows_.at(i_)[k];
    throw EReportError("Campo '" + f + "' não encontrado");
  }
  std::string DisplayText(const std::string& f) const override { return core::VarToStr(Value(f)); }
  bool IsNumeric(const std::string& f) const override { return Value(f).IsNumeric(); }
  // Looks only at the names, so it answers for an empty row set or a cursor at the end, where
  // Value would throw. A layout's fields can thus be checked without reading a row.
  bool HasField(const std::string& f) const override {
    return std::find(fields_.begin(), fields_.end(), f) != fields_.end();
  }

private:
  std::vector<std::string> fields_;
  std::vector<std::vector<core::Variant>> rows_;
  size_t i_ = 0;
};

// Gives the same bytes on each call, which lets a test compare a stored picture with a fresh one.
// Cairo hands the PNG over in pieces that the callback appends.
std::string Png() {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4);
  std::string bytes;
  cairo_surface_write_to_png_stream(
      s,
      [](void* c, const unsigned char* d, unsigned int n) {
        static_cast<std::string*>(c)->append(reinterpret_cast<const char*>(d), n);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(s);
  return bytes;
}

// Fixture that holds the data, the pipelines naming it and a scratch folder. Reports keep pointers
// to these members, so a report may be printed or saved only while the fixture lives.
class StoredLayoutTest : public testkit::UiTest {
protected:
  void SetUp() override {
    testkit::UiTest::SetUp();
    office::SetTempBase(scratch.Dir());
  }
  void TearDown() override {
    // Defined and selected paper forms outlast a test, and a selected one adds a media option to
    // later lp commands, so they are cleared here along with the hooks.
    ClearPaperForms();
    SetReportPrinter(nullptr);
    office::SetCommandRunner(nullptr);
    office::SetTempBase("");
    testkit::UiTest::TearDown();
  }

  // An invoice with its items in a sub-report: every element kind.
  TReport* Invoice() {
    auto* r = ui::Create<TReport>(ui::Application());
    r->Name = "Nota";
    r->Title = "Nota de teste";
    // The page is as large as the 180 x 180 mm paper form used further down. Mm converts
    // millimetres to the layout's units, which the elements' positions and sizes also use.
    r->Page.PaperWidth = Mm(180);
    r->Page.PaperHeight = Mm(180);
    r->SetData(&nota);
    TBand* title = r->AddBand(TBandType::btTitle, "Titulo", 60);
    auto* l = title->Add<TRLabel>("LTitulo");
    l->Caption = "FACTURA";
    l->Font.Size = 14;
    l->Font.Style = 1;
    auto* img = title->Add<TRImage>("Logo");
    img->PictureData = Png();
    img->Left = 400;
    img->Width = img->Height = 20;
    img->Stretch = true;
    auto* shape = title->Add<TRShape>("Linha");
    shape->Top = 50;
    shape->Width = 500;
    shape->Dotted = true;
    TBand* detail = r->AddBand(TBandType::btDetail, "Detalhe", 80);
    auto* cliente = detail->Add<TRDBText>("Cliente");
    cliente->DataField = "NOME";
    cliente->Width = 300;
    cliente->Height = 16;
    auto* total = detail->Add<TRDBText>("Total");
    total->DataField = "TOTAL";
    total->DisplayFormat = "#,##0.00";
    total->Left = 350;
    total->Width = 100;
    total->Height = 16;
    total->Alignment = ui::TAlignment::taRightJustify;
    auto* memo = detail->Add<TRMemo>("Obs");
    memo->Lines.Add("Primeira linha");
    memo->Lines.Add("Segunda linha");
    memo->Top = 20;
    memo->Width = 300;
    memo->Height = 32;
    auto* extenso = detail->Add<TRDBMemo>("Extenso");
    extenso->DataField = "EXTENSO";
    // Starts where the memo above ends, 20 + 32 = 52, and ends at 68, inside the band's 80. The
    // positions matter when the two PDFs are compared, because overlapping elements could change
    // the order of the extracted text.
    extenso->Top = 52;
    extenso->Width = 400;
    extenso->Height = 16;
    auto* barras = detail->Add<TRBarcode>("Barras");
    barras->DataField = "CHAVE";
    barras->Left = 450;
    barras->Width = 150;
    barras->Height = 30;
    auto* sub = detail->Add<TRSubReport>("Itens");
    // The sub-report is created under r and not under the Application, so it belongs to the
    // invoice and goes when the invoice is freed.
    auto* itensReport = ui::Create<TReport>(r);
    itensReport->Name = "Itens";
    itensReport->SetData(&itens);
    TBand* cab = itensReport->AddBand(TBandType::btColumnHeader, "CabItens", 16);
    cab->Add<TRLabel>("LProduto")->Caption = "Produto";
    TBand* item = itensReport->AddBand(TBandType::btDetail, "Item", 16);
    auto* produto = item->Add<TRDBText>("Produto");
    produto->DataField = "PRODUTO";
    produto->Width = 300;
    produto->Height = 16;
    sub->Report = itensReport;
    TBand* rodape = r->AddBand(TBandType::btPageFooter, "Rodape", 20);
    auto* pagina = rodape->Add<TRSysData>("Pagina");
    pagina->Data = TSysDataKind::sdPageOfCount;
    pagina->Text = "Página ";
    return r;
  }

  static std::string PdfText(TReport& r, const std::string& path) {
    r.ExportPdf(path);
    return probe::PdfText(path);
  }

  Rows nota{{"NOME", "TOTAL", "EXTENSO", "CHAVE"},
            {{"Supermercado Bom Preço", 1234.5, "MIL DOSCIENTOS TREINTA Y CUATRO CON 50/100", "12345678"}}};
  Rows itens{{"PRODUTO"}, {{"CARNE BOVINA"}, {"LINGUIÇA"}}};
  // Joins the names written in a layout to the data in memory. Saving turns a report's data
  // pointer into its name and loading turns the name back, so the addresses here must be the ones
  // given to SetData.
  TPipelines pipelines{{"RBpp_NotaFiscal", &nota}, {"RBpp_ItemNota", &itens}};
  probe::Scratch scratch;
};

TEST_F(StoredLayoutTest, ExportImportLoadGivesTheSameTextAndPages) {
  TReport* original = Invoice();
  std::string texto = SaveLayout(*original, pipelines);
  // An import/export file holds exactly the text.
  std::string arquivo = scratch.Path("nota.json");
  office::WriteFile(arquivo, texto);
  TReport* lido = LoadLayout(ui::Application(), office::ReadFile(arquivo), pipelines);
  // Saving the loaded report must give back the text it came from, character for character.
  // Anything the reader drops or the writer changes shows up here, even when it would not alter
  // the printed page.
  EXPECT_EQ(SaveLayout(*lido, pipelines), texto);
  std::string esperado = PdfText(*original, scratch.Path("a.pdf"));
  EXPECT_EQ(PdfText(*lido, scratch.Path("b.pdf")), esperado);
  // Equal texts alone would also pass if both PDFs were empty. These samples come from a label, a
  // data field, a formatted number (1234.5 becomes 1.234,50), a memo, the sub-report and the page
  // count.
  for (const char* t : {"FACTURA", "Supermercado Bom Preço", "1.234,50", "Segunda linha", "LINGUIÇA", "Página 1 de 1"})
    EXPECT_NE(esperado.find(t), std::string::npos) << t;
  EXPECT_EQ(probe::PdfPages(scratch.Path("b.pdf")), 1);
  EXPECT_NEAR(lido->Page.PaperWidth, Mm(180), 1e-9);
  // The picture travels inside the text.
  auto* logo = dynamic_cast<TRImage*>(lido->FindBand(TBandType::btTitle)->Elements(1));
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->PictureData, Png());
  ui::FreeAndNil(lido);
  ui::FreeAndNil(original);
}

TEST_F(StoredLayoutTest, LayoutsThatCannotPrintFailAtLoadWithTheirMessage) {
  TReport* original = Invoice();
  std::string texto = SaveLayout(*original, pipelines);
  ui::FreeAndNil(original);
  // Works on a copy of the saved text and replaces the first occurrence only. The search includes
  // the quotes and the space after the colon, so it depends on how the writer lays out its JSON; a
  // pattern that is not found is reported and the text comes back unchanged.
  auto trocado = [&](const std::string& de, const std::string& para) {
    std::string t = texto;
    size_t p = t.find(de);
    EXPECT_NE(p, std::string::npos) << de;
    return p == std::string::npos ? t : t.replace(p, de.size(), para);
  };
  struct Caso {
    std::string texto, mensagem;
  };
  // Three kinds of refusal: a valid layout with one name changed to something unknown, text that
  // is not this format at all (another report format, empty text, other JSON), and a version above
  // the highest one readable. Each gives the user its own message.
  const Caso casos[] = {
      {trocado("\"RBpp_ItemNota\"", "\"RBpp_Itens\""), "Layout inválido: a fonte de dados 'RBpp_Itens' não existe."},
      {trocado("\"field\": \"PRODUTO\"", "\"field\": \"PRODUTOS\""),
       "Layout inválido: o campo 'PRODUTOS' de 'Produto' não existe na fonte de dados."},
      {trocado("\"kind\": \"memo\"", "\"kind\": \"richText\""),
       "Layout inválido: tipo de elemento desconhecido: 'richText' (elemento 'Obs' da banda 'Detalhe')."},
      {trocado("\"type\": \"detail\"", "\"type\": \"body\""),
       "Layout inválido: tipo de banda desconhecido: 'body'."},
      {"object ppReport1: TppReport\n  AutoStop = False\n  DataPipeline = RBpp_NotaFiscal\nend\n",
       "O layout está no formato do ReportBuilder, que este sistema não lê. Desenhe-o de novo no Gerador de "
       "Relatórios."},
      {"TPF0\tTppReport\tppReport1", "O layout está no formato do ReportBuilder, que este sistema não lê. Desenhe-o "
                                     "de novo no Gerador de Relatórios."},
      {"", "O texto não é um layout de relatório deste sistema (formato \"nf-report-layout\")."},
      {"{\"format\": \"outro\"}", "O texto não é um layout de relatório deste sistema (formato \"nf-report-layout\")."},
      {trocado("\"version\": 1", "\"version\": 2"),
       "Layout na versão 2 do formato, que esta versão do sistema não lê (lê até a versão 1)."},
  };
  for (const Caso& c : casos) {
    // Some of the errors concern details deep inside the layout, when part of the report may
    // already have been built. The equal component count shows that a failed load removes what it
    // had created.
    size_t antes = ui::Application()->ComponentCount();
    EXPECT_EQ(testkit::Raised<EReportError>([&] { LoadLayout(ui::Application(), c.texto, pipelines); }), c.mensagem);
    EXPECT_EQ(ui::Application()->ComponentCount(), antes) << "nothing is left behind";
  }
}

TEST_F(StoredLayoutTest, SavingNamesEveryDataByItsPipelineAndRefusesDataWithoutOne) {
  TReport* r = Invoice();
  nlohmann::json j = nlohmann::json::parse(SaveLayout(*r, pipelines));
  EXPECT_EQ(j["format"], "nf-report-layout");
  EXPECT_EQ(j["report"]["pipeline"], "RBpp_NotaFiscal");
  // The indexes follow the order of Invoice: band 1 is the detail after the title, and its element
  // 5 is the sub-report after Cliente, Total, Obs, Extenso and Barras. An element added before it
  // shifts the number.
  EXPECT_EQ(j["report"]["bands"][1]["elements"][5]["report"]["pipeline"], "RBpp_ItemNota");
  // Leaves out the data of the sub-report only. Saving has to look into nested reports to notice
  // it, and the message names the report whose data has no pipeline.
  TPipelines semItens{{"RBpp_NotaFiscal", &nota}};
  EXPECT_EQ(testkit::Raised<EReportError>([&] { SaveLayout(*r, semItens); }),
            "Os dados de 'Itens' não estão entre as fontes de dados do layout.");
  ui::FreeAndNil(r);
}

// --- the paper form -------------------------------------------------------------------

class Runner : public office::ICommandRunner {
public:
  bool Start(const std::vector<std::string>& argv) override { calls.push_back(argv); return true; }
  // Reports success each time, so that printing goes on to its end; the arguments are kept for
  // comparison.
  int Run(const std::vector<std::string>& argv) override { calls.push_back(argv); return 0; }
  std::vector<std::vector<std::string>> calls;
};

TEST_F(StoredLayoutTest, TheSelectedPaperFormGoesToLpAsACustomMediaAndASecondDefinitionReplacesIt) {
  EXPECT_EQ((TPaperForm{"Custom", 180, 180}.Media()), "Custom.180x180mm");
  // Sizes are written with as many decimals as they need and a point as separator: 180 stays "180"
  // and 148.25 keeps both digits.
  EXPECT_EQ((TPaperForm{"Meia", 105.5, 148.25}.Media()), "Custom.105.5x148.25mm");
  EXPECT_EQ(testkit::Raised<EReportError>([] { SelectPaperForm("Custom"); }),
            "Formulário de papel não definido: Custom");
  DefinePaperForm("Custom", 100, 100);
  // Defining the same name again replaces the size, which the later "Custom.180x180mm" shows. The
  // form still has to be selected before it affects a print, and selecting a name that is not
  // defined raises an error.
  DefinePaperForm("Custom", 180, 180);
  SelectPaperForm("Custom");
  ASSERT_NE(SelectedPaperForm(), nullptr);
  EXPECT_EQ(SelectedPaperForm()->Media(), "Custom.180x180mm");

  auto runner = std::make_shared<Runner>();
  office::SetCommandRunner(runner);
  TReport* r = Invoice();
  r->ShowPrintDialog = false;
  r->PrinterName = "Matricial";
  r->PrintToPrinter();
  ASSERT_EQ(runner->calls.size(), 1u);
  const auto& a = runner->calls[0];
  ASSERT_EQ(a.size(), 9u);
  // The last argument, the path of the PDF, is left out of the comparison because its name is not
  // fixed. Copies keeps its default here, and the command carries no "-n".
  EXPECT_EQ((std::vector<std::string>(a.begin(), a.end() - 1)),
            (std::vector<std::string>{"lp", "-d", "Matricial", "-t", "Nota de teste", "-o",
                                      "media=Custom.180x180mm", "--"}));
  ClearPaperForms();
  r->PrintToPrinter();
  // Seven is the nine from before less "-o" and its media value. The report's page is still 180 x
  // 180 mm, so the option comes from the selected form and not from the page size.
  EXPECT_EQ(runner->calls[1].size(), 7u) << "no form, no media option";
  ui::FreeAndNil(r);
}

}  // namespace
