// Parameter parsing and typed binds.
#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/db/Params.h"

using db::ParseSQLParams;

namespace {

struct ParseCase {
  const char* sql;
  const char* sent;
  std::vector<std::string> names;
};

class ParseSQLParamsTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseSQLParamsTest, FindsNamesAndSendsText) {
  const ParseCase& c = GetParam();
  db::ParsedSQL p = ParseSQLParams(c.sql);
  EXPECT_EQ(p.text, c.sent);
  EXPECT_EQ(p.names, c.names);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseSQLParamsTest,
    ::testing::Values(
        ParseCase{"select * from t where a = :A and b = :b or c = :a", "select * from t where a = :A and b = :b or c = :a",
                  {"A", "b"}},
        ParseCase{"select '12::30' x, 'a:b' from dual where y = :y", "select '12::30' x, 'a:b' from dual where y = :y",
                  {"y"}},
        ParseCase{"/*DATA(R) and d >= ::DATA_INICIAL DATA(R)*/ where k = :1",
                  "/*DATA(R) and d >= :DATA_INICIAL DATA(R)*/ where k = :1", {"1"}},
        ParseCase{"select \"A:B\" from t", "select \"A:B\" from t", {}},
        ParseCase{"begin x := 1; :out_v := x; end;", "begin x := 1; :out_v := x; end;", {"out_v"}},
        ParseCase{"like ('%'||upper(:nomeApi)||'%')", "like ('%'||upper(:nomeApi)||'%')", {"nomeApi"}},
        ParseCase{"where d = :data_1\n and e=:e2,:e3)", "where d = :data_1\n and e=:e2,:e3)",
                  {"data_1", "e2", "e3"}},
        // Comments hold no parameter, and a quote inside one opens no literal.
        ParseCase{"select :a -- o cliente d'Oeste\n from t where b = :b", "select :a -- o cliente d'Oeste\n from t where b = :b",
                  {"a", "b"}},
        ParseCase{"select /* hora 10:30, d'Oeste */ :a from t where b = :b",
                  "select /* hora 10:30, d'Oeste */ :a from t where b = :b", {"a", "b"}},
        ParseCase{"-- :comentado\nselect :c from dual", "-- :comentado\nselect :c from dual", {"c"}},
        ParseCase{"select '--' || :d, '/*' || :e from dual /* :f", "select '--' || :d, '/*' || :e from dual /* :f",
                  {"d", "e"}},
        ParseCase{"select 10 - -1 - :g from dual", "select 10 - -1 - :g from dual", {"g"}}));

TEST(ParamsTest, ParamByNameIsCaseInsensitiveAndNamesTheMissingOne) {
  db::TParams ps;
  ps.Add(db::TParam("Chave"));
  ps.OwnerName = "Q_Teste";
  ps.ParamByName("CHAVE").SetAsInteger(7);
  EXPECT_EQ(ps[0].AsInteger(), 7);
  try {
    ps.ParamByName("nada");
    FAIL();
  } catch (const core::EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Q_Teste: Parameter 'nada' not found");
  }
}

TEST(ParamsTest, TypedSettersSetTypeAndNeverSetBindsNull) {
  db::TParams ps;
  for (const char* n : {"s", "i", "f", "d", "b", "m", "bl", "never"}) ps.Add(db::TParam(n));
  ps.ParamByName("s").SetAsString("abc");
  ps.ParamByName("i").SetAsInteger(42);
  ps.ParamByName("f").SetAsFloat(1.5);
  ps.ParamByName("d").SetAsDateTime(45000.25);
  ps.ParamByName("b").SetAsBoolean(true);
  ps.ParamByName("m").SetAsMemo("long text");
  ps.ParamByName("bl").SetAsBlob(std::string("\x00\x01", 2));
  auto binds = ps.ToBinds();
  ASSERT_EQ(binds.size(), 8u);
  EXPECT_EQ(binds[0].type, db::TFieldType::ftString);
  EXPECT_EQ(binds[1].type, db::TFieldType::ftInteger);
  EXPECT_EQ(binds[2].type, db::TFieldType::ftFloat);
  EXPECT_EQ(binds[3].type, db::TFieldType::ftDateTime);
  EXPECT_EQ(binds[3].value.VarType(), core::varDate);
  EXPECT_EQ(binds[4].type, db::TFieldType::ftBoolean);
  EXPECT_EQ(binds[5].type, db::TFieldType::ftMemo);
  EXPECT_EQ(binds[6].type, db::TFieldType::ftBlob);
  EXPECT_EQ(binds[6].value.RawText(), std::string("\x00\x01", 2));
  EXPECT_TRUE(binds[7].value.IsNull());
  EXPECT_EQ(binds[7].direction, db::TParamType::ptInput);

  db::TParam& i = ps.ParamByName("i");
  i.Clear();
  EXPECT_TRUE(i.IsNull());
  EXPECT_EQ(i.DataType(), db::TFieldType::ftInteger);
  EXPECT_EQ(i.AsInteger(), 0);
  EXPECT_EQ(i.AsString(), "");
}

}  // namespace
