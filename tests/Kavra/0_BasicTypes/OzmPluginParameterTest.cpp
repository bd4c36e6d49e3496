// Plug-in parameters: rows to objects (refresh keeps values, another kind replaces), shadows and the change
// event on the host, refusal of rows that break the contract, the kinds' registration and the access
// interface over a host's list.
#include "0_BasicTypes/OzmPluginParameter.h"

#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmAccessPluginParameterInterface.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmStrongObjRef.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "common/OzmVTableSlot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

using namespace Ozm::KavraLib;

namespace {

// A host with a parameter list that counts the change events it gets.
class TestParameterHost_c : public OzmObj_tc<TestParameterHost_c, OzmNamedObj_c>
{
public:
  OzmStrongObjRefList_c lpcPluginParameters;
  int32_t nChanged = 0;
};

void CountChangeCB(OzmObj_c *pObj, OzmEC_c *)
{
  if (auto *p = dynamic_cast<TestParameterHost_c *>(pObj)) ++p->nChanged;
}

PluginParameterDescriptor Row(int32_t eType, const char *szName)
{
  PluginParameterDescriptor o{};
  o.eType = eType;
  o.szName = szName;
  o.szDisplayName = "Shown";
  o.szDescription = "About";
  o.rValueMin = -1, o.rValueMax = 10, o.rValueStep = 0.5;
  return o;
}

class OzmPluginParameterTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    KavraModule_c::Start(0, "user", "group");
    const uint16_t uType = OzmObj_RegisterClass<TestParameterHost_c, OzmNamedObj_c>(
        "TestParameterHost", "OzmNamedObject", "Host", "Hosts", "", "MiscObjects");
    OzmPluginParameter_RegisterParameterList("TestParameterHost",
                                             (int32_t)offsetof(TestParameterHost_c, lpcPluginParameters));
    OzmObjType_SetEventHandlerByID(uType, OzmECPluginParametersChanged_c::GetEventType(), &CountChangeCB);
    pHost = dynamic_cast<TestParameterHost_c *>(OzmObj_Create(nullptr, uType));
    ASSERT_NE(pHost, nullptr);
    pHost->lpcPluginParameters.SetOwner(pHost);
  }
  void TearDown() override
  {
    OzmObj_DeleteOzmObj(pHost, 1);
    uint16_t *pSlot = OzmObj_tc<TestParameterHost_c, OzmNamedObj_c>::GetStaticOzmObjTypeSlot();
    OzmObjType_Unregister(pSlot, 1);
    *pSlot = 0;
    KavraModule_c::Stop();
  }
  OzmPluginParameter_c *Make(const PluginParameterDescriptor &r)
  {
    return OzmPluginParameter_CreateFromDescriptor(&pHost->lpcPluginParameters, r);
  }
  static void Update(OzmObj_c *p)
  {
    OzmECUpdateInternalData_c oContext;
    OzmEC_c::TriggerOnTarget(&oContext, p, 1);
  }

  TestParameterHost_c *pHost = nullptr;
};

TEST_F(OzmPluginParameterTest, KindsAreRegisteredWithValueSlotAliasAndTypeValue)
{
  struct Case_s
  {
    int32_t eType;
    const char *szType;
    const char *szValueType;
  };
  const Case_s aCases[] = {
      {0, "PluginParameterInt", "N32"},           {3, "PluginParameterIntVector4", "N32x4"},
      {4, "PluginParameterFloat", "R32"},         {7, "PluginParameterFloatVector4", "R32x4"},
      {8, "PluginParameterDouble", "R64"},        {11, "PluginParameterDoubleVector4", "R64x4"},
      {12, "PluginParameterString", "OzmString"}, {13, "PluginParameterBLOB", "OzmBLOB"},
      {14, "PluginParameterBool", "BOOL"},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szType);
    const uint16_t uType = OzmObjType_FindIDByName(c.szType, 1);
    ASSERT_NE(uType, 0);
    EXPECT_EQ(OzmPluginParameter_GetKindTypeID(c.eType), uType);
    EXPECT_EQ(OzmPluginParameter_GetTypeForObjType(uType), c.eType);
    const OzmObjType_c *pType = OzmObjType_GetObjType(uType);
    EXPECT_STREQ(OzmObjType_GetObjType(pType->GetBaseTypeID())->GetName(), "PluginParameter");
    char szAlias[64];
    snprintf(szAlias, sizeof szAlias, "ReadOnly%s", c.szType);
    EXPECT_EQ(OzmObjType_FindIDByName(szAlias, 1), uType) << "the read-only alias";
    OzmPluginParameter_c *p = Make(Row(c.eType, c.szType));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetOzmObjType(), uType);
    EXPECT_EQ(p->eType, c.eType);
  }
  EXPECT_EQ(OzmPluginParameter_GetTypeForObjType(OzmObjType_FindIDByName("PluginParameter", 1)), 0);
}

