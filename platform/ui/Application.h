// The application object: one per process, in the platform library. It owns
// the forms created with it as owner, routes what event handlers raise,
// runs posted actions and deferred releases (ProcessMessages), fires due
// timers, and holds the clipboard and the screen cursor.
//
// Dispatch(sender, handler) is how every user action reaches a handler: the
// silent abort (core::EAbort) is swallowed, any other failure goes to
// OnException, and without one the message is shown through the dialog
// service as an error box (an internal error as a bug report: see
// core::EInternalError). A failure inside OnException is shown the same way.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/ui/Form.h"

namespace ui {

class TTimer;

using TExceptionEvent = std::function<void(TObject* Sender, const core::Exception& E)>;

enum TCursor : int { crDefault = 0, crArrow = -2, crHourGlass = -11, crNo = -18, crSQLWait = -17 };
struct TScreen {
  int Cursor = crDefault;
};
TScreen* Screen();

class TApplication : public TComponent {
public:
  TApplication();
  std::string className() const override { return "TApplication"; }

  std::string Title = "Notas Fiscais";
  TForm* MainForm = nullptr;
  TExceptionEvent OnException;

  // Creates a form owned by the application; `ref` is set before the form's
  // OnCreate runs.
  template <class T, class... A>
  void CreateForm(T*& ref, A&&... args) {
    T* f = new T(this, std::forward<A>(args)...);
    ref = f;
    f->AfterConstruction();
  }

  // Runs a user action's handler; see the file comment.
  void Dispatch(TObject* sender, const std::function<void()>& handler);
  // Routes a failure as Dispatch does.
  void HandleException(TObject* sender, const core::Exception& e);
  // The default report: an error box with the message; for an internal
  // error, core::InternalErrorReport.
  void ShowException(const core::Exception& e);

  // Runs posted actions (including those they post), then frees released
  // forms that are not in a modal run, then fires due timers.
  void ProcessMessages();
  void PostAction(std::function<void()> action);
  void QueueRelease(TForm* form);
  bool ReleasePending(const TForm* form) const;
  // Called by a form's destructor.
  void FormDestroyed(TForm* form);

  // Every live form, in creation order.
  std::vector<TForm*> Forms() const;
  TForm* FindForm(const std::string& name) const;

  // Timers on the injectable clock: fires every enabled timer whose interval
  // has passed since it was enabled or last fired (once per call).
  void FireDueTimers();
  void RegisterTimer(TTimer* t);
  void UnregisterTimer(TTimer* t);

  // Clipboard text.
  std::string ClipboardText;

  bool HandleAllocated() const { return handle_; }
  void CreateHandle() { handle_ = true; }

  int MessageBox(const std::string& text, const std::string& caption, unsigned flags);

  // The platform's warning sound; counted so that tests can see refusals.
  void Beep() { ++beeps_; }
  int BeepCount() const { return beeps_; }

  // Frees every owned component and clears handlers and queues; for test
  // fixtures between cases.
  void Reset();

private:
  std::deque<std::function<void()>> posted_;
  std::vector<TForm*> released_;
  std::vector<TTimer*> timers_;
  bool handle_ = false;
  int beeps_ = 0;
};

// The process's application object.
TApplication* Application();

}  // namespace ui
#pragma GCC visibility pop
