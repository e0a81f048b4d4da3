// The local SAT manager: the eDoc manager installed at a point of sale, which
// drives its SAT device, on 127.0.0.1 and a free port (a test puts that port
// in the PDV's SAT_PORTA). It speaks the CF-e requests under
// "/ManagerAPIWeb/nfce/":
//   envia (POST)      the body is the whole CF-e text, percent-encoded as one
//                     line; the coupon of its "IdIntegracao=" line is issued:
//                     protocol|key|06000|text
//   consultaoffline   "?consulta=sat&filtro=idintegracao=<id>": ten fields,
//                     key|session|status|message|yyyy-mm-dd|hhmmss-free time|
//                     number|total|buyer|text; "Nenhum registro foi
//                     encontrado" for an unknown id
//   cancela (POST)    the body is "chavenota=<key>" percent-encoded as a
//                     whole: protocol|07000|text (or the scripted status)
//   imprime           "Url=1": the address of the coupon's PDF on this server
//                     ("/arquivos/<key>.pdf"); "Url=0": the coupon is printed
//                     on "Impressora" (a print job) and the reply is a text
// Requests without the cookie "ManagerAPIWeb=cnpj=..&grupo=..&usuario=..&
// senha=..;" of the credentials given answer "EXCEPTION" + delimiter +
// "EspdManLoginException" + delimiter + message.
//
// Handlers run on the server's threads; every member takes the lock.
#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "peers/DocumentManagerServer.h"
#include "peers/HttpTestServer.h"

namespace peers {

// A coupon the SAT holds.
struct SatCoupon {
  std::string IdIntegracao;
  std::string Chave;      // 44 digits
  std::string Protocolo;
  std::string Stat = "06000";  // "07000" once cancelled
  std::string Data;       // "yyyy-mm-dd"
  std::string Hora;       // "hh:mm:ss"
  std::string Numero;
  std::string Descricao = "Autorizado o uso do CF-e";
  std::string Texto;      // the CF-e text received
};

struct SatRequest {
  std::string Method;
  std::string Path;       // "/ManagerAPIWeb/nfce/envia"
  std::string Operation;  // "envia"
  std::string Query;      // raw
  std::string Body;       // raw
  std::string Texto;      // the body decoded as one value
  std::string Cookie;
  std::vector<std::pair<std::string, std::string>> Fields;  // the query's, decoded
  std::string Field(const std::string& name) const;         // case-insensitive; "" when absent
};

struct SatPrint {
  std::string Chave, Impressora, Quantidade;
};

class SatManagerServer {
public:
  explicit SatManagerServer(ManagerCredentials credentials, std::string delimiter = "|");
  ~SatManagerServer();
  SatManagerServer(const SatManagerServer&) = delete;
  SatManagerServer& operator=(const SatManagerServer&) = delete;

  void Start();
  void Stop();
  int Port() const { return http_.Port(); }
  std::string Host() const { return "127.0.0.1"; }
  std::string BaseUrl() const { return http_.BaseUrl(); }

  void PutCoupon(const SatCoupon& coupon);  // replaces one with the same IdIntegracao
  std::optional<SatCoupon> Coupon(const std::string& idIntegracao) const;
  // The next request of `operation` answers this body, and nothing is done.
  void ReplyNext(const std::string& operation, const std::string& body);
  // The next cancela answers protocol|status|text, and nothing is done.
  void CancelNext(const std::string& status, const std::string& text);
  std::vector<SatRequest> Requests(const std::string& operation = "") const;
  std::vector<SatPrint> Prints() const;

private:
  struct Reply {
    int status = 200;
    std::string body;
  };
  void Handle(const httplib::Request& req, httplib::Response& res);
  Reply Dispatch(const SatRequest& r);
  bool Authorized(const std::string& cookie) const;
  std::string Exception(const std::string& name, const std::string& message) const;
  SatCoupon* Find(const std::string& idOrKey);

  HttpTestServer http_;
  ManagerCredentials credentials_;
  std::string delimiter_;
  mutable std::mutex mutex_;
  std::vector<SatCoupon> coupons_;
  std::vector<SatRequest> requests_;
  std::vector<SatPrint> prints_;
  std::map<std::string, std::string> files_;
  std::map<std::string, std::vector<std::string>> scripted_;
  std::vector<std::pair<std::string, std::string>> cancels_;
  int next_ = 1001;
};

}  // namespace peers
