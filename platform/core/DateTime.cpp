// Calendar arithmetic on TDateTime and the process clock.
//
// Negative values follow the original: the integer part counts days before
// 1899-12-30 and the fraction is still the time of day (-1.25 is 1899-12-29 06:00).
#include "platform/core/DateTime.h"

#include <cstdio>

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

#include "platform/core/Exceptions.h"

namespace core {

namespace {

// Every conversion between a TDateTime and a calendar date shifts by this constant;
// DaysFromCivil(1899, 12, 30) yields exactly it, so that date encodes to 0.
const int kDaysBefore1899_12_30 = 693594;  // days from 0001-01-01 to 1899-12-30

// Days from 0001-01-01 (day 1) for a proleptic Gregorian date.
long DaysFromCivil(int y, int m, int d) {
  static const int cum[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  long yy = y - 1;
  // The yy full years before y give 365 days each plus their leap days, then come the full months
  // and the day. For 1899-12-30: 692770 + 474 - 18 + 4 + 334 + 30 = 693594.
  long days = yy * 365 + yy / 4 - yy / 100 + yy / 400 + cum[m - 1] + d;
  if (m > 2 && IsLeapYear(y)) ++days;
  return days;
}

// Beyond 9999-12-31 and before 0001-01-01 no calendar date exists.
bool InRange(TDateTime t) { return std::isfinite(t) && std::fabs(t) < 2958466.0 + 1; }

// Splits a TDateTime into whole days since 1899-12-30 and milliseconds of day;
// a value outside the calendar gives day zero's negative bound, which decodes
// to zeros.
void Split(TDateTime t, long& days, long& ms) {
  // This check also keeps NaN, infinities and huge values away from the cast to long below, which
  // would be undefined for them.
  if (!InRange(t)) {
    days = -kDaysBefore1899_12_30;
    ms = 0;
    return;
  }
  double whole = std::trunc(t);
  double frac = std::fabs(t - whole);
  days = static_cast<long>(whole);
  ms = std::lround(frac * 86400000.0);
  if (ms >= 86400000) {
    // Rounding reached the next midnight, moving away from day zero.
    ms -= 86400000;
    // 1.9999999999 becomes day 2 at 00:00, and -1.9999999999 becomes day -2 at 00:00.
    days += t < 0 ? -1 : 1;
  }
}

std::mutex& ClockMutex() {
  static std::mutex m;
  return m;
}
// Read or replace the slot only while holding ClockMutex(). The static is built on first use, so
// the clock also works during other files' static initialization.
std::shared_ptr<Clock>& ClockSlot() {
  static std::shared_ptr<Clock> c = std::make_shared<SystemClock>();
  return c;
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Month is checked before it indexes the table; an invalid one gives 0 days.
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// On false, out is left untouched.
bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month))
    return false;
  out = static_cast<double>(DaysFromCivil(year, month, day) - kDaysBefore1899_12_30);
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& out) {
  if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60 ||
      millisecond < 0 || millisecond >= 1000)
    return false;
  // The result is a fraction of a day in [0, 1): 06:00 gives 0.25.
  out = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / 86400000.0;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime t;
  if (!TryEncodeDate(year, month, day, t)) throw EConvertError("Invalid argument to date encode");
  return t;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  TDateTime t;
  if (!TryEncodeTime(hour, minute, second, millisecond, t))
    throw EConvertError("Invalid argument to time encode");
  return t;
}

DateParts DecodeDate(TDateTime d) {
  long days, ms;
  Split(d, days, ms);
  long n = days + kDaysBefore1899_12_30;  // day 1 = 0001-01-01
  DateParts p;
  if (n <= 0) return p;  // before year 1: the original decodes to zeros
  // Civil-from-days on a 400-year cycle.
  long z = n - 1;
  long y400 = z / 146097;
  z %= 146097;
  long y100 = z / 36524;
  // The last day of a 400-year cycle divides to 4 here, since its century has one day more than
  // 36524. For 2000-12-31, z is 146096; capping at 3 keeps the day in the fourth century instead
  // of starting a fifth. The cap on y1 does the same for 31 December of a leap year.
  if (y100 == 4) y100 = 3;
  z -= y100 * 36524;
  long y4 = z / 1461;
  z %= 1461;
  long y1 = z / 365;
  if (y1 == 4) y1 = 3;
  z -= y1 * 365;
  // The quotients count completed years, hence the + 1. From here z is the zero-based day of the
  // year.
  int year = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
  int month = 1;
  while (z >= DaysInMonth(year, month)) z -= DaysInMonth(year, month++);
  p.year = static_cast<uint16_t>(year);
  p.month = static_cast<uint16_t>(month);
  p.day = static_cast<uint16_t>(z + 1);
  return p;
}

