// Errors, sequences, the statement log, transactions, anonymous blocks,
// host objects and the schema loader.
#include "OracleTestSupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "host/Emulation.h"
#include "platform/db/HostObjects.h"
#include "testkit/Raised.h"

using namespace oratest;

TEST_F(OracleTest, ErrorsCarryOracleCodesAndMessages) {
  // This row makes the first case a duplicate key and gives the UPDATE of SERIE a row whose new
  // value is too long.
  Run("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL) VALUES (1)");
  struct ErrCase { const char* sql; int code; const char* message; };
  // The code is the number in the ORA text without its leading zeros. An unknown function is
  // reported as an invalid identifier, with its whole dotted name, just like an unknown column. In
  // the SERIE case 'ABCD' has 4 characters against a maximum of 3.
  const ErrCase cases[] = {
      {"INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL) VALUES (1)", 1,
       "ORA-00001: unique constraint (KORVA_NFE.NOTA_FISCAL.ID_NOTA_FISCAL) violated"},
      {"INSERT INTO KORVA_NFE.NOTA_FISCAL (NUMERO) VALUES (1)", 1400,
       "ORA-01400: cannot insert NULL into (\"KORVA_NFE\".\"NOTA_FISCAL\".\"ID_NOTA_FISCAL\")"},
      {"SELECT * FROM KORVA_NFE.NAO_EXISTE", 942, "ORA-00942: table or view does not exist"},
      {"SELECT NAO_EXISTE FROM KORVA_NFE.NOTA_FISCAL", 904, "ORA-00904: \"NAO_EXISTE\": invalid identifier"},
      {"SELECT nf.\"nada\" FROM KORVA_NFE.NOTA_FISCAL nf", 904, "ORA-00904: \"NADA\": invalid identifier"},
      {"UPDATE KORVA_NFE.NOTA_FISCAL SET NADA = 1", 904, "ORA-00904: \"NADA\": invalid identifier"},
      {"SELECT FUNCAO_X(1) FROM DUAL", 904, "ORA-00904: \"FUNCAO_X\": invalid identifier"},
      {"SELECT KORVA.PKG_X.FUNCAO(1) FROM DUAL", 904, "ORA-00904: \"KORVA.PKG_X.FUNCAO\": invalid identifier"},
      {"UPDATE KORVA_NFE.NOTA_FISCAL SET SERIE = 'ABCD'", 12899,
       "ORA-12899: value too large for column \"KORVA_NFE\".\"NOTA_FISCAL\".\"SERIE\" (actual: 4, maximum: 3)"},
      {"SELECT 1 DUAL", 923, "ORA-00923: FROM keyword not found where expected"},
      {"SELECT (1 FROM DUAL", 907, "ORA-00907: missing right parenthesis"},
      {"SELECT 1 FROM DUAL WHERE", 936, "ORA-00936: missing expression"},
      {"SELECT 1 FROM DUAL XX YY", 933, "ORA-00933: SQL command not properly ended"},
      {"SELECT 'abc FROM DUAL", 1756, "ORA-01756: quoted string not properly terminated"},
      {"INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, NUMERO) VALUES (2)", 947, "ORA-00947: not enough values"},
      {"FAÇA ALGO", 900, "ORA-00900: invalid SQL statement"},
      {"SELECT ID_NOTA_FISCAL FROM KORVA_NFE.NOTA_FISCAL A, KORVA_NFE.NOTA_FISCAL B", 918,
       "ORA-00918: column ambiguously defined"},
      {"INSERT INTO KORVA.PARAMETERS VALUES ('a', 'b')", 913, "ORA-00913: too many values"},
      {"SELECT COUNT(*) FROM KORVA.PARAMETERS GROUP BY", 936, "ORA-00936: missing expression"},
      {"CREATE TABLE KORVA.PARAMETERS (NAME VARCHAR2(1))", 955,
       "ORA-00955: name is already used by an existing object"},
  };
  for (const auto& c : cases) {
    // Adds the statement to the message of a failure in this round, since all cases share the same
    // checks.
    SCOPED_TRACE(c.sql);
    // The exception is caught here instead of through ErrorOf because its code and class name are
    // checked along with the text.
    try {
      Run(c.sql);
      ADD_FAILURE() << "no error";
    } catch (const db::EOracleError& e) {
      EXPECT_EQ(e.Code(), c.code);
      EXPECT_EQ(e.Message(), c.message);
      // The reported class name differs from the C++ type that is caught, so code that compares
      // names must use this one.
      EXPECT_EQ(e.ClassName(), "EDBEngineError");
    }
  }
  // Still the one row from the start: no failing statement added another.
  EXPECT_EQ(Count("KORVA_NFE.NOTA_FISCAL"), 1);
}

