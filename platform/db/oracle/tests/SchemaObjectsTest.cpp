// Schema objects as Oracle defines them, on the embedded database: CHECK
// constraints, defaults in the column's type, sequence bounds, global
// temporary tables (rows private to the session, kept for the session or
// the transaction), and the constraints it refuses.
#include "OracleTestSupport.h"

#include <filesystem>

using namespace oratest;

TEST_F(OracleTest, CheckConstraintsAndDefaultsHoldAsInOracle) {
  // Both CHECK forms are covered: CK_ID is written on its column, CK_SITUACAO at table level. Each
  // is named because the errors below must report that name. The VALOR default has three decimals
  // on purpose, one more than NUMBER(9,2) holds.
  Run("CREATE TABLE KORVA.CK (ID NUMBER(9) CONSTRAINT CK_ID CHECK (ID > 0), "
      "SITUACAO VARCHAR2(1) DEFAULT 'D' NOT NULL, VALOR NUMBER(9,2) DEFAULT 1.239, "
      "CONSTRAINT CK_SITUACAO CHECK (SITUACAO IN ('D', 'A')))");
  // Only ID is given, so this row takes both defaults.
  Run("INSERT INTO KORVA.CK (ID) VALUES (1)");
  Run("INSERT INTO KORVA.CK (ID, SITUACAO) VALUES (NULL, 'A')");  // a NULL passes a CHECK
  auto r = Run("SELECT SITUACAO, VALOR FROM KORVA.CK WHERE ID = 1");
  EXPECT_EQ(r.rows[0][0].AsString(), "D");
  // The default goes through the column's type like an inserted value: 1.239 at scale 2 is stored
  // as 1.24.
  EXPECT_DOUBLE_EQ(r.rows[0][1].AsFloat(), 1.24);
  EXPECT_EQ(ErrorOf("INSERT INTO KORVA.CK (ID) VALUES (0)"), "ORA-02290: check constraint (KORVA.CK_ID) violated");
  EXPECT_EQ(ErrorOf("UPDATE KORVA.CK SET SITUACAO = 'X'"), "ORA-02290: check constraint (KORVA.CK_SITUACAO) violated");
  // Two inserts were accepted. The refused one with ID 0 must leave no row behind.
  EXPECT_EQ(Count("KORVA.CK"), 2);
  // The column form (REFERENCES) and the table form (FOREIGN KEY) must be refused with the same
  // text. Neither may create KORVA.FK, whose name is used twice.
  const char* refused = "Oracle construct not supported by the embedded database: FOREIGN KEY constraint";
  EXPECT_EQ(ErrorOf("CREATE TABLE KORVA.FK (ID NUMBER(9) REFERENCES KORVA.CK (ID))"), refused);
  EXPECT_EQ(ErrorOf("CREATE TABLE KORVA.FK (ID NUMBER(9), CONSTRAINT FK_ID FOREIGN KEY (ID) REFERENCES KORVA.CK (ID))"),
            refused);
}

TEST_F(OracleTest, SequencesKeepTheirBounds) {
  // With no START WITH, an ascending sequence begins at 1, so MAXVALUE 2 leaves exactly two
  // values.
  Run("CREATE SEQUENCE KORVA.SQ_ATE2 MAXVALUE 2");
  EXPECT_EQ(Scalar("SELECT KORVA.SQ_ATE2.NEXTVAL FROM DUAL").AsInteger(), 1);
  EXPECT_EQ(Scalar("SELECT KORVA.SQ_ATE2.NEXTVAL FROM DUAL").AsInteger(), 2);
  EXPECT_EQ(ErrorOf("SELECT KORVA.SQ_ATE2.NEXTVAL FROM DUAL"),
            "ORA-08004: sequence SQ_ATE2.NEXTVAL exceeds MAXVALUE and cannot be instantiated");
  // The refused NEXTVAL does not disturb the session's current value, which is still the last one
  // given.
  EXPECT_EQ(Scalar("SELECT KORVA.SQ_ATE2.CURRVAL FROM DUAL").AsInteger(), 2);
  // A descending sequence begins at -1 by default. Steps of -5 give -1, -6 and -11; the next would
  // be -16, below -12, so the fourth call fails.
  Run("CREATE SEQUENCE KORVA.SQ_DESCE INCREMENT BY -5 MINVALUE -12");
  EXPECT_EQ(Scalar("SELECT KORVA.SQ_DESCE.NEXTVAL FROM DUAL").AsInteger(), -1);
  EXPECT_EQ(Scalar("SELECT KORVA.SQ_DESCE.NEXTVAL FROM DUAL").AsInteger(), -6);
  EXPECT_EQ(Scalar("SELECT KORVA.SQ_DESCE.NEXTVAL FROM DUAL").AsInteger(), -11);
  EXPECT_EQ(ErrorOf("SELECT KORVA.SQ_DESCE.NEXTVAL FROM DUAL"),
            "ORA-08004: sequence SQ_DESCE.NEXTVAL goes below MINVALUE and cannot be instantiated");
  // Each definition breaks one rule, and all share the name SQ_X because none may be created.
  // Equal bounds (5 and 5) are refused too: MINVALUE must be strictly less.
  const struct {
    const char* sql;
    const char* message;
  } cases[] = {
      {"CREATE SEQUENCE KORVA.SQ_X INCREMENT BY 0", "ORA-04002: INCREMENT must be a non-zero integer"},
      {"CREATE SEQUENCE KORVA.SQ_X MINVALUE 5 MAXVALUE 5", "ORA-04004: MINVALUE must be less than MAXVALUE"},
      {"CREATE SEQUENCE KORVA.SQ_X START WITH 1 MINVALUE 2", "ORA-04006: START WITH cannot be less than MINVALUE"},
      {"CREATE SEQUENCE KORVA.SQ_X START WITH 9 MAXVALUE 8", "ORA-04008: START WITH cannot be more than MAXVALUE"},
      {"CREATE SEQUENCE KORVA.SQ_X CYCLE", "Oracle construct not supported by the embedded database: CYCLE sequence"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.sql), c.message) << c.sql;
}

