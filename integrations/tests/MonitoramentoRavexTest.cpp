// The trip-monitoring form's Ravex documents (the send's deliveries and
// invoices, the order send), routing results and cancellations, against
// the local Pathfind, Trafegus and Ravex peers.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "integrations/tests/MonitoramentoFixture.h"

namespace {

using namespace monitoramento_teste;

// Common ground of the Ravex tests: the client trusts the Ravex peer, the layout letter selects
// Ravex, and the two Ravex company ids are set. The helpers read what the peer recorded and what
// the form stored. Tests that go to another peer have to call that peer's Trust() and change the
// letter themselves.
class RavexDocumentosTest : public MonitoramentoTest {
protected:
  void SetUp() override {
    // Has to run first: Letra() and the UPDATE below need the database it creates.
    MonitoramentoTest::SetUp();
    ravex.Trust();
    Letra("X");
    // These ids come back in the expected bodies: 8 as "unidadeId" of an order and 66 as
    // "remetenteId" of an invoice.
    fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET ID_EMPRESA_RAVEX = 8, ID_EMBARCADOR_RAVEX = 66");
  }
  // For columns expected to hold a value. Tests that expect NULL call fx->Scalar() themselves and
  // ask IsNull(), because a text alone would not show the difference from an empty value.
  std::string Coluna(const std::string& sql) { return fx->Scalar(sql).AsString(); }
  // Keeps the order in which the peer recorded the requests, so back() is the latest one of that
  // method.
  std::vector<peers::MonitoramentoRequest> Envios(const std::string& metodo) {
    std::vector<peers::MonitoramentoRequest> out;
    for (const auto& r : ravex.Requests())
      if (r.Method == metodo) out.push_back(r);
    return out;
  }
  // Gives the body of the first request to that path. When a path is called more than once, as
  // with the two order items, the later bodies are not seen here. The fixed text at the end stands
  // for "never called", which differs from a call with an empty body.
  std::string CorpoDe(const std::string& caminho) {
    for (const auto& r : ravex.Requests())
      if (r.Path == caminho) return r.Body;
    return "(sem pedido)";
  }
};

// --- the send: deliveries, invoices and their items ------------------------------------------------

class RavexEnvioTest : public RavexDocumentosTest {
protected:
  // Sets up a load list halfway through its send: the trip has its Ravex id, order 900 has no
  // delivery id and order 901 has one, neither invoice is sent, and one item of the first invoice
  // is. Each step of the send thus meets both a row to send and a row to skip, except for the
  // invoices, which are both new.
  void SetUp() override {
    RavexDocumentosTest::SetUp();
    // With a trip id stored, the send reports the trip as already integrated and goes straight on
    // to its deliveries.
    fx->Exec("UPDATE KORVA_VEN.ROMANEIO SET ID_VIAGEM_MONITORAMENTO = 'V-7'");
    // The decimal commas are deliberate input: the delivery body is expected to carry the
    // coordinates as the same text, "-27,59" and "-48,54".
    fx->Exec("UPDATE KORVA_FIN.CLIENTE SET REFE_LATITUDE = '-27,59', REFE_LONGITUDE = '-48,54', BAIRRO = 'Centro'");
    // A second order whose delivery is already at Ravex.
    fx->Seed("KORVA_VEN.PEDIDO", {{{"SEQUENCIAL_PEDIDO", 901}, {"CODIGO_EMPRESA", kEmpresa}, {"CODIGO_CLIENTE", 40},
                                   {"SEQUENCIAL_ROMANEIO", kRomaneio}, {"ID_ENTREGA_MONITORAMENTO", "E-901"}}});
    // The weights here differ from those of the invoice rows below so that the bodies show their
    // source: the delivery is expected to carry 510.25 and 500 from this table, the invoice 1234.5
    // and 1200 from NOTA_FISCAL.
    fx->Seed("KORVA_MAT.NOTA_SAIDA",
             {{{"SEQUENCIAL_NOTA_SAIDA", 1}, {"CODIGO_EMPRESA", kEmpresa}, {"SEQUENCIAL_PEDIDO", 900},
               {"SEQUENCIAL_ROMANEIO", kRomaneio}, {"ID_NOTA_FISCAL", 11}, {"PESO_BRUTO", 510.25}, {"PESO_LIQUIDO", 500}},
              {{"SEQUENCIAL_NOTA_SAIDA", 2}, {"CODIGO_EMPRESA", kEmpresa}, {"SEQUENCIAL_PEDIDO", 901},
               {"SEQUENCIAL_ROMANEIO", kRomaneio}, {"ID_NOTA_FISCAL", 12}}});
    fx->Seed("KORVA_NFE.NOTA_FISCAL",
             {{{"ID_NOTA_FISCAL", 11}, {"CODIGO_EMPRESA", kEmpresa}, {"NUMERO_NOTA", 1001}, {"SERIE", "1"},
               {"SITUACAO", "A"}, {"PESO_BRUTO", 1234.5}, {"PESO_LIQUIDO", 1200}, {"VALOR_TOTAL", 999.9},
               {"QUANTIDADE_VOLUMES", 20}},
              {{"ID_NOTA_FISCAL", 12}, {"CODIGO_EMPRESA", kEmpresa}, {"NUMERO_NOTA", 1002}, {"SERIE", "1"},
               {"SITUACAO", "A"}, {"PESO_BRUTO", 10}, {"PESO_LIQUIDO", 9}, {"VALOR_TOTAL", 50},
               {"QUANTIDADE_VOLUMES", 2}}});
    // The second invoice has an authorised CT-e.
    fx->Seed("KORVA_FIS.CTE", {{{"ID_CTE", 31}, {"CODIGO_EMPRESA", kEmpresa}, {"NUMERO_DOCUMENTO", 77},
                                {"SITUACAO", "A"},
                                {"DATA_EMISSAO", core::Variant::FromDate(core::EncodeDate(2026, 12, 17) +
                                                                          core::EncodeTime(10, 0, 0, 0))},
                                {"VALOR_PRESTACAO_SERVICO_TOTAL", 150.75}}});
    // Ties the CT-e to the second outgoing note, and so to invoice 12. Invoice 11 has no such
    // link, and its body is expected without the CT-e members.
    fx->Seed("KORVA_FIS.CTE_VIAGEM_PEDIDO",
             {{{"ID_CTE_VIAGEM_PEDIDO", 1}, {"ID_CTE_VIAGEM", 1}, {"ID_CTE", 31}, {"SEQUENCIAL_NOTA_SAIDA", 2}}});
    // The gross weight of 2.5 is the factor for items sold by the box: 3 CX give 3 * 2.5 = 7.5 in
    // the item body.
    fx->Seed("KORVA_VEN.PRODUTO", {{{"SEQUENCIAL_PRODUTO", 60}, {"DESCRICAO", "Costela"}, {"PESO_BRUTO", 2.5},
                                    {"ID_INTEGRACAO_RAVEX", "PR-60"}}});
    // The first invoice's first item is integrated, its second is not.
    fx->Seed("KORVA_NFE.ITEM_NOTA",
             {{{"ID_ITEM_NOTA", 111}, {"ID_NOTA_FISCAL", 11}, {"CPROD_I02", "60"}, {"XPROD_I04", "Costela"},
               {"UCOM_I09", "KG"}, {"QCOM_I10", 100.5}, {"VUNCOM_I10A", 9.9}, {"QUANTIDADE_VOLUMES", 4},
               {"SEQUENCIAL_PRODUTO", 60}, {"ID_INTEGRACAO_MONITORAMENTO", "I-111"}},
              {{"ID_ITEM_NOTA", 112}, {"ID_NOTA_FISCAL", 11}, {"CPROD_I02", "60"}, {"XPROD_I04", "Costela"},
               {"UCOM_I09", "CX"}, {"QCOM_I10", 3}, {"VUNCOM_I10A", 12.5}, {"QUANTIDADE_VOLUMES", 3},
               {"SEQUENCIAL_PRODUTO", 60}},
              {{"ID_ITEM_NOTA", 121}, {"ID_NOTA_FISCAL", 12}, {"CPROD_I02", "60"}, {"XPROD_I04", "Costela"},
               {"UCOM_I09", "KG"}, {"QCOM_I10", 10}, {"VUNCOM_I10A", 5}, {"QUANTIDADE_VOLUMES", 1},
               {"SEQUENCIAL_PRODUTO", 60}}});
    ravex.ReplyUnder("/viagemfaturada/identificador", 200, R"({"success":true})");
    // Every delivery lookup answers "not found". The replies for the notes and items paths below
    // lie under this same prefix, so the exact paths have to win over it for the send to get
    // through.
    ravex.ReplyUnder("/viagem/V-7/entrega/", 200, R"({"success":false})");
    // From here the replies form a chain: the "data" of one is part of the next path. "E-900"
    // leads to /entrega/E-900/notas, whose "N-11" leads to /nota/N-11/itens. Changing an id in a
    // reply means changing the paths below it too.
    ravex.Reply("/viagem/V-7/entregas", 200, R"({"success":true,"data":"E-900"})");
    ravex.Reply("/viagem/V-7/entrega/E-900/notas", 200, R"({"success":true,"data":"N-11"})");
    ravex.Reply("/viagem/V-7/entrega/E-900/nota/N-11/itens", 200, R"({"success":true,"data":"IT-112"})");
    ravex.Reply("/viagem/V-7/entrega/E-901/notas", 200, R"({"success":true,"data":"N-12"})");
    ravex.Reply("/viagem/V-7/entrega/E-901/nota/N-12/itens", 200, R"({"success":true,"data":"IT-121"})");
  }
};

// Runs the whole send twice. The first click fills the gaps and stores the ids the peer returned;
// the second has to find those ids and post nothing. Both runs share one database, and that is
// what the repeat depends on.
TEST_F(RavexEnvioTest, SendsTheMissingDeliveriesInvoicesAndItemsAndARepeatSendsNothingMore) {
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  t.btn_EnviaClick(nullptr);
  // The exact list also fixes the order of work: every delivery comes before the first invoice,
  // and each invoice is followed at once by its own items. Order 901 is looked up and not found,
  // yet is not sent again, because its stored delivery id decides.
  EXPECT_EQ(Linhas(),
            (std::vector<std::string>{"Localizando Viagem Faturada", "Viagem Faturada encontrada",
                                      "Viagem já está integrado com Ravex", "Localizando Entrega: 900",
                                      "Entrega não encontrada", "Enviando Entrega", "Entrega do pedido: 900",
                                      "Entrega enviada com sucesso", "Localizando Entrega: 901",
                                      "Entrega não encontrada", "Enviando Entrega",
                                      "Entrega do pedido: 901 já está integrado com Ravex", "Enviando Notas Fiscais",
                                      "Nota Fiscal Documento: 1001 Série: 1", "Nota Fiscal enviada com sucesso",
                                      "Enviando Itens da Nota Fiscal",
                                      "Item Nota Fiscal: 111 já está integrado com Ravex", "Item Nota Fiscal: 112",
                                      "Itens da Nota Fiscal enviado com sucesso...",
                                      "Nota Fiscal Documento: 1002 Série: 1", "Nota Fiscal enviada com sucesso",
                                      "Enviando Itens da Nota Fiscal", "Item Nota Fiscal: 121",
                                      "Itens da Nota Fiscal enviado com sucesso...", "Notas Fiscal Concluída"}));
  EXPECT_FALSE(t.vErro);
  // Each id stored is the "data" of the matching reply. Item 111 has to keep "I-111": it was
  // integrated beforehand and must be neither sent nor overwritten.
  EXPECT_EQ(Coluna("SELECT ID_ENTREGA_MONITORAMENTO FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 900"), "E-900");
  EXPECT_EQ(Coluna("SELECT ID_INTEGRACAO_MONITORAMENTO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 11"), "N-11");
  EXPECT_EQ(Coluna("SELECT ID_INTEGRACAO_MONITORAMENTO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 12"), "N-12");
  EXPECT_EQ(Coluna("SELECT ID_INTEGRACAO_MONITORAMENTO FROM KORVA_NFE.ITEM_NOTA WHERE ID_ITEM_NOTA = 111"), "I-111");
  EXPECT_EQ(Coluna("SELECT ID_INTEGRACAO_MONITORAMENTO FROM KORVA_NFE.ITEM_NOTA WHERE ID_ITEM_NOTA = 112"), "IT-112");
  EXPECT_EQ(Coluna("SELECT ID_INTEGRACAO_MONITORAMENTO FROM KORVA_NFE.ITEM_NOTA WHERE ID_ITEM_NOTA = 121"), "IT-121");

  EXPECT_EQ(CorpoDe("/viagem/V-7/entregas"),
            R"({"sequencia":"1","quantidadeEstimadaNotasFiscais":"1","latitude":"-27,59","longitude":"-48,54",)"
            R"("dataEstimadaInicioEntrega":null,"dataEstimadaFimEntrega":null,"pesoBruto":"510.25","pesoLiquido":"500",)"
            R"("cubagem":0,"tipoCliente":"Varejo","cidade":"São José/SC","bairro":"Centro","pontoReferenciaId":"C-40",)"
            R"("agendamentoDataHora":null})");
  // No CT-e: no CT-e members at all.
  EXPECT_EQ(CorpoDe("/viagem/V-7/entrega/E-900/notas"),
            R"({"sequencia":"1","numero":"1001","serie":"1","tipoOperacao":"E","estimativaInicio":null,)"
            R"("estimativaFim":null,"pesoBruto":"1234.5","pesoLiquido":"1200","cubagem":0,"valor":"999.9",)"
            R"("quantidadeCaixas":"20","observacoes":null,"numeroOrdem":null,"ordemEspecial":false,"remetenteId":"66",)"
            R"("quantidadeEstimadaItens":"20","gerenteId":0,"supervisorId":0,"vendedorId":0,"numeroPedido":"E-900"})");
  // The second invoice takes its CT-e members from row 31: number 77, value 150.75 and the issue
  // time. The local time 10:00 is written with a "Z" as it stands, without any shift of hours.
  EXPECT_EQ(CorpoDe("/viagem/V-7/entrega/E-901/notas"),
            R"({"sequencia":"1","numero":"1002","serie":"1","tipoOperacao":"E","estimativaInicio":null,)"
            R"("estimativaFim":null,"pesoBruto":"10","pesoLiquido":"9","cubagem":0,"valor":"50",)"
            R"("quantidadeCaixas":"2","observacoes":null,"numeroOrdem":null,"ordemEspecial":false,"numeroCte":"77",)"
            R"("dataEmissaoCte":"2026-12-17T10:00:00.000Z","valorCte":"150.75","remetenteId":"66",)"
            R"("quantidadeEstimadaItens":"2","gerenteId":0,"supervisorId":0,"vendedorId":0,"numeroPedido":"E-901"})");
  // A box is its quantity times the product's gross weight; a kilogram is the quantity.
  EXPECT_EQ(CorpoDe("/viagem/V-7/entrega/E-900/nota/N-11/itens"),
            R"({"sequencia":"2","referenciaItem":"60","descricaoItem":"Costela","unidade":"CX","valorUnitario":"12.5",)"
            R"("quantidade":"3","pesoBruto":"7.5","pesoLiquido":"7.5","prioridade":"2","validoAte":null,)"
            R"("dataFabricacao":null,"produtoId":"PR-60"})");
  // Rows 2 to 4 are the delivery, the first invoice and its one new item. Their keys are the local
  // ids 900, 11 and 112, not the ids Ravex returned. Item 111 leaves no row, and neither do the
  // two failed delivery lookups.
  auto log = Log();
  ASSERT_EQ(log.size(), 7u);
  EXPECT_EQ(log[2].identificador, "Confirmação de Envio de Entrega Concluído INCLUSÃO");
  EXPECT_EQ(log[2].chave, "900");
  EXPECT_EQ(log[3].identificador, "Confirmação de Envio de Nota Fiscal Concluído INCLUSÃO");
  EXPECT_EQ(log[3].chave, "11");
  EXPECT_EQ(log[4].identificador, "Envio Itens da Nota Fiscal Concluído INCLUSÃO");
  EXPECT_EQ(log[4].chave, "112");

  // Once more: only lookups go out.
  const size_t posts = Envios("POST").size();
  // Opening this form destroys the first one, so `t` must not be used from here on.
  TF_IntegracaoMonitoramentoViagens& u = Tela();
  u.btn_EnviaClick(nullptr);
  EXPECT_EQ(Envios("POST").size(), posts);
  const auto linhas = Linhas();
  // The repeat has to reach the closing line as well: skipping what is already sent is not an
  // early end of the send.
  EXPECT_EQ(linhas.back(), "Notas Fiscal Concluída");
  EXPECT_NE(std::find(linhas.begin(), linhas.end(), "Nota Fiscal Documento: 1001 Série: 1 já está integrado com Ravex"),
            linhas.end());
  EXPECT_NE(std::find(linhas.begin(), linhas.end(), "Item Nota Fiscal: 121 já está integrado com Ravex"), linhas.end());
  SemSegredosNoLog();
}

// A reply of HTTP 200 with "success":false counts as a refusal. The loop over the orders still
// runs to its end, and only then does the error flag keep the invoices from starting.
TEST_F(RavexEnvioTest, ARefusedDeliveryMarksTheErrorAndStopsBeforeTheInvoices) {
  // Replaces the reply SetUp() registered for the same path; the other replies stay in force.
  ravex.Reply("/viagem/V-7/entregas", 200, R"({"success":false,"message":"ponto inválido"})");
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  t.btn_EnviaClick(nullptr);
  const auto linhas = Linhas();
  EXPECT_NE(std::find(linhas.begin(), linhas.end(), R"({"success":false,"message":"ponto inválido"})"), linhas.end());
  // Order 901 comes after the refused order 900, so this last line shows that one refusal does not
  // break off the delivery loop.
  EXPECT_EQ(linhas.back(), "Entrega do pedido: 901 já está integrado com Ravex");
  EXPECT_TRUE(t.vErro);
  EXPECT_EQ(std::find(linhas.begin(), linhas.end(), "Enviando Notas Fiscais"), linhas.end());
  // With the column still NULL, a later send would treat the delivery as missing and try it again.
  EXPECT_TRUE(fx->Scalar("SELECT ID_ENTREGA_MONITORAMENTO FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 900").IsNull());
}

// Takes the lookup's row out of the console, so the form has no path to call. The failure shows up
// as console messages and a failure line, and the delivery that would follow the lookup must not
// be sent.
TEST_F(RavexEnvioTest, ADeliveryLookupWithoutItsConsoleRowMarksTheErrorAndGoesOnToItsOwnFailure) {
  // Removes resource 3016 only, the Ravex one; the same name stays registered for the other two
  // APIs.
  fx->Exec("DELETE FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = :R",
           {db::Bind{"R", Recurso(kApiRavex, "localizarEntrega")}});
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  t.btn_EnviaClick(nullptr);
  const auto linhas = Linhas();
  // The indexes below count back from the end. The size is unsigned, so with fewer than four lines
  // size() - 4 would wrap to a huge index; the ASSERT stops the test before that.
  ASSERT_GE(linhas.size(), 4u);
  EXPECT_EQ(linhas[linhas.size() - 4], "Localizando Entrega: 900");
  EXPECT_EQ(linhas[linhas.size() - 3], "Atenção, recurso login não parametrizado no Console de Integração");
  EXPECT_EQ(linhas[linhas.size() - 2],
            "Atenção, recurso localizarEntrega não parametrizado na API 30, verifique no console de Integração.");
  // rfind(text, 0) can only match at position 0, which makes it a starts-with check. The rest of
  // the line is left open on purpose and printed if the check fails.
  EXPECT_EQ(linhas.back().rfind("Atenção! Falha no Localiza Entrega - ", 0), 0u) << linhas.back();
  EXPECT_TRUE(t.vErro);
  EXPECT_EQ(t.vIdentificador, "Localiza Entrega Pendente");
  EXPECT_EQ(CorpoDe("/viagem/V-7/entregas"), "(sem pedido)");
}

// A refused invoice is harder than a refused delivery: the send ends at that line, so neither the
// items of invoice 11 nor invoice 12 are reached. The resource, identifier and status code stay on
// the form for the caller to read.
TEST_F(RavexEnvioTest, ARefusedInvoiceGivesItsRedLineAndEndsTheSend) {
  // The status is 500 here, unlike the delivery refusal with its 200, and has to come back in
  // vStatusCode. The reply's body appears word for word inside the failure line.
  ravex.Reply("/viagem/V-7/entrega/E-900/notas", 500, R"({"success":false})");
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  t.btn_EnviaClick(nullptr);
  const auto linhas = Linhas();
  EXPECT_EQ(linhas.back(),
            R"(Atenção! Falha no Envio de Notas Fiscais - {"success":false}, verique no console de integração)");
  EXPECT_EQ(t.vRecurso, "enviarNotasFiscais");
  EXPECT_EQ(t.vIdentificador, "Envio de Notas Fiscais Pendente");
  EXPECT_EQ(t.vStatusCode, 500);
  EXPECT_TRUE(fx->Scalar("SELECT ID_INTEGRACAO_MONITORAMENTO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 11")
                  .IsNull());
}

// --- the order send ------------------------------------------------------------------------------

class RavexPedidoTest : public RavexDocumentosTest {
protected:
  // Sets the Ravex ids of the customer, its type and order 900 to NULL, so that the send has to
  // create all of them. State and city keep their ids, which spares the two lookups and gives the
  // line "Cidade e Estado já parametrizados...".
  void SetUp() override {
    RavexDocumentosTest::SetUp();
    fx->Exec("UPDATE KORVA_FIN.CLIENTE SET ID_INTEGRACAO_RAVEX = NULL, ID_UF_RAVEX = '42', ID_CIDADE_RAVEX = '77', "
             "CGC = '11.222.333/0001-44', RAZAO_SOCIAL = 'Mercado Sul Ltda', EMAIL = 'compras@mercado.test', "
             "ENDERECO = 'Rua A', NUMERO = '12', CEP = '88.101-000'");
    fx->Exec("UPDATE KORVA_FIN.TIPO_CLIENTE SET ID_INTEGRACAO_RAVEX = NULL");
    fx->Exec("UPDATE KORVA_VEN.PEDIDO SET ID_INTEGRACAO_RAVEX = NULL, DATA_ENTREGA = :D",
             {db::Bind{"D", core::Variant::FromDate(core::EncodeDate(2026, 12, 19))}});
    // Neither product has a Ravex id, so both have to be sent before the items that refer to them.
    // Their weights differ so that a total taken from one product alone would show.
    fx->Seed("KORVA_VEN.PRODUTO",
             {{{"SEQUENCIAL_PRODUTO", 60}, {"CODIGO_PRODUTO", 1060}, {"DESCRICAO", "Costela"}, {"PESO_BRUTO", 2.5},
               {"PESO_LIQUIDO", 2}, {"UNIDADE_MEDIDA_INDEA", "KG"}},
              {{"SEQUENCIAL_PRODUTO", 61}, {"CODIGO_PRODUTO", 1061}, {"DESCRICAO", "Picanha"}, {"PESO_BRUTO", 1.25},
               {"PESO_LIQUIDO", 1}, {"UNIDADE_MEDIDA_INDEA", "KG"}}});
    // The order's weights are the totals of its items, not the first
    // product's weight.
    fx->Seed("KORVA_VEN.ITEM_PEDIDO",
             {{{"SEQUENCIAL_ITEM_PEDIDO", 9001}, {"SEQUENCIAL_PEDIDO", 900}, {"SEQUENCIAL_PRODUTO", 60},
               {"QUANTIDADE", 10}, {"PRECO_UNITARIO", 5.5}},
              {{"SEQUENCIAL_ITEM_PEDIDO", 9002}, {"SEQUENCIAL_PEDIDO", 900}, {"SEQUENCIAL_PRODUTO", 61},
               {"QUANTIDADE", 4}, {"PRECO_UNITARIO", 3}}});
    // The tests that click the order button set no order number on the form; this row holds 900,
    // the order those sends work on.
    fx->Seed("KORVA.CLAUSULA_IN", {{{"CHAVE", 1}, {"NUMERO", 900}}});
    ravex.Reply("/gruporeferencia", 200, R"({"success":true,"data":"G-5"})");
    ravex.Reply("/pontoreferencia", 200, R"({"success":true,"data":"P-40"})");
    // Both products get the same reply and so the same id "PR-1". The later check on it therefore
    // counts two rows instead of looking at one.
    ravex.Reply("/produto", 200, R"({"success":true,"data":"PR-1"})");
    ravex.Reply("/pedido", 200, R"({"success":true,"data":"PD-900"})");
    // The path contains "PD-900", the id from the reply above, so the items can only be sent once
    // the order's own reply has been read.
    ravex.Reply("/pedido/PD-900/itens", 200, R"({"success":true,"data":"IT-1"})");
  }
};

// Follows the chain of references: the group's id goes into the point, the point's id into the
// order, and the products' ids and the order's id into the items. Each has to be sent and answered
// before the one that needs it.
TEST_F(RavexPedidoTest, AnOrderWithEverythingMissingSendsGroupPointProductsOrderAndItems) {
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  t.btnEnviaPedidosClick(nullptr);
  EXPECT_EQ(Linhas(),
            (std::vector<std::string>{"Integrando Pedido 900...", "Enviando Tipo de Cliente...",
                                      "Tipo de Cliente enviado com sucesso...", "Cidade e Estado já parametrizados...",
                                      "Enviando Ponto de Referencia...", "Ponto de Referência enviado com sucesso...",
                                      "Enviando Produto: 60", "Produto: 60 enviado com sucesso!",
                                      "Enviando Produto: 61", "Produto: 61 enviado com sucesso!", "Enviando Pedido",
                                      "Itens do Pedido: 9001 enviado com sucesso...",
                                      "Itens do Pedido: 9002 enviado com sucesso...",
                                      "Pedido 900 integrado com sucesso...", "...................................."}));
  // The body holds the name only; the id "G-5" from its reply turns up in the point's body below
  // as "grupoReferenciaId".
  EXPECT_EQ(CorpoDe("/gruporeferencia"), R"({"nome":"Varejo"})");
  // A 14-digit tax number is a company ("J").
  EXPECT_EQ(CorpoDe("/pontoreferencia"),
            R"({"codigo":"40","tipoPessoa":"J","cnPjCpf":"11.222.333/0001-44","numeroIdentificacao":"",)"
            R"("nome":"Mercado Sul Ltda","telefone":"","email":"compras@mercado.test","contato":"compras@mercado.test",)"
            R"("endereco":"Rua A, 12","complemento":"","bairro":"","cep":"88101000","latitude":"0","longitude":"0",)"
            R"("grupoReferenciaId":"G-5","cidadeId":"77"})");
  // The totals come from items of 10 and 4 units: gross 10 * 2.5 + 4 * 1.25 = 30.00, net 10 * 2 +
  // 4 * 1 = 24.00, value 10 * 5.5 + 4 * 3 = 67. The weights are written with two decimals, the
  // value without. The order has no date seeded, hence the null "dataPedido".
  EXPECT_EQ(CorpoDe("/pedido"),
            R"({"numero":"900","estimativaEntrega":"2026-12-19T00:00:00.000Z","dataPedido":null,"pesoBruto":"30.00",)"
            R"("pesoLiquido":"24.00","valorPedido":"67","observacoes":"","unidadeId":"8","pontoReferenciaId":"P-40"})");
  // Two items went to this path; CorpoDe() returns the first, item 9001.
  EXPECT_EQ(CorpoDe("/pedido/PD-900/itens"), R"({"quantidade":"10","valorUnitario":"5.5","produtoId":"PR-1"})");
  EXPECT_EQ(Coluna("SELECT ID_INTEGRACAO_RAVEX FROM KORVA_FIN.TIPO_CLIENTE"), "G-5");
  EXPECT_EQ(Coluna("SELECT ID_INTEGRACAO_RAVEX FROM KORVA_FIN.CLIENTE"), "P-40");
  EXPECT_EQ(Coluna("SELECT ID_INTEGRACAO_RAVEX FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 900"), "PD-900");
  EXPECT_EQ(Coluna("SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO WHERE ID_INTEGRACAO_RAVEX = 'IT-1'"), "2");
  EXPECT_EQ(Coluna("SELECT COUNT(*) FROM KORVA_VEN.PRODUTO WHERE ID_INTEGRACAO_RAVEX = 'PR-1'"), "2");
  // The mark is written once the whole order went through; the test of a refused item below
  // expects this table to stay empty.
  EXPECT_EQ(Coluna("SELECT SITUACAO_INTEGRACAO FROM KORVA_VEN.PEDIDO_INTEGRACAO WHERE SEQUENCIAL_PEDIDO = 900"), "E");
  auto log = Log();
  // One row for the token, then one each for the group, the point, products 60 and 61, the order
  // and its two items: eight. The keys differ in kind: the group has none, a product has its local
  // number, while the point and the order carry the id Ravex returned.
  ASSERT_EQ(log.size(), 8u);
  EXPECT_EQ(log[1].identificador, "Confirmação de Envio do Grupo de Referência Concluído INCLUSÃO");
  EXPECT_EQ(log[1].chave, "");
  EXPECT_EQ(log[2].chave, "P-40");
  EXPECT_EQ(log[3].chave, "60");
  EXPECT_EQ(log[5].identificador, "Confirmação de Envio do Pedido Concluído INCLUSÃO");
  EXPECT_EQ(log[5].chave, "PD-900");
  SemSegredosNoLog();

  // Everything sent already: no further call, still marked.
  const size_t antes = ravex.Requests().size();
  // Counts requests of every method this time, not just POST, so a lookup would fail the check
  // too.
  Tela().btnEnviaPedidosClick(nullptr);
  EXPECT_EQ(ravex.Requests().size(), antes);
}

// All ids are filled in beforehand, so the items are the only thing left to send and the refusal
// can only come from them.
TEST_F(RavexPedidoTest, ARefusedItemWritesItsRedLineAndAPendingRowAndLeavesTheOrderUnmarked) {
  fx->Exec("UPDATE KORVA_FIN.TIPO_CLIENTE SET ID_INTEGRACAO_RAVEX = 'G-5'");
  fx->Exec("UPDATE KORVA_FIN.CLIENTE SET ID_INTEGRACAO_RAVEX = 'P-40'");
  fx->Exec("UPDATE KORVA_VEN.PRODUTO SET ID_INTEGRACAO_RAVEX = 'PR-1'");
  fx->Exec("UPDATE KORVA_VEN.PEDIDO SET ID_INTEGRACAO_RAVEX = 'PD-900'");
  ravex.Reply("/pedido/PD-900/itens", 500, R"({"success":false,"message":"indisponível"})");
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  t.btnEnviaPedidosClick(nullptr);
  // There is no line for item 9002: the first refused item ends the order, and the closing lines
  // of a finished order are missing as well.
  EXPECT_EQ(Linhas(), (std::vector<std::string>{
                          "Integrando Pedido 900...", "Cidade e Estado já parametrizados...",
                          R"(Atenção! Falha no Envio de Itens do Pedido - {"success":false,"message":"indisponível"}, )"
                          "verifique no console de integração"}));
  // One row for the token and one for the refused item. The pending row keeps the body that was
  // sent, so the console has what is needed to see which request failed.
  auto log = Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].recurso, "enviarItensPedido");
  EXPECT_EQ(log[1].identificador, "Envio de Itens do Pedido Pendente INCLUSÃO");
  EXPECT_EQ(log[1].chave, "9001");
  EXPECT_EQ(log[1].situacao, "Integração Pendente (Servidor)");
  EXPECT_EQ(log[1].envio, R"({"quantidade":"10","valorUnitario":"5.5","produtoId":"PR-1"})");
  EXPECT_TRUE(fx->Scalar("SELECT COUNT(*) FROM KORVA_VEN.PEDIDO_INTEGRACAO").AsInteger() == 0);
}

