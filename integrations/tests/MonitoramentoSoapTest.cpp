// The trip send to the monitoring SOAP service against the embedded
// database (every schema file) and the local SOAP peer on 127.0.0.1 over
// verified HTTPS: the trip built from the load list, the envelope on the
// wire, the XML copies, the row updates and the failures.
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "integrations/IntegracaoMonitoramento.h"
#include "integrations/WSIntegracaoRavex.h"
#include "peers/MonitoramentoSoapServer.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/ui/Controls.h"
#include "testkit/DbFixture.h"
#include "tms/soap/HttpTransport.h"
#include "tms/soap/SoapClient.h"

namespace {

namespace ravex = nf::integracoes::ravex;
using nf::integracoes::CancelarViagemMonitoramento;
using nf::integracoes::EnviarViagemMonitoramento;
using nf::integracoes::GravaXMLEnvioViagem;
using nf::integracoes::MontaViagem;
using nf::integracoes::TServico;
using peers::MonitoramentoSoapReply;

// Every copy and message is searched for this text. None of its characters needs escaping in XML,
// so a plain substring search would find it in an envelope too.
constexpr const char* kSenha = "S3nh@Ravex!";
constexpr const char* kNamespace = "http://ravex.teste/sivirafull";
// The same key also appears as the text "500" in the expected Identificador and in the argument
// Cancela passes, so those must change with it.
constexpr double kRomaneio = 500;

// Carries no time zone. The expectations show the same clock time with a Z after it, so 09:00 here
// is 09:00Z in the trip.
core::Variant Data(int y, int m, int d, int h = 0, int n = 0) {
  return core::Variant::FromDate(core::EncodeDate(y, m, d) + core::EncodeTime(h, n, 0, 0));
}

// Binary mode keeps every byte, line ends included, for the golden comparison. A file that cannot
// be opened gives an empty string, not an exception, so the mismatch shows up in the EXPECT that
// follows.
std::string LeArquivo(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The machine's time zone for one test (restored after it).
class FusoHorario {
public:
  explicit FusoHorario(const char* tz) {
    // The value is copied because the pointer from getenv may stop being valid once setenv changes
    // the variable. The comma expression keeps both assignments under the if.
    if (const char* v = getenv("TZ")) antes_ = v, tinha_ = true;
    setenv("TZ", tz, 1);
    // The C library reads TZ again only when told to, so the change has to be followed by tzset
    // here and again on restore.
    tzset();
  }
  ~FusoHorario() {
    if (tinha_)
      setenv("TZ", antes_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

private:
  std::string antes_;
  // Tells a TZ that was set but empty from one that was not set at all: the first is put back as
  // empty, the second is removed.
  bool tinha_ = false;
};

// Each test gets its own SOAP peer and its own seeded database. The service registry and the
// transport settings are shared by the whole process, so the fixture reads the namespace back from
// the former and restores the latter.
class MonitoramentoSoapTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The namespace is read at the first registration of the process.
    setenv("NF_RAVEX_NAMESPACE", kNamespace, 1);
    // Runs again for every test in the process. The namespace is then taken from the registry and
    // not from kNamespace, so peer and client agree on whatever the first registration fixed.
    ravex::RegistraSiviraFullWebService();
    ns = nf::soap::InvRegistry().Get("SiviraFullWebServiceSoap").ns;
    peer = std::make_unique<peers::MonitoramentoSoapServer>(ns);
    // Saved before the peer's authority replaces it. TearDown puts it back, and the untrusted-peer
    // test uses it to drop the trust in the middle of a test.
    caAntes = nf::soap::SoapTransportSettings().caFile;
    nf::soap::SoapTransportSettings().caFile = peer->CaFile();
    testkit::DbFixtureOptions o;
    o.loadAllSchemas = true;
    // The peer must already exist here, because Semeia writes its URL into the parameters row.
    fx = std::make_unique<testkit::DbFixture>(o);
    Semeia();
  }
  // The CA file is a process-wide setting, so leaving the peer's one in place would carry over
  // into later tests.
  void TearDown() override {
    fx.reset();
    peer.reset();
    nf::soap::SoapTransportSettings().caFile = caAntes;
  }

  // Fills an empty database with one complete load list. It needs both fx and peer, and has to be
  // called again whenever a test replaces fx.
  void Semeia() {
    // This row switches the integration on: the flag at 1, layout "R", and a URL, user and
    // password that are not blank. FRIO and -18 come back in the trip, and ANOM1 in the
    // cancellation envelope.
    fx->Seed("KORVA_VEN.PARAMETROS", {{{"CODIGO_EMPRESA", 1},
                                       {"UTILIZA_MONITORAMENTO_VIAGEM", 1},
                                       {"LAYOUT_INTEGRACAO", "R"},
                                       {"WEB_SERVICE_URL", peer->Url()},
                                       {"WEB_SERVICE_USUARIO", "ravex"},
                                       {"WEB_SERVICE_SENHA", kSenha},
                                       {"CODIGO_CANCELAMENTO", "ANOM1"},
                                       {"TIPO_MONITORAMENTO", "FRIO"},
                                       {"TEMPERATURA_MINIMA", -18},
                                       {"TEMPERATURA_MAXIMA", -12}}});
    // The origin code is reached in steps: company 1 has CEP 88000000, that CEP has city 10, and
    // city 10 has the IBGE code 4205407 expected in CodigoOrigem.
    fx->Seed("KORVA_FIS.EMPRESA", {{{"CODIGO_EMPRESA", 1}, {"CGC", "12345678000190"}, {"CEP", "88000000"}}});
    fx->Seed("KORVA_FIN.CEP", {{{"CEP", "88000000"}, {"CODIGO_CIDADE", 10}}});
    fx->Seed("KORVA_FIN.CIDADE", {{{"CODIGO_CIDADE", 10}, {"NOME", "Florianópolis"},
                                   {"CODIGO_MUNICIPIO_IBGE", 4205407}}});
    fx->Seed("KORVA_FIN.REGIAO_VENDA", {{{"CODIGO_REGIAO_VENDA", 3}, {"DESCRICAO", "Litoral"}}});
    fx->Seed("KORVA_VEN.ENTIDADE", {{{"ID_ENTIDADE", 5}, {"NOME", "João"}}});
    // The employee's name differs from the one in ENTIDADE on purpose of the check: the trip must
    // show "João Motorista", not "João". No phone is seeded, which gives the empty FoneMotorista.
    fx->Seed("KORVA_RH.FUNCIONARIO", {{{"CODIGO_FUNCIONARIO", 77}, {"USERNAME", "MOTORISTA"}, {"NOME", "João Motorista"}, {"ID_ENTIDADE", 5}}});
    // The trip's weight is expected from this weighing, 15000.5, and not from the invoices, whose
    // gross weights add up to 600 + 400 + 1 = 1001.
    fx->Seed("KORVA_PEC.PESAGEM", {{{"ID_PESAGEM", 1}, {"PESO_BRUTO", 15000.5}}});
    Romaneio(kRomaneio);
    // Customer 40 has its own address and coordinates, while customer 41 has none, so the address
    // in the second delivery can come only from place 700.
    fx->Seed("KORVA_FIN.CLIENTE", {{{"CODIGO_CLIENTE", 40},
                                    {"RAZAO_SOCIAL", "Mercado Um Ltda"},
                                    {"CGC", "11222333000144"},
                                    {"ENDERECO", "Rua A"},
                                    {"NUMERO", "10"},
                                    {"BAIRRO", "Centro"},
                                    {"CIDADE", "Palhoça"},
                                    {"REFE_LATITUDE", "-27.5"},
                                    {"REFE_LONGITUDE", "-48.61"}},
                                   {{"CODIGO_CLIENTE", 41}, {"RAZAO_SOCIAL", "Mercado Dois"}, {"CGC", "99"}}});
    // LONGITUDE is left out, which is the null the trip must show as 0.
    fx->Seed("KORVA_FIN.LOCAL_ENTREGA", {{{"SEQUENCIAL_LOCAL_ENTREGA", 700},
                                          {"CODIGO_CLIENTE", 41},
                                          {"ENDERECO", "Av. B"},
                                          {"NUMERO", "200"},
                                          {"BAIRRO", "Kobrasol"},
                                          {"CIDADE", "São José"},
                                          {"LATITUDE", "-27.6"}}});
    fx->Seed("KORVA_FIN.REPRESENTANTE", {{{"CODIGO_REPRESENTANTE", 8},
                                          {"RAZAO_SOCIAL", "Vendas Sul"},
                                          {"EMAIL", "v@sul.br"},
                                          {"TELEFONE", "4833330000"}}});
    // Two orders of customer 40 without a delivery place (one delivery),
    // one of customer 41 at its place 700.
    Pedido(900, kRomaneio, 40, 0, 2, Data(2026, 1, 5, 10, 0));
    // The loading order runs against the order numbers: 901 loads first and 900 second, so invoice
    // 1002 must come before 1001. Its date is also the later of the two and becomes the end
    // estimate.
    Pedido(901, kRomaneio, 40, 0, 1, Data(2026, 1, 6, 9, 0));
    // With no delivery date, the estimate has to fall back on the exit date of invoice 1003, 4
    // January at 08:00.
    Pedido(902, kRomaneio, 41, 700, 3, core::Variant());
    // The amounts exercise the rounding to one decimal: 1000.50 + 234.06 = 1234.56 gives 1234.6
    // for customer 40, 0.04 alone gives 0.0, and the whole trip, 1234.60, gives 1234.6.
    Nota(1, 900, 1001, 1000.50, 600);
    Nota(2, 901, 1002, 234.06, 400);
    Nota(3, 902, 1003, 0.04, 1, Data(2026, 1, 4, 8, 0));
    fx->Seed("KORVA_MAT.UNIDADE_MEDIDA", {{{"CODIGO_UNIDADE_MEDIDA", 1}, {"DESCRICAO", "Quilograma"}}});
    fx->Seed("KORVA_VEN.PRODUTO", {{{"SEQUENCIAL_PRODUTO", 300},
                                    {"CODIGO_PRODUTO", 3001},
                                    {"DESCRICAO", "Picanha"},
                                    {"CODIGO_UNIDADE_MEDIDA", 1}}});
    // A weight of 10.25 shows that item values keep their decimals, unlike the totals of the
    // deliveries and the trip.
    fx->Seed("KORVA_VEN.ITEM_SAIDA_PRODUTO", {{{"ID_ITEM_SAIDA_PRODUTO", 1},
                                               {"SEQUENCIAL_NOTA_SAIDA", 1},
                                               {"SEQUENCIAL_PRODUTO", 300},
                                               {"QUANTIDADE", 2},
                                               {"PESO", 10.25},
                                               {"VALOR_UNITARIO", 5.5}}});
  }

  // The columns in extra are appended to a base row that is pending ("P"). The transhipment test
  // uses them for the master key and the flags.
  void Romaneio(double seq, const std::vector<std::pair<std::string, core::Variant>>& extra = {}) {
    testkit::Row r{{"SEQUENCIAL_ROMANEIO", seq},       {"CODIGO_EMPRESA", 1},        {"CODIGO_REGIAO_VENDA", 3},
                   {"CODIGO_MOTORISTA", 77},           {"PLACA_VEICULO", "ABC1D23"}, {"ID_TRANSPORTADORA", 9},
                   {"ID_PESAGEM", 1},                  {"STATUS_MONITORAMENTO", "P"}};
    r.insert(r.end(), extra.begin(), extra.end());
    fx->Seed("KORVA_VEN.ROMANEIO", {r});
  }
  // A local of 0 means no delivery place: the column is left out of the row instead of being
  // stored as 0.
  void Pedido(int seq, double romaneio, int cliente, int local, int ordem, core::Variant entrega) {
    testkit::Row r{{"SEQUENCIAL_PEDIDO", seq},       {"CODIGO_EMPRESA", 1},         {"CODIGO_CLIENTE", cliente},
                   {"SEQUENCIAL_ROMANEIO", romaneio}, {"ORDEM_CARREGAMENTO", ordem}, {"DATA_ENTREGA", entrega},
                   {"CODIGO_REPRESENTANTE", 8}};
    if (local) r.push_back({"SEQUENCIAL_LOCAL_ENTREGA", local});
    fx->Seed("KORVA_VEN.PEDIDO", {r});
  }
  // The default exit date, 3 January, is earlier than every other seeded date. The trip is
  // expected to start on the 4th, so an exit date wrongly preferred over an order's delivery date
  // would show.
  void Nota(int seq, int pedido, int numero, double valor, double peso, core::Variant saida = Data(2026, 1, 3)) {
    fx->Seed("KORVA_MAT.NOTA_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", seq},
                                       {"CODIGO_EMPRESA", 1},
                                       {"SEQUENCIAL_PEDIDO", pedido},
                                       {"NOTA_SAIDA", numero},
                                       {"SERIE", 1},
                                       {"SITUACAO", "I"},
                                       {"VALOR_TOTAL", valor},
                                       {"PESO_BRUTO", peso},
                                       {"PESO_LIQUIDO", peso - 1},
                                       {"DATA_SAIDA", saida},
                                       {"OBSERVACOES_CORPO", "Corpo"},
                                       {"OBSERVACOES_ADICIONAIS", "Adicional"}}});
  }

  // The column name is joined into the SQL text because a bind parameter can carry only a value.
  // Pass column names or expressions written in the test.
  core::Variant Coluna(const std::string& coluna, double romaneio = kRomaneio) {
    return fx->Scalar("SELECT " + coluna + " FROM KORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :R",
                      {{"R", romaneio}});
  }

  struct Envio {
    std::string envelope, retorno, mensagem;
    // Starts at a value no test expects, so a call that returned without setting the code would be
    // noticed.
    int codigo = 99;
  };
  Envio Envia(double romaneio = kRomaneio, bool gravar = true) {
    Envio e;
    EnviarViagemMonitoramento(e.envelope, e.retorno, e.codigo, 1, romaneio, gravar, e.mensagem);
    // Checked after every send, failed ones included: whatever the send does to write decimals
    // with a point, the module's separator must be a comma when it returns.
    EXPECT_EQ(core::ModuleFormatSettings().DecimalSeparator, ',');
    return e;
  }
  // The call gives back no envelope, so that member stays empty here. Tests that need the
  // cancellation request read it from the peer.
  Envio Cancela(int id = 123) {
    Envio e;
    CancelarViagemMonitoramento(id, "500", "", 1, e.retorno, e.codigo, true, e.mensagem);
    return e;
  }
  void Responde(const char* op, MonitoramentoSoapReply r) { peer->Reply(op, std::move(r)); }

  std::string ns;
  std::string caAntes;
  std::unique_ptr<peers::MonitoramentoSoapServer> peer;
  std::unique_ptr<testkit::DbFixture> fx;
};

