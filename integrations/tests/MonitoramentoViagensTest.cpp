// The trip-monitoring form against local Pathfind, Trafegus and Ravex peers:
// the parameter validation, each authentication and the stored token, the
// reply's member search, the form's log writer, the request cycle's
// failures, the buttons and the Ravex order send with its state and city
// lookups.
#include "integrations/tests/MonitoramentoFixture.h"

namespace {

using namespace monitoramento_teste;

// --- the parameter and status validation ------------------------------------------

struct CasoValidacao {
  // One row of the validation table. The name is a trace label alone, while the letter goes in
  // twice, through Letra() for the stored company and as the argument of the call, so the two
  // cannot disagree within a row.
  const char* nome;
  const char* letra;
  const char* status;
  const char* acao;
  const char* preparo;  // an UPDATE run first, or nullptr
  // The whole memo in order, compared for equality, so an extra line fails a row as surely as a
  // missing one. Empty for the accepted rows.
  std::vector<std::string> linhas;
  // Expected return value. The loop also takes vErro to be its opposite, so a row states the
  // outcome once.
  bool aceito;
};

// Compared to the last character, accents and punctuation included, so a change of wording in the
// form has to be made here as well.
const char* const kMsgApi =
    "Atenção, API para comunicação com sistema de monitoramento não parametrizada. Verifique nos Parâmetros "
    "Comerciais, aba Sistema Monitoramento";
const char* const kMsgPgr =
    "Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não parametrizada. Verifique nos "
    "Parâmetros Comerciais, aba Sistema Monitoramento";

// Shows that a refusal depends on letter, status and action together. Status 3 is refused as
// cancelled under T and as released under P, and letter Z passes with status 2, which both T and P
// refuse on a send.
TEST_F(MonitoramentoTest, ValidationRefusesByLetterStatusAndActionWithItsLines) {
  // The rows also fix the order of the checks. With API and PGR both NULL just the API line
  // appears, so the PGR check does not add to it. A missing API does not end the validation,
  // though: with status 1 the scheduled-trip line follows it.
  const std::vector<CasoValidacao> casos = {
      {"T sem PGR", "T", "0", "Envia", "UPDATE KORVA_VEN.PARAMETROS SET CODIGO_PGR_PADRAO = NULL", {kMsgPgr}, false},
      {"T sem API", "T", "0", "Envia", "UPDATE KORVA_VEN.PARAMETROS SET ID_API_CARGA_TRAFEGUS = NULL, "
                                       "CODIGO_PGR_PADRAO = NULL", {kMsgApi}, false},
      {"T sem API e agendada", "T", "1", "Envia", "UPDATE KORVA_VEN.PARAMETROS SET ID_API_CARGA_TRAFEGUS = NULL",
       {kMsgApi, "Atenção Viagem Agendada, utilize a opção resolve!"}, false},
      {"T enviada", "T", "2", "Envia", nullptr, {"Atenção Viagem Enviada!"}, false},
      {"T agendada", "T", "1", "Envia", nullptr, {"Atenção Viagem Agendada, utilize a opção resolve!"}, false},
      {"T cancelada, cancela", "T", "3", "Cancela", nullptr, {"Atenção, Viagem Cancelada"}, false},
      {"T cancelada, envia", "T", "3", "Envia", nullptr, {"Atenção Viagem Cancelada"}, false},
      {"T não enviada, resolve", "T", "0", "Resolve", nullptr,
       {"Atenção, viagem não enviada, utilize o botão Envia"}, false},
      {"T aceita", "T", "0", "Envia", nullptr, {}, true},
      {"P liberada", "P", "3", "Envia", nullptr, {"Viagem Liberada"}, false},
      {"P em liberação", "P", "2", "Envia", nullptr, {"Viagem em Liberação, utilize a opção Resolve"}, false},
      {"P não enviada, resolve", "P", "0", "Resolve", nullptr,
       {"Atenção, viagem não enviada, utilize o botão Envia"}, false},
      {"P não liberada, cancela", "P", "1", "Cancela", nullptr, {"Atenção viagem não liberada!"}, false},
      {"P sem rota", "P", "0", "Envia", "UPDATE KORVA_VEN.PEDIDO SET ROTA_MONITORAMENTO_ID = NULL",
       {"Atenção, pedido 900 não possui id de monitoramento informado "}, false},
      {"P sem POI", "P", "0", "Envia", "UPDATE KORVA_VEN.PEDIDO SET ROTA_MONITORAMENTO_POI = NULL",
       {"Atenção, pedido  não possui poi de monitoramento informado "}, false},
      {"P aceita", "P", "0", "Envia", nullptr, {}, true},
      {"X sem API", "X", "0", "Envia", "UPDATE KORVA_VEN.PARAMETROS SET ID_API_RAVEX = NULL", {kMsgApi}, false},
      {"Z passa", "Z", "2", "Envia", nullptr, {}, true},
  };
  for (const CasoValidacao& c : casos) {
    SCOPED_TRACE(c.nome);
    // Each row rebuilds the fixture by hand, since an UPDATE from one row would otherwise still
    // hold in the next. The pairing stays balanced: the framework's own SetUp is closed by the
    // first TearDown here, and the last SetUp by the framework's TearDown.
    TearDown();
    SetUp();
    Letra(c.letra);
    Status(c.status);
    // Runs after SetUp, which would undo it, and ahead of Tela(), so that the form is obtained
    // over the changed parameters.
    if (c.preparo) fx->Exec(c.preparo);
    TF_IntegracaoMonitoramentoViagens& t = Tela();
    t.actionButton = c.acao;
    EXPECT_EQ(t.ValidaParametrizacao(t.vIdApi, c.letra), c.aceito);
    EXPECT_EQ(Linhas(), c.linhas);
    EXPECT_EQ(t.vErro, !c.aceito);
    // The code 999 belongs to refusals. For accepted rows the status code is left unchecked,
    // because the validation makes no promise about it here.
    if (!c.aceito) {
      EXPECT_EQ(t.vStatusCode, 999);
    }
    for (const auto& l : t.memoRetorno->Lines()) EXPECT_EQ(l.Color, ui::clRed);
  }
}

// --- authentication ---------------------------------------------------------------------

TEST_F(MonitoramentoTest, PathfindLogsInWithJsonAndStoresTheTokenWithoutLoggingTheUuid) {
  pathfind.Trust();
  Letra("P");
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  EXPECT_TRUE(t.Autenticacao(t.vIdApi, "Authenticate"));
  auto pedidos = pathfind.Requests();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].Path, "/api/login");
  EXPECT_EQ(pedidos[0].ContentType, "application/json");
  // Compared as text, so the order of the members and the absence of blanks count, not just the
  // values.
  EXPECT_EQ(pedidos[0].Body, R"({"operationCode":"OP77","userCode":"pathfind-user","uuid":"Uuid#Secreto-31"})");
  EXPECT_TRUE(pedidos[0].Accepted);
  // The token is checked in two places because they serve different readers: the stored one lets a
  // later form skip the login, and accessToken serves the rest of this form's action.
  EXPECT_EQ(Token(kApiPathfind), pathfind.LatestToken());
  EXPECT_EQ(t.accessToken, pathfind.LatestToken());
  // A literal minute is expected, so this test depends on the fixture's clock standing at that
  // time. The pointer is what the age of a stored token is measured from.
  EXPECT_EQ(Ponteiro(kApiPathfind), "18/12/2026 08:30");
  auto log = Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].identificador, "Atualização Token INCLUSÃO");
  EXPECT_EQ(log[0].chave, "500");
  EXPECT_EQ(log[0].situacao, "Integração Concluida");
  EXPECT_EQ(log[0].envio, R"({"operationCode":"OP77","userCode":"pathfind-user","uuid":"********"})");
  EXPECT_EQ(log[0].retorno, R"({"token":"********"})");
  SemSegredosNoLog();
}

