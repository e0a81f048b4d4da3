// The CT-e service's interface against a local WCF-shaped peer: every
// operation called with a value in each parameter and again with every text,
// object and array left empty, each request read back element by element,
// each answer read into its envelope class; the document-type enumeration,
// the access keys, the uploaded file and the unregistered decimals as they
// travel; the token kept out of every error text; the registration in the
// services' order.
//
// The operations table below is written from the service's own table of
// operations (slot, names, namespaces, flags, item names, result classes),
// not from the description the client is generated from.
#include <gtest/gtest.h>

#include <functional>

#include "testkit/Raised.h"
#include "tms/cte/ICTe.h"
#include "tms/cte/ICTeTypes.h"
#include "tms/tests/ServiceCallTestSupport.h"

namespace nf::tms::cte::test {

using namespace soap;
using namespace tms::test;
using testkit::SoapElement;
using testkit::SoapRequest;
using testkit::WcfSoapPeer;

namespace {

// The settlement test compares every parameter element of QuitarTituloCTe with this namespace, and
// in AnularCTe the decimal's element, because unregistered parameters state no namespace of their
// own.
const std::string kService = kWcfServiceNs;
// These are contract names without their prefix; where a test needs a full namespace it goes
// through DataContractNs first, so the bare name is never compared with what travelled.
const char kEnumeradores[] = "Durudoz.ObjetosDeValor.Embarcador.Enumeradores";
// The record CTe exists both here and in kWebServiceCTe with the same element names. An answer in
// this namespace is read into CTe3, one in the other into CTe4, so swapping the two constants in a
// payload changes the class that is expected.
const char kEmbarcadorCTe[] = "Durudoz.ObjetosDeValor.Embarcador.CTe";
const char kWebServiceCTe[] = "Durudoz.ObjetosDeValor.WebService.CTe";

using P = Param<NumbersUnregistered>;

// EnumOf and the enumeration test both take this one array, so a name added, dropped or moved here
// changes what the two of them expect. The enumeration test's callback casts a plain int to
// TipoDocumentoRetorno, which ties the names to the numeric values.
const char* const kDocumentTypes[] = {"Nenhum", "PDF", "XML", "Todos"};

// The text pieces hold accented letters as well as &, < and >, so a value comes back equal only if
// both the character encoding and the XML escaping worked on the way. The initializer is
// positional: a new field in ArgStyle shifts the ones after it.
const ArgStyle kStyle{"cte ", " emissão & <x>", " ção", false, true, "cteProc", "1234567800019557001000001234"};

// The arguments of one call, with the document type of this service.
class Args : public CallArgs {
public:
  // The style is fixed here, so the call lambdas in the table see one kind of argument builder and
  // differ only by slot and by whether the values are left empty.
  Args(int slot, bool empty) : CallArgs(slot, empty, kStyle) {}

  // The qualification is required: this plain member hides the base template of the same name, and
  // an unqualified Stream<StreamBody> would not find it.
  const StreamBody& Stream(int i) { return CallArgs::Stream<StreamBody>(i); }

