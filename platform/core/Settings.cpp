// Settings from the environment or notasfiscais.conf.
#include "platform/core/Settings.h"

#include <cstdlib>
#include <fstream>

#include "platform/core/Text.h"

namespace core {

// Looks a setting up in the environment first and then in a key=value file, whose path is worked
// out again on each lookup.
std::string SettingsFile() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
    return std::string(xdg) + "/notasfiscais/notasfiscais.conf";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.config/notasfiscais/notasfiscais.conf";
  return "";
}

std::string Setting(const char* environment, const char* fileKey) {
  if (const char* env = std::getenv(environment); env && *env) return env;
  std::string file = SettingsFile();
  if (file.empty()) return "";
  std::string value;
  std::ifstream in(file);
  std::string line;
  while (in && std::getline(in, line)) {
    std::string t = Trim(line);
    // The first '=' splits the line, so "a=b=c" has the value "b=c".
    size_t eq = t.find('=');
    if (eq == std::string::npos || Trim(t.substr(0, eq)) != fileKey) continue;
    // No break here: a later match replaces an earlier one, even with an empty value.
    value = Trim(t.substr(eq + 1));
  }
  return value;
}

}  // namespace core
