// The print bases' second-click guard and translated texts, the preview and
// the PDF and spreadsheet exports (files read back), and the export dialog.
#include <gtest/gtest.h>

#include "forms/Impressao.h"
#include "forms/Preview.h"
#include "forms/tests/FormsTestSupport.h"
#include "forms/tests/ImpressaoTestSupport.h"
#include "platform/office/Files.h"
#include "platform/office/tests/XlsxProbe.h"
#include "platform/report/tests/PdfProbe.h"
#include "testkit/UiDriver.h"

using namespace ui;
using testkit::UiDriver;

namespace {

// A descendant as the module writes them: plain click handlers. Each one
// counts its runs and lets the test act while it "prints".
template <class Base>
class Parametros : public Base {
public:
  // The handlers are assigned after the base constructor has run, and neither of them touches
  // BotaoClicado. Whatever changes that flag around a click is therefore the work of the base.
  explicit Parametros(TComponent* owner) : Base(owner) {
    this->Name = "F_Parametros";
    // `this->` is required: the base is a template parameter, so the compiler does not look up its
    // members by bare name.
    this->B_Visualiza->OnClick = [this](TObject*) { Roda(visualizacoes); };
    this->B_Imprime->OnClick = [this](TObject*) { Roda(impressoes); };
  }
  // The run is counted before anything can fail, so a click that throws counts as well. falha is
  // cleared before the throw, which makes exactly one run fail and lets the next succeed.
  void Roda(int& contador) {
    ++contador;
    if (durante) durante();
    if (falha) {
      falha = false;
      throw core::Exception("Impressora fora de linha");
    }
  }
  int visualizacoes = 0, impressoes = 0;
  bool falha = false;
  std::function<void()> durante;
};

// Runs the same sequence on any base that has the two buttons and BotaoClicado. The counters go 1
// print and 0 previews, then 1 and 1, then 1 and 3 after the failing click and the one that
// follows it.
template <class Base>
void VerificaGuarda(testkit::ScriptedDialogs& dialogs) {
  auto* f = Create<Parametros<Base>>(Application());
  f->Show();
  // A second click (of either button) while the first one prints is refused.
  f->durante = [f] {
    EXPECT_TRUE(f->BotaoClicado);
    // The clicks are posted, not sent, and ProcessMessages delivers them while the outer handler
    // is still on the stack. Without that call they would arrive after the guard was cleared and
    // would run as ordinary clicks.
    UiDriver::PostClick(*f->B_Imprime);
    UiDriver::PostClick(*f->B_Visualiza);
    Application()->ProcessMessages();
  };
  EXPECT_TRUE(UiDriver::Click(*f->B_Imprime));
  EXPECT_EQ(f->impressoes, 1);
  EXPECT_EQ(f->visualizacoes, 0);
  EXPECT_FALSE(f->BotaoClicado);
  // `durante` is still set, so this repeats the check from the other button: the two clicks posted
  // during the preview must be refused as well.
  EXPECT_TRUE(UiDriver::Click(*f->B_Visualiza));
  EXPECT_EQ(f->visualizacoes, 1);
  EXPECT_EQ(f->impressoes, 1);
  // A failure clears the guard: the next click runs.
  f->durante = nullptr;
  f->falha = true;
  // The exception leaves the click handler and ends as an error message. It has to be expected
  // before the click, because the dialog is answered during it.
  dialogs.Expect("Impressora fora de linha", TMsgDlgType::mtError);
  EXPECT_TRUE(UiDriver::Click(*f->B_Visualiza));
  EXPECT_FALSE(f->BotaoClicado);
  EXPECT_TRUE(UiDriver::Click(*f->B_Visualiza));
  // One run from the first part, the one that threw, and the one after it.
  EXPECT_EQ(f->visualizacoes, 3);
  f->Release();
}

// Gives every test the same two-row query and a small report on it, with recorders in place of the
// printer and the desktop's programs.
class Impressao : public formstest::FormsDbTest {
protected:
  void SetUp() override {
    FormsDbTest::SetUp();
    office::SetTempBase(pasta.Dir());
    office::SetCommandRunner(programas);
    report::SetReportPrinter(impressora);
    fx->Exec(
        "CREATE TABLE KORVA.EXPORTA_TESTE (CODIGO VARCHAR2(10), CNPJ VARCHAR2(14), CHAVE VARCHAR2(44), "
        "TEXTO VARCHAR2(20), VALOR NUMBER(12,2), DATA DATE, MOMENTO DATE)");
    // The code, the CNPJ, the 44-digit key and "12,5" are texts that look like numbers; a
    // spreadsheet that guessed types would drop zeros or round them. DATA and MOMENTO hold the
    // same day without and with a time.
    fx->Exec(
        "INSERT INTO KORVA.EXPORTA_TESTE VALUES ('0012', '01234567000189', "
        "'35260312345678000190550010000001231000001234', '12,5', 1234.5, TO_DATE('15/03/2026','DD/MM/YYYY'), "
        "TO_DATE('15/03/2026 08:30:00','DD/MM/YYYY HH24:MI:SS'))");
    // The columns not named stay null, which gives the export tests their empty cells.
    fx->Exec("INSERT INTO KORVA.EXPORTA_TESTE (CODIGO, VALOR) VALUES ('0013', -2)");
    q.SetDatabaseName(nf::kDataBase);
    // The ORDER BY fixes the rows the tests refer to: 0012 is in spreadsheet row 2 and 0013 in row
    // 3.
    q.SQL.Add("SELECT CODIGO, CNPJ, CHAVE, TEXTO, VALOR, DATA, MOMENTO FROM KORVA.EXPORTA_TESTE ORDER BY CODIGO");
    q.Open();
    // The one label that differs from its field name, to show that column titles come from the
    // label.
    q.FieldByName("CNPJ").SetDisplayLabel("CNPJ do cliente");
    rel = Create<report::TReport>(Application());
    rel->SetDataSet(&q);
    // A single detail band printing CODIGO, so the text of the page is one code per record.
    auto* b = rel->AddBand(report::TBandType::btDetail, "Detalhe", 20);
    auto* t = b->Add<report::TRDBText>("Codigo");
    t->DataField = "CODIGO";
    t->Width = 100;
    t->Height = 16;
  }
  void TearDown() override {
    // The report points at the query and is freed before it closes; the base fixture is taken down
    // last, after everything that uses its database.
    rel->Free();
    q.Close();
    office::SetTempBase("");
    office::SetCommandRunner(nullptr);
    report::SetReportPrinter(nullptr);
    FormsDbTest::TearDown();
  }
  nf::TF_Print_Form5* Base() {
    auto* f = Create<nf::TF_Print_Form5>(Application());
    criadas.push_back(f);
    return f;
  }
  probe::Scratch pasta;
  std::shared_ptr<impressaotest::Programas> programas = std::make_shared<impressaotest::Programas>();
  std::shared_ptr<impressaotest::Impressora> impressora = std::make_shared<impressaotest::Impressora>();
  db::TQuery q;
  report::TReport* rel = nullptr;
  std::vector<nf::TF_Print_Form5*> criadas;
};

TEST_F(Impressao, ASecondClickWhileTheFirstRunsIsRefusedOnBothBases) {
  // Both bases go through the same template, so a step added there is checked on each of them.
  VerificaGuarda<nf::TF_Print_Form5>(*dialogs);
  VerificaGuarda<nf::TF_Print_Form>(*dialogs);
}

TEST_F(Impressao, BaseTextsFollowTheLanguage) {
  auto* f = Base();
  struct Caso {
    int lingua;
    const char *titulo, *visualiza, *dicaVisualiza, *imprime, *sair, *dicaSair, *envia;
  };
  // Language 1 comes last, so the texts must also change back, not just away from where they
  // started.
  for (const Caso& c : {Caso{2, "Reporte", "&Ver", "Vea el informe en video", "&Imprime", "&Salir", "Cierre la ventana", "Enviar correo"},
                        Caso{3, "Report", "&View", "View the report on video", "&Print", "E&xit", "Close the window", "Send E-mail"},
                        Caso{1, "Relatorio", "&Visualiza", "Exibir o relatório em vídeo", "&Imprime", "&Sair", "Fechar a janela", "Enviar E-mail"}}) {
    // The form already exists at this point: a language change has to reach open forms, not just
    // those created afterwards.
    ModuleLangDispatcher().SetActiveLanguage(c.lingua);
    EXPECT_EQ(f->Caption(), c.titulo);
    EXPECT_EQ(f->B_Visualiza->Caption(), c.visualiza);
    EXPECT_EQ(f->B_Visualiza->Hint, c.dicaVisualiza);
    EXPECT_EQ(f->B_Imprime->Caption(), c.imprime);
    EXPECT_EQ(f->B_Sair->Caption(), c.sair);
    EXPECT_EQ(f->B_Sair->Hint, c.dicaSair);
    EXPECT_EQ(f->B_Envia->Hint, c.envia);
  }
  EXPECT_FALSE(f->B_Exportar->Visible());
  EXPECT_FALSE(f->B_Envia->Visible());
  ModuleLangDispatcher().SetActiveLanguage(2);
  // Reads a text by its key from the form's own language component, which covers the texts that
  // belong to no control.
  EXPECT_EQ(f->siLang_F_Print_Form5->GetText("SMsgDlgYes"), "&Sí");
}

TEST_F(Impressao, TheOlderBaseEnablesItsButtonsAndItsMenuKeepsTheShortCuts) {
  auto* f = Create<nf::TF_Print_Form>(Application());
  // Disabled after construction and before Show, so finding the button enabled below proves that
  // showing the form does it.
  f->B_Imprime->SetEnabled(false);
  f->Show();
  EXPECT_TRUE(f->B_Imprime->Enabled());
  EXPECT_TRUE(f->B_Visualiza->Enabled());
  EXPECT_EQ(f->B_Visualiza->Hint, "Exibe o relatório no vídeo");
  EXPECT_EQ(f->Visualiza1->ShortCut, TextToShortCut("Ctrl+L"));
  EXPECT_EQ(f->Sair1->ShortCut, TextToShortCut("Escape"));
  f->Release();
}

TEST_F(Impressao, PreviewShowsTheReportAndFreesTheWindow) {
  auto* f = Base();
  // Preview is modal and returns after the window closes, so the checks run inside this handler,
  // which must be registered before the call. Its result, mrCancel, closes the window.
  host->Expect("F_Preview", [](TForm& p) {
    EXPECT_EQ(static_cast<nf::TF_Preview&>(p).ppViewer1->Report()->Prepared().Pages[0].Text(), "0012\n0013\n");
    return mrCancel;
  });
  f->Preview(f, *rel);
  // The window is released through the message queue, so the queue has to run before looking for
  // the form by name.
  Application()->ProcessMessages();
  EXPECT_EQ(Application()->FindForm("F_Preview"), nullptr);
}

TEST_F(Impressao, PdfExportAsksBeforeReplacingAFile) {
  auto* f = Base();
  const std::string arquivo = pasta.Path("rel.pdf");
  // The old content is not a PDF. After "no" it must read back unchanged, and after "yes" the page
  // count can succeed only if the file was really replaced.
  office::WriteFile(arquivo, "antigo");
  const std::string pergunta = "O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?";
  dialogs->Expect(pergunta, TMsgDlgType::mtWarning, mrNo);
  f->exportar_pdf(*rel, arquivo);
  EXPECT_EQ(office::ReadFile(arquivo), "antigo");
  dialogs->Expect(pergunta, TMsgDlgType::mtWarning, mrYes);
  dialogs->Expect("Relatório exportado com sucesso", TMsgDlgType::mtInformation);
  f->exportar_pdf(*rel, arquivo);
  EXPECT_EQ(probe::PdfPages(arquivo), 1);
  EXPECT_NE(probe::PdfText(arquivo).find("0013"), std::string::npos);
  EXPECT_TRUE(impressora->jobs.empty());  // written, never printed
}

TEST_F(Impressao, SpreadsheetExportKeepsCodesKeysAndTextsAsTextsAndWritesAnXlsxName) {
  auto* f = Base();
  const std::string pergunta = "Exportação concluída! \r\nDeseja visualizar a planilha?";
  dialogs->Expect(pergunta, TMsgDlgType::mtConfirmation, mrNo, ".:: Processo Concluído ::.");
  // The upper-case ".XLS" is recognised and replaced by ".xlsx". Further down, a name without
  // extension gets ".xlsx" and one that already has it is kept, so all three calls write the same
  // file.
  f->exportar_excel2(q, pasta.Path("dados.XLS"));
  EXPECT_FALSE(office::FileExists(pasta.Path("dados.XLS")));
  const std::string arquivo = pasta.Path("dados.xlsx");
  std::string aba;
  auto celulas = probe::ReadXlsx(arquivo, 1, &aba);
  EXPECT_EQ(aba, "Relatório");
  struct Caso {
    const char* ref;
    const char* tipo;  // "s" text, "n" number
    const char* valor;
  };
  // Dates are stored as day numbers: 15/03/2026 is 46096, and 08:30 adds 8.5 / 24 = 0.354166...,
  // which gives the value in G2. The texts that look like numbers must come back as "s", with
  // their zeros and the comma.
  for (const Caso& c : {Caso{"A1", "s", "CODIGO"}, Caso{"B1", "s", "CNPJ do cliente"}, Caso{"A2", "s", "0012"},
                        Caso{"B2", "s", "01234567000189"}, Caso{"C2", "s", "35260312345678000190550010000001231000001234"},
                        Caso{"D2", "s", "12,5"}, Caso{"E2", "n", "1234.5"}, Caso{"F2", "n", "46096"},
                        Caso{"G2", "n", "46096.3541666666"}, Caso{"A3", "s", "0013"}, Caso{"E3", "n", "-2"}}) {
    ASSERT_TRUE(celulas.count(c.ref)) << c.ref;
    // Any type other than "n" counts as text, so the check does not depend on how the file stores
    // its strings.
    EXPECT_EQ(celulas[c.ref].type == "n" ? "n" : "s", std::string(c.tipo)) << c.ref;
    // Compares just the beginning, as long as the expected value, because the number of digits
    // written for a fraction such as that in G2 may vary.
    EXPECT_EQ(celulas[c.ref].value.substr(0, std::string(c.valor).size()), c.valor) << c.ref;
  }
  EXPECT_FALSE(celulas["F2"].style.empty());  // dates carry a date format
  EXPECT_EQ(celulas.count("B3"), 0u);          // nulls stay empty

  // Yes opens the file with the desktop's program; a failure to start one
  // warns.
  dialogs->Expect(pergunta, mrYes);
  // dados.xlsx already exists from the first export, yet no question about replacing it is
  // expected: unlike exportar_excel, this method writes over the file.
  f->exportar_excel2(q, pasta.Path("dados"));
  ASSERT_EQ(programas->iniciados.size(), 1u);
  EXPECT_EQ(programas->iniciados[0], (std::vector<std::string>{"xdg-open", arquivo}));
  // The program fails to start after the spreadsheet has been written, so the question comes first
  // and the warning second.
  programas->inicia = false;
  dialogs->Expect(pergunta, mrYes);
  dialogs->Expect("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se algum destes softwares estão instalado!",
                  TMsgDlgType::mtWarning, mrOk, ".:: Advertência ::.");
  f->exportar_excel2(q, arquivo);

  // Any failure ends in the form's one message.
  dialogs->Expect("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.",
                  TMsgDlgType::mtInformation);
  // The folder does not exist, so the write itself fails, and the question about viewing the
  // spreadsheet must not appear.
  f->exportar_excel2(q, pasta.Path("nao-existe/dados.xlsx"));
}

TEST_F(Impressao, ExcelExportWritesTitlesOverTheChosenColumnsAndAsksBeforeReplacing) {
  auto* f = Base();
  const std::string arquivo = pasta.Path("excel.xlsx");
  dialogs->Expect("Relatório exportado com sucesso", TMsgDlgType::mtInformation);
  // The last argument limits the export to the first 3 fields of the query, CODIGO, CNPJ and
  // CHAVE. Column C is therefore the last one, and D1 must not exist.
  f->exportar_excel(q, arquivo, 3);
  auto celulas = probe::ReadXlsx(arquivo);
  EXPECT_EQ(celulas["A1"].value, "CODIGO");
  EXPECT_EQ(celulas["C1"].value, "CHAVE");
  EXPECT_EQ(celulas["C2"].type == "n", false);
  EXPECT_EQ(celulas["A3"].value, "0013");
  EXPECT_EQ(celulas.count("D1"), 0u);
  // The cursor must be back to normal by the time the export returns.
  EXPECT_EQ(Screen()->Cursor, crDefault);
  // The whole content is kept, so that after the answer "no" the file can be compared byte by
  // byte.
  const std::string antes = office::ReadFile(arquivo);
  dialogs->Expect("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?", mrNo);
  f->exportar_excel(q, arquivo, 0);
  EXPECT_EQ(office::ReadFile(arquivo), antes);
  // 0 columns: every field.
  dialogs->Expect("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?", mrYes);
  dialogs->Expect("Relatório exportado com sucesso");
  f->exportar_excel(q, arquivo, 0);
  celulas = probe::ReadXlsx(arquivo);
  // G is the seventh column and MOMENTO the seventh and last field of the query. The earlier file
  // stopped at C, so this also shows that it was replaced.
  EXPECT_EQ(celulas["G1"].value, "MOMENTO");
}

TEST_F(Impressao, ExportDialogChecksThePathAndWritesTheChosenFormat) {
  auto* f = Base();
  const std::string semExtensao = pasta.Path("exportado");
  // The dialog is modal, so everything up to mrCancel runs inside exportar_relatorio. The
  // references captured here stay valid because that call does not return before the handler ends.
  host->Expect("F_RelatorioExportar", [&](TForm& tela) {
    auto& e = static_cast<nf::TF_RelatorioExportar&>(tela);
    EXPECT_EQ(e.Caption(), "Exportar");
    EXPECT_EQ(e.B_Localiza->Caption(), "&Salvar");
    EXPECT_FALSE(e.b_detalhe->Visible());
    EXPECT_FALSE(e.b_imprime->Visible());
    EXPECT_EQ(e.cxComboFormaExportar->Text(), "Excel");
    // The query and the 4 from the call below reach the dialog through these two fields.
    EXPECT_EQ(e.Q_Registro, &q);
    EXPECT_EQ(e.NumeroTotalColunas, 4);
    dialogs->Expect("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!");
    EXPECT_TRUE(UiDriver::Click(e, "B_Localiza"));
    // Besides the message, the focus goes to the path field, and the dialog stays open for another
    // try.
    EXPECT_EQ(e.ActiveControl(), e.caminho);

    // PDF: the path gets its extension.
    e.caminho->SetText(semExtensao);
    // Selected by text, so the test does not depend on the order of the formats in the list.
    e.cxComboFormaExportar->Select(e.cxComboFormaExportar->Items.IndexOf("PDF"));
    dialogs->Expect("Relatório exportado com sucesso");
    EXPECT_TRUE(UiDriver::Click(e, "B_Localiza"));
    EXPECT_EQ(probe::PdfPages(semExtensao + ".pdf"), 1);
    EXPECT_FALSE(office::FileExists(semExtensao));

    // Excel, with the file picked in the save dialog.
    dialogs->ExpectFile(pasta.Path("planilha.xlsx"));
    EXPECT_TRUE(UiDriver::Click(e, "b_arquivo"));
    EXPECT_EQ(e.caminho->Text(), pasta.Path("planilha.xlsx"));
    EXPECT_EQ(dialogs->FileRequests.back().DefaultExt, "xlsx");
    // The list still holds PDF from the step before, so the format has to be set back before
    // saving.
    e.cxComboFormaExportar->Select(e.cxComboFormaExportar->Items.IndexOf("Excel"));
    dialogs->Expect("Exportação concluída! \r\nDeseja visualizar a planilha?", mrNo);
    EXPECT_TRUE(UiDriver::Click(e, "B_Localiza"));
    EXPECT_EQ(probe::ReadXlsx(pasta.Path("planilha.xlsx"))["A2"].value, "0012");
    return mrCancel;
  });
  f->exportar_relatorio(q, *rel, 4);
  Application()->ProcessMessages();
  EXPECT_EQ(Application()->FindForm("F_RelatorioExportar"), nullptr);
}

}  // namespace

