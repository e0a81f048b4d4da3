// The invoice layouts' list and editor, driven as the host's menu would:
// the list's columns, a new row numbered by its sequence, the generator's
// import from a file (checked first), export to a file and the save
// question, the save found by the row's id, and the editor's refusals.
#include <gtest/gtest.h>

#include "edoc/LayoutNotaFiscal.h"
#include "edoc/eDocImpressaoNota.h"
#include "edoc/tests/NFeFixture.h"
#include "host/EmulationFormulario.h"
#include "host/SchemaLoader.h"
#include "platform/office/Files.h"
#include "platform/report/tests/PdfProbe.h"
#include "platform/ui/Owned.h"
#include "testkit/Raised.h"

namespace edoctest {
namespace {

using nf::edoc::TF_GeradorRelatorios;
using nf::edoc::TF_LayoutNotaFiscal;
using nf::edoc::TF_LayoutNotaFiscalDetalhe;
using testkit::UiDriver;

// Import, save and export are all checked by comparing whole strings with this text, so its
// spacing and the line break before the closing quote count too. A step that reformatted or
// trimmed the JSON would fail those checks.
const char* const kLayout = R"({"format": "nf-report-layout", "version": 1, "report": {
  "name": "Nota", "pipeline": "RBpp_NotaFiscal", "bands": [
    {"name": "Detalhe", "type": "detail", "height": 40, "elements": [
      {"kind": "label", "name": "LTitulo", "caption": "FACTURA CONTADO"},
      {"kind": "dbText", "name": "Cliente", "field": "NOME_DESTINATARIO", "top": 20, "width": 400, "height": 16}]}]}}
)";

class LayoutNotaFiscalTest : public NFeTest {
protected:
  void SetUp() override {
    // The base fixture goes first because the lines below already work through fx.
    NFeTest::SetUp();
    host::LoadSchemas(fx->Session(), {"KORVA_VEN_VENDA_FORMULARIO"});
    host::emulation::RegisterFormularioObjects();
    // Neither row is given a LAYOUT, so LayoutDe returns "" for both until something is saved.
    fx->Seed("KORVA_FIS.LAYOUT_NOTA_FISCAL", {{{"ID_LAYOUT_NOTA_FISCAL", 1}, {"DESCRICAO", "FACTURA"}},
                                              {{"ID_LAYOUT_NOTA_FISCAL", 2}, {"DESCRICAO", "FACTURA"}}});
    // The sequence is recreated to start just past the seeded ids 1 and 2, which makes the first
    // new row number 3.
    fx->Exec("DROP SEQUENCE KORVA_FIS.SQ_LAYOUT_NOTA_FISCAL");
    fx->Exec("CREATE SEQUENCE KORVA_FIS.SQ_LAYOUT_NOTA_FISCAL START WITH 3 INCREMENT BY 1");
    office::WriteFile(pasta.Path("contado.json"), kLayout);
    lista = ui::Create<TF_LayoutNotaFiscal>(ui::Application());
  }
  void TearDown() override {
    // The form is freed while the base fixture is still up, and the pointer is left null.
    ui::FreeAndNil(lista);
    NFeTest::TearDown();
  }
  // Reads the stored column rather than the form's copy, so it shows what reached the database.
  // NULL and empty text both come back as "".
  std::string LayoutDe(int id) {
    core::Variant v =
        fx->Scalar("SELECT LAYOUT FROM KORVA_FIS.LAYOUT_NOTA_FISCAL WHERE ID_LAYOUT_NOTA_FISCAL = " + std::to_string(id));
    return v.IsNull() ? "" : v.AsString();
  }
  // The list shown; `acao` acts on it.
  void Lista(std::function<void(TF_LayoutNotaFiscal&)> acao) {
    // The handler must be queued before ShowModal, because it runs while the list is open.
    host->Expect("F_LayoutNotaFiscal", [acao](ui::TForm& f) {
      acao(static_cast<TF_LayoutNotaFiscal&>(f));
      return ui::mrCancel;
    });
    lista->ShowModal();
  }
  // The editor shown for the current row; `acao` acts on it.
  void Editor(std::function<void(TF_LayoutNotaFiscalDetalhe&)> acao) {
    // This only queues the handler. The editor opens later, when the test clicks B_Novo or
    // B_Altera, so call it before that click. The action is captured by value because the
    // parameter is gone by then. The result is mrCancel, so saving is left to what the action
    // clicks.
    host->Expect("F_LayoutNotaFiscalDetalhe", [acao](ui::TForm& f) {
      acao(static_cast<TF_LayoutNotaFiscalDetalhe&>(f));
      return ui::mrCancel;
    });
  }
  // The generator shown; `acao` acts on it, then it is closed.
  void Gerador(std::function<void(TF_GeradorRelatorios&)> acao) {
    host->Expect("RB_Designer", [acao](ui::TForm& f) {
      auto& g = static_cast<TF_GeradorRelatorios&>(f);
      EXPECT_EQ(g.Caption(), "Gerador de Relatórios");
      acao(g);
      // The action must not close the window itself. If it left the layout modified, this click
      // raises the save question, so its answer has to be queued beforehand.
      UiDriver::Click(*g.B_Sair);
      return 0;
    });
  }

