// A local AT&M cargo-insurance registration service for the tests and the
// demo: a real HTTP server on 127.0.0.1 that answers the SOAP 1.1 RPC call
// averbaCTe20 as the registration client sends it:
//
//   POST /index.soap   SOAPAction "urn:ATMWebSvr#averbaCTe20", an ISO-8859-1
//                      envelope whose body element averbaCTe20 (namespace
//                      "urn:ATMWebSvr") carries usuario, senha, codatm and
//                      xmlCTe in this order
//
// The account (user, password, AT&M code) must be the configured one, else
// the call gets a SOAP fault and nothing is done; so does a request of any
// other shape. The answer's single result (return) is the reply XML as a
// string, whose root holds one of:
//   AVERBADO  a CT-e registered (a new protocol), or the registration of a
//             registered CT-e cancelled (a new protocol)
//   TESTE     the same in test mode (SetModoTeste); nothing is kept
//   ERRO      ERRODETALHE with CODIGO and DESCCOMPLETA: "001" for a CT-e
//             registered before, with that first protocol under
//             ERRODETALHE/PROTOCOLO; "002" for the cancellation of a CT-e it
//             does not hold registered; or a scripted error (ErroProximo)
// On demand the next call gets malformed reply XML or a SOAP fault.
//
// The CT-e is known by its access key (chCTe, else the local document
// manager's chave, else infCte's Id); a
// document whose root names an event (eventoCTe, procEventoCTe) is a
// cancellation. Dates and times are those of the injectable clock
// (core::Now), as "dd/mm/yyyy" and "hh:nn:ss".
//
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

struct AverbacaoConta {
  std::string Usuario;
  std::string Senha;
  std::string CodigoAtm;
};

struct AverbacaoRequest {
  std::string Path;
  std::string SoapAction;   // as sent, quotes included
  std::string ContentType;
  std::string Body;         // as sent (ISO-8859-1)
  std::string Operacao;     // the body element's local name
  std::string Namespace;    // and its namespace
  std::vector<std::string> Argumentos;  // the body element's children's names, in order
  std::string Usuario, Senha, CodigoAtm;
  std::string Xml;          // xmlCTe (UTF-8)
  std::string Resposta;     // the result string it answered ("" for a fault)
};

class AverbacaoServer {
public:
  explicit AverbacaoServer(AverbacaoConta conta);
  ~AverbacaoServer();
  AverbacaoServer(const AverbacaoServer&) = delete;
  AverbacaoServer& operator=(const AverbacaoServer&) = delete;

  void Start();
  void Stop();
  std::string BaseUrl() const { return http_.BaseUrl(); }  // the service's host
  std::string Endpoint() const { return BaseUrl() + "/index.soap"; }

  // TESTE replies, nothing kept.
  void SetModoTeste(bool teste);
  // Replies whose PROTOCOLO holds empty DATA and HORA.
  void SetSemData(bool semData);
  // The date and time the replies give ("dd/mm/yyyy", "hh:nn:ss"); empty:
  // the clock's.
  void SetDataHora(const std::string& data, const std::string& hora);
  // The next call gets an ERRO with this code and description; "001"
  // carries the protocol it holds for the CT-e (empty when none).
  void ErroProximo(const std::string& codigo, const std::string& descricao);
  void XmlInvalidoProximo();   // the next call's result is not well-formed XML
  void FalhaSoapProxima(const std::string& texto);  // the next call gets a SOAP fault

  // A CT-e registered without a call (its protocol).
  void PutAverbado(const std::string& chave, const std::string& protocolo);
  // The protocol of a registered CT-e ("" when it holds none); cancelled
  // registrations are not held.
  std::string Protocolo(const std::string& chave) const;
  std::vector<AverbacaoRequest> Requests() const;

  // The CNPJ, series and number a key carries (positions of the key).
  static std::string NumeroDaChave(const std::string& chave);

private:
  struct Script {
    enum Kind { Erro, Invalido, Falha } kind;
    std::string codigo, texto;
  };
  void Handle(const httplib::Request& req, httplib::Response& res);
  std::string Responde(AverbacaoRequest& r, bool& falha, std::string& textoFalha);

  HttpTestServer http_;
  AverbacaoConta conta_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> averbados_;  // key -> protocol
  std::vector<AverbacaoRequest> requests_;
  std::deque<Script> scripts_;
  bool teste_ = false;
  bool semData_ = false;
  std::string data_, hora_;
  int proximo_ = 1;
};

}  // namespace peers