namespace {

TEST_F(Impressao, ConsultTitleClicksSortTheGridsQuery) {
  SemeiaItens();
  db::TQuery itens;
  itens.SetDatabaseName(nf::kDataBase);
  // The query is wrapped as a subselect, so a sort can be added on the outside using the column
  // names the grid shows.
  itens.SQL.Add("SELECT * FROM (SELECT ID, NOME, VALOR FROM KORVA.ITEM_TESTE) X");
  itens.Open();
  db::TDataSource fonte(&itens);
  auto* f = Create<nf::TF_Consult_Form5>(Application());
  auto* grade = new TDBGrid(f);
  grade->SetDataSource(&fonte);
  grade->AddColumn("NOME", "Nome");
  grade->AddColumn("ID", "Código");
  EXPECT_EQ(f->B_Localiza->Caption(), "&Localizar");
  EXPECT_FALSE(f->b_grafico->Visible());
  // Reads the second row because it tells the two orders apart: by name it is Cupim d'Oeste, after
  // Alcatra, and by ID it is Picanha.
  auto segundo = [&] {
    itens.First();
    itens.Next();
    return itens.FieldByName("NOME").AsString();
  };
  f->CliqueTitulo(*grade, grade->Column(0));
  EXPECT_EQ(segundo(), "Cupim d'Oeste");
  f->CliqueTitulo(*grade, grade->Column(1));
  EXPECT_EQ(segundo(), "Picanha");
  // The second click replaced the ordering instead of adding to it: NOME is gone from the text and
  // a single ORDER BY remains.
  EXPECT_EQ(itens.SQL.Text(),
            "SELECT * FROM (SELECT ID, NOME, VALOR FROM KORVA.ITEM_TESTE) X\r\n/* Clausula WHERE */\r\n"
            "/* Clausula ORDER BY */\r\nORDER BY \"ID\"\r\n");
  // The form owns the grid, and the grid uses the local data source and query. Freeing the form
  // first keeps the grid from outliving them.
  f->Free();
  itens.Close();
}

}  // namespace
