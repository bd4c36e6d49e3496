// Saving and loading a scene of 10,000 objects through the object-file driver: every object with a number,
// a text, a compound range and a short list, in one inline manager, the file written through a temporary
// and renamed, then deleted and read back with its ids. The references in the same run: the writer alone
// producing the same document, and the reader alone parsing the saved file (what the driver adds on top is
// the property handlers, the events and object creation).
#include "0_BasicTypes/KavraModule.h"
#include "4_ObjectModel/OzmCompoundSubObj.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjSerialization.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmStrongObjRef.h"
#include "4_ObjectModel/OzmXMLObjFile.h"
#include "4_ObjectModel/OzmXMLSerializer.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

constexpr int c_nObjects = 10000;

class BenchPart_c : public OzmObj_tc<BenchPart_c, OzmObj_c>
{
public:
  int32_t nValue = 0;
  OzmString_c cLabel;
  OzmR32Range_s oRange = {0.0f, 0.0f};
  OzmGrowingList_tc<OzmString_c> lcTags{"BenchPart tags"};
};

class BenchHolder_c : public OzmObj_tc<BenchHolder_c, OzmObj_c>
{
public:
  BenchHolder_c() { lpcParts.SetOwner(this); }
  OzmString_c cTitle;
  OzmStrongObjRefList_c lpcParts;
};

struct Bench_s
{
  uint16_t uPart = 0, uHolder = 0;
  BenchHolder_c *pRoot = nullptr;
  std::string sPath;
};

Bench_s &Setup()
{
  static Bench_s s_oBench = [] {
    Bench_s o;
    KavraModule_c::Start(0, "user", "group");
    o.uPart =
        OzmObj_RegisterClass<BenchPart_c, OzmObj_c>("BenchPart", "OzmObj", "Part", "Parts", "", nullptr);
    OzmObjType_AddSubObj("BenchPart", "N32", (int32_t)offsetof(BenchPart_c, nValue), "nValue", "Value", "", 0,
                         "Parameters", nullptr, nullptr);
    OzmObjType_AddSubObj("BenchPart", "OzmString", (int32_t)offsetof(BenchPart_c, cLabel), "cLabel", "Label",
                         "", 0, "Parameters", nullptr, nullptr);
    OzmObjType_AddSubObj("BenchPart", "R32Range", (int32_t)offsetof(BenchPart_c, oRange), "oRange", "Range",
                         "", 0, "Parameters", nullptr, nullptr);
    OzmObjType_AddSubObj("BenchPart", "OzmStringGrowingList", (int32_t)offsetof(BenchPart_c, lcTags),
                         "lcTags", "Tags", "", 0, "Parameters", nullptr, nullptr);
    o.uHolder = OzmObj_RegisterClass<BenchHolder_c, OzmObj_c>("BenchHolder", "OzmObj", "Holder", "Holders",
                                                              "", nullptr);
    OzmObjType_AddSubObj("BenchHolder", "OzmString", (int32_t)offsetof(BenchHolder_c, cTitle), "cTitle",
                         "Title", "", 0, "Parameters", nullptr, nullptr);
    OzmObjType_AddSubObj("BenchHolder", "OzmStrongObjRefGrowingList",
                         (int32_t)offsetof(BenchHolder_c, lpcParts), "lpcParts", "Parts", "", 0x100,
                         "Parameters", nullptr, nullptr);
    for (uint16_t u : {o.uPart, o.uHolder})
      OzmObjType_GetObjType(u)->SetTextCreatableBase(true);
    o.pRoot =
        static_cast<BenchHolder_c *>(OzmObj_Create(nullptr, o.uHolder, {.nObjectID = 10, .isNotify = false}));
    o.sPath = (std::filesystem::temp_directory_path() /
               ("bench_ObjSerialization_" + std::to_string(getpid()) + ".osf"))
                  .string();
    return o;
  }();
  return s_oBench;
}

BenchHolder_c *MakeScene(Bench_s &r)
{
  auto *pScene = static_cast<BenchHolder_c *>(OzmObj_Create(
      r.pRoot, r.uHolder, {.pContainer = &r.pRoot->lpcParts, .nObjectID = 100, .isNotify = false}));
  pScene->cTitle.Assign("scene");
  char szText[64];
  for (int i = 0; i < c_nObjects; ++i) {
    auto *p = static_cast<BenchPart_c *>(OzmObj_Create(
        pScene, r.uPart, {.pContainer = &pScene->lpcParts, .nObjectID = 1000 + i, .isNotify = false}));
    p->nValue = i;
    snprintf(szText, sizeof szText, "Object <%d> & \"friends\"", i);
    p->cLabel.Assign(szText);
    p->oRange = {(float)i, (float)i + 0.5f};
    p->lcTags.Append(OzmString_c("a"));
    p->lcTags.Append(OzmString_c("b"));
  }
  return pScene;
}

