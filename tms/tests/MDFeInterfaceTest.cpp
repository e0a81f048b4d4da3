// The MDF-e service's interface against a local WCF-shaped peer: every
// operation called with a value in each parameter and again with every text,
// date and object left empty, each request read back element by element,
// each answer read into its envelope class; the document type and the
// manifest status as value names of their own namespaces, the event date
// unregistered, the uploaded file whole, the manual and the waterway
// manifests as they travel; the registration in the services' order.
//
// The operations table below is written from the service's own table of
// operations (slot, names, namespaces, flags, result classes), not from the
// description the client is generated from.
#include <gtest/gtest.h>

#include <functional>

#include "testkit/Raised.h"
#include "tms/mdfe/IMDFe.h"
#include "tms/mdfe/IMDFeTypes.h"
#include "tms/tests/ServiceCallTestSupport.h"

namespace nf::tms::mdfe::test {

using namespace soap;
using namespace tms::test;
using testkit::SoapElement;
using testkit::SoapRequest;

namespace {

// Kept under a short name because the namespace checks compare most plain parameters of the
// interface against it: texts and the event date carry it, while enumerations and objects carry
// the namespaces below.
const std::string kService = kWcfServiceNs;
// These names are short forms. DataContractNs turns them into the full namespace when a request is
// compared. The document type and the manifest status live in two different namespaces, so
// swapping this one and the next makes the enumeration tests fail.
const char kEnumeradores[] = "Durudoz.ObjetosDeValor.Embarcador.Enumeradores";
const char kStatusNs[] = "Durudoz.Enumeradores";
const char kWebServiceMDFe[] = "Durudoz.ObjetosDeValor.WebService.MDFe";
const char kMDFeNs[] = "Durudoz.ObjetosDeValor.MDFe";
const char kCarga[] = "Durudoz.ObjetosDeValor.Embarcador.Carga";

// The service registers its texts, enumerations, objects and its stream; its
// numbers and its one date keep the defaults.
struct NumbersAndDatesUnregistered {
  // The kind alone decides here; the second argument is ignored. Of the six parameters of
  // AtualizarSituacaoMDFeAquaviario this leaves five registered, the date being the one that keeps
  // its defaults.
  static bool Registered(ParamKind k, uint8_t) { return k != ParamKind::Int && k != ParamKind::Date; }
};
using P = Param<NumbersAndDatesUnregistered>;

// The position in this array is the enumeration's value: the tests cast 0 to 3 to
// TipoDocumentoRetorno and expect the name at that index, so the order has to follow the
// enumeration.
const char* const kDocumentTypes[] = {"Nenhum", "PDF", "XML", "Todos"};
// Indexed by value in the same way. For example value 5 must travel as "EmEncerramento" and value
// 6 as "Encerrado"; a name inserted in the wrong place shifts all that follow it.
const char* const kStatuses[] = {"Todos",      "EmDigitacao",         "Pendente",
                                 "Enviado",    "Autorizado",          "EmEncerramento",
                                 "Encerrado",  "EmCancelamento",      "Cancelado",
                                 "Rejeicao",   "EmitidoContingencia", "AguardandoCompraValePedagio",
                                 "EventoInclusaoMotoristaEnviado"};
// Taken from the array, so both status loops cover a newly added name without a second edit. It is
// 13 with the names above.
constexpr int kStatusCount = sizeof kStatuses / sizeof kStatuses[0];

// Seven fraction digits and an explicit offset: the request's text is compared with this string
// character by character, so a conversion that rounds to milliseconds or shifts to UTC shows up.
const char kEventDate[] = "2026-12-20T08:30:15.1234567-03:00";

// The texts hold markup characters and accented letters, so a value that is not escaped, or is
// written in the wrong encoding, does not come back equal.
const ArgStyle kStyle{"mdfe ", " encerramento & <x>", " ção", false, true, "mdfeProc", ""};

// The arguments of one call, with the enumerations and the date of this
// service.
class Args : public CallArgs {
public:
  // With empty set, Obj hands out a null pointer instead of a filled request; the style is the
  // same for each operation.
  Args(int slot, bool empty) : CallArgs(slot, empty, kStyle) {}

  const StreamBody& Stream(int i) { return CallArgs::Stream<StreamBody>(i); }