// The login goes out as a multipart form, unlike Pathfind's JSON, and the token it yields must
// then travel in the header of the next call.
TEST_F(MonitoramentoTest, RavexLogsInWithAPasswordGrantFormAndThenSendsTheBearer) {
  ravex.Trust();
  Letra("X");
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  EXPECT_TRUE(t.Autenticacao(t.vIdApi, "Authenticate"));
  ASSERT_EQ(ravex.Requests().size(), 1u);
  // Just the media type is searched for, since a multipart Content-Type also carries a boundary
  // chosen by the sender.
  EXPECT_NE(ravex.Requests()[0].ContentType.find("multipart/form-data"), std::string::npos);
  EXPECT_TRUE(ravex.Requests()[0].Accepted);
  EXPECT_EQ(Token(kApiRavex), ravex.LatestToken());
  // The following request of the action carries the token.
  ravex.Reply("/estados", 200, R"({"success":true,"id":"42"})");
  // The lookup works on an order, so its number is set and the queries of the action are opened
  // before ObterEstado is called directly. A button click would do these steps itself.
  t.vSequencialPedido = 900;
  t.openQuerys("EnviaPedidoRavex");
  EXPECT_TRUE(t.ObterEstado(t.vIdApi, "obterEstado"));
  ASSERT_EQ(ravex.Requests().size(), 2u);
  EXPECT_EQ(ravex.Requests()[1].Authorization, "Bearer " + ravex.LatestToken());
  // The login form is not logged in any shape, not even masked: its row holds an empty object
  // where Pathfind's holds the masked body.
  EXPECT_EQ(Log()[0].envio, "{}");
  SemSegredosNoLog();
}

