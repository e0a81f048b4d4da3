// Every value written into a VARCHAR2(n) or NUMBER(p,s) column is held to
// the column's size with Oracle's errors, whether it comes from a bind
// (checked before binding) or from anything else (checked in SQL): a literal,
// an expression, a query's row, a column's default. The errors are raised at
// the row: an UPDATE that meets no row raises none.
#include "OracleTestSupport.h"

#include <cstdint>

#include "platform/db/oracle/Functions.h"
#include "platform/db/oracle/Translator.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"

using namespace oratest;

namespace {

// The message names no column, so a match cannot show which NUMBER column refused the value. Each
// case that expects it therefore makes a single number too large and keeps the others within
// range.
const char* kTooManyDigits = "ORA-01438: value larger than specified precision allowed for this column";

// Schema and table are fixed to KORVA.MEDIDA, so a test on another table has to spell its message
// out. Both counts are in characters: "açõãé" going into VARCHAR2(4) gives actual 5, maximum 4,
// whatever its length in bytes.
std::string TooLong(const char* column, int actual, int maximum) {
  return std::string("ORA-12899: value too large for column \"KORVA\".\"MEDIDA\".\"") + column + "\" (actual: " +
         std::to_string(actual) + ", maximum: " + std::to_string(maximum) + ")";
}

// Gives each test the table MEDIDA with one row, CODIGO 1. The tests depend on that row: it is the
// one their UPDATEs meet, and the one that must be left alone after refused statements.
class ColumnSizeTest : public OracleTest {
protected:
  void SetUp() override {
    OracleTest::SetUp();
    // NUMBER(5,2) leaves three digits before the decimal point, so PESO ends at 999.99 and 1000 is
    // refused. CK_QTD refuses 13, a value that fits NUMBER(3), so its error cannot be confused
    // with a size error. A NULL QTD passes the check, because NULL <> 13 is unknown, not false.
    Run("CREATE TABLE KORVA.MEDIDA (CODIGO NUMBER(4) PRIMARY KEY, NOME VARCHAR2(5) NOT NULL, "
        "PESO NUMBER(5,2), QTD NUMBER(3), OBS VARCHAR2(4), UNIDADE VARCHAR2(2) DEFAULT 'KG', "
        "CONSTRAINT CK_QTD CHECK (QTD <> 13))");
    Run("INSERT INTO KORVA.MEDIDA (CODIGO, NOME) VALUES (1, 'Boi')");
  }
};

TEST_F(ColumnSizeTest, BoundValuesAreHeldToTheColumnsSize) {
  const char* insert = "INSERT INTO KORVA.MEDIDA (CODIGO, NOME, PESO, QTD, OBS) VALUES (:C, :N, :P, :Q, :O)";
  // Rounding to the column's decimals comes before the digits are counted. For PESO, 999.994
  // becomes 999.99 and fits, while 999.995 becomes 1000.00 and is refused; 12.345 is stored as
  // 12.35 and reads back as "12,35" with the session's decimal comma.
  const struct {
    const char* name;
    core::Variant nome, peso, qtd, obs;
    std::string error;    // "" when the row is stored
    const char* stored;   // NOME, PESO, QTD, OBS as read back
  } cases[] = {
      {"all fit", "Vaca", 12.345, 7, "ab", "", "Vaca|12,35|7|ab"},
      {"at the limits", "açõãé", 999.994, 999, "abcd", "", "açõãé|999,99|999|abcd"},
      {"already at the column's decimals", "Vaca", -999.99, -999, "ab", "", "Vaca|-999,99|-999|ab"},
      {"one place too many at the column's decimals", "Vaca", -1000.01, 1, "ab", kTooManyDigits, ""},
      {"a whole number held as a floating one", "Boi", 15.0, 12.4, core::Variant::Null(), "", "Boi|15|12|"},
      {"text one character too long", "Bezerro", 1.0, 1, "ab", TooLong("NOME", 7, 5), ""},
      {"characters, not bytes", "Vaca", 1.0, 1, "açõãé", TooLong("OBS", 5, 4), ""},
      {"too many digits", "Vaca", 1000.0, 1, "ab", kTooManyDigits, ""},
      {"too many digits once rounded", "Vaca", 999.995, 1, "ab", kTooManyDigits, ""},
      {"a whole number too large", "Vaca", 1.0, 1000, "ab", kTooManyDigits, ""},
      {"NULL into NOT NULL", core::Variant::Null(), 1.0, 1, "ab",
       "ORA-01400: cannot insert NULL into (\"KORVA\".\"MEDIDA\".\"NOME\")", ""},
      {"the schema's own check", "Vaca", 1.0, 13, "ab", "ORA-02290: check constraint (KORVA.CK_QTD) violated", ""},
  };
  // Raised before each use, so the first case takes key 11, clear of the fixture's row 1. A key
  // per case keeps a stored row from clashing with the next insert or being read back in its
  // place.
  int codigo = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++codigo;
    EXPECT_EQ(ErrorOf(insert, {db::Bind{"C", codigo}, db::Bind{"N", c.nome}, db::Bind{"P", c.peso},
                               db::Bind{"Q", c.qtd}, db::Bind{"O", c.obs}}),
              c.error);
    // A NULL joins as empty text, which is why a row without OBS reads back as "Boi|15|12|". A row
    // that exists yields at least its three bars, so "" can stand for a row that was not stored.
    auto r =
        Run("SELECT NOME || '|' || TO_CHAR(PESO) || '|' || TO_CHAR(QTD) || '|' || OBS FROM KORVA.MEDIDA "
            "WHERE CODIGO = :C",
            {db::Bind{"C", codigo}});
    EXPECT_EQ(r.rows.empty() ? "" : r.rows[0][0].AsString(), c.stored);
  }
}

