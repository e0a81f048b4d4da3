// The trip-monitoring service's interfaces, client and registration.
#include "integrations/WSIntegracaoRavex.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"

namespace nf::integracoes::ravex {

using soap::InterfaceDecl;
using soap::MethodDecl;
using soap::ParamDecl;
using soap::TypeDesc;
using soap::TypeOf;

namespace {

// Describes a SOAP service as run-time tables and calls it through them. MontaSoap and MontaHttp
// build three declarations, each kept in a static and built when first asked for.
// RegistraSiviraFullWebService enters them in the registry under the namespace setting, and
// Cliente_ binds the SOAP one to its THTTPRIO, which is called by operation name.
// GetSiviraFullWebServiceSoap registers before it builds a client, so its callers need no earlier
// step. The compiler does not check an operation's name, argument order or result holder against
// its declaration, so the two must change together.
template <class C>
const TypeDesc* Objeto() {
  return &TypeOf<std::unique_ptr<C>>();
}

// The SOAP interface: every operation takes Login and Senha first.
InterfaceDecl MontaSoap() {
  const TypeDesc* texto = &TypeOf<std::string>();
  const TypeDesc* inteiro = &TypeOf<int32_t>();
  const TypeDesc* logico = &TypeOf<bool>();
  // Dates and objects are described by their std::unique_ptr holder, not by the bare class, so a
  // variable that receives such a result has to be a holder too.
  const TypeDesc* data = &TypeOf<std::unique_ptr<soap::TXSDateTime>>();
  const TypeDesc* retorno = Objeto<Retorno2>();
  InterfaceDecl d{"SiviraFullWebServiceSoap", "{3C1D6F52-8B7A-4E21-9D0C-5A4F2E7B9163}", {}};
  auto op = [&](const char* nome, std::vector<ParamDecl> resto, const TypeDesc* resultado) {
    // The two credentials go in front of the listed parameters, so a list below is two shorter
    // than the call: CancelarViagem lists four, and Cliente_ sends six.
    std::vector<ParamDecl> ps{{"Login", texto}, {"Senha", texto}};
    ps.insert(ps.end(), resto.begin(), resto.end());
    d.methods.push_back(MethodDecl{nome, std::move(ps), resultado});
  };
  const TypeDesc* programacao_ = Objeto<programacao>();
  op("sgrImportarProgramacao", {{"CNPJUnidade", texto}, {"IdUnidade", inteiro}, {"programacao", programacao_}},
     Objeto<sgrAdicionarProgramacaoResult>());
  op("sgrAdicionarProgramacao", {{"CNPJUnidade", texto}, {"IdUnidade", inteiro}, {"programacao", programacao_}},
     Objeto<sgrAdicionarProgramacaoResult>());
  op("sgrCancelaProgramacao",
     {{"CNPJUnidade", texto}, {"IdUnidade", inteiro}, {"cdProgramacao", texto}, {"cdMotivoCancelaProg", texto},
      {"dsDetalhamentoCancela", texto}, {"dsEmail", texto}},
     Objeto<sgrCancelaProgramacaoResult2>());
  op("sgrEditarProgramacao", {{"CNPJUnidade", texto}, {"IdUnidade", inteiro}, {"programacao", programacao_}},
     Objeto<sgrEditarProgramacaoResult>());
  op("sgrRetornaReservasCliente",
     {{"CNPJUnidade", texto}, {"IdUnidade", inteiro}, {"dtInicial", data}, {"dtFinal", data}},
     Objeto<sgrRetornaReservasClienteResult2>());
  op("Autenticar", {}, retorno);
  op("ImportarViagem", {{"Viagem", Objeto<Viagem>()}}, retorno);
  op("ImportarVendedor", {{"Vendedor", Objeto<Pessoa>()}}, retorno);
  op("ImportarGerente", {{"Gerente", Objeto<Pessoa>()}}, retorno);
  op("ImportarSupervisor", {{"Supervisor", Objeto<Pessoa>()}}, retorno);
  op("ImportarPromotor", {{"Promotor", Objeto<Pessoa>()}}, retorno);
  op("ImportarMotorista", {{"Motorista", Objeto<Motorista>()}}, retorno);
  op("GravarLog", {{"Texto", texto}, {"Arquivo", texto}}, nullptr);
  op("ImportarCliente", {{"Cliente", Objeto<Cliente>()}}, retorno);
  op("ImportarTransportadora", {{"Transportadora", Objeto<Transportadora>()}}, retorno);
  op("ImportarProduto", {{"Produto", Objeto<Produto>()}}, retorno);
  // Array results pass TypeOf of the array type itself, without the std::unique_ptr that Objeto
  // adds, so Chama needs a variable of the array type for them.
  op("RetornarViagemDevolucao",
     {{"CNPJEmissor", texto}, {"viagemFechadas", logico}, {"viagensCanceladas", logico}, {"periodoHoras", inteiro}},
     &TypeOf<ArrayOfRetornoDevolucao2>());
  // Cnpj stands between Identificador and Anomalia here, while CancelarViagemPlanejada has no
  // Cnpj; a list copied from one to the other shifts the last argument.
  op("CancelarViagem", {{"IdViagem", inteiro}, {"Identificador", texto}, {"Cnpj", texto}, {"Anomalia", texto}},
     retorno);
  op("ConsultaIndicadores",
     {{"IdUnidade", inteiro}, {"TipoRetorno", texto}, {"CNPJTransportadora", texto}, {"InicioPeriodo", data},
      {"FimPeriodo", data}},
     &TypeOf<ArrayOfIndicadores>());
  op("ImportarRoteiroViagem", {{"Roteiro", Objeto<RoteiroViagem>()}}, retorno);
  op("RetornarAnomalias",
     {{"CNPJEmissor", texto}, {"viagemFechadas", logico}, {"viagensCanceladas", logico}, {"periodoHoras", inteiro}},
     &TypeOf<ArrayOfAnomalia2>());
  op("RetornarNFsEntregues", {{"CNPJEmissor", texto}, {"viagemFechadas", logico}, {"periodoHoras", inteiro}},
     &TypeOf<ArrayOfNotaEntregue2>());
  op("RetornarStatusVeiculo", {{"Placa", texto}}, Objeto<StatusVeiculo2>());
  op("ConsultarPlacaDisponivel", {{"Placa", texto}}, Objeto<StatusVeiculo2>());
  op("ImportarViagemFaturada", {{"Viagem", Objeto<Viagem>()}}, retorno);
  op("ImportarViagemPlanejada", {{"ViagemPlanejada", Objeto<ViagemPlanejada>()}}, retorno);
  op("CancelarViagemPlanejada", {{"IdViagem", inteiro}, {"Identificador", texto},
                                 {"Anomalia", texto}},
     retorno);
  return d;
}

// The plain-HTTP variants: eleven operations, every argument a text, the
// results the element classes and the arrays without the number.
InterfaceDecl MontaHttp(const char* nome, const char* guid) {
  const TypeDesc* texto = &TypeOf<std::string>();
  const TypeDesc* retorno = Objeto<Retorno>();
  const TypeDesc* status = Objeto<StatusVeiculo>();
  InterfaceDecl d{nome, guid, {}};
  auto op = [&](const char* operacao, std::vector<const char*> argumentos, const TypeDesc* resultado) {
    // The credentials lead here too, so CancelarViagemPlanejada declares five texts; IdViagem is
    // one of them, though MontaSoap types it as a number.
    std::vector<ParamDecl> ps{{"Login", texto}, {"Senha", texto}};
    for (const char* a : argumentos) ps.push_back({a, texto});
    d.methods.push_back(MethodDecl{operacao, std::move(ps), resultado});
  };
  op("sgrCancelaProgramacao",
     {"CNPJUnidade", "IdUnidade", "cdProgramacao", "cdMotivoCancelaProg", "dsDetalhamentoCancela", "dsEmail"},
     Objeto<sgrCancelaProgramacaoResult>());
  op("sgrRetornaReservasCliente", {"CNPJUnidade", "IdUnidade", "dtInicial", "dtFinal"},
     Objeto<sgrRetornaReservasClienteResult>());
  op("Autenticar", {}, retorno);
  op("GravarLog", {"Texto", "Arquivo"}, nullptr);
  op("RetornarViagemDevolucao", {"CNPJEmissor", "viagemFechadas", "viagensCanceladas", "periodoHoras"},
     &TypeOf<ArrayOfRetornoDevolucao>());
  op("CancelarViagem", {"IdViagem", "Identificador", "Cnpj", "Anomalia"}, retorno);
  op("RetornarAnomalias", {"CNPJEmissor", "viagemFechadas", "viagensCanceladas", "periodoHoras"},
     &TypeOf<ArrayOfAnomalia>());
  op("RetornarNFsEntregues", {"CNPJEmissor", "viagemFechadas", "periodoHoras"}, &TypeOf<ArrayOfNotaEntregue>());
  op("RetornarStatusVeiculo", {"Placa"}, status);
  op("ConsultarPlacaDisponivel", {"Placa"}, status);
  op("CancelarViagemPlanejada", {"IdViagem", "Identificador", "Anomalia"}, retorno);
  return d;
}

// Holds the one THTTPRIO through which both the typed methods and Chama go. The declaration it is
// bound to is a function static, so it does not die with a client.
class Cliente_ : public SiviraFullWebServiceSoap {
public:
  Cliente_(const std::string& endereco, std::shared_ptr<soap::HttpTransport> transporte)
      : rio_(SiviraFullWebServiceSoapDecl(), endereco, std::move(transporte)) {}
  std::unique_ptr<Retorno2> ImportarViagem(const std::string& Login, const std::string& Senha,
                                           const Viagem* viagem) override {
    // The holder starts null and its address goes out as the result, in the type that
    // Objeto<Retorno2>() declares for this operation; if Invoke fills in nothing, the caller gets
    // null.
    std::unique_ptr<Retorno2> r;
    rio_.Invoke("ImportarViagem", {soap::In(Login), soap::In(Senha), soap::InObject(viagem)}, &r);
    return r;
  }
  std::unique_ptr<Retorno2> CancelarViagem(const std::string& Login, const std::string& Senha, int32_t IdViagem,
                                           const std::string& Identificador, const std::string& Cnpj,
                                           const std::string& Anomalia) override {
    std::unique_ptr<Retorno2> r;
    // The order is that of the declaration. Identificador, Cnpj and Anomalia are all texts, so a
    // swap among them would still compile.
    rio_.Invoke("CancelarViagem",
                {soap::In(Login), soap::In(Senha), soap::In(IdViagem), soap::In(Identificador), soap::In(Cnpj),
                 soap::In(Anomalia)},
                &r);
    return r;
  }
  void Chama(const std::string& operacao, const std::vector<soap::CallArg>& argumentos, void* resultado) override {
    // The result pointer is untyped, so the caller must match the declaration by hand:
    // RetornarStatusVeiculo, for example, needs the address of a std::unique_ptr<StatusVeiculo2>.
    rio_.Invoke(operacao, argumentos, resultado);
  }

private:
  soap::THTTPRIO rio_;
};

}  // namespace

const InterfaceDecl& SiviraFullWebServiceSoapDecl() {
  // Built at the first call, and once even if several threads arrive together. Callers may keep
  // the reference, since the object stays until the program exits.
  static const InterfaceDecl decl = MontaSoap();
  return decl;
}
const InterfaceDecl& SiviraFullWebServiceHttpGetDecl() {
  static const InterfaceDecl decl =
      MontaHttp("SiviraFullWebServiceHttpGet", "{7E2B4A19-0C63-4D85-B1F7-9A3E6C2D8054}");
  return decl;
}
const InterfaceDecl& SiviraFullWebServiceHttpPostDecl() {
  static const InterfaceDecl decl =
      MontaHttp("SiviraFullWebServiceHttpPost", "{A94F0D37-6E12-4B58-8C3A-1F7D5B9E2C06}");
  return decl;
}

std::string NamespaceSiviraFullWebService() { return core::Setting("NF_RAVEX_NAMESPACE", "ravex_namespace"); }
std::string EnderecoPadraoSiviraFullWebService() { return core::Setting("NF_RAVEX_ENDERECO", "ravex_endereco"); }

std::unique_ptr<SiviraFullWebServiceSoap> GetSiviraFullWebServiceSoap(bool useWSDL, const std::string& endereco,
                                                                       std::shared_ptr<soap::HttpTransport> transport) {
  // Refused before the registration, so a rejected request leaves the registry as it was.
  if (useWSDL)
    throw core::ENotAvailable("O modo de descrição do serviço (WSDL) do SiviraFullWebService não está disponível.");
  RegistraSiviraFullWebService();
  return std::make_unique<Cliente_>(endereco.empty() ? EnderecoPadraoSiviraFullWebService() : endereco,
                                    std::move(transport));
}

void RegistraSiviraFullWebService() {
  auto& inv = soap::InvRegistry();
  const InterfaceDecl& soap_ = SiviraFullWebServiceSoapDecl();
  // The SOAP interface stands for the whole set: once its name is found, neither the HTTP variants
  // nor the data classes are registered again. The check has to stay ahead of the first
  // RegisterInterface.
  if (inv.Find(soap_.name)) return;
  // Read at the first registration; later calls return above, so a setting changed afterwards does
  // not reach the registry.
  const std::string ns = NamespaceSiviraFullWebService();
  inv.RegisterInterface(soap_, ns, "utf-8", "", "");
  // A slash joins the namespace and the operation name: with namespace "urn:x", ImportarViagem
  // gets the action "urn:x/ImportarViagem". A setting that already ends in a slash would give two.
  inv.RegisterDefaultSOAPAction(soap_, ns + "/%operationName%");
  inv.RegisterInvokeOptions(soap_, soap::ioDocument);
  // The HTTP variants share the namespace and encoding of the SOAP interface, but document style
  // is set for that one alone.
  for (const InterfaceDecl* http : {&SiviraFullWebServiceHttpGetDecl(), &SiviraFullWebServiceHttpPostDecl()}) {
    inv.RegisterInterface(*http, ns, "utf-8", "", "");
    inv.RegisterDefaultSOAPAction(*http, "");
  }
  RegisterSiviraFullWebServiceTypes(ns);
}

}  // namespace nf::integracoes::ravex
