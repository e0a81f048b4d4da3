// Text routines over UTF-8 strings. The original's strings were UTF-16, and
// fixed-column printing counts characters: every length, position and width
// here counts Unicode code points, never bytes. Positions start at 1, as the
// original's Copy, Pos and Delete. Bytes that are not valid UTF-8 count as
// one Latin-1 character each, so no routine here fails on old text.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <string>
#include <string_view>
#include <vector>

namespace core {

size_t Length(std::string_view s);                         // code points
std::string Copy(std::string_view s, long index, long count);  // 1-based, clipped
long Pos(std::string_view sub, std::string_view s, long offset = 1);  // 0 when absent
std::string Delete(std::string_view s, long index, long count);
std::string Insert(std::string_view what, std::string_view s, long index);
std::string StringOfChar(std::string_view ch, long count);  // ch is one character
std::u32string ToU32(std::string_view s);
std::string FromU32(std::u32string_view s);

// Upper/lower case for ASCII and Latin-1 letters (accented Portuguese letters).
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
// Trim removes spaces and control characters at both ends, as the original.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
std::string StringReplace(std::string_view s, std::string_view oldPattern,
                          std::string_view newPattern, bool all = true, bool ignoreCase = false);
std::string QuotedStr(std::string_view s);  // 'it''s'
bool StartsText(std::string_view prefix, std::string_view s);  // case-insensitive
bool ContainsText(std::string_view s, std::string_view sub);   // case-insensitive
std::vector<std::string> SplitString(std::string_view s, std::string_view delimiters);
// Latin-1 bytes (one per character, code points above 255 become '?') and back.
std::string ToLatin1(std::string_view utf8);
std::string FromLatin1(std::string_view latin1);

}  // namespace core
#pragma GCC visibility pop
