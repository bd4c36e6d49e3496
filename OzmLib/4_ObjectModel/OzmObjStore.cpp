#include "4_ObjectModel/OzmObjStore.h"

#include <atomic>

#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjText.h"
#include "4_ObjectModel/OzmSubObjType.h"

namespace {

std::atomic<bool> g_isSaveDefaultSubObjects{false};

inline void Add(OzmString_c *pOut, const char *szText, int nLength)
{
  pOut->Add(szText, nLength);
}

// One member: name and framing in the normal layout, the separator in the positional one, the value
// through its kind's handler.
void WriteMember(OzmECWriteASCII_c *pWriter, void *pValue, const OzmSubObjType_c *pMember, OzmObj_c *pOwner,
                 bool isAfterFirst, OzmECIsAtomic_c *pAtomic)
{
  OzmString_c *pOut = pWriter->pcOutput;
  const bool isCompact = pWriter->isCompact != 0;
  if (isCompact) {
    if (isAfterFirst && !pWriter->isBinary) Add(pOut, ",", 1);
  } else {
    OzmSubObjText_Indent(pWriter);
    pOut->Add(pMember->GetInternalName());
  }
  const uint16_t uValueType = pMember->GetTypeID();
  const OzmObjType_c *pValueType = OzmObjType_GetObjType(uValueType);
  pAtomic->isAtomic = pValueType && pValueType->GetSubObjCount() > 0 ? 0 : 1;
  OzmObj_TriggerSubObjEvent(pValue, uValueType, pOwner, pMember, OzmECIsAtomic_c::GetEventType(), pAtomic);
  const uint8_t isOuterAtomic = pWriter->isCurrentValueAtomic;
  const bool isAtomic = pAtomic->isAtomic != 0;
  pWriter->isCurrentValueAtomic = isAtomic ? 1 : 0;
  if (!isCompact) {
    if (isAtomic)
      Add(pOut, "=", 1);
    else {
      Add(pOut, ":\n", 2);
      OzmSubObjText_Indent(pWriter);
      Add(pOut, "{\n", 2);
    }
  }
  ++pWriter->nIndentationDepth;
  const uint8_t isNested = pWriter->isNested;
  pWriter->isNested = 1;
  OzmObj_TriggerSubObjEvent(pValue, uValueType, pOwner, pMember, OzmECWriteASCII_c::GetEventType(), pWriter);
  pWriter->isNested = isNested;
  --pWriter->nIndentationDepth;
  if (!isCompact) {
    if (isAtomic)
      Add(pOut, ";\n", 2);
    else {
      OzmSubObjText_Indent(pWriter);
      Add(pOut, "}\n", 2);
    }
  }
  pWriter->isCurrentValueAtomic = isOuterAtomic;
}

void WriteChildren(OzmObj_c *pObj, OzmECWriteASCII_c *pWriter)
{
  OzmString_c *pOut = pWriter->pcOutput;
  const uint16_t uWrite = OzmECWriteASCII_c::GetEventType();
  for (int32_t c = 0; c < pObj->GetObjRefContainerCount(); ++c) {
    const OzmSubObjType_c *pMember = pObj->GetObjRefContainerDescriptor(c);
    // Only registered containers are written; the child list always is.
    if (!pMember && c != 0) continue;
    const char *szContainer = pMember ? pMember->GetInternalName() : "";
    OzmStrongObjRefContainer_c *pContainer = pObj->GetObjRefContainer(c);
    // Handlers of the children may change the container: its bounds are checked on every step.
    for (int32_t i = 0; i < pContainer->GetNumObjs(); ++i) {
      OzmObj_c *pChild = pContainer->GetObjAt(i);
      if (!pChild || !pChild->isPersistent) continue;
      OzmSubObjText_Indent(pWriter);
      OzmString_AddCreateObjLine(pOut, pChild, szContainer);
      OzmSubObjText_Indent(pWriter);
      ++pWriter->nIndentationDepth;
      Add(pOut, "{\n", 2);
      const uint8_t isNested = pWriter->isNested;
      pWriter->isNested = 1;
      OzmObj_TriggerEvent(pChild, uWrite, pWriter, 1);
      pWriter->isNested = isNested;
      --pWriter->nIndentationDepth;
      OzmSubObjText_Indent(pWriter);
      Add(pOut, "}\n", 2);
    }
  }
}

} // namespace

void OzmString_AddCreateObjLine(OzmString_c *pOut, const OzmObj_c *pObj, const char *szContainerName)
{
  if (!pOut || !pObj) return;
  const OzmObjType_c *pType = OzmObjType_GetObjType(pObj->GetOzmObjType());
  Add(pOut, "CreateObj(\"", 11);
  pOut->Add(pType ? pType->GetName() : "");
  Add(pOut, "\", \"", 4);
  pOut->Add(szContainerName ? szContainerName : "");
  Add(pOut, "\", ", 3);
  pOut->Add((int64_t)pObj->oSelf);
  Add(pOut, ")\n", 2);
}

