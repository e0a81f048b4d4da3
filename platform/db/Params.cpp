// TParam, TParams and the SQL parameter parser.
#include "platform/db/Params.h"

#include <cmath>

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/db/Fields.h"
#include "platform/db/Names.h"

namespace db {

// Holds named parameters, finds them by name, and turns them into binds for a statement. Each
// parameter keeps bits for what changed, which lets SyncBinds copy only names and values altered
// since the last sync. Lookups also record where the next one may start and whether the names are
// distinct, a result tied to a rename counter shared by all parameters. ParseSQLParams works apart
// from the lists: it takes SQL text and returns the rewritten text with the names found.
TParam::TParam(std::string name, TFieldType type, TParamType paramType)
    : name_(std::move(name)), wideName_(HasWideBytes(name_)), dataType_(type), paramType_(paramType) {}

// Starts at 1 because CreateParam stores 0 in checked_ to mean "not checked".
std::atomic<uint64_t> TParam::renames_{1};

// The wide flag must follow the name: Search passes over a name of another length only when the
// flag is false.
void TParam::SetName(const std::string& n) {
  name_ = n;
  wideName_ = HasWideBytes(name_);
  changed_.bits |= Changes::kName;
  NamesChanged();
}

// The data type stays, so a cleared parameter still binds as a Null of its type.
void TParam::Clear() {
  value_ = core::Variant::Null();
  changed_.bits |= Changes::kValue;
}

void TParam::SetValue(const core::Variant& v) {
  value_ = v.IsEmpty() ? core::Variant::Null() : v;
  Assigned();
  // The type is inferred only while it is unknown. After a varInteger value has made it ftInteger,
  // a later varDouble value leaves it so. A Null infers nothing, and the next value can still
  // decide.
  if (dataType_ == TFieldType::ftUnknown) {
    switch (v.VarType()) {
      case core::varSmallint: dataType_ = TFieldType::ftSmallint; break;
      case core::varInteger: dataType_ = TFieldType::ftInteger; break;
      case core::varInt64: dataType_ = TFieldType::ftLargeint; break;
      case core::varDouble: case core::varSingle: dataType_ = TFieldType::ftFloat; break;
      case core::varCurrency: dataType_ = TFieldType::ftCurrency; break;
      case core::varDate: dataType_ = TFieldType::ftDateTime; break;
      case core::varBoolean: dataType_ = TFieldType::ftBoolean; break;
      case core::varBytes: dataType_ = TFieldType::ftBlob; break;
      case core::varUString: case core::varString: case core::varOleStr:
        dataType_ = TFieldType::ftString; break;
      default: break;
    }
  }
}

// The typed setters replace the data type each time, unlike SetValue.
void TParam::SetAsSmallInt(int v) { dataType_ = TFieldType::ftSmallint; value_ = core::Variant(v); Assigned(); }
void TParam::SetAsCurrency(double v) { dataType_ = TFieldType::ftCurrency; value_ = core::Variant::FromCurrency(v); Assigned(); }
void TParam::SetAsDateTime(core::TDateTime v) { dataType_ = TFieldType::ftDateTime; value_ = core::Variant::FromDate(v); Assigned(); }
// DateOf drops the time of day before the value is stored.
void TParam::SetAsDate(core::TDateTime v) { dataType_ = TFieldType::ftDate; value_ = core::Variant::FromDate(core::DateOf(v)); Assigned(); }
void TParam::SetAsBoolean(bool v) { dataType_ = TFieldType::ftBoolean; value_ = v; Assigned(); }
void TParam::SetAsMemo(std::string_view s) { dataType_ = TFieldType::ftMemo; value_.AssignText(s); Assigned(); }
void TParam::SetAsBlob(const std::string& bytes) { dataType_ = TFieldType::ftBlob; value_ = core::Variant::FromBytes(bytes); Assigned(); }

// The column's type is taken even when the field is Null, so the bind still carries it.
void TParam::AssignField(const TField& field) {
  dataType_ = field.DataType();
  value_ = field.IsNull() ? core::Variant::Null() : field.Value();
  Assigned();
}

std::string TParam::AsString() const { return IsNull() ? std::string() : value_.AsString(); }
int64_t TParam::AsInteger() const {
  if (IsNull()) return 0;
  // Rounds to the nearest whole number, as TField::AsInteger does.
  if (value_.VarType() == core::varDouble || value_.VarType() == core::varCurrency)
    return static_cast<int64_t>(std::nearbyint(value_.AsFloat()));
  return value_.AsInt64();
}
double TParam::AsFloat() const { return IsNull() ? 0.0 : value_.AsFloat(); }
core::TDateTime TParam::AsDateTime() const { return IsNull() ? 0.0 : value_.AsDateTime(); }
bool TParam::AsBoolean() const { return IsNull() ? false : value_.AsBoolean(); }

Bind TParam::ToBind() const {
  Bind b;
  FillBind(b);
  return b;
}

// Overwrites all of the bind's name, value, type and direction, so a used Bind can be passed in
// again. An unknown direction is sent as input.
void TParam::FillBind(Bind& b) const {
  b.name = name_;
  if (IsNull()) b.value = core::Variant::Null();
  else b.value = value_;
  b.type = dataType_;
  b.direction = paramType_ == TParamType::ptUnknown ? TParamType::ptInput : paramType_;
}

TParam& TParams::operator[](int i) {
  if (i < 0 || i >= Count())
    throw core::EListError("List index out of bounds (" + std::to_string(i) + ")");
  return items_[static_cast<size_t>(i)];
}
const TParam& TParams::operator[](int i) const {
  return const_cast<TParams&>(*this)[i];
}

TParam* TParams::Search(std::string_view name) {
  const size_t n = items_.size();
  // An ASCII name matches only names of its own length: the others are
  // passed over without a look at their bytes. Names spelled alike are
  // the usual call; a name of the same length spelled otherwise, or one
  // with bytes outside ASCII, is left to the full comparison from there on.
  TParam* found = nullptr;
  // A name with wide bytes may fold to one of another length, so no entry can be skipped by its
  // size.
  if (HasWideBytes(name)) {
    found = FindFolded(name, 0);
  } else {
    for (size_t i = 0; i < n; ++i) {
      TParam& p = items_[i];
      if (p.name_.size() == name.size()) {
        // Starting the full comparison at i loses nothing: the entries before it are ASCII names
        // of other lengths. Looking for "NO" among A, ID, NO skips A, stops at ID and finds NO
        // from there.
        found = SameBytes(p.name_.data(), name.data(), name.size()) ? &p : FindFolded(name, i);
        break;
      }
      // A wide name may match even at another length, so the quick scan cannot pass it.
      if (p.wideName_) {
        found = FindFolded(name, i);
        break;
      }
    }
  }
  if (found) {
    // The index kept is that of the parameter after the one found, wrapping at the end: in a list
    // of three, finding the last gives 0.
    const size_t i = static_cast<size_t>(found - items_.data());
    next_ = i + 1 < n ? i + 1 : 0;
    CheckDistinct();
  }
  return found;
}

// The pairs are compared again only when the counter has moved or CreateParam has cleared
// checked_; otherwise the earlier answer stands.
void TParams::CheckDistinct() const {
  const uint64_t now = TParam::renames_.load(std::memory_order_relaxed);
  if (checked_ == now) return;
  // A long list is searched in full each time rather than compared pair by pair.
  constexpr size_t kMostCompared = 32;
  // A list over the limit is marked not distinct without comparing. At the limit of 32 there are
  // at most 496 pairs.
  bool distinct = items_.size() <= kMostCompared;
  for (size_t i = 0; distinct && i < items_.size(); ++i)
    for (size_t j = i + 1; distinct && j < items_.size(); ++j)
      distinct = !SameName(items_[i].name_, items_[j].name_);
  distinct_ = distinct;
  checked_ = now;
}

TParam* TParams::FindFolded(std::string_view name, size_t from) {
  for (size_t i = from; i < items_.size(); ++i)
    if (SameName(items_[i].name_, name)) return &items_[i];
  return nullptr;
}

// Always throws. With OwnerName "Q1" the text reads "Q1: Parameter 'ID' not found".
void TParams::NotFound(std::string_view name) const {
  std::string prefix = OwnerName.empty() ? std::string() : OwnerName + ": ";
  throw core::EDatabaseError(prefix + "Parameter '" + std::string(name) + "' not found");
}

// Adding may move the items, so references to parameters taken earlier must not be used
// afterwards. The new name may repeat an old one, hence the reset of checked_.
TParam& TParams::CreateParam(TFieldType type, const std::string& name, TParamType paramType) {
  items_.emplace_back(name, type, paramType);
  checked_ = 0;
  return items_.back();
}

// Parameters without a namesake in the other list keep their values. For the rest the type and
// direction come over along with the value.
void TParams::AssignValues(const TParams& other) {
  for (auto& p : items_) {
    const TParam* o = other.FindParam(p.Name());
    if (!o) continue;
    // Copied before the assignment overwrites it. The names may differ in case, and this list
    // keeps its own spelling.
    std::string keepName = p.Name();
    p = *o;
    p.SetName(keepName);
  }
}

std::vector<Bind> TParams::ToBinds() const {
  std::vector<Bind> out;
  out.reserve(items_.size());
  for (const auto& p : items_) out.push_back(p.ToBind());
  return out;
}

void TParams::FillBinds(std::vector<Bind>& out) const {
  out.resize(items_.size());
  for (size_t i = 0; i < items_.size(); ++i) items_[i].FillBind(out[i]);
}

// Works only with the vector passed last time, since the change bits are cleared on each sync; a
// different size is the one sign of a new vector. Returns whether some parameter is not plain
// input.
bool TParams::SyncBinds(std::vector<Bind>& out) {
  const size_t n = items_.size();
  const bool fresh = out.size() != n;
  if (fresh) out.resize(n);
  bool outputs = false;
  for (size_t i = 0; i < n; ++i) {
    TParam& p = items_[i];
    Bind& b = out[i];
    uint8_t changed = p.changed_.bits;
    // The direction here is still the one from the last sync. A bind that was not plain input may
    // hold a result instead of the value sent, so it is filled again in full.
    if (fresh || b.direction != TParamType::ptInput) changed = TParam::Changes::kAll;
    if (changed) {
      if (changed & TParam::Changes::kName) b.name = p.name_;
      // Null stays Null; an Empty value binds as Null too.
      if (changed & TParam::Changes::kValue) {
        if (p.value_.IsEmpty()) b.value = core::Variant::Null();
        else b.value = p.value_;
      }
      p.changed_.bits = 0;
    }
    // Type and direction are copied on every sync, outside the change bits.
    b.type = p.dataType_;
    const TParamType direction = p.paramType_ == TParamType::ptUnknown ? TParamType::ptInput : p.paramType_;
    b.direction = direction;
    outputs |= direction != TParamType::ptInput;
  }
  return outputs;
}

namespace {

// Digits may start a name, so ":1" is a parameter. Bytes from 0x80 up count as letters, which
// keeps UTF-8 names whole.
bool IsNameStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c >= 0x80;
}
bool IsNameChar(unsigned char c) { return IsNameStart(c) || c == '$' || c == '#'; }

}  // namespace

