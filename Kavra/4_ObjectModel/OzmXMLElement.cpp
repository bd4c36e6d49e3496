#include "4_ObjectModel/OzmXMLElement.h"

#include "2_Misc/OzmMem.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Bytes from 128 up are never white space.
inline bool IsSpace(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline void SkipSpace(char *&p)
{
  while (IsSpace(*p))
    ++p;
}

struct Reference_s
{
  const char *szName; // after the '&'
  int32_t nLength;
  char cCharacter;
};

// First match wins, so the forms with ';' come before the bare ones.
constexpr Reference_s kTextReferences[] = {
    {"amp;", 4, '&'}, {"lt;", 3, '<'}, {"gt;", 3, '>'}, {"amp", 3, '&'}, {"lt", 2, '<'}, {"gt", 2, '>'},
};
constexpr Reference_s kAttributeReferences[] = {
    {"amp;", 4, '&'}, {"lt;", 3, '<'}, {"gt;", 3, '>'}, {"apos;", 5, '\''}, {"quot;", 5, '"'},
    {"amp", 3, '&'},  {"lt", 2, '<'},  {"gt", 2, '>'},  {"apos", 4, '\''},  {"quot", 4, '"'},
};

// A scratch block: on the stack for short texts.
class Scratch_c
{
public:
  explicit Scratch_c(int64_t nSize)
      : m_pData(nSize <= (int64_t)sizeof m_sInline ? m_sInline : (char *)OzmMem_MallocFn((uint64_t)nSize))
  {}
  ~Scratch_c()
  {
    if (m_pData != m_sInline) OzmMem_FreeFn(m_pData);
  }
  char *Data() { return m_pData; }

private:
  char m_sInline[256];
  char *m_pData;
};

template <size_t N>
void Decode(OzmInlineString128 &rTarget, const char *pText, int64_t nLength,
            const Reference_s (&aReferences)[N])
{
  if (!pText || nLength <= 0) {
    rTarget = "";
    return;
  }
  Scratch_c cOut(nLength);
  char *pOut = cOut.Data();
  int64_t nOut = 0;
  for (int64_t i = 0; i < nLength;) {
    if (pText[i] != '&') {
      pOut[nOut++] = pText[i++];
      continue;
    }
    ++i; // the '&' itself is never copied
    for (const Reference_s &r : aReferences) {
      if (nLength - i >= r.nLength && memcmp(pText + i, r.szName, r.nLength) == 0) {
        pOut[nOut++] = r.cCharacter;
        i += r.nLength;
        break;
      }
    }
  }
  if (nOut == 0)
    rTarget = "";
  else
    rTarget.Assign(pOut, (uint64_t)nOut);
}

void Escape(OzmInlineString128 &rScratch, const char *szText, const char **ppOut, int64_t *pnLength,
            bool isAttribute)
{
  if (!szText) szText = "";
  int64_t nLength = (int64_t)strlen(szText), nOut = 0;
  for (int64_t i = 0; i < nLength; ++i) {
    switch (szText[i]) {
    case '&':
      nOut += 5;
      break;
    case '<':
    case '>':
      nOut += 4;
      break;
    case '\'':
    case '"':
      nOut += isAttribute ? 6 : 1;
      break;
    default:
      nOut += 1;
      break;
    }
  }
  if (nOut == nLength) {
    *ppOut = szText;
    *pnLength = nLength;
    return;
  }
  Scratch_c cOut(nOut);
  char *p = cOut.Data();
  for (int64_t i = 0; i < nLength; ++i) {
    const char *szReplacement = nullptr;
    switch (szText[i]) {
    case '&':
      szReplacement = "&amp;";
      break;
    case '<':
      szReplacement = "&lt;";
      break;
    case '>':
      szReplacement = "&gt;";
      break;
    case '\'':
      szReplacement = isAttribute ? "&apos;" : nullptr;
      break;
    case '"':
      szReplacement = isAttribute ? "&quot;" : nullptr;
      break;
    default:
      break;
    }
    if (!szReplacement) {
      *p++ = szText[i];
      continue;
    }
    size_t n = strlen(szReplacement);
    memcpy(p, szReplacement, n);
    p += n;
  }
  rScratch.Assign(cOut.Data(), (uint64_t)nOut);
  *ppOut = rScratch.GetText();
  *pnLength = nOut;
}

// Terminates a name, value or text in place, or decodes it once when it holds a reference.
template <typename DECODE>
const char *Materialise(char *p, int32_t nLength, bool &risTerminated, OzmInlineString128 *&rpDecoded,
                        DECODE pfnDecode)
{
  if (nLength <= 0) return nullptr;
  if (rpDecoded) return rpDecoded->GetText();
  if (risTerminated) return p;
  if (memchr(p, '&', (size_t)nLength)) {
    rpDecoded = new OzmInlineString128();
    pfnDecode(*rpDecoded, p, nLength);
    return rpDecoded->GetText();
  }
  p[nLength] = 0; // over the delimiter that followed it; the parse is done
  risTerminated = true;
  return p;
}

// Lengths are kept in 32 bits.
inline bool FitsLength(const char *pBegin, const char *pEnd)
{
  return pEnd - pBegin <= INT32_MAX;
}

} // namespace

