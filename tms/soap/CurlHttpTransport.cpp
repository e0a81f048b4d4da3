// The libcurl transport of the SOAP client.
#include <curl/curl.h>

#include <mutex>

#include "platform/net/Http.h"
#include "tms/soap/HttpTransport.h"

namespace nf::soap {

// Sends one HTTP POST per call through libcurl and returns status, content type and body. Settings
// start from the process-wide object returned here by reference; a transport copies them when it
// is constructed, so later changes reach only transports created afterwards. Post opens a fresh
// handle for each request, so calls share no connection state. A failed transfer throws, while an
// HTTP error status is returned like any other answer.
HttpTransportSettings& SoapTransportSettings() {
  static HttpTransportSettings settings;
  return settings;
}

// Looks for the last @ before the host part ends, so one later in the path or query is ignored. If
// u:p@host/a follows a four-letter scheme, hostStart is 7, the @ is at 10 and the slash at 15; the
// result joins characters 0 to 6 with everything from 11 on.
std::string RedactUrl(const std::string& url) {
  size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  size_t hostStart = scheme + 3;
  size_t hostEnd = url.find_first_of("/?#", hostStart);
  size_t at = url.rfind('@', hostEnd == std::string::npos ? std::string::npos : hostEnd);
  if (at == std::string::npos || at < hostStart) return url;
  return url.substr(0, hostStart) + url.substr(at + 1);
}

namespace {

// libcurl's global set-up must be complete before a handle is used; call_once makes concurrent
// first requests wait for it.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl may deliver the body in several pieces, so each is appended. Returning any other count
// than the one received would abort the transfer.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// Frees the handle and the header list on every way out of Post, exceptions included. libcurl
// doesn't copy the list, so it has to live until the transfer ends.
struct CurlHandles {
  CURL* curl = curl_easy_init();
  curl_slist* headers = nullptr;
  ~CurlHandles() {
    if (headers) curl_slist_free_all(headers);
    if (curl) curl_easy_cleanup(curl);
  }
};

}  // namespace

CurlHttpTransport::CurlHttpTransport(HttpTransportSettings settings) : settings_(std::move(settings)) {}

HttpResponse CurlHttpTransport::Post(const std::string& url, const HttpHeaders& headers, const std::string& body) {
  GlobalInit();
  CurlHandles h;
  if (!h.curl) throw ESOAPHTTPException("Cannot start an HTTP request");
  HttpResponse response;
  for (const auto& [name, value] : headers)
    h.headers = curl_slist_append(h.headers, (name + ": " + value).c_str());
  h.headers = curl_slist_append(h.headers, "Expect:");  // no 100-continue round trip
  curl_easy_setopt(h.curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h.curl, CURLOPT_POST, 1L);
  // libcurl keeps only this pointer, so body must stay unchanged until the transfer is over. The
  // explicit size lets it contain zero bytes.
  curl_easy_setopt(h.curl, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(h.curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(h.curl, CURLOPT_HTTPHEADER, h.headers);
  curl_easy_setopt(h.curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(h.curl, CURLOPT_WRITEDATA, &response.body);
  curl_easy_setopt(h.curl, CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs);
  // This limit covers the connection phase too, hence the sum: 30000 + 60000 = 90000 ms with the
  // defaults.
  curl_easy_setopt(h.curl, CURLOPT_TIMEOUT_MS, settings_.connectTimeoutMs + settings_.receiveTimeoutMs);
  // Keeps libcurl from using signals for time-outs, which would be unsafe in a process with
  // several threads.
  curl_easy_setopt(h.curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h.curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h.curl, CURLOPT_SSL_VERIFYPEER, settings_.verifyPeer ? 1L : 0L);
  curl_easy_setopt(h.curl, CURLOPT_SSL_VERIFYHOST, settings_.verifyPeer ? 2L : 0L);
  // Without a trust file of its own the transport trusts what the
  // process's other HTTP clients trust (the platform's settings).
  const std::string caFile = !settings_.caFile.empty() ? settings_.caFile : net::DefaultHttpSettings().CAFile;
  if (!caFile.empty()) curl_easy_setopt(h.curl, CURLOPT_CAINFO, caFile.c_str());
  CURLcode rc = curl_easy_perform(h.curl);
  if (rc != CURLE_OK)
    throw ESOAPHTTPException("Error sending the SOAP request to " + RedactUrl(url) + ": " + curl_easy_strerror(rc));
  long status = 0;
  curl_easy_getinfo(h.curl, CURLINFO_RESPONSE_CODE, &status);
  response.status = static_cast<int>(status);
  // The text belongs to the handle, so it is copied before h is destroyed; it stays null when the
  // answer had no Content-Type.
  char* ct = nullptr;
  curl_easy_getinfo(h.curl, CURLINFO_CONTENT_TYPE, &ct);
  if (ct) response.contentType = ct;
  return response;
}

}  // namespace nf::soap
