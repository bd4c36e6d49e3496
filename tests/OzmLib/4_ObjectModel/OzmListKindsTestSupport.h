#pragma once
// Shared by the tests of the list, map, compound and colour kinds: the base library's registration steps in
// the start-up's order (stand-ins for the ids of subsystems not built here), an object class with members of
// these kinds, and values of any kind filled with samples.
//
// Compound values are written and read member by member by the object text's handlers of "OzmSubObject".
// Until those are installed by the object model's start-up, the tests put in a plain form of them (members
// by name in the normal layout, by position in the compact one).

#include "OzmValueTextTestSupport.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "3_Collections/OzmGrowingListBLOB.h"
#include "3_Collections/OzmIntArray.h"
#include "3_Collections/OzmPolyline.h"
#include "3_Collections/OzmSplineCurve.h"
#include "3_Collections/OzmSplineSurface.h"
#include "4_ObjectModel/OzmBaseLibraryTypes.h"
#include "4_ObjectModel/OzmColorSubObj.h"
#include "4_ObjectModel/OzmCompoundSubObj.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmECGetOzmSubObjInterface.h"
#include "4_ObjectModel/OzmECSubObjChanged.h"
#include "4_ObjectModel/OzmFullObjID.h"
#include "4_ObjectModel/OzmGrowingListBLOBSubObj.h"
#include "4_ObjectModel/OzmGrowingListSubObj.h"
#include "4_ObjectModel/OzmIntArraySubObj.h"
#include "4_ObjectModel/OzmMapSubObject.h"
#include "4_ObjectModel/OzmObjStoreToken.h"
#include "4_ObjectModel/OzmObjTypeStandIn.h"
#include "4_ObjectModel/OzmSliderObjTypeContext.h"
#include "4_ObjectModel/OzmStrongObjRef.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"
#include "4_ObjectModel/OzmValueListSubObj.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace OzmListKindsTest {

// --- The compound text of the object text form (its plain form) --------------------------------------------

inline void WriteCompound(void *pValue, uint16_t uType, OzmEC_c *pContext)
{
  OzmECTextWriter_c *pWriter = OzmSubObjText_AsWriter(pContext);
  const OzmObjType_c *pType = OzmObjType_GetObjType(uType);
  if (!pWriter || !pType) return;
  OzmString_c *pOut = pWriter->pcOutput;
  OzmObj_c *pOwner = pWriter->pcSubObjOwner;
  for (int32_t i = 0; i < pType->GetSubObjCount(); ++i) {
    const OzmSubObjType_c *pMember = pType->GetSubObj(i);
    if (pMember->GetFlags() & OZMSUBOBJ_NO_TEXT) continue;
    void *pField = (char *)pValue + pMember->GetOffset();
    const uint16_t uField = pMember->GetTypeID();
    if (pWriter->isCompact) {
      if (i > 0 && !pWriter->isBinary) pOut->Add(",");
      OzmSubObjText_Write(pWriter, pField, uField, pOwner, pMember);
      continue;
    }
    OzmECIsAtomic_c oAtomic;
    oAtomic.isAtomic = OzmObjType_GetObjType(uField)->GetSubObjCount() == 0 ? 1 : 0;
    OzmObj_TriggerSubObjEvent(pField, uField, pOwner, pMember, OzmECIsAtomic_c::GetEventType(), &oAtomic);
    OzmSubObjText_Indent(pWriter);
    pOut->Add(pMember->GetInternalName());
    if (oAtomic.isAtomic) {
      pOut->Add("=");
    } else {
      pOut->Add(":\n");
      OzmSubObjText_Indent(pWriter);
      pOut->Add("{\n");
    }
    pWriter->isCurrentValueAtomic = oAtomic.isAtomic;
    ++pWriter->nIndentationDepth;
    const uint8_t isNested = pWriter->isNested;
    pWriter->isNested = 1;
    OzmSubObjText_Write(pWriter, pField, uField, pOwner, pMember);
    pWriter->isNested = isNested;
    --pWriter->nIndentationDepth;
    pWriter->isCurrentValueAtomic = 0;
    if (oAtomic.isAtomic) {
      pOut->Add(";\n");
    } else {
      OzmSubObjText_Indent(pWriter);
      pOut->Add("}\n");
    }
  }
}

