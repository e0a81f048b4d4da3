// UTF-8 text routines counting code points. Invalid UTF-8 bytes are taken as
// Latin-1 characters, so text from old files never makes a routine fail.
#include "platform/core/Text.h"

#include <algorithm>

namespace core {

namespace {

// Decodes one code point at s[i], advancing i. A malformed sequence yields
// its first byte as a Latin-1 character.
char32_t Next(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  // The high bits of the lead byte give the length: 110xxxxx means 2, 1110xxxx 3, 11110xxx 4, and
  // a stray continuation byte or 0xF8 and above gives 0. A sequence cut off by the end of s is
  // turned away with those, so s[i + k] below stays inside the view.
  int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (len <= 1 || i + len > s.size()) {
    ++i;
    return c;
  }
  // Keeps the payload bits of the lead byte: 0x1F for length 2, 0x0F for 3, 0x07 for 4. For the
  // bytes C3 A7, 0xC3 & 0x1F is 3, and (3 << 6) | 0x27 gives 0xE7, ç.
  char32_t cp = c & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) {
      // Only the lead byte is consumed, so the next call starts at the byte that broke the
      // sequence and a valid character there is still read whole.
      ++i;
      return c;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += len;
  return cp;
}

void Append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Byte offset of code point number `index` (0-based); s.size() past the end.
size_t ByteOffset(std::string_view s, size_t index) {
  size_t i = 0;
  // Next stops at s.size() at the latest, so a large index is clipped to the end. The index is
  // unsigned: callers must rule out negative values before casting.
  while (index > 0 && i < s.size()) {
    Next(s, i);
    --index;
  }
  return i;
}

char32_t Upper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  // Latin-1 lower letters à..þ except ÷; ÿ has its upper case outside Latin-1.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  return c;
}

char32_t Lower(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  // 0xD7 is the multiplication sign, the counterpart of ÷ in Upper, and the range stops before
  // 0xDF, ß, which has no partner 32 places away.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c == 0x178) return 0xFF;
  return c;
}

template <class F>
std::string MapChars(std::string_view s, F f) {
  // One code point in gives one out, so the result has as many code points as s. The byte count
  // can grow: a lone byte 0xE7 is read as ç and written back as two bytes.
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) Append(out, f(Next(s, i)));
  return out;
}

// Testing single bytes is enough, since the bytes of a multi-byte character are all 0x80 or above
// and trimming cannot cut into one.
bool IsTrimmed(unsigned char c) { return c <= ' '; }

}  // namespace

std::u32string ToU32(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) out += Next(s, i);
  return out;
}

std::string FromU32(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) Append(out, c);
  return out;
}

size_t Length(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++n) Next(s, i);
  return n;
}

std::string Copy(std::string_view s, long index, long count) {
  if (index < 1) index = 1;
  if (count <= 0) return "";
  // An index past the end leaves rest empty. Copy("ação", 2, 2) has from = 1 and to = 4, the
  // two-byte ç and ã, and returns "çã".
  size_t from = ByteOffset(s, static_cast<size_t>(index - 1));
  std::string_view rest = s.substr(from);
  size_t to = ByteOffset(rest, static_cast<size_t>(count));
  return std::string(rest.substr(0, to));
}

long Pos(std::string_view sub, std::string_view s, long offset) {
  if (sub.empty() || offset < 1) return 0;
  size_t start = ByteOffset(s, static_cast<size_t>(offset - 1));
  if (start >= s.size()) return 0;
  size_t found = s.find(sub, start);
  if (found == std::string_view::npos) return 0;
  // The search runs on bytes, so the hit is turned into a position by counting the code points
  // before it. In "ação" the "o" is at byte 5, "açã" counts 3, and the result is 4.
  return static_cast<long>(Length(s.substr(0, found))) + 1;
}

std::string Delete(std::string_view s, long index, long count) {
  if (index < 1 || count <= 0) return std::string(s);
  size_t from = ByteOffset(s, static_cast<size_t>(index - 1));
  if (from >= s.size()) return std::string(s);
  // ByteOffset works on the tail here, hence the added from. A count beyond the end is clipped and
  // deletes the rest of the text.
  size_t to = from + ByteOffset(s.substr(from), static_cast<size_t>(count));
  std::string out(s.substr(0, from));
  out += s.substr(to);
  return out;
}

std::string Insert(std::string_view what, std::string_view s, long index) {
  if (index < 1) index = 1;
  // Past the end this is s.size(), so the new text is appended.
  size_t at = ByteOffset(s, static_cast<size_t>(index - 1));
  std::string out(s.substr(0, at));
  out += what;
  out += s.substr(at);
  return out;
}

