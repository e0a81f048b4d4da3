// The Connection contract, written once and run on every backend: the
// embedded database, and the ODBC backend on an SQLite database behind the
// SQLite ODBC driver with the dialect translator in front (its test road).
// Each test gets a fresh database file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/db/Backend.h"
#include "platform/db/HostObjects.h"
#include "platform/db/odbc/OdbcDatabase.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"
#include "testkit/OdbcFixture.h"

namespace {

using db::Bind;
using db::TFieldType;
using db::TParamType;

enum class Backend { Embedded, Odbc };

// Ends each test's name, as in Backends/ContractTest.RowsAffectedCountsTheRowsChanged/Odbc; gtest
// takes only letters, digits and underscores here, and no name twice.
std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::Embedded ? "Embedded" : "Odbc";
}

// A bind without a type stays ftUnknown, which leaves the backend to judge by the value; several
// tests cover untyped binds that way.
Bind B(const std::string& name, core::Variant v, TFieldType type = TFieldType::ftUnknown,
       TParamType direction = TParamType::ptInput) {
  Bind b;
  b.name = name;
  b.value = std::move(v);
  b.type = type;
  b.direction = direction;
  return b;
}

// Bytes 0..255 repeated: NULs and high bytes included.
std::string Binary(size_t n) {
  std::string s(n, '\0');
  // 7 and 256 have no common factor, so any 256 bytes in a row hold every value once, but not in
  // ascending order: byte 36 is 252 and byte 37 is 259 - 256 = 3.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 % 256);
  return s;
}

// Holds one database file and the open session on it. Resetting `session` and calling Open again
// gives a new session on the same file, since `path_` stays; tests use this to see what was really
// stored.
class ContractTest : public ::testing::TestWithParam<Backend> {
protected:
  void SetUp() override {
    path_ = testkit::TempDatabaseFile("nf-contract");
    session = Open();
    Run("CREATE TABLE KORVA.CONTRATO (ID NUMBER(9) NOT NULL PRIMARY KEY, NOME VARCHAR2(20), "
        "VALOR NUMBER(15,2), EMISSAO DATE, TEXTO CLOB, ARQUIVO BLOB)");
    // Forgets the CREATE TABLE, so that tests counting log entries start from zero.
    session->ClearStatementLog();
  }
  void TearDown() override {
    // The session goes first, so that the files are no longer in use. SQLite may leave the other
    // three beside the database; a missing one is no failure, as the error goes to `ec` and is
    // dropped.
    session.reset();
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path_ + suffix, ec);
  }

  // Both branches switch the statement log on, which the log tests need. The ODBC one also sets
  // translateDialect, as its driver speaks SQLite while the tests are written in Oracle's SQL.
  std::shared_ptr<db::Connection> Open() {
    if (GetParam() == Backend::Embedded) return db::sqlite::OpenEmbedded({path_, "KORVA", {.enabled = true}});
    db::odbc::OdbcOptions o;
    o.connectionString = testkit::SqliteOdbcConnectionString(path_);
    o.translateDialect = true;
    o.statementLog.enabled = true;
    return db::odbc::OpenOdbc(o);
  }

  // Takes the binds by value: what a block writes to its OUT binds ends in this copy. Tests that
  // check OUT values call session->Execute with a vector of their own.
  db::StatementResult Run(const std::string& sql, std::vector<Bind> binds = {}) {
    return session->Execute(sql, binds);
  }
  core::Variant Scalar(const std::string& sql, std::vector<Bind> binds = {}) {
    db::StatementResult r = Run(sql, std::move(binds));
    return r.rows.empty() ? core::Variant::Null() : r.rows[0][0];
  }
  int64_t Count() { return Scalar("SELECT COUNT(*) FROM KORVA.CONTRATO").AsInt64(); }
  void Insert(int id, const std::string& nome) {
    Run("INSERT INTO KORVA.CONTRATO (ID, NOME) VALUES (:id, :nome)", {B("id", id), B("nome", nome)});
  }
  // "code message" of the error the statement raises; "" when it runs.
  std::string ErrorOf(const std::string& sql, std::vector<Bind> binds = {}) {
    // Only EOracleError is caught; another kind of exception leaves the helper and fails the test.
    try {
      session->Execute(sql, binds);
    } catch (const db::EOracleError& e) {
      return std::to_string(e.Code()) + " " + e.Message();
    }
    return "";
  }

  std::string path_;
  std::shared_ptr<db::Connection> session;
};

