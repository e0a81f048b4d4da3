// The platform's HTTP client (in place of the original's Indy client): one
// class on libcurl that the module's document-manager, REST and download code
// share.
//
// Contract:
// - A request either returns the reply of a 2xx status or raises. Transport
//   failures raise one class per cause (refused, host not found, connect
//   time-out, read time-out, connection dropped, TLS); a reply with any other
//   status raises EHttpProtocolError, which carries the status, headers and
//   body. Response() always holds the last reply received, error or not.
// - TLS peers are always verified (certificate chain and host name). CAFile,
//   when set, is the trust store in place of the system's; verification can
//   not be switched off.
// - Cookies that peers set are kept per client and sent back. A "Cookie" line
//   of CustomHeaders is merged with them into one header.
// - Bounds: a reply body larger than MaxReplyBytes (in memory or downloaded)
//   raises EReplyTooLarge; a request that has not ended DeadlineMs after it
//   began raises ERequestTimeout however steadily the peer sends; bytes that
//   are not an HTTP reply raise ENotHttp.
// - Redirects are not followed unless HandleRedirects is set; when followed to
//   another origin, credentials and custom Cookie/Authorization lines stay
//   behind.
// - Nothing is logged. OnTrace, when set, receives one line per request with
//   passwords, cookies and tokens masked.
// - A client runs one request at a time; it is not shared between threads.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/StringList.h"

namespace net {

// Header lines in arrival order; names compare without regard to case.
class HttpHeaders {
public:
  void Add(const std::string& name, const std::string& value);
  void Set(const std::string& name, const std::string& value);  // replaces all of that name
  void Remove(const std::string& name);
  bool Has(const std::string& name) const;
  // The first value of that name, "" when absent.
  std::string Value(const std::string& name) const;
  std::vector<std::string> Values(const std::string& name) const;
  const std::vector<std::pair<std::string, std::string>>& Items() const { return items_; }
  void Clear() { items_.clear(); }
  bool Empty() const { return items_.empty(); }

private:
  std::vector<std::pair<std::string, std::string>> items_;
};

struct HttpResponse {
  int StatusCode = 0;
  std::string StatusLine;    // "HTTP/1.1 404 Not Found"
  std::string ReasonPhrase;  // "Not Found"
  HttpHeaders Headers;
  std::string Body;
  std::string Url;  // the address that answered (after redirects)
};

// One part of a multipart/form-data body: a value, or a file read from
// FilePath (sent with FileName, the path's last segment when empty).
struct MultipartPart {
  std::string Name;
  std::string Value;
  std::string FilePath;
  std::string FileName;
  std::string ContentType;
};

struct HttpRequest {
  std::string Method = "GET";
  std::string Url;
  HttpHeaders Headers;  // added after the client's own headers
  bool HasBody = false;
  std::string Body;
  std::string ContentType;
  std::vector<MultipartPart> Multipart;  // when not empty, the body is multipart
};

// Process-wide defaults that new clients start from. The reply limit and
// the deadline come from the settings NF_HTTP_MAX_REPLY_MB (http_max_reply_mb)
// and NF_HTTP_DEADLINE_MS (http_deadline_ms) when they hold a positive whole
// number (core::Setting).
struct HttpSettings {
  long ConnectTimeoutMs = 10000;
  long ReadTimeoutMs = 60000;  // longest silence of the peer once connected
  long DeadlineMs = 600000;    // longest a request may take, all of it
  long long MaxReplyBytes = 256LL * 1024 * 1024;  // largest reply body
  std::string CAFile;          // trusted certificates (PEM) in place of the system store
};
HttpSettings& DefaultHttpSettings();

// --- errors ---------------------------------------------------------------------
// Messages name the peer as host:port and never carry credentials.
class ENetError : public core::Exception {
public:
  using core::Exception::Exception;
  std::string ClassName() const override { return "ENetError"; }
};
NF_EXCEPTION_CLASS(EConnectionRefused, ENetError)  // "Connection refused: 127.0.0.1:8080"
NF_EXCEPTION_CLASS(EHostNotFound, ENetError)       // "Host not found: nohost.invalid"
NF_EXCEPTION_CLASS(EConnectTimeout, ENetError)     // "Connect timed out after 10000 ms: h:p"
NF_EXCEPTION_CLASS(EReadTimeout, ENetError)        // "Read timed out after 60000 ms: h:p"
NF_EXCEPTION_CLASS(EConnectionClosed, ENetError)   // "Connection closed by peer: h:p"
NF_EXCEPTION_CLASS(ETlsError, ENetError)           // "TLS error with h:p: <detail>"
NF_EXCEPTION_CLASS(EInvalidUrl, ENetError)         // "Invalid URL: <url>"
NF_EXCEPTION_CLASS(ERequestTimeout, ENetError)     // "Request timed out after 600000 ms: h:p"
NF_EXCEPTION_CLASS(EReplyTooLarge, ENetError)      // "Reply from h:p larger than 268435456 bytes"
NF_EXCEPTION_CLASS(ENotHttp, ENetError)            // "Reply from h:p is not HTTP"

// A reply whose status is not 2xx; the message is its status line.
class EHttpProtocolError : public ENetError {
public:
  explicit EHttpProtocolError(HttpResponse response);
  std::string ClassName() const override { return "EHttpProtocolError"; }
  int StatusCode() const { return response_.StatusCode; }
  const std::string& Body() const { return response_.Body; }
  const HttpResponse& Response() const { return response_; }

private:
  HttpResponse response_;
};

struct Cookie {
  std::string Domain, Path, Name, Value;
  bool Secure = false;
  long long Expires = 0;  // Unix seconds; 0 = session cookie
};

class THttpClient {
public:
  THttpClient();
  ~THttpClient();
  THttpClient(const THttpClient&) = delete;
  THttpClient& operator=(const THttpClient&) = delete;

