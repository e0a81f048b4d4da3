// The trip-monitoring form's Trafegus road (searches, registrations,
// carrier, trip document, effective trip), Pathfind's loading confirmation,
// release and its query, and Ravex's fleet and billed trip, against the
// local peers.
#include <stdlib.h>
#include <time.h>

#include <nlohmann/json.hpp>

#include "integrations/tests/MonitoramentoFixture.h"

namespace {

using namespace monitoramento_teste;
using Json = nlohmann::ordered_json;

// Adds the Trafegus scenario to the base fixture: one load list whose driver, assistant, carrier,
// company, customers, invoices and CT-e are joined by the ids seeded here. SetUp and TearDown must
// stay callable in turn more than once, because the table-driven test runs them by hand between
// its cases.
class TrafegusTest : public MonitoramentoTest {
protected:
  // The base set-up goes first: the UPDATEs below change rows that it has seeded, and fx comes
  // from it.
  void SetUp() override {
    MonitoramentoTest::SetUp();
    // The forecasts carry the local offset: a zone of its own for the run.
    const char* tz = getenv("TZ");
    // Kept so that TearDown can give the process its zone back. An unset TZ leaves the string
    // empty, which TearDown reads as "unset it again".
    if (tz) tzAnterior = tz;
    // In POSIX notation the sign counts westward: a zone named "-03", three hours behind UTC, with
    // no daylight-saving rule. The golden document's "-03:00" rests on this, whatever zone the
    // machine has.
    setenv("TZ", "<-03>3", 1);
    // The C library takes the new TZ for its local time conversions here; changing the environment
    // alone is not enough for all of them.
    tzset();
    trafegus.Trust();
    // There is no WHERE, so it hits each load list in the table. The codes 31, 32 and 5 must match
    // the employees and the carrier seeded below, and the polyline comes back as "coordenadas" in
    // the trip document.
    fx->Exec("UPDATE KORVA_VEN.ROMANEIO SET CODIGO_MOTORISTA = 31, CODIGO_ENTREGADOR = 32, ID_TRANSPORTADORA = 5, "
             "POLYLINE_ROTEIRIZADOR = 'poly~line'");
    // The CPFs here are the keys of the driver and assistant searches. The names differ on purpose
    // from the employee rows: the assistant's body carries this table's "Zé Ajudante", while the
    // driver's carries "João Motorista" from FUNCIONARIO, so a swapped source shows up in the body
    // test.
    fx->Seed("KORVA_VEN.ENTIDADE", {{{"ID_ENTIDADE", 310}, {"CODIGO_ENTIDADE", 310}, {"NOME", "João"},
                                     {"CPF_CNPJ", "11122233344"}},
                                    {{"ID_ENTIDADE", 320}, {"CODIGO_ENTIDADE", 320}, {"NOME", "Zé Ajudante"},
                                     {"CPF_CNPJ", "55566677788"}}});
    // Links the load list's codes to the people: 31 leads to entity 310 and 32 to entity 320. The
    // service's ids for both, driver and assistant, are later stored in these rows.
    fx->Seed("KORVA_RH.FUNCIONARIO", {{{"USERNAME", "JOAO"}, {"CODIGO_FUNCIONARIO", 31}, {"NOME", "João Motorista"},
                                       {"ID_ENTIDADE", 310}},
                                      {{"USERNAME", "ZE"}, {"CODIGO_FUNCIONARIO", 32}, {"NOME", "Zé"},
                                       {"ID_ENTIDADE", 320}}});
    // The CGC is both the key of the carrier search and the registration's document. RAZAO_SOCIAL
    // fills "nome" as well as "razao_social".
    fx->Seed("KORVA_VEN.TRANSPORTADORA", {{{"ID_TRANSPORTADORA", 5}, {"ID_ENTIDADE", 600},
                                           {"CGC", "11222333000144"}, {"RAZAO_SOCIAL", "Transportes Sul"}}});
    // Source of the trip's "origem". Its postcode goes out as stored, hyphen included, and its
    // city goes out by name, whereas a customer's postcode is reduced to digits and the city sent
    // as an IBGE code. The CGC has to equal customer 39's for the coordinates to be found.
    fx->Seed("KORVA_FIS.EMPRESA", {{{"CODIGO_EMPRESA", kEmpresa}, {"NOME_FANTASIA", "Frigorífico Korva"},
                                    {"ENDERECO", "Rodovia SC 401"}, {"CEP", "88000-000"}, {"NUMERO", "9"},
                                    {"BAIRRO", "Centro"}, {"CIDADE", "Florianópolis"}, {"UF", "SC"},
                                    {"CGC", "99888777000166"}}});
    // Customer 40 points here through CODIGO_CIDADE = 1; the IBGE code is what the stop and the
    // destination send as "cida_descricao_ibge".
    fx->Seed("KORVA_FIN.CIDADE", {{{"CODIGO_CIDADE", 1}, {"NOME", "São José"}, {"UF", "SC"},
                                   {"CODIGO_MUNICIPIO_IBGE", "4216602"}}});
    // The company's own customer row gives the origin's coordinates.
    fx->Seed("KORVA_FIN.CLIENTE", {{{"CODIGO_CLIENTE", 39}, {"NOME", "Korva"}, {"CGC", "99888777000166"},
                                    {"REFE_LATITUDE", "-27.59"}, {"REFE_LONGITUDE", "-48.54"}},
                                   {{"CODIGO_CLIENTE", 41}, {"NOME", "Importador"}, {"NOME_FANTASIA", "Importador"},
                                    {"UF", "SC"}}});
    // Customer 40: an address that does not fit 50 characters with its number.
    fx->Exec("UPDATE KORVA_FIN.CLIENTE SET NOME_FANTASIA = 'AÇOUGUE SÃO JOÃO DAS PEDRAS E CARNES FINAS', "
             "ENDERECO = 'AVENIDA GOVERNADOR JORGE LACERDA DA CONCEIÇÃO DE TAL', NUMERO = '1234', "
             "BAIRRO = 'Kobrasol', CEP = '88.102-000', CGC = '12.345.678/0001-90', CODIGO_CIDADE = 1, "
             "REFE_LATITUDE = '-27.5912345678', REFE_LONGITUDE = '-48.6312345678' WHERE CODIGO_CLIENTE = 40");
    // Order 900 is loaded second and order 901, seeded below, first. The golden document still
    // names only 900's customer, both as the stop and as the destination.
    fx->Exec("UPDATE KORVA_VEN.PEDIDO SET ORDEM_CARREGAMENTO = 2 WHERE SEQUENCIAL_PEDIDO = 900");
    // Order 901 goes abroad ("EX"): no stop, never the destination.
    fx->Seed("KORVA_FIN.LOCAL_ENTREGA", {{{"SEQUENCIAL_LOCAL_ENTREGA", 77}, {"CODIGO_CLIENTE", 41},
                                          {"ENDERECO", "Ruta 5"}, {"UF", "EX"}}});
    // Customer 41 is itself in SC; it is delivery place 77 that says "EX". The order therefore
    // drops out because of its delivery place, not because of the customer's state.
    fx->Seed("KORVA_VEN.PEDIDO", {{{"SEQUENCIAL_PEDIDO", 901},
                                   {"CODIGO_EMPRESA", kEmpresa},
                                   {"CODIGO_CLIENTE", 41},
                                   {"SEQUENCIAL_ROMANEIO", kRomaneio},
                                   {"SEQUENCIAL_LOCAL_ENTREGA", 77},
                                   {"ORDEM_CARREGAMENTO", 1},
                                   {"ROTA_MONITORAMENTO_ID", "R-1"}}});
    // Two invoices, one of them interstate; 1000 + 234,5.
    fx->Seed("KORVA_MAT.NOTA_SAIDA",
             {{{"SEQUENCIAL_NOTA_SAIDA", 1}, {"CODIGO_EMPRESA", kEmpresa}, {"SEQUENCIAL_PEDIDO", 900},
               {"SEQUENCIAL_ROMANEIO", kRomaneio}, {"ID_NOTA_FISCAL", 11}, {"VALOR_TOTAL", 1000}, {"UF", "SC"},
               {"UF_DEST", "SC"}, {"PESO_BRUTO", 510.25}, {"PESO_LIQUIDO", 500}, {"QUANTIDADE_VOLUMES", 20}},
              {{"SEQUENCIAL_NOTA_SAIDA", 2}, {"CODIGO_EMPRESA", kEmpresa}, {"SEQUENCIAL_PEDIDO", 900},
               {"SEQUENCIAL_ROMANEIO", kRomaneio}, {"ID_NOTA_FISCAL", 12}, {"VALOR_TOTAL", 234.5}, {"UF", "SC"},
               {"UF_DEST", "PR"}, {"PESO_BRUTO", 100}, {"PESO_LIQUIDO", 90}, {"QUANTIDADE_VOLUMES", 4}}});
    // The document numbers come out as "vnfi_numero". ID_NOTA_FISCAL is the link from the outgoing
    // invoices above, 11 for invoice 1 and 12 for invoice 2.
    fx->Seed("KORVA_NFE.NOTA_FISCAL", {{{"ID_NOTA_FISCAL", 11}, {"CODIGO_EMPRESA", kEmpresa},
                                        {"NUMERO_DOCUMENTO", 3001}, {"VALOR_TOTAL", 1000}},
                                       {{"ID_NOTA_FISCAL", 12}, {"CODIGO_EMPRESA", kEmpresa},
                                        {"NUMERO_DOCUMENTO", 3002}, {"VALOR_TOTAL", 234.5}}});
    // Two authorised CT-e for the stop, each carrying one invoice; a cancelled one that does not count.
    fx->Seed("KORVA_FIS.CTE_VIAGEM", {{{"ID_CTE_VIAGEM", 80}, {"CODIGO_EMPRESA", kEmpresa}}});
    // SITUACAO decides what counts: 501 and 502 are "A" and reach the document with their values
    // 150 and 80, while 503 is "C" and must leave no trace in it.
    fx->Seed("KORVA_FIS.CTE", {{{"ID_CTE", 70}, {"CODIGO_EMPRESA", kEmpresa}, {"ID_CTE_VIAGEM", 80},
                                {"NUMERO_DOCUMENTO", 501}, {"SITUACAO", "A"}, {"VALOR_PRESTACAO_SERVICO_TOTAL", 150}},
                               {{"ID_CTE", 71}, {"CODIGO_EMPRESA", kEmpresa}, {"ID_CTE_VIAGEM", 80},
                                {"NUMERO_DOCUMENTO", 502}, {"SITUACAO", "A"}, {"VALOR_PRESTACAO_SERVICO_TOTAL", 80}},
                               {{"ID_CTE", 72}, {"CODIGO_EMPRESA", kEmpresa}, {"ID_CTE_VIAGEM", 80},
                                {"NUMERO_DOCUMENTO", 503}, {"SITUACAO", "C"}, {"VALOR_PRESTACAO_SERVICO_TOTAL", 9}}});
    // CT-e 70 carries invoice 1 and CT-e 71 invoice 2. The cancelled 72 also points to invoice 2,
    // so a query that forgot the situation would list that invoice a second time, under 503.
    fx->Seed("KORVA_FIS.CTE_VIAGEM_PEDIDO",
             {{{"ID_CTE_VIAGEM_PEDIDO", 90}, {"ID_CTE_VIAGEM", 80}, {"ID_CTE", 70}, {"SEQUENCIAL_NOTA_SAIDA", 1}},
              {{"ID_CTE_VIAGEM_PEDIDO", 91}, {"ID_CTE_VIAGEM", 80}, {"ID_CTE", 71}, {"SEQUENCIAL_NOTA_SAIDA", 2}},
              {{"ID_CTE_VIAGEM_PEDIDO", 92}, {"ID_CTE_VIAGEM", 80}, {"ID_CTE", 72}, {"SEQUENCIAL_NOTA_SAIDA", 2}}});
    // The service knows nobody and takes every registration and the trip.
    for (const char* busca : {"/veiculo/", "/motorista/", "/ajudante/", "/transportador/"})
      trafegus.ReplyUnder(busca, 200, R"({"resultado":[]})");
    // The replies give the id under different names and types: a string, a number, and a string
    // inside an array. Each has to end up as plain text in its column, which the next test checks.
    trafegus.Reply("/veiculos", 200, R"({"codigo_veiculo":"9001"})");
    trafegus.Reply("/motoristas", 200, R"({"codigo_motorista":77})");
    trafegus.Reply("/ajudantes", 200, R"({"ajudante":[{"codigo_embarcador":"78"}]})");
    trafegus.Reply("/transportadores", 200, R"({"codigo_transportador":"12"})");
    // The id returned here becomes part of the next call's path, so the effective trip is asked
    // for at /viagem/7788/status.
    trafegus.Reply("/viagem", 200, R"({"cod_viagem":"7788"})");
    // The effective step counts as done with 201. One of the cases below answers 200 instead and
    // stays at status 1.
    trafegus.Reply("/viagem/7788/status", 201, R"({"ok":true})");
  }
  // Undoes SetUp in reverse, the zone first and the base fixture last, so that tests running later
  // in the same process do not inherit the -03 zone.
  void TearDown() override {
    if (tzAnterior.empty()) unsetenv("TZ");
    else setenv("TZ", tzAnterior.c_str(), 1);
    // Needed after either branch, for the same reason as in SetUp: the library has to take up the
    // restored zone.
    tzset();
    MonitoramentoTest::TearDown();
  }
  std::string Coluna(const std::string& sql) { return fx->Scalar(sql).AsString(); }
  // Folds each log row into one string, so that a whole run's log can be compared as a list, with
  // its order and its number of rows included.
  std::vector<std::string> Identificadores() {
    std::vector<std::string> out;
    for (const LinhaLog& l : Log()) out.push_back(l.identificador + " | " + l.situacao + " | " + l.mensagem);
    return out;
  }
  // Gives the body of the first request whose path matches exactly; later requests to the same
  // path are ignored. The placeholder text keeps "never called" apart from "called with an empty
  // body".
  std::string CorpoDe(testkit::MonitoramentoPeer& peer, const std::string& caminho) {
    for (const auto& r : peer.Requests())
      if (r.Path == caminho) return r.Body;
    return "(sem pedido)";
  }
  std::string tzAnterior;
};

// The screen lines of a run in which nobody is found: four for each of vehicle, driver, assistant
// and carrier, then two for the trip and two for making it effective, 20 in all. The cases cut
// this list by count, so adding or removing a line means adjusting the numbers passed to Ate and
// the 4 subtracted for the run without an assistant.
const std::vector<std::string> kTudoRegistrado = {
    "Buscando veículo", "Veículo não encontrado, iniciando inclusão do veículo", "Enviando veículo",
    "Veículo enviado com sucesso!", "Buscando motorista", "Motorista não encontrado, iniciando inclusão do motorista",
    "Enviando Motorista", "Motorista enviado com sucesso!", "Buscando Ajudante",
    "Ajudante não encontrado, iniciando inclusão do ajudante", "Enviando ajudante", "Ajudante enviado com sucesso!",
    "Buscando Transportador", "Transportador não encontrado, iniciando inclusão do transportador",
    "Enviando Transportador", "Transportador enviado com sucesso!", "Enviando Viagem", "Viagem enviado com sucesso!",
    "Efetivando Viagem", "Viagem Efetivada com sucesso!"};

// The first `n` lines of `v`, then `depois`.
std::vector<std::string> Ate(const std::vector<std::string>& v, size_t n, std::vector<std::string> depois) {
  // n must not exceed v.size(), or the end iterator would run past the vector. For example, 7
  // keeps everything up to "Enviando Motorista", 13 up to "Buscando Transportador", 17 up to
  // "Enviando Viagem" and 19 up to "Efetivando Viagem".
  std::vector<std::string> out(v.begin(), v.begin() + n);
  out.insert(out.end(), depois.begin(), depois.end());
  return out;
}

TEST_F(TrafegusTest, SendSearchesRegistersAndSchedulesTheTripByTheServicesReplies) {
  struct Caso {
    // Used for the trace, and also compared in the loop: the case named "sem ajudante" has its
    // lines checked in another way, so renaming it changes what is tested.
    const char* nome;
    // Laid over the replies that SetUp installs. A path not named here keeps its default, so a
    // case lists just what differs from a run where all is registered.
    std::vector<std::tuple<const char*, int, const char*>> respostas;  // path, status, body
    const char* preparo;                                              // an UPDATE first, or nullptr
    std::vector<std::string> linhas;
    // "0" stands for a NULL status, through the NVL in the check: nothing was scheduled. "1" means
    // that the trip was accepted but not made effective, "2" that both steps succeeded.
    const char* status;
    // Follows the trip's acceptance and not the effective step: it is true in the case that ends
    // at status 1.
    bool faturada;
    // An empty list means "not checked", not "no rows expected".
    std::vector<std::string> log;  // identifier | situation | message
  };
  // Each refusal stops the run where it happens, so the later parties and the trip are never
  // announced. A refusal can come with HTTP 200 and an "error" or "mensagem" in the body, shown as
  // the service worded it, or with an HTTP error, which adds "Atenção!" lines. Finding a party
  // replaces its registration, and the log then has a CONSULTA row where it would have an INCLUSÃO
  // one.
  const std::vector<Caso> casos = {
      {"tudo registrado", {}, nullptr, kTudoRegistrado, "2", true,
       {"EnviarVeiculo Placa: ABC1D23 INCLUSÃO | Integração Concluida | Sucesso",
        "EnviarMotorista Romaneio: 500 INCLUSÃO | Integração Concluida | Sucesso",
        "EnviarAjudante Romaneio: 500 INCLUSÃO | Integração Concluida | Sucesso",
        "EnviarTransportador Romaneio: 500 INCLUSÃO | Integração Concluida | Sucesso",
        "InserirViagem Romaneio: 500 INCLUSÃO | Integração Concluida | Sucesso",
        "Efetivando viagem INCLUSÃO | Integração Concluida | Sucesso"}},
      {"tudo encontrado",
       {{"/veiculo/ABC1D23", 200, R"({"codigo":"9001"})"},
        {"/motorista/11122233344", 200, R"({"motorista":[{"codigo":"77"}]})"},
        {"/ajudante/55566677788", 200, R"({"codigo":"78"})"},
        {"/transportador/11222333000144", 200, R"({"codigo":"12"})"}},
       nullptr,
       {"Buscando veículo", "Veículo encontrado, iniciando atualização do veículo", "Buscando motorista",
        "Motorista encontrado, iniciando atualização do motorista", "Buscando Ajudante",
        "Ajudante encontrado, iniciando atualização do ajudante", "Buscando Transportador", "Transportador encontrado",
        "Enviando Viagem", "Viagem enviado com sucesso!", "Efetivando Viagem", "Viagem Efetivada com sucesso!"},
       "2", true,
       {"BuscarVeiculo Placa: ABC1D23 CONSULTA | Integração Concluida | Sucesso",
        "BuscarMotorista Romaneio: 500 CONSULTA | Integração Concluida | Sucesso",
        "BuscarAjudante Romaneio:500 CONSULTA | Integração Concluida | Sucesso",  // the driver's, kept
        "BuscarTransportador Romaneio: 500 CONSULTA | Integração Concluida | Sucesso",
        "InserirViagem Romaneio: 500 INCLUSÃO | Integração Concluida | Sucesso",
        "Efetivando viagem INCLUSÃO | Integração Concluida | Sucesso"}},
      {"veículo recusado", {{"/veiculos", 200, R"({"error":["placa inválida"]})"}}, nullptr,
       {"Buscando veículo", "Veículo não encontrado, iniciando inclusão do veículo", "Enviando veículo",
        "Falha! [\"placa inválida\"]"},
       "0", false, {}},
      {"motorista recusado", {{"/motoristas", 422, R"({"error":["cpf inválido"]})"}}, nullptr,
       {"Buscando veículo", "Veículo não encontrado, iniciando inclusão do veículo", "Enviando veículo",
        "Veículo enviado com sucesso!", "Buscando motorista", "Motorista não encontrado, iniciando inclusão do motorista",
        "Enviando Motorista", "Falha! [\"cpf inválido\"]"},
       "0", false,
       {"EnviarVeiculo Placa: ABC1D23 INCLUSÃO | Integração Concluida | Sucesso",
        "EnviarMotorista Romaneio: 500 INCLUSÃO | Integração Pendente (Falha) | Falha"}},
      // Two rows: the call's own and the refusal's; the message is the assistant's, not an earlier "Sucesso".
      {"ajudante recusado", {{"/ajudantes", 200, R"({"error":"cpf do ajudante"})"}}, nullptr,
       {"Buscando veículo", "Veículo não encontrado, iniciando inclusão do veículo", "Enviando veículo",
        "Veículo enviado com sucesso!", "Buscando motorista", "Motorista não encontrado, iniciando inclusão do motorista",
        "Enviando Motorista", "Motorista enviado com sucesso!", "Buscando Ajudante",
        "Ajudante não encontrado, iniciando inclusão do ajudante", "Enviando ajudante", "Falha! cpf do ajudante"},
       "0", false,
       {"EnviarVeiculo Placa: ABC1D23 INCLUSÃO | Integração Concluida | Sucesso",
        "EnviarMotorista Romaneio: 500 INCLUSÃO | Integração Concluida | Sucesso",
        "EnviarAjudante Romaneio: 500 INCLUSÃO | Integração Concluida | Falha",
        "EnviarAjudante Romaneio: 500 INCLUSÃO | Integração Pendente (Falha) | Falha"}},
      {"viagem recusada", {{"/viagem", 200, R"({"mensagem":["Placa sem rastreador"]})"}}, nullptr,
       Ate(kTudoRegistrado, 17, {"[\"Placa sem rastreador\"]"}), "0", false, {}},
      {"viagem recusada com 400", {{"/viagem", 400, R"({"mensagem":["Dados inválidos"]})"}}, nullptr,
       Ate(kTudoRegistrado, 17,
           {"Atenção! Falha no Envio de Viagem - [\"Dados inválidos\"]",
            "Falha de Comunicação, verifique a URL no Cadastro de API"}),
       "0", false, {}},
      // A reply that is no JSON fails the driver's registration (its "error" is read directly).
      {"motorista sem JSON", {{"/motoristas", 502, "<html>Bad gateway</html>"}}, nullptr,
       Ate(kTudoRegistrado, 7,
           {"Atenção! Falha no Envio do Motorista - ", "Atenção! Falha na Busca de Motorista - {\"resultado\":[]}", ""}),
       "0", false, {}},
      {"sem ajudante", {}, "UPDATE KORVA_VEN.ROMANEIO SET CODIGO_ENTREGADOR = NULL", {}, "2", true, {}},
      {"efetivação respondida 200", {{"/viagem/7788/status", 200, R"({"aviso":"já efetivada"})"}}, nullptr,
       Ate(kTudoRegistrado, 19, {R"({"aviso":"já efetivada"})"}), "1", true, {}},
      {"busca do transportador 401", {{"/transportador/11222333000144", 401, R"({"message":"negado"})"}}, nullptr,
       Ate(kTudoRegistrado, 13,
           {"Atenção! Falha na Busca do Transportador - {\"message\":\"negado\"}",
            "Acesso não Autorizado, verifique as Credenciais no Cadastro de API"}),
       "0", false, {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // The test framework has already run SetUp for the first case and will run the last TearDown.
    // The cases between rebuild everything by hand, so that ids and status stored by one run
    // cannot change the next. The replies are cleared too: otherwise the "/veiculo/ABC1D23" answer
    // of "tudo encontrado" would still find the vehicle in the case after it.
    if (&c != &casos.front()) {
      TearDown();
      trafegus.ClearReplies();
      SetUp();
    }
    // Must come after SetUp, which sets defaults for some of the same paths; the case's answer has
    // to be the later one.
    for (const auto& [caminho, status, corpo] : c.respostas) trafegus.Reply(caminho, status, corpo);
    if (c.preparo) fx->Exec(c.preparo);
    TF_IntegracaoMonitoramentoViagens& t = Tela();
    t.btn_EnviaClick(nullptr);
    // Without an assistant the four lines about one vanish and the rest stays, so 20 - 4 = 16
    // lines are expected. Searching for "juda" catches "Ajudante" and "ajudante" alike.
    if (std::string(c.nome) == "sem ajudante") {
      for (const std::string& l : Linhas()) EXPECT_EQ(l.find("juda"), std::string::npos) << l;
      EXPECT_EQ(Linhas().size(), kTudoRegistrado.size() - 4);
    } else {
      EXPECT_EQ(Linhas(), c.linhas);
    }
    EXPECT_EQ(Coluna("SELECT NVL(STATUS_MONITORAMENTO, '0') FROM KORVA_VEN.ROMANEIO"), c.status);
    EXPECT_EQ(t.vViagemFaturada, c.faturada);
    // The trip's id is stored as soon as the trip is accepted, so it is also expected where the
    // effective step was not confirmed.
    if (c.faturada) EXPECT_EQ(Coluna("SELECT ID_VIAGEM_TRAFEGUS FROM KORVA_VEN.ROMANEIO"), "7788");
    if (!c.log.empty()) EXPECT_EQ(Identificadores(), c.log);
    SemSegredosNoLog();
  }
}

// Runs the path where all four parties are new, then follows each id from the reply to its column,
// and checks that the people, the vehicle and the carrier are each sent as a one-element array
// under the party's name.
TEST_F(TrafegusTest, RegisteredAndFoundIdsGoToTheVehicleAndThePeopleAndTheBodiesAreWrapped) {
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  t.btn_EnviaClick(nullptr);
  EXPECT_EQ(Coluna("SELECT ID_INTEGRACAO_TRAFEGUS FROM KORVA_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = 7"), "9001");
  EXPECT_EQ(Coluna("SELECT ID_MOTORISTA_TRAFEGUS FROM KORVA_RH.FUNCIONARIO WHERE ID_ENTIDADE = 310"), "77");
  // The assistant's id goes to the same column as the driver's, in the assistant's own employee
  // row; 78 comes from "codigo_embarcador" inside the reply's array.
  EXPECT_EQ(Coluna("SELECT ID_MOTORISTA_TRAFEGUS FROM KORVA_RH.FUNCIONARIO WHERE ID_ENTIDADE = 320"), "78");
  EXPECT_EQ(CorpoDe(trafegus, "/veiculos"), R"({"veiculo":[{"placa":"ABC1D23","tipo_veiculo":"2"}]})");
  EXPECT_EQ(CorpoDe(trafegus, "/motoristas"), R"({"motorista":[{"cpf_motorista":"11122233344","nome":"João Motorista"}]})");
  EXPECT_EQ(CorpoDe(trafegus, "/ajudantes"), R"({"ajudante":[{"cpf_ajudante":"55566677788","nome":"Zé Ajudante"}]})");
  EXPECT_EQ(CorpoDe(trafegus, "/transportadores"),
            R"({"transportador":[{"documento_transportador":"11222333000144","tipo_pessoa":"pjur","nome":"Transportes Sul","razao_social":"Transportes Sul"}]})");
  // Compared as raw text, so the leading space and the space after each colon belong to what is
  // expected. Building this body with a JSON library would break the comparison.
  EXPECT_EQ(CorpoDe(trafegus, "/viagem/7788/status"), R"( {"status_viagem": {"id_novo_status": 1}})");
  // Covers the searches as well as the sends: each request of the run must have been accepted by
  // the peer and carry the application header.
  for (const auto& r : trafegus.Requests()) {
    EXPECT_TRUE(r.Accepted) << r.Path;
    EXPECT_EQ(r.AppHeader, "417");
  }
  // The effective trip's row keeps "{}" as sent.
  auto log = Log();
  // Stops the test here if there is no row, because back() on an empty vector is undefined.
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().envio, "{}");
}

// Pins the whole trip document. Its "viag_ttra_codigo" is "2" because one invoice goes from SC to
// PR, and the cargo value is 1000 + 234.5 = 1234.5 with a dot, while the invoice's own value has a
// comma. The stop lists both live CT-e; the destination repeats the same place with the first one
// only.
TEST_F(TrafegusTest, TheTripDocumentIsTheGoldenOne) {
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  t.btn_EnviaClick(nullptr);
  const std::string enviado = CorpoDe(trafegus, "/viagem");
  // The place object without the CT-e: "complemento" and "pais" always empty.
  const Json esperado = Json::parse(R"({
    "viagem": [{
      "viag_codigo_externo": "500",
      "viag_ttra_codigo": "2",
      "viag_pgpg_codigo": "3",
      "documento_transportador": "11222333000144",
      "viag_valor_carga": "1234.5",
      "veiculos": [{"placa": "ABC1D23"}],
      "motoristas": [{"cpf_moto": "11122233344"}],
      "viag_previsao_inicio": "2026-12-18T08:40:00.000-03:00",
      "viag_previsao_fim": "2026-12-19T08:30:00.000-03:00",
      "coordenadas": "poly~line",
      "origem": {"vloc_descricao": "Frigorífico Korva", "logradouro": "Rodovia SC 401", "complemento": "",
                 "cep": "88000-000", "numero": "9", "bairro": "Centro", "cida_descricao_ibge": "Florianópolis",
                 "sigla_estado": "SC", "pais": "", "refe_latitude": "-27.59", "refe_longitude": "-48.54"},
      "locais": [{"vloc_descricao": "ACOUGUE SAO JOAO DAS PEDRAS E ", "logradouro": "AVENIDA GOVERNADOR JORGE LACERDA DA CONCEICAO,1234",
                  "complemento": "", "cep": "88102000", "numero": "1234", "bairro": "Kobrasol",
                  "cida_descricao_ibge": "4216602", "sigla_estado": "SC", "pais": "", "refe_latitude": "-27.591234",
                  "refe_longitude": "-48.631234",
                  "conhecimentos": [
                    {"vlco_numero": "501", "vlco_valor": "150", "notas_fiscais": [{"vnfi_numero": "3001", "vnfi_pedido": "900", "vnfi_valor": "1000"}]},
                    {"vlco_numero": "502", "vlco_valor": "80", "notas_fiscais": [{"vnfi_numero": "3002", "vnfi_pedido": "900", "vnfi_valor": "234,5"}]}]}],
      "destino": {"vloc_descricao": "ACOUGUE SAO JOAO DAS PEDRAS E ", "logradouro": "AVENIDA GOVERNADOR JORGE LACERDA DA CONCEICAO DE TAL",
                  "complemento": "", "cep": "88102000", "numero": "1234", "bairro": "Kobrasol",
                  "cida_descricao_ibge": "4216602", "sigla_estado": "SC", "pais": "", "refe_latitude": "-27.591234",
                  "refe_longitude": "-48.631234",
                  "conhecimentos": [{"vlco_numero": "501", "vlco_valor": "150", "notas_fiscais": [{"vnfi_numero": "3001", "vnfi_pedido": "900", "vnfi_valor": "1000"}]}]}
    }]
  })");
  // A comparison of text, not of values: member order and the two-space indentation count, which
  // is why Json is the ordered type. Customer texts lose their accents, and the name is cut to 30
  // characters, leaving the blank after "E". Coordinates are cut to 10 characters without
  // rounding: -27.5912345678 becomes -27.591234, not -27.591235.
  EXPECT_EQ(enviado, esperado.dump(2));
  const Json j = Json::parse(enviado);
  // The stop's street keeps the number and gives up the end of the name: the full name has 52
  // characters, so it is cut to 45 and ",1234" adds 5, exactly 50. size() counts bytes, which
  // equal characters here because the accents are gone.
  EXPECT_LE(j["viagem"][0]["locais"][0]["logradouro"].get<std::string>().size(), 50u);
}

TEST_F(TrafegusTest, AllInvoicesInTheIssuersStateMakeALocalTripAndAStopWithoutCteHasNoConhecimentos) {
  // Turns the SC to PR invoice into one within the state. With no interstate invoice left, the
  // type falls from "2" to "1".
  fx->Exec("UPDATE KORVA_MAT.NOTA_SAIDA SET UF_DEST = 'SC'");
  // With each CT-e cancelled the member must be missing altogether; an empty "conhecimentos" array
  // would fail the checks below.
  fx->Exec("UPDATE KORVA_FIS.CTE SET SITUACAO = 'C'");
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  t.btn_EnviaClick(nullptr);
  const Json j = Json::parse(CorpoDe(trafegus, "/viagem"))["viagem"][0];
  EXPECT_EQ(j["viag_ttra_codigo"], "1");
  EXPECT_FALSE(j["locais"][0].contains("conhecimentos"));
  EXPECT_FALSE(j["destino"].contains("conhecimentos"));
}

// --- Pathfind -----------------------------------------------------------------------------

TEST_F(MonitoramentoTest, PathfindConfirmsReleasesAndQueriesTheReleaseByStatus) {
  pathfind.Trust();
  Letra("P");
  pathfind.Reply("/carregamento", 200, R"({"ok":true})");
  pathfind.Reply("/rotas/R-1/liberacao", 202, R"({"accepted":true})");
  // Reads the database at each call, so the same lambda shows the status moving from step to step.
  auto status = [&] { return fx->Scalar("SELECT STATUS_MONITORAMENTO FROM KORVA_VEN.ROMANEIO").AsString(); };
  {
    // Tela() is asked for again before each click, and the line list then starts empty: the
    // expected lines in the later blocks hold only that click's own messages.
    TF_IntegracaoMonitoramentoViagens& t = Tela();
    t.btn_EnviaClick(nullptr);
    EXPECT_EQ(Linhas(), (std::vector<std::string>{
                            "Integração Monitoramento de Viagens..", "Enviando Carregamento dos Pedidos",
                            "Carregamento de Pedidos confirmado", "Enviando Liberação de Viagem",
                            "Liberação de Viagem enviada, utilize o botão Resolve para verificar se a Viagem foi "
                            "Liberada pelo sistema de monitoramento"}));
    // Here 2 means that the release was requested and its outcome is still open. That is why the
    // billed flag stays false and the resolve button has something to ask.
    EXPECT_EQ(status(), "2");
    EXPECT_FALSE(t.vViagemFaturada);
    std::string carregamento;
    for (const auto& r : pathfind.Requests())
      if (r.Path == "/carregamento") carregamento = r.Body;
    // The confirmation groups the loading points by route: one object per "idRoute", with its
    // points in an array.
    EXPECT_EQ(carregamento, R"([{"idRoute":"R-1","pois":["POI-1"]}])");
  }
  // At 2 the resolve asks; pending keeps 2, done makes 3.
  pathfind.Reply("/rotas/R-1/consulta", 200, R"({"status":"PENDING"})");
  {
    TF_IntegracaoMonitoramentoViagens& t = Tela();
    // The resolve button takes its step from the stored status: at 2 it queries the release, and
    // at 1, in the next test, it sends the release again.
    t.btnCorrigeClick(nullptr);
    EXPECT_EQ(Linhas(), (std::vector<std::string>{"Consultando Liberação de Viagem",
                                                  "Processo de Liberação Viagem pendente no Pathfind"}));
    EXPECT_EQ(status(), "2");
  }
  // The HTTP code is 500 on purpose. The query is judged by the body's "status", so DONE still
  // moves the load list to 3.
  pathfind.Reply("/rotas/R-1/consulta", 500, R"({"status":"DONE"})");
  {
    TF_IntegracaoMonitoramentoViagens& t = Tela();
    t.btnCorrigeClick(nullptr);
    EXPECT_EQ(Linhas(), (std::vector<std::string>{"Consultando Liberação de Viagem",
                                                  "Processo de Liberação de Viagem Concluído"}));
    EXPECT_EQ(status(), "3");
  }
  auto log = Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().identificador, "Processo de Liberação de Viagem Concluído INCLUSÃO");
  // The query has no body to log, so the row holds the address that was called. Only the scheme is
  // compared, as the rest depends on the local peer.
  EXPECT_EQ(log.back().envio.substr(0, 8), "https://");
  SemSegredosNoLog();
}

