// The bitmap types and the readout type enumerator in the type registry: what is registered at ids 323,
// 324, 326 and 327, named bitmaps published as "OzmBmpObj" objects of the calling thread, the value
// handlers run through the object model, and the foundation's start-up and shut-down twice.
#include "9_Graphics/OzmBmpTypes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "4_ObjectModel/OzmBaseLibraryTypes.h"
#include "4_ObjectModel/OzmEnum.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmGrowingListSubObj.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjTypeTable.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"
#include "9_Graphics/OzmBmp.h"
#include "9_Graphics/OzmBmpStock.h"
#include "9_Graphics/OzmReadoutType.h"
#include "OzmFoundation.h"
#include "common/OzmTestSupport.h"

namespace {

// The base library's registrations with an object table on the test's thread.
class OzmBmpTypesTest : public testing::Test
{
protected:
  void SetUp() override
  {
    OzmObjTypeTable_Init();
    OzmObjModel_RegisterBaseLibraryTypes();
    OzmObjList_CreateThreadTable(5151);
    uBmp = OzmBmp_GetTypeID();
    uBmpObj = OzmBmpObj_GetTypeID();
  }
  void TearDown() override
  {
    OzmObjList_DestroyThreadTable();
    OzmObjModel_UnregisterBaseLibraryTypes();
    OzmObjTypeTable_DeInit();
  }

  // Runs a value event of "OzmBmp" (or another kind) on a value.
  template <typename CONTEXT> static void Trigger(void *pValue, uint16_t uKind, CONTEXT *pContext)
  {
    OzmObj_TriggerSubObjEvent(pValue, uKind, nullptr, nullptr, CONTEXT::GetEventType(), pContext);
  }
  static void Copy(void *pDestination, const void *pSource, uint16_t uKind, int32_t isConstruct = 0)
  {
    OzmReusableEC_tc<OzmECCopySubObj_c> oCopy;
    oCopy->pSource = pSource;
    oCopy->isConstruct = isConstruct;
    Trigger(pDestination, uKind, oCopy.Get());
  }

  uint16_t uBmp = 0;
  uint16_t uBmpObj = 0;
};

std::string CategoryOf(const OzmSubObjType_c *p)
{
  const OzmSubObjCategory_c *pCategory = OzmObjModel_GetOzmSubObjCategory(p->GetCategory());
  return pCategory ? pCategory->szInternalName : "?";
}

} // namespace

