// Shape hierarchies: the supplementary bit table, padded bounds, exact records for one and two valid
// elements, invariants on random shapes (also far from the origin), the build's return rules, the check of
// damaged records, and traces of every kind against testing every element (also with offsets, in UVW space
// and with a cube-grid blend); the ray-box test against an exact slab test.

#include "0_BasicTypes/OzmShapeDataBVH.h"

#include "0_BasicTypes/OzmProperty/OzmKnownShapePropertyDataRoles.h"
#include "0_BasicTypes/OzmShapeData.h"
#include "0_BasicTypes/OzmShapeDataHashedLists.h"
#include "0_BasicTypes/OzmShapeDataTopology.h"
#include "0_BasicTypes/OzmShapeDataTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <vector>

namespace {

class OzmShapeDataBVHTest : public testing::Test
{
protected:
  void SetUp() override { OzmKnownShapePropertyDataRoles_c::CreateInstance(); }
  void TearDown() override { OzmKnownShapePropertyDataRoles_c::DestroyInstance(); }
};

void SetRecord(OzmShapeDataBase_c &d, const char *szName, int32_t eType, int32_t nComponents,
               const std::vector<double> &v)
{
  OzmPropertyData_c *p = d.GetOrCreatePropertyData(szName, 1);
  p->Initialize(eType, eOzmGeometricInterpretationNone, 0, nComponents, 1, 1, true);
  p->SetCount((int32_t)v.size() / nComponents);
  for (size_t i = 0; i < v.size(); ++i)
    p->SetValueR64(nullptr, (int64_t)i, v[i]);
}
void SetInts(OzmShapeDataBase_c &d, const char *szName, int32_t nComponents, const std::vector<double> &v)
{
  SetRecord(d, szName, eOzmPropertyTypeInt32, nComponents, v);
}
void SetVertices(OzmShapeDataBase_c &d, const std::vector<double> &v)
{
  SetRecord(d, "Vertex", eOzmPropertyTypeDouble, 3, v);
}

std::vector<double> Values(OzmShapeDataBase_c &d, const char *szName)
{
  std::vector<double> v;
  OzmPropertyData_c *p = d.GetPropertyData(szName);
  for (int64_t i = 0; p && i < p->GetValueCount(); ++i)
    v.push_back(p->GetValueAsDouble(nullptr, nullptr, i));
  return v;
}

// A view of the kind's records, with its pins.
struct View_s
{
  OzmBLOBDataPinList lcPins{__FILE__, __LINE__};
  OzmShapeDataPrimitiveAccess_c cAccess;
  OzmBVHView_c v;
  View_s(OzmShapeDataBase_c &d, int32_t eKind)
  {
    if (cAccess.Find(&d, eKind)) v = cAccess.Lock(lcPins);
  }
};

// Random triangles on a sphere of radius r around c, built through the hashed builders.
void MakeSphere(OzmShapeDataBase_c &d, int32_t nTriangles, double r, const double *c, uint32_t uSeed)
{
  std::mt19937 g(uSeed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  OzmHashedVertexList_c v(&d, nullptr);
  OzmHashedTriList_c t(&d);
  v.Begin(nTriangles * 3);
  t.Begin(nTriangles);
  for (int32_t i = 0; i < nTriangles; ++i) {
    double p[3], n = 0;
    for (double &x : p)
      x = u(g), n += x * x;
    n = std::sqrt(n) + 1e-12;
    int32_t an[3];
    for (int k = 0; k < 3; ++k) {
      double q[3];
      for (int a = 0; a < 3; ++a)
        q[a] = c[a] + r * p[a] / n + 0.05 * r * u(g);
      an[k] = v.AddVertex(q, false);
    }
    t.AddTriangle(an[0], an[1], an[2]);
  }
  v.End();
  t.End();
}

// Every listed element once, only valid ones; each node box encloses its children and its elements.
void CheckInvariants(OzmShapeDataBase_c &d, int32_t eKind)
{
  View_s s(d, eKind);
  const OzmBVHView_c &v = s.v;
  ASSERT_TRUE(v.IsValid());
  const int32_t n = OzmShapeBVH_GetElementCount(&d, eKind);
  std::vector<int> lnSeen((size_t)n, 0);
  for (int32_t k = 0; k < v.nPrimitives; ++k)
    ++lnSeen[(size_t)v.pnPrimitiveList[k]];
  double arMin[3], arMax[3], arPad[3];
  OzmShapeData_GetPaddedVertexBoundingBox(&d, arMin, arMax, arPad);
  d.LockPrimitiveData(nullptr);
  for (int32_t e = 0; e < n; ++e) {
    OzmBB_c b;
    OzmShapeBVH_GetElementBox(&b, &d, eKind, e);
    ASSERT_EQ(lnSeen[(size_t)e], b.IsEmpty() ? 0 : 1) << e;
  }
  // Walk: each leaf's elements lie in the leaf box, each child box in its parent's.
  std::vector<std::pair<int32_t, int32_t>> lStack{{0, -1}};
  int32_t nLeaves = 0;
  while (!lStack.empty()) {
    const auto [i, nParent] = lStack.back();
    lStack.pop_back();
    const OzmBB_c cBox = v.GetNodeBoundingBox(i);
    if (nParent >= 0) {
      const OzmBB_c cParent = v.GetNodeBoundingBox(nParent);
      for (int a = 0; a < 3; ++a) {
        ASSERT_GE(cBox.arMin[a], cParent.arMin[a]);
        ASSERT_LE(cBox.arMax[a], cParent.arMax[a]);
      }
    }
    if (v.pnNode[i] >= 1) {
      lStack.push_back({i + v.pnNode[i], i});
      lStack.push_back({i + 1, i});
      continue;
    }
    ++nLeaves;
    for (int32_t k = v.pnLeafNode[-v.pnNode[i]]; k < v.pnLeafNode[-v.pnNode[i] + 1]; ++k) {
      OzmBB_c b;
      OzmShapeBVH_GetElementBox(&b, &d, eKind, v.pnPrimitiveList[k]);
      for (int a = 0; a < 3; ++a) {
        ASSERT_GE(b.arMin[a], cBox.arMin[a]);
        ASSERT_LE(b.arMax[a], cBox.arMax[a]);
      }
    }
  }
  d.UnlockPrimitiveData();
  EXPECT_EQ(nLeaves, v.nLeaves);
  EXPECT_EQ(v.nNodes, 2 * v.nLeaves - 1);
  for (int a = 0; a < 3; ++a)
    EXPECT_EQ(v.arOrigin[a], arMin[a]);
}

std::set<std::pair<int32_t, int32_t>> Hits(const OzmIntersectionList_c &l)
{
  std::set<std::pair<int32_t, int32_t>> s;
  for (const OzmIntersection_c &i : l)
    s.insert({i.nElement, i.nSubElement});
  return s;
}

std::vector<std::pair<int32_t, int32_t>> SortedHits(const OzmIntersectionList_c &l)
{
  std::vector<std::pair<int32_t, int32_t>> v;
  for (const OzmIntersection_c &i : l)
    v.push_back({i.nElement, i.nSubElement});
  std::sort(v.begin(), v.end());
  return v;
}

} // namespace

TEST_F(OzmShapeDataBVHTest, SupplementaryBitTable)
{
  for (int32_t v = 0; v <= 38; ++v) {
    OzmShapeSupplementaryDataSet s;
    s.Set(v);
    uint8_t au[5] = {0, 0, 0, 0, 0};
    au[v / 8] = (uint8_t)(1u << (v % 8));
    EXPECT_EQ(memcmp(s.au, au, 5), 0) << v;
    EXPECT_TRUE(s.Test(v));
    EXPECT_EQ(s.IsSubsetOf(OzmShapeSupplementaryDataSet::Standard()), v <= 11) << v;
    EXPECT_EQ(s.IsSubsetOf(OzmShapeSupplementaryDataSet::AllBVH()), v >= 1 && v <= 9) << v;
  }
  const uint8_t auAll[5] = {0xFE, 0x03, 0, 0, 0};
  EXPECT_EQ(memcmp(OzmShapeSupplementaryDataSet::AllBVH().au, auAll, 5), 0);
  EXPECT_EQ(OzmShapeBVH_GetSupplementaryValue(eOzmGeometricInterpretationTetrahedron), 6);
  EXPECT_EQ(OzmShapeBVH_GetSupplementaryValue(eOzmGeometricInterpretationCellConnection), 8);
  EXPECT_STREQ(OzmShapeBVH_GetRecordNames(eOzmGeometricInterpretationPolyline)[3], "BVHPolyLineBBMin");
  EXPECT_STREQ(OzmShapeBVH_GetRecordNames(eOzmGeometricInterpretationPolyline)[0], "BVHPolylineNode");
  EXPECT_STREQ(OzmShapeBVH_GetRecordNames(eOzmGeometricInterpretationPolyhedron)[2], "BVHCellPrimitiveList");
}

TEST_F(OzmShapeDataBVHTest, PaddedBounds)
{
  OzmShapeDataBinary_c d;
  double arMin[3], arMax[3], arPad[3];
  OzmShapeData_GetPaddedVertexBoundingBox(&d, arMin, arMax, arPad);
  EXPECT_GT(arMin[0], arMax[0]) << "no vertices: empty";
  // One vertex: widened by 0.1 on every axis (diagonal 0 counts as 1), then the minimum pad.
  SetVertices(d, {1.0, 2.0, 3.0});
  d.eImplicitTopology = eOzmImplicitTopologyPoints;
  OzmShapeData_GetPaddedVertexBoundingBox(&d, arMin, arMax, arPad);
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(arMax[a] - arMin[a], 0.2 + 2 * 5e-6, 1e-12);
    EXPECT_EQ(arPad[a], 5e-6);
  }
  // Flat in z: z widened by 0.1 x the diagonal; the pad of a long axis is its extent x 2^-22.
  SetVertices(d, {0, 0, 5, 3e3, 4e3, 5});
  OzmShapeData_GetPaddedVertexBoundingBox(&d, arMin, arMax, arPad);
  EXPECT_NEAR(arMax[2] - arMin[2], 2 * 500.0 + 2 * arPad[2], 1e-9);
  EXPECT_EQ(arPad[0], 3e3 * 0x1p-22);
  EXPECT_EQ(arMin[0], -arPad[0]);
}

