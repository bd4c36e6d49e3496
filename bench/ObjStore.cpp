// The object text: parse throughput of a saved text (bytes per second, aim at least 50 MB/s) and the write
// and read back of 100,000 objects (aim below one second for both together), in the file form and in the
// binary form that posting uses.
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmAtomicSubObj.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjStore.h"
#include "4_ObjectModel/OzmObjStoreParser.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmObjTypeTable.h"
#include "4_ObjectModel/OzmStringSubObj.h"
#include "4_ObjectModel/OzmStrongObjRef.h"
#include "4_ObjectModel/OzmSubObjType.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

struct Range_s
{
  double rMin;
  double rMax;
};

class BenchNode_c : public OzmObj_tc<BenchNode_c>
{
public:
  OzmString_c cName;
  Range_s cRange = {0, 0};
  int32_t nCount = 0;
  float rScale = 0;
  int64_t iBig = 0;
};

uint16_t g_uNode = 0;

void EnsureObjectModel()
{
  static const bool s_isStarted = [] {
    OzmObjTypeTable_Init();
    OzmObjList_CreateThreadTable(77);
    OzmStringSubObj_RegisterTypes();
    OzmAtomicSubObj_RegisterTypes();
    OzmAtomicSubObj_RegisterR32Types();
    OzmAtomicSubObj_RegisterR64Types();
    const uint16_t uListBase =
        OzmObjType_Register("OzmGrowingListBase", "OzmSubObject", 0, "", "", "", nullptr, nullptr);
    OzmObjType_RegisterWithBaseID("OzmGrowingList", uListBase, 0, "", "", "", nullptr, nullptr);
    OzmStrongObjRef_RegisterTypes(nullptr);
    OzmObjType_Register("BenchRange", "OzmSubObject", (uint32_t)sizeof(Range_s), "", "", "", nullptr,
                        nullptr);
    OzmObjType_AddSubObj("BenchRange", "R64", (int32_t)offsetof(Range_s, rMin), "rMin", "Min", "", 0, "",
                         nullptr, nullptr);
    OzmObjType_AddSubObj("BenchRange", "R64", (int32_t)offsetof(Range_s, rMax), "rMax", "Max", "", 0, "",
                         nullptr, nullptr);
    g_uNode = OzmObj_RegisterClass<BenchNode_c, OzmObj_c>("BenchNode", "OzmObj", "", "", "", nullptr);
    OzmObjType_AddSubObj("BenchNode", "OzmString", (int32_t)offsetof(BenchNode_c, cName), "cName", "Name", "",
                         0, "", nullptr, nullptr);
    OzmObjType_AddSubObj("BenchNode", "BenchRange", (int32_t)offsetof(BenchNode_c, cRange), "cRange", "Range",
                         "", 0, "", nullptr, nullptr);
    OzmObjType_AddSubObj("BenchNode", "N32", (int32_t)offsetof(BenchNode_c, nCount), "nCount", "Count", "", 0,
                         "", nullptr, nullptr);
    OzmObjType_AddSubObj("BenchNode", "R32", (int32_t)offsetof(BenchNode_c, rScale), "rScale", "Scale", "", 0,
                         "", nullptr, nullptr);
    OzmObjType_AddSubObj("BenchNode", "I64", (int32_t)offsetof(BenchNode_c, iBig), "iBig", "Big", "", 0, "",
                         nullptr, nullptr);
    return true;
  }();
  (void)s_isStarted;
}

BenchNode_c *CreateNode(OzmObj_c *pParent)
{
  return static_cast<BenchNode_c *>(OzmObj_Create(pParent, g_uNode, {.isNotify = false}));
}

// nCount objects with values: a root whose children hold nine children each.
BenchNode_c *BuildTree(OzmObj_c *pParent, int32_t nCount)
{
  BenchNode_c *pRoot = CreateNode(pParent);
  BenchNode_c *pGroup = pRoot;
  for (int32_t i = 0; i < nCount; ++i) {
    if (i % 10 == 0) pGroup = CreateNode(pRoot);
    BenchNode_c *pNode = i % 10 == 0 ? pGroup : CreateNode(pGroup);
    pNode->cName.Assign("node name");
    pNode->cRange = {-0.5 * i, 1.25 * i};
    pNode->nCount = i;
    pNode->rScale = 0.75f;
    pNode->iBig = (int64_t)i * 1000003;
  }
  return pRoot;
}

