// Calls of the registration-only clients against a local SOAP peer: RPC
// messages of the URN services, document messages of the WCF-style services.
#include <gtest/gtest.h>

#include <sstream>

#include "testkit/WcfSoapPeer.h"
#include "tms/Registrations.h"
#include "tms/misc/ISDM.h"
#include "tms/misc/ISDMCep.h"
#include "tms/misc/InvoiceCareServicesSoap.h"
#include "tms/misc/VisiLog_Rotas_PRO_WSSoap.h"

namespace nf::tms::test {

using namespace soap;

// GoogleTest builds a new fixture object for each test, so a reply or request held by one peer
// never reaches the next test. What RegisterSoapClients() sets up lies outside the fixture, and it
// runs again before each test, so it has to tolerate being repeated in one process.
class ServiceClients : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterSoapClients();
    // The operations these tests call, by their SOAPActions.
    peer.Serve("urn:U_SDM-ISDMCep#ConsultaCep", "ConsultaCep", "urn:U_SDM-ISDMCep");
    // The RPC services pass their URN as a third argument. The tempuri.org operations further down
    // leave it out and take the default.
    peer.Serve("urn:U_SDM-ISDM#AS_GetRecords", "AS_GetRecords", "urn:U_SDM-ISDM");
    peer.Serve("urn:U_SDM-ISDM#XmlArmazenado", "XmlArmazenado", "urn:U_SDM-ISDM");
    peer.Serve("http://tempuri.org/ObterDadosNFe", "ObterDadosNFe");
    peer.Serve("http://tempuri.org/getRotas", "getRotas");
    peer.Serve("http://tempuri.org/deletePedidosLote", "deletePedidosLote");
    // Only the operation is served here; the interface behind it is registered by the one test
    // that calls it.
    peer.Serve("urn:Eco#eco", "eco", "urn:Eco");
  }
  testkit::WcfSoapPeer peer;
};

// Common start of the expected RPC requests. It stops inside the open Body, so each expectation
// appends the operation element and both closing tags. Requests are compared as whole strings, so
// attribute order and spacing count too.
const std::string kRpcHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><SOAP-ENV:Envelope "
    "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body "
    "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">";

// Covers both ways an encoded array can carry an item: the first is written inline, the second is
// only href="#r2" and has to be resolved to the multiRef element with that id, which follows the
// return element.
TEST_F(ServiceClients, PostalCodeLookupIsAnEncodedRpcCall) {
  // The reply has to be in place before the call, because the call returns only once it has the
  // parsed result.
  peer.ReplyRaw("ConsultaCep", 200, "text/xml; charset=utf-8",
                testkit::SoapEnvelope("<ns1:ConsultaCepResponse xmlns:ns1=\"urn:U_SDM-ISDMCep\" "
                                      "xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\" "
                                      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                                      "<return xsi:type=\"enc:Array\" enc:arrayType=\"ns2:CepStruct[2]\">"
                                      "<item><cod_munic>4205407</cod_munic><cep>88000-000</cep><endereco>Rua A</endereco>"
                                      "<uf>SC</uf><nome_munic>Florianópolis</nome_munic><bairro>Centro</bairro></item>"
                                      "<item href=\"#r2\"/></return>"
                                      "<multiRef id=\"r2\"><cep>89000-000</cep><uf>SC</uf></multiRef>"
                                      "</ns1:ConsultaCepResponse>"));
  auto client = GetISDMCep(peer.Url());
  CepStructArray found = client->ConsultaCep("hash", "88000-000", "");

  // The quotes belong to the header value and are expected on the wire.
  EXPECT_EQ(peer.Last().SoapAction, "\"urn:U_SDM-ISDMCep#ConsultaCep\"");
  // Only the operation element carries the ns1 prefix; its parameters are unqualified and typed by
  // xsi:type. The empty third argument is still sent, as an empty element.
  EXPECT_EQ(peer.Last().Body, kRpcHead +
                                 "<ns1:ConsultaCep xmlns:ns1=\"urn:U_SDM-ISDMCep\">"
                                 "<pHashAut xsi:type=\"xsd:string\">hash</pHashAut>"
                                 "<cep xsi:type=\"xsd:string\">88000-000</cep>"
                                 "<pInfo xsi:type=\"xsd:string\"/></ns1:ConsultaCep></SOAP-ENV:Body></SOAP-ENV:Envelope>");
  // ASSERT stops the test here on a wrong size, since the lines below index both items and would
  // otherwise read past the end.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->nome_munic, "Florianópolis");
  EXPECT_EQ(found[0]->bairro, "Centro");
  EXPECT_EQ(found[1]->cep, "89000-000");
  // The multiRef has no endereco element, and a member missing from the reply reads as an empty
  // string.
  EXPECT_EQ(found[1]->endereco, "");
}

