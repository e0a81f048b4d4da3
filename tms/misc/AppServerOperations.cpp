// Declarations of the generic data-provider operations.
#include "tms/misc/AppServerOperations.h"

namespace nf::tms {

using namespace soap;

// Builds the shared operations' declarations as a new vector on each call, so an interface can
// take it as its own method list and append to it, as ISDMDecl() does. The order fixes the slots,
// and the names, parameter order and directions must agree with the calls in AppServerProxy.
std::vector<MethodDecl> AppServerMethodDecls() {
  const TypeDesc* text = &TypeOf<std::string>();
  const TypeDesc* var = &TypeOf<core::Variant>();
  const TypeDesc* i32 = &TypeOf<int32_t>();
  // Each entry ends with its result type; AS_Execute has none, and its proxy call passes no result
  // address.
  return {
      {"AS_ApplyUpdates",
       {{"ProviderName", text}, {"Delta", var}, {"MaxErrors", i32}, {"OwnerData", var, ParamDir::Var},
        {"ErrorCount", i32, ParamDir::Out}},
       var},
      {"AS_GetRecords",
       {{"ProviderName", text}, {"Count", i32}, {"Options", i32}, {"CommandText", text},
        {"Params", var, ParamDir::Var}, {"OwnerData", var, ParamDir::Var}, {"RecsOut", i32, ParamDir::Out}},
       var},
      {"AS_DataRequest", {{"ProviderName", text}, {"Data", var}}, var},
      {"AS_GetProviderNames", {}, var},
      {"AS_GetParams", {{"ProviderName", text}, {"OwnerData", var, ParamDir::Var}}, var},
      {"AS_RowRequest",
       {{"ProviderName", text}, {"Row", var}, {"RequestType", i32}, {"OwnerData", var, ParamDir::Var}},
       var},
      {"AS_Execute",
       {{"ProviderName", text}, {"CommandText", text}, {"Params", var, ParamDir::Var},
        {"OwnerData", var, ParamDir::Var}},
       nullptr},
  };
}

}  // namespace nf::tms
