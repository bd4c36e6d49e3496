// Stand-ins of the engine's type ids 28 to 457. The golden list tests/data/registry/EngineTypeIds.txt is the
// engine's fixed type-id table, one "id name" line per id from 0 to 457 ("(reserved id)" for 444); other
// libraries hard-code values derived from these ids, so it changes only when the contract does.
// The sub-object ids that the proxy library relies on need the real members and are tested with them.

#include "4_ObjectModel/OzmObjTypeStandIn.h"

#include "OzmObjModelTestSupport.h"
#include "common/OzmTestSupport.h"

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "1_AtomicTypes/OzmASCII.h"
#include "3_Collections/OzmPolyline.h"
#include "3_Collections/OzmSplineCurve.h"
#include "3_Collections/OzmSplineSurface.h"
#include "4_ObjectModel/OzmBaseLibraryTypes.h"
#include "4_ObjectModel/OzmAtomicSubObj.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmECGetOzmSubObjInterface.h"
#include "4_ObjectModel/OzmECProxySubscriptionChange.h"
#include "4_ObjectModel/OzmECSubscribe.h"
#include "4_ObjectModel/OzmEnum.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjFunctions.h"
#include "4_ObjectModel/OzmObjList.h"

namespace {

constexpr const char *c_szReservedLine = "(reserved id)";

// The golden names by id; fails the test when the file is not ids 0 to 457 in order.
std::vector<std::string> ReadEngineTypeIds()
{
  std::istringstream oFile(OzmTest::ReadFile(OzmTest::DataPath("registry/EngineTypeIds.txt")));
  std::vector<std::string> vNames;
  std::string sLine;
  while (std::getline(oFile, sLine)) {
    const size_t nSpace = sLine.find(' ');
    EXPECT_NE(nSpace, std::string::npos) << sLine;
    if (nSpace == std::string::npos) break;
    EXPECT_EQ(std::stoi(sLine.substr(0, nSpace)), (int)vNames.size()) << sLine;
    vNames.push_back(sLine.substr(nSpace + 1));
  }
  EXPECT_EQ((int)vNames.size(), OZMSTANDIN_LAST_ID + 1);
  return vNames;
}

std::string NameOf(uint16_t uTypeID)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(uTypeID);
  return pType ? pType->GetName() : "<none>";
}

std::string BaseNameOf(uint16_t uTypeID)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(uTypeID);
  return pType ? NameOf(pType->GetBaseTypeID()) : "<none>";
}

std::string CategoryOf(uint16_t uTypeID)
{
  return OzmObjModel_GetOzmObjCategory(OzmObjType_GetObjType(uTypeID)->GetCategory())
      ->sName.GetNonNullBuffer();
}

bool IsCategoryRegistered(const char *szName)
{
  for (int32_t i = 0; i < OzmObjModel_GetOzmObjCategoryCount(); ++i)
    if (OzmASCII_IsEqual(OzmObjModel_GetOzmObjCategory(i)->sName.GetNonNullBuffer(), szName)) return true;
  return false;
}

bool IsKindOfName(uint16_t uTypeID, const char *szBase)
{
  return OzmObjType_IsKindOf(uTypeID, OzmObjType_FindIDByName(szBase, 0));
}

} // namespace

TEST(OzmObjTypeStandIn, TableFollowsTheFixedIdList)
{
  const std::vector<std::string> vGolden = ReadEngineTypeIds();
  ASSERT_EQ((int)vGolden.size(), OZMSTANDIN_LAST_ID + 1);
  const OzmObjTypeStandIn_s *pTable = OzmObjTypeStandIn_GetTable();
  std::set<std::string> oNames(vGolden.begin(), vGolden.begin() + OZMSTANDIN_FIRST_ID);
  int nReserved = 0;
  for (int32_t i = 0; i < OZMSTANDIN_COUNT; ++i) {
    const OzmObjTypeStandIn_s &r = pTable[i];
    SCOPED_TRACE(r.szName);
    ASSERT_EQ(r.nID, OZMSTANDIN_FIRST_ID + i);
    EXPECT_EQ(OzmObjTypeStandIn_Find(r.nID), &r);
    if (r.uFlags & OZMSTANDIN_RESERVED) {
      ++nReserved;
      EXPECT_EQ(vGolden[r.nID], c_szReservedLine);
    } else
      EXPECT_EQ(vGolden[r.nID], r.szName);
    EXPECT_TRUE(oNames.insert(r.szName).second) << "name used twice";
    // Bases come first, so a range registered in order never misses one.
    EXPECT_TRUE(oNames.count(r.szBaseName) && r.szBaseName != std::string(r.szName)) << r.szBaseName;

    const bool isContextName = std::string(r.szName).rfind("OzmEC", 0) == 0;
    const bool isContext = (r.uFlags & (OZMSTANDIN_EVENT_CONTEXT | OZMSTANDIN_CONTEXT)) != 0;
    EXPECT_TRUE(isContextName ? isContext : !isContext || std::string(r.szName) == "OzmFunctionCall");
    if (r.uFlags & OZMSTANDIN_EVENT_CONTEXT)
      EXPECT_EQ(std::string("OzmEC") + OzmObjTypeStandIn_GetEventName(r), r.szName);
    else
      EXPECT_EQ(OzmObjTypeStandIn_GetEventName(r), nullptr);
  }
  EXPECT_EQ(nReserved, 1);
  EXPECT_TRUE(OzmObjTypeStandIn_Find(444)->uFlags & OZMSTANDIN_RESERVED);
  EXPECT_EQ(OzmObjTypeStandIn_Find(OZMSTANDIN_FIRST_ID - 1), nullptr);
  EXPECT_EQ(OzmObjTypeStandIn_Find(OZMSTANDIN_LAST_ID + 1), nullptr);
}

