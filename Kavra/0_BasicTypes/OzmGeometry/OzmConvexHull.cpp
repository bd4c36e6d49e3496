#include "0_BasicTypes/OzmGeometry/OzmConvexHull.h"

#include "0_BasicTypes/OzmGeometry/OzmTx.h"
#include "3_Collections/OzmGrowingList.h"

#include <cmath>
#include <memory>

namespace {

struct Edge_c
{
  int32_t nLower = 0, nUpper = 0;
  int32_t anTriangle[2] = {-1, -1};
  int32_t nTriangles = 0;
};

struct Triangle_c
{
  int32_t anVertex[3];
  int32_t anEdge[3];
  double arNormal[3];
  int32_t isValid;
};

class OzmConvexData_c
{
public:
  OzmConvexData_c(const double *pPoints, int32_t nPoints)
      : m_acPoint(new OzmTx3d[nPoints]), m_anFlag(new int32_t[nPoints]), m_nPoints(nPoints)
  {
    for (int32_t i = 0; i < nPoints; i++)
      m_acPoint[i] = {pPoints[3 * i], pPoints[3 * i + 1], pPoints[3 * i + 2]};
  }

  int32_t Compute(int32_t **ppIndices);

private:
  void ComputeTolerances();
  void MarkDuplicates();
  double FindInitialSimplex();
  void ComputeCentroid();
  void BuildInitialHull();
  void AddPoint(int32_t i);
  int32_t AddTriangle(int32_t a, int32_t b, int32_t c, bool isCorrect);
  int32_t AddEdgeReference(int32_t a, int32_t b, int32_t t);
  void ComputeTriangleNormal(int32_t t);
  bool OrientOutward(int32_t t, bool isCorrect);
  int32_t GetTriangles(int32_t **ppIndices);

