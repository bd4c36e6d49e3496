#pragma once
// Shared by the value-text tests: every value step in the start-up's order, values of any kind in raw
// memory, and one value written and read back through the kind's text handlers.

#include "OzmValueKindTestSupport.h"

#include <string>
#include <vector>

#include "4_ObjectModel/OzmBLOBSubObj.h"
#include "4_ObjectModel/OzmEnum.h"
#include "4_ObjectModel/OzmFileNameSubObj.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmStringSubObj.h"
#include "4_ObjectModel/OzmSubObjText.h"
#include "4_ObjectModel/OzmTimeSubObj.h"

// How a value travels.
enum class TextMode
{
  Plain,   // one value on its own: strings as they are (read as the rest of the text), enumerators as numbers
  Nested,  // a member of an object text: strings quoted, enumerators by quoted name
  Omit,    // enumerators by bare name; strings as in plain texts
  Compact, // positional: enumerators as numbers
  Binary,  // positional with raw bytes
};

inline const char *TextModeName(TextMode e)
{
  switch (e) {
  case TextMode::Plain:
    return "plain";
  case TextMode::Nested:
    return "nested";
  case TextMode::Omit:
    return "omit";
  case TextMode::Compact:
    return "compact";
  case TextMode::Binary:
    return "binary";
  }
  return "?";
}

// A value slot in raw memory, constructed and released through the kind's events.
struct RawValue_s
{
  alignas(16) unsigned char a[256] = {};
};
static_assert(sizeof(OzmString_c) <= sizeof(RawValue_s) && sizeof(OzmBLOB_c) <= sizeof(RawValue_s));

class OzmValueTextTest_c : public OzmValueKindTest_c
{
protected:
  void TearDown() override
  {
    OzmBLOBSubObj_UnregisterTypes(); // gives up blocks held for readers
    OzmValueKindTest_c::TearDown();
  }

  // The value steps in the order of the start-up (the steps of other subsystems left out).
  void RegisterAllValueKinds()
  {
    OzmStringSubObj_RegisterTypes();
    RegisterValueKinds();
    OzmTimeSubObj_RegisterTypes();
    OzmEnum_RegisterTypes();
    OzmBLOBSubObj_RegisterTypes();
    OzmFileNameSubObj_RegisterTypes();
    OzmGeologicTime_RegisterTypes();
  }

  static uint16_t Kind(const char *szName) { return OzmObjType_FindIDByName(szName, 0); }
  // The type registered under the name, or null (also once it has been unregistered).
  static const OzmObjType_c *Registered(const char *szName)
  {
    const uint16_t uID = OzmObjType_FindIDByName(szName, 1);
    return uID ? OzmObjType_GetObjType(uID) : nullptr;
  }

  static void Construct(void *pValue, uint16_t uKind)
  {
    OzmECCopySubObj_c oCopy;
    oCopy.isConstruct = 1;
    OzmObj_TriggerSubObjEvent(pValue, uKind, nullptr, nullptr, OzmECCopySubObj_c::GetEventType(), &oCopy);
  }
  static void Release(void *pValue, uint16_t uKind)
  {
    OzmECBeginDelete_c oDelete;
    OzmObj_TriggerSubObjEvent(pValue, uKind, nullptr, nullptr, OzmECBeginDelete_c::GetEventType(), &oDelete);
  }
  static int32_t Compare(void *pA, const void *pB, uint16_t uKind)
  {
    OzmECCompareSubObj_c oCompare;
    oCompare.nResult = OzmECCompareSubObj_c::c_nNoAnswer;
    oCompare.pOther = pB;
    OzmObj_TriggerSubObjEvent(pA, uKind, nullptr, nullptr, OzmECCompareSubObj_c::GetEventType(), &oCompare);
    return oCompare.nResult;
  }

  static void SetUpWriter(OzmECTextWriter_c &rWriter, TextMode eMode)
  {
    // Posting writes members nested, so compact texts quote their strings too.
    rWriter.isNested = eMode == TextMode::Nested || eMode == TextMode::Compact || eMode == TextMode::Binary;
    rWriter.isOmit = eMode == TextMode::Omit;
    rWriter.isCompact = eMode == TextMode::Compact || eMode == TextMode::Binary;
    rWriter.isBinary = eMode == TextMode::Binary;
  }

  // The text (or bytes) of one value.
  static std::string WriteText(void *pValue, uint16_t uKind, TextMode eMode,
                               const char *szBaseFolder = nullptr,
                               const OzmSubObjType_c *pDescriptor = nullptr, OzmObj_c *pOwner = nullptr)
  {
    OzmECTextWriter_c oWriter;
    SetUpWriter(oWriter, eMode);
    oWriter.szBaseFolder = szBaseFolder;
    OzmSubObjText_Write(&oWriter, pValue, uKind, pOwner, pDescriptor);
    return std::string(oWriter.cText.GetNonNullBuffer(), (size_t)oWriter.cText.GetSize());
  }

  // Reads the text into the value; false when refused. pConsumed gets the count of bytes taken.
  static bool ReadText(void *pValue, uint16_t uKind, const std::string &sText, TextMode eMode,
                       int64_t *pConsumed = nullptr, const char *szPath = nullptr, bool isKnownEnd = true,
                       const OzmSubObjType_c *pDescriptor = nullptr, OzmObj_c *pOwner = nullptr)
  {
    OzmECTextReader_c oReader(eMode == TextMode::Plain || eMode == TextMode::Omit ? 0 : 1);
    oReader.isCompact = eMode == TextMode::Compact || eMode == TextMode::Binary;
    oReader.isBinary = eMode == TextMode::Binary;
    oReader.szPath = szPath;
    const char *pCursor = sText.c_str();
    if (isKnownEnd)
      oReader.SetInput(&pCursor, (int64_t)sText.size());
    else
      oReader.ppCursor = &pCursor;
    const bool isRead = OzmSubObjText_Read(&oReader, pValue, uKind, pOwner, pDescriptor);
    if (pConsumed) *pConsumed = pCursor - sText.c_str();
    return isRead;
  }
};
