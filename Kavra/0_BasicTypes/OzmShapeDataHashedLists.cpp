#include "0_BasicTypes/OzmShapeDataHashedLists.h"

#include "0_BasicTypes/OzmShapeData.h"
#include "2_Misc/OzmMem.h"
#include "3_Collections/OzmBLOB.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr const char *kLockName = "0_BasicTypes\\OzmShapeDataHashedLists";

int32_t TypeBytes(int32_t eType)
{
  switch (eType) {
  case eOzmPropertyTypeUInt8:
  case eOzmPropertyTypeInt8:
    return 1;
  case eOzmPropertyTypeUInt16:
  case eOzmPropertyTypeInt16:
    return 2;
  case eOzmPropertyTypeUInt64:
  case eOzmPropertyTypeInt64:
  case eOzmPropertyTypeDouble:
    return 8;
  default:
    return 4;
  }
}

// The record of a name made ready for writing: type and components as asked (contents kept when the type
// already matches), value ranges stale.
OzmPropertyData_c *PrepareRecord(OzmShapeDataBase_c *pData, const char *szName, int32_t eType,
                                 int32_t nComponents)
{
  OzmPropertyData_c *pcRecord = pData->GetOrCreatePropertyData(szName, 1);
  if (pcRecord->GetType() != eType || pcRecord->GetComponentCount() != nComponents) {
    const int32_t nCount = pcRecord->GetCount();
    pcRecord->Initialize(eType, eOzmGeometricInterpretationNone, 0, nComponents, 1, 1, true);
    if (nCount > 0) pcRecord->SetCount(0);
  }
  pcRecord->SetValueRangesValid(false);
  return pcRecord;
}

void Attach(OzmHashedRecordWriter_s *pWriter, OzmPropertyData_c *pcRecord)
{
  if (pWriter->pcRecord == pcRecord) return;
  pWriter->Release(pWriter->nWritten, false);
  *pWriter = OzmHashedRecordWriter_s();
  pWriter->pcRecord = pcRecord;
  pWriter->nInitial = pcRecord->GetCount();
  pWriter->nElementSize = TypeBytes(pcRecord->GetType()) * pcRecord->GetComponentCount();
}

} // namespace

int32_t OzmCoordinateBucket(double v)
{
  const double a = std::fabs(v + 847934252.1238654) / 0.001;
  return (int32_t)(a - std::floor(a * (1.0 / 1024.0)) * 1024.0);
}

void OzmCoordinateBucket3(int32_t *pnOut, double x, double y, double z)
{
  pnOut[0] = OzmCoordinateBucket(x);
  pnOut[1] = OzmCoordinateBucket(y);
  pnOut[2] = OzmCoordinateBucket(z);
}

// ---------------------------------------------------------------------------------------------------
// Record writer

void OzmHashedRecordWriter_s::Reserve(int32_t nCount, bool isExact)
{
  if (pData) pcRecord->GetList().GetBLOB().UnlockBuffer();
  nCapacity = (int32_t)std::min<int64_t>(pcRecord->Reserve(std::max(nCount, 1), isExact), INT32_MAX);
  // The whole capacity counts as written while the lock is held, so the values stay when the final count
  // is set (a count raised later would refill the raised range).
  if (pcRecord->GetCount() < nCapacity) pcRecord->SetCount(nCapacity);
  pData = static_cast<uint8_t *>(pcRecord->GetList().GetBLOB().LockBuffer(kLockName));
}

void OzmHashedRecordWriter_s::EnsureRoom(int32_t nIndex)
{
  if (!pData || nIndex >= nCapacity) Reserve(nIndex + 1, false);
  nWritten = std::max(nWritten, nIndex + 1);
}

