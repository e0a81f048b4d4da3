// Shell open and print through xdg-open and lp, started with argument vectors.
#include "platform/office/Shell.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/office/Files.h"

// Opens and prints files by starting xdg-open or lp as child processes, passing arguments as a
// vector so that no shell interprets a path. ShellOpen and ShellPrint check the file, build the
// command and give it to the current runner, returning without waiting for the program to finish.
// The runner is shared state behind a mutex and can be replaced; the default one spawns real
// processes.
extern char** environ;

namespace office {

namespace {

pid_t Spawn(const std::vector<std::string>& args) {
  if (args.empty()) return -1;
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  // argv points into copy, which must therefore stay alive and unmodified until the spawn call
  // returns.
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The child gets no input and its standard output is discarded, but it still inherits standard
  // error.
  posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, copy[0].c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

int Wait(pid_t pid) {
  int status = 0;
  // A signal can interrupt the wait, which is then simply repeated.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // posix_spawnp reports a missing program as exit status 127.
  if (!WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class SpawnRunner : public ICommandRunner {
public:
  // True means only that the process was started; its exit status is dropped.
  bool Start(const std::vector<std::string>& argv) override {
    pid_t pid = Spawn(argv);
    if (pid < 0) return false;
    // Reap it in the background so no zombie is left behind.
    std::thread([pid] { Wait(pid); }).detach();
    return true;
  }
  int Run(const std::vector<std::string>& argv) override {
    pid_t pid = Spawn(argv);
    if (pid < 0) return -1;
    return Wait(pid);
  }
};

std::mutex& RunnerMutex() {
  static std::mutex m;
  return m;
}
// The reference must be used only while RunnerMutex is held.
std::shared_ptr<ICommandRunner>& Runner() {
  static std::shared_ptr<ICommandRunner> r = std::make_shared<SpawnRunner>();
  return r;
}

std::string Absolute(const std::string& path) {
  std::error_code ec;
  auto p = std::filesystem::absolute(path, ec);
  // An absolute path begins with a slash, so a file named "-x.pdf" cannot be taken for an option
  // by xdg-open. Normalising is purely textual: "/a/b/../c.pdf" becomes "/a/c.pdf".
  return ec ? path : p.lexically_normal().string();
}

}  // namespace

void SetCommandRunner(std::shared_ptr<ICommandRunner> runner) {
  std::lock_guard<std::mutex> lock(RunnerMutex());
  // A null runner restores the default.
  Runner() = runner ? std::move(runner) : std::make_shared<SpawnRunner>();
}

ICommandRunner& CommandRunner() {
  std::lock_guard<std::mutex> lock(RunnerMutex());
  return *Runner();
}

std::vector<std::string> OpenCommand(const std::string& path) { return {"xdg-open", Absolute(path)}; }

std::vector<std::string> PrintCommand(const std::string& path, const std::string& printer, int copies,
                                      const std::string& title) {
  // Printer "P", 2 copies and title "T" give lp -d P -n 2 -t T -- followed by the path; empty
  // values and a count of 1 or less add no option.
  std::vector<std::string> args{"lp"};
  if (!printer.empty()) { args.push_back("-d"); args.push_back(printer); }
  if (copies > 1) { args.push_back("-n"); args.push_back(std::to_string(copies)); }
  if (!title.empty()) { args.push_back("-t"); args.push_back(title); }
  args.push_back("--");
  args.push_back(Absolute(path));
  return args;
}

bool ShellOpen(const std::string& path) {
  if (!FileExists(path)) return false;
  return CommandRunner().Start(OpenCommand(path));
}

bool ShellPrint(const std::string& path, const std::string& printer) {
  if (!FileExists(path)) return false;
  return CommandRunner().Start(PrintCommand(path, printer));
}

}  // namespace office
