// HttpTestServer: bind first so the port is known, then serve on a thread.
#include "peers/HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace peers {

// Replies go out as headers and body in two writes: without TCP_NODELAY the
// second waits for the client's delayed acknowledgement (about 40 ms).
HttpTestServer::HttpTestServer() : server_(std::make_unique<httplib::Server>()) {
  server_->set_tcp_nodelay(true);
}

HttpTestServer::HttpTestServer(const std::string& certFile, const std::string& keyFile)
    : server_(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())), tls_(true) {
  // The SSLServer constructor does not throw on unreadable or mismatched PEM files; it only leaves
  // the server invalid, so the failure has to be raised here.
  if (!server_->is_valid()) throw std::runtime_error("HttpTestServer: invalid certificate or key");
  server_->set_tcp_nodelay(true);
}

HttpTestServer::~HttpTestServer() { Stop(); }

void HttpTestServer::Start() {
  // A joinable thread_ marks a running server, which makes a second Start() do nothing and keep
  // the same port.
  if (thread_.joinable()) return;
  // Binding happens on the caller's thread, so port_ is settled before the serving thread exists
  // and a failed bind can be thrown to the caller.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("HttpTestServer: no free port on 127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() before the loop runs would be lost, so wait for it to start.
  while (!server_->is_running()) std::this_thread::yield();
}

void HttpTestServer::Stop() {
  // Covers a server that was never started and the destructor running after an explicit Stop().
  if (!thread_.joinable()) return;
  // stop() makes listen_after_bind() return, which ends the thread; joining first would block
  // forever.
  server_->stop();
  thread_.join();
}

std::string HttpTestServer::BaseUrl() const {
  // The port is 0 until Start() has bound one, so the address is usable only after that.
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

int UnusedLocalPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the system to pick a free port; getsockname then reads back the one it chose. The
  // socket never listens.
  addr.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  int port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

}  // namespace peers

