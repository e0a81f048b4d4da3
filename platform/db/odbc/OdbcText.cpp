// Text work of the ODBC backend (see OdbcText.h).
#include "platform/db/odbc/OdbcText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/db/Names.h"

namespace db::odbc {

// ---- Connection strings ---------------------------------------------------

std::vector<Attribute> ParseConnectionString(const std::string& text) {
  // Pairs come out in the order written, duplicates included. The key is trimmed but the value is
  // kept as it stands, because blanks can be part of it.
  std::vector<Attribute> out;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    size_t eq = text.find('=', i);
    size_t semi = text.find(';', i);
    // A ';' ahead of the next '=' means this piece has no '=' of its own; without this test its
    // text would become part of the following key. Blank pieces are passed over, so
    // "DSN=A;;UID=B;" gives two attributes.
    if (eq == std::string::npos || (semi != std::string::npos && semi < eq)) {
      // A piece without '=' (an empty one between ";;" included) names nothing.
      if (!core::Trim(text.substr(i, semi == std::string::npos ? std::string::npos : semi - i)).empty())
        throw core::EDatabaseError("Invalid ODBC connection string: \"" +
                                   text.substr(i, semi == std::string::npos ? std::string::npos : semi - i) +
                                   "\" is not NAME=VALUE");
      if (semi == std::string::npos) break;
      i = semi + 1;
      continue;
    }
    Attribute a;
    a.key = core::Trim(text.substr(i, eq - i));
    size_t v = eq + 1;
    if (v < n && text[v] == '{') {
      // Inside braces ';' is ordinary text: "PWD={a;b};UID=x" gives PWD "a;b" and UID "x". The
      // first '}' ends the value, so a braced value cannot hold one.
      size_t close = text.find('}', v + 1);
      if (close == std::string::npos)
        throw core::EDatabaseError("Invalid ODBC connection string: the value of " + a.key + " has no closing brace");
      a.value = text.substr(v + 1, close - v - 1);
      // Whatever stands between the closing brace and the next ';' is dropped.
      i = close + 1;
      while (i < n && text[i] != ';') ++i;
      if (i < n) ++i;
    } else {
      // A further '=' belongs to the value, since only the first one splits the piece: "DBQ=a=b"
      // gives DBQ "a=b".
      size_t end = text.find(';', v);
      a.value = text.substr(v, end == std::string::npos ? std::string::npos : end - v);
      i = end == std::string::npos ? n : end + 1;
    }
    out.push_back(std::move(a));
  }
  return out;
}

// Writes what ParseConnectionString reads back to the same values, which is why values are braced
// or refused here.
std::string JoinConnectionString(const std::vector<Attribute>& attributes) {
  std::string out;
  for (const auto& a : attributes) {
    // The parser ends a braced value at its first '}', so such a value would come back cut short;
    // it is refused instead. The message names the key and leaves the value out.
    if (a.value.find('}') != std::string::npos)
      throw core::EDatabaseError("The value of " + a.key + " holds '}', which an ODBC connection string cannot carry");
    // A ';' would end a bare value early and a leading '{' would be taken for an opening brace.
    // Values with a blank at either end are braced too, so that the blank stays visibly part of
    // them.
    bool brace = a.value.find_first_of(";{") != std::string::npos ||
                 (!a.value.empty() && (a.value.front() == ' ' || a.value.back() == ' '));
    if (!out.empty()) out += ';';
    out += a.key + "=" + (brace ? "{" + a.value + "}" : a.value);
  }
  return out;
}

// With duplicate keys the first one wins. The result points into the caller's vector and is valid
// only until that vector changes or goes away; nullptr means the key is absent.
const Attribute* FindAttribute(const std::vector<Attribute>& attributes, const std::string& key) {
  for (const auto& a : attributes)
    if (SameName(a.key, key)) return &a;
  return nullptr;
}

// ---- Bind markers -----------------------------------------------------------

namespace {

// Digits may start a name, so ":1" is a marker as well. Bytes from 0x80 up are accepted so that
// names with UTF-8 letters are not cut in the middle.
bool IsNameStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}
bool IsNameChar(unsigned char c) { return IsNameStart(c) || c == '$' || c == '#'; }
bool IsWordChar(unsigned char c) { return IsNameChar(c); }

