// The start-up registration of the SOAP clients.
#include "tms/Registrations.h"

#include <iostream>
#include <mutex>

#include "runtime/Steps.h"
#include "tms/cargas/ICargas.h"
#include "tms/cte/ICTe.h"
#include "tms/mdfe/IMDFe.h"
#include "tms/misc/ATMWebSvrPortType.h"
#include "tms/misc/ISDM.h"
#include "tms/misc/ISDMCep.h"
#include "tms/misc/InvoiceCareServicesSoap.h"
#include "tms/misc/VisiLog_Rotas_PRO_WSSoap.h"
#include "tms/nfe/INFe.h"
#include "tms/pamcard/WSTransacional.h"

namespace nf::tms {

namespace {
// Runs a fixed table of registration steps against a pair of registries and returns the services
// that completed. RegisterSoapClients() compares the registries' addresses with the process-wide
// pair: that pair goes through a once flag and its result is kept in Ran(), while another pair
// runs directly and leaves Ran() alone. RunInto() binds each step to the registries and hands the
// list to RunSteps().
std::vector<std::string>& Ran() {
  static std::vector<std::string> ran;
  return ran;
}

std::vector<std::string> RunInto(soap::TInvokableClassRegistry& invokables, soap::TRemotableTypeRegistry& types,
                                 std::ostream& errors) {
  std::vector<NamedStep> steps;
  // The function pointer is copied into the closure, so the closure does not depend on the loop
  // variable; the registries are held by reference.
  for (const auto& step : SoapRegistrationSteps())
    steps.push_back({step.service, [&, run = step.run] { run(invokables, types); }});
  return RunSteps(steps, errors, "SOAP registration of");
}
}  // namespace

const std::vector<SoapRegistrationStep>& SoapRegistrationSteps() {
  static const std::vector<SoapRegistrationStep> steps{
      {"ISDMCep", &RegisterISDMCep},
      {"ICargas", &RegisterICargas},
      {"INFe", &RegisterINFe},
      {"ICTe", &RegisterICTe},
      {"IMDFe", &RegisterIMDFe},
      {"InvoiceCareServicesSoap", &RegisterInvoiceCareServicesSoap},
      {"ISDM", &RegisterISDM},
      {"VisiLog_Rotas_PRO_WSSoap", &RegisterVisiLog_Rotas_PRO_WSSoap},
      {"WSTransacional", &RegisterWSTransacional},
      // The cargo-insurance registration of the manager's CT-e road.
      {"ATMWebSvrPortType", &RegisterATMWebSvrPortType},
  };
  return steps;
}

std::vector<std::string> RegisterSoapClients(soap::TInvokableClassRegistry& invokables,
                                             soap::TRemotableTypeRegistry& types, std::ostream& errors) {
  // One differing registry is enough to take this path, so a mixed pair runs on every call and is
  // not recorded.
  if (&invokables != &soap::InvRegistry() || &types != &soap::RemClassRegistry())
    return RunInto(invokables, types, errors);
  static std::once_flag once;
  std::vector<std::string> done;
  // Concurrent first callers wait here until the run ends; those that did not run it return an
  // empty list.
  std::call_once(once, [&] { Ran() = done = RunInto(invokables, types, errors); });
  return done;
}

void RegisterSoapClients(soap::TInvokableClassRegistry& invokables, soap::TRemotableTypeRegistry& types) {
  RegisterSoapClients(invokables, types, std::cerr);
}

std::vector<std::string> RegisteredSoapServices() { return Ran(); }

}  // namespace nf::tms
