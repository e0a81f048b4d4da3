// The local document manager: request recording, the cookie check, scripted
// replies and the operations over the kept documents.
//
// Document states, in the manager's words:
//   (envia) -> AUTORIZADA | REJEITADA | DENEGADA         by outcome, normal mode
//   (envia) -> REGISTRADA "999"                          FS-DA mode or ContingencyNext
//   (envia) -> RECEBIDA "124" (EPEC)                     EPEC mode
//   REGISTRADA | RECEBIDA | ENVIADA -> outcome            [resolve]
//   AUTORIZADA -> CANCELADA                               [cancela]
//   AUTORIZADA -> ENCERRADA (MDF-e)                       [encerra]
//   anything but AUTORIZADA/CANCELADA/DENEGADA -> gone    [descarta]
// The server decodes fields on its own (not with the client's helpers) so that
// a fault in the client's encoding shows up as a wrong field here.
#include "peers/DocumentManagerServer.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "peers/FormFields.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"

namespace peers {

namespace {

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}
bool IEquals(const std::string& a, const std::string& b) { return LowerAscii(a) == LowerAscii(b); }


// Returns at least one piece, and empty pieces are kept: "a,,b," gives "a", "", "b" and "".
// Callers that don't want empty ones skip them themselves.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) return out;
    start = p + 1;
  }
}

// CR LF, a lone CR and a lone LF each end one line. Blank lines are kept, but a final break adds
// no empty line: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      out.push_back(cur);
      cur.clear();
      // Skips the LF of a CR LF pair, which would otherwise count as a second, blank line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// Form fields; a field whose name holds line breaks is a whole text of
// name=value lines that was encoded as one piece, and is read line by line.
void AddFields(const std::string& text, std::vector<std::pair<std::string, std::string>>& out) {
  for (const auto& part : Split(text, '&')) {
    if (part.empty()) continue;
    size_t eq = part.find('=');
    // Splitting comes before decoding, so an encoded "&" or "=" inside a value does not cut it.
    // Without an "=" the whole part is the name.
    std::string name = FormDecode(part.substr(0, eq));
    std::string value = eq == std::string::npos ? "" : FormDecode(part.substr(eq + 1));
    // A text encoded as one piece has no raw "=" left, so it arrives here as a name without a
    // value. Once decoded to "a=1\nb=2" it becomes the fields a = "1" and b = "2". A single pair
    // whose "=" was encoded is read the same way.
    if (eq == std::string::npos && (name.find('\n') != std::string::npos || name.find('=') != std::string::npos)) {
      for (const auto& line : Lines(name)) {
        size_t e = line.find('=');
        if (!line.empty()) out.emplace_back(line.substr(0, e), e == std::string::npos ? "" : line.substr(e + 1));
      }
      continue;
    }
    out.emplace_back(name, value);
  }
}

// The kinds a request path may name, in lower case. The constructor gives each its first settings,
// and Dispatch answers 404 for a kind outside the set.
const std::set<std::string>& Kinds() {
  static const std::set<std::string> kinds{"nfe", "cte", "mdfe", "nfse", "nfce"};
  return kinds;
}

// The spelling used in exception names, view names and XML tags. A kind outside the list comes
// back unchanged, which PrintManager relies on when the view names something else.
std::string KindName(const std::string& kind) {
  if (kind == "nfe") return "NFe";
  if (kind == "cte") return "CTe";
  if (kind == "mdfe") return "MDFe";
  if (kind == "nfse") return "NFSe";
  if (kind == "nfce") return "NFCe";
  return kind;
}

std::string KindView(const std::string& kind) { return "Tspd" + KindName(kind); }

// States that Resolve may still move to an outcome. An empty state counts, so a document put
// without one can be resolved.
bool Pending(const std::string& situacao) {
  std::string s = Upper(situacao);
  return s.empty() || s == "ENVIADA" || s == "RECEBIDA" || s == "REGISTRADA" || s == "EM PROCESSAMENTO";
}
// States that stop a document from being sent again or discarded and its number from being voided.
// REJEITADA is neither pending nor final: Resolve leaves it alone, and the same key may be sent
// again.
bool Final(const std::string& situacao) {
  std::string s = Upper(situacao);
  return s == "AUTORIZADA" || s == "CANCELADA" || s == "DENEGADA" || s == "ENCERRADA";
}

// Digits only, and few enough to convert without overflow.
bool AllDigits(const std::string& s) {
  // Eighteen digits fit in a long long, whose largest value has nineteen. The empty text is
  // refused because std::stoll throws on it.
  return !s.empty() && s.size() <= 18 &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A one-page PDF whose page text is `text` (ASCII), with a correct xref.
std::string MakePdf(const std::string& text) {
  // The entry at index i becomes PDF object i + 1, and the "2 0 R" style references depend on that
  // order. Index 3, the page's content, is filled below because its dictionary needs the stream's
  // length first.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>",
      "",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  std::string stream = "BT /F1 12 Tf 50 780 Td (" + text + ") Tj ET";
  // /Length counts the bytes of `stream` alone, without the line breaks that set it off from the
  // two keywords.
  objects[3] = "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream";
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // The offset is taken before the object is appended, so it points at the first byte of its "N
    // 0 obj" line, as the xref table requires.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  size_t xref = pdf.size();
  // The table has one entry more than there are objects: entry 0 is the head of the free list, so
  // five objects give "0 6".
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    char buf[32];
    // An xref entry is exactly 20 bytes, since readers find entry N by multiplying: ten digits, a
    // space, five digits, a space, "n", a space and the line feed.
    std::snprintf(buf, sizeof buf, "%010zu 00000 n \n", off);
    pdf += buf;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace

// --- RecordedRequest --------------------------------------------------------------

std::string RecordedRequest::Header(const std::string& name) const {
  // The first header of that name wins, whatever its case. A missing header and an empty one both
  // give "".
  for (const auto& [n, v] : Headers)
    if (IEquals(n, name)) return v;
  return "";
}
// The first field of that name wins. Handle adds the query's fields before the body's, so a name
// present in both is read from the query. Use HasField to tell a missing field from an empty one.
std::string RecordedRequest::Field(const std::string& name) const {
  for (const auto& [n, v] : Fields)
    if (IEquals(n, name)) return v;
  return "";
}
bool RecordedRequest::HasField(const std::string& name) const {
  for (const auto& f : Fields)
    if (IEquals(f.first, name)) return true;
  return false;
}

// --- scripts ------------------------------------------------------------------------

struct DocumentManagerServer::Script {
  // Slow and Drop act on the connection and are taken by Handle before the request is dispatched.
  // The other four shape the answer and are taken by Dispatch once the cookie was accepted.
  enum Kind { Reject, Contingency, Exception, Slow, Drop, Raw } kind;
  std::string operation;
  // Matching requests this script still applies to; TakeScript removes the script when it runs
  // out.
  int remaining = 1;
  std::string a, b;  // cstat/motivo, name/message, body
  // HTTP status of a Raw reply; the other kinds do not use it.
  int status = 200;
};

namespace {
// An empty name matches every request, "envia" matches that operation for any kind, and
// "nfe/envia" matches it for nfe alone. Case is ignored.
bool Matches(const std::string& scripted, const RecordedRequest& r) {
  if (scripted.empty()) return true;
  std::string s = LowerAscii(scripted);
  return s == LowerAscii(r.Operation) || s == LowerAscii(r.Kind + "/" + r.Operation);
}
}  // namespace

std::optional<DocumentManagerServer::Script> DocumentManagerServer::TakeScript(
    const RecordedRequest& r, bool transport) {
  // Scripts are tried in the order they were added, so the oldest match is used up first and those
  // for other operations stay queued. `transport` chooses which of the two groups is looked at, so
  // a Slow and a Reject can both apply to one request. The caller holds mutex_.
  for (auto it = scripts_.begin(); it != scripts_.end(); ++it) {
    Script& s = **it;
    bool isTransport = s.kind == Script::Slow || s.kind == Script::Drop;
    if (isTransport != transport || !Matches(s.operation, r)) continue;
    // Copied before the erase, which may destroy the script that `s` refers to.
    Script copy = s;
    // A count of 2 goes to 1 and stays, then to 0 and is removed. A count of 0 or less still
    // serves one request, because the test follows the use.
    if (--s.remaining <= 0) scripts_.erase(it);
    return copy;
  }
  return std::nullopt;
}

// --- set-up -------------------------------------------------------------------------

DocumentManagerServer::DocumentManagerServer(ManagerCredentials credentials, std::string delimiter)
    : credentials_(std::move(credentials)),
      delimiter_(std::move(delimiter)),
      exceptionSeparator_(delimiter_),
      defaultOutcome_{"AUTORIZADA", "100", "Autorizado o uso da NF-e"} {
  // The configured company is accepted from the start; AcceptCnpj adds others.
  cnpjs_.insert(credentials_.Cnpj);
  for (const auto& k : Kinds()) {
    config_[k]["ModoOperacao"] = "NORMAL";
    config_[k]["NumeroAutomatico"] = "0";
  }
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); };
  http_.Server().Get(R"(/.*)", handler);
  // POST bodies are read here, not by the HTTP library: it refuses form
  // bodies longer than 8 KB when it parses them itself, and a batch of
  // invoices is far longer.
  http_.Server().Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res,
                                       const httplib::ContentReader& leitor) {
    // The request is const, so the body is gathered in a copy that Handle can treat like any other
    // request.
    httplib::Request completo = req;
    completo.body.clear();
    // The body arrives in pieces, so each is appended; returning true asks for the next one.
    leitor([&completo](const char* dados, size_t tamanho) {
      completo.body.append(dados, tamanho);
      return true;
    });
    Handle(completo, res);
  });
}