  probe::Scratch pasta;
  // Created in SetUp and freed in TearDown; tests reach it through Lista.
  TF_LayoutNotaFiscal* lista = nullptr;
};

TEST_F(LayoutNotaFiscalTest, TheListShowsItsRowsAndANewRowTakesTheSequence) {
  Lista([this](TF_LayoutNotaFiscal& f) {
    EXPECT_EQ(f.Caption(), "Layout Nota Fiscal");
    // Asserted rather than expected, because the columns are then read by index.
    ASSERT_EQ(f.DBGrid1->ColumnCount(), 2);
    EXPECT_EQ(f.DBGrid1->Column(0).Title.Caption, "Código");
    EXPECT_EQ(f.DBGrid1->Column(1).Title.Caption, "Descrição");
    EXPECT_EQ(f.MainTable.RecordCount(), 2);
    Editor([](TF_LayoutNotaFiscalDetalhe& d) {
      EXPECT_EQ(d.Caption(), "Detalhes Layout Nota Fiscal");
      EXPECT_EQ(d.DBEditDescricao->CharCase, ui::TEditCharCase::ecUpperCase);
      // The id is already 3 before B_Grava is clicked, so the number is taken when the row is
      // created and not when it is saved.
      EXPECT_EQ(d.MainTable->FieldByName("ID_LAYOUT_NOTA_FISCAL").AsInteger(), 3);
      // The value is set on the field and not typed in the edit, so the edit's upper-case setting
      // is checked separately above.
      d.MainTable->FieldByName("DESCRICAO").SetAsString("NOTA CONTADO");
      UiDriver::Click(*d.B_Grava);
    });
    EXPECT_TRUE(UiDriver::Click(*f.B_Novo));
  });
  EXPECT_EQ(fx->Scalar("SELECT DESCRICAO FROM KORVA_FIS.LAYOUT_NOTA_FISCAL WHERE ID_LAYOUT_NOTA_FISCAL = 3").AsString(),
            "NOTA CONTADO");
}

TEST_F(LayoutNotaFiscalTest, ImportSavesToTheEditedRowAndExportWritesTheSameText) {
  // Row 2 shares row 1's description: the save finds it by its id.
  dialogs->ExpectFile(pasta.Path("contado.json"));
  // The second file answer serves B_Exportar, the first having gone to B_Importar. The save
  // question comes last, from the B_Sair click inside Gerador.
  dialogs->ExpectFile(pasta.Path("exportado.json"));
  dialogs->Expect("Deseja salvar as alterações?", ui::TMsgDlgType::mtConfirmation, ui::mrYes);
  Lista([this](TF_LayoutNotaFiscal& f) {
    // B_Altera edits the current row, so the list has to stand on row 2 first.
    ASSERT_TRUE(f.MainTable.Locate("ID_LAYOUT_NOTA_FISCAL", core::Variant(2)));
    Editor([this](TF_LayoutNotaFiscalDetalhe& d) {
      Gerador([](TF_GeradorRelatorios& g) {
        EXPECT_TRUE(g.Layout.empty());
        UiDriver::Click(*g.B_Importar);
        EXPECT_TRUE(g.Modified);
        // The export happens before the save question is answered, so the file is written from the
        // text held in the generator and not from the stored row.
        UiDriver::Click(*g.B_Exportar);
      });
      UiDriver::Click(*d.B_AbrirArquivo);
      // The generator's save must have ended its own transaction by now. B_Grava is not clicked in
      // this test, yet the layout has to be in the table afterwards.
      EXPECT_FALSE(fx->Database().InTransaction());
      ASSERT_NE(d.CurrentReport, nullptr);
    });
    EXPECT_TRUE(UiDriver::Click(*f.B_Altera));
  });
  EXPECT_EQ(LayoutDe(2), kLayout);
  EXPECT_EQ(LayoutDe(1), "");
  EXPECT_EQ(office::ReadFile(pasta.Path("exportado.json")), kLayout);
}

