// The preview window: page moves by buttons, box and keys, the zoom modes,
// the status line, the menu short-cuts, and printing from it.
#include <gtest/gtest.h>

#include "forms/Preview.h"
#include "platform/report/Report.h"
#include "platform/report/tests/PdfProbe.h"
#include "testkit/ScriptedUi.h"
#include "testkit/UiDriver.h"

using namespace ui;
using testkit::UiDriver;

namespace {

// Rows "Linha 1" .. "Linha n".
class Linhas : public report::TReportData {
public:
  // The row count is fixed here. With 0 the reader is at its end at once, because the row number
  // starts at 1.
  explicit Linhas(int n) : n_(n) {}
  void First() override { i_ = 1; }
  void Next() override { ++i_; }
  // The end comes only after the last row has been passed: with 25 rows, row 25 is still read and
  // the step to 26 ends the loop.
  bool Eof() const override { return i_ > n_; }
  // The field name is ignored, so any DataField shows the same text for a row.
  core::Variant Value(const std::string&) const override { return "Linha " + std::to_string(i_); }
  std::string DisplayText(const std::string& f) const override { return Value(f).AsString(); }
  bool IsNumeric(const std::string&) const override { return false; }

private:
  int n_, i_ = 1;
};

// Takes the place of the real printer and keeps only the last job: each call overwrites both
// fields, so a test that prints twice must check or reset them in between.
class RegistraImpressao : public report::IReportPrinter {
public:
  void PrintPdf(const std::string& pdf, const std::string& printer, int, const std::string&) override {
    impressora = printer;
    // The count is read back from the PDF itself, so it shows what was really sent and not what
    // the viewer believes.
    paginas = probe::PdfPages(pdf);
  }
  std::string impressora;
  int paginas = 0;
};

class Preview : public testkit::UiTest {
protected:
  // The base fixture comes first because the report is created under the application. The report
  // keeps the address of `dados`, a fixture member, which is still alive when TearDown frees the
  // report.
  void SetUp() override {
    UiTest::SetUp();
    rel = Create<report::TReport>(Application());
    rel->Title = "Três páginas";
    rel->SetData(&dados);
    auto* b = rel->AddBand(report::TBandType::btDetail, "Detalhe", 100);
    auto* t = b->Add<report::TRDBText>("Texto");
    t->DataField = "X";
    t->Width = 200;
    t->Height = 20;
  }
  void TearDown() override {
    // The printer is registered outside the fixture, so it is taken back after every test;
    // otherwise a later test could print into a recorder left by an earlier one.
    report::SetReportPrinter(nullptr);
    rel->Free();
    UiTest::TearDown();
  }
  // Shows the report in the preview and runs `passo` on the window.
  void Mostra(std::function<void(nf::TF_Preview&)> passo) {
    // The script has to be registered before Print, which opens the window and runs it to its end.
    // The cast relies on the form named F_Preview being a TF_Preview, and mrCancel closes the
    // window once the step has returned.
    host->Expect("F_Preview", [passo](TForm& f) {
      passo(static_cast<nf::TF_Preview&>(f));
      return mrCancel;
    });
    rel->DeviceType = "Screen";
    rel->Print();
  }
  // 25 rows at ten a page fill pages of 10, 10 and 5 rows; the tests' page number 3 comes from
  // this.
  Linhas dados{25};  // ten rows a page: three pages
  report::TReport* rel = nullptr;
};

TEST_F(Preview, ButtonsAndTheBoxMoveBetweenPagesAndTheBoxFollows) {
  Mostra([](nf::TF_Preview& p) {
    EXPECT_EQ(p.Caption(), "Visualização");
    EXPECT_EQ(p.WindowState, TWindowState::wsMaximized);
    EXPECT_EQ(p.AdrockComboBox1->Text(), "Largura da Página");
    EXPECT_EQ(p.ppViewer1->ZoomSetting(), report::TZoomSetting::zsPageWidth);
    EXPECT_EQ(p.ppViewer1->PageCount(), 3);
    EXPECT_EQ(p.L_Status->Caption(), "Página 1 de 3");
    EXPECT_EQ(p.NumEdit1->Value(), 1);
    // Each step starts on the page where the one before it ended. The repeated SpeedButton5 on
    // page 3 and the second SpeedButton4 on page 1 check that moving past either end stays put;
    // SpeedButton6 then jumps from 1 straight to 3.
    struct Passo {
      const char* botao;
      int pagina;
    };
    for (const Passo& s : {Passo{"SpeedButton5", 2}, Passo{"SpeedButton5", 3}, Passo{"SpeedButton5", 3},
                           Passo{"SpeedButton4", 2}, Passo{"SpeedButton3", 1}, Passo{"SpeedButton4", 1},
                           Passo{"SpeedButton6", 3}}) {
      EXPECT_TRUE(UiDriver::Click(p, s.botao));
      EXPECT_EQ(p.ppViewer1->AbsolutePageNo(), s.pagina) << s.botao;
      EXPECT_EQ(p.NumEdit1->Value(), s.pagina) << s.botao;
      EXPECT_EQ(p.L_Status->Caption(), "Página " + std::to_string(s.pagina) + " de 3");
    }
    // The page box: entering it generates every page once; Enter goes to
    // the page typed, a number past the end to the last page.
    ASSERT_TRUE(UiDriver::Focus(*p.NumEdit1));
    // Checked before any Enter, so it is the focus alone that has set the flag.
    EXPECT_TRUE(p.Executed);
    for (int alvo : {2, 1, 99, 0}) {
      p.NumEdit1->SetValue(alvo);
      UiDriver::Enter(p);
      // The expected page is the typed one held between 1 and 3: 99 gives 3 and 0 gives 1. The box
      // must show the corrected number too, not the typed one.
      int esperado = alvo < 1 ? 1 : (alvo > 3 ? 3 : alvo);
      EXPECT_EQ(p.ppViewer1->AbsolutePageNo(), esperado) << alvo;
      EXPECT_EQ(p.NumEdit1->Value(), esperado) << alvo;
    }
    // Leaving the box goes to its page too.
    p.NumEdit1->SetValue(2);
    // The loop ended on page 1, so arriving at page 2 without an Enter proves that losing the
    // focus did the move.
    UiDriver::Focus(*p.AdrockComboBox1);
    EXPECT_EQ(p.ppViewer1->AbsolutePageNo(), 2);
  });
}

TEST_F(Preview, KeysInThePageBoxScrollAndCrossPageEdges) {
  Mostra([](nf::TF_Preview& p) {
    report::TppViewer& v = *p.ppViewer1;
    // The keys are sent to the form, and it is the page box that handles them, so it needs the
    // focus first.
    ASSERT_TRUE(UiDriver::Focus(*p.NumEdit1));
    // Without something to scroll, top and bottom would be the same place and the edge checks
    // below would prove nothing.
    ASSERT_GT(v.MaxScroll(), 0);
    UiDriver::Key(p, VK_DOWN);
    EXPECT_EQ(v.ScrollTop(), v.ScrollStep);
    UiDriver::Key(p, VK_UP);
    EXPECT_EQ(v.ScrollTop(), 0);
    UiDriver::Key(p, VK_NEXT);
    // Down and Up have cancelled out, so this starts from 0 and measures one Page Down as ten
    // scroll steps.
    EXPECT_EQ(v.ScrollTop(), 10 * v.ScrollStep);
    // Page Down at the bottom goes to the next page, shown from its top.
    UiDriver::Key(p, VK_END);
    EXPECT_TRUE(v.AtBottom());
    // End only scrolls within the page; the page turns with the next Page Down, once the view is
    // already at the bottom.
    EXPECT_EQ(v.AbsolutePageNo(), 1);
    UiDriver::Key(p, VK_NEXT);
    EXPECT_EQ(v.AbsolutePageNo(), 2);
    EXPECT_TRUE(v.AtTop());
    // Page Up at the top goes back to the previous page, shown from its bottom.
    UiDriver::Key(p, VK_PRIOR);
    EXPECT_EQ(v.AbsolutePageNo(), 1);
    EXPECT_TRUE(v.AtBottom());
    UiDriver::Key(p, VK_HOME);
    EXPECT_TRUE(v.AtTop());
    EXPECT_EQ(v.AbsolutePageNo(), 1);
    // With Ctrl, the same two keys move through the whole report instead of within the page, and
    // the page box follows.
    UiDriver::Key(p, VK_END, ssCtrl);
    EXPECT_EQ(v.AbsolutePageNo(), 3);
    EXPECT_EQ(p.NumEdit1->Value(), 3);
    UiDriver::Key(p, VK_HOME, ssCtrl);
    EXPECT_EQ(v.AbsolutePageNo(), 1);
    // Page Up on the first page's top stays there.
    UiDriver::Key(p, VK_PRIOR);
    EXPECT_EQ(v.AbsolutePageNo(), 1);
    EXPECT_TRUE(v.AtTop());
  });
}

TEST_F(Preview, ZoomModesSetTheViewerAndGiveTheFocusBackToThePageBox) {
  Mostra([](nf::TF_Preview& p) {
    struct Caso {
      const char* item;
      report::TZoomSetting modo;
      int percentual;
    };
    using report::TZoomSetting;
    // A percentage of 0 means the mode has none to check. "100%" and "Tamanho Normal" are
    // different modes and must stay so. The page width entry comes last because the scale check
    // after the loop needs that mode still set.
    const Caso casos[] = {
        {"Página Inteira", TZoomSetting::zsWholePage, 0},   {"Tamanho Normal", TZoomSetting::zs100Percent, 0},
        {"10%", TZoomSetting::zsPercentage, 10},           {"25%", TZoomSetting::zsPercentage, 25},
        {"50%", TZoomSetting::zsPercentage, 50},           {"75%", TZoomSetting::zsPercentage, 75},
        {"100%", TZoomSetting::zsPercentage, 100},         {"150%", TZoomSetting::zsPercentage, 150},
        {"Largura da Página", TZoomSetting::zsPageWidth, 0},
    };
    const auto& pagina = p.ppViewer1->Report()->Prepared().Pages[0];
    for (const Caso& c : casos) {
      // The focus is put on the zoom box first, so that finding it on the page box afterwards
      // shows that the selection moved it.
      UiDriver::Focus(*p.AdrockComboBox1);
      p.AdrockComboBox1->Select(p.AdrockComboBox1->Items.IndexOf(c.item));
      EXPECT_EQ(p.ppViewer1->ZoomSetting(), c.modo) << c.item;
      if (c.percentual) {
        EXPECT_EQ(p.ppViewer1->ZoomPercentage(), c.percentual);
        EXPECT_DOUBLE_EQ(p.ppViewer1->Scale(), c.percentual / 100.0);
      }
      EXPECT_EQ(p.ActiveControl(), p.NumEdit1) << c.item;
    }
    // In page width mode the scale is the viewer's width over the page's width. Whole page mode
    // takes the smaller of the width and height ratios, so that neither side is cut off.
    EXPECT_DOUBLE_EQ(p.ppViewer1->Scale(), p.ppViewer1->Width / pagina.Width);
    p.AdrockComboBox1->Select(p.AdrockComboBox1->Items.IndexOf("Página Inteira"));
    EXPECT_DOUBLE_EQ(p.ppViewer1->Scale(), std::min(p.ppViewer1->Width / pagina.Width,
                                                    p.ppViewer1->Height / pagina.Height));
  });
}

TEST_F(Preview, MenuShortCutsReachTheBoxesPrintAndClose) {
  // Both this test and the report module hold the recorder, so the test can read it after each
  // print.
  auto impressora = std::make_shared<RegistraImpressao>();
  report::SetReportPrinter(impressora);
  Mostra([&](nf::TF_Preview& p) {
    UiDriver::ShortCut(p, "Ctrl+Z");
    EXPECT_EQ(p.ActiveControl(), p.AdrockComboBox1);
    UiDriver::ShortCut(p, "Ctrl+G");
    EXPECT_EQ(p.ActiveControl(), p.NumEdit1);
    // The dialog's answer must be queued before the short-cut, since the dialog is answered while
    // the key is being handled.
    dialogs->ExpectPrinter("Expedicao");
    UiDriver::ShortCut(p, "Ctrl+P");
    EXPECT_EQ(impressora->impressora, "Expedicao");
    EXPECT_EQ(impressora->paginas, 3);
    // Reset first, or the 3 left by the earlier job would hide whether the cancelled dialog
    // printed.
    impressora->paginas = 0;
    dialogs->ExpectPrinter("");  // a cancelled printer dialog prints nothing
    EXPECT_TRUE(UiDriver::Click(p, "B_Imprime"));
    EXPECT_EQ(impressora->paginas, 0);
    UiDriver::ShortCut(p, "Escape");
    EXPECT_EQ(p.ModalResult(), mrCancel);
  });
}

}  // namespace
