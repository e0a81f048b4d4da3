// The manager's "Imprime" and "Preview" against the local document manager:
// PDFs downloaded and merged into one file read back (pages, order, name),
// conference copies of the documents not authorised, the chosen printer in
// the requests, replies that say a print failed, and the documents received
// from third parties.
#include <filesystem>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "edoc/eDocRelatorios.h"
#include "edoc/tests/NFeFixture.h"
#include "host/SchemaLoader.h"
#include "platform/office/Files.h"
#include "platform/office/Shell.h"
#include "platform/report/tests/PdfProbe.h"
#include "runtime/Library.h"
#include "testkit/ProgramasGravados.h"
#include "testkit/Raised.h"

namespace edoctest {
namespace {

using nf::edoc::TF_eDoc;
using testkit::UiDriver;

// The desktop's programs: every start recorded; `abre` decides success.
using Programas = testkit::ProgramasGravados;

// Printed reports: the text of each PDF sent to the printer.
struct Impressora : report::IReportPrinter {
  // Takes the text out of the PDF during the call, so a test can check what was printed without
  // needing the file afterwards. The three vectors grow together: index i in each of them is the
  // same print.
  void PrintPdf(const std::string& pdf, const std::string& printer, int, const std::string& title) override {
    titulos.push_back(title);
    impressoras.push_back(printer);
    textos.push_back(probe::PdfText(pdf));
    if (copia) std::filesystem::copy_file(pdf, *copia, std::filesystem::copy_options::overwrite_existing);
  }
  std::vector<std::string> titulos, impressoras, textos;
  std::optional<std::string> copia;
};

// Puts recording doubles in place of the desktop, the printer and the preview window, then lets a
// test seed invoices with Nota and drive the form through Romaneio. The derived fixtures for CT-e
// and received documents keep these doubles and add their own seeding and opening helpers.
class ImpressaoTest : public NFeTest {
protected:
  void SetUp() override {
    NFeTest::SetUp();
    // Merged files are named after the fixed clock: each test keeps its own.
    office::SetTempBase(temporaria.Dir());
    office::SetCommandRunner(programas);
    report::SetReportPrinter(impressora);
    // Stands in for the preview window: the report is prepared here and its text kept. Each page
    // ends in a form feed, which is the mark Paginas splits on. The lambda captures this, so it
    // must not outlive the fixture.
    report::SetPreviewHandler([this](report::TReport& r) {
      vistos.push_back(r.Name);
      std::string texto;
      for (const auto& p : r.Prepare().Pages) texto += p.Text() + "\f";
      textosVistos.push_back(texto);
    });
  }
  void TearDown() override {
    // The hooks are taken out before the base tears down. A preview handler left installed would
    // still point at this fixture after its destruction.
    report::SetPreviewHandler(nullptr);
    report::SetReportPrinter(nullptr);
    office::SetCommandRunner(nullptr);
    office::SetTempBase("");
    NFeTest::TearDown();
  }