TEST_F(OzmBmpTypesTest, RegistersTheTypesMembersAndValuesAtTheirIds)
{
  struct TypeCase
  {
    uint16_t uID;
    const char *szName, *szBase;
    uint32_t uSize;
    const char *szDisplay, *szPlural, *szDescription;
    bool isEnum;
  };
  const TypeCase lTypes[] = {
      {323, "OzmBmp", "OzmSubObject", 96, "Bmp", "Bmps", "Bmp", false},
      {324, "OzmBmpObj", "OzmObj", (uint32_t)sizeof(OzmBmpObj_c), "BmpObj", "BmpObjs",
       "BmpObj is a container for the subobj Bmp", false},
      {326, "OzmReadoutType", "OzmEnum32", 4, "Readout type enumerator", "Readout type enumerators",
       "This enumerator lists the different readout types available when accessing a volume box.", true},
      {327, "OzmBmpGrowingList", "OzmGrowingList", 0, "String list", "String lists", "List of strings",
       false},
  };
  for (const TypeCase &c : lTypes) {
    SCOPED_TRACE(c.szName);
    const OzmObjType_c *pType = OzmObjType_GetObjType(c.uID);
    ASSERT_NE(pType, nullptr);
    EXPECT_STREQ(pType->GetName(), c.szName);
    ASSERT_NE(pType->GetBaseType(), nullptr);
    EXPECT_STREQ(pType->GetBaseType()->GetName(), c.szBase);
    EXPECT_EQ(pType->GetObjectSize(), c.uSize);
    EXPECT_STREQ(pType->GetDisplayName(), c.szDisplay);
    EXPECT_STREQ(pType->GetPluralDisplayName(), c.szPlural);
    EXPECT_STREQ(pType->GetDescription(), c.szDescription);
    EXPECT_STREQ(pType->GetCategoryName(), "");
    EXPECT_EQ(pType->IsEnum(), c.isEnum);
  }
  EXPECT_EQ(uBmp, 323);
  EXPECT_EQ(uBmpObj, 324);
  EXPECT_EQ(OzmReadoutType_GetTypeID(), 326);
  EXPECT_EQ(OzmObjType_GetObjType(uBmpObj)->GetSubObjCount(),
            OzmObjType_GetObjType(OZMOBJTYPE_OBJ)->GetSubObjCount())
      << "no members of its own";

  // Members of "OzmBmp" (their order fixes the sub-object ids), then the enumerator value's icon.
  struct MemberCase
  {
    const char *szOwner, *szName, *szKind;
    int32_t nIndex;
    int32_t nOffset;
    uint32_t uFlags;
    const char *szDisplay, *szDescription;
  };
  const OzmBmp_c oBmp;
  const OzmEnumValue_c oValue;
  const auto Offset = [](const void *pOwner, const void *pMember) {
    return (int32_t)((const char *)pMember - (const char *)pOwner);
  };
  const int32_t nIconIndex = OzmObjType_GetObjType(OzmEnumValue_GetTypeID())->GetSubObjCount() - 1;
  const MemberCase lMembers[] = {
      {"OzmBmp", "oBmpObj", "OzmObjRef", 0, Offset(&oBmp, &oBmp.oBmpObj), 0, "OzmBmpObj id", "OzmBmpObj ID"},
      {"OzmBmp", "cBLOB", "OzmBLOB", 1, Offset(&oBmp, &oBmp.cBLOB), 0, "Bitmap data", "Bitmap data"},
      {"OzmBmp", "cSize", "N32x2", 2, Offset(&oBmp, &oBmp.cSize), 0, "Bitmap size",
       "Bitmap size, width and height"},
      {"OzmBmp", "nPitch", "N32", 3, Offset(&oBmp, &oBmp.nPitch), 0, "Bitmap pitch", "Bitmap pitch"},
      {"OzmEnumValue", "cBmp", "OzmBmp", nIconIndex, Offset(&oValue, &oValue.cBmp), 8, "cBmp", "cBmp"},
  };
  for (const MemberCase &c : lMembers) {
    SCOPED_TRACE(c.szName);
    const OzmObjType_c *pOwner = OzmObjType_GetObjTypeByName(c.szOwner);
    ASSERT_NE(pOwner, nullptr);
    EXPECT_EQ(pOwner->FindSubObjIndex(c.szName), c.nIndex);
    const OzmSubObjType_c *p = pOwner->GetSubObj(c.nIndex);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetTypeID(), OzmObjType_FindIDByName(c.szKind, 0));
    EXPECT_EQ(p->GetOffset(), c.nOffset);
    EXPECT_EQ(p->GetFlags(), c.uFlags);
    EXPECT_EQ(CategoryOf(p), "Data");
    EXPECT_STREQ(p->GetDisplayName(), c.szDisplay);
    EXPECT_STREQ(p->GetDescription(), c.szDescription);
    EXPECT_EQ(p->GetTypeContext() != nullptr, std::string(c.szName) == "oBmpObj");
  }
  EXPECT_EQ(OzmObjType_GetObjType(uBmp)->GetSubObj(0)->GetTypeContext()->GetRequiredObjType(), uBmp)
      << "the reference names the value type's own id";
  EXPECT_EQ(OzmObjType_GetObjType(uBmp)->GetSubObjCount(), 4);

  // Handlers of the value type, and the list's item kind.
  EXPECT_EQ(OzmObjType_GetTypeEventHandler(uBmp, OzmECBeginDelete_c::GetEventType()), &OzmBmp_OnBeginDelete);
  EXPECT_EQ(OzmObjType_GetTypeEventHandler(uBmp, OzmECCopySubObj_c::GetEventType()), &OzmBmp_OnCopySubObject);
  EXPECT_EQ(OzmObjType_GetTypeEventHandler(uBmp, OzmECCalculateHash_c::GetEventType()),
            &OzmBmp_OnCalculateHash);
  EXPECT_EQ(OzmGrowingList_AskItemType(327, nullptr, nullptr), uBmp);

  // The readout kinds, in value order, through the type descriptor.
  const OzmObjType_c *pReadout = OzmObjType_GetObjType(326);
  ASSERT_EQ(pReadout->GetEnumValueCount(), 11);
  const char *const lszInternal[] = {"DirectValue",  "DeltaX",       "DeltaY",       "DeltaZ",
                                     "DifferenceX",  "DifferenceY",  "DifferenceZ",  "DifferenceXY",
                                     "DifferenceXZ", "DifferenceYZ", "DifferenceXYZ"};
  for (int32_t i = 0; i < 11; ++i) {
    const Ozm::KavraLib::EnumValueInfo o = pReadout->GetEnumValue(i);
    EXPECT_EQ(o.nInternalValue, i);
    EXPECT_STREQ(o.szInternalValueString, lszInternal[i]);
  }
  EXPECT_STREQ(pReadout->GetEnumValue(0).szDescription, "Direct value readout");
  const OzmEnumValue_c *pValue = OzmReadoutType_GetValueList().GetValue(4);
  ASSERT_NE(pValue, nullptr);
  EXPECT_STREQ(pValue->cVisibleValue.GetNonNullBuffer(), "Difference X");
  EXPECT_TRUE(pValue->cBmp.IsEmpty());
  EXPECT_EQ(pValue->nFlags, 0);
  EXPECT_EQ(pValue->lcInternalValueAlias.GetCount(), 0);
}

