// The base value kind's default handlers, through a compound kind of two reals and a plain 4-byte kind.
#include "OzmValueKindTestSupport.h"

#include <gtest/gtest.h>

#include "4_ObjectModel/OzmSubObjectHandlers.h"

namespace {

struct Pair_s
{
  double rA;
  double rB;
};

class PairHolder_c : public OzmObj_tc<PairHolder_c>
{
public:
  Pair_s oPair{};
};

class OzmSubObjectHandlersTest : public OzmValueKindTest_c
{
protected:
  void SetUp() override
  {
    OzmValueKindTest_c::SetUp();
    RegisterValueKinds();
    uPair = OzmObjType_Register("TestPair", "OzmSubObject", sizeof(Pair_s), "Pair", "Pairs", "", nullptr,
                                nullptr);
    OzmObjType_AddSubObj("TestPair", "R64", (int32_t)offsetof(Pair_s, rA), "rA", "A", "", 0, "Parameters",
                         nullptr, nullptr);
    OzmObjType_AddSubObj("TestPair", "R64", (int32_t)offsetof(Pair_s, rB), "rB", "B", "", 0, "Parameters",
                         nullptr, nullptr);
    uHolder = OzmObj_RegisterClass<PairHolder_c, OzmObj_c>("PairHolder", "OzmObj", "Holder", "Holders", "",
                                                           nullptr);
    OzmObjType_AddSubObj("PairHolder", "TestPair", (int32_t)offsetof(PairHolder_c, oPair), "oPair", "Pair",
                         "The pair member", 0, "Parameters", nullptr, nullptr);
  }

  PairHolder_c *Make()
  {
    return static_cast<PairHolder_c *>(OzmObj_Create(nullptr, uHolder, {.isNotify = false}));
  }

  uint16_t uPair = 0;
  uint16_t uHolder = 0;
};

TEST_F(OzmSubObjectHandlersTest, CompoundValuesGoMemberByMember)
{
  PairHolder_c *pA = Make();
  PairHolder_c *pB = Make();
  const OzmSubObjType_c *pMember = Member(pA, "Pair");
  ASSERT_NE(pMember, nullptr);

  pB->oPair = {1.5, -2.25};
  CopyMember(pA, pB, pMember);
  EXPECT_EQ(pA->oPair.rA, 1.5);
  EXPECT_EQ(pA->oPair.rB, -2.25);
  EXPECT_EQ(CompareMember(pA, pB, pMember), 0);
  EXPECT_EQ(HashMember(pA, pMember), HashMember(pB, pMember));

  // Reals compare by their bytes: 0.0 and -0.0 differ, in the second member too.
  pA->oPair = {0.0, 0.0};
  pB->oPair = {0.0, -0.0};
  EXPECT_NE(CompareMember(pA, pB, pMember), 0);
  EXPECT_NE(HashMember(pA, pMember), HashMember(pB, pMember));

  OzmObj_DeleteOzmObj(pA, 0);
  OzmObj_DeleteOzmObj(pB, 0);
}

TEST_F(OzmSubObjectHandlersTest, IndexAndDescription)
{
  PairHolder_c *pA = Make();
  const OzmSubObjType_c *pMember = Member(pA, "Pair");

  OzmECEvaluateSubObjIndex_c oIndex;
  oIndex.nIndex = 7;
  OzmObj_TriggerSubObjEvent(&pA->oPair, uPair, pA, pMember, OzmECEvaluateSubObjIndex_c::GetEventType(),
                            &oIndex);
  EXPECT_EQ(oIndex.pResult, &pA->oPair);
  EXPECT_EQ(oIndex.uResultType, uPair);

  auto *pDescription = new OzmECGetOzmSubObjTypeDescription_c;
  OzmObj_TriggerSubObjEvent(&pA->oPair, uPair, pA, pMember,
                            OzmECGetOzmSubObjTypeDescription_c::GetEventType(), pDescription);
  EXPECT_STREQ(pDescription->aText, "The pair member");
  delete pDescription;
  OzmObj_DeleteOzmObj(pA, 0);
}

TEST_F(OzmSubObjectHandlersTest, TypeIdsCopyTwoBytes)
{
  uint32_t aTo[1] = {0xAAAAAAAAu};
  const uint32_t aFrom[1] = {0x12345678u};
  OzmECCopySubObj_c oCopy;
  oCopy.pSource = aFrom;
  OzmSubObject_OnCopyTypeID(aTo, OZMOBJTYPE_OBJTYPE, &oCopy);
  uint16_t uLow = 0;
  memcpy(&uLow, aTo, 2);
  EXPECT_EQ(uLow, 0x5678);
  EXPECT_EQ(((const unsigned char *)aTo)[2], 0xAA);
}

} // namespace
