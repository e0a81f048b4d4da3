// CheckoutServer: the test authority's files in a private folder, then a TLS
// server whose one handler records the request, checks its credentials and
// answers by path.
#include "peers/CheckoutServer.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/core/DateTime.h"

namespace peers {

namespace {

using Json = nlohmann::ordered_json;

std::string Agora() { return core::IsoDateTimeZ(core::Now()); }

// A number or a text of digits, as the link document sends amounts.
long long Centavos(const Json& v) {
  // Integers pass as they are and digit texts are converted, so 1500 and "1500" both give 1500.
  // Anything else, such as "15.00", a fraction or a missing value, gives 0.
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    if (!s.empty() && s.find_first_not_of("0123456789") == std::string::npos) return std::stoll(s);
  }
  return 0;
}

void Responde(httplib::Response& res, int status, const Json& corpo) {
  res.status = status;
  res.set_content(corpo.dump(), "application/json");
}

// "/a/b/c" without the leading slash, split at '/'.
std::vector<std::string> Partes(const std::string& caminho) {
  std::vector<std::string> partes;
  std::string atual;
  // The loop runs one step past the end so that the last part is pushed as well. "/a/b" gives "a"
  // and "b", "/a/" gives "a" and an empty part, and an empty path gives one empty part.
  for (size_t i = caminho.empty() || caminho[0] != '/' ? 0 : 1; i <= caminho.size(); ++i) {
    if (i == caminho.size() || caminho[i] == '/') {
      partes.push_back(atual);
      atual.clear();
    } else {
      atual += caminho[i];
    }
  }
  return partes;
}

// The parts after `prefixo` ("a/b"), when the path begins with it.
bool Depois(const std::vector<std::string>& partes, const std::string& prefixo, std::vector<std::string>& resto) {
  // Compares whole parts, so "a/bc" does not begin with "a/b". On a match resto is what follows,
  // empty when the path equals the prefix; otherwise resto is left untouched.
  std::vector<std::string> p = Partes(prefixo);
  if (partes.size() < p.size()) return false;
  for (size_t i = 0; i < p.size(); ++i)
    if (partes[i] != p[i]) return false;
  resto.assign(partes.begin() + static_cast<long>(p.size()), partes.end());
  return true;
}

}  // namespace

CheckoutServer::CheckoutServer(std::string clientId, std::string clientSecret)
    : dir_(MakePrivateFolder("nf-checkout")),
      ca_(MakeTestCertificateAuthority(dir_, "IP:127.0.0.1")),
      server_(ca_.Server.CertFile, ca_.Server.KeyFile),
      clientId_(std::move(clientId)),
      clientSecret_(std::move(clientSecret)) {
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { Atende(req, res); };
  HandleEveryRequest(server_.Server(), handler);
  // Started last, when every member the handler uses is ready; requests are served as soon as the
  // constructor returns.
  server_.Start();
}

CheckoutServer::~CheckoutServer() {
  // The server stops before its files and the handler's state disappear. The error_code form of
  // remove_all reports failure without throwing out of the destructor.
  Stop();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void CheckoutServer::Stop() { server_.Stop(); }

void CheckoutServer::SetTokenLifetime(int seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  lifetime_ = seconds;
}

// Tokens handed out so far get 401 from here on. The issue counter is not reset, so a later token
// never repeats a revoked one.
void CheckoutServer::RevokeTokens() {
  std::lock_guard<std::mutex> lock(mutex_);
  validTokens_.clear();
}

std::string CheckoutServer::LatestToken() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return validTokens_.empty() ? "" : validTokens_.back();
}

void CheckoutServer::SetOrder(const std::string& orderNumber, const CheckoutOrder& order) {
  std::lock_guard<std::mutex> lock(mutex_);
  orders_[orderNumber] = order;
}

void CheckoutServer::AddLinkPayment(const std::string& linkId, const std::string& orderNumber,
                                    const std::string& status, long long price) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An unknown link id is created by the lookup, so payments can be added without a POST. The date
  // is taken now and stays the same in later replies.
  links_[linkId].pagamentos.push_back({orderNumber, status, Agora(), price});
}

void CheckoutServer::ForgetLink(const std::string& linkId) {
  std::lock_guard<std::mutex> lock(mutex_);
  links_.erase(linkId);
}

// Replies queue up and are used one per request, but only by requests with a valid token; token
// requests do not take one.
void CheckoutServer::ReplyNext(int status, const std::string& body) {
  std::lock_guard<std::mutex> lock(mutex_);
  scripted_.emplace_back(status, body);
}

