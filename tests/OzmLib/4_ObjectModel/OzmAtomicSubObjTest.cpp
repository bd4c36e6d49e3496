#include "OzmValueKindTestSupport.h"

#include <cmath>
#include <limits>

#include "4_ObjectModel/OzmECGetOzmSubObjInterface.h"
#include "4_ObjectModel/OzmSliderObjTypeContext.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"
#include "5_ProxyInterface/OzmValueInterfaces.h"
#include "common/OzmVTableSlot.h"

namespace {

struct KindRow_s
{
  const char *szName;
  const char *szBase;
  uint32_t uSize;
};

// The three value steps register exactly these kinds, in this order, with consecutive ids.
const KindRow_s c_aKinds[] = {
    {"B8", "OzmSubObject", 1},
    {"B16", "OzmSubObject", 2},
    {"B32", "OzmSubObject", 4},
    {"B64", "OzmSubObject", 8},
    {"N8", "OzmSubObject", 1},
    {"N16", "OzmSubObject", 2},
    {"N32", "OzmSubObject", 4},
    {"N64", "OzmSubObject", 8},
    {"I8", "N8", 1},
    {"I16", "N16", 2},
    {"I32", "N32", 4},
    {"I64", "N64", 8},
    {"U8", "N8", 1},
    {"U16", "N16", 2},
    {"U32", "N32", 4},
    {"U64", "N64", 8},
    {"N64AsByteString", "N64", 8},
    {"N64AsVoxelCount", "N64", 8},
    {"OzmEnum32", "I32", 4},
    {"OzmEnum64", "I64", 8},
    {"OzmObjRef", "OzmEnum64", 8},
    {"OzmThreadRef", "OzmEnum64", 8},
    {"BOOL", "OzmEnum32", 4},
    {"ActionBOOL", "BOOL", 4},
    {"OzmSystemEnum32", "OzmEnum32", 4},
    {"N32Slider", "N32", 4},
    {"N32Slider0_3", "N32Slider", 4},
    {"N32Slider0_4", "N32Slider", 4},
    {"N32Slider0_5", "N32Slider", 4},
    {"N32Slider0_7", "N32Slider", 4},
    {"N32Slider0_10", "N32Slider", 4},
    {"N32Slider0_100", "N32Slider", 4},
    {"N32Slider1_4", "N32Slider", 4},
    {"N32Slider1_5", "N32Slider", 4},
    {"N32Slider1_16", "N32Slider", 4},
    {"N32Slider1_10", "N32Slider", 4},
    {"N32Slider1_100", "N32Slider", 4},
    {"N32Slider1_500", "N32Slider", 4},
    {"N32Slider0_255", "N32Slider", 4},
    {"N32Slider0_500", "N32Slider", 4},
    {"N32Slider0_511", "N32Slider", 4},
    {"N32Slider0_1000", "N32Slider", 4},
    {"N32Slider0_1023", "N32Slider", 4},
    {"N32Slider0_2047", "N32Slider", 4},
    {"N32Slider0_4095", "N32Slider", 4},
    {"N32Slider1_4096", "N32Slider", 4},
    {"N32Slider2_20000", "N32Slider", 4},
    {"N32Slider0_10000", "N32Slider", 4},
    {"N32Slider0_30000", "N32Slider", 4},
    {"N32Slider16_48", "N32Slider", 4},
    {"N32Slider3_50", "N32Slider", 4},
    {"OzmObjID", "I64", 8},
    {"R32", "OzmSubObject", 4},
    {"R32Slider", "R32", 4},
    {"R32Slider0_1", "R32Slider", 4},
    {"R32Slider0_3", "R32Slider", 4},
    {"R32Slider0_PI", "R32Slider", 4},
    {"R32Slider0_2PI", "R32Slider", 4},
    {"R32Slider0_1PINoWrap", "R32Slider", 4},
    {"R32Slider0_2PINoWrap", "R32Slider", 4},
    {"R32Slider0_5", "R32Slider", 4},
    {"R32Slider0_10", "R32Slider", 4},
    {"R32Slider0_25", "R32Slider", 4},
    {"R32Slider1_25", "R32Slider", 4},
    {"R32Slider1_10", "R32Slider", 4},
    {"R32Slider1_4", "R32Slider", 4},
    {"R32Slider4_25", "R32Slider", 4},
    {"R32Slider4_40", "R32Slider", 4},
    {"R32Slider4_50", "R32Slider", 4},
    {"R32Slider0_24", "R32Slider", 4},
    {"R32Slider0_50", "R32Slider", 4},
    {"R32Slider0_60", "R32Slider", 4},
    {"R32Slider0_90", "R32Slider", 4},
    {"R32Slider0_100", "R32Slider", 4},
    {"R32Slider0_180", "R32Slider", 4},
    {"R32Slider0_250", "R32Slider", 4},
    {"R32Slider0_360", "R32Slider", 4},
    {"R32Slider0_500", "R32Slider", 4},
    {"R32Slider0_1000", "R32Slider", 4},
    {"R32Slider0_5000", "R32Slider", 4},
    {"R32SliderMinus1_1", "R32Slider", 4},
    {"R32SliderMinus20_20", "R32Slider", 4},
    {"R32SliderMinus100_100", "R32Slider", 4},
    {"R32SliderMinus1000_1000", "R32Slider", 4},
    {"R32Wheel", "R32", 4},
    {"R32Wheel1", "R32Wheel", 4},
    {"R32Wheel10", "R32Wheel", 4},
    {"R32Wheel100", "R32Wheel", 4},
    {"R32Wheel1000", "R32Wheel", 4},
    {"R32Wheel2PI", "R32Wheel", 4},
    {"R64", "OzmSubObject", 8},
    {"R64Wheel", "R64", 8},
};
constexpr int32_t c_nKinds = (int32_t)(sizeof(c_aKinds) / sizeof(c_aKinds[0]));
static_assert(c_nKinds == 126 - 35 + 1, "the fixed ids 35 to 126");

const OzmSliderObjTypeContext_c *Slider(const char *szKind)
{
  return dynamic_cast<const OzmSliderObjTypeContext_c *>(
      OzmObjType_GetObjTypeByName(szKind)->GetObjTypeContext());
}
const OzmWheelObjTypeContext_c *Wheel(const char *szKind)
{
  return dynamic_cast<const OzmWheelObjTypeContext_c *>(
      OzmObjType_GetObjTypeByName(szKind)->GetObjTypeContext());
}

float Float(uint32_t uBits)
{
  float r;
  memcpy(&r, &uBits, 4);
  return r;
}

} // namespace