// The reply's Id serves twice: 123 is the returned code and also the protocol stored in the row,
// whose status moves from "P" to "A".
TEST_F(MonitoramentoSoapTest, AnAcceptedTripIsStoredWithItsProtocol) {
  Responde("ImportarViagem", {MonitoramentoSoapReply::Retorno, 123, "Viagem importada", "500"});
  Envio e = Envia();
  EXPECT_EQ(e.codigo, 123);
  EXPECT_EQ(e.mensagem, "123 - Viagem importada");
  EXPECT_EQ(Coluna("STATUS_MONITORAMENTO").AsString(), "A");
  EXPECT_EQ(Coluna("PROTOCOLO_ENVIO_MONI").AsInteger(), 123);
  EXPECT_FALSE(Coluna("DATA_ENVIO_MONITORAMENTO").IsNull());
  EXPECT_EQ(Coluna("USUARIO_ENVIO_MONITORAMENTO").AsString(), "KORVA");
  // The row must hold the very texts handed to the caller, not a second rendering of them.
  EXPECT_EQ(Coluna("XML_ENVIO_MONITORAMENTO").AsString(), e.envelope);
  EXPECT_EQ(Coluna("XML_RETORNO_MONITORAMENTO").AsString(), e.retorno);
  EXPECT_NE(e.retorno.find("<Id>123</Id>"), std::string::npos) << e.retorno;

  auto reqs = peer->Requests();
  ASSERT_EQ(reqs.size(), 1u);
  // The double quotes are part of the SOAPAction header value in SOAP 1.1.
  EXPECT_EQ(reqs[0].SoapAction, "\"" + ns + "/ImportarViagem\"");
  EXPECT_EQ(reqs[0].Operation, "ImportarViagem");
  EXPECT_EQ(reqs[0].Login, "ravex");
  EXPECT_EQ(reqs[0].Senha, kSenha);  // the wire carries it, nothing else does
  for (const std::string& copia : {e.envelope, e.retorno, e.mensagem})
    EXPECT_EQ(copia.find(kSenha), std::string::npos) << copia;
}

