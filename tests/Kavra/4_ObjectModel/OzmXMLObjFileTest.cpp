// The object-file reader: a graph written by the writer read back through the element views, the
// reader's rules for escapes, white space, missing attributes and foreign elements, and its refusal of
// malformed, truncated and damaged files without crashing.

#include "4_ObjectModel/OzmXMLObjFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "4_ObjectModel/OzmXMLSerializer.h"
#include "Kavra/4_ObjectModel/OzmObjectFileTestSupport.h"
#include "common/OzmTestSupport.h"

namespace {

std::string Str(const char *sz)
{
  return sz ? sz : "<null>";
}

std::string WriteSample(const char *szFolder)
{
  const std::string sPath = OzmTest::MakeTempFolder(szFolder) + "/sample.osf";
  OzmXMLSerializer_c cWriter(sPath.c_str());
  EXPECT_TRUE(cWriter.WriteDocumentFrame(OzmObjectFileTest::WriteSampleGraph(cWriter)));
  return sPath;
}

// Visits every view of the file, as a loader would; damaged files must survive it.
int64_t WalkAllViews(OzmXMLObjFile_c &rFile)
{
  int64_t nSum = rFile.GetObjectCountHint() + rFile.GetSearchDirectories().GetCount();
  std::function<void(OzmXMLElement_c *)> WalkObject;
  std::function<void(OzmXMLPropertyElement &)> WalkProperty = [&](OzmXMLPropertyElement &rProperty) {
    nSum += (int64_t)Str(rProperty.GetName()).size() + (int64_t)Str(rProperty.GetType()).size() +
            (int64_t)strlen(rProperty.GetValue());
    for (int32_t i = 0; i < rProperty.GetValueCount(); ++i)
      nSum += (int64_t)strlen(rProperty.GetValueText(i));
    for (int32_t i = 0; i < rProperty.GetCompositeCount(); ++i) {
      OzmXMLCompositeElement cComposite = rProperty.GetComposite(i);
      for (int32_t j = 0; j < cComposite.GetPropertyCount(); ++j) {
        OzmXMLPropertyElement cMember = cComposite.GetProperty(j);
        WalkProperty(cMember);
      }
    }
  };
  WalkObject = [&](OzmXMLElement_c *pElement) {
    OzmXMLObjectElement cObject(pElement, &rFile);
    nSum += cObject.GetID() + (int64_t)Str(cObject.GetType()).size();
    for (int32_t i = 0; i < OzmXMLElement_CountChildren(pElement, "Property"); ++i) {
      OzmXMLPropertyElement cProperty(OzmXMLElement_GetChild(pElement, "Property", i));
      WalkProperty(cProperty);
    }
    for (int32_t i = 0; i < OzmXMLElement_CountChildren(pElement, "Manager"); ++i) {
      OzmXMLManagerElement cManager(OzmXMLElement_GetChild(pElement, "Manager", i), &rFile);
      nSum += cManager.GetInline() + (int64_t)Str(cManager.GetName()).size();
      for (int32_t j = 0; j < cManager.GetIDCount(); ++j)
        nSum += cManager.GetID(j);
      for (int32_t j = 0; j < cManager.GetObjectCount(); ++j)
        WalkObject(cManager.GetObject(j).GetElement());
    }
    for (int32_t i = 0; i < OzmXMLElement_CountChildren(pElement, "Context"); ++i) {
      OzmXMLContextElement cContext(OzmXMLElement_GetChild(pElement, "Context", i));
      nSum +=
          cContext.GetKeyHash() + (int64_t)strlen(cContext.GetKey()) + (int64_t)strlen(cContext.GetText());
    }
    for (int32_t i = 0; i < OzmXMLElement_CountChildren(pElement, "File"); ++i) {
      OzmXMLFileElement cFile(OzmXMLElement_GetChild(pElement, "File", i));
      nSum += (int64_t)(strlen(cFile.GetText()) + strlen(cFile.GetPath()) + strlen(cFile.GetRelativePath()));
    }
  };
  for (int32_t i = 0; i < rFile.GetObjectCount(); ++i)
    WalkObject(rFile.GetObjectElement(i).GetElement());
  return nSum;
}

std::string Repeat(const char *szText, int nCount)
{
  std::string s;
  for (int i = 0; i < nCount; ++i)
    s += szText;
  return s;
}

constexpr char c_szDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";

} // namespace