void OzmHashedRecordWriter_s::Release(int32_t nCount, bool isExactCount)
{
  if (!pcRecord) return;
  if (pData) pcRecord->GetList().GetBLOB().UnlockBuffer();
  pData = nullptr;
  nCapacity = 0;
  if (nCount >= 0) pcRecord->SetCount(isExactCount ? nCount : std::max(nCount, nInitial));
  pcRecord->SetValueRangesValid(false);
}

// ---------------------------------------------------------------------------------------------------
// Index

void OzmHashedIndex_c::Free_s::operator()(int32_t *p) const
{
  OzmMem_FreeFn(p);
}

void OzmHashedIndex_c::Allocate()
{
  if (m_pnHeads) return;
  m_pnHeads.reset(static_cast<int32_t *>(OzmMem_MallocFn(sizeof(int32_t) * c_nSize)));
  ResetHeads();
}

void OzmHashedIndex_c::Push(uint32_t uHash, int32_t nElement)
{
  const uint32_t h = uHash & (c_nSize - 1);
  const int32_t nEntry = m_lcEntries.GetCount();
  OzmHashedEntry_s *p = m_lcEntries.AddNew();
  p->nElement = nElement;
  p->nNext = m_pnHeads[h];
  m_pnHeads[h] = nEntry;
}

void OzmHashedIndex_c::ResetHeads()
{
  if (m_pnHeads) std::fill(m_pnHeads.get(), m_pnHeads.get() + c_nSize, -1);
}

void OzmHashedIndex_c::Clear()
{
  m_lcEntries.Clear();
  // The heads would point into freed buckets: they go back to empty with them.
  ResetHeads();
}

// ---------------------------------------------------------------------------------------------------
// Vertices

namespace {
uint32_t CellHash(const int32_t *c)
{
  return (uint32_t)(c[0] * 28531 - c[1] * 23147 + c[2] * 13355) & 0xFFFF;
}
} // namespace

OzmHashedVertexList_c::OzmHashedVertexList_c(OzmShapeDataBase_c *pShapeData, const char *szValueName)
    : m_pShapeData(pShapeData), m_szValueName(szValueName)
{
  m_pShapeData->GetOrCreatePropertyData("Vertex", 1);
}

OzmHashedVertexList_c::~OzmHashedVertexList_c()
{
  End();
}

void OzmHashedVertexList_c::Begin(int32_t nReserve)
{
  Attach(&m_oVertex, PrepareRecord(m_pShapeData, "Vertex", eOzmPropertyTypeDouble, 3));
  m_oVertex.Reserve(nReserve, true);
  m_nCount = 0;
  m_isBegun = true;
}

void OzmHashedVertexList_c::Reserve(int32_t nCount, bool isExact)
{
  if (m_isBegun) m_oVertex.Reserve(std::max(nCount, m_nCount), isExact);
}

int32_t OzmHashedVertexList_c::FindVertex(const double *p)
{
  if (!m_oIndex.IsAllocated() || !m_oVertex.pData) return -1;
  int32_t lo[3], hi[3], n[3];
  const double t = rWeldTolerance;
  OzmCoordinateBucket3(lo, p[0] - t, p[1] - t, p[2] - t);
  OzmCoordinateBucket3(hi, p[0] + t, p[1] + t, p[2] + t);
  for (int a = 0; a < 3; ++a) {
    n[a] = hi[a] - lo[a] + 1;
    if (n[a] < 0) n[a] += 1024;
  }
  const double *prVertex = reinterpret_cast<const double *>(m_oVertex.pData);
  int32_t c[3];
  for (int32_t z = 0; z < n[2]; ++z) {
    c[2] = (lo[2] + z) & 1023;
    for (int32_t y = 0; y < n[1]; ++y) {
      c[1] = (lo[1] + y) & 1023;
      for (int32_t x = 0; x < n[0]; ++x) {
        c[0] = (lo[0] + x) & 1023;
        for (int32_t e = m_oIndex.Head(CellHash(c)); e >= 0;) {
          const OzmHashedEntry_s &r = m_oIndex.Entry(e);
          if (r.nElement >= nFirstWeldableIndex) {
            const double *q = prVertex + (int64_t)r.nElement * 3;
            const double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
            if (rWeldTolerance2 >= dx * dx + dy * dy + dz * dz) return r.nElement;
          }
          e = r.nNext;
        }
      }
    }
  }
  return -1;
}

