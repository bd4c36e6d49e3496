// The volume data layout: the registry and its users, the read access plug-ins get, metadata, pending
// counts and unique hashes.
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"

#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmMersenneTwister.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "0_BasicTypes/OzmQBXMetadata.h"
#include "0_BasicTypes/OzmRootObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjType.h"
#include "5_ProxyInterface/OzmFatalException.h"
#include "common/OzmVTableSlot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

typedef OzmDimensionGroup_e G;

class LogUser_c : public OzmVolumeDataLayoutUser_c
{
public:
  void OnLayoutRegistered(OzmVolumeDataLayout_c *) override { vLog.push_back("registered"); }
  void OnLayoutRemoved(OzmVolumeDataLayout_c *) override { vLog.push_back("removed"); }
  void OnLayoutDestroyed(OzmVolumeDataLayout_c *) override { vLog.push_back("destroyed"); }
  void OnDataInvalidated(OzmVolumeDataLayout_c *, uint64_t uHash) override
  {
    vLog.push_back("invalidated " + std::to_string(uHash));
  }
  std::vector<std::string> vLog;
};

class OzmVolumeDataLayoutTest : public ::testing::Test
{
protected:
  void SetUp() override { KavraModule_c::Start(0, "user", "group"); }
  void TearDown() override { KavraModule_c::Stop(); }

  static OzmVolumeDataLayout_c *Layout(int64_t nStoreID, std::initializer_list<const char *> lChannels)
  {
    OzmVolumeDataChannelDescriptorList_t lcChannels;
    for (const char *szName : lChannels) {
      OzmVolumeDataChannelDescriptor_c *p = lcChannels.AddNew();
      p->eFormat = OZMVOXELFORMAT_R32;
      p->cName = szName;
      p->cUnit = "ms";
      p->cValueRange = {-2, 3};
    }
    OzmVolumeDataLayout_c::Setup_s o;
    o.gStoreID = OzmFullObjID_g(-1, nStoreID);
    o.nDimensionCount = 3;
    o.anDimensionSize[0] = 300;
    o.anDimensionSize[1] = 250;
    o.anDimensionSize[2] = 1000;
    o.anDimensionSize[3] = 9; // beyond the count: 1
    o.nNegativeMargin = o.nPositiveMargin = 4;
    o.pChannels = &lcChannels;
    return OzmVolumeDataLayout_c::Create(o);
  }
};

TEST_F(OzmVolumeDataLayoutTest, CreateMakesAnUnregisteredChildOfTheRootObject)
{
  OzmVolumeDataLayout_c *p = Layout(81001, {"Amplitude"});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetParentObj(), OzmRootObj_c::GetInstance());
  EXPECT_EQ(p->GetKey().nObjID, 81001);
  EXPECT_EQ(p->GetKey().nThreadID, OzmObj_GetCurrentThreadID()) << "the store id resolved to this thread";
  EXPECT_FALSE(p->IsRegistered());
  EXPECT_EQ(OzmVolumeDataLayout_c::FindRegistered(OzmFullObjID_g(-1, 81001)), nullptr);
  EXPECT_EQ(p->GetDimensionNumSamples(3), 1);
  EXPECT_EQ(p->GetCacheKeepTime(), 3000);
  EXPECT_EQ(OzmObjType_GetObjTypeByName("OzmRootObject")->FindSubObjByName("VolumeDataLayouts")->GetFlags(),
            0x108u);
  OzmObj_DeleteOzmObj(p, 1);
}

