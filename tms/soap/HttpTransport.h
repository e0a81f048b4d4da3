// The HTTP transport under the SOAP client: one POST per call.
//
// HttpTransport is the seam (tests and a later shared HTTP client plug in
// here); CurlHttpTransport is the real one, on libcurl, with TLS peer
// verification and the time-outs of HttpTransportSettings. Transport failures
// (no connection, time-out) raise ESOAPHTTPException; an HTTP status other
// than 2xx is returned to the caller, who decides (a SOAP fault travels as 500).
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Exceptions.h"

namespace nf::soap {

class ESOAPHTTPException : public core::Exception {
public:
  ESOAPHTTPException(const std::string& message, int statusCode = 0)
      : core::Exception(message), statusCode_(statusCode) {}
  std::string ClassName() const override { return "ESOAPHTTPException"; }
  int StatusCode() const { return statusCode_; }

private:
  int statusCode_;
};

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
  int status = 0;
  std::string contentType;
  std::string body;
};

class HttpTransport {
public:
  virtual ~HttpTransport() = default;
  virtual HttpResponse Post(const std::string& url, const HttpHeaders& headers, const std::string& body) = 0;
};

struct HttpTransportSettings {
  long connectTimeoutMs = 30000;
  long receiveTimeoutMs = 60000;  // whole exchange after connecting
  bool verifyPeer = true;
  std::string caFile;             // "" = the platform's HTTP trust file, else the system's store
};

// url without the user and password it may carry, for messages.
std::string RedactUrl(const std::string& url);

// The process-wide settings that new transports start from; the module's
// configuration may change them before creating clients.
HttpTransportSettings& SoapTransportSettings();

class CurlHttpTransport : public HttpTransport {
public:
  explicit CurlHttpTransport(HttpTransportSettings settings = SoapTransportSettings());
  HttpResponse Post(const std::string& url, const HttpHeaders& headers, const std::string& body) override;
  const HttpTransportSettings& Settings() const { return settings_; }

private:
  HttpTransportSettings settings_;
};

}  // namespace nf::soap