// Calls the update method directly, without a button, so the test has to do the preparation
// itself: log in, name the order, then open the queries that supply the customer's data.
TEST_F(RavexPedidoTest, TheReferencePointUpdatePutsToItsIdAndStoresTheReplysId) {
  // The tax number has 11 digits without its punctuation, which makes the customer a person ("F"),
  // where the 14 digits of SetUp() make a company ("J").
  fx->Exec("UPDATE KORVA_FIN.CLIENTE SET ID_INTEGRACAO_RAVEX = 'P-40', CGC = '123.456.789-01'");
  fx->Exec("UPDATE KORVA_FIN.TIPO_CLIENTE SET ID_INTEGRACAO_RAVEX = 'G-5'");
  // This reply gives the new id in "id" at the top level, not in "data" as the replies to the
  // sends do. It differs from the old one, so the check below can tell that the reply's id was
  // stored.
  ravex.Reply("/pontoreferencia/P-40", 200, R"({"success":true,"id":"P-41"})");
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  // An ASSERT because without a token the calls after it would fail for another reason than the
  // one under test.
  ASSERT_TRUE(t.Autenticacao(kApiRavex, "Authenticate"));
  // Has to be set before openQuerys(), which loads the order's data for this number.
  t.vSequencialPedido = 900;
  t.openQuerys("EnviaPedidoRavex");
  EXPECT_TRUE(t.alterarPontoReferencia(kApiRavex, "AlterarPontoReferencia"));
  const auto puts = Envios("PUT");
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_NE(puts[0].Body.find(R"("tipoPessoa":"F")"), std::string::npos);
  // The update leaves the city out although the customer has one set; the send of a new point
  // includes it.
  EXPECT_EQ(puts[0].Body.find("cidadeId"), std::string::npos);
  EXPECT_EQ(Coluna("SELECT ID_INTEGRACAO_RAVEX FROM KORVA_FIN.CLIENTE"), "P-41");
  EXPECT_EQ(Log().back().identificador, "Update de Ponto de Referência Concluído INCLUSÃO");
  EXPECT_EQ(Log().back().chave, "P-41");
}

