#pragma once
// Profiling hooks of the profile objects and the message-thread loop. There is no profiler in this
// engine: OzmProfiler_Get answers null, so every caller stays on its "no profiler" path, the time
// hooks answer 0 and the rest do nothing. Only the colour table of the profile entry kinds is live.
// The hooks that take a profiler are reached only with a profiler, i.e. never in practice; they
// work on the small record below so that a profiler can be plugged in without touching callers.

#include <cstddef>
#include <cstdint>

class OzmProfiler_c;
typedef void (*OzmProfiler_Callback_t)(OzmProfiler_c *pProfiler);

struct OzmProfilerRecord_s
{
  const void *pOwner;
  uint32_t uID;
};

class OzmProfiler_c
{
public:
  static constexpr int kRingSize = 256;

  OzmProfilerRecord_s aRing[kRingSize] = {}; // the records in use are the first nRingCount
  int32_t nRingCount = 0;
  const void *pCurrentOwner = nullptr;
  uint32_t uCurrentID = 0;
  bool isPendingValid = false;
  OzmProfiler_Callback_t pfnPendingCallback = nullptr; // one-shot
  uint32_t uCursor = 0;
};

// One measured region as a profile item shows it.
class OzmProfilerEntry_c
{
public:
  const char *szName = "";
  const char *szDetail = "";
};

class OzmProfilerNameSource_c;

constexpr int kOzmProfiler_ColorCount = 16;

OzmProfiler_c *OzmProfiler_Get();                                // null: no profiler exists
int64_t OzmProfiler_GetTime();                                   // 0
int64_t OzmProfiler_GetTimeOf(const OzmProfilerEntry_c *pEntry); // 0

// Colour of a profile entry kind: 0xRRGGBB at nIndex 0..15, channels 0..255.
void OzmProfiler_SetColor(int nIndex, int nRed, int nGreen, int nBlue);
uint32_t OzmProfiler_GetColor(int nIndex);
void OzmProfiler_MarkColorsSet(); // entry 15 = 1; called once by the base module's start-up

void OzmProfiler_Reset(OzmProfiler_c *pProfiler);
void OzmProfiler_BeginStep(); // start and end of each message-thread step
void OzmProfiler_EndStep();
int32_t OzmProfiler_GetEntryCount(OzmProfiler_c *pProfiler);                                // 0
int64_t OzmProfiler_GetSample(OzmProfiler_c *pProfiler, int32_t nSample, int32_t nChannel); // 0
void OzmProfiler_Select(OzmProfiler_c *pProfiler, int32_t nValue);
void OzmProfiler_Submit(OzmProfiler_c *pProfiler, int32_t nValue);
uint32_t OzmProfiler_GetCursor(const OzmProfiler_c *pProfiler);
void OzmProfiler_SetCursor(OzmProfiler_c *pProfiler, uint32_t uValue);

// With a valid pending record and a callback set: clears the callback, calls it and answers true.
bool OzmProfiler_RunPendingCallback(OzmProfiler_c *pProfiler);

// True when the ring holds a record of the current owner with the current id.
bool OzmProfiler_HasEntry(const OzmProfiler_c *pProfiler);

// Writes the entry's name to szText (cut to nCapacity - 1 characters) and appends the entry's
// detail text unless the name already contains it. Always true.
bool OzmProfiler_FormatEntryName(const OzmProfilerNameSource_c *pNameSource, char *szText, size_t nCapacity,
                                 const OzmProfilerEntry_c *pEntry);
const OzmProfilerNameSource_c *OzmProfiler_GetNameSource(); // null
void OzmProfiler_Release(OzmProfilerEntry_c *pEntry);
