// The PlugBoleto client against a local registration service: its
// settings and headers, the inclusion of receivables with each reply the
// service may give, the observation lines of the boleto document, the
// download and store of each boleto, and the batch print.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "boletos/DeDadosParaJSON.h"
#include "boletos/PlugBoleto.h"
#include "boletos/tests/BoletosFixture.h"
#include "peers/PlugBoletoServer.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/net/Http.h"
#include "platform/office/Files.h"
#include "platform/office/Shell.h"
#include "platform/ui/Controls.h"

using namespace nf::boletos;
using boletostest::Ambiente;
using boletostest::Coluna;
using boletostest::TabelaTeste;
using db::TFieldType;
using testkit::Row;

namespace {

// Given both to the local service and to the client's environment, so that requests pass the
// service's check; the tests also search the logs for it.
const char* const kToken = "0123456789abcdef0123456789abcdef";

// Stands in for the system's command runner: nothing is launched, and each argument list is kept
// so that a test can compare it with office::PrintCommand or office::OpenCommand. Both methods
// report success and write to the same list, so a test sees what was run but not through which of
// the two.
class RecordingRunner : public office::ICommandRunner {
public:
  bool Start(const std::vector<std::string>& argv) override {
    started.push_back(argv);
    return true;
  }
  int Run(const std::vector<std::string>& argv) override {
    started.push_back(argv);
    return 0;
  }
  std::vector<std::vector<std::string>> started;
};

// A fresh folder for one test, removed with the object.
class Pasta {
public:
  Pasta() {
    std::string t = (std::filesystem::temp_directory_path() / "nf-plugboleto-XXXXXX").string();
    // mkdtemp writes the final name over the X's of its argument, so it needs a writable copy with
    // a closing zero byte, not the string's constant text.
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back('\0');
    dir_ = mkdtemp(buf.data());
  }
  ~Pasta() {
    // The error_code overload reports a failed removal through ec instead of throwing, which a
    // destructor must not do.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::string& Dir() const { return dir_; }

private:
  std::string dir_;
};

// The receivables as the manager's slip query hands them over.
std::vector<Coluna> ColunasTitulos() {
  // The order is a contract with Titulo and with the rows written out by hand further down: values
  // are matched to columns by position. A column added here needs a value at the same place in
  // each of them.
  return {{"SEQUENCIAL_TITULO_RECEBER", TFieldType::ftFloat}, {"NUMERO_TITULO_BANCO"},
          {"SEQ_CONTA_CORRENTE_DEFAULT", TFieldType::ftFloat}, {"VALOR", TFieldType::ftFloat},
          {"NOME_CLIENTE"},
          {"DESCONTO_ABATIMENTO", TFieldType::ftFloat}, {"VALOR_MULTA", TFieldType::ftFloat},
          {"DIAS_PROTESTO", TFieldType::ftFloat}, {"TIPO_IMPRESSAO_PLUGBOLETO", TFieldType::ftInteger},
          {"ID_INTEGRACAO_PLUGBOLETO"}};
}

// Builds one row in the order of ColunasTitulos. The fixed values are account 12, no abatement, a
// fine of 15.5, no protest days and print type 1. Account 12 is the one SetUp gives remittance
// type PM, and a null id stands for a receivable not yet included at the service.
std::vector<core::Variant> Titulo(int seq, const std::string& nosso, double valor,
                                  core::Variant id = core::Variant::Null()) {
  return {seq, nosso, 12, valor, "Açougue São João", 0.0, 15.5, 0.0, 1, id};
}

// Runs the PlugBoleto client against a service inside the test process. Environment variables lead
// the client to it, waits are recorded instead of slept, and print or open commands end in the
// recording runner. Tests set up replies or boletos at the service, call one client function with
// in-memory tables, then check four places: the requests received, the database, the dialogs and
// the log control.
class PlugBoleto : public boletostest::BoletosTest {
protected:
  std::vector<std::string> Schemas() const override {
    return {"KORVA",     "KORVA_FIS",          "KORVA_FIN",          "KORVA_FRO",         "KORVA_MAT",
            "KORVA_NFE", "KORVA_NFE_SITUACAO", "KORVA_PCP",          "KORVA_PDV",         "KORVA_PEC",
            "KORVA_RH",  "KORVA_VEN",          "KORVA_VEN_ENTIDADE", "KORVA_VEN_PEDIDOS", "KORVA_VEN_ROMANEIO",
            "KORVA_VEN_SAIDAS", "KORVA_VEN_TRANSFERENCIA", "KORVA_VEN_TRANSFERENCIA_CANCELAMENTO",
            "KORVA_VEN_VIAS", "KORVA_VEN_VENDA_POS_EMISSAO", "KORVA_VEN_VENDA_BOLETOS"};
  }

  void SetUp() override {
    boletostest::BoletosTest::SetUp();
    // Started before its address is read, since the two URL settings below are made from
    // BaseUrl().
    servico.Start();
    url_ = std::make_unique<Ambiente>("NF_PLUGBOLETO_URL", servico.BaseUrl());
    urlImpressao_ = std::make_unique<Ambiente>("NF_PLUGBOLETO_URL_IMPRESSAO", servico.BaseUrl() + "/");
    // The hook notes the milliseconds asked for and returns at once, so tests can check the waits
    // without spending them. It captures this, so it must be removed before the fixture goes.
    SetEsperaPlugBoleto([this](int ms) { esperas.push_back(ms); });
    office::SetTempBase(temporaria.Dir());
    office::SetCommandRunner(runner);
    // The account's remittance type is what a successful inclusion writes next to the id, hence
    // the "/PM" in the expectations.
    fx->Exec("UPDATE KORVA_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'PM' WHERE SEQUENCIAL_CONTA_CORRENTE = 12");
    // Adds the second and third receivables; 501, which the tests also use, is not seeded here.
    fx->Seed("KORVA_FIN.TITULO_RECEBER", {Row{{"SEQUENCIAL_TITULO_RECEBER", 502}, {"CODIGO_EMPRESA", 1}},
                                          Row{{"SEQUENCIAL_TITULO_RECEBER", 503}, {"CODIGO_EMPRESA", 1}}});
    fx->ClearLog();
  }
  // Takes out the wait hook, the runner and the temporary folder before the base class tears down,
  // because all three are set outside the fixture and refer to its members.
  void TearDown() override {
    SetEsperaPlugBoleto(nullptr);
    office::SetCommandRunner(nullptr);
    office::SetTempBase("");
    servico.Stop();
    boletostest::BoletosTest::TearDown();
  }