  // An invoice of load list 77 in `situacao`; `palavra` is the manager's
  // word for it ("" : the manager does not hold it).
  void Nota(int id, const std::string& situacao, const std::string& palavra, const testkit::Row& extra = {}) {
    // One id yields the related numbers: Nota(2, ...) gives sequence 502 and document number 1002,
    // which is the number the tests look for in logs, messages and reports.
    testkit::Row row = {{"SEQUENCIAL_NOTA", 500 + id}};
    for (const auto& c : extra) row.push_back(c);
    SeedNFe(id, row);
    fx->Exec("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = '" + situacao + "' WHERE ID_NOTA_FISCAL = " +
             std::to_string(id));
    // Ties the invoice to load list 77 through the shared sequence 500 + id. Romaneio opens the
    // form by that list, not by invoice id.
    fx->Seed("KORVA_MAT.NOTA_SAIDA",
             {{{"SEQUENCIAL_NOTA_SAIDA", 500 + id}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_ROMANEIO", 77}}});
    // Stopping here leaves an invoice that the database knows and the manager does not, whatever
    // its situacao says. That is how a test gets a download that fails or a document that needs a
    // conference copy.
    if (palavra.empty()) return;
    peers::ManagedDocument d;
    d.Kind = "nfe";
    d.Chave = ChaveNFe(1000 + id);
    d.Numero = std::to_string(1000 + id);
    d.Serie = "1";
    d.Situacao = palavra;
    manager->PutDocument(d);
  }
  // The manager on the load list's page with every invoice ticked.
  void Romaneio(std::function<void(TF_eDoc&)> acao) {
    // The first argument picks the key list and the second is the key put in it. List 14 goes with
    // gerenciarRomaneio here, as 15 does with gerenciarCTe and 16 with gerenciarMDFe.
    nf::InsereClausulaIn(14, core::Variant(77));
    // Registered before the form is opened, because the callback is what acts on it once it is up.
    // Each Romaneio call registers its own, so a test can open the form several times.
    host->Expect("F_eDoc", [acao](ui::TForm& f) {
      auto& e = static_cast<TF_eDoc&>(f);
      EXPECT_TRUE(UiDriver::Click(*e.b_SelecionarTodos));
      acao(e);
      return ui::mrCancel;
    });
    CriaGerenciador().gerenciarRomaneio();
    Libera();
  }
  // The file the desktop was asked to open (the last argument of the last start).
  std::string Aberto() const { return programas->inicios.empty() ? "" : programas->inicios.back().back(); }

  probe::Scratch temporaria;
  // Held as shared pointers because the same object is handed to the global hook and read by the
  // tests.
  std::shared_ptr<Programas> programas = std::make_shared<Programas>();
  std::shared_ptr<Impressora> impressora = std::make_shared<Impressora>();
  // Parallel lists: vistos[i] is the name of the report whose text is textosVistos[i]. Tests
  // assert on vistos first, which also guards the index into the texts.
  std::vector<std::string> vistos, textosVistos;
};

// --- NF-e preview -------------------------------------------------------------------------------------

TEST_F(ImpressaoTest, PreviewMergesTheAuthorisedPdfsInSelectionOrderAndShowsTheOthersForConference) {
  // Two authorised invoices with one in typing between them, so that both the order of the merge
  // and the skipping of 1002 can be seen.
  Nota(1, "A", "AUTORIZADA");
  Nota(2, "D", "");
  Nota(3, "A", "AUTORIZADA");
  Romaneio([&](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnPreview));
    // Log gives each line as text, colour and an optional bold mark, joined by bars. The lines are
    // compared whole, so wording and spelling in the form must stay as they are here. No line
    // mentions 1002, since it is not downloaded.
    EXPECT_EQ(Log(f), (std::vector<std::string>{"Buscando documentos eletrônicos...|preto",
                                                "Realizando download da NF-e 1001 ...|preto",
                                                "Realizando download da NF-e 1003 ...|preto",
                                                "Donwload realizado com sucesso, abrindo arquivo ...|preto"}));
    // Checked while the form is still open: once the run ends the button can be used again and the
    // list of downloaded files has been emptied.
    EXPECT_TRUE(f.btnPreview->Enabled());
    EXPECT_TRUE(f.sDanfes.empty());
  });
  // One merged file, named after the clock, holding the two DANFEs in order.
  std::string mesclado = Aberto();
  EXPECT_EQ(std::filesystem::path(mesclado).filename().string(), "Danfe02032026100000.pdf");
  // Two pages means one for each DANFE. The page argument of PdfText counts from 1, and the size
  // is asserted first so that page 2 is known to exist.
  ASSERT_EQ(probe::PdfPages(mesclado), 2);
  EXPECT_NE(probe::PdfText(mesclado, 1).find("DANFE " + ChaveNFe(1001)), std::string::npos);
  EXPECT_NE(probe::PdfText(mesclado, 2).find("DANFE " + ChaveNFe(1003)), std::string::npos);
  auto pedidos = manager->Requests("nfe/imprime");
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_EQ(pedidos[0].Query, "ChaveNota=" + ChaveNFe(1001) + "&url=1&ModoImpressao=PDF");
  // The dash is a value no request is expected to send, so the check below also fails when the
  // field was never sent. If several requests carry it, the last one counts.
  std::string unidade = "-";
  for (const auto& r : manager->Requests("nfe/modo"))
    if (r.HasField("ImprimirUnidadeTributada")) unidade = r.Field("ImprimirUnidadeTributada");
  EXPECT_EQ(unidade, "0");
  // The invoice in typing went to the conference copy.
  ASSERT_EQ(vistos, std::vector<std::string>{"Relatorio"});
  // The title is broken over three lines in the report, hence the line feeds in the searched text.
  EXPECT_NE(textosVistos[0].find("Documento\npara\nConferência"), std::string::npos) << textosVistos[0];
  EXPECT_NE(textosVistos[0].find("1002"), std::string::npos);
  EXPECT_EQ(textosVistos[0].find("1001"), std::string::npos);
}

TEST_F(ImpressaoTest, PreviewOfACancelledInvoiceWithoutTheStripeWarnsAfterOpeningTheOthers) {
  Nota(1, "A", "AUTORIZADA");
  // Cancelled and unknown to the manager, so without the stripe there is nothing to show for it
  // and only the warning remains.
  Nota(2, "C", "", {{"FORMA_EMISSAO", 1}});
  dialogs->Expect("ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!",
                  ui::TMsgDlgType::mtWarning);
  Romaneio([&](TF_eDoc& f) { ASSERT_TRUE(UiDriver::Click(*f.btnPreview)); });
  // The authorised invoice is still opened, alone in the merged file.
  EXPECT_EQ(probe::PdfPages(Aberto()), 1);
  EXPECT_TRUE(vistos.empty());

  // With the stripe the same selection previews the copy titled "Cancelado".
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET NFE_TARJA_CANCELADA = 1");
  // No warning is expected this time. The whole of vistos can be compared because the first run
  // left it empty.
  Romaneio([&](TF_eDoc& f) { ASSERT_TRUE(UiDriver::Click(*f.btnPreview)); });
  ASSERT_EQ(vistos, std::vector<std::string>{"Relatorio"});
  // Same title layout as the conference copy, but with a blank middle line where that one has
  // "para".
  EXPECT_NE(textosVistos[0].find("Documento\n \nCancelado"), std::string::npos) << textosVistos[0];
}

TEST_F(ImpressaoTest, ADocumentTheManagerCannotRenderIsLoggedAndLeftOutOfTheMerge) {
  Nota(1, "A", "AUTORIZADA");
  Nota(2, "A", "");  // the manager does not hold it
  Romaneio([&](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnPreview));
    auto log = Log(f);
    // The four lines of a normal two-document preview plus the failure. The failure sits at index
    // 3, after both download lines and before the line that announces the opening, so the run goes
    // on without the document.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[3], "Falha no download do documento 1002: EspdManNFeHandleNotFoundException Documento " +
                          ChaveNFe(1002) + " não foi encontrado|vermelho|negrito");
  });
  EXPECT_EQ(probe::PdfPages(Aberto()), 1);
}

