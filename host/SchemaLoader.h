// Builds the host's database in the embedded backend from the schema files
// in host/schema/ (one file of Oracle DDL per schema, "KORVA.sql",
// "KORVA_NFE.sql"...), and registers the host's emulated database objects.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Backend.h"

namespace host {

// The folder of the schema files: NF_SCHEMA_DIR from the environment, else
// share/notasfiscais/schema of an installed tree (beside the program's bin/),
// else the source tree's host/schema (compiled in).
std::string SchemaDirectory();

// Runs the DDL of the named schemas ("KORVA", "KORVA_NFE"...) on the session;
// an empty list loads every schema file. Raises EOracleError naming the file
// and statement that failed. To build the far end of a database link, load
// the schemas into its session:
//   host::LoadSchemas(db::sqlite::RemoteSession(*session, "MASTER"), {"KORVA"});
// its tables are then "KORVA.X@MASTER" from the local session (seeding
// helpers can name them so).
void LoadSchemas(db::Connection& session, const std::vector<std::string>& schemas = {});

// Registers the emulated packages, procedures and functions (idempotent).
void RegisterHostObjects();

}  // namespace host
