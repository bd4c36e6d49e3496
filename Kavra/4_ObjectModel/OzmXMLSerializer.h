#pragma once
// The writer of object files (.osf): XML documents of objects, their properties, managers, name-value
// contexts and file references, produced byte for byte in one fixed layout. The whole document is built
// in memory; the file is touched only by WriteDocumentFrame, which puts the declaration and the root
// start tag in front of the body and writes everything in one write.
//
// Layout: lines end with a line feed, element lines are indented with one tab per level below the root,
// an element that received no content is self-closed, and Value, Context and File elements carry their
// text on their one line. Attribute values of VALUE, KEY, RELATIVEPATH and PATH are escaped for
// attributes, element texts for text; type names, member names and numbers are written as given.
//
// A writer belongs to one thread; callers keep Begin and End balanced.

#include <cstdint>

#include "2_OzmVFS/OzmInlineString128.h"
#include "3_Collections/OzmGrowingList.h"

class OzmObj_c;

class OzmXMLSerializer_c
{
public:
  explicit OzmXMLSerializer_c(const char *szPath);
  virtual ~OzmXMLSerializer_c();
  OzmXMLSerializer_c(const OzmXMLSerializer_c &) = delete;
  OzmXMLSerializer_c &operator=(const OzmXMLSerializer_c &) = delete;

  // Every operation appends to the document and returns true; only WriteDocumentFrame can fail.
  virtual bool BeginObject(const char *szType, int64_t nID);
  virtual bool EndObject();
  // The TYPE written is the plain name of the value type (see OzmXMLSerializer_GetPlainTypeNameLength).
  // In attribute form the tag stays open for WritePropertyValue and is closed by EndProperty.
  virtual bool BeginProperty(const char *szType, const char *szName, bool isAttribute);
  // As attribute: the VALUE attribute, also for an empty or missing text. Otherwise one Value line, and
  // nothing for an empty or missing text.
  virtual bool WritePropertyValue(const char *szText, bool isAttribute);
  virtual bool EndProperty(bool isAttribute);
  // An empty or missing value gives a self-closed Context element.
  virtual bool WriteContext(const char *szKey, int64_t nKeyHash, const char *szValue);
  virtual bool WriteFile(const char *szName, const char *szRelativePath, const char *szPath);
  virtual bool BeginComposite(const char *szType);
  virtual bool EndComposite();
  // With an id list (even an empty one) the IDList element follows at once, so the manager has content.
  virtual bool BeginManager(const char *szType, const char *szName,
                            const OzmGrowingList_tc<int64_t, int32_t, 0> *pIDList, bool isInline);
  virtual bool EndManager();
  // Ends the document with OBJCOUNTHINT = nObjectCount and writes it to the path (open mode 2 of
  // OzmFile_c). True only when the file opened and every byte was written.
  virtual bool WriteDocumentFrame(int32_t nObjectCount);

  const char *GetPath() const { return m_cPath.GetText(); }
  // The document so far: the body before WriteDocumentFrame, the whole file afterwards.
  const char *GetText() const { return m_pBuffer + m_nStart; }
  int64_t GetLength() const { return m_nUsed - m_nStart; }

private:
  void Reserve(int64_t nExtra);
  void Append(const char *pText, int64_t nLength);
  void Append(const char *szText);
  void AppendIndent();
  void AppendDecimal(int64_t nValue);
  void AppendAttribute(const char *szName, const char *szValue, bool isEscaped);
  void AppendTextElement(const char *szOpenTag, const char *szText, const char *szCloseTag);
  void BeginElement(const char *szOpenTag); // "<Name" and attributes already appended
  void EndElement(const char *szCloseTag);
  void MarkContent() { ++m_nLastStart; }

  OzmInlineString128 m_cPath;
  OzmInlineString128 m_cScratch; // escaped texts
  char *m_pBuffer = nullptr;     // head room for the frame, then the body
  int64_t m_nCapacity = 0;
  int64_t m_nUsed = 0;
  int64_t m_nStart = 0; // where the document starts inside the buffer
  int32_t m_nIndent = 1;
  int32_t m_nLevel = 1;
  int32_t m_nLastStart = 1;
  bool m_isFramed = false;
};

// Length of the plain name of a value type: the name cut before its first "Slider", then before its first
// "Wheel" (user-interface variants are stored under the plain name: "N32Slider1_500" is "N32").
int32_t OzmXMLSerializer_GetPlainTypeNameLength(const char *szTypeName);

// The 11-character file name of an object id: base 53 over the characters
// "!#$'()+-0123456789=@[]^_abcdefghijklmnopqrstuvwxyz{}~", least significant digit first. Every id from
// 0 to INT64_MAX has its own name. szName receives 11 characters and a terminator.
void OzmObj_MakeFileNameFromID(int64_t nID, char (&szName)[12]);
void OzmObj_MakeFileNameFromID(const OzmObj_c *pObj, char (&szName)[12]);
