// A cpp-httplib server on 127.0.0.1 and a free port, run on its own thread
// for the length of a test or a demo run. Register handlers on Server() before Start().
//
// Ownership: the object owns the server and its thread; Stop() (also run by
// the destructor) waits for the thread, and for connections that clients
// still keep alive (up to 5 s): let clients go before their server.
// Handlers run on the server's worker threads: what they share with the test
// needs a lock.
#pragma once
#include <memory>
#include <string>
#include <thread>

// The packaged library is built with TLS support; the declarations must match.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>

namespace peers {

class HttpTestServer {
public:
  HttpTestServer();
  // A TLS server with this certificate and key (PEM files); BaseUrl() is
  // then "https://127.0.0.1:<port>".
  HttpTestServer(const std::string& certFile, const std::string& keyFile);
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  httplib::Server& Server() { return *server_; }
  // Binds a free port and starts serving; returns once requests are accepted.
  void Start();
  void Stop();
  int Port() const { return port_; }
  std::string BaseUrl() const;  // "http://127.0.0.1:<port>"

private:
  std::unique_ptr<httplib::Server> server_;
  bool tls_ = false;
  std::thread thread_;
  int port_ = 0;
};

// A self-signed certificate (EC P-256, valid for a day) for `subjectAltName`
// (e.g. "IP:127.0.0.1" or "DNS:outro.example"), written as PEM files in
// `dir`; the certificate is its own trust anchor (the CA file of a client).
struct TestCertificate {
  std::string CertFile;
  std::string KeyFile;
};
TestCertificate MakeSelfSignedCertificate(const std::string& dir, const std::string& subjectAltName);

// A certificate authority made for one test (EC P-256, a day long) and a
// server certificate it signed for `subjectAltName`, written as PEM files
// in `dir`: CaFile is what a client trusts, Server what the server shows.
// The authority's key is thrown away once it has signed.
struct TestCertificateAuthority {
  std::string CaFile;
  TestCertificate Server;
};
TestCertificateAuthority MakeTestCertificateAuthority(const std::string& dir, const std::string& subjectAltName);

// A folder of the run's own under the temporary folder ("<prefix>-XXXXXX"),
// for a peer's certificate files; the peer removes it.
std::string MakePrivateFolder(const std::string& prefix);

// Sends every request (GET, POST, PUT, PATCH, DELETE on any path) to `handler`.
void HandleEveryRequest(httplib::Server& server, const httplib::Server::Handler& handler);

// A local port on which nothing listens (bound, then released), for
// refused-connection tests.
int UnusedLocalPort();

}  // namespace peers