TEST_F(OzmBmpTypesTest, NamedBitmapsArePublishedAsObjectsOfTheThread)
{
  const int64_t nID = OzmBmp_HashName("MY_ICON");
  std::unique_ptr<OzmBmp_c> pIcon(new OzmBmp_c(3, 2, 0x123456, "MY_ICON"));
  EXPECT_EQ(pIcon->GetOwnObjID(), nID);
  OzmObj_c *pObj = OzmObj_GetOzmObjByID(nID);
  ASSERT_NE(pObj, nullptr);
  EXPECT_EQ(pObj->GetOzmObjType(), uBmpObj);
  EXPECT_EQ(static_cast<OzmBmpObj_c *>(pObj)->pcBmp, pIcon.get());
  EXPECT_EQ(pObj->GetParentObj(), nullptr);
  EXPECT_EQ(OzmBmpObj_FindBitmap(nID), pIcon.get());

  OzmBmp_c oRef;
  oRef.oBmpObj = nID;
  EXPECT_EQ(oRef.Resolve(), pIcon.get());
  EXPECT_EQ(oRef.GetWidth(), 3);

  // A second bitmap under the same name publishes nothing and cannot take the first one's object.
  {
    OzmBmp_c oTwin(1, 1, 0, "MY_ICON");
    EXPECT_EQ(oTwin.GetOwnObjID(), -1);
  }
  EXPECT_EQ(OzmBmpObj_FindBitmap(nID), pIcon.get());
  // Neither can a thread without an object table publish.
  std::thread([] {
    OzmBmp_c oElsewhere(1, 1, 0, "ELSEWHERE");
    EXPECT_EQ(oElsewhere.GetOwnObjID(), -1);
  }).join();
  // Any other object under an id is not taken for a bitmap object.
  OzmObj_c *pPlain =
      OzmObj_Create(nullptr, OZMOBJTYPE_OBJ, {.nObjectID = OzmBmp_HashName("PLAIN"), .isNotify = false});
  ASSERT_NE(pPlain, nullptr);
  EXPECT_EQ(OzmBmpObj_FindBitmap(OzmBmp_HashName("PLAIN")), nullptr);
  OzmObj_DeleteOzmObj(pPlain, 0);

  // Deleting the bitmap deletes its object; the reference reads as itself again.
  pIcon.reset();
  EXPECT_EQ(OzmObj_GetOzmObjByID(nID), nullptr);
  EXPECT_TRUE(oRef.IsEmpty());
  EXPECT_EQ(oRef.Resolve(), &oRef);

  // An object deleted from outside lets go of its bitmap, which then has nothing left to delete.
  OzmBmp_c oShared(1, 1, 7, "SHARED");
  OzmObj_DeleteOzmObj(OzmObj_GetOzmObjByID(OzmBmp_HashName("SHARED")), 0);
  EXPECT_EQ(OzmBmpObj_FindBitmap(OzmBmp_HashName("SHARED")), nullptr);
  OzmBmp_c oNewcomer(1, 1, 9, "SHARED");
  oShared.Clear();
  EXPECT_EQ(OzmBmpObj_FindBitmap(OzmBmp_HashName("SHARED")), &oNewcomer) << "the newcomer's object stays";
}

