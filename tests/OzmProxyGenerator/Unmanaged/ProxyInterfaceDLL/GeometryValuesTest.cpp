// Geometry values: the worked polygon layouts, knot counts, clearing, equality, self-assignment and
// copies made through the engine's value interfaces.
#include "GeometryValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace Ozm::ProxyLib;

namespace {

const int32_t c_anVertices[5] = {10, 11, 12, 13, 14};
const Triangle c_aTriangles[5] = {{0, 1, 2}, {1, 2, 3}, {2, 3, 4}, {3, 4, 0}, {4, 0, 1}};

} // namespace

TEST(GeometryValuesTest, PolygonLayouts)
{
  struct Case_s
  {
    int32_t nHinge;
    const Triangle *pTriangles;
    int64_t nSize;
    int64_t nTriangles;
    int64_t nTriangulationPosition; // -1: none
  } aCases[] = {
      {7, c_aTriangles, 21, 5, 6},
      {-1, c_aTriangles, 14, 3, 5},
      {7, nullptr, 6, 0, -1},
      {-1, nullptr, 5, 0, -1},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(std::to_string(c.nHinge) + (c.pTriangles ? " with triangles" : ""));
    const Polygon p(5, c_anVertices, c.nHinge, c.pTriangles);
    EXPECT_EQ(p.Size(), c.nSize);
    EXPECT_EQ(p.TotalVertexIndexCount(), c.nSize);
    EXPECT_EQ(p.VertexCount(), 5);
    EXPECT_EQ(memcmp(p.Vertices(), c_anVertices, sizeof c_anVertices), 0);
    EXPECT_EQ(p.HasHingeVertex(), c.nHinge >= 0);
    if (c.nHinge >= 0) {
      EXPECT_EQ(p.Data()[5], c.nHinge);
    }
    EXPECT_EQ(p.ExplicitTriangulationCount(), c.nTriangles);
    EXPECT_EQ(p.ExplicitTriangulationIndexCount(), 3 * c.nTriangles);
    EXPECT_EQ(p.HasExplicitTriangulation(), c.nTriangulationPosition >= 0);
    if (c.nTriangulationPosition < 0) {
      EXPECT_EQ(p.ExplicitTriangulationIndex(), nullptr);
      continue;
    }
    EXPECT_EQ(p.ExplicitTriangulationIndex(), p.Data() + c.nTriangulationPosition);
    for (int64_t i = 0; i < c.nTriangles; ++i) {
      EXPECT_EQ(p.ExplicitTriangulation()[i].Vertex0, c_aTriangles[i].Vertex0);
      EXPECT_EQ(p.ExplicitTriangulation()[i].Vertex2, c_aTriangles[i].Vertex2);
    }
  }
  // Too few vertices for a triangulation without a hinge: none.
  const Polygon oSmall(1, c_anVertices, -1, c_aTriangles);
  EXPECT_FALSE(oSmall.HasExplicitTriangulation());
  EXPECT_EQ(oSmall.Size(), 1);
}

TEST(GeometryValuesTest, PolygonSetDataChangesOnlyTheCombinedArray)
{
  Polygon p(5, c_anVertices, 7, c_aTriangles);
  const int32_t an[3] = {1, 2, 3};
  p.SetData(3, an);
  EXPECT_EQ(p.Size(), 3);
  EXPECT_EQ(p.VertexCount(), 5);
  EXPECT_EQ(p.HingeVertex(), 7);
  EXPECT_TRUE(p.HasExplicitTriangulation());
  Polygon q(5, c_anVertices, 7, c_aTriangles);
  q = q;
  EXPECT_EQ(q, Polygon(5, c_anVertices, 7, c_aTriangles));
  q.SetData(q.Size(), q.Data());
  EXPECT_EQ(q, Polygon(5, c_anVertices, 7, c_aTriangles));
  q.Clear();
  EXPECT_EQ(q, Polygon());
}