// -------------------------------------------------------------------------------------------------------
// Entities

const char *OzmXMLNamedEntity_c::GetName()
{
  if (m_nNameLength <= 0) return nullptr;
  if (!m_isNameTerminated) {
    m_pName[m_nNameLength] = 0;
    m_isNameTerminated = true;
  }
  return m_pName;
}

bool OzmXMLNamedEntity_c::IsNamed(const char *szName) const
{
  if (!szName) return m_nNameLength == 0;
  size_t nLength = strlen(szName);
  return nLength == (size_t)m_nNameLength && (nLength == 0 || memcmp(m_pName, szName, nLength) == 0);
}

OzmXMLAttribute_c::~OzmXMLAttribute_c()
{
  delete m_pDecodedValue;
}

const char *OzmXMLAttribute_c::GetValue()
{
  return Materialise(m_pValue, m_nValueLength, m_isValueTerminated, m_pDecodedValue,
                     [](OzmInlineString128 &r, const char *p, int64_t n) { DecodeAttributeValue(r, p, n); });
}

int OzmXMLAttribute_c::GetValueAsInt()
{
  const char *szValue = GetValue();
  return szValue ? (int)strtol(szValue, nullptr, 10) : 0;
}

double OzmXMLAttribute_c::GetValueAsDouble()
{
  const char *szValue = GetValue();
  const double r = szValue ? strtod(szValue, nullptr) : 0.0;
  return std::isfinite(r) ? r : 0.0;
}

OzmXMLAttributeOwnerEntity_c::~OzmXMLAttributeOwnerEntity_c()
{
  for (int32_t i = 0; i < m_lpAttributes.GetCount(); ++i)
    delete m_lpAttributes[i];
}

OzmXMLAttribute_c *OzmXMLAttributeOwnerEntity_c::GetAttribute(int32_t nIndex) const
{
  return nIndex >= 0 && nIndex < m_lpAttributes.GetCount() ? m_lpAttributes[nIndex] : nullptr;
}

OzmXMLAttribute_c *OzmXMLAttributeOwnerEntity_c::FindAttribute(const char *szName) const
{
  for (int32_t i = 0; i < m_lpAttributes.GetCount(); ++i)
    if (m_lpAttributes[i]->IsNamed(szName)) return m_lpAttributes[i];
  return nullptr;
}

OzmXMLElement_c::~OzmXMLElement_c()
{
  delete m_pDecodedText;
  // Deep trees are taken apart with a work list, never by recursion.
  OzmGrowingList_tc<OzmXMLElement_c *, int32_t, 0> lpWork("OzmXMLElement_c");
  for (int32_t i = 0; i < m_lpChildren.GetCount(); ++i)
    lpWork.Append(m_lpChildren[i]);
  m_lpChildren.Clear();
  while (lpWork.GetCount() > 0) {
    OzmXMLElement_c *pElement = lpWork[lpWork.GetCount() - 1];
    lpWork.RemoveRange(lpWork.GetCount() - 1, 1);
    for (int32_t i = 0; i < pElement->m_lpChildren.GetCount(); ++i)
      lpWork.Append(pElement->m_lpChildren[i]);
    pElement->m_lpChildren.Clear();
    delete pElement;
  }
}

OzmXMLElement_c *OzmXMLElement_c::GetChild(int32_t nIndex) const
{
  return nIndex >= 0 && nIndex < m_lpChildren.GetCount() ? m_lpChildren[nIndex] : nullptr;
}

