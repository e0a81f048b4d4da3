// The dataset classes on the embedded database: what the module relies on
// end to end (Oracle's empty text as NULL, upper-case aliases, repeated and
// doubled-colon parameters, the save pattern of the record editor with its
// rollback, a failed statement inside a transaction).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"
#include "testkit/DbFixture.h"
#include "testkit/Raised.h"

namespace {

// Gives each test its own KORVA schema with a small client table, and a query q tied to the
// fixture's database by name. Tests add their own SQL to q, so it starts without any.
class EmbeddedDataSetTest : public testkit::DbTest {
protected:
  testkit::DbFixtureOptions Options() const override {
    testkit::DbFixtureOptions o;
    o.schemas = {"KORVA"};
    return o;
  }
  void SetUp() override {
    // The base set-up goes first because the lines after it already work through fx.
    testkit::DbTest::SetUp();
    fx->ExecAll({"CREATE TABLE KORVA.CLIENTE_TESTE (ID NUMBER(9) NOT NULL PRIMARY KEY, NOME VARCHAR2(40), "
              "UF VARCHAR2(2), NASCIMENTO DATE)"});
    // Expected counts in the tests rest on these rows: two in SP, one in MG, and NASCIMENTO left
    // out, so null, in all three.
    fx->Seed("KORVA.CLIENTE_TESTE", {{{"ID", 1}, {"NOME", "Ana"}, {"UF", "SP"}},
                                    {{"ID", 2}, {"NOME", "Bruno"}, {"UF", "MG"}},
                                    {{"ID", 3}, {"NOME", "Carla"}, {"UF", "SP"}}});
    q.Name = "MainTable";
    q.SetDatabaseName("data_base");
  }
  // The record editor's save: post, apply, commit; roll back on failure.
  void Grava(db::TQuery& t) {
    db::TDatabase& d = fx->Database();
    if (!d.InTransaction()) d.StartTransaction();
    try {
      t.Post();
      t.ApplyUpdates();
      if (d.InTransaction()) d.Commit();
    } catch (...) {
      if (d.InTransaction()) d.Rollback();
      throw;
    }
    // Reached only after a successful save. CommitUpdates clears the pending changes, so running
    // it earlier would lose the edits that a failed save must keep for another try.
    t.CommitUpdates();
  }
  db::TQuery q;
};

TEST_F(EmbeddedDataSetTest, EmptyTextIsNullAndAliasesComeBackUpperCase) {
  // Unquoted aliases come back in upper case, while the quoted "Data" keeps its spelling.
  q.SQL.Add("select '' vazio, nome apelido, 1 \"Data\" from korva.cliente_teste where id = :id");
  q.ParamByName("id").SetAsInteger(1);
  q.Open();
  ASSERT_EQ(q.FieldCount(), 3);
  EXPECT_EQ(q.Fields()[0].FieldName(), "VAZIO");
  EXPECT_EQ(q.Fields()[1].FieldName(), "APELIDO");
  EXPECT_EQ(q.Fields()[2].FieldName(), "Data");
  EXPECT_TRUE(q.FieldByName("vazio").IsNull());
  EXPECT_EQ(q.FieldByName("apelido").AsString(), "Ana");

  db::TQuery upd;
  upd.SetDatabaseName("Data_Base");
  upd.SQL.Add("update korva.cliente_teste set uf = :uf where id = 2");
  // An empty string binds as NULL, just as the '' literal above reads as NULL. The row is still
  // counted as changed, and it is the only one that "uf is null" then finds.
  upd.ParamByName("uf").SetAsString("");
  upd.ExecSQL();
  EXPECT_EQ(upd.RowsAffected(), 1);
  EXPECT_EQ(fx->Scalar("select count(*) from korva.cliente_teste where uf is null").AsInteger(), 1);
}

// ExecSQL of each kind of statement counts what Execute would count (a
// query's rows are dropped, a block and DDL change no counted row) and logs
// the statement with its binds, once.
TEST_F(EmbeddedDataSetTest, ExecSQLCountsTheRowsAStatementChangedAsExecuteDoes) {
  // One statement, the RowsAffected it should report, and a query with the value that proves what
  // it really did to the tables.
  struct Case { const char* sql; int64_t changed; const char* after; int64_t afterValue; };
  // The cases share one table and build on each other, so their order matters. The update moves
  // Ana and Carla to RJ and the insert adds Davi there, so the block later renames three rows,
  // although it reports 0 changed.
  const Case cases[] = {
      {"update korva.cliente_teste set uf = :uf where uf = 'SP'", 2,
       "select count(*) from korva.cliente_teste where uf = 'RJ'", 2},
      {"insert into korva.cliente_teste (id, nome, uf) values (4, 'Davi', :uf)", 1,
       "select count(*) from korva.cliente_teste", 4},
      {"delete from korva.cliente_teste where uf = :uf and id > 100", 0,
       "select count(*) from korva.cliente_teste", 4},
      {"select nome from korva.cliente_teste where uf = :uf", 0, "select count(*) from korva.cliente_teste", 4},
      {"begin update korva.cliente_teste set nome = 'X' where uf = :uf; end;", 0,
       "select count(*) from korva.cliente_teste where nome = 'X'", 3},
      {"create table korva.outra_teste (id number(9))", 0, "select count(*) from korva.outra_teste", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    db::TQuery t;
    t.SetDatabaseName("Data_Base");
    t.SQL.Add(c.sql);
    // The DDL case has no parameter, so asking for "uf" there must be skipped.
    if (t.ParamCount() > 0) t.ParamByName("uf").SetAsString("RJ");
    // Emptied right before the run so that exactly one entry can be expected. The log is copied
    // before the Scalar check below runs its own statement.
    fx->Session().ClearStatementLog();
    t.ExecSQL();
    EXPECT_EQ(t.RowsAffected(), c.changed);
    EXPECT_FALSE(t.Active());
    const auto log = fx->Session().StatementLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].sql, c.sql);
    ASSERT_EQ(log[0].binds.size(), static_cast<size_t>(t.ParamCount()));
    if (t.ParamCount() > 0) {
      EXPECT_EQ(log[0].binds[0].value.AsString(), "RJ");
    }
    EXPECT_EQ(fx->Scalar(c.after).AsInteger(), c.afterValue);
  }
}

