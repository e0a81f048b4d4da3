// Builds the host's database from the schema files (Oracle DDL, one file per
// schema) by running each statement through the session's dialect.
#include "host/SchemaLoader.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/Emulation.h"
#include "platform/core/Exceptions.h"

#ifndef NF_SCHEMA_DIR
#define NF_SCHEMA_DIR "host/schema"
#endif

namespace host {

namespace {

// Splits a script into statements: ";" ends one outside literals and
// comments; a line holding only "/" ends a PL/SQL unit.
std::vector<std::string> SplitStatements(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  bool plsql = false;
  auto flush = [&]() {
    size_t b = cur.find_first_not_of(" \t\r\n");
    if (b != std::string::npos) {
      size_t e = cur.find_last_not_of(" \t\r\n");
      out.push_back(cur.substr(b, e - b + 1));
    }
    cur.clear();
    plsql = false;
  };
  size_t i = 0, n = text.size();
  while (i < n) {
    char c = text[i];
    if (c == '\'') {
      size_t end = i + 1;
      while (end < n && !(text[end] == '\'' && (end + 1 >= n || text[end + 1] != '\''))) end += text[end] == '\'' ? 2 : 1;
      cur += text.substr(i, end + 1 - i);
      i = end + 1;
      continue;
    }
    if (c == '-' && i + 1 < n && text[i + 1] == '-') {
      while (i < n && text[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? n : end + 2;
      cur += ' ';
      continue;
    }
    if (c == '/' && (i == 0 || text[i - 1] == '\n')) {
      size_t eol = text.find('\n', i);
      std::string line = text.substr(i, (eol == std::string::npos ? n : eol) - i);
      if (line.find_first_not_of("/ \t\r") == std::string::npos) {
        flush();
        i = eol == std::string::npos ? n : eol + 1;
        continue;
      }
    }
    if (cur.find_first_not_of(" \t\r\n") == std::string::npos && std::isalpha(static_cast<unsigned char>(c))) {
      std::string word;
      for (size_t k = i; k < n && std::isalpha(static_cast<unsigned char>(text[k])); ++k)
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[k])));
      plsql = word == "BEGIN" || word == "DECLARE";
    }
    if (c == ';' && !plsql) {
      flush();
      ++i;
      continue;
    }
    cur += c;
    ++i;
  }
  flush();
  return out;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw core::EDatabaseError("Schema file not found: " + path.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

std::string SchemaDirectory() {
  const char* env = std::getenv("NF_SCHEMA_DIR");
  if (env && *env) return env;
  // An installed tree keeps the schema files beside the program's lib/.
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    std::filesystem::path installed = exe.parent_path().parent_path() / "share" / "notasfiscais" / "schema";
    if (std::filesystem::is_directory(installed, ec)) return installed.string();
  }
  return NF_SCHEMA_DIR;
}

void LoadSchemas(db::Connection& session, const std::vector<std::string>& schemas) {
  namespace fs = std::filesystem;
  fs::path dir = SchemaDirectory();
  std::vector<std::string> names = schemas;
  if (names.empty()) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
      if (entry.path().extension() == ".sql") names.push_back(entry.path().stem().string());
    if (ec) throw core::EDatabaseError("Schema folder not found: " + dir.string());
    // KORVA first: the other schemas may refer to it. Views ("_VISOES"
    // files) last: they read tables of several schemas, and their column
    // types are taken from those tables when they are created.
    auto rank = [](const std::string& n) {
      if (n == "KORVA") return 0;
      return n.size() >= 7 && n.compare(n.size() - 7, 7, "_VISOES") == 0 ? 2 : 1;
    };
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
      if (rank(a) != rank(b)) return rank(a) < rank(b);
      return a < b;
    });
  }
  for (const auto& name : names) {
    fs::path file = dir / (name + ".sql");
    std::vector<std::string> statements = SplitStatements(ReadFile(file));
    for (size_t i = 0; i < statements.size(); ++i) {
      try {
        session.Execute(statements[i]);
      } catch (const db::EOracleError& e) {
        throw db::EOracleError(e.Code(), file.filename().string() + ", statement " + std::to_string(i + 1) + ": " +
                                             e.Message());
      }
    }
  }
}

}  // namespace host
