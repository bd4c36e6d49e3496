// Input descriptors: registered records, lists and enumerators with their published names, defaults and
// copies, descriptions taken from plug-ins, and the replacement of an object's descriptors that keeps its
// inputs by name.

#include "OzmDataFlowTestSupport.h"

#include <gmock/gmock.h>

#include <map>
#include <string>
#include <vector>

#include "4_ObjectModel/OzmEnum.h"
#include "4_ObjectModel/OzmGrowingListSubObj.h"

namespace {

// A plug-in that describes the inputs of its tables; rows past a table's end have no name.
class TestPlugin_c : public OzmInputDescriptorPlugin_c
{
public:
  void GetInputQBXDescriptor(OzmPluginInputQBXDescriptor_s *p, int32_t i) override
  {
    vCalls.push_back("qbx" + std::to_string(i));
    if (i < (int32_t)vQBX.size()) *p = vQBX[i];
  }
  void GetInputShapeDescriptor(OzmPluginInputShapeDescriptor_s *p, int32_t i) override
  {
    vCalls.push_back("shape" + std::to_string(i));
    if (i < (int32_t)vShapes.size()) *p = vShapes[i];
  }
  void GetInputPropertyDescriptor(OzmPluginInputPropertyDescriptor_s *p, int32_t i) override
  {
    vCalls.push_back("property" + std::to_string(i));
    if (i < (int32_t)vProperties.size()) *p = vProperties[i];
  }
  void Names(std::vector<const char *> vQ, std::vector<const char *> vS, std::vector<const char *> vP)
  {
    vQBX.clear();
    vShapes.clear();
    vProperties.clear();
    for (const char *sz : vQ)
      vQBX.push_back({sz, sz, "", 0, 0});
    for (const char *sz : vS)
      vShapes.push_back({sz, sz, "", 0, 0, 1, 0, 0, 0, {}});
    for (const char *sz : vP)
      vProperties.push_back({sz, sz, "", 0, 0, 1, 0, 0, 3});
  }

  std::vector<OzmPluginInputQBXDescriptor_s> vQBX;
  std::vector<OzmPluginInputShapeDescriptor_s> vShapes;
  std::vector<OzmPluginInputPropertyDescriptor_s> vProperties;
  std::vector<std::string> vCalls;
};

std::vector<std::string> Names(const OzmInputDescriptors_c &r)
{
  std::vector<std::string> v;
  for (int32_t i = 0; i < r.lcInputQBXDescriptors.GetCount(); ++i)
    v.push_back(std::string("q:") + r.lcInputQBXDescriptors[i].cName.GetNonNullBuffer());
  for (int32_t i = 0; i < r.lcInputShapeDescriptors.GetCount(); ++i)
    v.push_back(std::string("s:") + r.lcInputShapeDescriptors[i].cName.GetNonNullBuffer());
  for (int32_t i = 0; i < r.lcInputPropertyDescriptors.GetCount(); ++i)
    v.push_back(std::string("p:") + r.lcInputPropertyDescriptors[i].cName.GetNonNullBuffer());
  return v;
}

} // namespace

using OzmInputDescriptorsTest = OzmDataFlowFixture;