TEST_F(OracleTest, UnsupportedConstructsAreNamedAndNothingRuns) {
  const char* prefix = "Oracle construct not supported by the embedded database: ";
  struct Case { const char* sql; const char* construct; };
  // The whole message is compared, so the name after the prefix is part of what callers see.
  // Several cases begin with or contain an INSERT of 'a'; the count after the loop relies on none
  // of them having run.
  const Case cases[] = {
      {"SELECT C.NUMERO(+) FROM KORVA.CLAUSULA_IN C", "outer join operator (+) outside the WHERE clause of a comma-joined query"},
      {"MERGE INTO KORVA.PARAMETERS P USING DUAL ON (1 = 1)", "MERGE"},
      {"SELECT LEVEL FROM DUAL CONNECT BY LEVEL < 3", "CONNECT BY (hierarchical query)"},
      {"WITH X AS (SELECT 1 FROM DUAL) SELECT * FROM X", "WITH (subquery factoring)"},
      {"INSERT INTO KORVA.PARAMETERS (NAME) VALUES ('a') RETURNING NAME INTO :N", "RETURNING INTO"},
      {"CREATE TABLE KORVA.X@MASTER (N NUMBER)", "DDL through a database link"},
      // A block is read whole first: its first statement has not run.
      {"BEGIN INSERT INTO KORVA.PARAMETERS (NAME) VALUES ('a'); CASE WHEN 1 = 1 THEN NULL; END CASE; END;",
       "PL/SQL CASE statement"},
      {"BEGIN INSERT INTO KORVA.PARAMETERS (NAME) VALUES ('a'); EXECUTE IMMEDIATE 'x'; END;", "EXECUTE IMMEDIATE"},
      {"DECLARE R KORVA.PARAMETERS%ROWTYPE; BEGIN NULL; END;", "%ROWTYPE"},
      {"DECLARE CURSOR C(P NUMBER) IS SELECT 1 FROM DUAL; BEGIN NULL; END;", "cursor parameters"},
      {"DECLARE CURSOR C IS SELECT NAME FROM KORVA.PARAMETERS; N VARCHAR2(9); BEGIN INSERT INTO KORVA.PARAMETERS "
       "(NAME) VALUES ('a'); OPEN C; FETCH C BULK COLLECT INTO N; END;", "BULK COLLECT"},
      {"DECLARE E EXCEPTION; PRAGMA EXCEPTION_INIT(E, -1); BEGIN NULL; END;", "PRAGMA EXCEPTION_INIT"},
      {"BEGIN KORVA.PKG_KORVA.SET_EMPRESA(P_EMPRESA => 1); END;", "named argument P_EMPRESA =>"},
      {"BEGIN KORVA.PKG_KORVA.EMPRESA := 1; END;", "assignment to package variable KORVA.PKG_KORVA"},
      // Oracle's functions, elements and clauses the layer does not hold.
      {"SELECT REGEXP_REPLACE('a', 'a', 'b') FROM DUAL", "function REGEXP_REPLACE"},
      {"SELECT CAST(1 AS VARCHAR2(2)) FROM DUAL", "CAST"},
      {"SELECT SYSDATE + INTERVAL '1' DAY FROM DUAL", "INTERVAL literal"},
      {"SELECT TO_CHAR(SYSDATE, 'IW') FROM DUAL", "date format element IW"},
      {"SELECT TO_DATE('DOM 15/03/2026', 'DY DD/MM/YYYY') FROM DUAL", "date format element DY in TO_DATE"},
      {"SELECT TO_CHAR(1, '9EEEE') FROM DUAL", "number format element EEEE"},
      {"SELECT TO_CHAR(1, 'C9') FROM DUAL", "number format element C"},
      {"SELECT NAME FROM KORVA.PARAMETERS FOR UPDATE SKIP LOCKED", "FOR UPDATE SKIP LOCKED"},
      {"SELECT COUNT(*) OVER (ORDER BY NAME ROWS UNBOUNDED PRECEDING) FROM KORVA.PARAMETERS", "window frame ROWS"},
      {"SELECT UID FROM DUAL", "UID"},
      {"SELECT TRUNC(SYSDATE, 'IW') FROM DUAL", "date rounding model IW"},
      {"SELECT TO_DATE('15/03/2026', 'FXDD/MM/YYYY') FROM DUAL", "date format modifier FX"},
      {"SELECT TO_NUMBER('1', '9EEEE') FROM DUAL", "number format element EEEE in TO_NUMBER"},
      {"INSERT ALL INTO KORVA.PARAMETERS (NAME) VALUES ('a') SELECT * FROM DUAL", "INSERT ALL (multitable insert)"},
      {"UPDATE KORVA.PARAMETERS SET NAME = DEFAULT", "DEFAULT as a value"},
      {"SELECT NAME, COUNT(*) FROM KORVA.PARAMETERS GROUP BY ROLLUP(NAME)", "function ROLLUP"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.sql), std::string(prefix) + c.construct) << c.sql;
  // An INSERT that ran before its block was refused would show up here.
  EXPECT_EQ(Count("KORVA.PARAMETERS"), 0);
}

