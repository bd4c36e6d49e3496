#include "2_SceneObjects/OzmEditScene.h"

#include "0_BasicTypes/OzmObjStoreTextSeam.h"
#include "2_Misc/OzmLog.h"
#include "2_SceneObjects/OzmSceneObjInfo.h"
#include "4_ObjectModel/OzmECPost.h"
#include "4_ObjectModel/OzmECSubObjChanged.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmGrowingListSubObj.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmStrongObjRef.h"
#include "4_ObjectModel/OzmSubObjText.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

std::atomic<int32_t> g_nEditDepth{0};
OzmSubObjTypeContextObjRef_c g_oAnyObject(0, 1);

constexpr int32_t c_nMaxSetParentIDs = 4096;

// --- Registration of the record types ----------------------------------------------------------------

template <typename RECORD> void OnCopyRecord(void *pValue, uint16_t, OzmEC_c *pContext)
{
  const auto *pCopy = static_cast<const OzmECCopySubObj_c *>(pContext);
  if (!pCopy) return;
  if (pCopy->isConstruct) new (pValue) RECORD();
  if (pCopy->pSource == pValue) return;
  *static_cast<RECORD *>(pValue) = pCopy->pSource ? *static_cast<const RECORD *>(pCopy->pSource) : RECORD();
}

struct RecordMember_s
{
  const char *szValueType;
  int32_t nOffset;
  const char *szName;
  bool isObjRef;
};

template <typename RECORD>
void RegisterRecord(const char *szName, const char *szPlural, const char *szListName,
                    std::initializer_list<RecordMember_s> aMembers)
{
  const uint16_t uType = OzmObjType_Register(szName, "OzmSubObject", (uint32_t)sizeof(RECORD), szName,
                                             szPlural, szName, "", nullptr);
  OzmObjType_SetTypeEventHandlerByID(uType, OzmECCopySubObj_c::GetEventType(), &OnCopyRecord<RECORD>);
  for (const RecordMember_s &r : aMembers)
    OzmObjType_AddSubObj(szName, r.szValueType, r.nOffset, r.szName, r.szName, r.szName, 0, "Behavior",
                         r.isObjRef ? &g_oAnyObject : nullptr, nullptr);
  const std::string sListPlural = std::string(szListName) + "s";
  OzmGrowingList_RegisterValueListKind(szListName, "OzmGrowingList", szListName, sListPlural.c_str(),
                                       szListName, szName);
}

const char *const c_aszRecordTypes[] = {
    "OzmDeserializeObjInfoGrowingList", "OzmDeserializeObjInfo",
    "OzmSetParentInfoGrowingList",      "OzmSetParentInfo",
    "OzmDeleteObjInfoGrowingList",      "OzmDeleteObjInfo",
    "OzmCreateObjInfoGrowingList",      "OzmCreateObjInfo",
    "OzmSetSubObjValueInfoGrowingList", "OzmSetSubObjValueInfo",
};

// --- Applying a command --------------------------------------------------------------------------------

OzmObj_c *LocalObj(int64_t nObjID)
{
  return nObjID == -1 ? nullptr : OzmObj_GetOzmObjByID(nObjID);
}

// The member a path names on the object ("a.b" reaches the member b of the compound member a); null when
// any part is missing.
void *FindMemberByPath(OzmObj_c *pObj, const std::string &sPath, const OzmSubObjType_c **ppDescriptor)
{
  *ppDescriptor = nullptr;
  size_t nStart = 0;
  void *pValue = nullptr;
  uint16_t uValueType = 0;
  while (nStart <= sPath.size()) {
    const size_t nDot = sPath.find('.', nStart);
    const std::string sPart =
        sPath.substr(nStart, nDot == std::string::npos ? std::string::npos : nDot - nStart);
    if (sPart.empty()) return nullptr;
    const OzmSubObjType_c *pMember = nullptr;
    if (!pValue) {
      pMember = OzmObjType_FindSubObj(pObj->GetOzmObjType(), sPart.c_str());
      if (pMember) pValue = reinterpret_cast<char *>(pObj) + pMember->GetOffset();
    } else {
      pValue = OzmObjType_FindSubObjOfValue(pValue, uValueType, sPart.c_str(), &pMember);
    }
    if (!pMember || !pValue) return nullptr;
    *ppDescriptor = pMember;
    uValueType = pMember->GetTypeID();
    if (nDot == std::string::npos) return pValue;
    nStart = nDot + 1;
  }
  return nullptr;
}

