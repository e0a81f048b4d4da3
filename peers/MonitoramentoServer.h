// A local trip-monitoring service for the tests and the demo: an HTTPS
// server on 127.0.0.1 with a certificate of an authority made for it
// (CaFile() is what a client must trust), in one of three kinds:
//   Pathfind  POST <login> {"operationCode","userCode","uuid"} with the
//             configured operator, user and password answers {"token":..};
//             every other request needs "Authorization: Bearer <token>".
//   Ravex     POST <login> as a multipart form with password, username and
//             grant_type "password" answers {"access_token":..}; then bearer.
//   Trafegus  every request needs basic authentication with the configured
//             user and password and the header "X-App-Trafegus" with the
//             configured application code.
// A request that fails its check is answered 401. Every request is
// recorded before it is answered (the login's too); Reply sets the answer
// of a path (decoded, without the query) from then on; ReplyUnder the answer
// of every path that starts with a prefix and has no answer of its own (the
// longest prefix wins: a search's "not found" for any key, say); any other
// path answers 404 {}.
//
// Threads: requests are served on the server's workers; every method may be
// called from the test thread while the server runs.
#pragma once
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "peers/HttpTestServer.h"

namespace peers {

enum class MonitoramentoKind { Pathfind, Trafegus, Ravex };

inline constexpr const char* kMonitoramentoLoginPath = "/api/login";

struct MonitoramentoRequest {
  std::string Method;
  std::string Target;  // path and query, as sent
  std::string Path;    // decoded path
  std::string Authorization;
  std::string AppHeader;  // X-App-Trafegus
  std::string ContentType;
  std::string Body;
  bool Accepted = false;  // passed the authentication check
};

struct MonitoramentoCredentials {
  std::string User;
  std::string Password;
  std::string Operator;  // Pathfind's operationCode
  std::string AppCode;   // Trafegus's X-App-Trafegus
};

class MonitoramentoServer {
public:
  MonitoramentoServer(MonitoramentoKind kind, MonitoramentoCredentials credentials);  // started
  ~MonitoramentoServer();
  MonitoramentoServer(const MonitoramentoServer&) = delete;
  MonitoramentoServer& operator=(const MonitoramentoServer&) = delete;

  std::string BaseUrl() const { return server_.BaseUrl(); }  // "https://127.0.0.1:<port>"
  const std::string& CaFile() const { return ca_.CaFile; }
  MonitoramentoKind Kind() const { return kind_; }
  void Stop();

  // The next logins fail with this answer (status 0: they succeed again).
  void FailLogins(int status, const std::string& body);
  // Tokens issued so far ("" before the first).
  std::string LatestToken() const;
  int LoginCount() const;

  // The answer of `path` from now on.
  void Reply(const std::string& path, int status, const std::string& body);
  void ReplyUnder(const std::string& prefix, int status, const std::string& body);
  void ClearReplies();  // every path answers 404 {} again
  std::vector<MonitoramentoRequest> Requests() const;

private:
  void Atende(const httplib::Request& req, httplib::Response& res);
  bool Login(const httplib::Request& req, httplib::Response& res);

  std::string dir_;
  TestCertificateAuthority ca_;
  HttpTestServer server_;
  MonitoramentoKind kind_;
  MonitoramentoCredentials credentials_;
  mutable std::mutex mutex_;
  std::vector<std::string> tokens_;
  int logins_ = 0;
  int failStatus_ = 0;
  std::string failBody_;
  std::map<std::string, std::pair<int, std::string>> replies_;
  std::map<std::string, std::pair<int, std::string>> prefixReplies_;
  std::vector<MonitoramentoRequest> requests_;
};

}  // namespace peers
