// The reclassification notice of a load list: the document read from the
// orders and their boxes, when nothing is sent, and what the caller gets
// back from the webhook peer.
#include "integrations/Reclassificacao.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "integrations/Conexao.h"
#include "integrations/tests/ConsoleFixture.h"
#include "platform/core/Variant.h"
#include "testkit/Raised.h"

namespace integracoestest {
namespace {

using nf::integracoes::ErroJson;
using nf::integracoes::TReclassificacao;

// Seeds one load list with boxes that must be sent, summed or left out, so the expected document
// can be traced back to single rows. Derived classes add the other document types on top of it.
class ReclassificacaoTest : public ConsoleTest {
protected:
  void SetUp() override {
    // Has to come first, since fx, used for all the seeds below, belongs to the base class.
    ConsoleTest::SetUp();
    // Material 55 has a fiscal item type and 56 has none. The products that goods are turned into
    // take their material from here, and one of material 56 is left out of the document.
    fx->Seed("KORVA_MAT.MATERIAL", {{{"CODIGO_MATERIAL", 55}, {"DESCRICAO", "Carne"}, {"TIPO_ITEM_EFD", "04"}},
                                    {{"CODIGO_MATERIAL", 56}, {"DESCRICAO", "Serviço"}}});
    fx->Seed("KORVA_VEN.PRODUTO", {{{"SEQUENCIAL_PRODUTO", 8}, {"DESCRICAO", "Dianteiro"}, {"CODIGO_MATERIAL", 55}},
                                   {{"SEQUENCIAL_PRODUTO", 9}, {"DESCRICAO", "Traseiro"}, {"CODIGO_MATERIAL", 55}},
                                   {{"SEQUENCIAL_PRODUTO", 10}, {"DESCRICAO", "Frete"}, {"CODIGO_MATERIAL", 56}}});
    // The destination product is found through these accounts and not through the order item.
    // Item() gives each item product 8, yet the goods of item 9011 must come out as product 9 by
    // way of account 61.
    fx->Seed("KORVA_VEN.CONTA_CORRENTE_PRODUTO", {{{"SEQUENCIAL_CONTA_CORRENTE_PRODUTO", 60}, {"SEQUENCIAL_PRODUTO", 8}},
                                                  {{"SEQUENCIAL_CONTA_CORRENTE_PRODUTO", 61}, {"SEQUENCIAL_PRODUTO", 9}},
                                                  {{"SEQUENCIAL_CONTA_CORRENTE_PRODUTO", 62}, {"SEQUENCIAL_PRODUTO", 10}}});
    // Two orders of load list 77: the later one first in number.
    Pedido(900, core::EncodeDate(2026, 12, 2), 1);
    // The earlier date sits on the higher number, so the test can tell which one decides. The
    // document must take company 2 and 2026-12-01 from this order.
    Pedido(901, core::EncodeDate(2026, 12, 1), 2);
    Item(9001, 900, 60);
    Item(9011, 901, 61);
    Item(9012, 901, 62);  // a material without a fiscal item type: left out
    // Boxes 1 and 2 agree in origin, warehouse and destination, so they become one item of
    // quantity 2 and weight 10.5 + 11.25 = 21.75.
    Caixa(1, 9001, 20, 3, 10.5);
    Caixa(2, 9001, 20, 3, 11.25);
    // Differs from the first two in origin and warehouse and must stay an item of its own.
    Caixa(3, 9001, 21, 4, 9);
    Caixa(4, 9011, 20, 3, 12);
    Caixa(5, 9011, 9, 3, 30);  // same product as the account: no reclassification
    Caixa(6, 9012, 22, 3, 5);
    // The origin products have no material at all and are still sent, which shows that the fiscal
    // item type is asked of the destination product and not of these.
    fx->Seed("KORVA_VEN.PRODUTO", {{{"SEQUENCIAL_PRODUTO", 20}, {"DESCRICAO", "Acém"}},
                                   {{"SEQUENCIAL_PRODUTO", 21}, {"DESCRICAO", "Paleta"}},
                                   {{"SEQUENCIAL_PRODUTO", 22}, {"DESCRICAO", "Outro"}}});
  }
  // Puts the order on load list 77 in each case, so the other ids in the tests find no order.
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
  // The box's own product is the origin of a reclassification. Its single warehouse has to serve
  // for both origin and destination in the document.
  void Caixa(int id, int item, int produto, int almoxarifado, double peso) {
    fx->Seed("KORVA_VEN.ITEM_PEDIDO_LOTE", {{{"ID_ITEM_PEDIDO_LOTE", id},
                                             {"SEQUENCIAL_ITEM_PEDIDO", item},
                                             {"SEQUENCIAL_PRODUTO", produto},
                                             {"CODIGO_ALMOXARIFADO", almoxarifado},
                                             {"PESO", peso}}});
  }
  // Uses a new object for each call, so successive posts in one test share nothing but the
  // database and the peer.
  std::string Post(const std::string& id = "77", const std::string& tipo = "FAT") {
    TReclassificacao r;
    return r.Post_Reclassificacao(id, "D", tipo, "N");
  }
};

// Checks the complete document for load list 77. Of the six boxes four are sent, in three items:
// box 5 already has the account's product, and box 6 leads to a product without a fiscal item
// type.
TEST_F(ReclassificacaoTest, PostsTheLoadListsReclassificationAndLogsItAsADeletion) {
  EXPECT_EQ(Post(), "OK");
  auto pedidos = peer.Requests();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].Method, "POST");  // whatever the caller's operation
  EXPECT_EQ(pedidos[0].Path, "/api/v1/reclassificacao");
  // The comparison is textual, so item order and number format count. Origin 20 comes before 21
  // and, within 20, destination 8 before 9. A whole weight is written as 12, without decimals, and
  // the address fields hold one blank.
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
  // The log must keep the body exactly as it was sent, not a second rendering of the same data.
  EXPECT_EQ(Linha(1).enviado, pedidos[0].Body);
}

