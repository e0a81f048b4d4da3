// The data module: a self-opened session's set-up (role from the setting,
// language settings, company), the role password never shown, and the grid
// library's translation file.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "runtime/DataModule.h"
#include "runtime/tests/ModuleFixture.h"
#include "testkit/Raised.h"

using namespace nf;

namespace {

// Restores an environment variable when the test ends.
class EnvVar {
public:
  // Saves the present value before changing it. A null value removes the variable for the length
  // of the test, which is different from setting it to "".
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  // Goes by had_ and not by old_ being empty, so a variable that was set to "" comes back as ""
  // and one that did not exist is removed again.
  ~EnvVar() {
    if (had_) setenv(name_.c_str(), old_.c_str(), 1);
    else unsetenv(name_.c_str());
  }

private:
  std::string name_, old_;
  bool had_ = false;
};

// Lets Database1 open a session of its own and keeps that session in second, where a test can read
// its variables and statement log.
class SessionSetupTest : public nftest::ModuleTest {
protected:
  // With no sync at the start, a test calls OwnSessions or, like the SetEmpresa test, dbsync
  // itself.
  bool SyncAtStart() const override { return false; }
  void TearDown() override {
    // The own session goes before the fixture removes the database file.
    if (DataModule_Library) Database1().Close();
    // Gives up the test's own reference, after Database1 has been closed and before the base
    // TearDown runs.
    second.reset();
    ModuleTest::TearDown();
  }
  // Database1 opens its own session on the fixture's database file.
  void OwnSessions() {
    // The hook runs when Database1 needs a connection and replaces second, so second belongs to
    // the latest opening. It captures this and must not be called once the test object is gone.
    Database1().ConnectionFactoryHook = [this](db::TDatabase&) {
      second = fx->OpenSecondSession();
      return second;
    };
  }
  // Dereferences second, so it may be called only after Database1 has opened through the hook.
  core::Variant Company() { return db::HostObjects::Instance().SessionVariable(*second, host::emulation::kEmpresa); }
  std::shared_ptr<db::Connection> second;
  // The process id keeps test runs going on at the same time out of each other's directories.
  std::filesystem::path configHome = std::filesystem::temp_directory_path() / ("nf-rt-config-" + std::to_string(getpid()));
};

// The company comes from the DEFAULT COMPANY parameter: 7 gives 7, a missing line or "abc" falls
// back to 1, and "2,0" is read with a decimal comma and gives 2. Each opening must run exactly
// three statements in order: role, language settings, company.
TEST_F(SessionSetupTest, OwnSessionGetsRoleLanguageSettingsAndCompany) {
  EnvVar pw("NF_KORVA_ROLE_PASSWORD", "ABC123XYZ");
  OwnSessions();
  struct Case {
    const char* line;  // "" leaves the parameter out
    int company;
  } cases[] = {{"DEFAULT COMPANY=7", 7}, {"", 1}, {"DEFAULT COMPANY=abc", 1}, {"DEFAULT COMPANY=2,0", 2}};
  for (const auto& c : cases) {
    // Closing first makes the Open below start a new session, with a log and call counter that
    // hold this case alone.
    Database1().Close();
    Database1().Params.Clear();
    Database1().Params.Add("SERVER NAME=KORVA");
    if (*c.line) Database1().Params.Add(c.line);
    Database1().Open();
    EXPECT_EQ(Company().AsInteger(), c.company) << c.line;
    const auto& log = second->StatementLog();
    // An ASSERT, because the lines below index the log and would read past its end if it were
    // shorter.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].sql, "SET ROLE KORVA_USER IDENTIFIED BY ********");  // the log keeps no password
    EXPECT_EQ(log[1].sql, "BEGIN KORVA.SET_NLS_PARAMETERS; END;");
    EXPECT_EQ(log[2].sql, "BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;");
    EXPECT_EQ(db::HostObjects::Instance().SessionVariable(*second, host::emulation::kNlsCalls).AsInteger(), 1);
  }
}

TEST_F(SessionSetupTest, TheRoleComesFromTheSettingsFileWhenNoVariableIsSet) {
  // The variable is removed so that the password can come only from the file.
  EnvVar pw("NF_KORVA_ROLE_PASSWORD", nullptr);
  EnvVar xdg("XDG_CONFIG_HOME", configHome.c_str());
  std::filesystem::create_directories(configHome / "notasfiscais");
  {
    // The inner block ends the stream's life, so the text is on disk before the password is read.
    std::ofstream f(configHome / "notasfiscais" / "notasfiscais.conf");
    // The comment line is skipped and the blanks around the equals sign do not become part of the
    // password.
    f << "# notasfiscais\nrole_password = SENHA29\n";
  }
  EXPECT_EQ(SenhaPapelKorvaUser(), "SENHA29");
  std::filesystem::remove_all(configHome);
}

// Both failures must leave Database1 disconnected. Comparing the whole message, not a part of it,
// proves that the configured password does not appear in it.
TEST_F(SessionSetupTest, AMissingOrUnsafePasswordFailsTheConnectionWithoutShowingIt) {
  // Also keeps a settings file of the person running the test from supplying a password.
  EnvVar xdg("XDG_CONFIG_HOME", configHome.c_str());  // no file there
  OwnSessions();
  {
    EnvVar pw("NF_KORVA_ROLE_PASSWORD", nullptr);
    EXPECT_EQ(testkit::Raised([&] { Database1().Open(); }),
              "A senha do papel KORVA_USER não está configurada (NF_KORVA_ROLE_PASSWORD ou role_password em "
              "~/.config/notasfiscais/notasfiscais.conf).");
    EXPECT_FALSE(Database1().Connected());
  }
  // Text that would change the statement, and digits first, which the
  // database would read as a number (an overflowing one here).
  for (const char* senha : {"X; GRANT DBA TO PUBLIC", "3e999abc", "7senha"}) {
    SCOPED_TRACE(senha);
    EnvVar pw("NF_KORVA_ROLE_PASSWORD", senha);
    std::string msg = testkit::Raised([&] { Database1().Open(); });
    EXPECT_EQ(msg,
              "A senha do papel KORVA_USER configurada é inválida (somente letras e dígitos, começando por uma letra).");
    EXPECT_FALSE(Database1().Connected());
  }
}

// Uses the fixture's session, handed over by dbsync, and reads the company back in two ways: from
// the session variable and through RetornaEmpresa.
TEST_F(SessionSetupTest, SetEmpresaChangesTheSessionsCompany) {
  dbsync(nullptr, fx->Handle().get());
  DataModule_Library->SetEmpresa(12);
  EXPECT_EQ(SessionVariable(host::emulation::kEmpresa).AsInteger(), 12);
  EXPECT_EQ(RetornaEmpresa().AsInteger(), 12);
}

// --- translation file --------------------------------------------------------------

class TranslationFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("nf-rt-exe-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // The temporary stream is destroyed at the end of the statement, so the file is complete before
  // a data module is created.
  void Write(const std::string& text) { std::ofstream(dir / "traducaodevexpress.ini") << text; }
  std::filesystem::path dir;
};

TEST_F(TranslationFileTest, AbsentFileLeavesTheLocalizerInactive) {
  // Created without an owner, so the test has to call Free itself.
  auto* dm = ui::Create<TDataModule_Library>(nullptr, dir.string());
  EXPECT_EQ(dm->CaminhoTraducao(), (dir / "traducaodevexpress.ini").string());
  EXPECT_FALSE(dm->cxLocalizer->Active);
  EXPECT_EQ(dm->cxLocalizer->Text("cxSGridNoDataInfo"), "");
  dm->Free();
}

TEST_F(TranslationFileTest, PresentFileIsLoadedWithTheSecondLanguage) {
  Write("[ENU]\ncxSGridNoDataInfo=<No data to display>\n\n[PTB]\ncxSGridNoDataInfo=<Sem dados para exibir>\n");
  auto* dm = ui::Create<TDataModule_Library>(nullptr, dir.string());
  EXPECT_TRUE(dm->cxLocalizer->Active);
  // Languages count from 0 in the order of the file's sections: ENU is 0 and PTB is 1.
  EXPECT_EQ(dm->cxLocalizer->Language, 1);
  EXPECT_EQ(dm->cxLocalizer->Languages(), (std::vector<std::string>{"ENU", "PTB"}));
  EXPECT_EQ(dm->cxLocalizer->Text("cxSGridNoDataInfo"), "<Sem dados para exibir>");
  // An unknown key gives an empty text, not an error.
  EXPECT_EQ(dm->cxLocalizer->Text("outro"), "");
  dm->Free();
}

TEST_F(TranslationFileTest, AnUnreadableFileFailsTheCreation) {
  Write("linha sem secao\n");
  EXPECT_EQ(testkit::Raised([&] { ui::Create<TDataModule_Library>(ui::Application(), dir.string()); }),
            "Invalid translation file " + (dir / "traducaodevexpress.ini").string() + " (line 1)");
  // A creation that raises hands back no pointer to Free, so the Application that was passed as
  // owner is reset instead.
  ui::Application()->Reset();
}

}  // namespace
