#include "0_BasicTypes/OzmProperty/OzmPropertyDataSerialization.h"

#include "0_BasicTypes/OzmProperty/OzmKnownShapePropertyDataRoles.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyData.h"
#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmMem.h"
#include "3_Collections/OzmBLOB.h"
#include "3_Collections/OzmBLOBData.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int64_t c_nUndefinedOffset = 424;
constexpr int64_t c_nInterpretationOffset = 474;
constexpr int64_t c_nNameLengthOffset = 478;
static_assert(sizeof(OzmPropertyDataValueRanges_s) == c_nUndefinedOffset - 24);

template <typename T> void Put(uint8_t *p, int64_t nOffset, T v)
{
  memcpy(p + nOffset, &v, sizeof(T));
}

template <typename T> T Get(const uint8_t *p, int64_t nOffset)
{
  T v;
  memcpy(&v, p + nOffset, sizeof(T));
  return v;
}

// What a description holds, before it is given to a record.
struct Description_s
{
  int32_t eType, nCount, nComponents, nWidth, nHeight, isRangesValid, eInterpretation;
  OzmPropertyDataValueRanges_s oRanges;
  OzmPropertyDataUndefinedValues_s oUndefined;
  std::vector<char> vName;
  bool isNamed = false; // the current form names the record
  int32_t nLegacySlot = -1;
};

void ParseCurrent(Description_s *d, const uint8_t *p)
{
  d->eType = Get<int32_t>(p, 0);
  d->nCount = Get<int32_t>(p, 4);
  d->nComponents = Get<int32_t>(p, 8);
  d->nWidth = Get<int32_t>(p, 12);
  d->nHeight = Get<int32_t>(p, 16);
  d->isRangesValid = Get<int32_t>(p, 20);
  memcpy(&d->oRanges, p + 24, sizeof d->oRanges);
  OzmPropertyDataUndefinedValues_s &u = d->oUndefined;
  u.rGeneric = Get<double>(p, 424);
  u.rR64 = Get<double>(p, 432);
  u.rR32 = Get<float>(p, 440);
  u.iN64 = Get<int64_t>(p, 444);
  u.nN32 = Get<int32_t>(p, 452);
  u.nN16 = Get<int16_t>(p, 456);
  u.nN8 = Get<int8_t>(p, 458);
  u.uU64 = Get<uint64_t>(p, 459);
  u.uU32 = Get<uint32_t>(p, 467);
  u.uU16 = Get<uint16_t>(p, 471);
  u.uU8 = Get<uint8_t>(p, 473);
  d->eInterpretation = Get<int32_t>(p, c_nInterpretationOffset);
  d->isNamed = true;
}

void ParseLegacy(Description_s *d, const uint8_t *p)
{
  d->eType = Get<int32_t>(p, 0);
  d->nCount = Get<int32_t>(p, 4);
  d->nComponents = Get<int32_t>(p, 8);
  d->nWidth = Get<int32_t>(p, 12);
  d->nHeight = Get<int32_t>(p, 16);
  d->isRangesValid = Get<int32_t>(p, 40);
  memcpy(&d->oRanges, p + 48, sizeof d->oRanges);
  OzmPropertyDataUndefinedValues_s &u = d->oUndefined;
  u.rGeneric = Get<double>(p, 448);
  u.rR64 = Get<double>(p, 456);
  u.rR32 = Get<float>(p, 464);
  u.iN64 = Get<int64_t>(p, 472);
  u.nN32 = Get<int32_t>(p, 480);
  u.nN16 = Get<int16_t>(p, 484);
  u.nN8 = Get<int8_t>(p, 486);
  u.uU64 = Get<uint64_t>(p, 488);
  u.uU32 = Get<uint32_t>(p, 496);
  u.uU16 = Get<uint16_t>(p, 500);
  u.uU8 = Get<uint8_t>(p, 502);
  d->eInterpretation = Get<int32_t>(p, 520);
  d->nLegacySlot = Get<int32_t>(p, 524);
}

// A format the record can take; anything else is a damaged description.
bool IsSound(const Description_s &d)
{
  return d.eType >= 0 && d.eType < kOzmPropertyTypeCount && d.nComponents >= 1 && d.nComponents <= 4 &&
         d.nCount >= 0 && d.eInterpretation >= 0 && d.eInterpretation <= 63;
}

