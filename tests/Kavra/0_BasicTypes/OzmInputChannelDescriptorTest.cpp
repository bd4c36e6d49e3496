// Input channel descriptors and the channel lists of plug-in driven volumes: read entries first, forwarded
// entries after them, every entry moving whole.
#include "0_BasicTypes/OzmInputChannelDescriptor.h"

#include "0_BasicTypes/KavraModule.h"
#include "4_ObjectModel/OzmObjType.h"
#include "5_ProxyInterface/OzmFatalException.h"

#include <gtest/gtest.h>

namespace {

OzmInputChannelDescriptor_c Descriptor(int32_t isRead, int32_t isForwarded, int32_t isReplace = 0,
                                       float rNoValue = 0, int32_t eComponents = 0)
{
  OzmInputChannelDescriptor_c o;
  o.eFormat = 3;
  o.eComponents = eComponents;
  o.isRead = isRead;
  o.isForwarded = isForwarded;
  o.isReplaceNoValue = isReplace;
  o.rNoValue = rNoValue;
  return o;
}

TEST(OzmQBXChannelList, ReadEntriesComeFirstAndEntriesMoveWhole)
{
  OzmQBXChannelList o;
  o.Reset();
  ASSERT_TRUE(o.AddFromDescriptor(0, 0, Descriptor(1, 0, 1, -1), "A"));
  ASSERT_TRUE(o.AddFromDescriptor(1, 4, Descriptor(0, 1, 1, -2, 2), "F"));
  ASSERT_TRUE(o.AddFromDescriptor(2, 5, Descriptor(1, 0, 0, -3), "B"));
  EXPECT_EQ(o.GetReadCount(), 2);
  EXPECT_EQ(o.GetForwardedCount(), 1);
  const OzmQBXChannelList::Entry_s &rForwarded = o.GetEntry(2);
  EXPECT_STREQ(rForwarded.cName.GetNonNullBuffer(), "F");
  EXPECT_EQ(rForwarded.nInputIndex, 1);
  EXPECT_EQ(rForwarded.nPluginChannel, 4);
  EXPECT_EQ(rForwarded.eFormat, -1);
  EXPECT_EQ(rForwarded.nComponentCount, 4);
  EXPECT_EQ(rForwarded.isReplaceNoValue, 0) << "forwarded entries do not replace";
  EXPECT_EQ(rForwarded.rNoValue, 0);
  EXPECT_STREQ(o.GetEntry(1).cName.GetNonNullBuffer(), "B");

  o.RemoveEntry(0);
  EXPECT_EQ(o.GetReadCount(), 1);
  EXPECT_EQ(o.GetForwardedCount(), 1);
  EXPECT_STREQ(o.GetEntry(0).cName.GetNonNullBuffer(), "B");
  EXPECT_EQ(o.GetEntry(0).rNoValue, -3) << "its own no-value settings";
  EXPECT_EQ(o.GetEntry(0).isReplaceNoValue, 0);
  EXPECT_STREQ(o.GetEntry(1).cName.GetNonNullBuffer(), "F");
  EXPECT_TRUE(o.IsInputUsed(1));
  EXPECT_FALSE(o.IsInputUsed(0));

  OzmQBXChannelList oBoth;
  oBoth.Reset();
  ASSERT_TRUE(oBoth.AddFromDescriptor(3, 1, Descriptor(1, 1), "Both"));
  EXPECT_EQ(oBoth.GetReadCount(), 1);
  EXPECT_EQ(oBoth.GetForwardedCount(), 1);
  EXPECT_STREQ(oBoth.GetEntry(1).cName.GetNonNullBuffer(), "Both");
  ASSERT_TRUE(oBoth.AddFromDescriptor(4, 2, Descriptor(0, 0), "Neither"));
  EXPECT_EQ(oBoth.GetReadCount() + oBoth.GetForwardedCount(), 2) << "neither read nor forwarded adds nothing";
  oBoth.Reset();
  for (int32_t i = 0; i < 8; ++i)
    EXPECT_FALSE(oBoth.IsInputUsed(i));
}

// The list holds twenty entries: the twenty-first is refused, and nothing is written past the list.
TEST(OzmQBXChannelList, AFullListRefusesMoreEntries)
{
  OzmQBXChannelList o;
  o.Reset();
  for (int32_t i = 0; i < 10; ++i)
    ASSERT_TRUE(o.AddFromDescriptor(i % 8, i, Descriptor(1, 1), "C"));
  EXPECT_EQ(o.ReserveEntry(false), -1);
  EXPECT_FALSE(o.AddFromDescriptor(0, 10, Descriptor(0, 1), "More"));
  EXPECT_EQ(o.GetReadCount() + o.GetForwardedCount(), OzmQBXChannelList::c_nCapacity);
  o.Reset();
  EXPECT_THROW(o.AddFromDescriptor(0, 0, Descriptor(1, 0, 0, 0, 3), "X"), Ozm::KavraLib::FatalException)
      << "an unknown components value";
}

TEST(OzmInputChannelDescriptor, RegisteredWithTheVolumeType)
{
  KavraModule_c::Start(0, "user", "group");
  const OzmObjType_c *p = OzmObjType_GetObjTypeByName("OzmInputChannelDescriptor");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->GetPropertyCount(), 10);
  EXPECT_STREQ(p->GetProperty(0)->GetName(), "Format");
  EXPECT_STREQ(p->GetProperty(9)->GetName(), "ChannelMapping");
  EXPECT_EQ(OzmObjType_FindIDByName("OzmInputChannelDescriptorGrowingList", 1), p->GetTypeID() + 1);
  KavraModule_c::Stop();
}

} // namespace
