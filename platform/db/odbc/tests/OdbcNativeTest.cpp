// The ODBC backend as it talks to the host's database: statements passed
// as written (no translator), here to an SQLite database through the SQLite
// ODBC driver, so the SQL is SQLite's own. What these show: named binds as
// ODBC parameters, values in and out with the ODBC types, connection failures
// without the password, the session user, transactions, and that connecting
// creates nothing in the database.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/db/Backend.h"
#include "platform/db/odbc/OdbcDatabase.h"
#include "testkit/OdbcFixture.h"

namespace {

using db::Bind;
using db::TFieldType;

// The type stays ftUnknown unless a test names one, as the 30-digit number (ftFMTBcd) and the long
// texts (ftMemo) do. The direction is left at whatever Bind itself starts with.
Bind B(const std::string& name, core::Variant v, TFieldType type = TFieldType::ftUnknown) {
  Bind b;
  b.name = name;
  b.value = std::move(v);
  b.type = type;
  return b;
}

// Gives each test its own database file and one open session on it. The path is kept in a member
// so that a test can open a second connection to the same data, as the session user test does
// after creating a table through the first.
class OdbcNativeTest : public ::testing::Test {
protected:
  void SetUp() override {
    path_ = testkit::TempDatabaseFile("nf-odbc-native");
    session = Open("SCOTT");
  }
  void TearDown() override {
    // The session goes first so that this fixture's connection no longer holds the file when it is
    // removed. The error_code form of remove does not throw when a file, such as the journal, is
    // not there.
    session.reset();
    std::error_code ec;
    for (const char* suffix : {"", "-journal"}) std::filesystem::remove(path_ + suffix, ec);
  }
  std::shared_ptr<db::Connection> Open(const std::string& user) {
    db::odbc::OdbcOptions o;
    o.connectionString = testkit::SqliteOdbcConnectionString(path_);
    o.userName = user;
    o.statementLog.enabled = true;
    return db::odbc::OpenOdbc(o);
  }
  db::StatementResult Run(const std::string& sql, std::vector<Bind> binds = {}) {
    return session->Execute(sql, binds);
  }
  core::Variant Scalar(const std::string& sql, std::vector<Bind> binds = {}) {
    db::StatementResult r = Run(sql, std::move(binds));
    // A query without rows reads as Null, so a comparison with a real value fails instead of
    // reading past the end. The statement must return at least one column, because the first cell
    // is taken without a check.
    return r.rows.empty() ? core::Variant::Null() : r.rows[0][0];
  }

