// The traceability service's interface registration.
#include "integrations/WSIntegracaoSafeTrace.h"

#include "platform/core/Settings.h"
#include "tms/soap/InvokeRegistry.h"

namespace nf::integracoes::safetrace {

namespace {

// Declares a SOAP interface with a single text-returning operation in a static built on first use,
// and registers it in document style under a namespace that a setting can replace.
const soap::InterfaceDecl& LeitorCarnesWSDecl() {
  static const soap::InterfaceDecl decl = [] {
    const soap::TypeDesc* texto = &soap::TypeOf<std::string>();
    soap::InterfaceDecl d{"LeitorCarnesWS", "{5A1E7C2B-6D43-4F0B-9E8A-3C7B1D2E4F60}", {}};
    d.methods.push_back({"xml", {{"xml", texto}, {"codigoEmpresa", texto}, {"senha", texto}}, texto});
    return d;
  }();
  return decl;
}

}  // namespace

std::string NamespaceLeitorCarnesWS() {
  std::string ns = core::Setting("NF_SAFETRACE_NAMESPACE", "safetrace_namespace");
  // Takes effect at the first registration; RegistraLeitorCarnesWS returns early afterwards, so a
  // later change does not reach the registry.
  return ns.empty() ? "http://ws.safetrace.com.br/" : ns;
}

void RegistraLeitorCarnesWS() {
  const soap::InterfaceDecl& intf = LeitorCarnesWSDecl();
  // The lookup goes by interface name, which therefore has to be unique in the registry.
  if (soap::InvRegistry().Find(intf.name)) return;
  soap::InvRegistry().RegisterInterface(intf, NamespaceLeitorCarnesWS(), "UTF-8", "", "");
  soap::InvRegistry().RegisterDefaultSOAPAction(intf, "");
  soap::InvRegistry().RegisterInvokeOptions(intf, soap::ioDocument);
}

}  // namespace nf::integracoes::safetrace
