#pragma once
// Builders that fill the standard role records of one shape data element by element: vertex positions
// ("Vertex"), points, lines and triangles. Each can skip duplicates: the vertex builder welds a position
// onto an earlier vertex within a tolerance, the others return an earlier element with the same vertex
// indices. The duplicate indexes are 65536 chain heads whose entries live in a bucket list.
//
// Calling order: constructor, Begin, any number of adds, End, destructor. Between Begin and End the builder
// holds write locks on the records it writes; End releases them, writes the final counts and marks the value
// ranges stale. A builder is used by one thread and does not own the shape data.

#include "3_Collections/OzmBucketList.h"

#include <cstdint>
#include <memory>

class OzmPropertyData_c;
class OzmShapeDataBase_c;

// One chain entry of a duplicate index: the element's index and the next entry (-1 ends the chain).
struct OzmHashedEntry_s
{
  int32_t nElement;
  int32_t nNext;
};
using OzmHashedVertex_c = OzmHashedEntry_s;
using OzmHashedPoint_c = OzmHashedEntry_s;
using OzmHashedLine_c = OzmHashedEntry_s;
using OzmHashedTri_c = OzmHashedEntry_s;

// Cell of one coordinate: cubes of edge 0.001 whose numbering repeats every 1024 cells.
int32_t OzmCoordinateBucket(double v);
void OzmCoordinateBucket3(int32_t *pnOut, double x, double y, double z);

// A record being written through a held lock: the record, its locked values and the capacity in elements.
struct OzmHashedRecordWriter_s
{
  OzmPropertyData_c *pcRecord = nullptr;
  uint8_t *pData = nullptr;
  int32_t nCapacity = 0;
  int32_t nElementSize = 0;
  int32_t nWritten = 0; // highest element index written plus one
  int32_t nInitial = 0; // the record's count when the writer took it: adds never lower it

  // Locks the record for writing element nIndex, growing it (5/4) when needed.
  void EnsureRoom(int32_t nIndex);
  void Reserve(int32_t nCount, bool isExact);
  // Releases the lock; with nCount >= 0 the element count becomes nCount (isExactCount) or the larger of
  // nCount and the count the record had when taken. Between the two the record's count is its capacity.
  void Release(int32_t nCount, bool isExactCount);
  template <typename T> T *At(int32_t nIndex)
  {
    return reinterpret_cast<T *>(pData + (int64_t)nIndex * nElementSize);
  }
};

// The 65536 chain heads and their entries.
class OzmHashedIndex_c
{
public:
  static constexpr uint32_t c_nSize = 65536;
  explicit OzmHashedIndex_c(const char *szName) : m_lcEntries(szName) {}
  bool IsAllocated() const { return m_pnHeads != nullptr; }
  void Allocate();
  int32_t Head(uint32_t uHash) const { return m_pnHeads[uHash & (c_nSize - 1)]; }
  const OzmHashedEntry_s &Entry(int32_t n) { return *m_lcEntries.GetItemAddress(n); }
  void Push(uint32_t uHash, int32_t nElement);
  void ResetHeads();
  void Clear(); // entries freed, heads reset

private:
  struct Free_s
  {
    void operator()(int32_t *p) const;
  };
  std::unique_ptr<int32_t[], Free_s> m_pnHeads;
  OzmBucketList_tc<OzmHashedEntry_s, 8192, 0> m_lcEntries;
};

class OzmHashedVertexList_c
{
public:
  OzmHashedVertexList_c(OzmShapeDataBase_c *pShapeData, const char *szValueName);
  ~OzmHashedVertexList_c();

  void Begin(int32_t nReserve);
  void Reserve(int32_t nCount, bool isExact);
  // Index of the welded or new vertex. Colour: 4 floats; UVW: 3 doubles; value: 1 double (all optional).
  int32_t AddVertex(const double *prPosition, bool isWeld, const float *prColor = nullptr,
                    const double *prUVW = nullptr, const double *prValue = nullptr);
  int32_t FindVertex(const double *prPosition);
  void End();
  int32_t GetCount() const { return m_nCount; }

  double rCurrentValue = -1e10;
  int32_t nFirstWeldableIndex = -1;
  double rWeldTolerance = 1e-5;
  double rWeldTolerance2 = 1e-5 * 1e-5;

private:
  OzmShapeDataBase_c *m_pShapeData;
  const char *m_szValueName;
  OzmHashedRecordWriter_s m_oVertex, m_oColor, m_oUVW, m_oValue;
  int32_t m_nCount = 0;
  bool m_isBegun = false;
  OzmHashedIndex_c m_oIndex{"_cOzmHashedVertexList"};
};

class OzmHashedPointList_c
{
public:
  explicit OzmHashedPointList_c(OzmShapeDataBase_c *pShapeData);
  ~OzmHashedPointList_c();

