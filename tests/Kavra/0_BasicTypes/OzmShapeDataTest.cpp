// Shape data: element counts per layout, polygon triangles (strip, fan, explicit, heightmap cells, cube-grid
// faces), element boxes, used-vertex marking and remapping, cube-grid subsets, and the 132-byte header and
// shape data files, whose damaged sizes and newer versions are refused.

#include "0_BasicTypes/OzmShapeData.h"

#include "0_BasicTypes/OzmProperty/OzmKnownShapePropertyDataRoles.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapeFixedSizeElement.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapePolygon.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapePolyhedron.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapePolyline.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapeSpline.h"
#include "2_Misc/OzmFile.h"
#include "3_Collections/OzmBLOB.h"
#include "3_Collections/OzmBLOBData.h"
#include "common/OzmTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class OzmShapeDataTest : public testing::Test
{
protected:
  void SetUp() override { OzmKnownShapePropertyDataRoles_c::CreateInstance(); }
  void TearDown() override { OzmKnownShapePropertyDataRoles_c::DestroyInstance(); }
};

void SetInts(OzmShapeDataBase_c &d, const char *szName, const std::vector<int32_t> &v)
{
  OzmPropertyData_c *p = d.GetOrCreatePropertyDataDefault(szName);
  p->SetCount((int32_t)v.size() / p->GetComponentCount());
  for (size_t i = 0; i < v.size(); ++i)
    p->SetValueR64(nullptr, (int64_t)i, v[i]);
}

void SetDoubles(OzmShapeDataBase_c &d, const char *szName, const std::vector<double> &v)
{
  OzmPropertyData_c *p = d.GetOrCreatePropertyDataDefault(szName);
  p->SetCount((int32_t)v.size() / p->GetComponentCount());
  for (size_t i = 0; i < v.size(); ++i)
    p->SetValueR64(nullptr, (int64_t)i, v[i]);
}

std::vector<int32_t> Triangle(OzmShapeDataBase_c &d, int32_t nPolygon, int32_t k)
{
  int32_t an[3] = {-9, -9, -9};
  if (OzmShapePolygon_c::StaticGetTriangle(nullptr, &d, nPolygon, k, an) != 3) return {};
  return {an[0], an[1], an[2]};
}

std::vector<uint8_t> Bytes(const OzmBLOB_c &r)
{
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const uint8_t *p = static_cast<const uint8_t *>(r.GetPinnedBuffer(lcPins));
  return p ? std::vector<uint8_t>(p, p + r.GetSize()) : std::vector<uint8_t>();
}

} // namespace