inline void ReadCompound(void *pValue, uint16_t uType, OzmEC_c *pContext)
{
  OzmECTextReader_c *pReader = OzmSubObjText_AsReader(pContext);
  const OzmObjType_c *pType = OzmObjType_GetObjType(uType);
  if (!pReader || !pType || !pReader->ppCursor) return;
  OzmObj_c *pOwner = pReader->pcSubObjOwner;
  if (pReader->isCompact) {
    for (int32_t i = 0; i < pType->GetSubObjCount(); ++i) {
      const OzmSubObjType_c *pMember = pType->GetSubObj(i);
      if (pMember->GetFlags() & OZMSUBOBJ_NO_TEXT) continue;
      if (i > 0 && !pReader->isBinary && **pReader->ppCursor) ++*pReader->ppCursor;
      if (!OzmSubObjText_Read(pReader, (char *)pValue + pMember->GetOffset(), pMember->GetTypeID(), pOwner,
                              pMember))
        return;
    }
    return;
  }
  int32_t nDepth = 0;
  for (;;) {
    const char *pBefore = *pReader->ppCursor;
    OzmObjStoreToken oToken;
    if (!OzmObjStore_NextToken(&oToken, pReader->ppCursor)) return;
    if (oToken.IsChar('{')) {
      ++nDepth;
    } else if (oToken.IsChar('}')) {
      if (nDepth == 0) {
        *pReader->ppCursor = pBefore;
        return;
      }
      if (--nDepth == 0) return;
    } else if (!oToken.IsChar(';') && !oToken.IsChar(',')) {
      char aName[256];
      oToken.CopyText(aName, sizeof(aName), true);
      const OzmSubObjType_c *pMember = nullptr;
      void *pField = OzmObjType_FindSubObjOfValue(pValue, uType, aName, &pMember);
      OzmObjStoreToken oSign;
      if (!pField || !OzmObjStore_NextToken(&oSign, pReader->ppCursor) ||
          !(oSign.IsChar('=') || oSign.IsChar(':')))
        return;
      OzmSubObjText_Read(pReader, pField, pMember->GetTypeID(), pOwner, pMember);
    }
  }
}

inline void InstallCompoundTextIfMissing()
{
  const uint16_t uSubObject = OzmObjType_GetSubObjectRootTypeID();
  if (!OzmObjType_GetTypeEventHandler(uSubObject, OzmECWriteASCII_c::GetEventType()))
    OzmObjType_SetTypeEventHandlerByID(uSubObject, OzmECWriteASCII_c::GetEventType(), &WriteCompound);
  if (!OzmObjType_GetTypeEventHandler(uSubObject, OzmECReadASCII_c::GetEventType()))
    OzmObjType_SetTypeEventHandlerByID(uSubObject, OzmECReadASCII_c::GetEventType(), &ReadCompound);
}

// --- The start-up ---------------------------------------------------------------------------------------