// Past a quoted piece starting at `i` (a quote character), or `i` itself
// when there is none there. Handles '...' with '' inside, "...", comments and
// Oracle's q'[...]' quoting.
size_t SkipQuoted(const std::string& s, size_t i, MarkerStyle style) {
  const size_t n = s.size();
  char c = s[i];
  // The backtick quotes only in the numbered style. A doubled quote stays inside the piece, so
  // 'it''s :x' is passed as one literal and its ":x" is no marker. An unclosed quote runs to the
  // end of the text.
  if (c == '\'' || c == '"' || (style == MarkerStyle::Numbered && c == '`')) {
    size_t j = i + 1;
    while (j < n) {
      if (s[j] == c) {
        if (j + 1 < n && s[j + 1] == c) {
          j += 2;
          continue;
        }
        return j + 1;
      }
      ++j;
    }
    return n;
  }
  if (c == '-' && i + 1 < n && s[i + 1] == '-') {
    size_t e = s.find('\n', i);
    return e == std::string::npos ? n : e + 1;
  }
  if (c == '/' && i + 1 < n && s[i + 1] == '*') {
    size_t e = s.find("*/", i + 2);
    return e == std::string::npos ? n : e + 2;
  }
  // The character before must not belong to a word, or the last letter of a name ending in q would
  // open a quotation.
  if (style == MarkerStyle::Named && (c == 'q' || c == 'Q') && i + 2 < n && s[i + 1] == '\'' &&
      (i == 0 || !IsWordChar(static_cast<unsigned char>(s[i - 1])))) {
    char open = s[i + 2];
    // Brackets close with their counterpart, other delimiters with themselves: q'[it's]' ends at
    // "]'" and q'!it's!' at "!'". The lone quote inside does not end the literal.
    char close = open == '[' ? ']' : open == '{' ? '}' : open == '(' ? ')' : open == '<' ? '>' : open;
    for (size_t j = i + 3; j + 1 < n; ++j)
      if (s[j] == close && s[j + 1] == '\'') return j + 2;
    return n;
  }
  return i;
}

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Markers are returned in text order, as byte offsets; the length counts the ':' or '?' and the
// name does not. "A = :ID" gives position 4, length 3, name "ID". The Prepare functions copy the
// text between markers and depend on that order.
std::vector<BindMarker> FindBindMarkers(const std::string& sql, MarkerStyle style) {
  std::vector<BindMarker> out;
  const size_t n = sql.size();
  size_t i = 0;
  while (i < n) {
    size_t past = SkipQuoted(sql, i, style);
    if (past != i) {
      i = past;
      continue;
    }
    char c = sql[i];
    if (style == MarkerStyle::Named && c == ':') {
      if (i + 1 < n && sql[i + 1] == ':') {  // "::" is no marker
        i += 2;
        continue;
      }
      size_t j = i + 1;
      // The test for a name start keeps PL/SQL's ":=" out: its ':' is followed by '=', so the scan
      // just moves on by one character.
      if (j < n && IsNameStart(static_cast<unsigned char>(sql[j]))) {
        while (j < n && IsNameChar(static_cast<unsigned char>(sql[j]))) ++j;
        out.push_back({i, j - i, sql.substr(i + 1, j - i - 1)});
        i = j;
        continue;
      }
    } else if (style == MarkerStyle::Numbered && c == '?') {
      // "?12" has the name "12"; a bare '?' has an empty name.
      size_t j = i + 1;
      while (j < n && std::isdigit(static_cast<unsigned char>(sql[j]))) ++j;
      out.push_back({i, j - i, sql.substr(i + 1, j - i - 1)});
      i = j;
      continue;
    }
    ++i;
  }
  return out;
}

