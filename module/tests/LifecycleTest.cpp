// The module as a host drives it: exports by name, the start block and
// LibExit, DBSync's session rows and language, the invoice browser's clock
// check, and the print exports' form check.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Translation.h"
#include "invoices/NotasFiscais.h"
#include "module/Exports.h"
#include "runtime/Erro.h"
#include "tms/Registrations.h"
#include "runtime/tests/ModuleFixture.h"
#include "testkit/Raised.h"
#include "testkit/UiDriver.h"

using namespace nf;
using testkit::Row;

namespace {

// --- exports and start block ---------------------------------------------------

class ExportsTest : public nftest::ModuleTest {
protected:
  // The exports and start block tests run libexit and the start block themselves, so no DBSync is
  // asked for beforehand.
  bool SyncAtStart() const override { return false; }
};

// Each table entry is looked up with dlsym, which compares names exactly, case included. An export
// whose C++ name is mangled or whose spelling differs from the table comes back null, and the
// message prints the missing name.
TEST_F(ExportsTest, EveryExportIsFoundByItsExactName) {
  const auto& table = ExportacoesImpressao();
  ASSERT_EQ(table.size(), 38u);
  // The flag is added as 0 or 1, so this counts the entries marked avulsa. Those take the other
  // form type in the call test below.
  int avulsas = 0;
  for (const auto& e : table) {
    EXPECT_NE(dlsym(module, e.exportacao), nullptr) << e.exportacao;
    avulsas += e.avulsa;
  }
  EXPECT_EQ(avulsas, 2);
  // A few positions are pinned so that a reordered table fails even when its size and names are
  // unchanged. The samples also cover both spellings in use, snake case and mixed case.
  EXPECT_STREQ(table[0].exportacao, "ex_impressao_certificado_sanitario_avulso_almerind");
  EXPECT_STREQ(table[8].exportacao, "ex_ImpressaoCertificadoSanitarioNebrascoPalvera");
  EXPECT_STREQ(table[16].rotina, "ImprimeCertificadoSanitarioDolvane");
  EXPECT_STREQ(table[18].exportacao, "ex_impressao_guia_transito_avulso_almerind");
  EXPECT_STREQ(table[37].exportacao, "ex_impressao_guia_transito_fenzaro_alimentos");
}

// Every print export checks the host's form before its layout runs: no
// address, or a variable holding no form, is reported, nothing printed.
TEST_F(ExportsTest, EveryPrintExportRefusesAMissingForm) {
  for (const auto& e : ExportacoesImpressao()) {
    SCOPED_TRACE(e.exportacao);
    void* fn = dlsym(module, e.exportacao);
    ASSERT_NE(fn, nullptr);
    // dlsym returns an untyped address, so the flag has to choose the signature. A wrong flag
    // would call the export through a pointer of the wrong parameter type.
    if (e.avulsa) {
      auto imprime = reinterpret_cast<void (*)(host::TF_CertificadoInspecaoAvulsa**)>(fn);
      host::TF_CertificadoInspecaoAvulsa* variavel = nullptr;
      // The two calls differ by one level of indirection: first no address of a variable, then the
      // address of a variable that holds null. Both must give the same message.
      EXPECT_EQ(testkit::Raised([&] { imprime(nullptr); }), "O formulário do certificado não foi informado.");
      EXPECT_EQ(testkit::Raised([&] { imprime(&variavel); }), "O formulário do certificado não foi informado.");
    } else {
      auto imprime = reinterpret_cast<void (*)(host::TF_CertificadoInspecao**)>(fn);
      host::TF_CertificadoInspecao* variavel = nullptr;
      EXPECT_EQ(testkit::Raised([&] { imprime(nullptr); }), "O formulário do certificado não foi informado.");
      EXPECT_EQ(testkit::Raised([&] { imprime(&variavel); }), "O formulário do certificado não foi informado.");
    }
  }
}

// Both ways of installing the search dialogs are covered: after the start block, when they are
// created at once, and before it, when the start block creates them. Each dialog reports its own
// name from OnDestroy, so the list shows the order in which libexit frees them.
TEST_F(ExportsTest, StartBlockObjectsAreFreedInCreationOrder) {
  std::vector<std::string> freed;
  // The name is captured by value because the returned function runs after this call has ended.
  // The list is captured by reference and so must outlive the forms, whose OnDestroy still writes
  // to it.
  auto creator = [&freed](const std::string& name) {
    return [&freed, name](ui::TComponent* owner, ui::TForm*& ref) {
      ui::TForm* f = nullptr;
      ui::Application()->CreateForm(f);
      f->Name = name;
      ref = f;
      f->OnDestroy = [&freed, name](ui::TObject*) { freed.push_back(name); };
    };
  };
  // The search unit installs its dialogs at load; this test starts without them.
  InstalaPesquisasGlobais(nullptr, nullptr, nullptr, nullptr);
  // The loop runs over the addresses of the globals, so FreeAndNil clears the variables
  // themselves. With the creators removed and the dialogs gone, PesquisaGlobal has nothing to
  // return and must raise.
  for (ui::TForm** v : {&F_PesquisaGlobal, &F_PesquisaGlobal2, &F_PesquisaGlobal5, &F_PesquisaGlobalXE})
    ui::FreeAndNil(*v);
  EXPECT_EQ(testkit::Raised([] { PesquisaGlobal(2); }),
            "A pesquisa F_PesquisaGlobal5 não está disponível nesta versão do módulo.");
  // Installed after load: created at once.
  InstalaPesquisasGlobais(creator("F_PesquisaGlobal"), creator("F_PesquisaGlobal2"), creator("F_PesquisaGlobal5"),
                          creator("F_PesquisaGlobalXE"));
  // The argument is a slot index counted from zero, not the number in the dialog's name: slot 2 is
  // the third one installed, F_PesquisaGlobal5.
  EXPECT_EQ(&PesquisaGlobal(2), F_PesquisaGlobal5);
  // F_Erro comes from the start block, not from the creators above, so it needs its own recording
  // handler to appear in the list.
  F_Erro->OnDestroy = [&freed](ui::TObject*) { freed.push_back("F_Erro"); };
  ASSERT_NE(DataModule_Library, nullptr);
  EXPECT_EQ(core::ModuleFormatSettings().ShortDateFormat, "dd/mm/yyyy");

  libexit();
  // The dialogs were installed again after F_Erro already existed, yet they are expected before
  // it. The order is that of the start block, search slots first, not that of the clock.
  EXPECT_EQ(freed, (std::vector<std::string>{"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                                             "F_PesquisaGlobalXE", "F_Erro"}));
  EXPECT_EQ(F_PesquisaGlobal, nullptr);
  EXPECT_EQ(F_Erro, nullptr);
  EXPECT_EQ(DataModule_Library, nullptr);
  // Nothing may stay owned by the application after libexit, and the globals checked above are
  // null rather than dangling.
  EXPECT_EQ(ui::Application()->ComponentCount(), 0);

  // Installed before the start block: created by it, in slot order, first.
  freed.clear();
  // The creators outlive libexit, so running the start block again creates the four dialogs
  // without a new install. They take components 0 to 3, then come F_Erro at 4 and
  // DataModule_Library at 5.
  CriaObjetosGlobais();
  // Index 5 is read below, so at least six components are needed. More are allowed.
  ASSERT_GE(ui::Application()->ComponentCount(), 6);
  EXPECT_EQ(ui::Application()->Components(0)->Name, "F_PesquisaGlobal");
  EXPECT_EQ(ui::Application()->Components(3)->Name, "F_PesquisaGlobalXE");
  EXPECT_EQ(ui::Application()->Components(4), F_Erro);
  EXPECT_EQ(ui::Application()->Components(5), DataModule_Library);
  F_PesquisaGlobal2->Free();  // freed by someone else: the variable follows
  EXPECT_EQ(F_PesquisaGlobal2, nullptr);
  InstalaPesquisasGlobais(nullptr, nullptr, nullptr, nullptr);
  libexit();
  // F_PesquisaGlobal2 was recorded by its own Free and the other three by the time libexit
  // returned, which makes four. The new F_Erro has no recording handler and is not counted.
  EXPECT_EQ(freed.size(), 4u);
}

// An exception inside the start block does not leave it: the text is kept in FalhaCarga and raised
// again by the exports called here, until a later start block succeeds.
TEST_F(ExportsTest, AFailedStartBlockIsRaisedByEveryExport) {
  EXPECT_FALSE(nf::tms::RegisteredSoapServices().empty());  // registrations ran at load
  auto boom = [](ui::TComponent*, ui::TForm*&) { throw core::Exception("boom"); };
  libexit();
  // Installing creates at once even after libexit, so the creator's own exception reaches the
  // caller without the prefix. The creator stays installed all the same, and the next start block
  // runs into it again.
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { InstalaPesquisasGlobais(boom, nullptr, nullptr, nullptr); }),
            "boom");
  // Returns normally although the creator throws. The failure can be seen only through FalhaCarga
  // and the exports.
  CriaObjetosGlobais();
  const std::string falha = "Falha ao iniciar o módulo Notas Fiscais: boom";
  EXPECT_EQ(FalhaCarga(), falha);
  EXPECT_EQ(testkit::Raised([&] { dbsync(nullptr, fx->Handle().get()); }), falha);
  EXPECT_EQ(testkit::Raised([&] { exNotas(nullptr, true); }), falha);
  using Fn = void (*)(host::TF_CertificadoInspecao**);
  auto corvalho = reinterpret_cast<Fn>(dlsym(module, "ex_impressao_guia_transito_corvalho"));
  host::TF_CertificadoInspecao* v = nullptr;
  // The variable holds no form, yet the load failure is what gets reported: it is checked before
  // the form is.
  EXPECT_EQ(testkit::Raised([&] { corvalho(&v); }), falha);
  // The throwing creator has to go first, or the restarted block would fail with the same message.
  InstalaPesquisasGlobais(nullptr, nullptr, nullptr, nullptr);
  libexit();
  CriaObjetosGlobais();
  EXPECT_EQ(FalhaCarga(), "");
}

// --- DBSync ---------------------------------------------------------------------

class DBSyncTest : public nftest::ModuleTest {
protected:
  // Each test makes the first dbsync call itself, after preparing the rows or the language it
  // should find.
  bool SyncAtStart() const override { return false; }
  void SeedSession(std::vector<Row> rows) { fx->Seed("KORVA.KORVA_SESSION", rows); }
  // The order goes into N_VALUE, the column DBSync sorts by, so the seeding order of the rows does
  // not matter.
  static Row SessionRow(const char* name, const char* value, int order) {
    return Row{{"NAME", name}, {"C_VALUE", value}, {"N_VALUE", order}};
  }
};

// The rows are seeded out of order, and one lacks the *BDE* mark. The marked ones become
// name=value lines sorted by N_VALUE and are deleted; OUTRO must survive.
TEST_F(DBSyncTest, SessionRowsBecomeTheParameterLinesInOrderAndAreDeleted) {
  SeedSession({SessionRow("*BDE*DEFAULT COMPANY", "3", 2), SessionRow("*BDE*LANGUAGE", "1", 1),
               SessionRow("*BDE*USER*BDE* NAME", "JOAO", 3), SessionRow("OUTRO", "fica", 0)});
  // Empties the log so that the exact comparison below sees the statements of dbsync alone.
  fx->ClearLog();
  dbsync(nullptr, fx->Handle().get());
  // The mark is removed wherever it occurs, not only at the start: "*BDE*USER*BDE* NAME" becomes
  // "USER NAME". Each line ends in a carriage return and line feed, the last one too.
  EXPECT_EQ(Database1().Params.Text(), "LANGUAGE=1\r\nDEFAULT COMPANY=3\r\nUSER NAME=JOAO\r\n");
  EXPECT_EQ(Database1().Handle().get(), fx->Handle().get());
  EXPECT_TRUE(Database1().Connected());
  EXPECT_EQ(fx->LoggedSql(),
            (std::vector<std::string>{"select * from korva.korva_session where name like '*BDE*%' order by n_value",
                                      "delete korva.korva_session where name like '*BDE*%'"}));
  // Four rows were seeded and three deleted, which leaves OUTRO.
  EXPECT_EQ(fx->Count("KORVA.KORVA_SESSION"), 1);
  // Attaching runs no session set-up of the module's own.
  EXPECT_TRUE(SessionVariable(host::emulation::kNlsCalls).IsNull());
  EXPECT_TRUE(ui::Application()->HandleAllocated());
  // The rows are gone: a second DBSync finds nothing.
  dbsync(nullptr, fx->Handle().get());
  // A call that finds no rows empties the list; the lines of the call before are not carried over.
  EXPECT_EQ(Database1().Params.Count(), 0);
}

// The query is opened between two dbsync calls, so the second one has an open dataset to close.
// After libexit the module refuses to attach again instead of doing so half torn down.
TEST_F(DBSyncTest, OpenDatasetsAreClosedAndAFinishedModuleRefuses) {
  dbsync(nullptr, fx->Handle().get());
  db::TQuery q;
  q.SetDatabaseName("DATA_BASE");
  q.SQL.Add("SELECT * FROM KORVA.KORVA_SESSION");
  q.Open();
  dbsync(nullptr, fx->Handle().get());
  EXPECT_FALSE(q.Active());
  libexit();
  EXPECT_EQ(testkit::Raised([&] { dbsync(nullptr, fx->Handle().get()); }),
            "O módulo Notas Fiscais já foi finalizado (LibExit); carregue-o novamente.");
}

// Language 3 is set beforehand to show that a missing LANGUAGE line goes back to 1 rather than
// leaving the last choice in place.
TEST_F(DBSyncTest, NoSessionRowsLeaveAnEmptyListAndPortuguese) {
  ui::ModuleLangDispatcher().SetActiveLanguage(3);
  dbsync(nullptr, fx->Handle().get());
  EXPECT_EQ(Database1().Params.Count(), 0);
  EXPECT_EQ(Database1().Handle().get(), fx->Handle().get());
  EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.ActiveLanguage(), 1);
}

TEST_F(DBSyncTest, LanguageParameterSwitchesTranslatedCaptions) {
  ui::TForm* form = nullptr;
  ui::Application()->CreateForm(form);
  form->Name = "F_Teste";
  auto* sair = ui::Create<ui::TSpeedButton>(form);
  sair->Name = "B_Sair";
  sair->SetParent(form);
  auto* lang = new ui::TsiLang(form);
  // The three texts stand in the order of the language numbers: 1 Portuguese, 2 Spanish, 3
  // English.
  lang->Add("B_Sair", "Caption", "&Sair", "&Salir", "&Exit");
  // Sets the caption for the current language now; later changes must come from dbsync alone, with
  // no further call to ApplyLanguage.
  lang->ApplyLanguage(ui::ModuleLangDispatcher().ActiveLanguage());
  // The cases run in sequence and each starts from the language the last one left. "x" follows 3
  // and must fall to 1, which shows that a value that is not a number resets the language. "7"
  // does the same for a number outside 1 to 3, coming after 2.
  struct Case {
    const char* value;
    int language;
    const char* caption;
  } cases[] = {{"2", 2, "&Salir"}, {"3", 3, "&Exit"}, {"x", 1, "&Sair"}, {"2", 2, "&Salir"}, {"7", 1, "&Sair"},
               {"", 1, "&Sair"}};
  for (const auto& c : cases) {
    // The row is seeded again in each round because dbsync deletes the rows it has read.
    SeedSession({SessionRow("*BDE*LANGUAGE", c.value, 1)});
    dbsync(nullptr, fx->Handle().get());
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.ActiveLanguage(), c.language) << c.value;
    EXPECT_EQ(sair->Caption(), c.caption) << c.value;
  }
  form->Free();
}

