#pragma once
// Shared by the property tests: the engine types up to the VM types, the data-flow and property base steps,
// the property with its typed kinds and value query, a plain "OzmShape" type, and one small direct
// property per leaf kind ("TestDirect" + the kind's type name) that publishes its ranges after every edit,
// as the direct property classes do. Active element sets get their tables from the test's own access hooks,
// built from the set's values.

#include "Kavra/2_SceneObjects/OzmSceneObjTestSupport.h"

#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "0_BasicTypes/OzmDataFlowInputEvents.h"
#include "0_BasicTypes/OzmDataFlowObject.h"
#include "0_BasicTypes/OzmInputDescriptors.h"
#include "0_BasicTypes/OzmProperty/OzmProperty.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyDataEvents.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyValueQuery.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyValueRange.h"
#include "0_BasicTypes/OzmProperty/OzmTypedProperty.h"
#include "0_BasicTypes/OzmPropertyBase.h"
#include "0_BasicTypes/OzmShape/OzmShapeDataCache.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmQueryResponse.h"

namespace OzmPropertyTestSupport {

typedef std::tuple<
    OzmSByteScalarProperty_c, OzmByteScalarProperty_c, OzmShortScalarProperty_c, OzmUShortScalarProperty_c,
    OzmIntScalarProperty_c, OzmUIntScalarProperty_c, OzmLongScalarProperty_c, OzmULongScalarProperty_c,
    OzmFloatScalarProperty_c, OzmDoubleScalarProperty_c, OzmBoolScalarProperty_c, OzmIntVector2Property_c,
    OzmFloatVector2Property_c, OzmDoubleVector2Property_c, OzmByteVector3Property_c, OzmIntVector3Property_c,
    OzmFloatVector3Property_c, OzmDoubleVector3Property_c, OzmByteVector4Property_c, OzmIntVector4Property_c,
    OzmFloatVector4Property_c, OzmDoubleVector4Property_c>
    Leaves_t;

inline const OzmPropertyKind_s &Kind(int32_t eKind)
{
  return OzmTypedProperty_GetKinds()[eKind];
}

// The tables of the test's active element sets: the set's values are the logical indexes.
struct SetTables_s
{
  std::vector<uint32_t> vIndices;
  std::vector<int32_t> vInverse;
};
inline std::map<int64_t, SetTables_s> &Tables()
{
  static std::map<int64_t, SetTables_s> s_m;
  return s_m;
}
// Rebuilt only when the set's values changed, as the set's own class does: what a call handed out stays
// valid while the values stay.
inline SetTables_s &TablesOf(OzmObj_c *pSet)
{
  SetTables_s oNew;
  const OzmPropertyData_c &rData = OzmProperty_Cast(pSet)->GetPropertyData();
  for (int32_t i = 0; i < rData.GetCount(); ++i) {
    bool isUndefined = false;
    const int32_t n = (int32_t)rData.GetValueAsDouble(&isUndefined, nullptr, i);
    oNew.vIndices.push_back((uint32_t)n);
    if (n < 0) continue; // inactive
    if (n >= (int32_t)oNew.vInverse.size()) oNew.vInverse.resize(n + 1, -1);
    oNew.vInverse[n] = i;
  }
  SetTables_s &r = Tables()[pSet->oSelf];
  if (r.vIndices != oNew.vIndices) r = std::move(oNew);
  return r;
}
inline void InstallSetAccess()
{
  OzmActiveElementSetAccess_s o;
  o.pfnHasIndexTable = [](OzmObj_c *p) { return !TablesOf(p).vIndices.empty(); };
  o.pfnGetIndices = [](OzmObj_c *p) -> const uint32_t * { return TablesOf(p).vIndices.data(); };
  o.pfnGetInverseMap = [](OzmObj_c *p) -> const int32_t * { return TablesOf(p).vInverse.data(); };
  o.pfnGetInverseMapSize = [](OzmObj_c *p) { return (int32_t)TablesOf(p).vInverse.size(); };
  OzmProperty_SetActiveElementSetAccess(o);
}

// Member changes that the object model reports, by member name.
inline std::vector<std::string> &Changes()
{
  static std::vector<std::string> s_v;
  return s_v;
}

} // namespace OzmPropertyTestSupport

// A direct property of one leaf kind.
template <typename KIND> class TestDirect_tc : public OzmObj_tc<TestDirect_tc<KIND>, KIND>
{
public:
  TestDirect_tc()
  {
    const OzmPropertyKind_s &k = OzmPropertyTestSupport::Kind(KIND::c_eKind);
    this->SetInputBlockAndFormat(nullptr, k.nComponents, k.eElementType);
  }
};

// A computed property whose format the test chooses before creation.
class TestComputed_c : public OzmObj_tc<TestComputed_c, OzmNumericVector2Property_c>
{
public:
  static inline int32_t s_eType = eOzmPropertyTypeInt64;
  static inline int32_t s_nComponents = 2;
  TestComputed_c() { SetInputBlockAndFormat(nullptr, s_nComponents, s_eType); }
  int32_t nHashCalculations = 0;
};

class TestPlainShape_c : public OzmObj_tc<TestPlainShape_c, OzmPropertyBase_c>
{
};

