// What an action raises, as text, so that a test asserts the whole message:
//   EXPECT_EQ(testkit::Raised([&] { q.Open(); }), "ORA-00942: table or view does not exist");
//   EXPECT_EQ(testkit::Raised<core::EAbort>([&] { f.Salva(); }), "Operation aborted");
#pragma once
#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace testkit {

// The message of what `fn` raises; "" when it raises nothing. With a type E,
// only an E counts: another exception comes back as
// "unexpected <its type>: <its message>", which no expected message equals.
template <class E = std::exception, class F>
std::string Raised(F&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    if constexpr (std::is_same_v<E, std::exception>)
      return e.what();
    else if (dynamic_cast<const E*>(&e))
      return e.what();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status),
                                                     &std::free);
    return std::string("unexpected ") + (status == 0 ? name.get() : typeid(e).name()) + ": " + e.what();
  }
  return "";
}

}  // namespace testkit
