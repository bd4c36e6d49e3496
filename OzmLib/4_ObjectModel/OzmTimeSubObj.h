#pragma once
// Time value kinds, all 64-bit integers: "OzmTime", a calendar time in milliseconds since 1 January of
// year 0 in the proleptic Gregorian calendar (derived from N64, whose handlers it uses for creation, copy,
// compare, hash and text), and the geologic kinds "OzmGeologicDateTime" and "OzmGeologicTimeSpan", whose
// one component "iTime" (kind I64) counts centiseconds. Valid ticks are -9223372036854775807 to
// 9223372036854775805; the kinds do not check them.

#include <cstdint>

struct OzmGeologicDateTime_s
{
  int64_t iTime;
};
static_assert(sizeof(OzmGeologicDateTime_s) == 8);

struct OzmGeologicTimeSpan_s
{
  int64_t iTime;
};
static_assert(sizeof(OzmGeologicTimeSpan_s) == 8);

constexpr int64_t OZMGEOLOGICTIME_MIN_TICKS = -9223372036854775807ll;
constexpr int64_t OZMGEOLOGICTIME_MAX_TICKS = 9223372036854775805ll;

// The time step (id 134), after the atomic value steps; the reverse unregisters "OzmTime".
void OzmTimeSubObj_RegisterTypes();
void OzmTimeSubObj_UnregisterTypes();
uint16_t OzmTime_GetTypeID();

// The geologic step (ids 276 and 277), right after the range step: "OzmGeologicDateTime", then
// "OzmGeologicTimeSpan", each with its component. I64 must be registered. The reverse unregisters both.
void OzmGeologicTime_RegisterTypes();
void OzmGeologicTime_UnregisterTypes();

// The built-in test of the calendar conversion (group "OzmTime", name "Test"): 3 when every round trip
// holds; 2 on the first failure, with "Assert failed (<source>:<line>)" appended to the zero-terminated
// text in pResult (kept within nResultCapacity bytes).
int32_t OzmTime_RunTest(char *pResult, int64_t nResultCapacity);
