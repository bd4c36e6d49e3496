#include "0_BasicTypes/OzmDataFlowInputs.h"

#include <cstdio>
#include <iterator>
#include <memory>

#include "0_BasicTypes/OzmDataFlowInputEvents.h"
#include "0_BasicTypes/OzmPropertyBase.h"
#include "0_BasicTypes/OzmProperty/OzmKnownShapePropertyDataRoles.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyDataEvents.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmHash.h"
#include "2_Misc/OzmMem.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjStoreParser.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

const char *const c_szNotDefined = "Required input not defined.";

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

uint64_t RotateLeft(uint64_t u, int n)
{
  return (u << n) | (u >> (64 - n));
}

// The objects whose recursive check runs on this thread: an input cycle ends at the object met again. The
// list exists only while a check runs.
thread_local std::unique_ptr<OzmGrowingList_tc<OzmObj_c *>> t_plcChecking;

class CheckScope
{
public:
  explicit CheckScope(OzmObj_c *pObj)
  {
    if (!t_plcChecking)
      t_plcChecking = std::make_unique<OzmGrowingList_tc<OzmObj_c *>>("OzmDataFlowInputs_c::_lcChecking");
    for (int32_t i = 0; i < t_plcChecking->GetCount(); ++i)
      if ((*t_plcChecking)[i] == pObj) m_isRepeated = true;
    if (!m_isRepeated) t_plcChecking->Append(pObj);
  }
  ~CheckScope()
  {
    if (m_isRepeated) return;
    t_plcChecking->RemoveRange(t_plcChecking->GetCount() - 1, 1);
    if (t_plcChecking->GetCount() == 0) t_plcChecking.reset();
  }
  CheckScope(const CheckScope &) = delete;
  CheckScope &operator=(const CheckScope &) = delete;
  bool IsRepeated() const { return m_isRepeated; }

private:
  bool m_isRepeated = false;
};

// Objects other than property bases pass.
bool CheckObject(OzmObj_c *pObj, OzmString_c *pReason)
{
  OzmPropertyBase_c *p = OzmPropertyBase_Cast(pObj);
  if (!p) return true;
  CheckScope oScope(pObj);
  if (oScope.IsRepeated()) return true;
  return p->CheckInputsDefined(true, pReason);
}

// The object's own record, or null.
OzmDataFlowInputs_c *InputsOf(OzmObj_c *pObj)
{
  OzmDataFlowObject_c *pFlow = OzmDataFlowObject_Cast(pObj);
  return pFlow ? pFlow->GetInputConnections() : nullptr;
}

void SetReason(OzmString_c *pReason, const char *szText)
{
  if (pReason) pReason->Assign(szText);
}

// The restriction of the standard input references to a kind registered by a later subsystem: looked up
// whenever it is asked for.
class KindContext_c : public OzmSubObjTypeContextObjRef_c
{
public:
  explicit KindContext_c(const char *szKind) : OzmSubObjTypeContextObjRef_c(0, 1), m_szKind(szKind) {}
  uint16_t GetRequiredObjType() const override
  {
    const_cast<KindContext_c *>(this)->uRequiredObjType = OzmObj_FindRegisteredTypeID(m_szKind);
    return uRequiredObjType;
  }

private:
  const char *m_szKind;
};

// The empty connections handed out for indexes past the counts; freed at exit.
struct EmptyConnections_s
{
  OzmInputShape_c oShape{nullptr, OzmInputShapeDescriptor_c(), 0, 1, 0};
  OzmCopyDataPropertyConnection_c oProperty{nullptr, OzmInputPropertyDescriptor_c(), 0, 1, 0};
};

EmptyConnections_s &EmptyConnections()
{
  static EmptyConnections_s s_oEmpty;
  return s_oEmpty;
}

} // namespace

OzmDataFlowInputs_c::OzmDataFlowInputs_c(int32_t isNewAutoRequest, int32_t isNewPostRequests,
                                         int32_t isNewDropStale)
    : isAutoRequest(isNewAutoRequest), isPostRequests(isNewPostRequests), isDropStale(isNewDropStale)
{
  Unset(aoInputShape);
  Unset(aoInputProperty);
}

