// The manager tests' fixture: scripted dialogs and a fixed clock, a fresh
// embedded database (file-backed, so a second "point-of-sale" connection can
// share it) with the schemas the manager reads, and the host objects the
// manager's queries call. A fake manager form records what is asked of it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "edoc/ManagerEDoc.h"
#include "host/EmulationEdoc.h"
#include "testkit/DbFixture.h"
#include "testkit/ScriptedUi.h"

namespace edoctest {

class FakeManagerForm : public nf::edoc::IManagerEDoc {
public:
  std::string caption = "Gerenciador eDoc";
  core::Variant empresa = core::Variant(1);
  std::vector<double> ctes, viagens;
  std::vector<std::string> linhasConvertidas;

  std::string Caption() const override { return caption; }
  core::Variant EmpresaDocumentoCorrente() const override { return empresa; }
  nf::edoc::TRetornoManager converterSituacaoManager(const std::string& linha, double id) override {
    linhasConvertidas.push_back(linha);
    nf::edoc::TRetornoManager r;
    r.id_documento = id;
    r.retorno_completo = linha;
    return r;
  }
  std::vector<double> CTesMarcados() const override { return ctes; }
  std::vector<double> ViagensMarcadas() const override { return viagens; }
  std::vector<std::pair<std::string, ui::TColor>> log;
  void exibirLog(const std::string& texto, ui::TColor cor) override { log.emplace_back(texto, cor); }
};

class EdocTest : public testkit::UiTest {
protected:
  void SetUp() override {
    testkit::UiTest::SetUp();
    testkit::DbFixtureOptions o;
    o.schemas = {"KORVA", "KORVA_FIS", "KORVA_FIN", "KORVA_VEN", "KORVA_NFE", "KORVA_PDV", "KORVA_PEC", "KORVA_PCP"};
    o.useFile = true;
    fx = std::make_unique<testkit::DbFixture>(o);
    host::emulation::RegisterEdocObjects();
  }
  void TearDown() override {
    nf::edoc::SetManagerEDoc(nullptr);
    fx.reset();
    testkit::UiTest::TearDown();
  }
  std::shared_ptr<FakeManagerForm> InstallForm() {
    auto f = std::make_shared<FakeManagerForm>();
    nf::edoc::SetManagerEDoc(f);
    return f;
  }
  std::unique_ptr<testkit::DbFixture> fx;
};

}  // namespace edoctest
