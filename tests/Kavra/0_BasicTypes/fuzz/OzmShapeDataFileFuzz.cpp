// Shape data files from outside (".osd": header, then a record stream, plain or with role tags): reading
// never leaves the buffer, never reaches a fatal check, and what it accepts is sound shape data that
// writes and reads back the same. Every tenth input also goes through a file.

#include "0_BasicTypes/OzmShapeData.h"

#include "0_BasicTypes/OzmProperty/OzmKnownShapePropertyDataRoles.h"
#include "2_Misc/OzmFile.h"
#include "3_Collections/OzmBLOB.h"
#include "3_Collections/OzmBLOBData.h"
#include "common/OzmFuzz.h"
#include "common/OzmTestSupport.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const OzmBLOB_c &r)
{
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const uint8_t *p = static_cast<const uint8_t *>(r.GetPinnedBuffer(lcPins));
  return p ? std::vector<uint8_t>(p, p + r.GetSize()) : std::vector<uint8_t>();
}

void SetValues(OzmShapeDataBase_c &d, const char *szName, int32_t nCount, double rStep)
{
  OzmPropertyData_c *p = d.GetOrCreatePropertyDataDefault(szName);
  p->Initialize(p->GetType(), p->GetGeometricInterpretation(), nCount, p->GetComponentCount(), 1, 1, true);
  for (int64_t i = 0; i < p->GetValueCount(); ++i) {
    OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
    p->SetValueR64(const_cast<void *>(OzmPropertyData_c::LockData(p, lcPins)), i, rStep * (double)(i % 7));
  }
}

std::vector<std::vector<uint8_t>> MakeShapeDataSeeds()
{
  OzmKnownShapePropertyDataRoles_c::CreateInstance();
  std::vector<std::vector<uint8_t>> vSeeds;
  {
    OzmShapeDataBinary_c d;
    SetValues(d, "Vertex", 4, 0.5);
    SetValues(d, "Triangle", 2, 1.0);
    SetValues(d, "VertexValue", 4, 2.0);
    OzmBLOB_c c;
    d.SerializeToBLOB(&c, 42);
    vSeeds.push_back(Bytes(c));
  }
  {
    OzmShapeDataBinary_c d;
    d.eImplicitTopology = eOzmImplicitTopologyHeightmap;
    d.cHeightmapSize[0] = 3;
    d.cHeightmapSize[1] = 2;
    SetValues(d, "Height", 6, 1.0);
    OzmBLOB_c c;
    d.SerializeToBLOB(&c, 7);
    vSeeds.push_back(Bytes(c));
    // The tagged form: the same header with set version 1009009 and a role tag before the record.
    std::vector<uint8_t> v = Bytes(c);
    const uint32_t uTagged = 1009009;
    memcpy(v.data(), &uTagged, 4);
    const char *szTag = "Height----------";
    v.insert(v.begin() + 132, szTag, szTag + 16);
    vSeeds.push_back(v);
  }
  return vSeeds;
}

void Check(OzmShapeDataBinary_c &d)
{
  // Accepted data is sound: counts are not negative and the records read back from what they write.
  OZM_FUZZ_CHECK(d.GetVertexCount() >= 0 && d.GetPolygonCount() >= 0 && d.GetPolyhedronCount() >= 0);
  OzmBLOB_c c;
  d.SerializeToBLOB(&c, 1);
  const std::vector<uint8_t> v = Bytes(c);
  OzmShapeDataBinary_c e;
  uint64_t uTag = 0;
  OZM_FUZZ_CHECK(e.DeserializeFromMemory(&uTag, v.data(), (int64_t)v.size(), true, 0));
  OZM_FUZZ_CHECK(e.GetPropertyDataCount() <= d.GetPropertyDataCount());
  OzmBLOB_c cAgain;
  e.SerializeToBLOB(&cAgain, 1);
  OZM_FUZZ_CHECK(Bytes(cAgain) == v);
}

int64_t g_nRun = 0;

} // namespace

OZM_FUZZ_TARGET(ShapeDataFile, MakeShapeDataSeeds)
{
  OzmKnownShapePropertyDataRoles_c::CreateInstance();
  OzmShapeDataBinary_c d;
  uint64_t uTag = 0;
  if (d.DeserializeFromMemory(&uTag, pData, (int64_t)nSize, true, 0)) Check(d);
  if (++g_nRun % 10 != 0) return;
  const std::string sPath = OzmTest::WorkFolder() + "/fuzz.osd";
  {
    FILE *f = fopen(sPath.c_str(), "wb");
    OZM_FUZZ_CHECK(f != nullptr);
    if (nSize) fwrite(pData, 1, nSize, f);
    fclose(f);
  }
  {
    OzmFile_c oFile;
    OZM_FUZZ_CHECK(oFile.Open(sPath.c_str(), OzmFile_c::eModeRead));
    OzmShapeDataBinary_c r;
    if (r.DeserializeFromFile(&uTag, &oFile, true, 0)) Check(r);
  }
  remove(sPath.c_str());
}