OzmDataFlowInputs_c::~OzmDataFlowInputs_c()
{
  DropConnections();
}

void OzmDataFlowInputs_c::DropConnections()
{
  lpcShapeConnections.clear();
  lpcPropertyConnections.clear();
}

void OzmDataFlowInputs_c::Initialize(OzmObj_c *pNewOwner, const OzmInputShapeDescriptorList_t &rShapes,
                                     const OzmInputPropertyDescriptorList_t &rProperties)
{
  DropConnections();
  pOwner = pNewOwner;
  // A record keeps ids for 8 inputs of each kind: descriptors beyond them get no connection.
  nShapeInputCount = ClampCount(rShapes.GetCount());
  nPropertyInputCount = ClampCount(rProperties.GetCount());
  Unset(aoInputShape);
  Unset(aoInputProperty);
  for (int32_t i = 0; i < nShapeInputCount; ++i)
    lpcShapeConnections.push_back(
        std::make_unique<OzmInputShape_c>(pOwner, rShapes[i], isAutoRequest, isPostRequests, isDropStale));
  for (int32_t i = 0; i < nPropertyInputCount; ++i)
    lpcPropertyConnections.push_back(std::make_unique<OzmCopyDataPropertyConnection_c>(
        pOwner, rProperties[i], isAutoRequest, isPostRequests, isDropStale));
  UpdateConnections(true);
}

void OzmDataFlowInputs_c::ResetForOwner(OzmObj_c *pNewOwner)
{
  DropConnections();
  pOwner = pNewOwner;
  nShapeInputCount = 0;
  nPropertyInputCount = 0;
  Unset(aoInputShape);
  Unset(aoInputProperty);
  UpdateConnections(true);
}

void OzmDataFlowInputs_c::Assign(const OzmDataFlowInputs_c &rOther)
{
  if (&rOther == this) return;
  DropConnections();
  isAutoRequest = rOther.isAutoRequest;
  isPostRequests = rOther.isPostRequests;
  isDropStale = rOther.isDropStale;
  pOwner = rOther.pOwner;
  nShapeInputCount = rOther.nShapeInputCount;
  nPropertyInputCount = rOther.nPropertyInputCount;
  for (int32_t i = 0; i < OZMDATAFLOW_MAX_INPUTS; ++i) {
    aoInputShape[i] = rOther.aoInputShape[i];
    aoInputProperty[i] = rOther.aoInputProperty[i];
  }
  for (int32_t i = 0; i < (int32_t)rOther.lpcShapeConnections.size(); ++i) {
    auto p = std::make_unique<OzmInputShape_c>(nullptr, OzmInputShapeDescriptor_c(), 0, 0, 0);
    p->CopyFrom(*rOther.lpcShapeConnections[i]);
    lpcShapeConnections.push_back(std::move(p));
  }
  for (int32_t i = 0; i < (int32_t)rOther.lpcPropertyConnections.size(); ++i) {
    auto p =
        std::make_unique<OzmCopyDataPropertyConnection_c>(nullptr, OzmInputPropertyDescriptor_c(), 0, 0, 0);
    p->CopyFrom(*rOther.lpcPropertyConnections[i]);
    lpcPropertyConnections.push_back(std::move(p));
  }
}

bool OzmDataFlowInputs_c::UpdateConnections(bool isForce)
{
  if (!pOwner || (nShapeInputCount == 0 && nPropertyInputCount == 0)) return false;
  bool isChanged = false;
  for (int32_t i = 0; i < (int32_t)lpcShapeConnections.size(); ++i) {
    lpcShapeConnections[i]->SetConnectedID(aoInputShape[i]);
    isChanged = lpcShapeConnections[i]->UpdateAndRequest() || isChanged;
  }
  for (int32_t i = 0; i < (int32_t)lpcPropertyConnections.size(); ++i) {
    lpcPropertyConnections[i]->SetConnectedID(aoInputProperty[i]);
    isChanged = lpcPropertyConnections[i]->UpdateAndRequest() || isChanged;
  }
  if ((!isChanged && !isForce) || OzmObjStore_IsParseStringInProgress()) return isChanged;
  if (OzmECNotifyInputDataChanged_c::GetEventType()) {
    OzmECNotifyInputDataChanged_c oNotice;
    OzmEC_c::TriggerOnTarget(&oNotice, pOwner, 0);
  }
  return isChanged;
}