TEST(OzmXMLObjFile, ReadsBackWhatTheWriterWrote)
{
  const std::string sPath = WriteSample("roundtrip");
  OzmXMLObjFile_c cFile;
  ASSERT_TRUE(cFile.Load(sPath.c_str())) << cFile.GetError();
  EXPECT_EQ(cFile.GetError(), nullptr);
  EXPECT_EQ(Str(cFile.GetPath()), sPath);
  EXPECT_DOUBLE_EQ(cFile.GetVersion(), 11.0);
  EXPECT_EQ(cFile.GetObjectCountHint(), 4);
  EXPECT_FALSE(cFile.IsReadOnly());

  ASSERT_EQ(cFile.GetObjectCount(), 2);
  OzmXMLObjectElement cScene = cFile.GetObjectElement(0), cComment = cFile.GetObjectElement(1);
  EXPECT_EQ(Str(cScene.GetType()), "OzmScene");
  EXPECT_EQ(cScene.GetID(), 1001);
  EXPECT_EQ(cScene.GetFile(), &cFile);
  EXPECT_EQ(Str(cComment.GetType()), "OzmComment");
  EXPECT_EQ(cComment.GetID(), 5);
  EXPECT_EQ(cComment.GetElement()->GetChildCount(), 0);
  OzmXMLElement_c *pScene = cScene.GetElement();

  ASSERT_EQ(OzmXMLElement_CountChildren(pScene, "File"), 2);
  OzmXMLFileElement cVolume(OzmXMLElement_GetChild(pScene, "File", 0)),
      cCache(OzmXMLElement_GetChild(pScene, "File", 1));
  EXPECT_EQ(Str(cVolume.GetText()), "Volume");
  EXPECT_EQ(Str(cVolume.GetRelativePath()), "data/volume.ocs");
  EXPECT_EQ(Str(cVolume.GetPath()), "/abs/<dir>/volume.ocs&1");
  EXPECT_EQ(Str(cCache.GetText()) + Str(cCache.GetRelativePath()) + Str(cCache.GetPath()), "Cache");

  struct PropertyCase
  {
    const char *szName, *szType;
    bool isValue;
    const char *szValue;
    std::vector<std::string> vItems;
    int32_t nComposites;
  };
  const PropertyCase lProperties[] = {
      {"Name", "OzmString", true, "Main \"scene\" <1> & 'more'", {}, 0},
      {"Quality", "N32", true, "42", {}, 0},
      {"Angle", "R32", true, "1.5", {}, 0},
      {"Comment", "OzmString", true, "", {}, 0},
      {"Tags", "OzmStringGrowingList", false, "", {"a<b & \"c\" >", "lead", "trail "}, 0},
      {"SearchDirectories", "OzmStringGrowingList", false, "", {"/data/first", "/data/second"}, 0},
      {"Empty", "N32GrowingList", false, "", {}, 0},
      {"Points", "R32x3GrowingList", false, "", {}, 2},
  };
  ASSERT_EQ(OzmXMLElement_CountChildren(pScene, "Property"), (int32_t)std::size(lProperties));
  for (int32_t i = 0; i < (int32_t)std::size(lProperties); ++i) {
    const PropertyCase &c = lProperties[i];
    SCOPED_TRACE(c.szName);
    OzmXMLPropertyElement cProperty(OzmXMLElement_GetChild(pScene, "Property", i));
    EXPECT_EQ(Str(cProperty.GetName()), c.szName);
    EXPECT_EQ(Str(cProperty.GetType()), c.szType);
    EXPECT_EQ(cProperty.HasValue(), c.isValue);
    EXPECT_EQ(Str(cProperty.GetValue()), c.szValue);
    ASSERT_EQ(cProperty.GetValueCount(), (int32_t)c.vItems.size());
    for (int32_t j = 0; j < cProperty.GetValueCount(); ++j)
      EXPECT_EQ(Str(cProperty.GetValueText(j)), c.vItems[(size_t)j]);
    EXPECT_EQ(cProperty.GetCompositeCount(), c.nComposites);
  }
  OzmXMLPropertyElement cPoints(OzmXMLElement_GetChild(pScene, "Property", 7));
  OzmXMLCompositeElement cPoint = cPoints.GetComposite(0);
  EXPECT_EQ(Str(cPoint.GetType()), "R32x3");
  ASSERT_EQ(cPoint.GetPropertyCount(), 3);
  EXPECT_EQ(Str(cPoint.GetProperty(2).GetName()) + "=" + cPoint.GetProperty(2).GetValue(), "Z=3e-009");
  EXPECT_EQ(Str(cPoint.GetProperty(1).GetValue()), "-2.5");
  EXPECT_EQ(cPoints.GetComposite(1).GetPropertyCount(), 0);
  EXPECT_EQ(cPoints.GetComposite(2).GetElement(), nullptr);

  ASSERT_EQ(OzmXMLElement_CountChildren(pScene, "Manager"), 4);
  OzmXMLManagerElement cLights(OzmXMLElement_GetChild(pScene, "Manager", 0), &cFile);
  EXPECT_EQ(Str(cLights.GetName()) + "/" + Str(cLights.GetType()), "Lights/OzmLight");
  EXPECT_TRUE(cLights.IsInline());
  EXPECT_EQ(cLights.GetIDCount(), 0);
  ASSERT_EQ(cLights.GetObjectCount(), 2);
  EXPECT_EQ(cLights.GetObject(1).GetID(), 2002);
  EXPECT_EQ(cLights.GetObject(0).GetID(), 2001);
  EXPECT_EQ(cLights.GetObject(0).GetFile(), &cFile);
  OzmXMLPropertyElement cEnabled(OzmXMLElement_GetChild(cLights.GetObject(0).GetElement(), "Property", 0));
  EXPECT_EQ(Str(cEnabled.GetName()) + "=" + cEnabled.GetValue(), "Enabled=1");
  OzmXMLManagerElement cCameras(OzmXMLElement_GetChild(pScene, "Manager", 1), &cFile);
  EXPECT_FALSE(cCameras.IsInline());
  ASSERT_EQ(cCameras.GetIDCount(), 2);
  EXPECT_EQ(cCameras.GetID(0), 3001);
  EXPECT_EQ(cCameras.GetID(1), -3002);
  EXPECT_EQ(cCameras.GetObjectCount(), 0);
  OzmXMLManagerElement cSpare(OzmXMLElement_GetChild(pScene, "Manager", 2), &cFile);
  EXPECT_EQ(cSpare.GetIDCount(), 0);
  EXPECT_NE(cSpare.GetElement()->FindChild("IDList"), nullptr);
  OzmXMLManagerElement cViews(OzmXMLElement_GetChild(pScene, "Manager", 3), &cFile);
  EXPECT_EQ(cViews.GetElement()->GetChildCount(), 0);

  ASSERT_EQ(OzmXMLElement_CountChildren(pScene, "Context"), 2);
  OzmXMLContextElement cOwner(OzmXMLElement_GetChild(pScene, "Context", 0));
  EXPECT_EQ(Str(cOwner.GetKey()), "Owner's <key>");
  EXPECT_EQ(cOwner.GetKeyHash(), -1234567890123);
  EXPECT_EQ(Str(cOwner.GetText()), "value & \"quoted\" <x>");
  OzmXMLContextElement cNoValue(OzmXMLElement_GetChild(pScene, "Context", 1));
  EXPECT_EQ(Str(cNoValue.GetKey()) + "/" + std::to_string(cNoValue.GetKeyHash()) + "/" + cNoValue.GetText(),
            "NoValue/7/");

  const auto &lDirectories = cFile.GetSearchDirectories();
  ASSERT_EQ(lDirectories.GetCount(), 2);
  EXPECT_STREQ(lDirectories[0].GetNonNullBuffer(), "/data/first");
  EXPECT_STREQ(lDirectories[1].GetNonNullBuffer(), "/data/second");
  EXPECT_EQ(&cFile.GetSearchDirectories(), &lDirectories);
}

