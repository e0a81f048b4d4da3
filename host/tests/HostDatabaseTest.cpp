// nfhost's choice of database, and its demo and print commands on a host's
// database reached through ODBC (here an SQLite file behind the SQLite ODBC
// driver, with the statements passed as written): they create nothing there.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/Demo.h"
#include "host/HostDatabase.h"
#include "host/PrintCommand.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/odbc/OdbcDatabase.h"
#include "testkit/OdbcFixture.h"
#include "testkit/Raised.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the test's length.
class EnvVar {
public:
  EnvVar(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv, which may invalidate the pointer getenv returned. The
    // flag keeps a variable that was set but empty apart from one that was not set.
    if (const char* old = ::getenv(name)) old_ = old, had_ = true;
    ::setenv(name, value.c_str(), 1);
  }
  // Puts back the old value, or removes the variable if there was none. Nested objects for one
  // name unwind in reverse order, so each restores what it found.
  ~EnvVar() {
    if (had_) ::setenv(name_, old_.c_str(), 1);
    else ::unsetenv(name_);
  }

private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(HostDatabase, TheSettingNamesTheEmbeddedDatabaseOrAnOdbcDataSource) {
  struct Case {
    const char* setting;
    host::Backend backend;
    const char* connectionString;
    const char* description;
  } cases[] = {
      {"embedded", host::Backend::Embedded, "", "embedded database"},
      {"odbc:\"DSN=KORVA;UID=nf;PWD=segredo\"", host::Backend::Odbc, "DSN=KORVA;UID=nf;PWD=segredo",
       "ODBC data source \"DSN=KORVA;UID=nf;PWD=********\""},
      {" odbc:DRIVER={Oracle 21 ODBC driver};DBQ=KORVAPRD ", host::Backend::Odbc,
       "DRIVER={Oracle 21 ODBC driver};DBQ=KORVAPRD", "ODBC data source \"DRIVER={Oracle 21 ODBC driver};DBQ=KORVAPRD\""},
  };
  // Blanks around the setting and the quotes around the connection string are dropped. The
  // connection string keeps its password, while the description shows PWD=********.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    host::HostDatabase d = host::ParseHostDatabase(c.setting);
    EXPECT_TRUE(d.backend == c.backend);
    EXPECT_EQ(d.connectionString, c.connectionString);
    EXPECT_EQ(d.Description(), c.description);
  }
  // Refused in turn: a prefix with nothing after it, an unknown prefix, and a connection string
  // without "odbc:".
  for (const char* bad : {"odbc:", "sqlite:/tmp/x.db", "DSN=KORVA;PWD=segredo"}) {
    SCOPED_TRACE(bad);
    // The error repeats the setting with its password masked, so the expected text is masked the
    // same way; the third case has a PWD to hide.
    std::string masked = db::odbc::MaskPassword(bad);
    EXPECT_EQ(testkit::Raised<core::EConvertError>([&] { host::ParseHostDatabase(bad); }),
              "Invalid database setting \"" + masked + "\": use embedded or odbc:\"DSN=...\"");
  }
}

TEST(HostDatabase, TheSessionRowsNameTheDataSourcesServer) {
  // DSN is taken before DBQ: with both given the name is KORVA, not X. With only DBQ it is
  // KORVAPRD, and with neither it is empty.
  EXPECT_EQ(host::ParseHostDatabase("odbc:DSN=KORVA;DBQ=X").ServerName(), "KORVA");
  EXPECT_EQ(host::ParseHostDatabase("odbc:DRIVER={Oracle};DBQ=KORVAPRD;PWD=a").ServerName(), "KORVAPRD");
  EXPECT_EQ(host::ParseHostDatabase("odbc:DRIVER={Oracle};UID=a").ServerName(), "");
}

