// Object files (.osf) from outside: the reader parses any bytes into a tree or refuses them with a
// message, and every element view of a parsed file can be walked, however the markup nests.
#include "4_ObjectModel/OzmXMLObjFile.h"
#include "common/OzmFuzz.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "4_ObjectModel/OzmXMLSerializer.h"
#include "Kavra/4_ObjectModel/OzmObjectFileTestSupport.h"
#include "common/OzmTestSupport.h"

namespace {

// What the writer put in a file, read back; the file goes again.
template <typename FN> std::vector<uint8_t> Written(const char *szName, FN fnWrite)
{
  const std::string sPath = OzmTest::MakeTempFolder("xmlobjfile_fuzz") + "/" + szName;
  {
    OzmXMLSerializer_c cWriter(sPath.c_str());
    if (!cWriter.WriteDocumentFrame(fnWrite(cWriter))) return {};
  }
  const std::string s = OzmTest::ReadFile(sPath);
  std::remove(sPath.c_str());
  return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<std::vector<uint8_t>> MakeObjectFileSeeds()
{
  std::vector<std::vector<uint8_t>> vSeeds;
  vSeeds.push_back(
      Written("sample.osf", [](OzmXMLSerializer_c &w) { return OzmObjectFileTest::WriteSampleGraph(w); }));
  // A container file: the manager is the root's first child; objects nest through inline managers.
  vSeeds.push_back(Written("Lights.osf", [](OzmXMLSerializer_c &w) {
    w.BeginManager("OzmLight", "Lights", nullptr, true);
    w.BeginObject("OzmLight", 11);
    w.BeginManager("OzmLight", "Inner", nullptr, true);
    w.BeginObject("OzmLight", 12);
    w.WriteContext("k", 3, "v");
    w.EndObject();
    w.EndManager();
    w.EndObject();
    w.EndManager();
    return 2;
  }));
  const std::string sGolden = OzmTest::ReadFile(OzmTest::DataPath("4_ObjectModel/ObjectFile.osf"));
  vSeeds.emplace_back(sGolden.begin(), sGolden.end());
  // Numbers that are not finite, and nesting and element counts near the tree's budget.
  std::string sHostile = "<?xml version=\"1.0\" ?>\n<Objects VERSION=\"1e999\" OBJCOUNTHINT=\"nan\">";
  for (int32_t i = 0; i < 300; ++i)
    sHostile += "<A>";
  for (int32_t i = 0; i < 300; ++i)
    sHostile += "<b/></A>";
  sHostile += "</Objects>\n";
  vSeeds.emplace_back(sHostile.begin(), sHostile.end());
  return vSeeds;
}

// Kept, so that no read of the walk is dropped.
volatile size_t g_nSink = 0;

size_t Length(const char *sz)
{
  return sz ? strlen(sz) : 0;
}

// Every view of the file, as a loader reads it; objects and composites by explicit stacks, since the file
// decides how deep they nest.
void WalkAllViews(OzmXMLObjFile_c &rFile)
{
  size_t nSum = (size_t)rFile.GetObjectCountHint() + (size_t)rFile.GetSearchDirectories().GetCount();
  nSum += (size_t)rFile.GetVersion();
  std::vector<OzmXMLElement_c *> vObjects;
  for (int32_t i = 0; i < rFile.GetObjectCount(); ++i)
    vObjects.push_back(rFile.GetObjectElement(i).GetElement());
  while (!vObjects.empty()) {
    OzmXMLElement_c *pElement = vObjects.back();
    vObjects.pop_back();
    const OzmXMLObjectElement cObject(pElement, &rFile);
    nSum += (size_t)cObject.GetID() + Length(cObject.GetType());
    std::vector<OzmXMLElement_c *> vProperties;
    for (int32_t i = 0; i < OzmXMLElement_CountChildren(pElement, "Property"); ++i)
      vProperties.push_back(OzmXMLElement_GetChild(pElement, "Property", i));
    while (!vProperties.empty()) {
      OzmXMLPropertyElement cProperty(vProperties.back());
      vProperties.pop_back();
      nSum += Length(cProperty.GetName()) + Length(cProperty.GetType()) + Length(cProperty.GetValue());
      for (int32_t i = 0; i < cProperty.GetValueCount() + 1; ++i) // one beyond the list
        nSum += Length(cProperty.GetValueText(i));
      for (int32_t i = 0; i < cProperty.GetCompositeCount(); ++i) {
        OzmXMLCompositeElement cComposite = cProperty.GetComposite(i);
        nSum += Length(cComposite.GetType());
        for (int32_t j = 0; j < cComposite.GetPropertyCount(); ++j)
          vProperties.push_back(cComposite.GetProperty(j).GetElement());
      }
    }
    for (int32_t i = 0; i < OzmXMLElement_CountChildren(pElement, "Manager"); ++i) {
      OzmXMLManagerElement cManager(OzmXMLElement_GetChild(pElement, "Manager", i), &rFile);
      nSum += (size_t)cManager.GetInline() + Length(cManager.GetName()) + Length(cManager.GetType());
      for (int32_t j = 0; j < cManager.GetIDCount(); ++j)
        nSum += (size_t)cManager.GetID(j);
      for (int32_t j = 0; j < cManager.GetObjectCount(); ++j)
        vObjects.push_back(cManager.GetObject(j).GetElement());
      OZM_FUZZ_CHECK(cManager.GetObject(cManager.GetObjectCount()).GetElement() == nullptr);
    }
    for (int32_t i = 0; i < OzmXMLElement_CountChildren(pElement, "Context"); ++i) {
      const OzmXMLContextElement cContext(OzmXMLElement_GetChild(pElement, "Context", i));
      nSum += (size_t)cContext.GetKeyHash() + Length(cContext.GetKey()) + Length(cContext.GetText());
    }
    for (int32_t i = 0; i < OzmXMLElement_CountChildren(pElement, "File"); ++i) {
      const OzmXMLFileElement cFile(OzmXMLElement_GetChild(pElement, "File", i));
      nSum += Length(cFile.GetText()) + Length(cFile.GetPath()) + Length(cFile.GetRelativePath());
    }
  }
  g_nSink = nSum;
}

} // namespace

OZM_FUZZ_TARGET(XMLObjectFile, MakeObjectFileSeeds)
{
  OzmXMLObjFile_c cFile;
  const bool isParsed = cFile.LoadText("fuzz.osf", (const char *)pData, (int64_t)nSize);
  OZM_FUZZ_CHECK(isParsed == (cFile.GetError() == nullptr));
  OZM_FUZZ_CHECK(isParsed == (cFile.GetRoot() != nullptr));
  if (!isParsed) {
    OZM_FUZZ_CHECK(cFile.GetObjectCount() == 0);
    return;
  }
  OZM_FUZZ_CHECK(cFile.GetObjectCountHint() >= 0);
  WalkAllViews(cFile);
}
