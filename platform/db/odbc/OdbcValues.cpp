// The ODBC session's values: the caller's binds as ODBC parameters (large
// texts and LOBs sent in pieces; what a driver would cut or turn into NULL
// refused), and the values of result columns and OUT parameters read back.
#include "platform/db/odbc/OdbcSession.h"

namespace db::odbc::detail {

// The backend stores a value exactly or refuses it.
void OdbcConnection::Unstorable(const Bind& bind, const std::string& what) {
  throw core::EDatabaseError("The value of the parameter '" + bind.name + "' " + what +
                             ", which the database cannot store");
}

// Picks a C type, an SQL type and a data address from the value, then binds once at the end.
// Nothing is sent here: the driver keeps the addresses and reads them at execution, so both `p`
// and the bind's value must stay alive and unmoved until then. `n` counts from 1; a null `bind`
// goes as NULL.
void OdbcConnection::BindIn(SQLHSTMT s, SQLUSMALLINT n, const Bind* bind, ParamBuffer& p) {
  const core::Variant* v = bind ? &bind->value : nullptr;
  ValueClass cls = bind ? ClassOf(*bind) : ValueClass::Text;
  SQLSMALLINT sqlType = SQL_VARCHAR;
  SQLULEN size = 1;
  SQLSMALLINT digits = 0;
  SQLPOINTER data = p.text.data();
  SQLLEN capacity = 0;
  // A NULL is typed from the bind's class, as there is no value to go by. The data address is not
  // read once the indicator says SQL_NULL_DATA.
  auto null = [&] {
    p.ind = SQL_NULL_DATA;
    switch (cls) {
      case ValueClass::Integer: p.cType = SQL_C_SBIGINT; sqlType = SQL_BIGINT; data = &p.i; break;
      case ValueClass::Float: p.cType = SQL_C_DOUBLE; sqlType = SQL_DOUBLE; data = &p.d; break;
      case ValueClass::Date:
        if (translate_) {
          p.cType = SQL_C_DOUBLE; sqlType = SQL_DOUBLE; data = &p.d;
        } else {
          p.cType = SQL_C_TYPE_TIMESTAMP; sqlType = SQL_TYPE_TIMESTAMP; size = 19; data = &p.ts;
        }
        break;
      case ValueClass::Blob: p.cType = SQL_C_BINARY; sqlType = SQL_VARBINARY; break;
      default: p.cType = SQL_C_CHAR; sqlType = SQL_VARCHAR; break;
    }
  };
  auto stream = [&](const std::string& bytes, bool binary) {
    // Keeps the address of the text, not a copy. The data address is a token, the marker's number:
    // execution stops with SQL_NEED_DATA and the pieces are sent then. The indicator announces the
    // length as -100 minus the byte count, so 5000 bytes give -5100.
    p.stream = &bytes;
    p.cType = binary ? SQL_C_BINARY : SQL_C_CHAR;
    sqlType = binary ? SQL_LONGVARBINARY : SQL_LONGVARCHAR;
    size = bytes.size();
    p.ind = SQL_LEN_DATA_AT_EXEC(static_cast<SQLLEN>(bytes.size()));
    data = reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(n));  // the token SQLParamData gives back
  };
  // Past this test `bind` is not null, which the calls of Unstorable(*bind, ...) below rely on.
  if (!v || v->IsNullOrEmpty()) {
    null();
  } else {
    // The value's own type decides from here on, not the class of the bind: a date in an untyped
    // bind still goes as a date. The class only settles how text and bytes travel.
    switch (v->VarType()) {
      case core::varBoolean: case core::varSmallint: case core::varInteger: case core::varShortInt:
      case core::varByte: case core::varWord: case core::varLongWord: case core::varInt64:
        p.i = v->AsInt64();
        p.cType = SQL_C_SBIGINT; sqlType = SQL_BIGINT; data = &p.i;
        break;
      case core::varDouble: case core::varSingle: case core::varCurrency:
        p.d = v->AsFloat();
        if (std::isnan(p.d)) Unstorable(*bind, "is not a number (NaN)");  // a driver would store NULL
        p.cType = SQL_C_DOUBLE; sqlType = SQL_DOUBLE; data = &p.d;
        break;
      case core::varDate:
        if (translate_) {
          // On the translated road a date is stored as its day number; ReadTranslated turns that
          // number back into a date.
          p.d = v->AsFloat();
          p.cType = SQL_C_DOUBLE; sqlType = SQL_DOUBLE; data = &p.d;
        } else {
          // 19 is the length of yyyy-mm-dd hh:mm:ss; with `digits` at 0 no fraction of a second is
          // declared.
          p.ts = ToTimestamp(v->AsFloat());
          p.cType = SQL_C_TYPE_TIMESTAMP; sqlType = SQL_TYPE_TIMESTAMP; size = 19; data = &p.ts;
        }
        break;
      case core::varBytes: {
        const std::string& bytes = v->RawText();
        if (bytes.empty()) {
          null();
        } else if (cls == ValueClass::Blob || bytes.size() > kLongBytes) {
          stream(bytes, true);
        } else {
          p.cType = SQL_C_BINARY; sqlType = SQL_VARBINARY; size = bytes.size();
          data = const_cast<char*>(bytes.data());
          p.ind = static_cast<SQLLEN>(bytes.size());
        }
        break;
      }
      default: {
        const std::string& text = v->RawText();
        // A driver ends a text at its first NUL.
        if (text.find('\0') != std::string::npos) Unstorable(*bind, "holds a NUL character");
        std::string decimal;
        if (text.empty()) {  // Oracle: '' is NULL
          null();
        } else if (!translate_ && (cls == ValueClass::Integer || cls == ValueClass::Float) &&
                   IsDecimalText(text, decimal)) {
          // A NUMBER beyond 64 bits travels as its exact digits.
          p.text = decimal;
          // In "-123.45" the point is at index 4 of 7 characters, so digits = 7 - 4 - 1 = 2. The
          // size 7 also counts the sign and the point, which makes it an upper bound for the
          // precision.
          size_t point = decimal.find('.');
          digits = point == std::string::npos ? 0 : static_cast<SQLSMALLINT>(decimal.size() - point - 1);
          p.cType = SQL_C_CHAR; sqlType = SQL_DECIMAL;
          size = std::max<SQLULEN>(1, decimal.size());
          data = p.text.data();
          p.ind = static_cast<SQLLEN>(p.text.size());
        } else if (cls == ValueClass::Clob || cls == ValueClass::Blob || text.size() > kLongText) {
          // A text for a BLOB bind goes as binary; a text over kLongText is streamed even when the
          // bind names no LOB type.
          stream(text, cls == ValueClass::Blob);
        } else {
          p.cType = SQL_C_CHAR; sqlType = SQL_VARCHAR; size = text.size();
          data = const_cast<char*>(text.data());
          p.ind = static_cast<SQLLEN>(text.size());
        }
        break;
      }
    }
  }
  SQLRETURN rc = SQLBindParameter(s, n, SQL_PARAM_INPUT, p.cType, sqlType, size, digits, data, capacity, &p.ind);
  if (!Ok(rc)) Raise(Diagnostics(SQL_HANDLE_STMT, s));
}