TEST_F(MonitoramentoSoapTest, ARefusedTripIsPendingWithNoDateUserOrProtocol) {
  // The protocol and user are filled in first, so the null checks below prove that a refusal
  // clears them and not merely that they were never set.
  fx->Exec("UPDATE KORVA_VEN.ROMANEIO SET PROTOCOLO_ENVIO_MONI = 55, USUARIO_ENVIO_MONITORAMENTO = 'X'");
  Responde("ImportarViagem", {MonitoramentoSoapReply::Retorno, 0, "Placa não cadastrada", ""});
  Envio e = Envia();
  EXPECT_EQ(e.codigo, 0);
  EXPECT_EQ(e.mensagem, "0 - Placa não cadastrada");
  EXPECT_EQ(Coluna("STATUS_MONITORAMENTO").AsString(), "P");
  EXPECT_TRUE(Coluna("PROTOCOLO_ENVIO_MONI").IsNull());
  EXPECT_TRUE(Coluna("USUARIO_ENVIO_MONITORAMENTO").IsNull());
  EXPECT_TRUE(Coluna("DATA_ENVIO_MONITORAMENTO").IsNull());
  // A refusal is still an answer, so its XML is kept. A fault or an HTTP error stores nothing.
  EXPECT_FALSE(Coluna("XML_RETORNO_MONITORAMENTO").IsNull());
}