// For this service Autenticacao succeeds without a request and without a stored token. The
// credentials go with each call instead, so the first proof that they are right is the operation
// that follows.
TEST_F(MonitoramentoTest, TrafegusSendsBasicAuthenticationAndTheApplicationHeaderWithoutAToken) {
  trafegus.Trust();
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  EXPECT_TRUE(t.Autenticacao(t.vIdApi, "Authenticate"));
  EXPECT_TRUE(trafegus.Requests().empty());
  trafegus.Reply("/veiculo/ABC1D23", 200, R"({"veiculo":[{"codigo_veiculo":"88"}]})");
  // A descriptor built by hand instead of one of the form's own. The key column supplies the end
  // of the path, here /veiculo/ABC1D23, and log operation 2 supplies the word after the
  // description, giving "Busca Veículo CONSULTA".
  mon::DescricaoOperacao d{.nome = "BuscarVeiculo",
                           .dataset = "Q_Romaneio",
                           .chaveAnexada = "PLACA_VEICULO",
                           .regra = mon::Regra::Trafegus,
                           .membroSucesso = "codigo_veiculo",
                           .membroId = "codigo_veiculo",
                           .descricaoLog = "Busca Veículo",
                           .operacaoLog = 2,
                           .linhaSucesso = "Veículo encontrado",
                           .identificadorFalha = "Busca Veículo Pendente",
                           .falhaAntes = "Falha! "};
  EXPECT_TRUE(t.ExecutaOperacao(d, t.vIdApi, "BuscarVeiculo"));
  auto pedidos = trafegus.Requests();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_TRUE(pedidos[0].Accepted);
  EXPECT_EQ(pedidos[0].AppHeader, "417");
  auto log = Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].identificador, "Busca Veículo CONSULTA");
  EXPECT_EQ(log[0].mensagem, "Sucesso");  // letter T: vMsgRetorno

  // Without the installation's application code the peer refuses (401) and
  // the operation aborts after its red line.
  unsetenv("NF_TRAFEGUS_APP");
  // The exception carries no detail, so the state checked below must be set before it is raised:
  // status, identifier and a line made of falhaAntes followed by the reply's body.
  EXPECT_THROW(t.ExecutaOperacao(d, t.vIdApi, "BuscarVeiculo"), core::EAbort);
  EXPECT_EQ(t.UltimoStatus(), 401);
  EXPECT_EQ(t.vStatusCode, 401);
  EXPECT_EQ(t.vIdentificador, "Busca Veículo Pendente");
  EXPECT_EQ(Linhas().back(), R"(Falha! {"message":"Unauthorized"})");
  EXPECT_EQ(trafegus.Requests().back().AppHeader, "");
  SemSegredosNoLog();
}

// Brackets the lifetime from both sides: at 119 minutes the stored token serves, at 121 it does
// not. A change of the limit to either side of these two ages breaks one half of the test.
TEST_F(MonitoramentoTest, AStoredTokenIsReusedAt119MinutesAndFetchedAgainAt121) {
  pathfind.Trust();
  Letra("P");
  TokenGuardado(kApiPathfind, "token-guardado", 119);
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  EXPECT_TRUE(t.Autenticacao(t.vIdApi, "Authenticate"));
  EXPECT_EQ(pathfind.LoginCount(), 0);
  EXPECT_EQ(t.accessToken, "token-guardado");
  // Reusing a token leaves no log row, so the log counts fetches and not authentications.
  EXPECT_TRUE(Log().empty());

  TokenGuardado(kApiPathfind, "token-guardado", 121);
  // A second form is taken because the first already holds a token in accessToken. This one has to
  // decide from the stored token and its pointer.
  TF_IntegracaoMonitoramentoViagens& u = Tela();
  EXPECT_TRUE(u.Autenticacao(u.vIdApi, "Authenticate"));
  EXPECT_EQ(pathfind.LoginCount(), 1);
  EXPECT_EQ(Token(kApiPathfind), pathfind.LatestToken());
  EXPECT_EQ(Ponteiro(kApiPathfind), "18/12/2026 08:30");
}

