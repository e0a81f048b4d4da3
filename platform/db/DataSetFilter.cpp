// This file holds TDataSet's filter expressions (the Filter property; the
// grammar is in DataSet.h): the lexer, the compiling of the text into a tree
// of FilterNode when the dataset opens or the filter changes, and the test of
// one record against that tree. The view the test serves (Accepts,
// Refilter, OnFilterRecord): DataSet.cpp.
#include "platform/db/DataSet.h"

#include <cctype>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"

namespace db {

// Turns the filter text into a tree and tests records against it. CompileFilter pulls tokens one
// at a time from a FilterLexer into recursive parsing functions, one for each precedence level,
// which build the nodes. Field names become field indexes at that point, so EvalFilter reads cells
// by index and looks up no names. Evaluation recurses over the finished tree and stops an AND or
// OR chain at the first term that settles it. The tree is stored in filterTree_ only after the
// whole text has parsed.
struct TDataSet::FilterNode {
  enum Kind { And, Or, Not, Compare, IsNull } kind = Compare;
  std::string op;                      // "=", "<>", "<", ">", "<=", ">="
  // And, Or: every term of the chain, so that a long chain stays one level
  // deep; Not: its operand in `left`.
  std::vector<std::shared_ptr<FilterNode>> terms;
  std::shared_ptr<FilterNode> left;
  // Compare / IsNull operands: a field index (>= 0) or a literal.
  int leftField = -1, rightField = -1;
  core::Variant leftValue, rightValue;
  bool negate = false;  // IS NOT NULL
};

namespace {

struct FilterToken {
  enum Kind { End, Name, Text, Number, Op, LParen, RParen } kind = End;
  std::string text;
};

class FilterLexer {
public:
  explicit FilterLexer(const std::string& s) : s_(s) {}
  FilterToken Next() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    // A fresh token has kind End, so running out of text needs no further step, and calling Next
    // again at the end gives End again.
    FilterToken t;
    if (pos_ >= s_.size()) return t;
    char c = s_[pos_];
    if (c == '(') { ++pos_; t.kind = FilterToken::LParen; return t; }
    if (c == ')') { ++pos_; t.kind = FilterToken::RParen; return t; }
    if (c == '\'' || c == '"') {
      char q = c;
      ++pos_;
      t.kind = FilterToken::Text;
      while (true) {
        if (pos_ >= s_.size()) throw core::EDatabaseError("Invalid filter expression: " + s_);
        if (s_[pos_] == q) {
          // A doubled quote stands for one quote character inside the text: 'it''s' gives it's.
          // The other kind of quote needs no doubling.
          if (pos_ + 1 < s_.size() && s_[pos_ + 1] == q) { t.text += q; pos_ += 2; continue; }
          ++pos_;
          break;
        }
        t.text += s_[pos_++];
      }
      return t;
    }
    if (c == '[') {
      // Everything up to the next ] is taken as the name, so a bracketed name may hold spaces or
      // operators but not a ] itself.
      size_t end = s_.find(']', pos_);
      if (end == std::string::npos) throw core::EDatabaseError("Invalid filter expression: " + s_);
      t.kind = FilterToken::Name;
      t.text = s_.substr(pos_ + 1, end - pos_ - 1);
      pos_ = end + 1;
      return t;
    }
    if (c == '<' || c == '>' || c == '=' || c == '!') {
      t.kind = FilterToken::Op;
      t.text = c;
      ++pos_;
      // Takes a second character only where it extends the operator: < may become <= or <>, while
      // > can only become >=.
      if (pos_ < s_.size() && (s_[pos_] == '=' || (c == '<' && s_[pos_] == '>'))) t.text += s_[pos_++];
      if (t.text == "!=") t.text = "<>";
      if (t.text == "!") throw core::EDatabaseError("Invalid filter expression: " + s_);
      return t;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.') {
      t.kind = FilterToken::Number;
      // A minus counts only as the first character, so 5-3 is read as the two numbers 5 and -3.
      // Several dots are let through here; the conversion in CompileFilter decides whether the
      // text is a number.
      while (pos_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.' ||
                                  (s_[pos_] == '-' && t.text.empty())))
        t.text += s_[pos_++];
      return t;
    }
    // Bytes from 0x80 up are accepted so that names with multi-byte letters stay whole. The casts
    // matter because the character tests are undefined for negative char values.
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80) {
      t.kind = FilterToken::Name;
      while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_' ||
                                  s_[pos_] == '$' || s_[pos_] == '#' || s_[pos_] == '.' ||
                                  static_cast<unsigned char>(s_[pos_]) >= 0x80))
        t.text += s_[pos_++];
      return t;
    }
    throw core::EDatabaseError("Invalid filter expression: " + s_);
  }