// "OK" covers two situations that the caller cannot tell apart: the console has no usable service,
// or the id leads to no document. In both, neither a request nor a log row may appear.
TEST_F(ReclassificacaoTest, NothingToSendIsOK) {
  // The changes add up, because nothing is restored between the calls. They are lambdas so that
  // each takes effect just before its own post.
  const std::function<void()> casos[] = {
      [this] { fx->Exec("UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET NOME_RECURSO = 'Pedido'"); },
      [this] { fx->Exec("UPDATE KORVA_MAT.INTEGRACAO_API SET URL = NULL"); },
      [this] { fx->Exec("DELETE FROM KORVA_MAT.INTEGRACAO_API"); },
  };
  for (const auto& caso : casos) {
    caso();
    EXPECT_EQ(Post(), "OK");
  }
  // Puts a working console back, with the peer's address. Without it the next two posts would
  // return "OK" because of the missing service and prove nothing about their ids.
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

// Here the orders exist but no item is left, which is a failure and not "OK". The boxes get the
// product of their accounts, 8 for item 9001 and 9 for item 9011. Box 6 stays different but is
// dropped for its missing fiscal item type.
TEST_F(ReclassificacaoTest, OrdersWithoutItemsThatChangeProductAreAFailure) {
  fx->Exec("UPDATE KORVA_VEN.ITEM_PEDIDO_LOTE SET SEQUENCIAL_PRODUTO = 8 WHERE SEQUENCIAL_ITEM_PEDIDO = 9001");
  fx->Exec("UPDATE KORVA_VEN.ITEM_PEDIDO_LOTE SET SEQUENCIAL_PRODUTO = 9 WHERE SEQUENCIAL_ITEM_PEDIDO = 9011");
  // The leading blank does not keep the id from being read as 77, and the message repeats the id
  // as it was given, hence the two blanks before the number.
  EXPECT_EQ(Post(" 77"), "Não foi encontrado o item para a Reclassificacao informada:  77");
  EXPECT_TRUE(peer.Requests().empty());
}

// The result is whatever text explains the refusal. A reply with HTTP 200 but status "Erro" gives
// its own message, and an HTTP error with an empty body gives a message built from the status.
TEST_F(ReclassificacaoTest, ARefusalOfTheServiceIsTheResult) {
  peer.Reply(200, R"({"status":"Erro","mensagem":"Romaneio 77 desconhecido"})");
  EXPECT_EQ(Post(), "Romaneio 77 desconhecido");
  peer.Reply(403, "");
  EXPECT_EQ(Post(), ErroJson("403 : Permissão negada"));
  // Two posts leave three rows, so the number of rows must not be read as the number of posts.
  EXPECT_EQ(Log().size(), 3u);
}

// The other document types, seeded beside the load list above: production
// tables 40 to 42 (reclassifications), 50 and 51 (bonings with composite
// products), entry notes 60 and 61. A type reads only its own branch, so the
// same id under another type finds nothing.
class TiposTest : public ReclassificacaoTest {
protected:
  void SetUp() override {
    // Load list 77 is kept, because the tests of unknown types need an id that does exist under
    // another type.
    ReclassificacaoTest::SetUp();
    // A date-time counts days, with the time as the fraction, so the two encoded parts can simply
    // be added. The hours matter, as the documents are expected to carry them.
    auto dia = [](int d, int h, int m) {
      return core::Variant::FromDate(core::EncodeDate(2026, 12, d) + core::EncodeTime(h, m, 0, 0));
    };
    // Tables 40 and 42 have operation C and 41 has D, which makes 41 no reclassification. Tables
    // 50 and 51 have no operation, so type OP must not find them.
    fx->Seed("KORVA_PCP.TABELA_PCP",
             {{{"ID_TABELA_PCP", 40}, {"CODIGO_EMPRESA", 3}, {"DATA_CRIACAO", dia(5, 10, 30)}, {"OPERACAO", "C"}},
              {{"ID_TABELA_PCP", 41}, {"CODIGO_EMPRESA", 3}, {"DATA_CRIACAO", dia(5, 11, 0)}, {"OPERACAO", "D"}},
              {{"ID_TABELA_PCP", 42}, {"CODIGO_EMPRESA", 3}, {"DATA_CRIACAO", dia(4, 9, 0)}, {"OPERACAO", "C"}},
              {{"ID_TABELA_PCP", 50}, {"CODIGO_EMPRESA", 4}, {"DATA_CRIACAO", dia(6, 7, 15)}},
              {{"ID_TABELA_PCP", 51}, {"CODIGO_EMPRESA", 4}, {"DATA_CRIACAO", dia(6, 8, 0)}}});
    // Reclassification 40: orders of products 20 and 21; the lots they made
    // as its items of products 8, 9, 10 (no fiscal item type) and 20 (the
    // order's own product).
    Linhas("KORVA_PCP.ORDEM_PRODUCAO", {"ID_ORDEM_PRODUCAO", "ID_TABELA_PCP", "SEQUENCIAL_PRODUTO"},
           {{400, 40, 20}, {401, 40, 21}, {410, 41, 20}, {420, 42, 8}, {500, 50, 8}, {501, 50, 9}, {510, 51, 8}});
    Linhas("KORVA_PCP.ITEM_TABELA_PCP", {"ID_ITEM_TABELA_PCP", "ID_TABELA_PCP", "SEQUENCIAL_PRODUTO"},
           {{4000, 40, 8}, {4001, 40, 9}, {4002, 40, 10}, {4003, 40, 20}, {4100, 41, 8}, {4200, 42, 8}});
    // Lots 1 and 2 add up to 100.5 + 99.25 = 199.75 in one item. Lot 3 differs in warehouse and
    // lot 4 in the order's product, so each stands alone. Lot 5 has no fiscal item type, and lots
    // 6 and 8 keep the product of their order, so these three are left out.
    Linhas("KORVA_PCP.LOTE_ENTRADA",
           {"ID_LOTE_ENTRADA", "ID_ORDEM_PRODUCAO", "ID_ITEM_TABELA_PCP", "CODIGO_ALMOXARIFADO", "PESO"},
           {{1, 400, 4000, 3, 100.5},
            {2, 400, 4000, 3, 99.25},
            {3, 400, 4001, 4, 50},
            {4, 401, 4001, 3, 80},
            {5, 400, 4002, 3, 10},
            {6, 400, 4003, 3, 20},
            {7, 410, 4100, 3, 5},
            {8, 420, 4200, 3, 7}});
    // Composite products: 31 of 20 and 21, 32 of 8; entry products 37 of 34
    // (two each) and 36, 38 of 35; 39 listed as a part of itself.
    Linhas("KORVA_VEN.PRODUTO", {"SEQUENCIAL_PRODUTO", "CODIGO_MATERIAL"},
           {{31, 0}, {32, 0}, {33, 0}, {34, 57}, {35, 58}, {36, 59}, {37, 0}, {38, 0}, {39, 58}});
    // For entry notes the part is the origin and the composite the destination. Of the parts of 37
    // just 34 counts: the material of 36 is 59, which is not among the materials of note 60.
    Linhas("KORVA_VEN.COMPOSICAO", {"ID_COMPOSICAO", "SEQUENCIAL_PRODUTO", "SEQUENCIAL_PRODUTO_ITEM", "QUANTIDADE"},
           {{1, 31, 20, 1}, {2, 31, 21, 1}, {3, 32, 8, 1}, {4, 37, 34, 2}, {5, 37, 36, 1}, {7, 39, 39, 1}});
    // Seeded apart from the others to leave the quantity out altogether. Product 38 must still be
    // sent, with the 3 of its reception item as the quantity.
    fx->Seed("KORVA_VEN.COMPOSICAO", {{{"ID_COMPOSICAO", 6}, {"SEQUENCIAL_PRODUTO", 38}, {"SEQUENCIAL_PRODUTO_ITEM", 35}}});
    // Boning 50: orders of products 8 and 9 weigh composite 31 (moved as a
    // reclassification, or not), 32 (whose part is the order's product) and
    // 33 (no composition). Boning 51 has no reclassification movement.
    Linhas("KORVA_PEC.PESAGEM_DESOSSA", {"ID_PESAGEM_DESOSSA", "ID_ORDEM_PRODUCAO", "SEQUENCIAL_PRODUTO", "PESO"},
           {{5001, 500, 31, 12.5},
            {5002, 500, 31, 13},
            {5003, 501, 31, 7},
            {5004, 500, 32, 9},
            {5005, 500, 31, 40},
            {5006, 500, 33, 2},
            {5101, 510, 31, 3}});
    // Classification R lets a weighing count. Weighing 5005 has E, and its 40 would otherwise
    // raise the 25.5 of the first two to 65.5. The warehouse of the item also comes from this
    // table.
    fx->Seed("KORVA_MAT.MOVIMENTACAO_ESTOQUE",
             {{{"ID_MOVIMENTACAO_ESTOQUE", 1}, {"ID_PESAGEM_DESOSSA", 5001}, {"CLASSIFICACAO", "R"}, {"CODIGO_ALMOXARIFADO", 3}},
              {{"ID_MOVIMENTACAO_ESTOQUE", 2}, {"ID_PESAGEM_DESOSSA", 5002}, {"CLASSIFICACAO", "R"}, {"CODIGO_ALMOXARIFADO", 3}},
              {{"ID_MOVIMENTACAO_ESTOQUE", 3}, {"ID_PESAGEM_DESOSSA", 5003}, {"CLASSIFICACAO", "R"}, {"CODIGO_ALMOXARIFADO", 5}},
              {{"ID_MOVIMENTACAO_ESTOQUE", 4}, {"ID_PESAGEM_DESOSSA", 5004}, {"CLASSIFICACAO", "R"}, {"CODIGO_ALMOXARIFADO", 3}},
              {{"ID_MOVIMENTACAO_ESTOQUE", 5}, {"ID_PESAGEM_DESOSSA", 5005}, {"CLASSIFICACAO", "E"}, {"CODIGO_ALMOXARIFADO", 3}},
              {{"ID_MOVIMENTACAO_ESTOQUE", 6}, {"ID_PESAGEM_DESOSSA", 5006}, {"CLASSIFICACAO", "R"}, {"CODIGO_ALMOXARIFADO", 3}},
              {{"ID_MOVIMENTACAO_ESTOQUE", 7}, {"ID_PESAGEM_DESOSSA", 5101}, {"CLASSIFICACAO", "E"}, {"CODIGO_ALMOXARIFADO", 3}}});
    // Entry note 60 (supplier 700, note 1234 series 1) bought materials 57
    // and 58; the receptions of other suppliers or series do not count.
    fx->Seed("KORVA_MAT.NOTA_ENTRADA", {{{"SEQUENCIAL_NOTA_ENTRADA", 60},
                                         {"CODIGO_EMPRESA", 5},
                                         {"CODIGO_FORNECEDOR", 700},
                                         {"NUMERO_NOTA", 1234},
                                         {"SERIE", "1"},
                                         {"DATA_ENTRADA", dia(7, 14, 0)}},
                                        {{"SEQUENCIAL_NOTA_ENTRADA", 61},
                                         {"CODIGO_EMPRESA", 5},
                                         {"CODIGO_FORNECEDOR", 702},
                                         {"NUMERO_NOTA", 55},
                                         {"SERIE", "2"},
                                         {"DATA_ENTRADA", dia(7, 15, 0)}}});
    Linhas("KORVA_MAT.ITEM_ENTRADA", {"ID_ITEM_ENTRADA", "SEQUENCIAL_NOTA_ENTRADA", "CODIGO_MATERIAL"},
           {{6001, 60, 57}, {6002, 60, 58}, {6101, 61, 58}});
    // Supplier, number and series must all match the note. Reception 601 differs in the supplier
    // and 602 in the series, and either would show as a wrong weight, adding 99 or 11.
    fx->Seed("KORVA_VEN.RECEPCAO_PRODUTO",
             {{{"ID_RECEPCAO_PRODUTO", 600}, {"CODIGO_FORNECEDOR", 700}, {"NUMERO_NOTA", 1234}, {"SERIE", "1"}},
              {{"ID_RECEPCAO_PRODUTO", 601}, {"CODIGO_FORNECEDOR", 701}, {"NUMERO_NOTA", 1234}, {"SERIE", "1"}},
              {{"ID_RECEPCAO_PRODUTO", 602}, {"CODIGO_FORNECEDOR", 700}, {"NUMERO_NOTA", 1234}, {"SERIE", "2"}},
              {{"ID_RECEPCAO_PRODUTO", 610}, {"CODIGO_FORNECEDOR", 702}, {"NUMERO_NOTA", 55}, {"SERIE", "2"}}});
    // The first two items share product and warehouse and give the weight 40.5 + 10 = 50.5. The
    // expected quantity of 4 is not the received 4 + 1 but agrees with two items at the
    // composition's quantity of 2.
    Linhas("KORVA_VEN.ITEM_RECEPCAO_PRODUTO",
           {"ID_ITEM_RECEPCAO_PRODUTO", "ID_RECEPCAO_PRODUTO", "SEQUENCIAL_PRODUTO", "CODIGO_ALMOXARIFADO", "QUANTIDADE",
            "PESO"},
           {{6000, 600, 37, 3, 4, 40.5},
            {6001, 600, 37, 3, 1, 10},
            {6002, 600, 38, 6, 3, 30},
            {6010, 601, 37, 3, 9, 99},
            {6020, 602, 38, 6, 1, 11},
            {6100, 610, 39, 3, 2, 20}});
  }
  // Rows of numbers under the columns named.
  void Linhas(const std::string& tabela, const std::vector<std::string>& colunas,
              const std::vector<std::vector<double>>& linhas) {
    std::vector<testkit::Row> rows;
    for (const auto& l : linhas) {
      testkit::Row r;
      // A zero is left out of the row, so the column stays unset, and 0 in these tables means "no
      // value". Whole numbers are passed as integers and others as doubles. Each row needs as many
      // values as there are columns, since the length is not checked.
      for (size_t i = 0; i < colunas.size(); ++i)
        if (l[i] != 0)
          r.push_back({colunas[i], l[i] == static_cast<int>(l[i]) ? core::Variant(static_cast<int>(l[i]))
                                                                  : core::Variant(l[i])});
      rows.push_back(std::move(r));
    }
    fx->Seed(tabela, rows);
  }
};

// One item of a document: origin, warehouse, destination, count and weight.
std::string ItemJson(int origem, int almoxarifado, int destino, const std::string& quantidade,
                     const std::string& peso) {
  // One warehouse fills both sides, since a reclassification changes the product and not the
  // place. Quantity and weight are taken as text, so a case states the exact digits expected.
  const std::string a = std::to_string(almoxarifado);
  return R"({"codigo_produto_origem":)" + std::to_string(origem) + R"(,"codigo_almoxarifado_origem":)" + a +
         R"(,"id_endereco_origem":" ","codigo_produto_destino":)" + std::to_string(destino) +
         R"(,"codigo_almoxarifado_destino":)" + a + R"(,"id_endereco_destino":" ","quantidade":)" + quantidade +
         R"(,"peso":)" + peso + "}";
}

struct Caso {
  // Used as the test's name in the instantiations, so it has to be unique within its suite and
  // made of characters valid in an identifier.
  const char* nome;
  const char* tipo;
  const char* id;
  std::string resultado;
  std::string dados;  // the document's `dados` when one is posted
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Caso.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

// Joins the seeded fixture with the parameter. SetUp runs anew for each case, so the cases cannot
// influence one another.
class TipoReclassificacaoTest : public TiposTest, public ::testing::WithParamInterface<Caso> {};

TEST_P(TipoReclassificacaoTest, PostsTheDocumentOfItsTypeOrNothing) {
  const Caso& c = GetParam();
  TReclassificacao r;
  EXPECT_EQ(r.Post_Reclassificacao(c.id, "D", c.tipo, "N"), c.resultado);
  auto pedidos = peer.Requests();
  // An empty dados stands for "nothing posted", whatever the result text. That includes the
  // failure for missing items, which is returned to the caller without a log row.
  if (c.dados.empty()) {
    EXPECT_TRUE(pedidos.empty());
    EXPECT_TRUE(Log().empty());
    return;
  }
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].Method, "POST");
  // The id goes into the expected text without quotes, so a case that posts must use a plain
  // number.
  EXPECT_EQ(pedidos[0].Body, std::string(R"({"documento":"Reclassificacao","operacao":"delete","id_integracao":)") +
                                 c.id + R"(,"dados":)" + c.dados + "}");
  EXPECT_EQ(Log(), std::vector<std::string>{std::string("1|5|EXCLUSÃO|") + c.id + "|Integração Concluida|0|"});
}

