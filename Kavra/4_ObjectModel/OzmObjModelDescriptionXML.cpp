#include "4_ObjectModel/OzmObjModelDescriptionXML.h"

#include <tinyxml.h>

#include <cinttypes>
#include <cstdio>

#include "1_AtomicTypes/OzmASCII.h"
#include "0_BasicTypes/KavraModule.h"
#include "2_Misc/OzmBasicString.h"
#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmFileInterface.h"
#include "2_Misc/OzmLog.h"
#include "2_OzmVFS/OzmMutex.h"
#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmAtomicSubObj.h"
#include "4_ObjectModel/OzmEnum.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"

namespace {

constexpr const char *c_szSource = "4_ObjectModel\\OzmObjModelDescriptionXML";

constexpr int c_nMajorVersion = 3;
constexpr int c_nMinorVersion = 1;
constexpr int32_t c_nBuild = KAVRA_BUILD_NUMBER;

const Ozm::KavraLib::DefaultInstanceInfo c_aDefaultInstances[] = {
    {"1D1P1S_READOUT", "1D1P1S_Readout",
     "Reads one volume at the probe position and colours the value through one transfer function."},
    {"1D1S_READOUT", "1D1S_Readout", "Reads one volume and colours the value through one transfer function."},
    {"1D1S_READOUT_SH", "1D1S_Readout_Shaded",
     "Reads one volume, colours the value through one transfer function and shades it by the volume's "
     "gradient."},
    {"1D_HIGH_VALUES_WHITE", "1D_HighValuesWhite",
     "Reads one volume and colours the value through one transfer function, drawing the highest values "
     "in white."},
    {"1D_HIGH_VALUES_WHITE_SH", "1D_HighValuesWhite_Shaded",
     "Reads one volume, colours the value through one transfer function with the highest values in white "
     "and shades it by the volume's gradient."},
    {"1D_HIGH_VALUES_SINGLE_COLOR", "1D_HighValuesSingleColor",
     "Reads one volume and draws the high values in one colour of the transfer function, leaving the "
     "others transparent."},
    {"1D_HIGH_VALUES_SINGLE_COLOR_SH", "1D_HighValuesSingleColor_Shaded",
     "Reads one volume, draws the high values in one colour of the transfer function and shades them by "
     "the volume's gradient."},
    {"2D1M_READOUT", "2D1M_Readout",
     "Reads two volumes and colours the pair of values through one two-dimensional transfer function."},
    {"2D1S_ADD_VALUES", "2D1S_AddValues",
     "Reads two volumes, adds their values and colours the sum through one transfer function."},
    {"2D1S_SUB_VALUES", "2D1S_SubValues",
     "Reads two volumes, subtracts the second value from the first and colours the difference through one "
     "transfer function."},
    {"2D1S_MUL_VALUES", "2D1S_MulValues",
     "Reads two volumes, multiplies their values and colours the product through one transfer function."},
    {"2D1S_HIGH_VALUES_VISIBLE", "2D1S_HighValuesVisible",
     "Reads two volumes and colours the first through one transfer function where the second is high, "
     "leaving the rest transparent."},
    {"2D1S_HIGH_VALUES_VISIBLE_SH(D1)", "2D1S_HighValuesVisible_Shaded_D1",
     "Reads two volumes, colours the first through one transfer function where the second is high and "
     "shades it by the second volume's gradient."},
    {"2D1S_SELECTED_VALUES_VISIBLE", "2D1S_SelectedValuesVisible",
     "Reads two volumes and colours the first through one transfer function where the second holds a "
     "selected value, leaving the rest transparent."},
    {"2D2S_MUL_COLORS", "2D2S_MulColors",
     "Reads two volumes, colours each through its own transfer function and multiplies the two colours."},
    {"2D2S_MUL_COLORS_SH(D0)", "2D2S_MulColors_Shaded_D0",
     "Reads two volumes, multiplies the colours of their two transfer functions and shades the result by "
     "the first volume's gradient."},
    {"2D2S_MIX_COLORS", "2D2S_MixColors",
     "Reads two volumes, colours each through its own transfer function and mixes the two colours."},
    {"2D2S_OVERLAY_COLORS", "2D2S_OverlayColors",
     "Reads two volumes, colours each through its own transfer function and lays the second colour over "
     "the first."},
    {"2D2S_CHOOSE_TRANSFER_FUNCTION", "2D2S_ChooseTransferFunction",
     "Reads two volumes and colours the first through one of two transfer functions, chosen by the value "
     "of the second."},
    {"3D3S_MIX_COLORS", "3D3S_MixColors",
     "Reads three volumes, colours each through its own transfer function and mixes the three colours."},
    {"3D3S_OVERLAY_COLORS", "3D3S_OverlayColors",
     "Reads three volumes, colours each through its own transfer function and lays the colours over one "
     "another in order."},
    {"HORIZONS", "Horizons",
     "Reads the horizon volume and colours every horizon through the transfer function of its own."},
    {"SINGLE_HORIZON", "Single_Horizon",
     "Reads the horizon volume and colours one horizon through its transfer function."},
    {"HORIZONS_SH", "Horizons_Shaded",
     "Reads the horizon volume, colours every horizon through its own transfer function and shades it by "
     "the horizon's gradient."},
    {"SINGLE_HORIZON_SH", "Single_Horizon_Shaded",
     "Reads the horizon volume, colours one horizon through its transfer function and shades it by the "
     "horizon's gradient."},
    {"2D2S_MUL_COLORS_IF_NON_ZERO", "2D2S_MulColorsIfNonZero",
     "Reads two volumes and multiplies the colours of their two transfer functions where the second value "
     "is not zero, keeping the first colour elsewhere."},
    {"2D2S_MUL_COLORS_IF_NON_ZERO_SH(D0)", "2D2S_MulColorsIfNonZero_Shaded_D0",
     "Reads two volumes, multiplies their colours where the second value is not zero and shades the "
     "result by the first volume's gradient."},
    {"2D2S_MUL_COLORS_OR_DIMMED", "2D2S_MulColorsOrDimmed",
     "Reads two volumes and multiplies the colours of their two transfer functions, dimming the first "
     "colour where the second value is zero."},
    {"2D2S_MUL_COLORS_OR_DIMMED_SH(D0)", "2D2S_MulColorsOrDimmed_Shaded_D0",
     "Reads two volumes, multiplies their colours or dims the first where the second value is zero, and "
     "shades the result by the first volume's gradient."},
    {"2D1S_READOUT_IF_NON_ZERO", "2D1S_ReadoutIfNonZero",
     "Reads two volumes and colours the first through one transfer function where the second value is "
     "not zero, leaving the rest transparent."},
    {"2D1S_READOUT_IF_NON_ZERO_SH(D1)", "2D1S_ReadoutIfNonZero_Shaded_D1",
     "Reads two volumes, colours the first through one transfer function where the second value is not "
     "zero and shades it by the second volume's gradient."},
    {"1D4P1S_IJK_FILTER", "1D4P1S_IJKFilter",
     "Reads one volume at four neighbouring positions along the I, J and K axes, filters the values and "
     "colours the result through one transfer function."},
    {"1D2P2S_MUL_COLORS", "1D2P2S_MulColors",
     "Reads one volume at two positions, colours each value through its own transfer function and "
     "multiplies the two colours."},
    {"1D3P3S_MUL_COLORS", "1D3P3S_MulColors",
     "Reads one volume at three positions, colours each value through its own transfer function and "
     "multiplies the three colours."},
    {"1D4P4S_MUL_COLORS", "1D4P4S_MulColors",
     "Reads one volume at four positions, colours each value through its own transfer function and "
     "multiplies the four colours."},
};
static_assert(sizeof(c_aDefaultInstances) / sizeof(c_aDefaultInstances[0]) == 35);

// One enumerator name handed out. Contexts are compared, never followed: a record may outlive them.
struct EnumRecord_s
{
  uint16_t uValueTypeID = 0;
  const OzmObjTypeContext_c *pValueTypeContext = nullptr;
  const OzmSubObjTypeContext_c *pSubObjContext = nullptr;
  OzmBasicString_c sName;
};

// The records of the process, never emptied; guarded by EnumMutex, which is held for a whole description.
OzmGrowingList_tc<EnumRecord_s> &EnumRecords()
{
  static auto *s_pRecords = new OzmGrowingList_tc<EnumRecord_s>("OzmObjModelDescriptionXML enumerators");
  return *s_pRecords;
}

OzmMutex &EnumMutex()
{
  static OzmMutex *s_pMutex = new OzmMutex("OzmObjModelDescriptionXML"); // never destroyed
  return *s_pMutex;
}

// An enumerator used by the description being written, in the order of first use, with a member that
// uses it (its value list may depend on the member).
struct UsedEnum_s
{
  int32_t nRecord = 0;
  const OzmSubObjType_c *pSubObj = nullptr;
};

const char *TypeName(uint16_t uTypeID)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(uTypeID);
  return pType ? pType->GetName() : "";
}

