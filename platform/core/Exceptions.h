// The one exception hierarchy of the platform and the module.
//
// Exception carries the user-facing message (the system's own text). EAbort is
// the silent abort: dispatchers swallow it and no error dialog reports it.
#pragma once
#include <stdexcept>
#include <string>

namespace core {

class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
  // The original class name, which error handlers compare and show.
  virtual std::string ClassName() const { return "Exception"; }
};

#define NF_EXCEPTION_CLASS(Name, Base)                                         \
  class Name : public Base {                                                   \
    using BaseType_ = Base;                                                    \
  public:                                                                      \
    using BaseType_::BaseType_;                                                \
    std::string ClassName() const override { return #Name; }                   \
  };

// Silent abort: "Operation aborted" is never shown.
class EAbort : public Exception {
public:
  EAbort() : Exception("Operation aborted") {}
  explicit EAbort(const std::string& m) : Exception(m) {}
  std::string ClassName() const override { return "EAbort"; }
};

NF_EXCEPTION_CLASS(EConvertError, Exception)
NF_EXCEPTION_CLASS(EVariantError, Exception)
NF_EXCEPTION_CLASS(EVariantTypeCastError, EVariantError)
NF_EXCEPTION_CLASS(EDatabaseError, Exception)
NF_EXCEPTION_CLASS(EListError, Exception)
NF_EXCEPTION_CLASS(EInOutError, Exception)
// A routine or construct that this build does not offer; never a user error.
NF_EXCEPTION_CLASS(ENotAvailable, Exception)

// Raises the silent abort.
[[noreturn]] inline void Abort() { throw EAbort(); }

}  // namespace core
