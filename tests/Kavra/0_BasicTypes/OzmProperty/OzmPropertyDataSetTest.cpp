// Property data sets with list storage and the stored form of their records: names, creation and removal
// (the last record takes a removed one's place), the change counter, same-size fills, copies, and record
// streams that round-trip, keep reading after values a file lacks, and refuse damaged headers.

#include "0_BasicTypes/OzmProperty/OzmPropertyDataSet.h"

#include "0_BasicTypes/OzmProperty/OzmPropertyDataSerialization.h"
#include "3_Collections/OzmBLOB.h"
#include "3_Collections/OzmBLOBData.h"
#include "3_Collections/OzmString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(OzmPropertyDataSetBase_c &r)
{
  std::vector<std::string> v;
  for (int32_t i = 0; i < r.GetPropertyDataCount(); ++i)
    v.push_back(r.GetPropertyDataAt(i)->GetName().GetNonNullBuffer());
  return v;
}

void Fill(OzmPropertyData_c *p, int32_t nCount, double rFirst)
{
  p->SetCount(nCount);
  for (int64_t i = 0; i < p->GetValueCount(); ++i)
    p->SetValueR64(nullptr, i, rFirst + (double)i);
}

std::vector<uint8_t> Bytes(const OzmBLOB_c &r)
{
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const uint8_t *p = static_cast<const uint8_t *>(r.GetPinnedBuffer(lcPins));
  return p ? std::vector<uint8_t>(p, p + r.GetSize()) : std::vector<uint8_t>();
}

} // namespace

TEST(OzmPropertyDataSet, NamesCreationRemovalAndTheChangeCounter)
{
  OzmPropertyDataSetBinary_c o;
  EXPECT_EQ(o.nChangeCounter, 1000);
  EXPECT_TRUE(o.IsEmpty());
  OzmPropertyData_c *pVertex = o.GetOrCreatePropertyDataDefault("Vertex");
  EXPECT_EQ(o.GetOrCreatePropertyDataDefault("Vertex"), pVertex);
  EXPECT_EQ(o.nChangeCounter, 1001) << "only the creation counts";
  EXPECT_NE(o.GetOrCreatePropertyDataDefault("vertex"), pVertex) << "names are case-sensitive";
  EXPECT_TRUE(o.IsEmpty()) << "records without elements";
  EXPECT_EQ(pVertex->GetType(), eOzmPropertyTypeFloat);
  EXPECT_EQ(o.FindPropertyData(nullptr), nullptr);

  // R0, R1 (empty), R2, R3: removing the empty R1 moves R3 into its place.
  OzmPropertyDataSetBinary_c s;
  for (const char *sz : {"R0", "R1", "R2", "R3"})
    Fill(s.GetOrCreatePropertyDataDefault(sz), sz[1] == '1' ? 0 : 2, 1.0);
  OzmPropertyData_c *pR3 = s.GetPropertyData("R3");
  EXPECT_TRUE(s.GetDefaultStorageStrategy()->RemoveEmptyOzmPropertyData());
  EXPECT_EQ(Names(s), (std::vector<std::string>{"R0", "R3", "R2"}));
  EXPECT_EQ(s.GetPropertyData("R3"), pR3) << "records keep their addresses";

  // Removing a named record leaves the users' other empty records alone.
  s.GetOrCreatePropertyDataDefault("Empty");
  const int32_t nCounter = s.nChangeCounter;
  s.RemovePropertyData("R0");
  EXPECT_EQ(Names(s), (std::vector<std::string>{"Empty", "R3", "R2"}));
  EXPECT_EQ(s.nChangeCounter, nCounter + 1);
  s.RemovePropertyData("absent");
  EXPECT_EQ(s.nChangeCounter, nCounter + 1);

  // Same size: 3 components, 2 elements against 4: six new slots take the fill; an empty record stays.
  OzmPropertyDataSetBinary_c f;
  OzmPropertyData_c *pA = f.GetOrCreatePropertyDataDefault("A");
  pA->Initialize(eOzmPropertyTypeDouble, 0, 2, 3, 1, 1, true);
  for (int32_t i = 0; i < 6; ++i)
    pA->SetValueR64(nullptr, i, i);
  Fill(f.GetOrCreatePropertyDataDefault("Ref"), 4, 0);
  f.GetOrCreatePropertyDataDefault("Empty");
  f.EnsurePropertiesSameSize("A", "Ref", -7.5);
  f.EnsurePropertiesSameSize("Empty", "Ref", -7.5);
  ASSERT_EQ(pA->GetCount(), 4);
  bool isUndefined = false;
  EXPECT_EQ(pA->GetValueAsDouble(&isUndefined, nullptr, 5), 5.0);
  for (int32_t i = 6; i < 12; ++i)
    EXPECT_EQ(pA->GetValueAsDouble(&isUndefined, nullptr, i), -7.5) << i;
  EXPECT_EQ(f.GetPropertyDataElementCount("Empty"), 0);

  const int32_t nBefore = f.nChangeCounter;
  f.CopyPropertyDataFrom(&f, 1);
  EXPECT_EQ(Names(f), (std::vector<std::string>{"A", "Ref", "Empty"}));
  EXPECT_EQ(f.nChangeCounter, nBefore + 1);
  OzmPropertyDataSetBinary_c g;
  g.CopyPropertyDataFrom(&f, 1);
  EXPECT_EQ(Names(g), Names(f));
  EXPECT_EQ(g.GetPropertyData("A")->GetValueAsDouble(&isUndefined, nullptr, 11), -7.5);
}

