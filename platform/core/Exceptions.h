// The one exception hierarchy of the platform and the module.
//
// Exception carries the user-facing message (the system's own text). EAbort is
// the silent abort: dispatchers swallow it and no error dialog reports it.
// EInternalError is a bug report, never the user's fault.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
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

// A fault of the program itself, never of what the user typed or chose: the
// platform or the module used in a way that no input can bring about (a
// print with no open job, a field written outside edit mode, a window made
// modal twice). Its message says so, "Erro interno do programa: " and the
// technical detail, so that even a handler that knows nothing of this class
// does not show it as the user's mistake; the error window and the
// application's default report show InternalErrorReport instead of a
// user-facing translation. Errors that bad input, the database or the
// outside world can cause stay ordinary exceptions.
class EInternalError : public Exception {
public:
  explicit EInternalError(const std::string& detail) : Exception(kPrefix + detail), detail_(detail) {}
  std::string ClassName() const override { return "EInternalError"; }
  // The technical text, without the prefix.
  const std::string& Detail() const { return detail_; }

private:
  static constexpr const char* kPrefix = "Erro interno do programa: ";
  std::string detail_;
};

// What a dialog shows for an internal error: that it is a fault of the
// program and what to do, then the technical detail.
inline std::string InternalErrorReport(const EInternalError& e) {
  return "Ocorreu um erro interno do programa. Ele não foi causado pelo que foi digitado ou escolhido; "
         "informe o suporte, com as informações técnicas abaixo.\r\n" +
         e.Detail();
}

// Raises the silent abort.
[[noreturn]] inline void Abort() { throw EAbort(); }

}  // namespace core
#pragma GCC visibility pop
