#include "4_ObjectModel/OzmSubObjectHandlers.h"

#include <cstring>

#include "2_Misc/OzmMem.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjText.h"
#include "4_ObjectModel/OzmSubObjType.h"

namespace {

const OzmObjType_c *TypeOf(uint16_t uType)
{
  return OzmObjType_GetObjType(uType);
}

} // namespace

void OzmSubObject_OnCopySubObject(void *pValue, uint16_t uType, OzmEC_c *pContext)
{
  auto *pCopy = static_cast<OzmECCopySubObj_c *>(pContext);
  const OzmObjType_c *pType = TypeOf(uType);
  if (!pType || !pCopy->pSource || pCopy->pSource == pValue) return;
  const int32_t nMembers = pType->GetSubObjCount();
  if (nMembers == 0) {
    memmove(pValue, pCopy->pSource, pType->GetObjectSize());
    return;
  }
  OzmReusableEC_tc<OzmECCopySubObj_c> oMember;
  oMember->isConstruct = pCopy->isConstruct;
  for (int32_t i = 0; i < nMembers; ++i) {
    const OzmSubObjType_c *pMember = pType->GetSubObj(i);
    const int64_t nOffset = pMember->GetOffset();
    oMember->pSource = static_cast<const char *>(pCopy->pSource) + nOffset;
    OzmObj_TriggerSubObjEvent(static_cast<char *>(pValue) + nOffset, pMember->GetTypeID(),
                              pContext->pcSubObjOwner, pMember, OzmECCopySubObj_c::GetEventType(),
                              oMember.Get());
  }
}

void OzmSubObject_OnCompareSubObject(void *pValue, uint16_t uType, OzmEC_c *pContext)
{
  auto *pCompare = static_cast<OzmECCompareSubObj_c *>(pContext);
  pCompare->nResult = 0;
  const OzmObjType_c *pType = TypeOf(uType);
  if (!pType || !pCompare->pOther) return;
  const int32_t nMembers = pType->GetSubObjCount();
  if (nMembers == 0) {
    if (memcmp(pValue, pCompare->pOther, pType->GetObjectSize()) != 0) pCompare->nResult = 1;
    return;
  }
  OzmReusableEC_tc<OzmECCompareSubObj_c> oMember;
  for (int32_t i = 0; i < nMembers; ++i) {
    const OzmSubObjType_c *pMember = pType->GetSubObj(i);
    const int64_t nOffset = pMember->GetOffset();
    oMember->nResult = OzmECCompareSubObj_c::c_nNoAnswer;
    oMember->pOther = static_cast<const char *>(pCompare->pOther) + nOffset;
    OzmObj_TriggerSubObjEvent(static_cast<char *>(pValue) + nOffset, pMember->GetTypeID(),
                              pContext->pcSubObjOwner, pMember, OzmECCompareSubObj_c::GetEventType(),
                              oMember.Get());
    if (oMember->nResult != 0) pCompare->nResult = oMember->nResult;
  }
}

void OzmSubObject_OnCalculateHash(void *pValue, uint16_t uType, OzmEC_c *pContext)
{
  auto *pHash = static_cast<OzmECCalculateHash_c *>(pContext);
  const OzmObjType_c *pType = TypeOf(uType);
  if (!pType) return;
  const uint64_t h = OzmMem_HashBytes(pValue, pType->GetObjectSize());
  pHash->uHash ^= (h >> 21) | (h << 11);
}

void OzmSubObject_OnEvaluateSubObjIndex(void *pValue, uint16_t uType, OzmEC_c *pContext)
{
  auto *pEvaluate = static_cast<OzmECEvaluateSubObjIndex_c *>(pContext);
  pEvaluate->pResult = pValue;
  pEvaluate->uResultType = uType;
}

void OzmSubObject_OnGetOzmSubObjTypeDescription(void *, uint16_t, OzmEC_c *pContext)
{
  auto *pDescription = static_cast<OzmECGetOzmSubObjTypeDescription_c *>(pContext);
  const char *szText = pContext->PropertyDescriptor ? pContext->PropertyDescriptor->GetDescription() : "";
  size_t nLength = strlen(szText);
  if (nLength >= (size_t)OzmECGetOzmSubObjTypeDescription_c::c_nBufferSize)
    nLength = OzmECGetOzmSubObjTypeDescription_c::c_nBufferSize - 1;
  memcpy(pDescription->aText, szText, nLength);
  pDescription->aText[nLength] = 0;
}

void OzmSubObject_OnCopyTypeID(void *pValue, uint16_t, OzmEC_c *pContext)
{
  const void *pSource = static_cast<OzmECCopySubObj_c *>(pContext)->pSource;
  if (pSource) memcpy(pValue, pSource, sizeof(uint16_t));
}

namespace {

void WriteName(OzmECWriteASCII_c *pWriter, const char *szName, bool isQuoted)
{
  OzmSubObjText_Indent(pWriter);
  if (isQuoted) pWriter->pcOutput->Add("\"");
  pWriter->pcOutput->Add(szName);
  if (isQuoted) pWriter->pcOutput->Add("\"");
}

// The text between the first double quote from the cursor and the next one; the cursor ends after it.
// False when there is no such pair before the end of the input.
bool ReadQuoted(OzmECReadASCII_c *pReader, const char **ppStart, int64_t *pnLength)
{
  if (!pReader->ppCursor || !*pReader->ppCursor) return false;
  const char *p = *pReader->ppCursor;
  const char *pEnd = pReader->pInputEnd;
  auto isEnd = [&](const char *q) { return pEnd ? q >= pEnd : *q == 0; };
  while (!isEnd(p) && *p != '"')
    ++p;
  if (isEnd(p)) {
    *pReader->ppCursor = p;
    return false;
  }
  const char *pStart = ++p;
  while (!isEnd(p) && *p != '"')
    ++p;
  if (isEnd(p)) {
    *pReader->ppCursor = p;
    return false;
  }
  *ppStart = pStart;
  *pnLength = p - pStart;
  *pReader->ppCursor = p + 1;
  return true;
}

} // namespace