void OzmDataFlowInputs_c::UpdateConnectionsRecursive(bool isForce)
{
  UpdateConnections(isForce);
  auto Recurse = [&](OzmPropertyBaseConnection_c *pConnection) {
    OzmObj_c *pInput = pConnection->GetConnectedObject();
    if (!pInput) return;
    CheckScope oScope(pInput);
    if (oScope.IsRepeated()) return;
    if (OzmDataFlowInputs_c *pInputs = InputsOf(pInput)) pInputs->UpdateConnectionsRecursive(isForce);
  };
  CheckScope oSelf(pOwner);
  for (int32_t i = 0; i < (int32_t)lpcShapeConnections.size(); ++i)
    Recurse(lpcShapeConnections[i].get());
  for (int32_t i = 0; i < (int32_t)lpcPropertyConnections.size(); ++i)
    Recurse(lpcPropertyConnections[i].get());
}

void OzmDataFlowInputs_c::ReleaseAllParts()
{
  for (int32_t i = 0; i < (int32_t)lpcShapeConnections.size(); ++i)
    lpcShapeConnections[i]->ReleaseParts();
  for (int32_t i = 0; i < (int32_t)lpcPropertyConnections.size(); ++i)
    lpcPropertyConnections[i]->ReleaseParts();
}

void OzmDataFlowInputs_c::HandleObjectDeleted(const OzmEC_c *pEvent)
{
  if (!pOwner || !pEvent) return;
  for (OzmObj_c *p = pOwner; p; p = p->GetParentObj())
    if (p->uFlags & OZMOBJ_DELETING) return;
  const int64_t nDeleted = pEvent->gNonPropagatedTarget.nObjID != -1 ? pEvent->gNonPropagatedTarget.nObjID
                                                                     : pEvent->gCurrentTarget.nObjID;
  if (nDeleted == -1) return;
  bool isMatched = false;
  for (int32_t i = 0; i < nShapeInputCount; ++i)
    if (aoInputShape[i] == nDeleted) {
      aoInputShape[i] = -1;
      if (i < (int32_t)lpcShapeConnections.size()) lpcShapeConnections[i]->HandleObjectDeleted(pEvent);
      isMatched = true;
    }
  for (int32_t i = 0; i < nPropertyInputCount; ++i)
    if (aoInputProperty[i] == nDeleted) {
      aoInputProperty[i] = -1;
      if (i < (int32_t)lpcPropertyConnections.size()) lpcPropertyConnections[i]->HandleObjectDeleted(pEvent);
      isMatched = true;
    }
  if (isMatched) UpdateConnections(true);
}

bool OzmDataFlowInputs_c::HandleContentsChanged(const OzmEC_c *pEvent)
{
  bool isTaken = false;
  for (int32_t i = 0; i < (int32_t)lpcShapeConnections.size(); ++i)
    isTaken = lpcShapeConnections[i]->HandleContentsChanged(pEvent) || isTaken;
  for (int32_t i = 0; i < (int32_t)lpcPropertyConnections.size(); ++i)
    isTaken = lpcPropertyConnections[i]->HandleContentsChanged(pEvent) || isTaken;
  return isTaken;
}

bool OzmDataFlowInputs_c::HandleDataInvalidated(const OzmEC_c *pEvent)
{
  bool isTaken = false;
  for (int32_t i = 0; i < (int32_t)lpcShapeConnections.size(); ++i)
    isTaken = lpcShapeConnections[i]->HandleDataInvalidated(pEvent) || isTaken;
  for (int32_t i = 0; i < (int32_t)lpcPropertyConnections.size(); ++i)
    isTaken = lpcPropertyConnections[i]->HandleDataInvalidated(pEvent) || isTaken;
  return isTaken;
}

void OzmDataFlowInputs_c::ForwardEventToPropertyConnections(const OzmECDeliverPropertyData_c *pEvent)
{
  for (int32_t i = 0; i < (int32_t)lpcPropertyConnections.size(); ++i)
    lpcPropertyConnections[i]->OnDeliverPropertyData(pEvent);
}

