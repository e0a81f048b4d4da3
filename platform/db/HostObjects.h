// The registry of the host database's own objects (package functions and
// procedures, stand-alone functions and procedures) as the embedded backend
// emulates them. The host's emulation registers them in C++; statements and
// anonymous blocks call them by their qualified names
// ("KORVA.PKG_ERRO.MENSAGEM_ERRO", "KORVA.SET_NLS_PARAMETERS").
//
// Names are matched case-insensitively. Sequences are not registered here:
// they are created by the schema files (CREATE SEQUENCE).
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Variant.h"

namespace db {

class Connection;

// What an emulated object receives: its arguments (in and in-out values;
// an OUT argument arrives Null), the calling session (to run statements of
// its own, in the caller's transaction), and a place to write OUT and
// IN OUT arguments back (same positions as args).
struct HostCall {
  std::vector<core::Variant>& args;
  Connection& session;
};

using HostFunction = std::function<core::Variant(HostCall&)>;
using HostProcedure = std::function<void(HostCall&)>;

class HostObjects {
public:
  static HostObjects& Instance();

  void RegisterFunction(const std::string& qualifiedName, HostFunction fn);
  void RegisterProcedure(const std::string& qualifiedName, HostProcedure proc);
  const HostFunction* FindFunction(const std::string& qualifiedName) const;
  const HostProcedure* FindProcedure(const std::string& qualifiedName) const;
  void Clear();  // tests: forgets the registered objects (not session variables)

  // The package variables of one session (the current company, the
  // replication mode...), by name, case-insensitive. A variable never set
  // reads as Null. They live until the session closes (ForgetSession).
  core::Variant SessionVariable(const Connection& session, const std::string& name) const;
  void SetSessionVariable(const Connection& session, const std::string& name, core::Variant value);
  void ForgetSession(const Connection& session);  // called by a closing session

private:
  std::map<std::string, HostFunction> functions_;
  std::map<std::string, HostProcedure> procedures_;
  std::map<const Connection*, std::map<std::string, core::Variant>> sessions_;
};

}  // namespace db
#pragma GCC visibility pop
