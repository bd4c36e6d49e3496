#include "4_ObjectModel/OzmXMLObjFile.h"

#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmMem.h"

#include <cmath>
#include <cstring>

namespace {

// The attribute's text; null when the attribute is missing or empty.
const char *AttributeText(const OzmXMLElement_c *pElement, const char *szName)
{
  OzmXMLAttribute_c *pAttribute = pElement ? pElement->FindAttribute(szName) : nullptr;
  return pAttribute ? pAttribute->GetValue() : nullptr;
}

const char *NonNull(const char *szText)
{
  return szText ? szText : "";
}

} // namespace

// -------------------------------------------------------------------------------------------------------
// Children by name

int32_t OzmXMLElement_CountChildren(const OzmXMLElement_c *pElement, const char *szName)
{
  if (!pElement) return 0;
  int32_t nCount = 0;
  for (int32_t i = 0; i < pElement->GetChildCount(); ++i)
    if (pElement->GetChild(i)->IsNamed(szName)) ++nCount;
  return nCount;
}

OzmXMLElement_c *OzmXMLElement_GetChild(const OzmXMLElement_c *pElement, const char *szName, int32_t nIndex)
{
  if (!pElement || nIndex < 0) return nullptr;
  for (int32_t i = 0; i < pElement->GetChildCount(); ++i) {
    OzmXMLElement_c *pChild = pElement->GetChild(i);
    if (pChild->IsNamed(szName) && nIndex-- == 0) return pChild;
  }
  return nullptr;
}

int32_t OzmXMLChildCursor_c::GetCount()
{
  if (m_nCount < 0) m_nCount = OzmXMLElement_CountChildren(m_pElement, m_szName);
  return m_nCount;
}

OzmXMLElement_c *OzmXMLChildCursor_c::Get(int32_t nIndex)
{
  if (!m_pElement || nIndex < 0) return nullptr;
  int32_t nFound = -1, nChild = -1;
  if (m_nLastIndex >= 0 && nIndex >= m_nLastIndex) {
    nFound = m_nLastIndex;
    nChild = m_nLastChild;
    if (nFound == nIndex) return m_pElement->GetChild(nChild);
  }
  for (++nChild; nChild < m_pElement->GetChildCount(); ++nChild) {
    OzmXMLElement_c *pChild = m_pElement->GetChild(nChild);
    if (!pChild->IsNamed(m_szName) || ++nFound != nIndex) continue;
    m_nLastIndex = nFound;
    m_nLastChild = nChild;
    return pChild;
  }
  return nullptr;
}

int64_t OzmXMLObjFile_ParseInt64(const char *szText)
{
  if (!szText) return 0;
  const bool isNegative = *szText == '-';
  if (isNegative) ++szText;
  // Accumulated as a magnitude; the negative range reaches one further than the positive one.
  const uint64_t uLimit = isNegative ? (uint64_t)INT64_MAX + 1 : (uint64_t)INT64_MAX;
  uint64_t uValue = 0;
  for (; *szText >= '0' && *szText <= '9'; ++szText) {
    const uint64_t uDigit = (uint64_t)(*szText - '0');
    uValue = uValue > (uLimit - uDigit) / 10 ? uLimit : uValue * 10 + uDigit;
  }
  return isNegative ? (int64_t)(0 - uValue) : (int64_t)uValue;
}

// -------------------------------------------------------------------------------------------------------
// Element views

OzmXMLObjectElement::OzmXMLObjectElement(OzmXMLElement_c *pElement, OzmXMLObjFile_c *pFile)
    : m_szType(AttributeText(pElement, "TYPE")),
      m_nID(OzmXMLObjFile_ParseInt64(AttributeText(pElement, "ID"))), m_pElement(pElement), m_pFile(pFile)
{}

OzmXMLPropertyElement::OzmXMLPropertyElement(OzmXMLElement_c *pElement)
    : m_pElement(pElement), m_szName(AttributeText(pElement, "NAME")),
      m_szType(AttributeText(pElement, "TYPE")), m_cValues(pElement, "Value"),
      m_cComposites(pElement, "Composite")
{
  OzmXMLAttribute_c *pValue = pElement ? pElement->FindAttribute("VALUE") : nullptr;
  m_isValue = pValue != nullptr;
  m_szValue = pValue ? NonNull(pValue->GetValue()) : "";
}