// The release needs 202. A 200 counts as a failure even with "ok": true, and the load list has to
// stay at 1 so that the release can be tried again.
TEST_F(MonitoramentoTest, PathfindReleaseAnswered200FailsAndStaysAt1) {
  pathfind.Trust();
  Letra("P");
  // Starts past the loading confirmation, so the resolve click goes straight to the release and no
  // loading lines appear.
  Status("1");
  pathfind.Reply("/rotas/R-1/liberar", 200, R"({"ok":true})");
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  t.btnCorrigeClick(nullptr);
  // The failure shows the service's reply as received and then the text of the abort that ended
  // the click.
  EXPECT_EQ(Linhas(), (std::vector<std::string>{"Enviando Liberação de Viagem",
                                                "Atenção! Falha na Liberação da Viagem - {\"ok\":true}",
                                                "Operation aborted"}));
  EXPECT_EQ(fx->Scalar("SELECT STATUS_MONITORAMENTO FROM KORVA_VEN.ROMANEIO").AsString(), "1");
  EXPECT_EQ(t.vIdentificador, "Liberação de Viagem Pendente");
  EXPECT_EQ(t.vJsonEnvio.substr(0, 12), "Apenas url: ");
  // A query reply without "status" is a failure.
  Status("2");
  pathfind.Reply("/rotas/R-1/consulta", 200, R"({"estado":"DONE"})");
  TF_IntegracaoMonitoramentoViagens& u = Tela();
  u.btnCorrigeClick(nullptr);
  EXPECT_EQ(Linhas()[1], "Atenção! Falha na Liberação da Viagem - {\"estado\":\"DONE\"}");
  EXPECT_EQ(fx->Scalar("SELECT STATUS_MONITORAMENTO FROM KORVA_VEN.ROMANEIO").AsString(), "2");
}

