// A local trip-monitoring SOAP service (SiviraFullWebService) for the tests
// and the demo: an HTTPS server on 127.0.0.1 with a certificate of an
// authority made for it (CaFile() is what a client must trust) that takes
// document/literal SOAP 1.1 posts on any path. The operation is the body's
// first element; ImportarViagem and CancelarViagem are answered as
// scripted (a Retorno, a SOAP fault, or an HTTP error page), any other
// operation with a fault. Every post is recorded (SOAPAction, envelope,
// the operation and its Login and Senha) before it is answered.
//
// Threads: posts are served on the server's workers; every method may be
// called from the test thread while the server runs.
#pragma once
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "peers/HttpTestServer.h"

namespace peers {

struct MonitoramentoSoapRequest {
  std::string SoapAction;
  std::string ContentType;
  std::string Envelope;
  std::string Operation;  // local name of the body's first element
  std::string Login, Senha;
};

struct MonitoramentoSoapReply {
  enum Kind { Retorno, Fault, HttpError } kind = Retorno;
  int Id = 0;                 // Retorno
  std::string Mensagem;       // Retorno's text, the fault's text, or the error page
  std::string Identificador;  // Retorno
  int Status = 500;           // HttpError
};

class MonitoramentoSoapServer {
public:
  // ns: the service namespace the answers are written in.
  explicit MonitoramentoSoapServer(std::string ns);  // started
  ~MonitoramentoSoapServer();
  MonitoramentoSoapServer(const MonitoramentoSoapServer&) = delete;
  MonitoramentoSoapServer& operator=(const MonitoramentoSoapServer&) = delete;

  // "https://127.0.0.1:<port>/sivirafull/Service.asmx"
  std::string Url() const { return server_.BaseUrl() + "/sivirafull/Service.asmx"; }
  const std::string& CaFile() const { return ca_.CaFile; }
  void Stop();

  // The answer of `operation` from now on (both start as Retorno Id 0 "").
  void Reply(const std::string& operation, MonitoramentoSoapReply reply);
  std::vector<MonitoramentoSoapRequest> Requests() const;

  // A Retorno answer's envelope, as this peer writes it.
  static std::string RetornoEnvelope(const std::string& ns, const std::string& operation,
                                     const MonitoramentoSoapReply& r);

private:
  void Atende(const httplib::Request& req, httplib::Response& res);

  std::string ns_;
  std::string dir_;
  TestCertificateAuthority ca_;
  HttpTestServer server_;
  mutable std::mutex mutex_;
  std::map<std::string, MonitoramentoSoapReply> replies_;
  std::vector<MonitoramentoSoapRequest> requests_;
};

}  // namespace peers
