#include "0_BasicTypes/OzmInputDescriptors.h"

#include <cstddef>
#include <new>

#include "0_BasicTypes/OzmDataFlowInputBlock.h"
#include "2_Misc/OzmLog.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmGrowingListSubObj.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjStoreParser.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmStringSubObj.h"
#include "4_ObjectModel/OzmSubObjType.h"

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

const char *const c_aszPropertyTypeNames[OZMINPUTPROPERTYTYPE_COUNT] = {
    "Property",
    "ScalarProperty",
    "Vector2Property",
    "Vector3Property",
    "Vector4Property",
    "BoolScalarProperty",
    "NumericScalarProperty",
    "NumericVector2Property",
    "NumericVector3Property",
    "NumericVector4Property",
    "SByteScalarProperty",
    "ByteScalarProperty",
    "ShortScalarProperty",
    "UShortScalarProperty",
    "IntScalarProperty",
    "UIntScalarProperty",
    "LongScalarProperty",
    "ULongScalarProperty",
    "FloatScalarProperty",
    "DoubleScalarProperty",
    "IntVector2Property",
    "FloatVector2Property",
    "DoubleVector2Property",
    "ByteVector3Property",
    "IntVector3Property",
    "FloatVector3Property",
    "DoubleVector3Property",
    "ByteVector4Property",
    "IntVector4Property",
    "FloatVector4Property",
    "DoubleVector4Property",
};

const char *const c_aszPropertyClassNames[OZMINPUTPROPERTYTYPE_COUNT] = {
    "OzmProperty",
    "OzmScalarProperty",
    "OzmVector2Property",
    "OzmVector3Property",
    "OzmVector4Property",
    "OzmBoolScalarProperty",
    "OzmNumericScalarProperty",
    "OzmNumericVector2Property",
    "OzmNumericVector3Property",
    "OzmNumericVector4Property",
    "OzmSByteScalarProperty",
    "OzmByteScalarProperty",
    "OzmShortScalarProperty",
    "OzmUShortScalarProperty",
    "OzmIntScalarProperty",
    "OzmUIntScalarProperty",
    "OzmLongScalarProperty",
    "OzmULongScalarProperty",
    "OzmFloatScalarProperty",
    "OzmDoubleScalarProperty",
    "OzmIntVector2Property",
    "OzmFloatVector2Property",
    "OzmDoubleVector2Property",
    "OzmByteVector3Property",
    "OzmIntVector3Property",
    "OzmFloatVector3Property",
    "OzmDoubleVector3Property",
    "OzmByteVector4Property",
    "OzmIntVector4Property",
    "OzmFloatVector4Property",
    "OzmDoubleVector4Property",
};

bool IsPropertyType(int32_t eType)
{
  return eType >= 0 && eType < OZMINPUTPROPERTYTYPE_COUNT;
}

template <typename LIST> bool IsSameNameList(const LIST &rA, const LIST &rB)
{
  if (rA.GetCount() != rB.GetCount()) return false;
  for (int32_t i = 0; i < rA.GetCount(); ++i)
    if (rA[i].cName != rB[i].cName) return false;
  return true;
}

template <typename LIST> int32_t FindByName(const LIST &rList, const char *szName)
{
  for (int32_t i = 0; i < rList.GetCount(); ++i)
    if (rList[i].cName.IsEqual(szName)) return i;
  return -1;
}

void FillCommon(OzmInputDescriptor_c *pDescriptor, const char *szName, const char *szVisibleName,
                const char *szDescription, int32_t isOptional)
{
  pDescriptor->Set(szName, szVisibleName, szDescription, isOptional == 1 ? 1 : 0);
}

// Plug-ins are built apart from the engine: a code outside its enumerator would reach the fatal checks of
// the property type tables later, so it is taken as the default instead.
int32_t CheckedProcessorPreference(int32_t ePreference)
{
  if (ePreference == eOzmProcessorPreferenceCPU || ePreference == eOzmProcessorPreferenceCUDA)
    return ePreference;
  OzmLog_c::Message(5, "Kavra", "Plug-in input descriptor: processor preference %d taken as CPU",
                    ePreference);
  return eOzmProcessorPreferenceCPU;
}

