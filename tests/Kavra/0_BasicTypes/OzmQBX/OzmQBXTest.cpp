// The volume data store object: its registered type (member order, kinds, flags, categories), the values a
// new object starts with, the slots of its virtual operations, and its life with a layout.
#include "0_BasicTypes/OzmQBX/OzmQBX.h"

#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmRootObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "common/OzmVTableSlot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class OzmQBXTest : public ::testing::Test
{
protected:
  void SetUp() override { KavraModule_c::Start(0, "user", "group"); }
  void TearDown() override { KavraModule_c::Stop(); }

  static OzmQBX_c *NewQBX() { return dynamic_cast<OzmQBX_c *>(OzmObj_Create(nullptr, OzmQBX_GetTypeID())); }
  static std::string Display(const OzmQBX_c *p)
  {
    OzmString_c c;
    p->GetTypeDisplayName(&c);
    return c.GetNonNullBuffer();
  }
  static OzmVolumeDataLayout_c *LayoutOf(OzmQBX_c *p)
  {
    OzmVolumeDataChannelDescriptorList_t lcChannels;
    lcChannels.AddNew()->eFormat = OZMVOXELFORMAT_U8;
    OzmVolumeDataLayout_c::Setup_s o;
    o.gStoreID = OzmFullObjID_g(-1, p->GetOzmObjID());
    o.anDimensionSize[0] = o.anDimensionSize[1] = o.anDimensionSize[2] = 200;
    o.nNegativeMargin = o.nPositiveMargin = 4;
    o.pChannels = &lcChannels;
    o.uContentsHash = 0x1234;
    return OzmVolumeDataLayout_c::Create(o);
  }
};

