#pragma once
// The engine's two- and three-component vector value types, with the few operations the geometry
// routines share. Every operation is written out component by component in a fixed order, so that
// results are bit-identical wherever they are computed (these files build without contraction).

#include <cstdint>

template <typename T> class OzmTx2_tc
{
public:
  T x, y;

  T GetX() const { return x; }
  T GetY() const { return y; }
  OzmTx2_tc operator+(const OzmTx2_tc &r) const { return {x + r.x, y + r.y}; }
  OzmTx2_tc operator-(const OzmTx2_tc &r) const { return {x - r.x, y - r.y}; }
  OzmTx2_tc operator*(T s) const { return {x * s, y * s}; }
  bool operator==(const OzmTx2_tc &r) const { return x == r.x && y == r.y; }
  T Dot(const OzmTx2_tc &r) const { return x * r.x + y * r.y; }
  T LengthSquared() const { return x * x + y * y; }
};

template <typename T> class OzmTx3_tc
{
public:
  T x, y, z;

  T GetX() const { return x; }
  T GetY() const { return y; }
  T GetZ() const { return z; }
  T &operator[](int i) { return (&x)[i]; }
  const T &operator[](int i) const { return (&x)[i]; }
  OzmTx3_tc operator+(const OzmTx3_tc &r) const { return {x + r.x, y + r.y, z + r.z}; }
  OzmTx3_tc operator-(const OzmTx3_tc &r) const { return {x - r.x, y - r.y, z - r.z}; }
  OzmTx3_tc operator-() const { return {-x, -y, -z}; }
  OzmTx3_tc operator*(T s) const { return {x * s, y * s, z * s}; }
  bool operator==(const OzmTx3_tc &r) const { return x == r.x && y == r.y && z == r.z; }
  T Dot(const OzmTx3_tc &r) const { return x * r.x + y * r.y + z * r.z; }
  OzmTx3_tc Cross(const OzmTx3_tc &r) const
  {
    return {y * r.z - z * r.y, z * r.x - x * r.z, x * r.y - y * r.x};
  }
  T LengthSquared() const { return x * x + y * y + z * z; }
};

typedef OzmTx2_tc<double> OzmTx2d;
typedef OzmTx3_tc<double> OzmTx3d;
typedef OzmTx3_tc<float> OzmTx3f;
typedef OzmTx3_tc<int32_t> OzmTx3i;

// Normalises in place; a zero vector (or a NaN length) becomes (1, 0, 0).
void OzmVector3d_Normalize(double *pVector);
// Half the length of (p1 - p0) x (p2 - p0).
double OzmTriangleArea(const double *p0, const double *p1, const double *p2);