bool IsAnonymousBlock(const std::string& sql) {
  size_t i = 0;
  while (i < sql.size()) {
    if (std::isspace(static_cast<unsigned char>(sql[i]))) {
      ++i;
      continue;
    }
    // Only a possible comment start goes to SkipQuoted, since a leading quoted piece must end the
    // search rather than be skipped. A lone '-' or '/' comes back unmoved and ends it too.
    size_t past = sql[i] == '-' || sql[i] == '/' ? SkipQuoted(sql, i, MarkerStyle::Named) : i;
    if (past == i) break;
    i = past;
  }
  size_t j = i;
  while (j < sql.size() && IsWordChar(static_cast<unsigned char>(sql[j]))) ++j;
  std::string word = Upper(sql.substr(i, j - i));
  return word == "BEGIN" || word == "DECLARE";
}

// Binds may be named with or without the leading ':'; `name` comes without it. The first match
// wins, and -1 means there is none.
int FindBind(const std::vector<Bind>& binds, const std::string& name) {
  for (size_t i = 0; i < binds.size(); ++i) {
    std::string_view bn = binds[i].name;
    if (!bn.empty() && bn.front() == ':') bn.remove_prefix(1);
    if (SameName(bn, name)) return static_cast<int>(i);
  }
  return -1;
}

// The declared field type decides before the value does, so a null value still gets the right
// class, and an ftFloat bind holding a whole number is Float. The value's own type counts only for
// ftUnknown.
ValueClass ClassOf(const Bind& bind) {
  switch (bind.type) {
    case TFieldType::ftSmallint: case TFieldType::ftInteger: case TFieldType::ftWord:
    case TFieldType::ftAutoInc: case TFieldType::ftLargeint: case TFieldType::ftBoolean:
      return ValueClass::Integer;
    case TFieldType::ftFloat: case TFieldType::ftCurrency: case TFieldType::ftBCD: case TFieldType::ftFMTBcd:
      return ValueClass::Float;
    case TFieldType::ftDate: case TFieldType::ftTime: case TFieldType::ftDateTime: case TFieldType::ftTimeStamp:
      return ValueClass::Date;
    case TFieldType::ftMemo: case TFieldType::ftOraClob: case TFieldType::ftFmtMemo: case TFieldType::ftWideMemo:
      return ValueClass::Clob;
    case TFieldType::ftBlob: case TFieldType::ftOraBlob: case TFieldType::ftGraphic:
    case TFieldType::ftTypedBinary: case TFieldType::ftBytes: case TFieldType::ftVarBytes:
      return ValueClass::Blob;
    case TFieldType::ftUnknown:
      break;
    default:
      return ValueClass::Text;
  }
  switch (bind.value.VarType()) {
    case core::varBoolean: case core::varSmallint: case core::varInteger: case core::varShortInt:
    case core::varByte: case core::varWord: case core::varLongWord: case core::varInt64:
      return ValueClass::Integer;
    case core::varDouble: case core::varSingle: case core::varCurrency:
      return ValueClass::Float;
    case core::varDate:
      return ValueClass::Date;
    case core::varBytes:
      return ValueClass::Blob;
    default:
      return ValueClass::Text;
  }
}

namespace {

// A function result is an OUT value; a direction not listed here is treated as IN.
SlotUse UseOf(TParamType direction) {
  switch (direction) {
    case TParamType::ptOutput: case TParamType::ptResult: return SlotUse::Out;
    case TParamType::ptInputOutput: return SlotUse::InOut;
    default: return SlotUse::In;
  }
}

// The type of the variable PrepareNamed declares for a bind. VARCHAR2 takes PL/SQL's largest
// length because the size of the result is not known beforehand.
const char* PlsqlType(ValueClass c) {
  switch (c) {
    case ValueClass::Integer: case ValueClass::Float: return "NUMBER";
    case ValueClass::Date: return "DATE";
    case ValueClass::Clob: return "CLOB";
    case ValueClass::Blob: return "BLOB";
    default: return "VARCHAR2(32767)";
  }
}

}  // namespace

