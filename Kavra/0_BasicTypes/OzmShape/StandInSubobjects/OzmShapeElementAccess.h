#pragma once
// What the per-kind static element functions share: reading a role record's values, writing them back,
// and the used-vertex bit list (bit v in byte v / 8, least significant bit first). Counts and boxes read
// the primitive data the shape data locked (LockPrimitiveData); marking and remapping fetch their records
// themselves. Vertex indices outside the vertex record, or outside the bit list, are skipped.

#include <cstdint>

class OzmBB_c;
class OzmPropertyData_c;
class OzmShapeDataBase_c;

namespace OzmShapeElementAccess {

// The Int32 values of a record and their count (element count x components); null when missing or empty.
const int32_t *ReadInt32(OzmShapeDataBase_c *pData, const char *szName, int64_t *pnValues);
// Rewrites every value v of an Int32 record with 0 <= v < nTable through the table; others stay.
void RemapInt32(OzmShapeDataBase_c *pData, const char *szName, const int32_t *pnTable, int32_t nTable);
void SetBit(uint8_t *pBits, int32_t nBits, int64_t nVertex);
// Widens the box by vertex v of the locked vertex record when v is a vertex.
void AddVertex(OzmBB_c *pBox, OzmShapeDataBase_c *pData, int64_t nVertex);

} // namespace OzmShapeElementAccess