std::string StringOfChar(std::string_view ch, long count) {
  std::string out;
  if (count <= 0 || ch.empty()) return out;
  size_t i = 0;
  // Measures the first character; anything after it in ch is ignored.
  Next(ch, i);
  std::string_view one = ch.substr(0, i);
  out.reserve(one.size() * static_cast<size_t>(count));
  for (long k = 0; k < count; ++k) out += one;
  return out;
}

std::string UpperCase(std::string_view s) { return MapChars(s, Upper); }
std::string LowerCase(std::string_view s) { return MapChars(s, Lower); }

bool SameText(std::string_view a, std::string_view b) {
  // Both sides are decoded while folding, so a lone Latin-1 byte 0xE7 equals a UTF-8 "ç". Letters
  // outside the Upper table must match exactly.
  return UpperCase(a) == UpperCase(b);
}

// The string returned by TrimRight lives until the whole expression ends, so the view TrimLeft
// takes of it stays valid.
std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

std::string TrimLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsTrimmed(static_cast<unsigned char>(s[i]))) ++i;
  return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && IsTrimmed(static_cast<unsigned char>(s[n - 1]))) --n;
  return std::string(s.substr(0, n));
}

std::string StringReplace(std::string_view s, std::string_view oldPattern,
                          std::string_view newPattern, bool all, bool ignoreCase) {
  // An empty pattern would be found at every position without moving i, and the search loop would
  // not end.
  if (oldPattern.empty()) return std::string(s);
  // Case folding keeps byte lengths for ASCII and Latin-1 letters (both sides
  // are two-byte sequences), so positions found in the folded text hold.
  std::string hay = ignoreCase ? UpperCase(s) : std::string(s);
  std::string pat = ignoreCase ? UpperCase(oldPattern) : std::string(oldPattern);
  // Sizes also differ when invalid bytes are present, as folding writes a lone 0xE7 as the two
  // bytes of Ç. Offsets in hay then no longer fit s.
  if (ignoreCase && (hay.size() != s.size() || pat.size() != oldPattern.size())) {
    // ÿ folds to a three-byte letter: fall back to a code-point walk.
    std::u32string h = ToU32(s), p = ToU32(oldPattern);
    // Folding maps code points one to one, so h and hu share their indexes, and p and pu have the
    // same length.
    std::u32string hu = ToU32(hay), pu = ToU32(pat);
    std::string out;
    size_t i = 0;
    bool done = false;
    while (i < h.size()) {
      if (!done && i + pu.size() <= hu.size() && hu.compare(i, pu.size(), pu) == 0) {
        out += newPattern;
        i += p.size();
        if (!all) done = true;
      } else {
        out += FromU32(h.substr(i, 1));
        ++i;
      }
    }
    return out;
  }
  std::string out;
  size_t i = 0;
  while (true) {
    size_t f = hay.find(pat, i);
    if (f == std::string::npos) break;
    // Matches are found in hay but the text is copied from s, which keeps its case: replacing "x"
    // by "-" in "aXbx" without case gives "a-b-". The inserted text is not searched again.
    out += s.substr(i, f - i);
    out += newPattern;
    i = f + pat.size();
    if (!all) break;
  }
  out += s.substr(i);
  return out;
}

std::string QuotedStr(std::string_view s) {
  std::string out = "'";
  for (char c : s) {
    out += c;
    if (c == '\'') out += '\'';
  }
  out += '\'';
  return out;
}

bool StartsText(std::string_view prefix, std::string_view s) {
  std::string p = UpperCase(prefix), t = UpperCase(s);
  // A text shorter than the prefix compares unequal, and an empty prefix matches any text.
  return t.compare(0, p.size(), p) == 0;
}

bool ContainsText(std::string_view s, std::string_view sub) {
  return UpperCase(s).find(UpperCase(sub)) != std::string::npos;
}

std::vector<std::string> SplitString(std::string_view s, std::string_view delimiters) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    // Each byte of delimiters splits on its own, so delimiters must be ASCII.
    if (delimiters.find(c) != std::string_view::npos) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The last piece is added even when empty: "a;b;" split at ";" gives "a", "b" and "", and an
  // empty s gives one empty string.
  out.push_back(cur);
  return out;
}

std::string ToLatin1(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = Next(utf8, i);
    out += c <= 0xFF ? static_cast<char>(c) : '?';
  }
  return out;
}

std::string FromLatin1(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  // The unsigned loop variable matters: a signed char would turn 0xE7 into a huge code point.
  for (unsigned char c : latin1) Append(out, c);
  return out;
}

}  // namespace core