  // The index i is the parameter's position in its operation's row, here and in the other
  // accessors, not a running number of the enumerations.
  TipoDocumentoRetorno Enum(int i) { return EnumOf<TipoDocumentoRetorno>(i, kDocumentTypes); }
  StatusMDFe Status(int i) { return EnumOf<StatusMDFe>(i, kStatuses); }
  const std::unique_ptr<TXSDateTime>& Date(int i) { return DateOf(i, kEventDate); }
  // Neither request class has a text or number of its own: the manual
  // request carries one CIOT, the waterway manifest its manifest.
  template <class C>
  const C* Obj(int i) {
    // Nothing is recorded in sent_ in this case, since there is no field inside the object to look
    // for; both object parameters are nillable in the table.
    if (empty_) return nullptr;
    auto o = std::make_unique<C>();
    if constexpr (std::is_same_v<C, MDFeManual2>) {
      auto ciot = std::make_unique<CIOT2>();
      // Fill has to run before the item is moved into the list, as the pointer is empty
      // afterwards. What it returns describes a field of the CIOT itself, so the path still starts
      // at the wrong level.
      sent_[i] = Fill(*ciot, i);
      // The path is extended at the front with the two elements around the field: list first, then
      // item, the order in which they nest in the request.
      sent_[i].path.insert(sent_[i].path.begin(), {"ListaCIOT", "CIOT"});
      // The list is the request's; its items and their fields the CIOT's.
      sent_[i].pathNs = {DataContractNs(kWebServiceMDFe), DataContractNs(kMDFeNs)};
      ArrayOfCIOT lista;
      lista.push_back(std::move(ciot));
      o->SetListaCIOT(std::move(lista));
    } else {
      // Any other class lands here and must have a SetMDFe, or the template does not compile. One
      // path step is enough, because the manifest sits directly in the request and not in a list.
      auto mdfe = std::make_unique<MDFe2>();
      sent_[i] = Fill(*mdfe, i);
      sent_[i].path.insert(sent_[i].path.begin(), "MDFe");
      o->SetMDFe(std::move(mdfe));
    }
    // The operations take a plain pointer, so the object is handed to Keep, which holds it while
    // the call runs; returning the address of a local would leave it dangling.
    return Keep(std::move(o));
  }
};

using Row = ServiceRow<IMDFe, Args, P>;

// Parameters that several operations take, as the table gives them.
const P kTipoDocumento{"tipoDocumentoRetorno", P::Enum, kEnumeradores, efNone, ""};
// Numbers carry no nillable flag, so they cannot be sent as nil the way the empty texts are.
const P kInicio{"inicio", P::Int, "", efNone, ""};
const P kLimite{"limite", P::Int, "", efNone, ""};
// Nillable means that an empty key still sends its element, marked nil, instead of dropping it.
const P kChaveCTe{"chaveCTe", P::Text, "", efNillable, ""};

// The service's operations, in slot order.
const std::vector<Row>& Operations() {
  // Built once on first use and returned by reference, so rows picked from it stay valid for the
  // whole run. The index in each lambda must match the position in the parameter list:
  // BuscarMDFesPorPeriodo reads its document type with Enum(2) because two texts come before it.
  // The slot numbers must stay in the order of registration, which the last test checks against
  // this table.
  static const std::vector<Row> rows{
    {0, "BuscarMDFes", "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU2",
     {{"protocoloIntegracaoCarga", P::Int, "", efNone, ""}, kTipoDocumento, kInicio, kLimite},
     [](IMDFe& c, Args& a) -> Result { return c.BuscarMDFes(a.Int(0), a.Enum(1), a.Int(2), a.Int(3)); }},
    {1, "BuscarMDFesPorCarga", "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU2",
     {{"protocoloIntegracaoCarga", P::Int, "", efNone, ""}, kTipoDocumento, kInicio, kLimite},
     [](IMDFe& c, Args& a) -> Result { return c.BuscarMDFesPorCarga(a.Int(0), a.Enum(1), a.Int(2), a.Int(3)); }},
    {2, "BuscarMDFesPorPeriodo", "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU2",
     {{"dataInicial", P::Text, "", efNillable, ""},
      {"dataFinal", P::Text, "", efNillable, ""},
      kTipoDocumento, kInicio, kLimite},
     [](IMDFe& c, Args& a) -> Result { return c.BuscarMDFesPorPeriodo(a.Text(0), a.Text(1), a.Enum(2), a.Int(3), a.Int(4)); }},
    {3, "BuscarMDFePorProtocolo", "RetornoOfMDFeUBGeyIFJ2",
     {{"protocoloMDFe", P::Int, "", efNone, ""}, kTipoDocumento},
     [](IMDFe& c, Args& a) -> Result { return c.BuscarMDFePorProtocolo(a.Int(0), a.Enum(1)); }},
    {4, "SolicitarEncerramentoMDFePorChaveCTe", "RetornoOfboolean2",
     {kChaveCTe},
     [](IMDFe& c, Args& a) -> Result { return c.SolicitarEncerramentoMDFePorChaveCTe(a.Text(0)); }},
    {5, "EnviarArquivoXMLMDFe", "RetornoOfstring2",
     {{"arquivo", P::Stream, "@message", efNone, ""}},
     [](IMDFe& c, Args& a) -> Result { return c.EnviarArquivoXMLMDFe(a.Stream(0)); }},
    {6, "ConsultaStatusMDFePorChaveCTe", "RetornoOfStatusMDFeCgwIm_SdB2",
     {kChaveCTe},
     [](IMDFe& c, Args& a) -> Result { return c.ConsultaStatusMDFePorChaveCTe(a.Text(0)); }},
    {7, "SolicitarEmissaoMDFe", "RetornoOfProtocoloMDFeManualUBGeyIFJ2",
     {{"mdfeManual", P::Obj, kWebServiceMDFe, efNillable, ""}},
     [](IMDFe& c, Args& a) -> Result { return c.SolicitarEmissaoMDFe(a.Obj<MDFeManual2>(0)); }},
    {8, "BuscarMDFesPorMDFeManual", "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU2",
     {{"protocoloIntegracaoMDFeManual", P::Int, "", efNone, ""}, kTipoDocumento, kInicio, kLimite},
     [](IMDFe& c, Args& a) -> Result { return c.BuscarMDFesPorMDFeManual(a.Int(0), a.Enum(1), a.Int(2), a.Int(3)); }},
    {9, "EnviarMDFeAquaviario", "RetornoOfboolean2",
     {{"mdfeAquaviario", P::Obj, kWebServiceMDFe, efNillable, ""}},
     [](IMDFe& c, Args& a) -> Result { return c.EnviarMDFeAquaviario(a.Obj<MDFeAquaviario2>(0)); }},
    {10, "AtualizarSituacaoMDFeAquaviario", "RetornoOfboolean2",
     {{"chaveMDFe", P::Text, "", efNillable, ""},
      {"statusMDFe", P::Enum, kStatusNs, efNone, ""},
      {"protocolo", P::Text, "", efNillable, ""},
      {"dataEvento", P::Date, "", efNone, ""},
      {"mensagemRetornoSefaz", P::Text, "", efNillable, ""},
      {"motivo", P::Text, "", efNillable, ""}},
     [](IMDFe& c, Args& a) -> Result { return c.AtualizarSituacaoMDFeAquaviario(a.Text(0), a.Status(1), a.Text(2), a.Date(3), a.Text(4), a.Text(5)); }},
  };
  return rows;
}

// Used in both directions: as the key sent in requests and as the key expected in the manifest
// payloads below.
const char kChave[] = "35261212345678000195580010000012341000012345";

// One row for each result class, not for each operation. The six rows serve all eleven operations:
// four share the paged manifests, three the boolean, and the other four have one each. An
// operation with a new result class needs its own row.
const std::vector<PagedPayload>& Payloads() {
  // The fragment uses the prefix b, so it is only valid inside an element that binds it. The
  // single manifest does so through In, the page through the namespace given to Page.
  const std::string chave = std::string("<b:Chave>") + kChave + "</b:Chave>";
  // A row pairs the XML of the answer with the text expected after reading. The string row shows
  // the difference: "recibo &lt;1&gt; ção" goes in and "recibo <1> ção" must come out. For the
  // page, the total of 1 is checked as well as the key of its one item.
  static const std::vector<PagedPayload> rows{
      {"RetornoOfboolean2", "<a:Objeto>true</a:Objeto>", "", "", "true", "", "", ""},
      {"RetornoOfstring2", "<a:Objeto>recibo &lt;1&gt; ção</a:Objeto>", "", "", "recibo <1> ção", "", "", ""},
      {"RetornoOfStatusMDFeCgwIm_SdB2", "<a:Objeto>EmEncerramento</a:Objeto>", "", "", "EmEncerramento", "", "", ""},
      {"RetornoOfMDFeUBGeyIFJ2", "<a:Objeto" + In(kWebServiceMDFe) + ">" + chave + "</a:Objeto>", "MDFe2", "Chave",
       kChave, "", "", ""},
      {"RetornoOfProtocoloMDFeManualUBGeyIFJ2",
       "<a:Objeto" + In(kWebServiceMDFe) + "><b:protocoloMDFeManual>4711</b:protocoloMDFeManual></a:Objeto>",
       "ProtocoloMDFeManual2", "protocoloMDFeManual", "4711", "", "", ""},
      {"RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU2",
       Page(DataContractNs(kWebServiceMDFe), "<b:MDFe>" + chave + "</b:MDFe>", "1"), "PaginacaoOfMDFeUBGeyIFJ2",
       "NumeroTotalDeRegistro", "1", "MDFe2", "Chave", kChave},
  };
  return rows;
}

// A named array because a string literal cannot be a template argument; the fixture below takes it
// as one.
const char kInterface[] = "IMDFe";
// The table, the payloads and the client's factory are tied together here at compile time. The
// tests get the peer, the client, RowOf and Reply from this base.
class MDFeInterface
    : public ServiceCallTest<ServiceOf<Row, GetIMDFe, kInterface, Operations, PagedEnvelopes<Row, Payloads>>> {};

// The names of an element's children, in order.
std::vector<std::string> Names(const SoapElement& e) {
  // Direct children only. Keeping their order lets one comparison prove both which elements were
  // sent and their sequence; an element left out shortens the list instead of leaving a gap.
  std::vector<std::string> out;
  for (const SoapElement& c : e.Children) out.push_back(c.Name);
  return out;
}

}  // namespace

TEST_F(MDFeInterface, EveryOperationSendsEachValueInItsElementAndReadsItsEnvelope) {
  // The number is the count of rows in Operations, so an operation added there has to be counted
  // here too.
  CheckEveryOperationWithValuesThenNil(11);
}

// The difference comes from the flags: texts and objects are nillable, while dataEvento has none,
// so a missing date has no nil form to travel in.
TEST_F(MDFeInterface, EmptyTextsAndObjectsTravelAsNilTheEventDateIsLeftOut) { CheckEveryOperationWithEmpties(); }

TEST_F(MDFeInterface, TheDocumentTypeTravelsQualifiedAsItsValueNameInAllFiveOperations) {
  const std::string ns = DataContractNs(kEnumeradores);
  // One operation stands for all five, the one with the fewest other parameters. The list that
  // follows shows that the others take the same parameter in the same namespace.
  CheckEnumTravelsAsItsValueName(RowOf("BuscarMDFePorProtocolo"), "tipoDocumentoRetorno", ns, kDocumentTypes,
                                 [&](int v) -> Result {
                                   // The cast relies on the values running from 0 in the order of
                                   // kDocumentTypes.
                                   return client->BuscarMDFePorProtocolo(77, static_cast<TipoDocumentoRetorno>(v));
                                 });
  // Expected in slot order. BuscarMDFesPorMDFeManual comes last because its slot is 8, far from
  // the first four.
  EXPECT_EQ(OperationsTaking("tipoDocumentoRetorno", ns),
            (std::vector<std::string>{"BuscarMDFes", "BuscarMDFesPorCarga", "BuscarMDFesPorPeriodo",
                                      "BuscarMDFePorProtocolo", "BuscarMDFesPorMDFeManual"}));
  // The namespace is also held by the type's own registration, apart from the parameter's, so both
  // places must agree.
  EXPECT_EQ(RemClassRegistry().FindType(desc::TipoDocumentoRetorno)->ns, ns);
}

// The situation update: each status as its value name in the status
// namespace, never nil; the event date in the interface's namespace with no
// registration, left out when there is none.
TEST_F(MDFeInterface, TheSituationUpdateSendsTheStatusAsItsNameAndTheEventDateUnregistered) {
  const Row& row = RowOf("AtualizarSituacaoMDFeAquaviario");
  const std::string ns = DataContractNs(kStatusNs);
  for (int v = 0; v < kStatusCount; ++v) {
    SCOPED_TRACE(kStatuses[v]);
    // The answer has to be set before the call, as the call waits for it. It is set again in each
    // round.
    peer.ReplyResult(row.op, Reply(row));
    // The client takes the pointer by constant reference, so the date stays owned by the test.
    auto when = std::make_unique<TXSDateTime>(kEventDate);
    ASSERT_NE(client->AtualizarSituacaoMDFeAquaviario(kChave, static_cast<StatusMDFe>(v), "135260000012345", when,
                                                      "Autorizado o uso do MDF-e", "encerramento"),
              nullptr);
    const SoapRequest q = peer.Last();
    // An assertion and not an expectation: the fixed positions read below are only valid if all
    // six elements are there in this order.
    ASSERT_EQ(Names(q.Element), (std::vector<std::string>{"chaveMDFe", "statusMDFe", "protocolo", "dataEvento",
                                                          "mensagemRetornoSefaz", "motivo"}));
    const SoapElement& status = q.Element.Children[1];
    // The status is the one element of the six outside the interface's own namespace.
    EXPECT_EQ(status.Namespace, ns);
    EXPECT_FALSE(status.Nil);
    EXPECT_EQ(status.Text, kStatuses[v]);
    const SoapElement& date = q.Element.Children[3];
    EXPECT_EQ(date.Namespace, kService);
    EXPECT_FALSE(date.Nil);
    EXPECT_EQ(date.Text, kEventDate);
    // The four texts, at the positions around the status and the date.
    for (size_t i : {0u, 2u, 4u, 5u}) EXPECT_EQ(q.Element.Children[i].Namespace, kService);
  }
  // No date: left out, as it may not be nil; the texts left empty are nil.
  peer.ReplyResult(row.op, Reply(row));
  const std::unique_ptr<TXSDateTime> none;
  ASSERT_NE(client->AtualizarSituacaoMDFeAquaviario("", StatusMDFe::Encerrado, "", none, "", ""), nullptr);
  const SoapRequest q = peer.Last();
  // The date drops out of the middle, so mensagemRetornoSefaz moves from position 4 to 3;
  // positions from the first half of the test no longer hold here.
  EXPECT_EQ(Names(q.Element),
            (std::vector<std::string>{"chaveMDFe", "statusMDFe", "protocolo", "mensagemRetornoSefaz", "motivo"}));
  EXPECT_TRUE(q.Element.Children[0].Nil);
  EXPECT_EQ(q.Element.Children[1].Text, "Encerrado");

  const MethodEntry& m = InvRegistry().Get("IMDFe").Method(row.op);
  ASSERT_EQ(m.params.size(), 6u);
  // Unregistered, the parameter is still listed among the six, but with empty info and no flags.
  EXPECT_FALSE(m.params[3].registered);
  EXPECT_EQ(m.params[3].info, "");
  EXPECT_EQ(m.params[3].flags, efNone);
  // A registered namespace is stored as an attribute text of the form [Namespace="..."], so the
  // quotes and brackets belong to the comparison.
  EXPECT_EQ(m.params[1].info, "[Namespace=\"" + ns + "\"]");
  EXPECT_EQ(m.params[1].flags, efNone);
  for (size_t i : {0u, 2u, 4u, 5u}) EXPECT_EQ(m.params[i].flags, efNillable) << m.params[i].name;
  EXPECT_EQ(RemClassRegistry().FindType(desc::StatusMDFe)->ns, ns);
}

// The status query's answer: the result element of the operation, in the
// results' namespace, read into its envelope with the status as its payload.
TEST_F(MDFeInterface, TheStatusQueryReadsEachStatusIntoItsEnvelope) {
  const Row& row = RowOf("ConsultaStatusMDFePorChaveCTe");
  for (int v = 0; v < kStatusCount; ++v) {
    SCOPED_TRACE(kStatuses[v]);
    // Only the payload element changes from round to round; the message code, the date and the
    // success flag checked below come with EnvelopeReply.
    peer.ReplyResult(row.op, EnvelopeReply(row.slot, std::string("<a:Objeto>") + kStatuses[v] + "</a:Objeto>"));
    std::unique_ptr<RetornoOfStatusMDFeCgwIm_SdB2> r = client->ConsultaStatusMDFePorChaveCTe(kChave);
    ASSERT_NE(r, nullptr);
    // Class descriptions are compared by address, which proves the exact class and not just an
    // equal name.
    EXPECT_EQ(&r->ClassType(), &RetornoOfStatusMDFeCgwIm_SdB2::StaticClassInfo());
    EXPECT_TRUE(r->Objeto_Specified());
    // The name is read back to its position, so "Autorizado" must give 4. Together with the
    // situation update this covers the status names in both directions.
    EXPECT_EQ(static_cast<int>(r->Objeto()), v);
    EXPECT_TRUE(r->Status());
    EXPECT_EQ(r->CodigoMensagem(), 206);
    EXPECT_EQ(r->DataRetorno(), "20/12/2026 05:30:00");
    const SoapRequest q = peer.Last();
    // Exactly one child, so indexing the first one is valid and no extra element goes out.
    ASSERT_EQ(q.Element.Children.size(), 1u);
    EXPECT_EQ(q.Element.Children[0].Name, "chaveCTe");
    EXPECT_EQ(q.Element.Children[0].Text, kChave);
  }
  // No status in the answer: the payload stays unassigned.
  peer.ReplyResult(row.op, "<a:CodigoMensagem>404</a:CodigoMensagem><a:Status>false</a:Status>");
  auto r = client->ConsultaStatusMDFePorChaveCTe(kChave);
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(r->Objeto_Specified());
  EXPECT_FALSE(r->Status());
  // A status the service does not have is an error, not the first status.
  peer.ReplyResult(row.op, "<a:Objeto>Arquivado</a:Objeto><a:Status>true</a:Status>");
  EXPECT_THROW(client->ConsultaStatusMDFePorChaveCTe(kChave), ESOAPDomConvertError);

  const MethodEntry& m = InvRegistry().Get("IMDFe").Method(row.op);
  // The result element is the operation's name with "Result" added.
  EXPECT_EQ(m.returnName, "ConsultaStatusMDFePorChaveCTeResult");
  // The envelope's namespace differs from that of the status and from the interface's own.
  EXPECT_EQ(m.result.ns, DataContractNs("VUD.WebService"));
  EXPECT_EQ(&m.decl->result->declaredClass(), &RetornoOfStatusMDFeCgwIm_SdB2::StaticClassInfo());
}

TEST_F(MDFeInterface, TheXmlUploadIsAStreamThatCarriesAnyBytesWhole) {
  // The accented letter in the city takes two bytes in UTF-8, so an upload treated as text in
  // another encoding would change it.
  const UploadDocument manifest{"mdfeProc", "infMDFe",
                                "<infMunDescarga><xMunDescarga>São Paulo</xMunDescarga></infMunDescarga>",
                                2 * 1024 * 1024};
  // The expected answer must equal the text in the RetornoOfstring2 row of Payloads; change both
  // together.
  CheckUploadCarriesAnyBytesWhole<StreamBody>("EnviarArquivoXMLMDFe", manifest, desc::StreamBody, "recibo <1> ção",
                                              [](IMDFe& c, const StreamBody& s) { return c.EnviarArquivoXMLMDFe(s); });
}

// A manual-manifest request with each of its lists and its vehicle: each
// list in the request's namespace, its items named and qualified by their
// own types; the answer's protocol read back.
TEST_F(MDFeInterface, TheManualRequestSendsEachListWithItsItemNamesAndReadsItsProtocol) {
  // Lives on the stack and is passed by address; the client only borrows it, and the test keeps
  // ownership.
  MDFeManual2 manual;
  ArrayOfCIOT ciots;
  // Two items, so that a list sending only its first, or the same one twice, is caught by the
  // check of the second number further down.
  for (const char* numero : {"123456789012", "210987654321"}) {
    auto c = std::make_unique<CIOT2>();
    c->SetNumero(numero);
    c->SetCNPJCPFResponsavel("12345678000195");
    ciots.push_back(std::move(c));
  }
  // Lists own their items through unique pointers, so they are moved in and ciots must not be read
  // after this.
  manual.SetListaCIOT(std::move(ciots));
  ArrayOfValePedagio vales;
  auto vale = std::make_unique<ValePedagio2>();
  vale->SetNumeroComprovante("VP-1");
  vales.push_back(std::move(vale));
  manual.SetListaValePedagio(std::move(vales));
  ArrayOfMotorista motoristas;
  auto motorista = std::make_unique<Motorista2>();
  motorista->SetCPF("12345678909");
  motoristas.push_back(std::move(motorista));
  manual.SetMotoristas(std::move(motoristas));
  // The one list of plain numbers: its items are values with no class or fields, which is why it
  // is checked differently below.
  manual.SetProtocolosDasCargas(ArrayOfint{11, 12});
  auto veiculo = std::make_unique<Veiculo2>();
  veiculo->SetPlaca("ABC1D23");
  manual.SetVeiculo(std::move(veiculo));

  const Row& row = RowOf("SolicitarEmissaoMDFe");
  peer.ReplyResult(row.op, Reply(row));
  auto r = client->SolicitarEmissaoMDFe(&manual);
  ASSERT_NE(r, nullptr);
  ASSERT_NE(r->Objeto(), nullptr);
  // The answer's payload comes from the row of Payloads for this result class, which is where the
  // 4711 is set.
  EXPECT_EQ(&r->Objeto()->ClassType(), &ProtocoloMDFeManual2::StaticClassInfo());
  EXPECT_TRUE(r->Objeto()->protocoloMDFeManual_Specified());
  EXPECT_EQ(r->Objeto()->protocoloMDFeManual(), 4711);

  const SoapRequest q = peer.Last();
  ASSERT_EQ(q.Element.Children.size(), 1u);
  const SoapElement& e = q.Element.Children[0];
  EXPECT_EQ(e.Name, "mdfeManual");
  EXPECT_EQ(e.Namespace, DataContractNs(kWebServiceMDFe));
  // The parts that were not assigned do not appear at all, neither empty nor nil.
  ASSERT_EQ(Names(e), (std::vector<std::string>{"ListaCIOT", "ListaValePedagio", "Motoristas", "ProtocolosDasCargas",
                                                "Veiculo"}));
  // The list elements belong to the request's namespace; only their content changes to the item's.
  for (const SoapElement& list : e.Children) EXPECT_EQ(list.Namespace, DataContractNs(kWebServiceMDFe)) << list.Name;
  // The namespace holds for both the item and the field inside it, since an item and its fields
  // come from the same type.
  struct Item {
    const char* list;
    const char* name;
    std::string ns;
    size_t count;
    const char* field;  // "" for a number
    const char* value;  // of the first item
  };
  // Three namespaces meet in one request: the CIOT and toll items share one, the drivers use that
  // of the load, and the numbers use the general one for arrays.
  const Item items[] = {
      {"ListaCIOT", "CIOT", DataContractNs(kMDFeNs), 2, "Numero", "123456789012"},
      {"ListaValePedagio", "ValePedagio", DataContractNs(kMDFeNs), 1, "NumeroComprovante", "VP-1"},
      {"Motoristas", "Motorista", DataContractNs(kCarga), 1, "CPF", "12345678909"},
      {"ProtocolosDasCargas", "int", kWcfArraysNs, 2, "", "11"},
  };
  for (const Item& it : items) {
    SCOPED_TRACE(it.list);
    const SoapElement* list = e.Child(it.list);
    ASSERT_NE(list, nullptr);
    // Must stop on a mismatch, because the first item is read afterwards without another check;
    // each count in the table is at least 1.
    ASSERT_EQ(list->Children.size(), it.count);
    // Names and namespaces are checked for each item, values only for the first; the second values
    // follow after the loop.
    for (const SoapElement& item : list->Children) {
      EXPECT_EQ(item.Name, it.name);
      EXPECT_EQ(item.Namespace, it.ns);
    }
    const SoapElement& first = list->Children[0];
    // A number has its value as the text of the item itself, so there is no child element to look
    // up.
    if (!*it.field) {
      EXPECT_EQ(first.Text, it.value);
      continue;
    }
    const SoapElement* field = first.Child(it.field);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Namespace, it.ns);
    EXPECT_EQ(field->Text, it.value);
  }
  EXPECT_EQ(e.Child("ListaCIOT")->Children[1].Child("Numero")->Text, "210987654321");
  EXPECT_EQ(e.Child("ProtocolosDasCargas")->Children[1].Text, "12");
  // The vehicle is a single object and not a list, so it has no item level: the element keeps the
  // request's namespace and its fields switch to that of the fleet.
  const SoapElement* placa = e.Child("Veiculo")->Child("Placa");
  ASSERT_NE(placa, nullptr);
  EXPECT_EQ(placa->Namespace, DataContractNs("Durudoz.ObjetosDeValor.Embarcador.Frota"));
  EXPECT_EQ(placa->Text, "ABC1D23");
}

