// The transport-management system's MDF-e service (IMDFe). Its interface (one
// function per operation, GetIMDFe) and its data contracts are generated from
// IMDFe.contracts into IMDFeTypes_Interface.h and IMDFeTypes.h (build tree);
// this unit registers them when the module loads.
#pragma once

#include "tms/mdfe/IMDFeTypes_Interface.h"
#include "tms/soap/InvokeRegistry.h"
#include "tms/soap/TypeRegistry.h"

namespace nf::tms {

// The start-up registration of the MDF-e service: its invokable interface
// into `invokables` first, then every type of its data contracts into
// `types`. The process-wide registries by default; a test passes fresh ones.
void RegisterIMDFe(soap::TInvokableClassRegistry& invokables = soap::InvRegistry(),
                   soap::TRemotableTypeRegistry& types = soap::RemClassRegistry());

}  // namespace nf::tms