// --- Ravex fleet and billed trip ------------------------------------------------------------------

class RavexTest : public MonitoramentoTest {
protected:
  // Prepares the fleet side for Ravex: a type, an owner and vehicle data, none with a Ravex id
  // from here. By default the carrier is not located, so the vehicle is sent; a test that wants
  // the other path replaces that reply.
  void SetUp() override {
    MonitoramentoTest::SetUp();
    ravex.Trust();
    Letra("X");
    fx->Seed("KORVA_FRO.TIPO_FROTA", {{{"CODIGO_TIPO", 3}, {"DESCRICAO", "Truck"}, {"CAPACIDADE_KG", 12000},
                                       {"CAPACIDADE_M3", 45.5}}});
    // The CNPJ keeps its punctuation because the lookup puts it into the path as stored; its slash
    // then has to be escaped as %2F.
    fx->Seed("KORVA_FRO.PROPRIETARIO", {{{"CODIGO_PROPRIETARIO", 8}, {"DESCRICAO", "Transp Sul"},
                                         {"CNPJ_CPF", "11.222.333/0001-44"}}});
    // The decimal tare, like the type's 45.5 cubic metres, makes the decimal separator visible in
    // the bodies.
    fx->Exec("UPDATE KORVA_FRO.EQUIPAMENTO SET CODIGO_TIPO = 3, CODIGO_PROPRIETARIO = 8, TARA_KG = 8500.5, "
             "NUMERO_FROTA = 'F-12'");
    ravex.Reply("/tipoveiculo", 200, R"({"success":true,"data":"TV-9"})");
    ravex.ReplyUnder("/transportadora/localizar", 200, R"({"success":false})");
    ravex.Reply("/veiculos", 200, R"({"success":true,"data":"VR-3"})");
  }
  // The first exact match wins, and the placeholder means that the path was never requested.
  std::string CorpoDe(const std::string& caminho) {
    for (const auto& r : ravex.Requests())
      if (r.Path == caminho) return r.Body;
    return "(sem pedido)";
  }
  std::string Coluna(const std::string& sql) { return fx->Scalar(sql).AsString(); }
};