TEST_F(MonitoramentoSoapTest, AFaultOrAnHttpErrorLeavesTheRowUntouched) {
  // The fault text repeats the password on purpose: the message must keep the text around it and
  // show asterisks in its place.
  struct Caso {
    MonitoramentoSoapReply reply;
    const char* trecho;
  } casos[] = {
      {{MonitoramentoSoapReply::Fault, 0, std::string("Login inválido para ") + kSenha, ""}, "Login inválido para ********"},
      {{MonitoramentoSoapReply::HttpError, 0, "<html>Internal error</html>", "", 500}, "HTTP error 500"},
  };
  // Both cases use the same row, so the second one also relies on the first having left it as it
  // was.
  for (const Caso& c : casos) {
    Responde("ImportarViagem", c.reply);
    Envio e = Envia();
    // -1 marks a call that failed, as distinct from 0, with which the service refuses a trip.
    EXPECT_EQ(e.codigo, -1);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(e.mensagem.rfind("Falha no envio do XML. Erro: ", 0), 0u) << e.mensagem;
    EXPECT_NE(e.mensagem.find(c.trecho), std::string::npos) << e.mensagem;
    EXPECT_EQ(e.mensagem.find(kSenha), std::string::npos);
    EXPECT_EQ(Coluna("STATUS_MONITORAMENTO").AsString(), "P");
    EXPECT_TRUE(Coluna("XML_ENVIO_MONITORAMENTO").IsNull());
    EXPECT_TRUE(e.retorno.empty());
  }
}

// The peer's certificate comes from an authority nobody trusts here: the
// call fails and nothing goes out.
TEST_F(MonitoramentoSoapTest, AnUntrustedHttpsPeerIsRefused) {
  Responde("ImportarViagem", {MonitoramentoSoapReply::Retorno, 123, "Viagem importada", ""});
  // Takes the peer's authority away again while the peer keeps running with an accepting reply
  // ready, so only the certificate check can make the call fail.
  nf::soap::SoapTransportSettings().caFile = caAntes;
  Envio e = Envia();
  EXPECT_EQ(e.codigo, -1);
  EXPECT_EQ(e.mensagem.rfind("Falha no envio do XML. Erro: ", 0), 0u) << e.mensagem;
  // The TLS handshake fails before any HTTP is written, so the login and password never reach the
  // peer.
  EXPECT_TRUE(peer->Requests().empty());
  EXPECT_EQ(Coluna("STATUS_MONITORAMENTO").AsString(), "P");
}

