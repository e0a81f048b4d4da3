// THttpClient against servers started inside the test on 127.0.0.1.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/net/Http.h"
#include "platform/net/Json.h"
#include "peers/HttpTestServer.h"
#include "testkit/Raised.h"

namespace fs = std::filesystem;
using net::THttpClient;

namespace {

// Echoes what arrived as JSON: method, body, content type and a few headers.
void Echo(const httplib::Request& req, httplib::Response& res) {
  net::Json j;
  j["method"] = req.method;
  j["body"] = req.body;
  j["contentType"] = req.get_header_value("Content-Type");
  j["accept"] = req.get_header_value("Accept");
  j["userAgent"] = req.get_header_value("User-Agent");
  j["contentLanguage"] = req.get_header_value("Content-Language");
  j["cookieCount"] = req.get_header_value_count("Cookie");
  j["cookie"] = req.get_header_value("Cookie");
  j["authorization"] = req.get_header_value("Authorization");
  j["extra"] = req.get_header_value("X-Extra");
  j["query"] = req.target.find('?') == std::string::npos ? "" : req.target.substr(req.target.find('?') + 1);
  net::Json params = net::Json::object();
  for (const auto& [k, v] : req.params) params[k] = v;
  j["params"] = params;
  net::Json files = net::Json::object();
  for (const auto& [k, f] : req.files)
    files[k] = {{"filename", f.filename}, {"content", f.content}, {"type", f.content_type}};
  j["files"] = files;
  res.set_content(j.dump(), "application/json");
}

class HttpClientTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto& s = server.Server();
    s.Get("/echo", Echo);
    s.Post("/echo", Echo);
    s.Put("/echo", Echo);
    s.Patch("/echo", Echo);
    s.Delete("/echo", Echo);
    s.Get("/login", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "sessao=abc123; Path=/");
      res.set_content("ok", "text/plain");
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_header("X-Reason", "no such document");
      res.set_content("Documento inexistente", "text/plain");
    });
    s.Get("/pdf", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string("%PDF-1.4\n") + std::string(100000, 'x'), "application/pdf");
    });
    s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(10000, 'b'), "text/plain");
    });
    s.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
      // No length announced: the limit must count what arrives.
      res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
        if (offset >= 10000) {
          sink.done();
          return true;
        }
        sink.write(std::string(1000, 'c').data(), 1000);
        return true;
      });
    });
    s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(mutex);
      released.wait_for(lock, std::chrono::seconds(2), [this] { return release; });
      res.set_content("late", "text/plain");
    });
    s.Get("/redirect", [this](const httplib::Request&, httplib::Response& res) {
      res.set_redirect(server.BaseUrl() + "/echo");
    });
    server.Start();
    tmp = fs::temp_directory_path() / ("nf_net_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(tmp);
  }
  void TearDown() override {
    Release();
    server.Stop();
    fs::remove_all(tmp);
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
    released.notify_all();
  }
  std::string Url(const std::string& path) const { return server.BaseUrl() + path; }
  static std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  peers::HttpTestServer server;
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  fs::path tmp;
};

TEST_F(HttpClientTest, VerbsSendTheirBodiesAndContentTypes) {
  struct Case {
    const char* name;
    std::function<std::string(THttpClient&, const std::string&)> call;
    const char* method;
    const char* body;
    const char* contentType;
  };
  const std::vector<Case> cases = {
      {"get", [](THttpClient& c, const std::string& u) { return c.Get(u); }, "GET", "", ""},
      {"raw post",
       [](THttpClient& c, const std::string& u) { return c.Post(u, "{\"a\":1}", "application/json"); },
       "POST", "{\"a\":1}", "application/json"},
      {"put", [](THttpClient& c, const std::string& u) { return c.Put(u, "<x/>", "text/xml"); },
       "PUT", "<x/>", "text/xml"},
      {"patch",
       [](THttpClient& c, const std::string& u) { return c.Patch(u, "{}", "application/json"); },
       "PATCH", "{}", "application/json"},
      {"delete with body",
       [](THttpClient& c, const std::string& u) { return c.Delete(u, "{\"id\":7}", "application/json"); },
       "DELETE", "{\"id\":7}", "application/json"},
      {"delete without body", [](THttpClient& c, const std::string& u) { return c.Delete(u); },
       "DELETE", "", ""},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    THttpClient client;
    auto j = net::ParseJson(tc.call(client, Url("/echo")));
    EXPECT_EQ(j["method"], tc.method);
    EXPECT_EQ(j["body"], tc.body);
    EXPECT_EQ(j["contentType"], tc.contentType);
    EXPECT_EQ(client.ResponseCode(), 200);
    EXPECT_EQ(client.Response().Headers.Value("content-type"), "application/json");
  }
}