TEST_F(OzmValueKindTest_c, StepsRegisterTheKindsInTheirFixedOrder)
{
  const uint16_t uFirst = (uint16_t)OzmObjType_GetCount();
  RegisterValueKinds();
  ASSERT_EQ(OzmObjType_GetCount(), uFirst + c_nKinds);
  for (int32_t i = 0; i < c_nKinds; ++i) {
    SCOPED_TRACE(c_aKinds[i].szName);
    const OzmObjType_c *pType = OzmObjType_GetObjType((uint16_t)(uFirst + i));
    ASSERT_NE(pType, nullptr);
    EXPECT_STREQ(pType->GetName(), c_aKinds[i].szName);
    EXPECT_STREQ(OzmObjType_GetObjType(pType->GetBaseTypeID())->GetName(), c_aKinds[i].szBase);
    EXPECT_EQ(pType->GetObjectSize(), c_aKinds[i].uSize);
    EXPECT_EQ(pType->GetCategory(), 0);
  }

  struct Accessor_s
  {
    uint16_t (*pGet)();
    const char *szName;
  };
  const Accessor_s aAccessors[] = {
      {&OzmI8_GetTypeID, "I8"},
      {&OzmI16_GetTypeID, "I16"},
      {&OzmI32_GetTypeID, "I32"},
      {&OzmI64_GetTypeID, "I64"},
      {&OzmN8_GetTypeID, "N8"},
      {&OzmN16_GetTypeID, "N16"},
      {&OzmN32_GetTypeID, "N32"},
      {&OzmN64_GetTypeID, "N64"},
      {&OzmEnum32_GetTypeID, "OzmEnum32"},
      {&OzmEnum64_GetTypeID, "OzmEnum64"},
      {&OzmObjRef_GetTypeID, "OzmObjRef"},
      {&OzmThreadRef_GetTypeID, "OzmThreadRef"},
      {&OzmObjID_GetTypeID, "OzmObjID"},
      {&OzmBOOL_GetTypeID, "BOOL"},
      {&OzmActionBOOL_GetTypeID, "ActionBOOL"},
      {&OzmR32_GetTypeID, "R32"},
      {&OzmR64_GetTypeID, "R64"},
  };
  for (const Accessor_s &r : aAccessors)
    EXPECT_EQ(r.pGet(), OzmObjType_FindIDByName(r.szName, 0)) << r.szName;

  // Display names, descriptions and the plain names without "Slider"/"Wheel".
  const OzmObjType_c *pActionBOOL = OzmObjType_GetObjTypeByName("ActionBOOL");
  EXPECT_STREQ(pActionBOOL->GetDisplayName(), "Action boolean");
  EXPECT_STREQ(pActionBOOL->GetDescription(), "Action");
  EXPECT_STREQ(OzmObjType_GetObjTypeByName("N32Slider0_3")->GetDisplayName(), "N32 slider");
  EXPECT_STREQ(OzmObjType_GetObjTypeByName("N32Slider0_3")->GetDescription(), "32-bit integer [0..3]");
  EXPECT_STREQ(OzmObjType_GetObjTypeByName("R32Slider0_25")->GetDescription(),
               "32-bit floating point value [0..25]");
  EXPECT_STREQ(OzmObjType_GetObjTypeByName("R32SliderMinus1_1")->GetDescription(),
               "32-bit floating point value [-1..1]");
  EXPECT_STREQ(OzmObjType_GetObjTypeByName("R32Slider0_2PINoWrap")->GetDescription(),
               "32-bit floating point value [0..2 PI]");
  EXPECT_STREQ(OzmObjType_GetObjTypeByName("R32Wheel100")->GetPluralDisplayName(), "R32 wheels");
  EXPECT_STREQ(OzmObjType_GetObjTypeByName("OzmObjID")->GetDisplayName(), "Object ID");

  // The object's own id is a system member of the root type.
  const OzmSubObjType_c *pSelf = OzmObjType_GetObjType(OzmObjType_GetRootTypeID())->FindSubObjByName("oSelf");
  ASSERT_NE(pSelf, nullptr);
  EXPECT_EQ(pSelf->GetTypeID(), OzmObjID_GetTypeID());
  EXPECT_EQ(pSelf->GetOffset(), (int64_t)offsetof(OzmObj_c, oSelf));
  EXPECT_EQ(pSelf->GetFlags(), 0x308u);
  EXPECT_STREQ(pSelf->GetDisplayName(), "Object ID");

  OzmAtomicSubObj_UnregisterR64Types();
  OzmAtomicSubObj_UnregisterR32Types();
  OzmAtomicSubObj_UnregisterTypes();
  for (int32_t i = 0; i < c_nKinds; ++i)
    EXPECT_EQ(OzmObjType_GetObjType((uint16_t)(uFirst + i)), nullptr) << c_aKinds[i].szName;
  for (const Accessor_s &r : aAccessors)
    EXPECT_EQ(r.pGet(), 0) << r.szName;
}