TEST_F(OzmInputDescriptorsTest, RegistersRecordsListsAndEnumeratorsWithTheirPublishedNames)
{
  // Consecutive ids in the registration order.
  const char *const aszOrder[] = {"ProcessorPreference",
                                  "OzmInputQBXDescriptor",
                                  "OzmInputQBXDescriptorGrowingList",
                                  "OzmInputShapeDescriptor",
                                  "OzmInputShapeDescriptorGrowingList",
                                  "InputPropertyDescriptorPropertyType",
                                  "OzmInputPropertyDescriptor",
                                  "OzmInputPropertyDescriptorGrowingList"};
  for (int32_t i = 1; i < 8; ++i)
    EXPECT_EQ(TypeID(aszOrder[i]), TypeID(aszOrder[0]) + i) << aszOrder[i];

  struct Record_s
  {
    const char *szType, *szList, *szDisplay, *szListDisplay;
    uint32_t uSize;
    int32_t nMembers;
  };
  const Record_s aRecords[] = {
      {"OzmInputQBXDescriptor", "OzmInputQBXDescriptorGrowingList", "Input QBX descriptor",
       "Input QBX descriptor lists", sizeof(OzmInputQBXDescriptor_c), 4},
      {"OzmInputShapeDescriptor", "OzmInputShapeDescriptorGrowingList", "Input shape descriptor",
       "Input shape descriptor lists", sizeof(OzmInputShapeDescriptor_c), 6},
      {"OzmInputPropertyDescriptor", "OzmInputPropertyDescriptorGrowingList", "Input property descriptor",
       "Input property descriptor lists", sizeof(OzmInputPropertyDescriptor_c), 9},
  };
  // Published names as the proxy binds them, with their value kinds.
  const char *const aszMembers[][2] = {
      {"Name", "OzmString"},
      {"VisibleName", "OzmString"},
      {"Description", "OzmString"},
      {"OptionalInput", "BOOL"},
      {"RequiresMetadataForConfiguration", "BOOL"},
      {"ProcessorPreference", "ProcessorPreference"},
      {"PropertyType", "InputPropertyDescriptorPropertyType"},
      {"AllowConversion", "BOOL"},
      {"UnrollActiveElementSet", "BOOL"},
  };
  for (const Record_s &r : aRecords) {
    SCOPED_TRACE(r.szType);
    const OzmObjType_c *pType = Type(r.szType);
    EXPECT_EQ(pType->GetBaseTypeID(), OZMOBJTYPE_SUBOBJECT);
    EXPECT_STREQ(pType->GetDisplayName(), r.szDisplay);
    EXPECT_EQ(pType->GetObjectSize(), r.uSize);
    ASSERT_EQ(pType->GetSubObjCount(), r.nMembers);
    for (int32_t i = 0; i < 9; ++i) {
      const auto *pMember = static_cast<const OzmSubObjType_c *>(pType->FindProperty(aszMembers[i][0]));
      if (i >= r.nMembers) {
        EXPECT_EQ(pMember, nullptr) << aszMembers[i][0];
        continue;
      }
      ASSERT_EQ(pMember, pType->GetSubObj(i)) << aszMembers[i][0];
      EXPECT_EQ(pMember->GetTypeID(), TypeID(aszMembers[i][1]));
      EXPECT_EQ(pMember->GetFlags(), 1u);
      EXPECT_EQ(pMember->GetCategory(), OzmSubObjType_FindOzmSubObjCategory("Behavior"));
      EXPECT_EQ(pMember->GetUserData() != nullptr, i < 3) << "only the strings have a default";
    }
    const OzmObjType_c *pList = Type(r.szList);
    EXPECT_TRUE(OzmObjType_IsKindOf(pList->GetTypeID(), OzmGrowingList_GetTypeID()));
    EXPECT_STREQ(pList->GetPluralDisplayName(), r.szListDisplay);
    EXPECT_EQ(OzmGrowingList_AskItemType(pList->GetTypeID(), nullptr, nullptr), pType->GetTypeID());
  }
  EXPECT_STREQ(
      Type("OzmInputShapeDescriptor")->GetDescription(),
      "This is a description of the expected input shape type for one of the input shapes to an object");

  // The enumerators: names, values and descriptions.
  const OzmEnumValueList_c *pPreference = OzmEnum_GetTypeValueList(TypeID("ProcessorPreference"));
  ASSERT_EQ(pPreference->GetCount(), 2);
  EXPECT_STREQ(pPreference->GetValue(1)->cInternalValueString.GetNonNullBuffer(), "CUDA");
  EXPECT_STREQ(pPreference->GetValue(1)->cDescription.GetNonNullBuffer(), "CUDA memory");
  EXPECT_STREQ(Type("ProcessorPreference")->GetDisplayName(), "Input property descriptor flags enumerator");
  const OzmEnumValueList_c *pTypes = OzmEnum_GetTypeValueList(TypeID("InputPropertyDescriptorPropertyType"));
  ASSERT_EQ(pTypes->GetCount(), OZMINPUTPROPERTYTYPE_COUNT);
  const OzmEnumValue_c *pInt = pTypes->FindByInternalValue(eOzmInputPropertyTypeIntScalarProperty);
  EXPECT_STREQ(pInt->cVisibleValue.GetNonNullBuffer(), "IntScalarProperty");
  EXPECT_STREQ(pInt->cInternalValueString.GetNonNullBuffer(), "IntScalarProperty");
  EXPECT_STREQ(pInt->cDescription.GetNonNullBuffer(), "The property data type is IntScalarProperty");
  EXPECT_STREQ(pTypes->GetValue(30)->cVisibleValue.GetNonNullBuffer(), "DoubleVector4Property");

  OzmInputDescriptors_UnregisterTypes();
  for (const char *sz : aszOrder)
    EXPECT_EQ(OzmObj_FindRegisteredTypeID(sz), 0) << sz;
}

