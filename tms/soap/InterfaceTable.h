// A service interface described as constant data (the generated interfaces):
// its namespace, encoding, SOAPAction and style, and per operation, in slot
// order, its parameters and its result. From the table the SOAP layer makes
// the interface's declaration, registers it (one loop, in the order the
// services expect) and calls its operations.
//
// Registration, in this order: RegisterInterface, RegisterDefaultSOAPAction,
// RegisterInvokeOptions; then per operation RegisterMethodInfo (the result
// element named after the operation with the table's suffix, with the
// table's result flags), RegisterParamInfo for each registered parameter in
// order, and RegisterParamInfo for the result element (its namespace and
// flags). An interface that is registered already is left as it is.
//
// Object parameters and results are described as the generated classes'
// object members are (detail::kObjectFieldOf<C>): a result is read into one
// owning field type whatever its class, and handed to the caller.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "tms/soap/InvokeRegistry.h"
#include "tms/soap/SoapClient.h"

namespace nf::soap {

// The namespace of a parameter that takes the interface's own.
inline constexpr const char kInterfaceNamespace[] = "@interface";

struct OperationParam {
  const char* name;
  const TypeDesc* type;
  // Registered parameters name their element's namespace: a data-contract
  // name, kInterfaceNamespace, or nullptr for the WCF serialization-arrays
  // namespace. Unregistered ones keep the defaults (the interface's
  // namespace, no flags).
  bool registered;
  const char* ns;
  uint8_t flags;
  const char* itemName;  // arrays: the element of each item; "" none
  bool secret = false;   // a credential, kept out of error texts (ParamDecl::secret)
};

struct OperationInfo {
  const char* name;
  const TypeDesc* result;          // detail::kObjectFieldOf<the result class>
  std::span<const OperationParam> params;
};

struct InterfaceTable {
  const char* name;
  const char* guid;
  const char* ns;            // the interface's namespace (a URI)
  const char* encoding;
  const char* action;        // the SOAPAction template, after the namespace
  unsigned options;          // InvokeOption
  const char* resultSuffix;  // the result element: the operation's name and this
  uint8_t resultFlags;       // of RegisterMethodInfo
  const char* resultNs;      // the result element's data-contract namespace
  uint8_t resultElementFlags;
  std::span<const OperationInfo> operations;  // slot order
};

// The declaration the registry and the client refer to. Build it once and
// keep it (a function-local static): the registry holds on to it.
InterfaceDecl MakeInterfaceDecl(const InterfaceTable& table);

// Registers decl (made from table) with invokables, in the order above.
void RegisterInterfaceTable(const InterfaceTable& table, const InterfaceDecl& decl,
                            TInvokableClassRegistry& invokables);

// The information text of a registered parameter: its namespace as a full
// URI and, for an array, the element of its items.
std::string ParamInfoText(const InterfaceTable& table, const OperationParam& param);

// Calls op through rio and hands over the result object: nullptr when the
// answer holds no result element or a nil one, never an object made up.
// The arguments come as a list, so that a generated function's body builds
// no vector of its own.
std::unique_ptr<TRemotable> InvokeOperation(THTTPRIO& rio, const OperationInfo& op,
                                            std::initializer_list<CallArg> args);

}  // namespace nf::soap
