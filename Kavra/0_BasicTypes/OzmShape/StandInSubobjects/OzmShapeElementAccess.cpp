#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapeElementAccess.h"

#include "0_BasicTypes/OzmShapeData.h"
#include "3_Collections/OzmBLOB.h"

namespace OzmShapeElementAccess {

const int32_t *ReadInt32(OzmShapeDataBase_c *pData, const char *szName, int64_t *pnValues)
{
  *pnValues = 0;
  const OzmPropertyData_c *p = pData->GetPropertyData(szName);
  if (!p || p->GetType() != eOzmPropertyTypeInt32 || p->GetCount() == 0) return nullptr;
  const int32_t *pn = static_cast<const int32_t *>(p->GetData());
  // Only what the list really stores is read.
  const int64_t nStored = p->GetList().GetBLOB().GetSize() / 4;
  *pnValues = pn ? (p->GetValueCount() < nStored ? p->GetValueCount() : nStored) : 0;
  return pn;
}

void RemapInt32(OzmShapeDataBase_c *pData, const char *szName, const int32_t *pnTable, int32_t nTable)
{
  OzmPropertyData_c *p = pData->GetPropertyData(szName);
  if (!p || p->GetType() != eOzmPropertyTypeInt32 || p->GetCount() == 0) return;
  OzmBLOB_c &rBLOB = p->GetList().GetBLOB();
  const int64_t nStored = rBLOB.GetSize() / 4;
  const int64_t n = p->GetValueCount() < nStored ? p->GetValueCount() : nStored;
  int32_t *pn = static_cast<int32_t *>(rBLOB.LockBuffer("OzmShapeElementAccess::RemapInt32"));
  if (!pn) return;
  for (int64_t i = 0; i < n; ++i)
    if (pn[i] >= 0 && pn[i] < nTable) pn[i] = pnTable[pn[i]];
  rBLOB.UnlockBuffer();
  p->SetValueRangesValid(false);
}

void SetBit(uint8_t *pBits, int32_t nBits, int64_t nVertex)
{
  if (nVertex >= 0 && nVertex < nBits) pBits[nVertex >> 3] |= (uint8_t)(1u << (nVertex & 7));
}

void AddVertex(OzmBB_c *pBox, OzmShapeDataBase_c *pData, int64_t nVertex)
{
  const OzmShapePrimitiveCache_s &c = pData->GetPrimitives();
  if (!c.prVertex || nVertex < 0 || nVertex >= c.nVertex) return;
  pBox->ExtendByPoint(c.prVertex + 3 * nVertex);
}

} // namespace OzmShapeElementAccess
