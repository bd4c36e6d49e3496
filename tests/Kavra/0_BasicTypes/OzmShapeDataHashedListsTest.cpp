// Hashed builders: welding (tolerance, first weldable index, unwelded adds, cell wrap), the duplicate keys
// of points, lines and triangles, attributes and final counts, and reuse of a triangle builder after End.

#include "0_BasicTypes/OzmShapeDataHashedLists.h"

#include "0_BasicTypes/OzmProperty/OzmKnownShapePropertyDataRoles.h"
#include "0_BasicTypes/OzmShapeData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class OzmShapeDataHashedListsTest : public testing::Test
{
protected:
  void SetUp() override { OzmKnownShapePropertyDataRoles_c::CreateInstance(); }
  void TearDown() override { OzmKnownShapePropertyDataRoles_c::DestroyInstance(); }
};

std::vector<double> Values(OzmShapeDataBase_c &d, const char *szName)
{
  std::vector<double> v;
  OzmPropertyData_c *p = d.GetPropertyData(szName);
  if (!p) return v;
  for (int64_t i = 0; i < p->GetValueCount(); ++i)
    v.push_back(p->GetValueAsDouble(nullptr, nullptr, i));
  return v;
}

} // namespace

TEST_F(OzmShapeDataHashedListsTest, WeldingRules)
{
  OzmShapeDataBinary_c d;
  OzmHashedVertexList_c v(&d, nullptr);
  v.Begin(2);
  const double a[3] = {1.0, 2.0, 3.0}, b[3] = {1.000001, 2.0, 3.0}, far[3] = {1.0 + 1.024, 2.0, 3.0};
  EXPECT_EQ(v.AddVertex(a, true), 0);
  EXPECT_EQ(v.AddVertex(b, true), 0) << "1e-6 apart: welded, nothing written";
  EXPECT_EQ(v.GetCount(), 1);
  EXPECT_EQ(v.FindVertex(b), 0);
  EXPECT_EQ(v.AddVertex(far, true), 1) << "same cell numbers 1.024 apart, but not within the tolerance";
  EXPECT_EQ(v.AddVertex(a, false), 2) << "unwelded add always appends";
  const double c[3] = {-5.0, 0.0, 0.0};
  EXPECT_EQ(v.AddVertex(c, false), 3);
  EXPECT_EQ(v.AddVertex(c, true), 4) << "an unwelded vertex is not in the index";
  v.nFirstWeldableIndex = v.GetCount();
  EXPECT_EQ(v.AddVertex(a, true), 5) << "earlier vertices are out of reach";
  EXPECT_EQ(v.AddVertex(b, true), 5);
  v.rWeldTolerance = v.rWeldTolerance2 = 0.0;
  EXPECT_EQ(v.AddVertex(a, true), 5) << "exact equality still welds";
  EXPECT_EQ(v.AddVertex(b, true), 6);
  // Crossing from cell 1023 to 0: a search range that wraps still finds the vertex.
  v.rWeldTolerance = 1e-5;
  v.rWeldTolerance2 = 1e-5 * 1e-5;
  double x = 0.0;
  for (double t = 0.0; t < 2.0; t += 1e-6)
    if (OzmCoordinateBucket(t) == 1023 && OzmCoordinateBucket(t + 1e-6) == 0) {
      x = t;
      break;
    }
  ASSERT_NE(x, 0.0);
  const double p[3] = {x, 7.0, 7.0}, q[3] = {x + 4e-6, 7.0, 7.0};
  const int32_t n = v.AddVertex(p, true);
  EXPECT_EQ(v.AddVertex(q, true), n);
  v.End();
  EXPECT_EQ(d.GetVertexCount(), v.GetCount());
  EXPECT_EQ(Values(d, "Vertex")[3 * 2], 1.0);
}

