// ScopeGuard: runs an action when the scope that holds it ends, however it
// ends (normally, by return, or by an exception), unless dismissed first.
//
//   int anterior = Screen()->Cursor;
//   core::ScopeGuard restaura([&] { Screen()->Cursor = anterior; });
//   ...                              // may throw
//
// For an undo that belongs to failure only, dismiss the guard once the work
// has succeeded:
//
//   core::ScopeGuard desfaz([&] { FreeRecord(rec); });
//   ...                              // may throw
//   desfaz.dismiss();
//
// Guards of one scope run in reverse order of declaration, as destructors do.
//
// When the scope is left by an exception and the action itself fails, the
// action's failure is dropped and the exception that left the scope goes on:
// it is the one to report, and two cannot travel at once. When the scope ends
// normally, a failure of the action propagates to the caller like any other.
//
// UndoGuard is the failure-only form for paths run very often: it costs
// nothing until it fires, since it does not note at construction how many
// exceptions are in flight. Its action runs when the scope ends before
// dismiss(); a failure of the action while any exception is in flight is
// dropped, otherwise it propagates.
//
// The action is held by value; whatever it refers to must outlive the guard.
// A guard is neither copied nor moved: it belongs to the scope that made it.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <exception>
#include <utility>

namespace core {

// Runs a guard's action; while unwinding, its failure is dropped (see the
// file comment: the exception leaving the scope is the one reported).
template <class F>
void RunGuardAction(F& action, bool unwinding) {
  if (!unwinding) {
    action();
    return;
  }
  try {
    action();
  } catch (...) {
  }
}

template <class F>
class [[nodiscard]] ScopeGuard {
public:
  explicit ScopeGuard(F action) : action_(std::move(action)), exceptions_(std::uncaught_exceptions()) {}
  ScopeGuard(const ScopeGuard&) = delete;
  ScopeGuard& operator=(const ScopeGuard&) = delete;

  ~ScopeGuard() noexcept(false) {
    if (!dismissed_) RunGuardAction(action_, std::uncaught_exceptions() > exceptions_);
  }

  // The action will not run.
  void dismiss() noexcept { dismissed_ = true; }

private:
  F action_;
  int exceptions_;
  bool dismissed_ = false;
};

template <class F>
class [[nodiscard]] UndoGuard {
public:
  explicit UndoGuard(F action) : action_(std::move(action)) {}
  UndoGuard(const UndoGuard&) = delete;
  UndoGuard& operator=(const UndoGuard&) = delete;

  ~UndoGuard() noexcept(false) {
    if (!dismissed_) RunGuardAction(action_, std::uncaught_exceptions() > 0);
  }

  // The action will not run.
  void dismiss() noexcept { dismissed_ = true; }

private:
  F action_;
  bool dismissed_ = false;
};

}  // namespace core
#pragma GCC visibility pop
