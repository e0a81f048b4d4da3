// The session's language settings on the embedded database: the defaults of
// a new session, ALTER SESSION SET, KORVA.SET_NLS_PARAMETERS, the NLS
// argument of TO_CHAR, TO_NUMBER and TO_DATE, and the date models' month
// names and Julian days.
#include "OracleTestSupport.h"

using namespace oratest;

namespace {

// Checks how numbers, dates and currency turn into text, and back, under a session's language
// settings. Text evaluates one SQL expression against DUAL, and Expect runs a table of them in
// order on the fixture's session. A setting changed through Run therefore holds for the tables
// that follow it in the same test. Each test begins with a new session and a fixed clock, so
// SYSDATE can be compared with literal text and nothing altered has to be put back. Statements
// expected to fail go through ErrorOf, and the whole message is compared.
class NlsTest : public OracleTest {
protected:
  // A Null result becomes the marker text, so it can stand in the same table as ordinary results.
  // The expression is pasted in as it is, so quotes inside it must already follow SQL rules.
  std::string Text(const std::string& expr) {
    core::Variant v = Scalar("SELECT " + expr + " FROM DUAL");
    return v.IsNull() ? "<null>" : v.AsString();
  }
  struct Case {
    const char* expr;
    const char* text;
  };
  // EXPECT_EQ lets the remaining rows run after a mismatch, and the streamed expression tells
  // which row failed, since they share one source line. An error thrown by the database ends the
  // table instead.
  void Expect(const std::vector<Case>& cases) {
    for (const auto& c : cases) EXPECT_EQ(Text(c.expr), c.text) << c.expr;
  }
};

}  // namespace

TEST_F(NlsTest, NewSessionFormatsAsTheHostsBrazilianClients) {
  // 2026-03-15 10:30:00 is the fixed clock; a Sunday.
  Expect({
      {"TO_CHAR(1234.5, 'FM9G990D00')", "1.234,50"},
      {"TO_CHAR(0.5)", ",5"},
      {"'v=' || -2.25", "v=-2,25"},
      {"TO_NUMBER('1,5') * 2", "3"},
      {"TO_CHAR(1234.5, 'FML9G990D00')", "R$1.234,50"},
      {"TO_CHAR(SYSDATE)", "15/03/2026"},
      {"TO_CHAR(SYSDATE, 'FMDay, DD \"de\" Month')", "Domingo, 15 de Março"},
      {"TO_CHAR(SYSDATE, 'FMDD FMDay') || '|'", "15 Domingo      |"},  // a second FM pads again
      {"TO_CHAR(SYSDATE, 'DY MON')", "DOM MAR"},
      {"TO_CHAR(SYSDATE, 'MONTH') || '|'", "MARÇO    |"},
  });
}

// The first character of NLS_NUMERIC_CHARACTERS is the decimal mark and the second the group mark,
// so '.,' turns 1.234,50 into 1,234.50. Implicit conversions follow it as well: '2.5' + 1 is read
// and written with the dot.
TEST_F(NlsTest, AlterSessionChangesTheSettingsOfThatSessionOnly) {
  Run("ALTER SESSION SET NLS_NUMERIC_CHARACTERS = '.,'");
  Expect({
      {"TO_CHAR(1234.5, 'FM9G990D00')", "1,234.50"},
      {"TO_CHAR(0.5)", ".5"},
      {"'v=' || -2.25", "v=-2.25"},
      {"TO_NUMBER('1.5') * 2", "3"},
      {"TO_CHAR('2.5' + 1)", "3.5"},
  });
  // The comma is now the group mark, which a conversion without a format model does not accept.
  EXPECT_EQ(ErrorOf("SELECT TO_NUMBER('1,5') FROM DUAL"), "ORA-01722: invalid number");
  // One statement may carry several settings. The padded MONTH still fills nine characters, the
  // length of SEPTEMBER, so MARCH gets four blanks.
  Run("ALTER SESSION SET NLS_DATE_LANGUAGE = AMERICAN NLS_DATE_FORMAT = 'YYYY-MM-DD'");
  Expect({
      {"TO_CHAR(SYSDATE, 'FMDay, Month DD')", "Sunday, March 15"},
      {"TO_CHAR(SYSDATE, 'DY MON')", "SUN MAR"},
      {"TO_CHAR(SYSDATE, 'MONTH') || '|'", "MARCH    |"},
      {"TO_CHAR(SYSDATE)", "2026-03-15"},
      {"TO_CHAR(TO_DATE('15-MAR-2026', 'DD-MON-YYYY'), 'DD/MM/YYYY')", "15/03/2026"},
      {"TO_CHAR(DATE '2026-12-25' + 0)", "2026-12-25"},
  });
  // Only the current language's names are read: DEZEMBRO is a month in the default session but not
  // under AMERICAN.
  EXPECT_EQ(ErrorOf("SELECT TO_DATE('15-DEZEMBRO-2026', 'DD-MONTH-YYYY') FROM DUAL"), "ORA-01843: not a valid month");
  Run("ALTER SESSION SET NLS_DATE_LANGUAGE = 'SPANISH'");
  EXPECT_EQ(Text("TO_CHAR(SYSDATE, 'FMDay DD \"de\" Month')"), "Domingo 15 de Marzo");
  // Another session keeps its own settings.
  auto other = db::sqlite::OpenEmbedded({":memory:", "KORVA"});
  // The first session still writes .5 at this point, so the comma shows that the settings belong
  // to the connection and not to the process.
  EXPECT_EQ(other->Execute("SELECT TO_CHAR(0.5) FROM DUAL").rows[0][0].AsString(), ",5");
  // A block's own conversions follow the session too.
  std::vector<db::Bind> out{db::Bind{"R", core::Variant::Null()}};
  out[0].direction = db::TParamType::ptOutput;
  // Assigning 0.5 to a VARCHAR2 converts it inside the block, before the value reaches the bind,
  // so the dot can only come from the block's own conversion.
  session->Execute("DECLARE V VARCHAR2(10); BEGIN V := 0.5; :R := V; END;", out);
  EXPECT_EQ(out[0].value.AsString(), ".5");
}

