// The object-file writer: each element form written byte for byte (a table of hand-written expectations),
// the document frame and its failures, a golden file of a small object graph, and the names of object
// files made from ids.
//
// After an intended change of the writer, regenerate the committed file with
//   KAVRA3_UPDATE_GOLDEN=1 build/tests/test_Kavra_4_ObjectModel --gtest_filter='*Golden*'
// and review the difference before committing it.

#include "4_ObjectModel/OzmXMLSerializer.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "Kavra/4_ObjectModel/OzmObjectFileTestSupport.h"
#include "common/OzmTestSupport.h"

namespace {

constexpr char c_szHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Objects VERSION=\"11\" OBJCOUNTHINT=\"";

std::string Body(const OzmXMLSerializer_c &rWriter)
{
  return std::string(rWriter.GetText(), (size_t)rWriter.GetLength());
}

} // namespace

TEST(OzmXMLSerializer, WritesEachElementFormByteForByte)
{
  using OzmObjectFileTest::WriteAttribute;
  struct Case
  {
    const char *szName;
    std::function<void(OzmXMLSerializer_c &)> fnWrite;
    const char *szExpected;
  };
  const Case lCases[] = {
      {"an object without content self-closes",
       [](OzmXMLSerializer_c &w) {
         w.BeginObject("OzmComment", 7);
         w.EndObject();
       },
       "\t<Object TYPE=\"OzmComment\" ID=\"7\" />\n"},
      {"attribute form escapes all five characters; the id is signed",
       [](OzmXMLSerializer_c &w) {
         w.BeginObject("T", -9);
         WriteAttribute(w, "OzmString", "Name", "<&\"'>x");
         w.EndObject();
       },
       "\t<Object TYPE=\"T\" ID=\"-9\">\n"
       "\t\t<Property TYPE=\"OzmString\" NAME=\"Name\" VALUE=\"&lt;&amp;&quot;&apos;&gt;x\" />\n"
       "\t</Object>\n"},
      {"an empty or missing attribute value keeps VALUE",
       [](OzmXMLSerializer_c &w) {
         WriteAttribute(w, "OzmString", "A", "");
         WriteAttribute(w, "OzmString", "B", nullptr);
       },
       "\t<Property TYPE=\"OzmString\" NAME=\"A\" VALUE=\"\" />\n"
       "\t<Property TYPE=\"OzmString\" NAME=\"B\" VALUE=\"\" />\n"},
      {"user-interface variants are written under the plain type name",
       [](OzmXMLSerializer_c &w) {
         WriteAttribute(w, "N32Slider1_500", "A", "1");
         WriteAttribute(w, "R32Wheel", "B", "2");
         WriteAttribute(w, "R32x3SliderMinus1_1", "C", "3");
         WriteAttribute(w, "R32WheelSlider", "D", "4");
       },
       "\t<Property TYPE=\"N32\" NAME=\"A\" VALUE=\"1\" />\n"
       "\t<Property TYPE=\"R32\" NAME=\"B\" VALUE=\"2\" />\n"
       "\t<Property TYPE=\"R32x3\" NAME=\"C\" VALUE=\"3\" />\n"
       "\t<Property TYPE=\"R32\" NAME=\"D\" VALUE=\"4\" />\n"},
      {"list items escape only &, < and >; empty items are not written",
       [](OzmXMLSerializer_c &w) {
         w.BeginProperty("OzmStringGrowingList", "L", false);
         w.WritePropertyValue("<&\"'>", false);
         w.WritePropertyValue("", false);
         w.WritePropertyValue(nullptr, false);
         w.WritePropertyValue(" x ", false);
         w.EndProperty(false);
       },
       "\t<Property TYPE=\"OzmStringGrowingList\" NAME=\"L\">\n"
       "\t\t<Value>&lt;&amp;\"'&gt;</Value>\n"
       "\t\t<Value> x </Value>\n"
       "\t</Property>\n"},
      {"a list without items self-closes without VALUE",
       [](OzmXMLSerializer_c &w) {
         w.BeginProperty("N32GrowingList", "L", false);
         w.WritePropertyValue("", false);
         w.EndProperty(false);
       },
       "\t<Property TYPE=\"N32GrowingList\" NAME=\"L\" />\n"},
      {"composites nest one level deeper; an empty one self-closes",
       [](OzmXMLSerializer_c &w) {
         w.BeginProperty("R32x2GrowingList", "P", false);
         w.BeginComposite("R32x2");
         WriteAttribute(w, "R32", "X", "1");
         w.EndComposite();
         w.BeginComposite("R32x2");
         w.EndComposite();
         w.EndProperty(false);
       },
       "\t<Property TYPE=\"R32x2GrowingList\" NAME=\"P\">\n"
       "\t\t<Composite TYPE=\"R32x2\">\n"
       "\t\t\t<Property TYPE=\"R32\" NAME=\"X\" VALUE=\"1\" />\n"
       "\t\t</Composite>\n"
       "\t\t<Composite TYPE=\"R32x2\" />\n"
       "\t</Property>\n"},
      {"a listed manager carries its IDList, even an empty one; without a list it self-closes",
       [](OzmXMLSerializer_c &w) {
         OzmGrowingList_tc<int64_t, int32_t, 0> lIDs("test"), lNone("test");
         lIDs.Append(12);
         lIDs.Append(-3);
         w.BeginManager("OzmCamera", "Cameras", &lIDs, false);
         w.EndManager();
         w.BeginManager("OzmCamera", "Spare", &lNone, false);
         w.EndManager();
         w.BeginManager("OzmView", "Views", nullptr, true);
         w.EndManager();
       },
       "\t<Manager TYPE=\"OzmCamera\" NAME=\"Cameras\" INLINE=\"0\">\n"
       "\t\t<IDList>\n"
       "\t\t\t<ID ID=\"12\" />\n"
       "\t\t\t<ID ID=\"-3\" />\n"
       "\t\t</IDList>\n"
       "\t</Manager>\n"
       "\t<Manager TYPE=\"OzmCamera\" NAME=\"Spare\" INLINE=\"0\">\n"
       "\t\t<IDList>\n"
       "\t\t</IDList>\n"
       "\t</Manager>\n"
       "\t<Manager TYPE=\"OzmView\" NAME=\"Views\" INLINE=\"1\" />\n"},
      {"an inline manager holds its objects; a child that ends empty does not empty its parents",
       [](OzmXMLSerializer_c &w) {
         w.BeginObject("A", 1);
         w.BeginManager("B", "Children", nullptr, true);
         w.BeginObject("B", 2);
         w.EndObject();
         w.EndManager();
         w.EndObject();
       },
       "\t<Object TYPE=\"A\" ID=\"1\">\n"
       "\t\t<Manager TYPE=\"B\" NAME=\"Children\" INLINE=\"1\">\n"
       "\t\t\t<Object TYPE=\"B\" ID=\"2\" />\n"
       "\t\t</Manager>\n"
       "\t</Object>\n"},
      {"contexts escape the key as attribute and the value as text; without a value they self-close",
       [](OzmXMLSerializer_c &w) {
         w.BeginObject("A", 1);
         w.WriteContext("a&'b'", -5, "x & \"y\" <z>");
         w.WriteContext("k", 0, nullptr);
         w.WriteContext(nullptr, 9, "");
         w.EndObject();
       },
       "\t<Object TYPE=\"A\" ID=\"1\">\n"
       "\t\t<Context KEY=\"a&amp;&apos;b&apos;\" KEYHASH=\"-5\">x &amp; \"y\" &lt;z&gt;</Context>\n"
       "\t\t<Context KEY=\"k\" KEYHASH=\"0\" />\n"
       "\t\t<Context KEY=\"\" KEYHASH=\"9\" />\n"
       "\t</Object>\n"},
      {"files carry both paths, empty when missing, and the name as text",
       [](OzmXMLSerializer_c &w) {
         w.BeginObject("A", 1);
         w.WriteFile("V&W", "d/v.ocs", "/a/\"q\"/v.ocs");
         w.WriteFile("C", nullptr, nullptr);
         w.EndObject();
       },
       "\t<Object TYPE=\"A\" ID=\"1\">\n"
       "\t\t<File RELATIVEPATH=\"d/v.ocs\" PATH=\"/a/&quot;q&quot;/v.ocs\">V&amp;W</File>\n"
       "\t\t<File RELATIVEPATH=\"\" PATH=\"\">C</File>\n"
       "\t</Object>\n"},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmXMLSerializer_c cWriter("unused.osf");
    c.fnWrite(cWriter);
    EXPECT_EQ(Body(cWriter), c.szExpected);
  }
}

