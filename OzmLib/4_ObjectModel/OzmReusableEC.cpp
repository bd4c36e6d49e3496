#include "4_ObjectModel/OzmReusableEC.h"

#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEC.h"

namespace {

typedef OzmGrowingList_tc<OzmReusableECGuard_c::ReleaseFn_t> ReleaseList_t;

struct ThreadSlots_s
{
  ReleaseList_t *pStacks = nullptr;  // "OzmReusableECGuard_cTLS_cOzmECStackTLSList"
  ReleaseList_t *pSingles = nullptr; // "OzmReusableECGuard_cTLS_cOzmECTLSList"
  // A thread that ends without tearing its object space down still frees its contexts.
  ~ThreadSlots_s() { OzmReusableECGuard_c::ReleaseThreadSlots(); }
};
thread_local ThreadSlots_s t_oSlots;

struct ErrorText_s
{
  OzmString_c *pText = nullptr;
  int32_t nLevel = 0;
  ~ErrorText_s() { delete pText; }
};
thread_local ErrorText_s t_oError;

thread_local int32_t t_nSuspendSubObjChanged = 0;

void Register(ReleaseList_t *&rpList, const char *szName, OzmReusableECGuard_c::ReleaseFn_t pRelease)
{
  if (!rpList) rpList = new ReleaseList_t(szName);
  rpList->Append(pRelease);
}

void ReleaseAll(ReleaseList_t *&rpList)
{
  ReleaseList_t *pList = rpList;
  rpList = nullptr;
  if (!pList) return;
  for (int32_t i = 0; i < pList->GetCount(); ++i)
    (*pList)[i]();
  delete pList;
}

} // namespace

void OzmReusableECGuard_c::RegisterStackTLS(ReleaseFn_t pRelease)
{
  Register(t_oSlots.pStacks, "OzmReusableECGuard_cTLS_cOzmECStackTLSList", pRelease);
}

void OzmReusableECGuard_c::RegisterECTLS(ReleaseFn_t pRelease)
{
  Register(t_oSlots.pSingles, "OzmReusableECGuard_cTLS_cOzmECTLSList", pRelease);
}

void OzmReusableECGuard_c::ReleaseThreadSlots()
{
  ReleaseAll(t_oSlots.pStacks);
  ReleaseAll(t_oSlots.pSingles);
}

void OzmReusableEC_ResetBase(OzmEC_c *pContext)
{
  pContext->gNonPropagatedTarget.Clear();
  pContext->isEventHandled = 0;
}

// ---------------------------------------------------------------------------------------------------
// Error text

void OzmObj_ClearErrorMessage()
{
  ErrorText_s &rError = t_oError;
  if (rError.pText) rError.pText->Clear();
  rError.nLevel = 0;
}

void OzmObj_AddErrorMessage(int32_t nLevel, const char *szText)
{
  if (!szText || !*szText) return;
  ErrorText_s &rError = t_oError;
  if (!rError.pText) rError.pText = new OzmString_c;
  OzmString_c &rText = *rError.pText;
  if (!rText.IsEmpty()) {
    if (rText.Contains(szText)) return;
    rText.Add("\n");
    nLevel = 2;
  }
  rText.Add(szText);
  rError.nLevel = nLevel;
}

const char *OzmObj_GetErrorMessage()
{
  const ErrorText_s &rError = t_oError;
  return rError.pText && !rError.pText->IsEmpty() ? rError.pText->GetNonNullBuffer() : nullptr;
}

int32_t OzmObj_GetErrorLevel()
{
  return t_oError.nLevel;
}

// ---------------------------------------------------------------------------------------------------
// Sub-object change suspension. The message-box scope that collects the "SubObjChanged" contexts
// meanwhile belongs to the message-box manager; the counter is kept here.

void OzmObj_SuspendSubObjChanged(int32_t nDelta)
{
  t_nSuspendSubObjChanged += nDelta;
}

int32_t OzmObj_GetSubObjChangedSuspension()
{
  return t_nSuspendSubObjChanged;
}
