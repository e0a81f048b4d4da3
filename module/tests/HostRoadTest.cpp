// nfhost's road through the module: session rows, DBSync, the modal invoice
// browser and LibExit, on a database file of its own; and the module session
// under it when a step fails.
#include <unistd.h>

#include <filesystem>
#include <list>
#include <sstream>

#include <gtest/gtest.h>

#include "host/ConsoleUi.h"
#include "host/Demo.h"
#include "host/ModuleSession.h"
#include "platform/db/odbc/OdbcDatabase.h"
#include "platform/report/tests/PdfProbe.h"
#include "runtime/tests/ModuleFixture.h"
#include "testkit/OdbcFixture.h"
#include "testkit/Raised.h"

namespace {

class HostRoadTest : public nftest::ModuleTest {
protected:
  bool SyncAtStart() const override { return false; }
};

// The road through the invoice browser, which reads many schemas.
class BrowserRoadTest : public HostRoadTest {
protected:
  std::vector<std::string> Schemas() const override { return {}; }  // every schema
};

TEST_F(BrowserRoadTest, TheHostDrivesTheModuleFromLoadToLibExit) {
  host->Expect("F_NotasFiscais", [](ui::TForm& f) {
    EXPECT_EQ(f.Caption(), "Notas Fiscais");
    // DBSync took the host's lines over.
    EXPECT_EQ(nf::DataModule_Library->Database1.Params.Values("USER NAME"), "DEMO");
    EXPECT_EQ(nf::DataModule_Library->Database1.Params.Values("DEFAULT COMPANY"), "1");
    EXPECT_EQ(nf::RetornaEmpresa().AsInteger(), 1);  // the host's session company
    return ui::mrCancel;
  });
  std::ostringstream out;
  host::RunModuleRoad({fx->Path(), NF_MODULE_PATH}, out);
  EXPECT_EQ(out.str(), std::string("Session rows written: 4\nModule loaded: ") + NF_MODULE_PATH +
                           "\n-> DBSync\n   session rows left: 0\n-> Ex_F_NotasFiscais (modal)\n-> LibExit\n"
                           "Module unloaded\n");
  EXPECT_EQ(nf::DataModule_Library, nullptr);
  EXPECT_EQ(nf::F_Erro, nullptr);
}

// The same road on a session of the ODBC backend (its test road: the dialect
// translated in front of the SQLite ODBC driver, on the fixture's file): the
// handle DBSync receives says so, and the module's statements go through it.
TEST_F(BrowserRoadTest, TheRoadRunsTheSameOnAnOdbcSession) {
  db::odbc::OdbcOptions o;
  o.connectionString = testkit::SqliteOdbcConnectionString(fx->Path());
  o.translateDialect = true;
  o.userName = "DEMO";
  o.statementLog.enabled = true;
  std::shared_ptr<db::Connection> odbc = db::odbc::OpenOdbc(o);
  // As nfhost's ODBC road does: the process's own connections (the host's
  // point-of-sale connection among them) open on the same data source.
  db::SetDefaultConnectionFactory([o](db::TDatabase&) { return db::odbc::OpenOdbc(o); });
  struct Restaura {
    ~Restaura() { db::SetDefaultConnectionFactory(nullptr); }
  } restaura;
  host->Expect("F_NotasFiscais", [&](ui::TForm&) {
    std::shared_ptr<::host::SessionHandle> handle = nf::DataModule_Library->Database1.Handle();
    EXPECT_TRUE(handle && handle->backend == ::host::Backend::Odbc);
    EXPECT_EQ(nf::DataModule_Library->Database1.SharedConnection(), odbc);
    EXPECT_EQ(nf::DataModule_Library->Database1.Params.Values("SERVER NAME"), "KORVA");
    EXPECT_EQ(nf::DataModule_Library->Database1.Params.Values("USER NAME"), "DEMO");
    EXPECT_EQ(nf::RetornaEmpresa().AsInteger(), 1);
    return ui::mrCancel;
  });
  ::host::ModuleRoadOptions road{"", NF_MODULE_PATH};
  road.session = odbc;
  road.backend = ::host::Backend::Odbc;
  road.serverName = "KORVA";
  std::ostringstream out;
  ::host::RunModuleRoad(road, out);
  EXPECT_EQ(out.str(), std::string("Session rows written: 4\nModule loaded: ") + NF_MODULE_PATH +
                           "\n-> DBSync\n   session rows left: 0\n-> Ex_F_NotasFiscais (modal)\n-> LibExit\n"
                           "Module unloaded\n");
  bool readSessionRows = false;
  for (const auto& e : odbc->StatementLog())
    readSessionRows |= e.sql == "select * from korva.korva_session where name like '*BDE*%' order by n_value";
  EXPECT_TRUE(readSessionRows);
}

TEST_F(HostRoadTest, AMissingModuleIsReported) {
  std::ostringstream out;
  const std::string ausente = "/nonexistent/libnotasfiscais.so";
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { host::RunModuleRoad({fx->Path(), ausente}, out); }),
            "Cannot load the module: " + ausente + ": cannot open shared object file: No such file or directory");
  EXPECT_EQ(out.str(), "Session rows written: 4\n");
}

