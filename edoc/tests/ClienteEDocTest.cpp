// The document-manager client against the local document manager: set-up per
// company, the cookie and headers, encoding of values, error replies,
// time-outs and the e-mail lines of a document text.
#include "edoc/ClienteEDoc.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "edoc/tests/EdocFixture.h"
#include "peers/DocumentManagerServer.h"
#include "testkit/Raised.h"

namespace edoctest {
namespace {

using nf::edoc::TClienteEDoc;
using testkit::Row;

// Company 1's CGC without its punctuation: SetUp seeds "12.345.678/0001-99" and the cookie is
// expected to carry these fourteen digits.
const char* kCnpj = "12345678000199";

// One request read raw from a socket on 127.0.0.1: the test servers' HTTP
// library decodes header values, so the bytes on the wire are read here.
class RawCapture {
public:
  // The port in the address stays 0, so the kernel picks a free one and getsockname reads it back
  // into `port`. The socket is listening before the thread starts, so a client may connect as soon
  // as the constructor returns.
  RawCapture() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 1);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      // Bounds the wait at five seconds: if no client connects, the thread ends with `request`
      // empty and the joins below still return.
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) return;
      int c = ::accept(fd_, nullptr, nullptr);
      char buf[4096];
      // Reads up to the blank line that ends the HTTP headers, however many pieces they arrive in.
      // A body is not waited for, which is enough for the GETs captured here; a closed or failed
      // read ends the loop with what has arrived.
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::read(c, buf, sizeof buf);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
      }
      // Content-Length matches the two bytes of "OK", and "Connection: close" tells the client
      // that this socket, closed right after the reply, will not serve another request.
      const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK";
      (void)!::write(c, reply.data(), reply.size());
      ::close(c);
    });
  }
  ~RawCapture() {
    // The thread uses fd_, so it has to end before the socket is closed; destroying a std::thread
    // that is still joinable would also terminate the program.
    thread_.join();
    ::close(fd_);
  }
  // The value of the request's Cookie line (after the thread ended).
  std::string Cookie() {
    // The join is what makes `request` fit to read, since the thread appends to it without a lock.
    // Call this after the client's request, or it waits until the poll gives up.
    thread_.join();
    // Puts an empty thread in the joined one's place, so that the destructor, or a second call,
    // has something to join: join on a thread that is not joinable throws.
    thread_ = std::thread([] {});
    // The leading line break ties the match to the start of a header line. The whole pattern is 10
    // characters long, which is the offset added below to reach the value.
    size_t p = request.find("\r\nCookie: ");
    if (p == std::string::npos) return "";
    size_t b = p + 10, e = request.find("\r\n", b);
    return request.substr(b, e - b);
  }
  int port = 0;
  // Filled by the thread, so read it only after a join, as Cookie() does.
  std::string request;

private:
  int fd_ = -1;
  std::thread thread_;
};

