// The invokable registry: what the SOAP layer knows of each service
// interface (namespace, encoding, SOAPAction template, message style) and of
// its operations and parameters (external names, bracketed information
// texts, element flags).
//
// An interface is described by an InterfaceDecl (its operations in slot order,
// with their parameters and result types), which must outlive the registry:
// declare it as a function-local static. One process-wide instance, created on
// first use (InvRegistry()). Find answers nullptr for an interface that was
// never registered; Get throws then.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "tms/soap/Remotable.h"

namespace nf::soap {

enum class ParamDir { In, Var, Out };  // Var: passed in and written back

struct ParamDecl {
  std::string name;
  const TypeDesc* type = nullptr;
  ParamDir dir = ParamDir::In;
  // A credential (a token, a password): the client keeps its value out of
  // the texts of the errors a call raises.
  bool secret = false;
};

struct MethodDecl {
  std::string name;
  std::vector<ParamDecl> params;
  const TypeDesc* result = nullptr;  // nullptr: no result
};

struct InterfaceDecl {
  std::string name;
  std::string guid;
  std::vector<MethodDecl> methods;  // slot order
};

enum InvokeOption : unsigned { ioDefault = 0, ioDocument = 1, ioLiteral = 2 };

struct ParamEntry {
  std::string name;
  std::string externalName;
  std::string info;
  std::string ns;             // from [Namespace="..."]
  std::string arrayItemName;  // from [ArrayItemName="..."]
  uint8_t flags = efNone;
  bool registered = false;
  const std::string& XmlName() const { return externalName.empty() ? name : externalName; }
};

struct MethodEntry {
  const MethodDecl* decl = nullptr;
  std::string externalName;
  std::string info;
  std::string returnName = "return";  // from [ReturnName="..."]
  uint8_t resultFlags = efNone;
  bool infoRegistered = false;
  std::vector<ParamEntry> params;  // declaration order
  ParamEntry result;               // registered under the return name
  const std::string& XmlName() const { return externalName.empty() ? decl->name : externalName; }
};

struct InterfaceEntry {
  const InterfaceDecl* decl = nullptr;
  std::string ns;
  std::string encoding;  // "" = the SOAP layer's default (utf-8)
  std::string documentation;
  std::string externalName;
  std::string soapAction;  // may hold "%operationName%"
  bool soapActionRegistered = false;
  unsigned options = ioDefault;
  std::vector<MethodEntry> methods;  // slot order

  bool IsDocument() const { return options & ioDocument; }
  const MethodEntry& Method(const std::string& name) const;  // throws when absent
  // The SOAPAction of one operation: the template with its placeholder filled.
  std::string SOAPActionOf(const std::string& method) const;
  std::string Encoding() const { return encoding.empty() ? "utf-8" : encoding; }
};

// One registration call, for inspection of the order the module followed.
struct InvokeRegistration {
  std::string call;  // "RegisterInterface", "RegisterMethodInfo"...
  std::string intf;
  std::string method;
  std::string param;
  uint64_t seq = 0;  // NextRegistrationSequence(), shared with the type registry
};

class TInvokableClassRegistry {
public:
  // Registering an interface again keeps its first registration.
  void RegisterInterface(const InterfaceDecl& intf, const std::string& ns, const std::string& encoding = "",
                         const std::string& documentation = "", const std::string& externalName = "");
  // The calls below throw when the interface, operation or parameter is
  // unknown, or the information text is malformed.
  void RegisterDefaultSOAPAction(const InterfaceDecl& intf, const std::string& action);
  void RegisterInvokeOptions(const InterfaceDecl& intf, unsigned options);
  void RegisterMethodInfo(const InterfaceDecl& intf, const std::string& method, const std::string& externalName,
                          const std::string& info, uint8_t flags = efNone);
  // param names a parameter or the operation's result element (its ReturnName).
  void RegisterParamInfo(const InterfaceDecl& intf, const std::string& method, const std::string& param,
                         const std::string& externalName, const std::string& info, uint8_t flags = efNone);

  const InterfaceEntry* Find(const std::string& name) const;
  const InterfaceEntry& Get(const std::string& name) const;
  std::vector<std::string> InterfaceNames() const;  // registration order
  const std::vector<InvokeRegistration>& Log() const { return log_; }

private:
  void Record(InvokeRegistration r);  // stamped with the shared sequence
  InterfaceEntry& Entry(const InterfaceDecl& intf);
  MethodEntry& MethodOf(InterfaceEntry& e, const std::string& method);

  std::deque<InterfaceEntry> interfaces_;
  std::vector<InvokeRegistration> log_;
};

TInvokableClassRegistry& InvRegistry();

}  // namespace nf::soap
