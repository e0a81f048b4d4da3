// The tokenizer of the Oracle dialect: turns statement text into tokens
// (identifiers, quoted identifiers, numbers, string literals, binds and
// operators), dropping comments and white space. Unquoted identifiers are
// reported in upper case, as Oracle folds them.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <string>
#include <vector>

namespace db::oracle {

enum class Tok { Ident, QuotedIdent, Number, String, Bind, Op, End };

struct Token {
  Tok kind = Tok::End;
  std::string text;  // Ident: upper case; QuotedIdent/String: contents unescaped;
                     // Bind: the name without ':'; Op: the operator
  std::string raw;   // the characters as written
  size_t pos = 0;    // byte offset in the statement
  bool spaceBefore = false;

  bool Is(const char* op) const { return kind == Tok::Op && text == op; }
  bool IsWord(const char* word) const { return kind == Tok::Ident && text == word; }
};

// The smallest magnitude NUMBER can not hold.
inline constexpr double kNumberLimit = 1e126;

// Raises EOracleError for an unterminated literal, quoted name or comment,
// and ORA-01426 for a number literal of kNumberLimit or more. The last token
// is always Tok::End.
std::vector<Token> Tokenize(const std::string& sql);

}  // namespace db::oracle
#pragma GCC visibility pop