// --- routing results ------------------------------------------------------------------------------

class RoteirizadorTest : public RavexDocumentosTest {
protected:
  // Provides vehicles and orders for each outcome of an import. Orders 910, 911 and 916 are free
  // to be taken; 912 belongs to another company, 914 and 915 have the situations "C" and "R" that
  // are refused as cancelled, and order 900 of the base fixture is already on load list 500.
  void SetUp() override {
    RavexDocumentosTest::SetUp();
    // Plates are stored here as "XYZ 9K88" and sent by Ravex as "XYZ-9K88", so a match has to
    // ignore the separator. Vehicle 9 is inactive and has to count as not registered even though
    // its plate exists.
    fx->Seed("KORVA_FRO.EQUIPAMENTO", {{{"CODIGO_EQUIPAMENTO", 8}, {"DESCRICAO", "Van"}, {"PLACA", "XYZ 9K88"}},
                                       {{"CODIGO_EQUIPAMENTO", 9}, {"DESCRICAO", "Velho"}, {"PLACA", "OLD1A11"},
                                        {"ATIVO_INATIVO", "I"}}});
    fx->Seed("KORVA_VEN.PEDIDO", {{{"SEQUENCIAL_PEDIDO", 910}, {"CODIGO_EMPRESA", kEmpresa}},
                                  {{"SEQUENCIAL_PEDIDO", 911}, {"CODIGO_EMPRESA", kEmpresa}},
                                  {{"SEQUENCIAL_PEDIDO", 912}, {"CODIGO_EMPRESA", 2}},
                                  {{"SEQUENCIAL_PEDIDO", 914}, {"CODIGO_EMPRESA", kEmpresa}, {"SITUACAO", "C"}},
                                  {{"SEQUENCIAL_PEDIDO", 915}, {"CODIGO_EMPRESA", kEmpresa}, {"SITUACAO", "R"}},
                                  {{"SEQUENCIAL_PEDIDO", 916}, {"CODIGO_EMPRESA", kEmpresa}}});
  }
  // Sets the pointer of "obterRotas" in days before Agora(), so 1.0 / 24 is one hour. It hides the
  // base method of the same name, which reads the pointer of "Authenticate" instead.
  void Ponteiro(double diasAtras) {
    fx->Exec("UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = :P WHERE ID_INTEGRACAO_RECURSO = :R",
             {db::Bind{"P", core::Variant::FromDate(Agora() - diasAtras)},
              db::Bind{"R", Recurso(kApiRavex, "obterRotas")}});
  }
  // Compares to the minute, which is enough here: the pointer starts an hour or more back, so any
  // real move shows.
  std::string PonteiroRotas() {
    auto v = fx->Scalar("SELECT PONTEIRO_INTEGRACAO FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = :R",
                        {db::Bind{"R", Recurso(kApiRavex, "obterRotas")}});
    return v.IsNull() ? "" : core::FormatDateTime("dd/mm/yyyy hh:nn", v.AsDateTime());
  }
  // Writes each imported load list as "number:route:return:vehicle:km:freight" followed by one
  // blank. Load list 500 has no Ravex id and is left out. The trailing blank matters, as the test
  // counts blanks to get the number of load lists.
  std::string Romaneios() {
    std::string out;
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL.SetText(
        "SELECT SEQUENCIAL_ROMANEIO, ID_INTEGRACAO_RAVEX, ID_RETORNO_ROTEIRIZADOR, CODIGO_VEICULO, KM_FINAL, "
        "CODIGO_MODALIDADE_FRETE FROM KORVA_VEN.ROMANEIO WHERE ID_INTEGRACAO_RAVEX IS NOT NULL ORDER BY 1");
    q.Open();
    for (; !q.Eof(); q.Next())
      out += q.FieldByName("SEQUENCIAL_ROMANEIO").AsString() + ":" + q.FieldByName("ID_INTEGRACAO_RAVEX").AsString() +
             ":" + q.FieldByName("ID_RETORNO_ROTEIRIZADOR").AsString() + ":" + q.FieldByName("CODIGO_VEICULO").AsString() +
             ":" + q.FieldByName("KM_FINAL").AsString() + ":" + q.FieldByName("CODIGO_MODALIDADE_FRETE").AsString() + " ";
    return out;
  }
  // Writes each imported order as "order@return#position>load list" and a blank. The load list is
  // read from the order's own row, so the text shows both the import record and the link made on
  // the order.
  std::string Pedidos() {
    std::string out;
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL.SetText("SELECT SEQUENCIAL_PEDIDO, ID_RETORNO_ROTEIRIZADOR, ORDEM_CARREGAMENTO, PLACA "
                  "FROM KORVA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO ORDER BY SEQUENCIAL_PEDIDO");
    q.Open();
    for (; !q.Eof(); q.Next()) {
      const std::string pedido = q.FieldByName("SEQUENCIAL_PEDIDO").AsString();
      // The number joined into the SQL comes straight from the row just read, not from a reply.
      out += pedido + "@" + q.FieldByName("ID_RETORNO_ROTEIRIZADOR").AsString() + "#" +
             q.FieldByName("ORDEM_CARREGAMENTO").AsString() + ">" +
             fx->Scalar("SELECT SEQUENCIAL_ROMANEIO FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = " + pedido)
                 .AsString() +
             " ";
    }
    return out;
  }
};

