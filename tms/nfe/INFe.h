// The transport-management system's invoice service (INFe). Its interface
// (one function per operation, GetINFe) and its data contracts are generated
// from INFe.contracts into INFeTypes_Interface.h and INFeTypes.h (build
// tree); this unit registers them when the module loads.
#pragma once

#include "tms/nfe/INFeTypes_Interface.h"
#include "tms/soap/InvokeRegistry.h"
#include "tms/soap/TypeRegistry.h"

namespace nf::tms {

// The start-up registration of the invoice service: its invokable interface
// first, then every type of its data contracts.
void RegisterINFe(soap::TInvokableClassRegistry& invokables = soap::InvRegistry(),
                  soap::TRemotableTypeRegistry& types = soap::RemClassRegistry());

}  // namespace nf::tms
