#pragma once
// Shared by the data-flow tests: the engine types up to the VM types, the query-response base, the
// descriptor, data-flow and query-response steps, small stand-ins for the input kinds ("OzmQBX", "OzmShape",
// "OzmProperty" and a few property classes) and a data-flow class with named inputs of every kind whose
// references are published members, as the input block's registration publishes them.

#include "Kavra/2_SceneObjects/OzmSceneObjTestSupport.h"

#include <cstddef>
#include <string>

#include "0_BasicTypes/OzmDataFlowInputBlock.h"
#include "0_BasicTypes/OzmDataFlowObject.h"
#include "0_BasicTypes/OzmDataFlowObjectQueryResponse.h"
#include "0_BasicTypes/OzmInputDescriptors.h"
#include "4_ObjectModel/OzmQueryResponse.h"
#include "4_ObjectModel/OzmReusableEC.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// A data-flow class with an input block; its static set is filled by the fixture.
template <int TAG> class TestFlow_tc : public OzmObj_tc<TestFlow_tc<TAG>, OzmDataFlowObject_c>
{
public:
  const OzmInputDescriptors_c *GetInputDescriptors() const override { return &Descriptors(); }
  OzmDataFlowInputBlock_c *GetInputs() override { return &cBlock; }
  static OzmInputDescriptors_c &Descriptors()
  {
    static OzmInputDescriptors_c s_oSet;
    return s_oSet;
  }
  // After the base level has copied the class's descriptors.
  static void OnEndCreate(OzmObj_c *pObj, OzmEC_c *)
  {
    auto *p = static_cast<TestFlow_tc *>(pObj);
    p->cBlock.Initialize(p, p->cInputDescriptors);
  }

  OzmDataFlowInputBlock_c cBlock;
};
typedef TestFlow_tc<0> TestFlow_c;        // named inputs of every kind
typedef TestFlow_tc<1> TestDerivedFlow_c; // volume data store inputs in derived mode

inline OzmInputQBXDescriptor_c QBXInput(const char *szName)
{
  OzmInputQBXDescriptor_c o;
  o.Set(szName, szName, "");
  return o;
}
inline OzmInputShapeDescriptor_c ShapeInput(const char *szName)
{
  OzmInputShapeDescriptor_c o;
  o.Set(szName, szName, "");
  return o;
}
inline OzmInputPropertyDescriptor_c PropertyInput(const char *szName, int32_t eType,
                                                  int32_t isAllowConversion)
{
  OzmInputPropertyDescriptor_c o;
  o.Set(szName, szName, "");
  o.ePropertyType = eType;
  o.isAllowConversion = isAllowConversion;
  return o;
}

class OzmDataFlowFixture : public OzmSceneObjFixture
{
protected:
  void SetUp() override
  {
    OzmSceneObjFixture::SetUp();
    OzmSceneObjTest::RegisterEngineTypes();
    OzmECQueryResponse_RegisterClass();
    OzmInputDescriptors_RegisterTypes();
    OzmDataFlowObject_RegisterType();
    OzmDataFlowObjectQueryResponse_RegisterType();
    // The input kinds and property classes, as their subsystems will register them.
    const char *const aszKinds[][2] = {
        {"OzmQBX", "OzmDataFlowObject"},
        {"OzmShape", "OzmDataFlowObject"},
        {"OzmProperty", "OzmDataFlowObject"},
        {"OzmScalarProperty", "OzmProperty"},
        {"OzmIntScalarProperty", "OzmScalarProperty"},
        {"OzmFloatScalarProperty", "OzmScalarProperty"},
        {"OzmVector3Property", "OzmProperty"},
        {"OzmFloatVector3Property", "OzmVector3Property"},
        {"TestDerivedShape", "OzmShape"},
    };
    // They create plain data-flow objects through the "Alloc" handler they inherit.
    for (const auto &a : aszKinds)
      OzmObjType_Register(a[0], a[1], (uint32_t)sizeof(OzmDataFlowObject_c), a[0], a[0], "", nullptr,
                          nullptr);

    OzmInputDescriptors_c &rSet = TestFlow_c::Descriptors();
    rSet.Clear();
    rSet.AddInputQBXDescriptor(QBXInput("Seismic"));
    rSet.AddInputQBXDescriptor(QBXInput("Horizon"));
    rSet.AddInputShapeDescriptor(ShapeInput("InputShape0"));
    rSet.AddInputShapeDescriptor(ShapeInput("InputShape1"));
    rSet.AddInputPropertyDescriptor(PropertyInput("InputA", eOzmInputPropertyTypeIntScalarProperty, 1));
    rSet.AddInputPropertyDescriptor(PropertyInput("InputB", eOzmInputPropertyTypeIntScalarProperty, 0));
    rSet.AddInputPropertyDescriptor(PropertyInput("InputC", eOzmInputPropertyTypeScalarProperty, 1));
    uFlow = RegisterFlowClass<TestFlow_c>("TestFlow");
    OzmInputDescriptors_c &rDerived = TestDerivedFlow_c::Descriptors();
    rDerived.Clear();
    rDerived.AddInputQBXDescriptor(QBXInput(OZMINPUTDESCRIPTOR_DERIVED_NAME));
    uDerivedFlow = RegisterFlowClass<TestDerivedFlow_c>("TestDerivedFlow");
  }
  void TearDown() override
  {
    OzmVMType_UnregisterTypes(); // its objects go first, before the table deletes what is left
    OzmObjList_DestroyThreadTable();
    OzmDataFlowObjectQueryResponse_UnregisterType();
    OzmDataFlowObject_UnregisterType();
    OzmInputDescriptors_UnregisterTypes();
    OzmECQueryResponse_UnregisterClass();
    OzmSceneObjFixture::TearDown();
  }

