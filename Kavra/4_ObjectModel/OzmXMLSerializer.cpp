#include "4_ObjectModel/OzmXMLSerializer.h"

#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmMem.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmXMLElement.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char c_szDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";
constexpr char c_szRootEnd[] = "</Objects>\n";

// Room before the body for the declaration and the root start tag, so that the frame goes in front of
// the body without moving it.
constexpr int64_t c_nHeadRoom = 128;

constexpr char c_szFileNameDigits[] = "!#$'()+-0123456789=@[]^_abcdefghijklmnopqrstuvwxyz{}~";
static_assert(sizeof(c_szFileNameDigits) == 54);

} // namespace

OzmXMLSerializer_c::OzmXMLSerializer_c(const char *szPath) : m_cPath(szPath)
{
  Reserve(c_nHeadRoom + 4096);
  m_nUsed = m_nStart = c_nHeadRoom;
}

OzmXMLSerializer_c::~OzmXMLSerializer_c()
{
  OzmMem_FreeFn(m_pBuffer);
}

// -------------------------------------------------------------------------------------------------------
// Document text

void OzmXMLSerializer_c::Reserve(int64_t nExtra)
{
  if (m_nUsed + nExtra <= m_nCapacity) return;
  m_nCapacity = OzmMem_GrowCapacity(m_nCapacity, m_nUsed, nExtra);
  m_pBuffer = (char *)OzmMem_ReAllocFn(m_pBuffer, (uint64_t)m_nCapacity);
}

void OzmXMLSerializer_c::Append(const char *pText, int64_t nLength)
{
  if (nLength <= 0) return;
  Reserve(nLength);
  memcpy(m_pBuffer + m_nUsed, pText, (size_t)nLength);
  m_nUsed += nLength;
}

void OzmXMLSerializer_c::Append(const char *szText)
{
  if (szText) Append(szText, (int64_t)strlen(szText));
}

void OzmXMLSerializer_c::AppendIndent()
{
  Reserve(m_nIndent);
  memset(m_pBuffer + m_nUsed, '\t', (size_t)m_nIndent);
  m_nUsed += m_nIndent;
}

void OzmXMLSerializer_c::AppendDecimal(int64_t nValue)
{
  char aDigits[24];
  Append(aDigits, snprintf(aDigits, sizeof aDigits, "%lld", (long long)nValue));
}

void OzmXMLSerializer_c::AppendAttribute(const char *szName, const char *szValue, bool isEscaped)
{
  Append(" ", 1);
  Append(szName);
  Append("=\"", 2);
  if (isEscaped) {
    const char *pOut = nullptr;
    int64_t nLength = 0;
    EscapeAttributeValue(m_cScratch, szValue ? szValue : "", &pOut, &nLength);
    Append(pOut, nLength);
  } else {
    Append(szValue);
  }
  Append("\"", 1);
}

// Start tag, text and end tag on one line.
void OzmXMLSerializer_c::AppendTextElement(const char *szOpenTag, const char *szText, const char *szCloseTag)
{
  Append(szOpenTag);
  const char *pOut = nullptr;
  int64_t nLength = 0;
  EscapeText(m_cScratch, szText, &pOut, &nLength);
  Append(pOut, nLength);
  Append(szCloseTag);
}

// Closes the start tag that the caller began; the element counts as content of its parent.
void OzmXMLSerializer_c::BeginElement(const char *szOpenTagEnd)
{
  Append(szOpenTagEnd);
  m_nLastStart = m_nLevel++;
  ++m_nIndent;
}

// Nothing written since the start tag: its ">\n" becomes " />\n".
void OzmXMLSerializer_c::EndElement(const char *szCloseTag)
{
  const bool isEmpty = m_nLevel == m_nLastStart + 1;
  --m_nLevel;
  --m_nIndent;
  if (isEmpty) {
    m_nUsed -= 2;
    Append(" />\n", 4);
    return;
  }
  AppendIndent();
  Append(szCloseTag);
}

// -------------------------------------------------------------------------------------------------------
// Elements

bool OzmXMLSerializer_c::BeginObject(const char *szType, int64_t nID)
{
  AppendIndent();
  Append("<Object TYPE=\"", 14);
  Append(szType);
  Append("\" ID=\"", 6);
  AppendDecimal(nID);
  BeginElement("\">\n");
  return true;
}

bool OzmXMLSerializer_c::EndObject()
{
  EndElement("</Object>\n");
  return true;
}

bool OzmXMLSerializer_c::BeginProperty(const char *szType, const char *szName, bool isAttribute)
{
  AppendIndent();
  Append("<Property TYPE=\"", 16);
  if (szType) Append(szType, OzmXMLSerializer_GetPlainTypeNameLength(szType));
  Append("\" NAME=\"", 8);
  Append(szName);
  if (isAttribute) {
    Append("\"", 1);
    MarkContent();
    return true;
  }
  BeginElement("\">\n");
  return true;
}

