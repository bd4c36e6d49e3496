#include "4_ObjectModel/OzmCompoundSubObj.h"

#include <cstdio>
#include <cstring>

#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

namespace {

const char *const c_aszAxes[4] = {"X", "Y", "Z", "T"};

const float c_rOne = 1.0f;
const OzmR32x2_s c_oR32x2Zero = {0, 0};
const OzmR32x3_s c_oR32x3Zero = {0, 0, 0};
const OzmR32x4_s c_oR32x4Zero = {0, 0, 0, 0};
const OzmR64x3_s c_oR64x3Zero = {0, 0, 0};
const OzmR64Range_s c_oR64RangeZero = {0, 0};
const OzmR32Range_s c_oR32RangeZero = {0, 0};
const OzmR32x3_s c_oR32x3One = {1, 1, 1};
const OzmR64x3_s c_oR64x3One = {1, 1, 1};
const OzmR64x3_s c_oR64x3UnitX = {1, 0, 0};
const OzmR64x3_s c_oR64x3UnitY = {0, 1, 0};
const OzmR64x3_s c_oR64x3UnitZ = {0, 0, 1};
const OzmR64x9_s c_oR64x9Identity = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const OzmR64x16_s c_oR64x16Identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// A compound whose components are one kind at equal strides, named by the axes.
struct Vector_s
{
  const char *szName;
  uint32_t uSize;
  const char *szDisplayName;
  const char *szPluralDisplayName;
  const char *szDescription; // null: the display name
  const char *szComponentKind;
  int32_t nComponentSize;
  int32_t nComponents;
  const char *szPrefix;           // of the internal names: "n", "r", "u", "c"
  const char *szComponentPattern; // description of a component, "%s" the axis
};

#define OZM_N32VEC(name, size, n, dim)                                                                       \
  {                                                                                                          \
    name, size, "32-bit integer " dim " coordinate", "32-bit integer " dim " coordinates", nullptr, "N32",   \
        4, n, "n", "%s component of a 32-bit integer " dim " coordinate"                                     \
  }

const Vector_s c_aVectors[] = {
    OZM_N32VEC("N32x2", 8, 2, "2D"),
    {"R32x2", 8, "32-bit floating-point 2D coordinate", "32-bit floating-point 2D coordinates", nullptr,
     "R32Wheel10", 4, 2, "r", "%s component of 2D floating-point coordinate"},
    OZM_N32VEC("N32x3", 12, 3, "3D"),
    {"R32x3", 12, "32-bit floating-point 3D coordinate", "32-bit floating-point 3D coordinates", nullptr,
     "R32Wheel10", 4, 3, "r", "%s component of floating-point 3D coordinate"},
    {"R64x2", 16, "64-bit floating-point 2D coordinate", "64-bit floating-point 2D coordinates", nullptr,
     "R64Wheel", 8, 2, "r", "%s component of floating-point 2D coordinate"},
    {"R64x3", 24, "64-bit floating-point 3D coordinate", "64-bit floating-point 3D coordinates", nullptr,
     "R64Wheel", 8, 3, "r", "%s component of floating-point 3D coordinate"},
    {"R32x3Slider0_1", 12, "32-bit floating-point 3D coordinate in range [(0,0,0)..(1,1,1)]",
     "32-bit floating-point 3D coordinates in range [(0,0,0)..(1,1,1)]", nullptr, "R32Slider0_1", 4, 3, "r",
     "%s component of floating-point 3D coordinate in range [(0,0,0)..(1,1,1)]"},
    {"R32x3SliderMinus1_1", 12, "32-bit floating-point 3D coordinate in range [(-1,-1,-1)..(1,1,1)]",
     "32-bit floating-point 3D coordinates in range [(-1,-1,-1)..(1,1,1)]", nullptr, "R32SliderMinus1_1", 4,
     3, "r", "%s component of floating-point 3D coordinate in range [(-1,-1,-1)..(1,1,1)]"},
    OZM_N32VEC("N32x4", 16, 4, "4D"),
    {"R32x4", 16, "32-bit floating-point 4D coordinate", "32-bit floating-point 4D coordinates", nullptr,
     "R32Wheel10", 4, 4, "r", "%s component of floating-point 4D coordinate"},
    {"R64x4", 32, "64-bit floating-point 4D coordinate", "64-bit floating-point 4D coordinates", nullptr,
     "R64Wheel", 8, 4, "r", "%s component of floating-point 4D coordinate"},
    {"R32x9", 36, "32-bit floating-point 3x3 matrix", "32-bit floating-point 3x3 matrices", nullptr,
     "R32x3SliderMinus1_1", 12, 3, "c", "%s component of matrix coordinate system"},
    {"R32x16", 64, "32-bit floating-point 4x4 matrix", "32-bit floating-point 4x4 matrices", nullptr, "R32x4",
     16, 4, "c", "%s component of matrix coordinate system"},
    {"R64x9", 72, "64-bit floating-point 3x3 matrix", "64-bit floating-point 3x3 matrices", nullptr, "R64x3",
     24, 3, "c", "%s component of matrix coordinate system"},
    {"R64x16", 128, "64-bit floating-point 4x4 matrix", "64-bit floating-point 4x4 matrices", nullptr,
     "R64x4", 32, 4, "c", "%s component of matrix coordinate system"},
};
#undef OZM_N32VEC

struct Rectangle_s
{
  const char *szName;
  uint32_t uSize;
  const char *szDisplayName;
  const char *szComponentKind;
  int32_t nComponentSize;
  const char *szMinDescription;
  const char *szMaxDescription;
};

const Rectangle_s c_aRectangles[] = {
    {"N32Rectangle", 16, "2D 32-bit integer rectangle", "N32x2", 8, "Upper left corner of rectangle",
     "Lower right corner of rectangle"},
    {"R32Rectangle", 16, "2D 32-bit floating-point rectangle", "R32x2", 8, "Minimum position of rectangle",
     "Maximum position of rectangle"},
    {"R64Rectangle", 32, "2D 64-bit floating-point rectangle", "R64x2", 16, "Minimum position of rectangle",
     "Maximum position of rectangle"},
};

// The integer and Boolean vectors: one group per dimension, each in this order of element kinds.
struct Element_s
{
  const char *szKind;
  int32_t nSize;
  const char *szText; // display name before the dimension
};
const Element_s c_aElements[] = {
    {"U64", 8, "64-bit unsigned integer"},
    {"N64", 8, "64-bit integer"},
    {"U32", 4, "32-bit unsigned integer"},
    {"U16", 2, "16-bit unsigned integer"},
    {"U8", 1, "8-bit unsigned integer"},
    {"N16", 2, "16-bit integer"},
    {"N8", 1, "8-bit integer"},
    {"BOOL", 4, "Boolean"},
};

void AddComponents(const char *szOwner, const char *szKind, int32_t nSize, int32_t nCount,
                   const char *szPrefix, const char *szPattern)
{
  for (int32_t i = 0; i < nCount; ++i) {
    char aName[8], aDescription[160];
    snprintf(aName, sizeof(aName), "%s%s", szPrefix, c_aszAxes[i]);
    snprintf(aDescription, sizeof(aDescription), szPattern, c_aszAxes[i]);
    OzmObjType_AddSubObj(szOwner, szKind, i * nSize, aName, c_aszAxes[i], aDescription, 0, "SubObjData",
                         nullptr, nullptr);
  }
}

void RegisterKind(const char *szName, uint32_t uSize, const char *szDisplayName, const char *szPlural,
                  const char *szDescription)
{
  OzmObjType_Register(szName, "OzmSubObject", uSize, szDisplayName, szPlural,
                      szDescription ? szDescription : szDisplayName, "", nullptr);
}

void RegisterVector(const Vector_s &r)
{
  RegisterKind(r.szName, r.uSize, r.szDisplayName, r.szPluralDisplayName, r.szDescription);
  AddComponents(r.szName, r.szComponentKind, r.nComponentSize, r.nComponents, r.szPrefix,
                r.szComponentPattern);
}

// --- Creation values ----------------------------------------------------------------------------------

template <typename MATRIX> void OnEndCreateIdentity(void *pValue, uint16_t, OzmEC_c *)
{
  MATRIX &r = *static_cast<MATRIX *>(pValue);
  r = MATRIX{};
  r.cX.rX = 1;
  r.cY.rY = 1;
  r.cZ.rZ = 1;
}

template <typename RECTANGLE> void OnEndCreateUnitRectangle(void *pValue, uint16_t, OzmEC_c *)
{
  RECTANGLE &r = *static_cast<RECTANGLE *>(pValue);
  r.cMin.rX = 0;
  r.cMin.rY = 0;
  r.cMax.rX = 1;
  r.cMax.rY = 1;
}

void UnregisterIfPresent(const char *szName)
{
  if (OzmObj_FindRegisteredTypeID(szName)) OzmObjType_UnregisterByName(szName, 0);
}

struct Range_s
{
  const char *szName;
  uint32_t uSize;
  const char *szDisplayName;
  const char *szPlural;
  const char *szDescription;
  const char *szComponentKind;
  int32_t nComponentSize;
  const char *szPrefix;
};
const Range_s c_aRanges[] = {
    {"R32Range", 8, "32-bit floating-point range", "32-bit floating-point ranges",
     "32-bit floating-point range; min is inclusive and max is exclusive", "R32Wheel10", 4, "r"},
    {"R64Range", 16, "64-bit floating-point range", "64-bit floating-point ranges",
     "64-bit floating-point range; min is inclusive and max is exclusive", "R64Wheel", 8, "r"},
    {"N32Range", 8, "32-bit integer range", "32-bit integer ranges",
     "32-bit integer range; min is inclusive and max is exclusive", "N32", 4, "n"},
};

} // namespace

