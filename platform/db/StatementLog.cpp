// The statement log shared by the backends.
#include "platform/db/StatementLog.h"

#include <strings.h>

#include <cctype>

#include "platform/core/Settings.h"

namespace db {

namespace {

// Keeps a bounded in-memory record of a session's statements and bind values, with secrets
// replaced before an entry is stored. Append fills an entry, reusing one from spare_ when it can,
// records its size, and calls Trim once either bound is passed. Trim moves the oldest entries to
// spare_. entries_ and sizes_ run in parallel, oldest first, and bytes_ is the sum of sizes_, so
// the three must change together.
std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A text shared by several entries is counted in full for each of them, so the total can exceed
// the memory really held.
size_t SizeOf(const LogEntry& e) {
  size_t n = sizeof(LogEntry) + e.sql.size();
  for (const auto& b : e.binds) n += sizeof(Bind) + b.name.size() + b.value.RawText().size();
  return n;
}

// A bind named "SECRET_..." (any letter case) carries a secret (a token):
// the log keeps its name and type, and "********" as its value.
bool BindSecreto(const Bind& b) { return b.name.size() > 7 && strncasecmp(b.name.c_str(), "SECRET_", 7) == 0; }

}  // namespace

StatementLogOptions StatementLogFromSettings() {
  StatementLogOptions o;
  const std::string s = Upper(core::Setting("NF_STATEMENT_LOG", "statement_log"));
  o.enabled = s == "1" || s == "ON" || s == "YES" || s == "TRUE";
  return o;
}

// Only a SET statement with both ROLE and IDENTIFIED BY is changed; other text comes back as it
// was. Upper works byte by byte, so positions found in the upper-case copy hold in sql too.
std::string MaskSecrets(const std::string& sql) {
  size_t b = sql.find_first_not_of(" \t\r\n");
  if (b == std::string::npos || strncasecmp(sql.c_str() + b, "SET", 3) != 0) return sql;
  std::string upper = Upper(sql);
  size_t role = upper.find("ROLE", b + 3);
  size_t by = upper.find("IDENTIFIED BY", b + 3);
  if (role == std::string::npos || by == std::string::npos) return sql;
  // Skips the 13 characters of "IDENTIFIED BY". In "SET ROLE R IDENTIFIED BY secret" by is 11,
  // start moves from 24 to 25 past the blank, and end stops at 31.
  size_t start = by + 13;
  while (start < sql.size() && std::isspace(static_cast<unsigned char>(sql[start]))) ++start;
  size_t end = start;
  while (end < sql.size() && !std::isspace(static_cast<unsigned char>(sql[end])) && sql[end] != ',' && sql[end] != ';')
    ++end;
  if (end == start) return sql;
  return sql.substr(0, start) + "********" + sql.substr(end);
}

void StatementLogBuffer::Append(const std::string& sql, const std::vector<Bind>& binds) {
  if (!options_.enabled) return;
  Append(MaskedText(sql), binds);
}

void StatementLogBuffer::Append(const LoggedText& text, const std::vector<Bind>& valores) {
  if (!options_.enabled) return;
  // The binds are copied only when one of them is secret. The caller's own vector must stay
  // unmasked, because the statement still runs with it.
  const std::vector<Bind>* escolhidos = &valores;
  std::vector<Bind> mascarados;
  for (const Bind& b : valores)
    if (BindSecreto(b)) {
      mascarados = valores;
      for (Bind& m : mascarados)
        if (BindSecreto(m) && !m.value.IsNullOrEmpty()) m.value = core::Variant(std::string("********"));
      escolhidos = &mascarados;
      break;
    }
  const std::vector<Bind>& binds = *escolhidos;
  if (spare_.empty()) {
    entries_.push_back({text, binds});
  } else {
    // Assigning into a spare entry's binds reuses their storage.
    entries_.push_back(std::move(spare_.back()));
    spare_.pop_back();
    entries_.back().sql = text;
    entries_.back().binds.assign(binds.begin(), binds.end());
  }
  sizes_.push_back(SizeOf(entries_.back()));
  bytes_ += sizes_.back();
  if (entries_.size() > options_.maxEntries || bytes_ > options_.maxBytes) Trim();
}

// Lets go of the memory too.
void StatementLogBuffer::Clear() {
  entries_.clear();
  sizes_.clear();
  spare_.clear();
  bytes_ = 0;
}

// Down to three quarters of each bound.
void StatementLogBuffer::Trim() {
  // With the default 10000 entries, the 10001st brings the log down to 7500 by dropping 2501. The
  // test on drop + 1 keeps the latest entry even when it alone is over the byte bound.
  const size_t entries = options_.maxEntries - options_.maxEntries / 4;
  const size_t bytes = options_.maxBytes - options_.maxBytes / 4;
  size_t drop = 0, dropped = 0;
  while (drop + 1 < entries_.size() && (entries_.size() - drop > entries || bytes_ - dropped > bytes))
    dropped += sizes_[drop++];
  for (size_t i = 0; i < drop; ++i) {
    spare_.push_back(std::move(entries_[i]));
    spare_.back().sql = LoggedText();  // the text of a statement no longer logged goes
  }
  entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(drop));
  sizes_.erase(sizes_.begin(), sizes_.begin() + static_cast<std::ptrdiff_t>(drop));
  bytes_ -= dropped;
}

}  // namespace db
