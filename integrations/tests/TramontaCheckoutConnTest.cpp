// The checkout connection against a local HTTPS checkout service: the own
// connection's set-up, what goes out per operation letter and
// authentication, each kind of failure as an error document, the expired
// stand-in reply, and the log rows each call leaves.
#include "integrations/TramontaCheckoutConn.h"

#include <gtest/gtest.h>

#include "host/Emulation.h"
#include "integrations/tests/CheckoutFixture.h"
#include "testkit/Raised.h"
#include "platform/net/Json.h"

namespace checkouttest {
namespace {

using nf::integracoes::ErroJson;
using nf::integracoes::TAutenticacao;
using nf::integracoes::TJson;
using nf::integracoes::TTramontaCheckoutConn;

class TramontaCheckoutConnTest : public CheckoutTest {
protected:
  // One call of the resource ConsultarPagamentoCheckoutOrderNumber (id 26).
  std::string Chama(const std::string& operacao = "G", const std::string& parametro = "ord-500",
                    TAutenticacao autenticacao = TAutenticacao::OAUTH2, bool verifica = false, bool vigente = false,
                    const std::string& recurso = "ConsultarPagamentoCheckoutOrderNumber", const std::string& api = kApi) {
    TTramontaCheckoutConn conn;
    TJson corpo = TJson::object();
    if (operacao != "G" && operacao != "D") corpo["valor"] = "100";
    return conn.RequestJson(api, operacao, peers::kCheckoutOrdersPath, recurso, "500", corpo, parametro, status,
                            retorno, operacao, autenticacao, verifica, vigente);
  }
  // A bearer token the service issued, stored in the API row.
  std::string TokenValido() {
    TTramontaCheckoutConn conn;
    int s = 0;
    std::string r;
    EXPECT_EQ(conn.RequestJson(kApi, "I", peers::kCheckoutTokenPath, "", "500", TJson::object(), "", s, r, "I",
                               TAutenticacao::BASIC, false, false),
              "OK");
    std::string token = net::ParseJson(r)["access_token"].get<std::string>();
    TokenGuardado(token, 1);
    return token;
  }
  int status = -1;
  std::string retorno;
};

TEST_F(TramontaCheckoutConnTest, AGetCarriesTheBearerTokenAndLogsTheConcludedCallOnTheOwnConnection) {
  const std::string token = TokenValido();
  peer.SetOrder("ord-500", {.Status = "AUTHORIZED", .UnitPrice = 100000});
  EXPECT_EQ(Chama(), "OK");
  EXPECT_EQ(status, 200);
  auto pedidos = peer.Requests();
  ASSERT_EQ(pedidos.size(), 2u);  // the token, then the call
  EXPECT_EQ(pedidos[0].Authorization, "Basic Y2xpZW50ZS1jaWVsbzpTZWdyZWRvI0NpZWxvLTc3");  // trimmed id and secret
  EXPECT_EQ(pedidos[1].Method, "GET");
  EXPECT_EQ(pedidos[1].Target, "/api/public/v2/orders/ord-500");
  EXPECT_EQ(pedidos[1].Authorization, "Bearer " + token);
  EXPECT_EQ(pedidos[1].Body, "");
  EXPECT_EQ(net::ParseJson(retorno)["payment"]["status"], "AUTHORIZED");
  // The token request names no resource: only the call is logged.
  EXPECT_EQ(Log(), std::vector<std::string>{"26|CONSULTA|500|Integração Concluida|0|"});
  EXPECT_EQ(TextosLog(), std::vector<std::string>{"{}|" + retorno + "|" + retorno});
  EXPECT_EQ(Recurso(26), "Integração OK|18/12/2026 08:30");
  // Server, user and password of Database1, nothing else; then the role and
  // the national-language settings.
  EXPECT_EQ(parametrosProprios, "SERVER NAME=KORVA\r\nUSER NAME=NFUSER\r\nPASSWORD=SenhaDoBanco7\r\n");
  ASSERT_FALSE(proprias.empty());
  EXPECT_EQ(db::HostObjects::Instance().SessionVariable(*proprias.back(), host::emulation::kNlsCalls).AsInteger(), 1);
  const std::string comandos = LogDeComandos();
  EXPECT_NE(comandos.find("SET ROLE KORVA_USER IDENTIFIED BY ********\nBEGIN KORVA.SET_NLS_PARAMETERS; END;"),
            std::string::npos);
  EXPECT_EQ(comandos.find(kSenhaPapel), std::string::npos);
}

TEST_F(TramontaCheckoutConnTest, OperationLettersChooseTheMethodAndOnlyPostPutAndPatchCarryTheBody) {
  struct Caso {
    const char* letra;
    const char* metodo;
    const char* palavra;
    bool corpo;
  };
  const Caso casos[] = {{"I", "POST", "INCLUSÃO", true},   {"U", "PUT", "ALTERAÇÃO", true},
                        {"G", "GET", "CONSULTA", false},   {"D", "DELETE", "EXCLUSÃO", false},
                        {"P", "PATCH", "PATCH", true},     {"", "PATCH", "PATCH", true}};
  TokenValido();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.metodo);
    const size_t antes = peer.Requests().size();
    peer.ReplyNext(200, R"({"status":1})");
    EXPECT_EQ(Chama(c.letra, "ord-500/x"), "OK");
    auto pedidos = peer.Requests();
    ASSERT_EQ(pedidos.size(), antes + 1);
    EXPECT_EQ(pedidos.back().Method, c.metodo);
    EXPECT_EQ(pedidos.back().Target, "/api/public/v2/orders/ord-500/x");
    EXPECT_EQ(pedidos.back().Body, c.corpo ? R"({"valor":"100"})" : "");
    EXPECT_EQ(pedidos.back().ContentType, c.corpo ? "application/json" : "");
    EXPECT_EQ(Log().back(), std::string("26|") + c.palavra + "|500|Integração Concluida|0|");
  }
}

