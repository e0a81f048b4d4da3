// The application object: dispatch, posted actions, deferred release, timers.
#include "platform/ui/Application.h"

#include <algorithm>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Timer.h"

namespace ui {

TScreen* Screen() {
  static TScreen screen;
  return &screen;
}

TApplication* Application() {
  // Never destroyed: forms may outlive static destruction order.
  static TApplication* app = new TApplication();
  return app;
}

TApplication::TApplication() : TComponent(nullptr) { Name = "Application"; }

void TApplication::Dispatch(TObject* sender, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const core::EAbort&) {
    // the silent abort
  } catch (const core::Exception& e) {
    HandleException(sender, e);
  } catch (const std::exception& e) {
    HandleException(sender, core::Exception(e.what()));
  }
}

void TApplication::HandleException(TObject* sender, const core::Exception& e) {
  if (dynamic_cast<const core::EAbort*>(&e)) return;
  if (!OnException) {
    ShowException(e);
    return;
  }
  try {
    OnException(sender ? sender : this, e);
  } catch (const core::EAbort&) {
  } catch (const core::Exception& inner) {
    ShowException(inner);
  } catch (const std::exception& inner) {
    ShowException(core::Exception(inner.what()));
  }
}

void TApplication::ShowException(const core::Exception& e) {
  MessageRequest r;
  // A bug is reported as one, never as the user's mistake.
  auto* internal = dynamic_cast<const core::EInternalError*>(&e);
  r.Text = internal ? core::InternalErrorReport(*internal) : e.Message();
  r.Caption = Title;
  r.Kind = TMsgDlgType::mtError;
  r.Buttons = mbOK;
  DialogService().MessageBox(r);
}

void TApplication::PostAction(std::function<void()> action) {
  if (action) posted_.push_back(std::move(action));
}

void TApplication::QueueRelease(TForm* form) {
  if (std::find(released_.begin(), released_.end(), form) == released_.end())
    released_.push_back(form);
}

bool TApplication::ReleasePending(const TForm* form) const {
  return std::find(released_.begin(), released_.end(), form) != released_.end();
}

void TApplication::FormDestroyed(TForm* form) {
  released_.erase(std::remove(released_.begin(), released_.end(), form), released_.end());
  if (MainForm == form) MainForm = nullptr;
}

void TApplication::ProcessMessages() {
  // Nested calls (a long handler processing messages) go on with the same
  // queue, one action at a time.
  while (!posted_.empty()) {
    auto action = std::move(posted_.front());
    posted_.pop_front();
    Dispatch(this, action);
  }
  // Forms still in a modal run are freed after their run ends.
  std::vector<TForm*> batch;
  batch.swap(released_);
  for (TForm* f : batch) {
    if (f->Modal()) {
      QueueRelease(f);
      continue;
    }
    // A form freed meanwhile (by its owner) left the list through
    // FormDestroyed; check it is still alive.
    auto live = Forms();
    if (std::find(live.begin(), live.end(), f) != live.end()) f->Free();
  }
  FireDueTimers();
}

TForm* TApplication::FindForm(const std::string& name) const {
  for (TForm* f : Forms())
    if (f->Name == name) return f;
  return nullptr;
}

void TApplication::RegisterTimer(TTimer* t) {
  if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) timers_.push_back(t);
}

void TApplication::UnregisterTimer(TTimer* t) {
  timers_.erase(std::remove(timers_.begin(), timers_.end(), t), timers_.end());
}

void TApplication::FireDueTimers() {
  core::TDateTime now = core::Now();
  // A timer handler may free timers: walk a copy and re-check membership.
  auto copy = timers_;
  for (TTimer* t : copy)
    if (std::find(timers_.begin(), timers_.end(), t) != timers_.end()) t->FireIfDue(now);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  return MessageBoxFlags(text, caption, flags);
}

void TApplication::Reset() {
  posted_.clear();
  released_.clear();
  while (ComponentCount() > 0) Components(ComponentCount() - 1)->Free();
  // Forms of other owners left behind: free each from its topmost owner.
  while (!Forms().empty()) {
    TComponent* top = Forms().front();
    while (top->Owner()) top = top->Owner();
    top->Free();
  }
  OnException = nullptr;
  MainForm = nullptr;
  ClipboardText.clear();
  beeps_ = 0;
  Screen()->Cursor = crDefault;
}

}  // namespace ui