  static std::unique_ptr<TabelaTeste> Titulos(std::vector<std::vector<core::Variant>> linhas) {
    return std::make_unique<TabelaTeste>(ColunasTitulos(), std::move(linhas));
  }
  // A table of one row and one column. An absent observation is thus a row with an empty text, not
  // a table without rows.
  static std::unique_ptr<TabelaTeste> Observacao(core::Variant texto) {
    return std::make_unique<TabelaTeste>(std::vector<Coluna>{{"OBSERVACAO_BOLETO"}},
                                         std::vector<std::vector<core::Variant>>{{texto}});
  }
  // Flattens each log line to text, colour and weight, such as "text|vermelho|negrito", so that
  // one comparison covers all three. Any colour but red and green reads "outra", and a line that
  // is not bold gets no third part.
  std::vector<std::string> Entradas() const {
    std::vector<std::string> e;
    for (const auto& l : log.Lines())
      e.push_back(l.Text + (l.Color == ui::clRed ? "|vermelho" : l.Color == ui::clGreen ? "|verde" : "|outra") +
                  (l.Bold ? "|negrito" : ""));
    return e;
  }
  // Null columns read as a dash: "-/-" means that nothing was stored, "PB-000001/PM" that both the
  // id and the remittance type were.
  std::string IdGravado(int titulo) {
    return fx->Scalar("SELECT NVL(ID_INTEGRACAO_PLUGBOLETO, '-') || '/' || NVL(TIPO_REMESSA, '-') "
                      "FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :S",
                      {db::Bind{"S", titulo}})
        .AsString();
  }
  // Makes a boleto known to the service. An id never put there is one the service does not know,
  // which several tests rely on.
  void PoeBoleto(const std::string& id, const std::string& situacao = "REGISTRADO", const std::string& motivo = "") {
    peers::PlugBoletoRecord b;
    b.IdIntegracao = id;
    b.Situacao = situacao;
    b.Motivo = motivo;
    servico.PutBoleto(b);
  }
  // The day in the form it has within the stored file names, as in pb_dd-mm-yyyy_PB-A2.pdf.
  std::string Hoje() const { return core::FormatDateTime("dd-mm-yyyy", core::Date()); }

  // The service is built with the same three values as the settings below; a request with another
  // token is answered 401.
  peers::PlugBoletoServer servico{{"12345678000190", kToken, "98765432000110"}};
  Ambiente cnpjSh_{"NF_PLUGBOLETO_CNPJ_SH", "12345678000190"};
  Ambiente token_{"NF_PLUGBOLETO_TOKEN_SH", kToken};
  Ambiente cnpjCedente_{"NF_PLUGBOLETO_CNPJ_CEDENTE", "98765432000110"};
  // Created in SetUp and not by initialisers like the three above, because the service's address
  // exists only once it has started.
  std::unique_ptr<Ambiente> url_, urlImpressao_;
  std::vector<int> esperas;
  Pasta temporaria;
  std::shared_ptr<RecordingRunner> runner = std::make_shared<RecordingRunner>();
  ui::TRichEdit log{nullptr};
};

// --- settings and headers -----------------------------------------------------------------------------

TEST_F(PlugBoleto, AMissingSettingStopsTheCallNamingIt) {
  // Each case empties one setting and expects the message that names its key in lower case
  // together with its meaning.
  const struct {
    const char* ambiente;
    const char* mensagem;
  } casos[] = {
      {"NF_PLUGBOLETO_URL", "A configuração plugboleto_url (endereço da API) do PlugBoleto não está definida."},
      {"NF_PLUGBOLETO_URL_IMPRESSAO",
       "A configuração plugboleto_url_impressao (endereço de download das impressões) do PlugBoleto não está "
       "definida."},
      {"NF_PLUGBOLETO_CNPJ_SH", "A configuração plugboleto_cnpj_sh (CNPJ da software house) do PlugBoleto não está "
                                "definida."},
      {"NF_PLUGBOLETO_TOKEN_SH",
       "A configuração plugboleto_token_sh (token da software house) do PlugBoleto não está definida."},
      {"NF_PLUGBOLETO_CNPJ_CEDENTE",
       "A configuração plugboleto_cnpj_cedente (CNPJ do cedente) do PlugBoleto não está definida."},
  };
  // The configuration file of the test user holds none of them.
  Ambiente semArquivo("XDG_CONFIG_HOME", temporaria.Dir());
  for (const auto& c : casos) {
    // Lives for one turn of the loop, so the setting is back before the next one is emptied;
    // otherwise later cases would still report the first.
    Ambiente vazio(c.ambiente, "");
    auto titulos = Titulos({Titulo(501, "101", 10)});
    auto obs = Observacao("");
    try {
      IncluirBoletosPlugBoleto(nullptr, *titulos, *obs, &log);
      // Reached only when nothing was raised. The try block is used instead of EXPECT_THROW
      // because the text is compared as well.
      ADD_FAILURE() << c.ambiente << " faltando não parou a chamada";
    } catch (const core::Exception& e) {
      EXPECT_EQ(std::string(e.what()), c.mensagem);
    }
  }
  // The settings are checked before anything is sent: even a missing download address stops an
  // inclusion.
  EXPECT_TRUE(servico.Requests().empty());
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PlugBoleto, EachRequestCarriesTheServiceHeadersInOrderAndTheTokenNowhereElse) {
  std::unique_ptr<net::THttpClient> http = CriarClientePlugBoleto(ConfiguracaoPlugBoleto());
  // The text is compared whole, so the order of the three headers and their line ends are part of
  // the check.
  EXPECT_EQ(http->Request.CustomHeaders.Text(),
            "cnpj-sh: 12345678000190\r\ntoken-sh: " + std::string(kToken) + "\r\ncnpj-cedente: 98765432000110\r\n");
  EXPECT_EQ(http->Request.ContentType, "application/json");
  // Basic credentials are the user, a colon and the password in Base64. With both empty, the
  // header seen by the service below encodes just that colon.
  EXPECT_TRUE(http->Request.BasicAuthentication);
  EXPECT_EQ(http->Request.Username, "");
  EXPECT_EQ(http->Request.Password, "");

  auto titulos = Titulos({Titulo(501, "101", 10)});
  auto obs = Observacao("");
  IncluirBoletosPlugBoleto(nullptr, *titulos, *obs, &log);
  std::vector<peers::PlugBoletoRequest> r = servico.Requests();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].Status, 200);
  EXPECT_EQ(r[0].Header("Content-Type"), "application/json");
  EXPECT_EQ(r[0].Header("Authorization"), "Basic Og==");  // announced, with no credentials
  // The token may appear only in its header: the visible log, the SQL texts and the bound values
  // are all searched for it.
  for (const auto& l : log.Lines()) EXPECT_EQ(l.Text.find(kToken), std::string::npos);
  for (const db::LogEntry& e : fx->StatementLog()) {
    EXPECT_EQ(std::string(e.sql).find(kToken), std::string::npos);
    for (const db::Bind& b : e.binds) EXPECT_EQ(b.value.DebugString().find(kToken), std::string::npos);
  }
}