TEST(OzmXMLObjFile, ReadsAContainerFileAsTheListOfItsManagersObjects)
{
  const std::string sPath = OzmTest::MakeTempFolder("container") + "/Lights.osf";
  OzmXMLSerializer_c cWriter(sPath.c_str());
  cWriter.BeginManager("OzmLight", "Lights", nullptr, true);
  for (int64_t nID : {11, 12, 13}) {
    cWriter.BeginObject("OzmLight", nID);
    cWriter.EndObject();
  }
  cWriter.EndManager();
  ASSERT_TRUE(cWriter.WriteDocumentFrame(3));
  OzmXMLObjFile_c cFile;
  ASSERT_TRUE(cFile.Load(sPath.c_str())) << cFile.GetError();
  ASSERT_EQ(cFile.GetObjectCount(), 3);
  EXPECT_EQ(cFile.GetObjectElement(2).GetID(), 13);
  EXPECT_EQ(Str(cFile.GetObjectElement(0).GetType()), "OzmLight");
  EXPECT_EQ(cFile.GetObjectElement(3).GetElement(), nullptr);
  EXPECT_EQ(cFile.GetSearchDirectories().GetCount(), 0);
}

TEST(OzmXMLObjFile, ReaderRulesForTextsAttributesAndForeignElements)
{
  struct Case
  {
    const char *szName;
    const char *szBody; // inside the root element, or the whole root when it starts with "<Objects"
    std::function<std::string(OzmXMLObjFile_c &)> fnProbe;
    const char *szExpected;
  };
  auto Item = [](int32_t nIndex) {
    return [nIndex](OzmXMLObjFile_c &f) {
      OzmXMLPropertyElement c(OzmXMLElement_GetChild(f.GetObjectElement(0).GetElement(), "Property", 0));
      return Str(c.GetValueText(nIndex));
    };
  };
  auto FirstProperty = [](OzmXMLObjFile_c &f) {
    OzmXMLPropertyElement c(OzmXMLElement_GetChild(f.GetObjectElement(0).GetElement(), "Property", 0));
    return Str(c.GetName()) + "|" + Str(c.GetType()) + "|" + (c.HasValue() ? "has|" : "none|") + c.GetValue();
  };
  auto Object = [](OzmXMLObjFile_c &f) {
    OzmXMLObjectElement c = f.GetObjectElement(0);
    return Str(c.GetType()) + "|" + std::to_string(c.GetID());
  };
  auto Header = [](OzmXMLObjFile_c &f) {
    return std::to_string(f.GetVersion()).substr(0, 4) + "|" + std::to_string(f.GetObjectCountHint());
  };
  const Case lCases[] = {
      {"text reference without ';'", "<Object><Property><Value>a&gtb&ltc&amp</Value></Property></Object>",
       Item(0), "a>b<c&"},
      {"unknown reference drops the '&'", "<Object><Property><Value>&x&apos;</Value></Property></Object>",
       Item(0), "xapos;"},
      {"leading blanks lost, trailing kept", "<Object><Property><Value>  x  </Value></Property></Object>",
       Item(0), "x  "},
      {"blank-only item reads as no text", "<Object><Property><Value> </Value></Property></Object>", Item(0),
       ""},
      {"attribute references with and without ';'",
       "<Object><Property NAME=\"N\" VALUE=\"&quot&apos;&amp&lt;&gt\" /></Object>", FirstProperty,
       "N|<null>|has|\"'&<>"},
      {"empty VALUE is present", "<Object><Property NAME=\"N\" TYPE=\"T\" VALUE=\"\" /></Object>",
       FirstProperty, "N|T|has|"},
      {"no NAME, no VALUE", "<Object><Property TYPE=\"T\"/></Object>", FirstProperty, "<null>|T|none|"},
      {"a lone '&' value is empty", "<Object><Property NAME=\"&\" VALUE=\"&\"/></Object>", FirstProperty,
       "|<null>|has|"},
      {"missing TYPE and ID", "<Object></Object>", Object, "<null>|0"},
      {"ID stops at the first non-digit", "<Object TYPE=\"A\" ID=\"12x3\"/>", Object, "A|12"},
      {"ID beyond 64 bits saturates", "<Object TYPE=\"A\" ID=\"-99999999999999999999\"/>", Object,
       "A|-9223372036854775808"},
      {"element names are case-sensitive and foreign elements ignored",
       "<Object><property NAME=\"no\"/><Unknown><Property NAME=\"deep\"/></Unknown><Property "
       "NAME=\"yes\"/></Object>",
       FirstProperty, "yes|<null>|none|"},
      {"items among foreign elements, read backwards",
       "<Object><Property><Value>a</Value><X/><Value>b</Value><Composite/><Value>c</Value></Property></"
       "Object>",
       [](OzmXMLObjFile_c &f) {
         OzmXMLPropertyElement c(OzmXMLElement_GetChild(f.GetObjectElement(0).GetElement(), "Property", 0));
         return std::to_string(c.GetValueCount()) + c.GetValueText(2) + c.GetValueText(1) +
                c.GetValueText(0) + c.GetValueText(3) + std::to_string(c.GetCompositeCount());
       },
       "3cba1"},
      {"manager defaults and ids from the first attribute",
       "<Object><Manager><IDList><ID ID=\"4\"/><Other X=\"5\" ID=\"6\"/><ID/></IDList></Manager></Object>",
       [](OzmXMLObjFile_c &f) {
         OzmXMLManagerElement c(OzmXMLElement_GetChild(f.GetObjectElement(0).GetElement(), "Manager", 0), &f);
         return Str(c.GetName()) + std::to_string(c.GetInline()) + "|" + std::to_string(c.GetIDCount()) +
                ":" + std::to_string(c.GetID(0)) + "," + std::to_string(c.GetID(1)) + "," +
                std::to_string(c.GetID(2)) + "," + std::to_string(c.GetID(3));
       },
       "<null>0|3:4,5,0,0"},
      {"context without KEY and KEYHASH", "<Object><Context>v</Context></Object>",
       [](OzmXMLObjFile_c &f) {
         OzmXMLContextElement c(OzmXMLElement_GetChild(f.GetObjectElement(0).GetElement(), "Context", 0));
         return Str(c.GetKey()) + "|" + std::to_string(c.GetKeyHash()) + "|" + c.GetText();
       },
       "|0|v"},
      {"missing VERSION and OBJCOUNTHINT", "<Objects />", Header, "1.00|0"},
      {"empty VERSION, negative hint", "<Objects VERSION=\"\" OBJCOUNTHINT=\"-4\"></Objects>", Header,
       "1.00|0"},
      {"version as a number", "<Objects VERSION=\"10.5\" OBJCOUNTHINT=\"12\"></Objects>", Header, "10.5|12"},
      {"root's first child a manager",
       "<Manager><Object ID=\"1\"/><Other ID=\"2\"/></Manager><Object ID=\"3\"/>",
       [](OzmXMLObjFile_c &f) {
         return std::to_string(f.GetObjectCount()) + ":" + std::to_string(f.GetObjectElement(1).GetID());
       },
       "2:2"},
      {"search directories only from the first Object, non-empty texts",
       "<Manager/><Object><Property NAME=\"SearchDirectories\"><Value>a</Value><Value> "
       "</Value><X>b</X></Property>"
       "<Property NAME=\"SearchDirectories\"><Value>c</Value></Property></Object>",
       [](OzmXMLObjFile_c &f) {
         std::string s;
         for (int32_t i = 0; i < f.GetSearchDirectories().GetCount(); ++i)
           s += std::string(f.GetSearchDirectories()[i].GetNonNullBuffer()) + ";";
         return s;
       },
       "a;b;"},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    const std::string sBody = c.szBody;
    const std::string sText =
        std::string(c_szDecl) +
        (sBody.rfind("<Objects", 0) == 0 ? sBody : "<Objects>" + sBody + "</Objects>\n");
    OzmXMLObjFile_c cFile;
    ASSERT_TRUE(cFile.LoadText("mem.osf", sText.data(), (int64_t)sText.size())) << cFile.GetError();
    EXPECT_EQ(c.fnProbe(cFile), c.szExpected);
  }
}