DocumentManagerServer::~DocumentManagerServer() { Stop(); }

void DocumentManagerServer::Start() {
  ::signal(SIGPIPE, SIG_IGN);  // a dropped connection must not end the test process
  http_.Start();
}

// Held replies are let go first, so that no worker is still waiting out the hold limit while the
// server stops.
void DocumentManagerServer::Stop() {
  ReleaseHeld();
  http_.Stop();
}

// Changes what ExceptionReply puts between its parts and nothing else; until then it equals the
// delimiter of ordinary replies.
void DocumentManagerServer::SetExceptionSeparator(const std::string& separator) {
  std::lock_guard<std::mutex> lock(mutex_);
  exceptionSeparator_ = separator;
}

// Accepts one more company in the cookie. Group, user and password must still be the configured
// ones.
void DocumentManagerServer::AcceptCnpj(const std::string& cnpj) {
  std::lock_guard<std::mutex> lock(mutex_);
  cnpjs_.insert(cnpj);
}

// The fallback of both Envia, in normal mode, and Resolve, when no outcome is set for the
// document.
void DocumentManagerServer::SetDefaultOutcome(const ManagerOutcome& outcome) {
  std::lock_guard<std::mutex> lock(mutex_);
  defaultOutcome_ = outcome;
}
// Applies when the document is sent in normal mode. For a document without an access key, `chave`
// is its integration id.
void DocumentManagerServer::SetOutcome(const std::string& chave, const ManagerOutcome& outcome) {
  std::lock_guard<std::mutex> lock(mutex_);
  outcomes_[chave] = outcome;
}
// Kept apart from the sending outcomes, so that one key can be answered as pending on envia and as
// authorized on resolve.
void DocumentManagerServer::SetResolveOutcome(const std::string& chave, const ManagerOutcome& outcome) {
  std::lock_guard<std::mutex> lock(mutex_);
  resolveOutcomes_[chave] = outcome;
}

// Stores the document as given, with no check of its state. One of the same kind and non-empty key
// is replaced whole, handle included; otherwise it is appended, so documents without a key do not
// replace each other.
void DocumentManagerServer::PutDocument(const ManagedDocument& document) {
  std::lock_guard<std::mutex> lock(mutex_);
  ManagedDocument d = document;
  if (d.Handle.empty()) d.Handle = std::to_string(nextHandle_++);
  for (auto& existing : documents_)
    if (existing.Kind == d.Kind && !d.Chave.empty() && existing.Chave == d.Chave) {
      existing = d;
      return;
    }
  documents_.push_back(d);
}

std::optional<ManagedDocument> DocumentManagerServer::Document(const std::string& kind,
                                                               const std::string& chave) const {
  // Looks by access key or handle, not by integration id as Find does. The result is a copy, so
  // the test can keep it while requests go on changing the original.
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& d : documents_)
    if (d.Kind == kind && ((!d.Chave.empty() && d.Chave == chave) || d.Handle == chave)) return d;
  return std::nullopt;
}

std::vector<ManagedDocument> DocumentManagerServer::Documents() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return documents_;
}
std::vector<std::string> DocumentManagerServer::Discarded() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return discarded_;
}
std::vector<VoidedRange> DocumentManagerServer::Voided() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return voided_;
}
std::vector<SentEmail> DocumentManagerServer::Emails() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return emails_;
}
std::vector<PrintJob> DocumentManagerServer::PrintJobs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return printJobs_;
}

// Stored in upper case because Envia and Status compare it with upper-case words.
void DocumentManagerServer::SetMode(const std::string& kind, const std::string& mode) {
  std::lock_guard<std::mutex> lock(mutex_);
  config_[kind]["ModoOperacao"] = Upper(mode);
}
// Takes no lock here: Config locks mutex_, and a std::mutex must not be locked twice by one
// thread.
std::string DocumentManagerServer::Mode(const std::string& kind) const {
  return Config(kind, "ModoOperacao");
}
// The value is stored as given. Modo lists it among the kind's settings.
void DocumentManagerServer::SetConfig(const std::string& kind, const std::string& name,
                                      const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  config_[kind][name] = value;
}
// Looked up with find rather than [], so asking for an unknown kind or name gives "" and adds no
// entry.
std::string DocumentManagerServer::Config(const std::string& kind, const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto k = config_.find(kind);
  if (k == config_.end()) return "";
  auto v = k->second.find(name);
  return v == k->second.end() ? "" : v->second;
}
void DocumentManagerServer::SetEnvironment(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  environment_ = text;
}
// A text sent back as it stands; no date is worked out from it. Expiry is switched separately with
// SetCertificateExpired, so a past date alone does not make Status report an expired certificate.
void DocumentManagerServer::SetCertificateExpiry(const std::string& dateTime) {
  std::lock_guard<std::mutex> lock(mutex_);
  certificateExpiry_ = dateTime;
}
void DocumentManagerServer::SetCertificateExpired(bool expired) {
  std::lock_guard<std::mutex> lock(mutex_);
  certificateExpired_ = expired;
}

// Read by envia, resolve, cancela and inutiliza, and by correction letters. Any other operation
// that matches uses up one count without being rejected, so name the operation when requests of
// several sorts may come first.
void DocumentManagerServer::RejectNext(const std::string& cstat, const std::string& motivo,
                                       const std::string& operation, int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  scripts_.push_back(std::make_shared<Script>(Script{Script::Reject, operation, count, cstat, motivo, 200}));
}
// Envia alone acts on it, registering the documents with code 999 whatever the configured mode.
void DocumentManagerServer::ContingencyNext(const std::string& operation, int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  scripts_.push_back(std::make_shared<Script>(Script{Script::Contingency, operation, count, "", "", 200}));
}
// Answered before the stand-by check and before any operation runs, so the kept documents do not
// change.
void DocumentManagerServer::ExceptionNext(const std::string& name, const std::string& message,
                                          const std::string& operation, int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  scripts_.push_back(std::make_shared<Script>(Script{Script::Exception, operation, count, name, message, 200}));
}
// The request is delayed, not altered: after the wait it is dispatched as usual and may still meet
// a reply script.
void DocumentManagerServer::SlowNext(const std::string& operation, int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  scripts_.push_back(std::make_shared<Script>(Script{Script::Slow, operation, count, "", "", 200}));
}
// The request is recorded and its connection cut before Dispatch, so the client sees a failure and
// no document changes.
void DocumentManagerServer::DropNext(const std::string& operation, int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  scripts_.push_back(std::make_shared<Script>(Script{Script::Drop, operation, count, "", "", 200}));
}
// The body goes out as it is with `status`, and the operation does not run. The cookie is checked
// first, so a request with a bad one gets the login exception and leaves this reply for the next.
void DocumentManagerServer::ReplyNext(const std::string& body, int status,
                                      const std::string& operation, int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  scripts_.push_back(std::make_shared<Script>(Script{Script::Raw, operation, count, body, "", status}));
}

void DocumentManagerServer::ReleaseHeld() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Each held request waits for this number to differ from the one it saw on arrival. Those
  // waiting now all leave, while one that arrives later sees the new number and waits for the next
  // release.
  ++releaseGeneration_;
  held_ = 0;
  holdCv_.notify_all();
}

// Returns false when fewer than `count` requests are held by the end of `timeout`. Handle notifies
// the same condition variable when it starts to hold one, which is why both sides use notify_all.
bool DocumentManagerServer::WaitForHeld(int count, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return holdCv_.wait_for(lock, timeout, [&] { return held_ >= count; });
}

// Counts for requests held from now on; one already waiting keeps the limit it started with.
void DocumentManagerServer::SetHoldLimit(std::chrono::milliseconds limit) {
  std::lock_guard<std::mutex> lock(mutex_);
  holdLimit_ = limit;
}

// In order of arrival, including requests that were dropped, held or refused for their cookie.
std::vector<RecordedRequest> DocumentManagerServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}
// `operation` is read as in the scripts: "envia" for any kind, "nfe/envia" for one, "" for all.
std::vector<RecordedRequest> DocumentManagerServer::Requests(const std::string& operation) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<RecordedRequest> out;
  for (const auto& r : requests_)
    if (Matches(operation, r)) out.push_back(r);
  return out;
}
void DocumentManagerServer::ClearRequests() {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.clear();
}

// --- serving --------------------------------------------------------------------

