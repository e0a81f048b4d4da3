// Database links: "@MASTER" reaches a second set of the host's schemas
// inside the embedded database, in the local session's transaction.
#include "OracleTestSupport.h"

#include "host/Emulation.h"
#include "platform/db/HostObjects.h"

using namespace oratest;

namespace {

// Sets up a second side, MASTER, next to the local session. Tests write through the link and read
// through remote, or the reverse, to prove that both reach the same data.
class DbLinkTest : public OracleTest {
protected:
  void SetUp() override {
    OracleTest::SetUp();
    remote = &db::sqlite::RemoteSession(*session, "MASTER");
    // Only KORVA is loaded on this side, and the error test relies on that: a KORVA_NFE table at
    // MASTER must be reported as not existing.
    host::LoadSchemas(*remote, {"KORVA"});
    // Both sides have a sequence of the same name, but this one starts at 500 and the local one at
    // 1, so the number drawn tells which side answered.
    remote->Execute("CREATE SEQUENCE KORVA.SQ_TESTE START WITH 500");
    Run("CREATE SEQUENCE KORVA.SQ_TESTE START WITH 1");
  }
  db::Connection* remote = nullptr;
};

TEST_F(DbLinkTest, TablesBehindTheLinkAreTheRemoteSidesOwn) {
  Run("INSERT INTO KORVA.PARAMETERS (NAME) VALUES ('local')");
  Run("INSERT INTO KORVA.PARAMETERS@MASTER (NAME) VALUES (:N)", {db::Bind{"N", "remoto"}});
  // The link is written in lower case and followed by an alias, and the statement reads the local
  // side while writing the remote one. The local row 'local' becomes 'local2' at MASTER, which
  // then has two rows against one here.
  Run("insert into korva.parameters@master p (name) select name || '2' from korva.parameters");
  auto r = remote->Execute("SELECT NAME FROM KORVA.PARAMETERS ORDER BY NAME");
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.rows[0][0].AsString(), "local2");
  EXPECT_EQ(r.rows[1][0].AsString(), "remoto");
  EXPECT_EQ(Count("KORVA.PARAMETERS"), 1);
  EXPECT_EQ(Count("KORVA.PARAMETERS@MASTER"), 2);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KORVA.PARAMETERS L, KORVA.PARAMETERS@MASTER R WHERE R.NAME = L.NAME || '2'")
                .AsInteger(),
            1);
  Run("UPDATE KORVA.PARAMETERS@MASTER SET NAME = 'x' WHERE NAME = 'remoto'");
  Run("DELETE KORVA.PARAMETERS@MASTER WHERE NAME = 'local2'");
  EXPECT_EQ(Scalar("SELECT NAME FROM KORVA.PARAMETERS@MASTER").AsString(), "x");
  // One transaction covers both sides.
  session->StartTransaction();
  Run("DELETE KORVA.PARAMETERS@MASTER");
  Run("DELETE KORVA.PARAMETERS");
  session->Rollback();
  // The rollback brings back one row on each side, hence 1 + 1.
  EXPECT_EQ(Count("KORVA.PARAMETERS@MASTER") + Count("KORVA.PARAMETERS"), 2);
}

// A plant's own link, named by data (KORVA.UNIDADE.DBLINK) and written after
// each table of a union branch, stays apart from MASTER.
TEST_F(DbLinkTest, APlantsLinkIsASideOfItsOwn) {
  db::Connection& planta = db::sqlite::RemoteSession(*session, "PLANTA2");
  host::LoadSchemas(planta, {"KORVA"});
  planta.Execute("INSERT INTO KORVA.PARAMETERS (NAME) VALUES ('abate da planta 2')");
  Run("INSERT INTO KORVA.PARAMETERS@MASTER (NAME) VALUES ('matriz')");
  Run("INSERT INTO KORVA.PARAMETERS (NAME) VALUES ('local')");
  const std::string link = "PLANTA2";
  // Sorting by the first column puts the 'L' row ahead of the 'R' row, so the checks below can go
  // by position. A row 'matriz' here would mean that PLANTA2 had been confused with MASTER.
  auto r = Run("SELECT 'L' LADO, NAME FROM KORVA.PARAMETERS UNION ALL "
               "SELECT 'R' LADO, P.NAME FROM KORVA.PARAMETERS@" + link + " P ORDER BY 1");
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.rows[0][1].AsString(), "local");
  EXPECT_EQ(r.rows[1][1].AsString(), "abate da planta 2");
  EXPECT_EQ(Count("KORVA.PARAMETERS@MASTER"), 1);
}