TEST_F(PlugBoleto, AWrongTokenIsRefusedByTheServiceAndReportedWithItsStatus) {
  // Overrides the fixture's token for this test while the service keeps expecting its own.
  Ambiente outro("NF_PLUGBOLETO_TOKEN_SH", "ffffffffffffffffffffffffffffffff");
  auto titulos = Titulos({Titulo(501, "101", 10)});
  auto obs = Observacao("");
  IncluirBoletosPlugBoleto(nullptr, *titulos, *obs, &log);
  // 401 has no wording of its own and gets the general sentence with the status line; it is
  // logged, not raised.
  EXPECT_EQ(Entradas(), std::vector<std::string>{"Boleto com título nosso número 101 não foi incluído: o PlugBoleto "
                                                 "respondeu 401 Unauthorized.|vermelho|negrito"});
  EXPECT_EQ(IdGravado(501), "-/-");
}

// One request read off the wire as it came, answered with `resposta`: the
// order of its header lines is what the test looks at.
class PeerBruto {
public:
  explicit PeerBruto(std::string resposta) : resposta_(std::move(resposta)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which lets the system choose a free one;
    // getsockname then tells which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    porta_ = ntohs(a.sin_port);
    ::listen(fd_, 1);
    // Started after listen, so a client may connect before accept is reached: the connection waits
    // in the queue. The thread serves a single connection and ends.
    thread_ = std::thread([this] {
      int c = ::accept(fd_, nullptr, nullptr);
      // accept fails when the destructor shuts the socket down before any client came; the thread
      // then just ends.
      if (c < 0) return;
      char buf[4096];
      for (;;) {
        ssize_t r = ::read(c, buf, sizeof buf);
        if (r <= 0) break;
        // One read may bring only part of a request, so the pieces are collected until headers and
        // body are complete.
        pedido_.append(buf, static_cast<size_t>(r));
        size_t fim = pedido_.find("\r\n\r\n");
        if (fim == std::string::npos) continue;
        size_t cl = pedido_.find("Content-Length: ");
        // 16 is the length of "Content-Length: ", and stoul stops at the carriage return after the
        // digits. Without that header the body counts as empty.
        size_t corpo = cl == std::string::npos ? 0 : std::stoul(pedido_.substr(cl + 16));
        // The 4 is the blank line's "\r\n\r\n". With it at position 200 and a body of 50 bytes,
        // reading ends once 254 bytes are there; waiting for the client to close instead could
        // block both sides.
        if (pedido_.size() >= fim + 4 + corpo) break;
      }
      std::string r = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                      std::to_string(resposta_.size()) + "\r\n\r\n" + resposta_;
      (void)::write(c, r.data(), r.size());
      ::close(c);
    });
  }
  // The order matters: the shutdown wakes a thread still waiting in accept, the join waits for it
  // to end, and only then is the descriptor closed, so that the thread never uses a closed one.
  ~PeerBruto() {
    ::shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(porta_); }
  // Valid once the request was answered.
  const std::string& Pedido() const { return pedido_; }

private:
  std::string resposta_;
  int fd_ = -1;
  int porta_ = 0;
  // Started in the constructor's body, not in its initialiser list: pedido_ is declared after it
  // and must exist before the thread appends to it.
  std::thread thread_;
  std::string pedido_;
};

// The smallest reply that counts as an inclusion: one id under _sucesso and an empty _falha.
const char* const kIncluido = R"({"_dados":{"_sucesso":[{"idintegracao":"PB-X1"}],"_falha":[]}})";

TEST_F(PlugBoleto, TheThreeHeadersGoOnTheWireInTheirOrder) {
  std::string pedido;
  {
    PeerBruto bruto(kIncluido);
    Ambiente url("NF_PLUGBOLETO_URL", bruto.Url());
    auto titulos = Titulos({Titulo(501, "101", 10)});
    auto obs = Observacao("");
    IncluirBoletosPlugBoleto(nullptr, *titulos, *obs, &log);
    // Copied out, because Pedido() returns a reference to a member of the peer, which is gone
    // after this block.
    pedido = bruto.Pedido();
  }
  // The line ends on both sides make this match a whole header line and not a part of another one.
  size_t sh = pedido.find("\r\ncnpj-sh: 12345678000190\r\n");
  size_t token = pedido.find("\r\ntoken-sh: " + std::string(kToken) + "\r\n");
  size_t cedente = pedido.find("\r\ncnpj-cedente: 98765432000110\r\n");
  ASSERT_NE(sh, std::string::npos) << pedido;
  ASSERT_NE(token, std::string::npos) << pedido;
  ASSERT_NE(cedente, std::string::npos) << pedido;
  EXPECT_LT(sh, token);
  EXPECT_LT(token, cedente);
  // Also fixes the path that the client appends to the configured address.
  EXPECT_EQ(pedido.rfind("POST /api/v1/boletos/lote HTTP/1.1\r\n", 0), 0u) << pedido;
  EXPECT_EQ(IdGravado(501), "PB-X1/PM");
}