TEST_F(RavexTest, FleetSendsTheTypeLooksTheCarrierUpAndSendsTheVehicleWithKilogramsAndCubicMetres) {
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  // Set by hand before the click: it names the vehicle whose type, owner and data are sent.
  t.vCodigoEquipamento = 7;
  t.btnEnviaCargaClick(nullptr);
  EXPECT_EQ(Linhas(), (std::vector<std::string>{"Enviando Tipo Veículo...", "Tipo Veículo enviado com sucesso...",
                                                "Localizando Transportadora...", "Transportadora não localizada",
                                                "Enviando Veículo", "Veículo enviado com sucesso..."}));
  // Compared as text, so the separators are pinned: capacity and tare have a comma here, while the
  // vehicle's body below sends the tare with a dot.
  EXPECT_EQ(CorpoDe("/tipoveiculo"),
            R"({"nome":"Transp Sul","peso":"12000","cubagem":"45,5","tara":"8500,5","descricao":"","ehCavalo":false})");
  // "TV-9" is the id that the type's registration has just returned, which is why the type goes
  // before the vehicle. "transportadoraId" is empty because the lookup found nobody.
  EXPECT_EQ(CorpoDe("/veiculos"),
            R"({"transportadoraId":"","tipoVeiculoId":"TV-9","frota":"F-12","placa":"ABC1D23","peso":"12000","cubagem":"45,5","tara":"8500.5","eixos":"3","spot":false,"estrangeiro":false})");
  EXPECT_EQ(Coluna("SELECT ID_INTEGRACAO_RAVEX FROM KORVA_FRO.TIPO_FROTA"), "TV-9");
  EXPECT_EQ(Coluna("SELECT ID_INTEGRACAO_RAVEX FROM KORVA_FRO.EQUIPAMENTO"), "VR-3");
  // The number follows "localizar" with no slash between. Either form is accepted, the peer's path
  // with the escaped slash or the raw request target.
  bool localizou = false;
  for (const auto& r : ravex.Requests())
    if (r.Path == "/transportadora/localizar11.222.333%2F0001-44" || r.Target.find("localizar11.222.333") != std::string::npos)
      localizou = true;
  EXPECT_TRUE(localizou);
  SemSegredosNoLog();
}