// A row loop sets each parameter on every row, often to the text it already
// holds: every row gets what was set for it, whatever came before.
TEST_F(EmbeddedDataSetTest, ParametersSetAgainOnEveryRowBindWhatWasSetLast) {
  db::TQuery ins;
  ins.SetDatabaseName("Data_Base");
  ins.SQL.Add("insert into korva.cliente_teste (id, nome, uf) values (:id, :nome, :uf)");
  // The name is given as a function so that each row can choose its setter: text, integer or
  // Clear. A null expected means the column should hold NULL.
  struct Row { int id; std::function<void(db::TParam&)> nome; const char* uf; const char* expected; };
  // Neighbouring rows cover the changes that a remembered value could get wrong: the same text
  // twice, integer 7 then text "7", empty text twice, Clear after empty text, and real text after
  // a null.
  const Row rows[] = {
      {10, [](db::TParam& p) { p.SetAsString("Dora"); }, "RS", "Dora"},
      {11, [](db::TParam& p) { p.SetAsString("Dora"); }, "RS", "Dora"},
      {12, [](db::TParam& p) { p.SetAsString("Davi"); }, "RS", "Davi"},
      {13, [](db::TParam& p) { p.SetAsInteger(7); }, "RS", "7"},
      {14, [](db::TParam& p) { p.SetAsString("7"); }, "SC", "7"},
      {15, [](db::TParam& p) { p.SetAsString(""); }, "SC", nullptr},
      {16, [](db::TParam& p) { p.SetAsString(""); }, "SC", nullptr},
      {17, [](db::TParam& p) { p.Clear(); }, "SC", nullptr},
      {18, [](db::TParam& p) { p.SetAsString("Davi"); }, "SC", "Davi"},
  };
  // The same query object serves every row, so a value left over from the previous run would show
  // up in the stored names.
  for (const Row& r : rows) {
    ins.ParamByName("id").SetAsInteger(r.id);
    r.nome(ins.ParamByName("nome"));
    ins.ParamByName("uf").SetAsString(r.uf);
    ins.ExecSQL();
  }
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    core::Variant nome = fx->Scalar("select nome from korva.cliente_teste where id = " + std::to_string(r.id));
    // A null expected is tested with IsNull, since comparing text would not tell NULL from an
    // empty string.
    if (r.expected) EXPECT_EQ(nome.AsString(), r.expected);
    else EXPECT_TRUE(nome.IsNull());
  }
}

