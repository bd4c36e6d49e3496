#include "4_ObjectModel/OzmObjSerialization.h"

#include "3_Collections/OzmGrowingList.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmGrowingListSubObj.h"
#include "4_ObjectModel/OzmMapSubObject.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjStore.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmStrongObjRef.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "4_ObjectModel/OzmXMLSerializer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t c_uSkippedMemberFlags = 0x2 | 0x100 | 0x200;
constexpr uint32_t c_uNotSavedContainerFlag = 0x200;

thread_local int32_t t_nParseDepth = 0;
uint16_t g_aTypeSubstitutes[65536] = {}; // 0: none; filled at start-up

int64_t NowMs()
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

const char *TypeName(uint16_t uTypeID)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(uTypeID);
  return pType ? pType->GetName() : "";
}

bool IsContainerMember(const OzmSubObjType_c *pMember)
{
  return pMember && OzmStrongObjRef_IsContainerType(pMember->GetTypeID());
}

OzmStrongObjRefContainer_c *ContainerOf(OzmObj_c *pObj, const OzmSubObjType_c *pMember)
{
  return reinterpret_cast<OzmStrongObjRefContainer_c *>((char *)pObj + pMember->GetOffset());
}

// The object-reference containers of the type after the first (the child list every object inherits).
template <typename FN> void ForEachSavedContainer(OzmObj_c *pObj, FN fn)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(pObj->GetOzmObjType());
  bool isFirst = true;
  for (int32_t i = 0; pType && i < pType->GetSubObjCount(); ++i) {
    const OzmSubObjType_c *pMember = pType->GetSubObj(i);
    if (!IsContainerMember(pMember)) continue;
    if (isFirst) {
      isFirst = false;
      continue;
    }
    if (!fn(pMember, ContainerOf(pObj, pMember))) return;
  }
}

// The item type the container's descriptor names, else "OzmObj".
const char *ItemTypeName(const OzmStrongObjRefContainer_c *pContainer)
{
  const OzmSubObjType_c *pDescriptor = pContainer->GetDescriptor();
  const uint16_t uItemType = pDescriptor ? OzmGrowingList_GetListItemObjType(pDescriptor) : 0;
  const OzmObjType_c *pType = uItemType ? OzmObjType_GetObjType(uItemType) : nullptr;
  return pType && !OzmStrongObjRef_IsContainerType(uItemType) ? pType->GetName() : "OzmObj";
}

int64_t ScopeIDOf(const OzmObj_c *pOwner)
{
  const OzmObj_c *pScope = pOwner ? pOwner->GetPersistentIDScope() : nullptr;
  return pScope ? pScope->GetOzmObjID() : -1;
}

// --- Property handlers ------------------------------------------------------------------------------

void WriteProperty(void *pValue, uint16_t uValueType, OzmECSerializeSubObject_c *pContext,
                   const OzmSubObjType_c *pDescriptor, OzmObj_c *pOwner);

void BeginProperty(OzmECSerializeSubObject_c *pContext, uint16_t uValueType, bool isAttribute)
{
  if (pContext->isListItem || !pContext->PropertyDescriptor) return;
  pContext->pSerializer->BeginProperty(TypeName(uValueType),
                                       pContext->PropertyDescriptor->GetNameWithoutPrefix(), isAttribute);
}

void EndProperty(OzmECSerializeSubObject_c *pContext, bool isAttribute)
{
  if (!pContext->isListItem) pContext->pSerializer->EndProperty(isAttribute);
}

OzmECSerializeSubObject_c *AsWriter(OzmEC_c *pContext)
{
  auto *p = static_cast<OzmECSerializeSubObject_c *>(pContext);
  return p && p->pSerializer ? p : nullptr;
}

void SerializePlain(void *pValue, uint16_t uValueType, OzmEC_c *pEC)
{
  OzmECSerializeSubObject_c *pContext = AsWriter(pEC);
  const OzmObjType_c *pType = OzmObjType_GetObjType(uValueType);
  if (!pContext || !pType) return;
  const int32_t nMembers = pType->GetSubObjCount();
  BeginProperty(pContext, uValueType, nMembers == 0);
  if (nMembers > 0) {
    OzmReusableEC_tc<OzmECSerializeSubObject_c> oPooled;
    oPooled->ResetForReuse();
    oPooled->cDirectory = pContext->cDirectory;
    oPooled->pSerializer = pContext->pSerializer;
    pContext->pSerializer->BeginComposite(pType->GetName());
    for (int32_t i = 0; i < nMembers; ++i) {
      const OzmSubObjType_c *pMember = pType->GetSubObj(i);
      WriteProperty((char *)pValue + pMember->GetOffset(), pMember->GetTypeID(), oPooled.Get(), pMember,
                    pContext->pcSubObjOwner);
    }
    pContext->pSerializer->EndComposite();
  } else {
    OzmReusableEC_tc<OzmECWriteASCII_c> oWriter;
    oWriter->cText.Clear();
    oWriter->pcOutput = &oWriter->cText;
    oWriter->szBaseFolder = pContext->cDirectory.GetTextOrNull();
    oWriter->isNested = 0;
    oWriter->isCompact = 0;
    oWriter->isBinary = 0;
    oWriter->uFirstOption = 1;
    oWriter->nSecondOption = 2;
    oWriter->isOmit = 1;
    oWriter->eOriginalEventType = OzmECWriteASCII_c::GetEventType();
    OzmObj_TriggerSubObjEvent(pValue, uValueType, pContext->pcSubObjOwner, pContext->PropertyDescriptor,
                              OzmECWriteASCII_c::GetEventType(), oWriter.Get());
    pContext->pSerializer->WritePropertyValue(oWriter->cText.GetNonNullBuffer(), !pContext->isListItem);
  }
  EndProperty(pContext, nMembers == 0);
}

void SerializeItems(OzmGrowingListBase_c &rList, uint16_t uItemType, OzmECSerializeSubObject_c *pContext)
{
  if (rList.GetCount() == 0 || !uItemType) return;
  OzmReusableEC_tc<OzmECSerializeSubObject_c> oPooled;
  oPooled->ResetForReuse();
  oPooled->cDirectory = pContext->cDirectory;
  oPooled->pSerializer = pContext->pSerializer;
  oPooled->isListItem = 1;
  for (int32_t i = 0; i < rList.GetCount(); ++i)
    WriteProperty(rList.GetItemAddress(i), uItemType, oPooled.Get(), pContext->PropertyDescriptor,
                  pContext->pcSubObjOwner);
}

void SerializeList(void *pValue, uint16_t uValueType, OzmEC_c *pEC)
{
  OzmECSerializeSubObject_c *pContext = AsWriter(pEC);
  if (!pContext) return;
  BeginProperty(pContext, uValueType, false);
  SerializeItems(
      *static_cast<OzmGrowingListBase_c *>(pValue),
      OzmGrowingList_AskItemType(uValueType, pContext->pcSubObjOwner, pContext->PropertyDescriptor),
      pContext);
  EndProperty(pContext, false);
}

void SerializeMap(void *pValue, uint16_t uValueType, OzmEC_c *pEC)
{
  OzmECSerializeSubObject_c *pContext = AsWriter(pEC);
  if (!pContext) return;
  BeginProperty(pContext, uValueType, false);
  auto *pMap = static_cast<OzmMapSubObject_c *>(pValue);
  SerializeItems(pMap->GetEntries(), pMap->GetPairTypeID(), pContext);
  EndProperty(pContext, false);
}

void SerializeListByRef(void *, uint16_t uValueType, OzmEC_c *pEC)
{
  OzmECSerializeSubObject_c *pContext = AsWriter(pEC);
  if (!pContext) return;
  BeginProperty(pContext, uValueType, false);
  EndProperty(pContext, false);
}

void WriteProperty(void *pValue, uint16_t uValueType, OzmECSerializeSubObject_c *pContext,
                   const OzmSubObjType_c *pDescriptor, OzmObj_c *pOwner)
{
  OzmObj_TriggerSubObjEvent(pValue, uValueType, pOwner, pDescriptor,
                            OzmECSerializeSubObject_c::GetEventType(), pContext);
}