// A user registered for a store id before any layout hears of the layout's registration; withdrawal tells
// the users and the cache, and deletes the layout.
TEST_F(OzmVolumeDataLayoutTest, UsersHearOfRegistrationAndWithdrawal)
{
  LogUser_c oUser, oOther;
  OzmVolumeDataLayout_c::AddUser(81002, &oUser);
  OzmVolumeDataLayout_c::AddUser(81003, &oOther);
  OzmVolumeDataLayout_c::AddUser(-1, &oUser);
  EXPECT_EQ(OzmVolumeDataLayout_c::GetUserCount(OzmFullObjID_g(-1, 81002)), 1);
  EXPECT_EQ(OzmVolumeDataLayout_c::GetUserCount(OzmFullObjID_g(-1, -1)), 0) << "id -1 takes no users";

  OzmVolumeDataLayout_c *p = Layout(81002, {"Amplitude"});
  OzmVolumeDataLayout_c::Register(p);
  EXPECT_TRUE(p->IsRegistered());
  EXPECT_EQ(OzmVolumeDataLayout_c::FindRegistered(OzmFullObjID_g(-1, 81002)), p);
  EXPECT_EQ(OzmVolumeDataLayout_c::FindRegistered(OzmFullObjID_g()), nullptr);
  p->NotifyUsersDataInvalidated(42);
  const int32_t nRemoved = OzmVolumeDataCacheImpl_c::GetInstance()->GetCounts().nRemoveLayout;
  const int64_t nLayoutID = p->GetOzmObjID();
  OzmVolumeDataLayout_c::Unregister(p);
  EXPECT_EQ(OzmVolumeDataCacheImpl_c::GetInstance()->GetCounts().nRemoveLayout, nRemoved + 1);
  EXPECT_EQ(OzmObj_GetOzmObjByID(nLayoutID), nullptr) << "a withdrawn layout is deleted";
  EXPECT_EQ(OzmVolumeDataLayout_c::FindRegistered(OzmFullObjID_g(-1, 81002)), nullptr);
  EXPECT_EQ(oUser.vLog, (std::vector<std::string>{"registered", "invalidated 42", "removed"}));
  EXPECT_TRUE(oOther.vLog.empty());

  OzmVolumeDataLayout_c *pSecond = Layout(81002, {"Amplitude"});
  OzmVolumeDataLayout_c::Register(pSecond);
  OzmVolumeDataLayout_c::RemoveUser(81002, &oUser);
  OzmVolumeDataLayout_c::AddUser(81002, &oOther);
  OzmVolumeDataLayout_c::Destroy(pSecond);
  EXPECT_EQ(oOther.vLog, (std::vector<std::string>{"destroyed"}));
  EXPECT_EQ(oUser.vLog.back(), "registered") << "removed before the destruction";

  OzmVolumeDataLayout_c *pNever = Layout(81004, {"Amplitude"});
  try {
    OzmVolumeDataLayout_c::Unregister(pNever);
    ADD_FAILURE() << "no fatal error";
  } catch (const Ozm::KavraLib::FatalException &e) {
    EXPECT_NE(std::string(e.GetText()).find("Trying to remove a layout which isn't registered"),
              std::string::npos);
  }
  EXPECT_THROW(OzmVolumeDataLayout_c::Destroy(pNever), Ozm::KavraLib::FatalException);
  OzmVolumeDataLayout_c::RemoveUser(81002, &oOther);
  OzmVolumeDataLayout_c::RemoveUser(81003, &oOther);
  OzmObj_DeleteOzmObj(pNever, 1);
}

// Cache threads look layouts up and add users while the engine thread registers: every record and every
// user survives (the registry had no lock of its own, and concurrent inserts lost records).
TEST_F(OzmVolumeDataLayoutTest, RegistryIsSafeForConcurrentThreads)
{
  constexpr int32_t c_nThreads = 6, c_nIDs = 3000;
  LogUser_c oUser;
  std::atomic<bool> isGo{false};
  std::atomic<int32_t> nFound{0};
  const int64_t nMainThread = OzmObj_GetCurrentThreadID();
  std::vector<std::thread> vThreads;
  for (int32_t t = 0; t < c_nThreads; ++t)
    vThreads.emplace_back([&, t] {
      while (!isGo.load())
        std::this_thread::yield();
      for (int32_t i = 0; i < c_nIDs; ++i) {
        const int64_t nID = 900000 + t * c_nIDs + i;
        OzmVolumeDataLayout_c::AddUser(nID, &oUser);
        OzmVolumeDataLayout_c::AddUser(nID, &oUser);
        OzmVolumeDataLayout_c::RemoveUser(nID, &oUser);
        if (OzmVolumeDataLayout_c::FindRegistered(OzmFullObjID_g(nMainThread, 82000 + i % 16))) ++nFound;
      }
    });
  std::vector<OzmVolumeDataLayout_c *> vLayouts;
  isGo = true;
  for (int32_t i = 0; i < 16; ++i) {
    vLayouts.push_back(Layout(82000 + i, {"A"}));
    OzmVolumeDataLayout_c::Register(vLayouts.back());
  }
  for (std::thread &r : vThreads)
    r.join();
  // Threads without an object space resolve to thread id 0.
  for (int32_t t = 0; t < c_nThreads; ++t)
    for (int32_t i = 0; i < c_nIDs; ++i)
      ASSERT_EQ(OzmVolumeDataLayout_c::GetUserCount(OzmFullObjID_g(0, 900000 + t * c_nIDs + i)), 1);
  for (OzmVolumeDataLayout_c *p : vLayouts)
    OzmVolumeDataLayout_c::Unregister(p);
  EXPECT_TRUE(oUser.vLog.empty());
}