void OzmCompoundSubObj_RegisterVectorTypes()
{
  for (const Vector_s &r : c_aVectors)
    RegisterVector(r);
  for (const Rectangle_s &r : c_aRectangles) {
    char aPlural[96];
    snprintf(aPlural, sizeof(aPlural), "%ss", r.szDisplayName);
    RegisterKind(r.szName, r.uSize, r.szDisplayName, aPlural, nullptr);
    OzmObjType_AddSubObj(r.szName, r.szComponentKind, 0, "cMin", "Position (min)", r.szMinDescription, 0,
                         "SubObjData", nullptr, nullptr);
    OzmObjType_AddSubObj(r.szName, r.szComponentKind, r.nComponentSize, "cMax", "Position (max)",
                         r.szMaxDescription, 0, "SubObjData", nullptr, nullptr);
  }
  for (int32_t nDimension = 2; nDimension <= 4; ++nDimension)
    for (const Element_s &e : c_aElements) {
      char aName[16], aDisplay[96], aPlural[104];
      const char *szElement = e.szKind;
      snprintf(aName, sizeof(aName), "%sx%d", szElement, nDimension);
      const bool isBool = strcmp(szElement, "BOOL") == 0;
      snprintf(aDisplay, sizeof(aDisplay), "%s %dD %s", e.szText, nDimension,
               isBool ? "vector" : "coordinate");
      snprintf(aPlural, sizeof(aPlural), "%ss", aDisplay);
      RegisterKind(aName, (uint32_t)(e.nSize * nDimension), aDisplay, aPlural, nullptr);
      AddComponents(aName, szElement, e.nSize, nDimension, "u", "%s vector");
    }

  const uint16_t uEndCreate = OzmECEndCreate_c::GetEventType();
  OzmObjType_SetTypeEventHandlerByTypeNameAndID("R32x9", uEndCreate, &OnEndCreateIdentity<OzmR32x9_s>);
  OzmObjType_SetTypeEventHandlerByTypeNameAndID("R64x9", uEndCreate, &OnEndCreateIdentity<OzmR64x9_s>);
  OzmObjType_SetTypeEventHandlerByTypeNameAndID("R32Rectangle", uEndCreate,
                                                &OnEndCreateUnitRectangle<OzmR32Rectangle_s>);
  OzmObjType_SetTypeEventHandlerByTypeNameAndID("R64Rectangle", uEndCreate,
                                                &OnEndCreateUnitRectangle<OzmR64Rectangle_s>);
}

