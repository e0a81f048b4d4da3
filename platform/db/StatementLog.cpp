// The statement log shared by the backends.
#include "platform/db/StatementLog.h"

#include <strings.h>

#include <cctype>

namespace db {

namespace {

constexpr size_t kLogLimit = 20000;

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string MaskSecrets(const std::string& sql) {
  size_t b = sql.find_first_not_of(" \t\r\n");
  if (b == std::string::npos || strncasecmp(sql.c_str() + b, "SET", 3) != 0) return sql;
  std::string upper = Upper(sql);
  size_t role = upper.find("ROLE", b + 3);
  size_t by = upper.find("IDENTIFIED BY", b + 3);
  if (role == std::string::npos || by == std::string::npos) return sql;
  size_t start = by + 13;
  while (start < sql.size() && std::isspace(static_cast<unsigned char>(sql[start]))) ++start;
  size_t end = start;
  while (end < sql.size() && !std::isspace(static_cast<unsigned char>(sql[end])) && sql[end] != ',' && sql[end] != ';')
    ++end;
  if (end == start) return sql;
  return sql.substr(0, start) + "********" + sql.substr(end);
}

void AppendLog(std::vector<LogEntry>& log, const std::string& sql, const std::vector<Bind>& binds) {
  if (log.size() >= kLogLimit) log.erase(log.begin(), log.begin() + kLogLimit / 2);
  log.push_back({MaskSecrets(sql), binds});
}

}  // namespace db
