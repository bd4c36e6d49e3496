// Registration of the weak-reference list, the scene object, the bounding box, the named object and the VM
// types at their places in the engine's fixed type-id order (tests/data/registry/EngineTypeIds.txt): the
// stand-ins after them check that every id before came out right.

#include "OzmSceneObjTestSupport.h"

#include <sstream>

#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "common/OzmTestSupport.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

std::string CategoryOf(const OzmObjType_c *pType)
{
  return OzmObjModel_GetOzmObjCategory(pType->GetCategory())->sName.GetNonNullBuffer();
}

std::string SubObjCategoryOf(const OzmSubObjType_c *pMember)
{
  return OzmObjModel_GetOzmSubObjCategory(pMember->GetCategory())->szInternalName;
}

std::string NameOfID(uint16_t uID)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(uID);
  return pType ? pType->GetName() : "<none>";
}

} // namespace

TEST_F(OzmSceneObjFixture, TypesTakeTheirFixedIdsInOrder)
{
  OzmSceneObjTest::RegisterEngineTypes();
  const std::vector<std::string> vGolden = OzmTest::EngineTypeNames();
  ASSERT_GT(vGolden.size(), 352u);

  struct Case
  {
    uint16_t uID;
    const char *szBase;
    const char *szDisplay, *szPlural, *szCategory;
    uint32_t uSize;
  };
  const Case lCases[] = {
      {349, "OzmObj", "Object list", "Object lists", "ProxyLib", (uint32_t)sizeof(OzmWeakReferenceListObj_c)},
      {350, "OzmObj", "Scene object", "Scene objects", "Abstract", (uint32_t)sizeof(OzmSceneObj_c)},
      {351, "OzmSubObject", "Bounding box", "Bounding boxes", "", 48},
      {352, "OzmSceneObject", "Named object", "Named objects", "MiscObjects",
       (uint32_t)sizeof(OzmNamedObj_c)},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.uID);
    const OzmObjType_c *pType = OzmObjType_GetObjType(c.uID);
    ASSERT_NE(pType, nullptr);
    EXPECT_EQ(pType->GetName(), vGolden[c.uID]);
    EXPECT_EQ(NameOfID(pType->GetBaseTypeID()), c.szBase);
    EXPECT_STREQ(pType->GetDisplayName(), c.szDisplay);
    EXPECT_STREQ(pType->GetPluralDisplayName(), c.szPlural);
    EXPECT_EQ(CategoryOf(pType), c.szCategory);
    EXPECT_EQ(pType->GetObjectSize(), c.uSize);
  }
  EXPECT_EQ(OzmWeakReferenceListObj_GetTypeID(), 349);
  EXPECT_EQ(OzmSceneObj_GetTypeID(), 350);
  EXPECT_EQ(OzmBoundingBox_GetTypeID(), 351);
  EXPECT_EQ(OzmNamedObj_GetTypeID(), 352);
  EXPECT_TRUE(OzmObjType_GetObjType(350)->IsAbstract());
  EXPECT_FALSE(OzmObjType_GetObjType(352)->IsAbstract());

  // The VM types follow the last fixed id, the type before the enumerator.
  EXPECT_EQ(OzmVMType_GetTypeID(), OZMSTANDIN_LAST_ID + 1);
  EXPECT_EQ(NameOfID(OzmVMType_GetTypeID()), "OzmVMType");
  EXPECT_EQ(NameOfID(OzmObjType_GetObjType(OzmVMType_GetTypeID())->GetBaseTypeID()), "OzmSceneObject");
  EXPECT_EQ(CategoryOf(OzmObjType_GetObjType(OzmVMType_GetTypeID())), "") << "not the abstract base's";
  EXPECT_EQ(OzmVMTypeEnum_GetTypeID(), OZMSTANDIN_LAST_ID + 2);
  EXPECT_EQ(NameOfID(OzmObjType_GetObjType(OzmVMTypeEnum_GetTypeID())->GetBaseTypeID()), "OzmEnum32");
  EXPECT_TRUE(OzmObjType_GetObjType(OzmVMTypeEnum_GetTypeID())->IsEnum());
  // Derived stand-ins are created as the real classes of their bases.
  OzmObj_c *pComment = Create(355);
  EXPECT_NE(dynamic_cast<OzmNamedObj_c *>(pComment), nullptr);
}

