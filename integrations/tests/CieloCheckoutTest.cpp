// The card-payment checkout client against a local HTTPS checkout service:
// each operation's checks, what it sends, what its reply writes on the
// order and in its card history, the token's renewal, and the failures that
// come back as result texts.
#include "integrations/CieloCheckout.h"

#include <gtest/gtest.h>

#include "host/Emulation.h"
#include "integrations/Conexao.h"
#include "integrations/TramontaCheckoutConn.h"
#include "integrations/tests/CheckoutFixture.h"
#include "platform/net/Json.h"

namespace checkouttest {
namespace {

using nf::integracoes::ErroJson;
using nf::integracoes::TCieloCheckout;

constexpr const char* kTokenGuardado = "tok-guardado";

class CieloCheckoutTest : public CheckoutTest {
protected:
  void SetUp() override {
    CheckoutTest::SetUp();
    // A token the service does not know is stale: tests that call the
    // service start from a renewal unless they store a valid one.
    TokenGuardado(kTokenGuardado, -1);
  }
  std::vector<std::string> Caminhos() {
    std::vector<std::string> out;
    for (const auto& r : peer.Requests()) out.push_back(r.Method + " " + r.Target);
    return out;
  }
  void Situacao(const char* cartao) {
    fx->Exec("UPDATE KORVA_VEN.PEDIDO SET CARTAO_SITUACAO = :C WHERE SEQUENCIAL_PEDIDO = 500", {db::Bind{"C", cartao}});
  }
  TCieloCheckout checkout;
  std::string json;
};

// --- capture and void ---------------------------------------------------------------------------

TEST_F(CieloCheckoutTest, CaptureGoesForTheInvoicedAmountWhenItDiffersFromThePreAuthorisedOne) {
  struct Caso {
    double titulo;
    const char* caminho;  // "" when nothing is sent
    const char* resultado;
  };
  const Caso casos[] = {
      {1000, "PUT /api/public/v2/orders/ord-500/capture", "OK"},
      {900.5, "PUT /api/public/v2/orders/ord-500/capture?amount=90050", "OK"},
      {1000.01, "",
       "O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento Cartão de Crédito, Verifique."},
  };
  peer.SetOrder("ord-500", {});
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.caminho);
    Titulo(c.titulo);
    const size_t antes = peer.Requests().size();
    EXPECT_EQ(checkout.CapturarTransacao("500", json), c.resultado);
    auto pedidos = peer.Requests();
    if (*c.caminho) {
      ASSERT_GT(pedidos.size(), antes);
      EXPECT_EQ(pedidos.back().Method + " " + pedidos.back().Target, c.caminho);
      EXPECT_EQ(pedidos.back().Body, "{}");
    } else {
      EXPECT_EQ(pedidos.size(), antes);
    }
  }
}

TEST_F(CieloCheckoutTest, ACapturedTransactionAuthorisesTheCardAndRecordsTheInvoicedValueInReais) {
  Situacao("P");
  Titulo(900.5);
  peer.SetOrder("ord-500", {.CaptureStatus = 2});
  EXPECT_EQ(checkout.CapturarTransacao("500", json), "OK");
  EXPECT_EQ(net::ParseJson(json)["status"], 2);
  EXPECT_EQ(Pedido(), "A|A|lnk-9||ord-500");
  EXPECT_EQ(HistoricoNovo(), std::vector<std::string>{"V|18/12/2026 08:30|18/12/2026 08:30||900,50|2|||"});
  EXPECT_EQ(Log(), std::vector<std::string>{"27|ALTERAÇÃO|500|Integração Concluida|0|"});
}

TEST_F(CieloCheckoutTest, ACaptureAnsweredWithAnotherStatusFailsWithItsMeaningAndWritesNothing) {
  struct Caso {
    int status;
    const char* texto;  // "" for a status that writes nothing and answers OK
  };
  const Caso casos[] = {{1, "Transação em processamento"},        {3, "Transação não autorizada"},
                        {4, "Transação expirada"},                {5, "Transação cancelada pelo logista"},
                        {6, "Transação em processamento"},        {8, "Transação cancelada pelo cliente"},
                        {0, ""},                                  {9, ""}};
  Situacao("P");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.status);
    peer.SetOrder("ord-500", {.CaptureStatus = c.status});
    EXPECT_EQ(checkout.CapturarTransacao("500", json),
              *c.texto ? std::string("Erro ao capturar a transação: ") + c.texto : std::string("OK"));
    EXPECT_EQ(Pedido(), "A|P|lnk-9||ord-500");
    EXPECT_TRUE(HistoricoNovo().empty());
  }
}