void OzmObjStore_WriteObj(OzmObj_c *pObj, OzmECWriteASCII_c *pWriter, bool isWithChildren,
                          bool isWithEnvelope, const char *szContainerName)
{
  if (!pObj || !pWriter || !pWriter->pcOutput) return;
  OzmString_c *pOut = pWriter->pcOutput;
  if (isWithEnvelope) {
    OzmString_AddCreateObjLine(pOut, pObj, szContainerName);
    Add(pOut, "{\n", 2);
  }
  const bool isCompact = pWriter->isCompact != 0;
  if (isCompact) Add(pOut, "{", 1);
  const OzmObjType_c *pType = OzmObjType_GetObjType(pObj->GetOzmObjType());
  if (pType) {
    OzmReusableEC_tc<OzmECIsAtomic_c> oAtomic;
    const bool isSkipDefaults = pWriter->isOmit && !g_isSaveDefaultSubObjects.load(std::memory_order_relaxed);
    bool isAfterFirst = false;
    for (int32_t i = 0; i < pType->GetSubObjCount(); ++i) {
      const OzmSubObjType_c *pMember = pType->GetSubObj(i);
      const uint32_t uFlags = pMember->GetFlags();
      if (uFlags & (OZMSUBOBJ_NO_TEXT | OZMSUBOBJ_NOT_READABLE)) continue;
      if (pWriter->isOmit && (uFlags & OZMSUBOBJ_NOT_MODIFYING)) continue;
      if (isSkipDefaults && OzmObj_IsSubObjDefault(pObj, pMember)) continue;
      WriteMember(pWriter, (char *)pObj + pMember->GetOffset(), pMember, pObj, isAfterFirst, oAtomic.Get());
      isAfterFirst = true;
    }
  }
  if (isCompact) Add(pOut, "}", 1);
  if (isWithChildren) WriteChildren(pObj, pWriter);
  if (isWithEnvelope) Add(pOut, "\n}\n", 3);
}

void OzmObjStore_WriteSubObj(void *pValue, uint16_t uValueType, OzmECWriteASCII_c *pWriter)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(uValueType);
  if (!pValue || !pWriter || !pWriter->pcOutput || !pType || pType->GetSubObjCount() == 0) return;
  OzmObj_c *pOwner = pWriter->pcSubObjOwner;
  OzmReusableEC_tc<OzmECIsAtomic_c> oAtomic;
  for (int32_t i = 0; i < pType->GetSubObjCount(); ++i) {
    const OzmSubObjType_c *pMember = pType->GetSubObj(i);
    if (pMember->GetFlags() & OZMSUBOBJ_NO_TEXT) continue;
    // Separators follow the member positions, so that a positional reader finds every value.
    WriteMember(pWriter, (char *)pValue + pMember->GetOffset(), pMember, pOwner, i > 0, oAtomic.Get());
  }
}

void OzmObjStore_WriteObjText(OzmString_c *pResult, const char *szFilePath, OzmObj_c *pObj,
                              const char *szContainerName, bool isWithEnvelope)
{
  if (!pResult || !pObj) return;
  OzmECWriteASCII_c oWriter(1, 1, 1, 2, 1);
  OzmString_c cFolder;
  if (szFilePath && *szFilePath) OzmString_c::GetDirectory(cFolder, OzmString_c(szFilePath));
  oWriter.szBaseFolder = cFolder.GetTextOrNull();
  OzmObj_TriggerEvent(pObj, OzmECWriteASCII_c::GetEventType(), &oWriter, 1);
  if (oWriter.pcOutput->GetSize() <= 0) return;
  if (isWithEnvelope) {
    OzmString_AddCreateObjLine(pResult, pObj, szContainerName);
    Add(pResult, "{\n", 2);
  }
  pResult->Add(*oWriter.pcOutput);
  if (isWithEnvelope) Add(pResult, "\n}\n", 3);
  Add(pResult, "\r\n", 2);
}

void OzmString_SetToSubObjText(OzmString_c *pOut, void *pValue, uint16_t uValueType, int32_t nOption,
                               int32_t isOmit)
{
  if (!pOut) return;
  OzmECWriteASCII_c oWriter(0, 0, nOption, 1, isOmit);
  OzmObj_TriggerSubObjEvent(pValue, uValueType, nullptr, nullptr, OzmECWriteASCII_c::GetEventType(),
                            &oWriter);
  *pOut = oWriter.cText;
}

void OzmObjStore_SetSaveDefaultSubObjects(bool isSave)
{
  g_isSaveDefaultSubObjects.store(isSave, std::memory_order_relaxed);
}

bool OzmObjStore_GetSaveDefaultSubObjects()
{
  return g_isSaveDefaultSubObjects.load(std::memory_order_relaxed);
}

void OzmObjStore_OnObjWriteASCII(OzmObj_c *pObj, OzmEC_c *pContext)
{
  if (OzmECWriteASCII_c *pWriter = OzmSubObjText_AsWriter(pContext))
    OzmObjStore_WriteObj(pObj, pWriter, true, false, "");
}

void OzmObjStore_OnSubObjWriteASCII(void *pValue, uint16_t uValueType, OzmEC_c *pContext)
{
  if (OzmECWriteASCII_c *pWriter = OzmSubObjText_AsWriter(pContext))
    OzmObjStore_WriteSubObj(pValue, uValueType, pWriter);
}
