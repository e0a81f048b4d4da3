// The local trip-monitoring SOAP service.
#include "peers/MonitoramentoSoapServer.h"

#include <cstring>
#include <filesystem>

namespace peers {

namespace {

// Each source character is looked at once, so the ampersands of added entities are not escaped
// again: a<b&c becomes a&lt;b&amp;c. Apostrophes pass unchanged, which suits the double-quoted
// attributes written here.
std::string Escapa(const std::string& s) {
  std::string o;
  for (char c : s) {
    switch (c) {
      case '&': o += "&amp;"; break;
      case '<': o += "&lt;"; break;
      case '>': o += "&gt;"; break;
      case '"': o += "&quot;"; break;
      default: o += c;
    }
  }
  return o;
}

// The ampersand entity must be decoded last: &amp;lt; then ends as the text &lt; and not as a bare
// <. Searching on from p + 1 keeps a just-decoded ampersand from being read again as the start of
// another entity.
std::string Desescapa(std::string s) {
  const std::pair<const char*, const char*> ents[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (auto [de, para] : ents)
    for (size_t p = s.find(de); p != std::string::npos; p = s.find(de, p + 1)) s.replace(p, strlen(de), para);
  return s;
}

// The local name of the first element after position `de`.
std::string PrimeiroElemento(const std::string& xml, size_t de, size_t* fim = nullptr) {
  for (size_t p = xml.find('<', de); p != std::string::npos; p = xml.find('<', p + 1)) {
    // Closing tags, the XML declaration and markup starting with <! are not elements, so the
    // search moves to the next <.
    if (p + 1 >= xml.size() || xml[p + 1] == '/' || xml[p + 1] == '?' || xml[p + 1] == '!') continue;
    // The name ends at a space, a slash or >, and the prefix is then cut: <tns:ImportarViagem
    // xmlns="x"> gives ImportarViagem. If no end is found, substr stops at the end of the text.
    size_t e = xml.find_first_of(" \t\r\n/>", p + 1);
    std::string nome = xml.substr(p + 1, e - p - 1);
    if (size_t c = nome.find(':'); c != std::string::npos) nome = nome.substr(c + 1);
    if (fim) *fim = e;
    return nome;
  }
  return "";
}

// The text of the first element named `nome` (any prefix).
std::string TextoDe(const std::string& xml, const std::string& nome) {
  // A closing tag yields an empty name, since the slash ends it at once, so it cannot match the
  // name looked for.
  for (size_t p = xml.find('<'); p != std::string::npos; p = xml.find('<', p + 1)) {
    size_t e = xml.find_first_of(" \t\r\n/>", p + 1);
    std::string n = xml.substr(p + 1, e - p - 1);
    if (size_t c = n.find(':'); c != std::string::npos) n = n.substr(c + 1);
    if (n != nome) continue;
    size_t abre = xml.find('>', p);
    // A self-closing element has no text, and neither has a tag that is cut off before its >.
    if (abre == std::string::npos || xml[abre - 1] == '/') return "";
    // The text runs to the next closing tag of whatever name, so this fits elements that hold text
    // and no children.
    size_t fecha = xml.find("</", abre);
    return Desescapa(xml.substr(abre + 1, fecha - abre - 1));
  }
  return "";
}

const char* const kEnvelopeAbre =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
    "<soap:Body>";
const char* const kEnvelopeFecha = "</soap:Body></soap:Envelope>";

// Builds only the body; the caller sets the status, which is 500 for faults under SOAP 1.1 over
// HTTP.
std::string Falha(const std::string& texto) {
  return std::string(kEnvelopeAbre) + "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>" + Escapa(texto) +
         "</faultstring><detail /></soap:Fault>" + kEnvelopeFecha;
}

}  // namespace

// dir_, ca_ and server_ each need the one before, in the order the class declares them. The
// default replies are stored without the lock, which works because the server has not started yet.
MonitoramentoSoapServer::MonitoramentoSoapServer(std::string ns)
    : ns_(std::move(ns)),
      dir_(MakePrivateFolder("nf-monitoramento-soap")),
      ca_(MakeTestCertificateAuthority(dir_, "IP:127.0.0.1")),
      server_(ca_.Server.CertFile, ca_.Server.KeyFile) {
  replies_["ImportarViagem"] = {};
  replies_["CancelarViagem"] = {};
  HandleEveryRequest(server_.Server(),
                     [this](const httplib::Request& req, httplib::Response& res) { Atende(req, res); });
  server_.Start();
}

// Stops serving before the folder is deleted, and ignores a deletion error so that the destructor
// does not throw.
MonitoramentoSoapServer::~MonitoramentoSoapServer() {
  Stop();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void MonitoramentoSoapServer::Stop() { server_.Stop(); }

// Replaces the whole earlier reply. A name outside the two defaults becomes a known operation from
// then on.
void MonitoramentoSoapServer::Reply(const std::string& operation, MonitoramentoSoapReply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  replies_[operation] = std::move(reply);
}

std::vector<MonitoramentoSoapRequest> MonitoramentoSoapServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

// Uses no server state, so a test can build the expected envelope itself. The namespace and texts
// are escaped, but the operation goes into the tags as it is and must be a valid XML name.
std::string MonitoramentoSoapServer::RetornoEnvelope(const std::string& ns, const std::string& operation,
                                                     const MonitoramentoSoapReply& r) {
  return std::string(kEnvelopeAbre) + "<" + operation + "Response xmlns=\"" + Escapa(ns) + "\"><" + operation +
         "Result><Id>" + std::to_string(r.Id) + "</Id><Mensagem>" + Escapa(r.Mensagem) + "</Mensagem><Identificador>" +
         Escapa(r.Identificador) + "</Identificador></" + operation + "Result></" + operation + "Response>" +
         kEnvelopeFecha;
}

void MonitoramentoSoapServer::Atende(const httplib::Request& req, httplib::Response& res) {
  MonitoramentoSoapRequest r;
  r.SoapAction = req.get_header_value("SOAPAction");
  r.ContentType = req.get_header_value("Content-Type");
  r.Envelope = req.body;
  // Moves to the > that ends the Body start tag, so that the next element found is the operation:
  // after <soap:Body><CancelarViagem> it is CancelarViagem. Without a Body the operation is empty.
  size_t corpo = req.body.find("Body");
  if (corpo != std::string::npos) corpo = req.body.find('>', corpo);
  r.Operation = corpo == std::string::npos ? "" : PrimeiroElemento(req.body, corpo);
  r.Login = TextoDe(req.body, "Login");
  r.Senha = TextoDe(req.body, "Senha");
  MonitoramentoSoapReply reply;
  bool conhecida = false;
  {
    // The reply is copied out under the lock, so the answer is written after releasing it and a
    // concurrent Reply cannot change it midway. Requests that end in a fault are recorded too.
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(r);
    auto it = replies_.find(r.Operation);
    if (it != replies_.end()) {
      reply = it->second;
      conhecida = true;
    }
  }
  const char* xml = "text/xml; charset=utf-8";
  if (req.method != "POST" || !conhecida) {
    res.status = 500;
    res.set_content(Falha("Operação não atendida por este serviço local: " + r.Operation), xml);
    return;
  }
  switch (reply.kind) {
    case MonitoramentoSoapReply::Retorno:
      res.status = 200;
      res.set_content(RetornoEnvelope(ns_, r.Operation, reply), xml);
      break;
    case MonitoramentoSoapReply::Fault:
      res.status = 500;
      res.set_content(Falha(reply.Mensagem), xml);
      break;
    case MonitoramentoSoapReply::HttpError:
      res.status = reply.Status;
      // The page is sent exactly as scripted, unescaped and outside any envelope, to stand for a
      // failure that is not SOAP.
      res.set_content(reply.Mensagem, "text/html");
      break;
  }
}

}  // namespace peers
