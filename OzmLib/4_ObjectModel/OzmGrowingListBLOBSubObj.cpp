#include "4_ObjectModel/OzmGrowingListBLOBSubObj.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

#include "2_Misc/OzmMem.h"
#include "3_Collections/OzmGrowingListBLOB.h"
#include "4_ObjectModel/OzmBLOBSubObj.h"
#include "4_ObjectModel/OzmECGetOzmSubObjInterface.h"
#include "4_ObjectModel/OzmECObjModel.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjStoreToken.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjText.h"
#include "4_ObjectModel/OzmSubObjType.h"

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

constexpr const char *c_szBase = "OzmGrowingListBLOB";

// The registered members lie in the list's protected state.
struct Layout_s : public OzmGrowingListBLOB_c
{
  static int32_t ItemSize() { return (int32_t)offsetof(Layout_s, m_nItemSize); }
  static int32_t BitSize() { return (int32_t)offsetof(Layout_s, m_nBitSize); }
  static int32_t ComponentBits() { return (int32_t)offsetof(Layout_s, m_nComponentBits); }
  static int32_t BLOB() { return (int32_t)offsetof(Layout_s, m_cBLOB); }
};

OzmGrowingListBLOBObjTypeContext_c g_oBaseContext;
OzmGrowingListBLOBObjTypeContext_c g_aContexts[kOzmGrowingListBLOBFormatCount];
char g_aNames[kOzmGrowingListBLOBFormatCount][40];

OzmGrowingListBLOB_c *AsList(void *pValue)
{
  return static_cast<OzmGrowingListBLOB_c *>(pValue);
}

int64_t ElementBits(const OzmGrowingListBLOB_c *pList)
{
  return (int64_t)pList->GetElementSize() * pList->GetUnitBits();
}

// The bytes that hold the elements: whole bytes for byte elements, the bits rounded up otherwise.
int64_t UsedBytes(const OzmGrowingListBLOB_c *pList)
{
  return (pList->GetSizeInBits() + 7) / 8;
}

// The bytes of the elements, with the bits behind the last element of a bit list cleared; false when the
// block is shorter than the elements say.
bool ElementBytes(const OzmGrowingListBLOB_c *pList, const uint8_t **ppBytes, int64_t *pnBytes,
                  uint8_t *puLastMask)
{
  const int64_t nBytes = UsedBytes(pList);
  *pnBytes = nBytes;
  *ppBytes = nullptr;
  *puLastMask = 0xFF;
  if (nBytes == 0) return true;
  const OzmBLOB_c &rBLOB = pList->GetBLOB();
  if (rBLOB.GetSize() < nBytes) return false;
  *ppBytes = static_cast<const uint8_t *>(rBLOB.GetBuffer());
  const int64_t nTail = pList->GetSizeInBits() % 8;
  if (nTail) *puLastMask = (uint8_t)((1u << nTail) - 1);
  return *ppBytes != nullptr;
}

// --- Handlers -------------------------------------------------------------------------------------------

void OnEndCreate(void *pValue, uint16_t uValueType, OzmEC_c *)
{
  const OzmGrowingListBLOBObjTypeContext_c *pFormat = OzmGrowingListBLOB_GetFormat(uValueType);
  if (pFormat && pFormat->nItemSize > 0)
    AsList(pValue)->SetElementSize(pFormat->nItemSize, pFormat->nComponentBits);
}

void OnBeginDelete(void *pValue, uint16_t, OzmEC_c *pContext)
{
  if (pContext) AsList(pValue)->Clear();
}

void OnCopySubObject(void *pValue, uint16_t uValueType, OzmEC_c *pContext)
{
  auto *pCopy = static_cast<OzmECCopySubObj_c *>(pContext);
  if (!pCopy) return;
  if (pCopy->isConstruct) {
    new (pValue) OzmGrowingListBLOB_c();
    OnEndCreate(pValue, uValueType, pContext);
  }
  if (pCopy->pSource && pCopy->pSource != pValue)
    *AsList(pValue) = *static_cast<const OzmGrowingListBLOB_c *>(pCopy->pSource);
}

