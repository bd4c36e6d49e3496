// Shared geometry helpers: triangle normals and their degenerate cases, normalising, inverse point
// transforms, tolerance tests, the growing-list read lock, the invalid shape input summary, the
// three-double view of Double and converted records, and the angle functions.

#include "0_BasicTypes/OzmShapeDataHelpers.h"

#include "0_BasicTypes/OzmGeometry/OzmTx.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyConnection.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyData.h"
#include "3_Collections/OzmGrowingListBLOB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

std::vector<double> V(const double *p)
{
  return {p[0], p[1], p[2]};
}

void MakeRecord(OzmPropertyData_c &o, int32_t eType, const std::vector<double> &v)
{
  o.Initialize(eType, 0, 0, 3, 1, 1, true);
  o.SetCount((int32_t)v.size() / 3);
  for (size_t i = 0; i < v.size(); ++i)
    o.SetValueR64(nullptr, (int64_t)i, v[i]);
}

} // namespace

TEST(OzmShapeDataHelpersTest, TriangleNormals)
{
  const double p0[3] = {0, 0, 0}, p1[3] = {2, 0, 0}, p2[3] = {0, 3, 0};
  double n[3];
  OzmTriangleNormal(n, p0, p1, p2, false);
  EXPECT_EQ(V(n), (std::vector<double>{0, 0, 6})) << "counter-clockwise seen from the tip";
  OzmTriangleNormal(n, p0, p2, p1, true);
  EXPECT_EQ(V(n), (std::vector<double>{0, 0, -1}));
  // Coincident corners, a short edge, and a sliver whose cross product vanishes all give (0, 0, 0).
  const double q[3] = {1e-6, 0, 0};
  for (bool isNormalize : {false, true}) {
    OzmTriangleNormal(n, p0, p0, p2, isNormalize);
    EXPECT_EQ(V(n), (std::vector<double>{0, 0, 0}));
    OzmTriangleNormal(n, p0, q, p2, isNormalize);
    EXPECT_EQ(V(n), (std::vector<double>{0, 0, 0}));
    const double a[3] = {0, 0, 0}, b[3] = {1e-5, 1e-21, 0}, c[3] = {2e-5, 0, 0};
    OzmTriangleNormal(n, a, c, b, isNormalize);
    EXPECT_EQ(V(n), (std::vector<double>{0, 0, 0})) << "|n|^2 below 1e-40";
  }
  EXPECT_DOUBLE_EQ(OzmTriangleArea(p0, p1, p2), 3.0);
}

TEST(OzmShapeDataHelpersTest, NormalizeToleranceAndInverseTransform)
{
  float af[3] = {0, 3, 4};
  OzmVector3f_Normalize(af);
  EXPECT_FLOAT_EQ(af[1], 0.6f);
  for (float rBad : {0.0f, std::numeric_limits<float>::quiet_NaN()}) {
    float ab[3] = {rBad, 0, 0};
    OzmVector3f_Normalize(ab);
    EXPECT_EQ(ab[0], 1.0f);
    EXPECT_EQ(ab[1], 0.0f);
    double ad[3] = {0, rBad, 0};
    OzmVector3d_Normalize(ad);
    EXPECT_EQ(V(ad), (std::vector<double>{1, 0, 0}));
  }

  const double a[3] = {1, 2, 3};
  const double b[3] = {1, 2.5, 3}, c[3] = {1, 2.5000001, 3}, d[3] = {1, std::nan(""), 3};
  EXPECT_TRUE(OzmVector3d_IsWithinTolerance(a, a, 0.0));
  EXPECT_FALSE(OzmVector3d_IsWithinTolerance(a, b, 0.0));
  EXPECT_TRUE(OzmVector3d_IsWithinTolerance(a, b, 0.5)) << "exactly the tolerance is within";
  EXPECT_FALSE(OzmVector3d_IsWithinTolerance(a, c, 0.5));
  EXPECT_FALSE(OzmVector3d_IsWithinTolerance(a, d, 1e9));

  // Scale 2 then translate (10, 20, 30): the inverse maps (12, 24, 36) back to (1, 2, 3).
  const double m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 20, 30, 1};
  double p[3] = {12, 24, 36};
  OzmMatrix4_InverseTransformPointInPlace(p, m);
  EXPECT_EQ(V(p), (std::vector<double>{1, 2, 3}));
  // A rotation about z by 90 degrees (row vectors: x -> y).
  const double rz[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  double q[3] = {0, 5, 7};
  OzmMatrix4_InverseTransformPointInPlace(q, rz);
  EXPECT_NEAR(q[0], 5, 1e-15);
  EXPECT_NEAR(q[1], 0, 1e-15);
  EXPECT_EQ(q[2], 7);
  const double s[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 4, 5, 6, 1};
  double r[3] = {1, 2, 3};
  OzmMatrix4_InverseTransformPointInPlace(r, s);
  EXPECT_EQ(V(r), (std::vector<double>{0, 0, 0})) << "singular";
}

