// The statement log a backend keeps (see Connection::StatementLog): what the
// client sent, with its bind values, before it runs, for tests and diagnosis.
//
// Off unless asked for: test fixtures turn it on, and so does the setting
// NF_STATEMENT_LOG (statement_log in the configuration file) for sessions
// opened with the default options. When on it keeps the latest statements
// within both bounds; past either, the oldest go (a quarter of the bound at
// a time, so that appending stays cheap), and the latest always stays. A role
// password ("SET ROLE R IDENTIFIED BY secret") is kept as "********", and so
// is the value of a bind whose name begins with "SECRET_" (a token).
//
// Cost per run: the entries of a statement's runs share its text (a
// reference each, see LoggedText), and the entries that fall out of the
// bounds are kept aside and written over by the next runs, as a ring does,
// so that a long session's log allocates nothing but what a run's binds
// hold beyond the entry they reuse.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <cstddef>
#include <string>
#include <vector>

#include "platform/db/Backend.h"

namespace db {

struct StatementLogOptions {
  bool enabled = false;
  size_t maxEntries = 10000;
  size_t maxBytes = 16 * 1024 * 1024;  // statement texts and bind values
};
// What the settings ask for: on when the setting is 1, on, yes or true (in
// any letter case), with the default bounds.
StatementLogOptions StatementLogFromSettings();

// The text as it may be logged: a role password reads "********".
std::string MaskSecrets(const std::string& sql);
// MaskSecrets' text, to be shared by the log entries of a statement's runs.
inline LoggedText MaskedText(const std::string& sql) { return LoggedText(MaskSecrets(sql)); }

// The log of one session.
class StatementLogBuffer {
public:
  explicit StatementLogBuffer(const StatementLogOptions& options) : options_(options) {}
  bool Enabled() const { return options_.enabled; }
  // Nothing when the log is off.
  void Append(const std::string& sql, const std::vector<Bind>& binds);
  // A text already masked (MaskedText), kept by the caller for the later
  // runs of its statement: the entries share it.
  void Append(const LoggedText& text, const std::vector<Bind>& binds);
  const std::vector<LogEntry>& Entries() const { return entries_; }
  void Clear();

private:
  void Trim();

  StatementLogOptions options_;
  std::vector<LogEntry> entries_;
  std::vector<size_t> sizes_;  // of each entry, as counted against maxBytes
  std::vector<LogEntry> spare_;  // entries trimmed off, written over by the next runs
  size_t bytes_ = 0;
};

}  // namespace db
#pragma GCC visibility pop
