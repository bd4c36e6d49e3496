#pragma once
// Shared by the data-flow chain tests: the engine types up to the VM types, the data-flow and property
// base steps, the engine's event relay on the test's thread, a plain property type ("OzmProperty")
// and three small property-base classes: a source property ("TestSource") whose hash and values the test
// sets, a shape ("OzmShape") and a producing property with one shape and two property inputs
// ("TestFlowProperty", the second property input optional) whose hash mixes its inputs' hashes. The source
// and the producing property are both properties, and neither derives from the other: a derived type takes
// its base's handlers, which work on the base's class.

#include "Kavra/2_SceneObjects/OzmSceneObjTestSupport.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "0_BasicTypes/OzmDataFlowInputBlock.h"
#include "0_BasicTypes/OzmDataFlowInputEvents.h"
#include "0_BasicTypes/OzmDataFlowInputs.h"
#include "0_BasicTypes/OzmDataFlowObject.h"
#include "0_BasicTypes/OzmInputDescriptors.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyConnection.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyDataEvents.h"
#include "0_BasicTypes/OzmProperty/OzmRequestProduceContext.h"
#include "0_BasicTypes/OzmPropertyBase.h"
#include "0_BasicTypes/OzmPropertyBaseQueryResponse.h"
#include "0_BasicTypes/OzmShape/OzmShapeDataCache.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventRelay.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmQueryResponse.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace OzmChainTest {

// The connections' subscriptions (observed id, event) -> subscriber ids, and their labels.
struct Relay_s
{
  std::map<std::pair<int64_t, uint16_t>, std::vector<int64_t>> mSubscribers;
  std::vector<std::string> vLabels;
};
inline Relay_s &Relay()
{
  static Relay_s s_oRelay;
  return s_oRelay;
}

inline int32_t SubscriptionCount(int64_t nObserved)
{
  int32_t n = 0;
  for (const auto &r : Relay().mSubscribers)
    if (r.first.first == nObserved) n += (int32_t)r.second.size();
  return n;
}

// The connections subscribe through the engine's event relay on the test's thread, as they do by default;
// the test counts their subscriptions on the way.
inline void InstallRelay()
{
  Relay() = Relay_s();
  OzmEventRelay_CreateThreadTable();
  OzmPropertyBaseConnectionRelay_s o;
  o.pfnSubscribe = [](int64_t nObserved, uint16_t uEvent, int64_t nSubscriber, const char *szLabel) {
    Relay().mSubscribers[{nObserved, uEvent}].push_back(nSubscriber);
    Relay().vLabels.push_back(szLabel);
    OzmEventRelay_SubscribeIDToObjID(nObserved, uEvent, OZMEVENTRELAY_PHASE_AFTER, nSubscriber, szLabel, 0);
  };
  o.pfnUnsubscribe = [](int64_t nObserved, uint16_t uEvent, int64_t nSubscriber) {
    OzmEventRelay_UnsubscribeIDFromObjID(nObserved, uEvent, OZMEVENTRELAY_PHASE_AFTER, nSubscriber, 0);
    std::vector<int64_t> &v = Relay().mSubscribers[{nObserved, uEvent}];
    for (auto it = v.begin(); it != v.end(); ++it)
      if (*it == nSubscriber) {
        v.erase(it);
        break;
      }
  };
  OzmPropertyBaseConnection_SetRelay(o);
}

// After the objects are gone.
inline void RemoveRelay()
{
  OzmPropertyBaseConnection_SetRelay(OzmPropertyBaseConnectionRelay_s());
  OzmEventRelay_DestroyThreadTable();
}

inline OzmShapeDataCache_c &Cache()
{
  return *OzmShapeDataCache_c::GetInstance();
}

inline OzmFullObjID_g KeyOf(const OzmObj_c *p)
{
  return OzmFullObjID_g(OzmObj_GetCurrentThreadID(), p->oSelf);
}

