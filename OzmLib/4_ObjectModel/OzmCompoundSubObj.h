#pragma once
// Compound value kinds: vectors, matrices, rectangles and ranges. A compound value is a fixed sequence of
// registered components at fixed offsets, so the generic handlers of "OzmSubObject" copy, compare, hash,
// write and read it component by component, in registration order; reals compare and hash by their bytes,
// so 0.0 and -0.0 differ. The 3x3 matrices start as the identity and the real rectangles as (0, 0)-(1, 1);
// every other compound starts from its components' creation values (zeros).
//
// Registration runs during start-up on the initialising thread; the default-value cells are built with the
// program and never change.

#include <cstdint>

// The layouts of the values, as the members of objects hold them.
struct OzmR32x2_s
{
  float rX, rY;
};
static_assert(sizeof(OzmR32x2_s) == 8);
struct OzmR32x3_s
{
  float rX, rY, rZ;
};
static_assert(sizeof(OzmR32x3_s) == 12);
struct OzmR32x4_s
{
  float rX, rY, rZ, rT;
};
static_assert(sizeof(OzmR32x4_s) == 16);
struct OzmR64x2_s
{
  double rX, rY;
};
static_assert(sizeof(OzmR64x2_s) == 16);
struct OzmR64x3_s
{
  double rX, rY, rZ;
};
static_assert(sizeof(OzmR64x3_s) == 24);
struct OzmR64x4_s
{
  double rX, rY, rZ, rT;
};
static_assert(sizeof(OzmR64x4_s) == 32);
struct OzmN32x2_s
{
  int32_t nX, nY;
};
static_assert(sizeof(OzmN32x2_s) == 8);
struct OzmN32x3_s
{
  int32_t nX, nY, nZ;
};
static_assert(sizeof(OzmN32x3_s) == 12);
struct OzmR32x9_s // rows
{
  OzmR32x3_s cX, cY, cZ;
};
static_assert(sizeof(OzmR32x9_s) == 36);
struct OzmR32x16_s
{
  OzmR32x4_s cX, cY, cZ, cT;
};
static_assert(sizeof(OzmR32x16_s) == 64);
struct OzmR64x9_s
{
  OzmR64x3_s cX, cY, cZ;
};
static_assert(sizeof(OzmR64x9_s) == 72);
struct OzmR64x16_s
{
  OzmR64x4_s cX, cY, cZ, cT;
};
static_assert(sizeof(OzmR64x16_s) == 128);
struct OzmN32Rectangle_s
{
  OzmN32x2_s cMin, cMax;
};
static_assert(sizeof(OzmN32Rectangle_s) == 16);
struct OzmR32Rectangle_s
{
  OzmR32x2_s cMin, cMax;
};
static_assert(sizeof(OzmR32Rectangle_s) == 16);
struct OzmR64Rectangle_s
{
  OzmR64x2_s cMin, cMax;
};
static_assert(sizeof(OzmR64Rectangle_s) == 32);
struct OzmR32Range_s // min inclusive, max exclusive
{
  float rMin, rMax;
};
static_assert(sizeof(OzmR32Range_s) == 8);
struct OzmR64Range_s
{
  double rMin, rMax;
};
static_assert(sizeof(OzmR64Range_s) == 16);
struct OzmN32Range_s
{
  int32_t nMin, nMax;
};
static_assert(sizeof(OzmN32Range_s) == 8);

// The vector step (ids 231 to 272): N32x2 ... R64Rectangle, then the integer and Boolean vectors of 2, 3
// and 4 components. The atomic, R32 and R64 steps must have run. The reverse unregisters them by name.
void OzmCompoundSubObj_RegisterVectorTypes();
void OzmCompoundSubObj_UnregisterVectorTypes();
// The range step (ids 273 to 275): R32Range, R64Range, N32Range (whose components also answer to "rMin"
// and "rMax"). The reverse unregisters them by name.
void OzmCompoundSubObj_RegisterRangeTypes();
void OzmCompoundSubObj_UnregisterRangeTypes();

// Sets both components of an R32x2 value.
void OzmR32x2_Set(OzmR32x2_s *pValue, float rX, float rY);

// Constant default-value cells for member registrations.
const float *OzmObjModel_GetDefaultR32One();           // 1.0
const OzmR32x2_s *OzmObjModel_GetDefaultR32x2();       // zeros
const OzmR32x3_s *OzmObjModel_GetDefaultR32x3();       // zeros
const OzmR32x4_s *OzmObjModel_GetDefaultR32x4();       // zeros
const OzmR64x3_s *OzmObjModel_GetDefaultR64x3();       // zeros
const OzmR64Range_s *OzmObjModel_GetDefaultR64Range(); // zeros
const OzmR32Range_s *OzmObjModel_GetDefaultR32Range(); // zeros
const OzmR32x3_s *OzmObjModel_GetDefaultR32x3One();    // (1, 1, 1)
const OzmR64x3_s *OzmObjModel_GetDefaultR64x3One();    // (1, 1, 1)
const OzmR64x3_s *OzmObjModel_GetDefaultR64x3UnitX();  // (1, 0, 0)
const OzmR64x3_s *OzmObjModel_GetDefaultR64x3UnitY();  // (0, 1, 0)
const OzmR64x3_s *OzmObjModel_GetDefaultR64x3UnitZ();  // (0, 0, 1)
const OzmR64x9_s *OzmObjModel_GetDefaultR64x9Identity();
const OzmR64x16_s *OzmObjModel_GetDefaultR64x16Identity();