TEST_F(OracleTest, SequencesGiveNextAndCurrentValues) {
  Run("CREATE SEQUENCE KORVA_NFE.SQ_NOTA START WITH 100 INCREMENT BY 5 NOCACHE");
  // CURRVAL has no value until this session has called NEXTVAL, even though the sequence exists
  // and its start is known.
  EXPECT_EQ(ErrorOf("SELECT KORVA_NFE.SQ_NOTA.CURRVAL FROM DUAL"),
            "ORA-08002: sequence KORVA_NFE.SQ_NOTA.CURRVAL is not yet defined in this session");
  // The alias becomes the column name, and the type is the floating one even for whole numbers.
  auto r = Run("SELECT KORVA_NFE.SQ_NOTA.NEXTVAL SEQUENCIAL FROM DUAL");
  EXPECT_EQ(r.columns[0].name, "SEQUENCIAL");
  EXPECT_EQ(r.columns[0].type, db::TFieldType::ftFloat);
  EXPECT_EQ(r.rows[0][0].AsInteger(), 100);
  // Unquoted names ignore case: the lower-case text reaches the same sequence and takes the next
  // step, 100 + 5.
  EXPECT_EQ(Scalar("select korva_nfe.sq_nota.nextval from dual").AsInteger(), 105);
  EXPECT_EQ(Scalar("SELECT KORVA_NFE.SQ_NOTA.CURRVAL FROM DUAL").AsInteger(), 105);
  // Reading CURRVAL moved nothing, so the insert takes 110.
  Run("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL) VALUES (KORVA_NFE.SQ_NOTA.NEXTVAL)");
  EXPECT_EQ(Scalar("SELECT ID_NOTA_FISCAL FROM KORVA_NFE.NOTA_FISCAL").AsInteger(), 110);
  // An unqualified sequence is the user's.
  Run("CREATE SEQUENCE SQ_LOCAL");
  EXPECT_EQ(Scalar("SELECT KORVA.SQ_LOCAL.NEXTVAL FROM DUAL").AsInteger(), 1);
  EXPECT_EQ(ErrorOf("SELECT KORVA.SQ_NADA.NEXTVAL FROM DUAL"), "ORA-02289: sequence does not exist");
  // SQ_LOCAL was created without a schema, yet the qualified name collides with it: both are the
  // same object.
  EXPECT_EQ(ErrorOf("CREATE SEQUENCE KORVA.SQ_LOCAL"), "ORA-00955: name is already used by an existing object");
}