TEST_F(ImpressaoTest, PreviewWithoutSelectionWarnsAndDoesNothing) {
  Nota(1, "A", "AUTORIZADA");
  dialogs->Expect("Nenhum Documento Selecionado para ser Impresso!", ui::TMsgDlgType::mtWarning);
  Romaneio([&](TF_eDoc& f) {
    // Undoes the ticking that Romaneio does before it hands over the form.
    ASSERT_TRUE(UiDriver::Click(*f.b_DesmarcarTodos));
    ASSERT_TRUE(UiDriver::Click(*f.btnPreview));
    // The early exit must leave the form usable, not with its print button disabled.
    EXPECT_TRUE(f.btnImprime->Enabled());
  });
  EXPECT_TRUE(manager->Requests("nfe/imprime").empty());
  EXPECT_TRUE(programas->inicios.empty());
}

// --- NF-e print ---------------------------------------------------------------------------------------

TEST_F(ImpressaoTest, PrintSendsTheChosenPrinterPercentEncodedAndTheFirstItemAsEmpty) {
  // The preference row below is reached through the employee: both carry ID_ENTIDADE 500.
  fx->Seed("KORVA_RH.FUNCIONARIO", {{{"USERNAME", "KORVA"}, {"ID_ENTIDADE", 500}}});
  // Three entries separated by semicolons, the middle one blank. The blank is dropped, so "Fiscal
  // & Cia 2" lands at index 1 of the combo box and not at 2.
  SeedParametros({{"IMPRESSORAS_EDOC", "Padrão eDoc; ;Fiscal & Cia 2"}});
  fx->Seed("KORVA.USUARIO_PREFERENCIAS", {{{"ID_USUARIO_PREFERENCIAS", 7},
                                           {"ID_ENTIDADE", 500},
                                           {"UTILIZA_IMPRESSAO_EDOC", 1},
                                           {"IMPRESSORA", "Fiscal & Cia 2"}}});
  Nota(1, "A", "AUTORIZADA");
  // Two dialogs are queued, one for each of the two clicks on print.
  dialogs->Expect("Documentos impressos na impressora padrão!", ui::TMsgDlgType::mtInformation);
  dialogs->Expect("Documentos impressos na impressora padrão!", ui::TMsgDlgType::mtInformation);
  Romaneio([&](TF_eDoc& f) {
    // The form opens with the preference's printer already chosen.
    EXPECT_EQ(f.ComboBoxImpressoras->ItemIndex(), 1);
    ASSERT_TRUE(UiDriver::Click(*f.btnImprime));
    f.ComboBoxImpressoras->SetItemIndex(0);
    ASSERT_TRUE(UiDriver::Click(*f.btnImprime));
    // The user's pick is the preference's printer at once.
    f.ComboBoxImpressoras->Select(0);
    EXPECT_EQ(f.Q_UsuarioPreferencias.FieldByName("IMPRESSORA").AsString(), "Padrão eDoc");
  });
  auto pedidos = manager->Requests("nfe/imprime");
  ASSERT_EQ(pedidos.size(), 2u);
  // The spaces become %20 and the ampersand %26. Sent raw, the ampersand would end the Impressora
  // value and start another parameter.
  EXPECT_EQ(pedidos[0].Query, "ChaveNota=" + ChaveNFe(1001) +
                                  "&Impressora=Fiscal%20%26%20Cia%202&ModoImpressao=Impressora&quantidade=1&Url=0");
  // The first item of the list is sent as an empty name, not as "Padrão eDoc".
  EXPECT_EQ(pedidos[1].Field("Impressora"), "");
  auto trabalhos = manager->PrintJobs();
  ASSERT_EQ(trabalhos.size(), 2u);
  // The name arrives decoded, which proves the encoding loses nothing on the way.
  EXPECT_EQ(trabalhos[0].Impressora, "Fiscal & Cia 2");
}

