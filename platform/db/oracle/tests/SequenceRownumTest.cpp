// Sequences within one row, and ROWNUM, on the embedded database: NEXTVAL
// taken once per row however often a statement names it, CURRVAL of the
// same row, the places Oracle refuses a sequence; ROWNUM counted before
// grouping, ordering and DISTINCT, in every comparison form.
#include "OracleTestSupport.h"

using namespace oratest;

namespace {

// Gives each test a sequence that starts at 10 and a table with N = 1, 2, 3 whose A and B are
// NULL. The expected texts below count on these numbers, so a change here shifts them all.
class SequenceTest : public OracleTest {
protected:
  void SetUp() override {
    OracleTest::SetUp();
    Run("CREATE SEQUENCE KORVA.SQ_T START WITH 10");
    Run("CREATE TABLE KORVA.T (N NUMBER(9), A NUMBER(9), B NUMBER(9))");
    for (int n = 1; n <= 3; ++n) Run("INSERT INTO KORVA.T (N) VALUES (:N)", {db::Bind{"N", n}});
  }
  // The rows of a query as "a/b" texts joined by spaces.
  std::string Rows(const std::string& sql) {
    // A NULL is written as "-" and a query without rows gives an empty text. Two rows (1, NULL)
    // and (2, 'dois') become "1/- 2/dois".
    auto r = Run(sql);
    std::string out;
    for (const auto& row : r.rows) {
      std::string one;
      for (const auto& v : row) one += (one.empty() ? "" : "/") + (v.IsNull() ? "-" : v.AsString());
      out += (out.empty() ? "" : " ") + one;
    }
    return out;
  }
};

}  // namespace

TEST_F(SequenceTest, NextvalIsTakenOncePerRowAndCurrvalGivesThatRowsValue) {
  // Three mentions in one row draw one value. The expectations of this test form a chain: each
  // statement goes on from the last value drawn, so their order matters.
  EXPECT_EQ(Rows("SELECT KORVA.SQ_T.NEXTVAL, KORVA.SQ_T.NEXTVAL, KORVA.SQ_T.CURRVAL FROM DUAL"), "10/10/10");
  // CURRVAL before NEXTVAL in the row: the row's new value all the same.
  EXPECT_EQ(Rows("SELECT KORVA.SQ_T.CURRVAL, KORVA.SQ_T.NEXTVAL FROM DUAL"), "11/11");
  // Three rows draw three values, 12 to 14, and CURRVAL follows row by row instead of staying at
  // the statement's first or last value.
  EXPECT_EQ(Rows("SELECT N, KORVA.SQ_T.NEXTVAL, KORVA.SQ_T.CURRVAL FROM KORVA.T"), "1/12/12 2/13/13 3/14/14");
  // An UPDATE draws one value for each row it changes: 15, 16 and 17.
  Run("UPDATE KORVA.T SET A = KORVA.SQ_T.NEXTVAL, B = KORVA.SQ_T.CURRVAL");
  EXPECT_EQ(Rows("SELECT N, A, B FROM KORVA.T ORDER BY N"), "1/15/15 2/16/16 3/17/17");
  Run("INSERT INTO KORVA.T (N, A, B) VALUES (KORVA.SQ_T.NEXTVAL, KORVA.SQ_T.NEXTVAL, KORVA.SQ_T.CURRVAL)");
  // The source has two rows, N = 1 and N = 2, so 19 and 20 are drawn. B receives the source N,
  // which ties each value to its row.
  Run("INSERT INTO KORVA.T (N, A, B) SELECT KORVA.SQ_T.NEXTVAL, KORVA.SQ_T.CURRVAL, N FROM KORVA.T WHERE N < 3");
  EXPECT_EQ(Rows("SELECT N, A, B FROM KORVA.T WHERE N > 3 ORDER BY N"), "18/18/18 19/19/1 20/20/2");
  // The same statement run again goes on from where the sequence is.
  EXPECT_EQ(Rows("SELECT KORVA.SQ_T.NEXTVAL, KORVA.SQ_T.NEXTVAL, KORVA.SQ_T.CURRVAL FROM DUAL"), "21/21/21");
  // CURRVAL alone does not advance the sequence.
  EXPECT_EQ(Rows("SELECT KORVA.SQ_T.CURRVAL FROM DUAL"), "21");
}

