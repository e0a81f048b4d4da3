// The webhook connection against a local HTTPS peer: what goes out, how
// each kind of reply comes back, and the log rows and resource summary each
// call leaves.
#include "integrations/Conexao.h"

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "integrations/tests/ConsoleFixture.h"
#include "platform/net/Http.h"
#include "platform/net/Json.h"
#include "peers/HttpTestServer.h"
#include "testkit/Raised.h"

namespace integracoestest {
namespace {

using nf::integracoes::ErroJson;
using nf::integracoes::TConexao;
using nf::integracoes::TJson;

TJson Documento() {
  TJson d = TJson::object();
  d["documento"] = "Reclassificacao";
  d["operacao"] = "delete";
  d["id_integracao"] = 77;
  return d;
}

class ConexaoTest : public ConsoleTest {
protected:
  // One call with the reclassification's arguments; what it raised goes to `erro`.
  std::string Envia(const std::string& metodoLog = "D", const std::string& jsonRetorno = "N",
                    const std::string& chave = "77", const std::string& operacao = "I") {
    TConexao conexao;
    std::string resultado;
    erro = testkit::Raised([&] {
      resultado = conexao.RequestJson("TramontaWebhooks", operacao, kServico, chave, Documento(), status, metodoLog,
                                      jsonRetorno);
    });
    return resultado;
  }
  int status = -1;
  std::string erro;
};

TEST_F(ConexaoTest, PostsTheDocumentWithBasicAuthenticationAndLogsTheConcludedCall) {
  EXPECT_EQ(Envia(), "OK");
  EXPECT_EQ(erro, "");
  EXPECT_EQ(status, 200);
  auto pedidos = peer.Requests();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].Method, "POST");
  EXPECT_EQ(pedidos[0].Path, "/api/v1/reclassificacao");  // the address's last slash dropped
  EXPECT_EQ(pedidos[0].Authorization, "Basic d2ViaG9vazpXZWJob29rI1NlbmhhLTk5");  // trimmed user and password
  EXPECT_EQ(pedidos[0].ContentType, "application/json");
  EXPECT_EQ(pedidos[0].ContentEncoding, "UTF-8");
  EXPECT_EQ(pedidos[0].Accept, "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
  EXPECT_EQ(pedidos[0].UserAgent, "Mozilla/3.0 (compatible; Indy Library)");
  EXPECT_EQ(pedidos[0].Body, R"({"documento":"Reclassificacao","operacao":"delete","id_integracao":77})");
  EXPECT_EQ(Log(), std::vector<std::string>{"1|5|EXCLUSÃO|77|Integração Concluida|0|"});
  LinhaLog l = Linha(1);
  EXPECT_EQ(l.enviado, pedidos[0].Body);
  EXPECT_EQ(l.retornado, R"({"status":"OK","message":"Recebido"})");  // "mensagem" renamed
  EXPECT_EQ(l.mensagem, l.retornado);
  EXPECT_EQ(Recurso(), "Integração OK|18/12/2026 08:30");
  // The own connection got the host's parameters.
  EXPECT_EQ(parametrosProprios,
            "SERVER NAME=KORVA\r\nUSER NAME=NFUSER\r\nPASSWORD=SenhaDoBanco7\r\nDEFAULT COMPANY=1\r\n");
}

TEST_F(ConexaoTest, OperationLettersChooseTheMethodAndTheLogWord) {
  struct Caso {
    const char* operacao;
    const char* metodoLog;
    const char* metodo;  // "" when nothing is sent
    const char* palavra;
  };
  const Caso casos[] = {{"I", "I", "POST", "INCLUSÃO"},
                        {"U", "U", "PUT", "ALTERAÇÃO"},
                        {"D", "D", "DELETE", "EXCLUSÃO"},
                        {"Insert", "G", "POST", "CONSULTA"},
                        {"I", "P", "POST", "PATCH"},
                        {"I", "", "POST", "PATCH"},
                        {"G", "G", "", "CONSULTA"}};
  int linha = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.operacao) + "/" + c.metodoLog);
    size_t antes = peer.Requests().size();
    Envia(c.metodoLog, "N", "k" + std::to_string(++linha), c.operacao);
    auto pedidos = peer.Requests();
    if (*c.metodo) {
      ASSERT_EQ(pedidos.size(), antes + 1);
      EXPECT_EQ(pedidos.back().Method, c.metodo);
      EXPECT_EQ(pedidos.back().Body, Documento().dump());
    } else {
      EXPECT_EQ(pedidos.size(), antes);
      EXPECT_EQ(erro,
                "Atenção Json fora do padrão esperado pelo Tramonta ERP! Campos esperados: status e message, por "
                "favor verifique!");
    }
    ASSERT_EQ(Log().size(), static_cast<size_t>(linha));
    const std::string inicio = std::to_string(linha) + "|5|" + c.palavra + "|";
    EXPECT_EQ(Log().back().substr(0, inicio.size()), inicio);
  }
}

