// The WCF-shaped SOAP peer: checks as basicHttpBinding does, records, answers.
#include "testkit/WcfSoapPeer.h"

#include <stdexcept>

#include <pugixml.hpp>

namespace testkit {

namespace {

// Answers SOAP requests on a local HTTP server from replies the test sets for each operation. A
// test registers an action first and may then replace its reply; the envelope is built at that
// moment and sent unchanged to later requests. A request is checked for method, content type,
// action and body element in that order, and is recorded with the status it got. The test thread
// and the server's threads share the operations, settings and records under one mutex.
const char kEnvelopeNs[] = "http://schemas.xmlsoap.org/soap/envelope/";
const char kAddressingNone[] = "http://schemas.microsoft.com/ws/2005/05/addressing/none";
const char kDispatcherNs[] = "http://schemas.microsoft.com/net/2005/12/windowscommunicationfoundation/dispatcher";

// Works through the input once, so the ampersands it adds are not escaped again: "a<b&c" becomes
// "a&lt;b&amp;c". Apostrophes stay as they are, which is enough because the attributes built here
// use double quotes.
std::string Escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string_view LocalOf(std::string_view qname) {
  size_t colon = qname.find(':');
  return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

// The namespace bound to the prefix of qname at node ("" when none).
std::string NamespaceOf(pugi::xml_node node, std::string_view qname) {
  // pugixml does not resolve namespaces, so this looks for the declaration itself: "a:Nome"
  // searches for "xmlns:a", a name without a prefix for "xmlns". The search climbs from the node
  // towards the root, so the nearest declaration wins, as XML requires.
  size_t colon = qname.find(':');
  const std::string attr =
      colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(qname.substr(0, colon));
  for (auto n = node; n; n = n.parent())
    if (auto a = n.attribute(attr.c_str())) return a.value();
  return "";
}

// Copies the element and everything below it, so the result outlives the parsed document. Text
// joins the element's own character data and CDATA pieces; text inside a child goes to that child.
SoapElement Read(pugi::xml_node node) {
  SoapElement e;
  e.Name = std::string(LocalOf(node.name()));
  e.Namespace = NamespaceOf(node, node.name());
  // The colon is required because an attribute without a prefix belongs to no namespace in XML,
  // whereas NamespaceOf would give it the default one. The prefix itself is free, as long as it is
  // bound to the schema instance namespace.
  for (auto a = node.first_attribute(); a; a = a.next_attribute())
    if (LocalOf(a.name()) == "nil" && std::string_view(a.name()).find(':') != std::string_view::npos &&
        NamespaceOf(node, a.name()) == kXsiNs && std::string_view(a.value()) == "true")
      e.Nil = true;
  for (auto c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element)
      e.Children.push_back(Read(c));
    else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
      e.Text += c.value();
  }
  return e;
}

// Skips comments and text; the null node returned when there is no element tests as false.
pugi::xml_node FirstElement(pugi::xml_node node) {
  for (auto c = node.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) return c;
  return {};
}

// codeNs is bound to the prefix "a", so a code that goes with it must be written "a:Something".
// Code and text are escaped, but detail goes in as markup and must already be well-formed XML.
std::string FaultBody(const std::string& codeNs, const std::string& code, const std::string& text,
                      const std::string& detail) {
  std::string fault = "<s:Fault><faultcode";
  if (!codeNs.empty()) fault += " xmlns:a=\"" + Escape(codeNs) + "\"";
  fault += ">" + Escape(code) + "</faultcode><faultstring xml:lang=\"en-US\">" + Escape(text) + "</faultstring>";
  if (!detail.empty()) fault += "<detail>" + detail + "</detail>";
  return SoapEnvelope(fault + "</s:Fault>");
}

}  // namespace

std::string DataContractNamespace(std::string_view name) {
  return "http://schemas.datacontract.org/2004/07/" + std::string(name);
}

std::string SoapEnvelope(const std::string& body) {
  return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>" + body +
         "</s:Body></s:Envelope>";
}

const SoapElement* SoapElement::Child(std::string_view name) const {
  for (const auto& c : Children)
    if (c.Name == name) return &c;
  return nullptr;
}

WcfSoapPeer::WcfSoapPeer() : resultNs_(DataContractNamespace("VUD.WebService")) {
  // The handler is set before Start, so the first request already finds it. It captures this,
  // which is one reason the class cannot be copied.
  peers::HandleEveryRequest(server_.Server(), [this](const httplib::Request& req, httplib::Response& res) {
    Handle(req, res);
  });
  server_.Start();
}

WcfSoapPeer::WcfSoapPeer(const peers::TestCertificate& certificate)
    : server_(certificate.CertFile, certificate.KeyFile), resultNs_(DataContractNamespace("VUD.WebService")) {
  peers::HandleEveryRequest(server_.Server(), [this](const httplib::Request& req, httplib::Response& res) {
    Handle(req, res);
  });
  server_.Start();
}

// The server is stopped before any member is destroyed. The mutex, the operations and the records
// are declared after server_ and so are destroyed before it, while the handler uses them.
WcfSoapPeer::~WcfSoapPeer() { server_.Stop(); }

void WcfSoapPeer::Serve(const std::string& action, const std::string& operation, const std::string& ns) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Serving an action a second time replaces its entry, and a reply scripted earlier goes back to
  // the nil result.
  byAction_[action] = Operation{operation, ns, NilReply(operation, ns)};
}

