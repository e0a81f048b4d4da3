// Start-up registration of the load service.
#include "tms/cargas/ICargas.h"

#include "tms/cargas/ICargasTypes.h"

namespace nf::tms {

void RegisterICargas() { cargas::RegisterICargasTypes(); }

}  // namespace nf::tms
