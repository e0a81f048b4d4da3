// TStringList: an ordered list of lines with optional objects, name=value
// access and the original's Text, CommaText and Sorted behaviours.
//
// Objects are not owned: the list stores the pointers only. Index errors
// raise EListError "List index out of bounds (n)"; a sorted list refuses
// Put and Insert ("Operation not allowed on sorted list") and, under
// dupError, a duplicate ("String list does not allow duplicates").
// Accented letters sort beside their base letter.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <functional>
#include <string>
#include <vector>

namespace core {

class TStringList {
public:
  TStringList() = default;
  explicit TStringList(const std::string& text) { SetText(text); }

  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& operator[](int i) const;  // raises EListError out of bounds
  const std::string& Strings(int i) const { return (*this)[i]; }
  void Put(int i, const std::string& s);
  void* Objects(int i) const;
  void PutObject(int i, void* o);

  int Add(const std::string& s);  // sorted lists insert in order
  int AddObject(const std::string& s, void* o);
  void Insert(int i, const std::string& s);
  void Delete(int i);
  void Clear();
  void AddStrings(const TStringList& other);
  void Assign(const TStringList& other) { *this = other; }
  int IndexOf(const std::string& s) const;  // case-insensitive unless CaseSensitive
  int IndexOfName(const std::string& name) const;

  // Lines joined, each followed by "\r\n" as the original writes them; reading
  // splits at CR, LF or CR LF.
  std::string Text() const;
  void SetText(const std::string& text);
  std::string CommaText() const;
  void SetCommaText(const std::string& text);
  std::string DelimitedText() const;
  void SetDelimitedText(const std::string& text);
  char Delimiter = ',';
  char QuoteChar = '"';
  bool StrictDelimiter = false;
  std::string LineBreak = "\r\n";

  // name=value lines.
  std::string Names(int i) const;
  std::string ValueFromIndex(int i) const;
  std::string Values(const std::string& name) const;  // "" when absent
  void SetValue(const std::string& name, const std::string& value);  // "" deletes

  bool Sorted() const { return sorted_; }
  void SetSorted(bool s);
  enum Duplicates { dupAccept, dupIgnore, dupError };
  Duplicates DuplicatesMode = dupAccept;
  bool CaseSensitive = false;
  void Sort();
  void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);

  // UTF-8 (a BOM is skipped). A file that cannot be opened raises
  // EInOutError and leaves the list as it was.
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path) const;

  std::vector<std::string>::const_iterator begin() const { return items_.begin(); }
  std::vector<std::string>::const_iterator end() const { return items_.end(); }

private:
  int CompareStrings(const std::string& a, const std::string& b) const;
  std::vector<std::string> items_;
  std::vector<void*> objects_;
  bool sorted_ = false;
};

using TStrings = TStringList;

}  // namespace core
#pragma GCC visibility pop