const char *OzmXMLPropertyElement::GetValueText(int32_t nIndex)
{
  OzmXMLElement_c *pValue = m_cValues.Get(nIndex);
  return pValue ? NonNull(pValue->GetText()) : "";
}

OzmXMLCompositeElement OzmXMLPropertyElement::GetComposite(int32_t nIndex)
{
  return OzmXMLCompositeElement(m_cComposites.Get(nIndex));
}

OzmXMLCompositeElement::OzmXMLCompositeElement(OzmXMLElement_c *pElement)
    : m_pElement(pElement), m_szType(AttributeText(pElement, "TYPE")), m_cProperties(pElement, "Property")
{}

OzmXMLPropertyElement OzmXMLCompositeElement::GetProperty(int32_t nIndex)
{
  return OzmXMLPropertyElement(m_cProperties.Get(nIndex));
}

OzmXMLManagerElement::OzmXMLManagerElement(OzmXMLElement_c *pElement, OzmXMLObjFile_c *pFile)
    : m_pElement(pElement), m_pFile(pFile), m_szName(AttributeText(pElement, "NAME")),
      m_szType(AttributeText(pElement, "TYPE")),
      m_pIDList(pElement ? pElement->FindChild("IDList") : nullptr), m_cObjects(pElement, "Object")
{
  OzmXMLAttribute_c *pInline = pElement ? pElement->FindAttribute("INLINE") : nullptr;
  m_nInline = pInline ? pInline->GetValueAsInt() : 0;
}

int64_t OzmXMLManagerElement::GetID(int32_t nIndex) const
{
  OzmXMLElement_c *pID = m_pIDList ? m_pIDList->GetChild(nIndex) : nullptr;
  OzmXMLAttribute_c *pAttribute = pID ? pID->GetAttribute(0) : nullptr;
  return pAttribute ? OzmXMLObjFile_ParseInt64(pAttribute->GetValue()) : 0;
}

OzmXMLObjectElement OzmXMLManagerElement::GetObject(int32_t nIndex)
{
  OzmXMLElement_c *pObject = m_cObjects.Get(nIndex);
  return pObject ? OzmXMLObjectElement(pObject, m_pFile) : OzmXMLObjectElement();
}

OzmXMLContextElement::OzmXMLContextElement(OzmXMLElement_c *pElement)
    : m_szKey(NonNull(AttributeText(pElement, "KEY"))),
      m_nKeyHash(OzmXMLObjFile_ParseInt64(AttributeText(pElement, "KEYHASH"))),
      m_szText(pElement ? NonNull(pElement->GetText()) : "")
{}

OzmXMLFileElement::OzmXMLFileElement(OzmXMLElement_c *pElement)
    : m_szText(pElement ? NonNull(pElement->GetText()) : ""),
      m_szRelativePath(NonNull(AttributeText(pElement, "RELATIVEPATH"))),
      m_szPath(NonNull(AttributeText(pElement, "PATH")))
{}

// -------------------------------------------------------------------------------------------------------
// The file

OzmXMLObjFile_c::~OzmXMLObjFile_c()
{
  Reset();
}

void OzmXMLObjFile_c::Reset()
{
  // The tree points into the text: it goes first.
  delete m_pDocument;
  m_pDocument = nullptr;
  OzmMem_FreeFn(m_pText);
  m_pText = nullptr;
  m_szError = nullptr;
  m_rVersion = 1.0;
  m_nObjectCountHint = 0;
  m_isReadOnly = false;
  m_isSearchDirectoriesCollected = false;
  m_lSearchDirectories.RemoveAll();
}

bool OzmXMLObjFile_c::Load(const char *szPath)
{
  Reset();
  m_cPath = szPath;
  OzmFile_c oFile(szPath, OzmFile_c::eModeRead);
  if (!szPath || !*szPath || !oFile.IsOpen()) {
    m_szError = "Failed to open file";
    return false;
  }
  const int64_t nSize = oFile.GetSize();
  if (nSize < 0) {
    m_szError = "Failed to read file";
    return false;
  }
  if (nSize > c_nMaxFileSize) {
    m_szError = "File too large";
    return false;
  }
  m_pText = (char *)OzmMem_MallocFn((uint64_t)nSize + 1);
  if (nSize > 0 && oFile.Read(m_pText, nSize) != nSize) {
    m_szError = "Failed to read file";
    return false;
  }
  m_pText[nSize] = 0;
  oFile.Close();
  char aPath[kOzmFile_PathRoom];
  m_isReadOnly = OzmFile_NormalizePath(aPath, szPath, sizeof aPath) && OzmFile_IsReadOnly(aPath);
  return Parse();
}