TEST_F(OzmShapeDataBVHTest, ExactRecordsForOneAndTwoValidElements)
{
  // Lines 0 and 2 point outside the vertices: only line 1 has a box.
  OzmShapeDataBinary_c d;
  SetVertices(d, {0, 0, 0, 1, 2, 3, 4, 4, 4});
  SetInts(d, "Line", 2, {8, 7, 1, 2, -3, 9});
  ASSERT_TRUE(OzmShapeData_CreateLineBVH(&d));
  EXPECT_EQ(Values(d, "BVHLineNode"), (std::vector<double>{0}));
  EXPECT_EQ(Values(d, "BVHLineLeafNode"), (std::vector<double>{0, 1}));
  EXPECT_EQ(Values(d, "BVHLinePrimitiveList"), (std::vector<double>{1}));
  EXPECT_EQ(d.GetPropertyDataElementCount("BVHLineBBMin"), 3);
  EXPECT_EQ(d.GetPropertyDataElementCount("BVHLineBBMax"), 1);
  {
    View_s s(d, eOzmGeometricInterpretationLine);
    const OzmBB_c b = s.v.GetNodeBoundingBox(0);
    EXPECT_NEAR(b.arMin[0], 1.0, 1e-4);
    EXPECT_NEAR(b.arMax[2], 4.0, 1e-4);
    EXPECT_LE(b.arMin[0], 1.0);
    EXPECT_GE(b.arMax[2], 4.0);
  }
  EXPECT_FALSE(OzmShapeData_CreateLineBVH(&d)) << "never rebuilt in place";

  // Two valid elements (0 and 2): three nodes (2, 0, -1).
  SetInts(d, "Line", 2, {0, 1, 5, 9, 1, 2});
  d.ClearDerivedData(false);
  OzmShapeData_DeleteBVH(&d, eOzmGeometricInterpretationLine);
  ASSERT_TRUE(OzmShapeData_CreateLineBVH(&d));
  EXPECT_EQ(Values(d, "BVHLineNode"), (std::vector<double>{2, 0, -1}));
  EXPECT_EQ(Values(d, "BVHLineLeafNode"), (std::vector<double>{0, 1, 2}));
  std::vector<double> lPrims = Values(d, "BVHLinePrimitiveList");
  std::sort(lPrims.begin(), lPrims.end());
  EXPECT_EQ(lPrims, (std::vector<double>{0, 2}));
  CheckInvariants(d, eOzmGeometricInterpretationLine);
  EXPECT_EQ(d.GetPropertyData("BVHLineNode")->GetFlag(1), 1) << "supplementary mark";
}