TEST(OzmXMLObjFile, MalformedDocumentsGiveAClearError)
{
  struct Case
  {
    const char *szName;
    std::string sText;
    const char *szError;
  };
  const Case lCases[] = {
      {"empty", "", "Expected start of XML header"},
      {"byte-order mark", "\xEF\xBB\xBF<?xml version=\"1.0\" ?><Objects/>", "Expected start of XML header"},
      {"no declaration", "<Objects/>", "Expected start of XML header"},
      {"declaration not closed", "<?xml version=\"1.0\" ><Objects/>", "Expected end of XML header"},
      {"declaration only", "<?xml version=\"1.0\" ?>\n", "Missing root element"},
      {"close tag of another name", "<?xml v=\"1\" ?><Objects><Object></Objekt></Objects>",
       "Element close tag name does not match element open tag name"},
      {"text after a child", "<?xml v=\"1\" ?><Objects><A/>text</Objects>",
       "Expected start of element close tag"},
      {"unterminated value", "<?xml v=\"1\" ?><Objects VERSION=\"11></Objects>",
       "Unexpected end of content while parsing attribute value"},
      {"single quotes", "<?xml v=\"1\" ?><Objects VERSION='11'/>", "Malformed attribute"},
      {"zero byte inside", std::string("<?xml v=\"1\" ?><Objects><A>x") + '\0' + "y</A></Objects>",
       "Unexpected end of content while parsing element text content"},
      // Deep nesting is read without recursion. Unclosed bare levels would cost many times their text:
      // refused as a whole, as many tiny elements are; padded levels stay within the tree's budget.
      {"unclosed nesting", "<?xml v=\"1\" ?>" + Repeat("<A B=\"0123456789\">", 20000),
       "Unexpected end of content while parsing element text content"},
      {"unclosed bare nesting", "<?xml v=\"1\" ?>" + Repeat("<A>", 20000),
       "Too many elements and attributes for the size of the document"},
      {"deep nesting closed too early", "<?xml v=\"1\" ?>" + Repeat("<A>", 20000) + Repeat("</A>", 19999),
       "Expected start of element close tag"},
      {"many tiny elements", "<?xml v=\"1\" ?><Objects>" + Repeat("<a/>", 100000) + "</Objects>",
       "Too many elements and attributes for the size of the document"},
      {"version not a number", "<?xml v=\"1\" ?><Objects VERSION=\"nan\"/>", "Invalid file version"},
      {"version beyond doubles", "<?xml v=\"1\" ?><Objects VERSION=\"1e999\"/>", "Invalid file version"},
      {"version infinite", "<?xml v=\"1\" ?><Objects VERSION=\"-inf\"/>", "Invalid file version"},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmXMLObjFile_c cFile;
    EXPECT_FALSE(cFile.LoadText("bad.osf", c.sText.data(), (int64_t)c.sText.size()));
    EXPECT_EQ(Str(cFile.GetError()), c.szError);
    EXPECT_EQ(cFile.GetRoot(), nullptr);
    EXPECT_EQ(cFile.GetObjectCount(), 0);
    EXPECT_EQ(cFile.GetObjectElement(0).GetElement(), nullptr);
    EXPECT_EQ(cFile.GetSearchDirectories().GetCount(), 0);
  }
  OzmXMLObjFile_c cFile;
  EXPECT_FALSE(cFile.LoadText("null.osf", nullptr, 5));
  EXPECT_EQ(Str(cFile.GetError()), "Expected start of XML header");
}