TEST_F(ColumnSizeTest, ValuesThatAreNotBindsAreHeldToTheColumnsSizeToo) {
  // The columns are wider than MEDIDA's, so 'Novilha' and 5000 are accepted here and become too
  // large when they are copied: 7 characters against 5, and 5000 against a limit of 999.99.
  Run("CREATE TABLE KORVA.ORIGEM (NOME VARCHAR2(20), PESO NUMBER(9,2))");
  Run("INSERT INTO KORVA.ORIGEM VALUES ('Novilha', 5000)");
  // Several binds fit by themselves and what is made from them does not: 'Bezer' has 5 characters
  // but 'Bezer' || 'ro' has 7, and 100 * 10 is 1000. The bind :T, 'Vacas', fits NOME and overflows
  // OBS in the same row, so one bind is held to each column it goes into. The inserts can all use
  // key 2 because none of them is stored.
  const struct {
    const char* sql;
    std::vector<db::Bind> binds;
    std::string error;
  } cases[] = {
      {"INSERT INTO KORVA.MEDIDA (CODIGO, NOME) VALUES (2, 'Bezerro')", {}, TooLong("NOME", 7, 5)},
      {"INSERT INTO KORVA.MEDIDA (CODIGO, NOME) VALUES (2, :N || 'ro')",
       {db::Bind{"N", "Bezer"}},
       TooLong("NOME", 7, 5)},
      {"INSERT INTO KORVA.MEDIDA (CODIGO, NOME, PESO) VALUES (2, 'Vaca', 1000)", {}, kTooManyDigits},
      {"INSERT INTO KORVA.MEDIDA (CODIGO, NOME, PESO) VALUES (2, 'Vaca', :P * 10)",
       {db::Bind{"P", 100}},
       kTooManyDigits},
      {"INSERT INTO KORVA.MEDIDA (CODIGO, NOME, PESO) VALUES (2, 'Vaca', :P)", {db::Bind{"P", "1000"}}, kTooManyDigits},
      {"INSERT INTO KORVA.MEDIDA (CODIGO, NOME, OBS) VALUES (2, :T, :T)",
       {db::Bind{"T", "Vacas"}},
       TooLong("OBS", 5, 4)},
      {"INSERT INTO KORVA.MEDIDA (CODIGO, NOME) SELECT 2, NOME FROM KORVA.ORIGEM", {}, TooLong("NOME", 7, 5)},
      {"INSERT INTO KORVA.MEDIDA (CODIGO, NOME, PESO) SELECT 2, 'Vaca', PESO FROM KORVA.ORIGEM", {}, kTooManyDigits},
      {"INSERT INTO KORVA.MEDIDA (CODIGO, OBS, NOME) SELECT 2, NOME, NOME FROM KORVA.ORIGEM",
       {},
       TooLong("OBS", 7, 4)},  // the same heading twice: read by position
      {"UPDATE KORVA.MEDIDA SET OBS = NOME || NOME", {}, TooLong("OBS", 6, 4)},
      {"UPDATE KORVA.MEDIDA SET QTD = LENGTH(NOME) * 1000", {}, kTooManyDigits},
      {"UPDATE KORVA.MEDIDA M SET (OBS, QTD) = (SELECT O.NOME, 1 FROM KORVA.ORIGEM O)", {}, TooLong("OBS", 7, 4)},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.sql, c.binds), c.error) << c.sql;
  // The refused inserts left no row, and the dashes below show that the refused updates left OBS
  // and QTD NULL.
  EXPECT_EQ(Count("KORVA.MEDIDA"), 1);
  EXPECT_EQ(Scalar("SELECT NVL(OBS, '-') || NVL(TO_CHAR(QTD), '-') FROM KORVA.MEDIDA").AsString(), "--");
}