TEST_F(OzmShapeDataBVHTest, BuildReturnRules)
{
  OzmShapeDataBinary_c d;
  EXPECT_FALSE(OzmShapeData_CreateTriangleBVH(&d)) << "no elements";
  EXPECT_EQ(d.GetPropertyData("BVHTriangleNode"), nullptr);
  SetInts(d, "Triangle", 3, {0, 1, 2});
  EXPECT_FALSE(OzmShapeData_CreateTriangleBVH(&d)) << "no vertices";
  ASSERT_NE(d.GetPropertyData("BVHTriangleNode"), nullptr);
  EXPECT_EQ(d.GetPropertyDataElementCount("BVHTriangleNode"), 0);
  // Every element invalid: true, the five records go; a user's empty record stays.
  SetVertices(d, {0, 0, 0});
  SetInts(d, "Triangle", 3, {5, 6, 7});
  d.GetOrCreatePropertyData("UsersEmpty", 1);
  EXPECT_TRUE(OzmShapeData_CreateTriangleBVH(&d));
  EXPECT_EQ(d.GetPropertyData("BVHTriangleNode"), nullptr);
  EXPECT_EQ(d.GetPropertyData("BVHTriangleBBMax"), nullptr);
  EXPECT_NE(d.GetPropertyData("UsersEmpty"), nullptr);
}

TEST_F(OzmShapeDataBVHTest, InvariantsOnRandomShapes)
{
  for (const double rOffset : {0.0, 6e6}) {
    OzmShapeDataBinary_c d;
    const double c[3] = {rOffset, -rOffset, 0.5 * rOffset};
    MakeSphere(d, 5000, 3.0, c, 7);
    ASSERT_TRUE(OzmShapeData_CreateTriangleBVH(&d));
    CheckInvariants(d, eOzmGeometricInterpretationTriangle);
    // Relative boxes stay small floats near the far origin.
    View_s s(d, eOzmGeometricInterpretationTriangle);
    EXPECT_LT(std::fabs(s.v.prBBMax[0]), 100.0f);
    d.eImplicitTopology = eOzmImplicitTopologyPoints;
    ASSERT_TRUE(OzmShapeData_CreatePointBVH(&d));
    CheckInvariants(d, eOzmGeometricInterpretationPoint);
  }
}

// Damaged records (as a file could bring them) are not descended into: the query tests every element
// behind the box filter instead, and finds the same hits.
TEST_F(OzmShapeDataBVHTest, DamagedRecordsAreNotDescended)
{
  OzmShapeDataBinary_c d;
  const double c[3] = {0, 0, 0};
  MakeSphere(d, 200, 1.0, c, 3);
  ASSERT_TRUE(OzmShapeData_CreateTriangleBVH(&d));
  // A ray through the centre of triangle 0.
  const std::vector<double> lV = Values(d, "Vertex");
  const std::vector<double> lT = Values(d, "Triangle");
  double m[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k)
    for (int a = 0; a < 3; ++a)
      m[a] += lV[3 * (size_t)lT[(size_t)k] + (size_t)a] / 3.0;
  OzmTraceContext_c t;
  const double a[3] = {m[0] * 5, m[1] * 5, m[2] * 5}, b[3] = {-m[0], -m[1], -m[2]};
  t.SetRay(a, b);
  OzmIntersectionList_c lGood;
  OzmShapeData_Trace(&d, eOzmGeometricInterpretationTriangle, true, &lGood, t);
  ASSERT_FALSE(lGood.empty());
  const std::vector<double> lNodes = Values(d, "BVHTriangleNode");
  struct Case_s
  {
    const char *szName;
    int32_t nIndex;
    double rValue;
  } aCases[] = {
      {"BVHTriangleNode", 0, 1e6},          // child past the end
      {"BVHTriangleNode", 0, 1},            // second child equal to the first
      {"BVHTriangleNode", 1, -1e6},         // leaf past the leaf table
      {"BVHTriangleLeafNode", 1, 1e6},      // leaf range past the primitive list
      {"BVHTriangleLeafNode", 0, 3},        // first leaf not at 0
      {"BVHTrianglePrimitiveList", 0, 1e6}, // element out of range: skipped
  };
  for (const Case_s &r : aCases) {
    OzmShapeDataBinary_c e;
    e.CopyFrom(&d, 1);
    OzmPropertyData_c *p = e.GetPropertyData(r.szName);
    p->SetValueR64(nullptr, r.nIndex, r.rValue);
    OzmIntersectionList_c l;
    OzmShapeData_Trace(&e, eOzmGeometricInterpretationTriangle, true, &l, t);
    if (std::string(r.szName) == "BVHTrianglePrimitiveList")
      EXPECT_LE(l.size(), lGood.size());
    else
      EXPECT_EQ(Hits(l), Hits(lGood)) << r.szName << " " << r.nIndex;
  }
  // Two inner nodes sharing a child (a graph, not a tree) is refused too.
  if (lNodes.size() > 4 && lNodes[0] >= 1 && lNodes[1] >= 1) {
    OzmShapeDataBinary_c e;
    e.CopyFrom(&d, 1);
    e.GetPropertyData("BVHTriangleNode")->SetValueR64(nullptr, 1, lNodes[0] - 1);
    View_s s(e, eOzmGeometricInterpretationTriangle);
    EXPECT_FALSE(s.v.IsValid());
  }
}

