// A single-column NUMBER(p) primary key is the embedded table's rowid: the
// key must still behave as Oracle's NUMBER column does (NULL refused, values
// rounded to whole numbers and held to the precision, the column's declared
// type unchanged for the client), however a statement writes it.
#include "OracleTestSupport.h"

using namespace oratest;

namespace {

// Each test starts with one PRODUTO row and an empty LOTE. The two tables declare their keys in
// different ways, inline and as a named table constraint, and both must give the same key
// behaviour.
class KeyColumnTest : public OracleTest {
protected:
  void SetUp() override {
    OracleTest::SetUp();
    // NUMBER(4) takes whole numbers from -9999 to 9999, which is where the limits in the rounding
    // test come from.
    Run("CREATE TABLE KORVA.PRODUTO (ID NUMBER(4) PRIMARY KEY, NOME VARCHAR2(20))");
    // Eighteen digits still fit in an int64_t but are more than a double can hold exactly, so this
    // key shows any detour through floating point.
    Run("CREATE TABLE KORVA.LOTE (ID NUMBER(18), PESO NUMBER(9,3), CONSTRAINT PK_LOTE PRIMARY KEY (ID))");
    Run("INSERT INTO KORVA.PRODUTO VALUES (1, 'Picanha')");
  }
};

TEST_F(KeyColumnTest, TheKeyIsTheRowid) {
  Run("INSERT INTO KORVA.PRODUTO VALUES (42, 'Alcatra')");
  EXPECT_EQ(Scalar("SELECT ROWID FROM KORVA.PRODUTO WHERE ID = 42").AsString(), "42");
  // The bind is a double on purpose: 42.0 has to find the whole-number key 42.
  EXPECT_EQ(Scalar("SELECT NOME FROM KORVA.PRODUTO WHERE ID = :ID", {db::Bind{"ID", 42.0}}).AsString(), "Alcatra");
  // The key was declared without a constraint name, so the expected message identifies it by table
  // and column.
  EXPECT_EQ(ErrorOf("INSERT INTO KORVA.PRODUTO VALUES (42, 'Maminha')"),
            "ORA-00001: unique constraint (KORVA.PRODUTO.ID) violated");
}

// SQLite fills a NULL rowid key with a generated number, so a route that missed the check would
// store a row instead of failing. The cases therefore cover literals, empty strings, binds,
// omitted columns and subqueries.
TEST_F(KeyColumnTest, NullIsRefusedHoweverItComes) {
  // ORIGEM has the same columns but no key, so it can hold a NULL ID. That lets the NULL reach
  // PRODUTO from row data, where the statement text does not show it.
  Run("CREATE TABLE KORVA.ORIGEM (ID NUMBER(4), NOME VARCHAR2(20))");
  Run("INSERT INTO KORVA.ORIGEM VALUES (NULL, 'Costela')");
  const char* insert = "ORA-01400: cannot insert NULL into (\"KORVA\".\"PRODUTO\".\"ID\")";
  const char* update = "ORA-01407: cannot update (\"KORVA\".\"PRODUTO\".\"ID\") to NULL";
  const struct {
    const char* sql;
    std::vector<db::Bind> binds;
    const char* message;
  } cases[] = {
      {"INSERT INTO KORVA.PRODUTO VALUES (NULL, 'Costela')", {}, insert},
      {"INSERT INTO KORVA.PRODUTO VALUES ('', 'Costela')", {}, insert},
      {"INSERT INTO KORVA.PRODUTO VALUES (:ID, 'Costela')", {db::Bind{"ID", core::Variant::Null()}}, insert},
      {"INSERT INTO KORVA.PRODUTO VALUES (:ID, 'Costela')", {}, insert},  // a bind never set
      {"INSERT INTO KORVA.PRODUTO (NOME) VALUES ('Costela')", {}, insert},
      {"INSERT INTO KORVA.PRODUTO SELECT ID, NOME FROM KORVA.ORIGEM", {}, insert},
      {"INSERT INTO KORVA.PRODUTO (NOME) SELECT NOME FROM KORVA.ORIGEM", {}, insert},
      {"UPDATE KORVA.PRODUTO SET ID = NULL", {}, update},
      {"UPDATE KORVA.PRODUTO SET ID = :ID", {db::Bind{"ID", ""}}, update},
      {"UPDATE KORVA.PRODUTO P SET (ID, NOME) = (SELECT O.ID, O.NOME FROM KORVA.ORIGEM O)", {}, update},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.sql, c.binds), c.message) << c.sql;
  // None of the refused statements may leave a trace. NOME is read as well because the last UPDATE
  // would also have set it to 'Costela'.
  auto r = Run("SELECT ID, NOME FROM KORVA.PRODUTO");
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0][0].AsInt64(), 1);
  EXPECT_EQ(r.rows[0][1].AsString(), "Picanha");
}