TEST_F(OzmValueKindTest_c, SliderAndWheelContextsCarryTheirRanges)
{
  RegisterValueKinds();
  struct Case_s
  {
    const char *szKind;
    double rMin, rMax;
    int32_t nStyle, isWrap;
  };
  const Case_s aCases[] = {
      {"N32Slider", 0, 255, 4, 0},
      {"N32Slider2_20000", 2, 20000, 4, 0},
      {"N32Slider3_50", 3, 50, 4, 0},
      {"R32Slider", 0, 1, 4, 0},
      {"R32SliderMinus20_20", -20, 20, 3, 0},
      {"R32SliderMinus1000_1000", -1000, 1000, 3, 0},
      {"R32Slider0_PI", 0, 3.14159265358979323846, 4, 1},
      {"R32Slider0_2PI", 0, 2 * 3.14159265358979323846, 4, 1},
      {"R32Slider0_2PINoWrap", 0, 2 * 3.14159265358979323846, 4, 0},
      {"R32Slider4_40", 4, 40, 4, 0},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szKind);
    const OzmSliderObjTypeContext_c *p = Slider(c.szKind);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->rMinimum, c.rMin);
    EXPECT_EQ(p->rMaximum, c.rMax);
    EXPECT_EQ(p->nStyle, c.nStyle);
    EXPECT_EQ(p->isWrap, c.isWrap);
    EXPECT_EQ(p->nReserved1, 0);
    EXPECT_EQ(p->nReserved2, 0);
  }
  EXPECT_EQ(Slider("N32Slider"), Slider("N32Slider0_255")) << "shared context";
  EXPECT_EQ(Slider("R32Slider"), Slider("R32Slider0_1")) << "shared context";
  EXPECT_NE(Slider("N32Slider0_3"), Slider("N32Slider0_4"));

  EXPECT_EQ(Wheel("R32Wheel2PI")->rMagnitude, 6.2831855f);
  EXPECT_EQ(Wheel("R32Wheel2PI")->isWrap, 1);
  EXPECT_EQ(Wheel("R32Wheel1000")->rMagnitude, 1000.0f);
  EXPECT_EQ(Wheel("R32Wheel1")->isWrap, 0);
  EXPECT_EQ(Wheel("R32Wheel"), Wheel("R32Wheel10")) << "shared context";
  EXPECT_EQ(Wheel("R64Wheel")->rMagnitude, 10.0f);
  EXPECT_NE(Wheel("R64Wheel"), Wheel("R32Wheel10"));
  EXPECT_EQ(OzmObjType_GetObjTypeByName("R32")->GetObjTypeContext(), nullptr);
  EXPECT_EQ(OzmSliderObjTypeContext_GetR32Range2_90()->rMaximum, 90.0);
}

