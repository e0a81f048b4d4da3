// A statement run again and again reuses its translation and its prepared
// statements: each run must still take its own binds, however the caller
// orders and spells them, write its own values, keep its own log entry, and
// a block's savepoints must undo each failed run alone.
#include "OracleTestSupport.h"

#include "platform/db/sqlite/EmbeddedDatabase.h"

using namespace oratest;

namespace {

TEST_F(OracleTest, EachRunTakesItsOwnBindsHoweverTheCallerOrdersAndSpellsThem) {
  Run("CREATE TABLE KORVA.CORTE (NOME VARCHAR2(20), TEXTO VARCHAR2(20), NUM NUMBER(9))");
  const std::string insert = "INSERT INTO KORVA.CORTE (NOME, TEXTO, NUM) VALUES (:NAME, :TEXTO, :NUM)";
  const int64_t before = db::sqlite::CountersOf(*session).translations;
  const struct {
    const char* name;
    std::vector<db::Bind> binds;
    const char* text;  // TEXTO read back ("" for NULL)
    const char* num;   // NUM read back
  } cases[] = {
      {"in order", {db::Bind{"NAME", "a"}, db::Bind{"TEXTO", "t1"}, db::Bind{"NUM", 1}}, "t1", "1"},
      {"reversed", {db::Bind{"NUM", 2}, db::Bind{"TEXTO", "t2"}, db::Bind{"NAME", "b"}}, "t2", "2"},
      {"colons and other cases", {db::Bind{":name", "c"}, db::Bind{":Texto", "t3"}, db::Bind{"num", 3}}, "t3", "3"},
      {"among others",
       {db::Bind{"OUTRO", "x"}, db::Bind{"NAME", "d"}, db::Bind{"NUM", 4}, db::Bind{"TEXTO", "t4"}},
       "t4",
       "4"},
      {"among the same others again",
       {db::Bind{"OUTRO", "y"}, db::Bind{"NAME", "d2"}, db::Bind{"NUM", 41}, db::Bind{"TEXTO", "t41"}},
       "t41",
       "41"},
      {"the others moved, of the same types",
       {db::Bind{"TEXTO", "t42"}, db::Bind{"NAME", "d3"}, db::Bind{"NUM", 42}, db::Bind{"OUTRO", "z"}},
       "t42",
       "42"},
      {"one never set", {db::Bind{"NAME", "e"}, db::Bind{"NUM", 5}}, "", "5"},
      {"one never set, among others", {db::Bind{"NAME", "e2"}, db::Bind{"NUM", 51}, db::Bind{"OUTRO", "x"}}, "", "51"},
      {"another in its place now the one set",
       {db::Bind{"NAME", "e3"}, db::Bind{"NUM", 52}, db::Bind{"TEXTO", "t52"}},
       "t52",
       "52"},
      {"a prefix of another",
       {db::Bind{"NAME", "f"}, db::Bind{"TEXT", "no"}, db::Bind{"TEXTO", "t6"}, db::Bind{"NUM", 6}},
       "t6",
       "6"},
      {"in order again", {db::Bind{"NAME", "g"}, db::Bind{"TEXTO", "t7"}, db::Bind{"NUM", 7}}, "t7", "7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Run(insert, c.binds);
    std::string name;
    for (const auto& b : c.binds)
      if (b.name == "NAME" || b.name == ":name") name = b.value.AsString();
    auto r = Run("SELECT TEXTO, TO_CHAR(NUM) FROM KORVA.CORTE WHERE NOME = :N", {db::Bind{"N", name}});
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].IsNull() ? "" : r.rows[0][0].AsString(), c.text);
    EXPECT_EQ(r.rows[0][1].AsString(), c.num);
  }
  // The INSERT with TEXTO and without it, and the SELECT.
  EXPECT_EQ(db::sqlite::CountersOf(*session).translations - before, 3);
}

// A statement run again on the caller's same binds, whose values change
// type between runs, compares as the types of each run say (a number
// against a VARCHAR2 column compares as numbers, a text as texts, an empty
// text is NULL), each combination translated once.
TEST_F(OracleTest, EachRunComparesAsItsBindsTypesSay) {
  Run("CREATE TABLE KORVA.CODIGO (COD VARCHAR2(5))");
  for (const char* cod : {"01", "1", "001"}) Run("INSERT INTO KORVA.CODIGO (COD) VALUES (:C)", {db::Bind{"C", cod}});
  const std::string query = "SELECT COUNT(*) FROM KORVA.CODIGO WHERE COD = :V";
  std::vector<db::Bind> binds{db::Bind{"V", 1}};
  const int64_t before = db::sqlite::CountersOf(*session).translations;
  const struct {
    const char* name;
    core::Variant value;
    int64_t count;
  } runs[] = {
      {"whole number", 1, 3},
      {"text", "1", 1},
      {"empty text", "", 0},
      {"64-bit whole number", int64_t{1}, 3},
      {"fractional type", 1.0, 3},
      {"another text", "01", 1},
      {"null", core::Variant::Null(), 0},
      {"whole number again", 1, 3},
  };
  for (const auto& r : runs) {
    binds[0].value = r.value;
    EXPECT_EQ(session->Execute(query, binds).rows[0][0].AsInt64(), r.count) << r.name;
  }
  // Whole number, text, NULL, number.
  EXPECT_EQ(db::sqlite::CountersOf(*session).translations - before, 4);
}