void OzmDataFlowInputs_c::ForwardEventToShapeConnections(uint64_t uHash, const OzmFullObjID_g &gFrom,
                                                         int32_t nPart, const OzmShapeDataBinary_c *pData)
{
  for (int32_t i = 0; i < (int32_t)lpcShapeConnections.size(); ++i)
    lpcShapeConnections[i]->OnDeliverShapeData(uHash, gFrom, nPart, pData);
}

OzmInputShape_c *OzmDataFlowInputs_c::GetShapeConnection(int32_t nIndex)
{
  if (nIndex >= 0 && nIndex < (int32_t)lpcShapeConnections.size()) return lpcShapeConnections[nIndex].get();
  return &EmptyConnections().oShape;
}

OzmCopyDataPropertyConnection_c *OzmDataFlowInputs_c::GetPropertyConnection(int32_t nIndex)
{
  if (nIndex >= 0 && nIndex < (int32_t)lpcPropertyConnections.size())
    return lpcPropertyConnections[nIndex].get();
  return &EmptyConnections().oProperty;
}

bool OzmDataFlowInputs_c::CheckInputsDefined(bool isRecursive, OzmString_c *pReason)
{
  for (int32_t i = 0; i < (int32_t)lpcPropertyConnections.size(); ++i) {
    OzmCopyDataPropertyConnection_c *p = lpcPropertyConnections[i].get();
    if (p->GetDescriptor().isOptionalInput) continue;
    OzmObj_c *pInput = p->GetConnectedObject();
    if (!pInput) {
      SetReason(pReason, c_szNotDefined);
      return false;
    }
    if (isRecursive && !CheckObject(pInput, pReason)) return false;
  }
  for (int32_t i = 0; i < (int32_t)lpcShapeConnections.size(); ++i) {
    OzmInputShape_c *p = lpcShapeConnections[i].get();
    if (p->GetDescriptor().isOptionalInput) continue;
    OzmObj_c *pInput = p->GetConnectedObject();
    if (p->GetCurrentHash() == 0 || !pInput) {
      SetReason(pReason, c_szNotDefined);
      return false;
    }
    if (isRecursive && !CheckObject(pInput, pReason)) return false;
  }
  return true;
}

int32_t OzmDataFlowInputs_c::RequestInputData(int32_t *pisOk)
{
  if (pisOk) *pisOk = 1;
  if (!CheckInputsDefined(false, nullptr)) {
    if (pisOk) *pisOk = 0;
    return 0;
  }
  int32_t nAwaited = 0;
  for (int32_t i = 0; i < (int32_t)lpcShapeConnections.size(); ++i)
    if (lpcShapeConnections[i]->RequestDataIfStale()) ++nAwaited;
  for (int32_t i = 0; i < (int32_t)lpcPropertyConnections.size(); ++i)
    if (lpcPropertyConnections[i]->RequestDataIfStale()) ++nAwaited;
  return nAwaited;
}

bool OzmDataFlowInputs_c::AreAllInputsCurrent()
{
  auto IsCurrent = [](const OzmPropertyBaseConnection_c *p) {
    return p->GetCurrentHash() != 0 && p->GetDeliveredHash() == p->GetCurrentHash();
  };
  for (int32_t i = 0; i < (int32_t)lpcPropertyConnections.size(); ++i)
    if (!lpcPropertyConnections[i]->GetDescriptor().isOptionalInput &&
        !IsCurrent(lpcPropertyConnections[i].get()))
      return false;
  for (int32_t i = 0; i < (int32_t)lpcShapeConnections.size(); ++i)
    if (!lpcShapeConnections[i]->GetDescriptor().isOptionalInput && !IsCurrent(lpcShapeConnections[i].get()))
      return false;
  return true;
}

