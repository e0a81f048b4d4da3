// PL/SQL anonymous blocks for the embedded database: a parser that turns a
// block into a small tree, and an interpreter that walks it. Every SQL
// statement and every expression of the block runs through the dialect
// translator as a statement of its own, with the block's variables bound as
// parameters (named :"PL$n"), so PL/SQL inherits the dialect's semantics.
//
// The whole block is parsed before anything runs: a construct the layer does
// not offer fails with EOracleError naming it, and nothing has happened yet.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/db/Backend.h"

namespace db::oracle {

class Catalog;
struct Nls;

namespace plsql {

// What a running block needs from its session. References live for the run.
class Engine {
public:
  virtual ~Engine() = default;
  // One statement of the dialect (a query, DML), with the block's binds.
  virtual StatementResult RunSql(const std::string& sql, std::vector<Bind>& binds) = 0;
  // A host procedure, at the database link `link` when not empty; OUT and
  // IN OUT arguments come back in `args`.
  virtual void CallProcedure(const std::string& name, const std::string& link, std::vector<core::Variant>& args) = 0;
  // COMMIT / ROLLBACK inside the block: the session's whole work.
  virtual void CommitWork() = 0;
  virtual void RollbackWork() = 0;
  // The session's NLS settings, for the block's own conversions
  // (assignments to typed variables).
  virtual const Nls& Settings() const = 0;
};

struct Program;  // the parsed block; immutable, shareable between runs

// Raises EOracleError for a malformed block ("ORA-06550: ..."), for an
// embedded statement the translator refuses, and for a construct the layer
// does not support ("Oracle construct not supported by the embedded
// database: ...", nesting past kMaxNesting included).
std::shared_ptr<const Program> Parse(const std::string& text, Catalog& catalog);

// Runs the block. `binds` are the caller's: OUT and IN OUT binds assigned in
// the block get their new values. A bind the block names that `binds` lacks
// raises ORA-01008 ("not all variables bound") before anything runs. An exception no handler takes leaves as
// EOracleError with the database's code and text ("ORA-01403: no data
// found", "ORA-20001: ..."); what the block did before it is left to the
// caller to undo.
void Run(const Program& program, Engine& engine, std::vector<Bind>& binds);

}  // namespace plsql
}  // namespace db::oracle
#pragma GCC visibility pop