std::string NaoEncontrado(const std::string& id) {
  return "Não foi encontrado o item para a Reclassificacao informada: " + id;
}

// The three kinds of outcome for OP: 40 is posted, 42 is found but turns product 8 into 8 and so
// fails, and 41, 43 and 50 are not found as reclassifications, which is "OK".
INSTANTIATE_TEST_SUITE_P(
    OrdemProducao, TipoReclassificacaoTest,
    ::testing::Values(
        Caso{"Reclassificacao", "OP", "40", "OK",
             R"({"codigo_empresa":3,"data":"2026-12-05 10:30:00","documento":"OP40","itens":[)" +
                 ItemJson(20, 3, 8, "2", "199.75") + "," + ItemJson(20, 4, 9, "1", "50") + "," +
                 ItemJson(21, 3, 9, "1", "80") + "]}"},
        Caso{"NotAReclassification", "OP", "41", "OK", ""},
        Caso{"IntoItsOwnProduct", "OP", "42", NaoEncontrado("42"), ""},
        Caso{"NoSuchTable", "OP", "43", "OK", ""},
        Caso{"ABoningIsNotAReclassification", "OP", "50", "OK", ""}),
    [](const auto& i) { return std::string(i.param.nome); });

// Note 61 bought a material that leads to product 39, whose one part is itself. Origin and
// destination are the same, so no item remains and the result is the failure. Note 62 does not
// exist and gives "OK".
INSTANTIATE_TEST_SUITE_P(
    NotaEntrada, TipoReclassificacaoTest,
    ::testing::Values(
        Caso{"EntryNote", "NF", "60", "OK",
             R"({"codigo_empresa":5,"data":"2026-12-07 14:00:00","documento":"NE60","itens":[)" +
                 ItemJson(34, 3, 37, "4", "50.5") + "," + ItemJson(35, 6, 38, "3", "30") + "]}"},
        Caso{"APartOfItself", "NF", "61", NaoEncontrado("61"), ""},
        Caso{"NoSuchNote", "NF", "62", "OK", ""}),
    [](const auto& i) { return std::string(i.param.nome); });