int32_t CheckedPropertyType(int32_t eType)
{
  if (IsPropertyType(eType)) return eType;
  OzmLog_c::Message(5, "Kavra", "Plug-in input descriptor: property type %d taken as Property", eType);
  return eOzmInputPropertyTypeProperty;
}

// The references saved by input name while the descriptors are replaced.
class SavedReferences_c
{
public:
  void Add(const OzmString_c &rName, int64_t nObjID)
  {
    if (m_nCount >= OZMDATAFLOW_MAX_INPUTS || Find(rName, nullptr)) return; // the first of a name stays
    m_acNames[m_nCount] = rName;
    m_anIDs[m_nCount++] = nObjID;
  }
  // The saved reference of the name, or -1 when the name is new.
  int64_t Get(const OzmString_c &rName) const
  {
    int64_t nID = -1;
    Find(rName, &nID);
    return nID;
  }

private:
  bool Find(const OzmString_c &rName, int64_t *pID) const
  {
    for (int32_t i = 0; i < m_nCount; ++i)
      if (m_acNames[i] == rName) {
        if (pID) *pID = m_anIDs[i];
        return true;
      }
    return false;
  }

  OzmString_c m_acNames[OZMDATAFLOW_MAX_INPUTS];
  int64_t m_anIDs[OZMDATAFLOW_MAX_INPUTS] = {};
  int32_t m_nCount = 0;
};

int32_t ReferenceCount(int32_t nDescriptors)
{
  return nDescriptors < OZMDATAFLOW_MAX_INPUTS ? nDescriptors : OZMDATAFLOW_MAX_INPUTS;
}

} // namespace

const char *OzmInputPropertyType_GetName(int32_t eType)
{
  return IsPropertyType(eType) ? c_aszPropertyTypeNames[eType] : nullptr;
}

const char *OzmInputPropertyType_GetClassName(int32_t eType)
{
  return IsPropertyType(eType) ? c_aszPropertyClassNames[eType] : nullptr;
}

const char *OzmInputPropertyType_GetConversionClassName(int32_t eType)
{
  switch (eType) {
  case eOzmInputPropertyTypeProperty:
    return "OzmProperty";
  case eOzmInputPropertyTypeVector2Property:
  case eOzmInputPropertyTypeNumericVector2Property:
  case eOzmInputPropertyTypeIntVector2Property:
  case eOzmInputPropertyTypeFloatVector2Property:
  case eOzmInputPropertyTypeDoubleVector2Property:
    return "OzmVector2Property";
  case eOzmInputPropertyTypeVector3Property:
  case eOzmInputPropertyTypeNumericVector3Property:
  case eOzmInputPropertyTypeByteVector3Property:
  case eOzmInputPropertyTypeIntVector3Property:
  case eOzmInputPropertyTypeFloatVector3Property:
  case eOzmInputPropertyTypeDoubleVector3Property:
    return "OzmVector3Property";
  case eOzmInputPropertyTypeVector4Property:
  case eOzmInputPropertyTypeNumericVector4Property:
  case eOzmInputPropertyTypeByteVector4Property:
  case eOzmInputPropertyTypeIntVector4Property:
  case eOzmInputPropertyTypeFloatVector4Property:
  case eOzmInputPropertyTypeDoubleVector4Property:
    return "OzmVector4Property";
  default:
    return "OzmScalarProperty";
  }
}

// ---------------------------------------------------------------------------------------------------
// Records and sets

void OzmInputDescriptor_c::Set(const char *szName, const char *szVisibleName, const char *szDescription,
                               int32_t isOptional)
{
  cName.Assign(szName);
  cVisibleName.Assign(szVisibleName);
  cDescription.Assign(szDescription);
  isOptionalInput = isOptional;
}