TEST_F(OzmVolumeDataLayoutTest, ReadAccessOfChannelsAxesAndMetadata)
{
  OzmVolumeDataLayout_c *p = Layout(81010, {"Amplitude", "Phase"});
  p->SetDimensionName(0, "Inline");
  p->SetDimensionUnit(2, "ms");
  p->SetDimensionCoordinateRange(2, {0, 4000});
  EXPECT_EQ(p->GetChannelCount(), 2);
  EXPECT_EQ(p->GetChannelIndex("Phase"), 1);
  EXPECT_EQ(p->GetChannelIndex("phase"), 0) << "case-sensitive, and an unknown name reads as 0";
  EXPECT_EQ(p->GetChannelIndex(""), 0);
  EXPECT_TRUE(p->IsChannelAvailable(""));
  EXPECT_TRUE(p->IsChannelAvailable("Phase"));
  EXPECT_FALSE(p->IsChannelAvailable("Missing"));

  OzmVolumeDataChannelDescriptor_c oUpdate = p->GetChannel(1);
  oUpdate.isUseNoValue = 1;
  oUpdate.rNoValue = -999;
  oUpdate.eFormat = OZMVOXELFORMAT_U32;
  p->UpdateChannelDescriptor(1, oUpdate);
  p->SetValueRangeOverride(0, {-10, 10});
  const OzmVolumeDataLayoutChannelDescriptor_s oPhase = p->GetChannelDescriptor(1);
  EXPECT_EQ(oPhase.eFormat, OZMVOXELFORMAT_U32);
  EXPECT_EQ(oPhase.uFlags, 1 | 2) << "discrete, so not lossy";
  EXPECT_EQ(oPhase.isUseNoValue, 1);
  EXPECT_EQ(oPhase.rNoValue, -999);
  EXPECT_STREQ(oPhase.szName, "Phase");
  EXPECT_EQ(p->GetChannelDescriptor(0).rNoValue, 0) << "no value only when it is used";
  EXPECT_EQ(p->GetChannelValueRangeAddress(0)->rMax, 10) << "the override";
  EXPECT_EQ(p->GetChannelValueRangeMax(0), 3) << "the descriptor's own range";

  const OzmVolumeDataLayoutAxisDescriptor_s oTime = p->GetAxisDescriptor(2);
  EXPECT_EQ(oTime.nSampleCount, 1000);
  EXPECT_STREQ(oTime.szUnit, "ms");
  EXPECT_EQ(oTime.rCoordinateMax, 4000);
  EXPECT_STREQ(p->GetDimensionName(0), "Inline");
  EXPECT_STREQ(p->GetDimensionName(1), "");

  // The layout's metadata is a copy of the store's list.
  OzmObj_c *pHolder = OzmObj_Create(nullptr, OzmObjType_FindIDByName("OzmNamedObject", 0));
  OzmStrongObjRefList_c lcStore;
  lcStore.SetOwner(pHolder);
  const double adOrigin[2] = {1000.5, 2000.25};
  OzmQBXMetadata_c::SetMetadataVector(&lcStore, eOzmQBXMetadataType_DoubleVector2, "SurveyCoordinateSystem",
                                      "Origin", adOrigin);
  OzmQBXMetadata_c::SetMetadataString(&lcStore, "Survey", "Name", "North");
  EXPECT_TRUE(p->SetMetadata(&lcStore));
  EXPECT_TRUE(p->IsMetadataAvailable(eOzmQBXMetadataType_DoubleVector2, "SurveyCoordinateSystem", "Origin"));
  EXPECT_FALSE(p->IsMetadataAvailable(eOzmQBXMetadataType_Double, "SurveyCoordinateSystem", "Origin"));
  double adRead[2] = {};
  p->GetMetadataVector(eOzmQBXMetadataType_DoubleVector2, "SurveyCoordinateSystem", "Origin", adRead);
  EXPECT_EQ(adRead[1], 2000.25);
  EXPECT_STREQ(p->GetMetadataString("Survey", "Name"), "North");
  EXPECT_STREQ(p->GetMetadataString("Survey", "Missing"), "");
  EXPECT_EQ(p->GetMetadataBLOB("Survey", "Name"), nullptr);
  EXPECT_EQ(p->GetMetadataInt("Survey", "Name"), 0);
  lcStore.ReleaseAll();
  OzmObj_DeleteOzmObj(pHolder, 1);
  OzmObj_DeleteOzmObj(p, 1);
}