TEST_F(RavexTest, AFoundCarrierIsStoredAndTheVehicleIsNotSentAndTheUpdateNamesOwnerAndType) {
  // A type that already has an id is not sent again, so the lines below begin with the carrier's
  // lookup.
  fx->Exec("UPDATE KORVA_FRO.TIPO_FROTA SET ID_INTEGRACAO_RAVEX = 'TV-1'");
  // The old owner id must give way to the one that the lookup returns, from PR-4 to PR-5.
  fx->Exec("UPDATE KORVA_FRO.PROPRIETARIO SET ID_INTEGRACAO_RAVEX = 'PR-4'");
  // The lookup's id is under "id", whereas the registrations give theirs under "data".
  ravex.ReplyUnder("/transportadora/localizar", 200, R"({"success":true,"id":"PR-5"})");
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  t.vCodigoEquipamento = 7;
  t.btnEnviaCargaClick(nullptr);
  EXPECT_EQ(Linhas(), (std::vector<std::string>{"Localizando Transportadora...",
                                                "Atualização Transportadora enviado com sucesso..."}));
  EXPECT_TRUE(t.vExisteTransportadora);
  EXPECT_EQ(Coluna("SELECT ID_INTEGRACAO_RAVEX FROM KORVA_FRO.PROPRIETARIO"), "PR-5");
  EXPECT_EQ(CorpoDe("/veiculos"), "(sem pedido)");
  // The update (no caller): the owner's id as "transportadoraId", the type's as "tipoVeiculoId".
  ravex.ReplyUnder("/veiculo/alterar/", 200, R"({"success":true,"data":"VR-8"})");
  // Reopened so that the query reads vehicle 7 again, now with the owner id that the click has
  // just stored. The update takes PR-5 from this row.
  t.Q_Veiculo.Close();
  t.Q_Veiculo.ParamByName("CODIGO_EQUIPAMENTO").SetAsFloat(7);
  t.Q_Veiculo.Open();
  EXPECT_TRUE(t.alterarVeiculoRavex(kApiRavex, "alterarVeiculo"));
  std::string corpo;
  // Picked by method and not by path: the update is the PUT. Unlike the first registration, its
  // body has no plate, axles or foreign flag, and the tare has a comma.
  for (const auto& r : ravex.Requests())
    if (r.Method == "PUT") corpo = r.Body;
  EXPECT_EQ(corpo,
            R"({"transportadoraId":"PR-5","tipoVeiculoId":"TV-1","frota":"F-12","peso":"12000","cubagem":"45,5","tara":"8500,5","spot":false})");
  EXPECT_EQ(Coluna("SELECT ID_INTEGRACAO_RAVEX FROM KORVA_FRO.EQUIPAMENTO"), "VR-8");
}

