// The seven generic data-provider operations that the two URN services
// (postal codes, received NF-e documents) publish first, in slot order, and
// the proxy that calls them. Parameters marked in/out are passed by reference
// and written back from the answer; out parameters are only written back.
#pragma once
#include <string>
#include <vector>

#include "platform/core/Variant.h"
#include "tms/soap/InvokeRegistry.h"
#include "tms/soap/SoapClient.h"

namespace nf::tms {

// Defines an abstract set of data-provider operations and a template that implements them for an
// interface derived from it. AppServerProxy inherits that interface, so a service's own proxy adds
// just its further methods and sends them through the same rio_. Each method wraps its arguments
// as In, Var or Out in the declared order and passes Invoke() the address of a local for the
// result, if it has one. Names, order and directions must match AppServerMethodDecls().
class IAppServerOperations {
public:
  // Virtual because a proxy is owned and deleted through its interface, as with the pointer
  // GetISDM() returns.
  virtual ~IAppServerOperations() = default;
  virtual core::Variant AS_ApplyUpdates(const std::string& ProviderName, const core::Variant& Delta,
                                        int32_t MaxErrors, core::Variant& OwnerData, int32_t& ErrorCount) = 0;
  virtual core::Variant AS_GetRecords(const std::string& ProviderName, int32_t Count, int32_t Options,
                                      const std::string& CommandText, core::Variant& Params,
                                      core::Variant& OwnerData, int32_t& RecsOut) = 0;
  virtual core::Variant AS_DataRequest(const std::string& ProviderName, const core::Variant& Data) = 0;
  virtual core::Variant AS_GetProviderNames() = 0;
  virtual core::Variant AS_GetParams(const std::string& ProviderName, core::Variant& OwnerData) = 0;
  virtual core::Variant AS_RowRequest(const std::string& ProviderName, const core::Variant& Row,
                                      int32_t RequestType, core::Variant& OwnerData) = 0;
  virtual void AS_Execute(const std::string& ProviderName, const std::string& CommandText, core::Variant& Params,
                          core::Variant& OwnerData) = 0;
};

// Slots 0 to 6 of an interface that publishes them.
std::vector<soap::MethodDecl> AppServerMethodDecls();

// Implements the seven operations over a THTTPRIO bound to the interface.
template <class Intf>
class AppServerProxy : public Intf {
public:
  // The rio must be bound to a declaration that contains the seven shared operations, since the
  // methods below call them by name.
  explicit AppServerProxy(soap::THTTPRIO rio) : rio_(std::move(rio)) {}

  // OwnerData and ErrorCount are the caller's own variables, handed on by reference, so the answer
  // lands in them directly.
  core::Variant AS_ApplyUpdates(const std::string& ProviderName, const core::Variant& Delta, int32_t MaxErrors,
                                core::Variant& OwnerData, int32_t& ErrorCount) override {
    core::Variant r;
    rio_.Invoke("AS_ApplyUpdates",
                {soap::In(ProviderName), soap::In(Delta), soap::In(MaxErrors), soap::Var(OwnerData),
                 soap::Out(ErrorCount)},
                &r);
    return r;
  }
  // Params and OwnerData can both be changed by the answer; a caller that wants to repeat the
  // request with the same values must keep copies.
  core::Variant AS_GetRecords(const std::string& ProviderName, int32_t Count, int32_t Options,
                              const std::string& CommandText, core::Variant& Params, core::Variant& OwnerData,
                              int32_t& RecsOut) override {
    core::Variant r;
    rio_.Invoke("AS_GetRecords",
                {soap::In(ProviderName), soap::In(Count), soap::In(Options), soap::In(CommandText),
                 soap::Var(Params), soap::Var(OwnerData), soap::Out(RecsOut)},
                &r);
    return r;
  }
  // Both arguments are input only, so the result is the sole thing that comes back.
  core::Variant AS_DataRequest(const std::string& ProviderName, const core::Variant& Data) override {
    core::Variant r;
    rio_.Invoke("AS_DataRequest", {soap::In(ProviderName), soap::In(Data)}, &r);
    return r;
  }
  core::Variant AS_GetProviderNames() override {
    core::Variant r;
    rio_.Invoke("AS_GetProviderNames", {}, &r);
    return r;
  }
  core::Variant AS_GetParams(const std::string& ProviderName, core::Variant& OwnerData) override {
    core::Variant r;
    rio_.Invoke("AS_GetParams", {soap::In(ProviderName), soap::Var(OwnerData)}, &r);
    return r;
  }
  core::Variant AS_RowRequest(const std::string& ProviderName, const core::Variant& Row, int32_t RequestType,
                              core::Variant& OwnerData) override {
    core::Variant r;
    rio_.Invoke("AS_RowRequest",
                {soap::In(ProviderName), soap::In(Row), soap::In(RequestType), soap::Var(OwnerData)}, &r);
    return r;
  }
  // With no result, what the server answers reaches the caller through Params and OwnerData alone.
  void AS_Execute(const std::string& ProviderName, const std::string& CommandText, core::Variant& Params,
                  core::Variant& OwnerData) override {
    rio_.Invoke("AS_Execute",
                {soap::In(ProviderName), soap::In(CommandText), soap::Var(Params), soap::Var(OwnerData)});
  }

protected:
  // Protected so that a derived proxy, such as ISDMProxy, can call its own operations over the
  // same binding.
  soap::THTTPRIO rio_;
};

}  // namespace nf::tms