OzmXMLElement_c *OzmXMLElement_c::FindChild(const char *szName) const
{
  for (int32_t i = 0; i < m_lpChildren.GetCount(); ++i)
    if (m_lpChildren[i]->IsNamed(szName)) return m_lpChildren[i];
  return nullptr;
}

const char *OzmXMLElement_c::GetText()
{
  return Materialise(m_pText, m_nTextLength, m_isTextTerminated, m_pDecodedText,
                     [](OzmInlineString128 &r, const char *p, int64_t n) { DecodeText(r, p, n); });
}

// -------------------------------------------------------------------------------------------------------
// Document

OzmXMLDocument::~OzmXMLDocument()
{
  Clear();
}

void OzmXMLDocument::Clear()
{
  delete m_pHeader;
  delete m_pRoot;
  m_pHeader = nullptr;
  m_pRoot = nullptr;
}

namespace {

// What one element or attribute takes of the tree's budget: the object and its slot in the list.
constexpr int64_t kElementCost = (int64_t)(sizeof(OzmXMLElement_c) + 2 * sizeof(void *));
constexpr int64_t kAttributeCost = (int64_t)(sizeof(OzmXMLAttribute_c) + 2 * sizeof(void *));
const char *const kTooManyNodes = "Too many elements and attributes for the size of the document";

} // namespace

bool OzmXMLDocument::ReadAttributes(char *&p, OzmXMLAttributeOwnerEntity_c *pOwner, bool isDeclaration,
                                    int64_t &rnBudget, const char **pszError)
{
  for (;;) {
    SkipSpace(p);
    if ((isDeclaration && *p == '?') || *p == '>' || *p == '/') return true;
    char *pName = p;
    while (*p && *p != '=' && !IsSpace(*p))
      ++p;
    if (!*p || !FitsLength(pName, p)) {
      *pszError = "Unexpected end of content while parsing attribute name";
      return false;
    }
    char *pNameEnd = p;
    if (IsSpace(*p)) ++p;
    SkipSpace(p);
    if (*p != '=') {
      *pszError = "Malformed attribute";
      return false;
    }
    ++p;
    SkipSpace(p);
    if (*p != '"') {
      *pszError = "Malformed attribute";
      return false;
    }
    char *pValue = ++p;
    while (*p && *p != '"')
      ++p;
    if (!*p || !FitsLength(pValue, p)) {
      *pszError = "Unexpected end of content while parsing attribute value";
      return false;
    }
    if ((rnBudget -= kAttributeCost) < 0) {
      *pszError = kTooManyNodes;
      return false;
    }
    auto *pAttribute = new OzmXMLAttribute_c;
    pAttribute->m_pName = pName;
    pAttribute->m_nNameLength = (int32_t)(pNameEnd - pName);
    pAttribute->m_pValue = pValue;
    pAttribute->m_nValueLength = (int32_t)(p - pValue);
    pOwner->m_lpAttributes.Append(pAttribute);
    ++p; // the closing quote
  }
}