// One table of the registered members in their order, with the value each has after creation.
TEST_F(OzmQBXTest, RegistrationOrderAndValuesAfterCreation)
{
  const OzmObjType_c *pType = OzmObjType_GetObjTypeByName("OzmQBX");
  ASSERT_NE(pType, nullptr);
  EXPECT_STREQ(OzmObjType_GetObjType(pType->GetBaseTypeID())->GetName(), "OzmDataFlowObject");
  EXPECT_TRUE(pType->IsAbstract());
  EXPECT_STREQ(pType->GetDisplayName(), "Ozm volume data source");
  EXPECT_EQ(OzmObjType_FindIDByName("OzmInputChannelDescriptor", 1) + 2, pType->GetTypeID())
      << "the step starts with the input channel descriptor types";

  OzmQBX_c *pQBX = NewQBX();
  ASSERT_NE(pQBX, nullptr);
  const char *pBase = reinterpret_cast<const char *>(static_cast<OzmObj_c *>(pQBX));
  EXPECT_EQ((const void *)static_cast<Ozm::KavraLib::IOzmObj *>(pQBX), (const void *)pQBX)
      << "the object interface stays at offset 0";

  enum Kind_e
  {
    eInt,
    eU64,
    eFloat,
    eDouble,
    eText,
    eNone,
  };
  struct Row_s
  {
    const char *szName; // published
    const char *szValueType;
    uint32_t uFlags;
    const char *szCategory;
    Kind_e eKind;
    double dAfterCreation;
    const char *szText;
  };
  const char *szConnection =
      OzmObjType_FindIDByName("OzmQBXConnection", 1) ? "OzmQBXConnection" : "OzmObjRef";
  const Row_s aRows[] = {
      {"Sealed", "BOOL", 0, "Behavior", eInt, 0, nullptr},
      {"SaveCacheData", "ActionBOOL", 0x200, "Actions", eInt, 0, nullptr},
      {"DeleteCacheData", "ActionBOOL", 0x200, "Actions", eInt, 0, nullptr},
      {"InputQBXCount", "N32", 0x1, "DataInput", eInt, 0, nullptr},
      {"InputQBXConnection0", szConnection, 0x80, "DataInput", eNone, 0, nullptr},
      {"InputQBXConnection7", szConnection, 0x80, "DataInput", eNone, 0, nullptr},
      {"InputQBXDefaultChannel0", "OzmString", 0x80, "DataInput", eText, 0, ""},
      {"InputQBXDefaultChannel7", "OzmString", 0x80, "DataInput", eText, 0, ""},
      {"InputQBXContentsHash0", "U64", 0x81, "DataInput", eU64, 0, nullptr},
      {"InputQBXContentsHash7", "U64", 0x81, "DataInput", eU64, 0, nullptr},
      {"InputDataHash", "U64", 0x8, "Behavior", eU64, 0, nullptr},
      {"InputChannelDescriptor0", "OzmInputChannelDescriptorGrowingList", 0x1, "DataInput", eNone, 0,
       nullptr},
      {"InputChannelDescriptor7", "OzmInputChannelDescriptorGrowingList", 0x1, "DataInput", eNone, 0,
       nullptr},
      {"CacheFileName", "OzmFileNameQBX", 0, "Behavior", eText, 0, ""},
      {"CopyFileWhenCacheFileNameChanges", "BOOL", 0x20E02, "Behavior", eInt, 0, nullptr},
      {"PrefetchMode", "OzmQBXPrefetchMode", 0x200, "Behavior", eInt, 0, nullptr},
      {"UseHighMemoryPrefetching", "BOOL", 0, "Behavior", eInt, 0, nullptr},
      {"StatisticsMode", "OzmQBXStatisticsMode", 0, "Behavior", eInt, 0, nullptr},
      {"MultiThreadingMode", "OzmQBXMultithreadingMode", 0x200, "Behavior", eInt, 0, nullptr},
      {"CachePolicy", "OzmQBXCachePolicy", 0x200, "Behavior", eInt, 0, nullptr},
      {"PrefetchStatus", "OzmString", 0x201, "Behavior", eText, 0, ""},
      {"LayerStatusPrefetchStatus", "OzmString", 0x201, "Behavior", eText, 0, ""},
      {"LayerStatusPrefetchComplete", "R32", 0x201, "Behavior", eFloat, 0, nullptr},
      {"CachedOnDiskFactor", "R32Slider0_1", 0x201, "CubeStatistics", eFloat, 0, nullptr},
      {"LastFileError", "OzmString", 0, "Behavior", eText, 0, ""},
      {"QBXMetadataList", "OzmStrongObjRefGrowingList", 0x128, "Bookkeeping", eNone, 0, nullptr},
      {"CopyLayoutFrom", "OzmFullObjID", 0x4, "Behavior", eNone, 0, nullptr},
      {"CopyLayoutTo", "OzmFullObjID", 0x4, "Behavior", eNone, 0, nullptr},
      {"VoxelFormat", "OzmVCVoxelFormat", 0x1, "DataFormat", eInt, OZMVOXELFORMAT_U8, nullptr},
      {"FullVCSize", "OzmVCSize", 0, "CubeLayout", eInt, OZMVCSIZE_128, nullptr},
      {"LODLevels", "OzmLODLevels", 0, "CubeLODS", eInt, 2, nullptr},
      {"Dimension0Name", "OzmString", 0x84080, "CubeDimensions", eText, 0, "X"},
      {"Dimension5Size", "N32Slider1_4096", 0x84080, "CubeDimensions", eInt, 100, nullptr},
      {"AxisMapping_012Available", "BOOL", 0x8, "DimensionGroups", eInt, 0, nullptr},
      {"TotalVoxelCount", "N64AsVoxelCount", 0x1, "CubeStatistics", eNone, 0, nullptr},
      {"OverrideLODGeneration", "BOOL", 0, "Behavior", eInt, 0, nullptr},
      {"CompressionMethod", "OzmCompressionMethod", 0, "Behavior", eInt, eOzmCompressionMethodWavelet,
       nullptr},
      {"CompressionTolerance", "R32Slider1_25", 0, "Behavior", eFloat, 25, nullptr},
      {"PreviewBytesCompressed", "N32", 0x201, "Behavior", eInt, 0, nullptr},
      {"PreviewBytesUncompressed", "N32", 0x201, "Behavior", eInt, 0, nullptr},
      {"CompressionPreviewRatio", "R32", 0x201, "Behavior", eFloat, 0, nullptr},
      {"PSNR", "R64", 0x201, "Behavior", eDouble, 0, nullptr},
      {"AverageErrorPercentage", "R64", 0x201, "Behavior", eDouble, 0, nullptr},
      {"MaxErrorPercentage", "R64", 0x201, "Behavior", eDouble, 0, nullptr},
      {"StandardDeviationPercentage", "R64", 0x201, "Behavior", eDouble, 0, nullptr},
      {"ClearPreviewCompressionStats", "ActionBOOL", 0x200, "Behavior", eInt, 0, nullptr},
      {"CompressionPreviewMode", "OzmCompressionPreviewMode", 0, "Behavior", eInt, 0, nullptr},
      {"ActualValueRange", "R32Range", 0x80001, "Behavior", eNone, 0, nullptr},
      {"HistogramBucketCount", "N32Slider1_500", 0, "Behavior", eInt, 256, nullptr},
      {"HistogramBLOB", "OzmBLOB", 0x1, "Behavior", eNone, 0, nullptr},
      {"RequestAllNonEmptyVolumeSubsets", "ActionBOOL", 0x100002, "VolumeChunkInfo", eInt, 0, nullptr},
      {"RequestAllNonEmptyVolumeSubsetsProgress", "R32", 0x1, "VolumeChunkInfo", eFloat, 0, nullptr},
      {"RequestAllNonEmptyVolumeSubsetsLODLevelMax", "OzmLODLevels", 0, "VolumeChunkInfo", eInt, 12, nullptr},
      {"CacheDimensions_012", "BOOL", 0, "CachedDimensiongroups", eInt, 0, nullptr},
      {"CacheDimensions_345", "BOOL", 0, "CachedDimensiongroups", eInt, 0, nullptr},
      {"CacheDimensions_01", "BOOL", 0, "CachedDimensiongroups", eInt, 0, nullptr},
      {"CacheDimensions_45", "BOOL", 0, "CachedDimensiongroups", eInt, 0, nullptr},
      {"ProduceStatusDimensions_012", "OzmQBXProduceStatus", 0x1, "ProduceStatus", eInt, 0, nullptr},
      {"ProduceStatusDimensions_45", "OzmQBXProduceStatus", 0x1, "ProduceStatus", eInt, 0, nullptr},
  };
  int32_t nLastIndex = -1;
  for (const Row_s &r : aRows) {
    SCOPED_TRACE(r.szName);
    const int32_t nIndex = pType->FindSubObjIndex(r.szName);
    ASSERT_GE(nIndex, 0);
    EXPECT_GT(nIndex, nLastIndex) << "registration order";
    nLastIndex = nIndex;
    const OzmSubObjType_c *p = pType->GetSubObj(nIndex);
    EXPECT_STREQ(OzmObjType_GetObjType(p->GetTypeID())->GetName(), r.szValueType);
    EXPECT_EQ(p->GetFlags(), r.uFlags);
    const char *pValue = pBase + p->GetOffset();
    switch (r.eKind) {
    case eInt:
      EXPECT_EQ(*reinterpret_cast<const int32_t *>(pValue), (int32_t)r.dAfterCreation);
      break;
    case eU64:
      EXPECT_EQ(*reinterpret_cast<const uint64_t *>(pValue), (uint64_t)r.dAfterCreation);
      break;
    case eFloat:
      EXPECT_EQ(*reinterpret_cast<const float *>(pValue), (float)r.dAfterCreation);
      break;
    case eDouble:
      EXPECT_EQ(*reinterpret_cast<const double *>(pValue), r.dAfterCreation);
      break;
    case eText:
      EXPECT_STREQ(reinterpret_cast<const OzmString_c *>(pValue)->GetNonNullBuffer(), r.szText);
      break;
    case eNone:
      break;
    }
  }
  EXPECT_EQ(nLastIndex, pType->GetSubObjCount() - 1) << "the produce-status family is the last";
  EXPECT_EQ(pType->FindSubObjIndex("CacheDimensions_0"), -1) << "single dimensions carry no property";
  EXPECT_STREQ(pType->FindSubObjByName("CacheDimensions_024")->GetDisplayName(), "0/2/4");
  EXPECT_EQ(pType->FindSubObjByName("OzmFilename"), nullptr);
  EXPECT_NE(OzmObjType_FindSubObj(pType->GetTypeID(), "OzmFilename"), nullptr) << "the old names still load";
  EXPECT_NE(OzmObjType_FindSubObj(pType->GetTypeID(), "CacheFilename"), nullptr);

  // Values outside the table.
  EXPECT_NE(pQBX->cVCL.uContentsHash, 0u) << "a new unique contents hash";
  EXPECT_EQ(pQBX->cVCL.pOwner, pQBX);
  EXPECT_EQ(pQBX->aeProduceStatus[21], eOzmQBXProduceStatusUnavailable);
  EXPECT_EQ(pQBX->GetLODSource(1023), -1);
  EXPECT_TRUE(pQBX->IsReady());
  EXPECT_EQ(pQBX->GetProcessingUnitMask(), 1u);
  EXPECT_TRUE(OzmRootObj_c::IsRunObj(pQBX));
  EXPECT_EQ(pQBX->GetInputDescriptors()->lcInputQBXDescriptors[0].cName, OZMINPUTDESCRIPTOR_DERIVED_NAME);
  EXPECT_EQ(pQBX->GetDefaultDimensionGroup(), OzmDimensionGroup_e::Dimensions_012);
  EXPECT_EQ(pQBX->Get2DBrickSizeFactor(), 4);
  EXPECT_NE(dynamic_cast<OzmQBXSetConstantRequest_c *>(pQBX->CreateRequest(0).get()), nullptr);
  OzmObj_DeleteOzmObj(pQBX, 1);
}