TEST_F(EmbeddedDataSetTest, RepeatedNameAndDoubledColonReachTheDatabaseAsOneBind) {
  // The colon inside the quoted '10:30' must not be taken for a parameter.
  q.SQL.Add("select count(*) n, '10:30' hora from korva.cliente_teste");
  // :uf and :UF are one parameter because names ignore case. The doubled colon in the SQL comment
  // adds none and is sent as a single colon.
  q.SQL.Add("where uf = :uf and nome <> :UF /* and id >= ::ID_INICIAL */");
  ASSERT_EQ(q.ParamCount(), 1);
  q.ParamByName("UF").SetAsString("SP");
  q.Open();
  // Ana and Carla are in SP and neither is named "SP", so one value bound to both places keeps
  // both rows.
  EXPECT_EQ(q.FieldByName("N").AsInteger(), 2);
  EXPECT_EQ(q.FieldByName("HORA").AsString(), "10:30");
  auto log = fx->StatementLog();
  ASSERT_EQ(log.size(), 1u);
  // The two SQL lines are joined by a line feed, and the parameter names keep the case they were
  // written in.
  EXPECT_EQ(log[0].sql,
            "select count(*) n, '10:30' hora from korva.cliente_teste\n"
            "where uf = :uf and nome <> :UF /* and id >= :ID_INICIAL */");
  ASSERT_EQ(log[0].binds.size(), 1u);
}

TEST_F(EmbeddedDataSetTest, UnsetParameterBindsNull) {
  // :nada is never given a value. It must bind as NULL for the second condition to hold, and then
  // all three rows count.
  q.SQL.Add("select count(*) n from korva.cliente_teste where nascimento is null and :nada is null");
  q.Open();
  EXPECT_EQ(q.FieldByName("N").AsInteger(), 3);
}

TEST_F(EmbeddedDataSetTest, DateFieldsReadInTheModuleFormat) {
  fx->Exec("update korva.cliente_teste set nascimento = to_date('05/03/1990 08:15:00', 'dd/mm/yyyy hh24:mi:ss') "
           "where id = 1");
  // No time is given, so the value is midnight, and the field then shows the date alone. The first
  // row has a time and shows it; the third is null and reads as empty text.
  fx->Exec("update korva.cliente_teste set nascimento = to_date('28/02/1985', 'dd/mm/yyyy') where id = 2");
  q.SQL.Add("select id, nascimento from korva.cliente_teste order by id");
  q.Open();
  EXPECT_EQ(q.FieldByName("NASCIMENTO").DataType(), db::TFieldType::ftDateTime);
  EXPECT_EQ(q.FieldByName("NASCIMENTO").AsString(), "05/03/1990 08:15:00");
  q.Next();
  EXPECT_EQ(q.FieldByName("NASCIMENTO").AsString(), "28/02/1985");
  q.Next();
  EXPECT_EQ(q.FieldByName("NASCIMENTO").AsString(), "");
}

// Adds cached updates to the fixture: edits to q stay in memory until ApplyUpdates sends them
// through the statements of upd. q is already open on the first row when a test begins.
class EmbeddedCachedUpdatesTest : public EmbeddedDataSetTest {
protected:
  void SetUp() override {
    EmbeddedDataSetTest::SetUp();
    // :OLD_ID is the key as it was read and :ID the edited one, so a save can change the key
    // itself. UF is missing here, so an edit to it would not be stored, whereas the insert does
    // write it.
    upd.ModifySQL.Add("update korva.cliente_teste set id = :ID, nome = :NOME where id = :OLD_ID");
    upd.InsertSQL.Add("insert into korva.cliente_teste (id, nome, uf) values (:ID, :NOME, :UF)");
    upd.DeleteSQL.Add("delete korva.cliente_teste where id = :OLD_ID");
    q.SQL.Add("select * from (select id, nome, uf from korva.cliente_teste) t");
    q.SQL.Add("/* Clausula WHERE */");
    q.SQL.Add("/* Clausula ORDER BY */");
    // Puts Ana, with the lowest ID, on the first row. Tests that call Edit without moving first
    // depend on that.
    q.SQL.Add("ORDER BY \"ID\"");
    q.CachedUpdates = true;
    q.SetUpdateObject(&upd);
    q.Open();
  }
  // Reads through a separate query, so it shows what the database holds and not the edits cached
  // in q.
  std::string Stored() {
    db::TQuery r;
    r.SetDatabaseName("Data_Base");
    r.SQL.Add("select id, nome from korva.cliente_teste order by id");
    r.Open();
    std::string out;
    for (; !r.Eof(); r.Next()) out += r.FieldByName("ID").AsString() + "=" + r.FieldByName("NOME").AsString() + ";";
    return out;
  }
  db::TUpdateSQL upd;
};

