// The registry record: the start-up's fixed registrations (compared with a committed dump), the
// life cycle of the record, and the capacities of its fixed tables.
//
// The golden dump tests/data/registry/ObjModelStartup.txt lists everything the start-up registers.
// After an intended change of the registrations, regenerate it with
//   KAVRA3_UPDATE_GOLDEN=1 build/tests/test_OzmLib_4_ObjectModel --gtest_filter='*Golden*'
// and review the difference before committing it. Offsets and sizes are not part of the dump.

#include "OzmObjModelTestSupport.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "common/OzmRegistryDump.h"
#include "common/OzmTestSupport.h"

using testing::HasSubstr;

TEST_F(OzmObjModelTest, StartupRegistryMatchesGoldenDump)
{
  OzmTest::ExpectRegistryMatchesGolden("registry/ObjModelStartup.txt");
}

// The ids that other libraries hard-code, spelled out beside the dump.
TEST_F(OzmObjModelTest, StartupGivesTheFixedIds)
{
  const char *const aszTypes[] = {"OZMOBJTYPE_NONE", "OzmSubObject", "OzmObj",
                                  "OzmObjType",      "OzmEventType", "void"};
  for (uint16_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(aszTypes[i]);
    EXPECT_EQ(OzmObjType_FindIDByName(aszTypes[i], 0), i);
  }
  EXPECT_EQ(OzmObjType_GetSubObjectRootTypeID(), 1);
  EXPECT_EQ(OzmObjType_GetRootTypeID(), 2);
  EXPECT_EQ(OzmObjType_GetObjType(3)->GetObjectSize(), 2u);
  EXPECT_EQ(OzmObjType_GetObjType(4)->GetObjectSize(), 2u);
  EXPECT_STREQ(OzmEventType_GetRecord(0)->sName.GetNonNullBuffer(), "OZMEVENTTYPE_NONE");
  // Each event is followed by its twin; "Alloc"'s context type is registered between the two.
  const uint16_t uAlloc = OzmEventType_FindIDByName("Alloc", 0);
  EXPECT_EQ(uAlloc, 1);
  EXPECT_EQ(OzmEventType_FindIDByName("RelayAlloc", 0), 2);
  EXPECT_EQ(OzmObjType_FindIDByName("OzmEC", 0), 6);
  EXPECT_EQ(OzmObjType_FindIDByName("OzmECAlloc", 0), 7);
  EXPECT_EQ(OzmObjType_FindIDByName("OzmECEndCreate", 0), 8);
  EXPECT_EQ(OzmEventType_FindIDByName("EndCreate", 0), 3);
  EXPECT_EQ(OzmEventType_FindIDByName("IsAtomic", 0), 53);
  EXPECT_EQ(OzmEventType_GetCount(), 55);
  EXPECT_STREQ(OzmObjModel_GetOzmSubObjCategory(3)->szInternalName, "Actions");
  EXPECT_EQ(OzmObjModel_GetOzmSubObjCategory(3)->nFlags, 3);
  EXPECT_EQ(OzmObjModel_GetOzmSubObjCategoryCount(), 16);
  // Context types do not report the stand-alone serialization that "OzmObj" offers.
  EXPECT_TRUE(OzmObjType_GetObjType(2)->ImplementsInterface("IStandAloneSerializableObject"));
  EXPECT_FALSE(OzmObjType_GetObjTypeByName("OzmEC")->ImplementsInterface("IStandAloneSerializableObject"));
  EXPECT_FALSE(OzmObjType_GetObjTypeByName("OzmECRun")->ImplementsInterface("IStandAloneSerializableObject"));
}

TEST_F(OzmObjModelTest, RecordLifeCycle)
{
  EXPECT_GT(OzmObjModel_Registry().nNextUniqueObjID, 1000000);
  EXPECT_THAT(FatalText([] { OzmObjTypeTable_Init(); }), HasSubstr("already initialised"));

  const uint16_t uMine = Type("Mine");
  const int32_t nGeneration = OzmObjModel_GetGeneration();
  OzmObjTypeTable_DeInit();
  EXPECT_EQ(OzmObjModel_GetRegistry(), nullptr);
  EXPECT_EQ(OzmObjType_FindIDByName("OzmObj", 1), 0) << "no registry: missing names allowed";
  EXPECT_EQ(OzmObjType_GetObjType(2), nullptr);
  EXPECT_FALSE(OzmObjType_IsKindOf(uMine, 2));
  EXPECT_THAT(FatalText([] { OzmObjType_Register("X", "OzmObj", 0, "", "", "", nullptr, nullptr); }),
              HasSubstr("OzmObjType OzmObj not found"))
      << "the registry is gone";

  // A fresh start hands out the same ids and forgets the names of the earlier run.
  OzmObjTypeTable_Init();
  EXPECT_GT(OzmObjModel_GetGeneration(), nGeneration)
      << "generations go on: a cache of the earlier registry never passes for current";
  EXPECT_EQ(OzmObjType_FindIDByName("OzmEC", 0), 6);
  EXPECT_EQ(OzmObjType_FindIDByName("Mine", 1), 0);
  EXPECT_EQ(Type("Other"), uMine);
}

