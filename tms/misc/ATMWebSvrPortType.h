// Client of the AT&M cargo-insurance registration service: the port
// ATMWebSvrPortType, an RPC-encoded SOAP 1.1 service in ISO-8859-1 named by
// the URN "urn:ATMWebSvr". Its seven operations take the account (user,
// password, AT&M code) and a document's XML, and answer the registration's
// reply XML as a text; the module calls averbaCTe20 alone.
//
// The manager's insurance routines use this header (and only this one of the
// SOAP layer), so it names the layer's types by declaration only.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace nf::soap {
class HttpTransport;
struct InterfaceDecl;
class TInvokableClassRegistry;
class TRemotableTypeRegistry;
TInvokableClassRegistry& InvRegistry();
TRemotableTypeRegistry& RemClassRegistry();
}  // namespace nf::soap

namespace nf::tms {

class ATMWebSvrPortType {
public:
  virtual ~ATMWebSvrPortType() = default;
  virtual std::string averbaCTe(const std::string& usuario, const std::string& senha, const std::string& codatm,
                                const std::string& xmlCTe) = 0;
  virtual std::string averbaCTe20(const std::string& usuario, const std::string& senha, const std::string& codatm,
                                  const std::string& xmlCTe) = 0;
  virtual std::string averbaNFe(const std::string& usuario, const std::string& senha, const std::string& codatm,
                                const std::string& xmlNFe) = 0;
  virtual std::string averbaNFe20(const std::string& usuario, const std::string& senha, const std::string& codatm,
                                  const std::string& xmlNFe) = 0;
  virtual std::string averbaATM(const std::string& usuario, const std::string& senha, const std::string& codatm,
                                const std::string& xml) = 0;
  virtual std::string listaErros(const std::string& usuario, const std::string& senha, const std::string& codatm) = 0;
  virtual std::string AddBackMail(const std::string& usuario, const std::string& senha, const std::string& codatm,
                                  const std::string& email) = 0;

  // How the proxy is bound: the endpoint, or the WSDL document with the
  // service and port it names.
  virtual const std::string& URL() const = 0;
  virtual const std::string& WSDLLocation() const = 0;
  virtual const std::string& Service() const = 0;
  virtual const std::string& Port() const = 0;
};

// The service's published host, the default of the setting below.
extern const char kATMWebSvrHostPadrao[];
// The host the default addresses are on: NF_AVERBACAO_HOST, else the line
// "averbacao_host=" of the settings file, else kATMWebSvrHostPadrao.
std::string ATMWebSvrHost();
// The default addresses on that host.
std::string ATMWebSvrWSDL();      // host + "/index.soap?wsdl/averbaCTeRequest"
std::string ATMWebSvrEndpoint();  // host + "/index.soap"

const soap::InterfaceDecl& ATMWebSvrPortTypeDecl();
// The proxy. An empty address is the default one (the WSDL document when
// useWSDL is set, else the endpoint). transport nullptr: a libcurl transport
// with the SOAP layer's settings (the peer of an https address verified).
// The SOAP layer reads no WSDL: a proxy bound to one raises
// core::ENotAvailable on a call.
std::unique_ptr<ATMWebSvrPortType> GetATMWebSvrPortType(bool useWSDL = false, const std::string& addr = "",
                                                        std::shared_ptr<soap::HttpTransport> transport = nullptr);
void RegisterATMWebSvrPortType(soap::TInvokableClassRegistry& invokables = soap::InvRegistry(),
                               soap::TRemotableTypeRegistry& types = soap::RemClassRegistry());

// Parses a reply text with the SOAP layer's reader: no DTD, no external
// entity, the layer's depth and size limits. Raises ESOAPDomConvertError on
// a text that is not a well-formed document.
void LoadATMWebSvrReply(pugi::xml_document& doc, std::string_view text);

}  // namespace nf::tms