// The smallest elements the writer makes (list values) stay well inside the tree's budget, however many.
TEST(OzmXMLObjFile, LongListsOfTheWritersSmallestElementsAreRead)
{
  const int32_t nValues = 200000;
  const std::string sText = std::string(c_szDecl) + "<Objects VERSION=\"11\"><Object TYPE=\"T\" ID=\"1\">" +
                            "<Property TYPE=\"N32GrowingList\" NAME=\"L\">" +
                            Repeat("<Value>7</Value>", nValues) + "</Property></Object></Objects>";
  OzmXMLObjFile_c cFile;
  ASSERT_TRUE(cFile.LoadText("list.osf", sText.data(), (int64_t)sText.size())) << cFile.GetError();
  EXPECT_EQ(cFile.GetVersion(), 11.0);
  OzmXMLPropertyElement cProperty(
      OzmXMLElement_GetChild(cFile.GetObjectElement(0).GetElement(), "Property", 0));
  EXPECT_EQ(cProperty.GetValueCount(), nValues);
}

TEST(OzmXMLObjFile, TruncatedOrDamagedFilesNeverCrashTheReader)
{
  const std::string sWhole = OzmTest::ReadFile(WriteSample("damage"));
  const size_t nRootEnd = sWhole.size() - 1; // the final line feed is not needed
  for (size_t n = 0; n < sWhole.size(); ++n) {
    OzmXMLObjFile_c cFile;
    const bool isParsed = cFile.LoadText("cut.osf", sWhole.data(), (int64_t)n);
    ASSERT_EQ(isParsed, n >= nRootEnd) << "prefix of " << n << " bytes";
    if (!isParsed) {
      ASSERT_NE(cFile.GetError(), nullptr);
    }
  }
  // Each byte in turn replaced by a character that the markup gives meaning to; whatever parses is walked.
  int32_t nParsed = 0;
  for (char cDamage : {'<', '>', '"', '&', '/', '=', '\0'}) {
    for (size_t n = 0; n < sWhole.size(); ++n) {
      std::string sText = sWhole;
      sText[n] = cDamage;
      OzmXMLObjFile_c cFile;
      if (!cFile.LoadText("damaged.osf", sText.data(), (int64_t)sText.size())) continue;
      ++nParsed;
      WalkAllViews(cFile);
    }
  }
  EXPECT_GT(nParsed, 0);
}