// ODBC parameters are positional, so two mentions of one name become two unrelated '?'. That is
// harmless for input, but a block that sets :R and then reads it would not see its own value. Such
// binds become local variables of an enclosing block, copied out once at the end. The slots in the
// result match the '?' of the text one by one, in order.
OdbcStatement PrepareNamed(const std::string& sql, const std::vector<Bind>& binds) {
  std::vector<BindMarker> markers = FindBindMarkers(sql, MarkerStyle::Named);
  std::vector<int> index(markers.size());
  std::vector<int> uses(binds.size(), 0);
  for (size_t k = 0; k < markers.size(); ++k) {
    index[k] = FindBind(binds, markers[k].name);
    // Counts mentions, reads as well as writes. A marker without a bind keeps index -1.
    if (index[k] >= 0) ++uses[static_cast<size_t>(index[k])];
  }
  // The OUT and IN OUT binds a block writes more than once get a variable.
  std::vector<int> variable(binds.size(), 0);
  // Variable numbers start at 1, so that 0 can mean that the bind keeps its plain '?'.
  int variables = 0;
  if (IsAnonymousBlock(sql))
    for (size_t b = 0; b < binds.size(); ++b)
      if (uses[b] > 1 && UseOf(binds[b].direction) != SlotUse::In) variable[b] = ++variables;

  OdbcStatement out;
  std::string body;
  size_t at = 0;
  for (size_t k = 0; k < markers.size(); ++k) {
    body.append(sql, at, markers[k].pos - at);
    at = markers[k].pos + markers[k].len;
    int b = index[k];
    if (b >= 0 && variable[static_cast<size_t>(b)]) {
      // No slot is added here, because the variable's name takes the place of a '?'.
      body += "NF$OUT" + std::to_string(variable[static_cast<size_t>(b)]);
      continue;
    }
    body += '?';
    out.slots.push_back({b, b >= 0 ? UseOf(binds[static_cast<size_t>(b)].direction) : SlotUse::In});
  }
  body.append(sql, at, std::string::npos);
  if (variables == 0) {
    out.text = std::move(body);
    return out;
  }

  // With a numeric OUT bind R, "BEGIN :R := 1; :R := :R + 1; END;" becomes "DECLARE NF$OUT1
  // NUMBER; BEGIN BEGIN NF$OUT1 := 1; NF$OUT1 := NF$OUT1 + 1; END; ? := NF$OUT1; END;" with a
  // single OUT slot.
  std::string declare = "DECLARE";
  std::string before, after;
  std::vector<Slot> first, last;
  for (size_t b = 0; b < binds.size(); ++b) {
    if (!variable[b]) continue;
    std::string var = "NF$OUT" + std::to_string(variable[b]);
    declare += " " + var + " " + PlsqlType(ClassOf(binds[b])) + ";";
    // An IN OUT bind takes two parameters: one carries the caller's value in before the block
    // runs, the other brings the result back.
    if (UseOf(binds[b].direction) == SlotUse::InOut) {
      before += var + " := ?; ";
      first.push_back({static_cast<int>(b), SlotUse::In});
    }
    after += " ? := " + var + ";";
    last.push_back({static_cast<int>(b), SlotUse::Out});
  }
  std::string trimmed = core::TrimRight(body);
  // The caller's block is now a statement inside another one and needs its closing ';'.
  if (!trimmed.empty() && trimmed.back() != ';') trimmed += ';';
  out.text = declare + " BEGIN " + before + trimmed + after + " END;";
  // The slots must follow the '?' of the assembled text: starting values, then the block's own
  // markers, then the copies out. Changing the order of the text means changing it here as well.
  first.insert(first.end(), out.slots.begin(), out.slots.end());
  first.insert(first.end(), last.begin(), last.end());
  out.slots = std::move(first);
  return out;
}

OdbcStatement PrepareNumbered(const std::string& sql, const std::vector<std::string>& bindNames,
                              const std::vector<Bind>& binds) {
  // Numbers are positions in `bindNames`, counted from 1, and the name found there is looked up in
  // `binds`. "?2 ... ?1 ... ?2" becomes three '?' whose slots name the second, first and second
  // bind, so a repeated number sends its value again.
  OdbcStatement out;
  size_t at = 0;
  for (const BindMarker& m : FindBindMarkers(sql, MarkerStyle::Numbered)) {
    out.text.append(sql, at, m.pos - at);
    at = m.pos + m.len;
    out.text += '?';
    // The slot keeps -1 for a bare '?', a number outside the list or a name without a bind, so
    // text and slots still agree in count.
    int b = -1;
    if (!m.name.empty()) {
      size_t k = static_cast<size_t>(std::atoi(m.name.c_str()));
      if (k >= 1 && k <= bindNames.size()) b = FindBind(binds, bindNames[k - 1]);
    }
    out.slots.push_back({b, SlotUse::In});
  }
  out.text.append(sql, at, std::string::npos);
  return out;
}