int32_t OzmHashedVertexList_c::AddVertex(const double *p, bool isWeld, const float *prColor,
                                         const double *prUVW, const double *prValue)
{
  if (!m_isBegun) Begin(0);
  if (isWeld) {
    m_oIndex.Allocate();
    const int32_t r = FindVertex(p);
    if (r >= 0) return r;
    int32_t c[3];
    OzmCoordinateBucket3(c, p[0], p[1], p[2]);
    m_oIndex.Push(CellHash(c), m_nCount);
  }
  const int32_t nIndex = m_nCount;
  if (nIndex >= m_oVertex.nCapacity) m_oVertex.Reserve(m_oVertex.nCapacity + 1, false);
  memcpy(m_oVertex.At<double>(nIndex), p, 3 * sizeof(double));
  ++m_nCount;
  if (prColor) {
    if (!m_oColor.pcRecord)
      Attach(&m_oColor, PrepareRecord(m_pShapeData, "VertexRGBAColor", eOzmPropertyTypeFloat, 4));
    m_oColor.EnsureRoom(nIndex);
    memcpy(m_oColor.At<float>(nIndex), prColor, 4 * sizeof(float));
  }
  if (prUVW) {
    if (!m_oUVW.pcRecord)
      Attach(&m_oUVW, PrepareRecord(m_pShapeData, "VertexUVW", eOzmPropertyTypeDouble, 3));
    m_oUVW.EnsureRoom(nIndex);
    memcpy(m_oUVW.At<double>(nIndex), prUVW, 3 * sizeof(double));
  }
  if (prValue && m_szValueName) {
    if (!m_oValue.pcRecord)
      Attach(&m_oValue, PrepareRecord(m_pShapeData, m_szValueName, eOzmPropertyTypeDouble, 1));
    m_oValue.EnsureRoom(nIndex);
    *m_oValue.At<double>(nIndex) = *prValue;
  }
  return nIndex;
}

