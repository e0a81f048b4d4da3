// What every fuzz target shares: the libFuzzer entry point each one defines,
// and the rule for what its code may raise.
//
// A target feeds one input to the module's code and lets the errors that
// code documents for bad input (core::Exception and its classes) go; any
// other exception, an internal error, a crash or a sanitizer report is a
// finding. Built with clang the targets link libFuzzer; built otherwise they
// link ReplayMain.cpp, which runs the checked-in corpus through them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// Runs `work`, letting the documented user errors go.
template <class F>
void Tolerating(F&& work) {
  try {
    work();
  } catch (const core::EInternalError&) {
    throw;  // a bug, not bad input
  } catch (const core::Exception&) {
  }
}

// The input as text, and split at line feeds (a final one adds no field).
inline std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }
inline std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) nl = text.size();
    out.emplace_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return out;
}

}  // namespace fuzz
