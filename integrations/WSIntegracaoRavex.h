// The client of the trip-monitoring SOAP service (SiviraFullWebService):
// the interface SiviraFullWebServiceSoap with its 27 operations, the two
// plain-HTTP variants (registered, never given a client), the function that
// binds a client to an endpoint, and the registration of the interfaces
// and of the data classes (integrations/WSIntegracaoRavex.contracts) at
// module start.
//
// The service's namespace and its default address are settings
// (NF_RAVEX_NAMESPACE / ravex_namespace, NF_RAVEX_ENDERECO / ravex_endereco),
// empty unless the installation gives them. The module calls ImportarViagem
// and CancelarViagem; the other operations are the service's wire model,
// reached through Chama.
//
// Ownership: the objects passed in stay the caller's; a returned Retorno2
// is the caller's.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "integrations/WSIntegracaoRavexTypes.h"
#include "tms/soap/HttpTransport.h"
#include "tms/soap/InvokeRegistry.h"
#include "tms/soap/SoapClient.h"

namespace nf::integracoes::ravex {

class SiviraFullWebServiceSoap {
public:
  virtual ~SiviraFullWebServiceSoap() = default;
  virtual std::unique_ptr<Retorno2> ImportarViagem(const std::string& Login, const std::string& Senha,
                                                   const Viagem* viagem) = 0;
  virtual std::unique_ptr<Retorno2> CancelarViagem(const std::string& Login, const std::string& Senha,
                                                   int32_t IdViagem, const std::string& Identificador,
                                                   const std::string& Cnpj, const std::string& Anomalia) = 0;
  // Any declared operation, its arguments in declaration order (Login and
  // Senha first) and result a holder of the declared result type.
  virtual void Chama(const std::string& operacao, const std::vector<soap::CallArg>& argumentos,
                     void* resultado) = 0;
};

const soap::InterfaceDecl& SiviraFullWebServiceSoapDecl();
const soap::InterfaceDecl& SiviraFullWebServiceHttpGetDecl();
const soap::InterfaceDecl& SiviraFullWebServiceHttpPostDecl();

// The settings (empty when not given).
std::string NamespaceSiviraFullWebService();
std::string EnderecoPadraoSiviraFullWebService();

// A client bound to `endereco` (empty: the default address; a missing one
// fails the first call with the SOAP layer's message). The service
// description mode is not in this SOAP layer: asking for it raises
// ENotAvailable. transport nullptr: a verifying HTTPS/HTTP transport.
std::unique_ptr<SiviraFullWebServiceSoap> GetSiviraFullWebServiceSoap(
    bool useWSDL = false, const std::string& endereco = "", std::shared_ptr<soap::HttpTransport> transport = nullptr);

// Registers the three interfaces and every data class under the namespace
// setting. Idempotent.
void RegistraSiviraFullWebService();

}  // namespace nf::integracoes::ravex
