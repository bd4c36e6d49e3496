#pragma once
// The engine's small XML reader and the escaping of its XML writer. A whole document in one writable,
// zero-terminated buffer is parsed in place into elements with attributes and text; names, values and
// texts point into the buffer and are terminated or decoded only when first asked for. The subset read
// is that of the engine's object files: a mandatory declaration, elements, double-quoted attributes and
// text before the first child element.
//
// The buffer is outside input: the parser never reads past its terminator, and neither nesting depth
// nor document size reaches the stack (parsing and deleting the tree are iterative).

#include <cstdint>

#include "2_Misc/OzmMem.h"
#include "2_OzmVFS/OzmInlineString128.h"
#include "3_Collections/OzmGrowingList.h"

// The attribute and child pointers of an entity: a bare array (16 bytes), since a tree holds one per
// element of the file and small elements must not cost many times their text. The owner deletes the
// objects pointed to; the list only frees its array.
template <typename T> class OzmXMLPointerList_tc
{
public:
  OzmXMLPointerList_tc() = default;
  ~OzmXMLPointerList_tc() { Clear(); }
  OzmXMLPointerList_tc(const OzmXMLPointerList_tc &) = delete;
  OzmXMLPointerList_tc &operator=(const OzmXMLPointerList_tc &) = delete;

  int32_t GetCount() const { return m_nCount; }
  T *operator[](int32_t nIndex) const { return m_ppItems[nIndex]; }
  void Append(T *p)
  {
    if (m_nCount == m_nCapacity) {
      const int32_t nCapacity = m_nCapacity < 2 ? 2 : m_nCapacity + m_nCapacity / 2;
      m_ppItems = static_cast<T **>(OzmMem_ReAllocFn(m_ppItems, sizeof(T *) * (uint64_t)nCapacity));
      m_nCapacity = nCapacity;
    }
    m_ppItems[m_nCount++] = p;
  }
  void Clear()
  {
    if (m_ppItems) OzmMem_FreeFn(m_ppItems);
    m_ppItems = nullptr;
    m_nCount = m_nCapacity = 0;
  }

private:
  T **m_ppItems = nullptr;
  int32_t m_nCount = 0;
  int32_t m_nCapacity = 0;
};

class OzmXMLNamedEntity_c
{
public:
  virtual ~OzmXMLNamedEntity_c() = default;

  const char *GetName();                  // null for an empty name; terminated in place on first use
  bool IsNamed(const char *szName) const; // the whole name, case-sensitive

protected:
  friend class OzmXMLDocument;
  char *m_pName = nullptr;
  int32_t m_nNameLength = 0;
  bool m_isNameTerminated = false;
};

class OzmXMLAttribute_c : public OzmXMLNamedEntity_c
{
public:
  ~OzmXMLAttribute_c() override;

  const char *GetValue(); // null for an empty value; decoded once when it holds a reference
  int GetValueAsInt();    // like atoi; 0 for an empty value
  double GetValueAsDouble(); // like strtod; 0 for an empty value and for one that is not finite

private:
  friend class OzmXMLDocument;
  char *m_pValue = nullptr;
  int32_t m_nValueLength = 0;
  bool m_isValueTerminated = false;
  OzmInlineString128 *m_pDecodedValue = nullptr; // owned
};

class OzmXMLAttributeOwnerEntity_c
{
public:
  virtual ~OzmXMLAttributeOwnerEntity_c();

  int32_t GetAttributeCount() const { return m_lpAttributes.GetCount(); }
  OzmXMLAttribute_c *GetAttribute(int32_t nIndex) const; // null outside the list
  OzmXMLAttribute_c *FindAttribute(const char *szName) const;

protected:
  friend class OzmXMLDocument;
  OzmXMLPointerList_tc<OzmXMLAttribute_c> m_lpAttributes; // owned
};

class OzmXMLElement_c : public OzmXMLNamedEntity_c, public OzmXMLAttributeOwnerEntity_c
{
public:
  ~OzmXMLElement_c() override;

  int32_t GetChildCount() const { return m_lpChildren.GetCount(); }
  OzmXMLElement_c *GetChild(int32_t nIndex) const; // null outside the list
  OzmXMLElement_c *FindChild(const char *szName) const;
  const char *GetText(); // null without text; decoded once when it holds a reference

private:
  friend class OzmXMLDocument;
  OzmXMLPointerList_tc<OzmXMLElement_c> m_lpChildren; // owned
  char *m_pText = nullptr;
  int32_t m_nTextLength = 0;
  bool m_isTextTerminated = false;
  OzmInlineString128 *m_pDecodedText = nullptr; // owned
};

class OzmXMLHeader_c : public OzmXMLAttributeOwnerEntity_c
{
public:
  ~OzmXMLHeader_c() override = default;
};

// Owns the tree, not the text: the buffer must stay alive and writable while the tree is used.
class OzmXMLDocument
{
public:
  OzmXMLDocument() = default;
  virtual ~OzmXMLDocument();
  OzmXMLDocument(const OzmXMLDocument &) = delete;
  OzmXMLDocument &operator=(const OzmXMLDocument &) = delete;

  // False with a static message, or with none when the root element is missing; a failed parse leaves
  // no header and no root.
  bool Parse(char *szText, const char **pszError);

  // The tree's elements and attributes may take this many bytes per byte of text (plus c_nTreeAllowance):
  // a text of many tiny or deeply nested elements is refused rather than parsed into many times its size.
  // The engine's own files take about 3 to 5.
  static constexpr int64_t c_nMaxTreeBytesPerTextByte = 16;
  static constexpr int64_t c_nTreeAllowance = 64 * 1024;
  OzmXMLHeader_c *GetHeader() const { return m_pHeader; }
  OzmXMLElement_c *GetRoot() const { return m_pRoot; }

private:
  void Clear();
  static bool ReadAttributes(char *&p, OzmXMLAttributeOwnerEntity_c *pOwner, bool isDeclaration,
                             int64_t &rnBudget, const char **pszError);
  static OzmXMLElement_c *ParseTree(char *&p, int64_t &rnBudget, const char **pszError);

  OzmXMLHeader_c *m_pHeader = nullptr;
  OzmXMLElement_c *m_pRoot = nullptr;
};

// Writer side: replaces '&', '<' and '>' (and for attribute values also '\'' and '"') by their
// references. When nothing needs replacing the input itself is returned and nothing is copied;
// otherwise the result is kept in rScratch.
void EscapeText(OzmInlineString128 &rScratch, const char *szText, const char **ppOut, int64_t *pnLength);
void EscapeAttributeValue(OzmInlineString128 &rScratch, const char *szText, const char **ppOut,
                          int64_t *pnLength);

// Reader side: references are taken with or without their ';'; an '&' that starts none is dropped.
void DecodeText(OzmInlineString128 &rTarget, const char *pText, int64_t nLength);
void DecodeText(OzmInlineString128 &rTarget, const char *szText);
void DecodeAttributeValue(OzmInlineString128 &rTarget, const char *pText, int64_t nLength);
void DecodeAttributeValue(OzmInlineString128 &rTarget, const char *szText);
