// The parsed form of a PL/SQL anonymous block, private to platform/db/oracle:
// the tree PlsqlParser.cpp builds and PlsqlInterpreter.cpp walks. A Program
// is immutable once parsed and shared between runs.
//
// Variables live in numbered slots that every statement of the block sees as
// binds :"PL$n": the pseudo variables (SQL%ROWCOUNT, SQLCODE...) first, then
// the others as the parser creates them.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/db/Backend.h"
#include "platform/db/oracle/Plsql.h"
#include "platform/db/oracle/Translator.h"

namespace db::oracle::plsql {

[[noreturn]] inline void Pls(const std::string& text) { throw EOracleError(6550, "ORA-06550: " + text); }

// Pseudo variables, always the first slots.
enum Pseudo { kRowCount, kFound, kNotFound, kSqlCode, kSqlErrm, kPseudoCount };

struct Expr {
  enum Kind { Const, Slot, UserBind, Sql } kind = Const;
  core::Variant value = core::Variant::Null();
  int slot = -1;
  std::string bind;  // upper case
  std::string sql;   // "SELECT ... FROM DUAL"
};

struct Target {
  int slot = -1;     // a variable or a record field
  std::string bind;  // or a bind of the caller (upper case)
};

struct Block;

struct Stmt {
  enum Kind { Null, Assign, If, Loop, While, ForRange, ForCursor, Exit, Sql, SelectInto, Call, Commit, Rollback,
              Raise, Reraise, RaiseApp, Nested, Return, Open, Fetch, Close } kind = Null;
  Target target;                       // Assign; ForRange: the index
  std::vector<Target> targets;         // SelectInto
  Expr expr, expr2;                    // Assign, Exit (condition), While, ForRange bounds, RaiseApp
  bool hasCondition = false;           // Exit
  bool reverse = false;                // ForRange
  std::vector<std::pair<Expr, std::vector<Stmt>>> branches;  // If
  std::vector<Stmt> body;              // loops; If: the ELSE part
  std::string sql;                     // Sql, SelectInto, ForCursor
  std::shared_ptr<std::map<std::string, int>> fields;  // ForCursor: record field -> slot
  std::string procedure, link;         // Call
  std::vector<Expr> args;              // Call
  std::vector<Target> argTargets;      // Call: where an argument came from (for OUT values)
  int code = 0;                        // Raise: ORA code, or a user exception's id (negative); Open, Fetch, Close: the cursor
  std::shared_ptr<Block> block;        // Nested
};

struct Handler {
  std::vector<int> codes;  // ORA codes; user exceptions as negative ids
  bool others = false;
  std::vector<Stmt> body;
};

struct Decl {
  int slot;
  Expr init;
  bool hasInit = false;
};

struct Block {
  std::vector<int> cursors;  // declared here: closed when the block ends
  std::vector<Decl> decls;
  std::vector<Stmt> body;
  std::vector<Handler> handlers;
};

struct SlotInfo {
  SqlType type;
  bool boolean = false;
  bool notNull = false;
  std::string name;  // for messages
};

// A named cursor: its query and the slots of its attributes (%FOUND,
// %NOTFOUND, %ROWCOUNT, %ISOPEN, in this order).
struct CursorDef {
  std::string sql;
  int attrSlot = -1;
};

struct Program {
  Block root;
  std::vector<SlotInfo> slots;
  std::vector<CursorDef> cursors;
  std::vector<std::string> binds;  // the caller's binds the block names (upper case, distinct)
};

// The exceptions PL/SQL predefines: their names, codes and messages.
struct Predefined {
  const char* name;
  int code;
  const char* message;
};
inline constexpr Predefined kExceptions[] = {
    {"NO_DATA_FOUND", 1403, "ORA-01403: no data found"},
    {"TOO_MANY_ROWS", 1422, "ORA-01422: exact fetch returns more than requested number of rows"},
    {"DUP_VAL_ON_INDEX", 1, "ORA-00001: unique constraint violated"},
    {"ZERO_DIVIDE", 1476, "ORA-01476: divisor is equal to zero"},
    {"VALUE_ERROR", 6502, "ORA-06502: PL/SQL: numeric or value error"},
    {"INVALID_NUMBER", 1722, "ORA-01722: invalid number"},
};

// The bind of a slot, as written in a statement (:"PL$n") and as named in a
// bind list (PL$n).
inline std::string SlotBind(int slot) { return ":\"PL$" + std::to_string(slot) + "\""; }
inline std::string SlotBindName(int slot) { return "PL$" + std::to_string(slot); }

}  // namespace db::oracle::plsql
#pragma GCC visibility pop