void ReadText(void *pValue, uint16_t uValueType, OzmObj_c *pOwner, const OzmSubObjType_c *pDescriptor,
              const char *szText, const char *szDirectory)
{
  OzmReusableEC_tc<OzmECReadASCII_c> oReader;
  const char *pCursor = szText;
  oReader->eOriginalEventType = OzmECReadASCII_c::GetEventType();
  oReader->SetInput(&pCursor, (int64_t)strlen(szText));
  oReader->szPath = szDirectory;
  oReader->nNestingLevel = 0;
  oReader->isConstructor = 0;
  oReader->isIDExists = 0;
  oReader->isMergeExistingIDs = 0;
  oReader->isCompact = 0;
  oReader->isBinary = 0;
  OzmObj_TriggerSubObjEvent(pValue, uValueType, pOwner, pDescriptor, OzmECReadASCII_c::GetEventType(),
                            oReader.Get());
}

void DeserializeMembers(void *pValue, const OzmObjType_c *pType, OzmXMLCompositeElement oComposite,
                        OzmECDeSerializeSubObject_c *pContext)
{
  OzmECDeSerializeSubObject_c oInner;
  oInner.cDirectory = pContext->cDirectory;
  for (int32_t i = 0; i < oComposite.GetPropertyCount(); ++i) {
    OzmXMLPropertyElement oProperty = oComposite.GetProperty(i);
    const OzmSubObjType_c *pMember =
        oProperty.GetName() ? pType->FindSubObjByName(oProperty.GetName()) : nullptr;
    if (!pMember) continue;
    oInner.pProperty = &oProperty;
    oInner.nItemIndex = 0;
    OzmObj_TriggerSubObjEvent((char *)pValue + pMember->GetOffset(), pMember->GetTypeID(),
                              pContext->pcSubObjOwner, pMember, OzmECDeSerializeSubObject_c::GetEventType(),
                              &oInner);
  }
}

void DeserializePlain(void *pValue, uint16_t uValueType, OzmEC_c *pEC)
{
  auto *pContext = static_cast<OzmECDeSerializeSubObject_c *>(pEC);
  const OzmObjType_c *pType = OzmObjType_GetObjType(uValueType);
  if (!pContext || !pContext->pProperty || !pType) return;
  OzmXMLPropertyElement *pProperty = pContext->pProperty;
  if (pType->GetSubObjCount() > 0) {
    if (pContext->nItemIndex < pProperty->GetCompositeCount())
      DeserializeMembers(pValue, pType, pProperty->GetComposite(pContext->nItemIndex), pContext);
    return;
  }
  const char *szText = nullptr;
  if (pProperty->HasValue())
    szText = pProperty->GetValue();
  else if (pContext->nItemIndex < pProperty->GetValueCount())
    szText = pProperty->GetValueText(pContext->nItemIndex);
  if (szText)
    ReadText(pValue, uValueType, pContext->pcSubObjOwner, pContext->PropertyDescriptor, szText,
             pContext->cDirectory.GetTextOrNull());
}

void DeserializeItems(OzmGrowingListBase_c &rList, uint16_t uItemType, OzmECDeSerializeSubObject_c *pContext)
{
  const OzmObjType_c *pItemType = OzmObjType_GetObjType(uItemType);
  if (!pItemType || !pContext->pProperty) return;
  rList.RemoveRange(0, rList.GetCount());
  OzmXMLPropertyElement *pProperty = pContext->pProperty;
  const int32_t n =
      pItemType->GetSubObjCount() > 0 ? pProperty->GetCompositeCount() : pProperty->GetValueCount();
  if (n <= 0) return;
  rList.InsertRange(n, 0);
  OzmECDeSerializeSubObject_c oItem;
  oItem.cDirectory = pContext->cDirectory;
  oItem.pProperty = pProperty;
  for (int32_t i = 0; i < n && i < rList.GetCount(); ++i) {
    oItem.nItemIndex = i;
    OzmObj_TriggerSubObjEvent(rList.GetItemAddress(i), uItemType, pContext->pcSubObjOwner,
                              pContext->PropertyDescriptor, OzmECDeSerializeSubObject_c::GetEventType(),
                              &oItem);
  }
}

void DeserializeList(void *pValue, uint16_t uValueType, OzmEC_c *pEC)
{
  auto *pContext = static_cast<OzmECDeSerializeSubObject_c *>(pEC);
  if (!pContext) return;
  DeserializeItems(
      *static_cast<OzmGrowingListBase_c *>(pValue),
      OzmGrowingList_AskItemType(uValueType, pContext->pcSubObjOwner, pContext->PropertyDescriptor),
      pContext);
}

void DeserializeMap(void *pValue, uint16_t, OzmEC_c *pEC)
{
  auto *pContext = static_cast<OzmECDeSerializeSubObject_c *>(pEC);
  if (!pContext) return;
  auto *pMap = static_cast<OzmMapSubObject_c *>(pValue);
  DeserializeItems(pMap->GetEntries(), pMap->GetPairTypeID(), pContext);
}

void DeserializeNothing(void *, uint16_t, OzmEC_c *) {}

// --- Object handlers --------------------------------------------------------------------------------

void ReadPropertiesHandler(OzmObj_c *pObj, OzmEC_c *pEC)
{
  auto *pContext = static_cast<OzmECDeSerializeObjectInternalBegin_c *>(pEC);
  if (!pObj || !pContext || !pContext->pElement) return;
  const OzmObjType_c *pType = OzmObjType_GetObjType(pObj->GetOzmObjType());
  OzmXMLElement_c *pElement = pContext->pElement->GetElement();
  if (!pType || !pElement) return;
  OzmECDeSerializeSubObject_c oContext;
  oContext.cDirectory = pContext->cDirectory;
  OzmXMLChildCursor_c cProperties(pElement, "Property");
  for (int32_t i = 0; i < cProperties.GetCount(); ++i) {
    OzmXMLPropertyElement oProperty(cProperties.Get(i));
    const OzmSubObjType_c *pMember =
        oProperty.GetName() ? pType->FindSubObjByName(oProperty.GetName()) : nullptr;
    if (!pMember || IsContainerMember(pMember)) continue;
    oContext.pProperty = &oProperty;
    oContext.nItemIndex = 0;
    OzmObj_TriggerSubObjEvent((char *)pObj + pMember->GetOffset(), pMember->GetTypeID(), pObj, pMember,
                              OzmECDeSerializeSubObject_c::GetEventType(), &oContext);
  }
}

void ManagerInfoHandler(OzmObj_c *pObj, OzmEC_c *pEC)
{
  auto *pContext = static_cast<OzmECDeSerializeManagerInfo_c *>(pEC);
  if (!pObj || !pContext || !pContext->pElement || !pContext->pLoader || pContext->pResult) return;
  const OzmObjType_c *pType = OzmObjType_GetObjType(pObj->GetOzmObjType());
  OzmXMLElement_c *pElement = pContext->pElement->GetElement();
  if (!pType || !pElement) return;
  const int64_t nObjID = pObj->GetOzmObjID();
  OzmXMLChildCursor_c cManagers(pElement, "Manager");
  for (int32_t i = 0; i < cManagers.GetCount(); ++i) {
    OzmXMLManagerElement oManager(cManagers.Get(i), pContext->pElement->GetFile());
    const OzmSubObjType_c *pMember =
        oManager.GetName() ? pType->FindSubObjByName(oManager.GetName()) : nullptr;
    if (!IsContainerMember(pMember)) continue;
    for (int32_t j = 0; j < oManager.GetObjectCount(); ++j) {
      // A handler may have deleted the owner.
      if (OzmObj_GetOzmObjByID(nObjID) != pObj) return;
      OzmObj_c *pChild = nullptr;
      OzmEC_c *pResult = pContext->pLoader->CreateObjectForElement(
          ContainerOf(pObj, pMember), oManager.GetObject(j), pContext->cDirectory.GetNonNullBuffer(),
          pContext->cFilePath.GetNonNullBuffer(), &pChild, pContext->isMakeReadOnly != 0);
      if (pResult) {
        pContext->pResult = pResult;
        return;
      }
    }
  }
}