int64_t ValueSize(int32_t eType, int32_t nComponents, int64_t nCount)
{
  return ((int64_t)OzmPropertyType_GetBits(eType) * nComponents * nCount + 7) / 8;
}

void Apply(OzmPropertyData_c *pcRecord, const Description_s &d)
{
  pcRecord->Initialize(d.eType, d.eInterpretation, d.nCount, d.nComponents, d.nWidth, d.nHeight, false);
  pcRecord->SetUndefinedValues(d.oUndefined);
  pcRecord->SetValueRanges(d.oRanges);
  pcRecord->SetValueRangesValid(d.isRangesValid != 0);
  if (d.isNamed) {
    pcRecord->SetName(std::string(d.vName.begin(), d.vName.end()).c_str());
  } else if (const char *szRole = OzmKnownShapePropertyDataRoles_c::GetRoleNameBySlot(d.nLegacySlot)) {
    pcRecord->SetName(szRole);
  }
}

// The header fields and the description of a record at nOffset. 0 for a refused header.
int64_t ParseHeader(OzmSerializedSource_c &rSource, int64_t nOffset, Description_s *d, uint32_t *puVersion,
                    uint64_t *puTag, uint64_t *puHash, uint64_t *puStored)
{
  uint8_t aHead[32];
  if (nOffset < 0 || !rSource.ReadAt(nOffset, aHead, 8)) return 0;
  const int64_t nHeaderSize = Get<uint32_t>(aHead, 0);
  const uint32_t uVersion = Get<uint32_t>(aHead, 4);
  *puVersion = uVersion;
  *puHash = *puStored = 0;
  int64_t nDescription;
  if (uVersion >= 1008 && uVersion <= OZMPROPERTYDATA_SERIALIZED_VERSION) {
    if (!rSource.ReadAt(nOffset, aHead, 32)) return 0;
    *puHash = Get<uint64_t>(aHead, 8);
    *puStored = Get<uint64_t>(aHead, 16);
    *puTag = Get<uint64_t>(aHead, 24);
    nDescription = 32;
  } else if (uVersion == 1007) {
    if (!rSource.ReadAt(nOffset, aHead, 16)) return 0;
    *puTag = Get<uint64_t>(aHead, 8);
    nDescription = 16;
  } else {
    return 0; // older, or newer than this reader knows
  }
  if (uVersion > 1008) {
    uint8_t aDescription[OZMPROPERTYDATA_DESCRIPTION_SIZE];
    if (!rSource.ReadAt(nOffset + nDescription, aDescription, sizeof aDescription)) return 0;
    ParseCurrent(d, aDescription);
    const int64_t nName = Get<uint32_t>(aDescription, c_nNameLengthOffset);
    // The header size is the description's end: anything else would place the values elsewhere.
    if (nHeaderSize != nDescription + OZMPROPERTYDATA_DESCRIPTION_SIZE + nName) return 0;
    if (nOffset + nHeaderSize > rSource.GetSize()) return 0;
    d->vName.resize((size_t)nName);
    if (nName > 0 &&
        !rSource.ReadAt(nOffset + nDescription + OZMPROPERTYDATA_DESCRIPTION_SIZE, d->vName.data(), nName))
      return 0;
  } else {
    uint8_t aDescription[OZMPROPERTYDATA_LEGACY_DESCRIPTION_SIZE];
    if (!rSource.ReadAt(nOffset + nDescription, aDescription, sizeof aDescription)) return 0;
    ParseLegacy(d, aDescription);
    if (nHeaderSize < nDescription + OZMPROPERTYDATA_LEGACY_DESCRIPTION_SIZE) return 0;
  }
  if (!IsSound(*d)) return 0;
  // A stored size is all the values or none of them.
  if (uVersion >= 1008 && *puStored != 0 &&
      *puStored != (uint64_t)ValueSize(d->eType, d->nComponents, d->nCount))
    return 0;
  return nHeaderSize;
}

} // namespace

