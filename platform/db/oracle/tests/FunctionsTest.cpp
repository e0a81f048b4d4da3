// Oracle's built-in functions and format models on the embedded database.
#include "OracleTestSupport.h"

#include "platform/db/oracle/Functions.h"

using namespace oratest;

namespace {

// One expression and its result. The kind of value in expected also decides how ExpectValue
// compares.
struct Case {
  const char* expr;
  core::Variant expected;  // Null, a text, or a number
};

// The kind must match as well as the value, so a number returned as text fails. A failed ASSERT
// leaves only this helper, and the caller's loop goes on with the next case.
void ExpectValue(const core::Variant& got, const core::Variant& expected, const std::string& expr) {
  // The cases share one call site, so the trace is what tells which expression failed.
  SCOPED_TRACE(expr);
  if (expected.IsNull()) {
    EXPECT_TRUE(got.IsNull()) << got.DebugString();
  } else if (expected.IsText()) {
    ASSERT_TRUE(got.IsText()) << got.DebugString();
    EXPECT_EQ(got.AsString(), expected.AsString());
  } else {
    ASSERT_TRUE(got.IsNumeric()) << got.DebugString();
    EXPECT_DOUBLE_EQ(got.AsFloat(), expected.AsFloat());
  }
}

}  // namespace

TEST_F(OracleTest, TextFunctionsFollowOracle) {
  // SUBSTR takes position 0 as 1 and counts a negative one from the end: -3 in 'abcdef' starts at
  // d and gives "de". INSTR from -1 searches backwards and finds the b at 5. Lengths and positions
  // count characters, not bytes, so 'ação' has 4. Results with no characters are NULL. In
  // TRANSLATE, '-' becomes a space while '/' has no counterpart and is dropped.
  const Case cases[] = {
      {"NVL(NULL, 'x')", "x"},
      {"NVL2(NULL, 'a', 'b')", "b"},
      {"NVL2(1, 'a', 'b')", "a"},
      {"COALESCE(NULL, NULL, 3)", 3},
      {"NULLIF(1, 1)", core::Variant::Null()},
      {"SUBSTR('abcdef', 0, 2)", "ab"},
      {"SUBSTR('abcdef', 1, 2)", "ab"},
      {"SUBSTR('abcdef', -3, 2)", "de"},
      {"SUBSTR('abcdef', 3)", "cdef"},
      {"SUBSTR('abcdef', 7)", core::Variant::Null()},
      {"SUBSTR('abcdef', 2, 0)", core::Variant::Null()},
      {"SUBSTR('açúcar', 2, 3)", "çúc"},
      {"INSTR('abcabc', 'b')", 2},
      {"INSTR('abcabc', 'b', 1, 2)", 5},
      {"INSTR('abcabc', 'b', -1)", 5},
      {"INSTR('abcabc', 'z')", 0},
      {"LENGTH('ação')", 4},
      {"LENGTH('')", core::Variant::Null()},
      {"LPAD('7', 3, '0')", "007"},
      {"LPAD('12345', 3)", "123"},
      {"RPAD('ab', 5, '*')", "ab***"},
      {"LPAD('x', 0)", core::Variant::Null()},
      {"UPPER('ação')", "AÇÃO"},
      {"LOWER('AÇÃO')", "ação"},
      {"INITCAP('joão da silva')", "João Da Silva"},
      {"TRIM('  a b  ')", "a b"},
      {"TRIM('   ')", core::Variant::Null()},
      {"TRIM(LEADING '0' FROM '00120')", "120"},
      {"LTRIM('xxaxx', 'x')", "axx"},
      {"RTRIM('xxaxx', 'x')", "xxa"},
      {"REPLACE('a.b.c', '.', '')", "abc"},
      {"REPLACE('a.b.c', '.')", "abc"},
      {"REPLACE('a.b.c', '.', '-')", "a-b-c"},
      {"CONCAT('a', NULL)", "a"},
      {"TRANSLATE('a-b/c', '-/', ' ')", "a bc"},
      {"CHR(65)", "A"},
      {"ASCII('A')", 65},
      {"CASE WHEN 1 = 2 THEN 'x' ELSE 'y' END", "y"},
      {"CASE 2 WHEN 1 THEN 'um' WHEN 2 THEN 'dois' END", "dois"},
  };
  for (const auto& c : cases) ExpectValue(Scalar(std::string("SELECT ") + c.expr + " FROM DUAL"), c.expected, c.expr);
}