TEST_F(HttpClientTest, FormPostEncodesEveryValueExactlyOnce) {
  THttpClient client;
  core::TStringList lines;
  lines.Add("ChaveNota=35191212345678000199550010000000011000000010");
  lines.Add("Justificativa=Erro de digitação & valor=10% a+b");
  lines.Add("arquivo=NumLote=1\r\nFormato=tx2\r\n");
  lines.Add("semValor");
  auto j = net::ParseJson(client.Post(Url("/echo"), lines));
  EXPECT_EQ(j["contentType"], "application/x-www-form-urlencoded");
  EXPECT_EQ(j["body"],
            "ChaveNota=35191212345678000199550010000000011000000010"
            "&Justificativa=Erro+de+digita%C3%A7%C3%A3o+%26+valor%3D10%25+a%2Bb"
            "&arquivo=NumLote%3D1%0D%0AFormato%3Dtx2%0D%0A&semValor=");
  EXPECT_EQ(j["params"]["Justificativa"], "Erro de digitação & valor=10% a+b");
  EXPECT_EQ(j["params"]["arquivo"], "NumLote=1\r\nFormato=tx2\r\n");
}

TEST_F(HttpClientTest, MultipartCarriesValuesAndFiles) {
  fs::path file = tmp / "nota.xml";
  std::ofstream(file) << "<nfeProc/>";
  THttpClient client;
  auto j = net::ParseJson(client.PostMultipart(
      Url("/echo"), {{"lote", "42", "", "", ""},
                     {"arquivo", "", file.string(), "", "text/xml"},
                     {"memoria", "conteúdo", "", "dados.txt", "text/plain"}}));
  EXPECT_EQ(j["files"]["lote"]["content"], "42");
  EXPECT_EQ(j["files"]["arquivo"]["filename"], "nota.xml");
  EXPECT_EQ(j["files"]["arquivo"]["content"], "<nfeProc/>");
  EXPECT_EQ(j["files"]["arquivo"]["type"], "text/xml");
  EXPECT_EQ(j["files"]["memoria"]["filename"], "dados.txt");
  EXPECT_EQ(j["files"]["memoria"]["content"], "conteúdo");

  const std::string absent = (tmp / "absent").string();
  EXPECT_EQ(testkit::Raised<core::EInOutError>(
                [&] { client.PostMultipart(Url("/echo"), {{"f", "", absent, "", ""}}); }),
            "Cannot open file \"" + absent + "\"");
}

TEST_F(HttpClientTest, ClientHeadersAndCustomLinesAreSent) {
  THttpClient client;
  client.Request.Accept = "*/*";
  client.Request.ContentLanguage = "pt-br";
  client.Request.CustomHeaders.Add("X-Extra: um valor");
  auto j = net::ParseJson(client.Get(Url("/echo")));
  EXPECT_EQ(j["accept"], "*/*");
  EXPECT_EQ(j["userAgent"], "Mozilla/3.0 (compatible; Indy Library)");
  EXPECT_EQ(j["contentLanguage"], "pt-br");
  EXPECT_EQ(j["extra"], "um valor");
}

TEST_F(HttpClientTest, CookieLineAndJarCookiesTravelInOneHeader) {
  THttpClient client;
  client.Request.CustomHeaders.Add(
      "Cookie: ManagerAPIWeb=cnpj=12345678000199&grupo=G1&usuario=admin&senha=s3gredo;");
  auto before = net::ParseJson(client.Get(Url("/echo")));
  EXPECT_EQ(before["cookie"], "ManagerAPIWeb=cnpj=12345678000199&grupo=G1&usuario=admin&senha=s3gredo;");

  client.Get(Url("/login"));
  ASSERT_EQ(client.Cookies().size(), 1u);
  EXPECT_EQ(client.Cookies()[0].Name, "sessao");
  EXPECT_EQ(client.Cookies()[0].Value, "abc123");
  auto after = net::ParseJson(client.Get(Url("/echo")));
  EXPECT_EQ(after["cookieCount"], 1);
  EXPECT_EQ(after["cookie"],
            "sessao=abc123; ManagerAPIWeb=cnpj=12345678000199&grupo=G1&usuario=admin&senha=s3gredo;");

  client.ClearCookies();
  EXPECT_TRUE(client.Cookies().empty());
  THttpClient other;  // jars are per client
  other.Get(Url("/echo"));
  EXPECT_TRUE(other.Cookies().empty());
}