// An OUT or IN OUT parameter: room for the value, typed from the bind.
void OdbcConnection::BindOut(SQLHSTMT s, SQLUSMALLINT n, const Bind& bind, SlotUse use, ParamBuffer& p) {
  // The bind's class decides the buffer here, as the value that comes back is not known yet. The
  // driver writes to these addresses during execution, so `p` must stay in place until ReadOut has
  // run.
  ValueClass cls = ClassOf(bind);
  bool in = use == SlotUse::InOut && !bind.value.IsNullOrEmpty();
  SQLSMALLINT sqlType = SQL_VARCHAR;
  SQLULEN size = 0;
  SQLPOINTER data = nullptr;
  SQLLEN capacity = 0;
  // Set first, so that a plain OUT, or an IN OUT without a value, goes in as NULL; the branches
  // overwrite it only when there is something to send.
  p.ind = SQL_NULL_DATA;
  switch (cls) {
    case ValueClass::Integer:
      p.cType = SQL_C_SBIGINT; sqlType = SQL_BIGINT; data = &p.i;
      if (in) { p.i = bind.value.AsInt64(); p.ind = 0; }
      break;
    case ValueClass::Float:
      p.cType = SQL_C_DOUBLE; sqlType = SQL_DOUBLE; data = &p.d;
      if (in) { p.d = bind.value.AsFloat(); p.ind = 0; }
      if (in && std::isnan(p.d)) Unstorable(bind, "is not a number (NaN)");
      break;
    case ValueClass::Date:
      p.cType = SQL_C_TYPE_TIMESTAMP; sqlType = SQL_TYPE_TIMESTAMP; size = 19; data = &p.ts;
      if (in) { p.ts = ToTimestamp(bind.value.AsDateTime()); p.ind = 0; }
      break;
    default: {
      bool binary = cls == ValueClass::Blob;
      p.cType = binary ? SQL_C_BINARY : SQL_C_CHAR;
      sqlType = binary ? SQL_VARBINARY : (cls == ValueClass::Clob ? SQL_LONGVARCHAR : SQL_VARCHAR);
      std::string value = in ? (binary ? bind.value.RawText() : bind.value.AsString()) : std::string();
      if (!binary && value.find('\0') != std::string::npos) Unstorable(bind, "holds a NUL character");
      if (value.size() > kOutBytes)
        throw core::EDatabaseError("The value of the IN OUT parameter '" + bind.name + "' is longer than " +
                                   std::to_string(kOutBytes) + " bytes");
      // One byte more than the limit, for the NUL a driver puts after a text. The length test
      // above keeps the copy inside the buffer, and `data` is taken only after this assign, which
      // may move it.
      p.text.assign(kOutBytes + 1, '\0');
      std::memcpy(p.text.data(), value.data(), value.size());
      if (in && !value.empty()) p.ind = static_cast<SQLLEN>(value.size());
      size = kOutBytes;
      data = p.text.data();
      // The capacity of a text includes its closing NUL, while binary data has none: both leave
      // kOutBytes for the value itself.
      capacity = static_cast<SQLLEN>(binary ? kOutBytes : kOutBytes + 1);
      break;
    }
  }
  SQLSMALLINT io = use == SlotUse::InOut ? SQL_PARAM_INPUT_OUTPUT : SQL_PARAM_OUTPUT;
  SQLRETURN rc = SQLBindParameter(s, n, io, p.cType, sqlType, size, 0, data, capacity, &p.ind);
  if (!Ok(rc)) Raise(Diagnostics(SQL_HANDLE_STMT, s));
}

