// Statement parameters: TParam, TParams and the parser that finds the named
// parameters of an SQL text the way the original's query component does.
//
// Parsing rules: ":name" outside a quoted stretch ('...', "...", `...`) and
// outside a comment ("--" to the end of the line, "/* ... */") is a
// parameter, as the database's own scan finds them; a repeated name is one
// parameter; "::" stands for one literal colon (the text sent to the
// database carries a single ":"), in comments too, where disabled SQL blocks
// keep their doubled colons; a colon not followed by a name (":=") is left
// alone.
//
// A parameter never assigned binds NULL.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/db/Backend.h"
#include "platform/db/FieldTypes.h"
#include "platform/db/Names.h"

namespace db {

class TField;

class TParam {
public:
  TParam() = default;
  TParam(std::string name, TFieldType type = TFieldType::ftUnknown,
         TParamType paramType = TParamType::ptInput);

  const std::string& Name() const { return name_; }
  void SetName(const std::string& n);
  TFieldType DataType() const { return dataType_; }
  void SetDataType(TFieldType t) { dataType_ = t; }
  TParamType ParamType() const { return paramType_; }
  void SetParamType(TParamType t) { paramType_ = t; }
  // True once a value was assigned (a master data source then leaves the
  // parameter alone).
  bool Bound() const { return bound_; }
  void SetBound(bool b) { bound_ = b; }

  bool IsNull() const { return value_.IsNullOrEmpty(); }
  void Clear();  // Null; type and binding kept

  const core::Variant& Value() const { return value_; }
  void SetValue(const core::Variant& v);

  // Typed assignment sets the data type as the original does.
  void SetAsString(std::string_view s) {
    dataType_ = TFieldType::ftString;
    // The same text again (a constant set on every row) leaves the bind
    // as SyncBinds last filled it: nothing to copy.
    if (value_.VarType() == core::varUString && value_.RawText().size() == s.size() &&
        SameBytes(value_.RawText().data(), s.data(), s.size())) {
      bound_ = true;
      return;
    }
    value_.AssignText(s);
    Assigned();
  }
  void SetAsInteger(int64_t v) {
    dataType_ = TFieldType::ftInteger;
    value_ = core::Variant(v);
    Assigned();
  }
  void SetAsSmallInt(int v);
  void SetAsFloat(double v) {
    dataType_ = TFieldType::ftFloat;
    value_ = core::Variant(v);
    Assigned();
  }
  void SetAsCurrency(double v);
  void SetAsDateTime(core::TDateTime v);
  void SetAsDate(core::TDateTime v);
  void SetAsBoolean(bool v);
  void SetAsMemo(std::string_view s);   // CLOB
  void SetAsBlob(const std::string& bytes);  // BLOB (raw bytes)
  void AssignField(const TField& field);     // value and type of a field

  // Readers follow the field rules: Null reads as "", 0 or false.
  std::string AsString() const;
  int64_t AsInteger() const;
  double AsFloat() const;
  core::TDateTime AsDateTime() const;
  bool AsBoolean() const;

