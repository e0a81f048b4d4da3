// Start-up steps run from a table: each step by its name, in order, each on
// its own guard. A step that throws is reported and the steps after it still
// run, so one unit that fails to register takes nothing else down with it.
// The module's load routine and the SOAP clients' registration both run
// their steps through RunSteps.
#pragma once
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

namespace nf {

struct NamedStep {
  const char* name;
  std::function<void()> run;
};

// Runs every step in order. A step that throws is written to `errors` as one
// line, "<what> <name> failed: <the exception's message>", and the next step
// runs. Returns the names of the steps that completed, in order.
std::vector<std::string> RunSteps(std::span<const NamedStep> steps, std::ostream& errors, const char* what);

}  // namespace nf