core::Variant OdbcConnection::ReadOut(const Bind& bind, const ParamBuffer& p) {
  if (p.ind == SQL_NULL_DATA) return core::Variant::Null();
  switch (p.cType) {
    case SQL_C_SBIGINT:
      // 2147483647 comes back as an int, 2147483648 as an int64_t.
      if (p.i >= INT32_MIN && p.i <= INT32_MAX) return core::Variant(static_cast<int>(p.i));
      return core::Variant(static_cast<int64_t>(p.i));
    case SQL_C_DOUBLE: return core::Variant(p.d);
    case SQL_C_TYPE_TIMESTAMP: {
      core::Variant v;
      FromTimestamp(p.ts, v);
      return v;
    }
    default: {
      // The driver reports the full length even when it had to cut the value to the buffer, so a
      // longer one is refused instead of returned short. SQL_NO_TOTAL is negative and must not
      // reach the cast below.
      if (p.ind == SQL_NO_TOTAL || p.ind > static_cast<SQLLEN>(kOutBytes))
        throw core::EDatabaseError("The value of the OUT parameter '" + bind.name + "' is longer than " +
                                   std::to_string(kOutBytes) + " bytes");
      std::string value(p.text.data(), static_cast<size_t>(p.ind));
      return p.cType == SQL_C_BINARY ? core::Variant::FromBytes(std::move(value)) : core::Variant(std::move(value));
    }
  }
}

