// The start-up registration of the SOAP clients.
#include "tms/Registrations.h"

#include <mutex>

#include "tms/cargas/ICargas.h"
#include "tms/cte/ICTe.h"
#include "tms/misc/ATMWebSvrPortType.h"
#include "tms/misc/ISDM.h"
#include "tms/misc/ISDMCep.h"
#include "tms/misc/InvoiceCareServicesSoap.h"
#include "tms/misc/VisiLog_Rotas_PRO_WSSoap.h"
#include "tms/nfe/INFe.h"
#include "tms/pamcard/WSTransacional.h"

namespace nf::tms {

namespace {
std::vector<std::string>& Ran() {
  static std::vector<std::string> ran;
  return ran;
}
}  // namespace

const std::vector<SoapRegistrationStep>& SoapRegistrationSteps() {
  // The MDF-e client of the transport-management system is not part of
  // this build yet; it takes its slot here when its unit lands, so that the
  // order stays the one the services expect.
  static const std::vector<SoapRegistrationStep> steps{
      {"ISDMCep", &RegisterISDMCep},
      {"ICargas", &RegisterICargas},
      {"INFe", &RegisterINFe},
      {"ICTe", &RegisterICTe},
      {"IMDFe", nullptr},
      {"InvoiceCareServicesSoap", &RegisterInvoiceCareServicesSoap},
      {"ISDM", &RegisterISDM},
      {"VisiLog_Rotas_PRO_WSSoap", &RegisterVisiLog_Rotas_PRO_WSSoap},
      {"WSTransacional", &RegisterWSTransacional},
      // The cargo-insurance registration of the manager's CT-e road.
      {"ATMWebSvrPortType", &RegisterATMWebSvrPortType},
  };
  return steps;
}

void RegisterSoapClients() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const auto& step : SoapRegistrationSteps()) {
      if (!step.run) continue;
      step.run();
      Ran().push_back(step.service);
    }
  });
}

std::vector<std::string> RegisteredSoapServices() { return Ran(); }

}  // namespace nf::tms
