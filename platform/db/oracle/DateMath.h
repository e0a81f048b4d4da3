// Calendar arithmetic on TDateTime values (days since 1899-12-30, the
// fraction the time of day) for the dialect's date functions. Pure
// functions; nothing here reads the clock.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <string>

namespace db::oracle {

struct DateFields {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0;
};

double FromFields(const DateFields& f);  // no range check
DateFields ToFields(double dt);           // to the nearest second
bool ValidDate(int year, int month, int day);
int MonthDays(int year, int month);
// "YYYY-MM-DD" or "YYYY-MM-DD HH24:MI:SS" (ANSI DATE/TIMESTAMP literals).
bool ParseIsoDate(const std::string& text, double& out);
double AddMonths(double dt, int months);  // Oracle ADD_MONTHS: last day stays last day

}  // namespace db::oracle
#pragma GCC visibility pop
