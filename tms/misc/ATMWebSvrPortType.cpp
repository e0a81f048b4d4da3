// Cargo-insurance registration client: declarations, proxy and start-up
// registration.
#include "tms/misc/ATMWebSvrPortType.h"

#include <cctype>

#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"
#include "platform/core/Text.h"
#include "tms/soap/SoapClient.h"
#include "tms/soap/SoapXml.h"
#include "tms/soap/TypeRegistry.h"

namespace nf::tms {

using namespace soap;

// Provides a client for one SOAP service from a static declaration of its operations, a proxy
// whose operations all go through Chama(), and a registration of that same declaration.
// GetATMWebSvrPortType() binds the proxy to an endpoint or to a WSDL address, and a call is sent
// only from an endpoint binding. The names and argument order in the proxy must follow the
// declaration, so the two change together. Reply texts are returned unparsed; LoadATMWebSvrReply()
// is a separate step for the caller.
const char kATMWebSvrHostPadrao[] = "http://webserver.averba.com.br";

namespace {
const char kIntfNs[] = "urn:ATMWebSvr";
const char kEncoding[] = "ISO-8859-1";
const char kAction[] = "urn:ATMWebSvr#%operationName%";
const char kServico[] = "ATMWebSvr";
const char kPorta[] = "ATMWebSvrPort";

std::string SemBarraFinal(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}
}  // namespace

std::string ATMWebSvrHost() {
  // Trimmed before the empty test, so a setting made of blanks also falls back to the default
  // host.
  std::string host = core::Trim(core::Setting("NF_AVERBACAO_HOST", "averbacao_host"));
  return SemBarraFinal(host.empty() ? std::string(kATMWebSvrHostPadrao) : host);
}
std::string ATMWebSvrWSDL() { return ATMWebSvrHost() + "/index.soap?wsdl/averbaCTeRequest"; }
std::string ATMWebSvrEndpoint() { return ATMWebSvrHost() + "/index.soap"; }

// Built on the first call and kept for the life of the process, so the registration and every
// proxy refer to the same object.
const InterfaceDecl& ATMWebSvrPortTypeDecl() {
  static const InterfaceDecl decl = [] {
    const TypeDesc* text = &TypeOf<std::string>();
    // Each operation starts with the same three account parameters, and only the name of the
    // fourth varies. A null name leaves it out: listaErros gets three parameters, averbaCTe four.
    auto conta = [&](const char* documento) {
      std::vector<ParamDecl> p{{"usuario", text}, {"senha", text}, {"codatm", text}};
      if (documento) p.push_back({documento, text});
      return p;
    };
    InterfaceDecl d{"ATMWebSvrPortType", "{6F0B5A3C-2E41-4D8B-9C57-1A3E6B2D4F80}", {}};
    d.methods = {{"averbaCTe", conta("xmlCTe"), text},   {"averbaCTe20", conta("xmlCTe"), text},
                 {"averbaNFe", conta("xmlNFe"), text},   {"averbaNFe20", conta("xmlNFe"), text},
                 {"averbaATM", conta("xml"), text},      {"listaErros", conta(nullptr), text},
                 {"AddBackMail", conta("email"), text}};
    return d;
  }();
  return decl;
}

namespace {

class ATMWebSvrPortTypeProxy : public ATMWebSvrPortType {
public:
  // rio_ is declared before url_ and so is initialised first, while url still holds its text; only
  // then is url moved into url_. Swapping the two members would hand rio_ a moved-from string.
  ATMWebSvrPortTypeProxy(std::string url, std::string wsdl, std::shared_ptr<HttpTransport> transport)
      : rio_(ATMWebSvrPortTypeDecl(), url, std::move(transport)), url_(std::move(url)), wsdl_(std::move(wsdl)) {
    // The service and port names belong to a WSDL binding; with an endpoint both stay empty.
    if (!wsdl_.empty()) {
      servico_ = kServico;
      porta_ = kPorta;
    }
  }
  std::string averbaCTe(const std::string& u, const std::string& s, const std::string& c,
                        const std::string& x) override {
    return Chama("averbaCTe", {In(u), In(s), In(c), In(x)});
  }
  std::string averbaCTe20(const std::string& u, const std::string& s, const std::string& c,
                          const std::string& x) override {
    return Chama("averbaCTe20", {In(u), In(s), In(c), In(x)});
  }
  std::string averbaNFe(const std::string& u, const std::string& s, const std::string& c,
                        const std::string& x) override {
    return Chama("averbaNFe", {In(u), In(s), In(c), In(x)});
  }
  std::string averbaNFe20(const std::string& u, const std::string& s, const std::string& c,
                          const std::string& x) override {
    return Chama("averbaNFe20", {In(u), In(s), In(c), In(x)});
  }
  std::string averbaATM(const std::string& u, const std::string& s, const std::string& c,
                        const std::string& x) override {
    return Chama("averbaATM", {In(u), In(s), In(c), In(x)});
  }
  std::string listaErros(const std::string& u, const std::string& s, const std::string& c) override {
    return Chama("listaErros", {In(u), In(s), In(c)});
  }
  std::string AddBackMail(const std::string& u, const std::string& s, const std::string& c,
                          const std::string& e) override {
    return Chama("AddBackMail", {In(u), In(s), In(c), In(e)});
  }
  const std::string& URL() const override { return url_; }
  const std::string& WSDLLocation() const override { return wsdl_; }
  const std::string& Service() const override { return servico_; }
  const std::string& Port() const override { return porta_; }

private:
  // The common path of the seven operations. The binding is tested first, so a proxy bound to a
  // WSDL address throws before anything reaches rio_, and the address passes through RedactUrl()
  // on its way into the message.
  std::string Chama(const std::string& operacao, const std::vector<CallArg>& args) {
    if (!wsdl_.empty())
      throw core::ENotAvailable("O serviço " + std::string(kServico) + " não pode ser chamado pelo WSDL " +
                                RedactUrl(wsdl_) + ": a camada SOAP do módulo não lê WSDL.");
    std::string r;
    rio_.Invoke(operacao, args, &r);
    return r;
  }

