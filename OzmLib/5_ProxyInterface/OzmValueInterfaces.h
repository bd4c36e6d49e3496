#pragma once
// Value interfaces shared by the engine, the proxy library and the plug-ins: polylines, polygons,
// spline curves and surfaces and the atomic values of members cross the library boundary as these
// interfaces alone. Both sides call the operations by their position in the table of virtual
// operations, so the declaration order below is part of the binary contract: never insert or reorder.
// IDestructible and IIntArray live with the collection interfaces.

#include <cstdint>
#include <cstring>

#include "5_ProxyInterface/OzmCollectionInterfaces.h"

namespace Ozm::KavraLib {

// Kind of spline; 0 is the default. Stored and handed on as 32 bits.
enum class SplineType : int32_t
{
};

class IExtendedPolyline : public IIntArray
{
public:
  virtual const char *Label() const = 0;          // never null
  virtual void SetLabel(const char *szLabel) = 0; // copies; null counts as empty
  virtual bool IsClosed() const = 0;
  virtual void SetIsClosed(bool isClosed) = 0;
};

// The integer array holds the vertex indices, then the hinge vertex (when there is one), then the
// explicit triangulation (when there is one).
class IPolygon : public IIntArray
{
public:
  virtual int64_t VertexCount() const = 0;
  virtual const int32_t *Vertices() const = 0;
  virtual bool HasHingeVertex() const = 0;
  virtual int32_t HingeVertex() const = 0; // -1 without one
  virtual bool HasExplicitTriangulation() const = 0;
  virtual int64_t ExplicitTriangulationIndexCount() const = 0;
  virtual const int32_t *ExplicitTriangulationIndex() const = 0; // null without a triangulation
};

class ISplineBase : public IDestructible
{
public:
  virtual const int32_t *VertexIndex() const = 0;
  virtual const double *VertexWeight() const = 0;
  virtual int64_t KnotVectorCount() const = 0;
  virtual const double *KnotVector() const = 0;
  // Copies as many knots as the current vertex counts and degrees require.
  virtual void SetKnotVectorData(const double *pKnots) = 0;
  virtual bool IsReadOnly() const = 0;
  virtual bool IsInterpolateEnds() const = 0;
  virtual void SetInterpolateEnds(bool isInterpolateEnds) = 0;
  virtual Ozm::KavraLib::SplineType SplineType() const = 0;
  virtual void SetSplineType(Ozm::KavraLib::SplineType eType) = 0;
};

class ISplineCurve : public ISplineBase
{
public:
  virtual int64_t VertexCount() const = 0;
  virtual void SetVertexData(int64_t nCount, const int32_t *pIndices, const double *pWeights) = 0;
  virtual bool IsClosed() const = 0;
  virtual void SetIsClosed(bool isClosed) = 0;
  virtual int32_t Degree() const = 0;
  virtual void SetDegree(int32_t nDegree) = 0;
};

// Vertex arrays hold countU x countV entries.
class ISplineSurface : public ISplineBase
{
public:
  virtual int64_t VertexCountU() const = 0;
  virtual int64_t VertexCountV() const = 0;
  virtual void SetVertexData(int64_t nCountU, int64_t nCountV, const int32_t *pIndices,
                             const double *pWeights) = 0;
  virtual bool IsClosedU() const = 0;
  virtual void SetIsClosedU(bool isClosed) = 0;
  virtual bool IsClosedV() const = 0;
  virtual void SetIsClosedV(bool isClosed) = 0;
  virtual int32_t DegreeU() const = 0;
  virtual void SetDegreeU(int32_t nDegree) = 0;
  virtual int32_t DegreeV() const = 0;
  virtual void SetDegreeV(int32_t nDegree) = 0;
};

// A single value of an atomic kind. The interface objects are static, stateless and shared by all
// threads: every operation takes the address of the value it works on.
class IAtomicOzmSubObj : public IOzmSubObj
{
public:
  virtual const void *Data(const void *pValue) const = 0;
  virtual int32_t DataSize(const void *pValue) const = 0; // bytes
  virtual void SetData(void *pDestination, const void *pSource, int32_t nSize) const = 0;
};

// A value stored as one T. SetData always copies sizeof(T) bytes, whatever the size argument says:
// the bool form reads and writes only the low byte of a 32-bit BOOL word. A null address does nothing.
template <typename T> class IAtomicValueTypeOzmSubObjT : public IAtomicOzmSubObj
{
public:
  bool IsCollection(const void *) const override { return false; }
  const void *Data(const void *pValue) const override { return pValue; }
  int32_t DataSize(const void *) const override { return (int32_t)sizeof(T); }
  void SetData(void *pDestination, const void *pSource, int32_t) const override
  {
    if (pDestination && pSource) memcpy(pDestination, pSource, sizeof(T));
  }
};

} // namespace Ozm::KavraLib
