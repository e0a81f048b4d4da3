// Dataset behaviours the module relies on, over a scripted connection:
// navigation at the ends, fields, states and events, cached updates with
// TUpdateSQL, Locate, filters, bookmarks, master/detail and data links.
#include <gtest/gtest.h>

#include <memory>

#include "FakeConnection.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/db/Query.h"
#include "testkit/Raised.h"

using db::TFieldType;
using dbtest::Col;
using dbtest::FakeConnection;
using dbtest::Rows;

namespace {

// Drives a TQuery against a FakeConnection whose replies are keyed by statement text and whose log
// records what was sent with which binds. The base fixture scripts three client rows, and a
// derived one adds a TUpdateSQL and opens the query with cached updates on. Tests open the query,
// move or edit, then compare field values, event lists, logged statements and exact error texts.
// Local link and data source types record notifications, so order and number of events are checked
// too.
const char* kClientes = "select * from clientes";

// Fixture with a registered database and a named but still closed query. Each test sets the
// database name and SQL itself, mostly through OPEN_CLIENTES, so options such as CachedUpdates can
// be set before opening.
class DataSetTest : public ::testing::Test {
protected:
  // The handle and the test share one connection object, so a test can add replies, hooks or row
  // counts after the database has been given its handle.
  void SetUp() override {
    conn = std::make_shared<FakeConnection>();
    auto handle = std::make_shared<host::SessionHandle>();
    handle->connection = conn;
    database.SetHandle(handle);
    conn->replies[kClientes] =
        Rows({{"ID", TFieldType::ftFloat}, {"NOME", TFieldType::ftString, 20}, {"UF", TFieldType::ftString, 2}},
             {{1.0, "Ana", "SP"}, {2.0, "bruno", "MG"}, {3.0, "Carla", "SP"}});
    // Error texts start with this name, so the expected messages below depend on it.
    q.Name = "Q_Clientes";
  }
  // Walks the visible records from first to last, so an active filter shows in the result. It
  // leaves the cursor on the last row with Eof set; callers that need another record must move
  // there afterwards.
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (q.First(); !q.Eof(); q.Next()) out.push_back(q.FieldByName("NOME").AsString());
    return out;
  }

  // Members are destroyed in reverse order, so the query goes before the database and the database
  // before this reference to the connection.
  std::shared_ptr<FakeConnection> conn;
  db::TDatabase database{"Data_Base"};
  db::TQuery q;
};

}  // namespace

// Expands to three statements, so it must not be the body of an unbraced if. It appends to SQL
// without clearing it, and its lower-case database name also checks that the lookup ignores case.
#define OPEN_CLIENTES()            \
  q.SetDatabaseName("data_base"); \
  q.SQL.Add(kClientes);            \
  q.Open()

// Eof comes from a move that fails, not from reaching the last row: of three rows, two Next calls
// reach row 3 with Eof still false, and the third sets it.
TEST_F(DataSetTest, NextAtTheLastRowSetsEofAndKeepsTheLastRow) {
  OPEN_CLIENTES();
  EXPECT_TRUE(q.Bof());
  EXPECT_FALSE(q.Eof());
  EXPECT_EQ(q.RecordCount(), 3);
  q.Next();
  q.Next();
  EXPECT_FALSE(q.Eof());
  q.Next();
  EXPECT_TRUE(q.Eof());
  EXPECT_EQ(q.FieldByName("NOME").AsString(), "Carla");
  EXPECT_EQ(q.RecNo(), 3);
  q.Next();  // nothing moves past the end
  EXPECT_EQ(q.FieldByName("ID").AsInteger(), 3);
  // The cursor stayed on row 3 when Eof was set, so one step back clears Eof and lands on row 2.
  q.Prior();
  EXPECT_FALSE(q.Eof());
  EXPECT_EQ(q.FieldByName("NOME").AsString(), "bruno");
  q.Prior();
  // The previous Prior reached row 1; this one cannot move and so sets Bof.
  q.Prior();
  EXPECT_TRUE(q.Bof());
  EXPECT_EQ(q.FieldByName("NOME").AsString(), "Ana");
  q.Last();
  EXPECT_TRUE(q.Eof());  // as the original: Last sets Eof
  // MoveBy returns the distance really travelled: from row 3 only two steps back exist, so -5
  // gives -2.
  EXPECT_EQ(q.MoveBy(-5), -2);
  EXPECT_TRUE(q.Bof());
}

TEST_F(DataSetTest, EmptyResultIsBofAndEofWithNullFields) {
  // The reply has columns but no rows, so fields can still be found by name and read as null.
  conn->replies["select * from clientes where 1 = 0"] = Rows({{"NOME", TFieldType::ftString, 20}}, {});
  q.SetDatabaseName("Data_Base");
  q.SQL.Add("select * from clientes where 1 = 0");
  q.Open();
  EXPECT_TRUE(q.Bof());
  EXPECT_TRUE(q.Eof());
  EXPECT_TRUE(q.IsEmpty());
  EXPECT_TRUE(q.FieldByName("nome").IsNull());
  EXPECT_EQ(q.FieldByName("nome").AsString(), "");
  EXPECT_EQ(q.RecNo(), 0);
  // This query is not editable either, yet the error speaks of the empty dataset: that check comes
  // before the read-only one.
  try {
    q.Delete();
    FAIL();
  } catch (const core::EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Q_Clientes: Cannot perform this operation on an empty dataset");
  }
}