TEST_F(SequenceTest, SequenceWhereOracleRefusesItIsRefused) {
  // No NEXTVAL has run in this session yet. The DELETE that uses CURRVAL must still report the
  // forbidden place, not an undefined current value (ORA-08002).
  const char* sqls[] = {
      "SELECT KORVA.SQ_T.NEXTVAL FROM KORVA.T ORDER BY N",
      "SELECT DISTINCT KORVA.SQ_T.NEXTVAL FROM KORVA.T",
      "SELECT N, KORVA.SQ_T.NEXTVAL FROM KORVA.T GROUP BY N",
      "SELECT KORVA.SQ_T.NEXTVAL FROM DUAL UNION ALL SELECT 1 FROM DUAL",
      "SELECT N FROM KORVA.T WHERE N = KORVA.SQ_T.NEXTVAL",
      "SELECT (SELECT KORVA.SQ_T.NEXTVAL FROM DUAL) FROM DUAL",
      "SELECT * FROM (SELECT KORVA.SQ_T.NEXTVAL FROM DUAL)",
      "DELETE FROM KORVA.T WHERE N = KORVA.SQ_T.CURRVAL",
      "UPDATE KORVA.T SET A = (SELECT KORVA.SQ_T.NEXTVAL FROM DUAL)",
      "CREATE VIEW KORVA.V_SQ AS SELECT KORVA.SQ_T.NEXTVAL N FROM DUAL",
  };
  for (const char* sql : sqls) EXPECT_EQ(ErrorOf(sql), "ORA-02287: sequence number not allowed here") << sql;
  // Nothing was taken from the sequence.
  EXPECT_EQ(Scalar("SELECT KORVA.SQ_T.NEXTVAL FROM DUAL").AsInteger(), 10);
}

namespace {

// Extends the table to five rows: N = 1, 2, 3 have A = 2, N = 4, 5 have A = 1, and B is NULL
// throughout. The groups expected below rest on this split.
class RownumTest : public SequenceTest {
protected:
  void SetUp() override {
    SequenceTest::SetUp();
    Run("INSERT INTO KORVA.T (N, A) VALUES (4, 1)");
    Run("INSERT INTO KORVA.T (N, A) VALUES (5, 1)");
    Run("UPDATE KORVA.T SET A = 2 WHERE N < 4");
  }
};

}  // namespace