// After a failed login the old token and its pointer must both stay as they were. Moving the
// pointer would make a token of 121 minutes look fresh, and the next action would use it instead
// of logging in again.
TEST_F(MonitoramentoTest, AFailedTokenCallLogs999KeepsTheOldTokenAndDoesNotExtendIt) {
  ravex.Trust();
  Letra("X");
  TokenGuardado(kApiRavex, "token-velho", 121);
  const std::string antes = Ponteiro(kApiRavex);
  // The failing reply carries a token on purpose. The name "vazado" must turn up neither in the
  // stored token nor in the memo line nor in the log.
  ravex.FailLogins(500, R"({"error":"indisponível","access_token":"vazado"})");
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  EXPECT_FALSE(t.Autenticacao(t.vIdApi, "Authenticate"));
  EXPECT_TRUE(t.vErro);
  // The form keeps the real HTTP status while the log row is written under 999. The situation
  // below shows it: 999 gives "Integração Pendente (Falha)", whereas a server status such as 503
  // gives "Integração Pendente (Servidor)".
  EXPECT_EQ(t.vStatusCode, 500);
  EXPECT_EQ(t.vRecurso, "Authenticate");
  EXPECT_EQ(t.vIdentificador, "Validação Token Pendente");
  EXPECT_EQ(Token(kApiRavex), "token-velho");
  EXPECT_EQ(Ponteiro(kApiRavex), antes);
  ASSERT_EQ(Linhas().size(), 1u);
  // A result of 0 from rfind with start 0 means "begins with". The rest of the line is left open,
  // apart from the check that the reply's token is not in it.
  EXPECT_EQ(Linhas()[0].rfind("Erro ao executar ", 0), 0u);
  EXPECT_EQ(Linhas()[0].find("vazado"), std::string::npos);
  auto log = Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].identificador, "Atualização Token Falha INCLUSÃO");
  EXPECT_EQ(log[0].situacao, "Integração Pendente (Falha)");
  EXPECT_EQ(log[0].resolve, 1);
  EXPECT_EQ(log[0].retorno.find("vazado"), std::string::npos);
  EXPECT_EQ(log[0].envio, "{}");
}

// --- the reply's member search ------------------------------------------------------------

TEST(MonitoramentoJson, MemberSearchIsDepthFirstCaseBlindAndStopsAsSpecified) {
  struct Caso {
    const char* json;
    const char* membro;
    const char* valor;
  };
  const std::vector<Caso> casos = {
      {R"({"a":{"success":true}})", "SUCCESS", "true"},
      {R"([{"success":true}])", "success", ""},
      {R"({"data":{"id":1}})", "data", ""},  // an object is never returned
      {R"({" id ":"7"})", "id", "7"},
      {R"({"id":12.5})", "ID", "12.5"},
      {R"({"id":null,"x":{"id":"9"}})", "id", ""},            // empty at the top ends the search
      {R"({"x":{"id":""},"id":"3"})", "id", "3"},             // empty inside goes on after it
      {R"({"lista":[{"id":"5"},{"id":"6"}]})", "id", "5"},     // first element only
      {R"({"lista":[1,2],"id":"8"})", "id", ""},               // a first element that is no object
      {R"({"nome":"São José"})", "nome", "Sao Jose"},          // folded to ASCII
      {R"({"nome":"€"})", "nome", "?"},
      {"<html>erro</html>", "id", ""},
      {"", "id", ""},
  };
  // Values come back folded to ASCII, "São José" as "Sao Jose", and a character without a
  // counterpart as "?". A result is therefore not fit for comparison with the accented original.
  for (const Caso& c : casos) EXPECT_EQ(mon::getCamposJsonString(c.json, c.membro), c.valor) << c.json;
}

// Four statuses have texts of their own or shared, and 402 and 499 show the general one for other
// client errors. Status 500 raises nothing, so a caller that relies on this check alone goes on
// after a server error.
TEST(MonitoramentoJson, StatusCheckRaisesTheCommunicationTexts) {
  struct Caso {
    int status;
    // A null text means that the status must pass without an exception.
    const char* texto;
  };
  for (const Caso& c : std::vector<Caso>{{400, "Falha de Comunicação, verifique a URL no Cadastro de API"},
                                         {404, "Falha de Comunicação, verifique a URL no Cadastro de API"},
                                         {401, "Acesso não Autorizado, verifique as Credenciais no Cadastro de API"},
                                         {403, "Falha de Comunicação, verifique as regras de Acesso a Internet"},
                                         {402, "Falha de Comunicação"},
                                         {499, "Falha de Comunicação"},
                                         {200, nullptr},
                                         {500, nullptr}}) {
    if (c.texto) {
      // Caught by hand because the message is what matters. ADD_FAILURE covers the case of no
      // exception at all, which would otherwise pass unnoticed.
      try {
        mon::VerificaStatusHttp(c.status);
        ADD_FAILURE() << c.status;
      } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), c.texto);
      }
    } else {
      EXPECT_NO_THROW(mon::VerificaStatusHttp(c.status));
    }
  }
}

// --- the form's log writer --------------------------------------------------------------------