TEST_F(OzmValueKindTest_c, CreationResetsValuesButNotObjectIDs)
{
  RegisterValueKinds();
  const uint16_t uType = RegisterTestValues();
  TestValues_c *p = Create(uType);
  EXPECT_EQ(p->nSmall, 0);
  EXPECT_EQ(p->uShort, 0);
  EXPECT_EQ(p->nInt, 0);
  EXPECT_EQ(p->iLong, 0);
  EXPECT_EQ(p->uLong, 0u);
  EXPECT_EQ(p->isFlag, 1) << "registered default";
  EXPECT_EQ(p->isAction, 0);
  EXPECT_EQ(p->eKind, 0);
  EXPECT_EQ(p->nSteps, 0);
  EXPECT_EQ(p->rAngle, 0.0f);
  EXPECT_EQ(p->rSingle, 0.0f);
  EXPECT_FALSE(std::signbit(p->rDouble));
  EXPECT_EQ(p->rDouble, 0.0);
  EXPECT_EQ(p->rWheel, 0.0);
  EXPECT_EQ(p->oRef, 0);
  EXPECT_EQ(p->oThread, 0);
  EXPECT_EQ(p->oOtherID, 777) << "an object id is never reset by creation";
  EXPECT_EQ(OzmObj_GetOzmObjByID(p->oSelf), p) << "the object keeps its own id";
  OzmObj_DeleteOzmObj(p, 0);
}

