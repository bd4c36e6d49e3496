#include "0_BasicTypes/OzmGeometry/OzmBoxOverlap.h"

#include <algorithm>
#include <cmath>

namespace {

inline float Radius(const OzmTx3f &a, const OzmTx3f &h)
{
  return std::fabs(a.x) * h.x + std::fabs(a.y) * h.y + std::fabs(a.z) * h.z;
}

inline bool IsSeparated(float rLo, float rHi, float r)
{
  return rHi < -r || rLo > r;
}

// The box axis k crossed with e.
inline OzmTx3f BoxAxisCross(int k, const OzmTx3f &e)
{
  if (k == 0) return {0, -e.z, e.y};
  if (k == 1) return {e.z, 0, -e.x};
  return {-e.y, e.x, 0};
}

template <int N> void Project(const OzmTx3f *pPoints, const OzmTx3f &a, float &rLo, float &rHi)
{
  rLo = rHi = a.Dot(pPoints[0]);
  for (int i = 1; i < N; i++) {
    float x = a.Dot(pPoints[i]);
    rLo = std::min(rLo, x);
    rHi = std::max(rHi, x);
  }
}

// Box axes for a point set: 0 separated, 2 inside, 1 undecided.
template <int N> int TestBoxAxes(const OzmTx3f &h, const OzmTx3f *pPoints)
{
  bool isInside = true;
  for (int k = 0; k < 3; k++) {
    float rLo = pPoints[0][k], rHi = pPoints[0][k];
    for (int i = 1; i < N; i++) {
      rLo = std::min(rLo, pPoints[i][k]);
      rHi = std::max(rHi, pPoints[i][k]);
    }
    if (IsSeparated(rLo, rHi, h[k])) return 0;
    isInside = isInside && rLo >= -h[k] && rHi <= h[k];
  }
  return isInside ? 2 : 1;
}

} // namespace

int OzmTriangleBoxOverlap(const OzmTx3f &h, const OzmTx3f *V)
{
  int nBox = TestBoxAxes<3>(h, V);
  if (nBox != 1) return nBox;
  OzmTx3f e[3] = {V[1] - V[0], V[2] - V[1], V[0] - V[2]};
  OzmTx3f n = e[0].Cross(e[2]);
  float rValue = n.Dot(V[0]), r = Radius(n, h);
  if (IsSeparated(rValue, rValue, r)) return 0;
  for (int k = 0; k < 3; k++) {
    for (const OzmTx3f &rEdge : e) {
      OzmTx3f a = BoxAxisCross(k, rEdge);
      float rLo, rHi;
      Project<3>(V, a, rLo, rHi);
      if (IsSeparated(rLo, rHi, Radius(a, h))) return 0;
    }
  }
  return 1;
}

int OzmTetrahedronBoxOverlap(const OzmTx3f &h, const OzmTx3f *P)
{
  int nBox = TestBoxAxes<4>(h, P);
  if (nBox != 1) return nBox;
  OzmTx3f e[6] = {P[1] - P[0], P[2] - P[0], P[3] - P[0], P[2] - P[1], P[3] - P[1], P[3] - P[2]};
  const OzmTx3f an[4] = {e[0].Cross(e[1]), e[0].Cross(e[2]), e[1].Cross(e[2]), e[3].Cross(e[5])};
  const int anFace[4] = {0, 0, 0, 1};     // a vertex of each face
  const int anOpposite[4] = {3, 2, 1, 0}; // the vertex opposite each face
  for (int f = 0; f < 4; f++) {
    float a = an[f].Dot(P[anFace[f]]), b = an[f].Dot(P[anOpposite[f]]);
    if (IsSeparated(std::min(a, b), std::max(a, b), Radius(an[f], h))) return 0;
  }
  for (int k = 0; k < 3; k++) {
    for (const OzmTx3f &rEdge : e) {
      OzmTx3f a = BoxAxisCross(k, rEdge);
      float rLo, rHi;
      Project<4>(P, a, rLo, rHi);
      if (IsSeparated(rLo, rHi, Radius(a, h))) return 0;
    }
  }
  return 1;
}

int OzmParallelepipedBoxOverlap(const OzmTx3f &h, const OzmTx3f &O, const OzmTx3f *E)
{
  // The extent along an axis: O's value plus the negative, resp. the non-negative, parts of the edges.
  auto Extent = [&](const OzmTx3f &a, float &rLo, float &rHi) {
    rLo = rHi = a.Dot(O);
    for (int i = 0; i < 3; i++) {
      float x = a.Dot(E[i]);
      if (x < 0)
        rLo += x;
      else
        rHi += x;
    }
  };
  bool isInside = true;
  for (int k = 0; k < 3; k++) {
    float rLo = O[k], rHi = O[k];
    for (int i = 0; i < 3; i++) {
      if (E[i][k] < 0)
        rLo += E[i][k];
      else
        rHi += E[i][k];
    }
    if (IsSeparated(rLo, rHi, h[k])) return 0;
    isInside = isInside && rLo >= -h[k] && rHi <= h[k];
  }
  if (isInside) return 2;
  const OzmTx3f an[3] = {E[1].Cross(E[2]), E[0].Cross(E[2]), E[0].Cross(E[1])};
  for (int f = 0; f < 3; f++) {
    float a = an[f].Dot(O), b = a + an[f].Dot(E[f]);
    if (IsSeparated(std::min(a, b), std::max(a, b), Radius(an[f], h))) return 0;
  }
  for (int k = 0; k < 3; k++) {
    for (int i = 0; i < 3; i++) {
      OzmTx3f a = BoxAxisCross(k, E[i]);
      float rLo, rHi;
      Extent(a, rLo, rHi);
      if (IsSeparated(rLo, rHi, Radius(a, h))) return 0;
    }
  }
  return 1;
}
