// The manager's trip-monitoring send with the module's own integration
// services: the form reaches the manager's log while the manager is visible
// and its memo otherwise (its text, each line ended by a line break), and the
// manager logs the outcome.
#include <stdlib.h>

#include <algorithm>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "edoc/ServicosIntegracoes.h"
#include "edoc/tests/NFeFixture.h"
#include "host/SchemaLoader.h"
#include "module/Integracoes.h"
#include "runtime/Library.h"
#include "testkit/MonitoramentoPeers.h"

namespace {

using nf::edoc::TF_eDoc;

// The search of a service that knows no such path answers 404.
const std::string kBusca = "Buscando veículo";
const std::string kFalhaBusca = "Atenção! Falha na Busca de Veículo - {}";
const std::string kUrl = "Falha de Comunicação, verifique a URL no Cadastro de API";

// Prepares load list 77 and an integration whose address and login are those of the local peer. No
// replies are set here, so by default the vehicle search meets an unknown path; a test that needs
// more adds its own replies.
class MonitoramentoRoad : public edoctest::NFeTest {
protected:
  void SetUp() override {
    NFeTest::SetUp();
    host::LoadSchemas(fx->Session(), {"KORVA_VEN_ROMANEIO_MONITORAMENTO", "KORVA_VEN_VALORES_NOTA", "KORVA_FIS_CTE",
                                   "KORVA_VEN_VIAS_MONITORAMENTO"});
    // Hands back the services in use, which TearDown reinstalls, before the module registers its
    // own.
    integracoesAntes = nf::edoc::SetServicosIntegracoes(nullptr);
    nf::modulo::RegistraIntegracoes();
    // An environment variable belongs to the whole process, so TearDown removes it again.
    setenv("NF_TRAFEGUS_APP", "417", 1);
    peer.Trust();
    // Layout 'T' goes with integration 20, the id of the row seeded next; the two numbers must
    // stay equal.
    fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET UTILIZA_MONITORAMENTO_VIAGEM = 1, LAYOUT_INTEGRACAO = 'T', "
             "ID_API_CARGA_TRAFEGUS = 20, CODIGO_PGR_PADRAO = 1, INTEGRA_SAFE_TRACE = 0");
    // Address, user and password are asked of the peer, so the login data stored in the database
    // match what it expects.
    fx->Seed("KORVA_MAT.INTEGRACAO_API", {{{"ID_INTEGRACAO_API", 20},
                                           {"NOME", "Trafegus"},
                                           {"URL", peer.BaseUrl()},
                                           {"USUARIO", peer.Credentials().User},
                                           {"SENHA", peer.Credentials().Password}}});
    // Incremented before use, so the six resources get the ids 2001 to 2006. Each one's path is
    // its name between slashes, such as "/InserirViagem/", and the replies set in the tests have
    // to use the same paths.
    int id = 2000;
    for (const char* r : {"Authenticate", "BuscarVeiculo", "BuscarMotorista", "BuscarTransportador", "InserirViagem",
                          "AtualizarViagem"})
      fx->Seed("KORVA_MAT.INTEGRACAO_RECURSO", {{{"ID_INTEGRACAO_RECURSO", ++id},
                                                 {"ID_INTEGRACAO_API", 20},
                                                 {"NOME_RECURSO", r},
                                                 {"STORED_PROCEDURE", "/" + std::string(r) + "/"}}});
    fx->Seed("KORVA_VEN.ROMANEIO", {{{"SEQUENCIAL_ROMANEIO", 77}, {"CODIGO_EMPRESA", 1}}});
    SeedNFe(10);
    // List 14 carries the load list's number, whereas the query opened in Gerenciador takes the
    // document's.
    nf::InsereClausulaIn(14, core::Variant(77));
  }
  std::shared_ptr<nf::edoc::IServicosIntegracoes> integracoesAntes;
  void TearDown() override {
    nf::edoc::SetServicosIntegracoes(integracoesAntes);
    unsetenv("NF_TRAFEGUS_APP");
    NFeTest::TearDown();
  }
  // The query must be closed before its parameter changes and reopened afterwards, so that the
  // manager stands on document 10.
  TF_eDoc& Gerenciador() {
    TF_eDoc& f = CriaGerenciador();
    f.Q_NFe.Close();
    f.Q_NFe.ParamByName("id_nota_fiscal").SetAsInteger(10);
    f.Q_NFe.Open();
    return f;
  }
  // Only red is marked here, so lines of any other colour compare by their text alone.
  static std::vector<std::string> Log(TF_eDoc& f) {
    std::vector<std::string> out;
    for (const auto& l : f.RichProgresso->Lines())
      out.push_back(l.Text + (l.Color == ui::clRed ? "|vermelho" : ""));
    return out;
  }

