// TStringList: lines with objects, the original's delimited-text rules and
// sorted insertion.
#include "platform/core/StringList.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <numeric>
#include <sstream>

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"

namespace core {

namespace {

// Keeps lines and their object pointers in two parallel vectors, with sorted insertion, lookup,
// name=value access, delimited text and file transfer built on them. Any insertion, removal or
// reordering must treat both vectors alike, or objects end up beside the wrong lines. Text that is
// loaded or parsed is split into lines that go through Add to AddObject, where sorted position and
// the duplicates mode are applied. Sort and the binary search share CompareStrings, which the
// search relies on to find its place.
[[noreturn]] void IndexError(int i) {
  throw EListError("List index out of bounds (" + std::to_string(i) + ")");
}

// Accented letters sort beside their base letter, as the locale-aware
// comparison of the original does; the exact text breaks ties.
std::u32string FoldKey(const std::string& s) {
  // Indexed by code point minus 0xC0 and replaced one for one: É (0xC9) takes entry 9, which is
  // 'E'.
  static const char* const kBase =
      "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTs"   // À..ß
      "aaaaaaaceeeeiiiidnooooo/ouuuuyty";  // à..ÿ
  std::u32string k = ToU32(s);
  for (char32_t& c : k)
    if (c >= 0xC0 && c <= 0xFF) c = static_cast<unsigned char>(kBase[c - 0xC0]);
  return k;
}

int Sign(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

}  // namespace

int TStringList::CompareStrings(const std::string& a, const std::string& b) const {
  if (CaseSensitive) {
    int c = Sign(FoldKey(a).compare(FoldKey(b)));
    return c != 0 ? c : Sign(a.compare(b));
  }
  // Both sides are upper-cased first, so "casa" and "Casa" compare equal. "é" and "e" share a
  // folded key but differ in the tie-break, so they sort together without counting as duplicates.
  std::string ua = UpperCase(a), ub = UpperCase(b);
  return Sign(FoldKey(ua).compare(FoldKey(ub))) != 0 ? Sign(FoldKey(ua).compare(FoldKey(ub)))
                                                     : Sign(ua.compare(ub));
}

const std::string& TStringList::operator[](int i) const {
  if (i < 0 || i >= Count()) IndexError(i);
  return items_[static_cast<size_t>(i)];
}

void TStringList::Put(int i, const std::string& s) {
  // Replacing a line in place could break the order that the binary search in AddObject depends
  // on.
  if (sorted_) throw EListError("Operation not allowed on sorted list");
  if (i < 0 || i >= Count()) IndexError(i);
  items_[static_cast<size_t>(i)] = s;
}

void* TStringList::Objects(int i) const {
  if (i < 0 || i >= Count()) IndexError(i);
  return objects_[static_cast<size_t>(i)];
}

void TStringList::PutObject(int i, void* o) {
  // Allowed on a sorted list too, since objects play no part in the order.
  if (i < 0 || i >= Count()) IndexError(i);
  objects_[static_cast<size_t>(i)] = o;
}

int TStringList::Add(const std::string& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const std::string& s, void* o) {
  int at = Count();
  if (sorted_) {
    // Binary search for the first item not less than s.
    int lo = 0, hi = Count();
    bool found = false;
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      int c = CompareStrings(items_[static_cast<size_t>(mid)], s);
      if (c < 0) {
        lo = mid + 1;
      } else {
        // A match does not end the search. Moving hi onto it makes lo finish at the first equal
        // item, which is the index dupIgnore returns and the place where dupAccept inserts.
        if (c == 0) found = true;
        hi = mid;
      }
    }
    if (found) {
      // The duplicates mode is consulted only for sorted lists; an unsorted list appends whatever
      // it is given.
      if (DuplicatesMode == dupIgnore) return lo;
      if (DuplicatesMode == dupError) throw EListError("String list does not allow duplicates");
    }
    at = lo;
  }
  items_.insert(items_.begin() + at, s);
  objects_.insert(objects_.begin() + at, o);
  return at;
}

void TStringList::Insert(int i, const std::string& s) {
  if (sorted_) throw EListError("Operation not allowed on sorted list");
  // An index equal to Count is valid here and appends.
  if (i < 0 || i > Count()) IndexError(i);
  items_.insert(items_.begin() + i, s);
  objects_.insert(objects_.begin() + i, nullptr);
}

void TStringList::Delete(int i) {
  if (i < 0 || i >= Count()) IndexError(i);
  items_.erase(items_.begin() + i);
  objects_.erase(objects_.begin() + i);
}

void TStringList::Clear() {
  items_.clear();
  objects_.clear();
}

void TStringList::AddStrings(const TStringList& other) {
  for (int i = 0; i < other.Count(); ++i) AddObject(other.items_[i], other.objects_[i]);
}

int TStringList::IndexOf(const std::string& s) const {
  // Scans from the front even when the list is sorted, so the first match is returned.
  for (int i = 0; i < Count(); ++i)
    if (CaseSensitive ? items_[static_cast<size_t>(i)] == s
                      : SameText(items_[static_cast<size_t>(i)], s))
      return i;
  return -1;
}

int TStringList::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& line = items_[static_cast<size_t>(i)];
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // The name is not trimmed: the line "a =1" has the name "a " with its blank.
    std::string n = line.substr(0, eq);
    if (CaseSensitive ? n == name : SameText(n, name)) return i;
  }
  return -1;
}