// ---- Diagnostics ------------------------------------------------------------

int OraCodeIn(const std::string& text) {
  size_t p = text.find("ORA-");
  if (p == std::string::npos) return 0;
  // Reading stops at the first character that is no digit, and leading zeros vanish: "ORA-00942:
  // ..." gives 942. Of several codes the first counts.
  return std::atoi(text.c_str() + p + 4);
}

std::string OracleText(const std::string& diagnostic) {
  size_t p = diagnostic.find("ORA-");
  // Cuts the driver's bracketed prefixes in front of the code; a diagnostic without "ORA-" is kept
  // from its start.
  std::string out = p == std::string::npos ? diagnostic : diagnostic.substr(p);
  while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back()))) out.pop_back();
  return out;
}

// ---- Numbers ----------------------------------------------------------------

bool IsDecimalText(const std::string& text, std::string& normalized) {
  // `normalized` is emptied before `text` is read, so the two must not be the same string. It
  // keeps the sign and is empty again whenever the result is false.
  normalized.clear();
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) normalized += text[i++];
  bool digits = false, separator = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits = true;
      normalized += c;
    } else if ((c == '.' || c == ',') && !separator) {
      separator = true;
      normalized += '.';
    } else {
      normalized.clear();
      return false;
    }
  }
  if (!digits) normalized.clear();
  return digits;
}

core::Variant NumberFromText(const std::string& raw, TFieldType fieldType) {
  std::string text = core::Trim(raw);
  std::string plain;
  bool integerField = fieldType == TFieldType::ftSmallint || fieldType == TFieldType::ftInteger ||
                      fieldType == TFieldType::ftWord || fieldType == TFieldType::ftAutoInc ||
                      fieldType == TFieldType::ftLargeint;
  // Whole numbers avoid the detour through a double, which would lose digits beyond 2^53.
  if (IsDecimalText(text, plain) && plain.find('.') == std::string::npos) {
    int64_t v = 0;
    // std::from_chars does not accept a leading '+'.
    const char* b = plain.c_str() + (plain[0] == '+' ? 1 : 0);
    auto [end, ec] = std::from_chars(b, plain.c_str() + plain.size(), v);
    if (ec != std::errc() || end != plain.c_str() + plain.size()) {
      // Too large for 64 bits: the exact digits, without a '+' or leading zeros.
      bool negative = plain[0] == '-';
      // A number that overflowed has a nonzero digit, so the search always finds one.
      // "+09223372036854775808", one above the 64-bit maximum, gives "9223372036854775808".
      size_t d = plain.find_first_of("123456789");
      return core::Variant((negative ? "-" : "") + plain.substr(d));
    }
    if (integerField && v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
      return core::Variant(static_cast<int>(v));
    constexpr int64_t kExact = int64_t{1} << 53;  // every whole double up to here is exact
    // Beyond that range the value stays a 64-bit integer even for a non-integer field:
    // 9007199254740993 as a double would turn into 9007199254740992.
    if (!integerField && v >= -kExact && v <= kExact) return core::Variant(static_cast<double>(v));
    return core::Variant(v);
  }
  // A fraction or an exponent: a double.
  std::string number = plain.empty() ? text : plain;
  if (plain.empty())
    for (auto& c : number)
      if (c == ',') c = '.';
  double d = 0;
  const char* b = number.c_str() + (!number.empty() && number[0] == '+' ? 1 : 0);
  auto [end, ec] = std::from_chars(b, number.c_str() + number.size(), d);
  // Text that is no number, or lies outside a double's range, is returned unchanged and untrimmed
  // rather than raising an error.
  if (ec != std::errc() || end != number.c_str() + number.size() || number.empty()) return core::Variant(raw);
  return core::Variant(d);
}

}  // namespace db::odbc
