// MonitoramentoServer: the test authority's files in a private folder, then
// a TLS server whose one handler records the request, checks its
// authentication and answers the login or the path's scripted reply.
#include "peers/MonitoramentoServer.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace peers {

namespace {

using Json = nlohmann::json;

void Responde(httplib::Response& res, int status, const std::string& body) {
  res.status = status;
  res.set_content(body, "application/json");
}

}  // namespace

// The class declares dir_, ca_ and server_ in this order, and each is built from the one before
// it, so reordering those fields would pass an unbuilt member on. Start comes last because a
// request may reach Atende as soon as the server runs.
MonitoramentoServer::MonitoramentoServer(MonitoramentoKind kind, MonitoramentoCredentials credentials)
    : dir_(MakePrivateFolder("nf-monitoramento")),
      ca_(MakeTestCertificateAuthority(dir_, "IP:127.0.0.1")),
      server_(ca_.Server.CertFile, ca_.Server.KeyFile),
      kind_(kind),
      credentials_(std::move(credentials)) {
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { Atende(req, res); };
  HandleEveryRequest(server_.Server(), handler);
  server_.Start();
}

// The server is stopped before the folder its certificate files were made for is removed. The
// error_code overload keeps a failed removal from throwing out of the destructor.
MonitoramentoServer::~MonitoramentoServer() {
  Stop();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void MonitoramentoServer::Stop() { server_.Stop(); }

// The failure stays in force for every later login until another call changes it; status 0 turns
// it off, whatever the body.
void MonitoramentoServer::FailLogins(int status, const std::string& body) {
  std::lock_guard<std::mutex> lock(mutex_);
  failStatus_ = status;
  failBody_ = body;
}

std::string MonitoramentoServer::LatestToken() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tokens_.empty() ? "" : tokens_.back();
}

// Counts attempts, refused ones included; a Trafegus server stays at 0 because its requests never
// reach Login.
int MonitoramentoServer::LoginCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return logins_;
}

void MonitoramentoServer::Reply(const std::string& path, int status, const std::string& body) {
  std::lock_guard<std::mutex> lock(mutex_);
  replies_[path] = {status, body};
}

void MonitoramentoServer::ReplyUnder(const std::string& prefix, int status, const std::string& body) {
  std::lock_guard<std::mutex> lock(mutex_);
  prefixReplies_[prefix] = {status, body};
}

// Clears scripted paths only: a failure set by FailLogins, the issued tokens and the recorded
// requests stay.
void MonitoramentoServer::ClearReplies() {
  std::lock_guard<std::mutex> lock(mutex_);
  replies_.clear();
  prefixReplies_.clear();
}

std::vector<MonitoramentoRequest> MonitoramentoServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

// Called with the lock held.
bool MonitoramentoServer::Login(const httplib::Request& req, httplib::Response& res) {
  // Counted before any check, so a refused login also uses up a number: after one failure, the
  // first token issued begins "tok-2-".
  ++logins_;
  if (failStatus_ != 0) {
    Responde(res, failStatus_, failBody_);
    return false;
  }
  bool certo = false;
  if (kind_ == MonitoramentoKind::Pathfind) {
    // A body that is not JSON, is not an object or holds a field of another type throws here; the
    // empty catch leaves certo false, which ends in the 401 below.
    try {
      Json j = Json::parse(req.body);
      certo = j.value("operationCode", "") == credentials_.Operator && j.value("userCode", "") == credentials_.User &&
              j.value("uuid", "") == credentials_.Password;
    } catch (const std::exception&) {
    }
  } else {
    auto campo = [&req](const char* nome) { return req.has_file(nome) ? req.get_file_value(nome).content : ""; };
    certo = req.is_multipart_form_data() && campo("username") == credentials_.User &&
            campo("password") == credentials_.Password && campo("grant_type") == "password";
  }
  if (!certo) {
    Responde(res, 401, R"({"error":"invalid_grant"})");
    return false;
  }
  const std::string token = "tok-" + std::to_string(logins_) + "-" + std::to_string(server_.Port());
  // Earlier tokens stay in the list and remain valid after a new login.
  tokens_.push_back(token);
  if (kind_ == MonitoramentoKind::Pathfind)
    Responde(res, 200, Json{{"token", token}}.dump());
  else
    Responde(res, 200, Json{{"access_token", token}, {"token_type", "bearer"}, {"expires_in", 7200}}.dump());
  return true;
}

void MonitoramentoServer::Atende(const httplib::Request& req, httplib::Response& res) {
  // Held until the answer is filled in, so the check, the record and the chosen reply see one
  // state. The mutex is not recursive: nothing called from here may use the public methods that
  // lock it.
  std::lock_guard<std::mutex> lock(mutex_);
  MonitoramentoRequest r{req.method,
                         req.target,
                         req.path,
                         req.get_header_value("Authorization"),
                         req.get_header_value("X-App-Trafegus"),
                         req.get_header_value("Content-Type"),
                         req.body,
                         false};
  const std::string autorizacao = r.Authorization;
  // Trafegus has no login step, so there this path goes through the basic check like any other.
  if (kind_ != MonitoramentoKind::Trafegus && req.method == "POST" && req.path == kMonitoramentoLoginPath) {
    r.Accepted = Login(req, res);
    requests_.push_back(r);
    return;
  }
  if (kind_ == MonitoramentoKind::Trafegus) {
    // The helper returns a header name and value; second is the value, compared whole with what
    // was sent.
    r.Accepted = autorizacao ==
                     httplib::make_basic_authentication_header(credentials_.User, credentials_.Password).second &&
                 r.AppHeader == credentials_.AppCode;
  } else {
    for (const std::string& t : tokens_)
      if (autorizacao == "Bearer " + t) r.Accepted = true;
  }
  // Recorded before the refusal, so requests answered 401 also appear, with Accepted false.
  requests_.push_back(r);
  if (!r.Accepted) return Responde(res, 401, R"({"message":"Unauthorized"})");
  auto it = replies_.find(req.path);
  if (it != replies_.end()) return Responde(res, it->second.first, it->second.second);
  const std::pair<int, std::string>* under = nullptr;
  std::size_t longest = 0;
  // With prefixes "/a/" and "/a/b/", the path "/a/b/7" matches both and takes the second, 5
  // characters against 3. The >= lets an empty prefix, of length 0, serve as a catch-all.
  for (const auto& [prefix, reply] : prefixReplies_)
    if (req.path.compare(0, prefix.size(), prefix) == 0 && prefix.size() >= longest) {
      longest = prefix.size();
      // Points into the map, which is sound only while the lock is held.
      under = &reply;
    }
  if (under) return Responde(res, under->first, under->second);
  Responde(res, 404, "{}");
}

}  // namespace peers