TEST_F(OzmShapeDataBVHTest, RayBoxAgainstSlabs)
{
  std::mt19937 g(11);
  std::uniform_real_distribution<double> u(-2.0, 2.0);
  std::uniform_int_distribution<int> z(0, 3);
  int nChecked = 0;
  for (int i = 0; i < 200000; ++i) {
    double o[3], e[3], lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
      o[a] = u(g);
      e[a] = z(g) == 0 ? o[a] : u(g); // a quarter of the components are zero
      const double p = u(g), q = u(g);
      lo[a] = std::min(p, q);
      hi[a] = std::max(p, q);
    }
    OzmTraceContext_c t;
    t.SetRay(o, e);
    // Exact slabs in long double; cases within 1e-9 of touching are left out.
    long double t0 = 0, t1 = 1e30L, rMargin = 1e30L;
    bool isMiss = false;
    for (int a = 0; a < 3; ++a) {
      const long double dd = (long double)e[a] - o[a];
      if (dd == 0) {
        rMargin = std::min(
            rMargin, std::min(std::fabs((long double)o[a] - lo[a]), std::fabs((long double)o[a] - hi[a])));
        isMiss = isMiss || o[a] < lo[a] || o[a] > hi[a];
        continue;
      }
      long double ta = (lo[a] - o[a]) / dd, tb = (hi[a] - o[a]) / dd;
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
    }
    rMargin = std::min(rMargin, std::fabs(t1 - t0));
    if (rMargin < 1e-9) continue;
    ++nChecked;
    ASSERT_EQ(t.RayHitsBox(lo, hi), !isMiss && t0 <= t1) << "class " << t.GetRayClass() << " case " << i;
  }
  EXPECT_GT(nChecked, 190000);
  // Classes: along +z, a zero direction, and a mixed one.
  OzmTraceContext_c t;
  const double o[3] = {0, 0, 0}, pz[3] = {0, 0, 1}, mpo[3] = {-1, 1, 0};
  t.SetRay(o, pz);
  EXPECT_EQ(t.GetRayClass(), 12);
  t.SetRay(o, o);
  EXPECT_EQ(t.GetRayClass(), 12);
  t.SetRay(o, mpo);
  EXPECT_EQ(t.GetRayClass(), 23);
}

// Each kind: the query with its hierarchy, without it, and every element tested give the same hits.
TEST_F(OzmShapeDataBVHTest, TracesAgainstEveryElement)
{
  OzmShapeDataBinary_c d;
  const double c[3] = {0, 0, 0};
  MakeSphere(d, 3000, 1.0, c, 5);
  const int32_t nVertex = d.GetVertexCount();
  std::mt19937 g(9);
  std::uniform_int_distribution<int32_t> v(0, nVertex - 1);
  std::vector<double> lPoints, lLines, lPolyIC, lPolyV, lPolygonIC, lPolygonV, lTetra;
  for (int i = 0; i < 600; ++i) {
    lPoints.push_back(v(g));
    lLines.insert(lLines.end(), {(double)v(g), (double)v(g)});
    lPolyIC.insert(lPolyIC.end(),
                   {(double)(4 * i), (double)(4 | (i % 2 ? OZMSHAPE_POLYLINE_CLOSED_BIT : 0))});
    lPolygonIC.insert(lPolygonIC.end(), {(double)(4 * i), 4.0});
    lTetra.insert(lTetra.end(), {(double)v(g), (double)v(g), (double)v(g), (double)v(g)});
    for (int k = 0; k < 4; ++k) {
      lPolyV.push_back(v(g));
      lPolygonV.push_back(v(g));
    }
  }
  SetInts(d, "Point", 1, lPoints);
  SetInts(d, "Line", 2, lLines);
  SetInts(d, "PolylineIndexAndCount", 2, lPolyIC);
  SetInts(d, "PolylineVertex", 1, lPolyV);
  SetInts(d, "PolygonIndexAndCount", 2, lPolygonIC);
  SetInts(d, "PolygonVertex", 1, lPolygonV);
  SetInts(d, "Tetrahedron", 4, lTetra);
  const int32_t aeKinds[] = {1, 2, 3, 4, 5, 7};
  OzmShapeDataBinary_c cNoBVH;
  cNoBVH.CopyFrom(&d, 1);
  for (int32_t eKind : aeKinds)
    ASSERT_TRUE(OzmShapeData_CreateBVH(&d, eKind)) << eKind;
  std::uniform_real_distribution<double> u(-1.2, 1.2);
  int nHits = 0;
  for (int r = 0; r < 300; ++r) {
    OzmTraceContext_c t;
    const double a[3] = {u(g), u(g), -3.0}, b[3] = {u(g), u(g), 3.0};
    t.SetRay(a, b);
    t.rPickDistance = 0.02;
    for (int32_t eKind : aeKinds) {
      const bool isSurface = eKind == 4 || eKind == 5 || eKind == 7;
      OzmIntersectionList_c lBVH, lPlain, lAll;
      OzmShapeData_Trace(&d, eKind, isSurface, &lBVH, t);
      OzmShapeData_Trace(&cNoBVH, eKind, isSurface, &lPlain, t);
      OzmShapeData_TraceEveryElement(&d, eKind, &lAll, t);
      ASSERT_EQ(Hits(lBVH), Hits(lAll)) << "kind " << eKind << " ray " << r;
      ASSERT_EQ(Hits(lPlain), Hits(lAll)) << "kind " << eKind << " ray " << r;
      nHits += (int)lAll.size();
    }
  }
  EXPECT_GT(nHits, 1000);
  EXPECT_EQ(cNoBVH.GetPropertyData("BVHTriangleNode"), nullptr) << "queries create no records";
}