TEST_F(OracleTest, StatementLogKeepsTextAndBindsAlsoOfFailures) {
  Run("INSERT INTO KORVA.PARAMETERS (NAME) VALUES (:NAME)", {db::Bind{"NAME", "a"}});
  // The error text is ignored on purpose; the call is here only for the log entry that a failed
  // statement leaves.
  ErrorOf("SELECT NADA FROM KORVA.PARAMETERS WHERE NAME = :NAME", {db::Bind{"NAME", "b"}});
  // The reference is used again after the log is cleared, so StatementLog must return the
  // session's own log. With a copy, the size checked after SET ROLE would be wrong.
  const auto& log = session->StatementLog();
  // Exactly two entries: nothing run while the fixture was set up may show in the log. ASSERT
  // stops the test before the indexing below could go out of range.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].sql, "INSERT INTO KORVA.PARAMETERS (NAME) VALUES (:NAME)");
  ASSERT_EQ(log[0].binds.size(), 1u);
  EXPECT_EQ(log[0].binds[0].name, "NAME");
  EXPECT_EQ(log[0].binds[0].value.AsString(), "a");
  EXPECT_EQ(log[1].sql, "SELECT NADA FROM KORVA.PARAMETERS WHERE NAME = :NAME");
  EXPECT_EQ(log[1].binds[0].value.AsString(), "b");
  session->ClearStatementLog();
  EXPECT_TRUE(session->StatementLog().empty());
  // Enabling the application role is accepted; its password is not kept.
  Run("SET ROLE KORVA_USER IDENTIFIED BY SEGREDO123");
  ASSERT_EQ(log.size(), 1u);
  // The log keeps other statements as they were written; here the password alone is replaced and
  // the rest of the text stays.
  EXPECT_EQ(log[0].sql, "SET ROLE KORVA_USER IDENTIFIED BY ********");
}

TEST_F(OracleTest, StatementLogOfALongSessionStaysBoundedAndKeepsTheLatest) {
  // 25000 statements are well beyond the upper limit of 10000, so old entries have to be dropped
  // along the way. Each value is different, which makes it possible to tell which entries remain.
  for (int i = 0; i < 25000; ++i) Run("SELECT :N FROM DUAL", {db::Bind{"N", std::to_string(i)}});
  const auto& log = session->StatementLog();
  // The two limits leave room to drop old entries in groups: the log may fall below 10000, but at
  // least 7500 must remain after a run this long.
  EXPECT_LE(log.size(), 10000u);
  EXPECT_GE(log.size(), 7500u);
  EXPECT_EQ(log.back().binds[0].value.AsString(), "24999");
  // The entry before the last is checked as well, so the newest entries must be both present and
  // in order.
  EXPECT_EQ(log[log.size() - 2].binds[0].value.AsString(), "24998");
}

TEST_F(OracleTest, FailedStatementInTransactionRollsBackOnlyItself) {
  session->StartTransaction();
  EXPECT_TRUE(session->InTransaction());
  // The refused second start leaves the first transaction open; the statements below still run in
  // it.
  EXPECT_EQ(testkit::Raised<core::EDatabaseError>([&] { session->StartTransaction(); }),
            "A transaction is already active");
  Run("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL) VALUES (1)");
  EXPECT_NE(ErrorOf("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL) VALUES (1)"), "");
  // A failing block undoes its own first statement and nothing before it.
  EXPECT_NE(ErrorOf("BEGIN INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL) VALUES (2); "
                    "INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL) VALUES (1); END;"),
            "");
  // Row 1 came before the failures and stays. Row 2 was inserted by the block and went away when
  // the block's second INSERT failed.
  EXPECT_EQ(Count("KORVA_NFE.NOTA_FISCAL"), 1);
  session->Commit();
  EXPECT_FALSE(session->InTransaction());
  session->StartTransaction();
  Run("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL) VALUES (3)");
  // 'LONGA' has 5 characters and SERIE takes 3. The error does not end the transaction, so it is
  // the Rollback below that removes row 3.
  EXPECT_NE(ErrorOf("UPDATE KORVA_NFE.NOTA_FISCAL SET SERIE = 'LONGA'"), "");
  session->Rollback();
  EXPECT_EQ(Count("KORVA_NFE.NOTA_FISCAL"), 1);  // the committed row stays
  // DDL commits the open transaction first, as Oracle does.
  session->StartTransaction();
  Run("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL) VALUES (4)");
  Run("CREATE TABLE KORVA.DDL_NO_MEIO (X NUMBER)");
  // Nothing called Commit here: the CREATE TABLE closed the transaction and row 4 is already
  // permanent.
  EXPECT_FALSE(session->InTransaction());
  // With no transaction open, this call must neither throw nor undo anything.
  session->Rollback();
  // Rows 1 and 4; row 3 was rolled back.
  EXPECT_EQ(Count("KORVA_NFE.NOTA_FISCAL"), 2);
}

