// One run of the module as a host drives it: loaded with dlopen, DBSync
// called with the host's session on construction, LibExit called and the
// module unloaded on destruction.
//
// Ownership: the object owns the module handle and the session handle it
// gives DBSync. The module keeps a pointer to that session handle from DBSync
// to LibExit, so the handle is a member and the object can be neither copied
// nor moved. It shares the database session (`session`), which therefore
// lives at least as long as the object. A trace stream must outlive it.
//
// Failures, by step:
//   dlopen      core::Exception "Cannot load the module: <dlerror>"
//   exports     core::Exception "The module has no export <name>" (DBSync
//               and LibExit are looked up before DBSync runs); the module is
//               unloaded again
//   DBSync      what it raises is raised, after LibExit and the unload
//   LibExit     Exit() raises what it raises (the module is unloaded all the
//               same); the destructor, which runs it when Exit() was not
//               called, has nowhere to report it and drops it
// With a trace stream every step is written to it, as nfhost's demo shows
// them, and what DBSync or LibExit raises is written there ("   raised: ")
// instead of raised: the run goes on.
#pragma once
#include <exception>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/SessionHandle.h"

namespace host {

class ModuleSession {
public:
  // Loads the module at `modulePath` and calls DBSync with `session`, which
  // `backend` serves.
  ModuleSession(const std::string& modulePath, std::shared_ptr<db::Connection> session,
                std::ostream* trace = nullptr, Backend backend = Backend::Embedded);
  ~ModuleSession();
  ModuleSession(const ModuleSession&) = delete;
  ModuleSession& operator=(const ModuleSession&) = delete;

  // The export `name` as a function of type F. Raises core::Exception
  // "The module has no export <name>" when the module lacks it.
  template <class F>
  F Export(const std::string& name) const {
    return reinterpret_cast<F>(Symbol(name));
  }

  // Runs `call`. With a trace, writes "-> <what>" first and writes what it
  // raises instead of raising it; without one, it only runs `call`.
  template <class F>
  void Step(const std::string& what, F&& call) {
    if (!trace_) {
      call();
      return;
    }
    *trace_ << "-> " << what << "\n";
    try {
      call();
    } catch (const std::exception& e) {
      Report(e);
    }
  }

  // One row of the module's table of print exports, copied out of the
  // module (it stays valid after the unload).
  struct PrintExport {
    std::string name;     // the export's exact name
    std::string routine;  // the print routine it calls
    bool manualForm;      // takes TF_CertificadoInspecaoAvulsa
  };
  // The module's table of print exports (module/Exports.h), in its order.
  // Raises core::Exception when the module does not carry it.
  std::vector<PrintExport> PrintExports() const;
  // The same of a module loaded with dlopen (`module` its handle).
  static std::vector<PrintExport> PrintExportsOf(void* module);

  // The host's database session given to DBSync, and its backend.
  db::Connection& Session() { return *handle_.connection; }
  Backend SessionBackend() const { return handle_.backend; }

  // Calls LibExit and unloads the module; the destructor then does nothing.
  void Exit();

private:
  void* Symbol(const std::string& name) const;
  void Report(const std::exception& e);
  void Unload();

  void* module_ = nullptr;
  std::ostream* trace_;
  SessionHandle handle_;
  void (*libExit_)() = nullptr;
};

}  // namespace host
