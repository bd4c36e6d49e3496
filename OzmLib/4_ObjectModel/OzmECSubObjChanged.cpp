#include "4_ObjectModel/OzmECSubObjChanged.h"

#include <cstddef>
#include <cstring>

#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmGrowingListSubObj.h"
#include "4_ObjectModel/OzmMessageBox.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjType.h"

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

bool Fits(uint16_t uValueType)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(uValueType);
  return pType && pType->GetObjectSize() <= (uint32_t)OzmECSubObjChanged_c::c_nBufferSize;
}

// A copy of the value into raw memory, made complete by the value's kind.
void CopyInto(unsigned char *pBuffer, uint16_t uValueType, const void *pValue)
{
  OzmReusableEC_tc<OzmECCopySubObj_c> oCopy;
  oCopy->isConstruct = 1;
  oCopy->pSource = pValue;
  OzmObj_TriggerSubObjEvent(pBuffer, uValueType, nullptr, nullptr, OzmECCopySubObj_c::GetEventType(),
                            oCopy.Get());
}

int64_t AddressOf(const unsigned char *pBuffer)
{
  return (int64_t)(intptr_t)pBuffer;
}

void *MemberOf(OzmObj_c *pObj, const OzmSubObjType_c *pDescriptor)
{
  return (char *)pObj + pDescriptor->GetOffset();
}

void OnEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *pContext = static_cast<OzmECSubObjChanged_c *>(pObj);
  pContext->ReleaseValues();
  memset(pContext->aOldValue, 0, sizeof(pContext->aOldValue));
  memset(pContext->aNewValue, 0, sizeof(pContext->aNewValue));
}

void OnBeginDelete(OzmObj_c *pObj, OzmEC_c *)
{
  static_cast<OzmECSubObjChanged_c *>(pObj)->ReleaseValues();
}

} // namespace

OzmECSubObjChanged_c::OzmECSubObjChanged_c()
{
  memset(aOldValue, 0, sizeof(aOldValue));
  memset(aNewValue, 0, sizeof(aNewValue));
}

OzmECSubObjChanged_c::OzmECSubObjChanged_c(const OzmECSubObjChanged_c &rOther) : OzmEC_tc(rOther)
{
  memset(aOldValue, 0, sizeof(aOldValue));
  memset(aNewValue, 0, sizeof(aNewValue));
  m_uValueType = rOther.m_uValueType;
  if (const void *pOld = rOther.GetOldValue()) {
    CopyInto(aOldValue, m_uValueType, pOld);
    OldValuePtr = AddressOf(aOldValue);
  }
  if (const void *pNew = rOther.GetNewValue()) {
    CopyInto(aNewValue, m_uValueType, pNew);
    NewValuePtr = AddressOf(aNewValue);
  }
}

OzmECSubObjChanged_c::~OzmECSubObjChanged_c()
{
  ReleaseValues();
}

// Only pointers at the context's own buffers count: a member-wise copy of the context carries the other
// context's addresses, which it must neither read nor release.
const void *OzmECSubObjChanged_c::GetOldValue() const
{
  return OldValuePtr && OldValuePtr == AddressOf(aOldValue) ? aOldValue : nullptr;
}

const void *OzmECSubObjChanged_c::GetNewValue() const
{
  return NewValuePtr && NewValuePtr == AddressOf(aNewValue) ? aNewValue : nullptr;
}

void OzmECSubObjChanged_c::ReleaseValues()
{
  if (GetOldValue()) OzmSubObjValue_Destroy(aOldValue, m_uValueType);
  if (GetNewValue()) OzmSubObjValue_Destroy(aNewValue, m_uValueType);
  OldValuePtr = 0;
  NewValuePtr = 0;
}

void OzmECSubObjChanged_c::SetValues(OzmECSubObjChanged_c *pContext, const OzmSubObjType_c *pDescriptor,
                                     const void *pNewValue, const void *pOldValue)
{
  if (!pContext || !pDescriptor) return;
  // A buffer is filled once: values of an earlier use go first.
  pContext->ReleaseValues();
  const uint16_t uValueType = pDescriptor->GetTypeID();
  pContext->m_uValueType = uValueType;
  pContext->PropertyDescriptor = pDescriptor;
  if (!Fits(uValueType)) return;
  CopyInto(pContext->aNewValue, uValueType, pNewValue);
  CopyInto(pContext->aOldValue, uValueType, pOldValue);
  pContext->OldValuePtr = AddressOf(pContext->aOldValue);
  pContext->NewValuePtr = AddressOf(pContext->aNewValue);
}