TEST_F(MonitoramentoSoapTest, MissingParametersOrAnotherLayoutSendNothing) {
  // The three blank settings each have their own message. Another layout or the switched-off flag
  // ends the call with an empty message, though the code is still -1.
  struct Caso {
    const char* coluna;
    core::Variant valor;
    const char* mensagem;
  } casos[] = {
      {"WEB_SERVICE_URL", "", "URL do webservice não está parametrizado!"},
      {"WEB_SERVICE_USUARIO", "", "O Usuário do webservice não está parametrizado!"},
      {"WEB_SERVICE_SENHA", "", "A Senha do webservice não está parametrizado!"},
      {"LAYOUT_INTEGRACAO", "T", ""},
      {"UTILIZA_MONITORAMENTO_VIAGEM", 0, ""},
  };
  for (const Caso& c : casos) {
    // Puts every setting back to a valid value, so each round tests exactly one bad column and not
    // those of earlier rounds as well.
    fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET WEB_SERVICE_URL = :U, WEB_SERVICE_USUARIO = 'ravex', "
             "WEB_SERVICE_SENHA = :S, LAYOUT_INTEGRACAO = 'R', UTILIZA_MONITORAMENTO_VIAGEM = 1",
             {{"U", peer->Url()}, {"S", kSenha}});
    fx->Exec(std::string("UPDATE KORVA_VEN.PARAMETROS SET ") + c.coluna + " = :V", {{"V", c.valor}});
    Envio e = Envia();
    EXPECT_EQ(e.codigo, -1) << c.coluna;
    EXPECT_EQ(e.mensagem, c.mensagem);
    EXPECT_TRUE(e.envelope.empty());
    // The cancellation must stop at the same settings, with the same messages.
    Envio k = Cancela();
    EXPECT_EQ(k.codigo, -1);
    EXPECT_EQ(k.mensagem, c.mensagem);
  }
  // Checked once after the loop, it covers all ten calls: five cases, each with a send and a
  // cancellation.
  EXPECT_TRUE(peer->Requests().empty());
  EXPECT_EQ(Coluna("STATUS_MONITORAMENTO").AsString(), "P");
}

// The trip as the load list gives it: one "C" delivery for customer 40's two
// orders, one for the place of customer 41, totals with one decimal.
TEST_F(MonitoramentoSoapTest, TheTripGathersDeliveriesInvoicesAndItems) {
  ravex::Viagem v;
  // Builds the trip straight from the database, without the service, so its values can be checked
  // member by member.
  MontaViagem(v, kRomaneio);
  EXPECT_EQ(v.Identificador(), "500");
  EXPECT_EQ(v.CNPJUnidade(), "12345678000190");
  EXPECT_EQ(v.CodigoOrigem(), "4205407");
  EXPECT_EQ(v.Destino(), "Litoral");
  EXPECT_EQ(v.Motorista(), "João Motorista");
  // Specified although blank: a member set to empty text is written to the envelope, one never set
  // is left out.
  EXPECT_TRUE(v.FoneMotorista_Specified());
  EXPECT_EQ(v.FoneMotorista(), "");
  EXPECT_EQ(v.TemperaturaMinima(), -18);
  EXPECT_EQ(v.Tipo(), "FRIO");
  ASSERT_TRUE(v.Peso());
  EXPECT_EQ(v.Peso()->NativeToXS(), "15000.5");
  EXPECT_EQ(v.Valor()->NativeToXS(), "1234.6");
  EXPECT_FALSE(v.NumeroOrdemCarregamento_Specified());
  ASSERT_EQ(v.Entregas().size(), 2u);
  const ravex::Entrega& c40 = *v.Entregas()[0];  // SEQUENCIA 2 (the greatest of 900 and 901)
  const ravex::Entrega& l700 = *v.Entregas()[1];
  EXPECT_EQ(c40.Sequencia(), 2);
  EXPECT_EQ(c40.Codigo(), "11222333000144");
  EXPECT_EQ(c40.Endereco(), "Rua A 10");
  EXPECT_EQ(c40.Latitude()->NativeToXS(), "-27.5");
  EXPECT_EQ(c40.Valor()->NativeToXS(), "1234.6");
  EXPECT_EQ(c40.Peso()->NativeToXS(), "1000.0");
  // The later date of the delivery's two orders, 5 January 10:00 and 6 January 09:00.
  EXPECT_EQ(c40.EstimativaFim()->NativeToXS(), "2026-01-06T09:00:00Z");
  ASSERT_EQ(c40.NotasFiscais().size(), 2u);
  EXPECT_EQ(c40.NotasFiscais()[0]->Numero(), "1002");  // loading order 1 first
  EXPECT_EQ(c40.NotasFiscais()[1]->Numero(), "1001");
  EXPECT_EQ(c40.NotasFiscais()[1]->NomeVendedor(), "Vendas Sul");
  EXPECT_EQ(c40.NotasFiscais()[1]->Observacoes(), "Corpo Adicional");
  EXPECT_EQ(l700.Sequencia(), 3);
  EXPECT_EQ(l700.Codigo(), "700");
  EXPECT_EQ(l700.Cidade(), "São José");
  EXPECT_EQ(l700.Longitude()->NativeToXS(), "0");  // null as 0
  // The value 0.04 rounded to one decimal; the zero after the point stays in the text.
  EXPECT_EQ(l700.Valor()->NativeToXS(), "0.0");
  EXPECT_EQ(l700.EstimativaInicio()->NativeToXS(), "2026-01-04T08:00:00Z");  // the invoice's exit
  // The trip spans its deliveries: the earliest start, from place 700, and the latest end, from
  // customer 40.
  EXPECT_EQ(v.EstimativaInicio()->NativeToXS(), "2026-01-04T08:00:00Z");
  EXPECT_EQ(v.EstimativaFim()->NativeToXS(), "2026-01-06T09:00:00Z");
  const ravex::NotaFiscal& n1001 = *c40.NotasFiscais()[1];
  ASSERT_EQ(n1001.Itens().size(), 1u);
  const ravex::Item& item = *n1001.Itens()[0];
  EXPECT_EQ(item.Sequencia(), 1);
  EXPECT_EQ(item.Codigo(), "3001");
  EXPECT_EQ(item.Unidade(), "Quilograma");
  EXPECT_EQ(item.PesoUnitario()->NativeToXS(), "10.25");
  EXPECT_EQ(item.ValorUnitario()->NativeToXS(), "5.5");
  // No batch is seeded, and the member holds a single space, not an empty text.
  EXPECT_EQ(item.Lote(), " ");
}