// Only cep is set, yet the other five members appear as empty elements in their fixed order.
// Without encoding, the members are qualified with ns1 and carry no xsi:type.
TEST_F(ServiceClients, RequiredMembersOfRecordsAreAlwaysWritten) {
  CepStruct c;
  c.cep = "88000-000";
  EXPECT_EQ(ObjectToXml(c, "CepStruct", "urn:ActionWebService"),
            "<ns1:CepStruct xmlns:ns1=\"urn:ActionWebService\"><ns1:cod_munic/><ns1:cep>88000-000</ns1:cep>"
            "<ns1:endereco/><ns1:uf/><ns1:nome_munic/><ns1:bairro/></ns1:CepStruct>");
}

// Follows three parameters through one call: params goes out as a string and comes back null,
// owner goes out null and comes back as the integer 9, and recs is only received.
TEST_F(ServiceClients, DataProviderCallWritesBackInOutAndOutParameters) {
  peer.ReplyRaw("AS_GetRecords", 200, "text/xml",
                testkit::SoapEnvelope("<ns1:AS_GetRecordsResponse xmlns:ns1=\"urn:U_SDM-ISDM\" "
                                      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
                                      "<return xsi:type=\"xsd:string\">dados</return>"
                                      "<Params xsi:nil=\"true\"/><OwnerData xsi:type=\"xsd:int\">9</OwnerData>"
                                      "<RecsOut xsi:type=\"xsd:int\">3</RecsOut></ns1:AS_GetRecordsResponse>"));
  auto client = GetISDM(peer.Url());
  core::Variant params(std::string("p"));
  core::Variant owner;
  // Starts at a value the reply does not contain, so the final check for 3 proves that the call
  // wrote it.
  int32_t recs = -1;
  core::Variant r = client->AS_GetRecords("prov", -1, 0, "", params, owner, recs);

  EXPECT_EQ(peer.Last().SoapAction, "\"urn:U_SDM-ISDM#AS_GetRecords\"");
  // RecsOut is missing from the request because it is output only. A variant is typed by its
  // current content: the string gets xsd:string, while the null one gets xsi:nil and no type.
  EXPECT_EQ(peer.Last().Body, kRpcHead +
                                 "<ns1:AS_GetRecords xmlns:ns1=\"urn:U_SDM-ISDM\">"
                                 "<ProviderName xsi:type=\"xsd:string\">prov</ProviderName>"
                                 "<Count xsi:type=\"xsd:int\">-1</Count><Options xsi:type=\"xsd:int\">0</Options>"
                                 "<CommandText xsi:type=\"xsd:string\"/>"
                                 "<Params xsi:type=\"xsd:string\">p</Params><OwnerData xsi:nil=\"true\"/>"
                                 "</ns1:AS_GetRecords></SOAP-ENV:Body></SOAP-ENV:Envelope>");
  EXPECT_EQ(r.AsString(), "dados");
  EXPECT_TRUE(params.IsNull());
  EXPECT_EQ(owner.AsInteger(), 9);
  EXPECT_EQ(recs, 3);
}

