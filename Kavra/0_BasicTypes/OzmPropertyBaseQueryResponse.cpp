#include "0_BasicTypes/OzmPropertyBaseQueryResponse.h"

#include <cstddef>

#include "0_BasicTypes/OzmPropertyBase.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

void OnNothing(OzmObj_c *, OzmEC_c *) {}

void OnServe(OzmObj_c *pObj, OzmEC_c *pContext)
{
  OzmPropertyBaseQueryResponse_Serve(pObj, static_cast<OzmPropertyBaseQueryResponse_c *>(pContext));
}

// Switches to a policy that never asks for updating; the change's update step hands it to the cache, which
// stops the production.
void CancelAsyncProduction(OzmPropertyBase_c *p)
{
  const int32_t eNew = p->eMemoryCachePolicy == 1 ? 2 : 1;
  p->SetInt32SubObjWithNotify(p->GetOzmSubObjTypeFromPtr(&p->eMemoryCachePolicy), &p->eMemoryCachePolicy,
                              eNew, true, false);
}

bool CanCancel(const OzmPropertyBase_c *p)
{
  return p->GetAccessModeCounter() <= 0 && p->isAbleToCancelAsyncProduction;
}

} // namespace

void OzmPropertyBaseQueryResponse_Serve(OzmObj_c *pObj, OzmPropertyBaseQueryResponse_c *q)
{
  OzmPropertyBase_c *p = OzmPropertyBase_Cast(pObj);
  if (!p || !q) return;
  if (q->isRequestIsProducingSync) {
    q->isRequestIsProducingSync = 0;
    q->isResult = p->GetAccessModeCounter() > 0 ? 1 : 0;
  } else if (q->RequestTouchSync) {
    q->RequestTouchSync = 0;
    p->Touch();
    // The enter waits for the data; its answer is not looked at.
    Ozm::KavraLib::IOzmObj *pError = p->EnterAccessMode(false);
    if (!pError)
      p->ExitAccessMode();
    else
      pError->Release();
  } else if (q->RequestTouchAsync) {
    q->RequestTouchAsync = 0;
    p->Touch();
  } else if (q->isRequestWillCancelAsyncProductionSucceed) {
    q->isRequestWillCancelAsyncProductionSucceed = 0;
    q->isResult = CanCancel(p) ? 1 : 0;
  } else if (q->RequestCancelAsyncProduction) {
    q->RequestCancelAsyncProduction = 0;
    if (CanCancel(p)) CancelAsyncProduction(p);
  } else if (q->isRequestCancelAsyncProductionAndReport) {
    q->isRequestCancelAsyncProductionAndReport = 0;
    q->isResult = CanCancel(p) ? 1 : 0;
    if (q->isResult) CancelAsyncProduction(p);
  }
}

void OzmPropertyBaseQueryResponse_RegisterType()
{
  typedef OzmPropertyBaseQueryResponse_c Query_c;
  Query_c::RegisterClass("PropertyBaseQueryResponse",
                         "This event is triggered on an object to perform a query operation.");
  struct Function_s
  {
    const char *szName;
    int32_t nTrigger;
    const char *szDescription;
  };
  const Function_s aFunctions[] = {
      {"TouchSyncZZZ", (int32_t)offsetof(Query_c, RequestTouchSync),
       "Touch this object, ensuring that all bulk data is up-to-date, and wait for data production to be "
       "complete."},
      {"TouchAsyncZZZ", (int32_t)offsetof(Query_c, RequestTouchAsync),
       "Touch this object, ensuring that all bulk data is up-to-date, but do not wait for data production to "
       "be "
       "complete."},
      {"CancelAsyncProductionZZZ", (int32_t)offsetof(Query_c, RequestCancelAsyncProduction),
       "Cancel asynchronous data production. This function will fail if WillCancelAsyncProductionSucceed() "
       "returns false."},
  };
  {
    QueryResponseFunctions_c oFunctions("PropertyBaseQueryResponse", "OzmPropertyBase");
    for (const Function_s &f : aFunctions) {
      oFunctions.AddFunction(f.szName, f.szDescription);
      oFunctions.SetResult("void", f.nTrigger, f.szName, "", 0x20000, nullptr);
    }
  }
  const uint16_t uQuery = Query_c::GetStaticOzmObjType();
  OzmObjType_SetEventHandlerByID(uQuery, OzmECEndCreate_c::GetEventType(), &OnNothing);
  OzmObjType_SetEventHandlerByID(uQuery, OzmECUpdateInternalData_c::GetEventType(), &OnNothing);
  OzmObjType_SetEventHandlerByID(OzmPropertyBase_GetTypeID(), Query_c::GetEventType(), &OnServe);
}

void OzmPropertyBaseQueryResponse_UnregisterType()
{
  OzmPropertyBaseQueryResponse_c::UnregisterClass();
}