void OzmCompoundSubObj_UnregisterVectorTypes()
{
  for (int32_t nDimension = 4; nDimension >= 2; --nDimension)
    for (size_t i = sizeof(c_aElements) / sizeof(c_aElements[0]); i-- > 0;) {
      char aName[16];
      snprintf(aName, sizeof(aName), "%sx%d", c_aElements[i].szKind, nDimension);
      UnregisterIfPresent(aName);
    }
  for (size_t i = sizeof(c_aRectangles) / sizeof(c_aRectangles[0]); i-- > 0;)
    UnregisterIfPresent(c_aRectangles[i].szName);
  for (size_t i = sizeof(c_aVectors) / sizeof(c_aVectors[0]); i-- > 0;)
    UnregisterIfPresent(c_aVectors[i].szName);
}

void OzmCompoundSubObj_RegisterRangeTypes()
{
  for (const Range_s &r : c_aRanges) {
    RegisterKind(r.szName, r.uSize, r.szDisplayName, r.szPlural, r.szDescription);
    char aMin[8], aMax[8];
    snprintf(aMin, sizeof(aMin), "%sMin", r.szPrefix);
    snprintf(aMax, sizeof(aMax), "%sMax", r.szPrefix);
    OzmObjType_AddSubObj(r.szName, r.szComponentKind, 0, aMin, "Min", "Minimum value in range", 0,
                         "SubObjData", nullptr, nullptr);
    OzmObjType_AddSubObj(r.szName, r.szComponentKind, r.nComponentSize, aMax, "Max", "Maximum value in range",
                         0, "SubObjData", nullptr, nullptr);
  }
  // One name serves all three range kinds.
  OzmObjType_AddSubObjAlias("N32Range", "nMin", "rMin");
  OzmObjType_AddSubObjAlias("N32Range", "nMax", "rMax");
}

