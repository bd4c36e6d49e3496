// The volume layout parameters: defaults, cube counts, validation, the system-value rule and the hashes.
#include "0_BasicTypes/OzmQBX/OzmVCL.h"

#include "0_BasicTypes/KavraModule.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>

namespace {

TEST(OzmVCL, DefaultsAndCubeCounts)
{
  OzmVCL_c o;
  o.SetDefaults(nullptr);
  const char *const aszNames[6] = {"X", "Y", "Z", "T", "U", "V"};
  for (int32_t d = 0; d < 6; ++d) {
    EXPECT_STREQ(o.acDimension[d].cName.GetNonNullBuffer(), aszNames[d]);
    EXPECT_EQ(o.acDimension[d].nSize, 100);
  }
  EXPECT_EQ(o.GetFullChunkSize(), 128);
  EXPECT_EQ(o.GetBrickSize(), 120);
  EXPECT_EQ(o.GetLODCount(), 3);
  EXPECT_EQ(o.GetDimensionCount(), 3);
  EXPECT_EQ(o.eVoxelFormat, OZMVOXELFORMAT_U8);

  // One rule for every cube count, the layer's: (size - 8 - 1) / 120 + 1, at least 1. Size 128 is one
  // chunk (its voxels fit one brick plus both margins), not two.
  struct Case_s
  {
    int32_t nSize, nCubes;
  };
  for (const Case_s &r :
       {Case_s{1, 1}, {100, 1}, {127, 1}, {128, 1}, {129, 2}, {248, 2}, {249, 3}, {1000, 9}}) {
    o.acDimension[0].nSize = r.nSize;
    o.UpdateCubeCounts();
    EXPECT_EQ(o.acDimension[0].nCubeCount, r.nCubes) << r.nSize;
    EXPECT_EQ(o.GetCubeCount(0), r.nCubes) << r.nSize;
    EXPECT_EQ(OzmVCL_GetCubeCount(r.nSize, OZMVCSIZE_128, 4, 4), r.nCubes) << r.nSize;
  }
  EXPECT_EQ(o.GetCubeCount(3), 1) << "beyond the dimension count";
  o.acDimension[0].nSize = 1000;
  o.acDimension[1].nSize = 300;
  o.UpdateCubeCounts();
  EXPECT_EQ(o.GetTotalCubeCount(), 9 * 3 * 1);
  EXPECT_EQ(o.nTotalVoxelCount, 1000 * 300 * 100);
  EXPECT_EQ(o.GetCubeFirstVoxel(2), 236);
  EXPECT_EQ(o.GetCubeEndVoxel(2), 364);
}

// Margins as large as the chunk leave no brick: nothing divides by it, every count is 0.
TEST(OzmVCL, ABrickBelowOneMakesNoCubes)
{
  OzmVCL_c o;
  o.SetDefaults(nullptr);
  o.nNegativeMargin = 64;
  o.nPositiveMargin = 64;
  EXPECT_TRUE(o.HasInvalidBrick());
  EXPECT_EQ(o.GetCubeCount(0), 0);
  EXPECT_EQ(o.GetTotalCubeCount(), 0);
  o.UpdateCubeCounts();
  EXPECT_EQ(o.acDimension[1].nCubeCount, 0);
  EXPECT_EQ(OzmVCL_GetCubeCount(100, OZMVCSIZE_32, 20, 20), 0);
}

// Margins are client values: the brick and the cube bounds are worked out in 64 bits and kept within int32
// (margins of -2^31 once wrapped the brick back to 128).
TEST(OzmVCL, ExtremeMarginsSaturateInsteadOfWrapping)
{
  OzmVCL_c o;
  o.SetDefaults(nullptr);
  o.nNegativeMargin = o.nPositiveMargin = INT32_MIN;
  EXPECT_EQ(o.GetBrickSize(), INT32_MAX);
  EXPECT_EQ(o.GetCubeFirstVoxel(1), INT32_MAX);
  EXPECT_EQ(o.GetCubeEndVoxel(2), INT32_MAX);
  EXPECT_EQ(o.GetCubeCount(0), 3) << "(100 + 2^32 - 1) / (2^31 - 1) + 1";
  EXPECT_EQ(OzmVCL_GetCubeCount(100, OZMVCSIZE_128, INT32_MIN, INT32_MIN), 3);
}

TEST(OzmVCL, ValidateRepairsSizesAndRanges)
{
  OzmAxisMapping_BuildTable();
  OzmVCL_c o;
  o.SetDefaults(nullptr);
  o.acDimension[0].nSize = 0;
  o.acDimension[1].nSize = 2000000;
  o.acDimension[3].nSize = -5; // beyond the count: left alone
  o.cValueRange = {5, 5};
  EXPECT_TRUE(o.HasInvalidDimension());
  o.Validate();
  EXPECT_EQ(o.acDimension[0].nSize, 1);
  EXPECT_EQ(o.acDimension[1].nSize, 1000000);
  EXPECT_EQ(o.acDimension[3].nSize, -5);
  EXPECT_FALSE(o.HasInvalidDimension());
  EXPECT_EQ(o.cValueRange.rMax, 6);
  o.eVoxelFormat = OZMVOXELFORMAT_1BIT;
  o.cValueRange = {-3, 7};
  o.Validate();
  EXPECT_EQ(o.cValueRange.rMin, 0);
  EXPECT_EQ(o.cValueRange.rMax, 1);

  float arPosition[6] = {0.5f, 0.999f, 2.0f, 0, 0, 0};
  int32_t nSize = 0;
  EXPECT_EQ(o.GetFixedVoxelIndex(0, arPosition, OzmAxisMappingIndex_e::AxisMapping_12, &nSize), 0);
  EXPECT_EQ(nSize, 1);
  o.acDimension[2].nSize = 10;
  EXPECT_EQ(o.GetFixedVoxelIndex(2, arPosition, OzmAxisMappingIndex_e::AxisMapping_01, &nSize), 9);
  EXPECT_EQ(o.GetFixedVoxelIndex(2, arPosition, OzmAxisMappingIndex_e::AxisMapping_12, &nSize), -1)
      << "a dimension of the mapping has no fixed index";
}

TEST(OzmVCL, DiscreteAndLossyRules)
{
  struct Case_s
  {
    int32_t eFormat, isDiscrete, isRenderable, isAllowLossy;
    bool isExpectedDiscrete, isExpectedLossy;
  };
  const Case_s aCases[] = {
      {OZMVOXELFORMAT_U8, 0, 1, 1, false, true},   {OZMVOXELFORMAT_U32, 0, 1, 1, true, false},
      {OZMVOXELFORMAT_1BIT, 0, 1, 1, true, false}, {OZMVOXELFORMAT_U64, 0, 1, 1, true, false},
      {OZMVOXELFORMAT_R64, 0, 1, 1, false, false}, {OZMVOXELFORMAT_R32, 1, 1, 1, true, false},
      {OZMVOXELFORMAT_R32, 0, 0, 1, false, false}, {OZMVOXELFORMAT_R32, 0, 1, 0, false, false},
  };
  for (const Case_s &r : aCases) {
    OzmVolumeDataChannelDescriptor_c o;
    o.eFormat = r.eFormat;
    o.isDiscrete = r.isDiscrete;
    o.isRenderable = r.isRenderable;
    o.isAllowLossyCompression = r.isAllowLossy;
    EXPECT_EQ(o.IsDiscrete(), r.isExpectedDiscrete) << r.eFormat;
    EXPECT_EQ(o.IsAllowingLossyCompression(), r.isExpectedLossy) << r.eFormat;
  }
}

// A user's override of a reported value survives the same report and gives way to a new one.
TEST(OzmVCL, ReportedValuesReplaceOverridesOnlyWhenTheyChange)
{
  OzmVolumeDataChannelDescriptor_c oSource;
  oSource.eFormat = OZMVOXELFORMAT_R32;
  oSource.eComponents = OZMVOXELCOMPONENTS_2;
  oSource.cName = "Amplitude";
  oSource.cValueRange = {-1, 1};
  oSource.isUseNoValue = 1;
  oSource.rNoValue = -999;

  OzmVolumeDataChannelDescriptor_c o;
  o.UpdateFrom(oSource, false);
  EXPECT_STREQ(o.cName.GetNonNullBuffer(), "Amplitude");
  EXPECT_EQ(o.cValueRange.rMax, 1);
  o.cName = "User name";
  o.cValueRange = {-5, 5};
  o.UpdateFrom(oSource, false);
  EXPECT_STREQ(o.cName.GetNonNullBuffer(), "User name");
  EXPECT_EQ(o.cValueRange.rMax, 5);
  oSource.cName = "Reflectivity";
  o.UpdateFrom(oSource, false);
  EXPECT_STREQ(o.cName.GetNonNullBuffer(), "Reflectivity");
  EXPECT_EQ(o.cValueRange.rMax, 5) << "the range report did not change";
  o.UpdateFrom(oSource, true);
  EXPECT_EQ(o.cValueRange.rMax, 1) << "forced";
  oSource.cValueRange.rMax = NAN;
  o.cValueRange = {-5, 5};
  o.UpdateFrom(oSource, false);
  o.cValueRange = {-5, 5};
  o.UpdateFrom(oSource, false);
  EXPECT_TRUE(std::isnan(o.cValueRange.rMax)) << "a NaN report always counts as new";

  OzmVCL_c oVCL;
  oVCL.SetDefaults(nullptr);
  oVCL.SetSystemValueName("Amplitude");
  oVCL.cValueName = "Mine";
  oVCL.SetSystemValueName("Amplitude");
  EXPECT_STREQ(oVCL.cValueName.GetNonNullBuffer(), "Mine");
  oVCL.SetSystemValueName("Other");
  EXPECT_STREQ(oVCL.cValueName.GetNonNullBuffer(), "Other");
  oVCL.MergePrimaryChannel(oSource, true, false);
  EXPECT_EQ(oVCL.eVoxelFormat, OZMVOXELFORMAT_R32);
  EXPECT_EQ(oVCL.eVoxelComponents, OZMVOXELCOMPONENTS_2);
  EXPECT_EQ(oVCL.rNoValue, -999);

  OzmDimension oDimension;
  oDimension.SetDefaults(2);
  oDimension.cName = "Time";
  oDimension.nSize = 500;
  oVCL.MergeDimension(2, oDimension, false);
  oVCL.acDimension[2].cName = "Depth";
  oVCL.MergeDimension(2, oDimension, false);
  EXPECT_STREQ(oVCL.acDimension[2].cName.GetNonNullBuffer(), "Depth");
  EXPECT_EQ(oVCL.acDimension[2].nSize, 500) << "sizes are always taken";
}

TEST(OzmVCL, EachHashFollowsItsFields)
{
  OzmVCL_c oBase;
  oBase.SetDefaults(nullptr);
  oBase.lcVolumeDataChannelDescriptor.AddNew()->eFormat = OZMVOXELFORMAT_U8;
  const uint64_t uLayout = oBase.GetLayoutHash(), uFull = oBase.GetFullLayoutHash(),
                 uDimensions = oBase.GetDimensionsHash();
  EXPECT_EQ(uLayout >> 63, 0u);
  struct Change_s
  {
    const char *szName;
    std::function<void(OzmVCL_c &)> fnChange;
    bool isLayout, isFull, isDimensions;
  };
  const Change_s aChanges[] = {
      {"margin", [](OzmVCL_c &o) { o.nNegativeMargin = 2; }, true, true, false},
      {"chunk size", [](OzmVCL_c &o) { o.eFullVCSize = OZMVCSIZE_64; }, true, true, false},
      {"LOD levels", [](OzmVCL_c &o) { o.eLODLevels = 4; }, true, true, false},
      {"2D LODs", [](OzmVCL_c &o) { o.isCreate2DLODs = 1; }, true, true, false},
      {"format", [](OzmVCL_c &o) { o.eVoxelFormat = OZMVOXELFORMAT_R32; }, true, true, false},
      {"size", [](OzmVCL_c &o) { o.acDimension[1].nSize = 7; }, true, true, false},
      {"channel name", [](OzmVCL_c &o) { o.lcVolumeDataChannelDescriptor[0].cName = "B"; }, true, true,
       false},
      {"value range", [](OzmVCL_c &o) { o.cValueRange.rMax = 2; }, false, true, false},
      {"dimension name", [](OzmVCL_c &o) { o.acDimension[0].cName = "Inline"; }, false, false, true},
      {"coordinates", [](OzmVCL_c &o) { o.acDimension[2].cCoordinate.rMax = 9; }, false, false, true},
      {"size beyond the count", [](OzmVCL_c &o) { o.acDimension[4].nSize = 7; }, false, false, false},
  };
  for (const Change_s &r : aChanges) {
    SCOPED_TRACE(r.szName);
    OzmVCL_c o;
    o.SetDefaults(nullptr);
    o.lcVolumeDataChannelDescriptor.AddNew()->eFormat = OZMVOXELFORMAT_U8;
    r.fnChange(o);
    EXPECT_EQ(o.GetLayoutHash() != uLayout, r.isLayout);
    EXPECT_EQ(o.GetFullLayoutHash() != uFull, r.isFull);
    EXPECT_EQ(o.GetDimensionsHash() != uDimensions, r.isDimensions);
    EXPECT_EQ(o.IsHashEqual(oBase, true), !r.isFull);
    EXPECT_EQ(oBase.Assign(o, true), r.isFull) << "Assign answers whether the hashes differed";
    oBase.SetDefaults(nullptr);
  }
}

TEST(OzmVCL, EngineStartRegistersTheDimensionAndChannelTypes)
{
  KavraModule_c::Start(0, "user", "group");
  EXPECT_EQ(OzmObjType_FindIDByName("OzmDimension", 1), 346);
  EXPECT_EQ(OzmObjType_FindIDByName("OzmVolumeDataChannelDescriptor", 1), 347);
  EXPECT_EQ(OzmObjType_FindIDByName("OzmVolumeDataChannelDescriptorGrowingList", 1), 348);
  EXPECT_EQ(OzmVolumeDataChannelDescriptor_GetTypeID(), 347);
  const OzmObjType_c *pChannel = OzmObjType_GetObjTypeByName("OzmVolumeDataChannelDescriptor");
  ASSERT_EQ(pChannel->GetPropertyCount(), 17);
  EXPECT_STREQ(pChannel->GetProperty(10)->GetName(), "NoValue");
  EXPECT_STREQ(pChannel->GetProperty(16)->GetName(), "MappedValues");
  const OzmSubObjType_c *pAlias = OzmObjType_FindSubObj(347, "PluginValueRange");
  ASSERT_NE(pAlias, nullptr);
  EXPECT_STREQ(pAlias->GetInternalName(), "SystemValueRange");
  const OzmObjType_c *pDimension = OzmObjType_GetObjTypeByName("OzmDimension");
  ASSERT_EQ(pDimension->GetPropertyCount(), 8);
  EXPECT_STREQ(pDimension->GetProperty(4)->GetName(), "Size");
  KavraModule_c::Stop();
}

} // namespace
