#include "3_Collections/OzmPolygon.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/OzmTestSupport.h"

using namespace Ozm::KavraLib;

namespace {

std::vector<int32_t> Values(const int32_t *p, int64_t n)
{
  return p ? std::vector<int32_t>(p, p + n) : std::vector<int32_t>();
}

std::vector<int32_t> Iota(int n, int nFirst = 0)
{
  std::vector<int32_t> v(n);
  for (int i = 0; i < n; i++)
    v[i] = nFirst + i;
  return v;
}

// The proxy library's side of the polygon interface: a layout of its own, read through the getters.
class ProxyPolygon_c : public IPolygon
{
public:
  std::vector<int32_t> vVertices, vTriangles;
  int32_t nHinge = -1;
  bool hasTriangulation = false;
  mutable std::vector<int32_t> vAll;

  void Destroy() override { delete this; }
  int64_t Size() const override { return (int64_t)Packed().size(); }
  const int32_t *Data() const override { return Packed().data(); }
  void SetData(int64_t, const int32_t *) override {}
  bool IsReadOnly() const override { return true; }
  int64_t VertexCount() const override { return (int64_t)vVertices.size(); }
  const int32_t *Vertices() const override { return vVertices.data(); }
  bool HasHingeVertex() const override { return nHinge >= 0; }
  int32_t HingeVertex() const override { return nHinge; }
  bool HasExplicitTriangulation() const override { return hasTriangulation; }
  int64_t ExplicitTriangulationIndexCount() const override { return (int64_t)vTriangles.size(); }
  const int32_t *ExplicitTriangulationIndex() const override { return vTriangles.data(); }

private:
  const std::vector<int32_t> &Packed() const
  {
    vAll = vVertices;
    if (nHinge >= 0) vAll.push_back(nHinge);
    vAll.insert(vAll.end(), vTriangles.begin(), vTriangles.end());
    return vAll;
  }
};

} // namespace

TEST(OzmPolygon, LayoutOfVerticesHingeAndTriangulation)
{
  const std::vector<int32_t> vValues = Iota(40, 100);
  struct Case
  {
    int32_t nVertices;
    bool hasHinge, hasTriangulation;
    int64_t nStored;          // integers copied
    int32_t nHinge;           // HingeVertex
    int64_t nTriangleIndexes; // ExplicitTriangulationIndexCount
  };
  const Case aCases[] = {
      {5, true, true, 21, 105, 15}, {5, false, true, 14, -1, 9}, {5, true, false, 6, 105, 0},
      {5, false, false, 5, -1, 0},  {3, false, true, 6, -1, 3},  {2, false, true, 2, -1, 0},
      {0, true, true, 1, 100, 0},   {0, false, false, 0, -1, 0},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(testing::Message() << c.nVertices << " vertices, hinge " << c.hasHinge << ", triangulation "
                                    << c.hasTriangulation);
    OzmPolygon_c cPolygon;
    EXPECT_TRUE(cPolygon.SetPolygon((int64_t)vValues.size(), vValues.data(), c.nVertices, c.hasHinge,
                                    c.hasTriangulation));
    const IPolygon *p = &cPolygon;
    EXPECT_EQ(p->Size(), c.nStored);
    EXPECT_EQ(Values(p->Data(), p->Size()),
              std::vector<int32_t>(vValues.begin(), vValues.begin() + c.nStored));
    EXPECT_EQ(p->VertexCount(), c.nVertices);
    EXPECT_EQ(p->Vertices(), p->Data());
    EXPECT_EQ(p->HasHingeVertex(), c.hasHinge);
    EXPECT_EQ(p->HingeVertex(), c.nHinge);
    EXPECT_EQ(p->HasExplicitTriangulation(), c.hasTriangulation);
    EXPECT_EQ(p->ExplicitTriangulationIndexCount(), c.nTriangleIndexes);
    if (c.nTriangleIndexes)
      EXPECT_EQ(p->ExplicitTriangulationIndex(), p->Data() + c.nVertices + (c.hasHinge ? 1 : 0));
    else
      EXPECT_EQ(p->ExplicitTriangulationIndex(), nullptr);
  }
}

