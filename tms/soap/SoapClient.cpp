// The remote-invocation client.
#include "tms/soap/SoapClient.h"

#include <algorithm>
#include <sstream>

namespace nf::soap {

namespace {

// The cast to unsigned char matters: tolower is undefined for negative values, which a plain char
// above 127 can be.
std::string Lower(std::string_view s) {
  std::string out;
  for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A substring test on the lowered header, so "text/xml; Charset=ISO-8859-1" matches whatever its
// case. The result goes to ReadResponse, which hands it to the document loader.
bool IsLatin1Charset(std::string_view contentType) {
  std::string ct = Lower(contentType);
  return ct.find("charset=iso-8859-1") != std::string::npos || ct.find("charset=\"iso-8859-1\"") != std::string::npos ||
         ct.find("charset=latin1") != std::string::npos;
}

// Whitespace text and comments may come before the element, so the first child is not enough.
// Gives a null node when there is no element.
pugi::xml_node FirstElement(pugi::xml_node node) {
  for (auto c = node.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) return c;
  return {};
}

// Compares without the namespace prefix and looks at direct children only. With duplicates the
// first one wins, and no match gives a null node.
pugi::xml_node ChildByLocalName(pugi::xml_node node, const std::string& name) {
  for (auto c = node.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && LocalName(c) == name) return c;
  return {};
}

// A nillable parameter that holds nothing travels as nil, as a service
// whose texts and arrays are references reads "none": an empty text or
// array is the caller's "none" here.
bool IsEmptyArgument(const TypeDesc& type, const void* value) {
  if (type.kind == Kind::Text) return type.toText(value).empty();
  if (type.kind == Kind::Array) return type.size(value) == 0;
  // Other kinds have no empty state here: a number 0 is a value and is sent as such.
  return false;
}

// text with every occurrence of each secret, as sent and as an XML answer
// would quote it, masked: a service or a proxy that echoes the request in
// its error page or fault must not put a credential into an error text.
std::string Masked(std::string text, const std::vector<std::string>& secrets) {
  auto mask = [&](const std::string& what) {
    // An empty string is found at every position, so masking it would insert stars without end.
    if (what.empty()) return;
    // The search resumes after the three stars just written. Otherwise a secret of "*" would match
    // its own mask forever.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 3))
      text.replace(at, what.size(), "***");
  };
  for (const std::string& secret : secrets) {
    std::string escaped;
    for (char c : secret) {
      switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&apos;"; break;
        default: escaped += c;
      }
    }
    // The escaped form goes first. For the secret "x&", masking the plain form first would turn
    // "x&amp;" into "***amp;" and leave a remnant of the quoting.
    mask(escaped);
    mask(secret);
  }
  return text;
}

}  // namespace

THTTPRIO::THTTPRIO(const InterfaceDecl& intf, std::string url, std::shared_ptr<HttpTransport> transport,
                   const TInvokableClassRegistry& invokables, const TRemotableTypeRegistry& types)
    : intf_(intf), url_(std::move(url)), transport_(std::move(transport)), invokables_(invokables), types_(types) {
  // Tests the member, since the parameter has already been moved from. Passing null selects the
  // curl transport.
  if (!transport_) transport_ = std::make_shared<CurlHttpTransport>();
}

const InterfaceEntry& THTTPRIO::Entry() const { return invokables_.Get(intf_.name); }

std::string THTTPRIO::BuildRequest(const std::string& method, const std::vector<CallArg>& args) const {
  const InterfaceEntry& e = Entry();
  const MethodEntry& m = e.Method(method);
  const MethodDecl& decl = *m.decl;
  // Checked before the loop below, which indexes the declaration, the registered parameters and
  // the arguments by the same position.
  if (args.size() != decl.params.size())
    throw ESOAPDomConvertError("Operation " + intf_.name + "." + method + " takes " +
                               std::to_string(decl.params.size()) + " parameters, " + std::to_string(args.size()) +
                               " given");
  // An interface not registered as document style gets the encoded form: the extra namespace, the
  // encodingStyle attribute and unqualified parameter elements.
  const bool encoded = !e.IsDocument();
  pugi::xml_document doc;
  auto env = doc.append_child("SOAP-ENV:Envelope");
  env.append_attribute("xmlns:SOAP-ENV") = kSoapEnvNs;
  env.append_attribute("xmlns:xsd") = kXsdNs;
  env.append_attribute("xmlns:xsi") = kXsiNs;
  if (encoded) env.append_attribute("xmlns:SOAP-ENC") = kSoapEncNs;
  auto body = env.append_child("SOAP-ENV:Body");
  if (encoded) body.append_attribute("SOAP-ENV:encodingStyle") = kSoapEncNs;
  auto op = SoapXmlWriter::AddElement(body, m.XmlName(), e.ns);
  SoapXmlWriter writer(types_, encoded);
  for (size_t i = 0; i < args.size(); ++i) {
    const ParamDecl& p = decl.params[i];
    const ParamEntry& pe = m.params[i];
    const CallArg& a = args[i];
    // Compares the descriptors themselves, so the argument must carry the one its parameter was
    // declared with. Out parameters are checked too, though they are not sent.
    if (a.type != p.type)
      throw ESOAPDomConvertError("Argument " + p.name + " of " + intf_.name + "." + method + " has the wrong type");
    if (p.dir == ParamDir::Out) continue;
    std::string ns;
    // In document style a parameter's own namespace wins, then efUnqualified gives none, and
    // otherwise the interface's namespace applies.
    if (!encoded) ns = !pe.ns.empty() ? pe.ns : (pe.flags & efUnqualified) ? std::string() : e.ns;
    // Objects skip the empty-argument test and are written with efNillable whatever the
    // registration says.
    if (a.isObject)
      writer.WriteObject(op, a.object, pe.XmlName(), ns, pe.flags | efNillable);
    else if ((pe.flags & efNillable) && IsEmptyArgument(*p.type, a.value))
      writer.WriteNil(op, pe.XmlName(), ns, pe.flags);
    else
      writer.WriteValue(op, *p.type, a.value, pe.XmlName(), ns, pe.flags, pe.arrayItemName);
  }
  // Uses the same encoding that Call announces in the Content-Type header; the two must agree.
  return SaveSoapDocument(doc, e.Encoding());
}

void THTTPRIO::ReadResponse(const std::string& method, std::string_view text, bool latin1,
                            const std::vector<CallArg>& args, void* result, bool accepted,
                            const std::string& httpError) const {
  const InterfaceEntry& e = Entry();
  const MethodEntry& m = e.Method(method);
  pugi::xml_document doc;
  LoadSoapDocument(doc, text, limits_, latin1);
  auto env = doc.document_element();
  // A refused answer that is XML but no envelope, such as an XHTML error page, is reported as the
  // HTTP error rather than as a malformed answer.
  if (!accepted && (LocalName(env) != "Envelope" || NamespaceOf(env) != kSoapEnvNs))
    throw ESOAPHTTPException(httpError);
  if (LocalName(env) != "Envelope" || NamespaceOf(env) != kSoapEnvNs)
    throw ESOAPDomConvertError("The answer of " + method + " is not a SOAP 1.1 envelope");
  auto body = ChildByLocalName(env, "Body");
  if (!body) throw ESOAPDomConvertError("The answer of " + method + " has no SOAP body");
  auto response = FirstElement(body);
  if (!response) throw ESOAPDomConvertError("The answer of " + method + " has an empty SOAP body");
  // The namespace is compared as well, so a service's own element named Fault is not taken for a
  // SOAP fault.
  if (LocalName(response) == "Fault" && NamespaceOf(response) == kSoapEnvNs) {
    std::string detail;
    // Keeps the markup inside detail as raw XML, without the detail element itself.
    if (auto d = ChildByLocalName(response, "detail")) {
      std::ostringstream out;
      for (auto c = d.first_child(); c; c = c.next_sibling()) c.print(out, "", pugi::format_raw);
      detail = out.str();
    }
    throw ERemotableException(TextOf(ChildByLocalName(response, "faultstring")),
                              TextOf(ChildByLocalName(response, "faultcode")),
                              TextOf(ChildByLocalName(response, "faultactor")), detail);
  }
  // Comes after the fault test, so a fault sent with status 500 still reaches the caller as
  // ERemotableException.
  if (!accepted) throw ESOAPHTTPException(httpError);
  SoapXmlReader reader(types_, limits_.maxDepth, limits_.maxExpansion);
  const MethodDecl& decl = *m.decl;
  std::vector<std::string> outNames;
  for (size_t i = 0; i < decl.params.size() && i < args.size(); ++i) {
    if (decl.params[i].dir == ParamDir::In) continue;
    // Noted even when the caller wants no output for it, so that the search for an unnamed result
    // below does not mistake it for the result.
    outNames.push_back(m.params[i].XmlName());
    if (!args[i].out) continue;
    if (auto node = ChildByLocalName(response, m.params[i].XmlName()))
      reader.ReadValue(*decl.params[i].type, args[i].out, node);
  }
  if (!decl.result || !result) return;
  const TypeDesc& rt = *decl.result;
  const std::string returnName = m.result.XmlName();
  if (rt.kind == Kind::Array && (m.result.flags & efUnbounded)) {
    // Items directly inside the response element.
    rt.clear(result);
    const std::string item = m.result.arrayItemName.empty() ? returnName : m.result.arrayItemName;
    for (auto c = response.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element && LocalName(c) == item) reader.ReadValue(rt.item(), rt.append(result), c);
    return;
  }
  pugi::xml_node node = ChildByLocalName(response, returnName);
  // With an out parameter Total and the children Total and Sum, Sum is taken as the result. A
  // document-style method with registered names gets no such guess, and its result stays
  // untouched.
  if (!node && (!e.IsDocument() || !m.infoRegistered)) {
    // Without a registered result name the answer may name its result freely.
    for (auto c = response.first_child(); c && !node; c = c.next_sibling())
      if (c.type() == pugi::node_element &&
          std::find(outNames.begin(), outNames.end(), LocalName(c)) == outNames.end())
        node = c;
  }
  if (node) reader.ReadValue(rt, result, node);
}

void THTTPRIO::Invoke(const std::string& method, const std::vector<CallArg>& args, void* result) {
  if (url_.empty()) throw ESOAPHTTPException("No address was given for the service " + intf_.name);
  const MethodDecl& decl = *Entry().Method(method).decl;
  std::vector<std::string> secrets;
  // Bounded by both sizes because the argument count is only checked later, in BuildRequest. The
  // texts are copied before the call, so masking does not depend on what the arguments hold
  // afterwards.
  for (size_t i = 0; i < decl.params.size() && i < args.size(); ++i)
    if (decl.params[i].secret && args[i].type && args[i].value && args[i].type->kind == Kind::Text)
      secrets.push_back(args[i].type->toText(args[i].value));
  if (secrets.empty()) return Call(method, args, result);
  // Each error is rebuilt as its own type, with fault fields and status code kept, so callers can
  // still tell them apart.
  try {
    Call(method, args, result);
  } catch (const ERemotableException& x) {
    throw ERemotableException(Masked(x.Message(), secrets), Masked(x.FaultCode(), secrets),
                              Masked(x.FaultActor(), secrets), Masked(x.FaultDetail(), secrets));
  } catch (const ESOAPHTTPException& x) {
    throw ESOAPHTTPException(Masked(x.Message(), secrets), x.StatusCode());
  } catch (const ESOAPDomConvertError& x) {
    throw ESOAPDomConvertError(Masked(x.Message(), secrets));
  }
}

void THTTPRIO::Call(const std::string& method, const std::vector<CallArg>& args, void* result) {
  const InterfaceEntry& e = Entry();
  const std::string request = BuildRequest(method, args);
  HttpHeaders headers{{"Content-Type", "text/xml; charset=" + e.Encoding()},
                      {"SOAPAction", "\"" + e.SOAPActionOf(method) + "\""}};
  HttpResponse r = transport_->Post(url_, headers, request);
  const bool accepted = r.status >= 200 && r.status < 300;
  const bool xml = Lower(r.contentType).find("xml") != std::string::npos;
  // At most 200 bytes of the body go into the error text.
  const std::string snippet = r.body.substr(0, 200);
  const std::string httpError = "HTTP error " + std::to_string(r.status) + " from " + RedactUrl(url_) +
                                (snippet.empty() ? std::string() : ": " + snippet);
  // SOAP 1.1 sends faults with status 500, so an XML body with that status is read on. A 404 fails
  // here even if its body is XML.
  if (!accepted && !(r.status == 500 && xml)) throw ESOAPHTTPException(httpError, r.status);
  try {
    ReadResponse(method, r.body, IsLatin1Charset(r.contentType), args, result, accepted, httpError);
  } catch (const ESOAPHTTPException&) {
    // ReadResponse does not know the status code, so it is added here.
    throw ESOAPHTTPException(httpError, r.status);
  } catch (const ESOAPDomConvertError&) {
    // After a 2xx status the conversion error is the real cause and passes unchanged.
    if (accepted) throw;
    throw ESOAPHTTPException(httpError, r.status);  // an error page that is not even XML
  }
}

}  // namespace nf::soap