TEST_F(CieloCheckoutTest, AVoidCancelsTheCardUnlessItIsCancelledAlready) {
  peer.SetOrder("ord-500", {.VoidStatus = 5});
  EXPECT_EQ(checkout.CancelarTransacao("500", json), "OK");
  EXPECT_EQ(Pedido(), "A|C|lnk-9||ord-500");
  EXPECT_EQ(HistoricoNovo(), std::vector<std::string>{"C|18/12/2026 08:30|18/12/2026 08:30||1000,00|5|||"});
  const size_t antes = peer.Requests().size();
  EXPECT_EQ(checkout.CancelarTransacao("500", json), "A Transação já está cancelado no sistema Cielo, Verifique.");
  EXPECT_EQ(peer.Requests().size(), antes);
  EXPECT_EQ(Caminhos().back(), "PUT /api/public/v2/orders/ord-500/void");
}

// --- payments of a link ------------------------------------------------------------------------------

TEST_F(CieloCheckoutTest, AnExpiredLinkThatTheServiceForgotCancelsTheOrderAndItsCard) {
  fx->Exec("DELETE FROM KORVA_VEN.HISTORICO_TRANSACAO_CARTAO");
  Historico(2, "A", 1000, 1, -1);  // the link's pre-authorisation ended yesterday
  Situacao("P");
  EXPECT_EQ(checkout.ConsultarPagamentoIDLink("500", json), "OK");
  EXPECT_EQ(Caminhos().back(), "GET /api/public/v1/products/lnk-9/payments");
  EXPECT_EQ(json, nf::integracoes::TTramontaCheckoutConn::RespostaExpirada());
  EXPECT_EQ(Pedido(), "C|C|lnk-9||ord-500");
  EXPECT_EQ(HistoricoNovo(), std::vector<std::string>{"C|18/12/2026 08:30|18/12/2026 08:30|02/01/2027 08:30|0,00|4|||"});
  EXPECT_EQ(Log(), std::vector<std::string>{"25|CONSULTA|500|Integração Pendente (Cliente)|1|"});
  // The order's writes run in replication mode, switched off at the end.
  const std::string comandos = LogDeComandos();
  const size_t liga = comandos.find("  KORVA.PKG_RPL.ENABLE_REPLICATION_MODE;\n  UPDATE KORVA_VEN.PEDIDO");
  EXPECT_NE(liga, std::string::npos);
  EXPECT_LT(comandos.find("  INSERT INTO KORVA_VEN.HISTORICO_TRANSACAO_CARTAO", liga),
            comandos.find("  KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n  COMMIT;\nEND;", liga));
}

TEST_F(CieloCheckoutTest, TheSame404WhileThePreAuthorisationHoldsIsAnErrorAndWritesNothing) {
  fx->Exec("DELETE FROM KORVA_VEN.HISTORICO_TRANSACAO_CARTAO");
  Historico(2, "A", 1000, 1, 2);
  Situacao("P");
  EXPECT_EQ(checkout.ConsultarPagamentoIDLink("500", json), ErroJson("Erro ao executar "));
  EXPECT_EQ(Pedido(), "A|P|lnk-9||ord-500");
  EXPECT_TRUE(HistoricoNovo().empty());
}

TEST_F(CieloCheckoutTest, APaidLinkAuthorisesTheOrderAndTakesItsCheckoutOrderNumber) {
  fx->Exec("UPDATE KORVA_VEN.PEDIDO SET ORDER_NUMBER_LINK = NULL, SITUACAO = 'E'");
  Situacao("P");
  peer.AddLinkPayment("lnk-9", "ord-777", "Paid", 110000);
  EXPECT_EQ(checkout.ConsultarPagamentoIDLink("500", json), "OK");
  EXPECT_EQ(Pedido(), "A|A|lnk-9||ord-777");
  EXPECT_EQ(HistoricoNovo(), std::vector<std::string>{"P|18/12/2026 08:30|18/12/2026 08:30|02/01/2027 08:30|1100,00|2|||"});
  // A link without payments, or with one of an unknown status, writes nothing.
  peer.ForgetLink("lnk-9");
  peer.AddLinkPayment("lnk-9", "ord-778", "Recusado pelo banco", 1);
  EXPECT_EQ(checkout.ConsultarPagamentoIDLink("500", json), "OK");
  EXPECT_EQ(HistoricoNovo().size(), 1u);
  EXPECT_EQ(Pedido(), "A|A|lnk-9||ord-777");
}