TEST_F(DbLinkTest, SequencesAndPackagesAtTheLinkKeepTheirOwnState) {
  // The local draw falls between two remote ones, and the remote sequence still goes from 500 to
  // 501.
  EXPECT_EQ(Scalar("SELECT KORVA.SQ_TESTE.NEXTVAL@MASTER FROM DUAL").AsInteger(), 500);
  EXPECT_EQ(Scalar("SELECT KORVA.SQ_TESTE.NEXTVAL FROM DUAL").AsInteger(), 1);
  EXPECT_EQ(Scalar("SELECT KORVA.SQ_TESTE.NEXTVAL@MASTER FROM DUAL").AsInteger(), 501);
  Run("BEGIN KORVA.PKG_RPL.ENABLE_REPLICATION_MODE@MASTER; KORVA.PKG_KORVA.SET_EMPRESA@MASTER(7); END;");
  auto& objects = db::HostObjects::Instance();
  // Package state belongs to a session: the value set at the link is found under remote and stays
  // NULL in the local session.
  EXPECT_EQ(objects.SessionVariable(*remote, host::emulation::kReplicationMode).AsInteger(), 1);
  EXPECT_TRUE(objects.SessionVariable(*session, host::emulation::kReplicationMode).IsNull());
  EXPECT_EQ(Scalar("SELECT KORVA.PKG_KORVA.GET_EMPRESA@MASTER FROM DUAL").AsInteger(), 7);
  EXPECT_TRUE(Scalar("SELECT KORVA.PKG_KORVA.GET_EMPRESA FROM DUAL").IsNull());
  // A procedure called at the link works on that side.
  objects.RegisterProcedure("KORVA_TESTE.PKG.GRAVA", [](db::HostCall& call) {
    // The INSERT names no link, so call.session alone decides the side it writes to. Called at
    // MASTER it stores 'lá' there, and called without the link it stores 'cá' locally.
    std::vector<db::Bind> binds{db::Bind{"N", call.args[0]}};
    call.session.Execute("INSERT INTO KORVA.PARAMETERS (NAME) VALUES (:N)", binds);
  });
  Run("BEGIN KORVA_TESTE.PKG.GRAVA@MASTER('lá'); KORVA_TESTE.PKG.GRAVA('cá'); END;");
  EXPECT_EQ(Scalar("SELECT NAME FROM KORVA.PARAMETERS@MASTER").AsString(), "lá");
  EXPECT_EQ(Scalar("SELECT NAME FROM KORVA.PARAMETERS").AsString(), "cá");
}

TEST_F(DbLinkTest, UnknownLinksAndRemoteTablesAreDatabaseErrors) {
  struct Case { const char* sql; const char* error; };
  // An unknown link gives the same error for a table, a sequence and a procedure. With a known
  // link, the error is the ordinary one for the object that is missing.
  const Case cases[] = {
      {"SELECT * FROM KORVA.PARAMETERS@OUTRA", "ORA-02019: connection description for remote database not found"},
      {"SELECT KORVA.SQ_TESTE.NEXTVAL@OUTRA FROM DUAL",
       "ORA-02019: connection description for remote database not found"},
      {"BEGIN KORVA.PKG_RPL.ENABLE_REPLICATION_MODE@OUTRA; END;",
       "ORA-02019: connection description for remote database not found"},
      {"SELECT * FROM KORVA_NFE.NOTA_FISCAL@MASTER", "ORA-00942: table or view does not exist"},
      {"SELECT KORVA.SQ_NADA.NEXTVAL@MASTER FROM DUAL", "ORA-02289: sequence does not exist"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.sql), c.error) << c.sql;
}

}  // namespace