TEST_F(OzmShapeDataBVHTest, TraceStopsAtTheListLimit)
{
  // 1500 stacked triangles on the ray's path.
  OzmShapeDataBinary_c d;
  OzmHashedVertexList_c v(&d, nullptr);
  OzmHashedTriList_c t(&d);
  v.Begin(0);
  t.Begin(0);
  for (int i = 0; i < 1500; ++i) {
    const double p0[3] = {-1, -1, i * 0.01}, p1[3] = {1, -1, i * 0.01}, p2[3] = {0, 1, i * 0.01};
    t.AddTriangle(v.AddVertex(p0, false), v.AddVertex(p1, false), v.AddVertex(p2, false));
  }
  v.End();
  t.End();
  ASSERT_TRUE(OzmShapeData_CreateTriangleBVH(&d));
  OzmTraceContext_c c;
  const double a[3] = {0, 0, -1}, b[3] = {0, 0, 20};
  c.SetRay(a, b);
  OzmIntersectionList_c l;
  OzmShapeData_Trace(&d, eOzmGeometricInterpretationTriangle, true, &l, c);
  EXPECT_EQ((int)l.size(), c_nOzmIntersectionListLimit);
  OzmShapeData_Trace(&d, eOzmGeometricInterpretationTriangle, true, &l, c);
  EXPECT_EQ((int)l.size(), c_nOzmIntersectionListLimit);
}

// With offsets every element is also tested displaced: the hits are those of the trace itself plus those
// of the trace moved against each non-zero offset, each element tested once by the query (no duplicates);
// offsets that are all zero change nothing.
TEST_F(OzmShapeDataBVHTest, TracesWithOffsetsAgainstShiftedTraces)
{
  OzmShapeDataBinary_c d;
  const double c[3] = {0, 0, 0};
  MakeSphere(d, 2000, 1.0, c, 17);
  std::vector<double> lPoints;
  for (int32_t i = 0; i < d.GetVertexCount(); i += 3)
    lPoints.push_back(i);
  SetInts(d, "Point", 1, lPoints);
  for (int32_t eKind : {1, 4})
    ASSERT_TRUE(OzmShapeData_CreateBVH(&d, eKind));
  const OzmTraceOffsetList_c lcZero = {{{0, 0, 0}}, {{0, 0, 0}}};
  const OzmTraceOffsetList_c lcOffsets = {{{0, 0, 0}}, {{0.4, 0, 0}}, {{0, 0, 0}}, {{0, -0.3, 0.1}}};
  OzmShapeTraceArguments_s cZero, cOffsets;
  cZero.plcOffsets = &lcZero;
  cOffsets.plcOffsets = &lcOffsets;
  std::mt19937 g(3);
  std::uniform_real_distribution<double> u(-1.2, 1.2);
  int nShifted = 0;
  for (int r = 0; r < 100; ++r) {
    const double a[3] = {u(g), u(g), -3.0}, b[3] = {u(g), u(g), 3.0};
    OzmTraceContext_c t;
    t.SetRay(a, b);
    t.rPickDistance = 0.03;
    for (int32_t eKind : {1, 4}) {
      const bool isSurface = eKind == 4;
      OzmIntersectionList_c lExpected, lGot, lZero, lPlain;
      OzmShapeData_TraceEveryElement(&d, eKind, &lExpected, t);
      for (const OzmTraceOffset_s &o : lcOffsets) {
        const double *q = o.arOffset;
        if (q[0] == 0 && q[1] == 0 && q[2] == 0) continue;
        // The element displaced by q is met where the trace moved by -q meets the element.
        OzmTraceContext_c m;
        const double am[3] = {a[0] - q[0], a[1] - q[1], a[2] - q[2]};
        const double bm[3] = {b[0] - q[0], b[1] - q[1], b[2] - q[2]};
        m.SetRay(am, bm);
        m.rPickDistance = t.rPickDistance;
        OzmIntersectionList_c lMoved;
        OzmShapeData_TraceEveryElement(&d, eKind, &lMoved, m);
        nShifted += (int)lMoved.size();
        lExpected.insert(lExpected.end(), lMoved.begin(), lMoved.end());
      }
      OzmShapeData_Trace(&d, eKind, isSurface, &lGot, t, &cOffsets);
      ASSERT_EQ(SortedHits(lGot), SortedHits(lExpected)) << "kind " << eKind << " ray " << r;
      OzmShapeData_Trace(&d, eKind, isSurface, &lZero, t, &cZero);
      OzmShapeData_Trace(&d, eKind, isSurface, &lPlain, t);
      ASSERT_EQ(SortedHits(lZero), SortedHits(lPlain)) << "kind " << eKind << " ray " << r;
    }
  }
  EXPECT_GT(nShifted, 50);
}