TEST_F(MonitoramentoTest, LogRowsTakeTheirSituationByStatusAndCutTheMessage) {
  Letra("X");
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  // Ten characters before the filler and two after it: 10 + 4988 + 2 = 5000. The reply column must
  // hold them all, the message column the first 2000.
  const std::string longo = "{\"texto\":\"" + std::string(4988, 'a') + "\"}";
  ASSERT_EQ(longo.size(), 5000u);
  t.GravaLogIntegracao("obterEstado", kApiRavex, 0, "ObterEstado", "900", "{}", "{}", 450);
  t.GravaLogIntegracao("OBTERESTADO", kApiRavex, 3, "", "900", "{}", "{}", 999);
  t.GravaLogIntegracao("obterEstado", kApiRavex, 2, "Busca", "900", "{}", longo, 201);
  t.GravaLogIntegracao("naoExiste", kApiRavex, 0, "Nada", "900", "{}", "{}", 200);
  // A cut never splits a character.
  const std::string acentos = "{\"t\":\"" + std::string(1993, 'a') + "ção\"}";
  // The prefix has 6 bytes and the filler 1993, so "ç" takes bytes 2000 and 2001 in UTF-8. A plain
  // cut at 2000 would keep half of it, hence the 1999 bytes expected below.
  t.GravaLogIntegracao("obterEstado", kApiRavex, 4, "Corte", "900", "{}", acentos, 302);
  auto log = Log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].identificador, "ObterEstado INCLUSÃO");
  EXPECT_EQ(log[0].situacao, "ERRO DESCONHECIDO");
  EXPECT_EQ(log[0].resolve, 1);
  // With an empty description the operation word stands alone, without a leading blank.
  EXPECT_EQ(log[1].identificador, "EXCLUSÃO");
  EXPECT_EQ(log[1].situacao, "Integração Pendente (Falha)");
  EXPECT_EQ(log[2].situacao, "Integração Concluida");
  EXPECT_EQ(log[2].resolve, 0);
  EXPECT_EQ(log[2].retorno, longo);
  EXPECT_EQ(log[2].mensagem, longo.substr(0, 2000));
  EXPECT_EQ(log[3].identificador, "Corte PATCH");
  EXPECT_EQ(log[3].situacao, "Integração Pendente (Cliente)");
  EXPECT_EQ(log[3].mensagem, acentos.substr(0, 1999));

  // Letter T stores the Trafegus verdict as the message.
  Letra("T");
  TF_IntegracaoMonitoramentoViagens& u = Tela();
  u.vMsgRetorno = "Falha";
  // The reply has content, yet the message is the verdict set just above. For letter X the message
  // came from the reply itself.
  u.GravaLogIntegracao("BuscarMotorista", kApiTrafegus, 1, "Motorista", "500", "{}", "{\"x\":1}", 503);
  EXPECT_EQ(Log().back().mensagem, "Falha");
  EXPECT_EQ(Log().back().situacao, "Integração Pendente (Servidor)");
}

// --- the request cycle's failures --------------------------------------------------------------