// The manager's answer is read: a refused print is not reported as printed.
TEST_F(ImpressaoTest, PrintReportsOnlyTheDocumentsTheManagerPrinted) {
  // One row of the table: the invoices to seed, the one warning expected and how many new print
  // jobs the manager should have afterwards.
  struct Caso {
    const char* nome;
    std::function<void()> prepara;
    std::string mensagem;
    size_t trabalhos;
  };
  const std::string recusa = "Os Documentos 1002 não serão impressos pois não se encontram Autorizados, Cancelados "
                             "ou Denegados!";
  // The refusal can come from the invoice's own state ("D") or from the manager's reply to an
  // invoice that the database holds as authorised. Both must end in the same message, and the
  // sentence about the other documents is added only when something was printed.
  std::vector<Caso> casos = {
      {"o gerenciador recusa a segunda", [&] { Nota(1, "A", "AUTORIZADA"); Nota(2, "A", "REJEITADA"); },
       recusa + "\rOS outros Documentos Selecionados foram impressos!", 1},
      {"a única em digitação", [&] { Nota(2, "D", ""); }, recusa, 0},
      {"o gerenciador recusa a única", [&] { Nota(2, "A", "REJEITADA"); }, recusa, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // The cases reuse ids 1 and 2, so the rows of the previous one must go first. Only the
    // database is emptied: documents handed to the manager by an earlier case stay there.
    fx->Exec("DELETE FROM KORVA_NFE.NOTA_FISCAL");
    fx->Exec("DELETE FROM KORVA_MAT.NOTA_SAIDA");
    c.prepara();
    // The manager's job list runs on across the cases, so each one is judged by the difference.
    size_t antes = manager->PrintJobs().size();
    dialogs->Expect(c.mensagem, ui::TMsgDlgType::mtWarning);
    Romaneio([&](TF_eDoc& f) {
      ASSERT_TRUE(UiDriver::Click(*f.btnImprime));
      // Whatever is logged must be about 1002; a line about the printed 1001 would fail. An empty
      // log passes.
      for (const auto& l : Log(f)) EXPECT_NE(l.find("1002"), std::string::npos) << l;
    });
    EXPECT_EQ(manager->PrintJobs().size() - antes, c.trabalhos);
  }
}

TEST_F(ImpressaoTest, PdfModePrintsTheMergedFileAndSaysSoOnlyWhenTheDesktopPrintedIt) {
  // With this parameter the print goes through a merged PDF and the desktop, not through the
  // manager's printer. Hence one program start below and no print job at the manager.
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET IMPRIME_DOCUMENTO_PDF = 1");
  Nota(1, "A", "AUTORIZADA");
  Nota(2, "A", "AUTORIZADA");
  dialogs->Expect("Documentos impressos na impressora padrão!", ui::TMsgDlgType::mtInformation);
  Romaneio([&](TF_eDoc& f) { ASSERT_TRUE(UiDriver::Click(*f.btnImprime)); });
  ASSERT_EQ(programas->inicios.size(), 1u);
  std::string mesclado = Aberto();
  EXPECT_EQ(std::filesystem::path(mesclado).filename().string(), "Danfe02032026100000.pdf");
  EXPECT_EQ(probe::PdfPages(mesclado), 2);
  EXPECT_TRUE(manager->PrintJobs().empty());

  // From here the desktop refuses to start anything. Both downloads still work, yet neither
  // document may be reported as printed, so the message lists 1001 and 1002.
  programas->abre = false;
  dialogs->Expect("Os Documentos 1001, 1002 não serão impressos pois não se encontram Autorizados, Cancelados ou "
                  "Denegados!",
                  ui::TMsgDlgType::mtWarning);
  Romaneio([&](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnImprime));
    // Searching backwards from position 0 makes this a "starts with" test; the rest of the line is
    // left open.
    EXPECT_EQ(Log(f).back().rfind("Não foi possível imprimir o arquivo ", 0), 0u);
  });
}

TEST_F(ImpressaoTest, ACancelledInvoiceWithTheStripePrintsTheCancelledCopyOnThePrinter) {
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET NFE_TARJA_CANCELADA = 1");
  Nota(1, "C", "");
  dialogs->Expect("Documentos impressos na impressora padrão!", ui::TMsgDlgType::mtInformation);
  Romaneio([&](TF_eDoc& f) { ASSERT_TRUE(UiDriver::Click(*f.btnImprime)); });
  // The copy goes to the report printer double. With nothing in vistos, printing is shown not to
  // open a preview.
  ASSERT_EQ(impressora->textos.size(), 1u);
  EXPECT_NE(impressora->textos[0].find("Cancelado"), std::string::npos);
  EXPECT_NE(impressora->textos[0].find("1001"), std::string::npos);
  EXPECT_TRUE(vistos.empty());
}

// --- CT-e ----------------------------------------------------------------------------------------------

