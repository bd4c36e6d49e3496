#include "4_ObjectModel/OzmXMLElement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The parser works in place: every document gets its own writable copy, with nothing readable after it
// but the terminator (so that reading past the end shows up under a memory checker).
struct Text_s
{
  explicit Text_s(const std::string &s) : v(s.begin(), s.end()) { v.push_back('\0'); }
  char *Get() { return v.data(); }
  std::vector<char> v;
};

std::string Str(const char *sz)
{
  return sz ? std::string(sz) : std::string("<null>");
}

} // namespace

TEST(OzmXMLElement, ParsesTheObjectFileSubset)
{
  Text_s t("  <?xml version=\"1.0\" encoding = \"UTF-8\" ?>\n"
           "<Objects OBJCOUNTHINT=\"2\" VERSION=\"1.5\">\n"
           "  <Object TYPE=\"A&amp;B\" ID=\"-12\">  two  words  <Property NAME=\"p\" VALUE=\"\"/>\n"
           "    <Empty/>\n"
           "    <Value>1 &lt; 2 &gt 0 &amp done &copy;</Value>\n"
           "  </Object>\n"
           "  <Context KEY=\"k\"></Context >\n"
           "</Objects> trailing text is ignored");
  OzmXMLDocument cDocument;
  const char *szError = "unset";
  ASSERT_TRUE(cDocument.Parse(t.Get(), &szError)) << Str(szError);
  EXPECT_EQ(szError, nullptr);
  OzmXMLHeader_c *pHeader = cDocument.GetHeader();
  ASSERT_EQ(pHeader->GetAttributeCount(), 2);
  EXPECT_EQ(Str(pHeader->GetAttribute(1)->GetName()), "encoding");
  EXPECT_EQ(Str(pHeader->GetAttribute(1)->GetValue()), "UTF-8");

  OzmXMLElement_c *pRoot = cDocument.GetRoot();
  EXPECT_EQ(Str(pRoot->GetName()), "Objects");
  EXPECT_EQ(pRoot->FindAttribute("OBJCOUNTHINT")->GetValueAsInt(), 2);
  EXPECT_DOUBLE_EQ(pRoot->FindAttribute("VERSION")->GetValueAsDouble(), 1.5);
  EXPECT_EQ(pRoot->GetText(), nullptr);
  ASSERT_EQ(pRoot->GetChildCount(), 2);

  OzmXMLElement_c *pObject = pRoot->FindChild("Object");
  ASSERT_NE(pObject, nullptr);
  EXPECT_EQ(Str(pObject->FindAttribute("TYPE")->GetValue()), "A&B");
  EXPECT_EQ(pObject->FindAttribute("ID")->GetValueAsInt(), -12);
  EXPECT_EQ(Str(pObject->GetText()), "two  words  ") << "leading blanks skipped, trailing ones kept";
  ASSERT_EQ(pObject->GetChildCount(), 3);
  OzmXMLElement_c *pProperty = pObject->GetChild(0);
  EXPECT_EQ(pProperty->GetAttributeCount(), 2);
  EXPECT_EQ(pProperty->GetChildCount(), 0);
  EXPECT_EQ(pProperty->GetText(), nullptr);
  EXPECT_EQ(pProperty->FindAttribute("VALUE")->GetValue(), nullptr) << "an empty value is null";
  EXPECT_EQ(pProperty->FindAttribute("VALUE")->GetValueAsInt(), 0);
  EXPECT_EQ(pProperty->FindAttribute("VAL"), nullptr) << "a prefix is not the name";
  EXPECT_TRUE(pObject->GetChild(1)->IsNamed("Empty"));
  EXPECT_FALSE(pObject->GetChild(1)->IsNamed("Emp"));
  EXPECT_EQ(Str(pObject->GetChild(2)->GetText()), "1 < 2 > 0 & done copy;");
  EXPECT_EQ(pObject->GetChild(3), nullptr);
  EXPECT_EQ(pRoot->FindChild("Missing"), nullptr);
  OzmXMLElement_c *pContext = pRoot->GetChild(1);
  EXPECT_EQ(Str(pContext->GetName()), "Context");
  EXPECT_EQ(pContext->GetText(), nullptr);
  // Asked again, the same pointers come back.
  EXPECT_EQ(pObject->GetText(), pObject->GetText());
  EXPECT_EQ(pObject->FindAttribute("TYPE")->GetValue(), pObject->FindAttribute("TYPE")->GetValue());
}

