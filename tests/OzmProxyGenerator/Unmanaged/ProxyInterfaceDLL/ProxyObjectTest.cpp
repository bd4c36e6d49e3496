// Proxy objects over the real engine: one proxy per engine object per thread, validity on other threads
// and after the engine object goes, deletion, the factory registry, object and property events, edit mode
// and its guard, and the one-shot cache invalidation.
#include "ProxyObject.h"

#include "5_ProxyInterface/OzmKavraLibInterfaces.h"
#include "EventContextReaders.h"
#include "ProxyInterface.h"
#include "ProxyObjectList.h"
#include "ProxyTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Ozm::ProxyLib;
using Ozm::KavraLib::IOzmObj;
using Ozm::KavraLib::IPropertyDescriptor;
using ProxyTest::Main;
using ProxyTest::MessageOf;
using ProxyTest::NewObject;

namespace {

const char *const c_szDisposed =
    "Accessing invalid ProxyObject. It may have already been disposed or it may be owned by another thread.";

struct ObjectCounter final : ProxyEventSingleProxyObjectDelegate
{
  std::vector<ProxyObject *> *pCalls;
  std::string sTag;
  std::vector<std::string> *pOrder = nullptr;
  void InvokeObject(ProxyObject *pProxy) override
  {
    if (pCalls) pCalls->push_back(pProxy);
    if (pOrder) pOrder->push_back(sTag);
  }
};

struct IntChanged final : PropertyChangedDelegate<int32_t>
{
  std::vector<std::pair<int32_t, int32_t>> *pCalls;
  void InvokeChanged(ProxyObject *, const int32_t &nOld, const int32_t &nNew) override
  {
    pCalls->push_back({nOld, nNew});
  }
};

// A proxy class with a cached value, as the generated caching getters keep them.
class CachingProxy final : public ProxyObject
{
public:
  explicit CachingProxy(IOzmObj *p) : ProxyObject(p) {}
  void InvalidateCachedValues(ProxyObject *) override { ++nInvalidations; }
  static ProxyObject *Create(IOzmObj *p)
  {
    if (ProxyObject *pFound = StaticFind(p)) return pFound;
    return new CachingProxy(p);
  }
  int nInvalidations = 0;
};

// The factory of the caching class, registered once per process (the registry keeps it to the end).
void RegisterCachingFactory()
{
  static const bool s_isRegistered = [] {
    ProxyObject::StaticRegisterFactory("OzmProfileItemObj", &CachingProxy::Create);
    return true;
  }();
  EXPECT_TRUE(s_isRegistered);
}

// "OzmProfileObj" and one of its 32-bit members stand for any object with a plain property.
struct Probe_s
{
  ProxyObject *pProxy;
  const IPropertyDescriptor *pMember;
  int32_t *pValue;
};

Probe_s NewProbe()
{
  ProxyObject *p = NewObject("OzmProfileObj");
  const IPropertyDescriptor *pMember =
      p->GetOzmObj()->GetObjTypeDescriptor()->FindProperty("UpdateChildListInterval");
  EXPECT_NE(pMember, nullptr);
  return {p, pMember,
          reinterpret_cast<int32_t *>(reinterpret_cast<char *>(p->GetOzmObj()) + pMember->GetOffset())};
}

void Write(const Probe_s &r, int32_t n)
{
  ProxyInterface *p = ProxyInterface::Instance();
  p->CheckSubObjWrite(r.pProxy->GetOzmObj(), r.pMember, 0);
  *r.pValue = n;
  p->NotifySubObjChanged(r.pProxy->GetOzmObj(), r.pMember);
}

} // namespace

