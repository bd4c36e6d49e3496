#include "0_BasicTypes/OzmQBX/OzmVolumeIntersection.h"

#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

#include <cstddef>

void OzmVolumeIntersection_RegisterMembers()
{
  typedef OzmVolumeIntersection_s V;
  const uint16_t uType = OzmObjType_FindIDByName("OzmVolumeIntersection", 1);
  OzmObjType_c *pType = uType ? OzmObjType_GetObjType(uType) : nullptr;
  if (!pType || pType->GetPropertyCount() != 0) return; // not registered, or members already given
  pType->SetObjectSize((uint32_t)sizeof(V));
  const char *szCategory = "Data";
  OzmObjType_AddSubObj("OzmVolumeIntersection", "OzmObjRef", (int32_t)offsetof(V, oVB), "oVB", "Volume box",
                       "This property describes the volume box which was intersected", OZMSUBOBJ_READONLY,
                       szCategory, nullptr, nullptr);
  OzmObjType_AddSubObjArray(
      "OzmVolumeIntersection", "R32", (int32_t)offsetof(V, rVoxelPosition), (int32_t)sizeof(float), 6,
      "rVoxelPosition", "Voxel position (ND)",
      "This property describes the intersection point in voxel coordinates, relative to "
      "the Volume data source",
      OZMSUBOBJ_READONLY, szCategory, nullptr, nullptr);
  const OzmSubObjRegistration_s aRows[] = {
      {"R32x3", (int32_t)offsetof(V, cVoxelPos3D), "cVoxelPos3D", "Voxel position (3D)", OZMSUBOBJ_READONLY,
       szCategory, nullptr, nullptr,
       "This property describes the intersection point in voxel coordinates, relative to the Volume box"},
      {"R32x3", (int32_t)offsetof(V, cNormal), "cNormal", "Normal", OZMSUBOBJ_READONLY, szCategory, nullptr,
       nullptr, "This is the local (in voxels) normal of the intersection"},
      {"I32", (int32_t)offsetof(V, iLOD), "iLOD", "LOD", OZMSUBOBJ_READONLY, szCategory, nullptr, nullptr,
       "This property describes the cached-in LOD level of this voxel."},
      {"OzmVCVoxelFormat", (int32_t)offsetof(V, eVoxelFormat), "eVoxelFormat", "Voxel format",
       OZMSUBOBJ_READONLY, szCategory, nullptr, nullptr,
       "This property describes which voxel format the value read was stored in"},
      {"R32", (int32_t)offsetof(V, rValue), "rValue", "Value", OZMSUBOBJ_READONLY, szCategory, nullptr,
       nullptr, "This property describes the value read from this voxel location"},
      {"OzmReadoutType", (int32_t)offsetof(V, eReadoutType), "eReadoutType", "Readout type",
       OZMSUBOBJ_READONLY, szCategory, nullptr, nullptr,
       "This property describes what readout type were performed"},
  };
  OzmObjType_AddSubObjs("OzmVolumeIntersection", aRows, (int32_t)(sizeof(aRows) / sizeof(aRows[0])));
}