TEST_F(RownumTest, RownumConditionsKeepTheRowsOracleKeeps) {
  // ROWNUM is given to a row when it passes, so a condition no first row can
  // pass keeps nothing.
  const struct {
    const char* where;
    const char* rows;
  } cases[] = {
      {"ROWNUM = 1", "1"},
      {"ROWNUM = 2", ""},
      {"ROWNUM = 0", ""},
      {"ROWNUM <= 2", "1 2"},
      {"ROWNUM < 3", "1 2"},
      {"ROWNUM <= 2.5", "1 2"},
      {"ROWNUM < 2.5", "1 2"},
      {"ROWNUM <= -1", ""},
      {"ROWNUM > 1", ""},
      {"ROWNUM > 0", "1 2 3 4 5"},
      {"ROWNUM >= 1", "1 2 3 4 5"},
      {"ROWNUM >= 2", ""},
      {"ROWNUM <> 3", "1 2"},
      {"ROWNUM != 1", ""},
      {"3 > ROWNUM", "1 2"},
      {"1 = ROWNUM", "1"},
      {"ROWNUM BETWEEN 1 AND 2", "1 2"},
      {"ROWNUM BETWEEN 2 AND 3", ""},
      {"N > 1 AND ROWNUM <= 2", "2 3"},
      {"ROWNUM <= 4 AND ROWNUM < 3", "1 2"},
      {"ROWNUM <= '2'", "1 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(Rows(std::string("SELECT N FROM KORVA.T WHERE ") + c.where), c.rows) << c.where;
  // A comparison with NULL is never true, so a NULL limit keeps no row; it does not mean "no
  // limit".
  EXPECT_EQ(Run("SELECT N FROM KORVA.T WHERE ROWNUM <= :M", {db::Bind{"M", core::Variant::Null()}}).rows.size(), 0u);
  EXPECT_EQ(Run("SELECT N FROM KORVA.T WHERE ROWNUM <= :M", {db::Bind{"M", 4}}).rows.size(), 4u);
}

TEST_F(RownumTest, RownumCountsRowsBeforeGroupingOrderingAndDistinct) {
  // The first four rows have A = 2, 2, 2, 1, hence the groups "1/1 2/3". "2 1" shows that the
  // limit picks the rows before the descending sort, which would otherwise give "5 4". Each UNION
  // ALL branch counts its own rows. In the last case both rows share A = 2, so the subquery gives
  // 3 for each and N breaks the tie.
  const struct {
    const char* sql;
    const char* rows;
  } cases[] = {
      {"SELECT COUNT(*) FROM KORVA.T WHERE ROWNUM = 1", "1"},
      {"SELECT COUNT(*) FROM KORVA.T WHERE ROWNUM <= 3", "3"},
      {"SELECT MAX(N) FROM KORVA.T WHERE ROWNUM <= 2", "2"},
      {"SELECT N FROM KORVA.T WHERE ROWNUM <= 2 ORDER BY N DESC", "2 1"},
      {"SELECT ROWNUM, N FROM KORVA.T WHERE ROWNUM <= 3 ORDER BY N DESC", "3/3 2/2 1/1"},
      {"SELECT DISTINCT A FROM KORVA.T WHERE ROWNUM <= 3", "2"},
      {"SELECT A, COUNT(*) FROM KORVA.T WHERE ROWNUM <= 4 GROUP BY A ORDER BY A", "1/1 2/3"},
      {"SELECT A, COUNT(*) C FROM KORVA.T T WHERE ROWNUM <= 4 GROUP BY A HAVING COUNT(*) > 1", "2/3"},
      {"SELECT T.* FROM KORVA.T T WHERE N >= 2 AND ROWNUM <= 2 ORDER BY N DESC", "3/2/- 2/2/-"},
      {"SELECT N, ROW_NUMBER() OVER (ORDER BY N DESC) R FROM KORVA.T WHERE ROWNUM <= 2 ORDER BY N", "1/2 2/1"},
      {"SELECT N FROM KORVA.T WHERE ROWNUM = 1 UNION ALL SELECT N FROM KORVA.T WHERE ROWNUM <= 2", "1 1 2"},
      {"SELECT N FROM KORVA.T T WHERE ROWNUM <= 2 AND EXISTS (SELECT 1 FROM KORVA.T U WHERE U.N = T.N + 1) "
       "ORDER BY (SELECT MAX(U.N) FROM KORVA.T U WHERE U.A = T.A) DESC, N",
       "1 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(Rows(c.sql), c.rows) << c.sql;
}

TEST_F(RownumTest, RownumBesideAnOuterJoin) {
  Run("CREATE TABLE KORVA.U (N NUMBER(9), NOME VARCHAR2(10))");
  // Only N = 2 has a partner, so the other rows of T come out of the join with a NULL NOME.
  Run("INSERT INTO KORVA.U VALUES (2, 'dois')");
  EXPECT_EQ(Rows("SELECT T.N, U.NOME FROM KORVA.T T, KORVA.U U WHERE U.N(+) = T.N AND ROWNUM <= 2"), "1/- 2/dois");
  // Three joined rows are kept, but COUNT of a column skips NULL, so only 'dois' counts. The
  // ROWNUM condition stands first here: its place among the AND terms makes no difference.
  EXPECT_EQ(Rows("SELECT COUNT(U.NOME) FROM KORVA.T T, KORVA.U U WHERE ROWNUM <= 3 AND U.N(+) = T.N"), "1");
}

TEST_F(RownumTest, RownumWhereItCannotBeCountedIsNamed) {
  // These forms must end in an error that names the construct, never in a guessed set of rows.
  const char* prefix = "Oracle construct not supported by the embedded database: ";
  EXPECT_EQ(ErrorOf("SELECT N FROM KORVA.T WHERE ROWNUM <= 2 OR N = 5"),
            std::string(prefix) + "ROWNUM inside an OR condition");
  EXPECT_EQ(ErrorOf("SELECT N FROM KORVA.T WHERE NOT ROWNUM > 2"), std::string(prefix) + "ROWNUM in this position");
  EXPECT_EQ(ErrorOf("UPDATE KORVA.T SET A = ROWNUM"), std::string(prefix) + "ROWNUM in this position");
}
