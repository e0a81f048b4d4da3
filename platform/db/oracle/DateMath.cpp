// Calendar arithmetic for the dialect's date functions.
#include "platform/db/oracle/DateMath.h"

#include <cmath>
#include <cstdio>

namespace db::oracle {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long DaysFromCivil(long y, unsigned m, unsigned d) {
  // January and February count as months of the year before, so the leap day falls at the end of
  // the counted year. For 1970-01-01 this gives era 4, year 369 of the era and day 306, and the
  // sum comes to 0.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Days before the month, counted from March: April is month 1 there, and (153 + 2) / 5 gives
  // March's 31.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

void CivilFromDays(long z, int& y, int& m, int& d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The corrections take out the leap days before dividing. Without the last one, day 146096, the
  // leap day that closes the 400 years, would come out as year 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long yy = static_cast<long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

const long kEpochShift = 25569;  // 1970-01-01 as a TDateTime

}  // namespace

bool ValidDate(int year, int month, int day) {
  // The month is tested before MonthDays is called, since that function does not check its
  // argument.
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= MonthDays(year, month);
}

int MonthDays(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[(month - 1) % 12];
}

double FromFields(const DateFields& f) {
  double days = static_cast<double>(DaysFromCivil(f.year, f.month, f.day) + kEpochShift);
  double secs = f.hour * 3600.0 + f.minute * 60.0 + f.second;
  return days + secs / 86400.0;
}

DateFields ToFields(double dt) {
  DateFields f;
  double day = std::floor(dt);
  long secs = std::lround((dt - day) * 86400.0);
  long d = static_cast<long>(day);
  // Rounding can fill the day: 23:59:59.7 gives 86400 seconds, which becomes 00:00:00 of the next
  // day.
  if (secs >= 86400) { secs -= 86400; ++d; }
  CivilFromDays(d - kEpochShift, f.year, f.month, f.day);
  f.hour = static_cast<int>(secs / 3600);
  f.minute = static_cast<int>(secs / 60 % 60);
  f.second = static_cast<int>(secs % 60);
  return f;
}

bool ParseIsoDate(const std::string& text, double& out) {
  DateFields f;
  int n = 0;
  if (std::sscanf(text.c_str(), "%d-%d-%d%n", &f.year, &f.month, &f.day, &n) != 3) return false;
  if (n < static_cast<int>(text.size())) {
    int m = 0;
    if (std::sscanf(text.c_str() + n, " %d:%d:%d%n", &f.hour, &f.minute, &f.second, &m) != 3) return false;
    if (f.hour > 23 || f.minute > 59 || f.second > 59) return false;
  }
  if (!ValidDate(f.year, f.month, f.day)) return false;
  // Written after the checks, so out keeps its old value on failure.
  out = FromFields(f);
  return true;
}

double AddMonths(double dt, int months) {
  DateFields f = ToFields(dt);
  double time = dt - std::floor(dt);
  bool last = f.day == MonthDays(f.year, f.month);
  // Months are counted from 0 so that division carries the year. From 31 January 2024 one month
  // gives 29 February, and from 28 February 2023 it gives 31 March.
  long total = f.year * 12L + (f.month - 1) + months;
  f.year = static_cast<int>(total / 12);
  f.month = static_cast<int>(total % 12) + 1;
  int md = MonthDays(f.year, f.month);
  if (last || f.day > md) f.day = md;
  f.hour = f.minute = f.second = 0;
  return FromFields(f) + time;
}

}  // namespace db::oracle
