#include "4_ObjectModel/OzmBLOBSubObj.h"

#include <cstring>
#include <new>

#include "2_Misc/OzmDebug.h"
#include "2_OzmVFS/OzmMutex.h"
#include "3_Collections/OzmBLOB.h"
#include "3_Collections/OzmBLOBData.h"
#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjText.h"

namespace {

constexpr const char *c_szMalformedBLOB = "Malformed BLOB value";

uint16_t g_uBLOBTypeID = 0;

// Hexadecimal digits: 0 to 15, every other character 16 (not a digit). Upper-case digits are digits too.
struct HexTable_s
{
  uint8_t a[256];
  constexpr HexTable_s() : a()
  {
    for (int i = 0; i < 256; ++i)
      a[i] = 16;
    for (int i = 0; i < 10; ++i)
      a['0' + i] = (uint8_t)i;
    for (int i = 0; i < 6; ++i) {
      a['a' + i] = (uint8_t)(10 + i);
      a['A' + i] = (uint8_t)(10 + i);
    }
  }
};
constexpr HexTable_s c_oHex;

OzmBLOB_c *AsBLOB(void *pValue)
{
  return static_cast<OzmBLOB_c *>(pValue);
}

// --- Blocks handed out by reference --------------------------------------------------------------------
// Each listed block carries one reference of the table. A block that nothing else holds any more can no
// longer be named by a live text and is given up at the next sweep.

struct PassedBlocks_s
{
  OzmMutex oMutex{"OzmBLOBSubObj passed blocks"};
  OzmGrowingList_tc<OzmBLOBData_c *> lpBlocks{"OzmBLOBSubObj passed blocks"};
};

// Made once and never destroyed: texts may still be read while the process winds down.
PassedBlocks_s &PassedBlocks()
{
  static PassedBlocks_s *s_pBlocks = new PassedBlocks_s;
  return *s_pBlocks;
}

// Under the table's mutex.
void SweepLocked(PassedBlocks_s &rTable, bool isAll)
{
  for (int32_t i = rTable.lpBlocks.GetCount(); i-- > 0;) {
    OzmBLOBData_c *pBlock = rTable.lpBlocks[i];
    if (!isAll && pBlock->GetRefCount() > 1) continue;
    rTable.lpBlocks.RemoveAtUnordered(i);
    pBlock->Release();
  }
}

void RememberPassedBlock(OzmBLOBData_c *pBlock)
{
  PassedBlocks_s &rTable = PassedBlocks();
  OzmScopedLock oLock(rTable.oMutex, __FILE__, __LINE__);
  SweepLocked(rTable, false);
  for (int32_t i = 0; i < rTable.lpBlocks.GetCount(); ++i)
    if (rTable.lpBlocks[i] == pBlock) return;
  pBlock->AddRef();
  rTable.lpBlocks.Append(pBlock);
}

// The BLOB takes the listed block at that address (and keeps its value when there is none).
bool AdoptPassedBlock(OzmBLOB_c *pBLOB, uint64_t uAddress)
{
  PassedBlocks_s &rTable = PassedBlocks();
  OzmScopedLock oLock(rTable.oMutex, __FILE__, __LINE__);
  for (int32_t i = 0; i < rTable.lpBlocks.GetCount(); ++i) {
    OzmBLOBData_c *pBlock = rTable.lpBlocks[i];
    if ((uint64_t)(uintptr_t)pBlock != uAddress) continue;
    pBLOB->SetData(pBlock); // its own reference, taken while the table's keeps the block alive
    return true;
  }
  return false;
}

// --- Text forms ----------------------------------------------------------------------------------------

void AddHexDigits(OzmString_c *pOut, const uint8_t *puBytes, int64_t nCount)
{
  static const char s_acDigits[] = "0123456789abcdef";
  char acChunk[4096];
  while (nCount > 0) {
    const int64_t nBytes = nCount < (int64_t)sizeof(acChunk) / 2 ? nCount : (int64_t)sizeof(acChunk) / 2;
    for (int64_t i = 0; i < nBytes; ++i) {
      acChunk[2 * i] = s_acDigits[puBytes[i] >> 4];
      acChunk[2 * i + 1] = s_acDigits[puBytes[i] & 15];
    }
    pOut->Add(acChunk, (int)(2 * nBytes));
    puBytes += nBytes;
    nCount -= nBytes;
  }
}

void WriteContents(OzmECTextWriter_c *pWriter, const OzmBLOB_c *pBLOB)
{
  OzmString_c *pOut = pWriter->pcOutput;
  int64_t nSize = pBLOB->GetSize();
  // A text cannot hold more than 2^31 bytes: such a BLOB travels empty, and the writer is told.
  const int64_t nTextSize = pWriter->isBinary ? nSize : 2 * nSize;
  if (nTextSize + pOut->GetSize() + 32 > (int64_t)INT32_MAX) {
    OzmObj_AddErrorMessage(3, "BLOB value too large for a value text");
    nSize = 0;
  }
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const uint8_t *puBytes = nSize > 0 ? static_cast<const uint8_t *>(pBLOB->GetPinnedBuffer(lcPins)) : nullptr;
  if (pWriter->isBinary) {
    const uint32_t uCount = (uint32_t)nSize;
    pOut->Add("N", 1);
    pOut->Add(reinterpret_cast<const char *>(&uCount), (int)sizeof(uCount));
    if (nSize > 0) pOut->Add(reinterpret_cast<const char *>(puBytes), (int)nSize);
    return;
  }
  pOut->Add("N:", 2);
  pOut->Add(nSize);
  pOut->Add(":", 1);
  AddHexDigits(pOut, puBytes, nSize);
}

void WriteReference(OzmECTextWriter_c *pWriter, OzmBLOBData_c *pBlock)
{
  OzmString_c *pOut = pWriter->pcOutput;
  const uint64_t uAddress = (uint64_t)(uintptr_t)pBlock;
  if (pWriter->isBinary) {
    pOut->Add("R", 1);
    pOut->Add(reinterpret_cast<const char *>(&uAddress), (int)sizeof(uAddress));
  } else {
    pOut->Add("R:", 2);
    pOut->Add(uAddress);
  }
  RememberPassedBlock(pBlock);
  // The text keeps the block alive as long as it lives itself.
  if (OzmBLOBData_c *pText = pOut->GetData()) pText->AddDependent(pBlock);
}

// Decimal digits at the cursor (at least one), saturating; the cursor moves past them.
bool ReadDecimal(const char *&rCursor, const char *pEnd, uint64_t *pValue)
{
  const char *p = rCursor;
  uint64_t uValue = 0;
  bool isOverflow = false;
  for (; (!pEnd || p < pEnd) && *p >= '0' && *p <= '9'; ++p) {
    const uint64_t uDigit = (uint64_t)(*p - '0');
    if (uValue > (UINT64_MAX - uDigit) / 10) isOverflow = true;
    if (!isOverflow) uValue = uValue * 10 + uDigit;
  }
  if (p == rCursor) return false;
  *pValue = isOverflow ? UINT64_MAX : uValue;
  rCursor = p;
  return true;
}

void ReadBinary(OzmECTextReader_c *pReader, OzmBLOB_c *pBLOB)
{
  const char *&rCursor = *pReader->ppCursor;
  char cForm = 0;
  if (!OzmSubObjText_ReadBytes(pReader, &cForm, 1)) return;
  if (cForm == 'R') {
    uint64_t uAddress = 0;
    if (!OzmSubObjText_ReadBytes(pReader, &uAddress, (int64_t)sizeof(uAddress))) return;
    if (!AdoptPassedBlock(pBLOB, uAddress)) OzmSubObjText_Refuse(pReader, "Unknown BLOB block", nullptr, 0);
    return;
  }
  if (cForm == 'P') {
    OzmSubObjText_Refuse(pReader, "BLOB handle addresses are not accepted", nullptr, 0);
    return;
  }
  uint32_t uCount = 0;
  if (!OzmSubObjText_ReadBytes(pReader, &uCount, (int64_t)sizeof(uCount))) return;
  if ((int64_t)uCount > OzmSubObjText_GetRemaining(pReader)) {
    OzmSubObjText_Refuse(pReader, "Truncated binary BLOB", nullptr, 0);
    rCursor = pReader->pInputEnd;
    return;
  }
  pBLOB->Clear();
  if (uCount > 0) pBLOB->Add(rCursor, (int64_t)uCount);
  rCursor += uCount;
}

void ReadText(OzmECTextReader_c *pReader, OzmBLOB_c *pBLOB)
{
  const char *&rCursor = *pReader->ppCursor;
  const char *pEnd = pReader->pInputEnd;
  const char *p = rCursor;
  while ((!pEnd || p < pEnd) && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
    ++p;
  const char *pStart = p;
  const auto Refuse = [&](const char *szWhat) {
    const size_t nShown = strnlen(pStart, 16);
    OzmSubObjText_Refuse(pReader, szWhat, pStart, (int64_t)nShown);
    rCursor = p;
  };
  if ((pEnd && p + 2 > pEnd) || p[0] == 0 || p[1] != ':') {
    Refuse(c_szMalformedBLOB);
    return;
  }
  const char cForm = p[0];
  p += 2;
  if (cForm == 'P') {
    Refuse("BLOB handle addresses are not accepted");
    return;
  }
  uint64_t uNumber = 0;
  if (!ReadDecimal(p, pEnd, &uNumber)) {
    Refuse(c_szMalformedBLOB);
    return;
  }
  if (cForm == 'R') {
    if (!AdoptPassedBlock(pBLOB, uNumber)) {
      Refuse("Unknown BLOB block");
      return;
    }
    rCursor = p;
    return;
  }
  if ((pEnd && p >= pEnd) || *p != ':') {
    Refuse(c_szMalformedBLOB);
    return;
  }
  ++p;
  // Every digit must be there before anything is allocated.
  const char *pDigits = p;
  const uint64_t uMaxCount = (uint64_t)INT64_MAX / 2;
  const int64_t nDigits = uNumber > uMaxCount ? -1 : (int64_t)(2 * uNumber);
  int64_t nPresent = 0;
  while (nDigits >= 0 && nPresent < nDigits && (!pEnd || pDigits + nPresent < pEnd) &&
         c_oHex.a[(uint8_t)pDigits[nPresent]] < 16)
    ++nPresent;
  if (nDigits < 0 || nPresent < nDigits) {
    p = pDigits + nPresent;
    Refuse("Truncated or malformed BLOB digits");
    return;
  }
  pBLOB->Clear();
  const int64_t nCount = (int64_t)uNumber;
  if (nCount > 0) {
    pBLOB->Allocate(nCount);
    uint8_t *puOut = static_cast<uint8_t *>(pBLOB->LockBuffer("OzmBLOB ReadASCII"));
    for (int64_t i = 0; i < nCount; ++i)
      puOut[i] = (uint8_t)(c_oHex.a[(uint8_t)pDigits[2 * i]] << 4 | c_oHex.a[(uint8_t)pDigits[2 * i + 1]]);
    pBLOB->UnlockBuffer();
    pBLOB->SetSize(nCount);
  }
  rCursor = pDigits + nDigits;
}

} // namespace

uint16_t OzmBLOB_GetTypeID()
{
  return g_uBLOBTypeID;
}

int32_t OzmBLOBSubObj_GetPassedBlockCount()
{
  PassedBlocks_s &rTable = PassedBlocks();
  OzmScopedLock oLock(rTable.oMutex, __FILE__, __LINE__);
  return rTable.lpBlocks.GetCount();
}

void OzmBLOBSubObj_SweepPassedBlocks()
{
  PassedBlocks_s &rTable = PassedBlocks();
  OzmScopedLock oLock(rTable.oMutex, __FILE__, __LINE__);
  SweepLocked(rTable, false);
}

void OzmBLOB_OnBeginDelete(void *pValue, uint16_t, OzmEC_c *pContext)
{
  if (pContext) AsBLOB(pValue)->Clear();
}

void OzmBLOB_OnCopySubObject(void *pValue, uint16_t, OzmEC_c *pContext)
{
  auto *pCopy = static_cast<OzmECCopySubObj_c *>(pContext);
  if (!pCopy) return;
  if (pCopy->isConstruct) new (pValue) OzmBLOB_c();
  if (pCopy->pSource != pValue) AsBLOB(pValue)->Assign(static_cast<const OzmBLOB_c *>(pCopy->pSource));
}

// Equal when both share one block (or both have none): the handles' other bytes (list links, padding)
// say nothing about the value.
void OzmBLOB_OnCompareSubObject(void *pValue, uint16_t, OzmEC_c *pContext)
{
  auto *pCompare = static_cast<OzmECCompareSubObj_c *>(pContext);
  if (!pCompare) return;
  pCompare->nResult = 0;
  if (!pCompare->pOther) return;
  if (AsBLOB(pValue)->GetData() != static_cast<const OzmBLOB_c *>(pCompare->pOther)->GetData())
    pCompare->nResult = 1;
}

void OzmBLOB_OnCalculateHash(void *pValue, uint16_t, OzmEC_c *pContext)
{
  auto *pHash = static_cast<OzmECCalculateHash_c *>(pContext);
  if (!pHash) return;
  const uint64_t h = AsBLOB(pValue)->GetHash();
  pHash->uHash ^= (h << 17) | (h >> 15);
}

void OzmBLOB_OnWriteASCII(void *pValue, uint16_t, OzmEC_c *pContext)
{
  OzmECTextWriter_c *pWriter = OzmSubObjText_AsWriter(pContext);
  if (!pWriter) return;
  const OzmBLOB_c *pBLOB = AsBLOB(pValue);
  // A BLOB without a block has nothing to pass by reference.
  if (pWriter->isPassByReference && OzmEvent_GetAllowPassByReference() && pBLOB->GetData())
    WriteReference(pWriter, pBLOB->GetData());
  else
    WriteContents(pWriter, pBLOB);
}

void OzmBLOB_OnReadASCII(void *pValue, uint16_t, OzmEC_c *pContext)
{
  OzmECTextReader_c *pReader = OzmSubObjText_AsReader(pContext);
  if (!pReader || !pReader->ppCursor || !*pReader->ppCursor) return;
  if (pReader->isBinary)
    ReadBinary(pReader, AsBLOB(pValue));
  else
    ReadText(pReader, AsBLOB(pValue));
}

void OzmBLOBSubObj_RegisterTypes()
{
  g_uBLOBTypeID = OzmObjType_Register("OzmBLOB", "OzmSubObject", (uint32_t)sizeof(OzmBLOB_c), "BLOB", "BLOBs",
                                      "BLOB", "", nullptr);
  struct Row_s
  {
    uint16_t uEvent;
    OzmSubObjEventHandler_t pHandler;
  };
  const Row_s aRows[] = {
      {OzmECReadASCII_c::GetEventType(), &OzmBLOB_OnReadASCII},
      {OzmECWriteASCII_c::GetEventType(), &OzmBLOB_OnWriteASCII},
      {OzmECBeginDelete_c::GetEventType(), &OzmBLOB_OnBeginDelete},
      {OzmECCopySubObj_c::GetEventType(), &OzmBLOB_OnCopySubObject},
      {OzmECCompareSubObj_c::GetEventType(), &OzmBLOB_OnCompareSubObject},
      {OzmECCalculateHash_c::GetEventType(), &OzmBLOB_OnCalculateHash},
  };
  for (const Row_s &r : aRows)
    OzmObjType_SetTypeEventHandlerByID(g_uBLOBTypeID, r.uEvent, r.pHandler);
}

void OzmBLOBSubObj_UnregisterTypes()
{
  const uint16_t uID = OzmObjType_FindIDByName("OzmBLOB", 1);
  if (uID && OzmObjType_GetObjType(uID)) OzmObjType_UnregisterByName("OzmBLOB", 0);
  g_uBLOBTypeID = 0;
  PassedBlocks_s &rTable = PassedBlocks();
  OzmScopedLock oLock(rTable.oMutex, __FILE__, __LINE__);
  SweepLocked(rTable, true);
}
