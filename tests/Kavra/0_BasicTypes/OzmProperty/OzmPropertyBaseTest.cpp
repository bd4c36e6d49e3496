// The property base: its registration, the defaults of a new object, the part count, making the data
// current through the cache (synchronous and asynchronous touch, access mode), cancellation, the memory
// cache policy and the cache state it mirrors, the contents hash from inputs, the disk-cache members.

#include <gtest/gtest.h>

#include "Kavra/0_BasicTypes/OzmProperty/OzmDataFlowChainTestSupport.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmJobIDList.h"

using namespace OzmChainTest;

class OzmPropertyBaseTest : public OzmDataFlowChainFixture
{
protected:
  static OzmObj_c *CreateWithoutUpdate(uint16_t uType)
  {
    return OzmObj_Create(nullptr, uType, {.isRunUpdate = false});
  }
  // Runs one query function of the property base on the object.
  static int32_t Query(OzmPropertyBase_c *p, int32_t OzmPropertyBaseQueryResponse_c::*pField)
  {
    OzmPropertyBaseQueryResponse_c oQuery;
    oQuery.*pField = 1;
    OzmEC_c::TriggerOnTarget(&oQuery, p, 0);
    EXPECT_EQ(oQuery.*pField, 0) << "the field is cleared";
    return oQuery.isResult;
  }
  static void SetPolicy(OzmPropertyBase_c *p, int32_t ePolicy)
  {
    p->SetInt32SubObjWithNotify(p->GetOzmSubObjTypeFromPtr(&p->eMemoryCachePolicy), &p->eMemoryCachePolicy,
                                ePolicy, true, false);
  }
};

TEST_F(OzmPropertyBaseTest, RegistersTheTypeTheEnumeratorAndTheQueryFunctions)
{
  const OzmObjType_c *pType = Type("OzmPropertyBase");
  ASSERT_NE(pType, nullptr);
  EXPECT_STREQ(OzmObjType_GetObjType(pType->GetBaseTypeID())->GetName(), "OzmDataFlowObject");
  EXPECT_STREQ(pType->GetDisplayName(), "Property base");
  const char *const aszMembers[] = {"nPartCount",
                                    "eMemoryCachePolicy",
                                    "cCacheFileName",
                                    "cSaveSnapshotFilename",
                                    "cLoadSnapshotFilename",
                                    "uCurrentContentsHash",
                                    "isInvalidateCachedData",
                                    "isEnsureDataInMemory",
                                    "lpcOwnedPropertyBaseObjects",
                                    "isAllowSerializeCacheToDisk",
                                    "isReportsProgressEvent",
                                    "isAbleToCancelAsyncProduction",
                                    "rCompleteFactor",
                                    "isCachedInMemory",
                                    "isValidInMemory",
                                    "isValidOnDisk",
                                    "uContentsHashOnDisk",
                                    "bIsInputsDefined",
                                    "isIsProducingSync",
                                    "isWillCancelAsyncProductionSucceed"};
  const OzmSubObjType_c *pPrevious = nullptr;
  for (const char *sz : aszMembers) {
    SCOPED_TRACE(sz);
    const OzmSubObjType_c *p = OzmObjType_FindSubObj(TypeID("OzmPropertyBase"), sz);
    ASSERT_NE(p, nullptr);
    if (pPrevious) {
      EXPECT_LT(pPrevious, p) << "registration order";
    }
    pPrevious = p;
  }
  EXPECT_EQ(OzmObjType_FindSubObj(TypeID("OzmPropertyBase"), "PropertyBaseHash"),
            OzmObjType_FindSubObj(TypeID("OzmPropertyBase"), "uCurrentContentsHash"))
      << "the alias, published without its prefix";
  EXPECT_NE(OzmCachePolicy_GetTypeID(), 0);
  const QueryResponseFunctionsBase_c *pFunctions =
      OzmQueryResponse_FindByOwnerType(TypeID("OzmPropertyBase"));
  ASSERT_NE(pFunctions, nullptr);
  ASSERT_EQ(pFunctions->GetFunctionCount(), 3);
  EXPECT_STREQ(pFunctions->GetFunction(0)->GetName(), "TouchSyncZZZ");
  EXPECT_STREQ(pFunctions->GetFunction(2)->GetName(), "CancelAsyncProductionZZZ");
}

