// TDatabase: the registry, host handles, own connections and their set-up,
// transactions; TStoredProc.
#include <gtest/gtest.h>

#include "FakeConnection.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

using dbtest::FakeConnection;
using dbtest::Rows;

namespace {

// Wraps a connection in a session handle. "Default" is a session name the databases in these tests
// accept, so a test passes another name only to try the comparison.
std::shared_ptr<host::SessionHandle> HandleOf(std::shared_ptr<db::Connection> c, const char* session = "Default") {
  auto h = std::make_shared<host::SessionHandle>();
  h->connection = std::move(c);
  h->sessionName = session;
  return h;
}

TEST(DatabaseTest, RegistryFindsNameInAnyCaseAndNewestWins) {
  EXPECT_EQ(db::FindDatabase("Data_Base"), nullptr);
  // Construction alone registers the name, which is why the lookup just before it gives nullptr.
  db::TDatabase a("Data_Base");
  EXPECT_EQ(db::FindDatabase("DATA_BASE"), &a);
  {
    // Same name in another case, so both entries answer to it. When b leaves its scope it drops
    // out of the registry and lookups fall back to a.
    db::TDatabase b("data_base");
    EXPECT_EQ(db::FindDatabase("Data_Base"), &b);
  }
  EXPECT_EQ(db::FindDatabase("data_base"), &a);
  try {
    db::DatabaseByName("Outra");
    FAIL();
  } catch (const core::EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Unknown database: Outra");
  }
}

TEST(DatabaseTest, HandleOfAnotherSessionIsRefusedAndNothingChanges) {
  auto mine = std::make_shared<FakeConnection>();
  db::TDatabase d("Data_Base");
  d.SetHandle(HandleOf(mine));
  try {
    // The refusal has to come before the current handle is let go: afterwards the database is
    // still connected, and to the same connection object.
    d.SetHandle(HandleOf(std::make_shared<FakeConnection>(), "Session2"));
    FAIL();
  } catch (const core::EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Database handle owned by a different session");
  }
  EXPECT_TRUE(d.Connected());
  EXPECT_EQ(d.SharedConnection(), mine);
  // The session name compares without regard to case, as session names do.
  d.SetHandle(HandleOf(mine, "DEFAULT"));
  EXPECT_TRUE(d.Connected());
}

TEST(DatabaseTest, AfterConnectRunsOnlyForOwnConnections) {
  auto host = std::make_shared<FakeConnection>();
  auto own = std::make_shared<FakeConnection>();
  int factoryCalls = 0, afterConnect = 0;
  db::TDatabase d("Data_Base");
  d.ConnectionFactoryHook = [&](db::TDatabase&) { ++factoryCalls; return own; };
  // Runs while the open is still under way and reaches the database by name through a query. The
  // database must already count as connected here, or the inner ExecSQL would ask the factory for
  // another connection; factoryCalls staying at 1 shows it doesn't.
  d.AfterConnect = [&](db::TDatabase& self) {
    ++afterConnect;
    db::TQuery setup;
    setup.SetDatabaseName(self.DatabaseName());
    setup.SQL.Add("BEGIN KORVA.SET_NLS_PARAMETERS; END;");
    setup.ExecSQL();
  };
  d.SetHandle(HandleOf(host));
  EXPECT_EQ(afterConnect, 0);
  d.SetHandle(nullptr);  // detaching never closes the host's session
  EXPECT_FALSE(d.Connected());

  db::TQuery q;
  q.SetDatabaseName("DATA_BASE");
  q.SQL.Add("delete t");
  // With no handle set, the query makes the database open itself. The set-up block is logged first
  // and the delete second, hence two entries.
  q.ExecSQL();  // connects by itself
  EXPECT_EQ(factoryCalls, 1);
  EXPECT_EQ(afterConnect, 1);
  ASSERT_EQ(own->log.size(), 2u);
  EXPECT_EQ(own->log[0].sql, "BEGIN KORVA.SET_NLS_PARAMETERS; END;");
  EXPECT_TRUE(host->log.empty());
}

TEST(DatabaseTest, FailedSetUpDropsTheNewConnection) {
  db::TDatabase d("Data_Base");
  d.ConnectionFactoryHook = [](db::TDatabase&) { return std::make_shared<FakeConnection>(); };
  // The error from the set-up must reach the caller of Open unchanged, with the half-prepared
  // connection already dropped.
  d.AfterConnect = [](db::TDatabase&) { throw db::EOracleError(1924, "ORA-01924: role 'KORVA_USER' not granted"); };
  try {
    d.Open();
    FAIL();
  } catch (const db::EOracleError& e) {
    EXPECT_STREQ(e.what(), "ORA-01924: role 'KORVA_USER' not granted");
  }
  EXPECT_FALSE(d.Connected());
}

TEST(DatabaseTest, NoFactoryMeansOwnConnectionsAreNotAvailable) {
  db::TDatabase d("Data_Base");
  try {
    d.Open();
    FAIL();
  } catch (const core::ENotAvailable& e) {
    EXPECT_STREQ(e.what(),
                 "Database 'Data_Base': opening a connection of its own is not available "
                 "(no connection factory is set)");
  }
}

TEST(DatabaseTest, CloseClosesOpenDatasetsAndTransactionsNeedAConnection) {
  auto c = std::make_shared<FakeConnection>();
  // The canned reply is keyed by statement text, so it must match the query's SQL below exactly.
  c->replies["select 1 x from dual"] = Rows({{"X", db::TFieldType::ftFloat}}, {{1.0}});
  db::TDatabase d("Data_Base");
  try {
    d.StartTransaction();
    FAIL();
  } catch (const core::EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Cannot perform this operation on a closed database");
  }
  d.SetHandle(HandleOf(c));
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL.Add("select 1 x from dual");
  q.Open();
  EXPECT_EQ(d.DataSetCount(), 1);
  d.StartTransaction();
  EXPECT_TRUE(d.InTransaction());
  d.Rollback();
  EXPECT_FALSE(d.InTransaction());
  // q is never closed by hand: Close on the database shuts the datasets attached to it, then gives
  // up the handle as well.
  d.Close();
  EXPECT_FALSE(q.Active());
  EXPECT_FALSE(d.Connected());
  EXPECT_EQ(d.Handle(), nullptr);
}

TEST(StoredProcTest, CallsWithParamsInOrderAndReadsOutputs) {
  auto c = std::make_shared<FakeConnection>();
  // Plays the database's side of the call by writing into the binds by name. ExecProc then has to
  // copy those values back into the parameters.
  c->onExecute = [](const std::string&, std::vector<db::Bind>& binds) {
    for (auto& b : binds) {
      if (b.name == "SITUACAO") b.value = "Autorizada";
      if (b.name == "COR_LABEL") b.value = "clGreen";
    }
  };
  db::TDatabase d("Data_Base");
  d.SetHandle(HandleOf(c));
  db::TStoredProc sp;
  sp.DatabaseName = "Data_Base";
  sp.StoredProcName = "KORVA_NFE.DESCRICAO_SITUACAO_TELAS";
  sp.Params().CreateParam(db::TFieldType::ftString, "SITUACAO", db::TParamType::ptInputOutput);
  sp.Params().CreateParam(db::TFieldType::ftString, "COR_LABEL", db::TParamType::ptOutput);
  sp.ParamByName("SITUACAO").SetAsString("A");
  sp.ExecProc();
  ASSERT_EQ(c->log.size(), 1u);
  // Arguments follow the order of the CreateParam calls, which is also the order of the logged
  // binds.
  EXPECT_EQ(c->log[0].sql, "BEGIN KORVA_NFE.DESCRICAO_SITUACAO_TELAS(:SITUACAO, :COR_LABEL); END;");
  EXPECT_EQ(c->log[0].binds[0].direction, db::TParamType::ptInputOutput);
  EXPECT_EQ(c->log[0].binds[0].value.AsString(), "A");
  EXPECT_EQ(c->log[0].binds[1].direction, db::TParamType::ptOutput);
  EXPECT_EQ(sp.ParamByName("SITUACAO").AsString(), "Autorizada");
  EXPECT_EQ(sp.ParamByName("COR_LABEL").AsString(), "clGreen");

  // No database is named because StatementText needs only the procedure name and the parameters. A
  // ptResult parameter goes in front of the assignment, and with no other parameter the call gets
  // no parentheses.
  db::TStoredProc fn;
  fn.StoredProcName = "KORVA.PKG_KORVA.GET_EMPRESA";
  fn.Params().CreateParam(db::TFieldType::ftFloat, "Result", db::TParamType::ptResult);
  EXPECT_EQ(fn.StatementText(), "BEGIN :Result := KORVA.PKG_KORVA.GET_EMPRESA; END;");
}

}  // namespace