class ImpressaoCTeTest : public ImpressaoTest {
protected:
  // The base fixture comes first, since the database and the doubles used below are set up there.
  void SetUp() override {
    ImpressaoTest::SetUp();
    // The CT-e schema extends the carriers' table, which must be empty then.
    fx->Exec("DELETE FROM KORVA_VEN.TRANSPORTADORA");
    host::LoadSchemas(fx->Session(), {"KORVA_FIS_CTE", "KORVA_FIS_CTE_VISOES"});
    // The CT-e page lists a CT-e with its emitter and category.
    fx->Seed("KORVA_VEN.ENTIDADE", {{{"ID_ENTIDADE", 500}, {"NOME", "Transportes"}, {"CPF_CNPJ", kCnpjEmpresa}}});
    // Category 1 is the ordinary CT-e and 2 the manual one. CTe picks between them by its manual
    // argument, so the ids must match.
    fx->Seed("KORVA_FIS.CATEGORIA_CTE", {{{"ID_CATEGORIA_CTE", 1}, {"DOCUMENTO_MANUAL", 0}},
                                         {{"ID_CATEGORIA_CTE", 2}, {"DOCUMENTO_MANUAL", 1}}});
  }
  // Seeds CT-e number 2000 + id and adds it to the form's key list. The emission form is part of
  // the access key, so an expectation must rebuild the key with the same one: CTe(2, "D", 5, ...)
  // is found as ChaveNFe(2002, 5, "57").
  void CTe(int id, const std::string& situacao, int forma, int manual, bool noGerenciador) {
    std::string chave = ChaveNFe(2000 + id, forma, "57");
    fx->Seed("KORVA_FIS.CTE", {{{"ID_CTE", id}, {"CODIGO_EMPRESA", 1}, {"NUMERO_DOCUMENTO", 2000 + id},
                                {"SERIE", "1"}, {"SITUACAO", situacao}, {"FORMA_EMISSAO", forma},
                                {"FECHADO", 1}, {"DOCUMENTO_MANUAL", manual}, {"CNPJ_EMITENTE", kCnpjEmpresa},
                                {"CHAVE_ACESSO", chave}, {"ID_CATEGORIA_CTE", manual ? 2 : 1},
                                {"EMITENTE_ID_ENTIDADE", 500}}});
    nf::InsereClausulaIn(15, core::Variant(id));
    if (!noGerenciador) return;
    peers::ManagedDocument d;
    d.Kind = "cte";
    d.Chave = chave;
    d.Numero = std::to_string(2000 + id);
    // Anything but "A" is held as registered. This is what lets the FS-DA document, still "D" in
    // the database, be rendered by the manager.
    d.Situacao = situacao == "A" ? "AUTORIZADA" : "REGISTRADA";
    manager->PutDocument(d);
  }
  // Counterpart of Romaneio for CT-e. It adds no key itself: the CTe calls made before it decide
  // what the page lists.
  void Abre(std::function<void(TF_eDoc&)> acao) {
    host->Expect("F_eDoc", [acao](ui::TForm& f) {
      auto& e = static_cast<TF_eDoc&>(f);
      EXPECT_TRUE(UiDriver::Click(*e.b_SelecionarTodos));
      acao(e);
      return ui::mrCancel;
    });
    CriaGerenciador().gerenciarCTe();
    Libera();
  }
};

TEST_F(ImpressaoCTeTest, PreviewDownloadsFsdaAndAuthorisedAndReportsTheOthersByKind) {
  CTe(1, "A", 1, 0, true);
  CTe(2, "D", 5, 0, true);   // FS-DA: the manager renders it
  CTe(3, "D", 1, 0, false);  // conference copy
  CTe(4, "D", 1, 1, false);  // manual CT-e
  // Only the manual CT-e has a vehicle, so the plate in the second preview shows that its own
  // report read it.
  fx->Seed("KORVA_FIS.CTE_VEICULO", {{{"ID_CTE_VEICULO", 1}, {"ID_CTE", 4}, {"PLACA", "ABC1D23"}, {"UF", "SP"}}});
  Abre([&](TF_eDoc& f) { ASSERT_TRUE(UiDriver::Click(*f.btnPreview)); });
  std::string mesclado = Aberto();
  EXPECT_EQ(std::filesystem::path(mesclado).filename().string(), "Dactes02032026100000.pdf");
  ASSERT_EQ(probe::PdfPages(mesclado), 2);
  EXPECT_NE(probe::PdfText(mesclado, 2).find("DACTE " + ChaveNFe(2002, 5, "57")), std::string::npos);
  // Conference copies come first, then the manual CT-e in a report of its own. The texts checked
  // below follow that order.
  ASSERT_EQ(vistos, (std::vector<std::string>{"DacteConferencia", "ppRCT"}));
  EXPECT_NE(textosVistos[0].find("2003"), std::string::npos);
  EXPECT_EQ(textosVistos[0].find("2004"), std::string::npos);
  EXPECT_NE(textosVistos[1].find("2004"), std::string::npos);
  EXPECT_NE(textosVistos[1].find("ABC1D23"), std::string::npos);
}

// The lines of each page of a previewed report's text.
std::vector<std::vector<std::string>> Paginas(const std::string& texto) {
  // Starts with one open page, and each form feed closes it and opens another. "a\nb\fc\f" gives
  // {a, b} and {c}, plus an empty page that is removed at the end. An empty text gives no pages.
  std::vector<std::vector<std::string>> paginas(1);
  std::string linha;
  for (char c : texto) {
    if (c == '\f') {
      // A line still open at the page end is kept, but a page that ends in a line feed does not
      // gain an extra blank line. Blank lines inside a page are kept by the branch below.
      if (!linha.empty()) paginas.back().push_back(linha);
      linha.clear();
      paginas.emplace_back();
    } else if (c == '\n') {
      paginas.back().push_back(linha);
      linha.clear();
    } else {
      linha += c;
    }
  }
  paginas.pop_back();  // after the last page's form feed
  return paginas;
}