private:
  // Only a reference is kept, so the string must outlive the lexer and stay unchanged while tokens
  // are read.
  const std::string& s_;
  size_t pos_ = 0;
};

}  // namespace

void TDataSet::CompileFilter() {
  // The old tree goes first, so a blank filter or a closed dataset leaves none, and Accepts then
  // skips the expression test.
  filterTree_.reset();
  if (filter_.empty() || !Active() || core::Trim(filter_).empty()) return;
  FilterLexer lex(filter_);
  FilterToken tok = lex.Next();
  auto advance = [&] { tok = lex.Next(); };
  auto fail = [&]() -> void { Error("Invalid filter expression: " + filter_); };
  auto isWord = [&](const char* w) { return tok.kind == FilterToken::Name && core::SameText(tok.text, w); };

  // Declared before they are assigned because they call each other: parseFactor calls parseOr for
  // parentheses, and parseOr reaches parseFactor through parseAnd.
  std::function<std::shared_ptr<FilterNode>()> parseOr, parseAnd, parseFactor;
  // Parentheses and NOT recurse: past kMaxFilterNesting the filter is refused
  // before the stack runs out.
  int depth = 0;
  // Gives the level back when the scope that holds it ends, so only nesting adds up: (A = 1) AND
  // (B = 2) never goes deeper than 1.
  struct Level {
    int& d;
    ~Level() { --d; }
  };
  auto deeper = [&]() -> Level {
    if (++depth > kMaxFilterNesting) {
      --depth;
      Error("Invalid filter expression: nested deeper than " + std::to_string(kMaxFilterNesting) + " levels");
    }
    return Level{depth};
  };
  // Fills either field or value from the current token and then moves past it. For a literal,
  // field keeps its -1, which is how EvalFilter tells the two apart. NULL is tested before the
  // name lookup, or it would be searched for as a field.
  auto operand = [&](int& field, core::Variant& value) {
    if (tok.kind == FilterToken::Text) value = core::Variant(tok.text);
    else if (tok.kind == FilterToken::Number) {
      double d = 0;
      if (!core::TryStrToFloat(tok.text, d, core::DotFormatSettings())) fail();
      value = core::Variant(d);
    } else if (isWord("NULL")) value = core::Variant::Null();
    else if (tok.kind == FilterToken::Name) field = FieldByName(tok.text).Index();
    else fail();
    advance();
  };
  // NOT takes a single factor, so it binds tighter than AND: NOT A = 1 AND B = 2 means (NOT A = 1)
  // AND B = 2.
  parseFactor = [&]() -> std::shared_ptr<FilterNode> {
    auto n = std::make_shared<FilterNode>();
    if (isWord("NOT")) {
      Level level = deeper();
      advance();
      n->kind = FilterNode::Not;
      n->left = parseFactor();
      return n;
    }
    if (tok.kind == FilterToken::LParen) {
      Level level = deeper();
      advance();
      auto inner = parseOr();
      if (tok.kind != FilterToken::RParen) fail();
      advance();
      // Parentheses leave no node of their own; the shape of the tree already holds the grouping.
      return inner;
    }
    operand(n->leftField, n->leftValue);
    if (isWord("IS")) {
      advance();
      n->kind = FilterNode::IsNull;
      if (isWord("NOT")) { n->negate = true; advance(); }
      if (!isWord("NULL")) fail();
      advance();
      return n;
    }
    if (tok.kind != FilterToken::Op) fail();
    n->kind = FilterNode::Compare;
    n->op = tok.text;
    advance();
    operand(n->rightField, n->rightValue);
    return n;
  };
  parseAnd = [&]() {
    auto first = parseFactor();
    // A lone factor is returned as it is, without an And node around it. A = 1 AND B = 2 AND C = 3
    // gives one node with three terms.
    if (!isWord("AND")) return first;
    auto n = std::make_shared<FilterNode>();
    n->kind = FilterNode::And;
    n->terms.push_back(first);
    while (isWord("AND")) {
      advance();
      n->terms.push_back(parseFactor());
    }
    return n;
  };
  // Each term is a whole AND chain, which gives AND the higher precedence: A = 1 OR B = 2 AND C =
  // 3 becomes an Or of A = 1 and an And of the other two.
  parseOr = [&]() {
    auto first = parseAnd();
    if (!isWord("OR")) return first;
    auto n = std::make_shared<FilterNode>();
    n->kind = FilterNode::Or;
    n->terms.push_back(first);
    while (isWord("OR")) {
      advance();
      n->terms.push_back(parseAnd());
    }
    return n;
  };
  auto tree = parseOr();
  // parseOr stops at the first token it cannot use, so text left over, as in A = 1 B, must be
  // refused here.
  if (tok.kind != FilterToken::End) fail();
  filterTree_ = tree;
}

