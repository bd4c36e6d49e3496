#include "4_ObjectModel/OzmFullObjID.h"

#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjList.h"

void OzmFullObjID_g::SetFromObj(const OzmObj_c *pObj)
{
  if (pObj)
    Set(OzmObj_GetCurrentThreadID(), pObj->GetOzmObjID());
  else
    Clear();
}

void OzmFullObjID_g::ResolveLocalThread()
{
  if (nThreadID == -1) nThreadID = OzmObj_GetCurrentThreadID();
}

bool OzmFullObjID_g::IsEqual(const OzmFullObjID_g &rOther, bool isCompareThreads) const
{
  if (nObjID != rOther.nObjID) return false;
  if (!isCompareThreads) return true;
  const int64_t nCurrent = OzmObj_GetCurrentThreadID();
  return (nThreadID == -1 ? nCurrent : nThreadID) == (rOther.nThreadID == -1 ? nCurrent : rOther.nThreadID);
}

uint64_t OzmFullObjID_g::Hash() const
{
  constexpr uint64_t c_uMultiplier = 0xc6a4a7935bd1e995ull;
  uint64_t h = ((uint64_t)nObjID ^ 0xff51afd7ed558ccdull) * c_uMultiplier;
  h = h ^ (h >> 47) ^ (uint64_t)nThreadID;
  h *= c_uMultiplier;
  return h ^ (h >> 47);
}

OzmObj_c *OzmFullObjID_g::GetLocalObj() const
{
  if (nThreadID != -1 && nThreadID != OzmObj_GetCurrentThreadID()) return nullptr;
  return OzmObj_GetOzmObjByID(nObjID);
}

bool OzmFullObjID_g::IsObj(const OzmObj_c *pObj) const
{
  return nThreadID == -1 && nObjID == OzmObj_GetOzmObjID(pObj);
}

bool operator==(const OzmFullObjID_g &rA, const OzmFullObjID_g &rB)
{
  return rA.nObjID == rB.nObjID && OzmObj_IsSameThread(rA.nThreadID, rB.nThreadID);
}