TEST(OzmPropertyDataSet, RecordStreamsRoundTripAndRefuseDamage)
{
  OzmPropertyData_c r("test");
  r.Initialize(eOzmPropertyTypeFloat, 0, 0, 3, 1, 1, true);
  r.SetName("Vertex");
  OzmBLOB_c cHeader;
  EXPECT_EQ(OzmPropertyData_Serialize(r, &cHeader, 7, 0, 0), 520);
  EXPECT_EQ(cHeader.GetSize(), 520);
  OzmPropertyData_c rBool("test");
  rBool.Initialize(eOzmPropertyTypeBool, 0, 10, 1, 1, 1, true);
  EXPECT_EQ(OzmPropertyData_GetSerializedValueSize(rBool), 2);

  OzmPropertyDataSetBinary_c s;
  Fill(s.GetOrCreatePropertyDataDefault("Values"), 5, 1.0);
  Fill(s.GetOrCreatePropertyDataDefault("More"), 3, 10.0);
  s.GetOrCreatePropertyDataDefault("Nothing");
  OzmBLOB_c cStream;
  s.WriteSerializedRecordsToBLOB(&cStream);
  const std::vector<uint8_t> v = Bytes(cStream);

  OzmPropertyDataSetBinary_c t;
  ASSERT_TRUE(t.ReadSerializedRecordsFromMemory(v.data(), (int64_t)v.size(), true, 1009010, 0));
  EXPECT_EQ(Names(t), (std::vector<std::string>{"Values", "More"})) << "records without elements are skipped";
  bool isUndefined = false;
  EXPECT_EQ(t.GetPropertyData("More")->GetValueAsDouble(&isUndefined, nullptr, 2), 12.0);

  // Every damage is refused through the result; the set is then empty.
  struct Case
  {
    const char *szName;
    size_t nOffset;
    uint32_t uValue;
  };
  const Case aCases[] = {
      {"version above 1009", 4, 1010},
      {"header size that is not the description's end", 0, 600},
      {"stored size that is not the values' size", 16, 12},
      {"element type outside 0 to 10", 32, 11},
      {"negative element count", 36, 0x80000000u},
      {"component count 5", 40, 5},
      {"name longer than the stream", 32 + 478, 0x7FFFFFF0u},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szName);
    std::vector<uint8_t> w = v;
    memcpy(w.data() + c.nOffset, &c.uValue, 4);
    OzmPropertyDataSetBinary_c u;
    EXPECT_FALSE(u.ReadSerializedRecordsFromMemory(w.data(), (int64_t)w.size(), true, 1009010, 0));
    EXPECT_EQ(u.GetPropertyDataCount(), 0);
  }
  // A stream cut inside the values: the record is reported and skipped, the reader stays in bounds.
  OzmPropertyDataSetBinary_c u;
  EXPECT_TRUE(u.ReadSerializedRecordsFromMemory(v.data(), 520 + 10, true, 1009010, 0));
  EXPECT_EQ(u.GetPropertyDataCount(), 0);
  // Tagged streams of 16 bytes or less are empty sets.
  EXPECT_TRUE(u.ReadSerializedRecordsFromMemory(v.data(), 16, true, 1009009, 0));
}