// FindField reports a missing name with a null pointer, while FieldByName throws, so only the
// former suits optional fields.
TEST_F(DataSetTest, FieldByNameIgnoresCaseAndNamesAMissingField) {
  OPEN_CLIENTES();
  EXPECT_EQ(q.FieldByName("nome").FieldName(), "NOME");
  EXPECT_EQ(q.FindField("Falta"), nullptr);
  try {
    q.FieldByName("Falta");
    FAIL();
  } catch (const core::EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Q_Clientes: Field 'Falta' not found");
  }
}

TEST_F(DataSetTest, SendsTheTextAndOneBindPerDistinctName) {
  // CHAVE and chave are one parameter, and the first spelling names the bind. The colons inside
  // the quoted literal stay as they are, while the doubled colon before y collapses to one and
  // makes no parameter.
  const char* sql = "select * from t where a = :CHAVE or b = :chave or c = '::x' or d = ::y";
  // Keyed by the text as sent, with the doubled colon already reduced, since that is what the
  // connection receives.
  conn->replies["select * from t where a = :CHAVE or b = :chave or c = '::x' or d = :y"] =
      Rows({{"A", TFieldType::ftString, 1}}, {});
  q.SetDatabaseName("Data_Base");
  q.SQL.Add(sql);
  ASSERT_EQ(q.ParamCount(), 1);
  q.ParamByName("chave").SetAsString("K");
  q.Open();
  ASSERT_EQ(conn->log.size(), 1u);
  EXPECT_EQ(conn->log[0].sql, "select * from t where a = :CHAVE or b = :chave or c = '::x' or d = :y");
  ASSERT_EQ(conn->log[0].binds.size(), 1u);
  EXPECT_EQ(conn->log[0].binds[0].name, "CHAVE");
  EXPECT_EQ(conn->log[0].binds[0].value.AsString(), "K");
}

// Each change to SQL rebuilds the parameter list. Values carry over by name, so id keeps its 5 and
// the new uf starts as null.
TEST_F(DataSetTest, ChangingSqlClosesAndKeepsValuesOfSameNamedParams) {
  q.SetDatabaseName("Data_Base");
  q.SQL.Add("select * from clientes where id = :id");
  q.ParamByName("id").SetAsInteger(5);
  q.SQL.Add("and uf = :uf");
  ASSERT_EQ(q.ParamCount(), 2);
  EXPECT_EQ(q.ParamByName("ID").AsInteger(), 5);
  EXPECT_TRUE(q.ParamByName("uf").IsNull());

  // Without this the macro would append its select to the two lines already there.
  q.SQL.Clear();
  OPEN_CLIENTES();
  ASSERT_TRUE(q.Active());
  // Even a line that is only an SQL comment counts as a change and closes the open query.
  q.SQL.Add("-- more");
  EXPECT_FALSE(q.Active());
}

TEST_F(DataSetTest, FieldTextsFollowTheFieldTypes) {
  // DATA holds a pure date and HORA a date with a time, both of the same field type, to show that
  // the text depends on the value.
  conn->replies["select tipos"] = Rows(
      {{"DATA", TFieldType::ftDateTime}, {"HORA", TFieldType::ftDateTime}, {"VALOR", TFieldType::ftFloat},
       {"QTD", TFieldType::ftInteger}, {"OK", TFieldType::ftBoolean}, {"CNPJ", TFieldType::ftString, 14}},
      {{core::Variant::FromDate(core::EncodeDate(2024, 3, 5)),
        core::Variant::FromDate(core::EncodeDate(2024, 3, 5) + core::EncodeTime(14, 30, 5, 0)), 1234.5, 7, true,
        "12345678000195"}});
  q.SetDatabaseName("Data_Base");
  q.SQL.Add("select tipos");
  q.Open();
  // A value without a time part prints as the date alone.
  EXPECT_EQ(q.FieldByName("DATA").AsString(), "05/03/2024");
  EXPECT_EQ(q.FieldByName("HORA").AsString(), "05/03/2024 14:30:05");
  EXPECT_EQ(q.FieldByName("VALOR").AsString(), "1234,5");
  // The half is not rounded up: 1234.5 reads as 1234.
  EXPECT_EQ(q.FieldByName("VALOR").AsInteger(), 1234);
  // In the format the comma asks for grouping and the point marks the decimals; the output uses
  // the local separators, so 1234.5 shows as 1.234,50. AsString ignores this format.
  q.FieldByName("VALOR").DisplayFormat = "#,0.00";
  EXPECT_EQ(q.FieldByName("VALOR").DisplayText(), "1.234,50");
  q.FieldByName("DATA").DisplayFormat = "yyyy-mm-dd";
  EXPECT_EQ(q.FieldByName("DATA").DisplayText(), "2024-03-05");
  // The stored value is fourteen bare digits; the mask supplies the punctuation for display only.
  q.FieldByName("CNPJ").EditMask = "00.000.000/0000-00;0;_";
  EXPECT_EQ(q.FieldByName("CNPJ").DisplayText(), "12.345.678/0001-95");
  EXPECT_EQ(q.FieldByName("QTD").AsString(), "7");
  EXPECT_TRUE(q.FieldByName("OK").AsBoolean());

  // Pairs a column with the class its type must produce; the field name is appended to a failure
  // to tell the cases apart.
  struct ClassCase { const char* field; const char* cls; };
  for (auto c : {ClassCase{"DATA", "TDateTimeField"}, ClassCase{"VALOR", "TFloatField"},
                 ClassCase{"QTD", "TIntegerField"}, ClassCase{"OK", "TBooleanField"},
                 ClassCase{"CNPJ", "TStringField"}})
    EXPECT_EQ(q.FieldByName(c.field).ClassName(), c.cls) << c.field;
}

