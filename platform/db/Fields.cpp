// TField and TFields.
#include "platform/db/Fields.h"

#include <cmath>

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/db/DataSet.h"
#include "platform/db/Names.h"

namespace db {

namespace {

// Gives typed reads and writes over one column of a dataset's current record. Several readers
// first ask the dataset for a light cell view through PeekCell and turn to the stored variant,
// through Data, when the view does not settle the answer. Writes pass through SetValue, which
// converts with Coerce and hands the result to the dataset. The field holds no record value
// itself, only its column index, type, size and display settings, so what it reads follows the
// dataset's current record.
bool IsIntegerType(TFieldType t) {
  return t == TFieldType::ftSmallint || t == TFieldType::ftInteger || t == TFieldType::ftWord ||
         t == TFieldType::ftAutoInc || t == TFieldType::ftLargeint;
}
bool IsFloatType(TFieldType t) {
  return t == TFieldType::ftFloat || t == TFieldType::ftCurrency || t == TFieldType::ftBCD ||
         t == TFieldType::ftFMTBcd;
}
bool IsDateType(TFieldType t) {
  return t == TFieldType::ftDate || t == TFieldType::ftTime || t == TFieldType::ftDateTime ||
         t == TFieldType::ftTimeStamp;
}

}  // namespace

TField::TField(TDataSet& dataSet, int index, std::string name, TFieldType type, int size,
               TFieldKind kind)
    : dataSet_(dataSet), index_(index), fieldName_(std::move(name)), dataType_(type), size_(size),
      kind_(kind) {}

// Renew resets the index, the display settings and the handler; the four assignments after it
// cover what Renew keeps. The dataset reference cannot be rebound, so an object can be reused only
// within the dataset it was built for.
void TField::Reinit(int index, const std::string& name, TFieldType type, int size, TFieldKind kind) {
  Renew(index);
  fieldName_ = name;
  dataType_ = type;
  size_ = size;
  kind_ = kind;
}

// Returns a reference, so an Empty value needs a Null that outlives the call: the static one.
// Otherwise the reference is the dataset's own, and the readers here use it at once instead of
// keeping it.
const core::Variant& TField::Data() const {
  static const core::Variant kNull = core::Variant::Null();
  const core::Variant& v = dataSet_.FieldData(index_);
  return v.IsEmpty() ? kNull : v;
}

// One class serves every column type, so the name comes from the data type alone. Some types share
// a name, and a type not listed gives "TField".
std::string TField::ClassName() const {
  switch (dataType_) {
    case TFieldType::ftString: case TFieldType::ftFixedChar: return "TStringField";
    case TFieldType::ftWideString: case TFieldType::ftFixedWideChar: return "TWideStringField";
    case TFieldType::ftSmallint: return "TSmallintField";
    case TFieldType::ftInteger: return "TIntegerField";
    case TFieldType::ftWord: return "TWordField";
    case TFieldType::ftAutoInc: return "TAutoIncField";
    case TFieldType::ftLargeint: return "TLargeintField";
    case TFieldType::ftBoolean: return "TBooleanField";
    case TFieldType::ftFloat: return "TFloatField";
    case TFieldType::ftCurrency: return "TCurrencyField";
    case TFieldType::ftBCD: return "TBCDField";
    case TFieldType::ftFMTBcd: return "TFMTBCDField";
    case TFieldType::ftDate: return "TDateField";
    case TFieldType::ftTime: return "TTimeField";
    case TFieldType::ftDateTime: return "TDateTimeField";
    case TFieldType::ftTimeStamp: return "TSQLTimeStampField";
    case TFieldType::ftBytes: return "TBytesField";
    case TFieldType::ftVarBytes: return "TVarBytesField";
    case TFieldType::ftMemo: case TFieldType::ftOraClob: return "TMemoField";
    case TFieldType::ftWideMemo: return "TWideMemoField";
    case TFieldType::ftFmtMemo: return "TMemoField";
    case TFieldType::ftGraphic: return "TGraphicField";
    case TFieldType::ftBlob: case TFieldType::ftOraBlob: case TFieldType::ftTypedBinary:
      return "TBlobField";
    case TFieldType::ftVariant: return "TVariantField";
    case TFieldType::ftGuid: return "TGuidField";
    default: return "TField";
  }
}

// Long text types count as blobs along with the binary ones; ftBytes and ftVarBytes do not.
bool TField::IsBlob() const {
  switch (dataType_) {
    case TFieldType::ftBlob: case TFieldType::ftMemo: case TFieldType::ftGraphic:
    case TFieldType::ftFmtMemo: case TFieldType::ftOraBlob: case TFieldType::ftOraClob:
    case TFieldType::ftTypedBinary: case TFieldType::ftWideMemo:
      return true;
    default:
      return false;
  }
}

// Unlike Data this returns a copy, which the caller may keep after the dataset moves on.
core::Variant TField::Value() const {
  const core::Variant& v = dataSet_.FieldData(index_);
  return v.IsEmpty() ? core::Variant::Null() : v;
}

// The cell view alone answers for Null and for the plain typed kinds. Only Other needs the
// variant, which may itself turn out Null or Empty.
bool TField::IsNull() const {
  switch (dataSet_.PeekCell(index_).kind) {
    case TDataSet::CellView::Null: return true;
    case TDataSet::CellView::Other: return Data().IsNullOrEmpty();
    default: return false;
  }
}

core::Variant TField::OldValue() const { return dataSet_.FieldOldData(index_); }

std::string TField::AsString() const {
  TDataSet::CellView c = dataSet_.PeekCell(index_);
  if (c.kind == TDataSet::CellView::Null) return "";
  // Text can be returned as stored only when the column is not a number or a date; those columns
  // must go through the formatting below even if the cell holds text.
  if (c.kind == TDataSet::CellView::Text && !IsDateType(dataType_) && !IsFloatType(dataType_) &&
      !IsIntegerType(dataType_))
    return std::string(c.text);
  const core::Variant& v = Data();
  if (v.IsNull()) return "";
  // The second test catches a date value held in a column of another type; it is then written with
  // both date and time.
  if (IsDateType(dataType_) || v.IsDate()) {
    core::TDateTime d = v.AsDateTime();
    if (dataType_ == TFieldType::ftDate) return core::DateToStr(d);
    if (dataType_ == TFieldType::ftTime) return core::TimeToStr(d);
    return core::DateTimeToStr(d);
  }
  if (IsFloatType(dataType_)) return core::FloatToStr(v.AsFloat());
  // Going through AsInteger rounds a fractional value, so 2.6 in an integer column reads "3".
  if (IsIntegerType(dataType_)) return core::IntToStr(AsInteger());
  if (v.VarType() == core::varBytes) return v.RawText();
  return v.AsString();
}

// Rounds to the nearest whole number instead of cutting. Under the default rounding mode halves go
// to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int64_t TField::AsInteger() const {
  TDataSet::CellView c = dataSet_.PeekCell(index_);
  switch (c.kind) {
    case TDataSet::CellView::Null: return 0;
    case TDataSet::CellView::Int: return c.i;
    case TDataSet::CellView::Float: case TDataSet::CellView::Date: return static_cast<int64_t>(std::nearbyint(c.d));
    default: break;
  }
  const core::Variant& v = Data();
  if (v.IsNull()) return 0;
  // Reached when the cell view gave no number. Floating values are rounded as above, so both paths
  // agree; the rest is left to the variant's own conversion.
  switch (v.VarType()) {
    case core::varDouble: case core::varSingle: case core::varCurrency: case core::varDate:
      return static_cast<int64_t>(std::nearbyint(v.AsFloat()));
    default:
      return v.AsInt64();
  }
}

