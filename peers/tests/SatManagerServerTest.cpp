// The local SAT manager driven over real HTTP by the platform client.
#include <gtest/gtest.h>

#include "peers/SatManagerServer.h"
#include "platform/net/Http.h"

namespace {

// Drives a SAT manager over HTTP through one coupon's life: refused issue, issue, consultation,
// PDF, print and cancellation. The fixture starts the server with the same credentials the cookie
// carries, and its two helpers send the requests. The steps share that server's state, so their
// order matters: later requests use the key the issue created.
const char kCookie[] = "Cookie: ManagerAPIWeb=cnpj=11222333000181&grupo=CAIXAS&usuario=caixa&senha=s3nh@;";

class SatManagerServerTest : public ::testing::Test {
protected:
  SatManagerServerTest() : sat({"11222333000181", "CAIXAS", "caixa", "s3nh@"}) { sat.Start(); }

  // Builds a new client for the call, so a request without the cookie can't inherit one from an
  // earlier request.
  std::string Post(const std::string& operacao, const std::string& texto, bool comCookie = true) {
    net::THttpClient http;
    if (comCookie) http.Request.CustomHeaders.Add(kCookie);
    return http.Post(sat.BaseUrl() + "/ManagerAPIWeb/nfce/" + operacao, net::UrlEncode(texto),
                     "application/x-www-form-urlencoded");
  }
  std::string Get(const std::string& caminho) {
    net::THttpClient http;
    http.Request.CustomHeaders.Add(kCookie);
    return http.Get(sat.BaseUrl() + caminho);
  }

  peers::SatManagerServer sat;
};

TEST_F(SatManagerServerTest, IssuesConsultsCancelsAndRendersACoupon) {
  EXPECT_EQ(Post("envia", "Formato=tx2\r\nIdIntegracao=7\r\nINCLUIR\r\nSALVAR\r\n", false),
            "EXCEPTION|EspdManLoginException|Acesso negado: cookie ManagerAPIWeb ausente ou credenciais inválidas");
  // The refused issue must have stored nothing, so integration id 7 is still unknown here.
  EXPECT_EQ(Get("/ManagerAPIWeb/nfce/consultaoffline?consulta=sat&filtro=idintegracao=7"),
            "Nenhum registro foi encontrado");
  const std::string envio = Post("envia", "Formato=tx2\r\nIdIntegracao=7\r\nINCLUIR\r\nSALVAR\r\n");
  // A copy of the coupon as issued; later status checks ask the server again.
  const auto cupom = sat.Coupon("7");
  ASSERT_TRUE(cupom.has_value());
  EXPECT_EQ(cupom->Chave.size(), 44u);
  EXPECT_EQ(envio, cupom->Protocolo + "|" + cupom->Chave + "|06000|Emitido com sucesso + conteudo notas.");
  // The stored text equals what was sent before URL encoding, line breaks included.
  EXPECT_EQ(cupom->Texto, "Formato=tx2\r\nIdIntegracao=7\r\nINCLUIR\r\nSALVAR\r\n");
  EXPECT_EQ(Get("/ManagerAPIWeb/nfce/consultaoffline?consulta=sat&filtro=idintegracao=7"),
            cupom->Chave + "|1|06000|Consulta realizada|2026-03-02|10:15:30|" + cupom->Numero +
                "|42.50||Autorizado o uso do CF-e");
  // The PDF lives on the manager itself.
  const std::string endereco = Get("/ManagerAPIWeb/nfce/imprime?ChaveNota=" + cupom->Chave + "&Url=1&ModoImpressao=PDF");
  EXPECT_EQ(endereco, sat.BaseUrl() + "/arquivos/" + cupom->Chave + ".pdf");
  // Get puts the base URL in front, so it is cut off the returned address first. The rfind from
  // position 0 yields 0 only when the body starts with "%PDF".
  EXPECT_EQ(Get(endereco.substr(sat.BaseUrl().size())).rfind("%PDF", 0), 0u);
  EXPECT_EQ(Get("/ManagerAPIWeb/nfce/imprime?ChaveNota=" + cupom->Chave +
                "&Url=0&ModoImpressao=impressora&Impressora=Caixa%201&quantidade=1"),
            "Impressão enviada");
  // Stops the test on a wrong count, because the next check indexes the first print.
  ASSERT_EQ(sat.Prints().size(), 1u);
  EXPECT_EQ(sat.Prints()[0].Impressora, "Caixa 1");
  // A scripted refusal changes nothing; then the cancellation.
  sat.CancelNext("07007", "Fora do prazo");
  EXPECT_EQ(Post("cancela", "chavenota=" + cupom->Chave), "CANC" + cupom->Numero + "|07007|Fora do prazo");
  EXPECT_EQ(sat.Coupon("7")->Stat, "06000");
  // The same request now succeeds, so the scripted refusal served one cancellation only.
  EXPECT_EQ(Post("cancela", "chavenota=" + cupom->Chave), "CANC" + cupom->Numero + "|07000|Cupom cancelado com sucesso");
  EXPECT_EQ(sat.Coupon("7")->Stat, "07000");
  EXPECT_EQ(Post("cancela", "chavenota=123"),
            "EXCEPTION|EspdManSATHandleNotFoundException|Cupom 123 não foi encontrado");
}

}  // namespace
