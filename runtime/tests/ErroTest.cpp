// The error dialog: the package's wording shown, both texts copied, Enter
// closes, and the accounting-inconsistency branch.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/EmulationRuntime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/print/RDprint.h"
#include "platform/report/Report.h"
#include "platform/report/tests/PdfProbe.h"
#include "runtime/Erro.h"
#include "runtime/tests/ModuleFixture.h"
#include "testkit/GridReader.h"
#include "testkit/Raised.h"
#include "testkit/UiDriver.h"

using namespace nf;
using testkit::Row;
using testkit::UiDriver;

namespace {

// Sends errors to F_Erro, through the Application's Dispatch or by calling Translate directly, and
// checks what is shown, what is copied and which SQL runs. Three routes are covered: an ordinary
// error takes its wording from the database package, an internal error is explained without asking
// the database, and a text containing CTB_ONLINE records the accounting inconsistencies, lists
// them if there are rows and then empties the table. Handlers for the windows are queued with
// host->Expect before the error is raised, and fx gives access to the tables and the logged
// statements.
class ErroTest : public nftest::ModuleTest {};

// Keeps what a print job sent, read back from its PDF.
class ImpressoraGravada : public report::IReportPrinter {
public:
  // Reads the PDF during the call and keeps only the results, so they can be checked after the job
  // is over. A second job would overwrite the first.
  void PrintPdf(const std::string& pdf, const std::string& printer, int, const std::string& title) override {
    impressora = printer;
    titulo = title;
    texto = probe::PdfText(pdf);
    paginas = probe::PdfPages(pdf);
  }
  std::string impressora, titulo, texto;
  int paginas = 0;
};

// Two lines on purpose: the dialog must show only the sentence of the first, without its ORA code,
// while the technical text keeps both.
const char* kTrigger = "ORA-20001: Cliente bloqueado para faturamento\nORA-06512: at \"KORVA_VEN.TRG_PEDIDO\", line 12";

// The shown and the technical text part ways here: Memo1 holds the package's wording,
// sMensagemTecnica the unchanged exception text, and the menu item copies both under their
// headings.
TEST_F(ErroTest, ShowsThePackageWordingAndCopiesBothTexts) {
  host->Expect("F_Erro", [](ui::TForm& f) {
    auto& erro = static_cast<TF_Erro&>(f);
    // The line break at the end is not in the error text; reading a memo's text ends each line
    // with one.
    EXPECT_EQ(erro.Memo1->Text(), "Cliente bloqueado para faturamento\r\n");
    EXPECT_TRUE(erro.Memo1->ReadOnly);
    EXPECT_TRUE(UiDriver::ClickMenu(f, "Copiarinformaestcnicas1"));
    return ui::mrOk;
  });
  // Dispatch catches what the action throws and passes it on to the error dialog, as for an event
  // handler.
  ui::Application()->Dispatch(nullptr, [] { throw db::EOracleError(20001, kTrigger); });
  EXPECT_EQ(ui::Application()->ClipboardText,
            std::string("****** Mensagem Exibida ******\r\nCliente bloqueado para faturamento\r\n\r\n"
                        "****** Mensagem Técnica ******\r\n") +
                kTrigger + "\r\n");
  EXPECT_EQ(F_Erro->sMensagemTecnica, kTrigger);
  // Exactly one statement, the question for the wording; copying the texts must not add another.
  EXPECT_EQ(fx->LoggedSql(), std::vector<std::string>{"select korva.pkg_erro.mensagem_erro(:1) mensagem from dual"});
}

// Each handler reads ModalResult while the dialog is open and returns mrNone, so mrOk must have
// been set by the key or the button.
TEST_F(ErroTest, EnterAndTheButtonCloseTheDialog) {
  host->Expect("F_Erro", [](ui::TForm& f) {
    UiDriver::Enter(f);
    EXPECT_EQ(f.ModalResult(), ui::mrOk);
    return ui::mrNone;
  });
  host->Expect("F_Erro", [](ui::TForm& f) {
    EXPECT_TRUE(UiDriver::Click(f, "SpeedButton1"));
    EXPECT_EQ(f.ModalResult(), ui::mrOk);
    return ui::mrNone;
  });
  ui::Application()->Dispatch(nullptr, [] { throw core::Exception("Falha qualquer"); });
  ui::Application()->Dispatch(nullptr, [] { throw core::Exception("Outra falha"); });
  // F_Erro is one object used again for each error, and the second text replaces the first instead
  // of being added to it.
  EXPECT_EQ(F_Erro->Memo1->Text(), "Outra falha\r\n");
  // The silent abort never reaches the dialog.
  ui::Application()->Dispatch(nullptr, [] { core::Abort(); });
}

// Translate is entered again while its own dialog is open. Only one window is expected, so the
// inner call must return after changing the texts and not open a second one.
TEST_F(ErroTest, AFailureWhileShowingIsWrittenIntoTheOpenDialog) {
  host->Expect("F_Erro", [](ui::TForm& f) {
    F_Erro->Translate(nullptr, core::Exception("Segunda falha"));
    EXPECT_EQ(F_Erro->Memo1->Text(), "Segunda falha\r\n");
    return ui::mrOk;
  });
  F_Erro->Translate(nullptr, core::Exception("Primeira falha"));
  // The outer call must not restore its own text when the dialog closes: the later failure stays.
  EXPECT_EQ(F_Erro->sMensagemTecnica, "Segunda falha");
}

// Asking for the wording can itself fail. That error must leave Translate, not be swallowed; the
// test wants some message and does not fix its text.
TEST_F(ErroTest, AFailureOfTheErrorPackageReachesTheCaller) {
  fx->Database().SetDatabaseName("Fixture_Base");
  // The global objects are torn down and created again, which leaves F_Erro usable but without a
  // session.
  libexit();
  CriaObjetosGlobais();  // not attached: no session to ask
  EXPECT_NE(testkit::Raised([] { F_Erro->Translate(nullptr, core::Exception("x")); }), "");
}

// No window is queued because an empty result must open none. The order of the statements matters:
// the inconsistencies are recorded first, then read, and cleared last, since clearing earlier
// would leave nothing to list.
TEST_F(ErroTest, AccountingFailureWithoutRowsShowsNothingAndStillClears) {
  F_Erro->Translate(nullptr, core::Exception("ORA-20999: CTB_ONLINE: lançamento sem conta"));
  EXPECT_EQ(fx->LoggedSql(),
            (std::vector<std::string>{
                "BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;",
                "select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual",
                "SELECT SYSDATE \"Data\" FROM DUAL", "SELECT SYSDATE \"Data\" FROM DUAL",
                "select i.*,\n       substr(i.descricao_erro, 1, 250) descricao\n  from "
                "korva_fis.inconsistencia_contabilizacao i\norder by i.data,\n         i.especie",
                "BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
                "KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"}));
  EXPECT_EQ(SessionVariable(host::emulation::kGravaInconsistencia).AsInteger(), 1);
  EXPECT_EQ(SessionVariable(host::emulation::kZeraInconsistencia).AsInteger(), 1);
  EXPECT_TRUE(F_Erro->sMensagemTecnica.empty());  // the technical text is never shown here
}

// The rows are seeded with the later date first, so the grid and the print show the right order
// only if the query sorts them. The 300-character text tells the two outputs apart: the grid shows
// the 250 characters cut by substr, the print all 300.
TEST_F(ErroTest, AccountingFailureListsTheInconsistenciesThenEmptiesTheTable) {
  fx->Seed("KORVA_FIS.EMPRESA", {Row{{"CODIGO_EMPRESA", 2}, {"RAZAO_SOCIAL", "Frigorífico Dois"}}});
  // Selects the company whose name the form must show, in capitals, as sEmpresaContabil.
  fx->Exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(2); END;");
  const core::TDateTime d1 = core::EncodeDate(2026, 3, 1), d2 = core::EncodeDate(2026, 3, 2);
  fx->Seed("KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO",
           {Row{{"CODIGO_EMPRESA", 2}, {"DATA", core::Variant::FromDate(d2)}, {"CHAVE", "NF 10"}, {"ESPECIE", "NFS"},
                {"DOCUMENTO", "10"}, {"DESCRICAO_ERRO", std::string(300, 'x')}},
            Row{{"CODIGO_EMPRESA", 2}, {"DATA", core::Variant::FromDate(d1)}, {"CHAVE", "NF 9"}, {"ESPECIE", "NFS"},
                {"DOCUMENTO", "9"}, {"DESCRICAO_ERRO", "Conta contábil não informada"}}});
  fx->ClearLog();
  host->Expect("F_ProcessarContabilizacaoInconsistencia", [this](ui::TForm& f) {
    auto& form = static_cast<TF_ProcessarContabilizacaoInconsistencia&>(f);
    EXPECT_EQ(f.Caption(), "Inconsistências Contábeis");
    EXPECT_EQ(form.sEmpresaContabil, "FRIGORÍFICO DOIS");
    // Both ends are 02/03/2026 although one row is dated 01/03/2026, so the period is not taken
    // from the rows.
    EXPECT_EQ(form.sPeriodoContabil, "02/03/2026 a 02/03/2026");
    auto* view = form.cxGrid1DBTableView1;
    EXPECT_EQ(view->ViewRowCount(), 2);
    EXPECT_EQ(view->DisplayText(0, *view->GetColumnByFieldName("DOCUMENTO")), "9");
    EXPECT_EQ(view->DisplayText(0, *view->GetColumnByFieldName("DESCRICAO")), "Conta contábil não informada");
    EXPECT_EQ(view->DisplayText(1, *view->GetColumnByFieldName("DESCRICAO")), std::string(250, 'x'));
    EXPECT_EQ(view->Columns(3)->Caption, "Espécie");
    // The printer choice is queued before the click because the print button asks for it during
    // the call.
    dialogs->ExpectPrinter("Contabilidade");
    form.B_ImprimeClick(&form);
    EXPECT_EQ(form.pplbEmpresa->Caption, "FRIGORÍFICO DOIS");
    return ui::mrCancel;
  });
  // Held by the test as well, so the recorded job can still be read after the report printer is
  // set back to null.
  auto impressora = std::make_shared<ImpressoraGravada>();
  report::SetReportPrinter(impressora);
  F_Erro->Translate(nullptr, core::Exception("Falha CTB_ONLINE ao contabilizar"));
  report::SetReportPrinter(nullptr);
  // The table is emptied even though the list was closed with mrCancel.
  EXPECT_EQ(fx->Count("KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"), 0);
  // Pending messages are run first, so that a release posted when the form closed has taken effect
  // before the form is looked up.
  ui::Application()->ProcessMessages();
  EXPECT_EQ(ui::Application()->FindForm("F_ProcessarContabilizacaoInconsistencia"), nullptr);

  // The printed list: header texts, rows by date, the full error text.
  EXPECT_EQ(impressora->impressora, "Contabilidade");
  EXPECT_EQ(impressora->titulo, "Relação Inconsistências Contabilização");
  EXPECT_EQ(impressora->paginas, 1);
  const std::string& t = impressora->texto;
  for (const char* esperado : {"Relação Inconsistências Contabilização", "Empresa:", "FRIGORÍFICO DOIS", "Período:",
                               "02/03/2026 a 02/03/2026", "Espécie", "Documento", "Descrição", "Chave", "Pag.:",
                               "Conta contábil não informada", "NF 9", "NF 10", "01/03/2026", "Emissão:"})
    EXPECT_NE(t.find(esperado), std::string::npos) << esperado;
  // Finding each text is not enough; their positions show that the row of 1 March is printed
  // before that of 2 March.
  EXPECT_LT(t.find("NF 9"), t.find("NF 10"));
  // Counts every lower-case x in the print, so a label containing that letter would upset the 300.
  EXPECT_EQ(std::count(t.begin(), t.end(), 'x'), 300);
}

// An internal error gets a fixed explanation followed by the original message, so that users do
// not look for a mistake in their own input.
TEST_F(ErroTest, AnInternalErrorIsShownAsABugNotAsTheUsersMistake) {
  const std::string relato =
      "Ocorreu um erro interno do programa. Ele não foi causado pelo que foi digitado ou escolhido; "
      "informe o suporte, com as informações técnicas abaixo.\r\nNo print job is open\r\n";
  host->Expect("F_Erro", [&](ui::TForm& f) {
    EXPECT_EQ(static_cast<TF_Erro&>(f).Memo1->Text(), relato);
    EXPECT_TRUE(UiDriver::ClickMenu(f, "Copiarinformaestcnicas1"));
    return ui::mrOk;
  });
  ui::Application()->Dispatch(nullptr, [] {
    print::TRDprint impressora(nullptr);
    impressora.Imp(1, 1, "x");  // written with no job open: a fault of the program
  });
  // The technical text carries a prefix that marks the error as internal, while the dialog shows
  // the bare message below its explanation.
  EXPECT_EQ(F_Erro->sMensagemTecnica, "Erro interno do programa: No print job is open");
  EXPECT_EQ(ui::Application()->ClipboardText, "****** Mensagem Exibida ******\r\n" + relato +
                                                  "\r\n****** Mensagem Técnica ******\r\n"
                                                  "Erro interno do programa: No print job is open\r\n");
  EXPECT_TRUE(fx->LoggedSql().empty());  // no wording of the error package applies to a bug
}

}  // namespace