bool OzmXMLSerializer_c::WritePropertyValue(const char *szText, bool isAttribute)
{
  if (isAttribute) {
    AppendAttribute("VALUE", szText, true);
    return true;
  }
  if (!szText || !*szText) return true;
  AppendIndent();
  AppendTextElement("<Value>", szText, "</Value>\n");
  MarkContent();
  return true;
}

bool OzmXMLSerializer_c::EndProperty(bool isAttribute)
{
  if (isAttribute)
    Append(" />\n", 4);
  else
    EndElement("</Property>\n");
  return true;
}

bool OzmXMLSerializer_c::WriteContext(const char *szKey, int64_t nKeyHash, const char *szValue)
{
  AppendIndent();
  Append("<Context", 8);
  AppendAttribute("KEY", szKey, true);
  Append(" KEYHASH=\"", 10);
  AppendDecimal(nKeyHash);
  if (!szValue || !*szValue)
    Append("\" />\n", 5);
  else
    AppendTextElement("\">", szValue, "</Context>\n");
  MarkContent();
  return true;
}

bool OzmXMLSerializer_c::WriteFile(const char *szName, const char *szRelativePath, const char *szPath)
{
  AppendIndent();
  Append("<File", 5);
  AppendAttribute("RELATIVEPATH", szRelativePath, true);
  AppendAttribute("PATH", szPath, true);
  AppendTextElement(">", szName, "</File>\n");
  MarkContent();
  return true;
}

bool OzmXMLSerializer_c::BeginComposite(const char *szType)
{
  AppendIndent();
  Append("<Composite TYPE=\"", 17);
  Append(szType);
  BeginElement("\">\n");
  return true;
}

bool OzmXMLSerializer_c::EndComposite()
{
  EndElement("</Composite>\n");
  return true;
}

bool OzmXMLSerializer_c::BeginManager(const char *szType, const char *szName,
                                      const OzmGrowingList_tc<int64_t, int32_t, 0> *pIDList, bool isInline)
{
  AppendIndent();
  Append("<Manager TYPE=\"", 15);
  Append(szType);
  Append("\" NAME=\"", 8);
  Append(szName);
  BeginElement(isInline ? "\" INLINE=\"1\">\n" : "\" INLINE=\"0\">\n");
  if (!pIDList) return true;
  AppendIndent();
  Append("<IDList>\n", 9);
  for (int32_t i = 0; i < pIDList->GetCount(); ++i) {
    AppendIndent();
    Append("\t<ID ID=\"", 9);
    AppendDecimal((*pIDList)[i]);
    Append("\" />\n", 5);
  }
  AppendIndent();
  Append("</IDList>\n", 10);
  MarkContent();
  return true;
}

bool OzmXMLSerializer_c::EndManager()
{
  EndElement("</Manager>\n");
  return true;
}

bool OzmXMLSerializer_c::WriteDocumentFrame(int32_t nObjectCount)
{
  if (!m_isFramed) {
    Append(c_szRootEnd, (int64_t)sizeof c_szRootEnd - 1);
    m_isFramed = true;
  }
  char aHead[c_nHeadRoom];
  const int nHead = snprintf(aHead, sizeof aHead, "%s<Objects VERSION=\"11\" OBJCOUNTHINT=\"%d\">\n",
                             c_szDeclaration, (int)nObjectCount);
  m_nStart = c_nHeadRoom - nHead;
  memcpy(m_pBuffer + m_nStart, aHead, (size_t)nHead);

  OzmFile_c oFile(m_cPath.GetText(), OzmFile_c::eModeWrite);
  if (!oFile.IsOpen()) return false;
  const int64_t nLength = GetLength();
  return oFile.Write(GetText(), nLength) == nLength && oFile.Flush();
}

// -------------------------------------------------------------------------------------------------------
// Names

int32_t OzmXMLSerializer_GetPlainTypeNameLength(const char *szTypeName)
{
  if (!szTypeName) return 0;
  const char *pSlider = strstr(szTypeName, "Slider");
  size_t nLength = pSlider ? (size_t)(pSlider - szTypeName) : strlen(szTypeName);
  const char *pWheel = strstr(szTypeName, "Wheel");
  if (pWheel && (size_t)(pWheel - szTypeName) < nLength) nLength = (size_t)(pWheel - szTypeName);
  return (int32_t)nLength;
}

void OzmObj_MakeFileNameFromID(int64_t nID, char (&szName)[12])
{
  uint64_t uID = (uint64_t)nID;
  for (int i = 0; i < 11; ++i) {
    szName[i] = c_szFileNameDigits[uID % 53];
    uID /= 53;
  }
  szName[11] = 0;
}

void OzmObj_MakeFileNameFromID(const OzmObj_c *pObj, char (&szName)[12])
{
  OzmObj_MakeFileNameFromID(OzmObj_GetOzmObjID(pObj), szName);
}