void OzmHashedVertexList_c::End()
{
  if (m_isBegun) m_oVertex.Release(m_nCount, true);
  m_isBegun = false;
  // Attribute counts follow the vertices that carried them: the highest index written plus one.
  for (OzmHashedRecordWriter_s *p : {&m_oColor, &m_oUVW, &m_oValue})
    if (p->pcRecord) {
      p->Release(p->nWritten, false);
      *p = OzmHashedRecordWriter_s();
    }
  m_oVertex.pcRecord = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Points

OzmHashedPointList_c::OzmHashedPointList_c(OzmShapeDataBase_c *pShapeData) : m_pShapeData(pShapeData)
{
  m_pShapeData->GetOrCreatePropertyData("Point", 1);
}

OzmHashedPointList_c::~OzmHashedPointList_c()
{
  End();
}

void OzmHashedPointList_c::Begin(int32_t nReserve)
{
  Attach(&m_oPoint, PrepareRecord(m_pShapeData, "Point", eOzmPropertyTypeInt32, 1));
  m_oPoint.Reserve(nReserve, true);
  m_nCount = 0;
}

int32_t OzmHashedPointList_c::FindPoint(int32_t v)
{
  if (!m_oIndex.IsAllocated() || !m_oPoint.pData) return -1;
  for (int32_t e = m_oIndex.Head((uint32_t)v * 89543547u); e >= 0;) {
    const OzmHashedEntry_s &r = m_oIndex.Entry(e);
    if (*m_oPoint.At<int32_t>(r.nElement) == v) return r.nElement;
    e = r.nNext;
  }
  return -1;
}

int32_t OzmHashedPointList_c::AddPoint(bool isCheck, int32_t v)
{
  if (!m_oPoint.pcRecord) Begin(0);
  if (isCheck) {
    m_oIndex.Allocate();
    const int32_t r = FindPoint(v);
    if (r >= 0) return r;
    m_oIndex.Push((uint32_t)v * 89543547u, m_nCount);
  }
  m_oPoint.EnsureRoom(m_nCount);
  *m_oPoint.At<int32_t>(m_nCount) = v;
  return m_nCount++;
}

int32_t OzmHashedPointList_c::AddPointWithColor(int32_t v, const int32_t *pnColor)
{
  if (pnColor && pnColor[3] == 0) return -1;
  const int32_t r = AddPoint(false, v);
  if (pnColor) {
    if (!m_oColor.pcRecord)
      Attach(&m_oColor, PrepareRecord(m_pShapeData, "PointRGBAColor", eOzmPropertyTypeFloat, 4));
    m_oColor.EnsureRoom(r);
    float *pr = m_oColor.At<float>(r);
    for (int k = 0; k < 4; ++k)
      pr[k] = (float)pnColor[k] / 255.0f;
  }
  return r;
}

int32_t OzmHashedPointList_c::AddPointByPosition(int32_t v, const double *prPositions)
{
  if (!m_oPoint.pcRecord) Begin(0);
  const double *p = prPositions + (int64_t)v * 3;
  for (int32_t i = 0; i < m_nCount; ++i) {
    const double *q = prPositions + (int64_t)*m_oPoint.At<int32_t>(i) * 3;
    if (std::fabs(p[0] - q[0]) <= 0.001 && std::fabs(p[1] - q[1]) <= 0.001 && std::fabs(p[2] - q[2]) <= 0.001)
      return i;
  }
  return AddPoint(false, v);
}

void OzmHashedPointList_c::ClearIndex()
{
  m_oIndex.ResetHeads();
}

void OzmHashedPointList_c::End()
{
  if (m_oColor.pcRecord) m_oColor.Release(m_oColor.nWritten, false);
  m_oColor = OzmHashedRecordWriter_s();
  if (m_oPoint.pcRecord) m_oPoint.Release(m_nCount, true);
  m_oPoint = OzmHashedRecordWriter_s();
}

// ---------------------------------------------------------------------------------------------------
// Lines

namespace {
uint32_t LineHash(int32_t i, int32_t j)
{
  return (uint32_t)j * 43798643u + (uint32_t)i * 89543547u;
}
} // namespace

OzmHashedLineList_c::OzmHashedLineList_c(OzmShapeDataBase_c *pShapeData, const char *szValueName,
                                         const char *szFirstIntName, const char *szSecondIntName)
    : m_pShapeData(pShapeData), m_szValueName(szValueName), m_szFirstName(szFirstIntName),
      m_szSecondName(szSecondIntName)
{
  m_pShapeData->GetOrCreatePropertyData("Line", 1);
}

OzmHashedLineList_c::~OzmHashedLineList_c()
{
  End();
}

void OzmHashedLineList_c::Begin(int32_t nReserve)
{
  Attach(&m_oLine, PrepareRecord(m_pShapeData, "Line", eOzmPropertyTypeInt32, 2));
  m_oLine.Reserve(nReserve, true);
  m_nCount = 0;
}

int32_t OzmHashedLineList_c::FindLine(int32_t a, int32_t b)
{
  if (!m_oIndex.IsAllocated() || !m_oLine.pData) return -1;
  if (a > b) std::swap(a, b);
  for (int32_t e = m_oIndex.Head(LineHash(a, b)); e >= 0;) {
    const OzmHashedEntry_s &r = m_oIndex.Entry(e);
    const int32_t *pn = m_oLine.At<int32_t>(r.nElement);
    if (pn[0] == a && pn[1] == b) return r.nElement;
    e = r.nNext;
  }
  return -1;
}

int32_t OzmHashedLineList_c::AddLine(bool isCheck, int32_t i, int32_t j, bool isOrdered)
{
  if (i == j) return -1;
  if (!m_oLine.pcRecord) Begin(0);
  if (isOrdered && i > j) std::swap(i, j);
  if (isCheck) {
    m_oIndex.Allocate();
    const int32_t r = FindLine(i, j);
    if (r >= 0) return r;
    m_oIndex.Push(LineHash(i, j), m_nCount);
  }
  m_oLine.EnsureRoom(m_nCount);
  int32_t *pn = m_oLine.At<int32_t>(m_nCount);
  pn[0] = i;
  pn[1] = j;
  return m_nCount++;
}

int32_t OzmHashedLineList_c::AddLineWithAttributes(bool isCheck, int32_t i, int32_t j, const float *prColor,
                                                   const int32_t *pnFirst, const int32_t *pnSecond,
                                                   const double *prValue, bool isOrdered)
{
  if (prColor && prColor[3] == 0.0f) return -1;
  const int32_t r = AddLine(isCheck, i, j, isOrdered);
  if (r < 0) return -1;
  if (prColor) {
    if (!m_oColor.pcRecord)
      Attach(&m_oColor, PrepareRecord(m_pShapeData, "LineRGBAColor", eOzmPropertyTypeFloat, 4));
    m_oColor.EnsureRoom(r);
    memcpy(m_oColor.At<float>(r), prColor, 4 * sizeof(float));
  }
  const struct
  {
    OzmHashedRecordWriter_s *pWriter;
    const char *szName;
    const void *pValue;
    int32_t eType;
  } aAttr[3] = {{&m_oFirst, m_szFirstName, pnFirst, eOzmPropertyTypeInt32},
                {&m_oSecond, m_szSecondName, pnSecond, eOzmPropertyTypeInt32},
                {&m_oValue, m_szValueName, prValue, eOzmPropertyTypeDouble}};
  for (const auto &a : aAttr) {
    if (!a.pValue || !a.szName) continue;
    if (!a.pWriter->pcRecord) Attach(a.pWriter, PrepareRecord(m_pShapeData, a.szName, a.eType, 1));
    a.pWriter->EnsureRoom(r);
    memcpy(a.pWriter->At<uint8_t>(r), a.pValue, (size_t)a.pWriter->nElementSize);
  }
  return r;
}

int32_t OzmHashedLineList_c::AddLineByPosition(int32_t i, int32_t j, const double *prPositions)
{
  if (!m_oLine.pcRecord) Begin(0);
  auto Near = [&](int32_t u, int32_t v) {
    const double *p = prPositions + (int64_t)u * 3, *q = prPositions + (int64_t)v * 3;
    return std::fabs(p[0] - q[0]) <= 0.001 && std::fabs(p[1] - q[1]) <= 0.001 &&
           std::fabs(p[2] - q[2]) <= 0.001;
  };
  for (int32_t k = 0; k < m_nCount; ++k) {
    const int32_t *pn = m_oLine.At<int32_t>(k);
    if ((Near(i, pn[0]) && Near(j, pn[1])) || (Near(i, pn[1]) && Near(j, pn[0]))) return k;
  }
  if (i == j) return -1;
  return AddLine(false, std::min(i, j), std::max(i, j), true);
}

void OzmHashedLineList_c::ClearIndex()
{
  m_oIndex.ResetHeads();
}

void OzmHashedLineList_c::End()
{
  for (OzmHashedRecordWriter_s *p : {&m_oValue, &m_oFirst, &m_oSecond, &m_oColor}) {
    if (p->pcRecord) p->Release(p->nWritten, false);
    *p = OzmHashedRecordWriter_s();
  }
  if (m_oLine.pcRecord) m_oLine.Release(m_nCount, true);
  m_oLine = OzmHashedRecordWriter_s();
}

// ---------------------------------------------------------------------------------------------------
// Triangles

namespace {
uint32_t TriHash(int32_t k0, int32_t k1, int32_t k2)
{
  return (uint32_t)k0 * 89543547u + (uint32_t)k1 * 43798643u + (uint32_t)k2 * 79543912u;
}
} // namespace

OzmHashedTriList_c::OzmHashedTriList_c(OzmShapeDataBase_c *pShapeData, const char *szDoubleName,
                                       const char *szIntName)
    : m_pShapeData(pShapeData), m_szDoubleName(szDoubleName), m_szIntName(szIntName)
{
  m_pShapeData->GetOrCreatePropertyData("Triangle", 1);
}

OzmHashedTriList_c::~OzmHashedTriList_c()
{
  End();
}

void OzmHashedTriList_c::Begin(int32_t nReserve)
{
  Attach(&m_oTri, PrepareRecord(m_pShapeData, "Triangle", eOzmPropertyTypeInt32, 3));
  m_oTri.Reserve(nReserve, true);
  m_nCount = 0;
}

void OzmHashedTriList_c::SortTriangleIndices(int32_t *a, int32_t *b, int32_t *c, bool isKeepWinding)
{
  while (*a > *b || *a > *c) {
    const int32_t t = *a;
    *a = *b;
    *b = *c;
    *c = t;
  }
  if (!isKeepWinding && *b > *c) std::swap(*b, *c);
}

int32_t OzmHashedTriList_c::FindTriangle(int32_t k0, int32_t k1, int32_t k2)
{
  if (!m_oIndex.IsAllocated() || !m_oTri.pData) return -1;
  for (int32_t e = m_oIndex.Head(TriHash(k0, k1, k2)); e >= 0;) {
    const OzmHashedEntry_s &r = m_oIndex.Entry(e);
    const int32_t *pn = m_oTri.At<int32_t>(r.nElement);
    if (pn[0] == k0 && pn[1] == k1 && pn[2] == k2) return r.nElement;
    e = r.nNext;
  }
  return -1;
}

int32_t OzmHashedTriList_c::Add(bool isCheck, int32_t a, int32_t b, int32_t c)
{
  if (isReverseWinding) std::swap(b, c);
  if (a == b || b == c || a == c) return -1;
  if (!m_oTri.pcRecord) Begin(0);
  if (isCheck) {
    m_oIndex.Allocate();
    int32_t k[3] = {a, b, c};
    std::sort(k, k + 3);
    const int32_t r = FindTriangle(k[0], k[1], k[2]);
    if (r >= 0) return r;
    m_oIndex.Push(TriHash(k[0], k[1], k[2]), m_nCount);
  }
  m_oTri.EnsureRoom(m_nCount);
  int32_t *pn = m_oTri.At<int32_t>(m_nCount);
  pn[0] = a;
  pn[1] = b;
  pn[2] = c;
  return m_nCount++;
}

void OzmHashedTriList_c::StoreColor(int32_t r, const float *prColor)
{
  if (!prColor) return;
  if (!m_oColor.pcRecord)
    Attach(&m_oColor, PrepareRecord(m_pShapeData, "TriangleRGBAColor", eOzmPropertyTypeFloat, 4));
  m_oColor.EnsureRoom(r);
  memcpy(m_oColor.At<float>(r), prColor, 4 * sizeof(float));
}

void OzmHashedTriList_c::StoreInt(int32_t r, int32_t nValue)
{
  if (!m_szIntName) return;
  if (!m_oInt.pcRecord) Attach(&m_oInt, PrepareRecord(m_pShapeData, m_szIntName, eOzmPropertyTypeInt32, 1));
  m_oInt.EnsureRoom(r);
  *m_oInt.At<int32_t>(r) = nValue;
}

void OzmHashedTriList_c::StoreDouble(int32_t r, double rValue)
{
  if (!m_szDoubleName) return;
  if (!m_oDouble.pcRecord)
    Attach(&m_oDouble, PrepareRecord(m_pShapeData, m_szDoubleName, eOzmPropertyTypeDouble, 1));
  m_oDouble.EnsureRoom(r);
  *m_oDouble.At<double>(r) = rValue;
}

#define OZM_TRI_VARIANT(NAME, CHECK, EXTRA_DECL, EXTRA_STORE)                                                \
  int32_t OzmHashedTriList_c::NAME(int32_t a, int32_t b, int32_t c, const float *prColor EXTRA_DECL)         \
  {                                                                                                          \
    const int32_t r = Add(CHECK, a, b, c);                                                                   \
    if (r < 0) return -1;                                                                                    \
    StoreColor(r, prColor);                                                                                  \
    EXTRA_STORE;                                                                                             \
    return r;                                                                                                \
  }
#define OZM_COMMA ,
OZM_TRI_VARIANT(AddTriangleWithColor, false, , )
OZM_TRI_VARIANT(AddUniqueTriangleWithColor, true, , )
OZM_TRI_VARIANT(AddTriangleWithIntAttribute, false, OZM_COMMA int32_t nValue, StoreInt(r, nValue))
OZM_TRI_VARIANT(AddUniqueTriangleWithIntAttribute, true, OZM_COMMA int32_t nValue, StoreInt(r, nValue))
OZM_TRI_VARIANT(AddTriangleWithDoubleAttribute, false, OZM_COMMA double rValue, StoreDouble(r, rValue))
OZM_TRI_VARIANT(AddUniqueTriangleWithDoubleAttribute, true, OZM_COMMA double rValue, StoreDouble(r, rValue))
#undef OZM_TRI_VARIANT
#undef OZM_COMMA

int32_t OzmHashedTriList_c::AddQuad(OzmHashedVertexList_c *pVertices, const double *p0, const double *p1,
                                    const double *p2, const double *p3, const int32_t *pnColor, bool isWeld,
                                    bool isTwoSided, int32_t nValue, const double *prUVW)
{
  static const float arWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const double rValue = rCurrentValue;
  const int32_t v0 = pVertices->AddVertex(p0, isWeld, arWhite, prUVW, &rValue);
  const int32_t v1 = pVertices->AddVertex(p1, isWeld, arWhite, prUVW, &rValue);
  const int32_t v2 = pVertices->AddVertex(p2, isWeld, arWhite, prUVW, &rValue);
  const int32_t v3 = pVertices->AddVertex(p3, isWeld, arWhite, prUVW, &rValue);
  float arColor[4];
  const float *prColor = nullptr;
  if (pnColor) {
    for (int k = 0; k < 4; ++k)
      arColor[k] = (float)pnColor[k] / 255.0f;
    prColor = arColor;
  }
  int32_t r = AddTriangleWithIntAttribute(v0, v2, v1, prColor, nValue);
  r = AddTriangleWithIntAttribute(v0, v3, v2, prColor, nValue);
  if (isTwoSided) {
    r = AddTriangleWithIntAttribute(v0, v1, v2, prColor, nValue);
    r = AddTriangleWithIntAttribute(v0, v2, v3, prColor, nValue);
  }
  return r;
}

void OzmHashedTriList_c::ClearIndex()
{
  m_oIndex.ResetHeads();
}

void OzmHashedTriList_c::End()
{
  for (OzmHashedRecordWriter_s *p : {&m_oColor, &m_oInt, &m_oDouble}) {
    if (p->pcRecord) p->Release(p->nWritten, false);
    *p = OzmHashedRecordWriter_s();
  }
  if (m_oTri.pcRecord) m_oTri.Release(m_nCount, true);
  m_oTri = OzmHashedRecordWriter_s();
  m_oIndex.Clear();
}
