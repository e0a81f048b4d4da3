// Oracle's implicit conversions between text, numbers and dates on the
// embedded database: in comparisons, IN lists, BETWEEN, LIKE, DECODE, CASE,
// arithmetic and concatenation, with literals, columns and binds of either
// type; DECODE's result type; and the combinations Oracle refuses.
#include "OracleTestSupport.h"

using namespace oratest;
using db::TFieldType;

namespace {

// Each row holds the same value as text and as a number, but row 2's text has a leading zero. That
// makes the kind of comparison visible: TXT = 5 compares numbers and keeps row 2, while TXT = '5'
// compares text and keeps none.
class ConversionTest : public OracleTest {
protected:
  void SetUp() override {
    OracleTest::SetUp();
    Run("CREATE TABLE KORVA.CONV (ID NUMBER(9), TXT VARCHAR2(10), NUM NUMBER(15,2), DT DATE)");
    Run("INSERT INTO KORVA.CONV VALUES (1, '5102', 5102, DATE '2026-03-01')");
    Run("INSERT INTO KORVA.CONV VALUES (2, '05', 5, DATE '2026-03-15')");
  }
  // The ids of KORVA.CONV's rows a condition keeps, in id order ("1,2").
  std::string Ids(const std::string& where, std::vector<db::Bind> binds = {}) {
    // The condition goes into the SQL as it stands, so it may name the table's columns and any
    // bind passed along. The ORDER BY makes the result comparable as one string, and "" means that
    // no row was kept.
    auto r = Run("SELECT ID FROM KORVA.CONV WHERE " + where + " ORDER BY ID", std::move(binds));
    std::string out;
    for (const auto& row : r.rows) out += (out.empty() ? "" : ",") + row[0].AsString();
    return out;
  }
};

}  // namespace

TEST_F(ConversionTest, TextMeetingANumberIsComparedAsANumber) {
  struct Case {
    const char* where;
    const char* ids;
  };
  // TXT > 9 and TXT > '9' show the difference best. As numbers, 5102 is above 9, so row 1 is kept;
  // as text, '5102' sorts before '9', so nothing is. In the correlated IN, each row's NUM meets
  // its own TXT, and '05' has to become 5 for row 2 to stay.
  const Case cases[] = {
      {"SUBSTR(TXT, 1, 1) = 5", "1"},
      {"TXT = 5", "2"},
      {"5 = TXT", "2"},
      {"TXT > 9", "1"},
      {"TXT <> 5", "1"},
      {"TXT IN (5, 7)", "2"},
      {"TXT NOT IN (5, 7)", "1"},
      {"TXT BETWEEN 4 AND 6", "2"},
      {"TXT NOT BETWEEN 4 AND 6", "1"},
      {"TXT + 0 = 5", "2"},
      {"CASE WHEN TXT = 5 THEN 1 ELSE 0 END = 1", "2"},
      // Text against text stays text: no conversion.
      {"TXT = '5'", ""},
      {"TXT = '05'", "2"},
      {"TXT > '9'", ""},
      // A number column against text converts the text.
      {"NUM = '5'", "2"},
      {"NUM = '5,00'", "2"},
      {"NUM IN ('5', '7')", "2"},
      {"NUM BETWEEN '4' AND '6'", "2"},
      {"NUM IN (SELECT C2.TXT FROM KORVA.CONV C2 WHERE C2.ID = CONV.ID)", "1,2"},
      {"TXT IN (SELECT NUM FROM KORVA.CONV)", "1,2"},
      // LIKE works on text: the number becomes its text.
      {"NUM LIKE '51%'", "1"},
      {"ID LIKE 2", "2"},
      // A text against a date converts the text by the session's date format.
      {"DT = '15/03/2026'", "2"},
      {"DT < '10/03/2026'", "1"},
  };
  for (const auto& c : cases) EXPECT_EQ(Ids(c.where), c.ids) << c.where;
}

