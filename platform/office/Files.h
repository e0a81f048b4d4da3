// Files and folders of the office layer: the user's private temporary
// folder, the host program's folder, the common application-data folder,
// exclusive creation of temporary files, file copy and size.
//
// The private temporary folder is <base>/notasfiscais-<uid>/ where <base> is
// $TMPDIR or /tmp. It is created with mode 0700; an existing one is used only
// when it is a real folder (not a link) owned by the user and closed to
// everybody else, otherwise EOfficeError is raised and nothing is written.
// Paths of folders returned here end with "/".
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <cstdint>
#include <string>

#include "platform/core/Exceptions.h"

namespace office {

NF_EXCEPTION_CLASS(EOfficeError, core::Exception)

// The private temporary folder (created on first use).
std::string PrivateTempFolder();
// Tests point the base somewhere else; "" restores $TMPDIR or /tmp.
void SetTempBase(const std::string& base);

// Creates a new empty file in the private folder named `name` (a plain file
// name: no "/", not "." or ".."); an older file of that name there is
// replaced. The file is created exclusively (O_EXCL, O_NOFOLLOW, mode 0600).
// Returns its full path.
std::string CreateTempFile(const std::string& name);
// Creates a new file with a unique name "<prefix>XXXXXX<suffix>" (mkstemps).
std::string CreateUniqueTempFile(const std::string& prefix, const std::string& suffix);

// The folder of the running program ("" when it cannot be read).
std::string ProgramFolder();
// The common application-data folder: $NF_COMMON_DATA_DIR, else the first
// entry of $XDG_DATA_DIRS, else /usr/local/share/. Not created here.
std::string CommonAppDataFolder();

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates the folder and its missing parents (mode 0755); raises EOfficeError
// "Não foi possível criar a pasta <path>: <reason>".
void ForceDirectories(const std::string& path);
// Size in bytes; -1 when the file does not exist.
int64_t FileSize(const std::string& path);
// Copies a file. With `failIfExists` an existing target is left alone and
// false is returned; otherwise it is replaced. Raises EOfficeError when the
// source cannot be read or the target written.
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists);
// Reads / writes a whole file (raising EOfficeError on failure).
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace office
#pragma GCC visibility pop