TEST_F(ColumnSizeTest, ADefaultIsHeldToItsColumnsSizeWhenItIsTaken) {
  // The default is one character too long, yet the CREATE succeeds. The error comes with an insert
  // that leaves SIGLA out; an insert that gives 'UN' never takes the default and is stored.
  Run("CREATE TABLE KORVA.PADRAO (ID NUMBER(4), SIGLA VARCHAR2(2) DEFAULT 'KGS')");
  EXPECT_EQ(ErrorOf("INSERT INTO KORVA.PADRAO (ID) VALUES (1)"),
            "ORA-12899: value too large for column \"KORVA\".\"PADRAO\".\"SIGLA\" (actual: 3, maximum: 2)");
  Run("INSERT INTO KORVA.PADRAO (ID, SIGLA) VALUES (2, 'UN')");
  Run("INSERT INTO KORVA.MEDIDA (CODIGO, NOME) VALUES (2, 'Vaca')");
  EXPECT_EQ(Scalar("SELECT UNIDADE FROM KORVA.MEDIDA WHERE CODIGO = 2").AsString(), "KG");
}

// The check of a bound value does not raise before the statement meets a
// row, and a statement that failed it runs fast again with values that fit.
TEST_F(ColumnSizeTest, ABoundValueIsRefusedOnlyAtARow) {
  // Key 99 matches no row and key 1 matches the fixture's. The same text runs with both, so a
  // refusal must not carry over to the later run whose values fit.
  const char* update = "UPDATE KORVA.MEDIDA SET NOME = :N, PESO = :P WHERE CODIGO = :C";
  EXPECT_EQ(ErrorOf(update, {db::Bind{"N", "Bezerro"}, db::Bind{"P", 1.0}, db::Bind{"C", 99}}), "");
  EXPECT_EQ(ErrorOf(update, {db::Bind{"N", "Vaca"}, db::Bind{"P", 5000.0}, db::Bind{"C", 99}}), "");
  EXPECT_EQ(ErrorOf(update, {db::Bind{"N", "Bezerro"}, db::Bind{"P", 1.0}, db::Bind{"C", 1}}), TooLong("NOME", 7, 5));
  EXPECT_EQ(ErrorOf(update, {db::Bind{"N", "Vaca"}, db::Bind{"P", 5000.0}, db::Bind{"C", 1}}), kTooManyDigits);
  EXPECT_EQ(ErrorOf(update, {db::Bind{"N", "Vaca"}, db::Bind{"P", 2.5}, db::Bind{"C", 1}}), "");
  EXPECT_EQ(Scalar("SELECT NOME || TO_CHAR(PESO) FROM KORVA.MEDIDA").AsString(), "Vaca2,5");
}

}  // namespace

// The connection's shortcut for a whole number bound into a NUMBER column
// must give IntoNumber's answer for every column shape it covers.
TEST(WholeLimitTest, AgreesWithIntoNumber) {
  using db::oracle::kNoScale;
  const int precisions[] = {0, 1, 4, 9, 18, 19, 38};
  const int scales[] = {kNoScale, 0, 2, 5, 20, -2};
  // The values lie on both sides of powers of ten, where a precision starts to refuse: 9999 fits
  // NUMBER(4) and 10000 does not. INT64_MIN is the extreme, since its absolute value, 2^63, does
  // not fit an int64_t.
  const int64_t values[] = {0, 1, -1, 9, 10, -10, 99, 9999, 10000, 999999999, 1000000000, -1000000000,
                            999999999999999999, 1000000000000000000, INT64_MAX, INT64_MIN, INT64_MIN + 1};
  for (bool key : {false, true})
    for (int p : precisions)
      for (int s : scales) {
        // The limit is exclusive: a whole number fits when its magnitude is below it. A key is
        // tested with scale 0 whatever s is.
        const uint64_t limit = db::oracle::WholeLimit(p, key ? 0 : s, key);
        // A limit of 0 has no magnitude below it, so the shortcut accepts nothing for these
        // columns. It must not: a scale of -2 stores 1250 as 1300. kNoScale is set apart so that
        // it is not taken for such a scale.
        if (s < 0 && s != kNoScale && !key) {
          EXPECT_EQ(limit, 0u) << "a negative scale rounds whole numbers";
          continue;
        }
        for (int64_t i : values) {
          SCOPED_TRACE(testing::Message() << "key " << key << " NUMBER(" << p << "," << s << ") " << i);
          db::oracle::BoundNumber v{true, i, 0};
          const bool fits = db::oracle::IntoNumber(v, p, key ? 0 : s, key);
          EXPECT_EQ(db::oracle::Magnitude(i) < limit, fits);
          // A number that fits must also come out whole and unchanged, or taking the shortcut
          // would store something other than IntoNumber's result.
          if (fits) {
            EXPECT_TRUE(v.integer && v.i == i);
          }
        }
      }
}