TEST(OzmXMLElement, AttributeReferencesAndEscaping)
{
  struct Case_s
  {
    const char *szRaw, *szValue;
  };
  const Case_s aCases[] = {
      {"&amp;", "&"},          {"&amp", "&"},         {"&gt", ">"},      {"a&lt;b", "a<b"},
      {"&apos;&quot;", "'\""}, {"&apos&quot", "'\""}, {"&", ""},         {"&x;y", "x;y"},
      {"&am", "am"},           {"&&amp;", "&"},       {"x&ampy", "x&y"}, {"plain", "plain"},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szRaw);
    Text_s t(std::string("<?xml ?><r a=\"") + c.szRaw + "\"/>");
    OzmXMLDocument cDocument;
    const char *szError = nullptr;
    ASSERT_TRUE(cDocument.Parse(t.Get(), &szError)) << Str(szError);
    EXPECT_EQ(Str(cDocument.GetRoot()->GetAttribute(0)->GetValue()), c.szValue);
  }
  // A reference is never completed from beyond the value it is in.
  OzmInlineString128 sDecoded;
  DecodeAttributeValue(sDecoded, "&am|p;", 3);
  EXPECT_STREQ(sDecoded.GetText(), "am");
  DecodeText(sDecoded, "&apos;&lt;");
  EXPECT_STREQ(sDecoded.GetText(), "apos;<") << "element text knows no apostrophe reference";

  OzmInlineString128 sScratch;
  const char *szOut = nullptr;
  int64_t nLength = 0;
  const char *szPlain = "nothing to do 'here'";
  EscapeText(sScratch, szPlain, &szOut, &nLength);
  EXPECT_EQ(szOut, szPlain) << "no copy when nothing is replaced";
  EXPECT_EQ(nLength, (int64_t)strlen(szPlain));
  EscapeAttributeValue(sScratch, szPlain, &szOut, &nLength);
  EXPECT_STREQ(szOut, "nothing to do &apos;here&apos;");
  EXPECT_EQ(nLength, 30);
  EscapeText(sScratch, "a<b>&\"", &szOut, &nLength);
  EXPECT_STREQ(szOut, "a&lt;b&gt;&amp;\"");
  std::string sLong(300, '&');
  EscapeAttributeValue(sScratch, sLong.c_str(), &szOut, &nLength);
  EXPECT_EQ(nLength, 1500);
  DecodeAttributeValue(sDecoded, szOut, nLength);
  EXPECT_EQ(std::string(sDecoded.GetText()), sLong) << "escaping and decoding round-trip";
}