TEST_F(NlsTest, SetNlsParametersGivesTheSessionTheModulesSettingsBack) {
  // The three settings are moved away from the defaults first; otherwise the checks would pass
  // even if the procedure did nothing.
  Run("ALTER SESSION SET NLS_NUMERIC_CHARACTERS = '.,' NLS_DATE_LANGUAGE = AMERICAN NLS_DATE_FORMAT = 'DD-MON-RR'");
  Run("BEGIN KORVA.SET_NLS_PARAMETERS; END;");
  Expect({
      {"TO_CHAR(0.5)", ",5"},
      {"TO_CHAR(SYSDATE)", "15/03/2026"},
      {"TO_CHAR(SYSDATE, 'FMMonth')", "Março"},
  });
  // The key-list insert relies on them: numbers and dates as the module's text.
  Run("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, :V)", {db::Bind{"V", "1234,5"}});
  // Under DD-MON-RR this text would not be in the session's format. Read as DD/MM/YYYY it is 17
  // December, and 17 cannot be mistaken for a month.
  Run("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, DATA) VALUES (2, :V)", {db::Bind{"V", "17/12/2026"}});
  EXPECT_DOUBLE_EQ(Scalar("SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1").AsFloat(), 1234.5);
  EXPECT_DOUBLE_EQ(Scalar("SELECT DATA FROM KORVA.CLAUSULA_IN WHERE CHAVE = 2").AsDateTime(), core::EncodeDate(2026, 12, 17));
}

// Doubled quotes are SQL escapes, so ''.,'' reaches the function as '.,'. The parameter name may
// be in lower case and the blanks around the equals sign left out, while a Null argument makes the
// result Null. The first row needs TRIM because a model without FM keeps a leading blank for the
// sign.
TEST_F(NlsTest, NlsArgumentOverridesTheSessionForOneCall) {
  Expect({
      // A weight as the traceability documents carry it.
      {"TRIM(TO_CHAR(1234.5, '9G990D000', 'NLS_NUMERIC_CHARACTERS = ''.,'''))", "1,234.500"},
      {"TO_CHAR(0.25, 'FM0D00', 'nls_numeric_characters=''.,''')", "0.25"},
      {"TO_CHAR(10, 'FML99', 'NLS_CURRENCY = ''US$''')", "US$10"},
      {"TO_NUMBER('1,234.5', '9G999D9', 'NLS_NUMERIC_CHARACTERS = ''.,''') * 2", "2469"},
      {"TO_CHAR(SYSDATE, 'FMMonth', 'NLS_DATE_LANGUAGE = AMERICAN')", "March"},
      {"TO_CHAR(SYSDATE, 'DY', 'NLS_DATE_LANGUAGE = ''BRAZILIAN PORTUGUESE''')", "DOM"},
      {"TO_CHAR(TO_DATE('15 march 2026', 'DD MONTH YYYY', 'NLS_DATE_LANGUAGE = ENGLISH'), 'DD/MM/YYYY')", "15/03/2026"},
      {"TO_CHAR(1, '9', NULL)", "<null>"},
      // The session is left as it was.
      {"TO_CHAR(0.5)", ",5"},
  });
}