// Rounding comes before the precision check, and halves go away from zero: 12.5 is stored as 13
// and -12.5 as -13, while 9999.5 becomes 10000 and is refused.
TEST_F(KeyColumnTest, ValuesAreRoundedAndHeldToThePrecision) {
  const char* tooLarge = "ORA-01438: value larger than specified precision allowed for this column";
  const struct {
    const char* sql;
    // The value keeps its own type on the way to the bind, so integers, doubles, text and a date
    // are all tried. The text "77,4" is read with a decimal comma and stored as 77.
    core::Variant value;
    const char* message;  // "" when it is stored
    const char* stored;   // as TO_CHAR reads it back
  } cases[] = {
      {"INSERT INTO KORVA.PRODUTO (ID) VALUES (:V)", 9999, "", "9999"},
      {"INSERT INTO KORVA.PRODUTO (ID) VALUES (:V)", -9999, "", "-9999"},
      {"INSERT INTO KORVA.PRODUTO (ID) VALUES (:V)", 10000, tooLarge, ""},
      {"INSERT INTO KORVA.PRODUTO (ID) VALUES (:V)", -10000, tooLarge, ""},
      {"INSERT INTO KORVA.PRODUTO (ID) VALUES (:V)", 9999.5, tooLarge, ""},  // rounds to 10000
      {"INSERT INTO KORVA.PRODUTO (ID) VALUES (:V)", 12.5, "", "13"},
      {"INSERT INTO KORVA.PRODUTO (ID) VALUES (:V)", -12.5, "", "-13"},
      {"INSERT INTO KORVA.PRODUTO (ID) VALUES (:V)", "77,4", "", "77"},
      {"INSERT INTO KORVA.PRODUTO (ID) VALUES (:V)", 1e30, tooLarge, ""},
      {"INSERT INTO KORVA.PRODUTO (ID) VALUES (:V)", "doze", "ORA-01722: invalid number", ""},
      {"INSERT INTO KORVA.PRODUTO (ID) VALUES (:V)", core::Variant::FromDate(46000),
       "ORA-00932: inconsistent datatypes: expected NUMBER got DATE", ""},
      {"UPDATE KORVA.PRODUTO SET ID = :V", 123456, tooLarge, ""},
      {"UPDATE KORVA.PRODUTO SET ID = :V", 7.2, "", "7"},
      {"INSERT INTO KORVA.LOTE (ID) VALUES (:V)", int64_t{999999999999999999}, "", "999999999999999999"},
      {"INSERT INTO KORVA.LOTE (ID) VALUES (:V)", int64_t{-999999999999999999}, "", "-999999999999999999"},
      {"INSERT INTO KORVA.LOTE (ID) VALUES (:V)", int64_t{1000000000000000000}, tooLarge, ""},
      {"INSERT INTO KORVA.LOTE (ID) VALUES (:V)", int64_t{INT64_MIN}, tooLarge, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sql) + " with " + c.value.DebugString());
    std::string table = std::string(c.sql).find("LOTE") != std::string::npos ? "KORVA.LOTE" : "KORVA.PRODUTO";
    // The cases share their tables, so each one starts from emptied rows; otherwise an earlier key
    // could collide or be counted below.
    Run("DELETE FROM " + table);
    // The UPDATE cases need a row to change. LOTE has only INSERT cases and stays empty.
    if (table == "KORVA.PRODUTO") Run("INSERT INTO KORVA.PRODUTO VALUES (1, 'Picanha')");
    EXPECT_EQ(ErrorOf(c.sql, {db::Bind{"V", c.value}}), c.message);
    if (*c.message) continue;
    // After an INSERT the filter hides the seeded row; after an UPDATE the seeded row itself has
    // the new key, so one row is left either way. TO_CHAR lets all eighteen digits be compared as
    // text.
    auto r = Run("SELECT TO_CHAR(ID) FROM " + table + " WHERE ID <> 1");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].AsString(), c.stored);
  }
}

TEST_F(KeyColumnTest, TheClientSeesTheDeclaredType) {
  Run("CREATE VIEW KORVA.V_PRODUTO AS SELECT ID, NOME FROM KORVA.PRODUTO");
  // The key is too large for 32 bits, and this single row lets LOTE meet the one-row check that
  // PRODUTO meets with its seeded row.
  Run("INSERT INTO KORVA.LOTE VALUES (123456789012, 1.5)");
  const struct {
    const char* sql;
    db::TFieldType type;
    int precision;
    // The column's declared type and the type of the fetched value are checked separately:
    // NUMBER(4) gives ftInteger with varInteger, NUMBER(18) gives ftFloat with varDouble.
    core::VarTypeTag value;
  } cases[] = {
      {"SELECT ID FROM KORVA.PRODUTO", db::TFieldType::ftInteger, 4, core::varInteger},
      {"SELECT * FROM KORVA.PRODUTO", db::TFieldType::ftInteger, 4, core::varInteger},
      {"SELECT ID FROM KORVA.V_PRODUTO", db::TFieldType::ftInteger, 4, core::varInteger},
      {"SELECT ID FROM KORVA.LOTE", db::TFieldType::ftFloat, 18, core::varDouble},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    auto r = Run(c.sql);
    ASSERT_FALSE(r.columns.empty());
    // Only the first column is checked, which works for SELECT * because ID is declared first.
    EXPECT_EQ(r.columns[0].type, c.type);
    EXPECT_EQ(r.columns[0].precision, c.precision);
    EXPECT_EQ(r.columns[0].scale, 0);
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].VarType(), c.value);
  }
  // Dropped and made again, the table is keyed again.
  EXPECT_EQ(ErrorOf("DROP TABLE KORVA.PRODUTO"), "");
  // The new table has the key as its only column. The drop before it had to succeed although
  // V_PRODUTO still selects from the old table.
  Run("CREATE TABLE KORVA.PRODUTO (ID NUMBER(4) PRIMARY KEY)");
  EXPECT_EQ(ErrorOf("INSERT INTO KORVA.PRODUTO VALUES (NULL)"),
            "ORA-01400: cannot insert NULL into (\"KORVA\".\"PRODUTO\".\"ID\")");
}

}  // namespace
