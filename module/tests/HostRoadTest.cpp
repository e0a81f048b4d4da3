// nfhost's road through the module: session rows, DBSync, the modal invoice
// browser and LibExit, on a database file of its own.
#include <sstream>

#include <gtest/gtest.h>

#include "host/Demo.h"
#include "runtime/tests/ModuleFixture.h"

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

TEST_F(HostRoadTest, AMissingModuleIsReported) {
  std::ostringstream out;
  EXPECT_THROW(host::RunModuleRoad({fx->Path(), "/nonexistent/libnotasfiscais.so"}, out), core::Exception);
}

}  // namespace