// UVW mode traces the "VertexUVW" positions (here the sphere moved and squashed) without the hierarchy,
// which stands in world space; without UVW values the flag changes nothing.
TEST_F(OzmShapeDataBVHTest, TracesInUVWSpace)
{
  OzmShapeDataBinary_c d, cMoved;
  const double c[3] = {0, 0, 0};
  MakeSphere(d, 1500, 1.0, c, 23);
  std::vector<double> lUVW;
  for (double r : Values(d, "Vertex"))
    lUVW.push_back(r);
  for (size_t i = 0; i < lUVW.size(); i += 3) {
    lUVW[i] = 0.5 * lUVW[i] + 5.0;
    lUVW[i + 2] *= 0.25;
  }
  cMoved.CopyFrom(&d, 1);
  SetVertices(cMoved, lUVW);
  ASSERT_TRUE(OzmShapeData_CreateBVH(&d, eOzmGeometricInterpretationTriangle));
  OzmShapeDataBinary_c cWorld;
  cWorld.CopyFrom(&d, 1);
  SetRecord(d, "VertexUVW", eOzmPropertyTypeDouble, 3, lUVW);
  std::mt19937 g(4);
  std::uniform_real_distribution<double> u(-0.6, 0.6);
  int nHits = 0;
  for (int r = 0; r < 100; ++r) {
    const double a[3] = {5.0 + u(g), u(g), -3.0}, b[3] = {5.0 + u(g), u(g), 3.0};
    OzmTraceContext_c t;
    t.SetRay(a, b);
    t.isUVW = true;
    OzmIntersectionList_c lUVWHits, lMoved, lWorldFlag, lWorld;
    OzmShapeData_Trace(&d, eOzmGeometricInterpretationTriangle, true, &lUVWHits, t);
    OzmShapeData_TraceEveryElement(&cMoved, eOzmGeometricInterpretationTriangle, &lMoved, t);
    ASSERT_EQ(Hits(lUVWHits), Hits(lMoved)) << r;
    nHits += (int)lMoved.size();
    OzmShapeData_Trace(&cWorld, eOzmGeometricInterpretationTriangle, true, &lWorldFlag, t);
    t.isUVW = false;
    OzmShapeData_Trace(&cWorld, eOzmGeometricInterpretationTriangle, true, &lWorld, t);
    ASSERT_EQ(Hits(lWorldFlag), Hits(lWorld)) << r;
  }
  EXPECT_GT(nHits, 10);
}

// A cube grid of 2 x 2 x 1 cells squeezed into [0, 1] x [0, 1] x [0, 0.5]; the blend lattice spans
// [0, 2] x [0, 2] x [0, 1]. Fully blended, the cells stand on the lattice: a vertical ray meets the -k and
// +k faces of the cell the lattice puts there. Inactive cells are never met.
TEST_F(OzmShapeDataBVHTest, CellTracesWithACubeGridBlend)
{
  OzmShapeDataBinary_c d;
  d.eImplicitTopology = eOzmImplicitTopologyCubeGrid;
  d.cCubeGridSize[0] = d.cCubeGridSize[1] = 2;
  d.cCubeGridSize[2] = 1;
  std::vector<double> lV, lCorners, lIndex;
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        lV.insert(lV.end(), {0.5 * i, 0.5 * j, 0.5 * k});
  for (int cell = 0; cell < 4; ++cell) {
    if (cell == 1) {
      lIndex.push_back(-1);
      continue;
    }
    lIndex.push_back((double)lCorners.size());
    const int i = cell % 2, j = cell / 2;
    for (int q = 0; q < 8; ++q)
      lCorners.push_back((i + (q & 1)) + 3 * (j + ((q >> 1) & 1)) + 9 * (q >> 2));
  }
  SetVertices(d, lV);
  SetInts(d, "CubeGridVertex", 1, lCorners);
  SetInts(d, "CubeGridIndex", 1, lIndex);
  OzmShapeData_CreateBVH(&d, eOzmGeometricInterpretationPolyhedron);
  struct Case_s
  {
    double x, y, rBlend;
    std::set<int32_t> lnCells;
  };
  const Case_s acCases[] = {
      {0.75, 0.75, 0.0, {3}}, {0.75, 0.25, 0.0, {}}, {1.5, 1.5, 0.0, {}},  {0.75, 0.75, 1.0, {0}},
      {1.5, 1.5, 1.0, {3}},   {1.5, 0.5, 1.0, {}},   {0.5, 1.5, 1.0, {2}}, {1.2, 1.2, 0.5, {3}},
  };
  for (const Case_s &r : acCases) {
    OzmTraceContext_c t;
    const double a[3] = {r.x, r.y, 3.0}, b[3] = {r.x, r.y, -3.0};
    t.SetRay(a, b);
    t.rCubeGridBlendFactor = r.rBlend;
    const double aarLattice[4][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 1}, {0, 0, 0}};
    memcpy(t.aarBlendLattice, aarLattice, sizeof(aarLattice));
    for (bool isAlongRay : {true, false}) {
      OzmIntersectionList_c l;
      OzmShapeData_Trace(&d, eOzmGeometricInterpretationPolyhedron, isAlongRay, &l, t);
      std::set<int32_t> lnCells;
      for (const OzmIntersection_c &h : l)
        lnCells.insert(h.nElement);
      EXPECT_EQ(lnCells, r.lnCells) << r.x << ", " << r.y << " blend " << r.rBlend;
      if (r.rBlend != 0.0 && !r.lnCells.empty()) {
        EXPECT_EQ(Hits(l),
                  (std::set<std::pair<int32_t, int32_t>>{{*r.lnCells.begin(), 4}, {*r.lnCells.begin(), 5}}));
        for (const OzmIntersection_c &h : l)
          EXPECT_NEAR(h.arPoint[2], h.nSubElement == 4 ? 0.0 : r.rBlend * 0.5 + 0.5, 1e-12);
      }
    }
  }
}