TEST_F(OracleTest, OutsideTransactionsEachStatementCommitsAndCommitStatementEndsOne) {
  // Only a second connection can tell committed rows from pending ones, so both sessions open the
  // same file. The process id in the name keeps parallel runs apart.
  auto path = std::filesystem::temp_directory_path() / ("nf_oracle_" + std::to_string(::getpid()) + ".db");
  std::filesystem::remove(path);
  {
    auto a = db::sqlite::OpenEmbedded({path.string(), "KORVA"});
    auto b = db::sqlite::OpenEmbedded({path.string(), "KORVA"});
    // The table is created after the second session was opened, and that session must find it all
    // the same.
    a->Execute("CREATE TABLE KORVA.T (N NUMBER(9))");
    a->Execute("INSERT INTO KORVA.T (N) VALUES (1)");
    EXPECT_EQ(b->Execute("SELECT COUNT(*) FROM KORVA.T").rows[0][0].AsInteger(), 1);
    a->StartTransaction();
    a->Execute("INSERT INTO KORVA.T (N) VALUES (2)");
    // The second session reads while the first has a pending insert: it is not blocked and still
    // sees the committed state, one row.
    EXPECT_EQ(b->Execute("SELECT COUNT(*) FROM KORVA.T").rows[0][0].AsInteger(), 1);
    // The transaction was begun through the method and is ended by SQL text. Both ways must act on
    // the same state, which InTransaction then confirms.
    a->Execute("COMMIT");
    EXPECT_FALSE(a->InTransaction());
    EXPECT_EQ(b->Execute("SELECT COUNT(*) FROM KORVA.T").rows[0][0].AsInteger(), 2);
  }
  std::filesystem::remove(path);
  std::filesystem::remove(path.string() + "-wal");
  std::filesystem::remove(path.string() + "-shm");
}

TEST_F(OracleTest, ForUpdateHoldsTheRowsAgainstAnotherSessionUntilCommit) {
  auto path = std::filesystem::temp_directory_path() / ("nf_oracle_lock_" + std::to_string(::getpid()) + ".db");
  std::filesystem::remove(path);
  {
    auto a = db::sqlite::OpenEmbedded({path.string(), "KORVA"});
    auto b = db::sqlite::OpenEmbedded({path.string(), "KORVA"});
    a->Execute("CREATE TABLE KORVA.T (N NUMBER(9))");
    a->Execute("INSERT INTO KORVA.T (N) VALUES (1)");
    a->StartTransaction();
    // FOR UPDATE still returns its rows like a plain SELECT, besides taking them for this
    // transaction.
    EXPECT_EQ(a->Execute("SELECT N FROM KORVA.T WHERE N = 1 FOR UPDATE NOWAIT").rows.size(), 1u);
    // This transaction stays open through both refusals below and is the one that takes the rows
    // once they are free, so a lock error must not end it.
    b->StartTransaction();
    // Reading stays free; taking the rows is refused at once.
    EXPECT_EQ(b->Execute("SELECT COUNT(*) FROM KORVA.T").rows[0][0].AsInteger(), 1);
    try {
      b->Execute("SELECT N FROM KORVA.T FOR UPDATE NOWAIT");
      ADD_FAILURE() << "no error";
    } catch (const db::EOracleError& e) {
      EXPECT_EQ(e.Message(), "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired");
    }
    // WAIT 0 does not wait either, but Oracle reports it as an expired wait, with another code
    // than NOWAIT.
    try {
      b->Execute("SELECT N FROM KORVA.T FOR UPDATE WAIT 0");
      ADD_FAILURE() << "no error";
    } catch (const db::EOracleError& e) {
      EXPECT_EQ(e.Message(), "ORA-30006: resource busy; acquire with WAIT timeout expired");
    }
    // The commit releases the rows, and the same request then succeeds in the other session.
    a->Commit();
    EXPECT_EQ(b->Execute("SELECT N FROM KORVA.T FOR UPDATE OF N NOWAIT").rows.size(), 1u);
    b->Execute("UPDATE KORVA.T SET N = 2");
    b->Commit();
    // The first session reads the new value once the second has committed.
    EXPECT_EQ(a->Execute("SELECT N FROM KORVA.T").rows[0][0].AsInteger(), 2);
  }
  std::filesystem::remove(path);
  std::filesystem::remove(path.string() + "-wal");
  std::filesystem::remove(path.string() + "-shm");
}

