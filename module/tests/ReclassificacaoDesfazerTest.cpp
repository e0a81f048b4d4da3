// Undoing a load list's billing in the manager with the module's own
// integration services: the reclassification notice reaches a local HTTPS
// webhook peer through the console's connection, and its log row outlives
// an undo that the peer's refusal rolled back.
#include <stdlib.h>

#include <gtest/gtest.h>

#include "edoc/tests/NFeFixture.h"
#include "host/SchemaLoader.h"
#include "platform/db/HostObjects.h"
#include "platform/db/Query.h"
#include "runtime/Library.h"
#include "testkit/Raised.h"
#include "testkit/WebhookPeer.h"

namespace {

using nf::edoc::TF_eDoc;

// Each test gets a fresh fixture, so the peer's requests and the recorded procedure calls start
// empty. SetUp seeds one load list whose order, item, lot, invoice and webhook settings are tied
// together by shared numbers, Desfaz drives the form, and Log reads back what the integration
// wrote.
class DesfazerComWebhookTest : public edoctest::NFeTest {
protected:
  bool BancoEmArquivo() const override { return true; }

  void SetUp() override {
    // Kept for TearDown, and replaced before the base SetUp runs so that everything started there
    // sees the test's value.
    if (const char* s = getenv("NF_KORVA_ROLE_PASSWORD")) senhaAnterior = s;
    setenv("NF_KORVA_ROLE_PASSWORD", "PapelSecreto42", 1);
    NFeTest::SetUp();
    // Connections made through the default factory become second sessions on the fixture's
    // database, so what they write is committed apart from the manager's transaction. The lambda
    // holds this fixture, which is why TearDown has to clear it.
    db::SetDefaultConnectionFactory([this](db::TDatabase&) { return fx->OpenSecondSession(); });
    peer.Trust();
    // The embedded database takes one writer at a time: the host's undo here
    // only records its call, so the console's own session can write while
    // the manager's transaction is open.
    db::HostObjects::Instance().RegisterProcedure(
        "KORVA_VEN.PKG_NOTA_SAIDA.DESFAZER_FATURAMENTO", [this](db::HostCall& call) {
          // Keeps the call's first two arguments, load list and order: undoing order 900 of load
          // list 77 gives "DESFAZER_FATURAMENTO 77 900".
          chamadas.push_back("DESFAZER_FATURAMENTO " + call.args[0].AsString() + " " + call.args[1].AsString());
        });
    fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET UTILIZA_MONITORAMENTO_VIAGEM = 0, INTEGRA_SAFE_TRACE = 0");
    fx->Seed("KORVA_VEN.ROMANEIO", {{{"SEQUENCIAL_ROMANEIO", 77}, {"CODIGO_EMPRESA", 1}, {"ID_TRANSPORTADORA", 40}}});
    fx->Seed("KORVA_VEN.PEDIDO", {{{"SEQUENCIAL_PEDIDO", 900},
                                   {"CODIGO_EMPRESA", 1},
                                   {"CODIGO_CLIENTE", 3001},
                                   {"SEQUENCIAL_ROMANEIO", 77},
                                   {"DATA_EMISSAO", core::Variant::FromDate(core::EncodeDate(2026, 12, 1))}}});
    // Boxes of product 20 shipped on an item that entered as product 8.
    fx->Seed("KORVA_MAT.MATERIAL", {{{"CODIGO_MATERIAL", 55}, {"DESCRICAO", "Carne"}, {"TIPO_ITEM_EFD", "04"}}});
    fx->Seed("KORVA_VEN.PRODUTO", {{{"SEQUENCIAL_PRODUTO", 8}, {"DESCRICAO", "Dianteiro"}, {"CODIGO_MATERIAL", 55}}});
    fx->Seed("KORVA_VEN.CONTA_CORRENTE_PRODUTO",
             {{{"SEQUENCIAL_CONTA_CORRENTE_PRODUTO", 60}, {"SEQUENCIAL_PRODUTO", 8}}});
    // The item and its entry row 60 both name product 8, while the lot below holds product 20. The
    // expected body therefore has 20 as origin and 8 as destination, with the lot's warehouse 3
    // and weight 18.5.
    fx->Seed("KORVA_VEN.ITEM_PEDIDO", {{{"SEQUENCIAL_ITEM_PEDIDO", 9001}, {"SEQUENCIAL_PEDIDO", 900},
                                        {"SEQUENCIAL_PRODUTO", 8}, {"SEQ_CONTA_CORRENTE_ENTRADA", 60}}});
    fx->Seed("KORVA_VEN.ITEM_PEDIDO_LOTE", {{{"ID_ITEM_PEDIDO_LOTE", 1}, {"SEQUENCIAL_ITEM_PEDIDO", 9001},
                                             {"SEQUENCIAL_PRODUTO", 20}, {"CODIGO_ALMOXARIFADO", 3}, {"PESO", 18.5}}});
    // The URL is the local peer's own, known already because the peer is built with the fixture,
    // before SetUp.
    fx->Seed("KORVA_MAT.INTEGRACAO_API", {{{"ID_INTEGRACAO_API", 1},
                                           {"NOME", "TramontaWebhooks"},
                                           {"URL", peer.BaseUrl()},
                                           {"USUARIO", "webhook"},
                                           {"SENHA", "Senha-99"}}});
    // Tied to the service above by ID_INTEGRACAO_API 1. The expected path "/reclassificacao"
    // matches the lower-case value here, and the body's documento matches NOME_RECURSO.
    fx->Seed("KORVA_MAT.INTEGRACAO_RECURSO", {{{"ID_INTEGRACAO_RECURSO", 5},
                                               {"ID_INTEGRACAO_API", 1},
                                               {"NOME_RECURSO", "Reclassificacao"},
                                               {"STORED_PROCEDURE", "reclassificacao"}}});
    // Invoice 10 of order 900 (outgoing note 510), in typing.
    SeedNFe(10, {{"SEQUENCIAL_NOTA", 510}, {"SITUACAO", "D"}, {"SEQUENCIAL_PEDIDO", 900}});
    SeedItem(100, 10, 1);
    // Note 510 is the SEQUENCIAL_NOTA of invoice 10 and carries the same order 900; these numbers
    // must stay in step for the rows to belong together.
    fx->Seed("KORVA_MAT.NOTA_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", 510},
                                       {"CODIGO_EMPRESA", 1},
                                       {"SEQUENCIAL_PEDIDO", 900},
                                       {"SEQUENCIAL_ROMANEIO", 77},
                                       {"CODIGO_CLIENTE", 3001},
                                       {"SITUACAO", "I"}}});
  }
  void TearDown() override {
    // The factory's lambda reaches fx through this fixture, so it goes before the base TearDown.
    db::SetDefaultConnectionFactory(nullptr);
    ::host::RegisterHostObjects();  // the recording procedure points into this fixture
    NFeTest::TearDown();
    // Empty stands for no earlier value, so the variable is removed rather than set to an empty
    // string.
    if (senhaAnterior.empty())
      unsetenv("NF_KORVA_ROLE_PASSWORD");
    else
      setenv("NF_KORVA_ROLE_PASSWORD", senhaAnterior.c_str(), 1);
  }

  // Opens the manager on load list 77 and clicks "Desfazer Faturamento";
  // what the click raised.
  std::string Desfaz() {
    nf::InsereClausulaIn(14, core::Variant(77));
    std::string erro;
    // Registered before the manager opens, since the handler runs while gerenciarRomaneio shows
    // the form. It writes to the local erro by reference, so it must have run before Desfaz
    // returns.
    host->Expect("F_eDoc", [&erro](ui::TForm& form) {
      TF_eDoc& f = static_cast<TF_eDoc&>(form);
      f.marcarRomaneio(1);
      // The exception becomes its text here and does not leave the form handler; a click that
      // raises nothing gives an empty string.
      erro = testkit::Raised([&f] { f.btnDesfazerClick(nullptr); });
      return ui::mrCancel;
    });
    CriaGerenciador().gerenciarRomaneio();
    Libera();
    return erro;
  }
  std::vector<std::string> Log() {
    std::vector<std::string> out;
    db::TQuery q;
    q.SetDatabaseName(nf::kDataBase);
    // One line per log row in the order of the row ids, for example "EXCLUSÃO|77|Integração
    // Concluida|0" for a finished delivery.
    q.SQL.SetText(
        "SELECT IDENTIFICADOR || '|' || CHAVE || '|' || SITUACAO || '|' || RESOLVE_INTEGRACAO L "
        "FROM KORVA_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG");
    q.Open();
    for (; !q.Eof(); q.Next()) out.push_back(q.FieldByName("L").AsString());
    return out;
  }

  testkit::WebhookPeer peer;
  std::vector<std::string> chamadas;
  std::string senhaAnterior;
};