// The base library's steps from id 28 to 294 in their order: the steps of this work where they belong, the
// other value steps that exist, stand-ins for the rest. Each stand-in range checks that the step before it
// handed out exactly the ids it should.
inline void RegisterThroughStringPair()
{
  OzmObjTypeStandIn_RegisterRange(28, 33);
  OzmStringSubObj_RegisterTypes(); // 34
  OzmAtomicSubObj_RegisterTypes(); // 35 to 86
  OzmAtomicSubObj_RegisterR32Types();
  OzmAtomicSubObj_RegisterR64Types(); // to 126
  OzmObjTypeStandIn_RegisterRange(127, 133);
  OzmTimeSubObj_RegisterTypes(); // 134
  OzmFullObjID_RegisterTypes();  // 135, 136
  OzmObjTypeStandIn_RegisterRange(137, 138);
  OzmEnum_RegisterTypes(); // 139 to 141
  OzmObjTypeStandIn_RegisterRange(142, 145);
  OzmStrongObjRef_RegisterKind();     // 146
  OzmSubObjInterface_RegisterTypes(); // 147
  OzmObjTypeStandIn_RegisterRange(148, 148);
  OzmECSubObjChanged_RegisterClass(); // 149
  OzmObjTypeStandIn_RegisterRange(150, 151);
  OzmECException_RegisterClasses();         // 152 to 154
  OzmGrowingListSubObj_RegisterTypes();     // 155 to 166
  OzmBLOBSubObj_RegisterTypes();            // 167
  OzmValueList_RegisterBLOBList();          // 168
  OzmIntArraySubObj_RegisterType();         // 169
  OzmLabeledPolyline_RegisterTypes();       // 170
  OzmSplineCurve_RegisterTypes();           // 171
  OzmSplineSurface_RegisterTypes();         // 172
  OzmFileNameSubObj_RegisterTypes();        // 173 to 175
  OzmValueList_RegisterStringList();        // 176
  OzmValueList_RegisterIntegerLists();      // 177 to 180
  OzmValueList_RegisterR32List();           // 181
  OzmValueList_RegisterR64List();           // 182
  OzmStrongObjRef_RegisterTypes(nullptr);   // 183
  OzmGrowingListBLOBSubObj_RegisterTypes(); // 184 to 228
  OzmObjTypeStandIn_RegisterRange(229, 230);
  OzmCompoundSubObj_RegisterVectorTypes(); // 231 to 272
  OzmCompoundSubObj_RegisterRangeTypes();  // 273 to 275
  OzmGeologicTime_RegisterTypes();         // 276, 277
  OzmColorSubObj_RegisterRGBTypes();       // 278 to 282
  OzmColorSubObj_RegisterRGBATypes();      // 283 to 285
  OzmValueList_RegisterR32x3N32x3Lists();  // 286, 287
  OzmValueList_RegisterR64x4List();        // 288
  OzmValueList_RegisterR64x3List();        // 289
  OzmValueList_RegisterR64x2List();        // 290
  OzmValueList_RegisterR32x2List();        // 291
  OzmMapSubObject_RegisterType();          // 292
  OzmObjTypeStandIn_RegisterRange(293, 293);
  OzmStringOzmStringMap_RegisterPairType(); // 294
}

} // namespace OzmListKindsTest

// An object with members of the kinds of this work.
class ListHolder_c : public OzmObj_tc<ListHolder_c>
{
public:
  ListHolder_c() { cSlot.SetOwner(this); }
  OzmGrowingList_tc<int32_t> lnValues{"lnValues"};
  OzmGrowingList_tc<OzmR64x3_s> lcPoints{"lcPoints"};
  OzmGrowingList_tc<OzmString_c> lcNames{"lcNames"};
  OzmGrowingList_tc<OzmRGBAColor_s> lcColors{"lcColors"};
  OzmGrowingList_tc<OzmFullObjID_g> lgTargets{"lgTargets"};
  OzmGrowingListBLOB_c lrSamples;
  OzmStringOzmStringMap_c mapNames;
  OzmR64x9_s cRotation;
  OzmR32x16_s cMatrix;
  OzmR32Rectangle_s cArea;
  OzmN32Range_s cRange;
  OzmRGBAColor_s cColor;
  OzmFullObjID_g gTarget;
  OzmStrongObjRefSingleton_c cSlot;
  OzmString_c cLabel;
};

class OzmListKindsTest_c : public OzmValueTextTest_c
{
protected:
  void SetUp() override
  {
    OzmValueTextTest_c::SetUp();
    OzmListKindsTest::RegisterThroughStringPair();
    OzmListKindsTest::InstallCompoundTextIfMissing();
  }
  void TearDown() override
  {
    OzmECSubObjChanged_UnregisterClass();
    OzmValueTextTest_c::TearDown();
  }