TEST_F(OzmPropertyBaseTest, ANewObjectHasOnePartAndTheDefaultState)
{
  auto *p = dynamic_cast<TestSource_c *>(CreateWithoutUpdate(uSource));
  EXPECT_EQ(p->nPartCount, 1);
  EXPECT_EQ(p->eMemoryCachePolicy, eOzmCachePolicyKeepLastInMemoryWhileValid);
  EXPECT_TRUE(p->bIsInputsDefined);
  EXPECT_EQ(p->rCompleteFactor, 0.0f);
  EXPECT_EQ(p->isAllowSerializeCacheToDisk, 1);
  EXPECT_EQ(Cache().GetEntryCount(), 1);
  EXPECT_NE(Cache().FindEntry(p, 0), nullptr);
  EXPECT_EQ(p->lpcOwnedPropertyBaseObjects.GetOwnerObj(), p);

  // 1 -> 3 parts: all parts registered anew, one notice; 3 again: nothing.
  TestFlowProperty_c *pFlow = Flow();
  SetInput(pFlow, &Inputs(pFlow).aoInputProperty[0], p);
  EXPECT_EQ(Inputs(pFlow).GetPropertyConnection(0)->GetPartCount(), 1);
  p->SetPartCount(3);
  EXPECT_EQ(p->GetAnnouncedPartCount(), 3);
  EXPECT_EQ(Cache().GetEntryCount(), 3 + 1);
  EXPECT_EQ(Inputs(pFlow).GetPropertyConnection(0)->GetPartCount(), 3) << "the consumer heard of it";
  p->SetPartCount(3);
  EXPECT_EQ(Cache().GetEntryCount(), 4);

  OzmObj_DeleteOzmObj(p, 1);
  EXPECT_EQ(Cache().GetEntryCount(), 1) << "deletion unregisters every part";
}

TEST_F(OzmPropertyBaseTest, TouchMakesTheDataCurrentThroughTheCache)
{
  TestSource_c *p = Source(0x42, 3.0);
  EXPECT_EQ(p->uCurrentContentsHash, 0x42u);
  EXPECT_FALSE(p->isValidInMemory);
  EXPECT_EQ(p->nProduced, 0) << "KeepLastInMemoryWhileValid produces on request only";

  p->Touch();
  EXPECT_EQ(p->nPrepared, 1);
  EXPECT_EQ(p->nProduced, 1);
  EXPECT_TRUE(p->isValidInMemory);
  EXPECT_TRUE(p->isCachedInMemory);
  EXPECT_EQ(p->rCompleteFactor, 1.0f);
  EXPECT_EQ(p->GetCachedDataHash(), 0x42u);
  EXPECT_DOUBLE_EQ(FirstValue(Cache().GetCachedPropertyData(p, 0)), 3.0);

  // A new hash makes the data stale; the while-valid policy drops it.
  p->SetParam(0x43);
  EXPECT_FALSE(p->isValidInMemory);
  EXPECT_FALSE(p->isCachedInMemory);
  EXPECT_EQ(p->rCompleteFactor, 0.0f);

  // NoCaching: touch switches to KeepLastInMemoryWhileValid without a notice.
  p->eMemoryCachePolicy = eOzmCachePolicyNoCaching;
  p->Touch();
  EXPECT_EQ(p->eMemoryCachePolicy, eOzmCachePolicyKeepLastInMemoryWhileValid);
  EXPECT_TRUE(p->isValidInMemory);
  EXPECT_EQ(p->nProduced, 2);

  // Keep-updated policies produce on their own; a touch does nothing more.
  SetPolicy(p, eOzmCachePolicyKeepUpdatedInMemory);
  p->SetParam(0x44);
  EXPECT_EQ(p->nProduced, 3);
  EXPECT_TRUE(p->isValidInMemory);
  p->Touch();
  EXPECT_EQ(p->nProduced, 3);
}

