// Opening and printing files with the desktop's programs, and running
// commands. Every program is started with an argument vector (posix_spawnp),
// never through a shell, so a path or a printer name can never become a
// command or an option.
//
// The process has one command runner; tests install a recording one. The
// default runner starts the program with standard input and output on
// /dev/null.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <memory>
#include <string>
#include <vector>

namespace office {

class ICommandRunner {
public:
  virtual ~ICommandRunner() = default;
  // Starts the program without waiting for it; false when it could not start.
  virtual bool Start(const std::vector<std::string>& argv) = 0;
  // Runs the program and waits: its exit status, or -1 when it could not
  // start or did not end normally.
  virtual int Run(const std::vector<std::string>& argv) = 0;
};

// nullptr restores the default runner.
void SetCommandRunner(std::shared_ptr<ICommandRunner> runner);
ICommandRunner& CommandRunner();

// The argument vectors used below (for inspection); `path` is made absolute
// first, so it never starts with "-".
std::vector<std::string> OpenCommand(const std::string& path);
std::vector<std::string> PrintCommand(const std::string& path, const std::string& printer = "",
                                      int copies = 1, const std::string& title = "");

// False when the file does not exist or the program could not start; never
// raises. Neither waits for the program.
bool ShellOpen(const std::string& path);
bool ShellPrint(const std::string& path, const std::string& printer = "");

}  // namespace office
#pragma GCC visibility pop
