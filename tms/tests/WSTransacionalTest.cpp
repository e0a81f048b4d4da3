// The freight-payment client: its request on the wire, a call against a
// local SOAP peer, and the ownership of requests and answers.
#include <gtest/gtest.h>

#include "testkit/WcfSoapPeer.h"
#include "tms/Registrations.h"
#include "tms/pamcard/WSTransacional.h"
#include "tms/soap/SoapClient.h"

namespace nf::tms::test {

using namespace soap;

namespace {

const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><SOAP-ENV:Envelope "
    "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><SOAP-ENV:Body><ns1:execute "
    "xmlns:ns1=\"http://webservice.pamcard.jee.pamcary.com.br\">";
const std::string kTail = "</ns1:execute></SOAP-ENV:Body></SOAP-ENV:Envelope>";

std::unique_ptr<fieldTO> Field(const char* key, const char* value = nullptr) {
  auto f = std::make_unique<fieldTO>();
  f->Setkey(key);
  if (value) f->Setvalue(value);
  return f;
}

std::string Request(const requestTO& r) {
  RegisterSoapClients();
  THTTPRIO rio(WSTransacionalDecl(), "http://127.0.0.1:1/unused");
  return rio.BuildRequest("execute", {InObject(&r)});
}

}  // namespace

TEST(WSTransacional, RequestsOnTheWire) {
  struct Case {
    const char* name;
    std::function<void(requestTO&)> fill;
    std::string arg0;
  };
  const Case cases[] = {
      {"nothing set", [](requestTO&) {}, "<arg0/>"},
      {"empty field list counts as set", [](requestTO& r) { r.Setfields({}); }, "<arg0/>"},
      {"empty context is written", [](requestTO& r) { r.Setcontext(""); }, "<arg0><context/></arg0>"},
      {"a key without value writes only the key",
       [](requestTO& r) {
         responseTO f;
         f.push_back(Field("viagem.id"));
         r.Setfields(std::move(f));
       },
       "<arg0><fields><key>viagem.id</key></fields></arg0>"},
      {"context and fields, inline and unqualified",
       [](requestTO& r) {
         r.Setcontext("InsertFreightContract");
         responseTO f;
         f.push_back(Field("viagem.documento.qtde", "1"));
         f.push_back(Field("viagem.obs", "Pátio & doca"));
         r.Setfields(std::move(f));
       },
       "<arg0><context>InsertFreightContract</context>"
       "<fields><key>viagem.documento.qtde</key><value>1</value></fields>"
       "<fields><key>viagem.obs</key><value>Pátio &amp; doca</value></fields></arg0>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    requestTO r;
    c.fill(r);
    EXPECT_EQ(Request(r), kHead + c.arg0 + kTail);
  }
}

TEST(WSTransacional, SettingFieldsAgainFreesTheFieldsItReplaces) {
  // Under AddressSanitizer a leak or a double free here fails the run.
  requestTO r;
  responseTO first;
  first.push_back(Field("a", "1"));
  first.push_back(nullptr);  // an empty slot is passed over
  r.Setfields(std::move(first));
  responseTO second;
  second.push_back(Field("b", "2"));
  r.Setfields(std::move(second));
  ASSERT_EQ(r.fields().size(), 1u);
  EXPECT_EQ(r.fields()[0]->key(), "b");
}

TEST(WSTransacional, ExecuteAgainstALocalPeer) {
  RegisterSoapClients();
  testkit::WcfSoapPeer peer;
  peer.Serve("", "execute", kPamcardNs);  // the service's action is empty
  peer.ReplyRaw("execute", 200, "text/xml; charset=utf-8",
                testkit::SoapEnvelope("<ns2:executeResponse xmlns:ns2=\"http://webservice.pamcard.jee.pamcary.com.br\">"
                                      "<return><fields><key>mensagem.codigo</key><value>0</value></fields>"
                                      "<fields><key>mensagem.descricao</key><value>Operação realizada</value></fields>"
                                      "<fields><key>viagem.id</key></fields></return></ns2:executeResponse>"));
  requestTO r;
  r.Setcontext("FindCard");
  responseTO f;
  f.push_back(Field("viagem.cartao.numero", "1234"));
  r.Setfields(std::move(f));

  auto client = GetWSTransacional(peer.Url());
  responseTO answer = client->execute(&r);

  EXPECT_EQ(peer.Last().SoapAction, "\"\"");
  EXPECT_EQ(peer.Last().ContentType, "text/xml; charset=utf-8");
  EXPECT_EQ(peer.Last().Body, kHead +
                                 "<arg0><context>FindCard</context><fields><key>viagem.cartao.numero</key>"
                                 "<value>1234</value></fields></arg0>" +
                                 kTail);
  ASSERT_EQ(answer.size(), 3u);
  EXPECT_EQ(answer[0]->key(), "mensagem.codigo");
  EXPECT_EQ(answer[0]->value(), "0");
  EXPECT_EQ(answer[1]->value(), "Operação realizada");
  EXPECT_TRUE(answer[2]->key_Specified());
  EXPECT_FALSE(answer[2]->value_Specified());
}

TEST(WSTransacional, FaultsAndTransportErrorsRaise) {
  RegisterSoapClients();
  testkit::WcfSoapPeer peer;
  peer.Serve("", "execute", kPamcardNs);
  auto client = GetWSTransacional(peer.Url());
  requestTO r;

  peer.ReplyFault("execute", "s:Server", "Contexto inválido", "<codigo>7</codigo>");
  try {
    client->execute(&r);
    ADD_FAILURE() << "no fault raised";
  } catch (const ERemotableException& e) {
    EXPECT_EQ(e.Message(), "Contexto inválido");
    EXPECT_EQ(e.FaultCode(), "s:Server");
    EXPECT_EQ(e.FaultDetail(), "<codigo>7</codigo>");
  }

  peer.ReplyRaw("execute", 404, "text/html", "not here");
  try {
    client->execute(&r);
    ADD_FAILURE() << "no error raised";
  } catch (const ESOAPHTTPException& e) {
    EXPECT_EQ(e.Message(), "HTTP error 404 from " + peer.Url() + ": not here");
    EXPECT_EQ(e.StatusCode(), 404);
  }

  peer.ReplyRaw("execute", 500, "text/xml", testkit::SoapEnvelope("<x:executeResponse xmlns:x=\"urn:x\"/>"));
  try {
    client->execute(&r);
    ADD_FAILURE() << "a 500 answer without a fault was taken as a success";
  } catch (const ESOAPHTTPException& e) {
    EXPECT_EQ(e.StatusCode(), 500);
  }

  peer.ReplyRaw("execute", 200, "text/xml", "<html>proxy page</html>");
  try {
    client->execute(&r);
    ADD_FAILURE() << "no error raised";
  } catch (const ESOAPDomConvertError& e) {
    EXPECT_EQ(e.Message(), "The answer of execute is not a SOAP 1.1 envelope");
  }
  EXPECT_EQ(peer.Calls(), 4u);
}

TEST(WSTransacional, MessagesNeverShowTheAddressCredentials) {
  struct Case { const char* url; const char* shown; };
  const Case cases[] = {
      {"http://user:secret@host:8080/ws?x=@", "http://host:8080/ws?x=@"},
      {"https://host/ws", "https://host/ws"},
      {"http://token@host", "http://host"},
  };
  for (const auto& c : cases) EXPECT_EQ(RedactUrl(c.url), c.shown) << c.url;
}

TEST(WSTransacional, NoAddressNoCall) {
  RegisterSoapClients();
  requestTO r;
  try {
    GetWSTransacional("")->execute(&r);
    ADD_FAILURE() << "called without an address";
  } catch (const ESOAPHTTPException& e) {
    EXPECT_EQ(e.Message(), "No address was given for the service WSTransacional");
  }
}

TEST(WSTransacional, UnreachablePeerTimesOutWithAClearError) {
  RegisterSoapClients();
  HttpTransportSettings s;
  s.connectTimeoutMs = 2000;
  s.receiveTimeoutMs = 2000;
  // Port 1 on the loopback refuses at once; nothing waits for the time-out.
  auto client = GetWSTransacional("http://127.0.0.1:1/soap", std::make_shared<CurlHttpTransport>(s));
  requestTO r;
  try {
    client->execute(&r);
    ADD_FAILURE() << "no error raised";
  } catch (const ESOAPHTTPException& e) {
    EXPECT_EQ(e.Message(), "Error sending the SOAP request to http://127.0.0.1:1/soap: Couldn't connect to server");
  }
}

}  // namespace nf::tms::test