bool OzmSerializedMemorySource_c::ReadAt(int64_t nOffset, void *pOut, int64_t nLength)
{
  if (nOffset < 0 || nLength < 0 || nOffset > m_nLength || nLength > m_nLength - nOffset) return false;
  if (nLength > 0) memcpy(pOut, m_pBytes + nOffset, (size_t)nLength);
  return true;
}

int64_t OzmSerializedFileSource_c::GetSize()
{
  return m_pFile->GetSize();
}

bool OzmSerializedFileSource_c::ReadAt(int64_t nOffset, void *pOut, int64_t nLength)
{
  if (nOffset < 0 || nLength < 0) return false;
  if (m_pFile->Seek(nOffset, 0) != nOffset) return false;
  return nLength == 0 || m_pFile->Read(pOut, nLength) == nLength;
}

const char *OzmSerializedFileSource_c::GetName()
{
  return m_pFile->GetName();
}

uint64_t OzmPropertyData_GetContentHash(const OzmPropertyData_c &rRecord)
{
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const OzmBLOB_c &rBLOB = rRecord.GetList().GetBLOB();
  const void *p = rBLOB.GetPinnedBuffer(lcPins);
  const int64_t nSize = p ? rBLOB.GetSize() : 0;
  uint64_t au[2];
  static const uint8_t s_uNothing = 0;
  return OzmMem_Hash128(nSize > 0 ? p : &s_uNothing, nSize, OZMPROPERTYDATA_CONTENT_HASH_SEED, au);
}

int64_t OzmPropertyData_GetSerializedValueSize(const OzmPropertyData_c &rRecord)
{
  return ValueSize(rRecord.GetType(), rRecord.GetComponentCount(), rRecord.GetCount());
}

int64_t OzmPropertyData_Serialize(const OzmPropertyData_c &rRecord, OzmBLOB_c *pcBLOB, uint64_t uTag,
                                  uint64_t uContentHash, uint64_t uStoredValueSize)
{
  rRecord.EnsureDataInMemory();
  const OzmString_c &rName = rRecord.GetName();
  const int64_t nName = (int64_t)strlen(rName.GetNonNullBuffer());
  const int64_t nHeaderSize = OZMPROPERTYDATA_HEADER_SIZE + OZMPROPERTYDATA_DESCRIPTION_SIZE + nName;
  pcBLOB->Clear();
  pcBLOB->Allocate(nHeaderSize);
  uint8_t *p = static_cast<uint8_t *>(pcBLOB->LockBuffer("OzmPropertyData_c::Serialize()"));
  memset(p, 0, (size_t)nHeaderSize);
  Put<uint32_t>(p, 0, (uint32_t)nHeaderSize);
  Put<uint32_t>(p, 4, OZMPROPERTYDATA_SERIALIZED_VERSION);
  Put<uint64_t>(p, 8, uContentHash);
  Put<uint64_t>(p, 16, uStoredValueSize);
  Put<uint64_t>(p, 24, uTag);
  uint8_t *d = p + OZMPROPERTYDATA_HEADER_SIZE;
  Put<int32_t>(d, 0, rRecord.GetType());
  Put<int32_t>(d, 4, rRecord.GetCount());
  Put<int32_t>(d, 8, rRecord.GetComponentCount());
  Put<int32_t>(d, 12, rRecord.GetWidth());
  Put<int32_t>(d, 16, rRecord.GetHeight());
  Put<int32_t>(d, 20, rRecord.IsValueRangesValid() ? 1 : 0);
  memcpy(d + 24, &rRecord.GetValueRanges(), sizeof(OzmPropertyDataValueRanges_s));
  const OzmPropertyDataUndefinedValues_s &u = rRecord.GetUndefinedValues();
  Put(d, 424, u.rGeneric);
  Put(d, 432, u.rR64);
  Put(d, 440, u.rR32);
  Put(d, 444, u.iN64);
  Put(d, 452, u.nN32);
  Put(d, 456, u.nN16);
  Put(d, 458, u.nN8);
  Put(d, 459, u.uU64);
  Put(d, 467, u.uU32);
  Put(d, 471, u.uU16);
  Put(d, 473, u.uU8);
  Put<int32_t>(d, c_nInterpretationOffset, rRecord.GetGeometricInterpretation());
  Put<uint32_t>(d, c_nNameLengthOffset, (uint32_t)nName);
  if (nName > 0) memcpy(d + OZMPROPERTYDATA_DESCRIPTION_SIZE, rName.GetNonNullBuffer(), (size_t)nName);
  pcBLOB->SetSize(nHeaderSize);
  pcBLOB->UnlockBuffer();
  return nHeaderSize;
}