// The object type that a member's reference context requires, 0 when it names none.
uint16_t RequiredType(const OzmSubObjTypeContext_c *pContext)
{
  return pContext ? pContext->GetRequiredObjType() : 0;
}

bool IsKindOfNamed(uint16_t uTypeID, uint16_t uBaseTypeID)
{
  return uBaseTypeID && OzmObjType_IsKindOf(uTypeID, uBaseTypeID);
}

// The values that "GetEnumList" gives for the member; null when there is none or a value has no internal
// value string. The answer lives as long as the context.
const OzmEnumValueList_c *AskValues(OzmECGetEnumList_c *pAsk, const OzmSubObjType_c *pSubObj)
{
  const OzmObjType_c *pValueType = OzmObjType_GetObjType(pSubObj->GetTypeID());
  // A scratch value of the type's width: the handlers may read it, no object owns it.
  alignas(16) unsigned char aValue[64] = {};
  if (!pValueType || pValueType->GetObjectSize() > sizeof(aValue)) return nullptr;
  const OzmEnumValueList_c *pList =
      OzmEnum_RequestEnumList(pAsk, aValue, pSubObj->GetTypeID(), nullptr, pSubObj);
  if (!pList || pList->GetCount() == 0) return nullptr;
  for (int32_t i = 0; i < pList->GetCount(); ++i)
    if (pList->GetValue(i)->cInternalValueString.GetSize() == 0) return nullptr;
  return pList;
}