TEST(ProxyObject, KeepsOneProxyPerEngineObjectOnItsThread)
{
  ProxyInterfaceImpl *p = Main();
  IOzmObj *pObj = p->CreateEngineObjectWithParent("OzmObj", nullptr, 0);
  ASSERT_NE(pObj, nullptr);
  EXPECT_EQ(ProxyObject::StaticFind(pObj), nullptr);
  ProxyObject *pProxy = ProxyObject::StaticFindOrCreate(pObj);
  EXPECT_EQ(ProxyObject::StaticFindOrCreate(pObj), pProxy);
  EXPECT_EQ(ProxyObject::StaticFind(pObj->GetScopedID()), pProxy);
  EXPECT_EQ(ProxyObject::StaticFind(ObjectHandle(-1)), nullptr);
  EXPECT_EQ(static_cast<ProxyObject *>(ObjectHandle(pProxy)), pProxy);
  EXPECT_EQ(FullObjectHandle(pProxy), FullObjectHandle(pObj->GetScopedID(), pObj->GetThreadID()));
  EXPECT_STREQ(pProxy->GetOzmObjType(), "OzmObj");
  EXPECT_TRUE(pProxy->IsValid());
  EXPECT_EQ(MessageOf([] { ProxyObject::StaticCreate(nullptr); }),
            "An illegal null-value argument was passed. \nArgument: pOzmObj");
  EXPECT_EQ(MessageOf([&] { pProxy->GetOwnedManager(0); }),
            "An out-of-range argument was passed.\nArgument: i");

  const int64_t nID = pProxy->ScopedID();
  pProxy->Delete();
  EXPECT_FALSE(ProxyObject::StaticIsRegistered(pProxy));
  EXPECT_EQ(p->GetEngineObject(nID), nullptr) << "Delete deletes the engine object";
}

TEST(ProxyObject, IsInvalidOnOtherThreadsAndOnceItsEngineObjectGoes)
{
  ProxyObject *pProxy = NewObject();
  const int64_t nID = pProxy->ScopedID();
  ProxyTest::OnAuxThread([&](ProxyInterfaceImpl *) {
    EXPECT_FALSE(pProxy->IsValid());
    EXPECT_EQ(pProxy->ScopedID(), -1);
    EXPECT_FALSE(pProxy->IsInEditMode());
    EXPECT_EQ(MessageOf([&] { pProxy->EnsureValid(); }), c_szDisposed);
    pProxy->Delete(); // another thread's proxy is left alone
  });
  ASSERT_TRUE(ProxyObject::StaticIsRegistered(pProxy));
  EXPECT_TRUE(pProxy->IsValid());
  EXPECT_EQ(pProxy->ScopedID(), nID);

  // The engine deletes the object itself: the proxy goes with it.
  pProxy->GetOzmObj()->Delete();
  EXPECT_FALSE(ProxyObject::StaticIsRegistered(pProxy));
  EXPECT_EQ(ProxyObject::StaticFindRegistered(nID), nullptr);
}

TEST(ProxyObject, FactoriesAreFoundByExactTypeNameAndRegisteredOnce)
{
  RegisterCachingFactory();
  EXPECT_EQ(MessageOf([] { ProxyObject::StaticRegisterFactory("OzmProfileItemObj", &CachingProxy::Create); }),
            "An illegal argument was passed.\nArgument: Factory method already registered for Kavra type: "
            "OzmProfileItemObj");
  ProxyObject *pCaching = NewObject("OzmProfileItemObj");
  EXPECT_NE(dynamic_cast<CachingProxy *>(pCaching), nullptr);
  ProxyObject *pPlain = NewObject("OzmProfileObj");
  EXPECT_EQ(dynamic_cast<CachingProxy *>(pPlain), nullptr) << "no factory: a plain proxy";
  pCaching->Delete();
  pPlain->Delete();
}

TEST(ProxyObject, PropertyHandlersShareOneEngineSubscription)
{
  ProxyInterfaceImpl *p = Main();
  const Probe_s o = NewProbe();
  std::vector<std::pair<int32_t, int32_t>> lFirst, lSecond;
  // The typed callback finds its handlers through the user data: the event itself.
  PropertyChangedEventImpl oTyped(o.pProxy->GetOzmObj(), o.pMember,
                                  &PropertyChangedEventImpl::TypedCallback<int32_t>, &oTyped);
  const int32_t nSubscriptions = p->SubscriptionCount();
  auto *pFirst = new IntChanged;
  pFirst->pCalls = &lFirst;
  auto *pSecond = new IntChanged;
  pSecond->pCalls = &lSecond;
  oTyped.RegisterHandler(pFirst);
  oTyped.RegisterHandler(pSecond);
  EXPECT_EQ(p->SubscriptionCount(), nSubscriptions + 1);
  Write(o, 17);
  ASSERT_EQ(lFirst.size(), 1u);
  EXPECT_EQ(lSecond.size(), 1u);
  oTyped.RemoveHandler(pFirst);
  EXPECT_EQ(p->SubscriptionCount(), nSubscriptions + 1);
  Write(o, 18);
  EXPECT_EQ(lFirst.size(), 1u);
  EXPECT_EQ(lSecond.size(), 2u);
  oTyped.RemoveHandler(pSecond);
  EXPECT_EQ(p->SubscriptionCount(), nSubscriptions) << "the last handler drops the subscription";
  Write(o, 19);
  EXPECT_EQ(lSecond.size(), 2u);
  o.pProxy->Delete();
}