// With CachedUpdates left off there is nowhere to keep a change, so Edit is refused.
TEST_F(DataSetTest, ReadOnlyQueryRefusesEditing) {
  OPEN_CLIENTES();
  try {
    q.Edit();
    FAIL();
  } catch (const core::EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Q_Clientes: Cannot modify a read-only dataset");
  }
  // Writing a field while browsing raises a different exception type from the refused Edit above,
  // so the two cannot be confused by a handler.
  try {
    q.FieldByName("NOME").SetAsString("x");
    FAIL();
  } catch (const core::EInternalError& e) {
    // only the program writes a field outside edit mode: a bug, not the user's doing
    EXPECT_STREQ(e.what(), "Erro interno do programa: Q_Clientes: Dataset not in edit or insert mode");
  }
}

TEST_F(DataSetTest, CachedRowsWithoutUpdateObjectEditInMemoryButCannotApply) {
  // Set before opening, this is what makes the rows editable, even with no update object.
  q.CachedUpdates = true;
  OPEN_CLIENTES();
  q.Edit();
  q.FieldByName("UF").SetAsString("RS");
  q.Post();
  EXPECT_EQ(q.FieldByName("UF").AsString(), "RS");
  try {
    // The missing update object matters only here, when the changes have to become statements.
    q.ApplyUpdates();
    FAIL();
  } catch (const core::ENotAvailable& e) {
    EXPECT_STREQ(e.what(), "Q_Clientes: writing changes without an update object is not available");
  }
  EXPECT_EQ(conn->log.size(), 1u);  // only the select
}

// --- cached updates ------------------------------------------------------------------------

class CachedUpdatesTest : public DataSetTest {
protected:
  // The base must run first, as it creates the connection and the scripted reply that the open
  // below needs. The log is cleared last, so tests count only the statements they cause and not
  // the select.
  void SetUp() override {
    DataSetTest::SetUp();
    // A plain parameter takes the field's current value, and the OLD_ prefix takes the value as
    // fetched.
    upd.ModifySQL.Add("update clientes set nome = :NOME, uf = :UF where id = :OLD_ID");
    upd.InsertSQL.Add("insert into clientes (id, nome, uf) values (:ID, :NOME, :UF)");
    upd.DeleteSQL.Add("delete clientes where id = :OLD_ID /*PRG #1*/");
    q.CachedUpdates = true;
    q.SetUpdateObject(&upd);
    OPEN_CLIENTES();
    conn->log.clear();
  }
  db::TUpdateSQL upd;
};

// Covers one change of each kind in a single apply. Nothing reaches the connection until
// ApplyUpdates, which then sends one statement per changed record.
TEST_F(CachedUpdatesTest, ApplyRunsOldAndNewValuesInRecordOrder) {
  q.Edit();  // Ana: id 1 -> 10
  q.FieldByName("ID").SetAsFloat(10);
  q.FieldByName("NOME").SetAsString("Ana Maria");
  q.Post();
  // Post keeps the fetched value beside the new one; the where clause of the update needs it.
  EXPECT_EQ(q.FieldByName("ID").OldValue().AsFloat(), 1.0);
  q.Next();
  q.Delete();  // bruno
  // Append adds at the end wherever the cursor stands after the delete.
  q.Append();
  q.FieldByName("ID").SetAsInteger(4);
  q.FieldByName("NOME").SetAsString("Davi");
  q.Post();
  EXPECT_TRUE(conn->log.empty());
  EXPECT_TRUE(q.UpdatesPending());
  // Three fetched, one deleted and one appended leave three visible, although the deleted one is
  // still kept for applying.
  EXPECT_EQ(q.RecordCount(), 3);

  q.ApplyUpdates();
  ASSERT_EQ(conn->log.size(), 3u);
  EXPECT_EQ(conn->log[0].sql, "update clientes set nome = :NOME, uf = :UF where id = :OLD_ID");
  ASSERT_EQ(conn->log[0].binds.size(), 3u);
  EXPECT_EQ(conn->log[0].binds[0].value.AsString(), "Ana Maria");
  EXPECT_EQ(conn->log[0].binds[1].value.AsString(), "SP");
  EXPECT_EQ(conn->log[0].binds[2].name, "OLD_ID");
  // The record's ID is now 10, but the row in the database is still 1, so the old value must be
  // bound to find it.
  EXPECT_EQ(conn->log[0].binds[2].value.AsFloat(), 1.0);
  EXPECT_EQ(conn->log[1].sql, "delete clientes where id = :OLD_ID /*PRG #1*/");
  EXPECT_EQ(conn->log[1].binds[0].value.AsFloat(), 2.0);
  EXPECT_EQ(conn->log[2].sql, "insert into clientes (id, nome, uf) values (:ID, :NOME, :UF)");
  EXPECT_EQ(conn->log[2].binds[0].value.AsFloat(), 4.0);
  // UF was not assigned on the new record, so it is bound as null.
  EXPECT_TRUE(conn->log[2].binds[2].value.IsNull());

  // ApplyUpdates only sends the statements; the changes stay pending until CommitUpdates accepts
  // them, which leaves room to retry or cancel.
  EXPECT_TRUE(q.UpdatesPending());  // until committed
  q.CommitUpdates();
  EXPECT_FALSE(q.UpdatesPending());
  EXPECT_EQ(Names(), (std::vector<std::string>{"Ana Maria", "Carla", "Davi"}));
}

