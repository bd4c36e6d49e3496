#pragma once
// The polygon value: one integer array that holds the vertex indices, then the hinge vertex when the
// polygon has one, then the explicit triangulation when it has one (three indices per triangle;
// vertex count - 2 triangles, or vertex count triangles around a hinge vertex). Crosses the library
// boundary as Ozm::KavraLib::IPolygon; the shape element class derives from it.
//
// SetData replaces the array but keeps the vertex count and the flags, so the array may no longer
// hold the layout they describe: the getters then report only what the array holds (fewer vertices,
// no hinge vertex, no triangulation) and never point past it.

#include <cstdint>

#include "3_Collections/OzmValueArray.h"
#include "5_ProxyInterface/OzmValueInterfaces.h"

class OzmPolygon_c : public Ozm::KavraLib::IPolygon
{
public:
  OzmPolygon_c() = default;
  // Both go through SetPolygon with the source's data, vertex count and flags.
  OzmPolygon_c(const Ozm::KavraLib::IPolygon &rOther);
  OzmPolygon_c(const OzmPolygon_c &rOther);
  OzmPolygon_c &operator=(const Ozm::KavraLib::IPolygon &rOther);
  OzmPolygon_c &operator=(const OzmPolygon_c &rOther);
  ~OzmPolygon_c() override;

  // Number of integers that the layout of nVertexCount vertices and the two flags takes; -1 when no
  // polygon has that layout (a negative vertex count, or a triangulation of fewer than 2 vertices
  // without a hinge vertex).
  static int64_t GetLayoutLength(int64_t nVertexCount, bool hasHingeVertex, bool hasTriangulation);

  // Stores the vertex count and flags and copies the integers that they take from pnValues. The
  // values must hold that many: when nTotalCount is smaller, or the layout is invalid, the polygon is
  // emptied (no vertices, no flags) and false returned. Integers beyond the layout are not copied.
  bool SetPolygon(int64_t nTotalCount, const int32_t *pnValues, int32_t nVertexCount, bool hasHingeVertex,
                  bool hasTriangulation);

  // Ozm::KavraLib::IIntArray
  void Destroy() override;
  int64_t Size() const override { return m_aValues.GetCount(); }
  const int32_t *Data() const override { return m_aValues.Get(); }
  void SetData(int64_t nCount, const int32_t *pnValues) override; // the array only
  bool IsReadOnly() const override { return false; }

  // Ozm::KavraLib::IPolygon
  int64_t VertexCount() const override;
  const int32_t *Vertices() const override { return Data(); }
  bool HasHingeVertex() const override { return m_hasHingeVertex != 0; }
  int32_t HingeVertex() const override;
  bool HasExplicitTriangulation() const override { return m_hasTriangulation != 0; }
  int64_t ExplicitTriangulationIndexCount() const override;
  const int32_t *ExplicitTriangulationIndex() const override;

private:
  OzmValueArray_tc<int32_t> m_aValues;
  int32_t m_nVertexCount = 0;
  int32_t m_hasHingeVertex = 0;
  int32_t m_hasTriangulation = 0;
};
