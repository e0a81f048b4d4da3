// The integration console's tests: a file-backed embedded database (so the
// console's own connection is a second session on it), the role password
// set, the webhook API and its resource pointing at a local HTTPS peer whose
// test authority the client trusts, and a fixed clock.
#pragma once
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "testkit/DbFixture.h"
#include "testkit/WebhookPeer.h"

namespace integracoestest {

inline constexpr const char* kSenhaPapel = "PapelSecreto42";
inline constexpr const char* kSenhaApi = "Webhook#Senha-99";
inline constexpr const char* kServico = "api/v1/reclassificacao";

// The texts of one log row.
struct LinhaLog {
  std::string enviado, retornado, mensagem;
};

class ConsoleTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* senha = getenv("NF_KORVA_ROLE_PASSWORD");
    if (senha) senhaAnterior = senha;
    setenv("NF_KORVA_ROLE_PASSWORD", kSenhaPapel, 1);
    core::SetClock(clock);
    testkit::DbFixtureOptions o;
    // The console's tables and those the load-list reclassification reads,
    // with the files they extend.
    o.schemas = {"KORVA",     "KORVA_FIS",          "KORVA_FIN",         "KORVA_FRO",          "KORVA_MAT",
                 "KORVA_NFE", "KORVA_NFE_SITUACAO", "KORVA_PCP",         "KORVA_PDV",          "KORVA_PEC",
                 "KORVA_RH",  "KORVA_VEN",          "KORVA_VEN_ENTIDADE", "KORVA_VEN_PEDIDOS", "KORVA_VEN_ROMANEIO",
                 "KORVA_VEN_SAIDAS", "KORVA_VEN_TRANSFERENCIA", "KORVA_VEN_TRANSFERENCIA_CANCELAMENTO",
                 "KORVA_VEN_VIAS", "KORVA_VEN_VENDA_POS_EMISSAO"};
    o.useFile = true;
    fx = std::make_unique<testkit::DbFixture>(o);
    fx->Database().Params.SetText("SERVER NAME=KORVA\r\nUSER NAME=NFUSER\r\nPASSWORD=SenhaDoBanco7\r\nDEFAULT COMPANY=1\r\n");
    db::SetDefaultConnectionFactory([this](db::TDatabase& d) {
      parametrosProprios = d.Params.Text();
      auto s = fx->OpenSecondSession();
      proprias.push_back(s);
      return s;
    });
    peer.Trust();
    fx->Seed("KORVA_MAT.INTEGRACAO_API", {{{"ID_INTEGRACAO_API", 1},
                                           {"NOME", "TramontaWebhooks"},
                                           {"URL", peer.BaseUrl() + "/"},
                                           {"USUARIO", " webhook "},
                                           {"SENHA", std::string(" ") + kSenhaApi + " "}}});
    fx->Seed("KORVA_MAT.INTEGRACAO_RECURSO", {{{"ID_INTEGRACAO_RECURSO", 5},
                                               {"ID_INTEGRACAO_API", 1},
                                               {"NOME_RECURSO", "Reclassificacao"},
                                               {"STORED_PROCEDURE", kServico}}});
  }
  void TearDown() override {
    db::SetDefaultConnectionFactory(nullptr);
    proprias.clear();
    fx.reset();
    core::SetClock(nullptr);
    if (senhaAnterior.empty())
      unsetenv("NF_KORVA_ROLE_PASSWORD");
    else
      setenv("NF_KORVA_ROLE_PASSWORD", senhaAnterior.c_str(), 1);
  }

  // The log rows, oldest first, as "id|recurso|identificador|chave|situacao|resolve|id_resolve".
  std::vector<std::string> Log() {
    std::vector<std::string> out;
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL.SetText(
        "SELECT ID_INTEGRACAO_LOG || '|' || ID_INTEGRACAO_RECURSO || '|' || IDENTIFICADOR || '|' || CHAVE || '|' || "
        "SITUACAO || '|' || RESOLVE_INTEGRACAO || '|' || ID_RESOLVE_INTEGRACAO L "
        "FROM KORVA_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG");
    q.Open();
    for (; !q.Eof(); q.Next()) out.push_back(q.FieldByName("L").AsString());
    return out;
  }
  // Sent JSON, returned JSON and message of the log row `id`.
  LinhaLog Linha(int id) {
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL.SetText(
        "SELECT JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO FROM KORVA_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_LOG = :ID");
    q.ParamByName("ID").SetAsInteger(id);
    q.Open();
    return {q.FieldByName("JSON_ENVIO").AsString(), q.FieldByName("JSON_RETORNO").AsString(),
            q.FieldByName("MENSAGEM_RETORNO").AsString()};
  }
  // The resource's summary and the time of its last logged call.
  std::string Recurso() {
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL.SetText(
        "SELECT ULTIMA_MENSAGEM, PONTEIRO_INTEGRACAO FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 5");
    q.Open();
    if (q.FieldByName("PONTEIRO_INTEGRACAO").IsNull()) return q.FieldByName("ULTIMA_MENSAGEM").AsString() + "|";
    return q.FieldByName("ULTIMA_MENSAGEM").AsString() + "|" +
           core::FormatDateTime("dd/mm/yyyy hh:nn", q.FieldByName("PONTEIRO_INTEGRACAO").AsDateTime());
  }

  std::shared_ptr<core::FixedClock> clock =
      std::make_shared<core::FixedClock>(core::EncodeDate(2026, 12, 18) + core::EncodeTime(8, 30, 0, 0));
  std::unique_ptr<testkit::DbFixture> fx;
  testkit::WebhookPeer peer;
  std::vector<std::shared_ptr<db::Connection>> proprias;  // the console's own sessions
  std::string parametrosProprios;
  std::string senhaAnterior;
};

}  // namespace integracoestest