// A waterway manifest: its carrier is the company of the plain value
// namespace, its modal travels as its name, its terminals as items of the
// load namespace.
TEST_F(MDFeInterface, TheWaterwayManifestSendsItsCarrierModalAndTerminals) {
  MDFeAquaviario2 aquaviario;
  auto mdfe = std::make_unique<MDFe2>();
  mdfe->SetChave(kChave);
  aquaviario.SetMDFe(std::move(mdfe));
  ArrayOfTerminalPorto destino;
  auto terminal = std::make_unique<TerminalPorto2>();
  terminal->SetCodigoTerminal("T-SSZ");
  destino.push_back(std::move(terminal));
  aquaviario.SetTerminaisDestino(std::move(destino));
  aquaviario.SetTipoModalMDFe(TipoModalMDFe::Aquaviario);
  auto empresa = std::make_unique<Empresa3>();
  empresa->SetCNPJ("12345678000195");
  aquaviario.SetTransportadoraEmitente(std::move(empresa));
  // Setting false still marks the field as assigned. Without this call the element would be
  // missing from the request, which is not the same message.
  aquaviario.SetUsarDadosCTe(false);

  const Row& row = RowOf("EnviarMDFeAquaviario");
  peer.ReplyResult(row.op, Reply(row));
  auto r = client->EnviarMDFeAquaviario(&aquaviario);
  ASSERT_NE(r, nullptr);
  // The payload itself is the boolean of the answer, true in its row of Payloads.
  EXPECT_TRUE(r->Objeto());

  const SoapRequest q = peer.Last();
  ASSERT_EQ(q.Element.Children.size(), 1u);
  const SoapElement& e = q.Element.Children[0];
  EXPECT_EQ(e.Name, "mdfeAquaviario");
  EXPECT_EQ(e.Namespace, DataContractNs(kWebServiceMDFe));
  // Only what was assigned, in wire order; false is assigned.
  ASSERT_EQ(Names(e), (std::vector<std::string>{"MDFe", "TerminaisDestino", "TipoModalMDFe", "TransportadoraEmitente",
                                                "UsarDadosCTe"}));
  // Holds for the direct children alone; the carrier's and the terminal's fields switch namespace
  // one level deeper.
  for (const SoapElement& c : e.Children) EXPECT_EQ(c.Namespace, DataContractNs(kWebServiceMDFe)) << c.Name;
  EXPECT_EQ(e.Child("MDFe")->Child("Chave")->Text, kChave);
  // An enumeration inside an object also travels as its name and not as its number.
  EXPECT_EQ(e.Child("TipoModalMDFe")->Text, "Aquaviario");
  EXPECT_EQ(e.Child("UsarDadosCTe")->Text, "false");
  const SoapElement* cnpj = e.Child("TransportadoraEmitente")->Child("CNPJ");
  ASSERT_NE(cnpj, nullptr);
  EXPECT_EQ(cnpj->Namespace, DataContractNs("Durudoz.ObjetosDeValor"));
  EXPECT_EQ(cnpj->Text, "12345678000195");
  // Checked access: an empty list throws and fails the test here instead of reading past the end.
  const SoapElement& item = e.Child("TerminaisDestino")->Children.at(0);
  EXPECT_EQ(item.Name, "TerminalPorto");
  EXPECT_EQ(item.Namespace, DataContractNs(kCarga));
  EXPECT_EQ(item.Child("CodigoTerminal")->Text, "T-SSZ");
}

