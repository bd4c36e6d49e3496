#pragma once
// The reader of object files (.osf): a file read whole and parsed by the XML element model, and typed
// views of its elements. Views are small values that point into the parsed tree; they stay valid as long
// as the file record lives. Children are found by element name and index among the children of that
// name; other children are ignored, and names compare exactly.
//
// Files are outside input: missing attributes read as documented defaults, and a file that cannot be
// read or parsed gives a clear message instead of a tree.

#include <cstdint>

#include "2_OzmVFS/OzmInlineString128.h"
#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmXMLElement.h"

class OzmXMLObjFile_c;

// Children of one name, by index among them. Counting is O(children); getting the next index after the
// previous one is O(1), so a loop over the indexes stays linear.
int32_t OzmXMLElement_CountChildren(const OzmXMLElement_c *pElement, const char *szName);
OzmXMLElement_c *OzmXMLElement_GetChild(const OzmXMLElement_c *pElement, const char *szName, int32_t nIndex);

// The stored decimal form of ids and hashes: an optional '-', then digits up to the first non-digit;
// nothing readable gives 0, and values beyond 64 bits saturate.
int64_t OzmXMLObjFile_ParseInt64(const char *szText);

// Remembers where the last lookup by name and index ended, for linear loops over the indexes.
class OzmXMLChildCursor_c
{
public:
  OzmXMLChildCursor_c() = default;
  OzmXMLChildCursor_c(OzmXMLElement_c *pElement, const char *szName) : m_pElement(pElement), m_szName(szName)
  {}

  int32_t GetCount();
  OzmXMLElement_c *Get(int32_t nIndex); // null outside the list

private:
  OzmXMLElement_c *m_pElement = nullptr;
  const char *m_szName = nullptr;
  int32_t m_nCount = -1;     // counted on first use
  int32_t m_nLastIndex = -1; // index among the named children of the last hit ...
  int32_t m_nLastChild = -1; // ... and its position among all children
};

class OzmXMLObjectElement
{
public:
  OzmXMLObjectElement() = default;
  OzmXMLObjectElement(OzmXMLElement_c *pElement, OzmXMLObjFile_c *pFile);

  const char *GetType() const { return m_szType; } // null when missing: an unknown type
  int64_t GetID() const { return m_nID; }          // 0 when missing
  OzmXMLElement_c *GetElement() const { return m_pElement; }
  OzmXMLObjFile_c *GetFile() const { return m_pFile; }

private:
  const char *m_szType = nullptr;
  int64_t m_nID = 0;
  OzmXMLElement_c *m_pElement = nullptr;
  OzmXMLObjFile_c *m_pFile = nullptr;
};

class OzmXMLCompositeElement;

class OzmXMLPropertyElement
{
public:
  OzmXMLPropertyElement() = default;
  explicit OzmXMLPropertyElement(OzmXMLElement_c *pElement);

  const char *GetName() const { return m_szName; } // null when missing: matches no member
  const char *GetType() const { return m_szType; }
  bool HasValue() const { return m_isValue; }
  const char *GetValue() const { return m_szValue; } // "" when missing or empty

  int32_t GetValueCount() { return m_cValues.GetCount(); }
  const char *GetValueText(int32_t nIndex); // of a Value child; "" without text or outside the list
  int32_t GetCompositeCount() { return m_cComposites.GetCount(); }
  OzmXMLCompositeElement GetComposite(int32_t nIndex);

  OzmXMLElement_c *GetElement() const { return m_pElement; }

private:
  OzmXMLElement_c *m_pElement = nullptr;
  const char *m_szName = nullptr;
  const char *m_szType = nullptr;
  const char *m_szValue = "";
  bool m_isValue = false;
  OzmXMLChildCursor_c m_cValues;
  OzmXMLChildCursor_c m_cComposites;
};

class OzmXMLCompositeElement
{
public:
  OzmXMLCompositeElement() = default;
  explicit OzmXMLCompositeElement(OzmXMLElement_c *pElement);

  const char *GetType() const { return m_szType; }
  int32_t GetPropertyCount() { return m_cProperties.GetCount(); }
  OzmXMLPropertyElement GetProperty(int32_t nIndex);
  OzmXMLElement_c *GetElement() const { return m_pElement; }

private:
  OzmXMLElement_c *m_pElement = nullptr;
  const char *m_szType = nullptr;
  OzmXMLChildCursor_c m_cProperties;
};

class OzmXMLManagerElement
{
public:
  OzmXMLManagerElement() = default;
  OzmXMLManagerElement(OzmXMLElement_c *pElement, OzmXMLObjFile_c *pFile);

