// Tokenizer of the Oracle dialect.
#include "platform/db/oracle/Lexer.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/db/Backend.h"

namespace db::oracle {

namespace {

// Cuts statement text into tokens in one pass from left to right. Tokenize tries blanks and
// comments first, then literals, quoted names, numbers, names and binds, and takes what is left as
// an operator, so the order of its branches decides what a character means. Each branch moves the
// shared index past its token and then has `push` record it with the blank flag gathered since the
// token before. Bytes from 0x80 up count as letters, which keeps UTF-8 names in one piece.
bool IsIdentStart(unsigned char c) { return std::isalpha(c) || c >= 0x80 || c == '_'; }
// Digits, $ and # may follow but not start a name. A bind accepts them at once, so :1 is a bind.
bool IsIdentChar(unsigned char c) {
  return std::isalnum(c) || c >= 0x80 || c == '_' || c == '$' || c == '#';
}

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::vector<Token> Tokenize(const std::string& sql) {
  std::vector<Token> out;
  size_t i = 0, n = sql.size();
  bool space = false;
  // Call it after `i` has moved past the token, because `raw` is cut from `start` to `i`. It also
  // uses up the blank flag.
  auto push = [&](Tok k, std::string text, size_t start) {
    Token t;
    t.kind = k;
    t.text = std::move(text);
    t.raw = sql.substr(start, i - start);
    t.pos = start;
    t.spaceBefore = space;
    space = false;
    out.push_back(std::move(t));
  };
  while (i < n) {
    unsigned char c = sql[i];
    if (std::isspace(c)) { ++i; space = true; continue; }
    if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n') ++i;
      space = true;
      continue;
    }
    if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      // The search starts behind the opening mark, so its own star cannot also close the comment.
      size_t end = sql.find("*/", i + 2);
      if (end == std::string::npos) throw EOracleError(1756, "ORA-01756: quoted string not properly terminated");
      i = end + 2;
      space = true;
      continue;
    }
    size_t start = i;
    if (c == '\'') {
      std::string v;
      ++i;
      for (;;) {
        if (i >= n) throw EOracleError(1756, "ORA-01756: quoted string not properly terminated");
        if (sql[i] == '\'') {
          // A doubled quote stands for one: 'it''s' gives the text it's, while `raw` keeps both
          // quotes.
          if (i + 1 < n && sql[i + 1] == '\'') { v += '\''; i += 2; continue; }
          ++i;
          break;
        }
        v += sql[i++];
      }
      push(Tok::String, std::move(v), start);
      continue;
    }
    if (c == '"') {
      size_t end = sql.find('"', i + 1);
      if (end == std::string::npos) throw EOracleError(1740, "ORA-01740: missing double quote in identifier");
      i = end + 1;
      push(Tok::QuotedIdent, sql.substr(start + 1, end - start - 1), start);
      continue;
    }
    if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
      while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
      // In 1..10 the first dot belongs to the range operator, so the number ends at 1.
      if (i < n && sql[i] == '.' && !(i + 1 < n && sql[i + 1] == '.')) {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
      }
      if (i < n && (sql[i] == 'e' || sql[i] == 'E')) {
        // Looks ahead without moving `i`: 1e5 is one number, but 1em stays the number 1 followed
        // by the name EM.
        size_t j = i + 1;
        if (j < n && (sql[j] == '+' || sql[j] == '-')) ++j;
        if (j < n && std::isdigit(static_cast<unsigned char>(sql[j]))) {
          i = j;
          while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
        }
      }
      std::string number = sql.substr(start, i - start);
      // NUMBER holds magnitudes below 1E126: a literal past that is an
      // overflow, never an infinity.
      if (std::fabs(std::strtod(number.c_str(), nullptr)) >= kNumberLimit)
        throw EOracleError(1426, "ORA-01426: numeric overflow");
      push(Tok::Number, std::move(number), start);
      continue;
    }
    if (IsIdentStart(c)) {
      while (i < n && IsIdentChar(static_cast<unsigned char>(sql[i]))) ++i;
      push(Tok::Ident, Upper(sql.substr(start, i - start)), start);
      continue;
    }
    if (c == ':' && i + 1 < n &&
        (IsIdentChar(static_cast<unsigned char>(sql[i + 1])) || sql[i + 1] == '"')) {
      ++i;
      std::string name;
      if (sql[i] == '"') {
        size_t end = sql.find('"', i + 1);
        if (end == std::string::npos) throw EOracleError(1740, "ORA-01740: missing double quote in identifier");
        name = sql.substr(i + 1, end - i - 1);
        i = end + 1;
      } else {
        while (i < n && IsIdentChar(static_cast<unsigned char>(sql[i]))) ++i;
        name = sql.substr(start + 1, i - start - 1);
      }
      push(Tok::Bind, std::move(name), start);
      continue;
    }
    // No entry is the start of another, so their order does not matter.
    static const char* kOps[] = {"(+)", "||", "<>", "!=", "^=", "<=", ">=", ":=", "=>", "..", "**"};
    bool matched = false;
    for (const char* op : kOps) {
      size_t len = std::char_traits<char>::length(op);
      if (sql.compare(i, len, op) == 0) {
        // "(+)" only as written with no blanks, as the outer-join mark.
        i += len;
        push(Tok::Op, op, start);
        matched = true;
        break;
      }
    }
    if (matched) continue;
    ++i;
    // Any other character becomes an operator of its own; none is refused here.
    push(Tok::Op, std::string(1, static_cast<char>(c)), start);
  }
  Token end;
  end.kind = Tok::End;
  end.pos = n;
  end.spaceBefore = space;
  out.push_back(end);
  return out;
}

}  // namespace db::oracle
