// Orders with shipped boxes on both sides of the database link MASTER, for
// the shipped-products transfer and the cancellation dialog that drives it:
//   local   order 100 (origin; items 1001 picanha, 1002 fraldinha; boxes
//           700001 and 700002 of picanha, 700003 of fraldinha),
//           order 200 (items 2001 picanha, 2002 fraldinha; no boxes)
//   MASTER  order 300 (items 3001 picanha, 3002 fraldinha; no boxes)
// All three approved ('A') on load list 77 (local) or 88 (MASTER), client
// 3001. The MASTER box sequence starts at 9000, the local one at 1.
#pragma once
#include <string>

#include "edoc/tests/NFeFixture.h"
#include "host/Emulation.h"
#include "host/SchemaLoader.h"
#include "platform/db/HostObjects.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"

namespace edoctest {

class PedidosTest : public NFeTest {
protected:
  void SetUp() override {
    NFeTest::SetUp();
    // The link's session is taken first because its schemas have to be loaded before the first
    // Seed with the @MASTER suffix, which writes to tables on that side.
    remote = &db::sqlite::RemoteSession(fx->Session(), "MASTER");
    host::LoadSchemas(*remote, {"KORVA", "KORVA_FIS", "KORVA_FIN", "KORVA_MAT", "KORVA_NFE", "KORVA_PCP", "KORVA_RH",
                                "KORVA_VEN", "KORVA_VEN_ENTIDADE", "KORVA_VEN_PEDIDOS", "KORVA_VEN_ROMANEIO",
                                "KORVA_VEN_TRANSFERENCIA", "KORVA_VEN_TRANSFERENCIA_CANCELAMENTO"});
    // Restarting at 9000 keeps ids drawn on MASTER apart from the seeded local ids 5001 to 5003
    // and from the low numbers of the local sequence, so an id tells which side gave it.
    remote->Execute("DROP SEQUENCE KORVA_VEN.SQ_ITEM_PEDIDO_LOTE");
    remote->Execute("CREATE SEQUENCE KORVA_VEN.SQ_ITEM_PEDIDO_LOTE START WITH 9000");
    // Both sides get the same products and category under the same ids, so items can be matched
    // across the link by product. Product 12 is in none of the orders seeded here.
    for (const char* l : {"", "@MASTER"}) {
      const std::string lado = l;
      fx->Seed("KORVA_VEN.PRODUTO" + lado,
               {{{"SEQUENCIAL_PRODUTO", 10}, {"CODIGO_PRODUTO", 1001}, {"DESCRICAO", "PICANHA BOVINA"}},
                {{"SEQUENCIAL_PRODUTO", 11}, {"CODIGO_PRODUTO", 1002}, {"DESCRICAO", "FRALDINHA BOVINA"}},
                {{"SEQUENCIAL_PRODUTO", 12}, {"CODIGO_PRODUTO", 1003}, {"DESCRICAO", "CUPIM BOVINO"}}});
      fx->Seed("KORVA_VEN.CATEGORIA_PEDIDO" + lado, {{{"ID_CATEGORIA_PEDIDO", 1}, {"GERA_CONSISTENCIA_ENTRADA", 0}}});
    }
    fx->Seed("KORVA_FIN.CLIENTE@MASTER", {{{"CODIGO_CLIENTE", 3001}, {"RAZAO_SOCIAL", "Supermercado Bom Preço Ltda"}}});
    // Locally the customer exists already from NFeTest::SetUp and lacks just RAZAO_SOCIAL, hence
    // an update here and an insert on MASTER.
    fx->Exec("UPDATE KORVA_FIN.CLIENTE SET RAZAO_SOCIAL = 'Supermercado Bom Preço Ltda' WHERE CODIGO_CLIENTE = 3001");
    fx->Seed("KORVA_VEN.ROMANEIO", {{{"SEQUENCIAL_ROMANEIO", 77}, {"CODIGO_EMPRESA", 1}, {"EXPEDIDO", 0}}});
    fx->Seed("KORVA_VEN.ROMANEIO@MASTER", {{{"SEQUENCIAL_ROMANEIO", 88}, {"CODIGO_EMPRESA", 1}, {"EXPEDIDO", 0}}});
    Pedido(100, 77);
    Item(1001, 100, 10);
    Item(1002, 100, 11);
    // The arguments are row id, item, box number, product and weight. Order 100 ends up with 20.5
    // + 21.0 = 41.5 of picanha and 15.25 of fraldinha.
    Caixa(5001, 1001, 700001, 10, 20.5);
    Caixa(5002, 1001, 700002, 10, 21.0);
    Caixa(5003, 1002, 700003, 11, 15.25);
    Pedido(200, 77);
    Item(2001, 200, 10);
    Item(2002, 200, 11);
    Pedido(300, 88, "@MASTER");
    Item(3001, 300, 10, "@MASTER");
    Item(3002, 300, 11, "@MASTER");
  }