TEST_F(OzmPropertyBaseTest, TouchSyncWaitsAndRestoresThePolicy)
{
  TestSource_c *p = Source(0x42);
  Query(p, &OzmPropertyBaseQueryResponse_c::RequestTouchSync);
  EXPECT_TRUE(p->isValidInMemory);
  EXPECT_EQ(p->eMemoryCachePolicy, eOzmCachePolicyKeepLastInMemoryWhileValid);
  EXPECT_EQ(p->GetAccessModeCounter(), 0);

  // In access mode the policy is KeepUpdatedInMemory, and the object reports producing synchronously.
  p->SetParam(0x43);
  ASSERT_EQ(p->EnterAccessMode(false), nullptr);
  EXPECT_TRUE(p->isValidInMemory);
  EXPECT_EQ(p->eMemoryCachePolicy, eOzmCachePolicyKeepUpdatedInMemory);
  EXPECT_EQ(Query(p, &OzmPropertyBaseQueryResponse_c::isRequestIsProducingSync), 1);
  p->EnsureSubObject(p->GetOzmSubObjTypeFromPtr(&p->isIsProducingSync));
  EXPECT_EQ(p->isIsProducingSync, 1);
  p->ExitAccessMode();
  EXPECT_EQ(p->eMemoryCachePolicy, eOzmCachePolicyKeepLastInMemoryWhileValid);
  EXPECT_EQ(p->GetAppliedMemoryCachePolicy(), eOzmCachePolicyKeepLastInMemoryWhileValid);
}

TEST_F(OzmPropertyBaseTest, AccessModeFailsForUndefinedInputsAndCancelledWaits)
{
  TestFlowProperty_c *pFlow = Flow();
  Ozm::KavraLib::IOzmObj *pError = pFlow->EnterAccessMode(false);
  ASSERT_NE(pError, nullptr);
  auto *pException = static_cast<OzmECException_c *>(static_cast<OzmObj_c *>(pError));
  EXPECT_EQ(Str(pException->cCause),
            "INVALIDARGUMENT:Error entering access mode: Required input not defined.");
  pError->Release();
  EXPECT_EQ(pFlow->GetAccessModeCounter(), 0);

  // A producer that never delivers: the wait ends as cancelled.
  TestSource_c *p = Source(0x42);
  p->fnProduce = [](TestSource_c *, OzmECRequestProduceAsAllInputsAvailable_c *) {};
  pError = p->EnterAccessMode(false);
  ASSERT_NE(pError, nullptr);
  pException = static_cast<OzmECException_c *>(static_cast<OzmObj_c *>(pError));
  EXPECT_EQ(Str(pException->cCause), "OPERATIONCANCELED:EnterAccessMode canceled");
  pError->Release();
  EXPECT_EQ(p->eMemoryCachePolicy, eOzmCachePolicyKeepUpdatedInMemory) << "until access mode is left";

  // Data valid on disk: no wait at all.
  TestSource_c *q = Source(0x50);
  q->fnProduce = p->fnProduce;
  q->SetContentsHashOnDisk(0x50);
  EXPECT_TRUE(q->isValidOnDisk);
  ASSERT_EQ(q->EnterAccessMode(true), nullptr);
  EXPECT_EQ(q->nProduced, 0);
  q->ExitAccessMode();
}

TEST_F(OzmPropertyBaseTest, AsyncTouchCompletesThroughTheCacheQueue)
{
  TestSource_c *p = Source(0x42, 6.0);
  p->isAbleToCancelAsyncProduction = 1;
  uint8_t isCancelled = 0;
  int64_t nJob = 0;
  // The production starts a job and delivers later.
  p->fnProduce = [&](TestSource_c *, OzmECRequestProduceAsAllInputsAvailable_c *q) {
    nJob = OzmJobIDList_c::GetGlobal()->CreateJob(false, 1);
    OzmJobIDList_c::GetGlobal()->AddCancelFlag(nJob, &isCancelled);
    q->uJobID = (uint64_t)nJob;
  };
  Query(p, &OzmPropertyBaseQueryResponse_c::RequestTouchAsync);
  EXPECT_EQ(p->nProduced, 1);
  EXPECT_FALSE(p->isValidInMemory);
  EXPECT_EQ(Cache().FindEntry(p, 0)->nJobID, nJob);

  OzmPropertyData_c cData("test");
  FillRecord(cData, 6.0);
  EXPECT_TRUE(Cache().DeliverProducedPropertyData(KeyOf(p), 0, 0x42, cData));
  EXPECT_FALSE(p->isValidInMemory) << "waits in the queue";
  Cache().ProcessQueued();
  EXPECT_TRUE(p->isValidInMemory);
  EXPECT_EQ(p->rCompleteFactor, 1.0f);
  EXPECT_EQ(isCancelled, 0);
  EXPECT_FALSE(Cache().DeliverProducedPropertyData(KeyOf(p), 0, 0x42, cData)) << "the job is done";
}