// A record of nCount doubles, all rValue.
inline void FillRecord(OzmPropertyData_c &r, double rValue, int32_t nCount = 3)
{
  r.Initialize(eOzmPropertyTypeDouble, eOzmGeometricInterpretationVertex, nCount, 1, 0, 0, true);
  r.FillValueR64(nullptr, 0, nCount, rValue);
}

inline double FirstValue(const OzmPropertyData_c *p)
{
  bool isUndefined = false;
  return p ? p->GetValueAsDouble(&isUndefined, nullptr, 0) : -1.0;
}

} // namespace OzmChainTest

// What the source and the producing property share: the type "OzmProperty", without handlers of the test.
class TestProperty_c : public OzmObj_tc<TestProperty_c, OzmPropertyBase_c>
{
};

// The source: hash uParam, values rValue. What a production does is up to the test (fnProduce); by default
// it delivers a record of rValue for the hash at once.
class TestSource_c : public OzmObj_tc<TestSource_c, TestProperty_c>
{
public:
  uint64_t uParam = 0;
  double rValue = 1.0;
  int32_t nProduced = 0;
  int32_t nPrepared = 0;
  std::vector<std::string> vEvents;
  std::function<void(TestSource_c *, OzmECRequestProduceAsAllInputsAvailable_c *)> fnProduce;

  // Changes the parameter as a client would, through the update step.
  void SetParam(uint64_t u)
  {
    uParam = u;
    OzmObj_UpdateInternalData(this, nullptr);
  }
};

class TestShape_c : public OzmObj_tc<TestShape_c, OzmPropertyBase_c>
{
public:
  uint64_t uParam = 0;
  int32_t nProduced = 0;
};

// Shape input "Geometry", property inputs "Values" and "Weights" (optional). Hash: the inputs' mix xor
// uParam.
class TestFlowProperty_c : public OzmObj_tc<TestFlowProperty_c, TestProperty_c>
{
public:
  TestFlowProperty_c() : cBlock(0, 1, 0) {}
  const OzmInputDescriptors_c *GetInputDescriptors() const override { return &Descriptors(); }
  OzmDataFlowInputBlock_c *GetInputs() override { return &cBlock; }
  static OzmInputDescriptors_c &Descriptors()
  {
    static OzmInputDescriptors_c s_oSet;
    return s_oSet;
  }

  uint64_t uParam = 0;
  int32_t nProduced = 0;
  int32_t nNotices = 0;        // "NotifyInputDataChanged"
  int32_t nDefinedNotices = 0; // relayed "InputsDefinedChanged"
  double rLastSum = 0.0;       // what the last production read from its property inputs
  OzmDataFlowInputBlock_c cBlock;
};

