// Level-of-detail plug-ins are called by slot: the destructor's two entries, then the three layout questions.
#include "5_ProxyInterface/OzmLODPluginInterfaces.h"

#include "common/OzmVTableSlot.h"

#include <gtest/gtest.h>

using Ozm::KavraLib::QBXLODPlugin;

TEST(OzmLODPluginInterfaces, OperationsKeepTheirSlots)
{
  EXPECT_EQ(OzmTest::SlotOf(&QBXLODPlugin::IsBorderWanted), 2);
  EXPECT_EQ(OzmTest::SlotOf(&QBXLODPlugin::GetMargin), 3);
  EXPECT_EQ(OzmTest::SlotOf(&QBXLODPlugin::IsFullSizeDimension), 4);
}