TEST_F(MonitoramentoTest, LookupFailuresNeverRaise) {
  ravex.Trust();
  Letra("X");
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  // Asserted, not expected: without a login the later results would say nothing about the lookups.
  ASSERT_TRUE(t.Autenticacao(t.vIdApi, "Authenticate"));
  t.vSequencialPedido = 900;
  t.openQuerys("EnviaPedidoRavex");

  // Not JSON: no member, the not-found line, the lookup still succeeds.
  ravex.Reply("/estados", 200, "<html>ok</html>");
  EXPECT_TRUE(t.ObterEstado(t.vIdApi, "obterEstado"));
  EXPECT_EQ(Linhas().back(), "Estado não encontrada");
  // HTTP 401: the same.
  ravex.Reply("/estados", 401, R"({"success":false})");
  t.ObterEstado(t.vIdApi, "obterEstado");
  EXPECT_EQ(Linhas().back(), "Estado não encontrada");
  EXPECT_EQ(t.UltimoStatus(), 401);
  EXPECT_FALSE(t.vErro);
  // JSON that is no object fails the call.
  ravex.Reply("/estados", 200, "[1]");
  EXPECT_FALSE(t.ObterEstado(t.vIdApi, "obterEstado"));
  EXPECT_TRUE(t.vErro);
  EXPECT_EQ(t.vIdentificador, "Localiza ObterEstado Pendente");
  EXPECT_EQ(Linhas().back(), "Atenção! Falha no ObterEstado - [1], verifique no console de integração");
  // With vErro set, nothing is asked.
  const size_t pedidos = ravex.Requests().size();
  // True here does not mean found. A caller has to look at vErro to tell a skipped lookup from one
  // that was made.
  EXPECT_TRUE(t.ObterEstado(t.vIdApi, "obterEstado"));
  EXPECT_EQ(ravex.Requests().size(), pedidos);

  // A refused connection.
  t.vErro = false;
  fx->Exec("UPDATE KORVA_MAT.INTEGRACAO_API SET URL = :U WHERE ID_INTEGRACAO_API = :A",
           {db::Bind{"U", "https://127.0.0.1:" + std::to_string(peers::UnusedLocalPort())}, db::Bind{"A", kApiRavex}});
  // The form was obtained before the URL changed and still meets the dead port, so the address is
  // taken from the console at the time of the call.
  EXPECT_FALSE(t.ObterCidade(t.vIdApi, "obterCidade"));
  EXPECT_TRUE(t.vErro);
  EXPECT_EQ(t.vIdentificador, "Localiza Entrega Pendente");
  // Compared by its beginning, as the text of a connection error comes from the transport and may
  // differ between systems.
  EXPECT_EQ(Linhas().back().rfind("Atenção! Falha no Localiza Entrega - ", 0), 0u);

  // A console without the resource: two red lines, no request.
  t.vErro = false;
  fx->Exec("DELETE FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = 'obterCidade'");
  // The memo keeps the lines of the earlier failures, so its length is noted and just the lines
  // added after it are compared.
  const size_t antes = Linhas().size();
  EXPECT_FALSE(t.ObterCidade(t.vIdApi, "obterCidade"));
  const std::vector<std::string> depois = Linhas();
  EXPECT_EQ(std::vector<std::string>(depois.begin() + static_cast<long>(antes), depois.end()),
            (std::vector<std::string>{"Atenção, recurso login não parametrizado no Console de Integração",
                                      "Atenção, recurso obterCidade não parametrizado na API 30, verifique no "
                                      "console de Integração."}));
  EXPECT_EQ(t.vIdentificador, "Recurso Pendente");
}

// --- buttons ----------------------------------------------------------------------------------------

TEST_F(MonitoramentoTest, SendOfACompanyWithoutServiceWritesTheLoginLinesAndAnEmptyRedLine) {
  Letra("Z");
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  EXPECT_EQ(t.vIdApi, 0);
  t.btn_EnviaClick(nullptr);
  EXPECT_EQ(Linhas(), (std::vector<std::string>{
                          "Atenção, recurso login não parametrizado no Console de Integração",
                          "Atenção, recurso Authenticate não parametrizado na API 0, verifique no console de Integração.",
                          ""}));
  EXPECT_EQ(t.memoRetorno->Lines().back().Color, ui::clRed);
  EXPECT_FALSE(t.vViagemFaturada);
  EXPECT_TRUE(Log().empty());  // API 0 has no resource
}

// A missing password stops the action before any login, but API 20 does have the resource, so
// unlike API 0 the failure can be logged. The empty pointer shows that the failure row is not
// mistaken for a token fetch.
TEST_F(MonitoramentoTest, SendAbortedByTheConsoleLogsTheFailureRecordWithoutMovingTheTokenPointer) {
  trafegus.Trust();
  fx->Exec("UPDATE KORVA_MAT.INTEGRACAO_API SET SENHA = NULL WHERE ID_INTEGRACAO_API = 20");
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  t.btn_EnviaClick(nullptr);
  EXPECT_EQ(Linhas(), (std::vector<std::string>{"Atenção, recurso login não parametrizado no Console de Integração", ""}));
  auto log = Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].recurso, "Authenticate");
  EXPECT_EQ(log[0].identificador, "Autenticação Pendente INCLUSÃO");
  EXPECT_EQ(log[0].chave, "500");
  EXPECT_EQ(log[0].situacao, "Integração Pendente (Falha)");
  EXPECT_EQ(Ponteiro(kApiTrafegus), "");
}