TEST_F(RavexTest, BilledTripIsLookedUpAndSentOnlyWhenTheLoadListHasOne) {
  // This invoice is what makes the load list billed. Its weights, volumes and value feed the
  // trip's totals, and the return case below refers to it by its number 1.
  fx->Seed("KORVA_MAT.NOTA_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", 1}, {"CODIGO_EMPRESA", kEmpresa},
                                     {"SEQUENCIAL_PEDIDO", 900}, {"SEQUENCIAL_ROMANEIO", kRomaneio},
                                     {"VALOR_TOTAL", 1234.5}, {"PESO_BRUTO", 510.25}, {"PESO_LIQUIDO", 500},
                                     {"QUANTIDADE_VOLUMES", 20}}});
  // Comes out as "kmEstimado": "320" in the trip's body.
  fx->Exec("UPDATE KORVA_VEN.ROMANEIO SET KM_FINAL = 320");
  // The delivery is at Ravex already and the load list has no NF-e: the send
  // ends with the invoices' closing line.
  fx->Exec("UPDATE KORVA_VEN.PEDIDO SET ID_ENTREGA_MONITORAMENTO = 'E-900'");
  // What follows on the screen once the billed trip has been accepted: the delivery and the
  // invoices. The refused and the ineligible cases must show none of it.
  const std::vector<std::string> documentos = {"Localizando Entrega: 900", "Entrega encontrada", "Enviando Entrega",
                                               "Entrega do pedido: 900 já está integrado com Ravex",
                                               "Enviando Notas Fiscais", "Notas Fiscal Concluída"};
  // Takes the trip's own lines by value and adds the closing ones, so each case spells out only
  // what differs.
  auto com = [&documentos](std::vector<std::string> v) {
    v.insert(v.end(), documentos.begin(), documentos.end());
    return v;
  };
  struct Caso {
    const char* nome;
    const char* localiza;  // the lookup's reply
    const char* envia;     // the send's reply
    const char* preparo;
    std::vector<std::string> linhas;
    // The id expected in the load list, as text: the number 1234 and the string "55" are both
    // stored as they read. Empty means that the column stayed NULL.
    std::string id;
    bool erro;
  };
  // The lookup's answer changes one line only; the trip is sent whether it was found or not. In
  // the last four cases the reply would succeed with id 1, so a request that slipped through would
  // show up in the stored id.
  const std::vector<Caso> casos = {
      {"não encontrada, enviada", R"({"success":false})", R"({"success":true,"data":1234})", nullptr,
       com({"Localizando Viagem Faturada", "Viagem Faturada não encontrada", "Enviando Viagem Faturada",
            "Viagem Faturada enviada com sucesso"}),
       "1234", false},
      {"encontrada, enviada", R"({"success":true})", R"({"success":true,"data":"55"})", nullptr,
       com({"Localizando Viagem Faturada", "Viagem Faturada encontrada", "Enviando Viagem Faturada",
            "Viagem Faturada enviada com sucesso"}),
       "55", false},
      {"recusada", R"({"success":false})", R"({"success":false})", nullptr,
       {"Localizando Viagem Faturada", "Viagem Faturada não encontrada", "Enviando Viagem Faturada",
        R"({"success":false})"},
       "", true},
      // Lowercase and uppercase cancellations alike, and a transshipment: no billed trip at all.
      {"cancelado", R"({"success":false})", R"({"success":true,"data":1})",
       "UPDATE KORVA_VEN.ROMANEIO SET SITUACAO = 'C'",
       {"Atenção! Romaneio 500 sem viagem faturada para o Ravex (transbordo, nota devolvida ou romaneio cancelado)."},
       "", true},
      {"cancelado em minúscula", R"({"success":false})", R"({"success":true,"data":1})",
       "UPDATE KORVA_VEN.ROMANEIO SET SITUACAO = 'c'",
       {"Atenção! Romaneio 500 sem viagem faturada para o Ravex (transbordo, nota devolvida ou romaneio cancelado)."},
       "", true},
      {"nota devolvida", R"({"success":false})", R"({"success":true,"data":1})",
       "INSERT INTO KORVA_MAT.NOTA_DEVOLUCAO (ID_NOTA_DEVOLUCAO, SEQUENCIAL_NOTA_SAIDA) VALUES (1, 1)",
       {"Atenção! Romaneio 500 sem viagem faturada para o Ravex (transbordo, nota devolvida ou romaneio cancelado)."},
       "", true},
      {"transbordo", R"({"success":false})", R"({"success":true,"data":1})",
       "UPDATE KORVA_VEN.ROMANEIO SET TRANSBORDO_CARGA = 1",
       {"Atenção! Romaneio 500 sem viagem faturada para o Ravex (transbordo, nota devolvida ou romaneio cancelado)."},
       "", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // These cases share one database, unlike the Trafegus ones, so whatever a case may have
    // changed is put back first: the trip's id, the situation, the transshipment mark and, below,
    // the returned invoice.
    fx->Exec("UPDATE KORVA_VEN.ROMANEIO SET ID_VIAGEM_MONITORAMENTO = NULL, SITUACAO = NULL, TRANSBORDO_CARGA = 0");
    fx->Exec("DELETE FROM KORVA_MAT.NOTA_DEVOLUCAO");
    if (c.preparo) fx->Exec(c.preparo);
    ravex.ReplyUnder("/viagemfaturada/identificador", 200, c.localiza);
    ravex.Reply("/viagemfaturada", 200, c.envia);
    ravex.ReplyUnder("/viagem/", 200, R"({"success":true})");
    // The peer keeps the requests of the earlier cases, which did send trips. Remembering the
    // count limits the check below to this case's own requests.
    const size_t antes = ravex.Requests().size();
    TF_IntegracaoMonitoramentoViagens& t = Tela();
    t.btn_EnviaClick(nullptr);
    EXPECT_EQ(Linhas(), c.linhas);
    EXPECT_EQ(Coluna("SELECT ID_VIAGEM_MONITORAMENTO FROM KORVA_VEN.ROMANEIO"), c.id);
    EXPECT_EQ(t.vErro, c.erro);
    EXPECT_FALSE(t.vViagemFaturada);
    // Only the cases without a billed trip have a preparation. For them neither the lookup nor the
    // send may go out, and both paths contain "/viagemfaturada".
    if (c.preparo) {
      for (size_t i = antes; i < ravex.Requests().size(); ++i)
        EXPECT_EQ(ravex.Requests()[i].Path.find("/viagemfaturada"), std::string::npos);
    }
  }
  // The billed trip's members, in order, with the dot amounts.
  std::string corpo;
  // No break here: the last body sent is kept. It comes from the refused case, the last one that
  // got as far as sending.
  for (const auto& r : ravex.Requests())
    if (r.Path == "/viagemfaturada") corpo = r.Body;
  const Json j = Json::parse(corpo);
  std::vector<std::string> membros;
  // The ordered JSON type keeps the members as they arrived, so this list tests their order as
  // well as their presence.
  for (auto it = j.begin(); it != j.end(); ++it) membros.push_back(it.key());
  EXPECT_EQ(membros, (std::vector<std::string>{
                         "identificador", "estimativaInicio", "estimativaFim", "temperaturaMinima",
                         "temperaturaMaxima", "produto", "observacoes", "tipo", "pesoBrutoTotal", "pesoLiquidoTotal",
                         "valor", "numeroOrdemCarregamento", "kmEstimado", "quantidadeCaixas", "possuiOrdemEspecial",
                         "divisaoEmpresarial", "computarIndicador", "origemId", "destinoId", "tabelaFreteId",
                         "motoristaId", "embarcadorId", "unidadeId", "cooperativaId", "transportadoraId", "veiculoId",
                         "viagemPlanejadaId", "projetoId"}));
  EXPECT_EQ(j["identificador"], "500");
  EXPECT_EQ(j["pesoBrutoTotal"], "510.25");
  EXPECT_EQ(j["valor"], "1234.5");
  EXPECT_EQ(j["kmEstimado"], "320");
  EXPECT_EQ(j["tipo"], "DIS");
  EXPECT_EQ(j["possuiOrdemEspecial"], false);
  EXPECT_EQ(j["computarIndicador"], true);
  // Just the last character is checked: the forecast is marked as UTC here, while the Trafegus
  // document writes the local offset.
  EXPECT_EQ(j["estimativaInicio"].get<std::string>().back(), 'Z');
  SemSegredosNoLog();
}

}  // namespace