// The parent's strong-reference member of that name, else null (the default container).
OzmStrongObjRefContainer_c *FindNamedContainer(OzmObj_c *pParent, const char *szName)
{
  if (!szName || !*szName) return nullptr;
  const OzmObjType_c *pType = OzmObjType_GetObjType(pParent->GetOzmObjType());
  const Ozm::KavraLib::IPropertyDescriptor *pMember = pType ? pType->FindProperty(szName) : nullptr;
  if (!pMember) return nullptr;
  for (int32_t i = 0; i < pParent->GetObjRefContainerCount(); ++i)
    if (pParent->GetObjRefContainerDescriptor(i) == pMember) return pParent->GetObjRefContainer(i);
  return nullptr;
}

// The first of the parent's strong-reference containers that takes objects of the type; null when none.
OzmStrongObjRefContainer_c *FindContainerForType(OzmObj_c *pParent, uint16_t uType)
{
  for (int32_t i = 0; i < pParent->GetObjRefContainerCount(); ++i) {
    OzmStrongObjRefContainer_c *pContainer = pParent->GetObjRefContainer(i);
    if (pContainer && pContainer->AcceptsType(uType, pParent->GetObjRefContainerDescriptor(i)))
      return pContainer;
  }
  return nullptr;
}

// One set-value record's change: the object, the member and the change context holding the old and new
// values.
struct Change_s
{
  int64_t nObjID;
  const OzmSubObjType_c *pDescriptor;
  void *pMember;
  std::unique_ptr<OzmECSubObjChanged_c> pContext;
};

void ApplySetValue(const OzmSetSubObjValueInfo_c &rRecord, std::vector<Change_s> *pChanges)
{
  OzmObj_c *pObj = LocalObj(rRecord.gObjTarget.nObjID);
  if (!pObj) return;
  std::string sPath = rRecord.cSubObj.GetNonNullBuffer();
  const size_t nCut = sPath.find('\xA8');
  if (nCut != std::string::npos) sPath.resize(nCut);
  const OzmSubObjType_c *pDescriptor = nullptr;
  void *pMember = FindMemberByPath(pObj, sPath, &pDescriptor);
  if (!pMember || (pDescriptor->GetFlags() & 0x100)) return;
  std::unique_ptr<OzmECSubObjChanged_c> pContext;
  if (!(pDescriptor->GetFlags() & 0x20000)) {
    pContext = std::make_unique<OzmECSubObjChanged_c>();
    OzmECSubObjChanged_c::CaptureOldValue(pContext.get(), pObj, pDescriptor);
  }
  const char *pCursor = rRecord.cInternalValue.GetNonNullBuffer();
  OzmECReadASCII_c oReader;
  oReader.SetInput(&pCursor, (int64_t)strlen(pCursor));
  OzmSubObjText_Read(&oReader, pMember, pDescriptor->GetTypeID(), pObj, pDescriptor);
  if (pContext) {
    OzmECSubObjChanged_c::CaptureNewValue(pContext.get(), pObj, pDescriptor);
    pChanges->push_back({OzmObj_GetOzmObjID(pObj), pDescriptor, pMember, std::move(pContext)});
  }
}

