// The manager's trip XML send and cancellation with the module's own
// integration services, against the local SOAP peer: the manager's lines
// and the load list's row.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "edoc/ServicosIntegracoes.h"
#include "edoc/tests/NFeFixture.h"
#include "host/SchemaLoader.h"
#include "module/Integracoes.h"
#include "peers/MonitoramentoSoapServer.h"
#include "runtime/Library.h"
#include "tms/soap/HttpTransport.h"
#include "tms/soap/InvokeRegistry.h"

namespace {

using nf::edoc::TF_eDoc;
using peers::MonitoramentoSoapReply;

// Prepares one trip that can be sent: load list 77 of carrier 40 holds order 900, whose invoice
// 510 belongs to electronic document 10. The module's own services are installed in place of the
// current ones and pointed at the local peer.
class MonitoramentoSoapRoad : public edoctest::NFeTest {
protected:
  void SetUp() override {
    NFeTest::SetUp();
    // Loaded before the updates and seeds below, which write monitoring data.
    host::LoadSchemas(fx->Session(), {"KORVA_VEN_ROMANEIO_MONITORAMENTO", "KORVA_VEN_VALORES_NOTA", "KORVA_FIS_CTE",
                                      "KORVA_VEN_VIAS_MONITORAMENTO", "KORVA_VEN_VIAS_MONITORAMENTO_RAVEX",
                                      "KORVA_VEN_VIAS_MONITORAMENTO_SOAP"});
    // Passing null hands back the services installed so far. They are kept for TearDown before the
    // module registers its own.
    integracoesAntes = nf::edoc::SetServicosIntegracoes(nullptr);
    nf::modulo::RegistraIntegracoes();
    // The namespace is taken from the client's registration, so peer and client agree on it
    // without a second copy here. The peer can therefore be built only after RegistraIntegracoes.
    peer = std::make_unique<peers::MonitoramentoSoapServer>(nf::soap::InvRegistry().Get("SiviraFullWebServiceSoap").ns);
    // The transport settings are shared by the whole process. The old certificate file is saved,
    // and the peer's is set so that the client accepts its certificate.
    caAntes = nf::soap::SoapTransportSettings().caFile;
    nf::soap::SoapTransportSettings().caFile = peer->CaFile();
    // The password is a distinctive word so that the log can be searched for it later, and ANOM is
    // the cancellation code expected in the request.
    fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET UTILIZA_MONITORAMENTO_VIAGEM = 1, LAYOUT_INTEGRACAO = 'R', "
             "INTEGRA_SAFE_TRACE = 0, WEB_SERVICE_URL = :U, WEB_SERVICE_USUARIO = 'ravex', "
             "WEB_SERVICE_SENHA = 'segredo-da-viagem', CODIGO_CANCELAMENTO = 'ANOM'",
             {{"U", peer->Url()}});
    fx->Exec("UPDATE KORVA_VEN.TRANSPORTADORA SET UTILIZA_SISTEMA_MONITORAMENTO = 1 WHERE ID_TRANSPORTADORA = 40");
    // The load list starts as 'P'. A sent trip moves it to 'A', a cancelled one to 'C', and a
    // fault leaves it alone.
    fx->Seed("KORVA_VEN.ROMANEIO", {{{"SEQUENCIAL_ROMANEIO", 77}, {"CODIGO_EMPRESA", 1}, {"ID_TRANSPORTADORA", 40},
                                     {"STATUS_MONITORAMENTO", "P"}}});
    fx->Seed("KORVA_VEN.PEDIDO", {{{"SEQUENCIAL_PEDIDO", 900}, {"CODIGO_EMPRESA", 1}, {"CODIGO_CLIENTE", 3001},
                                   {"SEQUENCIAL_ROMANEIO", 77}}});
    SeedNFe(10, {{"SEQUENCIAL_NOTA", 510}, {"SITUACAO", "A"}, {"SEQUENCIAL_PEDIDO", 900}});
    fx->Seed("KORVA_MAT.NOTA_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", 510},
                                       {"CODIGO_EMPRESA", 1},
                                       {"SEQUENCIAL_PEDIDO", 900},
                                       {"SEQUENCIAL_ROMANEIO", 77},
                                       {"CODIGO_CLIENTE", 3001},
                                       {"SITUACAO", "I"}}});
  }
  std::shared_ptr<nf::edoc::IServicosIntegracoes> integracoesAntes;
  // The shared settings are put back before the peer goes away, so nothing keeps pointing to its
  // certificate file. The base class comes last.
  void TearDown() override {
    nf::edoc::SetServicosIntegracoes(integracoesAntes);
    nf::soap::SoapTransportSettings().caFile = caAntes;
    peer.reset();
    NFeTest::TearDown();
  }
  // Brings the manager to the state of a user who has picked document 10: the query is closed to
  // take the new parameter and then reopened, and the same id goes into selection list 1.
  TF_eDoc& Gerenciador() {
    TF_eDoc& f = CriaGerenciador();
    f.Q_NFe.Close();
    f.Q_NFe.ParamByName("id_nota_fiscal").SetAsInteger(10);
    f.Q_NFe.Open();
    // The list outlives a single call, so it is emptied first; otherwise an earlier selection
    // could be sent along with document 10.
    nf::LimpaClausulaIn(1);
    nf::InsereClausulaIn(1, core::Variant(10));
    return f;
  }
  // Adds the colour to the text, so one comparison covers both: a green "Viagem importada" becomes
  // "Viagem importada|verde". Lines in other colours get no suffix.
  static std::vector<std::string> Log(TF_eDoc& f) {
    std::vector<std::string> out;
    for (const auto& l : f.RichProgresso->Lines())
      out.push_back(l.Text + (l.Color == ui::clRed ? "|vermelho" : l.Color == ui::clGreen ? "|verde" : ""));
    return out;
  }
  std::string Status() {
    return fx->Scalar("SELECT STATUS_MONITORAMENTO FROM KORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 77").AsString();
  }

  // Held by pointer because it needs the registered namespace, which is known only during SetUp.
  std::unique_ptr<peers::MonitoramentoSoapServer> peer;
  std::string caAntes;
};

