// The request and delivery events of a volume data store: defaults of contexts made through the object
// model, the published and hidden names, the voxel BLOB's element type that follows the delivery's format,
// and copies that keep their BLOB bound to their own format.
#include "0_BasicTypes/OzmQBX/OzmQBXEvents.h"

#include "0_BasicTypes/KavraModule.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class OzmQBXEventsTest : public ::testing::Test
{
protected:
  void SetUp() override { KavraModule_c::Start(0, "user", "group"); }
  void TearDown() override { KavraModule_c::Stop(); }

  template <typename E> E *Create()
  {
    OzmObj_c *p = OzmObj_Create(nullptr, E::GetStaticOzmObjType());
    m_pCreated = p;
    return dynamic_cast<E *>(p);
  }
  void DeleteCreated()
  {
    if (m_pCreated) OzmObj_DeleteOzmObj(m_pCreated, 1);
    m_pCreated = nullptr;
  }
  static uint32_t Flags(uint16_t uType, const char *szName)
  {
    const OzmSubObjType_c *p = OzmObjType_FindSubObj(uType, szName);
    return p ? p->GetFlags() : 0xFFFFFFFFu;
  }

  OzmObj_c *m_pCreated = nullptr;
};

TEST_F(OzmQBXEventsTest, RequestsMadeThroughTheObjectModelHoldTheirDefaults)
{
  auto *p = Create<OzmECRequestVolumeSubset_c>();
  ASSERT_NE(p, nullptr);
  for (int32_t d = 0; d < 6; ++d) {
    EXPECT_EQ(p->cNDBox.aiMin[d], 0);
    EXPECT_EQ(p->cNDBox.aiMax[d], 0);
  }
  EXPECT_EQ(p->iLOD, 0);
  EXPECT_EQ(p->eVoxelFormat, OZMVOXELFORMAT_U8);
  EXPECT_EQ(p->eDimensions, 0);
  EXPECT_TRUE(p->cChannelName.IsEmpty());
  EXPECT_EQ(p->uRequestVolumeSubsetID, ~0ull);
  EXPECT_EQ(p->uSequenceNumber, ~0ull);
  EXPECT_EQ(p->eOriginalEventType, OzmECRequestVolumeSubset_c::GetEventType());
  DeleteCreated();

  auto *pHistogram = Create<OzmECRequestVolumeSubsetHistogram_c>();
  ASSERT_NE(pHistogram, nullptr);
  EXPECT_EQ(pHistogram->oFilterQBX, -1) << "no filter";
  EXPECT_EQ(pHistogram->uRequestVolumeSubsetHistogramID, ~0ull);
  DeleteCreated();

  auto *pDelivery = Create<OzmECDeliverVolumeSubset_c>();
  ASSERT_NE(pDelivery, nullptr);
  EXPECT_EQ(pDelivery->d.eVoxelFormat, OZMVOXELFORMAT_U8);
  EXPECT_EQ(pDelivery->d.uRequestID, ~0ull);
  EXPECT_TRUE(pDelivery->d.cBLOB.IsEmpty());
  DeleteCreated();

  auto *pChunk = Create<OzmECDeliverSerializedVolumeDataChunk_c>();
  ASSERT_NE(pChunk, nullptr);
  EXPECT_EQ(pChunk->iChunkIndex, -1);
  EXPECT_EQ(pChunk->uRequestID, ~0ull);
  DeleteCreated();

  // Engine components build their requests with the values and a new sequence number.
  OzmNDBox oBox = {{1, 2, 3, 0, 0, 0}, {4, 5, 6, 1, 1, 1}};
  OzmECRequestVolumeSubset_c oRequest(oBox, 2, OZMVOXELFORMAT_R32, 20, "Gather", 7, true, -5.0f);
  EXPECT_EQ(oRequest.cNDBox.aiMax[2], 6);
  EXPECT_STREQ(oRequest.cChannelName.GetNonNullBuffer(), "Gather");
  EXPECT_EQ(oRequest.isUseReplaceNoValue, 1);
  EXPECT_EQ(oRequest.uSequenceNumber, ~0ull);
}

TEST_F(OzmQBXEventsTest, DeliveryPublishesItsNamesAndHidesTheBookkeeping)
{
  const uint16_t uType = OzmECDeliverVolumeSubset_c::GetStaticOzmObjType();
  for (const char *szName :
       {"BLOB", "NDBox", "LOD", "VoxelFormat", "RequestVolumeSubsetID", "UseNoValue", "EffectiveNoValue"}) {
    const uint32_t u = Flags(uType, szName);
    ASSERT_NE(u, 0xFFFFFFFFu) << szName;
    EXPECT_EQ(u & 0x8, 0u) << szName << " is published";
    EXPECT_NE(u & 0x1, 0u) << szName << " is read-only";
  }
  EXPECT_NE(Flags(uType, "NonEmptySubset") & 0x8, 0u);
  for (int32_t i = 0; i < 6; ++i) {
    const std::string sName = "SizeThisLOD" + std::to_string(i);
    EXPECT_EQ(Flags(uType, sName.c_str()), 0x88u) << sName;
  }
  EXPECT_EQ(Flags(OzmECRequestVolumeSubset_c::GetStaticOzmObjType(), "SequenceNumber"), 0x8u);
  EXPECT_EQ(Flags(OzmECCopyCacheFileProgress_c::GetStaticOzmObjType(), "Progress"), 0x80801u);
  EXPECT_NE(Flags(OzmECRequestVolumeSubsetHistogram_c::GetStaticOzmObjType(), "FilterQBX"), 0xFFFFFFFFu)
      << "the store's registration adds the filter reference";
}

TEST_F(OzmQBXEventsTest, VoxelBLOBReportsTheDeliveryFormat)
{
  struct Case_s
  {
    int32_t eFormat;
    int32_t eElement;
  };
  const Case_s aCases[] = {{OZMVOXELFORMAT_1BIT, 10}, {OZMVOXELFORMAT_U8, 0},  {OZMVOXELFORMAT_U16, 1},
                           {OZMVOXELFORMAT_U32, 2},   {OZMVOXELFORMAT_U64, 3}, {OZMVOXELFORMAT_R32, 8},
                           {OZMVOXELFORMAT_R64, 9}};
  OzmECDeliverVolumeSubset_c oDelivery;
  for (const Case_s &r : aCases) {
    oDelivery.d.eVoxelFormat = r.eFormat;
    int32_t eElement = -1, nComponents = -1;
    ASSERT_TRUE(oDelivery.d.cBLOB.GetFormat(eElement, nComponents));
    EXPECT_EQ(eElement, r.eElement) << "format " << r.eFormat;
    EXPECT_EQ(nComponents, 1);
  }
  oDelivery.d.eVoxelFormat = 99; // written by a client
  int32_t eElement, nComponents;
  EXPECT_FALSE(oDelivery.d.cBLOB.GetFormat(eElement, nComponents));

  // A copy reads its own format, not the original's.
  oDelivery.d.eVoxelFormat = OZMVOXELFORMAT_R32;
  OzmQBXSubsetDelivery_s oCopy(oDelivery.d);
  oDelivery.d.eVoxelFormat = OZMVOXELFORMAT_U8;
  ASSERT_TRUE(oCopy.cBLOB.GetFormat(eElement, nComponents));
  EXPECT_EQ(eElement, 8);

  OzmECDeliverVolumeSubsetHistogram_c oHistogram;
  ASSERT_TRUE(oHistogram.cBLOB.GetFormat(eElement, nComponents));
  EXPECT_EQ(eElement, 7) << "signed 64-bit counts";
}

} // namespace