// Each case is one import with its replies and everything it should leave behind: the form's
// lines, load lists, orders, inconsistencies and whether the pointer moved. Routes are handled one
// at a time, so an error in a later route leaves the earlier ones in place.
TEST_F(RoteirizadorTest, RoutesBecomeLoadListsWithTheirOrders) {
  // The distances are in metres and are stored as whole kilometres by rounding: 12345.6 gives 12
  // and 800 gives 1, where cutting off would give 0.
  const std::string duas =
      R"({"success":true,"data":[{"id":"R1","distanciaAjustadaemMetros":12345.6,"veiculo":{"Placa":"ABC-1D23"}},)"
      R"({"id":"R2","distanciaAjustadaemMetros":800,"veiculo":{"Placa":"XYZ-9K88"}}]})";
  // Order 911 has no loading position and is expected to take 2, the position of 910 before it. A
  // null thus repeats the last position of the same route.
  const std::string pedidosR1 =
      R"({"success":true,"data":[{"pedido":{"numero":910,"ordemCarregamento":2}},)"
      R"({"pedido":{"numero":911,"ordemCarregamento":null}}]})";
  // The only order of its route has no position and is expected to get 0, so the 2 from route R1
  // does not carry over into R2.
  const std::string pedidosR2 = R"({"success":true,"data":[{"pedido":{"numero":916,"ordemCarregamento":null}}]})";
  // Five orders that must be refused, then one that must be taken. 912 is another company's and
  // 500900 does not exist, and both give the same message; 900 is already on a load list; 914 and
  // 915 count as cancelled. Order 910 comes last to show that the refusals before it do not stop
  // the loop.
  const std::string recusados =
      R"({"success":true,"data":[{"pedido":{"numero":912,"ordemCarregamento":1}},{"pedido":{"numero":500900,"ordemCarregamento":2}},)"
      R"({"pedido":{"numero":900,"ordemCarregamento":3}},{"pedido":{"numero":914,"ordemCarregamento":4}},)"
      R"({"pedido":{"numero":915,"ordemCarregamento":5}},{"pedido":{"numero":910,"ordemCarregamento":6}}]})";
  // `linhas` holds the lines of the last form only, which for `duasVezes` is the second run.
  // `ponteiroMove` is true where the run went through without a refusal, so that a failed window
  // is fetched again next time.
  struct Caso {
    const char* nome;
    std::string rotas, itensR1, itensR2;
    bool duasVezes;
    std::vector<std::string> linhas;
    std::string romaneios, pedidos;
    int inconsistencias;
    bool ponteiroMove;
  };
  const std::vector<Caso> casos = {
      {"sem rotas", R"({"success":true,"data":[]})", "", "", false,
       {"Localizando Rotas", "Nenhuma Roteirização Disponível..."}, "", "", 0, true},
      {"duas rotas", duas, pedidosR1, pedidosR2, false,
       {"Localizando Rotas", "Rotas Localizadas", "Iniciando Roteirização", "Localizando Ítens Rotas...",
        "Roteirização id: R1 concluída...", "Iniciando Roteirização", "Localizando Ítens Rotas...",
        "Roteirização id: R2 concluída..."},
       "1:R1:1:7:12:3 2:R2:2:8:1:3 ", "910@1#2>1 911@1#2>1 916@2#0>2 ", 0, true},
      {"a mesma janela duas vezes", duas, pedidosR1, pedidosR2, true,
       {"Localizando Rotas", "Rotas Localizadas", "Roteirização id: R1 já importada",
        "Roteirização id: R2 já importada"},
       "1:R1:1:7:12:3 2:R2:2:8:1:3 ", "910@1#2>1 911@1#2>1 916@2#0>2 ", 0, true},
      {"placa não cadastrada",
       R"({"success":true,"data":[{"id":"R9","distanciaAjustadaemMetros":"1000","veiculo":{"Placa":"OLD-1A11"}}]})", "",
       "", false,
       {"Localizando Rotas", "Rotas Localizadas", "Iniciando Roteirização",
        "Atenção! Veículo não cadastrado, verifique no console de integração", "Atenção! Falha na Atualização de Rotas",
        "Operation aborted"},
       "", "", 1, false},
      // The first route stands whole; of the second only its inconsistency.
      {"segunda placa não cadastrada",
       R"({"success":true,"data":[{"id":"R1","distanciaAjustadaemMetros":12345.6,"veiculo":{"Placa":"ABC-1D23"}},)"
       R"({"id":"R9","distanciaAjustadaemMetros":5,"veiculo":{"Placa":"ZZZ0000"}}]})",
       pedidosR1, "", false,
       {"Localizando Rotas", "Rotas Localizadas", "Iniciando Roteirização", "Localizando Ítens Rotas...",
        "Roteirização id: R1 concluída...", "Iniciando Roteirização",
        "Atenção! Veículo não cadastrado, verifique no console de integração", "Atenção! Falha na Atualização de Rotas",
        "Operation aborted"},
       "1:R1:1:7:12:3 ", "910@1#2>1 911@1#2>1 ", 1, false},
      {"pedidos recusados",
       R"({"success":true,"data":[{"id":"R1","distanciaAjustadaemMetros":1000,"veiculo":{"Placa":"ABC1D23"}}]})",
       recusados, "", false,
       {"Localizando Rotas", "Rotas Localizadas", "Iniciando Roteirização", "Localizando Ítens Rotas...",
        "Pedido não é da empresa corrente", "Pedido não é da empresa corrente",
        "Pedido já está vinculado a um romaneio", "Pedido cancelado", "Pedido cancelado"},
       "1:R1:1:7:1:3 ", "910@1#6>1 ", 0, false},
  };
  // Every case needs an empty database, because load lists and returns are expected to be numbered
  // from 1. The framework has already run SetUp() once and will run TearDown() at the end, so the
  // pair is called here in the opposite order.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    TearDown();
    SetUp();
    Ponteiro(1.0 / 24);
    // The peer outlives the database, so all three replies are set anew in each case; otherwise
    // one from the case before would still be served.
    ravex.Reply("/rotas", 200, c.rotas);
    ravex.Reply("/rotas/R1/pedidos", 200, c.itensR1);
    ravex.Reply("/rotas/R2/pedidos", 200, c.itensR2);
    const std::string antes = PonteiroRotas();
    TF_IntegracaoMonitoramentoViagens& t = Tela();
    // Set after Tela(), since each call builds a new form. It is expected back as the last part of
    // each load list's text.
    t.vFretePadrao = "3";
    t.btnProcessaRetornoClick(nullptr);
    if (c.duasVezes) {
      // The first run moved the pointer, so it is put back to ask for the same window again. It
      // gets the same value as before, which keeps `antes` valid for the check at the end.
      Ponteiro(1.0 / 24);
      TF_IntegracaoMonitoramentoViagens& u = Tela();
      u.vFretePadrao = "3";
      u.btnProcessaRetornoClick(nullptr);
    }
    EXPECT_EQ(Linhas(), c.linhas);
    EXPECT_EQ(Romaneios(), c.romaneios);
    EXPECT_EQ(Pedidos(), c.pedidos);
    EXPECT_EQ(fx->Scalar("SELECT COUNT(*) FROM KORVA_VEN.RETORNO_ROTEIRIZADOR_INCONSIS").AsInteger(), c.inconsistencias);
    // There has to be one routing return per load list. Each load list's text ends in a blank, so
    // the blanks give their number, and an empty text gives 0. This also shows that a failed route
    // leaves no return row behind.
    EXPECT_EQ(fx->Scalar("SELECT COUNT(*) FROM KORVA_VEN.RETORNO_ROTEIRIZADOR").AsInteger(),
              static_cast<int>(std::count(c.romaneios.begin(), c.romaneios.end(), ' ')));
    EXPECT_EQ(PonteiroRotas() != antes, c.ponteiroMove);
    SemSegredosNoLog();
  }
}