TEST_F(OzmBmpTypesTest, HandlersCopyAndClearMembers)
{
  OzmBmp_c oPublished(2, 2, 0x00AA00, "PUBLISHED");
  OzmBmp_c oPlain(2, 1, 0x0000BB, nullptr);
  OzmBmp_c oReference;
  oReference.oBmpObj = oPublished.GetOwnObjID();

  struct Case
  {
    const char *szName;
    const OzmBmp_c *pSource;
    int64_t nReference; // expected oBmpObj of the destination
    int32_t nWidth;
    bool isSharedPixels;
  };
  const Case lCases[] = {
      {"published source: a reference", &oPublished, oPublished.GetOwnObjID(), 2, false},
      {"reference source: the same reference", &oReference, oPublished.GetOwnObjID(), 2, false},
      {"plain source: shared pixels", &oPlain, -1, 2, true},
      {"no source: cleared", nullptr, -1, 0, false},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmBmp_c oDestination(5, 5, 1, "DESTINATION");
    Copy(&oDestination, c.pSource, uBmp);
    EXPECT_EQ(oDestination.oBmpObj, c.nReference);
    EXPECT_EQ(oDestination.GetOwnObjID(), -1) << "the destination's own object is gone";
    EXPECT_EQ(OzmObj_GetOzmObjByID(OzmBmp_HashName("DESTINATION")), nullptr);
    EXPECT_EQ(oDestination.GetWidth(), c.nWidth);
    EXPECT_EQ(oDestination.cBLOB.GetData() != nullptr &&
                  oDestination.cBLOB.GetData() == oPlain.cBLOB.GetData(),
              c.isSharedPixels);
  }

  // Onto itself: kept.
  Copy(&oPublished, &oPublished, uBmp);
  EXPECT_EQ(oPublished.GetOwnObjID(), OzmBmp_HashName("PUBLISHED"));

  // Into raw memory: the value is made first.
  alignas(OzmBmp_c) unsigned char aRaw[sizeof(OzmBmp_c)];
  memset(aRaw, 0xAB, sizeof(aRaw));
  Copy(aRaw, &oPlain, uBmp, 1);
  OzmBmp_c *pMade = reinterpret_cast<OzmBmp_c *>(aRaw);
  EXPECT_EQ(pMade->GetWidth(), 2);
  EXPECT_EQ(pMade->GetOwnObjID(), -1);

  // The hash adds nothing; "BeginDelete" clears, and a published member loses its object.
  OzmReusableEC_tc<OzmECCalculateHash_c> oHash;
  oHash->uHash = 77;
  Trigger(pMade, uBmp, oHash.Get());
  EXPECT_EQ(oHash->uHash, 77u);
  OzmReusableEC_tc<OzmECBeginDelete_c> oDelete;
  Trigger(pMade, uBmp, oDelete.Get());
  EXPECT_TRUE(pMade->IsEmpty());
  pMade->~OzmBmp_c();
  Trigger(&oPublished, uBmp, oDelete.Get());
  EXPECT_EQ(OzmObj_GetOzmObjByID(OzmBmp_HashName("PUBLISHED")), nullptr);
  EXPECT_TRUE(oReference.IsEmpty());

  // An enumerator value copied through the object model takes its icon as a reference.
  OzmBmp_c oIcon(1, 1, 3, "VALUE_ICON");
  OzmEnumValue_c oSourceValue, oTargetValue;
  oSourceValue.cBmp = oIcon;
  oSourceValue.cVisibleValue.Assign("Shown");
  Copy(&oTargetValue, &oSourceValue, OzmEnumValue_GetTypeID());
  EXPECT_EQ(oTargetValue.cBmp.oBmpObj, OzmBmp_HashName("VALUE_ICON"));
  EXPECT_STREQ(oTargetValue.cVisibleValue.GetNonNullBuffer(), "Shown");

  // Bitmaps as list items in raw memory are made and released by the list.
  OzmGrowingListValue_c lcIcons(uBmp);
  lcIcons.InsertRange(2, 0);
  Copy(lcIcons.GetItemAddress(1), &oPlain, uBmp);
  EXPECT_EQ(static_cast<OzmBmp_c *>(lcIcons.GetItemAddress(1))->GetWidth(), 2);
  static_cast<OzmBmp_c *>(lcIcons.GetItemAddress(0))->Publish("LISTED");
  EXPECT_NE(OzmObj_GetOzmObjByID(OzmBmp_HashName("LISTED")), nullptr);
  lcIcons.Clear();
  EXPECT_EQ(OzmObj_GetOzmObjByID(OzmBmp_HashName("LISTED")), nullptr);
}

