// Field data types, in the original's numbering order, and parameter
// directions. Shared by the dataset classes and the backends.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <string>

namespace db {

enum class TFieldType {
  ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
  ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
  ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
  ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant,
  ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd, ftFixedWideChar, ftWideMemo
};

enum class TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

std::string FieldTypeName(TFieldType t);  // "ftString"...

}  // namespace db
#pragma GCC visibility pop