void ApplyCommand(OzmECEditScene_c *pCommand)
{
  OzmChangedObjGrowingList_t loChanged("_lcOzmChangedObj");
  OzmEditSceneCounts_s oCounts;
  pCommand->CollectChangedObjects(&loChanged, &oCounts);

  OzmECEditScene_AddEditDepth(1);
  for (int32_t i = 0; i < pCommand->lcCreateObjInfo.GetCount(); ++i) {
    const OzmCreateObjInfo_c &r = pCommand->lcCreateObjInfo[i];
    OzmObj_c *pParent = LocalObj(r.oParent);
    // Clients may create only the kinds of object that outside input may create.
    if (!pParent || !r.eObjType || !OzmObjType_GetObjType(r.eObjType) ||
        !OzmObjType_IsTextCreatable(r.eObjType))
      continue;
    OzmObj_CreateOzmObj(pParent, FindNamedContainer(pParent, r.cStrongObjRefContainer.GetNonNullBuffer()),
                        r.eObjType, nullptr, 1, r.oNewObjID, 1, nullptr, -1);
  }
  OzmECEditScene_AddEditDepth(-1);

  for (int32_t i = 0; i < pCommand->lcDeleteObjInfo.GetCount(); ++i)
    if (OzmObj_c *pObj = LocalObj(pCommand->lcDeleteObjInfo[i].gObjTarget.nObjID))
      OzmObj_DeleteOzmObj(pObj, 1);

  for (int32_t i = 0; i < pCommand->lcSetParentInfo.GetCount(); ++i) {
    const OzmSetParentInfo_c &r = pCommand->lcSetParentInfo[i];
    OzmObj_c *pObj = LocalObj(r.oObjTarget);
    OzmObj_c *pNewParent = LocalObj(r.oNewParent);
    if (!pObj || !pNewParent) continue;
    if (OzmStrongObjRefContainer_c *pContainer = FindContainerForType(pNewParent, pObj->GetOzmObjType()))
      OzmObj_ChangeParent(pObj, pNewParent, false, 1, pContainer, -1);
  }

  std::vector<Change_s> vChanges;
  for (int32_t i = 0; i < pCommand->lcSetSubObjValueInfo.GetCount(); ++i)
    ApplySetValue(pCommand->lcSetSubObjValueInfo[i], &vChanges);

  for (int32_t i = 0; i < pCommand->lcDeserializeObjInfo.GetCount(); ++i) {
    const OzmDeserializeObjInfo_c &r = pCommand->lcDeserializeObjInfo[i];
    OzmObj_c *pParent = LocalObj(r.oParent);
    if (!pParent) continue;
    OzmGrowingList_tc<int64_t> loNewlyCreated("loNewlyCreated");
    OzmObjStoreTextSeam_ParseText(pParent, r.cString.GetNonNullBuffer(), true, &loNewlyCreated);
  }

  for (int32_t i = 0; i < loChanged.GetCount(); ++i) {
    const int64_t nID = loChanged[i];
    OzmObj_c *pObj = LocalObj(nID);
    if (!pObj) continue;
    OzmObj_ClearErrorMessage();
    {
      OzmReusableEC_tc<OzmECUpdateInternalData_c> oUpdate;
      OzmObj_UpdateInternalData(pObj, oUpdate.Get());
    }
    pObj = LocalObj(nID);
    if (!pObj) continue;
    if (const char *szError = OzmObj_GetErrorMessage()) {
      // The object refused: its edited members go back, the error goes to the log.
      for (Change_s &r : vChanges)
        if (r.nObjID == nID) OzmECSubObjChanged_c::RestoreOldValue(r.pContext.get(), pObj, r.pDescriptor);
      OzmLog_c::Message(4, "Kavra", "%s\n", szError);
      continue;
    }
    OzmObj_InvalidateProxyLibCachedSubObjects(pObj);
    for (Change_s &r : vChanges) {
      if (r.nObjID != nID) continue;
      OzmObj_TriggerEvent(pObj, OzmECSubObjChanged_c::GetEventType(), r.pContext.get(), 1);
      if (!(pObj = LocalObj(nID))) break;
    }
    if (pObj) OzmObj_NotifyChange(pObj, 1);
  }
  while (!vChanges.empty())
    vChanges.pop_back(); // last first
}

void OnEditScene(OzmObj_c *pObj, OzmEC_c *pContext)
{
  auto *pCommand = dynamic_cast<OzmECEditScene_c *>(pContext);
  if (!pObj || !pCommand) return;
  if (pCommand->isForceTriggerOnLinkParent && !pObj->IsFullObjIDRoot()) {
    for (OzmObj_c *p = pObj->GetParentObj(); p; p = p->GetParentObj())
      if (p->IsFullObjIDRoot()) {
        OzmObj_TriggerEvent(p, OzmECEditScene_c::GetEventType(), pCommand, 1);
        return;
      }
    return;
  }
  OzmObjHoldScope_c oHold(pObj);
  ApplyCommand(pCommand);
}

void AddCount(std::string *pText, int32_t nCount, const char *szFirst, const char *szLater)
{
  if (!nCount) return;
  *pText += pText->empty() ? szFirst : szLater;
  *pText += nCount == 1 ? std::string("1 object") : std::to_string(nCount) + " objects";
}

