#include "0_BasicTypes/OzmDataFlowInputEvents.h"

#include "0_BasicTypes/OzmProperty/OzmPropertyDataEvents.h"
#include "0_BasicTypes/OzmProperty/OzmRequestProduceContext.h"

OzmECRequestProduceAsAllInputsAvailable_c::OzmECRequestProduceAsAllInputsAvailable_c(
    const OzmECRequestProduceAsAllInputsAvailable_c &rOther)
    : OzmEC_tc<OzmECRequestProduceAsAllInputsAvailable_c>(rOther), uJobID(rOther.uJobID),
      uContentsHash(rOther.uContentsHash), iPart(rOther.iPart),
      pPayload(rOther.pPayload ? rOther.pPayload->Clone() : nullptr)
{}

OzmECRequestProduceAsAllInputsAvailable_c::~OzmECRequestProduceAsAllInputsAvailable_c() = default;

void OzmECRequestProduceAsAllInputsAvailable_c::SetPayload(
    std::unique_ptr<OzmRequestProduceContext_c> pNewPayload)
{
  pPayload = std::move(pNewPayload);
}

std::unique_ptr<OzmRequestProduceContext_c> OzmECRequestProduceAsAllInputsAvailable_c::TakePayload()
{
  return std::move(pPayload);
}

OzmECNamedThreadSlot_c *OzmECPrepareProduceAsAllInputsAvailable_GetOzmTLSOzmECStack()
{
  static OzmECNamedThreadSlot_c s_oSlot("OzmECStackThreadGuard_tc GetOzmTLSOzmECStack(): ",
                                        "OzmECPrepareProduceAsAllInputsAvailable");
  return &s_oSlot;
}

OzmECNamedThreadSlot_c *OzmECPrepareProduceAsAllInputsAvailable_GetOzmTLSStackTop()
{
  static OzmECNamedThreadSlot_c s_oSlot("OzmECStackThreadGuard_tc GetOzmTLSStackTop(): ",
                                        "OzmECPrepareProduceAsAllInputsAvailable");
  return &s_oSlot;
}

void OzmDataFlowInputEvents_RegisterTypes()
{
  OzmECNotifyInputDataChanged_c::RegisterClass("NotifyInputDataChanged", "");
  OzmECInputsDefinedChanged_c::RegisterClass("InputsDefinedChanged", "");
  OzmECPartCountChanged_c::RegisterClass("PartCountChanged", "");
  OzmECPrepareProduceAsAllInputsAvailable_c::RegisterClassWithBase("PrepareProduceAsAllInputsAvailable", "",
                                                                   "ProxyLib", "OzmECTwoWay");
  OzmECRequestProduceAsAllInputsAvailable_c::RegisterClass("RequestProduceAsAllInputsAvailable", "");
  OzmECPrepareProduceAsAllInputsAvailable_GetOzmTLSOzmECStack();
  OzmECPrepareProduceAsAllInputsAvailable_GetOzmTLSStackTop();
}

void OzmDataFlowInputEvents_UnregisterTypes()
{
  OzmECRequestProduceAsAllInputsAvailable_c::UnregisterClass();
  OzmECPrepareProduceAsAllInputsAvailable_c::UnregisterClass();
  OzmECPartCountChanged_c::UnregisterClass();
  OzmECInputsDefinedChanged_c::UnregisterClass();
  OzmECNotifyInputDataChanged_c::UnregisterClass();
}