TEST(OzmPolygon, LayoutsTheValuesCannotHoldAreRefused)
{
  const std::vector<int32_t> vValues = Iota(21);
  struct Case
  {
    int64_t nTotal;
    int32_t nVertices;
    bool hasHinge, hasTriangulation;
  };
  const Case aCases[] = {
      {20, 5, true, true},    // one short of 21
      {13, 5, false, true},   // one short of 14
      {21, -1, false, false}, // negative vertex count
      {21, 1, false, true},   // a triangulation needs 2 vertices without a hinge
      {0, 3, false, false},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(testing::Message() << c.nTotal << " values, " << c.nVertices << " vertices");
    OzmPolygon_c cPolygon;
    ASSERT_TRUE(cPolygon.SetPolygon(21, vValues.data(), 5, true, true));
    EXPECT_FALSE(cPolygon.SetPolygon(c.nTotal, vValues.data(), c.nVertices, c.hasHinge, c.hasTriangulation));
    EXPECT_EQ(cPolygon.Size(), 0);
    EXPECT_EQ(cPolygon.VertexCount(), 0);
    EXPECT_FALSE(cPolygon.HasHingeVertex());
    EXPECT_FALSE(cPolygon.HasExplicitTriangulation());
  }
  OzmPolygon_c cPolygon;
  EXPECT_FALSE(cPolygon.SetPolygon(21, nullptr, 5, false, false));
  EXPECT_TRUE(cPolygon.SetPolygon(100, vValues.data(), 4, false, false)) << "extra values are ignored";
  EXPECT_EQ(cPolygon.Size(), 4);
}

TEST(OzmPolygon, SetDataKeepsTheLayoutButGettersStayInsideTheArray)
{
  const std::vector<int32_t> vValues = Iota(21);
  OzmPolygon_c cPolygon;
  ASSERT_TRUE(cPolygon.SetPolygon(21, vValues.data(), 5, true, true));
  IPolygon *p = &cPolygon;

  p->SetData(21, vValues.data() + 0); // same length: the layout applies again
  EXPECT_EQ(p->HingeVertex(), 5);
  EXPECT_EQ(p->ExplicitTriangulationIndexCount(), 15);

  p->SetData(7, vValues.data()); // vertices and hinge, triangulation cut off
  EXPECT_TRUE(p->HasHingeVertex());
  EXPECT_TRUE(p->HasExplicitTriangulation());
  EXPECT_EQ(p->VertexCount(), 5);
  EXPECT_EQ(p->HingeVertex(), 5);
  EXPECT_EQ(p->ExplicitTriangulationIndexCount(), 0);
  EXPECT_EQ(p->ExplicitTriangulationIndex(), nullptr);

  p->SetData(3, vValues.data());
  EXPECT_EQ(p->VertexCount(), 3);
  EXPECT_EQ(p->HingeVertex(), -1);

  p->SetData(0, nullptr);
  EXPECT_EQ(p->VertexCount(), 0);
  EXPECT_EQ(p->Vertices(), nullptr);
}

TEST(OzmPolygon, CopiesGoThroughTheSourcesInterface)
{
  ProxyPolygon_c cProxy;
  cProxy.vVertices = {10, 11, 12, 13, 14};
  cProxy.nHinge = 99;
  cProxy.hasTriangulation = true;
  cProxy.vTriangles = Iota(15, 200);

  OzmPolygon_c cCopy(cProxy);
  EXPECT_EQ(cCopy.Size(), 21);
  EXPECT_EQ(cCopy.VertexCount(), 5);
  EXPECT_EQ(cCopy.HingeVertex(), 99);
  EXPECT_EQ(Values(cCopy.ExplicitTriangulationIndex(), cCopy.ExplicitTriangulationIndexCount()),
            Iota(15, 200));
  EXPECT_FALSE(cCopy.IsReadOnly());

  OzmPolygon_c cSecond(cCopy);
  const int32_t aOther[] = {1, 2, 3};
  ASSERT_TRUE(cCopy.SetPolygon(3, aOther, 3, false, false));
  EXPECT_EQ(cSecond.Size(), 21) << "copies do not share the array";
  EXPECT_EQ(cSecond.HingeVertex(), 99);

  cSecond = cCopy;
  EXPECT_EQ(Values(cSecond.Data(), cSecond.Size()), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_FALSE(cSecond.HasHingeVertex());

  // A source whose array is shorter than its layout gives an empty polygon, never an over-read.
  cProxy.vTriangles.resize(3);
  cSecond = cProxy;
  EXPECT_EQ(cSecond.Size(), 0);
  EXPECT_EQ(cSecond.VertexCount(), 0);
}