class DescriptionWriter_c
{
public:
  void Build(TiXmlDocument *pDocument);

private:
  void AddObjectType(TiXmlElement *pRoot, const OzmObjType_c &rType);
  void AddProperty(TiXmlElement *pParent, const OzmSubObjType_c &rSubObj);
  const char *EnumName(const OzmSubObjType_c &rSubObj);
  void AddEnumType(TiXmlElement *pRoot, const UsedEnum_s &rUsed);

  OzmGrowingList_tc<UsedEnum_s> m_lcUsed{"OzmObjModelDescriptionXML used enumerators"};
  OzmReusableEC_tc<OzmECGetEnumList_c> m_oAsk;
};

void DescriptionWriter_c::Build(TiXmlDocument *pDocument)
{
  pDocument->LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  auto *pRoot = new TiXmlElement("OzmObjModel");
  pRoot->SetAttribute("MAJORVERSION", c_nMajorVersion);
  pRoot->SetAttribute("MINORVERSION", c_nMinorVersion);
  pRoot->SetAttribute("BUILD", c_nBuild);
  pDocument->LinkEndChild(pRoot);

  const int32_t nCount = OzmObjType_GetCount();
  for (int32_t i = OzmObjType_GetSubObjectRootTypeID(); i < nCount; ++i) {
    const OzmObjType_c *pType = OzmObjType_GetObjType((uint16_t)i);
    // The allocation context exists for the engine alone.
    if (pType && !OzmASCII_IsEqual(pType->GetName(), "OzmECAlloc")) AddObjectType(pRoot, *pType);
  }
  for (int32_t i = 0; i < m_lcUsed.GetCount(); ++i)
    AddEnumType(pRoot, m_lcUsed[i]);
  for (int32_t i = OzmObjType_GetSubObjectRootTypeID(); i < nCount; ++i) {
    const OzmObjType_c *pType = OzmObjType_GetObjType((uint16_t)i);
    const int32_t nInstances = pType ? pType->GetDefaultInstanceCount() : 0;
    for (int32_t n = 0; n < nInstances; ++n) {
      const Ozm::KavraLib::DefaultInstanceInfo oInstance = pType->GetDefaultInstance(n);
      auto *pElement = new TiXmlElement("DefaultInstance");
      pElement->SetAttribute("OBJECTTYPE", pType->GetName());
      pElement->SetAttribute("NAME", oInstance.szName);
      pElement->SetAttribute("VISIBLENAME", oInstance.szVisibleName);
      pElement->SetAttribute("DESCRIPTION", oInstance.szDescription);
      pRoot->LinkEndChild(pElement);
    }
  }
}

