// The transport-management system's CT-e service (ICTe). Its interface (one
// function per operation, GetICTe) and its data contracts are generated from
// ICTe.contracts into ICTeTypes_Interface.h and ICTeTypes.h (build tree);
// this unit registers them when the module loads.
#pragma once

#include "tms/cte/ICTeTypes_Interface.h"
#include "tms/soap/InvokeRegistry.h"
#include "tms/soap/TypeRegistry.h"

namespace nf::tms {

// The start-up registration of the CT-e service: its invokable interface
// first, then every type of its data contracts.
void RegisterICTe(soap::TInvokableClassRegistry& invokables = soap::InvRegistry(),
                  soap::TRemotableTypeRegistry& types = soap::RemClassRegistry());

}  // namespace nf::tms