// Two records are changed and the second statement fails, so the first one has already run when
// the error arrives.
TEST_F(CachedUpdatesTest, FailedApplyKeepsEveryChangeForRetryOrCancel) {
  q.Edit();
  q.FieldByName("NOME").SetAsString("Ana Maria");
  q.Post();
  q.Last();
  q.Edit();
  q.FieldByName("UF").SetAsString("RJ");
  q.Post();
  int calls = 0;
  // Counts statements and throws on the second; the counter is captured by reference so it
  // survives between calls.
  conn->onExecute = [&](const std::string&, std::vector<db::Bind>&) {
    if (++calls == 2) throw db::EOracleError(1, "ORA-00001: unique constraint (KORVA.PK) violated");
  };
  try {
    q.ApplyUpdates();
    FAIL();
  } catch (const db::EOracleError& e) {
    EXPECT_STREQ(e.what(), "ORA-00001: unique constraint (KORVA.PK) violated");
  }
  // The change whose statement succeeded is kept as well, since the caller is expected to undo the
  // whole transaction.
  EXPECT_TRUE(q.UpdatesPending());
  // The hook refers to this test's counter; removing it lets the retry go through undisturbed.
  conn->onExecute = nullptr;
  conn->log.clear();
  q.ApplyUpdates();  // a retry runs both statements again
  EXPECT_EQ(conn->log.size(), 2u);
  // Cancelling still works after a successful apply because nothing was committed: both records
  // return to their fetched values.
  q.CancelUpdates();
  EXPECT_FALSE(q.UpdatesPending());
  EXPECT_EQ(Names(), (std::vector<std::string>{"Ana", "bruno", "Carla"}));
  q.Last();
  EXPECT_EQ(q.FieldByName("UF").AsString(), "SP");
}

TEST_F(CachedUpdatesTest, StatementTouchingNoRowFailsAndCommentOnlyStatementIsSkipped) {
  q.Edit();
  q.FieldByName("NOME").SetAsString("x");
  q.Post();
  // Makes the connection report no affected rows, which the apply treats as a failure although the
  // statement itself ran.
  conn->dmlRows = 0;
  try {
    q.ApplyUpdates();
    FAIL();
  } catch (const core::EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Update failed");
  }
  // The failed change is still pending, so replacing the statement is enough to try again. The row
  // count stays at 0, so the second apply would fail if the comment were sent or its rows checked.
  upd.ModifySQL.Clear();
  upd.ModifySQL.Add("/* nothing to write */");
  conn->log.clear();
  q.ApplyUpdates();
  EXPECT_TRUE(conn->log.empty());
}