// The whole life of a trip: sent, stored with the service's protocol, then cancelled once its only
// invoice has been cancelled. Log lines, colours and the load list's row are checked after each
// step.
TEST_F(MonitoramentoSoapRoad, TheManagerSendsTheTripAndCancelsItWhenNoInvoiceIsLeft) {
  // The 123 of the reply appears twice afterwards, at the start of the manager's last line and as
  // the protocol stored on the load list.
  peer->Reply("ImportarViagem", {MonitoramentoSoapReply::Retorno, 123, "Viagem importada", "77"});
  TF_eDoc& f = Gerenciador();
  f.enviarXMLViagem();
  EXPECT_EQ(Log(f), (std::vector<std::string>{" ", "Iniciando o envio do XML da Viagem... Romaneio: 77",
                                              "Envio do XML Concluído!|verde", "123 - Viagem importada|verde"}));
  EXPECT_EQ(Status(), "A");
  EXPECT_EQ(fx->Scalar("SELECT PROTOCOLO_ENVIO_MONI FROM KORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 77")
                .AsInteger(),
            123);

  // The load list's only invoice cancelled: the trip goes too.
  fx->Exec("UPDATE KORVA_MAT.NOTA_SAIDA SET SITUACAO = 'C' WHERE SEQUENCIAL_NOTA_SAIDA = 510");
  peer->Reply("CancelarViagem", {MonitoramentoSoapReply::Retorno, 123, "Viagem cancelada", "77"});
  // Drops the lines of the send so that the next comparison holds those of the cancellation alone.
  f.RichProgresso->Clear();
  f.cancelarXMLViagem();
  EXPECT_EQ(Log(f), (std::vector<std::string>{"", "Iniciando o cancelamento da Integração da Viagem...",
                                              "Integração Viagem Cancelada! 123 - Viagem cancelada|verde",
                                              "123 - Viagem cancelada|verde"}));
  EXPECT_EQ(Status(), "C");
  // Guards the index below: request 0 is the import, request 1 the cancellation.
  ASSERT_EQ(peer->Requests().size(), 2u);
  // The code set in PARAMETROS must travel as the full content of an element, which is why the
  // angle brackets are part of the search.
  EXPECT_NE(peer->Requests()[1].Envelope.find(">ANOM<"), std::string::npos);
  for (const auto& l : f.RichProgresso->Lines()) EXPECT_EQ(l.Text.find("segredo-da-viagem"), std::string::npos);
}

// The fault's text ends up inside the manager's error line, and the load list keeps its 'P'
// because no protocol was received.
TEST_F(MonitoramentoSoapRoad, AFaultIsTheManagersRedLineAndTheLoadListStaysPending) {
  peer->Reply("ImportarViagem", {MonitoramentoSoapReply::Fault, 0, "Serviço indisponível", ""});
  TF_eDoc& f = Gerenciador();
  f.enviarXMLViagem();
  // Exactly three lines means that nothing follows the error, and it makes index 2 valid.
  ASSERT_EQ(f.RichProgresso->Lines().size(), 3u);
  EXPECT_EQ(Log(f)[2], "Erro: Falha no envio do XML. Erro: Serviço indisponível|vermelho");
  EXPECT_EQ(Status(), "P");
}

}  // namespace