TEST_F(OzmPropertyBaseTest, CancellationSwitchesToAPolicyThatNeverUpdates)
{
  struct Case
  {
    const char *szName;
    int32_t ePolicy;
    int32_t isCancelable;
    bool isInAccessMode;
    int32_t eExpected;
  };
  const Case aCases[] = {
      {"keep last while valid", 1, 1, false, 2},      {"keep updated", 4, 1, false, 1},
      {"keep updated while valid", 3, 1, false, 1},   {"not cancelable", 4, 0, false, 4},
      {"someone waits synchronously", 2, 1, true, 4},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szName);
    TestSource_c *p = Source();
    p->isAbleToCancelAsyncProduction = c.isCancelable;
    SetPolicy(p, c.ePolicy);
    if (c.isInAccessMode) {
      p->SetParam(0x42);
      ASSERT_EQ(p->EnterAccessMode(false), nullptr);
    }
    const bool isExpected = c.isCancelable && !c.isInAccessMode;
    EXPECT_EQ(Query(p, &OzmPropertyBaseQueryResponse_c::isRequestWillCancelAsyncProductionSucceed),
              isExpected);
    Query(p, &OzmPropertyBaseQueryResponse_c::RequestCancelAsyncProduction);
    EXPECT_EQ(p->eMemoryCachePolicy, c.eExpected);
    if (c.isInAccessMode) p->ExitAccessMode();
  }

  // A running job is cancelled when the new policy reaches the cache.
  TestSource_c *p = Source();
  p->isAbleToCancelAsyncProduction = 1;
  uint8_t isCancelled = 0;
  p->fnProduce = [&](TestSource_c *, OzmECRequestProduceAsAllInputsAvailable_c *q) {
    const int64_t nJob = OzmJobIDList_c::GetGlobal()->CreateJob(false, 1);
    OzmJobIDList_c::GetGlobal()->AddCancelFlag(nJob, &isCancelled);
    q->uJobID = (uint64_t)nJob;
  };
  SetPolicy(p, eOzmCachePolicyKeepUpdatedInMemory);
  p->SetParam(0x42);
  ASSERT_EQ(p->nProduced, 1);
  EXPECT_EQ(Query(p, &OzmPropertyBaseQueryResponse_c::isRequestCancelAsyncProductionAndReport), 1);
  EXPECT_EQ(p->eMemoryCachePolicy, eOzmCachePolicyKeepLastInMemoryWhileValid);
  EXPECT_EQ(isCancelled, 1);
  EXPECT_EQ(p->rCompleteFactor, 0.0f);
}

TEST_F(OzmPropertyBaseTest, MirrorsTheCacheStateAndProgress)
{
  TestSource_c *p = Source(0x42);
  SetPolicy(p, eOzmCachePolicyKeepLastInMemory);
  p->Touch();
  ASSERT_TRUE(p->isValidInMemory);
  // KeepLastInMemory keeps stale data: cached, not valid.
  p->SetParam(0x43);
  EXPECT_TRUE(p->isCachedInMemory);
  EXPECT_FALSE(p->isValidInMemory);
  // NoCaching drops it.
  SetPolicy(p, eOzmCachePolicyNoCaching);
  EXPECT_FALSE(p->isCachedInMemory);
  EXPECT_EQ(p->GetAppliedMemoryCachePolicy(), eOzmCachePolicyNoCaching);

  struct Case
  {
    const char *szName;
    int32_t ePolicy;
    uint64_t uHash;
    float rFactor;
    float rExpected;
  };
  const Case aCases[] = {
      {"progress of the current hash", 2, 0x43, 0.25f, 0.25f},
      {"an outdated production is ignored", 2, 0x41, 0.75f, 0.25f},
      {"NoCaching shows a finished factor as 0", 0, 0x43, 1.0f, 0.0f},
      {"NoCaching shows partial progress", 0, 0x43, 0.5f, 0.5f},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szName);
    p->eMemoryCachePolicy = c.ePolicy;
    OzmECUpdatePropertyBasePercentageComplete_c oProgress;
    oProgress.uContentsHash = c.uHash;
    oProgress.rCompleteFactor = c.rFactor;
    OzmEC_c::TriggerOnTarget(&oProgress, p, 0);
    EXPECT_EQ(p->rCompleteFactor, c.rExpected);
  }

  // The invalidate action drops the data and tells the consumers.
  p->eMemoryCachePolicy = eOzmCachePolicyKeepLastInMemory;
  p->Touch();
  ASSERT_TRUE(p->isValidInMemory);
  p->isInvalidateCachedData = 1;
  OzmObj_UpdateInternalData(p, nullptr);
  EXPECT_EQ(p->isInvalidateCachedData, 0);
  EXPECT_FALSE(p->isCachedInMemory);

  // A direct object always shows current data.
  TestSource_c *q = Source();
  q->MakeDirect();
  q->SetParam(0x77);
  EXPECT_TRUE(q->isValidInMemory);
  EXPECT_EQ(q->rCompleteFactor, 1.0f);
  EXPECT_EQ(q->GetCachedDataHash(), 0x77u);
}