TEST_F(OzmObjModelTest, StandInsTakeTheFixedIdsAfterStartUp)
{
  const std::vector<std::string> vGolden = ReadEngineTypeIds();
  ASSERT_EQ((int)vGolden.size(), OZMSTANDIN_LAST_ID + 1);
  for (uint16_t i = 0; i < OZMSTANDIN_FIRST_ID; ++i)
    EXPECT_EQ(NameOf(i), vGolden[i]) << "start-up id " << i;
  ASSERT_EQ(OzmObjType_GetCount(), OZMSTANDIN_FIRST_ID);

  OzmObjTypeStandIn_RegisterRange(OZMSTANDIN_FIRST_ID, OZMSTANDIN_LAST_ID);
  EXPECT_EQ(OzmObjType_GetCount(), OZMSTANDIN_LAST_ID + 1);
  for (int32_t i = 0; i < OZMSTANDIN_COUNT; ++i) {
    const OzmObjTypeStandIn_s &r = OzmObjTypeStandIn_GetTable()[i];
    SCOPED_TRACE(r.szName);
    const uint16_t uID = (uint16_t)r.nID;
    ASSERT_NE(OzmObjType_GetObjType(uID), nullptr);
    EXPECT_EQ(NameOf(uID), r.szName);
    EXPECT_EQ(OzmObjType_FindIDByName(r.szName, 0), uID);
    EXPECT_EQ(BaseNameOf(uID), r.szBaseName);
    EXPECT_EQ(OzmObjType_GetObjType(uID)->GetObjectSize(), r.uObjectSize);
    const std::string sCategory = !r.szCategory ? CategoryOf(OzmObjType_FindIDByName(r.szBaseName, 0))
                                  : IsCategoryRegistered(r.szCategory) ? r.szCategory
                                                                       : "";
    EXPECT_EQ(CategoryOf(uID), sCategory);
  }

  // Ids that others rely on, with their bases as their owning steps register them.
  struct Case
  {
    uint16_t uID;
    const char *szName;
    const char *szBase;
  };
  const Case lCases[] = {
      {29, "OzmECProxySubscriptionChange", "OzmEC"},
      {34, "OzmString", "OzmSubObject"},
      {138, "OzmECGenericMessage", "OzmECTwoWay"},
      {179, "I32GrowingList", "N32GrowingList"},
      {184, "OzmGrowingListBLOB", "OzmGrowingListPOD"},
      {228, "OzmGrowingListBLOBR64x4", "OzmGrowingListBLOB"},
      {279, "N32SliderRed", "N32Slider0_255"},
      {350, "OzmSceneObject", "OzmObj"},
      {352, "OzmNamedObject", "OzmSceneObject"},
      {354, "OzmSerializableProfileObj", "OzmNamedObject"},
      {382, "OzmPrimaryViewContext", "OzmViewContext"},
      {401, "OzmECLButtonDown", "OzmECGUI"},
      {416, "OzmECMouseOver", "OzmEC"},
      {428, "OzmConfigRendering", "OzmConfigObject"},
      {445, "OzmWorkspace", "OzmNamedObject"},
      {446, "OzmOutputFilenameWorkspace", "OzmOutputFileName"},
      {455, "VMCommandNOP", "OzmVMCommand"},
      {457, "OzmVMProgram", "OzmNamedObject"},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_EQ(NameOf(c.uID), c.szName);
    EXPECT_EQ(BaseNameOf(c.uID), c.szBase);
  }
  EXPECT_TRUE(IsKindOfName(457, "OzmSceneObject"));
  EXPECT_TRUE(IsKindOfName(418, "OzmEC"));
  EXPECT_TRUE(OzmObjType_GetObjType(350)->IsAbstract());
  EXPECT_FALSE(OzmObjType_GetObjType(352)->IsAbstract()) << "its own category comes with its real step";
  EXPECT_TRUE(OzmObjType_GetObjType(400)->IsAbstract());
  EXPECT_EQ(CategoryOf(444), "SystemOnly");
  EXPECT_FALSE(IsKindOfName(444, "OzmObj"));
}