// The row default sets value and shadow; a second row of the same name and kind refreshes texts, range and
// flags but keeps the value; another kind replaces the object.
TEST_F(OzmPluginParameterTest, RowsCreateRefreshAndReplace)
{
  PluginParameterDescriptor o = Row(PARAMETER_INT, "Count");
  o.oDefault.anInt[0] = 7;
  OzmPluginParameter_c *p = Make(o);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetInt(), 7);
  EXPECT_EQ(p->oShadow.nInt, 7);
  EXPECT_STREQ(p->GetParameterName(), "Count");
  EXPECT_STREQ(p->GetVisibleName(), "Shown");
  EXPECT_STREQ(p->GetComment(), "About");
  p->SetInt(9);

  o.szDisplayName = "Shown again";
  o.uFlags = 0x48;
  o.oDefault.anInt[0] = 1;
  EXPECT_EQ(Make(o), p);
  EXPECT_EQ(p->GetInt(), 9) << "a refresh keeps the value";
  EXPECT_STREQ(p->GetVisibleName(), "Shown again");
  EXPECT_EQ(p->uFlags, 0x48u);
  EXPECT_EQ(pHost->lpcPluginParameters.GetNumObjs(), 1);

  PluginParameterDescriptor d = Row(PARAMETER_DOUBLE, "Count");
  d.oDefault.arDouble[0] = 2.5;
  OzmPluginParameter_c *pDouble = Make(d);
  ASSERT_NE(pDouble, nullptr);
  EXPECT_EQ(pDouble->GetOzmObjType(), OzmPluginParameter_GetKindTypeID(PARAMETER_DOUBLE));
  EXPECT_EQ(pDouble->GetDouble(), 2.5);
  EXPECT_EQ(pHost->lpcPluginParameters.GetNumObjs(), 1);

  PluginParameterDescriptor s = Row(PARAMETER_STRING, "Text");
  s.oDefault.szString = "abc";
  OzmPluginParameter_c *pText = Make(s);
  ASSERT_NE(pText, nullptr);
  EXPECT_STREQ(pText->GetString(), "abc");
  EXPECT_STREQ(pText->oShadow.cString.GetNonNullBuffer(), "abc");
  Update(pText);
  EXPECT_EQ(pHost->nChanged, 0) << "a default raises no change";

  OzmPluginParameter_c *pBLOB = Make(Row(PARAMETER_BLOB, "Data"));
  ASSERT_NE(pBLOB, nullptr);
  EXPECT_TRUE(pBLOB->GetBLOB()->IsEmpty());
}