TEST_P(ContractTest, ColumnsCarryTheDatasetTypesOfTheirOracleTypes) {
  // NUMBER(9) is to be an integer and NUMBER(15,2) a float, with precision and scale kept. The
  // alias is written in lower case without quotes, so it comes back as APELIDO, yet with the type
  // and length of NOME.
  db::StatementResult r = Run("SELECT ID, NOME, VALOR, EMISSAO, TEXTO, ARQUIVO, NOME apelido FROM KORVA.CONTRATO");
  struct Expected {
    const char* name;
    TFieldType type;
    int size, precision, scale;
    bool required;
  } expected[] = {
      {"ID", TFieldType::ftInteger, 0, 9, 0, true},        {"NOME", TFieldType::ftString, 20, 0, 0, false},
      {"VALOR", TFieldType::ftFloat, 0, 15, 2, false},     {"EMISSAO", TFieldType::ftDateTime, 0, 0, 0, false},
      {"TEXTO", TFieldType::ftMemo, 0, 0, 0, false},       {"ARQUIVO", TFieldType::ftBlob, 0, 0, 0, false},
      {"APELIDO", TFieldType::ftString, 20, 0, 0, false},
  };
  ASSERT_EQ(r.columns.size(), std::size(expected));
  for (size_t i = 0; i < r.columns.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(r.columns[i].name, expected[i].name);
    EXPECT_EQ(db::FieldTypeName(r.columns[i].type), db::FieldTypeName(expected[i].type));
    EXPECT_EQ(r.columns[i].size, expected[i].size);
    EXPECT_EQ(r.columns[i].precision, expected[i].precision);
    EXPECT_EQ(r.columns[i].scale, expected[i].scale);
    EXPECT_EQ(r.columns[i].required, expected[i].required);
  }
}

TEST_P(ContractTest, BoundValuesComeBackWithTheirTypes) {
  // A TDateTime counts days, the time being the fraction: 10:30:45 is 37845 of 86400 seconds,
  // about 0.438.
  core::TDateTime emissao = core::EncodeDate(2026, 3, 15) + core::EncodeTime(10, 30, 45, 0);
  Run("INSERT INTO KORVA.CONTRATO (ID, NOME, VALOR, EMISSAO, TEXTO, ARQUIVO) "
      "VALUES (:id, :nome, :valor, :emissao, :texto, :arquivo)",
      {B("id", 7, TFieldType::ftInteger), B("nome", "Ação nº 1", TFieldType::ftString),
       B("valor", 1234.56, TFieldType::ftFloat), B("emissao", core::Variant::FromDate(emissao), TFieldType::ftDateTime),
       B("texto", "linha 1\r\nlinha 2", TFieldType::ftMemo),
       B("arquivo", core::Variant::FromBytes(Binary(300)), TFieldType::ftBlob)});
  db::StatementResult r = Run("SELECT ID, NOME, VALOR, EMISSAO, TEXTO, ARQUIVO FROM KORVA.CONTRATO");
  ASSERT_EQ(r.rows.size(), 1u);
  const auto& row = r.rows[0];
  EXPECT_EQ(row[0].VarType(), core::varInteger);
  EXPECT_EQ(row[0].AsInteger(), 7);
  EXPECT_EQ(row[1].AsString(), "Ação nº 1");
  EXPECT_EQ(row[2].VarType(), core::varDouble);
  EXPECT_DOUBLE_EQ(row[2].AsFloat(), 1234.56);
  EXPECT_EQ(row[3].VarType(), core::varDate);
  // Compared as text to the second, so a rounding in the last bits of the fraction does not
  // matter.
  EXPECT_EQ(core::FormatDateTime("dd/mm/yyyy hh:nn:ss", row[3].AsDateTime()), "15/03/2026 10:30:45");
  EXPECT_EQ(row[4].AsString(), "linha 1\r\nlinha 2");
  EXPECT_EQ(row[5].VarType(), core::varBytes);
  // 300 bytes are more than one round of 256, so each byte value, NUL included, is checked.
  EXPECT_EQ(row[5].RawText(), Binary(300));
}