// One element with everything below it, with an explicit stack of open elements. Null with a message on
// an error, null without one when no element starts here.
OzmXMLElement_c *OzmXMLDocument::ParseTree(char *&p, int64_t &rnBudget, const char **pszError)
{
  OzmXMLElement_c *pRoot = nullptr;
  OzmGrowingList_tc<OzmXMLElement_c *, int32_t, 0> lpOpen("OzmXMLDocument::ParseTree");
  auto Fail = [&](const char *szMessage) -> OzmXMLElement_c * {
    *pszError = szMessage;
    delete pRoot; // every element made so far hangs below it
    return nullptr;
  };
  bool isOpening = true;
  for (;;) {
    if (isOpening) {
      SkipSpace(p);
      if (*p != '<' || p[1] == '/') {
        if (lpOpen.GetCount() == 0) return nullptr; // no root element
        isOpening = false;                          // the open element's children have ended
        continue;
      }
      char *pName = ++p;
      while (*p && !IsSpace(*p) && *p != '>' && !(p[0] == '/' && p[1] == '>'))
        ++p;
      if (!*p || !FitsLength(pName, p)) return Fail("Unexpected end of content while parsing element name");
      if ((rnBudget -= kElementCost) < 0) return Fail(kTooManyNodes);
      auto *pElement = new OzmXMLElement_c;
      pElement->m_pName = pName;
      pElement->m_nNameLength = (int32_t)(p - pName);
      if (lpOpen.GetCount() == 0)
        pRoot = pElement;
      else
        lpOpen[lpOpen.GetCount() - 1]->m_lpChildren.Append(pElement);
      if (IsSpace(*p)) ++p;
      if (!ReadAttributes(p, pElement, false, rnBudget, pszError)) return Fail(*pszError);
      SkipSpace(p);
      if (p[0] == '/' && p[1] == '>') {
        p += 2;
        if (lpOpen.GetCount() == 0) return pRoot;
        continue; // the next sibling
      }
      if (*p != '>') return Fail("Malformed element");
      ++p;
      SkipSpace(p);
      if (*p != '<') {
        char *pText = p;
        while (*p && *p != '<')
          ++p;
        if (!*p || !FitsLength(pText, p))
          return Fail("Unexpected end of content while parsing element text content");
        pElement->m_pText = pText;
        pElement->m_nTextLength = (int32_t)(p - pText);
      }
      lpOpen.Append(pElement);
      isOpening = p[1] != '/'; // children follow, or the close tag
      continue;
    }
    OzmXMLElement_c *pElement = lpOpen[lpOpen.GetCount() - 1];
    SkipSpace(p);
    if (p[0] != '<' || p[1] != '/') return Fail("Expected start of element close tag");
    p += 2;
    for (int32_t i = 0; i < pElement->m_nNameLength; ++i, ++p)
      if (*p != pElement->m_pName[i]) // also stops at the terminator: names hold no zero byte
        return Fail("Element close tag name does not match element open tag name");
    SkipSpace(p);
    if (*p != '>') return Fail("Malformed element close tag");
    ++p;
    lpOpen.RemoveRange(lpOpen.GetCount() - 1, 1);
    if (lpOpen.GetCount() == 0) return pRoot;
    isOpening = true; // a sibling may follow
  }
}

bool OzmXMLDocument::Parse(char *szText, const char **pszError)
{
  Clear();
  const char *szUnused = nullptr;
  if (!pszError) pszError = &szUnused;
  *pszError = nullptr;
  char *p = szText ? szText : (char *)"";
  int64_t nBudget = (int64_t)strlen(p) * c_nMaxTreeBytesPerTextByte + c_nTreeAllowance;
  SkipSpace(p);
  if (strncmp(p, "<?xml ", 6) != 0) {
    *pszError = "Expected start of XML header";
    return false;
  }
  p += 6;
  auto *pHeader = new OzmXMLHeader_c;
  if (!ReadAttributes(p, pHeader, true, nBudget, pszError)) {
    delete pHeader;
    return false;
  }
  if (p[0] != '?' || p[1] != '>') {
    delete pHeader;
    *pszError = "Expected end of XML header";
    return false;
  }
  p += 2;
  OzmXMLElement_c *pRoot = ParseTree(p, nBudget, pszError);
  if (!pRoot) {
    delete pHeader;
    return false;
  }
  m_pHeader = pHeader;
  m_pRoot = pRoot;
  return true;
}

// -------------------------------------------------------------------------------------------------------
// Escaping and decoding

void EscapeText(OzmInlineString128 &rScratch, const char *szText, const char **ppOut, int64_t *pnLength)
{
  Escape(rScratch, szText, ppOut, pnLength, false);
}

void EscapeAttributeValue(OzmInlineString128 &rScratch, const char *szText, const char **ppOut,
                          int64_t *pnLength)
{
  Escape(rScratch, szText, ppOut, pnLength, true);
}

void DecodeText(OzmInlineString128 &rTarget, const char *pText, int64_t nLength)
{
  Decode(rTarget, pText, nLength, kTextReferences);
}

void DecodeText(OzmInlineString128 &rTarget, const char *szText)
{
  Decode(rTarget, szText, szText ? (int64_t)strlen(szText) : 0, kTextReferences);
}

void DecodeAttributeValue(OzmInlineString128 &rTarget, const char *pText, int64_t nLength)
{
  Decode(rTarget, pText, nLength, kAttributeReferences);
}

void DecodeAttributeValue(OzmInlineString128 &rTarget, const char *szText)
{
  Decode(rTarget, szText, szText ? (int64_t)strlen(szText) : 0, kAttributeReferences);
}