TEST_F(OzmValueKindTest_c, CopyCompareAndHashGoByTheBytesExceptForObjectIDs)
{
  RegisterValueKinds();
  const uint16_t uType = RegisterTestValues();
  TestValues_c *pA = Create(uType);
  TestValues_c *pB = Create(uType);
  pA->nSmall = -5;
  pA->uShort = 60000;
  pA->nInt = -123456;
  pA->iLong = -(1ll << 40);
  pA->uLong = ~0ull;
  pA->isFlag = 0;
  pA->isAction = 1;
  pA->eKind = 3;
  pA->nSteps = 20001;
  pA->rAngle = -19.5f;
  pA->rSingle = 1.25f;
  pA->rDouble = -2.5;
  pA->rWheel = 1e300;
  pA->oRef = 1234567;
  pA->oThread = 42;
  pA->oOtherID = 99;

  const OzmObjType_c *pType = OzmObjType_GetObjType(uType);
  for (int32_t i = 0; i < pType->GetSubObjCount(); ++i)
    CopyMember(pB, pA, pType->GetSubObj(i));
  const int64_t nSelfB = pB->oSelf;
  EXPECT_NE(nSelfB, pA->oSelf) << "a copy never takes over an object id";
  EXPECT_EQ(pB->oOtherID, 777);
  EXPECT_EQ(
      memcmp(&pA->nSmall, &pB->nSmall, offsetof(TestValues_c, oOtherID) - offsetof(TestValues_c, nSmall)), 0);

  for (int32_t i = 0; i < pType->GetSubObjCount(); ++i) {
    const OzmSubObjType_c *pMember = pType->GetSubObj(i);
    SCOPED_TRACE(pMember->GetName());
    const bool isObjID = pMember->GetTypeID() == OzmObjID_GetTypeID();
    EXPECT_EQ(CompareMember(pA, pB, pMember), isObjID ? 1 : 0);
    if (isObjID)
      EXPECT_NE(HashMember(pA, pMember), HashMember(pB, pMember));
    else
      EXPECT_EQ(HashMember(pA, pMember), HashMember(pB, pMember));
  }

  // Reals are equal exactly when their bytes are.
  const OzmSubObjType_c *pR32 = Member(pA, "rSingle");
  pA->rSingle = 0.0f;
  pB->rSingle = -0.0f;
  EXPECT_EQ(CompareMember(pA, pB, pR32), 1);
  EXPECT_NE(HashMember(pA, pR32), HashMember(pB, pR32));
  pA->rSingle = pB->rSingle = Float(0x7FC00001u);
  EXPECT_EQ(CompareMember(pA, pB, pR32), 0) << "a NaN equals a NaN with the same bits";
  pB->rSingle = Float(0x7FC00002u);
  EXPECT_EQ(CompareMember(pA, pB, pR32), 1);

  // Object ids hash like any 8 bytes unless the context leaves them out.
  const OzmSubObjType_c *pID = Member(pA, "oOtherID");
  const uint64_t h = OzmMem_HashBytes(&pA->oOtherID, 8);
  EXPECT_EQ(HashMember(pA, pID), (h >> 21) | (h << 11));
  EXPECT_EQ(HashMember(pA, pID, 1), 0u);

  // A copy without a source leaves the value alone.
  OzmECCopySubObj_c oNoSource;
  const OzmSubObjType_c *pN32 = Member(pA, "nInt");
  OzmObj_TriggerSubObjEvent(&pA->nInt, pN32->GetTypeID(), pA, pN32, OzmECCopySubObj_c::GetEventType(),
                            &oNoSource);
  EXPECT_EQ(pA->nInt, -123456);
  OzmObj_DeleteOzmObj(pA, 0);
  OzmObj_DeleteOzmObj(pB, 0);
}

