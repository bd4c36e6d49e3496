// Object texts from outside (saved scenes, workspace files, posted objects): any bytes in any of the three
// layouts parse without a crash or a fatal check, never read outside the text, and leave no object behind
// once the objects they made are deleted.
#include "OzmLib/4_ObjectModel/OzmObjStoreTestSupport.h"
#include "common/OzmFuzz.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "2_Misc/OzmLog.h"
#include "common/OzmTestSupport.h"

namespace {

// The object-text tests' object space, started on first use and stopped when the test that used it ends.
class ObjStoreSpace_c : public OzmObjStoreTest_c
{
public:
  using OzmObjStoreTest_c::CreateNode;
  using OzmObjStoreTest_c::Parse;
  using OzmObjStoreTest_c::uU;
  using OzmObjStoreTest_c::Write;

  void TestBody() override {}

  static ObjStoreSpace_c &Get()
  {
    std::unique_ptr<ObjStoreSpace_c> &rp = Instance();
    if (!rp) {
      rp.reset(new ObjStoreSpace_c);
      rp->Start();
    }
    return *rp;
  }
  static void Stop()
  {
    if (std::unique_ptr<ObjStoreSpace_c> p = std::move(Instance())) p->End();
  }

  int32_t nObjects = 0; // in the thread's table between two inputs

private:
  static std::unique_ptr<ObjStoreSpace_c> &Instance()
  {
    static std::unique_ptr<ObjStoreSpace_c> s_p;
    return s_p;
  }
  void Start()
  {
#ifndef KAVRA3_LIBFUZZER
    static bool s_isListening = false;
    if (!s_isListening) {
      s_isListening = true;
      struct StopAtTestEnd_c : testing::EmptyTestEventListener
      {
        void OnTestEnd(const testing::TestInfo &) override { ObjStoreSpace_c::Stop(); }
      };
      testing::UnitTest::GetInstance()->listeners().Append(new StopAtTestEnd_c);
    }
#endif
    const char *szHome = getenv("KAVRA3_HOME");
    m_sHome = szHome ? szHome : "";
    m_isHome = szHome != nullptr;
    setenv("KAVRA3_HOME", OzmTest::MakeTempFolder("objstore_fuzz_home").c_str(), 1); // includes find nothing
    SetUp();
    OzmLog_c::SetPaused(true);
    nObjects = OzmObj_GetThreadObjCount();
  }
  void End()
  {
    OzmLog_c::SetPaused(false);
    TearDown();
    if (m_isHome)
      setenv("KAVRA3_HOME", m_sHome.c_str(), 1);
    else
      unsetenv("KAVRA3_HOME");
  }

  std::string m_sHome;
  bool m_isHome = false;
};

std::vector<std::vector<uint8_t>> MakeObjStoreSeeds()
{
  ObjStoreSpace_c &r = ObjStoreSpace_c::Get();
  TestNode_c *pRoot = r.CreateNode(nullptr, 7000);
  pRoot->cName = "a \"quoted\" \\ name";
  pRoot->cRange = {-1, 2.5};
  pRoot->nCount = 3;
  pRoot->isOn = 1;
  pRoot->rScale = 0.5f;
  pRoot->iBig = -1234567890123;
  pRoot->cData.Add("\x01\x02\xff", 3);
  TestNode_c *pChild = r.CreateNode(pRoot, 7001);
  pChild->nCount = 4;
  r.CreateNode(pChild, 7002, &pChild->lpcParts)->cName = "part";
  static_cast<TestU_c *>(OzmObj_Create(pRoot, r.uU, {.nObjectID = 7003, .isNotify = false}))->nValue = 5;
  std::vector<std::vector<uint8_t>> vSeeds;
  for (TextForm e : {TextForm::File, TextForm::Compact, TextForm::Binary}) {
    const std::string s = ObjStoreSpace_c::Write(pRoot, e);
    vSeeds.emplace_back(s.begin(), s.end());
  }
  OzmObj_DeleteOzmObj(pRoot, 0);
  // The statements the writer has no use for.
  const std::string sStatements =
      "NewObj(\"TestNode\") { Self = 7100; Name = \"n\"; Range: { Min = 2; Max = 3; }"
      " CreateObj(\"TestNode\", \"Parts\", 7101) { Count = 2; } } Include(\"none.txt\"); Unknown = { x; };"
      " /* comment */ // line\n";
  vSeeds.emplace_back(sStatements.begin(), sStatements.end());
  return vSeeds;
}

} // namespace

OZM_FUZZ_TARGET(ObjectText, MakeObjStoreSeeds)
{
  ObjStoreSpace_c &r = ObjStoreSpace_c::Get();
  TestNode_c *pHolder = r.CreateNode();
  // The last byte chooses between reading into an object and merging into it.
  ObjStoreSpace_c::Parse(pHolder, std::string((const char *)pData, nSize), nSize && (pData[nSize - 1] & 1));
  OzmObj_DeleteOzmObj(pHolder, 0);
  OzmObj_ClearErrorMessage();
  OZM_FUZZ_CHECK(!OzmObjStore_IsParseStringInProgress());
  // A leak is reported once, not again by every input after it.
  const int32_t nBefore = r.nObjects;
  r.nObjects = OzmObj_GetThreadObjCount();
  OZM_FUZZ_CHECK(r.nObjects == nBefore);
}