TEST_F(DesfazerComWebhookTest, TheUndoPostsTheReclassificationToTheWebhookAndLogsIt) {
  dialogs->Expect("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?", ui::mrYes);
  dialogs->Expect("Processamento Concluído!", ui::TMsgDlgType::mtInformation);
  EXPECT_EQ(Desfaz(), "");
  EXPECT_EQ(chamadas, std::vector<std::string>{"DESFAZER_FATURAMENTO 77 900"});
  auto pedidos = peer.Requests();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].Method, "POST");
  EXPECT_EQ(pedidos[0].Path, "/reclassificacao");
  // The date equals the order's DATA_EMISSAO at midnight, and ROM77 carries the load list number.
  EXPECT_EQ(pedidos[0].Body,
            R"({"documento":"Reclassificacao","operacao":"delete","id_integracao":77,)"
            R"("dados":{"codigo_empresa":1,"data":"2026-12-01 00:00:00","documento":"ROM77","itens":[)"
            R"({"codigo_produto_origem":20,"codigo_almoxarifado_origem":3,"id_endereco_origem":" ",)"
            R"("codigo_produto_destino":8,"codigo_almoxarifado_destino":3,"id_endereco_destino":" ",)"
            R"("quantidade":1,"peso":18.5}]}})");
  EXPECT_EQ(Log(), std::vector<std::string>{"EXCLUSÃO|77|Integração Concluida|0"});
  EXPECT_FALSE(db::DatabaseByName(nf::kDataBase).InTransaction());
}

// Only the confirmation is scripted: the click ends in an error before any completion message.
TEST_F(DesfazerComWebhookTest, ARefusalStopsTheUndoButItsLogRowStays) {
  peer.Reply(500, "Falha interna");
  dialogs->Expect("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?", ui::mrYes);
  // The peer's reply body follows the fixed text after a bare carriage return.
  EXPECT_EQ(Desfaz(), "Erro ao comunicar com o WebHooks \rFalha interna");
  // A single request: the refusal is not retried.
  EXPECT_EQ(peer.Requests().size(), 1u);
  EXPECT_FALSE(db::DatabaseByName(nf::kDataBase).InTransaction());
  // Written through the console's own session: the rollback left it.
  EXPECT_EQ(Log(), std::vector<std::string>{"EXCLUSÃO|77|Integração Pendente (Servidor)|1"});
}

}  // namespace