OzmInputDescriptors_c::OzmInputDescriptors_c()
    : lcInputQBXDescriptors("OzmInputDescriptors_c::_lcOzmInputQBXDescriptor"),
      lcInputShapeDescriptors("OzmInputDescriptors_c::_lcOzmInputShapeDescriptor"),
      lcInputPropertyDescriptors("OzmInputDescriptors_c::_lcOzmInputPropertyDescriptor")
{}

OzmInputDescriptors_c::OzmInputDescriptors_c(const OzmInputDescriptors_c &rOther) : OzmInputDescriptors_c()
{
  *this = rOther;
}

OzmInputDescriptors_c &OzmInputDescriptors_c::operator=(const OzmInputDescriptors_c &rOther)
{
  lcInputQBXDescriptors.Assign(rOther.lcInputQBXDescriptors);
  lcInputShapeDescriptors.Assign(rOther.lcInputShapeDescriptors);
  lcInputPropertyDescriptors.Assign(rOther.lcInputPropertyDescriptors);
  return *this;
}

OzmInputDescriptors_c::~OzmInputDescriptors_c() = default;

void OzmInputDescriptors_c::AddInputQBXDescriptor(const OzmInputQBXDescriptor_c &rDescriptor)
{
  lcInputQBXDescriptors.Append(rDescriptor);
}

void OzmInputDescriptors_c::AddInputShapeDescriptor(const OzmInputShapeDescriptor_c &rDescriptor)
{
  lcInputShapeDescriptors.Append(rDescriptor);
}

void OzmInputDescriptors_c::AddInputPropertyDescriptor(const OzmInputPropertyDescriptor_c &rDescriptor)
{
  lcInputPropertyDescriptors.Append(rDescriptor);
}

void OzmInputDescriptors_c::Clear()
{
  lcInputQBXDescriptors.Clear();
  lcInputShapeDescriptors.Clear();
  lcInputPropertyDescriptors.Clear();
}

bool OzmInputDescriptors_c::IsQBXDerivedMode() const
{
  return lcInputQBXDescriptors.GetCount() > 0 &&
         lcInputQBXDescriptors[0].cName.IsEqual(OZMINPUTDESCRIPTOR_DERIVED_NAME);
}

int32_t OzmInputDescriptors_c::FindShapeInputIndex(const char *szName) const
{
  return FindByName(lcInputShapeDescriptors, szName);
}

int32_t OzmInputDescriptors_c::FindPropertyInputIndex(const char *szName) const
{
  return FindByName(lcInputPropertyDescriptors, szName);
}

bool OzmInputDescriptors_c::IsSameNames(const OzmInputQBXDescriptorList_t &rA,
                                        const OzmInputQBXDescriptorList_t &rB)
{
  return IsSameNameList(rA, rB);
}

bool OzmInputDescriptors_c::IsSameNames(const OzmInputShapeDescriptorList_t &rA,
                                        const OzmInputShapeDescriptorList_t &rB)
{
  return IsSameNameList(rA, rB);
}

bool OzmInputDescriptors_c::IsSameNames(const OzmInputPropertyDescriptorList_t &rA,
                                        const OzmInputPropertyDescriptorList_t &rB)
{
  return IsSameNameList(rA, rB);
}

// ---------------------------------------------------------------------------------------------------
// Descriptions from plug-ins