  // A plain member, built with the fixture, so its address and login are already available when
  // SetUp seeds them.
  testkit::TrafegusPeer peer;
};

// While the manager is hidden the form writes to its own memo. The manager then logs the memo's
// whole text as one red line after "Erro: ", so three messages make a single entry, each still
// ended by its line break.
TEST_F(MonitoramentoRoad, AHiddenManagerGetsTheFormsLinesFromItsMemo) {
  TF_eDoc& f = Gerenciador();
  f.enviarMonitoramentoViagens();
  EXPECT_EQ(Log(f), (std::vector<std::string>{"Iniciando Integração Trafegus", " ",
                                              "Erro: " + kBusca + "\r\n" + kFalhaBusca + "\r\n" + kUrl +
                                                  "\r\n|vermelho"}));
}

// The same failure with the manager shown: the three messages arrive as separate lines, the two
// failures in red. The memo stays empty, so the closing "Erro: " has nothing after it.
TEST_F(MonitoramentoRoad, AVisibleManagerGetsTheFormsLinesDirectly) {
  TF_eDoc& f = Gerenciador();
  f.SetVisible(true);
  f.enviarMonitoramentoViagens();
  EXPECT_EQ(Log(f), (std::vector<std::string>{"Iniciando Integração Trafegus", " ", kBusca, kFalhaBusca + "|vermelho",
                                              kUrl + "|vermelho", "Erro: |vermelho"}));
  // Hidden again so that the form is not left on show when the test ends.
  f.SetVisible(false);
}

// The road runs through to the end: the searches succeed, the trip is inserted, then made
// effective. The load list must hold the new status and the service's trip number.
TEST_F(MonitoramentoRoad, AnAcceptedTripIsScheduledMadeEffectiveAndReportedAsSent) {
  // The service knows the vehicle, the driver and the carrier, and takes the trip.
  for (const char* busca : {"/BuscarVeiculo/", "/BuscarMotorista/", "/BuscarTransportador/"})
    peer.ReplyUnder(busca, 200, R"({"codigo":"5"})");
  // The number returned here is the one expected in ID_VIAGEM_TRAFEGUS at the end.
  peer.Reply("/InserirViagem/", 200, R"({"cod_viagem":"8080"})");
  // The update answers 201 where the other calls answer 200, so both codes have to count as
  // success.
  peer.Reply("/AtualizarViagem/", 201, "{}");
  TF_eDoc& f = Gerenciador();
  f.SetVisible(true);
  f.enviarMonitoramentoViagens();
  f.SetVisible(false);
  const std::vector<std::string> log = Log(f);
  // Guards the fixed index 2 and the one counted back from the end.
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[2], kBusca);
  // These two lines are searched for anywhere in the log, because the test does not fix what the
  // form writes between them.
  EXPECT_NE(std::find(log.begin(), log.end(), "Viagem enviado com sucesso!"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Viagem Efetivada com sucesso!"), log.end());
  // The manager's own conclusion is the last line but one; what follows it is left open.
  EXPECT_EQ(log[log.size() - 2], "Envio da Integração da Viagem Concluída!");
  EXPECT_EQ(fx->Scalar("SELECT STATUS_MONITORAMENTO FROM KORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 77").AsString(),
            "2");
  EXPECT_EQ(fx->Scalar("SELECT ID_VIAGEM_TRAFEGUS FROM KORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 77").AsString(),
            "8080");
}

// Without a stored password the login counts as not configured. The form gives up with its own
// message, and the empty request list shows that it did so before contacting the service.
TEST_F(MonitoramentoRoad, AScheduledTripIsRefusedWithTheFormsLine) {
  fx->Exec("UPDATE KORVA_VEN.ROMANEIO SET STATUS_MONITORAMENTO = 'P'");
  fx->Exec("UPDATE KORVA_MAT.INTEGRACAO_API SET SENHA = NULL");
  TF_eDoc& f = Gerenciador();
  f.enviarMonitoramentoViagens();
  EXPECT_EQ(Log(f), (std::vector<std::string>{
                        "Iniciando Integração Trafegus", " ",
                        "Erro: Atenção, recurso login não parametrizado no Console de Integração\r\n\r\n|vermelho"}));
  EXPECT_TRUE(peer.Requests().empty());
}

}  // namespace