TEST(HostDatabase, TheCommandLineWinsOverTheEnvironmentWhichWinsOverTheFile) {
  fs::path config = fs::temp_directory_path() / ("nf-config-" + std::to_string(::getpid()));
  fs::create_directories(config / "notasfiscais");
  // The setting stands on the second line, with blanks around "=", so the reader has to pass over
  // other keys and trim.
  std::ofstream(config / "notasfiscais" / "notasfiscais.conf") << "role_password=X\ndatabase = odbc:\"DSN=DoArquivo\"\n";
  EnvVar xdg("XDG_CONFIG_HOME", config.string());
  // An empty variable counts as no choice, so the file decides. It also hides any NF_DATABASE the
  // test program was started with.
  EnvVar none("NF_DATABASE", "");
  EXPECT_EQ(host::ChosenHostDatabase("").connectionString, "DSN=DoArquivo");
  {
    // Lives only in this block; at its end the variable is empty again and no longer decides the
    // last check.
    EnvVar env("NF_DATABASE", "odbc:DSN=DoAmbiente");
    EXPECT_EQ(host::ChosenHostDatabase("").connectionString, "DSN=DoAmbiente");
    EXPECT_TRUE(host::ChosenHostDatabase("embedded").backend == host::Backend::Embedded);
  }
  fs::remove_all(config);
  // XDG_CONFIG_HOME still names the removed directory: with no option, no variable and no file,
  // the embedded database is chosen.
  EXPECT_TRUE(host::ChosenHostDatabase("").backend == host::Backend::Embedded);
}

class HostOnOdbcTest : public ::testing::Test {
protected:
  void SetUp() override {
    path_ = testkit::TempDatabaseFile("nf-host-odbc");
    setting_ = "odbc:" + testkit::SqliteOdbcConnectionString(path_);
    // The host's database as it stands: here only what tells the session user.
    db::odbc::OdbcOptions o;
    o.connectionString = testkit::SqliteOdbcConnectionString(path_);
    o.userName = "SETUP";
    // The connection is local to this method, so it is let go before a command opens the same file
    // through setting_.
    auto s = db::odbc::OpenOdbc(o);
    s->Execute("CREATE TABLE DUAL (USER VARCHAR(30))");
    s->Execute("INSERT INTO DUAL VALUES ('nfuser')");
  }
  void TearDown() override {
    // The default connection factory is shared by the whole process; clearing it keeps a later
    // test from being handed one for the file removed here.
    db::SetDefaultConnectionFactory(nullptr);
    std::error_code ec;
    fs::remove(path_, ec);
  }
  // The names of what the database holds.
  std::vector<std::string> Objects() {
    db::odbc::OdbcOptions o;
    o.connectionString = testkit::SqliteOdbcConnectionString(path_);
    o.userName = "CHECK";
    auto s = db::odbc::OpenOdbc(o);
    std::vector<std::string> out;
    // sqlite_master lists tables, indexes, views and triggers alike, so anything a command had
    // created would appear next to DUAL.
    for (const auto& row : s->Execute("SELECT name FROM sqlite_master ORDER BY name").rows)
      out.push_back(row[0].AsString());
    return out;
  }

  std::string path_, setting_;
};

TEST_F(HostOnOdbcTest, TheDemoReportsTheHostsDatabaseAndCreatesNothing) {
  std::ostringstream out, err;
  ASSERT_EQ(host::DemoCommand({"--database", setting_}, out, err), 0) << err.str();
  std::vector<std::string> tables = host::SchemaTables();
  // With an empty list the loop below would expect no notes, and the check would say little.
  ASSERT_FALSE(tables.empty());
  std::string expected = "Database: ODBC data source \"DRIVER={NF SQLite3};Database=" + path_ +
                         "\" (the host's database: nothing created)\nSession user: NFUSER\n";
  // The database holds none of these tables, so the demo must note each one, in this order, and
  // still return 0.
  for (const auto& t : tables) {
    expected += "Note: " + t + ": not read ([SQLite]no such table: " + t + " (1))\n";
  }
  EXPECT_EQ(out.str(), expected);
  EXPECT_EQ(Objects(), std::vector<std::string>{"DUAL"});
}

TEST_F(HostOnOdbcTest, ThePrintCommandSeedsNothingOnTheHostsDatabase) {
  std::ostringstream out, err;
  // The command stops at the missing session table and returns 1; the check after it shows that
  // the failed run created nothing either.
  EXPECT_EQ(host::PrintCommand({"ex_impressao_guia_transito_nebrasco", "--database", setting_}, out, err,
                               NF_MODULE_PATH),
            1);
  EXPECT_EQ(err.str(), "nfhost print: [SQLite]no such table: korva.korva_session (1)\n");
  EXPECT_EQ(Objects(), std::vector<std::string>{"DUAL"});
}

}  // namespace
