// Field objects of a dataset: typed access to one column of the current
// record, with the original's display properties.
//
// A TField belongs to its dataset; a reference to one is good until the
// dataset closes. Every open gives fields built afresh from the columns, as
// the original's dynamic fields are (the dataset may reuse the objects'
// storage, never what was set on them).
// Readers of a Null field give "", 0, 0.0 or false; Value gives Null.
// Writers need the dataset in edit or insert state (otherwise the internal
// error "Dataset not in edit or insert mode").
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/db/FieldTypes.h"
#include "platform/db/Names.h"

namespace db {

class TDataSet;

enum class TFieldKind { fkData, fkCalculated };

class TField {
public:
  TField(TDataSet& dataSet, int index, std::string name, TFieldType type, int size,
         TFieldKind kind = TFieldKind::fkData);

  // "TStringField", "TFloatField", "TIntegerField", "TDateTimeField"...
  std::string ClassName() const;

  const std::string& FieldName() const { return fieldName_; }
  int Index() const { return index_; }
  int FieldNo() const { return index_ + 1; }
  TFieldType DataType() const { return dataType_; }
  int Size() const { return size_; }
  TFieldKind FieldKind() const { return kind_; }
  bool Calculated() const { return kind_ == TFieldKind::fkCalculated; }
  bool IsBlob() const;
  TDataSet& DataSet() const { return dataSet_; }

  // The display properties; DisplayLabel reads the field name until set.
  std::string DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
  void SetDisplayLabel(const std::string& s) { displayLabel_ = s; }
  std::string DisplayFormat;
  std::string EditFormat;
  std::string EditMask;
  bool Visible = true;
  bool ReadOnly = false;
  bool Required = false;
  int DisplayWidth() const { return displayWidth_ > 0 ? displayWidth_ : (size_ > 0 ? size_ : 10); }
  void SetDisplayWidth(int w) { displayWidth_ = w; }
  int Precision = 15;  // significant digits of float texts

  // Runs after a value was written (the original's OnChange).
  std::function<void(TField&)> OnChange;

  bool IsNull() const;
  core::Variant Value() const;
  core::Variant AsVariant() const { return Value(); }
  core::Variant OldValue() const;  // as fetched (Null for a new record)
  core::Variant NewValue() const { return Value(); }
  std::string AsString() const;
  int64_t AsInteger() const;
  double AsFloat() const;
  double AsCurrency() const { return AsFloat(); }
  core::TDateTime AsDateTime() const;
  bool AsBoolean() const;
  // The text a control shows: DisplayFormat, the edit mask or the value's text.
  std::string DisplayText() const;
  // Blob and memo fields: whether the value changed in this edit.
  bool Modified() const { return modified_; }

  void SetValue(const core::Variant& v);
  void SetAsVariant(const core::Variant& v) { SetValue(v); }
  void SetAsString(const std::string& s);
  void SetAsInteger(int64_t v);
  void SetAsFloat(double v);
  void SetAsCurrency(double v) { SetAsFloat(v); }
  void SetAsDateTime(core::TDateTime v);
  void SetAsBoolean(bool v);
  void Clear() { SetValue(core::Variant::Null()); }

  // Converts `v` to the value this field stores (raises EConvertError or
  // EVariantTypeCastError for text that is not a number or a date).
  core::Variant Coerce(const core::Variant& v) const;

private:
  friend class TDataSet;
  // Makes this object what the constructor would make of these arguments
  // (the dataset reuses field objects across opens). Every member below
  // must be reset here or in Renew.
  void Reinit(int index, const std::string& name, TFieldType type, int size, TFieldKind kind);
  // Reinit for a field kept at column `index` with the name, type, size
  // and kind it has: everything else as the constructor leaves it.
  void Renew(int index) {
    DisplayFormat.clear();
    EditFormat.clear();
    EditMask.clear();
    Visible = true;
    ReadOnly = false;
    Required = false;
    Precision = 15;
    if (OnChange) OnChange = nullptr;
    index_ = index;
    displayLabel_.clear();
    displayWidth_ = 0;
    modified_ = false;
  }
  const core::Variant& Data() const;  // the current value without a copy; Empty reads as Null

  TDataSet& dataSet_;
  int index_;
  std::string fieldName_;
  TFieldType dataType_;
  int size_;
  TFieldKind kind_;
  std::string displayLabel_;
  int displayWidth_ = 0;
  bool modified_ = false;
};

// The fields of a dataset in column order. Lookups by name ignore case.
class TFields {
public:
  int Count() const { return static_cast<int>(items_.size()); }
  // Raises EListError out of bounds.
  TField& operator[](int i) const;
  TField& Fields(int i) const { return (*this)[i]; }
  TField* FindField(std::string_view name) const {  // nullptr when absent
    for (const auto& f : items_)
      if (SameName(f->FieldName(), name)) return f.get();
    return nullptr;
  }

  std::vector<std::unique_ptr<TField>>::const_iterator begin() const { return items_.begin(); }
  std::vector<std::unique_ptr<TField>>::const_iterator end() const { return items_.end(); }

private:
  friend class TDataSet;
  std::vector<std::unique_ptr<TField>> items_;
};

}  // namespace db
#pragma GCC visibility pop
