#pragma once
// GIS polygons (map polygons with holes) cross the library boundary as these interfaces alone; the
// engine and the proxy library each implement them with their own value classes. Both sides call the
// operations by their position in the table of virtual operations: never insert or reorder.

#include "5_ProxyInterface/OzmCollectionInterfaces.h"

#include <cstdint>

namespace Ozm::KavraLib {

// One outer ring: the inner-ring (hole) polyline ids as its IIntArray entries, and the id of the
// polyline that forms its contour.
class IGisPolygonOuterRing : public IIntArray
{
public:
  virtual int32_t ContourPolylineID() const = 0;
  virtual void SetContourPolylineID(int32_t nID) = 0;
};

// A polygon: its outer rings. Data returns the polygon's own rings, valid until its next SetData or its
// destruction; SetData copies the given rings, which stay the caller's.
class IGisPolygon : public IDestructible
{
public:
  virtual int64_t Size() const = 0;
  virtual IGisPolygonOuterRing *const *Data() const = 0;
  virtual void SetData(int64_t nCount, IGisPolygonOuterRing *const *ppRings) = 0;
  virtual bool IsReadOnly() const = 0;
};

static_assert(sizeof(IGisPolygonOuterRing) == sizeof(void *) && sizeof(IGisPolygon) == sizeof(void *),
              "interfaces hold nothing but their table pointer");

} // namespace Ozm::KavraLib
