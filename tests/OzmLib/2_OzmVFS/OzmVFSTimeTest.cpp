#include "2_OzmVFS/OzmVFSTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

int64_t TimeOf(int32_t y, int32_t mo, int32_t d, int32_t h = 0, int32_t mi = 0, int32_t s = 0, int32_t ms = 0)
{
  return OzmDateTime(y, mo, d, h, mi, s, ms).ToMilliseconds();
}

std::string Fields(const OzmDateTime &o)
{
  char sz[96];
  snprintf(sz, sizeof sz, "%d-%d-%d %d:%d:%d.%d w%d", o.nYear, o.nMonth, o.nDay, o.nHour, o.nMinute,
           o.nSecond, o.nMillisecond, o.nWeekday);
  return sz;
}

} // namespace

TEST(OzmVFSTime, CalendarRules)
{
  EXPECT_TRUE(OzmTime_IsLeapYear(0));
  EXPECT_TRUE(OzmTime_IsLeapYear(2000));
  EXPECT_FALSE(OzmTime_IsLeapYear(1900));
  EXPECT_TRUE(OzmTime_IsLeapYear(2024));
  EXPECT_FALSE(OzmTime_IsLeapYear(2023));
  EXPECT_EQ(OzmTime_DaysInMonth(1, 2000), 29);
  EXPECT_EQ(OzmTime_DaysInMonth(1, 1900), 28);
  EXPECT_EQ(OzmTime_DaysInMonth(11, 1900), 31);
  EXPECT_EQ(OzmTime_DaysInMonth(12, 2000), 0) << "month out of range";
  EXPECT_EQ(OzmTime_DaysInMonth(-1, 2000), 0);
  EXPECT_EQ(OzmTime_DaysInMonthOfLeap(1, true), 29);
  struct Case
  {
    int32_t nDay;
    bool isLeap;
    int32_t nMonth;
  };
  const Case lCases[] = {{0, false, 0},   {30, false, 0},  {31, false, 1}, {58, false, 1},
                         {59, false, 2},  {59, true, 1},   {60, true, 2},  {364, false, 11},
                         {365, false, 0}, {365, true, 11}, {366, true, 0}, {-1, false, 0}};
  for (const Case &c : lCases)
    EXPECT_EQ(OzmTime_MonthOfDay(c.nDay, c.isLeap), c.nMonth) << c.nDay << (c.isLeap ? " leap" : "");
}

TEST(OzmVFSTime, ValidityAndConversion)
{
  struct Case
  {
    const char *szName;
    OzmDateTime o;
    int64_t nExpected;
  };
  const Case lCases[] = {
      {"year 0", OzmDateTime(0, 0, 0, 0, 0, 0, 0), 0},
      {"unix epoch", OzmDateTime(1970, 0, 0, 0, 0, 0, 0), 62167219200000},
      {"filetime epoch", OzmDateTime(1601, 0, 0, 0, 0, 0, 0), OZMTIME_FILETIME_EPOCH},
      {"leap day 2000", OzmDateTime(2000, 1, 28, 0, 0, 0, 0), 62167219200000 + 11016LL * OZMTIME_MS_PER_DAY},
      {"every field", OzmDateTime(1970, 0, 1, 2, 3, 4, 5), 62167219200000 + 93784005},
      {"1900-02-29", OzmDateTime(1900, 1, 28, 0, 0, 0, 0), -1},
      {"month 12", OzmDateTime(2000, 12, 0, 0, 0, 0, 0), -1},
      {"day -1", OzmDateTime(2000, 0, -1, 0, 0, 0, 0), -1},
      {"hour 24", OzmDateTime(2000, 0, 0, 24, 0, 0, 0), -1},
      {"minute 60", OzmDateTime(2000, 0, 0, 0, 60, 0, 0), -1},
      {"second 60", OzmDateTime(2000, 0, 0, 0, 0, 60, 0), -1},
      {"millisecond 1000", OzmDateTime(2000, 0, 0, 0, 0, 0, 1000), -1},
      {"negative year", OzmDateTime(-1, 0, 0, 0, 0, 0, 0), -1},
      {"year past the scale", OzmDateTime(OZMTIME_MAX_YEAR + 1, 0, 0, 0, 0, 0, 0), -1},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_EQ(c.o.IsValid(), c.nExpected >= 0);
    EXPECT_EQ(c.o.ToMilliseconds(), c.nExpected);
  }

  OzmDateTime oEpoch(OZMTIME_UNIX_EPOCH);
  EXPECT_EQ(Fields(oEpoch), "1970-0-0 0:0:0.0 w3") << "a Thursday";
  EXPECT_EQ(OzmDateTime(2000, 1, 28, 0, 0, 0, 0).nWeekday, 1) << "Set fills the weekday: a Tuesday";
  EXPECT_EQ(Fields(OzmDateTime(0)), "0-0-0 0:0:0.0 w5");

  // The last millisecond of the scale's last year still fits and converts back.
  OzmDateTime oLast(OZMTIME_MAX_YEAR, 11, 30, 23, 59, 59, 999);
  ASSERT_TRUE(oLast.IsValid());
  EXPECT_EQ(oLast.ToMilliseconds(), OZMTIME_MAX_TIME);
  EXPECT_EQ(Fields(OzmDateTime(oLast.ToMilliseconds())), Fields(oLast));
  EXPECT_FALSE(OzmDateTime(OZMTIME_MAX_TIME + 1).IsValid());

  EXPECT_FALSE(OzmDateTime(-1).IsValid()) << "invalid time value gives an invalid record";
  EXPECT_EQ(OzmDateTime(INT64_MIN).ToMilliseconds(), -1);
  OzmDateTime oUnix(0);
  oUnix.FromUnixSeconds(86400 + 1);
  EXPECT_EQ(Fields(oUnix), "1970-0-1 0:0:1.0 w4");
  oUnix.FromUnixSeconds(INT64_MAX / 10);
  EXPECT_FALSE(oUnix.IsValid()) << "seconds past the scale";
}

