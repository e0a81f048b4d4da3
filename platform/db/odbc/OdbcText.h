// Text work of the ODBC backend, apart from any driver so that it can be
// tested on its own: connection-string attributes, the bind markers of a
// statement, the OUT binds of anonymous blocks, the Oracle error inside a
// driver's diagnostic, and NUMBER values read as text.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/db/Backend.h"

namespace db::odbc {

// ---- Connection strings ---------------------------------------------------

struct Attribute {
  std::string key;    // as written
  std::string value;  // braces removed
};

// "A=1;B={x;y}" -> {A,1} {B,x;y}. Raises core::EDatabaseError for an
// unclosed brace.
std::vector<Attribute> ParseConnectionString(const std::string& text);
// The reverse; a value holding ';', '{' or a leading or trailing space is
// braced. Raises core::EDatabaseError for a value holding '}' (an ODBC
// connection string cannot carry it).
std::string JoinConnectionString(const std::vector<Attribute>& attributes);
// The value of `key` (any letter case); nullptr when absent.
const Attribute* FindAttribute(const std::vector<Attribute>& attributes, const std::string& key);

// ---- Bind markers -----------------------------------------------------------

enum class MarkerStyle {
  Named,     // Oracle text: ":name" (not "::", not ":="), outside quotes and comments
  Numbered,  // SQLite text from the dialect translator: "?N"
};

struct BindMarker {
  size_t pos = 0;    // where the marker starts
  size_t len = 0;    // its length, colon or question mark included
  std::string name;  // without the colon; the number for Numbered
};

// The markers of `sql` in text order; a repeated name appears each time.
std::vector<BindMarker> FindBindMarkers(const std::string& sql, MarkerStyle style);

// True when `sql` is an anonymous block (its first word, past blanks and
// comments, is BEGIN or DECLARE).
bool IsAnonymousBlock(const std::string& sql);

// What kind of value a bind carries, from its type, or from its value when
// the type is unknown.
enum class ValueClass { Text, Integer, Float, Date, Clob, Blob };
ValueClass ClassOf(const Bind& bind);

// How one ODBC parameter marker ('?') of a statement is fed.
enum class SlotUse { In, Out, InOut };
struct Slot {
  int bind = -1;  // index into the caller's binds; -1: no bind of that name (NULL)
  SlotUse use = SlotUse::In;
};

// The statement as ODBC receives it: markers turned into '?', one slot per
// '?'. OUT and IN OUT binds become Out and InOut slots.
//
// ODBC parameters are positional while Oracle's are named: where a block
// names an OUT or IN OUT bind more than once, separate markers would each be
// a variable of their own (a read after an assignment would see the value
// from before the block, and the last marker's value would come back). So
// the block is then nested in one that keeps such a bind in a variable
// (NF$OUT1, typed from the bind) and hands it back at the end:
//   DECLARE NF$OUT1 NUMBER; BEGIN NF$OUT1 := ?; <block, :x as NF$OUT1> ? := NF$OUT1; END;
struct OdbcStatement {
  std::string text;
  std::vector<Slot> slots;
};
OdbcStatement PrepareNamed(const std::string& sql, const std::vector<Bind>& binds);
// A translated statement: "?N" refers to the N-th of `bindNames`; every
// marker is an In slot indexed into `binds` by name.
OdbcStatement PrepareNumbered(const std::string& sql, const std::vector<std::string>& bindNames,
                              const std::vector<Bind>& binds);

// The index in `binds` of the bind called `name` (a leading ':' of the bind's
// name ignored, any letter case); -1 when there is none.
int FindBind(const std::vector<Bind>& binds, const std::string& name);

// ---- Diagnostics ------------------------------------------------------------

// The number of the first "ORA-nnnnn" in `text`; 0 when there is none.
int OraCodeIn(const std::string& text);
// A driver's diagnostic text as the module should see it: from the first
// "ORA-" on when there is one (the driver's "[Vendor][ODBC]..." prefix
// dropped), else the text as it is; trailing blanks and line breaks removed.
std::string OracleText(const std::string& diagnostic);

// ---- Numbers ----------------------------------------------------------------

// A NUMBER value the driver gave as text ("-12", "1.5", "1,5", "1E+30") as
// the dataset layer holds it: a whole number as an Integer when it fits 32
// bits and the column is of an integer type, else as a double when a double
// holds it exactly, else as an Int64 when it fits 64 bits, else as its exact
// decimal text; a number with a fraction or an exponent as a double. Text
// that is no number stays text.
core::Variant NumberFromText(const std::string& text, TFieldType fieldType);

// True when `text` is a plain decimal number (sign, digits, one '.' or ',');
// `normalized` then holds it with '.' as the separator.
bool IsDecimalText(const std::string& text, std::string& normalized);

}  // namespace db::odbc
#pragma GCC visibility pop