TEST_F(OzmShapeDataHashedListsTest, VertexAttributesAndGrowth)
{
  OzmShapeDataBinary_c d;
  OzmHashedVertexList_c v(&d, "VertexValue");
  v.Begin(1);
  const float rgba[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  const double uvw[3] = {0.5, 0.6, 0.7};
  for (int i = 0; i < 20000; ++i) {
    const double p[3] = {i * 0.01, 0.0, 0.0}, val = i;
    ASSERT_EQ(v.AddVertex(p, true, i == 3 ? rgba : nullptr, i < 5 ? uvw : nullptr, &val), i);
  }
  v.End();
  EXPECT_EQ(d.GetVertexCount(), 20000);
  EXPECT_EQ(d.GetPropertyDataElementCount("VertexRGBAColor"), 4) << "up to the last vertex that had one";
  EXPECT_EQ(d.GetPropertyDataElementCount("VertexUVW"), 5);
  EXPECT_EQ(d.GetPropertyDataElementCount("VertexValue"), 20000);
  EXPECT_FLOAT_EQ((float)Values(d, "VertexRGBAColor")[3 * 4 + 2], 0.3f);
  EXPECT_EQ(Values(d, "VertexValue")[19999], 19999.0);
  EXPECT_EQ(Values(d, "Vertex")[3 * 12345], 123.45);
  EXPECT_FALSE(d.GetPropertyData("Vertex")->IsValueRangesValid());
}

TEST_F(OzmShapeDataHashedListsTest, PointAndLineKeys)
{
  OzmShapeDataBinary_c d;
  OzmHashedPointList_c pt(&d);
  pt.Begin(0);
  EXPECT_EQ(pt.AddPoint(true, 7), 0);
  EXPECT_EQ(pt.AddPoint(true, 7), 0);
  EXPECT_EQ(pt.AddPoint(false, 7), 1);
  const int32_t anNoAlpha[4] = {255, 0, 0, 0}, anRed[4] = {255, 0, 0, 255};
  EXPECT_EQ(pt.AddPointWithColor(3, anNoAlpha), -1);
  EXPECT_EQ(pt.AddPointWithColor(3, anRed), 2);
  pt.End();
  EXPECT_EQ(Values(d, "Point"), (std::vector<double>{7, 7, 3}));
  EXPECT_DOUBLE_EQ(Values(d, "PointRGBAColor")[8], 1.0);

  OzmHashedLineList_c ln(&d, "LineValue", "LineA", nullptr);
  ln.Begin(0);
  EXPECT_EQ(ln.AddLine(true, 3, 5, true), 0);
  EXPECT_EQ(ln.AddLine(true, 5, 3, false), 0) << "stored smaller first: found in either order";
  EXPECT_EQ(ln.AddLine(true, 9, 8, false), 1);
  EXPECT_EQ(ln.AddLine(true, 9, 8, false), 2) << "stored larger first: never found again";
  EXPECT_EQ(ln.AddLine(true, 4, 4, true), -1);
  const float noAlpha[4] = {1, 1, 1, 0}, red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
  const int32_t nA = 42;
  const double rV = 2.5;
  EXPECT_EQ(ln.AddLineWithAttributes(true, 1, 2, noAlpha, nullptr, nullptr, nullptr, true), -1);
  EXPECT_EQ(ln.AddLineWithAttributes(true, 1, 2, red, &nA, nullptr, &rV, true), 3);
  EXPECT_EQ(ln.AddLineWithAttributes(true, 2, 1, green, nullptr, nullptr, nullptr, true), 3)
      << "colour replaced";
  ln.End();
  EXPECT_EQ(d.GetLineCount(), 4);
  EXPECT_EQ(Values(d, "Line"), (std::vector<double>{3, 5, 9, 8, 9, 8, 1, 2}));
  EXPECT_EQ(Values(d, "LineRGBAColor")[3 * 4 + 1], 1.0);
  EXPECT_EQ(Values(d, "LineA")[3], 42.0);
  EXPECT_EQ(Values(d, "LineValue")[3], 2.5);
  EXPECT_FALSE(d.GetPropertyData("Line")->IsValueRangesValid());
}

TEST_F(OzmShapeDataHashedListsTest, TriangleKeysAndWinding)
{
  OzmShapeDataBinary_c d;
  OzmHashedTriList_c tri(&d, nullptr, "TriangleID");
  tri.Begin(0);
  EXPECT_EQ(tri.AddUniqueTriangle(1, 2, 3), 0);
  EXPECT_EQ(tri.AddUniqueTriangle(3, 1, 2), 0);
  EXPECT_EQ(tri.AddUniqueTriangle(2, 1, 3), 0);
  EXPECT_EQ(tri.AddUniqueTriangle(6, 5, 4), 1);
  EXPECT_EQ(tri.AddUniqueTriangle(6, 5, 4), 2) << "stored unsorted: never found again";
  EXPECT_EQ(tri.AddUniqueTriangle(1, 2, 4), 3) << "shares the two smallest indices only";
  EXPECT_EQ(tri.AddTriangle(5, 5, 6), -1);
  tri.isReverseWinding = 1;
  EXPECT_EQ(tri.AddTriangleWithIntAttribute(0, 1, 2, nullptr, 9), 4);
  tri.End();
  EXPECT_EQ(d.GetTriangleCount(), 5);
  const std::vector<double> v = Values(d, "Triangle");
  EXPECT_EQ(std::vector<double>(v.begin() + 12, v.end()), (std::vector<double>{0, 2, 1}));
  EXPECT_EQ(Values(d, "TriangleID")[4], 9.0);
  int32_t a = 5, b = 2, c = 9;
  OzmHashedTriList_c::SortTriangleIndices(&a, &b, &c, true);
  EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({2, 9, 5}));
  OzmHashedTriList_c::SortTriangleIndices(&a, &b, &c, false);
  EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({2, 5, 9}));
}

