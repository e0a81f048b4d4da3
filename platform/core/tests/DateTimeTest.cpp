// Calendar arithmetic, the injectable clock and the random source.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Random.h"
#include "testkit/Raised.h"

using namespace core;

namespace {

// The serial counts days from 1899-12-30, so 1900-01-01 is 2 and earlier dates are negative.
TEST(EncodeDate, KnownSerials) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
  EXPECT_EQ(EncodeDate(1997, 10, 7), 35710);
  EXPECT_EQ(EncodeDate(2000, 2, 29), 36585);
  EXPECT_EQ(EncodeDate(2024, 2, 29), 45351);
  EXPECT_EQ(EncodeDate(1, 1, 1), -693593);
  // Three hours are 3/24 = 1/8 of a day, a fraction binary holds without rounding, so plain
  // equality works.
  EXPECT_EQ(EncodeTime(3, 0, 0, 0), 0.125);  // exact
}

TEST(EncodeDate, RejectsInvalid) {
  // 1900 divides by 100 but not by 400, so it has no 29 February. Years 0 and 10000 lie just
  // outside the accepted range.
  struct { int y, m, d; } bad[] = {{2023, 2, 29}, {1900, 2, 29}, {2024, 13, 1}, {2024, 0, 1}, {2024, 4, 31}, {0, 1, 1}, {10000, 1, 1}};
  // The marker value shows that a failed TryEncodeDate leaves its output alone.
  TDateTime t = 5;
  for (auto& b : bad) {
    EXPECT_FALSE(TryEncodeDate(b.y, b.m, b.d, t)) << b.y << "-" << b.m << "-" << b.d;
  }
  EXPECT_EQ(t, 5);
  try {
    EncodeDate(2023, 2, 29);
    // Reached only if nothing was thrown.
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Invalid argument to date encode");
  }
  EXPECT_EQ(testkit::Raised<EConvertError>([] { EncodeTime(24, 0, 0, 0); }), "Invalid argument to time encode");
  EXPECT_FALSE(TryEncodeTime(10, 60, 0, 0, t));
}

TEST(DecodeDate, RoundTripsEveryDayOfFourCenturies) {
  // 1800-01-01 .. 2200-12-31 covers the century leap rules on both sides of day zero.
  TDateTime start = EncodeDate(1800, 1, 1), end = EncodeDate(2200, 12, 31);
  int y = 1800, m = 1, d = 1;
  for (TDateTime t = start; t <= end; t += 1) {
    // The expected date is counted up separately, with DaysInMonth deciding when the month turns.
    // ASSERT ends the test at the first mismatch instead of reporting it again for the rest of
    // some 146,000 days.
    DateParts p = DecodeDate(t);
    ASSERT_EQ(p.year, y);
    ASSERT_EQ(p.month, m);
    ASSERT_EQ(p.day, d);
    if (++d > DaysInMonth(y, m)) {
      d = 1;
      if (++m > 12) { m = 1; ++y; }
    }
  }
}

TEST(DecodeDate, NegativeValuesKeepTimeOfDay) {
  // -1.25 is 1899-12-29 06:00, as the original reads it.
  DateParts p = DecodeDate(-1.25);
  EXPECT_EQ(p.year, 1899);
  EXPECT_EQ(p.month, 12);
  EXPECT_EQ(p.day, 29);
  EXPECT_EQ(DecodeTime(-1.25).hour, 6);
  // The whole part is the day and the fraction counts forward from its midnight, even below zero:
  // -1 is 29 December and 0.25 is 06:00. Rounding down would give day -2.
  EXPECT_EQ(DateOf(-1.25), -1);
  EXPECT_EQ(TimeOf(-1.25), 0.25);
}

TEST(DecodeDate, OutsideTheCalendarGivesZeros) {
  // The last two values lie just beyond the calendar: 3e6 falls after year 9999, and -700000
  // before 0001-01-01, which is -693593.
  for (double bad : {1e300, -1e300, std::nan(""), 3e6, -700000.0}) {
    DateParts p = DecodeDate(bad);
    EXPECT_EQ(p.year + p.month + p.day, 0) << bad;
    EXPECT_EQ(DecodeTime(bad).hour, 0) << bad;
  }
  // The time of day on the last date still counts as inside the calendar.
  EXPECT_EQ(DecodeDate(EncodeDate(9999, 12, 31) + 0.5).year, 9999);
}

TEST(DecodeTime, RoundsToTheMillisecond) {
  // Adding the time to a large day number loses some low bits, so cutting off instead of rounding
  // could read 998.
  TimeParts t = DecodeTime(EncodeDate(2024, 1, 1) + EncodeTime(23, 59, 59, 999));
  EXPECT_EQ(t.hour, 23);
  EXPECT_EQ(t.minute, 59);
  EXPECT_EQ(t.second, 59);
  EXPECT_EQ(t.millisecond, 999);
  // 1e-12 of a day is about 86 nanoseconds, far below half a millisecond.
  TimeParts u = DecodeTime(0.5 + 1e-12);
  EXPECT_EQ(u.hour, 12);
  EXPECT_EQ(u.minute, 0);
  EXPECT_EQ(u.millisecond, 0);
}