// Replies that are not a plain "OK": the result or the raised message, and
// the situation of each log row written.
TEST_F(ConexaoTest, EachKindOfReplyGivesItsResultAndLogRows) {
  const std::string foraDoPadrao =
      "Atenção Json fora do padrão esperado pelo Tramonta ERP! Campos esperados: status e message, por favor "
      "verifique!";
  struct Caso {
    const char* nome;
    int http;
    std::string corpo;
    std::string jsonRetorno;
    std::string resultado;
    std::string erro;
    std::vector<std::string> situacoes;  // per log row: situation|returned JSON|message
  };
  const std::vector<Caso> casos = {
      {"status Erro, modo N: logged, then raised and logged again",
       200,
       R"({"status":"Erro","mensagem":"Produto bloqueado"})",
       "N",
       "",
       "Produto bloqueado",
       {R"(Integração Concluida|{"status":"Erro","message":"Produto bloqueado"}|{"status":"Erro","message":"Produto bloqueado"})",
        "Integração Pendente (Cliente)|" + ErroJson("Produto bloqueado") + "|" + ErroJson("Produto bloqueado")}},
      {"status Erro, other mode: the reply is the result",
       200,
       R"({"status":"Erro","mensagem":"Produto bloqueado"})",
       "S",
       R"({"status":"Erro","message":"Produto bloqueado"})",
       "",
       {R"(Integração Concluida|{"status":"Erro","message":"Produto bloqueado"}|{"status":"Erro","message":"Produto bloqueado"})"}},
      {"status Erro without a message member: the reply is raised",
       200,
       R"({"status":"Erro","detalhe":"message perdida"})",
       "N",
       "",
       R"({"status":"Erro","detalhe":"message perdida"})",
       {R"(Integração Concluida|{"status":"Erro","detalhe":"message perdida"}|{"status":"Erro","detalhe":"message perdida"})",
        "Integração Pendente (Cliente)|" + ErroJson(R"({"status":"Erro","detalhe":"message perdida"})") + "|" +
            ErroJson(R"({"status":"Erro","detalhe":"message perdida"})")}},
      {"reply without the word status",
       200,
       R"({"resultado":"gravado"})",
       "N",
       "",
       foraDoPadrao,
       {R"(Integração Pendente (Cliente)|{"resultado":"gravado"}|)" + foraDoPadrao}},
      {"the words but no status member",
       200,
       R"({"info":"status","message":"ok"})",
       "N",
       R"({"info":"status","message":"ok"})",
       "",
       {R"(Integração Concluida|{"info":"status","message":"ok"}|{"info":"status","message":"ok"})"}},
      {"403 with an empty body",
       403,
       " ",
       "N",
       ErroJson("403 : Permissão negada"),
       "",
       {"Integração Pendente (Cliente)||"}},
      {"403 with a body",
       403,
       R"({"status":"Erro","message":"Token expirado"})",
       "N",
       R"({"status":"Erro","message":"Token expirado"})",
       "",
       {"Integração Pendente (Cliente)||"}},
      {"server error",
       500,
       "Falha interna",
       "N",
       "Falha interna",
       "",
       {"Integração Pendente (Servidor)||"}},
      {"status outside the known ranges",
       422,
       "{}",
       "N",
       "{}",
       "",
       {"ERRO DESCONHECIDO||"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    fx->Exec("DELETE FROM KORVA_MAT.INTEGRACAO_LOG");
    peer.Reply(c.http, c.corpo);
    status = -1;
    EXPECT_EQ(Envia("D", c.jsonRetorno), c.resultado);
    EXPECT_EQ(erro, c.erro);
    EXPECT_EQ(status, c.http);
    std::vector<std::string> linhas;
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL.SetText(
        "SELECT SITUACAO, JSON_RETORNO, MENSAGEM_RETORNO FROM KORVA_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG");
    q.Open();
    for (; !q.Eof(); q.Next())
      linhas.push_back(q.Fields()[0].AsString() + "|" + q.Fields()[1].AsString() + "|" + q.Fields()[2].AsString());
    EXPECT_EQ(linhas, c.situacoes);
  }
}

TEST_F(ConexaoTest, ARefusedConnectionIsLoggedAsSuchAndRaised) {
  const int porta = peers::UnusedLocalPort();
  fx->Exec("UPDATE KORVA_MAT.INTEGRACAO_API SET URL = 'https://127.0.0.1:" + std::to_string(porta) + "'");
  EXPECT_EQ(Envia(), "");
  const std::string mensagem = "Connection refused: 127.0.0.1:" + std::to_string(porta);
  EXPECT_EQ(erro, mensagem);
  EXPECT_EQ(status, -1);  // no reply came
  EXPECT_EQ(Log(), std::vector<std::string>{"1|5|EXCLUSÃO|77|Conexão Recusada (Servidor não está online)|1|"});
  EXPECT_EQ(Linha(1).retornado, ErroJson(mensagem));
  EXPECT_EQ(Recurso(), "Não Houve Integração|18/12/2026 08:30");
}

// The peer's certificate is checked: without the test authority in the
// trust store the call fails before anything is sent.
TEST_F(ConexaoTest, APeerWhoseCertificateIsNotTrustedGetsNothing) {
  const std::string pasta = fx->Path() + ".outra-ca";
  std::filesystem::create_directory(pasta);
  net::DefaultHttpSettings().CAFile = peers::MakeSelfSignedCertificate(pasta, "IP:127.0.0.1").CertFile;
  EXPECT_EQ(Envia(), "");
  std::filesystem::remove_all(pasta);
  EXPECT_EQ(erro.rfind("TLS error with " + peer.BaseUrl().substr(8) + ": ", 0), 0u) << erro;
  EXPECT_TRUE(peer.Requests().empty());
  EXPECT_EQ(Log(), std::vector<std::string>{"1|5|EXCLUSÃO|77|Integração Pendente (Cliente)|1|"});
}

TEST_F(ConexaoTest, ALaterCallResolvesThePendingRowOfItsKeyAndOperation) {
  peer.Reply(500, "Falha interna");
  Envia();  // 1: pending
  Envia("U");  // 2: another operation, pending on its own
  Envia("D", "N", "78");  // 3: another key
  EXPECT_EQ(Recurso(), "Integração com pendências|18/12/2026 08:30");
  clock->Advance(1.0 / 24);
  Envia();  // 4: fails again and takes over row 1
  EXPECT_EQ(Recurso(), "Integração com pendências|18/12/2026 08:30") << "a resolving call leaves the summary";
  peer.Reply(200, R"({"status":"OK","message":"Recebido"})");
  EXPECT_EQ(Envia(), "OK");  // 5: resolves row 4
  EXPECT_EQ(Log(), (std::vector<std::string>{"1|5|EXCLUSÃO|77|Integração Pendente (Servidor)|0|4",
                                             "2|5|ALTERAÇÃO|77|Integração Pendente (Servidor)|1|",
                                             "3|5|EXCLUSÃO|78|Integração Pendente (Servidor)|1|",
                                             "4|5|EXCLUSÃO|77|Integração Pendente (Servidor)|0|5",
                                             "5|5|EXCLUSÃO|77|Integração Concluida|0|"}));
  EXPECT_EQ(Recurso(), "Integração com pendências|18/12/2026 08:30");
}

// An error reply whose text is not UTF-8 still leaves its failure row, so
// the document stays pending and is sent again; the texts logged and raised
// carry the bad bytes replaced.
TEST_F(ConexaoTest, AnErrorReplyThatIsNotUtf8StillLeavesTheDocumentPending) {
  peer.Reply(500, "Falha interna");
  Envia();  // 1: pending
  peer.Reply(200, "{\"status\":\"Erro\",\"message\":\"Produto \xC3 bloqueado\"}");
  EXPECT_EQ(Envia(), "");
  EXPECT_NE(erro, "");
  EXPECT_EQ(erro.find('\xC3'), std::string::npos) << erro;
  EXPECT_EQ(Log(), (std::vector<std::string>{"1|5|EXCLUSÃO|77|Integração Pendente (Servidor)|0|2",
                                             "2|5|EXCLUSÃO|77|Integração Concluida|0|",
                                             "3|5|EXCLUSÃO|77|Integração Pendente (Cliente)|1|"}));
  LinhaLog l = Linha(3);
  EXPECT_NE(l.retornado.find("\xEF\xBF\xBD"), std::string::npos) << l.retornado;
  EXPECT_EQ(l.retornado.find("\xC3 "), std::string::npos);
  EXPECT_EQ(net::ParseJson(l.retornado)["status"], "Erro");
  // The error document itself never fails on such a text.
  EXPECT_EQ(ErroJson("a\xFF" "b"), "{\"errorCode\":\"404\",\"status\":\"Erro\",\"message\":\"a\xEF\xBF\xBD" "b\"}");
}

TEST_F(ConexaoTest, WithoutAnAddressNothingIsSentOrLogged) {
  const std::function<void()> casos[] = {
      [this] { fx->Exec("UPDATE KORVA_MAT.INTEGRACAO_API SET NOME = 'TramontaWebhooksV2'"); },  // exact name only
      [this] { fx->Exec("UPDATE KORVA_MAT.INTEGRACAO_API SET NOME = 'TramontaWebhooks', URL = NULL"); },
  };
  for (const auto& caso : casos) {
    caso();
    EXPECT_EQ(Envia(), ErroJson("URL API não informado."));
    EXPECT_EQ(erro, "");
  }
  EXPECT_EQ(ErroJson("URL API não informado."),
            R"({"errorCode":"404","status":"Erro","message":"URL API não informado."})");
  EXPECT_TRUE(peer.Requests().empty());
  EXPECT_TRUE(Log().empty());
}

TEST_F(ConexaoTest, AServicePathWithoutAResourceRowIsCalledButNotLogged) {
  fx->Exec("UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET STORED_PROCEDURE = 'api/v2/outro'");
  EXPECT_EQ(Envia(), "OK");
  EXPECT_EQ(peer.Requests().size(), 1u);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(Recurso(), "|");
}

TEST_F(ConexaoTest, AMissingLogSequenceIsReportedByName) {
  fx->Exec("DROP SEQUENCE KORVA_MAT.SQ_INTEGRACAO_LOG");
  Envia();
  EXPECT_EQ(erro, "Sequence korva_mat.sq_integracao_log não existe!");
}

TEST_F(ConexaoTest, ALongReplyIsCutToTheMessageColumnButKeptWhole) {
  std::string longa = R"({"status":"OK","message":")" + std::string(5000, 'x') + "ção\"}";
  peer.Reply(200, longa);
  EXPECT_EQ(Envia(), "OK");
  LinhaLog l = Linha(1);
  EXPECT_EQ(l.retornado, longa);
  EXPECT_EQ(l.mensagem, longa.substr(0, 4000));
}

// Neither the API's password nor the role's reaches a log row or a
// statement log.
TEST_F(ConexaoTest, PasswordsStayOutOfTheLogs) {
  peer.Reply(200, R"({"status":"Erro","message":"Falhou"})");
  Envia();
  peer.Reply(403, "");
  Envia();
  ASSERT_EQ(Log().size(), 3u);
  std::string tudo;
  for (int id = 1; id <= 3; ++id) {
    LinhaLog l = Linha(id);
    tudo += l.enviado + l.retornado + l.mensagem;
  }
  for (const auto& s : proprias)
    for (const auto& e : s->StatementLog()) {
      tudo += e.sql.str();
      for (const auto& b : e.binds) tudo += b.value.AsString();
    }
  for (const auto& e : fx->StatementLog()) {
    tudo += e.sql.str();
    for (const auto& b : e.binds) tudo += b.value.AsString();
  }
  EXPECT_NE(tudo.find("SET ROLE KORVA_USER IDENTIFIED BY ********"), std::string::npos);
  EXPECT_EQ(tudo.find(kSenhaApi), std::string::npos);
  EXPECT_EQ(tudo.find(kSenhaPapel), std::string::npos);
}

TEST(RetornaOperacao, FirstLetterOnly) {
  struct Caso {
    const char* letra;
    const char* operacao;
  };
  for (const Caso& c : {Caso{"D", "delete"}, Caso{"Del", "delete"}, Caso{"I", "insert"}, Caso{"U", "update"},
                        Caso{"d", "update"}, Caso{"", "update"}, Caso{"P", "update"}})
    EXPECT_EQ(TConexao::RetornaOperacao(c.letra), c.operacao) << c.letra;
}

TEST(RetornaHeadJson, TheIdGoesOutAsANumberOrNotAtAll) {
  EXPECT_EQ(TConexao::RetornaHeadJson("Reclassificacao", "insert", "77").dump(),
            R"({"documento":"Reclassificacao","operacao":"insert","id_integracao":77})");
  EXPECT_EQ(testkit::Raised([] { TConexao::RetornaHeadJson("R", "insert", "77,\"x\":1"); }),
            "'77,\"x\":1' não é um número válido para id_integracao.");
}

}  // namespace
}  // namespace integracoestest