// A proxy destroyed while it has handlers takes its subscriptions with it: nothing reaches it afterwards.
TEST(ProxyObject, ADestroyedProxyThatHadHandlersReceivesNothing)
{
  ProxyInterfaceImpl *p = Main();
  const int32_t nSubscriptions = p->SubscriptionCount();
  const Probe_s o = NewProbe();
  IOzmObj *pObj = o.pProxy->GetOzmObj();
  std::vector<std::pair<int32_t, int32_t>> lCalls;
  auto *pEvent = new PropertyChangedEventImpl(pObj, o.pMember,
                                              &PropertyChangedEventImpl::TypedCallback<int32_t>, nullptr);
  // The typed callback reaches its handlers through the user data: a destroyed event must not be reached.
  auto *pHandler = new IntChanged;
  pHandler->pCalls = &lCalls;
  pEvent->RegisterHandler(pHandler);
  o.pProxy->EnsureCacheInvalidation();
  std::vector<ProxyObject *> lChanged;
  auto *pObjectHandler = new ObjectCounter;
  pObjectHandler->pCalls = &lChanged;
  o.pProxy->Changed().Subscribe(pObjectHandler);
  EXPECT_EQ(p->SubscriptionCount(), nSubscriptions + 3);
  delete pEvent;
  o.pProxy->DetachEngineObject();
  delete o.pProxy;
  EXPECT_EQ(p->SubscriptionCount(), nSubscriptions);
  p->CheckSubObjWrite(pObj, o.pMember, 0);
  *reinterpret_cast<int32_t *>(reinterpret_cast<char *>(pObj) + o.pMember->GetOffset()) = 5;
  p->NotifySubObjChanged(pObj, o.pMember);
  p->Process();
  EXPECT_TRUE(lCalls.empty());
  EXPECT_TRUE(lChanged.empty());
  pObj->Delete();
}

TEST(ProxyObject, EditModeNestsAndItsGuardEntersInOrderAndLeavesInReverse)
{
  ProxyObject *a = NewObject(), *b = NewObject(), *c = NewObject();
  a->EnterEditMode();
  a->EnterEditMode();
  a->ExitEditMode();
  EXPECT_TRUE(a->IsInEditMode());
  a->ExitEditMode();
  EXPECT_FALSE(a->IsInEditMode());
  EXPECT_EQ(MessageOf([&] { a->ExitEditMode(); }), "Object is not in edit mode.");

  std::vector<std::string> lOrder;
  std::vector<ProxyObject *> lTargets;
  for (auto [p, sTag] : {std::pair{a, "a"}, std::pair{b, "b"}, std::pair{c, "c"}}) {
    auto *pEnter = new ObjectCounter;
    pEnter->pCalls = &lTargets;
    pEnter->pOrder = &lOrder;
    pEnter->sTag = std::string("enter ") + sTag;
    p->EnteringEditMode().Subscribe(pEnter);
    auto *pExit = new ObjectCounter;
    pExit->pCalls = nullptr;
    pExit->pOrder = &lOrder;
    pExit->sTag = std::string("exit ") + sTag;
    p->ExitingEditMode().Subscribe(pExit);
  }
  {
    EditModeGuard oGuard(a, b, c);
    EXPECT_TRUE(a->IsInEditMode() && b->IsInEditMode() && c->IsInEditMode());
  }
  const std::vector<std::string> lExpected = {"enter a", "enter b", "enter c", "exit c", "exit b", "exit a"};
  EXPECT_EQ(lOrder, lExpected);
  EXPECT_EQ(lTargets, (std::vector<ProxyObject *>{a, b, c})) << "each handler gets its own object";

  EXPECT_EQ(MessageOf([&] { EditModeGuard oGuard(a, nullptr); }),
            "An illegal null-value argument was passed. \nArgument: targetObject1");
  EXPECT_EQ(a->GetEditModeCounter(), 0) << "nothing entered before the refusal";
  EXPECT_EQ(MessageOf([&] { EditModeGuard oGuard(nullptr); }),
            "An illegal null-value argument was passed. \nArgument: targetObject");

  // A change raised on the proxy side waits for the end of edit mode.
  std::vector<ProxyObject *> lChanged;
  auto *pChanged = new ObjectCounter;
  pChanged->pCalls = &lChanged;
  a->Changed().Subscribe(pChanged);
  a->EnterEditMode();
  a->RaiseChanged();
  EXPECT_TRUE(lChanged.empty());
  EXPECT_TRUE(a->ChangedDuringEditMode());
  a->ExitEditMode();
  a->RaiseChanged();
  EXPECT_FALSE(lChanged.empty());
  for (ProxyObject *p : {a, b, c})
    p->Delete();
}

