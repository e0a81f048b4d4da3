// NF-e data service client: declarations and start-up registration.
#include "tms/misc/InvoiceCareServicesSoap.h"

#include "tms/soap/SoapClient.h"
#include "tms/soap/TypeRegistry.h"

namespace nf::tms {

using namespace soap;

// Binds the two NF-e data operations to a SOAP client. The declaration built here on first use
// lists each operation with its parameters and its own result type; the proxy passes it to its
// THTTPRIO, and the registration function enters the same object in the registry. A call goes from
// the proxy method through Invoke, which fills a local result that is then returned. Arguments are
// matched by position, so the lists here and in the proxy must keep the same order.
const InterfaceDecl& InvoiceCareServicesSoapDecl() {
  static const InterfaceDecl decl = [] {
    const TypeDesc* text = &TypeOf<std::string>();
    return InterfaceDecl{
        "InvoiceCareServicesSoap",
        "{FD8528D2-28B5-6B58-DB7B-2B480F856475}",
        {{"ObterDadosNFe", {{"userName", text}, {"Password", text}, {"chaveNFe", text}},
          &TypeOf<ObterDadosNFeResult>()},
         {"ObterListagemNFe",
          {{"userName", text}, {"Password", text}, {"tipoNfe", &TypeOf<int32_t>()}, {"PeriodoMesAno", text}},
          &TypeOf<ObterListagemNFeResult>()}}};
  }();
  return decl;
}

namespace {
class InvoiceCareProxy : public InvoiceCareServicesSoap {
public:
  // The declaration is a function-local static, so it stays valid however long the proxy lives.
  InvoiceCareProxy(const std::string& address, std::shared_ptr<HttpTransport> transport)
      : rio_(InvoiceCareServicesSoapDecl(), address, std::move(transport)) {}
  ObterDadosNFeResult ObterDadosNFe(const std::string& userName, const std::string& Password,
                                    const std::string& chaveNFe) override {
    ObterDadosNFeResult r;
    rio_.Invoke("ObterDadosNFe", {In(userName), In(Password), In(chaveNFe)}, &r);
    return r;
  }
  ObterListagemNFeResult ObterListagemNFe(const std::string& userName, const std::string& Password, int32_t tipoNfe,
                                          const std::string& PeriodoMesAno) override {
    ObterListagemNFeResult r;
    // tipoNfe is the one number among the texts; its C++ type and the int32_t in the declaration
    // have to change together.
    rio_.Invoke("ObterListagemNFe", {In(userName), In(Password), In(tipoNfe), In(PeriodoMesAno)}, &r);
    return r;
  }

private:
  THTTPRIO rio_;
};
}  // namespace

std::unique_ptr<InvoiceCareServicesSoap> GetInvoiceCareServicesSoap(const std::string& address,
                                                                    std::shared_ptr<HttpTransport> transport) {
  return std::make_unique<InvoiceCareProxy>(address, std::move(transport));
}

void RegisterInvoiceCareServicesSoap(TInvokableClassRegistry& invokables, TRemotableTypeRegistry& types) {
  const InterfaceDecl& intf = InvoiceCareServicesSoapDecl();
  invokables.RegisterInterface(intf, kWcfServiceNs, "utf-8", "", "");
  // Nothing is put between namespace and operation name, so any separator the action needs has to
  // come from the end of kWcfServiceNs.
  invokables.RegisterDefaultSOAPAction(intf, std::string(kWcfServiceNs) + "%operationName%");
  // Marks the interface as document style, which this service uses in place of RPC encoding.
  invokables.RegisterInvokeOptions(intf, ioDocument);
  // Both results are texts, but their tags make them distinct C++ types, so each can be registered
  // under its own XML name.
  types.RegisterXSInfo(TypeOf<ObterDadosNFeResult>(), kWcfServiceNs, "ObterDadosNFeResult");
  types.RegisterXSInfo(TypeOf<ObterListagemNFeResult>(), kWcfServiceNs, "ObterListagemNFeResult");
}

}  // namespace nf::tms