  Bind ToBind() const;
  void FillBind(Bind& b) const;  // as ToBind, reusing b's storage

private:
  friend class TParams;
  // What changed since TParams::SyncBinds last copied the parameter into
  // its bind. A copied parameter counts as changed in everything: the bind
  // it is synced into next may have come from another one.
  // Assigning a parameter over another may rename it: TParams' name
  // look-up learns of it through NamesChanged.
  struct Changes {
    static constexpr uint8_t kName = 1, kValue = 2, kAll = kName | kValue;
    uint8_t bits = kAll;
    Changes() = default;
    Changes(const Changes&) noexcept {}
    Changes& operator=(const Changes&) noexcept {
      bits = kAll;
      NamesChanged();
      return *this;
    }
  };
  // Some parameter somewhere got another name (a count every list checks).
  static void NamesChanged() noexcept { renames_.fetch_add(1, std::memory_order_relaxed); }
  static std::atomic<uint64_t> renames_;  // one for the whole process (Params.cpp)
  void Assigned() {
    bound_ = true;
    changed_.bits |= Changes::kValue;
  }
  std::string name_;
  bool wideName_ = false;  // the name has bytes outside ASCII
  TFieldType dataType_ = TFieldType::ftUnknown;
  TParamType paramType_ = TParamType::ptInput;
  core::Variant value_ = core::Variant::Null();
  bool bound_ = false;
  Changes changed_;
};

// An ordered list of parameters; names compare case-insensitively.
// References returned stay valid until the list is changed.
class TParams {
public:
  int Count() const { return static_cast<int>(items_.size()); }
  TParam& operator[](int i);
  const TParam& operator[](int i) const;
  TParam& Items(int i) { return (*this)[i]; }

  // nullptr when absent.
  TParam* FindParam(std::string_view name) {
    const size_t n = items_.size();
    if (next_ < n) {
      TParam& p = items_[next_];
      if (distinct_ && checked_ == TParam::renames_.load(std::memory_order_relaxed) &&
          p.name_.size() == name.size() && SameBytes(p.name_.data(), name.data(), name.size())) {
        next_ = next_ + 1 < n ? next_ + 1 : 0;
        return &p;
      }
    }
    return Search(name);
  }
  const TParam* FindParam(std::string_view name) const { return const_cast<TParams&>(*this).FindParam(name); }
  // Raises EDatabaseError "Parameter 'X' not found" (prefixed with the owner's
  // name when it has one) when absent.
  TParam& ParamByName(std::string_view name) {
    if (TParam* p = FindParam(name)) return *p;
    NotFound(name);
  }

  TParam& CreateParam(TFieldType type, const std::string& name, TParamType paramType);
  void Add(TParam p) {
    items_.push_back(std::move(p));
    checked_ = 0;
  }
  void Clear() {
    items_.clear();
    checked_ = 0;
  }
  // Values (and types) of same-named parameters of `other` are copied over.
  void AssignValues(const TParams& other);

  std::vector<Bind> ToBinds() const;
  // As ToBinds, into `out` (resized to Count()), reusing its storage.
  void FillBinds(std::vector<Bind>& out) const;
  // As FillBinds, into binds that only this call fills (a query's, run
  // again and again): what did not change since the last call is left as
  // it is. Output binds, which the database writes, are filled afresh.
  // Whether any of them is an output bind.
  bool SyncBinds(std::vector<Bind>& out);

  std::string OwnerName;  // for error messages
  // Names the owner; the same name again copies nothing (a query sets it
  // on every run).
  void SetOwnerName(const std::string& name) {
    if (OwnerName != name) OwnerName = name;
  }

  std::vector<TParam>::iterator begin() { return items_.begin(); }
  std::vector<TParam>::iterator end() { return items_.end(); }

private:
  [[noreturn]] void NotFound(std::string_view name) const;
  TParam* Search(std::string_view name);
  TParam* FindFolded(std::string_view name, size_t from);
  void CheckDistinct() const;
  std::vector<TParam> items_;
  // Callers name the parameters in turn (a statement's, in its order): the
  // look-up tries the one after the last it found first. That one is the
  // first of its name only while no two names are alike, which distinct_
  // says of the names as they stood at TParam::renames_'s count `checked_`
  // (0: not looked at since the list changed).
  mutable size_t next_ = 0;
  mutable uint64_t checked_ = 0;
  mutable bool distinct_ = false;
};

struct ParsedSQL {
  std::string text;                // "::" collapsed to ":"; names kept
  std::vector<std::string> names;  // distinct names in order of first use
};

// Finds the parameters of `sql` by the rules in the file comment.
ParsedSQL ParseSQLParams(const std::string& sql);

}  // namespace db
#pragma GCC visibility pop