TEST_P(ContractTest, LargeTextsAndBinariesTravelWhole) {
  // Larger than the pieces long values travel in, and not a multiple of them.
  std::string texto;
  while (texto.size() < 200 * 1024 + 17) texto += "Nota fiscal eletrônica " + std::to_string(texto.size()) + "\n";
  std::string arquivo = Binary(150 * 1024 + 3);
  Run("INSERT INTO KORVA.CONTRATO (ID, TEXTO, ARQUIVO) VALUES (1, :texto, :arquivo)",
      {B("texto", texto, TFieldType::ftMemo), B("arquivo", core::Variant::FromBytes(arquivo), TFieldType::ftBlob)});
  // A long text bound without a LOB type goes whole too.
  Run("UPDATE KORVA.CONTRATO SET NOME = 'x', TEXTO = :texto WHERE ID = 1", {B("texto", texto + "fim")});
  db::StatementResult r = Run("SELECT TEXTO, ARQUIVO FROM KORVA.CONTRATO WHERE ID = 1");
  ASSERT_EQ(r.rows.size(), 1u);
  // The UPDATE replaced the text by one longer by "fim", 3 bytes. Lengths are compared first, and
  // contents with EXPECT_TRUE, so a failure does not print some 200 KB twice.
  EXPECT_EQ(r.rows[0][0].AsString().size(), texto.size() + 3);
  EXPECT_TRUE(r.rows[0][0].AsString() == texto + "fim");
  EXPECT_EQ(r.rows[0][1].RawText().size(), arquivo.size());
  EXPECT_TRUE(r.rows[0][1].RawText() == arquivo);
}

TEST_P(ContractTest, NullEmptyTextAndUnsetBindsAreNull) {
  // Three ways to give no value: an explicit Null, an empty text, which Oracle treats as NULL, and
  // a marker that no bind is named after.
  struct Case {
    const char* what;
    std::vector<Bind> binds;
  } cases[] = {
      {"Null", {B("id", 1), B("nome", core::Variant::Null(), TFieldType::ftString)}},
      {"empty text", {B("id", 2), B("nome", "")}},
      {"no bind of that name", {B("id", 3)}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Run("INSERT INTO KORVA.CONTRATO (ID, NOME) VALUES (:id, :nome)", c.binds);
  }
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KORVA.CONTRATO WHERE NOME IS NULL").AsInt64(), 3);
  // Row 1 never had its last four columns set, so NULLs of number, date, text and binary columns
  // are read as well.
  db::StatementResult r = Run("SELECT NOME, VALOR, EMISSAO, TEXTO, ARQUIVO FROM KORVA.CONTRATO WHERE ID = 1");
  ASSERT_EQ(r.rows.size(), 1u);
  for (const auto& v : r.rows[0]) EXPECT_TRUE(v.IsNull()) << v.DebugString();
}

// The statement has three real markers for two binds, :id being used twice. The quoted ':nome'
// must come back as text, and :comentario in the comment has no bind. Row 1 matches by ID, row 2
// by NOME; the second use of :id looks for 11, which no row has.
TEST_P(ContractTest, ARepeatedNameIsOneBindAndMarkersInLiteralsAndCommentsAreText) {
  Insert(1, "um");
  Insert(2, "dois");
  db::StatementResult r = Run(
      "SELECT ID, ':nome' marca FROM KORVA.CONTRATO -- :comentario\n"
      "WHERE ID = :id OR NOME = :nome OR ID = :id + 10 ORDER BY ID",
      {B("id", 1), B("nome", "dois")});
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.rows[0][0].AsInteger(), 1);
  EXPECT_EQ(r.rows[1][0].AsInteger(), 2);
  EXPECT_EQ(r.rows[0][1].AsString(), ":nome");
}