int64_t OzmPropertyData_AppendSerialized(const OzmPropertyData_c &rRecord, OzmBLOB_c *pcBLOB, uint64_t uTag)
{
  const bool isStored = rRecord.GetFlag(0) == 0;
  const int64_t nValues = isStored ? OzmPropertyData_GetSerializedValueSize(rRecord) : 0;
  OzmBLOB_c cHeader;
  const int64_t nHeader = OzmPropertyData_Serialize(
      rRecord, &cHeader, uTag, OzmPropertyData_GetContentHash(rRecord), (uint64_t)nValues);
  pcBLOB->Append(cHeader);
  if (nValues > 0) {
    OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
    const OzmBLOB_c &rValues = rRecord.GetList().GetBLOB();
    const uint8_t *p = static_cast<const uint8_t *>(rValues.GetPinnedBuffer(lcPins));
    const int64_t nHave = p ? rValues.GetSize() : 0;
    // Values the record does not store (a shorter list) are written as zeros.
    std::vector<uint8_t> vValues((size_t)nValues, 0);
    if (nHave > 0) memcpy(vValues.data(), p, (size_t)(nHave < nValues ? nHave : nValues));
    pcBLOB->Add(vValues.data(), nValues);
  }
  return nHeader + nValues;
}

int64_t OzmPropertyData_DeserializeHeader(OzmPropertyData_c *pcRecord, const void *pBuffer, int64_t nLength,
                                          uint32_t *puVersion, uint64_t *puTag, uint64_t *puContentHash,
                                          uint64_t *puStoredValueSize)
{
  pcRecord->Clear(true);
  OzmSerializedMemorySource_c oSource(pBuffer, nLength);
  Description_s d;
  uint32_t uVersion = 0;
  uint64_t uTag = 0, uHash = 0, uStored = 0;
  const int64_t nHeaderSize = ParseHeader(oSource, 0, &d, &uVersion, &uTag, &uHash, &uStored);
  if (puVersion) *puVersion = uVersion;
  if (nHeaderSize == 0) return 0;
  Apply(pcRecord, d);
  if (puTag) *puTag = uTag;
  if (uVersion >= 1008) {
    if (puContentHash) *puContentHash = uHash;
    if (puStoredValueSize) *puStoredValueSize = uStored;
  }
  return nHeaderSize;
}

int64_t OzmPropertyData_ReadSerialized(OzmPropertyData_c *pcRecord, uint64_t *puTag,
                                       OzmSerializedSource_c &rSource, int64_t nOffset)
{
  pcRecord->Clear(true);
  Description_s d;
  uint32_t uVersion = 0;
  uint64_t uTag = 0, uHash = 0, uStored = 0;
  const int64_t nHeaderSize = ParseHeader(rSource, nOffset, &d, &uVersion, &uTag, &uHash, &uStored);
  if (nHeaderSize == 0) return 0;
  if (puTag) *puTag = uTag;
  const bool isNotStored = uVersion >= 1008 && uStored == 0 && d.nCount != 0;
  const int64_t nValues = isNotStored ? 0 : ValueSize(d.eType, d.nComponents, d.nCount);
  if (nOffset + nHeaderSize + nValues > rSource.GetSize()) {
    OzmLog_c::Message(4, "Kavra", "Couldn't read property data from %s\n", rSource.GetName());
    return nHeaderSize + nValues;
  }
  Apply(pcRecord, d);
  if (isNotStored) {
    pcRecord->SetFlag(0, 1);
    return nHeaderSize;
  }
  if (nValues > 0) {
    std::vector<uint8_t> vValues((size_t)nValues);
    if (!rSource.ReadAt(nOffset + nHeaderSize, vValues.data(), nValues)) {
      pcRecord->Clear(true);
      return 0;
    }
    pcRecord->SetRawData(vValues.data(), nValues);
  }
  pcRecord->UpdateListLayout(true);
  return nHeaderSize + nValues;
}
