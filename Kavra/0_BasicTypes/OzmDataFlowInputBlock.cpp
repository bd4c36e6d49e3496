#include "0_BasicTypes/OzmDataFlowInputBlock.h"

#include <cstring>

#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

int32_t ClampCount(int32_t nCount)
{
  if (nCount < 0) return 0;
  return nCount < OZMDATAFLOW_MAX_INPUTS ? nCount : OZMDATAFLOW_MAX_INPUTS;
}

void Unset(int64_t *pIDs)
{
  for (int32_t i = 0; i < OZMDATAFLOW_MAX_INPUTS; ++i)
    pIDs[i] = -1;
}

// A reference restricted to a kind that a later subsystem registers: looked up whenever it is asked for.
class KindContext_c : public OzmSubObjTypeContextObjRef_c
{
public:
  explicit KindContext_c(const char *szKind) : OzmSubObjTypeContextObjRef_c(0, 1), m_szKind(szKind) {}
  uint16_t GetRequiredObjType() const override
  {
    const_cast<KindContext_c *>(this)->uRequiredObjType = OzmObj_FindRegisteredTypeID(m_szKind);
    return uRequiredObjType;
  }
  const char *GetKind() const { return m_szKind; }

private:
  const char *m_szKind;
};

// One context per kind name, kept for the life of the registry. The names are static texts.
KindContext_c *KindContext(const char *szKind)
{
  static KindContext_c *s_apContexts[OZMINPUTPROPERTYTYPE_COUNT + 2] = {};
  for (KindContext_c *&rp : s_apContexts) {
    if (!rp) rp = new KindContext_c(szKind);
    if (strcmp(rp->GetKind(), szKind) == 0) {
      rp->GetRequiredObjType();
      return rp;
    }
  }
  return nullptr;
}

void AddReference(const char *szTypeName, int32_t nOffset, const OzmInputDescriptor_c &rDescriptor,
                  const char *szKind)
{
  static const int64_t s_nNoObject = -1;
  OzmString_c cName("o");
  cName.Add(rDescriptor.cName);
  OzmObjType_AddSubObj(
      szTypeName, "OzmObjRef", nOffset, cName.GetNonNullBuffer(), rDescriptor.cVisibleName.GetNonNullBuffer(),
      rDescriptor.cDescription.GetNonNullBuffer(), 0, "DataInput", KindContext(szKind), &s_nNoObject);
}

} // namespace

OzmDataFlowInputBlock_c::OzmDataFlowInputBlock_c(int32_t isAutoRequest, int32_t isPostRequests,
                                                 int32_t isDropStale)
    : cInputs(isAutoRequest, isPostRequests, isDropStale)
{
  Unset(aoInputQBX);
}

void OzmDataFlowInputBlock_c::Initialize(OzmObj_c *pOwner, const OzmInputDescriptors_c &rDescriptors)
{
  SetInputQBXCount(rDescriptors.IsQBXDerivedMode() ? 0 : rDescriptors.lcInputQBXDescriptors.GetCount());
  cInputs.Initialize(pOwner, rDescriptors.lcInputShapeDescriptors, rDescriptors.lcInputPropertyDescriptors);
}

void OzmDataFlowInputBlock_c::SetInputQBXCount(int32_t nCount)
{
  nInputQBXCount = ClampCount(nCount);
}

int64_t *OzmDataFlowInputBlock_c::GetInputQBXReference(int32_t nIndex)
{
  return nIndex >= 0 && nIndex < OZMDATAFLOW_MAX_INPUTS ? &aoInputQBX[nIndex] : nullptr;
}

void OzmDataFlowInputBlock_RegisterInputSubObjects(const char *szTypeName, int32_t nBlockOffset,
                                                   const OzmInputDescriptors_c &rDescriptors)
{
  const int32_t nInputs = nBlockOffset + (int32_t)offsetof(OzmDataFlowInputBlock_c, cInputs);
  const bool isQBXConnectionKind = OzmObj_FindRegisteredTypeID("OzmQBXConnection") != 0;
  const OzmInputQBXDescriptorList_t &rQBX = rDescriptors.lcInputQBXDescriptors;
  for (int32_t i = 0; i < ClampCount(rQBX.GetCount()); ++i) {
    const int32_t nOffset = nBlockOffset + (int32_t)offsetof(OzmDataFlowInputBlock_c, aoInputQBX) + 8 * i;
    if (isQBXConnectionKind)
      OzmObjType_AddSubObj(szTypeName, "OzmQBXConnection", nOffset, rQBX[i].cName.GetNonNullBuffer(),
                           rQBX[i].cVisibleName.GetNonNullBuffer(), rQBX[i].cDescription.GetNonNullBuffer(),
                           0x1000, "DataInput", nullptr, nullptr);
    else
      AddReference(szTypeName, nOffset, rQBX[i], "OzmQBX");
  }
  const OzmInputShapeDescriptorList_t &rShapes = rDescriptors.lcInputShapeDescriptors;
  for (int32_t i = 0; i < ClampCount(rShapes.GetCount()); ++i)
    AddReference(szTypeName, nInputs + (int32_t)offsetof(OzmDataFlowInputs_c, aoInputShape) + 8 * i,
                 rShapes[i], "OzmShape");
  const OzmInputPropertyDescriptorList_t &rProperties = rDescriptors.lcInputPropertyDescriptors;
  for (int32_t i = 0; i < ClampCount(rProperties.GetCount()); ++i) {
    const char *szClass = OzmInputPropertyType_GetClassName(rProperties[i].ePropertyType);
    AddReference(szTypeName, nInputs + (int32_t)offsetof(OzmDataFlowInputs_c, aoInputProperty) + 8 * i,
                 rProperties[i], szClass ? szClass : "OzmProperty");
  }
}
