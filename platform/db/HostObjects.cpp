// The registry of the host database's emulated objects.
#include "platform/db/HostObjects.h"

#include <cctype>

namespace db {

namespace {
// Keeps process-wide tables of host functions, procedures and per-session variables. Names pass
// through one key builder that drops whitespace and upper-cases, so "pkg . run" and "PKG.RUN"
// reach the same entry. Session variables are keyed by the Connection's address, so a closing
// session must be forgotten, or a later one at that address would read its values.
std::string Key(const std::string& name) {
  std::string k;
  for (char c : name)
    if (!std::isspace(static_cast<unsigned char>(c))) k += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return k;
}
}  // namespace

HostObjects& HostObjects::Instance() {
  // Never destroyed: a session a host keeps in a global closes after static
  // destruction has begun, and forgets its package state here then.
  static HostObjects* instance = new HostObjects();
  return *instance;
}

// Registering a name again replaces the earlier function.
void HostObjects::RegisterFunction(const std::string& qualifiedName, HostFunction fn) {
  functions_[Key(qualifiedName)] = std::move(fn);
}

void HostObjects::RegisterProcedure(const std::string& qualifiedName, HostProcedure proc) {
  procedures_[Key(qualifiedName)] = std::move(proc);
}

// The pointer leads into the map and holds until Clear.
const HostFunction* HostObjects::FindFunction(const std::string& qualifiedName) const {
  auto it = functions_.find(Key(qualifiedName));
  return it == functions_.end() ? nullptr : &it->second;
}

const HostProcedure* HostObjects::FindProcedure(const std::string& qualifiedName) const {
  auto it = procedures_.find(Key(qualifiedName));
  return it == procedures_.end() ? nullptr : &it->second;
}

void HostObjects::Clear() {
  functions_.clear();
  procedures_.clear();
}

core::Variant HostObjects::SessionVariable(const Connection& session, const std::string& name) const {
  auto s = sessions_.find(&session);
  if (s == sessions_.end()) return core::Variant::Null();
  auto v = s->second.find(Key(name));
  return v == s->second.end() ? core::Variant::Null() : v->second;
}

void HostObjects::SetSessionVariable(const Connection& session, const std::string& name, core::Variant value) {
  // The first write creates the session's entry; reads never do.
  sessions_[&session][Key(name)] = std::move(value);
}

void HostObjects::ForgetSession(const Connection& session) { sessions_.erase(&session); }

}  // namespace db
