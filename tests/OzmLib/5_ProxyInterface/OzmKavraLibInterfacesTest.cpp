// The shared interface header stands alone: a plug-in includes nothing else.
#include "5_ProxyInterface/OzmKavraLibInterfaces.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(OzmKavraLibInterfaces, SharedHeaderIsSelfContained)
{
  EXPECT_TRUE(std::is_polymorphic_v<Ozm::KavraLib::ProxyBLOB>);
  EXPECT_TRUE(std::is_polymorphic_v<Ozm::KavraLib::ICollectionOzmSubObj>);
  EXPECT_TRUE(std::is_polymorphic_v<Ozm::KavraLib::IPODCollectionOzmSubObj>);
  EXPECT_FALSE(std::is_polymorphic_v<Ozm::KavraLib::FatalException>);
}