TEST(GeometryValuesTest, KnotCountsFollowVertexCountsAndDegrees)
{
  const double adKnots[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const int32_t anIndices[20] = {};
  const double adWeights[20] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

  SplineCurve c;
  c.SetKnotVectorData(adKnots); // before any vertices: nothing
  EXPECT_EQ(c.KnotVectorCount(), 0);
  c.SetVertexData(5, anIndices, adWeights);
  c.SetKnotVectorData(adKnots);
  EXPECT_EQ(c.KnotVectorCount(), 9);

  SplineSurface s;
  s.SetVertexData(4, 5, anIndices, adWeights);
  s.SetDegreeU(3);
  s.SetDegreeV(2);
  s.SetKnotVectorData(adKnots);
  EXPECT_EQ(s.KnotVectorCount(), 16);

  SplineCurve d;
  d.SetVertexData(6, anIndices, adWeights);
  d.SetDegree(2);
  d.SetKnotVectorData(adKnots);
  const SplineCurve oCopy(static_cast<const Ozm::KavraLib::ISplineCurve &>(d));
  EXPECT_EQ(oCopy.KnotVectorCount(), 9);
  EXPECT_EQ(oCopy, d);
  const SplineSurface oSurfaceCopy(s);
  EXPECT_EQ(oSurfaceCopy, s);
  EXPECT_EQ(oSurfaceCopy.KnotVectorCount(), 16);
}

TEST(GeometryValuesTest, SplineClearAndEquality)
{
  SplineCurve c;
  EXPECT_FALSE(c.IsClosed());
  EXPECT_EQ(c.Degree(), 3);
  c.Clear();
  EXPECT_TRUE(c.IsClosed());
  EXPECT_EQ(c.Degree(), 0);
  SplineSurface s;
  s.Clear();
  EXPECT_TRUE(s.IsClosedU());
  EXPECT_TRUE(s.IsClosedV());
  EXPECT_EQ(s.DegreeU(), 0);
  EXPECT_EQ(s.DegreeV(), 0);

  const int32_t an[3] = {1, 2, 3};
  const double ad[3] = {1, 2, 3};
  const double adKnots[7] = {0, 0, 0, 0, 1, 1, 1};
  SplineCurve a, b;
  a.SetVertexData(3, an, ad);
  b.SetVertexData(3, an, ad);
  a.SetKnotVectorData(adKnots);
  EXPECT_EQ(a, b); // one without knots
  b.SetVertexData(2, an, ad);
  EXPECT_NE(a, b);
  const double adNaN[3] = {1, std::nan(""), 3};
  a.SetVertexData(3, an, adNaN);
  const SplineCurve oCopy(a);
  EXPECT_NE(oCopy, a);
  a = a;
  EXPECT_EQ(a.VertexCount(), 3);
}

TEST(GeometryValuesTest, ArraysLabelsAndRings)
{
  IntArray a;
  const int32_t an[4] = {4, 3, 2, 1};
  a.Assign(5, nullptr);
  EXPECT_EQ(a.Size(), 0);
  EXPECT_EQ(a.Data(), nullptr);
  a.Assign(-3, an);
  EXPECT_EQ(a.Size(), 0);
  a.Assign(4, an);
  a.SetData(a.Size(), a.Data());
  EXPECT_EQ(a, IntArray(4, an));
  a.SetData((int64_t(1) << 32) + 2, an); // narrowed to 2
  EXPECT_EQ(a.Size(), 2);
  a.Clear();
  EXPECT_EQ(a.Size(), 0);

  Polyline p;
  p.SetLabel(nullptr);
  EXPECT_FALSE(p.HasLabel());
  EXPECT_STREQ(p.Label(), "");
  Polyline q(0, nullptr, "", false);
  EXPECT_EQ(p, q);
  p.Assign(4, an, "top", true);
  p.Clear();
  EXPECT_TRUE(p.IsClosed());
  EXPECT_FALSE(p.HasLabel());

  GisPolygonOuterRing r(9, 4, an);
  r.Clear();
  EXPECT_EQ(r.ContourPolylineID(), 9);
  EXPECT_EQ(r.Size(), 0);

  GisPolygon g;
  g.Assign(3, nullptr);
  EXPECT_EQ(g.Size(), 0);
  GisPolygonOuterRing oRing(5, 4, an);
  Ozm::KavraLib::IGisPolygonOuterRing *apRings[1] = {&oRing};
  g.Assign(1, apRings);
  oRing.SetContourPolylineID(6);
  EXPECT_EQ(g.Data()[0]->ContourPolylineID(), 5);
  g = g;
  EXPECT_EQ(g.Size(), 1);
  EXPECT_EQ(g.Data()[0]->Size(), 4);
  g.SetData(g.Size(), g.Data());
  EXPECT_EQ(g.Data()[0]->ContourPolylineID(), 5);

  Cell *pCell = new Cell(4, an);
  EXPECT_EQ(pCell->Faces()[3], 1);
  pCell->Destroy();
  (new Polygon(5, c_anVertices, -1, nullptr))->Destroy();
  (new Polyline(4, an, "x", false))->Destroy();
  (new GisPolygonOuterRing(1, 4, an))->Destroy();
}
