#pragma once
// The events of a data-flow object's inputs: its input data changed, whether its inputs are defined
// changed, its part count changed, and the two events with which the shape data cache asks an object to
// produce once no input data is outstanding (prepare, then produce for one contents hash and part).
//
// The prepare event is taken from a per-thread stack of reusable contexts; the produce event is built by
// the cache for each production and owns the produce context it carries.

#include <cstdint>
#include <memory>

#include "0_BasicTypes/OzmProperty/OzmRequestProduceContext.h"
#include "4_ObjectModel/OzmEC.h"

class OzmECNamedThreadSlot_c;

class OzmECNotifyInputDataChanged_c : public OzmEC_tc<OzmECNotifyInputDataChanged_c>
{
};

class OzmECInputsDefinedChanged_c : public OzmEC_tc<OzmECInputsDefinedChanged_c>
{
};

class OzmECPartCountChanged_c : public OzmEC_tc<OzmECPartCountChanged_c>
{
};

class OzmECPrepareProduceAsAllInputsAvailable_c
    : public OzmEC_tc<OzmECPrepareProduceAsAllInputsAvailable_c, OzmECTwoWay_c>
{
};

class OzmECRequestProduceAsAllInputsAvailable_c : public OzmEC_tc<OzmECRequestProduceAsAllInputsAvailable_c>
{
public:
  OzmECRequestProduceAsAllInputsAvailable_c() = default;
  // A copy (posting) carries a copy of the payload.
  OzmECRequestProduceAsAllInputsAvailable_c(const OzmECRequestProduceAsAllInputsAvailable_c &rOther);
  ~OzmECRequestProduceAsAllInputsAvailable_c() override;
  // The previous payload is deleted.
  void SetPayload(std::unique_ptr<OzmRequestProduceContext_c> pNewPayload);
  // Hands the payload over to the caller; the event keeps none.
  std::unique_ptr<OzmRequestProduceContext_c> TakePayload();

  uint64_t uJobID = 0; // set by a producer that registers a job
  uint64_t uContentsHash = 0;
  int32_t iPart = 0;
  std::unique_ptr<OzmRequestProduceContext_c> pPayload;
};
static_assert(sizeof(std::unique_ptr<OzmRequestProduceContext_c>) == sizeof(void *));

// The names of the prepare event's two per-thread slots (stack and top); created with the registration.
OzmECNamedThreadSlot_c *OzmECPrepareProduceAsAllInputsAvailable_GetOzmTLSOzmECStack();
OzmECNamedThreadSlot_c *OzmECPrepareProduceAsAllInputsAvailable_GetOzmTLSStackTop();

// Engine module start: "NotifyInputDataChanged", "InputsDefinedChanged", "PartCountChanged",
// "PrepareProduceAsAllInputsAvailable" (base "OzmECTwoWay"), "RequestProduceAsAllInputsAvailable", then the
// prepare event's two thread slots. Stop: the five in reverse order.
void OzmDataFlowInputEvents_RegisterTypes();
void OzmDataFlowInputEvents_UnregisterTypes();