std::string WriteText(OzmObj_c *pRoot, bool isBinary)
{
  if (!isBinary) {
    OzmString_c cText;
    OzmObjStore_WriteObjText(&cText, "", pRoot, "", true);
    return std::string(cText.GetNonNullBuffer(), (size_t)cText.GetSize());
  }
  OzmECWriteASCII_c oWriter(1, 0, 0, 1, 0);
  oWriter.isCompact = 1;
  oWriter.isBinary = 1;
  oWriter.cText.Add("NONCOMPATIBLE\nBINARY\n");
  OzmObjStore_WriteObj(pRoot, &oWriter, true, true, "");
  return std::string(oWriter.cText.GetNonNullBuffer(), (size_t)oWriter.cText.GetSize());
}

void ParseText(OzmObj_c *pTarget, const std::string &sText, std::vector<char> &rBuffer)
{
  rBuffer.assign(sText.begin(), sText.end());
  rBuffer.push_back(0);
  OzmGrowingList_tc<int64_t> lCreated("loNewlyCreated");
  OzmObjStore_ParseText(pTarget, rBuffer.data(), "bench.txt", false, 0, false, true, nullptr, &lCreated,
                        (int64_t)sText.size());
}

// Parsing alone, into a fresh holder each time (the ids of the text are free again after each round).
void BM_ParseThroughput(benchmark::State &oState)
{
  EnsureObjectModel();
  const bool isBinary = oState.range(0) != 0;
  BenchNode_c *pTree = BuildTree(nullptr, 10000);
  const std::string sText = WriteText(pTree, isBinary);
  OzmObj_DeleteOzmObj(pTree, 0);
  std::vector<char> vBuffer;
  for (auto _ : oState) {
    BenchNode_c *pHolder = CreateNode(nullptr);
    ParseText(pHolder, sText, vBuffer);
    oState.PauseTiming();
    OzmObj_DeleteOzmObj(pHolder, 0);
    oState.ResumeTiming();
  }
  oState.SetBytesProcessed(oState.iterations() * (int64_t)sText.size());
  oState.SetLabel(isBinary ? "binary" : "file");
}
BENCHMARK(BM_ParseThroughput)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The statements alone: member assignments read into one object, no objects created.
void BM_ParseMembersThroughput(benchmark::State &oState)
{
  EnsureObjectModel();
  std::string sText;
  for (int32_t i = 0; i < 20000; ++i)
    sText += "Name=\"node " + std::to_string(i) + "\";\nRange:\n{\n  Min=-" + std::to_string(i) +
             ".5;\n  Max=1.25;\n}\nCount=" + std::to_string(i) +
             ";\nScale=0.75;\nBig=" + std::to_string((int64_t)i * 1000003) + ";\n";
  BenchNode_c *pNode = CreateNode(nullptr);
  std::vector<char> vBuffer;
  for (auto _ : oState)
    ParseText(pNode, sText, vBuffer);
  oState.SetBytesProcessed(oState.iterations() * (int64_t)sText.size());
  OzmObj_DeleteOzmObj(pNode, 0);
}
BENCHMARK(BM_ParseMembersThroughput)->Unit(benchmark::kMillisecond);

// 100,000 objects written and read back.
void BM_WriteAndReadBack100k(benchmark::State &oState)
{
  EnsureObjectModel();
  const bool isBinary = oState.range(0) != 0;
  BenchNode_c *pHolder = CreateNode(nullptr);
  BenchNode_c *pTree = BuildTree(pHolder, 100000);
  std::vector<char> vBuffer;
  int64_t nBytes = 0;
  for (auto _ : oState) {
    const std::string sText = WriteText(pTree, isBinary);
    BenchNode_c *pNewHolder = CreateNode(nullptr);
    oState.PauseTiming();
    OzmObj_DeleteOzmObj(pHolder, 0); // the ids of the tree are taken by the copy
    oState.ResumeTiming();
    ParseText(pNewHolder, sText, vBuffer);
    nBytes = (int64_t)sText.size();
    pHolder = pNewHolder;
    pTree = static_cast<BenchNode_c *>(pHolder->GetFirstChild());
  }
  oState.counters["text_bytes"] = (double)nBytes;
  oState.SetLabel(isBinary ? "binary" : "file");
  OzmObj_DeleteOzmObj(pHolder, 0);
}
BENCHMARK(BM_WriteAndReadBack100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
