// DemoMonitoramento: the Trafegus service, the demo database's load list and
// console rows, and the trust of the service's authority, for a run.
#include "host/DemoMonitoramento.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/SchemaLoader.h"
#include "peers/MonitoramentoServer.h"
#include "platform/core/Settings.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"
#include "platform/net/Http.h"

namespace host {

namespace {

// Keys the API row and, times ten, the ids of its resources. The destructor's UPDATE has the same
// 910 written in its text, so both change together.
constexpr int kApiTrafegus = 910;
// The user and the application code are given to the service as what it expects. The user also
// goes into the API row and the code into the environment, which keeps the two sides in agreement.
constexpr const char* kUsuario = "demonstracao-trafegus";
constexpr const char* kAplicacao = "417";

void Executa(db::Connection& s, const std::string& sql, std::vector<db::Bind> binds = {}) { s.Execute(sql, binds); }

// The resources the send passes, each at the service path of its name (the
// effective trip's with the trip id in it).
constexpr const char* kRecursos[] = {"Authenticate",    "BuscarVeiculo",   "BuscarMotorista",     "BuscarAjudante",
                                     "BuscarTransportador", "EnviarVeiculo", "EnviarMotorista",   "EnviarAjudante",
                                     "EnviarTransportador", "InserirViagem", "AtualizarViagem",   "cancelarViagem"};

// "BuscarVeiculo" gives "/BuscarVeiculo/", while "AtualizarViagem" gives
// "/AtualizarViagem/:id_viagem". That ":id_viagem" is part of the stored path: the path is bound
// as a value, so the database does not take it for a marker.
std::string Caminho(const std::string& recurso) {
  return recurso == "AtualizarViagem" ? "/AtualizarViagem/:id_viagem" : "/" + recurso + "/";
}

// The people, vehicle and carrier of the demo's trip.
constexpr int kMotorista = 99101;
constexpr int kVeiculo = 99101;
// Bound as the carrier's ID_ENTIDADE as well, so it must be the number of an entity that Prepara
// inserts. At present that is the driver's, which has the same number.
constexpr int kTransportadora = 99101;
constexpr int kPedido = 99102;

// Deletes and inserts the demo's rows so that each run starts alike. It opens no transaction of
// its own; whether the statements stand or fall together is up to the session it is given.
void Prepara(db::Connection& s, const std::string& url, const std::string& senha) {
  // The log goes first because its rows are found through the resources: once those are deleted,
  // the subquery would find nothing and the log rows would stay.
  Executa(s, "DELETE FROM KORVA_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_RECURSO IN "
             "(SELECT ID_INTEGRACAO_RECURSO FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_API = :A)",
          {db::Bind{"A", kApiTrafegus}});
  Executa(s, "DELETE FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_API = :A", {db::Bind{"A", kApiTrafegus}});
  Executa(s, "DELETE FROM KORVA_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = :A", {db::Bind{"A", kApiTrafegus}});
  // Written anew at each run, because the address and the password are those of the service just
  // started and earlier ones no longer work.
  Executa(s,
          "INSERT INTO KORVA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA) "
          "VALUES (:I, 'Trafegus (demonstração)', :U, :C, :S)",
          {db::Bind{"I", kApiTrafegus}, db::Bind{"U", url}, db::Bind{"C", kUsuario}, db::Bind{"S", senha}});
  // The twelve resources get the ids 9100 to 9111. They run past 9109, so an API numbered 911 by
  // the same rule would collide with the last two.
  int id = kApiTrafegus * 10;
  for (const char* r : kRecursos)
    Executa(s,
            "INSERT INTO KORVA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
            "STORED_PROCEDURE) VALUES (:I, :A, :N, :S)",
            {db::Bind{"I", id++}, db::Bind{"A", kApiTrafegus}, db::Bind{"N", std::string(r)},
             db::Bind{"S", Caminho(r)}});
  // The driver, the truck and the carrier the trip names.
  Executa(s, "DELETE FROM KORVA_RH.FUNCIONARIO WHERE CODIGO_FUNCIONARIO = :F", {db::Bind{"F", kMotorista}});
  // Deleted after the employee, whose row refers to this entity.
  Executa(s, "DELETE FROM KORVA_VEN.ENTIDADE WHERE ID_ENTIDADE = :E", {db::Bind{"E", kMotorista}});
  Executa(s,
          "INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, CPF_CNPJ) "
          "VALUES (:E, :E, 'Motorista de Demonstração', '98765432100')",
          {db::Bind{"E", kMotorista}});
  // One bind fills both CODIGO_FUNCIONARIO and ID_ENTIDADE, which is why the driver's entity above
  // must carry the employee's number.
  Executa(s,
          "INSERT INTO KORVA_RH.FUNCIONARIO (USERNAME, CODIGO_FUNCIONARIO, NOME, ID_ENTIDADE) "
          "VALUES ('DEMO_MOTORISTA', :F, 'Motorista de Demonstração', :F)",
          {db::Bind{"F", kMotorista}});
  Executa(s, "DELETE FROM KORVA_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = :V", {db::Bind{"V", kVeiculo}});
  // The load list below repeats this plate as text, so the two must stay equal.
  Executa(s,
          "INSERT INTO KORVA_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, DESCRICAO, PLACA, UF, TIPO_RODADO) "
          "VALUES (:V, 'Caminhão de demonstração', 'DEM0T01', 'SP', '03')",
          {db::Bind{"V", kVeiculo}});
  Executa(s, "DELETE FROM KORVA_VEN.TRANSPORTADORA WHERE ID_TRANSPORTADORA = :T", {db::Bind{"T", kTransportadora}});
  Executa(s,
          "INSERT INTO KORVA_VEN.TRANSPORTADORA (ID_TRANSPORTADORA, ID_ENTIDADE, CGC, RAZAO_SOCIAL) "
          "VALUES (:T, :T, '11222333000181', 'Transportadora de Demonstração')",
          {db::Bind{"T", kTransportadora}});
  // Switches company 1 to this API. It is an update only: without a parameter row for the company
  // nothing changes. The destructor does not set these columns back, so they outlast the run.
  Executa(s,
          "UPDATE KORVA_VEN.PARAMETROS SET UTILIZA_MONITORAMENTO_VIAGEM = 1, LAYOUT_INTEGRACAO = 'T', "
          "ID_API_CARGA_TRAFEGUS = :A, CODIGO_PGR_PADRAO = 1 WHERE CODIGO_EMPRESA = 1",
          {db::Bind{"A", kApiTrafegus}});
  // A load list of its own, not yet sent, without invoices in issue.
  Executa(s, "DELETE FROM KORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :R",
          {db::Bind{"R", kRomaneioMonitoramentoDemonstracao}});
  // The monitoring status and the trip number are left out, so that whatever Relata shows there
  // was written by the send.
  Executa(s,
          "INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, PLACA_VEICULO, CODIGO_VEICULO, "
          "CODIGO_MOTORISTA, ID_TRANSPORTADORA) VALUES (:R, 1, 'DEM0T01', :V, :M, :T)",
          {db::Bind{"R", kRomaneioMonitoramentoDemonstracao}, db::Bind{"V", kVeiculo}, db::Bind{"M", kMotorista},
           db::Bind{"T", kTransportadora}});
  // The trip's orders are the load list's: one of its own when it has none.
  Executa(s, "DELETE FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P", {db::Bind{"P", kPedido}});
  // Inserts one row or none: when other orders already name the load list, the NOT EXISTS fails
  // and they serve as the trip's orders. The demo's own order is deleted just before, so it cannot
  // satisfy the check itself.
  Executa(s,
          "INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO) "
          "SELECT :P, 1, :R FROM DUAL WHERE NOT EXISTS "
          "(SELECT 1 FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = :R)",
          {db::Bind{"P", kPedido}, db::Bind{"R", kRomaneioMonitoramentoDemonstracao}});
}

// What the service answers: the truck is new (it is registered), the driver
// and the carrier are known, the trip is accepted and made effective.
void Responde(peers::MonitoramentoServer& servico) {
  // The empty result is what makes the truck unknown and leads to the registration answered by the
  // next line. The driver's and the carrier's lookups return a code instead, so no registration is
  // prepared for them.
  servico.ReplyUnder("/BuscarVeiculo/", 200, R"({"resultado":[]})");
  servico.Reply("/EnviarVeiculo/", 200, R"({"codigo_veiculo":"70001"})");
  servico.ReplyUnder("/BuscarMotorista/", 200, R"({"codigo":"70002"})");
  servico.ReplyUnder("/BuscarTransportador/", 200, R"({"codigo":"70003"})");
  servico.Reply("/InserirViagem/", 200, R"({"cod_viagem":"70004"})");
  // The path ends in the trip code that /InserirViagem/ returns, 70004, which takes the place of
  // ":id_viagem" in the resource's path. Changing one without the other leaves the update without
  // its answer.
  servico.Reply("/AtualizarViagem/70004", 201, R"({"status_viagem":{"id_novo_status":1}})");
}

// Each call opens a new connection as the demo user, which is closed when its last owner lets go
// of it.
std::shared_ptr<db::Connection> Abre(const std::string& caminho) {
  db::sqlite::EmbeddedOptions eo;
  eo.path = caminho;
  eo.userName = kDemoUser;
  return db::sqlite::OpenEmbedded(eo);
}

// Reads in binary, so the certificate text is passed on byte for byte. A file that cannot be
// opened gives an empty string and no exception.
std::string Le(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

struct DemoMonitoramento::Estado {
  std::string caminho;
  // Must stay above servico: members are initialised in the order of their declaration, and the
  // service takes this password when it is built.
  std::string senha = SenhaDaExecucao();
  peers::MonitoramentoServer servico{peers::MonitoramentoKind::Trafegus,
                                     {.User = kUsuario, .Password = senha, .AppCode = kAplicacao}};
  std::string caAnterior;
  std::string pacote;  // the trusted certificates of the run
  // True only when the constructor set the environment variable, so that the destructor leaves a
  // value configured by someone else alone.
  bool aplicacaoDaExecucao = false;
};

// The service is built with the state, before anything else, because the API row needs its address
// and the bundle needs its certificate.
DemoMonitoramento::DemoMonitoramento(const std::string& databasePath, ModuleRoadOptions& road)
    : estado_(std::make_unique<Estado>()) {
  estado_->caminho = databasePath;
  RegisterHostObjects();
  // A session the road already has is used again; otherwise a new one is opened and handed over
  // below, so that the seeding and the road work on the same connection.
  auto s = road.session ? road.session : Abre(databasePath);
  Prepara(*s, estado_->servico.BaseUrl(), estado_->senha);
  Responde(estado_->servico);
  // What the host leaves for the manager: the load lists of its send.
  Executa(*s, "DELETE FROM KORVA.CLAUSULA_IN WHERE CHAVE = 14");
  Executa(*s, "INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, :R)",
          {db::Bind{"R", kRomaneioMonitoramentoDemonstracao}});
  road.session = s;

  // One bundle: the authorities trusted so far and the service's.
  estado_->caAnterior = net::DefaultHttpSettings().CAFile;
  // Written beside the service's own certificate file, which leaves the bundle trusted so far
  // unchanged on disk.
  estado_->pacote = (std::filesystem::path(estado_->servico.CaFile()).parent_path() / "confiaveis.pem").string();
  {
    // The block closes the file, and so writes it out completely, before the HTTP settings name
    // it.
    std::ofstream f(estado_->pacote, std::ios::binary);
    // The line break keeps the first certificate line of the service from joining the last line of
    // a file that does not end in one.
    if (!estado_->caAnterior.empty()) f << Le(estado_->caAnterior) << "\n";
    f << Le(estado_->servico.CaFile());
  }
  // The service's authority is added to the others, not put in their place, so connections to
  // other hosts are still verified during the run.
  net::DefaultHttpSettings().CAFile = estado_->pacote;
  if (core::Setting("NF_TRAFEGUS_APP", "trafegus_app").empty()) {
    // The 1 asks for overwriting: the variable may exist with an empty value, which setenv would
    // otherwise keep.
    setenv("NF_TRAFEGUS_APP", kAplicacao, 1);
    estado_->aplicacaoDaExecucao = true;
  }
}

// The trusted bundle and the variable are restored before the database is touched, so a database
// error cannot leave them changed. The catch is needed because an exception leaving a destructor
// ends the program.
DemoMonitoramento::~DemoMonitoramento() {
  estado_->servico.Stop();
  net::DefaultHttpSettings().CAFile = estado_->caAnterior;
  if (estado_->aplicacaoDaExecucao) unsetenv("NF_TRAFEGUS_APP");
  try {
    auto s = Abre(estado_->caminho);
    // The password was made for this run, and with the service stopped neither it nor a token has
    // any further use in the row.
    s->Execute("UPDATE KORVA_MAT.INTEGRACAO_API SET SENHA = NULL, TOKEN = NULL WHERE ID_INTEGRACAO_API = 910");
  } catch (...) {
    // Nowhere to report it from a destructor; the next run writes its own.
  }
}

std::string DemoMonitoramento::BaseUrl() const { return estado_->servico.BaseUrl(); }

// Reads through a new connection, so it shows what is stored in the database and does not rely on
// the road's session still being open. A load list that was not sent shows status 0 and trip "-",
// the NVL defaults for the two empty columns.
void DemoMonitoramento::Relata(std::ostream& out) const {
  auto s = Abre(estado_->caminho);
  std::vector<db::Bind> binds{db::Bind{"R", kRomaneioMonitoramentoDemonstracao}};
  db::StatementResult r = s->Execute(
      "SELECT NVL(STATUS_MONITORAMENTO, '0') STATUS, NVL(TO_CHAR(ID_VIAGEM_TRAFEGUS), '-') VIAGEM "
      "FROM KORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :R",
      binds);
  // Without the load list there is nothing to report, and the run goes on.
  if (r.rows.empty()) return;
  out << "Trip monitoring of load list " << kRomaneioMonitoramentoDemonstracao << ": status "
      << r.rows[0][0].AsString() << ", Trafegus trip " << r.rows[0][1].AsString() << "\n";
}

}  // namespace host