void OnCompareSubObject(void *pValue, uint16_t, OzmEC_c *pContext)
{
  auto *pCompare = static_cast<OzmECCompareSubObj_c *>(pContext);
  if (!pCompare) return;
  pCompare->nResult = 0;
  const auto *pOther = static_cast<const OzmGrowingListBLOB_c *>(pCompare->pOther);
  const OzmGrowingListBLOB_c *pList = AsList(pValue);
  if (!pOther || pOther == pList) return;
  if (ElementBits(pList) != ElementBits(pOther) || pList->GetSizeInBits() != pOther->GetSizeInBits()) {
    pCompare->nResult = 1;
    return;
  }
  if (pList->GetBLOB().GetData() == pOther->GetBLOB().GetData()) return;
  const uint8_t *pA, *pB;
  int64_t nA, nB;
  uint8_t uMaskA, uMaskB;
  if (!ElementBytes(pList, &pA, &nA, &uMaskA) || !ElementBytes(pOther, &pB, &nB, &uMaskB)) {
    pCompare->nResult = 1;
    return;
  }
  if (nA == 0) return;
  if (memcmp(pA, pB, (size_t)(nA - 1)) != 0 || ((pA[nA - 1] ^ pB[nA - 1]) & uMaskA) != 0)
    pCompare->nResult = 1;
}

void OnCalculateHash(void *pValue, uint16_t, OzmEC_c *pContext)
{
  auto *pHash = static_cast<OzmECCalculateHash_c *>(pContext);
  if (!pHash) return;
  const OzmGrowingListBLOB_c *pList = AsList(pValue);
  const uint8_t *pBytes;
  int64_t nBytes;
  uint8_t uMask;
  uint64_t h = (uint64_t)pList->GetSizeInBits() * 0x9E3779B97F4A7C15ull;
  if (ElementBytes(pList, &pBytes, &nBytes, &uMask) && nBytes > 0) {
    h ^= OzmMem_HashBytes(pBytes, (size_t)(nBytes - 1));
    h ^= (uint64_t)(pBytes[nBytes - 1] & uMask) << 7;
  }
  pHash->uHash ^= (h >> 21) | (h << 11);
}

void OnIsAtomic(void *, uint16_t, OzmEC_c *pContext)
{
  if (pContext) static_cast<OzmECIsAtomic_c *>(pContext)->isAtomic = 1;
}

// Elements live in a block that may be swapped out: none has an address of its own.
void OnEvaluateSubObjIndex(void *, uint16_t uValueType, OzmEC_c *pContext)
{
  auto *pEvaluate = static_cast<OzmECEvaluateSubObjIndex_c *>(pContext);
  if (!pEvaluate) return;
  const OzmGrowingListBLOBObjTypeContext_c *pFormat = OzmGrowingListBLOB_GetFormat(uValueType);
  pEvaluate->pResult = nullptr;
  pEvaluate->uResultType =
      pFormat && pFormat->szItemKind ? OzmObj_FindRegisteredTypeID(pFormat->szItemKind) : (uint16_t)0;
}

void OnGetListItemObjType(void *, uint16_t uValueType, OzmEC_c *pContext)
{
  const OzmGrowingListBLOBObjTypeContext_c *pFormat = OzmGrowingListBLOB_GetFormat(uValueType);
  if (pContext && pFormat && pFormat->szItemKind)
    static_cast<OzmECGetListItemObjType_c *>(pContext)->uResult =
        OzmObj_FindRegisteredTypeID(pFormat->szItemKind);
}

void OnGetInterface(void *pValue, uint16_t, OzmEC_c *pContext)
{
  if (pContext)
    static_cast<OzmECGetOzmSubObjInterface_c *>(pContext)->pInterface =
        static_cast<Ozm::KavraLib::ISparsePODCollectionOzmSubObj *>(AsList(pValue));
}

