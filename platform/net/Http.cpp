// THttpClient on libcurl. Each request runs on a fresh easy handle driven by
// the client's multi handle, so that the read time-out can be measured as the
// peer's silence (libcurl only offers a total time-out or a per-second speed
// limit). Cookies, DNS entries and open connections live in the client's
// share handle and outlast the request.
#include "platform/net/Http.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"

namespace net {

namespace {

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool IEquals(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

const char kHex[] = "0123456789ABCDEF";

std::string PercentEncode(const std::string& s, const char* keep, bool blankAsPlus) {
  std::string out;
  out.reserve(s.size() * 3);
  for (unsigned char c : s) {
    if (std::isalnum(c) && c < 0x80) {
      out += static_cast<char>(c);
    } else if (c == ' ' && blankAsPlus) {
      out += '+';
    } else if (c != 0 && std::strchr(keep, c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecode(const std::string& s, bool plusAsBlank) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '%' && i + 2 < s.size()) {
      int h = HexValue(s[i + 1]), l = HexValue(s[i + 2]);
      if (h >= 0 && l >= 0) {
        out += static_cast<char>(h * 16 + l);
        i += 2;
        continue;
      }
      out += c;
    } else if (c == '+' && plusAsBlank) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

struct UrlParts {
  std::string scheme, host, port;
};

// Scheme, host and port of an address; EInvalidUrl when it has none.
UrlParts SplitUrl(const std::string& url) {
  UrlParts p;
  CURLU* h = curl_url();
  CURLUcode rc = curl_url_set(h, CURLUPART_URL, url.c_str(), 0);
  if (rc == CURLUE_OK) {
    char* v = nullptr;
    if (curl_url_get(h, CURLUPART_SCHEME, &v, 0) == CURLUE_OK) p.scheme = Lower(v);
    curl_free(v);
    v = nullptr;
    if (curl_url_get(h, CURLUPART_HOST, &v, 0) == CURLUE_OK) p.host = v;
    curl_free(v);
    v = nullptr;
    if (curl_url_get(h, CURLUPART_PORT, &v, CURLU_DEFAULT_PORT) == CURLUE_OK) p.port = v;
    curl_free(v);
  }
  curl_url_cleanup(h);
  if (rc != CURLUE_OK || p.host.empty() || (p.scheme != "http" && p.scheme != "https"))
    throw EInvalidUrl("Invalid URL: " + RedactUrl(url));
  return p;
}

// Blanks and non-ASCII bytes that callers leave in an address are
// percent-encoded (as browsers do); control characters could split the
// request line and are refused.
std::string NormalizeUrl(const std::string& url) {
  std::string out;
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7F) throw EInvalidUrl("Invalid URL: control character in address");
    if (c == ' ' || c >= 0x80) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool IsSecretName(const std::string& name) {
  std::string n = Lower(name);
  for (const char* w : {"senha", "password", "passwd", "pwd", "token", "secret", "apikey",
                        "api_key", "access_key", "authorization"})
    if (n.find(w) != std::string::npos) return true;
  return false;
}

// State of one transfer, reached from libcurl's callbacks.
struct Transfer {
  HttpResponse* response = nullptr;
  int fd = -1;  // download target, -1 for the body in memory
  bool writeFailed = false;
  long long maxBody = 0;  // 0: no limit
  long long body = 0;     // bytes of the reply body so far
  bool tooLarge = false;
  bool sent = false;  // connection up and request about to be sent
  std::chrono::steady_clock::time_point lastActivity;
  curl_off_t lastDown = 0, lastUp = 0;

  void Touch() { lastActivity = std::chrono::steady_clock::now(); }
};

size_t OnHeader(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->Touch();
  std::string line(data, size * n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.rfind("HTTP/", 0) == 0) {
    // A new status line (after "100 Continue" or an interim reply) starts over.
    t->response->Headers.Clear();
    t->response->StatusLine = line;
    size_t sp = line.find(' ');
    size_t sp2 = sp == std::string::npos ? std::string::npos : line.find(' ', sp + 1);
    t->response->StatusCode =
        sp == std::string::npos ? 0 : std::atoi(line.substr(sp + 1, 3).c_str());
    t->response->ReasonPhrase = sp2 == std::string::npos ? "" : line.substr(sp2 + 1);
  } else if (!line.empty()) {
    size_t colon = line.find(':');
    if (colon != std::string::npos)
      t->response->Headers.Add(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  }
  return size * n;
}

size_t OnWrite(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->Touch();
  size_t len = size * n;
  t->body += static_cast<long long>(len);
  if (t->maxBody > 0 && t->body > t->maxBody) {
    t->tooLarge = true;
    return 0;
  }
  int code = t->response->StatusCode;
  if (t->fd >= 0 && code >= 200 && code < 300) {
    size_t done = 0;
    while (done < len) {
      ssize_t w = ::write(t->fd, data + done, len - done);
      if (w < 0) {
        if (errno == EINTR) continue;
        t->writeFailed = true;
        return 0;
      }
      done += static_cast<size_t>(w);
    }
  } else {
    t->response->Body.append(data, len);
  }
  return len;
}

int OnProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto* t = static_cast<Transfer*>(user);
  if (dlnow != t->lastDown || ulnow != t->lastUp) {
    t->lastDown = dlnow;
    t->lastUp = ulnow;
    t->Touch();
  }
  return 0;
}

int OnPrereq(void* user, char*, char*, int, int) {
  auto* t = static_cast<Transfer*>(user);
  t->sent = true;
  t->Touch();
  return CURL_PREREQFUNC_OK;
}

struct SList {
  curl_slist* list = nullptr;
  void Add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
  ~SList() { curl_slist_free_all(list); }
};

}  // namespace

// --- HttpHeaders ------------------------------------------------------------------

void HttpHeaders::Add(const std::string& name, const std::string& value) {
  items_.emplace_back(name, value);
}
void HttpHeaders::Set(const std::string& name, const std::string& value) {
  Remove(name);
  Add(name, value);
}
void HttpHeaders::Remove(const std::string& name) {
  items_.erase(std::remove_if(items_.begin(), items_.end(),
                              [&](const auto& h) { return IEquals(h.first, name); }),
               items_.end());
}
bool HttpHeaders::Has(const std::string& name) const {
  for (const auto& h : items_)
    if (IEquals(h.first, name)) return true;
  return false;
}
std::string HttpHeaders::Value(const std::string& name) const {
  for (const auto& h : items_)
    if (IEquals(h.first, name)) return h.second;
  return "";
}
std::vector<std::string> HttpHeaders::Values(const std::string& name) const {
  std::vector<std::string> out;
  for (const auto& h : items_)
    if (IEquals(h.first, name)) out.push_back(h.second);
  return out;
}

namespace {
// A positive whole number from the settings, `fallback` otherwise.
long long PositiveSetting(const char* environment, const char* fileKey, long long fallback) {
  const std::string v = core::Setting(environment, fileKey);
  if (v.empty()) return fallback;
  char* end = nullptr;
  errno = 0;
  long long n = std::strtoll(v.c_str(), &end, 10);
  return (*end || errno || n <= 0) ? fallback : n;
}
}  // namespace

HttpSettings& DefaultHttpSettings() {
  static HttpSettings settings = [] {
    HttpSettings s;
    s.DeadlineMs = static_cast<long>(PositiveSetting("NF_HTTP_DEADLINE_MS", "http_deadline_ms", s.DeadlineMs));
    const long long mb = PositiveSetting("NF_HTTP_MAX_REPLY_MB", "http_max_reply_mb", 0);
    if (mb > 0 && mb <= (1LL << 40) / (1024 * 1024)) s.MaxReplyBytes = mb * 1024 * 1024;
    return s;
  }();
  return settings;
}

EHttpProtocolError::EHttpProtocolError(HttpResponse response)
    : ENetError(response.StatusLine.empty() ? "HTTP " + std::to_string(response.StatusCode)
                                            : response.StatusLine),
      response_(std::move(response)) {}

// --- THttpClient ------------------------------------------------------------------

struct THttpClient::Impl {
  CURLSH* share = nullptr;
  CURLM* multi = nullptr;
  std::string redirectUrl;  // Location of the last reply, resolved

  Impl() {
    GlobalInit();
    share = curl_share_init();
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    multi = curl_multi_init();
  }
  ~Impl() {
    curl_multi_cleanup(multi);
    curl_share_cleanup(share);
  }
  // An easy handle bound to the share, with the cookie engine on.
  CURL* NewHandle() const {
    CURL* h = curl_easy_init();
    curl_easy_setopt(h, CURLOPT_SHARE, share);
    curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    return h;
  }
};

THttpClient::THttpClient()
    : ConnectTimeout(DefaultHttpSettings().ConnectTimeoutMs),
      ReadTimeout(DefaultHttpSettings().ReadTimeoutMs),
      Deadline(DefaultHttpSettings().DeadlineMs),
      MaxReplyBytes(DefaultHttpSettings().MaxReplyBytes),
      CAFile(DefaultHttpSettings().CAFile),
      impl_(std::make_unique<Impl>()) {}

THttpClient::~THttpClient() = default;

std::string THttpClient::Get(const std::string& url) {
  HttpRequest r;
  r.Url = url;
  return Execute(r).Body;
}

std::string THttpClient::Post(const std::string& url, const core::TStringList& lines) {
  std::vector<std::pair<std::string, std::string>> fields;
  for (const auto& line : lines) {
    size_t eq = line.find('=');
    if (eq == std::string::npos)
      fields.emplace_back(line, "");
    else
      fields.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  return Post(url, fields);
}

std::string THttpClient::Post(const std::string& url,
                              const std::vector<std::pair<std::string, std::string>>& fields) {
  HttpRequest r;
  r.Method = "POST";
  r.Url = url;
  r.HasBody = true;
  r.Body = BuildForm(fields);
  r.ContentType = "application/x-www-form-urlencoded";
  return Execute(r).Body;
}

namespace {
HttpRequest RawRequest(const std::string& method, const std::string& url, const std::string& body,
                       const std::string& contentType) {
  HttpRequest r;
  r.Method = method;
  r.Url = url;
  r.HasBody = true;
  r.Body = body;
  r.ContentType = contentType;
  return r;
}
}  // namespace

std::string THttpClient::Post(const std::string& url, const std::string& body,
                              const std::string& contentType) {
  return Execute(RawRequest("POST", url, body, contentType)).Body;
}

std::string THttpClient::PostMultipart(const std::string& url,
                                       const std::vector<MultipartPart>& parts) {
  HttpRequest r;
  r.Method = "POST";
  r.Url = url;
  r.Multipart = parts;
  return Execute(r).Body;
}

std::string THttpClient::Put(const std::string& url, const std::string& body,
                             const std::string& contentType) {
  return Execute(RawRequest("PUT", url, body, contentType)).Body;
}

std::string THttpClient::Patch(const std::string& url, const std::string& body,
                               const std::string& contentType) {
  return Execute(RawRequest("PATCH", url, body, contentType)).Body;
}

std::string THttpClient::Delete(const std::string& url, const std::string& body,
                                const std::string& contentType) {
  HttpRequest r = RawRequest("DELETE", url, body, contentType);
  r.HasBody = !body.empty();
  return Execute(r).Body;
}

void THttpClient::Download(const std::string& url, const std::string& path) {
  HttpRequest r;
  r.Url = url;
  if (path.empty()) throw core::EInOutError("Download target is empty");
  Execute(r, path);
}

HttpResponse THttpClient::Execute(const HttpRequest& request) { return Execute(request, ""); }

HttpResponse THttpClient::Execute(const HttpRequest& request, const std::string& downloadPath) {
  const UrlParts first = SplitUrl(NormalizeUrl(request.Url));
  HttpRequest current = request;
  bool keepAuth = true;
  for (int hops = 0;; ++hops) {
    HttpResponse r = Perform(current, downloadPath, keepAuth);
    int code = r.StatusCode;
    bool redirect = code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
    if (!HandleRedirects || !redirect || impl_->redirectUrl.empty()) {
      if (code < 200 || code >= 300) throw EHttpProtocolError(r);
      return r;
    }
    if (hops >= RedirectMaximum)
      throw ENetError("Too many redirects: " + RedactUrl(request.Url));
    if (code == 303 || ((code == 301 || code == 302) && current.Method == "POST")) {
      current.Method = "GET";
      current.HasBody = false;
      current.Body.clear();
      current.Multipart.clear();
    }
    current.Url = impl_->redirectUrl;
    UrlParts next = SplitUrl(NormalizeUrl(current.Url));
    if (next.scheme != first.scheme || !IEquals(next.host, first.host) || next.port != first.port)
      keepAuth = false;  // credentials are never handed to another origin
  }
}

namespace {

// Removes `path` when still set; the download keeps it only once renamed.
struct TempFile {
  std::string path;
  int fd = -1;
  ~TempFile() {
    if (fd >= 0) ::close(fd);
    if (!path.empty()) ::unlink(path.c_str());
  }
};

std::string HostPort(const UrlParts& p) {
  bool v6 = p.host.find(':') != std::string::npos && p.host.front() != '[';
  return (v6 ? "[" + p.host + "]" : p.host) + ":" + p.port;
}

}  // namespace

namespace {

// What one request holds from its set-up to its reply: the easy handle and
// everything libcurl reads from while the transfer runs.
struct Call {
  std::unique_ptr<CURL, void (*)(CURL*)> handle{nullptr, curl_easy_cleanup};
  char errbuf[CURL_ERROR_SIZE] = {0};
  SList headers;
  std::string cookieLine;
  std::unique_ptr<curl_mime, void (*)(curl_mime*)> mime{nullptr, curl_mime_free};
  std::string method;
  std::vector<std::pair<std::string, std::string>> traceHeaders;  // for OnTrace, masked there
};

// How the transfer ended.
struct Outcome {
  CURLcode result = CURLE_OK;
  bool readTimedOut = false, deadlinePassed = false;
  long osErrno = 0;
};

// Only GET and HEAD may be repeated. libcurl sends a request again, on a
// new connection, when the kept-alive one it chose turns out dead; for a
// request that changes state (a batch sent, a cancellation, a voiding) the
// peer may already have acted on the first copy, so such requests always
// open a connection of their own and a drop reaches the caller instead.
bool MayBeRepeated(const std::string& method) { return method == "GET" || method == "HEAD"; }

// Headers: the client's, then the request's. A Cookie line joins the jar's
// cookies (libcurl would otherwise send two Cookie headers).
void SetHeaders(Call& call, const THttpClient::RequestSettings& settings, const HttpRequest& request,
                bool keepAuth) {
  auto addHeader = [&](const std::string& name, const std::string& value) {
    std::string n = Lower(Trim(name));
    // A line break would let a value add headers or end the request.
    if (name.find_first_of("\r\n") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
      throw ENetError("Invalid header line: " + Trim(name));
    if (!keepAuth && (n == "cookie" || n == "authorization" || n == "proxy-authorization")) return;
    if (n == "cookie") {
      std::string v = Trim(value);
      if (!call.cookieLine.empty() && call.cookieLine.back() != ';') call.cookieLine += "; ";
      call.cookieLine += v;
    } else {
      call.headers.Add(Trim(name) + ": " + value);
    }
    call.traceHeaders.emplace_back(Trim(name), value);
  };
  if (!settings.Accept.empty()) addHeader("Accept", settings.Accept);
  if (!settings.ContentLanguage.empty()) addHeader("Content-Language", settings.ContentLanguage);
  for (const auto& line : settings.CustomHeaders) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    addHeader(line.substr(0, colon), Trim(line.substr(colon + 1)));
  }
  for (const auto& [name, value] : request.Headers.Items()) addHeader(name, value);
  call.headers.Add("Expect:");  // no "100-continue" round trip before bodies
  CURL* h = call.handle.get();
  if (!call.cookieLine.empty()) curl_easy_setopt(h, CURLOPT_COOKIE, call.cookieLine.c_str());

  if (keepAuth) {
    if (!settings.BearerToken.empty()) {
      curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_BEARER);
      curl_easy_setopt(h, CURLOPT_XOAUTH2_BEARER, settings.BearerToken.c_str());
      call.traceHeaders.emplace_back("Authorization", "Bearer " + settings.BearerToken);
    } else if (settings.BasicAuthentication) {
      curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
      curl_easy_setopt(h, CURLOPT_USERNAME, settings.Username.c_str());
      curl_easy_setopt(h, CURLOPT_PASSWORD, settings.Password.c_str());
      call.traceHeaders.emplace_back("Authorization", "Basic " + settings.Password);
    }
  }
}

// Method and body.
void SetBody(Call& call, const THttpClient::RequestSettings& settings, const HttpRequest& request) {
  CURL* h = call.handle.get();
  const std::string& method = call.method;
  if (!request.Multipart.empty()) {
    call.mime.reset(curl_mime_init(h));
    for (const auto& p : request.Multipart) {
      curl_mimepart* part = curl_mime_addpart(call.mime.get());
      curl_mime_name(part, p.Name.c_str());
      if (!p.FilePath.empty()) {
        if (::access(p.FilePath.c_str(), R_OK) != 0)
          throw core::EInOutError("Cannot open file \"" + p.FilePath + "\"");
        curl_mime_filedata(part, p.FilePath.c_str());
        if (!p.FileName.empty()) curl_mime_filename(part, p.FileName.c_str());
      } else {
        curl_mime_data(part, p.Value.data(), p.Value.size());
        if (!p.FileName.empty()) curl_mime_filename(part, p.FileName.c_str());
      }
      if (!p.ContentType.empty()) curl_mime_type(part, p.ContentType.c_str());
    }
    curl_easy_setopt(h, CURLOPT_MIMEPOST, call.mime.get());
    if (method != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (request.HasBody) {
    std::string ct = request.ContentType;
    if (ct.empty()) ct = settings.ContentType;
    if (ct.empty()) ct = "application/octet-stream";
    if (!request.Headers.Has("Content-Type")) call.headers.Add("Content-Type: " + ct);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
    curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, request.Body.c_str());
    if (method != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (method == "GET") {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, call.headers.list);
}

// Drives the transfer on the multi handle; the read clock starts once the
// request goes out.
Outcome RunTransfer(CURLM* multi, CURL* h, Transfer& t, long deadline, long readTimeout) {
  Outcome o;
  t.Touch();
  const auto began = std::chrono::steady_clock::now();
  curl_multi_add_handle(multi, h);
  for (;;) {
    int running = 0;
    curl_multi_perform(multi, &running);
    if (running == 0) break;
    if (deadline > 0 && std::chrono::steady_clock::now() - began >= std::chrono::milliseconds(deadline)) {
      o.deadlinePassed = true;
      break;
    }
    if (t.sent && readTimeout > 0) {
      auto silent = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - t.lastActivity)
                        .count();
      if (silent >= readTimeout) {
        o.readTimedOut = true;
        break;
      }
    }
    curl_multi_poll(multi, nullptr, 0, 20, nullptr);
  }
  int pending = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &pending))
    if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) o.result = msg->data.result;
  curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &o.osErrno);
  return o;
}

// The transfer's failure as the client's error class; nothing when it went
// through (whatever the status).
void RaiseFailure(const Outcome& o, const Transfer& t, const Call& call, const THttpClient& client,
                  const HttpRequest& request, const UrlParts& parts, const std::string& peer,
                  const std::string& downloadPath) {
  if (o.deadlinePassed)
    throw ERequestTimeout("Request timed out after " + std::to_string(client.Deadline) + " ms: " + peer);
  if (o.readTimedOut)
    throw EReadTimeout("Read timed out after " + std::to_string(client.ReadTimeout) + " ms: " + peer);
  if (t.tooLarge || o.result == CURLE_FILESIZE_EXCEEDED)
    throw EReplyTooLarge("Reply from " + peer + " larger than " + std::to_string(client.MaxReplyBytes) + " bytes");
  const std::string detail = call.errbuf[0] ? std::string(call.errbuf) : curl_easy_strerror(o.result);
  switch (o.result) {
    case CURLE_OK:
      return;
    case CURLE_COULDNT_RESOLVE_HOST:
      throw EHostNotFound("Host not found: " + parts.host);
    case CURLE_COULDNT_CONNECT:
      if (o.osErrno == ECONNREFUSED || o.osErrno == 0) throw EConnectionRefused("Connection refused: " + peer);
      throw ENetError("Could not connect to " + peer + ": " + std::strerror(static_cast<int>(o.osErrno)));
    case CURLE_OPERATION_TIMEDOUT:
      // Only the connect phase carries a libcurl time-out.
      throw EConnectTimeout("Connect timed out after " + std::to_string(client.ConnectTimeout) + " ms: " + peer);
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
      throw EConnectionClosed("Connection closed by peer: " + peer);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      throw ETlsError("TLS error with " + peer + ": " + detail);
    case CURLE_URL_MALFORMAT:
      throw EInvalidUrl("Invalid URL: " + RedactUrl(request.Url));
    case CURLE_UNSUPPORTED_PROTOCOL:
      // The scheme was checked before: this is an answer without a status
      // line (what libcurl takes for HTTP/0.9).
    case CURLE_WEIRD_SERVER_REPLY:
      throw ENotHttp("Reply from " + peer + " is not HTTP");
    case CURLE_WRITE_ERROR:
      if (t.writeFailed)
        throw core::EInOutError("Cannot write file \"" + downloadPath + "\": " + std::strerror(errno));
      [[fallthrough]];
    default:
      throw ENetError("HTTP request to " + peer + " failed: " + detail);
  }
}

// A download complete with a 2xx reply takes its place under its name.
void KeepDownload(TempFile& temp, const std::string& downloadPath) {
  if (::fsync(temp.fd) != 0 || ::close(temp.fd) != 0) {
    temp.fd = -1;
    throw core::EInOutError("Cannot write file \"" + downloadPath + "\": " + std::strerror(errno));
  }
  temp.fd = -1;
  if (::rename(temp.path.c_str(), downloadPath.c_str()) != 0)
    throw core::EInOutError("Cannot write file \"" + downloadPath + "\": " + std::strerror(errno));
  temp.path.clear();
}

}  // namespace

HttpResponse THttpClient::Perform(const HttpRequest& request, const std::string& downloadPath,
                                  bool keepAuth) {
  const std::string url = NormalizeUrl(request.Url);
  const UrlParts parts = SplitUrl(url);
  const std::string peer = HostPort(parts);
  impl_->redirectUrl.clear();
  response_ = HttpResponse{};

  HttpResponse response;
  Transfer t;
  t.response = &response;
  t.maxBody = MaxReplyBytes;

  TempFile temp;
  if (!downloadPath.empty()) {
    temp.path = downloadPath + ".partXXXXXX";
    std::vector<char> name(temp.path.begin(), temp.path.end());
    name.push_back('\0');
    temp.fd = ::mkstemp(name.data());
    if (temp.fd < 0) {
      temp.path.clear();
      throw core::EInOutError("Cannot create file \"" + downloadPath + "\": " + std::strerror(errno));
    }
    temp.path = name.data();
    t.fd = temp.fd;
  }

  // Request set-up.
  Call call;
  call.handle.reset(impl_->NewHandle());
  call.method = request.Method.empty() ? "GET" : request.Method;
  CURL* h = call.handle.get();
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, call.errbuf);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!CAFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, CAFile.c_str());
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, ConnectTimeout > 0 ? ConnectTimeout : 0L);
  // A reply that announces a larger body is refused before it is read.
  if (MaxReplyBytes > 0) curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MaxReplyBytes));
  if (!MayBeRepeated(call.method)) curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnWrite);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, OnPrereq);
  curl_easy_setopt(h, CURLOPT_PREREQDATA, &t);
  if (!Request.UserAgent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, Request.UserAgent.c_str());
  SetHeaders(call, Request, request, keepAuth);
  SetBody(call, Request, request);

  // Transfer.
  const Outcome outcome = RunTransfer(impl_->multi, h, t, Deadline, ReadTimeout);
  char* redirect = nullptr;
  if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect)
    impl_->redirectUrl = redirect;
  char* effective = nullptr;
  if (curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
    response.Url = effective;
  curl_multi_remove_handle(impl_->multi, h);

  // Reply.
  if (OnTrace) {
    std::string line = call.method + " " + RedactUrl(request.Url);
    if (outcome.deadlinePassed)
      line += " -> request time-out";
    else if (outcome.readTimedOut)
      line += " -> read time-out";
    else if (outcome.result != CURLE_OK)
      line += std::string(" -> ") + curl_easy_strerror(outcome.result);
    else
      line += " -> " + std::to_string(response.StatusCode);
    for (const auto& [n, v] : call.traceHeaders) line += "\n  " + RedactHeader(n, v);
    OnTrace(line);
  }
  RaiseFailure(outcome, t, call, *this, request, parts, peer, downloadPath);
  response_ = response;
  if (temp.fd >= 0 && response.StatusCode >= 200 && response.StatusCode < 300) KeepDownload(temp, downloadPath);
  return response;
}