void DocumentManagerServer::DropConnection(const httplib::Request& req) const {
  // httplib does not hand the socket to handlers: find it by its two ports.
  rlimit lim{};
  getrlimit(RLIMIT_NOFILE, &lim);
  // The descriptor limit can be huge or unlimited, so the scan is capped at 65536.
  int maxFd = static_cast<int>(std::min<rlim_t>(lim.rlim_cur, 65536));
  for (int fd = 0; fd < maxFd; ++fd) {
    sockaddr_in local{}, peer{};
    socklen_t len = sizeof local;
    // Fails for descriptors that are not sockets, which are skipped along with sockets of another
    // address family.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0 || local.sin_family != AF_INET)
      continue;
    len = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) continue;
    // Both ports must match: the server's alone is shared by all its connections. A client in the
    // same process holds the reverse pair, so its own end is not the one shut down. Ports are
    // stored in network order, hence ntohs.
    if (ntohs(local.sin_port) == Port() && ntohs(peer.sin_port) == req.remote_port) {
      ::shutdown(fd, SHUT_RDWR);
      return;
    }
  }
}

// Turns an HTTP request into a RecordedRequest, stores it, applies a Drop or Slow script, then
// lets Dispatch work out the reply. The mutex is taken separately for each stage, so a held
// request does not keep the others from being served.
void DocumentManagerServer::Handle(const httplib::Request& req, httplib::Response& res) {
  RecordedRequest r;
  r.Method = req.method;
  r.Path = req.path;
  size_t q = req.target.find('?');
  r.Query = q == std::string::npos ? "" : req.target.substr(q + 1);
  for (const auto& [n, v] : req.headers) r.Headers.emplace_back(n, v);
  r.Body = req.body;
  AddFields(r.Query, r.Fields);
  std::string ct = LowerAscii(req.get_header_value("Content-Type"));
  // Multipart bodies are not name=value pairs, so they are kept in Body alone and add no fields.
  if (req.method == "POST" && ct.find("multipart/") == std::string::npos) AddFields(req.body, r.Fields);
  const std::string prefix = "/ManagerAPIWeb/";
  if (r.Path.rfind(prefix, 0) == 0) {
    // "/ManagerAPIWeb/nfe/envia" gives kind "nfe" and operation "envia";
    // "/ManagerAPIWeb/printmanager" gives an operation without a kind. Any other number of
    // segments leaves both empty, which Dispatch answers with 404. The kind is put in lower case
    // here, and everything keyed by kind relies on it.
    auto seg = Split(r.Path.substr(prefix.size()), '/');
    if (seg.size() == 1) {
      r.Operation = seg[0];
    } else if (seg.size() == 2) {
      r.Kind = LowerAscii(seg[0]);
      r.Operation = seg[1];
    }
  }

  std::optional<Script> transport;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded before any script acts, so a test finds the request even when its connection is
    // dropped.
    requests_.push_back(r);
    transport = TakeScript(r, true);
  }
  if (transport && transport->kind == Script::Drop) {
    DropConnection(req);
    return;
  }
  if (transport && transport->kind == Script::Slow) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Read under the lock, so a release that comes after this point cannot be missed.
    long long gen = releaseGeneration_;
    // WaitForHeld watches this count. The wait below gives up the mutex, so other requests and the
    // test's calls go on meanwhile.
    ++held_;
    holdCv_.notify_all();
    // ReleaseHeld() counts released replies off itself; one that reaches the
    // limit counts itself off.
    if (!holdCv_.wait_for(lock, holdLimit_, [&] { return releaseGeneration_ != gen; })) --held_;
  }

  Reply reply;
  {
    // Held for the whole operation, so requests change the documents one at a time and pointers
    // from Find stay good until the operation itself adds or removes one. Code run from here must
    // not call the public methods that lock mutex_, such as Document or Config: it would lock it
    // twice.
    std::lock_guard<std::mutex> lock(mutex_);
    // NFS-e rows kept in a database table: read before, written after.
    const bool tabela = r.Kind == "nfse" && !nfseTable_.empty();
    // The read must come first: the write replaces all rows with the kept documents and would undo
    // what the second connection changed.
    if (tabela) ReadNFSeTable();
    reply = Dispatch(r);
    if (tabela) WriteNFSeTable();
  }
  res.status = reply.status;
  std::string type = "text/plain; charset=utf-8";
  // Generated files are the replies with a type of their own; a 404 under this path stays plain
  // text.
  if (r.Path.rfind("/arquivos/", 0) == 0 && reply.status == 200)
    type = r.Path.size() > 4 && r.Path.compare(r.Path.size() - 4, 4, ".xml") == 0 ? "application/xml; charset=utf-8"
                                                                                   : "application/pdf";
  res.set_content(reply.body, type.c_str());
}

// The order of the checks matters: files need no cookie, an unknown path is a 404 even with a bad
// one, and scripts are looked at once the login has passed. The caller holds mutex_.
DocumentManagerServer::Reply DocumentManagerServer::Dispatch(const RecordedRequest& r) {
  if (r.Path.rfind("/arquivos/", 0) == 0) {
    // 10 is the length of "/arquivos/"; the rest is the name Imprime or ExportaXml stored the file
    // under.
    auto it = files_.find(r.Path.substr(10));
    if (it == files_.end()) return {404, "Arquivo não encontrado: " + r.Path};
    return {200, it->second};
  }
  // A path without a kind passes here, as printmanager has none.
  if (r.Operation.empty() || (!r.Kind.empty() && !Kinds().count(r.Kind)))
    return {404, "Operação desconhecida: " + r.Path};
  std::string cnpj;
  // A refused login is answered with status 200 and an exception text, as the operations' own
  // exceptions are.
  if (!Authorized(r, cnpj))
    return {200, ExceptionReply("EspdManLoginException",
                                "Acesso negado: cookie ManagerAPIWeb ausente ou credenciais inválidas")};
  // Taken after the login check, so a request with a bad cookie does not use up a script. Reject
  // and Contingency are handed on to the operations that know them.
  std::optional<Script> s = TakeScript(r, false);
  if (s && s->kind == Script::Exception) return {200, ExceptionReply(s->a, s->b)};
  if (s && s->kind == Script::Raw) return {s->status, s->a};

  const std::string& op = LowerAscii(r.Operation);
  // The point of sale: stand-by and the print manager.
  if ((op == "envia" || op == "resolve") && standBy_.count(r.Kind))
    return {200, ExceptionReply("EspdMan" + KindName(r.Kind) + "StandByException",
                                "O Manager eDoc está em modo Stand-By")};
  if (op == "printmanager" && r.Kind.empty()) return PrintManager(r);
  if (op == "envia") return Envia(r, cnpj, s);
  // Must come before the plain consulta, which answers "Nenhum registro encontrado" for any view
  // but the kind's own.
  if (op == "consulta" && IEquals(r.Field("Visao"), "TspdVWEventos")) return Eventos(r);
  if (op == "consulta") return Consulta(r);
  if (op == "resolve") return Resolve(r, s);
  if (op == "descarta") return Descarta(r);
  if (op == "cancela") return Cancela(r, s);
  if (op == "inutiliza") return Inutiliza(r, s);
  if (op == "modo") return Modo(r);
  if (op == "status") return Status(r);
  if (op == "xml") return Xml(r);
  if (op == "email") return Email(r);
  if (op == "imprime") return Imprime(r);
  if (op == "exportaxml" && r.Kind == "nfse") return ExportaXml(r);
  if (op == "encerra" && r.Kind == "mdfe") return Encerra(r);
  if (op == "inccond" && r.Kind == "mdfe") return IncluiCondutor(r);
  return {404, "Operação desconhecida: " + r.Path};
}

// Looks through every Cookie header and every place the name occurs until one holds valid
// credentials. `cnpj` is set on success alone, and Envia then files the documents under it.
bool DocumentManagerServer::Authorized(const RecordedRequest& r, std::string& cnpj) const {
  // The module percent-encodes the cookie's values where a character would
  // break it, and the HTTP library hands header values over already decoded:
  // the fields are found in their fixed order, and the password, the last,
  // runs to the end of the cookie (";", "&" or "=" inside it included).
  const std::string prefix = "ManagerAPIWeb=";
  for (const auto& header : r.Headers) {
    if (!IEquals(header.first, "Cookie")) continue;
    const std::string& v = header.second;
    for (size_t at = v.find(prefix); at != std::string::npos; at = v.find(prefix, at + 1)) {
      // The name must open the header or follow a ";", so "XManagerAPIWeb=" is not taken for it.
      if (at != 0 && Trim(v.substr(0, at)).back() != ';') continue;
      std::string s = v.substr(at + prefix.size());
      // One ";" that closes the cookie is not part of the password.
      if (!s.empty() && s.back() == ';') s.pop_back();
      const char* keys[] = {"cnpj=", "&grupo=", "&usuario=", "&senha="};
      std::string values[4];
      size_t pos = 0;
      bool ok = true;
      for (int i = 0; i < 4 && ok; ++i) {
        size_t k = s.find(keys[i], pos);
        // The first key must stand at the very start; the others are looked for from where the
        // previous value ended.
        if (k == std::string::npos || (i == 0 && k != 0)) {
          ok = false;
          break;
        }
        size_t b = k + std::string(keys[i]).size();
        // A value ends where the next key begins. "cnpj=1&grupo=g&usuario=u&senha=a&b=c" gives
        // "1", "g", "u" and "a&b=c".
        size_t e = i < 3 ? s.find(keys[i + 1], b) : s.size();
        if (e == std::string::npos) {
          ok = false;
          break;
        }
        values[i] = s.substr(b, e - b);
        // Left on the "&" of the next key, because the keys in the list include it.
        pos = e;
      }
      // The company may be any accepted one, while the other three must equal the configured
      // values, case included.
      if (ok && cnpjs_.count(values[0]) && values[1] == credentials_.Grupo && values[2] == credentials_.Usuario &&
          values[3] == credentials_.Senha) {
        cnpj = values[0];
        return true;
      }
    }
  }
  return false;
}

