// Guarded start-up steps.
#include "runtime/Steps.h"

#include <exception>
// The load routine reports to std::cerr from a constructor of the module's
// top, linked after this unit: including <iostream> here sets up the standard
// streams before that runs.
#include <iostream>

namespace nf {

std::vector<std::string> RunSteps(std::span<const NamedStep> steps, std::ostream& errors, const char* what) {
  std::vector<std::string> done;
  for (const NamedStep& step : steps) {
    try {
      step.run();
      done.push_back(step.name);
    } catch (const std::exception& e) {
      errors << what << ' ' << step.name << " failed: " << e.what() << std::endl;
    } catch (...) {
      errors << what << ' ' << step.name << " failed: an exception of an unknown type" << std::endl;
    }
  }
  return done;
}

}  // namespace nf