void OzmInputDescriptors_c::BuildFromPlugin(OzmInputDescriptorPlugin_c *pPlugin)
{
  Clear();
  if (!pPlugin) return;
  for (int32_t i = 0; i < OZMDATAFLOW_MAX_INPUTS; ++i) {
    OzmPluginInputQBXDescriptor_s oRecord = {};
    pPlugin->GetInputQBXDescriptor(&oRecord, i);
    if (!oRecord.szName) break;
    OzmInputQBXDescriptor_c *p = lcInputQBXDescriptors.AddNew();
    FillCommon(p, oRecord.szName, oRecord.szVisibleName, oRecord.szDescription, oRecord.isOptional);
  }
  for (int32_t i = 0; i < OZMDATAFLOW_MAX_INPUTS; ++i) {
    OzmPluginInputShapeDescriptor_s oRecord = {};
    pPlugin->GetInputShapeDescriptor(&oRecord, i);
    if (!oRecord.szName) break;
    OzmInputShapeDescriptor_c *p = lcInputShapeDescriptors.AddNew();
    FillCommon(p, oRecord.szName, oRecord.szVisibleName, oRecord.szDescription, oRecord.isOptional);
    p->isRequiresMetadataForConfiguration = oRecord.isRequiresMetadata == 1 ? 1 : 0;
    p->eProcessorPreference = CheckedProcessorPreference(oRecord.eProcessorPreference);
    p->nRequestedShapeType = oRecord.nRequestedShapeType;
    p->isAllowShapeConversion = oRecord.isAllowConversion;
  }
  for (int32_t i = 0; i < OZMDATAFLOW_MAX_INPUTS; ++i) {
    OzmPluginInputPropertyDescriptor_s oRecord = {};
    pPlugin->GetInputPropertyDescriptor(&oRecord, i);
    if (!oRecord.szName) break;
    OzmInputPropertyDescriptor_c *p = lcInputPropertyDescriptors.AddNew();
    FillCommon(p, oRecord.szName, oRecord.szVisibleName, oRecord.szDescription, oRecord.isOptional);
    p->isRequiresMetadataForConfiguration = oRecord.isRequiresMetadata == 1 ? 1 : 0;
    p->eProcessorPreference = CheckedProcessorPreference(oRecord.eProcessorPreference);
    p->ePropertyType = CheckedPropertyType(oRecord.ePropertyType);
    p->isAllowConversion = (oRecord.uFlags & 1u) ? 1 : 0;
    p->isUnrollActiveElementSet = (oRecord.uFlags & 2u) ? 1 : 0;
  }
}

void OzmInputDescriptors_c::ReplaceKeepingInputs(OzmDataFlowInputBlock_c *pBlock,
                                                 OzmInputDescriptorPlugin_c *pPlugin)
{
  ReplaceKeepingInputs(pBlock, pPlugin, OzmObjStore_IsParseStringInProgress());
}