std::vector<CheckoutRequest> CheckoutServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void CheckoutServer::Atende(const httplib::Request& req, httplib::Response& res) {
  // Held for the whole request, so requests are handled one at a time and nothing called from here
  // may take the mutex again.
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string autorizacao = req.get_header_value("Authorization");
  // Recorded before any check, so refused requests show up too. The record keeps the target with
  // its query string, while routing below uses the bare path.
  requests_.push_back({req.method, req.target, autorizacao, req.get_header_value("Content-Type"), req.body});
  const std::vector<std::string> partes = Partes(req.path);
  std::vector<std::string> resto;

  // The one route that takes Basic credentials instead of a token, so it has to come before the
  // token check.
  if (Depois(partes, kCheckoutTokenPath, resto) && resto.empty() && req.method == "POST") {
    if (autorizacao != httplib::make_basic_authentication_header(clientId_, clientSecret_).second)
      return Responde(res, 401, Json{{"error", "invalid_client"}});
    // The counter makes tokens differ within a server, and the port sets apart those of servers
    // running at the same time. Earlier tokens stay valid.
    validTokens_.push_back("tok-" + std::to_string(++tokensIssued_) + "-" + std::to_string(server_.Port()));
    // The lifetime is only announced: a token is accepted until RevokeTokens, however long ago it
    // was issued.
    return Responde(res, 201,
                    Json{{"access_token", validTokens_.back()}, {"token_type", "bearer"}, {"expires_in", lifetime_}});
  }

  bool portador = false;
  for (const std::string& t : validTokens_) portador = portador || autorizacao == "Bearer " + t;
  if (!portador) return Responde(res, 401, Json{{"message", "Authorization has been denied for this request."}});

  if (!scripted_.empty()) {
    auto [status, corpo] = scripted_.front();
    scripted_.pop_front();
    res.status = status;
    // A scripted reply without a body is sent with its status alone and no content type.
    if (!corpo.empty()) res.set_content(corpo, "application/json");
    return;
  }

  if (Depois(partes, kCheckoutLinksPath, resto)) {
    auto descreve = [](const std::string& id, const Link& l) {
      return Json{{"id", id}, {"shortUrl", l.shortUrl}, {"type", "Asset"}, {"name", l.name}, {"price", l.price}};
    };
    if (resto.empty() && req.method == "POST") {
      // With exceptions off, malformed JSON yields a discarded value, which is not an object and
      // so gets the 400.
      Json doc = Json::parse(req.body, nullptr, false);
      if (!doc.is_object()) return Responde(res, 400, Json{{"message", "Invalid document"}});
      const std::string id = "lnk-" + std::to_string(++linksCreated_);
      Link& l = links_[id];
      l.name = doc.value("name", "");
      // A document without a price passes null on, and the link's price becomes 0.
      l.price = Centavos(doc.value("price", Json()));
      l.shortUrl = "https://cielo.local/" + id;
      return Responde(res, 201, descreve(id, l));
    }
    // A request other than POST on the collection itself has no id, and is treated like an unknown
    // link.
    auto link = resto.empty() ? links_.end() : links_.find(resto[0]);
    if (link == links_.end()) {
      res.status = 404;  // the service forgot the link: nothing to say
      return;
    }
    if (resto.size() == 1 && req.method == "PUT") {
      // A partial update: absent fields keep their values, and a body that is not an object
      // changes nothing but still gets 200 with the link as it stands.
      Json doc = Json::parse(req.body, nullptr, false);
      if (doc.is_object()) {
        link->second.name = doc.value("name", link->second.name);
        link->second.price = Centavos(doc.value("price", Json(link->second.price)));
      }
      return Responde(res, 200, descreve(link->first, link->second));
    }
    if (resto.size() == 1 && req.method == "GET") return Responde(res, 200, descreve(link->first, link->second));
    if (resto.size() == 1 && req.method == "DELETE") {
      links_.erase(link);
      res.status = 204;
      return;
    }
    if (resto.size() == 2 && resto[1] == "payments" && req.method == "GET") {
      // Each entry shows the price given to AddLinkPayment, which may differ from the link's own.
      Json pedidos = Json::array();
      for (const Pagamento& p : link->second.pagamentos)
        pedidos.push_back(Json{{"orderNumber", p.orderNumber},
                               {"createdDate", p.createdDate},
                               {"payment",
                                Json{{"price", p.price},
                                     {"numberOfPayments", 1},
                                     {"createdDate", p.createdDate},
                                     {"status", p.status}}}});
      return Responde(res, 200, Json{{"productId", link->first}, {"createdDate", Agora()}, {"orders", pedidos}});
    }
  }

  // Link requests that matched no route above also come past here and end in the final 404.
  if (Depois(partes, kCheckoutOrdersPath, resto) && !resto.empty()) {
    auto pedido = orders_.find(resto[0]);
    if (pedido == orders_.end()) return Responde(res, 404, Json{{"message", "Order not found"}});
    const CheckoutOrder& o = pedido->second;
    if (resto.size() == 1 && req.method == "GET") {
      // Dates left empty by SetOrder are filled at the time of each request, so they move with the
      // clock between calls.
      Json pagamento{{"status", o.Status},
                     {"createdDate", o.CreatedDate.empty() ? Agora() : o.CreatedDate},
                     {"finishedDate", o.FinishedDate.empty() ? Agora() : o.FinishedDate},
                     {"numberOfPayments", 1},
                     {"brand", o.Brand},
                     {"authorizationCode", o.AuthorizationCode}};
      return Responde(res, 200,
                      Json{{"orderNumber", pedido->first},
                           {"cart", Json{{"items", Json::array({Json{{"name", "Pedido"},
                                                                     {"unitPrice", o.UnitPrice},
                                                                     {"quantity", 1}}})}}},
                           {"payment", pagamento}});
    }
    // Reports the status set for the operation without changing the stored order, so a later GET
    // still shows o.Status.
    if (resto.size() == 2 && req.method == "PUT" && (resto[1] == "capture" || resto[1] == "void")) {
      const bool captura = resto[1] == "capture";
      const std::string valor = req.get_param_value("amount");
      // Without an amount in the query the order's full price is reported; amount=500 gives 500,
      // and a value that is not all digits gives 0.
      return Responde(res, 200,
                      Json{{"success", true},
                           {"status", captura ? o.CaptureStatus : o.VoidStatus},
                           {"amount", valor.empty() ? o.UnitPrice : Centavos(Json(valor))}});
    }
  }
  Responde(res, 404, Json{{"message", "No such resource"}});
}

}  // namespace peers