void DescriptionWriter_c::AddObjectType(TiXmlElement *pRoot, const OzmObjType_c &rType)
{
  auto *pElement = new TiXmlElement("ObjectType");
  pElement->SetAttribute("NAME", rType.GetName());
  if (const OzmObjType_c *pBase =
          rType.GetBaseTypeID() ? OzmObjType_GetObjType(rType.GetBaseTypeID()) : nullptr)
    pElement->SetAttribute("BASE", pBase->GetName());
  pElement->SetAttribute("VISIBLENAME", rType.GetDisplayName());
  pElement->SetAttribute("DESCRIPTION", rType.GetDescription());
  pElement->SetAttribute("SIZE", (int)rType.GetObjectSize());
  pElement->SetAttribute("CATEGORY", rType.GetCategoryName());
  pElement->SetAttribute("OBJECTTYPEINDEX", (int)rType.GetTypeID());
  pElement->SetAttribute("SINGLETON", rType.IsSingleton() ? 1 : 0);
  pElement->SetAttribute("CHANGEPARENT", rType.CanChangeParent() ? 1 : 0);
  pElement->SetAttribute("HIDE", rType.IsExposedInAPI() ? "0" : "1");
  pRoot->LinkEndChild(pElement);

  for (int32_t i = 0; i < rType.GetSubObjCount(); ++i)
    if (const OzmSubObjType_c *pSubObj = rType.GetSubObj(i)) AddProperty(pElement, *pSubObj);

  if (rType.GetImplementedInterfaceCount() > 0) {
    auto *pInterfaces = new TiXmlElement("Interfaces");
    for (int32_t i = 0; i < rType.GetImplementedInterfaceCount(); ++i) {
      const OzmObjTypeImplementedInterface_c &r = rType.GetImplementedInterfaceRecord(i);
      auto *pInterface = new TiXmlElement("Interface");
      pInterface->SetAttribute("NAME", r.sInterfaceName.GetNonNullBuffer());
      pInterface->SetAttribute("FAMILY", r.sFamily.GetNonNullBuffer());
      pInterfaces->LinkEndChild(pInterface);
    }
    pElement->LinkEndChild(pInterfaces);
  }

  if (rType.GetPublishedEventCount() > 0) {
    auto *pEvents = new TiXmlElement("Events");
    for (int32_t i = 0; i < rType.GetPublishedEventCount(); ++i) {
      const OzmPublishedEvent_c &r = rType.GetPublishedEventRecord(i);
      const OzmEventType_c *pEvent = OzmEventType_GetRecord(r.uEventType);
      auto *pItem = new TiXmlElement("Event");
      pItem->SetAttribute("NAME", pEvent ? pEvent->sName.GetNonNullBuffer() : "");
      pItem->SetAttribute("DESCRIPTION", r.sDescription.GetNonNullBuffer());
      pEvents->LinkEndChild(pItem);
    }
    pElement->LinkEndChild(pEvents);
  }
}