TEST_F(ConversionTest, BindsAreTypedByTheirValues) {
  struct Case {
    const char* where;
    core::Variant value;
    const char* ids;
  };
  // The same condition appears with different values because the bind's type, not the SQL, selects
  // the comparison: 5 finds '05', and "5" does not. A NULL bind makes the comparison unknown, so
  // no row is kept.
  const Case cases[] = {
      {"TXT = :V", 5, "2"},                // a number bound: the column converts
      {"TXT = :V", "5", ""},               // a text bound: text comparison
      {"TXT = :V", "05", "2"},
      {"NUM = :V", "5", "2"},              // a text bound against a number converts
      {"NUM = :V", "5,00", "2"},
      {"NUM = :V", 5.0, "2"},
      {"TXT IN (:V, 7)", 5, "2"},
      {"DT = :V", core::Variant::FromDate(core::EncodeDate(2026, 3, 15)), "2"},
      {"DT = :V", "15/03/2026", "2"},
      {"TXT = :V", core::Variant::Null(), ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Ids(c.where, {db::Bind{"V", c.value}}), c.ids) << c.where << " " << c.value.DebugString();
  // One statement run with binds of each type in turn keeps Oracle's rule for each.
  EXPECT_EQ(Ids("TXT = :V", {db::Bind{"V", 5}}), "2");
  // The text run sits between two number runs. If the comparison chosen for one run were kept for
  // the next, this run would find row 2 or the last one would lose it.
  EXPECT_EQ(Ids("TXT = :V", {db::Bind{"V", "5"}}), "");
  EXPECT_EQ(Ids("TXT = :V", {db::Bind{"V", 5}}), "2");
}

TEST_F(ConversionTest, ExpressionValuesConvertAsOracleDoes) {
  // Text becomes a number with the session's decimal comma, with blanks around it ignored and
  // exponents accepted: '1e2' is 100, and divided by 4 gives 25. Going the other way, a number
  // loses its leading zero, so 0.5 is ",5", and LENGTH(12.5) counts the 4 characters of "12,5".
  // DECODE compares by the type of its first search value: DECODE('05', 5, ...) matches as
  // numbers, while DECODE(1, '01', ...) compares '1' with '01' and misses.
  const struct {
    const char* expr;
    core::Variant expected;
  } cases[] = {
      {"'12' + 1", 13},
      {"'1,5' * 2", 3},
      {"' 7 ' - 0", 7},
      {"'1e2' / 4", 25},
      {"-'3'", -3},
      {"TO_CHAR(SYSDATE - '1', 'DD/MM')", "14/03"},
      {"DECODE('1', 1, 'a', 'b')", "a"},
      {"DECODE(1, '01', 'a', 'b')", "b"},    // compared as text: '1' is not '01'
      {"DECODE('05', 5, 'a', 'b')", "a"},
      {"'v=' || 0.5", "v=,5"},
      {"'n' || 10 || '/' || -1.25", "n10/-1,25"},
      {"CONCAT('d=', DATE '2026-03-15')", "d=15/03/2026"},
      {"SUBSTR(DATE '2026-03-15', 1, 2)", "15"},
      {"LENGTH(12.5)", 4},
      {"NVL(TXT_NULO, 0)", "0"},
      {"GREATEST('10', 9)", "9"},             // the first argument's type decides: text
      {"GREATEST(10, '9')", 10},
      // A host function's result is typed by its value when the statement runs.
      {"CASE WHEN KORVA.SO_NUMERO('n. 5') = 5 THEN 'numero' END", "numero"},
      {"CASE WHEN KORVA.SO_NUMERO('n. 5') = '05' THEN 'texto' ELSE 'outro' END", "outro"},
      {"DECODE(KORVA.SO_NUMERO('n. 05'), 5, 'numero', 'outro')", "numero"},
  };
  // One row with a NULL text column, so each expression below gives exactly one value and NVL has
  // a text NULL to replace. The 0 in NVL(TXT_NULO, 0) comes back as the text "0", because the
  // first argument sets the type.
  Run("CREATE TABLE KORVA.UM (TXT_NULO VARCHAR2(5))");
  Run("INSERT INTO KORVA.UM VALUES (NULL)");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    core::Variant got = Scalar(std::string("SELECT ") + c.expr + " FROM KORVA.UM");
    // The kind of value is asserted before the value itself, since AsString or AsFloat alone could
    // hide a result of the wrong type. An ASSERT that fails ends the test, so the cases after it
    // do not run.
    if (c.expected.IsText()) {
      ASSERT_TRUE(got.IsText()) << got.DebugString();
      EXPECT_EQ(got.AsString(), c.expected.AsString());
    } else {
      ASSERT_TRUE(got.IsNumeric()) << got.DebugString();
      EXPECT_DOUBLE_EQ(got.AsFloat(), c.expected.AsFloat());
    }
  }
}