TEST_F(TramontaCheckoutConnTest, WithoutAParameterTheRequestGoesToTheServicePathAlone) {
  TokenValido();
  peer.ReplyNext(200, "{}");
  EXPECT_EQ(Chama("G", ""), "OK");
  EXPECT_EQ(peer.Requests().back().Target, "/api/public/v2/orders");
}

TEST_F(TramontaCheckoutConnTest, AnApiWithoutAddressIsAServerSideFailureAndSendsNothing) {
  for (const char* caso : {"sem endereço", "sem linha", "chave não numérica"}) {
    SCOPED_TRACE(caso);
    fx->Exec("DELETE FROM KORVA_MAT.INTEGRACAO_LOG");
    fx->Exec("UPDATE KORVA_MAT.INTEGRACAO_API SET URL = NULL");
    std::string api = std::string(caso) == "sem linha" ? "99" : std::string(caso) == "chave não numérica" ? "2x" : kApi;
    status = -1;
    EXPECT_EQ(Chama("G", "ord-500", TAutenticacao::OAUTH2, false, false, "ConsultarPagamentoCheckoutOrderNumber", api),
              ErroJson("URL API não informado."));
    EXPECT_EQ(status, 500);
    EXPECT_EQ(retorno, ErroJson("URL API não informado."));
    // Logged only where the key names the API whose resource it is.
    if (api == kApi)
      EXPECT_EQ(Log(), std::vector<std::string>{"26|CONSULTA|500|Integração Pendente (Servidor)|1|"});
    else
      EXPECT_TRUE(Log().empty());
  }
  EXPECT_TRUE(peer.Requests().empty());
}

TEST_F(TramontaCheckoutConnTest, AStatusAbove299IsTheErrorDocumentWithTheServicesBody) {
  TokenValido();
  const std::string corpo = R"({"message":"Pedido inválido"})";
  peer.ReplyNext(400, corpo);
  EXPECT_EQ(Chama(), ErroJson("Erro ao executar " + corpo));
  EXPECT_EQ(status, 400);
  EXPECT_EQ(retorno, corpo);
  EXPECT_EQ(Log(), std::vector<std::string>{"26|CONSULTA|500|Integração Pendente (Cliente)|1|"});
  const std::string erro = ErroJson("Erro ao executar " + corpo);
  EXPECT_EQ(TextosLog(), std::vector<std::string>{"{}|" + erro + "|" + erro});
  EXPECT_EQ(Recurso(26), "Integração com pendências|18/12/2026 08:30");
}

TEST_F(TramontaCheckoutConnTest, AnEmpty404ForAnExpiredLinkStandsInAsTheExpiredReply) {
  TokenValido();
  peer.ReplyNext(404, "");
  EXPECT_EQ(Chama("G", "lnk-9/payments", TAutenticacao::OAUTH2, true, false), "OK");
  EXPECT_EQ(status, 404);
  EXPECT_EQ(retorno, TTramontaCheckoutConn::RespostaExpirada());
  EXPECT_EQ(retorno,
            R"({"$id":"1","productId":"","createdDate":"2026-12-18T08:30:00.000Z","orders":[{"$id":"2","orderNumber":"",)"
            R"("createdDate":"2026-12-18T08:30:00.000Z","payment":{"$id":"3","price":"0","numberOfPayments":"1",)"
            R"("createdDate":"2026-12-18T08:30:00.000Z","status":"EXPIRED"}}]})");
  EXPECT_EQ(Log(), std::vector<std::string>{"26|CONSULTA|500|Integração Pendente (Cliente)|1|"});
  EXPECT_EQ(TextosLog(), std::vector<std::string>{"{}||"});  // the reply as it came: empty
}