void OnWriteASCII(void *pValue, uint16_t, OzmEC_c *pContext)
{
  OzmECTextWriter_c *pWriter = OzmSubObjText_AsWriter(pContext);
  if (!pWriter) return;
  OzmGrowingListBLOB_c *pList = AsList(pValue);
  const int64_t nBits = ElementBits(pList);
  const int64_t nCount = nBits > 0 ? pList->GetSizeInBits() / nBits : 0;
  OzmString_c *pOut = pWriter->pcOutput;
  if (pWriter->isBinary) {
    pOut->Add(reinterpret_cast<const char *>(&nCount), (int)sizeof(nCount));
  } else {
    OzmSubObjText_Indent(pWriter);
    pOut->Add(nCount);
  }
  if (nCount == 0) return;
  if (!pWriter->isBinary) pOut->Add(",");
  // Exactly the bytes of the elements, so that the reader can hold them against the count.
  OzmBLOB_c cBytes;
  const uint8_t *pBytes;
  int64_t nBytes;
  uint8_t uMask;
  if (ElementBytes(pList, &pBytes, &nBytes, &uMask) && nBytes > 0) {
    cBytes.Add(pBytes, nBytes);
    if (uMask != 0xFF) {
      uint8_t *pLast =
          static_cast<uint8_t *>(cBytes.LockBuffer("OzmGrowingListBLOB WriteASCII")) + nBytes - 1;
      *pLast &= uMask;
      cBytes.UnlockBuffer();
    }
  }
  const uint8_t isPassByReference = pWriter->isPassByReference;
  pWriter->isPassByReference = 0;
  OzmSubObjText_Write(pWriter, &cBytes, OzmBLOB_GetTypeID(), pWriter->pcSubObjOwner,
                      pWriter->PropertyDescriptor);
  pWriter->isPassByReference = isPassByReference;
}

void OnReadASCII(void *pValue, uint16_t, OzmEC_c *pContext)
{
  OzmECTextReader_c *pReader = OzmSubObjText_AsReader(pContext);
  if (!pReader || !pReader->ppCursor || !*pReader->ppCursor) return;
  OzmGrowingListBLOB_c *pList = AsList(pValue);
  int64_t nCount = 0;
  if (pReader->isBinary) {
    if (!OzmSubObjText_ReadBytes(pReader, &nCount, (int64_t)sizeof(nCount))) return;
  } else {
    char aToken[OZMSUBOBJTEXT_NUMBER_BUFFER];
    if (!OzmSubObjText_NextNumberToken(pReader, aToken, "Malformed list count")) return;
    if (!OzmSubObjText_ParseInt64(aToken, &nCount)) {
      OzmSubObjText_Refuse(pReader, "Malformed list count", aToken, (int64_t)strlen(aToken));
      return;
    }
  }
  const int64_t nBits = ElementBits(pList);
  if (nCount < 0 || (nCount > 0 && nBits <= 0) || (nBits > 0 && nCount > INT64_MAX / 8 / nBits)) {
    char aText[32];
    OzmSubObjText_Refuse(pReader, "Invalid list count", aText,
                         snprintf(aText, sizeof(aText), "%lld", (long long)nCount));
    return;
  }
  if (nCount == 0) {
    pList->Clear();
    return;
  }
  if (!pReader->isBinary) {
    OzmObjStoreToken oToken;
    if (!OzmObjStore_NextToken(&oToken, pReader->ppCursor) || !oToken.IsChar(',')) {
      OzmSubObjText_Refuse(pReader, "List count without its elements", oToken.pStart, oToken.GetLength());
      return;
    }
  }
  // The bytes are read (and checked against the input by the BLOB's reader) before they replace anything.
  OzmBLOB_c cBytes;
  if (!OzmSubObjText_Read(pReader, &cBytes, OzmBLOB_GetTypeID(), pReader->pcSubObjOwner,
                          pReader->PropertyDescriptor))
    return;
  const int64_t nBytes = (nCount * nBits + 7) / 8;
  if (cBytes.GetSize() != nBytes) {
    char aText[48];
    OzmSubObjText_Refuse(pReader, "List elements do not match their count", aText,
                         snprintf(aText, sizeof(aText), "%lld bytes", (long long)cBytes.GetSize()));
    return;
  }
  pList->SetBLOB(static_cast<const Ozm::KavraLib::ProxyBLOB *>(&cBytes));
  pList->SetSizeInBits(nCount * nBits);
}

void UnregisterIfPresent(const char *szName)
{
  if (OzmObj_FindRegisteredTypeID(szName)) OzmObjType_UnregisterByName(szName, 0);
}

} // namespace