void OzmInputDescriptors_c::ReplaceKeepingInputs(OzmDataFlowInputBlock_c *pBlock,
                                                 OzmInputDescriptorPlugin_c *pPlugin, bool isParsingText)
{
  if (!pBlock) {
    BuildFromPlugin(pPlugin);
    return;
  }
  OzmDataFlowInputs_c &rInputs = pBlock->cInputs;
  if (isParsingText) {
    // The text's references follow: the positions only need to survive the re-initialisation.
    BuildFromPlugin(pPlugin);
    int64_t anQBX[OZMDATAFLOW_MAX_INPUTS], anShape[OZMDATAFLOW_MAX_INPUTS],
        anProperty[OZMDATAFLOW_MAX_INPUTS];
    for (int32_t i = 0; i < OZMDATAFLOW_MAX_INPUTS; ++i) {
      anQBX[i] = pBlock->aoInputQBX[i];
      anShape[i] = rInputs.aoInputShape[i];
      anProperty[i] = rInputs.aoInputProperty[i];
    }
    if (!IsQBXDerivedMode()) pBlock->SetInputQBXCount(lcInputQBXDescriptors.GetCount());
    rInputs.Initialize(rInputs.pOwner, lcInputShapeDescriptors, lcInputPropertyDescriptors);
    for (int32_t i = 0; i < OZMDATAFLOW_MAX_INPUTS; ++i) {
      pBlock->aoInputQBX[i] = anQBX[i];
      rInputs.aoInputShape[i] = anShape[i];
      rInputs.aoInputProperty[i] = anProperty[i];
    }
    return;
  }

  SavedReferences_c oQBX, oShapes, oProperties;
  if (!IsQBXDerivedMode())
    for (int32_t i = 0; i < ReferenceCount(lcInputQBXDescriptors.GetCount()); ++i)
      oQBX.Add(lcInputQBXDescriptors[i].cName, pBlock->aoInputQBX[i]);
  for (int32_t i = 0; i < ReferenceCount(lcInputShapeDescriptors.GetCount()); ++i)
    oShapes.Add(lcInputShapeDescriptors[i].cName, rInputs.aoInputShape[i]);
  for (int32_t i = 0; i < ReferenceCount(lcInputPropertyDescriptors.GetCount()); ++i)
    oProperties.Add(lcInputPropertyDescriptors[i].cName, rInputs.aoInputProperty[i]);

  OzmInputDescriptors_c oNew;
  oNew.BuildFromPlugin(pPlugin);
  const bool isSameQBX = IsSameNames(lcInputQBXDescriptors, oNew.lcInputQBXDescriptors);
  const bool isSameShapesAndProperties =
      IsSameNames(lcInputShapeDescriptors, oNew.lcInputShapeDescriptors) &&
      IsSameNames(lcInputPropertyDescriptors, oNew.lcInputPropertyDescriptors);
  *this = oNew;

  if (!isSameQBX && !IsQBXDerivedMode()) {
    pBlock->SetInputQBXCount(lcInputQBXDescriptors.GetCount());
    for (int32_t i = 0; i < OZMDATAFLOW_MAX_INPUTS; ++i)
      pBlock->aoInputQBX[i] = i < pBlock->GetInputQBXCount() ? oQBX.Get(lcInputQBXDescriptors[i].cName) : -1;
  }
  if (!isSameShapesAndProperties) {
    rInputs.Initialize(rInputs.pOwner, lcInputShapeDescriptors, lcInputPropertyDescriptors);
    for (int32_t i = 0; i < rInputs.GetShapeInputCount(); ++i)
      rInputs.aoInputShape[i] = oShapes.Get(lcInputShapeDescriptors[i].cName);
    for (int32_t i = 0; i < rInputs.GetPropertyInputCount(); ++i)
      rInputs.aoInputProperty[i] = oProperties.Get(lcInputPropertyDescriptors[i].cName);
  }
}

// ---------------------------------------------------------------------------------------------------
// Registration

