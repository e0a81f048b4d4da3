// The reclassification notice of a load list: the document read from the
// orders and their boxes, when nothing is sent, and what the caller gets
// back from the webhook peer.
#include "integrations/Reclassificacao.h"

#include <functional>

#include <gtest/gtest.h>

#include "integrations/Conexao.h"
#include "integrations/tests/ConsoleFixture.h"
#include "platform/core/Variant.h"
#include "testkit/Raised.h"

namespace integracoestest {
namespace {

using nf::integracoes::ErroJson;
using nf::integracoes::TReclassificacao;

class ReclassificacaoTest : public ConsoleTest {
protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    fx->Seed("KORVA_MAT.MATERIAL", {{{"CODIGO_MATERIAL", 55}, {"DESCRICAO", "Carne"}, {"TIPO_ITEM_EFD", "04"}},
                                    {{"CODIGO_MATERIAL", 56}, {"DESCRICAO", "Serviço"}}});
    fx->Seed("KORVA_VEN.PRODUTO", {{{"SEQUENCIAL_PRODUTO", 8}, {"DESCRICAO", "Dianteiro"}, {"CODIGO_MATERIAL", 55}},
                                   {{"SEQUENCIAL_PRODUTO", 9}, {"DESCRICAO", "Traseiro"}, {"CODIGO_MATERIAL", 55}},
                                   {{"SEQUENCIAL_PRODUTO", 10}, {"DESCRICAO", "Frete"}, {"CODIGO_MATERIAL", 56}}});
    fx->Seed("KORVA_VEN.CONTA_CORRENTE_PRODUTO", {{{"SEQUENCIAL_CONTA_CORRENTE_PRODUTO", 60}, {"SEQUENCIAL_PRODUTO", 8}},
                                                  {{"SEQUENCIAL_CONTA_CORRENTE_PRODUTO", 61}, {"SEQUENCIAL_PRODUTO", 9}},
                                                  {{"SEQUENCIAL_CONTA_CORRENTE_PRODUTO", 62}, {"SEQUENCIAL_PRODUTO", 10}}});
    // Two orders of load list 77: the later one first in number.
    Pedido(900, core::EncodeDate(2026, 12, 2), 1);
    Pedido(901, core::EncodeDate(2026, 12, 1), 2);
    Item(9001, 900, 60);
    Item(9011, 901, 61);
    Item(9012, 901, 62);  // a material without a fiscal item type: left out
    Caixa(1, 9001, 20, 3, 10.5);
    Caixa(2, 9001, 20, 3, 11.25);
    Caixa(3, 9001, 21, 4, 9);
    Caixa(4, 9011, 20, 3, 12);
    Caixa(5, 9011, 9, 3, 30);  // same product as the account: no reclassification
    Caixa(6, 9012, 22, 3, 5);
    fx->Seed("KORVA_VEN.PRODUTO", {{{"SEQUENCIAL_PRODUTO", 20}, {"DESCRICAO", "Acém"}},
                                   {{"SEQUENCIAL_PRODUTO", 21}, {"DESCRICAO", "Paleta"}},
                                   {{"SEQUENCIAL_PRODUTO", 22}, {"DESCRICAO", "Outro"}}});
  }
  void Pedido(int pedido, core::TDateTime emissao, int empresa) {
    fx->Seed("KORVA_VEN.PEDIDO", {{{"SEQUENCIAL_PEDIDO", pedido},
                                   {"CODIGO_EMPRESA", empresa},
                                   {"SEQUENCIAL_ROMANEIO", 77},
                                   {"DATA_EMISSAO", core::Variant::FromDate(emissao)}}});
  }
  void Item(int item, int pedido, int conta) {
    fx->Seed("KORVA_VEN.ITEM_PEDIDO", {{{"SEQUENCIAL_ITEM_PEDIDO", item},
                                        {"SEQUENCIAL_PEDIDO", pedido},
                                        {"SEQUENCIAL_PRODUTO", 8},
                                        {"SEQ_CONTA_CORRENTE_ENTRADA", conta}}});
  }
  void Caixa(int id, int item, int produto, int almoxarifado, double peso) {
    fx->Seed("KORVA_VEN.ITEM_PEDIDO_LOTE", {{{"ID_ITEM_PEDIDO_LOTE", id},
                                             {"SEQUENCIAL_ITEM_PEDIDO", item},
                                             {"SEQUENCIAL_PRODUTO", produto},
                                             {"CODIGO_ALMOXARIFADO", almoxarifado},
                                             {"PESO", peso}}});
  }
  std::string Post(const std::string& id = "77", const std::string& tipo = "FAT") {
    TReclassificacao r;
    return r.Post_Reclassificacao(id, "D", tipo, "N");
  }
};

TEST_F(ReclassificacaoTest, PostsTheLoadListsReclassificationAndLogsItAsADeletion) {
  EXPECT_EQ(Post(), "OK");
  auto pedidos = peer.Requests();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].Method, "POST");  // whatever the caller's operation
  EXPECT_EQ(pedidos[0].Path, "/api/v1/reclassificacao");
  EXPECT_EQ(pedidos[0].Body,
            R"({"documento":"Reclassificacao","operacao":"delete","id_integracao":77,)"
            R"("dados":{"codigo_empresa":2,"data":"2026-12-01 00:00:00","documento":"ROM77","itens":[)"
            R"({"codigo_produto_origem":20,"codigo_almoxarifado_origem":3,"id_endereco_origem":" ",)"
            R"("codigo_produto_destino":8,"codigo_almoxarifado_destino":3,"id_endereco_destino":" ",)"
            R"("quantidade":2,"peso":21.75},)"
            R"({"codigo_produto_origem":20,"codigo_almoxarifado_origem":3,"id_endereco_origem":" ",)"
            R"("codigo_produto_destino":9,"codigo_almoxarifado_destino":3,"id_endereco_destino":" ",)"
            R"("quantidade":1,"peso":12},)"
            R"({"codigo_produto_origem":21,"codigo_almoxarifado_origem":4,"id_endereco_origem":" ",)"
            R"("codigo_produto_destino":8,"codigo_almoxarifado_destino":4,"id_endereco_destino":" ",)"
            R"("quantidade":1,"peso":9}]}})");
  EXPECT_EQ(Log(), std::vector<std::string>{"1|5|EXCLUSÃO|77|Integração Concluida|0|"});
  EXPECT_EQ(Linha(1).enviado, pedidos[0].Body);
}