TEST(MDFeInterfaceRegistration, TheInterfaceRegistersInTheServicesOrder) {
  // A registry of its own, so the log holds only what this one call registers, whatever the
  // program registered at start.
  TInvokableClassRegistry inv;
  RegisterIMDFeInterface(inv);
  CheckRegistrationOrder(inv, Operations());
  size_t operations = 0, params = 0;
  for (const auto& r : inv.Log()) {
    // The comparison adds 1 when true and 0 otherwise, counting both kinds of call in one pass.
    operations += r.call == "RegisterMethodInfo";
    params += r.call == "RegisterParamInfo";
  }
  EXPECT_EQ(operations, 11u);
  // The table has 30 parameters; 12 numbers and the one date are not registered, which leaves 17.
  // The other 11 match one entry for each operation's result, 28 together. A new number parameter
  // leaves this unchanged, a new text adds one.
  EXPECT_EQ(params, 28u);

  const InterfaceEntry& e = inv.Get("IMDFe");
  // Identity, default namespace and action are part of the contract with the service, so they are
  // spelled out here instead of being read from the client.
  CheckInterfaceEntry(e, "IMDFe", "{5C66A51F-2581-396D-29FE-2EF0CA825275}", "SolicitarEmissaoMDFe",
                      "http://tempuri.org/IMDFe/SolicitarEmissaoMDFe", 11u, Operations());
  for (const MethodEntry& m : e.methods)
    EXPECT_EQ(e.SOAPActionOf(m.decl->name), "http://tempuri.org/IMDFe/" + m.decl->name);
  // The declared class decides how the argument is written, so the two object parameters are
  // checked against the exact classes the tests above send.
  EXPECT_EQ(&e.Method("SolicitarEmissaoMDFe").decl->params[0].type->declaredClass(),
            &MDFeManual2::StaticClassInfo());
  EXPECT_EQ(&e.Method("EnviarMDFeAquaviario").decl->params[0].type->declaredClass(),
            &MDFeAquaviario2::StaticClassInfo());

  // Kept after the log has been counted, since it is handed the registration function again and
  // the counts above are for a single run.
  CheckRegistersOnce(inv, RegisterIMDFeInterface, "IMDFe", 11u);
  // The module holds no address: whoever calls the service gives one.
  EXPECT_EQ(testkit::Raised<ESOAPHTTPException>([] { GetIMDFe(""); }), "No address was given for the service IMDFe");
}

}  // namespace nf::tms::mdfe::test