  // Headers and credentials of every request of this client.
  struct RequestSettings {
    std::string Accept = "text/html, */*";
    std::string UserAgent = "Mozilla/3.0 (compatible; Indy Library)";
    std::string ContentLanguage;
    std::string ContentType;  // for Post(lines) and raw bodies without their own
    core::TStringList CustomHeaders;  // "Name: value" lines
    bool BasicAuthentication = false;
    std::string Username;
    std::string Password;
    std::string BearerToken;  // sent as "Authorization: Bearer ..." when set
  } Request;

  long ConnectTimeout;  // ms, from DefaultHttpSettings()
  long ReadTimeout;     // ms
  long Deadline;        // ms
  long long MaxReplyBytes;
  std::string CAFile;
  bool HandleRedirects = false;
  int RedirectMaximum = 10;
  std::function<void(const std::string&)> OnTrace;

  std::string Get(const std::string& url);
  // Form post of "name=value" lines: each name and value is form-encoded once
  // (a line without "=" is a name with an empty value).
  std::string Post(const std::string& url, const core::TStringList& lines);
  std::string Post(const std::string& url,
                   const std::vector<std::pair<std::string, std::string>>& fields);
  // Raw body; contentType "" takes Request.ContentType, else "application/octet-stream".
  std::string Post(const std::string& url, const std::string& body, const std::string& contentType);
  std::string PostMultipart(const std::string& url, const std::vector<MultipartPart>& parts);
  std::string Put(const std::string& url, const std::string& body, const std::string& contentType);
  std::string Patch(const std::string& url, const std::string& body, const std::string& contentType);
  std::string Delete(const std::string& url, const std::string& body = "",
                     const std::string& contentType = "");
  // GET into a file: written under a temporary name beside `path` and renamed
  // when complete; on any failure the temporary file is removed and an
  // existing file at `path` is left untouched.
  void Download(const std::string& url, const std::string& path);

  // The general call behind the verbs above.
  HttpResponse Execute(const HttpRequest& request);

  const HttpResponse& Response() const { return response_; }
  int ResponseCode() const { return response_.StatusCode; }

  std::vector<Cookie> Cookies() const;
  void ClearCookies();

private:
  struct Impl;
  HttpResponse Execute(const HttpRequest& request, const std::string& downloadPath);
  HttpResponse Perform(const HttpRequest& request, const std::string& downloadPath, bool keepAuth);
  std::unique_ptr<Impl> impl_;
  HttpResponse response_;
};

// --- encoding helpers ---------------------------------------------------------
// application/x-www-form-urlencoded (UTF-8 bytes): letters, digits and "*-._"
// stay, a blank becomes "+", every other byte "%XX".
std::string FormEncode(const std::string& s);
// Percent-encoding of a path segment or query component: RFC 3986 unreserved
// characters stay, everything else (blank included) becomes "%XX".
std::string UrlEncode(const std::string& s);
// Decoders: "%XX" sequences (and "+" as a blank for FormDecode). A malformed
// "%" sequence is kept as it stands.
std::string FormDecode(const std::string& s);
std::string UrlDecode(const std::string& s);
// "a=1&b=2" from name/value pairs, each form-encoded.
std::string BuildForm(const std::vector<std::pair<std::string, std::string>>& fields);
// Name/value pairs of a form or query string, decoded.
std::vector<std::pair<std::string, std::string>> ParseForm(const std::string& text);

// The request line of a trace, with secrets masked: userinfo in the URL and
// the values of query fields whose names suggest a secret.
std::string RedactUrl(const std::string& url);
// A header line with its value masked when it carries credentials
// (Authorization, Proxy-Authorization, Cookie, Set-Cookie).
std::string RedactHeader(const std::string& name, const std::string& value);

}  // namespace net
#pragma GCC visibility pop