// The connection is the fixture's own live one and only the session name differs, so it is the
// name that causes the refusal.
TEST_F(DBSyncTest, AHandleOfAnotherSessionIsRefused) {
  host::SessionHandle outro;
  outro.connection = fx->SharedSession();
  outro.sessionName = "Outra";
  EXPECT_EQ(testkit::Raised([&] { dbsync(nullptr, &outro); }), "Database handle owned by a different session");
}

// The first call leaves a known line and handle behind. The second cannot read the table and must
// raise without clearing either, so the lines may be replaced only once the read has succeeded.
TEST_F(DBSyncTest, AFailureReadingTheRowsKeepsTheHandleAndThePreviousLines) {
  SeedSession({SessionRow("*BDE*LANGUAGE", "2", 1)});
  dbsync(nullptr, fx->Handle().get());
  ASSERT_EQ(Database1().Params.Text(), "LANGUAGE=2\r\n");
  fx->Exec("DROP TABLE KORVA.KORVA_SESSION");
  // Cleared here so that the handler found at the end must have been installed by the failing call
  // itself.
  ui::Application()->OnException = nullptr;
  // The text comes from the database, so the test only asks that something is raised.
  EXPECT_NE(testkit::Raised([&] { dbsync(nullptr, fx->Handle().get()); }), "");
  EXPECT_EQ(Database1().Params.Text(), "LANGUAGE=2\r\n");
  EXPECT_EQ(Database1().Handle().get(), fx->Handle().get());
  EXPECT_TRUE(static_cast<bool>(ui::Application()->OnException));  // the error dialog is installed
}

