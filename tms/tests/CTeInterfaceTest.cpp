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

#include <deque>
#include <functional>
#include <map>

#include "testkit/Raised.h"
#include "testkit/WcfSoapPeer.h"
#include "tms/Registrations.h"
#include "tms/cte/ICTe.h"
#include "tms/cte/ICTeTypes.h"
#include "tms/soap/InterfaceTable.h"
#include "tms/soap/SoapClient.h"
#include "tms/soap/SoapXml.h"

namespace nf::tms::cte::test {

using namespace soap;
using testkit::SoapElement;
using testkit::SoapRequest;
using testkit::WcfSoapPeer;

namespace {

const std::string kService = kWcfServiceNs;
const char kEnumeradores[] = "Durudoz.ObjetosDeValor.Embarcador.Enumeradores";
const char kEmbarcadorCTe[] = "Durudoz.ObjetosDeValor.Embarcador.CTe";
const char kWebServiceCTe[] = "Durudoz.ObjetosDeValor.WebService.CTe";

using Result = std::unique_ptr<TRemotable>;

// One parameter as the service's table gives it.
struct P {
  enum Kind { Int, Text, Dec, Enum, Obj, Arr, Stream };
  const char* name;
  Kind kind;
  const char* ns;  // a data-contract name, "@arrays", "@message", or "" for the interface's namespace
  uint8_t flags;
  const char* items;
  // Numbers are not registered; everything else is.
  bool Registered() const { return kind != Int && kind != Dec; }
  std::string Namespace() const {
    if (!*ns) return kService;
    if (std::string_view(ns) == "@arrays") return kWcfArraysNs;
    if (std::string_view(ns) == "@message") return kWcfMessageNs;
    return DataContractNs(ns);
  }
};

// What a call sent in one parameter.
struct Sent {
  std::string text;                // the value's text, or the field's
  std::vector<std::string> path;   // the elements down to an object's field that was set
  std::string fieldNs;             // that field's namespace
  std::vector<std::string> items;  // the texts of an array of texts
};

const char* const kDocumentTypes[] = {"Nenhum", "PDF", "XML", "Todos"};

// The arguments of one call: a value in each parameter, or (empty) every
// text, object and array left empty. The caller keeps them for the call.
class Args {
public:
  Args(int slot, bool empty) : slot_(slot), empty_(empty) {}

  int32_t Int(int i) {
    const int32_t v = empty_ ? 0 : slot_ * 100 + i + 1;
    sent_[i].text = std::to_string(v);
    return v;
  }
  const std::string& Text(int i) {
    texts_.push_back(empty_ ? "" : "cte " + std::to_string(slot_) + "/" + std::to_string(i) + " emissão & <x>");
    sent_[i].text = texts_.back();
    return texts_.back();
  }
  const std::unique_ptr<TXSDecimal>& Dec(int i) {
    decimals_.push_back(empty_ ? nullptr
                               : std::make_unique<TXSDecimal>(std::to_string(slot_) + "." + std::to_string(i) + "5"));
    if (decimals_.back()) sent_[i].text = decimals_.back()->NativeToXS();
    return decimals_.back();
  }
  // Never empty: the enumeration has no nil, so an "empty" call sends its
  // first value.
  TipoDocumentoRetorno Enum(int i) {
    const int v = empty_ ? 0 : 1 + slot_ % 3;
    sent_[i].text = kDocumentTypes[v];
    return static_cast<TipoDocumentoRetorno>(v);
  }
  const StreamBody& Stream(int i) {
    auto v = std::make_shared<StreamBody>();
    if (!empty_) {
      const std::string bytes = "<cteProc>" + std::to_string(slot_) + "</cteProc>";
      v->assign(bytes.begin(), bytes.end());
    }
    sent_[i].text = EncodeBase64(v->data(), v->size());
    arrays_.push_back(v);
    return *v;
  }
  template <class C>
  const C* Obj(int i) {
    if (empty_) return nullptr;
    auto o = std::make_unique<C>();
    if constexpr (std::is_same_v<C, CamposCCe2>) {
      // Its one member is a list of fields: one field, filled.
      auto campo = std::make_unique<CampoCCe2>();
      sent_[i] = Fill(*campo, i);
      sent_[i].path.insert(sent_[i].path.begin(), {"CampoCCe", "CampoCCe"});
      ArrayOfCampoCCe campos;
      campos.push_back(std::move(campo));
      o->SetCampoCCe(std::move(campos));
    } else {
      sent_[i] = Fill(*o, i);
    }
    const C* p = o.get();
    objects_.push_back(std::move(o));
    return p;
  }
  template <class V>
  const V& Arr(int i) {
    auto v = std::make_shared<V>();
    if (!empty_) {
      using T = typename V::value_type;
      if constexpr (std::is_same_v<T, std::string>) {
        v->push_back("3526" + std::to_string(slot_) + "1234567800019557001000001234");
        v->push_back("chave ç " + std::to_string(i));
        sent_[i].items = {(*v)[0], (*v)[1]};
      } else {
        auto o = std::make_unique<typename T::element_type>();
        sent_[i] = Fill(*o, i);
        v->push_back(std::move(o));
      }
    }
    arrays_.push_back(v);
    return *v;
  }
  const Sent& At(int i) { return sent_[i]; }

private:
  // Sets the first text or number member of o.
  Sent Fill(TRemotable& o, int i) const {
    const XSTypeEntry* e = RemClassRegistry().FindClass(o.ClassType());
    for (const PropInfo& p : o.ClassType().props) {
      const Kind k = p.type->kind;
      if (k != Kind::Text && k != Kind::Int32 && k != Kind::Decimal) continue;
      const std::string v = k == Kind::Text ? "campo " + std::to_string(slot_) + "." + std::to_string(i) + " ção"
                                            : std::to_string(slot_ * 10 + i + 1);
      p.type->fromText(p.field(o), v);
      if (p.specified) *p.specified(o) = true;
      return {v, {p.name}, e ? e->ns : "", {}};
    }
    ADD_FAILURE() << o.ClassType().name << " has no text or number member";
    return {};
  }