class OzmDataFlowChainFixture : public OzmSceneObjFixture
{
protected:
  void SetUp() override
  {
    OzmSceneObjFixture::SetUp();
    OzmSceneObjTest::RegisterEngineTypes();
    OzmECQueryResponse_RegisterClass();
    OzmInputDescriptors_RegisterTypes();
    OzmDataFlowObject_RegisterType();
    OzmPropertyDataEvents_RegisterTypes();
    OzmPropertyBase_RegisterTypes();
    OzmDataFlowInputEvents_RegisterTypes();
    OzmPropertyBaseQueryResponse_RegisterType();
    OzmChainTest::InstallRelay();

    uProperty = OzmObj_RegisterClass<TestProperty_c, OzmPropertyBase_c>("OzmProperty", "OzmPropertyBase", "P",
                                                                        "Ps", "", nullptr);
    uSource = OzmObj_RegisterClass<TestSource_c, TestProperty_c>("TestSource", "OzmProperty", "S", "Ss", "",
                                                                 nullptr);
    uShape = OzmObj_RegisterClass<TestShape_c, OzmPropertyBase_c>("OzmShape", "OzmPropertyBase", "S", "Ss",
                                                                  "", nullptr);
    OzmObjType_SetEventHandlerByID(
        uSource, OzmECCalculateContentsHash_c::GetEventType(), +[](OzmObj_c *p, OzmEC_c *e) {
          static_cast<OzmECCalculateContentsHash_c *>(e)->SetContentsHash(
              static_cast<TestSource_c *>(p)->uParam);
        });
    OzmObjType_SetEventHandlerByID(
        uShape, OzmECCalculateContentsHash_c::GetEventType(), +[](OzmObj_c *p, OzmEC_c *e) {
          static_cast<OzmECCalculateContentsHash_c *>(e)->SetContentsHash(
              static_cast<TestShape_c *>(p)->uParam);
        });
    OzmObjType_SetEventHandlerByID(
        uSource, OzmECPrepareProduceAsAllInputsAvailable_c::GetEventType(),
        +[](OzmObj_c *p, OzmEC_c *) { ++static_cast<TestSource_c *>(p)->nPrepared; });
    OzmObjType_SetEventHandlerByID(uSource, OzmECRequestProduceAsAllInputsAvailable_c::GetEventType(),
                                   &ProduceSource);
    OzmObjType_SetEventHandlerByID(
        uShape, OzmECRequestProduceAsAllInputsAvailable_c::GetEventType(), +[](OzmObj_c *p, OzmEC_c *e) {
          auto *q = static_cast<OzmECRequestProduceAsAllInputsAvailable_c *>(e);
          ++static_cast<TestShape_c *>(p)->nProduced;
          OzmChainTest::Cache().DeliverShapeData(OzmChainTest::KeyOf(p), q->iPart, q->uContentsHash);
        });

    OzmInputDescriptors_c &rSet = TestFlowProperty_c::Descriptors();
    rSet.Clear();
    OzmInputShapeDescriptor_c oShape;
    oShape.Set("Geometry", "Geometry", "");
    rSet.AddInputShapeDescriptor(oShape);
    OzmInputPropertyDescriptor_c oValues, oWeights;
    oValues.Set("Values", "Values", "");
    oWeights.Set("Weights", "Weights", "", 1);
    rSet.AddInputPropertyDescriptor(oValues);
    rSet.AddInputPropertyDescriptor(oWeights);
    uFlow = OzmObj_RegisterClass<TestFlowProperty_c, TestProperty_c>("TestFlowProperty", "OzmProperty", "F",
                                                                     "Fs", "", nullptr);
    OzmDataFlowInputs_RegisterStandardInputShapes(
        "TestFlowProperty",
        (int32_t)(offsetof(TestFlowProperty_c, cBlock) + offsetof(OzmDataFlowInputBlock_c, cInputs)), 0);
    OzmPropertyBase_InstallInputHandlers(uFlow, &ProduceFlow);
    OzmObjType_SetEventHandlerByID(
        uFlow, OzmECEndCreate_c::GetEventType(), +[](OzmObj_c *p, OzmEC_c *) {
          auto *q = static_cast<TestFlowProperty_c *>(p);
          q->cBlock.Initialize(q, q->cInputDescriptors);
        });
    OzmObjType_SetEventHandlerByID(
        uFlow, OzmECCalculateContentsHash_c::GetEventType(), +[](OzmObj_c *p, OzmEC_c *e) {
          auto *q = static_cast<TestFlowProperty_c *>(p);
          static_cast<OzmECCalculateContentsHash_c *>(e)->SetContentsHash(
              q->cBlock.cInputs.CalculateInputsHash() ^ q->uParam);
        });
    // The flow's own notice handler runs after the standard one (the standard one is the class's level).
    OzmObjType_SetEventHandlerByID(
        uFlow, OzmEventType_GetRelayEventType(OzmECInputsDefinedChanged_c::GetEventType()),
        +[](OzmObj_c *p, OzmEC_c *) {
          auto *q = static_cast<TestFlowProperty_c *>(p);
          ++q->nDefinedNotices;
          q->UpdateContentsHash();
        });
    OzmObjType_SetEventHandlerByID(
        uFlow, OzmECNotifyInputDataChanged_c::GetEventType(), +[](OzmObj_c *p, OzmEC_c *) {
          auto *q = static_cast<TestFlowProperty_c *>(p);
          ++q->nNotices;
          q->UpdateContentsHash();
        });
  }
  void TearDown() override
  {
    OzmVMType_UnregisterTypes();
    OzmObjList_DestroyThreadTable();
    OzmChainTest::Cache().Shutdown();
    OzmChainTest::RemoveRelay();
    OzmPropertyBaseQueryResponse_UnregisterType();
    OzmDataFlowInputEvents_UnregisterTypes();
    OzmPropertyBase_UnregisterTypes();
    OzmPropertyDataEvents_UnregisterTypes();
    OzmDataFlowObject_UnregisterType();
    OzmInputDescriptors_UnregisterTypes();
    OzmECQueryResponse_UnregisterClass();
    OzmSceneObjFixture::TearDown();
  }

