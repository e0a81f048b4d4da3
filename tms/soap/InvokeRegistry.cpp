// The invokable registry.
#include "tms/soap/InvokeRegistry.h"

#include "tms/soap/TypeRegistry.h"

namespace nf::soap {

namespace {
// Keeps the process's list of service interfaces and answers lookups from it. RegisterInterface
// builds an entry with one slot per declared operation and parameter; the later registration calls
// find those slots by name, fill them in and add a record to the log. Order therefore matters:
// RegisterInterface comes first, since the others throw on an unknown interface, and
// RegisterMethodInfo comes before RegisterParamInfo for a result element that it renames. Nothing
// here takes a lock.
const char kPlaceholder[] = "%operationName%";
}

const MethodEntry& InterfaceEntry::Method(const std::string& name) const {
  for (const auto& m : methods)
    if (m.decl->name == name) return m;
  throw ESOAPDomConvertError("Interface " + decl->name + " has no operation " + name);
}

// Only placeholders of the template itself are replaced: the search resumes after the inserted
// name, so a name that holds the placeholder cannot loop. With operation Get,
// urn:x/%operationName% becomes urn:x/Get. An unknown operation throws even when the template has
// no placeholder.
std::string InterfaceEntry::SOAPActionOf(const std::string& method) const {
  std::string action = soapAction;
  const std::string op = Method(method).XmlName();
  for (size_t p = action.find(kPlaceholder); p != std::string::npos; p = action.find(kPlaceholder, p + op.size()))
    action.replace(p, sizeof kPlaceholder - 1, op);
  return action;
}

void TInvokableClassRegistry::RegisterInterface(const InterfaceDecl& intf, const std::string& ns,
                                                const std::string& encoding, const std::string& documentation,
                                                const std::string& externalName) {
  // A repeated registration leaves no log record either.
  if (Find(intf.name)) return;
  InterfaceEntry e;
  e.decl = &intf;
  e.ns = ns;
  e.encoding = encoding;
  e.documentation = documentation;
  e.externalName = externalName;
  for (const auto& m : intf.methods) {
    MethodEntry me;
    // Points into intf.methods, so that vector must not change after registration.
    me.decl = &m;
    for (const auto& p : m.params) {
      ParamEntry pe;
      pe.name = p.name;
      me.params.push_back(pe);
    }
    // Stays "return" until RegisterMethodInfo brings a ReturnName.
    me.result.name = me.returnName;
    e.methods.push_back(std::move(me));
  }
  // A deque does not move its elements when it grows at the end, so pointers handed out by Find
  // stay valid.
  interfaces_.push_back(std::move(e));
  Record({"RegisterInterface", intf.name, "", ""});
}

void TInvokableClassRegistry::Record(InvokeRegistration r) {
  r.seq = NextRegistrationSequence();
  log_.push_back(std::move(r));
}

InterfaceEntry& TInvokableClassRegistry::Entry(const InterfaceDecl& intf) {
  // Matched by name, not by address: another declaration with the same name reaches the same
  // entry.
  for (auto& e : interfaces_)
    if (e.decl->name == intf.name) return e;
  throw ESOAPDomConvertError("Interface " + intf.name + " is not registered");
}

MethodEntry& TInvokableClassRegistry::MethodOf(InterfaceEntry& e, const std::string& method) {
  for (auto& m : e.methods)
    if (m.decl->name == method) return m;
  throw ESOAPDomConvertError("Interface " + e.decl->name + " has no operation " + method);
}

void TInvokableClassRegistry::RegisterDefaultSOAPAction(const InterfaceDecl& intf, const std::string& action) {
  auto& e = Entry(intf);
  e.soapAction = action;
  e.soapActionRegistered = true;
  Record({"RegisterDefaultSOAPAction", intf.name, "", ""});
}

void TInvokableClassRegistry::RegisterInvokeOptions(const InterfaceDecl& intf, unsigned options) {
  // Options add up over repeated calls; none is cleared again.
  Entry(intf).options |= options;
  Record({"RegisterInvokeOptions", intf.name, "", ""});
}

void TInvokableClassRegistry::RegisterMethodInfo(const InterfaceDecl& intf, const std::string& method,
                                                 const std::string& externalName, const std::string& info,
                                                 uint8_t flags) {
  auto& m = MethodOf(Entry(intf), method);
  // Parsed before the entry is touched, so a malformed text that throws leaves the operation as it
  // was.
  auto parsed = ParseInfoText(info);
  m.externalName = externalName;
  m.info = info;
  m.resultFlags = flags;
  m.infoRegistered = true;
  if (parsed.count("ReturnName")) m.returnName = parsed["ReturnName"];
  m.result.name = m.returnName;
  m.result.flags = flags;
  Record({"RegisterMethodInfo", intf.name, method, ""});
}

void TInvokableClassRegistry::RegisterParamInfo(const InterfaceDecl& intf, const std::string& method,
                                                const std::string& param, const std::string& externalName,
                                                const std::string& info, uint8_t flags) {
  auto& m = MethodOf(Entry(intf), method);
  ParamEntry* target = nullptr;
  for (auto& p : m.params)
    if (p.name == param) target = &p;
  // Declared parameters are tried first, so a result element that shares a parameter's name is not
  // reached here.
  if (!target && param == m.returnName) target = &m.result;
  if (!target) throw ESOAPDomConvertError("Operation " + intf.name + "." + method + " has no parameter " + param);
  auto parsed = ParseInfoText(info);
  target->externalName = externalName;
  target->info = info;
  target->flags = flags;
  target->registered = true;
  // A missing key empties the field, so a second registration replaces the first one whole.
  target->ns = parsed.count("Namespace") ? parsed["Namespace"] : "";
  target->arrayItemName = parsed.count("ArrayItemName") ? parsed["ArrayItemName"] : "";
  Record({"RegisterParamInfo", intf.name, method, param});
}

const InterfaceEntry* TInvokableClassRegistry::Find(const std::string& name) const {
  for (const auto& e : interfaces_)
    if (e.decl->name == name) return &e;
  return nullptr;
}

const InterfaceEntry& TInvokableClassRegistry::Get(const std::string& name) const {
  if (auto* e = Find(name)) return *e;
  throw ESOAPDomConvertError("Interface " + name + " is not registered");
}

std::vector<std::string> TInvokableClassRegistry::InterfaceNames() const {
  std::vector<std::string> out;
  for (const auto& e : interfaces_) out.push_back(e.decl->name);
  return out;
}

TInvokableClassRegistry& InvRegistry() {
  static TInvokableClassRegistry registry;
  return registry;
}

}  // namespace nf::soap
