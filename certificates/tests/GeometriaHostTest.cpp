// The host's print of every certificate-form export on the demo's orders:
// each page fits the page its components had when the job closed, and that
// page is the export's row of the layouts' geometry table (or the page a
// layout sets for itself).
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "host/Demo.h"
#include "host/GeometriaImpressaoHost.h"
#include "host/ModuleSession.h"
#include "host/PrintCommand.h"
#include "host/SchemaLoader.h"
#include "module/Exports.h"
#include "platform/core/Text.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"
#include "platform/host/GeometriaImpressao.h"
#include "platform/ui/Application.h"
#include "runtime/Globals.h"
#include "runtime/Lifecycle.h"
#include "testkit/ModuleExports.h"
#include "testkit/ScriptedUi.h"

namespace nftest {
namespace {

namespace fs = std::filesystem;

// The row's page on the window's design page and the type's start.
host::TGeometriaImpressao Esperada(const std::string& exportacao, int comestivel) {
  const host::TDocumentoImpressao d = host::DocumentoDaExportacao(exportacao);
  host::TGeometriaImpressao g = host::kGeometriaJanela;
  auto aplica = [&g](const host::TGeometriaImpressao& a) {
    g.linhas = a.linhas;
    if (a.colunas) g.colunas = a.colunas;
    if (a.lpp) g.lpp = a.lpp;
    if (a.fonte) g.fonte = a.fonte;
  };
  aplica(host::GeometriaInicial(d));
  if (const auto* linha = host::LinhaGeometria(d, exportacao, comestivel)) aplica(linha->geometria);
  return g;
}

class GeometriaHostTest : public testkit::UiTest {
protected:
  void SetUp() override {
    testkit::UiTest::SetUp();
    dir = fs::temp_directory_path() / ("nfgeometria-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    testkit::modulo::LibExit();
    nf::CriaObjetosGlobais();
  }
  void TearDown() override {
    fs::remove_all(dir);
    testkit::modulo::LibExit();
    nf::CriaObjetosGlobais();
    testkit::UiTest::TearDown();
  }
  fs::path dir;
};

TEST_F(GeometriaHostTest, EachExportPrintsOnItsRowsPageAndOnlyFixedPositionsOfFiveLayoutsRunPastIt) {
  host::RegisterHostObjects();
  host::DemoReport aberto = host::OpenDemoDatabase(dir.string(), false);
  db::sqlite::EmbeddedOptions eo;
  eo.path = aberto.path;
  eo.userName = host::kDemoUser;
  auto session = db::sqlite::OpenEmbedded(eo);
  host::PreparaBanco(*session);
  host::ModuleSession module(NF_MODULE_PATH, session, nullptr, host::Backend::Embedded);

  // Layouts that set their own page when they start (it replaces the row's
  // for that print).
  const std::set<std::string> paginaPropria = {
      "ex_impressao_certificado_sanitario_serrito", "ex_impressao_certificado_sanitario_ambrino", "ex_impressao_guia_transito_lumbrava",
      "ex_impressao_guia_transito_soderal"};
  // The writes the layouts' own fixed positions put past their page, by
  // how far: the Pelicor observation rules (134 and 135 columns from column
  // 2, on the Pelicor rows' 133), the Palvera footer's year digits at
  // columns 143-144 (the row has 136), the Fenzaro permit's rule (137 on
  // 136) and the Lumbrava date on line 49 of its own 48-line page.
  const std::map<std::string, std::string> alemDaPagina = {
      {"ex_impressao_certificado_sanitario_pelicor", "2 colunas"},
      {"ex_ImpressaoGuiaTransitoPelicor", "3 colunas"},
      {"ex_impressao_guia_transito_palvera", "8 colunas"},
      {"ex_impressao_guia_transito_fenzaro_alimentos", "1 colunas"},
      {"ex_impressao_guia_transito_lumbrava", "1 linhas"}};
  std::set<std::string> propria;
  int impressas = 0;
  for (const auto& e : nf::ExportacoesImpressao()) {
    if (e.avulsa) continue;
    const std::string nome = e.exportacao;
    SCOPED_TRACE(nome);
    host::TF_CertificadoInspecao* form = nullptr;
    ui::Application()->CreateForm(form);
    host::OpcoesCertificado o;
    o.tipoDocumento = host::DocumentoDaExportacao(nome) == host::TDocumentoImpressao::Guia ? 0 : 1;
    host::PreencheCertificado(*session, *form, o);
    const int comestivel = host::ComestivelDosPedidos(*session);
    host::ImpressaoHost job;
    job.exportacao = nome;
    std::ostringstream out;
    ASSERT_EQ(host::ImprimeFormulario(module, *form, job, out), 0) << out.str();
    bool escreveu = false;
    for (print::TRDprint* p : {form->RDprint1, form->RDprint2}) {
      if (p->Writes().empty()) continue;
      escreveu = true;
      SCOPED_TRACE(p->Name);
      int linhas = 0, colunas = 0;
      for (const print::TWrite& w : p->Writes()) {
        linhas = std::max(linhas, w.Row - p->TamanhoQteLinhas);
        colunas = std::max(colunas, w.Col + static_cast<int>(core::Length(w.Text)) - 1 - p->TamanhoQteColunas);
      }
      std::string alem = linhas > 0 ? std::to_string(linhas) + " linhas" : colunas > 0 ? std::to_string(colunas) + " colunas" : "";
      auto it = alemDaPagina.find(nome);
      EXPECT_EQ(alem, it == alemDaPagina.end() ? "" : it->second);
      const host::TGeometriaImpressao g = Esperada(nome, comestivel);
      if (p->TamanhoQteLinhas != g.linhas || p->TamanhoQteColunas != *g.colunas || p->TamanhoQteLPP != *g.lpp ||
          p->FonteTamanhoPadrao != *g.fonte)
        propria.insert(nome);
    }
    EXPECT_TRUE(escreveu);
    impressas += escreveu;
    form->Free();
  }
  EXPECT_EQ(impressas, 36);
  EXPECT_EQ(propria, paginaPropria);
  module.Exit();
}

}  // namespace
}  // namespace nftest
