// DemoCheckout: the checkout service, the demo database's card sale, and
// what the module's own connections need, for the length of a run.
#include "host/DemoCheckout.h"

#include <stdlib.h>


#include "host/Demo.h"
#include "host/PrintCommand.h"
#include "host/SchemaLoader.h"
#include "peers/CheckoutServer.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"
#include "platform/net/Http.h"

namespace host {

namespace {

// Runs a local checkout service and seeds a card sale that points at it, then routes the process's
// HTTP trust and default database connections to the demo for as long as the object lives. The
// service must exist before the sale is written, because its address and the run's secret are
// stored in the API row. The destructor stops the service, resets the process settings and clears
// the stored credentials. PrintDemoCardSale works separately, reading the order and its history
// through the caller's session.
constexpr int kApiCheckout = 900;
constexpr int kEspecieCartao = 900;
constexpr const char* kClienteCheckout = "demonstracao-cielo";
constexpr const char* kOrderNumber = "ord-demo-1001";

void Executa(db::Connection& s, const std::string& sql, std::vector<db::Bind> binds = {}) { s.Execute(sql, binds); }

// Every call opens a new session under the demo user. The constructor, the destructor and the
// default connection factory all come through here.
std::shared_ptr<db::Connection> Abre(const std::string& caminho) {
  db::sqlite::EmbeddedOptions eo;
  eo.path = caminho;
  eo.userName = kDemoUser;
  return db::sqlite::OpenEmbedded(eo);
}

// The checkout's resources: the service paths the local service answers.
struct Recurso {
  const char* nome;
  const char* servico;
};
// Several resources share a path, since the name is what tells the operations apart. The position
// in this table decides the ID each one gets in PreparaVenda.
constexpr Recurso kRecursos[] = {
    {"Token", peers::kCheckoutTokenPath},
    {"CriarLinkPagamento", peers::kCheckoutLinksPath},
    {"AtualizarLinkPagamento", peers::kCheckoutLinksPath},
    {"ConsultarLinkPagamento", peers::kCheckoutLinksPath},
    {"ExcluirLinkPagamento", peers::kCheckoutLinksPath},
    {"ConsultarPagamentoIDLink", peers::kCheckoutLinksPath},
    {"ConsultarPagamentoCheckoutOrderNumber", peers::kCheckoutOrdersPath},
    {"CapturarTransacao", peers::kCheckoutOrdersPath},
    {"CancelarTransacao", peers::kCheckoutOrdersPath},
};

// Every run starts from the same card sale: pre-authorised 1.650,55 (the
// invoice's 1.500,50 and 10% for the weights), captured for the invoiced
// receivable.
void PreparaVenda(db::Connection& s, const std::string& url, const std::string& segredo) {
  // The log goes first because its rows are found through the resources, which the next statement
  // deletes. In the other order the subquery would find nothing and the old log would stay.
  Executa(s, "DELETE FROM KORVA_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_RECURSO IN "
             "(SELECT ID_INTEGRACAO_RECURSO FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_API = 900)");
  Executa(s, "DELETE FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_API = 900");
  Executa(s, "DELETE FROM KORVA_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 900");
  // The address and secret belong to the service of this run, so this row has to be rewritten each
  // time.
  Executa(s,
          "INSERT INTO KORVA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA) "
          "VALUES (:I, 'Cielo Checkout (demonstração)', :U, :C, :S)",
          {db::Bind{"I", kApiCheckout}, db::Bind{"U", url}, db::Bind{"C", kClienteCheckout}, db::Bind{"S", segredo}});
  // IDs count up from 900 in table order: Token gets 900 and CancelarTransacao, the ninth, gets
  // 908. The service path goes into the STORED_PROCEDURE column.
  int id = 900;
  for (const Recurso& r : kRecursos)
    Executa(s,
            "INSERT INTO KORVA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
            "STORED_PROCEDURE) VALUES (:I, :A, :N, :S)",
            {db::Bind{"I", id++}, db::Bind{"A", kApiCheckout}, db::Bind{"N", r.nome}, db::Bind{"S", r.servico}});
  Executa(s, "DELETE FROM KORVA_FIN.ESPECIE_COBRANCA WHERE ID_ESPECIE_COBRANCA = 900");
  // The species carries the API's ID, so an order charged with it leads to the local service.
  Executa(s,
          "INSERT INTO KORVA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO, TIPO_INTEGRACAO_API, "
          "ID_INTEGRACAO_API) VALUES (:E, 'Cartão de Crédito (Checkout)', 'CT', 1, :A)",
          {db::Bind{"E", kEspecieCartao}, db::Bind{"A", kApiCheckout}});
  Executa(s, "DELETE FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 900");
  // ORDER_NUMBER_LINK must hold the same order number that the constructor registers with the
  // service, or the two sides would not be talking about the same sale.
  Executa(s,
          "INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, NUMERO_PEDIDO, "
          "DATA_EMISSAO, SITUACAO, ID_ESPECIE_COBRANCA, ID_LINK, URL_LINK, ORDER_NUMBER_LINK, CARTAO_SITUACAO) "
          "VALUES (900, 1, 3001, 900, TRUNC(SYSDATE), 'A', :E, 'lnk-demo', 'https://cielo.local/lnk-demo', :O, 'A')",
          {db::Bind{"E", kEspecieCartao}, db::Bind{"O", kOrderNumber}});
  // All the order's history goes, including whatever earlier runs added, so the pre-authorisation
  // below is the only entry at the start.
  Executa(s, "DELETE FROM KORVA_VEN.HISTORICO_TRANSACAO_CARTAO WHERE SEQUENCIAL_PEDIDO = 900");
  // The authorisation is dated yesterday and runs for another 14 days, so it is still in force
  // during the run. The row's ID comes from the sequence instead of being fixed.
  Executa(s,
          "INSERT INTO KORVA_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, DATA, "
          "DATA_EVENTO, OPERACAO, BANDEIRA, CODIGO_AUTORIZACAO, STATUS, VALOR, VIGENCIA_AUTORIZACAO) "
          "VALUES (KORVA_VEN.SQ_HISTORICO_TRANSACAO_CARTAO.NEXTVAL, 900, SYSDATE - 1, SYSDATE - 1, 'F', 'Visa', "
          "'012345', 7, 1650.55, SYSDATE + 14)");
  Executa(s, "DELETE FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_PEDIDO = 900");
  Executa(s, "DELETE FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 900");
  // The receivable is 1500.50 against 1650.55 authorised (1500.50 x 1.10), so a capture for the
  // invoiced value is smaller than the authorisation.
  Executa(s, "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, VALOR) "
             "VALUES (900, 1, 1500.5)");
  // Links receivable, order and invoice in one row, which gives a path from the invoice to the
  // amount and to the card order.
  Executa(s, "INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO, "
             "SEQUENCIAL_NOTA_SAIDA) VALUES (900, 900, :N)",
          {db::Bind{"N", kNotaDemonstracao}});
  // The invoice's order: only the outgoing note names it, so the NF-e's
  // document is the demo's as before.
  Executa(s, "UPDATE KORVA_MAT.NOTA_SAIDA SET SEQUENCIAL_PEDIDO = 900 WHERE SEQUENCIAL_NOTA_SAIDA = :N",
          {db::Bind{"N", kNotaDemonstracao}});
}

}  // namespace

// Members are initialised in the order they are declared, so segredo must stay above servico,
// whose initialiser reads it.
struct DemoCheckout::Estado {
  std::string caminho;
  std::string segredo = SenhaDaExecucao();
  peers::CheckoutServer servico{kClienteCheckout, segredo};
  std::string caAnterior;
  bool senhaDaExecucao = false;
};

DemoCheckout::DemoCheckout(const std::string& databasePath) : estado_(std::make_unique<Estado>()) {
  estado_->caminho = databasePath;
  RegisterHostObjects();
  {
    // This session is scoped so that it is released before the process-wide settings are changed.
    auto s = Abre(databasePath);
    // The certificates' orders first: their seed is for a database without
    // orders.
    PreparaBanco(*s);
    PreparaVenda(*s, estado_->servico.BaseUrl(), estado_->segredo);
  }
  peers::CheckoutOrder pedido;
  // The price is in cents: 165055 is the 1650.55 written to the card history, and the two must be
  // changed together.
  pedido.UnitPrice = 165055;
  estado_->servico.SetOrder(kOrderNumber, pedido);
  // The old authority file is saved before it is replaced, so the destructor can put it back.
  estado_->caAnterior = net::DefaultHttpSettings().CAFile;
  net::DefaultHttpSettings().CAFile = estado_->servico.CaFile();
  // The factory captures a copy of the path, so it doesn't depend on this object or on the
  // caller's string.
  const std::string caminho = databasePath;
  db::SetDefaultConnectionFactory([caminho](db::TDatabase&) { return Abre(caminho); });
  if (core::Setting("NF_KORVA_ROLE_PASSWORD", "role_password").empty()) {
    // A role password is an identifier: a letter first.
    setenv("NF_KORVA_ROLE_PASSWORD", ("demo" + SenhaDaExecucao()).c_str(), 1);
    // Set only when the password was made here; one that came from the settings is left alone by
    // the destructor.
    estado_->senhaDaExecucao = true;
  }
}

DemoCheckout::~DemoCheckout() {
  estado_->servico.Stop();
  // The factory is cleared, not restored: one installed before this object would not come back.
  db::SetDefaultConnectionFactory(nullptr);
  net::DefaultHttpSettings().CAFile = estado_->caAnterior;
  if (estado_->senhaDaExecucao) unsetenv("NF_KORVA_ROLE_PASSWORD");
  // The secret and the token served this run only.
  try {
    // Opens the database directly by path, so it still works after the default factory has been
    // cleared. The API row stays, without its credentials.
    auto s = Abre(estado_->caminho);
    s->Execute("UPDATE KORVA_MAT.INTEGRACAO_API SET SENHA = NULL, TOKEN = NULL, VALIDADE_TOKEN = NULL "
               "WHERE ID_INTEGRACAO_API = 900");
  } catch (...) {
    // Nowhere to report it from a destructor; the next run writes its own.
  }
}

std::string DemoCheckout::BaseUrl() const { return estado_->servico.BaseUrl(); }

void PrintDemoCardSale(db::Connection& session, std::ostream& out) {
  auto texto = [](const core::Variant& v) { return v.IsNull() ? std::string("-") : v.AsString(); };
  db::StatementResult p = session.Execute(
      "SELECT NUMERO_PEDIDO, CARTAO_SITUACAO FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 900");
  // Without the order there is no situation to show, so the history is not queried either.
  if (p.rows.empty()) {
    out << "The demo's card order is not in the database.\n";
    return;
  }
  out << "Card order " << texto(p.rows[0][0]) << ": CARTAO_SITUACAO " << texto(p.rows[0][1]) << "\n";
  db::StatementResult h = session.Execute(
      "SELECT OPERACAO, TO_CHAR(DATA_EVENTO, 'DD/MM/YYYY HH24:MI'), VALOR, STATUS, BANDEIRA "
      "FROM KORVA_VEN.HISTORICO_TRANSACAO_CARTAO WHERE SEQUENCIAL_PEDIDO = 900 ORDER BY ID_HISTORICO_TRANSACAO_CARTAO");
  // Lines follow the history ID. A null amount prints as "-" instead of being formatted as a
  // number.
  for (const auto& l : h.rows)
    out << "  history " << texto(l[0]) << "  " << texto(l[1]) << "  R$ "
        << (l[2].IsNull() ? std::string("-") : core::FormatFloat("#,##0.00", l[2].AsFloat())) << "  status "
        << texto(l[3]) << "  " << texto(l[4]) << "\n";
}

}  // namespace host