const OzmGrowingListBLOBObjTypeContext_c *OzmGrowingListBLOB_GetFormat(uint16_t uKind)
{
  const uint16_t uBase = OzmGrowingListBLOB_GetTypeID();
  if (!uBase || !OzmObjType_IsKindOf(uKind, uBase)) return nullptr;
  return dynamic_cast<const OzmGrowingListBLOBObjTypeContext_c *>(
      OzmObjType_GetObjType(uKind)->GetObjTypeContext());
}

uint16_t OzmGrowingListBLOB_GetTypeID()
{
  return OzmObj_FindRegisteredTypeID(c_szBase);
}

void OzmGrowingListBLOBSubObj_RegisterTypes()
{
  const uint32_t uSize = (uint32_t)sizeof(OzmGrowingListBLOB_c);
  const uint16_t uBase =
      OzmObjType_Register(c_szBase, "OzmGrowingListPOD", uSize, "GrowingListBLOB", "GrowingListBLOBs",
                          "BLOB with GrowingList API", "", &g_oBaseContext);
  OzmObjType_AddSubObj(c_szBase, "N32", Layout_s::ItemSize(), "nItemSize", "ItemSize", "Item Size",
                       OZMSUBOBJ_SYSTEM, "Parameters", nullptr, nullptr);
  OzmObjType_AddSubObj(c_szBase, "N64", Layout_s::BitSize(), "nBitSize", "BitSize", "BitSize",
                       OZMSUBOBJ_SYSTEM, "Parameters", nullptr, nullptr);
  OzmObjType_AddSubObj(c_szBase, "N32", Layout_s::ComponentBits(), "nComponentBits", "ComponentBits",
                       "ComponentBits", OZMSUBOBJ_SYSTEM, "Parameters", nullptr, nullptr);
  OzmObjType_AddSubObj(c_szBase, "OzmBLOB", Layout_s::BLOB(), "BLOB", "BLOB", "BLOB", 0, "Parameters",
                       nullptr, nullptr);
  struct Row_s
  {
    uint16_t uEvent;
    OzmSubObjEventHandler_t pHandler;
  };
  const Row_s aRows[] = {
      {OzmECEndCreate_c::GetEventType(), &OnEndCreate},
      {OzmECBeginDelete_c::GetEventType(), &OnBeginDelete},
      {OzmECCopySubObj_c::GetEventType(), &OnCopySubObject},
      {OzmECCompareSubObj_c::GetEventType(), &OnCompareSubObject},
      {OzmECCalculateHash_c::GetEventType(), &OnCalculateHash},
      {OzmECIsAtomic_c::GetEventType(), &OnIsAtomic},
      {OzmECEvaluateSubObjIndex_c::GetEventType(), &OnEvaluateSubObjIndex},
      {OzmECWriteASCII_c::GetEventType(), &OnWriteASCII},
      {OzmECReadASCII_c::GetEventType(), &OnReadASCII},
      {OzmECGetListItemObjType_GetEventType(), &OnGetListItemObjType},
      {OzmECGetOzmSubObjInterface_c::GetEventType(), &OnGetInterface},
  };
  for (const Row_s &r : aRows)
    if (r.uEvent) OzmObjType_SetTypeEventHandlerByID(uBase, r.uEvent, r.pHandler);

  for (int32_t i = 0; i < kOzmGrowingListBLOBFormatCount; ++i) {
    const OzmGrowingListBLOBFormat_s &r = g_aOzmGrowingListBLOBFormats[i];
    g_aContexts[i] = OzmGrowingListBLOBObjTypeContext_c(r.szFormat, r.nItemSize, r.nComponentBits);
    snprintf(g_aNames[i], sizeof(g_aNames[i]), "%s%s", c_szBase, r.szFormat);
    OzmObjType_Register(g_aNames[i], c_szBase, uSize, "GrowingListBLOB", "GrowingListBLOBs",
                        "BLOB with GrowingList API", "", &g_aContexts[i]);
  }
}

void OzmGrowingListBLOBSubObj_UnregisterTypes()
{
  for (int32_t i = kOzmGrowingListBLOBFormatCount; i-- > 0;) {
    char aName[40];
    snprintf(aName, sizeof(aName), "%s%s", c_szBase, g_aOzmGrowingListBLOBFormats[i].szFormat);
    UnregisterIfPresent(aName);
  }
  UnregisterIfPresent(c_szBase);
}