void AppendOnce(OzmChangedObjGrowingList_t *pList, int64_t nID)
{
  for (int32_t i = 0; i < pList->GetCount(); ++i)
    if ((*pList)[i] == nID) return;
  pList->Append(nID);
}

OzmECEditScene_c *NewCommand()
{
  OzmObj_c *p = OzmObj_Create(nullptr, OzmECEditScene_c::GetStaticOzmObjType(),
                              {.isRunUpdate = false, .isNotify = false});
  return dynamic_cast<OzmECEditScene_c *>(p);
}

bool Post(const OzmFullObjID_g &gTarget, OzmECEditScene_c *pCommand)
{
  return OzmFullObjID_PostEvent(gTarget, OzmECEditScene_c::GetEventType(), pCommand, 1, nullptr) != 0;
}

} // namespace

// --- The context ----------------------------------------------------------------------------------------

OzmECEditScene_c::OzmECEditScene_c(const OzmECEditScene_c &rOther)
    : OzmEC_tc<OzmECEditScene_c>(rOther), cBmp(rOther.cBmp), cName(rOther.cName),
      lcSetSubObjValueInfo(rOther.lcSetSubObjValueInfo), lcCreateObjInfo(rOther.lcCreateObjInfo),
      lcDeleteObjInfo(rOther.lcDeleteObjInfo), lcSetParentInfo(rOther.lcSetParentInfo),
      lcDeserializeObjInfo(rOther.lcDeserializeObjInfo),
      isTriggerEvenWhenLinkedScenes(rOther.isTriggerEvenWhenLinkedScenes),
      isForceTriggerOnLinkParent(rOther.isForceTriggerOnLinkParent)
{}

OzmECEditScene_c::~OzmECEditScene_c() = default;

void OzmECEditScene_c::RegisterProperties()
{
  typedef OzmECEditScene_c E;
  const char *szType = GetTypeName();
  struct Row_s
  {
    const char *szValueType;
    int32_t nOffset;
    const char *szName;
    const char *szDisplayName;
    const char *szDescription;
  };
  const Row_s aRows[] = {
      {"OzmBmp", (int32_t)offsetof(E, cBmp), "cBmp", "cBmp", "cBmp"},
      {"OzmString", (int32_t)offsetof(E, cName), "cName", "Name", "Name"},
      {"OzmSetSubObjValueInfoGrowingList", (int32_t)offsetof(E, lcSetSubObjValueInfo), "lcSetSubObjValueInfo",
       "Values", "Values to set"},
      {"OzmCreateObjInfoGrowingList", (int32_t)offsetof(E, lcCreateObjInfo), "lcCreateObjInfo", "Values",
       "Values to set"},
      {"OzmDeleteObjInfoGrowingList", (int32_t)offsetof(E, lcDeleteObjInfo), "lcDeleteObjInfo", "Values",
       "Values to set"},
      {"OzmSetParentInfoGrowingList", (int32_t)offsetof(E, lcSetParentInfo), "lcSetParentInfo", "Values",
       "Values to set"},
      {"OzmDeserializeObjInfoGrowingList", (int32_t)offsetof(E, lcDeserializeObjInfo), "lcDeserializeObjInfo",
       "Values", "Values to set"},
      {"BOOL", (int32_t)offsetof(E, isTriggerEvenWhenLinkedScenes), "isTriggerEvenWhenLinkedScenes",
       "isTriggerEvenWhenLinkedScenes", "isTriggerEvenWhenLinkedScenes"},
      {"BOOL", (int32_t)offsetof(E, isForceTriggerOnLinkParent), "isForceTriggerOnLinkParent",
       "isForceTriggerOnLinkParent", "isForceTriggerOnLinkParent"},
  };
  for (const Row_s &r : aRows)
    OzmObjType_AddSubObj(szType, r.szValueType, r.nOffset, r.szName, r.szDisplayName, r.szDescription, 0,
                         "Behavior", nullptr, nullptr);
}