uint64_t OzmDataFlowInputs_c::CalculateInputsHash()
{
  uint64_t h = 0xff51afd7ed558ccdull;
  auto Mix = [&h](uint64_t v) {
    const uint64_t k = OzmHash_MixU64(v);
    h = RotateLeft(h ^ k, 27) * 5 + 0x52dce729ull;
  };
  for (int32_t i = 0; i < (int32_t)lpcShapeConnections.size(); ++i)
    Mix(lpcShapeConnections[i]->GetCurrentHash());
  for (int32_t i = 0; i < (int32_t)lpcPropertyConnections.size(); ++i)
    Mix(lpcPropertyConnections[i]->GetCurrentHash());
  return h;
}

uint64_t OzmDataFlowInputs_c::GetShapeRoleHash(int32_t nShapeInput, int32_t nRoleID)
{
  OzmInputShape_c *p = GetShapeConnection(nShapeInput);
  p->GetShapeData(0);
  const char *szName = OzmKnownShapePropertyDataRoles_c::GetRoleName(nRoleID);
  int64_t nLength = 0;
  if (szName)
    while (szName[nLength])
      ++nLength;
  return p->GetDeliveredHash() ^ (uint64_t)OzmMem_Hash32(szName, nLength);
}

int64_t OzmDataFlowInputs_c::GetConnectedShape(int32_t nIndex) const
{
  return nIndex >= 0 && nIndex < (int32_t)lpcShapeConnections.size()
             ? lpcShapeConnections[nIndex]->GetConnectedID()
             : -1;
}

int64_t OzmDataFlowInputs_c::GetConnectedProperty(int32_t nIndex) const
{
  return nIndex >= 0 && nIndex < (int32_t)lpcPropertyConnections.size()
             ? lpcPropertyConnections[nIndex]->GetConnectedID()
             : -1;
}

void OzmDataFlowInputs_RegisterStandardInputShapes(const char *szTypeName, int32_t nRecordOffset,
                                                   int32_t nFlags)
{
  static KindContext_c s_oShapeKind("OzmShape");
  static KindContext_c s_oPropertyKind("OzmProperty");
  static const int64_t s_nNoObject = -1;
  struct Kind_s
  {
    int32_t nOffset;
    const char *szName;
    const char *szDisplay;
    const char *szDescription;
    KindContext_c *pContext;
  };
  const Kind_s aKinds[] = {
      {(int32_t)offsetof(OzmDataFlowInputs_c, aoInputShape), "oInputShape", "Input shape",
       "This property refers to input shape ", &s_oShapeKind},
      {(int32_t)offsetof(OzmDataFlowInputs_c, aoInputProperty), "oInputProperty", "Input property",
       "This property refers to input property ", &s_oPropertyKind},
  };
  for (const Kind_s &k : aKinds) {
    k.pContext->GetRequiredObjType();
    for (int32_t i = 0; i < OZMDATAFLOW_MAX_INPUTS; ++i) {
      char aName[32], aDisplay[32], aDescription[64];
      snprintf(aName, sizeof(aName), "%s%d", k.szName, i);
      snprintf(aDisplay, sizeof(aDisplay), "%s %d", k.szDisplay, i);
      snprintf(aDescription, sizeof(aDescription), "%s%d", k.szDescription, i);
      OzmObjType_AddSubObj(szTypeName, "OzmObjRef", nRecordOffset + k.nOffset + 8 * i, aName, aDisplay,
                           aDescription, nFlags, "DataInput", k.pContext, &s_nNoObject);
    }
  }
}

int32_t OzmInputPropertyType_GetElementType(int32_t eType)
{
  static const int8_t s_anElementType[OZMINPUTPROPERTYTYPE_COUNT] = {
      11, 11, 11, 11, 11, 10, 11, 11, 11, 11, 4, 0, 5, 1, 6, 2, 7, 3, 8, 9, 6, 8, 9, 0, 6, 8, 9, 0, 6, 8, 9};
  if (eType < 0 || eType >= OZMINPUTPROPERTYTYPE_COUNT)
    OzmDebug_TerminateApplication("Error occured", "0_BasicTypes\\OzmDataFlowInputs", __LINE__, "", "Unhandled");
  return s_anElementType[eType];
}