TEST_P(ContractTest, RowsAffectedCountsTheRowsChanged) {
  Insert(1, "a");
  Insert(2, "a");
  Insert(3, "b");
  EXPECT_EQ(Run("UPDATE KORVA.CONTRATO SET VALOR = 1 WHERE NOME = :n", {B("n", "a")}).rowsAffected, 2);
  // No match is a count of 0, not an error; the three rows are still there for the next line.
  EXPECT_EQ(Run("DELETE KORVA.CONTRATO WHERE NOME = :n", {B("n", "zz")}).rowsAffected, 0);
  EXPECT_EQ(Run("DELETE KORVA.CONTRATO").rowsAffected, 3);
}

TEST_P(ContractTest, BlocksWriteTheirOutBindsBack) {
  // The checks below go by position: 0 is IN, 1 and 3 are OUT, 2 is IN OUT. `nome` goes in as abc
  // and is both read and written by the block, so it must come back as Xabc.
  std::vector<Bind> binds = {B("valor", 21, TFieldType::ftInteger),
                             B("dobro", core::Variant::Null(), TFieldType::ftInteger, TParamType::ptOutput),
                             B("nome", "abc", TFieldType::ftString, TParamType::ptInputOutput),
                             B("quando", core::Variant::Null(), TFieldType::ftDateTime, TParamType::ptOutput)};
  session->Execute(
      "BEGIN :dobro := :valor * 2; :nome := 'X' || :nome; "
      ":quando := TO_DATE('15/03/2026 08:05:09', 'DD/MM/YYYY HH24:MI:SS'); END;",
      binds);
  EXPECT_EQ(binds[1].value.AsInteger(), 42);
  EXPECT_EQ(binds[2].value.AsString(), "Xabc");
  EXPECT_EQ(core::FormatDateTime("dd/mm/yyyy hh:nn:ss", binds[3].value.AsDateTime()), "15/03/2026 08:05:09");
  EXPECT_EQ(binds[0].value.AsInteger(), 21);  // an IN bind keeps its value
}

TEST_P(ContractTest, ABlockReadsItsOwnOutBindAfterWritingIt) {
  // The bind starts as NULL and becomes 1, then 1 + 1 = 2, then 2 * 10 = 20. If each marker were a
  // variable of its own, the reads would still find NULL and 20 would not be reached.
  std::vector<Bind> binds = {B("n", core::Variant::Null(), TFieldType::ftInteger, TParamType::ptOutput)};
  session->Execute("BEGIN :n := 1; :n := :n + 1; IF :n = 2 THEN :n := :n * 10; END IF; END;", binds);
  EXPECT_EQ(binds[0].value.AsInteger(), 20);
}

TEST_P(ContractTest, OutsideATransactionEachStatementStaysAndInsideOneRollbackUndoes) {
  // Runs outside a transaction and is kept at once, so the rollback below takes back row 2 alone.
  Insert(1, "fora");
  EXPECT_FALSE(session->InTransaction());
  session->StartTransaction();
  EXPECT_TRUE(session->InTransaction());
  Insert(2, "dentro");
  EXPECT_EQ(Count(), 2);
  session->Rollback();
  EXPECT_FALSE(session->InTransaction());
  EXPECT_EQ(Count(), 1);

  session->StartTransaction();
  Insert(3, "confirmada");
  session->Commit();
  EXPECT_FALSE(session->InTransaction());
  // What was committed is there for a new session too.
  session.reset();
  session = Open();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KORVA.CONTRATO WHERE ID IN (1, 3)").AsInt64(), 2);
}