TimeParts DecodeTime(TDateTime d) {
  long days, ms;
  Split(d, days, ms);
  TimeParts t;
  t.hour = static_cast<uint16_t>(ms / 3600000);
  t.minute = static_cast<uint16_t>(ms / 60000 % 60);
  t.second = static_cast<uint16_t>(ms / 1000 % 60);
  t.millisecond = static_cast<uint16_t>(ms % 1000);
  return t;
}

// Returns 1 for Sunday to 7 for Saturday. The second % 7 is needed because C++ remainders keep the
// sign: for day -10, -4 becomes 3, giving 4, Wednesday.
int DayOfWeek(TDateTime d) {
  long days, ms;
  Split(d, days, ms);
  // 1899-12-30 was a Saturday (7).
  long r = ((days + 6) % 7 + 7) % 7;
  return static_cast<int>(r) + 1;
}

// Going through Split rather than truncating keeps the day in step with DecodeDate when the time
// rounds up to midnight.
TDateTime DateOf(TDateTime d) {
  long days, ms;
  Split(d, days, ms);
  return static_cast<double>(days);
}

// Never negative, even for dates before day zero: -1.25 gives 0.25.
TDateTime TimeOf(TDateTime d) {
  long days, ms;
  Split(d, days, ms);
  return ms / 86400000.0;
}

TDateTime IncMonth(TDateTime d, int months) {
  DateParts p = DecodeDate(d);
  // Months are counted from zero so that division carries the year: December 2025 + 2 is 24313,
  // which splits into 2026 and 1, February. EncodeDate throws if the year leaves 1 to 9999.
  long total = static_cast<long>(p.year) * 12 + (p.month - 1) + months;
  int year = static_cast<int>(total / 12), month = static_cast<int>(total % 12) + 1;
  int day = p.day;
  // The original clamps to the last day of a shorter month (31/01 + 1 = 28/02).
  if (day > DaysInMonth(year, month)) day = DaysInMonth(year, month);
  TDateTime date = EncodeDate(year, month, day);
  long days, ms;
  Split(d, days, ms);
  double time = ms / 86400000.0;
  // Before day zero the time is subtracted, as the fraction's size is the time of day: day -1 at
  // 06:00 is -1.25.
  return date < 0 ? date - time : date + time;
}

TDateTime SystemClock::Now() const {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t tt = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&tt, &local);
  int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  // The fields are local time. tm_sec may be 60 in a leap second, which EncodeTime would reject,
  // so it is held at 59.
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, local.tm_sec < 60 ? local.tm_sec : 59, ms);
}

// A null pointer brings back the system clock.
void SetClock(std::shared_ptr<Clock> clock) {
  std::lock_guard<std::mutex> lock(ClockMutex());
  ClockSlot() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

const Clock& CurrentClock() {
  std::lock_guard<std::mutex> lock(ClockMutex());
  return *ClockSlot();
}

TDateTime Now() {
  std::shared_ptr<Clock> c;
  {
    std::lock_guard<std::mutex> lock(ClockMutex());
    // The copy keeps the clock alive if SetClock replaces it meanwhile, and lets its Now() run
    // without the lock.
    c = ClockSlot();
  }
  return c->Now();
}

// Date() and Time() each read the clock, so a pair of calls can straddle midnight; split a single
// Now() when both must agree.
TDateTime Date() { return DateOf(Now()); }
TDateTime Time() { return TimeOf(Now()); }

// Prints the value's own fields with no zone conversion, so the caller must pass UTC for the Z to
// hold.
std::string IsoDateTimeZ(TDateTime t) {
  DateParts d = DecodeDate(t);
  TimeParts h = DecodeTime(t);
  char texto[40];
  std::snprintf(texto, sizeof texto, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", d.year, d.month, d.day, h.hour, h.minute,
                h.second, h.millisecond);
  return texto;
}

}  // namespace core