// With "," as the separator this gives "EXCEPTION,<name>,<message>". The message is not cleaned of
// separators, so it is to be read as the rest of the text.
std::string DocumentManagerServer::ExceptionReply(const std::string& name,
                                                  const std::string& message) const {
  return "EXCEPTION" + exceptionSeparator_ + name + exceptionSeparator_ + message;
}

std::string DocumentManagerServer::NotFound(const std::string& kind, const std::string& key) const {
  return ExceptionReply("EspdMan" + KindName(kind) + "HandleNotFoundException",
                        "Documento " + key + " não foi encontrado");
}

// The first document of the kind whose access key, handle or integration id equals `key`. The
// pointer is into documents_, so adding or erasing a document ends its use. An empty key is
// refused at once, or it would match any document that has no access key.
ManagedDocument* DocumentManagerServer::Find(const std::string& kind, const std::string& key) {
  if (key.empty()) return nullptr;
  for (auto& d : documents_)
    if (d.Kind == kind && (d.Chave == key || d.Handle == key || (!d.IdIntegracao.empty() && d.IdIntegracao == key)))
      return &d;
  return nullptr;
}

// One counter serves authorizations, cancellations, closings, voided ranges and events, so two of
// them do not share a number. The caller holds mutex_.
std::string DocumentManagerServer::NextProtocol() { return std::to_string(nextProtocol_++); }

std::string DocumentManagerServer::Now() const {
  return core::FormatDateTime("dd/mm/yyyy hh:nn:ss", core::Now());
}

namespace {

// A coupon (nfce) shares the invoice's "nfeProc".
std::string ProcTag(const std::string& kind) {
  if (kind == "cte") return "cteProc";
  if (kind == "mdfe") return "mdfeProc";
  if (kind == "nfse") return "CompNfse";
  return "nfeProc";
}
std::string CancelTag(const std::string& kind) {
  if (kind == "cte") return "procEventoCTe";
  if (kind == "mdfe") return "procCancMDFe";
  return "procCancNFe";
}

// Copies the protocol, code and date into the text, so it is to be called after they are set;
// Envia and Resolve both do so.
std::string AuthorizedXml(const ManagedDocument& d) {
  std::string tag = ProcTag(d.Kind);
  return "<" + tag + " versao=\"4.00\"><" + KindName(d.Kind) + "><chave>" + d.Chave + "</chave><numero>" +
         d.Numero + "</numero><serie>" + d.Serie + "</serie></" + KindName(d.Kind) + "><prot><nProt>" +
         d.Protocolo + "</nProt><cStat>" + d.Cstat + "</cStat><dhRecbto>" + d.DtAutorizacao +
         "</dhRecbto></prot></" + tag + ">";
}

// Sets the state, code and reason only. The protocol, date and XML that go with an authorization
// are the caller's work.
void Apply(ManagedDocument& d, const ManagerOutcome& o) {
  d.Situacao = o.Situacao;
  d.Cstat = o.Cstat;
  d.Motivo = o.Motivo;
}

}  // namespace

// --- operations -------------------------------------------------------------------

DocumentManagerServer::Reply DocumentManagerServer::Envia(const RecordedRequest& r,
                                                          const std::string& cnpj,
                                                          const std::optional<Script>& s) {
  // Tests for presence, not content: an empty file passes here and is answered further down as one
  // without documents.
  if (!r.HasField("arquivo"))
    return {200, ExceptionReply("EspdManArquivoException", "Campo arquivo não informado")};
  // A correction letter comes through the same operation but concerns a stored document, so it
  // branches off before the file is read as a batch.
  if (r.Kind == "nfe" && IEquals(r.Field("DOCUMENTO"), "CCE")) return EnviaCCe(r, s);
  std::vector<std::string> lines = Lines(r.Field("arquivo"));
  std::string lote, idIntegracao;
  bool ignorarModo = false;
  // First pass, for what concerns the whole batch: lot number, integration id and the flag that
  // ignores the operating mode. They are matched in lower case, but the values are cut from the
  // original line to keep their case.
  for (const auto& l : lines) {
    std::string t = LowerAscii(Trim(l));
    if (t.rfind("numlote=", 0) == 0 || t.rfind("idlote=", 0) == 0) {
      if (lote.empty()) lote = Trim(l.substr(l.find('=') + 1));
    } else if (t.rfind("idintegracao=", 0) == 0 && idIntegracao.empty()) {
      idIntegracao = Trim(l.substr(l.find('=') + 1));
    } else if (t == "ignorarmodo=true") {
      ignorarModo = true;
    }
  }
  const std::string start = r.Kind == "cte" ? "incluircte"
                            : r.Kind == "mdfe" ? "incluirenvimdfe"
                            : r.Kind == "nfse" ? "incluirrps"
                                               : "incluir";
  const std::string end = r.Kind == "nfse" ? "salvarrps" : "salvar";
  // For nfe, nfce and nfse the closing line ends the document. For cte and mdfe nothing does, so a
  // document runs on to the next start line or to the end of the file.
  const bool endsAtSave = r.Kind == "nfe" || r.Kind == "nfce";

  std::vector<ManagedDocument> received;
  ManagedDocument* cur = nullptr;
  for (const auto& raw : lines) {
    std::string t = LowerAscii(Trim(raw));
    if (t == start) {
      received.push_back(ManagedDocument{});
      // push_back may move the vector's elements, so the pointer is taken anew for each document.
      cur = &received.back();
      cur->Kind = r.Kind;
    }
    // Lines before the first start line, and those after a closing one, belong to no document.
    if (!cur) continue;
    // Kept as received, start and closing lines included, so a test can compare them with what the
    // client meant to send.
    cur->Tx2.push_back(raw);
    size_t eq = raw.find('=');
    if (eq != std::string::npos) {
      std::string name = LowerAscii(Trim(raw.substr(0, eq)));
      std::string value = Trim(raw.substr(eq + 1));
      if (r.Kind == "nfse" && name == "idintegracao" && cur->IdIntegracao.empty()) {
        cur->IdIntegracao = value;  // each RPS its own
      } else if ((name == "id_a03" || name == "id_3") && cur->Chave.empty()) {
        // The identifier carries a prefix of letters before the key: "NFe35..." is stored as
        // "35...". A value without digits leaves the key empty, and the length check below then
        // refuses it.
        size_t digit = value.find_first_of("0123456789");
        cur->Chave = digit == std::string::npos ? "" : value.substr(digit);
      } else if (cur->Numero.empty() && (name.rfind("nnf_", 0) == 0 || name.rfind("nct_", 0) == 0 ||
                                         name.rfind("nmdf_", 0) == 0 || name == "numerorps" ||
                                         name == "numerort")) {
        cur->Numero = value;
      } else if (cur->Serie.empty() &&
                 (name.rfind("serie_", 0) == 0 || name == "serierps" || name == "codigoseriert")) {
        cur->Serie = value;
      }
    }
    if (endsAtSave && t == end) cur = nullptr;
    if (!endsAtSave && r.Kind == "nfse" && t == end) cur = nullptr;
  }
  if (received.empty())
    return {200, ExceptionReply("EspdMan" + KindName(r.Kind) + "Tx2Exception",
                                "Nenhum documento encontrado no arquivo")};
  // The whole batch is checked before anything is stored, so one bad document refuses all of them
  // and leaves the kept ones unchanged. An RPS has no access key yet and is checked on its own
  // further down.
  for (const auto& d : received) {
    if (r.Kind != "nfse" && d.Chave.size() != 44)
      return {200, ExceptionReply("EspdMan" + KindName(r.Kind) + "Tx2Exception",
                                  "Chave de acesso inválida: \"" + d.Chave + "\"")};
    // Only a final document blocks its key. A pending or rejected one may be sent again and is
    // replaced below.
    if (r.Kind != "nfse")
      for (const auto& existing : documents_)
        if (existing.Kind == r.Kind && existing.Chave == d.Chave && Final(existing.Situacao))
          return {200, ExceptionReply("EspdMan" + KindName(r.Kind) + "JaExisteException",
                                      "Documento " + d.Chave + " já existe no Manager")};
  }

  // "ignorarmodo=true" in the file makes the batch go out as in normal mode, whatever the
  // configuration.
  std::string mode = ignorarModo ? "NORMAL" : Upper(config_[r.Kind]["ModoOperacao"]);
  std::string reply;
  for (auto& d : received) {
    d.Lote = lote;
    d.Cnpj = cnpj;
    // An RPS keeps its own id. One without it takes the first id found in the file, which is also
    // what a coupon gets.
    if (r.Kind == "nfce" || (r.Kind == "nfse" && d.IdIntegracao.empty())) d.IdIntegracao = idIntegracao;
    if (r.Kind != "nfse" && r.Kind != "nfce") d.IdIntegracao.clear();
    // A repeated RPS (same company, number and series) is refused, on its own line.
    if (r.Kind == "nfse") {
      bool repetido = false;
      // documents_ grows as the batch is stored, so this also catches the same RPS twice in one
      // batch. An RPS without a number is not compared.
      for (const auto& e : documents_)
        repetido |= e.Kind == "nfse" && e.Cnpj == cnpj && !d.Numero.empty() && e.Numero == d.Numero &&
                    e.Serie == d.Serie;
      if (repetido) {
        if (!reply.empty()) reply += "\r\n";
        reply += ExceptionReply("EspdManNFSeJaExisteException",
                                "A NFSe rps(" + d.Numero + ") série(" + d.Serie + ") já existe no Manager");
        // Unlike the checks above, this refuses one RPS and goes on with the rest; it gets no
        // handle and is not stored.
        continue;
      }
    }
    d.Handle = std::to_string(nextHandle_++);
    // A script comes first, then the operating mode, then the outcome set for the document and
    // last the default one. A script applies to every document of the batch, although the request
    // uses up one count.
    if (s && s->kind == Script::Contingency) {
      Apply(d, {"REGISTRADA", "999", "Documento registrado em contingência FS-DA"});
    } else if (s && s->kind == Script::Reject) {
      Apply(d, {"REJEITADA", s->a, s->b});
    } else if (mode == "FSDA" || mode == "FS") {
      Apply(d, {"REGISTRADA", "999", "Documento registrado em contingência FS-DA"});
    } else if (r.Kind == "mdfe" && mode == "CONTINGENCIA") {
      Apply(d, {"REGISTRADA", "999", "MDF-e registrado em contingência"});
    } else if (r.Kind == "nfce" && mode == "DPEC") {
      Apply(d, {"RECEBIDA", "124", "DPEC recebido pelo Sistema de Registro de Eventos"});
    } else if (r.Kind == "nfce" && mode == "OFFLINE") {
      // DPEC and OFFLINE exist here for coupons alone; another kind in one of these modes falls
      // through to the normal outcomes.
      Apply(d, {"REGISTRADA", "999", "NFC-e registrada em contingência OFFLINE"});
    } else if (mode == "EPEC") {
      Apply(d, {"RECEBIDA", "124", "Recebido pelo Sistema de Registro de Eventos - EPEC autorizado"});
    } else {
      auto it = outcomes_.find(d.Chave.empty() ? d.IdIntegracao : d.Chave);  // an RPS by its integration id
      Apply(d, it != outcomes_.end() ? it->second : defaultOutcome_);
    }
    // The protocol and date must be set before the XML, which quotes both.
    if (Upper(d.Situacao) == "AUTORIZADA") {
      d.Protocolo = NextProtocol();
      d.DtAutorizacao = Now();
      d.Xml = AuthorizedXml(d);
    } else if (Upper(d.Situacao) == "DENEGADA") {
      // A denied document has a protocol too, but no authorized XML, so Xml will refuse it.
      d.Protocolo = NextProtocol();
    }
    // An earlier document of the same kind and key gives way to this one, so later lookups by key
    // meet the latest sending. Documents without a key are left alone.
    documents_.erase(std::remove_if(documents_.begin(), documents_.end(),
                                    [&](const ManagedDocument& e) {
                                      return e.Kind == d.Kind && !d.Chave.empty() && e.Chave == d.Chave;
                                    }),
                     documents_.end());
    documents_.push_back(d);
    // One line per document, with no break after the last. With "," as the delimiter a line reads
    // "<handle>,<key>,100,<reason>", where an RPS without a key shows its integration id instead.
    if (!reply.empty()) reply += "\r\n";
    // A manifest registered in contingency is answered by its key alone.
    if (r.Kind == "mdfe" && d.Cstat == "999")
      reply += d.Chave + delimiter_ + d.Cstat + delimiter_ + d.Motivo;
    else
      reply += d.Handle + delimiter_ + (d.Chave.empty() ? d.IdIntegracao : d.Chave) + delimiter_ + d.Cstat +
               delimiter_ + d.Motivo;
  }
  return {200, reply};
}