TEST_F(ImpressaoCTeTest, ConferenceCopyShowsEachCTesDocumentsAndCountsItsPagesAfreshAtEveryPreview) {
  const std::string chaveNFe = ChaveNFe(1010);
  CTe(3, "D", 1, 0, false);
  CTe(5, "P", 1, 0, false);
  fx->Exec("UPDATE KORVA_FIS.CTE SET VALOR_TOTAL_CARGA = 1500000, VALOR_PREST_SERVICO_TOTAL = 1234.5 WHERE ID_CTE = 3");
  // Three documents that must print differently: a paper invoice (model 01) with a pick-up, an
  // NF-e (55) that also has a pick-up number in the database, and an NF-e that belongs to the
  // other CT-e.
  fx->Seed("KORVA_FIS.CTE_DOCUMENTO",
           {{{"ID_CTE_DOCUMENTO", 1}, {"ID_CTE", 3}, {"MODELO", "01"}, {"SERIE", "1"}, {"NUMERO_DOCUMENTO", "123"},
             {"RETIRADA_CNPJ", "11222333000144"}},
            {{"ID_CTE_DOCUMENTO", 2}, {"ID_CTE", 3}, {"MODELO", "55"}, {"CHAVE_ACESSO", chaveNFe},
             {"RETIRADA_CNPJ", "99888777000166"}},
            {{"ID_CTE_DOCUMENTO", 3}, {"ID_CTE", 5}, {"MODELO", "55"}, {"CHAVE_ACESSO", ChaveNFe(1011)}}});
  fx->Seed("KORVA_FIS.CTE_COMPONENTE", {{{"ID_CTE_COMPONENTE", 1}, {"ID_CTE", 3}, {"NOME", "FRETE PESO"},
                                         {"VALOR", 1234.5}}});
  Abre([&](TF_eDoc& f) {
    // Two clicks on the same open form. If page counts or rows were carried over from the first
    // preview, the two texts would differ.
    ASSERT_TRUE(UiDriver::Click(*f.btnPreview));
    ASSERT_TRUE(UiDriver::Click(*f.btnPreview));
  });
  ASSERT_EQ(vistos, (std::vector<std::string>{"DacteConferencia", "DacteConferencia"}));
  EXPECT_EQ(textosVistos[0], textosVistos[1]);
  auto paginas = Paginas(textosVistos[1]);
  ASSERT_EQ(paginas.size(), 2u);
  // Compares whole lines, not parts of them. That is why "NF-e " further down can detect a label
  // printed without a key while the real NF-e lines do not match it.
  auto tem = [](const std::vector<std::string>& pagina, const std::string& linha) {
    return std::find(pagina.begin(), pagina.end(), linha) != pagina.end();
  };
  // Header and values of CT-e 2003; its paper invoice with the pick-up, its
  // NF-e by the key alone; the service at two decimals.
  EXPECT_EQ(std::vector<std::string>(paginas[0].begin(), paginas[0].begin() + 3),
            (std::vector<std::string>{"DACTE - Documento para Conferência", "FL", "1/1"}));
  for (const std::string& linha : {std::string("2003"), std::string("1.500.000,00"), std::string("1.234,50"),
                                   std::string("NF 1/123"), std::string("Retirada: 11222333000144"),
                                   "NF-e " + chaveNFe, std::string("FRETE PESO")})
    EXPECT_TRUE(tem(paginas[0], linha)) << linha;
  // This number is seeded on the NF-e, and the report must leave it out: the pick-up line belongs
  // to the paper invoice only.
  EXPECT_FALSE(tem(paginas[0], "Retirada: 99888777000166"));
  EXPECT_FALSE(tem(paginas[0], "NF-e "));
  EXPECT_FALSE(tem(paginas[0], "2005"));
  // The next CT-e on its own page with the next count and only its document.
  EXPECT_EQ(paginas[1][2], "1/2");
  EXPECT_TRUE(tem(paginas[1], "2005"));
  EXPECT_TRUE(tem(paginas[1], "NF-e " + ChaveNFe(1011)));
  EXPECT_FALSE(tem(paginas[1], "NF-e " + chaveNFe));
  // The component was seeded for CT-e 2003 and must not run on to the next page.
  EXPECT_FALSE(tem(paginas[1], "FRETE PESO"));
}

TEST_F(ImpressaoCTeTest, PrintIgnoresTheChosenPrinterAndRaisesOnAFailureReply) {
  CTe(1, "A", 1, 0, true);
  CTe(3, "D", 1, 0, false);
  dialogs->Expect("Os Documentos 2003 não serão impressos pois não se encontram Autorizados, Cancelados ou "
                  "Denegados!\rOS outros Documentos Selecionados foram impressos!",
                  ui::TMsgDlgType::mtWarning);
  Abre([&](TF_eDoc& f) { ASSERT_TRUE(UiDriver::Click(*f.btnImprime)); });
  auto pedidos = manager->Requests("cte/imprime");
  ASSERT_EQ(pedidos.size(), 1u);
  // The printer is sent empty whatever the form shows. The parameter order, Url=2 and the
  // lower-case mode differ from the NF-e request and are compared exactly.
  EXPECT_EQ(pedidos[0].Query,
            "ChaveNota=" + ChaveNFe(2001, 1, "57") + "&Url=2&Impressora=&ModoImpressao=impressora&quantidade=1");

  // Prepares a failure for the next print request of a CT-e, so it must be set after the
  // successful print above.
  manager->ExceptionNext("EspdManCTeImpressaoException", "Impressora offline", "cte/imprime");
  Abre([&](TF_eDoc& f) {
    // Calls the print method directly instead of clicking, so that the exception reaches Raised,
    // which returns its class and message as one text.
    EXPECT_EQ(testkit::Raised([&] { f.imprimeFacade(); }), "EspdManCTeImpressaoException Impressora offline");
  });
}