  static void ProduceSource(OzmObj_c *pObj, OzmEC_c *pContext)
  {
    auto *p = static_cast<TestSource_c *>(pObj);
    auto *q = static_cast<OzmECRequestProduceAsAllInputsAvailable_c *>(pContext);
    ++p->nProduced;
    if (p->fnProduce) {
      p->fnProduce(p, q);
      return;
    }
    OzmPropertyData_c cData("test");
    OzmChainTest::FillRecord(cData, p->rValue);
    OzmChainTest::Cache().DeliverProducedPropertyData(OzmChainTest::KeyOf(p), q->iPart, q->uContentsHash,
                                                      cData);
  }

  // Reads its inputs' first values through the connections and delivers their sum.
  static void ProduceFlow(OzmObj_c *pObj, OzmEC_c *pContext)
  {
    auto *p = static_cast<TestFlowProperty_c *>(pObj);
    auto *q = static_cast<OzmECRequestProduceAsAllInputsAvailable_c *>(pContext);
    ++p->nProduced;
    OzmDataFlowInputs_c &r = p->cBlock.cInputs;
    double rSum = 0.0;
    for (int32_t i = 0; i < r.GetPropertyInputCount(); ++i)
      if (r.GetPropertyConnection(i)->GetConnectedID() != -1)
        rSum += OzmChainTest::FirstValue(r.GetPropertyConnection(i)->GetPropertyData(q->iPart));
    p->rLastSum = rSum;
    OzmPropertyData_c cData("test");
    OzmChainTest::FillRecord(cData, rSum);
    OzmChainTest::Cache().DeliverProducedPropertyData(OzmChainTest::KeyOf(p), q->iPart, q->uContentsHash,
                                                      cData);
    r.ReleaseAllParts();
  }

  TestSource_c *Source(uint64_t uParam = 0, double rValue = 1.0)
  {
    auto *p = CreateAs<TestSource_c>(uSource);
    p->rValue = rValue;
    if (uParam) p->SetParam(uParam);
    return p;
  }
  TestShape_c *Shape(uint64_t uParam)
  {
    auto *p = CreateAs<TestShape_c>(uShape);
    p->uParam = uParam;
    OzmObj_UpdateInternalData(p, nullptr);
    return p;
  }
  TestFlowProperty_c *Flow() { return CreateAs<TestFlowProperty_c>(uFlow); }
  // Sets a published input reference through the checked setter, as a client does.
  static void SetInput(TestFlowProperty_c *p, int64_t *pReference, const OzmObj_c *pInput)
  {
    p->SetInputReference(pReference, pInput ? pInput->oSelf : -1);
  }
  static OzmDataFlowInputs_c &Inputs(TestFlowProperty_c *p) { return p->cBlock.cInputs; }

  uint16_t uProperty = 0, uSource = 0, uShape = 0, uFlow = 0;
};