TEST(OzmXMLSerializer, FrameGoesInFrontAndTheFileHoldsExactlyTheDocument)
{
  const std::string sFolder = OzmTest::MakeTempFolder("frame");
  struct Case
  {
    const char *szName;
    bool isWithObject;
    int32_t nCount;
    const char *szCount;
  };
  const Case lCases[] = {
      {"one object", true, 3, "3"},
      {"no body", false, 0, "0"},
      {"negative hint as %d", true, -2, "-2"},
      {"large hint", false, 2147483647, "2147483647"},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    const std::string sPath = sFolder + "/doc.osf";
    OzmTest::WriteFile(sPath, std::string(5000, 'x')); // an existing longer file is replaced
    OzmXMLSerializer_c cWriter(sPath.c_str());
    if (c.isWithObject) {
      cWriter.BeginObject("T", 1);
      cWriter.EndObject();
    }
    ASSERT_TRUE(cWriter.WriteDocumentFrame(c.nCount));
    const std::string sExpected = std::string(c_szHead) + c.szCount + "\">\n" +
                                  (c.isWithObject ? "\t<Object TYPE=\"T\" ID=\"1\" />\n" : "") +
                                  "</Objects>\n";
    EXPECT_EQ(Body(cWriter), sExpected);
    EXPECT_EQ(OzmTest::ReadFile(sPath), sExpected);
  }
}

