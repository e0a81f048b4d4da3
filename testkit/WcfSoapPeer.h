// A local SOAP 1.1 service on 127.0.0.1 shaped like a WCF basicHttpBinding
// endpoint, for the tests of the SOAP clients:
//
//   - it takes POST with the content type it accepts ("text/xml;
//     charset=utf-8" unless told otherwise), else 415 (405 for another
//     method);
//   - it dispatches on the quoted SOAPAction: an action it does not serve
//     gets 500 with an s:Fault a:ActionNotSupported ("ContractFilter
//     mismatch"), as WCF answers;
//   - the body's operation element must be the operation of the action, in
//     its namespace, else 500 with an a:DeserializationFailed fault; a body
//     that is not a SOAP envelope gets 400;
//   - it records every request (refused ones too), the operation element
//     parsed with its namespaces;
//   - it answers an operation X with <XResponse><XResult> in the service
//     namespace, the result's content in the result namespace (prefix "a",
//     with "i" for XML Schema instance), or a nil XResult, or a scripted
//     fault or raw reply.
//
// Threads: requests are served on the server's workers; every method may be
// called from the test thread while the peer runs.
#pragma once
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "peers/HttpTestServer.h"

namespace testkit {

inline constexpr const char kWcfDefaultNs[] = "http://tempuri.org/";
inline constexpr const char kXsiNs[] = "http://www.w3.org/2001/XMLSchema-instance";
// The WCF data-contract namespace of a contract name.
std::string DataContractNamespace(std::string_view name);

// One element of a request as the peer read it.
struct SoapElement {
  std::string Name;       // local name
  std::string Namespace;  // "" when unqualified
  std::string Text;       // its character data, CDATA included
  bool Nil = false;       // i:nil="true"
  std::vector<SoapElement> Children;  // elements, in order
  // The first child of that local name, nullptr when none.
  const SoapElement* Child(std::string_view name) const;
};

struct SoapRequest {
  std::string Method;
  std::string Path;
  std::string ContentType;
  std::string SoapAction;  // as sent, quotes included
  std::string Body;
  std::string Operation;   // the body's first element, "" when none
  std::string OperationNamespace;
  SoapElement Element;     // that element
  int Status = 0;          // what the peer answered
};

class WcfSoapPeer {
public:
  WcfSoapPeer();  // started, plain HTTP
  // A TLS endpoint showing this certificate.
  explicit WcfSoapPeer(const peers::TestCertificate& certificate);
  ~WcfSoapPeer();
  WcfSoapPeer(const WcfSoapPeer&) = delete;
  WcfSoapPeer& operator=(const WcfSoapPeer&) = delete;

  std::string Url() const { return server_.BaseUrl() + "/Service.svc"; }

  // An operation the endpoint serves: its SOAPAction (unquoted) and body
  // element, in ns. Until a reply is scripted it answers a nil result.
  void Serve(const std::string& action, const std::string& operation, const std::string& ns = kWcfDefaultNs);
  // The content type requests must carry.
  void Accept(const std::string& contentType);
  // The namespace of the results' content (prefix "a"); VUD.WebService's at first.
  void ResultNamespace(const std::string& ns);

  // The operation's answers from now on.
  void ReplyResult(const std::string& operation, const std::string& content);  // <XResult>content</XResult>
  void ReplyNil(const std::string& operation);                                 // <XResult i:nil="true"/>
  void ReplyFault(const std::string& operation, const std::string& code, const std::string& text,
                  const std::string& detail = "");
  void ReplyRaw(const std::string& operation, int status, const std::string& contentType, const std::string& body);

  std::vector<SoapRequest> Requests() const;
  SoapRequest Last() const;  // the last request (an empty one when none came)
  size_t Calls() const;

private:
  struct Reply {
    int status = 200;
    std::string contentType;
    std::string body;
  };
  struct Operation {
    std::string name;
    std::string ns;
    Reply reply;
  };
  void Handle(const httplib::Request& req, httplib::Response& res);
  Reply ResultReply(const std::string& operation, const std::string& ns, const std::string& inner) const;
  static Reply NilReply(const std::string& operation, const std::string& ns);

  peers::HttpTestServer server_;
  mutable std::mutex mutex_;
  std::string accept_ = "text/xml; charset=utf-8";
  std::string resultNs_;
  std::map<std::string, Operation> byAction_;
  std::vector<SoapRequest> requests_;
};

// A SOAP 1.1 envelope ("s" prefix) around body.
std::string SoapEnvelope(const std::string& body);

}  // namespace testkit