TEST(DayOfWeek, SundayIsOne) {
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);  // Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 2, 25)), 1);   // Sunday
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 2, 29) + 0.9), 5);  // Thursday
  // Serial -6, where the C++ remainder turns negative and a formula made for later dates could go
  // wrong.
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 24)), 1);  // before day zero
}

TEST(IncMonth, ClampsToShorterMonths) {
  // Each case holds a date, the months to add and the expected date. From 2024-05-31, 15 months
  // back lands in February 2023 and the day drops to 28.
  struct { int y, m, d, add, ey, em, ed; } cases[] = {
      {2024, 1, 31, 1, 2024, 2, 29}, {2023, 1, 31, 1, 2023, 2, 28}, {2024, 3, 31, -1, 2024, 2, 29},
      {2024, 12, 15, 1, 2025, 1, 15}, {2024, 1, 15, -1, 2023, 12, 15}, {2024, 5, 10, 24, 2026, 5, 10},
      {2024, 5, 10, 0, 2024, 5, 10}, {2024, 5, 31, -15, 2023, 2, 28}};
  for (auto& c : cases)
    EXPECT_EQ(IncMonth(EncodeDate(c.y, c.m, c.d), c.add), EncodeDate(c.ey, c.em, c.ed))
        << c.y << "-" << c.m << "-" << c.d << " + " << c.add;
  EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31) + 0.75, 1), EncodeDate(2024, 2, 29) + 0.75);
}

TEST(Clock, InjectedClockDrivesNowDateTime) {
  // The test keeps its own pointer to the installed clock, so Advance below changes what Now
  // returns.
  auto clock = std::make_shared<FixedClock>(EncodeDate(2025, 3, 4) + EncodeTime(10, 30, 0, 0));
  SetClock(clock);
  EXPECT_EQ(Now(), EncodeDate(2025, 3, 4) + EncodeTime(10, 30, 0, 0));
  EXPECT_EQ(Date(), EncodeDate(2025, 3, 4));
  EXPECT_EQ(Time(), EncodeTime(10, 30, 0, 0));
  // 0.4375 + 0.75 = 1.1875, so the day goes up by one and 0.1875 is 04:30. These fractions are
  // exact in binary, which lets the checks use equality.
  clock->Advance(0.75);  // 10:30 + 18h is the next morning
  EXPECT_EQ(Date(), EncodeDate(2025, 3, 5));
  EXPECT_EQ(Time(), EncodeTime(4, 30, 0, 0));
  SetClock(nullptr);
  // The system clock is back: some date after this code was written.
  EXPECT_GT(Now(), EncodeDate(2024, 1, 1));
}

TEST(Random, SeededSequencesRepeat) {
  SeededRandom a(42), b(42), c(43);
  std::vector<int64_t> va, vb, vc;
  for (int i = 0; i < 20; ++i) {
    va.push_back(a.NextInt(1000));
    vb.push_back(b.NextInt(1000));
    vc.push_back(c.NextInt(1000));
  }
  // Equal seeds must give equal sequences, and seed 43 must differ from 42 somewhere in 20 draws.
  EXPECT_EQ(va, vb);
  EXPECT_NE(va, vc);
  for (int64_t v : va) {
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 1000);
  }
  for (int i = 0; i < 100; ++i) {
    double f = a.NextFloat();
    EXPECT_GE(f, 0.0);
    EXPECT_LT(f, 1.0);
  }
  EXPECT_EQ(a.NextBytes(16).size(), 16u);
}

TEST(Random, ScriptedValuesInOrderAndChecked) {
  auto s = std::make_shared<ScriptedRandom>(std::initializer_list<int64_t>{3, 0, 9});
  s->PushFloat(0.25);
  SetRandomSource(s);
  EXPECT_EQ(Random(10), 3);
  EXPECT_EQ(Random(10), 0);
  // Floats and integers are scripted apart: this draw leaves the 9 waiting for the next integer.
  EXPECT_EQ(RandomFloat(), 0.25);
  try {
    Random(5);  // 9 is outside 0..4
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "ScriptedRandom: scripted value 9 is outside the range 0..4");
  }
  // The rejected 9 was not used up, so a range that admits it still gets it.
  EXPECT_EQ(Random(10), 9);
  try {
    Random(10);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "ScriptedRandom: no scripted integer left");
  }
  // The script is empty by now, yet the message is about the range, so the range is checked before
  // a value is looked for.
  EXPECT_EQ(testkit::Raised<EConvertError>([] { Random(0); }), "Random: the range must be greater than 0 (0)");
  // Takes the scripted source out again; the draws after it would fail on the empty script.
  SetRandomSource(nullptr);
  int64_t v = Random(6);
  EXPECT_GE(v, 0);
  EXPECT_LT(v, 6);
  EXPECT_EQ(CurrentRandomSource()->NextBytes(32).size(), 32u);
}

}  // namespace

namespace {
TEST(DateTimeIso, WritesTheValueAsItHoldsWithMillisecondsAndZ) {
  // The hour stays 09 because no zone shift is applied, and 45 milliseconds are padded to 045.
  EXPECT_EQ(core::IsoDateTimeZ(core::EncodeDate(2026, 3, 2) + core::EncodeTime(9, 5, 7, 45)),
            "2026-03-02T09:05:07.045Z");
  EXPECT_EQ(core::IsoDateTimeZ(core::EncodeDate(1999, 12, 31)), "1999-12-31T00:00:00.000Z");
}
}  // namespace