TEST_F(OracleTest, NumberFunctionsFollowOracle) {
  // MOD keeps the sign of the dividend and returns the dividend when the divisor is 0. ROUND moves
  // halves away from zero, and a negative digit count rounds left of the decimal separator:
  // 1234.5678 to -2 is 1200. FLOOR goes down, so -1.5 gives -2. In '9G999D99' the G matches the
  // dot and the D the comma of '1.234,56'.
  const Case cases[] = {
      {"10 / 4", 2.5},
      {"7 - 2 * 3", 1},
      {"-(2 + 3)", -5},
      {"MOD(10, 3)", 1},
      {"MOD(-10, 3)", -1},
      {"MOD(5, 0)", 5},
      {"TRUNC(15.79)", 15},
      {"TRUNC(15.79, 1)", 15.7},
      {"TRUNC(-15.79)", -15},
      {"ROUND(2.5)", 3},
      {"ROUND(-2.5)", -3},
      {"ROUND(1.005, 2)", 1.01},
      {"ROUND(1234.5678, -2)", 1200},
      {"FLOOR(-1.5)", -2},
      {"CEIL(1.2)", 2},
      {"ABS(-3)", 3},
      {"SIGN(-0.1)", -1},
      {"POWER(2, 10)", 1024},
      {"GREATEST(1, 5, 3)", 5},
      {"LEAST(4, 2, 8)", 2},
      {"GREATEST('b', 'a')", "b"},
      {"GREATEST(1, NULL)", core::Variant::Null()},
      {"TO_NUMBER('1234,5')", 1234.5},
      {"TO_NUMBER('1.234,56', '9G999D99')", 1234.56},
      {"TO_NUMBER('42')", 42},
  };
  for (const auto& c : cases) ExpectValue(Scalar(std::string("SELECT ") + c.expr + " FROM DUAL"), c.expected, c.expr);
}

TEST_F(OracleTest, ToCharNumberModels) {
  // Without FM the result is padded to the model's width plus one place for the sign: '999G990D00'
  // gives 11 characters. A number too large for its model gives only # signs, so 123 under '99' is
  // three of them. D follows the session's comma, but a dot written in the model stays a dot.
  // Without a model the zero before the comma is dropped, as in ",5".
  const Case cases[] = {
      {"TO_CHAR(1234.5, 'FM999G990D00')", "1.234,50"},
      {"TO_CHAR(0.5, 'FM999G990D00')", "0,50"},
      {"TO_CHAR(-1234.5, 'FM999G990D00')", "-1.234,50"},
      {"TO_CHAR(1234.5, '999G990D00')", "   1.234,50"},
      {"TO_CHAR(5, '09')", " 05"},
      {"TO_CHAR(5, 'FM09')", "05"},
      {"TO_CHAR(123, '99')", "###"},
      {"TO_CHAR(1.5, 'FM999D99')", "1,5"},
      {"TO_CHAR(1234.5, 'FM9999.00')", "1234.50"},
      {"TO_CHAR(0.5)", ",5"},
      {"TO_CHAR(1234567)", "1234567"},
      {"TO_CHAR(-2.25)", "-2,25"},
      {"TO_CHAR(12.3, 'FM' || '990D000')", "12,300"},
  };
  for (const auto& c : cases) ExpectValue(Scalar(std::string("SELECT ") + c.expr + " FROM DUAL"), c.expected, c.expr);
}

