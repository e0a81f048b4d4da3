// The desktop's programs for tests: every start (shell open, print, a
// conversion) is recorded instead of run; `abre` false makes them fail.
#pragma once

#include <string>
#include <vector>

#include "platform/office/Shell.h"

namespace testkit {

struct ProgramasGravados : office::ICommandRunner {
  bool Start(const std::vector<std::string>& argv) override {
    inicios.push_back(argv);
    return abre;
  }
  int Run(const std::vector<std::string>& argv) override {
    inicios.push_back(argv);
    return abre ? 0 : -1;
  }
  bool abre = true;
  std::vector<std::vector<std::string>> inicios;
};

}  // namespace testkit
