#include "3_Collections/OzmSplineCurve.h"
#include "3_Collections/OzmSplineSurface.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/OzmTestSupport.h"

using namespace Ozm::KavraLib;

namespace {

template <typename T> std::vector<T> Values(const T *p, int64_t n)
{
  return p ? std::vector<T>(p, p + n) : std::vector<T>();
}

std::vector<double> Ramp(int n, double dFirst = 0.0)
{
  std::vector<double> v(n);
  for (int i = 0; i < n; i++)
    v[i] = dFirst + i;
  return v;
}

std::vector<int32_t> Iota(int n)
{
  std::vector<int32_t> v(n);
  for (int i = 0; i < n; i++)
    v[i] = 7 * i;
  return v;
}

// The proxy library's side of the curve interface.
class ProxyCurve_c : public ISplineCurve
{
public:
  std::vector<int32_t> vIndices;
  std::vector<double> vWeights, vKnots;
  int32_t nDegree = 3, nType = 0;
  bool isClosed = false, isInterpolateEnds = false;

  void Destroy() override { delete this; }
  const int32_t *VertexIndex() const override { return vIndices.data(); }
  const double *VertexWeight() const override { return vWeights.data(); }
  int64_t KnotVectorCount() const override { return (int64_t)vKnots.size(); }
  const double *KnotVector() const override { return vKnots.data(); }
  void SetKnotVectorData(const double *) override {}
  bool IsReadOnly() const override { return true; }
  bool IsInterpolateEnds() const override { return isInterpolateEnds; }
  void SetInterpolateEnds(bool is) override { isInterpolateEnds = is; }
  Ozm::KavraLib::SplineType SplineType() const override { return Ozm::KavraLib::SplineType(nType); }
  void SetSplineType(Ozm::KavraLib::SplineType e) override { nType = (int32_t)e; }
  int64_t VertexCount() const override { return (int64_t)vIndices.size(); }
  void SetVertexData(int64_t, const int32_t *, const double *) override {}
  bool IsClosed() const override { return isClosed; }
  void SetIsClosed(bool is) override { isClosed = is; }
  int32_t Degree() const override { return nDegree; }
  void SetDegree(int32_t n) override { nDegree = n; }
};

} // namespace

TEST(OzmSplineCurve, DefaultsAndSettersThroughTheInterface)
{
  ISplineCurve *p = new OzmSplineCurve_c;
  EXPECT_EQ(p->Degree(), 3);
  EXPECT_FALSE(p->IsClosed());
  EXPECT_FALSE(p->IsInterpolateEnds());
  EXPECT_EQ((int32_t)p->SplineType(), 0);
  EXPECT_FALSE(p->IsReadOnly());
  EXPECT_EQ(p->VertexCount(), 0);
  EXPECT_EQ(p->VertexIndex(), nullptr);
  EXPECT_EQ(p->VertexWeight(), nullptr);
  EXPECT_EQ(p->KnotVectorCount(), 0);
  EXPECT_EQ(p->KnotVector(), nullptr);
  p->SetIsClosed(true);
  p->SetInterpolateEnds(true);
  p->SetSplineType(Ozm::KavraLib::SplineType(2));
  EXPECT_TRUE(p->IsClosed());
  EXPECT_TRUE(p->IsInterpolateEnds());
  EXPECT_EQ((int32_t)p->SplineType(), 2);
  p->Destroy();
}

