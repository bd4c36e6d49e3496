#pragma once
// The query functions of every property base: "TouchSyncZZZ" (make the data current and wait for it),
// "TouchAsyncZZZ" (make it current without waiting) and "CancelAsyncProductionZZZ" (stop an asynchronous
// production by switching to a policy that does not keep the data updated), plus three questions answered
// in the result field: is the object producing synchronously, would a cancellation succeed, cancel and
// report whether it was done.
//
// The first set field, in field order, decides; it is cleared before the object acts. Runs on the object's
// thread.

#include <cstdint>

#include "4_ObjectModel/OzmQueryResponse.h"

class OzmPropertyBaseQueryResponse_c : public OzmECQueryResponse_tc<OzmPropertyBaseQueryResponse_c>
{
public:
  // The fields, in their order. Member registrations take their offsets from here.
  int32_t isRequestIsProducingSync = 0;
  int32_t RequestTouchSync = 0;
  int32_t RequestTouchAsync = 0;
  int32_t isRequestWillCancelAsyncProductionSucceed = 0;
  int32_t RequestCancelAsyncProduction = 0;
  int32_t isRequestCancelAsyncProductionAndReport = 0;
  int32_t isResult = 0;
};

// Serves the query on a property base, as the object's handler of the event does.
void OzmPropertyBaseQueryResponse_Serve(OzmObj_c *pObj, OzmPropertyBaseQueryResponse_c *pQuery);

// Engine module start, at the property base's query-response step: the context type
// "OzmECPropertyBaseQueryResponse" with its event "PropertyBaseQueryResponse", the three functions of
// "OzmPropertyBase" and the handlers. Needs "OzmECQueryResponse" and "OzmPropertyBase". Stop: the context
// type and its event.
void OzmPropertyBaseQueryResponse_RegisterType();
void OzmPropertyBaseQueryResponse_UnregisterType();