TEST(OzmXMLSerializer, FrameReportsFilesThatCannotBeWritten)
{
  const std::string sFolder = OzmTest::MakeTempFolder("unwritable");
  const std::string lPaths[] = {
      sFolder + "/missing/doc.osf",          // folder does not exist
      sFolder,                               // a folder
      sFolder + "/" + std::string(300, 'n'), // longer than a path may be
      "",
  };
  for (const std::string &sPath : lPaths) {
    SCOPED_TRACE(sPath.substr(0, 80));
    OzmXMLSerializer_c cWriter(sPath.c_str());
    cWriter.BeginObject("T", 1);
    cWriter.EndObject();
    EXPECT_FALSE(cWriter.WriteDocumentFrame(1));
  }
}

TEST(OzmXMLSerializer, GoldenObjectFile)
{
  const std::string sGoldenPath = OzmTest::DataPath("4_ObjectModel/ObjectFile.osf");
  const std::string sPath = OzmTest::MakeTempFolder("golden") + "/ObjectFile.osf";
  OzmXMLSerializer_c cWriter(sPath.c_str());
  ASSERT_TRUE(cWriter.WriteDocumentFrame(OzmObjectFileTest::WriteSampleGraph(cWriter)));
  const std::string sWritten = OzmTest::ReadFile(sPath);
  EXPECT_EQ(sWritten.find('\r'), std::string::npos);
  EXPECT_EQ(sWritten.rfind(c_szHead, 0), 0u) << "declaration first, no byte-order mark";
  const char *szUpdate = getenv("KAVRA3_UPDATE_GOLDEN");
  if (szUpdate && *szUpdate == '1') {
    std::filesystem::create_directories(std::filesystem::path(sGoldenPath).parent_path());
    OzmTest::WriteFile(sGoldenPath, sWritten);
    GTEST_SKIP() << "golden file written to " << sGoldenPath;
  }
  ASSERT_TRUE(std::filesystem::exists(sGoldenPath))
      << "no golden file; see the comment at the top of this file";
  const std::string sGolden = OzmTest::ReadFile(sGoldenPath);
  if (sWritten == sGolden) return;
  size_t nAt = 0;
  while (nAt < sWritten.size() && nAt < sGolden.size() && sWritten[nAt] == sGolden[nAt])
    ++nAt;
  const size_t nLine = (size_t)std::count(sGolden.begin(), sGolden.begin() + (long)nAt, '\n') + 1;
  ADD_FAILURE() << "first difference in line " << nLine << ": written "
                << OzmTest::Printable(sWritten.substr(nAt, 60)) << " golden "
                << OzmTest::Printable(sGolden.substr(nAt, 60));
}

TEST(OzmXMLSerializer, FileNamesFromIdsAreBase53AndDistinct)
{
  struct Case
  {
    int64_t nID;
    const char *szExpected;
  };
  const Case lCases[] = {
      {0, "!!!!!!!!!!!"},
      {1, "#!!!!!!!!!!"},
      {52, "~!!!!!!!!!!"},
      {53, "!#!!!!!!!!!"},
      {53 * 53 + 2 * 53 + 3, "'$#!!!!!!!!"},
      {INT64_MAX, nullptr},
  };
  std::set<int64_t> lIDs;
  std::set<std::string> lNames;
  auto Add = [&](int64_t nID) {
    char szName[12];
    OzmObj_MakeFileNameFromID(nID, szName);
    EXPECT_EQ(strlen(szName), 11u) << nID;
    lIDs.insert(nID);
    lNames.insert(szName);
    return std::string(szName);
  };
  for (const Case &c : lCases) {
    const std::string sName = Add(c.nID);
    if (c.szExpected) {
      EXPECT_EQ(sName, c.szExpected) << c.nID;
    }
  }
  for (int64_t nID = 1; nID < 200000; nID += 7)
    Add(nID);
  for (int64_t nID = INT64_MAX; nID > INT64_MAX - 2000; --nID)
    Add(nID);
  EXPECT_EQ(lNames.size(), lIDs.size());
}