// --- documents received from third parties ----------------------------------------------------------------

class ImpressaoDFeTest : public ImpressaoTest {
protected:
  void SetUp() override {
    ImpressaoTest::SetUp();
    fx->Seed("KORVA.EMPRESAS_PERMITIDAS", {{{"CODIGO_EMPRESA", 1}}});
    // The received document takes two rows: the invoice 90 and the entry note that points to it.
    // The key is stored on the entry note.
    SeedNota(90, "A");
    fx->Seed("KORVA_MAT.NOTA_ENTRADA", {{{"SEQUENCIAL_NOTA_ENTRADA", 1}, {"ID_NOTA_FISCAL", 90}, {"CODIGO_EMPRESA", 1}, {"IMPORTADA", 1},
                                         {"ESPECIE", "NFe"}, {"NUMERO_NOTA", 4455}, {"SERIE", "1"},
                                         {"CHAVE_ACESSO", chave}}});
  }
  // Opens the form on a single received invoice, so nothing is ticked here, unlike the other
  // helpers.
  void Abre(std::function<void(TF_eDoc&)> acao) {
    host->Expect("F_eDoc", [acao](ui::TForm& f) {
      acao(static_cast<TF_eDoc&>(f));
      return ui::mrCancel;
    });
    auto& f = CriaGerenciador();
    // Must be set before gerenciarNFe, which opens the form: it marks invoice 90 as an entry note.
    f.vIdentificador = nf::edoc::kIdentificadorNotaEntrada;
    nf::edoc::TNFe nfe;
    f.gerenciarNFe(90, nfe);
    Libera();
  }
  // Initialised with the object, hence already available when SetUp seeds the entry note with it.
  std::string chave = ChaveNFe(4455);
};

TEST_F(ImpressaoDFeTest, ExportSavesOnlyWhenTheDialogIsConfirmed) {
  fx->Seed("KORVA_NFE.DFE_XML_EXPORTADO", {{{"CHAVE_ACESSO", chave}, {"ARQUIVO_ZIP_NOME", "nfe4455"},
                                            {"ARQUIVO_XML", core::Variant::FromBytes("<nfeProc>4455</nfeProc>")}}});
  probe::Scratch pasta;
  std::string destino = pasta.Path("nfe4455.xml");
  // Answers for the file dialog in the order of the clicks: first a cancel, then a chosen path.
  dialogs->ExpectFile("");
  dialogs->ExpectFile(destino);
  Abre([&](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnExporta));
    EXPECT_TRUE(Log(f).empty());  // cancelled: nothing said, nothing written
    EXPECT_FALSE(std::filesystem::exists(destino));
    ASSERT_TRUE(UiDriver::Click(*f.btnExporta));
    EXPECT_EQ(Log(f), std::vector<std::string>{"Documento eletrônico salvo na pasta selecionada...|verde|negrito"});
  });
  // The stored bytes must reach the file unchanged.
  EXPECT_EQ(probe::Slurp(destino), "<nfeProc>4455</nfeProc>");
  ASSERT_EQ(dialogs->FileRequests.size(), 2u);
  // The suggested name is the stored one with .xml added, and it is offered even when the user
  // then cancels.
  EXPECT_EQ(dialogs->FileRequests[0].FileName, "nfe4455.xml");
}

TEST_F(ImpressaoDFeTest, ExportOfAKeyWithoutXmlSaysItIsNotAvailableYet) {
  // No exported XML was seeded for the key, so the form must say so without asking for a file; no
  // dialog is expected.
  Abre([&](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnExporta));
    EXPECT_EQ(Log(f), std::vector<std::string>{
                          "Documento eletrônico ainda não disponibilizado pela Sefaz...|vermelho|negrito"});
  });
}

TEST_F(ImpressaoDFeTest, PreviewOpensTheDownloadedDanfeAndPrintReportsTheManagersRefusal) {
  peers::ManagedDocument d;
  d.Kind = "nfe";
  d.Chave = chave;
  d.Numero = "4455";
  d.Situacao = "AUTORIZADA";
  manager->PutDocument(d);
  // Only one dialog for two clicks on print: the refused one is reported in the log alone.
  dialogs->Expect("Documento impresso na impressora padrão!", ui::TMsgDlgType::mtInformation);
  Abre([&](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnPreview));
    EXPECT_EQ(Log(f), (std::vector<std::string>{"Buscando documento eletrônico...|preto",
                                                "Realizando download da NF-e 4455 ...|preto",
                                                "Donwload realizado com sucesso, abrindo arquivo ...|verde|negrito"}));
    EXPECT_EQ(std::filesystem::path(Aberto()).filename().string(), "Danfe02032026100000.pdf");
    ASSERT_TRUE(UiDriver::Click(*f.btnImprime));
    // Set between the two prints on purpose. The preview uses the same request, so a failure
    // prepared earlier would hit the download or the first print.
    manager->ExceptionNext("EspdManNFeImpressaoException", "Sem papel", "nfe/imprime");
    ASSERT_TRUE(UiDriver::Click(*f.btnImprime));
    EXPECT_EQ(Log(f).back(), "EXCEPTION|EspdManNFeImpressaoException|Sem papel|vermelho|negrito");
  });
  // Only the first print became a job.
  EXPECT_EQ(manager->PrintJobs().size(), 1u);
}

}  // namespace
}  // namespace edoctest