// The guard leaves every object it entered even when one exit fails; the failure waits for the thread's
// next engine call.
TEST(ProxyObject, AFailedExitInTheGuardIsRecordedAndTheOthersStillExit)
{
  ProxyInterfaceImpl *p = Main();
  ProxyObject *a = NewObject(), *b = NewObject();
  {
    EditModeGuard oGuard(a, b);
    b->ExitEditMode(); // the guard's own exit of b will fail
  }
  EXPECT_EQ(a->GetEditModeCounter(), 0);
  EXPECT_EQ(b->GetEditModeCounter(), 0);
  EXPECT_TRUE(HasPendingError());
  EXPECT_EQ(MessageOf([p] { p->Process(); }), "Object is not in edit mode.");
  EXPECT_FALSE(HasPendingError());
  a->Delete();
  b->Delete();
}

TEST(ProxyObject, CacheInvalidationIsOneShot)
{
  RegisterCachingFactory();
  auto *pCaching = dynamic_cast<CachingProxy *>(NewObject("OzmProfileItemObj"));
  ASSERT_NE(pCaching, nullptr);
  pCaching->EnsureCacheInvalidation();
  const int64_t nID = pCaching->CacheInvalidationSubscriptionID();
  EXPECT_GT(nID, 0);
  pCaching->EnsureCacheInvalidation();
  EXPECT_EQ(pCaching->CacheInvalidationSubscriptionID(), nID);

  ProxyObject *pContext = NewObject("OzmECInvalidateProxyLibCachedSubObjects");
  pCaching->TriggerEvent(pContext);
  EXPECT_EQ(pCaching->nInvalidations, 1);
  EXPECT_EQ(pCaching->CacheInvalidationSubscriptionID(), 0);
  EXPECT_TRUE(ProxyObject::StaticIsRegistered(pContext)) << "the client's context proxy stays the client's";
  pCaching->TriggerEvent(pContext);
  EXPECT_EQ(pCaching->nInvalidations, 1) << "no subscription until the next cached read";
  pCaching->EnsureCacheInvalidation();
  EXPECT_GT(pCaching->CacheInvalidationSubscriptionID(), 0);
  pContext->Delete();
  pCaching->Delete();
}

TEST(ProxyObject, FindAllListsTheChildrenOfAParent)
{
  ProxyInterfaceImpl *p = Main();
  ProxyObject *pParent = NewObject();
  IOzmObj *pChild = p->CreateEngineObjectWithParent("OzmProfileObj", pParent->GetOzmObj(), 0);
  ASSERT_NE(pChild, nullptr);
  ProxyObjectListBase *pList = ProxyObject::StaticFindAll("OzmProfileObj", pParent, nullptr, true, nullptr);
  ASSERT_EQ(pList->Count(), 1);
  EXPECT_EQ(pList->Get(0), ProxyObject::StaticFind(pChild));
  pList->Release();
  EXPECT_EQ(MessageOf([] { ProxyObject::StaticFindAll("OzmNoSuchType", nullptr, nullptr, false, nullptr); }),
            "An illegal argument was passed.\nUnknown OzmObjType: OzmNoSuchType\nArgument: ozm_object_type");
  EXPECT_EQ(ProxyObject::StaticFind(pChild)->Parent(), pParent);
  const int64_t nChild = pChild->GetScopedID();
  pParent->Delete();
  EXPECT_EQ(ProxyObject::StaticFindRegistered(nChild), nullptr) << "the child's proxy went with its object";
}