TEST_F(OzmValueKindTest_c, ValidationRepairsOnlyNonFiniteReals)
{
  RegisterValueKinds();
  const uint16_t uType = RegisterTestValues();
  TestValues_c *p = Create(uType);
  struct Case_s
  {
    const char *szMember;
    double rIn;
    double rOut;
    bool isNegativeZero;
  };
  const double rInf = std::numeric_limits<double>::infinity();
  const double rNaN = std::numeric_limits<double>::quiet_NaN();
  const Case_s aCases[] = {
      {"rDouble", rNaN, 0.0, false},   {"rDouble", -rInf, 0.0, false},
      {"rDouble", -0.0, 0.0, true},    {"rDouble", 1e308, 1e308, false},
      {"rWheel", rInf, 0.0, false},    {"rSingle", rNaN, 0.0, false},
      {"rSingle", -0.0, 0.0, true},    {"rAngle", rInf, 0.0, false},
      {"rAngle", 100.0, 100.0, false}, // outside the slider's range: ranges only guide editors
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(std::string(c.szMember) + " " + std::to_string(c.rIn));
    const OzmSubObjType_c *pMember = Member(p, c.szMember);
    const bool isDouble = OzmObjType_GetObjType(pMember->GetTypeID())->GetObjectSize() == 8;
    if (isDouble)
      *(double *)Address(p, pMember) = c.rIn;
    else
      *(float *)Address(p, pMember) = (float)c.rIn;
    ValidateMember(p, pMember);
    const double rOut = isDouble ? *(double *)Address(p, pMember) : *(float *)Address(p, pMember);
    EXPECT_EQ(rOut, c.rOut);
    EXPECT_EQ(std::signbit(rOut), c.isNegativeZero);
  }
  p->nSteps = -7;
  ValidateMember(p, Member(p, "nSteps"));
  EXPECT_EQ(p->nSteps, -7) << "integer sliders have no validation";
  OzmObj_DeleteOzmObj(p, 0);
}

TEST_F(OzmValueKindTest_c, ValueInterfacesReportTheStoredWidth)
{
  RegisterValueKinds();
  OzmSubObjInterface_RegisterTypes();
  struct Case_s
  {
    const char *szKind;
    int32_t nWidth;
  };
  const Case_s aCases[] = {
      {"U8", 1},        {"I8", 1},         {"I16", 2},          {"U16", 2},      {"N32", 4},
      {"U32", 4},       {"U64", 8},        {"B64", 8},          {"R32", 4},      {"R64", 8},
      {"BOOL", 1},      {"ActionBOOL", 1}, {"N32Slider0_3", 4}, {"R64Wheel", 8}, {"OzmEnum32", 4},
      {"OzmObjRef", 8}, {"OzmObjID", 8},
  };
  int64_t aValue[2] = {0, 0};
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szKind);
    auto *pInterface = dynamic_cast<Ozm::KavraLib::IAtomicOzmSubObj *>(
        OzmSubObjInterface_Get(aValue, OzmObjType_FindIDByName(c.szKind, 0)));
    ASSERT_NE(pInterface, nullptr);
    EXPECT_FALSE(pInterface->IsCollection(aValue));
    EXPECT_EQ(pInterface->DataSize(aValue), c.nWidth);
    EXPECT_EQ(pInterface->Data(aValue), aValue);
  }
  EXPECT_EQ(OzmSubObjInterface_Get(aValue, OzmObjType_GetSubObjectRootTypeID()), nullptr);

  // The BOOL interface writes the low byte of the 32-bit word only, whatever size it is told.
  auto *pBool =
      static_cast<Ozm::KavraLib::IAtomicOzmSubObj *>(OzmSubObjInterface_Get(aValue, OzmBOOL_GetTypeID()));
  int32_t isWord = 0x12345600;
  const int32_t isTrue = 1;
  pBool->SetData(&isWord, &isTrue, 4);
  EXPECT_EQ(isWord, 0x12345601);
  pBool->SetData(nullptr, &isTrue, 4); // nothing
  pBool->SetData(&isWord, nullptr, 4);
  EXPECT_EQ(isWord, 0x12345601);

  // The proxy library calls them by position: the destructor (two slots), then these.
  using Atomic = Ozm::KavraLib::IAtomicOzmSubObj;
  EXPECT_EQ(OzmTest::SlotOf(&Atomic::IsCollection), 2);
  EXPECT_EQ(OzmTest::SlotOf(&Atomic::Data), 3);
  EXPECT_EQ(OzmTest::SlotOf(&Atomic::DataSize), 4);
  EXPECT_EQ(OzmTest::SlotOf(&Atomic::SetData), 5);

  const OzmObjType_c *pEC = OzmObjType_GetObjTypeByName("OzmECGetOzmSubObjInterface");
  ASSERT_NE(pEC, nullptr);
  EXPECT_STREQ(pEC->GetDescription(), "Get the KavraLib interface (IOzmSubObj) for a subobj type.");
  EXPECT_NE(OzmEventType_FindIDByName("GetOzmSubObjInterface", 1), 0);
  OzmSubObjInterface_UnregisterTypes();
  EXPECT_EQ(OzmObjType_GetObjType(pEC->GetTypeID()), nullptr);
}

