// The shipped-products transfer between orders of the local database and of
// the MASTER link: the cancellation road that moves everything at show time,
// the undo road back, boxes copied across the link inside the replication
// bracket, the label-control rows, products the target lacks, compositions,
// the order and item checks, and a database error that rolls the whole
// transfer back.
#include <gtest/gtest.h>

#include "edoc/ExportacaoProdutosExpedidos.h"
#include "edoc/tests/PedidosFixture.h"
#include "platform/ui/Owned.h"
#include "runtime/Library.h"
#include "testkit/Raised.h"

namespace edoctest {
namespace {

using nf::edoc::TF_ExportacaoProdutosExpedidos;

// Fixture for moving boxes between orders. Box and item tables are read back as sorted strings
// such as "700001:1001" (box number, then the order item that holds it), so a box that is lost,
// duplicated or moved without cause fails the same assertion as one that lands on the wrong item.
// Tests either let the form move everything through SetarPedidoOrigemDestino, or fill in the
// orders and pick boxes by hand through Abre and Seleciona. The side with "@MASTER" is the linked
// database; an empty suffix is the local one.
class TransferenciaTest : public PedidosTest {
protected:
  // Each call makes a new form. Tests that read the tables afterwards hold it in an inner block,
  // so that the form is gone before the checks run.
  ui::Owned<TF_ExportacaoProdutosExpedidos> Tela() {
    return ui::CreateOwned<TF_ExportacaoProdutosExpedidos>(ui::Application());
  }
  // The origin and destination set as a user types them, all items.
  void Abre(TF_ExportacaoProdutosExpedidos& t, int origem, int destino) {
    // Setting a value is followed by an explicit call of the exit handler, since no focus moves in
    // the test. Origin goes before destination and both before the items, the order in which a
    // user leaves the fields.
    t.nedtPedOrigem->SetValue(origem);
    t.nedtPedOrigemExit(t.nedtPedOrigem);
    t.nedtPedDestino->SetValue(destino);
    t.nedtPedDestinoExit(t.nedtPedDestino);
    t.Edt_ItemOrigemExit(t.Edt_ItemOrigem);
    t.Edt_ItemDestinoExit(t.Edt_ItemDestino);
  }
  // Adds to the current selection, so two calls select two boxes. Rows are mapped through
  // RecordOfRow because the view's order need not be the data's. A box number that is not in the
  // grid selects nothing and raises no error.
  static void Seleciona(ui::TcxGridDBTableView& v, int caixa) {
    for (int linha = 0; linha < v.ViewRowCount(); ++linha)
      if (v.Data()->Value(v.RecordOfRow(linha), "NUMERO_CAIXA").AsInteger() == caixa) v.SelectRow(linha);
  }
  // Gives "item=value" pairs for one column, such as "1001=2 1002=1". NVL makes a null read as 0,
  // so the two can't be told apart here. The sort is on the joined text, which follows the item
  // numbers as long as they have the same length.
  std::string Itens(const std::string& lado, const char* coluna) {
    std::string out;
    auto r = fx->Session().Execute("SELECT SEQUENCIAL_ITEM_PEDIDO || '=' || NVL(" + std::string(coluna) +
                                   ", 0) FROM KORVA_VEN.ITEM_PEDIDO" + lado + " ORDER BY 1");
    for (const auto& row : r.rows) out += (out.empty() ? "" : " ") + row[0].AsString();
    return out;
  }
  const std::string kPerguntaSelecionadas =
      "Deseja transferir as caixas selecionadas e atualizar as quantidades dos itens de pedido origem/destino ?";
};

TEST_F(TransferenciaTest, LocalToRemoteOnTheCancellationRoadAndBackLeavesNoControlRow) {
  // The callback runs while the form is shown, inside the SetarPedidoOrigemDestino call below, so
  // these checks see the state before control returns to the caller.
  host->Expect("F_ExportacaoProdutosExpedidos", [](ui::TForm& form) {
    auto& t = static_cast<TF_ExportacaoProdutosExpedidos&>(form);
    EXPECT_EQ(t.link_PedidoOrigem, "LOCAL");
    EXPECT_EQ(t.link_PedidoDestino, "REMOTO");
    EXPECT_EQ(t.lblPedidoDestino->Caption(), "Supermercado Bom Preço Ltda");
    // Everything moved at show time; the user only closes.
    EXPECT_TRUE(t.Q_Origem.IsEmpty());
    EXPECT_EQ(t.Q_Destino.RecordCount(), 3);
    EXPECT_EQ(t.Q_Destino.FieldByName("TIPO").AsString(), "REMOTO");
    EXPECT_EQ(t.Q_Destino.FieldByName("PRODUTO").AsString(), "00001001 - PICANHA BOVINA");
    EXPECT_EQ(t.Q_Destino.FieldByName("PESO").DisplayText(), "20,5");
    EXPECT_FALSE(t.nedtPedOrigem->Enabled());
    EXPECT_FALSE(t.btnOrigemDestinoTodos->Enabled());
    return ui::mrOk;
  });
  {
    auto t = Tela();
    // The destination comes first and the origin second: the boxes leave local order 100 for order
    // 300 across the link, as the control rows "100>300" confirm. The undo takes its arguments in
    // the same order.
    t->SetarPedidoOrigemDestino(300, 100);
    EXPECT_TRUE(t->vFinalizadaTransferencia);
  }
  EXPECT_EQ(Caixas(), "");
  // Boxes keep their number and change item: 700001 and 700002 go from 1001 to 3001, 700003 from
  // 1002 to 3002. With the local table empty, this shows a move and not a copy.
  EXPECT_EQ(Caixas("@MASTER"), "700001:3001 700002:3001 700003:3002");
  // The copies get ids of the far side and lose the account columns.
  EXPECT_EQ(fx->Scalar("SELECT MIN(ID_ITEM_PEDIDO_LOTE) || '-' || MAX(ID_ITEM_PEDIDO_LOTE) || ':' || MIN(LIBERADO) || "
                       "':' || MIN(USUARIO_CRIACAO) || ':' || COUNT(SEQUENCIAL_CONTA_CORRENTE) || ':' || SUM(PESO) || "
                       "':' || MIN(ID_LOTE) FROM KORVA_VEN.ITEM_PEDIDO_LOTE@MASTER")
                .AsString(),
            "9000-9002:1:KORVA:0:56,75:40");
  // A control row reads box:origin>destination:user.
  EXPECT_EQ(Controles(), "700001:100>300:KORVA 700002:100>300:KORVA 700003:100>300:KORVA");
  EXPECT_EQ(Itens("@MASTER", "EXPEDIDO"), "3001=1 3002=1");
  // The shipped quantity counts boxes: two on item 3001, one on 3002.
  EXPECT_EQ(Itens("@MASTER", "QUANTIDADE_EXPEDIDA"), "3001=2 3002=1");
  // The origin's quantities are the invoice cancellation's to settle.
  EXPECT_EQ(Itens("", "QUANTIDADE_EXPEDIDA"), "1001=0 1002=0 2001=0 2002=0");
  // The replication mode must be back at 0 on both sessions; the transfer touches the two
  // databases, and a mode left on would outlive it.
  EXPECT_EQ(ModoReplicacao(fx->Session()), 0);
  EXPECT_EQ(ModoReplicacao(*remote), 0);

  {
    auto t = Tela();
    // The undo runs on a fresh form, so it has to work from the tables alone, not from what the
    // first form remembered.
    EXPECT_TRUE(t->DesfazerTransferenciaPedidoOrigemDestino(300, 100));
  }
  EXPECT_EQ(Caixas(), "700001:1001 700002:1001 700003:1002");
  EXPECT_EQ(Caixas("@MASTER"), "");
  EXPECT_EQ(fx->Scalar("SELECT MIN(ID_ITEM_PEDIDO_LOTE) || '-' || MAX(ID_ITEM_PEDIDO_LOTE) FROM "
                       "KORVA_VEN.ITEM_PEDIDO_LOTE")
                .AsString(),
            "1-3");
  EXPECT_EQ(Controles(), "");
  // Unlike the way out, the way back does settle the local quantities, again one per box: 2 and 1.
  EXPECT_EQ(Itens("", "QUANTIDADE_EXPEDIDA"), "1001=2 1002=1 2001=0 2002=0");
  EXPECT_EQ(ModoReplicacao(fx->Session()), 0);
  EXPECT_EQ(ModoReplicacao(*remote), 0);
  // One entry only: the undo did its work without showing the form.
  EXPECT_TRUE(host->Shown() == std::vector<std::string>{"F_ExportacaoProdutosExpedidos"});
}

TEST_F(TransferenciaTest, RemoteOriginMovesIntoALocalOrderAndBack) {
  // Id 9500 is deliberately outside the numbers either side hands out, so a box that kept its id
  // on crossing would be noticed.
  Caixa(9500, 3001, 710001, 10, 30, "@MASTER");
  host->ExpectResult("F_ExportacaoProdutosExpedidos", ui::mrOk);
  {
    auto t = Tela();
    // Destination 200 is local and origin 300 is across the link, the reverse of the previous
    // test.
    t->SetarPedidoOrigemDestino(200, 300);
    EXPECT_EQ(t->link_PedidoOrigem, "REMOTO");
    EXPECT_EQ(t->link_PedidoDestino, "LOCAL");
    EXPECT_TRUE(t->vFinalizadaTransferencia);
  }
  EXPECT_EQ(Caixas("@MASTER"), "");
  // The three boxes of order 100 stay where they are; only 710001 joins them, on item 2001.
  EXPECT_EQ(Caixas(), "700001:1001 700002:1001 700003:1002 710001:2001");
  EXPECT_EQ(Controles(), "710001:300>200:KORVA");
  EXPECT_EQ(Itens("", "EXPEDIDO"), "1001=0 1002=0 2001=1 2002=0");
  EXPECT_EQ(fx->Scalar("SELECT ID_ITEM_PEDIDO_LOTE FROM KORVA_VEN.ITEM_PEDIDO_LOTE WHERE NUMERO_CAIXA = 710001")
                .AsInteger(),
            1);

  {
    auto t = Tela();
    EXPECT_TRUE(t->DesfazerTransferenciaPedidoOrigemDestino(200, 300));
  }
  EXPECT_EQ(Caixas(), "700001:1001 700002:1001 700003:1002");
  EXPECT_EQ(Caixas("@MASTER"), "710001:3001");
  // The box returns under 9000, the far side's own numbering, and not under its former 9500.
  // Crossing the link gives a new id in each direction.
  EXPECT_EQ(fx->Scalar("SELECT ID_ITEM_PEDIDO_LOTE FROM KORVA_VEN.ITEM_PEDIDO_LOTE@MASTER").AsInteger(), 9000);
  EXPECT_EQ(Controles(), "");
  EXPECT_EQ(Itens("@MASTER", "QUANTIDADE_EXPEDIDA"), "3001=1 3002=0");
  EXPECT_EQ(ModoReplicacao(fx->Session()), 0);
  EXPECT_EQ(ModoReplicacao(*remote), 0);
}

TEST_F(TransferenciaTest, ADatabaseErrorRollsTheWholeTransferBack) {
  // The second copy across the link collides with a box already there.
  Caixa(9001, 3001, 800001, 10, 30, "@MASTER");
  auto t = Tela();
  // The far side numbers its copies from 9000, so the first box gets in and the second meets the
  // existing 9001. The failure thus comes with work already done on both sides.
  EXPECT_EQ(testkit::Raised([&] { t->SetarPedidoOrigemDestino(300, 100); }),
            "ORA-00001: unique constraint (KORVA_VEN.ITEM_PEDIDO_LOTE@MASTER.ID_ITEM_PEDIDO_LOTE) violated");
  EXPECT_EQ(Caixas(), "700001:1001 700002:1001 700003:1002");
  // The first copy, already inserted as 9000, has to vanish too, which leaves only the box seeded
  // here.
  EXPECT_EQ(Caixas("@MASTER"), "800001:3001");
  EXPECT_EQ(Controles(), "");
  EXPECT_EQ(Itens("@MASTER", "EXPEDIDO"), "3001=0 3002=0");
  // The key list rows used along the way are rolled back with the rest.
  EXPECT_EQ(fx->Count("KORVA.CLAUSULA_IN"), 0);
  // The replication bracket has to close on the error path as well, on both sessions, and no
  // transaction may stay open for the next user of the session.
  EXPECT_EQ(ModoReplicacao(fx->Session()), 0);
  EXPECT_EQ(ModoReplicacao(*remote), 0);
  EXPECT_FALSE(fx->Database().InTransaction());
}

TEST_F(TransferenciaTest, SelectedBoxesMoveAloneAndABoxWhoseProductIsMissingStays) {
  // Order 400 ships picanha only; the category keeps reception consistency.
  Pedido(400, 77);
  Item(4001, 400, 10);
  fx->Exec("UPDATE KORVA_VEN.CATEGORIA_PEDIDO SET GERA_CONSISTENCIA_ENTRADA = 1");
  // One consistency row for a box that will move and one for a box that will stay, so the test can
  // tell a precise delete from one that clears the whole order.
  fx->Seed("KORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO",
           {{{"ID_CONSISTENCIA_ITEM_RECEPCAO", 1}, {"SEQUENCIAL_PEDIDO", 100}, {"NUMERO_CAIXA", 700001}},
            {{"ID_CONSISTENCIA_ITEM_RECEPCAO", 2}, {"SEQUENCIAL_PEDIDO", 100}, {"NUMERO_CAIXA", 700003}}});
  auto t = Tela();
  Abre(*t, 100, 400);
  Seleciona(*t->cxGridOrigemDBTableView, 700001);
  Seleciona(*t->cxGridOrigemDBTableView, 700003);
  dialogs->Expect(kPerguntaSelecionadas, ui::TMsgDlgType::mtConfirmation, ui::mrYes, ".:: Confirmação ::.");
  dialogs->Expect("Os seguintes produtos não estão cadastrados no pedido destino e não puderam ser transferidos."
                  "\r00001002 - FRALDINHA BOVINA",
                  ui::TMsgDlgType::mtInformation);
  t->btnOrigemDestinoClick(t->btnOrigemDestino);
  // 700001 finds picanha on item 4001. 700003 holds fraldinha, which order 400 lacks, so it stays
  // on 1002 without stopping the other box.
  EXPECT_EQ(Caixas(), "700001:4001 700002:1001 700003:1002");
  // Only the box that left order 100 loses its consistency row there.
  EXPECT_EQ(fx->Scalar("SELECT MIN(NUMERO_CAIXA) || '/' || COUNT(*) FROM KORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO")
                .AsString(),
            "700003/1");
  EXPECT_EQ(Controles(), "");  // a transfer with products left out records nothing
  // Both grids are read again after the move: the origin falls from three boxes to two and the
  // destination shows one.
  EXPECT_EQ(t->Q_Origem.RecordCount(), 2);
  EXPECT_EQ(t->Q_Destino.RecordCount(), 1);

  // A selected box that moves gets its control row; moving it back removes it.
  t->cxGridOrigemDBTableView->ClearSelection();
  // The old selection had to be cleared first: selection adds up, and 700003 still selected would
  // bring the missing product message back.
  Seleciona(*t->cxGridOrigemDBTableView, 700002);
  dialogs->Expect(kPerguntaSelecionadas, ui::mrYes);
  t->btnOrigemDestinoClick(t->btnOrigemDestino);
  EXPECT_EQ(Controles(), "700002:100>400:KORVA");
  Seleciona(*t->cxGridDestinoDBTableView, 700002);
  dialogs->Expect(kPerguntaSelecionadas, ui::mrYes);
  // The way back uses the same question and the opposite button; the control row goes because the
  // box is home again.
  t->btnDestinoOrigemClick(t->btnDestinoOrigem);
  EXPECT_EQ(Caixas(), "700001:4001 700002:1001 700003:1002");
  EXPECT_EQ(Controles(), "");
  // Answering No moves nothing.
  Seleciona(*t->cxGridOrigemDBTableView, 700002);
  dialogs->Expect(kPerguntaSelecionadas, ui::mrNo);
  t->btnOrigemDestinoClick(t->btnOrigemDestino);
  EXPECT_EQ(Caixas(), "700001:4001 700002:1001 700003:1002");
}

TEST_F(TransferenciaTest, ABoxReachesTheTargetItemThroughACompositionOrOneOfItsCompositions) {
  // Kit 20 holds picanha 10; box 30 holds kit 20.
  fx->Seed("KORVA_VEN.PRODUTO", {{{"SEQUENCIAL_PRODUTO", 20}, {"CODIGO_PRODUTO", 2000}, {"DESCRICAO", "KIT"}},
                                 {{"SEQUENCIAL_PRODUTO", 30}, {"CODIGO_PRODUTO", 3000}, {"DESCRICAO", "CAIXA KIT"}}});
  fx->Seed("KORVA_VEN.COMPOSICAO", {{{"ID_COMPOSICAO", 1}, {"SEQUENCIAL_PRODUTO", 20}, {"SEQUENCIAL_PRODUTO_ITEM", 10}},
                                    {{"ID_COMPOSICAO", 2}, {"SEQUENCIAL_PRODUTO", 30}, {"SEQUENCIAL_PRODUTO_ITEM", 20}}});
  struct Caso {
    int pedido, item, produto;
  };
  // Order 500 asks for kit 20, which holds picanha directly. Order 600 asks for product 30, which
  // reaches picanha only through kit 20, so the search has to go down two levels.
  for (const Caso& c : {Caso{500, 5001, 20}, Caso{600, 6001, 30}}) {
    SCOPED_TRACE(c.pedido);
    // The first case leaves the box on item 5001. Putting it back on 1001 gives the second case
    // something to select in order 100.
    fx->Exec("UPDATE KORVA_VEN.ITEM_PEDIDO_LOTE SET SEQUENCIAL_ITEM_PEDIDO = 1001 WHERE NUMERO_CAIXA = 700001");
    Pedido(c.pedido, 77);
    Item(c.item, c.pedido, c.produto);
    auto t = Tela();
    Abre(*t, 100, c.pedido);
    Seleciona(*t->cxGridOrigemDBTableView, 700001);
    dialogs->Expect(kPerguntaSelecionadas, ui::mrYes);
    t->btnOrigemDestinoClick(t->btnOrigemDestino);
    EXPECT_EQ(Caixas(), "700001:" + std::to_string(c.item) + " 700002:1001 700003:1002");
  }
}

TEST_F(TransferenciaTest, CompositeOriginMovesNothingByItselfAndCannotBeUndoneWhileBoxesRemain) {
  // Tying product 10 to a material of virtual composition is what turns the automatic move off for
  // order 100.
  fx->Seed("KORVA_MAT.MATERIAL", {{{"CODIGO_MATERIAL", 77}, {"COMPOSICAO_VIRTUAL", 1}}});
  fx->Exec("UPDATE KORVA_VEN.PRODUTO SET CODIGO_MATERIAL = 77 WHERE SEQUENCIAL_PRODUTO = 10");
  host->Expect("F_ExportacaoProdutosExpedidos", [](ui::TForm& form) {
    auto& t = static_cast<TF_ExportacaoProdutosExpedidos&>(form);
    EXPECT_TRUE(t.vSimilarComposicao);
    EXPECT_TRUE(t.Edt_ItemOrigem->Enabled());
    // The button may be disabled only while the origin query is not open.
    EXPECT_TRUE(t.btnOrigemDestino->Enabled() || !t.Q_Origem.Active());
    EXPECT_FALSE(t.btnPsqPedOrigem->Enabled());
    return ui::mrCancel;
  });
  {
    auto t = Tela();
    t->SetarPedidoOrigemDestino(200, 100);
    EXPECT_FALSE(t->vFinalizadaTransferencia);
  }
  EXPECT_EQ(Caixas(), "700001:1001 700002:1001 700003:1002");
  // Every item of the origin asked for item by item; with a box still in the
  // destination the undo refuses.
  Caixa(5004, 2001, 700004, 10, 19);
  // Box 700004 sits on item 2001 of order 200, the destination, so the undo has something left to
  // bring back.
  dialogs->Expect("Não é possível prosseguir com o Cancelamento porque restaram itens da expedição pra serem "
                  "transferidos para o Pedido de Destino! Por favor, clique novamente em \"Transferência Expedição\" "
                  "de todos os Pedidos de Destino",
                  ui::TMsgDlgType::mtError);
  auto t = Tela();
  // The refusal is a message and a false result, not an exception, and no box moves.
  EXPECT_FALSE(t->DesfazerTransferenciaPedidoOrigemDestino(200, 100));
  EXPECT_EQ(Caixas(), "700001:1001 700002:1001 700003:1002 700004:2001");
}

TEST_F(TransferenciaTest, OrderAndItemChecksShowTheirErrorAndStop) {
  Pedido(900, 77, "", "C");
  // This row makes order 100 count as having similar products. Other tests open the same order for
  // all items without it and meet no error.
  fx->Seed("KORVA_VEN.GRUPO_PRODUTO", {{{"ID_GRUPO_PRODUTO", 1}, {"SEQUENCIAL_PRODUTO", 12}, {"PRODUTO_SUBSTITUIDO", 11}}});
  struct Caso {
    const char* nome;
    int origem, destino, itemOrigem;
    std::string erro;
  };
  // The cases follow the order in which the fields are left, and each expects exactly one message.
  // Item 0 stands for all items, which is what the similar products case refuses.
  const Caso casos[] = {
      {"both orders 0", 0, 0, 0, "Pedido de Origem e Destino iguais, verifique!"},
      {"unknown origin", 999, 200, 0, "Pedido Inexistente ou já Faturado!"},
      {"cancelled destination", 100, 900, 0, "Pedido Inexistente, Cancelado ou já Faturado!"},
      {"unknown item", 100, 200, 4242, "Item Pedido inexistente!"},
      {"similar products need item by item", 100, 200, 0,
       "O Pedido Origem possui itens com produto similar! É necessário transferir item a item!"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // A new form per case keeps the orders typed in one case out of the next.
    auto t = Tela();
    dialogs->Expect(c.erro, ui::TMsgDlgType::mtError);
    // The handler that finds the error shows the dialog and then raises EAbort, so the lines after
    // it don't run. With origin 100 and item 4242, for example, both orders are accepted and only
    // the last handler stops.
    EXPECT_EQ(testkit::Raised<core::EAbort>([&] {
                t->nedtPedOrigem->SetValue(c.origem);
                t->nedtPedOrigemExit(t->nedtPedOrigem);
                t->nedtPedDestino->SetValue(c.destino);
                t->nedtPedDestinoExit(t->nedtPedDestino);
                t->Edt_ItemOrigem->SetValue(c.itemOrigem);
                t->Edt_ItemOrigemExit(t->Edt_ItemOrigem);
              }),
              "Operation aborted");
  }
}

}  // namespace
}  // namespace edoctest
