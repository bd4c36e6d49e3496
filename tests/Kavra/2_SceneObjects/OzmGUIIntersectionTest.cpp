// The GUI intersection in the started engine: one object from the start, not performed, publishing the
// intersection's members read-only; a new result is taken whole and announced once.
#include "2_SceneObjects/OzmGUIIntersection.h"

#include "0_BasicTypes/KavraModule.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventRelay.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

#include <gtest/gtest.h>

namespace {

class TestListener_c : public OzmObj_tc<TestListener_c, OzmSceneObj_c>
{
};

int32_t g_nNotified = 0;
void OnRelayedChange(OzmObj_c *, OzmEC_c *)
{
  ++g_nNotified;
}

TEST(OzmGUIIntersection, TheStartMakesOneObjectThatTakesAndAnnouncesResults)
{
  KavraModule_c::Start(0, "user", "group");
  OzmGUIIntersection_c *p = OzmGUIIntersection_c::GetInstance();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetOzmObjType(), 419);
  EXPECT_EQ(p->GetParentObj(), nullptr);
  EXPECT_EQ(p->cIntersection.eIntersectionType, eOzmIntersectionNotPerformed);
  const auto *pType = OzmObjType_GetObjType(419);
  const auto *pMember = dynamic_cast<const OzmSubObjType_c *>(pType->FindProperty("IntersectionType"));
  ASSERT_NE(pMember, nullptr);
  EXPECT_EQ(pMember->GetFlags() & 1u, 1u);
  EXPECT_EQ(*reinterpret_cast<const int32_t *>(reinterpret_cast<const char *>(p) + pMember->GetOffset()),
            eOzmIntersectionNotPerformed);

  // A subscriber to the change notification hears of a new result once.
  uint16_t uTestType = OzmObj_RegisterClass<TestListener_c, OzmSceneObj_c>("TestGUIListener",
                                                                           "OzmSceneObject", "", "", "", "");
  OzmObjType_SetEventHandlerByID(
      uTestType, OzmEventType_GetRelayEventType(OzmECNotifyChange_c::GetEventType()), &OnRelayedChange);
  OzmObj_c *pListener = OzmObj_Create(nullptr, uTestType);
  OzmEventRelay_SubscribeToObj(p, OzmECNotifyChange_c::GetEventType(), OZMEVENTRELAY_PHASE_AFTER, pListener,
                               "test", 0);
  g_nNotified = 0;
  OzmIntersection_c oResult;
  oResult.Reset(eOzmIntersectionTriangle);
  oResult.iTriangle = 12;
  oResult.lcMaterialLookupResult.AddNew()->oMaterial = 5;
  p->SetIntersection(oResult);
  EXPECT_EQ(g_nNotified, 1);
  EXPECT_EQ(p->cIntersection.eIntersectionType, eOzmIntersectionTriangle);
  EXPECT_EQ(p->cIntersection.iTriangle, 12);
  ASSERT_EQ(p->cIntersection.lcMaterialLookupResult.GetCount(), 1);
  EXPECT_EQ(p->cIntersection.lcMaterialLookupResult[0].oMaterial, 5);
  OzmObj_DeleteOzmObj(pListener, 0);
  OzmObjType_Unregister(&uTestType, 0);

  KavraModule_c::Stop();
  EXPECT_EQ(OzmGUIIntersection_c::GetInstance(), nullptr);
}

} // namespace