  // `lado` is appended to the table name, so "" writes locally and "@MASTER" over the link. The
  // load list is not checked against the side: SetUp seeds 77 locally and 88 on MASTER.
  void Pedido(int pedido, int romaneio, const std::string& lado = "", const char* situacao = "A") {
    fx->Seed("KORVA_VEN.PEDIDO" + lado, {{{"SEQUENCIAL_PEDIDO", pedido},
                                          {"CODIGO_EMPRESA", 1},
                                          {"CODIGO_CLIENTE", 3001},
                                          {"SITUACAO", situacao},
                                          {"SEQUENCIAL_ROMANEIO", romaneio},
                                          {"ID_CATEGORIA_PEDIDO", 1}}});
  }
  void Item(int item, int pedido, int produto, const std::string& lado = "", const char* modo = "L") {
    fx->Seed("KORVA_VEN.ITEM_PEDIDO" + lado, {{{"SEQUENCIAL_ITEM_PEDIDO", item},
                                               {"SEQUENCIAL_PEDIDO", pedido},
                                               {"SEQUENCIAL_PRODUTO", produto},
                                               {"QUANTIDADE", 10},
                                               {"MODO_EMBARQUE", modo}}});
  }
  // A box stores its product beside its item, and nothing here checks that they agree. Box 700003
  // is given item 1002 and product 11, which is that item's product; a caller has to keep the pair
  // consistent.
  void Caixa(int id, int item, int numero, int produto, double peso, const std::string& lado = "") {
    fx->Seed("KORVA_VEN.ITEM_PEDIDO_LOTE" + lado, {{{"ID_ITEM_PEDIDO_LOTE", id},
                                                    {"SEQUENCIAL_ITEM_PEDIDO", item},
                                                    {"NUMERO_CAIXA", numero},
                                                    {"SEQUENCIAL_PRODUTO", produto},
                                                    {"PESO", peso},
                                                    {"QUANTIDADE", 1},
                                                    {"ID_LOTE", 40},
                                                    {"LIBERADO", 0},
                                                    {"USUARIO_CRIACAO", "EXPEDICAO"},
                                                    {"SEQUENCIAL_CONTA_CORRENTE", 8}}});
  }

  // "box:item" of one side, by box number.
  std::string Caixas(const std::string& lado = "") {
    // After SetUp the local side reads "700001:1001 700002:1001 700003:1002" and MASTER gives an
    // empty string. A box stored twice on one side appears twice.
    std::string out;
    auto r = fx->Session().Execute("SELECT NUMERO_CAIXA || ':' || SEQUENCIAL_ITEM_PEDIDO FROM KORVA_VEN.ITEM_PEDIDO_LOTE" +
                                   lado + " ORDER BY NUMERO_CAIXA, ID_ITEM_PEDIDO_LOTE");
    for (const auto& row : r.rows) out += (out.empty() ? "" : " ") + row[0].AsString();
    return out;
  }
  // "box:origin>destination" of the label-control rows.
  std::string Controles() {
    // Each entry also ends with the user of the transfer: box:origin>destination:user. An empty
    // string means that the table has no rows.
    std::string out;
    auto r = fx->Session().Execute(
        "SELECT NUMERO_CAIXA || ':' || SEQUENCIAL_PEDIDO_ORIGEM || '>' || SEQUENCIAL_PEDIDO_DESTINO || ':' || "
        "USUARIO_TRANSFERENCIA FROM KORVA_VEN.CONTROLE_ETIQUETA ORDER BY NUMERO_CAIXA, ID_CONTROLE_ETIQUETA");
    for (const auto& row : r.rows) out += (out.empty() ? "" : " ") + row[0].AsString();
    return out;
  }
  int64_t ModoReplicacao(db::Connection& sessao) {
    // A session without the variable gives Null; it is returned as 0 so that callers compare plain
    // numbers.
    core::Variant v = db::HostObjects::Instance().SessionVariable(sessao, host::emulation::kReplicationMode);
    return v.IsNull() ? 0 : v.AsInteger();
  }

  // Not owned: it points at the session that RemoteSession returned by reference, and it is null
  // until SetUp has run.
  db::Connection* remote = nullptr;
};

}  // namespace edoctest