OzmEC_c *Serialization(const char *szMessage)
{
  return OzmECException_c::CreateSerialization(szMessage);
}

OzmEC_c *Deserialization(const char *szMessage, int64_t nObjID)
{
  return OzmECException_c::CreateDeserialization(szMessage, nObjID);
}

// Triggers the context on the object, then on each parent, until a handler fails it or stops it.
template <typename CONTEXT> void TriggerUpTheChain(OzmObj_c *pObj, uint16_t uEvent, CONTEXT *pContext)
{
  for (OzmObj_c *p = pObj; p && !pContext->isFailed && !pContext->isEventHandled; p = p->GetParentObj())
    OzmObj_TriggerEvent(p, uEvent, pContext, 1);
}

} // namespace

// ---------------------------------------------------------------------------------------------------

void OzmObjSerialization_RegisterHandlers()
{
  struct Kind_s
  {
    const char *szKind;
    OzmSubObjEventHandler_t pWrite;
    OzmSubObjEventHandler_t pRead;
  };
  const Kind_s aKinds[] = {
      {"OzmSubObject", &SerializePlain, &DeserializePlain},
      {"OzmGrowingList", &SerializeList, &DeserializeList},
      {"OzmGrowingListByRef", &SerializeListByRef, &DeserializeNothing},
      {"OzmMapSubObject", &SerializeMap, &DeserializeMap},
  };
  for (const Kind_s &r : aKinds) {
    const uint16_t uKind = OzmObj_FindRegisteredTypeID(r.szKind);
    if (!uKind) continue;
    OzmObjType_SetTypeEventHandlerByID(uKind, OzmECSerializeSubObject_c::GetEventType(), r.pWrite);
    OzmObjType_SetTypeEventHandlerByID(uKind, OzmECDeSerializeSubObject_c::GetEventType(), r.pRead);
  }
  const uint16_t uObj = OzmObj_FindRegisteredTypeID("OzmObj");
  OzmObjType_SetEventHandlerByID(uObj, OzmECDeSerializeManagerInfo_c::GetEventType(), &ManagerInfoHandler);
  OzmObjType_SetEventHandlerByID(uObj, OzmECDeSerializeObjectInternalBegin_c::GetEventType(),
                                 &ReadPropertiesHandler);
}

void OzmObjSerialization_UnregisterHandlers() {}

void OzmObj_MakeFileNameFromID(int64_t nID, OzmString_c *pName)
{
  static const char c_szDigits[] = "!#$'()+-0123456789=@[]^_abcdefghijklmnopqrstuvwxyz{}~";
  static_assert(sizeof(c_szDigits) == 54);
  char aName[12];
  uint64_t u = (uint64_t)nID;
  for (int i = 0; i < 11; ++i) {
    aName[i] = c_szDigits[u % 53];
    u /= 53;
  }
  aName[11] = 0;
  pName->Assign(aName);
}

void OzmObj_MakeFileNameFromID(const OzmObj_c *pObj, OzmString_c *pName)
{
  OzmObj_MakeFileNameFromID(pObj ? pObj->GetOzmObjID() : 0, pName);
}

void OzmObjSerialization_SetTypeSubstitute(uint16_t uTypeID, uint16_t uSubstituteID)
{
  g_aTypeSubstitutes[uTypeID] = uSubstituteID;
}

uint16_t OzmObjSerialization_GetTypeSubstitute(uint16_t uTypeID)
{
  return g_aTypeSubstitutes[uTypeID] ? g_aTypeSubstitutes[uTypeID] : uTypeID;
}

bool OzmObjSerialization_IsParseStringInProgress()
{
  return t_nParseDepth != 0;
}

void OzmObjSerialization_AdjustParseDepth(int32_t n)
{
  t_nParseDepth += n;
}

bool OzmObjSerialization_IsPersisted(const OzmObj_c *pObj)
{
  return pObj && pObj->IsPersistentInTree();
}

void OzmObjSerialization_AskSerializationInfo(OzmObj_c *pObj, OzmECRequestSerializationInfo_c *pContext)
{
  for (OzmObj_c *p = pObj; p && !pContext->isEventHandled; p = p->GetParentObj())
    OzmObj_TriggerEvent(p, OzmECRequestSerializationInfo_c::GetEventType(), pContext, 1);
}

bool OzmObjSerialization_IsPlainFileName(const char *szName)
{
  if (!szName || !*szName || !strcmp(szName, ".") || !strcmp(szName, "..")) return false;
  size_t n = 0;
  for (; szName[n]; ++n)
    if (szName[n] == '/' || szName[n] == '\\' || (unsigned char)szName[n] < 0x20 || n >= 200) return false;
  return true;
}

namespace {

template <typename CONTEXT> bool CheckVersion(CONTEXT *pContext, double rMinimum, const char *szTypeName)
{
  const OzmXMLObjFile_c *pFile = pContext && pContext->pElement ? pContext->pElement->GetFile() : nullptr;
  if (!pFile || rMinimum <= pFile->GetVersion()) return true;
  char aMessage[1200];
  snprintf(aMessage, sizeof(aMessage),
           "Serialization version not supported for %s.\n  Stored version:  %.2f\n  Minimum version: %.2f\n"
           "  File:            %s",
           szTypeName ? szTypeName : "", pFile->GetVersion(), rMinimum,
           pFile->GetPath() ? pFile->GetPath() : "");
  if (pContext->pResult) pContext->pResult->Release();
  pContext->pResult = Deserialization(aMessage, -1);
  return false;
}

} // namespace

bool OzmObjSerialization_CheckVersion(OzmECDeSerializeObjectInternalBegin_c *pContext, double rMinimum,
                                      const char *szTypeName)
{
  return CheckVersion(pContext, rMinimum, szTypeName);
}

bool OzmObjSerialization_CheckVersion(OzmECDeSerializeObjectInternal_c *pContext, double rMinimum,
                                      const char *szTypeName)
{
  return CheckVersion(pContext, rMinimum, szTypeName);
}

// --- Saver ------------------------------------------------------------------------------------------

OzmObjSerializationSaver_c::OzmObjSerializationSaver_c(bool isWithProgress, int32_t nIntervalMs)
    : m_nIntervalMs(nIntervalMs)
{
  aFlags[0] = true;
  aFlags[4] = true;
  if (isWithProgress) {
    m_pProgress = std::make_unique<OzmECSerializationProgress_c>();
  }
  m_nLastReportMs = NowMs();
}

OzmObjSerializationSaver_c::~OzmObjSerializationSaver_c() = default;

void OzmObjSerializationSaver_c::PlanObjectFile(OzmObj_c *pObj, const char *szPathWithoutExtension)
{
  if (!pObj) return;
  m_isAllInline = true;
  AddFileEntry(szPathWithoutExtension, pObj, nullptr, false);
}

void OzmObjSerializationSaver_c::AddDirectoryEntry(const char *szPath, OzmObj_c *pOwner,
                                                   OzmStrongObjRefContainer_c *pContainer, bool isInline)
{
  OzmSerializationDirEntry_s oEntry;
  oEntry.sPath = szPath ? szPath : "";
  for (char &c : oEntry.sPath)
    if (c == '\\') c = '/';
  oEntry.nOwnerID = pOwner ? pOwner->GetOzmObjID() : -1;
  oEntry.pContainer = pContainer;
  oEntry.isInline = isInline;
  if (pContainer) m_mContainerEntry[pContainer] = (int32_t)m_lDirectories.size();
  m_lDirectories.push_back(std::move(oEntry));
}