// An unsignedByte holds 0 to 255, so 256 is the first value too large. It must raise an error, as
// plain narrowing to a byte would turn it into 0.
TEST_F(ServiceClients, StoredXmlIsASingleByte) {
  peer.ReplyRaw("XmlArmazenado", 200, "text/xml",
                testkit::SoapEnvelope("<ns1:XmlArmazenadoResponse xmlns:ns1=\"urn:U_SDM-ISDM\"><return>1</return>"
                                      "</ns1:XmlArmazenadoResponse>"));
  EXPECT_EQ(GetISDM(peer.Url())->XmlArmazenado("g", "chave"), 1);
  peer.ReplyRaw("XmlArmazenado", 200, "text/xml",
                testkit::SoapEnvelope("<ns1:XmlArmazenadoResponse xmlns:ns1=\"urn:U_SDM-ISDM\"><return>256</return>"
                                      "</ns1:XmlArmazenadoResponse>"));
  // A try block is used because the message is compared as well as the type. If the call returns
  // normally, ADD_FAILURE marks the test as failed.
  try {
    GetISDM(peer.Url())->XmlArmazenado("g", "chave");
    ADD_FAILURE() << "accepted";
  } catch (const ESOAPDomConvertError& e) {
    EXPECT_EQ(e.Message(), "'256' is not a valid unsignedByte value (element return)");
  }
}

TEST_F(ServiceClients, DocumentServicesJoinNamespaceAndOperation) {
  peer.ReplyRaw("ObterDadosNFe", 200, "text/xml; charset=utf-8",
                testkit::SoapEnvelope("<ObterDadosNFeResponse xmlns=\"http://tempuri.org/\">"
                                      "<ObterDadosNFeResult>&lt;nfe/&gt;</ObterDadosNFeResult></ObterDadosNFeResponse>"));
  auto care = GetInvoiceCareServicesSoap(peer.Url());
  // The result is escaped markup inside a text node, so it comes back as the plain string and is
  // not parsed as a child element.
  EXPECT_EQ(care->ObterDadosNFe("u", "p", "4223").Value, "<nfe/>");
  EXPECT_EQ(peer.Last().SoapAction, "\"http://tempuri.org/ObterDadosNFe\"");
  // Document style differs from kRpcHead: no SOAP-ENC namespace or encodingStyle, parameters
  // qualified with ns1, and no xsi:type on them.
  EXPECT_EQ(peer.Last().Body,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><SOAP-ENV:Envelope "
            "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
            "<SOAP-ENV:Body><ns1:ObterDadosNFe xmlns:ns1=\"http://tempuri.org/\"><ns1:userName>u</ns1:userName>"
            "<ns1:Password>p</ns1:Password><ns1:chaveNFe>4223</ns1:chaveNFe></ns1:ObterDadosNFe>"
            "</SOAP-ENV:Body></SOAP-ENV:Envelope>");

  // The escapes are single Latin-1 bytes, E3 for ã and E9 for é. When editing, mind that a hex
  // escape swallows any hex digits after it, so a following letter a to f needs a split literal.
  peer.ReplyRaw("getRotas", 200, "text/xml; charset=iso-8859-1",
                std::string("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>"
                            "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                            "<getRotasResponse xmlns=\"http://tempuri.org/\"><getRotasResult>Rota S\xE3o Jos\xE9"
                            "</getRotasResult></getRotasResponse></s:Body></s:Envelope>"));
  auto rotas = GetVisiLog_Rotas_PRO_WSSoap(peer.Url());
  EXPECT_EQ(rotas->getRotas("a", "1", "", "", "2024-01-01"), "Rota São José");
  EXPECT_EQ(peer.Last().SoapAction, "\"http://tempuri.org/getRotas\"");

  // Without a charset in the header the document's own declaration decides.
  peer.ReplyRaw("deletePedidosLote", 200, "text/xml",
                std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                            "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                            "<deletePedidosLoteResponse xmlns=\"http://tempuri.org/\"><deletePedidosLoteResult>"
                            "Exclus\xE3o feita</deletePedidosLoteResult></deletePedidosLoteResponse></s:Body></s:Envelope>"));
  EXPECT_EQ(rotas->deletePedidosLote("a", "1", "duplicado"), "Exclusão feita");
}

}  // namespace nf::tms::test

