// "nfhost print": the demo database filled with the demo orders, the export
// reached through dlopen, the pages written as text and the ESC/P bytes to a
// file, and the lots stamped in the database file.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "host/PrintCommand.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"
#include "runtime/Globals.h"
#include "runtime/Lifecycle.h"
#include "testkit/ModuleExports.h"
#include "testkit/ScriptedUi.h"

namespace nftest {
namespace {

namespace fs = std::filesystem;

class NfhostPrintTest : public testkit::UiTest {
protected:
  void SetUp() override {
    testkit::UiTest::SetUp();
    dir = fs::temp_directory_path() / ("nfprint-" + std::to_string(::getpid()));
    fs::remove_all(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    // The command ends the module's session; later tests start a fresh one.
    testkit::modulo::LibExit();
    nf::CriaObjetosGlobais();
    testkit::UiTest::TearDown();
  }
  int Run(std::vector<std::string> args) {
    // A fresh module session, as a freshly loaded module has.
    testkit::modulo::LibExit();
    nf::CriaObjetosGlobais();
    return host::PrintCommand(args, out, err, NF_MODULE_PATH);
  }
  fs::path dir;
  std::ostringstream out, err;
};

TEST_F(NfhostPrintTest, PrintsThePermitAsTextAndEscpAndStampsTheFirstLinesLots) {
  std::string escp = (dir / "guia.escp").string();
  ASSERT_EQ(Run({"ex_impressao_guia_transito_nebrasco", "--data", dir.string(), "--tipo", "0", "--numero", "77",
                 "--escp", escp, "--set", "edVias=3"}),
            0)
      << err.str();
  std::string texto = out.str();
  EXPECT_NE(texto.find("       CARNE BOVINA DESOSSADA CONGELADA - CONTRAFILE"), std::string::npos);
  EXPECT_NE(texto.find("ex_impressao_guia_transito_nebrasco: 1 página(s) em RDprint1\n"), std::string::npos);
  std::ifstream f(escp, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find("CARNE BOVINA DESOSSADA CONGELADA - CONTRAFILE"), std::string::npos);

  db::sqlite::EmbeddedOptions o;
  o.path = (dir / "host.db").string();
  auto s = db::sqlite::OpenEmbedded(o);
  auto r = s->Execute(
      "SELECT ID_LOTE_ENTRADA, CODIGO_SIF, TIPO_DOCUMENTO, NUMERO_DOCUMENTO FROM KORVA_PCP.LOTE_ENTRADA "
      "WHERE TIPO_DOCUMENTO IS NOT NULL OR ID_LOTE_ENTRADA = 2 ORDER BY 1");
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.rows[0][1].AsString(), "1234");
  EXPECT_EQ(r.rows[0][2].AsString(), "G");
  EXPECT_EQ(r.rows[0][3].AsInt64(), 77);
  EXPECT_EQ(r.rows[1][1].AsString(), "9999");  // the other plant's lot, untouched
  EXPECT_TRUE(r.rows[1][2].IsNullOrEmpty());
}

TEST_F(NfhostPrintTest, RefusesAnUnknownExportAndBadOptions) {
  EXPECT_EQ(Run({"ex_nao_existe", "--data", dir.string()}), 1);
  EXPECT_EQ(err.str().rfind("nfhost print: O módulo não tem a exportação de impressão \"ex_nao_existe\". As mais "
                            "próximas: ",
                            0),
            0u)
      << err.str();
  err.str("");
  EXPECT_EQ(Run({"ex_impressao_guia_transito_nebrasco", "--tipo"}), 2);
  EXPECT_EQ(err.str().rfind("nfhost print: falta o valor de --tipo.\nusage: nfhost print EXPORT", 0), 0u) << err.str();
  err.str("");
  EXPECT_EQ(Run({"ex_impressao_guia_transito_nebrasco", "--data", dir.string(), "--set", "edNada=1"}), 1);
  EXPECT_EQ(err.str(), "nfhost print: Componente desconhecido: edNada (--set edNada=...): o formulário "
                       "F_CertificadoInspecao não tem componente com esse nome.\n");
}

}  // namespace
}  // namespace nftest