TEST_F(OzmShapeDataTest, CountsPerLayout)
{
  OzmShapeDataBinary_c d;
  EXPECT_EQ(d.eImplicitTopology, eOzmImplicitTopologyNone);
  EXPECT_TRUE(d.cBoundingBox.IsEmpty());
  EXPECT_EQ(d.aoPropertyTexture0, -1);
  EXPECT_TRUE(d.IsEmpty());
  EXPECT_EQ(d.GetDefaultStorageStrategy()->GetOzmPropertyDataCount(), 0);
  EXPECT_EQ(d.GetOrCreatePropertyDataDefault("Vertex")->GetComponentCount(), 3) << "formats from the roles";

  // A point set: 5 vertices are 5 points; its tetrahedra do not count.
  SetDoubles(d, "Vertex", std::vector<double>(15, 1.0));
  SetInts(d, "Tetrahedron", {0, 1, 2, 3});
  d.eImplicitTopology = eOzmImplicitTopologyPoints;
  EXPECT_EQ(d.GetPointCount(), 5);
  EXPECT_EQ(d.GetTetrahedronCount(), 0);
  EXPECT_EQ(d.GetElementCount(1), 5);
  EXPECT_EQ(d.GetElementCount(99), 0);

  // Heightmaps: 3 x 1 has no polygons; 3 x 2 with heights has 2 and 4 triangles; Clear keeps the size.
  OzmShapeDataBinary_c h;
  h.eImplicitTopology = eOzmImplicitTopologyHeightmap;
  h.cHeightmapSize[0] = 3;
  h.cHeightmapSize[1] = 1;
  EXPECT_EQ(h.GetVertexCount(), 3);
  EXPECT_EQ(h.GetPolygonCount(), 0);
  h.cHeightmapSize[1] = 2;
  SetDoubles(h, "Height", {0, 1, 2, 3, 4, 5});
  EXPECT_EQ(h.GetPolygonCount(), 2);
  EXPECT_EQ(h.GetPolygonTriangleCount(), 4);
  h.Clear();
  EXPECT_EQ(h.GetVertexCount(), 6);
  EXPECT_EQ(h.GetPolygonCount(), 0) << "no heights";

  // A cube grid of 2 x 3 x 4: 24 cells, 144 faces; one whose cell count does not fit has none.
  OzmShapeDataBinary_c g;
  g.eImplicitTopology = eOzmImplicitTopologyCubeGrid;
  g.cCubeGridSize[0] = 2;
  g.cCubeGridSize[1] = 3;
  g.cCubeGridSize[2] = 4;
  EXPECT_EQ(g.GetPolyhedronCount(), 24);
  EXPECT_EQ(g.GetPolygonCount(), 144);
  g.cCubeGridSize[0] = g.cCubeGridSize[1] = g.cCubeGridSize[2] = 70000;
  EXPECT_EQ(g.GetPolyhedronCount(), 0);
  EXPECT_EQ(g.GetPolygonCount(), 0);

  OzmShapeDataBinary_c k;
  SetInts(k, "Triangle", {0, 1, 2});
  SetInts(k, "PolygonIndexAndCount", {0, 3});
  EXPECT_EQ(k.GetHighestPrimitiveKind(false), 5);
  EXPECT_EQ(k.GetHighestPrimitiveKind(true), 0);
  OzmShapeDataBinary_c l;
  SetInts(l, "Line", {0, 1});
  SetInts(l, "SplineCurveIndexAndCount", {0, 2});
  EXPECT_EQ(l.GetHighestPrimitiveKind(false), 10);
}

