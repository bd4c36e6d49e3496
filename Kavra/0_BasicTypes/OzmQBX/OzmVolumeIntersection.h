#pragma once
// The volume hit of an intersection test ("OzmVolumeIntersection"): one element of an intersection
// result's list of volume intersections.

#include <cstdint>

struct OzmVolumeIntersection_s
{
  int64_t oVB = -1;             // the volume box hit
  float rVoxelPosition[6] = {}; // voxel coordinates in the volume data source
  float cVoxelPos3D[3] = {};    // voxel coordinates in the volume box
  float cNormal[3] = {};        // local normal, in voxels
  int32_t iLOD = 0;             // the cached-in level of detail
  int32_t eVoxelFormat = 0;     // format of the value read
  float rValue = 0;             // the value read
  int32_t eReadoutType = 0;     // the readout performed
};

// Gives the registered "OzmVolumeIntersection" its size and members, in their published order; does
// nothing when the type is not registered. Needs "OzmVCVoxelFormat" and "OzmReadoutType".
void OzmVolumeIntersection_RegisterMembers();