  OzmGrowingList_tc<Edge_c, int32_t, 4> m_lcEdge{"_lcEdge"};
  OzmGrowingList_tc<Triangle_c, int32_t, 4> m_lcTriangle{"_lcTriangle"};
  OzmGrowingList_tc<int32_t, int32_t, 0> m_lnVisible{"OzmConvexData_c::AddPoint::_lnVisible"};
  OzmGrowingList_tc<int32_t, int32_t, 0> m_lnAffected{"OzmConvexData_c::AddPoint::_lnAffected"};
  int32_t m_anInitial[4] = {-1, -1, -1, -1};
  OzmTx3d m_cCentroid = {0, 0, 0};
  std::unique_ptr<OzmTx3d[]> m_acPoint;
  std::unique_ptr<int32_t[]> m_anFlag;
  int32_t m_nPoints;
  double m_rTolerance = 1e-4;
  double m_rTolerance2 = 1e-8;
  bool m_isSuccess = true;
};

void OzmConvexData_c::ComputeTolerances()
{
  double rMax2 = 0;
  for (int32_t i = 1; i < m_nPoints; i++)
    rMax2 = std::max(rMax2, (m_acPoint[i] - m_acPoint[0]).LengthSquared());
  m_rTolerance2 = rMax2 * 1e-8;
  m_rTolerance = std::sqrt(rMax2) * 1e-4;
}

void OzmConvexData_c::MarkDuplicates()
{
  for (int32_t i = 0; i < m_nPoints; i++) {
    m_anFlag[i] = 1;
    for (int32_t j = 0; j < i; j++) {
      if ((m_acPoint[i] - m_acPoint[j]).LengthSquared() < m_rTolerance2) {
        m_anFlag[i] = 0;
        break;
      }
    }
  }
}

// Returns the distance of the fourth vertex from the plane of the first three. Each choice is the first
// point reaching the largest positive value, so coincident, collinear or coplanar input leaves a vertex
// unchosen (-1).
double OzmConvexData_c::FindInitialSimplex()
{
  auto IsCandidate = [&](int32_t i) {
    if (!m_anFlag[i]) return false;
    for (int32_t w : m_anInitial)
      if (w == i) return false;
    return true;
  };
  auto Choose = [&](auto Measure) {
    int32_t nBest = -1;
    double rBest = 0;
    for (int32_t i = 0; i < m_nPoints; i++) {
      if (!IsCandidate(i)) continue;
      double r = Measure(m_acPoint[i]);
      if (r > rBest) {
        rBest = r;
        nBest = i;
      }
    }
    return std::make_pair(nBest, rBest);
  };
  m_anInitial[0] = 0;
  const OzmTx3d w0 = m_acPoint[0];
  m_anInitial[1] = Choose([&](const OzmTx3d &p) { return (p - w0).LengthSquared(); }).first;
  if (m_anInitial[1] < 0) return 0;
  OzmTx3d d = m_acPoint[m_anInitial[1]] - w0;
  double rLength = std::sqrt(d.LengthSquared());
  d = rLength > 0 ? d * (1 / rLength) : OzmTx3d{1, 0, 0};
  m_anInitial[2] = Choose([&](const OzmTx3d &p) { return (w0 - p).Cross(d).LengthSquared(); }).first;
  if (m_anInitial[2] < 0) return 0;
  OzmTx3d q = (m_acPoint[m_anInitial[1]] - w0).Cross(m_acPoint[m_anInitial[2]] - w0);
  rLength = std::sqrt(q.LengthSquared());
  q = rLength > 0 ? q * (1 / rLength) : OzmTx3d{1, 0, 0};
  auto cBest = Choose([&](const OzmTx3d &p) { return std::fabs(q.Dot(p) - q.Dot(w0)); });
  m_anInitial[3] = cBest.first;
  return cBest.second;
}

void OzmConvexData_c::ComputeCentroid()
{
  OzmTx3d cSum = {0, 0, 0};
  for (int32_t w : m_anInitial)
    cSum = cSum + m_acPoint[w];
  m_cCentroid = cSum * 0.25;
}

void OzmConvexData_c::BuildInitialHull()
{
  ComputeCentroid();
  const int32_t *w = m_anInitial;
  AddTriangle(w[0], w[1], w[2], true);
  AddTriangle(w[0], w[2], w[3], true);
  AddTriangle(w[0], w[3], w[1], true);
  AddTriangle(w[3], w[2], w[1], true);
  for (int32_t t = 0; t < 4 && t < m_lcTriangle.GetCount(); t++)
    OrientOutward(t, true);
}

int32_t OzmConvexData_c::AddEdgeReference(int32_t a, int32_t b, int32_t t)
{
  int32_t nLower = std::min(a, b), nUpper = std::max(a, b), nEdge = -1;
  for (int32_t i = 0; i < m_lcEdge.GetCount() && nEdge < 0; i++)
    if (m_lcEdge[i].nLower == nLower && m_lcEdge[i].nUpper == nUpper) nEdge = i;
  if (nEdge < 0) {
    nEdge = m_lcEdge.GetCount();
    Edge_c cEdge;
    cEdge.nLower = nLower;
    cEdge.nUpper = nUpper;
    m_lcEdge.Append(cEdge);
  }
  Edge_c &rEdge = m_lcEdge[nEdge];
  for (int32_t i = 0; i < rEdge.nTriangles; i++)
    if (rEdge.anTriangle[i] == t) return nEdge;
  if (rEdge.nTriangles == 2) {
    m_isSuccess = false;
    return nEdge;
  }
  rEdge.anTriangle[rEdge.nTriangles++] = t;
  return nEdge;
}

void OzmConvexData_c::ComputeTriangleNormal(int32_t t)
{
  Triangle_c &rT = m_lcTriangle[t];
  const OzmTx3d &p0 = m_acPoint[rT.anVertex[0]], &p1 = m_acPoint[rT.anVertex[1]],
                &p2 = m_acPoint[rT.anVertex[2]];
  OzmTx3d n = (p2 - p0).Cross(p1 - p0);
  rT.arNormal[0] = n.x;
  rT.arNormal[1] = n.y;
  rT.arNormal[2] = n.z;
  OzmVector3d_Normalize(rT.arNormal);
}

bool OzmConvexData_c::OrientOutward(int32_t t, bool isCorrect)
{
  Triangle_c &rT = m_lcTriangle[t];
  OzmTx3d n = {rT.arNormal[0], rT.arNormal[1], rT.arNormal[2]};
  bool isInward = (m_acPoint[rT.anVertex[0]] - m_cCentroid).Dot(n) < 0;
  if (isInward && isCorrect) {
    std::swap(rT.anVertex[1], rT.anVertex[2]);
    std::swap(rT.anEdge[0], rT.anEdge[2]);
    for (double &r : rT.arNormal)
      r = -r;
  }
  return isInward;
}

int32_t OzmConvexData_c::AddTriangle(int32_t a, int32_t b, int32_t c, bool isCorrect)
{
  int32_t t = m_lcTriangle.GetCount();
  Triangle_c cTriangle = {{a, b, c}, {-1, -1, -1}, {0, 0, 0}, 1};
  m_lcTriangle.Append(cTriangle);
  int32_t e0 = AddEdgeReference(a, b, t), e1 = AddEdgeReference(b, c, t), e2 = AddEdgeReference(c, a, t);
  Triangle_c &rT = m_lcTriangle[t];
  rT.anEdge[0] = e0;
  rT.anEdge[1] = e1;
  rT.anEdge[2] = e2;
  ComputeTriangleNormal(t);
  if (OrientOutward(t, isCorrect) && !isCorrect) {
    m_isSuccess = false;
    m_lcTriangle.RemoveAt(t);
    return -1;
  }
  return t;
}

void OzmConvexData_c::AddPoint(int32_t i)
{
  if (!m_isSuccess || !m_anFlag[i]) return;
  const OzmTx3d &P = m_acPoint[i];
  m_lnVisible.RemoveAll();
  m_lnAffected.RemoveAll();
  int32_t nTriangles = m_lcTriangle.GetCount();
  for (int32_t t = 0; t < nTriangles; t++) {
    const Triangle_c &rT = m_lcTriangle[t];
    if (!rT.isValid) continue;
    double ad[3] = {P.x - m_acPoint[rT.anVertex[0]].x, P.y - m_acPoint[rT.anVertex[0]].y,
                    P.z - m_acPoint[rT.anVertex[0]].z};
    OzmVector3d_Normalize(ad);
    if (ad[0] * rT.arNormal[0] + ad[1] * rT.arNormal[1] + ad[2] * rT.arNormal[2] > 0) m_lnVisible.Append(t);
  }
  if (m_lnVisible.GetCount() == 0) return;
  for (int32_t k = m_lnVisible.GetCount() - 1; k >= 0; k--) {
    int32_t t = m_lnVisible[k];
    Triangle_c &rT = m_lcTriangle[t];
    for (int32_t nEdge : rT.anEdge) {
      Edge_c &rEdge = m_lcEdge[nEdge];
      for (int32_t s = 0; s < rEdge.nTriangles; s++) {
        if (rEdge.anTriangle[s] != t) continue;
        if (s == 0) rEdge.anTriangle[0] = rEdge.anTriangle[1];
        rEdge.anTriangle[1] = -1;
        rEdge.nTriangles--;
        break;
      }
      bool isListed = false;
      for (int32_t j = 0; j < m_lnAffected.GetCount() && !isListed; j++)
        isListed = m_lnAffected[j] == nEdge;
      if (!isListed) m_lnAffected.Append(nEdge);
    }
    rT.isValid = 0;
  }
  for (int32_t k = 0; k < m_lnAffected.GetCount(); k++) {
    Edge_c cEdge = m_lcEdge[m_lnAffected[k]];
    if (cEdge.nTriangles != 1) continue;
    const Triangle_c &rT = m_lcTriangle[cEdge.anTriangle[0]];
    int32_t u = cEdge.nLower, v = cEdge.nUpper;
    bool isForward = false, isBackward = false;
    for (int j = 0; j < 3; j++) {
      int32_t a = rT.anVertex[j], b = rT.anVertex[(j + 1) % 3];
      isForward = isForward || (a == u && b == v);
      isBackward = isBackward || (a == v && b == u);
    }
    if (isForward)
      AddTriangle(v, u, i, false);
    else if (isBackward)
      AddTriangle(u, v, i, false);
    else {
      m_isSuccess = false;
      return;
    }
  }
}

int32_t OzmConvexData_c::GetTriangles(int32_t **ppIndices)
{
  int32_t m = 0;
  for (int32_t t = 0; t < m_lcTriangle.GetCount(); t++)
    m += m_lcTriangle[t].isValid ? 1 : 0;
  std::unique_ptr<int32_t[]> anIndex(new int32_t[3 * (int64_t)m]);
  int64_t j = 0;
  for (int32_t t = 0; t < m_lcTriangle.GetCount(); t++) {
    const Triangle_c &rT = m_lcTriangle[t];
    if (!rT.isValid) continue;
    for (int32_t v : rT.anVertex)
      anIndex[j++] = v;
  }
  *ppIndices = anIndex.release();
  return m;
}

int32_t OzmConvexData_c::Compute(int32_t **ppIndices)
{
  ComputeTolerances();
  MarkDuplicates();
  double rDistance = FindInitialSimplex();
  for (int32_t w : m_anInitial)
    if (w < 0) return 0;
  if (rDistance < m_rTolerance) return 0;
  BuildInitialHull();
  if (!m_isSuccess) return 0;
  for (int32_t i = 0; i < m_nPoints; i++) {
    bool isInitial = false;
    for (int32_t w : m_anInitial)
      isInitial = isInitial || w == i;
    if (!isInitial) AddPoint(i);
  }
  if (!m_isSuccess) return 0;
  return GetTriangles(ppIndices);
}

} // namespace

int32_t OzmComputeConvexHull(const double *pPoints, int32_t nPoints, int32_t **ppIndices)
{
  if (nPoints <= 0) return 0;
  *ppIndices = nullptr;
  OzmConvexData_c cData(pPoints, nPoints);
  return cData.Compute(ppIndices);
}

int32_t OzmComputeConvexHull(const float *pPoints, int32_t nPoints, int32_t **ppIndices)
{
  if (nPoints <= 0) return 0;
  std::unique_ptr<double[]> arPoint(new double[3 * (int64_t)nPoints]);
  for (int64_t i = 0; i < 3 * (int64_t)nPoints; i++)
    arPoint[i] = pPoints[i];
  return OzmComputeConvexHull(arPoint.get(), nPoints, ppIndices);
}
