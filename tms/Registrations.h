// The start-up registration of the module's SOAP clients: every service
// registers its interface and then its types with the SOAP layer's two
// registries, in a fixed order, once per process.
//
// The module's load routine calls RegisterSoapClients before the start block;
// it is idempotent. Unloading undoes nothing.
#pragma once
#include <string>
#include <vector>

namespace nf::tms {

struct SoapRegistrationStep {
  const char* service;  // the interface name
  void (*run)();        // nullptr: this build carries no client for the service
};

// Every step, in load order.
const std::vector<SoapRegistrationStep>& SoapRegistrationSteps();

void RegisterSoapClients();

// The services whose registration ran, in the order it ran.
std::vector<std::string> RegisteredSoapServices();

}  // namespace nf::tms
