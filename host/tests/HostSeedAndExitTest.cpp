// The host's side of the database: the demo's certificate data goes in
// whole or not at all, and a session a host keeps in a global closes
// cleanly when the program ends.
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "host/PrintCommand.h"
#include "host/SchemaLoader.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"
#include "testkit/DbFixture.h"
#include "testkit/Raised.h"

namespace {

// A seed that fails halfway (here on a lot row that is already there, as a
// kill would stop it anywhere) leaves no order behind for a later run to take
// as seeded; once the obstacle is gone the next run seeds everything.
TEST(DemoSeed, CertificateDataGoesInWholeOrNotAtAll) {
  testkit::DbFixtureOptions o;
  o.loadAllSchemas = true;
  testkit::DbFixture fx(o);
  fx.Exec("INSERT INTO KORVA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, CODIGO_SIF) VALUES (7, '0001')");

  EXPECT_EQ(testkit::Raised([&] { host::SemeiaCertificadosDemonstracao(fx.Session()); }),
            "ORA-00001: unique constraint (KORVA_PCP.LOTE_ENTRADA.ID_LOTE_ENTRADA) violated");
  EXPECT_FALSE(fx.Session().InTransaction());
  for (const char* t : {"KORVA_VEN.PEDIDO", "KORVA_VEN.ITEM_PEDIDO", "KORVA_FIN.CLIENTE", "KORVA_VEN.PARAMETROS"})
    EXPECT_EQ(fx.Count(t), 0) << t;

  fx.Exec("DELETE FROM KORVA_PCP.LOTE_ENTRADA");
  EXPECT_TRUE(host::SemeiaCertificadosDemonstracao(fx.Session()));
  EXPECT_EQ(fx.Count("KORVA_VEN.PEDIDO"), 2);
  EXPECT_EQ(fx.Count("KORVA_PCP.LOTE_ENTRADA"), 8);
  EXPECT_FALSE(host::SemeiaCertificadosDemonstracao(fx.Session()));  // seeded once
}

// As a host may keep it: made before the database layer's own objects, so
// it is destroyed after them when the program ends.
std::shared_ptr<db::Connection> sessaoGlobal;

TEST(HostSession, ASessionKeptInAGlobalClosesCleanlyAtExit) {
  EXPECT_EXIT(
      {
        host::RegisterHostObjects();
        db::sqlite::EmbeddedOptions o;
        o.path = ":memory:";
        sessaoGlobal = db::sqlite::OpenEmbedded(o);
        host::LoadSchemas(*sessaoGlobal, {"KORVA"});
        sessaoGlobal->Execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(3); END;");  // package state of the session
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
