#include "0_BasicTypes/OzmProperty/OzmPropertyDataSet.h"

#include "0_BasicTypes/OzmProperty/OzmKnownShapePropertyDataRoles.h"
#include "0_BasicTypes/OzmProperty/OzmProperty.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyDataSerialization.h"
#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmFile.h"
#include "3_Collections/OzmBLOB.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmStrongObjRef.h"

#include <cstring>
#include <string>

namespace {

bool IsNamed(const OzmPropertyData_c &r, const char *szName)
{
  return strcmp(r.GetName().GetNonNullBuffer(), szName ? szName : "") == 0;
}

const char *RoleName(int32_t nRole)
{
  return OzmKnownShapePropertyDataRoles_c::GetRoleName(nRole);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// List storage

OzmPropertyDataSetListStorageStrategy_c::~OzmPropertyDataSetListStorageStrategy_c()
{
  while (!m_lpcRecords.empty())
    m_lpcRecords.pop_back();
}

OzmPropertyData_c *OzmPropertyDataSetListStorageStrategy_c::GetOrCreateOzmPropertyData(const char *szName,
                                                                                       int32_t)
{
  OzmPropertyData_c *pcRecord = m_pOwner->GetPropertyData(szName);
  if (!pcRecord) {
    m_pOwner->AccessHook();
    m_lpcRecords.push_back(std::make_unique<OzmPropertyData_c>(
        "OzmPropertyDataSetListStorageStrategy_c::GetOrCreateOzmPropertyData"));
    pcRecord = m_lpcRecords.back().get();
    m_pOwner->InitializePropertyData(pcRecord, szName);
    ++m_pOwner->nChangeCounter;
  }
  m_pOwner->AccessHook();
  return pcRecord;
}

OzmPropertyData_c *OzmPropertyDataSetListStorageStrategy_c::FindOzmPropertyData(const char *szName)
{
  for (const std::unique_ptr<OzmPropertyData_c> &p : m_lpcRecords)
    if (IsNamed(*p, szName)) return p.get();
  return nullptr;
}

OzmPropertyData_c *OzmPropertyDataSetListStorageStrategy_c::GetOzmPropertyData(int32_t nIndex)
{
  return nIndex >= 0 && nIndex < (int32_t)m_lpcRecords.size() ? m_lpcRecords[nIndex].get() : nullptr;
}

void OzmPropertyDataSetListStorageStrategy_c::RemoveAt(int32_t nIndex)
{
  if (nIndex != (int32_t)m_lpcRecords.size() - 1) m_lpcRecords[nIndex] = std::move(m_lpcRecords.back());
  m_lpcRecords.pop_back();
}

bool OzmPropertyDataSetListStorageStrategy_c::RemoveEmptyOzmPropertyData()
{
  bool isAny = false;
  for (int32_t i = (int32_t)m_lpcRecords.size(); i-- > 0;) {
    OzmPropertyData_c *p = m_lpcRecords[i].get();
    if (p->GetCount() != 0) continue;
    p->UnlockDataIfLocked();
    p->Clear(true);
    RemoveAt(i);
    isAny = true;
  }
  return isAny;
}

void OzmPropertyDataSetListStorageStrategy_c::RemoveAllOzmPropertyData()
{
  for (const std::unique_ptr<OzmPropertyData_c> &p : m_lpcRecords)
    p->Clear(true);
  while (!m_lpcRecords.empty())
    m_lpcRecords.pop_back();
}

bool OzmPropertyDataSetListStorageStrategy_c::RemoveOzmPropertyData(OzmPropertyData_c *pcRecord)
{
  for (int32_t i = 0; i < (int32_t)m_lpcRecords.size(); ++i)
    if (m_lpcRecords[i].get() == pcRecord) {
      pcRecord->UnlockDataIfLocked();
      pcRecord->Clear(true);
      RemoveAt(i);
      return true;
    }
  return false;
}

// ---------------------------------------------------------------------------------------------------
// Direct-properties storage

namespace {
OzmDirectPropertyCreate_t g_pfnCreateDirectProperty = nullptr; // set during start-up, read afterwards
} // namespace

void OzmDirectProperty_SetCreator(OzmDirectPropertyCreate_t pfnCreate)
{
  g_pfnCreateDirectProperty = pfnCreate;
}

OzmObj_c *OzmDirectProperty_Create(OzmObj_c *pParent, OzmStrongObjRefList_c *pList, int64_t nObjID,
                                   int32_t eType, int32_t nComponents, int32_t nFlags)
{
  return g_pfnCreateDirectProperty
             ? g_pfnCreateDirectProperty(pParent, pList, nObjID, eType, nComponents, nFlags)
             : nullptr;
}

void OzmPropertyDataSetDirectPropertiesStorageStrategy_c::Attach(OzmObj_c *pParent,
                                                                 OzmStrongObjRefList_c *pList)
{
  m_pParent = pParent;
  m_pList = pList;
  m_nIDSeed = OzmObj_GenerateObjID(OzmObj_GetOzmObjID(pParent), 0, false);
}

void OzmPropertyDataSetDirectPropertiesStorageStrategy_c::Detach()
{
  m_pParent = nullptr;
  m_pList = nullptr;
}

OzmProperty_c *OzmPropertyDataSetDirectPropertiesStorageStrategy_c::GetOzmProperty(int32_t nIndex)
{
  if (!m_pList || nIndex < 0 || nIndex >= m_pList->GetNumObjs()) return nullptr;
  OzmProperty_c *p = OzmProperty_Cast(m_pList->GetObjAt(nIndex));
  if (p) p->GetPropertyData().UpdateListLayout(false);
  return p;
}

OzmProperty_c *OzmPropertyDataSetDirectPropertiesStorageStrategy_c::FindOzmProperty(const char *szName)
{
  if (!m_pList) return nullptr;
  for (int32_t i = 0; i < m_pList->GetNumObjs(); ++i)
    if (OzmProperty_c *p = OzmProperty_Cast(m_pList->GetObjAt(i)))
      if (IsNamed(p->GetPropertyData(), szName)) {
        p->GetPropertyData().UpdateListLayout(false);
        return p;
      }
  return nullptr;
}

OzmProperty_c *OzmPropertyDataSetDirectPropertiesStorageStrategy_c::GetOrCreateOzmProperty(const char *szName,
                                                                                           int32_t nFlags)
{
  OzmProperty_c *p = FindOzmProperty(szName);
  if (!p && m_pList) {
    m_pOwner->AccessHook();
    // The same name under the same seed is always the same id: an object that has it is taken over.
    const int64_t nID = OzmObj_GenerateObjID(m_nIDSeed, (int64_t)OzmASCII_Hash64(szName), false);
    p = OzmProperty_Cast(OzmObj_GetOzmObjByID(nID));
    if (!p) {
      int32_t eType = eOzmPropertyTypeFloat, nComponents = 1;
      m_pOwner->GetDefaultPropertyDataFormat(&eType, &nComponents, szName);
      p = OzmProperty_Cast(OzmDirectProperty_Create(m_pParent, m_pList, nID, eType, nComponents, nFlags));
      if (p) p->isMaintainActualValueRange = 0;
    }
    if (!p) return nullptr;
    p->SetName(szName);
    p->GetPropertyData().SetName(szName);
    ++m_pOwner->nChangeCounter;
  }
  if (p) m_pOwner->AccessHook();
  return p;
}

OzmPropertyData_c *
OzmPropertyDataSetDirectPropertiesStorageStrategy_c::GetOrCreateOzmPropertyData(const char *szName,
                                                                                int32_t nFlags)
{
  OzmProperty_c *p = GetOrCreateOzmProperty(szName, nFlags);
  return p ? &p->GetPropertyData() : nullptr;
}

OzmPropertyData_c *
OzmPropertyDataSetDirectPropertiesStorageStrategy_c::FindOzmPropertyData(const char *szName)
{
  OzmProperty_c *p = FindOzmProperty(szName);
  return p ? &p->GetPropertyData() : nullptr;
}

OzmPropertyData_c *OzmPropertyDataSetDirectPropertiesStorageStrategy_c::GetOzmPropertyData(int32_t nIndex)
{
  OzmProperty_c *p = GetOzmProperty(nIndex);
  return p ? &p->GetPropertyData() : nullptr;
}

int32_t OzmPropertyDataSetDirectPropertiesStorageStrategy_c::GetOzmPropertyDataCount()
{
  return m_pList ? m_pList->GetNumObjs() : 0;
}

bool OzmPropertyDataSetDirectPropertiesStorageStrategy_c::RemoveEmptyOzmPropertyData()
{
  bool isAny = false;
  for (int32_t i = GetOzmPropertyDataCount(); i-- > 0;) {
    OzmProperty_c *p = OzmProperty_Cast(m_pList->GetObjAt(i));
    if (!p || p->GetPropertyData().GetCount() != 0) continue;
    p->GetPropertyData().Clear(false);
    OzmObj_DeleteOzmObj(p, 0);
    isAny = true;
  }
  return isAny;
}

void OzmPropertyDataSetDirectPropertiesStorageStrategy_c::RemoveAllOzmPropertyData()
{
  while (GetOzmPropertyDataCount() > 0) {
    const int32_t nBefore = GetOzmPropertyDataCount();
    OzmObj_DeleteOzmObj(m_pList->GetObjAt(0), 0);
    if (GetOzmPropertyDataCount() >= nBefore) return; // a system object that stays
  }
}

bool OzmPropertyDataSetDirectPropertiesStorageStrategy_c::RemoveOzmPropertyData(OzmPropertyData_c *pcRecord)
{
  for (int32_t i = 0; i < GetOzmPropertyDataCount(); ++i) {
    OzmProperty_c *p = OzmProperty_Cast(m_pList->GetObjAt(i));
    if (!p || &p->GetPropertyData() != pcRecord) continue;
    pcRecord->Clear(false);
    OzmObj_DeleteOzmObj(p, 0);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------------
// The set

bool OzmPropertyDataSetBase_c::IsEmpty()
{
  OzmPropertyDataSetStorageStrategy_c *pStorage = GetStorage();
  for (int32_t i = 0; i < pStorage->GetOzmPropertyDataCount(); ++i)
    if (OzmPropertyData_c::GetCount(pStorage->GetOzmPropertyData(i)) != 0) return false;
  return true;
}

OzmPropertyData_c *OzmPropertyDataSetBase_c::GetPropertyData(const OzmString_c &rName)
{
  return GetPropertyData(rName.GetNonNullBuffer());
}

OzmPropertyData_c *OzmPropertyDataSetBase_c::GetPropertyData(const char *szName)
{
  return GetStorageStrategy(szName)->FindOzmPropertyData(szName);
}

void OzmPropertyDataSetBase_c::Clear()
{
  ++nChangeCounter;
  OzmPropertyDataSetStorageStrategy_c *pStorage = GetStorage();
  for (int32_t i = pStorage->GetOzmPropertyDataCount(); i-- > 0;)
    OzmPropertyData_c::Clear(pStorage->GetOzmPropertyData(i), true);
  pStorage->RemoveEmptyOzmPropertyData();
  pStorage->RemoveAllOzmPropertyData();
}

void OzmPropertyDataSetBase_c::GetDefaultPropertyDataFormat(int32_t *peType, int32_t *pnComponents,
                                                            const char *)
{
  *peType = eOzmPropertyTypeFloat;
  *pnComponents = 1;
}

void OzmPropertyDataSetBase_c::InitializePropertyData(OzmPropertyData_c *pcRecord, const char *szName)
{
  int32_t eType = eOzmPropertyTypeFloat, nComponents = 1;
  GetDefaultPropertyDataFormat(&eType, &nComponents, szName);
  pcRecord->Initialize(eType, eOzmGeometricInterpretationNone, 0, nComponents, 1, 1, false);
  pcRecord->SetName(szName);
  pcRecord->RefreshUndefinedAndRanges();
}

OzmPropertyData_c *OzmPropertyDataSetBase_c::GetOrCreatePropertyData(const OzmString_c &rName, int32_t nFlags)
{
  return GetOrCreatePropertyData(rName.GetNonNullBuffer(), nFlags);
}

OzmPropertyData_c *OzmPropertyDataSetBase_c::GetOrCreatePropertyData(const char *szName, int32_t nFlags)
{
  return GetStorageStrategy(szName)->GetOrCreateOzmPropertyData(szName, nFlags);
}

OzmPropertyData_c *OzmPropertyDataSetBase_c::GetPropertyDataByIndexedRole(int32_t nRole)
{
  return FindPropertyData(RoleName(nRole));
}

OzmPropertyData_c *OzmPropertyDataSetBase_c::GetPropertyDataByRole(int32_t nRole)
{
  return GetPropertyData(RoleName(nRole));
}

int32_t OzmPropertyDataSetBase_c::GetPropertyDataElementCount(const char *szName)
{
  return OzmPropertyData_c::GetCount(GetPropertyData(szName));
}

int32_t OzmPropertyDataSetBase_c::GetPropertyDataElementCountByRole(int32_t nRole)
{
  return GetPropertyDataElementCount(RoleName(nRole));
}

OzmPropertyData_c *OzmPropertyDataSetBase_c::GetOrCreatePropertyDataByRole(int32_t nRole, int32_t nFlags)
{
  return GetOrCreatePropertyData(RoleName(nRole), nFlags);
}

void OzmPropertyDataSetBase_c::RemovePropertyData(const char *szName)
{
  OzmPropertyData_c *pcRecord = GetPropertyData(szName);
  if (!pcRecord) return;
  // Only the named record goes: records of the set that were empty before are the users' own.
  GetStorageStrategy(szName)->RemoveOzmPropertyData(pcRecord);
  ++nChangeCounter;
}

void OzmPropertyDataSetBase_c::RemovePropertyDataByRole(int32_t nRole)
{
  RemovePropertyData(RoleName(nRole));
}

void OzmPropertyDataSetBase_c::CopyPropertyDataFrom(OzmPropertyDataSetBase_c *pOther, int32_t nFlags)
{
  ++nChangeCounter;
  AccessHook();
  pOther->AccessHook();
  if (pOther == this) return;
  Clear();
  OzmPropertyDataSetStorageStrategy_c *pFrom = pOther->GetStorage();
  for (int32_t i = 0; i < pFrom->GetOzmPropertyDataCount(); ++i) {
    const OzmPropertyData_c *pcSource = pFrom->GetOzmPropertyData(i);
    if (!pcSource) continue;
    if (OzmPropertyData_c *pcTarget = GetOrCreatePropertyData(pcSource->GetName(), nFlags)) {
      pcTarget->Assign(*pcSource);
      pcTarget->SetFlag(0, pcSource->GetFlag(0));
      pcTarget->SetFlag(1, pcSource->GetFlag(1));
    }
  }
  AccessHook();
}

void OzmPropertyDataSetBase_c::SetFlagOnAllPropertyData(uint8_t uFlag)
{
  OzmPropertyDataSetStorageStrategy_c *pStorage = GetStorage();
  for (int32_t i = 0; i < pStorage->GetOzmPropertyDataCount(); ++i)
    if (OzmPropertyData_c *p = pStorage->GetOzmPropertyData(i)) p->SetFlag(0, uFlag);
  ++nChangeCounter;
}

void OzmPropertyDataSetBase_c::UnlockAllPropertyData()
{
  OzmPropertyDataSetStorageStrategy_c *pStorage = GetStorage();
  for (int32_t i = 0; i < pStorage->GetOzmPropertyDataCount(); ++i)
    if (OzmPropertyData_c *p = pStorage->GetOzmPropertyData(i)) p->UnlockDataIfLocked();
}

void OzmPropertyDataSetBase_c::UpdateAllValueRanges()
{
  OzmPropertyDataSetStorageStrategy_c *pStorage = GetStorage();
  for (int32_t i = 0; i < pStorage->GetOzmPropertyDataCount(); ++i)
    OzmPropertyData_c::UpdateValueRanges(pStorage->GetOzmPropertyData(i));
}

void OzmPropertyDataSetBase_c::EnsureAllDataInMemory()
{
  OzmPropertyDataSetStorageStrategy_c *pStorage = GetStorage();
  for (int32_t i = 0; i < pStorage->GetOzmPropertyDataCount(); ++i)
    if (OzmPropertyData_c *p = pStorage->GetOzmPropertyData(i)) p->EnsureDataInMemory();
}

void OzmPropertyDataSetBase_c::EnsurePropertiesSameSize(const char *szName, const char *szReferenceName,
                                                        double rFill)
{
  OzmPropertyData_c *pcRecord = GetPropertyData(szName);
  const OzmPropertyData_c *pcReference = GetPropertyData(szReferenceName);
  if (!pcRecord || !pcReference) return;
  const int32_t nOld = pcRecord->GetCount(), nNew = pcReference->GetCount();
  if (nOld < 1 || nNew < 1 || nOld == nNew) return;
  if (nNew < nOld) {
    pcRecord->SetCount(nNew);
    return;
  }
  // GrowAndFill keeps the old values and writes the fill into every new slot.
  pcRecord->GrowAndFill(nNew, rFill);
}

void OzmPropertyDataSetBase_c::EnsurePropertiesSameSizeByRole(int32_t nRole, int32_t nReferenceRole,
                                                              double rFill)
{
  EnsurePropertiesSameSize(RoleName(nRole), RoleName(nReferenceRole), rFill);
}

void OzmPropertyDataSetBase_c::WriteSerializedRecordsToBLOB(OzmBLOB_c *pcBLOB)
{
  OzmPropertyDataSetStorageStrategy_c *pStorage = GetStorage();
  for (int32_t i = 0; i < pStorage->GetOzmPropertyDataCount(); ++i) {
    const OzmPropertyData_c *p = pStorage->GetOzmPropertyData(i);
    if (OzmPropertyData_c::GetCount(p) == 0) continue;
    OzmBLOB_c cRecord;
    OzmPropertyData_AppendSerialized(*p, &cRecord, OZMPROPERTYDATA_STREAM_TAG);
    pcBLOB->Append(cRecord);
  }
}

bool OzmPropertyDataSetBase_c::WriteSerializedRecords(OzmFile_c *pFile)
{
  OzmPropertyDataSetStorageStrategy_c *pStorage = GetStorage();
  for (int32_t i = 0; i < pStorage->GetOzmPropertyDataCount(); ++i) {
    const OzmPropertyData_c *p = pStorage->GetOzmPropertyData(i);
    if (OzmPropertyData_c::GetCount(p) == 0) continue;
    OzmBLOB_c cRecord;
    OzmPropertyData_AppendSerialized(*p, &cRecord, OZMPROPERTYDATA_STREAM_TAG);
    if (!cRecord.WriteToFile(pFile)) return false;
  }
  return true;
}

bool OzmPropertyDataSetBase_c::ReadSerializedRecordsFromMemory(const uint8_t *pBytes, int64_t nLength,
                                                               bool isReadNow, uint32_t uSetVersion,
                                                               uint16_t uOwnerTypeID)
{
  OzmSerializedMemorySource_c oSource(pBytes, nLength);
  return ReadSerializedRecords(oSource, 0, isReadNow, uSetVersion, uOwnerTypeID);
}

bool OzmPropertyDataSetBase_c::ReadSerializedRecords(OzmSerializedSource_c &rSource, int64_t nOffset, bool,
                                                     uint32_t uSetVersion, uint16_t uOwnerTypeID)
{
  Clear();
  const bool isTagged = uSetVersion == 1009009;
  const int64_t nSize = rSource.GetSize();
  while (true) {
    if (!isTagged) {
      if (nOffset >= nSize) return true;
      OzmPropertyData_c cRead("OzmPropertyDataSetBase_c::ReadSerializedRecords");
      const int64_t nRead = OzmPropertyData_ReadSerialized(&cRead, nullptr, rSource, nOffset);
      if (nRead == 0) {
        Clear();
        return false;
      }
      // A record whose values were missing is skipped; it has no name to go by.
      if (cRead.GetCount() != 0 || cRead.GetName().GetNonNullBuffer()[0] != 0)
        if (OzmPropertyData_c *pcRecord = GetOrCreatePropertyData(cRead.GetName(), 1)) {
          pcRecord->Assign(cRead);
          pcRecord->SetFlag(0, cRead.GetFlag(0));
        }
      nOffset += nRead;
      continue;
    }
    char acTag[17] = {};
    if (nSize - nOffset <= 16 || !rSource.ReadAt(nOffset, acTag, 16)) return true;
    // A tag is exactly 16 characters.
    if (strlen(acTag) != 16) return false;
    const char *szName = OzmKnownShapePropertyDataRoles_c::GetRoleNameByTag(acTag);
    if (!szName && uOwnerTypeID != 0)
      szName = OzmKnownShapePropertyDataRoles_c::GetRoleNameForTypeAndTag(uOwnerTypeID, acTag);
    const std::string sName = szName ? szName : acTag;
    OzmPropertyData_c cRead("OzmPropertyDataSetBase_c::ReadSerializedRecords");
    const int64_t nRead = OzmPropertyData_ReadSerialized(&cRead, nullptr, rSource, nOffset + 16);
    if (nRead == 0) {
      Clear();
      return false;
    }
    if (OzmPropertyData_c *pcRecord = GetOrCreatePropertyData(sName.c_str(), 1)) {
      pcRecord->Assign(cRead);
      pcRecord->SetFlag(0, cRead.GetFlag(0));
      pcRecord->SetName(sName.c_str());
    }
    nOffset += 16 + nRead;
  }
}

OzmPropertyDataSetBinary_c::~OzmPropertyDataSetBinary_c() = default;