TEST_F(OracleTest, SessionSetUpBlocksCallHostProcedures) {
  // Two spellings of one call: both must reach the same host procedure, so its counter for this
  // session ends at 2.
  Run("BEGIN KORVA.SET_NLS_PARAMETERS; END;");
  Run("begin korva.set_nls_parameters; end;");
  auto& objects = db::HostObjects::Instance();
  EXPECT_EQ(objects.SessionVariable(*session, host::emulation::kNlsCalls).AsInteger(), 2);
  // Before anything is set, the package function gives NULL and not zero.
  EXPECT_TRUE(Scalar("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual").IsNull());
  // The bind is a double with a lower-case name; the value must come back as the whole number 3.
  Run("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;", {db::Bind{"empresa", 3.0}});
  auto r = Run("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual");
  EXPECT_EQ(r.columns[0].name, "EMPRESA");
  EXPECT_EQ(r.rows[0][0].AsInteger(), 3);
  // Package state belongs to the session.
  auto other = db::sqlite::OpenEmbedded({":memory:", "KORVA"});
  // A second session sees NULL although the first has just stored 3.
  EXPECT_TRUE(other->Execute("select KORVA.PKG_KORVA.Get_Empresa from dual").rows[0][0].IsNull());
  // A host function can stand inside a built-in one, in whatever case its name is written.
  EXPECT_EQ(Scalar("SELECT NVL(korva.pkg_korva.get_NO_INSERT,0) NO_INSERT FROM DUAL").AsInteger(), 0);
  EXPECT_EQ(ErrorOf("BEGIN KORVA.NAO_EXISTE(1); END;"),
            "ORA-06550: PLS-00201: identifier 'KORVA.NAO_EXISTE' must be declared");
}

TEST_F(OracleTest, HostFunctionsInExpressionsAndOutBinds) {
  // The ORA-20001 prefix and the ORA-06512 line are cut off, which leaves only the message meant
  // for the user. The placeholder :1 is matched by a bind named "1".
  EXPECT_EQ(Scalar("select korva.pkg_erro.mensagem_erro(:1) mensagem from dual",
                   {db::Bind{"1", "ORA-20001: Nota já autorizada\nORA-06512: at line 3"}})
                .AsString(),
            "Nota já autorizada");
  // A text without an ORA code comes back unchanged.
  EXPECT_EQ(Scalar("select korva.pkg_erro.MENSAGEM_PKG(:mensagem) mensagem from dual", {db::Bind{"mensagem", "Falha"}})
                .AsString(),
            "Falha");
  auto& objects = db::HostObjects::Instance();
  // The registry is shared and these tests never unregister what they add, so their objects carry
  // a prefix of their own, KORVA_TESTE. Arguments arrive by position, and writing to one is how a
  // procedure returns a value.
  objects.RegisterProcedure("KORVA_TESTE.PKG.DOBRA", [](db::HostCall& call) {
    call.args[1] = call.args[0].AsInteger() * 2;
  });
  // The vector has a name because the result is written back into it. The second bind must be
  // marked as output before the call; 21 goes in and 42 comes out.
  std::vector<db::Bind> binds{db::Bind{"ENTRADA", 21}, db::Bind{"SAIDA", core::Variant::Null()}};
  binds[1].direction = db::TParamType::ptOutput;
  session->Execute("BEGIN KORVA_TESTE.PKG.DOBRA(:ENTRADA, :SAIDA); END;", binds);
  EXPECT_EQ(binds[1].value.AsInteger(), 42);
  EXPECT_EQ(binds[0].value.AsInteger(), 21);
  // A host object that fails fails the statement with its message.
  objects.RegisterFunction("KORVA_TESTE.PKG.FALHA", [](db::HostCall&) -> core::Variant {
    throw db::EOracleError(20001, "ORA-20001: falhou");
  });
  try {
    Run("SELECT KORVA_TESTE.PKG.FALHA(1) FROM DUAL");
    ADD_FAILURE();
  } catch (const db::EOracleError& e) {
    // Code and text arrive as the host function threw them, with nothing wrapped around them.
    EXPECT_EQ(e.Code(), 20001);
    EXPECT_EQ(e.Message(), "ORA-20001: falhou");
  }
}

