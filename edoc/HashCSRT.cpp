// hashCSRT through OpenSSL's SHA-1 and Base64.
#include "edoc/HashCSRT.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"

namespace nf::edoc {

// Hashes the secret followed by the access key, in that order, since swapping them gives another
// hash.
std::string hashCSRT(const std::string& csrt, const std::string& chaveAcesso) {
  const std::string texto = csrt + chaveAcesso;
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(texto.data()), texto.size(), digest);
  // Base64 turns the 20 digest bytes into 4 * 7 = 28 characters. EVP_EncodeBlock adds a NUL, hence
  // 29 bytes, and returns 28, so the string excludes it.
  unsigned char base64[4 * ((SHA_DIGEST_LENGTH + 2) / 3) + 1];
  int n = EVP_EncodeBlock(base64, digest, SHA_DIGEST_LENGTH);
  return std::string(reinterpret_cast<const char*>(base64), static_cast<size_t>(n));
}

std::string CSRTConfigurado() {
  std::string csrt = core::Setting("NF_EDOC_CSRT", "edoc_csrt");
  if (csrt.empty()) throw core::Exception("O CSRT do responsável técnico não está configurado (NF_EDOC_CSRT).");
  return csrt;
}

}  // namespace nf::edoc
