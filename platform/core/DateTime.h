// TDateTime: days since 1899-12-30 as a double (the fraction is the time of
// day), so "0.125 day" is exact and date arithmetic is plain addition.
#pragma once
#include <string>
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <cstdint>
#include <memory>

namespace core {

using TDateTime = double;

struct DateParts {
  uint16_t year = 0, month = 0, day = 0;
};
struct TimeParts {
  uint16_t hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Throws EConvertError for an invalid date or time ("Invalid argument to
// date encode"); years run from 1 to 9999. Decoding a value outside that
// calendar (or NaN) gives zero parts.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& out);
DateParts DecodeDate(TDateTime d);
TimeParts DecodeTime(TDateTime d);
int DayOfWeek(TDateTime d);  // 1 = Sunday .. 7 = Saturday, as the original
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
TDateTime DateOf(TDateTime d);  // the date part (time 00:00)
TDateTime TimeOf(TDateTime d);
TDateTime IncMonth(TDateTime d, int months);

// The injectable clock. The process starts with the system clock; tests and
// hosts replace it. Now/Date/Time always read the current clock.
class Clock {
public:
  virtual ~Clock() = default;
  virtual TDateTime Now() const = 0;
};
class SystemClock : public Clock {
public:
  TDateTime Now() const override;  // local time
};
class FixedClock : public Clock {
public:
  explicit FixedClock(TDateTime t) : t_(t) {}
  TDateTime Now() const override { return t_; }
  void Set(TDateTime t) { t_ = t; }
  void Advance(double days) { t_ += days; }
private:
  TDateTime t_;
};
// Replaces the process clock; nullptr restores the system clock.
void SetClock(std::shared_ptr<Clock> clock);
// The current clock; the reference is valid until the next SetClock.
const Clock& CurrentClock();
TDateTime Now();
TDateTime Date();
TDateTime Time();

// "yyyy-mm-ddThh:nn:ss.zzzZ": the value written as the time of day it holds,
// marked UTC unconverted, as the REST services take their dates.
std::string IsoDateTimeZ(TDateTime t);

}  // namespace core
#pragma GCC visibility pop