// Plug-ins call the layout and chunk interfaces by position: every operation keeps its slot (the metadata
// reads first, then the destructor, which takes two entries), and the answers are the layout's own; indices
// from outside the layout read as nothing.
TEST_F(OzmVolumeDataLayoutTest, TheInterfacesKeepTheirSlotsAndAnswerForTheLayout)
{
  using namespace Ozm::KavraLib;
  using OzmTest::SlotOf;
  const int anMetadata[] = {
      SlotOf(&VolumeDataLayout::IsMetadataIntAvailable),
      SlotOf(&VolumeDataLayout::IsMetadataIntVector2Available),
      SlotOf(&VolumeDataLayout::IsMetadataIntVector3Available),
      SlotOf(&VolumeDataLayout::IsMetadataIntVector4Available),
      SlotOf(&VolumeDataLayout::IsMetadataFloatAvailable),
      SlotOf(&VolumeDataLayout::IsMetadataFloatVector2Available),
      SlotOf(&VolumeDataLayout::IsMetadataFloatVector3Available),
      SlotOf(&VolumeDataLayout::IsMetadataFloatVector4Available),
      SlotOf(&VolumeDataLayout::IsMetadataDoubleAvailable),
      SlotOf(&VolumeDataLayout::IsMetadataDoubleVector2Available),
      SlotOf(&VolumeDataLayout::IsMetadataDoubleVector3Available),
      SlotOf(&VolumeDataLayout::IsMetadataDoubleVector4Available),
      SlotOf(&VolumeDataLayout::IsMetadataStringAvailable),
      SlotOf(&VolumeDataLayout::IsMetadataBLOBAvailable),
      SlotOf(&VolumeDataLayout::GetMetadataInt),
      SlotOf(&VolumeDataLayout::GetMetadataIntVector2),
      SlotOf(&VolumeDataLayout::GetMetadataIntVector3),
      SlotOf(&VolumeDataLayout::GetMetadataIntVector4),
      SlotOf(&VolumeDataLayout::GetMetadataFloat),
      SlotOf(&VolumeDataLayout::GetMetadataFloatVector2),
      SlotOf(&VolumeDataLayout::GetMetadataFloatVector3),
      SlotOf(&VolumeDataLayout::GetMetadataFloatVector4),
      SlotOf(&VolumeDataLayout::GetMetadataDouble),
      SlotOf(&VolumeDataLayout::GetMetadataDoubleVector2),
      SlotOf(&VolumeDataLayout::GetMetadataDoubleVector3),
      SlotOf(&VolumeDataLayout::GetMetadataDoubleVector4),
      SlotOf(&VolumeDataLayout::GetMetadataString),
      SlotOf(&VolumeDataLayout::GetMetadataBLOB),
  };
  for (int i = 0; i < 28; ++i)
    EXPECT_EQ(anMetadata[i], i) << "metadata operation " << i;
  // Operations 29 to 52 follow the destructor's two entries (28 and 29).
  const int anLayout[] = {
      SlotOf(&VolumeDataLayout::GetDimensionality),
      SlotOf(&VolumeDataLayout::GetChannelCount),
      SlotOf(&VolumeDataLayout::IsChannelAvailable),
      SlotOf(&VolumeDataLayout::GetChannelIndex),
      SlotOf(&VolumeDataLayout::GetChannelDescriptor),
      SlotOf(&VolumeDataLayout::GetAxisDescriptor),
      SlotOf(&VolumeDataLayout::GetChannelFormat),
      SlotOf(&VolumeDataLayout::GetChannelComponentCount),
      SlotOf(&VolumeDataLayout::GetChannelName),
      SlotOf(&VolumeDataLayout::GetChannelUnit),
      SlotOf(&VolumeDataLayout::GetChannelValueRangeMin),
      SlotOf(&VolumeDataLayout::GetChannelValueRangeMax),
      SlotOf(&VolumeDataLayout::IsChannelDiscrete),
      SlotOf(&VolumeDataLayout::IsChannelRenderable),
      SlotOf(&VolumeDataLayout::IsChannelAllowingLossyCompression),
      SlotOf(&VolumeDataLayout::GetChannelMapping),
      SlotOf(&VolumeDataLayout::GetDimensionNumSamples),
      SlotOf(&VolumeDataLayout::GetDimensionName),
      SlotOf(&VolumeDataLayout::GetDimensionUnit),
      SlotOf(&VolumeDataLayout::GetDimensionMin),
      SlotOf(&VolumeDataLayout::GetDimensionMax),
      SlotOf(&VolumeDataLayout::GetIJKGridDefinition),
      SlotOf(&VolumeDataLayout::IsChannelUseNoValue),
      SlotOf(&VolumeDataLayout::GetChannelNoValue),
  };
  for (int i = 0; i < 24; ++i)
    EXPECT_EQ(anLayout[i], 30 + i) << "operation " << 29 + i;
  // The chunk: destructor (0, 1), then its seven operations, then the engine's two.
  const int anChunk[] = {
      SlotOf(&OzmVolumeDataChunk_c::GetLayout),
      SlotOf(&OzmVolumeDataChunk_c::GetChannel),
      SlotOf(&OzmVolumeDataChunk_c::GetDimensionality),
      SlotOf(&OzmVolumeDataChunk_c::GetDimension),
      SlotOf(&OzmVolumeDataChunk_c::GetMinMax),
      SlotOf(&OzmVolumeDataChunk_c::GetMinMaxExcludingMargin),
      SlotOf(&OzmVolumeDataChunk_c::GetLOD),
      SlotOf(&OzmVolumeDataChunk_c::GetLayoutObject),
      SlotOf(&OzmVolumeDataChunk_c::GetLayer),
  };
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(anChunk[i], 2 + i) << "chunk operation " << 1 + i;

  OzmVolumeDataLayout_c *p = Layout(81020, {"Amplitude", "Phase"});
  p->SetDimensionName(1, "Crossline");
  ASSERT_TRUE(p->BuildLODLayers(G::Dimensions_012, 120, 1));
  const OzmVolumeDataChunk_c oChunk(p->FindLayer(G::Dimensions_012, 1), 3);
  const VolumeDataChunk &rChunk = oChunk;
  VolumeDataLayout *pAccess = rChunk.GetLayout();
  ASSERT_EQ(pAccess, p->GetAccess());
  EXPECT_EQ(oChunk.GetLayoutObject(), p);
  EXPECT_EQ(rChunk.GetChannel(), 1);
  EXPECT_EQ(pAccess->GetDimensionality(), 3);
  EXPECT_EQ(pAccess->GetChannelIndex("Phase"), 1);
  EXPECT_STREQ(pAccess->GetChannelName(1), "Phase");
  EXPECT_EQ(pAccess->GetChannelFormat(0), OZMVOXELFORMAT_R32);
  EXPECT_EQ(pAccess->GetChannelValueRangeMin(1), -2);
  EXPECT_EQ(pAccess->GetChannelDescriptor(1).nComponents, 1);
  EXPECT_STREQ(pAccess->GetDimensionName(1), "Crossline");
  EXPECT_EQ(pAccess->GetAxisDescriptor(2).nSampleCount, 1000);
  EXPECT_EQ(pAccess->GetDimensionNumSamples(3), 1);
  EXPECT_EQ(pAccess->GetIJKGridDefinition().cKUnitStep[2], 1);
  EXPECT_FALSE(pAccess->IsMetadataIntAvailable("Survey", "Missing"));
  EXPECT_EQ(pAccess->GetMetadataDoubleVector3("Survey", "Missing").a[2], 0);
  for (int32_t n : {-1, 2, INT32_MAX}) {
    EXPECT_STREQ(pAccess->GetChannelName(n), "") << n;
    EXPECT_EQ(pAccess->GetChannelMapping(n), 0) << n;
    EXPECT_STREQ(pAccess->GetChannelDescriptor(n).szUnit, "") << n;
  }
  EXPECT_STREQ(pAccess->GetDimensionName(6), "");
  EXPECT_EQ(pAccess->GetAxisDescriptor(-1).nSampleCount, 0);
  EXPECT_EQ(OzmVolumeDataChunk_c().GetLayout(), nullptr);
  OzmObj_DeleteOzmObj(p, 1);
}