TEST_F(TramontaCheckoutConnTest, A404IsAnErrorWhileTheAuthorisationHoldsOrWhenItHasABody) {
  struct Caso {
    const char* nome;
    bool verifica, vigente;
    const char* corpo;
  };
  const Caso casos[] = {{"vigente", true, true, ""},
                        {"com corpo", true, false, R"({"message":"not found"})"},
                        {"sem verificação", false, false, ""}};
  TokenValido();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    peer.ReplyNext(404, c.corpo);
    EXPECT_EQ(Chama("G", "lnk-9/payments", TAutenticacao::OAUTH2, c.verifica, c.vigente),
              ErroJson(std::string("Erro ao executar ") + c.corpo));
    EXPECT_EQ(retorno, c.corpo);
  }
}

TEST_F(TramontaCheckoutConnTest, ANetworkFailureKeepsTheStatusAndIsLoggedAsARefusedConnection) {
  fx->Exec("UPDATE KORVA_MAT.INTEGRACAO_API SET URL = :U",
           {db::Bind{"U", "https://127.0.0.1:" + std::to_string(peers::UnusedLocalPort())}});
  status = 7;
  EXPECT_EQ(Chama(), ErroJson("Erro ao executar "));
  EXPECT_EQ(status, 7);
  EXPECT_EQ(retorno, "");
  EXPECT_EQ(Log(), std::vector<std::string>{"26|CONSULTA|500|Conexão Recusada (Servidor não está online)|1|"});
  EXPECT_EQ(Recurso(26), "Não Houve Integração|18/12/2026 08:30");
}

TEST_F(TramontaCheckoutConnTest, APeerWhoseCertificateIsNotTrustedIsNeverTalkedTo) {
  TokenValido();
  const size_t antes = peer.Requests().size();
  net::DefaultHttpSettings().CAFile = "";  // the system's authorities only
  EXPECT_EQ(Chama(), ErroJson("Erro ao executar "));
  EXPECT_EQ(peer.Requests().size(), antes);
}

TEST_F(TramontaCheckoutConnTest, ACallWithoutAResourceNameIsMadeButNeverLogged) {
  TokenValido();
  peer.ReplyNext(200, "{}");
  EXPECT_EQ(Chama("G", "ord-500", TAutenticacao::OAUTH2, false, false, ""), "OK");
  peer.ReplyNext(500, "falhou");
  EXPECT_EQ(Chama("G", "ord-500", TAutenticacao::OAUTH2, false, false, "NaoExiste"), ErroJson("Erro ao executar falhou"));
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(Recurso(26), "|");
}

TEST_F(TramontaCheckoutConnTest, TwoFailingCallsForTheSameKeyBothStayPending) {
  TokenValido();
  peer.ReplyNext(500, "um");
  peer.ReplyNext(503, "dois");
  Chama();
  Chama();
  EXPECT_EQ(Log(), (std::vector<std::string>{"26|CONSULTA|500|Integração Pendente (Servidor)|1|",
                                             "26|CONSULTA|500|Integração Pendente (Servidor)|1|"}));
}

TEST_F(TramontaCheckoutConnTest, WithoutTheSharedDatabasesServerAndUserNothingConnects) {
  fx->Database().Params.SetText("PASSWORD=x\r\n");
  EXPECT_EQ(Chama(), ErroJson("Não foi possível conectar ao banco de dados."));
  EXPECT_TRUE(proprias.empty());
  EXPECT_TRUE(peer.Requests().empty());
  TTramontaCheckoutConn conn;
  EXPECT_EQ(testkit::Raised([&] { conn.Banco(); }), "Não foi possível conectar ao banco de dados.");
}

TEST_F(TramontaCheckoutConnTest, ResourceLookupsGoByTheApiKey) {
  TTramontaCheckoutConn conn;
  EXPECT_TRUE(conn.RecursoHabilitado(kApi, "capturartransacao"));
  EXPECT_FALSE(conn.RecursoHabilitado("3", "CapturarTransacao"));
  EXPECT_FALSE(conn.RecursoHabilitado("x", "CapturarTransacao"));
  EXPECT_EQ(conn.RetornaNomeServico(kApi, "CAPTURARTRANSACAO"), peers::kCheckoutOrdersPath);
  EXPECT_EQ(conn.RetornaNomeServico(kApi, "Outro"), "Outro");
  EXPECT_EQ(testkit::Raised([&] { conn.RetornaNomeServico("2,5", "Outro"); }), "'2,5' não é um valor inteiro válido.");
  fx->Exec("UPDATE KORVA_MAT.INTEGRACAO_API SET URL = NULL");
  EXPECT_FALSE(conn.RecursoHabilitado(kApi, "CapturarTransacao"));
}

}  // namespace
}  // namespace checkouttest
