// WebhookPeer: the test authority's files in a private folder, then a TLS
// server that answers every method on every path.
#include "testkit/WebhookPeer.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "platform/net/Http.h"

namespace testkit {

// Construction makes the folder, then the authority's files in it, then the server that uses them,
// so the members' declaration order matters. The handler records each request and builds its reply
// under the mutex that Reply() and Requests() also take. Trust() changes a process-wide setting,
// which the destructor puts back.
WebhookPeer::WebhookPeer()
    : dir_(peers::MakePrivateFolder("nf-webhook")),
      ca_(peers::MakeTestCertificateAuthority(dir_, "IP:127.0.0.1")),
      server_(ca_.Server.CertFile, ca_.Server.KeyFile) {
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back({req.method, req.path, req.get_header_value("Authorization"),
                         req.get_header_value("Content-Type"), req.get_header_value("Content-Encoding"),
                         req.get_header_value("Accept"), req.get_header_value("User-Agent"), req.body});
    res.status = status_;
    if (!body_.empty()) res.set_content(body_, "application/json");
  };
  peers::HandleEveryRequest(server_.Server(), handler);
  server_.Start();
}

WebhookPeer::~WebhookPeer() {
  if (trusted_) net::DefaultHttpSettings().CAFile = previousCaFile_;
  // Stopped explicitly because mutex_ and requests_, which the handler uses, are declared after
  // server_ and so destroyed before it.
  server_.Stop();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void WebhookPeer::Trust() {
  // Saved on the first call alone; a second would save the test's own file.
  if (!trusted_) previousCaFile_ = net::DefaultHttpSettings().CAFile;
  trusted_ = true;
  net::DefaultHttpSettings().CAFile = ca_.CaFile;
}

void WebhookPeer::Reply(int status, const std::string& body) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_ = status;
  body_ = body;
}

std::vector<WebhookRequest> WebhookPeer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

}  // namespace testkit
