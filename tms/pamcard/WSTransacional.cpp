// PamCard freight-payment client: declarations and start-up registration.
#include "tms/pamcard/WSTransacional.h"

#include "tms/soap/SoapClient.h"
#include "tms/soap/TypeRegistry.h"

namespace nf::tms {

using namespace soap;

// Connects the freight-payment service's single operation to C++ objects. The two class
// descriptions map private members to XML elements, the declaration names execute with its request
// and answer types, and the proxy sends a borrowed request and returns an answer the caller owns.
// Registration then adds what the declaration doesn't carry, such as element names and
// qualification. The header's extern declaration gives this constant external linkage; without it
// a const array would be local to this unit.
const char kPamcardNs[] = "http://webservice.pamcard.jee.pamcary.com.br";

const ClassInfo& fieldTO::StaticClassInfo() {
  // Each property is paired with its _Specified flag, which the setter raises. Setvalue with an
  // empty text thus still counts as specified, unlike a value never set.
  static const ClassInfo info = ClassBuilder<fieldTO>("fieldTO")
                                    .Prop("key", &fieldTO::Fkey, efOptional | efUnqualified, &fieldTO::Fkey_Specified)
                                    .Prop("value", &fieldTO::Fvalue, efOptional | efUnqualified,
                                          &fieldTO::Fvalue_Specified)
                                    .Build();
  return info;
}

const ClassInfo& requestTO::StaticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<requestTO>("requestTO")
          .Prop("context", &requestTO::Fcontext, efOptional | efUnqualified, &requestTO::Fcontext_Specified)
          .Prop("fields", &requestTO::Ffields, efOptional | efUnbounded | efNillable | efUnqualified,
                &requestTO::Ffields_Specified)
          .Build();
  return info;
}

const InterfaceDecl& WSTransacionalDecl() {
  static const InterfaceDecl decl{
      "WSTransacional",
      "{A6A849BF-5D18-B19D-674A-39B261FB9539}",
      {{"execute", {{"arg0", &TypeOf<std::unique_ptr<requestTO>>()}}, &TypeOf<responseTO>()}}};
  return decl;
}

namespace {
class WSTransacionalProxy : public WSTransacional {
public:
  WSTransacionalProxy(const std::string& address, std::shared_ptr<HttpTransport> transport)
      : rio_(WSTransacionalDecl(), address, std::move(transport)) {}
  responseTO execute(const requestTO* arg0) override {
    responseTO result;
    // InObject takes the caller's raw pointer, so the request isn't taken over, although the
    // declaration describes arg0 by its owning pointer type.
    rio_.Invoke("execute", {InObject(arg0)}, &result);
    return result;
  }

private:
  THTTPRIO rio_;
};
}  // namespace

std::unique_ptr<WSTransacional> GetWSTransacional(const std::string& address,
                                                  std::shared_ptr<HttpTransport> transport) {
  return std::make_unique<WSTransacionalProxy>(address, std::move(transport));
}

void RegisterWSTransacional(TInvokableClassRegistry& invokables, TRemotableTypeRegistry& types) {
  const InterfaceDecl& intf = WSTransacionalDecl();
  invokables.RegisterInterface(intf, kPamcardNs, "", "", "");
  invokables.RegisterDefaultSOAPAction(intf, "");
  invokables.RegisterInvokeOptions(intf, ioDocument);
  // The name return given here is the one under which the result's details are registered two
  // calls further on, so both texts must agree.
  invokables.RegisterMethodInfo(intf, "execute", "", "[ReturnName=\"return\"]", efOptional | efUnqualified);
  invokables.RegisterParamInfo(intf, "execute", "arg0", "", "", efUnqualified);
  invokables.RegisterParamInfo(intf, "execute", "return", "", "[ArrayItemName=\"fields\"]", efUnqualified);

  types.RegisterXSInfo(TypeOf<responseTO>(), kPamcardNs, "responseTO");
  types.RegisterXSClass(requestTO::StaticClassInfo(), kPamcardNs, "requestTO");
  // Gives the array's items the name fields, the same as the property itself, as the inline list
  // requires.
  types.RegisterExternalPropName(requestTO::StaticClassInfo(), "fields", "[ArrayItemName=\"fields\"]");
  types.RegisterXSClass(fieldTO::StaticClassInfo(), kPamcardNs, "fieldTO");
}

}  // namespace nf::tms
