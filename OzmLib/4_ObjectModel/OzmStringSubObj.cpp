#include "4_ObjectModel/OzmStringSubObj.h"

#include <cstring>
#include <new>

#include "1_AtomicTypes/OzmASCII.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjStoreToken.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjText.h"

namespace {

uint16_t g_uStringTypeID = 0;

OzmString_c *AsString(void *pValue)
{
  return static_cast<OzmString_c *>(pValue);
}

} // namespace

const OzmString_c &OzmString_GetEmptyString()
{
  static const OzmString_c s_cEmpty;
  return s_cEmpty;
}

uint16_t OzmString_GetTypeID()
{
  return g_uStringTypeID;
}

void OzmString_OnBeginDelete(void *pValue, uint16_t, OzmEC_c *pContext)
{
  if (pContext) AsString(pValue)->Clear();
}

void OzmString_OnCopySubObject(void *pValue, uint16_t, OzmEC_c *pContext)
{
  auto *pCopy = static_cast<OzmECCopySubObj_c *>(pContext);
  if (!pCopy) return;
  // Raw memory (a new list element ...) gets a handle before anything is assigned to it.
  if (pCopy->isConstruct) new (pValue) OzmString_c();
  if (pCopy->pSource != pValue) *AsString(pValue) = static_cast<const OzmString_c *>(pCopy->pSource);
}

void OzmString_OnCompareSubObject(void *pValue, uint16_t, OzmEC_c *pContext)
{
  auto *pCompare = static_cast<OzmECCompareSubObj_c *>(pContext);
  if (!pCompare) return;
  pCompare->nResult = 0;
  if (!pCompare->pOther) return;
  pCompare->nResult = static_cast<const OzmString_c *>(pCompare->pOther)->Compare(*AsString(pValue));
}

void OzmString_OnCalculateHash(void *pValue, uint16_t, OzmEC_c *pContext)
{
  auto *pHash = static_cast<OzmECCalculateHash_c *>(pContext);
  if (!pHash) return;
  const OzmString_c *pString = AsString(pValue);
  const uint64_t h = pString->GetData() ? OzmASCII_Hash64(pString->GetNonNullBuffer()) : 0;
  pHash->uHash ^= (h << 17) | (h >> 15);
}

void OzmString_OnWriteASCII(void *pValue, uint16_t, OzmEC_c *pContext)
{
  OzmECTextWriter_c *pWriter = OzmSubObjText_AsWriter(pContext);
  if (!pWriter) return;
  const OzmString_c *pString = AsString(pValue);
  OzmString_c *pOut = pWriter->pcOutput;
  const int64_t nLength = pString->GetSize();
  if (pWriter->isBinary) {
    const uint32_t uLength = (uint32_t)nLength;
    pOut->Add(reinterpret_cast<const char *>(&uLength), (int)sizeof(uLength));
    if (nLength > 0) pOut->Add(pString->GetNonNullBuffer(), (int)nLength);
    return;
  }
  OzmSubObjText_Indent(pWriter);
  if (pWriter->isNested)
    OzmString_AppendQuoted(pOut, pString->GetNonNullBuffer(), nLength);
  else
    pOut->Add(*pString);
}

void OzmString_OnReadASCII(void *pValue, uint16_t, OzmEC_c *pContext)
{
  OzmECTextReader_c *pReader = OzmSubObjText_AsReader(pContext);
  if (!pReader || !pReader->ppCursor || !*pReader->ppCursor) return;
  OzmString_c *pString = AsString(pValue);
  const char *&rCursor = *pReader->ppCursor;
  if (pReader->isBinary) {
    // The count is checked against what follows before anything is copied.
    uint32_t uLength = 0;
    if (!OzmSubObjText_ReadBytes(pReader, &uLength, (int64_t)sizeof(uLength))) return;
    if ((int64_t)uLength > OzmSubObjText_GetRemaining(pReader) || uLength > (uint32_t)INT32_MAX - 1) {
      OzmSubObjText_Refuse(pReader, "Truncated binary string", nullptr, 0);
      rCursor = pReader->pInputEnd;
      return;
    }
    if (uLength == 0)
      pString->Clear();
    else
      pString->Assign(rCursor, (int)uLength);
    rCursor += uLength;
    return;
  }
  pString->Clear();
  if (!pReader->isConstructor) {
    // The whole rest of the text, up to its terminator or its known end.
    const int64_t nRemaining = OzmSubObjText_GetRemaining(pReader);
    const size_t nLength = nRemaining >= 0 ? strnlen(rCursor, (size_t)nRemaining) : strlen(rCursor);
    if (nLength > (size_t)INT32_MAX - 1) {
      OzmSubObjText_Refuse(pReader, "String value too long", nullptr, 0);
      return;
    }
    if (nLength > 0) pString->Assign(rCursor, (int)nLength);
    rCursor += nLength;
    return;
  }
  OzmObjStoreToken oToken;
  if (OzmObjStore_NextToken(&oToken, pReader->ppCursor)) OzmString_AppendToken(pString, oToken, true);
}

void OzmStringSubObj_RegisterTypes()
{
  (void)OzmString_GetEmptyString();
  g_uStringTypeID = OzmObjType_Register("OzmString", "OzmSubObject", (uint32_t)sizeof(OzmString_c), "String",
                                        "Strings", "String", "", nullptr);
  struct Row_s
  {
    uint16_t uEvent;
    OzmSubObjEventHandler_t pHandler;
  };
  const Row_s aRows[] = {
      {OzmECReadASCII_c::GetEventType(), &OzmString_OnReadASCII},
      {OzmECWriteASCII_c::GetEventType(), &OzmString_OnWriteASCII},
      {OzmECBeginDelete_c::GetEventType(), &OzmString_OnBeginDelete},
      {OzmECCompareSubObj_c::GetEventType(), &OzmString_OnCompareSubObject},
      {OzmECCopySubObj_c::GetEventType(), &OzmString_OnCopySubObject},
      {OzmECCalculateHash_c::GetEventType(), &OzmString_OnCalculateHash},
  };
  for (const Row_s &r : aRows)
    OzmObjType_SetTypeEventHandlerByID(g_uStringTypeID, r.uEvent, r.pHandler);
}

void OzmStringSubObj_UnregisterTypes()
{
  const uint16_t uID = OzmObjType_FindIDByName("OzmString", 1);
  if (uID && OzmObjType_GetObjType(uID)) OzmObjType_UnregisterByName("OzmString", 0);
  g_uStringTypeID = 0;
}