void OzmECEditScene_c::AddSetSubObjValue(const OzmFullObjID_g &gTarget, OzmObj_c *pObj, const char *szSubObj,
                                         const void *pValue)
{
  if (!pObj || !szSubObj || !pValue) return;
  const char *szResolved = OzmObjType_ResolveSubObjName(pObj->GetOzmObjType(), szSubObj);
  const OzmObjType_c *pType = OzmObjType_GetObjType(pObj->GetOzmObjType());
  if (!pType) return;
  // The last member with the name wins.
  const OzmSubObjType_c *pMember = nullptr;
  for (int32_t i = 0; i < pType->GetPropertyCount(); ++i) {
    const auto *p = dynamic_cast<const OzmSubObjType_c *>(pType->GetProperty(i));
    if (p && strcmp(p->GetInternalName(), szResolved) == 0) pMember = p;
  }
  if (!pMember) return;
  OzmSetSubObjValueInfo_c *pRecord = lcSetSubObjValueInfo.AddNew();
  pRecord->cSubObj.Assign(pMember->GetInternalName());
  pRecord->gObjTarget = gTarget;
  OzmECWriteASCII_c oWriter;
  OzmSubObjText_Write(&oWriter, const_cast<void *>(pValue), pMember->GetTypeID(), pObj, pMember);
  pRecord->cInternalValue = oWriter.cText;
  OzmSceneObj_WriteVerboseText(&pRecord->cVisibleValue, const_cast<void *>(pValue), pMember->GetTypeID(),
                               pObj, pMember, 0, 1);
}

void OzmECEditScene_c::CollectChangedObjects(OzmChangedObjGrowingList_t *pChanged,
                                             OzmEditSceneCounts_s *pCounts) const
{
  for (int32_t i = 0; i < lcSetParentInfo.GetCount(); ++i) {
    AppendOnce(pChanged, lcSetParentInfo[i].oObjTarget);
    AppendOnce(pChanged, lcSetParentInfo[i].oNewParent);
  }
  const int32_t nAfterRelocate = pChanged->GetCount();
  for (int32_t i = 0; i < lcSetSubObjValueInfo.GetCount(); ++i)
    AppendOnce(pChanged, lcSetSubObjValueInfo[i].gObjTarget.nObjID);
  const int32_t nAfterEdit = pChanged->GetCount();
  for (int32_t i = 0; i < lcCreateObjInfo.GetCount(); ++i) {
    AppendOnce(pChanged, lcCreateObjInfo[i].oNewObjID);
    AppendOnce(pChanged, lcCreateObjInfo[i].oParent);
  }
  for (int32_t i = 0; i < lcDeserializeObjInfo.GetCount(); ++i)
    AppendOnce(pChanged, lcDeserializeObjInfo[i].oParent);
  if (!pCounts) return;
  pCounts->nEdit = nAfterEdit - nAfterRelocate;
  pCounts->nCreate = lcCreateObjInfo.GetCount();
  pCounts->nRelocate = lcSetParentInfo.GetCount();
  pCounts->nDeserialize = lcDeserializeObjInfo.GetCount();
}

void OzmECEditScene_c::ResolveMenuActionRecords()
{
  for (int32_t i = 0; i < lcSetSubObjValueInfo.GetCount();) {
    const OzmSetSubObjValueInfo_c &r = lcSetSubObjValueInfo[i];
    const char *szSubObj = r.cSubObj.GetNonNullBuffer();
    if (strcmp(szSubObj, "<DeleteObj>") == 0) {
      lcDeleteObjInfo.AddNew()->gObjTarget = r.gObjTarget;
    } else if (strcmp(szSubObj, "<CreateObj>") == 0) {
      const std::string sValue = r.cInternalValue.GetNonNullBuffer();
      const size_t nColon = sValue.rfind(':');
      const std::string sType = nColon == std::string::npos ? sValue : sValue.substr(0, nColon);
      const std::string sMember = nColon == std::string::npos ? std::string() : sValue.substr(nColon + 1);
      if (const uint16_t uType = OzmObjType_FindIDByName(sType.c_str(), 1)) {
        int64_t nNewID = -1;
        OzmSubObjText_ParseInt64(r.cVisibleValue.GetNonNullBuffer(), &nNewID);
        OzmCreateObjInfo_c oCreate;
        oCreate.oParent = r.gObjTarget.nObjID;
        oCreate.oNewObjID = nNewID;
        oCreate.eObjType = uType;
        oCreate.isInsertFirst = 0;
        oCreate.cStrongObjRefContainer.Assign(sMember.c_str());
        lcCreateObjInfo.Append(oCreate);
      }
    } else if (strcmp(szSubObj, "<SetParent>") == 0) {
      // Decimal ids separated by blanks or commas.
      std::string sIDs = r.cInternalValue.GetNonNullBuffer();
      for (char &c : sIDs)
        if (c == ',') c = ' ';
      const int64_t nNewParent = r.gObjTarget.nObjID;
      size_t nPos = 0;
      for (int32_t nCount = 0; nCount < c_nMaxSetParentIDs;) {
        nPos = sIDs.find_first_not_of(" \t\r\n", nPos);
        if (nPos == std::string::npos) break;
        const size_t nEnd = sIDs.find_first_of(" \t\r\n", nPos);
        const std::string sToken =
            sIDs.substr(nPos, nEnd == std::string::npos ? std::string::npos : nEnd - nPos);
        nPos = nEnd;
        int64_t nID = -1;
        if (!OzmSubObjText_ParseInt64(sToken.c_str(), &nID)) continue;
        OzmSetParentInfo_c *pMove = lcSetParentInfo.AddNew();
        pMove->oObjTarget = nID;
        pMove->oNewParent = nNewParent;
        ++nCount;
        if (nPos == std::string::npos) break;
      }
    } else {
      ++i;
      continue;
    }
    lcSetSubObjValueInfo.RemoveAt(i);
  }
}