TEST_F(ReclassificacaoTest, NothingToSendIsOK) {
  const std::function<void()> casos[] = {
      [this] { fx->Exec("UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET NOME_RECURSO = 'Pedido'"); },
      [this] { fx->Exec("UPDATE KORVA_MAT.INTEGRACAO_API SET URL = NULL"); },
      [this] { fx->Exec("DELETE FROM KORVA_MAT.INTEGRACAO_API"); },
  };
  for (const auto& caso : casos) {
    caso();
    EXPECT_EQ(Post(), "OK");
  }
  fx->Exec("DELETE FROM KORVA_MAT.INTEGRACAO_RECURSO");
  fx->Seed("KORVA_MAT.INTEGRACAO_API", {{{"ID_INTEGRACAO_API", 2}, {"NOME", "TramontaWebhooks"}, {"URL", peer.BaseUrl()}}});
  fx->Seed("KORVA_MAT.INTEGRACAO_RECURSO", {{{"ID_INTEGRACAO_RECURSO", 5},
                                             {"ID_INTEGRACAO_API", 2},
                                             {"NOME_RECURSO", "Reclassificacao"},
                                             {"STORED_PROCEDURE", kServico}}});
  EXPECT_EQ(Post("78"), "OK") << "a load list without reclassified goods";
  EXPECT_EQ(Post("abc"), "OK") << "an id that is not a number reads as 0";
  EXPECT_TRUE(peer.Requests().empty());
  EXPECT_TRUE(Log().empty());
}

TEST_F(ReclassificacaoTest, OrdersWithoutItemsThatChangeProductAreAFailure) {
  fx->Exec("UPDATE KORVA_VEN.ITEM_PEDIDO_LOTE SET SEQUENCIAL_PRODUTO = 8 WHERE SEQUENCIAL_ITEM_PEDIDO = 9001");
  fx->Exec("UPDATE KORVA_VEN.ITEM_PEDIDO_LOTE SET SEQUENCIAL_PRODUTO = 9 WHERE SEQUENCIAL_ITEM_PEDIDO = 9011");
  EXPECT_EQ(Post(" 77"), "Não foi encontrado o item para a Reclassificacao informada:  77");
  EXPECT_TRUE(peer.Requests().empty());
}

TEST_F(ReclassificacaoTest, ARefusalOfTheServiceIsTheResult) {
  peer.Reply(200, R"({"status":"Erro","mensagem":"Romaneio 77 desconhecido"})");
  EXPECT_EQ(Post(), "Romaneio 77 desconhecido");
  peer.Reply(403, "");
  EXPECT_EQ(Post(), ErroJson("403 : Permissão negada"));
  EXPECT_EQ(Log().size(), 3u);
}

TEST_F(ReclassificacaoTest, DocumentTypesWithoutTheirQueriesSayTheStepIsNotAvailable) {
  for (const char* tipo : {"OP", "NF", "EP"})
    EXPECT_EQ(Post("77", tipo),
              std::string("O passo Reclassificacao do tipo ") + tipo + " não está disponível nesta versão do módulo.");
  EXPECT_TRUE(peer.Requests().empty());
}

TEST_F(ReclassificacaoTest, AConnectionThatCannotOpenIsRaised) {
  unsetenv("NF_KORVA_ROLE_PASSWORD");
  EXPECT_EQ(testkit::Raised([this] { Post(); }),
            "A senha do papel KORVA_USER não está configurada (NF_KORVA_ROLE_PASSWORD ou role_password em "
            "~/.config/notasfiscais/notasfiscais.conf).");
  EXPECT_TRUE(peer.Requests().empty());
}

}  // namespace
}  // namespace integracoestest