  const char *GetName() const { return m_szName; }
  const char *GetType() const { return m_szType; }
  int32_t GetInline() const { return m_nInline; } // non-zero: the children are nested; missing reads 0
  bool IsInline() const { return m_nInline != 0; }

  // The ids of the IDList: of each of its children the first attribute's value.
  int32_t GetIDCount() const { return m_pIDList ? m_pIDList->GetChildCount() : 0; }
  int64_t GetID(int32_t nIndex) const;

  int32_t GetObjectCount() { return m_cObjects.GetCount(); }
  OzmXMLObjectElement GetObject(int32_t nIndex); // an empty view outside the list

  OzmXMLElement_c *GetElement() const { return m_pElement; }

private:
  OzmXMLElement_c *m_pElement = nullptr;
  OzmXMLObjFile_c *m_pFile = nullptr;
  const char *m_szName = nullptr;
  const char *m_szType = nullptr;
  int32_t m_nInline = 0;
  OzmXMLElement_c *m_pIDList = nullptr;
  OzmXMLChildCursor_c m_cObjects;
};

class OzmXMLContextElement
{
public:
  OzmXMLContextElement() = default;
  explicit OzmXMLContextElement(OzmXMLElement_c *pElement);

  const char *GetKey() const { return m_szKey; } // "" when missing
  int64_t GetKeyHash() const { return m_nKeyHash; }
  const char *GetText() const { return m_szText; } // "" without text

private:
  const char *m_szKey = "";
  int64_t m_nKeyHash = 0;
  const char *m_szText = "";
};

class OzmXMLFileElement
{
public:
  OzmXMLFileElement() = default;
  explicit OzmXMLFileElement(OzmXMLElement_c *pElement);

  const char *GetText() const { return m_szText; } // the name the owner refers to the file by
  const char *GetRelativePath() const { return m_szRelativePath; }
  const char *GetPath() const { return m_szPath; }

private:
  const char *m_szText = "";
  const char *m_szRelativePath = "";
  const char *m_szPath = "";
};

// One parsed object file. Belongs to one thread.
class OzmXMLObjFile_c
{
public:
  OzmXMLObjFile_c() = default;
  ~OzmXMLObjFile_c();
  OzmXMLObjFile_c(const OzmXMLObjFile_c &) = delete;
  OzmXMLObjFile_c &operator=(const OzmXMLObjFile_c &) = delete;

  // Reads the whole file and parses it. False with a message (GetError) when the file cannot be read,
  // is too large, does not parse (OzmXMLDocument::Parse bounds the tree by the text's size) or has a
  // VERSION that is not a finite number; the record then holds no tree.
  bool Load(const char *szPath);
  // Parses a copy of the text as the contents of szPath (not read from disk: never read-only).
  bool LoadText(const char *szPath, const char *pText, int64_t nLength);

  const char *GetError() const { return m_szError; } // null after a successful load
  const char *GetPath() const { return m_cPath.GetText(); }
  const char *GetText() const { return m_pText; } // the buffer the tree points into
  OzmXMLElement_c *GetRoot() const { return m_pDocument ? m_pDocument->GetRoot() : nullptr; }
  double GetVersion() const { return m_rVersion; }                  // 1 when missing or empty
  int32_t GetObjectCountHint() const { return m_nObjectCountHint; } // 0 when missing, empty or negative
  bool IsReadOnly() const { return m_isReadOnly; }                  // the file on disk

  // The top-level entries: the children of the root, or of the root's first child when that is a
  // Manager. Each entry is read as an Object element.
  int32_t GetObjectCount() const;
  OzmXMLObjectElement GetObjectElement(int32_t nIndex); // an empty view outside the list

  // The non-empty texts of the children of the first element named (NAME) "SearchDirectories" in the
  // root's first Object; collected on first use.
  const OzmGrowingList_tc<OzmString_c, int32_t, 0> &GetSearchDirectories();

  // Files beyond this size are refused rather than read whole.
  static constexpr int64_t c_nMaxFileSize = (int64_t)1 << 31;

private:
  void Reset();
  bool Parse();
  OzmXMLElement_c *GetObjectList() const;

  OzmInlineString128 m_cPath;
  char *m_pText = nullptr;               // owned
  OzmXMLDocument *m_pDocument = nullptr; // owned; points into m_pText
  const char *m_szError = nullptr;
  double m_rVersion = 1.0;
  int32_t m_nObjectCountHint = 0;
  bool m_isReadOnly = false;
  bool m_isSearchDirectoriesCollected = false;
  OzmGrowingList_tc<OzmString_c, int32_t, 0> m_lSearchDirectories{"OzmXMLObjFile_c"};
};
