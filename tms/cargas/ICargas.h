// The transport-management system's load service (ICargas). Its data
// contracts are generated from ICargas.contracts into ICargasTypes.h (build
// tree); this unit registers them when the module loads.
#pragma once

namespace nf::tms {

// The start-up registration of the load service: every type of its data
// contracts with the SOAP layer's type registry. The service's invokable
// interface is not part of this build yet, so nothing is registered before
// the types.
void RegisterICargas();

}  // namespace nf::tms