TEST_F(EmbeddedCachedUpdatesTest, SaveWritesOldKeyAndNewValues) {
  // Locate moves to Bruno's row; his ID then goes from 2 to 20, so the update must search for 2
  // while writing 20.
  ASSERT_TRUE(q.Locate("NOME", "Bruno"));
  q.Edit();
  q.FieldByName("ID").SetAsInteger(20);
  q.FieldByName("NOME").SetAsString("Bruno Lima");
  Grava(q);
  q.First();
  // Only cached at this point. The delete of Ana and the insert of Davi go out together in the
  // next Grava, whose Post also stores the appended row in the cache.
  q.Delete();
  q.Append();
  q.FieldByName("ID").SetAsInteger(4);
  q.FieldByName("NOME").SetAsString("Davi");
  Grava(q);
  EXPECT_EQ(Stored(), "3=Carla;4=Davi;20=Bruno Lima;");
  EXPECT_FALSE(q.UpdatesPending());
  EXPECT_FALSE(fx->Database().InTransaction());
}

TEST_F(EmbeddedCachedUpdatesTest, FailedSaveRollsBackEverythingAndKeepsTheEdits) {
  q.Edit();
  q.FieldByName("NOME").SetAsString("Ana Paula");
  // Posts to the cache only. Grava later sends this update before the failing insert, so the
  // rollback has a change to undo, and Ana keeps her stored name.
  q.Post();
  q.Append();
  q.FieldByName("ID").SetAsInteger(3);  // taken: the insert fails after the update ran
  q.FieldByName("NOME").SetAsString("Duplicada");
  try {
    Grava(q);
    FAIL();
  } catch (const db::EOracleError& e) {
    // Code 1 is ORA-00001, the unique constraint error.
    EXPECT_EQ(e.Code(), 1);
  }
  EXPECT_FALSE(fx->Database().InTransaction());
  EXPECT_EQ(Stored(), "1=Ana;2=Bruno;3=Carla;");
  EXPECT_TRUE(q.UpdatesPending());
  // The rejected row is still in q as the last one. Once its ID is 5 it goes out as an insert
  // again, and Ana's update is sent again too, because the failed save never reached
  // CommitUpdates.
  q.Last();
  q.Edit();
  q.FieldByName("ID").SetAsInteger(5);
  Grava(q);
  EXPECT_EQ(Stored(), "1=Ana Paula;2=Bruno;3=Carla;5=Duplicada;");
}

TEST_F(EmbeddedCachedUpdatesTest, UpdateOfARowThatIsGoneFails) {
  // Removes the row behind q's back. q still holds it, so the update runs without an error from
  // the database but matches no row, and that is what has to raise "Update failed".
  fx->Exec("delete korva.cliente_teste where id = 1");
  q.Edit();
  q.FieldByName("NOME").SetAsString("Ana Paula");
  try {
    Grava(q);
    FAIL();
  } catch (const core::EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Update failed");
  }
  // The edit is not thrown away when the save fails, the same as after a database error.
  EXPECT_TRUE(q.UpdatesPending());
}

TEST_F(EmbeddedDataSetTest, FailedStatementInsideATransactionLeavesItForRollback) {
  db::TDatabase& d = fx->Database();
  d.StartTransaction();
  db::TQuery ins;
  ins.SetDatabaseName("Data_Base");
  ins.SQL.Add("insert into korva.cliente_teste (id, nome) values (:id, :nome)");
  ins.ParamByName("id").SetAsInteger(7);
  ins.ParamByName("nome").SetAsString("Gil");
  ins.ExecSQL();
  // The id stays at 7 from the first run, so this second insert hits the primary key.
  ins.ParamByName("nome").SetAsString("Outro Gil");
  EXPECT_EQ(testkit::Raised<db::EOracleError>([&] { ins.ExecSQL(); }),
            "ORA-00001: unique constraint (KORVA.CLIENTE_TESTE.ID) violated");
  EXPECT_TRUE(d.InTransaction());
  // The failed insert undoes only itself: the three seeded rows and Gil remain until the rollback
  // takes Gil away too.
  EXPECT_EQ(fx->Count("korva.cliente_teste"), 4);
  d.Rollback();
  EXPECT_FALSE(d.InTransaction());
  EXPECT_EQ(fx->Count("korva.cliente_teste"), 3);
}