  int slot_;
  bool empty_;
  std::map<int, Sent> sent_;
  std::deque<std::string> texts_;
  std::deque<std::unique_ptr<TXSDecimal>> decimals_;
  std::vector<std::unique_ptr<TRemotable>> objects_;
  std::vector<std::shared_ptr<void>> arrays_;
};

struct Row {
  int slot;
  const char* op;
  const char* result;
  std::vector<P> params;
  std::function<Result(ICTe&, Args&)> call;
};

// The service's operations, in slot order (the table numbers them from 1).
const std::vector<Row>& Operations() {
  static const std::vector<Row> rows{
    {0, "BuscarAverbacaoCTes", "RetornoOfPaginacaoOfCTeAverbacaopIzbOyUQ51p1vPsU2",
     {{"protocolo", P::Obj, "Durudoz.ObjetosDeValor.WebService.Carga", efNillable, ""},
      {"tipoDocumentoRetorno", P::Enum, kEnumeradores, efNone, ""},
      {"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""}},
     [](ICTe& c, Args& a) -> Result { return c.BuscarAverbacaoCTes(a.Obj<Protocolos2>(0), a.Enum(1), a.Int(2), a.Int(3)); }},
    {1, "BuscarCTes", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2",
     {{"protocolo", P::Obj, "Durudoz.ObjetosDeValor.WebService.Carga", efNillable, ""},
      {"tipoDocumentoRetorno", P::Enum, kEnumeradores, efNone, ""},
      {"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""}},
     [](ICTe& c, Args& a) -> Result { return c.BuscarCTes(a.Obj<Protocolos2>(0), a.Enum(1), a.Int(2), a.Int(3)); }},
    {2, "BuscarCTesTk", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2",
     {{"protocolo", P::Obj, "Durudoz.ObjetosDeValor.WebService.Carga", efNillable, ""},
      {"tipoDocumentoRetorno", P::Enum, kEnumeradores, efNone, ""},
      {"token", P::Text, "", efNillable, ""},
      {"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""}},
     [](ICTe& c, Args& a) -> Result { return c.BuscarCTesTk(a.Obj<Protocolos2>(0), a.Enum(1), a.Text(2), a.Int(3), a.Int(4)); }},
    {3, "BuscarCTesPorCarga", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2",
     {{"protocoloIntegracaoCarga", P::Int, "", efNone, ""},
      {"tipoDocumentoRetorno", P::Enum, kEnumeradores, efNone, ""},
      {"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""}},
     [](ICTe& c, Args& a) -> Result { return c.BuscarCTesPorCarga(a.Int(0), a.Enum(1), a.Int(2), a.Int(3)); }},
    {4, "BuscarCTesPorOcorrencia", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2",
     {{"protocoloIntegracaoOcorrencia", P::Int, "", efNone, ""},
      {"tipoDocumentoRetorno", P::Enum, kEnumeradores, efNone, ""},
      {"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""}},
     [](ICTe& c, Args& a) -> Result { return c.BuscarCTesPorOcorrencia(a.Int(0), a.Enum(1), a.Int(2), a.Int(3)); }},
    {5, "BuscarCTesPorBoleto", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2",
     {{"nossoNumeroBoleto", P::Text, "", efNillable, ""},
      {"numeroBanco", P::Text, "", efNillable, ""},
      {"tipoDocumentoRetorno", P::Enum, kEnumeradores, efNone, ""},
      {"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""}},
     [](ICTe& c, Args& a) -> Result { return c.BuscarCTesPorBoleto(a.Text(0), a.Text(1), a.Enum(2), a.Int(3), a.Int(4)); }},
    {6, "BuscarCTesPorPeriodo", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2",
     {{"dataInicial", P::Text, "", efNillable, ""},
      {"dataFinal", P::Text, "", efNillable, ""},
      {"tipoDocumentoRetorno", P::Enum, kEnumeradores, efNone, ""},
      {"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""},
      {"codigoTipoOperacao", P::Text, "", efNillable, ""},
      {"situacao", P::Text, "", efNillable, ""}},
     [](ICTe& c, Args& a) -> Result { return c.BuscarCTesPorPeriodo(a.Text(0), a.Text(1), a.Enum(2), a.Int(3), a.Int(4), a.Text(5), a.Text(6)); }},
    {7, "BuscarCTesPorPeriodoTk", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2",
     {{"dataInicial", P::Text, "", efNillable, ""},
      {"dataFinal", P::Text, "", efNillable, ""},
      {"tipoDocumentoRetorno", P::Enum, kEnumeradores, efNone, ""},
      {"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""},
      {"codigoTipoOperacao", P::Text, "", efNillable, ""},
      {"situacao", P::Text, "", efNillable, ""},
      {"token", P::Text, "", efNillable, ""}},
     [](ICTe& c, Args& a) -> Result { return c.BuscarCTesPorPeriodoTk(a.Text(0), a.Text(1), a.Enum(2), a.Int(3), a.Int(4), a.Text(5), a.Text(6), a.Text(7)); }},
    {8, "BuscarCTesComplementaresAguardandoIntegracao", "RetornoOfPaginacaoOfCTeComplementarpIzbOyUQ51p1vPsU2",
     {{"tipoDocumentoRetorno", P::Enum, kEnumeradores, efNone, ""},
      {"codificarUTF8", P::Text, "", efNillable, ""},
      {"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""}},
     [](ICTe& c, Args& a) -> Result { return c.BuscarCTesComplementaresAguardandoIntegracao(a.Enum(0), a.Text(1), a.Int(2), a.Int(3)); }},
    {9, "ConfirmarIntegracaoCTeComplementar", "RetornoOfboolean2",
     {{"protocoloCTe", P::Int, "", efNone, ""}},
     [](ICTe& c, Args& a) -> Result { return c.ConfirmarIntegracaoCTeComplementar(a.Int(0)); }},
    {10, "GerarCCe", "RetornoOfboolean2",
     {{"camposCCe", P::Obj, "Durudoz.ObjetosDeValor.WebService.CTe", efNillable, ""},
      {"protocoloCTe", P::Int, "", efNone, ""}},
     [](ICTe& c, Args& a) -> Result { return c.GerarCCe(a.Obj<CamposCCe2>(0), a.Int(1)); }},
    {11, "EnviarCCe", "RetornoOfboolean2",
     {{"cce", P::Obj, "Durudoz.ObjetosDeValor.WebService.CTe", efNillable, ""}},
     [](ICTe& c, Args& a) -> Result { return c.EnviarCCe(a.Obj<CCe2>(0)); }},
    {12, "ConfirmarRecebimentoCancelamentoCTeComplementar", "RetornoOfboolean2",
     {{"protocoloCTe", P::Int, "", efNone, ""}},
     [](ICTe& c, Args& a) -> Result { return c.ConfirmarRecebimentoCancelamentoCTeComplementar(a.Int(0)); }},
    {13, "BuscarCTePorProtocolo", "RetornoOfCTepIzbOyUQ2",
     {{"protocoloCTe", P::Int, "", efNone, ""},
      {"tipoDocumentoRetorno", P::Enum, kEnumeradores, efNone, ""}},
     [](ICTe& c, Args& a) -> Result { return c.BuscarCTePorProtocolo(a.Int(0), a.Enum(1)); }},
    {14, "InformarPrevisaoPagamentoCTe", "RetornoOfboolean2",
     {{"protocoloCTe", P::Int, "", efNone, ""},
      {"dataPrevisaoPagamento", P::Text, "", efNillable, ""},
      {"observacao", P::Text, "", efNillable, ""}},
     [](ICTe& c, Args& a) -> Result { return c.InformarPrevisaoPagamentoCTe(a.Int(0), a.Text(1), a.Text(2)); }},
    {15, "ConfirmarPagamentoCTe", "RetornoOfboolean2",
     {{"protocoloCTe", P::Int, "", efNone, ""},
      {"dataPagamento", P::Text, "", efNillable, ""},
      {"observacao", P::Text, "", efNillable, ""}},
     [](ICTe& c, Args& a) -> Result { return c.ConfirmarPagamentoCTe(a.Int(0), a.Text(1), a.Text(2)); }},
    {16, "BuscarProtocoloCTesCanceladosAguardandoConfirmacaoConsulta", "RetornoOfPaginacaoOfint51p1vPsU2",
     {{"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""}},
     [](ICTe& c, Args& a) -> Result { return c.BuscarProtocoloCTesCanceladosAguardandoConfirmacaoConsulta(a.Int(0), a.Int(1)); }},
    {17, "BuscarTitulosPorPeriodo", "RetornoOfPaginacaoOfTitulopIzbOyUQ51p1vPsU2",
     {{"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""},
      {"dataInicial", P::Text, "", efNillable, ""},
      {"dataFinal", P::Text, "", efNillable, ""}},
     [](ICTe& c, Args& a) -> Result { return c.BuscarTitulosPorPeriodo(a.Int(0), a.Int(1), a.Text(2), a.Text(3)); }},
    {18, "BuscarCTeCanceladoPorProtocolo", "RetornoOfCTepIzbOyUQ2",
     {{"protocoloCTe", P::Int, "", efNone, ""},
      {"statusCTe", P::Text, "", efNillable, ""}},
     [](ICTe& c, Args& a) -> Result { return c.BuscarCTeCanceladoPorProtocolo(a.Int(0), a.Text(1)); }},
    {19, "ConfirmarConsultaCTeCancelado", "RetornoOfboolean2",
     {{"protocoloCTe", P::Int, "", efNone, ""}},
     [](ICTe& c, Args& a) -> Result { return c.ConfirmarConsultaCTeCancelado(a.Int(0)); }},
    {20, "BuscarOutrosDocsPorPeriodo", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2",
     {{"dataInicial", P::Text, "", efNillable, ""},
      {"dataFinal", P::Text, "", efNillable, ""},
      {"tipoDocumentoRetorno", P::Enum, kEnumeradores, efNone, ""},
      {"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""}},
     [](ICTe& c, Args& a) -> Result { return c.BuscarOutrosDocsPorPeriodo(a.Text(0), a.Text(1), a.Enum(2), a.Int(3), a.Int(4)); }},
    {21, "BuscarFaturaCTes", "RetornoOfPaginacaoOfCTeFaturapIzbOyUQ51p1vPsU2",
     {{"protocolo", P::Obj, "Durudoz.ObjetosDeValor.WebService.Carga", efNillable, ""},
      {"tipoDocumentoRetorno", P::Enum, kEnumeradores, efNone, ""},
      {"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""}},
     [](ICTe& c, Args& a) -> Result { return c.BuscarFaturaCTes(a.Obj<Protocolos2>(0), a.Enum(1), a.Int(2), a.Int(3)); }},
    {22, "QuitarTituloCTe", "RetornoOfboolean2",
     {{"codigoTitulo", P::Int, "", efNone, ""},
      {"dataPagamento", P::Text, "", efNillable, ""},
      {"observacao", P::Text, "", efNillable, ""},
      {"valorAcrescimo", P::Dec, "", efNone, ""},
      {"valorDesconto", P::Dec, "", efNone, ""}},
     [](ICTe& c, Args& a) -> Result { return c.QuitarTituloCTe(a.Int(0), a.Text(1), a.Text(2), a.Dec(3), a.Dec(4)); }},
    {23, "BuscarFaturasCTePorProtocolo", "RetornoOfFaturasCTepIzbOyUQ2",
     {{"protocoloCTe", P::Int, "", efNone, ""}},
     [](ICTe& c, Args& a) -> Result { return c.BuscarFaturasCTePorProtocolo(a.Int(0)); }},
    {24, "BuscarNotaFiscal", "RetornoOfDocumentosCTepIzbOyUQ2",
     {{"chaveNFe", P::Text, "", efNillable, ""}},
     [](ICTe& c, Args& a) -> Result { return c.BuscarNotaFiscal(a.Text(0)); }},
    {25, "BuscarCTesFaturadosPendenteDeIntegracao", "RetornoOfPaginacaoOfint51p1vPsU2",
     {{"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""}},
     [](ICTe& c, Args& a) -> Result { return c.BuscarCTesFaturadosPendenteDeIntegracao(a.Int(0), a.Int(1)); }},
    {26, "ConfirmarIntegracaoCTeFaturado", "RetornoOfboolean2",
     {{"protocoloCTe", P::Int, "", efNone, ""}},
     [](ICTe& c, Args& a) -> Result { return c.ConfirmarIntegracaoCTeFaturado(a.Int(0)); }},
    {27, "VerificarSituacaoCTe", "RetornoOfArrayOfSituacaoCTepIzbOyUQ2",
     {{"chavesCTe", P::Arr, "@arrays", efNillable, "string"}},
     [](ICTe& c, Args& a) -> Result { return c.VerificarSituacaoCTe(a.Arr<ArrayOfstring>(0)); }},
    {28, "EnviarArquivoXMLCTe", "RetornoOfstring2",
     {{"arquivo", P::Stream, "@message", efNone, ""}},
     [](ICTe& c, Args& a) -> Result { return c.EnviarArquivoXMLCTe(a.Stream(0)); }},
    {29, "AnularCTe", "RetornoOfboolean2",
     {{"protocoloCTe", P::Int, "", efNone, ""},
      {"dataEventoDesacordo", P::Text, "", efNillable, ""},
      {"valorCTeSustituicao", P::Dec, "", efNone, ""},
      {"cnpjTomador", P::Text, "", efNillable, ""},
      {"observacaoCTeAnulacao", P::Text, "", efNillable, ""},
      {"observacaoCTeSustituicao", P::Text, "", efNillable, ""}},
     [](ICTe& c, Args& a) -> Result { return c.AnularCTe(a.Int(0), a.Text(1), a.Dec(2), a.Text(3), a.Text(4), a.Text(5)); }},
    {30, "IntegrarDadosCTesAnteriores", "RetornoOfboolean2",
     {{"protocolo", P::Obj, "Durudoz.ObjetosDeValor.WebService.Carga", efNillable, ""},
      {"Ctes", P::Arr, "Durudoz.ObjetosDeValor.Embarcador.CTe", efNillable, "CTe"}},
     [](ICTe& c, Args& a) -> Result { return c.IntegrarDadosCTesAnteriores(a.Obj<Protocolos2>(0), a.Arr<ArrayOfCTe2>(1)); }},
    {31, "IntegrarCTesAnteriores", "RetornoOfboolean2",
     {{"protocolo", P::Obj, "Durudoz.ObjetosDeValor.WebService.Carga", efNillable, ""},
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

// The payload an envelope class's answer carries, and what must be read.
struct Payload {
  const char* envelope;
  std::string objeto;       // the Objeto element
  const char* objetoClass;  // "" for a simple value or a list
  const char* field;        // a member of the payload ("" for a simple value, a list or a page)
  const char* value;        // its text
  const char* itemClass;    // a page or a list: the class of its one item ("" for numbers)
  const char* itemField;
  const char* itemValue;
};

std::string In(const char* contract) { return " xmlns:b=\"" + DataContractNs(contract) + "\""; }

// A page holding one item of the items' namespace.
std::string Page(const std::string& itemsNs, const std::string& item, const char* total) {
  return "<a:Objeto><a:Itens xmlns:b=\"" + itemsNs + "\">" + item + "</a:Itens><a:NumeroTotalDeRegistro>" + total +
         "</a:NumeroTotalDeRegistro></a:Objeto>";
}

const char kChave[] = "35261212345678000195570010000012341000012345";

const std::vector<Payload>& Payloads() {
  const std::string chave = std::string("<b:Chave>") + kChave + "</b:Chave>";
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

const Payload& PayloadOf(const std::string& envelope) {
  for (const auto& p : Payloads())
    if (envelope == p.envelope) return p;
  throw std::logic_error("no payload for " + envelope);
}

// The answer's content: every envelope member, the code telling the slot.
std::string Reply(const Row& row) {
  return "<a:CodigoMensagem>" + std::to_string(200 + row.slot) +
         "</a:CodigoMensagem><a:DataRetorno>20/12/2026 05:30:00</a:DataRetorno><a:Mensagem i:nil=\"true\"/>" +
         PayloadOf(row.result).objeto + "<a:Status>true</a:Status>";
}

std::string Action(const std::string& op) { return kService + "ICTe/" + op; }

std::string TextOfMember(const TRemotable& o, const char* name) {
  const PropInfo* p = o.ClassType().Find(name);
  if (!p) return std::string("<no member ") + name + ">";
  return p->type->toText(p->Field(o));
}

// The one item of a list: its class and one field, or its text.
void CheckOneItem(const PropInfo& list, const void* field, const Payload& want) {
  ASSERT_EQ(list.type->size(field), 1u);
  const TypeDesc& item = list.type->item();
  if (!*want.itemClass) {
    EXPECT_EQ(item.toText(list.type->at(field, 0)), want.itemValue);
    return;
  }
  const TRemotable* o = item.object(list.type->at(field, 0));
  ASSERT_NE(o, nullptr);
  EXPECT_STREQ(o->ClassType().name, want.itemClass);
  EXPECT_EQ(TextOfMember(*o, want.itemField), want.itemValue);
}

// The envelope read: its class, Status, CodigoMensagem, and its payload's
// class and one field (a page: its total and its one item; a list: its one
// item).
void CheckEnvelope(const Row& row, const TRemotable* r) {
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->ClassType().name, row.result);
  EXPECT_EQ(TextOfMember(*r, "Status"), "true");
  EXPECT_EQ(TextOfMember(*r, "CodigoMensagem"), std::to_string(200 + row.slot));
  const Payload& want = PayloadOf(row.result);
  const PropInfo* objeto = r->ClassType().Find("Objeto");
  ASSERT_NE(objeto, nullptr);
  if (objeto->type->kind == Kind::Array) return CheckOneItem(*objeto, objeto->Field(*r), want);
  if (objeto->type->kind != Kind::Class) {
    EXPECT_EQ(objeto->type->toText(objeto->Field(*r)), want.value);
    return;
  }
  const TRemotable* payload = objeto->type->object(objeto->Field(*r));
  ASSERT_NE(payload, nullptr);
  EXPECT_STREQ(payload->ClassType().name, want.objetoClass);
  EXPECT_EQ(TextOfMember(*payload, want.field), want.value);
  if (std::string_view(want.objetoClass).rfind("PaginacaoOf", 0) != 0) return;
  const PropInfo* itens = payload->ClassType().Find("Itens");
  ASSERT_NE(itens, nullptr);
  CheckOneItem(*itens, itens->Field(*payload), want);
}

// One parameter's element as a call with values sent it.
void CheckValue(const P& p, const SoapElement& e, const Sent& sent) {
  SCOPED_TRACE(p.name);
  EXPECT_EQ(e.Name, p.name);
  EXPECT_EQ(e.Namespace, p.Namespace());
  EXPECT_FALSE(e.Nil);
  auto down = [&](const SoapElement& from) {
    const SoapElement* at = &from;
    for (const std::string& name : sent.path) {
      at = at->Child(name);
      if (!at) {
        ADD_FAILURE() << "no element " << name;
        return;
      }
      EXPECT_EQ(at->Namespace, sent.fieldNs) << name;
    }
    EXPECT_EQ(at->Text, sent.text);
  };
  switch (p.kind) {
    case P::Obj:
      ASSERT_FALSE(sent.path.empty());
      down(e);
      break;
    case P::Arr: {
      if (!sent.items.empty()) {
        ASSERT_EQ(e.Children.size(), sent.items.size());
        for (size_t i = 0; i < sent.items.size(); ++i) {
          EXPECT_EQ(e.Children[i].Name, p.items);
          EXPECT_EQ(e.Children[i].Namespace, p.Namespace());
          EXPECT_EQ(e.Children[i].Text, sent.items[i]);
        }
        break;
      }
      ASSERT_EQ(e.Children.size(), 1u);
      const SoapElement& item = e.Children[0];
      EXPECT_EQ(item.Name, p.items);
      EXPECT_EQ(item.Namespace, p.Namespace());
      down(item);
      break;
    }
    default:
      EXPECT_TRUE(e.Children.empty());
      EXPECT_EQ(e.Text, sent.text);
  }
}

class CTeInterface : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterSoapClients();
    for (const Row& row : Operations()) peer.Serve(Action(row.op), row.op);
  }
  SoapRequest CallOnce(const Row& row, bool empty, Result& result) {
    Args args(row.slot, empty);
    const size_t before = peer.Calls();
    result = row.call(*client, args);
    EXPECT_EQ(peer.Calls(), before + 1);
    sent.clear();
    for (size_t i = 0; i < row.params.size(); ++i) sent.push_back(args.At(static_cast<int>(i)));
    return peer.Last();
  }
  static const Row& RowOf(const std::string& op) {
    for (const Row& row : Operations())
      if (op == row.op) return row;
    throw std::logic_error("no operation " + op);
  }
  WcfSoapPeer peer;
  std::unique_ptr<ICTe> client = GetICTe(peer.Url());
  std::vector<Sent> sent;
};

}  // namespace

TEST_F(CTeInterface, EveryOperationSendsEachValueInItsElementAndReadsItsEnvelope) {
  ASSERT_EQ(Operations().size(), 42u);
  for (const Row& row : Operations()) {
    SCOPED_TRACE(std::to_string(row.slot) + " " + row.op);
    ASSERT_EQ(row.slot, &row - Operations().data());
    peer.ReplyResult(row.op, Reply(row));
    Result r;
    const SoapRequest q = CallOnce(row, false, r);
    EXPECT_EQ(q.SoapAction, "\"" + Action(row.op) + "\"");
    EXPECT_EQ(q.ContentType, "text/xml; charset=utf-8");
    EXPECT_EQ(q.Status, 200);
    EXPECT_EQ(q.Operation, row.op);
    EXPECT_EQ(q.OperationNamespace, kService);
    ASSERT_EQ(q.Element.Children.size(), row.params.size());
    for (size_t i = 0; i < row.params.size(); ++i) CheckValue(row.params[i], q.Element.Children[i], sent[i]);
    CheckEnvelope(row, r.get());

    // The registration the request was written from.
    const MethodEntry& m = InvRegistry().Get("ICTe").Method(row.op);
    EXPECT_EQ(InvRegistry().Get("ICTe").methods[row.slot].decl->name, row.op);
    ASSERT_EQ(m.params.size(), row.params.size());
    for (size_t i = 0; i < row.params.size(); ++i) {
      const P& p = row.params[i];
      SCOPED_TRACE(p.name);
      EXPECT_EQ(m.params[i].name, p.name);
      EXPECT_EQ(m.params[i].registered, p.Registered());
      EXPECT_EQ(m.params[i].flags, p.flags);
      EXPECT_EQ(m.params[i].ns, p.Registered() ? p.Namespace() : "");
      EXPECT_EQ(m.params[i].arrayItemName, p.items);
    }
    EXPECT_EQ(m.returnName, std::string(row.op) + "Result");
    EXPECT_EQ(m.resultFlags, efOptional | efNillable);
    EXPECT_EQ(m.result.ns, DataContractNs("VUD.WebService"));
    EXPECT_EQ(m.result.flags, efNillable);

    // A nil or missing result leaves the caller without an envelope.
    peer.ReplyNil(row.op);
    EXPECT_EQ(CallOnce(row, false, r).Operation, row.op);
    EXPECT_EQ(r, nullptr);
  }
}

TEST_F(CTeInterface, EmptyTextsObjectsAndArraysTravelAsNilTheDocumentTypeNever) {
  for (const Row& row : Operations()) {
    SCOPED_TRACE(std::to_string(row.slot) + " " + row.op);
    peer.ReplyResult(row.op, Reply(row));
    Result r;
    const SoapRequest q = CallOnce(row, true, r);
    size_t next = 0;
    for (size_t i = 0; i < row.params.size(); ++i) {
      const P& p = row.params[i];
      SCOPED_TRACE(p.name);
      if (p.kind == P::Dec) {
        // A decimal that must not be nil and holds nothing is left out.
        if (next < q.Element.Children.size()) {
          EXPECT_NE(q.Element.Children[next].Name, p.name);
        }
        continue;
      }
      const bool none = p.kind == P::Text || p.kind == P::Obj || p.kind == P::Arr;
      ASSERT_LT(next, q.Element.Children.size());
      const SoapElement& e = q.Element.Children[next++];
      EXPECT_EQ(e.Name, p.name);
      EXPECT_EQ(e.Namespace, p.Namespace());
      EXPECT_EQ(e.Nil, none);
      if (none) {
        EXPECT_TRUE(e.Children.empty());
        EXPECT_EQ(e.Text, "");
      } else {
        EXPECT_EQ(e.Text, sent[i].text);
      }
    }
    EXPECT_EQ(next, q.Element.Children.size());
    CheckEnvelope(row, r.get());
  }
}

TEST_F(CTeInterface, TheDocumentTypeTravelsQualifiedAsItsValueNameNeverNil) {
  const Row& row = RowOf("BuscarCTePorProtocolo");
  const std::string ns = DataContractNs(kEnumeradores);
  for (int v = 0; v < 4; ++v) {
    SCOPED_TRACE(kDocumentTypes[v]);
    peer.ReplyResult(row.op, Reply(row));
    ASSERT_NE(client->BuscarCTePorProtocolo(77, static_cast<TipoDocumentoRetorno>(v)), nullptr);
    const SoapRequest q = peer.Last();
    const SoapElement* e = q.Element.Child("tipoDocumentoRetorno");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Namespace, ns);
    EXPECT_FALSE(e->Nil);
    EXPECT_EQ(e->Text, kDocumentTypes[v]);
    // Written with the prefix of its own namespace, not the operation's.
    EXPECT_NE(q.Body.find(":tipoDocumentoRetorno xmlns:"), std::string::npos);
    EXPECT_EQ(q.Body.find("<tipoDocumentoRetorno"), std::string::npos);
  }
  // Every operation that takes it registers it in that namespace, no flags.
  size_t with = 0;
  for (const MethodEntry& m : InvRegistry().Get("ICTe").methods)
    for (const ParamEntry& p : m.params)
      if (p.name == "tipoDocumentoRetorno") {
        ++with;
        EXPECT_EQ(p.ns, ns) << m.decl->name;
        EXPECT_EQ(p.flags, efNone) << m.decl->name;
        EXPECT_EQ(p.info, "[Namespace=\"" + ns + "\"]") << m.decl->name;
      }
  EXPECT_EQ(with, 12u);
  EXPECT_EQ(RemClassRegistry().FindType(desc::TipoDocumentoRetorno)->ns, ns);
}

TEST_F(CTeInterface, TheSituationQuerySendsItsKeysAsStringItemsOfTheArraysNamespace) {
  const Row& row = RowOf("VerificarSituacaoCTe");
  peer.ReplyResult(row.op, Reply(row));
  ArrayOfstring chaves{kChave, "35261212345678000195570010000012351000012351", ""};
  auto r = client->VerificarSituacaoCTe(chaves);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->Objeto().size(), 1u);
  EXPECT_EQ(r->Objeto()[0]->SituacaoDocumento(), SituacaoDocumento::Inconsistente);
  const SoapRequest q = peer.Last();
  ASSERT_EQ(q.Element.Children.size(), 1u);
  const SoapElement& list = q.Element.Children[0];
  EXPECT_EQ(list.Name, "chavesCTe");
  EXPECT_EQ(list.Namespace, kWcfArraysNs);
  ASSERT_EQ(list.Children.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(list.Children[i].Name, "string");
    EXPECT_EQ(list.Children[i].Namespace, kWcfArraysNs);
    EXPECT_EQ(list.Children[i].Text, chaves[i]);
  }
  const MethodEntry& m = InvRegistry().Get("ICTe").Method("VerificarSituacaoCTe");
  EXPECT_EQ(m.params[0].info, "[Namespace=\"" + std::string(kWcfArraysNs) + "\", ArrayItemName=\"string\"]");
  EXPECT_EQ(m.params[0].flags, efNillable);
}

TEST_F(CTeInterface, TheXmlUploadIsAStreamThatCarriesAnyBytesWhole) {
  std::string withNul = "<?xml version=\"1.0\"?><cteProc><infCte>a";
  withNul.push_back('\0');
  withNul += "b ção</infCte></cteProc>";
  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<char>(b));
  std::string big = "<?xml version=\"1.0\"?><cteProc>";
  while (big.size() < 2 * 1024 * 1024) big += "<infQ><cUnid>01</cUnid><tpMed>PESO BRUTO ção</tpMed></infQ>";
  big += "</cteProc>";
  const Row& row = RowOf("EnviarArquivoXMLCTe");
  for (const std::string* bytes : {&withNul, &everyByte, &big}) {
    SCOPED_TRACE(std::to_string(bytes->size()) + " bytes");
    peer.ReplyResult(row.op, Reply(row));
    StreamBody stream(bytes->begin(), bytes->end());
    auto r = client->EnviarArquivoXMLCTe(stream);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Objeto(), "recibo <1> ção");
    const SoapRequest q = peer.Last();
    ASSERT_EQ(q.Element.Children.size(), 1u);
    const SoapElement& e = q.Element.Children[0];
    EXPECT_EQ(e.Name, "arquivo");
    EXPECT_EQ(e.Namespace, kWcfMessageNs);
    EXPECT_FALSE(e.Nil);
    EXPECT_TRUE(e.Children.empty());
    const TByteDynArray back = DecodeBase64(e.Text);
    ASSERT_EQ(back.size(), bytes->size());
    EXPECT_TRUE(std::equal(back.begin(), back.end(), bytes->begin(),
                           [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }));
  }
  const MethodEntry& m = InvRegistry().Get("ICTe").Method("EnviarArquivoXMLCTe");
  EXPECT_EQ(m.params[0].flags, efNone);
  EXPECT_EQ(m.params[0].info, "[Namespace=\"" + std::string(kWcfMessageNs) + "\"]");
  const XSTypeEntry* e = RemClassRegistry().FindType(desc::StreamBody);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->ns, kWcfMessageNs);
  EXPECT_EQ(e->kind, Kind::Bytes);
}

TEST_F(CTeInterface, TheSettlementAndTheAnnulmentSendTheirDecimalsUnregistered) {
  const Row& quitar = RowOf("QuitarTituloCTe");
  peer.ReplyResult(quitar.op, Reply(quitar));
  auto acrescimo = std::make_unique<TXSDecimal>("150.75");
  auto desconto = std::make_unique<TXSDecimal>("0.10");
  ASSERT_NE(client->QuitarTituloCTe(901, "20/12/2026", "quitado", acrescimo, desconto), nullptr);
  SoapRequest q = peer.Last();
  ASSERT_EQ(q.Element.Children.size(), 5u);
  EXPECT_EQ(q.Element.Children[3].Name, "valorAcrescimo");
  EXPECT_EQ(q.Element.Children[3].Text, "150.75");
  EXPECT_EQ(q.Element.Children[4].Name, "valorDesconto");
  EXPECT_EQ(q.Element.Children[4].Text, "0.10");
  for (const SoapElement& e : q.Element.Children) EXPECT_EQ(e.Namespace, kService) << e.Name;
  const MethodEntry& m = InvRegistry().Get("ICTe").Method("QuitarTituloCTe");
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
  EXPECT_EQ(names, (std::vector<std::string>{"protocoloCTe", "dataEventoDesacordo", "valorCTeSustituicao",
                                             "cnpjTomador", "observacaoCTeAnulacao", "observacaoCTeSustituicao"}));
  EXPECT_EQ(q.Element.Children[2].Text, "1234.56");
  EXPECT_EQ(q.Element.Children[2].Namespace, kService);
  EXPECT_FALSE(InvRegistry().Get("ICTe").Method("AnularCTe").params[2].registered);
  EXPECT_EQ(InvRegistry().Get("ICTe").Method("BuscarCTesComplementaresAguardandoIntegracao").params[1].name,
            "codificarUTF8");
}

// The token of the two token queries is a credential: whatever the service
// answers, no error text of the call shows it.
TEST_F(CTeInterface, TheTokenAppearsInNoErrorTextWhateverTheServiceAnswers) {
  const std::string token = "tk-7Gq2&Zr9<xP4";
  const std::string echoed = "tk-7Gq2&amp;Zr9&lt;xP4";  // as an XML answer quotes it
  struct Answer {
    const char* what;
    std::function<void(const std::string& op)> reply;
  };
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
        if (std::string_view(op) == "BuscarCTesTk")
          client->BuscarCTesTk(&protocolo, TipoDocumentoRetorno::XML, token, 0, 50);
        else
          client->BuscarCTesPorPeriodoTk("01/12/2026", "20/12/2026", TipoDocumentoRetorno::PDF, 0, 50, "OP", "A", token);
        ADD_FAILURE() << "no error";
      } catch (const ERemotableException& e) {
        text = e.Message() + "|" + e.FaultCode() + "|" + e.FaultActor() + "|" + e.FaultDetail();
        EXPECT_NE(e.Message().find("expirado"), std::string::npos) << e.Message();
      } catch (const core::Exception& e) {
        text = e.Message();
      }
      SCOPED_TRACE(text);
      EXPECT_FALSE(text.empty());
      EXPECT_EQ(text.find(token), std::string::npos);
      EXPECT_EQ(text.find(echoed), std::string::npos);
      EXPECT_EQ(text.find("7Gq2"), std::string::npos);
      // The request itself carried it, as the service needs it.
      EXPECT_EQ(peer.Last().Element.Child("token")->Text, token);
    }
  }
}

TEST(CTeInterfaceRegistration, TheInterfaceRegistersInTheServicesOrder) {
  TInvokableClassRegistry inv;
  RegisterICTeInterface(inv);
  std::vector<std::string> log, expected{"RegisterInterface ", "RegisterDefaultSOAPAction ",
                                         "RegisterInvokeOptions "};
  for (const auto& r : inv.Log()) log.push_back(r.call + " " + r.method + (r.param.empty() ? "" : " " + r.param));
  for (const Row& row : Operations()) {
    expected.push_back(std::string("RegisterMethodInfo ") + row.op);
    for (const P& p : row.params)
      if (p.Registered()) expected.push_back(std::string("RegisterParamInfo ") + row.op + " " + p.name);
    expected.push_back(std::string("RegisterParamInfo ") + row.op + " " + row.op + "Result");
  }
  EXPECT_EQ(log, expected);

  const InterfaceEntry& e = inv.Get("ICTe");
  EXPECT_EQ(e.decl->guid, "{34419398-8DEB-8BCA-3692-08ABF2F5E622}");
  EXPECT_EQ(e.ns, kService);
  EXPECT_EQ(e.Encoding(), "utf-8");
  EXPECT_TRUE(e.IsDocument());
  EXPECT_EQ(e.soapAction, kService + "ICTe/%operationName%");
  EXPECT_EQ(e.SOAPActionOf("EnviarCTe"), "http://tempuri.org/ICTe/EnviarCTe");
  ASSERT_EQ(e.methods.size(), 42u);
  for (const Row& row : Operations()) {
    SCOPED_TRACE(row.op);
    const MethodEntry& m = e.methods[row.slot];
    EXPECT_EQ(m.decl->name, row.op);
    EXPECT_EQ(m.info, "[ReturnName=\"" + std::string(row.op) + "Result\"]");
    EXPECT_EQ(m.decl->result->declaredClass().name, std::string(row.result));
  }
  // Ctes holds the shipper's CT-e documents (CTe3), not the queried records.
  const MethodEntry& anteriores = e.Method("IntegrarDadosCTesAnteriores");
  EXPECT_EQ(anteriores.decl->params[1].type, &desc::ArrayOfCTe2);
  EXPECT_EQ(&anteriores.decl->params[1].type->item().declaredClass(), &CTe3::StaticClassInfo());
  EXPECT_EQ(&e.Method("IntegrarCTesAnteriores").decl->params[1].type->item().declaredClass(),
            &TokenCte2::StaticClassInfo());

  const size_t calls = inv.Log().size();
  RegisterICTeInterface(inv);
  EXPECT_EQ(inv.Log().size(), calls);
  ASSERT_NE(InvRegistry().Find("ICTe"), nullptr);
  EXPECT_EQ(InvRegistry().Find("ICTe")->methods.size(), 42u);
  // The module holds no address: whoever calls the service gives one.
  EXPECT_EQ(testkit::Raised<ESOAPHTTPException>([] { GetICTe(""); }), "No address was given for the service ICTe");
}

}  // namespace nf::tms::cte::test
