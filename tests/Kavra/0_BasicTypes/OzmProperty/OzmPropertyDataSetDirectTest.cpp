// Shape data kept in child direct properties: the records are the children's data, a name always maps to
// the same child id (an object that already has it is renamed and taken over), formats come from the
// format descriptors before the known roles, and removals delete the children.

#include "0_BasicTypes/OzmProperty/OzmKnownShapePropertyDataRoles.h"
#include "0_BasicTypes/OzmShapeData.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "OzmPropertyTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint16_t g_auDirect[eOzmPropertyKindCount];

OzmObj_c *CreateDirect(OzmObj_c *pParent, OzmStrongObjRefList_c *pList, int64_t nID, int32_t eType,
                       int32_t nComponents, int32_t)
{
  for (int32_t k = kOzmPropertyFirstLeafKind; k < eOzmPropertyKindCount; ++k)
    if (OzmTypedProperty_GetKinds()[k].eElementType == eType &&
        OzmTypedProperty_GetKinds()[k].nComponents == nComponents)
      return OzmObj_Create(pParent, g_auDirect[k],
                           {.pContainer = pList, .nObjectID = nID, .isNotify = false});
  return nullptr;
}

class OzmPropertyDataSetDirectTest : public OzmPropertyFixture
{
protected:
  void SetUp() override
  {
    OzmPropertyFixture::SetUp();
    OzmKnownShapePropertyDataRoles_c::CreateInstance();
    for (int32_t k = 0; k < eOzmPropertyKindCount; ++k)
      g_auDirect[k] = m_auDirect[k];
    OzmDirectProperty_SetCreator(&CreateDirect);
  }
  void TearDown() override
  {
    OzmDirectProperty_SetCreator(nullptr);
    OzmPropertyFixture::TearDown();
  }
};

} // namespace

TEST_F(OzmPropertyDataSetDirectTest, RecordsAreChildPropertiesWithStableIds)
{
  OzmObj_c *pShape = Create(uShape);
  OzmShapeDataDirectProperties_c d;
  d.Attach(pShape, &pShape->GetChildren());
  const std::vector<OzmShapeDataDirectProperties_c::FormatDescriptor_s> vFormats = {
      {"Custom", eOzmPropertyTypeInt32, 2}};
  d.SetFormatDescriptors(&vFormats);

  OzmPropertyData_c *pVertex = d.GetOrCreatePropertyDataDefault("Vertex");
  ASSERT_NE(pVertex, nullptr);
  EXPECT_EQ(pVertex->GetType(), eOzmPropertyTypeDouble);
  EXPECT_EQ(pVertex->GetComponentCount(), 3);
  OzmProperty_c *pChild = d.FindOzmPropertyByRole(0);
  ASSERT_NE(pChild, nullptr);
  EXPECT_EQ(&pChild->GetPropertyData(), pVertex);
  EXPECT_STREQ(pChild->GetName().GetNonNullBuffer(), "Vertex");
  EXPECT_EQ(pShape->GetChildCount(), 1);
  OzmPropertyData_c *pCustom = d.GetOrCreatePropertyDataDefault("Custom");
  EXPECT_EQ(pCustom->GetType(), eOzmPropertyTypeInt32) << "the format descriptors first";
  EXPECT_EQ(pCustom->GetComponentCount(), 2);
  EXPECT_EQ(d.GetPropertyDataCount(), 2);

  // The id of a name follows from the seed: recreated after a removal it is the same.
  const int64_t nID = pChild->oSelf;
  d.RemovePropertyData("Vertex");
  EXPECT_EQ(d.FindPropertyData("Vertex"), nullptr);
  EXPECT_EQ(pShape->GetChildCount(), 1);
  d.GetOrCreatePropertyDataDefault("Vertex");
  EXPECT_EQ(d.FindOzmProperty("Vertex")->oSelf, nID);

  // A child that holds the id under another name is renamed and taken over.
  d.FindOzmProperty("Vertex")->GetPropertyData().SetName("Renamed");
  const int32_t nChildren = pShape->GetChildCount();
  OzmProperty_c *pAgain = d.GetOrCreateOzmProperty("Vertex", 1);
  EXPECT_EQ(pAgain->oSelf, nID);
  EXPECT_EQ(pShape->GetChildCount(), nChildren);

  d.Clear();
  EXPECT_EQ(pShape->GetChildCount(), 0);
  d.Detach();
  EXPECT_EQ(d.GetOrCreatePropertyDataDefault("Vertex"), nullptr) << "nothing while detached";
}