// A changed value is taken over once and tells the host once; flag bit 10 silences it; plug-in setters
// write the shadow first and raise nothing.
TEST_F(OzmPluginParameterTest, UserChangesRaiseOneEventUnlessSilenced)
{
  OzmPluginParameter_c *p = Make(Row(PARAMETER_FLOAT, "Gain"));
  ASSERT_NE(p, nullptr);
  p->oValue.rFloat = 3.5f; // as the generic property interface writes it
  Update(p);
  EXPECT_EQ(pHost->nChanged, 1);
  Update(p);
  EXPECT_EQ(pHost->nChanged, 1) << "taken over";

  p->SetFloat(4.5f);
  Update(p);
  EXPECT_EQ(pHost->nChanged, 1) << "a plug-in write";

  p->oValue.rFloat = NAN;
  Update(p);
  EXPECT_EQ(pHost->nChanged, 2);
  Update(p);
  EXPECT_EQ(pHost->nChanged, 3) << "NaN never equals its shadow";

  p->uFlags |= OZMPLUGINPARAMETER_FLAG_NO_CHANGE_EVENT;
  p->oValue.rFloat = 1.0f;
  Update(p);
  EXPECT_EQ(pHost->nChanged, 3);
  EXPECT_EQ(p->oShadow.rFloat, 1.0f) << "the shadow follows";
}

// Mend: rows that break the contract are refused with a log line instead of stopping the engine.
TEST_F(OzmPluginParameterTest, ContractBreachesAreRefused)
{
  for (int32_t eType : {-1, 15, 16, 1000}) {
    SCOPED_TRACE(eType);
    EXPECT_EQ(Make(Row(eType, "Bad")), nullptr);
  }
  EXPECT_EQ(Make(Row(PARAMETER_INT, nullptr)), nullptr);
  EXPECT_EQ(Make(Row(PARAMETER_INT, "")), nullptr);
  EXPECT_EQ(pHost->lpcPluginParameters.GetNumObjs(), 0);
  OzmPluginParameter_CreateAllFromFactory(nullptr, &pHost->lpcPluginParameters);
  EXPECT_EQ(pHost->lpcPluginParameters.GetNumObjs(), 0);
}

// The access interface: not-found answers, kind-independent slots, flags and range.
TEST_F(OzmPluginParameterTest, AccessInterfaceAnswersByName)
{
  OzmPluginParameter_c *pFloat = Make(Row(PARAMETER_FLOAT, "Gain"));
  OzmPluginParameter_c *pText = Make(Row(PARAMETER_STRING, "Empty"));
  ASSERT_TRUE(pFloat && pText);
  pFloat->uFlags = 0x48;
  OzmAccessPluginParameterInterface_tc<AccessCommonPluginParameterInterface> oAccess(
      &pHost->lpcPluginParameters, nullptr);
  AccessCommonPluginParameterInterface &r = oAccess;
  EXPECT_EQ(r.GetInt("Missing"), 0);
  EXPECT_EQ(r.GetString("Missing"), nullptr);
  EXPECT_STREQ(r.GetString("Empty"), "");
  EXPECT_EQ(r.GetBLOB("Missing"), nullptr);
  EXPECT_EQ(r.GetIntVector3("Missing")[2], 0);

  r.SetInt(12, "Gain");
  EXPECT_EQ(r.GetInt("Gain"), 12) << "the Int slot of a Float parameter";
  EXPECT_EQ(pFloat->GetFloat(), 0.0f) << "the published value is unchanged";
  r.SetDouble(2.0, "Gain");
  Update(pFloat);
  EXPECT_EQ(pHost->nChanged, 0);

  EXPECT_TRUE(r.GetFlag3("Gain"));
  EXPECT_TRUE(r.GetFlag6("Gain"));
  EXPECT_FALSE(r.GetFlag10("Gain"));
  r.SetFlag10(true, "Gain");
  pFloat->oValue.rFloat = 8;
  Update(pFloat);
  EXPECT_EQ(pHost->nChanged, 0) << "bit 10 set through the interface";
  r.SetFlag10(false, "Gain");
  EXPECT_EQ(pFloat->uFlags, 0x48u);

  EXPECT_EQ(r.GetValueMax("Gain"), 10.0);
  r.SetValueMax(99.0, "Gain");
  EXPECT_EQ(pFloat->rValueMax, 99.0);
  EXPECT_EQ(r.GetValueStep("Missing"), 0.0);
  EXPECT_EQ(r.GetInputShapePartCount(5), 0);
  EXPECT_FALSE(r.GetInputShapePartInfo(5, 0).isValid);
}

} // namespace
