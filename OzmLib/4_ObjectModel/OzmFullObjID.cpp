#include "4_ObjectModel/OzmFullObjID.h"

#include <cstddef>

#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

namespace {

// A null source (a value made in raw memory) names no object.
void OnCopySubObject(void *pValue, uint16_t, OzmEC_c *pContext)
{
  const auto *pCopy = static_cast<const OzmECCopySubObj_c *>(pContext);
  if (pCopy && pCopy->pSource != pValue)
    static_cast<OzmFullObjID_g *>(pValue)->AssignFromPtr(static_cast<const OzmFullObjID_g *>(pCopy->pSource));
}

} // namespace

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

void OzmFullObjID_RegisterTypes()
{
  OzmObjType_Register("OzmFullObjIDBase", "OzmSubObject", (uint32_t)sizeof(OzmFullObjID_g),
                      "OzmFullObjIDBase", "OzmFullObjIDBases",
                      "Empty base class for OzmFullOzmObjID. Intended for proxylib output", "", nullptr);
  const uint16_t uID = OzmObjType_Register(
      "OzmFullObjID", "OzmFullObjIDBase", (uint32_t)sizeof(OzmFullObjID_g), "OzmFullObjID", "OzmFullObjIDs",
      "This is a unique id based on thread id and object id", "", nullptr);
  OzmObjType_SetTypeEventHandlerByID(uID, OzmECCopySubObj_c::GetEventType(), &OnCopySubObject);
  OzmObjType_AddSubObj("OzmFullObjID", "OzmThreadRef", (int32_t)offsetof(OzmFullObjID_g, nThreadID),
                       "oThread", "Thread", "Thread ID", OZMSUBOBJ_NOT_LISTED, "Data", nullptr, nullptr);
  OzmObjType_AddSubObj("OzmFullObjID", "OzmObjRef", (int32_t)offsetof(OzmFullObjID_g, nObjID), "oObj",
                       "Object", "Object id", 0, "Data", nullptr, nullptr);
}

void OzmFullObjID_UnregisterTypes()
{
  if (OzmFullObjID_GetTypeID()) OzmObjType_UnregisterByName("OzmFullObjID", 0);
  if (OzmObj_FindRegisteredTypeID("OzmFullObjIDBase")) OzmObjType_UnregisterByName("OzmFullObjIDBase", 0);
}

uint16_t OzmFullObjID_GetTypeID()
{
  return OzmObj_FindRegisteredTypeID("OzmFullObjID");
}
