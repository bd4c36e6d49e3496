// UVW generation: planar projections with scale and offset, the cylinder angle over the whole turn, flat
// axes, empty input, and methods outside the table refused without a change.

#include "0_BasicTypes/OzmShapeDataUVW.h"

#include "0_BasicTypes/OzmProperty/OzmKnownShapePropertyDataRoles.h"
#include "0_BasicTypes/OzmShapeData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

class OzmShapeDataUVWTest : public testing::Test
{
protected:
  void SetUp() override { OzmKnownShapePropertyDataRoles_c::CreateInstance(); }
  void TearDown() override { OzmKnownShapePropertyDataRoles_c::DestroyInstance(); }

  std::vector<double> Run(const std::vector<double> &lVertex, int32_t eMethod, const float *s, const float *o,
                          bool *pisDone = nullptr)
  {
    OzmShapeDataBinary_c d;
    OzmPropertyData_c *p = d.GetOrCreatePropertyData("Vertex", 1);
    p->Initialize(eOzmPropertyTypeDouble, eOzmGeometricInterpretationNone, 0, 3, 1, 1, true);
    p->SetCount((int32_t)lVertex.size() / 3);
    for (size_t i = 0; i < lVertex.size(); ++i)
      p->SetValueR64(nullptr, (int64_t)i, lVertex[i]);
    const bool isDone = OzmShapeData_GenerateUVW(&d, eMethod, s, o);
    if (pisDone) *pisDone = isDone;
    std::vector<double> v;
    OzmPropertyData_c *q = d.GetPropertyData("VertexUVW");
    for (int64_t i = 0; q && i < q->GetValueCount(); ++i)
      v.push_back(q->GetValueAsDouble(nullptr, nullptr, i));
    return v;
  }
};

const float c_arOne[3] = {1, 1, 1}, c_arZero[3] = {0, 0, 0};

} // namespace

TEST_F(OzmShapeDataUVWTest, PlanarProjections)
{
  const std::vector<double> lRect = {0, 0, 7, 2, 0, 7, 0, 4, 7, 2, 4, 7};
  EXPECT_EQ(Run(lRect, eOzmUVWGenerationMethodUVFromXY, c_arOne, c_arZero),
            (std::vector<double>{0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}));
  EXPECT_EQ(Run(lRect, eOzmUVWGenerationMethodUVFromYX, c_arOne, c_arZero),
            (std::vector<double>{0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0}));
  // Scale 2 and offset -0.5: 0..1 becomes -0.5..1.5; w is the offset.
  const float s[3] = {2, 2, 2}, o[3] = {-0.5f, -0.5f, 0.25f};
  EXPECT_EQ(Run(lRect, eOzmUVWGenerationMethodUVFromXY, s, o),
            (std::vector<double>{-0.5, -0.5, 0.25, 1.5, -0.5, 0.25, -0.5, 1.5, 0.25, 1.5, 1.5, 0.25}));
  // XYZ directly, flat z normalised to 0.
  EXPECT_EQ(Run({0, 0, 1, 4, 2, 1}, eOzmUVWGenerationMethodUVWFromXYZ, s, o),
            (std::vector<double>{-0.5, -0.5, 0.25, 1.5, 1.5, 0.25}));
  EXPECT_EQ(Run({0, 0, 0, 1, 1, 1}, eOzmUVWGenerationMethodNone, s, o), std::vector<double>{});
  EXPECT_TRUE(Run({}, eOzmUVWGenerationMethodUVFromXZ, s, o).empty());
}

// Points around the z axis: u runs over the whole [0, 1], not a quarter of it.
TEST_F(OzmShapeDataUVWTest, CylinderSpansTheWholeTurn)
{
  std::vector<double> l;
  for (int i = 0; i < 64; ++i)
    l.insert(l.end(), {std::cos(i * M_PI / 32), std::sin(i * M_PI / 32), i * 0.1});
  const std::vector<double> v = Run(l, eOzmUVWGenerationMethodUVFromCylinderZ, c_arOne, c_arZero);
  ASSERT_EQ(v.size(), l.size());
  double rMin = 1e9, rMax = -1e9;
  for (size_t i = 0; i < v.size(); i += 3) {
    rMin = std::min(rMin, v[i]);
    rMax = std::max(rMax, v[i]);
    EXPECT_NEAR(v[i + 1], (i / 3) / 63.0, 1e-12) << "v is the normalised z";
  }
  EXPECT_LT(rMin, 0.02);
  EXPECT_GT(rMax, 0.98);
}

TEST_F(OzmShapeDataUVWTest, MethodOutsideTheTableIsRefused)
{
  for (int32_t e : {11, -1, 1000}) {
    bool isDone = true;
    EXPECT_TRUE(Run({0, 0, 0, 1, 1, 1}, e, c_arOne, c_arZero, &isDone).empty());
    EXPECT_FALSE(isDone) << e;
  }
}