// Gives each test a running manager, companies 1 (SP) and 2 (BA), and a client that is not yet set
// up. Only company 1 has connection parameters here; tests that need them for another company call
// SeedParametros themselves, and each test calls the set-up it wants to check.
class ClienteEDocTest : public EdocTest {
protected:
  void SetUp() override {
    EdocTest::SetUp();
    manager = std::make_unique<peers::DocumentManagerServer>(
        peers::ManagerCredentials{kCnpj, "GRUPO1", "admin", "s3nh@"}, "|");
    // Started before SeedParametros, which copies the manager's Host() and Port() into the
    // company's row.
    manager->Start();
    fx->Seed("KORVA_FIS.EMPRESA", {{{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", "Frigorífico Modelo"},
                                    {"CGC", "12.345.678/0001-99"}, {"UF", "SP"}, {"CIDADE", "Campinas"}},
                                   {{"CODIGO_EMPRESA", 2}, {"RAZAO_SOCIAL", "Filial Bahia"},
                                    {"CGC", "98.765.432/0001-10"}, {"UF", "BA"}, {"CIDADE", "Salvador"}}});
    SeedParametros(1, {});
    cliente = std::make_unique<TClienteEDoc>();
  }
  void TearDown() override {
    cliente.reset();  // clients go before their server
    manager->Stop();
    manager.reset();
    EdocTest::TearDown();
  }
  // The company's parameters, with `overrides` replacing columns (Null
  // values included).
  void SeedParametros(int empresa, const Row& overrides, const std::string& senha = "s3nh@") {
    Row row = {{"CODIGO_EMPRESA", empresa},       {"EDOC_USUARIO", "admin"},
               {"EDOC_HOST", manager->Host()},    {"EDOC_PORTA", std::to_string(manager->Port())},
               {"EDOC_GRUPO", "GRUPO1"},          {"EDOC_SENHA", senha},
               {"EDOC_DELIMITADOR", "|"}};
    // Replaces a value where the names match; an override whose column is not in the row above is
    // ignored, so a new column has to be added there first.
    for (const auto& [name, value] : overrides)
      for (auto& col : row)
        if (col.first == name) col.second = value;
    fx->Seed("KORVA_NFE.PARAMETROS", {row});
  }
  // Needs at least one request to have arrived, as back() on an empty list is undefined.
  std::string CookieRecebido() const { return manager->Requests().back().Header("Cookie"); }

  std::unique_ptr<peers::DocumentManagerServer> manager;
  std::unique_ptr<TClienteEDoc> cliente;
};

TEST_F(ClienteEDocTest, SetUpSendsTheCompanysCookieAndTheManagersHeaders) {
  // With Null as the tax number the cookie falls back on the company's own CGC, reduced to its
  // digits.
  ASSERT_TRUE(cliente->setarParametrosEDoc(1, core::Variant::Null(), "Gerenciador eDoc"));
  EXPECT_EQ(cliente->ServerURL, "http://127.0.0.1:" + std::to_string(manager->Port()));
  EXPECT_EQ(cliente->delimitador, "|");
  EXPECT_EQ(cliente->Parametros.cnpj, kCnpj);
  // Follows from the company's state: SP gives SVC-AN here, while company 2 in BA gets SVC-RS in a
  // later test.
  EXPECT_EQ(cliente->Parametros.svc, "SVC-AN");
  // Neither this value nor the environment below is in the row SeedParametros writes, so both are
  // what the set-up yields when that row leaves them out.
  EXPECT_EQ(cliente->Parametros.qtd_dias_notificacao, 50);
  EXPECT_EQ(cliente->Parametros.identificacao_ambiente_nfe, 2);

  std::string reply = cliente->Get("nfe", "status");
  // rfind with start position 0 can match only at the beginning, so a result of 0 means "starts
  // with"; the same idiom is used throughout these tests.
  EXPECT_EQ(reply.rfind("[Status]", 0), 0u) << reply;
  const auto r = manager->Requests().back();
  EXPECT_EQ(r.Method, "GET");
  EXPECT_EQ(r.Path, "/ManagerAPIWeb/nfe/status");
  // One cookie holds all four values, joined by "&" and closed by ";". The "@" of the password
  // goes out as it is.
  EXPECT_EQ(r.Header("Cookie"), "ManagerAPIWeb=cnpj=12345678000199&grupo=GRUPO1&usuario=admin&senha=s3nh@;");
  EXPECT_EQ(r.Header("Accept"), "*/*");
  EXPECT_EQ(r.Header("Content-Language"), "pt-br");
  EXPECT_EQ(r.Header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
}

TEST_F(ClienteEDocTest, CallersTaxNumberReplacesTheCompanysInTheCookie) {
  // The manager was built with kCnpj alone, so the other number is registered before a request
  // carries it.
  manager->AcceptCnpj("99888777000166");
  ASSERT_TRUE(cliente->setarParametrosEDoc(1, core::Variant("99888777000166"), "Gerenciador eDoc"));
  EXPECT_EQ(cliente->Get("cte", "status").rfind("[Status]", 0), 0u);
  EXPECT_EQ(CookieRecebido(), "ManagerAPIWeb=cnpj=99888777000166&grupo=GRUPO1&usuario=admin&senha=s3nh@;");
}

TEST_F(ClienteEDocTest, CompanyInAnotherStateUsesTheOtherContingencyService) {
  SeedParametros(2, {});
  ASSERT_TRUE(cliente->setarParametrosEDoc(2, core::Variant::Null(), "Gerenciador eDoc"));
  EXPECT_EQ(cliente->Parametros.svc, "SVC-RS");
  // The digits of "98.765.432/0001-10", with dots, slash and dash removed.
  EXPECT_EQ(cliente->Parametros.cnpj, "98765432000110");
}

// Checks each password from both ends: RawCapture shows the exact bytes sent, then a manager that
// holds the plain password has to accept the request. The first alone would not show that the
// encoding can be read back, the second would not show which encoding was used.
TEST_F(ClienteEDocTest, PasswordSeparatorsCannotBreakTheCookie) {
  // `senha` is what the company's row stores, `enviada` what must follow "senha=" in the cookie.
  struct Case {
    std::string senha, enviada;
  };
  // A raw ";" would end the cookie, "&" and "=" would start another pair ("x&grupo=OUTRO" would
  // bring a second grupo), and "%" or "+" would be changed on decoding. Accented letters go as
  // their UTF-8 bytes, so "ç" becomes %C3%A7, while "@", "!" and "#" stay as they are.
  const std::vector<Case> cases = {
      {"s3nh@!#", "s3nh@!#"},
      {"a;b", "a%3Bb"},
      {"x&grupo=OUTRO", "x%26grupo%3DOUTRO"},
      {"50% off+1", "50%25%20off%2B1"},
      {"senhaçã", "senha%C3%A7%C3%A3"},
  };
  // Each case gets a company of its own, numbered from 10 to stay clear of companies 1 and 2 from
  // SetUp.
  int empresa = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.senha);
    fx->Seed("KORVA_FIS.EMPRESA", {{{"CODIGO_EMPRESA", empresa}, {"CGC", "12345678000199"}, {"UF", "SP"}}});
    SeedParametros(empresa, {}, c.senha);
    {
      RawCapture raw;
      // The capture's port is known only now, while SeedParametros stored the manager's; the row
      // must be changed before the set-up below reads it.
      fx->Exec("UPDATE KORVA_NFE.PARAMETROS SET EDOC_PORTA = :P WHERE CODIGO_EMPRESA = :E",
               {db::Bind{"P", std::to_string(raw.port)}, db::Bind{"E", empresa}});
      TClienteEDoc c1;
      ASSERT_TRUE(c1.setarParametrosEDoc(empresa, core::Variant::Null(), "Gerenciador eDoc"));
      EXPECT_EQ(c1.Get("nfe", "status"), "OK");
      EXPECT_EQ(raw.Cookie(), "ManagerAPIWeb=cnpj=12345678000199&grupo=GRUPO1&usuario=admin&senha=" + c.enviada + ";");
    }
    // Same number, group and user as the capture round, but with this case's password in plain
    // form, so the reply depends on the decoded value.
    peers::DocumentManagerServer peer({kCnpj, "GRUPO1", "admin", c.senha});
    peer.Start();
    fx->Exec("UPDATE KORVA_NFE.PARAMETROS SET EDOC_PORTA = :P WHERE CODIGO_EMPRESA = :E",
             {db::Bind{"P", std::to_string(peer.Port())}, db::Bind{"E", empresa}});
    {
      // The inner block destroys this client before its server is stopped, the order TearDown
      // keeps too.
      TClienteEDoc c2;
      ASSERT_TRUE(c2.setarParametrosEDoc(empresa, core::Variant::Null(), "Gerenciador eDoc"));
      EXPECT_EQ(c2.Get("nfe", "status").rfind("[Status]", 0), 0u) << "the manager reads the password back whole";
    }
    peer.Stop();
    ++empresa;
  }
}