class OzmPropertyFixture : public OzmSceneObjFixture
{
protected:
  void SetUp() override
  {
    OzmSceneObjFixture::SetUp();
    OzmSceneObjTest::RegisterEngineTypes();
    OzmECQueryResponse_RegisterClass();
    OzmInputDescriptors_RegisterTypes();
    OzmDataFlowObject_RegisterType();
    OzmPropertyData_RegisterTypes();
    OzmPropertyDataEvents_RegisterTypes();
    OzmPropertyBase_RegisterTypes();
    uFirstPropertyType = (uint16_t)OzmObjType_GetCount();
    OzmProperty_RegisterTypes();
    OzmProperty_RegisterQueryHandler();
    OzmPropertyTestSupport::InstallSetAccess();
    OzmPropertyTestSupport::Changes().clear();
    HandleChanges(
        OzmObjType_FindIDByName("OzmPropertyBase", 0), [](OzmObj_c *, const OzmSubObjType_c *pDescriptor) {
          OzmPropertyTestSupport::Changes().push_back(pDescriptor ? pDescriptor->GetInternalName() : "?");
        });

    uShape = OzmObj_RegisterClass<TestPlainShape_c, OzmPropertyBase_c>("OzmShape", "OzmPropertyBase", "S",
                                                                       "Ss", "", nullptr);
    uComputed = OzmObj_RegisterClass<TestComputed_c, OzmNumericVector2Property_c>(
        "TestComputed", "OzmNumericVector2Property", "C", "Cs", "", nullptr);
    OzmObjType_SetEventHandlerByID(
        uComputed, OzmECCalculateContentsHash_c::GetEventType(),
        +[](OzmObj_c *p, OzmEC_c *) { ++static_cast<TestComputed_c *>(p)->nHashCalculations; });
    RegisterLeaves(std::make_index_sequence<std::tuple_size_v<OzmPropertyTestSupport::Leaves_t>>());
  }
  void TearDown() override
  {
    OzmVMType_UnregisterTypes();
    OzmObjList_DestroyThreadTable();
    OzmShapeDataCache_c::GetInstance()->Shutdown();
    OzmProperty_SetActiveElementSetAccess(OzmActiveElementSetAccess_s());
    OzmPropertyQueryResponse_UnregisterType();
    OzmProperty_UnregisterTypes();
    OzmPropertyBase_UnregisterTypes();
    OzmPropertyDataEvents_UnregisterTypes();
    OzmPropertyData_UnregisterTypes();
    OzmDataFlowObject_UnregisterType();
    OzmInputDescriptors_UnregisterTypes();
    OzmECQueryResponse_UnregisterClass();
    OzmPropertyTestSupport::Tables().clear();
    OzmSceneObjFixture::TearDown();
  }

  template <size_t... I> void RegisterLeaves(std::index_sequence<I...>)
  {
    (RegisterLeaf<std::tuple_element_t<I, OzmPropertyTestSupport::Leaves_t>>(), ...);
  }
  template <typename KIND> void RegisterLeaf()
  {
    const OzmPropertyKind_s &k = OzmPropertyTestSupport::Kind(KIND::c_eKind);
    const std::string sName = std::string("TestDirect") + k.szType;
    const uint16_t uType =
        OzmObj_RegisterClass<TestDirect_tc<KIND>, KIND>(sName.c_str(), k.szType, "D", "Ds", "", nullptr);
    m_auDirect[KIND::c_eKind] = uType;
    // As the direct property classes: direct, writable, ranges maintained; the hash follows the edits.
    OzmObjType_SetEventHandlerByID(
        uType, OzmECEndCreate_c::GetEventType(), +[](OzmObj_c *pObj, OzmEC_c *) {
          OzmProperty_c *p = OzmProperty_Cast(pObj);
          p->MakeDirect();
          p->isWritable = 1;
          p->isMaintainActualValueRange = 1;
        });
    OzmObjType_SetEventHandlerByID(
        uType, OzmECCalculateContentsHash_c::GetEventType(), +[](OzmObj_c *pObj, OzmEC_c *pContext) {
          OzmProperty_c *p = OzmProperty_Cast(pObj);
          static_cast<OzmECCalculateContentsHash_c *>(pContext)->SetContentsHash(
              p->GetPropertyData().CalculateHeaderHash(false) ^ p->uDirectContentsHash);
        });
  }

  OzmProperty_c *Direct(int32_t eKind, OzmObj_c *pParent = nullptr)
  {
    return OzmProperty_Cast(Create(m_auDirect[eKind], pParent));
  }
  TestComputed_c *Computed(int32_t eType, int32_t nComponents)
  {
    TestComputed_c::s_eType = eType;
    TestComputed_c::s_nComponents = nComponents;
    return CreateAs<TestComputed_c>(uComputed);
  }

  // A published member's value, read through its descriptor.
  template <typename T> static T Member(OzmObj_c *p, const char *szName, int32_t nIndex = 0)
  {
    const OzmSubObjType_c *pDescriptor = OzmObjType_FindSubObj(p->GetOzmObjType(), szName);
    EXPECT_NE(pDescriptor, nullptr) << szName;
    if (!pDescriptor) return T();
    T t;
    memcpy(&t, (const char *)p + pDescriptor->GetOffset() + nIndex * (int64_t)sizeof(T), sizeof(T));
    return t;
  }

  // Runs the value query for one element or a run; the error text the check step leaves, "" for none.
  static std::string Check(OzmProperty_c *p, OzmPropertyQueryResponse_c &q)
  {
    q.oTargetObject = p->oSelf;
    OzmObj_ClearErrorMessage();
    OzmObj_UpdateInternalData(&q, nullptr);
    const char *sz = OzmObj_GetErrorMessage();
    return sz ? sz : "";
  }
  static void Ask(OzmProperty_c *p, OzmPropertyQueryResponse_c &q) { OzmEC_c::TriggerOnTarget(&q, p, 0); }

  uint16_t uFirstPropertyType = 0;
  uint16_t uShape = 0;
  uint16_t uComputed = 0;
  uint16_t m_auDirect[eOzmPropertyKindCount] = {};
};
