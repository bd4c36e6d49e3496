#include "2_OzmVFS/OzmInlineString128.h"

#include "2_Misc/OzmMem.h"

#include <cstring>

OzmInlineString128::OzmInlineString128(const char *szText)
{
  if (szText) Assign(szText, strlen(szText));
}

OzmInlineString128::OzmInlineString128(const OzmInlineString128 &oOther)
{
  Assign(oOther.GetText(), oOther.m_uLength);
}

OzmInlineString128::~OzmInlineString128()
{
  FreeHeap();
}

OzmInlineString128 &OzmInlineString128::operator=(const OzmInlineString128 &oOther)
{
  Assign(oOther.GetText(), oOther.m_uLength);
  return *this;
}

OzmInlineString128 &OzmInlineString128::operator=(const char *szText)
{
  if (szText) {
    Assign(szText, strlen(szText));
  } else {
    FreeHeap();
    m_uLength = 0;
    m_sInline[0] = 0;
  }
  return *this;
}

void OzmInlineString128::Assign(const char *szText, uint64_t uLength)
{
  if (!szText) szText = "";
  // Length 0 means "up to the terminator" whether or not a heap buffer exists.
  if (uLength == 0) uLength = strlen(szText);
  // memmove: the text may be this value's own.
  if (m_pHeap && m_uHeapCapacity >= uLength) {
    memmove(m_pHeap, szText, uLength);
    m_pHeap[uLength] = 0;
    m_uLength = uLength;
    return;
  }
  if (uLength < c_uInlineSize) {
    memmove(m_sInline, szText, uLength);
    m_sInline[uLength] = 0;
    FreeHeap();
  } else {
    char *pHeap = (char *)OzmMem_MallocFn(uLength + 1);
    memcpy(pHeap, szText, uLength);
    pHeap[uLength] = 0;
    FreeHeap();
    m_pHeap = pHeap;
    m_uHeapCapacity = uLength;
  }
  m_uLength = uLength;
}

void OzmInlineString128::FreeHeap()
{
  OzmMem_FreeFn(m_pHeap);
  m_pHeap = nullptr;
  m_uHeapCapacity = 0;
}

void OzmText_StripComments(char *szText)
{
  if (!szText || !*szText) return;
  enum State_e
  {
    eCode,
    eLineComment,
    eBlockComment,
    eString,
    eBlockEnd
  };
  State_e eState = eCode;
  // Writing never overtakes reading, and a character is only overwritten after it has been read as the
  // "previous" one, so the text can be rewritten in place.
  const char *pRead = szText;
  char *pWrite = szText;
  for (;; ++pRead) {
    const char c = *pRead;
    if (c == 0) {
      *pWrite = 0;
      return;
    }
    if (eState == eBlockEnd) { // the '/' of "*/"
      eState = eCode;
      continue;
    }
    const char cNext = pRead[1];
    const bool isComment = eState == eLineComment || eState == eBlockComment;
    if ((c == '\n' || c == '\r') && eState == eLineComment) {
      eState = eCode;
      *pWrite++ = c;
      continue;
    }
    if (c == '"' && !(pRead > szText && pRead[-1] == '\\')) {
      if (eState == eString)
        eState = eCode;
      else if (eState == eCode)
        eState = eString;
      if (!isComment) *pWrite++ = c;
      continue;
    }
    if (c == '*' && cNext == '/' && eState == eBlockComment) {
      eState = eBlockEnd;
      continue;
    }
    if (c == '/' && cNext == '/') {
      if (eState == eString)
        *pWrite++ = c;
      else if (eState != eBlockComment)
        eState = eLineComment;
      continue;
    }
    if (c == '/' && cNext == '*') {
      if (eState == eString)
        *pWrite++ = c;
      else
        eState = eBlockComment;
      continue;
    }
    if (!isComment) *pWrite++ = c;
  }
}