TEST(OzmVFSTime, RoundTripsEveryDayAndMatchesTheSystemCalendar)
{
  // Every day of three 400-year cycles goes to a time value and back unchanged.
  int64_t nExpectedDay = 0;
  for (int32_t y = 0; y < 1200; ++y)
    for (int32_t m = 0; m < 12; ++m)
      for (int32_t d = 0; d < OzmTime_DaysInMonth(m, y); ++d) {
        OzmDateTime o(y, m, d, 13, 14, 15, 16);
        const int64_t nTime = o.ToMilliseconds();
        ASSERT_EQ(nTime, nExpectedDay * OZMTIME_MS_PER_DAY + 47655016);
        OzmDateTime oBack(nTime);
        ASSERT_TRUE(oBack.nYear == y && oBack.nMonth == m && oBack.nDay == d && oBack.nHour == 13 &&
                    oBack.nMinute == 14 && oBack.nSecond == 15 && oBack.nMillisecond == 16 &&
                    oBack.nWeekday == o.nWeekday && o.nWeekday == (nExpectedDay + 5) % 7)
            << Fields(oBack);
        ++nExpectedDay;
      }

  // Against the C library's UTC calendar over a few centuries of Unix time.
  for (int64_t nSeconds = -5000000000LL; nSeconds < 9000000000LL; nSeconds += 86399 * 37 + 12345) {
    const time_t nClock = (time_t)nSeconds;
    tm oTm{};
    ASSERT_TRUE(gmtime_r(&nClock, &oTm));
    OzmDateTime o(0);
    o.FromUnixSeconds(nSeconds);
    EXPECT_EQ(o.nYear, oTm.tm_year + 1900);
    EXPECT_EQ(o.nMonth, oTm.tm_mon);
    EXPECT_EQ(o.nDay, oTm.tm_mday - 1);
    EXPECT_EQ(o.nHour, oTm.tm_hour);
    EXPECT_EQ(o.nMinute, oTm.tm_min);
    EXPECT_EQ(o.nSecond, oTm.tm_sec);
    ASSERT_EQ(o.nWeekday, (oTm.tm_wday + 6) % 7) << nSeconds;
  }
}

TEST(OzmVFSTime, SnappingArithmetic)
{
  const OzmDateTime oJan31(2023, 0, 30, 17, 45, 12, 345); // Tuesday 31 January 2023
  const OzmDateTime oJan15(2023, 0, 14, 8, 0, 0, 0);
  struct Case
  {
    const char *szName;
    int64_t nGot;
    int64_t nExpected;
  };
  const Case lCases[] = {
      {"AddMonths(1) on 31 January", oJan31.AddMonths(1), TimeOf(2023, 1, 0)},
      {"AddMonths(-1) on 15 January", oJan15.AddMonths(-1), TimeOf(2022, 11, 0)},
      {"AddMonths(0)", oJan31.AddMonths(0), TimeOf(2023, 0, 0)},
      {"AddMonths(25)", oJan31.AddMonths(25), TimeOf(2025, 1, 0)},
      {"AddMonths(-13)", oJan15.AddMonths(-13), TimeOf(2021, 11, 0)},
      {"AddYears(0)", oJan31.AddYears(0), TimeOf(2023, 0, 0)},
      {"AddYears(-23)", oJan31.AddYears(-23), TimeOf(2000, 0, 0)},
      {"AddWeeks(0): the Monday", oJan31.AddWeeks(0), TimeOf(2023, 0, 29)},
      {"AddWeeks(1)", oJan31.AddWeeks(1), TimeOf(2023, 1, 5)},
      {"AddWeeks(-1)", oJan31.AddWeeks(-1), TimeOf(2023, 0, 22)},
      {"AddDays(1)", oJan31.AddDays(1), TimeOf(2023, 1, 0)},
      {"AddDays(-31)", oJan31.AddDays(-31), TimeOf(2022, 11, 30)},
      {"AddHours(1)", oJan31.AddHours(1), TimeOf(2023, 0, 30, 18)},
      {"AddMinutes(-45)", oJan31.AddMinutes(-45), TimeOf(2023, 0, 30, 17, 0)},
      {"AddSeconds(48)", oJan31.AddSeconds(48), TimeOf(2023, 0, 30, 17, 46)},
      {"invalid record", OzmDateTime(2023, 1, 30, 0, 0, 0, 0).AddDays(1), -1},
      {"before year 0", OzmDateTime(0, 0, 3, 0, 0, 0, 0).AddDays(-4), -1},
      {"before year 0 by months", OzmDateTime(0, 0, 3, 0, 0, 0, 0).AddMonths(-1), -1},
      {"before year 0 by years", oJan31.AddYears(INT32_MIN), -1},
      {"past the scale", oJan31.AddYears(INT32_MAX), -1},
      {"past the scale by days", OzmDateTime(OZMTIME_MAX_YEAR, 11, 30, 0, 0, 0, 0).AddDays(1), -1},
  };
  for (const Case &c : lCases)
    EXPECT_EQ(c.nGot, c.nExpected) << c.szName;

  // A record filled field by field (stale weekday) still snaps to its real Monday.
  OzmDateTime oStale = oJan31;
  oStale.nWeekday = 6;
  EXPECT_EQ(oStale.AddWeeks(0), TimeOf(2023, 0, 29));
}