  void Begin(int32_t nReserve);
  int32_t AddPoint(bool isCheck, int32_t nVertex);
  // Colour: 4 channels 0-255; alpha 0 refuses the point (-1).
  int32_t AddPointWithColor(int32_t nVertex, const int32_t *pnColor);
  int32_t AddPointByPosition(int32_t nVertex, const double *prPositions);
  int32_t FindPoint(int32_t nVertex);
  void ClearIndex();
  void End();
  int32_t GetCount() const { return m_nCount; }

private:
  OzmShapeDataBase_c *m_pShapeData;
  OzmHashedRecordWriter_s m_oPoint, m_oColor;
  int32_t m_nCount = 0;
  OzmHashedIndex_c m_oIndex{"_cOzmHashedPointList"};
};

class OzmHashedLineList_c
{
public:
  OzmHashedLineList_c(OzmShapeDataBase_c *pShapeData, const char *szValueName = nullptr,
                      const char *szFirstIntName = nullptr, const char *szSecondIntName = nullptr);
  ~OzmHashedLineList_c();

  void Begin(int32_t nReserve);
  int32_t AddLine(bool isCheck, int32_t i, int32_t j, bool isOrdered);
  int32_t AddLineWithAttributes(bool isCheck, int32_t i, int32_t j, const float *prColor,
                                const int32_t *pnFirst, const int32_t *pnSecond, const double *prValue,
                                bool isOrdered);
  int32_t AddLineByPosition(int32_t i, int32_t j, const double *prPositions);
  int32_t FindLine(int32_t a, int32_t b);
  void ClearIndex();
  void End();
  int32_t GetCount() const { return m_nCount; }

private:
  OzmShapeDataBase_c *m_pShapeData;
  OzmHashedRecordWriter_s m_oLine, m_oValue, m_oFirst, m_oSecond, m_oColor;
  const char *m_szValueName, *m_szFirstName, *m_szSecondName;
  int32_t m_nCount = 0;
  OzmHashedIndex_c m_oIndex{"_cOzmHashedLineList"};
};

class OzmHashedVertexList_c;

class OzmHashedTriList_c
{
public:
  OzmHashedTriList_c(OzmShapeDataBase_c *pShapeData, const char *szDoubleName = nullptr,
                     const char *szIntName = nullptr);
  ~OzmHashedTriList_c();

  void Begin(int32_t nReserve);
  int32_t AddTriangle(int32_t a, int32_t b, int32_t c) { return Add(false, a, b, c); }
  int32_t AddUniqueTriangle(int32_t a, int32_t b, int32_t c) { return Add(true, a, b, c); }
  int32_t AddTriangleWithColor(int32_t a, int32_t b, int32_t c, const float *prColor);
  int32_t AddUniqueTriangleWithColor(int32_t a, int32_t b, int32_t c, const float *prColor);
  int32_t AddTriangleWithIntAttribute(int32_t a, int32_t b, int32_t c, const float *prColor, int32_t nValue);
  int32_t AddUniqueTriangleWithIntAttribute(int32_t a, int32_t b, int32_t c, const float *prColor,
                                            int32_t nValue);
  int32_t AddTriangleWithDoubleAttribute(int32_t a, int32_t b, int32_t c, const float *prColor,
                                         double rValue);
  int32_t AddUniqueTriangleWithDoubleAttribute(int32_t a, int32_t b, int32_t c, const float *prColor,
                                               double rValue);
  // Four corners through the vertex builder, two triangles (four when two-sided); colour 4 channels 0-255.
  int32_t AddQuad(OzmHashedVertexList_c *pVertices, const double *p0, const double *p1, const double *p2,
                  const double *p3, const int32_t *pnColor, bool isWeld, bool isTwoSided, int32_t nValue,
                  const double *prUVW);
  int32_t FindTriangle(int32_t k0, int32_t k1, int32_t k2);
  static void SortTriangleIndices(int32_t *a, int32_t *b, int32_t *c, bool isKeepWinding);
  void ClearIndex();
  void End();
  int32_t GetCount() const { return m_nCount; }

  double rCurrentValue = -1e10;
  int32_t isReverseWinding = 0;

private:
  int32_t Add(bool isCheck, int32_t a, int32_t b, int32_t c);
  void StoreColor(int32_t nIndex, const float *prColor);
  void StoreInt(int32_t nIndex, int32_t nValue);
  void StoreDouble(int32_t nIndex, double rValue);

  OzmShapeDataBase_c *m_pShapeData;
  OzmHashedRecordWriter_s m_oTri, m_oColor, m_oInt, m_oDouble;
  const char *m_szDoubleName, *m_szIntName;
  int32_t m_nCount = 0;
  OzmHashedIndex_c m_oIndex{"_cOzmHashedTriList"};
};