// Month and day names come out in Portuguese, and D counts Sunday as 1. Fields absent from a
// TO_DATE model are filled from the clock, so '10' read with 'DD' is 10 March 2026. The bind :V is
// never passed, so TO_DATE receives NULL and NULL passes through TO_CHAR.
TEST_F(OracleTest, DateFormatModelsBothWays) {
  // 2026-03-15 10:30:00 is the fixed clock; a Sunday.
  const Case cases[] = {
      {"TO_CHAR(SYSDATE, 'DD/MM/YYYY')", "15/03/2026"},
      {"TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS')", "15/03/2026 10:30:00"},
      {"TO_CHAR(SYSDATE, 'YYYYMMDD')", "20260315"},
      {"TO_CHAR(SYSDATE, 'MM/YYYY')", "03/2026"},
      {"TO_CHAR(SYSDATE, 'YY')", "26"},
      {"TO_CHAR(SYSDATE, 'HH24:MI')", "10:30"},
      {"TO_CHAR(SYSDATE, 'HH:MI AM')", "10:30 AM"},
      {"TO_CHAR(SYSDATE, 'DD \"de\" fmMonth \"de\" YYYY')", "15 de Março de 2026"},
      {"TO_CHAR(SYSDATE, 'MON-YY')", "MAR-26"},
      {"TO_CHAR(SYSDATE, 'DY D')", "DOM 1"},
      {"TO_CHAR(SYSDATE)", "15/03/2026"},
      {"TO_CHAR(TO_DATE('05/01/2026 23:59:58', 'DD/MM/YYYY HH24:MI:SS'), 'YYYY-MM-DD HH24:MI:SS')", "2026-01-05 23:59:58"},
      {"TO_CHAR(TO_DATE('20260105', 'YYYYMMDD'), 'DD/MM/YYYY')", "05/01/2026"},
      {"TO_CHAR(TO_DATE('1/2/26', 'dd/MM/RR'), 'DD/MM/YYYY')", "01/02/2026"},
      {"TO_CHAR(TO_DATE('10', 'DD'), 'DD/MM/YYYY')", "10/03/2026"},
      {"TO_CHAR(TO_DATE(:V, 'dd/MM/YYYY HH24:MI:ss'), 'HH24:MI')", core::Variant::Null()},
  };
  for (const auto& c : cases) ExpectValue(Scalar(std::string("SELECT ") + c.expr + " FROM DUAL"), c.expected, c.expr);
}