void OzmSubObject_OnWriteObjTypeID(void *pValue, uint16_t, OzmEC_c *pContext)
{
  OzmECWriteASCII_c *pWriter = OzmSubObjText_AsWriter(pContext);
  if (!pWriter || !pValue) return;
  uint16_t uID = 0;
  memcpy(&uID, pValue, sizeof(uID));
  const OzmObjType_c *pType = uID ? OzmObjType_GetObjType(uID) : nullptr;
  WriteName(pWriter, pType ? pType->GetName() : "(Unknown OzmObjType)", pWriter->isNested != 0);
}

void OzmSubObject_OnWriteEventTypeID(void *pValue, uint16_t, OzmEC_c *pContext)
{
  OzmECWriteASCII_c *pWriter = OzmSubObjText_AsWriter(pContext);
  if (!pWriter || !pValue) return;
  uint16_t uID = 0;
  memcpy(&uID, pValue, sizeof(uID));
  const OzmEventType_c *pEvent = uID ? OzmEventType_GetRecord(uID) : nullptr;
  if (pEvent)
    WriteName(pWriter, pEvent->sName.GetNonNullBuffer(), true);
  else
    WriteName(pWriter, "(Unknown EventType)", false);
}

void OzmSubObject_OnReadObjTypeID(void *pValue, uint16_t, OzmEC_c *pContext)
{
  OzmECReadASCII_c *pReader = OzmSubObjText_AsReader(pContext);
  if (!pReader || !pValue) return;
  const char *pName = nullptr;
  int64_t nLength = 0;
  uint16_t uID = 0;
  if (ReadQuoted(pReader, &pName, &nLength))
    for (int32_t i = 1; i < OzmObjType_GetCount() && !uID; ++i)
      if (const OzmObjType_c *pType = OzmObjType_GetObjType((uint16_t)i))
        if ((int64_t)strlen(pType->GetName()) == nLength && memcmp(pType->GetName(), pName, (size_t)nLength) == 0)
          uID = (uint16_t)i;
  memcpy(pValue, &uID, sizeof(uID));
}

void OzmSubObject_OnReadEventTypeID(void *pValue, uint16_t, OzmEC_c *pContext)
{
  OzmECReadASCII_c *pReader = OzmSubObjText_AsReader(pContext);
  if (!pReader || !pValue) return;
  const char *pName = nullptr;
  int64_t nLength = 0;
  uint16_t uID = 0;
  if (ReadQuoted(pReader, &pName, &nLength))
    for (int32_t i = 1; i < OzmEventType_GetCount() && !uID; ++i)
      if (const OzmEventType_c *pEvent = OzmEventType_GetRecord((uint16_t)i))
        if (pEvent->sName.GetLength() == nLength &&
            memcmp(pEvent->sName.GetNonNullBuffer(), pName, (size_t)nLength) == 0)
          uID = (uint16_t)i;
  memcpy(pValue, &uID, sizeof(uID));
}

void OzmSubObject_InstallDefaultHandlers()
{
  for (const uint16_t uType : {(uint16_t)OZMOBJTYPE_OBJTYPE, (uint16_t)OZMOBJTYPE_EVENTTYPE}) {
    const bool isObjType = uType == OZMOBJTYPE_OBJTYPE;
    OzmObjType_SetTypeEventHandlerByID(uType, OzmECWriteASCII_c::GetEventType(),
                                       isObjType ? &OzmSubObject_OnWriteObjTypeID
                                                 : &OzmSubObject_OnWriteEventTypeID);
    OzmObjType_SetTypeEventHandlerByID(uType, OzmECReadASCII_c::GetEventType(),
                                       isObjType ? &OzmSubObject_OnReadObjTypeID : &OzmSubObject_OnReadEventTypeID);
  }
  const uint16_t uSubObject = OzmObjType_GetSubObjectRootTypeID();
  OzmObjType_SetTypeEventHandlerByID(uSubObject, OzmECCompareSubObj_c::GetEventType(),
                                     &OzmSubObject_OnCompareSubObject);
  OzmObjType_SetTypeEventHandlerByID(uSubObject, OzmECCopySubObj_c::GetEventType(),
                                     &OzmSubObject_OnCopySubObject);
  OzmObjType_SetTypeEventHandlerByID(uSubObject, OzmECCalculateHash_c::GetEventType(),
                                     &OzmSubObject_OnCalculateHash);
  OzmObjType_SetTypeEventHandlerByID(uSubObject, OzmECGetOzmSubObjTypeDescription_c::GetEventType(),
                                     &OzmSubObject_OnGetOzmSubObjTypeDescription);
  OzmObjType_SetTypeEventHandlerByID(uSubObject, OzmECEvaluateSubObjIndex_c::GetEventType(),
                                     &OzmSubObject_OnEvaluateSubObjIndex);
  OzmObjType_SetTypeEventHandlerByID(OZMOBJTYPE_EVENTTYPE, OzmECCopySubObj_c::GetEventType(),
                                     &OzmSubObject_OnCopyTypeID);
  OzmObjType_SetTypeEventHandlerByID(OZMOBJTYPE_OBJTYPE, OzmECCopySubObj_c::GetEventType(),
                                     &OzmSubObject_OnCopyTypeID);
}