// Requested items are built once, reported present, and removed again by their bits only.
TEST_F(OzmShapeDataBVHTest, SupplementaryDataProduceHasRemove)
{
  OzmShapeDataBinary_c d;
  const double c[3] = {1e5, 2e5, 3e5};
  MakeSphere(d, 500, 2.0, c, 13);
  OzmShapeSupplementaryDataSet s;
  s.Set(eOzmShapeSupplementaryDataBVHTriangle);
  s.Set(eOzmShapeSupplementaryDataRelativizedFloatVertices);
  s.Set(12 + 3);  // vertex to triangle
  s.Set(12 + 17); // triangle to triangle
  EXPECT_FALSE(OzmShapeData_HasSupplementaryData(&d, s));
  EXPECT_TRUE(OzmShapeData_HasSupplementaryData(&d, OzmShapeSupplementaryDataSet()));
  OzmShapeSupplementaryDataSet cNothing;
  cNothing.Set(eOzmShapeSupplementaryDataBVHLine); // no lines: nothing to build
  cNothing.Set(eOzmShapeSupplementaryDataCellCentroids);
  EXPECT_TRUE(OzmShapeData_HasSupplementaryData(&d, cNothing));
  OzmShapeData_ProduceSupplementaryData(&d, s);
  EXPECT_TRUE(OzmShapeData_HasSupplementaryData(&d, s));
  EXPECT_EQ(d.GetPropertyDataElementCount("VertexRelativizedFloat"), d.GetVertexCount());
  EXPECT_EQ(d.GetPropertyDataElementCount("VertexToTriangleIndexAndCount"), d.GetVertexCount());
  // Relativized vertices share the hierarchy's origin, and stay small floats far from the world origin.
  {
    View_s v(d, eOzmGeometricInterpretationTriangle);
    OzmPropertyData_c *p = d.GetPropertyData("VertexRelativizedFloat");
    OzmPropertyData_c *q = d.GetPropertyData("Vertex");
    for (int64_t i = 0; i < 30; ++i)
      EXPECT_NEAR(p->GetValueAsDouble(nullptr, nullptr, i) + v.v.arOrigin[i % 3],
                  q->GetValueAsDouble(nullptr, nullptr, i), 1e-2);
  }
  OzmShapeSupplementaryDataSet r;
  r.Set(eOzmShapeSupplementaryDataBVHTriangle);
  OzmShapeData_RemoveSupplementaryData(&d, r);
  EXPECT_EQ(d.GetPropertyData("BVHTriangleNode"), nullptr);
  EXPECT_NE(d.GetPropertyData("VertexRelativizedFloat"), nullptr);
  EXPECT_FALSE(OzmShapeData_HasSupplementaryData(&d, s));
  OzmShapeSupplementaryDataSet all;
  for (uint8_t &u : all.au)
    u = 0xFF;
  OzmShapeData_RemoveSupplementaryData(&d, all);
  EXPECT_EQ(d.GetPropertyData("VertexRelativizedFloat"), nullptr);
  EXPECT_EQ(d.GetPropertyData("TriangleToTriangle"), nullptr);
  EXPECT_EQ(d.GetTriangleCount(), 500);
}

// Cells made from tetrahedra: the cell hierarchy's traces agree with testing every cell.
TEST_F(OzmShapeDataBVHTest, CellTracesAgainstEveryElement)
{
  OzmShapeDataBinary_c d;
  std::mt19937 g(21);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> lV, lT;
  for (int i = 0; i < 400; ++i) {
    const double c[3] = {u(g), u(g), u(g)};
    for (int k = 0; k < 4; ++k)
      lV.insert(lV.end(), {c[0] + 0.2 * u(g), c[1] + 0.2 * u(g), c[2] + 0.2 * u(g)});
    lT.insert(lT.end(), {4.0 * i, 4.0 * i + 1, 4.0 * i + 2, 4.0 * i + 3});
  }
  SetVertices(d, lV);
  SetInts(d, "Tetrahedron", 4, lT);
  OzmShapeData_ConvertTetrahedraToPolyhedra(&d);
  ASSERT_EQ(d.GetPolyhedronCount(), 400);
  ASSERT_TRUE(OzmShapeData_CreateCellBVH(&d));
  CheckInvariants(d, eOzmGeometricInterpretationPolyhedron);
  int nHits = 0;
  for (int r = 0; r < 200; ++r) {
    OzmTraceContext_c t;
    const double a[3] = {u(g), u(g), -3.0}, b[3] = {u(g), u(g), 3.0};
    t.SetRay(a, b);
    OzmIntersectionList_c lBVH, lAll;
    OzmShapeData_Trace(&d, eOzmGeometricInterpretationPolyhedron, true, &lBVH, t);
    OzmShapeData_TraceEveryElement(&d, eOzmGeometricInterpretationPolyhedron, &lAll, t);
    ASSERT_EQ(Hits(lBVH), Hits(lAll)) << r;
    nHits += (int)lAll.size();
  }
  EXPECT_GT(nHits, 100);
}

