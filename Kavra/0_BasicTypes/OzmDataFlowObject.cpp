#include "0_BasicTypes/OzmDataFlowObject.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

// A new object answers name look-ups from its own copy of its class's descriptors.
void OnEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  OzmDataFlowObject_c *pFlow = OzmDataFlowObject_Cast(pObj);
  if (!pFlow) return;
  const OzmInputDescriptors_c *pClass = pFlow->GetInputDescriptors();
  if (pClass && pClass != &pFlow->cInputDescriptors) pFlow->cInputDescriptors = *pClass;
}

// "BeginDelete" and "UpdateInternalData" have a level here that derived classes build on.
void OnNothing(OzmObj_c *, OzmEC_c *) {}

bool IsKindOfKind(uint16_t uKind, uint16_t uInputKind)
{
  return uKind && uInputKind && OzmObjType_IsKindOf(uKind, uInputKind);
}

const char *NonNull(const char *szName)
{
  return szName ? szName : "";
}

} // namespace

OzmDataFlowObject_c::~OzmDataFlowObject_c() = default;

void OzmDataFlowObject_c::OnCloned(OzmObj_c *pRoot)
{
  OzmObj_tc<OzmDataFlowObject_c, OzmNamedObj_c>::OnCloned(pRoot);
  if (OzmDataFlowInputs_c *pInputs = GetInputConnections()) pInputs->UpdateConnections(false);
}

const OzmInputDescriptors_c *OzmDataFlowObject_c::GetInputDescriptors() const
{
  static const OzmInputDescriptors_c s_oNone;
  return &s_oNone;
}

int32_t OzmDataFlowObject_c::GetInputQBXCount()
{
  OzmDataFlowInputBlock_c *pBlock = GetInputs();
  return pBlock ? pBlock->GetInputQBXCount() : 0;
}

int32_t OzmDataFlowObject_c::FindQBXInputIndex(const char *szName)
{
  const char *szWanted = NonNull(szName);
  const int32_t nCount = GetInputQBXCount();
  const OzmInputQBXDescriptorList_t &rList = cInputDescriptors.lcInputQBXDescriptors;
  const bool isDerived = cInputDescriptors.IsQBXDerivedMode();
  for (int32_t i = 0; i < nCount; ++i) {
    if (isDerived) {
      char aGenerated[32];
      snprintf(aGenerated, sizeof(aGenerated), "InputQBX%d", i);
      if (strcmp(aGenerated, szWanted) == 0) return i;
    }
    if (i < rList.GetCount() && rList[i].cName.IsEqual(szWanted)) return i;
  }
  return -1;
}

int32_t OzmDataFlowObject_c::FindShapeInputIndex(const char *szName) const
{
  return cInputDescriptors.FindShapeInputIndex(NonNull(szName));
}

int32_t OzmDataFlowObject_c::FindPropertyInputIndex(const char *szName) const
{
  return cInputDescriptors.FindPropertyInputIndex(NonNull(szName));
}

int64_t *OzmDataFlowObject_c::FindInputReference(uint16_t uKind, const char *szName)
{
  OzmDataFlowInputBlock_c *pBlock = GetInputs();
  if (!pBlock || !uKind) return nullptr;
  if (IsKindOfKind(uKind, OzmDataFlowObject_GetQBXKind())) {
    const int32_t i = FindQBXInputIndex(szName);
    return i < 0 ? nullptr : pBlock->GetInputQBXReference(i);
  }
  // Indexes past the record's arrays have no reference: a class may describe more than it keeps.
  if (IsKindOfKind(uKind, OzmDataFlowObject_GetShapeKind())) {
    const int32_t i = FindShapeInputIndex(szName);
    return i < 0 || i >= OZMDATAFLOW_MAX_INPUTS ? nullptr : &pBlock->cInputs.aoInputShape[i];
  }
  if (IsKindOfKind(uKind, OzmDataFlowObject_GetPropertyKind())) {
    const int32_t i = FindPropertyInputIndex(szName);
    return i < 0 || i >= OZMDATAFLOW_MAX_INPUTS ? nullptr : &pBlock->cInputs.aoInputProperty[i];
  }
  return nullptr;
}

