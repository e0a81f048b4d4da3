// nfhost's road through the module: session rows, DBSync, the modal invoice
// browser and LibExit, on a database file of its own; and the module session
// under it when a step fails.
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "host/Demo.h"
#include "host/ModuleSession.h"
#include "platform/db/odbc/OdbcDatabase.h"
#include "runtime/tests/ModuleFixture.h"
#include "testkit/OdbcFixture.h"
#include "testkit/Raised.h"

namespace {

class HostRoadTest : public nftest::ModuleTest {
protected:
  bool SyncAtStart() const override { return false; }
};

TEST_F(HostRoadTest, TheHostDrivesTheModuleFromLoadToLibExit) {
  host->Expect("F_NotasFiscais", [](ui::TForm& f) {
    EXPECT_EQ(f.Caption(), "Notas Fiscais");
    // DBSync took the host's lines over.
    EXPECT_EQ(nf::DataModule_Library->Database1.Params.Values("USER NAME"), "DEMO");
    EXPECT_EQ(nf::DataModule_Library->Database1.Params.Values("DEFAULT COMPANY"), "1");
    EXPECT_EQ(nf::RetornaEmpresa().AsInteger(), 1);  // the host's session company
    return ui::mrCancel;
  });
  std::ostringstream out;
  host::RunModuleRoad({fx->Path(), NF_MODULE_PATH}, out);
  EXPECT_EQ(out.str(), std::string("Session rows written: 4\nModule loaded: ") + NF_MODULE_PATH +
                           "\n-> DBSync\n   session rows left: 0\n-> Ex_F_NotasFiscais (modal)\n-> LibExit\n"
                           "Module unloaded\n");
  EXPECT_EQ(nf::DataModule_Library, nullptr);
  EXPECT_EQ(nf::F_Erro, nullptr);
}

// The same road on a session of the ODBC backend (its test road: the dialect
// translated in front of the SQLite ODBC driver, on the fixture's file): the
// handle DBSync receives says so, and the module's statements go through it.
TEST_F(HostRoadTest, TheRoadRunsTheSameOnAnOdbcSession) {
  db::odbc::OdbcOptions o;
  o.connectionString = testkit::SqliteOdbcConnectionString(fx->Path());
  o.translateDialect = true;
  o.userName = "DEMO";
  o.statementLog.enabled = true;
  std::shared_ptr<db::Connection> odbc = db::odbc::OpenOdbc(o);
  host->Expect("F_NotasFiscais", [&](ui::TForm&) {
    std::shared_ptr<::host::SessionHandle> handle = nf::DataModule_Library->Database1.Handle();
    EXPECT_TRUE(handle && handle->backend == ::host::Backend::Odbc);
    EXPECT_EQ(nf::DataModule_Library->Database1.SharedConnection(), odbc);
    EXPECT_EQ(nf::DataModule_Library->Database1.Params.Values("SERVER NAME"), "KORVA");
    EXPECT_EQ(nf::DataModule_Library->Database1.Params.Values("USER NAME"), "DEMO");
    EXPECT_EQ(nf::RetornaEmpresa().AsInteger(), 1);
    return ui::mrCancel;
  });
  ::host::ModuleRoadOptions road{"", NF_MODULE_PATH};
  road.session = odbc;
  road.backend = ::host::Backend::Odbc;
  road.serverName = "KORVA";
  std::ostringstream out;
  ::host::RunModuleRoad(road, out);
  EXPECT_EQ(out.str(), std::string("Session rows written: 4\nModule loaded: ") + NF_MODULE_PATH +
                           "\n-> DBSync\n   session rows left: 0\n-> Ex_F_NotasFiscais (modal)\n-> LibExit\n"
                           "Module unloaded\n");
  bool readSessionRows = false;
  for (const auto& e : odbc->StatementLog())
    readSessionRows |= e.sql == "select * from korva.korva_session where name like '*BDE*%' order by n_value";
  EXPECT_TRUE(readSessionRows);
}

TEST_F(HostRoadTest, AMissingModuleIsReported) {
  std::ostringstream out;
  const std::string ausente = "/nonexistent/libnotasfiscais.so";
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { host::RunModuleRoad({fx->Path(), ausente}, out); }),
            "Cannot load the module: " + ausente + ": cannot open shared object file: No such file or directory");
  EXPECT_EQ(out.str(), "Session rows written: 4\n");
}

TEST_F(HostRoadTest, ALibraryWithoutTheLifecycleExportsIsUnloadedAndReported) {
  const std::string platform = (std::filesystem::path(NF_MODULE_PATH).parent_path() / "libnfplatform.so").string();
  std::ostringstream trace;
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { host::ModuleSession s(platform, fx->SharedSession(), &trace); }),
            "The module has no export DBSync");
  EXPECT_EQ(trace.str(), "Module loaded: " + platform + "\n");
}

TEST_F(HostRoadTest, AFailedDBSyncEndsTheModulesSession) {
  const std::string finalizado = "O módulo Notas Fiscais já foi finalizado (LibExit); carregue-o novamente.";
  libexit();  // DBSync now refuses
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { host::ModuleSession s(NF_MODULE_PATH, fx->SharedSession()); }),
            finalizado);
  // The demo's road reports it and goes on to LibExit.
  std::ostringstream trace;
  {
    host::ModuleSession s(NF_MODULE_PATH, fx->SharedSession(), &trace);
    EXPECT_EQ(&s.Session(), &fx->Session());
  }
  EXPECT_EQ(trace.str(), std::string("Module loaded: ") + NF_MODULE_PATH + "\n-> DBSync\n   raised: " + finalizado +
                             "\n-> LibExit\nModule unloaded\n");
}

}  // namespace