TEST_P(ContractTest, StartingASecondTransactionIsRefused) {
  session->StartTransaction();
  try {
    session->StartTransaction();
    // FAIL leaves the test function by a return, not by an exception, so the catch below does not
    // swallow it.
    FAIL() << "no error";
  } catch (const core::EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "A transaction is already active");
  }
  EXPECT_TRUE(session->InTransaction());
}

TEST_P(ContractTest, ACommitStatementEndsTheClientsTransaction) {
  session->StartTransaction();
  Insert(1, "a");
  // Sent as SQL text, not through Commit(): the session has to notice it and end its own
  // transaction state. Reopening then shows that the row was really stored.
  Run("COMMIT");
  EXPECT_FALSE(session->InTransaction());
  session.reset();
  session = Open();
  EXPECT_EQ(Count(), 1);
}

TEST_P(ContractTest, AFailedStatementUndoesOnlyItself) {
  session->StartTransaction();
  Insert(1, "a");
  // Row 1 is already there, so this fails, but that row and the transaction must stay.
  EXPECT_EQ(ErrorOf("INSERT INTO KORVA.CONTRATO (ID, NOME) VALUES (1, 'dup')"),
            "1 ORA-00001: unique constraint (KORVA.CONTRATO.ID) violated");
  // A block that fails half-way leaves nothing of its own behind.
  EXPECT_EQ(ErrorOf("BEGIN INSERT INTO KORVA.CONTRATO (ID, NOME) VALUES (2, 'b'); "
                    "INSERT INTO KORVA.CONTRATO (ID, NOME) VALUES (1, 'dup'); END;"),
            "1 ORA-00001: unique constraint (KORVA.CONTRATO.ID) violated");
  EXPECT_TRUE(session->InTransaction());
  session->Commit();
  // Row 2 went in before its block failed and must be gone; the earlier row 1 keeps its NOME.
  db::StatementResult r = Run("SELECT ID, NOME FROM KORVA.CONTRATO ORDER BY ID");
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0][1].AsString(), "a");
}

TEST_P(ContractTest, DatabaseErrorsCarryTheirOraCodeAndText) {
  // Needed by the second case, which inserts the same ID again.
  Insert(1, "a");
  struct Case {
    std::string sql;
    std::vector<Bind> binds;
    std::string error;
  } cases[] = {
      {"SELECT * FROM KORVA.NAO_EXISTE", {}, "942 ORA-00942: table or view does not exist"},
      {"INSERT INTO KORVA.CONTRATO (ID) VALUES (1)", {}, "1 ORA-00001: unique constraint (KORVA.CONTRATO.ID) violated"},
      {"INSERT INTO KORVA.CONTRATO (NOME) VALUES ('sem id')", {},
       "1400 ORA-01400: cannot insert NULL into (\"KORVA\".\"CONTRATO\".\"ID\")"},
      {"SELECT TO_NUMBER(:t) FROM DUAL", {B("t", "12a")}, "1722 ORA-01722: invalid number"},
      {"BEGIN RAISE_APPLICATION_ERROR(-20001, 'Nota ' || :n || ' já autorizada'); END;", {B("n", 5)},
       "20001 ORA-20001: Nota 5 já autorizada"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.sql);
    // The code is a plain number, 942 without leading zeros, while the text keeps ORA-00942;
    // RAISE_APPLICATION_ERROR(-20001) gives the positive 20001.
    EXPECT_EQ(ErrorOf(c.sql, c.binds), c.error);
  }
}