// --- the order-number query -----------------------------------------------------------------------

TEST_F(CieloCheckoutTest, AnAuthorisedOrderNumberConfirmsTheAuthorisationForFifteenDaysAfterItFinished) {
  Situacao("P");
  peer.SetOrder("ord-500", {.Status = "AUTHORIZED",
                            .UnitPrice = 100000,
                            .Brand = "Mastercard",
                            .AuthorizationCode = "AB1234",
                            .CreatedDate = "2026-12-17T10:00:00.000Z",
                            .FinishedDate = "2026-12-17T10:05:00-03:00"});
  EXPECT_EQ(checkout.ConsultarPagamentoCheckoutOrderNumber("500", json), "OK");
  EXPECT_EQ(Caminhos().back(), "GET /api/public/v2/orders/ord-500");
  EXPECT_EQ(Pedido(), "A|A|lnk-9||ord-500");
  EXPECT_EQ(HistoricoNovo(),
            std::vector<std::string>{"F|18/12/2026 08:30|17/12/2026 10:00|01/01/2027 13:05|1000,00|7||Mastercard|AB1234"});
  // Already authorised: the history row is written all the same.
  EXPECT_EQ(checkout.ConsultarPagamentoCheckoutOrderNumber("500", json), "OK");
  EXPECT_EQ(HistoricoNovo().size(), 2u);
  // Refused: the card only.
  peer.SetOrder("ord-500", {.Status = "denied"});
  EXPECT_EQ(checkout.ConsultarPagamentoCheckoutOrderNumber("500", json), "OK");
  EXPECT_EQ(Pedido(), "A|R|lnk-9||ord-500");
  EXPECT_EQ(HistoricoNovo().back().substr(0, 2), "C|");
}

TEST_F(CieloCheckoutTest, StatusWordsMapToNumbersInAnyLetterCase) {
  struct Caso {
    const char* palavra;
    int numero;
  };
  const Caso casos[] = {{"PENDING", 1},      {"pendente", 1},       {"Paid", 2},           {"PAGO", 2},
                        {"denied", 3},       {"Negado", 3},         {"EXPIRED", 4},        {"expirado", 4},
                        {"Canceled", 5},     {"CANCELADO", 5},      {"anulado", 5},        {"VOIDED", 5},
                        {"Não Finalizado", 6}, {"NÃO FINALIZADO", 6}, {"not finished", 6}, {"Autorizado", 7},
                        {"AUTHORIZED", 7},   {"chargeback", 8},     {"Refunded", 0},       {"", 0}};
  for (const Caso& c : casos) EXPECT_EQ(TCieloCheckout::TraduzirStatusPagamento(c.palavra), c.numero) << c.palavra;
}

// --- links ----------------------------------------------------------------------------------------

