// Start-up registration of the load service.
#include "tms/cargas/ICargas.h"

#include "tms/cargas/ICargasTypes_Declarations.h"

namespace nf::tms {

void RegisterICargas(soap::TInvokableClassRegistry& invokables, soap::TRemotableTypeRegistry& types) {
  cargas::RegisterICargasInterface(invokables);
  cargas::RegisterICargasTypes(types);
}

}  // namespace nf::tms