void BM_SaveScene(benchmark::State &state)
{
  Bench_s &r = Setup();
  BenchHolder_c *pScene = MakeScene(r);
  int n = 0;
  for (auto _ : state) {
    pScene->cTitle.Assign(std::to_string(++n).c_str()); // a change: the file is replaced every time
    OzmEC_c *pResult = OzmObjSerialization_SaveObjectFile(pScene, r.sPath.c_str());
    if (pResult) {
      pResult->Release();
      state.SkipWithError("save failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * c_nObjects);
  OzmObj_DeleteOzmObj(pScene, 0);
}
BENCHMARK(BM_SaveScene)->Unit(benchmark::kMillisecond);

void BM_LoadScene(benchmark::State &state)
{
  Bench_s &r = Setup();
  BenchHolder_c *pScene = MakeScene(r);
  OzmEC_c *pSaved = OzmObjSerialization_SaveObjectFile(pScene, r.sPath.c_str());
  OzmObj_DeleteOzmObj(pScene, 0);
  if (pSaved) {
    pSaved->Release();
    state.SkipWithError("save failed");
    return;
  }
  for (auto _ : state) {
    OzmObj_c *pLoaded = nullptr;
    OzmEC_c *pResult = OzmObjSerialization_LoadObjectFile(&r.pRoot->lpcParts, r.sPath.c_str(), &pLoaded);
    if (pResult || !pLoaded) {
      if (pResult) pResult->Release();
      state.SkipWithError("load failed");
      break;
    }
    state.PauseTiming();
    OzmObj_DeleteOzmObj(pLoaded, 0);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * c_nObjects);
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);

// Reference: the writer alone, the same document built by hand and written.
void BM_ReferenceWriterAlone(benchmark::State &state)
{
  Bench_s &r = Setup();
  char szText[64];
  for (auto _ : state) {
    OzmXMLSerializer_c cWriter(r.sPath.c_str());
    cWriter.BeginObject("BenchHolder", 100);
    cWriter.BeginProperty("OzmString", "Title", true);
    cWriter.WritePropertyValue("scene", true);
    cWriter.EndProperty(true);
    cWriter.BeginManager("OzmObj", "Parts", nullptr, true);
    for (int i = 0; i < c_nObjects; ++i) {
      cWriter.BeginObject("BenchPart", 1000 + i);
      snprintf(szText, sizeof szText, "%d", i);
      cWriter.BeginProperty("N32", "Value", true);
      cWriter.WritePropertyValue(szText, true);
      cWriter.EndProperty(true);
      snprintf(szText, sizeof szText, "Object <%d> & \"friends\"", i);
      cWriter.BeginProperty("OzmString", "Label", true);
      cWriter.WritePropertyValue(szText, true);
      cWriter.EndProperty(true);
      cWriter.BeginProperty("R32Range", "Range", false);
      cWriter.BeginComposite("R32Range");
      snprintf(szText, sizeof szText, "%d", i);
      cWriter.BeginProperty("R32", "Min", true);
      cWriter.WritePropertyValue(szText, true);
      cWriter.EndProperty(true);
      snprintf(szText, sizeof szText, "%d.5", i);
      cWriter.BeginProperty("R32", "Max", true);
      cWriter.WritePropertyValue(szText, true);
      cWriter.EndProperty(true);
      cWriter.EndComposite();
      cWriter.EndProperty(false);
      cWriter.BeginProperty("OzmStringGrowingList", "Tags", false);
      cWriter.WritePropertyValue("a", false);
      cWriter.WritePropertyValue("b", false);
      cWriter.EndProperty(false);
      cWriter.EndObject();
    }
    cWriter.EndManager();
    cWriter.EndObject();
    if (!cWriter.WriteDocumentFrame(1)) state.SkipWithError("write failed");
  }
  state.SetItemsProcessed(state.iterations() * c_nObjects);
}
BENCHMARK(BM_ReferenceWriterAlone)->Unit(benchmark::kMillisecond);

// Reference: the reader alone parsing the saved scene.
void BM_ReferenceReaderAlone(benchmark::State &state)
{
  Bench_s &r = Setup();
  BenchHolder_c *pScene = MakeScene(r);
  if (OzmEC_c *pResult = OzmObjSerialization_SaveObjectFile(pScene, r.sPath.c_str())) pResult->Release();
  OzmObj_DeleteOzmObj(pScene, 0);
  for (auto _ : state) {
    OzmXMLObjFile_c cFile;
    if (!cFile.Load(r.sPath.c_str())) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(cFile.GetObjectCount());
  }
  state.SetItemsProcessed(state.iterations() * c_nObjects);
  std::remove(r.sPath.c_str());
}
BENCHMARK(BM_ReferenceReaderAlone)->Unit(benchmark::kMillisecond);

} // namespace
