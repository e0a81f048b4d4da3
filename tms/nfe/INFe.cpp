// Start-up registration of the invoice service.
#include "tms/nfe/INFe.h"

#include "tms/nfe/INFeTypes_Declarations.h"

namespace nf::tms {

void RegisterINFe(soap::TInvokableClassRegistry& invokables, soap::TRemotableTypeRegistry& types) {
  nfe::RegisterINFeInterface(invokables);
  nfe::RegisterINFeTypes(types);
}

}  // namespace nf::tms