void DescriptionWriter_c::AddProperty(TiXmlElement *pParent, const OzmSubObjType_c &rSubObj)
{
  const uint32_t uFlags = rSubObj.GetFlags();
  const auto Bit = [uFlags](int nBit) { return (int)((uFlags >> nBit) & 1); };
  const uint16_t uValueTypeID = rSubObj.GetTypeID();
  const OzmObjType_c *pValueType = OzmObjType_GetObjType(uValueTypeID);
  const uint16_t uRequired = RequiredType(rSubObj.GetTypeContext());

  auto *pElement = new TiXmlElement("Property");
  pElement->SetAttribute("NAME", rSubObj.GetName());
  pElement->SetAttribute("OBJECTTYPE",
                         pValueType && pValueType->IsEnum() ? EnumName(rSubObj) : TypeName(uValueTypeID));
  pElement->SetAttribute("CONSTANT", Bit(11));
  pElement->SetAttribute("ACCESSMODE", Bit(14));
  pElement->SetAttribute("PROXYLIBCACHED", Bit(19));

  // A list names its element type: the collection kinds answer it, else the member's reference context.
  const bool isList = OzmObjType_IsCollectionType(uValueTypeID);
  uint16_t uElementTypeID = 0;
  if (isList) {
    const Ozm::KavraLib::IObjectTypeDescriptor *pElementType = rSubObj.GetElementObjectType();
    uElementTypeID = pElementType ? pElementType->GetTypeID() : uRequired;
    pElement->SetAttribute("ELEMENTOBJECTTYPE", uElementTypeID ? TypeName(uElementTypeID) : "");
  }
  const uint16_t uReferenceTypeID = isList ? uElementTypeID : uValueTypeID;
  if (IsKindOfNamed(uReferenceTypeID, OzmObjRef_GetTypeID()) ||
      IsKindOfNamed(uReferenceTypeID, OzmObjType_FindIDByName("OzmStrongObjRef", 1)))
    pElement->SetAttribute("CONTAINEDOBJECTTYPE",
                           TypeName(uRequired ? uRequired : OzmObjType_GetRootTypeID()));

  pElement->SetAttribute("DESCRIPTION", rSubObj.GetDescription());
  pElement->SetAttribute("OFFSET", (int)rSubObj.GetOffset());
  const int32_t nCategory = rSubObj.GetCategory();
  pElement->SetAttribute("CATEGORY", nCategory >= 0 && nCategory < OzmObjModel_GetOzmSubObjCategoryCount()
                                         ? OzmObjModel_GetOzmSubObjCategory(nCategory)->szInternalName
                                         : "");
  const bool isHidden =
      (uFlags & OZMSUBOBJ_HIDDEN) ||
      (!(uFlags & (OZMSUBOBJ_SHOW_SYSTEM | OZMSUBOBJ_SHOW_SYSTEM_READONLY)) && (uFlags & OZMSUBOBJ_SYSTEM));
  pElement->SetAttribute("HIDE", isHidden ? 1 : 0);
  pElement->SetAttribute("READABLE", Bit(1) ? 0 : 1);
  pElement->SetAttribute("WRITABLE", Bit(0) || Bit(6) ? 0 : 1);
  pElement->SetAttribute("CTORPRI", rSubObj.GetConstructorPriority());
  pElement->SetAttribute("CLONABLE", Bit(15) ? 0 : 1);
  pElement->SetAttribute("VOLATILE", Bit(16));
  pElement->SetAttribute("PRIVATE", Bit(10));
  pParent->LinkEndChild(pElement);
}

// The name under which the member's enumerator is described; "I32" or "I64" when it has no named values.
const char *DescriptionWriter_c::EnumName(const OzmSubObjType_c &rSubObj)
{
  const uint16_t uValueTypeID = rSubObj.GetTypeID();
  const OzmObjType_c *pValueType = OzmObjType_GetObjType(uValueTypeID);
  if (!AskValues(m_oAsk.Get(), &rSubObj))
    return IsKindOfNamed(uValueTypeID, OzmEnum32_GetTypeID()) ? "I32" : "I64";

  OzmGrowingList_tc<EnumRecord_s> &lcRecords = EnumRecords();
  const OzmObjTypeContext_c *pValueTypeContext = pValueType->GetObjTypeContext();
  int32_t nRecord = -1;
  for (int32_t i = 0; i < lcRecords.GetCount() && nRecord < 0; ++i) {
    const EnumRecord_s &r = lcRecords[i];
    if (r.uValueTypeID == uValueTypeID && r.pValueTypeContext == pValueTypeContext &&
        r.pSubObjContext == rSubObj.GetTypeContext())
      nRecord = i;
  }
  if (nRecord < 0) {
    const auto IsTaken = [&lcRecords](const OzmBasicString_c &sName) {
      for (int32_t i = 0; i < lcRecords.GetCount(); ++i)
        if (lcRecords[i].sName == sName) return true;
      return false;
    };
    OzmBasicString_c sName(pValueType->GetName());
    for (int32_t nSuffix = 1; IsTaken(sName); ++nSuffix) {
      OzmString_c cName(pValueType->GetName());
      cName.Add((int)nSuffix);
      sName.Assign(cName);
    }
    EnumRecord_s *pRecord = lcRecords.AddNew();
    pRecord->uValueTypeID = uValueTypeID;
    pRecord->pValueTypeContext = pValueTypeContext;
    pRecord->pSubObjContext = rSubObj.GetTypeContext();
    pRecord->sName = sName;
    nRecord = lcRecords.GetCount() - 1;
  }

  bool isUsed = false;
  for (int32_t i = 0; i < m_lcUsed.GetCount() && !isUsed; ++i)
    isUsed = m_lcUsed[i].nRecord == nRecord;
  if (!isUsed) m_lcUsed.Append({nRecord, &rSubObj});
  return lcRecords[nRecord].sName.GetNonNullBuffer();
}