// --- correction letters -----------------------------------------------------------

int DocumentManagerServer::CartasCorrecao(const std::string& chave) const {
  // Letters are told apart from other events by their type text, so one added through AddEvent
  // with the same type counts too. It takes no lock; EnviaCCe and Imprime reach it with mutex_
  // already held.
  auto it = events_.find(chave);
  if (it == events_.end()) return 0;
  return static_cast<int>(std::count_if(it->second.begin(), it->second.end(),
                                        [](const ManagerEvent& e) { return e.Tipo == "Carta de Correção"; }));
}

DocumentManagerServer::Reply DocumentManagerServer::EnviaCCe(const RecordedRequest& r,
                                                             const std::optional<Script>& s) {
  const std::string key = r.Field("chavenota");
  ManagedDocument* d = Find(r.Kind, key);
  if (!d) return {200, NotFound(r.Kind, key)};
  if (Upper(d->Situacao) != "AUTORIZADA")
    return {200, ExceptionReply("EspdManNFeCCeException",
                                "Documento " + key + " na situação " + d->Situacao + " não aceita carta de correção")};
  auto recusa = [&](const std::string& cstat, const std::string& motivo) {
    // The second column, where an accepted letter has its protocol, stays empty:
    // "REJEITADA,,573,<reason>" with a comma as delimiter.
    return Reply{200, "REJEITADA" + delimiter_ + delimiter_ + cstat + delimiter_ + motivo};
  };
  if (s && s->kind == Script::Reject) return recusa(s->a, s->b);
  // Letters are numbered from 1 without gaps: with two stored, "3" is accepted and anything else
  // is refused with 573.
  const std::string proximo = std::to_string(CartasCorrecao(key) + 1);
  if (Trim(r.Field("SeqEvento")) != proximo) return recusa("573", "Rejeição: Duplicidade de Evento");
  ManagerEvent e;
  e.DataHora = r.Field("dhEvento") + r.Field("fuso");
  e.Tipo = "Carta de Correção";
  e.Protocolo = NextProtocol();
  e.Situacao = "Registrado";
  e.Motivo = "Evento registrado e vinculado a NF-e";
  std::string texto = r.Field("correcao");
  // "&" has to be first, or the "&" of a fresh "&lt;" would be escaped again. Moving on by
  // to.size() skips the text just put in; otherwise the "&" of "&amp;" would be found without end.
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}})
    for (size_t p = 0; (p = texto.find(from, p)) != std::string::npos; p += to.size()) texto.replace(p, from.size(), to);
  e.Xml = "<procEventoNFe><evento><infEvento><chNFe>" + key + "</chNFe><nSeqEvento>" + proximo +
          "</nSeqEvento><detEvento><xCorrecao>" + texto + "</xCorrecao></detEvento></infEvento></evento>"
          "<retEvento><nProt>" + e.Protocolo + "</nProt><cStat>135</cStat></retEvento></procEventoNFe>";
  e.Handle = std::to_string(nextHandle_++);
  events_[key].push_back(e);
  return {200, "AUTORIZADA" + delimiter_ + e.Protocolo + delimiter_ + e.Motivo + delimiter_ + "135"};
}

// One answer row: the requested columns in the requested order. A name it does not know gives an
// empty column, so the ones after it keep their place.
std::string DocumentManagerServer::Line(const ManagedDocument& d,
                                        const std::vector<std::string>& campos) const {
  // A line break would start a new row and a delimiter a new column, so both become spaces. An
  // empty delimiter is left out because find("") matches everywhere.
  auto clean = [&](std::string v) {
    for (auto& c : v)
      if (c == '\r' || c == '\n') c = ' ';
    size_t p;
    while (!delimiter_.empty() && (p = v.find(delimiter_)) != std::string::npos)
      v.replace(p, delimiter_.size(), " ");
    return v;
  };
  // Wraps XML so that it can stand inside a row; a document without XML gives an empty column
  // rather than an empty CDATA section.
  auto cdata = [](const std::string& xml) { return xml.empty() ? "" : "<![CDATA[" + xml + "]]>"; };
  std::string line;
  for (size_t i = 0; i < campos.size(); ++i) {
    // Names are compared without case or surrounding blanks, so "Handle, CStat" works. Several
    // names share one value because each kind has its own word for it, such as nnf, nct and nmdf
    // for the number.
    std::string c = LowerAscii(Trim(campos[i]));
    std::string v;
    if (c == "nprotenvio" || c == "nprotocolo") v = clean(d.Protocolo);
    else if (c == "chave" || c == "chavenota") v = d.Chave;
    else if (c == "cstat") v = d.Cstat;
    else if (c == "xmotivo" || c == "motivo") v = clean(d.Motivo);
    else if (c == "situacao") v = d.Situacao;
    else if (c == "envemail") v = d.EnvEmail;
    else if (c == "email" || c == "emailtomador") v = clean(d.Email);
    else if (c == "dtcancelamento") v = d.DtCancelamento;
    else if (c == "dtautorizacao") v = d.DtAutorizacao;
    else if (c == "nnf" || c == "nct" || c == "nmdf" || c == "numero" || c == "nrps") v = d.Numero;
    else if (c == "serie") v = d.Serie;
    else if (c == "nprotcanc") v = d.ProtocoloCancelamento;
    else if (c == "dtencerramento") v = d.DtEncerramento;
    else if (c == "nprotenc") v = d.ProtocoloEncerramento;
    else if (c == "handle") v = d.Handle;
    else if (c == "idintegracao") v = d.IdIntegracao;
    else if (c == "lote" || c == "nlote") v = d.Lote;
    else if (c == "nnota") v = d.NNota;
    else if (c == "codverificacao") v = d.CodVerificacao;
    else if (c == "cnpj") v = d.Cnpj;
    else if (c == "xmldestinatario" || c == "xmlcteautorizado") v = cdata(d.Xml);
    else if (c == "xmlcancdestinatario" || c == "xmlctecancelamento") v = cdata(d.XmlCancelamento);
    else if (c == "xml") v = d.Xml;
    if (i) line += delimiter_;
    line += v;
  }
  return line;
}

