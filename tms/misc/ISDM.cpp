// Received NF-e documents client: declarations and start-up registration.
#include "tms/misc/ISDM.h"

#include "tms/soap/TypeRegistry.h"

namespace nf::tms {

using namespace soap;

namespace {
// Declares a service that adds two operations to the seven shared ones, together with the
// structure its query returns. ISDMDecl() describes the calls, ISDMProxy sends them through the
// inherited rio_, and GetISDM() joins the declaration with an address and a transport.
// RegisterISDM() gives the registries that same declaration and the structure's description.
// Operation names and argument order in the proxy must follow the declaration.
const char kIntfNs[] = "urn:U_SDM-ISDM";
const char kTypesNs[] = "urn:U_SDM";
}  // namespace

// Ties each property name to its member and is built once, on first use. A field added to
// NFeStruct is not part of this description until it gets a Prop line here.
const ClassInfo& NFeStruct::StaticClassInfo() {
  static const ClassInfo info = ClassBuilder<NFeStruct>("NFeStruct")
                                    .Prop("chave", &NFeStruct::chave)
                                    .Prop("situacao", &NFeStruct::situacao)
                                    .Prop("serie", &NFeStruct::serie)
                                    .Prop("dtautorizacao", &NFeStruct::dtautorizacao)
                                    .Prop("dtemissao", &NFeStruct::dtemissao)
                                    .Prop("dtcancelamento", &NFeStruct::dtcancelamento)
                                    .Prop("docdestinatario", &NFeStruct::docdestinatario)
                                    .Prop("nomedestinatario", &NFeStruct::nomedestinatario)
                                    .Prop("cnpj", &NFeStruct::cnpj)
                                    .Prop("nnf", &NFeStruct::nnf)
                                    .Prop("codnf", &NFeStruct::codnf)
                                    .Prop("xmldestinatario", &NFeStruct::xmldestinatario)
                                    .Prop("eventos", &NFeStruct::eventos)
                                    .Prop("email", &NFeStruct::email)
                                    .Build();
  return info;
}

const InterfaceDecl& ISDMDecl() {
  static const InterfaceDecl decl = [] {
    const TypeDesc* text = &TypeOf<std::string>();
    // The shared operations fill slots 0 to 6, so the two appended below take slots 7 and 8;
    // adding one before them would shift both.
    InterfaceDecl d{"ISDM", "{6607CE3B-B9F4-6F4A-23F9-A2B5F01AC181}", AppServerMethodDecls()};
    d.methods.push_back({"XmlArmazenado", {{"grupo", text}, {"chave", text}}, &TypeOf<uint8_t>()});
    d.methods.push_back({"ConsultaNotasDestinadas",
                         {{"grupo", text}, {"cnpj", text}, {"datainicial", text}, {"datafinal", text},
                          {"limit", &TypeOf<int32_t>()}, {"customwhere", text}},
                         &TypeOf<NFeStructArray>()});
    return d;
  }();
  return decl;
}

namespace {
class ISDMProxy : public AppServerProxy<ISDM> {
public:
  using AppServerProxy<ISDM>::AppServerProxy;
  uint8_t XmlArmazenado(const std::string& grupo, const std::string& chave) override {
    // Set to zero so that the returned value is defined even if the call writes nothing into it.
    uint8_t r = 0;
    rio_.Invoke("XmlArmazenado", {In(grupo), In(chave)}, &r);
    return r;
  }
  NFeStructArray ConsultaNotasDestinadas(const std::string& grupo, const std::string& cnpj,
                                         const std::string& datainicial, const std::string& datafinal,
                                         int32_t limit, const std::string& customwhere) override {
    NFeStructArray r;
    rio_.Invoke("ConsultaNotasDestinadas",
                {In(grupo), In(cnpj), In(datainicial), In(datafinal), In(limit), In(customwhere)}, &r);
    return r;
  }
};
}  // namespace

// Each call makes a new proxy that the caller owns. The address is passed on as given, with no
// default applied here.
std::unique_ptr<ISDM> GetISDM(const std::string& address, std::shared_ptr<HttpTransport> transport) {
  return std::make_unique<ISDMProxy>(THTTPRIO(ISDMDecl(), address, std::move(transport)));
}

// The interface and its types use different namespaces, "urn:U_SDM-ISDM" and "urn:U_SDM". The
// structure is registered as a class and its array separately, as the result type of
// ConsultaNotasDestinadas.
void RegisterISDM(TInvokableClassRegistry& invokables, TRemotableTypeRegistry& types) {
  const InterfaceDecl& intf = ISDMDecl();
  invokables.RegisterInterface(intf, kIntfNs, "utf-8", "", "");
  invokables.RegisterDefaultSOAPAction(intf, "urn:U_SDM-ISDM#%operationName%");
  types.RegisterXSClass(NFeStruct::StaticClassInfo(), kTypesNs, "NFeStruct");
  types.RegisterXSInfo(TypeOf<NFeStructArray>(), kTypesNs, "NFeStructArray");
}

}  // namespace nf::tms