void OzmObjSerializationSaver_c::AddFileEntry(const char *szPath, OzmObj_c *pObj,
                                              OzmStrongObjRefContainer_c *pContainer, bool isInline)
{
  OzmSerializationFileEntry_s oEntry;
  oEntry.sPath = szPath ? szPath : "";
  oEntry.nObjID = pObj ? pObj->GetOzmObjID() : -1;
  oEntry.pContainer = pContainer;
  oEntry.isInline = isInline;
  oEntry.isReadOnly = pObj && pObj->IsReadOnly();
  if (pObj) m_mObjectEntry[oEntry.nObjID] = (int32_t)m_lFiles.size();
  if (pContainer) m_mContainerFileEntry[pContainer] = (int32_t)m_lFiles.size();
  m_lFiles.push_back(std::move(oEntry));
}

OzmSerializationFileEntry_s *OzmObjSerializationSaver_c::FindObjectEntry(const OzmObj_c *pObj)
{
  auto it = pObj ? m_mObjectEntry.find(pObj->GetOzmObjID()) : m_mObjectEntry.end();
  return it == m_mObjectEntry.end() ? nullptr : &m_lFiles[(size_t)it->second];
}

OzmSerializationFileEntry_s *
OzmObjSerializationSaver_c::FindContainerFileEntry(const OzmStrongObjRefContainer_c *pContainer)
{
  auto it = m_mContainerFileEntry.find(pContainer);
  return it == m_mContainerFileEntry.end() ? nullptr : &m_lFiles[(size_t)it->second];
}

const OzmSerializationDirEntry_s *
OzmObjSerializationSaver_c::FindContainerEntry(const OzmStrongObjRefContainer_c *pContainer) const
{
  auto it = m_mContainerEntry.find(pContainer);
  return it == m_mContainerEntry.end() ? nullptr : &m_lDirectories[(size_t)it->second];
}

void OzmObjSerializationSaver_c::PlanObject(OzmObj_c *pObj, const char *szDirectory, bool isInline,
                                            bool isForce)
{
  if (!pObj) return;
  OzmECRequestSerializationInfo_c oContext;
  ForEachSavedContainer(pObj, [&](const OzmSubObjType_c *pMember, OzmStrongObjRefContainer_c *pContainer) {
    if (!(pMember->GetFlags() & c_uNotSavedContainerFlag))
      PlanContainer(pContainer, &oContext, szDirectory, isInline, isForce);
    return OzmObj_GetOzmObjByID(pObj->GetOzmObjID()) == pObj;
  });
}

void OzmObjSerializationSaver_c::PlanContainer(OzmStrongObjRefContainer_c *pContainer,
                                               OzmECRequestSerializationInfo_c *pContext,
                                               const char *szDirectory, bool isInline, bool isForce)
{
  OzmObj_c *pOwner = pContainer ? pContainer->GetOwnerObj() : nullptr;
  if (!pOwner || !pContext) return;
  std::vector<int64_t> lChildren;
  for (int32_t i = 0; i < pContainer->GetNumObjs(); ++i)
    if (OzmObj_c *pChild = pContainer->GetObjAt(i); OzmObjSerialization_IsPersisted(pChild))
      lChildren.push_back(pChild->GetOzmObjID());
  if (lChildren.empty() && !aFlags[3]) return;

  pContext->ResetForReuse();
  pContext->PropertyDescriptor = pContainer->GetDescriptor();
  pContext->pcSubObjOwner = pOwner;
  OzmObjSerialization_AskSerializationInfo(pOwner, pContext);
  // The objects of a container stored inside the owner's file go there too.
  const bool isContainerInline = isInline || (pContext->isInline && !pContext->isKeepSeparate);
  const OzmObjType_c *pItemType =
      OzmObjType_GetObjType(OzmObj_FindRegisteredTypeID(ItemTypeName(pContainer)));
  const bool isSavedOnItsOwn = pItemType && (pItemType->ImplementsInterface("ISaveCopySerializableObject") ||
                                             pItemType->ImplementsInterface("IStandAloneSerializableObject"));
  if (!isForce && !isContainerInline && isSavedOnItsOwn) return;

  std::string sDirectory = szDirectory ? szDirectory : "";
  const std::string sSub = pContext->cSubDirectory.GetNonNullBuffer();
  if (!isContainerInline && !sSub.empty() && OzmObjSerialization_IsPlainFileName(sSub.c_str()))
    sDirectory = sDirectory.empty() ? sSub : sDirectory + "/" + sSub;
  AddDirectoryEntry(sDirectory.c_str(), pOwner, pContainer, isContainerInline);
  const std::string sFile = pContext->cFileName.GetNonNullBuffer();
  if (!sFile.empty() && OzmObjSerialization_IsPlainFileName(sFile.c_str()))
    AddFileEntry((sDirectory + "/" + sFile).c_str(), nullptr, pContainer, isContainerInline);

  for (int64_t nChild : lChildren) {
    OzmObj_c *pChild = OzmObj_GetOzmObjByID(nChild);
    if (!pChild || pChild->GetContainer() != pContainer) continue;
    pContext->ResetForReuse();
    pContext->isParentInline = isContainerInline ? 1 : 0;
    pContext->pcSubObjOwner = pChild;
    OzmObjSerialization_AskSerializationInfo(pChild, pContext);
    const bool isChildInline = isContainerInline || (pContext->isInline && !pContext->isKeepSeparate);
    std::string sName = pContext->cFileName.GetNonNullBuffer();
    if (!sName.empty()) {
      // A name that would leave the directory is replaced by the one made from the id.
      if (!OzmObjSerialization_IsPlainFileName(sName.c_str())) {
        OzmString_c cName;
        OzmObj_MakeFileNameFromID(pChild, &cName);
        sName = cName.GetNonNullBuffer();
      }
      AddFileEntry((sDirectory + "/" + sName).c_str(), pChild, nullptr, isContainerInline);
    }
    pChild = OzmObj_GetOzmObjByID(nChild);
    if (pChild) PlanObject(pChild, sDirectory.c_str(), isChildInline, isForce);
  }
}

bool OzmObjSerializationSaver_c::NeedsWriting(OzmObj_c *pObj)
{
  return NeedsWriting(pObj, 0);
}

bool OzmObjSerializationSaver_c::NeedsWriting(OzmObj_c *pObj, int32_t nDepth)
{
  if (!pObj || nDepth > 4096) return false;
  if (pObj->IsPersistentAndModified()) return true;
  bool isNeeded = false;
  ForEachSavedContainer(pObj, [&](const OzmSubObjType_c *, OzmStrongObjRefContainer_c *pContainer) {
    isNeeded = !FindContainerFileEntry(pContainer) && ContainerNeedsWriting(pContainer, nDepth + 1);
    return !isNeeded;
  });
  return isNeeded;
}

bool OzmObjSerializationSaver_c::ContainerNeedsWriting(OzmStrongObjRefContainer_c *pContainer, int32_t nDepth)
{
  const OzmSubObjType_c *pDescriptor = pContainer->GetDescriptor();
  if (!pDescriptor || (pDescriptor->GetFlags() & c_uNotSavedContainerFlag)) return false;
  const OzmSerializationDirEntry_s *pEntry = FindContainerEntry(pContainer);
  if (m_isAllInline ? pEntry && !pEntry->isInline : !pEntry || !pEntry->isInline) return false;
  for (int32_t i = 0; i < pContainer->GetNumObjs(); ++i) {
    OzmObj_c *pChild = pContainer->GetObjAt(i);
    if (OzmObjSerialization_IsPersisted(pChild) && NeedsWriting(pChild, nDepth)) return true;
  }
  return false;
}