// End frees the chain entries: the heads go back to empty with them, so a builder used again after End
// reads no freed memory and finds nothing stale.
TEST_F(OzmShapeDataHashedListsTest, TriangleBuilderAfterEnd)
{
  OzmShapeDataBinary_c d;
  OzmHashedTriList_c tri(&d);
  tri.Begin(0);
  for (int i = 0; i < 10000; ++i)
    tri.AddUniqueTriangle(i, i + 1, i + 2);
  tri.End();
  tri.Begin(0);
  EXPECT_EQ(tri.AddUniqueTriangle(0, 1, 2), 0);
  EXPECT_EQ(tri.AddUniqueTriangle(1, 2, 3), 1);
  EXPECT_EQ(tri.AddUniqueTriangle(0, 1, 2), 0);
  tri.End();
  EXPECT_EQ(d.GetTriangleCount(), 2);
}

TEST_F(OzmShapeDataHashedListsTest, QuadThroughVertexBuilder)
{
  OzmShapeDataBinary_c d;
  OzmHashedVertexList_c v(&d, "VertexValue");
  OzmHashedTriList_c tri(&d, nullptr, "TriangleID");
  v.Begin(0);
  tri.Begin(0);
  tri.rCurrentValue = 3.0;
  const double p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, p2[3] = {1, 1, 0}, p3[3] = {0, 1, 0};
  const int32_t anColor[4] = {255, 255, 255, 255};
  EXPECT_EQ(tri.AddQuad(&v, p0, p1, p2, p3, anColor, true, true, 7, nullptr), 3);
  EXPECT_EQ(tri.AddQuad(&v, p0, p1, p2, p3, anColor, true, false, 7, nullptr), 5) << "welded corners";
  v.End();
  tri.End();
  EXPECT_EQ(d.GetVertexCount(), 4);
  EXPECT_EQ(Values(d, "Triangle"),
            (std::vector<double>{0, 2, 1, 0, 3, 2, 0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2}));
  EXPECT_EQ(Values(d, "VertexValue"), (std::vector<double>{3, 3, 3, 3}));
}