void DescriptionWriter_c::AddEnumType(TiXmlElement *pRoot, const UsedEnum_s &rUsed)
{
  const OzmSubObjType_c &rSubObj = *rUsed.pSubObj;
  const uint16_t uValueTypeID = rSubObj.GetTypeID();
  const OzmObjType_c *pValueType = OzmObjType_GetObjType(uValueTypeID);
  auto *pElement = new TiXmlElement("EnumType");
  pElement->SetAttribute("NAME", EnumRecords()[rUsed.nRecord].sName.GetNonNullBuffer());
  pElement->SetAttribute("OBJECTTYPE", pValueType->GetName());
  pElement->SetAttribute("BASE", TypeName(pValueType->GetBaseTypeID()));
  pElement->SetAttribute("ISFLAGS", pValueType->IsFlagsEnum() ? 1 : 0);
  pElement->SetAttribute("DESCRIPTION", pValueType->GetDescription());
  pRoot->LinkEndChild(pElement);

  const bool is64 = IsKindOfNamed(uValueTypeID, OzmEnum64_GetTypeID());
  const OzmEnumValueList_c *pList = AskValues(m_oAsk.Get(), &rSubObj);
  const int32_t nValues = pList ? pList->GetCount() : 0;
  for (int32_t i = 0; i < nValues; ++i) {
    const OzmEnumValue_c &rValue = *pList->GetValue(i);
    char aValue[32];
    snprintf(aValue, sizeof(aValue), "%" PRId64 "%s", rValue.iInternalValue, is64 ? "LL" : "");
    auto *pItem = new TiXmlElement("EnumValue");
    pItem->SetAttribute("NAME", rValue.cVisibleValue.GetNonNullBuffer());
    pItem->SetAttribute("ALIAS", rValue.cInternalValueString.GetNonNullBuffer());
    pItem->SetAttribute("VALUE", aValue);
    pItem->SetAttribute("DESCRIPTION", rValue.cDescription.GetNonNullBuffer());
    pElement->LinkEndChild(pItem);
  }
}

} // namespace

bool OzmObjModel_SaveDescriptionXML(const char *szPath)
{
  char aPath[kOzmFile_PathRoom];
  if (!szPath || !*szPath || !OzmFile_NormalizePath(aPath, szPath, sizeof(aPath))) {
    OzmLog_c::Message(4, c_szSource, "Object model description: the path \"%.300s\" is not usable\n",
                      szPath ? szPath : "");
    return false;
  }

  TiXmlDocument oDocument;
  {
    OzmScopedLock oLock(EnumMutex(), __FILE__, __LINE__);
    DescriptionWriter_c oWriter;
    oWriter.Build(&oDocument);
  }

  FILE *pFile = OzmFile_OpenStream(aPath, eOzmFile_Write | eOzmFile_Create | eOzmFile_Truncate, 0);
  if (!pFile) {
    OzmLog_c::Message(4, c_szSource, "Object model description: cannot create \"%s\"\n", aPath);
    return false;
  }
  bool isSaved = oDocument.SaveFile(pFile);
  isSaved = fflush(pFile) == 0 && isSaved;
  isSaved = fclose(pFile) == 0 && isSaved;
  if (!isSaved) OzmLog_c::Message(4, c_szSource, "Object model description: writing \"%s\" failed\n", aPath);
  return isSaved;
}

void OzmObjModelDescriptionXML_RegisterDefaultInstances()
{
  OzmObjType_SetDefaultInstances("OzmVMVolumeProgram", c_aDefaultInstances,
                                 (int32_t)(sizeof(c_aDefaultInstances) / sizeof(c_aDefaultInstances[0])));
}

void OzmObjModelDescriptionXML_UnregisterDefaultInstances()
{
  OzmObjType_SetDefaultInstances(nullptr, nullptr, 0);
}
