// The transport-management system's load service (ICargas). Its interface
// (one function per operation, GetICargas) and its data contracts are
// generated from ICargas.contracts into ICargasTypes_Interface.h and
// ICargasTypes.h (build tree); this unit registers them when the module
// loads.
#pragma once

#include "tms/cargas/ICargasTypes_Interface.h"

namespace nf::tms {

// The start-up registration of the load service: its invokable interface
// first, then every type of its data contracts.
void RegisterICargas();

}  // namespace nf::tms