TEST_F(CieloCheckoutTest, ANewLinkSendsTheOrderInCentsAndGramsAndRecordsTheIssuedLink) {
  fx->Exec("UPDATE KORVA_VEN.PEDIDO SET ID_LINK = NULL, ORDER_NUMBER_LINK = NULL, CARTAO_SITUACAO = NULL");
  fx->Seed("KORVA_VEN.PARAMETROS", {{{"CODIGO_EMPRESA", 1}, {"PERC_PRE_AUTORIZACAO_CARTAO", 10}}});
  EXPECT_EQ(checkout.CriarLinkPagamento("500", json), "OK");
  auto pedidos = peer.Requests();
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_EQ(pedidos[1].Method + " " + pedidos[1].Target, "POST /api/public/v1/products");
  // Items: 1000,00 with 10% on top; 10,5 kg and 2,25 (no weight: the quantity).
  EXPECT_EQ(pedidos[1].Body,
            R"x({"Type":"Asset","name":"Pedido (4321)","description":"PICANHA BOVINA RESFR - 10,500(KG) - R$ 525,00|)x"
            R"x(Maminha              - 2,250(KG) - R$ 475,00|","showDescription":"true","price":"110000",)x"
            R"x("weight":"12750","shipping":{"type":"Free"},"SoftDescriptor":"Pedido4321"})x");
  EXPECT_EQ(Pedido(), "E|P|lnk-1|https://cielo.local/lnk-1|");
  EXPECT_EQ(HistoricoNovo(),
            std::vector<std::string>{"A|18/12/2026 08:30|18/12/2026 08:30|02/01/2027 08:30|1100,00|1|https://cielo.local/lnk-1||"});
  EXPECT_EQ(fx->Scalar("SELECT URL_LINK FROM KORVA_VEN.NOTIFICACAO_LINK_PAGAMENTO").AsString(), "https://cielo.local/lnk-1");
  EXPECT_EQ(fx->Scalar("SELECT PERC_PRE_AUTORIZACAO FROM KORVA_VEN.PEDIDO").AsFloat(), 10);
  // An update goes to the link without showDescription; a deletion empties it.
  EXPECT_EQ(checkout.AtualizarLinkPagamento("500", json), "OK");
  EXPECT_EQ(Caminhos().back(), "PUT /api/public/v1/products/lnk-1");
  EXPECT_EQ(peer.Requests().back().Body.find("showDescription"), std::string::npos);
  EXPECT_EQ(checkout.ConsultarLinkPagamento("500", json), "OK");
  EXPECT_EQ(Caminhos().back(), "GET /api/public/v1/products/lnk-1");
  EXPECT_EQ(checkout.ExcluirLinkPagamento("500", json), "OK");
  EXPECT_EQ(Caminhos().back(), "DELETE /api/public/v1/products/lnk-1");
  EXPECT_EQ(Pedido(), "E|C|||");
  EXPECT_EQ(HistoricoNovo().back(), "C|18/12/2026 08:30|18/12/2026 08:30|||5|||");
  EXPECT_EQ(fx->Count("KORVA_VEN.NOTIFICACAO_LINK_PAGAMENTO"), 3);  // creation, update, query
}

