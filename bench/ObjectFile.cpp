// Object files (.osf): writing and parsing a file of 10,000 objects (an inline manager of objects with a
// few attribute properties, a short list and a context each), file access included. Parsing also visits
// every object and property through the element views, as a loader would.
#include "4_ObjectModel/OzmXMLObjFile.h"
#include "4_ObjectModel/OzmXMLSerializer.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr int c_nObjects = 10000;

std::string BenchPath()
{
  return (std::filesystem::temp_directory_path() / ("bench_ObjectFile_" + std::to_string(getpid()) + ".osf"))
      .string();
}

bool WriteFile(const std::string &sPath)
{
  OzmXMLSerializer_c cWriter(sPath.c_str());
  cWriter.BeginObject("OzmScene", 1);
  cWriter.BeginManager("OzmNamedObject", "Children", nullptr, true);
  char szText[64];
  for (int i = 0; i < c_nObjects; ++i) {
    cWriter.BeginObject("OzmNamedObject", 1000 + i);
    snprintf(szText, sizeof szText, "Object <%d> & \"friends\"", i);
    cWriter.BeginProperty("OzmString", "Name", true);
    cWriter.WritePropertyValue(szText, true);
    cWriter.EndProperty(true);
    cWriter.BeginProperty("BOOL", "Visible", true);
    cWriter.WritePropertyValue(i & 1 ? "1" : "0", true);
    cWriter.EndProperty(true);
    snprintf(szText, sizeof szText, "%d.25", i);
    cWriter.BeginProperty("R64Slider0_1", "Opacity", true);
    cWriter.WritePropertyValue(szText, true);
    cWriter.EndProperty(true);
    cWriter.BeginProperty("OzmStringGrowingList", "Tags", false);
    cWriter.WritePropertyValue("first", false);
    cWriter.WritePropertyValue("second & third", false);
    cWriter.EndProperty(false);
    cWriter.WriteContext("Origin", 123456789, "import");
    cWriter.EndObject();
  }
  cWriter.EndManager();
  cWriter.EndObject();
  return cWriter.WriteDocumentFrame(c_nObjects + 1);
}

void BM_WriteObjectFile(benchmark::State &rState)
{
  const std::string sPath = BenchPath();
  for (auto _ : rState)
    if (!WriteFile(sPath)) rState.SkipWithError("write failed");
  rState.SetItemsProcessed(rState.iterations() * c_nObjects);
  rState.SetBytesProcessed(rState.iterations() * (int64_t)std::filesystem::file_size(sPath));
  std::filesystem::remove(sPath);
}
BENCHMARK(BM_WriteObjectFile)->Unit(benchmark::kMillisecond);

void BM_ParseObjectFile(benchmark::State &rState)
{
  const std::string sPath = BenchPath();
  if (!WriteFile(sPath)) rState.SkipWithError("write failed");
  for (auto _ : rState) {
    OzmXMLObjFile_c cFile;
    if (!cFile.Load(sPath.c_str())) rState.SkipWithError("parse failed");
    int64_t nSum = 0;
    OzmXMLObjectElement cScene = cFile.GetObjectElement(0);
    OzmXMLManagerElement cChildren(OzmXMLElement_GetChild(cScene.GetElement(), "Manager", 0), &cFile);
    for (int32_t i = 0; i < cChildren.GetObjectCount(); ++i) {
      OzmXMLObjectElement cObject = cChildren.GetObject(i);
      nSum += cObject.GetID();
      OzmXMLElement_c *pElement = cObject.GetElement();
      for (int32_t j = 0; j < pElement->GetChildCount(); ++j) {
        OzmXMLElement_c *pChild = pElement->GetChild(j);
        if (!pChild->IsNamed("Property")) continue;
        OzmXMLPropertyElement cProperty(pChild);
        nSum += (int64_t)strlen(cProperty.GetValue());
        for (int32_t k = 0; k < cProperty.GetValueCount(); ++k)
          nSum += (int64_t)strlen(cProperty.GetValueText(k));
      }
    }
    benchmark::DoNotOptimize(nSum);
  }
  rState.SetItemsProcessed(rState.iterations() * c_nObjects);
  rState.SetBytesProcessed(rState.iterations() * (int64_t)std::filesystem::file_size(sPath));
  std::filesystem::remove(sPath);
}
BENCHMARK(BM_ParseObjectFile)->Unit(benchmark::kMillisecond);

} // namespace
