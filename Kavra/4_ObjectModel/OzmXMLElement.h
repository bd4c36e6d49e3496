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

#include "2_OzmVFS/OzmInlineString128.h"
#include "3_Collections/OzmGrowingList.h"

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
  double GetValueAsDouble();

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
  OzmGrowingList_tc<OzmXMLAttribute_c *, int32_t, 4> m_lpAttributes{"OzmXMLAttributeOwnerEntity_c"}; // owned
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
  OzmGrowingList_tc<OzmXMLElement_c *, int32_t, 4> m_lpChildren{"OzmXMLElement_c"}; // owned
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
  OzmXMLHeader_c *GetHeader() const { return m_pHeader; }
  OzmXMLElement_c *GetRoot() const { return m_pRoot; }

private:
  void Clear();
  static bool ReadAttributes(char *&p, OzmXMLAttributeOwnerEntity_c *pOwner, bool isDeclaration,
                             const char **pszError);
  static OzmXMLElement_c *ParseTree(char *&p, const char **pszError);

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
