#include "2_OzmVFS/OzmVFSTime.h"

#include <array>
#include <cinttypes>
#include <cstdio>
#include <ctime>

namespace {

constexpr int32_t kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int32_t kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr bool IsLeap(int64_t nYear)
{
  return nYear % 4 == 0 && (nYear % 100 != 0 || nYear % 400 == 0);
}

// Days before each year 0 to 400 of a 400-year cycle; entry 400 is the cycle's length.
constexpr std::array<int32_t, 401> MakeYearTable()
{
  std::array<int32_t, 401> aTable{};
  for (int32_t y = 0; y < 400; ++y)
    aTable[y + 1] = aTable[y] + (IsLeap(y) ? 366 : 365);
  return aTable;
}
constexpr std::array<int32_t, 401> kYearTable = MakeYearTable();
static_assert(kYearTable[400] == 146097);

// Ceiling of a non-negative quotient.
constexpr int64_t CeilDiv(int64_t nValue, int64_t nDivisor)
{
  return (nValue + nDivisor - 1) / nDivisor;
}

// Start of unit nUnits of nUnitMs milliseconds each; -1 before year 0 or past the scale.
int64_t UnitStart(int64_t nUnits, int64_t nUnitMs)
{
  int64_t nTime;
  if (nUnits < 0 || __builtin_mul_overflow(nUnits, nUnitMs, &nTime) || nTime > OZMTIME_MAX_TIME)
    return OZMTIME_INVALID;
  return nTime;
}

// Start of the first day of a month; -1 outside year 0 to the last valid year.
int64_t MonthStart(int64_t nYear, int32_t nMonth)
{
  if (nYear < 0 || nYear > OZMTIME_MAX_YEAR) return OZMTIME_INVALID;
  return OzmDateTime((int32_t)nYear, nMonth, 0, 0, 0, 0, 0).ToMilliseconds();
}

int64_t WallClock(int64_t *pnSeconds, int32_t *pnMilliseconds)
{
  timespec oNow{};
  clock_gettime(CLOCK_REALTIME, &oNow);
  *pnSeconds = (int64_t)oNow.tv_sec;
  *pnMilliseconds = (int32_t)(oNow.tv_nsec / 1000000);
  return *pnSeconds * OZMTIME_MS_PER_SECOND + *pnMilliseconds;
}

} // namespace

bool OzmTime_IsLeapYear(int32_t nYear)
{
  return IsLeap(nYear);
}

int32_t OzmTime_DaysInMonthOfLeap(int32_t nMonth, bool isLeap)
{
  if (nMonth < 0 || nMonth > 11) return 0;
  return kDaysInMonth[nMonth] + (nMonth == 1 && isLeap ? 1 : 0);
}

int32_t OzmTime_DaysInMonth(int32_t nMonth, int32_t nYear)
{
  return OzmTime_DaysInMonthOfLeap(nMonth, IsLeap(nYear));
}