// The proxy library and the volume kinds of other modules use the operations by position: the volume's own
// operations follow the data-flow object's, and the layout-user operations keep the user table's order.
TEST_F(OzmQBXTest, VirtualOperationsKeepTheirSlots)
{
  using OzmTest::SlotOf;
  const int nFirst = SlotOf(&OzmDataFlowObject_c::GetInputs) + 1;
  const int anSlots[] = {
      SlotOf(&OzmQBX_c::IsReadyToProduce),
      SlotOf(&OzmQBX_c::GetPluginParameterList),
      SlotOf(&OzmQBX_c::CreateLayer),
      SlotOf(&OzmQBX_c::CanForwardChannel),
      SlotOf(&OzmQBX_c::UpdatePrefetchStatus),
      SlotOf(&OzmQBX_c::CanProduceLODs),
      SlotOf(&OzmQBX_c::RefreshInputs),
      SlotOf(&OzmQBX_c::CreateRequestFactory),
      SlotOf(&OzmQBX_c::CreateRequest),
      SlotOf(&OzmQBX_c::GetFullSizeDimensionGroup),
      SlotOf(&OzmQBX_c::CreateLayers),
      SlotOf(&OzmQBX_c::ValidateInputs),
      SlotOf(&OzmQBX_c::ClassifyLayers),
      SlotOf(&OzmQBX_c::ClassifyLayer),
      SlotOf(&OzmQBX_c::Get2DBrickSizeFactor),
      SlotOf(&OzmQBX_c::UseGrowingCacheFile),
      SlotOf(&OzmQBX_c::GetPluginFactory),
      SlotOf(&OzmQBX_c::ApplyPluginParameters),
      SlotOf(&OzmQBX_c::InvalidateRegion),
      SlotOf(&OzmQBX_c::InvalidateData),
      SlotOf(&OzmQBX_c::OnInputRegionInvalidated),
      SlotOf(&OzmQBX_c::RebuildLayoutFromInputs),
      SlotOf(&OzmQBX_c::GetDefaultDimensionGroup),
      SlotOf(&OzmQBX_c::CreateProcessorAssignment),
      SlotOf(&OzmQBX_c::PrepareLayer),
  };
  for (int i = 0; i < (int)(sizeof anSlots / sizeof anSlots[0]); ++i)
    EXPECT_EQ(anSlots[i], nFirst + i) << "operation " << i;

  EXPECT_EQ(SlotOf(&OzmQBX_c::OnExitingEditMode), SlotOf(&OzmObj_c::OnExitingEditMode));
  EXPECT_EQ(SlotOf(&OzmQBX_c::OnEnterAccessMode), SlotOf(&OzmObj_c::OnEnterAccessMode));
  EXPECT_EQ(SlotOf(&OzmQBX_c::GetTypeDisplayName), SlotOf(&OzmObj_c::GetTypeDisplayName));
  EXPECT_EQ(SlotOf(&OzmQBX_c::GetInputs), SlotOf(&OzmDataFlowObject_c::GetInputs));

  const int anUser[] = {SlotOf(&OzmVolumeDataLayoutUser_c::OnLayoutRegistered),
                        SlotOf(&OzmVolumeDataLayoutUser_c::OnLayoutRemoved),
                        SlotOf(&OzmVolumeDataLayoutUser_c::OnLayoutDestroyed),
                        SlotOf(&OzmVolumeDataLayoutUser_c::OnProduceStatusChanged),
                        SlotOf(&OzmVolumeDataLayoutUser_c::OnMetadataChanged),
                        SlotOf(&OzmVolumeDataLayoutUser_c::OnRegionInvalidated),
                        SlotOf(&OzmVolumeDataLayoutUser_c::OnDataInvalidated),
                        SlotOf(&OzmVolumeDataLayoutUser_c::OnChunkCached),
                        SlotOf(&OzmVolumeDataLayoutUser_c::OnChunkReleased)};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(anUser[i], 2 + i) << "after the two slots of the destructor";
}