TEST_F(OzmObjModelTest, OwnHandlerBitsAreMarkedOnce)
{
  EXPECT_TRUE(OzmObjTypeTable_MarkEventDefined(5, 3));
  EXPECT_FALSE(OzmObjTypeTable_MarkEventDefined(5, 3));
  EXPECT_TRUE(OzmObjTypeTable_IsEventDefined(5, 3));
  EXPECT_FALSE(OzmObjTypeTable_IsEventDefined(3, 5));
  EXPECT_TRUE(OzmObjTypeTable_MarkEventDefined(OZMOBJTYPE_CAPACITY - 1, OZMEVENTTYPE_CAPACITY - 1))
      << "last bit";
  EXPECT_FALSE(OzmObjTypeTable_IsEventDefined(OZMOBJTYPE_CAPACITY, 0)) << "outside the table";
}

// Every fixed table refuses to grow past its capacity with a clear message instead of writing past it.
TEST_F(OzmObjModelTest, FullTablesAreFatal)
{
  char aName[32];
  while (OzmObjType_GetCount() < OZMOBJTYPE_CAPACITY) {
    snprintf(aName, sizeof(aName), "T%d", OzmObjType_GetCount());
    Type(aName);
  }
  EXPECT_THAT(
      FatalText([] { Type("OneTooMany"); }),
      HasSubstr("OzmObjType_Register: the type table is full (3300 types), cannot register OneTooMany"));
  EXPECT_EQ(OzmObjType_GetCount(), OZMOBJTYPE_CAPACITY);
  EXPECT_EQ(OzmObjType_FindIDByName("OneTooMany", 1), 0);

  const uint16_t uEC = OzmObjType_FindIDByName("OzmEC", 0);
  while (OzmEventType_GetCount() < OZMEVENTTYPE_CAPACITY - 1) {
    snprintf(aName, sizeof(aName), "E%d", OzmEventType_GetCount());
    OzmEventType_Register(aName, uEC, 1);
  }
  // One id left: an event with a twin is refused before it takes it.
  EXPECT_THAT(FatalText([&] { OzmEventType_Register("Pair", uEC, 0); }),
              HasSubstr("the event table is full (520 event types), cannot register Pair"));
  EXPECT_EQ(OzmEventType_GetCount(), OZMEVENTTYPE_CAPACITY - 1);
  OzmEventType_Register("Last", uEC, 1);
  EXPECT_THAT(FatalText([&] { OzmEventType_Register("After", uEC, 1); }),
              HasSubstr("the event table is full"));
}

TEST_F(OzmObjModelTest, SubObjectIdsBoundTheMembersOfAType)
{
  const uint16_t uValue = Value("V");
  const uint16_t uType = Type("Wide");
  OzmObjType_AddSubObjArrayByTypeID(uType, uValue, 0, 4, OZMSUBOBJ_MAX_INDEX + 1, "nM", "M", "", 0, nullptr,
                                    nullptr, nullptr);
  const OzmObjType_c *pType = OzmObjType_GetObjType(uType);
  ASSERT_EQ(pType->GetSubObjCount(), OZMSUBOBJ_MAX_INDEX + 1);
  EXPECT_EQ(OzmObjType_GetSubObjBySubObjID(OzmSubObjID_Make(uType, OZMSUBOBJ_MAX_INDEX)),
            pType->GetSubObj(OZMSUBOBJ_MAX_INDEX));
  EXPECT_THAT(FatalText([&] { Member(uType, uValue, 0, "nOneTooMany"); }),
              HasSubstr("type Wide already has 32768 members, the most a sub-object id can address"));
}

// The callback table is process-wide, so it is filled in a child process.
TEST(OzmObjModelCallbacks, FullCallbackTableIsFatal)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // Distinct addresses that are never called.
        auto Fake = [](uintptr_t u) { return reinterpret_cast<OzmObjEventHandler_t>(u * 16 + 0x100000); };
        for (uintptr_t u = 0; u < 200; ++u)
          if (OzmObjModel_RegisterCallback(Fake(u), 1) != 8000 + u) _exit(2);
        const std::string sText = FatalText([&] { OzmObjModel_RegisterCallback(Fake(200), 1); });
        if (sText.find("the callback table is full (200 non-blocking handlers)") == std::string::npos)
          _exit(3);
        for (uintptr_t u = 1000; u < 1000 + 7999; ++u)
          OzmObjModel_RegisterCallback(Fake(u), 0);
        const std::string sBlocking = FatalText([&] { OzmObjModel_RegisterCallback(Fake(99999), 0); });
        _exit(sBlocking.find("(7999 blocking handlers)") == std::string::npos ? 4 : 0);
      },
      testing::ExitedWithCode(0), "");
}