void OzmECSubObjChanged_c::CaptureOldValue(OzmECSubObjChanged_c *pContext, OzmObj_c *pObj,
                                           const OzmSubObjType_c *pDescriptor)
{
  if (!pContext || !pObj || !pDescriptor) return;
  const uint16_t uValueType = pDescriptor->GetTypeID();
  if (pContext->GetOldValue()) OzmSubObjValue_Destroy(pContext->aOldValue, pContext->m_uValueType);
  pContext->OldValuePtr = 0;
  pContext->m_uValueType = uValueType;
  pContext->PropertyDescriptor = pDescriptor;
  pContext->pcSubObjOwner = pObj;
  if (!Fits(uValueType)) return;
  CopyInto(pContext->aOldValue, uValueType, MemberOf(pObj, pDescriptor));
  pContext->OldValuePtr = AddressOf(pContext->aOldValue);
}

void OzmECSubObjChanged_c::CaptureNewValue(OzmECSubObjChanged_c *pContext, OzmObj_c *pObj,
                                           const OzmSubObjType_c *pDescriptor)
{
  if (!pContext || !pObj || !pDescriptor) return;
  const uint16_t uValueType = pDescriptor->GetTypeID();
  if (pContext->GetNewValue()) OzmSubObjValue_Destroy(pContext->aNewValue, pContext->m_uValueType);
  pContext->NewValuePtr = 0;
  pContext->m_uValueType = uValueType;
  pContext->PropertyDescriptor = pDescriptor;
  if (!Fits(uValueType)) return;
  CopyInto(pContext->aNewValue, uValueType, MemberOf(pObj, pDescriptor));
  pContext->NewValuePtr = AddressOf(pContext->aNewValue);
}

void OzmECSubObjChanged_c::RestoreOldValue(OzmECSubObjChanged_c *pContext, OzmObj_c *pObj,
                                           const OzmSubObjType_c *pDescriptor)
{
  if (!pContext || !pObj || !pDescriptor || !pContext->GetOldValue()) return;
  // Only into a member of the kind the copy was made of.
  if (pDescriptor->GetTypeID() != pContext->m_uValueType) return;
  OzmReusableEC_tc<OzmECCopySubObj_c> oCopy;
  oCopy->isConstruct = 0;
  oCopy->pSource = pContext->aOldValue;
  OzmObj_TriggerSubObjEvent(MemberOf(pObj, pDescriptor), pDescriptor->GetTypeID(), pObj, pDescriptor,
                            OzmECCopySubObj_c::GetEventType(), oCopy.Get());
}

void OzmECSubObjChanged_c::RegisterProperties()
{
  OzmEC_AddPropertyIfKnown(GetTypeName(), "N64", (int32_t)offsetof(OzmECSubObjChanged_c, NewValuePtr),
                           "NewValuePtr", "New value pointer", "New subobj value pointer", OZMSUBOBJ_NO_TEXT,
                           "Data", nullptr);
  OzmEC_AddPropertyIfKnown(GetTypeName(), "N64", (int32_t)offsetof(OzmECSubObjChanged_c, OldValuePtr),
                           "OldValuePtr", "Old value pointer", "Old subobj value pointer", OZMSUBOBJ_NO_TEXT,
                           "Data", nullptr);
  OzmObjType_SetEventHandlerByID(GetStaticOzmObjType(), OzmECEndCreate_c::GetEventType(), &OnEndCreate);
  OzmObjType_SetEventHandlerByID(GetStaticOzmObjType(), OzmECBeginDelete_c::GetEventType(), &OnBeginDelete);
}

int32_t OzmECSubObjChanged_Raise(OzmObj_c *pObj, const OzmSubObjType_c *pDescriptor, const void *pNewValue,
                                 const void *pOldValue)
{
  const uint16_t uType = OzmECSubObjChanged_c::GetStaticOzmObjType();
  if (!pObj || !pDescriptor || !uType || !OzmObjType_GetObjType(uType)) return 0;
  auto *pContext = static_cast<OzmECSubObjChanged_c *>(OzmObj_Create(nullptr, uType));
  if (!pContext) return 0;
  pContext->AddRef();
  OzmECSubObjChanged_c::SetValues(pContext, pDescriptor, pNewValue, pOldValue);
  pContext->gOriginalTarget.Set(OzmObj_GetCurrentThreadID(), pObj->oSelf);
  pContext->gCurrentTarget = pContext->gOriginalTarget;
  if (pContext->gNonPropagatedTarget.nObjID == -1) pContext->gNonPropagatedTarget = pContext->gCurrentTarget;
  OzmMessageBox_GetManager()->Dispatch(pContext);
  pContext->Release();
  return 1;
}

void OzmECSubObjChanged_RegisterClass()
{
  OzmECSubObjChanged_c::RegisterClass("SubObjChanged",
                                      "This event is triggered on an object after a subobj has changed.");
}

void OzmECSubObjChanged_UnregisterClass()
{
  OzmECSubObjChanged_c::UnregisterClass();
}