namespace peers {

// Builds the certificate in memory, signs it with its own key and writes both as PEM into dir,
// which must already exist. Existing cert.pem and key.pem files there are overwritten.
TestCertificate MakeSelfSignedCertificate(const std::string& dir, const std::string& subjectAltName) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  if (!key || !cert) throw std::runtime_error("MakeSelfSignedCertificate: OpenSSL failure");
  // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Validity starts an hour in the past, so a small clock difference does not make the certificate
  // "not yet valid".
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("nf test peer"), -1, -1, 0);
  // Issuer equal to subject is what makes it self-signed, together with signing by its own key
  // below.
  X509_set_issuer_name(cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  for (auto [nid, value] : {std::pair<int, std::string>{NID_subject_alt_name, subjectAltName},
                            {NID_basic_constraints, "critical,CA:TRUE"},
                            {NID_key_usage, "digitalSignature,keyCertSign"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) throw std::runtime_error("MakeSelfSignedCertificate: bad extension " + value);
    // X509_add_ext stores a copy, so the extension made here is still ours to free.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  // The signature covers the name, dates, key and extensions, so it has to come after all of them
  // are set.
  X509_sign(cert, key, EVP_sha256());
  TestCertificate out{dir + "/cert.pem", dir + "/key.pem"};
  FILE* f = std::fopen(out.CertFile.c_str(), "w");
  FILE* k = std::fopen(out.KeyFile.c_str(), "w");
  // The null cipher writes the private key unencrypted, so a server can load it without a
  // passphrase.
  bool ok = f && k && PEM_write_X509(f, cert) && PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
  if (f) std::fclose(f);
  if (k) std::fclose(k);
  X509_free(cert);
  EVP_PKEY_free(key);
  if (!ok) throw std::runtime_error("MakeSelfSignedCertificate: cannot write into " + dir);
  return out;
}

namespace {

// Returns a certificate without issuer, extensions or signature, which the caller adds in that
// order. The caller frees it, and still owns key, since the certificate takes its own reference.
X509* NewCertificate(EVP_PKEY* key, long serial, const char* commonName) {
  X509* cert = X509_new();
  if (!cert) throw std::runtime_error("MakeTestCertificateAuthority: OpenSSL failure");
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
  X509_set_pubkey(cert, key);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  return cert;
}

// Adds the extensions in list order; issuer is the certificate whose key identifier an authority
// key identifier is taken from, and is cert itself for the authority. Must run before signing.
void AddExtensions(X509* cert, X509* issuer, const std::vector<std::pair<int, std::string>>& extensions) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  for (const auto& [nid, value] : extensions) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) throw std::runtime_error("MakeTestCertificateAuthority: bad extension " + value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
}

bool WriteCertificate(const std::string& path, X509* cert) {
  FILE* f = std::fopen(path.c_str(), "w");
  bool ok = f && PEM_write_X509(f, cert);
  if (f) std::fclose(f);
  return ok;
}

}  // namespace

// The authority is finished first because the server certificate copies its name and key
// identifier. The authority's private key stays in memory and only the server's key is written.
TestCertificateAuthority MakeTestCertificateAuthority(const std::string& dir, const std::string& subjectAltName) {
  EVP_PKEY* caKey = EVP_EC_gen("P-256");
  EVP_PKEY* key = EVP_EC_gen("P-256");
  if (!caKey || !key) throw std::runtime_error("MakeTestCertificateAuthority: OpenSSL failure");
  X509* ca = NewCertificate(caKey, 1, "nf test authority");
  X509_set_issuer_name(ca, X509_get_subject_name(ca));
  // Every test authority has the same name: the key identifiers let a client
  // that trusts several of them (one bundle) find the one that signed a peer.
  AddExtensions(ca, ca, {{NID_basic_constraints, "critical,CA:TRUE"}, {NID_key_usage, "critical,keyCertSign,cRLSign"},
                         {NID_subject_key_identifier, "hash"}});
  X509_sign(ca, caKey, EVP_sha256());

  X509* cert = NewCertificate(key, 2, "nf test peer");
  X509_set_issuer_name(cert, X509_get_subject_name(ca));
  // "keyid:always" fails unless ca already carries its subject key identifier, so the authority's
  // extensions must be in place by now.
  AddExtensions(cert, ca, {{NID_subject_alt_name, subjectAltName},
                           {NID_basic_constraints, "critical,CA:FALSE"},
                           {NID_key_usage, "critical,digitalSignature"},
                           {NID_ext_key_usage, "serverAuth"},
                           {NID_authority_key_identifier, "keyid:always"}});
  // Signed with the authority's key, not the certificate's own, so a client holding only ca.pem
  // can verify it.
  X509_sign(cert, caKey, EVP_sha256());

  TestCertificateAuthority out{dir + "/ca.pem", {dir + "/server.pem", dir + "/server-key.pem"}};
  FILE* k = std::fopen(out.Server.KeyFile.c_str(), "w");
  bool ok = WriteCertificate(out.CaFile, ca) && WriteCertificate(out.Server.CertFile, cert) && k &&
            PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
  if (k) std::fclose(k);
  X509_free(cert);
  X509_free(ca);
  EVP_PKEY_free(key);
  EVP_PKEY_free(caKey);
  if (!ok) throw std::runtime_error("MakeTestCertificateAuthority: cannot write into " + dir);
  return out;
}

std::string MakePrivateFolder(const std::string& prefix) {
  // mkdtemp overwrites the six X characters in place, so modelo ends up holding the real folder
  // name; the folder is accessible to its owner only.
  std::string modelo = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!::mkdtemp(modelo.data())) throw std::runtime_error("MakePrivateFolder: cannot create " + modelo);
  return modelo;
}

// cpp-httplib tries handlers in the order they were registered, so a more specific route must be
// added before this call to be reached. The Get handler also receives HEAD requests.
void HandleEveryRequest(httplib::Server& server, const httplib::Server::Handler& handler) {
  server.Post(".*", handler);
  server.Put(".*", handler);
  server.Delete(".*", handler);
  server.Patch(".*", handler);
  server.Get(".*", handler);
}

}  // namespace peers
