// Text functions used on the texts exchanged with the boleto-registration
// service. Texts are UTF-8; "character" means a code point.
#pragma once
#include <string>

namespace nf::boletos {

class TFMXUtils {
public:
  // Every escape made of a backslash, the letter u and four hexadecimal
  // digits becomes the one character whose code is the last two digits (the
  // first two are dropped: "\u00E7" gives "ç", "\u4E2D" gives "-"). Scans
  // again from the start until no escape is left, so an escape that a
  // replacement completes is replaced too.
  static std::string ReplaceHexToString(const std::string& H);
  // The characters of the hexadecimal pairs of H (codes 0 to 255), without
  // the first one, at most 100; decoding stops at the first pair that is not
  // hexadecimal.
  static std::string HexToString(const std::string& H);
  // Every character as its code in upper-case hexadecimal, at least two
  // digits.
  static std::string StringToHex(const std::string& S);
  // The text as US-ASCII: accented letters become their base letters, every
  // other character outside ASCII becomes "?".
  static std::string RemoveAcento(const std::string& AInputString);
  // The text without any double quote.
  static std::string ReplaceCommaText(const std::string& ALista);
};

}  // namespace nf::boletos
