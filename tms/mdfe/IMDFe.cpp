// Start-up registration of the MDF-e service.
#include "tms/mdfe/IMDFe.h"

#include "tms/mdfe/IMDFeTypes_Declarations.h"

namespace nf::tms {

void RegisterIMDFe(soap::TInvokableClassRegistry& invokables, soap::TRemotableTypeRegistry& types) {
  mdfe::RegisterIMDFeInterface(invokables);
  mdfe::RegisterIMDFeTypes(types);
}

}  // namespace nf::tms