namespace edoctest {
namespace {

// --- NFS-e and MDF-e --------------------------------------------------------------------------------------

TEST_F(ImpressaoTest, NfsePreviewAsksForTheRpsOfTheCompanysCityWithoutLogLines) {
  // An NFS-e has a key of its own form, and the manager's document below must carry the same one
  // to be found.
  SeedNota(30, "A", {{"ESPECIE", "NFSE"}, {"CHAVE_ACESSO", "NFSE-1030"}});
  peers::ManagedDocument d;
  d.Kind = "nfse";
  d.Chave = "NFSE-1030";
  d.Handle = "NFSE-1030";
  d.Numero = "1030";
  d.Situacao = "AUTORIZADA";
  manager->PutDocument(d);
  nf::InsereClausulaIn(30, core::Variant(30));  // the caller's key list of NFS-e
  host->Expect("F_eDoc", [&](ui::TForm& f) {
    auto& e = static_cast<TF_eDoc&>(f);
    EXPECT_TRUE(UiDriver::Click(*e.btnPreview));
    // Unlike the NF-e preview, this one writes nothing to the log even when it succeeds.
    EXPECT_TRUE(Log(e).empty());
    return ui::mrCancel;
  });
  CriaGerenciador().gerenciarNFSe(30);
  Libera();
  auto pedidos = manager->Requests("nfse/imprime");
  ASSERT_EQ(pedidos.size(), 1u);
  // The request names the city and the RPS number and series besides the key.
  EXPECT_EQ(pedidos[0].Query, "NomeCidade=Campinas&NumRPS=1030&SerieRPS=1&ChaveNota=NFSE-1030&url=1");
  EXPECT_EQ(std::filesystem::path(Aberto()).filename().string(), "Danfe02032026100000.pdf");
  // Either no mode request was made, or the last one lacks the NF-e field. The emptiness test must
  // come first, because back() on an empty list is undefined.
  EXPECT_TRUE(manager->Requests("nfe/modo").empty() ||
              !manager->Requests("nfe/modo").back().HasField("ImprimirUnidadeTributada"));
}

TEST_F(ImpressaoTest, MdfePrintSendsTheClosedAndAuthorisedManifestsAndListsTheOthers) {
  // Number 3000 + id and a key of model 58. The closing state is "F" for all three manifests, so
  // only situacao and the manager's copy tell them apart.
  auto mdfe = [&](int id, const std::string& situacao, bool noGerenciador) {
    std::string chave = ChaveNFe(3000 + id, 1, "58");
    fx->Seed("KORVA_FIS.MDFE", {{{"ID_MDFE", id}, {"CODIGO_EMPRESA", 1}, {"NUMERO_MDFE", 3000 + id}, {"SERIE", "1"},
                                 {"SITUACAO_MDFE", situacao}, {"SITUACAO_FECHAMENTO", "F"}, {"FORMA_EMISSAO", 1},
                                 {"EMITENTE_CNPJ", kCnpjEmpresa}, {"CHAVE_ACESSO", chave}}});
    nf::InsereClausulaIn(16, core::Variant(id));
    if (!noGerenciador) return;
    peers::ManagedDocument d;
    d.Kind = "mdfe";
    d.Chave = chave;
    d.Numero = std::to_string(3000 + id);
    // A closed manifest is "E" in the database and ENCERRADA at the manager, and it still prints.
    d.Situacao = situacao == "E" ? "ENCERRADA" : "AUTORIZADA";
    manager->PutDocument(d);
  };
  mdfe(1, "E", true);
  mdfe(2, "D", false);
  mdfe(3, "A", true);
  dialogs->Expect("Os Documentos 3002 não serão impressos pois não se encontram Autorizados, Cancelados ou "
                  "Denegados!\rOS outros Documentos Selecionados foram impressos!",
                  ui::TMsgDlgType::mtWarning);
  host->Expect("F_eDoc", [&](ui::TForm& f) {
    // Nothing is ticked first, yet all three manifests of the key list are dealt with.
    EXPECT_TRUE(UiDriver::Click(*static_cast<TF_eDoc&>(f).btnImprime));
    return ui::mrCancel;
  });
  CriaGerenciador().gerenciarMDFe();
  Libera();
  auto trabalhos = manager->PrintJobs();
  ASSERT_EQ(trabalhos.size(), 2u);
  // The jobs keep the order of the key list, with 3002 left out between them.
  EXPECT_EQ(trabalhos[0].Chave, ChaveNFe(3001, 1, "58"));
  EXPECT_EQ(trabalhos[1].Chave, ChaveNFe(3003, 1, "58"));
  // at() throws if no request was made, so the test fails cleanly instead of reading past the end.
  EXPECT_EQ(manager->Requests("mdfe/imprime").at(0).Query,
            "ChaveNota=" + ChaveNFe(3001, 1, "58") + "&Impressora=&ModoImpressao=Impressora&quantidade=1&Url=0");
}

}  // namespace
}  // namespace edoctest
