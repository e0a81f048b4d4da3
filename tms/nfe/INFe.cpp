// Start-up registration of the invoice service.
#include "tms/nfe/INFe.h"

#include "tms/nfe/INFeTypes_Declarations.h"

namespace nf::tms {

void RegisterINFe() {
  nfe::RegisterINFeInterface();
  nfe::RegisterINFeTypes();
}

}  // namespace nf::tms
