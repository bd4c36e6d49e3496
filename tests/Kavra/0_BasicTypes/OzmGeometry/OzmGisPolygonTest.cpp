#include "0_BasicTypes/OzmGeometry/OzmGisPolygon.h"

#include "common/OzmVTableSlot.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <vector>

using namespace Ozm::KavraLib;

// The tables are shared with the proxy library (Itanium ABI: the destructor takes slots 0 and 1).
TEST(OzmGisPolygon, OperationsKeepTheirSlots)
{
  struct Case
  {
    int nSlot;
    int nExpected;
    const char *szName;
  };
  const Case aCases[] = {
      {OzmTest::SlotOf(&IGisPolygonOuterRing::Destroy), 2, "IGisPolygonOuterRing::Destroy"},
      {OzmTest::SlotOf(&IGisPolygonOuterRing::Size), 3, "IGisPolygonOuterRing::Size"},
      {OzmTest::SlotOf(&IGisPolygonOuterRing::Data), 4, "IGisPolygonOuterRing::Data"},
      {OzmTest::SlotOf(&IGisPolygonOuterRing::SetData), 5, "IGisPolygonOuterRing::SetData"},
      {OzmTest::SlotOf(&IGisPolygonOuterRing::IsReadOnly), 6, "IGisPolygonOuterRing::IsReadOnly"},
      {OzmTest::SlotOf(&IGisPolygonOuterRing::ContourPolylineID), 7,
       "IGisPolygonOuterRing::ContourPolylineID"},
      {OzmTest::SlotOf(&IGisPolygonOuterRing::SetContourPolylineID), 8,
       "IGisPolygonOuterRing::SetContourPolylineID"},
      {OzmTest::SlotOf(&IGisPolygon::Destroy), 2, "IGisPolygon::Destroy"},
      {OzmTest::SlotOf(&IGisPolygon::Size), 3, "IGisPolygon::Size"},
      {OzmTest::SlotOf(&IGisPolygon::Data), 4, "IGisPolygon::Data"},
      {OzmTest::SlotOf(&IGisPolygon::SetData), 5, "IGisPolygon::SetData"},
      {OzmTest::SlotOf(&IGisPolygon::IsReadOnly), 6, "IGisPolygon::IsReadOnly"},
  };
  for (const Case &c : aCases)
    EXPECT_EQ(c.nSlot, c.nExpected) << c.szName;
}

TEST(OzmGisPolygon, ValuesAreCopiedNotShared)
{
  OzmGisPolygon_c cEmpty;
  EXPECT_EQ(cEmpty.Size(), 0);
  EXPECT_EQ(cEmpty.Data(), nullptr);
  OzmGisPolygonOuterRing_c cRing;
  EXPECT_EQ(cRing.ContourPolylineID(), 0);
  EXPECT_EQ(cRing.Data(), nullptr);
  EXPECT_FALSE(cRing.IsReadOnly());

  // The shape model's way: temporary rings, copied by SetData, then destroyed.
  std::vector<std::unique_ptr<OzmGisPolygonOuterRing_c>> apTemporary;
  std::vector<IGisPolygonOuterRing *> apRings;
  const int32_t anHoles[] = {4, 5, 6};
  for (int i = 0; i < 2; i++) {
    apTemporary.push_back(std::make_unique<OzmGisPolygonOuterRing_c>());
    apTemporary.back()->SetContourPolylineID(10 + i);
    apTemporary.back()->SetData(i == 0 ? 3 : 0, anHoles);
    apRings.push_back(apTemporary.back().get());
  }
  auto pSource = std::make_unique<OzmGisPolygon_c>();
  pSource->SetData((int64_t)apRings.size(), apRings.data());
  apTemporary.clear();
  ASSERT_EQ(pSource->Size(), 2);
  EXPECT_EQ(pSource->Data()[1]->ContourPolylineID(), 11); // an empty inner list keeps its contour id
  EXPECT_EQ(pSource->Data()[1]->Size(), 0);

  OzmGisPolygon_c cCopy(*pSource);
  pSource.reset();
  ASSERT_EQ(cCopy.Size(), 2);
  EXPECT_EQ(cCopy.Data()[0]->ContourPolylineID(), 10);
  ASSERT_EQ(cCopy.Data()[0]->Size(), 3);
  EXPECT_EQ(cCopy.Data()[0]->Data()[2], 6);

  // SetData twice leaves the second call's rings; a polygon may be given its own rings.
  OzmGisPolygonOuterRing_c cOther;
  cOther.SetContourPolylineID(99);
  IGisPolygonOuterRing *apOther[] = {&cOther};
  cCopy.SetData(1, apOther);
  ASSERT_EQ(cCopy.Size(), 1);
  EXPECT_EQ(cCopy.Data()[0]->ContourPolylineID(), 99);
  cCopy.SetData(cCopy.Size(), cCopy.Data());
  ASSERT_EQ(cCopy.Size(), 1);
  EXPECT_EQ(cCopy.Data()[0]->ContourPolylineID(), 99);
  cRing.SetData(3, anHoles);
  cRing.SetData(cRing.Size(), cRing.Data());
  EXPECT_EQ(cRing.Data()[1], 5);
  cCopy.SetData(0, nullptr);
  EXPECT_EQ(cCopy.Size(), 0);
  EXPECT_EQ(cCopy.Data(), nullptr);
  cRing.SetData(-4, anHoles); // a negative count from a client is an empty list
  EXPECT_EQ(cRing.Size(), 0);
  IDestructible *pDestructible = new OzmGisPolygon_c(cCopy);
  pDestructible->Destroy();
}

// A ring whose copy fails part-way (an allocation failure in a real ring).
class FailingRing_c : public OzmGisPolygonOuterRing_c
{
public:
  int32_t ContourPolylineID() const override { throw std::bad_alloc(); }
};

TEST(OzmGisPolygon, AFailedCopyKeepsTheOldRingsAndFreesTheNewOnes)
{
  OzmGisPolygonOuterRing_c cKept;
  cKept.SetContourPolylineID(7);
  IGisPolygonOuterRing *pKept = &cKept;
  OzmGisPolygon_c cPolygon;
  cPolygon.SetData(1, &pKept);

  OzmGisPolygonOuterRing_c cGood;
  FailingRing_c cFailing;
  IGisPolygonOuterRing *apRings[] = {&cGood, &cGood, &cFailing};
  EXPECT_THROW(cPolygon.SetData(3, apRings), std::bad_alloc); // the sanitizer build sees any leak
  ASSERT_EQ(cPolygon.Size(), 1);
  EXPECT_EQ(cPolygon.Data()[0]->ContourPolylineID(), 7);
}