OzmEC_c *OzmObjSerializationSaver_c::SerializeObject(OzmObj_c *pObj, OzmXMLSerializer_c *pSerializer,
                                                     const char *szDirectory)
{
  if (!pObj || !pSerializer) return nullptr;
  const OzmObjType_c *pType = OzmObjType_GetObjType(pObj->GetOzmObjType());
  if (!pType) return nullptr;
  const int64_t nID = pObj->GetOzmObjID();
  pSerializer->BeginObject(pType->GetName(), OzmObj_MakePersistentID(pObj, nID));
  m_lWritten.push_back(nID);

  OzmECSerializeObjectInternal_c oInternal;
  oInternal.cDirectory.Assign(szDirectory ? szDirectory : "");
  oInternal.pSerializer = pSerializer;
  oInternal.pSaver = this;
  OzmObj_TriggerEventAllLevels(pObj, OzmECSerializeObjectInternal_c::GetEventType(), &oInternal, 0);
  if (OzmObj_GetOzmObjByID(nID) != pObj) return Serialization("Object deleted while it was serialized");

  {
    OzmReusableEC_tc<OzmECSerializeSubObject_c> oPooled;
    oPooled->ResetForReuse();
    oPooled->cDirectory = oInternal.cDirectory;
    oPooled->pSerializer = pSerializer;
    const bool isSaveDefaults = OzmObjStore_GetSaveDefaultSubObjects();
    for (int32_t i = 0; i < pType->GetSubObjCount(); ++i) {
      const OzmSubObjType_c *pMember = pType->GetSubObj(i);
      if ((pMember->GetFlags() & c_uSkippedMemberFlags) || IsContainerMember(pMember) ||
          oInternal.IsExcluded(pMember))
        continue;
      // A member that holds its default is left out; the loader's new object starts with it.
      if (!isSaveDefaults && OzmObj_IsSubObjDefault(pObj, pMember)) continue;
      WriteProperty((char *)pObj + pMember->GetOffset(), pMember->GetTypeID(), oPooled.Get(), pMember, pObj);
    }
  }

  OzmEC_c *pResult = nullptr;
  ForEachSavedContainer(pObj, [&](const OzmSubObjType_c *, OzmStrongObjRefContainer_c *pContainer) {
    if (FindContainerFileEntry(pContainer)) return true;
    pResult = SerializeManager(&oInternal, pContainer, pSerializer, szDirectory);
    return pResult == nullptr;
  });
  if (!pResult) pSerializer->EndObject();
  return pResult;
}

OzmEC_c *OzmObjSerializationSaver_c::SerializeManager(OzmECSerializeObjectInternal_c *pExclusions,
                                                      OzmStrongObjRefContainer_c *pContainer,
                                                      OzmXMLSerializer_c *pSerializer,
                                                      const char *szDirectory)
{
  if (!pContainer) return nullptr;
  const OzmSubObjType_c *pDescriptor = pContainer->GetDescriptor();
  if (!pDescriptor || (pDescriptor->GetFlags() & c_uNotSavedContainerFlag)) return nullptr;
  if (pExclusions && pExclusions->IsExcluded(pDescriptor)) return nullptr;
  const OzmSerializationDirEntry_s *pEntry = FindContainerEntry(pContainer);
  if (!pEntry && !m_isAllInline) return nullptr;
  if (pEntry && !pEntry->isInline) {
    // The children have files of their own: only their stored ids, in container order.
    OzmGrowingList_tc<int64_t> lIDs{"OzmObjSerializationSaver IDList"};
    for (int32_t i = 0; i < pContainer->GetNumObjs(); ++i) {
      OzmObj_c *pChild = pContainer->GetObjAt(i);
      if (OzmObjSerialization_IsPersisted(pChild))
        lIDs.Append(OzmObj_MakePersistentID(pChild, pChild->GetOzmObjID()));
    }
    pSerializer->BeginManager(ItemTypeName(pContainer), pDescriptor->GetNameWithoutPrefix(), &lIDs, false);
    pSerializer->EndManager();
    return nullptr;
  }
  pSerializer->BeginManager(ItemTypeName(pContainer), pDescriptor->GetNameWithoutPrefix(), nullptr, true);
  OzmEC_c *pResult = nullptr;
  for (int32_t i = 0; i < pContainer->GetNumObjs() && !pResult; ++i) {
    OzmObj_c *pChild = pContainer->GetObjAt(i);
    if (!OzmObjSerialization_IsPersisted(pChild)) continue;
    pResult = SerializeObject(pChild, pSerializer, szDirectory);
    if (!pResult) ReportProgress(pChild, &pResult);
  }
  if (!pResult) pSerializer->EndManager();
  return pResult;
}

void OzmObjSerializationSaver_c::ReportProgress(OzmObj_c *pObj, OzmEC_c **ppResult)
{
  ++m_nReported;
  if (!m_pProgress) return;
  const int64_t nNow = NowMs();
  if (nNow - m_nLastReportMs <= m_nIntervalMs && nNow >= m_nLastReportMs && m_nIntervalMs != 0) return;
  m_pProgress->SetProgress(m_lFiles.empty() ? 0.0f : (float)m_nReported / (float)m_lFiles.size());
  if (pObj) TriggerUpTheChain(pObj, OzmECSerializationProgress_c::GetEventType(), m_pProgress.get());
  m_nLastReportMs = nNow;
  if (m_pProgress->isFailed)
    *ppResult = Serialization("Serialization failed during progress reporting");
  else if (m_pProgress->IsCancel)
    *ppResult = OzmECException_c::CreateOperationCanceled("Serialization canceled");
}

OzmEC_c *OzmObjSerializationSaver_c::WriteObjectFile(OzmObj_c *pObj, const char *szPath)
{
  OzmXMLSerializer_c cWriter(szPath);
  OzmString_c cPath(szPath), cDirectory;
  OzmString_c::GetDirectory(cDirectory, cPath);
  if (OzmEC_c *pResult = SerializeObject(pObj, &cWriter, cDirectory.GetNonNullBuffer())) return pResult;
  OzmEC_c *pResult = nullptr;
  ReportProgress(pObj, &pResult);
  if (pResult) return pResult;
  if (!cWriter.WriteDocumentFrame((int32_t)m_lFiles.size()))
    return Serialization("Failed to serialize object");
  return nullptr;
}

OzmEC_c *OzmObjSerializationSaver_c::WriteContainerFile(OzmStrongObjRefContainer_c *pContainer,
                                                        const char *szPath)
{
  OzmXMLSerializer_c cWriter(szPath);
  OzmString_c cPath(szPath), cDirectory;
  OzmString_c::GetDirectory(cDirectory, cPath);
  if (OzmEC_c *pResult = SerializeManager(nullptr, pContainer, &cWriter, cDirectory.GetNonNullBuffer()))
    return pResult;
  if (!cWriter.WriteDocumentFrame(pContainer->GetNumObjs()))
    return Serialization("Failed to serialize object");
  return nullptr;
}

// --- Loader -----------------------------------------------------------------------------------------

OzmObjSerialization_c::OzmObjSerialization_c(int32_t nIntervalMs, const char *szRootDirectory,
                                             OzmObj_c *pRoot)
    : m_pRoot(pRoot), m_nRootID(pRoot ? pRoot->GetOzmObjID() : -1),
      m_sRootDirectory(szRootDirectory ? szRootDirectory : ""), m_nIntervalMs(nIntervalMs)
{
  for (char &c : m_sRootDirectory)
    if (c == '\\') c = '/';
  m_pProgress = std::make_unique<OzmECDeSerializationProgress_c>();
  m_nLastReportMs = NowMs();
}

OzmObjSerialization_c::~OzmObjSerialization_c()
{
  if (!m_isCompleted) {
    // Only what this loader made goes: objects that existed before keep their state.
    for (auto it = m_lRecords.rbegin(); it != m_lRecords.rend(); ++it)
      if ((*it)->isNew) OzmObj_DeleteOzmObjByID((*it)->nObjID, 1);
  }
}

OzmEC_c *OzmObjSerialization_c::ReportError(const char *szDirectory, const char *szFile,
                                            const char *szMessage, OzmObj_c *pObj, bool isDelete,
                                            bool isDescribe)
{
  OzmObj_c *pTarget = pObj ? pObj : (OzmObj_GetOzmObjByID(m_nRootID) == m_pRoot ? m_pRoot : nullptr);
  OzmECDeSerializationError_c oError;
  oError.Fill(pTarget, szDirectory, szFile, szMessage, isDelete, isDescribe);
  for (OzmObj_c *p = pTarget; p && !oError.IsCancel && !oError.isEventHandled; p = p->GetParentObj())
    OzmObj_TriggerEvent(p, OzmECDeSerializationError_c::GetEventType(), &oError, 1);
  if (isDelete && oError.nDeleteObjID >= 0) m_lToDelete.push_back(oError.nDeleteObjID);
  if (oError.IsCancel) {
    m_pProgress->IsCancel = 1;
    return OzmECException_c::CreateOperationCanceled("DeSerialization canceled");
  }
  return nullptr;
}

