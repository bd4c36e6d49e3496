#pragma once
// A volume kind for tests that hosts a plug-in the way the importing kinds do: its factory comes from the
// test, its parameters live in its own list, its rebuild applies the main instance's descriptors, its layers
// at the finest level are produced directly, and its update refreshes from the plug-in after the store's
// steps. Registered as "TestPluginQBX" between a module start and stop.

#include "0_BasicTypes/OzmPluginParameter.h"
#include "0_BasicTypes/OzmQBX/OzmQBX.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"

#include <cstddef>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace OzmQBXTest {

class TestPluginQBX_c : public OzmObj_tc<TestPluginQBX_c, OzmQBX_c>
{
public:
  OzmStrongObjRefContainer_c *GetPluginParameterList() override { return &lpcPluginParameters; }
  Ozm::KavraLib::PluginFactory *GetPluginFactory() override { return s_pFactory; }
  bool RebuildLayoutFromInputs() override
  {
    ApplyPluginDescriptors(GetPluginInstance(8));
    return false;
  }
  void ClassifyLayer(OzmVolumeDataLayer_c *pLayer, bool *) override
  {
    pLayer->SetProduceStatus(eOzmQBXProduceStatusNormal, 1.0f);
  }

  // The store's steps, then the refresh from the plug-in.
  static void UpdateCB(OzmObj_c *pObj, OzmEC_c *pContext)
  {
    OzmQBX_c::UpdateInternalDataCB(pObj, pContext);
    if (auto *p = dynamic_cast<TestPluginQBX_c *>(pObj)) p->RefreshFromInputs(false);
  }
  static void EndCreateCB(OzmObj_c *pObj, OzmEC_c *)
  {
    if (auto *p = dynamic_cast<TestPluginQBX_c *>(pObj)) p->lpcPluginParameters.SetOwner(p);
  }
  static uint16_t Register(Ozm::KavraLib::PluginFactory *pFactory)
  {
    s_pFactory = pFactory;
    const uint16_t uType = OzmObj_RegisterClass<TestPluginQBX_c, OzmQBX_c>(
        "TestPluginQBX", "OzmQBX", "Test volume", "Test volumes", "", "QBX");
    OzmPluginParameter_RegisterParameterList("TestPluginQBX",
                                             (int32_t)offsetof(TestPluginQBX_c, lpcPluginParameters));
    OzmObjType_SetEventHandlerByID(uType, OzmECUpdateInternalData_c::GetEventType(), &UpdateCB);
    OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &EndCreateCB);
    OzmObjType_PropagateAllEventHandlers();
    return uType;
  }
  static void Unregister()
  {
    uint16_t *pSlot = OzmObj_tc<TestPluginQBX_c, OzmQBX_c>::GetStaticOzmObjTypeSlot();
    if (*pSlot) OzmObjType_Unregister(pSlot, 1);
    *pSlot = 0;
    s_pFactory = nullptr;
  }
  static TestPluginQBX_c *Create()
  {
    return dynamic_cast<TestPluginQBX_c *>(
        OzmObj_Create(nullptr, OzmObj_tc<TestPluginQBX_c, OzmQBX_c>::GetStaticOzmObjType()));
  }
  // Sets a parameter as a user does (the value, not the shadow) and runs its update.
  static void SetAsUser(OzmPluginParameter_c *p, void (*fnSet)(OzmPluginParameter_c *))
  {
    fnSet(p);
    OzmECUpdateInternalData_c oContext;
    OzmEC_c::TriggerOnTarget(&oContext, p, 1);
  }
  void Update()
  {
    OzmECUpdateInternalData_c oContext;
    OzmEC_c::TriggerOnTarget(&oContext, this, 1);
  }

  OzmStrongObjRefList_c lpcPluginParameters;
  static inline Ozm::KavraLib::PluginFactory *s_pFactory = nullptr;
};

} // namespace OzmQBXTest

#pragma GCC diagnostic pop