TEST_F(PlugBoleto, AnHttpsServiceIsVerified) {
  peers::TestCertificate cert = peers::MakeSelfSignedCertificate(temporaria.Dir(), "IP:127.0.0.1");
  peers::HttpTestServer tls(cert.CertFile, cert.KeyFile);
  // Accepts a POST to any path, as only the connection matters here.
  tls.Server().Post(R"(/.*)", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kIncluido, "application/json");
  });
  tls.Start();
  Ambiente url("NF_PLUGBOLETO_URL", "https://127.0.0.1:" + std::to_string(tls.Port()));
  auto titulos = Titulos({Titulo(501, "101", 10)});
  auto obs = Observacao("");
  // A certificate nobody trusts: the request does not go through.
  EXPECT_THROW(IncluirBoletosPlugBoleto(nullptr, *titulos, *obs, &log), net::ETlsError);
  // The failed handshake left the receivable untouched, so the same row can be included below.
  EXPECT_EQ(IdGravado(501), "-/-");
  // Trusted: it does.
  net::DefaultHttpSettings().CAFile = cert.CertFile;
  // The settings are shared by the whole process; the guard clears the file however the test ends,
  // so later tests do not go on trusting this certificate.
  core::ScopeGuard volta([] { net::DefaultHttpSettings().CAFile.clear(); });
  IncluirBoletosPlugBoleto(nullptr, *titulos, *obs, &log);
  EXPECT_EQ(IdGravado(501), "PB-X1/PM");
}

// --- inclusion -------------------------------------------------------------------------------------------

const char* const k400Caixa =
    " Boleto 102 não Gerado, Verifique os campos Cedente Conta Número, Cedente Código Banco e/ou Cedente Convenio "
    "Número. Campos Obrigatórios.";

TEST_F(PlugBoleto, ThreeReceivablesTheSecondRefusedWithALog) {
  // The last two numbers mean one such reply after letting one request pass, so it meets the
  // second receivable, 102.
  servico.ReplyNext("incluir", 400, R"({"_status":"erro","_mensagem":"CedenteContaNumero obrigatório"})", 1, 1);
  // A 400 shows this box even when a log is given, whereas a 403 with a log shows none.
  dialogs->Expect(k400Caixa, ui::TMsgDlgType::mtWarning);
  auto titulos = Titulos({Titulo(501, "101", 10), Titulo(502, "102", 20), Titulo(503, "103", 30)});
  auto obs = Observacao("");
  IncluirBoletosPlugBoleto(nullptr, *titulos, *obs, &log);
  // The refusal is logged first although 101 was included before it: the included ones are
  // gathered and written as one green entry at the end, joined by line breaks.
  EXPECT_EQ(Entradas(),
            (std::vector<std::string>{
                "Boleto com o título nosso número 102 não foi incluído. \r\nVerifique os campos Cedente Conta Número, "
                "Cedente Código Banco e/ou Cedente Convenio Número. Campos Obrigatórios. |vermelho|negrito",
                "Boleto com título nosso número 101 foi incluído.\r\nBoleto com título nosso número 103 foi "
                "incluído.|verde|negrito"}));
  dialogs->VerifyDone();
  // One request for each receivable; a refusal in the middle does not stop those after it.
  EXPECT_EQ(servico.Requests("incluir").size(), 3u);
  EXPECT_EQ(IdGravado(501), "PB-000001/PM");
  EXPECT_EQ(IdGravado(502), "-/-");
  // The service numbers only what it registers: the refused 502 used up no number, so 503 gets
  // PB-000002.
  EXPECT_EQ(IdGravado(503), "PB-000002/PM");
  // Each request is the one-element array of its receivable's document, in
  // Latin-1 with the accents as themselves.
  std::vector<peers::PlugBoletoRequest> r = servico.Requests("incluir");
  nlohmann::json doc = nlohmann::json::parse(r[2].BodyUtf8());
  ASSERT_TRUE(doc.is_array());
  ASSERT_EQ(doc.size(), 1u);
  EXPECT_EQ(doc[0]["TituloNossoNumero"], "103");
  // Amounts travel as text with a decimal comma and two places: 30 becomes "30,00".
  EXPECT_EQ(doc[0]["TituloValor"], "30,00");
  EXPECT_EQ(doc[0]["SacadoNome"], "Açougue São João");
  // The bytes E7 and E3 are ç and ã in Latin-1. A hex escape goes on as long as hex digits follow;
  // here the letter o ends both of them.
  EXPECT_NE(r[2].Body.find("A\xE7ougue S\xE3o Jo\xE3o"), std::string::npos);
  EXPECT_EQ(r[2].Body.find("\\u00"), std::string::npos);
}

TEST_F(PlugBoleto, RefusalsWithoutALogGoToBoxes) {
  servico.ReplyNext("incluir", 400, R"({"_status":"erro","_mensagem":"Campos obrigatórios"})", 1, 1);
  // Without a log the service's reply is first shown as received, then the fixed warning about the
  // account fields.
  dialogs->Expect(R"({"_status":"erro","_mensagem":"Campos obrigatórios"})", ui::TMsgDlgType::mtCustom);
  dialogs->Expect(k400Caixa, ui::TMsgDlgType::mtWarning);
  auto titulos = Titulos({Titulo(501, "101", 10), Titulo(502, "102", 20), Titulo(503, "103", 30)});
  auto obs = Observacao("");
  IncluirBoletosPlugBoleto(nullptr, *titulos, *obs, nullptr);
  dialogs->VerifyDone();
  EXPECT_EQ(IdGravado(501), "PB-000001/PM");
  EXPECT_EQ(IdGravado(503), "PB-000002/PM");
}

