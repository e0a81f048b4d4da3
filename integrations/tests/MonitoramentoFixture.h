// The trip-monitoring tests' fixture: an embedded database with the host
// schema, local Pathfind, Trafegus and Ravex peers registered in the
// integration console under every resource name the dispatchers pass, a
// fixed clock, and readers of the form's lines and of the console log.
#pragma once
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "integrations/IntegracaoMonitoramentoViagens.h"
#include "peers/HttpTestServer.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/db/Query.h"
#include "testkit/DbFixture.h"
#include "testkit/MonitoramentoPeers.h"

namespace monitoramento_teste {

using nf::integracoes::TF_IntegracaoMonitoramentoViagens;
namespace mon = nf::integracoes::monitoramento;

// Recurso() and the seeds refer to these ids by name, but the expected texts in the tests spell
// out what follows from them, such as "API 30" in an error line or "500" as a log key, so a change
// here has to be made there too.
constexpr int kEmpresa = 1;
constexpr double kRomaneio = 500;
// Api() numbers a peer's resources as id * 100 + position, so with the 40 entries of kRecursos the
// rows run 1001-1040, 2001-2040 and 3001-3040 and the peers never share a resource id.
constexpr int kApiPathfind = 10, kApiTrafegus = 20, kApiRavex = 30;

// Every resource name the dispatchers pass, with its service path.
const std::vector<std::pair<const char*, const char*>> kRecursos = {
    {"Authenticate", "/api/login"},
    {"confirmarCarregamento", "/carregamento"},
    {"consultarliberacaoViagem", "/rotas/:idRoute/liberacao"},
    {"liberarViagem", "/rotas/:idRoute/liberar"},
    {"consultaliberacaoViagem", "/rotas/:idRoute/consulta"},
    {"reverterliberacaoViagem", "/reverter"},
    {"BuscarVeiculo", "/veiculo/"},
    {"BuscarMotorista", "/motorista/"},
    {"BuscarAjudante", "/ajudante/"},
    {"BuscarTransportador", "/transportador/"},
    {"InserirViagem", "/viagem"},
    {"AtualizarViagem", "/viagem/:id_viagem/status"},
    {"cancelarViagem", "/viagem/:id_viagem/cancelar"},
    {"localizarViagemFaturadaIdentificador", "/viagemfaturada/identificador"},
    {"enviarViagemFaturada", "/viagemfaturada"},
    {"localizarEntrega", "/viagem/:id_viagem_monitoramento/entrega/:id_integracao_ravex_pedido"},
    {"enviarEntregas", "/viagem/:id_viagem_monitoramento/entregas"},
    {"enviarNotasFiscais", "/viagem/:id_viagem_monitoramento/entrega/:id_entrega_monitoramento/notas"},
    {"enviarItensNotasFiscais",
     "/viagem/:id_viagem_monitoramento/entrega/:id_entrega_monitoramento/nota/:id_integracao_monitoramento_nota/itens"},
    {"cancelarViagemFaturada", "/viagemfaturada/:id_viagem_monitoramento/cancelar"},
    {"enviarTipoVeiculo", "/tipoveiculo"},
    {"localizarTransportadora", "/transportadora/localizar"},
    {"enviarVeiculo", "/veiculos"},  // one path: the console compares names in upper case
    {"enviarGrupoReferencia", "/gruporeferencia"},
    {"obterEstado", "/estados?sigla=:sigla&pais=:pais"},
    {"obterCidade", "/estados/:estadoId/cidades/:nome"},
    {"enviarPontoReferencia", "/pontoreferencia"},
    {"enviarProdutos", "/produto"},
    {"enviarPedido", "/pedido"},
    {"enviarItensPedido", "/pedido/:id_pedido/itens"},
    {"obterRotas", "/rotas?"},
    {"cancelarRota", "/rotas/cancelar/:roteiro_integracao_ravex"},
    {"EnviarMotorista", "/motoristas"},
    {"EnviarAjudante", "/ajudantes"},
    {"EnviarVeiculo", "/veiculos"},
    {"EnviarTransportador", "/transportadores"},
    {"alterarVeiculo", "/veiculo/alterar/"},
    {"obterItensRota", "/rotas/:id_rota/pedidos"},
    {"cancelarPedido", "/pedidos/cancelar/:roteiro_integracao_ravex"},
    {"AlterarPontoReferencia", "/pontoreferencia/"},
};

// One console log row with its resource's name. Log() fills it by position from a braced list, so
// the order of these members has to follow the order of the fields there, with `resolve` last.
struct LinhaLog {
  std::string recurso, identificador, chave, situacao, envio, retorno, mensagem;
  int resolve;
};

// Base of the monitoring tests. SetUp() builds the database and registers the peers; a test then
// adjusts rows with Letra(), Status() or TokenGuardado(), opens a form with Tela(), clicks, and
// reads the outcome through Linhas(), Log() and plain SQL. A derived SetUp() has to call this one
// first, because Letra(), Status() and the seeds go through `fx`.
class MonitoramentoTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The Trafegus cancellation test expects this same number in the request's application header.
    setenv("NF_TRAFEGUS_APP", "417", 1);
    core::SetClock(clock);
    testkit::DbFixtureOptions o;
    o.schemas = {"KORVA",     "KORVA_FIS",          "KORVA_FIN",          "KORVA_FRO",         "KORVA_MAT",
                 "KORVA_NFE", "KORVA_NFE_SITUACAO", "KORVA_PCP",          "KORVA_PDV",         "KORVA_PEC",
                 "KORVA_RH",  "KORVA_VEN",          "KORVA_VEN_ENTIDADE", "KORVA_VEN_PEDIDOS", "KORVA_VEN_ROMANEIO",
                 "KORVA_VEN_ROMANEIO_MONITORAMENTO", "KORVA_VEN_SAIDAS", "KORVA_VEN_TRANSFERENCIA",
                 "KORVA_VEN_TRANSFERENCIA_CANCELAMENTO", "KORVA_VEN_VIAS", "KORVA_VEN_VENDA_POS_EMISSAO", "KORVA_VEN_VALORES_NOTA", "KORVA_FIS_CTE",
                 "KORVA_VEN_VIAS_MONITORAMENTO", "KORVA_VEN_VENDA_CARTAO", "KORVA_VEN_VIAS_MONITORAMENTO_RAVEX"};
    fx = std::make_unique<testkit::DbFixture>(o);
    Api(kApiPathfind, "Pathfind", pathfind);
    Api(kApiTrafegus, "Trafegus", trafegus);
    Api(kApiRavex, "Ravex", ravex);
    // The letter decides which provider a cancellation goes to: "T" is the starting value, and
    // tests for Ravex or Pathfind switch it to "X" or "P" through Letra(). The ID_API columns have
    // to hold the ids registered by the Api() calls above.
    fx->Seed("KORVA_VEN.PARAMETROS", {{{"CODIGO_EMPRESA", kEmpresa},
                                       {"LAYOUT_INTEGRACAO", "T"},
                                       {"UTILIZA_MONITORAMENTO_VIAGEM", 1},
                                       {"ID_API_CARGA_PATHFIND", kApiPathfind},
                                       {"ID_API_CARGA_TRAFEGUS", kApiTrafegus},
                                       {"CODIGO_PGR_PADRAO", 3},
                                       {"ID_API_RAVEX", kApiRavex}}});
    fx->Seed("KORVA_FRO.EQUIPAMENTO", {{{"CODIGO_EQUIPAMENTO", 7}, {"DESCRICAO", "Truck"}, {"PLACA", "ABC1D23"},
                                        {"TIPO_RODADO", "03"}}});
    fx->Seed("KORVA_VEN.ROMANEIO", {{{"SEQUENCIAL_ROMANEIO", kRomaneio},
                                     {"CODIGO_EMPRESA", kEmpresa},
                                     {"CODIGO_VEICULO", 7},
                                     {"PLACA_VEICULO", "ABC 1D23"}}});
    // The customer, its type and order 900 all start with a Ravex id and so count as already sent.
    // RavexPedidoTest sets these ids to NULL where it wants them sent.
    fx->Seed("KORVA_FIN.CLIENTE", {{{"CODIGO_CLIENTE", 40},
                                    {"NOME", "Mercado"},
                                    {"UF", "SC"},
                                    {"CIDADE", "São José"},
                                    {"ID_INTEGRACAO_RAVEX", "C-40"},
                                    {"SEQUENCIAL_TIPO_CLIENTE", 5}}});
    fx->Seed("KORVA_FIN.TIPO_CLIENTE",
             {{{"SEQUENCIAL_TIPO_CLIENTE", 5}, {"DESCRICAO", "Varejo"}, {"ID_INTEGRACAO_RAVEX", "T-1"}}});
    fx->Seed("KORVA_VEN.PEDIDO", {{{"SEQUENCIAL_PEDIDO", 900},
                                   {"CODIGO_EMPRESA", kEmpresa},
                                   {"CODIGO_CLIENTE", 40},
                                   {"SEQUENCIAL_ROMANEIO", kRomaneio},
                                   {"ROTA_MONITORAMENTO_ID", "R-1"},
                                   {"ROTA_MONITORAMENTO_POI", "POI-1"},
                                   {"ID_INTEGRACAO_RAVEX", "P-900"}}});
  }
  // The form goes before the database because it holds queries. RoteirizadorTest also calls this
  // by hand between its cases, so SetUp() has to be able to run again afterwards; the peers are
  // not reset here and keep their replies.
  void TearDown() override {
    tela.reset();
    fx.reset();
    core::SetClock(nullptr);
    unsetenv("NF_TRAFEGUS_APP");
  }

  // Registers one peer as an API and gives it the whole kRecursos list. The user name is stored
  // with a blank on each side while the peer's own credentials have none, so the two agree only
  // once the stored one is trimmed.
  void Api(int id, const char* nome, testkit::MonitoramentoPeer& peer) {
    const auto& c = peer.Credentials();
    fx->Seed("KORVA_MAT.INTEGRACAO_API", {{{"ID_INTEGRACAO_API", id},
                                           {"NOME", nome},
                                           {"URL", peer.BaseUrl()},
                                           {"USUARIO", " " + c.User + " "},
                                           {"SENHA", c.Password},
                                           {"DURUDOZ", c.Operator}}});
    // Counts from 1 in list order. Recurso() works out the same number from the list index, so the
    // two formulas have to stay alike.
    int n = 0;
    for (const auto& [recurso, caminho] : kRecursos)
      fx->Seed("KORVA_MAT.INTEGRACAO_RECURSO", {{{"ID_INTEGRACAO_RECURSO", id * 100 + ++n},
                                                 {"ID_INTEGRACAO_API", id},
                                                 {"NOME_RECURSO", recurso},
                                                 {"STORED_PROCEDURE", caminho}}});
  }
  // Finds the id Api() gave a resource: "obterRotas" is at index 30, so for API 30 it is 30 * 100
  // + 30 + 1 = 3031. The comparison is case-sensitive, which keeps "enviarVeiculo" (3023) and
  // "EnviarVeiculo" (3035) apart. An unknown name gives 0, an id Api() hands to no row, so an
  // UPDATE using it matches nothing.
  int Recurso(int api, const std::string& nome) {
    for (size_t i = 0; i < kRecursos.size(); ++i)
      if (nome == kRecursos[i].first) return api * 100 + static_cast<int>(i) + 1;
    return 0;
  }

  // Has no WHERE and relies on SetUp() having seeded a single parameters row.
  void Letra(const char* letra) {
    fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET LAYOUT_INTEGRACAO = :L", {db::Bind{"L", std::string(letra)}});
  }
  void Status(const char* status) {
    fx->Exec("UPDATE KORVA_VEN.ROMANEIO SET STATUS_MONITORAMENTO = :S", {db::Bind{"S", std::string(status)}});
  }
  // The stored token and the pointer of "Authenticate", `minutos` ago.
  void TokenGuardado(int api, const std::string& token, int minutos) {
    fx->Exec("UPDATE KORVA_MAT.INTEGRACAO_API SET TOKEN = :T WHERE ID_INTEGRACAO_API = :A",
             {db::Bind{"T", token}, db::Bind{"A", api}});
    // Dates count in days, so minutes are divided by 1440. The .0 matters: 30 / 1440 in integers
    // would be 0 instead of about 0.0208.
    fx->Exec("UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = :P WHERE ID_INTEGRACAO_RECURSO = :R",
             {db::Bind{"P", core::Variant::FromDate(Agora() - minutos / 1440.0)},
              db::Bind{"R", Recurso(api, "Authenticate")}});
  }
  // Built from constants and uses no member, so it can initialise `clock` below while the object
  // is still being constructed. The routing window test spells out times that follow from this
  // moment.
  core::TDateTime Agora() const { return core::EncodeDate(2026, 12, 18) + core::EncodeTime(8, 30, 0, 0); }
  // Gives the pointer of "Authenticate" to the minute ("nn" is minutes), such as "18/12/2026
  // 08:30", or "" when it is NULL.
  std::string Ponteiro(int api) {
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL.SetText("SELECT PONTEIRO_INTEGRACAO FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = :R");
    q.ParamByName("R").SetAsInteger(Recurso(api, "Authenticate"));
    q.Open();
    if (q.FieldByName("PONTEIRO_INTEGRACAO").IsNull()) return "";
    return core::FormatDateTime("dd/mm/yyyy hh:nn", q.FieldByName("PONTEIRO_INTEGRACAO").AsDateTime());
  }
  std::string Token(int api) {
    return fx->Scalar("SELECT TOKEN FROM KORVA_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = :A", {db::Bind{"A", api}})
        .AsString();
  }

  // Opens a fresh form and keeps it in `tela`. The assignment destroys the previous form, so a
  // reference from an earlier call must not be used after this one. Company and load list are set
  // before FormShow() so that the show handler already finds them.
  TF_IntegracaoMonitoramentoViagens& Tela() {
    tela = std::make_unique<TF_IntegracaoMonitoramentoViagens>(nullptr);
    tela->vCodigoEmpresa = kEmpresa;
    tela->vSequencialRomaneio = kRomaneio;
    tela->FormShow(nullptr);
    return *tela;
  }
  // Reads the latest form only and needs a Tela() call before it.
  std::vector<std::string> Linhas() const {
    std::vector<std::string> out;
    for (const auto& l : tela->memoRetorno->Lines()) out.push_back(l.Text);
    return out;
  }
  // Oldest row first, since the tests address rows by index. The join drops log rows whose
  // resource row no longer exists.
  std::vector<LinhaLog> Log() {
    std::vector<LinhaLog> out;
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL.SetText(
        "SELECT R.NOME_RECURSO, L.IDENTIFICADOR, L.CHAVE, L.SITUACAO, L.JSON_ENVIO, L.JSON_RETORNO, "
        "L.MENSAGEM_RETORNO, L.RESOLVE_INTEGRACAO FROM KORVA_MAT.INTEGRACAO_LOG L, KORVA_MAT.INTEGRACAO_RECURSO R "
        "WHERE R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO ORDER BY L.ID_INTEGRACAO_LOG");
    q.Open();
    for (; !q.Eof(); q.Next())
      out.push_back({q.FieldByName("NOME_RECURSO").AsString(), q.FieldByName("IDENTIFICADOR").AsString(),
                     q.FieldByName("CHAVE").AsString(), q.FieldByName("SITUACAO").AsString(),
                     q.FieldByName("JSON_ENVIO").AsString(), q.FieldByName("JSON_RETORNO").AsString(),
                     q.FieldByName("MENSAGEM_RETORNO").AsString(), q.FieldByName("RESOLVE_INTEGRACAO").AsInteger()});
    return out;
  }
  // No password nor token of any peer in any log row.
  void SemSegredosNoLog() {
    // The casts give the inner list one element type; the three peer classes differ and could not
    // be deduced to a common one.
    for (const LinhaLog& l : Log())
      for (testkit::MonitoramentoPeer* p : {static_cast<testkit::MonitoramentoPeer*>(&pathfind),
                                            static_cast<testkit::MonitoramentoPeer*>(&trafegus),
                                            static_cast<testkit::MonitoramentoPeer*>(&ravex)}) {
        for (const std::string& segredo : {p->Credentials().Password, p->LatestToken()}) {
          // Searching for an empty text matches at position 0 of any string, so without this skip
          // a peer that has issued no token would fail every row.
          if (segredo.empty()) continue;
          for (const std::string& texto : {l.identificador, l.envio, l.retorno, l.mensagem})
            EXPECT_EQ(texto.find(segredo), std::string::npos) << texto;
        }
      }
  }

  std::shared_ptr<core::FixedClock> clock = std::make_shared<core::FixedClock>(Agora());
  std::unique_ptr<testkit::DbFixture> fx;
  testkit::PathfindPeer pathfind;
  testkit::TrafegusPeer trafegus;
  testkit::RavexPeer ravex;
  // Declared after `fx` and the peers, so it is destroyed before them even if TearDown() did not
  // run.
  std::unique_ptr<TF_IntegracaoMonitoramentoViagens> tela;
};

}  // namespace monitoramento_teste
