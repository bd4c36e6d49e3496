#pragma once
// The console region profiler: named code regions measured as a tree of nested regions, printed with a
// flat list of the region records to the standard output. One profiler per process, created on first use
// and destroyed at the base library's de-initialisation. It has no lock: it measures the regions of one
// thread at a time.
//
// (The profile objects' profiler service, OzmProfiler_Get in 2_Misc/OzmProfiling.h, is another thing: it
// stands for a profiler this engine does not have. This one is reached through OzmProfiler_GetConsole.)

#include <cstdint>

#include "3_Collections/OzmGrowingList.h"

class OzmString_c;

// One measured code region. The texts are not copied: they live as long as the record (literals).
class OzmProfileRegion_c
{
public:
  // Registers the record with the profiler's list (creating the profiler) unless isRegister is false.
  OzmProfileRegion_c(const char *szSourceText, int32_t nLineNumber, const char *szLabelText,
                     bool isRegister = true);
  // Leaves the profiler: a record that goes away is no longer listed or measured.
  ~OzmProfileRegion_c();
  OzmProfileRegion_c(const OzmProfileRegion_c &) = delete;
  OzmProfileRegion_c &operator=(const OzmProfileRegion_c &) = delete;

  const char *szSource;
  int32_t nLine;
  const char *szLabel;
  int32_t nCallCount = 0;
  int64_t nTotalMilliseconds = 0;
  int64_t nCounter1 = 0;
  int64_t nCounter2 = 0;
};

// One place of a record in the call tree; owns its children.
class OzmProfileNode_c
{
public:
  OzmProfileNode_c(OzmProfileRegion_c *pMeasured, OzmProfileNode_c *pParentNode)
      : pRegion(pMeasured), pParent(pParentNode)
  {}
  ~OzmProfileNode_c();
  OzmProfileNode_c(const OzmProfileNode_c &) = delete;
  OzmProfileNode_c &operator=(const OzmProfileNode_c &) = delete;

  int64_t nStartMilliseconds = 0;
  int64_t nTotalMilliseconds = 0;
  int32_t nRunCount = 0;
  int32_t nActiveDepth = 0;
  OzmProfileRegion_c *pRegion; // null once the record is gone
  OzmProfileNode_c *pParent;
  OzmGrowingList_tc<OzmProfileNode_c *> lcChildren{"OzmProfileNode_c::lcChildren"};
};

class OzmProfiler
{
public:
  OzmProfiler();
  ~OzmProfiler();
  OzmProfiler(const OzmProfiler &) = delete;
  OzmProfiler &operator=(const OzmProfiler &) = delete;

  void Enter(OzmProfileRegion_c *pRegion);
  void Leave(); // an unbalanced leave (nothing entered) does nothing
  // Prints Format's text to the standard output.
  void Print();
  // The tree from the root, a line of hash signs, then one line per record in registration order. Sets
  // the root's figures first (one call, the sum of its children's totals).
  void Format(OzmString_c *pText);
  // Every node's total and run count to 0, keeping depths. A region being measured restarts its time
  // now: what it ran before the reset is dropped.
  void Reset();

  void AddRegion(OzmProfileRegion_c *pRegion);
  void ForgetRegion(OzmProfileRegion_c *pRegion);
  OzmProfileNode_c *GetRoot() { return &m_oRoot; }
  OzmProfileNode_c *GetCurrent() const { return m_pCurrent; }
  int32_t GetRegionCount() const { return m_lcRegions.GetCount(); }

private:
  OzmProfileRegion_c m_oRootRegion;
  OzmGrowingList_tc<OzmProfileRegion_c *> m_lcRegions{"OzmProfiler::m_lcRegions"};
  OzmProfileNode_c m_oRoot;
  OzmProfileNode_c *m_pCurrent;
};

// The process-wide profiler, created on first use.
OzmProfiler *OzmProfiler_GetConsole();
void OzmProfiler_Enter(OzmProfileRegion_c *pRegion);
void OzmProfiler_Leave();
void OzmProfiler_Destroy();

// The clock of the measurements (milliseconds on the engine's calendar scale, UTC); tests put in their own.
// Null restores the system clock. Returns the previous one.
typedef int64_t (*OzmProfilerClock_t)();
OzmProfilerClock_t OzmProfiler_SetClock(OzmProfilerClock_t pClock);