void OzmECEditScene_c::GetTypeDisplayName(OzmString_c *pText) const
{
  OzmChangedObjGrowingList_t loChanged("_lcOzmChangedObj");
  OzmEditSceneCounts_s oCounts;
  CollectChangedObjects(&loChanged, &oCounts);
  std::string sText;
  AddCount(&sText, oCounts.nCreate, "Create ", ", create ");
  AddCount(&sText, oCounts.nEdit, "Edit ", ", edit ");
  AddCount(&sText, oCounts.nRelocate, "Relocate ", ", relocate ");
  AddCount(&sText, oCounts.nDeserialize, "Deserialize ", ", deserialize ");
  pText->Assign(sText.empty() ? "(Inactive edit command)" : sText.c_str());
}

int32_t OzmECEditScene_GetEditDepth()
{
  return g_nEditDepth.load(std::memory_order_relaxed);
}

void OzmECEditScene_AddEditDepth(int32_t nDelta)
{
  g_nEditDepth.fetch_add(nDelta, std::memory_order_relaxed);
}

bool OzmEditScene_SetValue(const OzmFullObjID_g &gTarget, const char *szSubObj, const void *pValue,
                           uint16_t uValueType, int32_t isBinary)
{
  if (!szSubObj || !pValue) return false;
  OzmECEditScene_c *pCommand = NewCommand();
  if (!pCommand) return false;
  pCommand->isTriggerEvenWhenLinkedScenes = 1;
  OzmSetSubObjValueInfo_c *pRecord = pCommand->lcSetSubObjValueInfo.AddNew();
  pRecord->gObjTarget = gTarget;
  pRecord->cSubObj.Assign(szSubObj);
  OzmECWriteASCII_c oWriter;
  oWriter.isBinary = (uint8_t)(isBinary != 0);
  OzmSubObjText_Write(&oWriter, const_cast<void *>(pValue), uValueType, nullptr, nullptr);
  pRecord->cInternalValue = oWriter.cText;
  return Post(gTarget, pCommand);
}

bool OzmEditScene_DeleteObj(const OzmFullObjID_g &gTarget)
{
  OzmECEditScene_c *pCommand = NewCommand();
  if (!pCommand) return false;
  pCommand->isTriggerEvenWhenLinkedScenes = 1;
  pCommand->lcDeleteObjInfo.AddNew()->gObjTarget = gTarget;
  return Post(gTarget, pCommand);
}

