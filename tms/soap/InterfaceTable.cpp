// Interfaces described as constant data: declaration, registration, calls.
#include "tms/soap/InterfaceTable.h"

#include "tms/soap/SoapXml.h"

namespace nf::soap {

// Turns constant tables into live SOAP interfaces, so that a service can be described without code
// of its own. This function copies a table's operations and parameters into a declaration, with
// every parameter as an input; RegisterInterfaceTable then needs both the table and that
// declaration. InvokeOperation makes the call for one table entry and returns the resulting
// object.
InterfaceDecl MakeInterfaceDecl(const InterfaceTable& table) {
  InterfaceDecl decl{table.name, table.guid, {}};
  decl.methods.reserve(table.operations.size());
  for (const OperationInfo& op : table.operations) {
    MethodDecl m{op.name, {}, op.result};
    m.params.reserve(op.params.size());
    for (const OperationParam& p : op.params) m.params.push_back({p.name, p.type, ParamDir::In, p.secret});
    decl.methods.push_back(std::move(m));
  }
  return decl;
}

std::string ParamInfoText(const InterfaceTable& table, const OperationParam& param) {
  // The null test must come first, as a string_view can't be made from a null pointer. The two
  // marker names are compared by content and select the table's own or the message namespace; any
  // other text goes through DataContractNs.
  std::string ns = !param.ns                                  ? std::string(kWcfArraysNs)
                   : std::string_view(param.ns) == kInterfaceNamespace ? std::string(table.ns)
                   : std::string_view(param.ns) == kMessageNamespace   ? std::string(kWcfMessageNs)
                                                               : DataContractNs(param.ns);
  std::string info = "[Namespace=\"" + ns + "\"";
  if (param.itemName && *param.itemName) info += std::string(", ArrayItemName=\"") + param.itemName + "\"";
  return info + "]";
}

void RegisterInterfaceTable(const InterfaceTable& table, const InterfaceDecl& decl,
                            TInvokableClassRegistry& invokables) {
  // A name already registered ends the work here, so repeating the call is harmless, but a changed
  // table under the same name isn't merged.
  if (invokables.Find(decl.name)) return;
  invokables.RegisterInterface(decl, table.ns, table.encoding, "", "");
  invokables.RegisterDefaultSOAPAction(decl, std::string(table.ns) + table.action);
  invokables.RegisterInvokeOptions(decl, table.options);
  const std::string resultInfo = "[Namespace=\"" + DataContractNs(table.resultNs) + "\"]";
  for (const OperationInfo& op : table.operations) {
    // The same name must be used as ReturnName and as the parameter name below. Operation Foo with
    // suffix Result gives FooResult in both.
    const std::string result = std::string(op.name) + table.resultSuffix;
    invokables.RegisterMethodInfo(decl, op.name, "", "[ReturnName=\"" + result + "\"]", table.resultFlags);
    for (const OperationParam& p : op.params)
      if (p.registered) invokables.RegisterParamInfo(decl, op.name, p.name, "", ParamInfoText(table, p), p.flags);
    invokables.RegisterParamInfo(decl, op.name, result, "", resultInfo, table.resultElementFlags);
  }
}

std::unique_ptr<TRemotable> InvokeOperation(THTTPRIO& rio, const OperationInfo& op,
                                            std::initializer_list<CallArg> args) {
  TObjectPtr result;
  rio.Invoke(op.name, std::vector<CallArg>(args), &result);
  // release gives up the holder's ownership, so the object has one owner, the caller.
  return std::unique_ptr<TRemotable>(result.release());
}

}  // namespace nf::soap