namespace {

struct TypeIDs_s
{
  uint16_t uProcessorPreference = 0;
  uint16_t uQBX = 0, uQBXList = 0;
  uint16_t uShape = 0, uShapeList = 0;
  uint16_t uPropertyType = 0;
  uint16_t uProperty = 0, uPropertyList = 0;
};
TypeIDs_s g_oIDs;

OzmEnumValueListOzmObjTypeContext_c *ProcessorPreferenceContext()
{
  static OzmEnumValueListOzmObjTypeContext_c s_oContext;
  static const bool s_isBuilt = [] {
    s_oContext.AddEnumValue(nullptr, eOzmProcessorPreferenceCPU, "CPU", "CPU", "CPU memory", 0, nullptr);
    s_oContext.AddEnumValue(nullptr, eOzmProcessorPreferenceCUDA, "CUDA", "CUDA", "CUDA memory", 0, nullptr);
    return true;
  }();
  (void)s_isBuilt;
  return &s_oContext;
}

// Built once and kept for the life of the process.
OzmEnumValueListOzmObjTypeContext_c *PropertyTypeContext()
{
  static OzmEnumValueListOzmObjTypeContext_c s_oContext;
  static const bool s_isBuilt = [] {
    for (int32_t i = 0; i < OZMINPUTPROPERTYTYPE_COUNT; ++i) {
      OzmString_c cDescription("The property data type is ");
      cDescription.Add(c_aszPropertyTypeNames[i]);
      s_oContext.AddEnumValue(nullptr, i, c_aszPropertyTypeNames[i], c_aszPropertyTypeNames[i],
                              cDescription.GetNonNullBuffer(), 0, nullptr);
    }
    return true;
  }();
  (void)s_isBuilt;
  return &s_oContext;
}

// Copies keep every field, the unpublished ones too; raw memory gets a record with its defaults first.
template <typename RECORD> void OnCopyRecord(void *pValue, uint16_t, OzmEC_c *pContext)
{
  auto *pCopy = static_cast<OzmECCopySubObj_c *>(pContext);
  if (!pCopy) return;
  if (pCopy->isConstruct) new (pValue) RECORD();
  if (pCopy->pSource && pCopy->pSource != pValue)
    *static_cast<RECORD *>(pValue) = *static_cast<const RECORD *>(pCopy->pSource);
}

struct Member_s
{
  const char *szValueType;
  int32_t nOffset;
  const char *szName;
  const char *szDisplayName;
  const char *szDescription;
  bool isString;
};

template <typename RECORD>
uint16_t RegisterRecord(const char *szName, const char *szDisplayName, const char *szPluralDisplayName,
                        const char *szDescription, const Member_s *pMembers, int32_t nMembers)
{
  const uint16_t uType = OzmObjType_Register(szName, "OzmSubObject", (uint32_t)sizeof(RECORD), szDisplayName,
                                             szPluralDisplayName, szDescription, "", nullptr);
  for (int32_t i = 0; i < nMembers; ++i) {
    const Member_s &m = pMembers[i];
    OzmObjType_AddSubObj(szName, m.szValueType, m.nOffset, m.szName, m.szDisplayName, m.szDescription, 1,
                         "Behavior", nullptr, m.isString ? &OzmString_GetEmptyString() : nullptr);
  }
  OzmObjType_SetTypeEventHandlerByID(uType, OzmECCopySubObj_c::GetEventType(), &OnCopyRecord<RECORD>);
  return uType;
}

// The members in their order; the volume data store record has the first four, the shape record six.
template <typename RECORD> void FillMembers(Member_s *pMembers)
{
  const Member_s aCommon[] = {
      {"OzmString", (int32_t)offsetof(RECORD, cName), "cName", "Name",
       "This property defines the name of the input.", true},
      {"OzmString", (int32_t)offsetof(RECORD, cVisibleName), "cVisibleName", "Visible name",
       "This property defines the visible name of the input.", true},
      {"OzmString", (int32_t)offsetof(RECORD, cDescription), "cDescription", "Description",
       "This property defines the description of the input.", true},
      {"BOOL", (int32_t)offsetof(RECORD, isOptionalInput), "isOptionalInput", "Optional input",
       "This property defines whether the input can be omitted and the receiver object will still be able to "
       "produce output.",
       false},
  };
  for (int32_t i = 0; i < 4; ++i)
    pMembers[i] = aCommon[i];
}

template <typename RECORD> void FillShapeMembers(Member_s *pMembers)
{
  FillMembers<RECORD>(pMembers);
  pMembers[4] = {
      "BOOL",
      (int32_t)offsetof(RECORD, isRequiresMetadataForConfiguration),
      "isRequiresMetadataForConfiguration",
      "Requires metadata for configuration?",
      "This property defines whether or not the metadata for the input is required to configure the "
      "data flow object.",
      false};
  pMembers[5] = {"ProcessorPreference",
                 (int32_t)offsetof(RECORD, eProcessorPreference),
                 "eProcessorPreference",
                 "Processor preference",
                 "This property defines whether CPU or CUDA memory is used.",
                 false};
}

void Unregister(uint16_t *pTypeID)
{
  if (*pTypeID && OzmObjType_GetObjType(*pTypeID)) OzmObjType_Unregister(pTypeID, 0);
  *pTypeID = 0;
}

} // namespace

uint16_t OzmProcessorPreference_GetTypeID()
{
  return g_oIDs.uProcessorPreference;
}

uint16_t OzmInputPropertyDescriptorPropertyType_GetTypeID()
{
  return g_oIDs.uPropertyType;
}

uint16_t OzmInputQBXDescriptor_GetTypeID()
{
  return g_oIDs.uQBX;
}

uint16_t OzmInputShapeDescriptor_GetTypeID()
{
  return g_oIDs.uShape;
}

uint16_t OzmInputPropertyDescriptor_GetTypeID()
{
  return g_oIDs.uProperty;
}

