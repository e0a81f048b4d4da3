// A local card-payment checkout service for the tests and the demo: an
// HTTPS server on 127.0.0.1 with a certificate of an authority made for it
// (CaFile() is what a client must trust), speaking what the checkout
// client sends and reads:
//   POST   <token>                        basic auth with the configured
//                                         client id and secret; answers
//                                         access_token, token_type, expires_in
//   POST   <links>                        a new payment link from the link
//                                         document: id, shortUrl, price
//   PUT    <links>/<id>, GET <links>/<id> that link (404 when unknown)
//   DELETE <links>/<id>                   forgets it (204)
//   GET    <links>/<id>/payments          productId and the link's orders,
//                                         each with orderNumber and payment
//                                         (createdDate, status, price); 404
//                                         with an empty body for a link it
//                                         does not know
//   GET    <orders>/<number>              the order's cart (items' unitPrice)
//                                         and payment (createdDate,
//                                         finishedDate, status, brand,
//                                         authorizationCode)
//   PUT    <orders>/<number>/capture, /void  {"status": <number>, ...}
// where <token>, <links> and <orders> are the paths below (the service paths
// an integration console registers for the resources). Every request but
// the token's needs "Authorization: Bearer <token>" of a token it issued and
// did not revoke: otherwise 401. Every request is recorded before it is
// answered; ReplyNext scripts the next answers.
//
// Dates are ISO 8601 texts of the injectable clock (core::Now), with "Z".
// Threads: requests are served on the server's workers; every method may be
// called from the test thread while the server runs.
#pragma once
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "peers/HttpTestServer.h"

namespace peers {

inline constexpr const char* kCheckoutTokenPath = "api/public/v2/token";
inline constexpr const char* kCheckoutLinksPath = "api/public/v1/products";
inline constexpr const char* kCheckoutOrdersPath = "api/public/v2/orders";

struct CheckoutRequest {
  std::string Method;
  std::string Target;  // path and query, as sent
  std::string Authorization;
  std::string ContentType;
  std::string Body;
};

// What the service knows of one checkout order.
struct CheckoutOrder {
  std::string Status = "AUTHORIZED";  // the payment's status word
  long long UnitPrice = 0;            // cents
  std::string Brand = "Visa";
  std::string AuthorizationCode = "012345";
  std::string CreatedDate;   // ISO 8601; the clock's now when empty
  std::string FinishedDate;  // ISO 8601; the clock's now when empty
  int CaptureStatus = 2;     // the status a capture answers with
  int VoidStatus = 5;        // the status a void answers with
};

class CheckoutServer {
public:
  // Started; `clientId` and `clientSecret` are the basic credentials the
  // token request must carry.
  CheckoutServer(std::string clientId, std::string clientSecret);
  ~CheckoutServer();
  CheckoutServer(const CheckoutServer&) = delete;
  CheckoutServer& operator=(const CheckoutServer&) = delete;

  std::string BaseUrl() const { return server_.BaseUrl(); }  // "https://127.0.0.1:<port>"
  const std::string& CaFile() const { return ca_.CaFile; }
  void Stop();

  void SetTokenLifetime(int seconds);  // 1200 at first
  // Every token issued so far is refused from now on.
  void RevokeTokens();
  // The latest token issued ("" before the first).
  std::string LatestToken() const;

  void SetOrder(const std::string& orderNumber, const CheckoutOrder& order);
  // A payment of the link `linkId` (known from now on when it was not).
  void AddLinkPayment(const std::string& linkId, const std::string& orderNumber, const std::string& status,
                      long long price);
  // The link is unknown from now on (its payments too).
  void ForgetLink(const std::string& linkId);

  // The next request (of any path but the token's) is answered with this.
  void ReplyNext(int status, const std::string& body);
  std::vector<CheckoutRequest> Requests() const;

private:
  struct Pagamento {
    std::string orderNumber, status, createdDate;
    long long price = 0;
  };
  struct Link {
    std::string name, shortUrl;
    long long price = 0;
    std::vector<Pagamento> pagamentos;
  };
  void Atende(const httplib::Request& req, httplib::Response& res);

  std::string dir_;
  TestCertificateAuthority ca_;
  HttpTestServer server_;
  std::string clientId_, clientSecret_;
  mutable std::mutex mutex_;
  int lifetime_ = 1200;
  int tokensIssued_ = 0;
  std::vector<std::string> validTokens_;
  std::map<std::string, Link> links_;
  std::map<std::string, CheckoutOrder> orders_;
  int linksCreated_ = 0;
  std::deque<std::pair<int, std::string>> scripted_;
  std::vector<CheckoutRequest> requests_;
};

}  // namespace peers