TEST_F(EmbeddedDataSetTest, MemoAndBlobParametersRoundTrip) {
  fx->ExecAll({"CREATE TABLE KORVA.ARQUIVO_TESTE (ID NUMBER, TEXTO CLOB, DADOS BLOB)"});
  // The length is given because the first byte is zero; without it the string would end there and
  // be empty.
  std::string bytes("\x00\x01\xff\x10", 4);
  std::string text(5000, 'x');
  db::TQuery ins;
  ins.SetDatabaseName("Data_Base");
  // There is no column list, so the values follow the table's column order: ID, TEXTO, DADOS.
  ins.SQL.Add("insert into korva.arquivo_teste values (1, :texto, :dados)");
  ins.ParamByName("texto").SetAsMemo(text);
  ins.ParamByName("dados").SetAsBlob(bytes);
  ins.ExecSQL();
  q.SQL.Add("select texto, dados from korva.arquivo_teste");
  q.Open();
  EXPECT_TRUE(q.FieldByName("TEXTO").IsBlob());
  EXPECT_EQ(q.FieldByName("TEXTO").AsString(), text);
  // AsString on a blob field returns the raw bytes, with the zero byte included.
  EXPECT_EQ(q.FieldByName("DADOS").AsString(), bytes);
  EXPECT_EQ(q.FieldByName("DADOS").ClassName(), "TBlobField");
  EXPECT_EQ(q.FieldByName("TEXTO").ClassName(), "TMemoField");
}

}  // namespace

namespace {

TEST(DbFixtureTest, FileDatabaseIsSharedBetweenSessionsAndRemovedAfterwards) {
  // Kept outside the inner block so the path can still be checked once the fixture has been
  // destroyed.
  std::string path;
  {
    testkit::DbFixtureOptions o;
    o.schemas = {"KORVA"};
    o.useFile = true;
    testkit::DbFixture fx(o);
    path = fx.Path();
    ASSERT_FALSE(path.empty());
    fx.Seed("KORVA.PARAMETERS", {{{"NAME", "Instalação Teste"}}});
    EXPECT_TRUE(fx.StatementLog().empty());
    // Declared after the fixture, so it is destroyed before it, and the second session is released
    // before the file is removed.
    auto other = fx.OpenSecondSession();
    // min without a group gives exactly one row. The accented letters must be raised as well,
    // which SQLite's built-in upper does not do, as it handles only ASCII.
    db::StatementResult r = other->Execute("select upper(min(name)) name from korva.parameters");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].AsString(), "INSTALAÇÃO TESTE");
    EXPECT_EQ(fx.Database().DatabaseName(), "Data_Base");
    EXPECT_EQ(db::FindDatabase("DATA_BASE"), &fx.Database());
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  // The fixture's database leaves the registry along with the fixture.
  EXPECT_EQ(db::FindDatabase("Data_Base"), nullptr);
}