  std::string path_;
  std::shared_ptr<db::Connection> session;
};

TEST_F(OdbcNativeTest, ConnectingCreatesNothingInTheDatabase) {
  // sqlite_master lists the tables, indexes, views and triggers of an SQLite database, so a count
  // of 0 shows that opening the connection added none of them.
  EXPECT_EQ(Scalar("SELECT count(*) FROM sqlite_master").AsInt64(), 0);
  EXPECT_EQ(session->UserName(), "SCOTT");
}

TEST_F(OdbcNativeTest, TheSessionUserIsAskedOfTheDatabaseWhenNotGiven) {
  // SQLite has neither a DUAL table nor a USER function, so the test supplies a table of that name
  // with a USER column for the backend's question to find. The name is stored in lower case and
  // expected in upper case, which pins the conversion the session makes.
  Run("CREATE TABLE DUAL (USER VARCHAR(30))");
  Run("INSERT INTO DUAL VALUES ('korva_app')");
  auto asked = Open("");
  EXPECT_EQ(asked->UserName(), "KORVA_APP");
  EXPECT_TRUE(asked->StatementLog().empty());  // the backend's own question is not the client's
}

TEST_F(OdbcNativeTest, NamedBindsBecomeOdbcParameters) {
  // In the first case x, the quoted text ':a', y and x again join to "x:ayx": one bind serves two
  // markers, and the quoted one is left alone. The second shows that case and a leading colon in
  // the bind's name make no difference, and that markers in comments need no bind. A marker
  // without a bind arrives as NULL, so coalesce yields 'nulo'.
  struct Case {
    const char* sql;
    std::vector<Bind> binds;
    const char* result;
  } cases[] = {
      {"SELECT :a || ':a' || :b || :a", {B("a", "x"), B("b", "y")}, "x:ayx"},
      {"SELECT :A || /* :b */ :a -- :b\n", {B(":a", "z")}, "zz"},
      {"SELECT coalesce(:nada, 'nulo')", {}, "nulo"},
      {"SELECT coalesce(:vazio, 'nulo')", {B("vazio", "")}, "nulo"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(Scalar(c.sql, c.binds).AsString(), c.result);
  }
}

TEST_F(OdbcNativeTest, ValuesTravelWithTheirOdbcTypes) {
  Run("CREATE TABLE T (I INTEGER, D DOUBLE, S VARCHAR(20), QUANDO TIMESTAMP, B BLOB)");
  // 10:30:44.6 reaches the database as 10:30:45: a DATE keeps whole seconds.
  core::TDateTime quando = core::EncodeDate(2026, 3, 15) + core::EncodeTime(10, 30, 44, 600);
  // The length is given because the first byte is NUL: built from the literal alone, the string
  // would end there and the BLOB comparison below would test nothing.
  std::string bytes("\x00\x01\xff\x7f", 4);
  Run("INSERT INTO T VALUES (:i, :d, :s, :quando, :b)",
      {B("i", 7), B("d", 1234.5), B("s", "Ação"), B("quando", core::Variant::FromDate(quando)),
       B("b", core::Variant::FromBytes(bytes))});
  db::StatementResult r = Run("SELECT I, D, S, QUANDO, B FROM T");
  ASSERT_EQ(r.rows.size(), 1u);
  ASSERT_EQ(r.columns.size(), 5u);
  EXPECT_EQ(db::FieldTypeName(r.columns[0].type), "ftInteger");
  EXPECT_EQ(db::FieldTypeName(r.columns[1].type), "ftFloat");
  EXPECT_EQ(db::FieldTypeName(r.columns[2].type), "ftString");
  EXPECT_EQ(r.columns[2].size, 20);
  EXPECT_EQ(db::FieldTypeName(r.columns[3].type), "ftDateTime");
  EXPECT_EQ(db::FieldTypeName(r.columns[4].type), "ftBlob");
  const auto& row = r.rows[0];
  EXPECT_EQ(row[0].VarType(), core::varInteger);
  EXPECT_EQ(row[0].AsInteger(), 7);
  EXPECT_DOUBLE_EQ(row[1].AsFloat(), 1234.5);
  EXPECT_EQ(row[2].AsString(), "Ação");
  EXPECT_EQ(core::FormatDateTime("dd/mm/yyyy hh:nn:ss", row[3].AsDateTime()), "15/03/2026 10:30:45");
  EXPECT_TRUE(row[4].RawText() == bytes);
}

TEST_F(OdbcNativeTest, ANumberBeyond64BitsIsBoundAsItsExactDigits) {
  // The column is TEXT because SQLite converts a number-like text of this length to a floating
  // value in a numeric column, which would lose digits that the bind had carried correctly. The
  // value has 30 digits, while a 64-bit integer ends at 19.
  Run("CREATE TABLE N (V TEXT)");
  Run("INSERT INTO N VALUES (:v)", {B("v", "123456789012345678901234567890", TFieldType::ftFMTBcd)});
  EXPECT_EQ(Scalar("SELECT V FROM N").AsString(), "123456789012345678901234567890");
}

// What a driver would cut or turn into NULL is refused before the statement
// runs: a text or CLOB with a NUL character, a number that is not a number.
TEST_F(OdbcNativeTest, ValuesTheDatabaseCannotStoreExactlyAreRefused) {
  Run("CREATE TABLE V (S VARCHAR(20), C TEXT, D DOUBLE)");
  struct Case {
    const char* name;
    Bind bind;
    std::string message;
  } cases[] = {
      {"text", B("s", std::string("a\0b\0c", 5)),
       "The value of the parameter 's' holds a NUL character, which the database cannot store"},
      {"clob", B("c", std::string("a\0b", 3), TFieldType::ftMemo),
       "The value of the parameter 'c' holds a NUL character, which the database cannot store"},
      {"long text", B("c", std::string(70000, 'x') + std::string("\0", 1), TFieldType::ftMemo),
       "The value of the parameter 'c' holds a NUL character, which the database cannot store"},
      {"NaN", B("d", std::nan("")), "The value of the parameter 'd' is not a number (NaN), which the database cannot store"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from three values that can be stored and swaps in the bad one by name, so a refusal
    // can come from that value alone. The long text has its NUL after 70000 other characters, so a
    // check that looked at just the beginning would miss it.
    std::vector<Bind> binds{B("s", "x"), B("c", "y"), B("d", 1.5)};
    for (Bind& b : binds)
      if (b.name == c.bind.name) b = c.bind;
    try {
      Run("INSERT INTO V VALUES (:s, :c, :d)", binds);
      // Records the failure and goes on, so the remaining cases still run. The count after the
      // loop then confirms that no refused statement left a row behind.
      ADD_FAILURE() << "stored";
    } catch (const core::EDatabaseError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM V").AsInteger(), 0);
}

TEST_F(OdbcNativeTest, ErrorsWithoutAnOraCodeKeepTheDriversText) {
  try {
    Run("SELECT * FROM NAO_EXISTE");
    FAIL() << "no error";
  } catch (const db::EOracleError& e) {
    // Code 0 stands for a diagnostic without an ORA- number. The driver's text is kept whole,
    // including SQLite's own error number in parentheses.
    EXPECT_EQ(e.Code(), 0);
    EXPECT_EQ(e.Message(), "[SQLite]no such table: NAO_EXISTE (1)");
  }
}

TEST_F(OdbcNativeTest, TransactionsAndTheStatementsThatEndThem) {
  Run("CREATE TABLE T (I INTEGER)");
  session->StartTransaction();
  Run("INSERT INTO T VALUES (1)");
  session->Rollback();
  EXPECT_EQ(Scalar("SELECT count(*) FROM T").AsInt64(), 0);

  // The expected counts add up over the cases, so their order matters. After the rollback above
  // the table is empty: "commit;" keeps the 10 and gives 1 row, "ROLLBACK WORK" drops the 11 and
  // leaves 1, "COMMIT WORK" keeps the 12 and gives 2.
  struct Case {
    const char* statement;
    int64_t rows;
  } cases[] = {{"commit;", 1}, {"ROLLBACK WORK", 1}, {"COMMIT WORK", 2}};
  int value = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    session->StartTransaction();
    Run("INSERT INTO T VALUES (:v)", {B("v", value++)});
    Run(c.statement);
    // The transaction was ended by SQL text and not by Commit or Rollback, so this shows that the
    // session recognizes such statements, with a semicolon, in lower case or with WORK.
    EXPECT_FALSE(session->InTransaction());
    EXPECT_EQ(Scalar("SELECT count(*) FROM T").AsInt64(), c.rows);
  }
}

TEST(OdbcConnect, FailuresSayWhyAndNeverShowThePassword) {
  // SQLite creates a missing database file but not a missing folder, so this path makes the
  // connection itself fail.
  std::string missingFolder = "/nonexistent-folder/x.db";
  struct Case {
    std::string connectionString;
    std::string error;
  } cases[] = {
      {"DSN=NaoExiste;UID=nf;PWD=segredo",
       "0 Cannot connect to the ODBC data source \"DSN=NaoExiste;UID=nf;PWD=********\": [unixODBC][Driver "
       "Manager]Data source name not found and no default driver specified"},
      {testkit::SqliteOdbcConnectionString(missingFolder) + ";PWD={se;gredo}",
       "0 Cannot connect to the ODBC data source \"DRIVER={NF SQLite3};Database=" + missingFolder +
           ";PWD=********\": [SQLite]connect failed"},
      {"DRIVER={Oracle 21 ODBC driver};DBQ=KORVA;PWD=segredo",
       "The ODBC driver \"Oracle 21 ODBC driver\" is not registered with odbcinst (\"odbcinst -q -d\" lists the "
       "registered drivers)"},
      {"UID=nf;PWD=segredo",
       "The ODBC connection string names no data source (DSN=) nor driver (DRIVER=): \"UID=nf;PWD=********\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.connectionString);
    std::string error;
    try {
      db::odbc::OpenOdbc({.connectionString = c.connectionString});
    } catch (const db::EOracleError& e) {
      // The code is put in front for an EOracleError alone, so the expected text also tells which
      // exception came. The "0 " of the first two cases means that the driver or driver manager
      // refused the connection; the last two, without it, are complaints about the connection
      // string raised as EDatabaseError.
      error = std::to_string(e.Code()) + " " + e.Message();
    } catch (const core::EDatabaseError& e) {
      error = e.Message();
    }
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