TEST_F(MonitoramentoSoapTest, TheEnvelopeCarriesTheTotalsAndLeavesUnsetMembersOut) {
  Responde("ImportarViagem", {MonitoramentoSoapReply::Retorno, 7, "ok", ""});
  Envia();
  ASSERT_EQ(peer->Requests().size(), 1u);
  const std::string wire = peer->Requests()[0].Envelope;
  // The angle brackets tie the match to the whole text of an element, so 1234.60 or 11234.6 would
  // not pass.
  EXPECT_NE(wire.find(">1234.6<"), std::string::npos) << wire;
  EXPECT_NE(wire.find(">0.0<"), std::string::npos);
  EXPECT_NE(wire.find(">2026-01-06T09:00:00Z<"), std::string::npos);  // UTC, unshifted
  // The bare names are searched, which would also catch an element sent empty or marked nil.
  for (const char* ausente : {"NumeroOrdemCarregamento", "TipoCliente", "IdVendedor", "NumeroOrdem"})
    EXPECT_EQ(wire.find(ausente), std::string::npos) << ausente;

  // One optional member set to an empty text travels; the others do not.
  ravex::Viagem v;
  v.SetPlaca("");
  // Only the request text is built from this object. No call is made, so nothing has to listen at
  // the endpoint.
  nf::soap::THTTPRIO rio(ravex::SiviraFullWebServiceSoapDecl(), "http://127.0.0.1:1/");
  std::string req = rio.BuildRequest("ImportarViagem", {nf::soap::In(std::string("u")), nf::soap::In(std::string("s")),
                                                        nf::soap::InObject(&v)});
  EXPECT_NE(req.find("Placa"), std::string::npos) << req;
  EXPECT_EQ(req.find("Motorista"), std::string::npos);
  EXPECT_EQ(req.find("Entregas"), std::string::npos);
}

// The copies: an empty Senha, the reply element twice, date-times shown in
// the machine's local time (10:00 UTC as 07:00 three hours behind).
TEST_F(MonitoramentoSoapTest, TheCopiesMatchTheirGoldenFiles) {
  // POSIX counts the offset as what is added to local time to reach UTC, so the 3 puts the zone
  // three hours behind. The name stands in angle brackets because it has a sign and digits.
  FusoHorario fuso("<-03>3");
  ravex::Viagem v;
  v.SetIdentificador("500");
  v.SetEstimativaInicio(std::make_unique<nf::soap::TXSDateTime>("2026-01-05T10:00:00Z"));
  v.SetValor(std::make_unique<nf::soap::TXSDecimal>("1234.60"));
  v.SetPossuiOrdemEspecial(true);
  ravex::ArrayOfEntrega entregas;
  entregas.push_back(std::make_unique<ravex::Entrega>());
  entregas[0]->SetSequencia(2);
  entregas[0]->SetCodigo("C40");
  // The trip owns the deliveries from here on; the local array must not be used after the move.
  v.SetEntregas(std::move(entregas));
  std::string pedido, resposta;
  // The real password goes in, so its absence from the copy shows that the function blanks it. The
  // empty path means that only the text is wanted.
  GravaXMLEnvioViagem(v, "ravex", kSenha, "", TServico::ImportarViagem, false, kNamespace, pedido);
  ravex::Retorno2 r;
  r.SetId(123);
  r.SetMensagem("Viagem importada");
  GravaXMLEnvioViagem(r, "", "", "", TServico::ImportarViagem, true, kNamespace, resposta);
  const std::string pasta = std::string(NF_SOURCE_DIR) + "/integrations/tests/ravex/";
  // Compared byte for byte, so any change in indentation, line ends or element order requires the
  // golden files to be updated too.
  EXPECT_EQ(pedido, LeArquivo(pasta + "XMLEnvioViagem.xml"));
  EXPECT_EQ(resposta, LeArquivo(pasta + "XMLRetornoViagem.xml"));
  EXPECT_EQ(pedido.find(kSenha), std::string::npos);

  // A folder path gets the file of its own name.
  const auto dir = std::filesystem::temp_directory_path() / ("nf-ravex-" + std::to_string(getpid()));
  // The process id in the folder's name keeps test processes running at the same time out of each
  // other's copies.
  std::filesystem::create_directories(dir);
  std::string copia;
  GravaXMLEnvioViagem(v, "ravex", kSenha, dir.string(), TServico::ImportarViagem, false, kNamespace, copia);
  EXPECT_EQ(LeArquivo((dir / "XMLEnvioViagem.xml").string()), pedido);
  std::filesystem::remove_all(dir);
}

