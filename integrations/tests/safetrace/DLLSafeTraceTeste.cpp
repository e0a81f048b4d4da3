// A stand-in for the outside traceability library, built as
// "DLLSafeTrace.dll" in a folder of its own for the tests and the demo. Its
// entry envioXML records the four texts of each call (as received: Latin-1)
// and answers the next reply of its script; with the script used up the
// last reply repeats, and with no script it answers "OK".
//
// The caller loads and releases the library around each call, so whoever
// scripts it or reads its calls keeps it loaded meanwhile (its own dlopen of
// the same file), which keeps this state alive between the caller's loads.
#include <string>
#include <vector>

namespace {

std::vector<std::vector<std::string>> chamadas;
std::vector<std::string> roteiro;
size_t proxima = 0;
std::string resposta;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) const char* envioXML(const char* url, const char* xml, const char* usuario,
                                                            const char* senha) {
  chamadas.push_back({url ? url : "", xml ? xml : "", usuario ? usuario : "", senha ? senha : ""});
  if (roteiro.empty())
    resposta = "OK";
  else
    resposta = roteiro[proxima < roteiro.size() ? proxima++ : roteiro.size() - 1];
  return resposta.c_str();
}

// The replies, in order, separated by "\n"; clears the recorded calls.
__attribute__((visibility("default"))) void DLLSafeTraceTeste_Roteiro(const char* respostas) {
  roteiro.clear();
  proxima = 0;
  chamadas.clear();
  std::string s = respostas ? respostas : "";
  if (s.empty()) return;
  size_t de = 0;
  for (size_t p = s.find('\n'); p != std::string::npos; p = s.find('\n', de)) {
    roteiro.push_back(s.substr(de, p - de));
    de = p + 1;
  }
  roteiro.push_back(s.substr(de));
}

__attribute__((visibility("default"))) int DLLSafeTraceTeste_Chamadas() { return static_cast<int>(chamadas.size()); }

// Argument k (0 address, 1 document, 2 user, 3 password) of call i.
__attribute__((visibility("default"))) const char* DLLSafeTraceTeste_Argumento(int i, int k) {
  if (i < 0 || i >= static_cast<int>(chamadas.size()) || k < 0 || k > 3) return "";
  return chamadas[static_cast<size_t>(i)][static_cast<size_t>(k)].c_str();
}

}  // extern "C"