TEST_F(HostRoadTest, ALibraryWithoutTheLifecycleExportsIsUnloadedAndReported) {
  const std::string platform = (std::filesystem::path(NF_MODULE_PATH).parent_path() / "libnfplatform.so").string();
  std::ostringstream trace;
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { host::ModuleSession s(platform, fx->SharedSession(), &trace); }),
            "The module has no export DBSync");
  EXPECT_EQ(trace.str(), "Module loaded: " + platform + "\n");
}

TEST_F(HostRoadTest, AFailedDBSyncEndsTheModulesSession) {
  const std::string finalizado = "O módulo Notas Fiscais já foi finalizado (LibExit); carregue-o novamente.";
  libexit();  // DBSync now refuses
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { host::ModuleSession s(NF_MODULE_PATH, fx->SharedSession()); }),
            finalizado);
  // The demo's road reports it and goes on to LibExit.
  std::ostringstream trace;
  {
    host::ModuleSession s(NF_MODULE_PATH, fx->SharedSession(), &trace);
    EXPECT_EQ(&s.Session(), &fx->Session());
  }
  EXPECT_EQ(trace.str(), std::string("Module loaded: ") + NF_MODULE_PATH + "\n-> DBSync\n   raised: " + finalizado +
                             "\n-> LibExit\nModule unloaded\n");
}

