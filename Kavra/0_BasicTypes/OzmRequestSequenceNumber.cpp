#include "0_BasicTypes/OzmRequestSequenceNumber.h"

#include "2_Misc/OzmDebug.h"
#include "2_OzmVFS/OzmMutex.h"

namespace {

const char *const g_szSource = "0_BasicTypes\\OzmRequestSequenceNumber";

int64_t g_nDrawn = 0; // guarded by "GetSequenceNumberMutex"

// "OzmRequestSequenceNumber_cCurrentSequenceNumberTLS" and "OzmRequestSequenceNumber_nTLSRefCount"
thread_local int64_t t_nCurrent = kOzmRequestSequenceNumber_None;
thread_local int32_t t_nDepth = 0;

} // namespace

OzmMutex &OzmRequestSequenceNumber_GetMutex()
{
  // Never destroyed: numbers may still be drawn while the process exits.
  static OzmMutex *s_pMutex = new OzmMutex("GetSequenceNumberMutex");
  return *s_pMutex;
}

void OzmRequestSequenceNumber_Init()
{
  OzmRequestSequenceNumber_GetMutex();
  t_nCurrent = kOzmRequestSequenceNumber_None;
}

int64_t OzmRequestSequenceNumber_Next()
{
  OzmScopedLock oLock(OzmRequestSequenceNumber_GetMutex(), g_szSource, __LINE__);
  return ++g_nDrawn;
}

void OzmRequestSequenceNumber_Enter(OzmRequestSequenceNumberScope_s &rScope)
{
  rScope.nDepth = t_nDepth;
  if (t_nDepth == 0) {
    rScope.nRestore = kOzmRequestSequenceNumber_None;
    t_nCurrent = OzmRequestSequenceNumber_Next();
  }
  ++t_nDepth;
}

void OzmRequestSequenceNumber_EnterWithValue(OzmRequestSequenceNumberScope_s &rScope, int64_t nNumber)
{
  rScope.nDepth = t_nDepth;
  if (t_nDepth == 0) {
    rScope.nRestore = nNumber;
    t_nCurrent = nNumber == kOzmRequestSequenceNumber_None ? OzmRequestSequenceNumber_Next() : nNumber;
  }
  ++t_nDepth;
}

void OzmRequestSequenceNumber_Leave(OzmRequestSequenceNumberScope_s &rScope)
{
  OZM_ASSERT(t_nDepth > 0, g_szSource);
  if (t_nDepth == 1) t_nCurrent = rScope.nRestore;
  --t_nDepth;
}

int64_t OzmRequestSequenceNumber_GetCurrent()
{
  return t_nCurrent;
}
