// What the dialect does with input no module statement sends: blocks naming
// binds nobody passed, nesting deep enough to exhaust a recursive parser,
// very long || chains and numbers beyond NUMBER's range.
#include "OracleTestSupport.h"

#include <functional>

#include "platform/db/oracle/Translator.h"

using namespace oratest;

namespace {

const std::string kTooDeep = "Oracle construct not supported by the embedded database: nesting deeper than 100 levels";

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A catalog without tables: enough to translate statements on DUAL.
class NoTables : public db::oracle::Catalog {
public:
  const db::oracle::TableDef* FindTable(const std::string&) override { return nullptr; }
  bool IsHostFunction(const std::string&) const override { return false; }
  bool IsHostProcedure(const std::string&) const override { return false; }
  std::string DefaultSchema() const override { return "KORVA"; }
  bool LinkExists(const std::string&) override { return false; }
};

// The message the translator raises, "" when it translates.
std::string TranslationError(const std::string& sql) {
  NoTables catalog;
  try {
    db::oracle::Translate(sql, catalog);
  } catch (const db::EOracleError& e) {
    return e.Message();
  }
  return "";
}

db::Bind Out(const std::string& name) {
  db::Bind b = db::Bind{name, core::Variant::Null()};
  b.direction = db::TParamType::ptOutput;
  return b;
}

}  // namespace

// Every bind a block names must be passed: reading one, assigning one (which
// once wrote past the caller's list) or using one in a statement of the
// block raises ORA-01008 before the block does anything.
TEST_F(OracleTest, ABlockNamingABindNobodyPassedRaisesNotAllVariablesBound) {
  const char* const blocks[] = {
      "BEGIN INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL) VALUES (1); :NOVO := 1; END;",
      "BEGIN INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL) VALUES (1); :R := :LIDO; END;",
      "BEGIN INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL) VALUES (:ID); END;",
      "BEGIN INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL) VALUES (1); SELECT 2 INTO :OUTRO FROM DUAL; END;",
  };
  for (const char* block : blocks) {
    SCOPED_TRACE(block);
    EXPECT_EQ(ErrorOf(block, {Out("R")}), "ORA-01008: not all variables bound");
    EXPECT_EQ(Count("KORVA_NFE.NOTA_FISCAL"), 0);
  }
  std::vector<db::Bind> binds{Out("R"), db::Bind{"lido", 7}};
  session->Execute("BEGIN :R := :LIDO + 1; END;", binds);
  EXPECT_EQ(binds[0].value.AsInteger(), 8);
}

// Each recursive construct at the deepest nesting that translates, and one
// level more; far deeper is refused the same way instead of overflowing the
// stack.
TEST_F(OracleTest, NestingPastTheLimitIsRefusedByName) {
  struct Case {
    const char* name;
    std::function<std::string(int)> statement;
    int deepest;  // the last that translates
  } cases[] = {
      {"parentheses", [](int n) { return "SELECT " + Repeat("(", n) + "1" + Repeat(")", n) + " FROM DUAL"; },
       db::oracle::kMaxNesting - 2},
      {"function calls", [](int n) { return "SELECT " + Repeat("NVL(", n) + "1" + Repeat(", 0)", n) + " FROM DUAL"; },
       db::oracle::kMaxNesting - 2},
      {"subqueries",
       [](int n) { return Repeat("SELECT (", n) + "SELECT 1 FROM DUAL" + Repeat(") FROM DUAL", n); },
       (db::oracle::kMaxNesting - 1) / 2},
      {"NOT", [](int n) { return "SELECT 1 FROM DUAL WHERE " + Repeat("NOT ", n) + "1 = 1"; },
       db::oracle::kMaxNesting - 2},
      {"signs", [](int n) { return "SELECT " + Repeat("- ", n) + "1 FROM DUAL"; }, db::oracle::kMaxNesting - 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TranslationError(c.statement(c.deepest)), "");
    EXPECT_EQ(TranslationError(c.statement(c.deepest + 1)), kTooDeep);
    EXPECT_EQ(ErrorOf(c.statement(5000)), kTooDeep);
  }
}