// A run with one refused and one accepted order has to log both results for the items resource,
// and no row that calls the route fetch itself completed.
TEST_F(RoteirizadorTest, RefusedOrdersLeavePendingRowsThatSurviveAndTheInconsistencyStandsAlone) {
  ravex.Reply("/rotas", 200,
              R"({"success":true,"data":[{"id":"R1","distanciaAjustadaemMetros":1000,"veiculo":{"Placa":"ABC1D23"}}]})");
  // The refused order 914 comes first and the good order 910 second, so the completed row shows
  // that the import went on past the refusal.
  ravex.Reply("/rotas/R1/pedidos", 200,
              R"({"success":true,"data":[{"pedido":{"numero":914,"ordemCarregamento":1}},{"pedido":{"numero":910,"ordemCarregamento":2}}]})");
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  t.btnProcessaRetornoClick(nullptr);
  auto log = Log();
  std::vector<std::string> ids;
  for (const auto& l : log) ids.push_back(l.recurso + "|" + l.identificador);
  EXPECT_EQ(ids, (std::vector<std::string>{"Authenticate|Atualização Token INCLUSÃO",
                                           "obterItensRota|Atualização de Ítens Rotas Concluído INCLUSÃO",
                                           "obterItensRota|Atualização de Ítens Rotas Pendente INCLUSÃO"}));
  // A refused route fetch: its pending row stays, nothing else is written.
  ravex.Reply("/rotas", 500, R"({"success":false,"data":[{"id":"X1"}]})");
  TF_IntegracaoMonitoramentoViagens& u = Tela();
  u.btnProcessaRetornoClick(nullptr);
  // A refused fetch adds two rows: one for the route named in the reply's body, keyed by its id
  // "X1", and last the one for the fetch as a whole. The id is taken from the body even though the
  // status is 500.
  EXPECT_EQ(Log().back().identificador, "Atualização de Rotas Pendente INCLUSÃO");
  EXPECT_EQ(Log()[Log().size() - 2].identificador, "Rotas Pendente INCLUSÃO");
  EXPECT_EQ(Log()[Log().size() - 2].chave, "X1");
  EXPECT_EQ(u.vIdentificador, "Atualização de Rotas Pendente");
}

