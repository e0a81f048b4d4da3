/*
 * Decodes form bodies and query strings into ordered name/value pairs. FormFields cuts the text
 * into fields and passes each name and value through FormDecode, which tests both digits with Hex
 * before it replaces an escape.
 */
#include "peers/FormFields.h"

#include <cctype>

namespace peers {

namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string LowerAscii(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string FormDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      // The bound needs two characters after the sign, so "%4" at the end is copied unchanged,
      // while "%41" gives 4*16+1 = 65, "A".
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && Hex(s[i + 1]) >= 0 && Hex(s[i + 2]) >= 0) {
      out += static_cast<char>(Hex(s[i + 1]) * 16 + Hex(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> FormFields(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t inicio = 0;
  while (inicio < text.size()) {
    size_t fim = text.find('&', inicio);
    if (fim == std::string::npos) fim = text.size();
    const std::string par = text.substr(inicio, fim - inicio);
    if (!par.empty()) {
      // Splitting comes before decoding, so "%26" or "%3D" inside a value cannot split it.
      const size_t eq = par.find('=');
      out.emplace_back(FormDecode(par.substr(0, eq)), eq == std::string::npos ? "" : FormDecode(par.substr(eq + 1)));
    }
    inicio = fim + 1;
  }
  return out;
}

}  // namespace peers