uint16_t OzmInputPropertyType_GetBaseTypeID(int32_t eType)
{
  if (eType < 0 || eType >= OZMINPUTPROPERTYTYPE_COUNT)
    OzmDebug_TerminateApplication("Error occured", "0_BasicTypes\\OzmDataFlowInputs", __LINE__, "", "Unhandled");
  return OzmObj_FindRegisteredTypeID(OzmInputPropertyType_GetConversionClassName(eType));
}

namespace {

// The old shape property type numbers by value.
constexpr const char *c_aszOldShapePropertyTypes[] = {
    "Vertex", "VertexImportance", "Point", "Line", "PolylineVertex", "PolylineIndexAndCount", "Triangle",
    "PolygonVertex", "PolygonIndexAndCount", "PolygonHingeVertex", "Tetrahedron", "CellPolygon",
    "CellIndexAndCount", "CubeVertex", "CubeIndex", "CellCenter", "CellCenterPoint", "CellConnection",
    "Texture1_0", "Texture3_0", "Texture4_0", "String", "StringIndexAndCount", "StringPos", "StringUp",
    "StringRight", "StringRenderProperty", "StringColor", "StringIcon", "StringIconSize", "PathLogPos",
    "PathLogMD", "PathLogInclination", "PathLogAzimuth", "PathLog0MD", "PathLog0Value", "PathLog0MDX",
    "PathLog0MDY", "PathLog0MDZ", "PathLog1MD", "PathLog1Value", "PathLog1MDX", "PathLog1MDY", "PathLog1MDZ",
    "PathLog2MD", "PathLog2Value", "PathLog2MDX", "PathLog2MDY", "PathLog2MDZ", "PathLog3MD", "PathLog3Value",
    "PathLog3MDX", "PathLog3MDY", "PathLog3MDZ", "PathLog4MD", "PathLog4Value", "PathLog4MDX", "PathLog4MDY",
    "PathLog4MDZ", "PathLog5MD", "PathLog5Value", "PathLog5MDX", "PathLog5MDY", "PathLog5MDZ", "PathLog6MD",
    "PathLog6Value", "PathLog6MDX", "PathLog6MDY", "PathLog6MDZ", "PathLog7MD", "PathLog7Value",
    "PathLog7MDX", "PathLog7MDY", "PathLog7MDZ", "PathLog8MD", "PathLog8Value", "PathLog8MDX", "PathLog8MDY",
    "PathLog8MDZ", "PathLog9MD", "PathLog9Value", "PathLog9MDX", "PathLog9MDY", "PathLog9MDZ",
    "PathLog0Texturex1_0", "PathLog1Texturex1_0", "PathLog2Texturex1_0", "PathLog3Texturex1_0",
    "PathLog4Texturex1_0", "PathLog5Texturex1_0", "PathLog6Texturex1_0", "PathLog7Texturex1_0",
    "PathLog8Texturex1_0", "PathLog9Texturex1_0", "PathLog0Texturex3_0", "PathLog1Texturex3_0",
    "PathLog2Texturex3_0", "PathLog3Texturex3_0", "PathLog4Texturex3_0", "PathLog5Texturex3_0",
    "PathLog6Texturex3_0", "PathLog7Texturex3_0", "PathLog8Texturex3_0", "PathLog9Texturex3_0",
    "PathLog0Texturex4_0", "PathLog1Texturex4_0", "PathLog2Texturex4_0", "PathLog3Texturex4_0",
    "PathLog4Texturex4_0", "PathLog5Texturex4_0", "PathLog6Texturex4_0", "PathLog7Texturex4_0",
    "PathLog8Texturex4_0", "PathLog9Texturex4_0", "Height", "VertexNormal", "TriangleNormal", "PolygonNormal",
    "GisPolygonNormal", "KDTREEPointList", "KDTREEPointNodeContents", "KDTREEPointNodeRecursiveSize",
    "KDTREELineList", "KDTREELineNodeContents", "KDTREELineNodeRecursiveSize", "KDTREEPolylineList",
    "KDTREEPolylineNodeContents", "KDTREEPolylineNodeRecursiveSize", "KDTREETriangleList",
    "KDTREETriangleNodeContents", "KDTREETriangleNodeRecursiveSize", "KDTREEPolygonList",
    "KDTREEPolygonNodeContents", "KDTREEPolygonNodeRecursiveSize", "KDTREECellConnectionList",
    "KDTREECellConnectionNodeContents", "KDTREECellNodeRecursiveSize", "KDTREETetrahedronList",
    "KDTREETetrahedronNodeContents", "KDTREETetrahedronNodeRecursiveSize", "KDTREECellCenterList",
    "KDTREECellCenterNodeContents", "KDTREECellCenterNodeRecursiveSize", "KDTREEPolyhedronList",
    "KDTREEPolyhedronNodeContents", "KDTREEPolyhedronNodeRecursiveSize", "VertexOriginalID",
    "PointOriginalID", "LineOriginalID", "PolylineOriginalID", "TriangleOriginalID", "PolygonOriginalID",
    "GisPolygonOriginalID", "TetrahedronOriginalID", "PolyhedronOriginalID", "CellConnectionOriginalID",
    "CubeOriginalID", "Vertex1_0", "Vertex1_1", "Vertex1_2", "Vertex1_3", "Vertex1_4", "Vertex1_5",
    "Vertex2_0", "Vertex2_1", "Vertex2_2", "Vertex2_3", "Vertex3_0", "Vertex3_1", "Vertex3_2", "Vertex3_3",
    "Vertex3_4", "VertexUVW", "Vertex4_0", "Vertex4_1", "Vertex4_2", "Vertex4_3", "Point1_0", "Point1_1",
    "Point1_2", "Point1_3", "Point1_4", "Point1_5", "Point1_6", "Point1_7", "Point2_0", "Point2_1",
    "Point2_2", "Point2_3", "Point3_0", "Point3_1", "Point3_2", "Point3_3", "Point4_0", "Point4_1",
    "Point4_2", "Point4_3", "Line1_0", "Line1_1", "Line1_2", "Line1_3", "Line1_4", "Line1_5", "Line2_0",
    "Line2_1", "Line2_2", "Line2_3", "Line3_0", "Line3_1", "Line3_2", "Line3_3", "Line4_0", "Line4_1",
    "Line4_2", "Line4_3", "Polyline1_0", "Polyline1_1", "Polyline1_2", "Polyline1_3", "Polyline1_4",
    "Polyline1_5", "Polyline2_0", "Polyline2_1", "Polyline2_2", "Polyline2_3", "Polyline3_0", "Polyline3_1",
    "Polyline3_2", "Polyline3_3", "Polyline4_0", "Polyline4_1", "Polyline4_2", "Polyline4_3", "Triangle1_0",
    "Triangle1_1", "Triangle1_2", "Triangle1_3", "Triangle1_4", "Triangle1_5", "Triangle2_0", "Triangle2_1",
    "Triangle2_2", "Triangle2_3", "Triangle3_0", "Triangle3_1", "Triangle3_2", "Triangle3_3", "Triangle4_0",
    "Triangle4_1", "Triangle4_2", "Triangle4_3", "Polygon1_0", "Polygon1_1", "Polygon1_2", "Polygon1_3",
    "Polygon1_4", "Polygon1_5", "Polygon2_0", "Polygon2_1", "Polygon2_2", "Polygon2_3", "Polygon3_0",
    "Polygon3_1", "Polygon3_2", "Polygon3_3", "Polygon4_0", "Polygon4_1", "Polygon4_2", "Polygon4_3",
    "GisPolygon1_0", "GisPolygon1_1", "GisPolygon1_2", "GisPolygon1_3", "GisPolygon1_4", "GisPolygon1_5",
    "GisPolygon2_0", "GisPolygon2_1", "GisPolygon2_2", "GisPolygon2_3", "GisPolygon3_0", "GisPolygon3_1",
    "GisPolygon3_2", "GisPolygon3_3", "GisPolygon4_0", "GisPolygon4_1", "GisPolygon4_2", "GisPolygon4_3",
    "Tetrahedron1_0", "Tetrahedron1_1", "Tetrahedron1_2", "Tetrahedron1_3", "Tetrahedron1_4",
    "Tetrahedron1_5", "Tetrahedron1_6", "Tetrahedron2_0", "Tetrahedron2_1", "Tetrahedron2_2",
    "Tetrahedron2_3", "Tetrahedron3_0", "Tetrahedron3_1", "Tetrahedron3_2", "Tetrahedron3_3",
    "Tetrahedron4_0", "Tetrahedron4_1", "Tetrahedron4_2", "Tetrahedron4_3", "Polyhedron1_0", "Polyhedron1_1",
    "Polyhedron1_2", "Polyhedron1_3", "PolyhedronI", "PolyhedronJ", "PolyhedronK", "Polyhedron1_7",
    "Polyhedron2_0", "Polyhedron2_1", "Polyhedron2_2", "Polyhedron2_3", "Polyhedron3_0", "Polyhedron3_1",
    "Polyhedron3_2", "Polyhedron3_3", "Polyhedron4_0", "Polyhedron4_1", "Polyhedron4_2", "Polyhedron4_3",
    "CellConnectionLine1_0", "CellConnectionLine1_1", "CellConnectionLine1_2", "CellConnectionLine1_3",
    "CellConnectionLine1_4", "CellConnectionLine1_5", "CellConnectionLine2_0", "CellConnectionLine2_1",
    "CellConnectionLine2_2", "CellConnectionLine2_3", "CellConnectionLine3_0", "CellConnectionLine3_1",
    "CellConnectionLine3_2", "CellConnectionLine3_3", "CellConnectionLine4_0", "CellConnectionLine4_1",
    "CellConnectionLine4_2", "CellConnectionLine4_3", "CellConnectionPolygon1_0", "CellConnectionPolygon1_1",
    "CellConnectionPolygon1_2", "CellConnectionPolygon1_3", "CellConnectionPolygon1_4",
    "CellConnectionPolygon1_5", "CellConnectionPolygon2_0", "CellConnectionPolygon2_1",
    "CellConnectionPolygon2_2", "CellConnectionPolygon2_3", "CellConnectionPolygon3_0",
    "CellConnectionPolygon3_1", "CellConnectionPolygon3_2", "CellConnectionPolygon3_3",
    "CellConnectionPolygon4_0", "CellConnectionPolygon4_1", "CellConnectionPolygon4_2",
    "CellConnectionPolygon4_3", "GisPolygonIndexAndCount", "GisPolygonOuterRing", "GisPolygonInnerRing",
    "PolylineLabel", "PolylineLabelIndexAndCount", "SplineCurveIndexAndCount", "SplineSurfaceIndexAndUVCount",
    "SplineVertex", "SplineConfiguration", "SplineKnotIndex", "SplineKnotVector", "SplineWeight", "None",
};
static_assert(std::size(c_aszOldShapePropertyTypes) == 375);

// The value ranges in the order the enumerator lists them.
constexpr int32_t c_aOldShapePropertyTypeOrder[][2] = {{0, 12},    {15, 17},   {13, 14},  {18, 20},
                                                       {114, 139}, {143, 145}, {140, 142}, {146, 361},
                                                       {21, 113},  {362, 374}};

uint16_t g_uOldShapePropertyTypeID = 0;

} // namespace

void OzmShapePropertyTypeInclNone_Register()
{
  // Built once, kept for the life of the process.
  static OzmEnumValueListOzmObjTypeContext_c s_oContext;
  if (s_oContext.cValueList.GetCount() == 0)
    for (const auto &aRange : c_aOldShapePropertyTypeOrder)
      for (int32_t i = aRange[0]; i <= aRange[1]; ++i)
        s_oContext.AddEnumValue(nullptr, i, c_aszOldShapePropertyTypes[i], c_aszOldShapePropertyTypes[i], "", 0,
                                nullptr);
  g_uOldShapePropertyTypeID = OzmObjType_Register(
      "OzmShapePropertyTypeInclNone", "OzmEnum32", 4, "Shape property enum value (old, deprecated)",
      "Shape property enum values (old, deprecated)",
      "This enumerator lists the old shape property enum values; it only exists to provide backwards "
      "compatibility",
      "", &s_oContext);
}

void OzmShapePropertyTypeInclNone_Unregister()
{
  if (g_uOldShapePropertyTypeID) OzmObjType_Unregister(&g_uOldShapePropertyTypeID, 0);
}
