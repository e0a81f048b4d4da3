// Private temporary folder, special folders and file helpers.
#include "platform/office/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

namespace office {

namespace {

// Provides file and folder helpers on POSIX calls and std::filesystem, with failed operations
// raised as EOfficeError and plain queries answering through their return value. The temporary
// base override is shared state guarded by a mutex. Both creators of temporary files go through
// PrivateTempFolder, which checks the folder again on every call, and they hand back the path of
// an empty, closed file. WriteFile and CopyFile share one write loop and differ in how they open
// the target.
std::mutex& TempMutex() {
  static std::mutex m;
  return m;
}
// Callers must hold TempMutex while they use the returned reference.
std::string& TempBaseOverride() {
  static std::string s;
  return s;
}

// An empty path becomes "/", "/tmp" becomes "/tmp/", and a path that already ends in a slash is
// unchanged.
std::string WithSlash(std::string p) {
  if (p.empty() || p.back() != '/') p += '/';
  return p;
}

std::string Reason() { return std::strerror(errno); }

}  // namespace

void SetTempBase(const std::string& base) {
  std::lock_guard<std::mutex> lock(TempMutex());
  TempBaseOverride() = base;
}

std::string PrivateTempFolder() {
  std::string base;
  {
    std::lock_guard<std::mutex> lock(TempMutex());
    // The base is copied so that the lock is released before any file system call.
    base = TempBaseOverride();
  }
  if (base.empty()) {
    const char* t = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    base = (t && *t) ? t : "/tmp";
  }
  // The user id keeps users apart under a shared base: with /tmp and id 1000 the folder is
  // /tmp/notasfiscais-1000.
  std::string folder = WithSlash(base) + "notasfiscais-" + std::to_string(getuid());
  // EEXIST is the normal result after the first call; whatever already stands there is judged by
  // the checks below.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw EOfficeError("Não foi possível criar a pasta temporária " + folder + ": " + Reason());
  struct stat st {};
  // lstat does not follow a link, so a link to a folder fails the S_ISDIR test. The mask 077 then
  // picks out group and other permissions: mode 0700 leaves 0 and passes, 0750 leaves 050 and is
  // refused.
  if (lstat(folder.c_str(), &st) != 0)
    throw EOfficeError("Não foi possível criar a pasta temporária " + folder + ": " + Reason());
  // Someone else's folder, a link or an open folder could let another user
  // read or replace our files.
  if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0)
    throw EOfficeError("A pasta temporária " + folder + " não é privada do usuário.");
  return folder + "/";
}

std::string CreateTempFile(const std::string& name) {
  // The name must stay a single entry inside the folder, and an embedded null would cut the path
  // short at c_str().
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos)
    throw EOfficeError("Nome de arquivo temporário inválido: '" + name + "'");
  std::string path = PrivateTempFolder() + name;
  // The folder is ours alone, so removing an older file of the same name is
  // safe; O_EXCL then guarantees the file is the one we create.
  if (unlink(path.c_str()) != 0 && errno != ENOENT)
    throw EOfficeError("Não foi possível criar o arquivo " + path + ": " + Reason());
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw EOfficeError("Não foi possível criar o arquivo " + path + ": " + Reason());
  close(fd);
  return path;
}

std::string CreateUniqueTempFile(const std::string& prefix, const std::string& suffix) {
  if (prefix.find('/') != std::string::npos || suffix.find('/') != std::string::npos)
    throw EOfficeError("Nome de arquivo temporário inválido: '" + prefix + suffix + "'");
  std::string tmpl = PrivateTempFolder() + prefix + "XXXXXX" + suffix;
  // mkstemps overwrites the six X characters in place, so it needs a writable, null-terminated
  // buffer rather than the string itself.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  // The suffix length tells mkstemps how far from the end the X characters stop, for example 4 for
  // ".pdf".
  int fd = mkstemps(buf.data(), static_cast<int>(suffix.size()));
  if (fd < 0) throw EOfficeError("Não foi possível criar o arquivo " + tmpl + ": " + Reason());
  close(fd);
  return std::string(buf.data());
}

std::string ProgramFolder() {
  std::error_code ec;
  // The link names the running executable whatever the current directory is.
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  return WithSlash(p.parent_path().string());
}

std::string CommonAppDataFolder() {
  if (const char* d = std::getenv("NF_COMMON_DATA_DIR"); d && *d) return WithSlash(d);
  if (const char* x = std::getenv("XDG_DATA_DIRS"); x && *x) {
    std::string s = x;
    // Without a colon, find gives npos and substr takes the whole value. "/usr/share:/opt" yields
    // "/usr/share/", while ":/opt" has an empty first entry and falls through to the default.
    std::string first = s.substr(0, s.find(':'));
    if (!first.empty()) return WithSlash(first);
  }
  return "/usr/local/share/";
}

bool FileExists(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a regular file counts as a file; a folder does not.
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void ForceDirectories(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // A folder that already exists leaves ec clear and so counts as success.
  if (ec || !DirectoryExists(path))
    throw EOfficeError("Não foi possível criar a pasta " + path + ": " +
                       (ec ? ec.message() : std::string("não é uma pasta")));
}

int64_t FileSize(const std::string& path) {
  struct stat st {};
  // Folders and other non-regular files also give -1.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

std::string ReadFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EOfficeError("Não foi possível ler o arquivo " + path + ": " + Reason());
  std::string out;
  char buf[65536];
  // read may return fewer bytes than asked for, so only a result of 0 marks the end of the file.
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // close may change errno, so the cause is saved first.
      int e = errno;
      close(fd);
      throw EOfficeError("Não foi possível ler o arquivo " + path + ": " + std::strerror(e));
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return out;
}

namespace {
// On failure this closes fd before throwing, so callers must not close it again; on success fd
// stays open and the caller closes it.
void WriteAll(int fd, const std::string& bytes, const std::string& path) {
  size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + off, bytes.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      close(fd);
      throw EOfficeError("Não foi possível gravar o arquivo " + path + ": " + std::strerror(e));
    }
    // A write may be partial: if 4 of 10 bytes are taken, the next pass asks for the remaining 6.
    off += static_cast<size_t>(n);
  }
}
}  // namespace

void WriteFile(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw EOfficeError("Não foi possível gravar o arquivo " + path + ": " + Reason());
  WriteAll(fd, bytes, path);
  // Some file systems report a write error only at close, so its result is checked here.
  if (close(fd) != 0) throw EOfficeError("Não foi possível gravar o arquivo " + path + ": " + Reason());
}

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
  // The source is read completely before the target is opened, so an unreadable source leaves an
  // existing target untouched.
  std::string bytes = ReadFile(from);
  // O_EXCL makes the existence test and the creation one step, so a file that appears in between
  // is not overwritten.
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
  int fd = open(to.c_str(), flags, 0644);
  if (fd < 0) {
    if (failIfExists && errno == EEXIST) return false;
    throw EOfficeError("Não foi possível gravar o arquivo " + to + ": " + Reason());
  }
  WriteAll(fd, bytes, to);
  if (close(fd) != 0) throw EOfficeError("Não foi possível gravar o arquivo " + to + ": " + Reason());
  return true;
}

}  // namespace office