TEST_F(OracleTest, DateArithmeticAndDateFunctions) {
  auto day = [](int y, int m, int d) { return core::EncodeDate(y, m, d); };
  // Read before the clock is moved near the end of the test, so the expected values and SYSDATE
  // share one instant.
  const double now = clock->Now();
  struct DateCase { const char* expr; double expected; };
  // ADD_MONTHS keeps the end of a month: 31 January goes to 28 February, and 28 February, being
  // the last day, goes to 31 March. Twelve months back is 365 days because no 29 February lies
  // between. ROUND goes down since 10:30 is before noon, and TRUNC by 'D' stays put because the
  // day is already a Sunday.
  const DateCase cases[] = {
      {"SYSDATE + 1", now + 1},
      {"SYSDATE - 0.5", now - 0.5},
      {"TRUNC(SYSDATE)", day(2026, 3, 15)},
      {"TRUNC(SYSDATE, 'MM')", day(2026, 3, 1)},
      {"TRUNC(SYSDATE, 'YYYY')", day(2026, 1, 1)},
      {"TRUNC(SYSDATE, 'D')", day(2026, 3, 15)},
      {"ROUND(SYSDATE)", day(2026, 3, 15)},
      {"ADD_MONTHS(TO_DATE('31/01/2026', 'DD/MM/YYYY'), 1)", day(2026, 2, 28)},
      {"ADD_MONTHS(TO_DATE('28/02/2026', 'DD/MM/YYYY'), 1)", day(2026, 3, 31)},
      {"ADD_MONTHS(SYSDATE, -12)", now - 365},
      {"LAST_DAY(TO_DATE('10/02/2028', 'DD/MM/YYYY'))", day(2028, 2, 29)},
      {"DATE '2026-12-25'", day(2026, 12, 25)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    auto r = Run(std::string("SELECT ") + c.expr + " D FROM DUAL");
    // Both the column and the value must be a date, since a plain number of days would pass the
    // comparison below.
    EXPECT_EQ(r.columns[0].type, db::TFieldType::ftDateTime);
    EXPECT_EQ(r.rows[0][0].VarType(), core::varDate);
    // Dates are doubles counted in days, and the arithmetic may differ in the last bits. The
    // tolerance of 1e-9 days is under a tenth of a millisecond.
    EXPECT_NEAR(r.rows[0][0].AsDateTime(), c.expected, 1e-9);
  }
  // Subtracting two dates gives a plain number of days, here 20 minus 15.
  EXPECT_DOUBLE_EQ(Scalar("SELECT TO_DATE('20/03/2026','DD/MM/YYYY') - TRUNC(SYSDATE) FROM DUAL").AsFloat(), 5);
  // Both dates fall on the 15th, so the result is exactly 2, with no fraction of a month.
  EXPECT_DOUBLE_EQ(Scalar("SELECT MONTHS_BETWEEN(TO_DATE('15/05/2026','DD/MM/YYYY'), TRUNC(SYSDATE)) FROM DUAL").AsFloat(), 2);
  EXPECT_EQ(Scalar("SELECT CASE WHEN SYSDATE > TO_DATE('14/03/2026','DD/MM/YYYY') THEN 1 ELSE 0 END FROM DUAL").AsInteger(), 1);
  EXPECT_EQ(Scalar("SELECT EXTRACT(MONTH FROM SYSDATE) FROM DUAL").AsInteger(), 3);
  // Oracle's DATE keeps whole seconds.
  clock->Set(day(2026, 3, 15) + 0.5 + 0.4 / 86400.0);
  // The clock now stands 0.4 seconds past noon, and that fraction must not show up in the text.
  EXPECT_EQ(Scalar("SELECT TO_CHAR(SYSDATE, 'HH24:MI:SS') FROM DUAL").AsString(), "12:00:00");
}

TEST_F(OracleTest, BadFormatTextsRaiseOracleErrors) {
  struct ErrCase { const char* sql; const char* message; };
  // Each text breaks one rule. '01/01/2026 10' has input left after the model ends, '12345' has
  // more digits than '999' allows, and '1,234' has three decimals where '9D99' takes two. The DATE
  // literal accepts a date only, so a time after it is refused.
  const ErrCase cases[] = {
      {"SELECT TO_DATE('32/01/2026', 'DD/MM/YYYY') FROM DUAL", "ORA-01847: day of month must be between 1 and last day of month"},
      {"SELECT TO_DATE('01/13/2026', 'DD/MM/YYYY') FROM DUAL", "ORA-01843: not a valid month"},
      {"SELECT TO_DATE('01/01/2026 10', 'DD/MM/YYYY') FROM DUAL", "ORA-01830: date format picture ends before converting entire input string"},
      {"SELECT TO_DATE('aa/01/2026', 'DD/MM/YYYY') FROM DUAL", "ORA-01858: a non-numeric character was found where a numeric was expected"},
      {"SELECT TO_CHAR(SYSDATE, 'XX') FROM DUAL", "ORA-01821: date format not recognized"},
      {"SELECT TO_NUMBER('12a') FROM DUAL", "ORA-01722: invalid number"},
      {"SELECT TO_NUMBER('12345', '999') FROM DUAL", "ORA-01722: invalid number"},
      {"SELECT TO_NUMBER('1,234', '9D99') FROM DUAL", "ORA-01722: invalid number"},
      {"SELECT DATE '2026-03-15 10:00:00' FROM DUAL", "ORA-01861: literal does not match format string"},
      {"SELECT 1 / 0 FROM DUAL", "ORA-01476: divisor is equal to zero"},
  };
  // The whole message is compared, not just the ORA code, so a change of wording fails too.
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.sql), c.message) << c.sql;
}
