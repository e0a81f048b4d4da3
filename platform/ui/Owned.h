// Owned<T>: the single owner of a component made for one use (a dialog shown
// and dropped, a preview, a printed list), which disposes of it when the
// scope that holds it ends, however it ends.
//
//   auto f = ui::CreateOwned<TF_Preview>(this);
//   f->Execute(report);           // may throw; f is freed either way
//
// Disposal is Free() (BeforeDestruction, then delete: the form's OnDestroy
// runs) or, for a form built with ui::ReleaseLater, Release(): the form is
// freed by the next TApplication::ProcessMessages, so a handler of the form
// that is still running when the scope ends is not cut off.
//
// Lifetime: while a handle holds a component, nobody else may free it, and
// its owner (if any) must outlive the handle. To hand the component over to
// another owner (it lives on), call release(); the handle then holds nothing
// and disposes of nothing.
//
// Exceptions: when the scope is left by an exception and the disposal fails
// too (an OnDestroy handler raising), the disposal's failure is dropped and
// the first exception goes on. When the scope ends normally, a failing
// disposal propagates. A handle is moved, never copied.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <exception>
#include <type_traits>
#include <utility>

#include "platform/ui/Component.h"
#include "platform/ui/Form.h"

namespace ui {

// Asks Owned to Release() its form instead of freeing it at once.
struct ReleaseLaterTag {};
inline constexpr ReleaseLaterTag ReleaseLater{};

template <class T>
class [[nodiscard]] Owned {
public:
  Owned() noexcept : exceptions_(std::uncaught_exceptions()) {}
  // Takes `component` (nullptr holds nothing); frees it at scope end.
  explicit Owned(T* component) noexcept : component_(component), exceptions_(std::uncaught_exceptions()) {}
  // Takes a form; releases it at scope end.
  Owned(T* form, ReleaseLaterTag) noexcept
    requires std::is_base_of_v<TForm, T>
      : component_(form), release_(true), exceptions_(std::uncaught_exceptions()) {}

  Owned(Owned&& other) noexcept
      : component_(other.release()), release_(other.release_), exceptions_(std::uncaught_exceptions()) {}
  // Disposes of what this handle held, then takes the other's.
  Owned& operator=(Owned&& other) {
    if (this != &other) {
      reset();
      release_ = other.release_;
      component_ = other.release();
    }
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

  ~Owned() noexcept(false) {
    if (!component_) return;
    if (std::uncaught_exceptions() > exceptions_) {
      try {
        reset();
      } catch (...) {
        // see the file comment: the exception leaving the scope is reported
      }
      return;
    }
    reset();
  }

  T* get() const noexcept { return component_; }
  T* operator->() const noexcept { return component_; }
  T& operator*() const noexcept { return *component_; }
  explicit operator bool() const noexcept { return component_ != nullptr; }

  // Hands the component over: the caller (or its new owner) disposes of it.
  T* release() noexcept { return std::exchange(component_, nullptr); }

  // Disposes of the component now; the handle then holds nothing.
  void reset() {
    T* c = std::exchange(component_, nullptr);
    if (!c) return;
    if constexpr (std::is_base_of_v<TForm, T>) {
      if (release_) {
        c->Release();
        return;
      }
    }
    c->Free();
  }

private:
  T* component_ = nullptr;
  bool release_ = false;
  int exceptions_;
};

// ui::Create<T>(owner, args...) held by an Owned<T> that frees it.
template <class T, class... A>
Owned<T> CreateOwned(TComponent* owner, A&&... args) {
  return Owned<T>(Create<T>(owner, std::forward<A>(args)...));
}

}  // namespace ui
#pragma GCC visibility pop