TEST_F(MonitoramentoTest, EachButtonSetsItsActionAndRunsItsDispatcher) {
  trafegus.Trust();
  struct Caso {
    const char* letra;
    const char* status;
    // A pointer to the click handler, so that one loop can drive all the buttons. The sender it
    // takes is passed as null.
    void (TF_IntegracaoMonitoramentoViagens::*botao)(ui::TObject*);
    const char* acao;
    std::vector<std::string> linhas;
  };
  // The statuses are chosen to get past the validation: 0 for a send, 1 for a resolve and 2 for a
  // cancel. With status 2, for instance, the send would end at "Atenção Viagem Enviada!" and its
  // dispatcher would not be reached.
  const std::vector<Caso> casos = {
      // The peer knows no path: the search's 404 is the send's status text.
      {"T", "0", &TF_IntegracaoMonitoramentoViagens::btn_EnviaClick, "Envia",
       {"Buscando veículo", "Atenção! Falha na Busca de Veículo - {}",
        "Falha de Comunicação, verifique a URL no Cadastro de API"}},
      {"T", "1", &TF_IntegracaoMonitoramentoViagens::btnCorrigeClick, "Resolve", {"Efetivando Viagem", "{}"}},
      // The peer knows no path: a refusal in the normal form, in red.
      {"T", "2", &TF_IntegracaoMonitoramentoViagens::btnCancelaClick, "Cancela", {"CancelarViagem", "{}"}},
      {"T", "0", &TF_IntegracaoMonitoramentoViagens::btnCancelaRotaClick, "Cancela Rota",
       {"Atenção! Nenhuma roteirização informada para o cancelamento."}},
      {"T", "0", &TF_IntegracaoMonitoramentoViagens::btnProcessaRetornoClick, "Processa Retorno",
       {"Localizando Rotas", "Atenção! Falha na Atualização de Rotas", "Operation aborted"}},
      {"T", "0", &TF_IntegracaoMonitoramentoViagens::btnEnviaCargaClick, "Envia Carga",
       {"Atenção, veículo da tela de roteirização não informado."}},
      {"T", "0", &TF_IntegracaoMonitoramentoViagens::btnEnviaPedidosClick, "Envia Pedido", {}},
  };
  // The fixture is not rebuilt between cases. Letter and status are written again each time, and
  // the exact comparison of the lines relies on Tela() giving a form with an empty memo.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.acao);
    Letra(c.letra);
    Status(c.status);
    TF_IntegracaoMonitoramentoViagens& t = Tela();
    // Says yes to this one question alone, so a changed wording would count as "No" and the cancel
    // case would show no lines.
    t.Confirma = [](const std::string& p) { return p == "Atenção! Confirma o cancelamento?!"; };
    (t.*c.botao)(nullptr);
    EXPECT_EQ(t.actionButton, c.acao);
    EXPECT_EQ(Linhas(), c.linhas);
    EXPECT_FALSE(t.vViagemFaturada);
  }
  // "No" to the cancel question: nothing changes.
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  std::string pergunta;
  t.Confirma = [&pergunta](const std::string& p) {
    pergunta = p;
    return false;
  };
  // A marker value: if the handler touched the resource before asking, it would be gone after the
  // "No".
  t.vRecurso = "antes";
  t.btnCancelaClick(nullptr);
  EXPECT_EQ(pergunta, "Atenção! Confirma o cancelamento?!");
  EXPECT_EQ(t.actionButton, "");
  EXPECT_EQ(t.vRecurso, "antes");
  EXPECT_TRUE(Linhas().empty());
}

// Counterpart of the aborted send. There the abort leaves an empty red line, here the exception's
// own text in black, which is also stored as the reply in the log.
TEST_F(MonitoramentoTest, OtherButtonsWriteTheAbortInBlackAndLogUnderTheLastLookedUpResource) {
  fx->Exec("UPDATE KORVA_MAT.INTEGRACAO_API SET USUARIO = NULL WHERE ID_INTEGRACAO_API = 20");
  // Scheduled, so that the resolve passes the validation and reaches the console lookup that
  // aborts.
  Status("1");
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  t.btnCorrigeClick(nullptr);
  EXPECT_EQ(Linhas(), (std::vector<std::string>{"Atenção, recurso login não parametrizado no Console de Integração",
                                                "Operation aborted"}));
  EXPECT_EQ(t.memoRetorno->Lines().back().Color, ui::clBlack);
  auto log = Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].recurso, "Authenticate");
  EXPECT_EQ(log[0].identificador, "Autenticação Pendente INCLUSÃO");
  EXPECT_EQ(log[0].retorno, "Operation aborted");
}

TEST_F(MonitoramentoTest, LinesGoToAVisibleManagerElseToTheMemo) {
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  std::vector<std::string> gerenciador;
  bool visivel = true;
  // The return value decides where a line goes: true means the manager has taken it and the memo
  // stays untouched, false sends it to the memo. The flag is captured by reference, so changing it
  // below switches the target of the same form.
  t.EscreveGerenciador = [&](const std::string& texto, ui::TColor) {
    if (!visivel) return false;
    gerenciador.push_back(texto);
    return true;
  };
  t.exibirLog("um", ui::clGreen);
  visivel = false;
  t.exibirLog("dois", ui::clBlack);
  EXPECT_EQ(gerenciador, std::vector<std::string>{"um"});
  ASSERT_EQ(Linhas(), std::vector<std::string>{"dois"});
  EXPECT_FALSE(t.memoRetorno->Lines()[0].Bold);
  // The manager is still hidden, so this is the memo's second line. Red comes out bold, the black
  // one before it does not.
  t.exibirLog("três", ui::clRed);
  EXPECT_TRUE(t.memoRetorno->Lines()[1].Bold);
}