TEST_F(PlugBoleto, EachOtherStatusHasItsOwnWordsWithAndWithoutALog) {
  // 403 has a fixed sentence about bank, account and check digit; 500 shows the general one, which
  // carries the status line. The box texts differ from the log texts for 403 but are the same for
  // 500.
  const struct {
    int status;
    const char* linhas;  // with a log
    const char* caixa;   // without one
  } casos[] = {
      {403,
       "Boleto com título nosso número 101 não foi incluído.\r\nNúmero do Banco, Conta e/ou Dígito Verificador "
       "Inválidos. |vermelho|negrito",
       " Boleto 101 não Gerado, Número do Banco, Conta e/ou Dígito Verificador Inválidos. "},
      {500,
       "Boleto com título nosso número 101 não foi incluído: o PlugBoleto respondeu 500 Internal Server "
       "Error.|vermelho|negrito",
       "Boleto com título nosso número 101 não foi incluído: o PlugBoleto respondeu 500 Internal Server Error."},
  };
  for (const auto& c : casos) {
    log.Clear();
    // Two replies are queued, one for the call with a log and one for the call without.
    servico.ReplyNext("incluir", c.status, "{}", 2);
    auto titulos = Titulos({Titulo(501, "101", 10)});
    auto obs = Observacao("");
    IncluirBoletosPlugBoleto(nullptr, *titulos, *obs, &log);
    EXPECT_EQ(Entradas(), std::vector<std::string>{c.linhas}) << c.status;
    // Checks only for 403, the first case, that a call with a log opened no box; for 500 the
    // condition holds whatever was shown.
    EXPECT_TRUE(dialogs->Shown().empty() || c.status != 403);
    dialogs->Expect(c.caixa, ui::TMsgDlgType::mtWarning);
    // The table was already read through by the call above, so the function has to go back to the
    // first row by itself.
    IncluirBoletosPlugBoleto(nullptr, *titulos, *obs, nullptr);
    dialogs->VerifyDone();
    EXPECT_EQ(IdGravado(501), "-/-");
  }
}

TEST_F(PlugBoleto, AFailureInsideA200ReplyLogsTheServicesErrorsWithoutBraces) {
  // The service sends its accents as escapes, some of them of UTF-8 bytes.
  servico.FailNext(R"({"CedenteContaNumero":"Campo obrigat\u00f3rio","TituloValor":"Inv\u00c3\u00a1lido"})");
  auto titulos = Titulos({Titulo(501, "101", 10), Titulo(502, "102", 20)});
  auto obs = Observacao("");
  IncluirBoletosPlugBoleto(nullptr, *titulos, *obs, &log);
  EXPECT_EQ(Entradas(), (std::vector<std::string>{
                            "Ocorreu um erro:\"CedenteContaNumero\":\"Campo obrigatório\",\"TituloValor\":"
                            "\"Inválido\"|vermelho|negrito",
                            "Boleto com título nosso número 102 foi incluído.|verde|negrito"}));
  EXPECT_EQ(IdGravado(501), "-/-");
}

TEST_F(PlugBoleto, AnIdThatCouldLeaveItsPlaceIsNotStored) {
  // A 200 with an entry under _sucesso is not enough: the id is checked before it is stored,
  // because it later becomes part of requests and of the slip's file name.
  servico.ReplyNext("incluir", 200,
                    R"({"_dados":{"_sucesso":[{"idintegracao":"../../etc/passwd"}],"_falha":[]}})");
  auto titulos = Titulos({Titulo(501, "101", 10)});
  auto obs = Observacao("");
  IncluirBoletosPlugBoleto(nullptr, *titulos, *obs, &log);
  EXPECT_EQ(Entradas(), std::vector<std::string>{"Ocorreu um erro:O PlugBoleto devolveu um identificador de "
                                                 "integração inválido para o título nosso número 101.|vermelho|"
                                                 "negrito"});
  EXPECT_EQ(IdGravado(501), "-/-");
}

TEST_F(PlugBoleto, NoReplyAtAllReachesTheCaller) {
  // Nobody listens on this port, so the connection is refused and there is no status to report.
  Ambiente fora("NF_PLUGBOLETO_URL", "http://127.0.0.1:" + std::to_string(peers::UnusedLocalPort()));
  auto titulos = Titulos({Titulo(501, "101", 10)});
  auto obs = Observacao("");
  // Unlike a refusing status, which becomes a log line or a box, a failed connection is not caught
  // by the function: its callers have to handle the exception.
  EXPECT_THROW(IncluirBoletosPlugBoleto(nullptr, *titulos, *obs, &log), net::EConnectionRefused);
}

// --- the boleto document's observation ---------------------------------------------------------------

TEST(PlugBoletoObservacao, EightSentencesEachToItsFullStop) {
  // The cases fix the rules one by one. Sentences are trimmed, lose their accents and end at a
  // full stop; text after the last stop is dropped, so "Quarta sem ponto" is missing. Of ten
  // sentences the first eight remain. 80 letters and a stop are cut to 70 letters, losing the stop
  // as well. A character without a plain equivalent, such as the euro sign, becomes a question
  // mark.
  const struct {
    std::string texto;
    std::vector<std::string> linhas;
  } casos[] = {
      {"", {}},
      {"   \r\n ", {}},
      {"Primeira frase.\r\n Segunda com ação.  Terceira. Quarta sem ponto",
       {"Primeira frase.", "Segunda com acao.", "Terceira."}},
      {"A.B.C.D.E.F.G.H.I.J.", {"A.", "B.", "C.", "D.", "E.", "F.", "G.", "H."}},
      {std::string(80, 'x') + ".", {std::string(70, 'x')}},
      {"Não há ponto", {}},
      {"Preço em €.", {"Preco em ?."}},
  };
  for (const auto& c : casos) EXPECT_EQ(LinhasObservacao(c.texto), c.linhas) << c.texto;
}

TEST_F(PlugBoleto, TheObservationsPlaceholdersAndLinesGoIntoTheDocument) {
  fx->Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET CODIGO_CLIENTE = 4321, CODIGO_REPRESENTANTE = 77 "
           "WHERE SEQUENCIAL_TITULO_RECEBER = 501");
  auto titulos = Titulos({Titulo(501, "101", 10), Titulo(502, "102", 20)});
  auto obs = Observacao(
      "Cliente <codigo cliente>, agente <codigo agente>.\r\nMulta de R$ <valor_multa> após o vencimento."
      "<valor abatimento><dias protesto> Não receber após 30 dias. Pedido <numero pedido> sem ponto final");
  // The ordered type keeps members as they were inserted; plain json would sort them by key, and
  // the position checks below would mean nothing.
  nlohmann::ordered_json docs = MontarJsonBoletos(*titulos, *obs);
  ASSERT_EQ(docs.size(), 2u);
  EXPECT_EQ(docs[0]["TituloMensagem01"], "Cliente 4321, agente 77.");
  // The fine comes from the table's 15.5, is written with two decimals, and "após" loses its
  // accent.
  EXPECT_EQ(docs[0]["TituloMensagem02"], "Multa de R$ 15,50 apos o vencimento.");
  // Abatement and protest days are zero here, so their two placeholders leave nothing and the
  // third sentence starts after them. The last piece has no full stop and is dropped, which is why
  // there is no fourth line.
  EXPECT_EQ(docs[0]["TituloMensagem03"], "Nao receber apos 30 dias.");
  EXPECT_FALSE(docs[0].contains("TituloMensagem04"));
  // Receivable 502 has no customer: its code goes out empty.
  EXPECT_EQ(docs[1]["TituloMensagem01"], "Cliente , agente .");
  // The observation's members follow the mapped ones.
  std::vector<std::string> chaves;
  for (auto it = docs[0].begin(); it != docs[0].end(); ++it) chaves.push_back(it.key());
  // 58 mapped members at positions 0 to 57, then the three observation lines at 58 to 60.
  ASSERT_EQ(chaves.size(), 61u);
  EXPECT_EQ(chaves[57], "TituloTipoCobranca");
  EXPECT_EQ(chaves[58], "TituloMensagem01");

  auto vazia = Observacao("");
  nlohmann::ordered_json semObs = MontarJsonBoletos(*titulos, *vazia);
  // An empty observation adds no members at all, not even empty ones: just the 58 mapped ones
  // remain.
  EXPECT_EQ(semObs[0].size(), 58u);
  EXPECT_FALSE(semObs[0].contains("TituloMensagem01"));
}

