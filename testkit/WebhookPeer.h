// A local HTTPS webhook service on 127.0.0.1 for the integration console's
// tests: its certificate is signed by an authority made for the test, whose
// certificate (CaFile) the client must trust; the peer records every request
// and answers with the reply the test set.
//
// Ownership: the peer owns its server, thread and certificate folder (removed
// when it is destroyed). Trust() makes the platform's HTTP clients created
// afterwards trust the test authority, until the peer is destroyed.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "peers/HttpTestServer.h"

namespace testkit {

struct WebhookRequest {
  std::string Method;
  std::string Path;
  std::string Authorization;
  std::string ContentType;
  std::string ContentEncoding;
  std::string Accept;
  std::string UserAgent;
  std::string Body;
};

class WebhookPeer {
public:
  WebhookPeer();  // started
  ~WebhookPeer();
  WebhookPeer(const WebhookPeer&) = delete;
  WebhookPeer& operator=(const WebhookPeer&) = delete;

  std::string BaseUrl() const { return server_.BaseUrl(); }  // "https://127.0.0.1:<port>"
  const std::string& CaFile() const { return ca_.CaFile; }
  void Trust();

  // The reply to the next requests (200 {"status":"OK","mensagem":"Recebido"} at first).
  void Reply(int status, const std::string& body);
  std::vector<WebhookRequest> Requests() const;

private:
  std::string dir_;
  peers::TestCertificateAuthority ca_;
  peers::HttpTestServer server_;
  mutable std::mutex mutex_;
  int status_ = 200;
  std::string body_ = R"({"status":"OK","mensagem":"Recebido"})";
  std::vector<WebhookRequest> requests_;
  std::string previousCaFile_;
  bool trusted_ = false;
};

}  // namespace testkit