DocumentManagerServer::Reply DocumentManagerServer::Consulta(const RecordedRequest& r) {
  std::vector<std::string> campos = Split(r.Field("Campos"), ',');
  if (Trim(r.Field("Campos")).empty())
    return {200, ExceptionReply("EspdManConsultaException", "Campos não informados")};
  std::string visao = r.Field("Visao");
  // Another kind's view is answered as one without rows, not as an error.
  if (!visao.empty() && !IEquals(visao, KindView(r.Kind)))
    return {200, "Nenhum registro encontrado"};
  // Conditions "col=value" joined by " and " ("+and+" once decoded).
  std::vector<std::pair<std::string, std::string>> conditions;
  std::string filtro = r.Field("Filtro");
  size_t start = 0;
  for (;;) {
    // The search runs on a lower-case copy so that "AND" works too, while the condition is cut
    // from the original to keep the value's case.
    size_t p = LowerAscii(filtro).find(" and ", start);
    std::string cond = Trim(filtro.substr(start, p == std::string::npos ? std::string::npos : p - start));
    size_t eq = cond.find('=');
    // Empty conditions are skipped, so an empty filter selects all documents of the kind.
    if (!cond.empty()) {
      if (eq == std::string::npos)
        return {200, ExceptionReply("EspdManConsultaException", "Filtro inválido: " + filtro)};
      conditions.emplace_back(LowerAscii(Trim(cond.substr(0, eq))), Trim(cond.substr(eq + 1)));
    }
    if (p == std::string::npos) break;
    // 5 is the length of " and ". In "situacao=ENVIADA and serie=1" it is found at 16, so the next
    // condition starts at 21.
    start = p + 5;
  }
  std::vector<const ManagedDocument*> rows;
  for (const auto& d : documents_) {
    if (d.Kind != r.Kind) continue;
    bool ok = true;
    for (const auto& [col, value] : conditions) {
      // The column is read through Line, so a condition is compared with exactly what a query
      // would answer for it. An unknown column reads as "" and matches an empty value alone.
      std::string v = Line(d, {col});
      if (col == "situacao" ? !IEquals(v, value) : v != value) ok = false;
    }
    if (ok) rows.push_back(&d);
  }
  if (LowerAscii(Trim(r.Field("Ordem"))) == "handle desc")
    std::sort(rows.begin(), rows.end(), [](const ManagedDocument* a, const ManagedDocument* b) {
      // Handles made of digits compare as numbers, so 10 comes before 9; as texts "9" would come
      // first. Without this order the rows stay as they were stored.
      if (AllDigits(a->Handle) && AllDigits(b->Handle)) return std::stoll(a->Handle) > std::stoll(b->Handle);
      return a->Handle > b->Handle;
    });
  // Counts rows from 0, after filtering and sorting: Inicio 2 with limite 3 gives the third to the
  // fifth. A missing or non-numeric value means from the start, or without limit.
  size_t inicio = AllDigits(r.Field("Inicio")) ? std::stoul(r.Field("Inicio")) : 0;
  size_t limite = AllDigits(r.Field("limite")) ? std::stoul(r.Field("limite")) : rows.size();
  std::string reply;
  size_t n = 0;
  for (size_t i = inicio; i < rows.size() && n < limite; ++i, ++n) {
    if (!reply.empty()) reply += "\r\n";
    reply += Line(*rows[i], campos);
  }
  // Also reached when Inicio lies past the last row or limite is 0.
  if (n == 0) return {200, "Nenhum registro encontrado"};
  return {200, reply};
}

namespace {
// An nfse may be named by its handle, integration id or key, and the first one filled in is used.
// Other kinds go by ChaveNota, though Find also accepts a handle or integration id in it.
std::string KeyField(const RecordedRequest& r) {
  if (r.Kind == "nfse") {
    for (const char* f : {"Handle", "IDIntegracao", "ChaveNota"})
      if (!r.Field(f).empty()) return r.Field(f);
    return "";
  }
  return r.Field("ChaveNota");
}
}  // namespace

// Moves a pending document to its outcome and answers its row. A document in any other state is
// answered unchanged, so repeating the request does not issue a second protocol.
DocumentManagerServer::Reply DocumentManagerServer::Resolve(const RecordedRequest& r,
                                                            const std::optional<Script>& s) {
  std::string key = KeyField(r);
  ManagedDocument* d = Find(r.Kind, key);
  if (!d) return {200, NotFound(r.Kind, key)};
  if (Pending(d->Situacao)) {
    if (s && s->kind == Script::Reject) {
      Apply(*d, {"REJEITADA", s->a, s->b});
    } else {
      // Looked up by access key alone, unlike Envia, which falls back to the integration id. If
      // the outcome is itself a pending state, the document can be resolved again later.
      auto it = resolveOutcomes_.find(d->Chave);
      Apply(*d, it != resolveOutcomes_.end() ? it->second : defaultOutcome_);
    }
    if (Upper(d->Situacao) == "AUTORIZADA") {
      d->Protocolo = NextProtocol();
      d->DtAutorizacao = Now();
      d->Xml = AuthorizedXml(*d);
    }
  }
  return {200, Line(*d, {"handle", "chave", "cstat", "motivo", "situacao"})};
}

DocumentManagerServer::Reply DocumentManagerServer::Descarta(const RecordedRequest& r) {
  std::string key = KeyField(r);
  ManagedDocument* d = Find(r.Kind, key);
  if (!d) return {200, NotFound(r.Kind, key)};
  if (Final(d->Situacao))
    return {200, ExceptionReply("EspdMan" + KindName(r.Kind) + "DescartaException",
                                "Documento " + key + " na situação " + d->Situacao +
                                    " não pode ser descartado")};
  // Records the key as the request gave it, which may be a handle or an integration id.
  discarded_.push_back(key);
  // The pointer's distance from the start of the vector is the document's index. `d` must not be
  // used after this line.
  documents_.erase(documents_.begin() + (d - documents_.data()));
  return {200, "OK"};
}

DocumentManagerServer::Reply DocumentManagerServer::Cancela(const RecordedRequest& r,
                                                            const std::optional<Script>& s) {
  std::string key = KeyField(r);
  if (r.Kind == "nfse" && key.empty()) key = r.Field("IDIntegracao");
  ManagedDocument* d = Find(r.Kind, key);
  if (!d) return {200, NotFound(r.Kind, key)};
  if (Upper(d->Situacao) != "AUTORIZADA")
    return {200, ExceptionReply("EspdMan" + KindName(r.Kind) + "CancelaException",
                                "Documento " + key + " na situação " + d->Situacao +
                                    " não pode ser cancelado")};
  // The CT-e, MDF-e and coupon (nfce) answers carry the protocol first and
  // the code second.
  const bool cte = r.Kind == "cte" || r.Kind == "mdfe" || r.Kind == "nfce";
  // With "," as the delimiter a refusal reads ",215,<reason>" for the kinds with the protocol
  // first and "215,,<reason>" for the others; the empty column is the protocol's place.
  auto recusa = [&](const std::string& cstat, const std::string& motivo) {
    return cte ? delimiter_ + cstat + delimiter_ + motivo : cstat + delimiter_ + delimiter_ + motivo;
  };
  if (s && s->kind == Script::Reject) return {200, recusa(s->a, s->b)};
  std::string just = Trim(r.Field("Justificativa"));
  if (r.Kind != "nfse" && (just.size() < 15))
    return {200, recusa("215", "Rejeição: Falha no schema XML - justificativa com menos de 15 caracteres")};
  // Changed after all checks, so a refused cancellation leaves the document as it was. The
  // authorization's protocol and XML are kept beside those of the cancellation.
  d->Situacao = "CANCELADA";
  d->Cstat = "135";
  d->Motivo = "Evento registrado e vinculado a " + KindName(r.Kind);
  d->ProtocoloCancelamento = NextProtocol();
  d->DtCancelamento = Now();
  std::string tag = CancelTag(r.Kind);
  d->XmlCancelamento = "<" + tag + "><chave>" + d->Chave + "</chave><nProt>" + d->ProtocoloCancelamento +
                       "</nProt><xJust>" + just + "</xJust></" + tag + ">";
  if (cte) return {200, d->ProtocoloCancelamento + delimiter_ + "135" + delimiter_ + d->Motivo};
  return {200, "135" + delimiter_ + d->ProtocoloCancelamento + delimiter_ + d->Motivo};
}