namespace nf::tms::test {

// Runs the writer without an envelope, so no prefix is declared beforehand. The list declares ns1
// to ns3 for everything below it, while ns4 is declared again on each member because a sibling's
// declaration is out of scope. The [1] in arrayType is the item count.
TEST_F(ServiceClients, EncodedArraysCarryTheirItemType) {
  CepStructArray cs;
  cs.push_back(std::make_unique<CepStruct>());
  cs.back()->uf = "PR";
  pugi::xml_document doc;
  auto root = doc.append_child("r");
  // The type descriptor and the address must describe the same object, here the array itself.
  SoapXmlWriter(RemClassRegistry(), true).WriteValue(root, TypeOf<CepStructArray>(), &cs, "lista", "", efNone);
  std::ostringstream out;
  // Raw format without a declaration adds no indentation or header, which the exact comparison
  // below depends on.
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  EXPECT_EQ(out.str(),
            "<r><lista xmlns:ns1=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:ns2=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:ns3=\"urn:ActionWebService\" "
            "ns1:type=\"ns2:Array\" ns2:arrayType=\"ns3:CepStruct[1]\"><item ns1:type=\"ns3:CepStruct\">"
            "<cod_munic xmlns:ns4=\"http://www.w3.org/2001/XMLSchema\" ns1:type=\"ns4:string\"/>"
            "<cep xmlns:ns4=\"http://www.w3.org/2001/XMLSchema\" ns1:type=\"ns4:string\"/>"
            "<endereco xmlns:ns4=\"http://www.w3.org/2001/XMLSchema\" ns1:type=\"ns4:string\"/>"
            "<uf xmlns:ns4=\"http://www.w3.org/2001/XMLSchema\" ns1:type=\"ns4:string\">PR</uf>"
            "<nome_munic xmlns:ns4=\"http://www.w3.org/2001/XMLSchema\" ns1:type=\"ns4:string\"/>"
            "<bairro xmlns:ns4=\"http://www.w3.org/2001/XMLSchema\" ns1:type=\"ns4:string\"/></item></lista></r>");
}

// An RPC service in ISO-8859-1, as the insurance-registration service speaks.
const InterfaceDecl& EcoDecl() {
  // A function-local static gives one instance, built on first use, so the registry calls and the
  // client all refer to the same declaration. It describes one method, eco, taking a string texto
  // and returning a string.
  static const InterfaceDecl decl{"IEcoLatin", "{00000000-0000-0000-0000-000000000001}",
                                  {{"eco", {{"texto", &TypeOf<std::string>()}}, &TypeOf<std::string>()}}};
  return decl;
}

TEST_F(ServiceClients, Latin1ServiceGetsLatin1Bytes) {
  // Namespace, charset and SOAPAction pattern are given only to the registry; THTTPRIO receives
  // just the declaration and the URL. Hence the registration comes before the client is created
  // and used.
  InvRegistry().RegisterInterface(EcoDecl(), "urn:Eco", "ISO-8859-1");
  // The placeholder is replaced by the method name, so eco yields urn:Eco#eco, as checked below.
  InvRegistry().RegisterDefaultSOAPAction(EcoDecl(), "urn:Eco#%operationName%");
  peer.Accept("text/xml; charset=ISO-8859-1");
  peer.ReplyRaw("eco", 200, "text/xml; charset=ISO-8859-1",
                std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                            "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                            "<ns1:ecoResponse xmlns:ns1=\"urn:Eco\"><return>AVERBA\xC7\xC3O</return>"
                            "</ns1:ecoResponse></s:Body></s:Envelope>"));
  THTTPRIO rio(EcoDecl(), peer.Url());
  // ç and ã exist in ISO-8859-1 but the euro sign does not, so the text exercises both direct
  // bytes and the fallback.
  std::string texto = "Averbação €", answer;
  // The result is written through the pointer, so answer must have the result type declared in
  // EcoDecl().
  rio.Invoke("eco", {In(texto)}, &answer);
  EXPECT_EQ(answer, "AVERBAÇÃO");
  EXPECT_EQ(peer.Last().ContentType, "text/xml; charset=ISO-8859-1");
  EXPECT_EQ(peer.Last().SoapAction, "\"urn:Eco#eco\"");
  const std::string body = peer.Last().Body;
  EXPECT_NE(body.find("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"), std::string::npos);
  // ç and ã are sent as the single bytes E7 and E3. The euro sign, U+20AC, becomes a character
  // reference with its decimal code 8364, so nothing is lost in the narrower charset.
  EXPECT_NE(body.find(std::string("<texto xsi:type=\"xsd:string\">Averba\xE7\xE3o &#8364;</texto>")), std::string::npos);
}

}  // namespace nf::tms::test