TEST_F(OzmInputDescriptorsTest, DefaultsAndCopiesKeepEveryField)
{
  const OzmInputPropertyDescriptor_c oProperty;
  EXPECT_EQ(oProperty.isRequiresMetadataForConfiguration, 1);
  EXPECT_EQ(oProperty.isAllowConversion, 1);
  EXPECT_EQ(oProperty.isUnrollActiveElementSet, 1);
  EXPECT_EQ(oProperty.isOptionalInput, 0);
  EXPECT_EQ(oProperty.ePropertyType, eOzmInputPropertyTypeProperty);

  // A copy through the object model (the descriptor list of a cloned object) keeps the fields that are not
  // published as well.
  OzmInputShapeDescriptor_c oShape = ShapeInput("Surface");
  oShape.eProcessorPreference = eOzmProcessorPreferenceCUDA;
  oShape.nRequestedShapeType = 17;
  oShape.isAllowShapeConversion = 1;
  OzmInputShapeDescriptorList_t lSource, lTarget;
  lSource.Append(oShape);
  lSource.Append(ShapeInput("Second"));
  OzmReusableEC_tc<OzmECCopySubObj_c> oCopy;
  oCopy->pSource = &lSource;
  OzmObj_TriggerSubObjEvent(&lTarget, TypeID("OzmInputShapeDescriptorGrowingList"), nullptr, nullptr,
                            OzmECCopySubObj_c::GetEventType(), oCopy.Get());
  ASSERT_EQ(lTarget.GetCount(), 2);
  EXPECT_STREQ(lTarget[0].cName.GetNonNullBuffer(), "Surface");
  EXPECT_EQ(lTarget[0].eProcessorPreference, eOzmProcessorPreferenceCUDA);
  EXPECT_EQ(lTarget[0].nRequestedShapeType, 17);
  EXPECT_EQ(lTarget[0].isAllowShapeConversion, 1);
  EXPECT_EQ(lTarget[1].isRequiresMetadataForConfiguration, 1);

  // Removal at an index moves the last element into the hole.
  OzmInputDescriptors_c oSet;
  for (const char *sz : {"First", "Second", "Third"})
    oSet.AddInputPropertyDescriptor(PropertyInput(sz, 0, 1));
  oSet.lcInputPropertyDescriptors.RemoveAtUnordered(0);
  EXPECT_EQ(Names(oSet), (std::vector<std::string>{"p:Third", "p:Second"}));
}