bool OzmEditScene_MoveObjects(OzmObj_c *pNewParent, const int64_t *pObjIDs, int32_t nCount)
{
  if (!pNewParent || !pObjIDs) return false;
  OzmGrowingList_tc<int64_t> loOzmObjID("loOzmObjID");
  for (int32_t i = 0; i < nCount; ++i)
    if (LocalObj(pObjIDs[i])) loOzmObjID.Append(pObjIDs[i]);
  if (!loOzmObjID.GetCount()) return false;
  OzmECEditScene_c *pCommand = NewCommand();
  if (!pCommand) return false;
  pCommand->isForceTriggerOnLinkParent = 1;
  pCommand->cName.Assign("Move objects");
  for (int32_t i = 0; i < loOzmObjID.GetCount(); ++i) {
    OzmSetParentInfo_c *pMove = pCommand->lcSetParentInfo.AddNew();
    pMove->oObjTarget = loOzmObjID[i];
    pMove->oNewParent = OzmObj_GetOzmObjID(pNewParent);
  }
  OzmFullObjID_g gRoot;
  pNewParent->GetRootFullObjID(&gRoot);
  return Post(gRoot, pCommand);
}

uint16_t OzmECEditScene_GetEventType()
{
  return OzmECEditScene_c::GetEventType();
}

uint16_t OzmECEditScene_GetTypeID()
{
  return OzmECEditScene_c::GetStaticOzmObjType();
}

void OzmEditScene_RegisterTypes()
{
  typedef OzmSetSubObjValueInfo_c V;
  RegisterRecord<V>("OzmSetSubObjValueInfo", "OzmSetSubObjValueInfos", "OzmSetSubObjValueInfoGrowingList",
                    {{"OzmFullObjID", (int32_t)offsetof(V, gObjTarget), "gObjTarget", false},
                     {"OzmString", (int32_t)offsetof(V, cSubObj), "cSubObj", false},
                     {"OzmString", (int32_t)offsetof(V, cInternalValue), "cInternalValue", false},
                     {"OzmString", (int32_t)offsetof(V, cVisibleValue), "cVisibleValue", false}});
  typedef OzmCreateObjInfo_c C;
  RegisterRecord<C>(
      "OzmCreateObjInfo", "OzmCreateObjInfos", "OzmCreateObjInfoGrowingList",
      {{"OzmObjRef", (int32_t)offsetof(C, oParent), "oParent", true},
       {"I64", (int32_t)offsetof(C, oNewObjID), "oNewObjID", false},
       {"OzmObjType", (int32_t)offsetof(C, eObjType), "eObjType", false},
       {"BOOL", (int32_t)offsetof(C, isInsertFirst), "isInsertFirst", false},
       {"OzmString", (int32_t)offsetof(C, cStrongObjRefContainer), "cStrongObjRefContainer", false}});
  typedef OzmDeleteObjInfo_c D;
  RegisterRecord<D>("OzmDeleteObjInfo", "OzmDeleteObjInfos", "OzmDeleteObjInfoGrowingList",
                    {{"OzmFullObjID", (int32_t)offsetof(D, gObjTarget), "gObjTarget", false}});
  typedef OzmSetParentInfo_c P;
  RegisterRecord<P>("OzmSetParentInfo", "OzmSetParentInfos", "OzmSetParentInfoGrowingList",
                    {{"OzmObjRef", (int32_t)offsetof(P, oObjTarget), "oObjTarget", true},
                     {"OzmObjRef", (int32_t)offsetof(P, oNewParent), "oNewParent", true}});
  typedef OzmDeserializeObjInfo_c S;
  RegisterRecord<S>("OzmDeserializeObjInfo", "OzmDeserializeObjInfo", "OzmDeserializeObjInfoGrowingList",
                    {{"OzmObjRef", (int32_t)offsetof(S, oParent), "oParent", true},
                     {"OzmString", (int32_t)offsetof(S, cString), "cString", false}});
  OzmECEditScene_c::RegisterClass("EditScene", "", "ProxyLib");
  OzmObjType_SetEventHandlerByID(OzmObjType_FindIDByName("OzmObj", 0), OzmECEditScene_c::GetEventType(),
                                 &OnEditScene);
}

void OzmEditScene_UnregisterTypes()
{
  if (const uint16_t uRoot = OzmObjType_FindIDByName("OzmObj", 1))
    if (OzmECEditScene_c::GetEventType())
      OzmObjType_SetEventHandlerByID(uRoot, OzmECEditScene_c::GetEventType(), nullptr);
  OzmECEditScene_c::UnregisterClass();
  for (const char *szType : c_aszRecordTypes)
    if (OzmObjType_FindIDByName(szType, 1)) OzmObjType_UnregisterByName(szType, 0);
}
