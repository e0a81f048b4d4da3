// The transport-management system's load service (ICargas). Its interface
// (one function per operation, GetICargas) and its data contracts are
// generated from ICargas.contracts into ICargasTypes_Interface.h and
// ICargasTypes.h (build tree); this unit registers them when the module
// loads.
#pragma once

#include "tms/cargas/ICargasTypes_Interface.h"
#include "tms/soap/InvokeRegistry.h"
#include "tms/soap/TypeRegistry.h"

namespace nf::tms {

// The start-up registration of the load service: its invokable interface
// first, then every type of its data contracts.
void RegisterICargas(soap::TInvokableClassRegistry& invokables = soap::InvRegistry(),
                     soap::TRemotableTypeRegistry& types = soap::RemClassRegistry());

}  // namespace nf::tms