namespace {

// The updates no dispatcher calls: PUT of the bare body, HTTP 200 only.
TEST_F(TrafegusTest, UpdatesStoreTheReplysIdOnlyForHttp200) {
  TF_IntegracaoMonitoramentoViagens& t = Tela();
  // A click is not used here, so the authentication and, below, the loading of the load list's
  // data have to be called by the test before the update.
  t.Autenticacao(kApiTrafegus, "Authenticate");
  // The resource's path is in STORED_PROCEDURE, and the driver's service id is appended to it:
  // "/motorista/atualizar/" and 41 give "/motorista/atualizar/41".
  fx->Seed("KORVA_MAT.INTEGRACAO_RECURSO", {{{"ID_INTEGRACAO_RECURSO", 9901}, {"ID_INTEGRACAO_API", kApiTrafegus},
                                             {"NOME_RECURSO", "AtualizarMotorista"},
                                             {"STORED_PROCEDURE", "/motorista/atualizar/"}}});
  fx->Exec("UPDATE KORVA_RH.FUNCIONARIO SET ID_MOTORISTA_TRAFEGUS = 41 WHERE ID_ENTIDADE = 310");
  t.CarregaDadosRomaneio(kEmpresa, kRomaneio);
  // A 202 lets the call return true but leaves the stored id alone, although the reply offers 99.
  trafegus.Reply("/motorista/atualizar/41", 202, R"({"codigo":"99"})");
  EXPECT_TRUE(t.AtualizarMotorista(kApiTrafegus, "AtualizarMotorista"));
  EXPECT_EQ(Coluna("SELECT ID_MOTORISTA_TRAFEGUS FROM KORVA_RH.FUNCIONARIO WHERE ID_ENTIDADE = 310"), "41");
  // The path still ends in 41: the database has not changed, and the data was loaded before the
  // first call.
  trafegus.Reply("/motorista/atualizar/41", 200, R"({"codigo":"99"})");
  EXPECT_TRUE(t.AtualizarMotorista(kApiTrafegus, "AtualizarMotorista"));
  EXPECT_EQ(Coluna("SELECT ID_MOTORISTA_TRAFEGUS FROM KORVA_RH.FUNCIONARIO WHERE ID_ENTIDADE = 310"), "99");
  EXPECT_EQ(CorpoDe(trafegus, "/motorista/atualizar/41"),
            R"({"cpf_motorista":"11122233344","nome":"João Motorista"})");
  auto log = Log();
  // Two calls were made and one row is expected. ASSERT guards the log[0] accesses that follow.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].identificador, "500 ALTERAÇÃO");
  // The log key is the driver's entity id, not the employee code 31 or the service's id.
  EXPECT_EQ(log[0].chave, "310");
  // A 200 without the member "codigo" is a failure of the call.
  trafegus.Reply("/motorista/atualizar/99", 200, R"({"id":"1"})");
  // The stored id is now 99. Loading the data again makes the next call go to ".../99", where the
  // reply without "codigo" waits; with the old data it would still call 41.
  t.CarregaDadosRomaneio(kEmpresa, kRomaneio);
  // The failure reaches the caller as an abort after its line has been written, so the message can
  // still be read afterwards.
  EXPECT_THROW(t.AtualizarMotorista(kApiTrafegus, "AtualizarMotorista"), core::EAbort);
  EXPECT_EQ(Linhas().back(), R"(Atenção! Falha na Atualização do Motorista - {"id":"1"})");
}

}  // namespace