// The window starts at the pointer and ends at the later of pointer plus one day and now. One hour
// back gives 07:30 today to 07:30 tomorrow; three days back would end on the 16th, which is past,
// so the end becomes now, 08:30 on the 18th.
TEST_F(RoteirizadorTest, TheWindowRunsADayFromThePointerButNeverEndsBeforeNow) {
  ravex.Reply("/rotas", 200, R"({"success":true,"data":[]})");
  struct Caso {
    double diasAtras;
    std::string alvo;
  };
  // Agora() is 2026-12-18 08:30.
  const std::vector<Caso> casos = {
      {1.0 / 24, "/rotas?pDataInicial=2026-12-18T07:30:00.000Z&pDataFinal=2026-12-19T07:30:00.000Z"},
      {3, "/rotas?pDataInicial=2026-12-15T08:30:00.000Z&pDataFinal=2026-12-18T08:30:00.000Z"},
  };
  for (const Caso& c : casos) {
    // Needed in every round: a fetch that finds no routes moves the pointer, so the second case
    // cannot build on what the first left.
    Ponteiro(c.diasAtras);
    TF_IntegracaoMonitoramentoViagens& t = Tela();
    t.btnProcessaRetornoClick(nullptr);
    ASSERT_FALSE(ravex.Requests().empty());
    // Target includes the query string, which Path does not. The route fetch is the last request
    // because an empty route list leads to no further calls.
    EXPECT_EQ(ravex.Requests().back().Target, c.alvo);
  }
}