  THTTPRIO rio_;
  std::string url_, wsdl_, servico_, porta_;
};

}  // namespace

std::unique_ptr<ATMWebSvrPortType> GetATMWebSvrPortType(bool useWSDL, const std::string& addr,
                                                        std::shared_ptr<HttpTransport> transport) {
  // A given address is used as it stands; the setting is read only when addr is empty. The address
  // then fills one of the proxy's two fields and the other stays empty, which is how Chama() tells
  // the bindings apart.
  std::string endereco = addr.empty() ? (useWSDL ? ATMWebSvrWSDL() : ATMWebSvrEndpoint()) : addr;
  if (useWSDL) return std::make_unique<ATMWebSvrPortTypeProxy>("", endereco, std::move(transport));
  return std::make_unique<ATMWebSvrPortTypeProxy>(endereco, "", std::move(transport));
}

// Nothing is added to types, because the declaration uses text alone for its parameters and
// results.
void RegisterATMWebSvrPortType(TInvokableClassRegistry& invokables, TRemotableTypeRegistry& types) {
  const InterfaceDecl& intf = ATMWebSvrPortTypeDecl();
  invokables.RegisterInterface(intf, kIntfNs, kEncoding, "", "");
  invokables.RegisterDefaultSOAPAction(intf, kAction);
}

void LoadATMWebSvrReply(pugi::xml_document& doc, std::string_view text) {
  // The reply arrives as the call's text result, already decoded: an XML
  // declaration naming its original encoding would decode it twice.
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  // i is at most text.size(), so substr() does not throw, even on an empty or blank text.
  if (text.substr(i, 5) == "<?xml") {
    size_t fim = text.find("?>", i);
    // For two blanks followed by "<?xml ?><r/>", i is 2 and fim is 8, so ten characters go and
    // "<r/>" remains. Without a closing "?>" the text goes to the parser unchanged.
    if (fim != std::string_view::npos) text.remove_prefix(fim + 2);
  }
  LoadSoapDocument(doc, text);
}

}  // namespace nf::tms