TEST_F(OracleTest, GlobalTemporaryTablesKeepEachSessionsRowsApart) {
  // Two sessions must share one database, so it is a file and not ":memory:". The process id keeps
  // parallel test runs apart.
  auto path = std::filesystem::temp_directory_path() / ("nf_oracle_gtt_" + std::to_string(::getpid()) + ".db");
  std::filesystem::remove(path);
  {
    auto a = db::sqlite::OpenEmbedded({path.string(), "KORVA"});
    // Takes the session as a parameter, so that the same count can be asked of either side.
    auto count = [&](db::Connection& s, const char* table) {
      return s.Execute(std::string("SELECT COUNT(*) FROM ") + table).rows[0][0].AsInteger();
    };
    a->Execute("CREATE GLOBAL TEMPORARY TABLE KORVA.GT_SESSAO (N NUMBER(9)) ON COMMIT PRESERVE ROWS");
    a->Execute("CREATE INDEX KORVA.IX_GT_SESSAO ON KORVA.GT_SESSAO (N)");
    a->Execute("CREATE GLOBAL TEMPORARY TABLE KORVA.GT_TRANSACAO (N NUMBER(9))");
    // Opened after the tables and the index exist: the second session finds their definitions but
    // must see none of the first one's rows.
    auto b = db::sqlite::OpenEmbedded({path.string(), "KORVA"});
    a->Execute("INSERT INTO KORVA.GT_SESSAO (N) VALUES (1)");
    b->Execute("INSERT INTO KORVA.GT_SESSAO (N) VALUES (2)");
    b->Execute("INSERT INTO KORVA.GT_SESSAO (N) VALUES (3)");
    EXPECT_EQ(count(*a, "KORVA.GT_SESSAO"), 1);
    EXPECT_EQ(count(*b, "KORVA.GT_SESSAO"), 2);
    // Looks a row up by the indexed column in the session that did not create the index.
    EXPECT_EQ(b->Execute("SELECT N FROM KORVA.GT_SESSAO WHERE N = 3").rows.size(), 1u);
    // ON COMMIT DELETE ROWS (the default): the rows last as long as the
    // transaction; outside one, as long as the statement.
    a->StartTransaction();
    a->Execute("INSERT INTO KORVA.GT_TRANSACAO (N) VALUES (1)");
    EXPECT_EQ(count(*a, "KORVA.GT_TRANSACAO"), 1);
    a->Commit();
    EXPECT_EQ(count(*a, "KORVA.GT_TRANSACAO"), 0);
    // No transaction is open here, so the row is already gone when the next statement counts.
    a->Execute("INSERT INTO KORVA.GT_TRANSACAO (N) VALUES (1)");
    EXPECT_EQ(count(*a, "KORVA.GT_TRANSACAO"), 0);
    // The commit above emptied only the other table; ON COMMIT PRESERVE ROWS keeps this one's row.
    EXPECT_EQ(count(*a, "KORVA.GT_SESSAO"), 1);
    // ErrorOf is given no session, so errors of this one are caught by hand. ADD_FAILURE marks the
    // test failed if nothing is thrown.
    try {
      a->Execute("ALTER TABLE KORVA.GT_SESSAO ADD (M NUMBER)");
      ADD_FAILURE() << "no error";
    } catch (const db::EOracleError& e) {
      EXPECT_EQ(e.Message(),
                "Oracle construct not supported by the embedded database: ALTER TABLE of a global temporary table");
    }
    a->Execute("DROP TABLE KORVA.GT_TRANSACAO");
    try {
      a->Execute("SELECT COUNT(*) FROM KORVA.GT_TRANSACAO");
      ADD_FAILURE() << "no error";
    } catch (const db::EOracleError& e) {
      EXPECT_EQ(e.Message(), "ORA-00942: table or view does not exist");
    }
  }
  // The sessions went out of scope with the block above, so the file is closed before it is
  // removed. The "-wal" and "-shm" files are SQLite's write-ahead log companions; removing one
  // that does not exist is no error.
  std::filesystem::remove(path);
  std::filesystem::remove(path.string() + "-wal");
  std::filesystem::remove(path.string() + "-shm");
}