TEST_F(MonitoramentoSoapTest, ATranshipmentMasterGathersItsTranshipmentLoadLists) {
  // Of the three load lists, only 601 has both master 600 and the transhipment flag, so only order
  // 911 and its invoice 2011 may appear in the trip.
  Romaneio(600, {{"POSSUI_ROMANEIO_TRANSBORDO", 1}});
  Romaneio(601, {{"SEQUENCIAL_ROMANEIO_MESTRE", 600}, {"TRANSBORDO_CARGA", 1}});
  Romaneio(602, {{"SEQUENCIAL_ROMANEIO_MESTRE", 600}, {"TRANSBORDO_CARGA", 0}});
  Pedido(910, 600, 40, 0, 1, Data(2026, 2, 1, 8, 0));  // the master's own: left out
  Pedido(911, 601, 40, 0, 2, Data(2026, 2, 2, 8, 0));
  Pedido(912, 602, 41, 700, 3, Data(2026, 2, 3, 8, 0));  // not a transhipment load
  Nota(10, 910, 2010, 10, 1);
  Nota(11, 911, 2011, 20, 2);
  Nota(12, 912, 2012, 30, 3);
  ravex::Viagem v;
  MontaViagem(v, 600);
  ASSERT_EQ(v.Entregas().size(), 1u);
  ASSERT_EQ(v.Entregas()[0]->NotasFiscais().size(), 1u);
  EXPECT_EQ(v.Entregas()[0]->NotasFiscais()[0]->Numero(), "2011");
  // Also shows that nothing else was added: with the master's own invoice it would be 30.0, with
  // all three 60.0.
  EXPECT_EQ(v.Valor()->NativeToXS(), "20.0");
}

TEST_F(MonitoramentoSoapTest, ItemSequenceKeepsTheLowByteAndTheTripIsFreedWhole) {
  std::vector<testkit::Row> linhas;
  // These 256 rows join the item already seeded with id 1, so invoice 1001 ends up with 257 items.
  for (int i = 2; i <= 257; ++i)
    linhas.push_back({{"ID_ITEM_SAIDA_PRODUTO", i},
                      {"SEQUENCIAL_NOTA_SAIDA", 1},
                      {"SEQUENCIAL_PRODUTO", 300},
                      {"QUANTIDADE", 1},
                      {"PESO", 1}});
  fx->Seed("KORVA_VEN.ITEM_SAIDA_PRODUTO", linhas);
  auto v = std::make_unique<ravex::Viagem>();
  MontaViagem(*v, kRomaneio);
  // Index 1 is invoice 1001, since 1002 comes first by loading order.
  const auto& itens = v->Entregas()[0]->NotasFiscais()[1]->Itens();
  ASSERT_EQ(itens.size(), 257u);
  // The sequence is the row's position modulo 256: 255 still fits, 256 becomes 0 and 257 becomes
  // 1.
  EXPECT_EQ(itens[254]->Sequencia(), 255);
  EXPECT_EQ(itens[255]->Sequencia(), 0);  // row 256
  EXPECT_EQ(itens[256]->Sequencia(), 1);
  v.reset();  // deliveries, invoices, items and their values: the leak checker watches
}

TEST_F(MonitoramentoSoapTest, ACancellationIsStoredOnlyWhenAccepted) {
  // Puts the row in the state an accepted send leaves, since the cancellation starts from a trip
  // already sent.
  fx->Exec("UPDATE KORVA_VEN.ROMANEIO SET STATUS_MONITORAMENTO = 'A', PROTOCOLO_ENVIO_MONI = 123");
  Responde("CancelarViagem", {MonitoramentoSoapReply::Retorno, 0, "Viagem em andamento", ""});
  Envio recusa = Cancela();
  EXPECT_EQ(recusa.codigo, 0);
  EXPECT_EQ(recusa.mensagem, "0 - Viagem em andamento");
  // A refused cancellation leaves the trip as sent: the status stays "A" and no cancellation date
  // is written.
  EXPECT_EQ(Coluna("STATUS_MONITORAMENTO").AsString(), "A");
  EXPECT_TRUE(Coluna("DATA_CANCELAMENTO_MONI").IsNull());

  Responde("CancelarViagem", {MonitoramentoSoapReply::Retorno, 123, "Viagem cancelada", ""});
  Envio aceito = Cancela();
  EXPECT_EQ(aceito.codigo, 123);
  EXPECT_EQ(aceito.mensagem, "123 - Viagem cancelada");
  EXPECT_NE(aceito.retorno.find("CancelarViagemResponse"), std::string::npos);
  EXPECT_EQ(Coluna("STATUS_MONITORAMENTO").AsString(), "C");
  EXPECT_FALSE(Coluna("DATA_CANCELAMENTO_MONI").IsNull());
  EXPECT_EQ(Coluna("USUARIO_CANCELAMENTO_MONI").AsString(), "KORVA");

  auto reqs = peer->Requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[1].SoapAction, "\"" + ns + "/CancelarViagem\"");
  // The protocol, the trip's identifier and the cancellation code from the parameters must all be
  // in the second request.
  for (const char* trecho : {">123<", ">500<", ">ANOM1<"})
    EXPECT_NE(reqs[1].Envelope.find(trecho), std::string::npos) << trecho;
}

