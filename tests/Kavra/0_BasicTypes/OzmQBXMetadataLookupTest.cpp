#include "0_BasicTypes/OzmQBXMetadataLookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A plain item that notes which of its texts were read, and in which order.
class TestEntry_c : public OzmQBXMetadataEntry_c
{
public:
  TestEntry_c(int32_t eType, const char *sCategory, const char *sName)
      : eType(eType), sCategory(sCategory), sName(sName)
  {}
  int32_t GetMetadataType() const override { return eType; }
  const char *GetName() const override
  {
    sReads += 'n';
    return sName;
  }
  const char *GetCategory() const override
  {
    sReads += 'c';
    return sCategory;
  }

  int32_t eType;
  const char *sCategory;
  const char *sName;
  mutable std::string sReads;
};

// A small container of its own that counts how it is read.
class TestContainer_c : public OzmQBXMetadataContainer_c
{
public:
  int32_t GetCount() const override
  {
    nCountCalls++;
    return isCountOverridden ? nCountOverride : static_cast<int32_t>(lEntries.size());
  }
  OzmQBXMetadataEntry_c *GetEntry(int32_t iEntry) const override
  {
    nEntryCalls++;
    EXPECT_GE(iEntry, 0);
    EXPECT_LT(iEntry, static_cast<int32_t>(lEntries.size()));
    OzmQBXMetadataEntry_c *pEntry = lEntries[iEntry];
    if (iRemoveAfter >= 0 && iEntry == iRemoveAfter)
      lEntries.resize(iEntry + 1); // the container shrinks while it is walked
    return pEntry;
  }

  mutable std::vector<OzmQBXMetadataEntry_c *> lEntries;
  bool isCountOverridden = false;
  int32_t nCountOverride = 0;
  int32_t iRemoveAfter = -1;
  mutable int32_t nCountCalls = 0;
  mutable int32_t nEntryCalls = 0;
};

} // namespace

TEST(OzmQBXMetadataLookup, TypeNamesMatchTheRegisteredTypes)
{
  EXPECT_STREQ(gOzmQBXMetadataTypeNames[eOzmQBXMetadataType_Int], "QBXMetadataInt");
  EXPECT_STREQ(gOzmQBXMetadataTypeNames[eOzmQBXMetadataType_FloatVector3], "QBXMetadataFloatVector3");
  EXPECT_STREQ(gOzmQBXMetadataTypeNames[eOzmQBXMetadataType_DoubleVector4], "QBXMetadataDoubleVector4");
  EXPECT_STREQ(gOzmQBXMetadataTypeNames[eOzmQBXMetadataType_BLOB], "QBXMetadataBLOB");
  for (int32_t eType = 0; eType < kOzmQBXMetadataTypeCount; eType++)
    EXPECT_EQ(OzmQBXMetadata_GetTypeFromName(gOzmQBXMetadataTypeNames[eType]), eType);
  EXPECT_EQ(OzmQBXMetadata_GetTypeFromName("QBXMetadataString"), 12);
  EXPECT_EQ(OzmQBXMetadata_GetTypeFromName("qbxmetadataString"), 0);
  EXPECT_EQ(OzmQBXMetadata_GetTypeFromName("QBXMetadata"), 0);
  EXPECT_EQ(OzmQBXMetadata_GetTypeFromName(nullptr), 0);
}