TEST_F(OzmValueKindTest_c, BoolDescriptionIsTheMembersOwn)
{
  RegisterValueKinds();
  const uint16_t uType = RegisterTestValues();
  TestValues_c *p = Create(uType);
  auto *pDescribe = new OzmECGetOzmSubObjTypeDescription_c();
  const OzmSubObjType_c *pFlag = Member(p, "isFlag");
  OzmObj_TriggerSubObjEvent(&p->isFlag, pFlag->GetTypeID(), p, pFlag,
                            OzmECGetOzmSubObjTypeDescription_c::GetEventType(), pDescribe);
  EXPECT_STREQ(pDescribe->aText, "Described as such");
  // Without a member there is nothing to describe.
  strcpy(pDescribe->aText, "stale");
  OzmObj_TriggerSubObjEvent(&p->isFlag, pFlag->GetTypeID(), nullptr, nullptr,
                            OzmECGetOzmSubObjTypeDescription_c::GetEventType(), pDescribe);
  EXPECT_STREQ(pDescribe->aText, "");
  delete pDescribe;
  OzmObj_DeleteOzmObj(p, 0);
}

TEST(OzmAtomicSubObj, DefaultCellsAndObfuscationTest)
{
  EXPECT_EQ(*OzmObjModel_GetDefaultTrue(), 1);
  EXPECT_EQ(*OzmObjModel_GetDefaultN32One(), 1);
  EXPECT_NE(OzmObjModel_GetDefaultTrue(), OzmObjModel_GetDefaultN32One());
  const int32_t *apZero[] = {OzmObjModel_GetDefaultFalse(), OzmObjModel_GetDefaultN32(),
                             OzmObjModel_GetDefaultI32Zero(), OzmObjModel_GetDefaultU32()};
  for (const int32_t *p : apZero)
    EXPECT_EQ(*p, 0);
  EXPECT_EQ(*OzmObjModel_GetDefaultU64(), 0u);

  char aReason[256] = "";
  EXPECT_EQ(OzmInteger_RunObfuscateTest(aReason, sizeof(aReason)), 3);
  EXPECT_STREQ(aReason, "");
}

TEST_F(OzmValueKindTest_c, ReferenceContextsAdmitTheRequiredTypes)
{
  RegisterValueKinds();
  const uint16_t uValues = RegisterTestValues();
  const uint16_t uDerived = OzmObjType_Register(
      "TestDerivedValues", "TestValues", (uint32_t)sizeof(TestValues_c), "D", "D", "", nullptr, nullptr);
  const OzmSubObjTypeContextObjRef_c *pAny = OzmObjModel_GetAnyObjRefContext();
  EXPECT_EQ(pAny, OzmObjModel_GetAnyObjRefContext());
  EXPECT_EQ(pAny->uRequiredObjType, OzmObjType_GetRootTypeID());
  EXPECT_EQ(pAny->isAllowDerived, 1);
  EXPECT_TRUE(pAny->Admits(OzmObjType_GetRootTypeID()));
  EXPECT_TRUE(pAny->Admits(uDerived));
  EXPECT_FALSE(pAny->Admits(OzmN32_GetTypeID())) << "a value kind is no object";
  EXPECT_FALSE(pAny->Admits(0));
  EXPECT_FALSE(pAny->Admits(3000)) << "an id without a type";

  const OzmSubObjTypeContextObjRef_c oExact(uValues, 0);
  EXPECT_TRUE(oExact.Admits(uValues));
  EXPECT_FALSE(oExact.Admits(uDerived));
  const OzmSubObjTypeContextObjRef_c oDerived(uValues, 1);
  EXPECT_TRUE(oDerived.Admits(uDerived));
  EXPECT_FALSE(oDerived.Admits(OzmObjType_GetRootTypeID()));
}
