// The Oracle dialect translator: one statement as the module writes it for
// Oracle in, the SQLite text (or, for an anonymous block, the parsed block:
// platform/db/oracle/Plsql.h) out, with the Oracle types of the result
// columns.
//
// The translator never runs anything; it raises EOracleError before any step
// exists when the text is malformed or uses a construct the embedded
// database does not offer (the message names the construct).
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/db/FieldTypes.h"

namespace db::oracle {

enum class SqlKind { Unknown, Number, Integer, Text, Date, Clob, Blob };

// SqlType::scale of a type that gives none (NUMBER, FLOAT); Oracle's scales
// run from -84 to 127.
inline constexpr int kNoScale = -1000;

struct SqlType {
  SqlKind kind = SqlKind::Unknown;
  int size = 0;       // characters of VARCHAR2/CHAR
  bool fixed = false; // CHAR: values blank-padded to size
  int precision = 0;  // NUMBER(p,s); 0 when not given
  int scale = kNoScale;
};

// "NUMBER(9,0)", "VARCHAR2(60)", "DATE"... (also the declared types we give
// SQLite columns). Unknown text gives SqlKind::Unknown.
SqlType ParseDeclaredType(const std::string& declared);
TFieldType FieldTypeOf(const SqlType& t);

struct ColumnDef {
  std::string name;  // as stored (unquoted names upper case)
  SqlType type;
  bool notNull = false;
  // The table's primary key held as SQLite's rowid (see kKeyColumnsTable):
  // every value written into it goes through ora_key_in.
  bool rowidKey = false;
};

struct TableDef {
  std::string name;  // "SCHEMA.TABLE"
  std::vector<ColumnDef> columns;
  bool temporary = false;  // a global temporary table
  const ColumnDef* Find(const std::string& column) const;  // nullptr when absent
};

// A session's tables by upper-case "SCHEMA.TABLE", as both backends keep
// them for the translator.
using TableMap = std::unordered_map<std::string, TableDef>;
// The table of that name (any case); for an unqualified name the user's
// schema does not hold, the one table of that name in any schema (the
// host's public synonyms), nullptr when none or several.
const TableDef* LookupTable(const TableMap& tables, const std::string& name);

struct Translation;

// How deep a statement or block may nest (parentheses, argument lists,
// subqueries, NOT and signs; blocks and statement lists of a block): past
// it the text is refused with "Oracle construct not supported by the
// embedded database: nesting deeper than 100 levels" before the recursive
// parsers can exhaust the stack. SQLite itself stops near 100 levels of
// parentheses; the module's statements nest a few levels.
inline constexpr int kMaxNesting = 100;

// What the translator needs to know about the database. Lookups return
// nullptr/false when nothing is found; the pointer lives until the next
// catalog change.
class Catalog {
public:
  virtual ~Catalog() = default;
  virtual const TableDef* FindTable(const std::string& qualifiedName) = 0;  // upper case
  virtual bool IsHostFunction(const std::string& qualifiedName) const = 0;
  virtual bool IsHostProcedure(const std::string& qualifiedName) const = 0;
  virtual std::string DefaultSchema() const = 0;
  // Database links. The tables, views and sequences behind link L are stored
  // as "SCHEMA.NAME@L". A session working at the far end of a link (see
  // db::sqlite::RemoteSession) gives its link here: every name it writes
  // without a link is then one of that side.
  virtual std::string LinkScope() const { return {}; }
  virtual bool LinkExists(const std::string& link) = 0;  // upper case
  // A statement inside an anonymous block, checked when the block is read:
  // its translation (a database may also compile it, so that an unknown
  // column fails before the block runs). Raises EOracleError.
  virtual Translation CheckStatement(const std::string& sql);
};

// Session: ALTER SESSION SET (Translation::settings).
enum class StatementKind { Query, Dml, Ddl, Block, Commit, Rollback, NoOp, Session };

struct ResultColumn {
  std::string name;  // the column heading Oracle reports
  SqlType type;      // Unknown when not inferred (a star column, a bind...)
};

namespace plsql {
struct Program;
}

// One SQLite statement to run; its binds are ?N, N being the 1-based
// position in Translation::bindNames.
struct Step {
  std::string sql;
  bool changesCatalog = false;     // DDL
  // DML with Translation::bindChecks: the same statement with those binds
  // converted and checked in SQL, run when a value does not pass the check
  // before binding (so that the error is raised at the row, as Oracle does,
  // and an UPDATE that meets no row raises none).
  std::string checkedSql;
};

// A bind that goes as it stands into a column (it appears once in the
// statement, its value's type is the column's family): Step::sql has it bare,
// and the connection converts and checks its value before binding
// (oracle::IntoNumber, oracle::TextFits in Functions.h). The sizes are the
// column's own: the table holds no CHECK for them, and every other value
// is checked in the SQL text around it.
struct BindCheck {
  int bind = 0;        // 1-based position in Translation::bindNames
  SqlType column;      // the column's type
  bool key = false;    // the table's rowid key
};

// FOR UPDATE of a query: how long it waits for the rows (the database's
// write lock here) held by another session.
enum class LockWait { None, Wait, NoWait, Seconds };

struct Translation {
  StatementKind kind = StatementKind::Query;
  std::vector<std::string> bindNames;  // distinct, upper case, in order of first use
  // Binds (1-based positions in bindNames) compared with a NUMBER column: a
  // whole number bound there may go in its integer form, for the index.
  std::vector<int> seekBinds;
  std::vector<BindCheck> bindChecks;  // DML (see BindCheck)
  std::vector<Step> steps;
  std::shared_ptr<const plsql::Program> program;  // Block: the parsed block
  std::vector<ResultColumn> columns;   // queries only; empty when a star was used
  bool hasStar = false;
  // Row state ids (SessionContext::rowStates) of the statement's sequences
  // referenced more than once; cleared before each run.
  std::vector<int64_t> stateIds;
  LockWait lock = LockWait::None;      // FOR UPDATE
  int lockSeconds = 0;                 // FOR UPDATE WAIT n
  std::vector<std::pair<std::string, std::string>> settings;  // Session: (parameter, value)
};

// The types of a run's bind values by bind name (upper case). Oracle takes
// a bind's type from the value bound, and so does the translation: a text
// bound against a NUMBER column is converted to a number, a number bound
// against a VARCHAR2 column converts the column. A bind not listed (or
// listed Unknown) holds NULL. A whole number (an integer value, not a
// floating one that happens to be whole) goes into a NUMBER column as it
// is: only a conversion would change it.
struct BindType {
  std::string name;
  SqlKind kind = SqlKind::Unknown;
  bool whole = false;
};
using BindTypes = std::vector<BindType>;

// A single-column primary key of an integral NUMBER(p) type, p <= 18, is
// stored as SQLite's rowid ("INTEGER PRIMARY KEY": the table's own b-tree
// key, no separate index), while the catalog keeps its Oracle type: this
// table holds the declared type of each such column, which SQLite only knows
// as "INTEGER". Created by the DDL that needs it.
inline constexpr const char* kKeyColumnsTable = "ORA$KEY_COLUMNS";
inline constexpr const char* kKeyColumnsDdl =
    "CREATE TABLE IF NOT EXISTS \"ORA$KEY_COLUMNS\" (TABLE_NAME TEXT PRIMARY KEY, COLUMN_NAME TEXT NOT NULL, "
    "DECLARED_TYPE TEXT NOT NULL)";

// Without `bindTypes` every bind is typed by its context only.
Translation Translate(const std::string& oracleSql, Catalog& catalog, const BindTypes* bindTypes = nullptr);

// The SQLite name of an Oracle table: "SCHEMA.TABLE" quoted.
std::string QuoteIdent(const std::string& name);

}  // namespace db::oracle
#pragma GCC visibility pop