bool TDataSet::EvalFilter(const FilterNode& n, const Record& r) const {
  switch (n.kind) {
    case FilterNode::And:
      for (const auto& t : n.terms)
        if (!EvalFilter(*t, r)) return false;
      return true;
    case FilterNode::Or:
      for (const auto& t : n.terms)
        if (EvalFilter(*t, r)) return true;
      return false;
    case FilterNode::Not: return !EvalFilter(*n.left, r);
    case FilterNode::IsNull: {
      const core::Variant& v = n.leftField >= 0 ? r.values[static_cast<size_t>(n.leftField)] : n.leftValue;
      // With negate set the test flips: an empty cell gives true for IS NULL and false for IS NOT
      // NULL.
      return v.IsNullOrEmpty() != n.negate;
    }
    case FilterNode::Compare: break;
  }
  // Copies, because a literal may be replaced below by its coerced form.
  core::Variant a = n.leftField >= 0 ? r.values[static_cast<size_t>(n.leftField)] : n.leftValue;
  core::Variant b = n.rightField >= 0 ? r.values[static_cast<size_t>(n.rightField)] : n.rightValue;
  // "X = NULL" and "X <> NULL" test for null, as the original's filters do.
  bool leftNull = n.leftField < 0 && n.leftValue.IsNull();
  bool rightNull = n.rightField < 0 && n.rightValue.IsNull();
  if (leftNull || rightNull) {
    bool isNull = leftNull ? b.IsNullOrEmpty() : a.IsNullOrEmpty();
    if (n.op == "=") return isNull;
    if (n.op == "<>") return !isNull;
    return false;
  }
  // A missing value fails every comparison, <> included. NOT (X = 5) therefore accepts a record
  // whose X is null, while X <> 5 does not.
  if (a.IsNullOrEmpty() || b.IsNullOrEmpty()) return false;
  // A literal is read in the type of the field it meets.
  if (n.leftField >= 0 && n.rightField < 0) b = fields_[n.leftField].Coerce(b);
  else if (n.rightField >= 0 && n.leftField < 0) a = fields_[n.rightField].Coerce(a);
  const bool ci = (filterOptions_ & foCaseInsensitive) != 0;
  int cmp;
  if (a.IsText() && b.IsText()) {
    std::string sa = ci ? core::UpperCase(a.AsString()) : a.AsString();
    std::string sb = ci ? core::UpperCase(b.AsString()) : b.AsString();
    // A trailing star is a wildcard only in a literal on the right of = or <>. With 'Ab*' the
    // first two characters are compared, so Abacus matches and A does not.
    bool partial = !(filterOptions_ & foNoPartialCompare) && n.rightField < 0 && !sb.empty() &&
                   sb.back() == '*' && (n.op == "=" || n.op == "<>");
    if (partial) {
      bool match = sa.compare(0, sb.size() - 1, sb, 0, sb.size() - 1) == 0;
      return n.op == "=" ? match : !match;
    }
    cmp = sa.compare(sb);
    cmp = cmp < 0 ? -1 : (cmp > 0 ? 1 : 0);
  } else {
    cmp = core::Variant::Compare(a, b, ci);
  }
  if (n.op == "=") return cmp == 0;
  if (n.op == "<>") return cmp != 0;
  if (n.op == "<") return cmp < 0;
  if (n.op == ">") return cmp > 0;
  if (n.op == "<=") return cmp <= 0;
  if (n.op == ">=") return cmp >= 0;
  return false;
}

}  // namespace db