TEST(OzmXMLElement, MalformedDocumentsFailWithTheirMessage)
{
  struct Case_s
  {
    const char *szName, *szText, *szError; // null: fails without a message
  };
  const Case_s aCases[] = {
      {"no declaration", "<r/>", "Expected start of XML header"},
      {"declaration without blank", "<?xml?><r/>", "Expected start of XML header"},
      {"empty text", "", "Expected start of XML header"},
      {"declaration not closed", "<?xml version=\"1\" ><r/>", "Expected end of XML header"},
      {"declaration cut", "<?xml version=\"1\"", "Unexpected end of content while parsing attribute name"},
      {"no root", "<?xml ?>  ", nullptr},
      {"close tag instead of a root", "<?xml ?></r>", nullptr},
      {"name cut", "<?xml ?><root", "Unexpected end of content while parsing element name"},
      {"attribute name cut", "<?xml ?><r attr", "Unexpected end of content while parsing attribute name"},
      {"attribute value cut", "<?xml ?><r a=\"value",
       "Unexpected end of content while parsing attribute value"},
      {"single quotes", "<?xml ?><r a='v'/>", "Malformed attribute"},
      {"no equals sign", "<?xml ?><r a \"v\"/>", "Malformed attribute"},
      {"cut before the equals sign", "<?xml ?><r a ", "Malformed attribute"},
      {"slash without >", "<?xml ?><r a=\"1\"/ >", "Malformed element"},
      {"text cut", "<?xml ?><r>text", "Unexpected end of content while parsing element text content"},
      {"content cut", "<?xml ?><r>   ", "Unexpected end of content while parsing element text content"},
      {"text after a child", "<?xml ?><r><c/>text</r>", "Expected start of element close tag"},
      {"child cut", "<?xml ?><r><c/>", "Expected start of element close tag"},
      {"longer close tag", "<?xml ?><r>x</rr>", "Malformed element close tag"},
      {"other close tag", "<?xml ?><ab>x</ac>",
       "Element close tag name does not match element open tag name"},
      {"close tag cut in its name", "<?xml ?><abc>x</ab",
       "Element close tag name does not match element open tag name"},
      {"close tag cut", "<?xml ?><r>x</r", "Malformed element close tag"},
      {"deep child cut", "<?xml ?><a><b><c><d>",
       "Unexpected end of content while parsing element text content"},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szName);
    Text_s t(c.szText);
    OzmXMLDocument cDocument;
    const char *szError = "unset";
    EXPECT_FALSE(cDocument.Parse(t.Get(), &szError));
    EXPECT_EQ(Str(szError), Str(c.szError));
    EXPECT_EQ(cDocument.GetRoot(), nullptr);
    EXPECT_EQ(cDocument.GetHeader(), nullptr);
  }
}

// Every prefix of a valid document is a truncated one: each parses or fails inside its own bytes.
TEST(OzmXMLElement, EveryTruncationAndDeepNestingIsHandled)
{
  const std::string sDocument =
      "<?xml version=\"1.0\"?>\n<Objects A=\"1\"><Object TYPE=\"t&amp;\" ID=\"3\">"
      "text &lt;<Property NAME=\"n\" VALUE=\"v\"/><Value>v&gt</Value></Object></Objects>";
  int nParsed = 0;
  for (size_t n = 0; n <= sDocument.size(); ++n) {
    Text_s t(sDocument.substr(0, n));
    OzmXMLDocument cDocument;
    const char *szError = nullptr;
    if (cDocument.Parse(t.Get(), &szError)) {
      ++nParsed;
      EXPECT_EQ(Str(cDocument.GetRoot()->GetChild(0)->GetText()), "text <");
    }
  }
  EXPECT_EQ(nParsed, 1) << "only the whole document";

  // Nesting far deeper than any stack would hold by recursion.
  const int nDepth = 100000;
  std::string sDeep = "<?xml ?>";
  for (int i = 0; i < nDepth; ++i)
    sDeep += "<e>";
  sDeep += "leaf";
  for (int i = 0; i < nDepth; ++i)
    sDeep += "</e>";
  {
    Text_s t(sDeep);
    OzmXMLDocument cDocument;
    const char *szError = nullptr;
    ASSERT_TRUE(cDocument.Parse(t.Get(), &szError)) << Str(szError);
    OzmXMLElement_c *pElement = cDocument.GetRoot();
    for (int i = 1; i < nDepth; ++i)
      pElement = pElement->GetChild(0);
    EXPECT_EQ(Str(pElement->GetText()), "leaf");
  }
  Text_s tCut(sDeep.substr(0, sDeep.size() - 8)); // two close tags short
  OzmXMLDocument cDocument;
  const char *szError = nullptr;
  EXPECT_FALSE(cDocument.Parse(tCut.Get(), &szError));
  EXPECT_EQ(Str(szError), "Expected start of element close tag");
}
