#pragma once
// The engine's GIS polygon values: a polygon owns its outer rings, a ring owns its list of inner-ring
// polyline ids. Both copy what they are given, so values can be handed across the library boundary
// and the giver may destroy its own afterwards.

#include "5_ProxyInterface/OzmGisPolygonInterfaces.h"

#include <cstdint>
#include <memory>

class OzmGisPolygonOuterRing_c : public Ozm::KavraLib::IGisPolygonOuterRing
{
public:
  OzmGisPolygonOuterRing_c() = default;
  explicit OzmGisPolygonOuterRing_c(const Ozm::KavraLib::IGisPolygonOuterRing &rOther);
  OzmGisPolygonOuterRing_c(const OzmGisPolygonOuterRing_c &rOther)
      : OzmGisPolygonOuterRing_c(static_cast<const Ozm::KavraLib::IGisPolygonOuterRing &>(rOther))
  {}
  OzmGisPolygonOuterRing_c &operator=(const OzmGisPolygonOuterRing_c &rOther);

  // Ozm::KavraLib::IDestructible
  void Destroy() override { delete this; }
  // Ozm::KavraLib::IIntArray
  int64_t Size() const override { return m_nInnerRingCount; }
  const int32_t *Data() const override { return m_nInnerRingCount ? m_anInnerRing.get() : nullptr; }
  void SetData(int64_t nCount, const int32_t *pValues) override;
  bool IsReadOnly() const override { return false; }
  // Ozm::KavraLib::IGisPolygonOuterRing
  int32_t ContourPolylineID() const override { return m_nContourPolylineID; }
  void SetContourPolylineID(int32_t nID) override { m_nContourPolylineID = nID; }

private:
  int32_t m_nContourPolylineID = 0;
  std::unique_ptr<int32_t[]> m_anInnerRing;
  int64_t m_nInnerRingCount = 0;
};

class OzmGisPolygon_c : public Ozm::KavraLib::IGisPolygon
{
public:
  OzmGisPolygon_c() = default;
  explicit OzmGisPolygon_c(const Ozm::KavraLib::IGisPolygon &rOther);
  OzmGisPolygon_c(const OzmGisPolygon_c &rOther)
      : OzmGisPolygon_c(static_cast<const Ozm::KavraLib::IGisPolygon &>(rOther))
  {}
  OzmGisPolygon_c &operator=(const Ozm::KavraLib::IGisPolygon &rOther);
  OzmGisPolygon_c &operator=(const OzmGisPolygon_c &rOther)
  {
    return *this = static_cast<const Ozm::KavraLib::IGisPolygon &>(rOther);
  }
  ~OzmGisPolygon_c() override;

  // Ozm::KavraLib::IDestructible
  void Destroy() override { delete this; }
  // Ozm::KavraLib::IGisPolygon
  int64_t Size() const override { return m_nRingCount; }
  Ozm::KavraLib::IGisPolygonOuterRing *const *Data() const override
  {
    return m_nRingCount ? m_apRing.get() : nullptr;
  }
  void SetData(int64_t nCount, Ozm::KavraLib::IGisPolygonOuterRing *const *ppRings) override;
  bool IsReadOnly() const override { return false; }

private:
  void DestroyRings();

  std::unique_ptr<Ozm::KavraLib::IGisPolygonOuterRing *[]> m_apRing; // each an OzmGisPolygonOuterRing_c
  int64_t m_nRingCount = 0;
};
