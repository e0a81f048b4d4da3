// The runtime tests' fixture: the module loaded with dlopen as a host loads
// it, fresh module-wide objects, an embedded database with the schemas the
// runtime reads, and DBSync already called with the fixture's session (the
// fixture's own "Data_Base" is renamed away so the module's Database1 is the
// only one).
#pragma once
#include <dlfcn.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/Emulation.h"
#include "host/EmulationRuntime.h"
#include "platform/db/HostObjects.h"
#include "platform/ui/Application.h"
#include "runtime/DataModule.h"
#include "runtime/Globals.h"
#include "runtime/Library.h"
#include "runtime/Lifecycle.h"
#include "testkit/DbFixture.h"
#include "testkit/ScriptedUi.h"

namespace nftest {

using DBSyncFn = void (*)(void*, host::SessionHandle*);
using LibExitFn = void (*)();
using ExNotasFn = void (*)(void*, bool);

class ModuleTest : public testkit::UiTest {
protected:
  virtual std::string User() const { return "KORVA"; }
  virtual bool SyncAtStart() const { return true; }
  virtual std::vector<std::string> Schemas() const {
    return {"KORVA", "KORVA_FIS", "KORVA_RH", "KORVA_FIN", "KORVA_MAT", "KORVA_VEN"};
  }

  void SetUp() override {
    testkit::UiTest::SetUp();
    module = dlopen(NF_MODULE_PATH, RTLD_NOW);
    ASSERT_NE(module, nullptr) << dlerror();
    dbsync = reinterpret_cast<DBSyncFn>(dlsym(module, "DBSync"));
    libexit = reinterpret_cast<LibExitFn>(dlsym(module, "LibExit"));
    exNotas = reinterpret_cast<ExNotasFn>(dlsym(module, "Ex_F_NotasFiscais"));
    ASSERT_TRUE(dbsync && libexit && exNotas);
    // The browser the module installed at load, given back after the test.
    criador = nf::CriadorNotasFiscaisInstalado();
    // A fresh start block for each test.
    libexit();
    nf::CriaObjetosGlobais();
    ASSERT_EQ(nf::FalhaCarga(), "");
    testkit::DbFixtureOptions o;
    o.schemas = Schemas();
    o.loadAllSchemas = o.schemas.empty();
    o.userName = User();
    o.useFile = true;
    fx = std::make_unique<testkit::DbFixture>(o);
    host::emulation::RegisterRuntimeObjects();
    fx->Database().SetHandle(nullptr);
    fx->Database().SetDatabaseName("Fixture_Base");
    nf::GridEntradaCriado = false;
    if (SyncAtStart()) {
      dbsync(nullptr, fx->Handle().get());
      fx->ClearLog();
    }
  }

  void TearDown() override {
    if (libexit) libexit();
    nf::SetRelogioLocal(nullptr);
    nf::SetCriadorNotasFiscais(criador);
    ui::Application()->OnException = nullptr;
    fx.reset();
    if (module) dlclose(module);
    testkit::UiTest::TearDown();
  }

  db::TDatabase& Database1() { return nf::DataModule_Library->Database1; }
  core::Variant SessionVariable(const char* name) {
    return db::HostObjects::Instance().SessionVariable(fx->Session(), name);
  }

  void* module = nullptr;
  DBSyncFn dbsync = nullptr;
  LibExitFn libexit = nullptr;
  ExNotasFn exNotas = nullptr;
  nf::CriadorNotasFiscais criador;
  std::unique_ptr<testkit::DbFixture> fx;
};

}  // namespace nftest