TEST_F(OzmInputDescriptorsTest, BuildFromPluginTakesAtMostEightRecordsPerKindAndChecksCodes)
{
  TestPlugin_c oPlugin;
  OzmInputDescriptors_c oSet;
  oSet.AddInputShapeDescriptor(ShapeInput("Old"));
  oSet.BuildFromPlugin(&oPlugin);
  EXPECT_TRUE(Names(oSet).empty()) << "a null name at index 0 ends every list";
  EXPECT_EQ(oPlugin.vCalls, (std::vector<std::string>{"qbx0", "shape0", "property0"}));

  oPlugin.Names({"Q0", "Q1", "Q2", "Q3", "Q4", "Q5", "Q6", "Q7", "Q8"}, {"S0"}, {"P0", "P1", "P2"});
  oPlugin.vQBX[1].isOptional = 1;
  oPlugin.vQBX[2].isOptional = 2; // only exactly 1 counts
  oPlugin.vShapes[0] = {"S0", nullptr, nullptr, 1, 0, 2, 1, 42, 1, {}};
  oPlugin.vProperties[0].uFlags = 0;
  oPlugin.vProperties[1].ePropertyType = 31;        // outside the enumerator
  oPlugin.vProperties[2].eProcessorPreference = -4; // outside the enumerator
  oPlugin.vProperties[2].ePropertyType = eOzmInputPropertyTypeFloatVector3Property;
  oPlugin.vProperties[2].uFlags = 2;
  oSet.BuildFromPlugin(&oPlugin);
  ASSERT_EQ(oSet.lcInputQBXDescriptors.GetCount(), OZMDATAFLOW_MAX_INPUTS);
  EXPECT_STREQ(oSet.lcInputQBXDescriptors[7].cName.GetNonNullBuffer(), "Q7");
  EXPECT_EQ(oSet.lcInputQBXDescriptors[1].isOptionalInput, 1);
  EXPECT_EQ(oSet.lcInputQBXDescriptors[2].isOptionalInput, 0);
  const OzmInputShapeDescriptor_c &rShape = oSet.lcInputShapeDescriptors[0];
  EXPECT_STREQ(rShape.cVisibleName.GetNonNullBuffer(), "") << "null texts are empty";
  EXPECT_EQ(rShape.isOptionalInput, 1);
  EXPECT_EQ(rShape.isRequiresMetadataForConfiguration, 0);
  EXPECT_EQ(rShape.eProcessorPreference, eOzmProcessorPreferenceCUDA);
  EXPECT_EQ(rShape.nRequestedShapeType, 42);
  EXPECT_EQ(rShape.isAllowShapeConversion, 1);
  const OzmInputPropertyDescriptorList_t &rProperties = oSet.lcInputPropertyDescriptors;
  ASSERT_EQ(rProperties.GetCount(), 3);
  EXPECT_EQ(rProperties[0].isAllowConversion, 0);
  EXPECT_EQ(rProperties[0].isUnrollActiveElementSet, 0);
  EXPECT_EQ(rProperties[1].ePropertyType, eOzmInputPropertyTypeProperty);
  EXPECT_EQ(rProperties[1].isAllowConversion, 1);
  EXPECT_EQ(rProperties[2].eProcessorPreference, eOzmProcessorPreferenceCPU);
  EXPECT_EQ(rProperties[2].ePropertyType, eOzmInputPropertyTypeFloatVector3Property);
  EXPECT_EQ(rProperties[2].isAllowConversion, 0);
  EXPECT_EQ(rProperties[2].isUnrollActiveElementSet, 1);
}