// --- invoice browser ----------------------------------------------------------------

// A stand-in of the invoice browser: these tests are about what the export
// does around any browser (the invoice unit's own is tested in invoices/).
class NavegadorSimples : public ui::TForm {
public:
  // The name is the one the modal test gives to host->Expect, so the form has to carry it before
  // it is shown.
  explicit NavegadorSimples(ui::TComponent* owner) : ui::TForm(owner) {
    Name = "F_NotasFiscais";
    SetCaption("Notas Fiscais");
  }
  // LiveBrowsers counts by this string, so this class and the invoice unit's browser count alike.
  std::string className() const override { return "TF_NotasFiscais"; }
};

class BrowserTest : public nftest::ModuleTest {
protected:
  void SetUp() override {
    ModuleTest::SetUp();
    // A date is a number of days, so 0.5 is noon. From there the three-hour offsets used below
    // stay within the same day.
    clock->Set(core::EncodeDate(2026, 3, 2) + 0.5);  // the server: 12:00
    // A second clock that starts at the same instant. The tests move it through the shared pointer
    // while the server's clock stands still.
    local = std::make_shared<core::FixedClock>(clock->Now());
    SetRelogioLocal(local);
    SetCriadorNotasFiscais([](ui::TComponent* owner, ui::TForm*& ref) {
      auto* f = new NavegadorSimples(owner);
      ref = f;
      // The variable is assigned first, so code run from AfterConstruction can already see the
      // form through it.
      f->AfterConstruction();
    });
  }
  // Counts the application's forms rather than looking at F_NotasFiscais, which points to one
  // browser at most and would hide older ones still alive.
  int LiveBrowsers() {
    int n = 0;
    for (auto* f : ui::Application()->Forms()) n += f->className() == "TF_NotasFiscais";
    return n;
  }
  std::shared_ptr<core::FixedClock> local;
};