TEST_F(HttpClientTest, BasicAndBearerAuthentication) {
  THttpClient basic;
  basic.Request.BasicAuthentication = true;
  basic.Request.Username = "usuario";
  basic.Request.Password = "senha";
  EXPECT_EQ(net::ParseJson(basic.Get(Url("/echo")))["authorization"], "Basic dXN1YXJpbzpzZW5oYQ==");

  THttpClient bearer;
  bearer.Request.BearerToken = "tok.en-123";
  EXPECT_EQ(net::ParseJson(bearer.Get(Url("/echo")))["authorization"], "Bearer tok.en-123");
}

TEST_F(HttpClientTest, AddressesAndHeaderLinesAreKeptWellFormed) {
  THttpClient client;
  auto j = net::ParseJson(client.Get(Url("/echo?Ordem=handle desc&NomeCidade=São Paulo")));
  EXPECT_EQ(j["query"], "Ordem=handle%20desc&NomeCidade=S%C3%A3o%20Paulo");
  EXPECT_EQ(j["params"]["NomeCidade"], "São Paulo");
  try {
    client.Get(Url("/echo?x=1\r\nX-Injected: 1"));
    FAIL() << "no error raised";
  } catch (const net::EInvalidUrl& e) {
    EXPECT_EQ(std::string(e.what()), "Invalid URL: control character in address");
  }
  client.Request.CustomHeaders.Add("X-Extra: a\r\nX-Injected: 1");
  try {
    client.Get(Url("/echo"));
    FAIL() << "no error raised";
  } catch (const net::ENetError& e) {
    EXPECT_EQ(std::string(e.what()), "Invalid header line: X-Extra");
  }
}

TEST_F(HttpClientTest, ErrorStatusCarriesStatusHeadersAndBody) {
  THttpClient client;
  try {
    client.Get(Url("/missing"));
    FAIL() << "no error raised";
  } catch (const net::EHttpProtocolError& e) {
    EXPECT_EQ(std::string(e.what()), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(e.ClassName(), "EHttpProtocolError");
    EXPECT_EQ(e.StatusCode(), 404);
    EXPECT_EQ(e.Body(), "Documento inexistente");
    EXPECT_EQ(e.Response().Headers.Value("x-reason"), "no such document");
  }
  EXPECT_EQ(client.ResponseCode(), 404);
  EXPECT_EQ(client.Response().Body, "Documento inexistente");
}

TEST_F(HttpClientTest, TransportFailuresAreToldApart) {
  THttpClient client;
  int port = peers::UnusedLocalPort();
  try {
    client.Get("http://127.0.0.1:" + std::to_string(port) + "/x");
    FAIL() << "no error raised";
  } catch (const net::EConnectionRefused& e) {
    EXPECT_EQ(std::string(e.what()), "Connection refused: 127.0.0.1:" + std::to_string(port));
  }
  try {
    client.Get("http://nohost.invalid/x");
    FAIL() << "no error raised";
  } catch (const net::EHostNotFound& e) {
    EXPECT_EQ(std::string(e.what()), "Host not found: nohost.invalid");
  }
  try {
    client.Get("ftp://127.0.0.1/x");
    FAIL() << "no error raised";
  } catch (const net::EInvalidUrl& e) {
    EXPECT_EQ(std::string(e.what()), "Invalid URL: ftp://127.0.0.1/x");
  }
}

TEST_F(HttpClientTest, SilentPeerTripsTheReadTimeout) {
  THttpClient client;
  client.ReadTimeout = 150;
  try {
    client.Get(Url("/slow"));
    FAIL() << "no error raised";
  } catch (const net::EReadTimeout& e) {
    EXPECT_EQ(std::string(e.what()),
              "Read timed out after 150 ms: 127.0.0.1:" + std::to_string(server.Port()));
  }
  Release();
  EXPECT_EQ(client.Get(Url("/slow")), "late");  // the client stays usable
}

TEST(HttpClientDropTest, PeerClosingWithoutReplyIsAClosedConnection) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::listen(fd, 1);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  int port = ntohs(addr.sin_port);
  std::thread peer([fd] {
    int c = ::accept(fd, nullptr, nullptr);
    char buf[4096];
    (void)!::read(c, buf, sizeof buf);
    ::close(c);
  });
  THttpClient client;
  try {
    client.Get("http://127.0.0.1:" + std::to_string(port) + "/");
    ADD_FAILURE() << "no error raised";
  } catch (const net::EConnectionClosed& e) {
    EXPECT_EQ(std::string(e.what()), "Connection closed by peer: 127.0.0.1:" + std::to_string(port));
  }
  peer.join();
  ::close(fd);
}