void OzmCompoundSubObj_UnregisterRangeTypes()
{
  for (size_t i = sizeof(c_aRanges) / sizeof(c_aRanges[0]); i-- > 0;)
    UnregisterIfPresent(c_aRanges[i].szName);
}

void OzmR32x2_Set(OzmR32x2_s *pValue, float rX, float rY)
{
  pValue->rX = rX;
  pValue->rY = rY;
}

const float *OzmObjModel_GetDefaultR32One()
{
  return &c_rOne;
}
const OzmR32x2_s *OzmObjModel_GetDefaultR32x2()
{
  return &c_oR32x2Zero;
}
const OzmR32x3_s *OzmObjModel_GetDefaultR32x3()
{
  return &c_oR32x3Zero;
}
const OzmR32x4_s *OzmObjModel_GetDefaultR32x4()
{
  return &c_oR32x4Zero;
}
const OzmR64x3_s *OzmObjModel_GetDefaultR64x3()
{
  return &c_oR64x3Zero;
}
const OzmR64Range_s *OzmObjModel_GetDefaultR64Range()
{
  return &c_oR64RangeZero;
}
const OzmR32Range_s *OzmObjModel_GetDefaultR32Range()
{
  return &c_oR32RangeZero;
}
const OzmR32x3_s *OzmObjModel_GetDefaultR32x3One()
{
  return &c_oR32x3One;
}
const OzmR64x3_s *OzmObjModel_GetDefaultR64x3One()
{
  return &c_oR64x3One;
}
const OzmR64x3_s *OzmObjModel_GetDefaultR64x3UnitX()
{
  return &c_oR64x3UnitX;
}
const OzmR64x3_s *OzmObjModel_GetDefaultR64x3UnitY()
{
  return &c_oR64x3UnitY;
}
const OzmR64x3_s *OzmObjModel_GetDefaultR64x3UnitZ()
{
  return &c_oR64x3UnitZ;
}
const OzmR64x9_s *OzmObjModel_GetDefaultR64x9Identity()
{
  return &c_oR64x9Identity;
}
const OzmR64x16_s *OzmObjModel_GetDefaultR64x16Identity()
{
  return &c_oR64x16Identity;
}