TEST_F(OracleTest, HostProcedureRunsStatementsInTheCallersTransaction) {
  // The insert goes through the session handed over in the call. That places it in the caller's
  // transaction, so the Rollback below undoes the rows of both calls.
  db::HostObjects::Instance().RegisterProcedure("KORVA_TESTE.PKG.REGISTRA", [](db::HostCall& call) {
    std::vector<db::Bind> binds{db::Bind{"N", call.args[0]}};
    call.session.Execute("INSERT INTO KORVA.PARAMETERS (NAME) VALUES (:N)", binds);
  });
  session->StartTransaction();
  Run("BEGIN KORVA_TESTE.PKG.REGISTRA('x'); KORVA_TESTE.PKG.REGISTRA('y'); END;");
  EXPECT_EQ(Count("KORVA.PARAMETERS"), 2);
  session->Rollback();
  EXPECT_EQ(Count("KORVA.PARAMETERS"), 0);
}

TEST_F(OracleTest, RepeatedStatementIsTranslatedOnceAndStillSeesNewData) {
  const std::string sql = "SELECT COUNT(*) FROM KORVA.PARAMETERS WHERE NAME = :N";
  // The counters run for the whole life of the session, so only the difference from this point on
  // is compared.
  auto before = db::sqlite::CountersOf(*session);
  // Two statement texts run three times each. Each must be translated and prepared once, giving 2
  // and not 6, while the counts 1, 2, 3 show that only the translation is reused, not the result.
  for (int i = 0; i < 3; ++i) {
    Run("INSERT INTO KORVA.PARAMETERS (NAME) VALUES (:N)", {db::Bind{"N", "p"}});
    EXPECT_EQ(Scalar(sql, {db::Bind{"N", "p"}}).AsInteger(), i + 1);
  }
  auto after = db::sqlite::CountersOf(*session);
  EXPECT_EQ(after.translations - before.translations, 2);
  EXPECT_EQ(after.prepares - before.prepares, 2);
  // After DDL the cached translation of a changed table is redone.
  Run("ALTER TABLE KORVA.PARAMETERS ADD (DESCRICAO VARCHAR2(10))");
  auto r = Run("SELECT * FROM KORVA.PARAMETERS");
  ASSERT_EQ(r.columns.size(), 2u);
  EXPECT_EQ(r.columns[1].name, "DESCRICAO");
  // The size is the declared length, VARCHAR2(10).
  EXPECT_EQ(r.columns[1].size, 10);
}

// Derives from the plain test class and not from OracleTest, so each test opens its own empty
// database and nothing is loaded beforehand.
class SchemaLoaderTest : public ::testing::Test {};