TEST_F(PlugBoleto, AbatementAndProtestWriteTheirSentencesWhenAboveZero) {
  // Rows are written out here because Titulo fixes abatement and protest days at zero.
  auto titulos = std::make_unique<TabelaTeste>(
      ColunasTitulos(), std::vector<std::vector<core::Variant>>{
                            {501, "101", 12, 1000.0, "X", 234.5, 0.0, 5.0, 1, core::Variant::Null()},
                            {502, "102", 12, 1000.0, "X", 1234.5, 0.0, 0.0, 1, core::Variant::Null()}});
  auto obs = Observacao("<valor abatimento>.<dias protesto>.");
  nlohmann::ordered_json docs = MontarJsonBoletos(*titulos, *obs);
  EXPECT_EQ(docs[0]["TituloMensagem01"], "Conceder Abatimento de R$234,50 sobre o Valor do Titulo.");
  EXPECT_EQ(docs[0]["TituloMensagem02"], "Sujeito a Protesto apos 5 dias do Vencimento.");
  // A thousands separator is a full stop too: the sentence is cut there.
  EXPECT_EQ(docs[1]["TituloMensagem01"], "Conceder Abatimento de R$1.");
  // Traced: 1234.5 is written "1.234,50". The dot after the 1 ends the first line, and the rest of
  // the amount opens the second.
  EXPECT_EQ(docs[1]["TituloMensagem02"], "234,50 sobre o Valor do Titulo.");
  // Zero protest days leave the placeholder empty, but the observation's own full stop after it
  // still counts as a sentence.
  EXPECT_EQ(docs[1]["TituloMensagem03"], ".");
}

// --- download and store --------------------------------------------------------------------------------

std::vector<Coluna> ColunasSolicita() {
  // The fewer columns that the download and batch functions are tested with; rows follow this
  // order by position.
  return {{"SEQUENCIAL_TITULO_RECEBER", TFieldType::ftFloat}, {"VALOR", TFieldType::ftFloat},
          {"ID_INTEGRACAO_PLUGBOLETO"}};
}

TEST_F(PlugBoleto, FromTheManagerOnlyAReceivableWithoutASlipRowIsStored) {
  // 501 already has a slip row, 502 has none, and 503 below has no id: the three situations a
  // manager run can meet.
  fx->Seed("KORVA_FIN.TITULO_RECEBER_BOLETO",
           {Row{{"ID_TITULO_RECEBER_BOLETO", 90}, {"SEQUENCIAL_TITULO_RECEBER", 501}, {"NOME_ARQUIVO", "antigo.pdf"}}});
  PoeBoleto("PB-A1");
  PoeBoleto("PB-A2");
  TabelaTeste titulos(ColunasSolicita(), {{501, 10.0, "PB-A1"}, {502, 20.5, "PB-A2"}, {503, 30.0, core::Variant::Null()}});
  BaixarBoletoPlugBoleto(nullptr, titulos, "GESTAO_VENDAS", "", "E-DOC");
  // Both PDFs were fetched, each after its wait.
  EXPECT_EQ(esperas, (std::vector<int>{5000, 5000}));
  // The receivable without an id causes neither a wait nor a request, and 501 is fetched although
  // its slip will not be stored.
  EXPECT_EQ(servico.Requests("baixar").size(), 2u);
  EXPECT_EQ(servico.PrintRequests(), (std::vector<std::vector<std::string>>{{"PB-A1"}, {"PB-A2"}}));
  // The old row of 501 and the new one of 502; the copy fetched for 501 was not kept.
  EXPECT_EQ(fx->Count("KORVA_FIN.TITULO_RECEBER_BOLETO"), 2);
  // Joins the new row's fields in one text: file name with day and id, origin letter A, the value
  // 20.5 with a decimal comma, and the user who created it.
  EXPECT_EQ(fx->Scalar("SELECT NOME_ARQUIVO || '|' || ORIGEM || '|' || VALOR_BOLETO || '|' || USUARIO_CRIACAO "
                       "FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 502")
                .AsString(),
            "pb_" + Hoje() + "_PB-A2.pdf|A|20,5|KORVA");
  std::string pdf = fx->Scalar("SELECT BOLETO_IMPRESSO FROM KORVA_FIN.TITULO_RECEBER_BOLETO "
                               "WHERE SEQUENCIAL_TITULO_RECEBER = 502")
                        .AsString();
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  // The id inside the PDF shows that the content belongs to this receivable and was not swapped
  // with the other download.
  EXPECT_NE(pdf.find("PB-A2"), std::string::npos);

  // From the receivables screen it is stored again, with its origin letter
  // and justification.
  BaixarBoletoPlugBoleto(nullptr, titulos, "FINANCEIRO", "Segunda via", "TITULOS_RECEBER");
  // Row 90 and the A row are left out, so the count of 2 is one new row each for 501 and 502,
  // although both already had a slip.
  EXPECT_EQ(fx->Scalar("SELECT COUNT(*) || '|' || MIN(ORIGEM) || '|' || MIN(JUSTIFICATIVA) "
                       "FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE ID_TITULO_RECEBER_BOLETO <> 90 "
                       "AND ORIGEM = 'M'")
                .AsString(),
            "2|M|Segunda via");
}