// A dataset's fetch counts the rows its full scans stepped through, and
// leaves none of them for the next run of the same text to report.
TEST_F(EmbeddedDataSetTest, FetchesCountTheirFullScanSteps) {
  const std::string porUf = "select nome from korva.cliente_teste where uf = :uf";
  // Returns how far the session's counter moved during run. Taking the difference keeps the steps
  // of the set-up and of earlier checks out of the result.
  auto Varridas = [&](const std::function<void()>& run) {
    int64_t antes = db::sqlite::CountersOf(fx->Session()).fullScanSteps;
    run();
    return db::sqlite::CountersOf(fx->Session()).fullScanSteps - antes;
  };
  q.SQL.Add(porUf);
  q.ParamByName("uf").SetAsString("SP");
  EXPECT_EQ(Varridas([&] { q.Open(); }), 2);  // SQLite counts the steps past the first row
  EXPECT_EQ(q.RecordCount(), 2);
  std::vector<db::Bind> binds(1);
  binds[0].name = "UF";
  binds[0].value = "MG";
  // Only Bruno is in MG, yet the count is again 2: it follows the three rows scanned, not the rows
  // that match.
  EXPECT_EQ(Varridas([&] { fx->Session().Execute(porUf, binds); }), 2);
  // Many runs between two reads, the count taken along the way included.
  EXPECT_EQ(Varridas([&] {
              // Each run scans the same three rows and adds 2, so a thousand runs make 2000. A
              // count lost or taken twice between runs would change the total.
              for (int i = 0; i < 1000; ++i) fx->Session().Execute(porUf, binds);
            }),
            2000);
  q.Close();
  q.SQL.Clear();
  q.SQL.Add("select nome from korva.cliente_teste where id = :id");
  q.ParamByName("id").SetAsInteger(2);
  // The search by primary key goes straight to the row, so there is no full scan to count.
  EXPECT_EQ(Varridas([&] { q.Open(); }), 0);
  EXPECT_EQ(q.FieldByName("NOME").AsString(), "Bruno");

  // DDL lets go of every prepared statement: the steps of those gone still count.
  const int64_t ddl = Varridas([&] { fx->Session().Execute("create table korva.varrida_a (id number)"); });
  // ddl is what creating a table adds by itself, measured just before. The 2 on top are the
  // select's steps, which must survive the release of its statement by the create that follows.
  EXPECT_EQ(Varridas([&] {
              fx->Session().Execute(porUf, binds);
              fx->Session().Execute("create table korva.varrida_b (id number)");
            }),
            ddl + 2);
}

// A statement run again hands out the one column list it described, and a
// reopened query keeps its fields on it; a column whose size is read from
// the values gets its own list each run, never a change to the shared one.
TEST_F(EmbeddedDataSetTest, ReopenKeepsFieldsOnTheStatementsColumnsAndMeasuresEachRun) {
  const std::string sql = "select nome, uf from korva.cliente_teste where id = :id";
  std::vector<db::Bind> binds(1);
  binds[0].name = "id";
  db::RowSet rows;
  db::ResultColumns first, second;
  binds[0].value = 1;
  fx->Session().Fetch(sql, binds, rows, first);
  binds[0].value = 2;
  // Reuses rows from the first fetch, which must be replaced and not added to: row 0 is then
  // Bruno.
  fx->Session().Fetch(sql, binds, rows, second);
  EXPECT_TRUE(first.SameList(second));
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0].name, "NOME");
  // This is the declared VARCHAR2(40), not the length of the text fetched.
  EXPECT_EQ(second[0].size, 40);
  EXPECT_EQ(rows.Text(0, 0), "Bruno");

  // A bare parameter has no declared size, so ROTULO is measured from its value, while NOME keeps
  // its declared 40.
  q.SQL.Add("select :rotulo rotulo, nome from korva.cliente_teste where id = :id");
  struct Run { const char* rotulo; int id; int size; const char* nome; };
  // The sizes go 2, 6, 1, 2, so a size kept from an earlier run would be caught whether the text
  // grows or shrinks.
  const Run runs[] = {{"ab", 1, 2, "Ana"}, {"abcdef", 2, 6, "Bruno"}, {"a", 3, 1, "Carla"}, {"xy", 1, 2, "Ana"}};
  for (const Run& r : runs) {
    SCOPED_TRACE(r.rotulo);
    q.Close();
    q.ParamByName("rotulo").SetAsString(r.rotulo);
    q.ParamByName("id").SetAsInteger(r.id);
    q.Open();
    EXPECT_EQ(q.FieldByName("ROTULO").Size(), r.size);
    EXPECT_EQ(q.FieldByName("ROTULO").AsString(), r.rotulo);
    EXPECT_EQ(q.FieldByName("NOME").Size(), 40);
    EXPECT_EQ(q.FieldByName("NOME").AsString(), r.nome);
  }
  q.Close();
  // Added while the query is closed; it counts as a third field next to ROTULO and NOME.
  q.AddCalculatedField("TOTAL", db::TFieldType::ftFloat);
  q.OnCalcFields = [](db::TDataSet& ds) { ds.FieldByName("TOTAL").SetAsFloat(2.5); };
  // The parameters keep the values of the last run, "xy" and 1, which is why Ana is expected
  // again.
  q.Open();
  ASSERT_EQ(q.FieldCount(), 3);
  EXPECT_EQ(q.FieldByName("TOTAL").AsFloat(), 2.5);
  EXPECT_EQ(q.FieldByName("NOME").AsString(), "Ana");
}

}  // namespace