// The limit is 0.125 of a day, three hours, in either direction. Exactly three hours still opens
// the browser; one second more gives the warning and shows no form.
TEST_F(BrowserTest, ModalClockCheckBoundaries) {
  const double second = 1.0 / 86400.0;
  struct Case {
    double localOffset;  // local minus server, in days
    bool shown;
  } cases[] = {{0, true}, {0.125, true}, {-0.125, true}, {0.125 + second, false}, {-0.125 - second, false},
               {1, false}};
  for (const auto& c : cases) {
    local->Set(clock->Now() + c.localOffset);
    if (c.shown) {
      // The callback runs while the form is shown, so it can check that F_NotasFiscais already
      // points to it. Returning mrCancel ends the modal loop.
      host->Expect("F_NotasFiscais", [](ui::TForm& f) {
        EXPECT_EQ(f.Caption(), "Notas Fiscais");
        EXPECT_EQ(&f, F_NotasFiscais);
        return ui::mrCancel;
      });
    } else {
      dialogs->Expect("Data/hora do servidor é muito diferente do computador local.", ui::TMsgDlgType::mtWarning);
    }
    exNotas(nullptr, true);
    // The variable must be null on both roads, shown or refused. Messages are then run before
    // counting, so that a form whose release was only posted is gone too.
    EXPECT_EQ(F_NotasFiscais, nullptr) << c.localOffset;
    ui::Application()->ProcessMessages();
    EXPECT_EQ(LiveBrowsers(), 0) << c.localOffset;
  }
}