// The proxy library finds objects by name through the sub-object id of the name, (352 << 16) | 4.
TEST_F(OzmSceneObjFixture, NameIsMemberFourOfTheNamedObject)
{
  OzmSceneObjTest::RegisterEngineTypes();
  const OzmObjType_c *pNamed = OzmObjType_GetObjType(OzmNamedObj_GetTypeID());
  ASSERT_GT(pNamed->GetSubObjCount(), OZMNAMEDOBJ_NAME_SUBOBJ_INDEX);
  // Internal names are kept without their lower-case prefix.
  const char *aExpected[] = {"Self", "Children", "InlineChildren", "SystemOnly", "Name"};
  for (int32_t i = 0; i <= OZMNAMEDOBJ_NAME_SUBOBJ_INDEX; ++i)
    EXPECT_STREQ(pNamed->GetSubObj(i)->GetInternalName(), aExpected[i]) << i;
  EXPECT_EQ(pNamed->FindSubObjIndex("Name"), OZMNAMEDOBJ_NAME_SUBOBJ_INDEX);
  EXPECT_EQ(OzmObjType_GetSubObjBySubObjID(OzmSubObjID_Make(OzmNamedObj_GetTypeID(), 4)),
            pNamed->FindSubObjByName("Name"));
  // Old files name it Comment or CommentText.
  for (const char *szOld : {"Comment", "CommentText", "commenttext"})
    EXPECT_EQ(OzmObjType_FindSubObj(OzmNamedObj_GetTypeID(), szOld), pNamed->GetSubObj(4)) << szOld;
  // Types derived later see it at the same index.
  EXPECT_STREQ(OzmObjType_GetObjType(445)->GetSubObj(4)->GetInternalName(), "Name");
}

TEST_F(OzmSceneObjFixture, MembersEventsAndHandlersAreRegistered)
{
  OzmSceneObjTest::RegisterEngineTypes();
  struct Member
  {
    const char *szType, *szName, *szKind, *szDisplay, *szCategory;
    uint32_t uFlags;
    int64_t nOffset;
    bool isDefault;
  };
  const Member lMembers[] = {
      {"OzmSceneObject", "isInlineChildren", "BOOL", "InlineChildren", "Parameters", 8,
       (int64_t)(offsetof(OzmSceneObj_c, cSerializationInfo) +
                 offsetof(OzmSerializationInfo_c, isInlineChildren)),
       false},
      {"OzmSceneObject", "isSystemOnly", "BOOL", "System only", "System", 8,
       (int64_t)offsetof(OzmSceneObj_c, isSystemOnly), true},
      {"OzmBoundingBox", "cMin", "R64x3", "Min", "SubObjData", 1, 0, false},
      {"OzmBoundingBox", "cMax", "R64x3", "Max", "SubObjData", 1, 24, false},
      {"OzmNamedObject", "cName", "OzmString", "Name", "Appearance", 0, -1, false},
      {"OzmWeakReferenceListObj", "Objects", "OzmObjRefGrowingList", "Objects", "Parameters", 1, -1, false},
      {"OzmVMType", "cVisibleName", "OzmString", "Name", "GUIAppearance", 0, -1, false},
      {"OzmVMType", "nSize", "N32", "Size", "Behavior", 0, -1, false},
      {"OzmVMType", "eCategory", "I32", "eCategory", "System", 8, -1, false},
  };
  for (const Member &m : lMembers) {
    SCOPED_TRACE(std::string(m.szType) + "." + m.szName);
    const OzmSubObjType_c *pMember = Type(m.szType)->FindSubObjByName(m.szName);
    ASSERT_NE(pMember, nullptr);
    EXPECT_TRUE(pMember->IsNamed(m.szName)) << pMember->GetInternalName();
    EXPECT_EQ(NameOfID(pMember->GetTypeID()), m.szKind);
    EXPECT_STREQ(pMember->GetDisplayName(), m.szDisplay);
    EXPECT_EQ(SubObjCategoryOf(pMember), m.szCategory);
    EXPECT_EQ(pMember->GetFlags(), m.uFlags);
    if (m.nOffset >= 0) {
      EXPECT_EQ(pMember->GetOffset(), m.nOffset);
    }
    EXPECT_EQ(pMember->GetUserData() != nullptr, m.isDefault);
  }
  EXPECT_EQ(Type("OzmSceneObject")->FindSubObjIndex("isInlineChildren"), 2);
  EXPECT_EQ(Type("OzmSceneObject")->FindSubObjIndex("isSystemOnly"), 3);

  // The two events use the plain context type; their relay twins exist.
  for (const char *szEvent : {"GetSceneObjInfo", "WriteVerboseASCII"}) {
    const OzmEventType_c *pEvent = OzmEventType_FindRecordByName(szEvent, 1);
    ASSERT_NE(pEvent, nullptr) << szEvent;
    EXPECT_EQ(pEvent->uContextTypeID, OzmEC_c::GetStaticOzmObjType());
    EXPECT_NE(OzmEventType_GetRelayEventType(OzmEventType_FindIDByName(szEvent, 0)), 0);
  }
  EXPECT_EQ(OzmSceneObj_GetSceneObjInfoEventID(), OzmEventType_FindIDByName("GetSceneObjInfo", 0));
  EXPECT_EQ(OzmSceneObj_GetWriteVerboseASCIIEventID(), OzmEventType_FindIDByName("WriteVerboseASCII", 0));
  EXPECT_GE(OzmSubObjType_FindOzmSubObjCategory("3DAppearance"), 0);
  EXPECT_GE(OzmSubObjType_FindOzmSubObjCategory("GUIAppearance"), 0);

  // "NotifyChange" is published by the named object.
  const OzmObjType_c *pNamed = Type("OzmNamedObject");
  bool isPublished = false;
  for (int32_t i = 0; i < pNamed->GetPublishedEventCount(); ++i)
    isPublished |= pNamed->GetPublishedEventRecord(i).uEventType == OzmECNotifyChange_c::GetEventType() &&
                   std::string(pNamed->GetPublishedEventRecord(i).sDescription.GetNonNullBuffer()) ==
                       "Raised when object has changed.";
  EXPECT_TRUE(isPublished);

  // Exposed to the proxy library: every scene type but the base itself; every context type.
  struct Proxy
  {
    const char *szType;
    int32_t nAnswer;
  };
  for (const Proxy &p : {Proxy{"OzmSceneObject", 0}, Proxy{"OzmNamedObject", 1}, Proxy{"OzmVMType", 1},
                         Proxy{"OzmEC", 1}, Proxy{"OzmProfileObj", 1}}) {
    OzmECEvaluateProxy_c oEvaluate;
    oEvaluate.uTypeID = TypeID(p.szType);
    OzmObj_TriggerTypeEvent(oEvaluate.uTypeID, OzmECEvaluateProxy_c::GetEventType(), &oEvaluate, 0);
    EXPECT_EQ(oEvaluate.nAnswer, p.nAnswer) << p.szType;
  }
}