TEST_F(OracleTest, BlocksNestedPastTheLimitAreRefusedAndJustUnderItRun) {
  auto blocks = [](int n) { return Repeat("BEGIN ", n) + ":R := 'fundo';" + Repeat(" END;", n); };
  auto ifs = [](int n) { return "BEGIN " + Repeat("IF 1 = 1 THEN ", n) + ":R := 'fundo';" + Repeat(" END IF;", n) + " END;"; };
  auto loops = [](int n) {
    return "BEGIN " + Repeat("FOR i IN 1..1 LOOP ", n) + ":R := 'fundo';" + Repeat(" END LOOP;", n) + " END;";
  };
  struct Case {
    const char* name;
    std::function<std::string(int)> block;
    int deepest;
  } cases[] = {
      {"blocks", blocks, db::oracle::kMaxNesting},
      {"IF", ifs, db::oracle::kMaxNesting - 1},
      {"loops", loops, db::oracle::kMaxNesting - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<db::Bind> binds{Out("R")};
    session->Execute(c.block(c.deepest), binds);
    EXPECT_EQ(binds[0].value.AsString(), "fundo");
    EXPECT_EQ(ErrorOf(c.block(c.deepest + 1), {Out("R")}), kTooDeep);
    EXPECT_EQ(ErrorOf(c.block(3000), {Out("R")}), kTooDeep);
  }
}

TEST_F(OracleTest, LongConcatenationsAreJoined) {
  for (int n : {127, 128, 1000, 20000}) {
    SCOPED_TRACE(n);
    std::string chain = "'a'" + Repeat(" || 'a'", n - 1);
    EXPECT_EQ(Scalar("SELECT LENGTH(" + chain + ") FROM DUAL").AsInteger(), n);
  }
  // NULL || NULL stays NULL however the chain is cut.
  EXPECT_TRUE(Scalar("SELECT " + std::string("NULL") + Repeat(" || NULL", 250) + " FROM DUAL").IsNull());
  EXPECT_EQ(Scalar("SELECT " + Repeat("NULL || ", 150) + "'x'" + Repeat(" || NULL", 150) + " FROM DUAL").AsString(),
            "x");
}

// NUMBER holds magnitudes below 1E126: a literal past it overflows (it once
// became an infinity and was stored). PL/SQL variables keep their precision
// and take no boolean.
TEST_F(OracleTest, NumbersBeyondTheirRangeOrPrecisionAreRefused) {
  struct Case {
    const char* statement;
    const char* error;
  } cases[] = {
      {"SELECT 1E126 FROM DUAL", "ORA-01426: numeric overflow"},
      {"SELECT -1e400 FROM DUAL", "ORA-01426: numeric overflow"},
      {"INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, VALOR) VALUES (1, 1e400)", "ORA-01426: numeric overflow"},
      {"SELECT 9.99E125 FROM DUAL", ""},
      {"BEGIN :R := 1e130; END;", "ORA-01426: numeric overflow"},
      {"DECLARE n NUMBER(4,2); BEGIN n := 100; END;",
       "ORA-06502: PL/SQL: numeric or value error: number precision too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    EXPECT_EQ(ErrorOf(c.statement, {Out("R")}), c.error);
  }
  EXPECT_EQ(Count("KORVA_NFE.NOTA_FISCAL"), 0);
}

// Arithmetic past NUMBER's range overflows as a literal does, on its way
// into a column and on its way out to the caller; it is never stored as an
// infinity.
TEST_F(OracleTest, ArithmeticBeyondNumbersRangeOverflows) {
  Run("CREATE TABLE KORVA.T_GRANDE (N NUMBER, M NUMBER(20,2))");
  const char* const statements[] = {
      "INSERT INTO KORVA.T_GRANDE (N) SELECT 1e125*1e125*1e125 FROM DUAL",
      "INSERT INTO KORVA.T_GRANDE (N) SELECT -1e125*1e125 FROM DUAL",
      "INSERT INTO KORVA.T_GRANDE (N) VALUES (1e100 * 1e100)",
      "INSERT INTO KORVA.T_GRANDE (M) SELECT 1e125*1e125*1e125 FROM DUAL",
      "SELECT 1e125*1e125*1e125 FROM DUAL",
  };
  for (const char* statement : statements) {
    SCOPED_TRACE(statement);
    EXPECT_EQ(ErrorOf(statement), "ORA-01426: numeric overflow");
  }
  EXPECT_EQ(Count("KORVA.T_GRANDE"), 0);
  Run("INSERT INTO KORVA.T_GRANDE (N) SELECT 1e62*1e62 FROM DUAL");
  EXPECT_EQ(Count("KORVA.T_GRANDE"), 1);
}

// An expression of a block nested far past the limit is refused as quickly
// as one just past it (the parser once looked for the same parentheses
// again at every level).
TEST_F(OracleTest, ABlockExpressionNestedFarPastTheLimitIsRefused) {
  for (int n : {101, 400000}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(ErrorOf("BEGIN :R := " + Repeat("(", n) + "1" + Repeat(")", n) + "; END;", {Out("R")}), kTooDeep);
  }
}

// A quoted name is that name exactly: "abc" is not ABC.
TEST_F(OracleTest, QuotedColumnNamesAreComparedExactly) {
  Run("CREATE TABLE KORVA.T_Q (\"abc\" NUMBER, DEF NUMBER)");
  Run("INSERT INTO KORVA.T_Q (\"abc\", DEF) VALUES (1, 2)");
  EXPECT_EQ(Scalar("SELECT \"abc\" FROM KORVA.T_Q").AsInteger(), 1);
  EXPECT_EQ(Scalar("SELECT def FROM KORVA.T_Q").AsInteger(), 2);
  EXPECT_EQ(Scalar("SELECT \"DEF\" FROM KORVA.T_Q").AsInteger(), 2);
  EXPECT_EQ(ErrorOf("SELECT abc FROM KORVA.T_Q"), "ORA-00904: \"ABC\": invalid identifier");
  EXPECT_EQ(ErrorOf("SELECT \"def\" FROM KORVA.T_Q"), "ORA-00904: \"def\": invalid identifier");
  EXPECT_EQ(ErrorOf("UPDATE KORVA.T_Q SET ABC = 3"), "ORA-00904: \"ABC\": invalid identifier");
}

// A condition goes only to a BOOLEAN, and a BOOLEAN takes only a condition,
// as the host database's compiler checks before the block runs.
TEST_F(OracleTest, BooleansAndNumbersAreNotAssignedToEachOther) {
  const std::string wrongType = "ORA-06550: PLS-00382: expression is of wrong type";
  struct Case {
    const char* block;
    const char* result;  // what :R holds, or the error
  } cases[] = {
      {"DECLARE b BOOLEAN := TRUE; n NUMBER; BEGIN n := b; END;", nullptr},
      {"DECLARE n NUMBER; BEGIN n := TRUE; END;", nullptr},
      {"DECLARE n NUMBER := 1 = 1; BEGIN NULL; END;", nullptr},
      {"DECLARE n NUMBER(2); BEGIN n := (2 > 1 AND 1 > 0); END;", nullptr},
      {"DECLARE b BOOLEAN; BEGIN b := 5; END;", nullptr},
      {"DECLARE b BOOLEAN := 'S'; BEGIN NULL; END;", nullptr},
      {"BEGIN :R := 1 < 2; END;", nullptr},
      {"DECLARE b BOOLEAN := 1 < 2; n NUMBER := CASE WHEN b THEN 7 END; BEGIN :R := n; END;", "7"},
      {"DECLARE b BOOLEAN := NULL; n NUMBER := NULL; BEGIN b := (n IS NULL); IF b THEN :R := 'nulo'; END IF; END;",
       "nulo"},
      {"DECLARE CURSOR c IS SELECT 1 X FROM DUAL; b BOOLEAN; BEGIN OPEN c; b := c%ISOPEN; CLOSE c; "
       "IF b THEN :R := 'aberto'; END IF; END;",
       "aberto"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    std::vector<db::Bind> binds{Out("R")};
    if (!c.result) {
      EXPECT_EQ(ErrorOf(c.block, binds), wrongType);
      continue;
    }
    session->Execute(c.block, binds);
    EXPECT_EQ(binds[0].value.AsString(), c.result);
  }
}