// A peer on 127.0.0.1 that takes one connection, reads the request and then
// answers with `answer` on that socket, on a thread of its own.
class RawPeer {
public:
  explicit RawPeer(std::function<void(int socket)> answer) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 1);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this, answer] {
      int c = ::accept(fd_, nullptr, nullptr);
      std::string request;
      char buf[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::read(c, buf, sizeof buf);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
      }
      answer(c);
      ::close(c);
    });
  }
  ~RawPeer() {
    thread_.join();
    ::close(fd_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  std::string Peer() const { return "127.0.0.1:" + std::to_string(port_); }

private:
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

void Send(int socket, const std::string& bytes) { (void)!::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

// A peer that keeps the connection alive a byte at a time never trips the
// read time-out; the request's deadline ends it.
TEST(HttpClientBoundsTest, TricklingPeerEndsAtTheDeadline) {
  RawPeer peer([](int c) {
    Send(c, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
    for (int i = 0; i < 100; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      if (::send(c, "x", 1, MSG_NOSIGNAL) != 1) break;  // the client has gone
    }
  });
  THttpClient client;
  client.ReadTimeout = 300;
  client.Deadline = 500;
  EXPECT_EQ(testkit::Raised<net::ERequestTimeout>([&] { client.Get(peer.Url()); }),
            "Request timed out after 500 ms: " + peer.Peer());
}

TEST(HttpClientBoundsTest, BytesThatAreNotHttpAreReportedAsSuch) {
  const std::string answers[] = {
      "SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n",
      std::string("\x16\x03\x01\x00\x2a\x02\x00\x00\x26\x03\x03", 11),
      "HTTP/1.1 OK\r\n\r\n",
  };
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer);
    RawPeer peer([&answer](int c) { Send(c, answer); });
    THttpClient client;
    EXPECT_EQ(testkit::Raised<net::ENotHttp>([&] { client.Get(peer.Url()); }),
              "Reply from " + peer.Peer() + " is not HTTP");
  }
}

TEST_F(HttpClientTest, ReplyBodiesLargerThanTheLimitAreRefused) {
  const std::string peer = "127.0.0.1:" + std::to_string(server.Port());
  struct Case {
    const char* path;
    long long limit;
    bool refused;
  } cases[] = {
      {"/big", 4096, true}, {"/big-chunked", 4096, true}, {"/big", 10000, false}, {"/big-chunked", 10000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.limit));
    THttpClient client;
    client.MaxReplyBytes = c.limit;
    if (c.refused) {
      EXPECT_EQ(testkit::Raised<net::EReplyTooLarge>([&] { client.Get(Url(c.path)); }),
                "Reply from " + peer + " larger than " + std::to_string(c.limit) + " bytes");
      fs::path target = tmp / "grande.txt";
      EXPECT_EQ(testkit::Raised<net::EReplyTooLarge>([&] { client.Download(Url(c.path), target.string()); }),
                "Reply from " + peer + " larger than " + std::to_string(c.limit) + " bytes");
      EXPECT_TRUE(fs::is_empty(tmp)) << "a partial download was left behind";
    } else {
      EXPECT_EQ(client.Get(Url(c.path)).size(), 10000u);
    }
  }
}

// A listener whose accept queue is full drops further connection attempts,
// so a connect never completes: the connect time-out, not the read one.
TEST(HttpClientConnectTest, UnansweredConnectTripsTheConnectTimeout) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(fd, 0), 0);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  std::vector<int> fillers;
  for (int i = 0; i < 3; ++i) {
    int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fillers.push_back(c);
  }
  THttpClient client;
  client.ConnectTimeout = 200;
  client.ReadTimeout = 5000;
  std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
  try {
    client.Get(url);
    ADD_FAILURE() << "no error raised";
  } catch (const net::EConnectTimeout& e) {
    EXPECT_EQ(std::string(e.what()),
              "Connect timed out after 200 ms: 127.0.0.1:" + std::to_string(ntohs(addr.sin_port)));
  }
  for (int c : fillers) ::close(c);
  ::close(fd);
}