TEST(OzmQBXMetadataLookup, TableOfLookups)
{
  TestEntry_c oDoubleA(eOzmQBXMetadataType_Double, "Survey", "Origin");
  TestEntry_c oIntA(eOzmQBXMetadataType_Int, "Survey", "Origin");
  TestEntry_c oIntB(eOzmQBXMetadataType_Int, "Survey", "Origin"); // duplicate of oIntA, comes later
  TestEntry_c oNoName(eOzmQBXMetadataType_String, "Survey", "");
  TestEntry_c oNoCategory(eOzmQBXMetadataType_String, "", "Comment");
  TestEntry_c oNullTexts(eOzmQBXMetadataType_BLOB, nullptr, nullptr);
  TestEntry_c oVector(eOzmQBXMetadataType_IntVector3, "Grid", "Size");
  TestContainer_c oContainer;
  oContainer.lEntries = {&oDoubleA, &oIntA, &oIntB, &oNoName, &oNoCategory, &oNullTexts, &oVector};

  struct Case
  {
    int32_t eType;
    const char *sCategory;
    const char *sName;
    const TestEntry_c *pExpected;
  };
  const Case lCases[] = {
      {eOzmQBXMetadataType_Int, "Survey", "Origin", &oIntA},       // first match wins
      {eOzmQBXMetadataType_Double, "Survey", "Origin", &oDoubleA}, // same texts, type decides
      {eOzmQBXMetadataType_Float, "Survey", "Origin", nullptr},    // no item of that type
      {eOzmQBXMetadataType_IntVector3, "Grid", "Size", &oVector},  // last item
      {eOzmQBXMetadataType_IntVector2, "Grid", "Size", nullptr},   // texts match, type does not
      {eOzmQBXMetadataType_Int, "survey", "Origin", nullptr},      // category case differs
      {eOzmQBXMetadataType_Int, "Survey", "origin", nullptr},      // name case differs
      {eOzmQBXMetadataType_Int, "Survey", "Origin ", nullptr},     // name longer
      {eOzmQBXMetadataType_Int, "Surv", "Origin", nullptr},        // category a prefix
      {eOzmQBXMetadataType_Int, "", "Origin", nullptr},            // empty category
      {eOzmQBXMetadataType_Int, "Survey", "", nullptr},            // empty name
      {eOzmQBXMetadataType_String, "Survey", "", &oNoName},        // no name matches ""
      {eOzmQBXMetadataType_String, "Survey", "Comment", nullptr},  // ... and nothing else
      {eOzmQBXMetadataType_String, "", "Comment", &oNoCategory},   // no category matches ""
      {eOzmQBXMetadataType_String, "Other", "Comment", nullptr},   // ... and nothing else
      {eOzmQBXMetadataType_String, "", "", nullptr},               // needs both empty
      {eOzmQBXMetadataType_BLOB, "", "", &oNullTexts},             // missing texts read as ""
      {eOzmQBXMetadataType_BLOB, "x", "", nullptr},
      {-1, "Survey", "Origin", nullptr}, // out-of-range types never match
      {14, "Grid", "Size", nullptr},
  };
  for (const Case &rCase : lCases) {
    SCOPED_TRACE(testing::Message() << "type " << rCase.eType << " category '" << rCase.sCategory
                                    << "' name '" << rCase.sName << "'");
    EXPECT_EQ(OzmQBXMetadata_FindEntry(oContainer, rCase.eType, rCase.sCategory, rCase.sName),
              rCase.pExpected);
  }
  EXPECT_EQ(oContainer.lEntries.size(), 7u); // only read
}

TEST(OzmQBXMetadataLookup, ReadsNameBeforeCategoryAndOnlyForItsType)
{
  TestEntry_c oOtherType(eOzmQBXMetadataType_Float, "A", "x");
  TestEntry_c oWrongName(eOzmQBXMetadataType_Int, "A", "y");
  TestEntry_c oWrongCategory(eOzmQBXMetadataType_Int, "B", "x");
  TestEntry_c oMatch(eOzmQBXMetadataType_Int, "A", "x");
  TestEntry_c oAfter(eOzmQBXMetadataType_Int, "A", "x");
  TestContainer_c oContainer;
  oContainer.lEntries = {&oOtherType, &oWrongName, &oWrongCategory, &oMatch, &oAfter};

  EXPECT_EQ(OzmQBXMetadata_FindEntry(oContainer, eOzmQBXMetadataType_Int, "A", "x"), &oMatch);
  EXPECT_EQ(oOtherType.sReads, "");  // another type: no text compared
  EXPECT_EQ(oWrongName.sReads, "n"); // name differs: category not looked at
  EXPECT_EQ(oWrongCategory.sReads, "nc");
  EXPECT_EQ(oMatch.sReads, "nc");
  EXPECT_EQ(oAfter.sReads, ""); // the walk stops at the first match
  EXPECT_EQ(oContainer.nEntryCalls, 4);
}

TEST(OzmQBXMetadataLookup, EmptyOrShrinkingContainer)
{
  TestEntry_c oEntry(eOzmQBXMetadataType_Int, "A", "x");

  TestContainer_c oEmpty;
  EXPECT_EQ(OzmQBXMetadata_FindEntry(oEmpty, eOzmQBXMetadataType_Int, "A", "x"), nullptr);
  EXPECT_EQ(oEmpty.nEntryCalls, 0);

  // A negative count means no items either; nothing is read.
  TestContainer_c oNegative;
  oNegative.lEntries = {&oEntry};
  oNegative.isCountOverridden = true;
  oNegative.nCountOverride = -2;
  EXPECT_EQ(OzmQBXMetadata_FindEntry(oNegative, eOzmQBXMetadataType_Int, "A", "x"), nullptr);
  EXPECT_EQ(oNegative.nEntryCalls, 0);

  // The count is asked again after each item, so the walk ends where the container now ends.
  TestEntry_c oFirst(eOzmQBXMetadataType_Int, "A", "other");
  TestContainer_c oShrinking;
  oShrinking.lEntries = {&oFirst, &oEntry, &oEntry};
  oShrinking.iRemoveAfter = 0;
  EXPECT_EQ(OzmQBXMetadata_FindEntry(oShrinking, eOzmQBXMetadataType_Int, "A", "x"), nullptr);
  EXPECT_EQ(oShrinking.nEntryCalls, 1);
  EXPECT_EQ(oShrinking.nCountCalls, 3); // once up front, then before each item

  // A null item is passed over.
  TestContainer_c oWithHole;
  oWithHole.lEntries = {nullptr, &oEntry};
  EXPECT_EQ(OzmQBXMetadata_FindEntry(oWithHole, eOzmQBXMetadataType_Int, "A", "x"), &oEntry);
}
