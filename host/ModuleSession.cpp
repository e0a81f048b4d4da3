// The module's load, DBSync, LibExit and unload, in one place for every
// road of nfhost.
#include "host/ModuleSession.h"

#include <dlfcn.h>

#include <ostream>

#include <type_traits>

#include "module/Exports.h"
#include "platform/core/Exceptions.h"

namespace host {

namespace {
using DBSyncFn = void (*)(void*, SessionHandle*);
}

ModuleSession::ModuleSession(const std::string& modulePath, std::shared_ptr<db::Connection> session,
                             std::ostream* trace, Backend backend)
    : trace_(trace) {
  handle_.connection = std::move(session);
  handle_.backend = backend;
  module_ = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module_) throw core::Exception(std::string("Cannot load the module: ") + dlerror());
  if (trace_) *trace_ << "Module loaded: " << modulePath << "\n";
  DBSyncFn dbsync = nullptr;
  try {
    dbsync = Export<DBSyncFn>("DBSync");
    libExit_ = Export<void (*)()>("LibExit");
  } catch (...) {
    Unload();
    throw;
  }
  try {
    Step("DBSync", [&] { dbsync(nullptr, &handle_); });
  } catch (...) {
    try {
      libExit_();
    } catch (...) {
      // DBSync's failure is the one to report.
    }
    Unload();
    throw;
  }
}

ModuleSession::~ModuleSession() {
  try {
    Exit();
  } catch (...) {
    // Nowhere to report it from here; Exit() raises it to a caller that asks.
  }
}

void ModuleSession::Exit() {
  if (!module_) return;
  try {
    Step("LibExit", [&] { libExit_(); });
  } catch (...) {
    Unload();
    throw;
  }
  Unload();
  if (trace_) *trace_ << "Module unloaded\n";
}

void* ModuleSession::Symbol(const std::string& name) const {
  void* p = dlsym(module_, name.c_str());
  if (!p) throw core::Exception("The module has no export " + name);
  return p;
}

std::vector<ModuleSession::PrintExport> ModuleSession::PrintExports() const { return PrintExportsOf(module_); }

std::vector<ModuleSession::PrintExport> ModuleSession::PrintExportsOf(void* module) {
  // The table comes with the module's header: nothing of it is looked up in the module.
  (void)module;
  std::vector<PrintExport> out;
  for (const auto& e : nf::ExportacoesImpressao()) out.push_back({e.exportacao, e.rotina, e.avulsa});
  return out;
}

void ModuleSession::Report(const std::exception& e) { *trace_ << "   raised: " << e.what() << "\n"; }

void ModuleSession::Unload() {
  if (!module_) return;
  dlclose(module_);
  module_ = nullptr;
}

}  // namespace host