TEST_F(OzmShapeDataTest, PolygonTrianglesBoxesAndVertexMarks)
{
  OzmShapeDataBinary_c d;
  std::vector<double> vVertices;
  for (int32_t i = 0; i < 8; ++i)
    vVertices.insert(vVertices.end(), {(double)i, (double)(i % 3), 0.0});
  SetDoubles(d, "Vertex", vVertices);
  // A 5-gon (strip), a 5-gon with a centre vertex (fan), a 4-gon with its explicit triangles.
  SetInts(d, "PolygonVertex", {0, 1, 2, 3, 4, /**/ 0, 1, 2, 3, 4, 7, /**/ 4, 5, 6, 7, 4, 6, 5, 4, 7, 6});
  SetInts(d, "PolygonIndexAndCount",
          {0, 5, 5, 5 | OZMSHAPE_POLYGON_CENTER_BIT, 11, 4 | OZMSHAPE_POLYGON_TRIANGLES_BIT});
  d.LockPrimitiveData(nullptr);
  EXPECT_EQ(OzmShapePolygon_c::StaticGetTriangleCount(&d, 0), 3);
  EXPECT_EQ(Triangle(d, 0, 0), (std::vector<int32_t>{4, 0, 3}));
  EXPECT_EQ(Triangle(d, 0, 1), (std::vector<int32_t>{3, 0, 1}));
  EXPECT_EQ(Triangle(d, 0, 2), (std::vector<int32_t>{3, 1, 2}));
  EXPECT_EQ(Triangle(d, 0, 3), std::vector<int32_t>{}) << "past the triangles";
  EXPECT_EQ(OzmShapePolygon_c::StaticGetTriangleCount(&d, 1), 5);
  EXPECT_EQ(Triangle(d, 1, 4), (std::vector<int32_t>{4, 0, 7}));
  EXPECT_EQ(Triangle(d, 2, 1), (std::vector<int32_t>{4, 7, 6})) << "the second explicit triple";
  OzmBB_c o;
  OzmShapePolygon_c::StaticGetBoundingBox(&o, &d, 1);
  EXPECT_EQ(o.arMax[0], 7.0) << "ring and centre";
  OzmShapePolygon_c::StaticGetBoundingBox(&o, &d, 9);
  EXPECT_TRUE(o.IsEmpty());
  d.UnlockPrimitiveData();

  std::vector<uint8_t> vBits(1, 0);
  OzmShapePolygon_c::StaticMarkUsedVertices(vBits.data(), 8, &d, 0);
  EXPECT_EQ(vBits[0], 0x1F);
  OzmShapePolygon_c::StaticMarkUsedVertices(vBits.data(), 8, &d, -1);
  EXPECT_EQ(vBits[0], 0xFF);
  vBits[0] = 0;
  SetInts(d, "PolygonIndexAndCount", {0, 5, 5, 5 | OZMSHAPE_POLYGON_CENTER_BIT});
  OzmShapePolygon_c::StaticMarkUsedVertices(vBits.data(), 8, &d, -1);
  EXPECT_EQ(vBits[0], 0x9F) << "positions past the entries are not used";
  SetInts(d, "PolygonIndexAndCount",
          {0, 5, 5, 5 | OZMSHAPE_POLYGON_CENTER_BIT, 11, 4 | OZMSHAPE_POLYGON_TRIANGLES_BIT});
  const int32_t anTable[8] = {7, 6, 5, 4, 3, 2, 1, 0};
  OzmShapePolygon_c::StaticRemapVertices(&d, anTable, 8);
  d.LockPrimitiveData(nullptr);
  EXPECT_EQ(Triangle(d, 0, 0), (std::vector<int32_t>{3, 7, 4}));
  d.UnlockPrimitiveData();

  // Damaged entries give nothing rather than reading outside the records.
  SetInts(d, "PolygonIndexAndCount", {15, 9, -4, 3});
  d.LockPrimitiveData(nullptr);
  EXPECT_EQ(OzmShapePolygon_c::StaticGetTriangleCount(&d, 0), 0);
  EXPECT_EQ(OzmShapePolygon_c::StaticGetTriangleCount(&d, 1), 0);
  d.UnlockPrimitiveData();

  // Fixed-size kinds and polylines.
  SetInts(d, "Triangle", {0, 1, 2, 5, 6, 99});
  SetInts(d, "PolylineVertex", {0, 1, 2});
  SetInts(d, "PolylineIndexAndCount", {0, 3 | OZMSHAPE_POLYLINE_CLOSED_BIT});
  d.LockPrimitiveData(nullptr);
  double ar[9];
  EXPECT_EQ(OzmShapeTriangle_lc::StaticGetVertices(ar, &d, 0), 3);
  EXPECT_EQ(OzmShapeTriangle_lc::StaticGetVertices(ar, &d, 1), 0) << "vertex 99 does not exist";
  OzmShapeTriangle_lc::StaticGetBoundingBox(&o, &d, 0);
  EXPECT_EQ(o.arMax[0], 2.0);
  EXPECT_EQ(OzmShapePolyline_c::StaticGetSegmentCount(&d, 0), 3);
  EXPECT_TRUE(OzmShapePolyline_c::StaticGetSegment(ar, &d, 0, 2));
  EXPECT_EQ(ar[0], 2.0);
  EXPECT_EQ(ar[3], 0.0) << "the closing segment";
  d.UnlockPrimitiveData();
}