  uint16_t RegisterListHolder()
  {
    const uint16_t uType = OzmObj_RegisterClass<ListHolder_c, OzmObj_c>("ListHolder", "OzmObj", "List holder",
                                                                        "List holders", "", nullptr);
    struct Member_s
    {
      const char *szKind;
      int32_t nOffset;
      const char *szName;
      const void *pDefault;
    };
    const Member_s aMembers[] = {
        {"N32GrowingList", (int32_t)offsetof(ListHolder_c, lnValues), "lnValues", nullptr},
        {"OzmR64x3GrowingList", (int32_t)offsetof(ListHolder_c, lcPoints), "lcPoints",
         &OzmGrowingListBase_c::GetStaticN32List()},
        {"OzmStringGrowingList", (int32_t)offsetof(ListHolder_c, lcNames), "lcNames", nullptr},
        {"OzmRGBAColorGrowingList", (int32_t)offsetof(ListHolder_c, lcColors), "lcColors", nullptr},
        {"OzmFullObjIDGrowingList", (int32_t)offsetof(ListHolder_c, lgTargets), "lgTargets", nullptr},
        {"OzmGrowingListBLOBR32x3", (int32_t)offsetof(ListHolder_c, lrSamples), "lrSamples", nullptr},
        {"OzmMapSubObject", (int32_t)offsetof(ListHolder_c, mapNames), "mapAliases", nullptr},
        {"R64x9", (int32_t)offsetof(ListHolder_c, cRotation), "cRotation", nullptr},
        {"R32x16", (int32_t)offsetof(ListHolder_c, cMatrix), "cMatrix", nullptr},
        {"R32Rectangle", (int32_t)offsetof(ListHolder_c, cArea), "cArea", nullptr},
        {"N32Range", (int32_t)offsetof(ListHolder_c, cRange), "cRange", nullptr},
        {"OzmRGBAColor", (int32_t)offsetof(ListHolder_c, cColor), "cColor",
         OzmObjModel_GetDefaultRGBAColor()},
        {"OzmFullObjID", (int32_t)offsetof(ListHolder_c, gTarget), "gTarget", nullptr},
        {"OzmStrongObjRef", (int32_t)offsetof(ListHolder_c, cSlot), "cSlot", nullptr},
        {"OzmString", (int32_t)offsetof(ListHolder_c, cLabel), "cLabel", nullptr},
    };
    for (const Member_s &r : aMembers)
      OzmObjType_AddSubObj("ListHolder", r.szKind, r.nOffset, r.szName, r.szName, "", 0, "Parameters",
                           nullptr, r.pDefault);
    return uType;
  }

  static ListHolder_c *CreateHolder(uint16_t uType)
  {
    return static_cast<ListHolder_c *>(OzmObj_Create(nullptr, uType, {.isNotify = false}));
  }

  static uint64_t Hash(void *pValue, uint16_t uKind)
  {
    OzmECCalculateHash_c oHash;
    OzmObj_TriggerSubObjEvent(pValue, uKind, nullptr, nullptr, OzmECCalculateHash_c::GetEventType(), &oHash);
    return oHash.uHash;
  }
  static void CopyValue(void *pTo, const void *pFrom, uint16_t uKind, int32_t isConstruct = 0)
  {
    OzmECCopySubObj_c oCopy;
    oCopy.pSource = pFrom;
    oCopy.isConstruct = isConstruct;
    OzmObj_TriggerSubObjEvent(pTo, uKind, nullptr, nullptr, OzmECCopySubObj_c::GetEventType(), &oCopy);
  }

  // Sample numbers in every leaf of a value, different for each seed; reals include a negative zero.
  static void Fill(void *pValue, uint16_t uKind, int32_t nSeed)
  {
    const OzmObjType_c *pType = OzmObjType_GetObjType(uKind);
    if (pType->GetSubObjCount() > 0) {
      for (int32_t i = 0; i < pType->GetSubObjCount(); ++i) {
        const OzmSubObjType_c *pMember = pType->GetSubObj(i);
        Fill((char *)pValue + pMember->GetOffset(), pMember->GetTypeID(), nSeed * 7 + i + 1);
      }
      return;
    }
    const uint32_t uSize = pType->GetObjectSize();
    if (OzmObjType_IsKindOf(uKind, Kind("R32"))) {
      const float r = nSeed % 5 == 0 ? -0.0f : (float)nSeed * 0.25f - 3.0f;
      memcpy(pValue, &r, 4);
    } else if (OzmObjType_IsKindOf(uKind, Kind("R64"))) {
      const double r = nSeed % 5 == 0 ? -0.0 : (double)nSeed / 3.0 - 7.0;
      memcpy(pValue, &r, 8);
    } else if (OzmObjType_IsKindOf(uKind, Kind("BOOL"))) {
      const int32_t n = nSeed & 1;
      memcpy(pValue, &n, 4);
    } else if (OzmObjType_IsKindOf(uKind, Kind("OzmString"))) {
      static_cast<OzmString_c *>(pValue)->Assign(("text " + std::to_string(nSeed)).c_str());
    } else {
      const int64_t n = (int64_t)nSeed * 37 - 5;
      memcpy(pValue, &n, uSize < 8 ? uSize : 8);
    }
  }
};
