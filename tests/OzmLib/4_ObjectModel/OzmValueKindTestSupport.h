#pragma once
// Shared by the value-kind tests: the object model started with an object table on the test's thread and
// the value kinds registered, a test object type with members of several kinds, and the member-wise
// copy, compare and hash that object operations run through the value-type events.

#include "OzmObjModelTestSupport.h"

#include <cstring>

#include "2_Misc/OzmMem.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmAtomicSubObj.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmStringSubObj.h"
#include "4_ObjectModel/OzmSubObjType.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// The generic value handlers of "OzmSubObject" (copy, compare and hash over the kind's width) belong to the
// object-model start-up. Until it installs them, the tests put in the plain forms for values without
// members; where the start-up has its own, those are used.
namespace OzmValueKindTest {

inline uint32_t KindWidth(uint16_t uType)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(uType);
  return pType ? pType->GetObjectSize() : 0;
}

inline void GenericCopy(void *pValue, uint16_t uType, OzmEC_c *pContext)
{
  const void *pSource = static_cast<OzmECCopySubObj_c *>(pContext)->pSource;
  if (pSource) memcpy(pValue, pSource, KindWidth(uType));
}

inline void GenericCompare(void *pValue, uint16_t uType, OzmEC_c *pContext)
{
  auto *pCompare = static_cast<OzmECCompareSubObj_c *>(pContext);
  pCompare->nResult = memcmp(pValue, pCompare->pOther, KindWidth(uType)) != 0 ? 1 : 0;
}

inline void GenericHash(void *pValue, uint16_t uType, OzmEC_c *pContext)
{
  auto *pHash = static_cast<OzmECCalculateHash_c *>(pContext);
  const uint64_t h = OzmMem_HashBytes(pValue, KindWidth(uType));
  pHash->uHash ^= (h >> 21) | (h << 11);
}

inline void InstallGenericHandlersIfMissing()
{
  const uint16_t uSubObject = OzmObjType_GetSubObjectRootTypeID();
  struct Row_s
  {
    uint16_t uEvent;
    OzmSubObjEventHandler_t pHandler;
  };
  const Row_s aRows[] = {{OzmECCopySubObj_c::GetEventType(), &GenericCopy},
                         {OzmECCompareSubObj_c::GetEventType(), &GenericCompare},
                         {OzmECCalculateHash_c::GetEventType(), &GenericHash}};
  for (const Row_s &r : aRows)
    if (!OzmObjType_GetTypeEventHandler(uSubObject, r.uEvent))
      OzmObjType_SetTypeEventHandlerByID(uSubObject, r.uEvent, r.pHandler);
}

// The string kind comes with its own step, which the enumerator value record needs.
inline void RegisterStringKindIfMissing()
{
  if (!OzmObjType_FindIDByName("OzmString", 1)) OzmStringSubObj_RegisterTypes();
}

} // namespace OzmValueKindTest

// An object with members of several kinds; the constructor fills every member with a marker so that
// creation visibly resets them.
class TestValues_c : public OzmObj_tc<TestValues_c>
{
public:
  TestValues_c()
  {
    memset(&nSmall, 0x5A, (size_t)((char *)(&oOtherID + 1) - (char *)&nSmall));
    oOtherID = 777;
  }

  int8_t nSmall;
  uint16_t uShort;
  int32_t nInt;
  int64_t iLong;
  uint64_t uLong;
  int32_t isFlag;   // BOOL, default true
  int32_t isAction; // ActionBOOL
  int32_t eKind;    // OzmSystemEnum32
  int32_t nSteps;   // N32Slider2_20000
  float rAngle;     // R32SliderMinus20_20
  float rSingle;    // R32
  double rDouble;   // R64
  double rWheel;    // R64Wheel
  int64_t oRef;     // OzmObjRef
  int64_t oThread;  // OzmThreadRef
  int64_t oOtherID; // OzmObjID
};

class OzmValueKindTest_c : public OzmObjModelTest
{
protected:
  static constexpr int64_t c_nThreadID = 4343;

  void SetUp() override
  {
    OzmObjModelTest::SetUp();
    OzmObjList_CreateThreadTable(c_nThreadID);
  }
  void TearDown() override
  {
    OzmObjList_DestroyThreadTable();
    OzmObjModelTest::TearDown();
  }

  // The three value steps, the generic handlers, and the test type with its members.
  void RegisterValueKinds()
  {
    OzmAtomicSubObj_RegisterTypes();
    OzmAtomicSubObj_RegisterR32Types();
    OzmAtomicSubObj_RegisterR64Types();
    OzmValueKindTest::InstallGenericHandlersIfMissing();
  }