OzmEC_c *OzmObjSerialization_c::CreateObjectForElement(OzmStrongObjRefContainer_c *pContainer,
                                                       const OzmXMLObjectElement &rElement,
                                                       const char *szDirectory, const char *szPath,
                                                       OzmObj_c **ppResult, bool isMakeReadOnly)
{
  *ppResult = nullptr;
  // A reload of an object that lies in no container fills the object itself.
  if (!pContainer && (isReplace || isReload) && rElement.GetType() && rElement.GetID() > 0) {
    OzmObj_c *pExisting = OzmObj_GetOzmObjByID(rElement.GetID());
    if (pExisting && !pExisting->GetContainer() &&
        pExisting->GetOzmObjType() ==
            OzmObjSerialization_GetTypeSubstitute(OzmObj_FindRegisteredTypeID(rElement.GetType()))) {
      auto pRecord = std::make_unique<OzmObjSerializationRecord_s>();
      pRecord->nObjID = rElement.GetID();
      pRecord->oElement = rElement;
      pRecord->sFilePath = szPath ? szPath : "";
      m_lRecords.push_back(std::move(pRecord));
      *ppResult = pExisting;
      return nullptr;
    }
  }
  if (!pContainer) {
    std::string sMessage = "No default parent/manager could be found for type ";
    sMessage += rElement.GetType() ? rElement.GetType() : "";
    return ReportError("", "", sMessage.c_str(), nullptr, false, false);
  }
  if (!rElement.GetType()) return nullptr;
  uint16_t uType = OzmObj_FindRegisteredTypeID(rElement.GetType());
  if (!uType) return nullptr;
  uType = OzmObjSerialization_GetTypeSubstitute(uType);
  // Files are outside input: they make only the kinds of objects that are stored in them (scene objects),
  // never the engine's own (threads, inboxes, contexts ...).
  if (!OzmObjType_IsTextCreatable(uType)) return nullptr;
  OzmObj_c *pOwner = pContainer->GetOwnerObj();
  const int64_t nStored = rElement.GetID();
  const int64_t nScope = ScopeIDOf(pOwner);
  const int64_t nID = nScope >= 0 ? OzmObj_MapIDThroughScope(nScope, nStored) : nStored;
  if (nID <= 0) return nullptr;
  if (!pContainer->AcceptsType(uType, pContainer->GetDescriptor())) return nullptr;

  OzmObj_c *pObj = OzmObj_GetOzmObjByID(nID);
  bool isNew = false;
  if (pObj) {
    if (!isReplace && !isReload) {
      char aMessage[200];
      snprintf(aMessage, sizeof(aMessage),
               "Object being deserialized has ID that already exists in scope (Persisted ID: %lld Scoped ID: "
               "%lld)",
               (long long)nID, (long long)nStored);
      return ReportError(szDirectory, szPath, aMessage, pObj, false, false);
    }
    // An existing object of another type is neither filled nor recorded.
    if (pObj->GetOzmObjType() != uType) return nullptr;
  } else {
    pObj = OzmObj_Create(pOwner, uType, {.pContainer = pContainer, .nObjectID = nID, .isNotify = false});
    if (!pObj) return nullptr;
    isNew = true;
  }
  auto pRecord = std::make_unique<OzmObjSerializationRecord_s>();
  pRecord->nObjID = pObj->GetOzmObjID();
  pRecord->isNew = isNew;
  pRecord->oElement = rElement;
  pRecord->sFilePath = szPath ? szPath : "";
  m_lRecords.push_back(std::move(pRecord));
  if (isMakeReadOnly && !isImport) pObj->MakeReadOnly();

  OzmECDeSerializeManagerInfo_c oManagers;
  oManagers.cDirectory.Assign(szDirectory ? szDirectory : "");
  oManagers.cFilePath.Assign(szPath ? szPath : "");
  oManagers.isMakeReadOnly = isMakeReadOnly ? 1 : 0;
  oManagers.pElement = &m_lRecords.back()->oElement;
  oManagers.pLoader = this;
  const int64_t nObjID = pObj->GetOzmObjID();
  OzmObj_TriggerEvent(pObj, OzmECDeSerializeManagerInfo_c::GetEventType(), &oManagers, 0);
  if (oManagers.pResult) return oManagers.pResult;
  *ppResult = OzmObj_GetOzmObjByID(nObjID);
  return nullptr;
}

OzmEC_c *OzmObjSerialization_c::LoadXMLFile(OzmStrongObjRefContainer_c *pContainer, const char *szDirectory,
                                            const char *szPath, bool isMakeReadOnly, bool isMarkReadOnly)
{
  if (!szPath) return nullptr;
  if (m_lProcessed.count(szPath)) return nullptr;
  struct stat oStat;
  if (stat(szPath, &oStat) != 0) {
    std::string sMessage = std::string("File '") + szPath + "' does not exist";
    return Deserialization(sMessage.c_str(), -1);
  }
  auto pFile = std::make_unique<OzmXMLObjFile_c>();
  if (!pFile->Load(szPath)) {
    std::string sMessage = std::string("File '") + szPath + "' failed to load and parse correctly";
    if (pFile->GetError()) (sMessage += ": ") += pFile->GetError();
    return ReportError(szDirectory, szPath, sMessage.c_str(),
                       pContainer ? pContainer->GetOwnerObj() : nullptr, false, true);
  }
  OzmXMLObjFile_c *pParsed = pFile.get();
  m_lFiles.push_back(std::move(pFile));
  const bool isReadOnly = pParsed->IsReadOnly() || isMakeReadOnly || isMarkReadOnly;
  int32_t nProcessed = 0;
  const int32_t nCount = pParsed->GetObjectCount();
  for (int32_t i = 0; i < nCount; ++i) {
    const size_t nFirst = m_lRecords.size();
    OzmObj_c *pObj = nullptr;
    OzmXMLObjectElement oElement = pParsed->GetObjectElement(i);
    if (OzmEC_c *pResult =
            CreateObjectForElement(pContainer, oElement, szDirectory, szPath, &pObj, isReadOnly))
      return pResult;
    if (!pObj) continue;
    if (m_nFirstTopLevel < 0) m_nFirstTopLevel = pObj->GetOzmObjID();
    if (m_nExpected == 0) m_nExpected = pParsed->GetObjectCountHint();
    if (!isImport) {
      OzmString_c cPath(szPath);
      pObj->SetSerializationPath(&cPath);
    }
    pObj->SetPersisted(false);
    if (OzmEC_c *pResult = DeserializeObjects(nFirst, m_lRecords.size())) return pResult;
    ++nProcessed;
  }
  if (nProcessed == nCount) m_lProcessed.insert(szPath);
  return nullptr;
}

OzmEC_c *OzmObjSerialization_c::ReportProgress(OzmObj_c *pObj)
{
  ++m_nCounted;
  const float fValue = m_nExpected > 0 ? std::min(1.0f, (float)m_nCounted / (float)m_nExpected) : 0.0f;
  const int64_t nNow = NowMs();
  if (nNow - m_nLastReportMs <= m_nIntervalMs && nNow >= m_nLastReportMs && m_nIntervalMs != 0 &&
      (fValue < 1.0f || m_fLastProgress >= 1.0f))
    return nullptr;
  m_pProgress->SetProgress(fValue);
  TriggerUpTheChain(pObj, OzmECDeSerializationProgress_c::GetEventType(), m_pProgress.get());
  m_nLastReportMs = nNow;
  m_fLastProgress = fValue;
  if (m_pProgress->isFailed) return Deserialization("Deserialization failed during progress reporting", -1);
  if (m_pProgress->IsCancel) return OzmECException_c::CreateOperationCanceled("DeSerialization canceled");
  return nullptr;
}