// nfhost's demo on a fresh data folder without a terminal: every schema
// loads and every seed goes in, and the demo's own answers walk the first
// road to the authorised invoice (sent, then resolved, its card sale
// captured); the next run sends it again.
TEST_F(HostRoadTest, TheDemoWalksTheFirstRoadOnItsOwnAnswers) {
  std::ostringstream tela, erros;
  std::list<nfhost::ConsoleAnswers> execucoes;  // alive while the services installed with them are
  const std::filesystem::path pasta =
      std::filesystem::temp_directory_path() / ("nf-demo-" + std::to_string(::getpid()));
  std::filesystem::remove_all(pasta);
  for (const char* vez : {"(created and seeded)", "(reused)"}) {
    SCOPED_TRACE(vez);
    // This program keeps the module loaded: each run starts from a fresh
    // start block and fresh answers (a window's answer for its K-th showing
    // counts from the run's start), as a new nfhost process does.
    if (!nf::DataModule_Library) nf::CriaObjetosGlobais();
    nfhost::ConsoleAnswers& respostas = execucoes.emplace_back();
    for (const auto& a : host::DemoAnswers(true)) respostas.Add(a);
    ui::SetDialogService(std::make_shared<nfhost::ConsoleDialogService>(tela, respostas));
    ui::SetModalHost(std::make_shared<nfhost::ConsoleModalHost>(tela, respostas));
    tela.str("");
    EXPECT_EQ(host::DemoCommand({"--data", pasta.string()}, tela, erros, NF_MODULE_PATH), 0) << erros.str();
    // nfhost ends with an error when a box or window went unanswered.
    EXPECT_EQ(respostas.Failure(), "");
    const std::string t = tela.str();
    EXPECT_NE(t.find(std::string("/host.db ") + vez + "\n"), std::string::npos) << t.substr(0, 200);
    EXPECT_EQ(t.find("Note:"), std::string::npos) << t;
    EXPECT_EQ(t.find("raised:"), std::string::npos) << t;
    EXPECT_NE(t.find("  -> row #3\n"), std::string::npos);
    EXPECT_NE(t.find("  > #3 55 | NFE | 1 | 1001 | Digitação | Normal |"), std::string::npos) << t;
    // Sent into processing, then resolved; the resolve captures the invoice's card sale.
    EXPECT_NE(t.find("  RichProgresso: NFe: 1001 : Código 105  Lote em processamento\n"), std::string::npos) << t;
    EXPECT_NE(t.find("  RichProgresso: Integração Vendas Cartão - Transação OK\n"), std::string::npos) << t;
    EXPECT_NE(t.find("Card order 900: CARTAO_SITUACAO A\n"), std::string::npos) << t;
    EXPECT_NE(t.find("  > #1 55 | NFE | 1 | 1003 | Cancelada |"), std::string::npos);
    EXPECT_NE(t.find("    #3 55 | NFE | 1 | 1001 | Autorizada | Normal |"), std::string::npos) << t;
    EXPECT_NE(t.find("\nInvoice 1001: NF-e A (Autorizada), protocol 135260000000001, authorised 02/03/2026 10:00:00\n"),
              std::string::npos)
        << t;
    // The second invoice's boleto, registered at the demo's local PlugBoleto.
    EXPECT_NE(t.find("  -> row #4\n"), std::string::npos) << t;
    EXPECT_NE(t.find("  RichProgresso: Incluindo Boletos no PlugBoleto. Por Favor, Aguarde...\n"
                     "  RichProgresso: Boleto com título nosso número 10000001 foi incluído.\n"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("\nBoleto 10000001 of invoice 1000: PlugBoleto id PB-000001, slip row pb_"), std::string::npos)
        << t;
    // The third invoice's slip, generated by the boleto form on the send.
    EXPECT_NE(t.find("  -> row #7\n"), std::string::npos) << t;
    EXPECT_NE(t.find("  RichProgresso: Iniciando geração e envio dos Boletos...\n"
                     "  RichProgresso: Geração dos Boletos Concluída...\n"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("\nBoleto 20000001 of invoice 997: slip row Tit20000001997-1"), std::string::npos) << t;
    EXPECT_NE(t.find("(origin A, value 1500,5), digitable line 34191."), std::string::npos) << t;
    EXPECT_NE(t.find("Merge.pdf\n"), std::string::npos) << t;
    // The company that prints on paper forms: its manager's print panel, the
    // number confirmed, the page on the "Custom" form in the data folder,
    // and the invoice marked printed; each run prints it again.
    const std::filesystem::path pdf = pasta / "nota-formulario.pdf";
    EXPECT_NE(t.find("  -> click \"Imprime\"\n[Form] F_eDocValidaNumeroNota \"Formulário de Confirmação\"\n"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("   printed \"FACTURA DEMONSTRACION\" (1 copy, printer default, paper Custom.180x180mm) to " +
                     pdf.string() + "\n"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("\nInvoice 2001 of the paper-form company: A (Autorizada)\n"), std::string::npos) << t;
    const std::string pagina = probe::PdfText(pdf.string());
    for (const char* texto : {"FACTURA", "2001", "Supermercado Bom Preço Ltda", "CREDITO",
                              "UN MILLON DOSCIENTOS TREINTA Y CUATRO MIL QUINIENTOS GUARANÍES",
                              "CARNE BOVINA DESOSSADA CONGELADA"})
      EXPECT_NE(pagina.find(texto), std::string::npos) << texto << "\n" << pagina;
    std::filesystem::remove(pdf);
  }
  std::filesystem::remove_all(pasta);
}

}  // namespace