std::vector<Cookie> THttpClient::Cookies() const {
  std::vector<Cookie> out;
  CURL* h = impl_->NewHandle();
  curl_slist* list = nullptr;
  curl_easy_getinfo(h, CURLINFO_COOKIELIST, &list);
  for (curl_slist* it = list; it; it = it->next) {
    // Netscape format: domain, tailmatch, path, secure, expires, name, value.
    std::vector<std::string> f;
    std::string line = it->data;
    size_t start = 0;
    for (;;) {
      size_t tab = line.find('\t', start);
      f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    if (f.size() < 7) continue;
    Cookie c;
    c.Domain = f[0].rfind("#HttpOnly_", 0) == 0 ? f[0].substr(10) : f[0];
    c.Path = f[2];
    c.Secure = f[3] == "TRUE";
    c.Expires = std::atoll(f[4].c_str());
    c.Name = f[5];
    c.Value = f[6];
    out.push_back(c);
  }
  curl_slist_free_all(list);
  curl_easy_cleanup(h);
  return out;
}

void THttpClient::ClearCookies() {
  CURL* h = impl_->NewHandle();
  curl_easy_setopt(h, CURLOPT_COOKIELIST, "ALL");
  curl_easy_cleanup(h);
}

// --- encoding ---------------------------------------------------------------------

std::string FormEncode(const std::string& s) { return PercentEncode(s, "*-._", true); }
std::string UrlEncode(const std::string& s) { return PercentEncode(s, "-._~", false); }
std::string FormDecode(const std::string& s) { return PercentDecode(s, true); }
std::string UrlDecode(const std::string& s) { return PercentDecode(s, false); }

std::string BuildForm(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out += '&';
    out += FormEncode(name);
    out += '=';
    out += FormEncode(value);
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> ParseForm(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t amp = text.find('&', start);
    std::string part = text.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
    if (!part.empty()) {
      size_t eq = part.find('=');
      if (eq == std::string::npos)
        out.emplace_back(FormDecode(part), "");
      else
        out.emplace_back(FormDecode(part.substr(0, eq)), FormDecode(part.substr(eq + 1)));
    }
    if (amp == std::string::npos) break;
    start = amp + 1;
  }
  return out;
}

std::string RedactUrl(const std::string& url) {
  std::string out = url;
  // userinfo: scheme://user:password@host
  size_t scheme = out.find("://");
  if (scheme != std::string::npos) {
    size_t authStart = scheme + 3;
    size_t authEnd = out.find_first_of("/?#", authStart);
    std::string auth = out.substr(authStart, authEnd == std::string::npos ? std::string::npos
                                                                            : authEnd - authStart);
    size_t at = auth.rfind('@');
    if (at != std::string::npos) {
      std::string user = auth.substr(0, at);
      size_t colon = user.find(':');
      std::string masked = (colon == std::string::npos ? user : user.substr(0, colon)) + ":***";
      out.replace(authStart, at, masked);
    }
  }
  size_t q = out.find('?');
  if (q == std::string::npos) return out;
  size_t hash = out.find('#', q);
  std::string query = out.substr(q + 1, hash == std::string::npos ? std::string::npos : hash - q - 1);
  std::string rebuilt;
  size_t start = 0;
  while (start <= query.size()) {
    size_t amp = query.find('&', start);
    std::string part =
        query.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
    size_t eq = part.find('=');
    if (eq != std::string::npos && IsSecretName(FormDecode(part.substr(0, eq))))
      part = part.substr(0, eq + 1) + "***";
    rebuilt += part;
    if (amp == std::string::npos) break;
    rebuilt += '&';
    start = amp + 1;
  }
  return out.substr(0, q + 1) + rebuilt + (hash == std::string::npos ? "" : out.substr(hash));
}

std::string RedactHeader(const std::string& name, const std::string& value) {
  std::string n = Lower(name);
  if (n == "authorization" || n == "proxy-authorization") {
    size_t sp = value.find(' ');
    return name + ": " + (sp == std::string::npos ? "***" : value.substr(0, sp) + " ***");
  }
  if (n == "cookie" || n == "set-cookie") {
    // Every cookie keeps its name; attributes of Set-Cookie are dropped.
    std::string out;
    size_t start = 0;
    while (start < value.size()) {
      size_t semi = value.find(';', start);
      std::string pair = Trim(value.substr(start, semi == std::string::npos ? std::string::npos
                                                                            : semi - start));
      size_t eq = pair.find('=');
      if (!pair.empty() && eq != std::string::npos) {
        if (!out.empty()) out += "; ";
        out += pair.substr(0, eq) + "=***";
      }
      if (semi == std::string::npos || n == "set-cookie") break;
      start = semi + 1;
    }
    return name + ": " + out;
  }
  return name + ": " + value;
}

}  // namespace net