TEST_F(SchemaLoaderTest, LoadsSchemaFilesThroughTheDialect) {
  auto dir = std::filesystem::temp_directory_path() / ("nf_schema_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    // The streams live in this inner block so that both files are flushed and closed before the
    // loader reads them.
    std::ofstream f(dir / "KORVA_TST.sql");
    // Semicolons inside a line comment, a block comment and a quoted default must not end a
    // statement. Only those outside them separate the statements of the file.
    f << "-- a test schema; with a semicolon in a comment\n"
         "CREATE TABLE KORVA_TST.A (ID NUMBER(9) PRIMARY KEY, TXT VARCHAR2(20) DEFAULT 'a;b' NOT NULL,\n"
         "  CONSTRAINT CK_A CHECK (ID > 0));\n"
         "/* block ; comment */\n"
         "CREATE SEQUENCE KORVA_TST.SQ_A START WITH 5;\n"
         "CREATE UNIQUE INDEX KORVA_TST.UX_A ON KORVA_TST.A (TXT);\n"
         "CREATE OR REPLACE VIEW KORVA_TST.V_A AS SELECT ID, TXT || '!' T FROM KORVA_TST.A;\n";
    std::ofstream g(dir / "KORVA_BAD.sql");
    // The first statement is valid and the second names an unknown type, so the error must point
    // to statement 2.
    g << "CREATE TABLE KORVA_BAD.X (ID NUMBER);\nCREATE TABLE KORVA_BAD.Y (ID TIPO_NENHUM);\n";
  }
  // The directory has to be set before the loader runs. The setting belongs to the whole process,
  // which is why the test clears it at the end.
  setenv("NF_SCHEMA_DIR", dir.c_str(), 1);
  auto s = db::sqlite::OpenEmbedded({":memory:", "KORVA"});
  // A schema name selects the file of that name with ".sql" added, so KORVA_BAD is not touched
  // yet.
  host::LoadSchemas(*s, {"KORVA_TST"});
  // TXT is left out and takes its default 'a;b'; the view then adds '!', giving "a;b!". ID is 5,
  // the sequence's start.
  s->Execute("INSERT INTO KORVA_TST.A (ID) VALUES (KORVA_TST.SQ_A.NEXTVAL)");
  auto r = s->Execute("SELECT ID, T FROM KORVA_TST.V_A");
  EXPECT_EQ(r.rows[0][0].AsInteger(), 5);
  EXPECT_EQ(r.rows[0][1].AsString(), "a;b!");
  try {
    // A zero ID checks that the constraint written in the file is in force, under its own name.
    s->Execute("INSERT INTO KORVA_TST.A (ID) VALUES (0)");
    ADD_FAILURE() << "no error";
  } catch (const db::EOracleError& e) {
    EXPECT_EQ(e.Message(), "ORA-02290: check constraint (KORVA_TST.CK_A) violated");
  }
  // A view's computed date column stays a date.
  s->Execute("CREATE OR REPLACE VIEW KORVA_TST.V_D (ID, VENCE) AS SELECT ID, SYSDATE + 30 FROM KORVA_TST.A");
  auto d = s->Execute("SELECT * FROM KORVA_TST.V_D");
  EXPECT_EQ(d.columns[1].name, "VENCE");
  // The column has no declared type, only the expression SYSDATE + 30. Both the column type and
  // the value itself must say date.
  EXPECT_EQ(d.columns[1].type, db::TFieldType::ftDateTime);
  EXPECT_EQ(d.rows[0][1].VarType(), core::varDate);
  try {
    // A failure while loading puts the file name and the position of the statement before the
    // Oracle text, so that it can be found in a long file.
    host::LoadSchemas(*s, {"KORVA_BAD"});
    ADD_FAILURE();
  } catch (const db::EOracleError& e) {
    EXPECT_EQ(e.Message(), "KORVA_BAD.sql, statement 2: ORA-00902: invalid datatype");
  }
  // A missing file is caught as the general database error, since no Oracle statement is involved.
  // The message gives the full path that was tried.
  try {
    host::LoadSchemas(*s, {"KORVA_NADA"});
    ADD_FAILURE();
  } catch (const core::EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Schema file not found: " + (dir / "KORVA_NADA.sql").string());
  }
  // Without this, a later load in the same process would look in the directory that is deleted
  // next.
  unsetenv("NF_SCHEMA_DIR");
  std::filesystem::remove_all(dir);
}

TEST_F(SchemaLoaderTest, EveryHostSchemaFileLoads) {
  auto s = db::sqlite::OpenEmbedded({":memory:", "KORVA"});
  host::RegisterHostObjects();
  // The empty list names no schema, yet tables of two schemas are expected afterwards: it stands
  // for the whole set.
  host::LoadSchemas(*s, {});
  // A count of 0 shows that the table exists and is empty. A missing table would throw and fail
  // the test.
  EXPECT_EQ(s->Execute("SELECT COUNT(*) FROM KORVA.CONFIG_KORVA").rows[0][0].AsInteger(), 0);
  EXPECT_EQ(s->Execute("SELECT COUNT(*) FROM KORVA_FIS.EMPRESA").rows[0][0].AsInteger(), 0);
}
