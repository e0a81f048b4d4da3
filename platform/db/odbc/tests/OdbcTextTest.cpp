// The ODBC backend's text work on its own: what reaches the driver for a
// statement and its binds (OUT binds of blocks included, which only Oracle can
// run), what the module sees of an Oracle diagnostic, NUMBER values read as
// text, and connection strings built from a database's parameters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/StringList.h"
#include "platform/db/odbc/OdbcDatabase.h"
#include "platform/db/odbc/OdbcText.h"

namespace {

using db::Bind;
using db::TFieldType;
using db::TParamType;
using db::odbc::SlotUse;

Bind B(const std::string& name, TParamType direction = TParamType::ptInput, TFieldType type = TFieldType::ftUnknown,
       core::Variant value = core::Variant::Null()) {
  Bind b;
  b.name = name;
  b.direction = direction;
  b.type = type;
  b.value = std::move(value);
  return b;
}

// "text | slot slot ...", a slot as bind index and use (i, o, io).
std::string Shown(const db::odbc::OdbcStatement& st) {
  // Slots are printed in the order of the question marks they fill, so the first slot belongs to
  // the first "?". A bind index of -1 stands for a marker that no bind answers.
  std::string s = st.text + " |";
  for (const auto& slot : st.slots)
    s += " " + std::to_string(slot.bind) + (slot.use == SlotUse::In ? "i" : slot.use == SlotUse::Out ? "o" : "io");
  return s;
}

TEST(OdbcText, NamedMarkersBecomePositionalOnesOutsideQuotesAndComments) {
  std::vector<Bind> binds = {B("a"), B("b")};
  // Indexes count from 0 in the list above, so :B finds "b" as 1 without regard to case. The
  // quoting cases check that the apostrophe in q'[it's :a]' does not end the literal. Neither ":="
  // nor "::" starts a marker, and "$" belongs to a name, so :a$1 is not :a followed by text and
  // gets -1.
  struct Case {
    const char* sql;
    const char* odbc;
  } cases[] = {
      {"SELECT :a, :B, :a FROM DUAL", "SELECT ?, ?, ? FROM DUAL | 0i 1i 0i"},
      {"SELECT ':a', \":b\", q'[it's :a]', Q'{:b}' FROM DUAL WHERE x = :b",
       "SELECT ':a', \":b\", q'[it's :a]', Q'{:b}' FROM DUAL WHERE x = ? | 1i"},
      {"SELECT 'it''s :a' -- :a\n, /* :b */ :a FROM DUAL", "SELECT 'it''s :a' -- :a\n, /* :b */ ? FROM DUAL | 0i"},
      {"BEGIN x := :a; y := a::b; END;", "BEGIN x := ?; y := a::b; END; | 0i"},
      {"SELECT :nao_ha, :a$1 FROM DUAL", "SELECT ?, ? FROM DUAL | -1i -1i"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(Shown(db::odbc::PrepareNamed(c.sql, binds)), c.odbc);
  }
}

TEST(OdbcText, OutBindsOfBlocksAreOutputParametersAndRepeatedOnesGetAVariable) {
  // The order fixes the indexes shown below: valor 0, total 1, nome 2, quando 3. The types matter
  // too, since a bind that moves into a variable is declared by its type: ftFloat gives NUMBER and
  // ftString gives VARCHAR2(32767).
  std::vector<Bind> binds = {B("valor"), B("total", TParamType::ptOutput, TFieldType::ftFloat),
                             B("nome", TParamType::ptInputOutput, TFieldType::ftString),
                             B("quando", TParamType::ptOutput, TFieldType::ftDateTime)};
  // In the second case nome is split in two: slot 2i fills NF$OUT2 before the original block runs
  // and slot 2o hands it back after. The total has no value to bring in, so it gets just the
  // closing 1o, while quando, written once, stays a plain output parameter inside the block.
  struct Case {
    const char* sql;
    const char* odbc;
  } cases[] = {
      // Each OUT bind written once: plain output parameters.
      {"BEGIN :total := F(:valor, :valor); :quando := G(:nome); END;",
       "BEGIN ? := F(?, ?); ? := G(?); END; | 1o 0i 0i 3o 2io"},
      // :total read back after being assigned, :nome read and written: both
      // live in a variable of the block, handed back at the end.
      {"BEGIN :total := :valor; IF :total > 0 THEN :nome := :nome || 'x'; END IF; :quando := SYSDATE; END;",
       "DECLARE NF$OUT1 NUMBER; NF$OUT2 VARCHAR2(32767); BEGIN NF$OUT2 := ?; BEGIN NF$OUT1 := ?; IF NF$OUT1 > 0 "
       "THEN NF$OUT2 := NF$OUT2 || 'x'; END IF; ? := SYSDATE; END; ? := NF$OUT1; ? := NF$OUT2; END; "
       "| 2i 0i 3o 1o 2o"},
      // Outside a block nothing is rewritten.
      {"UPDATE T SET A = :total, B = :total", "UPDATE T SET A = ?, B = ? | 1o 1o"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(Shown(db::odbc::PrepareNamed(c.sql, binds)), c.odbc);
  }
}

TEST(OdbcText, TranslatedNumberedMarkersFollowTheTranslatorsBindNames) {
  // A number points into the translator's name list, and that name is then looked up among the
  // binds. Thus ?2 is "X", bind 0, and ?1 is "ID", bind 1. The ?3 lies past the two names and gets
  // -1, and the quoted '?1' is left as text.
  std::vector<Bind> binds = {B("x"), B("id")};
  EXPECT_EQ(Shown(db::odbc::PrepareNumbered("SELECT ?2, '?1', ?1 || ?2, ?3", {"ID", "X"}, binds)),
            "SELECT ?, '?1', ? || ?, ? | 0i 1i 0i -1i");
}

TEST(OdbcText, TheOracleErrorInsideADriverDiagnostic) {
  // With several ORA- lines the first gives the code, so 20001 wins over the 6512 that tells the
  // position. The text starts at that first ORA-, dropping the driver's prefixes, and loses its
  // final line break. A diagnostic without ORA- gives 0 and comes back whole.
  struct Case {
    const char* diagnostic;
    int code;
    const char* message;
  } cases[] = {
      {"[Oracle][ODBC][Ora]ORA-00942: table or view does not exist\n", 942, "ORA-00942: table or view does not exist"},
      {"[Oracle][ODBC][Ora]ORA-20001: Nota já autorizada\nORA-06512: at line 3\n", 20001,
       "ORA-20001: Nota já autorizada\nORA-06512: at line 3"},
      {"[Oracle][ODBC][Ora]ORA-12154: TNS:could not resolve the connect identifier specified", 12154,
       "ORA-12154: TNS:could not resolve the connect identifier specified"},
      {"[unixODBC][Driver Manager]Driver does not support this function", 0,
       "[unixODBC][Driver Manager]Driver does not support this function"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.diagnostic);
    EXPECT_EQ(db::odbc::OraCodeIn(c.diagnostic), c.code);
    EXPECT_EQ(db::odbc::OracleText(c.diagnostic), c.message);
  }
}

TEST(OdbcText, NumbersReadAsText) {
  // The field type is a wish, not a promise. For ftFloat, 9007199254740993 is 2^53 + 1, which a
  // double would hold as ...992, so an integer comes back. For ftInteger, 3000000000 exceeds 32
  // bits and becomes a 64-bit value. A comma is read as the decimal point, leading zeros are
  // dropped, and text that is no number is returned as it is.
  struct Case {
    const char* text;
    TFieldType field;
    std::string shown;  // Variant::DebugString
  } cases[] = {
      {"42", TFieldType::ftInteger, core::Variant(42).DebugString()},
      {"42", TFieldType::ftFloat, core::Variant(42.0).DebugString()},
      {"-1,5", TFieldType::ftFloat, core::Variant(-1.5).DebugString()},
      {".25", TFieldType::ftFloat, core::Variant(0.25).DebugString()},
      {"1E+30", TFieldType::ftFloat, core::Variant(1e30).DebugString()},
      // Past 2^53 a double would round: a 64-bit integer keeps every digit.
      {"9007199254740993", TFieldType::ftFloat, core::Variant(int64_t{9007199254740993}).DebugString()},
      {"3000000000", TFieldType::ftInteger, core::Variant(int64_t{3000000000}).DebugString()},
      // Past 64 bits: the exact decimal text.
      {"123456789012345678901234567890", TFieldType::ftFloat,
       core::Variant("123456789012345678901234567890").DebugString()},
      {"-0099999999999999999999", TFieldType::ftFloat, core::Variant("-99999999999999999999").DebugString()},
      {"abc", TFieldType::ftFloat, core::Variant("abc").DebugString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(db::odbc::NumberFromText(c.text, c.field).DebugString(), c.shown);
  }
}

TEST(OdbcText, ConnectionStringsFromADatabasesParameters) {
  core::TStringList params;
  params.Add("SERVER NAME=KORVAPRD");
  params.Add("USER NAME=NFUSER");
  params.Add("PASSWORD=s;e{c");
  params.Add("NET PROTOCOL=TNS");
  params.Add("DEFAULT COMPANY=3");
  // SERVER NAME, USER NAME and PASSWORD become DBQ, UID and PWD, and the other two parameters do
  // not reach the string. The password holds ";" and "{", so it is put in braces. In the second
  // case the DSN suppresses DBQ, and its UID=APP stands against NFUSER.
  struct Case {
    const char* dataSource;
    const char* result;
  } cases[] = {
      {"DRIVER={Oracle 21 ODBC driver}", "DRIVER=Oracle 21 ODBC driver;DBQ=KORVAPRD;UID=NFUSER;PWD={s;e{c}"},
      // A data source names its own server; what it sets wins.
      {"DSN=KORVA;UID=APP", "DSN=KORVA;UID=APP;PWD={s;e{c}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dataSource);
    EXPECT_EQ(db::odbc::ConnectionString(c.dataSource, params), c.result);
  }
  core::TStringList bad;
  // A closing brace is what ends a value in braces, so this password is refused with an error
  // instead of being sent cut short.
  bad.Add("PASSWORD=a}b");
  try {
    db::odbc::ConnectionString("DSN=KORVA", bad);
    FAIL() << "no error";
  } catch (const core::EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "The value of PWD holds '}', which an ODBC connection string cannot carry");
  }
}

TEST(OdbcText, PasswordsAreMaskedWhereverAConnectionStringIsShown) {
  // A braced value is masked as a whole, including what follows its inner "}", so nothing of
  // {se;gr}edo} remains. In a quoted message the closing quotation mark ends the value. In the
  // last case PWD= is the value of UID, not a keyword, and stays.
  struct Case {
    const char* text;
    const char* masked;
  } cases[] = {
      {"DSN=A;UID=u;PWD=segredo", "DSN=A;UID=u;PWD=********"},
      {"DSN=A;pwd={se;gr}edo};UID=u", "DSN=A;pwd=********;UID=u"},
      {"falhou \"DSN=A;Password=x1\": motivo", "falhou \"DSN=A;Password=********\": motivo"},
      {"DSN=A;UID=PWD=", "DSN=A;UID=PWD="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(db::odbc::MaskPassword(c.text), c.masked);
  }
}

}  // namespace