// A bad value in ALTER SESSION gives ORA-12705, while a bad NLS argument of a function gives
// ORA-12702. The argument must also suit the function: a date language is refused for a number,
// and ',.' is refused by TO_DATE although the session could take it.
TEST_F(NlsTest, BadSettingsAreRefusedWithOraclesErrors) {
  const char* prefix = "Oracle construct not supported by the embedded database: ";
  const struct {
    const char* sql;
    // Held as std::string because some messages are joined at run time; a plain pointer would
    // outlive the temporary it came from.
    std::string message;
  } cases[] = {
      {"ALTER SESSION SET NLS_NUMERIC_CHARACTERS = '..'",
       "ORA-12705: Cannot access NLS data files or invalid environment specified"},
      {"ALTER SESSION SET NLS_NUMERIC_CHARACTERS = ',1'",
       "ORA-12705: Cannot access NLS data files or invalid environment specified"},
      {"ALTER SESSION SET NLS_DATE_LANGUAGE = KLINGON",
       "ORA-12705: Cannot access NLS data files or invalid environment specified"},
      {"ALTER SESSION SET NLS_DATE_FORMAT = 'DD/ZZ'", "ORA-01821: date format not recognized"},
      {"ALTER SESSION SET NADA = 1", "ORA-02248: invalid option for ALTER SESSION"},
      {"ALTER SESSION SET NLS_SORT = BINARY_CI", std::string(prefix) + "ALTER SESSION SET NLS_SORT"},
      {"ALTER SESSION SET NLS_DATE_LANGUAGE = FRENCH", std::string(prefix) + "NLS_DATE_LANGUAGE FRENCH"},
      {"ALTER SESSION ENABLE PARALLEL DML", std::string(prefix) + "ALTER SESSION ENABLE"},
      {"SELECT TO_CHAR(1, '9', 'NLS_DATE_LANGUAGE = AMERICAN') FROM DUAL",
       "ORA-12702: invalid NLS parameter string used in SQL function"},
      {"SELECT TO_CHAR(1, '9', 'NLS_NUMERIC_CHARACTERS = ''..''') FROM DUAL",
       "ORA-12702: invalid NLS parameter string used in SQL function"},
      {"SELECT TO_DATE('1', 'DD', 'NLS_NUMERIC_CHARACTERS = '',.''') FROM DUAL",
       "ORA-12702: invalid NLS parameter string used in SQL function"},
      {"SELECT TO_NUMBER('1', '9', 'BOBAGEM') FROM DUAL",
       "ORA-12702: invalid NLS parameter string used in SQL function"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.sql), c.message) << c.sql;
  // Nothing of a refused statement took effect.
  EXPECT_EQ(Text("TO_CHAR(0.5)"), ",5");
}

// MM, MON and MONTH each take a full or an abbreviated name here, in either letter case. The
// Julian numbers agree with each other: 2461115 - 2451545 is 9570 days, the distance from
// 01/01/2000 to 15/03/2026. Day 074 is 31 + 28 + 15, again 15 March.
TEST_F(NlsTest, DateModelsReadMonthNamesAndJulianDays) {
  Expect({
      {"TO_CHAR(TO_DATE('15/MARÇO/2026', 'DD/MM/YYYY'), 'DD/MM/YYYY')", "15/03/2026"},
      {"TO_CHAR(TO_DATE('15-mar-2026', 'DD-MM-YYYY'), 'DD/MM/YYYY')", "15/03/2026"},
      {"TO_CHAR(TO_DATE('15 Dezembro 2026', 'DD MON YYYY'), 'DD/MM/YYYY')", "15/12/2026"},
      {"TO_CHAR(TO_DATE('15 DEZ 2026', 'DD MONTH YYYY'), 'DD/MM/YYYY')", "15/12/2026"},
      {"TO_CHAR(TO_DATE('2461115', 'J'), 'DD/MM/YYYY')", "15/03/2026"},
      {"TO_CHAR(TO_DATE(2451545, 'J'), 'DD/MM/YYYY')", "01/01/2000"},
      {"TO_CHAR(SYSDATE, 'J')", "2461115"},
      {"TO_CHAR(TO_DATE('2026 074', 'YYYY DDD'), 'DD/MM/YYYY')", "15/03/2026"},
      {"TO_CHAR(TO_DATE('January 15, 1989, 11:00 P.M.', 'Month dd, YYYY, HH:MI A.M.', 'NLS_DATE_LANGUAGE = American'), "
       "'DD/MM/YYYY HH24:MI')",
       "15/01/1989 23:00"},
      {"TO_CHAR(SYSDATE, 'HH:MI A.M. AD')", "10:30 A.M. AD"},
  });
  // Zero is the value just below the lowest Julian day accepted.
  EXPECT_EQ(ErrorOf("SELECT TO_DATE('0', 'J') FROM DUAL"), "ORA-01854: julian date must be between 1 and 5373484");
  EXPECT_EQ(ErrorOf("SELECT TO_DATE('15/XYZ/2026', 'DD/MM/YYYY') FROM DUAL"), "ORA-01843: not a valid month");
}