TEST_F(OzmVolumeDataLayoutTest, PendingCountsAndOwnedObjects)
{
  OzmVolumeDataLayout_c *p = Layout(81020, {"A"});
  EXPECT_EQ(p->AddPendingWriteCount(3), 3);
  EXPECT_EQ(p->AddPendingWriteCount(-2), 1);
  EXPECT_EQ(p->AddPendingPrefetchCount(7, 5), 5);
  EXPECT_EQ(p->AddPendingSubsetCount(0), 0);
  EXPECT_EQ(p->AddPendingWriteCount(-1), 0);
  p->WaitForPendingWrites(0); // returns at once

  // Owned post-processors and factories go with their replacement and with the withdrawal.
  static int s_nDeleted = 0;
  struct Counted_c : public OzmVolumeDataPostProcessor_c
  {
    ~Counted_c() override { ++s_nDeleted; }
  };
  p->SetHistogramPostProcessor(std::make_unique<Counted_c>());
  p->SetHistogramPostProcessor(std::make_unique<Counted_c>());
  EXPECT_EQ(s_nDeleted, 1);
  OzmVolumeDataLayout_c::Register(p);
  EXPECT_TRUE(p->BuildLODLayers(G::Dimensions_012, 120, 2))
      << "changes of a registered layout take the cache lock";
  OzmVolumeDataLayout_c::Unregister(p);
  EXPECT_EQ(s_nDeleted, 2);
}

