// The card checkout's tests: a file-backed embedded database (the
// checkout connection is a second session on it), the role password set, a
// local HTTPS checkout service whose test authority the client trusts, the
// console's checkout API (key 2) with its resources pointing at it, a card
// charge species and one card order, and a fixed clock.
#pragma once
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/Emulation.h"
#include "peers/CheckoutServer.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/db/Database.h"
#include "platform/db/HostObjects.h"
#include "platform/db/Query.h"
#include "platform/net/Http.h"
#include "testkit/DbFixture.h"

namespace checkouttest {

// Builds a complete checkout environment for each test and takes it down again. SetUp swaps in a
// role password, a clock, a connection factory and a certificate authority, then seeds the
// database; TearDown puts the global ones back. The factory gives the code under test its own
// session on the fixture's database and keeps that session for later inspection. A test adjusts
// the starting state with Historico, Titulo or TokenGuardado, runs the checkout against peer, and
// compares the outcome as text joined by bars. The swapped settings are process-wide, so these
// tests cannot run side by side in one process.
inline constexpr const char* kSenhaPapel = "PapelSecreto42";
inline constexpr const char* kCliente = "cliente-cielo";
inline constexpr const char* kSegredo = "Segredo#Cielo-77";
// The seeds and TokenGuardado write this key as the number 2, so they have to change with it.
inline constexpr const char* kApi = "2";
// Pedido() has 500 written into its SQL and must follow a change here.
inline constexpr int kPedido = 500;

// Resource ids of the console, by name.
struct RecursoCheckout {
  int id;
  const char* nome;
  const char* servico;
};
// Several resources share one service path, so a path does not tell operations apart; the name and
// the id do. Recurso(27), for instance, reads the row of CapturarTransacao.
inline const RecursoCheckout kRecursos[] = {
    {20, "Token", peers::kCheckoutTokenPath},
    {21, "CriarLinkPagamento", peers::kCheckoutLinksPath},
    {22, "AtualizarLinkPagamento", peers::kCheckoutLinksPath},
    {23, "ConsultarLinkPagamento", peers::kCheckoutLinksPath},
    {24, "ExcluirLinkPagamento", peers::kCheckoutLinksPath},
    {25, "ConsultarPagamentoIDLink", peers::kCheckoutLinksPath},
    {26, "ConsultarPagamentoCheckoutOrderNumber", peers::kCheckoutOrdersPath},
    {27, "CapturarTransacao", peers::kCheckoutOrdersPath},
    {28, "CancelarTransacao", peers::kCheckoutOrdersPath},
};

class CheckoutTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* senha = getenv("NF_KORVA_ROLE_PASSWORD");
    // Copied before setenv, which may invalidate the pointer getenv returned. When senhaAnterior
    // stays empty, TearDown removes the variable instead of restoring it.
    if (senha) senhaAnterior = senha;
    setenv("NF_KORVA_ROLE_PASSWORD", kSenhaPapel, 1);
    // Must come before the seeds, since Historico computes its dates from core::Now(): with the
    // clock at 08:30, the first row is dated 08:30 a day earlier and its authorisation lasts until
    // 08:30 a day later.
    core::SetClock(clock);
    testkit::DbFixtureOptions o;
    o.schemas = {"KORVA",     "KORVA_FIS",          "KORVA_FIN",          "KORVA_FRO",          "KORVA_MAT",
                 "KORVA_NFE", "KORVA_NFE_SITUACAO", "KORVA_PCP",          "KORVA_PDV",          "KORVA_PEC",
                 "KORVA_RH",  "KORVA_VEN",          "KORVA_VEN_ENTIDADE", "KORVA_VEN_PEDIDOS",  "KORVA_VEN_ROMANEIO",
                 "KORVA_VEN_SAIDAS", "KORVA_VEN_TRANSFERENCIA", "KORVA_VEN_TRANSFERENCIA_CANCELAMENTO",
                 "KORVA_VEN_VENDA_BOLETOS", "KORVA_VEN_VENDA_CARTAO", "KORVA_VEN_VENDA_POS_EMISSAO"};
    o.useFile = true;
    fx = std::make_unique<testkit::DbFixture>(o);
    // Banco() takes the server, user and password from these parameters and raises when the server
    // or the user is missing.
    fx->Database().Params.SetText(
        "SERVER NAME=KORVA\r\nUSER NAME=NFUSER\r\nPASSWORD=SenhaDoBanco7\r\nDEFAULT COMPANY=1\r\n");
    // Installed after DbFixture is built, so building it does not pass through here. Each call
    // overwrites parametrosProprios, which thus shows the latest connection's parameters, while
    // proprias collects the sessions and keeps their statement logs readable after the checkout
    // lets go of them.
    db::SetDefaultConnectionFactory([this](db::TDatabase& d) {
      parametrosProprios = d.Params.Text();
      auto s = fx->OpenSecondSession();
      proprias.push_back(s);
      return s;
    });
    caAnterior = net::DefaultHttpSettings().CAFile;
    // The checkout connection always verifies the peer's certificate, so without this authority
    // its calls to the local server would fail.
    net::DefaultHttpSettings().CAFile = peer.CaFile();
    // The address is stored with a trailing slash and the credentials with a blank on either side,
    // while peer expects the bare kCliente and kSegredo; a client that sends them untrimmed does
    // not match.
    fx->Seed("KORVA_MAT.INTEGRACAO_API", {{{"ID_INTEGRACAO_API", 2},
                                           {"NOME", "Cielo Checkout"},
                                           {"URL", peer.BaseUrl() + "/"},
                                           {"USUARIO", std::string(" ") + kCliente + " "},
                                           {"SENHA", std::string(" ") + kSegredo + " "}}});
    for (const RecursoCheckout& r : kRecursos)
      fx->Seed("KORVA_MAT.INTEGRACAO_RECURSO", {{{"ID_INTEGRACAO_RECURSO", r.id},
                                                 {"ID_INTEGRACAO_API", 2},
                                                 {"NOME_RECURSO", r.nome},
                                                 {"STORED_PROCEDURE", r.servico}}});
    fx->Seed("KORVA_FIN.ESPECIE_COBRANCA",
             {{{"ID_ESPECIE_COBRANCA", 7}, {"TIPO", "CT"}, {"TIPO_INTEGRACAO_API", 1}, {"ID_INTEGRACAO_API", 2}},
              {{"ID_ESPECIE_COBRANCA", 8}, {"TIPO", "CO"}, {"TIPO_INTEGRACAO_API", 0}, {"ID_INTEGRACAO_API", 2}}});
    fx->Seed("KORVA_VEN.PEDIDO", {{{"SEQUENCIAL_PEDIDO", kPedido},
                                   {"CODIGO_EMPRESA", 1},
                                   {"NUMERO_PEDIDO", 4321},
                                   {"ID_ESPECIE_COBRANCA", 7},
                                   {"SITUACAO", "A"},
                                   {"ID_LINK", "lnk-9"},
                                   {"ORDER_NUMBER_LINK", "ord-500"},
                                   {"CARTAO_SITUACAO", "A"}}});
    fx->Seed("KORVA_VEN.PRODUTO", {{{"SEQUENCIAL_PRODUTO", 1}, {"DESCRICAO", "PICANHA BOVINA RESFRIADA ESPECIAL"}},
                                   {{"SEQUENCIAL_PRODUTO", 2}, {"DESCRICAO", "Maminha"}}});
    // The totals, 525 + 475, make 1000, the same amount as the history row and the receivable
    // seeded below. Change one and the three no longer agree. The second item has no PESO.
    fx->Seed("KORVA_VEN.ITEM_PEDIDO",
             {{{"SEQUENCIAL_ITEM_PEDIDO", 1}, {"SEQUENCIAL_PEDIDO", kPedido}, {"SEQUENCIAL_PRODUTO", 1},
               {"QUANTIDADE", 4}, {"PESO", 10.5}, {"VALOR_TOTAL", 525}},
              {{"SEQUENCIAL_ITEM_PEDIDO", 2}, {"SEQUENCIAL_PEDIDO", kPedido}, {"SEQUENCIAL_PRODUTO", 2},
               {"QUANTIDADE", 2.25}, {"VALOR_TOTAL", 475}}});
    // New history rows are numbered from 10 on (HistoricoNovo).
    for (int i = 0; i < 9; ++i) fx->Scalar("SELECT KORVA_VEN.SQ_HISTORICO_TRANSACAO_CARTAO.NEXTVAL FROM DUAL");
    // The amount the card pre-authorised (the latest history row) and the
    // invoiced receivable.
    Historico(1, "F", 1000, 7);
    Titulo(1000);
  }
  void TearDown() override {
    net::DefaultHttpSettings().CAFile = caAnterior;
    // The factory captures this fixture, so it is removed before anything it uses. The sessions
    // are released next, because they were opened on the database that fx.reset() then destroys.
    db::SetDefaultConnectionFactory(nullptr);
    proprias.clear();
    fx.reset();
    core::SetClock(nullptr);
    if (senhaAnterior.empty())
      unsetenv("NF_KORVA_ROLE_PASSWORD");
    else
      setenv("NF_KORVA_ROLE_PASSWORD", senhaAnterior.c_str(), 1);
  }

  // Adds a history row dated one day back. A negative vigenciaEmDias gives an authorisation that
  // has already expired: -1 ends it a day ago. Use ids 2 to 9: SetUp takes 1, the sequence goes on
  // from 10, and HistoricoNovo reports whatever is above 9.
  void Historico(int id, const char* operacao, double valor, int status, double vigenciaEmDias = 1) {
    fx->Seed("KORVA_VEN.HISTORICO_TRANSACAO_CARTAO", {{{"ID_HISTORICO_TRANSACAO_CARTAO", id},
                                                       {"SEQUENCIAL_PEDIDO", kPedido},
                                                       {"DATA", core::Variant::FromDate(core::Now() - 1)},
                                                       {"OPERACAO", operacao},
                                                       {"STATUS", status},
                                                       {"VALOR", valor},
                                                       {"VIGENCIA_AUTORIZACAO", core::Variant::FromDate(core::Now() + vigenciaEmDias)}}});
  }
  // The invoiced receivables of the order: one of `valor`.
  void Titulo(double valor) {
    // Clearing both tables makes the call a replacement: Titulo(900) after SetUp leaves one
    // receivable of 900, not a second one beside the 1000.
    fx->Exec("DELETE FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER");
    fx->Exec("DELETE FROM KORVA_FIN.TITULO_RECEBER");
    fx->Seed("KORVA_FIN.TITULO_RECEBER", {{{"SEQUENCIAL_TITULO_RECEBER", 70}, {"VALOR", valor}}});
    // One receivable is linked to the order twice, with and without an invoice. A query that joins
    // these rows without telling them apart counts 1000 as 2000.
    fx->Seed("KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER",
             {{{"SEQUENCIAL_TITULO_RECEBER", 70}, {"SEQUENCIAL_PEDIDO", kPedido}},
              {{"SEQUENCIAL_TITULO_RECEBER", 70}, {"SEQUENCIAL_PEDIDO", kPedido}, {"SEQUENCIAL_NOTA_SAIDA", 1}}});
  }
  // A token the API row holds, valid for `dias` more days.
  void TokenGuardado(const std::string& token, double dias) {
    // A negative dias stores a token that has already expired. SetUp stores none, so a test
    // without this call starts with no token.
    fx->Exec("UPDATE KORVA_MAT.INTEGRACAO_API SET TOKEN = :T, VALIDADE_TOKEN = :V WHERE ID_INTEGRACAO_API = 2",
             {db::Bind{"T", token}, db::Bind{"V", core::Variant::FromDate(core::Now() + dias)}});
  }

  // The log rows, oldest first, as "recurso|identificador|chave|situacao|resolve|id_resolve".
  std::vector<std::string> Log() {
    std::vector<std::string> out;
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL.SetText(
        "SELECT ID_INTEGRACAO_RECURSO || '|' || IDENTIFICADOR || '|' || CHAVE || '|' || SITUACAO || '|' || "
        "RESOLVE_INTEGRACAO || '|' || ID_RESOLVE_INTEGRACAO L FROM KORVA_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG");
    q.Open();
    for (; !q.Eof(); q.Next()) out.push_back(q.FieldByName("L").AsString());
    return out;
  }
  // "json enviado|json retornado|mensagem" of every log row.
  std::vector<std::string> TextosLog() {
    // Same rows and order as Log(), so equal positions in the two lists describe the same call.
    std::vector<std::string> out;
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL.SetText(
        "SELECT JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO FROM KORVA_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG");
    q.Open();
    for (; !q.Eof(); q.Next())
      out.push_back(q.FieldByName("JSON_ENVIO").AsString() + "|" + q.FieldByName("JSON_RETORNO").AsString() + "|" +
                    q.FieldByName("MENSAGEM_RETORNO").AsString());
    return out;
  }
  std::string Recurso(int id) {
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL.SetText(
        "SELECT ULTIMA_MENSAGEM, PONTEIRO_INTEGRACAO FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = :I");
    q.ParamByName("I").SetAsInteger(id);
    q.Open();
    // Without a pointer the text ends at the bar, so a test can tell an unset pointer from a date.
    if (q.FieldByName("PONTEIRO_INTEGRACAO").IsNull()) return q.FieldByName("ULTIMA_MENSAGEM").AsString() + "|";
    return q.FieldByName("ULTIMA_MENSAGEM").AsString() + "|" +
           core::FormatDateTime("dd/mm/yyyy hh:nn", q.FieldByName("PONTEIRO_INTEGRACAO").AsDateTime());
  }
  // The order's "SITUACAO|CARTAO_SITUACAO|ID_LINK|URL_LINK|ORDER_NUMBER_LINK".
  std::string Pedido() {
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL.SetText(
        "SELECT SITUACAO || '|' || CARTAO_SITUACAO || '|' || ID_LINK || '|' || URL_LINK || '|' || ORDER_NUMBER_LINK L "
        "FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 500");
    q.Open();
    return q.FieldByName("L").AsString();
  }
  // History rows after the seeded one, as "OPERACAO|DATA|DATA_EVENTO|VIGENCIA|VALOR|STATUS|LINK|BANDEIRA|CODIGO"
  // (dates "dd/mm/yyyy hh:nn").
  std::vector<std::string> HistoricoNovo() {
    std::vector<std::string> out;
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL.SetText(
        "SELECT OPERACAO, DATA, DATA_EVENTO, VIGENCIA_AUTORIZACAO, VALOR, STATUS, LINK_PREAUTORIZACAO, BANDEIRA, "
        "CODIGO_AUTORIZACAO FROM KORVA_VEN.HISTORICO_TRANSACAO_CARTAO WHERE ID_HISTORICO_TRANSACAO_CARTAO > 9 "
        "ORDER BY ID_HISTORICO_TRANSACAO_CARTAO");
    q.Open();
    // Reads the row q stands on at that moment, so it has to be called inside the loop. In the
    // format, "mm" is the month and "nn" the minutes.
    auto data = [&](const char* c) {
      return q.FieldByName(c).IsNull() ? std::string() : core::FormatDateTime("dd/mm/yyyy hh:nn", q.FieldByName(c).AsDateTime());
    };
    for (; !q.Eof(); q.Next())
      out.push_back(q.FieldByName("OPERACAO").AsString() + "|" + data("DATA") + "|" + data("DATA_EVENTO") + "|" +
                    data("VIGENCIA_AUTORIZACAO") + "|" +
                    (q.FieldByName("VALOR").IsNull() ? std::string() : core::FormatFloat("0.00", q.FieldByName("VALOR").AsFloat())) +
                    "|" + q.FieldByName("STATUS").AsString() + "|" + q.FieldByName("LINK_PREAUTORIZACAO").AsString() +
                    "|" + q.FieldByName("BANDEIRA").AsString() + "|" + q.FieldByName("CODIGO_AUTORIZACAO").AsString());
    return out;
  }
  // Every statement the checkout's own sessions sent, with its binds' values.
  std::string LogDeComandos() {
    // Bound values are written out next to the SQL, so a search for kSegredo or kSenhaPapel covers
    // both. Sessions follow in the order they were opened, and a null bind looks the same as an
    // empty text.
    std::string out;
    for (const auto& s : proprias)
      for (const db::LogEntry& e : s->StatementLog()) {
        out += e.sql.str() + "\n";
        for (const db::Bind& b : e.binds) out += "  :" + b.name + "=" + (b.value.IsNull() ? "" : b.value.AsString()) + "\n";
      }
    return out;
  }

  std::shared_ptr<core::FixedClock> clock =
      std::make_shared<core::FixedClock>(core::EncodeDate(2026, 12, 18) + core::EncodeTime(8, 30, 0, 0));
  std::unique_ptr<testkit::DbFixture> fx;
  // Being a member, the server exists before SetUp asks for its address and authority file, and it
  // outlasts TearDown.
  peers::CheckoutServer peer{kCliente, kSegredo};
  std::vector<std::shared_ptr<db::Connection>> proprias;  // the checkout's own sessions
  std::string parametrosProprios;
  std::string senhaAnterior;
  std::string caAnterior;
};

}  // namespace checkouttest