TEST_F(CachedUpdatesTest, CancelInsertAndDeleteOfNewRecordLeaveNothingPending) {
  // Insert places the new record before the current one, where Append places it at the end.
  q.Insert();  // before Ana
  EXPECT_EQ(q.State(), db::TDataSetState::dsInsert);
  q.FieldByName("NOME").SetAsString("Novo");
  // The unposted record vanishes and the cursor returns to Ana.
  q.Cancel();
  EXPECT_EQ(q.RecordCount(), 3);
  EXPECT_EQ(q.FieldByName("NOME").AsString(), "Ana");
  q.Insert();
  q.FieldByName("NOME").SetAsString("Novo");
  q.Post();
  EXPECT_EQ(q.RecNo(), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Novo", "Ana", "bruno", "Carla"}));
  // Names() left the cursor on the last row, and the delete must hit the new record.
  q.First();
  // The database does not know this record yet, so deleting it drops the insert and leaves no
  // statement to send.
  q.Delete();
  EXPECT_FALSE(q.UpdatesPending());
  EXPECT_EQ(q.FieldByName("NOME").AsString(), "Ana");
}

TEST_F(CachedUpdatesTest, EditOnEmptyDatasetInsertsAndNavigationPostsModifiedEdit) {
  q.Edit();
  q.FieldByName("NOME").SetAsString("Ana B");
  // Moving away from a modified record posts it instead of losing the edit.
  q.Next();  // posts on the way
  EXPECT_EQ(q.State(), db::TDataSetState::dsBrowse);
  q.First();
  EXPECT_EQ(q.FieldByName("NOME").AsString(), "Ana B");
  EXPECT_EQ(q.UpdateStatus(), db::TUpdateStatus::usModified);

  // A second query with its own empty result; it needs cached updates before opening, or Edit
  // would be refused.
  db::TQuery empty;
  empty.SetDatabaseName("Data_Base");
  conn->replies["select vazio"] = Rows({{"NOME", TFieldType::ftString, 10}}, {});
  empty.SQL.Add("select vazio");
  empty.CachedUpdates = true;
  empty.SetUpdateObject(&upd);
  empty.Open();
  // There is no record to edit, so Edit starts an insert.
  empty.Edit();
  EXPECT_EQ(empty.State(), db::TDataSetState::dsInsert);
}

TEST_F(CachedUpdatesTest, EventsRunInTheOriginalOrder) {
  std::vector<std::string> seen;
  // Builds a handler that appends its name. The list is captured by reference, but n by value,
  // because the parameter is gone once rec returns.
  auto rec = [&](const char* n) { return [&seen, n](db::TDataSet&) { seen.push_back(n); }; };
  q.BeforeInsert = rec("BeforeInsert");
  // Defaults belong here: the record already exists, and writing a field does not mark it as
  // modified.
  q.OnNewRecord = [&](db::TDataSet& ds) {
    seen.push_back("OnNewRecord");
    ds.FieldByName("UF").SetAsString("PR");
  };
  q.AfterInsert = rec("AfterInsert");
  q.BeforePost = rec("BeforePost");
  q.AfterPost = rec("AfterPost");
  // Assigned after SetUp opened the query, so the scroll of the open is not in the list.
  q.AfterScroll = rec("AfterScroll");
  q.BeforeDelete = rec("BeforeDelete");
  q.AfterDelete = rec("AfterDelete");
  q.Append();
  EXPECT_FALSE(q.Modified());  // a default from OnNewRecord does not count
  q.FieldByName("NOME").SetAsString("Eva");
  q.Post();
  q.Delete();
  // Insert and delete each end with AfterScroll, but Post does not, as it leaves the cursor on the
  // same record.
  EXPECT_EQ(seen, (std::vector<std::string>{"BeforeInsert", "OnNewRecord", "AfterInsert", "AfterScroll",
                                            "BeforePost", "AfterPost", "BeforeDelete", "AfterDelete",
                                            "AfterScroll"}));
}

// Required is checked at Post, so setting it after Append still counts. The failed Post leaves the
// dataset in insert state and the entered values can be completed.
TEST_F(CachedUpdatesTest, RequiredFieldBlocksPost) {
  q.Append();
  q.FieldByName("ID").Required = true;
  try {
    q.Post();
    FAIL();
  } catch (const core::EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Q_Clientes: Field 'ID' must have a value");
  }
  EXPECT_EQ(q.State(), db::TDataSetState::dsInsert);
}

// --- searching ----------------------------------------------------------------------------------

TEST_F(DataSetTest, LocateAndLookup) {
  OPEN_CLIENTES();
  // A recNo of 0 stands for not found.
  struct LocateCase { const char* keys; std::vector<core::Variant> values; int options; int recNo; };
  // Exact match is the default: BRUNO and Car both fail without options. Several keys must all
  // match, so SP with 3 passes over Ana and finds Carla. Key names ignore case, and the text 2
  // matches the numeric ID.
  const LocateCase cases[] = {
      {"NOME", {"Carla"}, 0, 3},
      {"NOME", {"BRUNO"}, 0, 0},
      {"NOME", {"BRUNO"}, db::loCaseInsensitive, 2},
      {"NOME", {"Car"}, 0, 0},
      {"NOME", {"car"}, db::loCaseInsensitive | db::loPartialKey, 3},
      {"uf;ID", {"SP", 3}, 0, 3},
      {"ID", {"2"}, 0, 2},
  };
  for (const auto& c : cases) {
    // Starts each case from row 1, which also proves that a failed Locate leaves the cursor where
    // it was.
    q.First();
    bool found = q.Locate(c.keys, c.values, c.options);
    EXPECT_EQ(found, c.recNo != 0) << c.keys << " " << c.values[0].AsString();
    EXPECT_EQ(q.RecNo(), c.recNo ? c.recNo : 1) << c.keys << " " << c.values[0].AsString();
  }
  q.First();
  // Lookup returns a value from the matching record, or null without a match, and does not move
  // the cursor.
  EXPECT_EQ(q.Lookup("ID", 2, "NOME").AsString(), "bruno");
  EXPECT_TRUE(q.Lookup("ID", 9, "NOME").IsNull());
  EXPECT_EQ(q.RecNo(), 1);
}

TEST_F(DataSetTest, FilterExpressionAndOnFilterRecord) {
  OPEN_CLIENTES();
  struct FilterCase { const char* filter; int options; std::vector<std::string> names; };
  // A trailing star matches by prefix, and B* finds bruno only when case is ignored. Comparison
  // with >= is case-sensitive too: lower-case b sorts after capital C, so bruno passes while Ana
  // does not. Comparing with NULL tests whether the field has a value.
  const FilterCase cases[] = {
      {"UF = 'SP'", 0, {"Ana", "Carla"}},
      {"UF = 'SP' and ID > 1", 0, {"Carla"}},
      {"NOME = 'B*'", db::foCaseInsensitive, {"bruno"}},
      {"NOME = 'B*'", 0, {}},
      {"not (UF = 'MG') or NOME = 'bruno'", 0, {"Ana", "bruno", "Carla"}},
      {"UF <> NULL", 0, {"Ana", "bruno", "Carla"}},
      {"[NOME] >= 'C'", 0, {"bruno", "Carla"}},
  };
  for (const auto& c : cases) {
    q.SetFilterOptions(c.options);
    q.SetFilter(c.filter);
    q.SetFiltered(true);
    EXPECT_EQ(Names(), c.names) << c.filter;
    // The record count follows the filter, not the number of fetched rows.
    EXPECT_EQ(q.RecordCount(), static_cast<int>(c.names.size())) << c.filter;
    q.SetFiltered(false);
  }
  EXPECT_EQ(q.RecordCount(), 3);

  // Removes the last expression so that the handler alone decides.
  q.SetFilter("");
  q.OnFilterRecord = [](db::TDataSet& ds, bool& accept) { accept = ds.FieldByName("ID").AsInteger() != 2; };
  q.SetFiltered(true);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Ana", "Carla"}));
  try {
    // A malformed expression is refused when it is set, not when a record is first tested.
    q.SetFilter("NOME = ");
    FAIL();
  } catch (const core::EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Q_Clientes: Invalid filter expression: NOME = ");
  }
}

// Parentheses and not count towards the same kind of limit: 100 levels pass and 101 are refused.
// The 100000 open brackets get the nesting error instead of a complaint about the missing end, so
// parsing stops at the limit.
TEST_F(DataSetTest, FilterNestingIsBoundedWhileChainsAreNot) {
  OPEN_CLIENTES();
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  // In both long chains the repeated part is neutral, true for and and false for or, so only the
  // last comparison selects bruno.
  struct Case {
    std::string filter;
    std::vector<std::string> names;  // empty with `refused`
    bool refused;
  } cases[] = {
      {repeat("(", 100) + "UF = 'SP'" + repeat(")", 100), {"Ana", "Carla"}, false},
      {repeat("(", 101) + "UF = 'SP'" + repeat(")", 101), {}, true},
      {repeat("not ", 100) + "UF = 'SP'", {"Ana", "Carla"}, false},
      {repeat("not ", 101) + "UF = 'SP'", {}, true},
      {repeat("(", 100000), {}, true},
      // A long chain is one level: it once built a tree as deep as the chain.
      {repeat("ID > 0 and ", 50000) + "UF = 'MG'", {"bruno"}, false},
      {repeat("ID < 0 or ", 50000) + "UF = 'MG'", {"bruno"}, false},
  };
  for (const auto& c : cases) {
    // Some filters run to over half a million characters, so only the start goes into a failure
    // message.
    SCOPED_TRACE(c.filter.substr(0, 40));
    if (c.refused) {
      EXPECT_EQ(testkit::Raised<core::EDatabaseError>([&] { q.SetFilter(c.filter); }),
                "Q_Clientes: Invalid filter expression: nested deeper than 100 levels");
      // A refused filter is not in force, so there are no names to compare.
      continue;
    }
    q.SetFilter(c.filter);
    q.SetFiltered(true);
    EXPECT_EQ(Names(), c.names);
    q.SetFiltered(false);
  }
}

TEST_F(DataSetTest, BookmarkReturnsToItsRecordAndFailsWhenHidden) {
  OPEN_CLIENTES();
  q.Next();
  db::TBookmark b = q.GetBookmark();
  q.Last();
  q.GotoBookmark(b);
  EXPECT_EQ(q.FieldByName("NOME").AsString(), "bruno");
  EXPECT_FALSE(q.Eof());
  // Bruno is in MG, so the filter hides the bookmarked record. The bookmark then tests as invalid,
  // and going to it throws instead of landing on a neighbour.
  q.SetFilter("UF = 'SP'");
  q.SetFiltered(true);
  EXPECT_FALSE(q.BookmarkValid(b));
  try {
    q.GotoBookmark(b);
    FAIL();
  } catch (const core::EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Q_Clientes: Record not found");
  }
  // Freeing also resets the caller's variable, so it tests false afterwards.
  q.FreeBookmark(b);
  EXPECT_FALSE(b);
}

// --- data sources, links, master/detail ------------------------------------------------------------

namespace {

// Turns each notification into a word in a list. A null field in RecordChanged means the whole
// record, recorded as "record".
struct RecordingLink : db::TDataLink {
  std::vector<std::string> events;
  void ActiveChanged() override { events.push_back("active"); }
  void EditingChanged() override { events.push_back("editing"); }
  void DataSetChanged() override { events.push_back("changed"); }
  void DataSetScrolled() override { events.push_back("scrolled"); }
  void RecordChanged(db::TField* f) override { events.push_back(f ? "field " + f->FieldName() : "record"); }
};

}  // namespace

TEST_F(DataSetTest, DataLinksSeeStateAndScrollAndDisableControlsHoldsThemBack) {
  db::TDataSource ds(&q);
  RecordingLink link;
  // Linked before the open, so the first event seen is the activation.
  link.SetDataSource(&ds);
  std::vector<std::string> states;
  ds.OnStateChange = [&](db::TDataSource& s) { states.push_back(db::DataSetStateName(s.State())); };
  OPEN_CLIENTES();
  q.Next();
  // The two moves made while controls are disabled reach the link as a single "changed" once they
  // are enabled, not as two scrolls.
  q.DisableControls();
  q.Next();
  q.First();
  EXPECT_TRUE(q.ControlsDisabled());
  q.EnableControls();
  EXPECT_EQ(link.events, (std::vector<std::string>{"active", "scrolled", "changed"}));
  EXPECT_EQ(states, (std::vector<std::string>{"dsBrowse"}));
  q.Close();
  // Closing uses the same notification as opening; a link has to ask for the state to tell them
  // apart.
  EXPECT_EQ(link.events.back(), "active");
  EXPECT_EQ(ds.State(), db::TDataSetState::dsInactive);
}

// A link that joins or leaves while an event is delivered takes part from the
// next event on; a dozen links (more than are kept without allocating) too.
TEST_F(DataSetTest, LinksJoiningOrLeavingDuringAnEventSeeFromTheNextOne) {
  db::TDataSource ds(&q);
  // On the first scroll it takes one link off the source and puts another on, while that scroll is
  // still being delivered.
  struct Switcher : db::TDataLink {
    RecordingLink* leaving = nullptr;
    RecordingLink* joining = nullptr;
    db::TDataSource* source = nullptr;
    void DataSetScrolled() override {
      if (leaving) leaving->SetDataSource(nullptr);
      if (joining) joining->SetDataSource(source);
      // Clearing both makes the switch happen once; the second Next must find a settled list.
      leaving = joining = nullptr;
    }
  } switcher;
  switcher.SetDataSource(&ds);  // hears each event before the others
  // Holding links by pointer keeps each at one address while the vector grows, after it has
  // already joined the source.
  std::vector<std::unique_ptr<RecordingLink>> links;
  for (int i = 0; i < 12; ++i) {
    links.push_back(std::make_unique<RecordingLink>());
    links.back()->SetDataSource(&ds);
  }
  RecordingLink late;
  OPEN_CLIENTES();
  switcher.leaving = links.back().get();
  switcher.joining = &late;
  switcher.source = &ds;
  q.Next();  // the last of the dozen still hears this one
  q.Next();
  EXPECT_EQ(links.front()->events, (std::vector<std::string>{"active", "scrolled", "scrolled"}));
  EXPECT_EQ(links.back()->events, (std::vector<std::string>{"active", "scrolled"}));
  // The late link hears neither the scroll during which it joined nor an activation, although the
  // dataset is already open.
  EXPECT_EQ(late.events, (std::vector<std::string>{"scrolled"}));
}

// The detail's parameters are filled from the master fields of the same name, and each master
// scroll runs its select again with the new values.
TEST_F(DataSetTest, DetailTakesMasterFieldsAndReopensOnScroll) {
  OPEN_CLIENTES();
  db::TDataSource masterSource(&q);
  // Builds the detail's reply from its first bind just before the reply is used: client 2 gets two
  // rows, 200 and 201, and a null ID gets none. The row count thus tells which master record was
  // bound.
  conn->onExecute = [&](const std::string& sql, std::vector<db::Bind>& binds) {
    // The hook sees every statement of the connection, so others must pass untouched.
    if (sql.rfind("select * from pedidos", 0) != 0) return;
    double id = binds[0].value.IsNull() ? 0 : binds[0].value.AsFloat();
    db::StatementResult r = Rows({{"PEDIDO", TFieldType::ftFloat}}, {});
    for (int i = 0; i < static_cast<int>(id); ++i) r.rows.push_back({id * 100 + i});
    conn->replies["select * from pedidos where cliente = :ID and uf = :UF"] = r;
  };
  db::TQuery detail;
  detail.Name = "Q_Pedidos";
  detail.SetDatabaseName("Data_Base");
  detail.SQL.Add("select * from pedidos where cliente = :ID and uf = :UF");
  detail.SetDataSource(&masterSource);
  detail.Open();
  EXPECT_EQ(detail.RecordCount(), 1);
  EXPECT_EQ(conn->log.back().binds[1].value.AsString(), "SP");
  q.Next();
  EXPECT_EQ(detail.RecordCount(), 2);
  EXPECT_EQ(detail.FieldByName("PEDIDO").AsInteger(), 200);
  // While the master's controls are disabled the detail does not follow.
  q.DisableControls();
  q.Next();
  EXPECT_EQ(detail.RecordCount(), 2);
  // Enabling the controls brings the detail up to date in one step, with Carla's three rows.
  q.EnableControls();
  EXPECT_EQ(detail.RecordCount(), 3);
  // A caller's own value wins over the master's.
  detail.ParamByName("ID").SetAsFloat(3);
  // The master is back on client 1, which would give one row; three remain because the value was
  // set by hand.
  q.First();
  EXPECT_EQ(detail.RecordCount(), 3);

  db::TQuery orphan;
  orphan.Name = "Q_Orfao";
  orphan.SetDatabaseName("Data_Base");
  orphan.SQL.Add("select * from pedidos where x = :SEM_CAMPO");
  orphan.SetDataSource(&masterSource);
  try {
    orphan.Open();
    FAIL();
  } catch (const core::EDatabaseError& e) {
    // The error names the master, because the missing field was looked up there and not in the
    // detail.
    EXPECT_STREQ(e.what(), "Q_Clientes: Field 'SEM_CAMPO' not found");
  }
}

TEST_F(DataSetTest, CalculatedFieldsFollowTheRecord) {
  // Added before opening; its value comes from the handler and not from the select.
  q.AddCalculatedField("ROTULO", TFieldType::ftString, 30);
  q.OnCalcFields = [](db::TDataSet& ds) {
    ds.FieldByName("ROTULO").SetAsString(ds.FieldByName("NOME").AsString() + "/" + ds.FieldByName("UF").AsString());
  };
  OPEN_CLIENTES();
  q.Next();
  // Read after a move, so the text must have been computed for record 2 and not kept from record
  // 1.
  EXPECT_EQ(q.FieldByName("ROTULO").AsString(), "bruno/MG");
  EXPECT_EQ(q.FieldByName("ROTULO").FieldKind(), db::TFieldKind::fkCalculated);
}

TEST_F(DataSetTest, PostAsksLinksForPendingEditsAndReportsFieldChanges) {
  // Plays a control that holds typed text which has not reached the field yet.
  struct EditLink : db::TDataLink {
    std::string pending;
    std::vector<std::string> changed;
    // Runs during Post, the last chance to hand over the text before the record is stored.
    // Clearing it keeps a later call from writing the same text again.
    void UpdateData() override {
      if (!pending.empty()) DataSet()->FieldByName("NOME").SetAsString(pending);
      pending.clear();
    }
    void RecordChanged(db::TField* f) override { changed.push_back(f ? f->FieldName() : "*"); }
  };
  q.CachedUpdates = true;
  OPEN_CLIENTES();
  db::TDataSource ds(&q);
  EditLink edit;
  // Joined after the open, so the lists below hold only what the edit and the post cause.
  edit.SetDataSource(&ds);
  std::vector<std::string> dataChanges;
  ds.OnDataChange = [&](db::TDataSource&, db::TField* f) { dataChanges.push_back(f ? f->FieldName() : "*"); };
  ASSERT_TRUE(edit.Edit());
  edit.pending = "Ana Lúcia";
  q.Post();
  EXPECT_EQ(q.FieldByName("NOME").AsString(), "Ana Lúcia");
  // Writing the field reports its name; storing the record then reports a change of the whole
  // record, with a null field.
  EXPECT_EQ(edit.changed, (std::vector<std::string>{"NOME", "*"}));
  EXPECT_EQ(dataChanges, (std::vector<std::string>{"NOME", "*"}));

  // With AutoEdit off, a link's request to edit is turned down and the dataset stays in browse
  // state.
  ds.AutoEdit = false;
  EXPECT_FALSE(edit.Edit());
  EXPECT_EQ(q.State(), db::TDataSetState::dsBrowse);
}

// Screens draw rows they do not visit: reading another record in place
// leaves the cursor, Bof/Eof and the state alone and runs no event; the
// record being edited shows its edit buffer.
TEST_F(DataSetTest, PeekRecordReadsInPlaceWithoutMovingOrEvents) {
  q.CachedUpdates = true;  // editable
  OPEN_CLIENTES();
  int scrolls = 0;
  q.AfterScroll = [&](db::TDataSet&) { ++scrolls; };
  q.Last();
  // Last itself scrolls, so the count restarts here to measure the peek alone.
  scrolls = 0;
  std::string nome;
  // The index counts from 0 while RecNo counts from 1: index 0 is Ana, and the cursor stays at
  // RecNo 3. Fields show the peeked record only while the callback runs.
  q.PeekRecord(0, [&] { nome = q.FieldByName("NOME").AsString(); });
  EXPECT_EQ("Ana", nome);
  EXPECT_EQ(3, q.RecNo());
  EXPECT_TRUE(q.Eof());
  EXPECT_EQ(0, scrolls);
  EXPECT_EQ("Carla", q.FieldByName("NOME").AsString());

  q.Edit();
  q.FieldByName("NOME").SetAsString("Carla Editada");
  q.PeekRecord(2, [&] { nome = q.FieldByName("NOME").AsString(); });
  EXPECT_EQ("Carla Editada", nome);
  // Unlike Next, which would post the edit, peeking at another record leaves the edit open and its
  // buffer intact.
  q.PeekRecord(1, [&] { nome = q.FieldByName("NOME").AsString(); });
  EXPECT_EQ("bruno", nome);
  EXPECT_EQ(db::TDataSetState::dsEdit, q.State());
  EXPECT_EQ("Carla Editada", q.FieldByName("NOME").AsString());

  try {
    // Three records have the indexes 0 to 2, so 3 is the first one refused.
    q.PeekRecord(3, [] {});
    FAIL() << "no error";
  } catch (const core::Exception& e) {
    EXPECT_EQ("Q_Clientes: Record index out of range (3)", e.Message());
  }
}
