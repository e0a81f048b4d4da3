// A cpp-httplib server on 127.0.0.1 and a free port, run on its own thread
// for the length of a test. Register handlers on Server() before Start().
//
// Ownership: the object owns the server and its thread; Stop() (also run by
// the destructor) waits for the thread, and for connections that clients
// still keep alive (up to 5 s): let clients go before their server. Handlers run on the server's worker
// threads: what they share with the test needs a lock.
#pragma once
#include <memory>
#include <string>
#include <thread>

// The packaged library is built with TLS support; the declarations must match.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>

namespace testkit {

class HttpTestServer {
public:
  HttpTestServer();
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
  std::thread thread_;
  int port_ = 0;
};

// A local port on which nothing listens (bound, then released), for
// refused-connection tests.
int UnusedLocalPort();

}  // namespace testkit