double TField::AsFloat() const {
  TDataSet::CellView c = dataSet_.PeekCell(index_);
  switch (c.kind) {
    case TDataSet::CellView::Null: return 0.0;
    case TDataSet::CellView::Int: return static_cast<double>(c.i);
    case TDataSet::CellView::Float: case TDataSet::CellView::Date: return c.d;
    default: break;
  }
  const core::Variant& v = Data();
  return v.IsNull() ? 0.0 : v.AsFloat();
}

// Null gives 0.0, which a stored zero date gives too; IsNull tells them apart.
core::TDateTime TField::AsDateTime() const {
  const core::Variant& v = Data();
  return v.IsNull() ? 0.0 : v.AsDateTime();
}

bool TField::AsBoolean() const {
  const core::Variant& v = Data();
  return v.IsNull() ? false : v.AsBoolean();
}

// The order decides: Null shows as "" before any format is tried, then DisplayFormat for numbers
// and dates, then the mask for text, then the fixed markers. A DisplayFormat on a text column has
// no effect, and the mask still applies.
std::string TField::DisplayText() const {
  const core::Variant& v = Data();
  if (v.IsNull()) return "";
  if (!DisplayFormat.empty()) {
    if (IsFloatType(dataType_) || IsIntegerType(dataType_))
      return core::FormatFloat(DisplayFormat, AsFloat());
    if (IsDateType(dataType_)) return core::FormatDateTime(DisplayFormat, AsDateTime());
  }
  if (!EditMask.empty() && (dataType_ == TFieldType::ftString || dataType_ == TFieldType::ftFixedChar ||
                            dataType_ == TFieldType::ftWideString))
    return core::FormatMaskText(EditMask, AsString());
  // The content is not shown, only a marker; a Null memo has already returned "" above.
  if (dataType_ == TFieldType::ftMemo || dataType_ == TFieldType::ftOraClob) return "(MEMO)";
  if (dataType_ == TFieldType::ftBlob || dataType_ == TFieldType::ftOraBlob) return "(BLOB)";
  return AsString();
}

