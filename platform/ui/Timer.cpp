// TTimer on the injectable clock.
#include "platform/ui/Timer.h"

#include "platform/ui/Application.h"

namespace ui {

namespace {
// Measures time from started_, in days, and fires through the application once the interval has
// passed. Creating, enabling, firing or changing the interval restarts the count.
constexpr double kMsPerDay = 86400000.0;
}

TTimer::TTimer(TComponent* owner) : TComponent(owner), started_(core::Now()) {
  Application()->RegisterTimer(this);
}

TTimer::~TTimer() { Application()->UnregisterTimer(this); }

void TTimer::SetInterval(unsigned ms) {
  interval_ = ms;
  started_ = core::Now();
}

void TTimer::SetEnabled(bool e) {
  if (e && !enabled_) started_ = core::Now();
  enabled_ = e;
}

core::TDateTime TTimer::DueAt() const { return started_ + interval_ / kMsPerDay; }

bool TTimer::FireIfDue(core::TDateTime now) {
  // An interval of 0 or a missing handler means the timer does not fire.
  if (!enabled_ || interval_ == 0 || !OnTimer) return false;
  // Compare in whole milliseconds so that day fractions do not drift.
  long long elapsed = static_cast<long long>((now - started_) * kMsPerDay + 0.5);
  if (elapsed < static_cast<long long>(interval_)) return false;
  // Restarted before the handler runs, so a nested timer check at the same time does not fire it
  // again.
  started_ = now;
  Application()->Dispatch(this, [this] { OnTimer(this); });
  return true;
}

}  // namespace ui
