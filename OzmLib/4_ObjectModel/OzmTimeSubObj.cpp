#include "4_ObjectModel/OzmTimeSubObj.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "2_OzmVFS/OzmVFSTime.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

namespace {

constexpr const char *c_szTestSource = "5_AtomicStrippedObjects\\OzmTimeSubObj";

uint16_t g_uTimeTypeID = 0;

void UnregisterIfPresent(const char *szName)
{
  const uint16_t uID = OzmObjType_FindIDByName(szName, 1);
  if (uID && OzmObjType_GetObjType(uID)) OzmObjType_UnregisterByName(szName, 0);
}

void RegisterGeologicKind(const char *szName, const char *szDisplayName, const char *szPlural,
                          const char *szDescription)
{
  OzmObjType_Register(szName, "OzmSubObject", 8, szDisplayName, szPlural, szDescription, "", nullptr);
  OzmObjType_AddSubObj(szName, "I64", 0, "iTime", "Time", "Time component", 0, "SubObjData", nullptr,
                       nullptr);
}

void AppendFailure(char *pResult, int64_t nResultCapacity, int nLine)
{
  if (!pResult || nResultCapacity <= 0) return;
  const size_t nUsed = strnlen(pResult, (size_t)nResultCapacity - 1);
  snprintf(pResult + nUsed, (size_t)nResultCapacity - nUsed, "Assert failed (%s:%d)", c_szTestSource, nLine);
}

// The count of the date, broken into fields and built again.
bool RoundTripsDate(int32_t nYear, int32_t nMonth, int32_t nDay)
{
  const int64_t nTime = OzmDateTime(nYear, nMonth, nDay, 0, 0, 0, 0).ToMilliseconds();
  return nTime != OZMTIME_INVALID && OzmDateTime(nTime).ToMilliseconds() == nTime;
}

} // namespace

static_assert(offsetof(OzmGeologicDateTime_s, iTime) == 0 && offsetof(OzmGeologicTimeSpan_s, iTime) == 0);

void OzmTimeSubObj_RegisterTypes()
{
  g_uTimeTypeID =
      OzmObjType_Register("OzmTime", "N64", 8, "Time", "Time property", "Time property", "", nullptr);
}

void OzmTimeSubObj_UnregisterTypes()
{
  UnregisterIfPresent("OzmTime");
  g_uTimeTypeID = 0;
}

uint16_t OzmTime_GetTypeID()
{
  return g_uTimeTypeID;
}

void OzmGeologicTime_RegisterTypes()
{
  RegisterGeologicKind("OzmGeologicDateTime", "Geologic date-time", "Geologic date-times",
                       "Geologic date-time capable of representing a wide range of times with centisecond "
                       "resolution. The valid range of ticks is [-9223372036854775807, 9223372036854775805], "
                       "which corresponds to about 2.9 billion years before and after year 0.");
  RegisterGeologicKind(
      "OzmGeologicTimeSpan", "Geologic time span", "Geologic time span",
      "Geologic time span capable of representing a wide range of time spans with centisecond "
      "resolution. The valid range of ticks is [-9223372036854775807, 9223372036854775805], "
      "which corresponds to plus or minus about 2.9 billion years.");
}

void OzmGeologicTime_UnregisterTypes()
{
  UnregisterIfPresent("OzmGeologicTimeSpan");
  UnregisterIfPresent("OzmGeologicDateTime");
}

int32_t OzmTime_RunTest(char *pResult, int64_t nResultCapacity)
{
  if (!RoundTripsDate(400, 0, 0)) {
    AppendFailure(pResult, nResultCapacity, __LINE__);
    return 2;
  }
  if (!RoundTripsDate(399, 11, 30)) {
    AppendFailure(pResult, nResultCapacity, __LINE__);
    return 2;
  }
  if (!RoundTripsDate(1969, 9, 25)) {
    AppendFailure(pResult, nResultCapacity, __LINE__);
    return 2;
  }
  int64_t nPrevious = 0;
  for (int64_t nDay = 60; nDay <= 876581; ++nDay) {
    const int64_t nTime = nDay * OZMTIME_MS_PER_DAY;
    const int64_t nBack = OzmDateTime(nTime).ToMilliseconds();
    if (nBack != nTime) {
      AppendFailure(pResult, nResultCapacity, __LINE__);
      return 2;
    }
    if (nDay > 60 && nBack - nPrevious != OZMTIME_MS_PER_DAY) {
      AppendFailure(pResult, nResultCapacity, __LINE__);
      return 2;
    }
    nPrevious = nBack;
  }
  return 3;
}