std::string TStringList::Text() const {
  std::string out;
  for (const auto& s : items_) {
    out += s;
    out += LineBreak;
  }
  return out;
}

void TStringList::SetText(const std::string& text) {
  Clear();
  std::vector<std::string> lines;
  size_t i = 0, start = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(text.substr(start, i - start));
      // CR LF counts as one break, while two breaks in a row give an empty line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  // Text after the last break forms a line of its own, but a final break adds no empty one: "a\n"
  // gives one line.
  if (start < text.size()) lines.push_back(text.substr(start));
  for (auto& l : lines) Add(l);
}

std::string TStringList::DelimitedText() const {
  // A single empty line is written as a pair of quotes, since an empty result would read back as a
  // list with no lines.
  if (Count() == 1 && items_[0].empty()) return std::string(2, QuoteChar);
  std::string out;
  for (int i = 0; i < Count(); ++i) {
    const std::string& s = items_[static_cast<size_t>(i)];
    bool quote = s.find(QuoteChar) != std::string::npos || s.find(Delimiter) != std::string::npos;
    // In non-strict mode the reader ends an unquoted item at a blank or control character, so
    // items containing one must be quoted.
    if (!StrictDelimiter)
      for (unsigned char c : s)
        if (c >= 1 && c <= ' ') quote = true;
    if (i > 0) out += Delimiter;
    if (quote) {
      out += QuoteChar;
      for (char c : s) {
        out += c;
        if (c == QuoteChar) out += QuoteChar;
      }
      out += QuoteChar;
    } else {
      out += s;
    }
  }
  return out;
}

