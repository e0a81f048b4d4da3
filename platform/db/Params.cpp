// TParam, TParams and the SQL parameter parser.
#include "platform/db/Params.h"

#include <cmath>

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/db/Fields.h"
#include "platform/db/Names.h"

namespace db {

TParam::TParam(std::string name, TFieldType type, TParamType paramType)
    : name_(std::move(name)), wideName_(HasWideBytes(name_)), dataType_(type), paramType_(paramType) {}

void TParam::SetName(const std::string& n) {
  name_ = n;
  wideName_ = HasWideBytes(name_);
  changed_.bits |= Changes::kName;
}

void TParam::Clear() {
  value_ = core::Variant::Null();
  changed_.bits |= Changes::kValue;
}

void TParam::SetValue(const core::Variant& v) {
  value_ = v.IsEmpty() ? core::Variant::Null() : v;
  Assigned();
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

void TParam::SetAsSmallInt(int v) { dataType_ = TFieldType::ftSmallint; value_ = core::Variant(v); Assigned(); }
void TParam::SetAsCurrency(double v) { dataType_ = TFieldType::ftCurrency; value_ = core::Variant::FromCurrency(v); Assigned(); }
void TParam::SetAsDateTime(core::TDateTime v) { dataType_ = TFieldType::ftDateTime; value_ = core::Variant::FromDate(v); Assigned(); }
void TParam::SetAsDate(core::TDateTime v) { dataType_ = TFieldType::ftDate; value_ = core::Variant::FromDate(core::DateOf(v)); Assigned(); }
void TParam::SetAsBoolean(bool v) { dataType_ = TFieldType::ftBoolean; value_ = v; Assigned(); }
void TParam::SetAsMemo(std::string_view s) { dataType_ = TFieldType::ftMemo; value_.AssignText(s); Assigned(); }
void TParam::SetAsBlob(const std::string& bytes) { dataType_ = TFieldType::ftBlob; value_ = core::Variant::FromBytes(bytes); Assigned(); }

void TParam::AssignField(const TField& field) {
  dataType_ = field.DataType();
  value_ = field.IsNull() ? core::Variant::Null() : field.Value();
  Assigned();
}

std::string TParam::AsString() const { return IsNull() ? std::string() : value_.AsString(); }
int64_t TParam::AsInteger() const {
  if (IsNull()) return 0;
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

TParam* TParams::FindParam(std::string_view name) {
  // An ASCII name matches only names of its own length: the others are
  // passed over without a look at their bytes. Names spelled alike are
  // the usual call; a name of the same length spelled otherwise, or one
  // with bytes outside ASCII, is left to the full comparison from there on.
  if (HasWideBytes(name)) return FindFolded(name, 0);
  for (size_t i = 0; i < items_.size(); ++i) {
    TParam& p = items_[i];
    if (p.name_.size() == name.size()) {
      if (SameBytes(p.name_.data(), name.data(), name.size())) return &p;
      return FindFolded(name, i);
    }
    if (p.wideName_) return FindFolded(name, i);
  }
  return nullptr;
}

TParam* TParams::FindFolded(std::string_view name, size_t from) {
  for (size_t i = from; i < items_.size(); ++i)
    if (SameName(items_[i].name_, name)) return &items_[i];
  return nullptr;
}
const TParam* TParams::FindParam(std::string_view name) const {
  return const_cast<TParams&>(*this).FindParam(name);
}

void TParams::NotFound(std::string_view name) const {
  std::string prefix = OwnerName.empty() ? std::string() : OwnerName + ": ";
  throw core::EDatabaseError(prefix + "Parameter '" + std::string(name) + "' not found");
}

TParam& TParams::CreateParam(TFieldType type, const std::string& name, TParamType paramType) {
  items_.emplace_back(name, type, paramType);
  return items_.back();
}

void TParams::AssignValues(const TParams& other) {
  for (auto& p : items_) {
    const TParam* o = other.FindParam(p.Name());
    if (!o) continue;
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

void TParams::SyncBinds(std::vector<Bind>& out) {
  const size_t n = items_.size();
  const bool fresh = out.size() != n;
  if (fresh) out.resize(n);
  for (size_t i = 0; i < n; ++i) {
    TParam& p = items_[i];
    Bind& b = out[i];
    uint8_t changed = p.changed_.bits;
    if (fresh || b.direction != TParamType::ptInput) changed = TParam::Changes::kAll;
    if (changed & TParam::Changes::kName) b.name = p.name_;
    if (changed & TParam::Changes::kValue) {
      if (p.IsNull()) b.value = core::Variant::Null();
      else b.value = p.value_;
    }
    b.type = p.dataType_;
    b.direction = p.paramType_ == TParamType::ptUnknown ? TParamType::ptInput : p.paramType_;
    p.changed_.bits = 0;
  }
}

namespace {

bool IsNameStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c >= 0x80;
}
bool IsNameChar(unsigned char c) { return IsNameStart(c) || c == '$' || c == '#'; }

}  // namespace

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
        if (sql[k] == ':' && k + 1 < end && sql[k + 1] == ':') ++k;
      }
      i = end - 1;
      continue;
    }
    if (c != ':') {
      out.text += c;
      continue;
    }
    if (i + 1 < n && sql[i + 1] == ':') {
      out.text += ':';
      ++i;
      continue;
    }
    size_t j = i + 1;
    if (j >= n || !IsNameStart(static_cast<unsigned char>(sql[j]))) {
      out.text += c;
      continue;
    }
    while (j < n && IsNameChar(static_cast<unsigned char>(sql[j]))) ++j;
    std::string name = sql.substr(i + 1, j - i - 1);
    bool seen = false;
    for (const auto& k : out.names)
      if (SameName(k, name)) { seen = true; break; }
    if (!seen) out.names.push_back(name);
    out.text.append(sql, i, j - i);
    i = j - 1;
  }
  return out;
}

}  // namespace db