OzmEC_c *OzmObjSerialization_c::DeserializeObjects(size_t nFirst, size_t nLast)
{
  auto isSkipped = [&](const OzmObjSerializationRecord_s &r) { return !r.isNew && isReload && !isReplace; };
  for (size_t i = nFirst; i < nLast; ++i) {
    const OzmObjSerializationRecord_s &r = *m_lRecords[i];
    OzmObj_c *pObj = OzmObj_GetOzmObjByID(r.nObjID);
    if (!pObj || isSkipped(r)) continue;
    OzmECDeSerializeObjectInternalBegin_c oBegin;
    OzmString_c::GetDirectory(oBegin.cDirectory, OzmString_c(r.sFilePath.c_str()));
    oBegin.pElement = &r.oElement;
    oBegin.pLoader = this;
    OzmObj_TriggerEvent(pObj, OzmECDeSerializeObjectInternalBegin_c::GetEventType(), &oBegin, 0);
    if (oBegin.pResult) return oBegin.pResult;
  }
  for (size_t i = nFirst; i < nLast; ++i) {
    const OzmObjSerializationRecord_s &r = *m_lRecords[i];
    OzmObj_c *pObj = OzmObj_GetOzmObjByID(r.nObjID);
    if (!pObj || isSkipped(r)) continue;
    OzmECDeSerializeObjectInternal_c oInternal;
    OzmString_c::GetDirectory(oInternal.cDirectory, OzmString_c(r.sFilePath.c_str()));
    oInternal.pElement = &r.oElement;
    oInternal.pLoader = this;
    OzmObj_TriggerEventAllLevels(pObj, OzmECDeSerializeObjectInternal_c::GetEventType(), &oInternal, 0);
    if (oInternal.pResult) return oInternal.pResult;
    pObj = OzmObj_GetOzmObjByID(r.nObjID);
    if (!pObj) continue;
    if (!isImport && !oInternal.cName.IsEmpty()) pObj->SetSerializationPath(&oInternal.cName);
    OzmXMLElement_c *pElement = r.oElement.GetElement();
    if (pElement && OzmXMLElement_CountChildren(pElement, "Context") > 0) {
      OzmECDeSerializeObject_c oSupplement;
      oSupplement.cSerializationDirectory = oInternal.cDirectory;
      OzmXMLChildCursor_c cContexts(pElement, "Context");
      for (int32_t j = 0; j < cContexts.GetCount(); ++j) {
        OzmXMLContextElement oContext(cContexts.Get(j));
        oSupplement.cObjectContext.Set(oContext.GetKey(), oContext.GetText());
      }
      TriggerUpTheChain(pObj, OzmECDeSerializeObject_c::GetEventType(), &oSupplement);
      if (oSupplement.isFailed)
        return Deserialization("Deserialization failed during external supplemental deserialization",
                               r.nObjID);
    }
    if (OzmEC_c *pResult = ReportProgress(pObj)) return pResult;
  }
  for (size_t i = nFirst; i < nLast; ++i) {
    const OzmObjSerializationRecord_s &r = *m_lRecords[i];
    OzmObj_c *pObj = OzmObj_GetOzmObjByID(r.nObjID);
    if (!pObj) continue;
    OzmString_c cDirectory;
    OzmString_c::GetDirectory(cDirectory, OzmString_c(r.sFilePath.c_str()));
    if (OzmEC_c *pResult =
            LoadChildFiles(pObj, cDirectory.GetNonNullBuffer(), pObj->IsReadOnly() && !isImport))
      return pResult;
    pObj = OzmObj_GetOzmObjByID(r.nObjID);
    if (!pObj) continue;
    if (OzmEC_c *pResult = ResolveManagerChildren(pObj, r.oElement)) return pResult;
  }
  return nullptr;
}

OzmEC_c *OzmObjSerialization_c::ResolveManagerChildren(OzmObj_c *pObj, const OzmXMLObjectElement &rElement)
{
  OzmXMLElement_c *pElement = rElement.GetElement();
  const OzmObjType_c *pType = OzmObjType_GetObjType(pObj->GetOzmObjType());
  if (!pElement || !pType) return nullptr;
  const int64_t nScope = ScopeIDOf(pObj);
  auto toStored = [&](int64_t nID) { return nScope >= 0 ? OzmObj_MapIDThroughScope(nScope, nID) : nID; };
  OzmXMLChildCursor_c cManagers(pElement, "Manager");
  for (int32_t m = 0; m < cManagers.GetCount(); ++m) {
    OzmXMLManagerElement oManager(cManagers.Get(m), rElement.GetFile());
    if (oManager.GetIDCount() == 0 || !oManager.GetName()) continue;
    const OzmSubObjType_c *pMember = pType->FindSubObjByName(oManager.GetName());
    if (!IsContainerMember(pMember)) continue;
    OzmStrongObjRefContainer_c *pContainer = ContainerOf(pObj, pMember);
    std::vector<int64_t> lOrder, lCurrent;
    for (int32_t i = 0; i < oManager.GetIDCount(); ++i)
      lOrder.push_back(oManager.GetID(i));
    for (int32_t i = 0; i < pContainer->GetNumObjs(); ++i)
      lCurrent.push_back(toStored(pContainer->GetObjAt(i)->GetOzmObjID()));
    for (int64_t nStored : lCurrent)
      if (std::find(lOrder.begin(), lOrder.end(), nStored) == lOrder.end()) lOrder.push_back(nStored);
    std::vector<int64_t> lKept;
    for (int64_t nStored : lOrder) {
      OzmObj_c *pChild = OzmObj_GetOzmObjByID(toStored(nStored));
      if (pChild && pContainer->FindObj(pChild) >= 0) {
        lKept.push_back(nStored);
        continue;
      }
      char aMessage[400];
      snprintf(
          aMessage, sizeof(aMessage),
          "Manager with name '%s' for type '%s' was saved with a child whose persisted ID is %lld but that "
          "child was not deserialized; this may or may not be an error.",
          oManager.GetName(), oManager.GetType() ? oManager.GetType() : "", (long long)nStored);
      if (OzmEC_c *pResult = ReportError("", "", aMessage, pObj, false, true)) return pResult;
    }
    if (lKept == lCurrent) continue;
    for (size_t i = 0; i < lKept.size(); ++i) {
      OzmObj_c *pChild = OzmObj_GetOzmObjByID(toStored(lKept[i]));
      const int32_t nFrom = pContainer->FindObj(pChild);
      if (nFrom < 0 || nFrom == (int32_t)i) continue;
      OzmObj_ChangeParent(pChild, pObj, false, 0, pContainer, (int32_t)i);
    }
  }
  return nullptr;
}

OzmEC_c *OzmObjSerialization_c::LoadChildFiles(OzmObj_c *pObj, const std::string &sDirectory, bool isReadOnly)
{
  // Each level of files lies one directory deeper; a tree deeper than this is not one the saver wrote.
  constexpr int32_t c_nMaxDepth = 256;
  if (m_nChildFileDepth >= c_nMaxDepth)
    return ReportError(sDirectory.c_str(), "", "Object directories nested too deeply", pObj, false, false);
  const int64_t nObjID = pObj->GetOzmObjID();
  OzmObjSerializationSaver_c cPlan(false, 1000);
  cPlan.aFlags[3] = true;
  cPlan.PlanObject(pObj, sDirectory.c_str(), false, true);
  struct Depth_s
  {
    int32_t &r;
    explicit Depth_s(int32_t &rDepth) : r(rDepth) { ++r; }
    ~Depth_s() { --r; }
  } oDepth(m_nChildFileDepth);
  for (int32_t i = 0; i < cPlan.GetDirectoryCount(); ++i) {
    const OzmSerializationDirEntry_s &rEntry = cPlan.GetDirectory(i);
    // A container without a directory of its own lists its children's files by name (below), the
    // directory itself holds the files of others.
    if (rEntry.isInline || rEntry.nOwnerID != nObjID || !rEntry.pContainer || rEntry.sPath == sDirectory)
      continue;
    if (OzmObj_GetOzmObjByID(nObjID) != pObj) return nullptr;
    if (OzmEC_c *pResult = CollectFiles(rEntry.pContainer, rEntry.sPath.c_str(), true, isReadOnly))
      return pResult;
  }
  for (int32_t i = 0; i < cPlan.GetFileCount(); ++i) {
    const OzmSerializationFileEntry_s &rEntry = cPlan.GetFile(i);
    if (!rEntry.pContainer || rEntry.pContainer->GetOwnerObj() != pObj) continue;
    if (OzmObj_GetOzmObjByID(nObjID) != pObj) return nullptr;
    const std::string sPath = rEntry.sPath + ".osf";
    struct stat oStat;
    if (stat(sPath.c_str(), &oStat) != 0 || !S_ISREG(oStat.st_mode)) continue;
    OzmString_c cDirectory;
    OzmString_c::GetDirectory(cDirectory, OzmString_c(sPath.c_str()));
    OzmObjSerialization_AdjustParseDepth(1);
    OzmEC_c *pResult = LoadXMLFile(rEntry.pContainer, cDirectory.GetNonNullBuffer(), sPath.c_str(), false,
                                   isReadOnly || rEntry.isReadOnly);
    OzmObjSerialization_AdjustParseDepth(-1);
    if (pResult) return pResult;
  }
  return nullptr;
}