  // The class with one published reference per input, named "o" + the input's name.
  template <typename CLASS> static uint16_t RegisterFlowClass(const char *szName)
  {
    const uint16_t uType = OzmObj_RegisterClass<CLASS, OzmDataFlowObject_c>(szName, "OzmDataFlowObject",
                                                                            szName, szName, "", nullptr);
    const int32_t nBlock = (int32_t)offsetof(CLASS, cBlock);
    const int32_t nInputs = nBlock + (int32_t)offsetof(OzmDataFlowInputBlock_c, cInputs);
    const OzmInputDescriptors_c &rSet = CLASS::Descriptors();
    static const int64_t s_nNoObject = -1; // the default of object references
    auto Publish = [&](const OzmString_c &rName, int32_t nOffset) {
      const std::string sMember = std::string("o") + rName.GetNonNullBuffer();
      OzmObjType_AddSubObj(szName, "OzmObjRef", nOffset, sMember.c_str(), rName.GetNonNullBuffer(), "", 0,
                           "DataInput", nullptr, &s_nNoObject);
    };
    for (int32_t i = 0; i < rSet.lcInputQBXDescriptors.GetCount(); ++i)
      Publish(rSet.lcInputQBXDescriptors[i].cName,
              nBlock + (int32_t)offsetof(OzmDataFlowInputBlock_c, aoInputQBX) + 8 * i);
    for (int32_t i = 0; i < rSet.lcInputShapeDescriptors.GetCount(); ++i)
      Publish(rSet.lcInputShapeDescriptors[i].cName,
              nInputs + (int32_t)offsetof(OzmDataFlowInputs_c, aoInputShape) + 8 * i);
    for (int32_t i = 0; i < rSet.lcInputPropertyDescriptors.GetCount(); ++i)
      Publish(rSet.lcInputPropertyDescriptors[i].cName,
              nInputs + (int32_t)offsetof(OzmDataFlowInputs_c, aoInputProperty) + 8 * i);
    OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &CLASS::OnEndCreate);
    OzmObjType_SetEventHandlerByID(
        uType, OzmECUpdateInternalData_c::GetEventType(),
        +[](OzmObj_c *, OzmEC_c *) { OzmSceneObjTest::Log().push_back("update"); });
    return uType;
  }

  TestFlow_c *Flow(OzmObj_c *pParent = nullptr) { return CreateAs<TestFlow_c>(uFlow, pParent); }
  TestDerivedFlow_c *DerivedFlow() { return CreateAs<TestDerivedFlow_c>(uDerivedFlow); }
  // An object of one of the stand-in kinds.
  static OzmObj_c *Of(const char *szType, OzmObj_c *pParent = nullptr)
  {
    return Create(TypeID(szType), pParent);
  }

  // The calling thread's error text, then cleared.
  static std::string TakeError()
  {
    const char *sz = OzmObj_GetErrorMessage();
    std::string s = sz ? sz : "";
    OzmObj_ClearErrorMessage();
    return s;
  }

  uint16_t uFlow = 0, uDerivedFlow = 0;
};