TEST_F(PlugBoleto, AnIdTheServiceDoesNotKnowIsPassedOver) {
  // PB-A1 is left unknown on purpose. It is skipped without a box or an exception, and PB-A2 after
  // it is still printed and stored.
  PoeBoleto("PB-A2");
  TabelaTeste titulos(ColunasSolicita(), {{501, 10.0, "PB-A1"}, {502, 20.0, "PB-A2"}});
  BaixarBoletoPlugBoleto(nullptr, titulos, "GESTAO_VENDAS", "", "E-DOC");
  EXPECT_EQ(servico.PrintRequests(), (std::vector<std::vector<std::string>>{{"PB-A2"}}));
  EXPECT_EQ(fx->Count("KORVA_FIN.TITULO_RECEBER_BOLETO"), 1);
}

TEST_F(PlugBoleto, ABoletoInFailureShowsItsReasonAndEndsTheRun) {
  PoeBoleto("PB-A1", "FALHA", "Conta do cedente inválida");
  PoeBoleto("PB-A2");
  // Two boxes are due in this order: the general warning first, then the reason fetched from the
  // service.
  dialogs->Expect("Atenção! Boleto em situação de Falha, por favor, verifique os dados do título.",
                  ui::TMsgDlgType::mtWarning);
  dialogs->Expect("Conta do cedente inválida", ui::TMsgDlgType::mtError);
  TabelaTeste titulos(ColunasSolicita(), {{501, 10.0, "PB-A1"}, {502, 20.0, "PB-A2"}});
  // A boleto in failure ends the whole run with EAbort, so PB-A2 is not processed although nothing
  // is wrong with it. An unknown id, by contrast, is just skipped.
  EXPECT_THROW(BaixarBoletoPlugBoleto(nullptr, titulos, "GESTAO_VENDAS", "", "E-DOC"), core::EAbort);
  dialogs->VerifyDone();
  EXPECT_EQ(fx->Count("KORVA_FIN.TITULO_RECEBER_BOLETO"), 0);
  // The reason was asked with the query's other spelling; the second
  // receivable was not reached.
  std::vector<peers::PlugBoletoRequest> consultas = servico.Requests("consultar");
  ASSERT_EQ(consultas.size(), 2u);
  EXPECT_EQ(consultas[0].Query, "IdIntegracao=PB-A1");
  EXPECT_EQ(consultas[1].Query, "idIntegracao=PB-A1");
  EXPECT_TRUE(servico.Requests("baixar").empty());
}

TEST_F(PlugBoleto, ADownloadThatIsNotAPdfIsReportedAndNotStored) {
  PoeBoleto("PB-A1");
  PoeBoleto("PB-A2");
  // The status is 200, so only a look at the content can tell that this is no PDF. The reply is
  // used up by the first download; the second gets a real file.
  servico.ReplyNext("baixar", 200, "<html>Manutenção</html>");
  dialogs->Expect("O arquivo do boleto PB-A1 recebido do PlugBoleto não é um PDF.", ui::TMsgDlgType::mtError);
  TabelaTeste titulos(ColunasSolicita(), {{501, 10.0, "PB-A1"}, {502, 20.0, "PB-A2"}});
  BaixarBoletoPlugBoleto(nullptr, titulos, "GESTAO_VENDAS", "", "E-DOC");
  dialogs->VerifyDone();
  // Lowest number and count in one text: "502/1" says that a single row exists and that it is the
  // second receivable's.
  EXPECT_EQ(fx->Scalar("SELECT MIN(SEQUENCIAL_TITULO_RECEBER) || '/' || COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO")
                .AsString(),
            "502/1");
}

TEST_F(PlugBoleto, AStoredIdThatCouldLeaveItsPlaceIsNotSent) {
  // The box names the receivable and shows the id as stored, so the row can be found and
  // corrected.
  dialogs->Expect("O identificador de integração do título 501 no PlugBoleto é inválido: a/../b",
                  ui::TMsgDlgType::mtError);
  TabelaTeste titulos(ColunasSolicita(), {{501, 10.0, "a/../b"}});
  BaixarBoletoPlugBoleto(nullptr, titulos, "GESTAO_VENDAS", "", "E-DOC");
  dialogs->VerifyDone();
  // The id is checked before the first query, not just before the download.
  EXPECT_TRUE(servico.Requests().empty());
}

TEST_F(PlugBoleto, ADatabaseFailureIsShownAndTheRunGoesOn) {
  PoeBoleto("PB-A1");
  PoeBoleto("PB-A2");
  // Without the table the database refuses the slip, while service and download keep working.
  fx->Exec("DROP TABLE KORVA_FIN.TITULO_RECEBER_BOLETO");
  // One box for each receivable: the error is shown and the loop goes on to the next one.
  for (int i = 0; i < 2; ++i) dialogs->Expect("ORA-00942: table or view does not exist", ui::TMsgDlgType::mtCustom);
  TabelaTeste titulos(ColunasSolicita(), {{501, 10.0, "PB-A1"}, {502, 20.0, "PB-A2"}});
  BaixarBoletoPlugBoleto(nullptr, titulos, "FINANCEIRO", "", "TITULOS_RECEBER");
  dialogs->VerifyDone();
  EXPECT_EQ(servico.Requests("baixar").size(), 2u);
}

// --- the batch ------------------------------------------------------------------------------------------