// A VARCHAR2(n) column holds n characters, whatever bytes they take; the
// check counts characters of a bound text as of a literal one.
TEST_F(OracleTest, TheLengthOfATextColumnCountsCharacters) {
  Run("CREATE TABLE KORVA.CORTE (NOME VARCHAR2(4))");
  const char* tooLarge = "ORA-12899: value too large for column \"KORVA\".\"CORTE\".\"NOME\" (actual: 5, maximum: 4)";
  const struct {
    const char* value;
    const char* error;
  } cases[] = {
      {"açõã", ""},        // 4 characters in 8 bytes
      {"abcd", ""},
      {"açõãé", tooLarge},  // 5 characters
      {"abcde", tooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ErrorOf("INSERT INTO KORVA.CORTE VALUES (:V)", {db::Bind{"V", std::string(c.value)}}), c.error);
    EXPECT_EQ(ErrorOf(std::string("INSERT INTO KORVA.CORTE VALUES ('") + c.value + "')"), c.error);
  }
  EXPECT_EQ(Count("KORVA.CORTE"), 4);
}

// The log keeps every run of a statement with the binds of that run, though
// the run found the statement's translation cached; a masked text stays
// masked on every run, and the entries read the same after the session drops
// its translations (DDL).
TEST_F(OracleTest, TheLogKeepsEachRunsBindsUnderTheStatementsText) {
  const std::string insert = "INSERT INTO KORVA.PARAMETERS (NAME) VALUES (:NAME)";
  std::vector<db::Bind> binds{db::Bind{"NAME", "um"}};
  session->Execute(insert, binds);
  binds[0].value = "dois";  // the caller's binds change after the run
  session->Execute(insert, binds);
  Run("SET ROLE KORVA_USER IDENTIFIED BY SEGREDO1");
  Run("SET ROLE KORVA_USER IDENTIFIED BY SEGREDO1");
  Run("CREATE TABLE KORVA.NOVA (X NUMBER)");
  Run(insert, {db::Bind{"NAME", "tres"}});
  const auto& log = session->StatementLog();
  const struct {
    const char* sql;
    const char* bind;  // the value of the first bind, "" for none
  } expected[] = {
      {"INSERT INTO KORVA.PARAMETERS (NAME) VALUES (:NAME)", "um"},
      {"INSERT INTO KORVA.PARAMETERS (NAME) VALUES (:NAME)", "dois"},
      {"SET ROLE KORVA_USER IDENTIFIED BY ********", ""},
      {"SET ROLE KORVA_USER IDENTIFIED BY ********", ""},
      {"CREATE TABLE KORVA.NOVA (X NUMBER)", ""},
      {"INSERT INTO KORVA.PARAMETERS (NAME) VALUES (:NAME)", "tres"},
  };
  ASSERT_EQ(log.size(), std::size(expected));
  for (size_t i = 0; i < log.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(log[i].sql, expected[i].sql);
    if (*expected[i].bind) {
      ASSERT_EQ(log[i].binds.size(), 1u);
      EXPECT_EQ(log[i].binds[0].value.AsString(), expected[i].bind);
    } else {
      EXPECT_TRUE(log[i].binds.empty());
    }
  }
}

// Each run of a block is undone alone when it fails, the earlier and later
// runs keeping their work, inside a transaction and outside one.
TEST_F(OracleTest, AFailingRunOfABlockUndoesOnlyItself) {
  const std::string block =
      "BEGIN INSERT INTO KORVA.PARAMETERS (NAME) VALUES (:N); "
      "IF :FALHA = 1 THEN RAISE_APPLICATION_ERROR(-20001, 'falhou'); END IF; END;";
  for (bool transaction : {false, true}) {
    SCOPED_TRACE(transaction ? "in a transaction" : "outside a transaction");
    Run("DELETE FROM KORVA.PARAMETERS");
    if (transaction) session->StartTransaction();
    const struct {
      const char* name;
      int fails;
    } runs[] = {{"a", 0}, {"b", 1}, {"c", 0}, {"d", 1}, {"e", 1}, {"f", 0}};
    for (const auto& r : runs) {
      std::string error = ErrorOf(block, {db::Bind{"N", r.name}, db::Bind{"FALHA", r.fails}});
      EXPECT_EQ(error, r.fails ? "ORA-20001: falhou" : "") << r.name;
    }
    if (transaction) session->Commit();
    auto names = Run("SELECT NAME FROM KORVA.PARAMETERS ORDER BY NAME");
    std::string kept;
    for (const auto& row : names.rows) kept += row[0].AsString();
    EXPECT_EQ(kept, "acf");
  }
}

}  // namespace
