// Parameter parsing and typed binds.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/Exceptions.h"
#include "platform/db/Names.h"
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

// Lookups pass over names of another length without reading them, unless
// either name has letters outside ASCII (whose folded forms may differ in
// length); a renamed parameter is found by its new name only.
TEST(ParamsTest, ParamByNameFindsNamesOfEveryWidthAndFollowsRenames) {
  db::TParams ps;
  for (const char* n : {"ID", "PEDIDO_ID", "DESCRIÇÃO", "ſP"}) ps.Add(db::TParam(n));
  struct Case { const char* name; int index; };
  const Case cases[] = {
      {"id", 0}, {"Pedido_Id", 1}, {"descrição", 2}, {"DESCRIÇÃO", 2}, {"ſp", 3},
      {"I", -1}, {"PEDIDO", -1}, {"DESCRICAO", -1}, {"SP", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const db::TParam* p = ps.FindParam(c.name);
    EXPECT_EQ(p ? p - &ps[0] : -1, c.index);
  }
  ps[0].SetName("CÓDIGO");
  EXPECT_EQ(ps.FindParam("ID"), nullptr);
  EXPECT_EQ(ps.FindParam("código"), &ps[0]);
  ps[2].SetName("OBS");
  EXPECT_EQ(ps.FindParam("obs"), &ps[2]);
  EXPECT_EQ(ps.FindParam("descrição"), nullptr);
}

// Names asked for in turn (a statement's, row after row) are found by
// trying the one after the last found first; the first parameter of a name
// still wins when another one comes to share it, however it came to.
TEST(ParamsTest, ParamByNameInTurnKeepsTheFirstOfSharedNames) {
  db::TParams ps;
  for (const char* n : {"A", "B", "C"}) ps.Add(db::TParam(n));
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ps.FindParam(std::string(1, static_cast<char>('A' + i))), &ps[i]);

  struct Case {
    const char* what;
    std::function<void(db::TParams&)> change;
    std::vector<std::string> before;  // asked for after the change, so the next guess is the changed one
    const char* name;
    int first;
  };
  const Case cases[] = {
      {"renamed", [](db::TParams& p) { p[2].SetName("b"); }, {}, "b", 1},
      {"assigned over", [](db::TParams& p) { p[2] = db::TParam("A"); }, {}, "A", 0},
      {"created", [](db::TParams& p) { p.CreateParam(db::TFieldType::ftInteger, "b", db::TParamType::ptInput); },
       {"C"}, "b", 1},
      {"added", [](db::TParams& p) { p.Add(db::TParam("C")); }, {"C"}, "C", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db::TParams p;
    for (const char* n : {"A", "B", "C"}) p.Add(db::TParam(n));
    p.FindParam("A");
    p.FindParam("B");
    c.change(p);
    for (const std::string& n : c.before) p.FindParam(n);
    EXPECT_EQ(p.FindParam(c.name), &p[c.first]);
    EXPECT_EQ(p.FindParam(c.name), &p[c.first]);
  }
}

// The byte compare and the wide-byte scan read short names in a few
// overlapping loads: at every length, one byte changed anywhere tells two
// names apart, and one byte outside ASCII anywhere is seen.
TEST(ParamsTest, NameComparesSeeEveryByteAtEveryLength) {
  for (size_t n = 0; n <= 24; ++n) {
    const std::string name(n, 'A');
    EXPECT_TRUE(db::SameBytes(name.data(), std::string(name).data(), n)) << n;
    EXPECT_FALSE(db::HasWideBytes(name)) << n;
    for (size_t at = 0; at < n; ++at) {
      SCOPED_TRACE("length " + std::to_string(n) + ", byte " + std::to_string(at));
      std::string other = name;
      other[at] = 'B';
      EXPECT_FALSE(db::SameBytes(name.data(), other.data(), n));
      EXPECT_FALSE(db::SameName(name, other));
      other[at] = 'a';
      EXPECT_TRUE(db::SameName(name, other));
      other[at] = '\xC3';
      EXPECT_TRUE(db::HasWideBytes(other));
    }
  }
}

// A parameter set again and again (one row after another) holds only its
// last value, whatever it held before.
TEST(ParamsTest, TextSetOverAnyEarlierValueIsThatTextAlone) {
  db::TParam p("OBS");
  p.SetAsInteger(42);
  p.SetAsString("Movimento do pedido número um");
  p.SetAsString("abc");
  EXPECT_EQ(p.Value(), core::Variant("abc"));
  EXPECT_EQ(p.Value().VarType(), core::varUString);
  EXPECT_EQ(p.DataType(), db::TFieldType::ftString);
  p.SetAsFloat(2.5);
  p.SetAsMemo("");
  EXPECT_EQ(p.DataType(), db::TFieldType::ftMemo);
  EXPECT_EQ(p.Value().VarType(), core::varUString);
  EXPECT_EQ(p.Value().AsString(), "");
  db::Bind b = p.ToBind();
  EXPECT_EQ(b.value.VarType(), core::varUString);
  EXPECT_FALSE(b.value == core::Variant(2.5));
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