// The clocks are a whole day apart, which the modal call would refuse. The modeless one neither
// warns nor asks the server for its time.
TEST_F(BrowserTest, ModelessShowsWithoutCheckAndStaysAlive) {
  local->Set(clock->Now() + 1);
  exNotas(nullptr, false);
  ASSERT_NE(F_NotasFiscais, nullptr);
  ui::TForm* first = F_NotasFiscais;
  EXPECT_TRUE(first->Visible());
  EXPECT_TRUE(fx->LoggedSql().empty());  // no server clock read
  // Closing only hides a modeless browser: it stays alive and is still counted.
  first->Close();
  ui::Application()->ProcessMessages();
  EXPECT_FALSE(first->Visible());
  EXPECT_EQ(LiveBrowsers(), 1);
  // A second call creates a new browser instead of showing the hidden one, and the variable moves
  // on to the newest.
  exNotas(nullptr, false);
  EXPECT_NE(F_NotasFiscais, first);
  EXPECT_EQ(LiveBrowsers(), 2);
  F_NotasFiscais->Free();  // whoever frees the newest, the variable is cleared
  EXPECT_EQ(F_NotasFiscais, nullptr);
}

// Without a connection the server's time cannot be read. The error must reach the caller, and the
// browser must not be left behind.
TEST_F(BrowserTest, AFailingServerClockFreesTheBrowserAndReachesTheCaller) {
  libexit();
  CriaObjetosGlobais();  // Database1 back in its design state, with no connection
  EXPECT_NE(testkit::Raised([&] { exNotas(nullptr, true); }), "");
  EXPECT_EQ(F_NotasFiscais, nullptr);
  ui::Application()->ProcessMessages();
  EXPECT_EQ(LiveBrowsers(), 0);
}

TEST_F(BrowserTest, TheInvoiceUnitsBrowserIsTheOneInstalledAtLoad) {
  ui::TForm* f = nullptr;
  ASSERT_TRUE(criador);
  // Called directly with a local variable, so F_NotasFiscais is not involved. SetUp has installed
  // the simple browser for the export, so the cast below shows that criador is a different
  // creator.
  criador(ui::Application(), f);
  ASSERT_NE(dynamic_cast<nf::notas::TF_NotasFiscais*>(f), nullptr);
  EXPECT_EQ(f->Name, "F_NotasFiscais");
  EXPECT_EQ(f->Owner(), ui::Application());
  f->Free();
  // Without one, the export says the browser is not available.
  SetCriadorNotasFiscais(nullptr);
  // The exception type is part of the check, since a host can tell a missing browser from other
  // errors by it.
  EXPECT_EQ(testkit::Raised<core::ENotAvailable>([&] { exNotas(nullptr, true); }),
            "O navegador de notas fiscais não está disponível nesta versão do módulo.");
  EXPECT_EQ(F_NotasFiscais, nullptr);
}

}  // namespace
