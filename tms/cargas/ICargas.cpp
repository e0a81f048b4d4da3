// Start-up registration of the load service.
#include "tms/cargas/ICargas.h"

#include "tms/cargas/ICargasTypes_Declarations.h"

namespace nf::tms {

void RegisterICargas() {
  cargas::RegisterICargasInterface();
  cargas::RegisterICargasTypes();
}

}  // namespace nf::tms