// Each part carries the full weight of the composite: 12.5 + 13 = 25.5 appears under both 20 and
// 21, not divided between them. Table 51 has a weighing but no movement of class R and fails,
// while 40 has no weighing at all and counts as not found.
INSTANTIATE_TEST_SUITE_P(
    Desossa, TipoReclassificacaoTest,
    ::testing::Values(
        Caso{"Boning", "EP", "50", "OK",
             R"({"codigo_empresa":4,"data":"2026-12-06 07:15:00","documento":"EP50","itens":[)" +
                 ItemJson(20, 3, 8, "2", "25.5") + "," + ItemJson(20, 5, 9, "1", "7") + "," +
                 ItemJson(21, 3, 8, "2", "25.5") + "," + ItemJson(21, 5, 9, "1", "7") + "]}"},
        Caso{"NoReclassificationMovement", "EP", "51", NaoEncontrado("51"), ""},
        Caso{"NoSuchTable", "EP", "52", "OK", ""},
        Caso{"WithoutWeighings", "EP", "40", "OK", ""}),
    [](const auto& i) { return std::string(i.param.nome); });

// The type only selects a branch through its bound value: an unknown one,
// however written, finds nothing, even for an id that another type has.
INSTANTIATE_TEST_SUITE_P(Desconhecido, TipoReclassificacaoTest,
                         ::testing::Values(Caso{"OtherLetters", "XX", "77", "OK", ""},
                                           Caso{"LowerCase", "fat", "77", "OK", ""},
                                           Caso{"Empty", "", "40", "OK", ""},
                                           Caso{"QuotedCondition", "FAT' OR '1'='1", "77", "OK", ""}),
                         [](const auto& i) { return std::string(i.param.nome); });

// A connection failure leaves as an exception and not as a result text, unlike the refusals of the
// service. Callers therefore have to handle both ways.
TEST_F(ReclassificacaoTest, AConnectionThatCannotOpenIsRaised) {
  // Removed after SetUp has seeded the data, so the failure comes from the connection that the
  // post itself opens.
  unsetenv("NF_KORVA_ROLE_PASSWORD");
  EXPECT_EQ(testkit::Raised([this] { Post(); }),
            "A senha do papel KORVA_USER não está configurada (NF_KORVA_ROLE_PASSWORD ou role_password em "
            "~/.config/notasfiscais/notasfiscais.conf).");
  EXPECT_TRUE(peer.Requests().empty());
}

}  // namespace
}  // namespace integracoestest
