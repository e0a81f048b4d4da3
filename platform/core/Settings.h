// The settings of an installation: an environment variable, else a
// "name=value" line of notasfiscais.conf in the user's configuration folder
// ($XDG_CONFIG_HOME/notasfiscais/, else ~/.config/notasfiscais/).
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <string>

namespace core {

// The configuration file's path; "" when neither XDG_CONFIG_HOME nor HOME is set.
std::string SettingsFile();

// The value of `environment` when set and not empty, else of the last line
// "fileKey=value" of the file (name and value trimmed), else "". A missing or
// unreadable file reads as empty.
std::string Setting(const char* environment, const char* fileKey);

}  // namespace core
#pragma GCC visibility pop
