// A manager's view of an engine child list, over the real engine: reads and changes reach the engine's
// object tree, and bad indexes or null proxies are refused before the engine is called.
#include "5_ProxyInterface/OzmKavraLibInterfaces.h"
#include "ProxyObjectList.h"
#include "ProxyTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Ozm::ProxyLib;
using Ozm::KavraLib::IOzmObjList;
using ProxyTest::Main;
using ProxyTest::MessageOf;

namespace {

// The engine child list "Child" of the proxy's object, as a client reaches it.
IOzmObjList *ChildrenOf(ProxyObject *pProxy)
{
  const Ozm::KavraLib::IPropertyDescriptor *pMember = Main()->FindEngineType("OzmObj")->FindProperty("Child");
  auto *pField = reinterpret_cast<char *>(pProxy->GetOzmObj()) + pMember->GetOffset();
  return reinterpret_cast<Ozm::KavraLib::ICollectionBaseOzmSubObj *>(pField)->OzmObjList();
}

std::vector<ProxyObject *> Walk(const ProxyObjectChildList &rList)
{
  std::vector<ProxyObject *> l;
  for (auto it = rList.Begin(); it != rList.End(); ++it)
    l.push_back(*it);
  return l;
}

} // namespace

TEST(ProxyObjectChildList, ReadsAndChangesTheEngineList)
{
  ProxyInterfaceImpl *p = Main();
  EXPECT_EQ(MessageOf([] { ProxyObjectChildListImpl oList(nullptr); }),
            "An illegal null-value argument was passed. \nArgument: pChildList");

  ProxyObject *pOwner = ProxyTest::NewObject();
  IOzmObjList *pEngine = ChildrenOf(pOwner);
  ASSERT_NE(pEngine, nullptr);
  ProxyObjectChildListImpl oList(pEngine);
  EXPECT_EQ(oList.EngineList(), pEngine);
  EXPECT_EQ(oList.Owner(), pOwner);
  EXPECT_EQ(oList.Count(), 0);
  EXPECT_TRUE(oList.Begin() == oList.End());

  std::vector<ProxyObject *> lMade;
  for (int i = 0; i < 3; ++i)
    lMade.push_back(ProxyObject::StaticFindOrCreate(p->CreateEngineObject("OzmObj", pEngine, 0)));
  ASSERT_EQ(oList.Count(), 3);
  EXPECT_EQ(Walk(oList), lMade) << "the same proxies, in the engine's order";
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(oList.IndexOf(lMade[(size_t)i]), i);

  ProxyObject *pFree = ProxyTest::NewObject();
  EXPECT_EQ(oList.IndexOf(pFree), -1) << "an object of no list";
  EXPECT_EQ(oList.IndexOf(nullptr), -1);
  oList.Add(pFree);
  EXPECT_EQ(oList.Count(), 4);
  EXPECT_EQ(oList.IndexOf(pFree), 3) << "added at the end";
  EXPECT_EQ(pFree->Parent(), pOwner);

  ProxyObject *pReplacement = ProxyTest::NewObject();
  const int64_t nReplacedID = lMade[0]->ScopedID();
  oList.Set(0, pReplacement);
  EXPECT_EQ(oList.Count(), 4);
  EXPECT_EQ(oList.Get(0), pReplacement);
  EXPECT_EQ(ProxyObject::StaticFind(nReplacedID), nullptr) << "the replaced object is deleted";
  oList.Set(1, oList.Get(1));
  EXPECT_EQ(oList.Get(1), lMade[1]) << "setting an element in its own place keeps it";

  struct Refusal_s
  {
    const char *szName;
    std::function<void()> fCall;
    const char *szMessage;
  };
  const Refusal_s aRefusals[] = {
      {"get below 0", [&] { oList.Get(-1); }, "An out-of-range argument was passed.\nArgument: nIndex"},
      {"get at the count", [&] { oList.Get(4); }, "An out-of-range argument was passed.\nArgument: nIndex"},
      {"set at the count", [&] { oList.Set(4, pFree); },
       "An out-of-range argument was passed.\nArgument: nIndex"},
      {"set a null proxy", [&] { oList.Set(0, nullptr); },
       "An illegal null-value argument was passed. \nArgument: pProxy"},
      {"add a null proxy", [&] { oList.Add(nullptr); },
       "An illegal null-value argument was passed. \nArgument: pProxy"},
  };
  for (const Refusal_s &r : aRefusals) {
    SCOPED_TRACE(r.szName);
    EXPECT_EQ(MessageOf(r.fCall), r.szMessage);
    EXPECT_EQ(oList.Count(), 4) << "the engine list is untouched";
  }

  EXPECT_EQ(oList.DeleteAll(), 0);
  EXPECT_EQ(pEngine->GetCount(), 0);
  EXPECT_EQ(ProxyObject::StaticFind(pOwner->ScopedID()), pOwner) << "the owner stays";
  pOwner->Delete();
}
