// Start-up registration of the CT-e service.
#include "tms/cte/ICTe.h"

#include "tms/cte/ICTeTypes_Declarations.h"

namespace nf::tms {

void RegisterICTe() {
  cte::RegisterICTeInterface();
  cte::RegisterICTeTypes();
}

}  // namespace nf::tms
