// A SOAP peer for the tests: an HTTP/1.1 server on 127.0.0.1 that records each
// POST (body, SOAPAction, Content-Type) and answers with a scripted reply.
// It speaks only what a SOAP client sends (one request per connection, a
// Content-Length body), on plain sockets: the test executables do not link
// the cpp-httplib library yet.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace nf::tms::test {

class SoapPeer {
public:
  struct Reply {
    int status = 200;
    std::string contentType = "text/xml; charset=utf-8";
    std::string body;
  };

  SoapPeer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 8) != 0)
      throw std::runtime_error("SoapPeer: cannot listen on 127.0.0.1");
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~SoapPeer() {
    stopping_ = true;
    ::shutdown(fd_, SHUT_RDWR);  // wakes accept()
    thread_.join();
    ::close(fd_);
  }

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/soap"; }
  void SetReply(Reply r) {
    std::lock_guard<std::mutex> lock(mutex_);
    reply_ = std::move(r);
  }
  std::string LastBody() { std::lock_guard<std::mutex> l(mutex_); return lastBody_; }
  std::string LastAction() { std::lock_guard<std::mutex> l(mutex_); return lastAction_; }
  std::string LastContentType() { std::lock_guard<std::mutex> l(mutex_); return lastContentType_; }
  int Calls() { std::lock_guard<std::mutex> l(mutex_); return calls_; }

private:
  static std::string Header(const std::string& head, const std::string& name) {
    std::string lower;
    for (char c : head) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string key = "\r\n" + name + ":";
    size_t p = lower.find(key);
    if (p == std::string::npos) return "";
    size_t b = p + key.size();
    size_t e = head.find("\r\n", b);
    std::string v = head.substr(b, e - b);
    size_t s = v.find_first_not_of(' ');
    return s == std::string::npos ? "" : v.substr(s);
  }

  void Serve() {
    while (!stopping_) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string data;
      char buf[4096];
      size_t headEnd = std::string::npos;
      size_t need = 0;
      for (;;) {
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        data.append(buf, static_cast<size_t>(n));
        if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos)
          need = headEnd + 4 + std::stoul("0" + Header(data.substr(0, headEnd), "content-length"));
        if (headEnd != std::string::npos && data.size() >= need) break;
      }
      Reply reply;
      if (headEnd != std::string::npos) {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string head = data.substr(0, headEnd);
        lastBody_ = data.substr(headEnd + 4);
        lastAction_ = Header(head, "soapaction");
        lastContentType_ = Header(head, "content-type");
        ++calls_;
        reply = reply_;
      }
      std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " Scripted\r\nContent-Type: " +
                        reply.contentType + "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                        "\r\nConnection: close\r\n\r\n" + reply.body;
      for (size_t sent = 0; sent < out.size();) {
        ssize_t n = ::send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      ::close(c);
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::mutex mutex_;
  Reply reply_;
  std::string lastBody_, lastAction_, lastContentType_;
  int calls_ = 0;
};

// A SOAP 1.1 envelope around body.
inline std::string Envelope(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
         "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>" +
         body + "</s:Body></s:Envelope>";
}

}  // namespace nf::tms::test
