// The first main road, as a host drives it through the module's exports:
// DBSync, Ex_F_NotasFiscais (the browser lists the invoice, "e&Doc" opens
// the manager, the send reaches the local document manager and the
// authority's answer comes back), LibExit.
#include <algorithm>

#include <gtest/gtest.h>

#include "edoc/tests/NFeFixture.h"
#include "host/SchemaLoader.h"
#include "invoices/tests/NotasFiscaisFixture.h"
#include "invoices/NotasFiscais.h"
#include "runtime/Globals.h"
#include "testkit/GridReader.h"
#include "testkit/ModuleExports.h"

namespace {

using nf::edoc::TF_eDoc;
using nf::notas::TF_NotasFiscais;
using testkit::UiDriver;
using Textos = std::vector<std::string>;

class EstradaTest : public edoctest::NFeTest {
protected:
  void SetUp() override {
    NFeTest::SetUp();
    // The browser's schemas the manager's fixture has not loaded.
    std::vector<std::string> faltam;
    const std::vector<std::string> gerenciador = edoctest::SchemasGerenciador();
    for (const std::string& s : notastest::SchemasNotas())
      if (std::find(gerenciador.begin(), gerenciador.end(), s) == gerenciador.end()) faltam.push_back(s);
    host::LoadSchemas(fx->Session(), faltam);
    // The module's own "Data_Base" is the only one once DBSync ran.
    fx->Database().SetHandle(nullptr);
    fx->Database().SetDatabaseName("Fixture_Base");
    fx->Exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
    fx->Seed("KORVA.EMPRESAS_PERMITIDAS", {{{"CODIGO_EMPRESA", 1}}});
    fx->Seed("KORVA_FIN.INDICE", {{{"CODIGO_INDICE", 1}, {"DESCRICAO", "Real"}}});
    SeedNFe(10, {{"SEQUENCIAL_NOTA", 510}});
    SeedItem(101, 10, 1);
    fx->Seed("KORVA_MAT.NOTA_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", 510}, {"CODIGO_EMPRESA", 1}, {"NOTA_SAIDA", 1010},
                                       {"SERIE", "1"}, {"ESPECIE", "NFE"},
                                       {"DATA_EMISSAO", core::Variant::FromDate(core::EncodeDate(2026, 3, 2))},
                                       {"SITUACAO", "G"}, {"CODIGO_CLIENTE", 3001}, {"CODIGO_INDICE", 1},
                                       {"ID_NOTA_FISCAL", 10}, {"VALOR_TOTAL", 1500.5}}});
    testkit::modulo::DBSync(nullptr, fx->Handle().get());
  }
  void TearDown() override {
    testkit::modulo::LibExit();
    NFeTest::TearDown();
    nf::CriaObjetosGlobais();  // the start block back for the next test of this program
  }
};

TEST_F(EstradaTest, TheHostsCallReachesTheAuthorityAndTheBrowserShowsTheAuthorisedInvoice) {
  host->Expect("F_NotasFiscais", [](ui::TForm& janela) {
    auto& f = static_cast<TF_NotasFiscais&>(janela);
    EXPECT_TRUE(UiDriver::Click(*f.CkbEmEmissao));
    EXPECT_TRUE(UiDriver::Click(*f.B_Localiza));
    testkit::GridReader antes(*f.DBGrid1);
    EXPECT_EQ(antes.Column("Documento"), Textos{"1010"});
    EXPECT_EQ(antes.Column("Situação"), Textos{"Digitação"});
    EXPECT_TRUE(UiDriver::Click(*f.Btn_Edoc));
    // The manager released, the list ran again: the document is authorised.
    testkit::GridReader depois(*f.DBGrid1);
    EXPECT_EQ(depois.Column("Situação"), Textos{"Autorizada"});
    EXPECT_EQ(depois.Column("Modo"), Textos{"Normal"});
    EXPECT_EQ(nf::edoc::F_eDoc, nullptr);
    return ui::mrCancel;
  });
  // The invoice has no receivable: the module's slip form refuses the send's
  // slip step with its box, and the send goes on.
  dialogs->Expect("Não há boletos a serem impressos!", ui::TMsgDlgType::mtError);
  host->Expect("F_eDoc", [](ui::TForm& janela) {
    auto& m = static_cast<TF_eDoc&>(janela);
    EXPECT_EQ(m.Q_NFe.FieldByName("ID_NOTA_FISCAL").AsInteger(), 10);
    EXPECT_TRUE(UiDriver::Click(*m.btnEnvia));
    Textos log = Log(m);
    EXPECT_NE(std::find(log.begin(), log.end(), "NFe: 1010 : Autorizado o uso da NF-e|verde|negrito"), log.end())
        << testing::PrintToString(log);
    return ui::mrCancel;
  });
  testkit::modulo::Ex_F_NotasFiscais(nullptr, true);
  EXPECT_EQ(nf::F_NotasFiscais, nullptr);
  auto autorizada = manager->Document("nfe", edoctest::ChaveNFe(1010));
  ASSERT_TRUE(autorizada);
  EXPECT_EQ(autorizada->Situacao, "AUTORIZADA");
  EXPECT_EQ(fx->Scalar("SELECT SITUACAO || '|' || NUMERO_PROTOCOLO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 10")
                .AsString(),
            "A|" + autorizada->Protocolo);
}

}  // namespace