int32_t OzmTime_MonthOfDay(int32_t nDayOfYear, bool isLeap)
{
  if (nDayOfYear < 0) return 0;
  int32_t nFirst = 0;
  for (int32_t m = 0; m < 12; ++m) {
    int32_t nNext = nFirst + OzmTime_DaysInMonthOfLeap(m, isLeap);
    if (nDayOfYear < nNext) return m;
    nFirst = nNext;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------------
// OzmDateTime

OzmDateTime::OzmDateTime()
{
  FromMilliseconds(OzmTime_NowUTC());
}

OzmDateTime::OzmDateTime(int32_t nYearIn, int32_t nMonthIn, int32_t nDayIn, int32_t nHourIn,
                         int32_t nMinuteIn, int32_t nSecondIn, int32_t nMillisecondIn)
{
  Set(nYearIn, nMonthIn, nDayIn, nHourIn, nMinuteIn, nSecondIn, nMillisecondIn);
}

OzmDateTime::OzmDateTime(int64_t nTime)
{
  FromMilliseconds(nTime);
}

bool OzmDateTime::IsValid() const
{
  return nYear >= 0 && nYear <= OZMTIME_MAX_YEAR && nMonth >= 0 && nMonth <= 11 && nDay >= 0 &&
         nDay < OzmTime_DaysInMonth(nMonth, nYear) && nHour >= 0 && nHour <= 23 && nMinute >= 0 &&
         nMinute <= 59 && nSecond >= 0 && nSecond <= 59 && nMillisecond >= 0 && nMillisecond <= 999;
}

int64_t OzmDateTime::ToMilliseconds() const
{
  if (!IsValid()) return OZMTIME_INVALID;
  const int64_t nYear64 = nYear;
  int64_t nDays = nDay + kDaysBeforeMonth[nMonth] + (nMonth > 1 && IsLeap(nYear64) ? 1 : 0);
  int64_t nLeapDays = CeilDiv(nYear64, 4) - CeilDiv(nYear64, 100) + CeilDiv(nYear64, 400);
  int64_t nHours = nHour + 24 * nDays + 8760 * nYear64 + 24 * nLeapDays;
  return ((nHours * 3600) + nMinute * 60 + nSecond) * 1000 + nMillisecond;
}

void OzmDateTime::FromMilliseconds(int64_t nTime)
{
  if (nTime < 0 || nTime > OZMTIME_MAX_TIME) {
    nYear = nMonth = nDay = nHour = nMinute = nSecond = nMillisecond = nWeekday = -1;
    return;
  }
  nMillisecond = (int32_t)(nTime % 1000);
  nSecond = (int32_t)(nTime / OZMTIME_MS_PER_SECOND % 60);
  nMinute = (int32_t)(nTime / OZMTIME_MS_PER_MINUTE % 60);
  nHour = (int32_t)(nTime / OZMTIME_MS_PER_HOUR % 24);
  const int64_t nDays = nTime / OZMTIME_MS_PER_DAY;
  nWeekday = (int32_t)((nDays + 5) % 7);
  const int64_t nCycles = nTime / OZMTIME_MS_PER_400_YEARS;
  const int32_t nDayInCycle = (int32_t)(nDays - nCycles * 146097);

  // The last year of the cycle that starts on or before the day.
  int32_t nLow = 0, nHigh = 400;
  while (nHigh - nLow > 1) {
    int32_t nMid = (nLow + nHigh) / 2;
    if (kYearTable[nMid] <= nDayInCycle)
      nLow = nMid;
    else
      nHigh = nMid;
  }
  const bool isLeap = IsLeap(nLow);
  const int32_t nDayOfYear = nDayInCycle - kYearTable[nLow];
  nMonth = OzmTime_MonthOfDay(nDayOfYear, isLeap);
  nDay = nDayOfYear - kDaysBeforeMonth[nMonth] - (nMonth > 1 && isLeap ? 1 : 0);
  nYear = (int32_t)(nLow + 400 * nCycles);
}

void OzmDateTime::FromUnixSeconds(int64_t nSeconds)
{
  int64_t nTime;
  if (__builtin_mul_overflow(nSeconds, OZMTIME_MS_PER_SECOND, &nTime) ||
      __builtin_add_overflow(nTime, OZMTIME_UNIX_EPOCH, &nTime))
    nTime = OZMTIME_INVALID;
  FromMilliseconds(nTime);
}

void OzmDateTime::Set(int32_t nYearIn, int32_t nMonthIn, int32_t nDayIn, int32_t nHourIn, int32_t nMinuteIn,
                      int32_t nSecondIn, int32_t nMillisecondIn)
{
  nYear = nYearIn;
  nMonth = nMonthIn;
  nDay = nDayIn;
  nHour = nHourIn;
  nMinute = nMinuteIn;
  nSecond = nSecondIn;
  nMillisecond = nMillisecondIn;
  if (IsValid()) FromMilliseconds(ToMilliseconds());
}

int64_t OzmDateTime::AddYears(int32_t n) const
{
  if (!IsValid()) return OZMTIME_INVALID;
  return MonthStart((int64_t)nYear + n, 0);
}

int64_t OzmDateTime::AddMonths(int32_t n) const
{
  if (!IsValid()) return OZMTIME_INVALID;
  const int64_t nMonths = (int64_t)nYear * 12 + nMonth + n;
  if (nMonths < 0) return OZMTIME_INVALID;
  return MonthStart(nMonths / 12, (int32_t)(nMonths % 12));
}

int64_t OzmDateTime::AddWeeks(int32_t n) const
{
  if (!IsValid()) return OZMTIME_INVALID;
  // The weekday comes from the time value, so a record filled field by field snaps right too.
  const int64_t nDays = ToMilliseconds() / OZMTIME_MS_PER_DAY;
  return UnitStart(nDays - (nDays + 5) % 7 + 7 * (int64_t)n, OZMTIME_MS_PER_DAY);
}

int64_t OzmDateTime::AddDays(int32_t n) const
{
  if (!IsValid()) return OZMTIME_INVALID;
  return UnitStart(ToMilliseconds() / OZMTIME_MS_PER_DAY + n, OZMTIME_MS_PER_DAY);
}

int64_t OzmDateTime::AddHours(int32_t n) const
{
  if (!IsValid()) return OZMTIME_INVALID;
  return UnitStart(ToMilliseconds() / OZMTIME_MS_PER_HOUR + n, OZMTIME_MS_PER_HOUR);
}

int64_t OzmDateTime::AddMinutes(int32_t n) const
{
  if (!IsValid()) return OZMTIME_INVALID;
  return UnitStart(ToMilliseconds() / OZMTIME_MS_PER_MINUTE + n, OZMTIME_MS_PER_MINUTE);
}

int64_t OzmDateTime::AddSeconds(int32_t n) const
{
  if (!IsValid()) return OZMTIME_INVALID;
  return UnitStart(ToMilliseconds() / OZMTIME_MS_PER_SECOND + n, OZMTIME_MS_PER_SECOND);
}

// ---------------------------------------------------------------------------------------------------
// Clocks

int64_t OzmTime_NowUTC()
{
  int64_t nSeconds;
  int32_t nMilliseconds;
  return WallClock(&nSeconds, &nMilliseconds) + OZMTIME_UNIX_EPOCH;
}

int64_t OzmTime_NowLocal()
{
  int64_t nSeconds;
  int32_t nMilliseconds;
  const int64_t nUTC = WallClock(&nSeconds, &nMilliseconds) + OZMTIME_UNIX_EPOCH;
  const time_t nClock = (time_t)nSeconds;
  tm oLocal{};
  if (!localtime_r(&nClock, &oLocal)) return nUTC;
  // A leap second shows as second 60; the scale has none.
  const int32_t nSecond = oLocal.tm_sec > 59 ? 59 : oLocal.tm_sec;
  const int64_t nTime = OzmDateTime(oLocal.tm_year + 1900, oLocal.tm_mon, oLocal.tm_mday - 1, oLocal.tm_hour,
                                    oLocal.tm_min, nSecond, nMilliseconds)
                            .ToMilliseconds();
  return nTime >= 0 ? nTime : nUTC;
}

int64_t OzmTime_RelativeStart(int32_t nCode)
{
  return OzmTime_RelativeStart(nCode, OzmTime_NowUTC());
}

int64_t OzmTime_RelativeStart(int32_t nCode, int64_t nNow)
{
  if (nCode == -9) return nNow;
  const OzmDateTime oNow(nNow);
  if (nCode <= -10 && nCode >= -19) return oNow.AddDays(nCode + 10);
  if (nCode <= -20 && nCode >= -29) return oNow.AddWeeks(nCode + 20);
  if (nCode <= -30 && nCode >= -39) return oNow.AddMonths(nCode + 30);
  if (nCode <= -40) return oNow.AddYears(nCode + 40);
  return OZMTIME_INVALID;
}

// ---------------------------------------------------------------------------------------------------
// Span texts

OzmTimeSpanText_s OzmTime_FormatSpan(int64_t nMilliseconds, int32_t nMode)
{
  OzmTimeSpanText_s oText;
  oText.szText[0] = 0;
  const int64_t nHours = nMilliseconds / OZMTIME_MS_PER_HOUR;
  const int nMinutes = (int)(nMilliseconds / OZMTIME_MS_PER_MINUTE % 60);
  const int nSeconds = (int)(nMilliseconds / OZMTIME_MS_PER_SECOND % 60);
  const int nMs = (int)(nMilliseconds % 1000);
  char *szOut = oText.szText;
  const size_t nSize = sizeof oText.szText;
  if (nMode == 0) {
    if (nHours == 0)
      snprintf(szOut, nSize, "%02dm:%02ds:%03dms", nMinutes, nSeconds, nMs);
    else
      snprintf(szOut, nSize, "%" PRId64 "h:%02dm:%02ds:%03dms", nHours, nMinutes, nSeconds, nMs);
  } else if (nMode == 1) {
    const int64_t nDays = nMilliseconds / OZMTIME_MS_PER_DAY;
    if (nDays >= 1)
      snprintf(szOut, nSize, "%" PRId64 "d, %dh:%02dm:%02ds", nDays, (int)(nHours % 24), nMinutes, nSeconds);
    else if (nHours == 0)
      snprintf(szOut, nSize, "%02dm:%02ds", nMinutes, nSeconds);
    else
      snprintf(szOut, nSize, "%" PRId64 "h:%02dm:%02ds", nHours, nMinutes, nSeconds);
  }
  return oText;
}