TEST(OzmSplineCurve, KnotCountFollowsVerticesAndDegree)
{
  const std::vector<double> vKnots = Ramp(32);
  const std::vector<int32_t> vIndices = Iota(8);
  const std::vector<double> vWeights = Ramp(8, 1.0);
  struct Case
  {
    int64_t nVertices;
    int32_t nDegree;
    int64_t nKnots;
  };
  const Case aCases[] = {{4, 3, 8}, {4, 2, 7}, {3, 1, 5}, {8, 3, 12}, {0, 3, 0}, {2, -5, 0}};
  for (const Case &c : aCases) {
    SCOPED_TRACE(testing::Message() << c.nVertices << " vertices, degree " << c.nDegree);
    OzmSplineCurve_c cCurve;
    ISplineCurve *p = &cCurve;
    p->SetVertexData(c.nVertices, vIndices.data(), vWeights.data());
    p->SetDegree(c.nDegree);
    p->SetKnotVectorData(vKnots.data());
    EXPECT_EQ(p->VertexCount(), c.nVertices);
    EXPECT_EQ(Values(p->VertexIndex(), p->VertexCount()),
              std::vector<int32_t>(vIndices.begin(), vIndices.begin() + c.nVertices));
    EXPECT_EQ(Values(p->VertexWeight(), p->VertexCount()),
              std::vector<double>(vWeights.begin(), vWeights.begin() + c.nVertices));
    EXPECT_EQ(p->KnotVectorCount(), c.nKnots);
    EXPECT_EQ(Values(p->KnotVector(), p->KnotVectorCount()),
              std::vector<double>(vKnots.begin(), vKnots.begin() + c.nKnots));
  }

  // A cubic with 4 vertices takes 8 knots; after SetDegree (2) a new knot vector takes 7.
  OzmSplineCurve_c cCurve;
  cCurve.SetVertexData(4, vIndices.data(), vWeights.data());
  cCurve.SetKnotVectorData(vKnots.data());
  EXPECT_EQ(cCurve.KnotVectorCount(), 8);
  cCurve.SetDegree(2);
  EXPECT_EQ(cCurve.KnotVectorCount(), 8) << "the knots stay until they are set again";
  cCurve.SetKnotVectorData(vKnots.data());
  EXPECT_EQ(cCurve.KnotVectorCount(), 7);
  cCurve.SetKnotVectorData(nullptr);
  EXPECT_EQ(cCurve.KnotVectorCount(), 0);
  EXPECT_EQ(cCurve.KnotVector(), nullptr);

  // Missing arrays store no vertices.
  cCurve.SetVertexData(4, vIndices.data(), nullptr);
  EXPECT_EQ(cCurve.VertexCount(), 0);
  EXPECT_EQ(cCurve.VertexIndex(), nullptr);
  cCurve.SetVertexData(-3, vIndices.data(), vWeights.data());
  EXPECT_EQ(cCurve.VertexCount(), 0);
}

TEST(OzmSplineCurve, CopiesReadEverythingThroughTheInterface)
{
  ProxyCurve_c cProxy;
  cProxy.vIndices = {3, 1, 2};
  cProxy.vWeights = {1.0, 0.5, 1.0};
  cProxy.nDegree = 1;
  cProxy.vKnots = {0, 0, 1, 2, 2};
  cProxy.isClosed = true;
  cProxy.isInterpolateEnds = true;
  cProxy.nType = 4;

  OzmSplineCurve_c cCopy(cProxy);
  EXPECT_EQ(cCopy.Degree(), 1);
  EXPECT_EQ(cCopy.KnotVectorCount(), 5);
  EXPECT_EQ(Values(cCopy.KnotVector(), 5), cProxy.vKnots);
  EXPECT_EQ(Values(cCopy.VertexIndex(), 3), cProxy.vIndices);
  EXPECT_EQ(Values(cCopy.VertexWeight(), 3), cProxy.vWeights);
  EXPECT_TRUE(cCopy.IsClosed());
  EXPECT_TRUE(cCopy.IsInterpolateEnds());
  EXPECT_EQ((int32_t)cCopy.SplineType(), 4);

  OzmSplineCurve_c cSecond(cCopy);
  cCopy.SetVertexData(0, nullptr, nullptr);
  cCopy.SetKnotVectorData(nullptr);
  EXPECT_EQ(cSecond.VertexCount(), 3) << "copies do not share arrays";
  EXPECT_EQ(cSecond.KnotVectorCount(), 5);
  cSecond = cCopy;
  EXPECT_EQ(cSecond.VertexCount(), 0);
  EXPECT_EQ(cSecond.KnotVectorCount(), 0);
  EXPECT_TRUE(cSecond.IsClosed());

  // A source whose degree went up after its knots were set: the copy takes the knots it has.
  cProxy.nDegree = 3;
  cSecond = cProxy;
  EXPECT_EQ(cSecond.Degree(), 3);
  EXPECT_EQ(cSecond.KnotVectorCount(), 5);
  EXPECT_EQ(Values(cSecond.KnotVector(), 5), cProxy.vKnots);

  OzmSplineCurve_OnCopySubObject(&cCopy, &cSecond);
  EXPECT_EQ(cCopy.VertexCount(), 3);
  EXPECT_EQ(cCopy.KnotVectorCount(), 5);
}