void WcfSoapPeer::Accept(const std::string& contentType) {
  std::lock_guard<std::mutex> lock(mutex_);
  accept_ = contentType;
}

void WcfSoapPeer::ResultNamespace(const std::string& ns) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Affects only replies built from now on; a result already set by ReplyResult keeps the
  // namespace it was built with.
  resultNs_ = ns;
}

// Reads resultNs_ without locking, so the caller must hold mutex_; locking it here again would be
// undefined for a std::mutex. The content is inserted as markup, with "a" and "i" already declared
// for it. For an operation Get the body is GetResponse holding GetResult.
WcfSoapPeer::Reply WcfSoapPeer::ResultReply(const std::string& operation, const std::string& ns,
                                            const std::string& inner) const {
  return {200, "text/xml; charset=utf-8",
          SoapEnvelope("<" + operation + "Response xmlns=\"" + Escape(ns) + "\"><" + operation + "Result xmlns:a=\"" +
                       Escape(resultNs_) + "\" xmlns:i=\"" + kXsiNs + "\">" + inner + "</" + operation + "Result></" +
                       operation + "Response>")};
}

WcfSoapPeer::Reply WcfSoapPeer::NilReply(const std::string& operation, const std::string& ns) {
  return {200, "text/xml; charset=utf-8",
          SoapEnvelope("<" + operation + "Response xmlns=\"" + Escape(ns) + "\"><" + operation + "Result xmlns:i=\"" +
                       kXsiNs + "\" i:nil=\"true\"/></" + operation + "Response>")};
}

namespace {
// Applies f to each entry of that name, as several actions may lead to one operation, and throws
// when there is none, so Serve must come before any reply is scripted. The map type is a template
// parameter because Operation is private to the peer and cannot be named here.
template <class Map, class F>
void ForOperation(Map& byAction, const std::string& operation, F f) {
  bool found = false;
  for (auto& [action, op] : byAction)
    if (op.name == operation) {
      f(op);
      found = true;
    }
  if (!found) throw std::logic_error("WcfSoapPeer: " + operation + " is not served");
}
}  // namespace

void WcfSoapPeer::ReplyResult(const std::string& operation, const std::string& content) {
  std::lock_guard<std::mutex> lock(mutex_);
  ForOperation(byAction_, operation, [&](Operation& op) { op.reply = ResultReply(operation, op.ns, content); });
}

void WcfSoapPeer::ReplyNil(const std::string& operation) {
  std::lock_guard<std::mutex> lock(mutex_);
  ForOperation(byAction_, operation, [&](Operation& op) { op.reply = NilReply(operation, op.ns); });
}

void WcfSoapPeer::ReplyFault(const std::string& operation, const std::string& code, const std::string& text,
                             const std::string& detail) {
  std::lock_guard<std::mutex> lock(mutex_);
  ForOperation(byAction_, operation, [&](Operation& op) {
    // No namespace is passed for the code, so the prefix "a" is not declared; a code such as
    // "s:Client" works because the envelope declares "s".
    op.reply = {500, "text/xml; charset=utf-8", FaultBody("", code, text, detail)};
  });
}