TEST_P(ContractTest, TheLogKeepsWhatTheClientSentWithItsBinds) {
  Insert(1, "a");
  ErrorOf("SELECT * FROM KORVA.NAO_EXISTE WHERE X = :x", {B("x", 3)});
  std::vector<Bind> out = {B("n", core::Variant::Null(), TFieldType::ftInteger, TParamType::ptOutput)};
  session->Execute("BEGIN SELECT COUNT(*) INTO :n FROM KORVA.CONTRATO; END;", out);
  Run("SET ROLE KORVA_USER IDENTIFIED BY SEGREDO123");

  const std::vector<db::LogEntry>& log = session->StatementLog();
  // The insert, the failed SELECT, the block and SET ROLE make four.
  ASSERT_EQ(log.size(), 4u);  // the block's own SELECT is not the client's
  EXPECT_EQ(log[0].sql, "INSERT INTO KORVA.CONTRATO (ID, NOME) VALUES (:id, :nome)");
  ASSERT_EQ(log[0].binds.size(), 2u);
  EXPECT_EQ(log[0].binds[1].name, "nome");
  EXPECT_EQ(log[0].binds[1].value.AsString(), "a");
  EXPECT_EQ(log[1].sql, "SELECT * FROM KORVA.NAO_EXISTE WHERE X = :x");  // logged though it failed
  EXPECT_EQ(log[2].sql, "BEGIN SELECT COUNT(*) INTO :n FROM KORVA.CONTRATO; END;");
  EXPECT_EQ(log[3].sql, "SET ROLE KORVA_USER IDENTIFIED BY ********");
  EXPECT_EQ(out[0].value.AsInteger(), 1);
  session->ClearStatementLog();
  EXPECT_TRUE(session->StatementLog().empty());
}

// The embedded stand-in's emulated host objects, on both roads: a procedure
// with an OUT argument, and a function that reads through its caller's
// session while the caller's statement runs.
TEST_P(ContractTest, HostObjectsRunInTheCallersSession) {
  // The registry is reached through one shared instance, not through the session; the lambdas
  // capture nothing of the test, so they may outlive it.
  auto& objects = db::HostObjects::Instance();
  objects.RegisterProcedure("KORVA_TESTE.PKG.DOBRA", [](db::HostCall& call) {
    // Writing an argument is how an OUT value gets back: 21 * 2 = 42 ends in :saida.
    call.args[1] = call.args[0].AsInteger() * 2;
  });
  objects.RegisterFunction("KORVA_TESTE.PKG.CONTA", [](db::HostCall& call) -> core::Variant {
    return call.session.Execute("SELECT COUNT(*) FROM KORVA.CONTRATO").rows[0][0];
  });
  Insert(1, "a");
  Insert(2, "b");
  std::vector<Bind> binds = {B("entrada", 21), B("saida", core::Variant::Null(), TFieldType::ftInteger,
                                                  TParamType::ptOutput)};
  session->Execute("BEGIN KORVA_TESTE.PKG.DOBRA(:entrada, :saida); END;", binds);
  EXPECT_EQ(binds[1].value.AsInteger(), 42);
  db::StatementResult r = Run("SELECT ID, KORVA_TESTE.PKG.CONTA() N FROM KORVA.CONTRATO ORDER BY ID");
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.rows[0][1].AsInteger(), 2);
  EXPECT_EQ(r.rows[1][1].AsInteger(), 2);
  // Two inserts, the block and the SELECT make four; the function's COUNT(*) is not among them.
  ASSERT_EQ(session->StatementLog().size(), 4u);  // what the function ran is its own
}

TEST_P(ContractTest, TheSessionUserIsOraclesUser) {
  // The name the connection gives and the one SQL reports must agree.
  EXPECT_EQ(session->UserName(), "KORVA");
  EXPECT_EQ(Scalar("SELECT USER FROM DUAL").AsString(), "KORVA");
}

// Runs the whole suite once per backend; a new backend needs a value in the enum, a branch in
// Open, a name in BackendName and an entry here.
INSTANTIATE_TEST_SUITE_P(Backends, ContractTest, ::testing::Values(Backend::Embedded, Backend::Odbc), BackendName);

}  // namespace