// --- the Ravex order send ---------------------------------------------------------------------------

TEST_F(MonitoramentoTest, OrderSendLooksUpStateAndCityWithEncodedNamesAndMarksTheOrderSent) {
  ravex.Trust();
  Letra("X");
  // Order 900 reaches the button through this row. Nothing else in the test names it, as
  // vSequencialPedido is not set here.
  fx->Seed("KORVA.CLAUSULA_IN", {{{"CHAVE", 1}, {"NUMERO", 900}}});
  ravex.Reply("/estados", 200, R"({"success":true,"data":{"id":"42"}})");
  // Registered under the decoded path, while the encoding is checked on the raw target further
  // down. The success flag is a string here and a boolean in the state's reply, and both must
  // count.
  ravex.Reply("/estados/42/cidades/São José", 200, R"({"success":"true","id":"77"})");
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  t.vDescricaoTipoCliente = "Varejo";
  t.btnEnviaPedidosClick(nullptr);
  EXPECT_EQ(Linhas(), (std::vector<std::string>{"Integrando Pedido 900...", "Buscando Estado...",
                                                "Estado encontrado com sucesso...", "Buscando Cidade...",
                                                "Cidade encontrado com sucesso...",
                                                "Pedido 900 integrado com sucesso...",
                                                "...................................."}));
  auto pedidos = ravex.Requests();
  ASSERT_EQ(pedidos.size(), 3u);
  EXPECT_EQ(pedidos[1].Target, "/estados?sigla=SC&pais=Brasil");
  // "ã" and "é" are sent as the two bytes of their UTF-8 form, and the blank as %20, since a plus
  // sign stands for a blank in form data and not in a path.
  EXPECT_EQ(pedidos[2].Target, "/estados/42/cidades/S%C3%A3o%20Jos%C3%A9");
  EXPECT_EQ(pedidos[2].Method, "GET");
  EXPECT_EQ(fx->Scalar("SELECT ID_UF_RAVEX || '/' || ID_CIDADE_RAVEX FROM KORVA_FIN.CLIENTE").AsString(), "42/77");
  EXPECT_EQ(fx->Scalar("SELECT SITUACAO_PEDIDO || SITUACAO_INTEGRACAO || NOME_ARQUIVO FROM KORVA_VEN.PEDIDO_INTEGRACAO "
                       "WHERE SEQUENCIAL_PEDIDO = 900")
                .AsString(),
            "FEAPI");
  auto log = Log();
  // One row for the login and one for each lookup. Marking the order as sent adds none.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1].identificador, "ObterEstado INCLUSÃO");
  EXPECT_EQ(log[1].chave, "900");
  EXPECT_EQ(log[2].identificador, "ObterCidade INCLUSÃO");
  SemSegredosNoLog();
}

// With a state on the delivery place, both the names asked for and the ids stored move from the
// client to that place.
TEST_F(MonitoramentoTest, LookupIdsGoToTheDeliveryPlaceWhenItHasAState) {
  ravex.Trust();
  Letra("X");
  fx->Seed("KORVA_FIN.LOCAL_ENTREGA",
           {{{"SEQUENCIAL_LOCAL_ENTREGA", 3}, {"CODIGO_CLIENTE", 40}, {"UF", "PR"}, {"CIDADE", "Foz / Iguaçu"}}});
  fx->Exec("UPDATE KORVA_VEN.PEDIDO SET SEQUENCIAL_LOCAL_ENTREGA = 3");
  fx->Seed("KORVA.CLAUSULA_IN", {{{"CHAVE", 1}, {"NUMERO", 900}}});
  ravex.Reply("/estados", 200, R"({"success":true,"id":"41"})");
  ravex.Reply("/estados/41/cidades/Foz / Iguaçu", 200, R"({"success":true,"id":"12"})");
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  t.btnEnviaPedidosClick(nullptr);
  EXPECT_EQ(ravex.Requests().back().Target, "/estados/41/cidades/Foz%20%2F%20Igua%C3%A7u");
  EXPECT_EQ(fx->Scalar("SELECT ID_UF_RAVEX || '/' || ID_CIDADE_RAVEX FROM KORVA_FIN.LOCAL_ENTREGA").AsString(),
            "41/12");
  // The client's row must stay empty, or a later order delivered to the client's own address would
  // use the ids of another city.
  EXPECT_TRUE(fx->Scalar("SELECT ID_UF_RAVEX FROM KORVA_FIN.CLIENTE").IsNull());
}

}  // namespace
