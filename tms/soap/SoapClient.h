// The remote-invocation client: builds the SOAP 1.1 request envelope of one
// operation from the invokable registry, posts it with its SOAPAction through
// an HttpTransport, and reads the answer into the declared result and the
// written-back parameters.
//
// Document style: the body holds the operation element in the interface's
// namespace, each parameter as a child (its own namespace or unqualified by
// its registered information). RPC style: SOAP encoding, xsi:type on every
// value, parameters unqualified.
// A SOAP fault raises ERemotableException with the fault's text; any other
// answer that is not a SOAP envelope raises ESOAPHTTPException.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tms/soap/HttpTransport.h"
#include "tms/soap/InvokeRegistry.h"
#include "tms/soap/SoapXml.h"

namespace nf::soap {

class ERemotableException : public core::Exception {
public:
  ERemotableException(const std::string& message, std::string faultCode, std::string faultActor,
                      std::string faultDetail)
      : core::Exception(message), faultCode_(std::move(faultCode)), faultActor_(std::move(faultActor)),
        faultDetail_(std::move(faultDetail)) {}
  std::string ClassName() const override { return "ERemotableException"; }
  const std::string& FaultCode() const { return faultCode_; }
  const std::string& FaultActor() const { return faultActor_; }
  const std::string& FaultDetail() const { return faultDetail_; }

private:
  std::string faultCode_, faultActor_, faultDetail_;
};

// One argument of a call: a value (by its description), or an object that
// the caller keeps owning. out receives a written-back value (Var, Out).
struct CallArg {
  const TypeDesc* type = nullptr;
  const void* value = nullptr;
  const TRemotable* object = nullptr;
  bool isObject = false;
  void* out = nullptr;
};

template <class T>
CallArg In(const T& v) { return CallArg{&TypeOf<T>(), &v, nullptr, false, nullptr}; }
template <class C>
CallArg InObject(const C* obj) {
  return CallArg{&TypeOf<std::unique_ptr<C>>(), nullptr, obj, true, nullptr};
}
// An object argument of a generated interface's operation, described as
// the generated classes' object members are.
template <class C>
CallArg InMember(const C* obj) {
  return CallArg{&detail::kObjectFieldOf<C>, nullptr, obj, true, nullptr};
}
template <class T>
CallArg Var(T& v) { return CallArg{&TypeOf<T>(), &v, nullptr, false, &v}; }
template <class T>
CallArg Out(T& v) { return CallArg{&TypeOf<T>(), nullptr, nullptr, false, &v}; }

class THTTPRIO {
public:
  // The interface must be registered before a call. transport nullptr: a
  // CurlHttpTransport with the current SoapTransportSettings().
  THTTPRIO(const InterfaceDecl& intf, std::string url, std::shared_ptr<HttpTransport> transport = nullptr,
           const TInvokableClassRegistry& invokables = InvRegistry(),
           const TRemotableTypeRegistry& types = RemClassRegistry());

  // Calls method with args in declaration order; result points to a holder of
  // the declared result type (nullptr when there is none or it is not wanted).
  // The errors it raises show no value of a secret parameter (ParamDecl).
  void Invoke(const std::string& method, const std::vector<CallArg>& args, void* result = nullptr);

  std::string BuildRequest(const std::string& method, const std::vector<CallArg>& args) const;
  // Reads an answer into the result and the written-back arguments. An
  // answer that is not a success (accepted false) may only carry a fault:
  // it raises that fault, or ESOAPHTTPException with httpError.
  void ReadResponse(const std::string& method, std::string_view body, bool latin1,
                    const std::vector<CallArg>& args, void* result, bool accepted = true,
                    const std::string& httpError = "") const;

  const std::string& URL() const { return url_; }
  ReaderLimits& Limits() { return limits_; }

private:
  const InterfaceEntry& Entry() const;
  void Call(const std::string& method, const std::vector<CallArg>& args, void* result);

  const InterfaceDecl& intf_;
  std::string url_;
  std::shared_ptr<HttpTransport> transport_;
  const TInvokableClassRegistry& invokables_;
  const TRemotableTypeRegistry& types_;
  ReaderLimits limits_;
};

}  // namespace nf::soap
