#pragma once
// Calendar time. A time value is a signed 64-bit count of milliseconds since 0000-01-01 00:00:00.000
// in the proleptic Gregorian calendar (year 0 exists and is a leap year); -1 means "invalid", and
// every operation that cannot give a time answers -1. OzmDateTime is the broken-down record of such
// a value. The networking code stamps activity with the local-time clock; statistics and the time
// sub-object use the record and the span texts.

#include <cstdint>

constexpr int64_t OZMTIME_INVALID = -1;
constexpr int64_t OZMTIME_MS_PER_SECOND = 1000;
constexpr int64_t OZMTIME_MS_PER_MINUTE = 60 * OZMTIME_MS_PER_SECOND;
constexpr int64_t OZMTIME_MS_PER_HOUR = 60 * OZMTIME_MS_PER_MINUTE;
constexpr int64_t OZMTIME_MS_PER_DAY = 24 * OZMTIME_MS_PER_HOUR;
constexpr int64_t OZMTIME_MS_PER_400_YEARS = 146097 * OZMTIME_MS_PER_DAY;
constexpr int64_t OZMTIME_UNIX_EPOCH = 62167219200000;     // 1970-01-01 00:00:00.000
constexpr int64_t OZMTIME_FILETIME_EPOCH = 50522745600000; // 1601-01-01 00:00:00.000
// The last year whose every millisecond fits the 64-bit scale; later years are not valid.
constexpr int32_t OZMTIME_MAX_YEAR = 292277023;
constexpr int64_t OZMTIME_MAX_TIME = 9223372017043199999; // its last millisecond

bool OzmTime_IsLeapYear(int32_t nYear);
int32_t OzmTime_DaysInMonth(int32_t nMonth, int32_t nYear); // 0 for a month outside 0 to 11
int32_t OzmTime_DaysInMonthOfLeap(int32_t nMonth, bool isLeap);
// The month (0 to 11) holding the 0-based day of the year; 0 when the day is outside the year.
int32_t OzmTime_MonthOfDay(int32_t nDayOfYear, bool isLeap);

class OzmDateTime
{
public:
  OzmDateTime(); // the current UTC time
  OzmDateTime(int32_t nYear, int32_t nMonth, int32_t nDay, int32_t nHour, int32_t nMinute, int32_t nSecond,
              int32_t nMillisecond);   // as Set
  explicit OzmDateTime(int64_t nTime); // as FromMilliseconds

  // Month 0 to 11, day 0 to the month's length - 1, hour 0 to 23, minute and second 0 to 59,
  // millisecond 0 to 999, and a year from 0 to OZMTIME_MAX_YEAR. The weekday is not checked.
  bool IsValid() const;
  int64_t ToMilliseconds() const; // -1 when not valid
  // Fills every field, the weekday too. A time outside 0 to OZMTIME_MAX_TIME gives a record whose
  // fields are all -1, which is not valid.
  void FromMilliseconds(int64_t nTime);
  void FromUnixSeconds(int64_t nSeconds);
  // Stores the fields; a valid record is then normalised through the time value, which fills the
  // weekday.
  void Set(int32_t nYear, int32_t nMonth, int32_t nDay, int32_t nHour, int32_t nMinute, int32_t nSecond,
           int32_t nMillisecond);

  // Snapping arithmetic: the start of the unit n units away (1 January of a year, the first day of a
  // month, the Monday of a week, a day, the current hour, minute or second plus n). -1 for an invalid
  // record or a result outside 0 to OZMTIME_MAX_TIME.
  int64_t AddYears(int32_t n) const;
  int64_t AddMonths(int32_t n) const;
  int64_t AddWeeks(int32_t n) const;
  int64_t AddDays(int32_t n) const;
  int64_t AddHours(int32_t n) const;
  int64_t AddMinutes(int32_t n) const;
  int64_t AddSeconds(int32_t n) const;

  int32_t nYear = 0;
  int32_t nMonth = 0; // 0 to 11
  int32_t nDay = 0;   // 0-based day of the month
  int32_t nHour = 0;
  int32_t nMinute = 0;
  int32_t nSecond = 0;
  int32_t nMillisecond = 0;
  int32_t nWeekday = 0; // 0 Monday to 6 Sunday; derived
};
static_assert(sizeof(OzmDateTime) == 32);

// The wall clock on the time scale, in UTC and in the process's local time zone.
int64_t OzmTime_NowUTC();
int64_t OzmTime_NowLocal();

// A time relative to now (UTC): -9 now; -10 to -19 the start of today minus 0 to 9 days; -20 to -29
// the start of this week minus 0 to 9 weeks; -30 to -39 the start of this month minus 0 to 9 months;
// -40 and below the start of this year minus (-40 - code) years; any other code -1.
int64_t OzmTime_RelativeStart(int32_t nCode);
int64_t OzmTime_RelativeStart(int32_t nCode, int64_t nNow); // the same against a given "now"

// Texts of a time span in milliseconds. Mode 0: "%02dm:%02ds:%03dms" below one hour, else
// "%dh:%02dm:%02ds:%03dms". Mode 1: "%02dm:%02ds" below one hour, "%dh:%02dm:%02ds" below one day,
// else "%dd, %dh:%02dm:%02ds". Other modes: an empty text.
struct OzmTimeSpanText_s
{
  char szText[64];
};
OzmTimeSpanText_s OzmTime_FormatSpan(int64_t nMilliseconds, int32_t nMode);