TEST_F(OzmObjModelTest, StandInFlagsAgreeWithTheRegisteredKinds)
{
  OzmObjTypeStandIn_RegisterRange(OZMSTANDIN_FIRST_ID, OZMSTANDIN_LAST_ID);
  const uint16_t uEnum32 = OzmObjType_FindIDByName("OzmEnum32", 0),
                 uEnum64 = OzmObjType_FindIDByName("OzmEnum64", 0);
  int nEvents = 0;
  for (int32_t i = 0; i < OZMSTANDIN_COUNT; ++i) {
    const OzmObjTypeStandIn_s &r = OzmObjTypeStandIn_GetTable()[i];
    SCOPED_TRACE(r.szName);
    const uint16_t uID = (uint16_t)r.nID;
    const std::string sName = r.szName;
    if (r.uFlags & OZMSTANDIN_EVENT_CONTEXT) {
      ++nEvents;
      const OzmEventType_c *pEvent = OzmEventType_FindRecordByName(OzmObjTypeStandIn_GetEventName(r), 1);
      ASSERT_NE(pEvent, nullptr);
      EXPECT_EQ(pEvent->uContextTypeID, uID);
      EXPECT_EQ(pEvent->isRelay, 0);
      const OzmEventType_c *pTwin = OzmEventType_GetRecord(pEvent->uRelayTwinID);
      ASSERT_NE(pTwin, nullptr);
      EXPECT_EQ(pTwin->sName.GetNonNullBuffer(), "Relay" + sName.substr(5));
      EXPECT_EQ(pTwin->uContextTypeID, uID);
    }
    if (r.uFlags & OZMSTANDIN_CONTEXT) {
      EXPECT_TRUE(IsKindOfName(uID, "OzmEC"));
      EXPECT_EQ(OzmEventType_FindRecordByName(sName.substr(sName.rfind("OzmEC", 0) == 0 ? 5 : 0).c_str(), 1),
                nullptr);
    }
    const bool isEnumKind = OzmObjType_IsKindOf(uID, uEnum32) || OzmObjType_IsKindOf(uID, uEnum64);
    EXPECT_EQ((r.uFlags & OZMSTANDIN_ENUM) != 0,
              isEnumKind && sName != "OzmObjRef" && sName != "OzmThreadRef");
    EXPECT_EQ((r.uFlags & OZMSTANDIN_LIST) != 0, OzmObjType_IsCollectionType(uID));
  }
  EXPECT_EQ(nEvents, 71);
}

// A category that a later step registers is taken as soon as it exists.
TEST_F(OzmObjModelTest, StandInsTakeTheirCategoryOnceItIsRegistered)
{
  OzmObjModel_RegisterOzmObjCategory("MiscObjects", "Misc. objects", "");
  OzmObjTypeStandIn_RegisterRange(OZMSTANDIN_FIRST_ID, OZMSTANDIN_LAST_ID);
  EXPECT_EQ(CategoryOf(352), "MiscObjects");
  EXPECT_EQ(CategoryOf(355), "MiscObjects");
  EXPECT_EQ(CategoryOf(356), "") << "\"Containers\" is not registered";
  EXPECT_EQ(CategoryOf(445), "MiscObjects") << "no category of its own: its base's";
}

// Object stand-ins come from the base's "Alloc" handler, context stand-ins from their own.
TEST_F(OzmObjModelTest, StandInObjectsAndContextsAreCreatedAsTheirBases)
{
  OzmObjTypeStandIn_RegisterRange(OZMSTANDIN_FIRST_ID, OZMSTANDIN_LAST_ID);
  OzmObjList_CreateThreadTable(4242);
  for (uint16_t uType : {(uint16_t)352, (uint16_t)445, (uint16_t)401, (uint16_t)449}) {
    SCOPED_TRACE(NameOf(uType));
    OzmObj_c *pObj = OzmObj_Create(nullptr, uType, {.isNotify = false});
    ASSERT_NE(pObj, nullptr);
    EXPECT_EQ(pObj->GetOzmObjType(), uType);
    EXPECT_EQ(IsKindOfName(uType, "OzmEC"), dynamic_cast<OzmEC_c *>(pObj) != nullptr);
    OzmObj_DeleteOzmObj(pObj, 0);
  }
  OzmObjList_DestroyThreadTable();
}