// --- cancellations --------------------------------------------------------------------------------

class CancelamentoTest : public RavexDocumentosTest {};

// All three replies have status 200, so the body alone decides: only "REVERTED" sets the load list
// back to 0. Any other status text and a body that is not JSON each give their own error line and
// leave the status at 3.
TEST_F(CancelamentoTest, PathfindReversalReturnsTheLoadListToZeroOnlyWhenReverted) {
  pathfind.Trust();
  Letra("P");
  struct Caso {
    int status;
    const char* resposta;
    std::string linha;
    const char* statusFinal;
    size_t linhasLog;
  };
  // The last column counts log rows over the whole test, because the database is not renewed
  // between cases. It stays at 1 after the second refusal and rises to 2 only with the success.
  const std::vector<Caso> casos = {
      {200, R"({"status":"PENDING"})", R"(statuscode: 200 error: {"status":"PENDING"})", "3", 1},
      {200, "fora do ar", "Atenção! Falha no Cancelamento da Liberação da Viagem - fora do ar", "3", 1},
      {200, R"({"status":"REVERTED"})", "Liberação de Viagem Cancelada", "0", 2},
  };
  for (const Caso& c : casos) {
    // Puts the status back before each case, so that an unwanted change in one case cannot hide in
    // the next.
    Status("3");
    pathfind.Reply("/reverter", c.status, c.resposta);
    TF_IntegracaoMonitoramentoViagens& t = Tela();
    // Answers the form's question with yes, so the click goes on to the cancellation.
    t.Confirma = [](const std::string&) { return true; };
    t.btnCancelaClick(nullptr);
    EXPECT_EQ(Linhas(), (std::vector<std::string>{"Cancelando Liberação de Viagem", c.linha}));
    EXPECT_EQ(Coluna("SELECT STATUS_MONITORAMENTO FROM KORVA_VEN.ROMANEIO"), c.statusFinal);
    EXPECT_EQ(Log().size(), c.linhasLog);
  }
  EXPECT_EQ(Log().back().identificador, "Processo de Cancelamento da Liberação de Viagem Concluído INCLUSÃO");
  // The logged "sent" text starts with an address, not with a JSON body.
  EXPECT_EQ(Log().back().envio.rfind("https://", 0), 0u);
  SemSegredosNoLog();
}

// The same call is answered first with 200 and then with 201, and only the second counts as
// cancelled. The refusal writes the reply's body as its line, keeps the status at 1 and logs
// nothing; the success sets the status to 3 and adds one row.
TEST_F(CancelamentoTest, TrafegusCancellationNeeds201) {
  trafegus.Trust();
  Letra("T");
  // Fills the :id_viagem part of the resource path, which is why the replies are registered under
  // /viagem/70004.
  fx->Exec("UPDATE KORVA_VEN.ROMANEIO SET ID_VIAGEM_TRAFEGUS = 70004");
  Status("1");
  trafegus.Reply("/viagem/70004/cancelar", 200, R"({"mensagem":"já cancelada"})");
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  t.Confirma = [](const std::string&) { return true; };
  t.btnCancelaClick(nullptr);
  EXPECT_EQ(Linhas(), (std::vector<std::string>{"CancelarViagem", R"({"mensagem":"já cancelada"})"}));
  EXPECT_EQ(Coluna("SELECT STATUS_MONITORAMENTO FROM KORVA_VEN.ROMANEIO"), "1");
  EXPECT_TRUE(Log().empty());

  trafegus.Reply("/viagem/70004/cancelar", 201, R"({"ok":true})");
  TF_IntegracaoMonitoramentoViagens& u = Tela();
  u.Confirma = [](const std::string&) { return true; };
  u.btnCancelaClick(nullptr);
  EXPECT_EQ(Linhas(), (std::vector<std::string>{"CancelarViagem", "Viagem Cancelada com sucesso!"}));
  EXPECT_EQ(Coluna("SELECT STATUS_MONITORAMENTO FROM KORVA_VEN.ROMANEIO"), "3");
  // back() picks the second attempt, since both went to the same path. The check on the body
  // includes its leading blank, so that blank is part of what is fixed here.
  const auto pedido = trafegus.Requests().back();
  EXPECT_EQ(pedido.Method, "PUT");
  EXPECT_EQ(pedido.Body, R"( {"status_viagem": {"id_novo_status": 2}})");
  EXPECT_EQ(pedido.AppHeader, "417");
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].identificador, "Cancelamento viagem INCLUSÃO");
  EXPECT_EQ(Log()[0].chave, "500");
  SemSegredosNoLog();
}