TEST(HttpSettingsTest, NewClientsStartFromTheDefaults) {
  THttpClient before;
  EXPECT_EQ(before.ConnectTimeout, 10000);
  EXPECT_EQ(before.ReadTimeout, 60000);
  EXPECT_EQ(before.Deadline, 600000);
  EXPECT_EQ(before.MaxReplyBytes, 256LL * 1024 * 1024);
  net::HttpSettings saved = net::DefaultHttpSettings();
  net::DefaultHttpSettings().ReadTimeoutMs = 1234;
  net::DefaultHttpSettings().CAFile = "/etc/nf/ca.pem";
  THttpClient after;
  EXPECT_EQ(after.ReadTimeout, 1234);
  EXPECT_EQ(after.CAFile, "/etc/nf/ca.pem");
  EXPECT_EQ(before.ReadTimeout, 60000);
  net::DefaultHttpSettings() = saved;
}

TEST_F(HttpClientTest, DownloadWritesTheWholeFileOrNothing) {
  THttpClient client;
  fs::path target = tmp / "danfe.pdf";
  client.Download(Url("/pdf"), target.string());
  std::string content = ReadFile(target);
  EXPECT_EQ(content.size(), 9u + 100000u);
  EXPECT_EQ(content.substr(0, 8), "%PDF-1.4");

  std::ofstream(target, std::ios::trunc) << "anterior";
  EXPECT_EQ(testkit::Raised<net::EHttpProtocolError>([&] { client.Download(Url("/missing"), target.string()); }),
            "HTTP/1.1 404 Not Found");
  EXPECT_EQ(client.Response().Body, "Documento inexistente");
  EXPECT_EQ(ReadFile(target), "anterior");
  const std::string closed = "127.0.0.1:" + std::to_string(peers::UnusedLocalPort());
  EXPECT_EQ(testkit::Raised<net::EConnectionRefused>([&] { client.Download("http://" + closed, target.string()); }),
            "Connection refused: " + closed);
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(tmp)) ++files;
  EXPECT_EQ(files, 1) << "a temporary file was left behind";

  try {
    client.Download(Url("/pdf"), (tmp / "no" / "such" / "dir.pdf").string());
    FAIL() << "no error raised";
  } catch (const core::EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + (tmp / "no" / "such" / "dir.pdf").string() +
                                         "\": No such file or directory");
  }
}

TEST_F(HttpClientTest, RedirectsAreFollowedOnlyWhenAskedAndNeverCarryCredentialsAway) {
  peers::HttpTestServer other;  // outlives the client's kept-alive connection
  other.Server().Get("/echo", Echo);
  other.Server().Get("/away", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(Url("/echo"));
  });
  other.Start();
  THttpClient client;
  client.Request.CustomHeaders.Add("Cookie: ManagerAPIWeb=senha=x;");
  EXPECT_EQ(testkit::Raised<net::EHttpProtocolError>([&] { client.Get(Url("/redirect")); }), "HTTP/1.1 302 Found");
  EXPECT_EQ(client.ResponseCode(), 302);

  client.HandleRedirects = true;
  auto same = net::ParseJson(client.Get(Url("/redirect")));
  EXPECT_EQ(same["cookie"], "ManagerAPIWeb=senha=x;");
  EXPECT_EQ(client.Response().Url, Url("/echo"));

  client.Request.BearerToken = "segredo";
  auto away = net::ParseJson(client.Get(other.BaseUrl() + "/away"));
  EXPECT_EQ(away["cookie"], "");
  EXPECT_EQ(away["authorization"], "");
}

