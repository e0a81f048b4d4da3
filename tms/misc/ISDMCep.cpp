// Postal-code lookup client: declarations and start-up registration.
#include "tms/misc/ISDMCep.h"

#include "tms/soap/TypeRegistry.h"

namespace nf::tms {

using namespace soap;

namespace {
// Describes the postal-code service as data and uses that one description both for calling it and
// for registering it. ISDMCepDecl builds the interface on first use; GetISDMCep binds it to an
// address inside a proxy, and RegisterISDMCep enters the same object in the registries. A lookup
// in the proxy wraps its arguments, names its operation as text and lets Invoke fill a local
// result. Operation names and parameter order therefore stand in two places, the declaration and
// the proxy, and have to change together.
const char kIntfNs[] = "urn:U_SDM-ISDMCep";
const char kTypesNs[] = "urn:ActionWebService";
}  // namespace

const ClassInfo& CepStruct::StaticClassInfo() {
  static const ClassInfo info = ClassBuilder<CepStruct>("CepStruct")
                                    .Prop("cod_munic", &CepStruct::cod_munic)
                                    .Prop("cep", &CepStruct::cep)
                                    .Prop("endereco", &CepStruct::endereco)
                                    .Prop("uf", &CepStruct::uf)
                                    .Prop("nome_munic", &CepStruct::nome_munic)
                                    .Prop("bairro", &CepStruct::bairro)
                                    .Build();
  return info;
}

// The two lookups are appended to the list from AppServerMethodDecls, so the data-provider
// operations keep the front positions. The static is built once, even when threads race for the
// first call.
const InterfaceDecl& ISDMCepDecl() {
  static const InterfaceDecl decl = [] {
    const TypeDesc* text = &TypeOf<std::string>();
    InterfaceDecl d{"ISDMCep", "{FBC15975-7967-BAC4-3087-4AD43087F34B}", AppServerMethodDecls()};
    d.methods.push_back({"ConsultaCep", {{"pHashAut", text}, {"cep", text}, {"pInfo", text}},
                         &TypeOf<CepStructArray>()});
    d.methods.push_back({"ConsultaEndereco",
                         {{"pHashAut", text}, {"endereco", text}, {"bairro", text}, {"nome_munic", text},
                          {"uf", text}, {"limit", &TypeOf<int32_t>()}, {"pInfo", text}},
                         &TypeOf<CepStructArray>()});
    return d;
  }();
  return decl;
}

namespace {
class ISDMCepProxy : public AppServerProxy<ISDMCep> {
public:
  using AppServerProxy<ISDMCep>::AppServerProxy;
  CepStructArray ConsultaCep(const std::string& pHashAut, const std::string& cep, const std::string& pInfo) override {
    CepStructArray r;
    // The arguments carry no names here, so their position alone ties them to pHashAut, cep and
    // pInfo in the declaration.
    rio_.Invoke("ConsultaCep", {In(pHashAut), In(cep), In(pInfo)}, &r);
    return r;
  }
  CepStructArray ConsultaEndereco(const std::string& pHashAut, const std::string& endereco, const std::string& bairro,
                                  const std::string& nome_munic, const std::string& uf, int32_t limit,
                                  const std::string& pInfo) override {
    CepStructArray r;
    rio_.Invoke("ConsultaEndereco",
                {In(pHashAut), In(endereco), In(bairro), In(nome_munic), In(uf), In(limit), In(pInfo)}, &r);
    return r;
  }
};
}  // namespace

// AppServerProxy's inherited constructor takes a ready THTTPRIO, so it is built here and moved in.
std::unique_ptr<ISDMCep> GetISDMCep(const std::string& address, std::shared_ptr<HttpTransport> transport) {
  return std::make_unique<ISDMCepProxy>(THTTPRIO(ISDMCepDecl(), address, std::move(transport)));
}

void RegisterISDMCep(TInvokableClassRegistry& invokables, TRemotableTypeRegistry& types) {
  const InterfaceDecl& intf = ISDMCepDecl();
  invokables.RegisterInterface(intf, kIntfNs, "utf-8", "", "");
  // The part before # repeats kIntfNs by hand, so a change of namespace must be made in both. For
  // ConsultaCep the pattern stands for urn:U_SDM-ISDMCep#ConsultaCep.
  invokables.RegisterDefaultSOAPAction(intf, "urn:U_SDM-ISDMCep#%operationName%");
  types.RegisterXSClass(CepStruct::StaticClassInfo(), kTypesNs, "CepStruct");
  types.RegisterXSInfo(TypeOf<CepStructArray>(), kTypesNs, "CepStructArray");
}

}  // namespace nf::tms