// The service took the trip but the row could not say so: a failure that
// names the trip, never a success.
TEST_F(MonitoramentoSoapTest, AnAcceptedTripWhoseRowCannotBeWrittenIsAFailure) {
  // A session user longer than USUARIO_ENVIO_MONITORAMENTO takes.
  fx.reset();
  testkit::DbFixtureOptions o;
  o.loadAllSchemas = true;
  // The send writes the session user into the row, so 40 characters make that update fail after
  // the service has already answered.
  o.userName = std::string(40, 'U');
  fx = std::make_unique<testkit::DbFixture>(o);
  // The new database is empty and needs the seed again. The peer is the same one, so its URL is
  // still right.
  Semeia();
  Responde("ImportarViagem", {MonitoramentoSoapReply::Retorno, 321, "Viagem importada", ""});
  Envio e = Envia();
  EXPECT_EQ(e.codigo, -1);
  EXPECT_EQ(e.mensagem.rfind("Falha no envio do XML. Erro: ", 0), 0u) << e.mensagem;
  // The Id is in no column after the failed update, so this message is where the caller can still
  // learn which trip the service holds.
  EXPECT_NE(e.mensagem.find("Id 321"), std::string::npos) << e.mensagem;
}

TEST_F(MonitoramentoSoapTest, TheLogLineIsBoldUnlessBlack) {
  ui::TRichEdit log(nullptr);
  nf::integracoes::ExibirLogMonitoramento(log, "Envio do XML Concluído!", ui::clGreen);
  nf::integracoes::ExibirLogMonitoramento(log, "Iniciando", ui::clBlack);
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_TRUE(log.Lines()[0].Bold);
  EXPECT_EQ(log.Lines()[0].Color, ui::clGreen);
  EXPECT_FALSE(log.Lines()[1].Bold);
}

// Works without the fixture, peer or database, so it registers the service itself. Names are
// compared with soap.ns, since the namespace may not come from kNamespace when this test runs
// alone.
TEST(SiviraFullWebService, RegistrationFollowsTheServiceDescription) {
  ravex::RegistraSiviraFullWebService();
  const auto& soap = nf::soap::InvRegistry().Get("SiviraFullWebServiceSoap");
  ASSERT_EQ(soap.methods.size(), 27u);
  // The positions are checked as well as the names, so methods must be registered in a fixed
  // order.
  EXPECT_EQ(soap.methods[6].decl->name, "ImportarViagem");
  EXPECT_EQ(soap.methods[17].decl->name, "CancelarViagem");
  for (const auto& m : soap.methods) {
    EXPECT_EQ(m.decl->params[0].name, "Login");
    EXPECT_EQ(m.decl->params[1].name, "Senha");
  }
  EXPECT_TRUE(soap.IsDocument());
  EXPECT_EQ(soap.Encoding(), "utf-8");
  EXPECT_EQ(soap.SOAPActionOf("CancelarViagem"), soap.ns + "/CancelarViagem");
  // The HTTP bindings carry 11 of the methods, are not document style and have no SOAP action.
  for (const char* http : {"SiviraFullWebServiceHttpGet", "SiviraFullWebServiceHttpPost"}) {
    const auto& e = nf::soap::InvRegistry().Get(http);
    EXPECT_EQ(e.methods.size(), 11u);
    EXPECT_FALSE(e.IsDocument());
    EXPECT_EQ(e.soapAction, "");
    // Comparing addresses works because TypeOf gives one shared descriptor for each type.
    for (const auto& p : e.methods[5].decl->params) EXPECT_EQ(p.type, &nf::soap::TypeOf<std::string>());
  }
  const auto& types = nf::soap::RemClassRegistry();
  // Several C++ classes end in 2 while their XML name does not, and Retorno and Retorno2 share one
  // XML name. That is why the lookup goes by class and not by name.
  struct Nome {
    const nf::soap::ClassInfo& cls;
    const char* xml;
  } nomes[] = {{ravex::Retorno2::kClassInfo, "Retorno"},
               {ravex::Retorno::kClassInfo, "Retorno"},
               {ravex::StatusVeiculo2::kClassInfo, "StatusVeiculo"},
               {ravex::ReturnDataset2::kClassInfo, "ReturnDataset"},
               {ravex::sgrCancelaProgramacaoResult2::kClassInfo, "sgrCancelaProgramacaoResult"},
               {ravex::Viagem::kClassInfo, "Viagem"}};
  for (const Nome& n : nomes) {
    const auto* e = types.FindClass(n.cls);
    // ASSERT ends the test here, before a null entry would be dereferenced.
    ASSERT_NE(e, nullptr) << n.cls.name;
    EXPECT_EQ(e->XmlName(), n.xml);
    EXPECT_EQ(e->ns, soap.ns);
  }
  EXPECT_EQ(types.FindType(nf::soap::TypeOf<ravex::ArrayOfAnomalia2>())->XmlName(), "ArrayOfAnomalia");
  // These arrays have an item element name of their own, which cannot be worked out from the
  // member's name: Coordenadas holds CoordenadaRoteiro, and Table holds Table1.
  EXPECT_EQ(types.ArrayItemName(ravex::RoteiroViagem::kClassInfo, "Coordenadas"), "CoordenadaRoteiro");
  EXPECT_EQ(types.ArrayItemName(ravex::sgrRetornaReservasCliente::kClassInfo, "Table"), "Table1");
  EXPECT_EQ(types.ArrayItemName(ravex::Viagem::kClassInfo, "Entregas"), "");  // the layer's default
  EXPECT_THROW(ravex::GetSiviraFullWebServiceSoap(true), core::ENotAvailable);
}

}  // namespace