// An engine refusal arrives as an exception object: it is deleted before the proxy exception is raised.
TEST(ProxyObject, AnEngineRefusalBecomesAProxyExceptionAndItsObjectGoes)
{
  ProxyInterfaceImpl *p = Main();
  ProxyObject *pObj = NewObject();
  pObj->EnterEditMode();
  Ozm::KavraLib::IObjectModel *pModel = p->GetObjectModel();
  const int32_t nObjects = pModel->GetThreadObjectCount();
  EXPECT_THROW(pObj->Post(GlobalManagerID{pObj->ThreadID(), pObj->ScopedID(), 0}), ProxyException)
      << "an object in edit mode is not posted";
  EXPECT_EQ(pModel->GetThreadObjectCount(), nObjects);
  EXPECT_TRUE(pObj->IsValid());
  EXPECT_FALSE(HasPendingError());
  pObj->ExitEditMode();
  pObj->Delete();
}

// An owner republishes a property event of a sub-object: one member on the source while it has handlers,
// the owner as sender, and a source of the wrong class refused.
TEST(ProxyObject, ForwardedPropertyEventsReachTheOwnersHandlers)
{
  ProxyInterfaceImpl *p = Main();
  const Probe_s o = NewProbe();
  ProxyObject *pOwner = NewObject();
  PropertyChangedEventImpl oSource(o.pProxy->GetOzmObj(), o.pMember,
                                   &PropertyChangedEventImpl::TypedCallback<int32_t>, &oSource);
  struct Sender final : PropertyChangedDelegate<int32_t>
  {
    std::vector<ProxyObject *> *pSenders;
    void InvokeChanged(ProxyObject *pSender, const int32_t &, const int32_t &) override
    {
      pSenders->push_back(pSender);
    }
  };
  std::vector<ProxyObject *> lSenders;
  const int32_t nSubscriptions = p->SubscriptionCount();
  {
    ForwardedPropertyChangedEventSubscriptionListImpl<ProxyObject, int32_t> oForwarded(pOwner, &oSource);
    auto *pHandler = new Sender;
    pHandler->pSenders = &lSenders;
    oForwarded.Subscribe(pHandler);
    EXPECT_EQ(oSource.Handlers().size(), 1u);
    Write(o, 41);
    EXPECT_EQ(lSenders, std::vector<ProxyObject *>{pOwner});
    oForwarded.Unsubscribe(pHandler);
    EXPECT_TRUE(oSource.Handlers().empty()) << "the last handler takes the member off the source";
    EXPECT_EQ(p->SubscriptionCount(), nSubscriptions);

    ForwardedPropertyChangedEventSubscriptionListImpl<CachingProxy, int32_t> oWrongClass(pOwner, &oSource);
    EXPECT_EQ(MessageOf([&] { oWrongClass.Subscribe(new Sender); }),
              "An illegal argument was passed.\nArgument: Callback handler has incompatible type");
  }
  pOwner->Delete();
  o.pProxy->Delete();
}

// The cause of a real engine refusal is read through the engine's string accessor: its keyword chooses
// the exception class and its text arrives.
TEST(ProxyObject, EngineRefusalsArriveWithTheirClassAndText)
{
  ProxyInterfaceImpl *p = Main();
  ASSERT_NE(p->GetStringService(), nullptr) << "the engine serves its string accessor";
  const IPropertyDescriptor *pChild = p->FindEngineType("OzmObj")->FindProperty("Child");
  ASSERT_NE(pChild, nullptr);
  struct Case_s
  {
    const char *szName;
    std::function<void(ProxyObject *)> fRefused;
    const char *szType;
    const char *szMessage;
  };
  const Case_s aCases[] = {
      {"posting an object in edit mode",
       [](ProxyObject *pObj) {
         pObj->EnterEditMode();
         pObj->Post(GlobalManagerID{pObj->ThreadID(), pObj->ScopedID(), 0});
       },
       "ArgumentException",
       "An illegal argument was passed.\nAttempting to post an object in edit mode\nArgument: (unknown)"},
      {"writing a read-only object",
       [&](ProxyObject *pObj) {
         pObj->MakeReadOnly();
         p->CheckSubObjWrite(pObj->GetOzmObj(), pChild, 0);
       },
       "NotSupportedException", "Attempting to modify read-only object."},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szName);
    ProxyObject *pObj = NewObject();
    std::string sType, sMessage;
    try {
      c.fRefused(pObj);
    } catch (const ProxyException &e) {
      sType = e.Type();
      sMessage = e.Message();
    }
    EXPECT_EQ(sType, c.szType);
    EXPECT_EQ(sMessage, c.szMessage);
    while (pObj->GetEditModeCounter() > 0)
      pObj->ExitEditMode();
    pObj->Delete();
  }
}
