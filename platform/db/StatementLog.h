// The statement log every backend keeps (see Connection::StatementLog): what
// the client sent, with its binds, before it runs.
#pragma once
#include <string>
#include <vector>

#include "platform/db/Backend.h"

namespace db {

// The text as it may be logged: a role password ("SET ROLE R IDENTIFIED BY
// secret") reads "********".
std::string MaskSecrets(const std::string& sql);

// Appends one entry, the text masked. A long session would otherwise keep
// every statement it ran: past 20000 entries the older half goes.
void AppendLog(std::vector<LogEntry>& log, const std::string& sql, const std::vector<Bind>& binds);

}  // namespace db