TEST_F(LayoutNotaFiscalTest, ABadFileChangesNothingAndCancelKeepsTheGeneratorOpen) {
  // Text in the ReportBuilder form, which the import must recognise and refuse with its own
  // message instead of a general parse error.
  office::WriteFile(pasta.Path("rb.rtm"), "object ppReport1: TppReport\nend\n");
  dialogs->ExpectFile(pasta.Path("rb.rtm"));
  dialogs->Expect("O layout está no formato do ReportBuilder, que este sistema não lê. Desenhe-o de novo no Gerador "
                  "de Relatórios.",
                  ui::TMsgDlgType::mtError);
  dialogs->ExpectFile(pasta.Path("contado.json"));
  dialogs->Expect("Deseja salvar as alterações?", ui::TMsgDlgType::mtConfirmation, ui::mrCancel);
  // The same question is queued twice because B_Sair is clicked twice: Cancel returns to the
  // generator, No leaves it.
  dialogs->Expect("Deseja salvar as alterações?", ui::TMsgDlgType::mtConfirmation, ui::mrNo);
  Lista([this](TF_LayoutNotaFiscal& f) {
    Editor([this](TF_LayoutNotaFiscalDetalhe& d) {
      // Two generator handlers are queued for a single click on B_AbrirArquivo. The Cancel answer
      // makes the window appear again, and that second showing uses the second handler.
      host->Expect("RB_Designer", [](ui::TForm& form) {
        auto& g = static_cast<TF_GeradorRelatorios&>(form);
        UiDriver::Click(*g.B_Importar);  // refused: its message, nothing kept
        EXPECT_FALSE(g.Modified);
        UiDriver::Click(*g.B_Importar);
        UiDriver::Click(*g.B_Sair);  // asks, Cancel: the window is shown again
        return 0;
      });
      host->Expect("RB_Designer", [](ui::TForm& form) {
        auto& g = static_cast<TF_GeradorRelatorios&>(form);
        // Still modified, so the accepted import survived the Cancel.
        EXPECT_TRUE(g.Modified);
        UiDriver::Click(*g.B_Sair);  // No: closed, nothing written
        return 0;
      });
      UiDriver::Click(*d.B_AbrirArquivo);
    });
    EXPECT_TRUE(UiDriver::Click(*f.B_Altera));
  });
  EXPECT_EQ(LayoutDe(1), "");
}

TEST_F(LayoutNotaFiscalTest, AnEmptyDescriptionOpensNothing) {
  // The description is emptied in the table before the list opens, so the editor loads the row
  // already without it.
  fx->Exec("UPDATE KORVA_FIS.LAYOUT_NOTA_FISCAL SET DESCRICAO = NULL WHERE ID_LAYOUT_NOTA_FISCAL = 1");
  dialogs->Expect("É necessário preencher o campo Descrição! Por favor, verifique!", ui::TMsgDlgType::mtError);
  Lista([this](TF_LayoutNotaFiscal& f) {
    ASSERT_TRUE(f.MainTable.Locate("ID_LAYOUT_NOTA_FISCAL", core::Variant(1)));
    // No generator handler is queued here, because the refusal must come before that window is
    // created.
    Editor([](TF_LayoutNotaFiscalDetalhe& d) { UiDriver::Click(*d.B_AbrirArquivo); });
    EXPECT_TRUE(UiDriver::Click(*f.B_Altera));
  });
  host->VerifyDone();
}

// A printer double that prints nothing. Its flag decides whether a printer seems to be installed
// and can be flipped in the middle of a test.
struct Instalada : report::IReportPrinter {
  void PrintPdf(const std::string&, const std::string&, int, const std::string&) override {}
  bool HasPrinter() override { return instalada; }
  bool instalada = false;
};

TEST_F(LayoutNotaFiscalTest, TheCustomFormIsDefinedOnceAndSelected) {
  // The test keeps its own pointer so that it can change the flag after handing the printer over.
  auto impressora = std::make_shared<Instalada>();
  report::SetReportPrinter(impressora);
  TF_LayoutNotaFiscal::SetCustomForm("Custom", 18, 18);  // no printer: nothing
  EXPECT_EQ(report::FindPaperForm("Custom"), nullptr);
  EXPECT_EQ(testkit::Raised([] { TF_LayoutNotaFiscal::SetFormToPrinter("Custom"); }), "OpenPrinter() failed.");
  impressora->instalada = true;
  // The same name is defined twice with different sizes, and the later one holds: 18 by 18 becomes
  // "Custom.180x180mm", so the arguments are centimetres and the media name is in millimetres.
  TF_LayoutNotaFiscal::SetCustomForm("Custom", 10, 10);
  TF_LayoutNotaFiscal::SetCustomForm("Custom", 18, 18);
  ASSERT_NE(report::SelectedPaperForm(), nullptr);
  EXPECT_EQ(report::SelectedPaperForm()->Media(), "Custom.180x180mm");
  TF_LayoutNotaFiscal::SetFormToPrinter("Custom");
  // With a printer present, an unknown form name fails with a different message from the one
  // raised above without a printer.
  EXPECT_EQ(testkit::Raised([] { TF_LayoutNotaFiscal::SetFormToPrinter("Outro"); }), "Falha no WinSpool.SetPrinter().");
  // The paper forms and the printer are set through free functions and outlive this test, so both
  // are reset for the tests that follow.
  report::ClearPaperForms();
  report::SetReportPrinter(nullptr);
}

}  // namespace
}  // namespace edoctest