TEST(OzmVolumeDataLayoutHash, UniqueHashesAndTheMersenneTwister)
{
  std::set<uint64_t> s;
  for (int32_t i = 0; i < 1000; ++i)
    s.insert(OzmVolumeDataLayout_GetUniqueHash());
  EXPECT_EQ(s.size(), 1000u);

  // The 1998 reference generator with its multiplicative seeding (values from an independent model).
  OzmMersenneTwister_c oTwister(4357);
  std::vector<uint32_t> v;
  for (int32_t i = 0; i < 1000; ++i)
    v.push_back(oTwister.NextUInt32());
  EXPECT_EQ(v[0], 3510405877u);
  EXPECT_EQ(v[1], 4290933890u);
  EXPECT_EQ(v[2], 2191955339u);
  EXPECT_EQ(v[623], 730882493u);
  EXPECT_EQ(v[624], 2222118351u) << "the second block";
  EXPECT_EQ(v[999], 1309179303u);
  OzmMersenneTwister_c oCopy(4357), oOther(4357);
  for (int32_t i = 0; i < 100; ++i) {
    const double d = oCopy.NextDouble();
    EXPECT_GT(d, 0.0);
    EXPECT_LT(d, 1.0);
    const float r = oOther.NextFloat();
    EXPECT_GT(r, 0.0f);
    EXPECT_LE(r, 1.0f);
  }
  std::set<uint32_t> sSeeds;
  for (int32_t i = 0; i < 4; ++i)
    sSeeds.insert(OzmMersenneTwister_c().GetSeed());
  EXPECT_GT(sSeeds.size(), 1u) << "seeds from random ids differ";
}

} // namespace
