#pragma once
// The plain value structures that mirror the engine's compound value types: one member per bound engine
// field, in the order of the fields in the engine value. Ranges and rectangles start empty (Min 1, Max 0),
// matrices start as the identity, everything else as 0.

#include "ProxyString.h"

#include <cstdint>

namespace Ozm::Util {

#define OZM_PROXY_VECTORS(PREFIX, ELEM)                                                                      \
  struct PREFIX##Vector2                                                                                     \
  {                                                                                                          \
    ELEM X = 0, Y = 0;                                                                                       \
  };                                                                                                         \
  struct PREFIX##Vector3                                                                                     \
  {                                                                                                          \
    ELEM X = 0, Y = 0, Z = 0;                                                                                \
  };                                                                                                         \
  struct PREFIX##Vector4                                                                                     \
  {                                                                                                          \
    ELEM X = 0, Y = 0, Z = 0, T = 0;                                                                         \
  };

OZM_PROXY_VECTORS(Int, int32_t)
OZM_PROXY_VECTORS(Float, float)
OZM_PROXY_VECTORS(Double, double)
OZM_PROXY_VECTORS(Long, int64_t)
OZM_PROXY_VECTORS(ULong, uint64_t)
OZM_PROXY_VECTORS(UInt, uint32_t)
OZM_PROXY_VECTORS(UShort, uint16_t)
OZM_PROXY_VECTORS(Short, int16_t)
OZM_PROXY_VECTORS(Byte, uint8_t)
OZM_PROXY_VECTORS(SByte, int8_t)
OZM_PROXY_VECTORS(Bool, bool)

#undef OZM_PROXY_VECTORS

struct FloatMatrix3x3
{
  FloatVector3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
};
struct FloatMatrix4x4
{
  FloatVector4 X{1, 0, 0, 0}, Y{0, 1, 0, 0}, Z{0, 0, 1, 0}, T{0, 0, 0, 1};
};
struct DoubleMatrix3x3
{
  DoubleVector3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
};
struct DoubleMatrix4x4
{
  DoubleVector4 X{1, 0, 0, 0}, Y{0, 1, 0, 0}, Z{0, 0, 1, 0}, T{0, 0, 0, 1};
};

struct IntRectangle
{
  IntVector2 Min{1, 1}, Max{0, 0};
};
struct FloatRectangle
{
  FloatVector2 Min{1, 1}, Max{0, 0};
};
struct DoubleRectangle
{
  DoubleVector2 Min{1, 1}, Max{0, 0};
};

// Min inclusive, Max exclusive.
struct IntRange
{
  int32_t Min = 1, Max = 0;
};
struct FloatRange
{
  float Min = 1, Max = 0;
};
struct DoubleRange
{
  double Min = 1, Max = 0;
};

// Components 0 to 255, carried unchecked.
struct RGBColor
{
  int32_t R = 0, G = 0, B = 0;
};
struct RGBAColor
{
  int32_t R = 0, G = 0, B = 0, A = 0;
};

// The identity grid: origin 0 and unit steps along X, Y and Z.
struct IJKGridDefinition
{
  DoubleVector3 Origin;
  DoubleVector3 IUnitStep{1, 0, 0}, JUnitStep{0, 1, 0}, KUnitStep{0, 0, 1};
};

} // namespace Ozm::Util

namespace Ozm::ProxyLib {

// Tick counts compared raw, so the special values equal only themselves.
struct OZM_PROXY_EXPORT GeologicDateTime
{
  int64_t nTicks = 0;
  bool operator==(const GeologicDateTime &r) const { return nTicks == r.nTicks; }
  bool operator!=(const GeologicDateTime &r) const { return nTicks != r.nTicks; }
};

struct OZM_PROXY_EXPORT GeologicTimeSpan
{
  int64_t nTicks = 0;
  bool operator==(const GeologicTimeSpan &r) const { return nTicks == r.nTicks; }
  bool operator!=(const GeologicTimeSpan &r) const { return nTicks != r.nTicks; }
};

struct EnumValue
{
  int64_t InternalValue = 0;
  int64_t InternalValueHigh = 0;
  ProxyString VisibleValue;
  ProxyString InternalValueString;
  ProxyString Description;
};

// An engine enumeration carried as its 32-bit value.
struct InterpolationModeInclDefaultValue
{
  int32_t nValue = 0;
};
struct VCVoxelFormatValue
{
  int32_t nValue = 0;
};
struct ReadoutTypeValue
{
  int32_t nValue = 0;
};

class ProxyObject;

// Box over up to six dimensions: Min inclusive, Max exclusive.
struct NDBox
{
  int32_t Min0 = 0, Min1 = 0, Min2 = 0, Min3 = 0, Min4 = 0, Min5 = 0;
  int32_t Max0 = 0, Max1 = 0, Max2 = 0, Max3 = 0, Max4 = 0, Max5 = 0;
};

struct NDPos
{
  float Pos0 = 0, Pos1 = 0, Pos2 = 0, Pos3 = 0, Pos4 = 0, Pos5 = 0;
};

// An axis-aligned box in an object's local coordinates.
struct BoundingBox
{
  Ozm::Util::DoubleVector3 Min, Max;
};

// A resource locator: the owning thread and the object.
struct RL
{
  int64_t Thread = 0;
  ProxyObject *Obj = nullptr;
};

struct PropertyLookupResult
{
  ProxyObject *Property = nullptr;
  int32_t Index = 0;
  float PropertyValue = 0;
};

// A colour keyframe of a transfer function.
struct ColorHandle
{
  float Position = 0;
  Ozm::Util::RGBColor RGBColorDown;
  Ozm::Util::RGBColor RGBColorUp;
  InterpolationModeInclDefaultValue InterpolationMode;
};

// Where a ray met a volume box and the value read there.
struct VolumeIntersection
{
  ProxyObject *VB = nullptr;
  float VoxelPosition0 = 0, VoxelPosition1 = 0, VoxelPosition2 = 0, VoxelPosition3 = 0, VoxelPosition4 = 0,
        VoxelPosition5 = 0;
  Ozm::Util::FloatVector3 VoxelPos3D;
  Ozm::Util::FloatVector3 Normal;
  int32_t LOD = 0;
  VCVoxelFormatValue VoxelFormat;
  float Value = 0;
  ReadoutTypeValue ReadoutType;
};

} // namespace Ozm::ProxyLib