// The module stop removes the types in reverse; the VM objects go with their type.
TEST_F(OzmSceneObjFixture, UnregistrationRemovesTypesEventsAndIcons)
{
  OzmSceneObjTest::RegisterBaseLibraryTypes();
  OzmWeakReferenceListObj_RegisterType();
  OzmSceneObj_RegisterType();
  OzmNamedObj_RegisterType();
  OzmVMType_RegisterTypes();
  const int64_t nFloatID = OzmVMType_GetObjID(eOzmVMTypeFloat);
  ASSERT_NE(OzmObj_GetOzmObjByID(nFloatID), nullptr);
  ASSERT_NE(OzmSceneObj_GetStockIcon(0), nullptr);

  OzmVMType_UnregisterTypes();
  EXPECT_EQ(OzmObj_GetOzmObjByID(nFloatID), nullptr);
  EXPECT_EQ(OzmVMType_c::GetByIndex(eOzmVMTypeFloat), nullptr);
  EXPECT_EQ(OzmObj_FindRegisteredTypeID("OzmVMType"), 0);
  EXPECT_EQ(OzmObj_FindRegisteredTypeID("OzmVMTypeEnum"), 0);
  OzmNamedObj_UnregisterType();
  EXPECT_EQ(OzmObj_FindRegisteredTypeID("OzmNamedObject"), 0);
  OzmSceneObj_UnregisterType();
  EXPECT_EQ(OzmObj_FindRegisteredTypeID("OzmSceneObject"), 0);
  EXPECT_EQ(OzmObj_FindRegisteredTypeID("OzmBoundingBox"), 0);
  EXPECT_EQ(OzmEventType_FindIDByName("GetSceneObjInfo", 1), 0);
  EXPECT_EQ(OzmEventType_FindIDByName("WriteVerboseASCII", 1), 0);
  EXPECT_EQ(OzmSceneObj_GetStockIcon(0), nullptr);
  OzmWeakReferenceListObj_UnregisterType();
  EXPECT_EQ(OzmObj_FindRegisteredTypeID("OzmWeakReferenceListObj"), 0);
}