// One pass copies the text and collects names in order of first appearance. From "a = :Id or b =
// :ID" it returns the text unchanged and the single name "Id". A literal left open runs to the
// end, so nothing after it is taken as a parameter.
ParsedSQL ParseSQLParams(const std::string& sql) {
  ParsedSQL out;
  out.text.reserve(sql.size());
  char quote = 0;  // the quote character of the open literal, 0 outside
  const size_t n = sql.size();
  for (size_t i = 0; i < n; ++i) {
    char c = sql[i];
    if (quote) {
      out.text += c;
      if (c == quote) quote = 0;  // '' reopens at once: harmless for the scan
      continue;
    }
    if (c == '\'' || c == '"' || c == '`') {
      quote = c;
      out.text += c;
      continue;
    }
    // A comment holds no parameter, and its quotes open no literal.
    const bool lineComment = c == '-' && i + 1 < n && sql[i + 1] == '-';
    if (lineComment || (c == '/' && i + 1 < n && sql[i + 1] == '*')) {
      size_t end = lineComment ? sql.find('\n', i + 2) : sql.find("*/", i + 2);
      end = end == std::string::npos ? n : (lineComment ? end : end + 2);
      for (size_t k = i; k < end; ++k) {
        out.text += sql[k];
        // A doubled colon is written once in comments too, while inside literals it stays doubled.
        if (sql[k] == ':' && k + 1 < end && sql[k + 1] == ':') ++k;
      }
      // The loop's own step then lands on the first character after the comment.
      i = end - 1;
      continue;
    }
    if (c != ':') {
      out.text += c;
      continue;
    }
    // "a::b" becomes "a:b"; skipping the second colon keeps "b" from being read as a parameter.
    if (i + 1 < n && sql[i + 1] == ':') {
      out.text += ':';
      ++i;
      continue;
    }
    size_t j = i + 1;
    // A colon with no name after it, as in ":=", is ordinary text.
    if (j >= n || !IsNameStart(static_cast<unsigned char>(sql[j]))) {
      out.text += c;
      continue;
    }
    while (j < n && IsNameChar(static_cast<unsigned char>(sql[j]))) ++j;
    std::string name = sql.substr(i + 1, j - i - 1);
    bool seen = false;
    // Names differing only in case count as one, and the first spelling is kept.
    for (const auto& k : out.names)
      if (SameName(k, name)) { seen = true; break; }
    if (!seen) out.names.push_back(name);
    // The marker stays in the text with its colon, spelled as written.
    out.text.append(sql, i, j - i);
    i = j - 1;
  }
  return out;
}

}  // namespace db
