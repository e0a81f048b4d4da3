/*
 * Converts texts between characters, hexadecimal codes and plain ASCII, without keeping any state.
 * ReplaceHexToString lets ProximoEscape find an escape and HexToString decode its four digits, and
 * repeats until none is left. Both read digits through DigitoHex, whose -1 marks a character that
 * is not a digit.
 */
#include "boletos/FMXUtils.h"

#include <cstdio>

#include "platform/core/Text.h"

namespace nf::boletos {

namespace {

int DigitoHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Position of the first "\u" followed by four hexadecimal digits; npos when none.
size_t ProximoEscape(const std::string& s) {
  for (size_t p = s.find("\\u"); p != std::string::npos; p = s.find("\\u", p + 1)) {
    // With fewer than six characters left here, no later match can be complete either.
    if (p + 6 > s.size()) return std::string::npos;
    bool hex = true;
    for (size_t i = p + 2; i < p + 6; ++i) hex = hex && DigitoHex(s[i]) >= 0;
    if (hex) return p;
  }
  return std::string::npos;
}

// Base letters of U+00C0..U+00FF as code page 20127 writes them.
constexpr char kAsciiLatin1[] =
    "AAAAAA?C" "EEEEIIII" "?NOOOOO?" "OUUUUY??"
    "aaaaaa?c" "eeeeiiii" "?nooooo?" "ouuuuy?y";

}  // namespace

std::string TFMXUtils::ReplaceHexToString(const std::string& H) {
  std::string s = H;
  // Each pass shortens the text, so the loop ends.
  for (size_t p = ProximoEscape(s); p != std::string::npos; p = ProximoEscape(s))
    s = s.substr(0, p) + HexToString(s.substr(p + 2, 4)) + s.substr(p + 6);
  return s;
}

std::string TFMXUtils::HexToString(const std::string& H) {
  std::u32string caracteres;
  for (size_t i = 0; i + 1 < H.size(); i += 2) {
    int alto = DigitoHex(H[i]), baixo = DigitoHex(H[i + 1]);
    if (alto < 0 || baixo < 0) break;
    caracteres.push_back(static_cast<char32_t>(alto * 16 + baixo));
  }
  // Needed before the next line: substr(1) on an empty view would throw.
  if (caracteres.empty()) return "";
  // The digits "00E7" decode to two characters, codes 0 and E7; dropping the first leaves "ç".
  return core::FromU32(std::u32string_view(caracteres).substr(1, 100));
}

std::string TFMXUtils::StringToHex(const std::string& S) {
  std::string out;
  char buf[16];
  for (char32_t c : core::ToU32(S)) {
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(c));
    out += buf;
  }
  return out;
}

// The table is indexed by code minus C0: "ç" is E7, so entry 39, which is "c".
std::string TFMXUtils::RemoveAcento(const std::string& AInputString) {
  std::string out;
  for (char32_t c : core::ToU32(AInputString)) {
    if (c < 0x80)
      out += static_cast<char>(c);
    else if (c >= 0xC0 && c <= 0xFF)
      out += kAsciiLatin1[c - 0xC0];
    else
      out += '?';
  }
  return out;
}

std::string TFMXUtils::ReplaceCommaText(const std::string& ALista) {
  std::string out;
  for (char c : ALista)
    if (c != '"') out += c;
  return out;
}

}  // namespace nf::boletos