// The query knows PB-A1 and PB-A3 (whatever their situation), not PB-A2.
TEST_F(PlugBoleto, TheBatchCarriesTheIdsTheQueryReturnedAndIsSavedAndPrinted) {
  PoeBoleto("PB-A1");
  // A rejected boleto known to the query still goes into the batch.
  PoeBoleto("PB-A3", "REJEITADO", "Título vencido");
  TabelaTeste titulos(ColunasSolicita(), {{501, 10.0, "PB-A1"}, {502, 20.0, "PB-A2"}, {503, 30.0, "PB-A3"}});
  // An empty folder argument means the private temporary folder; the path of the saved file is
  // returned.
  std::string arquivo = SolicitarImpressaoBoletosPlugBoleto(nullptr, titulos, "Print", "", &log);
  EXPECT_EQ(arquivo, office::PrivateTempFolder() + "TRAMONTAPlugBoleto.pdf");
  ASSERT_EQ(servico.Requests("consultar").size(), 1u);
  // The whole batch takes one query, with the ids joined by commas in the table's order.
  EXPECT_EQ(servico.Requests("consultar")[0].Query, "IdIntegracao=PB-A1,PB-A2,PB-A3");
  EXPECT_EQ(servico.PrintRequests(), (std::vector<std::vector<std::string>>{{"PB-A1", "PB-A3"}}));
  // A single wait of 6000 ms for the whole batch, where the separate download waits 5000 ms for
  // each boleto.
  EXPECT_EQ(esperas, std::vector<int>{6000});
  std::string pdf = office::ReadFile(arquivo);
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_NE(pdf.find("PB-A3"), std::string::npos);
  ASSERT_EQ(runner->started.size(), 1u);
  EXPECT_EQ(runner->started[0], office::PrintCommand(arquivo));
  // A successful batch writes nothing to the log; the line there is kept for the case without an
  // answer.
  EXPECT_TRUE(log.Lines().empty());

  // Into a given folder, replacing what is there (a link included, which is
  // removed, not followed), and opened.
  Pasta destino;
  std::string alheio = destino.Dir() + "/alheio.txt";
  office::WriteFile(alheio, "intocado");
  // Puts a link under the very name the batch will use, pointing to the other file. Writing
  // through it would overwrite "intocado".
  ASSERT_EQ(symlink(alheio.c_str(), (destino.Dir() + "/TRAMONTAPlugBoleto.pdf").c_str()), 0);
  arquivo = SolicitarImpressaoBoletosPlugBoleto(nullptr, titulos, "Open", destino.Dir() + "/", &log);
  EXPECT_EQ(arquivo, destino.Dir() + "/TRAMONTAPlugBoleto.pdf");
  EXPECT_EQ(office::ReadFile(alheio), "intocado");
  struct stat st {};
  // lstat looks at the name itself. stat would follow a link and report a regular file even if the
  // link were still there.
  ASSERT_EQ(lstat(arquivo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  ASSERT_EQ(runner->started.size(), 2u);
  EXPECT_EQ(runner->started[1], office::OpenCommand(arquivo));

  // Any other action only saves it.
  SolicitarImpressaoBoletosPlugBoleto(nullptr, titulos, "Salvar", destino.Dir() + "/", &log);
  // Still the two commands from the calls with "Print" and "Open".
  EXPECT_EQ(runner->started.size(), 2u);
}

TEST_F(PlugBoleto, ABatchTheQueryDoesNotAnswerWritesTheRedLine) {
  // No boleto was put at the service, so its query has none to return for this id.
  TabelaTeste titulos(ColunasSolicita(), {{501, 10.0, "PB-A1"}});
  // An empty path tells the caller that nothing was saved; no exception is raised here, unlike for
  // a refused request.
  EXPECT_EQ(SolicitarImpressaoBoletosPlugBoleto(nullptr, titulos, "Print", "", &log), "");
  EXPECT_EQ(Entradas(), std::vector<std::string>{"Não foi possível solicitar os Boletos|vermelho|negrito"});
  EXPECT_TRUE(servico.PrintRequests().empty());
  EXPECT_TRUE(runner->started.empty());
}

TEST_F(PlugBoleto, ARefusedBatchRequestWarnsAndEndsTheRun) {
  // Each case lets one of the three steps (query, print request, download) fail. 400, 401, 403 and
  // 404 share the bare sentence, which ends in a space; 503 adds the status line after it.
  const struct {
    const char* operacao;
    int status;
    const char* aviso;
  } casos[] = {
      {"consultar", 400, "Ocorreu algum Erro ao Solicitar o Processo de Geração de Boletos. "},
      {"imprimir", 401, "Ocorreu algum Erro ao Solicitar o Processo de Geração de Boletos. "},
      {"baixar", 403, "Ocorreu algum Erro ao Solicitar o Processo de Geração de Boletos. "},
      {"baixar", 404, "Ocorreu algum Erro ao Solicitar o Processo de Geração de Boletos. "},
      {"imprimir", 503,
       "Ocorreu algum Erro ao Solicitar o Processo de Geração de Boletos. O PlugBoleto respondeu 503 Service "
       "Unavailable."},
  };
  PoeBoleto("PB-A1");
  TabelaTeste titulos(ColunasSolicita(), {{501, 10.0, "PB-A1"}});
  for (const auto& c : casos) {
    // Only the named step is answered this way; the steps before it get the service's normal
    // replies, so the run really reaches it.
    servico.ReplyNext(c.operacao, c.status, "{}");
    dialogs->Expect(c.aviso, ui::TMsgDlgType::mtWarning);
    EXPECT_THROW(SolicitarImpressaoBoletosPlugBoleto(nullptr, titulos, "Print", "", &log), core::EAbort)
        << c.operacao << " " << c.status;
    dialogs->VerifyDone();
  }
  EXPECT_TRUE(runner->started.empty());
  // A run that was broken off leaves no file behind, whichever step failed.
  EXPECT_FALSE(office::FileExists(office::PrivateTempFolder() + "TRAMONTAPlugBoleto.pdf"));
}

TEST_F(PlugBoleto, ANonPdfBatchIsReportedAndNotSaved) {
  PoeBoleto("PB-A1");
  servico.ReplyNext("baixar", 200, "não é um pdf");
  dialogs->Expect("O arquivo dos boletos recebido do PlugBoleto não é um PDF.", ui::TMsgDlgType::mtError);
  TabelaTeste titulos(ColunasSolicita(), {{501, 10.0, "PB-A1"}});
  // Bad content gives a box and an empty path, not the EAbort of a refused request, so the caller
  // has to check the result.
  EXPECT_EQ(SolicitarImpressaoBoletosPlugBoleto(nullptr, titulos, "Print", "", &log), "");
  dialogs->VerifyDone();
  // The content is checked before writing, so no file with the PDF's name is left, and nothing is
  // sent to the printer.
  EXPECT_FALSE(office::FileExists(office::PrivateTempFolder() + "TRAMONTAPlugBoleto.pdf"));
  EXPECT_TRUE(runner->started.empty());
}

}  // namespace