  uint16_t RegisterTestValues()
  {
    const uint16_t uType = OzmObj_RegisterClass<TestValues_c, OzmObj_c>("TestValues", "OzmObj", "Test values",
                                                                        "Test values", "", nullptr);
    struct Member_s
    {
      const char *szKind;
      int32_t nOffset;
      const char *szName;
      const void *pDefault;
    };
    const Member_s aMembers[] = {
        {"N8", (int32_t)offsetof(TestValues_c, nSmall), "nSmall", nullptr},
        {"U16", (int32_t)offsetof(TestValues_c, uShort), "uShort", nullptr},
        {"N32", (int32_t)offsetof(TestValues_c, nInt), "nInt", nullptr},
        {"I64", (int32_t)offsetof(TestValues_c, iLong), "iLong", nullptr},
        {"U64", (int32_t)offsetof(TestValues_c, uLong), "uLong", OzmObjModel_GetDefaultU64()},
        {"BOOL", (int32_t)offsetof(TestValues_c, isFlag), "isFlag", OzmObjModel_GetDefaultTrue()},
        {"ActionBOOL", (int32_t)offsetof(TestValues_c, isAction), "isAction", nullptr},
        {"OzmSystemEnum32", (int32_t)offsetof(TestValues_c, eKind), "eKind", nullptr},
        {"N32Slider2_20000", (int32_t)offsetof(TestValues_c, nSteps), "nSteps", nullptr},
        {"R32SliderMinus20_20", (int32_t)offsetof(TestValues_c, rAngle), "rAngle", nullptr},
        {"R32", (int32_t)offsetof(TestValues_c, rSingle), "rSingle", nullptr},
        {"R64", (int32_t)offsetof(TestValues_c, rDouble), "rDouble", nullptr},
        {"R64Wheel", (int32_t)offsetof(TestValues_c, rWheel), "rWheel", nullptr},
        {"OzmObjRef", (int32_t)offsetof(TestValues_c, oRef), "oRef", nullptr},
        {"OzmThreadRef", (int32_t)offsetof(TestValues_c, oThread), "oThread", nullptr},
        {"OzmObjID", (int32_t)offsetof(TestValues_c, oOtherID), "oOtherID", nullptr},
    };
    for (const Member_s &r : aMembers)
      OzmObjType_AddSubObj("TestValues", r.szKind, r.nOffset, r.szName, r.szName, "Described as such", 0,
                           "Parameters", nullptr, r.pDefault);
    return uType;
  }

  static TestValues_c *Create(uint16_t uType)
  {
    return static_cast<TestValues_c *>(OzmObj_Create(nullptr, uType, {.isNotify = false}));
  }

  static const OzmSubObjType_c *Member(OzmObj_c *pObj, const char *szName)
  {
    return OzmObjType_GetObjType(pObj->GetOzmObjType())->FindSubObjByName(szName);
  }
  static void *Address(OzmObj_c *pObj, const OzmSubObjType_c *pMember)
  {
    return (char *)pObj + pMember->GetOffset();
  }

  // The value-type events on one member of two objects of the same type.
  static void CopyMember(OzmObj_c *pTo, const OzmObj_c *pFrom, const OzmSubObjType_c *pMember)
  {
    OzmECCopySubObj_c oCopy;
    oCopy.pSource = (const char *)pFrom + pMember->GetOffset();
    OzmObj_TriggerSubObjEvent(Address(pTo, pMember), pMember->GetTypeID(), pTo, pMember,
                              OzmECCopySubObj_c::GetEventType(), &oCopy);
  }
  static int32_t CompareMember(OzmObj_c *pA, const OzmObj_c *pB, const OzmSubObjType_c *pMember)
  {
    OzmECCompareSubObj_c oCompare;
    oCompare.nResult = OzmECCompareSubObj_c::c_nNoAnswer;
    oCompare.pOther = (const char *)pB + pMember->GetOffset();
    OzmObj_TriggerSubObjEvent(Address(pA, pMember), pMember->GetTypeID(), pA, pMember,
                              OzmECCompareSubObj_c::GetEventType(), &oCompare);
    return oCompare.nResult;
  }
  static uint64_t HashMember(OzmObj_c *pObj, const OzmSubObjType_c *pMember, int64_t nIgnoreObjIDs = 0)
  {
    OzmECCalculateHash_c oHash;
    oHash.nIgnoreObjIDs = nIgnoreObjIDs;
    OzmObj_TriggerSubObjEvent(Address(pObj, pMember), pMember->GetTypeID(), pObj, pMember,
                              OzmECCalculateHash_c::GetEventType(), &oHash);
    return oHash.uHash;
  }
  static void ValidateMember(OzmObj_c *pObj, const OzmSubObjType_c *pMember)
  {
    OzmECValidate_c oValidate;
    OzmObj_TriggerSubObjEvent(Address(pObj, pMember), pMember->GetTypeID(), pObj, pMember,
                              OzmECValidate_c::GetEventType(), &oValidate);
  }
};