bool OzmDataFlowObject_c::SetInputReference(int64_t *pReference, int64_t nObjID)
{
  if (!pReference) return false;
  return SetInt64SubObjWithNotify(GetOzmSubObjTypeFromPtr(pReference), pReference, nObjID, true, true);
}

void OzmDataFlowObject_c::SetInputQBX(const char *szName, int64_t nObjID)
{
  SetInputReference(FindInputReference(OzmDataFlowObject_GetQBXKind(), szName), nObjID);
}

void OzmDataFlowObject_c::SetInputShape(const char *szName, int64_t nObjID)
{
  SetInputReference(FindInputReference(OzmDataFlowObject_GetShapeKind(), szName), nObjID);
}

void OzmDataFlowObject_c::SetInputProperty(const char *szName, int64_t nObjID)
{
  SetInputReference(FindInputReference(OzmDataFlowObject_GetPropertyKind(), szName), nObjID);
}

uint16_t OzmDataFlowObject_GetTypeID()
{
  return OzmDataFlowObject_c::GetStaticOzmObjType();
}

uint16_t OzmDataFlowObject_GetQBXKind()
{
  return OzmObj_FindRegisteredTypeID("OzmQBX");
}

uint16_t OzmDataFlowObject_GetShapeKind()
{
  return OzmObj_FindRegisteredTypeID("OzmShape");
}

uint16_t OzmDataFlowObject_GetPropertyKind()
{
  return OzmObj_FindRegisteredTypeID("OzmProperty");
}

void OzmDataFlowObject_RegisterType()
{
  const uint16_t uType = OzmObj_RegisterClass<OzmDataFlowObject_c, OzmNamedObj_c>(
      "OzmDataFlowObject", "OzmNamedObject", "Data flow object", "Data flow objects",
      "This object type serves as the abstract base class for objects that can be used in data flow graphs",
      "Abstract");
  const int32_t nSet = (int32_t)offsetof(OzmDataFlowObject_c, cInputDescriptors);
  struct List_s
  {
    const char *szValueType;
    int32_t nOffset;
    const char *szName;
    const char *szDisplayName;
    const char *szDescription;
  };
  const List_s aLists[] = {
      {"OzmInputPropertyDescriptorGrowingList",
       nSet + (int32_t)offsetof(OzmInputDescriptors_c, lcInputPropertyDescriptors),
       "lcInputPropertyDescriptors", "Input property descriptors",
       "This list contains input property descriptors"},
      {"OzmInputShapeDescriptorGrowingList",
       nSet + (int32_t)offsetof(OzmInputDescriptors_c, lcInputShapeDescriptors), "lcInputShapeDescriptors",
       "Input shape descriptors", "This list contains input shape descriptors"},
      {"OzmInputQBXDescriptorGrowingList",
       nSet + (int32_t)offsetof(OzmInputDescriptors_c, lcInputQBXDescriptors), "lcInputQBXDescriptors",
       "Input QBX descriptors", "This list contains input QBX descriptors"},
  };
  for (const List_s &r : aLists)
    OzmObjType_AddSubObj("OzmDataFlowObject", r.szValueType, r.nOffset, r.szName, r.szDisplayName,
                         r.szDescription, 0x201, "DataInput", nullptr, nullptr);
  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &OnEndCreate);
  OzmObjType_SetEventHandlerByID(uType, OzmECBeginDelete_c::GetEventType(), &OnNothing);
  OzmObjType_SetEventHandlerByID(uType, OzmECUpdateInternalData_c::GetEventType(), &OnNothing);
}

void OzmDataFlowObject_UnregisterType()
{
  uint16_t *pSlot = OzmDataFlowObject_c::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
}