TEST_F(OzmQBXTest, DisplayNameTellsCachingAndSealing)
{
  OzmQBX_c *p = NewQBX();
  const std::string sName = p->GetName().GetNonNullBuffer();
  EXPECT_EQ(sName.rfind("Ozm volume data source", 0), 0u) << "the default name of the type: " << sName;
  EXPECT_EQ(Display(p), sName + " (caching not enabled)");
  p->SetName("Seismic");
  p->cCacheFileName = "seismic.qbx";
  EXPECT_EQ(Display(p), "Seismic (not cached on disk)");
  p->rCachedOnDiskFactor = 0.5f;
  p->isSealed = 1;
  EXPECT_EQ(Display(p), "Seismic (50.0% cached on disk, sealed)");
  p->rCachedOnDiskFactor = 1.0f;
  EXPECT_EQ(Display(p), "Seismic (fully cached on disk, sealed)");
  OzmObj_DeleteOzmObj(p, 1);
}

// A volume's layout is withdrawn from the registry with the volume; its data is written back first.
TEST_F(OzmQBXTest, TheLayoutGoesWithTheVolume)
{
  OzmQBX_c *pInput = NewQBX();
  OzmQBX_c *pQBX = NewQBX();
  EXPECT_EQ(pQBX->CreateLayer({}), -1) << "no layout";
  OzmVolumeDataLayout_c *pLayout = LayoutOf(pInput);
  OzmVolumeDataLayout_c::Register(pLayout);
  pInput->SetLayout(pLayout);
  ASSERT_NE(pInput->GetLayout(), nullptr);

  OzmVolumeDataLayout_c::CustomLayer_s oLayer;
  oLayer.eGroup = OzmDimensionGroup_e::Dimensions_012;
  for (int32_t d = 0; d < 3; ++d) {
    oLayer.anSize[d] = 200;
    oLayer.anBrick[d] = 64;
  }
  EXPECT_EQ(pInput->CreateLayer(oLayer), 0);
  oLayer.anBrick[1] = 0;
  EXPECT_EQ(pInput->CreateLayer(oLayer), -1) << "a client's brick of 0 is refused";

  *pQBX->cInputBlock.GetInputQBXReference(2) = pInput->GetOzmObjID();
  pQBX->cInputBlock.SetInputQBXCount(3);
  EXPECT_EQ(pQBX->FindInputIndex(pLayout), 2);
  EXPECT_EQ(pQBX->auInputQBXContentsHash[2], 0x1234u);
  EXPECT_EQ(pQBX->EnterAccessMode(true), nullptr);
  EXPECT_EQ(pInput->GetAccessModeCounter(), 1) << "the inputs enter access mode first";
  pQBX->ExitAccessMode();
  EXPECT_EQ(pInput->GetAccessModeCounter(), 0);

  const OzmVolumeDataCacheImpl_c::Counts_s oBefore = OzmVolumeDataCacheImpl_c::GetInstance()->GetCounts();
  const int64_t nStore = pInput->GetOzmObjID();
  OzmObj_DeleteOzmObj(pInput, 1);
  const OzmVolumeDataCacheImpl_c::Counts_s oAfter = OzmVolumeDataCacheImpl_c::GetInstance()->GetCounts();
  EXPECT_EQ(oAfter.nWriteBack, oBefore.nWriteBack + 1);
  EXPECT_EQ(oAfter.nRemoveLayout, oBefore.nRemoveLayout + 1);
  EXPECT_EQ(OzmVolumeDataLayout_c::FindRegistered(OzmFullObjID_g(-1, nStore)), nullptr);
  EXPECT_EQ(pQBX->FindInputIndex(pLayout), 0) << "none";
  OzmObj_DeleteOzmObj(pQBX, 1);
}

} // namespace
