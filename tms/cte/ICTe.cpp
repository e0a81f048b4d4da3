// Start-up registration of the CT-e service.
#include "tms/cte/ICTe.h"

#include "tms/cte/ICTeTypes_Declarations.h"

namespace nf::tms {

void RegisterICTe(soap::TInvokableClassRegistry& invokables, soap::TRemotableTypeRegistry& types) {
  cte::RegisterICTeInterface(invokables);
  cte::RegisterICTeTypes(types);
}

}  // namespace nf::tms