bool OzmXMLObjFile_c::LoadText(const char *szPath, const char *pText, int64_t nLength)
{
  Reset();
  m_cPath = szPath;
  if (!pText) nLength = 0;
  if (nLength < 0 || nLength > c_nMaxFileSize) {
    m_szError = "File too large";
    return false;
  }
  m_pText = (char *)OzmMem_MallocFn((uint64_t)nLength + 1);
  if (nLength > 0) memcpy(m_pText, pText, (size_t)nLength);
  m_pText[nLength] = 0;
  return Parse();
}

bool OzmXMLObjFile_c::Parse()
{
  const char *szError = nullptr;
  m_pDocument = new OzmXMLDocument;
  if (!m_pDocument->Parse(m_pText, &szError)) {
    m_szError = szError ? szError : "Missing root element";
    return false;
  }
  OzmXMLElement_c *pRoot = m_pDocument->GetRoot();
  if (OzmXMLAttribute_c *pVersion = pRoot->FindAttribute("VERSION"); pVersion && pVersion->GetValue()) {
    // "nan", "inf" or "1e999" would compare false with every version a reader checks for.
    const double rVersion = strtod(pVersion->GetValue(), nullptr);
    if (!std::isfinite(rVersion)) {
      delete m_pDocument;
      m_pDocument = nullptr;
      m_szError = "Invalid file version";
      return false;
    }
    m_rVersion = rVersion;
  }
  if (OzmXMLAttribute_c *pHint = pRoot->FindAttribute("OBJCOUNTHINT")) {
    const int64_t nHint = OzmXMLObjFile_ParseInt64(pHint->GetValue());
    m_nObjectCountHint = nHint > 0 && nHint <= INT32_MAX ? (int32_t)nHint : 0;
  }
  return true;
}

OzmXMLElement_c *OzmXMLObjFile_c::GetObjectList() const
{
  OzmXMLElement_c *pRoot = GetRoot();
  if (!pRoot) return nullptr;
  OzmXMLElement_c *pFirst = pRoot->GetChild(0);
  return pFirst && pFirst->IsNamed("Manager") ? pFirst : pRoot;
}

int32_t OzmXMLObjFile_c::GetObjectCount() const
{
  OzmXMLElement_c *pList = GetObjectList();
  return pList ? pList->GetChildCount() : 0;
}

OzmXMLObjectElement OzmXMLObjFile_c::GetObjectElement(int32_t nIndex)
{
  OzmXMLElement_c *pList = GetObjectList();
  OzmXMLElement_c *pEntry = pList ? pList->GetChild(nIndex) : nullptr;
  return pEntry ? OzmXMLObjectElement(pEntry, this) : OzmXMLObjectElement();
}

const OzmGrowingList_tc<OzmString_c, int32_t, 0> &OzmXMLObjFile_c::GetSearchDirectories()
{
  if (m_isSearchDirectoriesCollected) return m_lSearchDirectories;
  m_isSearchDirectoriesCollected = true;
  OzmXMLElement_c *pRoot = GetRoot();
  OzmXMLElement_c *pObject = pRoot ? pRoot->FindChild("Object") : nullptr;
  for (int32_t i = 0; pObject && i < pObject->GetChildCount(); ++i) {
    OzmXMLElement_c *pList = pObject->GetChild(i);
    const char *szName = AttributeText(pList, "NAME");
    if (!szName || strcmp(szName, "SearchDirectories") != 0) continue;
    for (int32_t j = 0; j < pList->GetChildCount(); ++j) {
      const char *szDirectory = pList->GetChild(j)->GetText();
      if (szDirectory && *szDirectory) m_lSearchDirectories.Append(OzmString_c(szDirectory));
    }
    break;
  }
  return m_lSearchDirectories;
}