TEST(OzmShapeDataHelpersTest, GrowingListLockReleasesOnce)
{
  OzmGrowingListBLOB_c l;
  l.SetElementSize(4, 8);
  const int32_t an[2] = {7, 8};
  l.SetCapacity(2);
  l.SetCount(2);
  l.SetItems(0, 2, an);
  {
    OzmGrowingListBLOBLock_c o(&l, 0, 2);
    ASSERT_NE(o.GetData(), nullptr);
    EXPECT_EQ(static_cast<const int32_t *>(o.GetData())[1], 8);
    EXPECT_EQ(l.GetReadLockCount(), 1);
    o.Release();
    EXPECT_EQ(l.GetReadLockCount(), 0);
    o.Release();
  }
  EXPECT_EQ(l.GetReadLockCount(), 0);
  {
    OzmGrowingListBLOBLock_c o(&l, 0, 2);
  }
  EXPECT_EQ(l.GetReadLockCount(), 0) << "released when the holder goes";
}

TEST(OzmShapeDataHelpersTest, InvalidShapeInputSummary)
{
  OzmInputShape_c oInput(nullptr, OzmInputShapeDescriptor_c(), 0, 0, 0);
  OzmShapeInputInfo_s o;
  std::memset(&o, 0x5A, sizeof(o));
  OzmInputShape_GetShapeInputInfo(&oInput, &o, 3);
  EXPECT_EQ(o.isValid, 0);
  EXPECT_EQ(o.iPart, 3);
  EXPECT_EQ(o.nVertices, 0);
  EXPECT_EQ(o.nSplineSurfaces, 0);
  EXPECT_EQ(std::vector<double>(o.arBoundingBox, o.arBoundingBox + 6),
            (std::vector<double>{1, 1, 1, 0, 0, 0}));
  EXPECT_EQ(V(o.arOrigin), (std::vector<double>{0, 0, 0}));
}

TEST(OzmShapeDataHelpersTest, ThreeDoubleViews)
{
  OzmPropertyData_c oDouble, oFloat, oEmpty;
  MakeRecord(oDouble, eOzmPropertyTypeDouble, {1, 2, 3, 4, 5, 6});
  {
    OzmR64x3PropertyView_c v(&oDouble);
    EXPECT_FALSE(v.IsOwnedCopy());
    OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
    EXPECT_EQ(v.GetData(), OzmPropertyData_c::LockData(&oDouble, lcPins)) << "the record's own storage";
  }
  MakeRecord(oFloat, eOzmPropertyTypeFloat, {1.5, 2, 3, 4, 5, 6});
  oFloat.SetValueR64(nullptr, 4, oFloat.GetUndefinedValueAsDouble());
  OzmR64x3PropertyView_c v(&oFloat);
  ASSERT_TRUE(v.IsOwnedCopy());
  ASSERT_NE(v.GetData(), nullptr);
  oFloat.SetValueR64(nullptr, 0, 99);
  EXPECT_EQ(v.GetData()[0], 1.5) << "a copy: later changes do not show";
  EXPECT_EQ(v.GetData()[5], 6.0);
  EXPECT_EQ(v.GetData()[4], (double)(float)oFloat.GetUndefinedValueAsDouble());
  MakeRecord(oEmpty, eOzmPropertyTypeFloat, {});
  OzmR64x3PropertyView_c e(&oEmpty);
  EXPECT_TRUE(e.IsOwnedCopy());
  EXPECT_EQ(e.GetData(), nullptr);
  OzmR64x3PropertyView_c m(nullptr);
  EXPECT_EQ(m.GetData(), nullptr);
}

TEST(OzmShapeDataHelpersTest, AngleFunctions)
{
  const float rAngle = -1.5707964f;
  EXPECT_NEAR(OzmAngle_Cos(rAngle), std::cos(rAngle + 6.2831855f), 0.0f);
  EXPECT_NEAR(OzmAngle_Cos(rAngle), 0.0f, 1e-6f);
  EXPECT_NEAR(OzmAngle_Sin(rAngle), -1.0f, 1e-6f);
  EXPECT_EQ(OzmAngle_Sin(0.5f), std::sin(0.5f));
  // Angles that adding 2 pi cannot move still end.
  EXPECT_TRUE(std::isfinite(OzmAngle_Cos(-1e9f)));
  EXPECT_TRUE(std::isnan(OzmAngle_Cos(std::numeric_limits<float>::quiet_NaN())));
  EXPECT_TRUE(std::isnan(OzmAngle_Sin(-std::numeric_limits<float>::infinity())));
}
