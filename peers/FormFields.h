// What the manager peers read out of a form body or query: their own
// decoding, not the client's, so that a fault in how the module encodes
// still shows in the tests.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace peers {

std::string LowerAscii(std::string s);
// "%XX" and "+" decoded; a malformed "%" sequence stays as it stands.
std::string FormDecode(const std::string& s);
// "a=1&b=2" as decoded name/value pairs; a field without "=" has the value "".
std::vector<std::pair<std::string, std::string>> FormFields(const std::string& text);

}  // namespace peers