TEST(OzmVFSTime, RelativeStarts)
{
  const int64_t nNow = TimeOf(2023, 0, 30, 17, 45, 12, 345); // Tuesday 31 January 2023
  struct Case
  {
    int32_t nCode;
    int64_t nExpected;
  };
  const Case lCases[] = {
      {-9, nNow},
      {-10, TimeOf(2023, 0, 30)},
      {-19, TimeOf(2023, 0, 21)},
      {-20, TimeOf(2023, 0, 29)},
      {-21, TimeOf(2023, 0, 22)},
      {-30, TimeOf(2023, 0, 0)},
      {-31, TimeOf(2022, 11, 0)},
      {-39, TimeOf(2022, 3, 0)},
      {-40, TimeOf(2023, 0, 0)},
      {-43, TimeOf(2020, 0, 0)},
      {INT32_MIN, -1},
      {-8, -1},
      {0, -1},
      {5, -1},
  };
  for (const Case &c : lCases)
    EXPECT_EQ(OzmTime_RelativeStart(c.nCode, nNow), c.nExpected) << c.nCode;
}

TEST(OzmVFSTime, ClocksFollowTheSystemTime)
{
  const int64_t nBefore = ((int64_t)time(nullptr)) * 1000 + OZMTIME_UNIX_EPOCH;
  const int64_t nUTC = OzmTime_NowUTC();
  const int64_t nAfter = ((int64_t)time(nullptr) + 1) * 1000 + OZMTIME_UNIX_EPOCH;
  EXPECT_GE(nUTC, nBefore);
  EXPECT_LE(nUTC, nAfter);
  EXPECT_EQ(OzmTime_RelativeStart(-40) % OZMTIME_MS_PER_DAY, 0);

  // The local clock is the UTC clock shifted by the zone's offset.
  const char *szOldTZ = getenv("TZ");
  std::string sOldTZ = szOldTZ ? szOldTZ : "";
  setenv("TZ", "UTC-3", 1); // POSIX: three hours east of Greenwich
  tzset();
  const int64_t nShift = OzmTime_NowLocal() - OzmTime_NowUTC();
  if (szOldTZ)
    setenv("TZ", sOldTZ.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  EXPECT_NEAR((double)nShift, 3.0 * OZMTIME_MS_PER_HOUR, 5000.0);
}

TEST(OzmVFSTime, SpanTexts)
{
  struct Case
  {
    int64_t nMs;
    int32_t nMode;
    const char *szText;
  };
  const Case lCases[] = {
      {3723004, 0, "1h:02m:03s:004ms"},
      {59000, 0, "00m:59s:000ms"},
      {0, 0, "00m:00s:000ms"},
      {59000, 1, "00m:59s"},
      {3723004, 1, "1h:02m:03s"},
      {90000000, 1, "1d, 1h:00m:00s"},
      {86399999, 1, "23h:59m:59s"},
      {90000000, 0, "25h:00m:00s:000ms"},
      {10LL * 365 * OZMTIME_MS_PER_DAY, 0, "87600h:00m:00s:000ms"},
      {3723004, 2, ""},
      {3723004, -1, ""},
  };
  for (const Case &c : lCases)
    EXPECT_STREQ(OzmTime_FormatSpan(c.nMs, c.nMode).szText, c.szText) << c.nMs << " mode " << c.nMode;
  EXPECT_LT(strlen(OzmTime_FormatSpan(INT64_MIN, 0).szText), 64u) << "extreme values stay within the text";
}
