// TTimer on the injectable clock: it fires when TApplication::FireDueTimers
// (also run by ProcessMessages) finds its interval passed on core::Now().
// Tests advance a core::FixedClock and call the timer service; nothing here
// sleeps.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include "platform/core/DateTime.h"
#include "platform/ui/Component.h"

namespace ui {

class TTimer : public TComponent {
public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  std::string className() const override { return "TTimer"; }

  unsigned Interval() const { return interval_; }  // milliseconds
  void SetInterval(unsigned ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool e);  // enabling restarts the interval
  TNotifyEvent OnTimer;

  // When it is due next (days since 1899-12-30).
  core::TDateTime DueAt() const;
  // Fires when due (through the application's dispatch); true when fired.
  bool FireIfDue(core::TDateTime now);

private:
  unsigned interval_ = 1000;
  bool enabled_ = true;
  core::TDateTime started_ = 0;
};

}  // namespace ui
#pragma GCC visibility pop