TEST_F(OzmInputDescriptorsTest, ReplacingKeepsInputsByName)
{
  struct Case
  {
    const char *szName;
    std::vector<const char *> vQBX, vShapes, vProperties; // the plug-in's new description
    bool isParsing;
    // Expected references by input name afterwards (absent: -1), and whether the record was untouched.
    std::map<std::string, int64_t> mExpected;
    bool isConnectionsKept;
  };
  // Before: QBX Seismic=1, Horizon=2; shapes InputShape0=10, InputShape1=11; properties InputA=20,
  // InputB=21, InputC=22.
  const Case aCases[] = {
      {"swapped property inputs keep their objects",
       {"Seismic", "Horizon"},
       {"InputShape0", "InputShape1"},
       {"InputB", "InputA", "InputC"},
       false,
       {{"Seismic", 1},
        {"Horizon", 2},
        {"InputShape0", 10},
        {"InputShape1", 11},
        {"InputB", 21},
        {"InputA", 20},
        {"InputC", 22}},
       false},
      {"a renamed shape input is unset",
       {"Seismic", "Horizon"},
       {"InputShape0", "Renamed"},
       {"InputA", "InputB", "InputC"},
       false,
       {{"Seismic", 1}, {"Horizon", 2}, {"InputShape0", 10}, {"InputA", 20}, {"InputB", 21}, {"InputC", 22}},
       false},
      {"only the volume list changed",
       {"Horizon", "New"},
       {"InputShape0", "InputShape1"},
       {"InputA", "InputB", "InputC"},
       false,
       {{"Horizon", 2},
        {"InputShape0", 10},
        {"InputShape1", 11},
        {"InputA", 20},
        {"InputB", 21},
        {"InputC", 22}},
       true},
      {"parsing keeps positions",
       {"X"},
       {"Y", "Z"},
       {"InputB"},
       true,
       {{"X", 1}, {"Y", 10}, {"Z", 11}, {"InputB", 20}},
       false},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szName);
    TestFlow_c *p = Flow();
    OzmDataFlowInputBlock_c &rBlock = p->cBlock;
    const int64_t anQBX[] = {1, 2}, anShapes[] = {10, 11}, anProperties[] = {20, 21, 22};
    for (int32_t i = 0; i < 2; ++i)
      rBlock.aoInputQBX[i] = anQBX[i];
    for (int32_t i = 0; i < 2; ++i)
      rBlock.cInputs.aoInputShape[i] = anShapes[i];
    for (int32_t i = 0; i < 3; ++i)
      rBlock.cInputs.aoInputProperty[i] = anProperties[i];
    rBlock.cInputs.UpdateConnections(false);

    TestPlugin_c oPlugin;
    oPlugin.Names(c.vQBX, c.vShapes, c.vProperties);
    p->cInputDescriptors.ReplaceKeepingInputs(&rBlock, &oPlugin, c.isParsing);

    const OzmInputDescriptors_c &rSet = p->cInputDescriptors;
    EXPECT_EQ(rBlock.GetInputQBXCount(), (int32_t)c.vQBX.size());
    EXPECT_EQ(rBlock.cInputs.GetShapeInputCount(), (int32_t)c.vShapes.size());
    EXPECT_EQ(rBlock.cInputs.GetPropertyInputCount(), (int32_t)c.vProperties.size());
    auto Expected = [&](const OzmString_c &rName) {
      const auto it = c.mExpected.find(rName.GetNonNullBuffer());
      return it == c.mExpected.end() ? -1 : it->second;
    };
    for (int32_t i = 0; i < rSet.lcInputQBXDescriptors.GetCount(); ++i)
      EXPECT_EQ(rBlock.aoInputQBX[i], Expected(rSet.lcInputQBXDescriptors[i].cName)) << i;
    for (int32_t i = 0; i < rSet.lcInputShapeDescriptors.GetCount(); ++i)
      EXPECT_EQ(rBlock.cInputs.aoInputShape[i], Expected(rSet.lcInputShapeDescriptors[i].cName)) << i;
    for (int32_t i = 0; i < rSet.lcInputPropertyDescriptors.GetCount(); ++i)
      EXPECT_EQ(rBlock.cInputs.aoInputProperty[i], Expected(rSet.lcInputPropertyDescriptors[i].cName)) << i;
    EXPECT_EQ(rBlock.cInputs.GetConnectedShape(1) == 11, c.isConnectionsKept)
        << "the connections record is re-initialised only when shapes or properties change";
    // The class's set is not touched.
    EXPECT_EQ(TestFlow_c::Descriptors().lcInputShapeDescriptors.GetCount(), 2);
    EXPECT_STREQ(TestFlow_c::Descriptors().lcInputPropertyDescriptors[0].cName.GetNonNullBuffer(), "InputA");
  }
}