DocumentManagerServer::Reply DocumentManagerServer::Inutiliza(const RecordedRequest& r,
                                                              const std::optional<Script>& s) {
  std::string ini = r.Field(r.Kind == "cte" ? "CTIni" : "NFIni");
  std::string fim = r.Field(r.Kind == "cte" ? "CTFin" : "NFFin");
  std::string serie = r.Field("Serie"), ano = r.Field("Ano"), just = Trim(r.Field("Justificativa"));
  const std::string sep = delimiter_;
  // A scripted rejection comes before the fields are checked, so it is given even for an
  // incomplete request.
  if (s && s->kind == Script::Reject) return {200, sep + s->a + sep + s->b};
  // Everything converted with std::stoll below is checked here first, as it throws on other text.
  if (!AllDigits(ini) || !AllDigits(fim) || !AllDigits(serie) || !AllDigits(ano))
    return {200, ExceptionReply("EspdManInutilizacaoException",
                                "Campos Ano, Serie e faixa de numeração devem ser numéricos")};
  if (std::stoll(ini) > std::stoll(fim))
    return {200, sep + "241" + sep + "Rejeição: Um número da faixa já foi utilizado"};
  if (just.size() < 15)
    return {200, sep + "215" + sep + "Rejeição: Falha no schema XML - justificativa com menos de 15 caracteres"};
  long long a = std::stoll(ini), b = std::stoll(fim);
  for (const auto& v : voided_)
    if (v.Kind == r.Kind && v.Serie == serie && v.Ano == ano && std::stoll(v.Inicio) <= b && a <= std::stoll(v.Fim))
      return {200, sep + "256" + sep + "Rejeição: Uma NF-e da faixa já está inutilizada na Base de dados da SEFAZ"};
  // Only numbers of final documents count as used, so the number of a rejected or pending one can
  // be voided.
  for (const auto& d : documents_)
    if (d.Kind == r.Kind && d.Serie == serie && AllDigits(d.Numero) && std::stoll(d.Numero) >= a &&
        std::stoll(d.Numero) <= b && Final(d.Situacao))
      return {200, sep + "241" + sep + "Rejeição: Um número da faixa já foi utilizado"};
  VoidedRange v{r.Kind, ano, serie, ini, fim, just, NextProtocol()};
  voided_.push_back(v);
  return {200, v.Protocolo + sep + "102" + sep + "Inutilizacao de numero homologado"};
}

DocumentManagerServer::Reply DocumentManagerServer::Modo(const RecordedRequest& r) {
  // Adds an empty set of settings when the kind has none yet.
  auto& cfg = config_[r.Kind];
  auto settings = [&] {
    std::string out;
    for (const auto& [n, v] : cfg) out += n + "=" + v + "\r\n";
    return out;
  };
  // The fields are tried in this order and the first one present decides, so a request that
  // carries getconfig changes nothing.
  if (r.HasField("getconfig")) return {200, settings()};
  if (r.HasField("GETVENCIMENTOCERTIFICADO")) {
    // The certificate is looked up by the group and company of the fields, not by those of the
    // cookie.
    if (r.Field("Grupo") != credentials_.Grupo || !cnpjs_.count(r.Field("CNPJ")))
      return {200, ExceptionReply("EspdManCertificadoException",
                                  "Certificado não encontrado para o CNPJ " + r.Field("CNPJ"))};
    return {200, certificateExpiry_};
  }
  if (r.HasField("ImprimirUnidadeTributada")) {
    cfg["ImprimirUnidadeTributada"] = r.Field("ImprimirUnidadeTributada");
    return {200, "OK" + delimiter_ + "Configuração alterada"};
  }
  if (r.HasField("Modo")) {
    std::string mode = Upper(Trim(r.Field("Modo")));
    if (mode.empty())
      return {200, ExceptionReply("EspdManModoException", "Modo de operação não informado")};
    // Any non-empty word is stored. Envia treats one it does not know as normal mode.
    cfg["ModoOperacao"] = mode;
    return {200, "OK" + delimiter_ + "Modo de operação alterado para " + mode};
  }
  return {200, settings()};
}

// An expired certificate replaces the whole report. Otherwise the mode is the kind's own, while
// the document count covers all kinds.
DocumentManagerServer::Reply DocumentManagerServer::Status(const RecordedRequest& r) {
  if (certificateExpired_) return {200, "Certificado vencido em " + certificateExpiry_};
  std::string mode = config_[r.Kind]["ModoOperacao"];
  if (mode == "NORMAL") mode = "Normal";
  return {200, "[Status]\r\nAMBIENTE=" + environment_ + "\r\nMODOATUAL=" + mode +
                   "\r\nSCAN=107|Serviço SCAN em Operação\r\nNORMAL=107|Serviço em Operação\r\n"
                   "[Estatística]\r\nDocumentos=" + std::to_string(documents_.size()) + "\r\n"};
}

DocumentManagerServer::Reply DocumentManagerServer::Xml(const RecordedRequest& r) {
  std::string key = KeyField(r);
  ManagedDocument* d = Find(r.Kind, key);
  if (!d) return {200, NotFound(r.Kind, key)};
  // The XML is filled in on authorization and stays after a cancellation, so a cancelled document
  // is still answered.
  if (d->Xml.empty())
    return {200, ExceptionReply("EspdMan" + KindName(r.Kind) + "XmlException",
                                "Documento " + key + " não possui XML autorizado")};
  return {200, d->Xml};
}

DocumentManagerServer::Reply DocumentManagerServer::Email(const RecordedRequest& r) {
  std::string key = KeyField(r);
  ManagedDocument* d = Find(r.Kind, key);
  if (!d) return {200, NotFound(r.Kind, key)};
  // An nfse names its recipient in a field of its own.
  std::string to = r.Field(r.Kind == "nfse" ? "EmailTomador" : "EmailDestinatario");
  if (Trim(to).empty())
    return {200, ExceptionReply("EspdManEmailException", "Nenhum destinatário informado")};
  std::string s = Upper(d->Situacao);
  if (s != "AUTORIZADA" && s != "CANCELADA")
    return {200, ExceptionReply("EspdManEmailException",
                                "Documento " + key + " na situação " + d->Situacao + " não pode ser enviado")};
  // Nothing is sent: the message is recorded for Emails() to return. The two document fields set
  // next are what a consulta shows as envemail and email.
  emails_.push_back({r.Kind, key, to, r.Field("EmailCC"), r.Field("EmailCCo"), r.Field("Assunto"),
                     r.Field("Texto"), r.Field("AnexaPDF"), Upper(r.Field("DOCUMENTO"))});
  d->EnvEmail = "1";
  d->Email = to;
  return {200, "OK,E-mail enviado para " + to};
}

DocumentManagerServer::Reply DocumentManagerServer::Imprime(const RecordedRequest& r) {
  std::string key = KeyField(r);
  ManagedDocument* d = Find(r.Kind, key);
  if (!d) return {200, NotFound(r.Kind, key)};
  std::string s = Upper(d->Situacao);
  // A document registered in contingency may be printed before it is authorized, though Email
  // refuses it.
  if (s != "AUTORIZADA" && s != "CANCELADA" && s != "REGISTRADA" && s != "ENCERRADA")
    return {200, ExceptionReply("EspdMan" + KindName(r.Kind) + "ImpressaoException",
                                "Documento " + key + " na situação " + d->Situacao + " não pode ser impresso")};
  std::string documento = Upper(r.Field("DOCUMENTO"));
  if (documento == "CCE" && CartasCorrecao(d->Chave) == 0)
    return {200, ExceptionReply("EspdManNFeImpressaoException", "Documento " + key + " não possui carta de correção")};
  // With url=1 the answer is the address of a PDF to fetch, and no print job is recorded;
  // otherwise the job is recorded and no file is made.
  if (r.Field("url") == "1") {
    // The "-cce" suffix keeps a letter's file from replacing that of the document itself. Printing
    // again stores a new file under the same name, with the state of that moment.
    std::string name = (d->Chave.empty() ? d->Handle : d->Chave) + (documento == "CCE" ? "-cce" : "") + ".pdf";
    std::string title = documento == "CCE" ? "CARTA DE CORRECAO" : r.Kind == "cte" ? "DACTE"
                        : r.Kind == "mdfe" ? "DAMDFE" : r.Kind == "nfse" ? "NFS-e" : "DANFE";
    files_[name] = MakePdf(title + " " + (d->Chave.empty() ? d->Handle : d->Chave) + " " + s);
    return {200, BaseUrl() + "/arquivos/" + name};
  }
  printJobs_.push_back({r.Kind, key, r.Field("Impressora"), r.Field("quantidade"), documento, r.Field("TextoLivre")});
  return {200, "OK"};
}

