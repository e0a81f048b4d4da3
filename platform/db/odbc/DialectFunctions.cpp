// The SQLite extension entry point of the ODBC backend's test road (see
// DialectFunctions.h).
//
// SQLite looks up "sqlite3_extension_init" first and then a name made from
// the file's ("libnfplatform.so" -> "sqlite3_nfplatform_init"); the generic
// name is left alone so that no other extension's loading finds this one.
#include "platform/db/odbc/DialectFunctions.h"

#include <dlfcn.h>
#include <sqlite3.h>

#include <climits>
#include <cstdlib>

namespace db::odbc {

namespace {

struct Opening {
  oracle::SessionContext* context = nullptr;
  bool loaded = false;
};
thread_local Opening t_opening;

void NoSequences(sqlite3_context* ctx, int, sqlite3_value**) {
  sqlite3_result_error(ctx, "Oracle construct not supported on the ODBC test road: sequences (NEXTVAL, CURRVAL)", -1);
}

}  // namespace

DialectFunctionsScope::DialectFunctionsScope(oracle::SessionContext* context) { t_opening = {context, false}; }
DialectFunctionsScope::~DialectFunctionsScope() { t_opening = {}; }
bool DialectFunctionsScope::Loaded() const { return t_opening.loaded; }

std::string DialectExtensionPath() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&DialectExtensionPath), &info) || !info.dli_fname) return "";
  char resolved[PATH_MAX];
  if (realpath(info.dli_fname, resolved)) return resolved;
  return info.dli_fname;
}

}  // namespace db::odbc

// Exported: SQLite finds it by name in the library (the rest of the library
// is hidden).
extern "C" __attribute__((visibility("default"))) int sqlite3_nfplatform_init(sqlite3* db, char** error,
                                                                              const void* /*api*/) {
  db::odbc::Opening& o = db::odbc::t_opening;
  if (!o.context) {
    if (error) *error = sqlite3_mprintf("the dialect's functions load only while the ODBC backend connects");
    return SQLITE_ERROR;
  }
  db::oracle::RegisterFunctions(db, o.context);
  sqlite3_create_function_v2(db, "ora_nextval", 1, SQLITE_UTF8, nullptr, &db::odbc::NoSequences, nullptr, nullptr,
                             nullptr);
  sqlite3_create_function_v2(db, "ora_currval", 1, SQLITE_UTF8, nullptr, &db::odbc::NoSequences, nullptr, nullptr,
                             nullptr);
  // As the embedded database: Oracle's LIKE tells case apart, a double-quoted
  // name that matches nothing fails, and DUAL exists.
  sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  sqlite3_exec(db,
               "CREATE TABLE IF NOT EXISTS \"DUAL\" (\"DUMMY\" VARCHAR2(1)); "
               "INSERT INTO \"DUAL\" SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM \"DUAL\")",
               nullptr, nullptr, nullptr);
  o.loaded = true;
  return SQLITE_OK;
}