// The column type picks the conversion, whatever the type of the incoming value. For number and
// date columns text is trimmed first, and blank text becomes Null instead of a conversion error.
core::Variant TField::Coerce(const core::Variant& v) const {
  if (v.IsNullOrEmpty()) return core::Variant::Null();
  if (IsIntegerType(dataType_)) {
    if (v.IsText()) {
      std::string t = core::Trim(v.AsString());
      if (t.empty()) return core::Variant::Null();
      return core::Variant(core::StrToInt64(t));
    }
    // Rounded as AsInteger does, so 7.6 is stored as 8.
    if (v.VarType() == core::varDouble || v.VarType() == core::varCurrency)
      return core::Variant(static_cast<int64_t>(std::nearbyint(v.AsFloat())));
    return core::Variant(v.AsInt64());
  }
  if (IsFloatType(dataType_)) {
    if (v.IsText()) {
      std::string t = core::Trim(v.AsString());
      if (t.empty()) return core::Variant::Null();
      return core::Variant(core::StrToFloat(t));
    }
    return core::Variant(v.AsFloat());
  }
  // The result is tagged as a date even when a plain number came in, so later reads see a date
  // value.
  if (IsDateType(dataType_)) {
    if (v.IsText()) {
      std::string t = core::Trim(v.AsString());
      if (t.empty()) return core::Variant::Null();
      return core::Variant::FromDate(core::StrToDateTime(t));
    }
    return core::Variant::FromDate(v.AsDateTime());
  }
  if (dataType_ == TFieldType::ftBoolean) return core::Variant(v.AsBoolean());
  // Bytes are kept as they are; anything else is turned to text and wrapped as bytes.
  if (dataType_ == TFieldType::ftBlob || dataType_ == TFieldType::ftOraBlob ||
      dataType_ == TFieldType::ftGraphic)
    return v.VarType() == core::varBytes ? v : core::Variant::FromBytes(v.AsString());
  // The size limit below applies to the string types, not to memos, and a size of 0 means no
  // limit. With size 5, "ABCDEFG" is stored as "ABCDE".
  if (dataType_ == TFieldType::ftString || dataType_ == TFieldType::ftFixedChar ||
      dataType_ == TFieldType::ftWideString || dataType_ == TFieldType::ftMemo ||
      dataType_ == TFieldType::ftOraClob || dataType_ == TFieldType::ftFmtMemo) {
    if (v.VarType() == core::varBytes) return core::Variant(v.RawText());
    std::string s = v.AsString();
    // An empty text is Null, as in the original's string fields and in Oracle.
    if (s.empty()) return core::Variant::Null();
    // A text longer than the column is cut, as the original's string fields do.
    if (size_ > 0 && (dataType_ == TFieldType::ftString || dataType_ == TFieldType::ftFixedChar ||
                      dataType_ == TFieldType::ftWideString) &&
        static_cast<long>(core::Length(s)) > size_)
      s = core::Copy(s, 1, size_);
    return core::Variant(std::move(s));
  }
  // Types without a rule above, such as ftGuid or ftVariant, store the value unchanged.
  return v;
}

// Coerce runs before the dataset is called, so a failed conversion leaves the record untouched.
// The typed setters below only wrap their argument, so text set on a date field is parsed here
// too.
void TField::SetValue(const core::Variant& v) { dataSet_.SetFieldData(*this, Coerce(v)); }
void TField::SetAsString(const std::string& s) { SetValue(core::Variant(s)); }
void TField::SetAsInteger(int64_t v) { SetValue(core::Variant(v)); }
void TField::SetAsFloat(double v) { SetValue(core::Variant(v)); }
void TField::SetAsDateTime(core::TDateTime v) { SetValue(core::Variant::FromDate(v)); }
void TField::SetAsBoolean(bool v) { SetValue(core::Variant(v)); }

// The list is const but the field returned is not, so callers can set values through it. The
// negative test must come before the cast to size_t.
TField& TFields::operator[](int i) const {
  if (i < 0 || i >= Count())
    throw core::EListError("List index out of bounds (" + std::to_string(i) + ")");
  return *items_[static_cast<size_t>(i)];
}

}  // namespace db
