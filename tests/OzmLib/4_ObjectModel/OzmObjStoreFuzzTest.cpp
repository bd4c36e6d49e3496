// A seeded mutation loop over valid object texts: every mutated or cut text must parse without a crash,
// without reading outside the text (run it under AddressSanitizer) and without leaving objects behind.
#include "OzmObjStoreTestSupport.h"

#include <cstdlib>

#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmLog.h"
#include "common/OzmTestSupport.h"

namespace {

// A small generator of its own, so that the sequence never changes.
class Random_c
{
public:
  explicit Random_c(uint64_t uSeed) : m_uState(uSeed) {}
  uint32_t Next()
  {
    m_uState = m_uState * 6364136223846793005ull + 1442695040888963407ull;
    return (uint32_t)(m_uState >> 33);
  }
  size_t Below(size_t n) { return n ? Next() % n : 0; }

private:
  uint64_t m_uState;
};

const char *const c_aszWords[] = {
    "{",
    "}",
    "(",
    ")",
    ";",
    "=",
    ":",
    ",",
    "\"",
    "\\",
    "\n",
    "/*",
    "*/",
    "//",
    " ",
    "CreateObj",
    "NewObj",
    "Include",
    "Self",
    "Count",
    "Range",
    "Name",
    "Data",
    "Parts",
    "N:",
    "R:",
    "P:",
    "N:9:",
    "-1",
    "0",
    "7001",
    "99999999999999999999",
    "\"TestNode\"",
    "\"U\"",
    "\"T\"",
    "\"Parts\"",
    "\"N32\"",
    "NONCOMPATIBLE\n",
    "BINARY\n",
    "1e999",
};

void Mutate(std::string &rText, Random_c &rRandom)
{
  const size_t nAt = rRandom.Below(rText.size() + 1);
  switch (rRandom.Below(6)) {
  case 0: // one byte changed
    if (!rText.empty()) rText[rRandom.Below(rText.size())] = (char)rRandom.Next();
    break;
  case 1: // a word of the text form inserted
    rText.insert(nAt, c_aszWords[rRandom.Below(sizeof(c_aszWords) / sizeof(c_aszWords[0]))]);
    break;
  case 2: // a range removed
    rText.erase(nAt, 1 + rRandom.Below(16));
    break;
  case 3: // a range repeated
    rText.insert(nAt, rText.substr(rRandom.Below(rText.size() + 1), 1 + rRandom.Below(32)));
    break;
  case 4: // cut
    rText.resize(nAt);
    break;
  default: { // four bytes replaced by a number, which binary texts take as a count
    const uint32_t uValue = rRandom.Below(2) ? rRandom.Next() : (uint32_t)rRandom.Below(64);
    if (nAt + 4 <= rText.size()) memcpy(&rText[nAt], &uValue, 4);
    break;
  }
  }
}

} // namespace

TEST_F(OzmObjStoreTest_c, MutatedTextsNeverCrashOrLeak)
{
  setenv("KAVRA3_HOME", OzmTest::MakeTempFolder("home").c_str(), 1); // includes find nothing
  TestNode_c *pRoot = CreateNode(nullptr, 7000);
  pRoot->cName = "a \"quoted\" \\ name";
  pRoot->cRange = {-1, 2.5};
  pRoot->nCount = 3;
  pRoot->isOn = 1;
  pRoot->cData.Add("\x01\x02\xff", 3);
  TestNode_c *pChild = CreateNode(pRoot, 7001);
  pChild->nCount = 4;
  CreateNode(pChild, 7002, &pChild->lpcParts)->cName = "part";
  static_cast<TestU_c *>(OzmObj_Create(pRoot, uU, {.nObjectID = 7003, .isNotify = false}))->nValue = 5;
  const std::string aSeeds[] = {
      Write(pRoot, TextForm::File),
      Write(pRoot, TextForm::Compact),
      Write(pRoot, TextForm::Binary),
      "Count = 1; Range: { Min = 2; Max = 3; } NewObj(\"TestNode\") { Self = 7100; Name = \"n\";"
      " CreateObj(\"TestNode\", \"Parts\", 7101) { Self = 7100; Data = N:2:abcd; } }"
      " Include(\"none.txt\"); Unknown = { x; };",
  };
  OzmObj_DeleteOzmObj(pRoot, 0);

  OzmLog_c::SetPaused(true);
  const int32_t nObjects = OzmObj_GetThreadObjCount();
  int64_t nCreated = 0;
  Random_c oRandom(20240611);
  constexpr int32_t c_nIterations = 3000;
  for (int32_t i = 0; i < c_nIterations; ++i) {
    std::string sText = aSeeds[oRandom.Below(sizeof(aSeeds) / sizeof(aSeeds[0]))];
    for (size_t n = 1 + oRandom.Below(4); n > 0; --n)
      Mutate(sText, oRandom);
    TestNode_c *pHolder = CreateNode();
    Parse(pHolder, sText, i % 3 == 0);
    nCreated += OzmObj_CountDescendants(pHolder);
    OzmObj_DeleteOzmObj(pHolder, 0);
    OzmObj_ClearErrorMessage();
    ASSERT_EQ(OzmObj_GetThreadObjCount(), nObjects) << "iteration " << i << ": objects left behind";
  }
  OzmLog_c::SetPaused(false);
  EXPECT_GT(nCreated, c_nIterations) << "most texts still create objects";
  EXPECT_FALSE(OzmObjStore_IsParseStringInProgress());
}