TEST_F(ConversionTest, DecodeResultTakesTheTypeOfTheFirstResult) {
  // The first result sets the type even when another is taken: DECODE(2, 1, 'a', 2) falls to its
  // default and returns the text "2", and DECODE(2, 1, 10, '20') returns the number 20. A NULL
  // first result counts as text, so 0.5 comes back as ",5". DECODE also treats two NULLs as equal,
  // which is why the last case returns 1.
  const struct {
    const char* expr;
    core::Variant expected;
    TFieldType type;
  } cases[] = {
      {"DECODE(2, 1, 'a', 2)", "2", TFieldType::ftString},
      {"DECODE(2, 1, NULL, 2)", "2", TFieldType::ftString},
      {"DECODE(2, 1, NULL, 0.5)", ",5", TFieldType::ftString},
      {"DECODE(2, 1, 10, '20')", 20, TFieldType::ftFloat},
      {"DECODE(1, 1, 10, '20')", 10, TFieldType::ftFloat},
      {"DECODE(3, 1, 10, 2, '20')", core::Variant::Null(), TFieldType::ftFloat},
      {"DECODE(1, 1, DATE '2026-03-15', '16/03/2026')", core::Variant::FromDate(core::EncodeDate(2026, 3, 15)),
       TFieldType::ftDateTime},
      {"DECODE(2, 1, DATE '2026-03-15', '16/03/2026')", core::Variant::FromDate(core::EncodeDate(2026, 3, 16)),
       TFieldType::ftDateTime},
      {"DECODE(NULL, NULL, 1, 'x')", 1, TFieldType::ftFloat},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    auto r = Run(std::string("SELECT ") + c.expr + " R FROM DUAL");
    // The type is read from the column, not the value, so it is checked even where no search
    // matches and the result is NULL, as in DECODE(3, 1, 10, 2, '20').
    EXPECT_EQ(r.columns[0].type, c.type);
    const core::Variant& got = r.rows[0][0];
    if (c.expected.IsNull()) EXPECT_TRUE(got.IsNull()) << got.DebugString();
    else if (c.expected.IsText()) EXPECT_EQ(got.AsString(), c.expected.AsString()) << got.DebugString();
    else if (c.expected.IsDate()) EXPECT_DOUBLE_EQ(got.AsDateTime(), c.expected.AsDateTime());
    else EXPECT_DOUBLE_EQ(got.AsFloat(), c.expected.AsFloat());
    // A number 2 could also read as "2" through AsString, so a text column's value must itself be
    // text.
    if (c.type == TFieldType::ftString && !got.IsNull()) {
      EXPECT_TRUE(got.IsText());
    }
  }
  // A later result that is no number, where the first one is: Oracle's error.
  EXPECT_EQ(ErrorOf("SELECT DECODE(2, 1, 10, 'x') FROM DUAL"), "ORA-01722: invalid number");
}

