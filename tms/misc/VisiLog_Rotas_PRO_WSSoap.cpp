// Routing service client: declarations and start-up registration (no types).
#include "tms/misc/VisiLog_Rotas_PRO_WSSoap.h"

#include "tms/soap/SoapClient.h"

namespace nf::tms {

using namespace soap;

// Gives the routing service's three operations a typed C++ face over a generic SOAP call. The
// declaration, built once on first use, is shared by the proxy's THTTPRIO and by the registration
// function. Each proxy method sends its texts in declared order and returns the text that Invoke
// wrote into a local string. That answer is handed on as received, with no parsing here.
const InterfaceDecl& VisiLog_Rotas_PRO_WSSoapDecl() {
  static const InterfaceDecl decl = [] {
    const TypeDesc* text = &TypeOf<std::string>();
    return InterfaceDecl{
        "VisiLog_Rotas_PRO_WSSoap",
        "{9077118E-58D1-808B-0617-66BCB229FBDB}",
        {{"getRotas", {{"SeacAut", text}, {"Lote", text}, {"status", text}, {"codRota", text}, {"date", text}}, text},
         {"deletePedidosLote", {{"SeacAut", text}, {"Lote", text}, {"Justificativa", text}}, text},
         {"getRotasPer",
          {{"SeacAut", text}, {"Lote", text}, {"status", text}, {"codRota", text}, {"dateI", text}, {"dateF", text}},
          text}}};
  }();
  return decl;
}

namespace {
class RotasProxy : public VisiLog_Rotas_PRO_WSSoap {
public:
  RotasProxy(const std::string& address, std::shared_ptr<HttpTransport> transport)
      : rio_(VisiLog_Rotas_PRO_WSSoapDecl(), address, std::move(transport)) {}
  // All five parameters are strings, so the compiler can't notice two that are swapped. The order
  // has to be SeacAut, Lote, status, codRota, date, as in the declaration.
  std::string getRotas(const std::string& SeacAut, const std::string& Lote, const std::string& status,
                       const std::string& codRota, const std::string& date) override {
    std::string r;
    rio_.Invoke("getRotas", {In(SeacAut), In(Lote), In(status), In(codRota), In(date)}, &r);
    return r;
  }
  std::string deletePedidosLote(const std::string& SeacAut, const std::string& Lote,
                                const std::string& Justificativa) override {
    std::string r;
    rio_.Invoke("deletePedidosLote", {In(SeacAut), In(Lote), In(Justificativa)}, &r);
    return r;
  }
  // Differs from getRotas in taking dateI and dateF where that one takes a single date, which
  // makes six arguments instead of five.
  std::string getRotasPer(const std::string& SeacAut, const std::string& Lote, const std::string& status,
                          const std::string& codRota, const std::string& dateI, const std::string& dateF) override {
    std::string r;
    rio_.Invoke("getRotasPer", {In(SeacAut), In(Lote), In(status), In(codRota), In(dateI), In(dateF)}, &r);
    return r;
  }

private:
  THTTPRIO rio_;
};
}  // namespace

std::unique_ptr<VisiLog_Rotas_PRO_WSSoap> GetVisiLog_Rotas_PRO_WSSoap(const std::string& address,
                                                                      std::shared_ptr<HttpTransport> transport) {
  // The transport is moved on as it came, so a null one also reaches THTTPRIO.
  return std::make_unique<RotasProxy>(address, std::move(transport));
}

// The registry parameter types receives nothing, since plain strings need no type of their own.
// The action pattern ends in the operation name, so for getRotas it stands for kWcfServiceNs
// followed directly by getRotas.
void RegisterVisiLog_Rotas_PRO_WSSoap(TInvokableClassRegistry& invokables, TRemotableTypeRegistry& types) {
  const InterfaceDecl& intf = VisiLog_Rotas_PRO_WSSoapDecl();
  invokables.RegisterInterface(intf, kWcfServiceNs, "utf-8", "", "");
  invokables.RegisterDefaultSOAPAction(intf, std::string(kWcfServiceNs) + "%operationName%");
  invokables.RegisterInvokeOptions(intf, ioDocument);
}

}  // namespace nf::tms