TEST_F(CieloCheckoutTest, EachOperationChecksTheOrderBeforeCallingTheService) {
  struct Caso {
    const char* nome;
    const char* preparo;  // a statement run first
    std::string (TCieloCheckout::*operacao)(const std::string&, std::string&);
    const char* pedido;
    const char* resultado;
  };
  const Caso casos[] = {
      {"sem pedido", "", &TCieloCheckout::CapturarTransacao, "501", "Pedido não foi encontrado, Verifique."},
      {"chave não numérica", "", &TCieloCheckout::CapturarTransacao, "abc", "Pedido não foi encontrado, Verifique."},
      {"espécie de boleto", "UPDATE KORVA_VEN.PEDIDO SET ID_ESPECIE_COBRANCA = 8", &TCieloCheckout::CapturarTransacao,
       "500", "Espécie de Cobrança não configurada para Checkout Cielo, Verifique."},
      {"sem espécie", "UPDATE KORVA_VEN.PEDIDO SET ID_ESPECIE_COBRANCA = NULL", &TCieloCheckout::CriarLinkPagamento,
       "500", "Espécie de Cobrança não configurada para Checkout Cielo, Verifique."},
      {"link em branco", "UPDATE KORVA_VEN.PEDIDO SET ID_LINK = '  '", &TCieloCheckout::ConsultarLinkPagamento, "500",
       "ID Link Checkout Cielo não localizado, Verifique."},
      {"link vazio", "UPDATE KORVA_VEN.PEDIDO SET ID_LINK = NULL", &TCieloCheckout::ConsultarPagamentoIDLink, "500",
       "ID Link Checkout Cielo não localizado, Verifique."},
      {"sem order number", "UPDATE KORVA_VEN.PEDIDO SET ORDER_NUMBER_LINK = NULL",
       &TCieloCheckout::ConsultarPagamentoCheckoutOrderNumber, "500",
       "Order Number Link não gerado para o pedido, Verifique."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    fx->Exec("UPDATE KORVA_VEN.PEDIDO SET ID_ESPECIE_COBRANCA = 7, ID_LINK = 'lnk-9', ORDER_NUMBER_LINK = 'ord-500'");
    if (*c.preparo) fx->Exec(c.preparo);
    EXPECT_EQ((checkout.*c.operacao)(c.pedido, json), c.resultado);
  }
  EXPECT_TRUE(peer.Requests().empty());
  EXPECT_TRUE(Log().empty());
}

// --- token ----------------------------------------------------------------------------------------

TEST_F(CieloCheckoutTest, APassedValidityRenewsTheTokenBeforeTheCallAndNoLogHoldsIt) {
  peer.SetTokenLifetime(600);
  peer.SetOrder("ord-500", {});
  EXPECT_EQ(checkout.CapturarTransacao("500", json), "OK");
  auto pedidos = peer.Requests();
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_EQ(pedidos[0].Method + " " + pedidos[0].Target, "POST /api/public/v2/token");
  EXPECT_EQ(pedidos[0].Body, "{}");
  const std::string token = peer.LatestToken();
  EXPECT_EQ(pedidos[1].Authorization, "Bearer " + token);
  EXPECT_EQ(fx->Scalar("SELECT TOKEN FROM KORVA_MAT.INTEGRACAO_API").AsString(), token);
  EXPECT_EQ(core::FormatDateTime("dd/mm/yyyy hh:nn:ss",
                                 fx->Scalar("SELECT VALIDADE_TOKEN FROM KORVA_MAT.INTEGRACAO_API").AsDateTime()),
            "18/12/2026 08:40:00");
  // Only the capture is logged; neither the token nor the secret is in a
  // log row or in the statement log (the token's bind reads "********").
  EXPECT_EQ(Log(), std::vector<std::string>{"27|ALTERAÇÃO|500|Integração Concluida|0|"});
  for (const std::string& t : TextosLog()) {
    EXPECT_EQ(t.find(token), std::string::npos);
    EXPECT_EQ(t.find(kSegredo), std::string::npos);
  }
  const std::string comandos = LogDeComandos();
  EXPECT_NE(comandos.find("  :SECRET_TOKEN=********\n"), std::string::npos);
  EXPECT_EQ(comandos.find(token), std::string::npos);
  EXPECT_EQ(comandos.find(kSegredo), std::string::npos);
  // Still valid: the next operation asks for none.
  EXPECT_EQ(checkout.CapturarTransacao("500", json), "OK");
  EXPECT_EQ(peer.Requests().size(), 3u);
}

TEST_F(CieloCheckoutTest, AFailedRenewalEndsTheOperationBeforeItsCall) {
  struct Caso {
    const char* nome;
    const char* preparo;
  };
  const Caso casos[] = {{"segredo errado", "UPDATE KORVA_MAT.INTEGRACAO_API SET SENHA = 'outra'"},
                        {"sem recurso Token", "DELETE FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = 'Token'"},
                        {"sem validade", "UPDATE KORVA_MAT.INTEGRACAO_API SET SENHA = 'outra', VALIDADE_TOKEN = NULL"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    fx->Exec(c.preparo);
    EXPECT_EQ(checkout.CapturarTransacao("500", json), "Falha ao gerar novo token.");
    for (const auto& r : peer.Requests()) EXPECT_EQ(r.Target, "/api/public/v2/token");
    EXPECT_EQ(fx->Scalar("SELECT TOKEN FROM KORVA_MAT.INTEGRACAO_API").AsString(), kTokenGuardado);
  }
  EXPECT_TRUE(Log().empty());
}

TEST_F(CieloCheckoutTest, AStoredTokenTheServiceNoLongerTakesIsRefusedWith401) {
  TokenGuardado(kTokenGuardado, 1);
  EXPECT_EQ(checkout.CapturarTransacao("500", json),
            ErroJson(R"(Erro ao executar {"message":"Authorization has been denied for this request."})"));
  EXPECT_EQ(peer.Requests().size(), 1u);
  EXPECT_EQ(peer.Requests()[0].Authorization, std::string("Bearer ") + kTokenGuardado);
  EXPECT_EQ(Log(), std::vector<std::string>{"27|ALTERAÇÃO|500|Integração Pendente (Cliente)|1|"});
  EXPECT_TRUE(HistoricoNovo().empty());
}

// --- missing resources and the network --------------------------------------------------------------

TEST_F(CieloCheckoutTest, AMissingResourceSendsNothingAndRecordsNothingEvenForADeletion) {
  fx->Exec("DELETE FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO <> 20");
  std::string (TCieloCheckout::*operacoes[])(const std::string&, std::string&) = {
      &TCieloCheckout::CriarLinkPagamento,       &TCieloCheckout::AtualizarLinkPagamento,
      &TCieloCheckout::ConsultarLinkPagamento,   &TCieloCheckout::ExcluirLinkPagamento,
      &TCieloCheckout::ConsultarPagamentoIDLink, &TCieloCheckout::ConsultarPagamentoCheckoutOrderNumber,
      &TCieloCheckout::CapturarTransacao,        &TCieloCheckout::CancelarTransacao};
  for (auto operacao : operacoes) {
    EXPECT_EQ((checkout.*operacao)("500", json), "Retorno da API vazio. Por favor verifique.");
    EXPECT_EQ(json, "");
  }
  EXPECT_TRUE(peer.Requests().empty());
  EXPECT_EQ(Pedido(), "A|A|lnk-9||ord-500");
  EXPECT_TRUE(HistoricoNovo().empty());
}

TEST_F(CieloCheckoutTest, ANetworkFailureComesBackAsTheErrorDocumentAndWritesNothing) {
  TokenGuardado(kTokenGuardado, 1);
  fx->Exec("UPDATE KORVA_MAT.INTEGRACAO_API SET URL = :U",
           {db::Bind{"U", "https://127.0.0.1:" + std::to_string(peers::UnusedLocalPort())}});
  EXPECT_EQ(checkout.CapturarTransacao("500", json), ErroJson("Erro ao executar "));
  EXPECT_EQ(Pedido(), "A|A|lnk-9||ord-500");
  EXPECT_TRUE(HistoricoNovo().empty());
  EXPECT_EQ(Log(), std::vector<std::string>{"27|ALTERAÇÃO|500|Conexão Recusada (Servidor não está online)|1|"});
}

TEST_F(CieloCheckoutTest, ARepliesMissingMemberFailsTheOperation) {
  TokenGuardado(kTokenGuardado, 1);
  peer.RevokeTokens();
  TokenGuardado(kTokenGuardado, -1);  // renew: the service knows the new one
  peer.ReplyNext(200, R"({"success":true})");
  EXPECT_EQ(checkout.CapturarTransacao("500", json), "Retorno da API sem o campo \"status\".");
  peer.ReplyNext(200, "");
  EXPECT_EQ(checkout.ConsultarPagamentoCheckoutOrderNumber("500", json), "Retorno da API vazio. Por favor verifique.");
  peer.ReplyNext(200, "[1]");
  EXPECT_EQ(checkout.ConsultarPagamentoCheckoutOrderNumber("500", json), "Retorno da API não é um objeto JSON.");
  EXPECT_TRUE(HistoricoNovo().empty());
}

// --- member search --------------------------------------------------------------------------------

TEST(CieloCamposJson, FindsTheFirstScalarMemberDepthFirstFollowingOnlyAnArraysFirstElement) {
  const std::string json =
      R"({"a":{"Status":{"x":1},"itens":[{"status":"não finalizado"},{"status":"PAID"}]},"status":"outro",)"
      R"("preco":12,"ok":true})";
  EXPECT_EQ(TCieloCheckout::getCamposJsonString(json, " STATUS "), "não finalizado");
  EXPECT_EQ(TCieloCheckout::TraduzirStatusPagamento(TCieloCheckout::getCamposJsonString(json, "status")), 6);
  EXPECT_EQ(TCieloCheckout::getCamposJsonString(json, "preco"), "12");
  EXPECT_EQ(TCieloCheckout::getCamposJsonString(json, "ok"), "true");
  EXPECT_EQ(TCieloCheckout::getCamposJsonString(json, "nada"), "");
  EXPECT_EQ(TCieloCheckout::getCamposJsonString("{não é json", "status"), "");
  EXPECT_EQ(TCieloCheckout::getCamposJsonString(R"({"v":[[{"k":"primeiro"}],{"k":"segundo"}]})", "k"), "primeiro");
}

}  // namespace
}  // namespace checkouttest
