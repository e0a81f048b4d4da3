// A local PlugBoleto boleto-registration service for the tests and the
// demo: a real HTTP server on 127.0.0.1 that speaks the five requests of the
// registration client.
//
//   POST /api/v1/boletos/lote                 "incluir": a JSON array with one boleto; keeps it and answers
//                                             _dados._sucesso[0].idintegracao (ids "PB-000001", ...)
//   GET  /api/v1/boletos?IdIntegracao=a,b     "consultar": _dados, one object per id it holds
//                                             (idintegracao, situacao, motivo); unknown ids are left out
//   GET  /api/v1/boletos?idIntegracao=a       the same (the failure reason's spelling)
//   POST /api/v1/boletos/impressao/lote       "imprimir": {TipoImpressao, Boletos[]}; a protocol, or, when
//                                             one of the boletos is in situation "FALHA", a reply saying so
//   GET  /api/v1/boletos/impressao/lote/<p>   "baixar": a PDF naming the protocol's boletos
//
// Every request must carry the headers cnpj-sh, token-sh and cnpj-cedente of
// the configured credentials; otherwise it is answered 401 and nothing is
// done. Bodies are read as Latin-1 (what the client writes). Every request is
// recorded before it is answered. Scripted replies (ReplyNext, FailNext)
// apply to the next request(s) of that operation.
//
// Threads: requests are served on the server's workers; every method may be
// called from the test thread while the server runs.
#pragma once
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "peers/HttpTestServer.h"

namespace peers {

struct PlugBoletoCredentials {
  std::string CnpjSH;
  std::string TokenSH;
  std::string CnpjCedente;
};

struct PlugBoletoRequest {
  std::string Method;
  std::string Path;
  std::string Query;  // as sent
  std::string Operation;  // incluir, consultar, imprimir, baixar; "" for any other path
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;  // as sent (Latin-1)
  int Status = 0;    // the status it was answered with

  std::string Header(const std::string& name) const;  // "" when absent
  std::string BodyUtf8() const;                       // the body read as Latin-1
};

// One boleto the service holds.
struct PlugBoletoRecord {
  std::string IdIntegracao;
  std::string NossoNumero;  // TituloNossoNumero as sent
  std::string Situacao = "REGISTRADO";
  std::string Motivo;
  std::string Documento;  // the JSON object as received (UTF-8)
};

class PlugBoletoServer {
public:
  explicit PlugBoletoServer(PlugBoletoCredentials credentials);
  ~PlugBoletoServer();
  PlugBoletoServer(const PlugBoletoServer&) = delete;
  PlugBoletoServer& operator=(const PlugBoletoServer&) = delete;

  void Start();
  void Stop();
  std::string BaseUrl() const { return http_.BaseUrl(); }  // both the API and the print download address

  // The next `count` requests of `operation`, once `skip` more of them
  // have been served as usual, get this status and body, and nothing is done.
  void ReplyNext(const std::string& operation, int status, const std::string& body, int count = 1, int skip = 0);
  // The next inclusion is refused inside a 200 reply: _dados._falha[0]._erro.erros holds `errosJson`.
  void FailNext(const std::string& errosJson);
  // A held boleto's situation and reason (e.g. "FALHA", "Conta inválida").
  void SetSituacao(const std::string& id, const std::string& situacao, const std::string& motivo = "");
  // A boleto the service holds without an inclusion through it.
  void PutBoleto(const PlugBoletoRecord& boleto);
  // The query no longer answers for this id (as if the service had lost it).
  void Forget(const std::string& id);

  std::vector<PlugBoletoRecord> Boletos() const;
  std::vector<PlugBoletoRequest> Requests() const;
  std::vector<PlugBoletoRequest> Requests(const std::string& operation) const;
  // The ids of each print request, in order.
  std::vector<std::vector<std::string>> PrintRequests() const;

  // The PDF the download of a protocol answers (its text names the ids).
  static std::string PdfFor(const std::string& protocolo, const std::vector<std::string>& ids);

private:
  struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
  };
  struct Script {
    std::string operation;
    Reply reply;
    int skip = 0;
  };
  void Handle(const httplib::Request& req, httplib::Response& res);
  Reply Dispatch(const PlugBoletoRequest& r, const httplib::Request& req);
  Reply Incluir(const PlugBoletoRequest& r);
  Reply Consultar(const std::string& ids);
  Reply Imprimir(const PlugBoletoRequest& r);
  Reply Baixar(const std::string& protocolo);

  HttpTestServer http_;
  PlugBoletoCredentials credentials_;
  mutable std::mutex mutex_;
  std::vector<PlugBoletoRecord> boletos_;
  std::vector<PlugBoletoRequest> requests_;
  std::vector<std::vector<std::string>> printRequests_;
  std::map<std::string, std::vector<std::string>> protocols_;
  std::deque<Script> scripts_;
  std::deque<std::string> failures_;
  int nextId_ = 1;
  int nextProtocol_ = 1;
};

}  // namespace peers