void TStringList::SetDelimitedText(const std::string& text) {
  Clear();
  size_t p = 0, n = text.size();
  auto isBlank = [&](size_t at) {
    return at < n && static_cast<unsigned char>(text[at]) >= 1 &&
           static_cast<unsigned char>(text[at]) <= ' ';
  };
  if (!StrictDelimiter)
    while (isBlank(p)) ++p;
  while (p < n) {
    std::string s;
    if (text[p] == QuoteChar) {
      ++p;
      while (p < n) {
        if (text[p] == QuoteChar) {
          // A doubled quote inside a quoted item stands for one quote character; a single one
          // closes the item.
          if (p + 1 < n && text[p + 1] == QuoteChar) {
            s += QuoteChar;
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        s += text[p++];
      }
    } else {
      // In non-strict mode a blank separates items just as the delimiter does, so "a b,c" gives
      // three items.
      size_t start = p;
      while (p < n && text[p] != Delimiter &&
             (StrictDelimiter || static_cast<unsigned char>(text[p]) > ' '))
        ++p;
      s = text.substr(start, p - start);
    }
    Add(s);
    if (!StrictDelimiter)
      while (isBlank(p)) ++p;
    if (p < n && text[p] == Delimiter) {
      // A delimiter at the very end announces one more, empty item: "a," gives "a" and "".
      if (p + 1 == n) Add("");
      ++p;
      if (!StrictDelimiter)
        while (isBlank(p)) ++p;
    } else if (p < n && !StrictDelimiter && static_cast<unsigned char>(text[p]) > ' ' &&
               text[p] != QuoteChar) {
      // Text glued to a closing quote starts the next item, as the original.
    }
  }
}

std::string TStringList::CommaText() const {
  TStringList tmp;
  tmp.items_ = items_;
  tmp.objects_ = objects_;
  return tmp.DelimitedText();  // default ',' '"' and non-strict
}

void TStringList::SetCommaText(const std::string& text) {
  TStringList tmp;
  // Parsed in a temporary list so that the default delimiter and quote apply whatever this list
  // uses. Adding the items here afterwards applies this list's own sorting and duplicates mode.
  tmp.SetDelimitedText(text);
  Clear();
  for (const auto& s : tmp.items_) Add(s);
}

std::string TStringList::Names(int i) const {
  const std::string& line = (*this)[i];
  size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string TStringList::ValueFromIndex(int i) const {
  const std::string& line = (*this)[i];
  size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

std::string TStringList::Values(const std::string& name) const {
  int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValue(const std::string& name, const std::string& value) {
  int i = IndexOfName(name);
  // An empty value removes the first line with that name, and does nothing when there is none.
  if (value.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  if (i < 0) {
    Add(name + "=" + value);
  } else if (sorted_) {
    // Replacing keeps the order by name, which is unchanged.
    items_[static_cast<size_t>(i)] = name + "=" + value;
  } else {
    Put(i, name + "=" + value);
  }
}

void TStringList::SetSorted(bool s) {
  // Sorts only when the flag goes from off to on. After changing CaseSensitive on a sorted list,
  // call Sort, because setting the flag again does not reorder it.
  if (s && !sorted_) Sort();
  sorted_ = s;
}

void TStringList::Sort() {
  CustomSort([](const TStringList& l, int a, int b) {
    return l.CompareStrings(l.items_[static_cast<size_t>(a)], l.items_[static_cast<size_t>(b)]);
  });
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare) {
  // Sorts positions rather than lines, because the callback receives indexes into the list, which
  // must stay unchanged until sorting ends. Both vectors are then rebuilt in the same order, and
  // lines that compare equal keep their relative order.
  std::vector<int> order(items_.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return compare(*this, a, b) < 0; });
  std::vector<std::string> items;
  std::vector<void*> objects;
  for (int k : order) {
    items.push_back(items_[static_cast<size_t>(k)]);
    objects.push_back(objects_[static_cast<size_t>(k)]);
  }
  items_ = std::move(items);
  objects_ = std::move(objects);
}

void TStringList::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EInOutError("Cannot open file \"" + path + "\". " + std::strerror(errno));
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  // Replaces the content through Add, so a sorted list stays sorted and the loaded lines have null
  // objects.
  SetText(text);
}

void TStringList::SaveToFile(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw EInOutError("Cannot create file \"" + path + "\". " + std::strerror(errno));
  out << Text();
  // Flushing before the test brings out write errors that would otherwise surface only when the
  // stream is destroyed, where they would go unnoticed.
  out.flush();
  if (!out) throw EInOutError("Cannot write file \"" + path + "\"");
}

}  // namespace core