TEST_F(HttpClientTest, TraceMasksPasswordsCookiesAndTokens) {
  THttpClient client;
  std::vector<std::string> trace;
  client.OnTrace = [&](const std::string& line) { trace.push_back(line); };
  client.Request.CustomHeaders.Add("Cookie: ManagerAPIWeb=cnpj=1&grupo=G&usuario=u&senha=s3gredo;");
  client.Request.BearerToken = "tok-secreto";
  client.Get(Url("/echo?ChaveNota=123&senha=s3gredo"));
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_EQ(trace[0], "GET " + Url("/echo?ChaveNota=123&senha=***") +
                          " -> 200\n  Accept: text/html, */*\n  Cookie: ManagerAPIWeb=***\n"
                          "  Authorization: Bearer ***");
}

TEST(HttpEncodingTest, EncodersAndDecoders) {
  struct Case {
    std::string plain, form, url;
  };
  const std::vector<Case> cases = {
      {"abc-XYZ_0.9*~", "abc-XYZ_0.9*%7E", "abc-XYZ_0.9%2A~"},
      {"a b&c=d", "a+b%26c%3Dd", "a%20b%26c%3Dd"},
      {"ção/€", "%C3%A7%C3%A3o%2F%E2%82%AC", "%C3%A7%C3%A3o%2F%E2%82%AC"},
      {"1+1%\r\n", "1%2B1%25%0D%0A", "1%2B1%25%0D%0A"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(net::FormEncode(c.plain), c.form);
    EXPECT_EQ(net::UrlEncode(c.plain), c.url);
    EXPECT_EQ(net::FormDecode(c.form), c.plain);
    EXPECT_EQ(net::UrlDecode(c.url), c.plain);
  }
  EXPECT_EQ(net::FormDecode("100%+x%zz%4"), "100% x%zz%4");
  EXPECT_EQ(net::UrlDecode("a+b"), "a+b");
  auto fields = net::ParseForm("Campos=a,b&Filtro=chave=1+and+lote=2&getconfig&&x=");
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[1], (std::pair<std::string, std::string>{"Filtro", "chave=1 and lote=2"}));
  EXPECT_EQ(fields[2], (std::pair<std::string, std::string>{"getconfig", ""}));
  EXPECT_EQ(net::BuildForm({{"a b", "c&d"}, {"e", ""}}), "a+b=c%26d&e=");
}

TEST(HttpEncodingTest, RedactionHelpers) {
  EXPECT_EQ(net::RedactUrl("http://user:pw@host:8080/p?Token=abc&Grupo=G#f"),
            "http://user:***@host:8080/p?Token=***&Grupo=G#f");
  EXPECT_EQ(net::RedactHeader("Authorization", "Basic dXNlcjpwdw=="), "Authorization: Basic ***");
  EXPECT_EQ(net::RedactHeader("Set-Cookie", "id=42; Path=/; HttpOnly"), "Set-Cookie: id=***");
  EXPECT_EQ(net::RedactHeader("Cookie", "a=1; b=2"), "Cookie: a=***; b=***");
  EXPECT_EQ(net::RedactHeader("Accept", "*/*"), "Accept: */*");
}

}  // namespace

namespace {

class HttpsClientTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("nf_tls_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir / "good");
    fs::create_directories(dir / "other");
    good = peers::MakeSelfSignedCertificate((dir / "good").string(), "IP:127.0.0.1");
    other = peers::MakeSelfSignedCertificate((dir / "other").string(), "DNS:outro.example");
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  peers::TestCertificate good, other;
};

TEST_F(HttpsClientTest, PeersAreVerifiedAndNeverSilentlyTrusted) {
  std::string url;
  {
    peers::HttpTestServer server(good.CertFile, good.KeyFile);
    server.Server().Get("/x", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("seguro", "text/plain");
    });
    server.Start();
    url = server.BaseUrl() + "/x";
    std::string peer = "127.0.0.1:" + std::to_string(server.Port());

    THttpClient untrusted;
    try {
      untrusted.Get(url);
      ADD_FAILURE() << "an unknown certificate was accepted";
    } catch (const net::ETlsError& e) {
      EXPECT_EQ(std::string(e.what()), "TLS error with " + peer + ": SSL certificate problem: self-signed certificate");
    }
    {
      THttpClient trusted;
      trusted.CAFile = good.CertFile;
      EXPECT_EQ(trusted.Get(url), "seguro");
    }
    THttpClient wrongAnchor;
    wrongAnchor.CAFile = other.CertFile;
    EXPECT_EQ(testkit::Raised<net::ETlsError>([&] { wrongAnchor.Get(url); }),
              "TLS error with " + peer + ": SSL certificate problem: self-signed certificate");
  }
  // A certificate that the client trusts but that names another host.
  peers::HttpTestServer server(other.CertFile, other.KeyFile);
  server.Server().Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
  server.Start();
  THttpClient client;
  client.CAFile = other.CertFile;
  try {
    client.Get(server.BaseUrl() + "/x");
    ADD_FAILURE() << "a certificate for another host was accepted";
  } catch (const net::ETlsError& e) {
    EXPECT_EQ(std::string(e.what()), "TLS error with 127.0.0.1:" + std::to_string(server.Port()) +
                                         ": SSL: no alternative certificate subject name matches target host name '127.0.0.1'");
  }
}

}  // namespace