void OzmInputDescriptors_RegisterTypes()
{
  g_oIDs.uProcessorPreference =
      OzmObjType_Register("ProcessorPreference", "OzmEnum32", 4, "Input property descriptor flags enumerator",
                          "Input property descriptor flags enumerators",
                          "This enumerator lists the input property flags", "", ProcessorPreferenceContext());

  Member_s aMembers[9];
  FillMembers<OzmInputQBXDescriptor_c>(aMembers);
  g_oIDs.uQBX = RegisterRecord<OzmInputQBXDescriptor_c>(
      "OzmInputQBXDescriptor", "Input QBX descriptor", "Input QBX descriptors",
      "This is a description of the expected input QBX type for one of the input QBXs to an object", aMembers,
      4);
  g_oIDs.uQBXList = OzmGrowingList_RegisterValueListKind(
      "OzmInputQBXDescriptorGrowingList", "OzmGrowingList", "Input QBX descriptor list",
      "Input QBX descriptor lists", "Input QBX descriptor list", "OzmInputQBXDescriptor");

  FillShapeMembers<OzmInputShapeDescriptor_c>(aMembers);
  g_oIDs.uShape = RegisterRecord<OzmInputShapeDescriptor_c>(
      "OzmInputShapeDescriptor", "Input shape descriptor", "Input shape descriptors",
      "This is a description of the expected input shape type for one of the input shapes to an object",
      aMembers, 6);
  g_oIDs.uShapeList = OzmGrowingList_RegisterValueListKind(
      "OzmInputShapeDescriptorGrowingList", "OzmGrowingList", "Input shape descriptor list",
      "Input shape descriptor lists", "Input shape descriptor list", "OzmInputShapeDescriptor");

  g_oIDs.uPropertyType = OzmObjType_Register("InputPropertyDescriptorPropertyType", "OzmEnum32", 4,
                                             "Input property descriptor property type enumerator",
                                             "Input property descriptor property type enumerators",
                                             "This enumerator lists the possible type for input properties",
                                             "", PropertyTypeContext());

  typedef OzmInputPropertyDescriptor_c Property_c;
  FillShapeMembers<Property_c>(aMembers);
  aMembers[6] = {"InputPropertyDescriptorPropertyType",
                 (int32_t)offsetof(Property_c, ePropertyType),
                 "ePropertyType",
                 "Property type",
                 "This property defines the type of data expected from the input property.",
                 false};
  aMembers[7] = {"BOOL",
                 (int32_t)offsetof(Property_c, isAllowConversion),
                 "isAllowConversion",
                 "Allow conversion",
                 "This property defines whether conversion is allowed for the input property.",
                 false};
  aMembers[8] = {
      "BOOL",
      (int32_t)offsetof(Property_c, isUnrollActiveElementSet),
      "isUnrollActiveElementSet",
      "Unroll active element set",
      "This property defines whether the input property has an associated active element set, i.e. it "
      "is sparse, unroll its data to be the full data size, inserting NoValues for inactive elements.",
      false};
  g_oIDs.uProperty = RegisterRecord<Property_c>("OzmInputPropertyDescriptor", "Input property descriptor",
                                                "Input property descriptors",
                                                "This is a description of the expected input property type "
                                                "for one of the input properties to an object",
                                                aMembers, 9);
  g_oIDs.uPropertyList = OzmGrowingList_RegisterValueListKind(
      "OzmInputPropertyDescriptorGrowingList", "OzmGrowingList", "Input property descriptor list",
      "Input property descriptor lists", "Input property descriptor list", "OzmInputPropertyDescriptor");
}

void OzmInputDescriptors_UnregisterTypes()
{
  Unregister(&g_oIDs.uPropertyType);
  Unregister(&g_oIDs.uPropertyList);
  Unregister(&g_oIDs.uProperty);
  Unregister(&g_oIDs.uShapeList);
  Unregister(&g_oIDs.uShape);
  Unregister(&g_oIDs.uQBXList);
  Unregister(&g_oIDs.uQBX);
  Unregister(&g_oIDs.uProcessorPreference);
}
