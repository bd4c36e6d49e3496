#include "1_CubeData/OzmNDBox.h"

#include "4_ObjectModel/OzmGrowingListSubObj.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

#include <climits>
#include <cstddef>

namespace {

int64_t SaturatingMultiply(int64_t nA, int64_t nB)
{
  int64_t nResult;
  return __builtin_mul_overflow(nA, nB, &nResult) ? INT64_MAX : nResult;
}

int32_t Clamp6(int32_t n)
{
  return n < 0 ? 0 : n > 6 ? 6 : n;
}

void UnregisterIfPresent(const char *szName)
{
  if (OzmObjType_FindIDByName(szName, 1)) OzmObjType_UnregisterByName(szName, 0);
}

} // namespace

int64_t OzmNDBox_GetVoxelCountAtLOD(const OzmNDBox &rBox, int32_t nShift, int32_t n)
{
  int64_t nCount = 1;
  for (int32_t i = 0; i < Clamp6(n); ++i) {
    if (rBox.aiMin[i] >= rBox.aiMax[i]) return 0;
    // 64-bit extent: the difference of two 32-bit values may not fit in 32 bits.
    const int64_t nExtent = ((int64_t)rBox.aiMax[i] - rBox.aiMin[i]) >> (nShift < 0    ? 0
                                                                         : nShift > 62 ? 62
                                                                                       : nShift);
    if (nExtent > 0) nCount = SaturatingMultiply(nCount, nExtent);
  }
  return nCount;
}

int64_t OzmNDBox_GetVolume(const OzmNDBox &rBox)
{
  int64_t nVolume = 0;
  for (int32_t i = 0; i < 6; ++i) {
    const int64_t nExtent = (int64_t)rBox.aiMax[i] - rBox.aiMin[i];
    if (nExtent > 0) nVolume = nVolume ? SaturatingMultiply(nVolume, nExtent) : nExtent;
  }
  return nVolume;
}

bool OzmNDBox_IsEmpty(const OzmNDBox &rBox, int32_t n)
{
  if (n < 1) return true;
  for (int32_t i = 0; i < Clamp6(n); ++i)
    if (rBox.aiMax[i] <= rBox.aiMin[i]) return true;
  return false;
}

void OzmNDBox_Intersect(OzmNDBox *pOut, const OzmNDBox &rA, const OzmNDBox &rB, int32_t n)
{
  OzmNDBox oResult;
  for (int32_t i = 0; i < 6; ++i) {
    if (i < n) {
      oResult.aiMin[i] = rA.aiMin[i] > rB.aiMin[i] ? rA.aiMin[i] : rB.aiMin[i];
      oResult.aiMax[i] = rA.aiMax[i] < rB.aiMax[i] ? rA.aiMax[i] : rB.aiMax[i];
    } else {
      oResult.aiMin[i] = 0;
      oResult.aiMax[i] = 1;
    }
  }
  *pOut = oResult;
}

void OzmNDBox_Expand(OzmNDBox *pBox, const OzmNDBox &rOther, int32_t n)
{
  for (int32_t i = 0; i < Clamp6(n); ++i) {
    if (rOther.aiMin[i] < pBox->aiMin[i]) pBox->aiMin[i] = rOther.aiMin[i];
    if (rOther.aiMax[i] > pBox->aiMax[i]) pBox->aiMax[i] = rOther.aiMax[i];
  }
}

void OzmNDBox_Translate(OzmNDBox *pBox, const int32_t aiOffset[6])
{
  for (int32_t i = 0; i < 6; ++i) {
    pBox->aiMin[i] += aiOffset[i];
    pBox->aiMax[i] += aiOffset[i];
  }
}

void OzmNDBox_RegisterTypes()
{
  OzmObjType_Register("OzmNDBox", "OzmSubObject", (uint32_t)sizeof(OzmNDBox), "N-D box", "N-D boxes",
                      "N-D box", "", nullptr);
  OzmObjType_AddSubObjArray("OzmNDBox", "I32", (int32_t)offsetof(OzmNDBox, aiMin), 4, 6, "aiMin", "Min",
                            "This is a minimum position along a single dimension (inclusive)", 0,
                            "SubObjData", nullptr, nullptr);
  OzmObjType_AddSubObjArray("OzmNDBox", "I32", (int32_t)offsetof(OzmNDBox, aiMax), 4, 6, "aiMax", "Max",
                            "This is a maximum position along a single dimension (exclusive)", 0,
                            "SubObjData", nullptr, nullptr);

  OzmObjType_Register("OzmNDPos", "OzmSubObject", (uint32_t)sizeof(OzmNDPos), "N-D position", "N-D positions",
                      "N-D position", "", nullptr);
  OzmObjType_AddSubObjArray("OzmNDPos", "R32", (int32_t)offsetof(OzmNDPos, arPos), 4, 6, "arPos", "Pos",
                            "This property is a single position in an N-D coordinate", 0, "SubObjData",
                            nullptr, nullptr);

  OzmGrowingList_RegisterValueListKind("OzmNDBoxGrowingList", "OzmGrowingList", "N-D box list",
                                       "N-D box lists", "List of N-dimensional boxes", "OzmNDBox");
  OzmGrowingList_RegisterValueListKind("OzmNDPosGrowingList", "OzmGrowingList", "N-D pos list",
                                       "N-D pos lists", "List of N-dimensional positions", "OzmNDPos");

  OzmObjType_Register("OzmIJKGridDefinition", "OzmSubObject", (uint32_t)sizeof(OzmIJKGridDefinition),
                      "IJK grid definition", "IJK grid definitions", "Definition for a regular IJK grid", "",
                      nullptr);
  struct Member_s
  {
    int32_t nOffset;
    const char *szName;
    const char *szDisplayName;
    const char *szDescription;
  };
  const Member_s aMembers[] = {
      {(int32_t)offsetof(OzmIJKGridDefinition, cOrigin), "cOrigin", "Origin",
       "The XYZ origin of the IJK grid (i.e. the XYZ position of IJK coordinate 0,0,0)"},
      {(int32_t)offsetof(OzmIJKGridDefinition, cIUnitStep), "cIUnitStep", "I Unit step",
       "The XYZ spacing of a single unit in the I direction"},
      {(int32_t)offsetof(OzmIJKGridDefinition, cJUnitStep), "cJUnitStep", "J Unit step",
       "The XYZ spacing of a single unit in the J direction"},
      {(int32_t)offsetof(OzmIJKGridDefinition, cKUnitStep), "cKUnitStep", "K Unit step",
       "The XYZ spacing of a single unit in the K direction"},
  };
  for (const Member_s &r : aMembers)
    OzmObjType_AddSubObj("OzmIJKGridDefinition", "R64x3", r.nOffset, r.szName, r.szDisplayName,
                         r.szDescription, 0, "Data", nullptr, nullptr);
}

void OzmNDBox_UnregisterTypes()
{
  const char *const aszTypes[] = {"OzmIJKGridDefinition", "OzmNDPosGrowingList", "OzmNDBoxGrowingList",
                                  "OzmNDPos", "OzmNDBox"};
  for (const char *szType : aszTypes)
    UnregisterIfPresent(szType);
}