TEST_F(OzmPropertyBaseTest, TheHashFromInputsFollowsAnInputChange)
{
  TestFlowProperty_c *pFlow = Flow();
  TestSource_c *pA = Source(0x10, 2.0);
  TestSource_c *pB = Source(0x20, 5.0);
  SetInput(pFlow, &Inputs(pFlow).aoInputShape[0], Shape(0x30));
  SetInput(pFlow, &Inputs(pFlow).aoInputProperty[0], pA);
  const uint64_t uFirst = pFlow->uCurrentContentsHash;
  EXPECT_NE(uFirst, 0u);
  SetInput(pFlow, &Inputs(pFlow).aoInputProperty[1], pB);
  const uint64_t uSecond = pFlow->uCurrentContentsHash;
  EXPECT_NE(uSecond, uFirst) << "the optional input joins the hash";
  pB->SetParam(0x21);
  EXPECT_NE(pFlow->uCurrentContentsHash, uSecond) << "through the relayed hash change";
  pB->SetParam(0x20);
  EXPECT_EQ(pFlow->uCurrentContentsHash, uSecond) << "the hash is a function of the inputs";

  // A consumer's own production reads its inputs once they have arrived (the shape's data is delivered by
  // hand: shape requests need the shape subsystem).
  OzmDataFlowInputs_c &r = Inputs(pFlow);
  r.GetShapeConnection(0)->AcceptDeliveredPart(r.aoInputShape[0], 0x30, 0);
  pFlow->Touch();
  EXPECT_EQ(pFlow->nProduced, 1);
  EXPECT_DOUBLE_EQ(pFlow->rLastSum, 7.0);
  EXPECT_TRUE(pFlow->isValidInMemory);
}

TEST_F(OzmPropertyBaseTest, DiskCacheMembersFollowTheFileNameAndClones)
{
  auto *p = dynamic_cast<TestSource_c *>(CreateWithoutUpdate(uSource));
  p->cCacheFileName.Assign("a.opd");
  p->SetContentsHashOnDisk(0x42);
  OzmObj_UpdateInternalData(p, nullptr);
  EXPECT_EQ(p->uContentsHashOnDisk, 0x42u) << "the first update step only takes the name over";
  p->cCacheFileName.Assign("b.opd");
  OzmObj_UpdateInternalData(p, nullptr);
  EXPECT_EQ(p->uContentsHashOnDisk, 0u);
  EXPECT_TRUE(p->isValidOnDisk) << "current hash 0";
  p->SetParam(0x42);
  EXPECT_FALSE(p->isValidOnDisk);
  EXPECT_TRUE(p->SetContentsHashOnDisk(0x42));

  // A non-direct object clears a snapshot name without saving.
  p->cSaveSnapshotFilename.Assign("snap");
  OzmObj_UpdateInternalData(p, nullptr);
  EXPECT_TRUE(p->cSaveSnapshotFilename.IsEmpty());

  OzmObj_c *pParent = Create(TypeID("OzmNamedObject"));
  TestSource_c *q = CreateAs<TestSource_c>(uSource, pParent);
  q->SetParam(0x42);
  q->SetContentsHashOnDisk(0x42);
  auto *pCopy = static_cast<OzmObj_c *>(pParent->Clone(nullptr, nullptr, true));
  ASSERT_NE(pCopy, nullptr);
  auto *pClone = dynamic_cast<TestSource_c *>(pCopy->GetChildObj(0));
  ASSERT_NE(pClone, nullptr);
  EXPECT_EQ(pClone->uContentsHashOnDisk, 0u);
  EXPECT_FALSE(pClone->isValidOnDisk);

  EXPECT_THROW(p->SetOzmPropertyBaseMetaData(), Ozm::KavraLib::FatalException);
}