// A cell whose face count says more faces than its records hold (as a file could): only the faces held
// count, for its box, its hierarchy and its traces.
TEST_F(OzmShapeDataBVHTest, CellFaceCountBoundedByItsRecords)
{
  OzmShapeDataBinary_c d;
  SetVertices(d, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
  SetInts(d, "Tetrahedron", 4, {0, 1, 2, 3});
  OzmShapeData_ConvertTetrahedraToPolyhedra(&d);
  d.GetPropertyData("PolyhedronIndexAndCount")->SetValueR64(nullptr, 1, 1 << 30);
  d.LockPrimitiveData(nullptr);
  EXPECT_EQ(OzmShapeBVH_GetCellFaceCount(&d, 0), 4);
  OzmBB_c b;
  OzmShapeBVH_GetElementBox(&b, &d, eOzmGeometricInterpretationPolyhedron, 0);
  d.UnlockPrimitiveData();
  EXPECT_EQ(b.arMax[0], 1.0);
  ASSERT_TRUE(OzmShapeData_CreateCellBVH(&d));
  OzmTraceContext_c t;
  const double a[3] = {0.2, 0.2, -1}, e[3] = {0.2, 0.2, 1};
  t.SetRay(a, e);
  OzmIntersectionList_c l;
  OzmShapeData_Trace(&d, eOzmGeometricInterpretationPolyhedron, true, &l, t);
  EXPECT_EQ(l.size(), 2u) << "enters and leaves";
  EXPECT_EQ(OzmShapeData_CreateAssociatedElementList(&d, 21)->GetValues(0).size(), 4u);
}

// Cell centres and their hierarchy as supplementary items: built on request, present afterwards, and
// removed by their own bits (removing the centres takes their hierarchy along).
TEST_F(OzmShapeDataBVHTest, CellCentresAndTheirHierarchy)
{
  OzmShapeDataBinary_c d;
  std::mt19937 g(5);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> lV, lT;
  for (int i = 0; i < 60; ++i) {
    const double c[3] = {10 + u(g), u(g), u(g)};
    lV.insert(lV.end(),
              {c[0], c[1], c[2], c[0] + 0.1, c[1], c[2], c[0], c[1] + 0.1, c[2], c[0], c[1], c[2] + 0.1});
    lT.insert(lT.end(), {4.0 * i, 4.0 * i + 1, 4.0 * i + 2, 4.0 * i + 3});
  }
  SetVertices(d, lV);
  SetInts(d, "Tetrahedron", 4, lT);
  OzmShapeData_ConvertTetrahedraToPolyhedra(&d);
  ASSERT_EQ(d.GetPolyhedronCount(), 60);
  OzmShapeSupplementaryDataSet s;
  s.Set(eOzmShapeSupplementaryDataCellCentroids);
  s.Set(eOzmShapeSupplementaryDataBVHCellCentroids);
  EXPECT_FALSE(OzmShapeData_HasSupplementaryData(&d, s));
  OzmShapeData_ProduceSupplementaryData(&d, s);
  EXPECT_TRUE(OzmShapeData_HasSupplementaryData(&d, s));
  const std::vector<double> lC = Values(d, "CellCenterVertex");
  ASSERT_EQ(lC.size(), 180u);
  for (int a = 0; a < 3; ++a)
    EXPECT_NEAR(lC[(size_t)(3 * 7 + a)], lV[(size_t)(12 * 7 + a)] + 0.025, 1e-12)
        << "the tetrahedron's centroid";

  {
    View_s v(d, c_eOzmShapeBVHCellCenter);
    ASSERT_TRUE(v.v.IsValid());
    EXPECT_EQ(v.v.nNodes, 2 * v.v.nLeaves - 1);
    std::vector<int32_t> lnCells(v.v.pnPrimitiveList, v.v.pnPrimitiveList + v.v.nPrimitives);
    std::sort(lnCells.begin(), lnCells.end());
    for (int32_t i = 0; i < 60; ++i)
      ASSERT_EQ(lnCells[(size_t)i], i);
    const OzmBB_c cRoot = v.v.GetNodeBoundingBox(0);
    for (int32_t i = 0; i < 60; ++i)
      for (int a = 0; a < 3; ++a) {
        EXPECT_LE(cRoot.arMin[a], lC[(size_t)(3 * i + a)] + 1e-6);
        EXPECT_GE(cRoot.arMax[a], lC[(size_t)(3 * i + a)] - 1e-6);
      }
  }

  OzmShapeSupplementaryDataSet r;
  r.Set(eOzmShapeSupplementaryDataBVHCellCentroids);
  OzmShapeData_RemoveSupplementaryData(&d, r);
  EXPECT_EQ(d.GetPropertyData("BVHCellCenterNode"), nullptr);
  EXPECT_NE(d.GetPropertyData("CellCenterVertex"), nullptr);
  OzmShapeData_ProduceSupplementaryData(&d, s);
  r.Set(eOzmShapeSupplementaryDataCellCentroids);
  OzmShapeData_RemoveSupplementaryData(&d, r);
  EXPECT_EQ(d.GetPropertyData("CellCenterVertex"), nullptr);
  EXPECT_EQ(d.GetPropertyData("BVHCellCenterNode"), nullptr);
}