void WcfSoapPeer::ReplyRaw(const std::string& operation, int status, const std::string& contentType,
                           const std::string& body) {
  std::lock_guard<std::mutex> lock(mutex_);
  ForOperation(byAction_, operation, [&](Operation& op) { op.reply = {status, contentType, body}; });
}

// Returns a copy made under the lock, so a test can go through it while new requests are being
// added.
std::vector<SoapRequest> WcfSoapPeer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

SoapRequest WcfSoapPeer::Last() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_.empty() ? SoapRequest{} : requests_.back();
}

size_t WcfSoapPeer::Calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_.size();
}

void WcfSoapPeer::Handle(const httplib::Request& req, httplib::Response& res) {
  SoapRequest r;
  r.Method = req.method;
  r.Path = req.path;
  r.ContentType = req.get_header_value("Content-Type");
  r.SoapAction = req.get_header_value("SOAPAction");
  r.Body = req.body;
  // Held until the request is answered, so requests are handled one at a time and a reply cannot
  // change halfway through.
  std::lock_guard<std::mutex> lock(mutex_);
  // Moves r into the records, so it must be the last step on each path: neither r nor the
  // reference a may be read afterwards. With an empty body no content type is set.
  auto answer = [&](int status, const std::string& contentType, const std::string& body) {
    r.Status = status;
    res.status = status;
    if (!body.empty()) res.set_content(body, contentType);
    requests_.push_back(std::move(r));
  };
  if (r.Method != "POST") return answer(405, "", "");
  // The whole header is compared as text, so "text/xml;charset=utf-8" without the space gets 415
  // under the default setting.
  if (r.ContentType != accept_) return answer(415, "", "");
  pugi::xml_document doc;
  // Stays null when the body does not parse, is not a SOAP 1.1 envelope or has an empty Body. The
  // 400 for this comes only after the action check, so a bad body with an unknown action gets the
  // 500 fault.
  pugi::xml_node operation;
  if (doc.load_buffer(r.Body.data(), r.Body.size())) {
    auto env = doc.document_element();
    if (LocalOf(env.name()) == "Envelope" && NamespaceOf(env, env.name()) == kEnvelopeNs)
      for (auto c = env.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && LocalOf(c.name()) == "Body") operation = FirstElement(c);
  }
  if (operation) {
    // Filled in before the action is checked, so a request refused with a fault is still recorded
    // with its operation.
    r.Element = Read(operation);
    r.Operation = r.Element.Name;
    r.OperationNamespace = r.Element.Namespace;
  }
  const std::string& a = r.SoapAction;
  // The length test stops a single quote character from counting as both ends. A header "urn:x"
  // sent with its quotes has 7 characters, and the 5 between them are looked up; without quotes
  // the action counts as not served.
  const bool quoted = a.size() >= 2 && a.front() == '"' && a.back() == '"';
  auto served = quoted ? byAction_.find(a.substr(1, a.size() - 2)) : byAction_.end();
  if (served == byAction_.end())
    return answer(500, "text/xml; charset=utf-8",
                  FaultBody(kAddressingNone, "a:ActionNotSupported",
                            "The message with Action '" + (quoted ? a.substr(1, a.size() - 2) : a) +
                                "' cannot be processed at the receiver, due to a ContractFilter mismatch at the "
                                "EndpointDispatcher. This may be because of either a contract mismatch (mismatched "
                                "Actions between sender and receiver) or a binding/security mismatch between the "
                                "sender and the receiver.",
                            ""));
  if (!operation) return answer(400, "", "");
  const Operation& op = served->second;
  // Name and namespace must both match, so the right element in another namespace is refused as
  // well.
  if (r.Operation != op.name || r.OperationNamespace != op.ns)
    return answer(500, "text/xml; charset=utf-8",
                  FaultBody(kDispatcherNs, "a:DeserializationFailed",
                            "The formatter threw an exception while trying to deserialize the message: Expecting "
                            "element '" + op.name + "' from namespace '" + op.ns + "'.. Encountered 'Element' with "
                            "name '" + r.Operation + "', namespace '" + r.OperationNamespace + "'.",
                            ""));
  answer(op.reply.status, op.reply.contentType, op.reply.body);
}

}  // namespace testkit