TEST_F(OzmObjModelTest, StandInRangeStopsAtOnceWhenIdsWouldShift)
{
  struct Case
  {
    const char *szName;
    void (*pSetUp)();
    int32_t nFirst, nLast;
    const char *szText;
    int32_t nCountAfter; // ids handed out after the refusal
  };
  const Case lCases[] = {
      {"an extra registration before", [] { Value("Intruder"); }, 28, 30,
       "type id 28 belongs to \"OzmProxyEventObj\" but the registry would hand out id 29: a registration "
       "before "
       "it is extra",
       29},
      {"a missing registration before", [] {}, 30, 32,
       "type id 30 belongs to \"OzmProfileObj\" but the registry would hand out id 28: a registration before "
       "it "
       "is missing",
       28},
      {"a missing registration inside the sequence", [] { OzmObjTypeStandIn_RegisterRange(28, 28); }, 30, 30,
       "type id 30 belongs to \"OzmProfileObj\" but the registry would hand out id 29", 29},
      {"another type at the id before",
       [] {
         OzmObjTypeStandIn_RegisterRange(28, 28);
         Value("NotTheSubscriptionChange");
       },
       30, 31,
       "type id 29 belongs to \"OzmECProxySubscriptionChange\" but is registered as "
       "\"NotTheSubscriptionChange\"",
       30},
      {"a range below the stand-ins", [] {}, 27, 28, "27 to 28 is not a range of the ids 28 to 457", 28},
      {"a range above the stand-ins", [] {}, 457, 458, "457 to 458 is not a range of the ids 28 to 457", 28},
      {"an empty range", [] {}, 40, 39, "40 to 39 is not a range", 28},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmObjTypeTable_DeInit();
    OzmObjTypeTable_Init();
    c.pSetUp();
    const std::string sText = FatalText([&] { OzmObjTypeStandIn_RegisterRange(c.nFirst, c.nLast); });
    EXPECT_NE(sText.find(c.szText), std::string::npos) << sText;
    EXPECT_EQ(OzmObjType_GetCount(), c.nCountAfter);
  }
}

// The start-up sequence with the registration steps that exist today: each takes its ids in place of
// the stand-ins, and the names and bases come out as the table gives them.
TEST_F(OzmObjModelTest, RealStepsTakeOverTheirIdsBetweenStandInRanges)
{
  OzmObjTypeStandIn_RegisterRange(28, 28);
  OzmECProxySubscriptionChange_RegisterType();
  OzmObjTypeStandIn_RegisterRange(30, 32);
  OzmObjFunctions_RegisterCallType();
  OzmObjTypeStandIn_RegisterRange(34, 34);
  OzmAtomicSubObj_RegisterTypes();
  OzmAtomicSubObj_RegisterR32Types();
  OzmAtomicSubObj_RegisterR64Types();
  OzmObjTypeStandIn_RegisterRange(127, 138);
  OzmEnum_RegisterTypes();
  OzmObjTypeStandIn_RegisterRange(142, 146);
  OzmSubObjInterface_RegisterTypes();
  OzmObjTypeStandIn_RegisterRange(148, 151);
  OzmECException_RegisterClasses();
  OzmObjTypeStandIn_RegisterRange(155, 169);
  OzmLabeledPolyline_RegisterTypes();
  OzmSplineCurve_RegisterTypes();
  OzmSplineSurface_RegisterTypes();
  OzmObjTypeStandIn_RegisterRange(173, 316);
  OzmECSubscribe_RegisterClasses();
  OzmObjTypeStandIn_RegisterRange(319, OZMSTANDIN_LAST_ID);

  ASSERT_EQ(OzmObjType_GetCount(), OZMSTANDIN_LAST_ID + 1);
  for (int32_t i = 0; i < OZMSTANDIN_COUNT; ++i) {
    const OzmObjTypeStandIn_s &r = OzmObjTypeStandIn_GetTable()[i];
    SCOPED_TRACE(r.nID);
    EXPECT_EQ(NameOf((uint16_t)r.nID), r.szName);
    EXPECT_EQ(BaseNameOf((uint16_t)r.nID), r.szBaseName);
  }
}