// Reads a long value in pieces; false for NULL.
bool OdbcConnection::GetPieces(SQLHSTMT s, SQLUSMALLINT col, SQLSMALLINT cType, std::string& out) {
  // Repeated SQLGetData calls on one column go on where the last one stopped. The string is
  // emptied first because the pieces are appended; an empty value gives true with an empty string,
  // unlike NULL.
  out.clear();
  piece_.resize(kPiece);
  // Each piece of text ends in a NUL that takes one byte of the buffer; binary pieces have none.
  const size_t room = cType == SQL_C_CHAR ? kPiece - 1 : kPiece;
  for (;;) {
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(s, col, cType, piece_.data(), static_cast<SQLLEN>(piece_.size()), &ind);
    // The regular end after a last piece whose length was given as SQL_NO_TOTAL.
    if (rc == SQL_NO_DATA) break;
    if (!Ok(rc)) Raise(Diagnostics(SQL_HANDLE_STMT, s));
    if (ind == SQL_NULL_DATA) return false;
    // `ind` is what was left before this call, not what was copied. Were kPiece 100, a text of 250
    // bytes would report 250, 151 and 52 and give pieces of 99, 99 and 52.
    bool more = ind == SQL_NO_TOTAL || ind > static_cast<SQLLEN>(room);
    out.append(piece_.data(), more ? room : static_cast<size_t>(ind));
    if (!more) break;
  }
  return true;
}

core::Variant OdbcConnection::ReadNative(SQLHSTMT s, SQLUSMALLINT col, const Column& c) {
  std::string text;
  if (IsDateType(c.sqlType)) {
    SQL_TIMESTAMP_STRUCT ts{};
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(s, col, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind);
    if (!Ok(rc)) Raise(Diagnostics(SQL_HANDLE_STMT, s));
    if (ind == SQL_NULL_DATA) return core::Variant::Null();
    core::Variant v;
    FromTimestamp(ts, v);
    return v;
  }
  if (IsBinaryType(c.sqlType)) {
    if (!GetPieces(s, col, SQL_C_BINARY, text)) return core::Variant::Null();
    return core::Variant::FromBytes(std::move(text));
  }
  // Numbers too are fetched as text. Through a double, 9007199254740993 would turn into
  // 9007199254740992; NumberFromText sees the exact digits and picks the form from the column's
  // type.
  if (!GetPieces(s, col, SQL_C_CHAR, text)) return core::Variant::Null();
  if (IsNumberType(c.sqlType)) return NumberFromText(text, c.info.type);
  return core::Variant(std::move(text));
}

// The test road reads values as the embedded database gives them for the
// dialect's type of the column.
core::Variant OdbcConnection::ReadTranslated(SQLHSTMT s, SQLUSMALLINT col, const Column& c) {
  std::string text;
  // The type found by Describe leads; the driver's own type only counts when that is unknown.
  if (c.kind == SqlKind::Blob || (c.kind == SqlKind::Unknown && IsBinaryType(c.sqlType))) {
    if (!GetPieces(s, col, SQL_C_BINARY, text)) return core::Variant::Null();
    return core::Variant::FromBytes(std::move(text));
  }
  if (!GetPieces(s, col, SQL_C_CHAR, text)) return core::Variant::Null();
  std::string plain;
  switch (c.kind) {
    case SqlKind::Date: {
      // A number is tried first, since BindIn sends dates as day numbers on this road. Other text
      // is read by the session's NLS settings, and what is no date either comes back as text
      // rather than as an error.
      core::Variant n = NumberFromText(text, TFieldType::ftFloat);
      if (n.IsNumeric()) return core::Variant::FromDate(n.AsFloat());
      double d = 0;
      if (oracle::ImplicitDate(text, ctx_.nls, d)) return core::Variant::FromDate(d);
      return core::Variant(std::move(text));
    }
    case SqlKind::Integer:
      return NumberFromText(text, TFieldType::ftInteger);
    case SqlKind::Number: {
      // A whole value becomes a double too: "12" gives 12.0, where the Integer branch asks for an
      // integer. Text that is no number is handed on as it is.
      core::Variant n = NumberFromText(text, TFieldType::ftFloat);
      return n.IsNumeric() ? core::Variant(n.AsFloat()) : n;
    }
    case SqlKind::Unknown:
      if (IsNumberType(c.sqlType)) return NumberFromText(text, TFieldType::ftInteger);
      return core::Variant(std::move(text));
    default:
      return core::Variant(std::move(text));
  }
}