  // The index is the parameter's position in the operation, as for the other getters, not a value
  // of the enumeration.
  TipoDocumentoRetorno Enum(int i) { return EnumOf<TipoDocumentoRetorno>(i, kDocumentTypes); }
  // Hides the base template so that CamposCCe2 can be built by hand; every other class goes on to
  // CallArgs. The result is a borrowed pointer, null when a CamposCCe2 is asked for with empty
  // arguments.
  template <class C>
  const C* Obj(int i) {
    // The test has to be made at compile time: the branch calls SetCampoCCe, which the classes of
    // the other operations need not have, and a plain if would have to compile it for each of
    // them.
    if constexpr (std::is_same_v<C, CamposCCe2>) {
      // A null object stands for the nil element. Returning here also leaves sent_ without a field
      // for this parameter, since nothing was filled.
      if (empty_) return nullptr;
      // Its one member is a list of fields: one field, filled.
      auto o = std::make_unique<C>();
      // Fill has to run before the field is moved into the list below, because after the move
      // campo is null and could not be dereferenced.
      auto campo = std::make_unique<CampoCCe2>();
      sent_[i] = Fill(*campo, i);
      // Fill records the path as seen from the single field, but the field sits two levels deeper
      // in the request: the list member CampoCCe and, inside it, the item CampoCCe. A recorded
      // path of {X} becomes {CampoCCe, CampoCCe, X}; without the prefix the value would be looked
      // for directly under the parameter.
      sent_[i].path.insert(sent_[i].path.begin(), {"CampoCCe", "CampoCCe"});
      ArrayOfCampoCCe campos;
      // The list owns its items, so the field is moved in; from here on only the list reaches it.
      campos.push_back(std::move(campo));
      o->SetCampoCCe(std::move(campos));
      // Ownership goes to Keep and the lambda gets only a pointer, so the object is not destroyed
      // when this function returns and can still be read while the request is written.
      return Keep(std::move(o));
    } else {
      // The base has to be named: an unqualified Obj<C>(i) would pick this same function and
      // recurse without end.
      return CallArgs::Obj<C>(i);
    }
  }
};

using Row = ServiceRow<ICTe, Args, P>;

// Parameters that many operations take, as the table gives them.
const P kProtocolo{"protocolo", P::Obj, "Durudoz.ObjetosDeValor.WebService.Carga", efNillable, ""};
// The columns are name, kind, namespace, flags and item name. With efNone the parameter is not
// nillable, unlike the texts and objects, so it is sent with a value even in the call with
// empties. Slots 0 to 8, 13, 20 and 21 use it, which makes the twelve operations that the
// enumeration test counts.
const P kTipoDocumento{"tipoDocumentoRetorno", P::Enum, kEnumeradores, efNone, ""};
// Integers have no namespace and no flags in this table: they are neither registered with a type
// description nor nillable, as the settlement test confirms for codigoTitulo.
const P kInicio{"inicio", P::Int, "", efNone, ""};
const P kLimite{"limite", P::Int, "", efNone, ""};
// The spelling matters, since the parameter name is also the element name in the request. Slot 3
// takes protocoloIntegracaoCarga and slot 32 protocoloCarga, which are separate names and not
// variants of this one.
const P kProtocoloCTe{"protocoloCTe", P::Int, "", efNone, ""};

// The service's operations, in slot order (the table numbers them from 1).
const std::vector<Row>& Operations() {
  // Each row gives slot, operation, result class, parameters and the call itself. The number in
  // a.Int(3) or a.Text(2) is the position in that row's own parameter list: in BuscarCTes inicio
  // is 2, but in BuscarCTesTk the token takes position 2 and moves inicio to 3 and limite to 4.
  // Slots run from 0 to 41 without a gap, so a new operation also changes the three counts of 42
  // in the tests below. The vector is built on the first call and shared afterwards.
  static const std::vector<Row> rows{
    {0, "BuscarAverbacaoCTes", "RetornoOfPaginacaoOfCTeAverbacaopIzbOyUQ51p1vPsU2",
     {kProtocolo, kTipoDocumento, kInicio, kLimite},
     [](ICTe& c, Args& a) -> Result { return c.BuscarAverbacaoCTes(a.Obj<Protocolos2>(0), a.Enum(1), a.Int(2), a.Int(3)); }},
    {1, "BuscarCTes", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2",
     {kProtocolo, kTipoDocumento, kInicio, kLimite},
     [](ICTe& c, Args& a) -> Result { return c.BuscarCTes(a.Obj<Protocolos2>(0), a.Enum(1), a.Int(2), a.Int(3)); }},
    {2, "BuscarCTesTk", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2",
     {kProtocolo, kTipoDocumento,
      {"token", P::Text, "", efNillable, ""},
      kInicio, kLimite},
     [](ICTe& c, Args& a) -> Result { return c.BuscarCTesTk(a.Obj<Protocolos2>(0), a.Enum(1), a.Text(2), a.Int(3), a.Int(4)); }},
    {3, "BuscarCTesPorCarga", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2",
     {{"protocoloIntegracaoCarga", P::Int, "", efNone, ""},
      kTipoDocumento, kInicio, kLimite},
     [](ICTe& c, Args& a) -> Result { return c.BuscarCTesPorCarga(a.Int(0), a.Enum(1), a.Int(2), a.Int(3)); }},
    {4, "BuscarCTesPorOcorrencia", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2",
     {{"protocoloIntegracaoOcorrencia", P::Int, "", efNone, ""},
      kTipoDocumento, kInicio, kLimite},
     [](ICTe& c, Args& a) -> Result { return c.BuscarCTesPorOcorrencia(a.Int(0), a.Enum(1), a.Int(2), a.Int(3)); }},
    {5, "BuscarCTesPorBoleto", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2",
     {{"nossoNumeroBoleto", P::Text, "", efNillable, ""},
      {"numeroBanco", P::Text, "", efNillable, ""},
      kTipoDocumento, kInicio, kLimite},
     [](ICTe& c, Args& a) -> Result { return c.BuscarCTesPorBoleto(a.Text(0), a.Text(1), a.Enum(2), a.Int(3), a.Int(4)); }},
    {6, "BuscarCTesPorPeriodo", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2",
     {{"dataInicial", P::Text, "", efNillable, ""},
      {"dataFinal", P::Text, "", efNillable, ""},
      kTipoDocumento, kInicio, kLimite,
      {"codigoTipoOperacao", P::Text, "", efNillable, ""},
      {"situacao", P::Text, "", efNillable, ""}},
     [](ICTe& c, Args& a) -> Result { return c.BuscarCTesPorPeriodo(a.Text(0), a.Text(1), a.Enum(2), a.Int(3), a.Int(4), a.Text(5), a.Text(6)); }},
    {7, "BuscarCTesPorPeriodoTk", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2",
     {{"dataInicial", P::Text, "", efNillable, ""},
      {"dataFinal", P::Text, "", efNillable, ""},
      kTipoDocumento, kInicio, kLimite,
      {"codigoTipoOperacao", P::Text, "", efNillable, ""},
      {"situacao", P::Text, "", efNillable, ""},
      {"token", P::Text, "", efNillable, ""}},
     [](ICTe& c, Args& a) -> Result { return c.BuscarCTesPorPeriodoTk(a.Text(0), a.Text(1), a.Enum(2), a.Int(3), a.Int(4), a.Text(5), a.Text(6), a.Text(7)); }},
    {8, "BuscarCTesComplementaresAguardandoIntegracao", "RetornoOfPaginacaoOfCTeComplementarpIzbOyUQ51p1vPsU2",
     {kTipoDocumento,
      {"codificarUTF8", P::Text, "", efNillable, ""},
      kInicio, kLimite},
     [](ICTe& c, Args& a) -> Result { return c.BuscarCTesComplementaresAguardandoIntegracao(a.Enum(0), a.Text(1), a.Int(2), a.Int(3)); }},
    {9, "ConfirmarIntegracaoCTeComplementar", "RetornoOfboolean2",
     {kProtocoloCTe},
     [](ICTe& c, Args& a) -> Result { return c.ConfirmarIntegracaoCTeComplementar(a.Int(0)); }},
    {10, "GerarCCe", "RetornoOfboolean2",
     {{"camposCCe", P::Obj, "Durudoz.ObjetosDeValor.WebService.CTe", efNillable, ""},
      kProtocoloCTe},
     [](ICTe& c, Args& a) -> Result { return c.GerarCCe(a.Obj<CamposCCe2>(0), a.Int(1)); }},
    {11, "EnviarCCe", "RetornoOfboolean2",
     {{"cce", P::Obj, "Durudoz.ObjetosDeValor.WebService.CTe", efNillable, ""}},
     [](ICTe& c, Args& a) -> Result { return c.EnviarCCe(a.Obj<CCe2>(0)); }},
    {12, "ConfirmarRecebimentoCancelamentoCTeComplementar", "RetornoOfboolean2",
     {kProtocoloCTe},
     [](ICTe& c, Args& a) -> Result { return c.ConfirmarRecebimentoCancelamentoCTeComplementar(a.Int(0)); }},
    {13, "BuscarCTePorProtocolo", "RetornoOfCTepIzbOyUQ2",
     {kProtocoloCTe, kTipoDocumento},
     [](ICTe& c, Args& a) -> Result { return c.BuscarCTePorProtocolo(a.Int(0), a.Enum(1)); }},
    {14, "InformarPrevisaoPagamentoCTe", "RetornoOfboolean2",
     {kProtocoloCTe,
      {"dataPrevisaoPagamento", P::Text, "", efNillable, ""},
      {"observacao", P::Text, "", efNillable, ""}},
     [](ICTe& c, Args& a) -> Result { return c.InformarPrevisaoPagamentoCTe(a.Int(0), a.Text(1), a.Text(2)); }},
    {15, "ConfirmarPagamentoCTe", "RetornoOfboolean2",
     {kProtocoloCTe,
      {"dataPagamento", P::Text, "", efNillable, ""},
      {"observacao", P::Text, "", efNillable, ""}},
     [](ICTe& c, Args& a) -> Result { return c.ConfirmarPagamentoCTe(a.Int(0), a.Text(1), a.Text(2)); }},
    {16, "BuscarProtocoloCTesCanceladosAguardandoConfirmacaoConsulta", "RetornoOfPaginacaoOfint51p1vPsU2",
     {kInicio, kLimite},
     [](ICTe& c, Args& a) -> Result { return c.BuscarProtocoloCTesCanceladosAguardandoConfirmacaoConsulta(a.Int(0), a.Int(1)); }},
    {17, "BuscarTitulosPorPeriodo", "RetornoOfPaginacaoOfTitulopIzbOyUQ51p1vPsU2",
     {kInicio, kLimite,
      {"dataInicial", P::Text, "", efNillable, ""},
      {"dataFinal", P::Text, "", efNillable, ""}},
     [](ICTe& c, Args& a) -> Result { return c.BuscarTitulosPorPeriodo(a.Int(0), a.Int(1), a.Text(2), a.Text(3)); }},
    {18, "BuscarCTeCanceladoPorProtocolo", "RetornoOfCTepIzbOyUQ2",
     {kProtocoloCTe,
      {"statusCTe", P::Text, "", efNillable, ""}},
     [](ICTe& c, Args& a) -> Result { return c.BuscarCTeCanceladoPorProtocolo(a.Int(0), a.Text(1)); }},
    {19, "ConfirmarConsultaCTeCancelado", "RetornoOfboolean2",
     {kProtocoloCTe},
     [](ICTe& c, Args& a) -> Result { return c.ConfirmarConsultaCTeCancelado(a.Int(0)); }},
    {20, "BuscarOutrosDocsPorPeriodo", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2",
     {{"dataInicial", P::Text, "", efNillable, ""},
      {"dataFinal", P::Text, "", efNillable, ""},
      kTipoDocumento, kInicio, kLimite},
     [](ICTe& c, Args& a) -> Result { return c.BuscarOutrosDocsPorPeriodo(a.Text(0), a.Text(1), a.Enum(2), a.Int(3), a.Int(4)); }},
    {21, "BuscarFaturaCTes", "RetornoOfPaginacaoOfCTeFaturapIzbOyUQ51p1vPsU2",
     {kProtocolo, kTipoDocumento, kInicio, kLimite},
     [](ICTe& c, Args& a) -> Result { return c.BuscarFaturaCTes(a.Obj<Protocolos2>(0), a.Enum(1), a.Int(2), a.Int(3)); }},
    {22, "QuitarTituloCTe", "RetornoOfboolean2",
     {{"codigoTitulo", P::Int, "", efNone, ""},
      {"dataPagamento", P::Text, "", efNillable, ""},
      {"observacao", P::Text, "", efNillable, ""},
      {"valorAcrescimo", P::Dec, "", efNone, ""},
      {"valorDesconto", P::Dec, "", efNone, ""}},
     [](ICTe& c, Args& a) -> Result { return c.QuitarTituloCTe(a.Int(0), a.Text(1), a.Text(2), a.Dec(3), a.Dec(4)); }},
    {23, "BuscarFaturasCTePorProtocolo", "RetornoOfFaturasCTepIzbOyUQ2",
     {kProtocoloCTe},
     [](ICTe& c, Args& a) -> Result { return c.BuscarFaturasCTePorProtocolo(a.Int(0)); }},
    {24, "BuscarNotaFiscal", "RetornoOfDocumentosCTepIzbOyUQ2",
     {{"chaveNFe", P::Text, "", efNillable, ""}},
     [](ICTe& c, Args& a) -> Result { return c.BuscarNotaFiscal(a.Text(0)); }},
    {25, "BuscarCTesFaturadosPendenteDeIntegracao", "RetornoOfPaginacaoOfint51p1vPsU2",
     {kInicio, kLimite},
     [](ICTe& c, Args& a) -> Result { return c.BuscarCTesFaturadosPendenteDeIntegracao(a.Int(0), a.Int(1)); }},
    {26, "ConfirmarIntegracaoCTeFaturado", "RetornoOfboolean2",
     {kProtocoloCTe},
     [](ICTe& c, Args& a) -> Result { return c.ConfirmarIntegracaoCTeFaturado(a.Int(0)); }},
    {27, "VerificarSituacaoCTe", "RetornoOfArrayOfSituacaoCTepIzbOyUQ2",
     {{"chavesCTe", P::Arr, "@arrays", efNillable, "string"}},
     [](ICTe& c, Args& a) -> Result { return c.VerificarSituacaoCTe(a.Arr<ArrayOfstring>(0)); }},
    {28, "EnviarArquivoXMLCTe", "RetornoOfstring2",
     {{"arquivo", P::Stream, "@message", efNone, ""}},
     [](ICTe& c, Args& a) -> Result { return c.EnviarArquivoXMLCTe(a.Stream(0)); }},
    {29, "AnularCTe", "RetornoOfboolean2",
     {kProtocoloCTe,
      {"dataEventoDesacordo", P::Text, "", efNillable, ""},
      {"valorCTeSustituicao", P::Dec, "", efNone, ""},
      {"cnpjTomador", P::Text, "", efNillable, ""},
      {"observacaoCTeAnulacao", P::Text, "", efNillable, ""},
      {"observacaoCTeSustituicao", P::Text, "", efNillable, ""}},
     [](ICTe& c, Args& a) -> Result { return c.AnularCTe(a.Int(0), a.Text(1), a.Dec(2), a.Text(3), a.Text(4), a.Text(5)); }},
    {30, "IntegrarDadosCTesAnteriores", "RetornoOfboolean2",
     {kProtocolo,
      {"Ctes", P::Arr, "Durudoz.ObjetosDeValor.Embarcador.CTe", efNillable, "CTe"}},
     [](ICTe& c, Args& a) -> Result { return c.IntegrarDadosCTesAnteriores(a.Obj<Protocolos2>(0), a.Arr<ArrayOfCTe2>(1)); }},
    {31, "IntegrarCTesAnteriores", "RetornoOfboolean2",
     {kProtocolo,
      {"TokensXMLCtes", P::Arr, "Durudoz.ObjetosDeValor.Embarcador.CTe", efNillable, "TokenCte"}},
     [](ICTe& c, Args& a) -> Result { return c.IntegrarCTesAnteriores(a.Obj<Protocolos2>(0), a.Arr<ArrayOfTokenCte>(1)); }},
    {32, "ReemitirCTesRejeitados", "RetornoOfboolean2",
     {{"protocoloCarga", P::Int, "", efNone, ""}},
     [](ICTe& c, Args& a) -> Result { return c.ReemitirCTesRejeitados(a.Int(0)); }},
    {33, "RetornarIntegracaoPagamento", "RetornoOfboolean2",
     {{"retornoIntegracaoPagamento", P::Obj, "Durudoz.ObjetosDeValor.Embarcador.Escrituracao", efNillable, ""}},
     [](ICTe& c, Args& a) -> Result { return c.RetornarIntegracaoPagamento(a.Obj<RetornoIntegracaoPagamento2>(0)); }},
    {34, "BuscarCTePorChave", "RetornoOfCTe_S2VakUsz2",
     {{"chaveCTe", P::Text, "", efNillable, ""}},
     [](ICTe& c, Args& a) -> Result { return c.BuscarCTePorChave(a.Text(0)); }},
    {35, "EnviarCTeAnterior", "RetornoOfboolean2",
     {{"cte", P::Obj, "Durudoz.ObjetosDeValor.Embarcador.CTe", efNillable, ""},
      {"numeroCarga", P::Text, "", efNillable, ""},
      {"numeroBooking", P::Text, "", efNillable, ""},
      {"numeroOS", P::Text, "", efNillable, ""}},
     [](ICTe& c, Args& a) -> Result { return c.EnviarCTeAnterior(a.Obj<CTe3>(0), a.Text(1), a.Text(2), a.Text(3)); }},
    {36, "EnviarDadosAverbacao", "RetornoOfboolean2",
     {{"dadosAverbacao", P::Obj, "Durudoz.ObjetosDeValor.Embarcador.CTe", efNillable, ""},
      {"numeroCarga", P::Text, "", efNillable, ""},
      {"numeroBooking", P::Text, "", efNillable, ""},
      {"numeroOS", P::Text, "", efNillable, ""}},
     [](ICTe& c, Args& a) -> Result { return c.EnviarDadosAverbacao(a.Obj<DadosAverbacao2>(0), a.Text(1), a.Text(2), a.Text(3)); }},
    {37, "BuscarDadosAverbacao", "RetornoOfArrayOfDadosAverbacao_S2VakUsz2",
     {{"chaveCTe", P::Text, "", efNillable, ""}},
     [](ICTe& c, Args& a) -> Result { return c.BuscarDadosAverbacao(a.Text(0)); }},
    {38, "SalvarDadosDoMercante", "RetornoOfboolean2",
     {{"dadosDoMercante", P::Obj, "Durudoz.ObjetosDeValor.WebService.CTe", efNillable, ""}},
     [](ICTe& c, Args& a) -> Result { return c.SalvarDadosDoMercante(a.Obj<DadosDoMercante2>(0)); }},
    {39, "IntegrarDadosCTeAnteriores", "RetornoOfboolean2",
     {{"dadosCtes", P::Obj, "Durudoz.ObjetosDeValor.WebService.CTe", efNillable, ""}},
     [](ICTe& c, Args& a) -> Result { return c.IntegrarDadosCTeAnteriores(a.Obj<DadosCTes2>(0)); }},
    {40, "RealizarAnulacaoGerencial", "RetornoOfboolean2",
     {{"requestAnulacao", P::Obj, "Durudoz.ObjetosDeValor.WebService.CTe", efNillable, ""}},
     [](ICTe& c, Args& a) -> Result { return c.RealizarAnulacaoGerencial(a.Obj<RequestAnulacaoGerencial2>(0)); }},
    {41, "EnviarCTe", "RetornoOfboolean2",
     {{"cte", P::Obj, "Durudoz.ObjetosDeValor.Embarcador.CTe", efNillable, ""},
      {"protocoloCarga", P::Int, "", efNone, ""}},
     [](ICTe& c, Args& a) -> Result { return c.EnviarCTe(a.Obj<CTe3>(0), a.Int(1)); }},
  };
  return rows;
}

using Payload = PagedPayload;

// The key has 44 digits, more than a 64-bit integer can hold, so it can only travel and be
// compared as text. The same constant goes into the answers and into the expected values, which
// keeps the two in step.
const char kChave[] = "35261212345678000195570010000012341000012345";

// Supplies the body of the answer for each result class and what must be read out of it. A row is
// tied to operations only by the result class name, so one row serves all the operations that
// return RetornoOfboolean2, and a result class new to Operations needs a row here too.
const std::vector<Payload>& Payloads() {
  // The element is written with prefix b, so it takes whichever namespace the surrounding payload
  // binds to b. That lets the same text serve records of different contracts.
  const std::string chave = std::string("<b:Chave>") + kChave + "</b:Chave>";
  // After class and body come two groups of three: class, member and value for Objeto, then the
  // same for its first item. A simple Objeto fills only the value, an array only the second group,
  // and a page uses the first group for its total. Bodies are XML while expectations are plain
  // text: "recibo &lt;1&gt; ção" must be read as "recibo <1> ção". Page totals run from 1 to 6, so
  // an answer taken from the wrong page row shows up.
  static const std::vector<Payload> rows{
      {"RetornoOfboolean2", "<a:Objeto>true</a:Objeto>", "", "", "true", "", "", ""},
      {"RetornoOfstring2", "<a:Objeto>recibo &lt;1&gt; ção</a:Objeto>", "", "", "recibo <1> ção", "", "", ""},
      {"RetornoOfCTepIzbOyUQ2", "<a:Objeto" + In(kWebServiceCTe) + ">" + chave + "</a:Objeto>", "CTe4", "Chave",
       kChave, "", "", ""},
      {"RetornoOfCTe_S2VakUsz2", "<a:Objeto" + In(kEmbarcadorCTe) + ">" + chave + "</a:Objeto>", "CTe3", "Chave",
       kChave, "", "", ""},
      {"RetornoOfDocumentosCTepIzbOyUQ2",
       "<a:Objeto" + In(kWebServiceCTe) + "><b:ChaveNFe>3526</b:ChaveNFe></a:Objeto>", "DocumentosCTe2", "ChaveNFe",
       "3526", "", "", ""},
      {"RetornoOfFaturasCTepIzbOyUQ2", "<a:Objeto" + In(kWebServiceCTe) + ">" + chave + "</a:Objeto>", "FaturasCTe2",
       "Chave", kChave, "", "", ""},
      {"RetornoOfArrayOfSituacaoCTepIzbOyUQ2",
       "<a:Objeto" + In(kWebServiceCTe) +
           "><b:SituacaoCTe><b:SituacaoDocumento>Inconsistente</b:SituacaoDocumento></b:SituacaoCTe></a:Objeto>",
       "", "", "", "SituacaoCTe2", "SituacaoDocumento", "Inconsistente"},
      {"RetornoOfArrayOfDadosAverbacao_S2VakUsz2",
       "<a:Objeto" + In(kEmbarcadorCTe) + "><b:DadosAverbacao><b:Averbacao>AV-1</b:Averbacao></b:DadosAverbacao>"
                                          "</a:Objeto>",
       "", "", "", "DadosAverbacao2", "Averbacao", "AV-1"},
      {"RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2", Page(DataContractNs(kWebServiceCTe), "<b:CTe>" + chave + "</b:CTe>", "1"),
       "PaginacaoOfCTepIzbOyUQ2", "NumeroTotalDeRegistro", "1", "CTe4", "Chave", kChave},
      {"RetornoOfPaginacaoOfCTeComplementarpIzbOyUQ51p1vPsU2",
       Page(DataContractNs(kWebServiceCTe),
            "<b:CTeComplementar><b:ProtocoloCTeComplementado>91</b:ProtocoloCTeComplementado></b:CTeComplementar>", "2"),
       "PaginacaoOfCTeComplementarpIzbOyUQ2", "NumeroTotalDeRegistro", "2", "CTeComplementar3",
       "ProtocoloCTeComplementado", "91"},
      {"RetornoOfPaginacaoOfCTeAverbacaopIzbOyUQ51p1vPsU2",
       Page(DataContractNs(kWebServiceCTe), "<b:CTeAverbacao><b:NumeroControle>NC-3</b:NumeroControle></b:CTeAverbacao>",
            "3"),
       "PaginacaoOfCTeAverbacaopIzbOyUQ2", "NumeroTotalDeRegistro", "3", "CTeAverbacao2", "NumeroControle", "NC-3"},
      {"RetornoOfPaginacaoOfCTeFaturapIzbOyUQ51p1vPsU2",
       Page(DataContractNs(kWebServiceCTe), "<b:CTeFatura>" + chave + "</b:CTeFatura>", "4"),
       "PaginacaoOfCTeFaturapIzbOyUQ2", "NumeroTotalDeRegistro", "4", "CTeFatura2", "Chave", kChave},
      {"RetornoOfPaginacaoOfTitulopIzbOyUQ51p1vPsU2",
       Page(DataContractNs(kWebServiceCTe), "<b:Titulo><b:StatusPagamento>Atrazada</b:StatusPagamento></b:Titulo>", "5"),
       "PaginacaoOfTitulopIzbOyUQ2", "NumeroTotalDeRegistro", "5", "Titulo2", "StatusPagamento", "Atrazada"},
      {"RetornoOfPaginacaoOfint51p1vPsU2", Page(kWcfArraysNs, "<b:int>4711</b:int>", "6"), "PaginacaoOfint2",
       "NumeroTotalDeRegistro", "6", "", "", "4711"},
  };
  return rows;
}

// A named array is needed because a string literal cannot be a template argument, while an array
// with static storage can.
const char kInterface[] = "ICTe";
// Binds the shared service test to this service: the row type, the factory GetICTe, the interface
// name, the operations table and the payloads. The tests below take client, peer, RowOf and Reply
// from it.
class CTeInterface
    : public ServiceCallTest<ServiceOf<Row, GetICTe, kInterface, Operations, PagedEnvelopes<Row, Payloads>>> {};

}  // namespace

TEST_F(CTeInterface, EveryOperationSendsEachValueInItsElementAndReadsItsEnvelope) {
  // The number is written out and not taken from the table's size, so a row lost from Operations
  // cannot pass unnoticed.
  CheckEveryOperationWithValuesThenNil(42);
}

// Runs the same rows with Args built empty. The nillable flag in each row tells which parameters
// may arrive as nil; kTipoDocumento has efNone and so belongs to those that may not.
TEST_F(CTeInterface, EmptyTextsObjectsAndArraysTravelAsNilTheDocumentTypeNever) { CheckEveryOperationWithEmpties(); }

TEST_F(CTeInterface, TheDocumentTypeTravelsQualifiedAsItsValueNameNeverNil) {
  const std::string ns = DataContractNs(kEnumeradores);
  // This operation is used because its only other parameter is an integer; the 77 is filler. The
  // callback turns the number into the enumeration, so the name that travels comes from the
  // client's own conversion and not from the array it is compared with.
  CheckEnumTravelsAsItsValueName(RowOf("BuscarCTePorProtocolo"), "tipoDocumentoRetorno", ns, kDocumentTypes,
                                 [&](int v) -> Result {
                                   return client->BuscarCTePorProtocolo(77, static_cast<TipoDocumentoRetorno>(v));
                                 });
  // Every operation that takes it registers it in that namespace, no flags.
  EXPECT_EQ(OperationsTaking("tipoDocumentoRetorno", ns).size(), 12u);
  // The type's registration states the namespace separately from the parameters that use it, so
  // both are checked; otherwise one could be changed without the other.
  EXPECT_EQ(RemClassRegistry().FindType(desc::TipoDocumentoRetorno)->ns, ns);
}

TEST_F(CTeInterface, TheSituationQuerySendsItsKeysAsStringItemsOfTheArraysNamespace) {
  const Row& row = RowOf("VerificarSituacaoCTe");
  // The answer has to be in place before the call, because the call reads it at once.
  peer.ReplyResult(row.op, Reply(row));
  // The last key is empty on purpose: it must still travel as a third item with empty text. Were
  // it dropped, the list would arrive with two items.
  ArrayOfstring chaves{kChave, "35261212345678000195570010000012351000012351", ""};
  auto r = client->VerificarSituacaoCTe(chaves);
  ASSERT_NE(r, nullptr);
  // The one situation comes from the prepared payload and has nothing to do with the three keys
  // sent; it shows that the array was read and the text "Inconsistente" turned into its
  // enumeration value.
  ASSERT_EQ(r->Objeto().size(), 1u);
  EXPECT_EQ(r->Objeto()[0]->SituacaoDocumento(), SituacaoDocumento::Inconsistente);
  const SoapRequest q = peer.Last();
  ASSERT_EQ(q.Element.Children.size(), 1u);
  const SoapElement& list = q.Element.Children[0];
  EXPECT_EQ(list.Name, "chavesCTe");
  // List and items are both in the arrays namespace, not in the service's, unlike the unregistered
  // parameters of the settlement.
  EXPECT_EQ(list.Namespace, kWcfArraysNs);
  ASSERT_EQ(list.Children.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(list.Children[i].Name, "string");
    EXPECT_EQ(list.Children[i].Namespace, kWcfArraysNs);
    EXPECT_EQ(list.Children[i].Text, chaves[i]);
  }
  // The request shows the outcome; the registry entry shows where it comes from. The info string
  // is compared whole, so spacing, quotes and the order of Namespace and ArrayItemName all count.
  const MethodEntry& m = InvRegistry().Get("ICTe").Method("VerificarSituacaoCTe");
  EXPECT_EQ(m.params[0].info, "[Namespace=\"" + std::string(kWcfArraysNs) + "\", ArrayItemName=\"string\"]");
  EXPECT_EQ(m.params[0].flags, efNillable);
}

TEST_F(CTeInterface, TheXmlUploadIsAStreamThatCarriesAnyBytesWhole) {
  // The fragment holds markup and accented letters, so re-encoding or escaping the document on its
  // way would alter it.
  const UploadDocument cte{"cteProc", "infCte", "<infQ><cUnid>01</cUnid><tpMed>PESO BRUTO ção</tpMed></infQ>",
                           2 * 1024 * 1024};
  // The expected text is the unescaped form of the RetornoOfstring2 payload, so the receipt is
  // checked along with the upload.
  CheckUploadCarriesAnyBytesWhole<StreamBody>("EnviarArquivoXMLCTe", cte, desc::StreamBody, "recibo <1> ção",
                                              [](ICTe& c, const StreamBody& s) { return c.EnviarArquivoXMLCTe(s); });
}

TEST_F(CTeInterface, TheSettlementAndTheAnnulmentSendTheirDecimalsUnregistered) {
  const Row& quitar = RowOf("QuitarTituloCTe");
  peer.ReplyResult(quitar.op, Reply(quitar));
  // Decimals are built from text and must arrive with the same digits: "0.10" keeps its trailing
  // zero, which a trip through a binary floating-point number would not preserve.
  auto acrescimo = std::make_unique<TXSDecimal>("150.75");
  auto desconto = std::make_unique<TXSDecimal>("0.10");
  // The unique_ptr variables are passed as they are, and since they cannot be copied the client
  // takes them by reference.
  ASSERT_NE(client->QuitarTituloCTe(901, "20/12/2026", "quitado", acrescimo, desconto), nullptr);
  SoapRequest q = peer.Last();
  ASSERT_EQ(q.Element.Children.size(), 5u);
  EXPECT_EQ(q.Element.Children[3].Name, "valorAcrescimo");
  EXPECT_EQ(q.Element.Children[3].Text, "150.75");
  EXPECT_EQ(q.Element.Children[4].Name, "valorDesconto");
  EXPECT_EQ(q.Element.Children[4].Text, "0.10");
  for (const SoapElement& e : q.Element.Children) EXPECT_EQ(e.Namespace, kService) << e.Name;
  const MethodEntry& m = InvRegistry().Get("ICTe").Method("QuitarTituloCTe");
  // Positions 0, 3 and 4 are codigoTitulo and the two decimals. Unregistered means that the entry
  // has no info string, while the text at position 1 does carry its nillable flag.
  for (size_t i : {0u, 3u, 4u}) {
    EXPECT_FALSE(m.params[i].registered) << m.params[i].name;
    EXPECT_EQ(m.params[i].info, "") << m.params[i].name;
  }
  EXPECT_EQ(m.params[1].flags, efNillable);

  const Row& anular = RowOf("AnularCTe");
  peer.ReplyResult(anular.op, Reply(anular));
  auto substituto = std::make_unique<TXSDecimal>("1234.56");
  ASSERT_NE(client->AnularCTe(902, "19/12/2026", substituto, "12345678000195", "desacordo", "substituição"), nullptr);
  q = peer.Last();
  std::vector<std::string> names;
  for (const SoapElement& e : q.Element.Children) names.push_back(e.Name);
  // The names are compared as an ordered list, not as a set: the service's contract is a sequence,
  // so an element in the wrong place is an error even when all six are present.
  EXPECT_EQ(names, (std::vector<std::string>{"protocoloCTe", "dataEventoDesacordo", "valorCTeSustituicao",
                                             "cnpjTomador", "observacaoCTeAnulacao", "observacaoCTeSustituicao"}));
  EXPECT_EQ(q.Element.Children[2].Text, "1234.56");
  EXPECT_EQ(q.Element.Children[2].Namespace, kService);
  EXPECT_FALSE(InvRegistry().Get("ICTe").Method("AnularCTe").params[2].registered);
  // Looks at the registered name alone, because the capitals in UTF8 have to reach the element
  // name unchanged.
  EXPECT_EQ(InvRegistry().Get("ICTe").Method("BuscarCTesComplementaresAguardandoIntegracao").params[1].name,
            "codificarUTF8");
}

// The token of the two token queries is a credential: whatever the service
// answers, no error text of the call shows it.
TEST_F(CTeInterface, TheTokenAppearsInNoErrorTextWhateverTheServiceAnswers) {
  // The token contains & and <, so it has two spellings, one raw and one escaped for XML. Each
  // answer below quotes one of them, and the checks search for both.
  const std::string token = "tk-7Gq2&Zr9<xP4";
  const std::string echoed = "tk-7Gq2&amp;Zr9&lt;xP4";  // as an XML answer quotes it
  struct Answer {
    const char* what;
    // Prepares the peer for one operation. The lambdas capture the two spellings by reference, so
    // they may only run while this test's locals are alive, as they do in the loop below.
    std::function<void(const std::string& op)> reply;
  };
  // The four answers reach the error text by different ways: two are not SOAP at all, one is a
  // fault with the token in both its reason and its detail, and one is a valid envelope whose
  // numeric CodigoMensagem cannot be converted, where a message might quote the offending text.
  const std::vector<Answer> answers{
      {"an HTML error page quoting the request",
       [&](const std::string& op) {
         peer.ReplyRaw(op, 500, "text/html", "<html><body>Requisição inválida: token=" + token + "</body></html>");
       }},
      {"a plain 400 quoting the token",
       [&](const std::string& op) { peer.ReplyRaw(op, 400, "text/plain", "token " + token + " recusado"); }},
      {"a fault naming the token",
       [&](const std::string& op) {
         peer.ReplyFault(op, "s:Client", "Token " + echoed + " expirado",
                         "<ExceptionDetail><Message>token " + echoed + "</Message></ExceptionDetail>");
       }},
      {"an envelope with the token in a number",
       [&](const std::string& op) {
         peer.ReplyResult(op, "<a:CodigoMensagem>" + echoed + "</a:CodigoMensagem><a:Status>true</a:Status>");
       }},
  };
  Protocolos2 protocolo;
  protocolo.SetprotocoloIntegracaoCarga(5);
  for (const char* op : {"BuscarCTesTk", "BuscarCTesPorPeriodoTk"}) {
    for (const Answer& a : answers) {
      SCOPED_TRACE(std::string(op) + ", " + a.what);
      a.reply(op);
      std::string text;
      try {
        // Wrapping op in a string_view compares the characters; comparing the two const char
        // pointers directly would compare addresses.
        if (std::string_view(op) == "BuscarCTesTk")
          client->BuscarCTesTk(&protocolo, TipoDocumentoRetorno::XML, token, 0, 50);
        else
          client->BuscarCTesPorPeriodoTk("01/12/2026", "20/12/2026", TipoDocumentoRetorno::PDF, 0, 50, "OP", "A", token);
        // ADD_FAILURE does not leave the function, so without an error the text stays empty and
        // the checks below still run.
        ADD_FAILURE() << "no error";
      } catch (const ERemotableException& e) {
        // All four texts of the fault are joined so that one search covers them; the bar keeps the
        // end of one and the start of the next from forming a false match.
        text = e.Message() + "|" + e.FaultCode() + "|" + e.FaultActor() + "|" + e.FaultDetail();
        // Hiding the token must not swallow the message: the rest of the fault's reason, here
        // "expirado", still has to reach the caller.
        EXPECT_NE(e.Message().find("expirado"), std::string::npos) << e.Message();
      } catch (const core::Exception& e) {
        text = e.Message();
      }
      SCOPED_TRACE(text);
      // An empty text would pass the searches below without proving anything.
      EXPECT_FALSE(text.empty());
      EXPECT_EQ(text.find(token), std::string::npos);
      EXPECT_EQ(text.find(echoed), std::string::npos);
      // This stretch of the token has no character that XML escapes, so it also finds a token that
      // was cut short or escaped in some third way.
      EXPECT_EQ(text.find("7Gq2"), std::string::npos);
      // The request itself carried it, as the service needs it.
      EXPECT_EQ(peer.Last().Element.Child("token")->Text, token);
    }
  }
}

TEST(CTeInterfaceRegistration, TheInterfaceRegistersInTheServicesOrder) {
  // A registry of its own, not the shared InvRegistry(), so the order seen is the work of this one
  // registration call.
  TInvokableClassRegistry inv;
  RegisterICTeInterface(inv);
  CheckRegistrationOrder(inv, Operations());

  const InterfaceEntry& e = inv.Get("ICTe");
  // EnviarCTe is the last row, slot 41, so its action is looked up at the far end of the
  // interface.
  CheckInterfaceEntry(e, "ICTe", "{34419398-8DEB-8BCA-3692-08ABF2F5E622}", "EnviarCTe",
                      "http://tempuri.org/ICTe/EnviarCTe", 42u, Operations());
  // Ctes holds the shipper's CT-e documents (CTe3), not the queried records.
  const MethodEntry& anteriores = e.Method("IntegrarDadosCTesAnteriores");
  // Addresses are compared, so only the very same type description passes, not another one with an
  // equal name.
  EXPECT_EQ(anteriores.decl->params[1].type, &desc::ArrayOfCTe2);
  EXPECT_EQ(&anteriores.decl->params[1].type->item().declaredClass(), &CTe3::StaticClassInfo());
  // The item element is called TokenCte while the class read from it is TokenCte2; the table's
  // item name covers the first and this check the second.
  EXPECT_EQ(&e.Method("IntegrarCTesAnteriores").decl->params[1].type->item().declaredClass(),
            &TokenCte2::StaticClassInfo());

  // The registry passed in already holds the interface from the call above, and the count expected
  // is still 42, not 84.
  CheckRegistersOnce(inv, RegisterICTeInterface, "ICTe", 42u);
  // The module holds no address: whoever calls the service gives one.
  EXPECT_EQ(testkit::Raised<ESOAPHTTPException>([] { GetICTe(""); }), "No address was given for the service ICTe");
}

}  // namespace nf::tms::cte::test