OzmEC_c *OzmObjSerialization_c::CollectFiles(OzmStrongObjRefContainer_c *pContainer, const char *szDirectory,
                                             bool isAllowEmpty, bool isReadOnly)
{
  std::vector<std::string> lFiles;
  if (DIR *pDir = szDirectory ? opendir(szDirectory) : nullptr) {
    while (dirent *pEntry = readdir(pDir)) {
      const size_t n = strlen(pEntry->d_name);
      if (n <= 4 || strcmp(pEntry->d_name + n - 4, ".osf") != 0) continue;
      const std::string sFile = std::string(szDirectory) + "/" + pEntry->d_name;
      struct stat oStat;
      if (stat(sFile.c_str(), &oStat) == 0 && S_ISREG(oStat.st_mode)) lFiles.push_back(sFile);
    }
    closedir(pDir);
  }
  std::sort(lFiles.begin(), lFiles.end());
  if (lFiles.empty() && !isAllowEmpty) {
    const std::string sMessage =
        std::string("Empty directories not allowed; no serialization files found in directory: ") +
        (szDirectory ? szDirectory : "");
    return ReportError("", "", sMessage.c_str(), nullptr, false, false);
  }
  for (const std::string &sFile : lFiles) {
    OzmObjSerialization_AdjustParseDepth(1);
    OzmEC_c *pResult = LoadXMLFile(pContainer, szDirectory, sFile.c_str(), isReadOnly, isReadOnly);
    OzmObjSerialization_AdjustParseDepth(-1);
    if (pResult) return pResult;
  }
  return nullptr;
}

OzmEC_c *OzmObjSerialization_c::Finish()
{
  for (const auto &pRecord : m_lRecords) {
    OzmObj_c *pObj = OzmObj_GetOzmObjByID(pRecord->nObjID);
    if (!pObj) continue;
    OzmECDeSerializeObjectInternalPreUpdate_c oPre;
    oPre.pRecord = pRecord.get();
    oPre.pLoader = this;
    OzmObj_TriggerEventAllLevels(pObj, OzmECDeSerializeObjectInternalPreUpdate_c::GetEventType(), &oPre, 0);
    if (oPre.pResult) return oPre.pResult;
  }
  for (int64_t nID : m_lToDelete)
    OzmObj_DeleteOzmObjByID(nID, 1);
  for (const auto &pRecord : m_lRecords)
    if (OzmObj_c *pObj = OzmObj_GetOzmObjByID(pRecord->nObjID)) {
      OzmECUpdateInternalData_c oUpdate;
      oUpdate.isFullUpdate = 1;
      OzmObj_UpdateInternalData(pObj, &oUpdate);
    }
  for (const auto &pRecord : m_lRecords)
    if (OzmObj_c *pObj = OzmObj_GetOzmObjByID(pRecord->nObjID)) {
      OzmECDeSerializeObjectInternalEnd_c oEnd;
      oEnd.pLoader = this;
      OzmObj_TriggerEventAllLevels(pObj, OzmECDeSerializeObjectInternalEnd_c::GetEventType(), &oEnd, 0);
    }
  for (const auto &pRecord : m_lRecords)
    if (OzmObj_c *pObj = OzmObj_GetOzmObjByID(pRecord->nObjID)) pObj->SetModified(isImport);
  m_isCompleted = true;
  return nullptr;
}

// --- Files ------------------------------------------------------------------------------------------

namespace {

bool ReadWhole(const char *szPath, std::string *pText)
{
  FILE *pFile = fopen(szPath, "rb");
  if (!pFile) return false;
  struct stat oStat;
  const bool isRead =
      fstat(fileno(pFile), &oStat) == 0 && oStat.st_size >= 0 &&
      (pText->resize((size_t)oStat.st_size), fread(pText->data(), 1, pText->size(), pFile) == pText->size());
  fclose(pFile);
  return isRead;
}

} // namespace

bool OzmObjSerialization_IsSameFile(const char *szA, const char *szB)
{
  struct stat oA, oB;
  if (stat(szA, &oA) != 0 || stat(szB, &oB) != 0 || oA.st_size != oB.st_size) return false;
  std::string sA, sB;
  return ReadWhole(szA, &sA) && ReadWhole(szB, &sB) && sA == sB;
}

namespace {

bool SyncFile(const char *szPath)
{
  const int nFile = open(szPath, O_RDONLY);
  if (nFile < 0) return false;
  const bool isSynced = fsync(nFile) == 0;
  close(nFile);
  return isSynced;
}

} // namespace

OzmEC_c *OzmObjSerialization_SaveObjectFile(OzmObj_c *pObj, const char *szPath)
{
  if (!pObj || !szPath || !*szPath) return OzmECException_c::CreateArgumentNull("szPath");
  const std::string sPath = szPath;
  const std::string sTemporary = sPath + ".htmp";
  OzmObjSerializationSaver_c cSaver(false, 1000);
  cSaver.PlanObjectFile(pObj, sPath.c_str());
  if (OzmEC_c *pResult = cSaver.WriteObjectFile(pObj, sTemporary.c_str())) {
    unlink(sTemporary.c_str());
    return pResult;
  }
  if (OzmObjSerialization_IsSameFile(sPath.c_str(), sTemporary.c_str())) {
    unlink(sTemporary.c_str()); // unchanged: the file stays as it is
    cSaver.SetCompleted();
    return nullptr;
  }
  if (!SyncFile(sTemporary.c_str()) || rename(sTemporary.c_str(), sPath.c_str()) != 0) {
    unlink(sTemporary.c_str());
    return Serialization("Failed to serialize object");
  }
  cSaver.SetCompleted();
  pObj->SetModified(false);
  return nullptr;
}

OzmEC_c *OzmObjSerialization_LoadObjectFile(OzmStrongObjRefContainer_c *pContainer, const char *szPath,
                                            OzmObj_c **ppFirst)
{
  if (ppFirst) *ppFirst = nullptr;
  if (!pContainer || !szPath) return OzmECException_c::CreateArgumentNull("szPath");
  OzmString_c cPath(szPath), cDirectory;
  OzmString_c::GetDirectory(cDirectory, cPath);
  OzmObjSerialization_c cLoader(1000, cDirectory.GetNonNullBuffer(), pContainer->GetOwnerObj());
  OzmObjSerialization_AdjustParseDepth(1);
  OzmEC_c *pResult = cLoader.LoadXMLFile(pContainer, cDirectory.GetNonNullBuffer(), szPath, false, false);
  OzmObjSerialization_AdjustParseDepth(-1);
  if (!pResult) pResult = cLoader.Finish();
  if (pResult) return pResult;
  if (ppFirst) *ppFirst = OzmObj_GetOzmObjByID(cLoader.GetFirstTopLevelID());
  return nullptr;
}