TEST(OzmXMLObjFile, LoadFromDiskReportsUnreadableFilesAndReadOnlyState)
{
  const std::string sFolder = OzmTest::MakeTempFolder("disk");
  OzmXMLObjFile_c cFile;
  for (const std::string &sPath :
       {sFolder + "/missing.osf", std::string(), sFolder + "/" + std::string(300, 'n')}) {
    EXPECT_FALSE(cFile.Load(sPath.c_str()));
    EXPECT_EQ(Str(cFile.GetError()), "Failed to open file");
  }
  EXPECT_FALSE(cFile.Load(sFolder.c_str())) << "a folder";
  EXPECT_FALSE(cFile.Load(nullptr));

  const std::string sPath = WriteSample("readonly");
  ASSERT_TRUE(cFile.Load(sPath.c_str()));
  EXPECT_FALSE(cFile.IsReadOnly());
  ASSERT_EQ(chmod(sPath.c_str(), 0444), 0);
  OzmXMLObjFile_c cReadOnly;
  ASSERT_TRUE(cReadOnly.Load(sPath.c_str())) << cReadOnly.GetError();
  EXPECT_TRUE(cReadOnly.IsReadOnly());
  EXPECT_EQ(cReadOnly.GetSearchDirectories().GetCount(), 2);

  // A record loaded again forgets the previous file.
  const std::string sOther = sFolder + "/other.osf";
  OzmTest::WriteFile(sOther, std::string(c_szDecl) + "<Objects><Object ID=\"9\"/></Objects>");
  ASSERT_TRUE(cReadOnly.Load(sOther.c_str()));
  EXPECT_FALSE(cReadOnly.IsReadOnly());
  EXPECT_EQ(cReadOnly.GetSearchDirectories().GetCount(), 0);
  EXPECT_EQ(cReadOnly.GetObjectCountHint(), 0);
  EXPECT_DOUBLE_EQ(cReadOnly.GetVersion(), 1.0);
  EXPECT_EQ(cReadOnly.GetObjectElement(0).GetID(), 9);
}

TEST(OzmXMLObjFile, ParsesStoredIntegers)
{
  struct Case
  {
    const char *szText;
    int64_t nExpected;
  };
  const Case lCases[] = {
      {nullptr, 0},
      {"", 0},
      {"0", 0},
      {"123", 123},
      {"-45", -45},
      {"+5", 0},
      {" 5", 0},
      {"7 8", 7},
      {"-", 0},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"-9223372036854775809", INT64_MIN},
      {"123456789012345678901234567890", INT64_MAX},
  };
  for (const Case &c : lCases)
    EXPECT_EQ(OzmXMLObjFile_ParseInt64(c.szText), c.nExpected) << Str(c.szText);
}