// Results that are all text literals make a text as long as the longest of
// them, whichever the rows hold, so a row can later take the longer one.
TEST_F(ConversionTest, DecodeOfTextLiteralsIsAsLongAsTheLongest) {
  // The size counts the result that is not taken: the first case returns 'Peso' and still has the
  // 7 characters of 'Unidade'. A NULL adds no length, and 'Ação' counts as 4 characters although
  // it takes more bytes.
  const struct {
    const char* expr;
    int size;
  } cases[] = {
      {"DECODE('P', 'U', 'Unidade', 'Peso')", 7},
      {"DECODE('P', 'U', 'Unidade', 'P', 'Peso')", 7},
      {"DECODE('P', 'U', NULL, 'Quilograma')", 10},
      {"DECODE('P', 'U', 'Ação', 'x')", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    EXPECT_EQ(Run(std::string("SELECT ") + c.expr + " R FROM DUAL").columns[0].size, c.size);
  }
}

TEST_F(ConversionTest, WhatOracleRefusesIsRefusedWithItsError) {
  // 'abc' cannot become a number, so the comparison TXT = 5 and SUM(TXT) fail once they reach this
  // row. The fixture's own rows would convert.
  Run("INSERT INTO KORVA.CONV VALUES (3, 'abc', NULL, NULL)");
  // Some refusals sit close to forms accepted elsewhere. '1.5' fails because the session's decimal
  // sign is the comma, and '1 000' because a blank inside the number is not ignored. Text
  // subtracted from a date is read as a number, so SYSDATE - '1' works and SYSDATE - '14/03/2026'
  // does not. NVL converts its second argument to the type of the first where it can, while
  // COALESCE and CASE refuse to mix types.
  const struct {
    const char* sql;
    const char* message;
  } cases[] = {
      {"SELECT ID FROM KORVA.CONV WHERE TXT = 5", "ORA-01722: invalid number"},
      {"SELECT SUM(TXT) FROM KORVA.CONV", "ORA-01722: invalid number"},
      {"SELECT '12a' + 0 FROM DUAL", "ORA-01722: invalid number"},
      {"SELECT '1.5' + 0 FROM DUAL", "ORA-01722: invalid number"},
      {"SELECT TO_NUMBER('1 000') FROM DUAL", "ORA-01722: invalid number"},
      {"SELECT ID FROM KORVA.CONV WHERE NUM = :V", "ORA-01722: invalid number"},
      {"SELECT SYSDATE + SYSDATE FROM DUAL", "ORA-00975: date + date not allowed"},
      {"SELECT SYSDATE - '14/03/2026' FROM DUAL", "ORA-01722: invalid number"},
      {"SELECT ID FROM KORVA.CONV WHERE DT = 1", "ORA-00932: inconsistent datatypes: expected DATE got NUMBER"},
      {"SELECT 1 - SYSDATE FROM DUAL", "ORA-00932: inconsistent datatypes: expected NUMBER got DATE"},
      {"SELECT SYSDATE * 2 FROM DUAL", "ORA-00932: inconsistent datatypes: expected NUMBER got DATE"},
      {"SELECT NVL(DT, 0) FROM KORVA.CONV", "ORA-00932: inconsistent datatypes: expected DATE got NUMBER"},
      {"SELECT CASE WHEN ID = 1 THEN 1 ELSE 'a' END FROM KORVA.CONV",
       "ORA-00932: inconsistent datatypes: expected NUMBER got CHAR"},
      {"SELECT CASE ID WHEN '1' THEN 'um' END FROM KORVA.CONV",
       "ORA-00932: inconsistent datatypes: expected NUMBER got CHAR"},
      {"SELECT COALESCE(TXT, 0) FROM KORVA.CONV", "ORA-00932: inconsistent datatypes: expected CHAR got NUMBER"},
      {"SELECT ADD_MONTHS(5, 1) FROM DUAL", "ORA-00932: inconsistent datatypes: expected DATE got NUMBER"},
      {"INSERT INTO KORVA.CONV (ID, NUM) VALUES (9, SYSDATE)",
       "ORA-00932: inconsistent datatypes: expected NUMBER got DATE"},
      {"SELECT TRIM('ab' FROM 'abc') FROM DUAL", "ORA-30001: trim set should have only one character"},
      {"SELECT TRIM(LEADING :S FROM 'abc') FROM DUAL", "ORA-30001: trim set should have only one character"},
  };
  // Both binds go with every statement, though one statement uses :S and another :V, so a bind
  // that the SQL does not name must do no harm here.
  for (const auto& c : cases)
    EXPECT_EQ(ErrorOf(c.sql, {db::Bind{"S", "ab"}, db::Bind{"V", "cinco"}}), c.message) << c.sql;
  EXPECT_EQ(Scalar("SELECT TRIM(BOTH 'x' FROM 'xxaxx') FROM DUAL").AsString(), "a");
  // Two rows from the fixture and the one added above: the refused INSERT stored nothing.
  EXPECT_EQ(Count("KORVA.CONV"), 3);
}

TEST_F(ConversionTest, InsertSelectConvertsIntoTheTargetColumns) {
  // The source types are crossed on purpose: text goes into NUM, a number into TXT and text into
  // DT. The insert lists NUM before TXT, unlike the table, so values must follow the list's
  // positions. '02/03/2026' is read day first, as 2 March.
  Run("CREATE TABLE KORVA.ORIGEM (A VARCHAR2(10), B NUMBER, C VARCHAR2(10))");
  Run("INSERT INTO KORVA.ORIGEM VALUES ('1,239', 7, '02/03/2026')");
  Run("INSERT INTO KORVA.CONV (ID, NUM, TXT, DT) SELECT 9, A, B, C FROM KORVA.ORIGEM");
  auto r = Run("SELECT NUM, TXT, DT FROM KORVA.CONV WHERE ID = 9");
  EXPECT_DOUBLE_EQ(r.rows[0][0].AsFloat(), 1.24);  // rounded to the column's scale
  EXPECT_EQ(r.rows[0][1].AsString(), "7");
  EXPECT_DOUBLE_EQ(r.rows[0][2].AsDateTime(), core::EncodeDate(2026, 3, 2));
  // C holds '02/03/2026', which is a valid date text but no number, so the target column decides
  // whether it converts. The next statement gives one value for two columns, and the missing one
  // is not filled with NULL.
  EXPECT_EQ(ErrorOf("INSERT INTO KORVA.CONV (ID, NUM) SELECT 10, C FROM KORVA.ORIGEM"), "ORA-01722: invalid number");
  EXPECT_EQ(ErrorOf("INSERT INTO KORVA.CONV (ID, NUM) SELECT 10 FROM KORVA.ORIGEM"), "ORA-00947: not enough values");
}

TEST_F(ConversionTest, CharValuesAreBlankPaddedAndCompareAsOracleCompares) {
  // Both columns receive 'ab', but C is stored as 'ab' and three blanks. The bar added in the
  // query below makes those blanks visible.
  Run("CREATE TABLE KORVA.FIXO (C CHAR(5), V VARCHAR2(5))");
  Run("INSERT INTO KORVA.FIXO VALUES ('ab', 'ab')");
  EXPECT_EQ(Scalar("SELECT C || '|' FROM KORVA.FIXO").AsString(), "ab   |");
  EXPECT_EQ(Scalar("SELECT LENGTH(C) FROM KORVA.FIXO").AsInteger(), 5);
  // Blank padding applies when neither side is VARCHAR2. 'ab  ' as a literal equals C despite
  // having one blank fewer, but a bind or column V holding 'ab' differs from C's five characters,
  // and the bind has to carry all three blanks to match.
  const struct {
    const char* where;
    core::Variant bind;
    int64_t rows;
  } cases[] = {
      {"C = 'ab'", core::Variant::Null(), 1},     // CHAR against a literal: blank-padded
      {"C = 'ab  '", core::Variant::Null(), 1},
      {"C IN ('x', 'ab')", core::Variant::Null(), 1},
      {"C > 'aa'", core::Variant::Null(), 1},
      {"C = :B", "ab", 0},                        // against a VARCHAR2 bind: nonpadded
      {"C = :B", "ab   ", 1},
      {"C = V", core::Variant::Null(), 0},        // against a VARCHAR2 column: nonpadded
      {"V = 'ab '", core::Variant::Null(), 0},
      {"'a' = 'a '", core::Variant::Null(), 1},   // two literals: blank-padded
  };
  for (const auto& c : cases)
    EXPECT_EQ(Run(std::string("SELECT 1 FROM KORVA.FIXO WHERE ") + c.where, {db::Bind{"B", c.bind}}).rows.size(),
              static_cast<size_t>(c.rows))
        << c.where;
  // The block's result returns through this vector, so it must be a named variable that can be
  // read after the call, with R marked as output beforehand. The CHAR(3) variable pads 'a' to
  // three characters, giving "a  |".
  std::vector<db::Bind> out{db::Bind{"R", core::Variant::Null()}};
  out[0].direction = db::TParamType::ptOutput;
  session->Execute("DECLARE V CHAR(3) := 'a'; BEGIN :R := V || '|'; END;", out);
  EXPECT_EQ(out[0].value.AsString(), "a  |");
}