namespace {

// A peer on 127.0.0.1 that answers every GET on a kept-alive connection and
// drops the connection of the first request of any other method without a
// word, answering later ones; it counts what arrives by method.
class DroppingPeer {
public:
  DroppingPeer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 8);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] {
      for (;;) {
        int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        std::lock_guard<std::mutex> lock(m_);
        if (stopping_) {
          ::close(c);
          return;
        }
        connections_.emplace_back([this, c] { Serve(c); });
      }
    });
  }
  ~DroppingPeer() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stopping_ = true;
    }
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    acceptor_.join();
    for (auto& t : connections_) t.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int Arrivals(const std::string& method) {
    std::lock_guard<std::mutex> lock(m_);
    return method == "GET" ? gets_ : others_;
  }

private:
  void Serve(int c) {
    std::string pending;
    char buf[4096];
    for (;;) {
      size_t end;
      while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
        ssize_t n = ::read(c, buf, sizeof buf);
        if (n <= 0) {
          ::close(c);
          return;
        }
        pending.append(buf, static_cast<size_t>(n));
      }
      std::string head = pending.substr(0, end);
      size_t length = 0;
      size_t cl = head.find("Content-Length: ");
      if (cl != std::string::npos) length = std::stoul(head.substr(cl + 16));
      while (pending.size() < end + 4 + length) {
        ssize_t n = ::read(c, buf, sizeof buf);
        if (n <= 0) break;
        pending.append(buf, static_cast<size_t>(n));
      }
      pending.erase(0, std::min(pending.size(), end + 4 + length));
      bool drop = false;
      {
        std::lock_guard<std::mutex> lock(m_);
        if (head.rfind("GET ", 0) == 0) {
          ++gets_;
        } else {
          drop = ++others_ == 1;
        }
      }
      if (drop) {
        ::close(c);
        return;
      }
      Send(c, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::mutex m_;
  bool stopping_ = false;
  int gets_ = 0, others_ = 0;
  std::thread acceptor_;
  std::vector<std::thread> connections_;
};

}  // namespace

// A request that changes state is never sent again by the transport: when
// the peer drops the connection without answering, the caller hears of it
// and the peer has seen the request once.
TEST(HttpClientDropTest, ARequestThatChangesStateReachesThePeerOnceWhenTheConnectionDrops) {
  const char* methods[] = {"POST", "PATCH", "PUT", "DELETE"};
  for (const char* method : methods) {
    SCOPED_TRACE(method);
    DroppingPeer peer;
    THttpClient client;
    EXPECT_EQ(client.Get(peer.Url("/ManagerAPIWeb/nfe/status")), "ok");
    net::HttpRequest r;
    r.Method = method;
    r.Url = peer.Url("/ManagerAPIWeb/nfe/envia");
    r.HasBody = true;
    r.Body = "arquivo=x";
    r.ContentType = "application/x-www-form-urlencoded";
    EXPECT_THROW(client.Execute(r), net::EConnectionClosed);
    EXPECT_EQ(peer.Arrivals(method), 1);
    // A GET may still go on the connection kept alive.
    EXPECT_EQ(client.Get(peer.Url("/ManagerAPIWeb/nfe/status")), "ok");
  }
}