TEST(OzmSplineSurface, GridAndKnotCounts)
{
  const std::vector<double> vKnots = Ramp(64);
  const std::vector<int32_t> vIndices = Iota(30);
  const std::vector<double> vWeights = Ramp(30, 1.0);
  struct Case
  {
    int64_t nU, nV;
    int32_t nDegreeU, nDegreeV;
    int64_t nStoredU, nStoredV, nVertices, nKnots;
  };
  const Case aCases[] = {
      {4, 3, 3, 2, 4, 3, 12, 14}, {5, 6, 3, 3, 5, 6, 30, 19}, {4, 0, 3, 2, 4, 0, 0, 0},
      {0, 3, 3, 2, 0, 3, 0, 0},   {-1, 3, 3, 2, 0, 0, 0, 0},  {(int64_t)1 << 32, 1, 3, 3, 0, 0, 0, 0},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(testing::Message() << c.nU << " x " << c.nV << ", degrees " << c.nDegreeU << ", "
                                    << c.nDegreeV);
    OzmSplineSurface_c cSurface;
    ISplineSurface *p = &cSurface;
    EXPECT_EQ(p->DegreeU(), 3);
    EXPECT_EQ(p->DegreeV(), 3);
    p->SetVertexData(c.nU, c.nV, vIndices.data(), vWeights.data());
    p->SetDegreeU(c.nDegreeU);
    p->SetDegreeV(c.nDegreeV);
    p->SetKnotVectorData(vKnots.data());
    EXPECT_EQ(p->VertexCountU(), c.nStoredU);
    EXPECT_EQ(p->VertexCountV(), c.nStoredV);
    EXPECT_EQ(Values(p->VertexIndex(), c.nVertices),
              std::vector<int32_t>(vIndices.begin(), vIndices.begin() + c.nVertices));
    EXPECT_EQ(Values(p->VertexWeight(), c.nVertices),
              std::vector<double>(vWeights.begin(), vWeights.begin() + c.nVertices));
    if (!c.nVertices) {
      EXPECT_EQ(p->VertexIndex(), nullptr);
    }
    EXPECT_EQ(p->KnotVectorCount(), c.nKnots);
    EXPECT_EQ(Values(p->KnotVector(), p->KnotVectorCount()),
              std::vector<double>(vKnots.begin(), vKnots.begin() + c.nKnots));
  }
}

TEST(OzmSplineSurface, CopiesReadEverythingThroughTheInterface)
{
  const std::vector<double> vKnots = Ramp(14, 0.5);
  const std::vector<int32_t> vIndices = Iota(12);
  const std::vector<double> vWeights = Ramp(12, 1.0);
  OzmSplineSurface_c cSource;
  cSource.SetVertexData(4, 3, vIndices.data(), vWeights.data());
  cSource.SetDegreeV(2);
  cSource.SetKnotVectorData(vKnots.data());
  cSource.SetIsClosedU(true);
  cSource.SetInterpolateEnds(true);
  cSource.SetSplineType(Ozm::KavraLib::SplineType(1));

  const ISplineSurface &rSource = cSource;
  OzmSplineSurface_c cCopy(rSource);
  EXPECT_EQ(cCopy.VertexCountU(), 4);
  EXPECT_EQ(cCopy.VertexCountV(), 3);
  EXPECT_EQ(cCopy.DegreeU(), 3);
  EXPECT_EQ(cCopy.DegreeV(), 2);
  EXPECT_EQ(Values(cCopy.KnotVector(), cCopy.KnotVectorCount()), vKnots);
  EXPECT_EQ(Values(cCopy.VertexIndex(), 12), vIndices);
  EXPECT_EQ(Values(cCopy.VertexWeight(), 12), vWeights);
  EXPECT_NE(cCopy.VertexIndex(), cSource.VertexIndex());
  EXPECT_TRUE(cCopy.IsClosedU());
  EXPECT_FALSE(cCopy.IsClosedV());
  EXPECT_TRUE(cCopy.IsInterpolateEnds());
  EXPECT_EQ((int32_t)cCopy.SplineType(), 1);

  // Degree raised after the knots were set: the copy keeps the source's 14 knots.
  cSource.SetDegreeU(5);
  OzmSplineSurface_c cSecond;
  cSecond = cSource;
  EXPECT_EQ(cSecond.KnotVectorCount(), 14);
  cSecond = cSecond;
  EXPECT_EQ(cSecond.KnotVectorCount(), 14);

  OzmSplineSurface_c cEmpty;
  OzmSplineSurface_OnCopySubObject(&cSecond, &cEmpty);
  EXPECT_EQ(cSecond.VertexCountU(), 0);
  EXPECT_EQ(cSecond.KnotVectorCount(), 0);
  EXPECT_EQ(cSecond.DegreeU(), 3);
}