TEST_F(ClienteEDocTest, FieldValuesArriveUnchangedAsOneField) {
  ASSERT_TRUE(cliente->setarParametrosEDoc(1, core::Variant::Null(), "Gerenciador eDoc"));
  // Holds the characters with a meaning in form data ("&", "=", "%", "+") besides a ";" and
  // accented letters, so a value sent without encoding would arrive cut or altered.
  const std::string just = "Erro de digitação & valor=errado; 100% + taxa";
  cliente->Post("nfe", "cancela", {{"ChaveNota", "35261212345678000199550010000000011000000010"},
                                    {"Justificativa", just},
                                    {"CNPJ", kCnpj},
                                    {"Grupo", "GRUPO1"}});
  auto post = manager->Requests().back();
  EXPECT_EQ(post.Method, "POST");
  EXPECT_EQ(post.Path, "/ManagerAPIWeb/nfe/cancela");
  EXPECT_EQ(post.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(post.Field("Justificativa"), just);
  // Four pairs were sent; an "&" left bare in the reason would have split it and raised the count.
  EXPECT_EQ(post.Fields.size(), 4u);

  cliente->Get("nfe", "consulta", {{"Campos", "chave,situacao"}, {"Visao", "TspdNFe"}, {"Filtro", "lote=12 and x=a&b"}});
  auto get = manager->Requests().back();
  EXPECT_EQ(get.Path, "/ManagerAPIWeb/nfe/consulta");
  // Get writes a blank as "+", as forms do, and the comma, "=" and "&" inside values as %2C, %3D
  // and %26. GetEndereco, tested at the end, writes the blank differently.
  EXPECT_EQ(get.Query, "Campos=chave%2Csituacao&Visao=TspdNFe&Filtro=lote%3D12+and+x%3Da%26b");
  EXPECT_EQ(get.Field("Filtro"), "lote=12 and x=a&b");

  // The line breaks are part of the format, and the product name has both "&" and a second "=";
  // all must reach the manager inside the single field "arquivo".
  const std::string texto = "NumLote=7\r\nFormato=tx2\r\nINCLUIR\r\nxProd_I04=Carne & osso=1\r\nSALVAR\r\n";
  cliente->EnviarArquivo("nfe", texto);
  EXPECT_EQ(manager->Requests().back().Field("arquivo"), texto);
}

// Leaves out one parameter per pass and checks two things: the message names that parameter, and
// nothing of the company set up before survives in the client.
TEST_F(ClienteEDocTest, FailedSetUpShowsTheErrorAndClearsTheClient) {
  struct Case {
    const char* coluna;
    const char* mensagem;
  };
  const std::vector<Case> cases = {
      {"EDOC_HOST", "Atenção! Host não configurado!"},
      {"EDOC_PORTA", "Atenção! Porta não configurada!"},
      {"EDOC_GRUPO", "Atenção! Grupo não configurado!"},
      {"EDOC_USUARIO", "Atenção! Usuario não configurado!"},
      {"EDOC_SENHA", "Atenção! Senha não configurada!"},
      {"EDOC_DELIMITADOR", "Atenção! Delimitador não configurado!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.coluna);
    // Clears the row of the previous pass, since SeedParametros seeds a whole new one for the same
    // company.
    fx->Exec("DELETE FROM KORVA_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 2");
    SeedParametros(2, {{c.coluna, core::Variant::Null()}});
    // A successful set-up comes first so that there is an address, a cookie and a password to
    // clear; on a fresh client the checks below would prove nothing.
    ASSERT_TRUE(cliente->setarParametrosEDoc(1, core::Variant::Null(), "Gerenciador eDoc"));
    // Empties the log, so the last check of the pass sees only what is sent from here on.
    manager->ClearRequests();

    // The dialog has to be announced before the call that shows it. Its text is a fixed sentence,
    // a carriage return and the message of the missing parameter.
    dialogs->Expect(std::string("Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue abaixo o erro "
                                "retornado.\r") + c.mensagem,
                    ui::TMsgDlgType::mtError, ui::mrOk, "Gerenciador eDoc");
    EXPECT_FALSE(cliente->setarParametrosEDoc(2, core::Variant::Null(), "Gerenciador eDoc"));
    EXPECT_FALSE(cliente->Configurado());
    EXPECT_EQ(cliente->ServerURL, "");
    EXPECT_EQ(cliente->IdHTTP1.Request.CustomHeaders.Count(), 0) << "company 1's password must not stay";
    // Get refuses before it sends anything, which the empty request log then confirms.
    EXPECT_EQ(testkit::Raised([&] { cliente->Get("nfe", "status"); }), "Os parâmetros do eDoc não foram configurados.");
    EXPECT_TRUE(manager->Requests().empty()) << "no request leaves with the earlier company's cookie";
  }
}

TEST_F(ClienteEDocTest, CompanyWithoutParametersReportsTheHost) {
  dialogs->Expect("Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue abaixo o erro retornado.\r"
                  "Atenção! Host não configurado!");
  EXPECT_FALSE(cliente->setarParametrosEDoc(3, core::Variant::Null(), "Gerenciador eDoc"));
  // Configurar raises the bare message, where setarParametrosEDoc shows it in a dialog and returns
  // false. Company 3 lacks all the parameters, and the host is the one reported.
  EXPECT_EQ(testkit::Raised([&] { cliente->Configurar(3, core::Variant::Null()); }), "Atenção! Host não configurado!");
}

TEST_F(ClienteEDocTest, FormSetUpTakesTheCurrentDocumentsCompanyAndCaption) {
  // This overload takes company and caption from the installed form, so without one it raises
  // instead of setting up.
  EXPECT_EQ(testkit::Raised([&] { cliente->setarParametrosEDoc(core::Variant::Null()); }),
            "O passo Caption do gerenciador eDoc não está disponível nesta versão do módulo.");
  auto form = InstallForm();
  form->caption = "eDoc - Notas";
  // Company 4 has no parameters, so the set-up fails and the dialog's title must be the form's
  // caption.
  form->empresa = core::Variant(4);
  dialogs->Expect("Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue abaixo o erro retornado.\r"
                  "Atenção! Host não configurado!",
                  ui::TMsgDlgType::mtError, ui::mrOk, "eDoc - Notas");
  EXPECT_FALSE(cliente->setarParametrosEDoc(core::Variant::Null()));
  // The company is read again at each call: the same form, now on company 1, lets the set-up
  // succeed.
  form->empresa = core::Variant(1);
  EXPECT_TRUE(cliente->setarParametrosEDoc(core::Variant::Null()));
  EXPECT_TRUE(cliente->Configurado());
}

// Works on plain reply texts and needs neither manager nor database. A reply counts as an error
// when it contains "exception" in any letter case, wherever it stands.
TEST(ValidaException, ErrorRepliesAreRecognisedAndSplit) {
  struct Case {
    const char* name;
    std::string retorno;
    bool erro;
    std::string mensagem;
    std::string nome;
  };
  // The text after the first delimiter is the name and all after the second is the message, so
  // "EXCEPTION|ENome|parte 1|parte 2" gives "ENome parte 1|parte 2". With fewer than two
  // delimiters the name is empty and the blank that joins the two stays in front: " só a
  // mensagem".
  const std::vector<Case> cases = {
      {"upper case", "EXCEPTION|EspdManNFeException|Nota não encontrada", true,
       "EspdManNFeException Nota não encontrada", "EspdManNFeException"},
      {"lower case", "exception|EspdManLoginException|Acesso negado", true, "EspdManLoginException Acesso negado",
       "EspdManLoginException"},
      {"mixed case in the middle", "Lote 12 recebido, ExCePtIoN interna|ENome|Falhou", true, "ENome Falhou",
       "ENome"},
      {"message keeps later delimiters", "EXCEPTION|ENome|parte 1|parte 2", true, "ENome parte 1|parte 2", "ENome"},
      {"one delimiter", "EXCEPTION|só a mensagem", true, " só a mensagem", ""},
      {"no delimiter", "EXCEPTION sem delimitador", true, " EXCEPTION sem delimitador", ""},
      {"normal reply", "100|Autorizado o uso da NF-e", false, "", ""},
      {"near miss", "EXCEPTIO|N", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(nf::edoc::validaExceptionSemRetornarExcecao(c.retorno), c.erro);
    try {
      nf::edoc::validaException(c.retorno, "|");
      // Reached only when nothing was raised, so it fails for a case that expects an error.
      EXPECT_FALSE(c.erro) << "should have raised";
    } catch (const nf::edoc::EErroManager& e) {
      EXPECT_TRUE(c.erro);
      EXPECT_EQ(std::string(e.what()), c.mensagem);
      EXPECT_EQ(e.Nome(), c.nome);
    }
  }
  // A delimiter of several characters splits the same way.
  EXPECT_EQ(testkit::Raised([] { nf::edoc::validaException("EXCEPTION;;N;;M", ";;"); }), "N M");
}

TEST_F(ClienteEDocTest, ManagerExceptionReplyBecomesTheError) {
  ASSERT_TRUE(cliente->setarParametrosEDoc(1, core::Variant::Null(), "Gerenciador eDoc"));
  // The error comes back as ordinary reply text: Get returns it without raising, and it is
  // validaException that turns it into an error.
  manager->ExceptionNext("EspdManNFeException", "Lote 99 não encontrado", "nfe/consulta");
  std::string reply = cliente->Get("nfe", "consulta", {{"Filtro", "lote=99"}});
  EXPECT_EQ(testkit::Raised([&] { cliente->validaException(reply); }), "EspdManNFeException Lote 99 não encontrado");
  // Reply read with the company's own delimiter.
  fx->Exec("UPDATE KORVA_NFE.PARAMETROS SET EDOC_DELIMITADOR = '#'");
  // The delimiter is read during set-up, so the changed row takes effect only after this second
  // call.
  ASSERT_TRUE(cliente->setarParametrosEDoc(1, core::Variant::Null(), "Gerenciador eDoc"));
  EXPECT_EQ(testkit::Raised([&] { cliente->validaException("Exception#EX#m|n"); }), "EX m|n");
}

TEST_F(ClienteEDocTest, SilentManagerEndsTheRequestAtTheReadTimeOut) {
  // `auto` makes a copy here, while the function hands out the shared settings themselves, as the
  // assignment below shows.
  auto saved = nf::edoc::ConfiguracaoTemposEDoc();
  EXPECT_EQ(saved.ConexaoMs, 10000);
  EXPECT_EQ(saved.LeituraMs, 60000);
  nf::edoc::ConfiguracaoTemposEDoc().LeituraMs = 150;
  {
    TClienteEDoc lento;
    // The shared settings are put back as soon as the client exists. It still times out after 150
    // ms, so a client takes its times when it is built and later changes do not reach it.
    nf::edoc::ConfiguracaoTemposEDoc() = saved;
    ASSERT_TRUE(lento.setarParametrosEDoc(1, core::Variant::Null(), "Gerenciador eDoc"));
    manager->SlowNext("nfe/status");
    EXPECT_EQ(testkit::Raised([&] { lento.Get("nfe", "status"); }),
              "Read timed out after 150 ms: 127.0.0.1:" + std::to_string(manager->Port()));
    // Lets go of the reply that SlowNext held back, before the client and the manager are taken
    // down.
    manager->ReleaseHeld();
  }
}

TEST_F(ClienteEDocTest, AutomaticNumberingIsReadFromTheManagersSettings) {
  ASSERT_TRUE(cliente->setarParametrosEDoc(1, core::Variant::Null(), "Gerenciador eDoc"));
  manager->SetConfig("nfe", "NumeroAutomatico", "1");
  manager->SetConfig("cte", "NumeroAutomatico", "0");
  EXPECT_EQ(cliente->consultarNumeroAutomatico("NFE"), "1");
  auto r = manager->Requests().back();
  // The kind given in capitals becomes the lower-case part of the path.
  EXPECT_EQ(r.Path, "/ManagerAPIWeb/nfe/modo");
  EXPECT_EQ(r.Query, "GetConfig=1");
  EXPECT_EQ(cliente->consultarNumeroAutomatico("CTE"), "0");
  size_t antes = manager->Requests().size();
  // A kind other than the two above gives an empty answer at once, without asking the manager.
  EXPECT_EQ(cliente->consultarNumeroAutomatico("NFSE"), "");
  EXPECT_EQ(manager->Requests().size(), antes) << "no request for another kind";
}

// The reply has three fields, and the third is kept as the text for the user. The call then
// consults the invoice by its key and hands the answer to the form, so both a form and a stored
// document are needed first.
TEST_F(ClienteEDocTest, CancellationReplyKeepsItsTextAndConsultsTheInvoice) {
  auto form = InstallForm();
  ASSERT_TRUE(cliente->setarParametrosEDoc(1, core::Variant::Null(), "Gerenciador eDoc"));
  const std::string chave = "35261212345678000199550010000000011000000010";
  peers::ManagedDocument d;
  d.Kind = "nfe";
  d.Chave = chave;
  d.Handle = "1";
  d.Numero = "1";
  d.Serie = "1";
  d.Situacao = "CANCELADA";
  d.Cstat = "135";
  d.Motivo = "Evento registrado";
  manager->PutDocument(d);

  auto r = cliente->validaRetornoCancelamento("135|135260000000009|Evento registrado e vinculado a NF-e", 77, chave);
  EXPECT_EQ(cliente->ultimoRetornoCancelamento, "Evento registrado e vinculado a NF-e");
  EXPECT_EQ(r.id_documento, 77);
  auto consulta = manager->Requests().back();
  EXPECT_EQ(consulta.Path, "/ManagerAPIWeb/nfe/consulta");
  EXPECT_EQ(consulta.Field("limite"), "1");
  EXPECT_EQ(consulta.Field("Campos"),
            "nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,numero,serie,"
            "nprotcanc");
  EXPECT_EQ(consulta.Field("Filtro"), "chave=" + chave);
  ASSERT_EQ(form->linhasConvertidas.size(), 1u);
  // The columns come back in the order asked for: protocol, key, status. The stored document has
  // no sending protocol, so the line begins with an empty field, then the key and 135.
  EXPECT_EQ(form->linhasConvertidas[0].find("|" + chave + "|135|"), 0u) << form->linhasConvertidas[0];
}

TEST_F(ClienteEDocTest, RenderedFilesAreFetchedOnlyFromTheManager) {
  ASSERT_TRUE(cliente->setarParametrosEDoc(1, core::Variant::Null(), "Gerenciador eDoc"));
  const std::string chave = "35261212345678000199550010000000011000000010";
  peers::ManagedDocument d;
  d.Kind = "nfe";
  d.Chave = chave;
  d.Handle = "1";
  d.Situacao = "AUTORIZADA";
  manager->PutDocument(d);
  std::string url = cliente->Get("nfe", "imprime", {{"ChaveNota", chave}, {"url", "1"}, {"ModoImpressao", "PDF"}});
  const std::string destino = ::testing::TempDir() + "edoc_danfe_teste.pdf";
  // The added line break shows that an address is accepted with the end of line a reply may carry.
  cliente->BaixarArquivoManager(url + "\r\n", destino);
  std::ifstream in(destino, std::ios::binary);
  std::string conteudo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(conteudo.rfind("%PDF", 0), 0u);
  std::remove(destino.c_str());

  const std::string base = cliente->ServerURL;
  // Several of these begin with the manager's own address, so comparing prefixes is not enough:
  // before "@" it is merely user information, and with more letters after it the host is another.
  // The rest have a foreign host or scheme, climb out with "..", name no file, or are an error
  // reply in place of an address.
  const std::vector<std::string> recusados = {
      "http://203.0.113.9:8080/arquivos/x.pdf",
      base + "@203.0.113.9/x.pdf",
      base + ".evil.example/x.pdf",
      "file:///etc/passwd",
      base + "/arquivos/../../etc/passwd",
      base + "/",
      "EXCEPTION|EspdManNFeImpressaoException|Documento não pode ser impresso",
  };
  size_t antes = manager->Requests().size();
  for (const auto& r : recusados) {
    SCOPED_TRACE(r);
    EXPECT_EQ(testkit::Raised([&] { cliente->BaixarArquivoManager(r, destino); }),
              "Endereço de arquivo inválido retornado pelo eDoc: " + r);
  }
  // The count is unchanged, so the refusal comes before any request is made to the manager.
  EXPECT_EQ(manager->Requests().size(), antes);
}

TEST_F(ClienteEDocTest, ReplyHelpersSplitLinesFieldsAndSettings) {
  // Both kinds of line break split, and one at the end adds no empty line; the next check shows
  // that an empty field between delimiters is kept, so positions do not shift.
  EXPECT_EQ(nf::edoc::LinhasRetorno("a|b\r\nc|d\r\n"), (std::vector<std::string>{"a|b", "c|d"}));
  EXPECT_EQ(nf::edoc::LinhasRetorno("a\nb"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(nf::edoc::CamposRetorno("1||3", "|"), (std::vector<std::string>{"1", "", "3"}));
  // Setting names are compared without regard to case, and a name that is absent gives an empty
  // text.
  EXPECT_EQ(nf::edoc::ValorRetorno("ModoOperacao=NORMAL\r\nnumeroautomatico=1\r\n", "NumeroAutomatico"), "1");
  EXPECT_EQ(nf::edoc::ValorRetorno("ModoOperacao=NORMAL", "NumeroAutomatico"), "");
}

// --- e-mail lines of a document text ------------------------------------------

class EmailsNotaTest : public EdocTest {
protected:
  // The recipient is an entity id, but the carrier id leads to its entity through TRANSPORTADORA.
  // Either may be Null.
  void SeedNota(int id, int numero, const core::Variant& dest, const core::Variant& transp) {
    fx->Seed("KORVA_NFE.NOTA_FISCAL", {{{"ID_NOTA_FISCAL", id}, {"NUMERO_NOTA", numero},
                                        {"ID_ENTIDADE_DEST", dest}, {"ID_TRANSPORTADORA", transp}}});
  }
  void SeedEmail(int id, int entidade, const char* tipo, const char* email) {
    fx->Seed("KORVA_VEN.ENTIDADE_EMAIL",
             {{{"ID_ENTIDADE_EMAIL", id}, {"ID_ENTIDADE", entidade}, {"TIPO_MAIL", tipo}, {"EMAIL", email}}});
  }
  void SetUp() override {
    EdocTest::SetUp();
    fx->Seed("KORVA_VEN.TRANSPORTADORA", {{{"ID_TRANSPORTADORA", 7}, {"ID_ENTIDADE", 70}}});
    SeedEmail(1, 50, "FA", "compras@cliente.com.br");
    SeedEmail(2, 50, "FA", "fiscal@cliente.com.br");
    // Not of type "FA", so it must stay out of the mail lines; entity 71's address below must too,
    // as carrier 7 is entity 70.
    SeedEmail(3, 50, "CO", "cobranca@cliente.com.br");
    SeedEmail(4, 70, "FA", "docs@transp.com.br");
    SeedEmail(5, 71, "FA", "outra@transp.com.br");
  }
};

TEST_F(EmailsNotaTest, RecipientAndCarrierAddressesBecomeMailLines) {
  SeedNota(1, 1234, 50, 7);
  nf::edoc::TNFe nfe;
  nfe.id_nota = 1;
  nf::edoc::adicionarEmailTX2NFe(nfe);
  EXPECT_EQ(nfe.NFe.Text(),
            "EmailDestinatario=compras@cliente.com.br,fiscal@cliente.com.br\r\n"
            "EmailCCo=docs@transp.com.br\r\n"
            "Assunto=NOTA FISCAL ELETRÔNICA : 1234\r\n"
            "Texto=Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica \r\n"
            "AnexaPDF=1\r\n");

  nf::edoc::TNFe nfse;
  nfse.id_nota = 1;
  nf::edoc::adicionarEmailTX2NFSe(nfse);
  // The service invoice joins the addresses with ";" where the other uses ",", and has no AnexaPDF
  // line.
  EXPECT_EQ(nfse.NFe.Text(),
            "EmailDestinatario=compras@cliente.com.br;fiscal@cliente.com.br\r\n"
            "EmailCCo=docs@transp.com.br\r\n"
            "Assunto=NOTA FISCAL DE SERVICO ELETRONICA : 1234\r\n"
            "Texto=Segue em anexo o XML e o PDF da Nota Fiscal de Serviço Eletrônica \r\n");
}

TEST_F(EmailsNotaTest, OnlyCarrierAddressesGoAsTheRecipients) {
  SeedNota(2, 55, 99, 7);  // recipient without invoicing addresses
  nf::edoc::TNFe nfe;
  nfe.id_nota = 2;
  nf::edoc::adicionarEmailTX2NFe(nfe);
  // With no recipient address the carrier's moves up into EmailDestinatario, and the copy line
  // falls away: four lines instead of five.
  EXPECT_EQ(nfe.NFe[0], "EmailDestinatario=docs@transp.com.br");
  EXPECT_EQ(nfe.NFe.IndexOf("EmailCCo=docs@transp.com.br"), -1);
  EXPECT_EQ(nfe.NFe.Count(), 4);
}

TEST_F(EmailsNotaTest, NoAddressesAddNothing) {
  SeedNota(3, 56, 99, core::Variant::Null());
  nf::edoc::TNFe nfe;
  nfe.id_nota = 3;
  // A line already in the text shows that the call neither adds to it nor clears it.
  nfe.NFe.Add("INCLUIR");
  nf::edoc::adicionarEmailTX2NFe(nfe);
  EXPECT_EQ(nfe.NFe.Text(), "INCLUIR\r\n");
}

TEST_F(EmailsNotaTest, AnAddressWithALineBreakStaysOneLine) {
  SeedNota(4, 57, 80, core::Variant::Null());
  // Left as it is, the second half would stand as a line of its own and read as a command of the
  // document text; the break is turned into one blank instead.
  SeedEmail(9, 80, "FA", "a@b.com\r\nINCLUIRITEM");
  nf::edoc::TNFe nfe;
  nfe.id_nota = 4;
  nf::edoc::adicionarEmailTX2NFe(nfe);
  EXPECT_EQ(nfe.NFe[0], "EmailDestinatario=a@b.com INCLUIRITEM");
  EXPECT_EQ(nfe.NFe.IndexOf("INCLUIRITEM"), -1);
}

}  // namespace
}  // namespace edoctest

namespace edoctest {
namespace {

// The windows that read and check their credentials themselves hand them to
// the client: the address as given, the cookie encoded as the set-up's.
TEST_F(ClienteEDocTest, WindowsCredentialsGoThroughTheClientsCookie) {
  RawCapture raw;
  TClienteEDoc c;
  c.ConfigurarCredenciais("http://127.0.0.1:" + std::to_string(raw.port), kCnpj, "GRUPO;2", "admin", "a&b=c", "#");
  EXPECT_TRUE(c.Configurado());
  EXPECT_EQ(c.delimitador, "#");
  // Parametros belongs to the set-up from the database; the number given here goes straight into
  // the cookie.
  EXPECT_EQ(c.Parametros.cnpj, "");
  EXPECT_EQ(c.Get("nfe", "status"), "OK");
  EXPECT_EQ(raw.Cookie(), "ManagerAPIWeb=cnpj=12345678000199&grupo=GRUPO%3B2&usuario=admin&senha=a%26b%3Dc;");
  // The function returns the complete header line, with the name "Cookie: " in front, unlike
  // RawCapture's Cookie(), which gives the value alone.
  EXPECT_EQ(nf::edoc::CookieManager("1", "g", "u", "s"), "Cookie: ManagerAPIWeb=cnpj=1&grupo=g&usuario=u&senha=s;");
}

// The print request's query reads as an address: a blank is "%20", a "+" or
// "&" inside a value stays in it.
TEST_F(ClienteEDocTest, AddressEncodedQueryKeepsEachValueWhole) {
  ASSERT_TRUE(cliente->setarParametrosEDoc(1, core::Variant::Null(), "Gerenciador eDoc"));
  cliente->GetEndereco("nfe", "imprime", {{"ChaveNota", "3526"}, {"Impressora", "HP Laser & Cia+1"}, {"url", "1"}});
  auto r = manager->Requests().back();
  EXPECT_EQ(r.Path, "/ManagerAPIWeb/nfe/imprime");
  EXPECT_EQ(r.Query, "ChaveNota=3526&Impressora=HP%20Laser%20%26%20Cia%2B1&url=1");
  EXPECT_EQ(r.Header("Cookie"), "ManagerAPIWeb=cnpj=12345678000199&grupo=GRUPO1&usuario=admin&senha=s3nh@;");
}

}  // namespace
}  // namespace edoctest