DocumentManagerServer::Reply DocumentManagerServer::ExportaXml(const RecordedRequest& r) {
  // All seven fields must be filled in, but the selection below uses the number range alone.
  for (const char* f : {"DtInicial", "DtFinal", "NInicial", "NFinal", "Tipo", "NomeCidade", "CNPJ"})
    if (Trim(r.Field(f)).empty())
      return {200, ExceptionReply("EspdManNFSeExportaXmlException", std::string("Campo ") + f + " não informado")};
  if (!AllDigits(r.Field("NInicial")) || !AllDigits(r.Field("NFinal")))
    return {200, ExceptionReply("EspdManNFSeExportaXmlException", "Faixa de numeração inválida")};
  long long a = std::stoll(r.Field("NInicial")), b = std::stoll(r.Field("NFinal"));
  std::string xml;
  // Documents without XML, such as rejected or pending ones, are passed over; a range that holds
  // no others is answered as empty.
  for (const auto& d : documents_)
    if (d.Kind == "nfse" && AllDigits(d.Numero) && std::stoll(d.Numero) >= a && std::stoll(d.Numero) <= b &&
        !d.Xml.empty())
      xml += d.Xml;
  if (xml.empty())
    return {200, ExceptionReply("EspdManNFSeExportaXmlException", "Nenhuma NFS-e encontrada na faixa informada")};
  std::string name = "nfse-" + r.Field("NInicial") + "-" + r.Field("NFinal") + ".xml";
  files_[name] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xmls>" + xml + "</xmls>";
  // The file is stored in both cases; without URL=1 its content is also the reply.
  if (r.Field("URL") != "1") return {200, files_[name]};
  return {200, BaseUrl() + "/arquivos/" + name};
}

DocumentManagerServer::Reply DocumentManagerServer::Encerra(const RecordedRequest& r) {
  std::string key = KeyField(r);
  ManagedDocument* d = Find(r.Kind, key);
  if (!d) return {200, NotFound(r.Kind, key)};
  if (Upper(d->Situacao) != "AUTORIZADA")
    return {200, ExceptionReply("EspdManMDFeEncerramentoException",
                                "Documento " + key + " na situação " + d->Situacao + " não pode ser encerrado")};
  // The request must quote the protocol of the authorization; otherwise the manifest stays open
  // and the refusal has an empty column where the closing's protocol would be.
  if (r.Field("NumProtocolo") != d->Protocolo)
    return {200, "217" + delimiter_ + delimiter_ + "Rejeição: Protocolo de autorização difere do cadastrado"};
  d->Situacao = "ENCERRADA";
  d->Cstat = "135";
  d->Motivo = "Evento registrado e vinculado a MDF-e";
  d->ProtocoloEncerramento = NextProtocol();
  // Its consult answers dates as it does the others' ("dd/mm/yyyy hh:nn:ss").
  const std::string data = r.Field("DataEncerramento");
  // A date such as "2024-03-05" becomes "05/03/2024 00:00:00". Any other form, an empty one
  // included, is replaced by the current time.
  d->DtEncerramento = data.size() == 10 && data[4] == '-' && data[7] == '-'
                          ? data.substr(8, 2) + "/" + data.substr(5, 2) + "/" + data.substr(0, 4) + " 00:00:00"
                          : Now();
  return {200, "135" + delimiter_ + d->ProtocoloEncerramento + delimiter_ + d->Motivo};
}

DocumentManagerServer::Reply DocumentManagerServer::IncluiCondutor(const RecordedRequest& r) {
  std::string key = KeyField(r);
  ManagedDocument* d = Find(r.Kind, key);
  if (!d) return {200, NotFound(r.Kind, key)};
  if (Upper(d->Situacao) != "AUTORIZADA")
    return {200, ExceptionReply("EspdManMDFeCondutorException",
                                "Documento " + key + " na situação " + d->Situacao + " não aceita condutor")};
  // AllDigits accepts up to 18 digits, so the length of 11 is tested as well.
  if (Trim(r.Field("NomeCondutor")).empty() || !AllDigits(r.Field("CPFCondutor")) ||
      r.Field("CPFCondutor").size() != 11)
    return {200, "215" + delimiter_ + delimiter_ + "Rejeição: Falha no schema XML - condutor inválido"};
  // The driver joins the manifest's list as "<name> (<number>)"; the manifest's state stays
  // AUTORIZADA, and the protocol answered is not kept.
  d->Condutores.push_back(r.Field("NomeCondutor") + " (" + r.Field("CPFCondutor") + ")");
  return {200, "135" + delimiter_ + NextProtocol() + delimiter_ + "Evento registrado e vinculado a MDF-e"};
}

// --- the point of sale (nfce) -----------------------------------------------------

void DocumentManagerServer::SetStandBy(const std::string& kind, bool on) {
  // Dispatch checks this for envia and resolve alone; consulta and the rest go on working. `kind`
  // must be in lower case, like the kind Handle takes from the path.
  std::lock_guard<std::mutex> lock(mutex_);
  if (on)
    standBy_.insert(kind);
  else
    standBy_.erase(kind);
}

DocumentManagerServer::Reply DocumentManagerServer::PrintManager(const RecordedRequest& r) {
  std::string visao = r.Field("Visao");
  // This path has no kind, so it is read from the view: "TspdNFCe" gives "nfce", and a bare "NFCe"
  // does too.
  std::string kind = LowerAscii(visao.size() > 4 && IEquals(visao.substr(0, 4), "Tspd") ? visao.substr(4) : visao);
  const std::string key = r.Field("chave");
  ManagedDocument* d = Find(kind, key);
  if (!d) return {200, NotFound(kind, key)};
  printJobs_.push_back({kind, key, "", "1", "PRINTMANAGER", ""});
  return {200, "OK"};
}

// --- events ---------------------------------------------------------------------

std::string DocumentManagerServer::AddEvent(const std::string& chave, ManagerEvent event) {
  // The document need not exist: events are kept by key on their own. Returns the handle, which is
  // taken from the documents' counter when the event has none.
  std::lock_guard<std::mutex> lock(mutex_);
  if (event.Handle.empty()) event.Handle = std::to_string(nextHandle_++);
  events_[chave].push_back(event);
  return event.Handle;
}

std::vector<ManagerEvent> DocumentManagerServer::Events(const std::string& chave) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = events_.find(chave);
  return it == events_.end() ? std::vector<ManagerEvent>{} : it->second;
}

DocumentManagerServer::Reply DocumentManagerServer::Eventos(const RecordedRequest& r) {
  if (Trim(r.Field("Campos")).empty())
    return {200, ExceptionReply("EspdManConsultaException", "Campos não informados")};
  std::string filtro = Trim(r.Field("Filtro"));
  size_t eq = filtro.find('=');
  // Accepts a single condition on chavenota, and everything after its "=" is the key. The " and "
  // of Consulta is not understood here.
  if (eq == std::string::npos || LowerAscii(Trim(filtro.substr(0, eq))) != "chavenota")
    return {200, ExceptionReply("EspdManConsultaException", "Filtro inválido: " + filtro)};
  auto it = events_.find(Trim(filtro.substr(eq + 1)));
  if (it == events_.end() || it->second.empty()) return {200, "Nenhum registro encontrado"};
  // The same cleaning as in Line, so that breaks and delimiters inside a value do not split the
  // row.
  auto clean = [&](std::string v) {
    for (auto& c : v)
      if (c == '\r' || c == '\n') c = ' ';
    size_t p;
    while (!delimiter_.empty() && (p = v.find(delimiter_)) != std::string::npos) v.replace(p, delimiter_.size(), " ");
    return v;
  };
  std::string reply;
  for (const ManagerEvent& e : it->second) {
    // Events are set apart by a blank line, where Consulta puts a single break between rows.
    if (!reply.empty()) reply += "\r\n\r\n";
    std::string line;
    std::vector<std::string> campos = Split(r.Field("Campos"), ',');
    for (size_t i = 0; i < campos.size(); ++i) {
      std::string c = LowerAscii(Trim(campos[i]));
      std::string v;
      if (c == "handle") v = e.Handle;
      else if (c == "datahoraevento") v = clean(e.DataHora);
      else if (c == "tipo") v = clean(e.Tipo);
      else if (c == "protocolo") v = clean(e.Protocolo);
      else if (c == "situacao") v = clean(e.Situacao);
      else if (c == "motivo") v = clean(e.Motivo);
      else if (c == "xmldestinatario") {
        std::string xml = e.Xml;
        // Breaks in the XML become spaces, so that they are not mistaken for the end of a row.
        // Delimiters in it are left alone and stay inside the CDATA section.
        for (auto& ch : xml)
          if (ch == '\r' || ch == '\n') ch = ' ';
        v = xml.empty() ? "" : "<![CDATA[" + xml + "]]>";
      }
      if (i) line += delimiter_;
      line += v;
    }
    reply += line;
  }
  return {200, reply};
}

}  // namespace peers
