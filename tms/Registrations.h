// The start-up registration of the module's SOAP clients: every service
// registers its interface and then its types with the SOAP layer's two
// registries, in a fixed order.
//
// The module's load routine calls RegisterSoapClients() on the loading
// thread before the start block. Into the process-wide registries the
// registration runs once per process: later calls change nothing, and
// unloading undoes nothing. Into other registries (a test's, a benchmark's)
// it runs on every call.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "tms/soap/InvokeRegistry.h"
#include "tms/soap/TypeRegistry.h"

namespace nf::tms {

// One service's registration into the two registries.
using SoapRegistration = void (*)(soap::TInvokableClassRegistry& invokables, soap::TRemotableTypeRegistry& types);

struct SoapRegistrationStep {
  const char* service;  // the interface name
  SoapRegistration run;
};

// Every step, in load order.
const std::vector<SoapRegistrationStep>& SoapRegistrationSteps();

// Runs every step, each on its own guard: a step that throws is written to
// standard error (or `errors`) with the exception's message, and the steps
// after it still run. The second form returns the services whose step
// completed, in order (nothing on a call into the process-wide registries
// after the first).
void RegisterSoapClients(soap::TInvokableClassRegistry& invokables = soap::InvRegistry(),
                         soap::TRemotableTypeRegistry& types = soap::RemClassRegistry());
std::vector<std::string> RegisterSoapClients(soap::TInvokableClassRegistry& invokables,
                                             soap::TRemotableTypeRegistry& types, std::ostream& errors);

// The services whose registration into the process-wide registries
// completed, in the order it ran.
std::vector<std::string> RegisteredSoapServices();

}  // namespace nf::tms