// Start-up and shut-down of the whole foundation, twice: the types come and go with it, and the stock
// icons are found as bitmap objects by the ids of their names while it runs.
TEST(OzmBmpTypesStartup, InitAndDeInitTwiceLeaveNothingRegistered)
{
  unsetenv("Kavra_EnableNetworking");
  OzmTest::WriteFile(OzmTest::WorkFolder() + "/Kavra3Boot.cfg", "Kavra_EnableNetworking = 0\n");
  for (int nRound = 0; nRound < 2; ++nRound) {
    SCOPED_TRACE(nRound);
    OzmVFS_Init("kavra", "seismic");
    EXPECT_EQ(OzmBmp_GetTypeID(), 323);
    EXPECT_EQ(OzmBmpObj_GetTypeID(), 324);
    EXPECT_EQ(OzmReadoutType_GetTypeID(), 326);
    EXPECT_EQ(OzmObjType_GetObjType(326)->GetEnumValueCount(), 11);
    const int64_t nFile = OzmBmp_HashName("OZMLIBBMP_FILE");
    OzmObj_c *pObj = OzmObj_GetOzmObjByID(nFile);
    ASSERT_NE(pObj, nullptr);
    EXPECT_EQ(pObj->GetOzmObjType(), 324);
    EXPECT_EQ(static_cast<OzmBmpObj_c *>(pObj)->pcBmp, OzmBmp_GetStockBitmap(eOzmBmpFile));
    OzmBmp_c oRef = *OzmBmp_GetStockBitmap(eOzmBmpFile);
    EXPECT_EQ(oRef.oBmpObj, nFile);
    EXPECT_EQ(oRef.GetWidth(), 48);
    OzmVFS_DeInit();

    EXPECT_EQ(OzmObjModel_GetRegistry(), nullptr);
    EXPECT_EQ(OzmBmp_GetTypeID(), 0);
    EXPECT_EQ(OzmBmpObj_GetTypeID(), 0);
    EXPECT_EQ(OzmReadoutType_GetTypeID(), 0);
    EXPECT_TRUE(oRef.IsEmpty()) << "the reference has nothing left to read";
    OzmBmp_c oAfter(1, 1, 0, "AFTER");
    EXPECT_EQ(oAfter.GetOwnObjID(), -1) << "nothing to publish into";
  }
}
