#pragma once
// CGAL's exact kernel as the oracle of the geometry tests: conversions from the engine's points. Without
// CGAL installed, the tests that need it skip.

#include "0_BasicTypes/OzmGeometry/OzmTx.h"

#include <random>

#ifdef KAVRA3_HAVE_CGAL
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/intersections.h>
#include <CGAL/squared_distance_3.h>

namespace OzmGeometryOracle {
typedef CGAL::Exact_predicates_exact_constructions_kernel K;
inline K::Point_3 P3(const OzmTx3d &p)
{
  return K::Point_3(p.x, p.y, p.z);
}
inline K::Point_2 P2(const OzmTx2d &p)
{
  return K::Point_2(p.x, p.y);
}
inline K::Segment_3 S3(const OzmTx3d *p)
{
  return K::Segment_3(P3(p[0]), P3(p[1]));
}
inline K::Triangle_3 T3(const OzmTx3d *p)
{
  return K::Triangle_3(P3(p[0]), P3(p[1]), P3(p[2]));
}
inline K::Tetrahedron_3 Tet3(const OzmTx3d *p)
{
  return K::Tetrahedron_3(P3(p[0]), P3(p[1]), P3(p[2]), P3(p[3]));
}
inline OzmTx3d FromP3(const K::Point_3 &p)
{
  return {CGAL::to_double(p.x()), CGAL::to_double(p.y()), CGAL::to_double(p.z())};
}
} // namespace OzmGeometryOracle
#define OZM_REQUIRE_CGAL()
#else
#define OZM_REQUIRE_CGAL() GTEST_SKIP() << "CGAL (libcgal-dev) is not installed: oracle comparison skipped"
#endif

namespace OzmGeometryOracle {
inline OzmTx3d RandomPoint(std::mt19937 &rRandom, double rScale = 1)
{
  std::uniform_real_distribution<double> cU(-rScale, rScale);
  return {cU(rRandom), cU(rRandom), cU(rRandom)};
}
} // namespace OzmGeometryOracle