// A failure gives an empty text, not an error: Describe then takes the column as one without a
// known origin.
std::string OdbcConnection::ColumnText(SQLHSTMT s, SQLUSMALLINT col, SQLUSMALLINT field) {
  SQLCHAR buf[512] = {0};
  SQLSMALLINT len = 0;
  if (!Ok(SQLColAttribute(s, col, field, buf, sizeof buf, &len, nullptr))) return "";
  return reinterpret_cast<char*>(buf);
}

std::vector<OdbcConnection::Column> OdbcConnection::Describe(SQLHSTMT s, SQLSMALLINT count, const oracle::Translation* tr) {
  std::vector<Column> cols(static_cast<size_t>(count));
  for (SQLSMALLINT i = 1; i <= count; ++i) {
    Column& c = cols[static_cast<size_t>(i - 1)];
    SQLCHAR name[512] = {0};
    SQLSMALLINT nameLen = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
    SQLULEN size = 0;
    if (!Ok(SQLDescribeCol(s, static_cast<SQLUSMALLINT>(i), name, sizeof name, &nameLen, &c.sqlType, &size, &digits,
                           &nullable)))
      Raise(Diagnostics(SQL_HANDLE_STMT, s));
    c.info.name = reinterpret_cast<char*>(name);
    if (!translate_) {
      DescribeNative(c.sqlType, size, digits, c.info);
      c.info.required = nullable == SQL_NO_NULLS;
      continue;
    }
    // The test road: the dialect's type, as the embedded database finds it.
    oracle::SqlType t;
    // With a star, or with a different count, positions in the translation need not line up with
    // those of the result, so its types are left aside.
    if (tr && !tr->hasStar && tr->columns.size() == static_cast<size_t>(count))
      t = tr->columns[static_cast<size_t>(i - 1)].type;
    std::string table = ColumnText(s, static_cast<SQLUSMALLINT>(i), SQL_DESC_BASE_TABLE_NAME);
    std::string origin = ColumnText(s, static_cast<SQLUSMALLINT>(i), SQL_DESC_BASE_COLUMN_NAME);
    // The translation's type wins over the table's, but NOT NULL comes from the table in either
    // case.
    if (!table.empty() && !origin.empty()) {
      if (const oracle::TableDef* def = Lookup(table)) {
        if (const oracle::ColumnDef* col = def->Find(origin)) {
          if (t.kind == SqlKind::Unknown) t = col->type;
          c.info.required = col->notNull;
        }
      }
    }
    c.kind = t.kind;
    c.info.type = oracle::FieldTypeOf(t);
    c.info.size = t.kind == SqlKind::Text ? t.size : 0;
    c.info.precision = t.precision;
    // A NUMBER(5,-2) has the scale -2, which is reported as 0.
    c.info.scale = t.scale < 0 ? 0 : t.scale;
    // Set when the type is unknown or a text has no declared length, so that `size` says nothing
    // about it.
    c.measured = t.kind == SqlKind::Unknown || (t.kind == SqlKind::Text && t.size == 0);
  }
  return cols;
}

}  // namespace db::odbc::detail