TEST_F(OzmShapeDataTest, HeightmapCellsAndCubeGridFaces)
{
  OzmShapeDataBinary_c h;
  h.eImplicitTopology = eOzmImplicitTopologyHeightmap;
  h.cHeightmapSize[0] = 2;
  h.cHeightmapSize[1] = 2;
  h.cHeightmapOrigin[0] = 100;
  SetDoubles(h, "Height", {1, 2, 3, -1e10});
  h.LockPrimitiveData(nullptr);
  EXPECT_EQ(OzmShapePolygon_c::StaticGetTriangleCount(&h, 0), 1) << "one corner undefined";
  double ar[9];
  int32_t an[3];
  ASSERT_EQ(OzmShapePolygon_c::StaticGetTriangle(ar, &h, 0, 0, an), 3);
  EXPECT_EQ(std::vector<int32_t>(an, an + 3), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(ar[3], 101.0);
  EXPECT_EQ(ar[8], 3.0);
  h.UnlockPrimitiveData();

  OzmShapeDataBinary_c g;
  g.eImplicitTopology = eOzmImplicitTopologyCubeGrid;
  g.cCubeGridSize[0] = 2;
  g.cCubeGridSize[1] = g.cCubeGridSize[2] = 1;
  std::vector<double> vVertices;
  for (int32_t k = 0; k < 8; ++k)
    vVertices.insert(vVertices.end(), {(double)(k & 1), (double)((k >> 1) & 1), (double)(k >> 2)});
  SetDoubles(g, "Vertex", vVertices);
  SetInts(g, "CubeGridVertex", {0, 1, 2, 3, 4, 5, 6, 7});
  SetInts(g, "CubeGridIndex", {0, -1});
  g.LockPrimitiveData(nullptr);
  EXPECT_EQ(OzmShapePolyhedron_c::StaticGetPolygonCount(&g, 0), 6);
  EXPECT_EQ(OzmShapePolyhedron_c::StaticGetPolygonCount(&g, 1), 0) << "inactive";
  EXPECT_EQ(OzmShapePolyhedron_c::StaticGetPolygon(&g, 0, 4), 4);
  EXPECT_EQ(Triangle(g, 0, 0), (std::vector<int32_t>{2, 6, 4}));
  EXPECT_EQ(Triangle(g, 0, 1), (std::vector<int32_t>{2, 4, 0}));
  EXPECT_EQ(OzmShapePolygon_c::StaticGetTriangleCount(&g, 6), 0);
  OzmBB_c o;
  OzmShapePolyhedron_c::StaticGetBoundingBox(&o, &g, 0);
  EXPECT_TRUE(o.IsEqual(OzmBB_c(std::vector<double>{0, 0, 0}.data(), std::vector<double>{1, 1, 1}.data())));
  OzmShapePolyhedron_c::StaticGetBoundingBox(&o, &g, 1);
  EXPECT_TRUE(o.IsEmpty());
  g.UnlockPrimitiveData();
  SetInts(g, "CubeGridFaceWindings", {1, 0});
  g.LockPrimitiveData(nullptr);
  EXPECT_EQ(Triangle(g, 0, 0), (std::vector<int32_t>{6, 4, 0})) << "the other diagonal";
  g.UnlockPrimitiveData();
}

TEST_F(OzmShapeDataTest, PolyhedronFaceCountsAreBoundedByTheirRecord)
{
  // Face counts come from files: a huge or misplaced count gives only the faces "PolyhedronPolygon" holds.
  OzmShapeDataBinary_c d;
  SetDoubles(d, "Vertex", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
  SetInts(d, "PolygonVertex", {0, 1, 2, 0, 1, 3, 0, 2, 3, 1, 2, 3});
  SetInts(d, "PolygonIndexAndCount", {0, 3, 3, 3, 6, 3, 9, 3});
  SetInts(d, "PolyhedronPolygon", {0, 1, 2, 3});
  SetInts(d, "PolyhedronIndexAndCount", {0, 4, 1, 0x7FFFFFFF, 4, 1, -3, 2, 2, -5});
  d.LockPrimitiveData(nullptr);
  ASSERT_EQ(d.GetPolyhedronCount(), 5);
  const int32_t anExpected[5] = {4, 3, 0, 0, 0};
  for (int32_t i = 0; i < 5; ++i)
    EXPECT_EQ(OzmShapePolyhedron_c::StaticGetPolygonCount(&d, i), anExpected[i]) << "cell " << i;
  OzmBB_c o;
  OzmShapePolyhedron_c::StaticGetBoundingBox(&o, &d, 1);
  EXPECT_TRUE(o.IsEqual(OzmBB_c(std::vector<double>{0, 0, 0}.data(), std::vector<double>{1, 1, 1}.data())));
  EXPECT_EQ(OzmShapePolyhedron_c::StaticGetPolygon(&d, 1, 3), -1);
  OzmShapePolyhedron_c::StaticGetBoundingBox(&o, &d, 2);
  EXPECT_TRUE(o.IsEmpty());
  d.UnlockPrimitiveData();
}

TEST_F(OzmShapeDataTest, SplinesAndGisPolygonsMarkTheirVertices)
{
  OzmShapeDataBinary_c d;
  SetInts(d, "SplineVertex", {1, 2, 9, 3, 4, 5, 6});
  SetInts(d, "SplineCurveIndexAndCount", {0, 2, 5, 40});
  SetInts(d, "SplineSurfaceIndexAndUVCount", {3, 2, 2});
  std::vector<uint8_t> vBits(2, 0);
  OzmShapeSplineCurve_c::StaticMarkUsedVertices(vBits.data(), 16, &d, -1);
  EXPECT_EQ(vBits[0], 0x66) << "1, 2, then 5 and 6 up to the record's end";
  vBits.assign(2, 0);
  OzmShapeSplineSurface_c::StaticMarkUsedVertices(vBits.data(), 16, &d, 0);
  EXPECT_EQ(vBits[0], 0x78);
  // A GIS polygon of one outer ring (polyline 0) with one inner ring (polyline 1).
  SetInts(d, "PolylineVertex", {0, 1, 2, 7, 8});
  SetInts(d, "PolylineIndexAndCount", {0, 3, 3, 2});
  SetInts(d, "GisPolygonIndexAndCount", {0, 1});
  SetInts(d, "GisPolygonOuterRing", {0, 0, 1});
  SetInts(d, "GisPolygonInnerRing", {1});
  vBits.assign(2, 0);
  OzmShapeGisPolygon_c::StaticMarkUsedVertices(vBits.data(), 8, &d, 0);
  EXPECT_EQ(vBits[0], 0x87) << "vertex 8 lies past the bit count";
  EXPECT_EQ(vBits[1], 0);
}

TEST_F(OzmShapeDataTest, CubeGridSubsets)
{
  OzmIJKRange r;
  r.eMode = 4; // JPlus
  r.anMax[0] = r.anMax[2] = 4;
  r.anMin[1] = 2;
  r.anMax[1] = 3;
  EXPECT_TRUE(r.ContainsCellFace(1, 2, 1, 3));
  EXPECT_FALSE(r.ContainsCellFace(1, 2, 1, 2));
  EXPECT_FALSE(r.ContainsCellFace(1, 1, 1, 3));
  EXPECT_TRUE(r.ContainsCellFace(-1, 2, -1, 3));
  OzmIJKRange a, b, c, o;
  for (int32_t n = 0; n < 3; ++n) {
    a.anMax[n] = 4;
    b.anMin[n] = 3;
    b.anMax[n] = 6;
    c.anMin[n] = 4;
    c.anMax[n] = 6;
  }
  EXPECT_TRUE(OzmIJKRange::Intersect(&o, a, b));
  EXPECT_EQ(o.anMin[0], 3);
  EXPECT_EQ(o.anMax[0], 4);
  EXPECT_FALSE(OzmIJKRange::Intersect(&o, a, c));
  EXPECT_TRUE(a.HasSameExtent(a));
}

TEST_F(OzmShapeDataTest, HeaderAndFilesRoundTripAndRefuseDamage)
{
  OzmShapeDataBinary_c d;
  d.eImplicitTopology = eOzmImplicitTopologyHeightmap;
  d.cHeightmapSize[0] = 3;
  d.cHeightmapSize[1] = 2;
  d.cHeightmapUnitStepK[2] = 0.5;
  SetDoubles(d, "Height", {1, 2, 3, 4, 5, 6});
  OzmBLOB_c cBLOB;
  d.SerializeToBLOB(&cBLOB, 0xABCDEF);
  const std::vector<uint8_t> v = Bytes(cBLOB);

  OzmShapeDataBinary_c e;
  uint64_t uTag = 0;
  ASSERT_TRUE(e.DeserializeFromBLOB(&uTag, cBLOB, true, 0));
  EXPECT_EQ(uTag, 0xABCDEFu);
  EXPECT_EQ(e.eImplicitTopology, eOzmImplicitTopologyHeightmap);
  EXPECT_EQ(e.cHeightmapUnitStepK[2], 0.5);
  EXPECT_EQ(e.GetPolygonCount(), 2);
  OzmShapeDataBinary_c f(&e);
  EXPECT_EQ(f.cHeightmapSize[0], 3);
  EXPECT_EQ(f.GetHeightCount(), 6);
  // Exactly a header: attributes set, no records.
  OzmShapeDataBinary_c g;
  EXPECT_TRUE(g.DeserializeFromMemory(&uTag, v.data(), 132, true, 0));
  EXPECT_EQ(g.cHeightmapSize[1], 2);
  EXPECT_EQ(g.GetPropertyDataCount(), 0);

  struct Case
  {
    const char *szName;
    size_t nOffset;
    uint32_t uValue;
  };
  const Case aCases[] = {
      {"version 1009011", 0, 1009011},
      {"negative heightmap width", 16, 0xFFFFFFFFu},
      {"heightmap of more than 2^31 vertices", 20, 0x7FFFFFFFu},
      {"cube grid of more than 2^31 faces", 120, 0x40000000u},
      {"layout 4", 12, 4},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szName);
    std::vector<uint8_t> w = v;
    memcpy(w.data() + c.nOffset, &c.uValue, 4);
    if (c.nOffset == 120) {
      memcpy(w.data() + 124, &c.uValue, 4);
      memcpy(w.data() + 128, &c.uValue, 4);
    }
    OzmShapeDataBinary_c u;
    EXPECT_FALSE(u.DeserializeFromMemory(&uTag, w.data(), (int64_t)w.size(), true, 0));
    EXPECT_EQ(u.eImplicitTopology, eOzmImplicitTopologyNone) << "a refused header sets nothing";
  }
  EXPECT_FALSE(g.DeserializeFromMemory(&uTag, v.data(), 131, true, 0)) << "shorter than a header";

  // The same through a file.
  const std::string sPath = OzmTest::WorkFolder() + "/shape.osd";
  {
    OzmFile_c oFile;
    ASSERT_TRUE(oFile.Open(sPath.c_str(), OzmFile_c::eModeWrite));
    ASSERT_TRUE(d.SerializeToFile(&oFile, 77));
  }
  OzmFile_c oFile;
  ASSERT_TRUE(oFile.Open(sPath.c_str(), OzmFile_c::eModeRead));
  OzmShapeDataBinary_c r;
  ASSERT_TRUE(r.DeserializeFromFile(&uTag, &oFile, true, 0));
  EXPECT_EQ(uTag, 77u);
  bool isUndefined = false;
  EXPECT_EQ(r.GetPropertyData("Height")->GetValueAsDouble(&isUndefined, nullptr, 5), 6.0);
}