// A cancelled trip has to lose its ids on every level: load list, orders, invoices and items. The
// test checks this twice, by counting the statements that ran and by looking for ids left in the
// tables, then repeats the click with a refusal that must change nothing.
TEST_F(CancelamentoTest, BilledTripCancellationClearsEveryRavexIdOfTheLoadList) {
  fx->Exec("UPDATE KORVA_VEN.ROMANEIO SET ID_VIAGEM_MONITORAMENTO = 'V-7'");
  fx->Exec("UPDATE KORVA_VEN.PEDIDO SET ID_ENTREGA_MONITORAMENTO = 'E-900'");
  fx->Seed("KORVA_VEN.PEDIDO", {{{"SEQUENCIAL_PEDIDO", 901}, {"CODIGO_EMPRESA", kEmpresa}, {"CODIGO_CLIENTE", 40},
                                 {"SEQUENCIAL_ROMANEIO", kRomaneio}, {"ID_ENTREGA_MONITORAMENTO", "E-901"}}});
  // The numbers line up by n: n = 1 gives order 900, invoice 11 and items 101 to 103; n = 2 gives
  // order 901, invoice 12 and items 201 to 203. That makes two orders, two invoices and six items
  // to clear.
  for (int n : {1, 2}) {
    fx->Seed("KORVA_MAT.NOTA_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", n}, {"CODIGO_EMPRESA", kEmpresa},
                                       {"SEQUENCIAL_PEDIDO", 899 + n}, {"SEQUENCIAL_ROMANEIO", kRomaneio},
                                       {"ID_NOTA_FISCAL", 10 + n}}});
    fx->Seed("KORVA_NFE.NOTA_FISCAL", {{{"ID_NOTA_FISCAL", 10 + n}, {"CODIGO_EMPRESA", kEmpresa},
                                        {"NUMERO_NOTA", 1000 + n}, {"SITUACAO", "A"},
                                        {"ID_INTEGRACAO_MONITORAMENTO", "N-" + std::to_string(n)}}});
    for (int i = 1; i <= 3; ++i)
      fx->Seed("KORVA_NFE.ITEM_NOTA", {{{"ID_ITEM_NOTA", 100 * n + i}, {"ID_NOTA_FISCAL", 10 + n},
                                        {"ID_INTEGRACAO_MONITORAMENTO", "I"}}});
  }
  ravex.Reply("/viagemfaturada/V-7/cancelar", 200, R"({"success":true,"data":"ok"})");
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  t.Confirma = [](const std::string&) { return true; };
  // Taken after the seeds and after the form has opened, so that only statements caused by the
  // click are counted.
  const size_t antes = fx->StatementLog().size();
  t.btnCancelaClick(nullptr);
  // One statement per id: the load list, each order, each NF-e, each item.
  int romaneio = 0, pedidos = 0, notas = 0, itens = 0;
  const auto comandos = fx->StatementLog();
  for (size_t i = antes; i < comandos.size(); ++i) {
    const std::string sql(comandos[i].sql);
    // Each pattern includes "= NULL", so a statement that stores an id on the same column would
    // not be counted.
    if (sql.find("UPDATE KORVA_VEN.ROMANEIO SET ID_VIAGEM_MONITORAMENTO = NULL") != std::string::npos) ++romaneio;
    if (sql.find("UPDATE KORVA_VEN.PEDIDO SET ID_ENTREGA_MONITORAMENTO = NULL") != std::string::npos) ++pedidos;
    if (sql.find("UPDATE KORVA_NFE.NOTA_FISCAL SET ID_INTEGRACAO_MONITORAMENTO = NULL") != std::string::npos) ++notas;
    if (sql.find("UPDATE KORVA_NFE.ITEM_NOTA SET ID_INTEGRACAO_MONITORAMENTO = NULL") != std::string::npos) ++itens;
  }
  EXPECT_EQ(std::vector<int>({romaneio, pedidos, notas, itens}), std::vector<int>({1, 2, 2, 6}));
  EXPECT_EQ(Linhas(), (std::vector<std::string>{"Cancelando Viagem Faturada", "Viagem Faturada cancelada com sucesso"}));
  EXPECT_TRUE(fx->Scalar("SELECT ID_VIAGEM_MONITORAMENTO FROM KORVA_VEN.ROMANEIO").IsNull());
  EXPECT_EQ(Coluna("SELECT COUNT(*) FROM KORVA_VEN.PEDIDO WHERE ID_ENTREGA_MONITORAMENTO IS NOT NULL"), "0");
  EXPECT_EQ(Coluna("SELECT COUNT(*) FROM KORVA_NFE.NOTA_FISCAL WHERE ID_INTEGRACAO_MONITORAMENTO IS NOT NULL"), "0");
  EXPECT_EQ(Coluna("SELECT COUNT(*) FROM KORVA_NFE.ITEM_NOTA WHERE ID_INTEGRACAO_MONITORAMENTO IS NOT NULL"), "0");
  EXPECT_EQ(Envios("PUT").back().Body, R"({"motivoId":20020})");
  auto log = Log();
  ASSERT_EQ(log.size(), 2u);  // the token's and the cancellation's
  EXPECT_EQ(log[1].identificador, "Cancelamento Viagem Faturada Concluído INCLUSÃO");
  EXPECT_EQ(log[1].chave, "");

  // A refusal in the normal form: its text in red, nothing changed, no row.
  fx->Exec("UPDATE KORVA_VEN.ROMANEIO SET ID_VIAGEM_MONITORAMENTO = 'V-7'");
  ravex.Reply("/viagemfaturada/V-7/cancelar", 200, R"({"success":false})");
  TF_IntegracaoMonitoramentoViagens& u = Tela();
  u.Confirma = [](const std::string&) { return true; };
  u.btnCancelaClick(nullptr);
  EXPECT_EQ(Linhas().back(), R"({"success":false})");
  // Still the two rows from before: neither the refusal nor a new login has added one.
  EXPECT_EQ(Log().size(), 2u);
  SemSegredosNoLog();
}

// Covers the ways a routing cancellation can go: with and without a vehicle, a refused order
// cancellation, an overlong description, and no routing return at all. The number 33 of the return
// fills the placeholder in both paths.
TEST_F(CancelamentoTest, RoutingCancellationKeysItsRowsByTheVehicleOrElseTheRoutingReturn) {
  ravex.Reply("/rotas/cancelar/33", 200, R"({"success":true,"data":"Rota cancelada"})");
  ravex.Reply("/pedidos/cancelar/33", 200, R"({"success":true,"data":"Pedidos cancelados"})");
  for (bool comVeiculo : {false, true}) {
    SCOPED_TRACE(comVeiculo ? "com veículo" : "sem veículo");
    // Clears the rows of the pass before. Later checks still count from the end of the log, so an
    // extra row for the token at the front does not disturb them.
    fx->Exec("DELETE FROM KORVA_MAT.INTEGRACAO_LOG");
    TF_IntegracaoMonitoramentoViagens& t = Tela();
    t.vidRetornoRoteirizador = 33;
    if (comVeiculo) {
      // The query has to be closed and opened again for the new parameter to take effect. With
      // vehicle 7 loaded the log key is "7"; without it the key falls back to the routing return,
      // "33".
      t.Q_Veiculo.Close();
      t.Q_Veiculo.ParamByName("CODIGO_EQUIPAMENTO").SetAsFloat(7);
      t.Q_Veiculo.Open();
    }
    t.btnCancelaRotaClick(nullptr);
    EXPECT_EQ(Linhas(), (std::vector<std::string>{"Cancelando Rota...", "Cancelando Pedidos...",
                                                  "Roteirização Cancelada com sucesso..."}));
    auto log = Log();
    ASSERT_GE(log.size(), 2u);
    // The orders' row comes before the route's, although the form's lines announce the route
    // first. The identifier is the reply's "data" text followed by the operation word.
    EXPECT_EQ(log[log.size() - 2].identificador, "Pedidos cancelados INCLUSÃO");
    EXPECT_EQ(log.back().identificador, "Rota cancelada INCLUSÃO");
    EXPECT_EQ(log.back().chave, comVeiculo ? "7" : "33");
  }
  // A failed order cancellation: its line and the route's, and the abort.
  ravex.Reply("/pedidos/cancelar/33", 500, R"({"success":false})");
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  t.vidRetornoRoteirizador = 33;
  t.btnCancelaRotaClick(nullptr);
  // The route's own reply was a success, yet its line reports a failure with that body: the
  // refused order cancellation fails the whole step, and the abort line follows.
  EXPECT_EQ(Linhas(), (std::vector<std::string>{
                          "Cancelando Rota...", "Cancelando Pedidos...",
                          R"(Atenção! Falha na Atualização do Veículo - {"success":false}, verifique no console de integração)",
                          R"(Atenção! Falha no Cancelamento da Roteirização - {"success":true,"data":"Rota cancelada"}, verifique no console de integração)",
                          "Operation aborted"}));
  EXPECT_EQ(t.vIdentificador, "Cancelamento da Roteirização Pendente");
  // A long "data" description is cut to the column, its operation word kept.
  const std::string longo(150, 'x');
  ravex.Reply("/pedidos/cancelar/33", 200, R"({"success":true,"data":")" + longo + R"("})");
  TF_IntegracaoMonitoramentoViagens& v = Tela();
  v.vidRetornoRoteirizador = 33;
  v.btnCancelaRotaClick(nullptr);
  EXPECT_EQ(Linhas().back(), "Roteirização Cancelada com sucesso...");
  const auto log = Log();
  ASSERT_GE(log.size(), 2u);
  // The column limit is 100, and " INCLUSÃO" takes 10 of it when counted in bytes: one blank,
  // seven plain letters and two bytes for "Ã". That leaves 90 characters of the description, so
  // the cut has to be made before the word is added.
  EXPECT_EQ(log[log.size() - 2].identificador, std::string(100 - 10, 'x') + " INCLUSÃO");
  // No routing return named: nothing is sent.
  const size_t antes = ravex.Requests().size();
  // This new form has no routing return set, so the click has to stop at its message before any
  // request.
  TF_IntegracaoMonitoramentoViagens& u = Tela();
  u.btnCancelaRotaClick(nullptr);
  EXPECT_EQ(Linhas(), std::vector<std::string>{"Atenção! Nenhuma roteirização informada para o cancelamento."});
  EXPECT_EQ(ravex.Requests().size(), antes);  // the stored token is still valid
  SemSegredosNoLog();
}

}  // namespace
